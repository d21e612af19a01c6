"""Where each control sits on the 1920 x 1080 panel, what it shows and how it picks its frame.

The panel's printing is placed from these rectangles, so its scales and recesses line up with
what the controls draw over it.
"""
import math

SWEEP = 135.0  # a rotary control turns from -135 to +135 degrees (0 = straight up)

# Design rectangles (x, y, width, height).
RECTS = {
    "knob1": (726, 452, 137, 138),
    "knob2": (1013, 452, 137, 138),
    "knob3": (1299, 452, 137, 138),
    "knob4": (1586, 452, 132, 132),
    "knob5": (717, 684, 149, 145),
    "knob6": (1004, 684, 149, 145),
    "knob7": (1288, 684, 149, 145),
    "knob8": (1575, 684, 149, 145),
    "knob9": (734, 857, 113, 118),
    "knob10": (1022, 857, 113, 118),
    "knob11": (1305, 857, 113, 118),
    "knob12": (1531, 920, 260, 47),
    "knob13": (1341, 29, 59, 59),
    "knob14": (1414, 29, 59, 59),
    "knob15": (1490, 29, 59, 59),
    "knob16": (409, 458, 143, 143),
    "tube": (210, 59, 439, 265),
    "presetBox": (675, 25, 390, 70),
    "save": (1200, 31, 56, 112),
    "delete": (1258, 31, 56, 112),
    "previous": (1074, 31, 56, 112),
    "next": (1122, 31, 56, 112),
    "driveType": (437, 639, 94, 53),
    "prePost": (437, 700, 94, 53),
    "power": (146, 367, 154, 157),
    "dSwitch": (363, 393, 40, 40),
    "lSwitch": (701, 393, 40, 40),
    "mSwitch": (990, 393, 40, 40),
    "hSwitch": (1263, 393, 40, 40),
    "aSwitch": (1560, 393, 40, 40),
    "lcutSwitch": (1526, 876, 40, 40),
    "oversampling": (236, 29, 100, 60),
}

# Parameter ranges and defaults: (start, end, default).
PARAMS = {
    "knob1": (50, 200, 50), "knob2": (100, 820, 100), "knob3": (600, 8000, 1000), "knob4": (5000, 16000, 8000),
    "knob5": (-10, 10, 0), "knob6": (-10, 10, 0), "knob7": (-10, 10, 0), "knob8": (-10, 10, 0),
    "knob9": (0.1, 2, 0.1), "knob10": (0.1, 2, 0.1), "knob11": (0.1, 2, 0.1),
    "knob12": (30, 80, 30), "knob13": (-12, 12, 0), "knob14": (-12, 12, 0), "knob15": (0, 100, 100),
    "knob16": (1, 2, 1),
}

SWITCH_DEFAULTS = {
    "power": True, "driveType": False, "prePost": True, "dSwitch": False, "lcutSwitch": False,
    "lSwitch": True, "mSwitch": True, "hSwitch": True, "aSwitch": True,
}

# Which strip each control draws and its frame size.
STRIPS = {
    "FreqKnob.png": (137, 138, 60), "EQGainKnob.png": (149, 145, 60), "QKnob.png": (113, 118, 60),
    "RedKnob.png": (143, 143, 60), "Fader.png": (240, 47, 60), "tubeglow_20.png": (439, 265, 20),
    "knob_bidirectional.png": (64, 64, 130), "knob.png": (64, 64, 60),
}
CONTROL_STRIP = {
    "knob1": "FreqKnob.png", "knob2": "FreqKnob.png", "knob3": "FreqKnob.png", "knob4": "FreqKnob.png",
    "knob5": "EQGainKnob.png", "knob6": "EQGainKnob.png", "knob7": "EQGainKnob.png", "knob8": "EQGainKnob.png",
    "knob9": "QKnob.png", "knob10": "QKnob.png", "knob11": "QKnob.png", "knob12": "Fader.png",
    "knob13": "knob_bidirectional.png", "knob14": "knob_bidirectional.png", "knob15": "knob.png",
    "knob16": "RedKnob.png",
}

# The fader is drawn 12 units in from either end of its rectangle.
FADER_INSET = 12
# The fader cap's centre in its frame, at the first and the last frame.
FADER_CAP_FIRST, FADER_CAP_LAST = 17.0, 223.0


def proportion(name, value):
    start, end, _ = PARAMS[name]
    return (value - start) / (end - start)


def angle_for(name, value):
    return -SWEEP + 2 * SWEEP * proportion(name, value)


def film_strip_frame(frames, p):
    """Nearest of frames - 1 equal steps, an exact half going to the even frame; clamped."""
    t = (frames - 1) * p
    k = int(round(t))  # Python rounds halves to even
    return min(max(k, 0), frames - 1)


def bidirectional_frame(p):
    m = math.ceil(128 * p)
    return m if m >= 65 else 64 - m


def plain_knob_frame(p):
    return math.ceil(58 * p)


def draw_rect(name):
    """Where the control's frame lands on the panel (x, y, width, height)."""
    x, y, w, h = RECTS[name]
    if name == "knob12":
        return (x + FADER_INSET, y, w - 2 * FADER_INSET, h)
    if name in ("save", "delete", "previous", "next"):
        return (x, y, w, h // 2)
    return (x, y, w, h)


def frame_to_panel(name, frame_w, frame_h, fx, fy):
    """Maps a point of a control's frame (in frame pixels) to panel coordinates."""
    if name in SWITCH_DEFAULTS:  # switches draw their frame at natural size
        x, y, _, _ = RECTS[name]
        return x + fx, y + fy
    x, y, w, h = draw_rect(name)
    return x + fx * w / frame_w, y + fy * h / frame_h


def knob_centre(name):
    x, y, w, h = draw_rect(name)
    return x + w / 2.0, y + h / 2.0


def knob_point(name, angle_deg, radius_frac):
    """Panel point at the given angle and radius, the radius a fraction of half the frame's
    smaller side, mapped like the frame itself."""
    fw, fh, _ = STRIPS[CONTROL_STRIP[name]]
    R = min(fw, fh) / 2.0
    a = math.radians(angle_deg)
    fx = fw / 2.0 + math.sin(a) * R * radius_frac
    fy = fh / 2.0 - math.cos(a) * R * radius_frac
    return frame_to_panel(name, fw, fh, fx, fy)


def fader_x(value):
    """Panel x of the fader cap's centre for a value."""
    fw = STRIPS["Fader.png"][0]
    p = proportion("knob12", value)
    fx = FADER_CAP_FIRST + (FADER_CAP_LAST - FADER_CAP_FIRST) * p
    return frame_to_panel("knob12", fw, 47, fx, 0)[0]

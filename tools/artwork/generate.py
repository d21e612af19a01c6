#!/usr/bin/env python3
"""Draws every image of the plug-in into resources/ (first, simple pass)."""
import math
import os
import shutil

import numpy as np
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "resources")
FONT_SRC = "/usr/share/fonts/truetype/manrope/Manrope-SemiBold.ttf"
FONT = os.path.join(RES, "Vogie-SemiBoldExpanded.ttf")

SWEEP = 135.0  # degrees either side of 12 o'clock


def pil_angle(a):
    return a - 90.0


def knob_frame(w, h, angle, arc=None, ss=4):
    im = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    cx, cy = w * ss / 2, h * ss / 2
    r = min(w, h) * ss * 0.46
    d.arc([cx - r, cy - r, cx + r, cy + r], pil_angle(-SWEEP), pil_angle(SWEEP), fill=(70, 70, 70, 255), width=int(r * 0.1))
    if arc is not None and arc[1] - arc[0] > 1e-6:
        d.arc([cx - r, cy - r, cx + r, cy + r], pil_angle(arc[0]), pil_angle(arc[1]), fill=(240, 240, 230, 255), width=int(r * 0.1))
    kr = r * 0.72
    d.ellipse([cx - kr, cy - kr, cx + kr, cy + kr], fill=(40, 40, 42, 255))
    a = math.radians(angle)
    d.line([cx + math.sin(a) * kr * 0.2, cy - math.cos(a) * kr * 0.2, cx + math.sin(a) * kr * 0.9, cy - math.cos(a) * kr * 0.9], fill=(240, 240, 240, 255), width=int(kr * 0.12))
    return im.resize((w, h), Image.LANCZOS)


def strip(frames):
    w, h = frames[0].size
    out = Image.new("RGBA", (w, h * len(frames)), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        out.paste(f, (0, i * h))
    return out


def save(im, name):
    im.save(os.path.join(RES, name), optimize=False)


def main():
    os.makedirs(RES, exist_ok=True)
    # Bidirectional
    frames = []
    for k in range(130):
        if k < 65:
            a = -SWEEP * k / 64
            frames.append(knob_frame(64, 64, a, (a, 0)))
        else:
            a = SWEEP * (k - 65) / 64
            frames.append(knob_frame(64, 64, a, (0, a)))
    save(strip(frames), "knob_bidirectional.png")
    save(strip([knob_frame(64, 64, -SWEEP + 2 * SWEEP * k / 59, (-SWEEP, -SWEEP + 2 * SWEEP * k / 59)) for k in range(60)]), "knob.png")
    save(strip([knob_frame(64, 64, -SWEEP + 2 * SWEEP * k / 59, (-SWEEP + 2 * SWEEP * k / 59, SWEEP)) for k in range(60)]), "knob_reverse.png")
    for name, w, h, n in [("EQGainKnob.png", 149, 145, 60), ("FreqKnob.png", 137, 138, 60), ("QKnob.png", 113, 118, 60),
                          ("RedKnob.png", 143, 143, 60), ("Dorvik_freq_132x132_129.png", 132, 132, 129),
                          ("Dorvik_gain_108x108_129.png", 108, 108, 129), ("main_knob_97x97_129.png", 97, 97, 129),
                          ("drive_knob_115x115_129.png", 115, 115, 129), ("Q_knob_59x59_129.png", 59, 59, 129)]:
        save(strip([knob_frame(w, h, -SWEEP + 2 * SWEEP * k / (n - 1)) for k in range(n)]), name)

    def fader(w, h, n):
        fr = []
        for k in range(n):
            im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            d = ImageDraw.Draw(im)
            d.rectangle([4, h // 2 - 2, w - 5, h // 2 + 2], fill=(20, 20, 20, 255))
            x = 10 + (w - 20 - 20) * k / (n - 1)
            d.rectangle([x, 3, x + 20, h - 4], fill=(200, 200, 200, 255))
            fr.append(im)
        return strip(fr)
    save(fader(240, 47, 60), "Fader.png")
    save(fader(174, 50, 129), "lowcut_slider_174x50_129.png")

    def two(w, h, c0, c1):
        fr = []
        for c in (c0, c1):
            im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            ImageDraw.Draw(im).ellipse([2, 2, w - 3, h - 3], fill=c)
            fr.append(im)
        return strip(fr)
    save(two(154, 157, (60, 60, 60, 255), (220, 40, 30, 255)), "Power.png")
    save(two(94, 53, (60, 60, 60, 255), (200, 200, 200, 255)), "Switch.png")
    save(two(41, 41, (60, 20, 20, 255), (255, 60, 30, 255)), "Dorvik_40x40_band.png")
    save(two(53, 53, (60, 60, 60, 255), (200, 200, 200, 255)), "Dorvik_53x53_switch.png")
    save(two(74, 84, (60, 40, 20, 255), (255, 160, 60, 255)), "Dorvik_73x83_lamp.png")
    for name in ("btn_delete.png", "btn_left.png", "btn_right.png", "btn_save.png"):
        save(two(28, 28, (80, 80, 80, 255), (140, 140, 140, 255)), name)

    tube = []
    for k in range(20):
        im = Image.new("RGBA", (439, 265), (0, 0, 0, 0))
        g = int(40 + 215 * k / 19)
        ImageDraw.Draw(im).ellipse([150, 20, 290, 245], fill=(g, g // 2, 10, 255))
        tube.append(im)
    save(strip(tube), "tubeglow_20.png")
    tube = []
    for k in range(129):
        im = Image.new("RGBA", (141, 142), (0, 0, 0, 0))
        g = int(40 + 215 * k / 128)
        ImageDraw.Draw(im).ellipse([30, 10, 110, 130], fill=(g, g // 2, 10, 255))
        tube.append(im)
    save(strip(tube), "tube_glow_141x142_129.png")

    for name, w, h in [("Dorvik2_1100x550BG.png", 1100, 550), ("Dorvik_36x17_preset.png", 37, 17),
                       ("Dorvik_68x18_preset_save.png", 69, 19), ("Dorvik_80x18_preset_delete.png", 81, 19)]:
        save(Image.new("RGBA", (w, h), (50, 52, 55, 255)), name)

    back = Image.new("RGB", (1920, 1080), (58, 60, 62))
    d = ImageDraw.Draw(back)
    f = ImageFont.truetype(FONT_SRC, 40)
    d.text((40, 980), "Rovurod3", font=f, fill=(230, 230, 230))
    d.text((1600, 1000), "Harrow Gate", font=ImageFont.truetype(FONT_SRC, 24), fill=(200, 200, 200))
    save(back, "RovuroD3_Back.png")

    shutil.copyfile(FONT_SRC, FONT)


if __name__ == "__main__":
    main()

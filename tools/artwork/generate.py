#!/usr/bin/env python3
"""Draws every image of the plug-in into resources/ and the composed panel into docs/panel.png.

Run from anywhere with Debian's Python 3 and its python3-pil and python3-numpy packages:

    /usr/bin/python3 tools/artwork/generate.py

Everything is computed from fixed seeds, so a second run writes the same bytes. One light
source, from the upper left, shades every part; the knobs are rotationally symmetric so that
only their pointers (and lit arcs) change from frame to frame.
"""
import math
import os
import shutil
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import layout  # noqa: E402
from render import (Canvas, LIGHT, blur1d, disc_cov, downsample, ring_cov, rrect_sdf, segment_cov,  # noqa: E402
                    shade, to_rgb8, to_rgba8)

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "resources")
DOCS = os.path.join(ROOT, "docs")
FONT = os.path.join(RES, "Vogie-SemiBoldExpanded.ttf")
FONT_PACKAGE_FILE = "/usr/share/fonts/truetype/manrope/Manrope-SemiBold.ttf"

SWEEP = layout.SWEEP


# ----------------------------------------------------------------------------------------------
# Output

def to_palette(im):
    """A 256-colour version of an RGBA image whose fully transparent pixels stay exactly
    transparent and whose opaque pixels stay opaque. No dithering: a dithered strip would
    shimmer from frame to frame where nothing moves."""
    src = np.asarray(im)
    q = im.quantize(colors=255, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.NONE)
    idx = np.asarray(q).copy()
    pal = np.array(q.getpalette("RGBA")[:255 * 4], np.int64).reshape(-1, 4)
    pal = np.vstack([pal, np.zeros((256 - len(pal), 4), np.int64)])
    alpha = src[..., 3]
    idx[alpha == 0] = 255
    pal[255] = (0, 0, 0, 0)
    # Entries used by opaque pixels are made opaque.
    used_opaque = np.unique(idx[alpha == 255])
    pal[used_opaque[used_opaque != 255], 3] = 255
    out = Image.fromarray(idx.astype(np.uint8), "P")
    out.putpalette(pal[:, :3].astype(np.uint8).flatten().tolist())
    return out, bytes(pal[:, 3].astype(np.uint8).tolist())


def save_png(im, name, palette=False):
    """Writes a PNG; with palette set, as a 256-colour image (with a transparency chunk when the
    image has an alpha channel)."""
    path = os.path.join(RES, name)
    if palette and im.mode == "RGBA":
        q, trns = to_palette(im)
        q.save(path, optimize=True, transparency=trns)
    elif palette:
        q = im.convert("RGB").quantize(colors=256, method=Image.Quantize.LIBIMAGEQUANT,
                                       dither=Image.Dither.FLOYDSTEINBERG)
        q.save(path, optimize=True)
    else:
        im.save(path, optimize=True)
    return im


def stack(frames):
    w, h = frames[0].size
    out = Image.new("RGBA", (w, h * len(frames)), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        out.paste(f, (0, i * h))
    return out


# ----------------------------------------------------------------------------------------------
# Knobs

class KnobStyle:
    def __init__(self, body, cap, pointer, skirt=None, cap_kind="spun", r_skirt=0.77, r_body=0.63,
                 r_cap=0.42, pointer_on="body", gloss=0.55):
        self.body = np.array(body, np.float32) / 255.0
        self.cap = np.array(cap, np.float32) / 255.0
        self.pointer = np.array(pointer, np.float32) / 255.0
        self.skirt = np.array(skirt if skirt is not None else body, np.float32) / 255.0
        self.cap_kind = cap_kind
        self.r_skirt, self.r_body, self.r_cap = r_skirt, r_body, r_cap
        self.pointer_on = pointer_on
        self.gloss = gloss


FREQ_STYLE = KnobStyle(body=(24, 24, 26), cap=(196, 198, 200), pointer=(246, 242, 228))
GAIN_STYLE = KnobStyle(body=(30, 30, 32), cap=(226, 214, 186), pointer=(30, 28, 26), cap_kind="ivory",
                       r_cap=0.44, pointer_on="cap")
Q_STYLE = KnobStyle(body=(26, 26, 28), cap=(150, 152, 156), pointer=(246, 242, 228), r_skirt=0.75,
                    r_body=0.60, r_cap=0.36)
RED_STYLE = KnobStyle(body=(150, 22, 18), cap=(200, 202, 204), pointer=(250, 246, 236), skirt=(110, 16, 14),
                      gloss=0.8)


def polar(c, cx, cy):
    """Per pixel: offsets from (cx, cy), the radius, and the unit vector pointing outward."""
    x, y = c.x - cx, c.y - cy
    r = np.hypot(x, y)
    return x, y, r, x / np.maximum(r, 1e-6), y / np.maximum(r, 1e-6)


def radial_normal(ux, uy, tilt):
    """Surface normal of a round part, leaning outward along the radius by tilt (radians)."""
    return np.stack([ux * np.sin(tilt), uy * np.sin(tilt), np.cos(tilt)])


def knob_static(w, h, style, seed, s=4):
    """Shadow, skirt, body and cap: everything that stays still while the knob turns."""
    c = Canvas(w, h, s)
    R = min(w, h) / 2.0
    x, y, r, ux, uy = polar(c, w / 2.0, h / 2.0)
    rng = np.random.RandomState(seed)

    rs = style.r_skirt * R
    # Contact shadow and a soft cast shadow, down and to the right, away from the light; both
    # die out before the frame's edge so that no frame shows its outline on the panel.
    edge = np.minimum(np.minimum(c.x, w - c.x), np.minimum(c.y, h - c.y))
    fade = np.clip(edge / (0.10 * R), 0, 1)
    for off, sigma, strength in ((0.09, 0.075, 0.5), (0.035, 0.03, 0.45)):
        d = np.hypot(x - off * R * 0.8, y - off * R * 1.1) - rs
        a = strength * np.where(d < 0, 1.0, np.exp(-0.5 * (np.maximum(d, 0) / (sigma * R)) ** 2))
        c.over_color((0, 0, 0), a * fade)

    # Skirt: a cone flaring out from the body.
    rb, rc = style.r_body * R, style.r_cap * R
    t = np.clip((r - rb) / max(rs - rb, 1e-3), 0, 1)
    tilt = np.radians(38 + 20 * t)
    n = radial_normal(ux, uy, tilt)
    # Rolled rim at the outer edge.
    rim = np.clip((r - (rs - 0.05 * R)) / (0.05 * R), 0, 1)
    tilt_rim = np.radians(38 + 45 * rim)
    n = np.where(rim > 0, np.stack([ux * np.sin(tilt_rim), uy * np.sin(tilt_rim), np.cos(tilt_rim)]), n)
    col = shade(n, style.skirt, ks=0.35 * style.gloss + 0.1, shin=18)
    c.over(col, ring_cov(r, rb - 0.5, rs, s))

    # Body top: bevelled edge, then a flat face.
    bev = 0.07 * R
    tb = np.clip((r - (rb - bev)) / bev, 0, 1)
    tilt = np.radians(8 + 52 * tb ** 1.5)
    n = radial_normal(ux, uy, tilt)
    face_tilt = np.radians(6) * (r / max(rb, 1))
    n = np.where(tb > 0, n, np.stack([ux * np.sin(face_tilt), uy * np.sin(face_tilt), np.cos(face_tilt)]))
    col = shade(n, style.body, ks=style.gloss, shin=40)
    # Faint moulding texture.
    grain = rng.normal(0, 1, size=r.shape).astype(np.float32)
    col = col * (1.0 + 0.015 * grain[None])
    c.over(col, disc_cov(r, rb, s))
    # A thin dark groove between body and skirt.
    c.over_color((0, 0, 0), 0.5 * ring_cov(r, rb - 0.6, rb + 0.6, s))

    # Cap insert.
    if style.cap_kind == "spun":
        ring_noise = rng.normal(0, 1, size=4096).astype(np.float32)
        ring_noise = np.convolve(ring_noise, np.ones(3) / 3, mode="same")
        idx = np.clip((r / max(rc, 1) * 4095).astype(np.int64), 0, 4095)
        tex = 1.0 + 0.05 * ring_noise[idx]
        phi = np.arctan2(y, x)
        light_az = math.atan2(LIGHT[1], LIGHT[0])
        dphi = np.angle(np.exp(1j * 2 * (phi - light_az))) / 2
        bow = np.exp(-(dphi / 0.28) ** 2)
        n = np.stack([ux * np.sin(np.radians(4)) * (r / max(rc, 1)), uy * np.sin(np.radians(4)) * (r / max(rc, 1)),
                      np.ones_like(r)])
        n /= np.linalg.norm(n, axis=0)
        base = shade(n, style.cap, ks=0.25, shin=20, amb=0.55, dif=0.35)
        col = base * tex[None] * (0.86 + 0.34 * bow[None])
        col = np.clip(col, 0, 1)
    else:
        # Ivory: a slightly domed, satin cap.
        dome = np.clip(r / max(rc, 1), 0, 1)
        tilt = np.radians(22) * dome ** 2
        n = radial_normal(ux, uy, tilt)
        col = shade(n, style.cap, ks=0.35, shin=28, amb=0.45, dif=0.6)
    c.over(col, disc_cov(r, rc, s))
    # Cap's lip: a dark line around it and a light catch on its lower right.
    lip = ring_cov(r, rc - 0.5, rc + 0.9, s)
    c.over_color((0, 0, 0), 0.55 * lip)
    catch = np.clip(-(ux * LIGHT[0] + uy * LIGHT[1]), 0, 1)
    c.over_color((1, 1, 1), 0.25 * catch * ring_cov(r, rc + 0.9, rc + 1.6, s))
    return c, (x, y, r)


def knob_pointer(c_static, geom, style, angle_deg, s=4):
    """One frame: the still body with the pointer at the given angle (0 = up, clockwise)."""
    c = c_static.copy()
    x, y, r = geom
    w, h = c.w, c.h
    R = min(w, h) / 2.0
    a = math.radians(angle_deg)
    dx, dy = math.sin(a), -math.cos(a)
    rb, rc, rs = style.r_body * R, style.r_cap * R, style.r_skirt * R
    n = np.zeros((3,) + r.shape, np.float32)
    n[2] = 1
    # The paint sits on the surface, so it takes the same light as the face beneath it.
    col = shade(n, style.pointer, ks=0.2, shin=20, amb=0.62, dif=0.45)
    if style.pointer_on == "cap":
        cov = segment_cov(x, y, dx * 0.10 * R, dy * 0.10 * R, dx * (rc - 0.06 * R), dy * (rc - 0.06 * R), 0.03 * R, s)
        c.over(col, cov * 0.97)
        # A light index line down the skirt as well, readable against the dark body.
        light = shade(n, np.array([0.93, 0.91, 0.85], np.float32), ks=0.2, shin=20, amb=0.62, dif=0.45)
        cov = segment_cov(x, y, dx * (rb + 0.03 * R), dy * (rb + 0.03 * R), dx * (rs - 0.05 * R), dy * (rs - 0.05 * R),
                          0.032 * R, s)
        c.over(light, cov * 0.92)
    else:
        cov = segment_cov(x, y, dx * (rc + 0.05 * R), dy * (rc + 0.05 * R), dx * (rs - 0.05 * R), dy * (rs - 0.05 * R),
                          0.036 * R, s)
        c.over(col, cov * 0.97)
    return c


def knob_strip(w, h, frames, style, seed, s=4, angles=None):
    static, geom = knob_static(w, h, style, seed, s)
    out = []
    for k in range(frames):
        ang = angles[k] if angles is not None else -SWEEP + 2 * SWEEP * k / (frames - 1)
        out.append(to_rgba8(downsample(knob_pointer(static, geom, style, ang, s).a, s)))
    return stack(out)


# Small knobs with a ring track and a lit arc (64 x 64 frames).

def small_knob_static(size=64, s=6):
    c = Canvas(size, size, s)
    x, y, r, ux, uy = polar(c, size / 2.0, size / 2.0)
    theta = np.degrees(np.arctan2(x, -y))
    track_in, track_out = 24.5, 29.0
    in_sweep = (np.abs(theta) <= SWEEP).astype(np.float32)
    # Track: a dark groove with a grey floor.
    cov = ring_cov(r, track_in, track_out, s) * in_sweep
    c.over_color((0.05, 0.05, 0.05), 0.8 * cov)
    c.over_color((0.36, 0.36, 0.37), 0.9 * ring_cov(r, track_in + 0.8, track_out - 0.8, s) * in_sweep)
    # Round ends of the track.
    for sgn in (-1, 1):
        a = math.radians(sgn * SWEEP)
        mx, my = math.sin(a) * (track_in + track_out) / 2, -math.cos(a) * (track_in + track_out) / 2
        c.over_color((0.36, 0.36, 0.37), 0.9 * disc_cov(np.hypot(x - mx, y - my), (track_out - track_in) / 2 - 0.8, s)
                     * (1 - in_sweep))
    # Knob body with its shadow.
    for off, soft, strength in ((2.4, 1.8, 0.55), (1.0, 0.7, 0.5)):
        d = np.hypot(x - off * 0.8, y - off * 1.1) - 19.5
        c.over_color((0, 0, 0), strength * falloff(d, soft))
    tb = np.clip((r - 16.0) / 3.5, 0, 1)
    tilt = np.radians(6 + 55 * tb ** 1.5)
    n = radial_normal(ux, uy, tilt)
    col = shade(n, np.array([0.13, 0.13, 0.14], np.float32), ks=0.5, shin=36)
    c.over(col, disc_cov(r, 19.5, s))
    return c, (x, y, r, theta, track_in, track_out)


def small_knob_frame(static, geom, pointer_deg, lit_from, lit_to, s=6):
    c = static.copy()
    x, y, r, theta, ti, to = geom
    lo, hi = min(lit_from, lit_to), max(lit_from, lit_to)
    if hi - lo > 1e-6:
        in_arc = np.clip(np.minimum(theta - lo, hi - theta) * 0.5 * s + 0.5, 0, 1)
        c.over_color((1.0, 0.86, 0.55), 0.35 * ring_cov(r, ti - 1.2, to + 1.2, s) * in_arc)
        c.over_color((0.98, 0.97, 0.93), ring_cov(r, ti + 0.8, to - 0.8, s) * in_arc)
    a = math.radians(pointer_deg)
    dx, dy = math.sin(a), -math.cos(a)
    cov = segment_cov(x, y, dx * 7, dy * 7, dx * 16.5, dy * 16.5, 1.5, s)
    c.over_color((0.95, 0.94, 0.9), cov)
    return to_rgba8(downsample(c.a, s))


def small_knob_strips():
    s = 6
    static, geom = small_knob_static(64, s)
    bi = []
    for k in range(130):
        if k < 65:
            a = -SWEEP * k / 64.0
            bi.append(small_knob_frame(static, geom, a, a, 0, s))
        else:
            a = SWEEP * (k - 65) / 64.0
            bi.append(small_knob_frame(static, geom, a, 0, a, s))
    plain, rev = [], []
    for k in range(60):
        a = -SWEEP + 2 * SWEEP * k / 59.0
        plain.append(small_knob_frame(static, geom, a, -SWEEP, a, s))
        rev.append(small_knob_frame(static, geom, a, a, SWEEP, s))
    return stack(bi), stack(plain), stack(rev)


# ----------------------------------------------------------------------------------------------
# Switches and buttons

def shadow_of(c, cov_fn, dx, dy, soft, strength):
    """Soft shadow of a shape, shifted away from the light."""
    return strength * cov_fn(c.x - dx, c.y - dy, soft)


def capsule(x, y, x0, y0, x1, y1, r0, r1, s):
    """A tapered rod from (x0, y0) (radius r0) to (x1, y1) (radius r1): coverage and normals."""
    vx, vy = x1 - x0, y1 - y0
    ll = math.hypot(vx, vy)
    ax, ay = vx / ll, vy / ll
    t = np.clip(((x - x0) * ax + (y - y0) * ay) / ll, 0, 1)
    rad = r0 + (r1 - r0) * t
    px, py = x - (x0 + t * vx), y - (y0 + t * vy)
    d = np.hypot(px, py)
    cov = np.clip((rad - d) * s + 0.5, 0, 1)
    q = np.clip(d / np.maximum(rad, 1e-6), 0, 0.999)
    nz = np.sqrt(1 - q * q)
    nx = px / np.maximum(d, 1e-6) * q
    ny = py / np.maximum(d, 1e-6) * q
    return cov, np.stack([nx, ny, nz])


def chrome(n, tint=(0.78, 0.79, 0.82)):
    """Polished metal: a dim base with a bright sky band towards the light and a hard highlight."""
    base = shade(n, np.array(tint, np.float32) * 0.55, ks=0.9, shin=60, amb=0.35, dif=0.55)
    sky = np.clip(-(n[0] * 0.45 + n[1] * 0.89), 0, 1) ** 2
    return np.clip(base + 0.35 * sky[None], 0, 1)


def falloff(d, sigma):
    """Shadow density outside a shape at signed distance d: full inside, a Gaussian tail outside."""
    return np.where(d < 0, 1.0, np.exp(-0.5 * (np.maximum(d, 0) / sigma) ** 2))


def soft_disc_shadow(c, cx, cy, radius, off, soft, strength):
    d = np.hypot(c.x - cx - off * 0.8, c.y - cy - off * 1.1) - radius
    c.over_color((0, 0, 0), strength * falloff(d, soft))


def toggle_frame(w, h, cx, cy, lever_dx, lever_dy, nut, washer, lever_len, s=6, lever_r=(4.6, 3.2), ball=5.8):
    """A bat-handle toggle: knurled washer, hex nut and a chrome lever towards (lever_dx, lever_dy)."""
    c = Canvas(w, h, s)
    x, y, r, ux, uy = polar(c, cx, cy)
    soft_disc_shadow(c, cx, cy, washer, 2.5, 2.5, 0.55)
    # Knurled washer.
    tilt = np.radians(12 + 30 * np.clip((r - washer * 0.7) / (washer * 0.3), 0, 1))
    knurl = 0.5 + 0.5 * np.cos(np.arctan2(y, x) * 48)
    n = radial_normal(ux, uy, tilt)
    col = chrome(n, (0.62, 0.62, 0.64)) * (0.85 + 0.15 * knurl[None] * (r > washer * 0.8)[None])
    c.over(col, disc_cov(r, washer, s))
    # Ring nut: a chrome ring with a rounded edge and two slots for its spanner.
    rn = nut / 2.0
    t = np.clip((r - rn * 0.55) / (rn * 0.45), 0, 1)
    tilt = np.radians(-25 + 80 * t ** 1.4)
    n = radial_normal(ux, uy, tilt)
    c.over(chrome(n, (0.74, 0.75, 0.77)), disc_cov(r, rn, s))
    for ang in (math.radians(100), math.radians(280)):
        ex, ey = math.cos(ang), math.sin(ang)
        c.over_color((0.03, 0.03, 0.03), 0.85 * segment_cov(c.x, c.y, cx + ex * rn * 0.62, cy + ey * rn * 0.62,
                                                             cx + ex * rn * 1.05, cy + ey * rn * 1.05, rn * 0.09, s))
    # Bushing: the short threaded tube the lever comes out of.
    tilt = np.radians(40) * np.clip(r / (nut * 0.32), 0, 1)
    n = radial_normal(ux, uy, tilt)
    c.over(chrome(n), disc_cov(r, nut * 0.32, s))
    c.over_color((0.02, 0.02, 0.02), disc_cov(r, nut * 0.17, s))
    # Lever and its shadow.
    L = math.hypot(lever_dx, lever_dy)
    ex, ey = cx + lever_dx / L * lever_len, cy + lever_dy / L * lever_len
    sx, sy = 3.5, 5.0
    cov_s, _ = capsule(c.x - sx, c.y - sy, cx, cy, ex, ey, lever_r[0] + 1, ball + 1, s)
    c.over_color((0, 0, 0), 0.35 * cov_s)
    cov, n = capsule(c.x, c.y, cx, cy, ex, ey, lever_r[0], lever_r[1], s)
    c.over(chrome(n), cov)
    rb = np.hypot(c.x - ex, c.y - ey)
    q = np.clip(rb / ball, 0, 0.999)
    n = np.stack([(c.x - ex) / np.maximum(rb, 1e-6) * q, (c.y - ey) / np.maximum(rb, 1e-6) * q, np.sqrt(1 - q * q)])
    c.over(chrome(n), disc_cov(rb, ball, s))
    return c


def switch_image():
    """Two-way bat toggle: lever to the left when off, to the right when on."""
    frames = []
    for on in (False, True):
        c = toggle_frame(94, 53, 47, 26.5, 1 if on else -1, -0.22, nut=22, washer=17, lever_len=34, lever_r=(4.8, 3.4),
                         ball=6.2)
        frames.append(to_rgba8(downsample(c.a, c.s)))
    return stack(frames)


def jewel(c, cx, cy, r_jewel, r_bezel, lit, s, colour=(0.95, 0.12, 0.06)):
    x, y, r, ux, uy = polar(c, cx, cy)
    soft_disc_shadow(c, cx, cy, r_bezel, 2.5, 2.5, 0.55)
    # Chrome bezel.
    t = np.clip((r - r_jewel) / (r_bezel - r_jewel), 0, 1)
    tilt = np.radians(-35 + 85 * t)
    n = radial_normal(ux, uy, tilt)
    c.over(chrome(n), ring_cov(r, r_jewel - 0.5, r_bezel, s))
    # Faceted glass: facets by sector and ring.
    phi = np.arctan2(y, x)
    sector = np.floor(phi / (2 * math.pi / 12))
    ring = np.floor(r / (r_jewel / 3.0))
    facet_tilt = np.radians(8 + 12 * ring)
    fa = (sector + 0.5) * (2 * math.pi / 12)
    n = np.stack([np.cos(fa) * np.sin(facet_tilt), np.sin(fa) * np.sin(facet_tilt), np.cos(facet_tilt)])
    col = np.array(colour, np.float32)
    if lit:
        glow = 0.75 + 0.25 * (1 - np.clip(r / r_jewel, 0, 1))
        body = np.clip(col[:, None, None] * 1.05 * glow[None] + np.array([0.05, 0.35, 0.25])[:, None, None] *
                       (1 - np.clip(r / (r_jewel * 0.6), 0, 1))[None], 0, 1)
        spec = shade(n, np.zeros(3, np.float32), ks=0.55, shin=50, amb=0, dif=0)
        c.over(np.clip(body + spec, 0, 1), disc_cov(r, r_jewel, s))
        halo = np.exp(-((r - r_jewel) / (r_jewel * 0.55)) ** 2) * (r > r_jewel)
        c.add_light(col, 0.35 * halo * (r > r_bezel - 1))
    else:
        body = shade(n, col * 0.32, ks=0.7, shin=60, amb=0.35, dif=0.5)
        c.over(body, disc_cov(r, r_jewel, s))


def power_image():
    """Power: a red pilot lamp above a bat toggle, lever down and lamp dark when off, lever up
    and lamp lit when on."""
    frames = []
    for on in (False, True):
        c = Canvas(154, 157, 4)
        jewel(c, 77, 31, 17, 25, on, 4)
        t = toggle_frame(154, 157, 77, 111, 0, -1 if on else 1, nut=32, washer=24, lever_len=34, s=4,
                         lever_r=(6.2, 4.4), ball=8.0)
        c.a = t.a + c.a * (1 - t.a[..., 3:4])
        frames.append(to_rgba8(downsample(c.a, c.s)))
    return stack(frames)


def band_button_image(w=41, h=41, cx=20.0, cy=20.0, r_lens=10.5, r_bezel=15.5):
    """A small push button with an amber lamp in its cap: dark when off, lit when on."""
    frames = []
    for on in (False, True):
        c = Canvas(w, h, 8)
        x, y, r, ux, uy = polar(c, cx, cy)
        soft_disc_shadow(c, cx, cy, r_bezel, 1.6, 1.4, 0.6)
        # Black bezel ring with a satin edge.
        t = np.clip((r - r_lens) / (r_bezel - r_lens), 0, 1)
        tilt = np.radians(-20 + 75 * t)
        n = radial_normal(ux, uy, tilt)
        c.over(shade(n, np.array([0.10, 0.10, 0.11], np.float32), ks=0.6, shin=30), ring_cov(r, r_lens - 0.5, r_bezel, 8))
        # Lens.
        dome = np.clip(r / r_lens, 0, 0.999)
        tilt = np.arcsin(dome) * 0.5
        n = radial_normal(ux, uy, tilt)
        amber = np.array([1.0, 0.58, 0.14], np.float32)
        if on:
            core = 1 - dome ** 2
            body = amber[:, None, None] * (0.78 + 0.3 * core[None]) + np.array([0, 0.25, 0.3])[:, None, None] * core[None] ** 3
            spec = shade(n, np.zeros(3, np.float32), ks=0.5, shin=40, amb=0, dif=0)
            c.over(np.clip(body + spec, 0, 1), disc_cov(r, r_lens, 8))
            halo = np.exp(-((r - r_lens) / 5.0) ** 2) * (r > r_bezel - 0.5)
            c.add_light(amber, 0.30 * halo)
        else:
            body = shade(n, amber * 0.22, ks=0.8, shin=50, amb=0.4, dif=0.45)
            c.over(body, disc_cov(r, r_lens, 8))
        frames.append(to_rgba8(downsample(c.a, 8)))
    return stack(frames)


def convex_sdf(x, y, pts):
    """Signed distance (approximate outside the corners) to a convex polygon given clockwise
    on screen (y down)."""
    d = None
    for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
        ex, ey = bx - ax, by - ay
        ll = math.hypot(ex, ey)
        nx, ny = ey / ll, -ex / ll  # outward for clockwise order with y down
        e = (x - ax) * nx + (y - ay) * ny
        d = e if d is None else np.maximum(d, e)
    return d


def _symbol_cov(kind, x, y, s):
    """Coverage of a preset-button symbol in a 28 x 28 frame centred at (14, 14)."""
    if kind == "left" or kind == "right":
        pts = [(-3.6, -5.2), (5.0, 0.0), (-3.6, 5.2)] if kind == "right" else [(3.6, 5.2), (-5.0, 0.0), (3.6, -5.2)]
        pts = [(14 + px, 14 + py) for px, py in pts]
        return np.clip(-convex_sdf(x, y, pts) * s + 0.5, 0, 1)
    if kind == "delete":
        a = segment_cov(x, y, 10, 10, 18, 18, 1.25, s)
        b = segment_cov(x, y, 18, 10, 10, 18, 1.25, s)
        return np.maximum(a, b)
    # Save: an arrow down into a tray.
    shaft = segment_cov(x, y, 14, 7.8, 14, 13.2, 1.2, s)
    head = np.clip(-convex_sdf(x, y, [(9.9, 12.2), (18.1, 12.2), (14, 16.6)]) * s + 0.5, 0, 1)
    tray = np.maximum.reduce([segment_cov(x, y, 8.6, 15.6, 8.6, 19.6, 1.1, s),
                              segment_cov(x, y, 8.6, 19.6, 19.4, 19.6, 1.1, s),
                              segment_cov(x, y, 19.4, 19.6, 19.4, 15.6, 1.1, s)])
    return np.maximum.reduce([shaft, head, tray])


def preset_button_image(kind):
    """Square metal push button with its symbol; the lower frame is the button held down."""
    frames = []
    s = 8
    for down in (False, True):
        c = Canvas(28, 28, s)
        off = 0.7 if down else 0.0
        x0, y0, x1, y1 = 3.5 + off, 3.5 + off, 24.5 + off, 24.5 + off
        # Shadow: shorter when the button is pushed in.
        sh = 0.8 if down else 1.8
        d = rrect_sdf(c.x - sh * 0.8, c.y - sh * 1.1, x0, y0, x1, y1, 3.5)
        c.over_color((0, 0, 0), 0.55 * falloff(d, 0.9))
        d = rrect_sdf(c.x, c.y, x0, y0, x1, y1, 3.5)
        # Bevelled cap: normals tilt towards the nearest edge within 2.2 px of it.
        inner = np.clip(-d / 2.2, 0, 1)
        gx = np.gradient(d, axis=1)
        gy = np.gradient(d, axis=0)
        gl = np.maximum(np.hypot(gx, gy), 1e-6)
        tilt = np.radians(50) * (1 - inner)
        n = np.stack([gx / gl * np.sin(tilt), gy / gl * np.sin(tilt), np.cos(tilt)])
        base = np.array([0.30, 0.30, 0.31] if not down else [0.25, 0.25, 0.26], np.float32)
        brushed = 1 + 0.04 * np.sin(c.y * 9.1 + np.sin(c.x * 1.3) * 0.8)
        col = shade(n, base, ks=0.5, shin=30) * brushed[None]
        c.over(np.clip(col, 0, 1), np.clip(-d * s + 0.5, 0, 1))
        sym = _symbol_cov(kind, c.x - off, c.y - off, s)
        ink = np.array([1.0, 0.66, 0.25] if down else [0.92, 0.89, 0.82], np.float32)
        c.over_color(ink, sym * 0.95)
        frames.append(to_rgba8(downsample(c.a, s)))
    return stack(frames)


# ----------------------------------------------------------------------------------------------
# Fader

def fader_strip(w=240, h=47, frames=60, first=layout.FADER_CAP_FIRST, last=layout.FADER_CAP_LAST, s=4):
    st = Canvas(w, h, s)
    cy = h / 2.0
    # The slot: a dark groove with a lit lower lip.
    d = rrect_sdf(st.x, st.y, 5, cy - 4.5, w - 5, cy + 4.5, 4.5)
    lip = np.clip(1 - np.abs(d - 0.9) / 1.2, 0, 1)
    st.over_color((0, 0, 0), 0.45 * lip * (st.y < cy))
    st.over_color((1, 1, 1), 0.22 * lip * (st.y > cy))
    st.over_color((0.015, 0.015, 0.015), np.clip(-d * s + 0.5, 0, 1))
    ds = rrect_sdf(st.x - 1.5, st.y - 2.0, 5, cy - 4.5, w - 5, cy + 4.5, 4.5)
    st.over_color((0.10, 0.10, 0.10), 0.6 * np.clip(-ds * s + 0.5, 0, 1) * np.clip(-d * s + 0.5, 0, 1) *
                  np.clip((ds + 2.5) / 2.5, 0, 1))
    frames_out = []
    cap_w, cap_h = 26.0, 41.0
    for k in range(frames):
        c = st.copy()
        cx = first + (last - first) * k / (frames - 1)
        x0, x1, y0, y1 = cx - cap_w / 2, cx + cap_w / 2, cy - cap_h / 2, cy + cap_h / 2
        d = rrect_sdf(c.x - 2.2, c.y - 3.0, x0, y0, x1, y1, 3)
        c.over_color((0, 0, 0), 0.55 * falloff(d, 1.3))
        d = rrect_sdf(c.x, c.y, x0, y0, x1, y1, 3)
        inner = np.clip(-d / 3.0, 0, 1)
        gx, gy = np.gradient(d, axis=1), np.gradient(d, axis=0)
        gl = np.maximum(np.hypot(gx, gy), 1e-6)
        tilt = np.radians(55) * (1 - inner)
        n = np.stack([gx / gl * np.sin(tilt), gy / gl * np.sin(tilt), np.cos(tilt)])
        # Grip ridges across the cap's face.
        ridge = np.sin((c.y - y0) / cap_h * math.pi * 9)
        ridge_zone = (np.abs(c.y - cy) > 6) * inner
        n2 = np.stack([n[0], n[1] + 0.35 * ridge * ridge_zone, n[2]])
        n2 /= np.linalg.norm(n2, axis=0)
        col = shade(n2, np.array([0.24, 0.24, 0.25], np.float32), ks=0.45, shin=28)
        c.over(col, np.clip(-d * s + 0.5, 0, 1))
        # White index line across the middle of the cap.
        line = np.clip((1.1 - np.abs(c.x - cx)) * s + 0.5, 0, 1) * (np.abs(c.y - cy) < cap_h / 2 - 3)
        c.over_color((0.95, 0.93, 0.88), line * 0.95)
        frames_out.append(to_rgba8(downsample(c.a, s)))
    return stack(frames_out)


# ----------------------------------------------------------------------------------------------
# Tube

def heat_colour(t):
    """Glowing filament colour from dull red (t small) to orange-yellow (t = 1)."""
    return np.array([1.0, 0.22 + 0.48 * t, 0.04 + 0.16 * t ** 2], np.float32)


def tube_strip(w=439, h=265, frames=20, s=3, axis_y=150.0, x_left=68.0, x_right=402.0, radius=58.0):
    """A horizontally mounted valve in its socket, cold at frame 0 and glowing at the last."""
    base = Canvas(w, h, s)
    x, y = base.x, base.y
    dy = y - axis_y
    rng = np.random.RandomState(7)

    # Socket bracket and ceramic socket at the left.
    d = rrect_sdf(x, y, 22, axis_y - 74, 34, axis_y + 74, 2)
    base.over_color((0, 0, 0), 0.5 * np.clip(-rrect_sdf(x - 3, y - 4, 22, axis_y - 74, 34, axis_y + 74, 2) / 2, 0, 1))
    n = np.stack([np.zeros_like(x), np.zeros_like(x), np.ones_like(x)])
    base.over(shade(n, np.array([0.30, 0.30, 0.31], np.float32), ks=0.3) * (1 + 0.03 * np.sin(y * 2.1))[None],
              np.clip(-d * s + 0.5, 0, 1))
    for sy in (axis_y - 62, axis_y + 62):
        rr = np.hypot(x - 28, y - sy)
        tilt = np.radians(45) * np.clip(rr / 4.5, 0, 1)
        n = np.stack([(x - 28) / np.maximum(rr, 1e-6) * np.sin(tilt), (y - sy) / np.maximum(rr, 1e-6) * np.sin(tilt), np.cos(tilt)])
        base.over(chrome(n), disc_cov(rr, 4.5, s))
    cov, n = capsule(x, y, 34, axis_y, 52, axis_y, 54, 54, s)
    cov = cov * (x >= 34) * (x <= 52)
    base.over(shade(n, np.array([0.62, 0.58, 0.50], np.float32), ks=0.35, shin=24, amb=0.3, dif=0.8), cov)
    # Bakelite base of the valve.
    cov, n = capsule(x, y, 52, axis_y, 76, axis_y, 47, 47, s)
    cov = cov * (x >= 52) * (x <= 76)
    base.over(shade(n, np.array([0.10, 0.08, 0.07], np.float32), ks=0.5, shin=30), cov)

    # Inside the glass: leads, press, supports, micas, plate and getter.
    inside = np.clip((radius - 4 - np.abs(dy)) * s + 0.5, 0, 1) * (x > x_left)
    flat = np.stack([np.zeros_like(x), np.zeros_like(x), np.ones_like(x)])
    # Press (flattened glass stem) and leads.
    d = rrect_sdf(x, y, 74, axis_y - 26, 104, axis_y + 26, 6)
    base.over_color((0.62, 0.66, 0.62), 0.35 * np.clip(-d * s + 0.5, 0, 1))
    for ly in (-40, -22, -8, 8, 22, 40):
        base.over_color((0.55, 0.55, 0.55), segment_cov(x, y, 76, axis_y + ly * 0.5, 140, axis_y + ly, 0.7, s) * inside)
    for ly in (-47, -20, 20, 47):
        base.over_color((0.50, 0.50, 0.52), segment_cov(x, y, 130, axis_y + ly, 350, axis_y + ly, 0.9, s) * inside)
    plate_x0, plate_x1, plate_h = 150.0, 318.0, 34.0
    # Plate: grey, matt, slightly rough, with a fold along its middle.
    d = rrect_sdf(x, y, plate_x0, axis_y - plate_h, plate_x1, axis_y + plate_h, 2)
    pcov = np.clip(-d * s + 0.5, 0, 1)
    fold = np.clip(1 - np.abs(np.abs(dy) - plate_h * 0.55) / 3.0, 0, 1)
    n = np.stack([np.zeros_like(x), -np.sign(dy) * 0.35 * fold, np.ones_like(x)])
    n /= np.linalg.norm(n, axis=0)
    rough = rng.normal(0, 1, size=x.shape).astype(np.float32)
    plate_col = shade(n, np.array([0.25, 0.25, 0.26], np.float32), ks=0.14, shin=10, amb=0.42, dif=0.55)
    base.over(plate_col * (1 + 0.05 * rough)[None], pcov)
    # Flanges top and bottom.
    for sgn in (-1, 1):
        d = rrect_sdf(x, y, plate_x0 - 2, axis_y + sgn * plate_h - 2.5, plate_x1 + 2, axis_y + sgn * plate_h + 2.5, 1)
        base.over(shade(flat, np.array([0.36, 0.36, 0.37], np.float32), ks=0.2), np.clip(-d * s + 0.5, 0, 1))
    # The slot through which the cathode shows.
    slot = np.clip(-rrect_sdf(x, y, plate_x0 + 10, axis_y - 5, plate_x1 - 10, axis_y + 5, 4) * s + 0.5, 0, 1)
    base.over_color((0.05, 0.05, 0.05), slot)
    # Micas.
    for mx in (140.0, 328.0):
        d = rrect_sdf(x, y, mx - 2.5, axis_y - radius + 8, mx + 2.5, axis_y + radius - 8, 1.5)
        base.over_color((0.80, 0.80, 0.74), 0.75 * np.clip(-d * s + 0.5, 0, 1))
    # Getter ring and its silvered flash on the dome.
    d = rrect_sdf(x, y, 352, axis_y - 14, 360, axis_y + 14, 2)
    base.over(chrome(flat), np.clip(-d * s + 0.5, 0, 1))

    # Glass envelope: a capsule, clear with edge darkening and highlights.
    rx = np.clip(x, x_left + radius * 0.3, x_right - radius)
    dome_r = np.hypot(np.maximum(x - (x_right - radius), 0), dy)
    env_d = np.where(x > x_right - radius, dome_r, np.abs(dy)) - radius
    env_cov = np.clip(-env_d * s + 0.5, 0, 1) * np.clip((x - x_left) * s + 0.5, 0, 1)
    edge = np.clip(1 + env_d / 10.0, 0, 1)  # 1 at the edge, 0 ten pixels in
    flash = np.clip((x - 362) / 20, 0, 1) * env_cov
    base.over_color((0.10, 0.10, 0.11), 0.82 * flash * (1 - 0.4 * np.clip(-dy / radius, 0, 1)))
    base.over_color((0.55, 0.6, 0.62), 0.12 * env_cov)
    base.over_color((0.0, 0.0, 0.0), 0.35 * edge ** 2 * env_cov)
    # The glass's outline catches the light: strongly along the top, faintly along the bottom.
    rim = np.clip(1 - np.abs(env_d + 1.6) / 1.4, 0, 1) * np.clip((x - x_left - 4) / 10, 0, 1)
    base.over_color((1, 1, 1), rim * np.where(dy < 0, 0.55, 0.22))
    base.over_color((1.0, 1.0, 1.0), 0.55 * np.exp(-((dy + radius * 0.62) / 3.2) ** 2) * env_cov *
                    np.clip((x - x_left - 12) / 20, 0, 1) * np.clip((x_right - 20 - x) / 20, 0, 1))
    base.over_color((1.0, 1.0, 1.0), 0.18 * np.exp(-((dy - radius * 0.7) / 2.2) ** 2) * env_cov *
                    np.clip((x - x_left - 30) / 20, 0, 1) * np.clip((x_right - 60 - x) / 20, 0, 1))
    # The window in front of the valve reflected in the glass: a soft pane near the top left.
    pane = np.clip(-rrect_sdf(x, y, x_left + 40, axis_y - radius * 0.86, x_left + 120, axis_y - radius * 0.45, 8) / 6.0, 0, 1)
    base.over_color((1.0, 1.0, 1.0), 0.10 * pane * env_cov)
    del rx

    out = []
    cx = (plate_x0 + plate_x1) / 2.0
    # Light spilling out of the glass stays inside the panel's window (16..424, 39..261 here).
    window = np.clip(-rrect_sdf(x, y, 17, 40, 423, 260, 13) / 6.0, 0, 1)
    plate_glow = pcov * np.exp(-(dy / 16.0) ** 2)
    for k in range(frames):
        c = base.copy()
        t = k / (frames - 1.0)
        if t > 0:
            col = heat_colour(t)
            strength = t ** 1.3
            # Cathode seen through the slot: a bright core in a wider glow.
            c.add_light(col, 0.9 * strength * slot)
            c.add_light(np.array([1.0, 0.85, 0.55], np.float32), 0.9 * strength ** 1.5 * np.exp(-(dy / 1.6) ** 2) * slot)
            # Plate warmed by the glow around the slot, and the ends of the cathode past the plate.
            c.add_light(col, 0.30 * strength * plate_glow)
            ends = np.exp(-(dy / 9.0) ** 2) * (np.exp(-((x - plate_x0 + 3) / 3.5) ** 2) + np.exp(-((x - plate_x1 - 3) / 3.5) ** 2))
            c.add_light(col, 1.1 * strength * ends * inside)
            # Warm haze inside the glass, and light thrown on the back wall around it.
            haze = np.exp(-(((x - cx) / 130.0) ** 2 + (dy / 44.0) ** 2))
            c.add_light(col, 0.30 * strength * haze * env_cov * (1 - pcov * 0.7))
            halo = np.exp(-(((x - cx) / 200.0) ** 2 + (dy / 100.0) ** 2))
            c.add_light(col * 0.85, 0.30 * strength * halo * (1 - env_cov) * window)
            # The glow reflected in the glass's lower and upper edges.
            c.add_light(col, 0.35 * strength * np.exp(-((dy - radius * 0.82) / 4.0) ** 2) * env_cov *
                        np.exp(-((x - cx) / 120.0) ** 2))
            c.add_light(col, 0.18 * strength * np.exp(-((dy + radius * 0.82) / 4.0) ** 2) * env_cov *
                        np.exp(-((x - cx) / 120.0) ** 2))
        out.append(to_rgba8(downsample(c.a, s)))
    return stack(out)


# ----------------------------------------------------------------------------------------------
# Panel

INK = np.array([0.90, 0.87, 0.79], np.float32)
AMBER = np.array([0.90, 0.56, 0.22], np.float32)

# Scales: for each control, (value, label or None) marks and the minor step.
SCALES = {
    "knob1": ([(50, "50"), (75, "75"), (100, "100"), (125, "125"), (150, "150"), (175, "175"), (200, "200")], 5),
    "knob2": ([(100, "100"), (200, "200"), (300, "300"), (400, "400"), (500, "500"), (600, "600"), (700, "700"),
               (800, None), (820, "820")], 50),
    "knob3": ([(600, "600"), (1000, None), (2000, "2k"), (3000, "3k"), (4000, "4k"), (5000, "5k"), (6000, "6k"),
               (7000, "7k"), (8000, "8k")], 500),
    "knob4": ([(5000, "5k"), (6000, "6k"), (7000, None), (8000, "8k"), (9000, None), (10000, "10k"), (11000, None),
               (12000, "12k"), (13000, None), (14000, "14k"), (15000, None), (16000, "16k")], 500),
    "knob5": ([(-10, "-10"), (-5, "-5"), (0, "0"), (5, "+5"), (10, "+10")], 1),
    "knob9": ([(0.1, ".1"), (0.5, ".5"), (1.0, "1"), (1.5, "1.5"), (2.0, "2")], 0.1),
    "knob16": ([(1.0, "1.0"), (1.2, "1.2"), (1.4, "1.4"), (1.6, "1.6"), (1.8, "1.8"), (2.0, "2.0")], 0.05),
}
for _k in ("knob6", "knob7", "knob8"):
    SCALES[_k] = SCALES["knob5"]
for _k in ("knob10", "knob11"):
    SCALES[_k] = SCALES["knob9"]


class Panel:
    W, H = 1920, 1080

    def __init__(self):
        self.rgb = np.zeros((self.H, self.W, 3), np.float32)
        ys, xs = np.mgrid[0:self.H, 0:self.W].astype(np.float32)
        self.x, self.y = xs + 0.5, ys + 0.5
        self.ink = {}
        self.font_path = FONT

    # Painting helpers ---------------------------------------------------------------------
    def over(self, colour, alpha, box=None):
        colour = np.asarray(colour, np.float32)
        if box is None:
            a = np.clip(alpha, 0, 1)[..., None]
            self.rgb = self.rgb * (1 - a) + colour * a
        else:
            x0, y0, x1, y1 = box
            a = np.clip(alpha, 0, 1)[..., None]
            sl = self.rgb[y0:y1, x0:x1]
            self.rgb[y0:y1, x0:x1] = sl * (1 - a) + colour * a

    def window(self, x0, y0, x1, y1):
        x0, y0 = max(int(math.floor(x0)), 0), max(int(math.floor(y0)), 0)
        x1, y1 = min(int(math.ceil(x1)), self.W), min(int(math.ceil(y1)), self.H)
        return (x0, y0, x1, y1), self.x[y0:y1, x0:x1], self.y[y0:y1, x0:x1]

    def ink_layer(self, colour):
        key = tuple(float(v) for v in colour)
        if key not in self.ink:
            self.ink[key] = np.zeros((self.H, self.W), np.float32)
        return self.ink[key]

    def line(self, x0, y0, x1, y1, width, colour=INK, alpha=1.0):
        pad = width + 2
        box, x, y = self.window(min(x0, x1) - pad, min(y0, y1) - pad, max(x0, x1) + pad, max(y0, y1) + pad)
        cov = segment_cov(x, y, x0, y0, x1, y1, width / 2.0, 1) * alpha
        layer = self.ink_layer(colour)
        bx0, by0, bx1, by1 = box
        np.maximum(layer[by0:by1, bx0:bx1], cov, out=layer[by0:by1, bx0:bx1])

    def text(self, x, y, s, size, colour=INK, anchor="c", tracking=0.0, alpha=1.0):
        """Prints s with its capitals centred on y; anchor says whether x is the text's left,
        centre or right."""
        font = ImageFont.truetype(self.font_path, size)
        widths = [font.getlength(ch) for ch in s]
        total = sum(widths) + tracking * (len(s) - 1)
        cap = font.getbbox("H", anchor="ls")
        cap_h = -cap[1]
        left = {"l": x, "c": x - total / 2.0, "r": x - total}[anchor]
        baseline = y + cap_h / 2.0
        # Draw at 4x horizontally-fractional positions by rendering into a small image.
        pad = int(size * 0.6) + 4
        w_img, h_img = int(total) + 2 * pad, int(size * 1.6) + 2 * pad
        ox, oy = int(math.floor(left)) - pad, int(math.floor(baseline - size)) - pad
        img = Image.new("L", (w_img, h_img), 0)
        d = ImageDraw.Draw(img)
        pen = left - ox
        for ch, wch in zip(s, widths):
            d.text((pen, baseline - oy), ch, font=font, fill=255, anchor="ls")
            pen += wch + tracking
        m = np.asarray(img, np.float32) / 255.0 * alpha
        layer = self.ink_layer(colour)
        x0, y0 = max(ox, 0), max(oy, 0)
        x1, y1 = min(ox + w_img, self.W), min(oy + h_img, self.H)
        np.maximum(layer[y0:y1, x0:x1], m[y0 - oy:y1 - oy, x0 - ox:x1 - ox], out=layer[y0:y1, x0:x1])
        return total

    def flush_ink(self, grain):
        """Lays the printed layers onto the metal; print takes a little of the metal's grain."""
        for key, layer in self.ink.items():
            colour = np.array(key, np.float32)
            a = layer * (0.93 + 0.07 * grain)
            self.over(colour, a)
        self.ink = {}

    def engraved_line(self, x0, y0, x1, y1):
        """A groove: dark on its upper side, its lower lip catching the light."""
        box, x, y = self.window(min(x0, x1) - 3, min(y0, y1) - 3, max(x0, x1) + 4, max(y0, y1) + 4)
        self.over((0, 0, 0), 0.55 * segment_cov(x, y, x0, y0, x1, y1, 0.7, 1), box)
        self.over((1, 1, 1), 0.10 * segment_cov(x, y, x0 + 1, y0 + 1, x1 + 1, y1 + 1, 0.6, 1), box)

    def recess(self, x0, y0, x1, y1, radius, floor=(0.03, 0.03, 0.035), depth=6.0, sheen=True):
        """A window sunk into the plate, lit from the upper left."""
        box, x, y = self.window(x0 - 12, y0 - 12, x1 + 12, y1 + 12)
        d = rrect_sdf(x, y, x0, y0, x1, y1, radius)
        inside = np.clip(-d + 0.5, 0, 1)
        # Chamfer around the hole: dark on the upper left, lit on the lower right.
        gx, gy = np.gradient(d, axis=1), np.gradient(d, axis=0)
        gl = np.maximum(np.hypot(gx, gy), 1e-6)
        facing = -(gx / gl * LIGHT[0] + gy / gl * LIGHT[1])  # >0 where the chamfer faces the light
        lip = np.clip(1 - np.abs(d - 1.2) / 1.6, 0, 1)
        self.over((1, 1, 1), 0.22 * lip * np.clip(-facing, 0, 1), box)
        self.over((0, 0, 0), 0.45 * lip * np.clip(facing, 0, 1), box)
        # Floor with the shadow of the upper-left wall.
        fl = np.array(floor, np.float32)
        self.over(fl, inside, box)
        ds = rrect_sdf(x - depth * 0.8, y - depth * 1.1, x0, y0, x1, y1, radius)
        shadow = np.clip((ds + depth) / depth, 0, 1) * inside
        self.over((0, 0, 0), 0.6 * shadow, box)
        if sheen:
            t = ((x - x0) / max(x1 - x0, 1) + (y - y0) / max(y1 - y0, 1)) * 0.5
            self.over((1, 1, 1), 0.05 * np.clip(1 - t * 1.6, 0, 1) * inside, box)
        return box

    def bezel(self, x0, y0, x1, y1, radius, width):
        """A raised satin-chrome frame around a window."""
        box, x, y = self.window(x0 - width - 8, y0 - width - 8, x1 + width + 8, y1 + width + 8)
        d = rrect_sdf(x, y, x0 - width, y0 - width, x1 + width, y1 + width, radius + width)
        ds = rrect_sdf(x - 2.5, y - 3.5, x0 - width, y0 - width, x1 + width, y1 + width, radius + width)
        self.over((0, 0, 0), 0.45 / (1 + np.exp(ds / 2.0)), box)
        gx, gy = np.gradient(d, axis=1), np.gradient(d, axis=0)
        gl = np.maximum(np.hypot(gx, gy), 1e-6)
        t = np.clip(-d / width, 0, 1)  # 0 at the outer edge, 1 at the window
        tilt = np.radians(55) * (1 - 2 * t)  # rounded profile: outward at the edge, inward at the window
        n = np.stack([gx / gl * np.sin(tilt), gy / gl * np.sin(tilt), np.cos(tilt)])
        col = chrome(n, (0.55, 0.55, 0.57)).transpose(1, 2, 0)
        a = np.clip(-d + 0.5, 0, 1)[..., None]
        sl = self.rgb[box[1]:box[3], box[0]:box[2]]
        self.rgb[box[1]:box[3], box[0]:box[2]] = sl * (1 - a) + col * a

    def screw(self, cx, cy, r, seed):
        rng = np.random.RandomState(seed)
        box, x, y = self.window(cx - r - 8, cy - r - 8, cx + r + 10, cy + r + 10)
        dx, dy = x - cx, y - cy
        rr = np.hypot(dx, dy)
        # Countersink shadow and the head's cast shadow.
        self.over((0, 0, 0), 0.35 * ring_cov(rr, r - 0.5, r + 1.5, 1), box)
        ds = np.hypot(dx - 1.8, dy - 2.4) - r
        self.over((0, 0, 0), 0.45 / (1 + np.exp(ds / 1.2)), box)
        q = np.clip(rr / r, 0, 0.999)
        tilt = np.arcsin(q) * 0.55
        n = np.stack([dx / np.maximum(rr, 1e-6) * np.sin(tilt), dy / np.maximum(rr, 1e-6) * np.sin(tilt), np.cos(tilt)])
        col = chrome(n, (0.66, 0.66, 0.68)).transpose(1, 2, 0)
        a = disc_cov(rr, r, 1)
        self.rgb[box[1]:box[3], box[0]:box[2]] = self.rgb[box[1]:box[3], box[0]:box[2]] * (1 - a[..., None]) + col * a[..., None]
        # Cross recess at a random turn.
        ang = rng.uniform(0, math.pi / 2)
        for k in range(2):
            a2 = ang + k * math.pi / 2
            ex, ey = math.cos(a2) * r * 0.62, math.sin(a2) * r * 0.62
            cov = segment_cov(x, y, cx - ex, cy - ey, cx + ex, cy + ey, r * 0.13, 1)
            self.over((0.05, 0.05, 0.05), 0.85 * cov, box)
            cov = segment_cov(x, y, cx - ex + 0.7, cy - ey + 0.9, cx + ex + 0.7, cy + ey + 0.9, r * 0.07, 1)
            self.over((1, 1, 1), 0.18 * cov * disc_cov(rr, r * 0.6, 1), box)


def brushed_metal(w, h, seed, base, streak=0.05, grain=0.018, length=260):
    """Horizontally brushed metal; the streaks are made wider than the plate and cut to size so
    that the edges look like the middle."""
    rng = np.random.RandomState(seed)
    m = length
    n1 = rng.normal(0, 1, size=(h, w + 2 * m)).astype(np.float32)
    streaks = blur1d(n1, length // 2, axis=1)[:, m:m + w]
    streaks = streaks / max(streaks.std(), 1e-6)
    n2 = rng.normal(0, 1, size=(h, w + 2 * m)).astype(np.float32)
    fine = blur1d(n2, 12, axis=1)[:, m:m + w]
    fine = fine / max(fine.std(), 1e-6)
    n3 = rng.normal(0, 1, size=(h, w)).astype(np.float32)
    tex = 1 + streak * 0.6 * streaks + streak * 0.4 * fine + grain * n3
    return np.asarray(base, np.float32)[None, None, :] * tex[..., None], n3


def knob_scale(p, name, label):
    """Ticks and numbers around a knob, at the angles its film strip shows for each value."""
    marks, minor = SCALES[name]
    start, end, _ = layout.PARAMS[name]
    fw, fh, _ = layout.STRIPS[layout.CONTROL_STRIP[name]]
    R = min(fw, fh) / 2.0
    size_scale = min(layout.draw_rect(name)[2] / fw, layout.draw_rect(name)[3] / fh)
    n_minor = int(round((end - start) / minor))
    for i in range(n_minor + 1):
        v = start + i * minor
        a = -SWEEP + 2 * SWEEP * (v - start) / (end - start)
        x0, y0 = layout.knob_point(name, a, 0.83)
        x1, y1 = layout.knob_point(name, a, 0.90)
        p.line(x0, y0, x1, y1, 1.0, INK, 0.75)
    for v, text in marks:
        a = layout.angle_for(name, v)
        x0, y0 = layout.knob_point(name, a, 0.81)
        x1, y1 = layout.knob_point(name, a, 0.97)
        p.line(x0, y0, x1, y1, 1.8, INK)
        if text:
            tx, ty = layout.knob_point(name, a, 1.17)
            p.text(tx, ty, text, 13, INK, "c", 0.5)
    cx, cy = layout.knob_centre(name)
    p.text(cx, cy + 0.93 * R * size_scale, label, 14, INK, "c", 2.2)


def panel_image():
    p = Panel()
    base, grain = brushed_metal(Panel.W, Panel.H, 11, (0.225, 0.219, 0.210))
    p.rgb = base
    # One light for everything: a broad falloff from the upper left.
    fall = 1.06 - 0.12 * ((p.x / Panel.W) * 0.55 + (p.y / Panel.H) * 0.45)
    pool = 0.05 * np.exp(-(((p.x - 420) / 900.0) ** 2 + ((p.y - 160) / 600.0) ** 2))
    vignette = 1 - 0.07 * (((p.x - 960) / 960.0) ** 4 + ((p.y - 540) / 540.0) ** 4)
    p.rgb *= ((fall + pool) * vignette)[..., None]

    # Faceplate edge: a bevel lit on its upper and left sides.
    d_edge = np.minimum(np.minimum(p.x, Panel.W - p.x), np.minimum(p.y, Panel.H - p.y))
    bev = np.clip(1 - d_edge / 7.0, 0, 1)
    nearest = np.argmin(np.stack([p.x, p.y, Panel.W - p.x, Panel.H - p.y]), axis=0)
    lit = nearest < 2  # the left and top edges face the light
    p.over((1, 1, 1), 0.16 * bev * lit)
    p.over((0, 0, 0), 0.45 * bev * (~lit))
    p.over((0, 0, 0), 0.8 * np.clip(1.5 - d_edge, 0, 1))

    # Sections.
    p.engraved_line(676, 122, 1890, 122)
    p.engraved_line(30, 332, 1890, 332)
    p.engraved_line(668, 20, 668, 1012)
    for sx in (938, 1224, 1510):
        p.engraved_line(sx, 348, sx, 1000)
    p.engraved_line(30, 1012, 1890, 1012)

    # Display windows behind the two boxes, the tube window, and seats for the preset buttons.
    p.recess(232, 27, 340, 91, 6)
    p.recess(679, 27, 1061, 93, 6)
    p.bezel(226, 98, 634, 320, 14, 6)
    box = p.recess(226, 98, 634, 320, 14, floor=(0.030, 0.028, 0.027), depth=12)
    # The chassis behind the valve: a dark, faintly lit back wall.
    _, x, y = p.window(*box)
    inside = np.clip(-rrect_sdf(x, y, 226, 98, 634, 320, 14), 0, 1)
    p.over((0.09, 0.085, 0.08), 0.5 * np.exp(-(((x - 430) / 210.0) ** 2 + ((y - 215) / 80.0) ** 2)) * inside, box)
    for name in ("previous", "next", "save", "delete"):
        x, y, w, h = layout.draw_rect(name)
        p.recess(x + 5, y + 5, x + w - 5, y + h - 5, 7, floor=(0.09, 0.09, 0.095), depth=3, sheen=False)

    # Perforated vent in the lower left.
    p.recess(62, 792, 628, 984, 8, floor=(0.15, 0.148, 0.145), depth=5, sheen=False)
    box, x, y = p.window(60, 790, 640, 990)
    pitch = 14.0
    row = np.floor((y - 790) / (pitch * 0.866))
    ox = np.where(row % 2 == 0, 0, pitch / 2)
    hx = np.round((x - 67 - ox) / pitch) * pitch + 67 + ox
    hy = 790 + (row + 0.5) * pitch * 0.866
    rr = np.hypot(x - hx, y - hy)
    inside_area = (x > 94) & (x < 598) & (y > 808) & (y < 968)
    hole = disc_cov(rr, 4.4, 1) * inside_area
    p.over((0.015, 0.015, 0.015), hole, box)
    p.over((1, 1, 1), 0.18 * ring_cov(np.hypot(x - hx + 0.6, y - hy + 0.8), 4.4, 5.4, 1) * inside_area *
           ((x - hx) + (y - hy) > 0), box)
    p.over((0, 0, 0), 0.5 * ring_cov(np.hypot(x - hx - 0.3, y - hy - 0.4), 3.2, 4.6, 1) * inside_area *
           ((x - hx) + (y - hy) < 0), box)

    # Vent slots on the right of the name band.
    for i in range(9):
        sy = 158 + i * 17
        box, x, y = p.window(1330, sy - 8, 1870, sy + 8)
        d = rrect_sdf(x, y, 1340, sy - 3.5, 1860, sy + 3.5, 3.5)
        p.over((0.015, 0.015, 0.015), np.clip(-d + 0.5, 0, 1), box)
        p.over((1, 1, 1), 0.16 * np.clip(1 - np.abs(d - 0.8) / 0.9, 0, 1) * (y > sy), box)
        p.over((0, 0, 0), 0.35 * np.clip(1 - np.abs(d - 0.8) / 0.9, 0, 1) * (y < sy), box)

    # Knob scales.
    for name, label in (("knob1", "FREQ"), ("knob2", "FREQ"), ("knob3", "FREQ"), ("knob4", "FREQ"),
                        ("knob5", "GAIN"), ("knob6", "GAIN"), ("knob7", "GAIN"), ("knob8", "GAIN"),
                        ("knob9", "Q"), ("knob10", "Q"), ("knob11", "Q"), ("knob16", "HEAT")):
        knob_scale(p, name, label)

    # Low-cut fader: ticks under it where its cap's index line stands for each value.
    for v in range(30, 81, 2):
        fx = layout.fader_x(v)
        major = v % 10 == 0
        p.line(fx, 970, fx, 978 if major else 975, 1.6 if major else 1.0, INK, 1.0 if major else 0.75)
        if major:
            p.text(fx, 989, str(v), 13, INK, "c", 0.5)
    p.text(layout.fader_x(80) + 20, 989, "Hz", 12, INK, "l", 0.5)

    # Headings.
    for x, text in ((223, "POWER"), (480.5, "DRIVE")):
        p.text(x, 356, text, 20, INK, "c", 3.0)
    for name, text in (("knob1", "LOW"), ("knob2", "MID"), ("knob3", "HIGH"), ("knob4", "AIR")):
        p.text(layout.knob_centre(name)[0], 356, text, 20, INK, "c", 3.0)
    p.text(1582, 896, "LOW CUT", 18, INK, "l", 2.6)

    # Power legends beside the lever's two ends.
    px, py, _, _ = layout.RECTS["power"]
    p.text(px + 114, py + 77, "ON", 13, INK, "l", 1.5)
    p.text(px + 114, py + 145, "OFF", 13, INK, "l", 1.5)

    # Drive switches: function on the left, the lever's two positions at its ends.
    for name, label, off, on in (("driveType", "TYPE", "A", "B"), ("prePost", "PRE/POST", "PRE", "POST")):
        x, y, w, h = layout.RECTS[name]
        cy = y + h / 2.0
        p.text(x - 48, cy - 4, label, 13, INK, "r", 1.8)
        p.text(x - 15, cy - 4, off, 12, INK, "c", 1.2)
        p.text(x + w + 15, cy - 4, on, 12, INK, "c", 1.2)

    # Top bar.
    p.text(224, 59, "OVERSAMPLING", 12, INK, "r", 1.4)
    p.text(870, 106, "PRESET", 12, INK, "c", 2.0)
    for name, text in (("knob13", "INPUT"), ("knob14", "OUTPUT"), ("knob15", "DRY/WET")):
        cx, _ = layout.knob_centre(name)
        p.text(cx, 103, text, 11, INK, "c", 1.2)
    for name in ("knob13", "knob14"):
        x0, y0 = layout.knob_point(name, 0, 0.97)
        x1, y1 = layout.knob_point(name, 0, 1.07)
        p.line(x0, y0, x1, y1, 1.4, INK)
    # The ends of the small knobs' sweeps: minus and plus for the gains, dry and wet for the mix.
    for name, lo, hi in (("knob13", "\u2013", "+"), ("knob14", "\u2013", "+"), ("knob15", "D", "W")):
        for ang, t in ((-SWEEP, lo), (SWEEP, hi)):
            tx, ty = layout.knob_point(name, ang, 1.18)
            p.text(tx, ty, t, 11, INK, "c", 0)

    # Names.
    p.text(700, 210, "Rovurod3", 104, AMBER, "l", 4.0)
    p.line(704, 272, 1180, 272, 1.6, AMBER, 0.9)
    p.text(706, 296, "VALVE EQUALISER", 16, INK, "l", 6.0)
    p.text(1880, 59, "Harrow Gate", 30, INK, "r", 4.0)

    p.flush_ink(grain)

    # Screws at the corners and along the sections.
    for i, (sx, sy) in enumerate(((26, 26), (1894, 26), (26, 1054), (1894, 1054))):
        p.screw(sx, sy, 9.5, 100 + i)
    for i, (sx, sy) in enumerate(((72, 802), (618, 802), (72, 974), (618, 974))):
        p.screw(sx, sy, 7.0, 200 + i)
    return to_rgb8(np.clip(p.rgb, 0, 1))


# ----------------------------------------------------------------------------------------------
# Images that nothing in the plug-in reads; drawn in the same style so the set stays coherent.

def small_plate(w, h, text, pressed=False):
    s = 8
    c = Canvas(w, h, s)
    d = rrect_sdf(c.x - 0.8, c.y - 1.1, 1, 1, w - 2, h - 2, 4)
    c.over_color((0, 0, 0), 0.5 * falloff(d, 0.5) * (d < 1.2))
    d = rrect_sdf(c.x, c.y, 0.5, 0.5, w - 2.5, h - 2.5, 4)
    gx, gy = np.gradient(d, axis=1), np.gradient(d, axis=0)
    gl = np.maximum(np.hypot(gx, gy), 1e-6)
    tilt = np.radians(50) * (1 - np.clip(-d / 1.6, 0, 1))
    n = np.stack([gx / gl * np.sin(tilt), gy / gl * np.sin(tilt), np.cos(tilt)])
    c.over(shade(n, np.array([0.24, 0.24, 0.25], np.float32), ks=0.4, shin=30), np.clip(-d * s + 0.5, 0, 1))
    img = to_rgba8(downsample(c.a, s))
    font = ImageFont.truetype(FONT, max(8, h - 9))
    ImageDraw.Draw(img).text(((w - 2) / 2.0, (h - 2) / 2.0), text, font=font, anchor="mm",
                             fill=(255, 170, 70, 255) if pressed else (230, 222, 202, 255))
    return img


def mini_tube_strip(w=141, h=142, frames=129):
    """A small upright valve, cold to hot: the big valve turned upright and scaled down."""
    big = tube_strip(frames=frames, s=1)
    fh = 265
    out = []
    for k in range(frames):
        fr = big.crop((14, k * fh + 84, 14 + 396, k * fh + 216)).rotate(90, expand=True)
        fr = fr.resize((int(round(fr.width * h / fr.height)), h), Image.LANCZOS)
        # Fade the glow out towards the cut edges so that no rectangle shows around it.
        a = np.asarray(fr).astype(np.float32)
        yy, xx = np.mgrid[0:fr.height, 0:fr.width].astype(np.float32)
        edge = np.minimum(np.minimum(xx + 0.5, fr.width - xx - 0.5), np.minimum(yy + 0.5, fr.height - yy - 0.5))
        a[..., 3] *= np.clip(edge / 8.0, 0, 1)
        fr = Image.fromarray(np.clip(np.round(a), 0, 255).astype(np.uint8), "RGBA")
        im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        im.alpha_composite(fr, ((w - fr.width) // 2, 0))
        out.append(im)
    return stack(out)


def lamp_image(w=74, h=84):
    frames = []
    for on in (False, True):
        c = Canvas(w, h, 4)
        jewel(c, w / 2.0, h / 2.0, 22, 31, on, 4, colour=(1.0, 0.55, 0.12))
        frames.append(to_rgba8(downsample(c.a, 4)))
    return stack(frames)


def vertical_toggle_image(w=53, h=53):
    frames = []
    for on in (False, True):
        c = toggle_frame(w, h, w / 2.0, h / 2.0, 0.12, -1 if on else 1, nut=18, washer=14, lever_len=17,
                         lever_r=(3.6, 2.6), ball=4.4)
        frames.append(to_rgba8(downsample(c.a, c.s)))
    return stack(frames)


# ----------------------------------------------------------------------------------------------
# The composed panel

def compose(images, values=None, switches=None, preset_text="Default", os_text="off"):
    """The panel with every control drawn the way the plug-in draws it, at the given values
    (defaults when none are given)."""
    values = dict({k: v[2] for k, v in layout.PARAMS.items()}, **(values or {}))
    switches = dict(layout.SWITCH_DEFAULTS, **(switches or {}))
    out = images["RovuroD3_Back.png"].convert("RGBA")

    def frame_of(file, k):
        fw, fh, _ = layout.STRIPS[file]
        return images[file].crop((0, k * fh, fw, (k + 1) * fh))

    def put(img, rect):
        x, y, w, h = rect
        if img.size != (w, h):
            img = img.resize((w, h), Image.BILINEAR)
        out.alpha_composite(img, (int(x), int(y)))

    for name in ["knob%d" % i for i in range(1, 17)]:
        file = layout.CONTROL_STRIP[name]
        frames = layout.STRIPS[file][2]
        p = layout.proportion(name, values[name])
        if file == "knob_bidirectional.png":
            k = layout.bidirectional_frame(p)
        elif file == "knob.png":
            k = layout.plain_knob_frame(p)
        else:
            k = layout.film_strip_frame(frames, p)
        put(frame_of(file, k), layout.draw_rect(name))
    heat = layout.proportion("knob16", values["knob16"])
    put(frame_of("tubeglow_20.png", layout.film_strip_frame(20, heat)), layout.RECTS["tube"])

    # Preset box text, then the four push buttons at rest.
    draw_combo(out, layout.RECTS["presetBox"], preset_text)
    for name, file in (("save", "btn_save.png"), ("delete", "btn_delete.png"), ("previous", "btn_left.png"),
                       ("next", "btn_right.png")):
        im = images[file]
        put(im.crop((0, 0, im.width, im.height // 2)), layout.draw_rect(name))
    for name, file in (("driveType", "Switch.png"), ("prePost", "Switch.png"), ("power", "Power.png"),
                       ("dSwitch", "Dorvik_40x40_band.png"), ("lSwitch", "Dorvik_40x40_band.png"),
                       ("mSwitch", "Dorvik_40x40_band.png"), ("hSwitch", "Dorvik_40x40_band.png"),
                       ("aSwitch", "Dorvik_40x40_band.png"), ("lcutSwitch", "Dorvik_40x40_band.png")):
        im = images[file]
        fh = im.height // 2
        x, y, w, h = layout.RECTS[name]
        fr = im.crop((0, fh if switches[name] else 0, im.width, fh + (fh if switches[name] else 0)))
        out.alpha_composite(fr.crop((0, 0, min(w, fr.width), min(h, fr.height))), (x, y))
    draw_combo(out, layout.RECTS["oversampling"], os_text)
    return out.convert("RGB")


def draw_combo(out, rect, text):
    """A combo box with a transparent body: its text in the panel font, 30 units high, and the
    framework's small arrow at its right."""
    x, y, w, h = rect
    d = ImageDraw.Draw(out)
    size = 30
    font = ImageFont.truetype(FONT, size)
    asc, desc = font.getmetrics()
    size = int(round(size * 30.0 / (asc + desc)))
    font = ImageFont.truetype(FONT, size)
    asc, desc = font.getmetrics()
    top = y + 1 + 1 + ((h - 2 - 2) - (asc + desc)) / 2.0
    d.text((x + 1 + 5, top + asc), text, font=font, fill=(255, 255, 255, 255), anchor="ls")
    ax, acy = x + w - 30, y + h // 2
    d.line([(ax + 3, acy - 2), (ax + 10, acy + 3), (ax + 17, acy - 2)], fill=(255, 255, 255, 230), width=2)


# ----------------------------------------------------------------------------------------------

def build_all():
    imgs = {}

    def keep(name, im, palette=False):
        imgs[name] = im
        save_png(im, name, palette)

    bi, plain, rev = small_knob_strips()
    keep("knob_bidirectional.png", bi)
    keep("knob_reverse.png", rev)
    keep("knob.png", plain)
    keep("FreqKnob.png", knob_strip(137, 138, 60, FREQ_STYLE, 21), True)
    keep("EQGainKnob.png", knob_strip(149, 145, 60, GAIN_STYLE, 22), True)
    keep("QKnob.png", knob_strip(113, 118, 60, Q_STYLE, 23), True)
    keep("RedKnob.png", knob_strip(143, 143, 60, RED_STYLE, 24), True)
    keep("Fader.png", fader_strip(), True)
    keep("Power.png", power_image(), True)
    keep("Switch.png", switch_image(), True)
    keep("tubeglow_20.png", tube_strip())  # RGBA: a palette cannot hold the glow's gradients cleanly
    keep("Dorvik_40x40_band.png", band_button_image())
    for kind, file in (("delete", "btn_delete.png"), ("left", "btn_left.png"), ("right", "btn_right.png"),
                       ("save", "btn_save.png")):
        keep(file, preset_button_image(kind))

    panel = panel_image()
    keep("RovuroD3_Back.png", panel, True)

    # Images nothing reads.
    keep("Dorvik2_1100x550BG.png", panel.resize((1100, 550), Image.LANCZOS).convert("RGBA"))
    keep("Dorvik_freq_132x132_129.png", knob_strip(132, 132, 129, FREQ_STYLE, 31), True)
    keep("Dorvik_gain_108x108_129.png", knob_strip(108, 108, 129, GAIN_STYLE, 32), True)
    keep("main_knob_97x97_129.png", knob_strip(97, 97, 129, FREQ_STYLE, 33), True)
    keep("drive_knob_115x115_129.png", knob_strip(115, 115, 129, RED_STYLE, 34), True)
    keep("Q_knob_59x59_129.png", knob_strip(59, 59, 129, Q_STYLE, 35), True)
    keep("tube_glow_141x142_129.png", mini_tube_strip())
    keep("lowcut_slider_174x50_129.png", fader_strip(174, 50, 129, first=17.0, last=157.0), True)
    keep("Dorvik_36x17_preset.png", small_plate(37, 17, "PRESET"))
    keep("Dorvik_53x53_switch.png", vertical_toggle_image())
    keep("Dorvik_68x18_preset_save.png", small_plate(69, 19, "SAVE"))
    keep("Dorvik_73x83_lamp.png", lamp_image())
    keep("Dorvik_80x18_preset_delete.png", small_plate(81, 19, "DELETE"))
    return imgs


def main():
    os.makedirs(RES, exist_ok=True)
    if not os.path.exists(FONT):
        shutil.copyfile(FONT_PACKAGE_FILE, FONT)
    imgs = build_all()
    # The composite is made from the files as written, so it shows exactly what the plug-in loads.
    loaded = {name: Image.open(os.path.join(RES, name)).convert("RGBA") for name in imgs}
    os.makedirs(DOCS, exist_ok=True)
    compose(loaded).save(os.path.join(DOCS, "panel.png"), optimize=True)


if __name__ == "__main__":
    main()

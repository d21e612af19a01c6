"""Small rendering kit: supersampled premultiplied RGBA canvases, coverage masks and shading."""
import math

import numpy as np
from PIL import Image

# Direction towards the one light: up and to the left, in front of the panel (x right, y down).
LIGHT = np.array([-0.50, -0.62, 0.60], np.float32)
LIGHT /= np.linalg.norm(LIGHT)
HALF = LIGHT + np.array([0, 0, 1], np.float32)
HALF /= np.linalg.norm(HALF)


class Canvas:
    """A w x h image sampled s times per pixel each way, premultiplied RGBA floats."""

    def __init__(self, w, h, s, ox=0.0, oy=0.0):
        self.w, self.h, self.s = w, h, s
        self.a = np.zeros((h * s, w * s, 4), np.float32)
        ys, xs = np.mgrid[0:h * s, 0:w * s].astype(np.float32)
        self.x = (xs + 0.5) / s + ox
        self.y = (ys + 0.5) / s + oy

    def copy(self):
        c = Canvas.__new__(Canvas)
        c.w, c.h, c.s = self.w, self.h, self.s
        c.a = self.a.copy()
        c.x, c.y = self.x, self.y
        return c

    def over(self, rgb, alpha):
        """Composites a colour field (3, H, W) or colour triple at the given coverage."""
        alpha = np.clip(np.asarray(alpha, np.float32), 0, 1)
        rgb = np.asarray(rgb, np.float32)
        if rgb.ndim == 1:
            rgb = rgb[:, None, None]
        src = np.empty_like(self.a)
        src[..., 3] = alpha
        for i in range(3):
            src[..., i] = rgb[i] * alpha
        self.a = src + self.a * (1.0 - alpha)[..., None]

    def over_color(self, rgb, alpha):
        self.over(np.asarray(rgb, np.float32), alpha)

    def add_light(self, rgb, amount):
        """Adds light (a glow) with the given strength; it also makes the pixel that much opaque."""
        amount = np.clip(np.asarray(amount, np.float32), 0, None)
        for i in range(3):
            self.a[..., i] = self.a[..., i] + rgb[i] * amount
        self.a[..., 3] = np.clip(self.a[..., 3] + amount * max(rgb), 0, 1)
        np.minimum(self.a[..., :3], self.a[..., 3:4], out=self.a[..., :3])


def downsample(a, s):
    h, w = a.shape[0] // s, a.shape[1] // s
    return a.reshape(h, s, w, s, a.shape[2]).mean(axis=(1, 3))


def to_rgba8(pre):
    """Premultiplied float RGBA to a PIL RGBA image. Coverage too faint to see is dropped, so
    the space around a part is exactly transparent."""
    pre = np.where(pre[..., 3:4] < 1.5 / 255.0, 0.0, pre)
    alpha = pre[..., 3:4]
    rgb = np.where(alpha > 1e-6, pre[..., :3] / np.maximum(alpha, 1e-6), 0)
    out = np.concatenate([rgb, alpha], axis=2)
    return Image.fromarray(np.clip(np.round(out * 255), 0, 255).astype(np.uint8), "RGBA")


def to_rgb8(rgb):
    return Image.fromarray(np.clip(np.round(rgb * 255), 0, 255).astype(np.uint8), "RGB")


def disc_cov(r, radius, s):
    return np.clip((radius - r) * s + 0.5, 0, 1)


def ring_cov(r, r_in, r_out, s):
    return np.clip(np.minimum(r - r_in, r_out - r) * s + 0.5, 0, 1)


def segment_cov(x, y, x0, y0, x1, y1, half_width, s):
    """Coverage of a round-capped line from (x0, y0) to (x1, y1)."""
    vx, vy = x1 - x0, y1 - y0
    ll = vx * vx + vy * vy
    t = np.clip(((x - x0) * vx + (y - y0) * vy) / max(ll, 1e-9), 0, 1)
    d = np.hypot(x - (x0 + t * vx), y - (y0 + t * vy))
    return np.clip((half_width - d) * s + 0.5, 0, 1)


def rrect_sdf(x, y, x0, y0, x1, y1, radius):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius
    qx, qy = np.abs(x - cx) - hx, np.abs(y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - radius


def shade(n, albedo, ks=0.4, shin=30.0, amb=0.38, dif=0.75, spec_col=(1.0, 1.0, 1.0)):
    """Lambert plus Blinn-Phong under the one light; n is (3, H, W), returns (3, H, W)."""
    albedo = np.asarray(albedo, np.float32)
    ndl = np.clip(n[0] * LIGHT[0] + n[1] * LIGHT[1] + n[2] * LIGHT[2], 0, 1)
    ndh = np.clip(n[0] * HALF[0] + n[1] * HALF[1] + n[2] * HALF[2], 0, 1)
    spec = ks * ndh ** shin
    lum = amb + dif * ndl
    out = albedo[:, None, None] * lum[None] + np.asarray(spec_col, np.float32)[:, None, None] * spec[None]
    return np.clip(out, 0, 1).astype(np.float32)


def blur1d(a, radius, axis):
    """Box blur along one axis, edges clamped."""
    if radius <= 0:
        return a
    k = 2 * radius + 1
    pad = [(0, 0)] * a.ndim
    pad[axis] = (radius + 1, radius)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    sl_hi = [slice(None)] * a.ndim
    sl_lo = [slice(None)] * a.ndim
    sl_hi[axis] = slice(k, None)
    sl_lo[axis] = slice(0, -k)
    return ((c[tuple(sl_hi)] - c[tuple(sl_lo)]) / k).astype(np.float32)


def gauss_blur(a, radius):
    """Approximate Gaussian: three box passes each way."""
    r = max(1, int(round(radius / math.sqrt(3))))
    for axis in (0, 1):
        for _ in range(3):
            a = blur1d(a, r, axis)
    return a

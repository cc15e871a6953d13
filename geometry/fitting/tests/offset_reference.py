"""Independent measures of NURB curve offsets, from numpy and scipy alone.

Input (whitespace separated): the number of cases, then per case
  the base curve, the offset curve, each as
      degree, knot count, the knots, control-point count, the control
      points (x w, y w, z w, w each)
  d, the normal (three values), the number of check parameters and the
  check parameters (on the offset curve).
Output: one line per case with four numbers:
  e1  the largest | distance to the base - |d| | at the check parameters,
  e2  the largest distance from a base point moved by d (unit N x unit T)
      to the offset curve (dense base samples),
  e3  the largest distance from an offset-curve point at a check parameter
      to the base's offset curve B + d (unit N x unit T),
  e4  e1 over dense samples of the offset curve.
Distances are found by a dense search refined around the nearest sample.
"""
import sys

import numpy as np
from scipy.interpolate import BSpline


class Curve:
    def __init__(self, p, knots, ctrl):
        self.t = np.array(knots)
        h = np.array(ctrl).reshape(-1, 4)
        self.spl = BSpline(self.t, h, p)
        self.der = self.spl.derivative()
        self.lo, self.hi = self.t[p], self.t[len(h)]

    def at(self, s):
        a = self.spl(s)
        return a[..., :3] / a[..., 3:4]

    def tangent(self, s):
        a, da = self.spl(s), self.der(s)
        w, dw = a[..., 3:4], da[..., 3:4]
        return (da[..., :3] - dw * a[..., :3] / w) / w


def read_curve(tok, pos):
    p = int(tok[pos]); pos += 1
    nk = int(tok[pos]); pos += 1
    knots = [float(x) for x in tok[pos:pos + nk]]; pos += nk
    n = int(tok[pos]); pos += 1
    ctrl = [float(x) for x in tok[pos:pos + 4 * n]]; pos += 4 * n
    return Curve(p, knots, ctrl), pos


def distances(fn, lo, hi, qs, dense=1000, rounds=6):
    """Distances from the points qs to the curve fn over [lo, hi]: the
    nearest of dense samples, then rounds of 41 samples around the
    nearest, each round 20 times finer."""
    qs = np.atleast_2d(qs)
    s = np.linspace(lo, hi, dense)
    pts = fn(s)
    best = np.empty(len(qs))
    for i in range(0, len(qs), 256):
        q = qs[i:i + 256]
        d = np.einsum("ijk,ijk->ij", pts[None] - q[:, None], pts[None] - q[:, None])
        best[i:i + 256] = s[np.argmin(d, axis=1)]
    h = (hi - lo) / (dense - 1)
    for _ in range(rounds):
        t = np.clip(best[:, None] + np.linspace(-h, h, 41)[None, :], lo, hi)
        e = np.linalg.norm(fn(t.ravel()).reshape(t.shape + (3,)) - qs[:, None, :], axis=2)
        best = t[np.arange(len(qs)), np.argmin(e, axis=1)]
        h /= 20
    return np.linalg.norm(fn(best) - qs, axis=1)


def main(src, dst):
    tok = open(src).read().split()
    pos = 0
    cases = int(tok[pos]); pos += 1
    out = []
    for _ in range(cases):
        base, pos = read_curve(tok, pos)
        res, pos = read_curve(tok, pos)
        d = float(tok[pos]); pos += 1
        N = np.array([float(x) for x in tok[pos:pos + 3]]); pos += 3
        N = N / np.linalg.norm(N)
        nchk = int(tok[pos]); pos += 1
        chk = np.array([float(x) for x in tok[pos:pos + nchk]]); pos += nchk

        def offset(s):
            T = base.tangent(s)
            T = T / np.linalg.norm(T, axis=-1, keepdims=True)
            return base.at(s) + d * np.cross(N, T)

        dense = np.linspace(res.lo, res.hi, 300)
        e1 = np.max(np.abs(distances(base.at, base.lo, base.hi, res.at(chk)) - abs(d)))
        e2 = np.max(distances(res.at, res.lo, res.hi, offset(np.linspace(base.lo, base.hi, 300))))
        e3 = np.max(distances(offset, base.lo, base.hi, res.at(chk)))
        e4 = np.max(np.abs(distances(base.at, base.lo, base.hi, res.at(dense)) - abs(d)))
        out.append("%.17g %.17g %.17g %.17g" % (e1, e2, e3, e4))
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

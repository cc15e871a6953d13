"""Reference values for the NURB surface evaluation test: points of
B-spline surfaces by scipy.interpolate.BSpline, in u over each row of the
homogeneous control net and then in v over those values, divided by the
weight for rational surfaces; and the basis values of knot spans.

Input (whitespace separated): the number of surfaces, then per surface
  u_degree v_degree rational n_u n_v m_u m_v, the u knots, the v knots,
  n_v rows of n_u points of (w x, w y, w z, w), the number of points and
  their (u, v).  Then the number of basis queries, each: degree, the
  number of knots, the knots, t and the span.
Output: one line per point (x y z), then one line per basis query (the
degree + 1 values of the span).  At the end of a base interval the
values are the limits from inside it.
"""
import sys

import numpy as np
from scipy.interpolate import BSpline


def curve(knots, coef, p, x):
    """The B-spline at x; at the end of the base interval the limit from
    inside (scipy takes the zero-length interval a repeated end knot
    leaves there), from the mirrored curve."""
    n = len(coef)
    if x >= knots[n]:
        return BSpline(-knots[::-1], coef[::-1], p, extrapolate=False)(-x)
    return BSpline(knots, coef, p, extrapolate=False)(x)


def main(src, dst):
    tok = open(src).read().split()
    pos = 0

    def take():
        nonlocal pos
        pos += 1
        return tok[pos - 1]

    lines = []
    for _ in range(int(take())):
        pu, pv, rational = int(take()), int(take()), int(take())
        nu, nv, mu, mv = int(take()), int(take()), int(take()), int(take())
        uk = np.array([float(take()) for _ in range(mu)])
        vk = np.array([float(take()) for _ in range(mv)])
        net = np.array([float(take()) for _ in range(4 * nu * nv)]).reshape(nv, nu, 4)
        if not rational:
            net = net[:, :, :3]
        for _ in range(int(take())):
            u, v = float(take()), float(take())
            column = np.array([curve(uk, net[j], pu, u) for j in range(nv)])
            h = curve(vk, column, pv, v)
            p = h[:3] / h[3] if rational else h
            lines.append(" ".join(repr(float(x)) for x in p))
    for _ in range(int(take())):
        p, m = int(take()), int(take())
        knots = np.array([float(take()) for _ in range(m)])
        t, span = float(take()), int(take())
        vals = []
        for i in range(span - p, span + 1):
            coef = np.zeros(m - p - 1)
            coef[i] = 1.0
            vals.append(float(curve(knots, coef, p, t)))
        lines.append(" ".join(repr(x) for x in vals))
    with open(dst, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

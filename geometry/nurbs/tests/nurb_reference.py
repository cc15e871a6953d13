"""Reference values for the NURB curve evaluation test: points and
derivatives of B-spline curves by scipy.interpolate.BSpline, evaluated on
the homogeneous control points, with the quotient rule for rational curves.

Input (whitespace separated): the number of curves, then per curve
  degree rational xy_planar n_ctrl n_knots, the knots, 4 x n_ctrl values
  (w x, w y, w z, w), the number of evaluations, then per evaluation
  t left order.
Output: one line per evaluation, 3 x (order + 1) values.  The left-hand
limit at a knot is the right-hand value of the mirrored curve.
"""
import math
import sys

import numpy as np
from scipy.interpolate import BSpline


def main(src, dst):
    tok = open(src).read().split()
    pos = 0

    def take():
        nonlocal pos
        pos += 1
        return tok[pos - 1]

    lines = []
    for _ in range(int(take())):
        p, rational, planar = int(take()), int(take()), int(take())
        n, m = int(take()), int(take())
        knots = np.array([float(take()) for _ in range(m)])
        ctrl = np.array([float(take()) for _ in range(4 * n)]).reshape(n, 4)
        if not rational:
            ctrl = ctrl[:, :3]
        right = BSpline(knots, ctrl, p, extrapolate=False)
        left = BSpline(-knots[::-1], ctrl[::-1], p, extrapolate=False)
        for _ in range(int(take())):
            t, side, order = float(take()), int(take()), int(take())
            if side:
                h = [left(-t, nu=j) * (-1) ** j for j in range(order + 1)]
            else:
                h = [right(t, nu=j) for j in range(order + 1)]
            if rational:
                w = [v[3] for v in h]
                c = []
                for k in range(order + 1):
                    v = np.array(h[k][:3], dtype=float)
                    for i in range(1, k + 1):
                        v = v - math.comb(k, i) * w[i] * c[k - i]
                    c.append(v / w[0])
            else:
                c = [np.array(v, dtype=float) for v in h]
            vals = []
            for v in c:
                vals += [v[0], v[1], 0.0 if planar else v[2]]
            lines.append(" ".join(repr(float(x)) for x in vals))
    with open(dst, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

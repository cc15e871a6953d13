"""Reference values for the basis-function test: the B-spline basis
functions N(span - p .. span) of degree p and their first and second
derivatives, by scipy.interpolate.BSpline on unit coefficient vectors.

Input (whitespace separated): the number of cases, then per case
  p m, the m knots, the number of evaluations, then per evaluation
  u span.
Output: one line per evaluation: the p + 1 values, then (for p > 0) the
p + 1 first and the p + 1 second derivatives.
"""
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
        p, m = int(take()), int(take())
        knots = np.array([float(take()) for _ in range(m)])
        n = m - p - 1
        spline = BSpline(knots, np.eye(n), p, extrapolate=False)
        for _ in range(int(take())):
            u, span = float(take()), int(take())
            vals = []
            for nu in ([0] if p == 0 else [0, 1, 2]):
                row = spline(u, nu=nu)
                vals += [float(row[span - p + j]) for j in range(p + 1)]
            lines.append(" ".join(repr(v) for v in vals))
    with open(dst, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

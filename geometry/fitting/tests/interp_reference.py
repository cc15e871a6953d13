"""Reference control points for the cubic interpolation test: scipy's
make_interp_spline with k = 3 and first derivatives given at both ends,
on the same parameters.

Input (whitespace separated): the number of cases, then per case n, the
n parameters, n points (x y z), the start and the end derivative.
Output: per case one line with the knots, one with the control points
(x y z each).
"""
import sys

import numpy as np
from scipy.interpolate import make_interp_spline


def main(src, dst):
    tok = open(src).read().split()
    pos = 0

    def take(k=1):
        nonlocal pos
        pos += k
        return [float(v) for v in tok[pos - k:pos]]

    out = []
    for _ in range(int(take()[0])):
        n = int(take()[0])
        x = np.array(take(n))
        y = np.array(take(3 * n)).reshape(n, 3)
        d0, d1 = take(3), take(3)
        s = make_interp_spline(x, y, k=3, bc_type=([(1, d0)], [(1, d1)]))
        out.append(" ".join(repr(float(v)) for v in s.t))
        out.append(" ".join(repr(float(v)) for v in np.asarray(s.c).ravel()))
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

"""Reference control points for the interpolation test: scipy's
make_interp_spline with the same order, parameters and knots.

Input (whitespace separated): the number of cases, then per case n, the
order k, the n parameters, the n + k knots and n points (x y z).
Output: per case one line with the control points (x y z each).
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
        k = int(take()[0])
        x = np.array(take(n))
        t = np.array(take(n + k))
        y = np.array(take(3 * n)).reshape(n, 3)
        s = make_interp_spline(x, y, k=k - 1, t=t)
        out.append(" ".join(repr(float(v)) for v in np.asarray(s.c).ravel()))
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

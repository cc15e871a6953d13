"""Reference solutions for the fixed-knot least-squares tests, from
numpy and scipy alone.

Input (whitespace separated): the number of cases, then per case a kind
and its data:
  row   n ncp order, n parameters, ncp + order knots, n points (x y z)
  grid  nu nv ncp_u ncp_v order_u order_v, nu u parameters, nv v
        parameters, the u knots, the v knots, nu * nv points (u fastest)
  parms nu nv, nu * nv points (u fastest)
Output: one line per case: the control points (x y z each; a grid's row
by row, u fastest), or the u parameters then the v parameters.

A fit keeps its end control points on the first and last point: the
design matrix's first and last columns go to the right-hand side and
lstsq solves for the others.
"""
import sys

import numpy as np
from scipy.interpolate import BSpline


def fit(x, t, k, q):
    """Control points (ncp x 3) of the end-fixed least-squares fit."""
    a = BSpline.design_matrix(x, t, k).toarray()
    ncp = a.shape[1]
    c = np.zeros((ncp, 3))
    c[0], c[-1] = q[0], q[-1]
    if ncp > 2:
        rhs = q - np.outer(a[:, 0], q[0]) - np.outer(a[:, -1], q[-1])
        c[1:-1] = np.linalg.lstsq(a[:, 1:-1], rhs, rcond=None)[0]
    return c


def chord_parms(lines):
    """Averaged normalised chord lengths of lines (count x points x 3),
    lines no longer than 1e-3 left out."""
    chords = np.linalg.norm(np.diff(lines, axis=1), axis=2)
    length = chords.sum(axis=1)
    keep = length > 1e-3
    mean = (chords[keep] / length[keep, None]).mean(axis=0)
    t = np.concatenate([[0.0], np.cumsum(mean)])
    t[-1] = 1.0
    return t


def main(src, dst):
    tok = open(src).read().split()
    pos = 0

    def word():
        nonlocal pos
        pos += 1
        return tok[pos - 1]

    def take(k):
        nonlocal pos
        pos += k
        return np.array([float(v) for v in tok[pos - k:pos]])

    out = []
    for _ in range(int(word())):
        kind = word()
        if kind == "row":
            n, ncp, order = (int(word()) for _ in range(3))
            x = take(n)
            t = take(ncp + order)
            q = take(3 * n).reshape(n, 3)
            res = fit(x, t, order - 1, q)
        elif kind == "grid":
            nu, nv, cu, cv, ku, kv = (int(word()) for _ in range(6))
            x, y = take(nu), take(nv)
            tu, tv = take(cu + ku), take(cv + kv)
            g = take(3 * nu * nv).reshape(nv, nu, 3)
            mid = np.stack([fit(y, tv, kv - 1, g[:, i]) for i in range(nu)])  # nu x cv x 3
            res = np.stack([fit(x, tu, ku - 1, mid[:, j]) for j in range(cv)])  # cv x cu x 3
        else:
            nu, nv = int(word()), int(word())
            g = take(3 * nu * nv).reshape(nv, nu, 3)
            res = np.concatenate([chord_parms(g), chord_parms(g.transpose(1, 0, 2))])
        out.append(" ".join(repr(float(v)) for v in np.asarray(res).ravel()))
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

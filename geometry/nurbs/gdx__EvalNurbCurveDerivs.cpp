/*
** gdx__EvalNurbCurveDerivs.cpp -- point and derivatives of a NURB curve
** record: the check of the record, and the kernel that callers evaluating
** one checked record many times use directly.
*/
#include <cmath>
#include <new>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"

/* What every evaluation needs to stay inside the record's arrays. */
static MSG_ID gdx__CheckNurbCounts(const gdx_nurb_curve *c) {
  const int p = c->degree;
  if (p > GDX__MAX_DEGREE) return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (p < 0 || c->order != p + 1 || c->num_of_ctrl_pts < c->order ||
      c->num_of_knots != c->num_of_ctrl_pts + c->order || !c->knots || !c->ctrl_pts)
    return gdx__Error(GDX_BADDATA);
  return 0;
}

/* Counts, arrays, and the knots: finite, non-decreasing, with a span of
** non-zero length between U[degree] and U[num_of_ctrl_pts].  One pass
** without branches: a NaN fails its comparison, and an infinite knot
** inside a non-decreasing vector makes an end infinite. */
MSG_ID gdx__CheckNurbCurve(const gdx_nurb_curve *c) {
  MSG_ID st = gdx__CheckNurbCounts(c);
  if (st) return st;
  const double *U = c->knots;
  const int m = c->num_of_knots;
  int bad = 0;
  for (int i = 0; i + 1 < m; i++) bad |= !(U[i] <= U[i + 1]);
  if (bad || !std::isfinite(U[0]) || !std::isfinite(U[m - 1]) ||
      !(U[c->degree] < U[c->num_of_ctrl_pts]))
    return gdx__Error(GDX_BADDATA);
  return 0;
}

MSG_ID gdx__EvalNurbCurveDerivs(int flags, const gdx_nurb_curve *c, double t, int n,
                                gdx_point *out) {
  MSG_ID st = gdx__CheckNurbCurve(c);
  if (st) return st;
  return gdx__NurbCurveDerivsKernel(flags, c, t, n, out);
}

MSG_ID gdx__NurbCurveDerivsKernel(int flags, const gdx_nurb_curve *c, double t, int n,
                                  gdx_point *out) {
  MSG_ID st = gdx__CheckNurbCounts(c);
  if (st) return st;
  if (n < 0) return gdx__Error(GDX_BADDATA);
  const int p = c->degree, m = c->num_of_knots, order = c->order;
  const double *U = c->knots;
  const double lo = U[p], hi = U[m - order];

  /* The check; a normalised parameter maps over the bounds, which must
  ** lie inside the knot range. */
  if (flags & GDX_PARM_NORMALISED) {
    if ((st = gdx__ClampParm(flags, &t, 0.0, 1.0))) return st;
    t = gdx__MapNormalised(t, c->bounds[0], c->bounds[1]);
    if ((st = gdx__ClampParm(flags & ~GDX_PARM_NORMALISED, &t, lo, hi))) return st;
  } else if ((st = gdx__ClampParm(flags, &t, lo, hi))) {
    return st;
  }

  /* The span, and the knots its basis functions read: finite,
  ** non-decreasing, t inside the span (so an unchecked record never
  ** leads outside its arrays or into a division by zero). */
  const int i = gdx__FindKnotSpan(flags, U, m, order, t);
  if (i < p || i > m - order - 1) return gdx__Error(GDX_BADDATA);
  bool ordered = std::isfinite(U[i - p + 1]) && std::isfinite(U[i + p]);
  for (int j = i - p + 1; j < i + p; j++) ordered &= U[j] <= U[j + 1];
  if (!ordered || !(U[i] < U[i + 1] && U[i] <= t && t <= U[i + 1])) return gdx__Error(GDX_BADDATA);

  const int du = n < p ? n : p;
  double N[GDX__MAX_ORDER * GDX__MAX_ORDER];
  gdx__EvalBasisDerivs(U, i, p, t, du, N);

  /* Sums over the control points P[i - p .. i]: homogeneous coordinates
  ** and weights of a rational curve, the first components of another. */
  const int dims = c->xy_planar ? 2 : 3;
  const bool rational = c->rational != 0;
  const double *P = c->ctrl_pts + 4 * (i - p);
  /* A rational curve has derivatives of every order: A and w vanish above
  ** the degree, their quotient does not. */
  const int nc = rational ? n : du;
  gdx_point A_local[GDX__MAX_ORDER], C_local[GDX__MAX_ORDER];
  double w_local[GDX__MAX_ORDER];
  std::vector<double> A_big, C_big, w_big;
  gdx_point *A = A_local, *C = C_local;
  double *w = w_local;
  if (nc >= GDX__MAX_ORDER) {
    try {
      A_big.resize(3 * (size_t)(nc + 1));
      C_big.resize(3 * (size_t)(nc + 1));
      w_big.resize(nc + 1);
    } catch (const std::bad_alloc &) {
      return gdx__NoMemory();
    }
    A = reinterpret_cast<gdx_point *>(A_big.data());
    C = reinterpret_cast<gdx_point *>(C_big.data());
    w = w_big.data();
  }
  for (int k = 0; k <= nc; k++) {
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    if (k <= du) {
      const double *Nk = N + k * (p + 1);
      for (int j = 0; j <= p; j++) {
        const double *q = P + 4 * j;
        s[0] += Nk[j] * q[0];
        s[1] += Nk[j] * q[1];
        if (dims == 3) s[2] += Nk[j] * q[2];
        if (rational) s[3] += Nk[j] * q[3];
      }
    }
    A[k][0] = s[0];
    A[k][1] = s[1];
    A[k][2] = s[2];
    w[k] = s[3];
  }
  if (!rational) return gdx__PutDerivs(A, du, n, out);
  if ((st = gdx__RationalDerivs(A, w, nc, dims == 2, C))) return st;
  return gdx__PutDerivs(C, nc, n, out);
}

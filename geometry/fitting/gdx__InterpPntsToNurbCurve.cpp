/*
** gdx__InterpPntsToNurbCurve.cpp -- the cubic NURB curve through a list
** of points with given first derivatives at its ends.
**
** The points' parameters become the inner knots (each end knot four
** times); the two control points next to the ends follow from the end
** derivatives, and the others solve the tridiagonal system that makes
** the curve pass through the inner points.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

static bool gdx__AllFinite(const double *v, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

/* The parameters into t[0 .. n - 1]: the caller's (strictly increasing),
** or the accumulated chord lengths, normalised unless lengths is set. */
static MSG_ID gdx__InterpParms(const double *P, int n, const double *given, bool lengths,
                               double tol, double *t) {
  if (given) {
    for (int i = 0; i < n; i++) t[i] = given[i];
    if (!gdx__AllFinite(t, (size_t)n)) return gdx__Error(GDX_BADDATA);
    for (int i = 1; i < n; i++)
      if (!(t[i] > t[i - 1])) return gdx__Error(GDX_COINPNTS);
    return 0;
  }
  t[0] = 0.0;
  for (int i = 1; i < n; i++) {
    const double d = mth_Distance(3, P + 3 * (size_t)(i - 1), P + 3 * (size_t)i);
    if (d <= tol) return gdx__Error(GDX_COINPNTS);
    t[i] = t[i - 1] + d;
  }
  if (!std::isfinite(t[n - 1])) return gdx__Error(GDX_BADDATA);
  if (!lengths) {
    const double total = t[n - 1];
    for (int i = 1; i < n - 1; i++) t[i] /= total;
    t[n - 1] = 1.0;
  }
  return 0;
}

/* Control points C[0 .. n + 1] (dims coordinates, stride 4, w = 1).  The
** equation of inner point i (1 .. n - 2) is N_i C_i + N_i+1 C_i+1 +
** N_i+2 C_i+2 = P_i with the three cubic basis values at t_i; C_1 and C_n
** are known, so C_2 .. C_n-1 are the unknowns. */
static MSG_ID gdx__InterpCtrlPnts(const double *P, int n, const double *U, const double *t,
                                  const double *D0, const double *D1, int dims, double *C) {
  auto c = [C](int i) { return C + 4 * (size_t)i; };
  const double *first = P, *last = P + 3 * (size_t)(n - 1);
  for (int k = 0; k < dims; k++) {
    c(0)[k] = first[k];
    c(1)[k] = first[k] + (t[1] - t[0]) / 3 * D0[k];
    c(n)[k] = last[k] - (t[n - 1] - t[n - 2]) / 3 * D1[k];
    c(n + 1)[k] = last[k];
  }
  for (int i = 0; i < n + 2; i++) c(i)[3] = 1.0;
  const int m = n - 2; /* unknowns */
  if (m < 1) return 0;

  /* Forward elimination with the known neighbours on the right-hand side;
  ** the super-diagonal factors and the right-hand sides are kept. */
  double *work = (double *)gdx__Malloc(sizeof(double) * (size_t)m * 4);
  if (!work) return gdx__NoMemory();
  double *sup = work, *rhs = work + m; /* rhs: 3 per row */
  MSG_ID st = 0;
  double prev_sup = 0.0;
  for (int j = 0; j < m && !st; j++) {
    const int i = j + 1; /* inner point */
    double N[4];
    gdx__NurbBasisDerivs(U, 3 + i, 3, t[i], 0, N);
    double a = N[0], b = N[1], s = N[2];
    double r[3];
    for (int k = 0; k < 3; k++) r[k] = k < dims ? P[3 * (size_t)i + k] : 0.0;
    if (j == 0)
      for (int k = 0; k < dims; k++) r[k] -= a * c(1)[k];
    if (j == m - 1)
      for (int k = 0; k < dims; k++) r[k] -= s * c(n)[k];
    if (j > 0) {
      b -= a * prev_sup;
      for (int k = 0; k < dims; k++) r[k] -= a * rhs[3 * (size_t)(j - 1) + k];
    }
    if (!(std::fabs(b) > 0.0) || !std::isfinite(b)) {
      st = GDX_SINGULAREQS;
      break;
    }
    sup[j] = j == m - 1 ? 0.0 : s / b;
    for (int k = 0; k < dims; k++) rhs[3 * (size_t)j + k] = r[k] / b;
    prev_sup = sup[j];
  }
  /* Back substitution. */
  for (int j = m - 1; j >= 0 && !st; j--)
    for (int k = 0; k < dims; k++) {
      double v = rhs[3 * (size_t)j + k];
      if (j < m - 1) v -= sup[j] * c(j + 3)[k];
      c(j + 2)[k] = v;
    }
  gdx__Free(work);
  return st;
}

MSG_ID gdx__InterpPntsToNurbCurve(int flags, int model, const double *points, int n,
                                  double **parameters, int mode, const double start_tangent[3],
                                  const double end_tangent[3], double tol, MDA_PTR *curve) {
  if (n < 2 || !points || !start_tangent || !end_tangent || !curve || !std::isfinite(tol) ||
      tol < 0.0 || !gdx__AllFinite(points, 3 * (size_t)n) || !gdx__AllFinite(start_tangent, 3) ||
      !gdx__AllFinite(end_tangent, 3) || (mode >= 1 && (!parameters || !*parameters)))
    return gdx__Error(GDX_BADDATA);
  MDA_MODEL_INFO info;
  if (!gdx_tolerances || mda_GetModelInfo(model, &info) != 0 || !info.ddf ||
      info.ddf != gdx__model_type)
    return msg_Issue(0, GDX_INVALIDMODEL, GDX__ERROR);

  void *rec;
  MSG_ID st = mda_NewRecord(0, model, GDX_NURB_CURVE, &rec);
  if (st) return st;
  gdx_nurb_curve *c = (gdx_nurb_curve *)rec;
  c->type = 0;
  c->degree = 3;
  c->order = 4;
  c->num_of_knots = n + 6;
  c->num_of_ctrl_pts = n + 2;
  c->rational = c->periodic = 0;
  double *used = nullptr; /* the parameters handed back in mode 0 */
  if ((st = mda_AllocMemory(0, rec, (uint32_t)(sizeof(double) * (size_t)(n + 6)), &c->knots)) ||
      (st = mda_AllocMemory(0, rec, (uint32_t)(sizeof(double) * 4 * (size_t)(n + 2)), &c->ctrl_pts)))
    goto fail;
  if (mode == 0 && parameters && !(used = (double *)gdx__Malloc(sizeof(double) * (size_t)n))) {
    st = gdx__NoMemory();
    goto fail;
  }

  {
    c->closed = mth_Distance(3, points, points + 3 * (size_t)(n - 1)) <= tol;
    double normal[3], offset;
    const int fit = mth_PlaneOfPoints(0, points, n, tol, normal, &offset);
    const bool xy = fit == 2 || fit == -2;
    /* Points in the z = 0 plane make a planar curve, spanning it or not. */
    c->planar = fit >= 1 || xy;
    c->xy_planar = xy;
    if (fit == 1)
      for (int k = 0; k < 3; k++) c->plane_normal[k] = normal[k];
    if (xy) c->plane_normal[2] = 1.0;

    double *U = c->knots, *t = U + 3;
    if ((st = gdx__InterpParms(points, n, mode >= 1 ? *parameters : nullptr,
                               flags & GDX_INTERP_LENGTHS, tol, t)))
      goto fail;
    U[0] = U[1] = U[2] = t[0];
    U[n + 3] = U[n + 4] = U[n + 5] = t[n - 1];
    c->bounds[0] = t[0];
    c->bounds[1] = t[n - 1];
    if ((st = gdx__InterpCtrlPnts(points, n, U, t, start_tangent, end_tangent, xy ? 2 : 3,
                                  c->ctrl_pts)))
      goto fail;
    if (!gdx__AllFinite(c->ctrl_pts, 4 * (size_t)(n + 2))) {
      st = gdx__Error(GDX_BADDATA);
      goto fail;
    }
    if ((st = mda_CreatePointer((flags & GDX_INTERP_LOCKED) ? MDA_CREATE_LOCKED : 0, rec, curve)))
      goto fail;
    if (used) {
      for (int i = 0; i < n; i++) used[i] = t[i];
      *parameters = used;
    }
    return 0;
  }

fail:
  gdx__Free(used);
  mda_FreeMemory(0, rec);
  return st;
}

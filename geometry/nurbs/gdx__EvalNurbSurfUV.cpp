/*
** gdx__EvalNurbSurfUV.cpp -- point and partial derivatives of a NURB
** surface: the record check, the parameter check, the tensor-product
** kernel and the quotient rule of rational surfaces.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

/* One direction: degree, order, counts and knots (finite, non-decreasing,
** a span of non-zero length between U[p] and U[n]); one pass. */
static bool gdx__SurfDirSound(int p, int order, int m, int n, const double *U) {
  if (p < 1 || p > GDX__MAX_DEGREE || order != p + 1 || n < order || n > 0x7FFFFFF || m != n + order || !U)
    return false;
  int bad = 0;
  for (int i = 0; i + 1 < m; i++) bad |= !(U[i] <= U[i + 1]);
  return !bad && std::isfinite(U[0]) && std::isfinite(U[m - 1]) && U[p] < U[n];
}

/* What every evaluation needs: counts, arrays and knots.  The weights are
** checked where the kernel reads them, so a call costs the knots, not the
** whole net. */
MSG_ID gdx__CheckNurbSurf(const gdx_nurb_surf *s) {
  if (s && (s->u_degree > GDX__MAX_DEGREE || s->v_degree > GDX__MAX_DEGREE))
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (!s ||
      !gdx__SurfDirSound(s->u_degree, s->u_order, s->num_of_u_knots, s->num_of_u_ctrl_pts, s->u_knots) ||
      !gdx__SurfDirSound(s->v_degree, s->v_order, s->num_of_v_knots, s->num_of_v_ctrl_pts, s->v_knots) ||
      s->u_coords != 4 * s->num_of_u_ctrl_pts || !s->ctrl_pts)
    return gdx__Error(GDX_BADDATA);
  int missing = 0;
  for (int j = 0; j < s->num_of_v_ctrl_pts; j++) missing |= !s->ctrl_pts[j];
  return missing ? gdx__Error(GDX_BADDATA) : 0;
}

MSG_ID gdx__CombineSurfDerivs(const gdx_point *A, const double *w, int n, gdx_point *out) {
  const double w00 = w[GDX_SD(0, 0)];
  if (!(std::fabs(w00) > ZERO_TOL)) return gdx__Error(GDX_BADDATA);
  /* Binomials C(k, i), built row by row. */
  double bin[GDX_SD_COLS][GDX_SD_COLS];
  for (int k = 0; k <= n; k++) {
    bin[k][0] = bin[k][k] = 1.0;
    for (int i = 1; i < k; i++) bin[k][i] = bin[k - 1][i - 1] + bin[k - 1][i];
  }
  for (int k = 0; k <= n; k++)
    for (int l = 0; k + l <= n; l++) {
      double v[3] = {A[GDX_SD(k, l)][0], A[GDX_SD(k, l)][1], A[GDX_SD(k, l)][2]};
      for (int j = 1; j <= l; j++) {
        const double f = bin[l][j] * w[GDX_SD(0, j)];
        for (int c = 0; c < 3; c++) v[c] -= f * out[GDX_SD(k, l - j)][c];
      }
      for (int i = 1; i <= k; i++) {
        const double f = bin[k][i] * w[GDX_SD(i, 0)];
        for (int c = 0; c < 3; c++) v[c] -= f * out[GDX_SD(k - i, l)][c];
        for (int j = 1; j <= l; j++) {
          const double g = bin[k][i] * bin[l][j] * w[GDX_SD(i, j)];
          for (int c = 0; c < 3; c++) v[c] -= g * out[GDX_SD(k - i, l - j)][c];
        }
      }
      for (int c = 0; c < 3; c++) out[GDX_SD(k, l)][c] = v[c] / w00;
    }
  return 0;
}

/* The span of t in one direction, after the checks of the knots it
** reads (an unchecked record never leads outside its arrays). */
MSG_ID gdx__NurbSurfSpan(int left, const double *U, int m, int p, double t, int *span) {
  const int i = gdx__FindKnotSpan(left, U, m, p + 1, t);
  if (i < p || i > m - p - 2) return gdx__Error(GDX_BADDATA);
  bool ordered = std::isfinite(U[i - p + 1]) && std::isfinite(U[i + p]);
  for (int j = i - p + 1; j < i + p; j++) ordered &= U[j] <= U[j + 1];
  if (!ordered || !(U[i] < U[i + 1] && U[i] <= t && t <= U[i + 1])) return gdx__Error(GDX_BADDATA);
  *span = i;
  return 0;
}

MSG_ID gdx__NurbSurfDerivsKernel(int flags, const gdx_nurb_surf *s, int n, double u, double v,
                                 gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  if (st) return st;
  const int pu = s->u_degree, pv = s->v_degree;
  if (pu < 0 || pu > GDX__MAX_DEGREE || pv < 0 || pv > GDX__MAX_DEGREE)
    return gdx__Error(GDX_BADDATA);
  int iu, iv;
  if ((st = gdx__NurbSurfSpan(flags & GDX_PARM_LEFT, s->u_knots, s->num_of_u_knots, pu, u, &iu)) ||
      (st = gdx__NurbSurfSpan(flags & GDX_PARM_LEFT_V, s->v_knots, s->num_of_v_knots, pv, v, &iv)))
    return st;
  const int du = n < pu ? n : pu, dv = n < pv ? n : pv;
  const bool rational = s->rational != 0;
  double Nu[GDX__MAX_ORDER * GDX__MAX_ORDER], Nv[GDX__MAX_ORDER * GDX__MAX_ORDER];
  gdx__BasisFunsDerivs(s->u_knots, iu, u, pu, du, Nu);
  gdx__BasisFunsDerivs(s->v_knots, iv, v, pv, dv, Nv);

  gdx_point A[GDX_SD_ROWS * GDX_SD_COLS];
  double W[GDX_SD_ROWS * GDX_SD_COLS];
  for (int l = 0; l <= n; l++)
    for (int k = 0; k + l <= n; k++) {
      A[GDX_SD(k, l)][0] = A[GDX_SD(k, l)][1] = A[GDX_SD(k, l)][2] = 0.0;
      W[GDX_SD(k, l)] = 0.0;
    }
  /* Per row of control points: its u sums for every u order, then those
  ** weighted by the v basis into every (k, l). */
  for (int r = 0; r <= pv; r++) {
    if (!s->ctrl_pts || !s->ctrl_pts[iv - pv + r]) return gdx__Error(GDX_BADDATA);
    const double *row = s->ctrl_pts[iv - pv + r] + 4 * (size_t)(iu - pu);
    if (rational) {
      int bad = 0;
      for (int j = 0; j <= pu; j++) bad |= !(row[4 * j + 3] > 0.0 && row[4 * j + 3] < HUGE_VAL);
      if (bad) return gdx__Error(GDX_BADDATA);
    }
    double T[GDX__MAX_ORDER][4];
    for (int k = 0; k <= du; k++) {
      const double *Nk = Nu + k * (pu + 1);
      double t0 = 0, t1 = 0, t2 = 0, t3 = 0;
      for (int j = 0; j <= pu; j++) {
        const double *q = row + 4 * j;
        t0 += Nk[j] * q[0];
        t1 += Nk[j] * q[1];
        t2 += Nk[j] * q[2];
        t3 += Nk[j] * q[3];
      }
      T[k][0] = t0;
      T[k][1] = t1;
      T[k][2] = t2;
      T[k][3] = t3;
    }
    for (int l = 0; l <= dv; l++) {
      const double b = Nv[l * (pv + 1) + r];
      for (int k = 0; k <= du && k + l <= n; k++) {
        double *a = A[GDX_SD(k, l)];
        a[0] += b * T[k][0];
        a[1] += b * T[k][1];
        a[2] += b * T[k][2];
        W[GDX_SD(k, l)] += b * T[k][3];
      }
    }
  }
  if (!rational) return gdx__PutSurfDerivs(A, n, n, out);
  gdx_point S[GDX_SD_ROWS * GDX_SD_COLS];
  if ((st = gdx__CombineSurfDerivs(A, W, n, S))) return st;
  return gdx__PutSurfDerivs(S, n, n, out);
}

MSG_ID gdx__EvalNurbSurfUV(int flags, const gdx_nurb_surf *s, double u, double v, int du, int dv,
                           gdx_point *out) {
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  const int n = du > dv ? du : dv;
  if ((st = gdx__CheckSurfOrder(n)) || du < 0 || dv < 0) return st ? st : gdx__Error(GDX_BADDATA);
  const double ur[2] = {s->u_knots[s->u_degree], s->u_knots[s->num_of_u_ctrl_pts]};
  const double vr[2] = {s->v_knots[s->v_degree], s->v_knots[s->num_of_v_ctrl_pts]};
  if (flags & GDX_PARM_NORMALISED) {
    const double r[2] = {0.0, 1.0};
    if ((st = gdx__CheckSurfaceParms(flags, &u, &v, r, r))) return st;
    u = gdx__MapNormalised(u, s->u_bounds[0], s->u_bounds[1]);
    v = gdx__MapNormalised(v, s->v_bounds[0], s->v_bounds[1]);
  }
  if ((st = gdx__CheckSurfaceParms(flags & ~GDX_PARM_NORMALISED, &u, &v, ur, vr))) return st;
  if (du == dv) return gdx__NurbSurfDerivsKernel(flags, s, n, u, v, out);
  /* Orders that differ: the kernel's table, the entries asked for. */
  gdx_point T[GDX_SD_ROWS * GDX_SD_COLS];
  if ((st = gdx__NurbSurfDerivsKernel(flags, s, n, u, v, T))) return st;
  for (int b = 0; b <= dv; b++)
    for (int a = 0; a <= du && a + b <= n; a++)
      for (int c = 0; c < 3; c++) out[GDX_SD(a, b)][c] = T[GDX_SD(a, b)][c];
  return 0;
}

MSG_ID gdx__EvalNurbSurfPnt(int flags, const gdx_nurb_surf *s, double u, double v, double p[3]) {
  return gdx__EvalNurbSurfUV(flags, s, u, v, 0, 0, (gdx_point *)p);
}

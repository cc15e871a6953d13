/*
** gdx__EvalNurbSurfGrid.cpp -- the points of a NURB surface at every pair
** of two ascending parameter lists, evaluated at once: each list's spans
** and basis values found once, the net contracted over the cheaper
** direction first.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__EvalNurbSurfGrid(int flags, const gdx_nurb_surf *s, const double *U, int nu,
                             const double *V, int nv, double *out) {
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  if (nu < 1 || nv < 1 || !U || !V || !out) return gdx__Error(GDX_BADDATA);
  const int pu = s->u_degree, pv = s->v_degree;
  gdx__Scratch<double> u, v, Nu, Nv;
  gdx__Scratch<int> iu, iv;
  if ((st = u.Alloc((size_t)nu)) || (st = v.Alloc((size_t)nv)) || (st = iu.Alloc((size_t)nu)) ||
      (st = iv.Alloc((size_t)nv)) || (st = Nu.Alloc((size_t)nu * (pu + 1))) ||
      (st = Nv.Alloc((size_t)nv * (pv + 1))))
    return st;
  /* Values on the bounds, their spans (right of a knot) and basis values,
  ** once each; out of range or out of order is refused before anything
  ** is written. */
  auto place = [flags](const double *in, int n, const double b[2], const double *K, int m, int p,
                       double *t, int *span, double *N) {
    for (int k = 0; k < n; k++) {
      t[k] = (flags & 1) ? gdx__MapNormalised(in[k], b[0], b[1]) : in[k];
      if (!(t[k] >= b[0] && t[k] <= b[1])) return gdx__Error(GDX_PARMOUTOFRANGE);
      if (k && !(t[k] >= t[k - 1])) return gdx__Error(GDX_BADDATA);
      span[k] = gdx__FindKnotSpanLinear(K, m - 1, p + 1, t[k], 1);
      if (span[k] < p || span[k] > m - p - 2) return gdx__Error(GDX_BADDATA);
      gdx__EvalBasisDerivs(K, span[k], p, t[k], 0, N + (size_t)k * (p + 1));
    }
    return (MSG_ID)0;
  };
  if ((st = place(U, nu, s->u_bounds, s->u_knots, s->num_of_u_knots, pu, u.p, iu.p, Nu.p)) ||
      (st = place(V, nv, s->v_bounds, s->v_knots, s->num_of_v_knots, pv, v.p, iv.p, Nv.p)))
    return st;
  /* The control rows (v) and columns (u) the spans reach. */
  const int r0 = iv[0] - pv, r1 = iv[nv - 1], c0 = iu[0] - pu, c1 = iu[nu - 1];
  for (int r = r0; r <= r1; r++) {
    if (!s->ctrl_pts[r]) return gdx__Error(GDX_BADDATA);
    for (int c = c0; s->rational && c <= c1; c++) {
      const double w = s->ctrl_pts[r][4 * (size_t)c + 3];
      if (!(w > 0.0 && w < HUGE_VAL)) return gdx__Error(GDX_BADDATA);
    }
  }
  /* Contracted over u first (each reached row at every u value) or over
  ** v first (each reached column at every v value), the cheaper way. */
  const double by_u = (double)nu * (pu + 1) * (r1 - r0 + 1) + (double)nu * nv * (pv + 1);
  const double by_v = (double)nv * (pv + 1) * (c1 - c0 + 1) + (double)nu * nv * (pu + 1);
  const bool u_first = by_u <= by_v;
  double **T = nullptr;
  if ((st = gdx__AllocDoubleMatrix(u_first ? r1 - r0 + 1 : c1 - c0 + 1, 4 * (u_first ? nu : nv), &T)))
    return st;
  if (u_first) {
    for (int r = r0; r <= r1; r++)
      for (int k = 0; k < nu; k++) {
        const double *q = s->ctrl_pts[r] + 4 * (size_t)(iu[k] - pu), *N = Nu.p + (size_t)k * (pu + 1);
        double *t = T[r - r0] + 4 * (size_t)k;
        t[0] = t[1] = t[2] = t[3] = 0.0;
        for (int a = 0; a <= pu; a++)
          for (int c = 0; c < 4; c++) t[c] += N[a] * q[4 * a + c];
      }
  } else {
    for (int c = c0; c <= c1; c++)
      for (int l = 0; l < nv; l++) {
        const double *N = Nv.p + (size_t)l * (pv + 1);
        double *t = T[c - c0] + 4 * (size_t)l;
        t[0] = t[1] = t[2] = t[3] = 0.0;
        for (int b = 0; b <= pv; b++) {
          const double *q = s->ctrl_pts[iv[l] - pv + b] + 4 * (size_t)c;
          for (int x = 0; x < 4; x++) t[x] += N[b] * q[x];
        }
      }
  }
  const bool v_major = (flags & 0x8000000) != 0;
  for (int k = 0; k < nu && !st; k++)
    for (int l = 0; l < nv; l++) {
      double h[4] = {0, 0, 0, 0};
      if (u_first) {
        const double *N = Nv.p + (size_t)l * (pv + 1);
        for (int b = 0; b <= pv; b++) {
          const double *t = T[iv[l] - pv + b - r0] + 4 * (size_t)k;
          for (int c = 0; c < 4; c++) h[c] += N[b] * t[c];
        }
      } else {
        const double *N = Nu.p + (size_t)k * (pu + 1);
        for (int a = 0; a <= pu; a++) {
          const double *t = T[iu[k] - pu + a - c0] + 4 * (size_t)l;
          for (int c = 0; c < 4; c++) h[c] += N[a] * t[c];
        }
      }
      if (s->rational) {
        if (!(h[3] > ZERO_TOL)) {
          st = gdx__Error(GDX_BADDATA);
          break;
        }
        for (int c = 0; c < 3; c++) h[c] /= h[3];
      }
      if (!gcr__Finite(3, h)) {
        st = gdx__Error(GDX_BADDATA);
        break;
      }
      double *o = out + 3 * (v_major ? (size_t)l * nu + k : (size_t)k * nv + l);
      for (int c = 0; c < 3; c++) o[c] = h[c];
    }
  gdx__FreeDoubleMatrix(T);
  return st;
}

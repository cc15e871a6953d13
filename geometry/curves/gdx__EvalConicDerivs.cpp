/*
** gdx__EvalConicDerivs.cpp -- point and derivatives of a parametric conic:
** parabola, ellipse or hyperbola in its own plane, turned by its angle and
** placed by its optional matrix.
*/
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

/* The hyperbola (c2 + c0 sec t, c3 + c1 tan t): with x = tan t every
** derivative is a polynomial in x, sec^(k) = sec S_k(x) and tan^(k) =
** T_k(x), where S_0 = 1, S_k+1 = x S_k + (1 + x^2) S_k' and T_0 = x,
** T_k+1 = (1 + x^2) T_k'.  So every order is exact. */
static MSG_ID gdx__HyperbolaDerivs(const double *co, double sec, double x, int n, gdx_point *D) {
  std::vector<double> S, T, next;
  try {
    S.assign(n + 3, 0.0);
    T.assign(n + 3, 0.0);
    next.assign(n + 3, 0.0);
  } catch (const std::bad_alloc &) {
    return gdx__NoMemory();
  }
  S[0] = 1.0; /* degree k at order k */
  T[1] = 1.0; /* degree k + 1 */
  auto value = [x](const std::vector<double> &p, int degree) {
    double v = 0.0;
    for (int i = degree; i >= 0; i--) v = v * x + p[i];
    return v;
  };
  D[0][0] = co[2] + co[0] * sec;
  D[0][1] = co[3] + co[1] * x;
  D[0][2] = co[4];
  for (int k = 1; k <= n; k++) {
    /* S_k from S_k-1 (degree k - 1). */
    std::fill(next.begin(), next.end(), 0.0);
    for (int i = 0; i <= k - 1; i++) {
      next[i + 1] += S[i];                    /* x S */
      if (i >= 1) {
        next[i - 1] += i * S[i];              /* S' */
        next[i + 1] += i * S[i];              /* x^2 S' */
      }
    }
    S.swap(next);
    /* T_k from T_k-1 (degree k). */
    std::fill(next.begin(), next.end(), 0.0);
    for (int i = 1; i <= k; i++) {
      next[i - 1] += i * T[i];
      next[i + 1] += i * T[i];
    }
    T.swap(next);
    D[k][0] = co[0] * sec * value(S, k);
    D[k][1] = co[1] * value(T, k + 1);
    D[k][2] = 0.0;
  }
  return 0;
}

MSG_ID gdx__EvalConicDerivs(int flags, const gdx_conic *c, double t, int n, gdx_point *out) {
  if (n < 0 || c->crvtyp < 1 || c->crvtyp > 3 || !std::isfinite(c->t0) || !std::isfinite(c->t1) ||
      !std::isfinite(c->angle))
    return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__ClampParm(flags, &t, std::min(c->t0, c->t1), std::max(c->t0, c->t1));
  if (st) return st;
  if (flags & GDX_PARM_NORMALISED) t = gdx__MapNormalised(t, c->t0, c->t1);

  const double *co = c->coeffs;
  if (c->crvtyp == 1) { /* parabola: orders above 2 are zero */
    gdx_point D[3] = {{co[0] + co[2] * t * t / 2, co[1] + co[2] * t, co[4]},
                      {co[2] * t, co[2], 0.0},
                      {co[2], 0.0, 0.0}};
    const int have = n < 2 ? n : 2;
    gdx__PlaceInFrame(c->angle, c->matrix, D, have + 1);
    return gdx__PutDerivs(D, have, n, out);
  }
  double s, cs;
  mth_SinCos(t, &s, &cs);
  if (c->crvtyp == 2) { /* ellipse: order k by k mod 4 */
    gdx_point D[5] = {{co[2] + co[0] * cs, co[3] + co[1] * s, co[4]},
                      {-co[0] * s, co[1] * cs, 0.0},
                      {-co[0] * cs, -co[1] * s, 0.0},
                      {co[0] * s, -co[1] * cs, 0.0},
                      {co[0] * cs, co[1] * s, 0.0}};
    const int have = n < 4 ? n : 4;
    gdx__PlaceInFrame(c->angle, c->matrix, D, have + 1);
    return gdx__PutCyclicDerivs(D, n, out);
  }
  /* hyperbola: sec t has a pole where cos t = 0 */
  if (cs == 0.0) return gdx__Error(GDX_PARMOUTOFRANGE);
  std::vector<double> buf;
  try {
    buf.assign(3 * (size_t)(n + 1), 0.0);
  } catch (const std::bad_alloc &) {
    return gdx__NoMemory();
  }
  gdx_point *D = reinterpret_cast<gdx_point *>(buf.data());
  if ((st = gdx__HyperbolaDerivs(co, 1.0 / cs, s / cs, n, D))) return st;
  gdx__PlaceInFrame(c->angle, c->matrix, D, n + 1);
  return gdx__PutDerivs(D, n, n, out);
}

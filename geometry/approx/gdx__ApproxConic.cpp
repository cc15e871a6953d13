/*
** gdx__ApproxConic.cpp -- approximation of a parabola, ellipse or
** hyperbola: walked in its own plane, then turned by its angle and placed
** by its matrix.
*/
#include <cmath>
#include <numbers>

#include "geometry/approx/gdx_approx.h"

/* Coefficients and range finite; a hyperbola's range inside one branch
** (between two asymptotes, where cos t = 0). */
int gdx__ConicIsBad(const gdx_conic *c, double t0, double t1) {
  if (c->crvtyp < 1 || c->crvtyp > 3) return 1;
  for (double v : c->coeffs)
    if (!std::isfinite(v)) return 1;
  if (!std::isfinite(t0) || !std::isfinite(t1) || !std::isfinite(c->angle)) return 1;
  if (c->crvtyp == 3) {
    const double pi = std::numbers::pi;
    return std::floor((t0 + pi / 2) / pi) != std::floor((t1 + pi / 2) / pi);
  }
  return 0;
}

/* Methods 2 and 3.  A conic that is turned or placed starts a run of its
** own while it is walked, so its points in the plane are never merged
** with points already placed in model space. */
MSG_ID gdx__ApproxConicByTol(const gdx_conic *c) {
  gdx_approx_ws *ws = gdx__approx_top;
  gdx__RunStartGuard keep;
  if (c->matrix || std::fabs(c->angle) > ANGLE_TOL) ws->run_start = ws->count;

  gdx__seg_form f = {c->coeffs, 2, c->crvtyp, 0.0, {c->t0, c->t1}, nullptr, 0.0, 0.0, nullptr};
  double P[3];
  gdx__EvalSegForm(c->coeffs, 2, c->t0, P, c->crvtyp);
  MSG_ID st = 0;
  if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]))
    st = gdx__Error(GDX_BADDATA);
  if (!st) st = gdx__AddApproxCurvePnt(P, ws->tolerance, 0.0, 0.0, 1.0);
  if (!st) st = gdx__WalkSegForm(&f, c->t0, c->t1);
  return st;
}

MSG_ID gdx__ApproxConic(int, const gdx_conic *c) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (gdx__ConicIsBad(c, c->t0, c->t1)) return gdx__Error(GDX_BADDATA);
  const int first = ws->count;
  MSG_ID st;

  if (ws->method == GDX_APPROX_TOLERANCE || ws->method == GDX_APPROX_PNTS_PER_SEG) {
    if ((st = gdx__ApproxConicByTol(c))) return st;
  } else {
    int N = ws->settings ? ws->settings->num_points : 2;
    if (N < 2) N = 2;
    if ((st = gdx__EnsureApproxCapacity(0, N))) return st;
    for (int k = 0; k < N; k++) {
      const double s = k == N - 1 ? 1.0 : (double)k / (N - 1);
      const double t = k == 0 ? c->t0 : k == N - 1 ? c->t1 : (1 - s) * c->t0 + s * c->t1;
      double P[3];
      gdx__EvalSegForm(c->coeffs, 2, t, P, c->crvtyp);
      if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) {
        gdx__approx_top->count = first;
        return gdx__Error(GDX_BADDATA);
      }
      gdx__PutApproxPnt(P, s);
    }
  }
  gdx__PlaceApproxPnts(first, c->angle, c->matrix);
  return 0;
}

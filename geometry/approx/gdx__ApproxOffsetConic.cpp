/*
** gdx__ApproxOffsetConic.cpp -- the offset of a parabola, ellipse or
** hyperbola over [t0, t1]: walked as a segment form whose points are
** placed in model space and moved sideways, or spread evenly.
*/
#include "geometry/approx/gdx_approx.h"

MSG_ID gdx__ApproxOffsetConic(int, const gdx_conic *c, const double N[3], double d, double t0,
                              double t1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (gdx__ConicIsBad(c, t0, t1) || !(t0 < t1)) return gdx__Error(GDX_BADDATA);
  const gdx__seg_form f = {c->coeffs, 2, c->crvtyp, 0.0, {t0, t1}, N, d, c->angle, c->matrix};
  double P[3];
  MSG_ID st;

  if (ws->method == GDX_APPROX_TOLERANCE || ws->method == GDX_APPROX_PNTS_PER_SEG) {
    gdx__RunStartGuard keep;
    if ((st = gdx__OffsetPntSegForm(&f, t0, P)) || (st = gdx__AddApproxCurvePnt(P, 0.0, 0.0, 0.0, 1.0)))
      return st;
    return gdx__WalkOffsetSegForm(&f, t0, t1);
  }
  int count = ws->settings ? ws->settings->num_points : 2;
  if (count < 2) count = 2;
  if ((st = gdx__EnsureApproxCapacity(0, count))) return st;
  const int first = gdx__approx_top->count;
  for (int k = 0; k < count; k++) {
    if ((st = gdx__OffsetPntSegForm(&f, gdx__StepParm(t0, t1, k, count), P))) {
      gdx__approx_top->count = first;
      return st;
    }
    gdx__PutApproxPnt(P, gdx__StepParm(0.0, 1.0, k, count));
  }
  return 0;
}

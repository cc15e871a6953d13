/*
** gdx__ApproxArc.cpp -- approximation of a circular arc: evenly spaced
** angles, as many as the method asks for, appended as they are and
** placed by the arc's matrix.
*/
#include <cmath>
#include <numbers>

#include "geometry/approx/gdx_approx.h"
#include "toolkit/mth/mth.h"

// A non-finite start or end angle makes the sweep s non-finite, so testing s covers both. Zero and
// backward sweeps are refused too.
int gdx__ArcIsBad(const gdx_arc *a) {
  const double s = a->end_angle - a->start_angle;
  return !std::isfinite(a->center[0]) || !std::isfinite(a->center[1]) ||
         !std::isfinite(a->z_depth) || !std::isfinite(a->radius) || !std::isfinite(s) || !(s > 0.0);
}

// The count includes both end points, so n points make n - 1 chords.
MSG_ID gdx__ArcPointCount(double a0, double a1, double r, int *count) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const double s = a1 - a0;
  const bool full = std::fabs(s - 2 * std::numbers::pi) <= ANGLE_TOL;
  double step = 0.0;
  MSG_ID st;
  switch (ws->method) {
    case GDX_APPROX_TOLERANCE:
      if ((st = gdx__ArcNumSegs(a0, a1, r, &step, count))) return st;
      break;
    case GDX_APPROX_PNTS_PER_SEG: {
      int p = ws->settings ? ws->settings->pnts_per_seg : 2;
      if (p < 2) p = 2;
      *count = gdx__QuarterTurnPoints(s, p);
      // With a tolerance set, the smaller count wins: 13 by quarter turns and 9 by tolerance give
      // 9.
      if (ws->tolerance > ZERO_TOL) {
        int by_tol;
        if ((st = gdx__ArcNumSegs(a0, a1, r, &step, &by_tol))) return st;
        if (by_tol < *count) *count = by_tol;
      }
      break;
    }
    default:
      *count = ws->settings ? ws->settings->num_points : 2;
      if (*count < 2) *count = 2;
      // On a full circle the first and last points coincide, so 3 points would only run along a
      // diameter and back; 4 give a triangle.
      if (full && *count < 4) *count = 4;
      break;
  }
  return 0;
}

MSG_ID gdx__ApproxArc(int, const gdx_arc *a) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const double a0 = a->start_angle, a1 = a->end_angle, r = a->radius, s = a1 - a0;
  if (gdx__ArcIsBad(a)) return gdx__Error(GDX_BADDATA);
  int count = 0;
  MSG_ID st = gdx__ArcPointCount(a0, a1, r, &count);
  if (st) return st;
  // Needs a count of at least 2, or this divides by zero.
  const double step = s / (count - 1);

  if ((st = gdx__EnsureApproxCapacity(0, count))) return st;
  // Marks where this arc begins, so the matrix moves its points and not those already in the
  // workspace.
  const int first = gdx__approx_top->count;
  for (int k = 0; k < count; k++) {
    // The ends use a0 and a1 themselves, free of rounding in k * step. From 0 to 90 degrees, 3
    // points fall at 0, 45 and 90.
    const double t = k == 0 ? a0 : k == count - 1 ? a1 : a0 + k * step;
    double sn, cs;
    mth_SinCos(t, &sn, &cs);
    const double P[3] = {a->center[0] + r * cs, a->center[1] + r * sn, a->z_depth};
    gdx__PutApproxPnt(P, gdx__Normalised(t, a0, a1));
  }
  gdx__PlaceApproxPnts(first, 0.0, a->matrix);
  return 0;
}

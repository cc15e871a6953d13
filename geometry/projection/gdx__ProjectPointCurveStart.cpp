/*
** gdx__ProjectPointCurveStart.cpp -- the best start for the projection of
** a point onto a curve, found on samples of the curve: segment by segment
** for straight pieces, else around the nearest sample.
*/
#include <algorithm>
#include <cfloat>

#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

/* Foot ratio of P on the segment a-b, limited to [0, 1]. */
static double gdx__SegmentRatio(const double a[3], const double b[3], const double P[3]) {
  double foot[3], lambda;
  mth_ProjectPointToLine(MTH_F_DIRECTION, a, b, P, foot, &lambda);
  return std::clamp(lambda, 0.0, 1.0);
}

MSG_ID gdx__ProjectPointCurveStart(const double P[3], MDA_PTR curve, int degree, int closed, int N,
                                   const gdx_point *points, const double *parms, int *seg_start,
                                   int *seg_end, double *start, double *best, double point[3]) {
  if (N < 1) return gdx__Error(GDX_BADDATA);
  double s = parms[0];
  int i0 = 0, i1 = 0;
  const double tol = MODEL_SPACE_PNT_TOL, tol2 = tol * tol;
  if (N == 2 || degree == 1 || N == 1) {
    double bd = *best;
    if (N == 1) {
      s = parms[0];
    } else {
      for (int k = 1; k < N; k++) {
        /* The segment as a direction, so that the ratio is never snapped. */
        double dir[3];
        for (int c = 0; c < 3; c++) dir[c] = points[k][c] - points[k - 1][c];
        const double lambda = gdx__SegmentRatio(points[k - 1], dir, P);
        double q[3];
        for (int c = 0; c < 3; c++) q[c] = points[k - 1][c] + lambda * dir[c];
        const double d2 = mth_DistanceSq(3, q, P);
        if (d2 < bd) {
          bd = d2;
          s = (1.0 - lambda) * parms[k - 1] + lambda * parms[k];
          i0 = k - 1;
          i1 = k;
          if (d2 == 0.0) break;
        }
      }
    }
  } else {
    int i = 0;
    double di = DBL_MAX;
    for (int k = 0; k < N; k++) {
      const double d2 = mth_DistanceSq(3, points[k], P);
      if (d2 < di) {
        di = d2;
        i = k;
      }
    }
    s = parms[i];
    i0 = i1 = i;
    if (di < tol2) {
      *seg_start = *seg_end = i;
      *start = s;
      *best = di;
      for (int c = 0; c < 3; c++) point[c] = points[i][c];
      return 0;
    }
    double bd = di;
    /* The segments beside the nearest sample.  Ends that meet are
    ** neighbours also when the curve is taken as open: the nearest point
    ** may lie just before the end when the start is the nearest sample. */
    const bool joined = closed || mth_DistanceSq(3, points[0], points[N - 1]) <= tol2;
    for (int at : {i}) {
      const int before = at > 0 ? at - 1 : (joined && N > 2 ? N - 2 : -1);
      const int b_end = at > 0 ? at : N - 1;
      const int after_end = at < N - 1 ? at + 1 : (joined ? 1 : -1);
      const int a_start = at < N - 1 ? at : 0;
      struct Side {
        int from, to;
        bool before;
      } sides[2] = {{before, b_end, true}, {a_start, after_end, false}};
      for (const Side &sd : sides) {
        if (sd.from < 0 || sd.to < 0 || sd.from == sd.to) continue;
        double dir[3];
        for (int c = 0; c < 3; c++) dir[c] = points[sd.to][c] - points[sd.from][c];
        const double lambda = gdx__SegmentRatio(points[sd.from], dir, P);
        if (sd.before ? !(lambda < 1.0) : !(lambda > 0.0)) continue;
        const double u = (1.0 - lambda) * parms[sd.from] + lambda * parms[sd.to];
        gdx_point D[1];
        MSG_ID st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, std::clamp(u, 0.0, 1.0), 0, D);
        if (st) return st;
        const double d2 = mth_DistanceSq(3, D[0], P);
        if (d2 < bd) {
          bd = d2;
          s = u;
          i0 = sd.from;
          i1 = sd.to;
        }
      }
    }
  }
  s = std::clamp(s, 0.0, 1.0);
  gdx_point D[1];
  MSG_ID st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, s, 0, D);
  if (st) return st;
  *seg_start = i0;
  *seg_end = i1;
  *start = s;
  *best = mth_DistanceSq(3, D[0], P);
  for (int c = 0; c < 3; c++) point[c] = D[0][c];
  return 0;
}

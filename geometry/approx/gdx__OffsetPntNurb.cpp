/*
** gdx__OffsetPntNurb.cpp -- points of offset curves, B + d (N x B' / |B'|)
** as the offset curve's evaluator computes them (from any base's point
** and tangent, and for a NURB base), and the chord subdivision of the
** offset NURB walk.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__MoveSideways(const gdx_point D[2], const double N[3], double d, double P[3]) {
  const double L = mth_VecLength(3, D[1]);
  /* The evaluator's bound for a tangent too short to give a direction. */
  if (!(L >= 1e-13)) return gdx__Error(GDX_DEGEN_PARM);
  double u[3], W[3];
  for (int k = 0; k < 3; k++) u[k] = D[1][k] / L;
  mth_VecCross(N, u, W);
  for (int k = 0; k < 3; k++) P[k] = D[0][k] + d * W[k];
  return gcr__Finite(3, P) ? 0 : gdx__Error(GDX_BADDATA);
}

MSG_ID gdx__OffsetPntNurb(int flags, const gdx_nurb_curve *c, const double N[3], double d, double t,
                          double P[3]) {
  gdx_point D[2];
  MSG_ID st = gdx__NurbCurveDerivsKernel(flags & GDX__LEFT, c, t, 1, D);
  return st ? st : gdx__MoveSideways(D, N, d, P);
}

MSG_ID gdx__OffsetNurbSpanIsFlat(int flags, const gdx_nurb_curve *c, const double N[3], double d,
                                 int flag, double ta, double tb, const double Pa[3],
                                 const double Pb[3], double *tmid, double Pmid[3], int *flat) {
  *tmid = (ta + tb) / 2;
  MSG_ID st = gdx__OffsetPntNurb(flags, c, N, d, *tmid, Pmid);
  if (st) return st;
  *flat = (flag & 1) || gdx__ChordIsFlat(Pa, Pb, Pmid);
  return 0;
}

MSG_ID gdx__SubdivideOffsetNurb(int flags, const gdx_nurb_curve *c, const double N[3], double d,
                                int flag, double ta, double tb, double Pa[3], const double Pb[3],
                                double r0, double r1) {
  auto is_flat = [=](double a, double b, const double *A, const double *B, double *tmid,
                     double *Pmid, int *flat) {
    return gdx__OffsetNurbSpanIsFlat(flags, c, N, d, flag, a, b, A, B, tmid, Pmid, flat);
  };
  return gdx__SubdivideSpan(is_flat, ta, tb, Pa, Pb, r0, r1);
}

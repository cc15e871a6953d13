/*
** gdx__SampleOffsetSurfIsoLine.cpp -- one iso-line of an offset surface
** between two values of its running parameter: the dispatch by the
** base's kind (an offset of an offset adds the distances), the offset
** points by base kind, the unit normal of a surface, the offset of a
** generating curve, and the chord subdivision of a line through given
** running values.
*/
#include <cfloat>
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__OffsetSurfPntByBase(int flags, const void *base, double d, double u, double v, double P[3]) {
  switch (((const gdx_header *)base)->dtf) {
    case GDX_SPLINE_SURF: return gdx__OffsetPntSplineSurf(flags, (const gdx_spline_surf *)base, d, u, v, P);
    case GDX_NURB_SURF: return gdx__OffsetPntNurbSurf(flags, (const gdx_nurb_surf *)base, d, u, v, P);
    case GDX_EXT_SURF: return gdx__OffsetPntExtSurf(flags, (const gdx_ext_surf *)base, d, u, v, P);
    case GDX_PLANE: return gdx__OffsetPntPlane(flags, (const gdx_plane *)base, d, u, v, P);
    case GDX_OFFSET_SURF: return gdx__OffsetPntOffsetSurf(flags, (const gdx_offset_surf *)base, d, u, v, P);
    case GDX_REV_SURF: return gdx__OffsetPntRevSurf(flags, (const gdx_rev_surf *)base, d, u, v, P);
    case GDX_RULED_SURF: return gdx__OffsetPntRuledSurf(flags, (const gdx_ruled_surf *)base, d, u, v, P);
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
}

MSG_ID gdx__OffsetGenCurvePnt(int flags, MDA_PTR curve, const double W[3], double d, double t,
                              double out[3]) {
  gdx_point D[2];
  MSG_ID st = gdx_EvalCurveDerivs(flags, curve, t, 1, D);
  if (st) return st;
  double T[3], X[3];
  if (mth_VecNormalize(3, D[1], T)) return gdx__Error(GDX_DEGEN_PARM);
  mth_VecCross(W, T, X);
  /* W x T normalised: a tangent that is not square to W moves the point
  ** the whole distance all the same. */
  if (mth_VecNormalize(3, X, X)) return gdx__Error(GDX_DEGEN_PARM);
  for (int c = 0; c < 3; c++) out[c] = D[0][c] + d * X[c];
  return gcr__Finite(3, out) ? 0 : gdx__Error(GDX_BADDATA);
}

/* ---- A line through given running values -------------------------------- */

namespace {

struct OffsetLine {
  int flags; /* the evaluator's: bit 0 normalised */
  const void *base;
  double d;
  int direction; /* 0: u fixed, 1: v fixed */
  double fixed;
  const double *range; /* u0, u1, v0, v1 of the pairs */
  bool direct = false; /* points appended as they are, none merged */

  double U(double t) const { return direction == 1 ? t : fixed; }
  double V(double t) const { return direction == 1 ? fixed : t; }
  MSG_ID At(double t, double P[3]) const {
    return gdx__OffsetSurfPntByBase(flags, base, d, U(t), V(t), P);
  }
  MSG_ID Add(double t, const double P[3]) const {
    if (!direct)
      return gdx__AddApproxSurfPnt(P, gdx__approx_top->tolerance, U(t), V(t), range[0], range[2],
                                   range[1], range[3]);
    MSG_ID st = gdx__ReserveApproxPnts(1);
    if (!st) gdx__PutSurfPnt(P, U(t), V(t), range[0], range[2], range[1], range[3]);
    return st;
  }
};

}  // namespace

MSG_ID gdx__OffsetSurfChordOkUV(const gdx__offset_iso *l, double ta, double tb, const double Pa[3],
                                const double Pb[3], double *tm, double M[3], int *ok) {
  const OffsetLine o{l->flags, l->base, l->d, l->direction, l->fixed, l->range};
  *tm = (ta + tb) / 2;
  if (o.At(*tm, M)) {
    /* No point there (a pole the normal cannot reach): the chord stands. */
    msg_DiscardPending();
    for (int c = 0; c < 3; c++) M[c] = (Pa[c] + Pb[c]) / 2;
    *ok = 1;
    return 0;
  }
  *ok = gdx__ChordIsFlat(Pa, Pb, M);
  return 0;
}

MSG_ID gdx__SubdivOffsetSurfUV(const gdx__offset_iso *l, double ta, double tb, double Pa[3],
                               const double Pb[3]) {
  const OffsetLine o{l->flags, l->base, l->d, l->direction, l->fixed, l->range};
  auto ok = [l](double a, double b, const double *A, const double *B, double *tm, double *M, int *flat) {
    return gdx__OffsetSurfChordOkUV(l, a, b, A, B, tm, M, flat);
  };
  auto add = [&o](double t, const double *P) { return o.Add(t, P); };
  return gdx__SubdivideSpanWith(ok, add, ta, tb, Pa, Pb);
}

MSG_ID gdx__OffsetLineThrough(const gdx__offset_iso *l, const double *R, int n, double s0, double s1,
                              bool refine) {
  /* Refined chords are added as every tolerance walk adds them; the
  ** counting methods' points go in as they are. */
  refine = refine && gdx__approx_top->method == GDX_APPROX_TOLERANCE;
  OffsetLine o{l->flags, l->base, l->d, l->direction, l->fixed, l->range};
  o.direct = !refine;
  double Pa[3], Pb[3];
  MSG_ID st = o.At(s0, Pa);
  if (st) return st;
  double ta = s0;
  for (int k = 0; k <= n; k++) {
    /* The values inside (s0, s1), then s1. */
    const double tb = k < n ? R[k] : s1;
    if (k < n && !(tb > ta + ZERO_TOL && tb < s1 - ZERO_TOL)) continue;
    if ((st = o.At(tb, Pb))) return st;
    if (refine)
      st = gdx__SubdivOffsetSurfUV(l, ta, tb, Pa, Pb);
    else
      st = o.Add(ta, Pa);
    if (st) return st;
    for (int c = 0; c < 3; c++) Pa[c] = Pb[c];
    ta = tb;
  }
  return o.Add(s1, Pa);
}

/* ---- Dispatch ----------------------------------------------------------- */

MSG_ID gdx__SampleOffsetByBase(int flags, const void *base, double d, int direction, double fixed,
                               double s0, double s1) {
  switch (((const gdx_header *)base)->dtf) {
    case GDX_NURB_SURF:
      return gdx__SampleOffsetNurbIsoLine(flags, (const gdx_nurb_surf *)base, d, direction, fixed, s0, s1);
    case GDX_SPLINE_SURF:
      return gdx__SampleOffsetSplineIsoLine(flags, (const gdx_spline_surf *)base, d, direction, fixed, s0, s1);
    case GDX_RULED_SURF:
      return gdx__SampleOffsetRuledIsoLine(flags, (const gdx_ruled_surf *)base, d, direction, fixed, s0, s1);
    case GDX_REV_SURF:
      return gdx__SampleOffsetRevIsoLine(flags, (const gdx_rev_surf *)base, d, direction, fixed, s0, s1);
    case GDX_EXT_SURF:
      return gdx__SampleOffsetExtIsoLine(flags, (const gdx_ext_surf *)base, d, direction, fixed, s0, s1);
    case GDX_PLANE:
      return gdx__SampleOffsetPlaneIsoLine(flags, (const gdx_plane *)base, d, direction, fixed, s0, s1);
    case GDX_OFFSET_SURF:
      return gdx__SampleOffsetOfOffsetIsoLine(flags, (const gdx_offset_surf *)base, d, direction, fixed,
                                              s0, s1);
    default:
      /* A surface all the same, only not one these lines are laid on. */
      return gdx__Error(GDX_IS_SURFACE(((const gdx_header *)base)->dtf) ? GDX_ENTITYNOTSUPPORTED
                                                                        : GDX_ENTITYNOTSURFACE);
  }
}

MSG_ID gdx__SampleOffsetOfOffsetIsoLine(int flags, const gdx_offset_surf *inner, double d, int direction,
                                        double fixed, double s0, double s1) {
  const double sum = d + inner->off_distance;
  if (!std::isfinite(sum)) return gdx__Error(GDX_BADDATA);
  return gdx__WithLocked(inner->surface, GDX_ENTITYNOTSURFACE, "gdx__SampleOffsetOfOffsetIsoLine",
                         __LINE__, [&](void *base) {
                           return gdx__SampleOffsetByBase(flags, base, sum, direction, fixed, s0, s1);
                         });
}

MSG_ID gdx__SampleOffsetSurfIsoLine(int flags, const gdx_offset_surf *s, int direction, double fixed,
                                    double s0, double s1) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!std::isfinite(s->off_distance)) return gdx__Error(GDX_BADDATA);
  return gdx__WithLocked(s->surface, GDX_ENTITYNOTSURFACE, "gdx__SampleOffsetSurfIsoLine", __LINE__,
                         [&](void *base) {
                           return gdx__SampleOffsetByBase(flags, base, s->off_distance, direction,
                                                          fixed, s0, s1);
                         });
}

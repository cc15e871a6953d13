/*
** gdx__SampleOffsetSweptIsoLine.cpp -- one iso-line of the offset of a
** plane, a revolved, an extruded or a ruled surface: circles of a
** revolved base by the chord count of their radius, rulings of an
** extruded base straight from the offset of its curve, and every other
** line through the parameters of the curves' own approximations, its
** chords refined within the tolerance.  Parameters are normalised over
** [0, 1] (flag 1), else the base's own and normalised first.
*/
#include <cmath>
#include <numbers>

#include "geometry/approx/gdx_approx.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

/* The line's values normalised over the base's range (bounded
** directions; an unbounded one keeps its value). */
MSG_ID Normalise(int flags, const void *base, int direction, double *fixed, double *s0, double *s1) {
  if (flags & GDX_PARM_NORMALISED) return 0;
  double r[4];
  MSG_ID st = gdx__GetSurfaceParmRange(0, base, r);
  if (st) return st;
  const double *f = direction == 1 ? r + 2 : r, *w = direction == 1 ? r : r + 2;
  auto norm = [](double x, const double *b) {
    return std::fabs(b[0]) == DBL_MAX || std::fabs(b[1]) == DBL_MAX ? x : gdx__Normalised(x, b[0], b[1]);
  };
  *fixed = norm(*fixed, f);
  *s0 = norm(*s0, w);
  *s1 = norm(*s1, w);
  return 0;
}

const double kUnit[4] = {0.0, 1.0, 0.0, 1.0};

/* count values stepped over [s0, s1]. */
MSG_ID Stepped(double s0, double s1, int count, gdx__Scratch<double> *R) {
  MSG_ID st = R->Alloc((size_t)count);
  for (int k = 0; !st && k < count; k++) (*R)[k] = gdx__StepParm(s0, s1, k, count);
  return st;
}

/* The points per straight line: the number of points (method 0), the
** points per segment (method 3 when so_per_seg), else 2. */
int Straight(bool pnts_per_seg) {
  const gdx_approx_ws *ws = gdx__approx_top;
  if (ws->method == GDX_APPROX_NUM_POINTS) return gdx__SettingsCount(false, false);
  if (pnts_per_seg && ws->method == GDX_APPROX_PNTS_PER_SEG) return gdx__SettingsCount(false, true);
  return 2;
}

}  // namespace

MSG_ID gdx__SampleOffsetPlaneIsoLine(int flags, const gdx_plane *s, double d, int direction,
                                     double fixed, double s0, double s1) {
  MSG_ID st = Normalise(flags, s, direction, &fixed, &s0, &s1);
  if (st) return st;
  gdx__Scratch<double> R;
  const int n = Straight(false);
  if ((st = Stepped(s0, s1, n, &R))) return st;
  const gdx__offset_iso l{GDX_PARM_NORMALISED, s, d, direction, fixed, kUnit};
  return gdx__OffsetLineThrough(&l, R.p + 1, n - 2, s0, s1, false);
}

MSG_ID gdx__SampleOffsetRuledIsoLine(int flags, const gdx_ruled_surf *s, double d, int direction,
                                     double fixed, double s0, double s1) {
  MSG_ID st = Normalise(flags, s, direction, &fixed, &s0, &s1);
  if (st) return st;
  const gdx__offset_iso l{GDX_PARM_NORMALISED, s, d, direction, fixed, kUnit};
  if (direction == 0) {
    /* A ruling: straight on the base, refined on the offset. */
    gdx__Scratch<double> R;
    const int n = Straight(true);
    if ((st = Stepped(s0, s1, n, &R))) return st;
    return gdx__OffsetLineThrough(&l, R.p + 1, n - 2, s0, s1, true);
  }
  double *T;
  int N;
  if ((st = gdx__RuledRailParms(s, &T, &N))) return st;
  st = gdx__OffsetLineThrough(&l, T, N, s0, s1, true);
  gdx__Free(T);
  return st;
}

MSG_ID gdx__SampleOffsetExtIsoLine(int flags, const gdx_ext_surf *s, double d, int direction,
                                   double fixed, double s0, double s1) {
  MSG_ID st = Normalise(flags, s, direction, &fixed, &s0, &s1);
  if (st) return st;
  const double f = s->v_parm > 0.0 ? s->v_parm : 1.0;
  double E[3], W[3];
  for (int c = 0; c < 3; c++) E[c] = s->extrude_vec[c] * f;
  /* W = -unit(E): W x T is then the direction of Su x Sv. */
  if (mth_VecNormalize(3, E, W) || !gcr__Finite(3, E)) return gdx__Error(GDX_BADDATA);
  for (double &w : W) w = -w;
  if (direction == 1) {
    /* The offset of the curve at height fixed. */
    double *T;
    int N;
    if ((st = gdx__CurveApproxParms(s->gen_curve, &T, &N))) return st;
    const gdx__offset_iso l{GDX_PARM_NORMALISED, s, d, direction, fixed, kUnit};
    st = gdx__OffsetLineThrough(&l, T, N, s0, s1, true);
    gdx__Free(T);
    return st;
  }
  /* A ruling: the offset curve's point at fixed, moved along E. */
  const int n = Straight(gdx__approx_top->tolerance == 0.0);
  double Q[3];
  if ((st = gdx__OffsetGenCurvePnt(GDX_PARM_NORMALISED, s->gen_curve, W, d, fixed, Q)) ||
      (st = gdx__ReserveApproxPnts(n)))
    return st;
  for (int j = 0; j < n; j++) {
    const double v = std::fmin(gdx__StepParm(s0, s1, j, n), 1.0);
    const double P[3] = {Q[0] + v * E[0], Q[1] + v * E[1], Q[2] + v * E[2]};
    gdx__PutSurfPnt(P, fixed, v, 0.0, 0.0, 1.0, 1.0);
  }
  return 0;
}

MSG_ID gdx__SampleOffsetRevIsoLine(int flags, const gdx_rev_surf *s, double d, int direction,
                                   double fixed, double s0, double s1) {
  MSG_ID st = Normalise(flags, s, direction, &fixed, &s0, &s1);
  if (st) return st;
  const gdx__offset_iso l{GDX_PARM_NORMALISED, s, d, direction, fixed, kUnit};
  const double sweep = std::fabs(s->end_angle - s->start_angle);
  if (!std::isfinite(sweep)) return gdx__Error(GDX_BADDATA);
  if (direction == 1) {
    /* The offset of the curve turned to the angle at fixed. */
    double *T;
    int N;
    if ((st = gdx__CurveApproxParms(s->gen_curve, &T, &N))) return st;
    st = gdx__OffsetLineThrough(&l, T, N, s0, s1, true);
    gdx__Free(T);
    return st;
  }
  /* A circle: the chord count of the offset point's distance from the
  ** axis over the angle the line sweeps. */
  double Q[3], a[3];
  if ((st = gdx__OffsetSurfPntByBase(GDX_PARM_NORMALISED, s, d, fixed, s0, Q))) return st;
  if (mth_VecNormalize(3, s->revolve_vec, a)) return gdx__Error(GDX_BADDATA);
  double w[3];
  mth_VecSub(3, Q, s->revolve_pnt, w);
  const double along = mth_VecDot(3, w, a);
  for (int c = 0; c < 3; c++) w[c] -= along * a[c];
  const double r = mth_VecLength(3, w), span = sweep * (s1 - s0);
  int n;
  switch (gdx__approx_top->method) {
    case GDX_APPROX_TOLERANCE: {
      double step;
      if (!(span > 0.0)) {
        n = 2;
      } else if ((st = gdx__ArcNumSegs(0.0, span, r, &step, &n))) {
        return st;
      }
      if (n < 4) n = 4;
      break;
    }
    case GDX_APPROX_PNTS_PER_SEG: n = gdx__QuarterTurnPoints(span, gdx__SettingsCount(false, true)); break;
    default: n = gdx__SettingsCount(false, false); break;
  }
  gdx__Scratch<double> R;
  if ((st = Stepped(s0, s1, n, &R)) || (st = gdx__ReserveApproxPnts(n))) return st;
  /* A full turn ends on its first point. */
  const bool full = s0 == 0.0 && s1 == 1.0 && std::fabs(sweep - 2 * std::numbers::pi) <= ANGLE_TOL;
  for (int k = 0; k < n; k++) {
    double P[3];
    if ((st = gdx__OffsetSurfPntByBase(GDX_PARM_NORMALISED, s, d, fixed, full && k == n - 1 ? 0.0 : R[k], P)))
      return st;
    gdx__PutSurfPnt(P, fixed, R[k], 0.0, 0.0, 1.0, 1.0);
  }
  return 0;
}

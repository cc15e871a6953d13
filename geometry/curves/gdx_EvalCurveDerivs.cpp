/*
** gdx_EvalCurveDerivs.cpp -- the one evaluator of every curve kind: locks
** the curve, dispatches on its kind and unlocks it.  Trim curves are
** mapped onto their base curve here.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

/* A trim curve runs on its base from t0 to t1, with the base (sense 1)
** or against it (sense 0); its own parameter s runs from 0 to L.
**
** The side asked for is the trim's: at its own ends the piece inside the
** trim is taken, against the base (sense 0) left and right exchange, and
** at the seam of a closed base the piece that ends there lies at the end
** of the base's range, the one that starts there at its start. */
static MSG_ID gdx__EvalTrimCurveDerivs(int flags, const gdx_trim_curve *tc, double s, int n,
                                       gdx_point *out) {
  if (n < 0) return gdx__Error(GDX_BADDATA);
  int closed;
  double range[2], L, t;
  MSG_ID st = gdx_IsCurveClosed(0, tc->curve, &closed);
  if (!st) st = gdx_GetCurveParmRange(0, tc->curve, range);
  if (st) return st;
  gdx__BaseToTrimParm(0, tc->t1, closed, tc->sense, tc->t0, range, &L);
  if ((st = gdx__ClampParm(flags, &s, 0.0, L))) return st;
  if (flags & GDX_PARM_NORMALISED) s = gdx__MapNormalised(s, 0.0, L);
  gdx__TrimToBaseParm(0, s, closed, tc->sense, tc->t0, range, &t);

  bool left = (flags & GDX__LEFT) != 0;
  if (s <= 0.0)
    left = false;
  else if (s >= L)
    left = true;
  if (!tc->sense) left = !left;
  const double lo = range[0], hi = range[1], period = hi - lo, tol = PARM_SPACE_PNT_TOL;
  if (closed && period > 0.0 && std::isfinite(period)) {
    if (left && t - lo <= tol)
      t = t == lo ? hi : t + period;
    else if (!left && hi - t <= tol)
      t = t == hi ? lo : t - period;
  }
  const int base_flags = (flags & ~(GDX_PARM_NORMALISED | GDX__LEFT)) | (left ? GDX_PARM_LEFT : 0);
  if ((st = gdx_EvalCurveDerivs(base_flags, tc->curve, t, n, out))) return st;
  if (!tc->sense)
    for (int k = 1; k <= n; k += 2)
      for (int c = 0; c < 3; c++) out[k][c] = -out[k][c];
  return 0;
}

/* The per-kind evaluation of a locked record. */
static MSG_ID gdx__EvalCurveRecord(int flags, const void *rec, double t, int n, gdx_point *out) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_CONIC: return gdx__EvalConicDerivs(flags, (const gdx_conic *)rec, t, n, out);
    case GDX_NURB_CURVE:
      return gdx__EvalNurbCurveDerivs(flags, (const gdx_nurb_curve *)rec, t, n, out);
    case GDX_ARC: return gdx__EvalArcDerivs(flags, (const gdx_arc *)rec, t, n, out);
    case GDX_SPLINE_CURVE:
      return gdx__EvalSplineCurveDerivs(flags, (const gdx_spline_curve *)rec, t, n, out);
    case GDX_POLYLINE: return gdx__EvalPolylineDerivs(flags, (const gdx_polyline *)rec, t, n, out);
    case GDX_COMP_CURVE:
      return gdx__EvalCompCurveDerivs(flags, (const gdx_comp_curve *)rec, t, n, out);
    case GDX_OFFSET_CURVE:
      return gdx__EvalOffsetCurveDerivs(flags, (const gdx_offset_curve *)rec, t, n, out);
    case GDX_TRIM_CURVE:
      return gdx__EvalTrimCurveDerivs(flags, (const gdx_trim_curve *)rec, t, n, out);
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

MSG_ID gdx_EvalCurveDerivs(int flags, MDA_PTR curve, double t, int n, gdx_point *out) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_EvalCurveDerivs", 270,
                         [&](void *rec) { return gdx__EvalCurveRecord(flags, rec, t, n, out); });
}

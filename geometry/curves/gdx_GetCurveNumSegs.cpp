/*
** gdx_GetCurveNumSegs.cpp -- the number of natural pieces of a curve: NURB
** spans inside its bounds, spline and polyline segments, quarter turns of
** arcs and ellipses.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

/* The count of a nested curve, locked for the length of the query. */
static MSG_ID gdx__NestedCurveNumSegs(int flags, MDA_PTR curve, int *count) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_GetCurveNumSegs", 229,
                         [&](void *rec) { return gdx_GetCurveNumSegs(flags, rec, count); });
}

// Takes a record rather than a handle, so the caller must keep it locked during the call; curves
// it refers to are locked one by one through the helper above.
MSG_ID gdx_GetCurveNumSegs(int flags, const void *rec, int *count) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_CURVE: {
      const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
      return gdx__SpansInsideBounds(c->num_of_knots, c->knots, c->bounds[0], c->bounds[1], count);
    }
    case GDX_ARC: {
      const gdx_arc *a = (const gdx_arc *)rec;
      const double sweep = a->end_angle - a->start_angle;
      // An infinite or NaN sweep is refused before it is turned into an integer count.
      if (!std::isfinite(sweep)) return gdx__Error(GDX_BADDATA);
      *count = gdx__QuarterTurns(sweep);
      return 0;
    }
    case GDX_CONIC: {
      const gdx_conic *c = (const gdx_conic *)rec;
      // Only type 2 is counted by its sweep; the other conic types are a single piece whatever
      // their range.
      if (c->crvtyp != 2) {
        *count = 1;
        return 0;
      }
      const double sweep = c->t1 - c->t0;
      if (!std::isfinite(sweep)) return gdx__Error(GDX_BADDATA);
      *count = gdx__QuarterTurns(sweep);
      return 0;
    }
    case GDX_SPLINE_CURVE: *count = ((const gdx_spline_curve *)rec)->nsegs; return 0;
    case GDX_POLYLINE: {
      // Five points give 4 segments; a polyline with one point or none still counts as 1.
      const int n = ((const gdx_polyline *)rec)->num_of_pnts - 1;
      *count = n < 1 ? 1 : n;
      return 0;
    }
    case GDX_COMP_CURVE: {
      const gdx_comp_curve *c = (const gdx_comp_curve *)rec;
      if (c->num_of_curves > 0 && !c->curves) return gdx__Error(GDX_BADDATA);
      // Member counts add up, so polylines of 5 and 3 points give 4 + 2 = 6. A composite without
      // members gives 0, not an error.
      int sum = 0;
      for (int i = 0; i < c->num_of_curves; i++) {
        int n;
        MSG_ID st = gdx__NestedCurveNumSegs(flags, c->curves[i], &n);
        if (st) return st;
        sum += n;
      }
      *count = sum;
      return 0;
    }
    // Offset and trim curves report the count of their whole base; their own t0 and t1 do not
    // narrow it.
    case GDX_OFFSET_CURVE:
      return gdx__NestedCurveNumSegs(flags, ((const gdx_offset_curve *)rec)->curve, count);
    case GDX_TRIM_CURVE:
      return gdx__NestedCurveNumSegs(flags, ((const gdx_trim_curve *)rec)->curve, count);
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

/*
** gdx_GetSurfaceNumSegs.cpp -- the number of natural pieces of a surface in
** u and in v.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

/* The count of a curve or surface this surface refers to, locked for the
** length of the query. */
static MSG_ID gdx__SurfCurveNumSegs(int flags, MDA_PTR curve, int *count) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_GetSurfaceNumSegs", 296,
                         [&](void *rec) { return gdx_GetCurveNumSegs(flags, rec, count); });
}

// Takes a record, not a pointer; surfaces and curves it refers to are locked here before they are
// counted. Counts are stored as soon as they are known, so after an error u_count may already be
// set: read both only when the return is zero.
MSG_ID gdx_GetSurfaceNumSegs(int flags, const void *rec, int *u_count, int *v_count) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_SURF: {
      const gdx_nurb_surf *s = (const gdx_nurb_surf *)rec;
      MSG_ID st = gdx__SpansInsideBounds(s->num_of_u_knots, s->u_knots, s->u_bounds[0],
                                         s->u_bounds[1], u_count);
      if (st) return st;
      return gdx__SpansInsideBounds(s->num_of_v_knots, s->v_knots, s->v_bounds[0], s->v_bounds[1],
                                    v_count);
    }
    case GDX_SPLINE_SURF: {
      const gdx_spline_surf *s = (const gdx_spline_surf *)rec;
      *u_count = s->nusegs;
      *v_count = s->nvsegs;
      return 0;
    }
    case GDX_RULED_SURF: {
      const gdx_ruled_surf *s = (const gdx_ruled_surf *)rec;
      int a, b;
      MSG_ID st = gdx__SurfCurveNumSegs(flags, s->first_curve, &a);
      // b is set only when both queries succeed, so the status test has to come before the
      // comparison. Rails of 3 and 5 pieces give 5 in u, with a single piece across.
      if (!st) st = gdx__SurfCurveNumSegs(flags, s->second_curve, &b);
      if (st) return st;
      *u_count = a > b ? a : b;
      *v_count = 1;
      return 0;
    }
    case GDX_REV_SURF: {
      const gdx_rev_surf *s = (const gdx_rev_surf *)rec;
      MSG_ID st = gdx__SurfCurveNumSegs(flags, s->gen_curve, u_count);
      if (st) return st;
      const double sweep = s->end_angle - s->start_angle;
      // Infinite or NaN angles, or a difference that overflows, must be stopped before the sweep
      // is turned into a whole number of pieces.
      if (!std::isfinite(sweep)) return gdx__Error(GDX_BADDATA);
      *v_count = gdx__QuarterTurns(sweep);
      return 0;
    }
    case GDX_EXT_SURF: {
      MSG_ID st = gdx__SurfCurveNumSegs(flags, ((const gdx_ext_surf *)rec)->gen_curve, u_count);
      if (st) return st;
      *v_count = 1;
      return 0;
    }
    case GDX_PLANE: *u_count = *v_count = 1; return 0;
    // The analytic kinds have fixed counts; no extent stored in the record is consulted.
    case GDX_CYLINDER:
    case GDX_CONE:
      *u_count = 4;
      *v_count = 1;
      return 0;
    case GDX_SPHERE:
    case GDX_TORUS: *u_count = *v_count = 4; return 0;
    case GDX_OFFSET_SURF:
    case GDX_RECT_TRIM_SURF: {
      // Both kinds report the counts of their base, and the recursion follows a chain to its end:
      // a trim of an offset of a sphere gives 4 and 4. The trim's own limits play no part.
      MDA_PTR base = ((const gdx_header *)rec)->dtf == GDX_OFFSET_SURF
                         ? ((const gdx_offset_surf *)rec)->surface
                         : ((const gdx_rect_trim_surf *)rec)->surface;
      return gdx__WithLocked(base, GDX_ENTITYNOTSURFACE, "gdx_GetSurfaceNumSegs", 296, [&](void *b) {
        return gdx_GetSurfaceNumSegs(flags, b, u_count, v_count);
      });
    }
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
}

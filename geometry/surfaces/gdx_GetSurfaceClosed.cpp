/*
** gdx_GetSurfaceClosed.cpp -- whether a surface closes up in u and in v,
** by kind, and the sampled test of spline surfaces.
*/
#include <cfloat>
#include <cmath>

#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

// Decides closure from what each kind offers: stored flags, fixed answers, the closure of its
// curves, or points compared at the two ends of the range. A trimmed surface takes its base's
// answer and withdraws it where it covers less than the whole range. The sampling helpers take the
// record itself and treat dir 1 as u and any other value as v.
MSG_ID gdx__IsSurfaceClosedSampled(int flags, const void *rec, int dir, int *closed) {
  (void)flags;
  double a[3], b[3];
  const bool u = dir == 1;
  MSG_ID st = gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, rec, u ? 0.0 : 0.5, u ? 0.5 : 0.0, a);
  if (!st) st = gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, rec, u ? 1.0 : 0.5, u ? 0.5 : 1.0, b);
  if (st) return st;
  *closed = mth_Distance(3, a, b) <= MODEL_SPACE_PNT_TOL;
  return 0;
}

/* Five pairs of points across the range in one direction (the other
** parameter at its start and end) within MODEL_SPACE_PNT_TOL. */
static MSG_ID gdx__ClosedByFivePairs(const void *rec, const double r[4], int dir, int *closed) {
  /* An unbounded range never closes (and has no points at its ends). */
  *closed = 0;
  // The negated comparison also catches a NaN, which would pass a plain test for being too large.
  for (int i = 0; i < 4; i++)
    if (!(std::fabs(r[i]) < DBL_MAX)) return 0;
  *closed = 1;
  // The steps are quarters of the range: 0 to 8 gives 0, 2, 4, 6 and 8. The first pair too far
  // apart ends the loop with *closed at 0.
  for (int i = 0; i <= 4 && *closed; i++) {
    double a[3], b[3];
    MSG_ID st;
    if (dir == 1) {
      const double v = r[2] + i * (r[3] - r[2]) / 4;
      if ((st = gdx__EvalSurfacePnt(0, rec, r[0], v, a)) || (st = gdx__EvalSurfacePnt(0, rec, r[1], v, b)))
        return st;
    } else {
      const double u = r[0] + i * (r[1] - r[0]) / 4;
      if ((st = gdx__EvalSurfacePnt(0, rec, u, r[2], a)) || (st = gdx__EvalSurfacePnt(0, rec, u, r[3], b)))
        return st;
    }
    *closed = mth_Distance(3, a, b) <= MODEL_SPACE_PNT_TOL;
  }
  return 0;
}

MSG_ID gdx__GetSurfaceClosed(int flags, const void *rec, int *u_closed, int *v_closed) {
  int cu = 0, cv = 0;
  MSG_ID st = 0;
  double r[4];
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_SURF:
      cu = ((const gdx_nurb_surf *)rec)->u_closed != 0;
      cv = ((const gdx_nurb_surf *)rec)->v_closed != 0;
      break;
    case GDX_SPLINE_SURF:
      if (!(st = gdx__IsSurfaceClosedSampled(flags, rec, 1, &cu)))
        st = gdx__IsSurfaceClosedSampled(flags, rec, 2, &cv);
      break;
    case GDX_RULED_SURF: {
      const gdx_ruled_surf *s = (const gdx_ruled_surf *)rec;
      int a, b;
      // Closed in u only if both curves are; a and b are read only after both calls have
      // succeeded. v stays open.
      if (!(st = gdx_IsCurveClosed(0, s->first_curve, &a)) && !(st = gdx_IsCurveClosed(0, s->second_curve, &b)))
        cu = a && b;
      break;
    }
    case GDX_REV_SURF:
      // u follows the generating curve, so the curve answers for it. v is the turn and is tested
      // by points, which needs r filled first.
      if (!(st = gdx_IsCurveClosed(0, ((const gdx_rev_surf *)rec)->gen_curve, &cu)) &&
          !(st = gdx__GetSurfaceParmRange(0, rec, r)))
        st = gdx__ClosedByFivePairs(rec, r, 2, &cv);
      break;
    case GDX_EXT_SURF: st = gdx_IsCurveClosed(0, ((const gdx_ext_surf *)rec)->gen_curve, &cu); break;
    case GDX_PLANE: break;
    case GDX_CYLINDER: case GDX_CONE: case GDX_SPHERE: cu = 1; break;
    case GDX_TORUS: cu = cv = 1; break;
    case GDX_OFFSET_SURF:
      if (!(st = gdx__GetSurfaceParmRange(0, rec, r)) && !(st = gdx__ClosedByFivePairs(rec, r, 1, &cu)))
        st = gdx__ClosedByFivePairs(rec, r, 2, &cv);
      break;
    case GDX_RECT_TRIM_SURF: {
      const gdx_rect_trim_surf *s = (const gdx_rect_trim_surf *)rec;
      if (!(st = gdx_GetSurfaceClosed(0, s->surface, &cu, &cv)) &&
          !(st = gdx_GetSurfaceParmRange(0, s->surface, r))) {
        const double tol = PARM_SPACE_PNT_TOL;
        // This can only clear a flag, never set one. On a base closed over 0 to 2 pi, a trim from
        // 0 to pi falls short by pi and is open in u, while one covering the full range stays
        // closed.
        if (std::fabs(r[1] - r[0]) - std::fabs(s->u1 - s->u0) > tol) cu = 0;
        if (std::fabs(r[3] - r[2]) - std::fabs(s->v1 - s->v0) > tol) cv = 0;
      }
      break;
    }
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
  // The results are collected in locals, so after a failure the caller's two flags are untouched.
  if (st) return st;
  *u_closed = cu;
  *v_closed = cv;
  return 0;
}

MSG_ID gdx_GetSurfaceClosed(int flags, MDA_PTR surface, int *u_closed, int *v_closed) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_GetSurfaceClosed", __LINE__,
                         [&](void *rec) { return gdx__GetSurfaceClosed(flags, rec, u_closed, v_closed); });
}

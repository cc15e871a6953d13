/*
** gdx__ConvertSurfaceToNurbSurf.cpp -- the surface-to-NURB dispatch: one
** worker per surface kind.  Cylinders and cones have their radii measured
** on the surface itself here (the base circle at v = 0, a cone's top
** circle at v = 1), so a record whose radius field and frame disagree
** still converts to the surface its evaluator describes.
*/
#include "geometry/convert/gdx_surf.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

/* Distance from c to the surface point at normalised (0, v). */
template <typename R, typename Eval>
MSG_ID gdx__MeasuredRadius(const R *s, Eval eval, const double c[3], double v, double *r) {
  double p[3];
  // The parameter is normalised, so v = 1 is the top whatever top_parm holds. One point at u = 0
  // is enough because the section is a circle about c.
  MSG_ID st = eval(GDX_PARM_NORMALISED, s, 0.0, v, p);
  if (!st) *r = mth_Distance(3, c, p);
  return st;
}

/* A trimmed surface through the plain surface covering it, which is
** deleted again; the NURB surface takes the trimmed surface's owner. */
MSG_ID gdx__TrimToNurbSurf(int flags, const gdx_rect_trim_surf *t, int model, double tol, int u_degree,
                           int v_degree, int max_passes, void *out) {
  int changed = 1;
  MDA_PTR plain = MDA_NULL_PTR;
  MSG_ID st = gdx__ConvertRTSToSurface(0, t, model, tol, &changed, &plain);
  if (st) return st;
  // The covering surface is an entity of its own, so it goes through the public entry, which locks
  // it and comes back to the dispatch below.
  st = gdx_ConvertSurfaceToNurbSurf(flags, plain, model, tol, u_degree, v_degree, max_passes, out);
  if (!st) {
    // With GDX__STORE, out holds the pointer of a stored entity; without it, out holds a plain
    // record whose header can be written directly.
    if (flags & GDX__STORE)
      st = gdx__SetEntityOwner(*(MDA_PTR *)out, t->hdr.owner);
    else
      (*(gdx_header **)out)->owner = t->hdr.owner;
    // Only the stored branch can set st here, so reading out as an MDA_PTR is right.
    if (st) gdx__DeleteTemp(*(MDA_PTR *)out, "gdx__ConvertSurfaceToNurbSurf", __LINE__);
  }
  // The temporary surface is deleted whether or not the conversion worked, and an earlier error
  // takes precedence over a failed deletion.
  const MSG_ID del = gdx__DeleteTemp(plain, "gdx__ConvertSurfaceToNurbSurf", __LINE__);
  // A result already made is withdrawn when the deletion fails, by the route that matches how it
  // was created.
  if (!st && del) {
    if (flags & GDX__STORE)
      gdx__DeleteTemp(*(MDA_PTR *)out, "gdx__ConvertSurfaceToNurbSurf", __LINE__);
    else
      gdx__FreeRecord(*(void **)out);
    st = del;
  }
  return st;
}

}  // namespace

// Reads the record's dtf and passes the record to one worker, whose status is returned. The record
// is used in place, so the caller must keep it readable throughout, as
// gdx_ConvertSurfaceToNurbSurf does with its lock.
MSG_ID gdx__ConvertSurfaceToNurbSurf(int flags, const void *surface, int model, double tol,
                                     int u_degree, int v_degree, int max_passes, void *out) {
  MSG_ID st;
  switch (((const gdx_header *)surface)->dtf) {
    case GDX_SPLINE_SURF: {
      const gdx_spline_surf *s = (const gdx_spline_surf *)surface;
      return gdx__SplineSurfToNurbSurf(flags & GDX__STORE, model, s, tol, out);
    }
    case GDX_NURB_SURF:
      // A surface that is already NURB is still fitted to the requested degrees and tolerance.
      return gdx__FitNurbSurf(flags, model, (const gdx_nurb_surf *)surface, tol, max_passes, u_degree,
                              v_degree, out);
    case GDX_REV_SURF:
      return gdx__RevSurfToNurbSurf(flags, (const gdx_rev_surf *)surface, model, tol, max_passes, out);
    case GDX_RULED_SURF:
      return gdx__RuledSurfToNurbSurf(flags, (const gdx_ruled_surf *)surface, model, tol, max_passes, out);
    case GDX_PLANE: return gdx__PlaneToNurbSurf(flags, (const gdx_plane *)surface, model, out);
    case GDX_EXT_SURF:
      return gdx__ExtSurfToNurbSurf(flags, (const gdx_ext_surf *)surface, model, tol, max_passes, out);
    case GDX_CONE: {
      const gdx_cone *s = (const gdx_cone *)surface;
      // Written as a negated comparison so that a NaN height is refused along with zero and
      // negative ones.
      if (!(s->top_parm > 0.0)) return gdx__Error(GDX_INVALIDENTITYTYPE);
      double top[3], r0 = 0.0, r1 = 0.0;
      // The top centre lies top_parm along the axis: centre (0,0,0), axis (0,0,1) and top_parm 5
      // give (0,0,5). gdx__ConeToNurbSurf computes the same point, so r1 fits the circle it
      // builds.
      for (int k = 0; k < 3; k++) top[k] = s->center[k] + s->axis_vec[k] * s->top_parm;
      if ((st = gdx__MeasuredRadius(s, gdx__EvalConePnt, s->center, 0.0, &r0)) ||
          (st = gdx__MeasuredRadius(s, gdx__EvalConePnt, top, 1.0, &r1)))
        return st;
      return gdx__ConeToNurbSurf(flags, s, model, r0, r1, out);
    }
    case GDX_CYLINDER: {
      const gdx_cylinder *s = (const gdx_cylinder *)surface;
      if (!(s->top_parm > 0.0)) return gdx__Error(GDX_INVALIDENTITYTYPE);
      double r = 0.0;
      // One measurement at the base serves both ends, since gdx__CylinderToNurbSurf uses the same
      // radius for its two circles.
      if ((st = gdx__MeasuredRadius(s, gdx__EvalCylinderPnt, s->center, 0.0, &r))) return st;
      return gdx__CylinderToNurbSurf(flags, s, model, r, out);
    }
    case GDX_TORUS: return gdx__TorusToNurbSurf(flags, (const gdx_torus *)surface, model, out);
    case GDX_SPHERE: return gdx__SphereToNurbSurf(flags, (const gdx_sphere *)surface, model, out);
    case GDX_OFFSET_SURF:
      return gdx__OffsetSurfToNurbSurf(flags, (const gdx_offset_surf *)surface, model, tol, u_degree,
                                       v_degree, max_passes, out);
    case GDX_RECT_TRIM_SURF:
      return gdx__TrimToNurbSurf(flags, (const gdx_rect_trim_surf *)surface, model, tol, u_degree, v_degree,
                                 max_passes, out);
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
}

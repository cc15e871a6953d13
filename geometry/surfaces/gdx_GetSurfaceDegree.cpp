/*
** gdx_GetSurfaceDegree.cpp -- the polynomial degrees of a surface in u and
** in v by kind.
*/
#include <algorithm>

#include "geometry/surfaces/gdx_surfaces.h"

// Works on a record that is already locked and picks the degrees by its dtf. They collect in du
// and dv and reach the caller only after the switch, so a failing curve query leaves both outputs
// untouched.
MSG_ID gdx__GetSurfaceDegree(int, const void *rec, int *u_degree, int *v_degree) {
  int du = 0, dv = 0;
  MSG_ID st = 0;
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_SURF:
      du = ((const gdx_nurb_surf *)rec)->u_degree;
      dv = ((const gdx_nurb_surf *)rec)->v_degree;
      break;
    case GDX_SPLINE_SURF:
      du = ((const gdx_spline_surf *)rec)->u_degree;
      dv = ((const gdx_spline_surf *)rec)->v_degree;
      break;
    case GDX_RULED_SURF: {
      const gdx_ruled_surf *r = (const gdx_ruled_surf *)rec;
      int a, b;
      if ((st = gdx_GetCurveDegree(0, r->first_curve, &a)) ||
          (st = gdx_GetCurveDegree(0, r->second_curve, &b)))
        return st;
      // The two rails share u, so the higher degree covers both: rails of degree 3 and 1 give 3 in
      // u. Between the rails the surface is linear in v, hence 1.
      du = std::max(a, b);
      dv = 1;
      break;
    }
    case GDX_REV_SURF:
      if ((st = gdx_GetCurveDegree(0, ((const gdx_rev_surf *)rec)->gen_curve, &du))) return st;
      // v is the turn about the axis, and a circular arc is a rational curve of degree 2.
      dv = 2;
      break;
    case GDX_EXT_SURF:
      if ((st = gdx_GetCurveDegree(0, ((const gdx_ext_surf *)rec)->gen_curve, &du))) return st;
      dv = 1;
      break;
    case GDX_PLANE: du = dv = 1; break;
    case GDX_CYLINDER:
    case GDX_CONE:
      du = 2;
      dv = 1;
      break;
    case GDX_SPHERE:
    case GDX_TORUS: du = dv = 2; break;
    case GDX_OFFSET_SURF:
      // The base is held as a pointer, not a record, so the query goes back through the locking
      // entry, which fills the outputs itself and bypasses the assignments below.
      return gdx_GetSurfaceDegree(0, ((const gdx_offset_surf *)rec)->surface, u_degree, v_degree);
    case GDX_RECT_TRIM_SURF:
      return gdx_GetSurfaceDegree(0, ((const gdx_rect_trim_surf *)rec)->surface, u_degree, v_degree);
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
  *u_degree = du;
  *v_degree = dv;
  return 0;
}

MSG_ID gdx_GetSurfaceDegree(int flags, MDA_PTR surface, int *u_degree, int *v_degree) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_GetSurfaceDegree", __LINE__,
                         [&](void *rec) { return gdx__GetSurfaceDegree(flags, rec, u_degree, v_degree); });
}

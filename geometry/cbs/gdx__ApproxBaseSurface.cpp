/*
** gdx__ApproxBaseSurface.cpp -- the whole base surface of a curve bounded
** surface without bounds, as a grid by its kind.
**
** Cylinders, cones, spheres and tori are approximated by their grid
** twins and a rectangular trimmed surface through the plain surface that
** covers it: a whole sphere or torus face is bounded by nothing, and is a
** surface all the same.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"

MSG_ID gdx__ApproxBaseSurface(int flags, MDA_PTR surface) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx__ApproxBaseSurface", __LINE__, [&](void *rec) -> MSG_ID {
    switch (((const gdx_header *)rec)->dtf) {
      case GDX_NURB_SURF: return gdx__ApproxNurbSurfGrid(flags, (const gdx_nurb_surf *)rec);
      case GDX_SPLINE_SURF: return gdx__ApproxSplineSurfGrid(flags, (const gdx_spline_surf *)rec);
      case GDX_RULED_SURF: return gdx__ApproxRuledSurfGrid(flags, (const gdx_ruled_surf *)rec);
      case GDX_REV_SURF: return gdx__ApproxRevSurfGrid(flags, (const gdx_rev_surf *)rec);
      case GDX_EXT_SURF: return gdx__ApproxExtSurfGrid(flags, (const gdx_ext_surf *)rec);
      case GDX_PLANE: return gdx__ApproxPlaneGrid(flags, (const gdx_plane *)rec);
      case GDX_CYLINDER: return gdx__ApproxCylinderGrid(flags, (const gdx_cylinder *)rec);
      case GDX_CONE: return gdx__ApproxConeGrid(flags, (const gdx_cone *)rec);
      case GDX_SPHERE: return gdx__ApproxSphereGrid(flags, (const gdx_sphere *)rec);
      case GDX_TORUS: return gdx__ApproxTorusGrid(flags, (const gdx_torus *)rec);
      case GDX_OFFSET_SURF: return gdx__ApproxOffsetSurfMesh(flags, (const gdx_offset_surf *)rec);
      case GDX_RECT_TRIM_SURF: return gdx__ApproxRectTrimSurf(flags, (const gdx_rect_trim_surf *)rec);
      case GDX_CURVE_BOUNDED_SURF: {
        double deviation;
        return gdx__TessellateCBS(flags, (const gdx_curve_bounded_surf *)rec, &deviation);
      }
      default: return msg_Issue(0, GDX_ENTITYNOTSURFACE, GDX__ERROR);
    }
  });
}

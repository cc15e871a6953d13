/*
** gdx_EvalSurfacePnt.cpp -- the point of any surface at (u, v): the
** locked entry and the dispatch by kind.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

// Finds a surface point by reading the kind in the record's header and passing the flags,
// parameters and output to that kind's evaluator. Callers with a handle use gdx_EvalSurfacePnt,
// which runs this switch on the locked record; code that already holds the record calls the switch
// directly. A kind outside the switch returns GDX_ENTITYNOTSURFACE without writing p.
MSG_ID gdx__EvalSurfacePnt(int flags, const void *rec, double u, double v, double p[3]) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_SURF: return gdx__EvalNurbSurfPnt(flags, (const gdx_nurb_surf *)rec, u, v, p);
    case GDX_SPLINE_SURF: return gdx__EvalSplineSurfPnt(flags, (const gdx_spline_surf *)rec, u, v, p);
    case GDX_RULED_SURF: return gdx__EvalRuledSurfPnt(flags, (const gdx_ruled_surf *)rec, u, v, p);
    case GDX_REV_SURF: return gdx__EvalRevSurfPnt(flags, (const gdx_rev_surf *)rec, u, v, p);
    case GDX_EXT_SURF: return gdx__EvalExtSurfPnt(flags, (const gdx_ext_surf *)rec, u, v, p);
    case GDX_PLANE: return gdx__EvalPlanePnt(flags, (const gdx_plane *)rec, u, v, p);
    case GDX_CYLINDER: return gdx__EvalCylinderPnt(flags, (const gdx_cylinder *)rec, u, v, p);
    case GDX_CONE: return gdx__EvalConePnt(flags, (const gdx_cone *)rec, u, v, p);
    case GDX_SPHERE: return gdx__EvalSpherePnt(flags, (const gdx_sphere *)rec, u, v, p);
    case GDX_TORUS: return gdx__EvalTorusPnt(flags, (const gdx_torus *)rec, u, v, p);
    case GDX_OFFSET_SURF: return gdx__EvalOffsetSurfPnt(flags, (const gdx_offset_surf *)rec, u, v, p);
    // A trimmed surface uses the derivative routine at order 0, whose table has the single entry
    // (0, 0). That is why p, with room for one point, can serve as the table; a higher order would
    // need more room.
    case GDX_RECT_TRIM_SURF:
      return gdx__EvalRectTrimSurfDerivs(flags, (const gdx_rect_trim_surf *)rec, u, v, 0,
                                         (gdx_point *)p);
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
}

MSG_ID gdx_EvalSurfacePnt(int flags, MDA_PTR surface, double u, double v, double point[3]) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_EvalSurfacePnt", __LINE__,
                         [&](void *rec) { return gdx__EvalSurfacePnt(flags, rec, u, v, point); });
}

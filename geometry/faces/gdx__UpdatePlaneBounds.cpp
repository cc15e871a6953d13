/*
** gdx__UpdatePlaneBounds.cpp -- a plane's corner, u direction and extents
** fitted to its boundary: a rectangle given as one five-point polyline or
** as four two-point polyline sides is taken as it is, any other boundary
** gives the rectangle round its box grown by a tenth.  A rectangle whose
** corners turn against the normal is described from its second corner
** with the u direction reversed, so the plane still covers it.
*/
#include <cmath>

#include "geometry/faces/gdx_face.h"
#include "toolkit/mth/mth.h"

namespace {

/* The two points of a two-point polyline; found is cleared otherwise. */
MSG_ID gdx__SidePoints(MDA_PTR curve, double a[3], double b[3], bool *found) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__UpdatePlaneBounds", __LINE__, [&](void *rec) -> MSG_ID {
    const gdx_polyline *p = (const gdx_polyline *)rec;
    if (p->hdr.dtf != GDX_POLYLINE || p->num_of_pnts != 2 || !p->points) {
      *found = false;
      return 0;
    }
    for (int k = 0; k < 3; k++) {
      a[k] = p->points[0][k];
      b[k] = p->points[1][k];
    }
    return 0;
  });
}

/* The model curve of an edge curve. */
MSG_ID gdx__EdgeModelCurve(MDA_PTR edge, MDA_PTR *curve) {
  return gdx__WithLocked(edge, GDX_ENTITYNOTCURVE, "gdx__UpdatePlaneBounds", __LINE__, [&](void *rec) -> MSG_ID {
    const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
    *curve = e->hdr.dtf == GDX_EDGE_CURVE ? e->mod_curve : MDA_NULL_PTR;
    return 0;
  });
}

/* The four corners of a boundary given as a rectangle; found cleared when
** it is not given so. */
MSG_ID gdx__GivenCorners(MDA_PTR boundary, double c[4][3], bool *found) {
  MDA_PTR sides[4] = {};
  bool edges = false;
  *found = false;
  MSG_ID st = gdx__WithLocked(boundary, GDX_ENTITYNOTCURVE, "gdx__UpdatePlaneBounds", __LINE__, [&](void *rec) -> MSG_ID {
    switch (((const gdx_header *)rec)->dtf) {
      case GDX_POLYLINE: {
        const gdx_polyline *p = (const gdx_polyline *)rec;
        if (p->num_of_pnts != 5 || !p->points) return 0;
        for (int i = 0; i < 4; i++)
          for (int k = 0; k < 3; k++) c[i][k] = p->points[i][k];
        *found = true;
        return 0;
      }
      case GDX_COMP_CURVE: {
        const gdx_comp_curve *p = (const gdx_comp_curve *)rec;
        if (p->num_of_curves != 4 || !p->curves) return 0;
        for (int i = 0; i < 4; i++) sides[i] = p->curves[i];
        return 0;
      }
      case GDX_COMP_EDGE_CURVE: {
        const gdx_comp_edge_curve *p = (const gdx_comp_edge_curve *)rec;
        if (p->num_of_edge_curves != 4 || !p->surf_curves) return 0;
        for (int i = 0; i < 4; i++) sides[i] = p->surf_curves[i].edge_curve;
        edges = true;
        return 0;
      }
      default: return 0;
    }
  });
  if (st || *found || MDA_PTR_IS_NULL(sides[0])) return st;
  for (int i = 0; i < 4 && edges; i++)
    if ((st = gdx__EdgeModelCurve(sides[i], &sides[i]))) return st;
  bool all = true;
  double a[3], b[3];
  for (int i = 0; i < 4 && all; i++) {
    if (MDA_PTR_IS_NULL(sides[i])) return 0;
    if ((st = gdx__SidePoints(sides[i], a, b, &all))) return st;
    if (all && (i == 0 || i == 2))
      for (int k = 0; k < 3; k++) {
        c[i][k] = a[k];
        c[i + 1][k] = b[k];
      }
  }
  *found = all;
  return 0;
}

}  // namespace

MSG_ID gdx__UpdatePlaneBounds(int, gdx_plane *s, int n, const MDA_PTR *bounds) {
  if (n < 1 || !bounds) return gdx__Error(GDX_BADDATA);
  double c[4][3];
  bool given = false;
  MSG_ID st = n == 1 ? gdx__GivenCorners(bounds[0], c, &given) : 0;
  if (st) return st;
  if (!given) {
    double box[6], eq[4];
    if ((st = gdx__BoundaryBox(0, n, bounds, box)) || (st = gdx__GetPlaneEquation(s, eq)) ||
        (st = gdx__BoxToPlaneRect(eq, box, c)))
      return st;
  }
  double u[3], v[3], w[3];
  mth_VecSub(3, c[1], c[0], u);
  mth_VecSub(3, c[3], c[0], v);
  const double ul = mth_VecLength(3, u), vl = mth_VecLength(3, v);
  if (!(ul > 0.0) || !(vl > 0.0)) return gdx__Error(GDX_DEGEN_SURFACE);
  for (int k = 0; k < 3; k++) u[k] /= ul;
  mth_VecCross(s->axis_vec, u, w);
  const bool against = mth_VecDot(3, v, w) < 0.0;
  for (int k = 0; k < 3; k++) {
    s->center[k] = against ? c[1][k] : c[0][k];
    s->ref_vec[k] = against ? -u[k] : u[k];
  }
  s->u_parm = ul;
  s->v_parm = vl;
  return 0;
}

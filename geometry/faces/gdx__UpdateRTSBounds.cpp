/*
** gdx__UpdateRTSBounds.cpp -- a rectangular trimmed surface's rectangle
** fitted to its boundary curves, over a plane, extrusion, cylinder or
** cone: the boundaries' box, in model space or in the parameters of their
** parameter-space curves, gives the v range (and over a plane the u
** range too), grown by a tenth at each end.  The trim keeps its senses,
** stays inside the bounded directions of its base and never reaches past
** a cone's apex.
*/
#include <algorithm>
#include <cmath>

#include "geometry/faces/gdx_face.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

/* Parameter-space mode: the first boundary's first edge curve has a
** parameter-space curve on its first face and prefers it. */
MSG_ID gdx__ParmMode(MDA_PTR boundary, int *parm) {
  MDA_PTR edge = MDA_NULL_PTR;
  *parm = 0;
  MSG_ID st = gdx__WithLocked(boundary, GDX_ENTITYNOTCURVE, "gdx__UpdateRTSBounds", __LINE__, [&](void *rec) -> MSG_ID {
    const gdx_comp_edge_curve *c = (const gdx_comp_edge_curve *)rec;
    if (c->hdr.dtf == GDX_COMP_EDGE_CURVE && c->num_of_edge_curves > 0 && c->surf_curves)
      edge = c->surf_curves[0].edge_curve;
    return 0;
  });
  if (st || MDA_PTR_IS_NULL(edge)) return st;
  return gdx__WithLocked(edge, GDX_ENTITYNOTCURVE, "gdx__UpdateRTSBounds", __LINE__, [&](void *rec) -> MSG_ID {
    const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
    *parm = e->hdr.dtf == GDX_EDGE_CURVE && !e->mod_pref_flag && e->num_faces > 0 && e->faces &&
            !MDA_PTR_IS_NULL(e->faces[0].parm);
    return 0;
  });
}

/* The u and v extents of the box's corners on the base in model space. */
MSG_ID gdx__ModelExtents(const void *base, MDA_PTR base_ptr, const double box[6], double u[2], double v[2]) {
  const DTF kind = ((const gdx_header *)base)->dtf;
  gdx_rect_mesh *grid = nullptr;
  MSG_ID st = 0;
  for (int i = 0; i < 8 && !st; i++) {
    const double q[3] = {box[(i & 1) ? 3 : 0], box[(i & 2) ? 4 : 1], box[(i & 4) ? 5 : 2]};
    double a = 0.0, b = 0.0;
    if (kind == GDX_EXT_SURF) {
      double p[3];
      st = gdx_ProjectPointSurface(GDX_PROJ_SAMPLE, gdx__RecordModel(base), base_ptr, &grid, q, 0.0, 0.0, 10, p,
                                   &a, &b);
      if (st == GDX_NOCONVERGE) st = 0;
    } else {
      /* plane: along ref_vec and the plane's v direction; cylinder and
      ** cone (whose records start alike): along the axis. */
      const double *c = kind == GDX_PLANE ? ((const gdx_plane *)base)->center : ((const gdx_cylinder *)base)->center;
      const double *ax = kind == GDX_PLANE ? ((const gdx_plane *)base)->axis_vec
                                           : ((const gdx_cylinder *)base)->axis_vec;
      const double *ref = kind == GDX_PLANE ? ((const gdx_plane *)base)->ref_vec
                                            : ((const gdx_cylinder *)base)->ref_vec;
      double w[3] = {ax[1] * ref[2] - ax[2] * ref[1], ax[2] * ref[0] - ax[0] * ref[2], ax[0] * ref[1] - ax[1] * ref[0]};
      const double wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      if (wl > 0.0)
        for (double &x : w) x /= wl;
      const double *along_v = kind == GDX_PLANE ? w : ax;
      double ru = 0.0, rv = 0.0;
      for (int k = 0; k < 3; k++) {
        a += (q[k] - c[k]) * ref[k];
        b += (q[k] - c[k]) * along_v[k];
        ru += ref[k] * ref[k];
        rv += along_v[k] * along_v[k];
      }
      a = ru > 0.0 ? a / ru : 0.0;
      b = rv > 0.0 ? b / rv : 0.0;
    }
    u[0] = i == 0 ? a : std::min(u[0], a);
    u[1] = i == 0 ? a : std::max(u[1], a);
    v[0] = i == 0 ? b : std::min(v[0], b);
    v[1] = i == 0 ? b : std::max(v[1], b);
  }
  if (grid) mda_FreeMemory(0, grid);
  return st;
}

/* [lo, hi] grown by a tenth at each end (not at a cone's apex), cut to
** [r0, r1] and at the apex, into (t0, t1) in the direction's sense. */
void gdx__SetTrimRange(double lo, double hi, const double *apex, double r0, double r1, int sense,
                       double *t0, double *t1) {
  const double m = 0.1 * (hi - lo);
  double a = lo - m, b = hi + m;
  if (apex) {
    if (std::fabs(lo - *apex) <= PARM_SPACE_PNT_TOL) a = lo;
    if (std::fabs(hi - *apex) <= PARM_SPACE_PNT_TOL) b = hi;
  }
  a = std::max(a, r0);
  b = std::min(b, r1);
  if (b < a) b = a;
  *t0 = sense ? a : b;
  *t1 = sense ? b : a;
}

}  // namespace

MSG_ID gdx__UpdateRTSBounds(int, gdx_rect_trim_surf *s, int n, const MDA_PTR *bounds) {
  if (n < 1 || !bounds) return gdx__Error(GDX_BADDATA);
  int parm = 0;
  double box[6];
  MSG_ID st = gdx__ParmMode(bounds[0], &parm);
  if (!st) st = gdx__BoundaryBox(parm, n, bounds, box);
  if (st) return st;
  return gdx__WithLocked(s->surface, GDX_ENTITYNOTSURFACE, "gdx__UpdateRTSBounds", __LINE__, [&](void *rec) -> MSG_ID {
    const DTF kind = ((const gdx_header *)rec)->dtf;
    if (kind != GDX_PLANE && kind != GDX_EXT_SURF && kind != GDX_CYLINDER && kind != GDX_CONE)
      return gdx__Error(GDX_ENTITYNOTSURFACE);
    double u[2] = {box[0], box[3]}, v[2] = {box[1], box[4]}, r[4];
    MSG_ID e = parm ? 0 : gdx__ModelExtents(rec, s->surface, box, u, v);
    if (!e) e = gdx__GetSurfaceParmRange(0, rec, r);
    if (e) return e;
    /* The cone's surface ends at its apex: no part of the range lies
    ** beyond it. */
    double apex = 0.0;
    const double *at = nullptr;
    if (kind == GDX_CONE) {
      const gdx_cone *c = (const gdx_cone *)rec;
      const double k = std::tan(c->angle);
      if (k != 0.0) {
        apex = -c->radius / k;
        at = &apex;
        if (k > 0.0) r[2] = std::max(r[2], apex);
        else r[3] = std::min(r[3], apex);
      }
    }
    if (kind == GDX_PLANE) gdx__SetTrimRange(u[0], u[1], nullptr, r[0], r[1], s->u_sense, &s->u0, &s->u1);
    gdx__SetTrimRange(v[0], v[1], at, r[2], r[3], s->v_sense, &s->v0, &s->v1);
    return 0;
  });
}

/*
** gdx_TransformCurve.cpp -- moves, turns, scales or mirrors a stored curve
** of any kind in place by a 3 x 4 matrix, and the spline-curve transform.
**
** The whole tree of curves a curve refers to is checked before anything
** changes (kinds, records, what an offset can follow), so a refused
** matrix or a damaged member leaves every record as it was; a failure
** while changing (a lock or an allocation) puts the members already moved
** back through the inverse matrix.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

/* Curves nest through composites, offsets, trims and edge curves; a
** chain deeper than this is a cycle in a damaged model. */
constexpr int kMaxDepth = 64;

const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

/* Cofactor matrix of the rotation part: the inverse transpose times the
** determinant, which carries plane normals. */
void gdx__Cofactors(const double m[12], double c[9]) {
  const double a = m[0], b = m[1], d = m[2], e = m[4], f = m[5], g = m[6], h = m[8], i = m[9],
               j = m[10];
  c[0] = f * j - g * i;
  c[1] = -(e * j - g * h);
  c[2] = e * i - f * h;
  c[3] = -(b * j - d * i);
  c[4] = a * j - d * h;
  c[5] = -(a * i - b * h);
  c[6] = b * g - d * f;
  c[7] = -(a * g - d * e);
  c[8] = a * f - b * e;
}

struct gdx__Xform {
  const double *m;
  double det;
  double scale; /* uniform factor, 0 when the map is not a similarity */
};

MSG_ID gdx__CheckXform(MDA_PTR curve, const gdx__Xform &x, int depth);

/* Runs fn on the locked record of a curve (or edge curve) and unlocks it. */
template <typename Fn>
MSG_ID gdx__WithCurve(MDA_PTR ptr, int depth, Fn fn) {
  if (depth > kMaxDepth) return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__LockEntity(ptr, GDX_ENTITYNOTCURVE, &rec);
  if (st) return st;
  st = fn(rec);
  MSG_ID un = gdx__UnlockEntity(ptr, "gdx_TransformCurve", __LINE__);
  return st ? st : un;
}

/* The check pass: everything that can be refused is refused here. */
MSG_ID gdx__CheckXform(MDA_PTR curve, const gdx__Xform &x, int depth) {
  return gdx__WithCurve(curve, depth, [&](void *rec) -> MSG_ID {
    switch (((const gdx_header *)rec)->dtf) {
      case GDX_NURB_CURVE: return gdx__CheckNurbEntry((const gdx_nurb_curve *)rec);
      case GDX_SPLINE_CURVE: return gdx__CheckSplineCurve((const gdx_spline_curve *)rec);
      case GDX_CONIC: case GDX_ARC: return 0;
      case GDX_POLYLINE: {
        const gdx_polyline *p = (const gdx_polyline *)rec;
        if (p->num_of_pnts < 0 || (p->num_of_pnts > 0 && !p->points)) return gdx__Error(GDX_BADDATA);
        return 0;
      }
      case GDX_COMP_CURVE: {
        const gdx_comp_curve *c = (const gdx_comp_curve *)rec;
        if (c->num_of_curves < 0 || (c->num_of_curves > 0 && !c->curves)) return gdx__Error(GDX_BADDATA);
        for (int i = 0; i < c->num_of_curves; i++) {
          MSG_ID st = gdx__CheckXform(c->curves[i], x, depth + 1);
          if (st) return st;
        }
        return 0;
      }
      case GDX_OFFSET_CURVE: {
        /* The offset keeps its side only under a similarity: its distance
        ** scales with it, an uneven scale has no single distance. */
        if (!(x.scale > 0.0)) return gdx__Error(GDX_BADDATA);
        return gdx__CheckXform(((const gdx_offset_curve *)rec)->curve, x, depth + 1);
      }
      case GDX_TRIM_CURVE: return gdx__CheckXform(((const gdx_trim_curve *)rec)->curve, x, depth + 1);
      case GDX_EDGE_CURVE: {
        const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
        MSG_ID st = 0;
        if (!MDA_PTR_IS_NULL(e->mod_curve)) st = gdx__CheckXform(e->mod_curve, x, depth + 1);
        if (!st && !MDA_PTR_IS_NULL(e->approx_curv)) st = gdx__CheckXform(e->approx_curv, x, depth + 1);
        return st;
      }
      case GDX_COMP_EDGE_CURVE: {
        const gdx_comp_edge_curve *c = (const gdx_comp_edge_curve *)rec;
        if (c->num_of_edge_curves < 0 || (c->num_of_edge_curves > 0 && !c->surf_curves))
          return gdx__Error(GDX_BADDATA);
        for (int i = 0; i < c->num_of_edge_curves; i++) {
          MSG_ID st = gdx__CheckXform(c->surf_curves[i].edge_curve, x, depth + 1);
          if (st) return st;
        }
        return 0;
      }
      default: return gdx__Error(GDX_ENTITYNOTCURVE);
    }
  });
}

MSG_ID gdx__ApplyXform(MDA_PTR curve, const gdx__Xform &x, int depth);

/* Members 0 .. count - 1 moved back after a later one failed. */
void gdx__UndoXform(const MDA_PTR *ptrs, size_t stride, int count, const gdx__Xform &x, int depth) {
  double inv[12];
  gdx__InvertMatrix(x.m, inv);
  const gdx__Xform back = {inv, 1.0 / x.det, x.scale > 0.0 ? 1.0 / x.scale : 0.0};
  for (int i = 0; i < count; i++)
    gdx__ApplyXform(*(const MDA_PTR *)((const char *)ptrs + stride * (size_t)i), back, depth);
}

MSG_ID gdx__XformConicArc(void *rec, double **field, const double m[12]) {
  if (!*field) return gcr__HangMatrix(rec, field, m);
  gdx__ConcatMatrix(0, m, *field, *field);
  if (gdx__MatrixEqual(0, *field, kIdentity)) {
    mda_FreeSubMemory(0, rec, *field);
    *field = nullptr;
  }
  return 0;
}

/* A trim curve whose base has other parents gets a transformed copy of
** its own; the other users keep the base as it was. */
MSG_ID gdx__XformTrimBase(gdx_trim_curve *tc, const gdx__Xform &x, int depth) {
  int parents = 0;
  if (mda_GetParentCount(0, tc->curve, &parents) == 0 && parents < 2)
    return gdx__ApplyXform(tc->curve, x, depth + 1);
  void *base;
  MSG_ID st = gdx__LockEntity(tc->curve, GDX_ENTITYNOTCURVE, &base);
  if (st) return st;
  void *copy = nullptr;
  st = mda_CopyEntity(0, gdx__RecordModel(tc), nullptr, base, &copy);
  MSG_ID un = gdx__UnlockEntity(tc->curve, "gdx_TransformCurve", __LINE__);
  if (st || un) {
    if (copy) gdx_DiscardEntityRecord(0, copy);
    return st ? st : un;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if ((st = mda_CreatePointer(0, copy, &ptr))) {
    gdx_DiscardEntityRecord(0, copy);
    return st;
  }
  st = gdx__ApplyXform(ptr, x, depth + 1);
  if (!st) st = mda_ReplacePtrField(tc->hdr.self, ptr, &tc->curve);
  if (st) gdx_DeleteEntity(0, ptr);
  return st;
}

MSG_ID gdx__ApplyXform(MDA_PTR curve, const gdx__Xform &x, int depth) {
  if (depth > kMaxDepth) return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__ForeignPtr(curve) ? gdx__Error(GDX_ENTITYNOTCURVE)
                                     : mda_LockEntity(MDA_LOCK_WRITE, curve, &rec);
  if (st) return st;
  bool changed = true;
  const double *m = x.m;
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_CURVE: {
      gdx_nurb_curve *c = (gdx_nurb_curve *)rec;
      gdx__TransformCtrlPnts(0, c->num_of_ctrl_pts, m, c->rational, c->ctrl_pts, c->ctrl_pts);
      bool flat = true;
      for (int i = 0; i < c->num_of_ctrl_pts; i++) flat &= std::fabs(c->ctrl_pts[4 * i + 2]) <= ZERO_TOL;
      c->xy_planar = flat;
      if (c->planar) gdx__TransformNormal(m, c->plane_normal);
      break;
    }
    case GDX_CONIC: st = gdx__XformConicArc(rec, &((gdx_conic *)rec)->matrix, m); break;
    case GDX_ARC: st = gdx__XformConicArc(rec, &((gdx_arc *)rec)->matrix, m); break;
    case GDX_SPLINE_CURVE: st = gdx__TransformSplineCurve(0, (gdx_spline_curve *)rec, m); break;
    case GDX_POLYLINE: {
      gdx_polyline *p = (gdx_polyline *)rec;
      bool flat = true;
      for (int i = 0; i < p->num_of_pnts; i++) {
        gdx_TransformPoints(0, 1, m, p->points[i], p->points[i]);
        flat &= std::fabs(p->points[i][2]) <= ZERO_TOL;
      }
      if (p->planar || p->xy_planar) gdx__TransformNormal(m, p->plane_normal);
      p->xy_planar = flat;
      break;
    }
    case GDX_COMP_CURVE: {
      gdx_comp_curve *c = (gdx_comp_curve *)rec;
      for (int i = 0; i < c->num_of_curves && !st; i++) {
        st = gdx__ApplyXform(c->curves[i], x, depth + 1);
        if (st) gdx__UndoXform(c->curves, sizeof(MDA_PTR), i, x, depth + 1);
      }
      if (!st && (c->planar || c->xy_planar)) {
        gdx__TransformNormal(m, c->plane_normal);
        const double *n = c->plane_normal;
        c->xy_planar = std::fabs(n[0]) <= ZERO_TOL && std::fabs(n[1]) <= ZERO_TOL &&
                       std::fabs(n[2] - 1.0) <= ZERO_TOL;
      }
      break;
    }
    case GDX_OFFSET_CURVE: {
      gdx_offset_curve *o = (gdx_offset_curve *)rec;
      st = gdx__ApplyXform(o->curve, x, depth + 1);
      if (!st) {
        /* The offset runs along normal x tangent: a mirror turns that
        ** product against the moved curve, so the normal flips to keep the
        ** offset on its side. */
        gdx__TransformNormal(m, o->plane_normal);
        if (x.det < 0.0)
          for (double &v : o->plane_normal) v = -v;
        o->off_distance *= x.scale;
      }
      break;
    }
    case GDX_TRIM_CURVE: st = gdx__XformTrimBase((gdx_trim_curve *)rec, x, depth); break;
    case GDX_EDGE_CURVE: {
      gdx_edge_curve *e = (gdx_edge_curve *)rec;
      changed = false;
      if (!MDA_PTR_IS_NULL(e->mod_curve)) st = gdx__ApplyXform(e->mod_curve, x, depth + 1);
      if (!st && !MDA_PTR_IS_NULL(e->approx_curv)) {
        st = gdx__ApplyXform(e->approx_curv, x, depth + 1);
        if (st && !MDA_PTR_IS_NULL(e->mod_curve)) gdx__UndoXform(&e->mod_curve, 0, 1, x, depth + 1);
      }
      break;
    }
    case GDX_COMP_EDGE_CURVE: {
      gdx_comp_edge_curve *c = (gdx_comp_edge_curve *)rec;
      changed = false;
      for (int i = 0; i < c->num_of_edge_curves && !st; i++) {
        st = gdx__ApplyXform(c->surf_curves[i].edge_curve, x, depth + 1);
        if (st)
          gdx__UndoXform(&c->surf_curves[0].edge_curve, sizeof(gdx_surf_curve), i, x, depth + 1);
      }
      break;
    }
    default: st = gdx__Error(GDX_ENTITYNOTCURVE); break;
  }
  if (mda_UnlockEntity(changed && !st ? MDA_UNLOCK_MODIFIED : 0, curve)) {
    MSG_ID un = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx_TransformCurve", __LINE__);
    return st ? st : un;
  }
  return st;
}

}  // namespace

/* A plane normal through the inverse transpose, normalised: it stays
** normal to the moved plane also under an uneven scale. */
void gdx__TransformNormal(const double m[12], double n[3]) {
  const double det = gdx__MatrixDet(m);
  double c[9];
  gdx__Cofactors(m, c);
  double r[3];
  for (int k = 0; k < 3; k++) r[k] = (c[3 * k] * n[0] + c[3 * k + 1] * n[1] + c[3 * k + 2] * n[2]) / det;
  const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (len > 0.0 && std::isfinite(len))
    for (int k = 0; k < 3; k++) n[k] = r[k] / len;
}

/* The uniform scale factor of a similarity (rotation or mirror times s),
** or 0 when the rotation part is not one: R^T R must be s^2 I within
** ZERO_TOL relative. */
double gdx__UniformScale(const double m[12]) {
  double g[9];
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) g[3 * r + k] = m[r] * m[k] + m[4 + r] * m[4 + k] + m[8 + r] * m[8 + k];
  const double s2 = (g[0] + g[4] + g[8]) / 3.0;
  if (!(s2 > 0.0)) return 0.0;
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++)
      if (!(std::fabs(g[3 * r + k] - (r == k ? s2 : 0.0)) <= ZERO_TOL * s2)) return 0.0;
  return std::sqrt(s2);
}

void gdx__InvertMatrix(const double m[12], double out[12]) {
  const double det = gdx__MatrixDet(m);
  double c[9];
  gdx__Cofactors(m, c);
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) out[4 * r + k] = c[3 * k + r] / det;
  for (int r = 0; r < 3; r++)
    out[4 * r + 3] = -(out[4 * r] * m[3] + out[4 * r + 1] * m[7] + out[4 * r + 2] * m[11]);
}

MSG_ID gdx__TransformSplineCurve(int flags, gdx_spline_curve *s, const double m[12]) {
  (void)flags;
  const int k = s->order;
  bool flat = true;
  for (int j = 0; j < s->nsegs; j++) {
    double *co = s->xyz_coefs[j];
    for (int i = 0; i < k; i++) {
      double v[3] = {co[i], co[k + i], co[2 * k + i]};
      gdx_TransformPoints(i == 0 ? 0 : GDX_XFORM_VECTORS, 1, m, v, v);
      co[i] = v[0];
      co[k + i] = v[1];
      co[2 * k + i] = v[2];
      flat &= std::fabs(v[2]) <= ZERO_TOL;
    }
  }
  s->xy_planar = flat;
  return 0;
}

MSG_ID gdx_TransformCurve(int flags, MDA_PTR curve, const double matrix[12]) {
  (void)flags;
  if (!matrix || !gcr__Finite(12, matrix)) return gdx__Error(GDX_BADDATA);
  const double det = gdx__MatrixDet(matrix);
  /* A singular map flattens the curve and has no inverse to put a failed
  ** step back with. */
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return gdx__Error(GDX_BADDATA);
  const gdx__Xform x = {matrix, det, gdx__UniformScale(matrix)};
  MSG_ID st = gdx__CheckXform(curve, x, 0);
  if (st) return st;
  return gdx__ApplyXform(curve, x, 0);
}

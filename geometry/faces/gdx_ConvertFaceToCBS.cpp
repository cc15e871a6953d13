/*
** gdx_ConvertFaceToCBS.cpp -- a stored face as a new curve bounded
** surface: a copy of its surface, its loops as composite edge curves of
** their own, seam pairs removed on request, the surface's bounds fitted
** to the boundaries, and surface and boundaries reversed when the caller
** wants the other sense.  The face is only read.
*/
#include <cmath>
#include <cstring>

#include "geometry/curves/gdx_curves.h"
#include "geometry/faces/gdx_face.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

namespace {

/* Magnitude from which a trimmed surface's parameter counts as unbounded
** (the largest single-precision value). */
const double kUnbounded = 3.4028234663852886e+38;

struct Conversion {
  int flags = 0;
  int model = 0;
  const gdx_face *face = nullptr;
  gdx_curve_bounded_surf *cbs = nullptr;
  MDA_PTR surf = MDA_NULL_PTR; /* the copy, or the wrapper holding it */

  /* Everything made so far, on a failure. */
  void Discard() {
    if (!cbs) return;
    for (int i = 0; i < cbs->num_of_bounds; i++) gdx__DeleteBoundary(cbs->comp_edge_curve[i]);
    gdx__DeleteTemp(surf, "gdx_ConvertFaceToCBS", __LINE__);
    gdx__FreeRecord(cbs);
    cbs = nullptr;
  }
};

/* A stored deep copy of the face's surface under the surface's owner. */
MSG_ID CopySurface(MDA_PTR surface, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  void *rec, *copy = nullptr;
  MSG_ID st = gdx__LockEntity(surface, GDX_ENTITYNOTSURFACE, &rec);
  if (st) return st;
  if (!GDX_IS_SURFACE(((const gdx_header *)rec)->dtf))
    st = gdx__Error(GDX_ENTITYNOTSURFACE);
  else
    st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CopyEntity(0, model, nullptr, rec, &copy);
  MSG_ID un = gdx__UnlockEntity(surface, "gdx_ConvertFaceToCBS", __LINE__);
  if (!st) st = un;
  if (!st) st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, out);
  if (st) {
    *out = MDA_NULL_PTR;
    if (copy) gdx_DiscardEntityRecord(0, copy);
  }
  return st;
}

/* The surface's kind and the fields that tell whether it is bounded. */
struct SurfaceFacts {
  DTF kind = 0;
  MDA_PTR owner = MDA_NULL_PTR;
  bool has_vector = false;
  double vector[3] = {0, 0, 0};
  int extents = 0;
  double extent[2] = {0, 0};
  bool rts_unbounded = false;
};

MSG_ID ReadFacts(MDA_PTR surface, SurfaceFacts *f) {
  void *rec;
  MSG_ID st = gdx__LockEntity(surface, GDX_ENTITYNOTSURFACE, &rec);
  if (st) return st;
  const gdx_header *h = (const gdx_header *)rec;
  f->kind = h->dtf;
  f->owner = h->owner;
  auto vec = [&](const double v[3]) {
    f->has_vector = true;
    std::memcpy(f->vector, v, sizeof f->vector);
  };
  switch (h->dtf) {
    case GDX_PLANE: {
      const gdx_plane *s = (const gdx_plane *)rec;
      vec(s->ref_vec);
      f->extents = 2;
      f->extent[0] = s->u_parm;
      f->extent[1] = s->v_parm;
      break;
    }
    case GDX_EXT_SURF: {
      const gdx_ext_surf *s = (const gdx_ext_surf *)rec;
      vec(s->extrude_vec);
      f->extents = 1;
      f->extent[0] = s->v_parm;
      break;
    }
    case GDX_CYLINDER: {
      const gdx_cylinder *s = (const gdx_cylinder *)rec;
      vec(s->ref_vec);
      f->extents = 1;
      f->extent[0] = s->top_parm;
      break;
    }
    case GDX_CONE: {
      const gdx_cone *s = (const gdx_cone *)rec;
      vec(s->ref_vec);
      f->extents = 1;
      f->extent[0] = s->top_parm;
      break;
    }
    case GDX_RECT_TRIM_SURF: {
      const gdx_rect_trim_surf *s = (const gdx_rect_trim_surf *)rec;
      const double b[4] = {s->u0, s->u1, s->v0, s->v1};
      for (double x : b) f->rts_unbounded = f->rts_unbounded || !(std::fabs(x) < kUnbounded);
      break;
    }
    default: break;
  }
  return gdx__UnlockEntity(surface, "gdx_ConvertFaceToCBS", __LINE__);
}

/* A rectangular trimmed surface over the whole parameter range of base,
** both senses with the base. */
MSG_ID Wrap(MDA_PTR base, MDA_PTR owner, int model, MDA_PTR *out) {
  double r[4];
  MSG_ID st = gdx_GetSurfaceParmRange(0, base, r);
  if (st) return st;
  return gcr_RectTrimSurf(GCR_NO_CHECK, owner, 1, 1, r[0], r[1], r[2], r[3], base, model, out);
}

/* Deletes a wrapper that did not serve, the surface it wraps kept. */
void DropWrapper(MDA_PTR wrapper) {
  void *rec;
  if (mda_LockEntity(MDA_LOCK_WRITE, wrapper, &rec) == 0) {
    gdx_rect_trim_surf *s = (gdx_rect_trim_surf *)rec;
    mda_ReplacePtrField(wrapper, MDA_NULL_PTR, &s->surface);
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, wrapper);
  }
  gdx__DeleteTemp(wrapper, "gdx_ConvertFaceToCBS", __LINE__);
}

/* Whether the first edge use of the first loop has a parameter curve on
** its edge curve's first face entry. */
MSG_ID FirstEdgeHasParm(const gdx_face *face, bool *has) {
  *has = false;
  if (face->num_of_loops < 1) return 0;
  void *rec;
  const MDA_PTR loop = face->loops[0].loop;
  MSG_ID st = gdx__LockTopology(loop, GDX_LOOP, &rec);
  if (st) return st;
  const gdx_loop *l = (const gdx_loop *)rec;
  const MDA_PTR edge = l->num_of_edges > 0 && gcr__BlockHolds(l->edges, false, sizeof(gdx_edge_use))
                           ? l->edges[0].edge
                           : MDA_NULL_PTR;
  if ((st = gdx__UnlockEntity(loop, "gdx_ConvertFaceToCBS", __LINE__)) || MDA_PTR_IS_NULL(edge)) return st;
  if ((st = gdx__LockTopology(edge, GDX_EDGE, &rec))) return st;
  const MDA_PTR ec = ((const gdx_edge *)rec)->edge_curve;
  if ((st = gdx__UnlockEntity(edge, "gdx_ConvertFaceToCBS", __LINE__))) return st;
  if ((st = gdx__LockTopology(ec, GDX_EDGE_CURVE, &rec))) return st;
  const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
  *has = e->num_faces > 0 && gcr__BlockHolds(e->faces, false, sizeof(gdx_edge_face)) &&
         !MDA_PTR_IS_NULL(e->faces[0].parm);
  return gdx__UnlockEntity(ec, "gdx_ConvertFaceToCBS", __LINE__);
}

/* fn(edge curve pointer, its record locked for writing) for every member
** of every boundary. */
template <typename Fn>
MSG_ID ForEachMember(const gdx_curve_bounded_surf *cbs, Fn fn) {
  for (int b = 0; b < cbs->num_of_bounds; b++) {
    const MDA_PTR bound = cbs->comp_edge_curve[b];
    void *rec;
    MSG_ID st = mda_LockEntity(0, bound, &rec);
    if (st) return st;
    const gdx_comp_edge_curve *c = (const gdx_comp_edge_curve *)rec;
    for (int i = 0; !st && i < c->num_of_edge_curves; i++) {
      const MDA_PTR m = c->surf_curves[i].edge_curve;
      void *er;
      if ((st = mda_LockEntity(MDA_LOCK_WRITE, m, &er))) break;
      st = fn(m, (gdx_edge_curve *)er);
      const MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, m);
      if (!st) st = un;
    }
    const MSG_ID un = mda_UnlockEntity(0, bound);
    if (st || (st = un)) return st;
  }
  return 0;
}

/* The loops as boundaries; loops that yield no curve are skipped. */
MSG_ID MakeBoundaries(Conversion *cv) {
  const gdx_face *face = cv->face;
  bool has_parm = false;
  MSG_ID st = 0;
  if ((cv->flags & GDX_CBS_MERGE) && (st = FirstEdgeHasParm(face, &has_parm))) return st;
  const bool merge = (cv->flags & GDX_CBS_MERGE) && !(face->first_is_outer == 0 && has_parm);
  for (int i = 0; i < face->num_of_loops; i++) {
    const gdx_loop_use &use = face->loops[i];
    const int same = (use.sense != 0) == (face->surf_sense != 0);
    MDA_PTR bound = MDA_NULL_PTR;
    st = merge ? gdx__LoopToMergedEdgeCurve(GDX__STORE, use.loop, same, face->surf, cv->surf, cv->model, &bound)
               : gdx_LoopToCompEdgeCurve(GDX__STORE, use.loop, same, face->surf, cv->surf, cv->model, &bound);
    if (st) return st;
    if (!MDA_PTR_IS_NULL(bound)) cv->cbs->comp_edge_curve[cv->cbs->num_of_bounds++] = bound;
  }
  return 0;
}

/* The surface's bounds fitted to the boundaries; a surface whose extents
** say it is unbounded is wrapped first, and the boundaries' edge curves
** then record the wrapper. */
MSG_ID FitBounds(Conversion *cv) {
  SurfaceFacts f;
  MSG_ID st = ReadFacts(cv->surf, &f);
  if (st) return st;
  gdx_curve_bounded_surf *cbs = cv->cbs;
  const int n = cbs->first_is_outer && cbs->num_of_bounds > 1 ? 1 : cbs->num_of_bounds;
  if ((f.has_vector && mth_VecLength(3, f.vector) <= ZERO_TOL) || f.rts_unbounded)
    return gdx__UpdateSurfaceBounds(0, cv->surf, n, cbs->comp_edge_curve);
  bool negative = false;
  for (int k = 0; k < f.extents; k++) negative = negative || f.extent[k] < 0.0;
  if (!negative) return 0;
  MDA_PTR wrapper;
  if ((st = Wrap(cv->surf, f.owner, cv->model, &wrapper))) return st;
  if ((st = gdx__UpdateSurfaceBounds(0, wrapper, n, cbs->comp_edge_curve))) {
    DropWrapper(wrapper);
    return st;
  }
  /* The wrapper counts its parameters from its corner (u0, v0), in its
  ** senses: the parameter curves, drawn in the surface's own parameters,
  ** are moved into the wrapper's so that they stay on their boundary. */
  const gdx_rect_trim_surf *w;
  if ((st = gdx__LockEntity(wrapper, GDX_ENTITYNOTSURFACE, (void **)&w))) {
    DropWrapper(wrapper);
    return st;
  }
  const double su = w->u_sense ? 1.0 : -1.0, sv = w->v_sense ? 1.0 : -1.0;
  const double move[12] = {su, 0, 0, -su * w->u0, 0, sv, 0, -sv * w->v0, 0, 0, 1, 0};
  const bool moved = w->u0 != 0.0 || w->v0 != 0.0 || !w->u_sense || !w->v_sense;
  if ((st = gdx__UnlockEntity(wrapper, "gdx_ConvertFaceToCBS", __LINE__))) {
    DropWrapper(wrapper);
    return st;
  }
  const MDA_PTR old = cv->surf;
  cv->surf = wrapper;
  return ForEachMember(cbs, [&](MDA_PTR m, gdx_edge_curve *e) -> MSG_ID {
    for (int k = 0; k < e->num_faces; k++) {
      if (e->faces[k].surf != old) continue;
      MSG_ID s = mda_ReplacePtrField(m, wrapper, &e->faces[k].surf);
      if (!s && moved && !MDA_PTR_IS_NULL(e->faces[k].parm)) s = gdx_TransformCurve(0, e->faces[k].parm, move);
      if (s) return s;
    }
    return 0;
  });
}

/* The other sense: v of the surface reversed, every boundary walked the
** other way, the parameter curves (which no longer fit) dropped. */
MSG_ID Reverse(Conversion *cv) {
  MSG_ID st = gdx__ReverseSurfaceParms(GDX__REVERSE_V, cv->surf);
  /* The reversal answers these two without a message. */
  if (st == GDX_ENTITYNOTSUPPORTED || st == GDX_BADDATA) return gdx__Error(st);
  if (st) return st;
  gdx_curve_bounded_surf *cbs = cv->cbs;
  for (int b = 0; b < cbs->num_of_bounds; b++) {
    const MDA_PTR bound = cbs->comp_edge_curve[b];
    void *rec;
    if ((st = mda_LockEntity(MDA_LOCK_WRITE, bound, &rec))) return st;
    gdx_comp_edge_curve *c = (gdx_comp_edge_curve *)rec;
    for (int i = 0, j = c->num_of_edge_curves - 1; i <= j; i++, j--) {
      const gdx_surf_curve a = c->surf_curves[i], z = c->surf_curves[j];
      c->surf_curves[i] = {(char)!z.sense, z.edge_curve};
      c->surf_curves[j] = {(char)!a.sense, a.edge_curve};
    }
    if ((st = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, bound))) return st;
  }
  return ForEachMember(cbs, [&](MDA_PTR m, gdx_edge_curve *e) -> MSG_ID {
    for (int k = 0; k < e->num_faces; k++) {
      const MDA_PTR parm = e->faces[k].parm;
      if (MDA_PTR_IS_NULL(parm)) continue;
      MSG_ID s = mda_ReplacePtrField(m, MDA_NULL_PTR, &e->faces[k].parm);
      if (!s) s = gdx_DeleteEntity(0, parm);
      if (s) return s;
    }
    e->mod_pref_flag = 1;
    return 0;
  });
}

MSG_ID Convert(Conversion *cv, int sense) {
  const gdx_face *face = cv->face;
  const int n = face->num_of_loops;
  if (n < 0 || (n > 0 && !gcr__BlockHolds(face->loops, false, sizeof(gdx_loop_use) * (size_t)n)))
    return gdx__Error(GDX_BADDATA);
  int cu = 0, cvv = 0;
  MSG_ID st = gdx_GetSurfaceClosed(0, face->surf, &cu, &cvv);
  void *rec = nullptr;
  if (!st) st = gdx__NewCurveRecord(cv->model, GDX_CURVE_BOUNDED_SURF, &rec);
  if (st) return st;
  gdx_curve_bounded_surf *cbs = cv->cbs = (gdx_curve_bounded_surf *)rec;
  cbs->hdr.owner = face->hdr.owner;
  cbs->open_surf = !cu && !cvv;
  cbs->implicit_outer = 0;
  cbs->first_is_outer = face->first_is_outer ? 1 : 0;
  cbs->num_of_bounds = 0;
  if ((st = gdx__RecordBlock(cbs, sizeof(MDA_PTR) * (size_t)(n > 0 ? n : 1), &cbs->comp_edge_curve)))
    return st;
  if ((st = CopySurface(face->surf, cv->model, &cv->surf))) return st;

  const bool turn = (sense != 0) != (face->surf_sense != 0);
  SurfaceFacts f;
  if ((st = ReadFacts(cv->surf, &f))) return st;
  /* These kinds cannot reverse themselves; a trimmed surface can. */
  if (turn && (f.kind == GDX_TORUS || f.kind == GDX_SPHERE ||
               ((f.kind == GDX_CYLINDER || f.kind == GDX_CONE) && f.extent[0] > 0.0))) {
    MDA_PTR wrapper;
    if ((st = Wrap(cv->surf, f.owner, cv->model, &wrapper))) return st;
    cv->surf = wrapper;
  }

  if ((st = MakeBoundaries(cv))) return st;
  if (cbs->num_of_bounds == 0) {
    mda_FreeSubMemory(0, cbs, cbs->comp_edge_curve);
    cbs->comp_edge_curve = nullptr;
  } else if (cbs->num_of_bounds < n &&
             (st = mda_ReallocMemory(0, cbs, cbs->comp_edge_curve, sizeof(MDA_PTR) * (uint32_t)cbs->num_of_bounds,
                                     &cbs->comp_edge_curve))) {
    return st;
  }
  if ((cv->flags & GDX_CBS_NO_SEAMS) && !(cv->flags & GDX_CBS_MERGE) &&
      (st = gdx__RemoveSeamPairs(cv->model, cbs)))
    return st;
  if ((st = FitBounds(cv))) return st;
  if (turn && (st = Reverse(cv))) return st;
  cbs->surf = cv->surf;
  return 0;
}

}  // namespace

MSG_ID gdx_ConvertFaceToCBS(int flags, MDA_PTR face, int sense, int model, void *out) {
  if (flags & GDX__STORE)
    *(MDA_PTR *)out = MDA_NULL_PTR;
  else
    *(void **)out = nullptr;
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  void *rec;
  if ((st = gdx__LockTopology(face, GDX_FACE, &rec))) return st;
  Conversion cv;
  cv.flags = flags;
  cv.model = model;
  cv.face = (const gdx_face *)rec;
  st = Convert(&cv, sense);
  MDA_PTR ptr = MDA_NULL_PTR;
  if (!st && (flags & GDX__STORE))
    st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CreatePointer(MDA_CREATE_BACKPTRS, cv.cbs, &ptr);
  MSG_ID un = gdx__UnlockEntity(face, "gdx_ConvertFaceToCBS", __LINE__);
  if (!st && un) {
    st = un;
    if (ptr) {
      gdx_DeleteEntity(0, ptr);
      cv.cbs = nullptr;
    }
  }
  if (st) {
    cv.Discard();
    return st;
  }
  if (flags & GDX__STORE)
    *(MDA_PTR *)out = ptr;
  else
    *(void **)out = cv.cbs;
  return 0;
}

/*
** gdx__face_support.cpp -- the steps the face conversion's loop walkers
** share: checked locks of topology records, the walk of a loop with its
** seam marks, the parameter curve of an edge curve on a surface, stored
** copies of curves, and the boundary edge curves and composites made and
** deleted.
*/
#include <algorithm>
#include <cstring>

#include "geometry/curves/gdx_curves.h"
#include "geometry/faces/gdx_face.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

// On success the record stays locked and the caller must unlock it; *record is set only once the
// kind has matched.
MSG_ID gdx__LockTopology(MDA_PTR ptr, DTF kind, void **record) {
  *record = nullptr;
  void *rec;
  MSG_ID st = gdx__LockEntity(ptr, GDX_INVALIDENTITYTYPE, &rec);
  if (st) return st;
  if (((const gdx_header *)rec)->dtf != kind) {
    mda_UnlockEntity(0, ptr);
    return gdx__Error(GDX_INVALIDENTITYTYPE);
  }
  *record = rec;
  return 0;
}

// Copies what the walkers need out of each edge, so no edge lock outlives its turn and *steps is
// set only when the whole walk succeeded.
MSG_ID gdx__WalkLoop(const gdx_loop *loop, int forward, int mark_seams, gdx__loop_step **steps) {
  *steps = nullptr;
  const int n = loop->num_of_edges;
  // The count is checked against the block before any use is read; an empty loop skips the block
  // test and yields no steps.
  if (n < 0 || (n > 0 && !gcr__BlockHolds(loop->edges, false, sizeof(gdx_edge_use) * (size_t)n)))
    return gdx__Error(GDX_BADDATA);
  // Unmarked steps never have seam written, so they rely on the array starting zeroed.
  gdx__loop_step *s = (gdx__loop_step *)gdx__Calloc((size_t)n, sizeof *s);
  // At least one int is requested, so an empty loop cannot get null for a zero-size request and be
  // taken for out of memory.
  int *order = mark_seams ? (int *)gdx__Malloc(sizeof(int) * (size_t)(n ? n : 1)) : nullptr;
  if (!s || (mark_seams && !order)) {
    gdx__Free(s);
    gdx__Free(order);
    return gdx__NoMemory();
  }
  for (int i = 0; i < n; i++) {
    // Backward with n = 4, step 0 reads edges[3] and step 3 reads edges[0].
    const gdx_edge_use &use = loop->edges[forward ? i : n - 1 - i];
    void *rec;
    MSG_ID st = gdx__LockTopology(use.edge, GDX_EDGE, &rec);
    if (st) {
      gdx__Free(s);
      gdx__Free(order);
      return st;
    }
    const gdx_edge *e = (const gdx_edge *)rec;
    s[i].edge = use.edge;
    s[i].edge_curve = e->edge_curve;
    s[i].use_sense = use.sense ? 1 : 0;
    s[i].edge_sense = e->sense ? 1 : 0;
    if ((st = gdx__UnlockEntity(use.edge, "gdx__WalkLoop", __LINE__))) {
      gdx__Free(s);
      gdx__Free(order);
      return st;
    }
  }
  if (mark_seams) {
    /* Equal edges side by side, in walking order within a run: all but
    ** the last of a run occur again later. */
    for (int i = 0; i < n; i++) order[i] = i;
    // The index breaks ties, which keeps a run in walking order. For edges A, S, B, S the run of S
    // is 1, 3: step 1 gets seam 1 and step 3 stays 0.
    std::sort(order, order + n, [&](int a, int b) { return s[a].edge != s[b].edge ? s[a].edge < s[b].edge : a < b; });
    for (int i = 0; i + 1 < n; i++)
      if (s[order[i]].edge == s[order[i + 1]].edge) s[order[i]].seam = 1;
  }
  gdx__Free(order);
  *steps = s;
  return 0;
}

// A seam's edge curve can list the same surface twice, once per side. With entries p0 and p1 on
// it, a forward search gives p0 and a backward one p1; skip swaps the two. With a single entry,
// skip yields null. A count the block cannot hold also reads as no curve, not as an error.
MDA_PTR gdx__FindParmCurve(const gdx_edge_curve *e, MDA_PTR surface, int backward, int skip) {
  const int n = e->num_faces;
  if (n < 1 || !gcr__BlockHolds(e->faces, false, sizeof(gdx_edge_face) * (size_t)n)) return MDA_NULL_PTR;
  for (int k = 0; k < n; k++) {
    const gdx_edge_face &f = e->faces[backward ? n - 1 - k : k];
    if (f.surf != surface || MDA_PTR_IS_NULL(f.parm)) continue;
    if (skip) {
      skip = 0;
      continue;
    }
    return f.parm;
  }
  return MDA_NULL_PTR;
}

MSG_ID gdx__CopyBoundaryCurve(MDA_PTR curve, int model, int reverse, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MDA_PTR owner = MDA_NULL_PTR, copy = MDA_NULL_PTR;
  MSG_ID st = gdx__ForeignPtr(curve) ? gdx__Error(GDX_ENTITYNOTCURVE) : mda_GetOwner(0, curve, &owner);
  if (!st) st = gdx__IsoCurveCopy(curve, owner, model, nullptr, &copy);
  // Only the copy is turned, never the source. If turning fails the copy is deleted, and the
  // reversal's error is the one returned.
  if (!st && reverse && (st = gdx_ReverseCurve(0, copy))) gdx__DeleteTemp(copy, "gdx__CopyBoundaryCurve", __LINE__);
  if (st) return st;
  *out = copy;
  return 0;
}

MSG_ID gdx__NewBoundaryEdgeCurve(int model, MDA_PTR owner, MDA_PTR mod_curve, MDA_PTR surface,
                                 MDA_PTR parm, int mod_pref, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  void *rec;
  MSG_ID st = gdx__NewCurveRecord(model, GDX_EDGE_CURVE, &rec);
  if (st) return st;
  gdx_edge_curve *e = (gdx_edge_curve *)rec;
  if ((st = gdx__RecordBlock(e, sizeof(gdx_edge_face), &e->faces))) {
    gdx__FreeRecord(e);
    return st;
  }
  e->mod_curve = mod_curve;
  e->num_faces = 1;
  e->faces[0].surf = surface;
  e->faces[0].parm = parm;
  e->mod_pref_flag = mod_pref ? 1 : 0;
  e->approx_curv = MDA_NULL_PTR;
  return gcr__Store(MDA_CREATE_BACKPTRS, e, owner, out, "gdx__NewBoundaryEdgeCurve", __LINE__);
}

MSG_ID gdx__NewCompEdgeRecord(int model, MDA_PTR owner, int n, gdx_comp_edge_curve **out) {
  *out = nullptr;
  void *rec;
  MSG_ID st = gdx__NewCurveRecord(model, GDX_COMP_EDGE_CURVE, &rec);
  if (st) return st;
  gdx_comp_edge_curve *c = (gdx_comp_edge_curve *)rec;
  // Room for at least one member is reserved even when n is 0 or less.
  if ((st = gdx__RecordBlock(c, sizeof(gdx_surf_curve) * (size_t)(n > 0 ? n : 1), &c->surf_curves))) {
    gdx__FreeRecord(c);
    return st;
  }
  c->hdr.owner = owner;
  // gdx__DiscardCompEdgeRecord visits just the first num_of_edge_curves entries, so the count must
  // cover only members already filled in.
  c->num_of_edge_curves = 0;
  c->closed = 0;
  *out = c;
  return 0;
}

MSG_ID gdx__DeleteBoundaryEdge(MDA_PTR edge_curve) {
  if (MDA_PTR_IS_NULL(edge_curve)) return 0;
  void *rec;
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, edge_curve, &rec);
  if (st) return st;
  gdx_edge_curve *e = (gdx_edge_curve *)rec;
  for (int k = 0; !st && k < e->num_faces; k++)
    if (!MDA_PTR_IS_NULL(e->faces[k].surf)) st = mda_ReplacePtrField(edge_curve, MDA_NULL_PTR, &e->faces[k].surf);
  // Flagged modified even after a failure, since earlier entries may already be cleared.
  MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, edge_curve);
  if (!st) st = un;
  // Reached only when every surface reference was cleared and the lock released; otherwise the
  // edge curve stays, because deleting it could take a surface along.
  if (!st) st = gdx_DeleteEntity(0, edge_curve);
  return st;
}

MSG_ID gdx__DeleteBoundary(MDA_PTR comp_edge_curve) {
  if (MDA_PTR_IS_NULL(comp_edge_curve)) return 0;
  void *rec;
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, comp_edge_curve, &rec);
  if (st) return st;
  gdx_comp_edge_curve *c = (gdx_comp_edge_curve *)rec;
  /* Members another boundary holds keep their surfaces. */
  for (int i = 0; !st && i < c->num_of_edge_curves; i++) {
    const MDA_PTR m = c->surf_curves[i].edge_curve;
    if (MDA_PTR_IS_NULL(m)) continue;
    int parents = 0;
    // This composite is itself one parent, so a count above 1 means another holder. A failed count
    // also continues, and the loop condition then ends the walk.
    if ((st = mda_GetParentCount(0, m, &parents)) || parents > 1) continue;
    // The member is detached first, so it is no longer this composite's child when it is deleted.
    if (!(st = mda_ReplacePtrField(comp_edge_curve, MDA_NULL_PTR, &c->surf_curves[i].edge_curve)))
      st = gdx__DeleteBoundaryEdge(m);
  }
  MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, comp_edge_curve);
  if (!st) st = un;
  if (!st) st = gdx_DeleteEntity(0, comp_edge_curve);
  return st;
}

// Unlike gdx__DeleteBoundary, this carries on past a failing member and frees the record
// regardless, returning the first error met.
MSG_ID gdx__DiscardCompEdgeRecord(gdx_comp_edge_curve *c) {
  if (!c) return 0;
  MSG_ID st = 0;
  for (int i = 0; i < c->num_of_edge_curves; i++) {
    const MSG_ID e = gdx__DeleteBoundaryEdge(c->surf_curves[i].edge_curve);
    if (!st) st = e;
  }
  if (mda_FreeMemory(0, c) && !st) st = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__DiscardCompEdgeRecord", __LINE__);
  return st;
}

// out stands for a void ** or an MDA_PTR * depending on GDX__STORE, hence the byte copies. It is
// written only on success.
MSG_ID gdx__HandOverBoundary(int flags, void *record, void *out) {
  if (!(flags & GDX__STORE)) {
    std::memcpy(out, &record, sizeof record);
    return 0;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CreatePointer(MDA_CREATE_BACKPTRS, record, &ptr);
  if (st) {
    // The record's members are already stored entities, so they are deleted along with it; the
    // creation error is returned whatever the cleanup reports.
    gdx__DiscardCompEdgeRecord((gdx_comp_edge_curve *)record);
    return st;
  }
  std::memcpy(out, &ptr, sizeof ptr);
  return 0;
}

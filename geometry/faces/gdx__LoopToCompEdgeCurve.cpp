/*
** gdx__LoopToCompEdgeCurve.cpp -- a loop as one composite edge curve of
** its own: per edge a new edge curve with copies of the edge's
** model-space curve and of its parameter curve on the face's surface,
** turned round when the loop is walked backwards; the two uses of a seam
** edge on a closed surface get its two parameter curves.
*/
#include "geometry/faces/gdx_face.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

namespace {

/* The member edge curve of one step, or null when the edge curve has no
** model-space curve. */
MSG_ID MemberOf(const gdx__loop_step &step, int forward, MDA_PTR face_surface, MDA_PTR bound_surface,
                int model, MDA_PTR *member, int *sense) {
  *member = MDA_NULL_PTR;
  void *rec;
  MSG_ID st = gdx__LockTopology(step.edge_curve, GDX_EDGE_CURVE, &rec);
  if (st) return st;
  const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
  MDA_PTR mod = MDA_NULL_PTR, parm = MDA_NULL_PTR;
  if (!MDA_PTR_IS_NULL(e->mod_curve)) {
    const MDA_PTR source = gdx__FindParmCurve(e, face_surface, !forward, step.seam);
    st = gdx__CopyBoundaryCurve(e->mod_curve, model, !forward, &mod);
    if (!st && !MDA_PTR_IS_NULL(source)) st = gdx__CopyBoundaryCurve(source, model, !forward, &parm);
    if (!st)
      st = gdx__NewBoundaryEdgeCurve(model, e->hdr.owner, mod, bound_surface, parm, MDA_PTR_IS_NULL(parm),
                                     member);
    if (st) {
      gdx__DeleteTemp(mod, "gdx__LoopToCompEdgeCurve", __LINE__);
      gdx__DeleteTemp(parm, "gdx__LoopToCompEdgeCurve", __LINE__);
    }
  }
  *sense = step.use_sense == step.edge_sense;
  MSG_ID un = gdx__UnlockEntity(step.edge_curve, "gdx__LoopToCompEdgeCurve", __LINE__);
  if (!st && un) {
    gdx__DeleteBoundaryEdge(*member);
    *member = MDA_NULL_PTR;
    st = un;
  }
  return st;
}

/* A loop of one edge from a vertex back to itself whose edge curve has no
** model-space curve: nothing to bound with. */
MSG_ID IsBareVertexLoop(const gdx__loop_step &step, int *bare) {
  *bare = 0;
  void *rec;
  MSG_ID st = gdx__LockTopology(step.edge, GDX_EDGE, &rec);
  if (st) return st;
  const gdx_edge *e = (const gdx_edge *)rec;
  const bool same_vertex = e->start_vertex == e->end_vertex;
  if ((st = gdx__UnlockEntity(step.edge, "gdx__LoopToCompEdgeCurve", __LINE__)) || !same_vertex) return st;
  if ((st = gdx__LockTopology(step.edge_curve, GDX_EDGE_CURVE, &rec))) return st;
  *bare = MDA_PTR_IS_NULL(((const gdx_edge_curve *)rec)->mod_curve);
  return gdx__UnlockEntity(step.edge_curve, "gdx__LoopToCompEdgeCurve", __LINE__);
}

}  // namespace

MSG_ID gdx__LoopToCompEdgeCurve(int flags, const gdx_loop *loop, int forward, MDA_PTR face_surface,
                                MDA_PTR bound_surface, int model, void *out) {
  if (flags & GDX__STORE)
    *(MDA_PTR *)out = MDA_NULL_PTR;
  else
    *(void **)out = nullptr;
  if (loop->num_of_edges == 0) return 0;
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  int cu = 0, cv = 0;
  if ((st = gdx_GetSurfaceClosed(0, face_surface, &cu, &cv))) return st;
  gdx__loop_step *steps;
  if ((st = gdx__WalkLoop(loop, forward, cu || cv, &steps))) return st;
  const int n = loop->num_of_edges;
  int bare = 0;
  if (n == 1 && ((st = IsBareVertexLoop(steps[0], &bare)) || bare)) {
    gdx__Free(steps);
    return st;
  }
  gdx_comp_edge_curve *c;
  if ((st = gdx__NewCompEdgeRecord(model, loop->hdr.owner, n, &c))) {
    gdx__Free(steps);
    return st;
  }
  for (int i = 0; !st && i < n; i++) {
    MDA_PTR member;
    int sense;
    st = MemberOf(steps[i], forward, face_surface, bound_surface, model, &member, &sense);
    if (st || MDA_PTR_IS_NULL(member)) continue;
    gdx_surf_curve &slot = c->surf_curves[c->num_of_edge_curves++];
    slot.sense = (char)sense;
    slot.edge_curve = member;
  }
  gdx__Free(steps);
  /* A loop none of whose edges has a model-space curve bounds nothing. */
  if (st || c->num_of_edge_curves == 0) {
    gdx__DiscardCompEdgeRecord(c);
    return st;
  }
  c->closed = 1;
  return gdx__HandOverBoundary(flags, c, out);
}

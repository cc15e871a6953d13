/*
** gdx_LoopToCompEdgeCurve.cpp -- a stored loop as a composite edge curve
** of its own, one edge curve per edge, walked in loop order when the
** loop runs with its face and backwards when it does not.
*/
#include "geometry/faces/gdx_face.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx_LoopToCompEdgeCurve(int flags, MDA_PTR loop, int same_sense, MDA_PTR face_surface,
                               MDA_PTR bound_surface, int model, void *out) {
  if (flags & GDX__STORE)
    *(MDA_PTR *)out = MDA_NULL_PTR;
  else
    *(void **)out = nullptr;
  void *rec;
  MSG_ID st = gdx__LockTopology(loop, GDX_LOOP, &rec);
  if (st) return st;
  st = gdx__LoopToCompEdgeCurve(flags, (const gdx_loop *)rec, same_sense, face_surface, bound_surface, model,
                                out);
  MSG_ID un = gdx__UnlockEntity(loop, "gdx_LoopToCompEdgeCurve", __LINE__);
  if (!st && un) {
    if (flags & GDX__STORE)
      gdx__DeleteBoundary(*(MDA_PTR *)out);
    else
      gdx__DiscardCompEdgeRecord(*(gdx_comp_edge_curve **)out);
    if (flags & GDX__STORE)
      *(MDA_PTR *)out = MDA_NULL_PTR;
    else
      *(void **)out = nullptr;
    st = un;
  }
  return st;
}

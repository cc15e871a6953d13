/*
** gdx__AssembleCBSLoops.cpp -- the boundary of a curve bounded surface as
** closed loops in the base surface's normalised (u, v), each point also
** in model space: every bound approximated with its pairs and closed,
** bounds that wind round a closed direction joined across the seam into
** one loop, the natural boundary added when no loop is an outer one,
** loops carried by a period where the seam separates them from their
** outer loop, and the (u, v) box of it all.
*/
#include <cstring>

#include "geometry/cbs/gdx_cbs.h"
#include "toolkit/mth/mth.h"

namespace {

struct PopGuard {
  int depth;
  ~PopGuard() { gdx__PopApproxTo(depth); }
};

/* Every bound into the loops, in the nested workspace pushed here. */
MSG_ID Bounds(const gdx_curve_bounded_surf *rec, int closed_u, int closed_v, cbs_loops *L) {
  const int depth = gdx__ApproxDepth();
  MSG_ID st = gdx__PushApproxWorkspaceCopy();
  PopGuard pop{depth};
  if (st || (st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))) return st;
  gdx__approx_top->requester = 0;
  int crossed_u = 0, crossed_v = 0;
  for (int i = 0; i < rec->num_of_bounds; i++) {
    gdx_approx_ws *ws = gdx__approx_top;
    ws->count = ws->run_count = ws->run_start = 0;
    ws->merge_at = -1;
    st = gdx_ApproxCurveEntity(0x400, rec->comp_edge_curve[i]);
    if (gdx__ApproxDepth() != depth + 1) return st ? st : gdx__Error(GDX_BADDATA);
    if (st && !gdx__IsApproxWarning(st)) return st;
    ws = gdx__approx_top;
    double deviation;
    std::memcpy(&deviation, &ws->work[8], sizeof deviation);
    if (deviation > L->deviation) L->deviation = deviation;
    const int fu = closed_u && ws->work[10] != 0, fv = closed_v && ws->work[11] != 0;
    int last = -1;
    if (ws->count > 1) {
      if ((st = gdx__CloseApproxLoop(0))) return st;
      if (gdx__ApproxDepth() != depth + 1) return gdx__Error(GDX_BADDATA);
      if (L->current >= 0) last = L->counts[L->current] - 1;
      if ((st = gdx__AppendCBSLoopPoints(0, L, fu, fv, closed_u, closed_v))) return st;
      crossed_u += fu;
      crossed_v += fv;
    }
    /* On a surface closed both ways a bound that winds round in one
    ** direction does not bound anything by itself either (a circle round a
    ** torus's tube leaves the torus in one piece): it is joined with the
    ** next such bound as on a surface closed one way.  A loop is finished
    ** with its bound only when it winds round both ways at once. */
    if (closed_u && closed_v && fu && fv) {
      if ((crossed_u % 2 || crossed_v % 2) && (st = gdx__PairCBSSeamCrossings(0, rec->surf, L))) return st;
      if (L->total > 0 && (st = gdx__CloseCBSSeamLoop(0, rec->surf, L))) return st;
      L->seam_u = L->seam_v = 0;
      crossed_u = crossed_v = 0;
      last = -1;
    }
    ws = gdx__approx_top;
    ws->count = ws->run_count = 0;
    /* A piece added to the current loop follows its former end along the
    ** seam. */
    if (last >= 0 && (fu || fv) && (L->seam_u || L->seam_v) && L->current >= 0 &&
        (st = gdx__JoinCBSSeamEnds(0, rec->surf, L, L->current,
                                   (int)(gdx__CBSLoopStart(L, L->current) + last), L->seam_u, L->seam_v)))
      return st;
  }
  if ((crossed_u % 2 || crossed_v % 2) && (st = gdx__PairCBSSeamCrossings(0, rec->surf, L))) return st;
  return 0;
}

}  // namespace

MSG_ID gdx__AssembleCBSLoops(int, const gdx_curve_bounded_surf *rec, cbs_loops *out) {
  *out = cbs_loops{};
  out->current = -1;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  cbs_loops L{};
  L.current = -1;
  struct FreeGuard {
    cbs_loops *L;
    ~FreeGuard() {
      if (L) gdx__FreeCBSLoops(L);
    }
  } guard{&L};
  int closed_u = 0, closed_v = 0;
  MSG_ID st = gdx_GetSurfaceClosed(0, rec->surf, &closed_u, &closed_v);
  if (st) return st;
  if (!(L.counts = (int32_t *)gdx__Calloc(rec->num_of_bounds > 0 ? rec->num_of_bounds : 1, sizeof(int32_t))))
    return gdx__NoMemory();
  if ((st = Bounds(rec, closed_u, closed_v, &L))) return st;
  if (L.total > 0) {
    int32_t outer = -1;
    if ((st = gdx__CloseCBSSeamLoop(0, rec->surf, &L)) ||
        (st = gdx__CheckCBSOuterBoundary(0, rec->surf, L.seam_u, L.seam_v, &outer, &L.loop_count, &L.total,
                                         &L.counts, &L.points, &L.uv)) ||
        (st = gdx__SpliceCBSSeamLoops(0, &L)) || (L.loop_count > 1 && (st = gdx__ShiftCBSLoopsIntoRange(0, &L))))
      return st;
    mth_BoundingBox(0, 2, L.total, L.uv[0], L.box_min, L.box_max);
    for (int c = 0; c < 2; c++) L.box_size[c] = L.box_max[c] - L.box_min[c];
  }
  if (L.box_size[0] < ZERO_TOL || L.box_size[1] < ZERO_TOL) return msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);
  *out = L;
  guard.L = nullptr;
  return 0;
}

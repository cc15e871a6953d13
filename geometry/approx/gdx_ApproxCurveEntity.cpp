/*
** gdx_ApproxCurveEntity.cpp -- approximates one curve, given by its
** pointer, into the current workspace as one run (more where a composite
** has gaps).
*/
#include "geometry/curves/gdx_curves.h"
#include "geometry/workspace/gdx_workspace.h"

MSG_ID gdx_ApproxCurveEntity(int flags, MDA_PTR curve) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const int depth = gdx__ApproxDepth();
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_ApproxCurveEntity", __LINE__,
                              [flags](void *rec) { return gdx__ApproxCurve(flags, rec); });
  if (st && !gdx__IsApproxWarning(st)) return st;
  if (gdx__ApproxDepth() != depth) return st;
  /* The curve's run ends at the last point, unless it ended there already. */
  gdx_approx_ws *ws = gdx__approx_top;
  if (ws->run_count > 0 ? ws->run_ends[ws->run_count - 1] != ws->count : ws->count > 0) {
    MSG_ID end = gdx__EndApproxRun();
    if (end) return end;
  }
  return st;
}

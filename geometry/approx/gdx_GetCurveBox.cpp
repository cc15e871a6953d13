/*
** gdx_GetCurveBox.cpp -- the bounding box of a curve's linear
** approximation; composite edge curves member by member.
*/
#include <algorithm>
#include <vector>

#include "geometry/workspace/gdx_workspace.h"

/* The members of a composite edge curve: model curves, or with the flag
** the first parameter-space curve of each. */
static MSG_ID gdx__CompEdgeCurveMembers(int parm, const gdx_comp_edge_curve *c,
                                        std::vector<MDA_PTR> *members) {
  // An empty composite or a missing member array is refused here, so success always means at least
  // one member was listed.
  if (c->num_of_edge_curves < 1 || !c->surf_curves) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < c->num_of_edge_curves; i++) {
    MDA_PTR m = MDA_NULL_PTR;
    MSG_ID st = gdx__WithLocked(c->surf_curves[i].edge_curve, GDX_ENTITYNOTCURVE, "gdx_GetCurveBox",
                                __LINE__, [&](void *rec) -> MSG_ID {
                                  const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
                                  if (e->hdr.dtf != GDX_EDGE_CURVE) return gdx__Error(GDX_BADDATA);
                                  if (!parm) {
                                    m = e->mod_curve;
                                    return MDA_PTR_IS_NULL(m) ? gdx__Error(GDX_EC_MISSING_MOD_CURVE) : 0;
                                  }
                                  // In parameter space only the first face's curve is taken, even
                                  // when the edge has several faces.
                                  if (e->num_faces < 1 || !e->faces ||
                                      MDA_PTR_IS_NULL(e->faces[0].parm))
                                    return gdx__Error(GDX_EC_MISSING_PARM);
                                  m = e->faces[0].parm;
                                  return 0;
                                });
    if (st) return st;
    members->push_back(m);
  }
  return 0;
}

// box holds the three minima, then the three maxima. With extend equal to 1 it must already hold a
// valid box, which is grown; otherwise it is overwritten. When a later member of a composite
// fails, the earlier members' changes stay in box.
MSG_ID gdx_GetCurveBox(int method, MDA_PTR curve, double tolerance, int count, int extend,
                       double box[6]) {
  const int parm = method & GDX_BOX_PARM_CURVES;
  // The flag has to go before method is compared with the plain method values below and handed on
  // to the members.
  method &= ~GDX_BOX_PARM_CURVES;
  std::vector<MDA_PTR> members;
  DTF kind = 0;
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_GetCurveBox", __LINE__,
                              [&](void *rec) -> MSG_ID {
                                kind = ((const gdx_header *)rec)->dtf;
                                // Other kinds leave members empty and take the workspace path
                                // further down.
                                if (kind != GDX_COMP_EDGE_CURVE) return 0;
                                return gdx__CompEdgeCurveMembers(
                                    parm, (const gdx_comp_edge_curve *)rec, &members);
                              });
  if (st) return st;
  if (kind == GDX_COMP_EDGE_CURVE) {
    for (size_t i = 0; i < members.size(); i++) {
      int n = count;
      if (count > 0) {
        int d;
        if ((st = gdx_GetCurveDegree(0, members[i], &d))) return st;
        // A positive count is scaled by the member's degree, taken as at least 1: count 10 gives
        // 30 for a cubic. Zero or negative counts pass unchanged.
        n = count * std::max(d, 1);
      }
      // The first member follows the caller's extend and the later ones always extend, so the
      // result is the union of the members' boxes.
      if ((st = gdx_GetCurveBox(method, members[i], tolerance, n, i == 0 ? extend : 1, box)))
        return st;
    }
    return 0;
  }

  gdx_approx_stack_desc desc;
  if ((st = gdx_GetApproxStackSpec(0, &desc))) return st;
  // Taken before the push, so that the pop at the end also removes the workspace pushed here.
  const int depth = gdx__ApproxDepth();
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, 500, 300, 0, &desc))) return st;
  if (!(st = gdx_SetApproxMethod(method))) {
    if (method == GDX_APPROX_TOLERANCE || method == GDX_APPROX_PNTS_PER_SEG)
      st = gdx_SetApproxTolerance(tolerance);
    if (!st && (method == GDX_APPROX_NUM_POINTS || method == GDX_APPROX_NUM_POINTS_1))
      st = gdx_SetApproxNumPoints(count);
    if (!st && method == GDX_APPROX_PNTS_PER_SEG) st = gdx_SetApproxPntsPerSeg(count);
  }
  if (!st) st = gdx_SetApproxWorkspaceWord23(0);
  if (!st) {
    st = gdx_ApproxCurveEntity(0, curve);
    // A warning still leaves usable points, so it is dropped and the caller sees success.
    if (gdx__IsApproxWarning(st)) st = 0;
  }
  // The points are read only while the workspace pushed here is on top.
  if (!st && gdx__ApproxDepth() == depth + 1) {
    const gdx_approx_ws *ws = gdx__approx_top;
    if (ws->count < 1) {
      st = gdx__Error(GDX_NOAPPROXDATA);
    } else {
      double lo[3], hi[3];
      // Seeding from the first point needs no artificial starting limits. The box encloses the
      // sampled points, so a curve may bulge slightly beyond it between two of them.
      for (int k = 0; k < 3; k++) lo[k] = hi[k] = ws->points[0][k];
      for (int i = 1; i < ws->count; i++)
        for (int k = 0; k < 3; k++) {
          lo[k] = std::min(lo[k], ws->points[i][k]);
          hi[k] = std::max(hi[k], ws->points[i][k]);
        }
      for (int k = 0; k < 3; k++) {
        box[k] = extend == 1 ? std::min(box[k], lo[k]) : lo[k];
        box[3 + k] = extend == 1 ? std::max(box[3 + k], hi[k]) : hi[k];
      }
    }
  }
  // Reached after failures in the settings or the approximation too, so the caller's workspace is
  // on top again.
  gdx__PopApproxTo(depth);
  return st;
}

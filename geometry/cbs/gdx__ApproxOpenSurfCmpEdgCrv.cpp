/*
** gdx__ApproxOpenSurfCmpEdgCrv.cpp -- a composite edge curve on a surface
** closed in neither direction as one run of workspace points with their
** normalised (u, v): each member through its parameter-space curve
** (sampled on the surface at the parameters of the curve's own
** approximation) or its model-space curve (projected onto the surface),
** shared joints stored once, a closed loop ending on its first pair.
*/
#include <cmath>
#include <vector>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

namespace {

/* The surface of the member's first face: without one, BADDATA. */
MSG_ID SurfaceOf(MDA_PTR edge, MDA_PTR *surface) {
  gdx_loop_member m;
  MSG_ID st = gdx__ReadLoopMember(edge, &m);
  if (!st && !m.surface) st = gdx__Error(GDX_BADDATA);
  if (!st) *surface = m.surface;
  return st;
}

bool OnCollapsedSide(const double *pair, int sides) {
  return (pair[0] == 0.0 && (sides & GDX_SIDE_U0)) || (pair[0] == 1.0 && (sides & GDX_SIDE_U1)) ||
         (pair[1] == 0.0 && (sides & GDX_SIDE_V0)) || (pair[1] == 1.0 && (sides & GDX_SIDE_V1));
}

/* The composite's workspace words and the projection block, put back and
** freed on every path. */
struct CompositeGuard {
  gdx_approx_ws *ws;
  int depth;
  int32_t point_type, requester;
  gdx_rect_mesh *block = nullptr;
  CompositeGuard() : ws(gdx__approx_top), depth(gdx__ApproxDepth()), point_type(ws->point_type), requester(ws->requester) {}
  ~CompositeGuard() {
    if (block && mda_FreeMemory(0, block))
      msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__ApproxOpenSurfCmpEdgCrv", __LINE__);
    if (gdx__ApproxDepth() != depth || gdx__approx_top != ws) return;
    ws->point_type = point_type;
    ws->requester = requester;
  }
};

/* The normalised parameters of the parameter curve's own approximation,
** in a nested workspace whose tolerance is the surface's parameter step
** of the model-space tolerance. */
MSG_ID CurveParms(MDA_PTR surface, MDA_PTR parm, std::vector<double> *ts) {
  const int depth = gdx__ApproxDepth();
  MSG_ID st = gdx__PushApproxWorkspaceCopy();
  if (st) return st;
  st = gdx__UseSurfaceParmStep(surface);
  if (!st) st = gdx_ApproxCurveEntity(0, parm);
  if (st && !gdx__IsApproxWarning(st)) {
    gdx__PopApproxTo(depth);
    return st;
  }
  const gdx_approx_ws *ws = gdx__approx_top;
  try {
    ts->reserve((size_t)ws->count + 1);
  } catch (const std::bad_alloc &) {
    gdx__PopApproxTo(depth);
    return gdx__NoMemory();
  }
  for (int i = 0; i < ws->count; i++) {
    const double t = ws->parms ? ws->parms[i][0] : 0.0;
    if (ts->empty() || t > ts->back() + PARM_SPACE_PNT_TOL) ts->push_back(t);
  }
  gdx__PopApproxTo(depth);
  return 0;
}

/* The parameter curve's pair at t, normalised over the range. */
MSG_ID ParmPair(MDA_PTR surface, const double r[4], MDA_PTR parm, double t, double uv[2]) {
  double P[3];
  return gdx__EvalCurveOnSurf(GDX_PARM_NORMALISED, surface, r, parm, t, uv, P);
}

}  // namespace

MSG_ID gdx__CompEdgeSurfaceOpen(const gdx_comp_edge_curve *cec, bool *open) {
  *open = false;
  if (cec->num_of_edge_curves < 1 || !cec->surf_curves) return gdx__Error(GDX_BADDATA);
  MDA_PTR surface = 0;
  int cu = 0, cv = 0;
  MSG_ID st = SurfaceOf(cec->surf_curves[0].edge_curve, &surface);
  if (!st) st = gdx_GetSurfaceClosed(0, surface, &cu, &cv);
  if (!st) *open = !cu && !cv;
  return st;
}

MSG_ID gdx__ApproxOpenSurfCmpEdgCrv(int flags, const gdx_comp_edge_curve *cec, double *deviation) {
  *deviation = 0.0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const int n = cec->num_of_edge_curves;
  if (n < 1) return 0;
  if (!cec->surf_curves) return gdx__Error(GDX_BADDATA);
  gdx_approx_ws *ws = gdx__approx_top;
  const int start = ws->count, runs = ws->run_count;
  MDA_PTR surface = 0;
  double r[4];
  int sides = 0;
  MSG_ID st = SurfaceOf(cec->surf_curves[0].edge_curve, &surface);
  if (!st) st = gdx_GetSurfaceParmRange(0, surface, r);
  if (!st) st = gdx_GetSurfaceDegenerateSides(0, surface, &sides);
  if (st) return st;
  const int model = MDA_PTR_MODEL(surface);
  CompositeGuard guard;
  ws->point_type = GDX_POINTS_AND_PARMS;
  const bool loop = (flags & 0x400) != 0;

  for (int i = 0; i < n; i++) {
    ws = gdx__approx_top;
    const gdx_surf_curve &sc = cec->surf_curves[i];
    gdx_loop_member m;
    if ((st = gdx__ReadLoopMember(sc.edge_curve, &m))) return st;
    if (!m.model && !m.parm) return gdx__Error(GDX_BADDATA);
    const bool inherited = ws->settings && ws->settings->inherited;
    const bool by_model = (m.prefers_model && m.model && inherited) || !m.parm;
    /* A member starting where the last one ended: the joint once. */
    if (i >= 1 && ws->count > start) {
      double S[3];
      if (m.model && (m.prefers_model || by_model)) {
        gdx_point Q;
        st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, m.model, sc.sense ? 0.0 : 1.0, 0, &Q);
        for (int c = 0; c < 3; c++) S[c] = Q[c];
      } else {
        double uv[2];
        st = gdx__EvalCurveOnSurf(GDX_PARM_NORMALISED, surface, r, m.parm, 0.0, uv, S);
      }
      if (st) return st;
      const int last = ws->count - 1;
      if (mth_Distance(3, S, ws->points[last]) < MODEL_SPACE_PNT_TOL &&
          !(ws->parms && OnCollapsedSide(ws->parms[last], sides))) {
        ws->count--;
        ws->merge_at = -1;
      }
    }
    ws->run_count = runs;
    const int first = ws->count;
    if (!by_model) {
      std::vector<double> ts;
      if ((st = CurveParms(surface, m.parm, &ts))) return st;
      if (ts.empty()) return gdx__Error(GDX_BADDATA);
      if (loop && i == n - 1) {
        /* The loop's end must reach its start: else the curve's end too. */
        double ref[2], end[2], A[3], B[3];
        ws = gdx__approx_top;
        if (n == 1) {
          st = ParmPair(surface, r, m.parm, ts.front(), ref);
        } else {
          ref[0] = ws->parms[start][0];
          ref[1] = ws->parms[start][1];
        }
        if (!st) st = ParmPair(surface, r, m.parm, ts.back(), end);
        if (!st) st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, ref[0], ref[1], A);
        if (!st) st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, end[0], end[1], B);
        if (st) return st;
        if (mth_Distance(3, A, B) > MODEL_SPACE_PNT_TOL && ts.back() != 1.0) ts.push_back(1.0);
      }
      const int32_t requester = gdx__approx_top->requester;
      gdx__approx_top->requester = 0;
      st = gdx__SampleParmCurveOnSurf(1, surface, m.parm, ts.data(), (int)ts.size());
      if (gdx__ApproxDepth() == guard.depth) gdx__approx_top->requester = requester;
      if (st) return st;
    } else {
      double d = 0.0;
      if ((st = gdx__ProjectModelCurveToSurf(0, model, surface, &guard.block, m.model, &d))) return st;
      /* The largest distance over every member, not the last one's. */
      *deviation = std::fmax(*deviation, d);
      if (!sc.sense) {
        ws = gdx__approx_top;
        /* The run end just appended stays at the point count. */
        gdx__ReverseApproxPnts(first);
      }
    }
    gdx__approx_top->point_type = GDX_POINTS_AND_PARMS;
  }
  ws = gdx__approx_top;
  if (loop && ws->count > start) {
    if (OnCollapsedSide(ws->parms[ws->count - 1], sides)) {
      if ((st = gdx__EnsureApproxCapacity(0, 1))) return st;
      ws = gdx__approx_top;
      gdx__StorePnt(ws, ws->points[start]);
    }
    for (int c = 0; c < 2; c++) ws->parms[ws->count - 1][c] = ws->parms[start][c];
  }
  /* One run over the whole composite. */
  ws->run_count = runs;
  return gdx__EndApproxRun();
}

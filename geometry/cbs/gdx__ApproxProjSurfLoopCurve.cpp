/*
** gdx__ApproxProjSurfLoopCurve.cpp -- the model-space road of a composite
** edge curve on a surface closed in u or v: each member's model curve
** approximated, every point projected onto the surface from the pair
** before it and carried across the seams, a pole stored twice with the
** free parameter it arrives and leaves with, nearly straight runs of
** pairs straightened, and the whole run closed and settled.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

namespace {

/* The workspace words the road changes, put back, and the projection
** block freed, on every path (the words only while the workspace is the
** one found: a failed growth pops it). */
struct LoopGuard {
  gdx_approx_ws *ws;
  int depth;
  int32_t point_type, requester, run_count, run_start;
  gdx_rect_mesh *block = nullptr;
  LoopGuard()
      : ws(gdx__approx_top), depth(gdx__ApproxDepth()), point_type(ws->point_type), requester(ws->requester),
        run_count(ws->run_count), run_start(ws->run_start) {}
  bool Alive() const { return gdx__ApproxDepth() == depth && gdx__approx_top == ws; }
  ~LoopGuard() {
    if (block && mda_FreeMemory(0, block))
      msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__ApproxProjSurfLoopCurve", __LINE__);
    if (!Alive()) return;
    ws->point_type = point_type;
    ws->requester = requester;
    ws->run_count = run_count;
    ws->run_start = run_start;
  }
  LoopGuard(const LoopGuard &) = delete;
  LoopGuard &operator=(const LoopGuard &) = delete;
};

MSG_ID ModelCurveOf(MDA_PTR edge, MDA_PTR *curve) {
  return gdx__WithLocked(edge, GDX_ENTITYNOTCURVE, "gdx__ApproxProjSurfLoopCurve", __LINE__, [&](void *rec) {
    const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
    if (e->hdr.dtf != GDX_EDGE_CURVE || !e->mod_curve) return gdx__Error(GDX_BADDATA);
    *curve = e->mod_curve;
    return (MSG_ID)0;
  });
}

/* The side bit of the collapsed side the pair lies on, or 0. */
int SideOf(const double *pr, int sides) {
  if ((sides & GDX_SIDE_V0) && pr[1] == 0.0) return GDX_SIDE_V0;
  if ((sides & GDX_SIDE_V1) && pr[1] == 1.0) return GDX_SIDE_V1;
  if ((sides & GDX_SIDE_U0) && pr[0] == 0.0) return GDX_SIDE_U0;
  if ((sides & GDX_SIDE_U1) && pr[0] == 1.0) return GDX_SIDE_U1;
  return 0;
}

double Snap(double x, double tol) { return std::fabs(x) <= tol ? 0.0 : std::fabs(x - 1.0) <= tol ? 1.0 : x; }

/* A carried value back in the range, for a projection's start. */
double Reduced(double x) { return x - std::floor(x); }

}  // namespace

MSG_ID gdx__ApproxProjSurfLoopCurve(int, MDA_PTR surface, const gdx_comp_edge_curve *cec, int *seam_u, int *seam_v,
                                    double *deviation) {
  *seam_u = *seam_v = 0;
  *deviation = 0.0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const int members = cec->num_of_edge_curves;
  if (members < 1) return 0;
  if (!cec->surf_curves) return gdx__Error(GDX_BADDATA);
  int closed[2], sides = 0;
  MSG_ID st = gdx_GetSurfaceClosed(0, surface, &closed[0], &closed[1]);
  if (!st) st = gdx_GetSurfaceDegenerateSides(0, surface, &sides);
  if (st) return st;
  const int model = MDA_PTR_MODEL(surface);
  const double d0 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL == 0.0 ? PNT_PROJ_TOL : MODEL_SPACE_PNT_TOL;
  const double joint_sq = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL, snap = 100.0 * PARM_SPACE_PNT_TOL;
  /* The free coordinate along a collapsed side: u along a side of v. */
  const int free_c = (sides & (GDX_SIDE_V0 | GDX_SIDE_V1)) ? 0 : 1;
  LoopGuard guard;
  gdx_approx_ws *ws = gdx__approx_top;
  const int start = ws->count;
  ws->requester = 0;
  double prev[2] = {-1.0, -1.0}, max_d2 = 0.0;
  bool on_side = false;

  for (int m = 0; m < members; m++) {
    const gdx_surf_curve &sc = cec->surf_curves[m];
    MDA_PTR curve = 0;
    if ((st = ModelCurveOf(sc.edge_curve, &curve))) return st;
    ws = gdx__approx_top;
    const int first = ws->count;
    ws->point_type = GDX_POINTS_ONLY;
    ws->run_start = first;
    st = gdx_ApproxCurveEntity(0, curve);
    if (!guard.Alive()) return st;
    ws->run_count = guard.run_count;
    ws->point_type = GDX_POINTS_ONLY;
    if (st && !gdx__IsApproxWarning(st)) return st;
    int closed_curve = 0;
    if ((st = gdx_IsCurveClosed(0, curve, &closed_curve))) return st;
    if (ws->count == first) continue;
    /* A member against its curve is turned round, unless it already
    ** starts where the loop stands (a sense byte that disagrees with the
    ** loop is not trusted over the points). */
    const bool meets = first > start && mth_DistanceSq(3, ws->points[first], ws->points[first - 1]) <= joint_sq;
    if (!sc.sense && !(members > 1 && !closed_curve && meets)) gdx__ReverseApproxPnts(first);
    /* The joint once. */
    int from = first;
    if (first > start && mth_DistanceSq(3, ws->points[first], ws->points[first - 1]) <= joint_sq) from++;
    const int n = ws->count - from;
    gdx__Temp<gdx_point> copy;
    if (!copy.Alloc((size_t)n)) return gdx__ApproxNoMemory();
    for (int i = 0; i < n; i++)
      for (int c = 0; c < 3; c++) copy.p[i][c] = ws->points[from + i][c];
    ws->count = first;
    ws->merge_at = -1;
    if ((st = gdx__AllocUVBuffer())) return st;
    ws = gdx__approx_top;

    for (int i = 0; i < n; i++) {
      const bool last_of_loop = m == members - 1 && i == n - 1;
      bool closing = false;
      if (last_of_loop && ws->count > start + 1 && mth_DistanceSq(3, copy.p[i], ws->points[start]) <= d0 * d0) {
        prev[0] = Reduced(ws->parms[start][0]);
        prev[1] = Reduced(ws->parms[start][1]);
        closing = true;
      }
      double Q[3], u, v;
      const int f = prev[0] < 0.0 || prev[1] < 0.0 ? GDX_PARM_NORMALISED | GDX_PROJ_SAMPLE : GDX_PARM_NORMALISED;
      st = gdx_ProjectPointSurface(f, model, surface, &guard.block, copy.p[i], prev[0], prev[1], 10, Q, &u, &v);
      /* A projection that did not converge keeps its nearest point. */
      if (st && st != GDX_NOCONVERGE) return st;
      const bool missed = st == GDX_NOCONVERGE;
      if ((st = gdx__EnsureApproxCapacity(0, 2))) return st;
      ws = gdx__approx_top;
      max_d2 = std::fmax(max_d2, mth_DistanceSq(3, Q, copy.p[i]));
      const int k = ws->count;
      gdx__StorePnt(ws, Q);
      ws->merge_at = -1;
      gdx_pair &pr = ws->parms[k];
      pr[0] = Snap(u, snap);
      pr[1] = Snap(v, snap);
      int count = ws->count;
      const bool arrives = !on_side && SideOf(pr, sides);
      if (arrives && k > start) pr[free_c] = ws->parms[k - 1][free_c];
      if (!arrives && (st = gdx__CarryLoopSeam(0, closed[0], closed[1], 0, 0, start, &count, seam_u, seam_v)))
        return st;
      if (arrives) {
        on_side = true;
      } else if (on_side) {
        on_side = false;
        const int side = SideOf(ws->parms[k - 1], sides);
        if (k - 1 == start) {
          /* The loop starts on the side: it leaves with this pair's value. */
          ws->parms[start][free_c] = pr[free_c];
        } else if (side && !closing) {
          /* The side's point again, leaving with this pair's free value. */
          for (int c = 0; c < 3; c++) ws->points[k + 1][c] = ws->points[k][c];
          ws->parms[k + 1][0] = pr[0];
          ws->parms[k + 1][1] = pr[1];
          for (int c = 0; c < 3; c++) ws->points[k][c] = ws->points[k - 1][c];
          ws->parms[k][1 - free_c] = ws->parms[k - 1][1 - free_c];
          ws->count++;
        }
      }
      const double *now = ws->parms[ws->count - 1];
      prev[0] = Reduced(now[0]);
      prev[1] = Reduced(now[1]);
      if (missed) {
        prev[0] = 0.0;
        prev[1] = -1.0;
      }
    }
    if ((st = gdx__StraightenLoopRun(0, surface, closed[0], closed[1], first > start ? first - 1 : start,
                                     PARM_SPACE_PNT_TOL)))
      return st;
  }
  if ((st = gdx__SettleProjectedLoopRun(2, surface, start, seam_u, seam_v, &guard.block))) return st;
  *deviation = max_d2 > 0.0 ? std::sqrt(max_d2) : 0.0;
  ws = gdx__approx_top;
  ws->run_count = guard.run_count;
  ws->run_start = start;
  if ((st = gdx__EndApproxRun())) return st;
  guard.run_count = ws->run_count;
  return 0;
}

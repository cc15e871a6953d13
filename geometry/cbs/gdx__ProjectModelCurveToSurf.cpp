/*
** gdx__ProjectModelCurveToSurf.cpp -- a model-space curve lying on a
** surface turned into one run of workspace points with their normalised
** (u, v): the curve approximated, each point projected onto the surface
** from the pair before it, a point on a collapsed side (a pole, an apex)
** stored twice with the free parameter it arrives and leaves with, and
** pairs kept continuous across a closed surface's seam.
*/
#include <cmath>

#include "geometry/cbs/gdx_loop.h"
#include "geometry/workspace/gdx_workspace.h"
#include "toolkit/mth/mth.h"

namespace {

/* The workspace words the projection changes, put back on every path
** (unless a failed growth popped the workspace meanwhile). */
struct WordsGuard {
  gdx_approx_ws *ws;
  int depth;
  int32_t point_type, requester, run_count, run_start, bounded;
  WordsGuard()
      : ws(gdx__approx_top), depth(gdx__ApproxDepth()), point_type(ws->point_type), requester(ws->requester),
        run_count(ws->run_count), run_start(ws->run_start),
        bounded(ws->settings ? ws->settings->bounded_surf_mode : 0) {}
  bool Alive() const { return gdx__ApproxDepth() == depth && gdx__approx_top == ws; }
  /* After the curve's approximation: its run ends dropped. */
  void Restore() const {
    ws->point_type = point_type;
    ws->requester = requester;
    ws->run_count = run_count;
    if (ws->settings) ws->settings->bounded_surf_mode = bounded == 1 ? 1 : 0;
  }
  ~WordsGuard() {
    if (!Alive()) return;
    Restore();
    ws->run_start = run_start;
  }
};

/* The side of the collapsed sides the pair lies on (its bit), or 0. */
int SideOf(const double *pair, int sides) {
  if ((sides & GDX_SIDE_V0) && pair[1] == 0.0) return GDX_SIDE_V0;
  if ((sides & GDX_SIDE_V1) && pair[1] == 1.0) return GDX_SIDE_V1;
  if ((sides & GDX_SIDE_U0) && pair[0] == 0.0) return GDX_SIDE_U0;
  if ((sides & GDX_SIDE_U1) && pair[0] == 1.0) return GDX_SIDE_U1;
  return 0;
}

double Snap(double x) {
  const double tol = PARM_SPACE_PNT_TOL;
  return std::fabs(x) <= tol ? 0.0 : std::fabs(x - 1.0) <= tol ? 1.0 : x;
}

/* Room for one more point at index i: later points and pairs move up. */
MSG_ID InsertAt(int i) {
  MSG_ID st = gdx__EnsureApproxCapacity(0, 1);
  if (st) return st;
  gdx_approx_ws *ws = gdx__approx_top;
  for (int k = ws->count; k > i; k--) {
    for (int c = 0; c < 3; c++) ws->points[k][c] = ws->points[k - 1][c];
    for (int c = 0; c < 2; c++) ws->parms[k][c] = ws->parms[k - 1][c];
  }
  ws->count++;
  ws->merge_at = -1;
  return 0;
}

/* Seam values of coordinate c (0: u, 1: v) at workspace index i > 0 on a
** surface closed in it. */
void AcrossSeam(gdx_pair *pr, int i, int c) {
  if (std::fabs(pr[i][c] - pr[i - 1][c]) > 0.5) {
    if (i == 1 && pr[1][c] > 0.0 && pr[1][c] < 1.0 && pr[1][c] != 0.5)
      pr[0][c] = pr[1][c];
    else
      pr[i][c] = pr[i - 1][c];
  }
}

/* A pair exactly on the seam takes the end its neighbours lie at. */
void SeamValue(gdx_pair *pr, int i, int c) {
  const int o = 1 - c;
  const double x = pr[i][c];
  if (x != 0.0 && x != 1.0) return;
  if (pr[i - 1][c] == x && ((x == 0.0 && pr[i - 1][o] < pr[i][o]) || (x == 1.0 && pr[i][o] < pr[i - 1][o]))) {
    int k = i - 2;
    while (k >= 0 && pr[k][c] == x) k--;
    if (!(k >= 0 && std::fabs(pr[k][c] - x) <= 0.5)) {
      pr[i - 1][c] = 1.0 - pr[i - 1][c];
      pr[i][c] = pr[i - 1][c];
    }
  }
  if ((pr[i - 1][c] == 0.0 && pr[i][c] == 1.0) || (pr[i - 1][c] == 1.0 && pr[i][c] == 0.0)) pr[i][c] = pr[i - 1][c];
}

}  // namespace

MSG_ID gdx__ProjectModelCurveToSurf(int, int model, MDA_PTR surface, gdx_rect_mesh **block, MDA_PTR curve,
                                    double *deviation) {
  *deviation = 0.0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  int closed_uv[2], sides;
  MSG_ID st = gdx_GetSurfaceClosed(0, surface, &closed_uv[0], &closed_uv[1]);
  if (!st) st = gdx_GetSurfaceDegenerateSides(0, surface, &sides);
  if (st) return st;
  const double d0 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL == 0.0 ? PNT_PROJ_TOL : MODEL_SPACE_PNT_TOL;
  WordsGuard guard;
  gdx_approx_ws *ws = gdx__approx_top;
  const int first = ws->count;
  ws->point_type = GDX_POINTS_ONLY;
  ws->requester = 0;
  ws->run_start = first;
  if (ws->settings) ws->settings->bounded_surf_mode = 0;
  st = gdx_ApproxCurveEntity(0, curve);
  if (!guard.Alive()) return st;
  guard.Restore();
  if (st && !gdx__IsApproxWarning(st)) return st;
  if ((st = gdx__AllocUVBuffer())) return st;

  double prev[2] = {-1.0, -1.0}, max_d2 = 0.0;
  bool closed = false, on_side = false;
  for (int i = first; i < ws->count; i++) {
    ws = gdx__approx_top;
    gdx_pair *pr = ws->parms;
    const bool last = i == ws->count - 1;
    if (last && i - first > 1 && mth_DistanceSq(3, ws->points[first], ws->points[i]) <= d0 * d0) {
      prev[0] = pr[first][0];
      prev[1] = pr[first][1];
      closed = true;
    }
    double Q[3], u, v;
    const int f = prev[0] < 0.0 || prev[1] < 0.0 ? GDX_PARM_NORMALISED | GDX_PROJ_SAMPLE : GDX_PARM_NORMALISED;
    st = gdx_ProjectPointSurface(f, model, surface, block, ws->points[i], prev[0], prev[1], 10, Q, &u, &v);
    if (st && st != GDX_NOCONVERGE) return st;
    const bool missed = st == GDX_NOCONVERGE;
    max_d2 = std::fmax(max_d2, mth_DistanceSq(3, Q, ws->points[i]));
    for (int c = 0; c < 3; c++) ws->points[i][c] = Q[c];
    pr[i][0] = Snap(u);
    pr[i][1] = Snap(v);
    /* The free parameter of a collapsed side: u on a side of v, else v. */
    const int free_c = (sides & (GDX_SIDE_V0 | GDX_SIDE_V1)) ? 0 : 1;
    if (!on_side) {
      if (SideOf(pr[i], sides)) {
        if (i > first) pr[i][free_c] = pr[i - 1][free_c];
        on_side = true;
      }
    } else {
      on_side = false;
      const int side = SideOf(pr[i - 1], sides);
      if (i == first + 1) {
        pr[i - 1][free_c] = pr[i][free_c];
      } else if (!(last && closed) && side) {
        /* The side's point again, leaving with this pair's free value. */
        if ((st = InsertAt(i))) return st;
        ws = gdx__approx_top;
        pr = ws->parms;
        for (int c = 0; c < 3; c++) ws->points[i][c] = ws->points[i - 1][c];
        pr[i][0] = pr[i + 1][0];
        pr[i][1] = pr[i + 1][1];
        /* On the side the point lies on (the incoming pair's). */
        pr[i][1 - free_c] = pr[i - 1][1 - free_c];
        i++;
      }
    }
    prev[0] = pr[i][0];
    prev[1] = pr[i][1];
    for (int c = 0; c < 2; c++)
      if (closed_uv[c] && i > 0) AcrossSeam(pr, i, c);
    if (missed) {
      prev[0] = 0.0;
      prev[1] = -1.0;
    }
    for (int c = 0; c < 2; c++)
      if (closed_uv[c] && i > 0) SeamValue(pr, i, c);
  }
  ws = gdx__approx_top;
  const int last = ws->count - 1;
  if (closed && std::hypot(ws->parms[first][0] - ws->parms[last][0], ws->parms[first][1] - ws->parms[last][1]) > ZERO_TOL) {
    if (!on_side) {
      for (int c = 0; c < 3; c++) ws->points[first][c] = ws->points[last][c];
      for (int c = 0; c < 2; c++) ws->parms[first][c] = ws->parms[last][c];
    } else {
      if ((st = gdx__EnsureApproxCapacity(0, 1))) return st;
      ws = gdx__approx_top;
      gdx__StorePnt(ws, ws->points[first]);
      for (int c = 0; c < 2; c++) ws->parms[ws->count - 1][c] = ws->parms[first][c];
    }
  }
  /* A value at a seam end that jumps from its neighbour goes to the other
  ** end. */
  for (int c = 0; c < 2; c++) {
    if (!closed_uv[c]) continue;
    for (int i = first + 1; i < ws->count; i++) {
      double &x = ws->parms[i][c];
      if ((std::fabs(x) <= PARM_SPACE_PNT_TOL || std::fabs(x - 1.0) <= PARM_SPACE_PNT_TOL) &&
          std::fabs(x - ws->parms[i - 1][c]) > 0.5)
        x = 1.0 - x;
    }
    if (closed_uv[0] && closed_uv[1]) continue;
    break;
  }
  *deviation = max_d2 > 0.0 ? std::sqrt(max_d2) : 0.0;
  ws->run_start = first;
  if ((st = gdx__EndApproxRun())) return st;
  guard.run_count = ws->run_count;
  return 0;
}

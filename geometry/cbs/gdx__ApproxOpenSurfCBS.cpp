/*
** gdx__ApproxOpenSurfCBS.cpp -- a curve bounded surface on an open base
** approximated: the strips under bounded-surface mode 1; a plane bounded
** by one quadrilateral as straight lines between its sides; otherwise
** the base's iso-lines clipped to the region, then the loops.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"
#include "toolkit/mda/mda.h"

namespace {

/* U lines and then V lines of m points across the quadrilateral P0 P1 P2
** P3, model points only. */
MSG_ID QuadLines(const gdx_point *P) {
  gdx_approx_ws *ws = gdx__approx_top;
  const int U = ws->u_mesh >= 2 ? ws->u_mesh : 2, V = ws->v_mesh >= 2 ? ws->v_mesh : 2;
  const int m = ws->method == GDX_APPROX_NUM_POINTS ? gdx__SettingsCount(false, false) : 2;
  MSG_ID st = gdx__ReserveApproxPnts((int64_t)(U + V) * m);
  for (int dir = 0; !st && dir < 2; dir++)
    for (int i = 0, n = dir ? V : U; !st && i < n; i++) {
      const double s = gdx__StepParm(0.0, 1.0, i, n);
      ws = gdx__approx_top;
      for (int j = 0; j < m; j++) {
        const double t = gdx__StepParm(0.0, 1.0, j, m);
        double X[3];
        for (int k = 0; k < 3; k++)
          X[k] = dir == 0 ? s * (t * P[2][k] + (1 - t) * P[3][k]) + (1 - s) * (t * P[1][k] + (1 - t) * P[0][k])
                          : s * ((1 - t) * P[1][k] + t * P[2][k]) + (1 - s) * (t * P[3][k] + (1 - t) * P[0][k]);
        gdx__StorePnt(ws, X);
      }
      st = gdx__EndApproxRun();
    }
  return st;
}

/* Whether the surface is a plane. */
MSG_ID IsPlane(MDA_PTR surface, bool *plane) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx__ApproxOpenSurfCBS", __LINE__, [&](void *rec) -> MSG_ID {
    *plane = ((const gdx_header *)rec)->dtf == GDX_PLANE;
    return 0;
  });
}

}  // namespace

MSG_ID gdx__ApproxOpenSurfCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation) {
  *deviation = 0.0;
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__TessellateOpenSurfCBS(flags, record, deviation);
  if (record->implicit_outer && record->num_of_bounds <= 0) return gdx_ApproxSurfaceEntity(0, record->surf);
  gdx__SavedWorkspaceWords saved;
  gdx__HeldLoops loops;
  const MSG_ID built = gdx__OpenSurfCBSLoops(flags, record, &loops.l);
  if (built && !gdx__IsApproxWarning(built)) return built;
  cbs_loops &l = loops.l;
  *deviation = l.deviation;
  bool plane = false;
  MSG_ID st = IsPlane(record->surf, &plane);
  if (st) return st;
  if (plane && record->first_is_outer && !record->implicit_outer && record->num_of_bounds == 1 && l.counts[0] <= 5) {
    if (l.counts[0] < 4) return msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);
    st = QuadLines(l.points);
  } else {
    st = gdx__CBSGridLines(flags, record->surf, &l);
  }
  return st ? st : built;
}

/*
** gdx__approx_grid.cpp -- what the surface approximators share: room for
** a whole layout secured before the first point, points stored with
** their pairs, the rows of a grid layout and their edges, and the
** parameters a curve's own approximation places its points at.
*/
#include <cmath>

#include "geometry/gdx_int.h"

MSG_ID gdx__ReserveApproxPnts(int64_t n) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (n < 0 || ws->count + n > gdx__approx_max_points) return msg_Issue(0, GDX_TOOMANYPNTS, GDX__ERROR);
  MSG_ID st = gdx__EnsureApproxCapacity(0, (int)n);
  if (st) return st;
  ws = gdx__approx_top;
  if ((ws->point_type == 1 || ws->point_type == 2) && !ws->parms) return gdx__AllocUVBuffer();
  return 0;
}

MSG_ID gdx__ReserveApproxEdges(int64_t n) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (n < 0 || ws->edge_count + n > INT32_MAX / 2) return msg_Issue(0, GDX_TOOMANYPNTS, GDX__ERROR);
  MSG_ID st = ws->edges ? 0 : gdx__AllocApproxMeshBuffers();
  while (!st && gdx__approx_top->edge_count + n > gdx__approx_top->edge_cap)
    st = gdx__GrowApproxMeshBuffers();
  return st;
}

int gdx__SettingsCount(bool second, bool pnts_per_seg) {
  const gdx_approx_settings *s = gdx__approx_top->settings;
  int n = 2;
  if (s)
    n = pnts_per_seg ? (second ? s->pnts_per_seg2 : s->pnts_per_seg)
                     : (second ? s->num_points2 : s->num_points);
  return n >= 2 ? n : 2;
}

void gdx__PutSurfPnt(const double p[3], double u, double v, double u0, double v0, double u1,
                     double v1) {
  gdx__StorePnt(gdx__approx_top, p);
  /* The pair buffer exists whenever pairs are asked for (made with the
  ** room), so the store cannot fail. */
  gdx__StoreApproxUV(u, v, u0, v0, u1, v1);
}

MSG_ID gdx__GridRows::Row(int32_t first) {
  const int32_t n = gdx__approx_top->count - first;
  if (e >= 0 && n != len) return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__EndApproxRun();
  if (st) return st;
  if (e >= 0) {
    for (int32_t k = 0; k < n; k++)
      if ((st = gdx__AddApproxEdge(e + k, first + k))) return st;
    if ((st = gdx__EndApproxEdgeGroup())) return st;
  }
  e = first;
  len = n;
  return 0;
}

MSG_ID gdx__CurveApproxParms(MDA_PTR curve, double **T, int *n) {
  *T = nullptr;
  *n = 0;
  const int depth = gdx__ApproxDepth();
  MSG_ID st = gdx__PushApproxWorkspaceCopy();
  if (!st) {
    gdx__approx_top->requester = 0;
    st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
  }
  /* A gap of the curve (a warning) does not change where its points lie. */
  if (!st && (st = gdx_ApproxCurveEntity(0, curve)) && gdx__IsApproxWarning(st)) st = 0;
  double *list = nullptr;
  int m = 0;
  bool no_memory = false;
  if (!st) {
    const gdx_approx_ws *ws = gdx__approx_top;
    if (!ws->parms || ws->count < 1) {
      st = gdx__Error(GDX_BADDATA);
    } else if (!(list = (double *)gdx__Malloc(sizeof(double) * ((size_t)ws->count + 2)))) {
      no_memory = true; /* issued once the nested workspace is gone */
    } else {
      list[m++] = 0.0;
      for (int i = 0; i < ws->count; i++) {
        const double t = ws->parms[i][0];
        if (t > list[m - 1] + ZERO_TOL && t < 1.0 - ZERO_TOL) list[m++] = t;
      }
      list[m++] = 1.0;
    }
  }
  gdx__PopApproxTo(depth);
  if (no_memory) st = gdx__NoMemory();
  if (st) {
    gdx__Free(list);
    return st;
  }
  *T = list;
  *n = m;
  return 0;
}

MSG_ID gdx__CurveApproxPnts(MDA_PTR curve, double **T, gdx_point **pts, int *n) {
  *pts = nullptr;
  MSG_ID st = gdx__CurveApproxParms(curve, T, n);
  if (st) return st;
  gdx_point *P = (gdx_point *)gdx__Malloc(sizeof(gdx_point) * (size_t)*n);
  if (!P) st = gdx__NoMemory();
  for (int k = 0; !st && k < *n; k++)
    st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, (*T)[k], 0, &P[k]);
  if (st) {
    gdx__Free(P);
    gdx__Free(*T);
    *T = nullptr;
    *n = 0;
    return st;
  }
  *pts = P;
  return 0;
}

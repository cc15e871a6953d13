/*
** gdx__approx_push.cpp -- pushing and popping approximation workspaces.
**
** The workspaces form one process-wide stack whose top is the current
** workspace.  A request pushes one, the approximators append to it, the
** requester reads the result and pops it; a nested request pushes with
** GDX_APPROX_NEST and pops again on every path.
*/
#include <cstring>

#include "geometry/workspace/gdx_workspace.h"

MSG_ID gdx__NewApproxSettings(gdx_approx_settings **out) {
  *out = nullptr;
  gdx_approx_settings *s = (gdx_approx_settings *)gdx__Calloc(1, sizeof *s);
  if (!s) return gdx__NoMemory();
  s->reserved1 = 1;
  s->initial_capacity = 5000;
  s->growth = 2500;
  s->method = GDX_APPROX_TOLERANCE;
  s->num_points = s->num_points2 = 100;
  s->tolerance = 0.001;
  s->u_mesh = s->v_mesh = 5;
  s->pnts_per_seg = s->pnts_per_seg2 = 10;
  s->inherited = 1;
  s->report_off_surface = 1;
  s->remove_coincident = 1;
  *out = s;
  return 0;
}

MSG_ID gdx__PushApproxSettings(int flags, int capacity, int growth,
                               gdx_approx_settings *settings) {
  if (!(flags & GDX_APPROX_NEST)) gdx_PopApproxWorkspace();
  if (capacity > 0) settings->initial_capacity = capacity;
  if (growth >= 0) settings->growth = growth;
  return gdx__PushApproxWorkspaceRec(settings);
}

/* The workspace takes ownership of the settings once it is on the stack;
** when its own allocation fails the caller still owns them. */
MSG_ID gdx__PushApproxWorkspaceRec(gdx_approx_settings *s) {
  gdx_approx_ws *ws = (gdx_approx_ws *)gdx__Calloc(1, sizeof *ws);
  if (!ws) return gdx__NoMemory();
  ws->below = gdx__approx_top;
  gdx__approx_top = ws;

  if (s->method == GDX_APPROX_NUM_POINTS && s->num_points < 2)
    s->num_points = s->num_points2 = 2;
  if (s->method == GDX_APPROX_PNTS_PER_SEG && s->pnts_per_seg < 2)
    s->pnts_per_seg = s->pnts_per_seg2 = 2;

  ws->reserved = s->reserved1;
  ws->capacity = s->initial_capacity >= 1 ? s->initial_capacity : 5000;
  ws->growth = s->growth >= 1 ? s->growth : 2500;
  ws->tolerance = s->tolerance > 0.0 ? s->tolerance : 0.001;
  ws->tolerance_sq = ws->tolerance * ws->tolerance;
  ws->method = s->method;
  ws->u_mesh = s->u_mesh >= 2 ? s->u_mesh : 5;
  ws->v_mesh = s->v_mesh >= 2 ? s->v_mesh : 5;
  ws->merge_at = -1;

  /* A failed allocation pops the workspace; the settings are attached
  ** only afterwards, so they stay with the caller. */
  MSG_ID st = gdx__AllocApproxBuffers();
  if (st) return st;
  ws->settings = s;
  ws->valid = 1;
  ws->point_type = GDX_POINTS_ONLY;
  ws->requester = 1;
  return 0;
}

MSG_ID gdx__PushApproxWorkspaceCopy(void) {
  gdx_approx_ws *cur = gdx__approx_top;
  if (!cur) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);

  gdx_approx_stack_desc desc;
  gdx_GetApproxStackSpec(0, &desc);
  MSG_ID st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc);
  if (st) return st;

  int method = cur->method;
  if ((st = gdx_SetApproxMethod(method)) != 0) return st;
  if (method == GDX_APPROX_TOLERANCE || method == GDX_APPROX_PNTS_PER_SEG) {
    if ((st = gdx_SetApproxTolerance(cur->tolerance)) != 0) return st;
  }
  if (method == GDX_APPROX_PNTS_PER_SEG) {
    if ((st = gdx_SetApproxPntsPerSeg(cur->settings->pnts_per_seg)) != 0) return st;
  } else if (method == GDX_APPROX_NUM_POINTS || method == GDX_APPROX_NUM_POINTS_1) {
    if ((st = gdx_SetApproxNumPoints(cur->settings->num_points)) != 0) return st;
  }
  if ((st = gdx_SetApproxPointType(cur->point_type == GDX_POINTS_ONLY ? 0 : 2)) != 0) return st;
  gdx__approx_top->settings->inherited = cur->settings->inherited;
  return 0;
}

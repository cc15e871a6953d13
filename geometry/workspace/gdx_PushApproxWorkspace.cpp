/*
** gdx_PushApproxWorkspace.cpp -- pushes a workspace with default settings.
*/
#include "geometry/workspace/gdx_workspace.h"

/* capacity > 0 and growth >= 0 override the defaults (-1 keeps them);
** flag GDX_APPROX_NEST puts the workspace above the current one, without
** it the current one is replaced. */
MSG_ID gdx_PushApproxWorkspace(int flags, int capacity, int growth, int,
                               const gdx_approx_stack_desc *desc) {
  gdx_approx_settings *s;
  MSG_ID st = gdx__NewApproxSettings(&s);
  if (st) return st;
  s->parm_stack = gdx__CreateParmStack(desc);
  if (!s->parm_stack) {
    gdx__Free(s);
    return gdx__NoMemory();
  }
  st = gdx__PushApproxSettings(flags, capacity, growth, s);
  if (st) {
    gdx__DeleteParmStack(s->parm_stack);
    gdx__Free(s);
  }
  return st;
}

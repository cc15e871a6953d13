/*
** gdx__ResetApproxWorkspace.cpp -- empties the current approximation
** workspace between two samplings without popping it: its points, runs,
** edges and block lists are forgotten (their buffers kept for the next
** sampling), the buffer of work word 6 freed.
*/
#include "geometry/workspace/gdx_workspace.h"

MSG_ID gdx__ResetApproxWorkspace(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return 0;
  ws->count = ws->run_count = ws->run_start = 0;
  ws->edge_count = ws->group_count = 0;
  ws->block_index = ws->block_word = 0;
  for (int i = 0; i < 4; i++) ws->work[i] = 0;
  gdx__Free((void *)ws->work[5]);
  ws->work[5] = ws->work[6] = 0;
  ws->merge_at = -1;
  ws->requester = 1;
  ws->point_type = GDX_POINTS_ONLY;
  return 0;
}

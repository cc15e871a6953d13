/*
** gdx_PopApproxWorkspace.cpp -- pops the current approximation workspace
** and frees everything it holds.
*/
#include "geometry/workspace/gdx_workspace.h"

void gdx__FreeApproxBlocks(gdx_approx_ws *ws) {
  if (ws->block_b) {
    for (int i = 0; i < ws->block_cap && ws->block_b[i]; i++) gdx__Free(ws->block_b[i]);
    gdx__Free(ws->block_b);
    ws->block_b = nullptr;
  }
  /* List A goes even without list B: B's allocation may be what failed. */
  gdx__Free(ws->block_a);
  ws->block_a = nullptr;
  gdx__Free(ws->block_c);
  ws->block_c = nullptr;
  gdx__Free((void *)ws->work[5]);
  ws->work[5] = 0;
  ws->block_index = 0;
  ws->block_cap = 0;
  ws->block_word = 0;
}

void gdx_PopApproxWorkspace(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return;
  gdx__Free(ws->points);
  gdx__Free(ws->run_ends);
  gdx__Free(ws->parms);
  gdx__Free(ws->aux);
  gdx__Free(ws->edges);
  gdx__Free(ws->group_ends);
  gdx__FreeApproxBlocks(ws);
  ws->count = ws->capacity = ws->run_count = 0;
  if (ws->settings) {
    gdx__DeleteParmStack(ws->settings->parm_stack);
    gdx__Free(ws->settings);
  }
  gdx__approx_top = ws->below;
  gdx__Free(ws);
}

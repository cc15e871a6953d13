/*
** gdx_TermLibrary.cpp -- stops the geometry library; the last of as many
** teardowns as start-ups frees its memory and drains the workspace stack.
*/
#include "geometry/base/gdx_int.h"

/* Teardown hooks of the sub-libraries; they hold nothing to release. */
MSG_ID gdx__TermStub1(int) { return 0; }
MSG_ID gdx__TermStub2(int) { return 0; }
MSG_ID gdx__TermStub3(int) { return 0; }

MSG_ID gdx_TermLibrary(int) {
  gdx__TermStub3(0);
  gdx__TermStub2(0);
  gdx__TermStub1(0);
  if (!gdx_tolerances) return 0;
  if (--gdx_tolerances->use_count > 0) return 0;

  static const int order[4] = {0, 1, 3, 2};
  for (int i : order) {
    gdx__Free(gdx__scratch[i]);
    gdx__scratch[i] = nullptr;
  }
  gdx__Free(gdx_tolerances);
  gdx_tolerances = nullptr;

  if (gdx__approx_top) {
    msg_IssuePrint(0, GDX_APPROXNOTFREED, GDX__WARNING);
    while (gdx__approx_top) gdx_PopApproxWorkspace();
  }
  return 0;
}

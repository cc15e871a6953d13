/*
** gdx_InitLibrary.cpp -- starts the geometry library (use-counted).
*/
#include "geometry/base/gdx_int.h"

// Starts the library once and counts later starts in the tolerance block. A failed allocation
// gives back all that was taken and leaves gdx_tolerances null.
static void gdx__FreeStartUp(void) {
  for (int i = 0; i < 4; i++) {
    gdx__Free(gdx__scratch[i]);
    gdx__scratch[i] = nullptr;
  }
  gdx__Free(gdx_tolerances);
  gdx_tolerances = nullptr;
}

MSG_ID gdx_InitLibrary(int) {
  // The last teardown nulls the block but leaves the flag at 1, so both are tested and a later
  // call starts afresh.
  if (gdx__initialised == 1 && gdx_tolerances) {
    gdx_tolerances->use_count++;
    return 0;
  }
  for (int i = 0; i < 4; i++) gdx__scratch[i] = nullptr;
  gdx_tolerances = nullptr;
  msg_RegisterSet(&gdx__gdx_set);
  gdx__model_type = gdx__Definition();

  for (int i = 0; i < 4; i++) {
    gdx__scratch[i] = (double *)gdx__Malloc(GDX__SCRATCH_BYTES);
    if (!gdx__scratch[i]) {
      gdx__FreeStartUp();
      return gdx__NoMemory();
    }
  }
  gdx_tolerances = (gdx_tolerance_block *)gdx__Calloc(1, sizeof *gdx_tolerances);
  if (!gdx_tolerances) {
    gdx__FreeStartUp();
    return gdx__NoMemory();
  }
  // Must follow the allocation: without a block it returns having written nothing.
  gdx_DefaultTolerances();
  gdx__approx_top = nullptr;
  gdx_tolerances->use_count = 0;
  gdx_tolerances->reserved = 0;
  gdx__initialised = 1;

  gmp_Init(0);
  gcr_Init(0);
  gcc_Init(0);
  gdb_Init(0);
  gdx_tolerances->use_count++;
  return 0;
}

/*
** gdx_DefaultTolerances.cpp -- writes the 17 default tolerances into the
** process-wide tolerance block.
*/
#include "geometry/base/gdx_int.h"

void gdx_DefaultTolerances(void) {
  if (!gdx_tolerances) return; /* not started: there is no block to fill */
  for (int i = 0; i < GDX_TOL_COUNT; i++) gdx_tolerances->tol[i] = gdx_tolerance_defaults[i];
}

/*
** gdx__FreeCoefArray3.cpp -- gives back an array of gdx__AllocCoefArray3:
** the values, then the row table, then the plane table.
*/
#include "geometry/splines/gdx_splines.h"

void gdx__FreeCoefArray3(double ***a) {
  if (!a) return;
  gdx__Free(a[0][0]);
  gdx__Free(a[0]);
  gdx__Free(a);
}

/*
** gdx__GetPolylineBreakParms.cpp -- the break parameters of a polyline:
** its inner vertices 1, 2, ..., num_of_pnts - 2, those strictly inside
** (t0, t1).
*/
#include "geometry/curves/gdx_curves.h"

MSG_ID gdx__GetPolylineBreakParms(const gdx_polyline *p, double t0, double t1, double **parms,
                                  int *count) {
  const int inner = p->num_of_pnts - 2;
  if (inner < 1) return gdx__HandBreakParms(nullptr, 0, t0, t1, parms, count);
  double *v = (double *)gdx__Malloc(sizeof(double) * (size_t)inner);
  if (!v) return gdx__NoMemory();
  for (int i = 0; i < inner; i++) v[i] = i + 1.0;
  MSG_ID st = gdx__HandBreakParms(v, inner, t0, t1, parms, count);
  gdx__Free(v);
  return st;
}

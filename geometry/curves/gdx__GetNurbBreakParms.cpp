/*
** gdx__GetNurbBreakParms.cpp -- the break parameters of a NURB curve: its
** distinct interior knots (a run within KNOT_TOL counted once, at its
** first value) strictly inside (t0, t1) and inside the knot range.
*/
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__GetNurbBreakParms(int, const gdx_nurb_curve *c, double t0, double t1, double **parms,
                              int *count) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  int K;
  double *D;
  int *mult;
  if ((st = gdx__GetKnotMultiplicities(0, c->num_of_knots, c->knots, &K, &D, &mult))) return st;
  gdx__Free(mult);
  const double lo = c->knots[c->degree], hi = c->knots[c->num_of_ctrl_pts];
  st = gdx__HandBreakParms(D, K, t0 > lo ? t0 : lo, t1 < hi ? t1 : hi, parms, count);
  gdx__Free(D);
  return st;
}

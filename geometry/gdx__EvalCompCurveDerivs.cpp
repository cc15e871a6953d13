/*
** gdx__EvalCompCurveDerivs.cpp -- point and derivatives of a composite
** curve: the member that holds the parameter, evaluated at its own
** parameter.  trans_code takes no part in evaluation.
*/
#include "geometry/gdx_int.h"

/* The side a reversed curve is evaluated from: the piece that ends at t
** on the reversed curve starts there on the curve itself. */
int gdx__ReversedSide(int flags) {
  return (flags & GDX__LEFT) ? flags & ~GDX__LEFT : flags | GDX_PARM_LEFT;
}

MSG_ID gdx__EvalCompCurveDerivs(int flags, const gdx_comp_curve *c, double t, int n,
                                gdx_point *out) {
  if (n < 0) return gdx__Error(GDX_BADDATA);
  MDA_PTR member;
  double local;
  int i;
  MSG_ID st = gdx__LocateCompCurveParm(flags, c, t, &member, &local, &i);
  if (st) return st;
  const bool reversed = c->sense && c->sense[i] == 0;
  if ((st = gdx_EvalCurveDerivs(reversed ? gdx__ReversedSide(flags) : flags, member, local, n, out)))
    return st;
  if (reversed)
    for (int k = 1; k <= n; k += 2)
      for (int c3 = 0; c3 < 3; c3++) out[k][c3] = -out[k][c3];
  return 0;
}

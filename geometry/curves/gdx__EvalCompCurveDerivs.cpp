/*
** gdx__EvalCompCurveDerivs.cpp -- point and derivatives of a composite
** curve: the member that holds the parameter, evaluated at its own
** parameter.  trans_code takes no part in evaluation.
*/
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"

/* The side a reversed curve is evaluated from: the piece that ends at t
** on the reversed curve starts there on the curve itself. */
static int gdx__ReversedSide(int flags) {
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
  /* A composite reads flag 4 only; its members get the side it chose. */
  const bool reversed = c->sense && c->sense[i] == 0;
  const int side = flags & ~GDX_PARM_LEFT_V;
  if ((st = gdx_EvalCurveDerivs(reversed ? gdx__ReversedSide(side) : side, member, local, n, out)))
    return st;
  if (reversed)
    for (int k = 1; k <= n; k += 2)
      for (int x = 0; x < 3; x++) out[k][x] = -out[k][x];
  return 0;
}

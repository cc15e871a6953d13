/*
** gdx__GetSplineBreakParms.cpp -- the break parameters of a parametric
** spline curve: those of its NURB form, which keeps a breakpoint as a
** knot only where the segments do not join smoothly.
*/
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__GetSplineBreakParms(const gdx_spline_curve *s, double t0, double t1, double **parms,
                                int *count) {
  if (s->nsegs < 1) return gdx__HandBreakParms(nullptr, 0, t0, t1, parms, count);
  gdx_nurb_curve *nurb;
  MSG_ID st = gdx__ParmSplToNurbCurve(0, gdx__RecordModel(s), s, MODEL_SPACE_PNT_TOL, &nurb);
  if (st) return st;
  st = gdx__GetNurbBreakParms(0, nurb, t0, t1, parms, count);
  gdx__FreeRecord(nurb);
  return st;
}

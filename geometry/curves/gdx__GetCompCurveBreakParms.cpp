/*
** gdx__GetCompCurveBreakParms.cpp -- the break parameters of a composite
** curve: each member's own (over the member's whole range) placed where
** the member lies in the composite's parameter, mirrored for a member of
** sense 0, and the joints between members; those strictly inside
** (t0, t1).  A member's length in the composite is its parm_range entry
** when the record has them, else its own range's, as the evaluator takes
** it.
*/
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/curves/gdx_curves.h"

MSG_ID gdx__GetCompCurveBreakParms(const gdx_comp_curve *c, double t0, double t1, double **parms,
                                   int *count) {
  double range[2];
  MSG_ID st = gdx__GetCompCurveParmRange(0, c, range);
  if (st) return st;
  std::vector<double> all;
  try {
    double s = range[0];
    for (int i = 0; i < c->num_of_curves; i++) {
      double r[2];
      if ((st = gdx_GetCurveParmRange(0, c->curves[i], r))) return st;
      const double length = c->parm_range ? c->parm_range[i] : r[1] - r[0];
      const bool mirrored = c->sense && c->sense[i] == 0;
      double *member;
      int n;
      if ((st = gdx__GetCurveBreakParms(0, c->curves[i], r[0], r[1], &member, &n))) return st;
      const std::unique_ptr<double, decltype(&std::free)> hold(member, &std::free);
      for (int k = 0; k < n; k++) all.push_back(mirrored ? s + (r[1] - member[k]) : s + (member[k] - r[0]));
      s += length;
      if (i + 1 < c->num_of_curves) all.push_back(s);
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  return gdx__HandBreakParms(all.data(), (int)all.size(), t0, t1, parms, count);
}

/*
** gdx__MakeNurbCurvesCompatible.cpp -- gives NURB curves one parameter
** range, one degree and one knot vector (records changed in place, shapes
** kept): reparametrised onto [0, 1] when their ranges differ, raised to
** the highest degree, then refined with the knots each lacks.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__MakeNurbCurvesCompatible(int flags, int count, gdx_nurb_curve **curves) {
  (void)flags;
  if (count < 1 || !curves) return gdx__Error(GDX_BADDATA);
  MSG_ID st;
  for (int i = 0; i < count; i++)
    if ((st = gdx__CheckNurbEntry(curves[i]))) return st;
  const gdx_nurb_curve *c0 = curves[0];
  bool differ = false;
  for (int i = 1; i < count; i++)
    differ |= curves[i]->knots[0] != c0->knots[0] ||
              curves[i]->knots[curves[i]->num_of_knots - 1] != c0->knots[c0->num_of_knots - 1];
  if (differ)
    for (int i = 0; i < count; i++)
      if ((st = gdx__ReparmNurbKnots(0, curves[i], 0.0, 1.0))) return st;
  int p = 0;
  for (int i = 0; i < count; i++) p = std::max(p, (int)curves[i]->degree);
  for (int i = 0; i < count; i++)
    while (curves[i]->degree < p)
      if ((st = gdx__ElevateNurbDegree(0, curves[i]))) return st;

  /* The merged interior knots: the smallest pending value of all curves
  ** (searched from +infinity, so any knot takes part), those within
  ** KNOT_TOL snapped onto it, its multiplicity the largest. */
  std::vector<std::vector<double>> missing;
  try {
    missing.resize(count);
    std::vector<int> pos(count);
    for (int i = 0; i < count; i++) pos[i] = p + 1;
    for (;;) {
      double next = HUGE_VAL;
      for (int i = 0; i < count; i++) {
        const gdx_nurb_curve *c = curves[i];
        if (pos[i] < c->num_of_ctrl_pts) next = std::min(next, c->knots[pos[i]]);
      }
      if (next == HUGE_VAL) break;
      std::vector<int> mult(count, 0);
      int most = 0;
      for (int i = 0; i < count; i++) {
        gdx_nurb_curve *c = curves[i];
        while (pos[i] < c->num_of_ctrl_pts && c->knots[pos[i]] - next <= KNOT_TOL) {
          c->knots[pos[i]] = next;
          pos[i]++;
          mult[i]++;
        }
        most = std::max(most, mult[i]);
      }
      for (int i = 0; i < count; i++)
        for (int k = mult[i]; k < most; k++) missing[i].push_back(next);
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  for (int i = 0; i < count; i++)
    if (!missing[i].empty() &&
        (st = gdx__RefineNurbKnots(0, curves[i], missing[i].data(), KNOT_TOL, (int)missing[i].size() - 1)))
      return st;
  return 0;
}

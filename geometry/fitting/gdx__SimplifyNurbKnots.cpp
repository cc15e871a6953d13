/*
** gdx__SimplifyNurbKnots.cpp -- a simpler NURB curve within a tolerance:
** the curve (or its piece between its bounds) with every interior knot
** removed that the tolerance allows, judged at samples spread evenly over
** each knot span (denser for few spans and odd degrees).  The new curve
** is stored and handed back only when it has fewer knots; otherwise *out
** is null.  GDX__KEEP_LOCKED leaves the new curve locked.
*/
#include <cmath>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"

MSG_ID gdx__SimplifyNurbKnots(int flags, int model, MDA_PTR curve, double tol, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  if (!(tol >= 0.0) || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  gdx_nurb_curve *w = nullptr;
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__SimplifyNurbKnots", __LINE__,
                              [&](void *rec) -> MSG_ID {
                                if (((const gdx_header *)rec)->dtf != GDX_NURB_CURVE)
                                  return gdx__Error(GDX_INVALIDENTITYTYPE);
                                const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
                                MSG_ID s = gdx__CheckNurbEntry(c);
                                if (s) return s;
                                if (c->bounds[0] == c->knots[0] &&
                                    c->bounds[1] == c->knots[c->num_of_knots - 1])
                                  return gdx__CopyNurbCurve(0, model, c, &w);
                                return gdx__ExtractSubNurbCurve(0, model, c, c->bounds[0], c->bounds[1],
                                                                MODEL_SPACE_PNT_TOL, &w);
                              });
  if (st) return st;

  const int p = w->degree, m = w->num_of_knots;
  const double a = w->knots[p], b = w->knots[w->num_of_ctrl_pts];
  const int k = gdx__CountKnotSpans(w->knots, m, p, a, b);
  if (k == 1) {
    gdx__FreeRecord(w);
    return 0;
  }
  /* Samples per span. */
  const int d = p % 2 ? p + 1 : p;
  const int per = k < 5 ? d + 11 : k < 10 ? d + 9 : k < 25 ? d + 5 : k < 40 ? d + 1 : 3;
  std::vector<double> T, allow;
  try {
    T.reserve((size_t)k * (per + 1) + 1);
    T.push_back(a);
    double from = a;
    for (int i = p + 1; i <= w->num_of_ctrl_pts; i++) {
      const double to = w->knots[i];
      if (!(to > from)) continue;
      for (int j = 1; j <= per; j++) T.push_back(from + j * (to - from) / (per + 1));
      T.push_back(to);
      from = to;
    }
    allow.assign(T.size(), 0.0);
  } catch (...) {
    gdx__FreeRecord(w);
    return gdx__NoMemory();
  }
  st = gdx__RemoveKnotsBounded(0, w, T.data(), allow.data(), (int)T.size(), tol);
  if (st || w->num_of_knots == m) {
    gdx__FreeRecord(w);
    return st;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if ((st = mda_CreatePointer(flags & GDX__KEEP_LOCKED ? MDA_CREATE_LOCKED : 0, w, &ptr))) {
    gdx__FreeRecord(w);
    return st;
  }
  *out = ptr;
  return 0;
}

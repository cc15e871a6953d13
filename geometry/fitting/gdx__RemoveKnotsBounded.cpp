/*
** gdx__RemoveKnotsBounded.cpp -- removes interior knots of a NURB curve,
** cheapest first, while the error each removal adds at the data
** parameters, accumulated per parameter, stays within a bound.
**
** The removal table is rebuilt after each removal (one pass over the
** knots) and taken cheapest first; supports are found by bisection on
** the sorted parameters.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RemoveKnotsBounded(int flags, gdx_nurb_curve *c, const double *parms, double *errors,
                               int count, double bound) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (count < 0 || (count > 0 && (!parms || !errors)) || !(bound >= 0.0)) return GDX_BADDATA;
  for (int i = 1; i < count; i++)
    if (!(parms[i] >= parms[i - 1])) return GDX_BADDATA;
  const int p = c->degree;
  std::vector<gdx__knot_bound> table;
  std::vector<int> order;
  std::vector<double> newerr;
  std::set<double> refused; /* knot values whose removal was refused */
  try {
    for (;;) {
      const int n = c->num_of_ctrl_pts;
      if (n <= p + 1) return 0; /* no interior knot left */
      table.resize(n);
      int entries = 0;
      if ((st = gdx__KnotRemovalBounds(0, c, p + 1, n - 1, table.data(), &entries))) return st;
      /* Cheapest first; a refused knot is passed over without a new table. */
      order.clear();
      for (int e = 0; e < entries; e++)
        if (table[e].br < DBL_MAX && !refused.count(table[e].knot)) order.push_back(e);
      std::sort(order.begin(), order.end(), [&](int x, int y) { return table[x].br < table[y].br; });
      bool removed_one = false;
      for (int e : order) {
        const gdx__knot_bound &b = table[e];
        const double *U = c->knots;
        const int r = b.r, s = b.s;
        int i;
        double alpha;
        if ((p + s) % 2 == 0) {
          i = r - (p + s) / 2;
          alpha = b.br;
        } else {
          i = r - (p + s + 1) / 2 + 1;
          alpha = (1.0 - (U[r] - U[i]) / (U[i + p + 1] - U[i])) * b.br;
        }
        /* Data parameters in the support [U[i], U[i + p + 1]] of basis i. */
        const int lo = (int)(std::lower_bound(parms, parms + count, U[i]) - parms);
        const int hi = (int)(std::upper_bound(parms, parms + count, U[i + p + 1]) - parms);
        bool ok = true;
        newerr.clear();
        for (int k = lo; k < hi && ok; k++) {
          const double N = gdx__EvalOneBasis(p, c->num_of_knots - 1, U, i, parms[k]);
          const double err = N * alpha + errors[k];
          newerr.push_back(err);
          ok = err <= bound;
        }
        int removed = 0;
        if (ok && (st = gdx__RemoveNurbKnot(0, c, b.knot, 1, 1e300, &removed))) return st;
        if (!ok || !removed) {
          refused.insert(b.knot);
          continue;
        }
        for (int k = lo; k < hi; k++) errors[k] = newerr[k - lo];
        /* Knots near the removal get a new test. */
        const double near0 = c->knots[std::max(0, i - p)];
        const double near1 = c->knots[std::min(c->num_of_knots - 1, i + 2 * p + 1)];
        refused.erase(refused.lower_bound(near0), refused.upper_bound(near1));
        removed_one = true;
        break;
      }
      if (!removed_one) return 0;
    }
  } catch (...) {
    return gdx__NoMemory();
  }
}

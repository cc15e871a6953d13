/*
** gdx__ReverseNurbSurf.cpp -- reverses a NURB surface's parametrisation in
** u (GDX__REVERSE_U) or v (GDX__REVERSE_V) in place: with s the sum of the
** first and last knots, knot i becomes s - knot (m - 1 - i), the bounds
** (s - b1, s - b0), and the points of every row (or the rows) run the
** other way.  Neither flag changes nothing; both are BADDATA, returned.
*/
#include <algorithm>

#include "geometry/nurbs/gdx_nurbs.h"

static void gdx__ReverseKnots(double *U, int m, double *bounds) {
  const double s = U[0] + U[m - 1];
  for (int i = 0, j = m - 1; i <= j; i++, j--) {
    const double a = U[i], b = U[j];
    U[i] = s - b;
    U[j] = s - a;
  }
  const double b0 = bounds[0];
  bounds[0] = s - bounds[1];
  bounds[1] = s - b0;
}

MSG_ID gdx__ReverseNurbSurf(int flags, gdx_nurb_surf *s) {
  const bool ru = (flags & GDX__REVERSE_U) != 0, rv = (flags & GDX__REVERSE_V) != 0;
  if (ru && rv) return GDX_BADDATA;
  if (!ru && !rv) return 0;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const int nu = s->num_of_u_ctrl_pts, nv = s->num_of_v_ctrl_pts;
  if (ru) {
    gdx__ReverseKnots(s->u_knots, s->num_of_u_knots, s->u_bounds);
    for (int j = 0; j < nv; j++)
      for (int a = 0, b = nu - 1; a < b; a++, b--)
        std::swap_ranges(s->ctrl_pts[j] + 4 * a, s->ctrl_pts[j] + 4 * a + 4, s->ctrl_pts[j] + 4 * b);
  } else {
    gdx__ReverseKnots(s->v_knots, s->num_of_v_knots, s->v_bounds);
    for (int a = 0, b = nv - 1; a < b; a++, b--)
      std::swap_ranges(s->ctrl_pts[a], s->ctrl_pts[a] + 4 * (size_t)nu, s->ctrl_pts[b]);
  }
  return 0;
}

/*
** gdx__NurbCurvesEqual.cpp -- 1 when two NURB curves have the same degree,
** rationality and (without GDX__NO_KNOTS) the same knots, and each control
** point of one lies within the tolerance of the other's at the same
** index (over the four homogeneous values when rational).  Curves with
** different control-point counts are never equal; a record that fails
** its check is not equal to anything.
*/
#include "geometry/nurbs/gdx_nurbs.h"

int gdx__NurbCurvesEqual(int flags, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol) {
  if (gdx__CheckNurbEntry(a) || gdx__CheckNurbEntry(b)) return 0;
  if ((a->rational != 0) != (b->rational != 0) || a->degree != b->degree) return 0;
  if (!(flags & GDX__NO_KNOTS)) {
    if (a->num_of_knots != b->num_of_knots) return 0;
    for (int i = 0; i < a->num_of_knots; i++)
      if (a->knots[i] != b->knots[i]) return 0;
  }
  if (a->num_of_ctrl_pts != b->num_of_ctrl_pts) return 0;
  const int dims = a->rational ? 4 : 3;
  const double tol2 = tol * tol;
  for (int i = 0; i < a->num_of_ctrl_pts; i++) {
    const double *x = a->ctrl_pts + 4 * (size_t)i, *y = b->ctrl_pts + 4 * (size_t)i;
    double d2 = 0.0;
    for (int d = 0; d < dims; d++) d2 += (x[d] - y[d]) * (x[d] - y[d]);
    if (!(d2 <= tol2)) return 0;
  }
  return 1;
}

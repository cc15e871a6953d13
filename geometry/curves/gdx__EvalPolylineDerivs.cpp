/*
** gdx__EvalPolylineDerivs.cpp -- point and first derivative of a polyline,
** parametrised by vertex index (vertex i at t = i); the derivative is the
** segment's vector, higher ones are zero.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__EvalPolylineDerivs(int flags, const gdx_polyline *p, double t, int n,
                               gdx_point *out) {
  const int N = p->num_of_pnts;
  if (n < 0 || N < 1 || !p->points) return gdx__Error(GDX_BADDATA);
  const double end = N - 1;
  MSG_ID st = gdx__ClampParm(flags, &t, 0.0, end);
  if (st) return st;
  if (flags & GDX_PARM_NORMALISED) t = gdx__MapNormalised(t, 0.0, end);

  gdx_point D[2];
  if (N < 2) {
    for (int i = 0; i < 3; i++) {
      D[0][i] = p->points[0][i];
      D[1][i] = 0.0;
    }
    return gdx__PutDerivs(D, 1, n, out);
  }
  /* Segment j from vertex j to j + 1 and the fraction f along it; the last
  ** vertex belongs to the last segment, an inner vertex to the following
  ** one, or with flag 4 to the preceding one. */
  int j = (int)t;
  double f = t - j;
  if (j >= N - 1) {
    j = N - 2;
    f = 1.0;
  } else if ((flags & GDX_PARM_LEFT) && j > 0 && f == 0.0) {
    j--;
    f = 1.0;
  }
  const double *a = p->points[j], *b = p->points[j + 1];
  for (int i = 0; i < 3; i++) {
    D[0][i] = a[i] * (1.0 - f) + b[i] * f;
    D[1][i] = b[i] - a[i];
  }
  return gdx__PutDerivs(D, 1, n, out);
}

/* The joint loops' twin of the evaluator (arguments in their order). */
MSG_ID gdx__PolylineDerivsAt(int flags, const gdx_polyline *p, int n, double t, gdx_point *out) {
  return gdx__EvalPolylineDerivs(flags, p, t, n, out);
}

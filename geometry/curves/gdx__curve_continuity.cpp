/*
** gdx__curve_continuity.cpp -- the continuity workers of NURB curves,
** spline curves and polylines: derivatives on both sides of every joint,
** compared order by order.
*/
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

/* R taken on the right of the joint, L on the left, orders 0 .. *c: the
** first order that disagrees sets *c to the one below it. */
static void gdx__JointTest(int flags, const double *mode, const gdx_point *R, const gdx_point *L,
                           int *c) {
  for (int k = 0; k <= *c; k++)
    if (!gdx__DerivsAgree(flags, mode, k, R, L)) {
      *c = k - 1;
      return;
    }
}

/* Two arrays of order + 1 vectors for the two sides. */
struct gdx__SidePair {
  gdx_point *R = nullptr, *L = nullptr;
  MSG_ID Alloc(int count) {
    R = (gdx_point *)gdx__Malloc(sizeof(gdx_point) * (size_t)count);
    L = (gdx_point *)gdx__Malloc(sizeof(gdx_point) * (size_t)count);
    return R && L ? 0 : gdx__NoMemory();
  }
  ~gdx__SidePair() {
    gdx__Free(R);
    gdx__Free(L);
  }
};

/* The record is checked once; the joints are evaluated by the kernel. */
MSG_ID gdx__NurbCurveContinuity(int flags, const gdx_nurb_curve *nc, const double *mode,
                                int *order) {
  MSG_ID st = gdx__CheckNurbCurve(nc);
  if (st) return st;
  int c = nc->degree;
  gdx__SidePair side;
  if ((st = side.Alloc(c + 1))) return st;
  const double *U = nc->knots;
  const int m = nc->num_of_knots;
  const int first = gdx__FindKnotSpan(0, U, m, nc->order, nc->bounds[0]) + 1;
  const int last = gdx__FindKnotSpan(0, U, m, nc->order, nc->bounds[1]) + 1;
  for (int i = first; i < last && c >= 0; i++) {
    if (U[i - 1] == U[i]) continue;
    if ((st = gdx__NurbCurveDerivsKernel(0, nc, U[i], c, side.R)) ||
        (st = gdx__NurbCurveDerivsKernel(GDX_PARM_LEFT, nc, U[i], c, side.L)))
      return st;
    gdx__JointTest(flags, mode, side.R, side.L, &c);
  }
  if (nc->closed && c >= 0) {
    if ((st = gdx__NurbCurveDerivsKernel(0, nc, nc->bounds[1], c, side.R)) ||
        (st = gdx__NurbCurveDerivsKernel(GDX_PARM_LEFT, nc, nc->bounds[0], c, side.L)))
      return st;
    gdx__JointTest(flags, mode, side.R, side.L, &c);
  }
  *order = c;
  return 0;
}

MSG_ID gdx__SplineCurveContinuity(int flags, const gdx_spline_curve *s, const double *mode,
                                  int *order) {
  MSG_ID st = gdx__CheckSplineCurve(s);
  if (st) return st;
  int c = s->degree;
  if (s->nsegs < 2) {
    *order = c;
    return 0;
  }
  gdx__SidePair side;
  if ((st = side.Alloc(c + 1))) return st;
  for (int i = 1; i < s->nsegs && c >= 0; i++) {
    if ((st = gdx__SplineCurveDerivsAt(0, s, c, s->t[i], side.R)) ||
        (st = gdx__SplineCurveDerivsAt(GDX_PARM_LEFT, s, c, s->t[i], side.L)))
      return st;
    gdx__JointTest(flags, mode, side.R, side.L, &c);
  }
  *order = c;
  return 0;
}

MSG_ID gdx__PolylineContinuity(int flags, const gdx_polyline *p, const double *mode, int *order) {
  const int N = p->num_of_pnts;
  if (N < 1 || !p->points) return gdx__Error(GDX_BADDATA);
  int c = 1;
  gdx_point R[2], L[2];
  MSG_ID st;
  for (int i = 1; i <= N - 2 && c >= 0; i++) {
    if ((st = gdx__PolylineDerivsAt(0, p, c, i, R)) ||
        (st = gdx__PolylineDerivsAt(GDX_PARM_LEFT, p, c, i, L)))
      return st;
    gdx__JointTest(flags, mode, R, L, &c);
  }
  if (p->closed && c >= 0) {
    if ((st = gdx__PolylineDerivsAt(0, p, c, N - 1, R)) ||
        (st = gdx__PolylineDerivsAt(GDX_PARM_LEFT, p, c, 0, L)))
      return st;
    gdx__JointTest(flags, mode, R, L, &c);
  }
  *order = c;
  return 0;
}

/*
** gdx__ApproxRuledSurf.cpp -- approximation of a ruled surface, S(u, v) =
** (1 - v) A(u) + v B(u) with A the first curve (run backwards when
** end_flag is set) and B the second: rulings, and lines across the
** rulings at the merged parameters of both curves' own approximations;
** or (grid layout) one ruling per merged parameter; and one iso-line of
** either family between two values.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"

/* The merged parameters of both curves' own approximations, the first
** curve's taken as the surface runs it. */
MSG_ID gdx__RuledRailParms(const gdx_ruled_surf *s, double **P, int *n) {
  double *A, *B = nullptr;
  int na, nb = 0;
  MSG_ID st = gdx__CurveApproxParms(s->first_curve, &A, &na);
  if (st) return st;
  if (s->end_flag)
    for (int i = 0, j = na - 1; i <= j; i++, j--) {
      const double a = A[i];
      A[i] = 1.0 - A[j];
      A[j] = 1.0 - a;
    }
  gdx_pair *pairs = nullptr;
  if (!(st = gdx__CurveApproxParms(s->second_curve, &B, &nb)) &&
      !(pairs = (gdx_pair *)gdx__Malloc(sizeof(gdx_pair) * (size_t)nb)))
    st = gdx__NoMemory();
  for (int i = 0; !st && i < nb; i++) pairs[i][0] = pairs[i][1] = B[i];
  if (!st) st = gdx__MergeParmList(nb, pairs, 1, &na, &A);
  gdx__Free(pairs);
  gdx__Free(B);
  if (st) {
    gdx__Free(A);
    return st;
  }
  *P = A;
  *n = na;
  return 0;
}

namespace {

/* The two rails at u. */
MSG_ID Rails(const gdx_ruled_surf *s, double u, double A[3], double B[3]) {
  MSG_ID st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->first_curve, s->end_flag ? 1.0 - u : u, 0,
                                  (gdx_point *)A);
  if (!st) st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->second_curve, u, 0, (gdx_point *)B);
  return st;
}

/* The point at v of the ruling from A to B. */
void Blend(const double A[3], const double B[3], double v, double P[3]) {
  for (int i = 0; i < 3; i++) P[i] = (1 - v) * A[i] + v * B[i];
}

/* n points of the ruling at u from A to B. */
void Ruling(const double A[3], const double B[3], double u, int n) {
  for (int j = 0; j < n; j++) {
    const double v = gdx__StepParm(0.0, 1.0, j, n);
    double P[3];
    Blend(A, B, v, P);
    gdx__PutSurfPnt(P, u, v, 0.0, 0.0, 1.0, 1.0);
  }
}

}  // namespace

MSG_ID gdx__ApproxRuledSurf(int flags, const gdx_ruled_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__ApproxRuledSurfGrid(flags, s);
  const int n = ws->method == GDX_APPROX_NUM_POINTS ? gdx__SettingsCount(false, false) : 2;
  double *T;
  int N;
  MSG_ID st = gdx__RuledRailParms(s, &T, &N);
  if (st) return st;
  gdx_point *A = (gdx_point *)gdx__Malloc(sizeof(gdx_point) * 2 * (size_t)N), *B = A + N;
  if (!A) st = gdx__NoMemory();
  for (int k = 0; !st && k < N; k++) st = Rails(s, T[k], A[k], B[k]);
  /* Rulings at U values of u, then lines across them at V values of v. */
  if (!st)
    st = gdx__LaySweptMesh(
        n, T, N,
        [&](double u) {
          double a[3], b[3];
          MSG_ID e = Rails(s, u, a, b);
          if (!e) Ruling(a, b, u, n);
          return e;
        },
        [&](int k, double v, double P[3]) { Blend(A[k], B[k], v, P); });
  gdx__Free(A);
  gdx__Free(T);
  return st;
}

MSG_ID gdx__ApproxRuledSurfGrid(int, const gdx_ruled_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  double *T = nullptr;
  int N = 0, n = 2;
  MSG_ID st = 0;
  if (ws->method == GDX_APPROX_NUM_POINTS) {
    /* Evenly: as many rulings as points on each. */
    n = N = gdx__SettingsCount(true, false);
    if (!(T = (double *)gdx__Malloc(sizeof(double) * (size_t)N))) return gdx__NoMemory();
    for (int k = 0; k < N; k++) T[k] = gdx__StepParm(0.0, 1.0, k, N);
  } else {
    if (ws->method == GDX_APPROX_PNTS_PER_SEG && ws->tolerance == 0.0) n = gdx__SettingsCount(true, true);
    if ((st = gdx__RuledRailParms(s, &T, &N))) return st;
  }
  st = gdx__LayGridRows(N, n, false, [&](int k) {
    double a[3], b[3];
    MSG_ID e = Rails(s, T[k], a, b);
    if (!e) Ruling(a, b, T[k], n);
    return e;
  });
  gdx__Free(T);
  return st;
}

MSG_ID gdx__SampleRuledSurfIsoLine(int, const gdx_ruled_surf *s, int direction, double c, double a,
                                   double b) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  double A[3], B[3];
  MSG_ID st;
  if (direction == 0) {
    /* The ruling at c: the number of points, the points per segment, or
    ** its ends. */
    const int n = ws->method == GDX_APPROX_NUM_POINTS     ? gdx__SettingsCount(false, false)
                  : ws->method == GDX_APPROX_PNTS_PER_SEG ? gdx__SettingsCount(false, true)
                                                         : 2;
    if ((st = Rails(s, c, A, B)) || (st = gdx__ReserveApproxPnts(n))) return st;
    for (int j = 0; j < n; j++) {
      const double v = gdx__StepParm(a, b, j, n);
      double P[3];
      Blend(A, B, v, P);
      gdx__PutSurfPnt(P, c, v, 0.0, 0.0, 1.0, 1.0);
    }
    return 0;
  }
  /* Across the rulings at v = c: the rails' merged parameters inside
  ** [a, b], and a and b. */
  if (!(b > a)) return 0;
  double *T;
  int N;
  if ((st = gdx__RuledRailParms(s, &T, &N))) return st;
  if (!(st = gdx__ReserveApproxPnts(N + 1))) {
    auto put = [&](double u) {
      MSG_ID e = Rails(s, u, A, B);
      double P[3];
      Blend(A, B, c, P);
      if (!e) gdx__PutSurfPnt(P, u, c, 0.0, 0.0, 1.0, 1.0);
      return e;
    };
    st = gdx__PutThroughParms(T, N, a, b, put);
  }
  gdx__Free(T);
  return st;
}

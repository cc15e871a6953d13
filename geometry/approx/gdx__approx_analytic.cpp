/*
** gdx__approx_analytic.cpp -- approximation of tori, spheres, cones,
** cylinders and planes: iso-curves of constant u and of constant v, or
** (grid layout) rows of constant u joined point by point.
**
** Circles get the chord count of the workspace tolerance under method 2,
** the settings' counts otherwise.  Every point is the kind's evaluator's
** at parameters stepped exactly from end to end; a full turn ends on its
** first point and a collapsed side (poles, apex) is one point.
*/
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "geometry/approx/gdx_approx.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

const double kTwoPi = 2 * std::numbers::pi;

typedef MSG_ID (*PointFn)(const void *rec, double u, double v, double P[3]);

struct Analytic {
  const void *rec;
  PointFn eval;
  double u0, u1, v0, v1;
  bool u_turn, v_turn; /* full turns: the last value is evaluated at the first */
  bool pole0, pole1;   /* collapsed sides v = v0, v = v1: evaluated at u0 */
  int nu, nv;          /* points of an iso-curve along u (v constant), along v */

  /* Point i of ku over u and j of kv over v, with its pair. */
  MSG_ID Put(int i, int ku, int j, int kv) const {
    const double u = gdx__StepParm(u0, u1, i, ku), v = gdx__StepParm(v0, v1, j, kv);
    double ue = u_turn && i == ku - 1 ? u0 : u;
    const double ve = v_turn && j == kv - 1 ? v0 : v;
    if ((pole0 && j == 0) || (pole1 && j == kv - 1)) ue = u0;
    double P[3];
    MSG_ID st = eval(rec, ue, ve, P);
    if (st) return st;
    gdx__PutSurfPnt(P, u, v, u0, v0, u1, v1);
    return 0;
  }

  /* The U iso-curves (n_v points each), then the V iso-curves. */
  MSG_ID Mesh() const {
    gdx_approx_ws *ws = gdx__approx_top;
    const int U = ws->u_mesh >= 2 ? ws->u_mesh : 2, V = ws->v_mesh >= 2 ? ws->v_mesh : 2;
    MSG_ID st = gdx__ReserveApproxPnts((int64_t)U * nv + (int64_t)V * nu);
    for (int i = 0; !st && i < U; i++) {
      for (int j = 0; !st && j < nv; j++) st = Put(i, U, j, nv);
      if (!st) st = gdx__EndApproxRun();
    }
    for (int j = 0; !st && j < V; j++) {
      for (int i = 0; !st && i < nu; i++) st = Put(i, nu, j, V);
      if (!st) st = gdx__EndApproxRun();
    }
    return st;
  }

  /* n_u rows of constant u, n_v points each, joined row to row. */
  MSG_ID Grid() const {
    return gdx__LayGridRows(nu, nv, true, [this](int i) {
      MSG_ID st = 0;
      for (int j = 0; !st && j < nv; j++) st = Put(i, nu, j, nv);
      return st;
    });
  }
};


/* Points of a circle of radius r over sweep: the method's count, at least
** least. */
MSG_ID CircleCount(double r, double sweep, int least, int *n) {
  switch (gdx__approx_top->method) {
    case GDX_APPROX_TOLERANCE: {
      double step;
      MSG_ID st = gdx__ArcNumSegs(0.0, sweep, std::fabs(r), &step, n);
      if (st) return st;
      break;
    }
    case GDX_APPROX_PNTS_PER_SEG: *n = gdx__SettingsCount(false, true); break;
    default: *n = gdx__SettingsCount(false, false); break;
  }
  if (*n < least) *n = least;
  return 0;
}

/* Straight lines (generators): the number of points under method 0 only. */
int LineCount() { return gdx__approx_top->method == GDX_APPROX_NUM_POINTS ? gdx__SettingsCount(false, false) : 2; }

bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}
bool FiniteFrame(const double *c, const double *a, const double *x) {
  return gcr__Finite(3, c) && gcr__Finite(3, a) && gcr__Finite(3, x);
}

/* The mesh-curve layout, or the grid layout with bounded-surface mode 1. */
MSG_ID Layout(const Analytic &a, bool grid) { return grid ? a.Grid() : a.Mesh(); }
bool GridMode() {
  const gdx_approx_ws *ws = gdx__approx_top;
  return ws->settings && ws->settings->bounded_surf_mode == 1;
}

MSG_ID Torus(const gdx_torus *s, bool grid) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!FiniteFrame(s->center, s->axis_vec, s->ref_vec) || !Finite({s->maj_radius, s->min_radius}))
    return gdx__Error(GDX_BADDATA);
  Analytic a{s, [](const void *r, double u, double v, double P[3]) {
               return gdx__EvalTorusPnt(0, (const gdx_torus *)r, u, v, P);
             },
             0.0, kTwoPi, 0.0, kTwoPi, true, true, false, false, 0, 0};
  MSG_ID st = CircleCount(s->min_radius, kTwoPi, 4, &a.nu);
  if (!st) st = CircleCount(std::fabs(s->maj_radius) + std::fabs(s->min_radius), kTwoPi, 4, &a.nv);
  return st ? st : Layout(a, grid);
}

MSG_ID Sphere(const gdx_sphere *s, bool grid) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!FiniteFrame(s->center, s->axis_vec, s->ref_vec) || !Finite({s->radius}))
    return gdx__Error(GDX_BADDATA);
  const double h = std::numbers::pi / 2;
  Analytic a{s, [](const void *r, double u, double v, double P[3]) {
               return gdx__EvalSpherePnt(0, (const gdx_sphere *)r, u, v, P);
             },
             0.0, kTwoPi, -h, h, true, false, true, true, 0, 0};
  MSG_ID st = CircleCount(s->radius, kTwoPi, 4, &a.nu);
  if (!st) st = CircleCount(s->radius, std::numbers::pi, 2, &a.nv);
  return st ? st : Layout(a, grid);
}

/* Distance of a point from the line through c along a. */
double FromAxis(const double *c, const double *a, const double P[3]) {
  double w[3], n[3];
  mth_VecSub(3, P, c, w);
  if (mth_VecNormalize(3, a, n)) return mth_VecLength(3, w);
  const double along = mth_VecDot(3, w, n);
  for (int k = 0; k < 3; k++) w[k] -= along * n[k];
  return mth_VecLength(3, w);
}

/* Cones and cylinders: circles round the axis, straight generators. */
template <typename R>
MSG_ID Tube(const R *s, PointFn eval, MSG_ID unbounded, bool grid) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!FiniteFrame(s->center, s->axis_vec, s->ref_vec) || !Finite({s->radius, s->top_parm}))
    return gdx__Error(GDX_BADDATA);
  if (s->top_parm < 0.0) return msg_Issue(0, unbounded, GDX__ERROR);
  Analytic a{s, eval, 0.0, kTwoPi, 0.0, s->top_parm, true, false, false, false, 0, 0};
  /* The widest circle, and the ends that shrink to a point. */
  double P0[3], P1[3];
  MSG_ID st = eval(s, 0.0, 0.0, P0);
  if (!st) st = eval(s, 0.0, s->top_parm, P1);
  if (st) return st;
  const double r0 = FromAxis(s->center, s->axis_vec, P0), r1 = FromAxis(s->center, s->axis_vec, P1);
  const double r = std::fmax(r0, r1);
  a.pole0 = r0 <= ZERO_TOL * (1.0 + r);
  a.pole1 = r1 <= ZERO_TOL * (1.0 + r);
  if ((st = CircleCount(r, kTwoPi, 4, &a.nu))) return st;
  a.nv = LineCount();
  return Layout(a, grid);
}

MSG_ID Cone(const gdx_cone *s, bool grid) {
  return Tube(s, [](const void *r, double u, double v, double P[3]) {
    return gdx__EvalConePnt(0, (const gdx_cone *)r, u, v, P);
  }, GDX_UNBOUNDEDCONE, grid);
}

MSG_ID Cylinder(const gdx_cylinder *s, bool grid) {
  return Tube(s, [](const void *r, double u, double v, double P[3]) {
    return gdx__EvalCylinderPnt(0, (const gdx_cylinder *)r, u, v, P);
  }, GDX_UNBOUNDEDCYLINDER, grid);
}

/* The plane over its fractions [0, 1] x [0, 1]. */
MSG_ID PlanePnt(const void *r, double u, double v, double P[3]) {
  return gdx__EvalPlanePnt(GDX_PARM_NORMALISED, (const gdx_plane *)r, u, v, P);
}

MSG_ID PlaneCheck(const gdx_plane *s) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!FiniteFrame(s->center, s->axis_vec, s->ref_vec) || !Finite({s->u_parm, s->v_parm}))
    return gdx__Error(GDX_BADDATA);
  if (s->u_parm < 0.0) return msg_Issue(0, GDX_UNBOUNDEDPLANE, GDX__ERROR);
  return 0;
}

}  // namespace

MSG_ID gdx__ApproxTorus(int, const gdx_torus *s) { return Torus(s, GridMode()); }
MSG_ID gdx__ApproxTorusGrid(int, const gdx_torus *s) { return Torus(s, true); }
MSG_ID gdx__ApproxSphere(int, const gdx_sphere *s) { return Sphere(s, GridMode()); }
MSG_ID gdx__ApproxSphereGrid(int, const gdx_sphere *s) { return Sphere(s, true); }
MSG_ID gdx__ApproxCone(int, const gdx_cone *s) { return Cone(s, GridMode()); }
MSG_ID gdx__ApproxConeGrid(int, const gdx_cone *s) { return Cone(s, true); }
MSG_ID gdx__ApproxCylinder(int, const gdx_cylinder *s) { return Cylinder(s, GridMode()); }
MSG_ID gdx__ApproxCylinderGrid(int, const gdx_cylinder *s) { return Cylinder(s, true); }

MSG_ID gdx__ApproxPlane(int flags, const gdx_plane *s) {
  MSG_ID st = PlaneCheck(s);
  if (st) return st;
  if (GridMode()) return gdx__ApproxPlaneGrid(flags, s);
  const int n = LineCount();
  const Analytic a{s, PlanePnt, 0.0, 1.0, 0.0, 1.0, false, false, false, false, n, n};
  return a.Mesh();
}

/* The boundary of the rectangle as one closed run of 4n - 3 points, its
** last point the first, joined by one edge from the first to the last. */
MSG_ID gdx__ApproxPlaneGrid(int, const gdx_plane *s) {
  MSG_ID st = PlaneCheck(s);
  if (st) return st;
  const int n = LineCount();
  if ((st = gdx__ReserveApproxPnts(4 * (int64_t)n - 3)) || (st = gdx__ReserveApproxEdges(1))) return st;
  const int32_t first = gdx__approx_top->count;
  auto put = [&](double u, double v) {
    double P[3];
    MSG_ID e = PlanePnt(s, u, v, P);
    if (!e) gdx__PutSurfPnt(P, u, v, 0.0, 0.0, 1.0, 1.0);
    return e;
  };
  for (int k = 0; !st && k < n; k++) st = put(gdx__StepParm(0.0, 1.0, k, n), 0.0);
  for (int k = 1; !st && k < n; k++) st = put(1.0, gdx__StepParm(0.0, 1.0, k, n));
  for (int k = 1; !st && k < n; k++) st = put(gdx__StepParm(1.0, 0.0, k, n), 1.0);
  for (int k = 1; !st && k < n; k++) st = put(0.0, gdx__StepParm(1.0, 0.0, k, n));
  if (!st) st = gdx__EndApproxRun();
  if (!st) st = gdx__AddApproxEdge(first, gdx__approx_top->count - 1);
  if (!st) st = gdx__EndApproxEdgeGroup();
  if (!st) gdx__approx_top->run_start = first;
  return st;
}

/*
** gdx_surf_conv_steps_test.cpp -- the steps of the general surface-to-NURB
** conversion, each against what it must keep: chord re-parametrisation
** (same points at the mapped parameters, intervals in proportion to the
** control polygon), degree elevation (same shape), the non-rational fit
** of a surface of revolution (radius and height of the true surface at
** dense samples) and the tolerance-driven curve refit (distance to the
** source by the test's own search); refusals and allocation failures.
*/
#include <chrono>
#include <functional>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "geometry/workspace/gdx_workspace.h"
#include "toolkit/mth/mth.h"

namespace {

class ConvStepsTest : public NurbTest {
 protected:
  static double SurfSize(const gdx_nurb_surf *s) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
      for (int i = 0; i < s->num_of_u_ctrl_pts; i++) {
        const double *q = s->ctrl_pts[j] + 4 * i, w = s->rational ? q[3] : 1.0;
        for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], q[k] / w), hi[k] = std::max(hi[k], q[k] / w);
      }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  }
  static double Lerp(const double b[2], double f) { return f >= 1 ? b[1] : b[0] + f * (b[1] - b[0]); }

  /* Distance from X to the curve: the nearest of n samples, then a
  ** ternary search about it. */
  static double DistToCurve(const gdx_nurb_curve *c, const Pt &X, int n = 2000) {
    const double a = c->bounds[0], b = c->bounds[1];
    int best = 0;
    double bd = HUGE_VAL;
    for (int i = 0; i <= n; i++) {
      const double dd = Dist(At(c, a + (b - a) * i / n), X);
      if (dd < bd) bd = dd, best = i;
    }
    double lo = a + (b - a) * std::max(best - 1, 0) / n, hi = a + (b - a) * std::min(best + 1, n) / n;
    for (int it = 0; it < 200; it++) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (Dist(At(c, m1), X) < Dist(At(c, m2), X))
        hi = m2;
      else
        lo = m1;
    }
    return std::min(bd, Dist(At(c, (lo + hi) / 2), X));
  }

  /* Uniform parameters and clamped uniform knots from gdx__Malloc. */
  static void Arrays(int n, int p, int ncp, double a, double b, double **T, double **K) {
    *T = (double *)gdx__Malloc(sizeof(double) * n);
    *K = (double *)gdx__Malloc(sizeof(double) * (ncp + p + 1));
    for (int i = 0; i < n; i++) (*T)[i] = i + 1 == n ? b : a + (b - a) * i / (n - 1);
    for (int i = 0; i <= p; i++) (*K)[i] = a, (*K)[ncp + i] = b;
    for (int i = 1; i < ncp - p; i++) (*K)[p + i] = a + (b - a) * i / (ncp - p);
  }
};

/* The bilinear approximation: a flat patch needs only its corners; on a
** cylinder the cell centres keep the tolerance, on a sphere twice it
** (the chord errors of both directions add); the grid points are the
** source's points at the same parameters. */
TEST_F(ConvStepsTest, BilinearApproximationKeepsTheTolerance) {
  std::vector<double> flat;
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      const double w = 1 + 0.3 * ((i * j) % 2);
      flat.insert(flat.end(), {w * (i + 0.2 * j), w * (j - 0.1 * i), w * (0.5 * i + 0.25 * j), w});
    }
  gdx_nurb_surf *plane = Surf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 2, 2}, flat, true);
  plane->type = 1;
  gdx_nurb_surf *cyl = Cylinder(2, 3);
  gdx_nurb_surf *sphere = Sphere(3);
  struct Case {
    const char *what;
    gdx_nurb_surf *s;
    std::function<double(const Pt &)> off; /* distance from the source */
    double allowed;                         /* in tolerances */
  } cases[] = {
      {"plane", plane, nullptr, 0},
      {"cylinder", cyl, [](const Pt &X) { return std::fabs(std::hypot(X[0], X[1]) - 2); }, 1},
      {"sphere", sphere, [](const Pt &X) { return std::fabs(std::hypot(X[0], X[1], X[2]) - 3); }, 2},
  };
  for (const Case &c : cases)
    for (double tol : {1e-2, 1e-4}) {
      const std::string what = std::string(c.what) + " at " + std::to_string(tol);
      void *out = nullptr;
      ASSERT_EQ(gdx__BilinearNurbSurfApprox(0, model, c.s, tol, &out), 0) << what;
      gdx_nurb_surf *r = Own<gdx_nurb_surf>(out);
      EXPECT_EQ(r->u_degree, 1);
      EXPECT_EQ(r->v_degree, 1);
      EXPECT_EQ(r->rational, 0);
      EXPECT_EQ(r->type, 0);
      EXPECT_EQ(r->hdr.owner, c.s->hdr.owner);
      const int nu = r->num_of_u_ctrl_pts, nv = r->num_of_v_ctrl_pts;
      const double *U = r->u_knots, *V = r->v_knots;
      EXPECT_EQ(U[0], c.s->u_bounds[0]);
      EXPECT_EQ(U[nu + 1], c.s->u_bounds[1]);
      EXPECT_EQ(V[0], c.s->v_bounds[0]);
      EXPECT_EQ(V[nv + 1], c.s->v_bounds[1]);
      if (!c.off) {
        EXPECT_EQ(nu, 2) << what;
        EXPECT_EQ(nv, 2) << what;
      }
      double worst = 0;
      for (int k = 1; k <= nu; k++)
        for (int l = 1; l <= nv; l++) {
          EXPECT_LT(Dist(SurfAt(r, U[k], V[l]), SurfAt(c.s, U[k], V[l])), 1e-12 * SurfSize(c.s)) << what;
          if (c.off && k < nu && l < nv)
            worst = std::max(worst, c.off(SurfAt(r, (U[k] + U[k + 1]) / 2, (V[l] + V[l + 1]) / 2)));
        }
      EXPECT_LE(worst, c.allowed * tol * (1 + 1e-9)) << what;
      if (c.s == cyl) {
        EXPECT_EQ(r->v_closed, 1) << what << ": the full turn closes";
      }
    }
  void *out = nullptr;
  EXPECT_EQ(gdx__BilinearNurbSurfApprox(0, model, cyl, 0, &out), GDX_BADDATA);
  EXPECT_EQ(gdx__ApproxDepth(), 0);
  msg_DiscardPending();
}

/* Segments between knots of multiplicity at least the degree get
** intervals in proportion to their control polygons' lengths (the mean
** over the lines across); the points stay where they were, at the mapped
** parameters; a segment of no length keeps an interval. */
TEST_F(ConvStepsTest, ChordReparametrisationKeepsTheShape) {
  /* u: degree 2, breaks at 1 and 2 (double knots): three segments of
  ** lengths about 1, 4 and 0 (its points coincide), across 3 v lines. */
  const std::vector<double> uk = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3};
  const double xs[7] = {0, 0.5, 1, 3, 5, 5, 5};
  std::vector<double> ctrl;
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 7; i++) {
      const double w = 1 + 0.2 * ((i + j) % 2);
      const int k = std::min(i, 4);
      ctrl.insert(ctrl.end(), {w * xs[i], w * (j + 0.1 * k * k), w * 0.3 * j * (k % 3), w});
    }
  gdx_nurb_surf *s = Surf(2, 2, uk, {0, 0, 0, 4, 4, 4}, ctrl, true);
  s->u_bounds[0] = 0.25;
  gdx_nurb_surf *before = nullptr;
  ASSERT_EQ(gdx__CopyNurbSurf(0, model, s, &before), 0);
  Own(before);
  int changed = -1;
  ASSERT_EQ(gdx__ChordReparmNurbSurf(0, s, &changed), 0);
  EXPECT_EQ(changed, 1);
  /* The polygon lengths the test expects, segment by segment. */
  double len[3] = {0, 0, 0};
  for (int j = 0; j < 3; j++)
    for (int k = 0; k < 3; k++)
      for (int i = 2 * k; i < 2 * k + 2; i++) {
        Pt a, b;
        gdx__NurbSurfCtrlPnt(before, i, j, a.data());
        gdx__NurbSurfCtrlPnt(before, i + 1, j, b.data());
        len[k] += Dist(a, b) / 3;
      }
  ASSERT_LT(len[2], 1e-12);
  const double floor = 0.01 * (len[0] + len[1]) / 3;
  len[2] = floor;
  const double total = len[0] + len[1] + len[2];
  const double *U = s->u_knots;
  EXPECT_EQ(U[0], 0.0);
  EXPECT_EQ(U[9], 3.0);
  EXPECT_NEAR(U[3] - U[0], 3 * len[0] / total, 1e-12);
  EXPECT_NEAR(U[5] - U[3], 3 * len[1] / total, 1e-12);
  EXPECT_NEAR(U[9] - U[5], 3 * len[2] / total, 1e-12);
  EXPECT_EQ(U[3], U[4]);
  EXPECT_EQ(U[5], U[6]);
  /* v has no interior knot: untouched. */
  for (int i = 0; i < 6; i++) EXPECT_EQ(s->v_knots[i], before->v_knots[i]);
  /* The same points at the mapped parameters, bounds mapped too. */
  auto map = [&](double x) {
    const double ob[4] = {0, 1, 2, 3}, nb[4] = {U[0], U[3], U[5], U[9]};
    const int k = std::min((int)x, 2);
    return nb[k] + (x - ob[k]) * (nb[k + 1] - nb[k]) / (ob[k + 1] - ob[k]);
  };
  EXPECT_NEAR(s->u_bounds[0], map(0.25), 1e-15);
  for (double u : Sweep(0.25, 3, 23))
    for (double v : Sweep(0, 4, 7)) {
      const Pt a = SurfAt(before, u, v), b = SurfAt(s, map(u), v);
      EXPECT_LT(Dist(a, b), 1e-12 * SurfSize(s)) << u << " " << v;
    }
}

TEST_F(ConvStepsTest, ChordReparametrisationLeavesWhatItCannotMap) {
  std::mt19937 g(6060);
  struct Case {
    const char *what;
    gdx_nurb_surf *s;
  } cases[] = {
      /* Interior knots below the degree's multiplicity: one segment. */
      {"simple knots", RandomSurf(g, 3, 3, 8, 7, true, false)},
      {"unclamped", RandomSurf(g, 2, 2, 7, 7, false, true)},
      /* Breaks, but every point of the direction's lines coincides. */
      {"no length", Surf(1, 1, {0, 0, 1, 2, 2}, {0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                                               2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1})},
  };
  for (const Case &c : cases) {
    const Snapshot was = Snapshot::Of(c.s);
    int changed = -1;
    ASSERT_EQ(gdx__ChordReparmNurbSurf(0, c.s, &changed), 0) << c.what;
    EXPECT_EQ(changed, 0) << c.what;
    EXPECT_TRUE(Snapshot::Of(c.s) == was) << c.what;
  }
}

/* Elevation keeps the shape in either direction, rational or not, clamped
** or not; degree 30 is refused with 30 in the message and nothing
** changed. */
TEST_F(ConvStepsTest, ElevationKeepsTheShape) {
  std::mt19937 g(6061);
  for (int flags : {0, GDX__ELEVATE_U})
    for (bool clamped : {true, false})
      for (bool rational : {false, true})
        for (int p : {1, 2, 3}) {
          gdx_nurb_surf *s = RandomSurf(g, p, 4 - p, 6, 5, clamped, rational);
          gdx_nurb_surf *before = nullptr;
          ASSERT_EQ(gdx__CopyNurbSurf(0, model, s, &before), 0);
          Own(before);
          ASSERT_EQ(gdx__ElevateNurbSurfDegree(flags, s), 0);
          const std::string what = std::string(flags ? "u" : "v") + (clamped ? " clamped" : "") +
                                   (rational ? " rational" : "") + " p " + std::to_string(p);
          EXPECT_EQ(flags ? s->u_degree : s->v_degree, (flags ? before->u_degree : before->v_degree) + 1) << what;
          EXPECT_EQ(flags ? s->v_degree : s->u_degree, flags ? before->v_degree : before->u_degree) << what;
          EXPECT_EQ(s->u_order, s->u_degree + 1);
          EXPECT_EQ(s->v_order, s->v_degree + 1);
          EXPECT_EQ(s->num_of_u_knots, s->num_of_u_ctrl_pts + s->u_order);
          EXPECT_EQ(s->num_of_v_knots, s->num_of_v_ctrl_pts + s->v_order);
          const double size = SurfSize(before);
          double worst = 0;
          for (double fu : Sweep(0, 1, 15))
            for (double fv : Sweep(0, 1, 15)) {
              const double u = Lerp(before->u_bounds, fu), v = Lerp(before->v_bounds, fv);
              worst = std::max(worst, Dist(SurfAt(before, u, v), SurfAt(s, u, v)));
            }
          EXPECT_LE(worst, 1e-12 * size) << what;
        }
  /* Degree 30: MAXDEGEXCEEDED, the message says 30, nothing moves. */
  std::vector<double> k30(62, 0.0), ctrl;
  for (int i = 31; i < 62; i++) k30[i] = 1;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 31; i++) ctrl.insert(ctrl.end(), {(double)i, (double)j, std::sin(i), 1});
  gdx_nurb_surf *high = Surf(30, 1, k30, {0, 0, 1, 1}, ctrl);
  const Snapshot was = Snapshot::Of(high);
  msg_DiscardPending();
  EXPECT_EQ(gdx__ElevateNurbSurfDegree(GDX__ELEVATE_U, high), GDX_MAXDEGEXCEEDED);
  EXPECT_TRUE(Snapshot::Of(high) == was);
  testing::internal::CaptureStderr();
  msg_Flush(MSG_F_ALL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("maximum degree of 30 exceeded"), std::string::npos);
  /* v of degree 1 still goes up. */
  EXPECT_EQ(gdx__ElevateNurbSurfDegree(0, high), 0);
  EXPECT_EQ(high->v_degree, 2);
}

/* The revolution fit lies on the true surface of revolution: at dense
** samples its height along the axis is the profile's and its radius the
** profile's within tol, for degrees 2-4, part and full turns, tolerances
** between the table's rows and rational profiles. */
TEST_F(ConvStepsTest, RevolutionFitStaysWithinTheTolerance) {
  const Pt O = {1, -1, 2}, A = {0.3, -0.2, 1};
  const double al = std::hypot(A[0], A[1], A[2]);
  const Pt a = {A[0] / al, A[1] / al, A[2] / al};
  /* A unit vector across the axis, and a second one. */
  Pt e1 = {a[1], -a[0], 0};
  const double el = std::hypot(e1[0], e1[1]);
  e1 = {e1[0] / el, e1[1] / el, 0};
  const Pt e2 = {a[1] * e1[2] - a[2] * e1[1], a[2] * e1[0] - a[0] * e1[2], a[0] * e1[1] - a[1] * e1[0]};
  auto at = [&](double r, double h) {
    return Pt{O[0] + r * e1[0] + h * a[0], O[1] + r * e1[1] + h * a[1], O[2] + r * e1[2] + h * a[2]};
  };
  auto homog = [&](const std::vector<std::array<double, 3>> &rhw) {
    std::vector<double> v;
    for (const auto &q : rhw) {
      const Pt p = at(q[0], q[1]);
      v.insert(v.end(), {q[2] * p[0], q[2] * p[1], q[2] * p[2], q[2]});
    }
    return v;
  };
  const double h = std::sqrt(0.5);
  gdx_nurb_curve *profiles[2] = {
      /* A cubic of radii 2 to 5 and a rational quarter circle bulging
      ** away from the axis. */
      Curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, homog({{2, 0, 1}, {3, 1, 1}, {5, 2, 1}, {4, 3, 1}, {3, 4, 1}})),
      Curve(2, {0, 0, 0, 1, 1, 1}, homog({{3, 0, 1}, {5, 0, h}, {5, 2, 1}}), true)};
  const double R_max[2] = {5, 5};
  struct Sweep_ {
    double sweep;
    bool closed;
  } sweeps[] = {{kPi / 3, false}, {kPi, false}, {2 * kPi, true}, {6.28, false}, {2 * kPi + 0.5 * ANGLE_TOL, true}};
  for (int pi = 0; pi < 2; pi++)
    for (int degree = 2; degree <= 4; degree++)
      for (const Sweep_ &sw : sweeps)
        for (double rel : {3e-3, 4e-5})
          for (int flags : {0, GDX__REV_CIRCLE_IN_U}) {
            const gdx_nurb_curve *prof = profiles[pi];
            const double tol = rel * R_max[pi];
            const std::string what = "profile " + std::to_string(pi) + " degree " + std::to_string(degree) +
                                     " sweep " + std::to_string(sw.sweep) + " tol " + std::to_string(tol) +
                                     (flags ? " circle in u" : "");
            void *out = nullptr;
            ASSERT_EQ(gdx__FitRevNurbSurfNonRat(flags, model, O.data(), A.data(), prof, sw.sweep, degree, tol, &out),
                      0)
                << what;
            gdx_nurb_surf *s = Own<gdx_nurb_surf>(out);
            const bool in_u = flags != 0;
            EXPECT_EQ(in_u ? s->u_degree : s->v_degree, degree) << what;
            EXPECT_EQ(in_u ? s->v_degree : s->u_degree, prof->degree) << what;
            EXPECT_EQ(in_u ? s->u_closed : s->v_closed, sw.closed) << what;
            EXPECT_EQ(s->rational, pi == 1) << what;
            const double *pb = in_u ? s->v_bounds : s->u_bounds;
            double worst_r = 0, worst_h = 0, worst_end = 0;
            const double full = std::min(sw.sweep, 2 * kPi);
            for (double ft : Sweep(0, 1, 21))
              for (double fc : Sweep(0, 1, 241)) {
                const double t = Lerp(pb, ft);
                const Pt S = in_u ? SurfAt(s, fc, t) : SurfAt(s, t, fc), P = At(prof, t);
                const Pt rs = {S[0] - O[0], S[1] - O[1], S[2] - O[2]}, rp = {P[0] - O[0], P[1] - O[1], P[2] - O[2]};
                const double hs = rs[0] * a[0] + rs[1] * a[1] + rs[2] * a[2];
                const double hp = rp[0] * a[0] + rp[1] * a[1] + rp[2] * a[2];
                const double xs = rs[0] * e1[0] + rs[1] * e1[1] + rs[2] * e1[2];
                const double ys = rs[0] * e2[0] + rs[1] * e2[1] + rs[2] * e2[2];
                const double rad_p = std::hypot(rp[0] - hp * a[0], rp[1] - hp * a[1], rp[2] - hp * a[2]);
                worst_h = std::max(worst_h, std::fabs(hs - hp));
                worst_r = std::max(worst_r, std::fabs(std::hypot(xs, ys) - rad_p));
                /* The ends: the profile at 0, turned by the sweep at 1. */
                if (fc == 0 || fc == 1) {
                  const double ang = fc == 0 ? 0 : full, want_x = rad_p * std::cos(ang), want_y = rad_p * std::sin(ang);
                  worst_end = std::max(worst_end, std::hypot(xs - want_x, ys - want_y));
                }
              }
            EXPECT_LE(worst_r, tol) << what;
            EXPECT_LE(worst_h, 1e-12 * R_max[pi]) << what;
            EXPECT_LE(worst_end, 2 * tol) << what;
          }
}

TEST_F(ConvStepsTest, RevolutionFitRefusals) {
  const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  gdx_nurb_curve *line = Curve(1, {0, 0, 1, 1}, {2, 0, 0, 1, 2, 0, 3, 1});
  gdx_nurb_curve *on_axis = Curve(1, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 3, 1});
  struct Case {
    const char *what;
    const gdx_nurb_curve *profile;
    const double *axis;
    double sweep;
    int degree;
    double tol;
    MSG_ID want;
  } cases[] = {
      {"profile on the axis", on_axis, Z, kPi, 3, 1e-3, GDX_BADDATA},
      {"degree 1", line, Z, kPi, 1, 1e-3, GDX_BADDATA},
      {"degree 5", line, Z, kPi, 5, 1e-3, GDX_BADDATA},
      {"no sweep", line, Z, 0, 3, 1e-3, GDX_BADDATA},
      {"more than a turn", line, Z, 2 * kPi + 2 * ANGLE_TOL, 3, 1e-3, GDX_BADDATA},
      {"NaN sweep", line, Z, NAN, 3, 1e-3, GDX_BADDATA},
      {"zero axis", line, zero, kPi, 3, 1e-3, GDX_BADDATA},
      {"zero tolerance", line, Z, kPi, 3, 0, GDX_BADDATA},
      {"infinite tolerance", line, Z, kPi, 3, INFINITY, GDX_BADDATA},
      /* Beyond what the control-point cap can reach. */
      {"unreachable tolerance", line, Z, 2 * kPi, 2, 1e-16, GDX_NOCONVERGE},
  };
  for (const Case &c : cases) {
    void *out = nullptr;
    const int pending = msg_PendingCount();
    EXPECT_EQ(gdx__FitRevNurbSurfNonRat(0, model, O, c.axis, c.profile, c.sweep, c.degree, c.tol, &out), c.want)
        << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
    if (c.want == GDX_BADDATA) {
      EXPECT_EQ(msg_PendingCount(), pending) << c.what << ": returned without a message";
    }
    msg_DiscardPending();
  }
  /* Every allocation failure comes back as NOMEMORY, nothing left. */
  for (int k = 1; k < 200; k++) {
    gdx__fail_countdown = k;
    void *out = nullptr;
    const MSG_ID st = gdx__FitRevNurbSurfNonRat(0, model, O, Z, line, kPi, 3, 1e-4, &out);
    gdx__fail_countdown = -1;
    msg_DiscardPending();
    if (st == 0) {
      Own<gdx_nurb_surf>(out);
      break;
    }
    EXPECT_EQ(st, GDX_NOMEMORY) << "failure " << k;
  }
}

/* The refit stays within tol of the source at the check parameters and
** within 2 tol densely; the arrays come back grown. */
TEST_F(ConvStepsTest, CurveRefitStaysWithinTheTolerance) {
  std::mt19937 g(6062);
  const double h = std::sqrt(0.5);
  struct Case {
    const char *what;
    gdx_nurb_curve *c;
    int degree;
  } cases[] = {
      {"random cubic", RandomCurve(g, 3, 9, true, false), 3},
      {"random rational quartic", RandomCurve(g, 4, 8, true, true), 2},
      {"half circle", Curve(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                            {3, 0, 0, 1, 3 * h, 3 * h, 0, h, 0, 3, 0, 1, -3 * h, 3 * h, 0, h, -3, 0, 0, 1}, true),
       3},
      {"wave at degree 6", RandomCurve(g, 3, 12, true, false), 6},
  };
  for (const Case &c : cases)
    for (double tol : {1e-3, 1e-5}) {
      const std::string what = std::string(c.what) + " at " + std::to_string(tol);
      const double a = c.c->bounds[0], b = c.c->bounds[1];
      int ncp = c.degree + 2, n = c.degree >= 6 ? 10 : 4 * ncp;
      double *T, *K;
      Arrays(n, c.degree, ncp, a, b, &T, &K);
      gdx_nurb_curve *fit = nullptr;
      const MSG_ID st = gdx__RefitNurbCurveSamples(0, model, c.c, &T, &n, &K, c.degree, &ncp, tol, 30, &fit);
      ASSERT_EQ(st, 0) << what;
      Own(fit);
      EXPECT_GT(n, ncp + 5) << what;
      EXPECT_EQ(fit->num_of_ctrl_pts, ncp) << what;
      EXPECT_EQ(std::vector<double>(fit->knots, fit->knots + fit->num_of_knots), std::vector<double>(K, K + ncp + c.degree + 1))
          << what;
      /* Check parameters: m per distinct knot interval. */
      const int k = std::max((int)c.c->degree, c.degree), m = std::min(k + 1 + k % 2, 7);
      double worst_check = 0, worst_dense = 0;
      for (int i = c.degree; i < ncp; i++) {
        if (!(K[i + 1] > K[i])) continue;
        for (int j = 0; j < m; j++)
          worst_check = std::max(worst_check, DistToCurve(c.c, At(fit, K[i] + j * (K[i + 1] - K[i]) / (m - 1))));
      }
      for (double t : Sweep(a, b, 401)) worst_dense = std::max(worst_dense, DistToCurve(c.c, At(fit, t)));
      EXPECT_LE(worst_check, tol * (1 + 1e-6)) << what;
      EXPECT_LE(worst_dense, 2 * tol) << what;
      gdx__Free(T);
      gdx__Free(K);
    }
}

TEST_F(ConvStepsTest, CurveRefitRefusalsAndCaps) {
  std::mt19937 g(6063);
  gdx_nurb_curve *c = RandomCurve(g, 3, 9, true, false);
  const double a = c->bounds[0], b = c->bounds[1];
  struct Case {
    const char *what;
    int degree, ncp, n;
    double tol;
    int iters;
    MSG_ID want;
  } cases[] = {
      {"zero tolerance", 3, 5, 20, 0, 10, GDX_BADDATA},
      {"NaN tolerance", 3, 5, 20, NAN, 10, GDX_BADDATA},
      {"too few control points", 3, 3, 20, 1e-3, 10, GDX_BADDATA},
      {"degree 0", 0, 3, 20, 1e-3, 10, GDX_BADDATA},
      {"no pass", 3, 5, 20, 1e-3, 0, GDX_NOCONVERGE},
      {"passes run out", 3, 5, 20, 1e-9, 2, GDX_NOCONVERGE},
  };
  /* A kink no cubic with simple knots follows within 1e-12: the interval
  ** at the corner is halved down to the knot tolerance and the refit
  ** gives up, bounded. */
  gdx_nurb_curve *kink = Curve(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                               {0, 0, 0, 1, 1, 0.2, 0, 1, 2, 0, 0, 1, 2.2, 1, 0, 1, 2, 2, 0, 1});
  for (const Case &cs : cases) {
    int n = cs.n, ncp = cs.ncp;
    double *T, *K;
    Arrays(n, std::max(cs.degree, 1), std::max(ncp, 2), a, b, &T, &K);
    gdx_nurb_curve *fit = (gdx_nurb_curve *)&n;
    EXPECT_EQ(gdx__RefitNurbCurveSamples(0, model, c, &T, &n, &K, cs.degree, &ncp, cs.tol, cs.iters, &fit), cs.want)
        << cs.what;
    EXPECT_EQ(fit, nullptr) << cs.what;
    for (int i = 1; i < n; i++) EXPECT_LT(T[i - 1], T[i]) << cs.what;
    gdx__Free(T);
    gdx__Free(K);
    msg_DiscardPending();
  }
  int n = 20, ncp = 5;
  double *T, *K;
  Arrays(n, 3, ncp, 0, 1, &T, &K);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(gdx__RefitNurbCurveSamples(0, model, kink, &T, &n, &K, 3, &ncp, 1e-12, 1000, nullptr), GDX_NOCONVERGE);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10);
  gdx__Free(T);
  gdx__Free(K);
  msg_DiscardPending();
}

}  // namespace

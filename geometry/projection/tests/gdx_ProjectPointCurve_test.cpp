/*
** gdx_ProjectPointCurve_test.cpp -- projection of points onto every curve
** kind: points of the curve come back with their own parameter, other
** points get the nearest point that dense sampling finds, circles in
** closed form; the Newton iteration's outcomes; the faults of the start
** values and the statuses of bad input.
*/
#include <algorithm>
#include <cfloat>
#include <random>

#include "geometry/curves/tests/curve_fixture.h"
#include "geometry/projection/gdx_proj.h"

namespace {

// Checks point projection against answers found independently: parameters known in advance, a
// dense sampling of the curve, and closed formulas for circles. One list of curves, with a mark
// for the closed ones, feeds the two broad tests, which run it through several flags and through
// starts inside and outside the range. The remaining tests fix single rules: ranges without
// length, refused input with untouched outputs, failing evaluations and the outcomes of the Newton
// refinement. The point tolerance is a global that some tests compare before and after a call, and
// one lowers it and puts it back.
struct Case {
  const char *name;
  MDA_PTR curve;
  bool closed;
};

// Helpers on top of the curve fixture, whose builders make the entities. Dense and Size give the
// reference distance and the length scale that the tolerances are multiplied by.
class ProjectCurveTest : public CurveTest {
 protected:
  /* A rigid placement: turned about all three axes and moved. */
  std::array<double, 12> Frame(double a, double b, double c, double x, double y, double z) {
    std::array<double, 12> m{};
    EXPECT_EQ(gdx_MatrixFromAngles(0, a, b, c, x, y, z, m.data()), 0);
    return m;
  }

  // One curve of each kind, including placed, rational and composite ones. The closed mark is
  // needed where a parameter is compared across the seam, since both ends of the range are then
  // the same point.
  std::vector<Case> Cases() {
    std::vector<Case> v;
    const auto m1 = Frame(0.4, -0.3, 1.1, 1.0, -2.0, 0.5);
    const auto m2 = Frame(-0.7, 0.2, 0.3, -1.0, 0.5, 2.0);
    v.push_back({"polyline", Polyline({{0, 0, 0}, {2, 1, 0.5}, {3, -1, 1}, {5, 0, 0}}), false});
    v.push_back({"open arc", Arc(1, 2, 0.5, 2, 0.3, 2.5), false});
    v.push_back({"arc with matrix", Arc(0.5, -1, 1, 1.5, -1.0, 2.0, m1.data()), false});
    v.push_back({"full circle", Arc(0, 0, 0, 3, 0, 2 * kPi), true});
    v.push_back({"ellipse with angle and matrix", Conic(2, {3, 1.5, 1, 2, 0.25}, 0.4, 5.5, 0.6, m2.data()),
                 false});
    v.push_back({"parabola", Conic(1, {0.5, -1, 0.8, 0, 0.1}, -2.5, 2, 0.3), false});
    v.push_back({"hyperbola", Conic(3, {1.2, 0.7, 0, 0, 0}, -1.1, 1.2), false});
    const double w = std::sqrt(0.5);
    // A circle of radius 2 from nine control points. Coordinates are stored multiplied by their
    // weight, so (2w, 2w, 0, w) is the corner (2, 2, 0).
    v.push_back({"rational NURB circle",
                 Nurb(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
                      {2, 0, 0, 1, w * 2, w * 2, 0, w, 0, 2, 0, 1, -w * 2, w * 2, 0, w, -2, 0, 0, 1,
                       -w * 2, -w * 2, 0, w, 0, -2, 0, 1, w * 2, -w * 2, 0, w, 2, 0, 0, 1},
                      true, true),
                 true});
    v.push_back({"cubic NURB",
                 Nurb(3, {0, 0, 0, 0, 0.7, 1.1, 2.5, 3, 3, 3, 3},
                      {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 1, 1, 3, 1, 0, 1, 4, 3, -1, 1, 5, 0, 0, 1, 6, 1, 1, 1}),
                 false});
    // The pieces meet at (1.2, 0.7, 0.5), but the slope in y jumps there from 1.1 to 0.1. The
    // spline therefore has a corner, which the one-sided tangent checks below must cope with.
    v.push_back({"spline", Spline(3, {0, 1, 2.5},
                                  {{0, 1, 0, 0.2, 0, 0, 1, -0.3, 0, 0.5, 0, 0},
                                   {1.2, 1.6, 0.6, -0.4, 0.7, 0.1, -0.9, 0.1, 0.5, 0, 0, 0}}),
                 false});
    const MDA_PTR line = Polyline({{0, 0, 0}, {2, 0, 0}});
    const MDA_PTR bow = Arc(3, 0, 0, 1, 0, kPi); /* runs from (4, 0) to (2, 0) */
    // The second member is taken backwards, from (2, 0) to (4, 0), so it continues where the line
    // ends.
    v.push_back({"composite with a reversed member", Comp({line, bow}, {1, 0}), false});
    return v;
  }

  /* 100,001 points of the curve at evenly spaced normalised parameters. */
  static std::vector<std::array<double, 3>> Dense(MDA_PTR c) {
    std::vector<std::array<double, 3>> pts(100001);
    for (int k = 0; k <= 100000; k++) {
      gdx_point D[1];
      EXPECT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c, k / 100000.0, 0, D), 0);
      pts[k] = {D[0][0], D[0][1], D[0][2]};
    }
    return pts;
  }
  // The diagonal of the box around the samples, used to scale distances and tolerances to each
  // curve.
  static double Size(const std::vector<std::array<double, 3>> &pts) {
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (auto &p : pts)
      for (int k = 0; k < 3; k++) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
  }
  static double Dist(const double *a, const std::array<double, 3> &b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  }
};

// Each entry is used by itself. GDX_PARM_NORMALISED also changes the unit of the start and of the
// returned parameter, so the tests convert before comparing.
const int kFlags[] = {0, GDX_PARM_NORMALISED, GDX_PROJ_OPEN, GDX_PROJ_SAMPLE};

/* The start handed over: in range, or before or beyond it. */
double StartFor(int flags, int which, const std::array<double, 2> &r) {
  // On the range [0.3, 2.5] the three starts are 1.114, -0.8 and 3.6.
  const double s = which == 0 ? 0.37 : which == 1 ? -0.5 : 1.5;
  return (flags & GDX_PARM_NORMALISED) ? s : r[0] + s * (r[1] - r[0]);
}

// The point handed in lies on the curve, so its distance is zero and its parameter is known. Every
// curve is tried at both ends and at four places between them.
TEST_F(ProjectCurveTest, PointsOfTheCurveComeBackWithTheirOwnParameter) {
  const double tol = MODEL_SPACE_PNT_TOL;
  for (const Case &c : Cases()) {
    const auto r = Range(c.curve);
    for (double s : {0.0, 0.05, 0.31, 0.5, 0.77, 1.0}) {
      const Derivs on = Eval(c.curve, s, 0, GDX_PARM_NORMALISED);
      for (int flags : kFlags)
        for (int which = 0; which < 3; which++) {
          SCOPED_TRACE(std::string(c.name) + " s " + std::to_string(s) + " flags " +
                       std::to_string(flags) + " start " + std::to_string(which));
          double foot[3], t;
          // 0.0 leaves the default tolerance in force, and then only the distance is checked,
          // because a foot anywhere within the tolerance will do. The second pass lowers the
          // tolerance to 1e-10, so that the parameter can be held to 1e-9 as well.
          for (double lowered : {0.0, 1e-10}) {
            if (lowered > 0) MODEL_SPACE_PNT_TOL = lowered;
            ASSERT_EQ(gdx_ProjectPointCurve(flags, c.curve, on[0].data(), StartFor(flags, which, r),
                                            20, foot, &t),
                      0);
            EXPECT_LE(Dist(foot, on[0]), lowered > 0 ? 1e-9 : tol);
            if (lowered > 0) {
              double sn = (flags & GDX_PARM_NORMALISED) ? t : (t - r[0]) / (r[1] - r[0]);
              // On a closed curve 0 and 1 are the same point. For s = 0 a result of 1 is moved
              // down to 0, and for s = 1 a result of 0 is moved up to 1.
              if (c.closed && std::fabs(sn - s) > 0.5) sn = sn < s ? sn + 1 : sn - 1;
              EXPECT_NEAR(sn, s, 1e-9);
            }
            MODEL_SPACE_PNT_TOL = tol;
          }
        }
    }
  }
}

// The nearest of the dense samples is itself a point of the curve, so the true minimum cannot be
// farther away. The projection must do at least as well, up to rounding.
TEST_F(ProjectCurveTest, OtherPointsGetTheNearestPointThatDenseSamplingFinds) {
  // The fixed seed gives the same points on every run, so a failure can be repeated from its
  // trace.
  std::mt19937 gen(28);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double tol = MODEL_SPACE_PNT_TOL;
  for (const Case &c : Cases()) {
    const auto dense = Dense(c.curve);
    const double size = Size(dense);
    const auto r = Range(c.curve);
    for (int i = 0; i < 48; i++) {
      /* Near the curve, around it, and far outside its box. */
      const double reach = i < 16 ? 0.1 * size : i < 32 ? size : 10 * size;
      // The stride spreads the base points over the curve and wraps round: i = 13 gives 102947,
      // which becomes sample 2946.
      const auto &base = dense[(i * 7919) % dense.size()];
      const double P[3] = {base[0] + reach * u(gen), base[1] + reach * u(gen), base[2] + reach * u(gen)};
      double brute = DBL_MAX;
      for (auto &q : dense) brute = std::min(brute, Dist(P, q));
      // This close to the curve the direction from foot to P is too short for the perpendicularity
      // checks below.
      if (brute <= tol) continue;
      for (int flags : kFlags) {
        SCOPED_TRACE(std::string(c.name) + " point " + std::to_string(i) + " flags " +
                     std::to_string(flags) + " P " + std::to_string(P[0]) + " " +
                     std::to_string(P[1]) + " " + std::to_string(P[2]));
        double foot[3], t;
        ASSERT_EQ(gdx_ProjectPointCurve(flags, c.curve, P, StartFor(flags, i % 3, r), 20, foot, &t), 0);
        const std::array<double, 3> F{foot[0], foot[1], foot[2]};
        EXPECT_LE(Dist(P, F), brute + 1e-9 * size);
        // A projection may lower the global tolerance while it works, but has to give it back.
        EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
        /* The foot is the curve's point at t. */
        const Derivs at = Eval(c.curve, t, 1, flags & GDX_PARM_NORMALISED);
        EXPECT_VEC_NEAR(at[0], foot, 1e-9 * size, "point at t");
        const double sn = (flags & GDX_PARM_NORMALISED) ? t : (t - r[0]) / (r[1] - r[0]);
        // At either end of the range the nearest point need not be perpendicular, so only feet
        // inside it are checked.
        if (sn > 1e-9 && sn < 1 - 1e-9) {
          /* Perpendicular to the tangent; at a corner between the two
          ** one-sided tangents (moving either way goes away from P). */
          const Derivs left = Eval(c.curve, t, 1, (flags & GDX_PARM_NORMALISED) | GDX_PARM_LEFT);
          double dr = 0, dl = 0, lr = 0, ll = 0;
          for (int k = 0; k < 3; k++) {
            // dr and dl take the offset from foot to P along the right and left tangents; lr and
            // ll are the squared tangent lengths used to normalise them.
            dr += at[1][k] * (P[k] - foot[k]);
            dl += left[1][k] * (P[k] - foot[k]);
            lr += at[1][k] * at[1][k];
            ll += left[1][k] * left[1][k];
          }
          const double eps = 1e-6 * Dist(P, F);
          // Equal components on both sides mean there is no corner that matters, and the offset
          // must then be perpendicular to within a cosine of 1e-6. Otherwise moving right must not
          // approach P (dr not positive), nor moving left (dl not negative).
          if (std::fabs(dr / std::sqrt(lr) - dl / std::sqrt(ll)) <= eps) {
            EXPECT_LE(std::fabs(dr), eps * std::sqrt(lr)) << "perpendicular";
          } else {
            EXPECT_LE(dr, eps * std::sqrt(lr)) << "corner, right side";
            EXPECT_GE(dl, -eps * std::sqrt(ll)) << "corner, left side";
          }
        }
      }
    }
  }
}

// For a full circle the foot follows from the centre and the radius. For an open arc, a point
// whose angle lies outside the sweep gets one of the two ends.
TEST_F(ProjectCurveTest, CircleFeetLieOnTheRayAndBeyondAnOpenArcTheNearerEndWins) {
  const MDA_PTR circle = Arc(1, -1, 2, 2.5, 0, 2 * kPi);
  const MDA_PTR arc = Arc(0, 0, 0, 1, 0, kPi / 2);
  const double pts[][3] = {{4, 3, 2}, {-2, -1, 7}, {1.1, -0.9, -3}, {0, 5, 2}};
  for (auto &P : pts) {
    double foot[3], t;
    ASSERT_EQ(gdx_ProjectPointCurve(0, circle, P, 0, 10, foot, &t), 0);
    // The height of P above the circle's plane drops out. For (4, 3, 2) the offset is (3, 4) with
    // length 5, so the foot is (2.5, 1, 2).
    const double dx = P[0] - 1, dy = P[1] + 1, len = std::hypot(dx, dy);
    const double want[3] = {1 + 2.5 * dx / len, -1 + 2.5 * dy / len, 2};
    EXPECT_VEC_NEAR(foot, want, 1e-12, "circle foot");
  }
  // In the tie, (-1, -1) is the square root of 5 away from both (1, 0) and (0, 1), so the expected
  // parameter fixes which end is chosen.
  struct {
    double P[3];
    double t;
  } ends[] = {{{2, -1, 0}, 0.0},          /* nearer the start */
              {{-1, 3, 0}, kPi / 2},      /* nearer the end */
              {{-1, -1, 0}, kPi / 2},     /* a tie: the end */
              {{0.5, 0.5, 9}, kPi / 4}};  /* inside: z plays no part */
  for (auto &e : ends) {
    double foot[3], t;
    ASSERT_EQ(gdx_ProjectPointCurve(0, arc, e.P, 0, 10, foot, &t), 0);
    EXPECT_NEAR(t, e.t, 1e-15);
    const double want[3] = {std::cos(e.t), std::sin(e.t), 0};
    EXPECT_VEC_NEAR(foot, want, 1e-15, "arc foot");
  }
}

// With one point to return, the distance to P and the start of 0.3 have no influence. The check is
// that nothing is divided by the empty range.
TEST_F(ProjectCurveTest, RangesWithoutLengthGiveTheirOnlyPointAtTheStart) {
  const MDA_PTR dot = Polyline({{1, 2, 3}});
  const MDA_PTR still = Arc(0, 0, 0, 2, 0.5, 0.5);
  const double P[3] = {5, 5, 5};
  // t begins at -7, a value no result here can have, so the first check also shows that it was
  // written.
  for (int flags : kFlags) {
    double foot[3], t = -7;
    ASSERT_EQ(gdx_ProjectPointCurve(flags, dot, P, 0.3, 5, foot, &t), 0);
    EXPECT_EQ(t, 0.0);
    const double one[3] = {1, 2, 3};
    EXPECT_VEC_NEAR(foot, one, 0.0, "one-point polyline");
    ASSERT_EQ(gdx_ProjectPointCurve(flags, still, P, 0.3, 5, foot, &t), 0);
    // The arc begins and ends at 0.5. That is the answer in real parameters, while the normalised
    // answer is 0.
    EXPECT_EQ(t, (flags & GDX_PARM_NORMALISED) ? 0.0 : 0.5) << flags;
    const double start[3] = {2 * std::cos(0.5), 2 * std::sin(0.5), 0};
    EXPECT_VEC_NEAR(foot, start, 1e-15, "zero sweep");
  }
}

TEST_F(ProjectCurveTest, EllipseStartsOutsideTheBoxAreFinite) {
  /* Far outside the ellipse's box both ratios pass 1. */
  const MDA_PTR e = Conic(2, {2, 1, 0, 0, 0}, 0, 2 * kPi);
  // A short piece of the same ellipse: many feet on the full curve fall outside it, so the nearest
  // point can be an end.
  const MDA_PTR part = Conic(2, {2, 1, 0, 0, 0}, 4.0, 5.0);
  const double pts[][3] = {{50, 40, 0}, {-30, 1, 2}, {0.1, -90, 0}, {1e6, -1e6, 0}};
  for (MDA_PTR c : {e, part}) {
    const auto dense = Dense(c);
    for (auto &P : pts) {
      double foot[3], t;
      ASSERT_EQ(gdx_ProjectPointCurve(GDX_PARM_NORMALISED, c, P, 0, 10, foot, &t), 0);
      // Besides being finite, the parameter must stay within the normalised range, ends included.
      EXPECT_TRUE(std::isfinite(t) && t >= 0 && t <= 1) << t;
      double brute = DBL_MAX;
      for (auto &q : dense) brute = std::min(brute, Dist(P, q));
      EXPECT_LE(Dist(P, {foot[0], foot[1], foot[2]}), brute + 1e-9);
    }
  }
}

// Each row spoils one argument and leaves the others usable, so the status can be traced to it.
// The outputs are preset to 7 and must still hold that after the refusal.
TEST_F(ProjectCurveTest, BadInputIsRefusedAndTheOutputsStay) {
  const MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}});
  const double P[3] = {0.5, 1, 0}, nan_p[3] = {NAN, 0, 0};
  struct {
    const char *what;
    const double *P;
    double start;
    int iters;
    int flags;
  } bad[] = {{"no iterations", P, 0, 0, 0},
             {"negative limit", P, 0, -3, GDX_PROJ_SAMPLE},
             {"point not finite", nan_p, 0, 5, 0},
             {"start not finite", P, INFINITY, 5, 0}};
  for (auto &b : bad) {
    double foot[3] = {7, 7, 7}, t = 7;
    EXPECT_EQ(gdx_ProjectPointCurve(b.flags, line, b.P, b.start, b.iters, foot, &t), GDX_BADDATA) << b.what;
    EXPECT_EQ(t, 7) << b.what;
    EXPECT_EQ(foot[0], 7) << b.what;
  }
  /* An infinite start is harmless when the start is not used. */
  double foot[3], t;
  EXPECT_EQ(gdx_ProjectPointCurve(GDX_PROJ_SAMPLE, line, P, INFINITY, 5, foot, &t), 0);
  EXPECT_NEAR(t, 0.5, 1e-15);
  /* Not a curve. */
  const MDA_PTR plane = Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
    p->axis_vec[2] = 1;
    p->ref_vec[0] = 1;
  });
  EXPECT_EQ(gdx_ProjectPointCurve(0, plane, P, 0, 5, foot, &t), GDX_ENTITYNOTCURVE);
}

/* A trim curve projects through its conversion to a plain curve: the foot
** of its base inside the trimmed range, at the trim's own parameter, and
** the tolerance lowered for the conversion is given back. */
TEST_F(ProjectCurveTest, TrimCurvesProjectThroughTheirConversionAndTheToleranceStays) {
  // The base is a half circle, and the trim takes 2.0 of it from 0.5 on. P lies at angle pi / 4,
  // about 0.785, which is inside that piece.
  const MDA_PTR base = Arc(0, 0, 0, 1, 0, kPi);
  const MDA_PTR trim = Trim(base, 1, 0.5, 2.0);
  const double tol = MODEL_SPACE_PNT_TOL, P[3] = {2, 2, 0};
  double foot[3] = {7, 7, 7}, t = 7;
  EXPECT_EQ(gdx_ProjectPointCurve(0, trim, P, 0, 5, foot, &t), 0);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
  // The trim's parameter counts from its own start, so the expected value is about 0.785 - 0.5 =
  // 0.285.
  EXPECT_NEAR(t, kPi / 4 - 0.5, 1e-9);
  EXPECT_NEAR(foot[0], std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(foot[1], std::sqrt(0.5), 1e-9);
}

TEST_F(ProjectCurveTest, AFailingEvaluationEndsTheProjectionWithItsStatus) {
  /* A control point that is not finite: every evaluation is BADDATA. */
  const MDA_PTR bad = Nurb(1, {0, 0, 1, 1}, {0, 0, 0, 1, NAN, 1, 0, 1});
  const double P[3] = {1, 1, 0};
  double foot[3], t;
  // The status must come through unchanged whichever way the start is chosen.
  for (int flags : kFlags) EXPECT_EQ(gdx_ProjectPointCurve(flags, bad, P, 0.5, 5, foot, &t), GDX_BADDATA);
  const double range[2] = {0, 1};
  int outcome = 99;
  t = 7;
  EXPECT_EQ(gdx__ProjectPointCurveNewton(0, bad, 0, range, P, 0.5, 5, 1e-10, 1e-10, &t, foot, &outcome),
            GDX_BADDATA);
  // The very first evaluation failed, so there was no best point to report and t keeps its preset
  // value.
  EXPECT_EQ(t, 7);
}

// Calls the refinement directly, since the public projection does not hand out its outcome code.
// On a unit circle the foot of a point is simply its angle.
TEST_F(ProjectCurveTest, NewtonOutcomes) {
  const MDA_PTR circle = Arc(0, 0, 0, 1, 0, 2 * kPi);
  const double range[2] = {0, 2 * kPi};
  double t, pt[3];
  int outcome;
  /* No iterations: the start and its point. */
  const double P[3] = {0, 2, 0};
  ASSERT_EQ(gdx__ProjectPointCurveNewton(0, circle, 1, range, P, 0.25, 0, 1e-12, 1e-12, &t, pt, &outcome), 0);
  EXPECT_EQ(outcome, -1);
  EXPECT_EQ(t, 0.25);
  EXPECT_NEAR(pt[0], std::cos(0.25), 1e-15);
  /* A start exactly at the foot converges at once. */
  const double Q[3] = {2 * std::cos(1.0), 2 * std::sin(1.0), 0};
  ASSERT_EQ(gdx__ProjectPointCurveNewton(0, circle, 1, range, Q, 1.0, 10, 1e-12, 1e-9, &t, pt, &outcome), 0);
  EXPECT_EQ(outcome, 1);
  EXPECT_EQ(t, 1.0);
  /* Across the seam of the closed circle the step lands in the range. */
  const double R[3] = {2 * std::cos(-0.3), 2 * std::sin(-0.3), 0};
  // The foot is at angle -0.3, outside [0, 2 pi]. With the curve closed it has to be reported one
  // period later, at about 5.983.
  ASSERT_EQ(gdx__ProjectPointCurveNewton(0, circle, 1, range, R, 0.2, 20, 1e-12, 1e-12, &t, pt, &outcome), 0);
  EXPECT_GE(outcome, 1);
  EXPECT_NEAR(t, 2 * kPi - 0.3, 1e-9);
  /* Open: the step stops at the start. */
  ASSERT_EQ(gdx__ProjectPointCurveNewton(0, circle, 0, range, R, 0.2, 20, 1e-12, 1e-12, &t, pt, &outcome), 0);
  // Taken as open, the same circle ends at 0, which is as near as the refinement can get to -0.3
  // from this side.
  EXPECT_EQ(t, 0.0);
  /* A period of no length counts as open: nothing is divided by it. */
  const double none[2] = {0.5, 0.5};
  ASSERT_EQ(gdx__ProjectPointCurveNewton(0, circle, 1, none, R, 0.5, 20, 1e-12, 1e-12, &t, pt, &outcome), 0);
  EXPECT_EQ(t, 0.5);
  /* Normalised in and out. */
  ASSERT_EQ(gdx__ProjectPointCurveNewton(GDX_PARM_NORMALISED, circle, 1, range, Q, 0.1, 20, 1e-12, 1e-12,
                                         &t, pt, &outcome),
            0);
  // The start 0.1 is now a fraction of the range, and the foot at angle 1.0 comes back as 1 / (2
  // pi), about 0.159.
  EXPECT_NEAR(t, 1.0 / (2 * kPi), 1e-12);
}

// One iteration may or may not be enough, so both statuses are accepted. What must hold in either
// case is that foot is the curve's point at the returned t.
TEST_F(ProjectCurveTest, NoConvergenceWithOneIterationStillGivesTheBestPoint) {
  const MDA_PTR cubic = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 3, 0, 1, 2, -3, 0, 1, 3, 0, 0, 1});
  const double P[3] = {1.4, 0.9, 0.3};
  double foot[3] = {7, 7, 7}, t = 7;
  const MSG_ID st = gdx_ProjectPointCurve(0, cubic, P, 0.0, 1, foot, &t);
  EXPECT_TRUE(st == 0 || st == GDX_NOCONVERGE) << std::hex << st;
  const Derivs at = Eval(cubic, t, 0);
  EXPECT_VEC_NEAR(at[0], foot, 1e-12, "best point");
}

}  // namespace

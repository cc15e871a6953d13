/* Continuity orders of curves, and the joint test behind them. */
#include <cfloat>

#include "curve_fixture.h"
#include "geometry/curves/gdx_curves.h"

namespace {

// The joint rows further down straddle these values: gaps of 0.9e-3 and 1.1e-3 lie on either side
// of the first, angles of 0.5e-4 and 2e-4 on either side of the second.
const double kTols[3] = {1e-3, 1e-4, 1e-4}; /* position, angle, curvature */

TEST_F(CurveTest, ContinuityOrdersByKind) {
  // The cosine of 45 degrees, the middle weight that turns a quadratic segment into an exact
  // quarter circle.
  const double w = std::sqrt(0.5);
  std::vector<double> circle_ctrl;
  const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  for (int i = 0; i < 9; i++) {
    const double wi = i % 2 ? w : 1;
    // Control points are stored with x, y and z already multiplied by the weight. The corner (2,
    // 2) of this radius 2 circle goes in as about (1.414, 1.414, 0, 0.707).
    circle_ctrl.insert(circle_ctrl.end(), {wi * 2 * px[i], wi * 2 * py[i], 0, wi});
  }
  // Nine control points and degree 2 need 9 + 2 + 1 = 12 knots. The inner knots are double, so the
  // knots alone would promise only order 2 - 2 = 0. The rows expect 1 and 2, which takes a
  // comparison of derivatives at the joints.
  const std::vector<double> circle_knots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  MDA_PTR circle = Nurb(2, circle_knots, circle_ctrl, true, true);
  const std::vector<double> cubic_ctrl = {0, 0, 0, 1, 1, 2, 0, 1, 2, 3, 1, 1, 4, 1, -1, 1, 5, -2, 0, 1,
                                          6, 0, 2, 1, 8, 1, 1, 1};
  // Seven control points and degree 3 take exactly 11 knots, so each knot vector passed here must
  // have that length.
  auto cubic = [&](std::vector<double> knots) { return Nurb(3, knots, cubic_ctrl); };
  std::vector<double> eight = cubic_ctrl;
  // A knot of multiplicity 4 makes 12 knots and needs an eighth point. It also splits the cubic:
  // the left part ends at the fourth point (4, 1, -1), the right part starts at the fifth (5, -2,
  // 0), hence the order -1.
  eight.insert(eight.end(), {9, 3, 0, 1});
  MDA_PTR kinked = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
  /* A C2 cubic spline: the second segment continues the first's Taylor
  ** expansion at u = 1 (x = u^3 ends with value 1, slope 3, curvature 6). */
  MDA_PTR c2 = Spline(3, {0, 1, 2}, {{0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}, {1, 3, 3, 5, 1, 1, 0, 0, 0, 0, 0, 0}});
  // Coefficients run by coordinate, constant term first: x = u, y = 0, then x = 1, y = u. Both
  // segments meet at (1, 0), but the tangent turns from x to y.
  MDA_PTR kink_spline = Spline(1, {0, 1, 2}, {{0, 1, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}});
  struct Row {
    const char *what;
    MDA_PTR c;
    int flags, want;
  };
  // An order of -1 means a gap, 0 a shared point, 1 agreeing tangents, 2 agreeing second
  // derivatives or curvature. A curve without inner joints gets the limit of its kind: 2 for an
  // arc, 1 for a line, the degree 3 for a cubic. A cubic knot of multiplicity m leaves 3 - m, so
  // the double knot gives 1. An offset has one order less than its base, as its direction depends
  // on the base's tangent: an arc drops from 2 to 1, a kinked polyline from 0 to -1.
  const Row rows[] = {
      {"arc", Arc(0, 0, 0, 1, 0, 1), 0, 2},
      {"conic", Conic(1, {0, 0, 1, 0, 0}, -1, 1), 0, 2},
      {"straight two-point polyline", Polyline({{0, 0, 0}, {2, 1, 0}}), 0, 1},
      {"polyline with a kink", kinked, 0, 0},
      {"straight polyline, uneven spacing", Polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}), 0, 0},
      {"the same, compared by angle", Polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}), GDX_JOINT_GEOMETRIC, 1},
      {"closed triangle", Polyline({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, true), 0, 0},
      {"flagged closed, ends apart", Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true), 0, -1},
      {"open cubic NURB without interior knots", Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1}), 0, 3},
      {"cubic NURB with a double knot", cubic({0, 0, 0, 0, 0.3, 0.3, 0.7, 1, 1, 1, 1}), 0, 1},
      {"cubic NURB with a triple knot", cubic({0, 0, 0, 0, 0.3, 0.3, 0.3, 1, 1, 1, 1}), 0, 0},
      {"cubic NURB with an inner knot of multiplicity 4",
       Nurb(3, {0, 0, 0, 0, 0.3, 0.3, 0.3, 0.3, 1, 1, 1, 1}, eight), 0, -1},
      {"closed rational circle", circle, 0, 1},
      {"closed rational circle, by angle and curvature", circle, GDX_JOINT_GEOMETRIC, 2},
      {"spline of one segment", Spline(3, {0, 1}, {{0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}}), 0, 3},
      {"C2 cubic spline", c2, 0, 2},
      {"spline with a kink", kink_spline, 0, 0},
      {"offset of an arc", Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 1}, 0.1, 0, 1), 0, 1},
      {"offset of a kinked polyline", Offset(kinked, {0, 0, 1}, 0.1, 0, 2), 0, -1},
  };
  for (const Row &r : rows) {
    // No row wants -9, so an order that was not written shows up as a mismatch.
    int order = -9;
    EXPECT_EQ(gdx_GetCurveContinuity(r.flags, r.c, kTols, &order), 0) << r.what;
    EXPECT_EQ(order, r.want) << r.what;
  }
}

TEST_F(CurveTest, ContinuityRefusals) {
  MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}});
  // Set once and shared by all the refusals below, each of which must leave the 5 in place.
  int order = 5;
  struct Row {
    const char *what;
    MDA_PTR c;
    const double *mode;
    MSG_ID st;
  };
  // At degree 1 the curve passes through its middle control point at the knot 0.5. That point has
  // weight 0, so the division by the weight has no result there.
  MDA_PTR zero_weight = Nurb(1, {0, 0, 0.5, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0, 1}, true);
  MDA_PTR nan_point = Polyline({{0, 0, 0}, {1, 0, 0}, {std::nan(""), 0, 0}});
  // The degree 31 record has counts that fit together, 32 points + 31 + 1 = 64 knots, so the
  // degree itself is what gets it refused.
  const Row rows[] = {
      {"composite with a member not a curve", Comp({line, Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {})}),
       kTols, GDX_ENTITYNOTCURVE},
      {"a surface", Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {}), kTols, GDX_ENTITYNOTCURVE},
      {"no tolerances", line, nullptr, GDX_BADDATA},
      {"a joint evaluation fails (weight 0 at the knot)", zero_weight, kTols, GDX_BADDATA},
      {"a joint evaluation fails (a point not finite)", nan_point, kTols, GDX_BADDATA},
      {"a NURB record out of shape", Nurb(31, std::vector<double>(64, 0.0), std::vector<double>(128, 1.0)), kTols,
       GDX_MAXDEGEXCEEDED},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(gdx_GetCurveContinuity(0, r.c, r.mode, &order), r.st) << r.what;
    EXPECT_EQ(order, 5) << r.what << ": the order is not written";
  }
  gdx__fail_countdown = 1;
  EXPECT_EQ(gdx_GetCurveContinuity(0, Nurb(2, {0, 0, 0, 1, 1, 1}, std::vector<double>(12, 1.0)), kTols, &order),
            GDX_NOMEMORY);
  // The countdown is global state and has to be switched off before the calls below, which are
  // expected to succeed.
  gdx__fail_countdown = -1;
  MDA_PTR plain = 0;
  EXPECT_EQ(gdx_ConvertTrimCurve(1, Trim(line, 1, 0, 1), model, &plain), 0);
  EXPECT_EQ(gdx_GetCurveContinuity(0, Trim(line, 1, 0.25, 0.75), kTols, &order), 0);
  EXPECT_EQ(gdx_ConvertTrimCurve(1, line, model, &plain), GDX_INVALIDENTITYTYPE);
  msg_DiscardPending();
}

// The arrays hold position, first and second derivative in that order, and k picks the one
// compared. Entries a row leaves out are zero.
TEST_F(GeoTest, JointTestByOrder) {
  struct Row {
    const char *what;
    int flags, k;
    gdx_point a[3], b[3];
    int want;
  };
  // Curvature is |d1 x d2| / |d1|^3. Speeds 2 and 4 agree, as 4 / 8 and 32 / 64 are both 0.5,
  // while the same vectors compared directly do not. The row with speed 1e-4 has curvature 1e-4 /
  // 1e-12 = 1e8 on both sides and is still refused, because so large a value counts as no usable
  // curvature.
  const Row rows[] = {
      {"points within the position tolerance", 0, 0, {{0, 0, 0}}, {{0, 0, 0.9e-3}}, 1},
      {"points beyond it", 0, 0, {{0, 0, 0}}, {{0, 0, 1.1e-3}}, 0},
      {"tangents opposite: angle pi", GDX_JOINT_GEOMETRIC, 1, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {-1, 0, 0}}, 0},
      {"tangents of different length, same direction", GDX_JOINT_GEOMETRIC, 1, {{0, 0, 0}, {1, 0, 0}},
       {{0, 0, 0}, {5, 0, 0}}, 1},
      {"tangents 0.5e-4 apart in angle", GDX_JOINT_GEOMETRIC, 1, {{0, 0, 0}, {1, 0, 0}},
       {{0, 0, 0}, {std::cos(0.5e-4), std::sin(0.5e-4), 0}}, 1},
      {"tangents 2e-4 apart in angle", GDX_JOINT_GEOMETRIC, 1, {{0, 0, 0}, {1, 0, 0}},
       {{0, 0, 0}, {std::cos(2e-4), std::sin(2e-4), 0}}, 0},
      {"a tangent shorter than 1e-13", GDX_JOINT_GEOMETRIC, 1, {{0, 0, 0}, {1e-14, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, 0},
      {"tangents of different length, by vectors", 0, 1, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {5, 0, 0}}, 0},
      {"vectors equal within 1e-3 relative", 0, 1, {{0, 0, 0}, {1000, 0, 0}}, {{0, 0, 0}, {1000.9, 0, 0}}, 1},
      {"equal curvature (radius 2), different speed", GDX_JOINT_GEOMETRIC, 2, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
       {{0, 0, 0}, {4, 0, 0}, {1, 8, 0}}, 1},
      {"curvature 1/2 against 1", GDX_JOINT_GEOMETRIC, 2, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
      {"curvature above 1/NORMAL_MAG_TOL", GDX_JOINT_GEOMETRIC, 2, {{0, 0, 0}, {1e-4, 0, 0}, {0, 1, 0}},
       {{0, 0, 0}, {1e-4, 0, 0}, {0, 1, 0}}, 0},
      {"second derivatives by vectors", 0, 2, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {4, 0, 0}, {1, 8, 0}}, 0},
  };
  for (const Row &r : rows) EXPECT_EQ(gdx__DerivsAgree(r.flags, kTols, r.k, r.a, r.b), r.want) << r.what;
  /* Tolerances are taken by their size. */
  const double negative[3] = {-1e-3, -1e-4, -1e-4};
  const gdx_point a[1] = {{0, 0, 0}}, b[1] = {{0, 0, 0.9e-3}};
  // The gap of 0.9e-3 passes against a tolerance of -1e-3. A signed comparison would refuse every
  // pair, since a distance is not negative.
  EXPECT_EQ(gdx__DerivsAgree(0, negative, 0, a, b), 1);

  double kappa = 0;
  // Derivatives of a circle of radius 2 at angle 0: the cross product has length 4 and the speed
  // cubed is 8, which gives 0.5.
  const gdx_point circle[3] = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}};
  EXPECT_EQ(gdx__CurveCurvature(0, circle, &kappa), 0);
  EXPECT_DOUBLE_EQ(kappa, 0.5);
  // A speed of 1e-14 is too small to divide by, so the curvature is reported as DBL_MAX, larger
  // than any tolerance would accept.
  const gdx_point still[3] = {{0, 0, 0}, {1e-14, 0, 0}, {0, 1, 0}};
  gdx__CurveCurvature(0, still, &kappa);
  EXPECT_EQ(kappa, DBL_MAX);
}

}  // namespace

/* Curve evaluation: every kind against its closed form, the derivatives
** against finite differences of the points, exact ends of normalised
** parameters, and the refusals of bad records and parameters. */
#include <cfloat>
#include <limits>

#include "curve_fixture.h"
#include "geometry/base/gdx_int.h"
#include "toolkit/mth/mth.h"

namespace {

using V3 = std::array<double, 3>;

/* Rotation by a about z, then translation (tx, ty, tz). */
void RotZ(double a, double tx, double ty, double tz, double m[12]) {
  const double c = std::cos(a), s = std::sin(a);
  // Three rows of four, row by row; the translation sits in elements 3, 7 and 11.
  const double r[12] = {c, -s, 0, tx, s, c, 0, ty, 0, 0, 1, tz};
  for (int i = 0; i < 12; i++) m[i] = r[i];
}

/* A general rigid motion: about z by 0.4, then about x by -1.1. */
void Tilted(double m[12]) {
  const double a = 0.4, b = -1.1;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  // The third column, (0, 0.891, 0.454), is where the z axis goes. The finite difference test
  // takes it from elements 2, 6 and 10 as the plane normal of an arc placed by this matrix.
  const double r[12] = {ca, -sa, 0, 5, cb * sa, cb * ca, -sb, -6, sb * sa, sb * ca, cb, 7};
  for (int i = 0; i < 12; i++) m[i] = r[i];
}

// With vector set the translation is left out: derivatives are directions and turn with the curve
// but do not move with it.
V3 Apply(const double m[12], V3 p, bool vector) {
  V3 q;
  for (int r = 0; r < 3; r++)
    q[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + (vector ? 0 : m[4 * r + 3]);
  return q;
}

// Turns about the origin, not about the centre of the conic, so a conic away from the origin has
// its centre carried round as well.
V3 Turn(double a, V3 p) {
  return {p[0] * std::cos(a) - p[1] * std::sin(a), p[0] * std::sin(a) + p[1] * std::cos(a), p[2]};
}

/* The k-th derivative of (cx + rx cos t, cy + ry sin t, z). */
V3 Ellipse(double cx, double cy, double z, double rx, double ry, double t, int k) {
  // Sine and cosine repeat after four derivatives, so k mod 4 picks the form. Order 0 returns
  // first because it alone carries the centre and z; order 4 looks the same but must not.
  const double c = std::cos(t), s = std::sin(t);
  if (k == 0) return {cx + rx * c, cy + ry * s, z};
  switch (k % 4) {
    case 1: return {-rx * s, ry * c, 0};
    case 2: return {-rx * c, -ry * s, 0};
    case 3: return {rx * s, -ry * c, 0};
    default: return {rx * c, ry * s, 0};
  }
}

// The length of expect also sets how many derivatives are asked for: a row that lists only a point
// asks for none.
struct Closed {
  std::string what;
  MDA_PTR curve;
  int flags;
  double t;
  std::vector<V3> expect; /* point, then derivatives */
};

TEST_F(CurveTest, EveryKindAgainstItsClosedForm) {
  // The blocks below only add rows; all evaluation happens in the loop at the end. An expected
  // value is worked out from the closed form, not from the evaluator.
  std::vector<Closed> rows;
  double m[12], tilt[12];
  // A quarter turn about z and then a move: (x, y, z) goes to (10 - y, 20 + x, 30 + z).
  RotZ(kPi / 2, 10, 20, 30, m);
  Tilted(tilt);

  /* Arcs: orders 0 .. 6 by k mod 4, plain and through matrices. */
  {
    MDA_PTR a = Arc(1, 2, 3, 2, 0.3, 5.0);
    MDA_PTR am = Arc(1, 2, 3, 2, 0.3, 5.0, tilt);
    std::vector<V3> e, em;
    for (int k = 0; k <= 6; k++) {
      V3 v = Ellipse(1, 2, k ? 0 : 3, 2, 2, 1.1, k);
      e.push_back(v);
      // Order 0 is a point and takes the translation; the higher orders are passed as vectors.
      em.push_back(Apply(tilt, v, k > 0));
    }
    rows.push_back({"arc, orders 0..6", a, 0, 1.1, e});
    rows.push_back({"arc through a tilted matrix", am, 0, 1.1, em});
  }
  /* Ellipses: turned by angle, placed by a matrix; an angle below
  ** ANGLE_TOL is not applied. */
  {
    // In the order the conic stores them: radii 3 and 1.5, then centre -1, 2 and depth 0.5.
    const std::array<double, 5> co = {3, 1.5, -1, 2, 0.5};
    MDA_PTR e0 = Conic(2, co, 0.2, 4.0, 0.7);
    MDA_PTR e1 = Conic(2, co, 0.2, 4.0, 0.7, m);
    MDA_PTR e2 = Conic(2, co, 0.2, 4.0, 0.5e-7);
    std::vector<V3> x0, x1, x2;
    for (int k = 0; k <= 5; k++) {
      V3 v = Ellipse(-1, 2, k ? 0 : 0.5, 3, 1.5, 2.5, k);
      x0.push_back(Turn(0.7, v));
      // The conic's own angle comes first and the matrix second. Swapping the two would also turn
      // the matrix's translation.
      x1.push_back(Apply(m, Turn(0.7, v), k > 0));
      x2.push_back(v);
    }
    rows.push_back({"ellipse turned by its angle", e0, 0, 2.5, x0});
    rows.push_back({"ellipse turned, then placed by its matrix", e1, 0, 2.5, x1});
    rows.push_back({"ellipse with angle 0.5 ANGLE_TOL is not turned", e2, 0, 2.5, x2});
    /* t1 < t0: the check runs on [t1, t0], normalised 0 is t0. */
    MDA_PTR back = Conic(2, co, 4.0, 0.2);
    rows.push_back({"ellipse with t1 < t0 at normalised 0", back, GDX_PARM_NORMALISED, 0.0,
                    {Ellipse(-1, 2, 0.5, 3, 1.5, 4.0, 0)}});
  }
  /* Parabola and hyperbola to the third derivative. */
  {
    MDA_PTR p = Conic(1, {1, 2, 0.5, 0, 4}, -2, 3);
    // At 1.3 the point is (1.4225, 2.65, 4). The curve is quadratic, so its third derivative must
    // come back as zeros.
    const double t = 1.3;
    rows.push_back({"parabola", p, 0, t,
                    {{1 + 0.25 * t * t, 2 + 0.5 * t, 4}, {0.5 * t, 0.5, 0}, {0.5, 0, 0}, {0, 0, 0}}});
    // The range -1.2 to 1.2 stays inside -pi/2 to pi/2, where cos u has no zero and the secant and
    // tangent stay finite.
    MDA_PTR h = Conic(3, {2, 3, 1, -1, 0.5}, -1.2, 1.2);
    const double u = 0.9, sc = 1 / std::cos(u), tn = std::tan(u);
    rows.push_back({"hyperbola",
                    h,
                    0,
                    u,
                    {{1 + 2 * sc, -1 + 3 * tn, 0.5},
                     {2 * tn * sc, 3 * sc * sc, 0},
                     {2 * (tn * tn * sc + sc * sc * sc), 2 * 3 * tn * sc * sc, 0},
                     {2 * (3 * tn * tn * tn * sc + 3 * tn * sc * sc * sc + 2 * tn * sc),
                      2 * 3 * (2 * tn * tn * sc * sc + sc * sc * sc * sc), 0}}});
  }
  /* A two-segment cubic spline: segment 1 is 1 + u + u^2 + u^3 in x,
  ** 2u in y, 5 - u^2 in z, u = t - 1. */
  {
    // A segment stores its x, y and z coefficients in turn, lowest power first, and u starts again
    // from 0 at each breakpoint. The two segments do not meet at t = 1: the first ends at x = 10
    // and the second begins at x = 1, so the point itself shows which one was used.
    MDA_PTR s = Spline(3, {0, 1, 3}, {{1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 0, 2, 0, 0, 5, 0, -1, 0}});
    // Row parameter 2.25 less the breakpoint 1 where this segment starts.
    const double u = 1.25;
    rows.push_back({"spline segment",
                    s,
                    0,
                    2.25,
                    {{1 + u + u * u + u * u * u, 2 * u, 5 - u * u},
                     {1 + 2 * u + 3 * u * u, 2, -2 * u},
                     {2 + 6 * u, 0, -2},
                     {6, 0, 0},
                     {0, 0, 0}}});
    rows.push_back({"spline at its inner breakpoint: the right segment", s, 0, 1.0,
                    {{1, 0, 5}, {1, 2, 0}}});
    // The first segment at u = 1: x = 1 + 2 + 3 + 4 = 10 with slope 2 + 6 + 12 = 20, y = u = 1,
    // and z = u^3 = 1 with slope 3.
    rows.push_back({"spline at its inner breakpoint with flag 4: the left segment", s,
                    GDX_PARM_LEFT, 1.0, {{10, 1, 1}, {2 + 6 + 12, 1, 3}}});
    // No segment follows the last breakpoint, so the second is used at u = 2: x = 1 + 2 + 4 + 8 =
    // 15 and z = 5 - 4 = 1.
    rows.push_back({"spline at its last breakpoint", s, 0, 3.0, {{15, 4, 1}, {17, 2, -4}}});
  }
  /* Polylines: an inner vertex belongs to the following segment, or
  ** with flag 4 to the preceding one; the last vertex to the last. */
  {
    // The parameter counts vertices, so the derivative on a segment is the difference of its two
    // end points, and orders above the first are zero.
    MDA_PTR p = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}});
    rows.push_back({"polyline at an inner vertex", p, 0, 1.0, {{1, 0, 0}, {0, 2, 0}, {0, 0, 0}}});
    rows.push_back({"polyline at an inner vertex, flag 4", p, GDX_PARM_LEFT, 1.0,
                    {{1, 0, 0}, {1, 0, 0}}});
    rows.push_back({"polyline at its last vertex", p, 0, 3.0, {{3, 2, 1}, {2, 0, 1}}});
    // The range is 0 to 3, so 0.5 means 1.5, the middle of the segment from (1, 0, 0) to (1, 2,
    // 0). The derivative is still taken by the curve's own parameter and is not scaled by 3.
    rows.push_back({"polyline halfway, normalised", p, GDX_PARM_NORMALISED, 0.5,
                    {{1, 1, 0}, {0, 2, 0}}});
    // One point gives a range of length 0. It is still a valid curve at 0, with a zero derivative.
    MDA_PTR one = Polyline({{4, 5, 6}});
    rows.push_back({"polyline of one point", one, 0, 0.0, {{4, 5, 6}, {0, 0, 0}}});
  }
  /* Composites: a quarter of the unit circle, then a line on to
  ** (-2, 1); the joint at pi/2. */
  {
    MDA_PTR arc = Arc(0, 0, 0, 1, 0, kPi / 2);
    MDA_PTR line = Polyline({{0, 1, 0}, {-2, 1, 0}});
    // Members follow one another by the lengths of their ranges, so the composite runs from 0 to
    // pi/2 + 1.
    MDA_PTR c = Comp({arc, line});
    rows.push_back({"composite at its joint: the next member", c, 0, kPi / 2,
                    {{0, 1, 0}, {-2, 0, 0}}});
    // The point is the same from both sides here; what tells the members apart is the tangent,
    // (-1, 0) on the arc against (-2, 0) on the line.
    rows.push_back({"composite at its joint, flag 4: the member ending there", c,
                    GDX_PARM_LEFT, kPi / 2, {{std::cos(kPi / 2), 1, 0}, {-1, std::cos(kPi / 2), 0}}});
    rows.push_back({"composite inside its second member", c, 0, kPi / 2 + 0.25,
                    {{-0.5, 1, 0}, {-2, 0, 0}}});
    /* parm_range gives each member's length in the composite. */
    MDA_PTR cr = Comp({arc, line}, {}, {2, 3});
    rows.push_back({"composite with parm_range, in its second member", cr, 0, 2.5,
                    {{-1, 1, 0}, {-2, 0, 0}}});
    /* The same line used twice, with the composite and against it: each
    ** use keeps its own sense. */
    MDA_PTR seg = Polyline({{0, 0, 0}, {1, 0, 0}});
    MDA_PTR twice = Comp({seg, seg}, {1, 0});
    rows.push_back({"member used with the composite", twice, 0, 0.25, {{0.25, 0, 0}, {1, 0, 0}}});
    // 1.25 is 0.25 into the second use, which runs from the line's end: x = 1 - 0.25 = 0.75, with
    // the derivative reversed.
    rows.push_back({"the same member used against it", twice, 0, 1.25, {{0.75, 0, 0}, {-1, 0, 0}}});
  }
  /* A trim curve of sense 0 across the seam of a full circle: from 0.5
  ** down through 0 = 2 pi to 5.5. */
  {
    MDA_PTR circle = Arc(0, 0, 0, 2, 0, 2 * kPi);
    MDA_PTR tr = Trim(circle, 0, 0.5, 5.5);
    // Sense 0 gives base parameter 0.5 - s, which is -0.5 at s = 1 and becomes 2 pi - 0.5 one turn
    // up. Running backwards reverses the sign of odd derivatives and leaves even ones alone, as
    // the rows below show.
    const double t = 2 * kPi - 0.5; /* base parameter at s = 1 */
    rows.push_back({"sense-0 trim across the seam",
                    tr,
                    0,
                    1.0,
                    {{2 * std::cos(t), 2 * std::sin(t), 0},
                     {2 * std::sin(t), -2 * std::cos(t), 0},
                     {-2 * std::cos(t), -2 * std::sin(t), 0}}});
    // The trim has length 0.5 - 5.5 + 2 pi = 1.283, and its end must fall on the base at 5.5.
    rows.push_back({"sense-0 trim at its normalised end is the base at t1", tr,
                    GDX_PARM_NORMALISED, 1.0, {{2 * std::cos(5.5), 2 * std::sin(5.5), 0}}});
  }
  /* An offset of a circle: radius grows by d (normal +z, d to the
  ** left of the direction of travel... N x u points inwards). */
  {
    MDA_PTR circle = Arc(1, 1, 0, 3, 0, 2 * kPi);
    // The normal has length 2 on purpose. Made a unit vector, it gives radius 3 - 0.5 = 2.5; used
    // as it stands it would give 2.
    MDA_PTR off = Offset(circle, {0, 0, 2}, 0.5, 0, 2 * kPi);
    const double t = 0.8, r = 2.5; /* N x u = -radial */
    rows.push_back({"offset of a circle (unit normal from a longer one)",
                    off,
                    0,
                    t,
                    {{1 + r * std::cos(t), 1 + r * std::sin(t), 0},
                     {-r * std::sin(t), r * std::cos(t), 0},
                     {-r * std::cos(t), -r * std::sin(t), 0},
                     {r * std::sin(t), -r * std::cos(t), 0},
                     {0, 0, 0}}});
  }

  for (const Closed &row : rows) {
    // The first entry of expect is the point itself, so the highest order is one less than its
    // length.
    const int n = (int)row.expect.size() - 1;
    Derivs d = Eval(row.curve, row.t, n, row.flags);
    // The tolerance grows with the length of the expected vector, and the 1 added to it keeps it
    // above zero where a derivative vanishes.
    for (int k = 0; k <= n; k++)
      EXPECT_VEC_NEAR(d[k], row.expect[k], 1e-12 * (1 + mth_VecLength(3, row.expect[k].data())),
                      row.what + ", order " + std::to_string(k));
  }
}

/* Rational quadratic NURB arcs lie on the exact circle. */
TEST_F(CurveTest, RationalQuadraticCirclesLieOnTheCircle) {
  // sqrt(0.5) is cos 45 degrees, the weight the middle control point needs for a quadratic to
  // trace an exact quarter circle. Control points are stored multiplied by their weight, hence the
  // w * factors below.
  const double cx = 3, cy = -2, r = 5, w = std::sqrt(0.5);
  MDA_PTR quarter = Nurb(2, {0, 0, 0, 1, 1, 1},
                         {cx + r, cy, 0, 1, w * (cx + r), w * (cy + r), 0, w, cx, cy + r, 0, 1},
                         true);
  /* The full circle from nine points, knots at the quarters. */
  std::vector<double> ctrl;
  // The points go round the square about the circle: even ones touch the circle at the quarters,
  // odd ones are the corners and get the weight w.
  const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  for (int i = 0; i < 9; i++) {
    const double wi = i % 2 ? w : 1;
    ctrl.insert(ctrl.end(), {wi * (cx + r * px[i]), wi * (cy + r * py[i]), 0, wi});
  }
  MDA_PTR full = Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, ctrl, true, true);
  for (MDA_PTR c : {quarter, full}) {
    // Steps of 1/400 hit both ends and, at i = 100, 200 and 300, the double knots where the
    // quarters of the full circle join.
    for (int i = 0; i <= 400; i++) {
      Derivs d = Eval(c, i / 400.0, 2, GDX_PARM_NORMALISED);
      const double dist = std::hypot(d[0][0] - cx, d[0][1] - cy);
      ASSERT_NEAR(dist, r, 1e-12 * r) << "s = " << i / 400.0;
      /* The tangent is perpendicular to the radius. */
      EXPECT_NEAR((d[0][0] - cx) * d[1][0] + (d[0][1] - cy) * d[1][1], 0,
                  1e-12 * r * mth_VecLength(3, d[1].data()));
    }
  }
  // Starts as neither 0 nor 1, so an output left unwritten fails the comparison.
  int closed = -1;
  EXPECT_EQ(gdx_IsCurveClosed(0, full, &closed), 0);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(gdx_IsCurveClosed(0, quarter, &closed), 0);
  EXPECT_EQ(closed, 0);
}

/* ---- Finite differences --------------------------------------------- */

/* Derivative k at t (from the side) against the difference quotient of
** derivative k - 1: central inside a piece, one-sided of second order at
** a joint. */
void ExpectFd(const std::string &what, MDA_PTR c, double t, int side, int order, double h) {
  // side is -1, 0 or 1. Only -1 needs the flag, since without it a joint belongs to the piece that
  // follows.
  const int flags = side < 0 ? GDX_PARM_LEFT : 0;
  Derivs at = CurveTest::Eval(c, t, order, flags);
  for (int k = 1; k <= order; k++) {
    V3 fd;
    if (side == 0) {
      // Differentiates derivative k - 1 rather than the points k times, which keeps rounding
      // errors from growing with the order. Both samples must lie in the same piece as t.
      Derivs p = CurveTest::Eval(c, t + h, k - 1), q = CurveTest::Eval(c, t - h, k - 1);
      for (int i = 0; i < 3; i++) fd[i] = (p[k - 1][i] - q[k - 1][i]) / (2 * h);
    } else {
      // s carries the direction of the step. For f(t) = t at 0 from the left the samples are 0, -h
      // and -2h; the bracket gives -4h + 2h = -2h, and the factor s over 2h turns that into the
      // right slope, 1.
      const double s = side;
      // These samples lie inside the piece, away from the joint, so they need no side flag; the
      // value at t itself does, and at was evaluated with it.
      Derivs p1 = CurveTest::Eval(c, t + s * h, k - 1), p2 = CurveTest::Eval(c, t + 2 * s * h, k - 1);
      for (int i = 0; i < 3; i++)
        fd[i] = s * (-3 * at[k - 1][i] + 4 * p1[k - 1][i] - p2[k - 1][i]) / (2 * h);
    }
    // Relative for long derivatives, absolute near zero. The allowance of 2e-6 covers both the
    // error of the quotient and rounding, which grows as h shrinks.
    const double scale = 1 + mth_VecLength(3, at[k].data());
    EXPECT_VEC_NEAR(at[k], fd, 2e-6 * scale,
                    what + " t = " + std::to_string(t) + " side " + std::to_string(side) +
                        " order " + std::to_string(k));
  }
}

TEST_F(CurveTest, DerivativesAgreeWithFiniteDifferencesOfThePoints) {
  double tilt[12];
  Tilted(tilt);
  const double w = std::sqrt(0.5);
  struct Case {
    std::string what;
    MDA_PTR curve;
    std::vector<double> inside; /* central differences */
    std::vector<double> joints; /* one-sided, from both sides */
    // The highest derivative compared. The kinked polylines and the composite containing one stop
    // at 1.
    int order;
  };
  // A double knot at 0.3 leaves a cubic with a continuous first derivative only, and the single
  // knot at 0.7 with a continuous second. Higher orders may jump there, so both values are tested
  // from one side at a time.
  MDA_PTR cubic = Nurb(3, {0, 0, 0, 0, 0.3, 0.3, 0.7, 1, 1, 1, 1},
                       {0, 0, 0, 1, 1, 2, 0, 1, 2, 3, 1, 1, 4, 1, -1, 1, 5, -2, 0, 1, 6, 0, 2, 1, 8, 1, 1, 1});
  // The circle from nine points over 0 to 4, one unit for each quarter, so its joints are at 1, 2
  // and 3.
  MDA_PTR circle = Nurb(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
                        {1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1, -w, w, 0, w, -1, 0, 0, 1, -w, -w, 0, w, 0, -1, 0,
                         1, w, -w, 0, w, 1, 0, 0, 1},
                        true, true);
  MDA_PTR spline =
      Spline(3, {0, 1, 3}, {{1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 1}, {10, 20, 15, 4, 1, 1, 0, 0.5, 1, 3, -1, 0}});
  MDA_PTR kinked = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}});
  MDA_PTR arc = Arc(1, 2, 3, 2, 0.3, 5.0, tilt);
  MDA_PTR ellipse = Conic(2, {3, 1.5, -1, 2, 0.5}, 0.2, 6.0, 0.7, tilt);
  MDA_PTR parabola = Conic(1, {1, 2, 0.5, 0, 4}, -2, 3, 0.3);
  MDA_PTR hyperbola = Conic(3, {2, 3, 1, -1, 0.5}, -1.2, 1.2, -0.4, tilt);
  MDA_PTR qarc = Arc(0, 0, 0, 1, 0, kPi / 2);
  // Lengths pi/2, 1 and 3. The cubic runs backwards, so its double knot at 0.3 appears at pi/2 + 1
  // - 0.3, which is why that value is listed as a joint.
  MDA_PTR comp = Comp({qarc, cubic, kinked}, {1, 0, 1});
  MDA_PTR off = Offset(cubic, {0, 0, 1}, 0.3, 0, 1);
  // The arc lies in the plane its matrix gives it, so the offset needs the matrix's image of the z
  // axis as its normal.
  MDA_PTR offarc = Offset(arc, {tilt[2], tilt[6], tilt[10]}, -0.5, 0.3, 5.0);
  // From 0.5 down to 0 takes 0.5, and from 4 down to 3 takes 1 more. The seam is therefore at 0.5
  // of a range of 1.5.
  MDA_PTR seam = Trim(circle, 0, 0.5, 3.0);      /* sense 0 through the seam at 0 = 4 */
  MDA_PTR round = Trim(Arc(0, 0, 0, 2, 0, 2 * kPi), 0, 0.5, 5.5);
  // Running from 2.5 down to 0.5, it meets vertex 2 at 0.5 and vertex 1 at 1.5, the two joints
  // listed for it.
  MDA_PTR back = Trim(kinked, 0, 2.5, 0.5);      /* against a kinked polyline */
  const std::vector<Case> cases = {
      {"cubic NURB, double knot", cubic, {0.1, 0.5, 0.85}, {0.3, 0.7}, 3},
      {"rational circle (orders above the degree)", circle, {0.5, 1.5, 3.5}, {1, 2, 3}, 3},
      {"spline", spline, {0.5, 2.2}, {1}, 3},
      {"polyline", kinked, {0.5, 1.5, 2.5}, {1, 2}, 1},
      {"arc with matrix", arc, {0.5, 2, 4.7}, {}, 3},
      {"ellipse", ellipse, {0.5, 3, 5.5}, {}, 3},
      {"parabola", parabola, {-1.5, 0, 2.5}, {}, 3},
      {"hyperbola", hyperbola, {-1, 0, 0.8}, {}, 3},
      {"composite with a reversed member", comp, {0.4, kPi / 2 + 0.5, kPi / 2 + 2.5},
       {kPi / 2, kPi / 2 + 1, kPi / 2 + 1 - 0.3, kPi / 2 + 2}, 1},
      {"offset of a cubic", off, {0.1, 0.5, 0.9}, {0.3, 0.7}, 3},
      {"offset of a placed arc", offarc, {0.5, 2, 4.5}, {}, 3},
      /* The circle's seam is only tangent continuous: each side alone. */
      {"trim of sense 0 through the seam of a NURB circle", seam, {0.2, 1.0, 1.4}, {0.5}, 3},
      {"trim of sense 0 through the seam of a full arc", round, {0.2, 0.5, 1.0}, {0.5}, 3},
      {"trim of sense 0 on a kinked polyline", back, {0.25, 0.75, 1.8}, {0.5, 1.5}, 1},
  };
  for (const Case &c : cases) {
    const std::array<double, 2> r = Range(c.curve);
    // The step grows with the range but not below 1e-5. One-sided quotients reach 2h from the
    // joint, so a parameter added to a case must stay further than that from the next joint or
    // end.
    const double h = 1e-5 * std::max(1.0, r[1] - r[0]);
    for (double t : c.inside) ExpectFd(c.what, c.curve, t, 0, c.order, h);
    for (double t : c.joints) {
      ExpectFd(c.what, c.curve, t, 1, c.order, h);
      ExpectFd(c.what, c.curve, t, -1, c.order, h);
    }
  }
}

/* ---- Normalised parameters ------------------------------------------- */

TEST_F(CurveTest, NormalisedEndsAreTheStoredEndsExactly) {
  double tilt[12];
  Tilted(tilt);
  MDA_PTR circle = Arc(0, 0, 0, 2, 0, 2 * kPi);
  // Its range of -1 to 2 makes a normalised value differ from the parameter it stands for at both
  // ends.
  MDA_PTR cubic = Nurb(3, {-1, -1, -1, -1, 0.3, 2, 2, 2, 2},
                       {0, 0, 0, 1, 1, 2, 0, 1, 2, 3, 1, 1, 4, 1, -1, 1, 5, -2, 0, 1}, false, false);
  const std::vector<std::pair<std::string, MDA_PTR>> curves = {
      {"arc", Arc(1, 2, 3, 2, 0.3, 5.0, tilt)},
      {"ellipse", Conic(2, {3, 1.5, -1, 2, 0.5}, 0.2, 4.0, 0.7, tilt)},
      {"parabola", Conic(1, {1, 2, 0.5, 0, 4}, -2, 3)},
      {"hyperbola", Conic(3, {2, 3, 1, -1, 0.5}, -1.2, 1.2)},
      {"NURB", cubic},
      {"spline", Spline(1, {0.1, 1.7}, {{1, 2, 3, 4, 5, 6}})},
      {"polyline", Polyline({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}})},
      {"composite", Comp({Arc(0, 0, 0, 1, 0.1, kPi / 3), cubic}, {1, 0})},
      {"offset", Offset(cubic, {0, 0, 1}, 0.3, -1, 2)},
      {"trim", Trim(circle, 0, 0.5, 5.5)},
  };
  for (const auto &[what, c] : curves) {
    // The stored ends as the curve reports them; the normalised results are compared with an
    // evaluation at exactly these.
    const std::array<double, 2> r = Range(c);
    // Besides 0 and 1, values a rounding step away from them are tried. They too must land on the
    // stored end itself, not just beside it.
    for (auto [s, t] : {std::pair{1e-17, r[0]}, std::pair{0.9999999999999999, r[1]},
                        std::pair{0.0, r[0]}, std::pair{1.0, r[1]}}) {
      Derivs a = Eval(c, s, 1, GDX_PARM_NORMALISED), b = Eval(c, t, 1);
      for (int k = 0; k <= 1; k++)
        for (int i = 0; i < 3; i++) EXPECT_EQ(a[k][i], b[k][i]) << what << " s = " << s << " order " << k;
    }
  }
}

/* ---- The parameter check --------------------------------------------- */

TEST_F(CurveTest, ParameterCheckMovesSmallExcessesOntoTheEnds) {
  // start and end are the curve's range, st the status expected, and result what the parameter
  // must hold after the call.
  struct Row {
    const char *what;
    int flags;
    double t, start, end;
    MSG_ID st;
    double result;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  // An excess of 0.5e-8 is moved onto the end and one of 2e-8 is refused, with the parameter left
  // as it was. With the normalised flag the given range 1 to 2 is ignored, so 1.5 is out. Infinity
  // is refused even where the range itself is infinite.
  const Row rows[] = {
      {"inside", 0, 0.5, 0, 1, 0, 0.5},
      {"0.5e-8 below the start", 0, -0.5e-8, 0, 1, 0, 0},
      {"0.5e-8 above the end", 0, 1 + 0.5e-8, 0, 1, 0, 1},
      {"2e-8 below the start", 0, -2e-8, 0, 1, GDX_PARMOUTOFRANGE, -2e-8},
      {"2e-8 above the end", 0, 1 + 2e-8, 0, 1, GDX_PARMOUTOFRANGE, 1 + 2e-8},
      {"normalised: the range is [0, 1]", GDX_PARM_NORMALISED, 1.5, 1, 2, GDX_PARMOUTOFRANGE, 1.5},
      {"snap flag: near the start", GDX_PARM_SNAP_ENDS, 2 + 0.5e-8, 2, 3, 0, 2},
      {"snap flag: near the end", GDX_PARM_SNAP_ENDS, 3 - 0.5e-8, 2, 3, 0, 3},
      {"no snap without the flag", 0, 3 - 0.5e-8, 2, 3, 0, 3 - 0.5e-8},
      {"NaN", 0, nan, 0, 1, GDX_PARMOUTOFRANGE, nan},
      {"infinity", 0, inf, -inf, inf, GDX_PARMOUTOFRANGE, inf},
      {"NaN range", 0, 0.5, nan, 1, GDX_PARMOUTOFRANGE, 0.5},
  };
  for (const Row &r : rows) {
    // The check changes its argument in place, so it works on a copy of the row's value.
    double t = r.t;
    EXPECT_EQ(gdx__ClampParm(r.flags, &t, r.start, r.end), r.st) << r.what;
    // A NaN is unequal to itself, so that row needs its own test.
    if (std::isnan(r.result))
      EXPECT_TRUE(std::isnan(t)) << r.what;
    else
      EXPECT_EQ(t, r.result) << r.what;
  }
}

/* ---- Faults ---------------------------------------------------------- */

struct Fault {
  std::string what;
  // A function rather than a finished curve, so the record is built in the loop, just before it is
  // evaluated.
  std::function<MDA_PTR()> make;
  int flags;
  double t;
  int n;
  MSG_ID st;
};

TEST_F(CurveTest, BadRecordsAndParametersAreRefusedWithOutputsUntouched) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Nine knots for five points and order 4. The record is valid as it stands, so each edit below
  // introduces the fault its row names.
  const std::vector<double> cubic_knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const std::vector<double> cubic_ctrl = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1};
  auto nurb = [&](std::function<void(gdx_nurb_curve *)> edit) {
    // Captured by value because the returned function runs long after edit, a parameter of the
    // outer one, has gone.
    return [=, this]() {
      MDA_PTR p = Nurb(3, cubic_knots, cubic_ctrl);
      Change<gdx_nurb_curve>(p, edit);
      return p;
    };
  };
  auto spline = [&](std::function<void(gdx_spline_curve *)> edit) {
    return [=, this]() {
      // Two linear segments with consistent counts, to be spoiled by the edit.
      MDA_PTR p = Spline(1, {0, 1, 2}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}});
      Change<gdx_spline_curve>(p, edit);
      return p;
    };
  };
  std::vector<Fault> rows = {
      {"NURB of degree 31", [&, this]() {
         // 64 knots match 32 points and order 32, so the counts agree and the degree alone is the
         // reason for the refusal.
         std::vector<double> k(64, 0.0), c(4 * 32, 1.0);
         for (int i = 32; i < 64; i++) k[i] = 1;
         return Nurb(31, k, c);
       }, 0, 0.5, 1, GDX_MAXDEGEXCEEDED},
      {"NURB knot count not points + order", nurb([](gdx_nurb_curve *c) { c->num_of_knots = 8; }), 0, 0.5, 1, GDX_BADDATA},
      {"NURB order not degree + 1", nurb([](gdx_nurb_curve *c) { c->order = 3; }), 0, 0.5, 1, GDX_BADDATA},
      {"NURB with fewer points than its order", nurb([](gdx_nurb_curve *c) {
         c->num_of_ctrl_pts = 3;
         // 3 points + order 4 = 7 knots. With the count rule kept, what remains to be refused is
         // having fewer points than the order.
         c->num_of_knots = 7;
       }), 0, 0.5, 1, GDX_BADDATA},
      {"NURB knot NaN", nurb([nan](gdx_nurb_curve *c) { c->knots[4] = nan; }), 0, 0.25, 1, GDX_BADDATA},
      {"NURB knots decreasing", nurb([](gdx_nurb_curve *c) { c->knots[4] = 1.5; }), 0, 0.25, 1, GDX_BADDATA},
      {"NURB without a span of non-zero length", nurb([](gdx_nurb_curve *c) {
         for (int i = 0; i < 9; i++) c->knots[i] = 1;
       }), 0, 1, 1, GDX_BADDATA},
      {"NURB end knot infinite", nurb([](gdx_nurb_curve *c) { c->knots[5] = HUGE_VAL; }), 0, 0.25, 1, GDX_BADDATA},
      {"rational NURB with weight 0 at t", [this]() {
         // The weights 1 and -1 add up to 0 halfway, where the division by the weight is
         // impossible although both control points are usable.
         return Nurb(1, {0, 0, 1, 1}, {1, 0, 0, 1, -1, 0, 0, -1}, true);
       }, 0, 0.5, 1, GDX_BADDATA},
      {"NURB normalised bounds outside the knots", nurb([](gdx_nurb_curve *c) { c->bounds[1] = 3; }),
       GDX_PARM_NORMALISED, 0.9, 0, GDX_PARMOUTOFRANGE},
      {"spline of degree 31", spline([](gdx_spline_curve *s) { s->degree = 31; s->order = 32; }), 0, 0.5, 1, GDX_MAXDEGEXCEEDED},
      {"spline without segments", spline([](gdx_spline_curve *s) { s->nsegs = 0; }), 0, 0, 1, GDX_BADDATA},
      {"spline order not degree + 1", spline([](gdx_spline_curve *s) { s->order = 5; }), 0, 0.5, 1, GDX_BADDATA},
      {"spline breakpoints decreasing", spline([](gdx_spline_curve *s) { s->t[1] = 3; }), 0, 0.5, 1, GDX_BADDATA},
      {"spline breakpoint NaN", spline([nan](gdx_spline_curve *s) { s->t[1] = nan; }), 0, 0.5, 1, GDX_BADDATA},
      {"spline end breakpoint NaN", spline([nan](gdx_spline_curve *s) { s->t[2] = nan; }), 0, 0.5, 1, GDX_BADDATA},
      {"polyline without points", [this]() {
         MDA_PTR p = Polyline({{1, 2, 3}});
         Change<gdx_polyline>(p, [](gdx_polyline *q) { q->num_of_pnts = 0; });
         return p;
       }, 0, 0, 1, GDX_BADDATA},
      {"NaN parameter", [this]() { return Arc(0, 0, 0, 1, 0, 1); }, 0, nan, 1, GDX_PARMOUTOFRANGE},
      {"infinite parameter", [this]() { return Polyline({{0, 0, 0}, {1, 0, 0}}); }, 0, -HUGE_VAL, 1, GDX_PARMOUTOFRANGE},
      {"NaN normalised parameter", [&, this]() { return Nurb(3, cubic_knots, cubic_ctrl); },
       GDX_PARM_NORMALISED, nan, 1, GDX_PARMOUTOFRANGE},
      {"2e-8 beyond the end", [this]() { return Arc(0, 0, 0, 1, 0, 1); }, 0, 1 + 2e-8, 1, GDX_PARMOUTOFRANGE},
      {"hyperbola where cos t = 0", [this]() { return Conic(3, {1, 1, 0, 0, 0}, 0, 2); }, 0, kPi / 2, 1, GDX_PARMOUTOFRANGE},
      {"conic of type 4", [this]() { return Conic(4, {1, 1, 0, 0, 0}, 0, 2); }, 0, 1, 1, GDX_BADDATA},
      {"ellipse with a NaN coefficient", [nan, this]() { return Conic(2, {1, nan, 0, 0, 0}, 0, 2); }, 0, 1, 1, GDX_BADDATA},
      {"negative derivative count", [this]() { return Arc(0, 0, 0, 1, 0, 1); }, 0, 0.5, -1, GDX_BADDATA},
      {"offset of a base without a tangent", [this]() {
         // Two equal points give a zero tangent, so there is no direction to set the offset off
         // from.
         return Offset(Polyline({{1, 1, 0}, {1, 1, 0}}), {0, 0, 1}, 1, 0, 1);
       }, 0, 0.5, 1, GDX_DEGEN_PARM},
      {"offset without a plane normal", [this]() {
         return Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 0}, 1, 0, 1);
       }, 0, 0.5, 1, GDX_BADDATA},
      {"offset of a base failing its check", [this]() {
         // The offset claims 0 to 2 over an arc that ends at 1. The parameter 1.5 passes the
         // offset's own range, so the refusal has to come from the base.
         return Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 1}, 1, 0, 2);
       }, 0, 1.5, 1, GDX_PARMOUTOFRANGE},
      {"composite without members", [this]() { return Comp({}); }, 0, 0, 1, GDX_BADDATA},
      {"composite of zero length", [this]() {
         // Both members are single points with ranges of length 0, so the total is 0 as well.
         return Comp({Polyline({{0, 0, 0}}), Polyline({{1, 0, 0}})});
       }, 0, 0, 1, GDX_DEGEN_PARM},
      {"composite with a NaN member length", [nan, this]() {
         return Comp({Polyline({{0, 0, 0}, {1, 0, 0}})}, {}, {nan});
       }, 0, 0, 1, GDX_BADDATA},
      {"composite beyond its range", [this]() {
         return Comp({Polyline({{0, 0, 0}, {1, 0, 0}})});
       }, 0, 1.5, 1, GDX_PARMOUTOFRANGE},
      {"trim beyond its own range", [this]() {
         // The trim is 1 long, so its own range is 0 to 1. The parameter 1.5 is good on the base,
         // but it must be judged by the trim's range.
         return Trim(Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1, 0.5, 1.5);
       }, 0, 1.5, 1, GDX_PARMOUTOFRANGE},
      {"a surface is not a curve", [this]() {
         return Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {});
       }, 0, 0, 1, GDX_ENTITYNOTCURVE},
  };
  for (const Fault &f : rows) {
    MDA_PTR c = f.make();
    gdx_point out[3];
    // Fills the outputs with a value no row would produce, so that any write before the refusal is
    // noticed, including a partial one.
    for (auto &v : out) v[0] = v[1] = v[2] = 7777;
    EXPECT_EQ(gdx_EvalCurveDerivs(f.flags, c, f.t, f.n, out), f.st) << f.what;
    for (auto &v : out)
      for (double x : v) EXPECT_EQ(x, 7777) << f.what << ": outputs untouched";
    msg_DiscardPending();
  }
}

/* A record of another definition's model is never read as a curve. */
TEST_F(CurveTest, PointersOfOtherModelsAreNotCurves) {
  // The other definition gives its type the same kind code as a NURB curve but a single double as
  // contents. Going by the code alone, the evaluator would read fields this record does not have.
  static const DDF_SRC rows[] = {ddf_Type(GDX_NURB_CURVE, "other", "same kind code"),
                                 ddf_Field(DDF_DOUBLE, "x")};
  const DDF *other = nullptr;
  ASSERT_EQ(ddf_Define("other", 1, 0, rows, std::size(rows), &other), 0);
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  std::strcpy(o.name, "other");
  o.ddf = other;
  int m2 = 0;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &m2), 0);
  void *rec;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m2, GDX_NURB_CURVE, &rec, &p), 0);
  gdx_point out[1] = {{1, 2, 3}};
  EXPECT_EQ(gdx_EvalCurveDerivs(0, p, 0, 0, out), GDX_ENTITYNOTCURVE);
  double r[2];
  EXPECT_EQ(gdx_GetCurveParmRange(0, p, r), GDX_ENTITYNOTCURVE);
  EXPECT_EQ(out[0][0], 1);
  // Starts at a value that must still be there after the refusal: the continuity query leaves its
  // output alone as well.
  int order = 9;
  const double tols[3] = {1e-3, 1e-4, 1e-4};
  EXPECT_EQ(gdx_GetCurveContinuity(0, p, tols, &order), GDX_ENTITYNOTCURVE);
  EXPECT_EQ(order, 9);
  // The second model was made by this test and is not the fixture's, so it is deleted here.
  mda_DeleteModel(0, m2);
}

TEST_F(CurveTest, CompositeMemberFailuresAreReturnedAndMemoryFailureIsReported) {
  MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}});
  // The same line twice, each use 1 long, so the composite runs from 0 to 2.
  MDA_PTR c = Comp({line, line});
  gdx_point out[2] = {{5, 5, 5}, {5, 5, 5}};
  gdx__fail_countdown = 1; /* the cumulative ends */
  EXPECT_EQ(gdx_EvalCurveDerivs(0, c, 0.5, 1, out), GDX_NOMEMORY);
  EXPECT_EQ(out[0][0], 5);
  // Switched off so that the second call can succeed. It shows that the failed one left the
  // composite usable.
  gdx__fail_countdown = -1;
  EXPECT_EQ(gdx_EvalCurveDerivs(0, c, 1.5, 1, out), 0);
  // 1.5 is 0.5 into the second use of the line, hence x = 0.5.
  EXPECT_EQ(out[0][0], 0.5);
}

/* Ranges by kind; closure by kind. */
TEST_F(CurveTest, RangesAndClosure) {
  MDA_PTR circle = Arc(0, 0, 0, 2, 0, 2 * kPi);
  MDA_PTR open_arc = Arc(0, 0, 0, 2, 0, 3);
  // The last point lies 0.5e-3 above the first: near enough to count as closed by default, too far
  // for the closer tolerance used at the end of the test.
  MDA_PTR ring = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0.5e-3}});
  struct Row {
    const char *what;
    MDA_PTR c;
    double r0, r1;
    int closed;
  };
  // Composite ranges start at 0 and add up: 3 for the arc and 3 for the polyline give 6, while a
  // parm_range of 1 and 2 replaces these and gives 3. Both trims across the seam have length 0.5 -
  // 5.5 + 2 pi = 1.283, whichever way they run.
  const Row rows[] = {
      {"full circle", circle, 0, 2 * kPi, 1},
      {"open arc", open_arc, 0, 3, 0},
      {"closed polyline (ends 0.5e-3 apart)", ring, 0, 3, 1},
      {"parabola whose ends meet is never closed", Conic(1, {0, 0, 2, 0, 0}, -1, 1), -1, 1, 0},
      {"full ellipse", Conic(2, {2, 1, 0, 0, 0}, 0, 2 * kPi), 0, 2 * kPi, 1},
      {"offset of a hyperbola", Offset(Conic(3, {1, 1, 0, 0, 0}, -1, 1), {0, 0, 1}, 0.1, -1, 1), -1, 1, 0},
      {"trim of sense 0 across the seam: L = t0 - t1 + 2 pi", Trim(circle, 0, 0.5, 5.5), 0, 0.5 - 5.5 + 2 * kPi, 0},
      {"trim of sense 1 across the seam", Trim(circle, 1, 5.5, 0.5), 0, 0.5 - 5.5 + 2 * kPi, 0},
      {"composite: sum of member ranges", Comp({open_arc, ring}), 0, 6, 0},
      {"composite with parm_range", Comp({open_arc, ring}, {}, {1, 2}), 0, 3, 0},
      {"spline", Spline(1, {0.5, 1, 4}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}), 0.5, 4, 0},
  };
  for (const Row &r : rows) {
    std::array<double, 2> g = Range(r.c);
    EXPECT_NEAR(g[0], r.r0, 1e-15) << r.what;
    EXPECT_NEAR(g[1], r.r1, 1e-14) << r.what;
    // Reset for each row, so a value left from the row before cannot pass.
    int closed = -1;
    EXPECT_EQ(gdx_IsCurveClosed(0, r.c, &closed), 0) << r.what;
    EXPECT_EQ(closed, r.closed) << r.what;
  }
  /* Flag 4 compares the ends within PARM_SPACE_PNT_TOL instead. */
  int closed = -1;
  EXPECT_EQ(gdx_IsCurveClosed(GDX_PARM_LEFT, ring, &closed), 0);
  EXPECT_EQ(closed, 0);
}

}  // namespace

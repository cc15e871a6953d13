/*
** gdx_ConvertCurveToNurbCurve_test.cpp -- curves as NURB curves, against
** the closed forms they came from: circles stay circles, conics satisfy
** their equations, polylines keep their vertices at integer knots.
*/
#include "geometry/curves/gdx_curves.h"
#include "geometry/curves/tests/curve_fixture.h"
#include "toolkit/mth/mth.h"

namespace {

// Fixture for the conversion tests. A test builds a stored curve, passes it to Convert, then
// checks the result either geometrically through Points and Eval or structurally through Read.
// Entities is called before and after a conversion to show what it left in the model.
class ToNurb : public CurveTest {
 protected:
  // A status other than want is only recorded, and the test goes on, so callers that evaluate the
  // result first assert that it is not MDA_NULL_PTR. That is also the value returned when the call
  // sets no output.
  MDA_PTR Convert(MDA_PTR c, MSG_ID want = 0) {
    MDA_PTR out = MDA_NULL_PTR;
    EXPECT_EQ(gdx_ConvertCurveToNurbCurve(GDX_FIT_STORE, c, model, 1e-6, 3, 10, &out), want);
    return out;
  }
  // The record is copied by value, but its knots and ctrl_pts members still point at the stored
  // arrays. Callers needing the arrays must pass vectors, which are filled while the entity is
  // locked. Each control point takes four doubles, the weight last.
  gdx_nurb_curve Read(MDA_PTR p, std::vector<double> *knots = nullptr, std::vector<double> *ctrl = nullptr) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    gdx_nurb_curve c = *(gdx_nurb_curve *)rec;
    if (knots) knots->assign(c.knots, c.knots + c.num_of_knots);
    if (ctrl) ctrl->assign(c.ctrl_pts, c.ctrl_pts + 4 * c.num_of_ctrl_pts);
    mda_UnlockEntity(0, p);
    return c;
  }
  // Gives n + 1 points, both ends included. With the default 41, no interior sample falls on a
  // quarter or a half, so the joints of a full circle's pieces are not the places tested.
  static std::vector<std::array<double, 3>> Points(MDA_PTR c, int n = 41) {
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i <= n; i++) out.push_back(Eval(c, (double)i / n, 0, GDX_PARM_NORMALISED)[0]);
    return out;
  }
  int Entities() {
    // A lambda without captures can still reach a static local, which is why the counter is one.
    // Static initialisation happens only once, so each call has to reset it.
    static int count;
    count = 0;
    mda_ForEachEntity(0, model, [](MDA_PTR) -> int {
      count++;
      return 0;
    });
    return count;
  }
};

TEST_F(ToNurb, ArcsLieOnTheirCircle) {
  double m[12];
  gdx_MatrixFromAngles(0, 0.8, -0.3, 1.9, 2, -1, 4, m);
  // Exact multiples of a quarter turn, where the number of pieces changes, then one sweep strictly
  // inside each quarter: 0.7, 2.9, 4.4 and 5.5.
  const double sweeps[] = {kPi / 2, kPi, 3 * kPi / 2, 2 * kPi, 0.7, 2.9, 4.4, 5.5};
  for (const double *mat : {(const double *)nullptr, (const double *)m})
    for (double s : sweeps)
      for (double a0 : {0.0, 0.4, -2.0}) {
        const double r = 2.5, z = 0.75;
        MDA_PTR arc = Arc(1, -2, z, r, a0, a0 + s, mat);
        MDA_PTR n = Convert(arc);
        ASSERT_NE(n, MDA_NULL_PTR);
        // Centre and axis start in the arc's own coordinates and follow it through the matrix. The
        // axis goes as a vector so that the translation does not reach it.
        double centre[3] = {1, -2, z}, axis[3] = {0, 0, 1};
        if (mat) {
          gdx_TransformPoints(0, 1, mat, centre, centre);
          gdx_TransformPoints(GDX_XFORM_VECTORS, 1, mat, axis, axis);
        }
        for (const auto &p : Points(n)) {
          double d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
          // The distance alone would accept any curve on a sphere about the centre; the dot
          // product with the axis below also holds the point in the circle's plane.
          EXPECT_NEAR(std::hypot(d[0], d[1], d[2]), r, 1e-12 * r) << "sweep " << s << " start " << a0;
          EXPECT_NEAR(d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2], 0.0, 1e-12 * r);
        }
        /* The ends are the arc's ends. */
        const auto a_start = Eval(arc, 0, 0, GDX_PARM_NORMALISED)[0], a_end = Eval(arc, 1, 0, GDX_PARM_NORMALISED)[0];
        EXPECT_VEC_NEAR(Eval(n, 0, 0, GDX_PARM_NORMALISED)[0], a_start, 1e-12 * r, "start");
        EXPECT_VEC_NEAR(Eval(n, 1, 0, GDX_PARM_NORMALISED)[0], a_end, 1e-12 * r, "end");
      }
}

TEST_F(ToNurb, QuarterAndFullCircleHaveTheirClosedForms) {
  std::vector<double> U, P;
  gdx_nurb_curve q = Read(Convert(Arc(0, 0, 0, 1, 0, kPi / 2)), &U, &P);
  EXPECT_EQ(q.num_of_ctrl_pts, 3);
  EXPECT_EQ(U, (std::vector<double>{0, 0, 0, 1, 1, 1}));
  // Index 7 is the weight of the middle control point, the cosine of half the piece's sweep:
  // cos(45 degrees), about 0.7071.
  EXPECT_NEAR(P[7], std::cos(kPi / 4), 1e-15);
  EXPECT_EQ(q.type, 2);
  EXPECT_EQ(q.rational, 1);
  /* Ends at multiples of pi / 2 are exact. */
  EXPECT_EQ(P[0], 1.0);
  EXPECT_EQ(P[1], 0.0);
  // Compared exactly on purpose: cos(kPi / 2) in doubles is about 6e-17, so an end taken straight
  // from the library cosine would fail here.
  EXPECT_EQ(P[8], 0.0);
  EXPECT_EQ(P[9], 1.0);
  gdx_nurb_curve f = Read(Convert(Arc(0, 0, 0, 1, 0.3, 0.3 + 2 * kPi)), &U, &P);
  EXPECT_EQ(f.num_of_ctrl_pts, 9);
  EXPECT_EQ(f.closed, 1);
  EXPECT_EQ(U, (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}));
  // The ninth point starts at 4 * 8 = 32. It must equal the first bit for bit, weight included,
  // although the angles 0.3 and 0.3 + 2 pi round differently.
  for (int c = 0; c < 4; c++) EXPECT_EQ(P[32 + c], P[c]);
  // Each quarter piece adds two points to the first one: 2 * 2 + 1 = 5 for the half circle, 2 * 3
  // + 1 = 7 for three quarters.
  EXPECT_EQ(Read(Convert(Arc(0, 0, 0, 1, 0, kPi))).num_of_ctrl_pts, 5);
  EXPECT_EQ(Read(Convert(Arc(0, 0, 0, 1, 0, 3 * kPi / 2))).num_of_ctrl_pts, 7);
}

TEST_F(ToNurb, ConicsSatisfyTheirEquations) {
  double m[12];
  gdx_MatrixFromAngles(0, -0.5, 0.9, 0.2, 3, 1, -2, m);
  double inv[12];
  gdx__InvertMatrix(m, inv);
  struct Case {
    std::string what;
    int type;
    // For types 2 and 3: the two semi-axes, then the centre's x and y. For type 1: the vertex's x
    // and y, then the p of x = y * y / (2 p). The last value is the height z in each case.
    std::array<double, 5> co;
    double t0, t1, angle;
    const double *m;
  } cases[] = {
      {"ellipse", 2, {3, 1.5, 0.5, -1, 0.25}, 0.3, 5.1, 0, nullptr},
      {"full ellipse", 2, {3, 1.5, 0.5, -1, 0}, 0, 2 * kPi, 0.5, m},
      {"ellipse, angle and matrix", 2, {2, 1, 0, 0.5, 0.1}, 1.0, 2.2, 0.5, m},
      {"parabola", 1, {0.5, -1, 2, 0, 0}, -1, 2, 0, nullptr},
      {"parabola, matrix", 1, {0.5, -1, 2, 0, 0.3}, -0.5, 1.5, 0.5, m},
      {"hyperbola, angle and matrix", 3, {1, 2, 0.5, 0.25, 0.2}, -1.0, 1.2, 0.5, m},
  };
  for (const Case &c : cases) {
    MDA_PTR n = Convert(Conic(c.type, c.co, c.t0, c.t1, c.angle, c.m));
    ASSERT_NE(n, MDA_NULL_PTR) << c.what;
    const gdx_nurb_curve r = Read(n);
    // A parabola is a polynomial curve and needs no weights; ellipses and hyperbolas do.
    EXPECT_EQ(r.rational, c.type != 1) << c.what;
    for (auto p : Points(n)) {
      // The placement is undone in reverse order, first the matrix and then the rotation by angle.
      // The loop takes p by value, so it can be changed in place.
      if (c.m) gdx_TransformPoints(0, 1, inv, p.data(), p.data());
      double q[2];
      mth_Rotate2D(-c.angle, p.data(), q);
      const double a = c.co[0], b = c.co[1];
      double f = 0;
      if (c.type == 2) f = std::pow((q[0] - c.co[2]) / a, 2) + std::pow((q[1] - c.co[3]) / b, 2) - 1;
      if (c.type == 3) f = std::pow((q[0] - c.co[2]) / a, 2) - std::pow((q[1] - c.co[3]) / b, 2) - 1;
      // For the first parabola, y = 1 gives x = 0.5 + 2 * 2 / (2 * 2) = 1.5, where f is zero.
      if (c.type == 1) f = (q[0] - c.co[0]) - std::pow(q[1] - c.co[1], 2) / (2 * c.co[2]);
      EXPECT_NEAR(f, 0.0, 1e-11) << c.what;
      EXPECT_NEAR(p[2], c.co[4], 1e-12) << c.what;
    }
  }
}

TEST_F(ToNurb, PolylinesKeepTheirVerticesAtIntegerKnots) {
  std::vector<double> U, P;
  const gdx_nurb_curve p = Read(Convert(Polyline({{0, 0, 1}, {1, 0, 2}, {1, 1, 0}, {0, 3, 1}})), &U, &P);
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.degree, 1);
  // Four vertices sit at 0, 1, 2 and 3; degree 1 repeats each end knot once.
  EXPECT_EQ(U, (std::vector<double>{0, 0, 1, 2, 3, 3}));
  EXPECT_EQ(P[12 + 1], 3.0);
  const gdx_nurb_curve two = Read(Convert(Polyline({{0, 0, 0}, {1, 2, 0}})), &U);
  EXPECT_EQ(two.type, 1);
  EXPECT_EQ(U, (std::vector<double>{0, 0, 1, 1}));
  /* An xy-planar polyline is built at its first point's height. */
  MDA_PTR flat = Polyline({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 0, 2}});
  Change<gdx_polyline>(flat, [](gdx_polyline *q) { q->xy_planar = 1; });
  const gdx_nurb_curve f = Read(Convert(flat), &U, &P);
  EXPECT_EQ(f.closed, 1);
  EXPECT_EQ(f.planar, 1);
  for (int i = 0; i < 4; i++) EXPECT_EQ(P[4 * i + 2], 2.0);
  MDA_PTR one = Polyline({{1, 2, 3}});
  // Counted after the one-point polyline is stored, so an equal count later means that the refused
  // conversion added nothing.
  const int before = Entities();
  Convert(one, GDX_BADDATA);
  EXPECT_EQ(Entities(), before);
}

// The path runs (1,0), (0,1), (-2,1), (-2,3), (-3,3). It joins up only if the middle member, whose
// sense is 0, is traversed from its end to its start.
TEST_F(ToNurb, CompositeRunsBackwardsThroughAReversedMember) {
  MDA_PTR a = Arc(0, 0, 0, 1, 0, kPi / 2);                 /* (1,0) -> (0,1) */
  MDA_PTR line = Polyline({{-2, 1, 0}, {0, 1, 0}});          /* used backwards */
  MDA_PTR tail = Polyline({{-2, 1, 0}, {-2, 3, 0}, {-3, 3, 0}});
  MDA_PTR c = Comp({a, line, tail}, {1, 0, 1});
  const int before = Entities();
  MDA_PTR n = Convert(c);
  ASSERT_NE(n, MDA_NULL_PTR);
  // One new entity, the joined curve: converted members must not stay in the model.
  EXPECT_EQ(Entities(), before + 1);
  EXPECT_VEC_NEAR(Eval(n, 0, 0, GDX_PARM_NORMALISED)[0], (std::array<double, 3>{1, 0, 0}), 1e-12, "start");
  EXPECT_VEC_NEAR(Eval(n, 1, 0, GDX_PARM_NORMALISED)[0], (std::array<double, 3>{-3, 3, 0}), 1e-12, "end");
  /* The line's points are all on the way, from x = 0 to x = -2. */
  int on_line = 0;
  // Starts above any x the filter accepts, so the first point on the line passes. After that x may
  // only fall, which shows the reversed direction.
  double last_x = 1;
  for (const auto &p : Points(n, 200))
    if (std::fabs(p[1] - 1) < 1e-12 && p[0] <= 0 && p[0] >= -2) {
      EXPECT_LE(p[0], last_x + 1e-12);
      last_x = p[0];
      on_line++;
    }
  // Keeps the loop from passing with hardly any points on the line.
  EXPECT_GT(on_line, 10);
  /* The members themselves are untouched. */
  EXPECT_VEC_NEAR(Eval(line, 0, 0)[0], (std::array<double, 3>{-2, 1, 0}), 0, "member");
}

// The spline's segments meet in position but not in slope: at t = 1, x' goes from 2 + 3 * 0.1 =
// 2.3 to 1. Points are compared at equal normalised parameters, so the conversion has to keep the
// speed along the curve as well as its shape.
TEST_F(ToNurb, SplinesAndNurbsKeepTheirPoints) {
  struct Case {
    std::string what;
    MDA_PTR c;
  } cases[] = {
      /* Two segments that meet: (3.1, 0, 2.5) at t = 1. */
      {"spline", Spline(3, {0, 1, 2.5}, {{1, 2, 0, 0.1, 0, 1, -1, 0, 2, 0, 0, 0.5},
                                         {3.1, 0, 1, 0, 0, -1, 0, 0.2, 2.5, 0, 0, 0}})},
      {"cubic NURB", Nurb(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                          {0, 0, 0, 1, 1, 2, 0, 1, 2, 1, 1, 1, 3, 0, 0, 1, 4, 2, 1, 1})},
  };
  for (const Case &c : cases) {
    MDA_PTR n = Convert(c.c);
    ASSERT_NE(n, MDA_NULL_PTR) << c.what;
    const auto a = Points(c.c), b = Points(n);
    for (size_t i = 0; i < a.size(); i++) EXPECT_VEC_NEAR(a[i], b[i], 1e-9, c.what);
  }
}

TEST_F(ToNurb, TrimCurvesAreCutFirst) {
  MDA_PTR circle = Arc(0, 0, 0, 2, 0, 2 * kPi);
  for (int sense : {1, 0}) {
    // Sense 1 runs upwards from 5 to 1 and sense 0 downwards from 1 to 5, so both cuts cross the
    // circle's seam.
    MDA_PTR trim = Trim(circle, sense, sense ? 5.0 : 1.0, sense ? 1.0 : 5.0);
    MDA_PTR n = Convert(trim);
    ASSERT_NE(n, MDA_NULL_PTR);
    for (double s : {0.0, 0.3, 0.6, 1.0}) {
      const auto p = Eval(n, s, 0, GDX_PARM_NORMALISED)[0];
      EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-12);
    }
    EXPECT_VEC_NEAR(Eval(n, 0, 0, GDX_PARM_NORMALISED)[0], Eval(trim, 0, 0, GDX_PARM_NORMALISED)[0], 1e-12, "start");
    EXPECT_VEC_NEAR(Eval(n, 1, 0, GDX_PARM_NORMALISED)[0], Eval(trim, 1, 0, GDX_PARM_NORMALISED)[0], 1e-12, "end");
  }
  /* A trimmed NURB curve is the cut NURB record itself. */
  MDA_PTR nurb = Nurb(2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 1, 1, 3, 1, 0, 1});
  MDA_PTR n = Convert(Trim(nurb, 1, 0.2, 0.9));
  // The result is read at its normalised start, the source at its own parameter 0.2, where the
  // trim begins.
  EXPECT_VEC_NEAR(Eval(n, 0, 0, GDX_PARM_NORMALISED)[0], Eval(nurb, 0.2, 0)[0], 1e-12, "start");
}

TEST_F(ToNurb, RefusalsLeaveNothingBehind) {
  const int before = Entities();
  // In the composite, the first arc is convertible and the second member fails, its offset of 1.0
  // shrinking a unit arc to a point. This exercises the clean-up of work already done. The
  // hyperbola's range ends at pi / 2, where 1 / cos t has no finite value.
  struct Case {
    std::string what;
    MDA_PTR c;
    MSG_ID want;
  } cases[] = {
      {"offset with a zero normal", Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 0}, 0.5, 0, 1), GDX_BADDATA},
      {"composite with an offset onto its centre",
       Comp({Arc(0, 0, 0, 1, 0, 1), Offset(Arc(0, 0, 0, 1, 1, 2), {0, 0, 1}, 1.0, 1, 2)}), GDX_OFFSETISPNT},
      {"arc of no sweep", Arc(0, 0, 0, 1, 1, 1), GDX_BADDATA},
      {"NaN radius", Arc(0, 0, 0, NAN, 0, 1), GDX_BADDATA},
      {"hyperbola at cos t = 0", Conic(3, {1, 1, 0, 0, 0}, -1, kPi / 2), GDX_BADDATA},
      {"not a curve", Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {}), GDX_ENTITYNOTCURVE},
  };
  // Building the table stores the input curves themselves, so they are added to the baseline each
  // refusal is compared with.
  const int made = Entities() - before;
  for (const Case &c : cases) {
    EXPECT_EQ(Convert(c.c, c.want), MDA_NULL_PTR) << c.what;
    EXPECT_EQ(Entities(), before + made) << c.what;
    // Drops the messages of an expected refusal before the next case runs.
    msg_DiscardPending();
  }
}

}  // namespace

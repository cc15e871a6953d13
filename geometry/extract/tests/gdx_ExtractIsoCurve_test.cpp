/*
** gdx_ExtractIsoCurve_test.cpp -- iso-parameter curves of every surface
** kind, whole and between two values: against the surface's own points,
** the closed forms of circles and poles, the rational ruled fit (rails
** with kinks, rails collapsed to a point), statuses and allocation
** failures.
*/
#include "geometry/extract/gdx_iso.h"
#include "iso_fixture.h"

namespace {

// Checks whole and partial iso-curve extraction against the surfaces they come from. The two table
// tests build a surface per row, extract a curve and compare it with points evaluated on the
// surface, within a tolerance chosen by whether the curve is exact or fitted. The other tests look
// at closed forms, degenerate and unbounded curves, unstored records and error statuses. Entity
// counts taken before and after a call show whether temporaries were left in the model, also when
// an allocation is made to fail.
class Iso : public IsoTest {
 public:
  MDA_PTR Whole(MDA_PTR s, int flags, double c, double tol = 1e-3) {
    MDA_PTR out = 0;
    // The store flag is forced on, so out receives an entity pointer. A failure is recorded
    // without stopping the test, and 0 may come back; callers that go on to read the curve can
    // check for that.
    EXPECT_EQ(gdx_ExtractIsoCurve(GDX_ISO_STORE | flags, s, model, c, tol, 0, &out), 0);
    return out;
  }
};

struct WholeCase {
  const char *name;
  // Takes the running fixture, so the surface is built in that test's own model and not when the
  // table is filled.
  std::function<MDA_PTR(Iso *)> make;
  int flags;
  // The fixed parameter: a v value with flags 0, a u value with 0x20.
  double c;
  DTF kind;
  double tol; /* of the point-by-point comparison */
};

TEST_F(Iso, WholeCurvesFollowTheSurfaceParameter) {
  /* A point tolerance fine enough that a fit across a rail's kink shows. */
  MODEL_SPACE_PNT_TOL = 1e-5;
  // Computed after the tolerance above is set, so fitted is 10 * 1e-5 = 1e-4. It follows the model
  // tolerance and not the 1e-3 that Whole passes, because the ruled worker takes no tolerance
  // argument.
  const double exact = 1e-9, fitted = 10 * MODEL_SPACE_PNT_TOL;
  // The expected kind pins the route as well as the shape: rulings are polylines, circles are
  // arcs, and curves between two rails are NURB curves. The ruled row at 1 is held to the exact
  // tolerance because the curve there is the second rail itself, while rows between a rational and
  // a kinked rail are fits. The spindle torus has major radius 1 below minor radius 2, so its tube
  // passes through the axis.
  const std::vector<WholeCase> cases = {
      {"plane along u", [](Iso *t) { return t->Plane(2, 3); }, 0, 1.2, GDX_POLYLINE, exact},
      {"plane along v", [](Iso *t) { return t->Plane(2, 3); }, 0x20, 0.7, GDX_POLYLINE, exact},
      {"cylinder circle", [](Iso *t) { return t->Cylinder(1.5, 4); }, 0, 2.5, GDX_ARC, exact},
      {"cylinder ruling", [](Iso *t) { return t->Cylinder(1.5, 4); }, 0x20, 1.1, GDX_POLYLINE, exact},
      {"cone circle", [](Iso *t) { return t->Cone(1.0, 0.4, 3); }, 0, 1.7, GDX_ARC, exact},
      {"cone ruling", [](Iso *t) { return t->Cone(1.0, 0.4, 3); }, 0x20, 4.0, GDX_POLYLINE, exact},
      {"sphere parallel", [](Iso *t) { return t->Sphere(2); }, 0, 0.6, GDX_ARC, exact},
      {"sphere meridian", [](Iso *t) { return t->Sphere(2); }, 0x20, 2.2, GDX_ARC, exact},
      {"torus tube circle", [](Iso *t) { return t->Torus(3, 1); }, 0, 1.9, GDX_ARC, exact},
      {"torus axis circle", [](Iso *t) { return t->Torus(3, 1); }, 0x20, 2.4, GDX_ARC, exact},
      {"spindle torus axis circle", [](Iso *t) { return t->Torus(1, 2); }, 0x20, 2.8, GDX_ARC, exact},
      {"extrusion copy", [](Iso *t) { return t->Ext(t->Profile(), {0.3, 1, 0.2}, 2); }, 0, 1.3, GDX_NURB_CURVE, exact},
      {"extrusion ruling", [](Iso *t) { return t->Ext(t->Profile(), {0.3, 1, 0.2}, 2); }, 0x20, 0.35, GDX_POLYLINE, exact},
      {"revolved copy", [](Iso *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 0.3, 2.5); }, 0, 1.0, GDX_NURB_CURVE, exact},
      {"revolved circle", [](Iso *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 0.3, 2.5); }, 0x20, 0.55, GDX_ARC, exact},
      {"ruled ruling", [](Iso *t) { return t->Ruled(t->QuarterArc(), t->KinkedRail(), 0); }, 0x20, 0.45, GDX_POLYLINE, exact},
      {"ruled rational between", [](Iso *t) { return t->Ruled(t->QuarterArc(), t->KinkedRail(), 0); }, 0, 0.4, GDX_NURB_CURVE, fitted},
      {"ruled rational, first rail backwards", [](Iso *t) { return t->Ruled(t->KinkedRail(), t->QuarterArc(), 1); }, 0, 0.5, GDX_NURB_CURVE, fitted},
      {"ruled between polynomial rails", [](Iso *t) { return t->Ruled(t->Profile(), t->KinkedRail(), 1); }, 0, 0.35, GDX_NURB_CURVE, 1e-8},
      {"ruled at 1", [](Iso *t) { return t->Ruled(t->KinkedRail(), t->QuarterArc(), 1); }, 0, 1.0, GDX_NURB_CURVE, exact},
      {"NURB along u", [](Iso *t) { return t->NurbSurf(3, 2, 6, 4); }, 0, 0.37, GDX_NURB_CURVE, exact},
      {"rational NURB along v", [](Iso *t) { return t->NurbSurf(2, 3, 5, 5, [](int i, int j) { return 1 + 0.3 * ((i + j) % 2); }); }, 0x20, 0.61, GDX_NURB_CURVE, exact},
      {"spline along u", [](Iso *t) { return t->SplineOf(t->NurbSurf(3, 3, 6, 5)); }, 0, 0.45, GDX_SPLINE_CURVE, exact},
      {"spline along v", [](Iso *t) { return t->SplineOf(t->NurbSurf(3, 3, 6, 5)); }, 0x20, 0.8, GDX_SPLINE_CURVE, exact},
      {"trimmed cylinder across the seam", [](Iso *t) { return t->TrimOf(t->Cylinder(1.5, 4), 1, 1, 5, 1, 0.5, 3.5); }, 0, 0.9, GDX_ARC, exact},
      {"trimmed cylinder, senses 0", [](Iso *t) { return t->TrimOf(t->Cylinder(1.5, 4), 0, 0, 1, 5, 3.5, 0.5); }, 0x20, 0.4, GDX_POLYLINE, exact},
      {"trimmed NURB", [](Iso *t) { return t->TrimOf(t->NurbSurf(3, 2, 6, 4), 0, 1, 0.8, 0.2, 0.1, 0.7); }, 0, 0.3, GDX_NURB_CURVE, exact},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MDA_PTR s = c.make(this);
    const MDA_PTR curve = Whole(s, c.flags, c.c);
    // Stops here on a missing curve, since the lines below read the entity.
    ASSERT_NE(curve, 0u);
    EXPECT_EQ(Kind(curve), c.kind);
    const auto r = SurfRange(s);
    const bool along_v = c.flags & 0x20;
    // SurfRange gives the u range first and the v range second, so a curve along v is compared
    // over r[2] to r[3] and one along u over r[0] to r[1].
    EXPECT_LE(IsoMiss(curve, s, along_v, c.c, along_v ? r[2] : r[0], along_v ? r[3] : r[1]), c.tol);
  }
}

TEST_F(Iso, CirclesPolesAndUnboundedLines) {
  /* A cylinder's circle has its radius and centre on the axis. */
  const gdx_arc a = Read<gdx_arc>(Whole(Cylinder(1.5, 4), 0, 2.5));
  EXPECT_NEAR(a.radius, 1.5, 1e-12);
  // The difference of the angles is tested, not their values, so the circle may start anywhere.
  EXPECT_NEAR(a.end_angle - a.start_angle, 2 * kPi, 1e-12);
  /* A sphere's parallel at the pole and a cone's at its apex are one point. */
  const V3 north = InFrame(0, 0, 2), apex = InFrame(0, 0, -1.0 / std::tan(0.4));
  struct {
    MDA_PTR s;
    double c;
    V3 at;
  } points[] = {{Sphere(2), kPi / 2, north}, {Cone(1.0, 0.4, -1), -1.0 / std::tan(0.4), apex}};
  for (auto &p : points) {
    const gdx_polyline l = Read<gdx_polyline>(Whole(p.s, 0, p.c));
    // The kind is asserted first because num_of_pnts has a meaning only in a polyline record.
    ASSERT_EQ(l.hdr.dtf, (DTF)GDX_POLYLINE);
    EXPECT_EQ(l.num_of_pnts, 1);
  }
  EXPECT_LE(Dist(CurvePnt(Whole(Sphere(2), 0, kPi / 2), 0, 0), north), 1e-9);
  /* An unbounded plane's lines reach the largest single-precision value. */
  const MDA_PTR line = Whole(Plane(-1, -1), 0, 0.5);
  const V3 p0 = CurvePnt(line, 0), p1 = CurvePnt(line, 1);
  const V3 d = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  // The line runs from -GDX__ISO_BIG to +GDX__ISO_BIG, about 6.8e38 in all. Neighbouring doubles
  // are some 7.6e22 apart at that size, so 1e25 is a tight bound here.
  EXPECT_NEAR(Dist(p0, p1), 2 * GDX__ISO_BIG, 1e25);
  // The projection on the frame's x axis also fixes the direction; the distance alone would accept
  // a reversed line.
  EXPECT_NEAR(d[0] * kX[0] + d[1] * kX[1] + d[2] * kX[2], 2 * GDX__ISO_BIG, 1e25);
  /* The extrusion at v = 0 is the generating curve itself. */
  const MDA_PTR g = Profile();
  const MDA_PTR copy = Whole(Ext(g, {0.3, 1, 0.2}, 2), 0, 0.0);
  // Compared for equality, without a tolerance: at v = 0 the copy must not pick up any rounding
  // from a shift along the extrusion vector.
  for (double t : {0.0, 0.31, 1.0}) EXPECT_EQ(CurvePnt(copy, t), CurvePnt(g, t));
}

TEST_F(Iso, UnstoredRecordAndOwner) {
  const MDA_PTR s = Sphere(2);
  // An arbitrary value, used to show that the owner is carried from the surface into a record that
  // is not stored.
  Change<gdx_sphere>(s, [](gdx_sphere *r) { r->hdr.owner = (MDA_PTR)0x1234; });
  const int before = Entities();
  void *rec = nullptr;
  // Without the store bit the same out argument receives the address of a record, which the caller
  // must discard, as done at the end.
  ASSERT_EQ(gdx_ExtractIsoCurve(0x20, s, model, 1.0, 1e-3, 0, &rec), 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(((gdx_header *)rec)->dtf, (DTF)GDX_ARC);
  EXPECT_EQ(((gdx_header *)rec)->owner, (MDA_PTR)0x1234);
  // The worker makes a stored curve first, so an equal count shows that it was deleted after the
  // copy was taken.
  EXPECT_EQ(Entities(), before);
  EXPECT_EQ(gdx_DiscardEntityRecord(0, rec), 0);
}

/* Rails collapsed to one point over several spans: every span is too
** short to fit, and the curve is that point. */
TEST_F(Iso, RuledRailsCollapsedToAPoint) {
  const MDA_PTR a = Nurb(1, {0, 0, 0.3, 0.6, 1, 1}, {1, 2, 3, 1, 1, 2, 3, 1, 1, 2, 3, 1, 1, 2, 3, 1});
  // The points are homogeneous, with the coordinates multiplied by the weight: 2, 4, 6 with weight
  // 2 is again (1, 2, 3). The weights vary while the place does not, and the inner knot 0.5
  // differs from the other rail's 0.3 and 0.6.
  const MDA_PTR b = Nurb(1, {0, 0, 0.5, 1, 1}, {2, 4, 6, 2, 1, 2, 3, 1, 2, 4, 6, 2}, true);
  const MDA_PTR curve = Whole(Ruled(a, b, 0), 0, 0.5);
  ASSERT_NE(curve, 0u);
  // Even a curve that is a single point must come back as a NURB curve.
  EXPECT_EQ(Kind(curve), (DTF)GDX_NURB_CURVE);
  for (double t : {0.0, 0.5, 1.0}) EXPECT_LE(Dist(CurvePnt(curve, t), {1, 2, 3}), 1e-12);
}

struct SubCase {
  const char *name;
  std::function<MDA_PTR(Iso *)> make;
  int flags;
  // c is the fixed parameter; a and b are the running values where the curve starts and ends, in
  // either order.
  double c, a, b;
  double tol;
  bool fitted = false; /* the ends within tol too */
};

TEST_F(Iso, SubRangesRunFromPaToPb) {
  MODEL_SPACE_PNT_TOL = 1e-5;
  // Gives 1e-4, ten times the model tolerance set just above.
  const double tol = 10 * MODEL_SPACE_PNT_TOL;
  auto cyl = [](Iso *t) { return t->Cylinder(1.5, 4); };
  auto ruled = [](Iso *t) { return t->Ruled(t->QuarterArc(), t->KinkedRail(), 0); };
  auto nurb = [](Iso *t) { return t->NurbSurf(3, 2, 6, 4); };
  // Rows with b < a check that parameter 0 of the curve lies at a and not at the smaller value. In
  // the trimmed rows a, b and c are parameters of the trimmed surface, not of the base under it.
  // The offset row is a fit and gets a looser 1e-3.
  const std::vector<SubCase> cases = {
      {"plane", [](Iso *t) { return t->Plane(2, 3); }, 0, 1.0, 0.3, 1.7, tol},
      {"unbounded plane, b < a", [](Iso *t) { return t->Plane(-1, -1); }, 0x20, -4, 7, -2, tol},
      {"cylinder circle", cyl, 0, 1.0, 0.5, 4.0, tol},
      {"cylinder circle, b < a", cyl, 0, 1.0, 4.0, 0.5, tol},
      {"unbounded cylinder ruling", [](Iso *t) { return t->Cylinder(1.5, -1); }, 0x20, 2.0, -3, 5, tol},
      {"cone circle", [](Iso *t) { return t->Cone(1.0, 0.4, 3); }, 0, 2.0, 1.0, 5.5, tol},
      {"sphere meridian", [](Iso *t) { return t->Sphere(2); }, 0x20, 2.0, 1.2, -0.4, tol},
      {"torus", [](Iso *t) { return t->Torus(3, 1); }, 0x20, 0.5, 0.2, 6.0, tol},
      {"extrusion curve", [](Iso *t) { return t->Ext(t->Profile(), {0.3, 1, 0.2}, 2); }, 0, 1.1, 0.8, 0.15, tol},
      {"extrusion ruling", [](Iso *t) { return t->Ext(t->Profile(), {0.3, 1, 0.2}, 2); }, 0x20, 0.6, 0.2, 1.5, tol},
      {"revolved circle", [](Iso *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 0.3, 2.5); }, 0x20, 0.5, 2.2, 0.9, tol},
      {"ruled between rails", ruled, 0, 0.4, 0.15, 0.8, tol, true},
      {"ruled between rails, b < a", ruled, 0, 0.4, 0.9, 0.2, tol, true},
      {"NURB", nurb, 0, 0.5, 0.9, 0.2, tol},
      {"spline", [](Iso *t) { return t->SplineOf(t->NurbSurf(3, 3, 6, 5)); }, 0x20, 0.3, 0.1, 0.7, tol},
      {"offset", [](Iso *t) { return t->OffsetOf(t->NurbSurf(3, 2, 6, 4), 0.2); }, 0, 0.5, 0.25, 0.75, 1e-3, true},
      {"trimmed NURB", [](Iso *t) { return t->TrimOf(t->NurbSurf(3, 2, 6, 4), 0, 1, 0.8, 0.2, 0.1, 0.7); }, 0, 0.3, 0.5, 0.1, tol},
      {"trimmed cylinder across the seam", [](Iso *t) { return t->TrimOf(t->Cylinder(1.5, 4), 1, 1, 5, 1, 0.5, 3.5); }, 0, 0.9, 0.2, 2.0, tol},
      {"trimmed cylinder across the seam, sense 0, b < a", [](Iso *t) { return t->TrimOf(t->Cylinder(1.5, 4), 0, 1, 1, 5, 0.5, 3.5); }, 0, 0.9, 2.0, 0.5, tol},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MDA_PTR s = c.make(this);
    const int before = Entities();
    MDA_PTR out = 0;
    ASSERT_EQ(gdx_ExtractSubIsoCurve(c.flags, s, model, c.c, c.a, c.b, 1e-4, 0, &out), 0);
    // One entity more, the result: any whole curve made on the way must be gone. The flags here
    // lack the store bit, yet this call hands back a stored curve.
    EXPECT_EQ(Entities(), before + 1);
    const bool along_v = c.flags & 0x20;
    // The fixed value is u for a curve along v, so c changes its place in the argument list.
    const V3 Pa = along_v ? SurfPnt(s, c.c, c.a) : SurfPnt(s, c.a, c.c);
    const V3 Pb = along_v ? SurfPnt(s, c.c, c.b) : SurfPnt(s, c.b, c.c);
    const double scale = std::max(1.0, std::max(Dist(Pa, {0, 0, 0}), Dist(Pb, {0, 0, 0})));
    // For exact curves the bound grows with the distance from the origin: an end point 8 away is
    // allowed 8e-6, one within a distance of 1 is allowed 1e-6. Fitted curves use the row's own
    // tolerance at the ends too.
    const double end_tol = c.fitted ? c.tol : 1e-6 * scale;
    EXPECT_LE(Dist(CurvePnt(out, 0), Pa), end_tol);
    EXPECT_LE(Dist(CurvePnt(out, 1), Pb), end_tol);
    // The end points are checked for every row; the comparison along the curve is kept to
    // parameter values below 100 in size.
    if (std::fabs(c.a) < 100 && std::fabs(c.b) < 100) {
      EXPECT_LE(IsoShapeMiss(out, s, along_v, c.c, c.a, c.b), c.tol);
    }
  }
}

TEST_F(Iso, FailuresLeaveNothingBehind) {
  const MDA_PTR poly = Polyline({{0, 0, 0}, {1, 0, 0}});
  const MDA_PTR nurb = NurbSurf(3, 2, 6, 4);
  // The trim reaches 4e38 on either side, beyond GDX__ISO_BIG at about 3.4e38, so the running
  // range cannot be represented and the last case expects a range error.
  const MDA_PTR wide = TrimOf(Plane(-1, -1), 1, 1, -4e38, 4e38, 0, 1);
  // Counted after the three surfaces and curves are built, so that only entities left by the
  // failing calls would show.
  const int before = Entities();
  MDA_PTR out = 7;
  struct {
    MSG_ID st;
    // Wrapped as a function so that each call runs inside the loop, right before its own checks.
    std::function<MSG_ID()> call;
  } cases[] = {
      {GDX_INVALIDENTITYTYPE, [&] { return gdx_ExtractIsoCurve(1, poly, model, 0.5, 1e-3, 0, &out); }},
      {GDX_PARMOUTOFRANGE, [&] { return gdx_ExtractIsoCurve(1, nurb, model, 7.5, 1e-3, 0, &out); }},
      {GDX_INVALIDENTITYTYPE, [&] { return gdx_ExtractSubIsoCurve(0, poly, model, 0.5, 0, 1, 1e-3, 0, &out); }},
      {GDX_INVALID_PARM_RANGE, [&] { return gdx_ExtractSubIsoCurve(0, wide, model, 0.5, 0, 1, 1e-3, 0, &out); }},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.call(), c.st);
    EXPECT_EQ(Entities(), before);
    // Clears the message raised by the expected failure before the next case runs.
    msg_DiscardPending();
  }
}

TEST_F(Iso, AllocationFailuresLeaveNothingBehind) {
  // Built before the countdown is armed, so the injected failures hit the extraction and not the
  // set-up.
  const MDA_PTR surfaces[] = {Ruled(QuarterArc(), KinkedRail(), 1), SplineOf(NurbSurf(3, 3, 5, 4)),
                              TrimOf(Cylinder(1.5, 4), 1, 1, 5, 1, 0.5, 3.5), Sphere(2)};
  for (MDA_PTR s : surfaces) {
    const int before = Entities();
    /* Every allocation of the first ones, then a sample of the later ones
    ** (a fitted curve makes thousands). */
    int k = 1;
    // k takes each value from 1 to 60, then moves in steps of 97: 157, 254 and so on.
    for (; k < 20000; k += k < 60 ? 1 : 97) {
      SCOPED_TRACE(k);
      // Armed directly before the call and switched off with -1 directly after it, so that the
      // allocations made by the checks themselves go through.
      gdx__fail_countdown = k;
      void *rec = nullptr;
      const MSG_ID st = gdx_ExtractIsoCurve(0, s, model, 0.4, 1e-3, 0, &rec);
      gdx__fail_countdown = -1;
      msg_DiscardPending();
      EXPECT_EQ(Entities(), before);
      // Success means the countdown outlasted the call's allocations, so larger values of k would
      // show nothing new. The record is discarded and the next surface follows.
      if (st == 0) {
        EXPECT_EQ(gdx_DiscardEntityRecord(0, rec), 0);
        EXPECT_EQ(Entities(), before);
        break;
      }
      EXPECT_EQ(st, GDX_NOMEMORY);
    }
    // Fails if no run succeeded before the limit, in which case the loop ended without reaching
    // its break.
    EXPECT_LT(k, 20000) << Kind(s);
  }
}

}  // namespace

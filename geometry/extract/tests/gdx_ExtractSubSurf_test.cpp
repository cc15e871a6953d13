/*
** gdx_ExtractSubSurf_test.cpp -- sub-surfaces of every surface kind: the
** new surface's points against the base at the parameters they stand
** for (its edges are the rectangle's edges), its normal in the base's
** sense, the out flag, refusals and allocation failures.
*/
#include "geometry/surfaces/gdx_surfaces.h"
#include "iso_fixture.h"

namespace {

// Fixture for the sub-surface tests. Its builders are public because the lambdas in the case
// tables call them through a SubSurf pointer.
class SubSurf : public IsoTest {
 public:
  // Five control points of a cubic; the inner knot at 0.5 falls inside the 0.1 to 0.6 span that
  // the ruled NURB cases cut out.
  MDA_PTR Wavy() { return Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 1, 3, 1, 1, 1.5, 3.5, 1, 2, 0.5, 3, 1, 3, 1.2, 2.5, 1, 4, 1, 3, 1}); }
  /* A bilinear NURB net on a torus, closed in u and v (last row and
  ** column repeat the first). */
  MDA_PTR ClosedNurb() {
    const int n = 7;
    double **rows = nullptr;
    EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, n, 4 * n), 0);
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) {
        // The modulo makes index 6 reuse angle 0 exactly, so the closing row and column match the
        // first bit for bit; cos(2 pi) could differ by rounding. Six distinct angles remain, 60
        // degrees apart.
        const double a = 2 * kPi * (i % (n - 1)) / (n - 1), b = 2 * kPi * (j % (n - 1)) / (n - 1);
        double *q = rows[j] + 4 * i;
        q[0] = (3 + std::cos(a)) * std::cos(b);
        q[1] = (3 + std::cos(a)) * std::sin(b);
        q[2] = std::sin(a);
        q[3] = 1;
      }
    MDA_PTR p = 0;
    EXPECT_EQ(gcr_NurbSurf(0, 0, 1, 1, 0, n, n, rows, nullptr, nullptr, nullptr, nullptr, model, &p), 0);
    return p;
  }
};

/* How the new surface's normalised (s, t) stand for base parameters:
** base u = u0 + a * du, base v = v0 + b * dv with (a, b) = (s, t), or
** (t, s) when swapped; values past the range wrap by its length. */
struct SubCase {
  const char *name;
  std::function<MDA_PTR(SubSurf *)> make;
  // Running base parameters, not normalised ones. A start greater than its end asks for a range
  // across the seam.
  double u0, u1, v0, v1;
  int changed;
  bool swapped;  /* new u runs along base v (from v1 down to v0) */
  double tol;
  // Rows that leave this out get 1e-4.
  double rtol = 1e-4; /* the caller's tolerance */
};

TEST_F(SubSurf, NewSurfaceLiesOnTheBaseOverTheRectangle) {
  const double exact = 1e-9;
  // ef also picks which rail comes first. It is captured by value because the inner lambda
  // outlives this call.
  auto ruled = [](int ef) { return [ef](SubSurf *t) { return ef ? t->Ruled(t->KinkedRail(), t->QuarterArc(), 1) : t->Ruled(t->QuarterArc(), t->KinkedRail(), 0); }; };
  auto ruled_nurb = [](int ef) { return [ef](SubSurf *t) { return t->Ruled(t->Wavy(), t->KinkedRail(), ef); }; };
  const std::vector<SubCase> cases = {
      {"plane", [](SubSurf *t) { return t->Plane(2, 3); }, 0.5, 1.5, 0.2, 2.5, 0, false, exact},
      {"cylinder across the seam", [](SubSurf *t) { return t->Cylinder(1.5, 4); }, 5, 1, 0.5, 3, 1, true, exact},
      {"cone", [](SubSurf *t) { return t->Cone(1.0, 0.4, 3); }, 0.5, 4, 0.2, 2.5, 1, true, exact},
      {"sphere to the pole", [](SubSurf *t) { return t->Sphere(2); }, 1, 3, -0.5, kPi / 2, 1, true, exact},
      {"torus across both seams", [](SubSurf *t) { return t->Torus(3, 1); }, 5, 2, 4, 1, 1, false, exact},
      {"extrusion", [](SubSurf *t) { return t->Ext(t->Profile(), {0.3, 1, 0.2}, 2); }, 0.2, 0.7, 0.5, 1.5, 1, false, exact},
      {"revolution", [](SubSurf *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 0.3, 2.5); }, 0.1, 0.8, 0.5, 2, 0, false, exact},
      {"ruled, whole v", ruled(0), 0.2, 0.9, 0, 1, 1, false, exact},
      {"ruled, whole v, first rail backwards", ruled(1), 0.2, 0.9, 0, 1, 1, false, exact},
      {"ruled NURB rails", ruled_nurb(0), 0.1, 0.6, 0.2, 0.7, 1, false, exact},
      {"ruled NURB rails, first backwards", ruled_nurb(1), 0.1, 0.6, 0.2, 0.7, 1, false, exact},
      {"ruled fitted", ruled(1), 0.15, 0.85, 0.3, 0.8, 1, false, 1e-4, 1e-4},
      {"NURB", [](SubSurf *t) { return t->NurbSurf(3, 2, 6, 4); }, 0.2, 0.7, 0.1, 0.6, 0, false, exact},
      {"NURB across the u seam", [](SubSurf *t) { return t->ClosedNurb(); }, 0.7, 0.3, 0.2, 0.6, 1, false, exact},
      {"NURB across both seams", [](SubSurf *t) { return t->ClosedNurb(); }, 0.8, 0.25, 0.9, 0.4, 1, false, exact},
      {"spline", [](SubSurf *t) { return t->SplineOf(t->NurbSurf(3, 3, 6, 5)); }, 0.2, 0.7, 0.1, 0.6, 1, false, exact},
      {"offset of a NURB", [](SubSurf *t) { return t->OffsetOf(t->NurbSurf(3, 2, 6, 4), 0.25); }, 0.2, 0.7, 0.1, 0.6, 0, false, exact},
      {"offset of a cylinder", [](SubSurf *t) { return t->OffsetOf(t->OffsetOf(t->Cylinder(1.5, 4), 0.2), 0.1); }, 1, 3, 0.5, 3, 1, true, exact},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MDA_PTR s = c.make(this);
    const auto r = SurfRange(s);
    // Counted after the base is built, so the growth checked below comes from the extraction
    // alone.
    const int before = Entities();
    MDA_PTR out = 0;
    // Neither expected value is -1, so a call that leaves the flag unset fails the comparison.
    int changed = -1;
    ASSERT_EQ(gdx_ExtractSubSurf(0, s, model, c.u0, c.u1, c.v0, c.v1, c.rtol, &changed, &out), 0);
    EXPECT_GT(Entities(), before);
    EXPECT_EQ(changed, c.changed);
    // A range across the seam gains one full period: on the cylinder, 5 to 1 gives 1 - 5 + 2 pi,
    // about 2.283.
    const double du = c.u1 >= c.u0 ? c.u1 - c.u0 : c.u1 - c.u0 + r[1] - r[0];
    const double dv = c.v1 >= c.v0 ? c.v1 - c.v0 : c.v1 - c.v0 + r[3] - r[2];
    // One subtraction is enough, since no case spans more than a period: 5 + 2.283 comes back to
    // 1. The slack keeps a value that rounding pushed just past the upper end from jumping to the
    // lower end.
    auto wrap = [](double x, double lo, double hi) { return x > hi + 1e-12 ? x - (hi - lo) : x; };
    double worst = 0;
    // The 9 x 9 grid includes both ends of each direction, so the edges and corners of the
    // rectangle are compared too.
    for (int i = 0; i <= 8; i++)
      for (int j = 0; j <= 8; j++) {
        const double s1 = i / 8.0, t1 = j / 8.0;
        // When swapped, (0, 0) stands for (u0, v1) and (1, 0) for (u0, v0). Running v backwards
        // makes the exchange a rotation rather than a mirror, which keeps the normal's sense.
        const double a = c.swapped ? t1 : s1, b = c.swapped ? 1 - s1 : t1;
        const double bu = wrap(c.u0 + a * du, r[0], r[1]), bv = wrap(c.v0 + b * dv, r[2], r[3]);
        worst = std::max(worst, Dist(SurfPnt(out, s1, t1, GDX_PARM_NORMALISED), SurfPnt(s, bu, bv)));
        // Only the four points at 0.25 and 0.75 are tested. They stay clear of the sphere's pole,
        // where the cross product vanishes and UnitNormal would divide by zero.
        if (i % 4 == 2 && j % 4 == 2) {
          // UnitNormal takes normalised parameters, so the base's running values are scaled by its
          // range first.
          const V3 n1 = UnitNormal(out, s1, t1), n0 = UnitNormal(s, (bu - r[0]) / (r[1] - r[0]), (bv - r[2]) / (r[3] - r[2]));
          EXPECT_GT(n1[0] * n0[0] + n1[1] * n0[1] + n1[2] * n0[2], 0.99) << s1 << " " << t1;
        }
      }
    EXPECT_LE(worst, c.tol);
  }
}

TEST_F(SubSurf, PlanePatchAndCylinderSweep) {
  MDA_PTR out = 0;
  int changed = -1;
  ASSERT_EQ(gdx_ExtractSubSurf(0, Plane(2, 3), model, 0, 2, 0, 3, 0, &changed, &out), 0);
  const gdx_nurb_surf n = Read<gdx_nurb_surf>(out);
  EXPECT_EQ(n.u_degree, 1);
  EXPECT_EQ(n.v_degree, 1);
  void *rec;
  // Read copies only the record's own bytes; the knots and control points lie behind pointers, so
  // they are read while the entity is locked.
  ASSERT_EQ(mda_LockEntity(0, out, &rec), 0);
  const gdx_nurb_surf *p = (const gdx_nurb_surf *)rec;
  // The knots keep the lengths of the requested ranges, 2 and 3, instead of running from 0 to 1.
  EXPECT_EQ(std::vector<double>(p->u_knots, p->u_knots + 4), (std::vector<double>{0, 0, 2, 2}));
  EXPECT_EQ(std::vector<double>(p->v_knots, p->v_knots + 4), (std::vector<double>{0, 0, 3, 3}));
  const V3 corners[4] = {InFrame(0, 0, 0), InFrame(2, 0, 0), InFrame(0, 3, 0), InFrame(2, 3, 0)};
  for (int k = 0; k < 4; k++) {
    // Rows run along v and hold four doubles per point, so k = 1 is the corner (2, 0) and k = 2 is
    // (0, 3).
    const double *q = p->ctrl_pts[k / 2] + 4 * (k % 2);
    EXPECT_LE(Dist({q[0], q[1], q[2]}, corners[k]), 1e-12);
    EXPECT_EQ(q[3], 1.0);
  }
  EXPECT_EQ(mda_UnlockEntity(0, out), 0);
  ASSERT_EQ(gdx_ExtractSubSurf(0, Cylinder(1.5, 4), model, 5, 1, 0.5, 3, 0, &changed, &out), 0);
  const gdx_rev_surf rv = Read<gdx_rev_surf>(out);
  ASSERT_EQ(rv.hdr.dtf, (DTF)GDX_REV_SURF);
  EXPECT_NEAR(rv.end_angle - rv.start_angle, 1 - 5 + 2 * kPi, 1e-12);
}

TEST_F(SubSurf, RefusalsMakeNothing) {
  const MDA_PTR cyl = Cylinder(1.5, 4), plane = Plane(2, 3), nurb = NurbSurf(3, 2, 6, 4);
  const MDA_PTR trim = TrimOf(plane, 1, 1, 0, 1, 0, 1);
  const MDA_PTR poly = Polyline({{0, 0, 0}, {1, 0, 0}});
  // Taken once all the bases exist; each refusal must bring the count back to this.
  const int before = Entities();
  struct {
    // In turn: zero width in u, zero width in v, u past the plane's 2, a backwards range on an
    // open NURB, v past the cylinder's 4, then two unsupported kinds.
    MSG_ID st;
    MDA_PTR s;
    double u0, u1, v0, v1;
  } cases[] = {
      {GDX_BADSUBPARMS, cyl, 1, 1, 0, 2},     {GDX_BADSUBPARMS, plane, 0, 1, 2, 2},
      {GDX_BADSUBPARMS, plane, 0, 3, 0, 1},   {GDX_BADSUBPARMS, nurb, 0.7, 0.2, 0, 1},
      {GDX_BADSUBPARMS, cyl, 0, 1, 2, 5},     {GDX_ENTITYNOTSUPPORTED, trim, 0, 1, 0, 1},
      {GDX_ENTITYNOTSUPPORTED, poly, 0, 1, 0, 1},
  };
  for (auto &c : cases) {
    // Both outputs start at values the call must overwrite: a refusal clears out and sets changed
    // to 1.
    MDA_PTR out = 9;
    int changed = 0;
    EXPECT_EQ(gdx_ExtractSubSurf(0, c.s, model, c.u0, c.u1, c.v0, c.v1, 1e-3, &changed, &out), c.st);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Entities(), before);
    msg_DiscardPending();
  }
}

TEST_F(SubSurf, LockedOnceWhenAsked) {
  MDA_PTR out = 0;
  int changed = 0;
  // The baseline lets the test see exactly one added lock, which a single unlock then releases.
  const int locked = mda_dbgCountLocked(0, model);
  ASSERT_EQ(gdx_ExtractSubSurf(GDX_SUBSURF_LOCKED, Sphere(2), model, 1, 2, 0, 1, 0, &changed, &out), 0);
  EXPECT_EQ(mda_dbgCountLocked(0, model), locked + 1);
  EXPECT_EQ(mda_UnlockEntity(0, out), 0);
  EXPECT_EQ(mda_dbgCountLocked(0, model), locked);
}

TEST_F(SubSurf, AllocationFailuresLeaveNothingBehind) {
  // The bases are built here, before any failure is injected, so only allocations made during the
  // extraction can fail.
  struct {
    MDA_PTR s;
    double u0, u1, v0, v1;
  } cases[] = {{Plane(2, 3), 0, 1, 0, 1}, {ClosedNurb(), 0.8, 0.25, 0.9, 0.4},
               {Ruled(KinkedRail(), QuarterArc(), 1), 0.15, 0.85, 0.3, 0.8},
               {Ruled(Wavy(), KinkedRail(), 1), 0.1, 0.6, 0.2, 0.7}};
  for (auto &c : cases) {
    // The extraction is repeated with the failure moved later each time until it succeeds, so the
    // lambda must be repeatable and return the raw status.
    UnderAllocFailures([&](MDA_PTR *out) {
      int changed = 0;
      return gdx_ExtractSubSurf(0, c.s, model, c.u0, c.u1, c.v0, c.v1, 1e-4, &changed, out);
    });
  }
}

}  // namespace

/*
** gdx_UpdateSurfaceBounds_test.cpp -- fitting a surface's extent to the
** boundary curves of a face: every boundary point lies inside the updated
** plane, cylinder, cone, extrusion or trimmed surface, the surface itself
** stays where it was, and the kinds without bounds are refused.
*/
#include "geometry/extract/tests/iso_fixture.h"
#include "geometry/faces/gdx_face.h"

namespace {

// Fixture that builds boundaries from points given in the frame and reads them back as sample
// points. A test hands the curves to the update, reads the changed record with Read and checks the
// samples against it.
class Bounds : public IsoTest {
 public:
  using IsoTest::Comp;
  /* A polyline through frame points (a, b, h). */
  MDA_PTR FramePoly(const std::vector<std::array<double, 3>> &abh) {
    std::vector<std::array<double, 3>> pts;
    for (auto &q : abh) pts.push_back(InFrame(q[0], q[1], q[2]));
    return Polyline(pts);
  }
  /* The n-gon of radius r at height h about the frame's axis, closed. */
  static std::vector<std::array<double, 3>> Ring(double r, double h, int n = 24) {
    std::vector<std::array<double, 3>> out;
    // The loop runs to n inclusive, so 24 sides give 25 points and the last one falls on the first
    // again, up to rounding. Between the vertices the polygon runs inside the circle.
    for (int i = 0; i <= n; i++) out.push_back({r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n), h});
    return out;
  }
  /* Every vertex of the stored polylines and three points on each side. */
  std::vector<V3> Samples(const std::vector<MDA_PTR> &polys) {
    std::vector<V3> out;
    for (MDA_PTR p : polys) {
      const gdx_polyline *q;
      void *rec;
      // Each polyline stays locked just while its points are copied. EXPECT is used because ASSERT
      // cannot return from a function that has a result.
      EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
      q = (const gdx_polyline *)rec;
      for (int i = 0; i < q->num_of_pnts; i++) {
        out.push_back({q->points[i][0], q->points[i][1], q->points[i][2]});
        // The quarter points at 1/4, 1/2 and 3/4 of a side; the test on i + 1 ends this at the
        // last vertex, which has no side after it. A 2-point side gives 5 samples, a five-point
        // rectangle 17.
        for (int k = 1; k < 4 && i + 1 < q->num_of_pnts; k++) {
          V3 m;
          for (int c = 0; c < 3; c++) m[c] = q->points[i][c] + k / 4.0 * (q->points[i + 1][c] - q->points[i][c]);
          out.push_back(m);
        }
      }
      EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    }
    return out;
  }
  /* The 2 x 3 plane z = 0 from the origin (the box of a boundary on it
  ** is the boundary's own extent). */
  MDA_PTR FlatPlane() {
    // There are no counts to set, so the first callback is empty. Only the nonzero components are
    // written: the normal is z and u runs along x, so v runs along y and the parameters here equal
    // the model's x and y.
    return Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
      p->axis_vec[2] = p->ref_vec[0] = 1;
      p->u_parm = 2;
      p->v_parm = 3;
    });
  }
  static double Dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  MDA_PTR Edge(MDA_PTR surface, MDA_PTR mod, MDA_PTR parm, bool prefer_model) {
    // One edge with a single face side. Either curve may be MDA_NULL_PTR, and prefer_model decides
    // which is to be read when both are given.
    return Make<gdx_edge_curve>(GDX_EDGE_CURVE, [](gdx_edge_curve *e) { e->num_faces = 1; }, [=](gdx_edge_curve *e) {
      e->mod_curve = mod;
      e->faces[0].surf = surface;
      e->faces[0].parm = parm;
      e->mod_pref_flag = prefer_model;
    });
  }
  MDA_PTR EdgeLoop(const std::vector<MDA_PTR> &edges) {
    // The count is set in the first callback, before the second fills surf_curves up to that
    // count. All senses are 1, so the edges must be passed head to tail, in the order they run
    // round the loop.
    return Make<gdx_comp_edge_curve>(
        GDX_COMP_EDGE_CURVE, [&](gdx_comp_edge_curve *c) { c->num_of_edge_curves = (int)edges.size(); },
        [&](gdx_comp_edge_curve *c) {
          c->closed = 1;
          for (size_t i = 0; i < edges.size(); i++) {
            c->surf_curves[i].sense = 1;
            c->surf_curves[i].edge_curve = edges[i];
          }
        });
  }
  /* The four sides of the frame rectangle through the corners, as 2-point
  ** polylines. */
  std::vector<MDA_PTR> Sides(const std::vector<std::array<double, 3>> &c) {
    std::vector<MDA_PTR> out;
    // The remainder closes the loop: the last side runs from c[3] back to c[0].
    for (int i = 0; i < 4; i++) out.push_back(FramePoly({c[i], c[(i + 1) % 4]}));
    return out;
  }
};

// Slack for samples that lie exactly on the limit of the fitted extent, where rounding may put
// them just outside.
constexpr double kEps = 1e-9;

TEST_F(Bounds, PlaneHoldsItsBoundaryWhicheverWayItTurns) {
  // Both orders go round the same 3 by 2 rectangle, one each way, so the two must lead to the same
  // size.
  const std::vector<std::array<double, 3>> ccw = {{1, 1, 0}, {4, 1, 0}, {4, 3, 0}, {1, 3, 0}};
  const std::vector<std::array<double, 3>> cw = {{1, 1, 0}, {1, 3, 0}, {4, 3, 0}, {4, 1, 0}};
  // The corners are taken by value, so adding the first one again leaves the shared lists at four
  // points.
  auto closed = [](std::vector<std::array<double, 3>> c) { c.push_back(c[0]); return c; };
  struct Case {
    const char *name;
    std::function<std::vector<MDA_PTR>(Bounds *)> bounds; /* handed over */
    std::function<std::vector<MDA_PTR>(Bounds *, const std::vector<MDA_PTR> &)> polys; /* sampled */
    bool exact; /* the rectangle itself */
  };
  auto same = [](Bounds *, const std::vector<MDA_PTR> &b) { return b; };
  // Samples reads polylines only, so for composite boundaries the sides are kept here. The bounds
  // callback fills the list and the polys callback returns it, which needs bounds to run first in
  // each case.
  std::vector<MDA_PTR> sides;
  const std::vector<Case> cases = {
      {"five-point rectangle", [&](Bounds *t) { return std::vector<MDA_PTR>{t->FramePoly(closed(ccw))}; }, same, true},
      {"five-point rectangle against the normal", [&](Bounds *t) { return std::vector<MDA_PTR>{t->FramePoly(closed(cw))}; }, same, true},
      {"four sides against the normal",
       [&](Bounds *t) { sides = t->Sides(cw); return std::vector<MDA_PTR>{t->Comp(sides)}; },
       [&](Bounds *, const std::vector<MDA_PTR> &) { return sides; }, true},
      {"four edge sides against the normal",
       [&](Bounds *t) {
         sides = t->Sides(cw);
         std::vector<MDA_PTR> edges;
         // Without a parameter curve or a surface, the model curve is all the edge has to offer.
         for (MDA_PTR s : sides) edges.push_back(t->Edge(MDA_NULL_PTR, s, MDA_NULL_PTR, true));
         return std::vector<MDA_PTR>{t->EdgeLoop(edges)};
       },
       [&](Bounds *, const std::vector<MDA_PTR> &) { return sides; }, true},
      {"a ring and a hole", [&](Bounds *t) {
         // The ring spans 0.5 to 5.5 along the first axis and the hole lies within 3 to 4, so the
         // hole cannot widen the extent. Only containment is checked, not the size.
         auto ring = Ring(2.5, 0), hole = Ring(0.5, 0, 7);
         for (auto &p : ring) p[0] += 3;
         for (auto &p : hole) p[0] += 3.5;
         return std::vector<MDA_PTR>{t->FramePoly(ring), t->FramePoly(hole)};
       }, same, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MDA_PTR plane = Plane(2, 3);
    const gdx_plane was = Read<gdx_plane>(plane);
    const std::vector<MDA_PTR> b = c.bounds(this);
    ASSERT_EQ(gdx__UpdateSurfaceBounds(0, plane, (int)b.size(), b.data()), 0);
    const gdx_plane p = Read<gdx_plane>(plane);
    // Compared exactly: a boundary that turns against the normal must not flip the plane.
    for (int k = 0; k < 3; k++) EXPECT_EQ(p.axis_vec[k], was.axis_vec[k]);
    EXPECT_NEAR(Dot(p.ref_vec, p.ref_vec), 1.0, 1e-12);
    EXPECT_NEAR(Dot(p.ref_vec, p.axis_vec), 0.0, 1e-12);
    if (c.exact) {
      // An area of 6 with a shorter side of 2 fixes the sides as 2 and 3, without saying which of
      // them runs along u.
      EXPECT_NEAR(p.u_parm * p.v_parm, 6.0, 1e-9);
      EXPECT_NEAR(std::min(p.u_parm, p.v_parm), 2.0, 1e-9);
    }
    double w[3];
    // The v direction is axis x ref. With center as the corner where u and v are 0, a sample is
    // inside when 0 <= u <= u_parm and 0 <= v <= v_parm.
    w[0] = p.axis_vec[1] * p.ref_vec[2] - p.axis_vec[2] * p.ref_vec[1];
    w[1] = p.axis_vec[2] * p.ref_vec[0] - p.axis_vec[0] * p.ref_vec[2];
    w[2] = p.axis_vec[0] * p.ref_vec[1] - p.axis_vec[1] * p.ref_vec[0];
    for (const V3 &q : Samples(c.polys(this, b))) {
      const double d[3] = {q[0] - p.center[0], q[1] - p.center[1], q[2] - p.center[2]};
      const double u = Dot(d, p.ref_vec), v = Dot(d, w);
      EXPECT_NEAR(Dot(d, p.axis_vec), 0.0, kEps);
      EXPECT_TRUE(u >= -kEps && u <= p.u_parm + kEps && v >= -kEps && v <= p.v_parm + kEps) << u << " " << v;
    }
  }
}

TEST_F(Bounds, FivePointRectangleIsTakenAsItIs) {
  const MDA_PTR plane = Plane(2, 3);
  const MDA_PTR r = FramePoly({{1, 1, 0}, {4, 1, 0}, {4, 3, 0}, {1, 3, 0}, {1, 1, 0}});
  ASSERT_EQ(gdx__UpdateSurfaceBounds(0, plane, 1, &r), 0);
  const gdx_plane p = Read<gdx_plane>(plane);
  // The first point becomes the corner, the first side (length 3) gives u and the next (length 2)
  // gives v, so the normalised point (1, 1) is the opposite corner (4, 3).
  EXPECT_LE(Dist({p.center[0], p.center[1], p.center[2]}, InFrame(1, 1, 0)), 1e-12);
  EXPECT_NEAR(p.u_parm, 3.0, 1e-12);
  EXPECT_NEAR(p.v_parm, 2.0, 1e-12);
  EXPECT_LE(Dist(SurfPnt(plane, 1, 1, GDX_PARM_NORMALISED), InFrame(4, 3, 0)), 1e-12);
}

TEST_F(Bounds, CylinderAndConeHoldTheirBoundariesAndStayPut) {
  // The cone's radius at height h is 1 + h * k with k about 0.423, which reaches zero at h = -1 /
  // k, about -2.365.
  const double k = std::tan(0.4), apex = -1.0 / k;
  struct Case {
    const char *name;
    bool cone;
    std::vector<std::vector<std::array<double, 3>>> rings; /* frame points */
  } cases[] = {
      {"cylinder past both ends", false, {Ring(1.5, -1), Ring(1.5, 5.5)}},
      {"cone down to its apex", true, {Ring(1 + 1.5 * k, 1.5), {{0, 0, apex}, {1 + 1.5 * k, 0, 1.5}}}},
      {"cone in its middle", true, {Ring(1 + 0.5 * k, 0.5), Ring(1 + 2 * k, 2)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MDA_PTR s = c.cone ? Cone(1, 0.4, 3) : Cylinder(1.5, 4);
    std::vector<MDA_PTR> b;
    for (auto &r : c.rings) b.push_back(FramePoly(r));
    ASSERT_EQ(gdx__UpdateSurfaceBounds(0, s, (int)b.size(), b.data()), 0);
    /* Cylinder and cone records start alike. */
    const gdx_cone n = c.cone ? Read<gdx_cone>(s) : gdx_cone{};
    // Only the record of the kind at hand is read; the other stays zeroed and the choices below
    // pass it over.
    const gdx_cylinder y = c.cone ? gdx_cylinder{} : Read<gdx_cylinder>(s);
    const double *ctr = c.cone ? n.center : y.center, *ax = c.cone ? n.axis_vec : y.axis_vec;
    const double *ref = c.cone ? n.ref_vec : y.ref_vec;
    const double top = c.cone ? n.top_parm : y.top_parm;
    EXPECT_GE(c.cone ? n.radius : y.radius, 0.0);
    EXPECT_NEAR(Dot(ref, ref), 1.0, 1e-12);
    EXPECT_NEAR(Dot(ref, ax), 0.0, 1e-12);
    for (const V3 &q : Samples(b)) {
      const double d[3] = {q[0] - ctr[0], q[1] - ctr[1], q[2] - ctr[2]};
      // Only the height along the axis is checked. The samples between vertices lie on chords,
      // such as at radius 1.487 instead of 1.5 on the cylinder, so their radius would say nothing.
      const double t = Dot(d, ax);
      EXPECT_TRUE(t >= -kEps && t <= top + kEps) << t << " of " << top;
    }
    /* The surface is where it was: its points at the boundary's heights
    ** lie on the old closed form. */
    for (double v : {0.0, 0.5, 1.0}) {
      const V3 p = SurfPnt(s, 0.3, v, GDX_PARM_NORMALISED);
      const double d[3] = {p[0] - kC[0], p[1] - kC[1], p[2] - kC[2]};
      // Squared distance from the frame's axis, by Pythagoras. It is measured from the fixture's
      // kC and kA and not from the updated record, so a surface that had shifted would show. The
      // clamp keeps rounding near the apex from giving the root of a negative number.
      const double h = Dot(d, kA.data()), r2 = Dot(d, d) - h * h;
      EXPECT_NEAR(std::sqrt(std::max(0.0, r2)), c.cone ? std::max(0.0, 1 + h * k) : 1.5, 1e-9) << v;
    }
  }
}

TEST_F(Bounds, ExtrusionMovesItsCurveAndHoldsItsBoundary) {
  /* The profile lies in the plane y = 0, square to the extrusion. */
  const MDA_PTR ext = Ext(Profile(), {0, 1.5, 0}, 2);
  const MDA_PTR low = Profile(), high = Profile();
  // Rows of four with the shift last: the copies move by -0.6 and 4.2 along y. In units of the 1.5
  // long extrusion vector that is -0.4 and 2.8, beyond the original 0 to 2 at both ends.
  const double mlow[12] = {1, 0, 0, 0, 0, 1, 0, -0.6, 0, 0, 1, 0}, mhigh[12] = {1, 0, 0, 0, 0, 1, 0, 4.2, 0, 0, 1, 0};
  ASSERT_EQ(gdx_TransformCurve(0, low, mlow), 0);
  ASSERT_EQ(gdx_TransformCurve(0, high, mhigh), 0);
  const MDA_PTR b[2] = {low, high};
  ASSERT_EQ(gdx__UpdateSurfaceBounds(0, ext, 2, b), 0);
  const gdx_ext_surf e = Read<gdx_ext_surf>(ext);
  // 2.8 - (-0.4) = 3.2, with no margin added. Since v starts at 0, the extruded curve itself has
  // to move down to the low copy.
  EXPECT_NEAR(e.v_parm, 3.2, 1e-6);
  for (MDA_PTR c : b)
    for (int i = 0; i <= 20; i++) {
      const V3 q = CurvePnt(c, i / 20.0);
      const V3 g = SurfPnt(ext, i / 20.0, 0, GDX_PARM_NORMALISED);
      // Points at equal curve parameters differ only along y, so this is the v of the boundary
      // point: about 0 on the low copy and 3.2 on the high one. Dividing by v_parm below makes it
      // normalised.
      const double v = (q[1] - g[1]) / 1.5;
      EXPECT_TRUE(v >= -1e-6 && v <= e.v_parm + 1e-6) << v;
      EXPECT_LE(Dist(SurfPnt(ext, i / 20.0, v / e.v_parm, GDX_PARM_NORMALISED), q), 1e-9);
    }
}

TEST_F(Bounds, TrimmedSurfaceFitsItsRectangleInItsSenses) {
  const double k = std::tan(0.4), apex = -1.0 / k;
  /* Plane: u and v, v of sense 0 running down. */
  {
    const MDA_PTR t = TrimOf(FlatPlane(), 1, 0, 0, 2, 3, 0);
    const MDA_PTR r = Polyline({{0.5, 0.4, 0}, {1.5, 0.4, 0}, {1.5, 2, 0}, {0.5, 2, 0}, {0.5, 0.4, 0}});
    ASSERT_EQ(gdx__UpdateSurfaceBounds(0, t, 1, &r), 0);
    const gdx_rect_trim_surf s = Read<gdx_rect_trim_surf>(t);
    EXPECT_EQ(s.u_sense, 1);
    EXPECT_EQ(s.v_sense, 0);
    // Each direction gets a tenth of its span as margin. For u, 0.5 to 1.5 becomes 0.4 to 1.6; for
    // v, 0.4 to 2 becomes 0.24 to 2.16, stored high end first because its sense is 0.
    EXPECT_NEAR(s.u0, 0.4, 1e-9);
    EXPECT_NEAR(s.u1, 1.6, 1e-9);
    EXPECT_NEAR(s.v0, 2.16, 1e-9);
    EXPECT_NEAR(s.v1, 0.24, 1e-9);
  }
  /* Cone reaching its apex: v starts there without a margin. */
  {
    const MDA_PTR t = TrimOf(Cone(1, 0.4, -1), 1, 1, 0, 2 * kPi, 0, 1);
    const MDA_PTR b[2] = {FramePoly(Ring(1 + 1.5 * k, 1.5)), FramePoly({{0, 0, apex}, {1 + 1.5 * k, 0, 1.5}})};
    ASSERT_EQ(gdx__UpdateSurfaceBounds(0, t, 2, b), 0);
    const gdx_rect_trim_surf s = Read<gdx_rect_trim_surf>(t);
    // A margin below the apex would reach heights where 1 + h * k is negative, so the low end
    // stops there while the high end still goes past 1.5. The full turn in u stays exactly as it
    // was.
    EXPECT_NEAR(s.v0, apex, 1e-12);
    EXPECT_GT(s.v1, 1.5);
    EXPECT_EQ(s.u0, 0.0);
    EXPECT_EQ(s.u1, 2 * kPi);
  }
  /* Bounded cylinder: the margins stop at the base's ends; sense 0 kept. */
  {
    const MDA_PTR t = TrimOf(Cylinder(1.5, 4), 1, 0, 0, 2 * kPi, 4, 0);
    const MDA_PTR b[2] = {FramePoly(Ring(1.5, 0.5)), FramePoly(Ring(1.5, 3.9))};
    ASSERT_EQ(gdx__UpdateSurfaceBounds(0, t, 2, b), 0);
    const gdx_rect_trim_surf s = Read<gdx_rect_trim_surf>(t);
    EXPECT_EQ(s.v_sense, 0);
    // The rings span 3.4, so a margin of 0.34 would put the high end at 4.24; it is cut to the
    // cylinder's 4. The low end needs no cut at 0.5 - 0.34 = 0.16.
    EXPECT_EQ(s.v0, 4.0);
    EXPECT_GE(s.v1, 0.0);
    EXPECT_LE(s.v1, 0.5);
    // With v running down from v0 = 4, the start of the trimmed surface is the base's point at
    // height 4.
    EXPECT_LE(Dist(SurfPnt(t, 0, 0), SurfPnt(Cylinder(1.5, 4), 0, 4)), 1e-12);
  }
}

TEST_F(Bounds, TrimmedSurfaceReadsParameterCurvesUnlessTheModelIsPreferred) {
  /* Model curves round (0.5 .. 1.5) x (0.4 .. 2); parameter curves round
  ** (0.2 .. 1.2) x (1 .. 2.5). */
  const std::vector<std::array<double, 3>> m = {{0.5, 0.4, 0}, {1.5, 0.4, 0}, {1.5, 2, 0}, {0.5, 2, 0}};
  const std::vector<std::array<double, 3>> q = {{0.2, 1, 0}, {1.2, 1, 0}, {1.2, 2.5, 0}, {0.2, 2.5, 0}};
  for (bool prefer : {false, true}) {
    SCOPED_TRACE(prefer ? "model preferred" : "parameter curves");
    const MDA_PTR t = TrimOf(FlatPlane(), 1, 1, 0, 2, 0, 3);
    std::vector<MDA_PTR> edges;
    for (int i = 0; i < 4; i++)
      edges.push_back(Edge(t, Polyline({m[i], m[(i + 1) % 4]}), Polyline({q[i], q[(i + 1) % 4]}), prefer));
    const MDA_PTR loop = EdgeLoop(edges);
    ASSERT_EQ(gdx__UpdateSurfaceBounds(0, t, 1, &loop), 0);
    const gdx_rect_trim_surf s = Read<gdx_rect_trim_surf>(t);
    const double u0 = prefer ? 0.5 : 0.2, u1 = prefer ? 1.5 : 1.2, v0 = prefer ? 0.4 : 1, v1 = prefer ? 2 : 2.5;
    // Parameter curves give u 0.1 to 1.3 and v 0.85 to 2.65; model curves give u 0.4 to 1.6 and v
    // 0.24 to 2.16. All of these stay within the 2 by 3 base, so no limit is cut.
    EXPECT_NEAR(s.u0, u0 - 0.1 * (u1 - u0), 1e-9);
    EXPECT_NEAR(s.u1, u1 + 0.1 * (u1 - u0), 1e-9);
    EXPECT_NEAR(s.v0, v0 - 0.1 * (v1 - v0), 1e-9);
    EXPECT_NEAR(s.v1, v1 + 0.1 * (v1 - v0), 1e-9);
  }
}

TEST_F(Bounds, KindsWithoutBoundsAreRefusedAndLeftAlone) {
  // A plain closed polyline, of the sort the other tests hand over, so that the refusal comes from
  // the surface argument.
  const MDA_PTR ring = FramePoly(Ring(1, 0));
  const struct {
    const char *name;
    MDA_PTR s;
    MSG_ID st;
  } cases[] = {
      {"sphere", Sphere(2), GDX_ENTITYNOTSUPPORTED},
      {"torus", Torus(3, 1), GDX_ENTITYNOTSUPPORTED},
      {"NURB", NurbSurf(3, 2, 6, 4), GDX_ENTITYNOTSUPPORTED},
      {"revolution", Rev(Profile(), {0, 0, 0}, {0, 0, 1}, 0, 2), GDX_ENTITYNOTSUPPORTED},
      {"trim over a sphere", TrimOf(Sphere(2), 1, 1, 0, 1, 0, 1), GDX_ENTITYNOTSURFACE},
      {"a curve", Profile(), GDX_ENTITYNOTSURFACE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int pending = msg_PendingCount();
    EXPECT_EQ(gdx__UpdateSurfaceBounds(0, c.s, 1, &ring), c.st);
    // A refusal must leave exactly one message pending and no entity locked, even where the base
    // had to be looked at first.
    EXPECT_EQ(msg_PendingCount(), pending + 1);
    EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
    msg_DiscardPending();
  }
  const MDA_PTR trim = TrimOf(Sphere(2), 1, 1, 0, 1, 0, 1);
  ASSERT_NE(gdx__UpdateSurfaceBounds(0, trim, 1, &ring), 0);
  const gdx_rect_trim_surf s = Read<gdx_rect_trim_surf>(trim);
  // The limits given to TrimOf must survive the refusal, so nothing may be written before the base
  // has been accepted.
  EXPECT_EQ(s.u0, 0.0);
  EXPECT_EQ(s.v1, 1.0);
}

}  // namespace

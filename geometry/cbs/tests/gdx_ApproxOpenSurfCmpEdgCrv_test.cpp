/* Composite edge curves on surfaces closed in neither direction, by the
** parameter-space road and the model-space road: one closed run whose
** last pair is its first, shared joints stored once, members of sense 0
** turned round on the model road, every point on the surface at its
** pair, and the largest projection distance whichever member it comes
** from. */
#include <functional>

#include "comp_edge_fixture.h"

namespace {

class CompEdgeTest : public CompEdgeFixture {
 protected:
  /* The 4 x 3 plane z = 0 from the origin. */
  MDA_PTR FlatPlane() {
    return Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
      p->axis_vec[2] = p->ref_vec[0] = 1;
      p->u_parm = 4;
      p->v_parm = 3;
    });
  }
  static Layout Approx(MDA_PTR comp, int flags, double *deviation = nullptr) {
    const EdgeLayout l = CompEdgeFixture::Approx(comp, flags);
    if (deviation) *deviation = l.deviation;
    return l;
  }
};

/* A rectangle on the plane through its corners c0 .. c3 (plane units),
** each side a member, by either road; on the model road the second side
** is stored reversed with sense 0. */
TEST_F(CompEdgeTest, RectangleOnAPlaneByBothRoads) {
  MDA_PTR plane = FlatPlane();
  const std::vector<P3> c = {{0.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 2.5, 0}, {0.5, 2.5, 0}};
  for (int road : {0, 1}) {
    SCOPED_TRACE(road ? "model road" : "parameter road");
    std::vector<std::pair<int, MDA_PTR>> members;
    for (int i = 0; i < 4; i++) {
      const P3 &a = c[i], &b = c[(i + 1) % 4];
      const bool back = road == 1 && i == 1;
      MDA_PTR model = back ? Polyline({b, a}) : Polyline({a, b});
      members.push_back({back ? 0 : 1, Edge(plane, model, road ? 0 : Polyline({a, b}), road == 1)});
    }
    double dev = -1;
    const Layout l = Approx(Composite(members), 0x400, &dev);
    ASSERT_EQ(l.status, 0);
    ASSERT_EQ(l.runs, std::vector<int>{5});
    ASSERT_EQ(l.pts.size(), 5u);
    for (int i = 0; i < 5; i++) {
      const P3 &e = c[i % 4];
      EXPECT_LE(Dist(l.pts[i], {e[0], e[1], 0}), 1e-7 * 4) << i;
      EXPECT_NEAR(l.uv[i][0], e[0] / 4, 1e-9) << i;
      EXPECT_NEAR(l.uv[i][1], e[1] / 3, 1e-9) << i;
      EXPECT_LE(Dist(l.pts[i], OnSurf(plane, l.uv[i][0], l.uv[i][1])), 1e-7 * 4) << i;
    }
    EXPECT_EQ(l.uv.back(), l.uv.front());
    EXPECT_LE(dev, 1e-12);
  }
}

/* A member 0.01 off the surface gives a deviation of 0.01 whichever member
** it is, not only when it is the last. */
TEST_F(CompEdgeTest, DeviationOfEveryMember) {
  MDA_PTR plane = FlatPlane();
  const std::vector<P3> c = {{0.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 2.5, 0}, {0.5, 2.5, 0}};
  for (int off = 0; off < 4; off++) {
    SCOPED_TRACE(off);
    std::vector<std::pair<int, MDA_PTR>> members;
    for (int i = 0; i < 4; i++) {
      P3 a = c[i], b = c[(i + 1) % 4];
      if (i == off) a[2] = b[2] = 0.01;
      members.push_back({1, Edge(plane, Polyline({a, b}), 0, true)});
    }
    double dev = -1;
    const Layout l = Approx(Composite(members), 0x400, &dev);
    ASSERT_EQ(l.status, 0);
    EXPECT_NEAR(dev, 0.01, 1e-9);
    for (size_t i = 0; i < l.pts.size(); i++) EXPECT_NEAR(l.pts[i][2], 0, 1e-9) << i;
  }
}

/* A patch of a cylinder (closed in u, asked as open by flag 0x800):
** angles 0.5 .. 2.5, heights 0.5 .. 2.5, its arcs and rulings as members
** by either road, the top arc stored reversed with sense 0.  Corners at
** their pairs, every point on the cylinder at its pair and within the
** tolerance of the patch's border. */
TEST_F(CompEdgeTest, PatchOfACylinderByBothRoads) {
  MDA_PTR cyl = Cylinder();
  const double a0 = 0.5, a1 = 2.5, h0 = 0.5, h1 = 2.5, R = 2;
  const std::vector<std::array<double, 2>> c = {{a0, h0}, {a1, h0}, {a1, h1}, {a0, h1}};
  auto at = [&](double a, double h) { return P3{R * std::cos(a), R * std::sin(a), h}; };
  for (int road : {0, 1}) {
    SCOPED_TRACE(road ? "model road" : "parameter road");
    std::vector<std::pair<int, MDA_PTR>> members;
    for (int i = 0; i < 4; i++) {
      const auto &p = c[i], &q = c[(i + 1) % 4];
      MDA_PTR model = i == 0 ? Arc(0, 0, h0, R, a0, a1)
                      : i == 2 ? Arc(0, 0, h1, R, a0, a1)
                               : Polyline({at(p[0], p[1]), at(q[0], q[1])});
      MDA_PTR parm = road ? 0 : Polyline({{p[0], p[1], 0}, {q[0], q[1], 0}});
      members.push_back({i == 2 && road ? 0 : 1, Edge(cyl, model, parm, road == 1)});
    }
    const Layout l = Approx(Composite(members), 0xC00);
    ASSERT_EQ(l.status, 0);
    ASSERT_EQ(l.runs, std::vector<int>{(int)l.pts.size()});
    ASSERT_GE(l.pts.size(), 9u);
    for (size_t i = 0; i < l.pts.size(); i++) {
      EXPECT_LE(Dist(l.pts[i], OnSurf(cyl, l.uv[i][0], l.uv[i][1])), 1e-7 * R) << i;
      const double a = l.uv[i][0] * 2 * kPi, h = l.uv[i][1] * 3;
      const double off = std::min({std::fabs(a - a0), std::fabs(a - a1), std::fabs(h - h0), std::fabs(h - h1)});
      EXPECT_LE(off, 1e-7) << i;
      EXPECT_GE(a, a0 - 1e-7) << i;
      EXPECT_LE(a, a1 + 1e-7) << i;
    }
    for (const auto &k : c) {
      bool found = false;
      for (const auto &w : l.uv)
        found = found || (std::fabs(w[0] - k[0] / (2 * kPi)) < 1e-9 && std::fabs(w[1] - k[1] / 3) < 1e-9);
      EXPECT_TRUE(found) << k[0] << " " << k[1];
    }
    EXPECT_EQ(l.uv.back(), l.uv.front());
  }
}

/* A loop on a sphere through its north pole by the model road (closed in
** u, so asked as on an open surface): up a meridian at u = a, down one at
** u = b, back along the equator.  The pole is stored twice, arriving with
** u = a and leaving with u = b, both on v = 1; every point on the sphere
** at its pair. */
TEST_F(CompEdgeTest, LoopThroughAPoleKeepsBothItsParameters) {
  const double R = 2, a = 0.6, b = 1.4;
  MDA_PTR sphere = Sphere({0, 0, 0}, R);
  auto on = [&](double u, double v) { return P3{R * std::cos(v) * std::cos(u), R * std::cos(v) * std::sin(u), R * std::sin(v)}; };
  auto path = [&](const std::function<P3(double)> &f) {
    std::vector<P3> pts;
    for (int k = 0; k <= 40; k++) pts.push_back(f(k / 40.0));
    return Polyline(pts);
  };
  MDA_PTR up = path([&](double s) { return on(a, s * kPi / 2); });
  MDA_PTR down = path([&](double s) { return on(b, (1 - s) * kPi / 2); });
  MDA_PTR back = path([&](double s) { return on(b + s * (a - b), 0); });
  const Layout l = Approx(Composite({{1, Edge(sphere, up, 0, true)}, {1, Edge(sphere, down, 0, true)},
                                     {1, Edge(sphere, back, 0, true)}}),
                          0xC00);
  ASSERT_EQ(l.status, 0);
  ASSERT_EQ(l.runs, std::vector<int>{(int)l.pts.size()});
  std::vector<size_t> poles;
  for (size_t i = 0; i < l.pts.size(); i++) {
    EXPECT_LE(Dist(l.pts[i], OnSurf(sphere, l.uv[i][0], l.uv[i][1])), 1e-7 * R) << i;
    if (l.uv[i][1] == 1.0) poles.push_back(i);
  }
  ASSERT_EQ(poles.size(), 2u);
  EXPECT_EQ(poles[1], poles[0] + 1);
  EXPECT_NEAR(l.uv[poles[0]][0], a / (2 * kPi), 1e-7);
  EXPECT_NEAR(l.uv[poles[1]][0], b / (2 * kPi), 1e-7);
  EXPECT_EQ(l.uv.back(), l.uv.front());
}

/* A curved NURB patch (biquadratic, 3 x 3 points, parameters 0 .. 1 both
** ways) with a rectangle drawn in its parameters, by the parameter road:
** one closed run, its corners at their pairs, every point on the patch at
** its pair. */
TEST_F(CompEdgeTest, RectangleOnANurbPatch) {
  double **rows = nullptr;
  ASSERT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, 3, 12), 0);
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      double *q = rows[j] + 4 * i;
      q[0] = 2 * i;
      q[1] = 2 * j + 0.3 * i;
      q[2] = (i == 1 ? 1.5 : 0) + (j == 1 ? -1 : 0);
      q[3] = 1;
    }
  MDA_PTR patch = 0;
  ASSERT_EQ(gcr_NurbSurf(0, 0, 2, 2, 0, 3, 3, rows, nullptr, nullptr, nullptr, nullptr, model, &patch), 0);
  const std::vector<std::array<double, 2>> c = {{0.2, 0.1}, {0.9, 0.1}, {0.9, 0.7}, {0.2, 0.7}};
  std::vector<std::pair<int, MDA_PTR>> members;
  for (int i = 0; i < 4; i++) {
    const auto &p = c[i], &q = c[(i + 1) % 4];
    const Pt a = OnSurf(patch, p[0], p[1]), b = OnSurf(patch, q[0], q[1]);
    members.push_back({1, Edge(patch, Polyline({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}}),
                               Polyline({{p[0], p[1], 0}, {q[0], q[1], 0}}), false)});
  }
  const Layout l = Approx(Composite(members), 0x400);
  ASSERT_EQ(l.status, 0);
  ASSERT_EQ(l.runs, std::vector<int>{(int)l.pts.size()});
  ASSERT_GE(l.pts.size(), 9u);
  for (size_t i = 0; i < l.pts.size(); i++)
    EXPECT_LE(Dist(l.pts[i], OnSurf(patch, l.uv[i][0], l.uv[i][1])), 1e-7 * 4) << i;
  for (const auto &k : c) {
    bool found = false;
    for (const auto &w : l.uv) found = found || (std::fabs(w[0] - k[0]) < 1e-9 && std::fabs(w[1] - k[1]) < 1e-9);
    EXPECT_TRUE(found) << k[0] << " " << k[1];
  }
  EXPECT_EQ(l.uv.back(), l.uv.front());
}

}  // namespace

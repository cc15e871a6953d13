/* Composite edge curves on surfaces closed in u or v, through the
** parameter-space road and the model-space road: one closed run whose
** pairs are continuous across the seams (carried past 1), a point exactly
** on the seam at every crossing, the seam flags telling which parameter
** wraps round the surface, every point on the surface at its pair and
** every chord within the tolerance of the exact boundary. */
#include <cmath>
#include <functional>
#include <string>

#include "comp_edge_fixture.h"
#include "geometry/cbs/gdx_loop.h"
#include "geometry/workspace/gdx_workspace.h"

namespace {

using Exact = std::function<P3(double)>;

/* One member of a loop: its model curve (with the sense the loop runs
** it), its parameter curve in the surface's units, and the exact
** boundary it stands for. */
struct Side {
  MDA_PTR model, parm;
  int sense;
  Exact exact;
};

class ClosedCompEdgeTest : public CompEdgeFixture {
 protected:
  /* A circular arc of radius r about c in the plane of the unit vectors
  ** e1, e2, from angle a0 to a1, and its closed form. */
  std::pair<MDA_PTR, Exact> Circle(const P3 &c, const P3 &e1, const P3 &e2, double r, double a0, double a1) {
    const P3 n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double m[12] = {e1[0], e2[0], n[0], c[0], e1[1], e2[1], n[1], c[1], e1[2], e2[2], n[2], c[2]};
    Exact f = [=](double s) {
      const double a = a0 + s * (a1 - a0);
      P3 p;
      for (int i = 0; i < 3; i++) p[i] = c[i] + r * (std::cos(a) * e1[i] + std::sin(a) * e2[i]);
      return p;
    };
    return {Arc(0, 0, 0, r, a0, a1, m), f};
  }
  MDA_PTR Line2(double u0, double v0, double u1, double v1) { return Polyline({{u0, v0, 0}, {u1, v1, 0}}); }
  static Exact Segment(const P3 &a, const P3 &b) {
    return [=](double s) { return P3{a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])}; };
  }
  /* An exact curve run backwards. */
  static Exact Back(const Exact &f) {
    return [=](double s) { return f(1 - s); };
  }
  /* The loop's members as edge curves: road 0 by their parameter curves,
  ** road 1 by their model curves (preferred, the inherited word set). */
  MDA_PTR Loop(MDA_PTR surface, const std::vector<Side> &sides, int road) {
    std::vector<std::pair<int, MDA_PTR>> members;
    for (const Side &s : sides) members.push_back({road ? s.sense : 1, Edge(surface, s.model, s.parm, road == 1)});
    return Composite(members);
  }
  /* The closed NURB cylinder of radius 2 and height 3: u along the height,
  ** v round the axis. */
  MDA_PTR NurbCylinder() { return Stored(NurbTest::Cylinder(2, 3)); }
};

/* Distance from p to the exact curves: the nearest of a coarse sampling,
** then narrowed down around it on the curve itself. */
double DistToExact(const Pt &p, const std::vector<Exact> &curves) {
  auto d = [&](const Exact &f, double s) {
    const P3 q = f(s);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
  };
  constexpr int N = 400;
  double best = 1e300;
  for (const Exact &f : curves) {
    int k = 0;
    for (int i = 1; i <= N; i++)
      if (d(f, (double)i / N) < d(f, (double)k / N)) k = i;
    double lo = std::fmax(0.0, (k - 1.0) / N), hi = std::fmin(1.0, (k + 1.0) / N);
    for (int it = 0; it < 100; it++) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (d(f, m1) < d(f, m2))
        hi = m2;
      else
        lo = m1;
    }
    best = std::fmin(best, d(f, 0.5 * (lo + hi)));
  }
  return best;
}

struct LoopCase {
  const char *what;
  MDA_PTR surface;
  double size;
  std::vector<Side> sides;
  int seam_u, seam_v;     /* the flags expected */
  int carried_u, carried_v; /* an unflagged closed coordinate going past 1 */
};

/* The table: each loop through both roads. */
TEST_F(ClosedCompEdgeTest, LoopsOnClosedSurfacesByBothRoads) {
  const double R = 2, T = 2 * kPi;
  MDA_PTR cyl = Cylinder(), sph = Sphere({0, 0, 0}, R), tor = Torus({0, 0, 0}, 3, 1), ncyl = NurbCylinder();
  std::vector<LoopCase> cases;
  auto cp = [&](double a, double h) { return P3{R * std::cos(a), R * std::sin(a), h}; };
  /* A rectangle on the cylinder from angle a0 to a1 (the bottom arc may
  ** come as given sub-curves), heights h0 .. h1; the top arc runs against
  ** its model curve (sense 0), the right ruling with sense 0 but already
  ** meeting the arc before it. */
  auto rectangle = [&](double a0, double a1, double h0, double h1, MDA_PTR bottom_parm, MDA_PTR top_parm) {
    auto [bm, bf] = Circle({0, 0, h0}, {1, 0, 0}, {0, 1, 0}, R, a0, a1);
    auto [tm, tf] = Circle({0, 0, h1}, {1, 0, 0}, {0, 1, 0}, R, a0, a1);
    std::vector<Side> s;
    s.push_back({bm, bottom_parm ? bottom_parm : Line2(a0, h0, a1, h0), 1, bf});
    s.push_back({Polyline({cp(a1, h0), cp(a1, h1)}), Line2(a1, h0, a1, h1), 0, Segment(cp(a1, h0), cp(a1, h1))});
    s.push_back({tm, top_parm ? top_parm : Line2(a1, h1, a0, h1), 0, Back(tf)});
    s.push_back({Polyline({cp(a0, h1), cp(a0, h0)}), Line2(a0, h1, a0, h0), 1, Segment(cp(a0, h1), cp(a0, h0))});
    return s;
  };
  cases.push_back({"cylinder: rectangle away from the seam", cyl, R, rectangle(0.5, 2.5, 0.5, 2.5, 0, 0), 0, 0, 0, 0});
  cases.push_back(
      {"cylinder: rectangle across the seam", cyl, R, rectangle(T - 0.5, T + 0.5, 0.5, 2.5, 0, 0), 0, 0, 1, 0});
  {
    auto [m, f] = Circle({0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, R, 1.0, 1.0 + T);
    cases.push_back({"cylinder: circle once round", cyl, R, {{m, Line2(1.0, 1.5, 1.0 + T, 1.5), 1, f}}, 1, 0, 0, 0});
  }
  {
    /* The bottom's parameter curve a composite of two lines that meet
    ** exactly on the seam, u = 1 then u = 0; the top two members. */
    MDA_PTR bottom = Comp({Line2(T - 0.5, 0.5, T, 0.5), Line2(0, 0.5, 0.5, 0.5)});
    std::vector<Side> s = rectangle(T - 0.5, T + 0.5, 0.5, 2.5, bottom, 0);
    auto [t1, f1] = Circle({0, 0, 2.5}, {1, 0, 0}, {0, 1, 0}, R, 0, 0.5);
    auto [t2, f2] = Circle({0, 0, 2.5}, {1, 0, 0}, {0, 1, 0}, R, T - 0.5, T);
    s[2] = {t1, Line2(0.5, 2.5, 0, 2.5), 0, Back(f1)};
    s.insert(s.begin() + 3, {t2, Line2(T, 2.5, T - 0.5, 2.5), 0, Back(f2)});
    cases.push_back({"cylinder: sub-curves meeting at u = 1 and u = 0", cyl, R, s, 0, 0, 1, 0});
  }
  {
    auto [m, f] = Circle({0, 0, R * std::sin(0.5)}, {1, 0, 0}, {0, 1, 0}, R * std::cos(0.5), 1.0, 1.0 + T);
    cases.push_back({"sphere: circle of latitude", sph, R, {{m, Line2(1.0, 0.5, 1.0 + T, 0.5), 1, f}}, 1, 0, 0, 0});
  }
  {
    /* About the point at longitude 0, latitude 0.3, 0.4 radians wide; its
    ** parameter curve a fine polyline of the same circle. */
    const double lat = 0.3, rho = 0.4;
    const P3 d = {std::cos(lat), 0, std::sin(lat)}, e1 = {0, 1, 0}, e2 = {-std::sin(lat), 0, std::cos(lat)};
    auto [m, f] = Circle({R * std::cos(rho) * d[0], 0, R * std::cos(rho) * d[2]}, e1, e2, R * std::sin(rho), 0, T);
    std::vector<P3> uv;
    for (int k = 0; k <= 1440; k++) {
      const P3 p = f(k / 1440.0);
      uv.push_back({std::atan2(p[1], p[0]), std::asin(p[2] / R), 0});
    }
    cases.push_back({"sphere: small circle across the seam", sph, R, {{m, Polyline(uv), 1, f}}, 0, 0, 1, 0});
  }
  {
    /* Up the meridian at a to the north pole, down the one at b, back
    ** along the latitude 0.2; on the parameter road the first member
    ** walks along the pole from a to b. */
    const double a = 0.6, b = 1.4, lat = 0.2, h = kPi / 2;
    auto [up, fu] = Circle({0, 0, 0}, {std::cos(a), std::sin(a), 0}, {0, 0, 1}, R, lat, h);
    auto [dn, fd] = Circle({0, 0, 0}, {std::cos(b), std::sin(b), 0}, {0, 0, 1}, R, lat, h);
    auto [bk, fb] = Circle({0, 0, R * std::sin(lat)}, {1, 0, 0}, {0, 1, 0}, R * std::cos(lat), a, b);
    cases.push_back({"sphere: loop through a pole",
                     sph,
                     R,
                     {{up, Polyline({{a, lat, 0}, {a, h, 0}, {b, h, 0}}), 1, fu},
                      {dn, Line2(b, h, b, lat), 0, Back(fd)},
                      {bk, Line2(b, lat, a, lat), 0, Back(fb)}},
                     0,
                     0,
                     0,
                     0});
  }
  /* The torus of radii 3 and 1: u round the tube, v round the axis
  ** (clockwise seen from above). */
  const double Rt = 3, rt = 1;
  auto tube = [&](double v, double u0, double u1) {
    const P3 e1 = {std::cos(v), -std::sin(v), 0};
    return Circle({Rt * e1[0], Rt * e1[1], 0}, e1, {0, 0, 1}, rt, u0, u1);
  };
  auto about = [&](double u, double v0, double v1) {
    return Circle({0, 0, rt * std::sin(u)}, {1, 0, 0}, {0, -1, 0}, Rt + rt * std::cos(u), v0, v1);
  };
  {
    const double u0 = -0.4, u1 = 0.4, v0 = -0.3, v1 = 0.3;
    auto [s1, f1] = about(u0, v0, v1);
    auto [s2, f2] = tube(v1, u0, u1);
    auto [s3, f3] = about(u1, v0, v1);
    auto [s4, f4] = tube(v0, u0, u1);
    cases.push_back({"torus: loop across both seams",
                     tor,
                     Rt + rt,
                     {{s1, Line2(u0, v0, u0, v1), 1, f1},
                      {s2, Line2(u0, v1, u1, v1), 1, f2},
                      {s3, Line2(u1, v1, u1, v0), 0, Back(f3)},
                      {s4, Line2(u1, v0, u0, v0), 0, Back(f4)}},
                     0,
                     0,
                     1,
                     1});
  }
  {
    auto [m, f] = tube(1.0, 0.5, 0.5 + T);
    cases.push_back({"torus: tube circle", tor, Rt + rt, {{m, Line2(0.5, 1.0, 0.5 + T, 1.0), 1, f}}, 1, 0, 0, 0});
  }
  {
    auto [m, f] = about(0.7, 0.5, 0.5 + T);
    cases.push_back(
        {"torus: circle about the axis", tor, Rt + rt, {{m, Line2(0.7, 0.5, 0.7, 0.5 + T), 1, f}}, 0, 1, 0, 0});
  }
  {
    /* The NURB cylinder: a rectangle across its v seam (v 0.9 .. 1.1 of
    ** its range, u 0.2 .. 0.8), and a circle once round at u = 0.5. */
    double r[4];
    ASSERT_EQ(gdx_GetSurfaceParmRange(0, ncyl, r), 0);
    auto U = [&](double s) { return r[0] + s * (r[1] - r[0]); };
    auto V = [&](double s) { return r[2] + s * (r[3] - r[2]); };
    auto angle = [&](double u, double v) {
      const Pt p = OnSurf(ncyl, u, v - std::floor(v));
      return std::atan2(p[1], p[0]);
    };
    double a0 = angle(0.2, 0.9), a1 = angle(0.2, 0.1);
    while (a1 <= a0) a1 += T;
    const double h0 = OnSurf(ncyl, 0.2, 0.5)[2], h1 = OnSurf(ncyl, 0.8, 0.5)[2];
    auto [bm, bf] = Circle({0, 0, h0}, {1, 0, 0}, {0, 1, 0}, R, a0, a1);
    auto [tm, tf] = Circle({0, 0, h1}, {1, 0, 0}, {0, 1, 0}, R, a0, a1);
    cases.push_back({"NURB cylinder: rectangle across the seam",
                     ncyl,
                     R,
                     {{bm, Line2(U(0.2), V(0.9), U(0.2), V(1.1)), 1, bf},
                      {Polyline({cp(a1, h0), cp(a1, h1)}), Line2(U(0.2), V(1.1), U(0.8), V(1.1)), 1,
                       Segment(cp(a1, h0), cp(a1, h1))},
                      {tm, Line2(U(0.8), V(1.1), U(0.8), V(0.9)), 0, Back(tf)},
                      {Polyline({cp(a0, h1), cp(a0, h0)}), Line2(U(0.8), V(0.9), U(0.2), V(0.9)), 1,
                       Segment(cp(a0, h1), cp(a0, h0))}},
                     0,
                     0,
                     0,
                     1});
    const double a = angle(0.5, 0.3), hm = OnSurf(ncyl, 0.5, 0.3)[2];
    auto [cm, cf] = Circle({0, 0, hm}, {1, 0, 0}, {0, 1, 0}, R, a, a + T);
    cases.push_back({"NURB cylinder: circle once round",
                     ncyl,
                     R,
                     {{cm, Line2(U(0.5), V(0.3), U(0.5), V(1.3)), 1, cf}},
                     0,
                     1,
                     0,
                     0});
  }

  const double tol = 1e-3;
  for (const LoopCase &c : cases) {
    int closed[2];
    ASSERT_EQ(gdx_GetSurfaceClosed(0, c.surface, &closed[0], &closed[1]), 0);
    std::vector<Exact> dense;
    for (const Side &s : c.sides) dense.push_back(s.exact);
    for (int road : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (road ? ", model road" : ", parameter road"));
      const EdgeLayout l = Approx(Loop(c.surface, c.sides, road), 0, {GDX_APPROX_TOLERANCE, tol});
      ASSERT_EQ(l.status, 0);
      const int n = (int)l.pts.size();
      ASSERT_GE(n, 4);
      EXPECT_EQ(l.runs, std::vector<int>{n});
      EXPECT_EQ(l.seam_u, c.seam_u);
      EXPECT_EQ(l.seam_v, c.seam_v);
      /* Closed: the last point is the first, its pair a whole winding on. */
      EXPECT_LE(Dist(l.pts[0], l.pts[n - 1]), 1e-9 * c.size);
      const int flag[2] = {c.seam_u, c.seam_v}, carried[2] = {c.carried_u, c.carried_v};
      for (int k = 0; k < 2; k++) {
        EXPECT_NEAR(std::fabs(l.uv[n - 1][k] - l.uv[0][k]), flag[k], 1e-12) << "coordinate " << k;
        double lo = 2, hi = 0;
        for (const auto &w : l.uv) {
          lo = std::fmin(lo, w[k]);
          hi = std::fmax(hi, w[k]);
        }
        EXPECT_GE(lo, 0.0) << k;
        EXPECT_LE(hi, 2.0) << k;
        if (flag[k]) {
          EXPECT_GE(lo, 1.0) << k; /* from the seam at 1 round to 2 */
        } else if (closed[k]) {
          EXPECT_LT(lo, 1.0) << k;
          if (carried[k]) {
            EXPECT_GT(hi, 1.0) << k;
          } else {
            EXPECT_LE(hi, 1.0) << k;
          }
        }
      }
      const double at_pair = (road ? 1e-5 : 1e-9) * c.size;
      for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        const double *w = l.uv[i].data();
        /* Continuous in a wrapping coordinate; a seam crossing always has
        ** its point on the seam. */
        if (i > 0)
          for (int k = 0; k < 2; k++) {
            const double a = l.uv[i - 1][k], b = w[k];
            if (flag[k]) {
              EXPECT_LT(std::fabs(b - a), 0.5) << k;
            }
            if (closed[k]) {
              EXPECT_FALSE(std::floor(std::fmin(a, b)) + 1 < std::fmax(a, b)) << k << ": " << a << " " << b;
            }
          }
        const Pt s = OnSurf(c.surface, w[0] - std::floor(w[0]) * closed[0], w[1] - std::floor(w[1]) * closed[1]);
        EXPECT_LE(Dist(l.pts[i], s), at_pair);
        /* On the model road a point put on the seam lies where the chord
        ** meets it: within the tolerance of the curve, like the chord. */
        const bool on_seam = (closed[0] && w[0] == std::floor(w[0])) || (closed[1] && w[1] == std::floor(w[1]));
        EXPECT_LE(DistToExact(l.pts[i], dense), road && on_seam ? tol : at_pair + 1e-7 * c.size);
        if (i > 0) {
          const Pt m = {(l.pts[i - 1][0] + l.pts[i][0]) / 2, (l.pts[i - 1][1] + l.pts[i][1]) / 2,
                        (l.pts[i - 1][2] + l.pts[i][2]) / 2};
          EXPECT_LE(DistToExact(m, dense), tol * (1 + 1e-6));
        }
        /* No point twice: a shared end once; the same point again only
        ** with another pair (a pole left along another meridian). */
        for (int j = 0; j < i; j++)
          if (Dist(l.pts[j], l.pts[i]) <= 1e-9 * c.size && !(i == n - 1 && j == 0)) {
            EXPECT_TRUE(j == i - 1 && l.uv[j] != l.uv[i]) << "again at " << j;
          }
      }
    }
  }
}

/* A circle once round a closed surface, by the model road, run up and
** down the coordinate it winds in (sense 0 turns the member round), from
** on the seam and from off it: the run goes from the seam at 1 to 2 (2 to
** 1 down), its wound values strictly monotone and off the seam but for
** its two ends, the other coordinate constant.  Straightening a run
** carried below 0 once clamped its values onto 0, which the settle then
** took to 2: pairs on the seam amid the true values. */
TEST_F(ClosedCompEdgeTest, BoundsRunningDownTheWoundCoordinate) {
  struct Case {
    std::string what;
    MDA_PTR surface;
    double size;
    std::pair<MDA_PTR, Exact> circle;
    int wound; /* the coordinate the circle winds in */
  };
  const double R = 2, T = 2 * kPi, Rt = 3, rt = 1;
  MDA_PTR ncyl = NurbCylinder(), tor = Torus({0, 0, 0}, Rt, rt), cyl = Cylinder();
  auto angle = [&](double v) {
    const Pt p = OnSurf(ncyl, 0.5, v);
    return std::atan2(p[1], p[0]);
  };
  const double hm = OnSurf(ncyl, 0.5, 0.0)[2];
  auto nurb = [&](double v) { return Circle({0, 0, hm}, {1, 0, 0}, {0, 1, 0}, R, angle(v), angle(v) + T); };
  auto tube = [&](double v, double u0) {
    const P3 e1 = {std::cos(v), -std::sin(v), 0};
    return Circle({Rt * e1[0], Rt * e1[1], 0}, e1, {0, 0, 1}, rt, u0, u0 + T);
  };
  const std::vector<Case> cases = {
      {"NURB cylinder, from the seam", ncyl, R, nurb(0.0), 1},
      {"NURB cylinder, from v = 0.3", ncyl, R, nurb(0.3), 1},
      {"torus, tube circle from the seam", tor, Rt + rt, tube(1.0, 0.0), 0},
      {"torus, tube circle from u = 0.5", tor, Rt + rt, tube(1.0, 0.5), 0},
      {"cylinder, from u = 1.0", cyl, R, Circle({0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, R, 1.0, 1.0 + T), 0},
  };
  for (const Case &c : cases)
    for (int sense : {1, 0}) {
      SCOPED_TRACE(c.what + (sense ? ", running up" : ", running down"));
      const int k = c.wound, o = 1 - k;
      const EdgeLayout l =
          Approx(Composite({{sense, Edge(c.surface, c.circle.first, 0, true)}}), 0, {GDX_APPROX_TOLERANCE, 1e-3});
      ASSERT_EQ(l.status, 0);
      const int n = (int)l.pts.size();
      ASSERT_GE(n, 8);
      EXPECT_EQ(l.runs, std::vector<int>{n});
      EXPECT_EQ(k ? l.seam_v : l.seam_u, 1);
      EXPECT_EQ(k ? l.seam_u : l.seam_v, 0);
      EXPECT_LE(Dist(l.pts[0], l.pts[n - 1]), 1e-9 * c.size);
      const double from = sense ? 1.0 : 2.0, step = sense ? 1.0 : -1.0;
      EXPECT_EQ(l.uv[0][k], from);
      EXPECT_EQ(l.uv[n - 1][k], from + step);
      for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        const double x = l.uv[i][k];
        if (i > 0 && i < n - 1) {
          EXPECT_NE(x, std::floor(x)) << "on the seam";
        }
        if (i > 0) {
          EXPECT_GT(step * (x - l.uv[i - 1][k]), 0.0) << l.uv[i - 1][k] << " " << x;
          EXPECT_LT(std::fabs(x - l.uv[i - 1][k]), 0.5);
        }
        EXPECT_NEAR(l.uv[i][o], l.uv[0][o], 1e-6);
        double w[2];
        w[k] = x - std::floor(x);
        w[o] = l.uv[i][o];
        const Pt s = OnSurf(c.surface, w[0], w[1]);
        EXPECT_LE(Dist(l.pts[i], s), 1e-5 * c.size);
      }
    }
}

/* A circular hole 1e-4 times the cylinder's size, at a tolerance of 1e-3
** times its radius, by the model road: its (u, v) area stays within 1 %
** of the closed form (a straightening allowance that grew as the loop
** shrank flattened it onto a line). */
TEST_F(ClosedCompEdgeTest, SmallHoleKeepsItsArea) {
  const double R = 2, H = 3, rho = 1e-4 * R, a = 1.0, h = 1.5;
  MDA_PTR cyl = Cylinder();
  auto [m, f] = Circle({R * std::cos(a), R * std::sin(a), h}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}, rho, 0,
                       2 * kPi);
  const EdgeLayout l = Approx(Composite({{1, Edge(cyl, m, 0, true)}}), 0, {GDX_APPROX_TOLERANCE, 1e-3 * rho});
  ASSERT_EQ(l.status, 0);
  ASSERT_GE(l.uv.size(), 8u);
  double area = 0;
  for (size_t i = 0; i + 1 < l.uv.size(); i++) area += l.uv[i][0] * l.uv[i + 1][1] - l.uv[i + 1][0] * l.uv[i][1];
  area = std::fabs(area) / 2;
  /* The hole's projection onto the cylinder: arc length a R by height. */
  const double want = kPi * rho * rho / (2 * kPi * R * H);
  EXPECT_NEAR(area, want, 0.01 * want);
  EXPECT_EQ(l.seam_u, 0);
  EXPECT_EQ(l.seam_v, 0);
}

/* The first member prefers its model curve: the whole loop takes the
** model road, also the members that prefer parameter curves (here drawn
** a long way off the boundary, which the points must not follow). */
TEST_F(ClosedCompEdgeTest, FirstMemberTakesTheWholeLoopDownItsRoad) {
  const double R = 2, T = 2 * kPi;
  MDA_PTR cyl = Cylinder();
  auto cp = [&](double a, double h) { return P3{R * std::cos(a), R * std::sin(a), h}; };
  auto [bm, bf] = Circle({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, R, T - 0.5, T + 0.5);
  auto [tm, tf] = Circle({0, 0, 2.5}, {1, 0, 0}, {0, 1, 0}, R, T - 0.5, T + 0.5);
  const std::vector<std::pair<int, MDA_PTR>> members = {
      {1, Edge(cyl, bm, Line2(T - 0.5, 0.5, T + 0.5, 0.5), true)},
      {1, Edge(cyl, Polyline({cp(0.5, 0.5), cp(0.5, 2.5)}), Line2(2.0, 0.5, 2.0, 2.5), false)},
      {0, Edge(cyl, tm, Line2(T + 0.5, 2.5, T - 0.5, 2.5), false)},
      {1, Edge(cyl, Polyline({cp(-0.5, 2.5), cp(-0.5, 0.5)}), Line2(3.0, 2.5, 3.0, 0.5), false)}};
  const EdgeLayout l = Approx(Composite(members), 0);
  ASSERT_EQ(l.status, 0);
  for (size_t i = 0; i < l.pts.size(); i++) {
    const double a = std::atan2(l.pts[i][1], l.pts[i][0]);
    EXPECT_LE(std::fabs(a), 0.5 + 1e-6) << i;
  }
  EXPECT_EQ(l.seam_u, 0);
}

/* Runs no loop can make, fed straight to the walkers: each ends in
** BADDATA at once, never in a search round and round or a read outside
** the run. */
TEST_F(ClosedCompEdgeTest, CraftedRunsEndInBadData) {
  MDA_PTR cyl = Cylinder();
  auto run = [&](const std::vector<std::array<double, 2>> &pairs) {
    EXPECT_EQ(Push(), 0);
    EXPECT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    EXPECT_EQ(gdx__EnsureApproxCapacity(0, (int)pairs.size()), 0);
    EXPECT_EQ(gdx__AllocUVBuffer(), 0);
    gdx_approx_ws *ws = gdx__approx_top;
    for (const auto &w : pairs) {
      const Pt p = OnSurf(cyl, std::isfinite(w[0]) ? w[0] - std::floor(w[0]) : 0, 0.5);
      gdx__StorePnt(ws, p.data());
      ws->parms[ws->count - 1][0] = w[0];
      ws->parms[ws->count - 1][1] = w[1];
    }
  };
  int su = 0, sv = 0, count = 0;
  /* The rotation: the run has no pair at the seam value asked for. */
  run({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}, {0.2, 0.5}});
  EXPECT_EQ(gdx__RotateLoopRun(0, 0, 1.0, 1, 0), GDX_BADDATA);
  EXPECT_EQ(gdx__approx_top->count, 4);
  gdx_PopApproxWorkspace();
  /* Carrying a value that is no number. */
  for (double bad : {(double)NAN, (double)INFINITY}) {
    run({{0.5, 0.5}, {bad, 0.5}});
    count = 2;
    EXPECT_EQ(gdx__CarryLoopSeam(0, 1, 0, 1, 0, 0, &count, &su, &sv), GDX_BADDATA) << bad;
    gdx_PopApproxWorkspace();
  }
  /* Settling a run with a value that is no number, or one whose step runs
  ** round the surface a thousand times. */
  for (double bad : {(double)NAN, 1000.5}) {
    run({{0.2, 0.5}, {0.4, 0.5}, {bad, 0.5}, {0.2, 0.5}});
    EXPECT_EQ(gdx__SettleLoopRun(0, cyl, 0, &su, &sv), GDX_BADDATA) << bad;
    gdx_PopApproxWorkspace();
  }
  /* A run standing on the seam all the way: nothing wraps, nothing
  ** searched for. */
  run({{1.0, 0.2}, {1.0, 0.4}, {0.0, 0.6}, {1.0, 0.2}});
  EXPECT_EQ(gdx__SettleLoopRun(0, cyl, 0, &su, &sv), 0);
  EXPECT_EQ(su, 0);
  gdx_PopApproxWorkspace();
}

/* Every allocation of both roads made to fail in turn: the call ends in
** NOMEMORY or succeeds, no nested workspace stays on the stack, and the
** caller's workspace (when not given up) has its words back. */
TEST_F(ClosedCompEdgeTest, AllocationFailuresLeaveTheStackBalanced) {
  const double R = 2, T = 2 * kPi;
  MDA_PTR cyl = Cylinder();
  auto [m, f] = Circle({0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, R, 1.0, 1.0 + T);
  (void)f;
  for (int road : {0, 1}) {
    SCOPED_TRACE(road ? "model road" : "parameter road");
    MDA_PTR comp = Composite({{1, Edge(cyl, m, Line2(1.0, 1.5, 1.0 + T, 1.5), road == 1)}});
    bool done = false;
    for (int k = 1; k < 400 && !done; k++) {
      SCOPED_TRACE(k);
      Configure({});
      gdx__approx_top->requester = 7;
      const int depth = Depth();
      gdx__fail_countdown = k;
      const MSG_ID st = gdx_ApproxCurveEntity(0, comp);
      gdx__fail_countdown = -1;
      done = st == 0;
      if (!done) {
        EXPECT_EQ(st, GDX_NOMEMORY);
      }
      EXPECT_LE(Depth(), depth);
      EXPECT_GE(Depth(), depth - 1);
      if (Depth() == depth) {
        EXPECT_EQ(gdx__approx_top->requester, 7);
        EXPECT_EQ(gdx__approx_top->point_type, GDX_POINTS_AND_PARMS);
        if (done) {
          EXPECT_EQ(gdx__approx_top->run_count, 1);
        }
      }
      while (Depth() > 0) gdx_PopApproxWorkspace();
      msg_DiscardPending();
    }
    EXPECT_TRUE(done);
  }
}

}  // namespace

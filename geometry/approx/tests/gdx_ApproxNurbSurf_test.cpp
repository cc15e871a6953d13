/* Approximation of parametric spline and NURB surfaces: iso-lines within
** the tolerance of the exact surface (the polynomial the spline was cut
** from; the NURB point evaluator, itself checked against scipy), circles
** of rational surfaces within it, pairs on their points, patches and knot
** spans meeting without cracks; the grids' parameter lists and counts;
** gaps and breaks reported once; projection from far starts through the
** surface's own grid; and the faults. */
#include <chrono>
#include <functional>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "surf_layout_fixture.h"

namespace {

/* A surface's exact point at normalised (u, v). */
using Exact = std::function<Pt(double, double)>;

class SurfApproxTest : public SurfLayoutTest {
 protected:
  /* The whole surface approximated into a workspace of its own. */
  static Layout Run(const void *surface, const Settings &s) {
    Configure(s);
    Layout l = Read(gdx__ApproxSurface(0, surface));
    gdx_PopApproxWorkspace();
    return l;
  }
  /* Line k of a mesh-curve layout. */
  static std::pair<int, int> Line(const Layout &l, size_t k) {
    return {k ? l.runs[k - 1] : 0, l.runs[k]};
  }
  /* The largest deviation of the chords of points [a, b) from the exact
  ** line between their pairs (eight samples a chord). */
  static double Chords(const Layout &l, int a, int b, const Exact &S) {
    double worst = 0;
    for (int i = a; i + 1 < b; i++)
      for (int k = 1; k < 8; k++) {
        const double f = k / 8.0;
        const Pt q = S(l.uv[i][0] + f * (l.uv[i + 1][0] - l.uv[i][0]), l.uv[i][1] + f * (l.uv[i + 1][1] - l.uv[i][1]));
        Pt A = l.pts[i], B = l.pts[i + 1], d = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double t = dd > 0 ? std::clamp(((q[0] - A[0]) * d[0] + (q[1] - A[1]) * d[1] + (q[2] - A[2]) * d[2]) / dd, 0.0, 1.0) : 0;
        worst = std::max(worst, Dist(q, {A[0] + t * d[0], A[1] + t * d[1], A[2] + t * d[2]}));
      }
    return worst;
  }

  /* A bicubic polynomial surface (convex in both directions) cut at the
  ** breakpoints; gap moves the patches from the second u segment on by
  ** (0, 0, gap), vgap those from the second v segment on. */
  gdx_spline_surf *Poly(const std::vector<double> &ub, const std::vector<double> &vb, double gap = 0,
                        double vgap = 0) {
    gdx_spline_surf *s = PolySplineSurf(PolyCoef, ub, vb);
    for (int i = 0; i + 1 < (int)ub.size(); i++)
      for (int j = 0; j + 1 < (int)vb.size(); j++)
        s->poly_surf[i][j].patches[0][0][2] += (i > 0 ? gap : 0) + (j > 0 ? vgap : 0);
    return s;
  }
  /* x = u, y = v + 0.1 u, z = 0.4 u^2 + 0.3 v^2 + 0.05 u^3 + 0.1 u v. */
  static double PolyCoef(int a, int b, int d) {
    if (d == 0) return a == 1 && b == 0 ? 1 : 0;
    if (d == 1) return (a == 0 && b == 1) ? 1 : (a == 1 && b == 0) ? 0.1 : 0;
    if (a == 2 && b == 0) return 0.4;
    if (a == 0 && b == 2) return 0.3;
    if (a == 3 && b == 0) return 0.05;
    if (a == 1 && b == 1) return 0.1;
    return 0;
  }
  static Pt PolyAt(double u, double v) {
    return {u, v + 0.1 * u, 0.4 * u * u + 0.3 * v * v + 0.05 * u * u * u + 0.1 * u * v};
  }
  /* A convex bicubic NURB patch: control points on a paraboloid. */
  gdx_nurb_surf *Bowl(bool rational) {
    const std::vector<double> uk = {0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1}, vk = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    std::vector<double> ctrl;
    for (int j = 0; j < 5; j++)
      for (int i = 0; i < 6; i++) {
        const double x = i - 2.5, y = j - 2.0, w = rational ? 1 + 0.15 * ((i + j) % 3) : 1;
        ctrl.insert(ctrl.end(), {w * x, w * y, w * 0.2 * (x * x + y * y), w});
      }
    return Surf(3, 3, uk, vk, ctrl, rational);
  }
  /* A quarter of a cylinder of radius r and height h: rational quadratic
  ** in u, straight in v. */
  gdx_nurb_surf *CylinderQuarter(double r, double h) {
    const double w = std::sqrt(0.5);
    const double arc[3][3] = {{r, 0, 1}, {r, r, w}, {0, r, 1}};
    std::vector<double> ctrl;
    for (int j = 0; j < 2; j++)
      for (auto &q : arc) ctrl.insert(ctrl.end(), {q[2] * q[0], q[2] * q[1], q[2] * h * j, q[2]});
    return Surf(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, ctrl, true);
  }
};

Exact NurbExact(const gdx_nurb_surf *s) {
  return [s](double u, double v) {
    Pt p;
    EXPECT_EQ(gdx__EvalNurbSurfPntRaw(0, s, gdx__MapNormalised(u, s->u_bounds[0], s->u_bounds[1]),
                                      gdx__MapNormalised(v, s->v_bounds[0], s->v_bounds[1]), p.data()),
              0);
    return p;
  };
}

TEST_F(SurfApproxTest, IsoLinesStayWithinTheToleranceOfTheSurface) {
  const double tol = 1e-3;
  const std::vector<double> ub = {0, 0.8, 2}, vb = {-1, 0.5, 1.5};
  gdx_spline_surf *poly = Poly(ub, vb);
  const Exact poly_exact = [&](double u, double v) {
    return PolyAt(gdx__MapNormalised(u, 0, 2), gdx__MapNormalised(v, -1, 1.5));
  };
  gdx_nurb_surf *bowl = Bowl(false), *rbowl = Bowl(true), *sphere = SphereOctant(2), *cyl = CylinderQuarter(3, 2);
  struct Case {
    std::string what;
    const void *surface;
    Exact exact;
    double allowed; /* in tolerances */
  };
  const std::vector<Case> cases = {
      {"bicubic spline surface", poly, poly_exact, 2},
      {"bicubic NURB surface", bowl, NurbExact(bowl), 2},
      {"rational bicubic NURB surface", rbowl, NurbExact(rbowl), 2},
      {"NURB sphere octant: circles both ways", sphere, NurbExact(sphere), 1},
      {"NURB cylinder quarter: circles and lines", cyl, NurbExact(cyl), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Layout l = Run(c.surface, {GDX_APPROX_TOLERANCE, tol});
    ASSERT_EQ(l.status, 0);
    ASSERT_EQ(l.runs.size(), 10u);
    double worst = 0;
    for (size_t k = 0; k < l.runs.size(); k++) {
      SCOPED_TRACE(k);
      const auto [a, b] = Line(l, k);
      /* A pole is one point. */
      if (b - a == 1 && c.surface == sphere) continue;
      ASSERT_GE(b - a, 2);
      const int run = k < 5 ? 1 : 0;
      EXPECT_EQ(l.uv[a][run], 0.0);
      EXPECT_EQ(l.uv[b - 1][run], 1.0);
      for (int i = a; i < b; i++) {
        const Pt want = c.exact(l.uv[i][0], l.uv[i][1]);
        EXPECT_LE(Dist(l.pts[i], want), 1e-12 * (1 + std::hypot(want[0], want[1], want[2]))) << i;
        if (i > a) {
          EXPECT_GT(l.uv[i][run], l.uv[i - 1][run]) << i;
        }
      }
      const double dev = Chords(l, a, b, c.exact);
      EXPECT_LE(dev, c.allowed * tol);
      worst = std::max(worst, dev);
    }
    /* Not needlessly dense. */
    EXPECT_GT(worst, 0.2 * tol);
  }
}

/* Iso-lines and grid rows cross breakpoints and knots without a crack:
** the point on a breakpoint is stored once, the same from either patch. */
TEST_F(SurfApproxTest, PatchesAndSpansMeetWithoutCracks) {
  const std::vector<double> ub = {0, 0.8, 2}, vb = {-1, 0.5, 1.5};
  gdx_spline_surf *poly = Poly(ub, vb);
  const double ubn = 0.8 / 2, vbn = 1.5 / 2.5; /* the inner breakpoints, normalised */
  for (int method : {GDX_APPROX_TOLERANCE, GDX_APPROX_PNTS_PER_SEG}) {
    SCOPED_TRACE(method);
    const Layout l = Run(poly, {method, method == GDX_APPROX_TOLERANCE ? 1e-3 : 0.0, 4});
    ASSERT_EQ(l.status, 0);
    for (size_t k = 0; k < l.runs.size(); k++) {
      const auto [a, b] = Line(l, k);
      const int run = k < 5 ? 1 : 0;
      const double joint = run == 0 ? ubn : vbn;
      int at = 0;
      for (int i = a; i < b; i++)
        if (std::fabs(l.uv[i][run] - joint) < 1e-12) {
          at++;
          EXPECT_LE(Dist(l.pts[i], PolyAt(l.uv[i][0] * 2, -1 + 2.5 * l.uv[i][1])), 1e-12) << k;
        }
      EXPECT_EQ(at, 1) << "line " << k;
    }
  }
  /* The grid: every list holds the breakpoints once. */
  for (int method : {GDX_APPROX_TOLERANCE, GDX_APPROX_PNTS_PER_SEG}) {
    const Layout g = Run(poly, {method, method == GDX_APPROX_TOLERANCE ? 1e-3 : 0.0, 4, true});
    ASSERT_EQ(g.status, 0);
    const int rows = (int)g.runs.size(), len = g.runs[0];
    int u_at = 0, v_at = 0;
    for (int r = 0; r < rows; r++) u_at += std::fabs(g.uv[r * len][0] - ubn) < 1e-12;
    for (int j = 0; j < len; j++) v_at += std::fabs(g.uv[j][1] - vbn) < 1e-12;
    EXPECT_EQ(u_at, 1);
    EXPECT_EQ(v_at, 1);
  }
}

TEST_F(SurfApproxTest, GridCountsAndKnotAlignedLists) {
  /* Bicubic, one inner knot at 0.5: 4 points per segment give two spans
  ** of three steps, the knot a grid line. */
  const std::vector<double> k = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  std::vector<double> ctrl;
  for (int j = 0; j < 5; j++)
    for (int i = 0; i < 5; i++) ctrl.insert(ctrl.end(), {(double)i, (double)j, 0.1 * i * j, 1});
  gdx_nurb_surf *nurb = Surf(3, 3, k, k, ctrl);
  const Layout g = Run(nurb, {GDX_APPROX_PNTS_PER_SEG, 0.0, 4, true});
  ASSERT_EQ(g.status, 0);
  ASSERT_EQ(g.runs.size(), 7u);
  const int len = g.runs[0];
  EXPECT_EQ(len, 7);
  const double want[7] = {0, 1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 1};
  for (int r = 0; r < 7; r++) {
    EXPECT_NEAR(g.uv[r * len][0], want[r], 1e-15) << r;
    EXPECT_NEAR(g.uv[r][1], want[r], 1e-15) << r;
  }
  EXPECT_EQ(g.uv[3 * len][0], 0.5);
  EXPECT_EQ(g.edges, 6 * 7);
  EXPECT_EQ(g.groups, 6);

  /* 2 x 2 bicubic patches, 5 points per segment, no tolerance: lists of
  ** 2 x 4 + 1 values, 81 points in 9 runs, 72 edges. */
  gdx_spline_surf *poly = Poly({0, 1, 2}, {0, 1, 2});
  const Layout s = Run(poly, {GDX_APPROX_PNTS_PER_SEG, 0.0, 5, true});
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.pts.size(), 81u);
  EXPECT_EQ(s.runs.size(), 9u);
  EXPECT_EQ(s.edges, 72);
  for (size_t i = 0; i < s.pts.size(); i++)
    EXPECT_LE(Dist(s.pts[i], PolyAt(2 * s.uv[i][0], 2 * s.uv[i][1])), 1e-12) << i;
}

/* A gap between patches: the line goes on with a straight segment to the
** next patch's start, reported once; a break in a NURB iso-line: the
** curve walk's DISCONTINUOUS, then the surface's UISODISCONTINUOUS; the
** next clean line says nothing. */
TEST_F(SurfApproxTest, GapsAndBreaksAreReportedOnce) {
  gdx_spline_surf *gapped = Poly({0, 1, 2}, {0, 1, 2}, 0.5, 0.25);
  for (int direction : {1, 0}) {
    SCOPED_TRACE(direction);
    Configure({});
    const MSG_ID st = gdx__SampleSplineSurfIsoLine(1, gapped, direction, 0.3, 0, 1);
    EXPECT_EQ(st, direction == 1 ? GDX_UDISCONTINUOUS : GDX_VDISCONTINUOUS);
    const Layout l = Read(st);
    /* Both sides of the joint: the end of the first patch and the start of
    ** the second, the gap apart. */
    int at = 0;
    for (size_t i = 0; i + 1 < l.pts.size(); i++)
      if (l.uv[i][direction == 1 ? 0 : 1] == 0.5 && l.uv[i + 1][direction == 1 ? 0 : 1] == 0.5) {
        at++;
        EXPECT_NEAR(Dist(l.pts[i], l.pts[i + 1]), direction == 1 ? 0.5 : 0.25, 1e-12);
      }
    EXPECT_EQ(at, 1);
    gdx_PopApproxWorkspace();
  }
  /* A bicubic whose u knot 0.5 has full multiplicity and whose two halves
  ** do not meet. */
  const std::vector<double> uk = {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}, vk = {0, 0, 1, 1};
  std::vector<double> ctrl;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 8; i++) ctrl.insert(ctrl.end(), {(double)i, (double)j, i >= 4 ? 0.7 : 0.0, 1});
  gdx_nurb_surf *broken = Surf(3, 1, uk, vk, ctrl);
  Configure({});
  EXPECT_EQ(gdx__SampleNurbSurfIsoLine(1, broken, 1, 0.5, 0, 1), GDX_UISODISCONTINUOUS);
  EXPECT_EQ(msg_LastStatus.id, GDX_UISODISCONTINUOUS);
  EXPECT_EQ(gdx__SampleNurbSurfIsoLine(1, broken, 0, 0.25, 0, 1), 0);
  EXPECT_EQ(gdx__SampleNurbSurfIsoLine(1, broken, 1, 0.5, 0, 0.4), 0);
  gdx_PopApproxWorkspace();
}

TEST_F(SurfApproxTest, FaultsAreRefusedWithNothingWritten) {
  gdx_nurb_surf *deep = Bowl(false);
  deep->u_degree = 31; /* the arrays are those of degree 3 */
  gdx_spline_surf *deep_spline = Poly({0, 1}, {0, 1});
  deep_spline->v_degree = 31;
  gdx_spline_surf *poly = Poly({0, 1, 2}, {0, 1});
  gdx_nurb_surf *bowl = Bowl(false);
  const double U[2] = {0, 1};
  double out[12];
  struct Row {
    std::string what;
    std::function<MSG_ID()> call;
    MSG_ID status;
  };
  const std::vector<Row> rows = {
      {"NURB of degree 31", [&] { return gdx__ApproxSurface(0, deep); }, GDX_MAXDEGEXCEEDED},
      {"its iso-line", [&] { return gdx__SampleNurbSurfIsoLine(1, deep, 1, 0.5, 0, 1); }, GDX_MAXDEGEXCEEDED},
      {"its point", [&] { return gdx__EvalNurbSurfPntRaw(0, deep, 0.5, 0.5, out); }, GDX_MAXDEGEXCEEDED},
      {"its grid", [&] { return gdx__EvalNurbSurfGrid(1, deep, U, 2, U, 2, out); }, GDX_MAXDEGEXCEEDED},
      {"spline of degree 31", [&] { return gdx__ApproxSurface(0, deep_spline); }, GDX_MAXDEGEXCEEDED},
      {"its iso-line", [&] { return gdx__SampleSplineSurfIsoLine(1, deep_spline, 0, 0.5, 0, 1); },
       GDX_MAXDEGEXCEEDED},
      {"its grid", [&] { return gdx__EvalSplineSurfGrid(1, deep_spline, U, 2, U, 2, out); }, GDX_MAXDEGEXCEEDED},
      {"spline line at a fixed u outside", [&] { return gdx__SampleSplineSurfIsoLine(0, poly, 0, 2.5, 0, 1); },
       GDX_PARMOUTOFRANGE},
      {"spline line ending outside", [&] { return gdx__SampleSplineSurfIsoLine(0, poly, 1, 0.5, 0, 2.5); },
       GDX_PARMOUTOFRANGE},
      {"NURB line at a fixed v outside", [&] { return gdx__SampleNurbSurfIsoLine(0, bowl, 1, 1.5, 0, 1); },
       GDX_PARMOUTOFRANGE},
      {"NURB grid value outside", [&] { const double V[2] = {0, 1.5}; return gdx__EvalNurbSurfGrid(0, bowl, U, 2, V, 2, out); },
       GDX_PARMOUTOFRANGE},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    Configure({});
    EXPECT_EQ(r.call(), r.status);
    EXPECT_EQ(gdx__approx_top->count, 0);
    EXPECT_EQ(Depth(), 1);
    gdx_PopApproxWorkspace();
  }

  /* Breakpoints near 1e6 and a tolerance their midpoints cannot resolve:
  ** NOCONVERGE, soon. */
  gdx_spline_surf *far = Poly({1e6, 1e6 + 1}, {0, 1});
  far->poly_surf[0][0].patches[0][2][2] = 1e13; /* z = 1e13 u^2 */
  Configure({GDX_APPROX_TOLERANCE, 1e-9});
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(gdx__SampleSplineSurfIsoLine(1, far, 1, 0.5, 0, 1), GDX_NOCONVERGE);
  /* Generous: a loaded two-core machine under the sanitizers; a loop
  ** that does not end runs far past it. */
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
  gdx_PopApproxWorkspace();
  EXPECT_EQ(Depth(), 0);
}

/* No grid given and a start far from the foot: the surface's own grid
** finds the nearest point of a dense sampling. */
TEST_F(SurfApproxTest, ProjectionFromFarStartsFindsTheNearestPoint) {
  gdx_nurb_surf *bowl = Bowl(true);
  gdx_spline_surf *poly = Poly({0, 0.8, 2}, {-1, 0.5, 1.5});
  const Exact bowl_at = NurbExact(bowl);
  const Exact poly_at = [](double u, double v) { return PolyAt(2 * u, -1 + 2.5 * v); };
  struct Row {
    MDA_PTR s;
    Exact at;
  };
  const std::vector<Row> rows = {{Stored(bowl), bowl_at}, {Stored(poly), poly_at}};
  for (const Row &r : rows) {
    const Pt on = r.at(0.37, 0.61);
    const double P[3] = {on[0] + 0.2, on[1] - 0.1, on[2] + 0.5};
    /* The nearest point of a dense sampling. */
    double best = 1e300;
    Pt near{};
    for (int i = 0; i <= 400; i++)
      for (int j = 0; j <= 400; j++) {
        const Pt q = r.at(i / 400.0, j / 400.0);
        const double d = Dist(q, {P[0], P[1], P[2]});
        if (d < best) best = d, near = q;
      }
    gdx_rect_mesh *grid = nullptr;
    double foot[3], u, v;
    ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, r.s, &grid, P, 0.97, 0.03, 20, foot, &u, &v), 0);
    EXPECT_LE(Dist({foot[0], foot[1], foot[2]}, near), 10 * MODEL_SPACE_PNT_TOL);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(mda_FreeMemory(0, grid), 0);
  }
}

}  // namespace

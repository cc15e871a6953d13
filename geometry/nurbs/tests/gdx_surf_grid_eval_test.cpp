/* The NURB surface point, basis and grid evaluators against Debian's
** python3-scipy (B-splines in u over each row of the homogeneous net,
** then in v): clamped, unclamped and repeated knots, degrees 1 to 5,
** rational and not; the grid evaluators against the point evaluators in
** both output orders; the spline grid against the patch evaluator and
** the polynomial its patches were cut from. */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "nurb_fixture.h"

namespace fs = std::filesystem;

namespace {

// One surface with the parameter lists it is evaluated on. The lists start empty so that a query
// can be made from a surface and a label, and are filled in once all surfaces exist.
struct Query {
  const gdx_nurb_surf *s;
  std::string what;
  std::vector<double> U = {}, V = {}; /* a grid of points inside the bounds */
};

/* Ascending values over [a, b] with both ends and every distinct knot
** strictly inside, plus random ones. */
std::vector<double> Values(std::mt19937 &g, const double *K, int m, double a, double b, int extra) {
  // The two ends go in first and the knots equal to them are left out below, so each end is
  // present even when it is no knot value.
  std::vector<double> v = {a, b};
  for (int i = 0; i < m; i++)
    if (K[i] > a && K[i] < b) v.push_back(K[i]);
  std::uniform_real_distribution<double> t(a, b);
  for (int i = 0; i < extra; i++) v.push_back(t(g));
  // Sorting has to come before unique, which removes only neighbouring equal values; a double knot
  // therefore leaves one value.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

class SurfEvalRef : public NurbTest {
 protected:
  /* Largest |coordinate| of the net (divided by the weight). */
  static double NetSize(const gdx_nurb_surf *s) {
    // Starts at 1, so errors divided by it are relative for large nets and absolute for nets
    // smaller than 1.
    double size = 1;
    for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
      for (int i = 0; i < s->num_of_u_ctrl_pts; i++) {
        // Rational nets hold coordinates times weight and are divided back. In other nets the
        // fourth number is not used.
        const double *q = s->ctrl_pts[j] + 4 * i, w = s->rational ? q[3] : 1;
        for (int c = 0; c < 3; c++) size = std::max(size, std::fabs(q[c] / w));
      }
    return size;
  }
};

// Surfaces, points and basis queries are written to a file, the reference script evaluates them,
// and its answers are read back one line at a time. Nothing in the file labels an answer, so
// writing and reading must walk the queries in exactly the same order.
TEST_F(SurfEvalRef, PointBasisAndGridEvaluatorsAgreeWithScipy) {
  // Without scipy a local run skips, but with CI set it fails, so the comparison cannot quietly
  // drop out there.
  if (!HaveScipy()) {
    if (std::getenv("CI")) FAIL() << "python3-scipy is missing under CI";
    GTEST_SKIP() << "python3-scipy is not installed: the independent NURB surface reference is skipped";
  }
  // A fixed seed gives the same surfaces and parameters on each run, so a failure can be repeated.
  std::mt19937 g(20261212);
  std::vector<Query> q;
  // The two degrees add up to 6, so (1, 5) through (5, 1) are covered. The point counts grow with
  // the degree and leave interior knots in both directions.
  for (int p = 1; p <= 5; p++) {
    const std::string d = "degrees " + std::to_string(p) + ", " + std::to_string(6 - p);
    q.push_back({RandomSurf(g, p, 6 - p, p + 4, 9 - p, true, false), d + " clamped"});
    q.push_back({RandomSurf(g, p, 6 - p, p + 3, 8 - p, false, false), d + " unclamped"});
    q.push_back({RandomSurf(g, p, 6 - p, p + 5, 9 - p, true, true), d + " rational, clamped"});
    q.push_back({RandomSurf(g, p, 6 - p, p + 3, 8 - p, false, true), d + " rational, unclamped"});
  }
  /* Repeated interior knots up to full multiplicity (a break). */
  q.push_back({Surf(2, 1, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, {0, 0, 0.4, 0.4, 1, 1},
                    [&] {
                      std::vector<double> c;
                      std::uniform_real_distribution<double> x(-4, 4);
                      for (int i = 0; i < 6 * 4; i++) c.insert(c.end(), {x(g), x(g), x(g), 1});
                      return c;
                    }()),
               "a break in u, a double knot in v"});
  q.push_back({SphereOctant(3), "sphere octant"});
  for (Query &r : q) {
    r.U = Values(g, r.s->u_knots, r.s->num_of_u_knots, r.s->u_bounds[0], r.s->u_bounds[1], 5);
    r.V = Values(g, r.s->v_knots, r.s->num_of_v_knots, r.s->v_bounds[0], r.s->v_bounds[1], 4);
  }

  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char dir[] = "/tmp/gdx-surf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const fs::path in = fs::path(dir) / "surfaces.txt", out = fs::path(dir) / "values.txt";
  /* Basis queries: every span of every u knot vector at a random t. */
  struct Basis {
    int p;
    std::vector<double> K;
    double t;
    int span;
  };
  std::vector<Basis> basis;
  for (const Query &r : q) {
    const gdx_nurb_surf *s = r.s;
    std::uniform_real_distribution<double> f(0, 1);
    // Spans of the valid range start at the degree and end before the number of control points;
    // empty ones are passed over because no parameter lies inside them. The surface with the break
    // has degree 2 and 6 points: of spans 2 to 5, only 2 and 5 have length.
    for (int i = s->u_degree; i < s->num_of_u_ctrl_pts; i++)
      if (s->u_knots[i] < s->u_knots[i + 1])
        basis.push_back({s->u_degree, std::vector<double>(s->u_knots, s->u_knots + s->num_of_u_knots),
                         s->u_knots[i] + f(g) * (s->u_knots[i + 1] - s->u_knots[i]), i});
  }
  {
    // The stream lives in its own block, so it is flushed and closed before the script opens the
    // file.
    std::ofstream f(in);
    // Seventeen significant digits bring a double back unchanged; fewer would add rounding errors
    // that look like evaluator errors.
    f.precision(17);
    f << q.size() << "\n";
    for (const Query &r : q) {
      const gdx_nurb_surf *s = r.s;
      // Degrees and counts go ahead of the numbers so that a reader knows how many values follow.
      f << s->u_degree << " " << s->v_degree << " " << (int)s->rational << " " << s->num_of_u_ctrl_pts << " "
        << s->num_of_v_ctrl_pts << " " << s->num_of_u_knots << " " << s->num_of_v_knots << "\n";
      for (int i = 0; i < s->num_of_u_knots; i++) f << s->u_knots[i] << " ";
      f << "\n";
      for (int i = 0; i < s->num_of_v_knots; i++) f << s->v_knots[i] << " ";
      f << "\n";
      for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
        for (int i = 0; i < 4 * s->num_of_u_ctrl_pts; i++) f << s->ctrl_pts[j][i] << " ";
      f << "\n" << r.U.size() * r.V.size() << "\n";
      // u is the outer loop and v the inner one, the order in which the answers are matched again
      // below.
      for (double u : r.U)
        for (double v : r.V) f << u << " " << v << "\n";
    }
    f << basis.size() << "\n";
    for (const Basis &b : basis) {
      f << b.p << " " << b.K.size() << " ";
      for (double k : b.K) f << k << " ";
      f << b.t << " " << b.span << "\n";
    }
  }
  const std::string script = std::string(ZV_SOURCE_DIR) + "/geometry/nurbs/tests/surf_reference.py";
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream ref(out);

  double worst_point = 0, worst_grid = 0, worst_basis = 0, worst_orders = 0;
  for (const Query &r : q) {
    SCOPED_TRACE(r.what);
    const gdx_nurb_surf *s = r.s;
    const int nu = (int)r.U.size(), nv = (int)r.V.size();
    const double size = NetSize(s);
    std::vector<double> grid(3 * nu * nv), vmajor(3 * nu * nv);
    ASSERT_EQ(gdx__EvalNurbSurfGrid(0, s, r.U.data(), nu, r.V.data(), nv, grid.data()), 0);
    // This flag changes the output order. Without it v runs fastest and point (k, l) starts at 3 *
    // (k * nv + l); with it u runs fastest and the start is 3 * (l * nu + k). With 7 by 6 values,
    // point (1, 2) is at 24 in one and at 45 in the other.
    ASSERT_EQ(gdx__EvalNurbSurfGrid(0x8000000, s, r.U.data(), nu, r.V.data(), nv, vmajor.data()), 0);
    for (int k = 0; k < nu; k++)
      for (int l = 0; l < nv; l++) {
        std::string line;
        // A missing line stops the test at once, since every later answer would be compared with
        // the wrong query.
        ASSERT_TRUE(std::getline(ref, line));
        std::istringstream in_line(line);
        Pt want;
        in_line >> want[0] >> want[1] >> want[2];
        Pt raw;
        ASSERT_EQ(gdx__EvalNurbSurfPntRaw(0, s, r.U[k], r.V[l], raw.data()), 0);
        const double *gp = &grid[3 * (k * nv + l)], *vp = &vmajor[3 * (l * nu + k)];
        worst_point = std::max(worst_point, Dist(raw, want) / size);
        worst_grid = std::max(worst_grid, Dist({gp[0], gp[1], gp[2]}, want) / size);
        // The two orders are compared with each other and the grid with the point evaluator, so a
        // disagreement inside the library is reported apart from one with the reference.
        worst_orders = std::max(worst_orders, Dist({gp[0], gp[1], gp[2]}, {vp[0], vp[1], vp[2]}) / size);
        worst_orders = std::max(worst_orders, Dist({gp[0], gp[1], gp[2]}, raw) / size);
      }
  }
  for (const Basis &b : basis) {
    std::string line;
    ASSERT_TRUE(std::getline(ref, line));
    std::istringstream in_line(line);
    double N[32];
    ASSERT_EQ(gdx__NurbBasisFuns(b.K.data(), b.span, b.p, b.t, N), 0);
    // Degree p has p + 1 functions that differ from zero on a span, and the answer line holds them
    // in the same order.
    for (int i = 0; i <= b.p; i++) {
      double want;
      in_line >> want;
      worst_basis = std::max(worst_basis, std::fabs(N[i] - want));
    }
  }
  EXPECT_LE(worst_point, 1e-12);
  EXPECT_LE(worst_grid, 1e-12);
  EXPECT_LE(worst_orders, 1e-12);
  EXPECT_LE(worst_basis, 1e-12);
  // The directory is kept after a failure so that the input and the answers can be looked at.
  if (!HasFailure()) fs::remove_all(dir);
}

/* The corner of a clamped net is its control point, without computation;
** a net that is not clamped evaluates its corner. */
TEST_F(SurfEvalRef, CornersOfClampedNetsAreTheirControlPoints) {
  std::mt19937 g(7);
  gdx_nurb_surf *s = RandomSurf(g, 3, 2, 6, 5, true, true);
  for (int cu = 0; cu < 2; cu++)
    for (int cv = 0; cv < 2; cv++) {
      // The net has 6 points in u and 5 in v, so the far corner is point 5 of row 4.
      const double *q = s->ctrl_pts[cv ? 4 : 0] + 4 * (cu ? 5 : 0);
      Pt p;
      ASSERT_EQ(gdx__EvalNurbSurfPntRaw(0, s, s->u_knots[cu ? s->num_of_u_knots - 1 : 0],
                                        s->v_knots[cv ? s->num_of_v_knots - 1 : 0], p.data()),
                0);
      // Compared without tolerance: summing basis products could differ in the last bits, so a
      // corner has to be the control point divided by its weight.
      for (int c = 0; c < 3; c++) EXPECT_EQ(p[c], q[c] / q[3]);
    }
  // With unclamped knots the surface does not in general pass through its corner points, so a
  // shortcut taken here would give a wrong point.
  gdx_nurb_surf *open = RandomSurf(g, 3, 2, 6, 5, false, false);
  Pt p;
  ASSERT_EQ(gdx__EvalNurbSurfPntRaw(0, open, open->u_bounds[0], open->v_bounds[0], p.data()), 0);
  EXPECT_LE(Dist(p, SurfAt(open, open->u_bounds[0], open->v_bounds[0])), 1e-12 * NetSize(open));
}

/* A bicubic polynomial cut into 3 x 2 patches (each re-expanded about its
** first breakpoints): the spline grid gives the polynomial's points and
** the patch evaluator's, in both orders. */
TEST_F(SurfEvalRef, SplineGridIsThePolynomialItWasCutFrom) {
  /* f(u, v) = sum c[a][b][d] u^a v^b, per coordinate d. */
  double c[4][4][3];
  std::mt19937 g(11);
  std::uniform_real_distribution<double> x(-2, 2);
  for (auto &a : c)
    for (auto &b : a)
      for (double &d : b) d = x(g);
  auto f = [&](double u, double v) {
    Pt p = {0, 0, 0};
    for (int a = 0; a < 4; a++)
      for (int b = 0; b < 4; b++)
        for (int d = 0; d < 3; d++) p[d] += c[a][b][d] * std::pow(u, a) * std::pow(v, b);
    return p;
  };
  // Pieces of different lengths, with neither list in unit steps, so the local parameter of each
  // patch depends on the right breakpoint.
  const std::vector<double> ub = {-1, 0.5, 1.25, 2}, vb = {0, 0.75, 1.5};
  gdx_spline_surf *s = PolySplineSurf([&](int a, int b, int d) { return c[a][b][d]; }, ub, vb);
  // Both ends and all inner breakpoints are included, and 0.5 + 1e-9 lies just inside the second
  // patch, where the local parameter is almost zero.
  const std::vector<double> U = {-1, -0.2, 0.5, 0.5 + 1e-9, 1.0, 1.25, 2}, V = {0, 0.3, 0.75, 1.1, 1.5};
  const int nu = (int)U.size(), nv = (int)V.size();
  std::vector<double> grid(3 * nu * nv), vmajor(3 * nu * nv);
  ASSERT_EQ(gdx__EvalSplineSurfGrid(0, s, U.data(), nu, V.data(), nv, grid.data()), 0);
  ASSERT_EQ(gdx__EvalSplineSurfGrid(0x8000000, s, U.data(), nu, V.data(), nv, vmajor.data()), 0);
  for (int k = 0; k < nu; k++)
    for (int l = 0; l < nv; l++) {
      const Pt gp = {grid[3 * (k * nv + l)], grid[3 * (k * nv + l) + 1], grid[3 * (k * nv + l) + 2]};
      const Pt vp = {vmajor[3 * (l * nu + k)], vmajor[3 * (l * nu + k) + 1], vmajor[3 * (l * nu + k) + 2]};
      const Pt want = f(U[k], V[l]);
      const double size = 1 + std::hypot(want[0], want[1], want[2]);
      EXPECT_LE(Dist(gp, want), 1e-12 * size) << k << " " << l;
      EXPECT_LE(Dist(gp, vp), 1e-12 * size) << k << " " << l;
      // Checks the grid against the evaluator of single points too, so a failure here but not
      // against f points to the pair disagreeing and not to the spline.
      EXPECT_LE(Dist(gp, SplineSurfAt(s, U[k], V[l])), 1e-12 * size) << k << " " << l;
    }
  /* Normalised lists over the same ranges; values outside are refused
  ** before anything is written. */
  const std::vector<double> Un = {0, 1}, Vn = {0, 1}, Vout = {0, 1.6};
  // With flag 1 both lists run from 0 to 1 over the whole surface. The last of the four points is
  // (1, 1); it starts at entry 9 and must be f(2, 1.5).
  ASSERT_EQ(gdx__EvalSplineSurfGrid(1, s, Un.data(), 2, Vn.data(), 2, grid.data()), 0);
  EXPECT_LE(Dist({grid[9], grid[10], grid[11]}, f(2, 1.5)), 1e-12 * 100);
  // The marker shows whether anything was written. In the refused call the first v of 0 is valid
  // and only 1.6 is beyond 1.5, so an evaluator that checked each value as it came to it would
  // already have overwritten the first entry.
  std::fill(grid.begin(), grid.end(), -7.0);
  EXPECT_EQ(gdx__EvalSplineSurfGrid(0, s, U.data(), nu, Vout.data(), 2, grid.data()), GDX_PARMOUTOFRANGE);
  EXPECT_EQ(grid[0], -7.0);
}

}  // namespace

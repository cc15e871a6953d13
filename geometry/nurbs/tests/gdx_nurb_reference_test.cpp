/* NURB curve evaluation against an independent judge: Debian's
** python3-scipy (scipy.interpolate.BSpline) run on the same curves, for
** degrees 1 to 5 and 30, clamped and unclamped knots, repeated interior
** knots, rational curves (homogeneous B-spline and the quotient rule),
** both sides of every knot. */
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/base/tests/geo_test.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

namespace fs = std::filesystem;

// One test case. ctrl holds four doubles per point, the weighted x, y, z and then the weight, so
// ctrl.size() / 4 is the point count n, and knots holds n + degree + 1 values.
struct Curve {
  std::string what;
  int degree;
  bool rational, planar;
  std::vector<double> knots, ctrl;
  struct At {
    double t;
    // left = 1 asks for the value from below the parameter, which matters where derivatives jump
    // at a knot. order is the highest derivative, so one entry yields 3 * (order + 1) numbers.
    int left, order;
  };
  std::vector<At> at;
};

/* Knots of n control points of degree p over [a, b]: clamped (ends of
** multiplicity p + 1) or not, interior runs up to multiplicity `rep`. */
std::vector<double> Knots(std::mt19937 &g, int n, int p, bool clamped, int rep) {
  // Degree 3 with 9 points needs 13 knots. Clamping spends 8 of them on the ends and leaves 5
  // interior ones.
  const int m = n + p + 1;
  std::uniform_real_distribution<double> u(-2.0, 3.0);
  std::uniform_int_distribution<int> mult(1, rep);
  std::vector<double> k;
  double a = u(g), b = a + 0.5 + std::abs(u(g));
  if (clamped) k.assign(p + 1, a);
  const int inner = clamped ? m - 2 * (p + 1) : m;
  std::vector<double> v;
  while ((int)v.size() < inner) {
    // (u + 2) / 5 lies between 0 and 1. The clamped form squeezes it to 0.02 to 0.98 of the range,
    // so no interior knot can meet an end and raise its multiplicity above p + 1.
    double x = clamped ? a + (b - a) * (0.02 + 0.96 * (u(g) + 2) / 5) : a + (b - a) * (u(g) + 2) / 5;
    // A run repeats the same double, so its members compare equal exactly. It is cut short once
    // the vector has its full length.
    for (int r = mult(g); r > 0 && (int)v.size() < inner; r--) v.push_back(x);
  }
  std::sort(v.begin(), v.end());
  k.insert(k.end(), v.begin(), v.end());
  if (clamped) k.insert(k.end(), p + 1, b);
  return k;
}

// Draws knots, then control points, then parameters from the one shared generator, so adding or
// changing a case also changes the random data of the cases after it.
Curve Make(std::mt19937 &g, const std::string &what, int p, int n, bool clamped, int rep, bool rational,
           bool planar = false) {
  Curve c;
  c.what = what;
  c.degree = p;
  c.rational = rational;
  c.planar = planar;
  /* A run of knots at an end of the valid range leaves scipy's first or
  ** last interval empty (it answers NaN there): such vectors are drawn
  ** again. */
  do {
    c.knots = Knots(g, n, p, clamped, rep);
  } while (!(c.knots[p] < c.knots[p + 1]) || !(c.knots[n - 1] < c.knots[n]));
  std::uniform_real_distribution<double> x(-10, 10), w(0.3, 3);
  for (int i = 0; i < n; i++) {
    // Weights stay between 0.3 and 3, so within the valid range the denominator of the quotient
    // rule cannot reach zero.
    const double wi = rational ? w(g) : 1.0;
    for (int j = 0; j < 3; j++) c.ctrl.push_back(wi * x(g));
    c.ctrl.push_back(wi);
  }
  // Up to degree 3 this goes one derivative past the degree: degree 1 asks for order 2, degree 3
  // for order 4. Higher degrees stop at 4, which the five scale slots in the test rely on.
  const int order = std::min(p, 3) + 1;
  const double lo = c.knots[p], hi = c.knots[n];
  c.at.push_back({lo, 0, order});
  c.at.push_back({lo, 1, order});
  c.at.push_back({hi, 0, order});
  c.at.push_back({hi, 1, order});
  // Only knots strictly inside the valid range are visited. As the vector is sorted, comparing
  // with the previous knot takes each distinct value once, from both sides.
  for (int i = p + 1; i < n; i++)
    if (c.knots[i] != c.knots[i - 1]) {
      c.at.push_back({c.knots[i], 0, order});
      c.at.push_back({c.knots[i], 1, order});
    }
  std::uniform_real_distribution<double> t(lo, hi);
  for (int i = 0; i < 8; i++) c.at.push_back({t(g), 0, order});
  return c;
}

// Writes all curves to a text file, runs the script on it, then reads one line per parameter in
// the order they were written and compares the library's result with it.
TEST_F(GeoTest, NurbEvaluationAgreesWithScipy) {
  if (!HaveScipy()) {
    // FAIL returns from the test, so under CI a missing scipy never turns into a quiet skip.
    if (std::getenv("CI")) FAIL() << "python3-scipy is missing under CI";
    GTEST_SKIP() << "python3-scipy is not installed: the independent NURB reference is skipped";
  }
  std::mt19937 g(20240523);
  std::vector<Curve> curves;
  for (int p : {1, 2, 3, 4, 5}) {
    const std::string d = "degree " + std::to_string(p);
    curves.push_back(Make(g, d + " clamped", p, p + 6, true, 1, false));
    // With rep = p an interior knot may reach multiplicity p, where the curve is merely continuous
    // and the left and right derivatives differ.
    curves.push_back(Make(g, d + " clamped, repeated interior knots", p, p + 8, true, p, false));
    curves.push_back(Make(g, d + " unclamped", p, p + 5, false, 1, false));
    curves.push_back(Make(g, d + " rational clamped, repeated knots", p, p + 7, true, p, true));
    curves.push_back(Make(g, d + " rational unclamped", p, p + 5, false, 2, true));
  }
  curves.push_back(Make(g, "degree 2 rational, xy plane", 2, 7, true, 2, true, true));
  curves.push_back(Make(g, "degree 30 clamped", 30, 40, true, 1, false));
  curves.push_back(Make(g, "degree 30 unclamped", 30, 34, false, 1, false));
  curves.push_back(Make(g, "degree 30 rational, repeated knots", 30, 45, true, 4, true));

  // mkdtemp overwrites the X characters in place, so this must be a writable array.
  char dir[] = "/tmp/gdx-nurb-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const fs::path in = fs::path(dir) / "curves.txt", out = fs::path(dir) / "values.txt";
  {
    // The enclosing block closes the stream, which flushes the file before the script opens it.
    std::ofstream f(in);
    // Seventeen significant digits bring a double back exactly, so both sides evaluate the same
    // curve.
    f.precision(17);
    f << curves.size() << "\n";
    for (const Curve &c : curves) {
      const int n = (int)c.ctrl.size() / 4;
      f << c.degree << " " << c.rational << " " << c.planar << " " << n << " " << c.knots.size() << "\n";
      for (double k : c.knots) f << k << " ";
      f << "\n";
      for (double v : c.ctrl) f << v << " ";
      f << "\n" << c.at.size() << "\n";
      for (const Curve::At &a : c.at) f << a.t << " " << a.left << " " << a.order << "\n";
    }
  }
  const std::string script = std::string(ZV_SOURCE_DIR) + "/geometry/nurbs/tests/nurb_reference.py";
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream ref(out);

  int compared = 0;
  double worst = 0.0; /* largest error relative to its order's scale */
  for (const Curve &c : curves) {
    gdx_nurb_curve rec{};
    rec.hdr.dtf = GDX_NURB_CURVE;
    rec.degree = c.degree;
    rec.order = c.degree + 1;
    rec.num_of_ctrl_pts = (int)c.ctrl.size() / 4;
    rec.num_of_knots = (int)c.knots.size();
    rec.rational = c.rational;
    rec.xy_planar = c.planar;
    // The record points into these copies, which must live until the last evaluation of this
    // curve.
    std::vector<double> knots = c.knots, ctrl = c.ctrl;
    rec.knots = knots.data();
    rec.ctrl_pts = ctrl.data();
    rec.bounds[0] = knots[c.degree];
    rec.bounds[1] = knots[rec.num_of_ctrl_pts];

    /* Reference values first, then each order's scale over the curve. */
    std::vector<std::vector<double>> want;
    for (size_t i = 0; i < c.at.size(); i++) {
      std::string line;
      ASSERT_TRUE(std::getline(ref, line)) << c.what;
      std::istringstream s(line);
      std::vector<double> v((c.at[i].order + 1) * 3);
      for (double &x : v) s >> x;
      want.push_back(v);
    }
    // scale[k] becomes the greatest length of the k-th derivative over this curve's parameters, so
    // a derivative passing near zero at one point is not held to an impossible relative error.
    std::vector<double> scale(5, 0.0);
    for (size_t i = 0; i < c.at.size(); i++)
      for (int k = 0; k <= c.at[i].order; k++)
        scale[k] = std::max(scale[k], std::hypot(want[i][3 * k], want[i][3 * k + 1], want[i][3 * k + 2]));

    for (size_t i = 0; i < c.at.size(); i++) {
      const Curve::At &a = c.at[i];
      // The huge fill makes a component that the evaluator leaves unwritten fail the comparison.
      std::vector<double> got((a.order + 1) * 3, 1e300);
      ASSERT_EQ(gdx__EvalNurbCurveDerivs(a.left ? GDX_PARM_LEFT : 0, &rec, a.t, a.order,
                                         (gdx_point *)got.data()),
                0)
          << c.what << " t = " << a.t;
      for (int k = 0; k <= a.order; k++) {
        const double *x = &got[3 * k], *y = &want[i][3 * k];
        const double err = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
        // Where the scale is zero, as for derivatives above the degree of a nonrational curve, the
        // bound shrinks to 1e-300 and in effect demands zero.
        EXPECT_LE(err, 1e-10 * scale[k] + 1e-300)
            << c.what << ", t = " << a.t << (a.left ? " (left)" : "") << ", order " << k << ": ("
            << x[0] << ", " << x[1] << ", " << x[2] << ") against (" << y[0] << ", " << y[1] << ", "
            << y[2] << ")";
        if (scale[k] > 0) worst = std::max(worst, err / scale[k]);
        compared++;
      }
    }
  }
  // Guards against a run that passes because it compared next to nothing.
  EXPECT_GT(compared, 1000);
  std::printf("%d vectors compared; largest error %.2g of its order's scale\n", compared, worst);
  if (HasFailure())
    std::printf("NOTE: the curves and reference values are kept in %s\n", dir);
  else
    fs::remove_all(dir);
}

}  // namespace

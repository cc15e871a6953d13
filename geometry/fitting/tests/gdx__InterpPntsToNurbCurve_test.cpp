/* Cubic interpolation through points: the curve passes through its points
** with the given end derivatives, equals Debian's python3-scipy
** make_interp_spline (k = 3, first derivatives at the ends, the same
** parameters), and the record's fields, parameter modes and refusals. */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "geometry/curves/tests/curve_fixture.h"
#include "toolkit/mda/mda.h"

namespace {

namespace fs = std::filesystem;
using V3 = std::array<double, 3>;

// Tests build a curve with Fit, which returns the raw status so that a caller can assert on it,
// then take a snapshot with Read and compare its fields. Both work on the model inherited from the
// base fixture.
class Interp : public CurveTest {
 protected:
  /* The curve through pts; mode as the function's; params given (mode
  ** >= 1) or handed back (mode 0). */
  MSG_ID Fit(const std::vector<V3> &pts, std::vector<double> *params, int mode, V3 d0, V3 d1,
              MDA_PTR *out, int flags = 0, double tol = 1e-9) {
    // An empty vector counts as no parameters: given is then null, and so is the value that back
    // starts with. A null params goes further and passes no handback address at all.
    double *given = params && !params->empty() ? params->data() : nullptr;
    double *back = given;
    // The points go in as one flat run of 3 * n doubles. Indexing pts[0] of an empty vector is
    // undefined, hence the null in that case.
    MSG_ID st = gdx__InterpPntsToNurbCurve(flags, model, pts.empty() ? nullptr : &pts[0][0],
                                           (int)pts.size(), params ? &back : nullptr, mode, d0.data(),
                                           d1.data(), tol, out);
    // In mode 0 a successful call replaces back with a malloc'd array of one parameter per point.
    // The caller owns it, so it is copied into params and freed here; on failure back is left
    // alone.
    if (!st && mode == 0 && params) {
      EXPECT_NE(back, given);
      params->assign(back, back + pts.size());
      std::free(back);
    }
    return st;
  }

  /* A copy of the stored record's knots and homogeneous points. */
  struct Copy {
    // Read knots and control points from the vectors, which own their values, and not through
    // head, which is a plain struct copy of the record.
    gdx_nurb_curve head;
    std::vector<double> knots, ctrl;
  };
  Copy Read(MDA_PTR c) {
    Copy k;
    Change<gdx_nurb_curve>(c, [&](gdx_nurb_curve *r) {
      k.head = *r;
      k.knots.assign(r->knots, r->knots + r->num_of_knots);
      // Each control point takes four doubles, x, y, z and weight, so coordinate j of point i is
      // ctrl[4 * i + j].
      k.ctrl.assign(r->ctrl_pts, r->ctrl_pts + 4 * r->num_of_ctrl_pts);
    });
    return k;
  }
};

/* Random curves in space and in the plane: the points are met, the end
** derivatives are the tangents given, and scipy's spline on the same
** parameters has the same knots and control points. */
TEST_F(Interp, PassesThroughItsPointsAndEqualsScipy) {
  // Without scipy the test fails under CI; elsewhere the checks that need no reference still run
  // and the test is skipped after them.
  const bool scipy = HaveScipy();
  if (!scipy && std::getenv("CI")) FAIL() << "python3-scipy is missing under CI";
  std::mt19937 g(26);
  // Steps of at least 0.2 keep the given parameters strictly increasing, as mode 1 requires.
  std::uniform_real_distribution<double> x(-50, 50), step(0.2, 3);
  struct Case {
    std::vector<V3> pts;
    std::vector<double> params;
    V3 d0, d1;
    MDA_PTR curve;
  };
  std::vector<Case> cases;
  for (int n : {2, 3, 4, 5, 12, 60}) {
    // Variant 0 is a space curve with computed parameters, variant 1 supplies its own, and variant
    // 2 lies in z = 0. Six sizes times three variants make 18 curves.
    for (int variant = 0; variant < 3; variant++) {
      Case c;
      for (int i = 0; i < n; i++) c.pts.push_back({x(g), x(g), variant == 2 ? 0.0 : x(g)});
      c.d0 = {x(g), x(g), variant == 2 ? 0.0 : x(g)};
      c.d1 = {x(g), x(g), variant == 2 ? 0.0 : x(g)};
      int mode = 0;
      if (variant == 1) { /* given, uneven parameters */
        double t = x(g);
        for (int i = 0; i < n; i++) c.params.push_back(t += step(g));
        mode = 1;
      }
      // For variants 0 and 2 this call also fills c.params, so the checks below can use the
      // parameters of each case alike.
      ASSERT_EQ(Fit(c.pts, &c.params, mode, c.d0, c.d1, &c.curve), 0) << n << " " << variant;
      cases.push_back(c);
    }
  }

  for (const Case &c : cases) {
    const int n = (int)c.pts.size();
    SCOPED_TRACE(n);
    double size = 0;
    // The largest distance of a point from the origin scales the tolerances, since rounding error
    // grows with the coordinates.
    for (const V3 &p : c.pts) size = std::max(size, std::hypot(p[0], p[1], p[2]));
    Copy k = Read(c.curve);
    // The n parameters are the breakpoints and each end is repeated four times: n - 2 + 8 = n + 6
    // knots. A cubic has four fewer control points than knots, n + 2, matching n points plus two
    // end derivatives. For n = 5 that is 11 and 7.
    EXPECT_EQ(k.head.num_of_knots, n + 6);
    EXPECT_EQ(k.head.num_of_ctrl_pts, n + 2);
    EXPECT_EQ(k.head.bounds[0], c.params.front());
    EXPECT_EQ(k.head.bounds[1], c.params.back());
    for (int i = 0; i < n; i++) {
      Derivs d = Eval(c.curve, c.params[i], 1, i == n - 1 ? GDX_PARM_LEFT : 0);
      for (int j = 0; j < 3; j++) EXPECT_NEAR(d[0][j], c.pts[i][j], 1e-12 * size) << "point " << i;
      if (i == 0 || i == n - 1) {
        const V3 &want = i == 0 ? c.d0 : c.d1;
        const double len = std::hypot(want[0], want[1], want[2]);
        for (int j = 0; j < 3; j++) EXPECT_NEAR(d[1][j], want[j], 1e-10 * len) << "end " << i;
      }
    }
  }

  if (!scipy) GTEST_SKIP() << "python3-scipy is not installed: the independent reference is skipped";
  // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char dir[] = "/tmp/gdx-interp-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const fs::path in = fs::path(dir) / "cases.txt", out = fs::path(dir) / "splines.txt";
  {
    std::ofstream f(in);
    // Seventeen significant digits bring a double back unchanged from text; the exact knot
    // comparison below depends on it.
    f.precision(17);
    f << cases.size() << "\n";
    for (const Case &c : cases) {
      f << c.pts.size() << "\n";
      for (double t : c.params) f << t << " ";
      f << "\n";
      for (const V3 &p : c.pts) f << p[0] << " " << p[1] << " " << p[2] << " ";
      f << "\n" << c.d0[0] << " " << c.d0[1] << " " << c.d0[2] << " ";
      f << c.d1[0] << " " << c.d1[1] << " " << c.d1[2] << "\n";
    }
  }
  const std::string script = std::string(ZV_SOURCE_DIR) + "/geometry/fitting/tests/interp_reference.py";
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream ref(out);
  double worst = 0;
  for (const Case &c : cases) {
    const int n = (int)c.pts.size();
    SCOPED_TRACE(n);
    double size = 0;
    for (const V3 &p : c.pts) size = std::max(size, std::hypot(p[0], p[1], p[2]));
    std::string knots_line, ctrl_line;
    // The script answers with two lines per case, knots then control points, in the order the
    // cases were written.
    ASSERT_TRUE(std::getline(ref, knots_line) && std::getline(ref, ctrl_line));
    std::istringstream ks(knots_line), cs(ctrl_line);
    Copy k = Read(c.curve);
    for (int i = 0; i < n + 6; i++) {
      double v;
      ks >> v;
      EXPECT_EQ(k.knots[i], v) << "knot " << i;
    }
    for (int i = 0; i < n + 2; i++)
      for (int j = 0; j < 3; j++) {
        double v;
        cs >> v;
        // The reference has three coordinates per point, so the weight in the fourth slot is
        // stepped over.
        EXPECT_NEAR(k.ctrl[4 * i + j], v, 1e-9 * size) << "control point " << i << " " << j;
        worst = std::max(worst, std::fabs(k.ctrl[4 * i + j] - v) / size);
      }
  }
  std::printf("%zu curves against scipy: largest control point difference %.2g of the size\n",
              cases.size(), worst);
  if (HasFailure())
    std::printf("NOTE: the cases and reference values are kept in %s\n", dir);
  else
    fs::remove_all(dir);
}

TEST_F(Interp, FieldsOfTheRecord) {
  /* Two points: the control points from the tangents alone. */
  MDA_PTR c;
  std::vector<double> params;
  ASSERT_EQ(Fit({{0, 0, 1}, {3, 0, 1}}, &params, 0, {1, 0, 0}, {1, 0, 0}, &c), 0);
  EXPECT_EQ(params, (std::vector<double>{0, 1}));
  Copy k = Read(c);
  EXPECT_EQ(k.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  // Over a knot span of 1 the inner points lie a third of the end derivative from the ends: 0 +
  // 1/3 and 3 - 1/3.
  EXPECT_EQ(k.ctrl, (std::vector<double>{0, 0, 1, 1, 1.0 / 3, 0, 1, 1, 3 - 1.0 / 3, 0, 1, 1, 3, 0, 1, 1}));
  EXPECT_EQ(k.head.degree, 3);
  EXPECT_EQ(k.head.order, 4);
  EXPECT_EQ(k.head.type, 0);
  EXPECT_EQ(k.head.rational, 0);
  EXPECT_EQ(k.head.periodic, 0);
  EXPECT_EQ(k.head.closed, 0);
  EXPECT_EQ(k.head.planar, 0); /* two points off z = 0 give no plane */
  EXPECT_EQ(k.head.xy_planar, 0);

  /* A closed loop stays clamped; in z = 0 every control point is. */
  const std::vector<V3> loop = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
  ASSERT_EQ(Fit(loop, nullptr, 0, {1, 0, 0}, {0, -1, 0}, &c), 0);
  k = Read(c);
  // The end tangents differ, so closed reflects the meeting end points and not a smooth join.
  EXPECT_EQ(k.head.closed, 1);
  EXPECT_EQ(k.head.xy_planar, 1);
  EXPECT_EQ(k.head.planar, 1);
  EXPECT_EQ(k.head.plane_normal[2], 1.0);
  EXPECT_EQ(k.knots[0], k.knots[3]);
  for (int i = 0; i < 7; i++) EXPECT_EQ(k.ctrl[4 * i + 2], 0.0);

  /* Lengths kept: the last knot is the polygon's length. */
  ASSERT_EQ(Fit({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}}, nullptr, -1, {1, 0, 0}, {0, 0, 1}, &c,
                 GDX_INTERP_LENGTHS),
            0);
  // The legs measure 5 and 2. Four zeros start the knots, so knots[4] is the interior one, at 5,
  // and the last is 5 + 2 = 7.
  k = Read(c);
  EXPECT_EQ(k.knots.back(), 7.0);
  EXPECT_EQ(k.knots[4], 5.0);
  EXPECT_EQ(k.head.bounds[1], 7.0);

  /* Equal neighbours with parameters of their own are a curve. */
  std::vector<double> given = {0, 1, 2};
  // The same kind of repeated point is refused in mode 0, where the parameters are computed from
  // the points.
  EXPECT_EQ(Fit({{0, 0, 0}, {1, 1, 1}, {1, 1, 1}}, &given, 1, {1, 0, 0}, {1, 0, 0}, &c), 0);

  /* Left locked with the flag. */
  ASSERT_EQ(Fit({{0, 0, 0}, {1, 1, 1}}, nullptr, -1, {1, 0, 0}, {1, 0, 0}, &c, GDX_INTERP_LOCKED), 0);
  EXPECT_EQ(mda_UnlockEntity(0, c), 0);
}

/* Refusals: no curve is made and no parameter array handed back. */
TEST_F(Interp, RefusalsMakeNothing) {
  MDA_MODEL_INFO info;
  ASSERT_EQ(mda_GetModelInfo(model, &info), 0);
  // Taken before the refused calls and compared after the last one, so an entity left behind by
  // any of them shows up.
  const int entities = info.entity_count;
  const V3 d = {1, 0, 0};
  struct Row {
    std::string what;
    std::vector<V3> pts;
    std::vector<double> params;
    int mode;
    MSG_ID status;
  };
  std::vector<Row> rows = {
      {"one point", {{0, 0, 0}}, {}, 0, GDX_BADDATA},
      {"coincident neighbours", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {}, 0, GDX_COINPNTS},
      {"parameters not increasing", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 1}, 1, GDX_COINPNTS},
      {"parameters decreasing", {{0, 0, 0}, {1, 0, 0}}, {1, 0}, 1, GDX_COINPNTS},
      {"no parameters given", {{0, 0, 0}, {1, 0, 0}}, {}, 1, GDX_BADDATA},
      {"parameter not finite", {{0, 0, 0}, {1, 0, 0}}, {0, INFINITY}, 1, GDX_BADDATA},
      {"point not finite", {{0, 0, 0}, {NAN, 0, 0}}, {}, 0, GDX_BADDATA},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<double> params = r.params;
    double *given = params.empty() ? nullptr : params.data();
    // back starts equal to given, so finding it unchanged after the call shows that no array was
    // handed back.
    double *back = given;
    MDA_PTR c = MDA_NULL_PTR;
    EXPECT_EQ(gdx__InterpPntsToNurbCurve(0, model, r.pts.empty() ? nullptr : &r.pts[0][0],
                                         (int)r.pts.size(), &back, r.mode, d.data(), d.data(), 1e-9, &c),
              r.status);
    EXPECT_EQ(back, given);
    EXPECT_EQ(c, MDA_NULL_PTR);
  }
  /* A negative tolerance, a model that is not a GDX model. */
  MDA_PTR c = MDA_NULL_PTR;
  // Two valid points, so that the tolerance in the first call and the model in the second are what
  // gets refused.
  const double two[6] = {0, 0, 0, 1, 1, 1};
  EXPECT_EQ(gdx__InterpPntsToNurbCurve(0, model, two, 2, nullptr, 0, d.data(), d.data(), -1, &c),
            GDX_BADDATA);
  EXPECT_EQ(gdx__InterpPntsToNurbCurve(0, 14, two, 2, nullptr, 0, d.data(), d.data(), 0, &c),
            GDX_INVALIDMODEL);
  ASSERT_EQ(mda_GetModelInfo(model, &info), 0);
  EXPECT_EQ(info.entity_count, entities);
}

}  // namespace

/*
** gdx_interp_surf_test.cpp -- interpolation through points (against
** Debian's python3-scipy), knot removal under an error bound, knot
** refinement and compatible curves, ruled NURB surfaces, surface knot
** removal and surface joins.
*/
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"

namespace fs = std::filesystem;

namespace {

// Interpolates point rows, removes and refines knots, builds ruled surfaces and joins surfaces,
// then judges each result by evaluating it against its source. Data flows from seeded generators
// into the call under test, which creates its result in the fixture's model; the test hands that
// result to Own and samples it. Control points are stored as four doubles (x, y, z, weight) while
// input points take three, which explains the mixed strides. Routines that change a curve in place
// get a copy, or are checked against separately kept data. The scipy comparison comes last in its
// test, so the other checks run without Python.
class InterpTest : public NurbTest {
 protected:
  // The x jitter is at most 0.3 of a step either way, so neighbours stay at least 0.4 * size apart
  // and no chord has zero length. With size 100, point 3 has x between 270 and 330. The same seed
  // gives the same points.
  static std::vector<double> Wave(int n, double size, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<double> pts;
    for (int i = 0; i < n; i++) {
      pts.push_back(size * (i + 0.3 * d(g)));
      pts.push_back(size * std::sin(0.7 * i) + 0.1 * size * d(g));
      pts.push_back(size * 0.2 * d(g));
    }
    return pts;
  }
  /* The curve's points at the parameters pass through the data. */
  void ThroughPoints(const gdx_nurb_curve *c, const std::vector<double> &pts, const double *T, double size) {
    // Callers pass the extent of the whole row as size, not the step between points, because x
    // grows with the index. For 17 points of step 1e4 the extent is 1.7e5 and the allowance
    // 1.7e-7.
    const int n = (int)pts.size() / 3;
    for (int i = 0; i < n; i++) {
      const Pt q = At(c, T[i]);
      for (int d = 0; d < 3; d++) EXPECT_NEAR(q[d], pts[3 * i + d], 1e-12 * size) << "point " << i;
    }
  }
};

TEST_F(InterpTest, InterpolationPassesThroughItsPointsAndEqualsScipy) {
  // Asked before any fitting, so a CI run without scipy fails at once. Elsewhere the loop below
  // still runs in full and just the comparison is skipped.
  const bool scipy = HaveScipy();
  if (!scipy && std::getenv("CI")) FAIL() << "python3-scipy is missing under CI";
  // k is the order, not the degree: the knot count checked below is n + k, so {5, 4} is a cubic
  // through 5 points with 9 knots.
  struct Case {
    int n, k;
    double size;
  } cases[] = {{5, 4, 1.0}, {12, 3, 100.0}, {30, 4, 0.01}, {9, 6, 7.0}, {40, 2, 3.0}, {17, 8, 1e4}};
  // Keeps what the script needs as input together with the control points to compare. size holds
  // step times count, the scale of the tolerance used later.
  struct Done {
    int n, k;
    double size;
    std::vector<double> T, U, pts, ctrl;
  };
  std::vector<Done> done;
  unsigned seed = 1;
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.n);
    const std::vector<double> pts = Wave(cs.n, cs.size, seed++);
    gdx_nurb_curve *c = nullptr;
    // With null parameters and knots the routine chooses both itself; the test then rebuilds the
    // parameters independently to know where the curve must meet its points.
    ASSERT_EQ(gdx__LsqNurbCurve(0, model, pts.data(), cs.n, cs.k, nullptr, nullptr, 1, 1e-9, &c), 0);
    Own(c);
    EXPECT_EQ(c->num_of_ctrl_pts, cs.n);
    EXPECT_EQ(c->num_of_knots, cs.n + cs.k);
    /* The parameters: chord lengths over [0, 1]. */
    std::vector<double> T(cs.n, 0.0);
    for (int i = 1; i < cs.n; i++)
      T[i] = T[i - 1] + std::hypot(pts[3 * i] - pts[3 * i - 3], pts[3 * i + 1] - pts[3 * i - 2], pts[3 * i + 2] - pts[3 * i - 1]);
    // The divisor is the last element itself, so it must be divided last; the loop reaches it on
    // its final pass. Raw sums 0, 1, 3, 4 become 0, 0.25, 0.75, 1.
    for (int i = 1; i < cs.n; i++) T[i] /= T[cs.n - 1];
    ThroughPoints(c, pts, T.data(), cs.size * cs.n);
    // Compared without tolerance: a clamped curve starts at its first control point, so that point
    // has to be the data point itself.
    for (int d = 0; d < 3; d++) {
      EXPECT_EQ(c->ctrl_pts[d], pts[d]);
    }
    /* The same parameters and knots given back give the same curve. */
    gdx_nurb_curve *again = nullptr;
    // GDX__LSQ_GIVEN makes the routine take T and the knots from the caller. T was summed here and
    // may differ from the routine's own in the last bits, hence a tolerance instead of equality.
    ASSERT_EQ(gdx__LsqNurbCurve(GDX__LSQ_GIVEN, model, pts.data(), cs.n, cs.k, T.data(), c->knots, 1, 1e-9, &again), 0);
    Own(again);
    for (int i = 0; i < 4 * cs.n; i++) EXPECT_NEAR(again->ctrl_pts[i], c->ctrl_pts[i], 1e-9 * cs.size * cs.n);
    done.push_back({cs.n, cs.k, cs.size * cs.n, T, Knots(c), pts,
                    std::vector<double>(c->ctrl_pts, c->ctrl_pts + 4 * cs.n)});
  }
  if (!scipy) GTEST_SKIP() << "python3-scipy is not installed: the independent reference is skipped";
  const fs::path dir = fs::path(ZV_BINARY_DIR) / "scratch" / "gdx-lsq";
  fs::create_directories(dir);
  const fs::path in = dir / "cases.txt", out = dir / "ctrl.txt";
  {
    // The braces close the stream, and so flush the file, before the script opens it.
    std::ofstream f(in);
    // Seventeen significant digits bring every double back unchanged, so the script solves exactly
    // the same problem.
    f.precision(17);
    f << done.size() << "\n";
    for (const Done &d : done) {
      f << d.n << " " << d.k << "\n";
      for (double t : d.T) f << t << " ";
      f << "\n";
      for (double u : d.U) f << u << " ";
      f << "\n";
      for (double x : d.pts) f << x << " ";
      f << "\n";
    }
  }
  const std::string script = std::string(ZV_SOURCE_DIR) + "/geometry/fitting/tests/lsq_reference.py";
  // The quotes keep paths with spaces in one piece when the shell splits the command.
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream ref(out);
  for (const Done &d : done) {
    SCOPED_TRACE(d.n);
    std::string line;
    // The script answers with one line per case in input order, holding x, y, z per control point
    // without the weight; the index 4 * i + j below steps over the stored weight.
    ASSERT_TRUE(std::getline(ref, line));
    std::istringstream is(line);
    for (int i = 0; i < d.n; i++)
      for (int j = 0; j < 3; j++) {
        double v;
        is >> v;
        EXPECT_NEAR(d.ctrl[4 * i + j], v, 1e-9 * d.size) << "control point " << i << " " << j;
      }
  }
  // After a failure the input and the script's answer stay on disk, so the failing case can be
  // examined.
  if (!HasFailure()) fs::remove_all(dir);
}

TEST_F(InterpTest, InterpolationEdgeCases) {
  const double two[] = {0, 0, 0, 3, 4, 0};
  gdx_nurb_curve *c = nullptr;
  // Two points of order 2 give the smallest curve, a segment with knots 0, 0, 1, 1. Both z values
  // are 0, which is why xy_planar is expected.
  ASSERT_EQ(gdx__LsqNurbCurve(0, model, two, 2, 2, nullptr, nullptr, 0, 1e-9, &c), 0);
  Own(c);
  EXPECT_EQ(c->type, 1);
  EXPECT_EQ(Knots(c), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_TRUE(c->xy_planar);
  const std::vector<double> pts = Wave(5, 1.0, 9);
  ASSERT_EQ(gdx__LsqNurbCurve(0, model, pts.data(), 5, 4, nullptr, nullptr, 2, 1e-9, &c), 0);
  Own(c);
  EXPECT_EQ(c->num_of_ctrl_pts, 5);
  EXPECT_EQ(c->num_of_knots, 9);
  for (int d = 0; d < 3; d++) {
    EXPECT_NEAR(c->ctrl_pts[d], pts[d], 1e-12);
    // Index 16 is the fifth control point at four doubles each, and index 12 the fifth data point
    // at three.
    EXPECT_NEAR(c->ctrl_pts[16 + d], pts[12 + d], 1e-12);
  }
  /* Refusals: out is cleared. */
  const double tiny[] = {0, 0, 0, 1e-12, 0, 0, 0, 1e-12, 0};
  // The entries are points closer together than the 1e-9 passed in, an order above the point count
  // (6 for 5), order 32 and order 1.
  struct Bad {
    const double *pts;
    int n, k;
  } bad[] = {{tiny, 3, 2}, {pts.data(), 5, 6}, {pts.data(), 5, 32}, {pts.data(), 5, 1}};
  for (const Bad &b : bad) {
    // Starts as a non-null address that is not dereferenced, so finding null afterwards proves the
    // refusal cleared it.
    gdx_nurb_curve *r = (gdx_nurb_curve *)&c;
    EXPECT_EQ(gdx__LsqNurbCurve(0, model, b.pts, b.n, b.k, nullptr, nullptr, 1, 1e-9, &r), GDX_BADDATA);
    EXPECT_EQ(r, nullptr);
  }
  msg_DiscardPending();
}

TEST_F(InterpTest, BoundedKnotRemovalKeepsEveryDataPointWithinItsBound) {
  for (double bound : {1e-1, 1e-3, 1e-6, 0.0}) {
    SCOPED_TRACE(bound);
    /* A degree-1 curve through samples of a smooth wave: most knots go. */
    const int n = 60;
    std::vector<double> pts, T(n);
    for (int i = 0; i < n; i++) {
      T[i] = i / (n - 1.0);
      pts.insert(pts.end(), {T[i], 0.3 * std::sin(3 * T[i]), 0.0});
    }
    // Every interior parameter becomes a knot: 2 + 58 + 2 = 62 knots for 60 control points of
    // order 2. The polyline then meets each sample and starts with no error of its own.
    std::vector<double> U = {0, 0};
    for (int i = 1; i < n - 1; i++) U.push_back(T[i]);
    U.insert(U.end(), {1, 1});
    gdx_nurb_curve *c = nullptr;
    ASSERT_EQ(gdx__LsqNurbCurve(GDX__LSQ_GIVEN, model, pts.data(), n, 2, T.data(), U.data(), 0, 1e-9, &c), 0);
    Own(c);
    std::vector<double> err(n, 0.0);
    // Works on c in place. The errors go in as zeros and come back as the amount used at each
    // parameter, which is checked against the bound below.
    ASSERT_EQ(gdx__RemoveKnotsBounded(0, c, T.data(), err.data(), n, bound), 0);
    // The two loose bounds must shed more than half of the 60 points. For 1e-6 and 0 the limit of
    // 61 only demands that the count has not grown.
    EXPECT_LT(c->num_of_ctrl_pts, bound >= 1e-3 ? n / 2 : n + 1);
    for (int i = 0; i < n; i++) {
      const Pt q = At(c, T[i]);
      EXPECT_LE(Dist(q, {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]}), bound + 1e-12) << i;
      EXPECT_LE(err[i], bound);
    }
  }
  /* A straight line loses every interior knot and stops at p + 1 points. */
  gdx_nurb_curve *line = Curve(3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1},
                               {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5, 0, 0, 1, 6, 0, 0, 1});
  std::vector<double> T = {0, 0.1, 0.3, 0.5, 0.7, 0.9, 1}, err(7, 0.0);
  ASSERT_EQ(gdx__RemoveKnotsBounded(0, line, T.data(), err.data(), 7, 1.0), 0);
  EXPECT_EQ(line->num_of_ctrl_pts, 4);
  /* Parameters out of order are refused. */
  std::vector<double> shuffled = {0, 0.5, 0.2, 1};
  EXPECT_EQ(gdx__RemoveKnotsBounded(0, line, shuffled.data(), err.data(), 4, 1.0), GDX_BADDATA);
}

TEST_F(InterpTest, KnotRemovalBoundsTable) {
  std::mt19937 g(4);
  gdx_nurb_curve *c = RandomCurve(g, 3, 9, true, false, 2);
  std::vector<gdx__knot_bound> e(c->num_of_ctrl_pts);
  int count = 0;
  // For this clamped cubic the interior knots have indices 4 to num_of_ctrl_pts - 1. The two
  // refused calls below reach into the end knots, one at each side.
  ASSERT_EQ(gdx__KnotRemovalBounds(0, c, 4, c->num_of_ctrl_pts - 1, e.data(), &count), 0);
  EXPECT_GT(count, 0);
  for (int i = 0; i < count; i++) {
    EXPECT_EQ(c->knots[e[i].r], e[i].knot);
    EXPECT_GE(e[i].br, 0.0);
  }
  EXPECT_EQ(gdx__KnotRemovalBounds(0, c, 2, c->num_of_ctrl_pts - 1, e.data(), &count), GDX_BADDATA);
  EXPECT_EQ(gdx__KnotRemovalBounds(0, c, 4, c->num_of_ctrl_pts, e.data(), &count), GDX_BADDATA);
}

TEST_F(InterpTest, RefinementAndCompatibleCurvesKeepTheirShape) {
  std::mt19937 g(5);
  for (double shift : {0.0, 25000.0}) {
    gdx_nurb_curve *a = RandomCurve(g, 2, 6, true, true);
    gdx_nurb_curve *b = RandomCurve(g, 3, 7, true, false);
    for (gdx_nurb_curve *c : {a, b}) {
      // Stretches the range by 3 and, on the second pass, moves it far from zero, where knots lose
      // absolute precision. The bounds must follow, or they would disagree with the knots.
      for (int i = 0; i < c->num_of_knots; i++) c->knots[i] = c->knots[i] * 3 + shift;
      c->bounds[0] = c->knots[0];
      c->bounds[1] = c->knots[c->num_of_knots - 1];
    }
    gdx_nurb_curve *ca = nullptr, *cb = nullptr;
    // The compatibility call rewrites its curves, so it gets copies and a and b stay as the
    // reference shapes.
    ASSERT_EQ(gdx__CopyNurbCurve(0, model, a, &ca), 0);
    ASSERT_EQ(gdx__CopyNurbCurve(0, model, b, &cb), 0);
    Own(ca);
    Own(cb);
    gdx_nurb_curve *both[2] = {ca, cb};
    ASSERT_EQ(gdx__MakeNurbCurvesCompatible(0, 2, both), 0);
    EXPECT_EQ(Knots(ca), Knots(cb)) << shift;
    EXPECT_EQ(ca->degree, 3);
    for (int i = 0; i <= 40; i++) {
      const double s = i / 40.0;
      // The three curves may cover different ranges, so the same fraction s is mapped into each
      // one before comparing.
      const double ta = a->knots[0] + s * (a->knots[a->num_of_knots - 1] - a->knots[0]);
      const double tb = b->knots[0] + s * (b->knots[b->num_of_knots - 1] - b->knots[0]);
      const double tc = ca->knots[0] + s * (ca->knots[ca->num_of_knots - 1] - ca->knots[0]);
      EXPECT_LT(Dist(At(ca, tc), At(a, ta)), 1e-9 * Size(a));
      EXPECT_LT(Dist(At(cb, tc), At(b, tb)), 1e-9 * Size(b));
    }
  }
  /* Refinement with a list, one pass. */
  gdx_nurb_curve *c = RandomCurve(g, 3, 6, true, true);
  gdx_nurb_curve *r = nullptr;
  ASSERT_EQ(gdx__CopyNurbCurve(0, model, c, &r), 0);
  Own(r);
  const double X[] = {0.1, 0.1, 0.5, 0.9};
  // The 3 is the index of the last entry of X, not the count: four knots go in and four control
  // points are added. 0.1 appears twice and is inserted twice.
  ASSERT_EQ(gdx__RefineNurbKnots(0, r, X, KNOT_TOL, 3), 0);
  EXPECT_EQ(r->num_of_ctrl_pts, c->num_of_ctrl_pts + 4);
  for (int i = 0; i <= 50; i++) EXPECT_LT(Dist(At(r, i / 50.0), At(c, i / 50.0)), 1e-10 * Size(c));
}

TEST_F(InterpTest, RuledSurfaceBetweenALineAndACubic) {
  gdx_nurb_curve *line = Curve(1, {0, 0, 1, 1}, {0, 0, 0, 1, 4, 0, 0, 1});
  gdx_nurb_curve *cubic = Curve(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                                {0, 2, 1, 1, 1, 3, 0, 1, 2, 2, 2, 1, 3, 3, 1, 1, 4, 2, 0, 1});
  // The line must reach degree 3 to share u with the cubic; the snapshots prove that this happens
  // on something other than the caller's rails.
  const Snapshot l0 = Snapshot::Of(line), c0 = Snapshot::Of(cubic);
  gdx_nurb_surf *s = nullptr;
  ASSERT_EQ(gdx__RuledNurbSurf(0, model, line, cubic, 1e-6, &s), 0);
  Own(s);
  EXPECT_TRUE(Snapshot::Of(line) == l0);
  EXPECT_TRUE(Snapshot::Of(cubic) == c0);
  EXPECT_EQ(s->u_degree, 3);
  EXPECT_EQ(s->v_degree, 1);
  EXPECT_EQ(s->type, 8);
  EXPECT_EQ(std::vector<double>(s->u_knots, s->u_knots + s->num_of_u_knots), Knots(cubic));
  /* The same rails as a ruled surface of the library: equal points. */
  MDA_PTR rails[2] = {MDA_NULL_PTR, MDA_NULL_PTR}, ruled = MDA_NULL_PTR;
  const gdx_nurb_curve *src[2] = {line, cubic};
  for (int k = 0; k < 2; k++) {
    gdx_nurb_curve *copy = nullptr;
    // The library's ruled surface takes entity pointers, so each rail is copied and the copy is
    // registered; line and cubic stay out of it.
    ASSERT_EQ(gdx__CopyNurbCurve(0, model, src[k], &copy), 0);
    ASSERT_EQ(mda_CreatePointer(0, copy, &rails[k]), 0);
  }
  ASSERT_EQ(gcr__RuledSurf(0, MDA_NULL_PTR, 0, rails[0], rails[1], model, &ruled), 0);
  for (int i = 0; i <= 10; i++)
    for (int j = 0; j <= 4; j++) {
      const double u = i / 10.0, v = j / 4.0;
      double want[3];
      ASSERT_EQ(gdx_EvalSurfacePnt(0, ruled, u, v, want), 0);
      const Pt p = SurfAt(s, u, v);
      for (int d = 0; d < 3; d++) EXPECT_NEAR(p[d], want[d], 1e-12) << u << " " << v;
    }
  mda_DeleteEntity(0, ruled);
}

TEST_F(InterpTest, SurfaceJoinsAndKnotRemoval) {
  std::mt19937 g(6);
  gdx_nurb_surf *a = RandomSurf(g, 2, 3, 4, 5, true, false);
  /* b starts where a ends in v, shares a's u knots, range of length 3. */
  gdx_nurb_surf *b = RandomSurf(g, 2, 3, 4, 6, true, false);
  std::copy(a->u_knots, a->u_knots + a->num_of_u_knots, b->u_knots);
  // A row along u holds 4 points of 4 doubles, hence 16. Copying a's last row into b's first gives
  // both surfaces the same edge.
  std::copy(a->ctrl_pts[a->num_of_v_ctrl_pts - 1], a->ctrl_pts[a->num_of_v_ctrl_pts - 1] + 16, b->ctrl_pts[0]);
  // Lengths 1 and 3 put the join at 1 / (1 + 3) = 0.25 of the joined range.
  for (int i = 0; i < b->num_of_v_knots; i++) b->v_knots[i] = 1 + 3 * b->v_knots[i];
  b->v_bounds[0] = 1;
  b->v_bounds[1] = 4;
  gdx_nurb_surf *j = nullptr;
  ASSERT_EQ(gdx__JoinNurbSurfs(0, a, b, 1e-9, model, &j), 0);
  Own(j);
  EXPECT_EQ(j->num_of_v_ctrl_pts, 5 + 6 - 1);
  // Index 5: four clamped zeros fill 0 to 3 and a's interior knot sits at 4.
  EXPECT_EQ(j->v_knots[3 + 1 + (5 - 4)], 0.25); /* after a's one interior knot */
  for (int iu = 0; iu <= 6; iu++)
    for (int iv = 0; iv <= 8; iv++) {
      const double u = iu / 6.0, s = iv / 8.0;
      // At s = 0.5 the joined surface is read at 0.125 for a's 0.5, and on the next line at 0.625
      // for b's 2.5.
      EXPECT_LT(Dist(SurfAt(j, u, 0.25 * s), SurfAt(a, u, s)), 1e-12);
      EXPECT_LT(Dist(SurfAt(j, u, 0.25 + 0.75 * s), SurfAt(b, u, 1 + 3 * s)), 1e-12);
    }
  /* The join knot is removable where the surfaces happen to join smoothly
  ** only; an inserted knot always is. */
  gdx_nurb_surf *k = nullptr;
  int removed = -1, mult = 0;
  // Inserting a knot leaves the shape alone, so removing it again must succeed within 1e-9. The
  // end knot 0.0 below gives status 0 with a removed count of 0: nothing removed is not an error.
  ASSERT_EQ(gdx__RefineNurbSurfKnots(GDX__U_DIR, a, 0.37, 1, &mult), 0);
  ASSERT_EQ(gdx__RemoveNurbSurfKnot(GDX__SURF_U, a, 0.37, 1, 1e-9, &removed), 0);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(gdx__RemoveNurbSurfKnot(GDX__SURF_U, a, 0.0, 1, 1e-9, &removed), 0);
  EXPECT_EQ(removed, 0);
  (void)k;
  /* Refusals: zero bound lengths, different degrees. */
  b->v_bounds[0] = b->v_bounds[1] = 1;
  a->v_bounds[1] = a->v_bounds[0];
  EXPECT_EQ(gdx__JoinNurbSurfs(0, a, b, 1e-9, model, &j), GDX_BADDATA);
  EXPECT_EQ(j, nullptr);
  gdx_nurb_surf *c = RandomSurf(g, 3, 3, 4, 5, true, false);
  EXPECT_EQ(gdx__JoinNurbSurfs(0, a, c, 1e-9, model, &j), GDX_BADDATA);
}

}  // namespace

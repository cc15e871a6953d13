/*
** gdx_curve_offset_test.cpp -- offsets of NURB curves measured
** independently: arcs against their circles, polygons leg by leg, and
** curves of higher degree against numpy and scipy (Debian's python3-scipy:
** the distance of the offset to its base and to the base's true offset);
** the arc parameters, the scaling about a point, and offset curves
** converted to NURB curves against the offset evaluator.
*/
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "geometry/convert/gdx_convert.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

namespace {

namespace fs = std::filesystem;

bool NeedScipy() {
  if (HaveScipy()) return true;
  if (std::getenv("CI")) ADD_FAILURE() << "python3-scipy is missing under CI";
  return false;
}

class OffsetTest : public NurbTest {
 protected:
  /* The offset as an unstored record (owned by the test), or null. */
  gdx_nurb_curve *Off(const gdx_nurb_curve *base, std::array<double, 3> N, double d, double tol, int iters = 30,
                      MSG_ID want = 0) {
    void *out = nullptr;
    EXPECT_EQ(gdx__OffsetNurbCurve(0, base, model, N.data(), d, tol, iters, &out), want) << "d " << d;
    msg_DiscardPending();
    return Own<gdx_nurb_curve>(want ? nullptr : out);
  }
  /* An arc of the given sweep as a NURB curve (form 2). */
  gdx_nurb_curve *ArcNurb(double cx, double cy, double r, double a0, double a1) {
    void *out = nullptr;
    EXPECT_EQ(gdx_ConvertCurveToNurbCurve(0, Arc(cx, cy, 0, r, a0, a1), model, 1e-6, 3, 10, &out), 0);
    return Own<gdx_nurb_curve>(out);
  }
  /* A clamped cubic with uniform interior knots through homogeneous
  ** points. */
  gdx_nurb_curve *Cubic(const std::vector<double> &ctrl, bool rational = false, int p = 3) {
    const int n = (int)ctrl.size() / 4;
    std::vector<double> k(p + 1, 0.0);
    for (int i = 1; i < n - p; i++) k.push_back((double)i / (n - p));
    k.insert(k.end(), p + 1, 1.0);
    return Curve(p, k, ctrl, rational);
  }
  /* The check parameters of the offset's own knots: m per interval. */
  static std::vector<double> CheckParms(const gdx_nurb_curve *c) {
    const int p = c->degree, m = p + 1 + p % 2;
    std::vector<double> br, t;
    for (int i = p; i <= c->num_of_ctrl_pts; i++)
      if (br.empty() || c->knots[i] > br.back() + 1e-10) br.push_back(c->knots[i]);
    for (size_t k = 0; k + 1 < br.size(); k++)
      for (int j = p <= 2 ? 1 : 0; j < m; j++) t.push_back(br[k] + j * (br[k + 1] - br[k]) / m);
    return t;
  }
  struct Judged {
    double e1, e2, e3, e4;
  };
  static void PutCurve(std::ostream &o, const gdx_nurb_curve *c) {
    o << c->degree << " " << c->num_of_knots;
    for (double k : Knots(c)) o << " " << k;
    o << " " << c->num_of_ctrl_pts;
    for (int i = 0; i < c->num_of_ctrl_pts; i++) {
      const double *q = c->ctrl_pts + 4 * i;
      const double w = c->rational ? q[3] : 1.0;
      o << " " << q[0] << " " << q[1] << " " << q[2] << " " << w;
    }
    o << "\n";
  }
  /* The independent measures of each (base, offset, d, N). */
  struct JudgeCase {
    const gdx_nurb_curve *base, *off;
    double d;
    std::array<double, 3> N;
  };
  std::vector<Judged> Judge(const std::vector<JudgeCase> &cases) {
    const fs::path dir = fs::path(ZV_BINARY_DIR) / "scratch" / "gdx-curve-offset" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    const fs::path in = dir / "cases.txt", out = dir / "result.txt";
    {
      std::ofstream f(in);
      f << std::setprecision(17) << cases.size() << "\n";
      for (const JudgeCase &c : cases) {
        PutCurve(f, c.base);
        PutCurve(f, c.off);
        f << c.d << " " << c.N[0] << " " << c.N[1] << " " << c.N[2] << "\n";
        const auto t = CheckParms(c.off);
        f << t.size();
        for (double x : t) f << " " << x;
        f << "\n";
      }
    }
    const std::string script = std::string(ZV_SOURCE_DIR) + "/geometry/fitting/tests/offset_reference.py";
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in.string() + "' '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<Judged> res;
    std::ifstream f(out);
    Judged j;
    while (f >> j.e1 >> j.e2 >> j.e3 >> j.e4) res.push_back(j);
    EXPECT_EQ(res.size(), cases.size());
    if (!HasFailure()) fs::remove_all(dir);
    return res;
  }
  /* Distance from P to the curve: dense samples refined by the curve's
  ** own projection. */
  static double DistTo(const gdx_nurb_curve *c, const Pt &P) {
    double best = HUGE_VAL, bt = c->bounds[0];
    for (double t : Sweep(c->bounds[0], c->bounds[1], 2001)) {
      const double e = Dist(At(c, t), P);
      if (e < best) best = e, bt = t;
    }
    double t, foot[3];
    gdx__ProjectPntNurbCurve(0, c, P.data(), bt, 20, 1e-15, 1e-12, &t, foot);
    return std::min(best, Dist({foot[0], foot[1], foot[2]}, P));
  }
};

/* Homogeneous control points from (x, y, z) and weights. */
std::vector<double> Homog(const std::vector<Pt> &P, const std::vector<double> &w = {}) {
  std::vector<double> out;
  for (size_t i = 0; i < P.size(); i++) {
    const double wi = w.empty() ? 1.0 : w[i];
    out.insert(out.end(), {wi * P[i][0], wi * P[i][1], wi * P[i][2], wi});
  }
  return out;
}

TEST_F(OffsetTest, CurvesKeepTheirDistanceFromTheBase) {
  if (!NeedScipy()) GTEST_SKIP() << "python3-scipy is not installed: the independent measure is skipped";
  const std::vector<Pt> wave = {{0, 0, 0}, {1, 1.2, 0}, {2, -0.4, 0}, {3, 1.1, 0}, {4, 0.1, 0}, {5, 1, 0}, {6, 0, 0}};
  const std::vector<double> weights = {1, 0.8, 1.2, 0.9, 1.25, 0.85, 1};
  /* Every |d| below stays below the base's least radius of curvature. */
  /* A closed loop: the first point again at the end. */
  const std::vector<Pt> loop = {{3, 0, 0}, {3, 2, 0}, {-1, 3, 0}, {-3, 0, 0}, {-1, -3, 0}, {3, -2, 0}, {3, 0, 0}};
  /* A space curve and a curve in a tilted plane (normal (1, 1, 1)). */
  const std::vector<Pt> space = {{0, 0, 0}, {1, 0.5, 0.8}, {2, -0.3, 1.5}, {3, 0.4, 1.9}, {4, 0, 2.0}};
  std::vector<Pt> tilted;
  for (const Pt &p : wave) tilted.push_back({p[0], p[1], -p[0] - p[1]});
  struct Case {
    std::string what;
    gdx_nurb_curve *base;
    std::array<double, 3> N;
    double d, tol;
    bool in_plane;
  };
  gdx_nurb_curve *closed = Cubic(Homog(loop));
  closed->closed = 1;
  gdx_nurb_curve *xy = Cubic(Homog(wave));
  xy->xy_planar = 1;
  const std::vector<Case> cases = {
      {"cubic, d > 0", Cubic(Homog(wave)), {0, 0, 1}, 0.3, 1e-4, true},
      {"cubic, d < 0", Cubic(Homog(wave)), {0, 0, 1}, -0.3, 1e-4, true},
      {"rational cubic", Cubic(Homog(wave, weights), true), {0, 0, 1}, 0.15, 1e-5, true},
      {"rational quadratic", Cubic(Homog(wave, weights), true, 2), {0, 0, 1}, -0.1, 1e-5, true},
      {"closed loop inwards", closed, {0, 0, 1}, 0.4, 1e-4, true},
      {"closed loop outwards", closed, {0, 0, 1}, -0.6, 1e-4, true},
      {"xy-planar, normal down", xy, {0, 0, -1}, 0.3, 1e-4, true},
      {"tilted plane", Cubic(Homog(tilted)), {1, 1, 1}, 0.2, 1e-4, true},
      {"space curve, tilted normal", Cubic(Homog(space)), {0.3, 0.2, 1}, 0.3, 1e-4, false},
      {"plane curve, tilted normal", Cubic(Homog(wave)), {0.5, 0, 1}, 0.3, 1e-4, false},
  };
  std::vector<JudgeCase> judge;
  for (const Case &c : cases) {
    gdx_nurb_curve *o = Off(c.base, c.N, c.d, c.tol);
    ASSERT_NE(o, nullptr) << c.what;
    EXPECT_EQ(o->type, 7) << c.what;
    EXPECT_EQ(o->degree, c.base->degree) << c.what;
    judge.push_back({c.base, o, c.d, c.N});
    if (c.base->closed) {
      EXPECT_EQ(o->closed, 1) << c.what;
    }
  }
  const auto got = Judge(judge);
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    const Case &c = cases[i];
    const double t = c.tol;
    if (c.in_plane) {
      EXPECT_LE(got[i].e1, t * (1 + 1e-6)) << c.what << ": distance to the base at the check parameters";
      EXPECT_LE(got[i].e4, 2 * t) << c.what << ": distance to the base at dense samples";
    }
    EXPECT_LE(got[i].e2, 2 * t) << c.what << ": moved base points to the offset";
    EXPECT_LE(got[i].e3, t * (1 + 1e-6)) << c.what << ": offset points to the true offset";
  }
}

TEST_F(OffsetTest, ArcsScaleAboutTheirCentre) {
  struct Case {
    double a0, a1, d;
    double nz;
    double radius;  /* expected; negative: OFFSETISPNT */
  } cases[] = {
      {0.3, 2.0, 2, 1, 8},           /* N x T points to the centre */
      {0.3, 2.0, -2, 1, 12},         /* away from it */
      {0.3, 2.0, 2, -1, 12},         /* the other normal turns the side */
      {0.3, 2.0, 15, 1, 5},          /* beyond the centre */
      {0.0, 2 * kPi, -1, 1, 11},     /* closed, sweep 360 */
      {1.0, 1.0 + kPi, 3, 1, 7},     /* a half circle: parallel end tangents */
      {0.3, 2.0, 10, 1, -1},         /* onto the centre */
  };
  for (const Case &c : cases) {
    gdx_nurb_curve *base = ArcNurb(1, 2, 10, c.a0, c.a1);
    ASSERT_NE(base, nullptr);
    if (c.radius < 0) {
      Off(base, {0, 0, c.nz}, c.d, 1e-6, 10, GDX_OFFSETISPNT);
      continue;
    }
    gdx_nurb_curve *o = Off(base, {0, 0, c.nz}, c.d, 1e-6);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, 2);
    EXPECT_EQ(o->closed, base->closed);
    double O[3], r, sweep0, sweep1, O0[3], r0;
    ASSERT_EQ(gdx__NurbArcParms(GDX__ARC_SWEEP, o, O, &r, &sweep1), 0);
    ASSERT_EQ(gdx__NurbArcParms(GDX__ARC_SWEEP, base, O0, &r0, &sweep0), 0);
    EXPECT_NEAR(r, c.radius, 1e-12 * 10) << c.d;
    EXPECT_NEAR(O[0], 1, 1e-12 * 10);
    EXPECT_NEAR(O[1], 2, 1e-12 * 10);
    EXPECT_NEAR(sweep1, sweep0, 1e-9);
    for (double t : Sweep(o->knots[0], o->knots[o->num_of_knots - 1]))
      EXPECT_NEAR(Dist(At(o, t), {1, 2, 0}), c.radius, 1e-12 * 10) << c.d << " at " << t;
    /* The offset of each base point along its own normal lies on it. */
    for (double t : Sweep(base->bounds[0], base->bounds[1], 11)) {
      gdx_point D[2];
      ASSERT_EQ(gdx__EvalNurbCurveDerivs(0, base, t, 1, D), 0);
      const double l = std::hypot(D[1][0], D[1][1]);
      const Pt moved = {D[0][0] - c.nz * c.d * D[1][1] / l, D[0][1] + c.nz * c.d * D[1][0] / l, 0};
      EXPECT_LT(DistTo(o, moved), 1e-9) << c.d << " at " << t;
    }
  }
}

TEST_F(OffsetTest, ArcParameters) {
  struct Case {
    double a0, a1, sweep;
  } cases[] = {{0.0, kPi / 2, 90}, {0.5, 0.5 + kPi, 180}, {-1, -1 + 1.5 * kPi, 270}, {0, 2 * kPi, 360}, {2, 2.3, 0.3 * 180 / kPi}};
  for (const Case &c : cases) {
    gdx_nurb_curve *a = ArcNurb(-3, 4, 2.5, c.a0, c.a1);
    double O[3], r, s = 0;
    ASSERT_EQ(gdx__NurbArcParms(GDX__ARC_SWEEP, a, O, &r, &s), 0);
    EXPECT_NEAR(O[0], -3, 1e-13);
    EXPECT_NEAR(O[1], 4, 1e-13);
    EXPECT_NEAR(r, 2.5, 1e-13);
    EXPECT_NEAR(s, c.sweep, 1e-9) << c.a0 << " .. " << c.a1;
  }
  /* A straight quadratic has no centre. */
  gdx_nurb_curve *line = Curve(2, {0, 0, 0, 1, 1, 1}, Homog({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}));
  double O[3], r;
  EXPECT_EQ(gdx__NurbArcParms(0, line, O, &r, nullptr), GDX_DEGNURBCURVE);
  msg_DiscardPending();
}

TEST_F(OffsetTest, ScalingAboutAPoint) {
  gdx_nurb_curve *c = Cubic(Homog({{1, 0, 2}, {2, 1, 3}, {0, 4, 1}, {3, 3, 0}}, {1, 2, 0.5, 1}), true);
  const auto before = Ctrl(c);
  const double O[3] = {1, -1, 0.5};
  ASSERT_EQ(gdx__ScaleNurbCurveAbout(0, c, -1.5, O), 0);
  for (double t : Sweep(0, 1, 9)) {
    gdx_nurb_curve *orig = Cubic(before, true);
    const Pt p = At(orig, t), q = At(c, t);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(q[k], O[k] - 1.5 * (p[k] - O[k]), 1e-12);
  }
  /* xy-planar in z = 0: only x and y change. */
  gdx_nurb_curve *flat = Cubic(Homog({{1, 0, 0}, {2, 1, 0}, {0, 4, 0}, {3, 3, 0}}));
  flat->xy_planar = 1;
  ASSERT_EQ(gdx__ScaleNurbCurveAbout(0, flat, 2, O), 0);
  for (int i = 0; i < 4; i++) EXPECT_EQ(flat->ctrl_pts[4 * i + 2], 0.0);
}

TEST_F(OffsetTest, PolygonsMoveLegByLeg) {
  struct Case {
    std::string what;
    std::vector<Pt> pts;
    bool closed;
    double d;
  };
  const std::vector<Case> cases = {
      {"line", {{0, 0, 0}, {3, 4, 0}}, false, 0.5},
      {"corners both ways", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {1, 5, 0}, {6, 6, 0}}, false, 0.5},
      {"corners, other side", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {1, 5, 0}, {6, 6, 0}}, false, -0.7},
      {"sharp turn", {{0, 0, 0}, {5, 0, 0}, {0, 0.5, 0}}, false, 0.3},
      {"zero leg", {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}}, false, 0.25},
      {"closed square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, true, 0.5},
  };
  for (const Case &c : cases) {
    const int n = (int)c.pts.size();
    void *rec = nullptr;
    std::vector<double> flat;
    for (const Pt &p : c.pts) flat.insert(flat.end(), p.begin(), p.end());
    if (n == 2)
      ASSERT_EQ(gdx__NurbLineForm(0, model, c.pts[0].data(), c.pts[1].data(), &rec), 0);
    else
      ASSERT_EQ(gdx__NurbPolylineCurve(0, model, 0, 0.0, n, flat.data(), 1e-6, &rec), 0);
    gdx_nurb_curve *base = Own<gdx_nurb_curve>(rec);
    EXPECT_EQ(base->closed, c.closed) << c.what;
    gdx_nurb_curve *o = Off(base, {0, 0, 1}, c.d, 1e-6);
    ASSERT_NE(o, nullptr) << c.what;
    EXPECT_EQ(o->type, base->type) << c.what;
    EXPECT_EQ(Knots(o), Knots(base)) << c.what;
    EXPECT_EQ(o->closed, c.closed) << c.what;
    std::vector<Pt> Q(n);
    for (int i = 0; i < n; i++) gdx__NurbCtrlPnt3D(o, i, Q[i].data());
    /* Each vertex lies on the moved line of each leg it ends. */
    for (int i = 0; i + 1 < n; i++) {
      const Pt &a = c.pts[i], &b = c.pts[i + 1];
      const double lx = b[0] - a[0], ly = b[1] - a[1], l = std::hypot(lx, ly);
      if (l == 0) {
        EXPECT_EQ(Q[i], Q[i + 1]) << c.what << ": both ends of a zero leg at one point";
        continue;
      }
      for (int v : {i, i + 1}) {
        const double side = ((Q[v][0] - a[0]) * -ly + (Q[v][1] - a[1]) * lx) / l;
        EXPECT_NEAR(side, c.d, 1e-12) << c.what << ": vertex " << v << " on leg " << i;
      }
    }
  }
}

TEST_F(OffsetTest, CasesOfTheGeneralMethod) {
  /* A cubic whose control polygon is straight: its first pass is exact. */
  gdx_nurb_curve *straight = Cubic(Homog({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}}));
  gdx_nurb_curve *o = Off(straight, {0, 0, 1}, 1.5, 1e-9);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Knots(o), Knots(straight));
  /* No pass allowed: NOCONVERGE at once. */
  gdx_nurb_curve *wave = Cubic(Homog({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 1, 0}, {4, 0, 0}}));
  Off(wave, {0, 0, 1}, 0.2, 1e-4, 0, GDX_NOCONVERGE);
  /* A kink (a knot of full multiplicity) offset on its outer side has no
  ** offset within any tolerance: the interval at the corner is halved down
  ** to the knot tolerance and the offset gives up, in bounded time. */
  gdx_nurb_curve *kink = Curve(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                               Homog({{0, 0, 0}, {1, 0.2, 0}, {2, 0, 0}, {2.2, 1, 0}, {2, 2, 0}}));
  Off(kink, {0, 0, 1}, -0.3, 1e-6, 1000, GDX_NOCONVERGE);
}

TEST_F(OffsetTest, RefusalsAndFailuresLeaveNothing) {
  gdx_nurb_curve *wave = Cubic(Homog({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 1, 0}, {4, 0, 0}}));
  struct Case {
    std::string what;
    std::array<double, 3> N;
    double d, tol;
    MSG_ID want;
  } cases[] = {
      {"zero normal", {0, 0, 0}, 1, 1e-4, GDX_BADDATA},
      {"NaN distance", {0, 0, 1}, NAN, 1e-4, GDX_BADDATA},
      {"zero tolerance", {0, 0, 1}, 1, 0, GDX_BADDATA},
      {"infinite normal", {0, INFINITY, 1}, 1, 1e-4, GDX_BADDATA},
  };
  for (const Case &c : cases) Off(wave, c.N, c.d, c.tol, 10, c.want);
  /* Coincident points only: no leg to move. */
  const double pts[9] = {1, 1, 0, 1, 1, 0, 1, 1, 0};
  void *rec;
  ASSERT_EQ(gdx__NurbPolylineCurve(0, model, 0, 0, 3, pts, 1e-6, &rec), 0);
  Off(Own<gdx_nurb_curve>(rec), {0, 0, 1}, 1, 1e-4, 10, GDX_OFFSETISPNT);
  /* Every allocation that can fail fails once: the status comes back and
  ** nothing is left (the leak checker watches). */
  for (int k = 1; k < 400; k++) {
    gdx__fail_countdown = k;
    void *out = nullptr;
    const MSG_ID st = gdx__OffsetNurbCurve(0, wave, model, (const double[3]){0, 0, 1}, 0.2, 1e-4, 20, &out);
    gdx__fail_countdown = -1;
    msg_DiscardPending();
    if (st == 0) {
      Own<gdx_nurb_curve>(out);
      break;
    }
    EXPECT_EQ(st, GDX_NOMEMORY) << "failure " << k;
  }
}

/* Offset curves converted to NURB curves lie on what the offset
** evaluator gives. */
class OffsetToNurb : public OffsetTest {
 protected:
  /* dense: every evaluated point near the result (not for polygons,
  ** whose moved legs overlap at an inner corner where the result meets
  ** them once). */
  void Check(const std::string &what, MDA_PTR off, double tol, int form = -1, bool dense = true,
             std::vector<Pt> vertices = {}) {
    MDA_PTR p = MDA_NULL_PTR;
    ASSERT_EQ(gdx_ConvertCurveToNurbCurve(GDX_FIT_STORE, off, model, tol, 3, 30, &p), 0) << what;
    void *rec;
    ASSERT_EQ(mda_LockEntity(0, p, &rec), 0);
    const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
    void *orec;
    ASSERT_EQ(mda_LockEntity(0, off, &orec), 0);
    EXPECT_EQ(c->hdr.owner, ((const gdx_header *)orec)->owner) << what;
    mda_UnlockEntity(0, off);
    if (form >= 0) {
      EXPECT_EQ(c->type, form) << what;
    }
    for (size_t i = 0; i < vertices.size(); i++) {
      Pt q;
      gdx__NurbCtrlPnt3D(c, (int)i, q.data());
      EXPECT_LE(Dist(q, vertices[i]), 1e-12) << what << ": vertex " << i;
    }
    for (double s : Sweep(0, 1, dense ? 41 : 0)) {
      const auto e = Eval(off, s, 0, GDX_PARM_NORMALISED)[0];
      EXPECT_LE(DistTo(c, {e[0], e[1], e[2]}), 2 * tol) << what << " at " << s;
    }
    const auto a = Eval(off, 0, 0, GDX_PARM_NORMALISED)[0], b = Eval(off, 1, 0, GDX_PARM_NORMALISED)[0];
    EXPECT_LE(Dist(At(c, c->bounds[0]), {a[0], a[1], a[2]}), tol) << what << ": start";
    EXPECT_LE(Dist(At(c, c->bounds[1]), {b[0], b[1], b[2]}), tol) << what << ": end";
    mda_UnlockEntity(0, p);
  }
};

TEST_F(OffsetToNurb, EveryBaseKind) {
  const double tol = 1e-5;
  Check("arc", Offset(Arc(0, 0, 0, 3, 0, 2), {0, 0, 1}, 0.5, 0.2, 1.7), 1e-12, 2);
  Check("arc beyond its centre", Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 1}, 1.5, 0, 1), 1e-12, 2);
  Check("cubic piece", Offset(Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                   {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1}),
                              {0, 0, 1}, -0.2, 0.2, 0.9),
        tol, 7);
  Check("polyline", Offset(Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {5, 3, 0}}), {0, 0, 1}, 0.3, 0.5, 2.5),
        1e-12, 0, false, {{1, 0.3, 0}, {1.7, 0.3, 0}, {1.7, 2.0 + 0.3 * (std::hypot(3, 1) - 1) / 3, 0}});
  Check("conic", Offset(Conic(2, {3, 1, 0, 0, 0}, 0.1, 2.5), {0, 0, 1}, 0.2, 0.1, 2.5), tol);
  Check("composite", Offset(Comp({Arc(0, 0, 0, 1, 0, 1), Arc(0, 0, 0, 1, 1, 2)}), {0, 0, 1}, -0.3, 0.2, 1.8), tol);
}

}  // namespace

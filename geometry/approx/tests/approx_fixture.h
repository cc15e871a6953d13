/*
** approx_fixture.h -- running one curve approximation in a workspace of
** its own, and measuring a result against the curve independently: dense
** samples of the curve evaluator, distances both ways.
*/
#ifndef ZV_GEOMETRY_APPROX_TESTS_APPROX_FIXTURE_H
#define ZV_GEOMETRY_APPROX_TESTS_APPROX_FIXTURE_H

#include <algorithm>
#include <limits>

#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/tests/curve_fixture.h"

using V3 = std::array<double, 3>;

/* What one approximation left in its workspace. */
struct Approx {
  MSG_ID status = 0;
  std::vector<V3> pts;
  std::vector<double> T;     /* normalised parameters */
  std::vector<int> run_ends;
};

/* Settings of one run: method, tolerance (< 0: left at the default) and
** the count of the method (points, or points per segment). */
struct Method {
  int method = GDX_APPROX_TOLERANCE;
  double tol = 1e-3;
  int n = 0;
};

inline double Dist(const V3 &a, const V3 &b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

/* Distance from p to the segment a b. */
inline double SegDist(const V3 &p, const V3 &a, const V3 &b) {
  V3 d = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double s = 0;
  if (dd > 0) s = std::clamp(((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / dd, 0.0, 1.0);
  return Dist(p, {a[0] + s * d[0], a[1] + s * d[1], a[2] + s * d[2]});
}

/* A general rigid motion: about z by 0.4, then about x by -1.1. */
inline void Tilted(double m[12]) {
  const double a = 0.4, b = -1.1;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const double r[12] = {ca, -sa, 0, 5, cb * sa, cb * ca, -sb, -6, sb * sa, sb * ca, cb, 7};
  for (int i = 0; i < 12; i++) m[i] = r[i];
}

/* The cubic (2t, 0.3 t^2 + 0.05 t^3, 0.2 t) (convex for t >= 0) cut at
** the breakpoints, each segment's coefficients in its local u = t - t_j. */
inline std::vector<std::vector<double>> CubicSegments(const std::vector<double> &bp) {
  std::vector<std::vector<double>> segs;
  for (size_t j = 0; j + 1 < bp.size(); j++) {
    const double a = bp[j];
    /* y(a + u) = y(a) + y'(a) u + y''(a)/2 u^2 + y'''/6 u^3 */
    const double y0 = 0.3 * a * a + 0.05 * a * a * a, y1 = 0.6 * a + 0.15 * a * a,
                 y2 = 0.3 + 0.15 * a, y3 = 0.05;
    segs.push_back({2 * a, 2, 0, 0, y0, y1, y2, y3, 0.2 * a, 0.2, 0, 0});
  }
  return segs;
}

class ApproxTest : public CurveTest {
 protected:
  /* A rational quadratic full circle, counter-clockwise from (cx + r, cy). */
  MDA_PTR NurbCircle(double cx, double cy, double r) {
    const double w = std::sqrt(0.5);
    std::vector<double> ctrl;
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; i++) {
      const double wi = i % 2 ? w : 1;
      ctrl.insert(ctrl.end(), {wi * (cx + r * px[i]), wi * (cy + r * py[i]), 0, wi});
    }
    return Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, ctrl, true, true);
  }

  /* Approximates c in a pushed workspace with parameters on, pops it. */
  static Approx Run(MDA_PTR c, Method m) {
    Approx a;
    EXPECT_EQ(Push(), 0);
    if (m.method == GDX_APPROX_PNTS_PER_SEG) {
      EXPECT_EQ(gdx_SetApproxMethod(m.method), 0);
      if (m.tol >= 0) { EXPECT_EQ(gdx_SetApproxTolerance(m.tol), 0); }
      if (m.n) { EXPECT_EQ(gdx_SetApproxPntsPerSeg(m.n), 0); }
    } else {
      if (m.tol > 0) { EXPECT_EQ(gdx_SetApproxTolerance(m.tol), 0); }
      EXPECT_EQ(gdx_SetApproxMethod(m.method), 0);
      if (m.n) { EXPECT_EQ(gdx_SetApproxNumPoints(m.n), 0); }
    }
    EXPECT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    a.status = gdx_ApproxCurveEntity(0, c);
    gdx_approx_ws *ws = gdx__approx_top;
    if (ws) {
      for (int i = 0; i < ws->count; i++) {
        a.pts.push_back({ws->points[i][0], ws->points[i][1], ws->points[i][2]});
        a.T.push_back(ws->parms ? ws->parms[i][0] : -1);
      }
      for (int r = 0; r < ws->run_count; r++) a.run_ends.push_back(ws->run_ends[r]);
    }
    gdx_PopApproxWorkspace();
    return a;
  }

  /* gdx_LinearApprox of e (stored results) with the k-th allocation of the
  ** library failing, k = 1, 2, ... until the call succeeds: every failure
  ** is NOMEMORY with the stack, MODEL_SPACE_PNT_TOL and the model's entity
  ** count as before.  The k that succeeded (0: none below max_k). */
  int FailEachAllocation(MDA_PTR e, const gdx_lin_approx_opts *o, int max_k = 300) {
    MDA_MODEL_INFO info;
    EXPECT_EQ(mda_GetModelInfo(model, &info), 0);
    const int entities = info.entity_count, depth = Depth();
    const double tol = MODEL_SPACE_PNT_TOL;
    for (int k = 1; k < max_k; k++) {
      SCOPED_TRACE(k);
      gdx__fail_countdown = k;
      int count = 0;
      gdx_lin_result *res = nullptr;
      const MSG_ID st = gdx_LinearApprox(GDX_LINAPPROX_STORE, o, e, model, &count, &res);
      gdx__fail_countdown = -1;
      EXPECT_EQ(Depth(), depth);
      EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
      if (st == 0) {
        gdx__DiscardLinApproxResults(1, count, res);
      } else {
        EXPECT_EQ(st, GDX_NOMEMORY);
        EXPECT_EQ(count, 0);
      }
      EXPECT_EQ(mda_GetModelInfo(model, &info), 0);
      EXPECT_EQ(info.entity_count, entities);
      if (st == 0) return k;
    }
    return 0;
  }

  /* One piece of the curve to sample densely: normalised s0 .. s1, the
  ** end evaluated from the left. */
  struct Piece {
    MDA_PTR curve;
    double s0, s1;
  };

  static std::vector<V3> Dense(const Piece &p, int samples) {
    std::vector<V3> v;
    for (int k = 0; k <= samples; k++) {
      const double s = k == samples ? p.s1 : p.s0 + (p.s1 - p.s0) * k / samples;
      Derivs d = Eval(p.curve, s, 0, GDX_PARM_NORMALISED | (k == samples ? GDX_PARM_LEFT : 0));
      v.push_back(d[0]);
    }
    return v;
  }

  /* The largest distance between the approximation and the curve, both
  ** ways: from every dense sample of the pieces to the polyline, and from
  ** points inside every polyline segment (its ends are curve points,
  ** which the first way covers) (each run on its own; segments
  ** that join the two sides of a gap left out) to the dense polylines. */
  static double Deviation(const Approx &a, const std::vector<Piece> &pieces,
                          const std::vector<std::pair<V3, V3>> &joins = {}, int samples = 2000) {
    std::vector<std::vector<V3>> dense;
    for (const Piece &p : pieces) dense.push_back(Dense(p, samples));
    return Deviation(a, dense, joins);
  }

  /* The same against dense polylines of the true pieces. */
  static double Deviation(const Approx &a, const std::vector<std::vector<V3>> &dense,
                          const std::vector<std::pair<V3, V3>> &joins = {}) {
    std::vector<std::pair<int, int>> segs;
    int start = 0;
    for (int end : a.run_ends) {
      for (int i = start; i + 1 < end; i++) {
        bool join = false;
        for (const auto &j : joins)
          join |= (Dist(a.pts[i], j.first) < 1e-9 && Dist(a.pts[i + 1], j.second) < 1e-9);
        if (!join) segs.push_back({i, i + 1});
      }
      start = end;
    }
    double worst = 0;
    for (const auto &d : dense)
      for (const V3 &q : d) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto &s : segs) best = std::min(best, SegDist(q, a.pts[s.first], a.pts[s.second]));
        for (const V3 &p : a.pts) best = std::min(best, Dist(q, p));
        worst = std::max(worst, best);
      }
    for (const auto &s : segs)
      for (int k = 1; k < 4; k++) {
        const V3 &A = a.pts[s.first], &B = a.pts[s.second];
        const V3 q = {A[0] + (B[0] - A[0]) * k / 4, A[1] + (B[1] - A[1]) * k / 4, A[2] + (B[2] - A[2]) * k / 4};
        double best = std::numeric_limits<double>::infinity();
        for (const auto &d : dense)
          for (size_t i = 0; i + 1 < d.size(); i++) best = std::min(best, SegDist(q, d[i], d[i + 1]));
        worst = std::max(worst, best);
      }
    return worst;
  }
};

#endif

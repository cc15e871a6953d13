/*
** approx_fixture.h -- running one curve approximation in a workspace of
** its own, and measuring a result against the curve independently: dense
** samples of the curve evaluator, distances both ways.
*/
#ifndef ZV_GEOMETRY_TESTS_APPROX_FIXTURE_H
#define ZV_GEOMETRY_TESTS_APPROX_FIXTURE_H

#include <algorithm>
#include <limits>

#include "curve_fixture.h"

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

class ApproxTest : public CurveTest {
 protected:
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

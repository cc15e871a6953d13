/*
** tess_fixture.h -- judging strip tessellations by the test's own
** geometry: loops as polygons in (u, v), facets read from the edge groups
** of a workspace, areas by the shoelace, containment by even-odd, and an
** edge check that nothing overlaps, folds or leaves an open edge inside.
*/
#ifndef ZV_GEOMETRY_CBS_TESTS_TESS_FIXTURE_H
#define ZV_GEOMETRY_CBS_TESTS_TESS_FIXTURE_H

#include <map>
#include <numbers>

#include "geometry/approx/tests/surface_fixture.h"


using UV = std::array<double, 2>;
using Loop = std::vector<UV>;

/* A closed loop: its first point repeated at its end. */
inline Loop Closed(Loop l) {
  l.push_back(l.front());
  return l;
}
/* A circle of n chords about (cx, cy), clockwise when cw. */
inline Loop CircleLoop(double cx, double cy, double r, int n, bool cw) {
  Loop l;
  for (int i = 0; i < n; i++) {
    const double a = 2 * std::numbers::pi * i / n * (cw ? -1 : 1);
    l.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return Closed(l);
}
inline double Area(const std::vector<UV> &p) {
  double a = 0;
  for (size_t i = 0; i + 1 < p.size(); i++) a += p[i][0] * p[i + 1][1] - p[i + 1][0] * p[i][1];
  return a / 2;
}
/* Even-odd: inside a closed polygon. */
inline bool Inside(const std::vector<UV> &p, double u, double v) {
  bool in = false;
  for (size_t i = 0; i + 1 < p.size(); i++) {
    const UV &a = p[i], &b = p[i + 1];
    if ((a[0] > u) != (b[0] > u) && v < a[1] + (b[1] - a[1]) * (u - a[0]) / (b[0] - a[0])) in = !in;
  }
  return in;
}

/* The loops as the sweep takes them: counts and pairs, loop after loop. */
inline void Flatten(const std::vector<Loop> &loops, std::vector<int32_t> &counts, std::vector<double> &uv) {
  for (const Loop &l : loops) {
    counts.push_back((int32_t)l.size());
    for (const UV &p : l) uv.insert(uv.end(), {p[0], p[1]});
  }
}

/* What a sweep left in its workspace. */
struct Mesh {
  MSG_ID status = 0;
  std::vector<V3> pts;
  std::vector<UV> uv;
  std::vector<int> run_ends;
  std::vector<std::array<int, 2>> edges;
  std::vector<int> group_ends;
  /* A facet's corners in (u, v), closed (the first again at the end),
  ** and the mean of its corners. */
  std::vector<UV> FacetUV(const std::vector<int> &f, double *cu, double *cv) const {
    std::vector<UV> p;
    *cu = *cv = 0;
    for (int i : f) {
      p.push_back(uv[i]);
      *cu += uv[i][0] / f.size();
      *cv += uv[i][1] / f.size();
    }
    p.push_back(p.front());
    return p;
  }
  /* Facets: corners (point indices) of every polygon of the strips. */
  std::vector<std::vector<int>> Facets() const {
    std::vector<std::vector<int>> f;
    for (size_t g = 0, from = 0; g < group_ends.size(); from = group_ends[g++])
      for (int e = (int)from; e + 1 < group_ends[g]; e++) {
        const int a = edges[e][0], b = edges[e][1], c = edges[e + 1][0], d = edges[e + 1][1];
        std::vector<int> q = {a, b};
        if (d != b) q.push_back(d);
        if (c != a) q.push_back(c);
        f.push_back(q);
      }
    return f;
  }
};


inline V3 Sub(const V3 &a, const V3 &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 Cross(const V3 &a, const V3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const V3 &a, const V3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* The workspace's points, pairs, runs, edges and edge groups. */
inline Mesh ReadMesh(MSG_ID status) {
  Mesh m;
  m.status = status;
  const gdx_approx_ws *ws = gdx__approx_top;
  for (int i = 0; i < ws->count; i++) {
    m.pts.push_back({ws->points[i][0], ws->points[i][1], ws->points[i][2]});
    if (ws->parms) m.uv.push_back({ws->parms[i][0], ws->parms[i][1]});
  }
  m.run_ends.assign(ws->run_ends, ws->run_ends + ws->run_count);
  for (int e = 0; e < ws->edge_count; e++) m.edges.push_back({ws->edges[e][0], ws->edges[e][1]});
  if (ws->group_ends) m.group_ends.assign(ws->group_ends, ws->group_ends + ws->group_count);
  return m;
}

/* Region checks of a plane's strips against the loops (loop 0 outer). */
inline void CheckPlaneRegion(const Mesh &m, const std::vector<Loop> &loops) {
  ASSERT_EQ(m.status, 0);
  double want = 0;
  for (const Loop &l : loops) want += std::fabs(Area(l)) * (&l == &loops[0] ? 1 : -1);
  double sum = 0, abs_sum = 0;
  const auto facets = m.Facets();
  ASSERT_FALSE(facets.empty());
  for (const auto &f : facets) {
    double cu, cv;
    const double a = Area(m.FacetUV(f, &cu, &cv));
    EXPECT_GE(a, -1e-15) << "a facet turned against du x dv";
    sum += a;
    abs_sum += std::fabs(a);
    EXPECT_TRUE(Inside(loops[0], cu, cv)) << cu << " " << cv;
    for (size_t h = 1; h < loops.size(); h++) EXPECT_FALSE(Inside(loops[h], cu, cv)) << cu << " " << cv;
  }
  EXPECT_NEAR(sum, want, 1e-9 * want);
  EXPECT_NEAR(abs_sum, want, 1e-9 * want);
  /* The test's own edge check: every directed edge once (nothing folds
  ** over), and an edge without its reverse lies on a loop. */
  std::map<std::pair<int, int>, int> directed;
  for (const auto &f : facets)
    for (size_t i = 0; i < f.size(); i++) directed[{f[i], f[(i + 1) % f.size()]}]++;
  for (const auto &[e, n] : directed) {
    EXPECT_EQ(n, 1) << e.first << " " << e.second;
    if (directed.count({e.second, e.first})) continue;
    const double mu = (m.uv[e.first][0] + m.uv[e.second][0]) / 2, mv = (m.uv[e.first][1] + m.uv[e.second][1]) / 2;
    double best = 1e300;
    for (const Loop &l : loops)
      for (size_t i = 0; i + 1 < l.size(); i++) {
        const V3 a = {l[i][0], l[i][1], 0}, b = {l[i + 1][0], l[i + 1][1], 0};
        best = std::min(best, SegDist({mu, mv, 0}, a, b));
      }
    EXPECT_LT(best, 1e-9) << "an open edge inside the region at " << mu << " " << mv;
  }
  /* Every boundary point is a point of the mesh. */
  for (const Loop &l : loops)
    for (const UV &b : l) {
      bool found = false;
      for (const UV &q : m.uv) found = found || (std::fabs(q[0] - b[0]) < 1e-12 && std::fabs(q[1] - b[1]) < 1e-12);
      EXPECT_TRUE(found) << b[0] << " " << b[1];
    }
  /* Every run takes part in a strip. */
  std::vector<bool> used(m.pts.size());
  for (const auto &e : m.edges) used[e[0]] = used[e[1]] = true;
  for (size_t r = 0, from = 0; r < m.run_ends.size(); from = m.run_ends[r++]) {
    bool any = false;
    for (int i = (int)from; i < m.run_ends[r]; i++) any = any || used[i];
    EXPECT_TRUE(any) << "run " << r;
  }
}

#endif

/*
** gdx__projection_grid.cpp -- the projection grid of a surface: its
** density, its collapsed edges, the start candidates found on it and the
** improvement of a start from its cell or its neighbours.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/projection/gdx_proj.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

// Sets how densely a surface is sampled, copies the samples into a mesh and searches that mesh for
// parameters from which P can be refined. Points count row by row, k = r * nc + c, with u changing
// from row to row and v along a row. The collapsed edges have to be found first, since the
// candidate search and the neighbour search both read those four marks. Candidates are kept sorted
// by squared distance to P. A start built inside a cell is judged by its surface point, evaluated
// here with u and v clamped to [0, 1].
static MSG_ID gdx__PointAt(const void *surface, double u, double v, const double P[3], double *d2) {
  double p[3];
  MSG_ID st = gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, surface, std::clamp(u, 0.0, 1.0),
                                  std::clamp(v, 0.0, 1.0), p);
  if (!st) *d2 = mth_DistanceSq(3, p, P);
  return st;
}

/* Foot ratio of P on the segment a-b (unclamped) and its squared
** distance; proper is 0 for a segment of no length. */
static double gdx__Foot(const double *a, const double *b, const double P[3], double *d2, int *proper) {
  // t is 0 at a and 1 at b. Callers clamp it themselves, because d2 is the distance to the
  // infinite line and no longer fits once t is moved to an end.
  double foot[3], t;
  double dir[3];
  mth_VecSub(3, b, a, dir);
  *proper = !mth_ProjectPointToLine(MTH_F_DIRECTION, a, dir, P, foot, &t);
  *d2 = mth_DistanceSq(3, foot, P);
  return t;
}

static int gdx__Count(double n) { return n <= 0 ? 1 : (int)n; }

// The density goes into the approximation settings rather than back to the caller, so this has to
// run before the sampling that reads them. Points are counted per segment in each direction.
MSG_ID gdx__SetGridDensity(const void *surface) {
  int du, dv, nu, nv;
  MSG_ID st = gdx__GetSurfaceDegree(0, surface, &du, &dv);
  if (!st) st = gdx_GetSurfaceNumSegs(0, surface, &nu, &nv);
  if (st) return st;
  const DTF kind = ((const gdx_header *)surface)->dtf;
  auto count = [&](int d) {
    // Degree 1 gives 2 points, degree 2 gives 8 and degree 3 gives 6. An offset surface doubles
    // that before the cap, so degree 3 becomes 12 and is cut to 10.
    int c = d == 1 ? 2 : d == 2 ? 8 : 2 * d;
    if (kind == GDX_OFFSET_SURF) c *= 2;
    return std::min(c, 10);
  };
  int cu = count(du), cv = count(dv);
  if ((st = gdx_SetApproxMethod(GDX_APPROX_PNTS_PER_SEG)) || (st = gdx_SetApproxTolerance(0.0)))
    return st;
  switch (kind) {
    case GDX_NURB_SURF: {
      const gdx_nurb_surf *s = (const gdx_nurb_surf *)surface;
      // With more than 25 segments the segments themselves make the grid dense, so two points in
      // each are enough.
      if (nu > 25) cu = 2;
      if (nv > 25) cv = 2;
      /* A control polygon that turns back needs a point per span more. */
      auto turns = [&](int n, auto at) {
        // prev is the last leg that had a length. Coincident control points are skipped without
        // clearing it, so a turn is still seen across a repeated point.
        double prev[3] = {0, 0, 0};
        bool have = false;
        for (int i = 1; i < n; i++) {
          double a[3], b[3], leg[3];
          at(i - 1, a);
          at(i, b);
          mth_VecSub(3, b, a, leg);
          if (mth_VecNormalize(3, leg, leg)) continue;
          // Both legs are unit vectors, so a negative product means a turn of more than 90
          // degrees.
          if (have && mth_VecDot(3, prev, leg) < 0.0) return true;
          std::copy(leg, leg + 3, prev);
          have = true;
        }
        return false;
      };
      if (!s->ctrl_pts || s->num_of_u_ctrl_pts < 1 || s->num_of_v_ctrl_pts < 1) return gdx__Error(GDX_BADDATA);
      auto point = [&](int row, int col, double out[3]) {
        const double *q = s->ctrl_pts[row] + 4 * (size_t)col;
        // Coordinates are stored multiplied by their weight. A zero weight counts as 1, which
        // keeps the division finite.
        const double w = s->rational && q[3] != 0.0 ? q[3] : 1.0;
        for (int k = 0; k < 3; k++) out[k] = q[k] / w;
      };
      // Only the first row is looked at for u, and the first column for v. The test matters when
      // the count is not above the degree: a cubic cut to 2 points goes up to 4, and degree 10,
      // capped at 10, goes to 11.
      if (cu <= du && s->num_of_u_ctrl_pts >= 3 &&
          turns(s->num_of_u_ctrl_pts, [&](int i, double out[3]) { point(0, i, out); }))
        cu = du + 1;
      if (cv <= dv && s->num_of_v_ctrl_pts >= 3 &&
          turns(s->num_of_v_ctrl_pts, [&](int i, double out[3]) { point(i, 0, out); }))
        cv = dv + 1;
      return gdx_SetApproxMesh(gdx__Count(cu), gdx__Count(cv));
    }
    case GDX_SPLINE_SURF:
      if (nu > 25) cu = 2;
      if (nv > 25) cv = 2;
      return gdx_SetApproxMesh(gdx__Count(cu), gdx__Count(cv));
    case GDX_RULED_SURF:
    // The surface is straight in v, so two points across describe it. Along u a degree of 3 gives
    // 2 * 6 = 12 points.
    case GDX_EXT_SURF: return gdx_SetApproxMesh(du == 1 ? 2 : 2 * cu, 2);
    // One count serves both directions here, so the more demanding one decides.
    default: return gdx_SetApproxPntsPerSeg(std::max(cu, cv));
  }
}

MSG_ID gdx__CopyApproxPoints(gdx_rect_mesh *dest) {
  const gdx_approx_ws *ws = gdx__approx_top;
  const int nr = dest->num_u_points, nc = dest->num_v_points;
  // The mesh must have been sized for exactly the points in the workspace. The product is formed
  // in long so that it is not cut to int before the comparison.
  if (!ws || (long)nr * nc != ws->count) return gdx__Error(GDX_BADDATA);
  for (int k = 0; k < ws->count; k++)
    for (int i = 0; i < 3; i++) dest->mesh_points[k / nc][k % nc][i] = ws->points[k][i];
  return 0;
}

MSG_ID gdx__CopyApproxParms(gdx_rect_mesh *dest) {
  const gdx_approx_ws *ws = gdx__approx_top;
  const int nr = dest->num_u_points, nc = dest->num_v_points;
  // The workspace may hold points without parameters; that is refused before the mesh is written.
  if (!ws || !ws->parms || (long)nr * nc != ws->count) return gdx__Error(GDX_BADDATA);
  for (int k = 0; k < ws->count; k++)
    for (int i = 0; i < 2; i++) dest->mesh_parms[k / nc][k % nc][i] = ws->parms[k][i];
  return 0;
}

// An edge counts as collapsed when the chords along it add up to no more than the point tolerance.
// Summing them, instead of comparing the two ends, keeps a closed ring from passing as a point.
void gdx__GridCollapsedEdges(int u_closed, int v_closed, const gdx__ProjGrid &g, int collapsed[4]) {
  const double tol = MODEL_SPACE_PNT_TOL;
  auto line = [&](int first, int step, int n) {
    double sum = 0.0;
    for (int i = 1; i < n; i++) sum += mth_Distance(3, g.Pt(first + (i - 1) * step), g.Pt(first + i * step));
    return sum <= tol ? 1 : 0;
  };
  collapsed[0] = line(0, 1, g.nc);
  // In a closed direction the last line is the same curve as the first, so its mark is copied.
  collapsed[1] = u_closed ? collapsed[0] : line((g.nr - 1) * g.nc, 1, g.nc);
  collapsed[2] = line(0, g.nc, g.nr);
  // For a 3 x 4 grid this starts at point 3 and visits 3, 7 and 11.
  collapsed[3] = v_closed ? collapsed[2] : line(g.nc - 1, g.nc, g.nr);
}

/* A candidate into its place; a tie goes behind, past the last it falls off. */
static void gdx__Insert(gdx__Starts *s, int K, double u, double v, double d2, int index) {
  int i = 0;
  while (i < s->n && s->d2[i] <= d2) i++;
  if (i >= K) return;
  // The highest slot written. With K = 3 and distances 1, 4, 9, a new 4 goes to slot 2 and
  // replaces the 9, and n stays 3.
  const int last = std::min(s->n, K - 1);
  for (int j = last; j > i; j--) {
    s->uv[j][0] = s->uv[j - 1][0];
    s->uv[j][1] = s->uv[j - 1][1];
    s->d2[j] = s->d2[j - 1];
    s->index[j] = s->index[j - 1];
  }
  s->uv[i][0] = u;
  s->uv[i][1] = v;
  s->d2[i] = d2;
  s->index[i] = index;
  if (s->n < K) s->n++;
}

// There are three searches by grid shape: a single cell gives one start, a strip is searched by
// the segments across it, and a larger grid by its points. In the last case index names the grid
// point; otherwise it ends as -1.
MSG_ID gdx__GridStartCandidates(const void *surface, const gdx__ProjGrid &g, const int collapsed[4],
                                const double P[3], double tol2, int K, gdx__Starts *s) {
  K = std::clamp(K, 1, GDX__MAX_STARTS);
  s->n = 0;
  for (int i = 0; i < GDX__MAX_STARTS; i++) {
    s->d2[i] = DBL_MAX;
    s->index[i] = -1;
  }
  const int nr = g.nr, nc = g.nc, N = g.N;
  MSG_ID st;
  auto lerp = [](double a, double b, double t) { return (1.0 - t) * a + t * b; };
  if (nr == 2 && nc == 2) {
    /* One cell: its four edges, as rows (u fixed) and columns (v fixed). */
    const int ends[4][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}};
    double t[4], d[4];
    int proper[4];
    for (int e = 0; e < 4; e++) t[e] = gdx__Foot(g.Pt(ends[e][0]), g.Pt(ends[e][1]), P, &d[e], &proper[e]);
    const double u0 = g.UV(0)[0], u1 = g.UV(2)[0], v0 = g.UV(0)[1], v1 = g.UV(1)[1];
    double u = 0.0, v = 0.0;
    int e0 = -1;
    // P lies on the line of this edge, so the edge fixes one parameter and the foot ratio gives
    // the other.
    for (int e = 0; e < 4 && e0 < 0; e++)
      if (d[e] < ZERO_TOL) e0 = e;
    if (e0 == 0) u = 0, v = t[0];
    else if (e0 == 1) u = t[1], v = 0;
    else if (e0 == 2) u = 1, v = t[2];
    else if (e0 == 3) u = t[3], v = 1;
    else {
      const bool row_gone = collapsed[0] || collapsed[1], col_gone = collapsed[2] || collapsed[3];
      bool done = false;
      if (!row_gone && !col_gone) {
        // The line joining the feet on the two rows is crossed with the line joining the feet on
        // the two columns. Ratios 0.2 and 0.4 on the rows and 0.5 on both columns meet at u = 0.5,
        // v = 0.3.
        const double p1[2] = {0.0, t[0]}, d1[2] = {1.0, t[2] - t[0]};
        const double p2[2] = {t[1], 0.0}, d2v[2] = {t[3] - t[1], 1.0};
        double a, b, q[2];
        if (!mth_IntersectLines2D(MTH_F_POINT, PARALLEL_LINES_TOL, p1, d1, p2, d2v, &a, &b, q)) {
          u = q[0];
          v = q[1];
          done = true;
        }
      }
      if (!done && !row_gone) {
        // Without a crossing, u leans towards the nearer row: squared distances 1 and 3 give u =
        // 0.25. Collapsed rows have no usable ratio, so the columns take over below.
        u = d[0] + d[2] > 0.0 ? d[0] / (d[0] + d[2]) : 0.0;
        v = lerp(t[0], t[2], u);
      } else if (!done) {
        v = d[1] + d[3] > 0.0 ? d[1] / (d[1] + d[3]) : 0.0;
        u = lerp(t[1], t[3], v);
      }
    }
    // Up to here u and v are ratios within the cell; now they become surface parameters.
    u = lerp(u0, u1, std::clamp(u, 0.0, 1.0));
    v = lerp(v0, v1, std::clamp(v, 0.0, 1.0));
    double d2;
    if ((st = gdx__PointAt(surface, u, v, P, &d2))) return st;
    gdx__Insert(s, K, u, v, d2, -1);
    return 0;
  }
  if (nr == 2 || nc == 2) {
    /* One strip of cells: the segments across it. */
    const bool along_v = nr == 2;
    const int lines = along_v ? nc : nr;
    for (int l = 0; l < lines && !(s->n > 0 && s->d2[0] < tol2); l++) {
      // With two rows the segment joins points l and nc + l and u varies on it; with two columns
      // it joins 2l and 2l + 1 and v varies.
      const int a = along_v ? l : 2 * l, b = along_v ? nc + l : 2 * l + 1;
      int proper;
      double d2;
      double t = gdx__Foot(g.Pt(a), g.Pt(b), P, &d2, &proper);
      // The foot fell off the segment, so the end point replaces it and the distance is taken
      // again.
      if (t < 0.0) {
        t = 0.0;
        d2 = mth_DistanceSq(3, g.Pt(a), P);
      } else if (t > 1.0) {
        t = 1.0;
        d2 = mth_DistanceSq(3, g.Pt(b), P);
      }
      const double u = along_v ? lerp(g.UV(a)[0], g.UV(b)[0], t) : g.UV(a)[0];
      const double v = along_v ? g.UV(a)[1] : lerp(g.UV(a)[1], g.UV(b)[1], t);
      gdx__Insert(s, K, u, v, d2, a);
    }
    for (int c = 0; c < s->n; c++) {
      const int i = s->index[c];
      const int i10 = along_v ? nc + i : i + 2, i01 = i + 1, i11 = along_v ? nc + i + 1 : i + 3;
      // The last segment has no cell after it: with nr = 4 and nc = 2, i = 6 would need point 9 of
      // 8.
      if (i11 < N && (along_v ? i % nc < nc - 1 : true)) {
        double uv[2], d2;
        if ((st = gdx__GridCellStart(i, i10, i01, i11, surface, P, g, uv, &d2))) return st;
        if (d2 < s->d2[c]) {
          s->uv[c][0] = uv[0];
          s->uv[c][1] = uv[1];
          s->d2[c] = d2;
        }
      }
      // The start no longer belongs to a grid point, and gdx__GridNeighbourStart refuses a
      // negative index.
      s->index[c] = -1;
    }
    /* The cells moved the distances: the nearest start is refined first. */
    for (int c = 1; c < s->n; c++)
      for (int j = c; j > 0 && s->d2[j - 1] > s->d2[j]; j--) {
        std::swap(s->uv[j - 1][0], s->uv[j][0]);
        std::swap(s->uv[j - 1][1], s->uv[j][1]);
        std::swap(s->d2[j - 1], s->d2[j]);
      }
    return 0;
  }
  for (int k = 0; k < N && !(s->n > 0 && s->d2[0] < tol2); k++) {
    const int r = k / nc, c = k % nc;
    // Points of a collapsed line nearly coincide and could fill several of the K places with one
    // position. gdx__GridNeighbourStart looks at them again.
    if ((collapsed[2] && c == 0) || (collapsed[3] && c == nc - 1) || (collapsed[0] && r == 0) ||
        (collapsed[1] && r == nr - 1))
      continue;
    gdx__Insert(s, K, g.UV(k)[0], g.UV(k)[1], mth_DistanceSq(3, g.Pt(k), P), k);
  }
  return 0;
}

// The four indices are the corners of one cell: i10 is the neighbour in u, i01 the neighbour in v.
// The start comes from the feet of P on the four edges, and *d2 is measured on the surface.
MSG_ID gdx__GridCellStart(int i00, int i10, int i01, int i11, const void *surface, const double P[3],
                          const gdx__ProjGrid &g, double uv[2], double *d2) {
  const double *a = g.UV(i00), *b = g.UV(i10), *c = g.UV(i01), *d = g.UV(i11);
  double e_ac, e_ab, e_bd, e_cd;
  int p_ac, p_ab, p_bd, p_cd;
  const double t_ac = gdx__Foot(g.Pt(i00), g.Pt(i01), P, &e_ac, &p_ac);
  const double t_ab = gdx__Foot(g.Pt(i00), g.Pt(i10), P, &e_ab, &p_ab);
  const double t_bd = gdx__Foot(g.Pt(i10), g.Pt(i11), P, &e_bd, &p_bd);
  const double t_cd = gdx__Foot(g.Pt(i01), g.Pt(i11), P, &e_cd, &p_cd);
  const double v_ac = a[1] + t_ac * (c[1] - a[1]), u_ab = a[0] + t_ab * (b[0] - a[0]);
  const double v_bd = b[1] + t_bd * (d[1] - b[1]), u_cd = c[0] + t_cd * (d[0] - c[0]);
  double u, v;
  bool done = false;
  if (p_ac && p_bd) {
    if (p_ab && p_cd) {
      const double p1[2] = {a[0], v_ac}, d1[2] = {d[0] - a[0], v_bd - v_ac};
      const double p2[2] = {u_ab, a[1]}, dd[2] = {u_cd - u_ab, d[1] - a[1]};
      double s1, s2, q[2];
      if (!mth_IntersectLines2D(MTH_F_POINT, PARALLEL_LINES_TOL, p1, d1, p2, dd, &s1, &s2, q)) {
        u = q[0];
        v = q[1];
        done = true;
      }
    }
    if (!done) {
      const double w = e_ac + e_bd < ZERO_TOL ? 0.0 : e_ac / (e_ac + e_bd);
      u = a[0] + w * (d[0] - a[0]);
      v = v_ac + w * (v_bd - v_ac);
    }
  } else {
    // An edge running in v has no length, so v is weighted between the two edges running in u
    // instead.
    const double w = e_ab + e_cd < ZERO_TOL ? 0.0 : e_ab / (e_ab + e_cd);
    v = a[1] + w * (d[1] - a[1]);
    u = u_ab + w * (u_cd - u_ab);
  }
  // The feet are not limited to their edges, so the result can lie outside the cell until this
  // brings it back.
  u = std::clamp(u, std::min(a[0], b[0]), std::max(a[0], b[0]));
  v = std::clamp(v, std::min(a[1], c[1]), std::max(a[1], c[1]));
  uv[0] = u;
  uv[1] = v;
  return gdx__PointAt(surface, u, v, P, d2);
}

// Improves on grid point k, whose squared distance comes in as d2. Only uv goes out; it stays at
// the best grid point when no neighbour gives a nearer surface point.
MSG_ID gdx__GridNeighbourStart(const void *surface, const double P[3], int k, double d2,
                               const gdx__ProjGrid &g, const int collapsed[4], double tol2,
                               double uv[2]) {
  const int nr = g.nr, nc = g.nc;
  if (k < 0 || k >= g.N) return gdx__Error(GDX_BADDATA);
  int r = k / nc, c = k % nc;
  uv[0] = g.UV(k)[0];
  uv[1] = g.UV(k)[1];
  /* Points of a collapsed line are no candidates, but may be the foot. */
  const int tries[4] = {collapsed[2] ? r * nc : -1, collapsed[3] ? r * nc + nc - 1 : -1,
                        collapsed[0] ? c : -1, collapsed[1] ? (nr - 1) * nc + c : -1};
  for (int q : tries) {
    if (q < 0) continue;
    const double dq = mth_DistanceSq(3, g.Pt(q), P);
    if (dq < d2) {
      d2 = dq;
      k = q;
      uv[0] = g.UV(q)[0];
      uv[1] = g.UV(q)[1];
    }
  }
  if (d2 < tol2) return 0;
  r = k / nc;
  c = k % nc;
  // A neighbour beyond the border is stood in for by k itself, which toward and the use flags
  // recognise.
  const int up = r > 0 ? k - nc : k, down = r < nr - 1 ? k + nc : k;
  const int left = c > 0 ? k - 1 : k, right = c < nc - 1 ? k + 1 : k;
  auto toward = [&](int n, int comp) {
    if (n == k) return g.UV(k)[comp];
    int proper;
    double e;
    // The ratio runs from the neighbour (0) to k (1), and values beyond either end stop there.
    const double t = gdx__Foot(g.Pt(n), g.Pt(k), P, &e, &proper);
    if (t < 0.0) return g.UV(n)[comp];
    if (t > 1.0) return g.UV(k)[comp];
    return (1.0 - t) * g.UV(n)[comp] + t * g.UV(k)[comp];
  };
  const double u_up = toward(up, 0), u_down = toward(down, 0);
  const double v_left = toward(left, 1), v_right = toward(right, 1);
  // Each entry pairs a u from a row neighbour with a v from a column neighbour, one for each
  // quadrant around k. It is left out when both neighbours are missing, as up and left are at
  // point 0.
  const struct {
    bool use;
    double u, v;
  } tries2[4] = {{up != k || left != k, u_up, v_left},
                 {down != k || left != k, u_down, v_left},
                 {down != k || right != k, u_down, v_right},
                 {up != k || right != k, u_up, v_right}};
  for (const auto &t : tries2) {
    if (!t.use) continue;
    double dt;
    MSG_ID st = gdx__PointAt(surface, t.u, t.v, P, &dt);
    if (st) return st;
    if (dt < d2) {
      d2 = dt;
      uv[0] = t.u;
      uv[1] = t.v;
    }
  }
  return 0;
}

/*
** gdx__nurb_net.cpp -- the working form of the NURB kernels: a knot
** vector with rows of homogeneous control points that share it (one row
** for a curve, one per row or column of a surface), taken from records
** and changed by knot insertion, clamping and cutting.
**
** Every change builds a new net and swaps it in, so the old one stays
** whole until the new one is complete.
*/
#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/nurbs/gdx_nurbs.h"

// A surface is worked on one direction at a time: its control points are laid out as rows along
// that direction, every row is changed with the one shared knot vector, and a transpose turns the
// net for the other direction. Cutting clamps first, then snaps and inserts the cut knots, and
// slices last, because the slice takes only ends whose knots already occur at least degree times.
// The allocator frees the arrays its target holds before making new ones, so a target must hold
// null or arrays it owns.
MSG_ID gdx__NetAlloc(gdx__Net *net, int p, int m, int n, int R) {
  gdx__Free(net->U);
  gdx__Free(net->P);
  net->U = net->P = nullptr;
  net->p = p;
  net->m = m;
  net->n = n;
  net->R = R;
  const size_t points = (size_t)n * (size_t)R;
  // The limit keeps the byte count below at no more than 2^45, so the multiplication cannot wrap.
  if (m < 1 || n < 1 || R < 1 || points > ((size_t)1 << 40)) return gdx__NoMemory();
  net->U = (double *)gdx__Malloc(sizeof(double) * (size_t)m);
  if (net->U) net->P = (double *)gdx__Malloc(4 * sizeof(double) * points);
  if (!net->U || !net->P) {
    gdx__Free(net->U);
    net->U = nullptr;
    return gdx__NoMemory();
  }
  return 0;
}

// Only counts and pointers change hands, so this cannot fail, but a pointer taken earlier from
// a->U or a row of a now points into b.
void gdx__NetSwap(gdx__Net *a, gdx__Net *b) {
  std::swap(a->p, b->p);
  std::swap(a->m, b->m);
  std::swap(a->n, b->n);
  std::swap(a->R, b->R);
  std::swap(a->U, b->U);
  std::swap(a->P, b->P);
}

MSG_ID gdx__NetFromCurve(const gdx_nurb_curve *c, gdx__Net *net) {
  MSG_ID st = gdx__NetAlloc(net, c->degree, c->num_of_knots, c->num_of_ctrl_pts, 1);
  if (st) return st;
  std::memcpy(net->U, c->knots, sizeof(double) * (size_t)net->m);
  std::memcpy(net->P, c->ctrl_pts, 4 * sizeof(double) * (size_t)net->n);
  return 0;
}

MSG_ID gdx__NetFromSurf(const gdx_nurb_surf *s, int v_dir, gdx__Net *net) {
  const int nu = s->num_of_u_ctrl_pts, nv = s->num_of_v_ctrl_pts;
  MSG_ID st = v_dir ? gdx__NetAlloc(net, s->v_degree, s->num_of_v_knots, nv, nu)
                    : gdx__NetAlloc(net, s->u_degree, s->num_of_u_knots, nu, nv);
  if (st) return st;
  std::memcpy(net->U, v_dir ? s->v_knots : s->u_knots, sizeof(double) * (size_t)net->m);
  for (int j = 0; j < nv; j++) {
    if (!v_dir) {
      std::memcpy(net->Row(j), s->ctrl_pts[j], 4 * sizeof(double) * (size_t)nu);
      continue;
    }
    // Row i gathers point i of each control row, so it runs along v.
    for (int i = 0; i < nu; i++)
      std::memcpy(net->Row(i) + 4 * (size_t)j, s->ctrl_pts[j] + 4 * (size_t)i, 4 * sizeof(double));
  }
  return 0;
}

// The arguments p, m and U describe the other direction, and m must be net->R + p + 1. A net of 6
// rows of 5 points becomes 5 rows of 6.
MSG_ID gdx__NetTranspose(const gdx__Net *net, int p, int m, const double *U, gdx__Net *out) {
  MSG_ID st = gdx__NetAlloc(out, p, m, net->R, net->n);
  if (st) return st;
  std::memcpy(out->U, U, sizeof(double) * (size_t)m);
  for (int r = 0; r < net->R; r++)
    for (int i = 0; i < net->n; i++)
      std::memcpy(out->Row(i) + 4 * (size_t)r, net->Row(r) + 4 * (size_t)i, 4 * sizeof(double));
  return 0;
}

/* A curve record that shows one row of the net (nothing allocated). */
static gdx_nurb_curve gdx__RowView(const gdx__Net *net, int r) {
  gdx_nurb_curve v{};
  v.hdr.dtf = GDX_NURB_CURVE;
  v.degree = net->p;
  v.order = net->p + 1;
  v.num_of_knots = net->m;
  v.num_of_ctrl_pts = net->n;
  v.knots = net->U;
  v.ctrl_pts = net->Row(r);
  return v;
}

MSG_ID gdx__NetInsertKnot(gdx__Net *net, double u, int r, int *mult) {
  const int p = net->p, m = net->m, n = net->n;
  int k, s;
  // A value within KNOT_TOL of a knot becomes that knot, so its multiplicity grows instead of a
  // near twin appearing beside it.
  MSG_ID st = gdx__SnapToKnot(net->U, m, p, &u, &k, &s);
  if (st) return st;
  // Multiplicity stops at the degree: with p = 3, s = 1 and r = 3, only 2 copies go in.
  if (s + r > p) r = p - s;
  if (r < 1) {
    *mult = s;
    return 0;
  }
  gdx__Net out;
  if ((st = gdx__NetAlloc(&out, p, m + r, n + r, net->R))) return st;
  // Index k is the last knot not above u, so copies placed after it keep the vector
  // non-decreasing.
  for (int i = 0; i <= k; i++) out.U[i] = net->U[i];
  for (int i = 1; i <= r; i++) out.U[k + i] = u;
  for (int i = k + 1; i < m; i++) out.U[i + r] = net->U[i];
  for (int row = 0; row < net->R; row++) {
    const gdx_nurb_curve view = gdx__RowView(net, row);
    if ((st = gdx__ComputeInsertedCtrlPnts(0, &view, u, k, r, out.Row(row)))) return st;
  }
  gdx__NetSwap(net, &out);
  *mult = s + r;
  return 0;
}

MSG_ID gdx__NetClamp(gdx__Net *net) {
  const int p = net->p;
  MSG_ID st;
  int lo, hi, mult;

  /* The start: the run holding U[p] raised to p copies, then every knot
  ** before it and every control point no span uses dropped. */
  gdx__KnotRun(net->U, net->m, p, &lo, &hi);
  if (!(lo == 0 && hi == p)) {
    const double a = net->U[p];
    // With p = 3 and a single knot at index 3, r is 2, hi becomes 5, and the first 2 control
    // points are dropped.
    const int r = p - (hi - lo + 1);
    if (r > 0) {
      if ((st = gdx__NetInsertKnot(net, a, r, &mult))) return st;
      hi += r;
    }
    const int drop = hi - p;
    gdx__Net out;
    if ((st = gdx__NetAlloc(&out, p, net->m - drop, net->n - drop, net->R))) return st;
    for (int i = 0; i <= p; i++) out.U[i] = a;
    std::memcpy(out.U + p + 1, net->U + hi + 1, sizeof(double) * (size_t)(net->m - hi - 1));
    for (int row = 0; row < net->R; row++)
      std::memcpy(out.Row(row), net->Row(row) + 4 * (size_t)drop,
                  4 * sizeof(double) * (size_t)out.n);
    gdx__NetSwap(net, &out);
  }

  /* The end: the same with the run holding U[n]. */
  int n = net->n;
  gdx__KnotRun(net->U, net->m, n, &lo, &hi);
  if (!(lo == n && hi == net->m - 1)) {
    const double b = net->U[n];
    const int r = p - (hi - lo + 1);
    if (r > 0 && (st = gdx__NetInsertKnot(net, b, r, &mult))) return st;
    gdx__Net out;
    // Insertion puts its copies behind the run, so lo still marks the run's first knot and is also
    // the number of control points kept.
    if ((st = gdx__NetAlloc(&out, p, lo + p + 1, lo, net->R))) return st;
    std::memcpy(out.U, net->U, sizeof(double) * (size_t)lo);
    for (int i = 0; i <= p; i++) out.U[lo + i] = b;
    for (int row = 0; row < net->R; row++)
      std::memcpy(out.Row(row), net->Row(row), 4 * sizeof(double) * (size_t)lo);
    gdx__NetSwap(net, &out);
  }
  return 0;
}

// Both ends are matched by exact equality, so callers must pass values already snapped to knots.
// The last copy of a and the first copy of b bound the piece.
MSG_ID gdx__NetSlice(gdx__Net *net, double a, double b) {
  const int p = net->p, m = net->m;
  int b0 = -1, a1 = -1;
  for (int i = 0; i < m; i++) {
    if (net->U[i] == a) b0 = i;
    if (net->U[i] == b && a1 < 0) a1 = i;
  }
  int lo, hi;
  if (b0 < p || a1 < 0 || a1 > net->n || b0 >= a1) return gdx__Error(GDX_BADDATA);
  gdx__KnotRun(net->U, m, b0, &lo, &hi);
  if (hi - lo + 1 < p) return gdx__Error(GDX_BADDATA);
  gdx__KnotRun(net->U, m, a1, &lo, &hi);
  if (hi - lo + 1 < p) return gdx__Error(GDX_BADDATA);
  // For p = 2, knots 0 0 0 1 1 2 2 2, a = 1 and b = 2: b0 = 4, a1 = 5, so 3 points are kept,
  // starting at point 2.
  const int n2 = a1 - b0 + p;
  gdx__Net out;
  MSG_ID st = gdx__NetAlloc(&out, p, n2 + p + 1, n2, net->R);
  if (st) return st;
  for (int i = 0; i <= p; i++) {
    out.U[i] = a;
    out.U[n2 + i] = b;
  }
  for (int i = b0 + 1; i < a1; i++) out.U[p + i - b0] = net->U[i];
  for (int row = 0; row < net->R; row++)
    std::memcpy(out.Row(row), net->Row(row) + 4 * (size_t)(b0 - p),
                4 * sizeof(double) * (size_t)n2);
  gdx__NetSwap(net, &out);
  return 0;
}

MSG_ID gdx__NetCut(gdx__Net *net, double t0, double t1, int *changed) {
  *changed = 0;
  MSG_ID st = gdx__NetClamp(net);
  if (st) return st;
  const double tol = KNOT_TOL;
  double a = net->U[0], b = net->U[net->m - 1];
  // This code is returned without being issued here; gdx__SubNurbSurf issues it with the surface's
  // tag.
  if (!std::isfinite(t0) || !std::isfinite(t1) || t1 <= t0 + tol || t0 < a - tol || t1 > b + tol)
    return GDX_BADSUBPARMS;
  const int p = net->p;
  int k, s, mult, cut = 0;
  if (std::fabs(t0 - a) > tol) {
    a = t0;
    // Insertion snaps only its own copy of the value, so a is snapped here as well for the slice
    // to find it.
    if ((st = gdx__SnapToKnot(net->U, net->m, p, &a, &k, &s)) ||
        (st = gdx__NetInsertKnot(net, a, p, &mult)))
      return st;
    cut = 1;
  }
  b = net->U[net->m - 1];
  if (std::fabs(t1 - b) > tol) {
    b = t1;
    if ((st = gdx__SnapToKnot(net->U, net->m, p, &b, &k, &s)) ||
        (st = gdx__NetInsertKnot(net, b, p, &mult)))
      return st;
    cut = 1;
  }
  // Cuts further apart than the tolerance can still snap to one knot: 0.9 tolerances either side
  // of it are 1.8 apart, yet both land on it.
  if (!(a < b)) return GDX_BADSUBPARMS;
  if (cut && (st = gdx__NetSlice(net, a, b))) return st;
  *changed = cut;
  return 0;
}

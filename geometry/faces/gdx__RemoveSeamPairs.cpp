/*
** gdx__RemoveSeamPairs.cpp -- the edge uses of a curve bounded surface's
** boundaries that run both ways along one seam taken out: each use
** sampled at its start, middle and end, pairs of opposite sense on the
** same points removed, and the uses left chained end to start into new
** boundaries (closed when a chain comes back to its start).
*/
#include <algorithm>
#include <cmath>

#include "geometry/cbs/gdx_loop.h"
#include "geometry/faces/gdx_face.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

namespace {

/* One edge use of a boundary: its samples at normalised 0, 0.5 and 1 of
** the edge curve. */
struct Use {
  MDA_PTR edge_curve;
  MDA_PTR owner; /* of its boundary */
  double P[3][3];
  char sense;
  char matched;
  char chained;
};

const double *Start(const Use &u) { return u.sense ? u.P[0] : u.P[2]; }
const double *End(const Use &u) { return u.sense ? u.P[2] : u.P[0]; }

/* The samples of one edge curve: its model-space curve, or else its
** parameter curve on the surface of its first face entry. */
MSG_ID Sample(MDA_PTR edge_curve, double P[3][3]) {
  void *rec;
  MSG_ID st = gdx__LockTopology(edge_curve, GDX_EDGE_CURVE, &rec);
  if (st) return st;
  const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
  const double s[3] = {0.0, 0.5, 1.0};
  if (!MDA_PTR_IS_NULL(e->mod_curve)) {
    for (int k = 0; !st && k < 3; k++) {
      gdx_point Q;
      if (!(st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, e->mod_curve, s[k], 0, &Q)))
        for (int c = 0; c < 3; c++) P[k][c] = Q[c];
    }
  } else if (e->num_faces < 1 || MDA_PTR_IS_NULL(e->faces[0].parm)) {
    st = gdx__Error(GDX_EC_MISSING_MOD_CURVE);
  } else {
    double r[4], t[2], uv[2];
    st = gdx_GetSurfaceParmRange(0, e->faces[0].surf, r);
    if (!st) st = gdx_GetCurveParmRange(0, e->faces[0].parm, t);
    for (int k = 0; !st && k < 3; k++)
      st = gdx__EvalCurveOnSurf(0, e->faces[0].surf, r, e->faces[0].parm, gdx__MapNormalised(s[k], t[0], t[1]),
                                uv, P[k]);
  }
  MSG_ID un = gdx__UnlockEntity(edge_curve, "gdx__RemoveSeamPairs", __LINE__);
  return st ? st : un;
}

bool Near(const double *a, const double *b) { return mth_Distance(3, a, b) <= MODEL_SPACE_PNT_TOL; }

/* Marks the seam pairs: uses of opposite sense whose samples coincide
** one by one.  Candidates are found among the uses whose middles lie
** within the tolerance in x (sorted), so a boundary of many uses is not
** compared with itself pair by pair. */
void MatchPairs(Use *u, int n, int *order) {
  for (int i = 0; i < n; i++) order[i] = i;
  std::sort(order, order + n, [&](int a, int b) { return u[a].P[1][0] < u[b].P[1][0]; });
  const double tol = MODEL_SPACE_PNT_TOL;
  for (int i = 0; i < n; i++) {
    Use &a = u[order[i]];
    for (int j = i + 1; !a.matched && j < n && u[order[j]].P[1][0] - a.P[1][0] <= tol; j++) {
      Use &b = u[order[j]];
      if (b.matched || b.sense == a.sense) continue;
      if (Near(a.P[0], b.P[0]) && Near(a.P[1], b.P[1]) && Near(a.P[2], b.P[2])) a.matched = b.matched = 1;
    }
  }
}

/* The next use of a chain whose free end is at P: the use after `last` in
** boundary order when it starts there, else any free use that does
** (binary search among the free uses sorted by the x of their starts). */
int NextUse(Use *u, int n, const int *by_start, int last, const double *P) {
  const double tol = MODEL_SPACE_PNT_TOL;
  const int after = last + 1;
  if (after < n && !u[after].matched && !u[after].chained && Near(Start(u[after]), P)) return after;
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (Start(u[by_start[mid]])[0] < P[0] - tol)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (int k = lo; k < n && Start(u[by_start[k]])[0] <= P[0] + tol; k++) {
    const Use &w = u[by_start[k]];
    if (!w.matched && !w.chained && Near(Start(w), P)) return by_start[k];
  }
  return -1;
}

/* One new boundary of the chain's uses, stored; the member edge curves
** stay shared with the old boundaries until those go. */
MSG_ID StoreChain(int model, const Use *u, const int *chain, int len, int closed, MDA_PTR *out) {
  gdx_comp_edge_curve *c;
  MSG_ID st = gdx__NewCompEdgeRecord(model, u[chain[0]].owner, len, &c);
  if (st) return st;
  for (int k = 0; k < len; k++) c->surf_curves[k] = {u[chain[k]].sense, u[chain[k]].edge_curve};
  c->num_of_edge_curves = len;
  c->closed = (char)closed;
  st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CreatePointer(MDA_CREATE_BACKPTRS, c, out);
  if (st) gdx__FreeRecord(c);
  return st;
}

struct Tables {
  Use *uses = nullptr;
  int *order = nullptr, *chain = nullptr;
  MDA_PTR *made = nullptr;
  int made_count = 0;
  ~Tables() {
    for (int i = 0; i < made_count; i++) gdx__DeleteBoundary(made[i]);
    gdx__Free(uses);
    gdx__Free(order);
    gdx__Free(chain);
    gdx__Free(made);
  }
};

}  // namespace

MSG_ID gdx__RemoveSeamPairs(int model, gdx_curve_bounded_surf *cbs) {
  const int nb = cbs->num_of_bounds;
  int n = 0;
  MSG_ID st = 0;
  for (int b = 0; !st && b < nb; b++) {
    void *rec;
    if ((st = gdx__LockTopology(cbs->comp_edge_curve[b], GDX_COMP_EDGE_CURVE, &rec))) return st;
    n += ((const gdx_comp_edge_curve *)rec)->num_of_edge_curves;
    st = gdx__UnlockEntity(cbs->comp_edge_curve[b], "gdx__RemoveSeamPairs", __LINE__);
  }
  if (st || n == 0) return st;
  Tables t;
  t.uses = (Use *)gdx__Calloc((size_t)n, sizeof(Use));
  t.order = (int *)gdx__Malloc(sizeof(int) * (size_t)n);
  t.chain = (int *)gdx__Malloc(sizeof(int) * (size_t)n);
  t.made = (MDA_PTR *)gdx__Malloc(sizeof(MDA_PTR) * (size_t)n);
  if (!t.uses || !t.order || !t.chain || !t.made) return gdx__NoMemory();
  Use *u = t.uses;
  int k = 0;
  for (int b = 0; !st && b < nb; b++) {
    void *rec;
    if ((st = mda_LockEntity(0, cbs->comp_edge_curve[b], &rec))) return st;
    const gdx_comp_edge_curve *c = (const gdx_comp_edge_curve *)rec;
    for (int i = 0; !st && i < c->num_of_edge_curves && k < n; i++, k++) {
      u[k].edge_curve = c->surf_curves[i].edge_curve;
      u[k].owner = c->hdr.owner;
      u[k].sense = c->surf_curves[i].sense ? 1 : 0;
      st = Sample(u[k].edge_curve, u[k].P);
    }
    MSG_ID un = gdx__UnlockEntity(cbs->comp_edge_curve[b], "gdx__RemoveSeamPairs", __LINE__);
    if (!st) st = un;
  }
  if (st) return st;
  MatchPairs(u, n, t.order);
  bool all = true;
  for (int i = 0; i < n; i++) all = all && u[i].matched;

  if (!all) {
    /* Free uses by the x of their starts, for the chain search. */
    for (int i = 0; i < n; i++) t.order[i] = i;
    std::sort(t.order, t.order + n, [&](int a, int b) { return Start(u[a])[0] < Start(u[b])[0]; });
    for (int first = 0; first < n; first++) {
      if (u[first].matched || u[first].chained) continue;
      int len = 0, last = first, closed = 0;
      u[first].chained = 1;
      t.chain[len++] = first;
      while (!(closed = Near(End(u[last]), Start(u[first])))) {
        const int next = NextUse(u, n, t.order, last, End(u[last]));
        if (next < 0) break;
        u[next].chained = 1;
        t.chain[len++] = last = next;
      }
      if ((st = StoreChain(model, u, t.chain, len, closed, &t.made[t.made_count]))) return st;
      t.made_count++;
    }
    if (t.made_count > nb &&
        (st = gdx__InjectFailure() ? gdx__NoMemory()
                                   : mda_ReallocMemory(0, cbs, cbs->comp_edge_curve,
                                                       sizeof(MDA_PTR) * (uint32_t)t.made_count, &cbs->comp_edge_curve)))
      return st;
  }
  /* The old boundaries go with the seam uses only they hold. */
  for (int b = 0; b < nb; b++) {
    const MSG_ID e = gdx__DeleteBoundary(cbs->comp_edge_curve[b]);
    if (!st) st = e;
    cbs->comp_edge_curve[b] = MDA_NULL_PTR;
  }
  for (int i = 0; i < t.made_count; i++) cbs->comp_edge_curve[i] = t.made[i];
  cbs->num_of_bounds = t.made_count;
  t.made_count = 0;
  cbs->first_is_outer = 0;
  if (all) cbs->implicit_outer = 1;
  return st;
}

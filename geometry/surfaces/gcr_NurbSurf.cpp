/*
** gcr_NurbSurf.cpp -- makes a NURB surface from its control rows and
** (optionally) knots and bounds: weights checked and made plain where
** they are all equal, default knots, closure, and knots snapped, clamped
** and cleaned against the bounds.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

MSG_ID gdx__DropExcessKnots(gdx_nurb_surf *s, int which, int *changed);

/* Knots of one direction: the given ones, or order zeros, then 1, 2, ...
** each degree times, then order copies of the next value, every write
** inside the vector. */
static void gcr__DefaultKnots(double *k, int nk, int p) {
  const int order = p + 1;
  int w = 0;
  for (; w < order && w < nk; w++) k[w] = 0.0;
  double value = 1.0;
  while (w < nk - order) {
    for (int r = 0; r < p && w < nk - order; r++) k[w++] = value;
    value += 1.0;
  }
  for (; w < nk; w++) k[w] = value;
}

/* One direction the evaluation accepts, with its bounds inside the knots
** (a quiet check: nothing is posted). */
static bool gcr__DirEvaluable(int p, int n, const double *U, const double *b) {
  if (p < 1 || n < p + 1) return false;
  const double tol = PARM_SPACE_PNT_TOL;
  return U[p] < U[n] && b[0] >= U[p] - tol && b[1] <= U[n] + tol && b[0] <= b[1];
}

static bool gcr__Evaluable(const gdx_nurb_surf *s) {
  return gcr__DirEvaluable(s->u_degree, s->num_of_u_ctrl_pts, s->u_knots, s->u_bounds) &&
         gcr__DirEvaluable(s->v_degree, s->num_of_v_ctrl_pts, s->v_knots, s->v_bounds);
}

static bool gcr__KnotsSound(const double *k, int nk) {
  bool ok = std::isfinite(k[0]);
  for (int i = 1; i < nk; i++) ok &= std::isfinite(k[i]) && k[i - 1] <= k[i];
  return ok;
}

MSG_ID gcr_NurbSurf(int flags, MDA_PTR owner, int u_degree, int v_degree, int type, int num_u,
                    int num_v, double **ctrl_rows, double *u_knots, double *v_knots,
                    const double u_bounds[2], const double v_bounds[2], int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  const bool check = !(flags & GCR_NO_CHECK);
  MSG_ID st = gcr__CheckModel(flags, model);
  if (!st && (u_degree > GDX__MAX_DEGREE || v_degree > GDX__MAX_DEGREE))
    st = msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (!st && check) {
    if (u_degree < 1) st = gcr__Error(GCR_NURB_U_DEGREE);
    else if (v_degree < 1) st = gcr__Error(GCR_NURB_V_DEGREE);
    else if (num_u < 2) st = gcr__Error(GCR_NURB_U_CTRL_PNTS);
    else if (num_v < 2) st = gcr__Error(GCR_NURB_V_CTRL_PNTS);
  }
  const int nuk = u_degree + num_u + 1, nvk = v_degree + num_v + 1;
  const size_t npts = (size_t)(num_u > 0 ? num_u : 0) * (size_t)(num_v > 0 ? num_v : 0);
  if (!st && (u_degree < 0 || v_degree < 0 || num_u < 1 || num_v < 1 || npts > 0x3FFFFFF ||
              !gcr__BlockHolds(ctrl_rows, true, 4 * sizeof(double) * npts) ||
              (u_knots && !gcr__BlockHolds(u_knots, false, sizeof(double) * (size_t)nuk)) ||
              (v_knots && !gcr__BlockHolds(v_knots, false, sizeof(double) * (size_t)nvk)) ||
              !gcr__Finite((int)(4 * npts), ctrl_rows[0]) ||
              (u_knots && !gcr__KnotsSound(u_knots, nuk)) || (v_knots && !gcr__KnotsSound(v_knots, nvk)) ||
              (u_bounds && !gcr__Finite(2, u_bounds)) || (v_bounds && !gcr__Finite(2, v_bounds))))
    st = gcr__Error(GCR_INVALID_ARG);
  /* Weights, always: positive, and made plain when all equal. */
  int rational = 0;
  if (!st) {
    const double *P = ctrl_rows[0], w0 = P[3];
    for (size_t i = 0; i < npts && !st; i++) {
      if (!(P[4 * i + 3] > 0.0)) st = gcr__Error(GCR_NURB_WEIGHT_ZERO);
      if (std::fabs(P[4 * i + 3] - w0) > ZERO_TOL) rational = 1;
    }
  }
  void *rec = nullptr;
  if (!st) st = gcr__NewRecord(model, GDX_NURB_SURF, &rec);
  if (st) {
    if (ctrl_rows) mda_FreeSubMemory(MDA_SUBMEM_ARRAY, nullptr, ctrl_rows);
    if (u_knots) mda_FreeMemory(0, u_knots);
    if (v_knots) mda_FreeMemory(0, v_knots);
    return st;
  }
  gdx_nurb_surf *s = (gdx_nurb_surf *)rec;
  const bool knots_given = u_knots || v_knots;
  /* The record takes every block over; from here a failure frees it with
  ** them. */
  mda_AddMemory(1, s, ctrl_rows, &s->ctrl_pts);
  if (u_knots) mda_AddMemory(0, s, u_knots, &s->u_knots);
  if (v_knots) mda_AddMemory(0, s, v_knots, &s->v_knots);
  auto fail = [&](MSG_ID why) {
    gcr__Discard(s, "gcr_NurbSurf", __LINE__);
    return why;
  };
  s->type = (char)(type >= 0 && type <= 12 ? type : 0);
  s->u_degree = u_degree;
  s->v_degree = v_degree;
  s->num_of_u_ctrl_pts = num_u;
  s->num_of_v_ctrl_pts = num_v;
  s->num_of_u_knots = nuk;
  s->num_of_v_knots = nvk;
  s->u_order = u_degree + 1;
  s->v_order = v_degree + 1;
  s->u_coords = 4 * num_u;
  s->rational = (char)rational;
  if (!rational) {
    double *P = s->ctrl_pts[0];
    const double w = P[3];
    if (w != 1.0)
      for (size_t i = 0; i < npts; i++) {
        for (int c = 0; c < 3; c++) P[4 * i + c] /= w;
        P[4 * i + 3] = 1.0;
      }
  }
  if (!u_knots) {
    if (gdx__InjectFailure()) return fail(gdx__NoMemory());
    if ((st = mda_AllocMemory(0, s, (uint32_t)(sizeof(double) * nuk), &s->u_knots))) return fail(st);
    gcr__DefaultKnots(s->u_knots, nuk, u_degree);
  }
  if (!v_knots) {
    if (gdx__InjectFailure()) return fail(gdx__NoMemory());
    if ((st = mda_AllocMemory(0, s, (uint32_t)(sizeof(double) * nvk), &s->v_knots))) return fail(st);
    gcr__DefaultKnots(s->v_knots, nvk, v_degree);
  }
  for (int i = 0; i < 2; i++) {
    s->u_bounds[i] = u_bounds ? u_bounds[i] : s->u_knots[i ? nuk - u_degree - 1 : u_degree];
    s->v_bounds[i] = v_bounds ? v_bounds[i] : s->v_knots[i ? nvk - v_degree - 1 : v_degree];
  }
  if (check && knots_given) {
    int changed = 0;
    gdx__SnapKnots(s->num_of_u_knots, s->u_knots, s->u_bounds, KNOT_TOL, &changed);
    gdx__SnapKnots(s->num_of_v_knots, s->v_knots, s->v_bounds, KNOT_TOL, &changed);
    if (changed) msg_Issue(0, GCR_ILLEGAL_KNOT_MULT, GDX__ERROR);
    if ((st = gdx__TrimNurbSurfKnots(s, &changed))) return fail(st);
    if (changed) msg_Issue(0, GCR_ILLEGAL_KNOT_MULT, GDX__ERROR);
    for (int which = 0; which <= 1; which++) {
      if ((st = gdx__DropExcessKnots(s, which, &changed))) return fail(st);
      if (changed) msg_Issue(0, GCR_ILLEGAL_KNOT_MULT, GDX__ERROR);
    }
  }
  /* Closure, on the cleaned knots: a record the evaluation refuses (fewer
  ** points than its order, bounds outside its knots) is left open. */
  s->u_closed = s->v_closed = 0;
  if (gcr__Evaluable(s) && (st = gdx__SetNurbSurfClosedFlags(0, s, MODEL_SPACE_PNT_TOL))) return fail(st);
  s->u_periodic = s->u_closed && s->u_knots[0] != s->u_bounds[0];
  s->v_periodic = s->v_closed && s->v_knots[0] != s->v_bounds[0];
  return gcr__Store(0, s, owner, out, "gcr_NurbSurf", __LINE__);
}

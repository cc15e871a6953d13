/*
** gcr_NurbCurve.cpp -- makes a NURB curve from the knot and control-point
** blocks it takes over: weights checked and made plain where they are all
** equal, bounds, the knot vector cleaned against the bounds, plane and
** closure.
*/
#include <cmath>
#include <cstdint>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

#define GCR__MAX_CTRL_PNTS 0x3FFFFFF

static bool gcr__KnotsAscend(const double *k, int nk) {
  bool ok = std::isfinite(k[0]);
  for (int i = 1; i < nk; i++) ok &= std::isfinite(k[i]) && k[i - 1] <= k[i];
  return ok;
}

/* What the evaluators accept (a quiet check: nothing is posted). */
static bool gcr__Evaluable(const gdx_nurb_curve *c) {
  const int p = c->degree, n = c->num_of_ctrl_pts;
  if (p < 1 || p > GDX__MAX_DEGREE || n < p + 1) return false;
  const double *U = c->knots, tol = PARM_SPACE_PNT_TOL;
  return U[p] < U[n] && c->bounds[0] >= U[p] - tol && c->bounds[1] <= U[n] + tol &&
         c->bounds[0] <= c->bounds[1];
}

/* Not clamped at an end: the first p + 1 or the last p + 1 knots differ. */
static int gcr__Periodic(const double *U, int K, int p) {
  bool open = false;
  for (int i = 1; i <= p; i++) open |= U[i] != U[0];
  for (int i = K - p - 1; i <= K - 2; i++) open |= U[i] != U[K - 1];
  return open;
}

MSG_ID gcr_NurbCurve(int flags, MDA_PTR owner, int form, int degree, int num_ctrl, double *knots,
                     double *ctrl_pts, const double bounds[2], int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  const bool check = !(flags & GCR_NO_CHECK);
  MSG_ID st = gcr__CheckModel(flags, model);
  if (!st && degree > GDX__MAX_DEGREE) st = msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (!st && check) {
    if (degree < 1) st = gcr__Error(GCR_NURB_DEGREE);
    else if (num_ctrl < 2 || num_ctrl <= degree) st = gcr__Error(GCR_NURB_CTRL_PNTS);
  }
  /* The blocks must hold what the counts say, and hold numbers. */
  const int nk = num_ctrl + degree + 1;
  if (!st && (degree < 0 || num_ctrl < 1 || num_ctrl > GCR__MAX_CTRL_PNTS ||
              !gcr__BlockHolds(knots, false, sizeof(double) * (size_t)nk) ||
              !gcr__BlockHolds(ctrl_pts, false, 4 * sizeof(double) * (size_t)num_ctrl) ||
              !gcr__KnotsAscend(knots, nk) || !gcr__Finite(4 * num_ctrl, ctrl_pts) ||
              (bounds && !gcr__Finite(2, bounds))))
    st = gcr__Error(GCR_INVALID_ARG);
  /* A parameter range of some length, from the bounds or the knots. */
  if (!st && check && !(bounds ? bounds[0] < bounds[1] : knots[degree] < knots[num_ctrl]))
    st = gcr__Error(GCR_INVALID_ARG);
  /* Weights, always: positive, and made plain where they are all equal. */
  int rational = 0;
  for (int i = 0; !st && i < num_ctrl; i++) {
    const double w = ctrl_pts[4 * (size_t)i + 3];
    if (!(w > 0.0)) st = gcr__Error(GCR_NURB_WEIGHT_ZERO);
    if (std::fabs(w - ctrl_pts[3]) > ZERO_TOL) rational = 1;
  }
  void *rec = nullptr;
  if (!st) st = gcr__NewRecord(model, GDX_NURB_CURVE, &rec);
  if (st) {
    if (knots) mda_FreeMemory(0, knots);
    if (ctrl_pts && ctrl_pts != knots) mda_FreeMemory(0, ctrl_pts);
    return st;
  }
  gdx_nurb_curve *c = (gdx_nurb_curve *)rec;
  auto fail = [&](MSG_ID why) {
    const MSG_ID clean = gcr__Discard(c, "gcr_NurbCurve", __LINE__);
    return clean ? clean : why;
  };
  if ((st = mda_AddMemory(0, c, knots, &c->knots))) {
    if (ctrl_pts != knots) mda_FreeMemory(0, ctrl_pts);
    mda_FreeMemory(0, knots);
    return fail(st);
  }
  /* From here a failure frees the blocks with the record. */
  if ((st = mda_AddMemory(0, c, ctrl_pts, &c->ctrl_pts))) return fail(st);
  c->type = (char)(form >= 0 && form <= 127 ? form : 0);
  c->degree = degree;
  c->order = degree + 1;
  c->num_of_ctrl_pts = num_ctrl;
  c->num_of_knots = nk;
  c->rational = (char)rational;
  const double w = c->ctrl_pts[3];
  if (!rational && w != 1.0)
    for (int i = 0; i < num_ctrl; i++) {
      double *q = c->ctrl_pts + 4 * (size_t)i;
      for (int k = 0; k < 3; k++) q[k] /= w;
      q[3] = 1.0;
    }
  c->bounds[0] = bounds ? bounds[0] : c->knots[degree];
  c->bounds[1] = bounds ? bounds[1] : c->knots[num_ctrl];
  if (check) {
    int changed = 0;
    gdx__SnapKnots(c->num_of_knots, c->knots, c->bounds, KNOT_TOL, &changed);
    if (changed) msg_Issue(0, GCR_ILLEGAL_KNOT_MULT, GDX__ERROR);
    if ((st = gcr__ClampToBounds(c, &changed))) return fail(st);
    if (changed) msg_Issue(0, GCR_ILLEGAL_KNOT_MULT, GDX__ERROR);
    int limited = 0, joined = 0;
    if ((st = gcr__LimitEndKnots(c, &limited)) || (st = gcr__ReduceInteriorKnots(c, &joined)))
      return fail(st);
    if (limited || joined) msg_Issue(0, GCR_ILLEGAL_KNOT_MULT, GDX__ERROR);
  }
  /* Periodic from the knots as cleaned: a vector that snapping made
  ** clamped is clamped. */
  c->periodic = (char)gcr__Periodic(c->knots, c->num_of_knots, degree);
  /* Plane and closure of a record the evaluators take; one they refuse
  ** (made under GCR_NO_CHECK) is left open and not planar. */
  if (gcr__Evaluable(c)) {
    const double tol = (flags & GCR_NURB_PARM_CLOSED) ? PARM_SPACE_PNT_TOL : MODEL_SPACE_PNT_TOL;
    if ((st = gdx__NurbCurvePlaneFlags(0, c, COPLANAR_TOL)) || (st = gdx__NurbCurveClosedFlag(0, c, tol)))
      return fail(st);
  }
  return gcr__Store(0, c, owner, out, "gcr_NurbCurve", __LINE__);
}

/*
** txli_convspline.cpp -- a SPLINE record as a NURB curve of the geometry
** library: its control points, weights and knots as they stand, or the
** cubic through its fit points with its end tangents (or, where the file
** gives none, the ends that follow from the points).
**
** The record comes from an untrusted file, so everything the curve needs
** is checked before any array is read or sized: a degree of at least 1,
** at least n + p + 1 knots, finite, never decreasing and spanning a
** range, finite control points and weights.  A record that fails is
** reported at once with TXLI_NOT_TRANSLATED (what is wrong, the pointer)
** and that id is returned; degrees above the library's limit and weights
** that are not positive are left to the constructor, whose own messages
** come back unchanged.
*/
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "geometry/gdx.h"
#include "input/txli_conv.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

/* Why a record is refused, printed at once; its id is the status. */
static MSG_ID txli__SplineRefused(MDA_PTR record, const char *why)
{
  return msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_TRANSLATED, MSG_ERROR, "Spline", why,
                        (int)record);
}

static bool txli__AllFinite(const double *v, size_t n)
{
  for (size_t i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

/* The checks of a control-point SPLINE; 0 or the refusal reported. */
static MSG_ID txli__CheckControlSpline(MDA_PTR record, const txl_SplineRec *s)
{
  char why[200];
  const int64_t n = s->ctrl_count, p = s->degree;
  if (p < 1) {
    snprintf(why, sizeof why, "its degree %" PRId64 " is below 1.", p);
    return txli__SplineRefused(record, why);
  }
  const int64_t need = n + p + 1;
  if (!s->knots || s->knot_count < need) {
    snprintf(why, sizeof why,
             "it has %d knots where its %" PRId64 " control points of degree %" PRId64
             " need %" PRId64 ".",
             s->knot_count, n, p, need);
    return txli__SplineRefused(record, why);
  }
  const double *k = s->knots;
  for (int64_t i = 0; i < need; i++) {
    if (!std::isfinite(k[i])) {
      snprintf(why, sizeof why, "its knot %" PRId64 " is not a number.", i + 1);
      return txli__SplineRefused(record, why);
    }
    if (i > 0 && k[i] < k[i - 1]) {
      snprintf(why, sizeof why, "its knot %" PRId64 " (%g) is below the one before it (%g).",
               i + 1, k[i], k[i - 1]);
      return txli__SplineRefused(record, why);
    }
  }
  if (!(k[p] < k[n])) return txli__SplineRefused(record, "its knots span no parameter range.");
  if (!s->ctrl || !txli__AllFinite(&s->ctrl[0][0], 3 * (size_t)n))
    return txli__SplineRefused(record, "a control point is not a number.");
  if (s->weights && !txli__AllFinite(s->weights, (size_t)n))
    return txli__SplineRefused(record, "a weight is not a number.");
  return 0;
}

/* Control points and knots into independent blocks for the constructor,
** which takes them over. */
static MSG_ID txli__ControlSpline(MDA_PTR record, const txl_SplineRec *s, int model,
                                  MDA_PTR *out)
{
  MSG_ID st = txli__CheckControlSpline(record, s);
  if (st) return st;
  const size_t n = (size_t)s->ctrl_count, nk = n + (size_t)s->degree + 1;
  if (4 * n * sizeof(double) > UINT32_MAX || nk * sizeof(double) > UINT32_MAX)
    return txli__SplineRefused(record, "it has more control points than a curve can hold.");
  double *knots = nullptr, *ctrl = nullptr;
  if ((st = mda_AllocMemory(0, nullptr, (uint32_t)(nk * sizeof(double)), &knots))) return st;
  if ((st = mda_AllocMemory(0, nullptr, (uint32_t)(4 * n * sizeof(double)), &ctrl))) {
    mda_FreeMemory(0, knots);
    return st;
  }
  for (size_t i = 0; i < nk; i++) knots[i] = s->knots[i];
  for (size_t i = 0; i < n; i++) {
    const double w = s->weights ? s->weights[i] : 1.0;
    for (int c = 0; c < 3; c++) ctrl[4 * i + c] = s->ctrl[i][c] * w;
    ctrl[4 * i + 3] = w;
  }
  return gcr_NurbCurve(0, s->p.rh.owner, 0, s->degree, (int)n, knots, ctrl, nullptr, model, out);
}

/* End derivatives of the cubic spline through the fit points P[0 .. n-1]
** at chord-length parameters, for the ends the file gives no tangent for:
** the "not-a-knot" ends (the third derivative continuous at the second
** and the last-but-one point), as the common interpolating splines have
** them; three points with neither tangent give the parabola through them,
** two the straight line.  A given tangent is taken as the derivative at
** its end.  The derivatives solve the tridiagonal system of a C2 cubic
** spline, with partial pivoting (the not-a-knot rows are not diagonally
** dominant).  False when the points do not make such a system (points
** that coincide: the interpolation refuses those itself). */
static bool txli__FitEnds(const double (*P)[3], int n, const double *given0, const double *given1,
                          double D0[3], double D1[3])
{
  std::vector<double> h((size_t)n - 1);
  std::vector<std::array<double, 3>> sl((size_t)n - 1);
  for (int i = 0; i + 1 < n; i++) {
    h[(size_t)i] = mth_Distance(3, P[i], P[i + 1]);
    if (!(h[(size_t)i] > 0.0) || !std::isfinite(h[(size_t)i])) return false;
    for (int k = 0; k < 3; k++) sl[(size_t)i][(size_t)k] = (P[i + 1][k] - P[i][k]) / h[(size_t)i];
  }
  for (int k = 0; k < 3; k++) {
    D0[k] = given0 ? given0[k] : sl[0][(size_t)k];
    D1[k] = given1 ? given1[k] : sl[(size_t)n - 2][(size_t)k];
  }
  if (n == 2 || (given0 && given1)) return true;
  if (n == 3 && !given0 && !given1) {
    const double a = h[0] / (h[0] + h[1]), b = h[1] / (h[0] + h[1]);
    for (int k = 0; k < 3; k++) {
      const double bend = sl[1][(size_t)k] - sl[0][(size_t)k];
      D0[k] = sl[0][(size_t)k] - a * bend;
      D1[k] = sl[1][(size_t)k] + b * bend;
    }
    return true;
  }
  /* Row i: dl[i-1] x[i-1] + d[i] x[i] + du[i] x[i+1] (+ du2[i] x[i+2]
  ** once pivoting moved a row up) = B[i]. */
  const size_t m = (size_t)n;
  std::vector<double> dl(m - 1), d(m), du(m - 1), du2(m, 0.0);
  std::vector<std::array<double, 3>> B(m);
  for (size_t i = 1; i + 1 < m; i++) {
    dl[i - 1] = h[i];
    d[i] = 2.0 * (h[i - 1] + h[i]);
    du[i] = h[i - 1];
    for (int k = 0; k < 3; k++)
      B[i][(size_t)k] = 3.0 * (h[i] * sl[i - 1][(size_t)k] + h[i - 1] * sl[i][(size_t)k]);
  }
  if (given0) {
    d[0] = 1.0, du[0] = 0.0;
    for (int k = 0; k < 3; k++) B[0][(size_t)k] = given0[k];
  } else {
    const double w = h[0] + h[1];
    d[0] = h[1], du[0] = w;
    for (int k = 0; k < 3; k++)
      B[0][(size_t)k] =
          ((h[0] + 2.0 * w) * h[1] * sl[0][(size_t)k] + h[0] * h[0] * sl[1][(size_t)k]) / w;
  }
  if (given1) {
    dl[m - 2] = 0.0, d[m - 1] = 1.0;
    for (int k = 0; k < 3; k++) B[m - 1][(size_t)k] = given1[k];
  } else {
    const double a = h[m - 2], b = h[m - 3], w = a + b;
    dl[m - 2] = w, d[m - 1] = b;
    for (int k = 0; k < 3; k++)
      B[m - 1][(size_t)k] =
          (a * a * sl[m - 3][(size_t)k] + (2.0 * w + a) * b * sl[m - 2][(size_t)k]) / w;
  }
  for (size_t i = 0; i + 1 < m; i++) {
    if (std::fabs(d[i]) >= std::fabs(dl[i])) {
      if (d[i] == 0.0) return false;
      const double f = dl[i] / d[i];
      d[i + 1] -= f * du[i];
      for (int k = 0; k < 3; k++) B[i + 1][(size_t)k] -= f * B[i][(size_t)k];
    } else {
      const double f = d[i] / dl[i], below = d[i + 1];
      d[i] = dl[i];
      d[i + 1] = du[i] - f * below;
      if (i + 2 < m) {
        du2[i] = du[i + 1];
        du[i + 1] = -f * du[i + 1];
      }
      du[i] = below;
      std::swap(B[i], B[i + 1]);
      for (int k = 0; k < 3; k++) B[i + 1][(size_t)k] -= f * B[i][(size_t)k];
    }
  }
  std::vector<std::array<double, 3>> x(m);
  for (size_t j = m; j-- > 0;) {
    if (d[j] == 0.0) return false;
    for (int k = 0; k < 3; k++) {
      double v = B[j][(size_t)k];
      if (j + 1 < m) v -= du[j] * x[j + 1][(size_t)k];
      if (j + 2 < m) v -= du2[j] * x[j + 2][(size_t)k];
      x[j][(size_t)k] = v / d[j];
    }
  }
  for (int k = 0; k < 3; k++) {
    D0[k] = x[0][(size_t)k];
    D1[k] = x[m - 1][(size_t)k];
  }
  return txli__AllFinite(D0, 3) && txli__AllFinite(D1, 3);
}

/* The cubic through the fit points, chord-length parameters (not
** normalised, so the unit tangents of the file are derivatives of the
** right length), owned by the SPLINE's owner.  An end without a tangent
** in the file follows from the fit points (txli__FitEnds). */
static MSG_ID txli__FitSpline(MDA_PTR record, const txl_SplineRec *s, int model, MDA_PTR *out)
{
  if (s->fit_count < 2 || !s->fit)
    return txli__SplineRefused(record, "it has no control points and fewer than two fit points.");
  double start[3], end[3];
  const double *given0 = (s->tangents & 1) ? s->start_tangent : nullptr;
  const double *given1 = (s->tangents & 2) ? s->end_tangent : nullptr;
  if (!txli__FitEnds(s->fit, s->fit_count, given0, given1, start, end))
    for (int k = 0; k < 3; k++) start[k] = end[k] = k == 0;
  MDA_PTR curve = MDA_NULL_PTR;
  MSG_ID st = gdx__InterpPntsToNurbCurve(GDX_INTERP_LENGTHS, model, &s->fit[0][0], s->fit_count,
                                         nullptr, 0, start, end, MODEL_SPACE_PNT_TOL, &curve);
  if (st) return st;
  if ((st = txli__SetGeomOwner(curve, s->p.rh.owner))) {
    mda_DeleteEntity(MDA_DEL_FORCE, curve);
    return st;
  }
  *out = curve;
  return 0;
}

MSG_ID txli__ConvertSpline(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, record, &data);
  if (st) return st;
  const txl_SplineRec *s = (const txl_SplineRec *)data;
  MDA_PTR made = MDA_NULL_PTR;
  st = s->ctrl_count > 0 ? txli__ControlSpline(record, s, model, &made)
                         : txli__FitSpline(record, s, model, &made);
  if (mda_UnlockEntity(0, record)) {
    if (made) mda_DeleteEntity(MDA_DEL_FORCE, made);
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  }
  if (st == 0) *out = made;
  return st;
}

MSG_ID txli__SetGeomOwner(MDA_PTR geom, MDA_PTR owner)
{
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, geom, &rec);
  if (st) return st;
  st = mda_SetOwner(1, rec, owner);
  MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, geom);
  return st ? st : un;
}

/*
** txli_convspline.cpp -- a SPLINE record as a NURB curve of the geometry
** library: its control points, weights and knots as they stand, or the
** cubic through its fit points with its end tangents.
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
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "geometry/gdx.h"
#include "input/txli_conv.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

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

/* The cubic through the fit points, chord-length parameters (not
** normalised, so the unit tangents of the file are derivatives of the
** right length), owned by the SPLINE's owner. */
static MSG_ID txli__FitSpline(MDA_PTR record, const txl_SplineRec *s, int model, MDA_PTR *out)
{
  if (s->fit_count < 2 || !s->fit)
    return txli__SplineRefused(record, "it has no control points and fewer than two fit points.");
  MDA_PTR curve = MDA_NULL_PTR;
  MSG_ID st = gdx__InterpPntsToNurbCurve(GDX_INTERP_LENGTHS, model, &s->fit[0][0], s->fit_count,
                                         nullptr, 0, s->start_tangent, s->end_tangent,
                                         MODEL_SPACE_PNT_TOL, &curve);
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

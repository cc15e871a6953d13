/*
** gcr_TrimCurve.cpp -- makes the piece t0 .. t1 of a base curve, with or
** against it: parameters outside the base's range are brought in (by
** periods on a closed base, onto the nearer end on an open one) and, on an
** open base, the sense follows the parameters.
*/
#include <cmath>
#include <initializer_list>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

/* t brought into the range; 1 when it changed. */
static int gcr__TrimParm(double *t, const double range[2], int closed) {
  const double lo = range[0], hi = range[1], v = *t;
  if (v >= lo && v <= hi) return 0;
  const double period = hi - lo;
  if (closed && period > 0.0 && std::isfinite(period))
    *t = gdx__ReduceByPeriod(v, lo, hi, 0.0);
  else
    *t = v < lo ? lo : hi;
  return 1;
}

MSG_ID gcr_TrimCurve(int flags, MDA_PTR owner, int sense, double t0, double t1, MDA_PTR base,
                     int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  if (!std::isfinite(t0) || !std::isfinite(t1)) return gcr__Error(GCR_INVALID_ARG);
  sense = sense ? 1 : 0;
  if (!(flags & GCR_NO_CHECK)) {
    double range[2];
    int closed;
    if ((st = gdx_GetCurveParmRange(0, base, range)) || (st = gdx_IsCurveClosed(0, base, &closed)))
      return st;
    const double period = range[1] - range[0];
    if (!(period > 0.0 && std::isfinite(period))) closed = 0;
    for (double *t : {&t0, &t1})
      if (gcr__TrimParm(t, range, closed)) msg_Issue(MSG_F_NOW, GCR_TRIM_CURVE_PARM, GDX__WARNING);
    if (!closed) {
      int want = sense;
      if (t1 >= t0 && sense == 0)
        want = 1;
      else if (t1 <= t0 && sense == 1)
        want = 0;
      if (want != sense) {
        sense = want;
        msg_Issue(MSG_F_NOW, GCR_TRIM_CURVE_OPEN_SENSE, GDX__WARNING);
      }
    }
  }
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_TRIM_CURVE, &rec))) return st;
  gdx_trim_curve *tc = (gdx_trim_curve *)rec;
  tc->sense = (char)sense;
  tc->t0 = t0;
  tc->t1 = t1;
  tc->curve = base;
  return gcr__Store(MDA_CREATE_BACKPTRS, tc, owner, out, "gcr_TrimCurve", __LINE__);
}

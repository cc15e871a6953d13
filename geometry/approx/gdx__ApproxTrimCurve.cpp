/*
** gdx__ApproxTrimCurve.cpp -- approximation of a trim curve: the piece of
** its base curve as a plain temporary curve, approximated and discarded.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/gdx_curves.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

MSG_ID gdx__ApproxTrimCurve(int flags, const void *base, int sense, double t0, double t1) {
  const gdx_header *h = (const gdx_header *)base;
  void *plain = nullptr;
  MSG_ID st = gdx__ConvertTrimCurve(0, h->self, t0, t1, sense, MDA_PTR_MODEL(h->self), &plain);
  if (st) return st;
  st = gdx__ApproxCurve(flags, plain);
  /* The record goes with what only it holds (an offset's base copy, a
  ** composite's pieces). */
  if (gdx_DiscardEntityRecord(0, plain) != 0) {
    MSG_ID cleanup = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__ApproxTrimCurve", 109);
    if (!st || gdx__IsApproxWarning(st)) st = cleanup;
  }
  return st;
}

MSG_ID gdx__ApproxTrimCurveRec(int flags, const gdx_trim_curve *tc) {
  return gdx__WithLocked(tc->curve, GDX_ENTITYNOTCURVE, "gdx__ApproxTrimCurveRec", __LINE__,
                         [&](void *base) {
                           return gdx__ApproxTrimCurve(flags, base, tc->sense, tc->t0, tc->t1);
                         });
}

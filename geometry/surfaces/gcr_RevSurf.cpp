/*
** gcr_RevSurf.cpp -- makes the surface swept by a generating curve turned
** about an axis from start_angle to end_angle (at most one turn).
*/
#include <numbers>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

// Copies the axis and angles into a new record that refers to the generating curve by its handle.
// Everything is tested before the record is made, so a refused argument leaves nothing to discard.
MSG_ID gcr_RevSurf(int flags, MDA_PTR owner, const double revolve_pnt[3], const double revolve_vec[3],
                   double start_angle, double end_angle, MDA_PTR gen_curve, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  const double angles[2] = {start_angle, end_angle};
  if (!revolve_pnt || !revolve_vec || !gcr__Finite(3, revolve_pnt) || !gcr__Finite(3, revolve_vec) ||
      !gcr__Finite(2, angles))
    return gcr__Error(GCR_INVALID_ARG);
  if (!(flags & GCR_NO_CHECK)) {
    // The end must lie at least ANGLE_TOL beyond the start, so equal or reversed angles are
    // refused.
    if (!(end_angle >= start_angle + ANGLE_TOL)) return gcr__Error(GCR_REV_SURF_END_ANGLE);
    // Only the sweep counts, not where it starts: from pi to 3 pi the excess is 0 and passes.
    if (end_angle - start_angle - 2 * std::numbers::pi > ANGLE_TOL)
      return gcr__Error(GCR_REV_SURF_ANGLE_DIFF);
  }
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_REV_SURF, &rec))) return st;
  gdx_rev_surf *s = (gdx_rev_surf *)rec;
  for (int i = 0; i < 3; i++) {
    s->revolve_pnt[i] = revolve_pnt[i];
    s->revolve_vec[i] = revolve_vec[i];
  }
  s->start_angle = start_angle;
  s->end_angle = end_angle;
  s->gen_curve = gen_curve;
  return gcr__Store(MDA_CREATE_BACKPTRS, s, owner, out, "gcr_RevSurf", __LINE__);
}

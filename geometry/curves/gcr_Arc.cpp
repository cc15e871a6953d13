/*
** gcr_Arc.cpp -- makes a circular arc from its centre, depth, radius and
** angles (start in [0, 2 pi], at most one turn).
*/
#include <numbers>

#include "geometry/base/gdx_int.h"

// Builds a GDX_ARC record from checked arguments, hangs the optional matrix on it and stores it
// last, so an early failure leaves *out null. GCR_NO_CHECK drops the range tests but not the test
// for finite numbers.
MSG_ID gcr_Arc(int flags, MDA_PTR owner, const double centre[2], double z_depth, double radius,
               double start_angle, double end_angle, const double matrix[12], int model,
               MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  const double two_pi = 2 * std::numbers::pi;
  const double args[4] = {z_depth, radius, start_angle, end_angle};
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  if (!gcr__Finite(4, args) || (centre && !gcr__Finite(2, centre)) ||
      (matrix && !gcr__Finite(12, matrix)))
    return gcr__Error(GCR_INVALID_ARG);
  if (!(flags & GCR_NO_CHECK)) {
    if (!(radius > ZERO_TOL)) return gcr__Error(GCR_ARC_RADIUS);
    if (start_angle < 0.0 || start_angle > two_pi) return gcr__Error(GCR_ARC_START_ANGLE);
    // The end angle is not wrapped, so it may pass 2 pi: 3 pi/2 to 5 pi/2 is a valid
    // quarter-crossing half turn. An end at or below the start is refused.
    if (!(end_angle > start_angle + ANGLE_TOL)) return gcr__Error(GCR_ARC_END_ANGLE);
    if (end_angle - start_angle - two_pi > ANGLE_TOL) return gcr__Error(GCR_ARC_ANGLE_DIFF);
  }
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_ARC, &rec))) return st;
  gdx_arc *a = (gdx_arc *)rec;
  a->center[0] = centre ? centre[0] : 0.0;
  a->center[1] = centre ? centre[1] : 0.0;
  a->z_depth = z_depth;
  a->radius = radius;
  a->start_angle = start_angle;
  a->end_angle = end_angle;
  // The record is not stored yet, so a failure here must discard it.
  if (matrix && (st = gcr__HangMatrix(a, &a->matrix, matrix))) {
    gcr__Discard(a, "gcr_Arc", __LINE__);
    return st;
  }
  return gcr__Store(0, a, owner, out, "gcr_Arc", __LINE__);
}

/*
** gdx__iso_support.cpp -- small steps shared by iso-curve and sub-surface
** extraction: arcs in a frame, feet on an axis, stored copies of curves,
** owners, temporaries and the unstored hand-back.
*/
#include <cmath>
#include <cstring>

#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

// Builds the curves that iso-curve and sub-surface extraction hand out: arcs placed by a frame,
// and copies of existing curves, stored or unstored. The copying functions clear their output
// first and set it only once everything has succeeded, so a failure leaves the caller nothing to
// free. A source is locked just while it is copied, and the first error is the one reported.
MSG_ID gdx__IsoArc(MDA_PTR owner, int model, double radius, double a0, double a1, const double x[3],
                   const double y[3], const double z[3], const double origin[3], MDA_PTR *out) {
  // Rows of a 3 by 4 matrix whose columns are x, y, z and the origin; the arc itself is built
  // about (0, 0) in the local plane.
  const double m[12] = {x[0], y[0], z[0], origin[0], x[1], y[1], z[1], origin[1],
                        x[2], y[2], z[2], origin[2]};
  static const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const double centre[2] = {0.0, 0.0};
  /* The constructor takes start angles in [0, 2 pi): whole turns moved
  ** out of both ends leave every point where it was. */
  const double turn = 2 * 3.14159265358979323846;
  // Both ends move by the same whole turns, which keeps the sweep: -pi / 2 to pi / 2 gives k = -1
  // and becomes 3 pi / 2 to 5 pi / 2.
  const double k = std::floor(a0 / turn);
  if (k != 0.0) {
    a0 -= k * turn;
    a1 -= k * turn;
  }
  return gcr_Arc(0, owner, centre, 0.0, radius, a0, a1, gdx__MatrixEqual(0, m, identity) ? nullptr : m,
                 model, out);
}

void gdx__AxisFoot(const double point[3], const double axis[3], const double p[3], double foot[3],
                   double *dist) {
  double d[3];
  mth_VecSub(3, p, point, d);
  // The axis must have unit length, since t is not divided by it. For the z axis through the
  // origin and p = (3, 4, 5), t = 5, the foot is (0, 0, 5) and the distance 5.
  const double t = mth_VecDot(3, d, axis);
  for (int i = 0; i < 3; i++) foot[i] = point[i] + t * axis[i];
  *dist = mth_Distance(3, p, foot);
}

MSG_ID gdx__SetEntityOwner(MDA_PTR ptr, MDA_PTR owner) {
  void *rec;
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, ptr, &rec);
  if (st) return st;
  ((gdx_header *)rec)->owner = owner;
  return mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
}

MSG_ID gdx__IsoCurveCopy(MDA_PTR curve, MDA_PTR owner, int model, const double *matrix, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  void *rec, *copy = nullptr;
  MSG_ID st = gdx__LockEntity(curve, GDX_ENTITYNOTCURVE, &rec);
  if (st) return st;
  st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CopyEntity(0, model, nullptr, rec, &copy);
  MSG_ID un = gdx__UnlockEntity(curve, "gdx__IsoCurveCopy", __LINE__);
  if (!st && un) st = un;
  if (st) {
    if (copy) gdx_DiscardEntityRecord(0, copy);
    return st;
  }
  ((gdx_header *)copy)->owner = owner;
  MDA_PTR ptr = MDA_NULL_PTR;
  // Up to here the copy is a loose record and is discarded as such; once it has a pointer, cleanup
  // must delete the entity instead.
  if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, &ptr))) {
    gdx_DiscardEntityRecord(0, copy);
    return st;
  }
  if (matrix && (st = gdx_TransformCurve(0, ptr, matrix))) {
    gdx__DeleteTemp(ptr, "gdx__IsoCurveCopy", __LINE__);
    return st;
  }
  *out = ptr;
  return 0;
}

MSG_ID gdx__UnstoreCurve(MDA_PTR curve, int model, void **record) {
  *record = nullptr;
  void *rec, *copy = nullptr;
  MSG_ID st = gdx__LockEntity(curve, GDX_ENTITYNOTCURVE, &rec);
  if (!st) {
    st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CopyEntity(0, model, nullptr, rec, &copy);
    MSG_ID un = gdx__UnlockEntity(curve, "gdx__UnstoreCurve", __LINE__);
    if (!st && un) st = un;
  }
  // The stored curve is used up even when locking or copying failed, so the caller must not touch
  // it afterwards.
  MSG_ID del = gdx__DeleteTemp(curve, "gdx__UnstoreCurve", __LINE__);
  if (!st && del) st = del;
  if (st) {
    if (copy) gdx_DiscardEntityRecord(0, copy);
    return st;
  }
  *record = copy;
  return 0;
}

MSG_ID gdx__DeleteTemp(MDA_PTR ptr, const char *where, int line) {
  // A null pointer counts as success, so cleanup code can call this without testing first.
  if (MDA_PTR_IS_NULL(ptr)) return 0;
  if (gdx_DeleteEntity(0, ptr) == 0) return 0;
  return msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, where, line);
}

int gdx__IsOnePointPolyline(MDA_PTR curve) {
  void *rec;
  // A curve that cannot be locked also answers 0.
  if (mda_LockEntity(0, curve, &rec)) return 0;
  const gdx_polyline *p = (const gdx_polyline *)rec;
  const int one = p->hdr.dtf == GDX_POLYLINE && p->num_of_pnts == 1;
  mda_UnlockEntity(0, curve);
  return one;
}

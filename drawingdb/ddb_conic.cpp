/*
** ddb_conic.cpp -- the values of an ELLIPSE record from an elliptical
** geometry conic.
*/
#include <cmath>

#include "drawingdb/ddb.h"
#include "geometry/gdx.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

/* x and y turned about the origin by the angle. */
static void ddb__Rotate(double angle, double v[3])
{
  double c = std::cos(angle), s = std::sin(angle);
  double x = v[0] * c - v[1] * s, y = v[0] * s + v[1] * c;
  v[0] = x;
  v[1] = y;
}

MSG_ID txl_ConicToEllipse(int32_t flags, MDA_PTR conic, int model, MDA_PTR *out)
{
  (void)flags;
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, conic, &data);
  if (st) return st;
  const gdx_conic *c = (const gdx_conic *)data;
  const double r1 = c->coeffs[0], r2 = c->coeffs[1];
  *out = MDA_NULL_PTR;
  /* The ratio divides by the first radius: a flat conic makes no record. */
  if (r1 == 0.0 || !std::isfinite(r2 / r1)) {
    mda_UnlockEntity(0, conic);
    return msg_Issue(0, DDH_FLAT_CONIC, MSG_ERROR);
  }
  /* A rotation at or below the tolerance, negative ones included, is none. */
  const bool turned = c->angle > ANGLE_TOL;
  double centre[3] = {c->coeffs[2], c->coeffs[3], c->coeffs[4]};
  if (turned) ddb__Rotate(c->angle, centre);
  double major[3] = {1.0, 0.0, 0.0}, normal[3] = {0.0, 0.0, 1.0};
  if (c->matrix) {
    double moved[3];
    st = gdx_TransformPoints(0, 1, c->matrix, centre, moved);
    if (st == 0) {
      for (int i = 0; i < 3; i++) {
        centre[i] = moved[i];
        major[i] = c->matrix[4 * i];
        normal[i] = c->matrix[4 * i + 2];
      }
    }
  }
  if (st == 0) {
    for (double &v : major) v *= r1;
    if (turned) ddb__Rotate(c->angle, major);
    st = txl_NewEllipseRecord(0, c->hdr.owner, centre, major, r2 / r1, c->t0, c->t1, normal,
                              model, out);
  }
  if (mda_UnlockEntity(0, conic))
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  return st;
}

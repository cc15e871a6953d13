/*
** gdx__ProjectPointArc.cpp -- projection onto a circular arc in closed
** form: the angle of the point in the arc's plane, or the nearer end.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

// Brings the point into the arc's own frame, reads its angle there and evaluates the arc at that
// angle, or takes the nearer end when the angle falls outside the arc. The frame serves to find
// the angle: the foot comes from gdx__EvalArcDerivs, and the two ends are compared with the
// untransformed P. All of it runs inside the callback, because a points into the record.
MSG_ID gdx__ProjectPointArc(int flags, MDA_PTR curve, const double P[3], double, int,
                            double foot[3], double *t) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__ProjectPointArc", 140,
                         [&](void *rec) -> MSG_ID {
    const gdx_arc *a = (const gdx_arc *)rec;
    const double a0 = a->start_angle, a1 = a->end_angle;
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(a->radius))
      return gdx__Error(GDX_BADDATA);
    double q[3] = {P[0], P[1], P[2]};
    MSG_ID st;
    if (a->matrix && (st = gdx_TransformPoints(GDX_XFORM_INVERSE, 1, a->matrix, P, q))) return st;
    const double local[2] = {q[0] - a->center[0], q[1] - a->center[1]};
    double turned[2];
    mth_Rotate2D(-a0, local, turned);
    // Measuring from the start keeps phi comparable with a0 and a1 beyond a full turn: for an arc
    // from 350 to 380 degrees, a point at 10 turns to 20 and phi becomes 370.
    const double phi = a0 + mth_Angle2D(turned[1], turned[0]);
    double angle;
    gdx_point D[1];
    if (a0 <= phi && phi <= a1) {
      angle = phi;
      if ((st = gdx__EvalArcDerivs(0, a, angle, 0, D))) return st;
    } else {
      gdx_point E[1];
      if ((st = gdx__EvalArcDerivs(0, a, a0, 0, D))) return st;
      if ((st = gdx__EvalArcDerivs(0, a, a1, 0, E))) return st;
      /* On a tie the end point wins. */
      if (mth_DistanceSq(3, E[0], P) <= mth_DistanceSq(3, D[0], P)) {
        angle = a1;
        for (int k = 0; k < 3; k++) D[0][k] = E[0][k];
      } else {
        angle = a0;
      }
    }
    for (int k = 0; k < 3; k++) foot[k] = D[0][k];
    if (flags & GDX_PARM_NORMALISED)
      *t = a1 > a0 ? gdx__NormaliseSnap(angle, a0, a1) : 0.0;
    else
      *t = angle;
    return 0;
  });
}

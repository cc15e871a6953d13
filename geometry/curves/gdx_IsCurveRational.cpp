/*
** gdx_IsCurveRational.cpp -- whether a curve is a rational one: ellipses,
** hyperbolas and arcs are, parabolas, splines and polylines are not, NURB
** curves say so themselves, composites when a member is, offset and trim
** curves as their base.
*/
#include "geometry/curves/gdx_curves.h"

MSG_ID gdx__IsCurveRational(int, const void *rec, int *rational) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_CURVE: *rational = ((const gdx_nurb_curve *)rec)->rational != 0; return 0;
    case GDX_CONIC: *rational = ((const gdx_conic *)rec)->crvtyp != 1; return 0;
    case GDX_ARC: *rational = 1; return 0;
    case GDX_SPLINE_CURVE:
    case GDX_POLYLINE: *rational = 0; return 0;
    case GDX_COMP_CURVE: {
      const gdx_comp_curve *c = (const gdx_comp_curve *)rec;
      if (c->num_of_curves < 0 || (c->num_of_curves > 0 && !c->curves))
        return gdx__Error(GDX_BADDATA);
      for (int i = 0; i < c->num_of_curves; i++) {
        int r;
        MSG_ID st = gdx_IsCurveRational(0, c->curves[i], &r);
        if (st) return st;
        if (r) {
          *rational = 1;
          return 0;
        }
      }
      *rational = 0;
      return 0;
    }
    case GDX_OFFSET_CURVE:
      return gdx_IsCurveRational(0, ((const gdx_offset_curve *)rec)->curve, rational);
    case GDX_TRIM_CURVE:
      return gdx_IsCurveRational(0, ((const gdx_trim_curve *)rec)->curve, rational);
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

MSG_ID gdx_IsCurveRational(int flags, MDA_PTR curve, int *rational) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_IsCurveRational", __LINE__,
                         [&](void *rec) { return gdx__IsCurveRational(flags, rec, rational); });
}

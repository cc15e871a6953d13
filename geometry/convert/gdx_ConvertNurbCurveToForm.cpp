/*
** gdx_ConvertNurbCurveToForm.cpp -- a stored NURB curve as the curve its
** form code names: polyline, arc, conic, composite, or for the general
** forms the simplest exact curve recognised.
*/
#include "geometry/convert/gdx_convert.h"
#include "toolkit/mda/mda.h"

// Dispatches on the curve's stored form code to the converter for that shape. The code is copied
// out inside the locked read, so the switch runs only after gdx__WithLocked has returned, and each
// converter receives the curve pointer, not the record. A bad model, a failed read or an unknown
// form code ends the call before any converter starts.
MSG_ID gdx_ConvertNurbCurveToForm(int flags, MDA_PTR curve, int model, double tol, void *out) {
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  int form = -1;
  if ((st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_ConvertNurbCurveToForm", __LINE__,
                            [&](void *rec) -> MSG_ID {
                              const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
                              if (c->hdr.dtf != GDX_NURB_CURVE)
                                return gdx__Error(GDX_INVALIDENTITYTYPE);
                              form = c->type;
                              return 0;
                            })))
    return st;
  switch (form) {
    case 0:
    case 7:
      return gdx__NurbToGeneral(flags, model, curve, tol, out);
    case 1:
    case 8:
      return gdx__NurbToPolyline(flags, model, curve, out);
    case 2:
      return gdx__NurbToArc(flags, model, curve, out);
    case 3:
    case 4:
    case 5: {
      int type = 0;
      st = gdx__NurbToConic(flags, model, curve, out, &type);
      // Only this refusal leads to a fallback; success and other errors return as they are. The
      // type then picks the substitute: 0 no single conic, 4 a circle, 5 straight, 6 a point.
      if (st != GDX_INVALIDNURBCONIC) return st;
      if (type == 0) return gdx__NurbToSpline(flags, model, curve, out);
      if (type == 4) return gdx__NurbToArc(flags, model, curve, out);
      if (type == 5 || type == 6) return gdx__NurbToPolyline(flags, model, curve, out);
      // A refusal with types 1 to 3 has no substitute shape, so the caller gets it unchanged.
      return st;
    }
    case 6:
      return gdx__NurbToComposite(flags, model, curve, tol, out);
    default:
      return gdx__Error(GDX_INVALIDENTITYTYPE);
  }
}

/*
** gdx__NurbToConic.cpp -- a quadratic NURB curve that is a parabola,
** ellipse or hyperbola as a conic record; any other shape returns
** INVALIDNURBCONIC (no message) with the type the recogniser found.
*/
#include "geometry/convert/gdx_convert.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__NurbToConic(int flags, int model, MDA_PTR nurb, void *out, int *type) {
  return gdx__WithLocked(nurb, GDX_ENTITYNOTCURVE, "gdx__NurbToConic", __LINE__, [&](void *rec) {
    const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
    gdx__conic_data d;
    MSG_ID st = gdx__NurbConicForm(c, model, &d);
    if (type) *type = d.type;
    if (st) return st;
    return gdx__ConicFromConicData(flags & GDX__STORE, model, &d, c->hdr.owner, out);
  });
}

/*
** gdx__NurbToArc.cpp -- a NURB curve that is a circle or circular arc as
** an arc record.
*/
#include "geometry/convert/gdx_convert.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__NurbToArc(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithLocked(nurb, GDX_ENTITYNOTCURVE, "gdx__NurbToArc", __LINE__, [&](void *rec) {
    const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
    gdx__conic_data d;
    MSG_ID st = gdx__NurbConicForm(c, model, &d);
    if (st != GDX_INVALIDNURBCONIC || d.type != 4)
      return st && st != GDX_INVALIDNURBCONIC ? st : gdx__Error(GDX_NURBNOTARC);
    return gdx__ArcFromConicData(flags & GDX__STORE, model, &d, c->hdr.owner, out);
  });
}

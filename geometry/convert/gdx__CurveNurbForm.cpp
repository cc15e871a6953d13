/*
** gdx__CurveNurbForm.cpp -- the NURB form of a surface's curve: a NURB
** curve is read in place while it stays locked, any other curve is
** converted into a record of our own; a caller that must change the form
** (reverse it) asks for a private copy, so a stored curve is never
** touched.
*/
#include "geometry/convert/gdx_convert.h"
#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__CurveNurbForm(MDA_PTR curve, int model, double tol, int passes, int private_copy,
                          gdx__nurb_form *f) {
  f->locked = MDA_NULL_PTR;
  f->curve = nullptr;
  f->owned = nullptr;
  void *rec;
  MSG_ID st = gdx__LockEntity(curve, GDX_ENTITYNOTCURVE, &rec);
  if (st) return st;
  const bool nurb = ((const gdx_header *)rec)->dtf == GDX_NURB_CURVE;
  if (nurb && !private_copy) {
    if ((st = gdx__CheckNurbEntry((const gdx_nurb_curve *)rec))) {
      gdx__UnlockEntity(curve, "gdx__CurveNurbForm", __LINE__);
      return st;
    }
    f->locked = curve;
    f->curve = (const gdx_nurb_curve *)rec;
    return 0;
  }
  if (nurb) {
    st = gdx__CheckNurbEntry((const gdx_nurb_curve *)rec);
    if (!st) st = gdx__CopyNurbCurve(0, model, (const gdx_nurb_curve *)rec, &f->owned);
  } else {
    st = gdx__ConvertCurveToNurbCurve(0, rec, model, tol, 3, passes, &f->owned);
  }
  MSG_ID un = gdx__UnlockEntity(curve, "gdx__CurveNurbForm", __LINE__);
  if (!st) st = un;
  if (st) {
    gdx__FreeRecord(f->owned);
    f->owned = nullptr;
    return st;
  }
  f->curve = f->owned;
  return 0;
}

MSG_ID gdx__ReleaseNurbForm(gdx__nurb_form *f, const char *where, int line) {
  MSG_ID st = 0;
  if (f->locked) st = gdx__UnlockEntity(f->locked, where, line);
  gdx__FreeRecord(f->owned);
  f->locked = MDA_NULL_PTR;
  f->curve = nullptr;
  f->owned = nullptr;
  return st;
}

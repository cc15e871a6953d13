/*
** gdx__CopyNurbCurve.cpp -- a copy of a NURB curve record in a model, made
** by the entity database's record copy (every block of the record comes
** along); the copy keeps the source's owner.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__CopyNurbCurve(int flags, int model, const gdx_nurb_curve *c, gdx_nurb_curve **copy) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  void *rec;
  if ((st = gdx__CopyRecord(model, c, &rec))) return st;
  *copy = (gdx_nurb_curve *)rec;
  return 0;
}

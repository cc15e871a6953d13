/*
** gdx__CopyNurbSurf.cpp -- a copy of a NURB surface record in a model,
** made by the entity database's record copy (every block of the record
** comes along); the copy keeps the source's owner.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__CopyNurbSurf(int flags, int model, const gdx_nurb_surf *s, gdx_nurb_surf **copy) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  void *rec;
  if ((st = gdx__CopyRecord(model, s, &rec))) return st;
  *copy = (gdx_nurb_surf *)rec;
  return 0;
}

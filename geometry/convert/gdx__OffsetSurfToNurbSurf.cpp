/*
** gdx__OffsetSurfToNurbSurf.cpp -- an offset surface as a NURB surface
** fitted within the tolerance: the base's NURB form (a NURB base read in
** place, any other converted first) offset by the NURB offset fit.
**
** The result takes the offset surface's owner; the base is only read
** (a stored NURB base is never re-owned).
*/
#include "geometry/convert/gdx_surf.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__OffsetSurfToNurbSurf(int flags, const gdx_offset_surf *s, int model, double tol,
                                 int u_degree, int v_degree, int max_passes, void *out) {
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  void *rec;
  if ((st = gdx__LockEntity(s->surface, GDX_ENTITYNOTSURFACE, &rec))) return st;
  const gdx_nurb_surf *base = nullptr;
  gdx_nurb_surf *converted = nullptr;
  bool locked = true;
  if (((const gdx_header *)rec)->dtf == GDX_NURB_SURF) {
    base = (const gdx_nurb_surf *)rec;
    st = gdx__CheckNurbSurfEntry(base);
  } else {
    st = gdx__ConvertSurfaceToNurbSurf(GDX_SURF_BASE_DEGREES, rec, model, tol, 0, 0, max_passes, &converted);
    base = converted;
    locked = false;
    MSG_ID un = gdx__UnlockEntity(s->surface, "gdx__OffsetSurfToNurbSurf", __LINE__);
    if (!st) st = un;
  }
  void *result = nullptr;
  if (!st) {
    if (flags & GDX_SURF_BASE_DEGREES) {
      u_degree = base->u_degree;
      v_degree = base->v_degree;
    }
    st = gdx__OffsetNurbSurfToNurb(0, model, base, s->off_distance, tol, max_passes, u_degree, v_degree,
                                   &result);
  }
  if (locked) {
    MSG_ID un = gdx__UnlockEntity(s->surface, "gdx__OffsetSurfToNurbSurf", __LINE__);
    if (!st) st = un;
  }
  gdx__FreeRecord(converted);
  if (st) {
    gdx__FreeRecord(result);
    return st;
  }
  return gdx__HandOver(flags, result, s->hdr.owner, out);
}

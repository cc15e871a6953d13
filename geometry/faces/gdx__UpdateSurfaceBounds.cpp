/*
** gdx__UpdateSurfaceBounds.cpp -- fits a stored surface's extent to the
** boundary curves of the face that uses it, by surface kind.
*/
#include "geometry/faces/gdx_face.h"
#include "toolkit/mda/mda.h"

// Locks the surface for writing, lets the kind in its header choose the worker that refits the
// record in place, then unlocks. A foreign pointer is refused before any lock is taken, and a
// failed lock returns at once, so the unlock below runs only on a held record. Kinds without a
// worker come back as an error with the record untouched.
MSG_ID gdx__UpdateSurfaceBounds(int flags, MDA_PTR surface, int n, const MDA_PTR *bounds) {
  void *rec;
  MSG_ID st = gdx__ForeignPtr(surface) ? gdx__Error(GDX_ENTITYNOTSURFACE)
                                       : mda_LockEntity(MDA_LOCK_WRITE, surface, &rec);
  if (st) return st;
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_PLANE: st = gdx__UpdatePlaneBounds(flags, (gdx_plane *)rec, n, bounds); break;
    case GDX_EXT_SURF: st = gdx__UpdateExtSurfBounds(flags, (gdx_ext_surf *)rec, n, bounds); break;
    case GDX_CYLINDER: st = gdx__UpdateCylinderBounds(flags, (gdx_cylinder *)rec, n, bounds); break;
    case GDX_CONE: st = gdx__UpdateConeBounds(flags, (gdx_cone *)rec, n, bounds); break;
    case GDX_RECT_TRIM_SURF: st = gdx__UpdateRTSBounds(flags, (gdx_rect_trim_surf *)rec, n, bounds); break;
    case GDX_NURB_SURF:
    case GDX_SPLINE_SURF:
    case GDX_REV_SURF:
    case GDX_RULED_SURF:
    case GDX_TORUS:
    case GDX_SPHERE:
    case GDX_OFFSET_SURF: st = gdx__Error(GDX_ENTITYNOTSUPPORTED); break;
    default: st = gdx__Error(GDX_ENTITYNOTSURFACE); break;
  }
  // The record is flagged modified only when the worker succeeded. A failing unlock issues its own
  // message, but the worker's earlier error still wins as the return value.
  if (mda_UnlockEntity(st ? 0 : MDA_UNLOCK_MODIFIED, surface)) {
    MSG_ID un = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__UpdateSurfaceBounds", __LINE__);
    return st ? st : un;
  }
  return st;
}

/*
** gdx_ConvertRTSToSurface.cpp -- a rectangular trimmed surface as a plain
** surface: the base's sub-surface over the trim's rectangle, turned to
** run the trim's ways.
**
** The sub-surface of a cylinder, cone or sphere (also under offsets) is a
** revolved surface whose u runs along the base's v and whose v runs along
** the base's u, so there a trim direction of sense 0 turns the other
** direction of the new surface.  Either way the new surface covers the
** trimmed surface with the trimmed surface's normal; over other bases it
** also gives the trimmed surface's point at the same normalised
** parameters.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

namespace {

/* 1 when the base (under any offsets) is a cylinder, cone or sphere. */
MSG_ID gdx__ExchangesDirections(MDA_PTR base, int *exchanged) {
  *exchanged = 0;
  for (int depth = 0; depth < 64; depth++) {
    DTF kind = 0;
    MDA_PTR next = MDA_NULL_PTR;
    MSG_ID st = gdx__WithLocked(base, GDX_ENTITYNOTSURFACE, "gdx_ConvertRTSToSurface", __LINE__, [&](void *rec) -> MSG_ID {
      kind = ((const gdx_header *)rec)->dtf;
      if (kind == GDX_OFFSET_SURF) next = ((const gdx_offset_surf *)rec)->surface;
      return 0;
    });
    if (st) return st;
    if (kind != GDX_OFFSET_SURF) {
      *exchanged = kind == GDX_CYLINDER || kind == GDX_CONE || kind == GDX_SPHERE;
      return 0;
    }
    base = next;
  }
  return 0;
}

}  // namespace

MSG_ID gdx__ConvertRTSToSurface(int flags, const gdx_rect_trim_surf *t, int model, double tol, int *changed,
                                MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  *changed = 1;
  int ch = 1, exchanged = 0;
  MDA_PTR made = MDA_NULL_PTR;
  MSG_ID st = gdx__ExchangesDirections(t->surface, &exchanged);
  if (!st) st = gdx__RectTrimSubSurf(t, model, tol, &ch, &made);
  if (st) return st;
  const int along_u = exchanged ? GDX__REVERSE_V : GDX__REVERSE_U;
  const int along_v = exchanged ? GDX__REVERSE_U : GDX__REVERSE_V;
  const int turn = (t->u_sense ? 0 : along_u) | (t->v_sense ? 0 : along_v);
  /* The extraction makes no kind the turn refuses. */
  if (turn) st = gdx__ReverseSurfaceParms(turn, made);
  if (!st && (flags & GDX_SUBSURF_LOCKED)) {
    void *rec;
    st = mda_LockEntity(0, made, &rec);
  }
  if (st) {
    gdx__DeleteTemp(made, "gdx_ConvertRTSToSurface", __LINE__);
    return st;
  }
  *out = made;
  *changed = turn ? 1 : ch;
  return 0;
}

MSG_ID gdx_ConvertRTSToSurface(int flags, MDA_PTR trim, int model, double tol, int *changed, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  *changed = 1;
  return gdx__WithLocked(trim, GDX_ENTITYNOTSURFACE, "gdx_ConvertRTSToSurface", __LINE__, [&](void *rec) -> MSG_ID {
    if (((const gdx_header *)rec)->dtf != GDX_RECT_TRIM_SURF) return gdx__Error(GDX_ENTITYNOTSURFACE);
    return gdx__ConvertRTSToSurface(flags, (const gdx_rect_trim_surf *)rec, model, tol, changed, out);
  });
}

/*
** gcr_RectTrimSurf.cpp -- makes the rectangle [u0, u1] x [v0, v1] of a base
** surface, each direction with or against it; in an open direction the
** sense follows the parameters.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

// Records a base surface with four parameters and two senses, after checking them against the
// base. The checks need the base's range and closure, so they come before the record is made, and
// they may change the senses that are stored. With GCR_NO_CHECK the base is not consulted and the
// senses are kept as given, apart from being made 0 or 1.
MSG_ID gcr_RectTrimSurf(int flags, MDA_PTR owner, int u_sense, int v_sense, double u0, double u1,
                        double v0, double v1, MDA_PTR base, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  const double parms[4] = {u0, u1, v0, v1};
  if (!gcr__Finite(4, parms)) return gcr__Error(GCR_INVALID_ARG);
  u_sense = u_sense ? 1 : 0;
  v_sense = v_sense ? 1 : 0;
  if (!(flags & GCR_NO_CHECK)) {
    double r[4];
    int cu, cv;
    if ((st = gdx_GetSurfaceParmRange(0, base, r)) || (st = gdx_GetSurfaceClosed(0, base, &cu, &cv)))
      return st;
    if (!(u0 >= r[0] && u1 <= r[1])) return gcr__Error(GCR_TRIM_SURF_U_PARMS);
    if (!(r[2] <= v0 && v1 <= r[3])) return gcr__Error(GCR_TRIM_SURF_V_PARMS);
    auto follow = [](int closed, double a, double b, int *sense, MSG_ID warning) {
      if (closed) return;
      int want = *sense;
      // With a = 2, b = 5 and sense 0, the sense becomes 1. A closed direction returned above, as
      // either sense can join its two parameters.
      if (b >= a && *sense == 0)
        want = 1;
      else if (b <= a && *sense == 1)
        want = 0;
      if (want != *sense) {
        *sense = want;
        // Only a warning: st stays 0 and the surface is still made.
        msg_Issue(MSG_F_NOW, warning, GDX__WARNING);
      }
    };
    follow(cu, u0, u1, &u_sense, GCR_TRIM_SURF_U_OPEN_SENSE);
    follow(cv, v0, v1, &v_sense, GCR_TRIM_SURF_V_OPEN_SENSE);
  }
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_RECT_TRIM_SURF, &rec))) return st;
  gdx_rect_trim_surf *s = (gdx_rect_trim_surf *)rec;
  s->u_sense = (char)u_sense;
  s->v_sense = (char)v_sense;
  s->u0 = u0;
  s->u1 = u1;
  s->v0 = v0;
  s->v1 = v1;
  s->surface = base;
  return gcr__Store(MDA_CREATE_BACKPTRS, s, owner, out, "gcr_RectTrimSurf", __LINE__);
}

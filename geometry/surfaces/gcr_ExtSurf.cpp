/*
** gcr_ExtSurf.cpp -- makes the surface swept by a generating curve moved
** along a vector (bounded by v_parm when it is above 0).
*/
#include <cmath>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

MSG_ID gcr_ExtSurf(int flags, MDA_PTR owner, const double extrude_vec[3], MDA_PTR gen_curve,
                   double v_parm, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  if (!extrude_vec || !gcr__Finite(3, extrude_vec) || !std::isfinite(v_parm))
    return gcr__Error(GCR_INVALID_ARG);
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_EXT_SURF, &rec))) return st;
  gdx_ext_surf *s = (gdx_ext_surf *)rec;
  for (int i = 0; i < 3; i++) s->extrude_vec[i] = extrude_vec[i];
  s->gen_curve = gen_curve;
  s->v_parm = v_parm;
  return gcr__Store(MDA_CREATE_BACKPTRS, s, owner, out, "gcr_ExtSurf", __LINE__);
}

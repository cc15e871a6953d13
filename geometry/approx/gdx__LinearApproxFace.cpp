/*
** gdx__LinearApproxFace.cpp -- linear approximation of one face: the face
** as a temporary curve bounded surface (in the face's own model, taken
** with the given sense), approximated and deleted on every path.
*/
#include "geometry/approx/gdx_approx.h"
#include "toolkit/mda/mda.h"

MSG_ID gdx__LinearApproxFace(int flags, const gdx_lin_approx_opts *options, MDA_PTR face, int sense, int model,
                             int *count, gdx_lin_result **results) {
  *count = 0;
  *results = nullptr;
  MDA_PTR cbs = MDA_NULL_PTR;
  MSG_ID st = gdx_ConvertFaceToCBS(GDX_FIT_STORE | GDX_CBS_MERGE, face, sense, MDA_PTR_MODEL(face), &cbs);
  if (st) return st;
  st = gdx_LinearApprox(flags, options, cbs, model, count, results);
  const MSG_ID del = gdx_DeleteEntity(0, cbs);
  if (!st && del) {
    /* A failure hands back nothing: the results go with the temporary's
    ** status. */
    gdx__DiscardLinApproxResults(flags & GDX_LINAPPROX_STORE, *count, *results);
    *count = 0;
    *results = nullptr;
    return del;
  }
  return st;
}

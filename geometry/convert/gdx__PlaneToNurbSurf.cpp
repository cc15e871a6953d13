/*
** gdx__PlaneToNurbSurf.cpp -- a bounded plane as a bilinear NURB patch
** (form 1) on its four corners, u along ref_vec and v along axis x ref.
*/
#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

MSG_ID gdx__PlaneToNurbSurf(int flags, const gdx_plane *s, int model, void *out) {
  /* An unbounded or empty extent has no patch: a mirrored or flat one
  ** would stand for a surface the plane is not. */
  if (!(s->u_parm > 0.0) || !(s->v_parm > 0.0)) return gdx__Error(GDX_INVALIDENTITYTYPE);
  double corners[4][3], plane[4];
  static const double uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  MSG_ID st;
  for (int i = 0; i < 4; i++)
    if ((st = gdx__EvalPlanePnt(GDX_PARM_NORMALISED, s, uv[i][0], uv[i][1], corners[i]))) return st;
  if ((st = gdx__GetPlaneEquation(s, plane))) return st;
  void *rec = nullptr;
  if ((st = gdx__NurbPlanePatch(GDX__CORNERS_GIVEN, model, plane, &corners[0][0], &rec))) return st;
  return gdx__HandOver(flags, rec, s->hdr.owner, out);
}

/*
** gdx__CircleRowsNurbSurf.cpp -- the rational surface of two full circles
** about one axis (the cylinder and cone forms): nine circle points per
** row over the circle knots in u, the two rows joined by lines in v.
*/
#include <cstring>

#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

const double gdx__circle_knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};

MSG_ID gdx__CircleRowsNurbSurf(int model, int type, const double c0[3], const double c1[3],
                               const double ref[3], double r0, double r1, gdx_nurb_surf **out) {
  *out = nullptr;
  double D[3], rows[2][9][4];
  mth_VecSub(3, c1, c0, D);
  if (mth_VecNormalize(3, D, D) || gdx__NurbCircleCtrlPnts(c0, D, ref, r0, rows[0]) ||
      gdx__NurbCircleCtrlPnts(c1, D, ref, r1, rows[1]))
    return gdx__Error(GDX_BADDATA);
  gdx_nurb_surf *s;
  MSG_ID st = gdx__NewNurbSurf(model, 2, 1, 9, 2, &s);
  if (st) return st;
  s->type = (char)type;
  s->rational = 1;
  s->u_closed = 1;
  std::memcpy(s->u_knots, gdx__circle_knots, sizeof gdx__circle_knots);
  const double vk[4] = {0, 0, 1, 1};
  std::memcpy(s->v_knots, vk, sizeof vk);
  s->u_bounds[1] = s->v_bounds[1] = 1.0;
  for (int j = 0; j < 2; j++) std::memcpy(s->ctrl_pts[j], rows[j], sizeof rows[j]);
  *out = s;
  return 0;
}

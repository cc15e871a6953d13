/*
** gdx__TranslateNurbSurf.cpp -- a NURB surface moved by a vector: each
** homogeneous control point gets the vector times its weight.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__TranslateNurbSurf(const double vector[3], gdx_nurb_surf *s) {
  for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
    for (int i = 0; i < s->num_of_u_ctrl_pts; i++) {
      double *q = s->ctrl_pts[j] + 4 * (size_t)i;
      const double w = s->rational ? q[3] : 1.0;
      for (int c = 0; c < 3; c++) q[c] += vector[c] * w;
    }
  return 0;
}

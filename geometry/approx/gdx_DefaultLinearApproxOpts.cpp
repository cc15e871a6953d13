/*
** gdx_DefaultLinearApproxOpts.cpp -- the default options of a linear
** approximation: by tolerance 0.001, a 5 x 5 mesh for surfaces.
*/
#include "geometry/gdx.h"

MSG_ID gdx_DefaultLinearApproxOpts(int, gdx_lin_approx_opts *o) {
  o->method = GDX_APPROX_TOLERANCE;
  o->tolerance = 0.001;
  o->pnts_per_seg = 10;
  o->num_points = 100;
  o->mesh_flag = 0;
  o->u_mesh = o->v_mesh = 5;
  o->want_parms = 0;
  o->report_off_surface = 1;
  return 0;
}

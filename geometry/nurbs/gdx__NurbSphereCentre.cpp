/*
** gdx__NurbSphereCentre.cpp -- the centre and radius of a NURB surface of
** sphere form: where the normal lines at two of its points meet.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbSphereCentre(int flags, const gdx_nurb_surf *s, double centre[3], double *radius,
                             double *aux) {
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  const double u0 = s->u_knots[s->u_degree], u1 = s->u_knots[s->num_of_u_ctrl_pts];
  const double v0 = s->v_knots[s->v_degree], v1 = s->v_knots[s->num_of_v_ctrl_pts];
  double P[2][3], N[2][3][3];
  // The second point lies a fifth of the way along both directions: over 0 to 1 that is (0.2,
  // 0.2), against the corner (0, 0).
  const double at[2][2] = {{u0, v0}, {u0 + 0.2 * (u1 - u0), v0 + 0.2 * (v1 - v0)}};
  for (int k = 0; k < 2; k++) {
    int kind;
    if ((st = gdx__NurbSurfPntNormal(flags & ~(GDX_PARM_LEFT | GDX_PARM_LEFT_V), s, at[k][0], at[k][1], P[k],
                                     N[k], nullptr, &kind)))
      return st;
    if (kind == 0) return gdx__Error(GDX_DEGEN_PARM);
  }
  // The normals have unit length, so t1 is the signed distance from P[0] to the meeting point. Its
  // sign depends on which way the normal faces, hence the absolute value for the radius.
  double t1, t2, c[3];
  if ((st = mth_ClosestPointsOfLines(MTH_F_PARAMS | MTH_F_POINT, PARALLEL_LINES_TOL, P[0], N[0][0], P[1],
                                     N[1][0], &t1, &t2, c)))
    return st;
  for (int k = 0; k < 3; k++) centre[k] = c[k];
  *radius = std::fabs(t1);
  // aux may be null; otherwise it takes six values, the corner point and then its unit normal.
  if (aux)
    for (int k = 0; k < 3; k++) aux[k] = P[0][k], aux[3 + k] = N[0][0][k];
  return 0;
}

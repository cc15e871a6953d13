/*
** gdx__NurbSurfPntNormal.cpp -- the point of a NURB surface and its unit
** normal, with the second normal of a crease where an interior knot of
** full multiplicity lets the surface turn, and the limit normal where a
** side of the surface collapses (a pole).
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

/* -1 on the start's half of [lo, hi], +1 on the end's. */
static int gdx__HalfOf(double t, double lo, double hi) { return t - lo <= hi - t ? -1 : 1; }

/* 1 when t lies within KNOT_TOL of an interior knot of U[p .. n] whose
** multiplicity is at least p (a possible crease). */
static bool gdx__OnFullKnot(const double *U, int p, int n, double t) {
  for (int i = p + 1; i < n;) {
    int j = i;
    while (j + 1 < n && U[j + 1] - U[i] <= KNOT_TOL) j++;
    if (j - i + 1 >= p && std::fabs(t - U[i]) <= KNOT_TOL) return true;
    i = j + 1;
  }
  return false;
}

/* The unit normal at (u, v) on the spans that flags choose: the partials
** from the first-order table, the limit across a collapsed side from the
** second-order one.  DEGEN_PARM (not issued) where there is none. */
static MSG_ID gdx__NormalAt(int flags, const gdx_nurb_surf *s, double u, double v, gdx_point *D,
                            double m[3]) {
  const double extent[2] = {s->u_bounds[1] - s->u_bounds[0], s->v_bounds[1] - s->v_bounds[0]};
  const int near[2] = {gdx__HalfOf(u, s->u_bounds[0], s->u_bounds[1]),
                       gdx__HalfOf(v, s->v_bounds[0], s->v_bounds[1])};
  int limit;
  MSG_ID st = gdx__SurfNormalKernel(D, near, extent, m, &limit);
  if (st != GDX_DEGEN_PARM) return st;
  gdx_point E[GDX_SD(0, 3)];
  if ((st = gdx__NurbSurfDerivsKernel(flags, s, 2, u, v, E))) return st;
  return gdx__SurfNormalKernel(E, near, extent, m, &limit);
}

MSG_ID gdx__NurbSurfPntNormal(int flags, const gdx_nurb_surf *s, double u, double v, double point[3],
                              double normals[][3], double *aux, int *kind) {
  const int side = flags & (GDX_PARM_LEFT | GDX_PARM_LEFT_V);
  gdx_point D[GDX_SD(0, 2)] = {}; /* (1, 1) stays zero: no limit from it */
  MSG_ID st = gdx__EvalNurbSurfUV(side, s, u, v, 1, 1, D);
  if (st) return st;
  for (int c = 0; c < 3; c++) {
    point[c] = D[0][c];
    if (aux) aux[c] = D[GDX_SD(1, 0)][c], aux[3 + c] = D[GDX_SD(0, 1)][c];
  }
  double m[3];
  st = gdx__NormalAt(side, s, u, v, D, m);
  if (st == GDX_DEGEN_PARM) {
    normals[0][0] = normals[0][1] = normals[0][2] = 0.0;
    *kind = 0;
    return 0;
  }
  if (st) return st;
  for (int c = 0; c < 3; c++) normals[0][c] = m[c];
  *kind = 1;
  /* Creases: the other side of a full knot, one direction at a time. */
  if (s->type == 2 || s->type == 3 || s->type == 4) return 0;
  double other[2][3];
  bool has[2] = {false, false};
  const struct {
    const double *U;
    int p, n, flag;
    double t;
  } dirs[2] = {{s->u_knots, s->u_degree, s->num_of_u_ctrl_pts, GDX_PARM_LEFT, u},
               {s->v_knots, s->v_degree, s->num_of_v_ctrl_pts, GDX_PARM_LEFT_V, v}};
  for (int k = 0; k < 2; k++) {
    if (!gdx__OnFullKnot(dirs[k].U, dirs[k].p, dirs[k].n, dirs[k].t)) continue;
    const int flip = side ^ dirs[k].flag;
    gdx_point E[GDX_SD(0, 2)] = {};
    if ((st = gdx__NurbSurfDerivsKernel(flip, s, 1, u, v, E))) return st;
    /* The other side's partial in this direction, this side's in the
    ** other direction. */
    for (int c = 0; c < 3; c++) {
      if (k == 0) E[GDX_SD(0, 1)][c] = D[GDX_SD(0, 1)][c];
      else E[GDX_SD(1, 0)][c] = D[GDX_SD(1, 0)][c];
    }
    double n2[3];
    if (gdx__NormalAt(flip, s, u, v, E, n2)) continue;
    double diff[3];
    mth_VecSub(3, n2, m, diff);
    if (mth_VecLength(3, diff) <= ANGLE_TOL) continue;
    has[k] = true;
    for (int c = 0; c < 3; c++) other[k][c] = n2[c];
  }
  int next = 1;
  for (int k = 0; k < 2; k++)
    if (has[k]) {
      for (int c = 0; c < 3; c++) normals[next][c] = other[k][c];
      next++;
    }
  *kind = has[0] && has[1] ? 4 : has[0] ? 2 : has[1] ? 3 : 1;
  return 0;
}

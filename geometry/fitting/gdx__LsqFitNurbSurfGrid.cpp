/*
** gdx__LsqFitNurbSurfGrid.cpp -- the non-rational NURB surface of ncp_u x
** ncp_v control points that fits a grid of nu x nv points (u index
** fastest) by least squares: every grid column is fitted along v, then
** every column of those results along u, straight into the rows of the
** control net.  Each pass builds its factorisation on its first fit and
** reuses it for the others.
**
** Parameters are given or averaged chord lengths over [0, 1]; knots given
** or clamped and uniform over the parameters.  The surface is a new
** unstored record of the model; closed in u when every row of control
** points ends where it starts, in v when the last row lies on the first,
** both within MODEL_SPACE_PNT_TOL.
*/
#include <cstdlib>
#include <cstring>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

/* Clamped knots over [t0, t1], ncp - order interior ones evenly spaced. */
static void gdx__UniformClampedKnots(int ncp, int order, double t0, double t1, double *U) {
  const int m = ncp + order, inner = ncp - order;
  for (int i = 0; i < order; i++) {
    U[i] = t0;
    U[m - 1 - i] = t1;
  }
  for (int i = 1; i <= inner; i++) U[order - 1 + i] = t0 + i * (t1 - t0) / (inner + 1);
}

/* A copy of n doubles for the caller (freed with free()). */
static MSG_ID gdx__HandCopy(const double *from, int n, double **to) {
  double *p = (double *)gdx__Malloc(sizeof(double) * (size_t)n);
  if (!p) return gdx__NoMemory();
  std::memcpy(p, from, sizeof(double) * (size_t)n);
  *to = p;
  return 0;
}

MSG_ID gdx__LsqFitNurbSurfGrid(int flags, const double *points, int model, int nu, int nv,
                               double **u_parms, double **v_parms, int parm_mode,
                               double **u_knots, double **v_knots, int knot_mode, int ncp_u,
                               int ncp_v, int order_u, int order_v, gdx_nurb_surf **surface) {
  const bool uniform = (flags & GDX__LSQ_UNIFORM) != 0;
  if (!points || !surface || !u_parms || !v_parms || !u_knots || !v_knots ||
      (parm_mode == 1 && (!*u_parms || !*v_parms)) ||
      (knot_mode == 1 && (!*u_knots || !*v_knots)) || order_u < 2 || order_v < 2 ||
      order_u > GDX__MAX_ORDER || order_v > GDX__MAX_ORDER || order_u > ncp_u ||
      order_v > ncp_v || ncp_u + 4 >= nu || ncp_v + 4 >= nv ||
      (uniform && ((ncp_u > 2 && order_u != 4) || (ncp_v > 2 && order_v != 4))))
    return gdx__Error(GDX_BADDATA);
  const double tol2 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL;

  /* Parameters. */
  double *U = nullptr, *V = nullptr;
  const bool own_parms = parm_mode != 1;
  MSG_ID st = 0;
  if (own_parms) {
    U = (double *)gdx__Malloc(sizeof(double) * (size_t)nu);
    V = U ? (double *)gdx__Malloc(sizeof(double) * (size_t)nv) : nullptr;
    if (!V) st = gdx__NoMemory();
    if (!st) st = gdx__GridChordParms(0, points, nu, nv, U, V);
  } else {
    U = *u_parms;
    V = *v_parms;
  }

  gdx_nurb_surf *s = nullptr;
  gdx__Scratch<double> column, net, row;
  void *ws_v = nullptr, *ws_u = nullptr;
  if (!st) st = gdx__NewNurbSurf(model, order_u - 1, order_v - 1, ncp_u, ncp_v, &s);
  if (!st) st = column.Alloc(3 * (size_t)nv);
  if (!st) st = net.Alloc(4 * (size_t)nu * ncp_v);
  if (!st) st = row.Alloc(3 * (size_t)nu);
  if (!st) {
    const int mu = ncp_u + order_u, mv = ncp_v + order_v;
    if (knot_mode == 1) {
      std::memcpy(s->u_knots, *u_knots, sizeof(double) * (size_t)mu);
      std::memcpy(s->v_knots, *v_knots, sizeof(double) * (size_t)mv);
    } else {
      gdx__UniformClampedKnots(ncp_u, order_u, U[0], U[nu - 1], s->u_knots);
      gdx__UniformClampedKnots(ncp_v, order_v, V[0], V[nv - 1], s->v_knots);
    }

    /* Pass 1: grid column i along v into column i of the intermediate
    ** net (nu columns of ncp_v homogeneous points). */
    for (int i = 0; i < nu && !st; i++) {
      for (int j = 0; j < nv; j++)
        std::memcpy(&column[3 * (size_t)j], points + 3 * ((size_t)j * nu + i), sizeof(double) * 3);
      st = gdx__LsqFitBSpline(i == 0 ? flags | GDX__LSQ_BUILD : flags, column.p, nv, V, s->v_knots,
                              ncp_v, order_v, &ws_v, &net[4 * (size_t)i * ncp_v]);
    }
    /* Pass 2: the intermediate points of row j along u into control row j. */
    for (int j = 0; j < ncp_v && !st; j++) {
      for (int i = 0; i < nu; i++)
        std::memcpy(&row[3 * (size_t)i], &net[4 * ((size_t)i * ncp_v + j)], sizeof(double) * 3);
      st = gdx__LsqFitBSpline(j == 0 ? flags | GDX__LSQ_BUILD : flags, row.p, nu, U, s->u_knots,
                              ncp_u, order_u, &ws_u, s->ctrl_pts[j]);
    }
    std::free(ws_v);
    std::free(ws_u);
  }
  if (!st) {
    s->type = 0;
    s->rational = s->u_periodic = s->v_periodic = 0;
    s->u_bounds[0] = s->u_knots[0];
    s->u_bounds[1] = s->u_knots[ncp_u + order_u - 1];
    s->v_bounds[0] = s->v_knots[0];
    s->v_bounds[1] = s->v_knots[ncp_v + order_v - 1];
    s->u_closed = s->v_closed = 1;
    for (int j = 0; j < ncp_v && s->u_closed; j++)
      if (mth_DistanceSq(3, s->ctrl_pts[j], s->ctrl_pts[j] + 4 * (size_t)(ncp_u - 1)) > tol2)
        s->u_closed = 0;
    for (int i = 0; i < ncp_u && s->v_closed; i++)
      if (mth_DistanceSq(3, s->ctrl_pts[0] + 4 * (size_t)i, s->ctrl_pts[ncp_v - 1] + 4 * (size_t)i) > tol2)
        s->v_closed = 0;
    s->u_order = s->u_degree + 1;
    s->v_order = s->v_degree + 1;
  }

  /* What the caller keeps. */
  double *ku = nullptr, *kv = nullptr;
  if (!st && knot_mode == 0 &&
      ((st = gdx__HandCopy(s->u_knots, ncp_u + order_u, &ku)) ||
       (st = gdx__HandCopy(s->v_knots, ncp_v + order_v, &kv))))
    gdx__Free(ku);
  if (st) {
    if (s) gdx__FreeRecord(s);
    if (own_parms) {
      gdx__Free(U);
      gdx__Free(V);
    }
    return st;
  }
  if (knot_mode == 0) {
    *u_knots = ku;
    *v_knots = kv;
  }
  if (parm_mode == 0) {
    *u_parms = U;
    *v_parms = V;
  } else if (own_parms) {
    gdx__Free(U);
    gdx__Free(V);
  }
  *surface = s;
  return 0;
}

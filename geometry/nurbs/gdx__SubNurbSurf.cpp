/*
** gdx__SubNurbSurf.cpp -- the part [u0, u1] x [v0, v1] of a NURB surface as
** a new NURB surface.
**
** The surface is copied and clamped; in each direction a cut more than
** KNOT_TOL from an end is inserted to the degree (at the knot it snaps
** to) and the knots and control points between the cuts are kept.  The
** result's bounds are the cut values within the source's bounds; its
** closed flags are set anew with the tolerance.  Without a cut the copy
** is the result with both periodic flags cleared.  Ends not above each
** other by KNOT_TOL, or outside the knot ranges by more than KNOT_TOL,
** give BADSUBPARMS naming the surface.  The source is never changed.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

static bool gdx__CutBad(double a, double b, const double *U, int p, int n) {
  const double kt = KNOT_TOL;
  return !std::isfinite(a) || !std::isfinite(b) || b <= a + kt || a < U[p] - kt || b > U[n] + kt;
}

MSG_ID gdx__SubNurbSurf(int flags, const gdx_nurb_surf *s, double u0, double u1, double v0,
                        double v1, double tol, int model, void *out) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (gdx__CutBad(u0, u1, s->u_knots, s->u_degree, s->num_of_u_ctrl_pts) ||
      gdx__CutBad(v0, v1, s->v_knots, s->v_degree, s->num_of_v_ctrl_pts))
    return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)s->hdr.self);
  void *rec;
  if ((st = gdx__CopyRecord(model, s, &rec))) return st;
  gdx_nurb_surf *c = (gdx_nurb_surf *)rec;
  gdx__Net u, v;
  int cu = 0, cv = 0;
  st = gdx__NetFromSurf(c, 0, &u);
  if (!st) st = gdx__NetCut(&u, u0, u1, &cu);
  if (!st) st = gdx__NetTranspose(&u, c->v_degree, c->num_of_v_knots, c->v_knots, &v);
  if (!st) st = gdx__NetCut(&v, v0, v1, &cv);
  if (st == GDX_BADSUBPARMS) st = msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)s->hdr.self);
  if (!st) st = gdx__NetToSurf(&v, 1, c, u.U, u.m);
  if (st) {
    gdx__FreeRecord(c);
    return st;
  }
  c->u_periodic = c->v_periodic = 0;
  if (cu || cv) {
    const double *U = c->u_knots, *V = c->v_knots;
    const int mu = c->num_of_u_knots, mv = c->num_of_v_knots;
    c->u_bounds[0] = s->u_bounds[0] > U[0] ? s->u_bounds[0] : U[0];
    c->u_bounds[1] = s->u_bounds[1] < U[mu - 1] ? s->u_bounds[1] : U[mu - 1];
    c->v_bounds[0] = s->v_bounds[0] > V[0] ? s->v_bounds[0] : V[0];
    c->v_bounds[1] = s->v_bounds[1] < V[mv - 1] ? s->v_bounds[1] : V[mv - 1];
    if ((st = gdx__SetNurbSurfClosedFlags(0, c, tol))) {
      gdx__FreeRecord(c);
      return st;
    }
  }
  return gdx__HandOver(flags, c, s->hdr.owner, out);
}

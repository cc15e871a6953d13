/*
** gdx__RuledNurbSurf.cpp -- the ruled NURB surface between two NURB
** curves: the curves (copied, or cut to their bounds) made compatible,
** then the two rows of a surface of degree 1 across them.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

// Works on private copies of the two curves, so a and b are only read. Once the copies share a
// degree and control point count, each supplies one row of the surface: a at v = 0, b at v = 1.
// The u knots come from the first copy alone, which is why the compatibility step must precede the
// surface's allocation. The finished surface is handed over under a's owner.
MSG_ID gdx__RuledNurbSurf(int flags, int model, const gdx_nurb_curve *a, const gdx_nurb_curve *b,
                          double tol, void *out) {
  MSG_ID st;
  if ((st = gdx__CheckNurbEntry(a)) || (st = gdx__CheckNurbEntry(b))) return st;
  gdx_nurb_curve *rail[2] = {nullptr, nullptr};
  // Holds the address of the rail array, not the pointers, so every return frees whatever the
  // array holds by then.
  struct Free {
    gdx_nurb_curve **r;
    ~Free() {
      gdx__FreeRecord(r[0]);
      gdx__FreeRecord(r[1]);
    }
  } free_rails{rail};
  const gdx_nurb_curve *src[2] = {a, b};
  for (int i = 0; i < 2; i++) {
    const gdx_nurb_curve *c = src[i];
    const int m = c->num_of_knots;
    // The u bounds are later read from the end knots, so a curve whose knots run past its bounds
    // must be cut first.
    if (c->knots[0] == c->bounds[0] && c->knots[m - 1] == c->bounds[1])
      st = gdx__CopyNurbCurve(0, model, c, &rail[i]);
    else
      st = gdx__ExtractSubNurbCurve(0, model, c, c->bounds[0], c->bounds[1], tol, &rail[i]);
    if (st) return st;
  }
  if ((st = gdx__MakeNurbCurvesCompatible(0, 2, rail))) return st;
  const gdx_nurb_curve *r0 = rail[0], *r1 = rail[1];
  const int nu = r0->num_of_ctrl_pts;
  if (r1->num_of_ctrl_pts != nu || r1->degree != r0->degree) return gdx__Error(GDX_BADDATA);
  gdx_nurb_surf *s;
  if ((st = gdx__NewNurbSurf(model, r0->degree, 1, nu, 2, &s))) return st;
  std::memcpy(s->u_knots, r0->knots, sizeof(double) * (size_t)r0->num_of_knots);
  const double vk[4] = {0, 0, 1, 1};
  std::memcpy(s->v_knots, vk, sizeof vk);
  // One rational rail makes the whole surface rational; the other rail's points then carry weight
  // 1.
  s->rational = r0->rational || r1->rational;
  for (int j = 0; j < 2; j++) {
    const gdx_nurb_curve *r = rail[j];
    for (int i = 0; i < nu; i++) {
      const double *q = r->ctrl_pts + 4 * (size_t)i;
      double *o = s->ctrl_pts[j] + 4 * (size_t)i;
      const double w = r->rational ? q[3] : 1.0;
      o[0] = q[0];
      o[1] = q[1];
      o[2] = q[2];
      o[3] = w;
      if (!r->rational && s->rational) o[3] = 1.0;
    }
  }
  s->u_periodic = r0->periodic;
  // The surface closes in u only if both rails do.
  s->u_closed = r0->closed && r1->closed;
  s->v_closed = s->v_periodic = 0;
  s->type = 8;
  s->u_bounds[0] = r0->knots[0];
  s->u_bounds[1] = r0->knots[r0->num_of_knots - 1];
  s->v_bounds[0] = 0.0;
  s->v_bounds[1] = 1.0;
  return gdx__HandOver(flags & GDX__STORE, s, a->hdr.owner, out);
}

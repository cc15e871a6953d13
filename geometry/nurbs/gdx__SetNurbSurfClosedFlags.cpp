/*
** gdx__SetNurbSurfClosedFlags.cpp -- sets u_closed and v_closed of a NURB
** surface: closed in u when its iso-curves at the two u bounds (cut to
** the v bounds) have control points within the tolerance of each other,
** and the same way in v.  Both flags change only when both are known.
*/
#include "geometry/nurbs/gdx_nurbs.h"

/* The closed flag of one direction; along_v: the iso-curves along v at
** the u bounds. */
static MSG_ID gdx__DirClosed(const gdx_nurb_surf *s, bool along_v, double tol, bool *closed) {
  const int model = gdx__RecordModel(s);
  const double *at = along_v ? s->u_bounds : s->v_bounds;
  const double *cut = along_v ? s->v_bounds : s->u_bounds;
  gdx_nurb_curve *c[2] = {nullptr, nullptr};
  MSG_ID st = 0;
  for (int e = 0; e < 2 && !st; e++) {
    void *rec;
    if ((st = gdx__ExtractNurbIsoCurve(along_v ? GDX__ALONG_V : 0, s, model, at[e], &rec))) break;
    c[e] = (gdx_nurb_curve *)rec;
    const int m = c[e]->num_of_knots;
    if (c[e]->knots[0] != cut[0] || c[e]->knots[m - 1] != cut[1]) {
      if ((st = gdx__ExtractSubNurbCurve(0, model, c[e], cut[0], cut[1], tol, &rec))) break;
      gdx__FreeRecord(c[e]);
      c[e] = (gdx_nurb_curve *)rec;
    }
  }
  if (!st) *closed = gdx__NurbCurvesEqual(GDX__NO_KNOTS, c[0], c[1], tol) != 0;
  gdx__FreeRecord(c[0]);
  gdx__FreeRecord(c[1]);
  return st;
}

MSG_ID gdx__SetNurbSurfClosedFlags(int flags, gdx_nurb_surf *s, double tol) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  bool u_closed, v_closed;
  if ((st = gdx__DirClosed(s, true, tol, &u_closed)) || (st = gdx__DirClosed(s, false, tol, &v_closed)))
    return st;
  s->u_closed = u_closed;
  s->v_closed = v_closed;
  return 0;
}

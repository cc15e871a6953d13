/*
** gdx__RuledSurfToNurbSurf.cpp -- a ruled surface as the ruled NURB
** surface between its two rails' NURB forms, with the same
** parametrisation: u runs along both rails (the first backwards under
** end_flag), v from the first rail to the second.
**
** A rail that collapses to a point becomes the other rail's knots and
** weights with every control point at that point, so both rails share
** one knot vector and the surface closes onto the point.
*/
#include <algorithm>

#include "geometry/convert/gdx_surf.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

/* The rail `from`, every control point moved onto P (weights kept). */
MSG_ID gdx__PointRail(int model, const gdx_nurb_curve *from, const double P[3], gdx_nurb_curve **out) {
  MSG_ID st = gdx__CopyNurbCurve(0, model, from, out);
  if (st) return st;
  gdx_nurb_curve *c = *out;
  for (int i = 0; i < c->num_of_ctrl_pts; i++) {
    double *q = c->ctrl_pts + 4 * (size_t)i;
    const double w = c->rational ? q[3] : 1.0;
    for (int k = 0; k < 3; k++) q[k] = w * P[k];
  }
  c->type = 0;
  c->planar = c->xy_planar = c->closed = c->periodic = 0;
  return 0;
}

void gdx__ReverseForm(gdx_nurb_curve *c) {
  gdx__ReverseNurbArrays(c->knots, c->num_of_knots, c->degree, c->ctrl_pts, c->num_of_ctrl_pts, 4,
                         nullptr, 0, c->bounds);
}

}  // namespace

MSG_ID gdx__RuledSurfToNurbSurf(int flags, const gdx_ruled_surf *s, int model, double tol,
                                int max_passes, void *out) {
  const double t = std::min(MODEL_SPACE_PNT_TOL, tol);
  const bool back = s->end_flag != 0;
  int second_point = 0, first_point = 0;
  MSG_ID st = gdx__SampleCurveBox(0, s->second_curve, t, &second_point);
  if (!st && !second_point) st = gdx__SampleCurveBox(0, s->first_curve, t, &first_point);
  if (st) return st;

  gdx__nurb_form form[2] = {};
  gdx_nurb_curve *point_rail = nullptr;
  const gdx_nurb_curve *rail[2] = {nullptr, nullptr};
  if (first_point || second_point) {
    /* One rail a point: the other's NURB form (the first reversed on a
    ** copy of our own under end_flag), the point rail from its knots. */
    const int live = first_point ? 1 : 0, dead = 1 - live;
    const bool reverse = live == 0 && back;
    gdx_point P[1];
    st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, dead ? s->second_curve : s->first_curve, 0.5, 0, P);
    if (!st)
      st = gdx__CurveNurbForm(live ? s->second_curve : s->first_curve, model, tol, max_passes, reverse,
                              &form[live]);
    if (!st && reverse) gdx__ReverseForm(form[live].owned);
    if (!st) st = gdx__PointRail(model, form[live].curve, P[0], &point_rail);
    rail[live] = form[live].curve;
    rail[dead] = point_rail;
  } else {
    st = gdx__CurveNurbForm(s->first_curve, model, tol, max_passes, back, &form[0]);
    if (!st && back) gdx__ReverseForm(form[0].owned);
    if (!st) st = gdx__CurveNurbForm(s->second_curve, model, tol, max_passes, 0, &form[1]);
    rail[0] = form[0].curve;
    rail[1] = form[1].curve;
  }
  void *rec = nullptr;
  if (!st) st = gdx__RuledNurbSurf(0, model, rail[0], rail[1], tol, &rec);
  gdx__FreeRecord(point_rail);
  for (gdx__nurb_form &f : form) {
    MSG_ID un = gdx__ReleaseNurbForm(&f, "gdx__RuledSurfToNurbSurf", __LINE__);
    if (!st) st = un;
  }
  if (st) {
    gdx__FreeRecord(rec);
    return st;
  }
  return gdx__HandOver(flags, rec, s->hdr.owner, out);
}

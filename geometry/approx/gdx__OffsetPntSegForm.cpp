/*
** gdx__OffsetPntSegForm.cpp -- the point of an offset segment-form walk:
** the form's point and tangent placed in model space (turned by the
** conic's angle, then through its matrix), moved sideways by d along
** N x the unit tangent, as the offset curve's evaluator moves it.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/gdx_curves.h"

MSG_ID gdx__OffsetPntSegForm(const gdx__seg_form *f, double t, double P[3]) {
  gdx_point D[2];
  gdx__EvalSegForm(f->co, f->n, t, D[0], f->form);
  gdx__SegFormDeriv(f->co, f->n, t, D[1], f->form);
  gdx__PlaceInFrame(f->angle, f->matrix, D, 2);
  if (!gcr__Finite(3, D[0]) || !gcr__Finite(3, D[1])) return gdx__Error(GDX_BADDATA);
  return gdx__MoveSideways(D, f->N, f->d, P);
}

/*
** gdx__NurbSurfFormGeneral.cpp -- a NURB surface of general form as the
** surface the classification finds, or else a copy of itself.  The
** classification judges from a few points; where the recogniser's check
** refuses its choice, a surface with a straight direction between two
** rows is still extruded or ruled, any other stays the NURB surface.
*/
#include "geometry/convert/gdx_surfform.h"
#include "geometry/splines/gdx_splines.h"

namespace {

using gdx__form_fn = MSG_ID (*)(int, int, const gdx_nurb_surf *, void *);

/* The recognisers of forms 1 .. 8, with the refusal each gives. */
const struct {
  gdx__form_fn fn;
  MSG_ID refusal;
} gdx__form_table[8] = {
    {gdx__NurbRecToPlane, GDX_NURBNOTPLANE},     {gdx__NurbRecToCylinder, GDX_NURBNOTCYLINDER},
    {gdx__NurbRecToCone, GDX_NURBNOTCONE},       {gdx__NurbRecToSphere, GDX_NURBNOTSPHERE},
    {gdx__NurbRecToTorus, GDX_NURBNOTTORUS},     {gdx__NurbRecToRevSurf, GDX_NURBNOTREVOLVE},
    {gdx__NurbRecToExtSurf, GDX_NURBNOTEXTRUDED}, {gdx__NurbRecToRuledSurf, GDX_NURBNOTRULED},
};

}  // namespace

MSG_ID gdx__NurbSurfRecFormGeneral(int flags, int model, const gdx_nurb_surf *s, void *out) {
  int form = 0;
  MSG_ID st = gdx__ClassifyNurbSurfRec(flags, model, s, &form);
  if (st) return st;
  if (form >= 1 && form <= 8) {
    st = gdx__form_table[form - 1].fn(flags | GDX__FORM_QUIET, model, s, out);
    if (st != gdx__form_table[form - 1].refusal) return st;
    /* A straight direction between two rows still sweeps or rules. */
    if (form < 7 && ((s->v_degree == 1 && s->num_of_v_ctrl_pts == 2) || (s->u_degree == 1 && s->num_of_u_ctrl_pts == 2))) {
      st = gdx__NurbRecToExtSurf(flags | GDX__FORM_QUIET, model, s, out);
      return st == GDX_NURBNOTEXTRUDED ? gdx__NurbRecToRuledSurf(flags | GDX__FORM_QUIET, model, s, out) : st;
    }
  } else if (form == 9) {
    return gdx__NurbSurfToSplineSurf(flags & GDX__STORE, model, s, MODEL_SPACE_PNT_TOL, out);
  }
  gdx_nurb_surf *copy = nullptr;
  if ((st = gdx__CopyNurbSurf(0, model, s, &copy))) return st;
  return gdx__HandOver(flags & GDX__STORE, copy, s->hdr.owner, out);
}

MSG_ID gdx__NurbSurfFormGeneral(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbSurfFormGeneral", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbSurfRecFormGeneral(flags, model, s, out);
  });
}

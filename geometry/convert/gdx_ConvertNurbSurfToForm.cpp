/*
** gdx_ConvertNurbSurfToForm.cpp -- a stored NURB surface as the surface
** its form code names, falling back to the general classification where
** the data does not have that shape.
*/
#include "geometry/convert/gdx_surfform.h"

namespace {

using gdx__form_entry = MSG_ID (*)(int, int, MDA_PTR, void *);

/* The recognisers of forms 1 .. 8 and the refusal after which the
** general classification takes over. */
const struct {
  gdx__form_entry fn;
  MSG_ID refusal;
} gdx__form_entries[8] = {
    {gdx__NurbToPlane, GDX_NURBNOTPLANE},     {gdx__NurbToCylinder, GDX_NURBNOTCYLINDER},
    {gdx__NurbToCone, GDX_NURBNOTCONE},       {gdx__NurbToSphere, GDX_NURBNOTSPHERE},
    {gdx__NurbToTorus, GDX_NURBNOTTORUS},     {gdx__NurbToRevSurf, GDX_NURBNOTREVOLVE},
    {gdx__NurbToExtSurf, GDX_NURBNOTEXTRUDED}, {gdx__NurbToRuledSurf, GDX_NURBNOTRULED},
};

}  // namespace

MSG_ID gdx_ConvertNurbSurfToForm(int flags, MDA_PTR nurb, int model, void *out) {
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  int form = -1;
  if ((st = gdx__WithNurbSurf(nurb, "gdx_ConvertNurbSurfToForm", __LINE__, [&](const gdx_nurb_surf *s) {
         form = s->type;
         return MSG_ID(0);
       })))
    return st;
  if (form == 0 || form == 10) return gdx__NurbSurfFormGeneral(flags, model, nurb, out);
  if (form == 9) return gdx__NurbSurfFormSpline(flags, model, nurb, MODEL_SPACE_PNT_TOL, out);
  if (form < 1 || form > 8) return gdx__Error(GDX_INVALIDENTITYTYPE);
  const int quiet = flags | GDX__FORM_QUIET;
  st = gdx__form_entries[form - 1].fn(quiet, model, nurb, out);
  if (st != gdx__form_entries[form - 1].refusal) return st;
  return gdx__NurbSurfFormGeneral(quiet, model, nurb, out);
}

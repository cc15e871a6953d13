/*
** gdx__NurbToRuledSurf.cpp -- a NURB surface of two control rows across
** a straight direction as the ruled surface between its two boundary
** curves there.
*/
#include "geometry/convert/gdx_surfform.h"
#include "geometry/surfaces/gdx_surfaces.h"

// Takes the two boundary curves at the ends of the straight direction and links them into a ruled
// surface record. The curves are made first, so until the record exists a failure has to delete
// them here.
MSG_ID gdx__NurbRecToRuledSurf(int flags, int model, const gdx_nurb_surf *s, void *out) {
  // When both directions are straight, v is the one ruled across.
  const bool straight_v = s->v_degree == 1 && s->num_of_v_ctrl_pts == 2;
  if (!straight_v && !(s->u_degree == 1 && s->num_of_u_ctrl_pts == 2))
    return gdx__FormRefusal(flags, GDX_NURBNOTRULED);
  const double *b = straight_v ? s->v_bounds : s->u_bounds;
  // Both start null because the cleanup below passes both on, even if the first extraction failed
  // and the second never ran.
  MDA_PTR first = MDA_NULL_PTR, second = MDA_NULL_PTR;
  MSG_ID st = gdx__NurbFormIsoCurve(flags, s, model, !straight_v, b[0], &first);
  if (!st) st = gdx__NurbFormIsoCurve(flags, s, model, !straight_v, b[1], &second);
  void *rec = nullptr;
  if (!st) st = gdx__NewFormRecord(model, GDX_RULED_SURF, &rec);
  if (st) {
    gdx__DeleteTemp(first, "gdx__NurbToRuledSurf", __LINE__);
    gdx__DeleteTemp(second, "gdx__NurbToRuledSurf", __LINE__);
    return st;
  }
  gdx_ruled_surf *r = (gdx_ruled_surf *)rec;
  r->end_flag = 0;
  r->first_curve = first;
  r->second_curve = second;
  return gdx__HandOverLinked(flags, r, s->hdr.owner, out);
}

MSG_ID gdx__NurbToRuledSurf(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToRuledSurf", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToRuledSurf(flags, model, s, out);
  });
}

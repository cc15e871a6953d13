/*
** gdx__subsurf_analytic.cpp -- sub-surfaces of planes (a bilinear NURB
** patch over the rectangle, in the plane's own parameters), cylinders,
** cones and spheres (a generating line or arc turned about the axis
** through the u span) and tori (a tube arc turned about the axis through
** the v span).
**
** The generating curve of a cylinder, cone or sphere runs from the
** rectangle's v1 side to its v0 side and is turned from u0 on, so the new
** surface (its u the base's v, its v the base's u) has the base's normal
** sense; the torus's tube arc runs from u0 to u1 and is turned about the
** axis the way v runs, which keeps both parameters and the normal.
*/
#include <cmath>
#include <numbers>

#include "geometry/extract/gdx_iso.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

static const double gdx__two_pi = 2 * std::numbers::pi;

MSG_ID gdx__BadSubParms(const void *s) {
  return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)((const gdx_header *)s)->self);
}

/* A value inside [lo, hi] within PARM_SPACE_PNT_TOL. */
static bool gdx__Inside(double x, double lo, double hi) {
  return x >= lo - PARM_SPACE_PNT_TOL && x <= hi + PARM_SPACE_PNT_TOL;
}

/* The angle swept from a to b: b - a, a whole turn added when b < a. */
static double gdx__Span(double a, double b) { return b < a ? b - a + gdx__two_pi : b - a; }

MSG_ID gdx__ExtractSubPlaneSurf(int, const gdx_plane *s, int model, double u0, double u1, double v0, double v1,
                                int *changed, MDA_PTR *out) {
  const bool bounded = s->u_parm >= 0.0 && s->v_parm >= 0.0;
  if (!(u0 < u1) || !(v0 < v1) ||
      (bounded && !(gdx__Inside(u0, 0, s->u_parm) && gdx__Inside(u1, 0, s->u_parm) &&
                    gdx__Inside(v0, 0, s->v_parm) && gdx__Inside(v1, 0, s->v_parm))))
    return gdx__BadSubParms(s);
  double y[3], w[3];
  mth_VecCross(s->axis_vec, s->ref_vec, w);
  if (mth_VecNormalize(3, w, y)) return gdx__Error(GDX_BADDATA);
  double **rows = nullptr, *uk = nullptr, *vk = nullptr;
  MSG_ID st = gdx__InjectFailure() ? gdx__NoMemory()
                                   : mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, 2, 8);
  if (!st) st = gdx__InjectFailure() ? gdx__NoMemory() : mda_AllocMemory(0, nullptr, 4 * sizeof(double), &uk);
  if (!st) st = gdx__InjectFailure() ? gdx__NoMemory() : mda_AllocMemory(0, nullptr, 4 * sizeof(double), &vk);
  if (st) {
    if (rows) mda_FreeSubMemory(MDA_SUBMEM_ARRAY, nullptr, rows);
    if (uk) mda_FreeMemory(0, uk);
    return st;
  }
  const double us[2] = {u0, u1}, vs[2] = {v0, v1};
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) {
      double *q = rows[j] + 4 * i;
      for (int k = 0; k < 3; k++) q[k] = s->center[k] + us[i] * s->ref_vec[k] + vs[j] * y[k];
      q[3] = 1.0;
    }
  uk[0] = uk[1] = u0;
  uk[2] = uk[3] = u1;
  vk[0] = vk[1] = v0;
  vk[2] = vk[3] = v1;
  const double ub[2] = {u0, u1}, vb[2] = {v0, v1};
  if ((st = gcr_NurbSurf(GCR_NO_CHECK, s->hdr.owner, 1, 1, 1, 2, 2, rows, uk, vk, ub, vb, model, out))) return st;
  *changed = 0;
  return 0;
}

MSG_ID gdx__ExtractSubConeCylSurf(int, const void *rec, int model, double u0, double u1, double v0, double v1,
                                  int *changed, MDA_PTR *out) {
  const gdx_header *h = (const gdx_header *)rec;
  if (h->dtf != GDX_CYLINDER && h->dtf != GDX_CONE)
    return msg_Issue(0, GDX_BADDATA2, GDX__ERROR, (uint32_t)h->self);
  const gdx_cylinder *cy = (const gdx_cylinder *)rec;
  const gdx_cone *co = (const gdx_cone *)rec;
  const double *centre = h->dtf == GDX_CYLINDER ? cy->center : co->center;
  const double *axis = h->dtf == GDX_CYLINDER ? cy->axis_vec : co->axis_vec;
  double range[4];
  MSG_ID st = gdx__GetSurfaceParmRange(0, rec, range);
  if (st) return st;
  if (u1 == u0 || !(v0 < v1) || !gdx__Inside(v0, range[2], range[3]) || !gdx__Inside(v1, range[2], range[3]) ||
      !std::isfinite(u0) || !std::isfinite(u1))
    return gdx__BadSubParms(rec);
  double pts[6], a[3];
  if ((st = gdx__EvalSurfacePnt(0, rec, u0, v1, pts)) || (st = gdx__EvalSurfacePnt(0, rec, u0, v0, pts + 3)))
    return st;
  if (mth_VecNormalize(3, axis, a)) return gdx__Error(GDX_BADDATA);
  MDA_PTR line = MDA_NULL_PTR;
  if ((st = gcr_Polyline2(0, h->owner, 2, pts, model, &line))) return st;
  if ((st = gcr_RevSurf(0, h->owner, centre, a, 0.0, gdx__Span(u0, u1), line, model, out))) {
    gdx__DeleteTemp(line, "gdx__ExtractSubConeCylSurf", __LINE__);
    return st;
  }
  *changed = 1;
  return 0;
}

MSG_ID gdx__ExtractSubSphereSurf(int, const gdx_sphere *s, int model, double u0, double u1, double v0, double v1,
                                 int *changed, MDA_PTR *out) {
  const double h = std::numbers::pi / 2;
  if (u1 == u0 || !(v0 < v1) || !gdx__Inside(v0, -h, h) || !gdx__Inside(v1, -h, h) || !std::isfinite(u0) ||
      !std::isfinite(u1))
    return gdx__BadSubParms(s);
  double A[3], X[3], Y[3], t[3];
  if (mth_VecNormalize(3, s->axis_vec, A) || mth_VecNormalize(3, s->ref_vec, X)) return gdx__Error(GDX_BADDATA);
  mth_VecCross(A, X, t);
  mth_VecNormalize(3, t, Y);
  /* The arc from latitude v1 down to v0 on the meridian at u0. */
  double E[3], x[3], y[3], z[3];
  for (int k = 0; k < 3; k++) {
    E[k] = std::cos(u0) * X[k] + std::sin(u0) * Y[k];
    x[k] = std::cos(v1) * E[k] + std::sin(v1) * A[k];
    y[k] = std::sin(v1) * E[k] - std::cos(v1) * A[k];
  }
  mth_VecCross(x, y, z);
  MDA_PTR arc = MDA_NULL_PTR;
  MSG_ID st = gdx__IsoArc(s->hdr.owner, model, s->radius, 0.0, v1 - v0, x, y, z, s->center, &arc);
  if (st) return st;
  if ((st = gcr_RevSurf(0, s->hdr.owner, s->center, A, 0.0, gdx__Span(u0, u1), arc, model, out))) {
    gdx__DeleteTemp(arc, "gdx__ExtractSubSphereSurf", __LINE__);
    return st;
  }
  *changed = 1;
  return 0;
}

MSG_ID gdx__ExtractSubTorusSurf(int, const gdx_torus *s, int model, double u0, double u1, double v0, double v1,
                                int *changed, MDA_PTR *out) {
  if (u1 == u0 || v1 == v0 || !gdx__Inside(u0, 0, gdx__two_pi) || !gdx__Inside(u1, 0, gdx__two_pi) ||
      !gdx__Inside(v0, 0, gdx__two_pi) || !gdx__Inside(v1, 0, gdx__two_pi))
    return gdx__BadSubParms(s);
  double A[3], X[3], Y[3], t[3];
  if (mth_VecNormalize(3, s->axis_vec, A) || mth_VecNormalize(3, s->ref_vec, X)) return gdx__Error(GDX_BADDATA);
  mth_VecCross(A, X, t);
  mth_VecNormalize(3, t, Y);
  /* The tube circle at v0 (v runs clockwise about the axis), angle u. */
  double e[3], z[3], F[3], down[3];
  for (int k = 0; k < 3; k++) {
    e[k] = std::cos(v0) * X[k] - std::sin(v0) * Y[k];
    F[k] = s->center[k] + s->maj_radius * e[k];
    down[k] = -A[k];
  }
  mth_VecCross(e, A, z);
  const double a0 = u0 < 0.0 ? 0.0 : u0 > gdx__two_pi ? gdx__two_pi : u0;
  MDA_PTR arc = MDA_NULL_PTR;
  MSG_ID st = gdx__IsoArc(s->hdr.owner, model, s->min_radius, a0, a0 + gdx__Span(u0, u1), e, A, z, F, &arc);
  if (st) return st;
  if ((st = gcr_RevSurf(0, s->hdr.owner, s->center, down, 0.0, gdx__Span(v0, v1), arc, model, out))) {
    gdx__DeleteTemp(arc, "gdx__ExtractSubTorusSurf", __LINE__);
    return st;
  }
  *changed = 1;
  return 0;
}

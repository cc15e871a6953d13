/*
** gdx__iso_swept.cpp -- iso-curves of extruded, revolved, ruled, spline
** and NURB surfaces: moved copies of generating curves, circles of
** revolution, rulings, and the NURB form's curve (between rational rails
** a fit span by span).
*/
#include <cmath>

#include "geometry/convert/gdx_surf.h"
#include "geometry/extract/gdx_iso.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

// Builds iso-curves of surfaces that are generated from other curves, with GDX_ISO_ALONG_V
// choosing between the two directions at the fixed value c. Straight lines come from two evaluated
// surface points, moved generating curves from a copy with a 3 by 4 matrix, and circles of
// revolution from an arc in a computed frame. Spline surfaces, and ruled surfaces between
// polynomial rails, go through a temporary NURB surface that is freed before returning.
static MSG_ID gdx__IsoSegment(const void *s, MDA_PTR owner, int model, double u0, double v0, double u1,
                              double v1, MDA_PTR *out) {
  double pts[6];
  MSG_ID st = gdx__EvalSurfacePnt(0, s, u0, v0, pts);
  if (!st) st = gdx__EvalSurfacePnt(0, s, u1, v1, pts + 3);
  if (!st) st = gdx__NewPolylineFromPoints(GDX_ISO_STORE, owner, 2, 0, pts, model, MODEL_SPACE_PNT_TOL, out);
  return st;
}

MSG_ID gdx__ExtractExtSurfIsoCurve(int flags, const gdx_ext_surf *s, int model, double c, MDA_PTR *out) {
  // A v_parm of zero or less gives no usable end, so the line then runs from v = 0 to v = 1.
  if (flags & GDX_ISO_ALONG_V)
    return gdx__IsoSegment(s, s->hdr.owner, model, c, 0.0, c, s->v_parm > 0.0 ? s->v_parm : 1.0, out);
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  double len = 0.0;
  for (int i = 0; i < 3; i++) {
    // The fourth column of each row is the shift: c = 2 with extrude_vec (0, 0, 3) sets m[11] to
    // 6, and the squared length sums to 36.
    m[4 * i + 3] = c * s->extrude_vec[i];
    len += m[4 * i + 3] * m[4 * i + 3];
  }
  // A shift no longer than ZERO_TOL passes no matrix, which asks for a copy left in place.
  return gdx__IsoCurveCopy(s->gen_curve, s->hdr.owner, model, std::sqrt(len) > ZERO_TOL ? m : nullptr, out);
}

MSG_ID gdx__ExtractRevSurfIsoCurve(int flags, const gdx_rev_surf *s, int model, double c, MDA_PTR *out) {
  if (!(flags & GDX_ISO_ALONG_V)) {
    double m[12];
    gdx__AxisRotationMatrix(0, s->revolve_pnt, s->revolve_vec, c, m);
    return gdx__IsoCurveCopy(s->gen_curve, s->hdr.owner, model, std::fabs(c) > ZERO_TOL ? m : nullptr, out);
  }
  /* The circle through P(c, start) about the axis; its angle is v. */
  double a[3], P0[3], F[3], d, e[3], t[3], y0[3], x[3], y[3];
  if (mth_VecNormalize(3, s->revolve_vec, a)) return gdx__Error(GDX_BADDATA);
  // The point is taken at start_angle, so e below points to where the arc begins, not to angle
  // zero.
  MSG_ID st = gdx__EvalSurfacePnt(0, s, c, s->start_angle, P0);
  if (st) return st;
  gdx__AxisFoot(s->revolve_pnt, a, P0, F, &d);
  // A point on the axis sweeps no circle, and normalising its zero radius vector would give no
  // direction, so a one-point curve is returned.
  if (d < MODEL_SPACE_PNT_TOL)
    return gdx__NewPolylineFromPoints(GDX_ISO_STORE, s->hdr.owner, 1, 0, F, model, MODEL_SPACE_PNT_TOL, out);
  mth_VecSub(3, P0, F, t);
  mth_VecNormalize(3, t, e);
  mth_VecCross(a, e, t);
  mth_VecNormalize(3, t, y0);
  // Turns the frame back by start_angle, so that cs * x + sn * y equals e and the arc starts at
  // P0. For a start angle of pi / 2 this gives x = -y0 and y = e.
  const double cs = std::cos(s->start_angle), sn = std::sin(s->start_angle);
  for (int i = 0; i < 3; i++) {
    x[i] = cs * e[i] - sn * y0[i];
    y[i] = sn * e[i] + cs * y0[i];
  }
  return gdx__IsoArc(s->hdr.owner, model, d, s->start_angle, s->end_angle, x, y, a, F, out);
}

MSG_ID gdx__ExtractRuledSurfIsoCurve(int flags, const gdx_ruled_surf *s, int model, double c, MDA_PTR *out) {
  if (flags & GDX_ISO_ALONG_V) return gdx__IsoSegment(s, s->hdr.owner, model, c, 0.0, c, 1.0, out);
  MSG_ID st;
  // Only the exact values 0 and 1 copy a rail; a c merely close to them takes the general route
  // below.
  if (c == 0.0 || c == 1.0) {
    if ((st = gdx__IsoCurveCopy(c == 0.0 ? s->first_curve : s->second_curve, s->hdr.owner, model, nullptr, out)))
      return st;
    // Under end_flag the surface runs along the first rail backwards, so its copy is reversed to
    // follow the surface's u. If that fails the copy is deleted and *out cleared.
    if (c == 0.0 && s->end_flag && (st = gdx_ReverseCurve(0, *out))) {
      gdx__DeleteTemp(*out, "gdx__ExtractRuledSurfIsoCurve", __LINE__);
      *out = MDA_NULL_PTR;
    }
    return st;
  }
  int ra = 0, rb = 0;
  if ((st = gdx_IsCurveRational(0, s->first_curve, &ra)) || (st = gdx_IsCurveRational(0, s->second_curve, &rb)))
    return st;
  if (ra || rb) return gdx__RuledRationalIsoCurve(flags, s, model, c, out);
  /* Between polynomial rails: the curve of the NURB form, which keeps the
  ** ruled surface's parameters. */
  gdx_nurb_surf *ns = nullptr;
  if ((st = gdx__RuledSurfToNurbSurf(0, s, model, 100 * MODEL_SPACE_PNT_TOL, 20, &ns))) return st;
  st = gdx__ExtractNurbIsoCurve(GDX__STORE, ns, model, c, out);
  gdx__FreeRecord(ns);
  // The curve was cut from the temporary NURB surface, so its owner is set from the ruled surface
  // itself.
  if (!st) st = gdx__SetEntityOwner(*out, s->hdr.owner);
  return st;
}

MSG_ID gdx__ExtractSplineSurfIsoCurve(int flags, const gdx_spline_surf *s, int model, double c, MDA_PTR *out) {
  gdx_nurb_surf *ns = nullptr;
  gdx_nurb_curve *nc = nullptr;
  MSG_ID st = gdx__SplineSurfToNurbSurf(0, model, s, MODEL_SPACE_PNT_TOL, &ns);
  // Only the direction bit is passed on, without GDX__STORE, so nc comes back as a bare record to
  // be converted and then freed here.
  if (!st) st = gdx__ExtractNurbIsoCurve(flags & GDX_ISO_ALONG_V, ns, model, c, &nc);
  if (!st) st = gdx__NurbToSplineCurve(GDX__STORE, model, nc, out);
  // Both pointers start as null, so this clean-up serves whichever step failed.
  if (nc) gdx__FreeRecord(nc);
  if (ns) gdx__FreeRecord(ns);
  return st;
}

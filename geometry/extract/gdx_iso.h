/*
** gdx_iso.h -- internals of iso-parameter curve extraction and
** sub-surface extraction.
**
** Decisions taken where the library leaves a choice:
** - The per-kind iso-curve workers always make a stored curve; the
**   dispatcher hands back an unstored deep copy (the stored one deleted)
**   when the caller's flag 1 is clear.
** - Unbounded running ranges reach their end at GDX__ISO_BIG
**   (3.4028234663852886e+38); a sub-range of an offset surface whose
**   running range is unbounded is fitted directly over the wanted values
**   (a trimmed stand-in would only lead back to the same unbounded base).
** - A torus's circle about the axis takes its frame's x axis from the
**   point it starts at, so a tube that passes through the axis (major
**   radius below the minor one) gives an arc whose angle is still the
**   surface's v.
** - The rational ruled iso-curve's first rail runs backwards under
**   end_flag, so its break values are mirrored (1 - t); where every span
**   is too short to fit, the curve is the one-point line at the mean of
**   all samples.
** - The ruled iso-curve between the rails goes through the ruled
**   surface's NURB form, which keeps the ruled surface's parametrisation.
** - gdx_ExtractSubSurf's out flag is 0 only where the new surface keeps
**   the base's parameter values over the rectangle: a plane; a NURB cut
**   that crosses no seam; extruded and revolved cases as stated there;
**   an offset gets its base worker's value.  Spline, seam-crossing NURB,
**   ruled and every rebuilt analytic case give 1.
** - Ruled route (3) fits the iso-curves at v0 and v1 with the fit
**   within a tolerance at the caller's tolerance, parameter mode 1, so
**   both rails keep the base's u and rulings join points of equal u.
** - gdx__SampleSurfCurve evaluates the ruled surface at normalised
**   parameters; when every later sample lies within MODEL_SPACE_PNT_TOL of
**   the first, the last one is kept after it (two points).
** - The sphere's generating arc runs from the rectangle's v0 corner to
**   its v1 corner, and the revolution from u0 through the u span, so the
**   new surface's corners are the base's matching corners and its normal
**   has the base's sense; the torus's likewise.
*/
#ifndef ZV_GEOMETRY_EXTRACT_GDX_ISO_H
#define ZV_GEOMETRY_EXTRACT_GDX_ISO_H

#include "geometry/base/gdx_int.h"

#define GDX__ISO_BIG 3.4028234663852886e+38

/* Flags of the iso-curve operations. */
#define GDX_ISO_STORE  0x1  /* store the new curve, hand back its pointer */
#define GDX_ISO_ALONG_V 0x20 /* c is a u value, the curve runs along v */

/* The whole iso-curve at c of a locked surface record. */
MSG_ID gdx__ExtractIsoCurve(int flags, const void *surface, int model, double c, double tol,
                            int reserved, void *out);
/* Per-kind workers: a stored curve at c (flag 0x20 as above). */
MSG_ID gdx__ExtractPlaneIsoCurve(int flags, const gdx_plane *s, int model, double c, MDA_PTR *out);
MSG_ID gdx__ExtractCylinderIsoCurve(int flags, const gdx_cylinder *s, int model, double c,
                                    MDA_PTR *out);
MSG_ID gdx__ExtractConeIsoCurve(int flags, const gdx_cone *s, int model, double c, MDA_PTR *out);
MSG_ID gdx__ExtractSphereIsoCurve(int flags, const gdx_sphere *s, int model, double c, MDA_PTR *out);
MSG_ID gdx__ExtractTorusIsoCurve(int flags, const gdx_torus *s, int model, double c, MDA_PTR *out);
MSG_ID gdx__ExtractExtSurfIsoCurve(int flags, const gdx_ext_surf *s, int model, double c,
                                   MDA_PTR *out);
MSG_ID gdx__ExtractRevSurfIsoCurve(int flags, const gdx_rev_surf *s, int model, double c,
                                   MDA_PTR *out);
MSG_ID gdx__ExtractRuledSurfIsoCurve(int flags, const gdx_ruled_surf *s, int model, double c,
                                     MDA_PTR *out);
MSG_ID gdx__ExtractSplineSurfIsoCurve(int flags, const gdx_spline_surf *s, int model, double c,
                                      MDA_PTR *out);
MSG_ID gdx__ExtractOffsetIsoCurve(int flags, const gdx_offset_surf *s, int model, double c,
                                  double tol, MDA_PTR *out);
MSG_ID gdx__ExtractRectTrimIsoCurve(int flags, const gdx_rect_trim_surf *s, int model, double c,
                                    double tol, MDA_PTR *out);
/* A running value of a surface as the parameter of its stored iso-curve:
** the running range mapped linearly onto the curve's range (the same
** values for every kind but the extruded, ruled and straight ones; an
** unbounded running range is taken as it is). */
MSG_ID gdx__IsoCurveParm(MDA_PTR curve, const double running[2], double t, double *out);
/* The offset surface's iso-line at c fitted over [t0, t1] of the running
** parameter (a cubic within tol), its knots on [t0, t1]. */
MSG_ID gdx__FitOffsetIsoCurve(int flags, const gdx_offset_surf *s, int model, double c, double t0,
                              double t1, double tol, MDA_PTR *out);
/* The fit's point callback: data is a gdx__offset_iso_data. */
typedef struct gdx__offset_iso_data {
  const gdx_offset_surf *s;
  double c;
  int along_v;
} gdx__offset_iso_data;
MSG_ID gdx__OffsetIsoPoint(void *data, double t, int order, double *out);
MSG_ID gdx__RuledRationalIsoCurve(int flags, const gdx_ruled_surf *s, int model, double c,
                                  MDA_PTR *out);

/* A polyline of n points (2 or 3 doubles each by two_d), collinear runs
** and coincident neighbours folded; flags 1 stores it (out: MDA_PTR),
** else out receives the record's address. */
MSG_ID gdx__NewPolylineFromPoints(int flags, MDA_PTR owner, int n, int two_d, const double *points,
                                  int model, double closure_tol, void *out);
/* Up to 60 points (x, y, z) of the ruled surface's line at the fixed
** parameter from t0 to t1, their parameters, count and length; both
** arrays are the caller's (free()). */
MSG_ID gdx__SampleSurfCurve(int flags, const gdx_ruled_surf *s, double fixed, double t0, double t1,
                            double **points, double **parms, int *count, double *length);

/* ------------------------------------------------------------------ */
/* Sub-surfaces.                                                        */

MSG_ID gdx__ExtractSubPlaneSurf(int flags, const gdx_plane *s, int model, double u0, double u1,
                                double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubConeCylSurf(int flags, const void *s, int model, double u0, double u1,
                                  double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubSphereSurf(int flags, const gdx_sphere *s, int model, double u0, double u1,
                                 double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubTorusSurf(int flags, const gdx_torus *s, int model, double u0, double u1,
                                double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubExtSurf(int flags, const gdx_ext_surf *s, int model, double u0, double u1,
                              double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubRevSurf(int flags, const gdx_rev_surf *s, int model, double u0, double u1,
                              double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubRuledSurf(int flags, const gdx_ruled_surf *s, int model, double u0, double u1,
                                double v0, double v1, double tol, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubSplineSurf(int flags, const gdx_spline_surf *s, int model, double u0,
                                 double u1, double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubNurbSurf(int flags, const gdx_nurb_surf *s, int model, double u0, double u1,
                               double v0, double v1, int *changed, MDA_PTR *out);
MSG_ID gdx__ExtractSubOffsetSurf(int flags, const gdx_offset_surf *s, int model, double u0,
                                 double u1, double v0, double v1, double tol, int *changed,
                                 MDA_PTR *out);
/* The sub-surface of a locked record by its kind. */
MSG_ID gdx__ExtractSubSurf(int flags, const void *s, int model, double u0, double u1, double v0,
                           double v1, double tol, int *changed, MDA_PTR *out);
/* BADSUBPARMS naming the surface. */
MSG_ID gdx__BadSubParms(const void *s);

#endif

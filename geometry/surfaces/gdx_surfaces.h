/*
** gdx_surfaces.h -- internals of the surfaces: the evaluation of every
** surface kind, ranges, degrees and collapsed sides, unit normals and
** offset points, the constructors' checks, parameter reversal, and
** rectangular trimmed surfaces made plain.
*/
#ifndef ZV_GEOMETRY_SURFACES_GDX_SURFACES_H
#define ZV_GEOMETRY_SURFACES_GDX_SURFACES_H

#include "geometry/base/gdx_int.h"

/* ------------------------------------------------------------------ */
/* Surface evaluation internals (table layout of gdx.h).                */

/* cos(x + k pi / 2) and sin(x + k pi / 2) from c = cos x, s = sin x. */
inline double gdx__CosK(int k, double c, double s) {
  switch (k & 3) { case 0: return c; case 1: return -s; case 2: return -c; default: return s; }
}
inline double gdx__SinK(int k, double c, double s) {
  switch (k & 3) { case 0: return s; case 1: return c; case 2: return -s; default: return -c; }
}

MSG_ID gdx__EvalSurfaceDerivs(int flags, const void *surface, double u, double v, int n,
                              gdx_point *table);
MSG_ID gdx__EvalSurfacePnt(int flags, const void *surface, double u, double v, double point[3]);
MSG_ID gdx__GetSurfaceClosed(int flags, const void *surface, int *u_closed, int *v_closed);
/* dir 1: u, else v. */
MSG_ID gdx__IsSurfaceClosedSampled(int flags, const void *surface, int dir, int *closed);

MSG_ID gdx__EvalCylinderDerivs(int flags, const gdx_cylinder *s, int n, double u, double v,
                               gdx_point *out);
MSG_ID gdx__EvalConeDerivs(int flags, const gdx_cone *s, int n, double u, double v, gdx_point *out);
MSG_ID gdx__EvalSphereDerivs(int flags, const gdx_sphere *s, int n, double u, double v,
                             gdx_point *out);
MSG_ID gdx__EvalTorusDerivs(int flags, const gdx_torus *s, int n, double u, double v, gdx_point *out);
MSG_ID gdx__EvalCylinderPnt(int flags, const gdx_cylinder *s, double u, double v, double p[3]);
MSG_ID gdx__EvalConePnt(int flags, const gdx_cone *s, double u, double v, double p[3]);
MSG_ID gdx__EvalSpherePnt(int flags, const gdx_sphere *s, double u, double v, double p[3]);
MSG_ID gdx__EvalTorusPnt(int flags, const gdx_torus *s, double u, double v, double p[3]);
MSG_ID gdx__EvalPlanePnt(int flags, const gdx_plane *s, double u, double v, double p[3]);

/* Derivative (a, b) at out[a + 31 b] for every a + b <= n (n 0 .. 29). */
MSG_ID gdx__EvalPlaneDerivs(int flags, const gdx_plane *plane, int n, double u, double v,
                            gdx_point *out);

/* Spline surfaces: one patch (rows[b][a] the coefficient of u^a v^b) at
** local (u, v), derivatives up to du in u and dv in v (at most 30 and
** 29) into out[a + 31 b]. */
MSG_ID gdx__EvalSplinePatchDerivs(gdx_point *const *patch, int u_degree, int v_degree, int du,
                                  int dv, double u, double v, gdx_point *out);
MSG_ID gdx__EvalSplineSurfDerivs(int flags, const gdx_spline_surf *s, double u, double v, int n,
                                 gdx_point *out);
MSG_ID gdx__EvalSplineSurfPnt(int flags, const gdx_spline_surf *s, double u, double v, double p[3]);
MSG_ID gdx__EvalRuledSurfDerivs(int flags, const gdx_ruled_surf *s, double u, double v, int n,
                                gdx_point *out);
MSG_ID gdx__EvalRuledSurfPnt(int flags, const gdx_ruled_surf *s, double u, double v, double p[3]);
MSG_ID gdx__EvalRevSurfDerivs(int flags, const gdx_rev_surf *s, double u, double v, int n,
                              gdx_point *out);
MSG_ID gdx__EvalRevSurfPnt(int flags, const gdx_rev_surf *s, double u, double v, double p[3]);
MSG_ID gdx__EvalExtSurfDerivs(int flags, const gdx_ext_surf *s, double u, double v, int n,
                              gdx_point *out);
MSG_ID gdx__EvalExtSurfPnt(int flags, const gdx_ext_surf *s, double u, double v, double p[3]);
MSG_ID gdx__EvalOffsetSurfDerivs(int flags, const gdx_offset_surf *s, double u, double v, int n,
                                 gdx_point *out);
MSG_ID gdx__EvalOffsetSurfPnt(int flags, const gdx_offset_surf *s, double u, double v, double p[3]);
MSG_ID gdx__EvalRectTrimSurfDerivs(int flags, const gdx_rect_trim_surf *s, double u, double v,
                                   int n, gdx_point *out);

/* A surface's unit normal at (u, v): the limit normal on a collapsed side,
** DEGEN_PARM where that vanishes too. */
MSG_ID gdx__SurfUnitNormal(int flags, const void *surface, double u, double v, double out[3]);
/* Offset points: the base record's point moved by d along its unit
** normal; one function per base kind, the same rule for all. */
MSG_ID gdx__OffsetPnt(int flags, const void *base, double d, double u, double v, double p[3]);
MSG_ID gdx__OffsetPntPlane(int flags, const gdx_plane *b, double d, double u, double v, double p[3]);
MSG_ID gdx__OffsetPntRevSurf(int flags, const gdx_rev_surf *b, double d, double u, double v,
                             double p[3]);
MSG_ID gdx__OffsetPntRuledSurf(int flags, const gdx_ruled_surf *b, double d, double u, double v,
                               double p[3]);
MSG_ID gdx__OffsetPntCylinder(int flags, const gdx_cylinder *b, double d, double u, double v,
                              double p[3]);
MSG_ID gdx__OffsetPntCone(int flags, const gdx_cone *b, double d, double u, double v, double p[3]);
MSG_ID gdx__OffsetPntSphere(int flags, const gdx_sphere *b, double d, double u, double v,
                            double p[3]);
MSG_ID gdx__OffsetPntTorus(int flags, const gdx_torus *b, double d, double u, double v, double p[3]);
MSG_ID gdx__OffsetPntOffsetSurf(int flags, const gdx_offset_surf *b, double d, double u, double v,
                                double p[3]);
MSG_ID gdx__OffsetPntExtSurf(int flags, const gdx_ext_surf *b, double d, double u, double v,
                             double p[3]);
MSG_ID gdx__OffsetPntNurbSurf(int flags, const gdx_nurb_surf *b, double d, double u, double v,
                              double p[3]);
MSG_ID gdx__OffsetPntSplineSurf(int flags, const gdx_spline_surf *b, double d, double u, double v,
                                double p[3]);
/* One spline patch's offset point at local (u, v); width: the patch's
** extent in u and v (the side of the limit normal at a collapsed edge). */
MSG_ID gdx__EvalOffsetSplinePatchPnt(int flags, gdx_point *const *patch, int u_degree, int v_degree,
                                     const double width[2], double d, double u, double v,
                                     double p[3]);

MSG_ID gdx__GetSurfaceParmRange(int flags, const void *surface, double range[4]);
MSG_ID gdx__GetSurfaceDegenerateSides(int flags, const void *surface, int *sides);
MSG_ID gdx__GetSurfaceDegree(int flags, const void *surface, int *u_degree, int *v_degree);

/* Surface constructors' checks: continuity orders of an offset's base,
** the joint comparison (tol: position, angle, curvature, relative) and
** the Gaussian and mean curvature of one side's table. */
MSG_ID gdx__CheckOffsetBase(int flags, MDA_PTR surface, const double *tol, int *first, int *second);
int gdx__DerivsAgreeKernel(int flags, const double *tol, int k, const gdx_point *A, const gdx_point *B);
MSG_ID gdx__SurfaceCurvature(const gdx_point *table, double *gauss, double *mean);

/* ------------------------------------------------------------------ */
/* Reversal.
**
** gdx__ReverseSurfaceParms turns a stored surface's u (GDX__REVERSE_U)
** and/or v (GDX__REVERSE_V, after u) round in place: afterwards it gives
** at (u, v) what it gave at the mirrored parameters.  Cylinders, cones,
** spheres and tori are ENTITYNOTSUPPORTED, other kinds BADDATA, both
** returned without a message; a failure leaves the surface as it was.
** Swept and ruled kinds turn their curves in place (a curve shared with
** other entities turns for them too).  A spline surface is turned in its
** own power form (each patch re-expanded about its other end), which is
** the surface its NURB form turned and converted back would be. */
MSG_ID gdx__ReverseSurfaceParms(int flags, MDA_PTR surface);

/* ------------------------------------------------------------------ */
/* Small steps the iso-curve, sub-surface and conversion workers share. */

/* An arc of the radius from a0 to a1 in the frame (x, y, z, origin),
** stored with the owner; the matrix left out when it is the identity. */
MSG_ID gdx__IsoArc(MDA_PTR owner, int model, double radius, double a0, double a1, const double x[3],
                   const double y[3], const double z[3], const double origin[3], MDA_PTR *out);
/* The foot of p on the line (point, unit axis) and the distance. */
void gdx__AxisFoot(const double point[3], const double axis[3], const double p[3], double foot[3],
                   double *dist);
/* A stored deep copy of a curve with the owner; the copy is moved by
** matrix when given. */
MSG_ID gdx__IsoCurveCopy(MDA_PTR curve, MDA_PTR owner, int model, const double *matrix, MDA_PTR *out);
/* Sets a stored entity's owner. */
MSG_ID gdx__SetEntityOwner(MDA_PTR ptr, MDA_PTR owner);
/* A stored curve made unstored: a deep copy handed back as a record,
** the stored one deleted. */
MSG_ID gdx__UnstoreCurve(MDA_PTR curve, int model, void **record);
/* Deletes a temporary; a failure posts CLEANUP_ERR with where and line
** and returns it (0 for a null pointer). */
MSG_ID gdx__DeleteTemp(MDA_PTR ptr, const char *where, int line);
/* 1 when the stored curve is a polyline of one point. */
int gdx__IsOnePointPolyline(MDA_PTR curve);

#define GDX_SUBSURF_LOCKED 0x20000 /* leave the new surface locked once */

/* The base's sub-surface over a trimmed surface's rectangle, each
** direction from its smaller end in the base's order (senses not
** applied). */
MSG_ID gdx__RectTrimSubSurf(const gdx_rect_trim_surf *t, int model, double tol, int *changed, MDA_PTR *out);
/* gdx_ConvertRTSToSurface on a locked or unstored trimmed surface record. */
MSG_ID gdx__ConvertRTSToSurface(int flags, const gdx_rect_trim_surf *t, int model, double tol, int *changed,
                                MDA_PTR *out);

#endif

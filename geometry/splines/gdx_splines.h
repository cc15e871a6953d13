/*
** gdx_splines.h -- internals of the parametric spline curves and
** surfaces: polynomial segments, the spline kernel and its checks, and
** the exact conversions to and from NURB form.
**
** Decision taken where the library leaves a choice:
** - NURB to spline (curves and surfaces) refuses a rational record whose
**   weights differ (BADDATA); segment coefficients are those of
**   (t - t_i)^k, so each Bezier segment's power form is divided by h^k. */
#ifndef ZV_GEOMETRY_SPLINES_GDX_SPLINES_H
#define ZV_GEOMETRY_SPLINES_GDX_SPLINES_H

#include "geometry/base/gdx_int.h"

MSG_ID gdx__EvalSplineCurveDerivs(int flags, const gdx_spline_curve *s, double t, int n,
                                  gdx_point *out);

/* Whole-record checks: counts, arrays, and every breakpoint (finite,
** non-decreasing).  The checked evaluators run them on every call; a
** caller evaluating one record many times checks it once and calls the
** kernel, which still checks the counts it reads. */
MSG_ID gdx__CheckSplineCurve(const gdx_spline_curve *s);
MSG_ID gdx__CheckSplineCounts(const gdx_spline_curve *s);

/* Polynomial segments: rows[i] = (x_i, y_i, z_i), the coefficient of
** u^i, i = 0 .. degree. */
void gdx__EvalPolyCoefs(const double (*rows)[3], double u, int degree, double out[3]);
void gdx__DiffPolyCoefs(int degree, const double (*rows)[3], double (*out)[3]);
MSG_ID gdx__EvalSplineSegDerivs(const double (*rows)[3], int degree, double u, int n,
                                gdx_point *out);

/* The spline kernel: segment search and evaluation without a range check;
** a parameter outside the breakpoints is moved by whole range lengths. */
MSG_ID gdx__SplineCurveDerivsKernel(int flags, const gdx_spline_curve *s, double t, int n,
                                    gdx_point *out);
MSG_ID gdx__SplineCurveDerivsAt(int flags, const gdx_spline_curve *s, int n, double t,
                                gdx_point *out);

/* Bezier-to-power matrix of order n (1 .. 31), or with inverse its
** inverse: rows[i][j], j <= i; freed by gdx__FreeBasisMatrix. */
MSG_ID gdx__BezierPowerMatrix(int inverse, int n, double ***rows);
MSG_ID gdx__FreeBasisMatrix(int flags, double **rows);

/* Conversions. */
MSG_ID gdx__NurbToSplineCurve(int flags, int model, const gdx_nurb_curve *c, void *out);
MSG_ID gdx__ParmSplToNurbCurve(int flags, int model, const gdx_spline_curve *s, double tol,
                               void *out);
MSG_ID gdx__SplineSurfToNurbSurf(int flags, int model, const gdx_spline_surf *s, double tol,
                                 void *out);
MSG_ID gdx__NurbSurfToSplineSurf(int flags, int model, const gdx_nurb_surf *s, double tol,
                                 void *out);
/* d0 x d1 x d2 doubles as a[i][j][k]; freed by gdx__FreeCoefArray3. */
MSG_ID gdx__AllocCoefArray3(int d0, int d1, int d2, double ****out);
void gdx__FreeCoefArray3(double ***a);

#endif

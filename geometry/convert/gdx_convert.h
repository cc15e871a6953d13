/*
** gdx_convert.h -- internals of the curve conversions: every curve kind
** as a NURB curve, and NURB curves back as the special forms their data
** has (lines, polylines, arcs, conics, composites, splines).  The surface
** conversions are in gdx_surf.h and gdx_surfform.h.
**
** Decisions taken where the library leaves a choice:
** - The conic of a quadratic rational Bezier arc (gdx__ConicFromBezierArc)
**   with shape value s = w0 w2 / (4 w1^2): ellipses and circles are
**   centre + r1 cos t axis1 + r2 sin t axis2, hyperbolas centre + r1 cosh t
**   axis1 + r2 sinh t axis2 (axis1 towards the arc's branch), parabolas
**   vertex + f t^2 axis1 + 2 f t axis2 (radius 1 = f, radius 2 = 0); axis2
**   is turned so that the start parameter (at P0) is below the end
**   parameter (at P2); an ellipse's start lies in [0, 2 pi).  A triangle
**   whose S or D is within ZERO_TOL relative to its sides, an s that is
**   not positive and finite, or a radicand that is not positive give
**   INVALIDNURBCONIC, returned without a message.
** - The hyperbola's end parameters: the recogniser's t (cosh t, sinh t)
**   becomes the conic record's angle atan2(sinh t, 1), so the conic
**   evaluator (r1 sec, r2 tan) gives the NURB's end points. */
#ifndef ZV_GEOMETRY_CONVERT_GDX_CONVERT_H
#define ZV_GEOMETRY_CONVERT_GDX_CONVERT_H

#include "geometry/base/gdx_int.h"

/* Curves to NURB curves (out as GDX__STORE says; the record's owner is
** the source's).  Workers take a locked or unstored source record. */
MSG_ID gdx__ConvertCurveToNurbCurve(int flags, const void *curve, int model, double tol, int degree,
                                    int passes, void *out);
MSG_ID gdx__ConvertArcToNurbCurve(int flags, const gdx_arc *a, int model, void *out);
MSG_ID gdx__ConvertConicToNurbCurve(int flags, const gdx_conic *k, int model, void *out);
MSG_ID gdx__ConvertPolyToNurbCurve(int flags, const gdx_polyline *p, int model, void *out);
MSG_ID gdx__ConvertCompToNurbCurve(int flags, const gdx_comp_curve *cc, int model, double tol,
                                   int passes, void *out);
MSG_ID gdx__ConvertOffsetToNurbCurve(int flags, const gdx_offset_curve *o, int model, double tol,
                                     int passes, void *out);
/* Point and unit tangent in a conic's plane at t: form 1 parabola, 2
** ellipse, 3 hyperbola, 0 a power polynomial of degree dim (dim + 1 x
** values, then y, then z); other forms leave P and T alone. */
void gdx__EvalConicPntDeriv(const double *co, int dim, double t, double P[3], double T[3], int form);
/* Form 1 line through two points (knots 0 0 1 1), and the form-0 degree-1
** curve through n points (knots 0 0 1 .. n-1 n-1): with planar_2d the
** points are (x, y) pairs at height z; closed when the ends lie within
** closed_tol. */
MSG_ID gdx__NurbLineForm(int flags, int model, const double p0[3], const double p1[3], void *out);
MSG_ID gdx__NurbPolylineCurve(int flags, int model, int planar_2d, double z, int n, const double *pts,
                              double closed_tol, void *out);

MSG_ID gdx__ConicFromBezierArc(const double P0[3], const double P1[3], const double P2[3], double s,
                               double centre[3], double axis1[3], double axis2[3], double *r1,
                               double *r2, double *start, double *end);

/* Flags of the form entries. */
#define GDX__FORM_SPLINE       0x200 /* a general non-rational curve may
                                        become a parametric spline */

/* Special forms.  Converters take the NURB's pointer; out as GDX__STORE
** says. */
typedef struct gdx__conic_data {
  int type;          /* 1 parabola, 2 ellipse, 3 hyperbola, 4 circle */
  double centre[3];  /* the vertex of a parabola */
  double axis1[3], axis2[3];
  double r1, r2;
  double t0, t1;
} gdx__conic_data;

MSG_ID gdx__NurbConicForm(const gdx_nurb_curve *c, int model, gdx__conic_data *out);
MSG_ID gdx__ArcFromConicData(int flags, int model, const gdx__conic_data *d, MDA_PTR owner,
                             void *out);
MSG_ID gdx__ConicFromConicData(int flags, int model, const gdx__conic_data *d, MDA_PTR owner,
                               void *out);
MSG_ID gdx__NurbToGeneral(int flags, int model, MDA_PTR nurb, double tol, void *out);
MSG_ID gdx__NurbToPolyline(int flags, int model, MDA_PTR nurb, void *out);
MSG_ID gdx__NurbToArc(int flags, int model, MDA_PTR nurb, void *out);
/* type, when given, receives the recognised type (also on
** INVALIDNURBCONIC). */
MSG_ID gdx__NurbToConic(int flags, int model, MDA_PTR nurb, void *out, int *type = nullptr);
MSG_ID gdx__NurbToComposite(int flags, int model, MDA_PTR nurb, double tol, void *out);
MSG_ID gdx__NurbToSpline(int flags, int model, MDA_PTR nurb, void *out);
/* The same converters on a NURB record (locked or unstored). */
MSG_ID gdx__NurbRecToGeneral(int flags, int model, const gdx_nurb_curve *c, double tol, void *out);
MSG_ID gdx__NurbRecToPolyline(int flags, int model, const gdx_nurb_curve *c, void *out);
MSG_ID gdx__NurbRecToComposite(int flags, int model, const gdx_nurb_curve *c, double tol,
                               void *out);

/* The conversion's names of the same builders. */
inline constexpr auto &gdx__NurbLineFromPnts = gdx__NurbLineForm;
inline constexpr auto &gdx__NurbPolyFromPnts = gdx__NurbPolylineCurve;

#endif

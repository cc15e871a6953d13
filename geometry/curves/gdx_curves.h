/*
** gdx_curves.h -- internals of the curves: the evaluation of every curve
** kind, ranges, continuity, planes and degrees, break parameters,
** sub-curves, trim curves made plain, reversal and transforms, and the
** knot cleaning of the constructors' NURB curves.
*/
#ifndef ZV_GEOMETRY_CURVES_GDX_CURVES_H
#define ZV_GEOMETRY_CURVES_GDX_CURVES_H

#include "geometry/base/gdx_int.h"

/* ------------------------------------------------------------------ */
/* Curve evaluation internals.  Records are locked (or unstored) records
** of the caller; every worker checks its record and parameter before it
** writes an output and leaves the outputs alone on failure.             */

/* Conics and arcs: every vector turned about z by angle (when above
** ANGLE_TOL), then the point placed by the matrix and the derivatives
** turned by it (a null matrix is the identity). */
void gdx__PlaceInFrame(double angle, const double *matrix, gdx_point *D, int count);
/* Like gdx__PutDerivs for D = the point and orders 1 .. 4, where order
** k > 4 equals order k - 4. */
MSG_ID gdx__PutCyclicDerivs(const gdx_point *D, int n, gdx_point *out);

MSG_ID gdx__GetCurveParmRange(int flags, const void *curve, double range[2]);
MSG_ID gdx__GetCompCurveParmRange(int flags, const gdx_comp_curve *c, double range[2]);
/* The member of a composite at t and the parameter to evaluate it at
** (mirrored for a member of sense 0); index, when given, receives the
** member's position in the curves list. */
MSG_ID gdx__LocateCompCurveParm(int flags, const gdx_comp_curve *c, double t, MDA_PTR *member,
                                double *local, int *index = nullptr);

MSG_ID gdx__EvalConicDerivs(int flags, const gdx_conic *c, double t, int n, gdx_point *out);
MSG_ID gdx__EvalArcDerivs(int flags, const gdx_arc *a, double t, int n, gdx_point *out);
MSG_ID gdx__EvalPolylineDerivs(int flags, const gdx_polyline *p, double t, int n, gdx_point *out);
MSG_ID gdx__EvalCompCurveDerivs(int flags, const gdx_comp_curve *c, double t, int n, gdx_point *out);
MSG_ID gdx__EvalOffsetCurveDerivs(int flags, const gdx_offset_curve *o, double t, int n,
                                  gdx_point *out);

/* Continuity. */
MSG_ID gdx__GetNurbCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order);
MSG_ID gdx__GetSplineCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order);
MSG_ID gdx__GetPolylineContinuity(int flags, MDA_PTR curve, const double *mode, int *order);
MSG_ID gdx__GetCompCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order);
MSG_ID gdx__NurbCurveContinuity(int flags, const gdx_nurb_curve *c, const double *mode, int *order);
MSG_ID gdx__SplineCurveContinuity(int flags, const gdx_spline_curve *s, const double *mode,
                                  int *order);
MSG_ID gdx__PolylineContinuity(int flags, const gdx_polyline *p, const double *mode, int *order);
/* Flag 0x200: per-joint results into trans_code (the record changes). */
MSG_ID gdx__CompCurveContinuity(int flags, gdx_comp_curve *c, const double *mode, int *order);
/* The piece t0 .. t1 of base as a new curve of its kind; out receives an
** MDA_PTR with flag 1, else the address of an unstored record. */
MSG_ID gdx__ConvertTrimCurve(int flags, MDA_PTR base, double t0, double t1, int sense, int model,
                             void *out);
MSG_ID gdx__CurveCurvature(int flags, const gdx_point *D, double *curvature);
MSG_ID gdx__PolylineDerivsAt(int flags, const gdx_polyline *p, int n, double t, gdx_point *out);
/* 1 when derivative k of A and B agree (A, B: k + 1 vectors); tol holds
** the position, angle and curvature tolerances. */
int gdx__DerivsAgree(int flags, const double *tol, int k, const gdx_point *A, const gdx_point *B);

/* Curve queries on locked records. */
MSG_ID gdx__IsCurveRational(int flags, const void *curve, int *rational);
MSG_ID gdx__GetCurveDegree(int flags, const void *curve, int *degree);
MSG_ID gdx__GetCurvePlane(int flags, const void *curve, double tol, int *planar, int *xy,
                          double *offset, double normal[3]);
MSG_ID gdx__SampleCurveBox(int flags, MDA_PTR curve, double tol, int *degenerate);

/* The approximation of a locked or unstored curve record into the
** current workspace.  Defined in approx (approx/gdx_approx.h says how it
** works); declared here because the plane of a composite curve is taken
** from its approximation. */
MSG_ID gdx__ApproxCurve(int flags, const void *curve);

/* The inverse of an invertible 3 x 4 map (determinant not zero). */
void gdx__InvertMatrix(const double m[12], double out[12]);
/* The factor s of a similarity (R^T R = s^2 I within ZERO_TOL relative),
** 0 when the rotation part is not one. */
double gdx__UniformScale(const double m[12]);

/* Curve transform and reverse workers.  The spline transform moves the
** constant terms as points and the higher ones as vectors and sets
** xy_planar from the z terms.  The array reversal mirrors m knots about
** first + last, reverses n points of per_pnt values, the optional array
** of extra_n values and the bounds (may be null).  The spline-pointer
** conversion locks the spline and converts it (GDX__STORE as usual). */
MSG_ID gdx__TransformSplineCurve(int flags, gdx_spline_curve *s, const double m[12]);
MSG_ID gdx__ReverseNurbArrays(double *knots, int m, int degree, double *pts, int n, int per_pnt,
                              double *extra, int extra_n, double bounds[2]);
MSG_ID gdx__ParmSplPtrToNurbCurve(int flags, int model, MDA_PTR spline, double tol, void *out);
/* gdx_ReverseCurve on a locked or unstored record. */
MSG_ID gdx__ReverseCurveRecord(int flags, void *record);
/* A plane normal through the inverse transpose of the rotation part,
** normalised (left alone when that has no length). */
void gdx__TransformNormal(const double m[12], double n[3]);

/* Sub-curves between t0 and t1 of a locked or unstored record (out as
** GDX__STORE says; tol closes the new curve).  The spline piece goes
** through a NURB sub-curve (tol) and back. */
MSG_ID gdx__ExtractSubCurve(int flags, const void *curve, int model, double t0, double t1, double tol,
                            void *out);
MSG_ID gdx__ExtractSubPolyline(int flags, const gdx_polyline *p, int model, double t0, double t1,
                               double tol, void *out);
MSG_ID gdx__ExtractSubCompCurve(int flags, const gdx_comp_curve *c, int model, double t0, double t1,
                                double tol, void *out);
MSG_ID gdx__ExtractSubArc(int flags, const gdx_arc *a, int model, double t0, double t1, void *out);
MSG_ID gdx__ExtractSubConic(int flags, const gdx_conic *k, int model, double t0, double t1, void *out);
MSG_ID gdx__ExtractSubSpline(int flags, const gdx_spline_curve *s, int model, double t0, double t1,
                             double tol, void *out);
MSG_ID gdx__ExtractSubOffset(int flags, const gdx_offset_curve *o, int model, double t0, double t1,
                             void *out);
/* A new record of a curve kind in a GDX model (fields cleared) and a
** cleared block hung on it. */
MSG_ID gdx__NewCurveRecord(int model, DTF dtf, void **out);
MSG_ID gdx__RecordBlock(void *rec, size_t bytes, void *holder);

/* ------------------------------------------------------------------ */
/* Knot cleaning of the conversion's NURB curves (gcr_NurbCurve).  Each
** sets *changed when it changed the record's knots or control points.
**
** gcr__ClampToBounds: the curve clamped at its bounds where an end needs
** it; BADDATA (not issued, nothing changed) when fewer than degree knots
** lie at or beyond a bound.
** gcr__LimitEndKnots: every run of more than order equal knots (within
** KNOT_TOL; the ends, but also a run inside) keeps order copies and
** loses the control points whose basis vanishes with the surplus.
** gcr__ReduceInteriorKnots: once an interior run reaches the order, each
** interior run above the degree loses one copy, the two control points it
** separated replaced by their mean.  Both multiplicity steps change
** nothing when the curve would be left with fewer points than its order;
** a work array that cannot be had is NOMEMORY (issued at ERROR).        */
MSG_ID gcr__ClampToBounds(gdx_nurb_curve *c, int *changed);
MSG_ID gcr__LimitEndKnots(gdx_nurb_curve *c, int *changed);
MSG_ID gcr__ReduceInteriorKnots(gdx_nurb_curve *c, int *changed);

/* ------------------------------------------------------------------ */
/* Break parameters.
**
** Decision taken where the library leaves a choice:
** - Break parameters are in the curve's own parameter, ascending, each
**   once, strictly inside (t0, t1), in an array the caller frees with
**   free() (none: a null array and count 0).  A NURB curve's are its
**   distinct interior knots (runs within KNOT_TOL as one); a spline's its
**   NURB form's; a polyline's its inner vertices; a composite's its
**   members' (each over the member's own range, mirrored for a member of
**   sense 0) and its joints; an offset curve's its base's; a trim curve's
**   its base's mapped into the trim's parameter (sense and a closed
**   base's period respected), a closed base's start (its seam) among
**   them. */

#define GDX__BREAK_NORMAL 0x1     /* break parameters normalised over the range */

MSG_ID gdx__GetNurbBreakParms(int flags, const gdx_nurb_curve *c, double t0, double t1,
                              double **parms, int *count);
MSG_ID gdx__GetCurveBreakParms(int flags, MDA_PTR curve, double t0, double t1, double **parms,
                               int *count);
MSG_ID gdx__GetCompCurveBreakParms(const gdx_comp_curve *c, double t0, double t1, double **parms,
                                   int *count);
MSG_ID gdx__GetPolylineBreakParms(const gdx_polyline *p, double t0, double t1, double **parms,
                                  int *count);
MSG_ID gdx__GetSplineBreakParms(const gdx_spline_curve *s, double t0, double t1, double **parms,
                                int *count);
/* The values of v strictly inside (t0, t1), ascending, each once, in an
** array from malloc (none: null). */
MSG_ID gdx__HandBreakParms(const double *v, int n, double t0, double t1, double **parms,
                           int *count);

#endif

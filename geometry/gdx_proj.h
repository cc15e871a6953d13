/*
** gdx_proj.h -- internals of point projection onto curves and of the
** curve and surface queries it shares with extraction and conversion.
**
** Decisions taken where the library leaves a choice:
** - The Newton refinements return 0 or the status of a failing evaluation
**   (which ends the iteration, the best point met so far kept in the
**   outputs) and hand their outcome through *outcome: k >= 1 converged at
**   iteration k, -1 iterations exhausted, -2 moving away, -3 degenerate.
**   A limit below 1 gives -1 with the start and the point there.
** - A closed direction whose period is zero or not finite counts as open.
** - A zero-length range (a one-point polyline, a zero sweep or trim
**   length) gives its only point at the range start (normalised 0).
** - The start on samples and the fixed-count sampling of kinds other than
**   NURB, spline and degree-1 curves take m points per natural segment
**   (gdx_GetCurveNumSegs, at least one), so a composite of many members is
**   sampled as densely as each of them alone.
** - The local resampling evaluates both ends of its bracket.
** - A result that Newton could not settle is a foot all the same when the
**   curve points 1e-9 (normalised) to either side of it lie no nearer: the
**   nearest point of a polyline or composite is often a corner.
** - A curve taken as open (GDX_PROJ_OPEN) whose ends meet: a result at one
**   end is refined once more from the other, where its foot may lie.
** - Conics: the start read off the point's coordinates can narrow the range
**   onto the wrong side of the foot (inside an ellipse, behind the vertex
**   of a parabola), so the projection on samples runs as well and the
**   nearer of the two results is returned.
** - NOCONVERGE is returned without a message (the outputs hold the best
**   point found).
** - Trim curves are projected through gdx_ConvertTrimCurve; a conversion
**   of zero trim length under GDX_PARM_NORMALISED gives parameter 0.
*/
#ifndef ZV_GEOMETRY_GDX_PROJ_H
#define ZV_GEOMETRY_GDX_PROJ_H

#include "geometry/gdx_int.h"

/* The normalised image of t on [a, b], ends snapped (b > a). */
inline double gdx__NormaliseSnap(double t, double a, double b) {
  const double s = (t - a) / (b - a);
  if (s <= GDX__EPS) return 0.0;
  if (s >= GDX__ONE_EPS) return 1.0;
  return s;
}

/* Newton refinement of a start parameter t towards the foot of P on a
** curve.  Flag 1: t and *out_t are normalised over range. */
MSG_ID gdx__ProjectPointCurveNewton(int flags, MDA_PTR curve, int closed, const double range[2],
                                    const double P[3], double t, int max_iters, double dist_tol,
                                    double angle_tol, double *out_t, double out_point[3],
                                    int *outcome);

/* The best start on N samples (points, normalised parameters) of a curve:
** indices of the segment it came from, its normalised parameter, its
** squared distance (in: the best so far) and the curve point there. */
MSG_ID gdx__ProjectPointCurveStart(const double P[3], MDA_PTR curve, int degree, int closed, int N,
                                   const gdx_point *points, const double *parms, int *seg_start,
                                   int *seg_end, double *start, double *best, double point[3]);

/* Closed-form cases; the arguments are gdx_ProjectPointCurve's. */
MSG_ID gdx__ProjectPointArc(int flags, MDA_PTR curve, const double P[3], double start,
                            int max_iters, double foot[3], double *t);
MSG_ID gdx__ProjectPointInfiniteConic(int flags, MDA_PTR curve, const double P[3], double start,
                                      int max_iters, double foot[3], double *t);
MSG_ID gdx__ProjectPointTrimCurve(int flags, MDA_PTR curve, const double P[3], double start,
                                  int max_iters, double foot[3], double *t);

/* Curve queries on locked records. */
MSG_ID gdx__IsCurveRational(int flags, const void *curve, int *rational);
MSG_ID gdx__GetCurveDegree(int flags, const void *curve, int *degree);
MSG_ID gdx__GetCurvePlane(int flags, const void *curve, double tol, int *planar, int *xy,
                          double *offset, double normal[3]);
MSG_ID gdx__SampleCurveBox(int flags, MDA_PTR curve, double tol, int *degenerate);
MSG_ID gdx__GetSurfaceDegree(int flags, const void *surface, int *u_degree, int *v_degree);

/* Plane of a plane record: unit normal and offset d (normal . p = d). */
MSG_ID gdx__GetPlaneEquation(const gdx_plane *plane, double equation[4]);
/* A rectangle on the plane holding the box's projection, grown by a
** tenth: four corners in order. */
MSG_ID gdx__BoxToPlaneRect(const double equation[4], const double box[6], double rect[4][3]);

#endif

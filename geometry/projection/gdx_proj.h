/*
** gdx_proj.h -- internals of point projection onto curves and surfaces:
** the Newton refinements, their starts on samples and grids, and the
** closed-form cases.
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
**
** Surfaces:
** - The surface iteration backs off along its last step (halving it from
**   the best point) when a step leads away, instead of stepping on from
**   the worse point; where the full Newton system is not positive definite
**   (P beyond the surface's radius of curvature) it takes the Gauss-Newton
**   step, which always descends; a step across an open edge stops there
**   and the other direction takes its best step along the edge.  -2 comes
**   when halving no longer moves the parameters.
** - A result that is no foot by the acceptance test is still one when no
**   point 1e-9 (normalised) around it in u, v or both is nearer: the
**   nearest point often lies on a kink where spans meet (knots of full
**   multiplicity, as the default knots of gcr_NurbSurf have).  On a kink
**   line of a NURB surface (a knot of multiplicity at least the degree
**   within 1e-3, normalised, of the best point) the line's own nearest
**   point is sought by Newton steps along it and taken when it is nearer
**   and nothing across the line improves on it.  Elsewhere (kinks of other
**   kinds) such feet come back NOCONVERGE with the best point found.
** - A grid (the caller's or a built one) is searched only when it holds
**   nr x nc > 0 points with parameters; an empty, uneven or parameterless
**   grid gives NOCONVERGE with the best point of the single start (or no
**   point at all, the outputs untouched, when there was none).
** - The single start is tried only without GDX_PROJ_SAMPLE; when it does
**   not reach the point the grid search runs in the same call, and the
**   best of all refinements is the result.
** - A surface whose range is unbounded (an offset of an unbounded plane)
**   needs a bounded copy: ENTITYNOTSUPPORTED until that is in the build.
**   An unbounded extrusion is projected onto a bounded copy in its own
**   frame (real parameters in the nested projection; u handed back as the
**   curve's parameter, or normalised under GDX_PARM_NORMALISED).  A
**   rectangular trimmed surface over a plane, cylinder, sphere or torus is
**   projected in closed form onto its base (MODEL_SPACE_PNT_TOL is not
**   touched); over other bases onto the base's sub-surface over its
**   rectangle (the trimmed surface made plain, its senses aside).
** - Unbounded extrusions keep real parameters under GDX_PARM_NORMALISED,
**   as unbounded planes, cylinders and cones do.
** - gdx__ProjectPntNurbSurf runs inside the surface's bounds: a Newton
**   step that leaves them stops on them, and a parameter on a bound that
**   the descent -r . S would cross has converged there (the foot on the
**   edge).  Where the Newton matrix is not
**   positive definite the Gauss-Newton step is taken; a step that does not
**   improve is halved from the best point (three such steps in a row:
**   -2).  Converged: |r| <= pnt_tol, or r normal to every partial that
**   does not vanish (cosine below cos_tol).  A pivot not above
**   GDX__PROJ_PIVOT_REL x the matrix's larger diagonal leaves that
**   direction out; nothing left to solve is -3.  max_iters below 1 gives
**   -1 with the start point.
*/
#ifndef ZV_GEOMETRY_PROJECTION_GDX_PROJ_H
#define ZV_GEOMETRY_PROJECTION_GDX_PROJ_H

#include "geometry/base/gdx_int.h"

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

/* Newton steps towards the foot of P: the step count (1 or more), or -1
** (steps used up), -2 (no improvement on three steps), -3 (degenerate
** derivative); the best parameter and point found go out in every case.
** The record must have passed its check. */
int gdx__ProjectPntNurbCurve(int flags, const gdx_nurb_curve *c, const double P[3], double t0,
                             int max_steps, double dist_tol, double cos_tol, double *t,
                             double foot[3]);

/* ------------------------------------------------------------------ */
/* Surfaces.  Parameters of the grid and of the Newton refinement are
** normalised over the surface's range.                                 */

/* A projection grid as the search reads it: nr x nc points and their
** normalised (u, v), point k at row k / nc, column k % nc. */
struct gdx__ProjGrid {
  int nr = 0, nc = 0, N = 0;
  gdx_point **pts = nullptr;
  gdx_pair **uv = nullptr;
  const double *Pt(int k) const { return pts[k / nc][k % nc]; }
  const double *UV(int k) const { return uv[k / nc][k % nc]; }
};

/* Start candidates, sorted by squared distance. */
#define GDX__MAX_STARTS 5
struct gdx__Starts {
  int n = 0;
  double uv[GDX__MAX_STARTS][2];
  double d2[GDX__MAX_STARTS];
  int index[GDX__MAX_STARTS];
};

MSG_ID gdx__ProjectPointSurfNewton(int flags, const void *surface, int u_closed, int v_closed,
                                   const double range[4], const double P[3], double u, double v,
                                   int max_iters, double step_tol, double angle_tol, double *out_u,
                                   double *out_v, double out_point[3], int *outcome);
MSG_ID gdx__ProjectPointAnalytic(int flags, const void *surface, const double P[3], double point[3],
                                 double *u, double *v);
MSG_ID gdx__ProjectPointSurfaceGrid(int flags, int model, const void *surface, gdx_rect_mesh **grid,
                                    const double P[3], double u, double v, int max_iters,
                                    double point[3], double *out_u, double *out_v);
MSG_ID gdx__ProjectPointRectTrimSurf(int flags, int model, const void *surface, gdx_rect_mesh **grid,
                                     const double P[3], int max_iters, double point[3], double *u,
                                     double *v);
MSG_ID gdx__ProjectPointUnBoundedExt(int flags, int model, const void *surface, gdx_rect_mesh **grid,
                                     const double P[3], int max_iters, double point[3], double *u,
                                     double *v);
/* 1 when (u, v) (normalised) is an acceptable foot of P. */
int gdx__IsProjectionFoot(int flags, const void *surface, int u_closed, int v_closed,
                          const double P[3], double u, double v);

/* The Newton iteration on a NURB surface record (checked by the caller)
** towards the foot of point, inside the surface's bounds; the outcome as
** gdx__ProjectPntNurbCurve's, the best parameters and point in every
** case. */
#define GDX__PROJ_PIVOT_REL    1e-12
int gdx__ProjectPntNurbSurf(int flags, const gdx_nurb_surf *s, const double point[3], double u_start,
                            double v_start, int max_iters, double pnt_tol, double cos_tol, double *u,
                            double *v, double foot[3]);

/* Grid operations. */
MSG_ID gdx__SetGridDensity(const void *surface);
MSG_ID gdx__CopyApproxPoints(gdx_rect_mesh *dest);
MSG_ID gdx__CopyApproxParms(gdx_rect_mesh *dest);
/* Collapsed lines: row 0, row nr - 1, column 0, column nc - 1. */
void gdx__GridCollapsedEdges(int u_closed, int v_closed, const gdx__ProjGrid &g, int collapsed[4]);
MSG_ID gdx__GridStartCandidates(const void *surface, const gdx__ProjGrid &g, const int collapsed[4],
                                const double P[3], double tol2, int K, gdx__Starts *starts);
MSG_ID gdx__GridCellStart(int i00, int i10, int i01, int i11, const void *surface, const double P[3],
                          const gdx__ProjGrid &g, double uv[2], double *d2);
MSG_ID gdx__GridNeighbourStart(const void *surface, const double P[3], int index, double d2,
                               const gdx__ProjGrid &g, const int collapsed[4], double tol2,
                               double uv[2]);

#endif

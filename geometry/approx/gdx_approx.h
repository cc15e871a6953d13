/*
** gdx_approx.h -- internals of the approximation: curves and surfaces
** (their offsets too) approximated into the current workspace, the
** iso-lines, grids and meshes of every surface kind, and the linear
** approximation of entities into polylines, meshes and shells.
*/
#ifndef ZV_GEOMETRY_APPROX_GDX_APPROX_H
#define ZV_GEOMETRY_APPROX_GDX_APPROX_H

#include "geometry/workspace/gdx_workspace.h"

/* ------------------------------------------------------------------ */
/* Approximation of curves and surfaces into the current workspace.
** Every approximator checks its record before it appends anything,
** appends to the top workspace, restores the run start it found, and
** returns 0, a warning id (gdx__IsApproxWarning) or a failure.  A failed
** allocation pops the workspace (gdx__ApproxNoMemory); callers that
** pushed one pop back to their own depth (gdx__PopApproxTo).            */

/* Restores the run start of the current workspace when the scope ends,
** unless a failed growth popped the workspace meanwhile. */
struct gdx__RunStartGuard {
  gdx_approx_ws *ws;
  int depth;
  int32_t saved;
  gdx__RunStartGuard() : ws(gdx__approx_top), depth(gdx__ApproxDepth()), saved(ws ? ws->run_start : 0) {}
  ~gdx__RunStartGuard() {
    if (ws && gdx__ApproxDepth() == depth && gdx__approx_top == ws) ws->run_start = saved;
  }
  gdx__RunStartGuard(const gdx__RunStartGuard &) = delete;
  gdx__RunStartGuard &operator=(const gdx__RunStartGuard &) = delete;
};

/* The chord test: the curve's midpoint Pmid lies within the workspace
** tolerance of the chord's midpoint. */
inline int gdx__ChordIsFlat(const double Pa[3], const double Pb[3], const double Pmid[3]) {
  double d2 = 0.0;
  for (int k = 0; k < 3; k++) {
    const double d = Pmid[k] - (Pa[k] + Pb[k]) / 2;
    d2 += d * d;
  }
  return d2 <= gdx__approx_top->tolerance_sq;
}

/* Evaluation of a point; the parameter given normalised over a range. */
inline double gdx__Normalised(double t, double t0, double t1) {
  return t1 != t0 ? (t - t0) / (t1 - t0) : 0.0;
}

/* gdx__ApproxCurve, the dispatcher of a curve record to the approximator
** of its kind, is declared in curves/gdx_curves.h. */
MSG_ID gdx__ApproxConic(int flags, const gdx_conic *c);
MSG_ID gdx__ApproxNurbCurve(int flags, const gdx_nurb_curve *c);
MSG_ID gdx__ApproxArc(int flags, const gdx_arc *a);
MSG_ID gdx__ApproxSplineCurve(int flags, const gdx_spline_curve *s);
MSG_ID gdx__ApproxPolyline(int flags, const gdx_polyline *p);
MSG_ID gdx__ApproxCompCurve(int flags, const gdx_comp_curve *c);
MSG_ID gdx__ApproxOffsetCurve(int flags, const gdx_offset_curve *o);
MSG_ID gdx__ApproxTrimCurveRec(int flags, const gdx_trim_curve *tc);
MSG_ID gdx__ApproxTrimCurve(int flags, const void *base, int sense, double t0, double t1);
MSG_ID gdx__ApproxConicByTol(const gdx_conic *c);
MSG_ID gdx__ApproxSplineByTol(const gdx_spline_curve *s);

/* Segment forms: 0 a polynomial of degree n in 3-D (n + 1 x values, then
** y, then z), 1 parabola, 2 ellipse, 3 hyperbola (coefficients a, b, cx,
** cy and the depth as z).  A form above 3 leaves P alone. */
MSG_ID gdx__EvalSegForm(const double *co, int n, double t, double P[3], int form);

/* One segment form over [t0, t1] (local parameters; stored parameters are
** t + shift normalised over range): points per segment under method 3,
** n initial steps refined by chord subdivision otherwise; the end point
** last.  Non-finite points are BADDATA. */
typedef struct gdx__seg_form {
  const double *co;
  int n;
  int form;
  double shift;
  double range[2];
  /* Offset walks (N not null): each point is the form's point and
  ** tangent turned by angle and placed by matrix, then moved by d along
  ** N x the unit tangent, all in model space.  N is a unit vector. */
  const double *N;
  double d;
  double angle;
  const double *matrix;
} gdx__seg_form;
MSG_ID gdx__WalkSegForm(const gdx__seg_form *f, double t0, double t1);
MSG_ID gdx__SegFormSpanIsFlat(const gdx__seg_form *f, int flag, double ta, double tb,
                              const double Pa[3], const double Pb[3], double *tmid,
                              double Pmid[3], int *flat);
MSG_ID gdx__SubdivideSegForm(const gdx__seg_form *f, int flag, double ta, double tb, double Pa[3],
                             const double Pb[3]);
/* The first derivative of a segment form at t (form 0: of degree n). */
void gdx__SegFormDeriv(const double *co, int n, double t, double D[3], int form);
/* The point of an offset walk at local t (f->N set): BADDATA for a point
** that is not finite, DEGEN_PARM where the tangent vanishes. */
MSG_ID gdx__OffsetPntSegForm(const gdx__seg_form *f, double t, double P[3]);
/* The offset walks are the segment-form walks of a form with N set. */
inline constexpr auto &gdx__WalkOffsetSegForm = gdx__WalkSegForm;
inline constexpr auto &gdx__OffsetSegFormSpanIsFlat = gdx__SegFormSpanIsFlat;
inline constexpr auto &gdx__SubdivideOffsetSegForm = gdx__SubdivideSegForm;

/* The NURB chord subdivision (record checked by the caller; flags are
** the kernel's); flag 1 makes every span flat. */
MSG_ID gdx__SpanIsFlat(int flags, const gdx_nurb_curve *c, int flag, double ta, double tb,
                       const double Pa[3], const double Pb[3], double *tmid, double Pmid[3],
                       int *flat);
MSG_ID gdx__SubdivideCurveSpan(int flags, const gdx_nurb_curve *c, int flag, double ta, double tb,
                               double Pa[3], const double Pb[3]);

/* Halvings of one chord subdivision before it gives up (NOCONVERGE). */
#define GDX__MAX_SUBDIVISION 64

/* The chord subdivision of [ta, tb]: while the chord from Pa to the point
** at tb is not flat (is_flat(ta, tb, Pa, Pb, &tmid, Pmid, &flat)), the left
** half is refined first; each flat piece adds its start point (add(ta, Pa);
** gdx__SubdivideSpan's with deviation the workspace tolerance and stored
** parameter (ta - r0) / (r1 - r0)), so points come out in parameter order
** and the caller adds the last end.
** It gives up with NOCONVERGE when the piece is shorter than CONVERGE_TOL,
** when its midpoint rounds onto an end, or after GDX__MAX_SUBDIVISION
** halvings.  On return Pa holds Pb. */
template <typename IsFlat, typename Add>
MSG_ID gdx__SubdivideSpanWith(IsFlat &&is_flat, Add &&add, double ta, double tb, double Pa[3],
                              const double Pb[3]) {
  struct End {
    double t;
    double P[3];
  } stack[GDX__MAX_SUBDIVISION + 1];
  int top = 0;
  stack[0] = {tb, {Pb[0], Pb[1], Pb[2]}};
  while (top >= 0) {
    const End &e = stack[top];
    double tmid, Pmid[3];
    int flat;
    MSG_ID st = is_flat(ta, e.t, (const double *)Pa, e.P, &tmid, Pmid, &flat);
    if (st) return st;
    if (flat) {
      if ((st = add(ta, (const double *)Pa))) return st;
      ta = e.t;
      Pa[0] = e.P[0];
      Pa[1] = e.P[1];
      Pa[2] = e.P[2];
      top--;
      continue;
    }
    if (top == GDX__MAX_SUBDIVISION || tmid == ta || tmid == e.t ||
        !(std::fabs(tmid - ta) >= CONVERGE_TOL))
      return msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
    top++;
    stack[top] = {tmid, {Pmid[0], Pmid[1], Pmid[2]}};
  }
  return 0;
}
template <typename IsFlat>
MSG_ID gdx__SubdivideSpan(IsFlat &&is_flat, double ta, double tb, double Pa[3], const double Pb[3],
                          double r0, double r1) {
  auto add = [r0, r1](double t, const double *P) {
    return gdx__AddApproxCurvePnt(P, gdx__approx_top->tolerance, gdx__Normalised(t, r0, r1), 0.0, 1.0);
  };
  return gdx__SubdivideSpanWith(is_flat, add, ta, tb, Pa, Pb);
}

/* A NURB curve's approximation over [t0, t1] inside its bounds, stored
** parameters normalised over [t0, t1]; with N (a unit vector) the points
** are those of its offset by d (gdx__OffsetPntNurb). */
MSG_ID gdx__ApproxNurbRange(const gdx_nurb_curve *c, double t0, double t1, const double *N,
                            double d);

/* ------------------------------------------------------------------ */
/* Offset curves: the base sampled and each sample moved sideways, so
** every point is the offset curve's evaluated point B + d (N x unit T)
** (N the unit plane normal; where T lies along N the base's point).
**
** Decisions taken where the library leaves a choice:
** - The range [t0, t1] is the offset's own, in the base's parameter, as
**   the evaluator reads it; a NURB, spline, arc, polyline or composite
**   base takes the part of it inside the base's range (none: BADDATA).
**   Stored parameters are normalised over that range.
** - Conics are offset in model space (point and tangent placed first),
**   so a matrix that is no rigid motion still gives the evaluator's
**   points.
** - Polyline corners: a convex corner is joined by an arc of radius |d|
**   about the vertex within the workspace tolerance, a concave one at
**   the intersection of the two offset lines (the two ends where the
**   lines run almost back on themselves); a closed polyline over its
**   whole range is joined at its first vertex too, so the run closes.
**   Method 0 keeps its count: each sample lies on the offset of its own
**   segment (a vertex on the one it starts).
** - A composite's members are joined as the plain composite joins them
**   (the next member's first point within the tolerance of the last one);
**   a member of sense 0 is offset by -d and its points reversed.
** - An offset of an offset adds the distances, d + sign(N . N_inner)
**   d_inner, when the two normals are parallel or opposite (within
**   ANGLE_TOL); other normals are ENTITYNOTSUPPORTED.
** - A trimmed base becomes the plain piece between the offset's ends
**   (gdx__ConvertTrimCurve), offset over its whole range and freed on
**   every path; the first failing status is returned.                    */

MSG_ID gdx__ApproxOffsetCurveRec(int flags, const void *base, const double N[3], double d,
                                 double t0, double t1);
MSG_ID gdx__ApproxOffsetConic(int flags, const gdx_conic *c, const double N[3], double d,
                              double t0, double t1);
MSG_ID gdx__ApproxOffsetNurb(int flags, const gdx_nurb_curve *c, const double N[3], double d,
                             double t0, double t1);
MSG_ID gdx__ApproxOffsetArc(int flags, const gdx_arc *a, const double N[3], double d, double t0,
                            double t1);
MSG_ID gdx__ApproxOffsetSpline(int flags, const gdx_spline_curve *s, const double N[3], double d,
                               double t0, double t1);
MSG_ID gdx__ApproxOffsetSplineSegs(const gdx_spline_curve *s, const double N[3], double d,
                                   double t0, double t1);
MSG_ID gdx__ApproxOffsetPolyline(int flags, const gdx_polyline *p, const double N[3], double d,
                                 double t0, double t1);
MSG_ID gdx__ApproxOffsetCompCurve(int flags, const gdx_comp_curve *c, const double N[3], double d,
                                  double t0, double t1);
MSG_ID gdx__ApproxOffsetOffset(int flags, const gdx_offset_curve *o, const double N[3], double d,
                               double t0, double t1);
/* Offset points and the offset NURB subdivision (stored parameters
** normalised over [r0, r1]). */
MSG_ID gdx__OffsetPntNurb(int flags, const gdx_nurb_curve *c, const double N[3], double d, double t,
                          double P[3]);
MSG_ID gdx__OffsetNurbSpanIsFlat(int flags, const gdx_nurb_curve *c, const double N[3], double d,
                                 int flag, double ta, double tb, const double Pa[3],
                                 const double Pb[3], double *tmid, double Pmid[3], int *flat);
MSG_ID gdx__SubdivideOffsetNurb(int flags, const gdx_nurb_curve *c, const double N[3], double d,
                                int flag, double ta, double tb, double Pa[3], const double Pb[3],
                                double r0, double r1);
/* A conic's coefficients, type and [t0, t1] unusable (a hyperbola's range
** across an asymptote among them). */
int gdx__ConicIsBad(const gdx_conic *c, double t0, double t1);
/* The unit plane normal of an offset curve (BADDATA for one of no length
** or a distance that is not finite). */
MSG_ID gdx__OffsetCurveNormal(const gdx_offset_curve *o, double N[3]);
/* An arc's centre, depth, radius or sweep unusable (the sweep not
** positive among them), and the number of points of an arc of radius r
** over [a0, a1] under the workspace's method. */
int gdx__ArcIsBad(const gdx_arc *a);
MSG_ID gdx__ArcPointCount(double a0, double a1, double r, int *count);
/* A polyline without points or with a point that is not finite. */
int gdx__PolylineIsBad(const gdx_polyline *p);
/* A spline's record check and every coefficient finite (BADDATA). */
MSG_ID gdx__CheckSplineCoefs(const gdx_spline_curve *s);
/* A composite member's length in the composite's parameter. */
MSG_ID gdx__CompMemberLength(const gdx_comp_curve *c, int i, double *length);
/* Points first .. count - 1 of the current workspace (their parameters
** and the run ends among them) in reverse order. */
void gdx__ReverseApproxPnts(int first);
/* A line asked from a to b: fn(lo, hi) with the ends in ascending order,
** its points (from the point count on) reversed afterwards when b < a,
** so the line runs from a to b either way. */
template <typename Fn>
MSG_ID gdx__SampleUpwards(double a, double b, Fn fn) {
  const int first = gdx__approx_top->count;
  const bool back = b < a;
  MSG_ID st = fn(back ? b : a, back ? a : b);
  if (back && (!st || gdx__IsApproxWarning(st))) gdx__ReverseApproxPnts(first);
  return st;
}
/* Before the next member of a composite that starts at start (the
** current run holding points): joined within the workspace tolerance of
** the last point, which start then replaces, else the run ends there. */
MSG_ID gdx__JoinCompMember(const double start[3]);
/* D[0] moved by d along N x unit D[1] (DEGEN_PARM for a tangent of no
** length, BADDATA for a point that is not finite). */
MSG_ID gdx__MoveSideways(const gdx_point D[2], const double N[3], double d, double P[3]);

/* A normalised parameter inside [0, 1] (within PARM_SPACE_PNT_TOL). */
inline bool gdx__InUnit(double x) {
  return x >= -PARM_SPACE_PNT_TOL && x <= 1.0 + PARM_SPACE_PNT_TOL;
}

/* An iso-line's fixed value c on fb and running ends a <= b on rb, the
** normalised ones (normalised set) mapped onto them first; a value
** outside (by more than PARM_SPACE_PNT_TOL, then moved onto the bound) or
** ends out of order are PARMOUTOFRANGE (issued). */
MSG_ID gdx__IsoLineParms(int normalised, const double fb[2], const double rb[2], double *c, double *a,
                         double *b);

/* Value i of k stepped over [p0, p1]: p0 + i (p1 - p0) / (k - 1), the
** last exactly p1 and none beyond it. */
inline double gdx__StepParm(double p0, double p1, int i, int k) {
  if (k < 2 || i <= 0) return p0;
  if (i >= k - 1) return p1;
  const double v = p0 + i * ((p1 - p0) / (k - 1));
  return p1 >= p0 ? std::fmin(v, p1) : std::fmax(v, p1);
}

/* Surfaces.  The approximators of the kinds come with their issues; a
** kind without one answers ENTITYNOTSUPPORTED. */
MSG_ID gdx__ApproxSurface(int flags, const void *surface);

/* The approximation of a trimmed surface record: that of the plain
** surface covering it (made with 10 x MODEL_SPACE_PNT_TOL, deleted after). */
MSG_ID gdx__ApproxRectTrimSurf(int flags, const gdx_rect_trim_surf *t);

/* ------------------------------------------------------------------ */
/* Surface approximators by kind.  With the settings' bounded-surface
** mode 1 each hands over to its grid twin: rows of constant u, one run
** each, every point joined by an edge to the same point of the row before
** (one edge group per row after the first); otherwise the U iso-curves,
** then the V iso-curves, one run each.
**
** Decisions taken where the library leaves a choice:
** - Every layout stores each point's normalised (u, v) pair (the
**   mesh-curve layouts of planes and swept surfaces included) whenever
**   the point type asks for pairs; each pair evaluates to its point.
** - Parameters step as p0 + i (p1 - p0) / (k - 1), the last exactly p1.
**   A full turn ends on its first point and every point of a collapsed
**   side (a sphere's poles, a cone's apex) is evaluated at the side's
**   first u, so seams and poles close exactly.
** - Circle counts of a torus: circles round the tube by its minor radius,
**   circles round the axis by |major| + |minor| radius (the outer
**   equator).  Circles of a revolved surface under the tolerance method
**   get ceil(sweep / 2a) + 1 points, a the halved angle, so no chord
**   deviates by more than the tolerance.
** - The revolved surface turns about the unit vector of revolve_vec by
**   start_angle + |end_angle - start_angle| v, as its evaluator does; its
**   mesh-curve layout writes the circles (U iso-curves) first, as every
**   other kind does.
** - The iso-line samplers of extruded and revolved surfaces take their
**   parameters normalised whatever the mode says.
** - A grid row of another length than the row before is BADDATA (issued);
**   counts beyond the workspace's point cap are TOOMANYPNTS; a record
**   value that is not finite is BADDATA.                                 */

MSG_ID gdx__ApproxTorus(int flags, const gdx_torus *s);
MSG_ID gdx__ApproxSphere(int flags, const gdx_sphere *s);
MSG_ID gdx__ApproxCone(int flags, const gdx_cone *s);
MSG_ID gdx__ApproxCylinder(int flags, const gdx_cylinder *s);
MSG_ID gdx__ApproxPlane(int flags, const gdx_plane *s);
MSG_ID gdx__ApproxTorusGrid(int flags, const gdx_torus *s);
MSG_ID gdx__ApproxSphereGrid(int flags, const gdx_sphere *s);
MSG_ID gdx__ApproxConeGrid(int flags, const gdx_cone *s);
MSG_ID gdx__ApproxCylinderGrid(int flags, const gdx_cylinder *s);
MSG_ID gdx__ApproxPlaneGrid(int flags, const gdx_plane *s);
MSG_ID gdx__ApproxExtSurf(int flags, const gdx_ext_surf *s);
MSG_ID gdx__ApproxRevSurf(int flags, const gdx_rev_surf *s);
MSG_ID gdx__ApproxRuledSurf(int flags, const gdx_ruled_surf *s);
MSG_ID gdx__ApproxExtSurfGrid(int flags, const gdx_ext_surf *s);
MSG_ID gdx__ApproxRevSurfGrid(int flags, const gdx_rev_surf *s);
MSG_ID gdx__ApproxRuledSurfGrid(int flags, const gdx_ruled_surf *s);
/* One iso-line from a to b at c (direction 0: u = c, v runs; 1: v = c),
** its points appended with their pairs; no run is closed. */
MSG_ID gdx__SampleExtSurfIsoLine(int mode, const gdx_ext_surf *s, int direction, double c, double a,
                                 double b);
MSG_ID gdx__SampleRevSurfIsoLine(int mode, const gdx_rev_surf *s, int direction, double c, double a,
                                 double b);
MSG_ID gdx__SampleRuledSurfIsoLine(int mode, const gdx_ruled_surf *s, int direction, double c, double a,
                                   double b);
MSG_ID gdx__SampleTorusIsoLine(int mode, const gdx_torus *s, int direction, double c, double a, double b);
MSG_ID gdx__SampleSphereIsoLine(int mode, const gdx_sphere *s, int direction, double c, double a, double b);
MSG_ID gdx__SampleConeIsoLine(int mode, const gdx_cone *s, int direction, double c, double a, double b);
MSG_ID gdx__SampleCylinderIsoLine(int mode, const gdx_cylinder *s, int direction, double c, double a,
                                  double b);
MSG_ID gdx__SamplePlaneIsoLine(int mode, const gdx_plane *s, int direction, double c, double a, double b);
/* One iso-line of a rectangular trimmed surface: mode bit 0 set, c, a and
** b are normalised over the trim bounds (a value within 2.22e-16 of 0 or
** 1 taken as the bound itself); clear, they are values of the base
** surface.  The run start is set to the point count; the line runs from
** a to b either way.  Bases without a sampler of their own (NURB, spline,
** ruled, revolved, offset, trimmed) are ENTITYNOTSUPPORTED.  The members
** take values of the base and store pairs normalised over bounds (u0,
** u1, v0, v1), the trim bounds, as the trimmed surface's own normalised
** parameters. */
MSG_ID gdx__SampleRTSIsoLine(int mode, const gdx_rect_trim_surf *t, int direction, double c, double a, double b);
MSG_ID gdx__SampleRTSTorusIsoLine(const gdx_torus *s, int direction, double c, double a, double b,
                                  const double bounds[4]);
MSG_ID gdx__SampleRTSSphereIsoLine(const gdx_sphere *s, int direction, double c, double a, double b,
                                   const double bounds[4]);
MSG_ID gdx__SampleRTSConeIsoLine(const gdx_cone *s, int direction, double c, double a, double b,
                                 const double bounds[4]);
MSG_ID gdx__SampleRTSCylinderIsoLine(const gdx_cylinder *s, int direction, double c, double a, double b,
                                     const double bounds[4]);
MSG_ID gdx__SampleRTSPlaneIsoLine(const gdx_plane *s, int direction, double c, double a, double b,
                                  const double bounds[4]);
/* The extruded member: a ruling at the base's u = c (the number of points
** under method 0, else 2), or the curve at the base's v = c through its
** own approximation's parameters. */
MSG_ID gdx__SampleRTSExtSurfIsoLine(const gdx_ext_surf *s, int direction, double c, double a, double b,
                                    const double bounds[4]);
/* One iso-line of any surface kind from a to b at c (mode bit 0: the
** values normalised), its points appended with their pairs in a new run
** (the run start set to the point count; no run end appended).  The line
** holds its first point at a and its last exactly at b, also when b < a
** (the same points as from b to a, reversed).  The analytic kinds step
** from a to b: a torus's circle round the axis at the tube angle c has
** the radius |major + minor cos c|, round the tube the minor radius.
** A rectangular trimmed surface's values in its own units (0 .. its
** trimmed length, as its range gives them) are normalised over that
** range first.  Records that are no surface are ENTITYNOTSURFACE. */
MSG_ID gdx__SampleSurfaceIsoLine(int mode, MDA_PTR surface, int direction, double c, double a, double b);
/* A line through the approximation parameters T[0 .. N - 1] (ascending)
** from a to b: put(t) at the start of every interval of T that meets
** (a, b), clipped to a, and at b. */
template <typename Put>
MSG_ID gdx__PutThroughParms(const double *T, int N, double a, double b, Put put) {
  MSG_ID st = 0;
  for (int k = 0; !st && k + 1 < N; k++)
    if (T[k + 1] > a && T[k] < b) st = put(std::fmax(T[k], a));
  return st ? st : put(b);
}
/* Merges component 1 (u) or else 2 (v) of n pairs into the ascending
** list (a value within PARM_SPACE_PNT_TOL of a list value counted once);
** NOMEMORY (issued), the list unchanged, when it cannot grow. */
MSG_ID gdx__MergeParmList(int n, const gdx_pair *pairs, int component, int *count, double **list);

/* Room for n more points (and their pairs when the point type asks for
** them) and for n more edges. */
MSG_ID gdx__ReserveApproxPnts(int64_t n);
MSG_ID gdx__ReserveApproxEdges(int64_t n);
/* The settings' number of points or points per segment (the first or the
** second word), at least 2. */
int gdx__SettingsCount(bool second, bool pnts_per_seg);
/* Stores p as the next point (room made) with its pair normalised over
** [u0, u1] x [v0, v1]. */
void gdx__PutSurfPnt(const double p[3], double u, double v, double u0, double v0, double u1,
                     double v1);
/* Rows of a grid layout: Row(first) closes the row of the points from
** first on (a run), joins each to the same point of the row before and
** closes that edge group; e is then the first point of the last row. */
struct gdx__GridRows {
  int32_t e = -1;
  int32_t len = 0;
  MSG_ID Row(int32_t first);
};
/* A grid layout of `rows` rows of per_row points: room for the points and
** their edges secured first, row(k) appends the points of row k, each
** row joined to the one before; with move_run_start the run start is at
** the row being written (at the last row afterwards). */
template <typename Fn>
MSG_ID gdx__LayGridRows(int rows, int64_t per_row, bool move_run_start, Fn row) {
  MSG_ID st = gdx__ReserveApproxPnts((int64_t)rows * per_row);
  if (!st) st = gdx__ReserveApproxEdges((int64_t)(rows - 1) * per_row);
  gdx__GridRows g;
  for (int k = 0; !st && k < rows; k++) {
    const int32_t first = gdx__approx_top->count;
    if (move_run_start) gdx__approx_top->run_start = first;
    if (!(st = row(k))) st = g.Row(first);
  }
  return st;
}
/* The mesh-curve layout of a surface made from curves: the U lines
** (u_line(u) appends the points of the line at u, at most n of them),
** then the V lines through the N curve parameters T (v_pnt(k, v, P)
** gives the point at (T[k], v)); one run each, every pair stored. */
template <typename ULine, typename VPnt>
MSG_ID gdx__LaySweptMesh(int n, const double *T, int N, ULine u_line, VPnt v_pnt) {
  const gdx_approx_ws *ws = gdx__approx_top;
  const int U = ws->u_mesh >= 2 ? ws->u_mesh : 2, V = ws->v_mesh >= 2 ? ws->v_mesh : 2;
  MSG_ID st = gdx__ReserveApproxPnts((int64_t)U * n + (int64_t)V * N);
  for (int i = 0; !st && i < U; i++)
    if (!(st = u_line(gdx__StepParm(0.0, 1.0, i, U)))) st = gdx__EndApproxRun();
  for (int j = 0; !st && j < V; j++) {
    const double v = gdx__StepParm(0.0, 1.0, j, V);
    for (int k = 0; k < N; k++) {
      double P[3];
      v_pnt(k, v, P);
      gdx__PutSurfPnt(P, T[k], v, 0.0, 0.0, 1.0, 1.0);
    }
    st = gdx__EndApproxRun();
  }
  return st;
}
/* The normalised parameters of the points of a curve's own approximation
** under the current settings, in a nested workspace (point type 2,
** requester 0): ascending from exactly 0 to exactly 1, a value within
** ZERO_TOL of the one before (or of 1) left out.  *T comes from
** gdx__Malloc. */
MSG_ID gdx__CurveApproxParms(MDA_PTR curve, double **T, int *n);
/* The same parameters and the curve's points there (both from
** gdx__Malloc; nothing to free after a failure). */
MSG_ID gdx__CurveApproxPnts(MDA_PTR curve, double **T, gdx_point **pts, int *n);

/* ------------------------------------------------------------------ */
/* Parametric spline and NURB surfaces, and the iso-lines of offset
** surfaces.
**
** Decisions taken where the library leaves a choice:
** - A value on an interior breakpoint or knot belongs to the lower patch
**   (the iso-line sampler's fixed parameter as the grid's values).
** - Inside a patch or knot interval the tolerance walk starts from steps
**   of the walking direction's degree, so a piece that turns back on
**   itself is never taken for flat.
** - Grid lists of a straight direction under method 1 are the breakpoints
**   (distinct knots) themselves; every grid list runs from exactly 0 to
**   exactly 1 and holds a breakpoint or knot once.
** - An iso-line whose fixed or end parameter lies outside the range is
**   PARMOUTOFRANGE before any point is written.
** - The offset iso-lines take their points from the offset surface's
**   evaluator (the base's unit normal, its limit on a collapsed side); the
**   lines of curve-made bases start from the parameters of the curve's
**   own approximation and refine every chord under method 2.            */

/* One iso-line of one spline patch: direction 1 walks along u at the
** fixed local v = c, direction 0 along v at u = c; stored pairs are the
** local value plus the patch's first breakpoints (offset), normalised
** over range (u0, u1, v0, v1).  With offset_line the points are those of
** the offset by d (width: the patch's extents in u and v). */
typedef struct gdx__patch_line {
  gdx_point *const *patch;
  int u_degree, v_degree;
  int direction;
  double c;
  double offset[2];
  double range[4];
  bool offset_line;
  double d;
  double width[2];
} gdx__patch_line;

MSG_ID gdx__CheckSplineSurfEntry(const gdx_spline_surf *s);
MSG_ID gdx__ApproxSplineSurf(int flags, const gdx_spline_surf *s);
MSG_ID gdx__ApproxSplineSurfGrid(int flags, const gdx_spline_surf *s);
MSG_ID gdx__SampleSplineSurfIsoLine(int mode, const gdx_spline_surf *s, int direction, double c,
                                    double a, double b);
MSG_ID gdx__SampleSplinePatchIsoLine(int flags, const gdx__patch_line *l, double s0, double s1);
MSG_ID gdx__SplinePatchLinePnt(const gdx__patch_line *l, double s, double P[3]);
MSG_ID gdx__AddSplinePatchLinePnt(const gdx__patch_line *l, double s, const double P[3]);
MSG_ID gdx__SplinePatchFlat(const gdx__patch_line *l, int flag, double s, double e,
                            const double Ps[3], const double Pe[3], double *mid, double M[3],
                            int *flat);
MSG_ID gdx__SubdivSplinePatch(const gdx__patch_line *l, int flag, double s, double e, double Ps[3],
                              const double Pe[3]);
/* The pairs by walking direction (the line says which). */
inline constexpr auto &gdx__SplinePatchFlatU = gdx__SplinePatchFlat;
inline constexpr auto &gdx__SplinePatchFlatV = gdx__SplinePatchFlat;
inline constexpr auto &gdx__SubdivSplinePatchU = gdx__SubdivSplinePatch;
inline constexpr auto &gdx__SubdivSplinePatchV = gdx__SubdivSplinePatch;
/* Points at every (U[k], V[l]) of two ascending lists (flag 1:
** normalised), u-major (k nv + l) or with 0x8000000 v-major (l nu + k). */
MSG_ID gdx__EvalSplineSurfGrid(int flags, const gdx_spline_surf *s, const double *U, int nu,
                               const double *V, int nv, double *out);

MSG_ID gdx__ApproxNurbSurf(int flags, const gdx_nurb_surf *s);
MSG_ID gdx__ApproxNurbSurfGrid(int flags, const gdx_nurb_surf *s);
MSG_ID gdx__SampleNurbSurfIsoLine(int mode, const gdx_nurb_surf *s, int direction, double c,
                                  double a, double b);
/* The point at raw (u, v); flag 4 (8) takes the span left of a knot in u
** (v).  A corner of a clamped net is its control point. */
MSG_ID gdx__EvalNurbSurfPntRaw(int flags, const gdx_nurb_surf *s, double u, double v, double P[3]);
/* The degree + 1 basis values of span at t (degree 0 .. 30). */
MSG_ID gdx__NurbBasisFuns(const double *knots, int span, int degree, double t, double *values);
/* One line of a NURB surface's mesh at normalised c (of its offset by *d
** when d is given): evenly under method 0, and under method 1 along a
** curved direction; else knot span by knot span. */
MSG_ID gdx__NurbMeshLine(const gdx_nurb_surf *s, int direction, double c, const double *d);

/* The mesh-curve layout by an iso-line sampler: line(direction, c)
** appends the line at normalised c (the U lines, direction 0, then the V
** lines); one run each.  A warning goes on, the first is returned. */
template <typename Line>
MSG_ID gdx__LayIsoLines(Line line) {
  gdx_approx_ws *ws = gdx__approx_top;
  const int U = ws->u_mesh >= 2 ? ws->u_mesh : 2, V = ws->v_mesh >= 2 ? ws->v_mesh : 2;
  gdx__RunStartGuard keep;
  ws->run_start = ws->count;
  MSG_ID warning = 0;
  for (int direction = 0; direction < 2; direction++) {
    const int n = direction == 0 ? U : V;
    for (int i = 0; i < n; i++) {
      MSG_ID st = line(direction, gdx__StepParm(0.0, 1.0, i, n));
      if (st && !gdx__IsApproxWarning(st)) return st;
      if (st && !warning) warning = st;
      if ((st = gdx__EndApproxRun())) return st;
      gdx__approx_top->run_start = gdx__approx_top->count;
    }
  }
  return warning;
}

/* An iso-line sampler of a surface (normalised c, over [0, 1]). */
typedef MSG_ID (*gdx__line_fn)(const void *surface, int direction, double c);
/* The component (1: u, 2: v) of the pairs of the line at c merged into
** the list; the line's points are given back (points: how many there
** were). */
MSG_ID gdx__MergeLineParms(gdx__line_fn line, const void *surface, int direction, double c,
                           int component, int *points, int *n, double **list);
/* The grid lists of a spline or NURB surface: breaks are the natural
** breakpoints or distinct knots of each direction, ends included. */
struct gdx__grid_lists {
  int u_degree = 0, v_degree = 0;
  const double *u_breaks = nullptr, *v_breaks = nullptr;
  int nu_breaks = 0, nv_breaks = 0;
  bool nurb = false;
  double *U = nullptr, *V = nullptr;
  int nu = 0, nv = 0;
  gdx__grid_lists() = default;
  ~gdx__grid_lists() {
    gdx__Free(U);
    gdx__Free(V);
  }
  gdx__grid_lists(const gdx__grid_lists &) = delete;
  gdx__grid_lists &operator=(const gdx__grid_lists &) = delete;
};
MSG_ID gdx__GridLists(gdx__grid_lists *g, gdx__line_fn line, const void *surface);
/* Both lists made to run from exactly 0 to exactly 1 (an end within
** PARM_SPACE_PNT_TOL of a value taken for it). */
MSG_ID gdx__GridListEnds(gdx__grid_lists *g);
/* The grid layout of nu x nv points that eval(out) writes at once, u-major
** from the next free point, with their pairs (U[k], V[l]). */
template <typename Eval>
MSG_ID gdx__LayGridPoints(const double *U, int nu, const double *V, int nv, Eval eval) {
  MSG_ID st = gdx__ReserveApproxPnts((int64_t)nu * nv);
  if (!st) st = gdx__ReserveApproxEdges((int64_t)(nu - 1) * nv);
  if (!st) st = eval(&gdx__approx_top->points[gdx__approx_top->count][0]);
  if (st) return st;
  return gdx__LayGridRows(nu, nv, false, [&](int k) {
    for (int l = 0; l < nv; l++) {
      gdx_approx_ws *ws = gdx__approx_top;
      ws->count++;
      ws->merge_at = -1;
      gdx__StoreApproxUV(U[k], V[l], 0.0, 0.0, 1.0, 1.0);
    }
    return (MSG_ID)0;
  });
}

/* Offset iso-lines.  A line: the evaluator's flags (bit 0 normalised),
** the base record, the distance, the direction (0: u fixed, 1: v fixed),
** the fixed value and the range its pairs are normalised over. */
typedef struct gdx__offset_iso {
  int flags;
  const void *base;
  double d;
  int direction;
  double fixed;
  const double *range;
} gdx__offset_iso;

MSG_ID gdx__SampleOffsetSurfIsoLine(int flags, const gdx_offset_surf *s, int direction, double fixed,
                                    double s0, double s1);
MSG_ID gdx__SampleOffsetByBase(int flags, const void *base, double d, int direction, double fixed,
                               double s0, double s1);
MSG_ID gdx__SampleOffsetOfOffsetIsoLine(int flags, const gdx_offset_surf *inner, double d,
                                        int direction, double fixed, double s0, double s1);
MSG_ID gdx__SampleOffsetNurbIsoLine(int flags, const gdx_nurb_surf *s, double d, int direction,
                                    double fixed, double s0, double s1);
MSG_ID gdx__SampleOffsetSplineIsoLine(int flags, const gdx_spline_surf *s, double d, int direction,
                                      double fixed, double s0, double s1);
MSG_ID gdx__SampleOffsetRuledIsoLine(int flags, const gdx_ruled_surf *s, double d, int direction,
                                     double fixed, double s0, double s1);
MSG_ID gdx__SampleOffsetRevIsoLine(int flags, const gdx_rev_surf *s, double d, int direction,
                                   double fixed, double s0, double s1);
MSG_ID gdx__SampleOffsetExtIsoLine(int flags, const gdx_ext_surf *s, double d, int direction,
                                   double fixed, double s0, double s1);
MSG_ID gdx__SampleOffsetPlaneIsoLine(int flags, const gdx_plane *s, double d, int direction,
                                     double fixed, double s0, double s1);
/* A spline line walked with or without an offset (d null: the surface). */
MSG_ID gdx__SampleSplineLine(int mode, const gdx_spline_surf *s, int direction, double c, double a,
                             double b, const double *d);
inline constexpr auto &gdx__SampleOffsetSplinePatch = gdx__SampleSplinePatchIsoLine;
inline constexpr auto &gdx__OffsetPatchChordOkAlongU = gdx__SplinePatchFlat;
inline constexpr auto &gdx__OffsetPatchChordOkAlongV = gdx__SplinePatchFlat;
inline constexpr auto &gdx__SubdivOffsetPatchAlongU = gdx__SubdivSplinePatch;
inline constexpr auto &gdx__SubdivOffsetPatchAlongV = gdx__SubdivSplinePatch;
/* The offset point by the base's kind (spline, NURB, extruded, plane,
** offset, revolved, ruled; others ENTITYNOTSURFACE). */
MSG_ID gdx__OffsetSurfPntByBase(int flags, const void *base, double d, double u, double v, double P[3]);
/* The curve's point at t moved by d along unit(W x unit tangent). */
MSG_ID gdx__OffsetGenCurvePnt(int flags, MDA_PTR curve, const double W[3], double d, double t,
                              double out[3]);
/* Chord tests and subdivisions of offset lines: a NURB base's along its
** knot intervals, any base's through the offset evaluator (a point the
** evaluator cannot give accepts the chord). */
MSG_ID gdx__OffsetNurbChordOk(const gdx__offset_iso *l, double ta, double tb, const double Pa[3],
                              const double Pb[3], double *tm, double M[3], int *ok);
MSG_ID gdx__SubdivOffsetNurb(const gdx__offset_iso *l, double ta, double tb, double Pa[3],
                             const double Pb[3]);
inline constexpr auto &gdx__OffsetNurbChordOkAlongU = gdx__OffsetNurbChordOk;
inline constexpr auto &gdx__OffsetNurbChordOkAlongV = gdx__OffsetNurbChordOk;
inline constexpr auto &gdx__SubdivOffsetNurbAlongU = gdx__SubdivOffsetNurb;
inline constexpr auto &gdx__SubdivOffsetNurbAlongV = gdx__SubdivOffsetNurb;
MSG_ID gdx__OffsetSurfChordOkUV(const gdx__offset_iso *l, double ta, double tb, const double Pa[3],
                                const double Pb[3], double *tm, double M[3], int *ok);
MSG_ID gdx__SubdivOffsetSurfUV(const gdx__offset_iso *l, double ta, double tb, double Pa[3],
                               const double Pb[3]);
/* The offset line through the running values R (ascending) from s0 to s1:
** the values strictly inside and both ends; with refine, every chord
** refined under method 2. */
MSG_ID gdx__OffsetLineThrough(const gdx__offset_iso *l, const double *R, int n, double s0, double s1,
                              bool refine);
/* The merged rail parameters of a ruled surface's two curves. */
MSG_ID gdx__RuledRailParms(const gdx_ruled_surf *s, double **P, int *n);

/* Offset surfaces.  The mesh of iso-lines of the offset by d of each base
** kind (the distances of nested offsets added on the way down), or with
** bounded-surface mode 1 the grid of the offset (gdx__ApproxOffsetSurfMesh).
** A sphere's or a torus's is the concentric one of the offset radius,
** approximated as a copy (the caller's record is never written):
** OFFSETISPNT when that radius is within ZERO_TOL of 0.  A surface kind
** without an offset approximation (cylinder, cone; sphere and torus under
** an offset of an offset) is ENTITYNOTSUPPORTED.
**
** Decision taken where the library leaves a choice: every base kind
** stores its (u, v) pairs, the extruded one too (normalised curve
** parameter, fraction of the extrusion). */
MSG_ID gdx__ApproxOffsetSurf(int flags, const gdx_offset_surf *s);
MSG_ID gdx__ApproxOffsetSurfMesh(int flags, const gdx_offset_surf *s);
MSG_ID gdx__ApproxOffsetOfOffsetSurf(const gdx_offset_surf *inner, double d, int depth, bool grid);
MSG_ID gdx__ApproxOffsetPlane(const gdx_plane *b, double d);
MSG_ID gdx__ApproxOffsetExtSurf(const gdx_ext_surf *b, double d);
MSG_ID gdx__ApproxOffsetRevSurf(const gdx_rev_surf *b, double d);
MSG_ID gdx__ApproxOffsetRuledSurf(const gdx_ruled_surf *b, double d);
MSG_ID gdx__ApproxOffsetSplineSurf(const gdx_spline_surf *b, double d);
MSG_ID gdx__ApproxOffsetNurbSurf(const gdx_nurb_surf *b, double d);
MSG_ID gdx__ApproxOffsetSphere(const gdx_sphere *b, double d, bool grid);
MSG_ID gdx__ApproxOffsetTorus(const gdx_torus *b, double d, bool grid);

/* Linear approximation.  The points of the current workspace as one new
** unstored record of model, owned by owner (the workspace stays; the
** caller pops it): flags and want_parms as gdx_LinearApprox's, cbs for a
** curve bounded surface, range the surface's (u0, u1, v0, v1) for the
** parameters mapped under GDX_LINAPPROX_STORE (may be null otherwise).
** The polylines of a curve mesh are stored entities of model. */
MSG_ID gdx__LinearApproxResult(int flags, int want_parms, int cbs, const double range[4],
                               MDA_PTR owner, int model, void **record);
/* Deletes one result record (unstored) with the polylines of a curve mesh. */
void gdx__DiscardLinApproxRecord(void *record);
/* Deletes count results (stored ones when store is set) with the
** polylines of curve meshes, and frees the array. */
void gdx__DiscardLinApproxResults(int store, int count, gdx_lin_result *results);
/* Appends n results to the array of *count (grown); NOMEMORY when it
** cannot grow, the array unchanged. */
MSG_ID gdx__AppendLinApproxResults(gdx_lin_result **all, int *count, const gdx_lin_result *more,
                                   int n);
/* A normalised parameter folded into [0, 1] and mapped onto [a, b];
** BADDATA (not issued) for a value that is not finite. */
MSG_ID gdx__MapApproxParm(double w, double a, double b, double *out);
/* The results of a shell's faces or a solid's shells gathered in one
** array: fn(record, add) runs under the parent's lock (kind checked) and
** hands each child's results to add(n, results), which takes the array
** over.  On failure everything gathered is deleted. */
template <typename Fn>
MSG_ID gdx__GatherLinApprox(MDA_PTR parent, DTF kind, int store, Fn fn, int *count,
                            gdx_lin_result **results) {
  *count = 0;
  *results = nullptr;
  int total = 0;
  gdx_lin_result *all = nullptr;
  auto add = [&](int n, gdx_lin_result *some) -> MSG_ID {
    MSG_ID st = gdx__AppendLinApproxResults(&all, &total, some, n);
    if (st)
      gdx__DiscardLinApproxResults(store, n, some);
    else
      gdx__Free(some);
    return st;
  };
  MSG_ID st = gdx__WithLocked(parent, GDX_INVALIDENTITYTYPE, "gdx_LinearApprox", __LINE__,
                              [&](void *rec) -> MSG_ID {
                                if (((const gdx_header *)rec)->dtf != kind)
                                  return gdx__Error(GDX_INVALIDENTITYTYPE);
                                return fn(rec, add);
                              });
  if (st) {
    gdx__DiscardLinApproxResults(store, total, all);
    return st;
  }
  *count = total;
  *results = all;
  return 0;
}

MSG_ID gdx__LinearApproxFace(int flags, const gdx_lin_approx_opts *options, MDA_PTR face,
                             int sense, int model, int *count, gdx_lin_result **results);
MSG_ID gdx__LinearApproxShell(int flags, const gdx_lin_approx_opts *options, MDA_PTR shell,
                              int model, int *count, gdx_lin_result **results);
MSG_ID gdx__LinearApproxSolid(int flags, const gdx_lin_approx_opts *options, MDA_PTR solid,
                              int model, int *count, gdx_lin_result **results);
/* Splits every quadrilateral of the edge groups of the current workspace
** whose corners are not coplanar within COPLANAR_TOL into two triangles. */
MSG_ID gdx__SplitNonPlanarQuads(int flags);

/* ------------------------------------------------------------------ */
/* Entries of the curve bounded surfaces (cbs/) that this room's
** dispatchers call: gdx__ApproxCurve hands composite edge curves to the
** roads, gdx__ApproxSurface curve bounded surfaces to their
** approximation.  They are defined there and declared here, below their
** definitions, so that no room includes a header of a room above it.  */

/* Whether the surface of the composite's first member is closed in
** neither direction. */
MSG_ID gdx__CompEdgeSurfaceOpen(const gdx_comp_edge_curve *cec, bool *open);
/* Composite edge curves on a surface closed in neither direction (flag
** 0x400: a closed loop): one run, each point with its normalised (u, v);
** members through their parameter curves or (model curve preferred and
** the settings' inherited word set, or no parameter curve) their model
** curves projected onto the surface.  *deviation: the largest projection
** distance over every member that took the model road. */
MSG_ID gdx__ApproxOpenSurfCmpEdgCrv(int flags, const gdx_comp_edge_curve *cec, double *deviation);
/* Composite edge curves on a surface closed in u or v: one closed run
** whose pairs are continuous across the seams, the seam flags handed
** back (the promises and decisions of the roads: cbs/gdx_loop.h). */
MSG_ID gdx__ApproxClosedSurfCmpEdgCrv(int flags, const gdx_comp_edge_curve *cec, int *seam_u, int *seam_v,
                                      double *deviation);

/* The approximation of a locked curve bounded surface record into the
** current workspace by the road its flags and the settings choose: the
** strip tessellation under bounded-surface mode 1, else the base surface
** alone (no bounds) or the iso-lines of the base clipped to the region
** and the loops.  *deviation: the largest deviation of the bounds.  The
** workspace's point type and requester word are put back on every path
** on which the workspace survives. */
MSG_ID gdx__ApproxCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation);

#endif

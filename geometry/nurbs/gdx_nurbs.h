/*
** gdx_nurbs.h -- internals of the NURB kernels: basis functions, knot
** spans, the evaluation of NURB curves and surfaces, the working net,
** records and their checks, knot and degree operations, sub-curves,
** sub-surfaces and joins; the exact NURB forms of circles, planes,
** extrusions and revolutions, and the finders of those shapes.
*/
#ifndef ZV_GEOMETRY_NURBS_GDX_NURBS_H
#define ZV_GEOMETRY_NURBS_GDX_NURBS_H

#include "geometry/base/gdx_int.h"

/* ------------------------------------------------------------------ */
/* NURB kernels, NURB records and their operations.
**
** Records handed to these operations are records of the entity database
** (locked, or unstored records of a GDX model): every array is a block
** hung on the record, so an operation that changes a record in place can
** put new blocks in place of the old ones.  New records go into the
** caller's model and get the source record's owner.
**
** Decisions taken where the library leaves a choice:
** - One record check at every entry that takes a NURB record, before any
**   working array: degree 1 .. 30, order = degree + 1, num_of_knots =
**   num_of_ctrl_pts + order, at least order control points, finite
**   non-decreasing knots with U[degree] < U[num_of_ctrl_pts], finite
**   positive weights when rational; BADDATA otherwise (issued), the record
**   untouched.  Surfaces are checked the same way in each direction, with
**   u_coords = 4 x num_of_u_ctrl_pts.  Work arrays are sized for order
**   degree + 1 (31 points at degree 30).
** - Every allocation goes through the library's allocation wrappers (the
**   failure injector of the tests reaches each one); an operation that
**   changes a record builds its new arrays first and replaces the old
**   blocks only when nothing can fail any more, so a failure leaves the
**   record as it was, byte for byte.
** - Knot insertion snaps a parameter within KNOT_TOL of a knot onto it
**   (also a parameter exactly on the knot that ends its span, at the end
**   of the range), counts the multiplicity of the run it lands in, and
**   never inserts outside [U[p] - KNOT_TOL, U[n] + KNOT_TOL]
**   (PARMOUTOFRANGE): no insertion extrapolates.  Knot removal works only
**   on knots strictly inside (U[p], U[n]); on a vector that is not
**   clamped, knots outside that range are never removed.
** - Clamping makes the first and last p + 1 knots equal to U[p] and
**   U[n] and keeps the curve on [U[p], U[n]]; the control-point count is
**   kept unless a run of equal knots already reached past U[p] or U[n]
**   (control points that no span uses are then dropped).  It clamps every
**   direction that is not clamped, periodic or not.
** - Reparametrisation maps every knot, the ends exactly onto a and b, so
**   a curve that is not clamped keeps its shape too.
** - Sub-curves and sub-surfaces: a cut parameter more than KNOT_TOL
**   outside the knot range gives BADSUBPARMS; the cut is made at the knot
**   a parameter snaps to, and the knots kept are those between the two
**   cut runs.
** - Flag GDX__STORE (1) of an operation that makes a record stores it and
**   hands back its MDA_PTR through out; without it out receives the
**   record's address (the caller stores it or frees it with
**   mda_FreeMemory).
** - gdx__MakeNurbCurvesCompatible's smallest pending knot is searched
**   from +infinity, so any knot value takes part.
** - A zero total control-polygon length leaves the piece
**   reparametrisation unchanged (gdx__ReparmNurbPiecesByLength); a join
**   of surfaces whose bound lengths sum to zero is BADDATA.
** - gdx__CountKnotSpans walks knots start + 1 .. count - 1: one span plus
**   one for each distinct knot value strictly inside (a, b).
** - gdx__ChordReparmNurbSurf: segment lengths below 1 / 100 of the mean
**   are raised to it, so no interval collapses; a direction whose total
**   is zero is left alone.  *changed is 1 when any knot moved.
** - gdx__ElevateNurbSurfDegree: flag GDX__ELEVATE_U elevates u, else v;
**   the exact elevation of the curves (every distinct knot once more, a
**   direction that is not clamped clamped first, its periodic flag
**   cleared). */

#define GDX__STORE       0x1      /* store the new record, hand back its pointer */
#define GDX__U_DIR       0x8      /* surface refinement: the u knots */
#define GDX__ALONG_V     0x20     /* iso-curve along v at a fixed u */
#define GDX__NO_KNOTS    0x40     /* curve comparison without the knots */
#define GDX__CLOSE_GAP   0x8000   /* closed flag: also close the gap */
#define GDX__REVERSE_U   0x100000
#define GDX__REVERSE_V   0x200000
#define GDX__SURF_U      0x20     /* surface knot removal / join in u */
#define GDX__ELEVATE_U   0x10     /* degree elevation: the u direction */

/* ------------------------------------------------------------------ */
/* Evaluation.  Records are locked (or unstored) records of the caller;
** every worker checks its record and parameter before it writes an
** output and leaves the outputs alone on failure.                      */

#define GDX__MAX_DEGREE 30 /* evaluation tables hold order 31 */
#define GDX__MAX_ORDER  (GDX__MAX_DEGREE + 1)
#define GDX__LEFT       (GDX_PARM_LEFT | GDX_PARM_LEFT_V)

/* A normalised parameter on [start, end]: the ends are exact. */
inline double gdx__MapNormalised(double s, double start, double end) {
  if (s <= GDX__EPS) return start;
  if (s >= GDX__ONE_EPS) return end;
  return start + s * (end - start);
}

MSG_ID gdx__EvalNurbCurveDerivs(int flags, const gdx_nurb_curve *c, double t, int n, gdx_point *out);

/* Whole-record checks: counts, arrays, and every knot (finite,
** non-decreasing, a range of non-zero length).  The checked evaluators
** run them on every call (linear in the knot count); a caller evaluating
** one record many times checks it once and calls the kernel, which still
** checks the counts and the knots it reads, so that no record takes it
** outside its arrays. */
MSG_ID gdx__CheckNurbCurve(const gdx_nurb_curve *c);
MSG_ID gdx__NurbCurveDerivsKernel(int flags, const gdx_nurb_curve *c, double t, int n,
                                  gdx_point *out);

/* Knot span i in [order - 1, m - order - 1] of non-zero length holding t:
** U[i] <= t < U[i + 1], or U[i] < t <= U[i + 1] with flag 4 or 8 (side
** -1); before the range the first span, after it the last.  Linear below
** 100 knots, bisection from 100 on; both give the same span for a run of
** equal knots. */
int gdx__FindKnotSpan(int flags, const double *U, int m, int order, double t);
int gdx__FindKnotSpanLinear(const double *U, int last, int order, double t, int side);
/* Segment j of n breakpoints with bp[j] < bp[j + 1] and bp[j] <= t <=
** bp[j + 1], the leftmost with flag 4 or 8, else the rightmost; -1 when
** none holds. */
int gdx__FindBreakpointSpan(int flags, int n, const double *bp, double t);

/* Basis functions N(span - p .. span) of degree p at u and their
** derivatives of orders 1 .. d: d + 1 rows of p + 1 values, row k at
** ders + k (p + 1); rows above p are zero (degree 0: the value 1.0).  The
** knots U[span - p + 1 .. span + p] must be non-decreasing with U[span] <
** U[span + 1]; p at most 30.  Result 0.  This is the basis kernel of every
** NURB evaluation, fit and conversion; gdx__NurbBasisDerivs is its former
** name, kept for callers written against it. */
MSG_ID gdx__EvalBasisDerivs(const double *U, int span, int p, double u, int d, double *ders);
inline constexpr auto &gdx__NurbBasisDerivs = gdx__EvalBasisDerivs;

/* Distinct knots (within KNOT_TOL of a run's first knot) and their
** multiplicities, in arrays the caller frees with gdx__Free. */
MSG_ID gdx__GetKnotMultiplicities(int flags, int count, const double *knots, int *distinct,
                                  double **values, int **mults);

/* Knot spans that bounds [b0, b1] cover (at least 1), and the quarter
** turns (1 .. 4) of an angular sweep, within ANGLE_TOL. */
MSG_ID gdx__SpansInsideBounds(int count, const double *knots, double b0, double b1, int *spans);
int gdx__QuarterTurns(double sweep);

/* NURB surfaces: derivatives up to du in u and dv in v (entries a <= du,
** b <= dv, a + b <= max(du, dv)); the kernel without the record check. */
MSG_ID gdx__EvalNurbSurfUV(int flags, const gdx_nurb_surf *s, double u, double v, int du, int dv,
                           gdx_point *out);
MSG_ID gdx__NurbSurfDerivsKernel(int flags, const gdx_nurb_surf *s, int n, double u, double v,
                                 gdx_point *out);
MSG_ID gdx__CheckNurbSurf(const gdx_nurb_surf *s);
/* The rational quotient: A the weighted sums (x, y, z), w the weight
** sums, both (n + 1) x (n + 1) in the table layout; BADDATA when w(0, 0)
** is within ZERO_TOL of 0. */
MSG_ID gdx__CombineSurfDerivs(const gdx_point *A, const double *w, int n, gdx_point *out);
/* The basis functions and derivatives of one span (gdx__EvalBasisDerivs
** in the argument order of the surface kernels). */
inline MSG_ID gdx__BasisFunsDerivs(const double *knots, int span, double t, int degree, int n,
                                   double *out) {
  return gdx__EvalBasisDerivs(knots, span, degree, t, n, out);
}
MSG_ID gdx__EvalNurbSurfPnt(int flags, const gdx_nurb_surf *s, double u, double v, double p[3]);
/* Points at every (U[k], V[l]) of two ascending lists (flag 1:
** normalised over the bounds), u-major (k nv + l) or with 0x8000000
** v-major (l nu + k); a value outside the bounds is PARMOUTOFRANGE. */
MSG_ID gdx__EvalNurbSurfGrid(int flags, const gdx_nurb_surf *s, const double *U, int nu,
                             const double *V, int nv, double *out);
/* The span of t in one direction of a NURB surface (flag 4 or 8: left of
** a knot) after checking the knots it reads; BADDATA outside them. */
MSG_ID gdx__NurbSurfSpan(int left, const double *U, int m, int p, double t, int *span);

/* ------------------------------------------------------------------ */
/* The working net, records and their operations.                      */

/* Knots of degree p and R rows of n homogeneous points that share them,
** row r at P + 4 n r: the working form of a curve (R = 1) or of one
** direction of a surface (rows along it). */
struct gdx__Net {
  int p = 0, m = 0, n = 0, R = 0;
  double *U = nullptr;
  double *P = nullptr;
  gdx__Net() = default;
  ~gdx__Net() {
    gdx__Free(U);
    gdx__Free(P);
  }
  gdx__Net(const gdx__Net &) = delete;
  gdx__Net &operator=(const gdx__Net &) = delete;
  double *Row(int r) const { return P + (size_t)4 * n * r; }
};
/* Arrays for m knots and R rows of n points (contents undefined). */
MSG_ID gdx__NetAlloc(gdx__Net *net, int p, int m, int n, int R);
void gdx__NetSwap(gdx__Net *a, gdx__Net *b);
/* The other direction of a surface net: rows become columns, with that
** direction's degree and m knots U. */
MSG_ID gdx__NetTranspose(const gdx__Net *net, int p, int m, const double *U, gdx__Net *out);
/* The curve's knots and points; a surface direction's (u: the rows of
** ctrl_pts; v: its columns). */
MSG_ID gdx__NetFromCurve(const gdx_nurb_curve *c, gdx__Net *net);
MSG_ID gdx__NetFromSurf(const gdx_nurb_surf *s, int v_dir, gdx__Net *net);
/* Run bounds of the value U[i]: first and last index holding it. */
void gdx__KnotRun(const double *U, int m, int i, int *first, int *last);
/* The parameter as knot insertion takes it: refused outside [U[p] -
** KNOT_TOL, U[n] + KNOT_TOL] (PARMOUTOFRANGE), snapped onto a knot within
** KNOT_TOL; span gets the last index of the run it lands in (or its
** span), mult its multiplicity there. */
MSG_ID gdx__SnapToKnot(const double *U, int m, int p, double *u, int *span, int *mult);
/* The net's knots and rows with u inserted r times (cut to p minus its
** multiplicity); mult receives the multiplicity afterwards. */
MSG_ID gdx__NetInsertKnot(gdx__Net *net, double u, int r, int *mult);
/* Both ends clamped (see the decisions above). */
MSG_ID gdx__NetClamp(gdx__Net *net);
/* The knots between the runs holding a and b (values of the clamped net
** that are knots) with clamped ends, and the control points they use. */
MSG_ID gdx__NetSlice(gdx__Net *net, double a, double b);
/* The net cut to [t0, t1]: clamped, each cut more than KNOT_TOL from an
** end inserted to the degree at the knot it snaps to, then sliced;
** changed is 1 when a cut was made.  BADSUBPARMS (returned, not issued)
** when t1 <= t0 + KNOT_TOL, a parameter lies more than KNOT_TOL outside
** the range or both snap onto one knot. */
MSG_ID gdx__NetCut(gdx__Net *net, double t0, double t1, int *changed);
/* Knot removal on every row at once: runs strictly inside (U[p], U[n]),
** all of them or only the one holding `only` (when only_one), each as
** often as its multiplicity and `most` allow; a removal is taken when on
** every row the squared 4-D distance of the removal test is at most tol2
** and, with min_weight > 0, every new weight lies above it.  A refused
** removal ends the run. */
MSG_ID gdx__NetRemoveKnots(gdx__Net *net, double tol2, double min_weight, int only_one,
                           double only, int most, int *removed);
/* Degree raised by one (clamped first when not clamped); an interior knot
** of multiplicity above the degree is BADDATA. */
MSG_ID gdx__NetElevate(gdx__Net *net);
/* The net's Bezier pieces: pieces holds segs pieces of p + 1 points per
** row (row r: segs (p + 1) points) and in its U the segs + 1 breaks.  The
** net is clamped first, and interior knots within KNOT_TOL of the run
** before them or of an end of the range are taken as that knot. */
MSG_ID gdx__NetBezierPieces(gdx__Net *net, gdx__Net *pieces, int *segs);
/* Maps the knots from [U[p], U[n]] onto [a, b] (a < b): the knot at the
** old start becomes exactly a, at the old end exactly b; bounds, when
** given, are mapped too.  Nothing changes when the range is already
** [a, b]. */
void gdx__MapKnots(double *U, int m, int p, double a, double b, double *bounds);

/* Record checks (BADDATA issued, except where said). */
MSG_ID gdx__CheckNurbEntry(const gdx_nurb_curve *c);
MSG_ID gdx__CheckNurbSurfEntry(const gdx_nurb_surf *s);
MSG_ID gdx__CheckSplineSurf(const gdx_spline_surf *s);
/* 1 when the first p + 1 and the last p + 1 knots are equal. */
int gdx__KnotsClamped(const double *U, int m, int p);

/* New records in a GDX model, every array allocated from the counts and
** cleared; freed with gdx__FreeRecord. */
MSG_ID gdx__NewNurbCurve(int model, int degree, int nctrl, gdx_nurb_curve **out);
MSG_ID gdx__NewNurbSurf(int model, int u_degree, int v_degree, int nu, int nv, gdx_nurb_surf **out);
/* A surface of revolution's record: the circular direction (u when
** circle_in_u) of the degree with nc control points, bounds 0 .. 1 and
** closed as given, its knots and net left to fill; the other direction
** takes the profile's degree, knots, bounds, closed and periodic flags. */
MSG_ID gdx__NewRevNurbSurf(int model, int circle_in_u, int degree, int nc, const gdx_nurb_curve *profile,
                           int closed, gdx_nurb_surf **out);
MSG_ID gdx__NewSplineCurve(int model, int degree, int nsegs, gdx_spline_curve **out);
MSG_ID gdx__NewSplineSurf(int model, int u_degree, int v_degree, int nusegs, int nvsegs,
                          gdx_spline_surf **out);
MSG_ID gdx__CopyRecord(int model, const void *source, void **copy);
void gdx__FreeRecord(void *record);
/* The finished record to the caller: owner set, stored with GDX__STORE
** (out: MDA_PTR), else its address into out; freed on failure. */
MSG_ID gdx__HandOver(int flags, void *record, MDA_PTR owner, void *out);
/* The model of a record (from its own pointer). */
int gdx__RecordModel(const void *record);
/* A curve's knots and points, or a surface's, replaced by the net's (the
** surface direction as gdx__NetFromSurf took it); the old blocks go only
** when the new ones exist. */
MSG_ID gdx__NetToCurve(const gdx__Net *net, gdx_nurb_curve *c);
/* For v_dir the net's rows are columns; the u knots are uk (nuk of them)
** when given, else the surface's own. */
MSG_ID gdx__NetToSurf(const gdx__Net *net, int v_dir, gdx_nurb_surf *s, const double *uk = nullptr,
                      int nuk = 0);
MSG_ID gdx__SetNurbCurveArrays(gdx_nurb_curve *c, int nknots, const double *knots, int nctrl,
                               const double *ctrl);
MSG_ID gdx__SetNurbSurfArrays(gdx_nurb_surf *s, int nuk, const double *uk, int nvk,
                              const double *vk, int nu, int nv, const double *ctrl);

/* B-spline kernels. */
double gdx__EvalOneBasis(int p, int mm, const double *U, int i, double u);
MSG_ID gdx__EvalUniformCubicBasis(const double *U, double h, int i, double u, double out[4]);
MSG_ID gdx__InsertNurbKnot(int flags, gdx_nurb_curve *c, double u, int r, int *mult);
/* The n + r control points of the curve with u inserted r times at span
** k (u in [U[k], U[k + 1]), r at most p minus the multiplicity of u
** there): the points before and after the affected ones copied, the
** affected ones by the insertion step.  BADDATA for arguments outside
** that. */
MSG_ID gdx__ComputeInsertedCtrlPnts(int flags, const gdx_nurb_curve *c, double u, int k, int r,
                                    double *out);
MSG_ID gdx__RemoveNurbKnot(int flags, gdx_nurb_curve *c, double u, int r, double d, int *removed);
MSG_ID gdx__ClampNurbCurveEnds(int flags, gdx_nurb_curve *c);
MSG_ID gdx__ReparmNurbKnots(int flags, gdx_nurb_curve *c, double a, double b);
/* ranges: count pairs (start, end) in an array the caller frees with
** gdx__Free; none gives a null array and count 0. */
MSG_ID gdx__FindNurbLinearSpans(int flags, const gdx_nurb_curve *c, double **ranges, int *count);
int gdx__NurbCtrlPntsCoincide(const gdx_nurb_curve *c);

/* NURB records. */
MSG_ID gdx__CopyNurbCurve(int flags, int model, const gdx_nurb_curve *c, gdx_nurb_curve **copy);
MSG_ID gdx__ElevateNurbDegree(int flags, gdx_nurb_curve *c);
/* x, y, z of control point i (divided by w when rational; z 0 when
** xy_planar). */
void gdx__NurbCtrlPnt3D(const gdx_nurb_curve *c, int i, double out[3]);
MSG_ID gdx__ExtractSubNurbCurve(int flags, int model, const gdx_nurb_curve *c, double t0,
                                double t1, double tol, void *out);
MSG_ID gdx__NurbCurveClosedFlag(int flags, gdx_nurb_curve *c, double tol);
MSG_ID gdx__NurbCurvePlaneFlags(int flags, gdx_nurb_curve *c, double tol);
MSG_ID gdx__JoinNurbCurves(int flags, int model, int count, const gdx_nurb_curve *const *curves,
                           double tol, void *out);
MSG_ID gdx__RemoveAllNurbKnots(int flags, gdx_nurb_curve *c, double d, int *removed);
int gdx__NurbCurvesEqual(int flags, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol);
MSG_ID gdx__ReparmNurbPiecesByLength(int flags, gdx_nurb_curve *c, int *changed);
int gdx__NurbIsStraight(const gdx_nurb_curve *c);
MSG_ID gdx__FindNurbTangentBreaks(int flags, const gdx_nurb_curve *c, double tol, double **parms,
                                  int *count);
MSG_ID gdx__MakeNurbCurvesCompatible(int flags, int count, gdx_nurb_curve **curves);
/* Inserts X[0 .. last] (sorted) in one refinement. */
MSG_ID gdx__RefineNurbKnots(int flags, gdx_nurb_curve *c, const double *X, double tol, int last);
inline constexpr auto &gdx__RefineNurbCurveKnots = gdx__RefineNurbKnots;
int gdx__CountKnotSpans(const double *knots, int count, int start, double a, double b);

/* NURB surfaces. */
MSG_ID gdx__RefineNurbSurfKnots(int flags, gdx_nurb_surf *s, double u, int r, int *mult);
MSG_ID gdx__ClampNurbSurfEnds(int flags, int model, gdx_nurb_surf *s);
MSG_ID gdx__SubNurbSurf(int flags, const gdx_nurb_surf *s, double u0, double u1, double v0,
                        double v1, double tol, int model, void *out);
MSG_ID gdx__ExtractNurbIsoCurve(int flags, const gdx_nurb_surf *s, int model, double parm,
                                void *out);
MSG_ID gdx__SetNurbSurfClosedFlags(int flags, gdx_nurb_surf *s, double tol);
MSG_ID gdx__ReparmNurbSurfKnots(int flags, gdx_nurb_surf *s, double u0, double u1, double v0,
                                double v1);
MSG_ID gdx__ReverseNurbSurf(int flags, gdx_nurb_surf *s);
MSG_ID gdx__RemoveNurbSurfKnots(int flags, gdx_nurb_surf *s, double tol, int *removed);
MSG_ID gdx__RuledNurbSurf(int flags, int model, const gdx_nurb_curve *a, const gdx_nurb_curve *b,
                          double tol, void *out);
MSG_ID gdx__RemoveNurbSurfKnot(int flags, gdx_nurb_surf *s, double u, int r, double d,
                               int *removed);
MSG_ID gdx__JoinNurbSurfs(int flags, const gdx_nurb_surf *a, const gdx_nurb_surf *b, double tol,
                          int model, gdx_nurb_surf **out);
MSG_ID gdx__CopyNurbSurf(int flags, int model, const gdx_nurb_surf *s, gdx_nurb_surf **copy);
MSG_ID gdx__ChordReparmNurbSurf(int flags, gdx_nurb_surf *s, int *changed);
MSG_ID gdx__ElevateNurbSurfDegree(int flags, gdx_nurb_surf *s);
/* Control point (col, row) of the net, divided by its weight when
** rational. */
void gdx__NurbSurfCtrlPnt(const gdx_nurb_surf *s, int col, int row, double out[3]);
/* Knots snapped onto a range, and a NURB surface's knots clamped to its
** bounds (GDX_BADDATA, not issued, when a bound has fewer than degree
** knots at or beyond it). */
MSG_ID gdx__SnapKnots(int count, double *knots, const double range[2], double tol, int *changed);
MSG_ID gdx__TrimNurbSurfKnots(gdx_nurb_surf *s, int *changed);
/* A net's knots extended, inserted and cut to [s, e] (the shared kernel
** of the curve and surface clamping); BADDATA, returned without a
** message, when too few knots remain. */
MSG_ID gdx__ClampNet(gdx__Net *net, double s, double e);

/* Other names of the same kernels. */
inline constexpr auto &gdx__OneBasisFunc = gdx__EvalOneBasis;
inline constexpr auto &gdx__UniformCubicBasis = gdx__EvalUniformCubicBasis;

/* ------------------------------------------------------------------ */
/* Normals, revolved and extruded NURB surfaces and the small exact
** constructions.
**
** Decisions taken where the library leaves a choice:
** - Surface normals (gdx__NurbSurfPntNormal, the grid): the normal
**   vanishes where unit Su x unit Sv is not longer than NORMAL_MAG_TOL or
**   where a partial vanishes beside the other, both measured over the
**   whole parameter range (|Su| (u1 - u0) <= GDX__PARTIAL_VANISH |Sv| (v1
**   - v0) or the other way round); there the limit normal across the
**   collapsed side is taken (issue of the offset evaluators), and where
**   that vanishes too the normal is (0, 0, 0) with *kind 0.  A crease is
**   a u (v) within KNOT_TOL of an interior knot of multiplicity at least
**   the degree whose normal from the other side differs from the first by
**   more than ANGLE_TOL.  aux, when not null, receives Su and Sv (six
**   doubles).  Grid parameters are raw values inside the knot range
**   (PARMOUTOFRANGE otherwise); spans are taken on the right of a knot,
**   as the point routine does without flags 4 and 8.
** - gdx__SurfGridBasisWindow keeps two tables of 4 rows (x w, y w, z w, w)
**   by `width` columns, column k at index c width + k for coordinate c.
** - gdx__NurbSphereCentre: aux, when not null, receives the point and
**   unit normal at the first knots (six doubles); normal lines that do
**   not meet return the line intersection's status unchanged.
** - gdx__RevNurbSurfFromProfile: a sweep not above 0 or above 2 pi +
**   ANGLE_TOL, a zero axis or a non-finite value is BADDATA (issued);
**   every point turns about the axis through axis_point (the profile is
**   not touched); an arc's middle point is the meeting point of the end
**   tangents in closed form, a point on the axis staying there with the
**   weight w cos(step / 2).
** - The revolution finder (gdx__NurbSurfRevProfile): rational surfaces
**   only; cosines clamped to [-1, 1] before acos; the grid lines of a
**   direction are circles when their four points lie on one plane and
**   one circle within 1e-9 of the surface's size (its control points'
**   box), their planes parallel within ANGLE_TOL and their centres on one
**   line along the planes' normal, which is the axis (through the first
**   centre, turned so that the circular parameter runs positively about
**   it); v is tried first.  The profile is the iso-curve at the circular
**   direction's lower bound with its plane flags set (GDX__STORE:
**   stored); the angles are 0 and the sweep (2 pi when the ends meet
**   within 1e-5); circle_in_v is 1 when the circular direction is v.
** - gdx__NurbSurfExtDirectrix: a ruling is an extrusion's when its
**   cosine with the first is at least 1 - ANGLE_TOL, its length within
**   1e-9 relative of the first's and its two weights equal within 1e-12
**   relative; *reversed is 1 when the straight direction is v (the curve
**   runs along u), vector receives the first ruling.
** - gdx__NurbCircleCtrlPnts normalises the axis and the part of ref_dir
**   normal to it; a zero axis, or a ref_dir parallel to it, is BADDATA
**   (not issued) with nothing written.
** - gdx__NurbPlanePatch: plane is the equation (unit normal, offset);
**   without flag 2 corners holds a box (min x y z, max x y z).
** - gdx__NurbCircleAxis (the axis of a cylinder-form surface): the
**   straight direction is the one of degree 1 (the other of degree 2 or
**   more); its first and last control rows are the boundary circles (a
**   degree-1 direction passes through its rows at its knots U[1] and
**   U[n]).  Each circle is found through three of its points (the
**   perpendicular bisectors of two chords met by the closest points of
**   two lines) and checked at seven: all on one circle, both circles of
**   one radius and the line of their centres along their planes' normal,
**   each within MODEL_SPACE_PNT_TOL (and ANGLE_TOL for the direction).
**   A surface that fails is NURBNOTCYLINDER, returned without a message.
**   base and top are the centres of the first and last row's circle,
**   height their distance, ref the surface point at the straight
**   direction's first knot and the circular direction's lower bound. */

#define GDX__CORNERS_GIVEN     0x2      /* plane patch: four corners given */
#define GDX__EXT_CURVE_IN_V    0x2000000 /* extrusion: the curve runs in v */
#define GDX__REV_CIRCLE_IN_U   0x4000000 /* revolution: the circle runs in u */
#define GDX__ARC_SWEEP         0x2      /* arc parameters: the sweep too */

MSG_ID gdx__NurbArcParms(int flags, const gdx_nurb_curve *c, double centre[3], double *radius,
                         double *sweep);
MSG_ID gdx__ScaleNurbCurveAbout(int flags, gdx_nurb_curve *c, double s, const double centre[3]);
MSG_ID gdx__NurbCircleAxis(int flags, const gdx_nurb_surf *s, double base[3], double top[3],
                           double *radius, double *height, double ref[3]);
MSG_ID gdx__NurbSurfPntNormal(int flags, const gdx_nurb_surf *s, double u, double v, double point[3],
                              double normals[][3], double *aux, int *kind);
MSG_ID gdx__NurbSurfGridPntsNormals(int flags, const gdx_nurb_surf *s, const double *u_parms, int nu,
                                    const double *v_parms, int nv, double *points, double *normals);
MSG_ID gdx__SurfGridBasisWindow(double *const *rows, int nrows, const double *b0, const double *b1,
                                int width, int *first, int new_first, double *acc0, double *acc1);
MSG_ID gdx__NurbSphereCentre(int flags, const gdx_nurb_surf *s, double centre[3], double *radius,
                             double *aux);
MSG_ID gdx__TranslateNurbSurf(const double vector[3], gdx_nurb_surf *s);
MSG_ID gdx__TranslateNurbCurve(const double vector[3], gdx_nurb_curve *c);

MSG_ID gdx__RevNurbSurfFromProfile(int flags, int model, const double axis_point[3],
                                   const double axis_dir[3], const gdx_nurb_curve *profile,
                                   double start_angle, double end_angle, void *result);
MSG_ID gdx__ExtNurbSurfFromCurve(int flags, int model, const double vector[3],
                                 const gdx_nurb_curve *curve, void *result);
MSG_ID gdx__NurbSurfRevProfile(int flags, int model, const gdx_nurb_surf *s, int *found, void *profile,
                               double axis_point[3], double axis_dir[3], double *start_angle,
                               double *end_angle, int *circle_in_v);
MSG_ID gdx__NurbSurfExtDirectrix(int flags, int model, const gdx_nurb_surf *s, int *found,
                                 void *directrix, int *reversed, double normal[3], int *normal_ok,
                                 double vector[3]);

MSG_ID gdx__NurbCircleCtrlPnts(const double centre[3], const double axis[3], const double ref_dir[3],
                               double radius, double ctrl_pts[9][4]);
MSG_ID gdx__NurbPlanePatch(int flags, int model, const double plane[4], const double *corners,
                           void *result);
MSG_ID gdx__NurbExtSurfForm(int flags, int model, const double vector[3], const gdx_nurb_curve *curve,
                            void *result);

/* The conversion's names of the same builders and finders. */
inline constexpr auto &gdx__CircleCtrlPnts = gdx__NurbCircleCtrlPnts;
inline constexpr auto &gdx__RevolveNurbCurve = gdx__RevNurbSurfFromProfile;
inline constexpr auto &gdx__ExtrudeNurbCurve = gdx__NurbExtSurfForm;
inline constexpr auto &gdx__PlaneNurbSurf = gdx__NurbPlanePatch;
inline constexpr auto &gdx__FindSurfExtrusion = gdx__NurbSurfExtDirectrix;
inline constexpr auto &gdx__FindSurfRevolution = gdx__NurbSurfRevProfile;
inline constexpr auto &gdx__NurbCylinderAxis = gdx__NurbCircleAxis;

#endif

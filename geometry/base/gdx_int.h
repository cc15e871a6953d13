/*
** gdx_int.h -- internals shared by the geometry library's source files.
**
** Library globals, the allocation wrappers (with a failure injector for
** the tests), the message-set descriptors, the approximation workers and
** the guard that lowers MODEL_SPACE_PNT_TOL for the length of a scope.
*/
#ifndef ZV_GEOMETRY_BASE_GDX_INT_H
#define ZV_GEOMETRY_BASE_GDX_INT_H

#include <cfloat>
#include <cmath>
#include <cstddef>

#include "geometry/gdx.h"
#include "toolkit/msg/msg.h"

/* Levels, as message ids of the message system's own set. */
#define GDX__WARNING MSG_WARNING
#define GDX__ERROR   MSG_ERROR
#define GDX__FATAL   MSG_FATAL

/* Machine epsilon and its complement: the snapping bounds of normalised
** parameters and the least tolerance an approximation accepts. */
#define GDX__EPS     2.220446049250313e-16
#define GDX__ONE_EPS 0.9999999999999998

/* ------------------------------------------------------------------ */
/* Library globals.                                                      */

#define GDX__SCRATCH_BYTES 22320 /* one derivative table, 30 x 31 x 3 doubles */

extern int gdx__initialised;
extern const struct DDF *gdx__model_type;
extern double *gdx__scratch[4];

/* ------------------------------------------------------------------ */
/* Allocation.  Everything the library keeps outside records (scratch
** tables, tolerance block, workspaces) goes through these, so the tests
** can make the n-th allocation from now fail: gdx__fail_countdown = n
** (1 fails the next one); a negative value never fails.                 */

extern int gdx__fail_countdown;
void *gdx__Malloc(size_t size);
void *gdx__Calloc(size_t count, size_t size);
void *gdx__Realloc(void *block, size_t size);
void gdx__Free(void *block);

/* ------------------------------------------------------------------ */
/* Message sets (descriptors are constant data of the library).          */

extern const MSG_SET gdx__gdx_set;
extern const MSG_SET gdx__gmp_set;
extern const MSG_SET gdx__gcr_set;
extern const MSG_SET gdx__gcc_set;
extern const MSG_SET gdx__gdb_set;

/* The compiled-in "gdx" data definition. */
const struct DDF *gdx__Definition(void);

/* ------------------------------------------------------------------ */
/* Start-up and teardown hooks.                                          */

MSG_ID gdx__NewModelHook(int flags, int model);
MSG_ID gdx__NullModelHook(int flags, int model);
MSG_ID gdx__TermStub1(int flags);
MSG_ID gdx__TermStub2(int flags);
MSG_ID gdx__TermStub3(int flags);

/* ------------------------------------------------------------------ */
/* Approximation workspace workers.                                      */

/* What gdx__AddApproxPnt did with the point. */
enum {
  GDX__PNT_APPENDED = 0, /* stored as a new last point */
  GDX__PNT_REPLACED = 1, /* stored in place of the last point */
  GDX__PNT_DROPPED = 2   /* not stored */
};

MSG_ID gdx__NewApproxSettings(gdx_approx_settings **out);
MSG_ID gdx__PushApproxSettings(int flags, int capacity, int growth,
                               gdx_approx_settings *settings);
MSG_ID gdx__PushApproxWorkspaceRec(gdx_approx_settings *settings);
MSG_ID gdx__PushApproxWorkspaceCopy(void);
void gdx__FreeApproxBlocks(gdx_approx_ws *ws);

/* The settings' parameter stack: null when it cannot be made. */
void *gdx__CreateParmStack(const gdx_approx_stack_desc *desc);
void gdx__DeleteParmStack(void *stack);

MSG_ID gdx__AllocApproxBuffers(void);
MSG_ID gdx__AllocApproxBlockLists(void);
MSG_ID gdx__AllocUVBuffer(void);
MSG_ID gdx__GrowApproxBuffers(void);
MSG_ID gdx__AllocApproxMeshBuffers(void);
MSG_ID gdx__GrowApproxMeshBuffers(void);
MSG_ID gdx__EnsureApproxCapacity(int flags, int n);

MSG_ID gdx__AddApproxPnt(const double p[3], double deviation, int *what = nullptr);
MSG_ID gdx__AddApproxCurvePnt(const double p[3], double deviation,
                              double t, double t0, double t1);
MSG_ID gdx__AddApproxSurfPnt(const double p[3], double deviation, double u, double v,
                             double u0, double v0, double u1, double v1);
MSG_ID gdx__StoreApproxT(double t, double t0, double t1);
MSG_ID gdx__StoreApproxUV(double u, double v, double u0, double v0, double u1, double v1);
MSG_ID gdx__ArcNumSegs(double a0, double a1, double r, double *step, int *count);

/* Close the current run (its end is the point count) and the current
** group of edges; both lists grow when full.  An edge joins two points. */
MSG_ID gdx__EndApproxRun(void);
MSG_ID gdx__AddApproxEdge(int32_t first, int32_t last);
MSG_ID gdx__EndApproxEdgeGroup(void);

/* Issue NOMEMORY at fatal level and return its id. */
MSG_ID gdx__NoMemory(void);

/* ------------------------------------------------------------------ */
/* Curve evaluation internals.  Records are locked (or unstored) records
** of the caller; every worker checks its record and parameter before it
** writes an output and leaves the outputs alone on failure.             */

#define GDX__MAX_DEGREE 30 /* evaluation tables hold order 31 */
#define GDX__MAX_ORDER  (GDX__MAX_DEGREE + 1)
#define GDX__LEFT       (GDX_PARM_LEFT | GDX_PARM_LEFT_V)

/* A normalised parameter on [start, end]: the ends are exact. */
inline double gdx__MapNormalised(double s, double start, double end) {
  if (s <= GDX__EPS) return start;
  if (s >= GDX__ONE_EPS) return end;
  return start + s * (end - start);
}

/* x brought into [lo - tol, hi + tol] by whole periods hi - lo (fmod, so
** any x takes constant time): a value below the range lands in
** [lo - tol, hi - tol), one above it in (lo + tol, hi + tol]; values in
** the range stay.  A period that is not positive and finite leaves x. */
double gdx__ReduceByPeriod(double x, double lo, double hi, double tol);

/* Locks a curve or surface for reading.  A pointer of a model that is
** not a GDX model posts `what` (ENTITYNOTCURVE, ENTITYNOTSURFACE); a lock
** failure returns the entity database's status. */
MSG_ID gdx__LockEntity(MDA_PTR ptr, MSG_ID what, void **record);
/* 1 for a valid pointer of a model that is not a GDX model. */
int gdx__ForeignPtr(MDA_PTR ptr);
/* Unlocks without marking modified; a failure posts the toolkit's
** CLEANUP_ERR with the caller's name and line and returns it. */
MSG_ID gdx__UnlockEntity(MDA_PTR ptr, const char *where, int line);

/* Runs fn(record) on a locked curve or surface and unlocks it; the
** first failure is returned. */
template <typename Fn>
MSG_ID gdx__WithLocked(MDA_PTR ptr, MSG_ID what, const char *where, int line, Fn fn) {
  void *rec;
  MSG_ID st = gdx__LockEntity(ptr, what, &rec);
  if (st) return st;
  st = fn(rec);
  MSG_ID un = gdx__UnlockEntity(ptr, where, line);
  return st ? st : un;
}

/* Posts a GDX message at level ERROR and returns its id. */
MSG_ID gdx__Error(MSG_ID id);
/* Copies n + 1 computed vectors to out after checking that every value
** is finite (else BADDATA, out untouched); orders from have + 1 to n are
** written as zero vectors. */
MSG_ID gdx__PutDerivs(const gdx_point *computed, int have, int n, gdx_point *out);

/* Conics and arcs: every vector turned about z by angle (when above
** ANGLE_TOL), then the point placed by the matrix and the derivatives
** turned by it (a null matrix is the identity). */
void gdx__PlaceInFrame(double angle, const double *matrix, gdx_point *D, int count);
/* Like gdx__PutDerivs for D = the point and orders 1 .. 4, where order
** k > 4 equals order k - 4. */
MSG_ID gdx__PutCyclicDerivs(const gdx_point *D, int n, gdx_point *out);

MSG_ID gdx__ClampParm(int flags, double *t, double start, double end);
MSG_ID gdx__GetCurveParmRange(int flags, const void *curve, double range[2]);
MSG_ID gdx__GetCompCurveParmRange(int flags, const gdx_comp_curve *c, double range[2]);
MSG_ID gdx__TrimToBaseParm(int flags, double s, int closed, int sense, double t0,
                           const double range[2], double *t);
MSG_ID gdx__BaseToTrimParm(int flags, double t, int closed, int sense, double t0,
                           const double range[2], double *s);
/* The member of a composite at t and the parameter to evaluate it at
** (mirrored for a member of sense 0); index, when given, receives the
** member's position in the curves list. */
MSG_ID gdx__LocateCompCurveParm(int flags, const gdx_comp_curve *c, double t, MDA_PTR *member,
                                double *local, int *index = nullptr);

MSG_ID gdx__EvalConicDerivs(int flags, const gdx_conic *c, double t, int n, gdx_point *out);
MSG_ID gdx__EvalNurbCurveDerivs(int flags, const gdx_nurb_curve *c, double t, int n, gdx_point *out);
MSG_ID gdx__EvalArcDerivs(int flags, const gdx_arc *a, double t, int n, gdx_point *out);
MSG_ID gdx__EvalSplineCurveDerivs(int flags, const gdx_spline_curve *s, double t, int n,
                                  gdx_point *out);
MSG_ID gdx__EvalPolylineDerivs(int flags, const gdx_polyline *p, double t, int n, gdx_point *out);
MSG_ID gdx__EvalCompCurveDerivs(int flags, const gdx_comp_curve *c, double t, int n, gdx_point *out);
MSG_ID gdx__EvalOffsetCurveDerivs(int flags, const gdx_offset_curve *o, double t, int n,
                                  gdx_point *out);

/* Whole-record checks: counts, arrays, and every knot or breakpoint
** (finite, non-decreasing, a range of non-zero length for NURBs).  The
** checked evaluators run them on every call (linear in the knot count);
** a caller evaluating one record many times checks it once and calls the
** kernel, which still checks the counts and the knots it reads, so that
** no record takes it outside its arrays. */
MSG_ID gdx__CheckNurbCurve(const gdx_nurb_curve *c);
MSG_ID gdx__CheckSplineCurve(const gdx_spline_curve *s);
MSG_ID gdx__CheckSplineCounts(const gdx_spline_curve *s);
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

/* Polynomial segments: rows[i] = (x_i, y_i, z_i), the coefficient of
** u^i, i = 0 .. degree. */
void gdx__EvalPolyCoefs(const double (*rows)[3], double u, int degree, double out[3]);
void gdx__DiffPolyCoefs(int degree, const double (*rows)[3], double (*out)[3]);
MSG_ID gdx__EvalSplineSegDerivs(const double (*rows)[3], int degree, double u, int n,
                                gdx_point *out);
/* Derivatives of A / w from those of A (n + 1 vectors) and of w (n + 1
** values); with two_d the z of each result is 0.  BADDATA when |w| is
** within ZERO_TOL of 0. */
MSG_ID gdx__RationalDerivs(const gdx_point *A, const double *w, int n, int two_d, gdx_point *out);

/* The spline kernel: segment search and evaluation without a range check;
** a parameter outside the breakpoints is moved by whole range lengths. */
MSG_ID gdx__SplineCurveDerivsKernel(int flags, const gdx_spline_curve *s, double t, int n,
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
MSG_ID gdx__SplineCurveDerivsAt(int flags, const gdx_spline_curve *s, int n, double t,
                                gdx_point *out);
/* 1 when derivative k of A and B agree (A, B: k + 1 vectors); tol holds
** the position, angle and curvature tolerances. */
int gdx__DerivsAgree(int flags, const double *tol, int k, const gdx_point *A, const gdx_point *B);

/* Distinct knots (within KNOT_TOL of a run's first knot) and their
** multiplicities, in arrays the caller frees with gdx__Free. */
MSG_ID gdx__GetKnotMultiplicities(int flags, int count, const double *knots, int *distinct,
                                  double **values, int **mults);

/* Knot spans that bounds [b0, b1] cover (at least 1), and the quarter
** turns (1 .. 4) of an angular sweep, within ANGLE_TOL. */
MSG_ID gdx__SpansInsideBounds(int count, const double *knots, double b0, double b1, int *spans);
int gdx__QuarterTurns(double sweep);

/* ------------------------------------------------------------------ */
/* Surface evaluation internals (table layout of gdx.h).                */

/* Entries a + b <= n of out: those up to `have` from computed (same
** layout, checked finite first: BADDATA, out untouched), zeros above.
** n outside 0 .. GDX_SD_MAX_ORDER is BADDATA. */
MSG_ID gdx__PutSurfDerivs(const gdx_point *computed, int have, int n, gdx_point *out);
MSG_ID gdx__CheckSurfOrder(int n);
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

/* The unit normal of a surface from its table up to order 2 at (u, v)
** (near: -1 or +1 per direction, the side of the range's middle the
** point lies on, -1 the start); the limit along the parameter line where
** Su x Sv vanishes (limit set to 1), DEGEN_PARM where that vanishes too. */
MSG_ID gdx__SurfUnitNormal(const gdx_point *D, const int near[2], double m[3], int *limit);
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

/* ------------------------------------------------------------------ */
/* Constructors' common steps.                                          */

/* GCR INVALID_MODEL (issued) unless GCR_NO_CHECK or a GDX model. */
MSG_ID gcr__CheckModel(int flags, int model);
/* Posts a GCR message at level ERROR and returns its id. */
MSG_ID gcr__Error(MSG_ID id);
/* 1 when all n values are finite. */
bool gcr__Finite(int n, const double *values);
/* A new zeroed record of the kind in the model. */
MSG_ID gcr__NewRecord(int model, DTF kind, void **record);
/* Owner set, pointer created (ptr_flags for mda_CreatePointer) and handed
** out; on failure the record is freed (a failing free posts CLEANUP_ERR
** with name and line). */
MSG_ID gcr__Store(int ptr_flags, void *record, MDA_PTR owner, MDA_PTR *out, const char *name,
                  int line);
/* Frees an unstored record on a failure path; CLEANUP_ERR (issued and
** returned) when it fails. */
MSG_ID gcr__Discard(void *record, const char *name, int line);
/* A 3 x 4 matrix copied into a block hung on the record at *field. */
MSG_ID gcr__HangMatrix(void *record, double **field, const double matrix[12]);
/* 1 for a memory block (array: an array block, its element bytes) of at
** least `bytes`; 0 for none or anything else. */
bool gcr__BlockHolds(const void *block, bool array, size_t bytes);
/* 1 for an array block of exactly rows x cols elements of elsize bytes. */
bool gcr__ArrayShaped(const void *block, int rows, int cols, int elsize);

/* Deletion: 1 for the kinds without reference fields; the walk of a
** record's references (each deleted unless another parent holds it). */
int gdx__IsLeafKind(DTF kind);
struct DDF_FIELD;
MSG_ID gdx__DeleteRefCallback(void *record, int count, int type, void *address,
                              const DDF_FIELD *desc);
MSG_ID gdx__DeleteRefs(void *record);

/* Surface constructors' checks: knots snapped onto a range, clamped to
** the bounds (GDX_BADDATA, not issued, when a bound has fewer than degree
** knots at or beyond it), continuity orders of an offset's base, the
** joint comparison (tol: position, angle, curvature, relative) and the
** Gaussian and mean curvature of one side's table. */
MSG_ID gdx__SnapKnots(int count, double *knots, const double range[2], double tol, int *changed);
MSG_ID gdx__TrimNurbSurfKnots(gdx_nurb_surf *s, int *changed);
MSG_ID gdx__CheckOffsetBase(int flags, MDA_PTR surface, const double *tol, int *first, int *second);
int gdx__DerivsAgreeKernel(int flags, const double *tol, int k, const gdx_point *A, const gdx_point *B);
MSG_ID gdx__SurfaceCurvature(const gdx_point *table, double *gauss, double *mean);

/* Homogeneous control points through a matrix (GDX_XFORM_VECTORS: no
** translation); in and out may be the same array.  Matrices equal entry
** by entry within ZERO_TOL (GDX_XFORM_VECTORS: the translation left out;
** two nulls are equal); out = a after b (out may be a or b). */
MSG_ID gdx__TransformCtrlPnts(int flags, int count, const double m[12], int rational, const double *in,
                              double *out);
int gdx__MatrixEqual(int flags, const double *a, const double *b);
MSG_ID gdx__ConcatMatrix(int flags, const double a[12], const double b[12], double out[12]);

/* Determinant of the rotation part of a 3 x 4 matrix. */
double gdx__MatrixDet(const double m[12]);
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

/* ------------------------------------------------------------------ */
/* Approximation of curves and surfaces into the current workspace.
** Every approximator checks its record before it appends anything,
** appends to the top workspace, restores the run start it found, and
** returns 0, a warning id (gdx__IsApproxWarning) or a failure.  A failed
** allocation pops the workspace (gdx__ApproxNoMemory); callers that
** pushed one pop back to their own depth (gdx__PopApproxTo).            */

/* Points a workspace may hold (GDX_APPROX_MAX_POINTS; tests lower it). */
extern int32_t gdx__approx_max_points;

/* 1 for the statuses an approximation goes on after. */
int gdx__IsApproxWarning(MSG_ID st);
/* Pops the current workspace and issues NOMEMORY. */
MSG_ID gdx__ApproxNoMemory(void);
/* Workspaces on the stack, and popping down to a depth. */
int gdx__ApproxDepth(void);
void gdx__PopApproxTo(int depth);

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

/* Stores p as the workspace's next point (room made by the caller); the
** chord that ends at it deviates by nothing so far. */
inline void gdx__StorePnt(gdx_approx_ws *ws, const double p[3]) {
  const int n = ws->count;
  ws->points[n][0] = p[0];
  ws->points[n][1] = p[1];
  ws->points[n][2] = p[2];
  ws->count = n + 1;
  ws->merge_dev = 0.0;
  ws->merge_at = n + 1;
}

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

/* Appends p directly (no merging) with its normalised parameter s; the
** caller made room with gdx__EnsureApproxCapacity. */
void gdx__PutApproxPnt(const double p[3], double s);
/* Turns points first .. count - 1 of the workspace by angle about z (when
** above ANGLE_TOL), then places them by the matrix (null: none). */
void gdx__PlaceApproxPnts(int first, double angle, const double *matrix);
/* Points of an arc or ellipse under method 3: p, 2p - 1, 3p - 2 or 4p - 3
** by quarter turns of the sweep, at least 4 for a full turn. */
int gdx__QuarterTurnPoints(double sweep, int p);
/* Evaluation of a point; the parameter given normalised over a range. */
inline double gdx__Normalised(double t, double t0, double t1) {
  return t1 != t0 ? (t - t0) / (t1 - t0) : 0.0;
}

MSG_ID gdx__ApproxCurve(int flags, const void *curve);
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
MSG_ID gdx__GetSurfaceParmRange(int flags, const void *surface, double range[4]);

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
/* Curves in a surface's parameter space (x = u, y = v in the surface's
** units; flags bit 0: the curve's t normalised), all on the current
** workspace.
**
** Decisions taken where the library leaves a choice:
** - The caller word that lets the subdivision warn NOCONVERGE is the
**   workspace's requester word.
** - gdx__SurfaceParmTolerance starts from 0.1 when the incoming step is
**   not a positive number (it could never grow), and counts a point that
**   cannot be evaluated as farther than tol.
** - gdx__SampleParmCurveOnSurf puts back the point type, and the run count
**   when it fails, on every path.
** - A pair normalised over an unbounded range is PARMOUTOFRANGE. */
MSG_ID gdx__GetSurfaceDegenerateSides(int flags, const void *surface, int *sides);
/* The curve's point at t clamped into range (u0, u1, v0, v1), the
** surface's point there; flags bit 0: t normalised and the pair handed
** back normalised over the range (within 2.22e-16 of 0 or 1 snapped). */
MSG_ID gdx__EvalCurveOnSurf(int flags, MDA_PTR surface, const double range[4], MDA_PTR curve, double t,
                            double uv[2], double P[3]);
/* The parameter step (normalised, or flags bit 0 in the surface's units)
** that moves the surface's middle point by about tol: the smaller of the
** u and v steps, each the last doubling of *step that stayed within tol. */
MSG_ID gdx__SurfaceParmTolerance(int flags, MDA_PTR surface, double tol, double *step);
/* 1 when the curve's surface point at tm = (t0 + t1) / 2 lies within the
** workspace tolerance of the chord p0 p1's middle (or cannot be
** evaluated, or accept is set); tm and that point pm handed back. */
int gdx__ParmChordIsFlat(int flags, MDA_PTR surface, MDA_PTR curve, int accept, double t0, double t1,
                         const double range[4], const double p0[3], const double p1[3], double *tm, double pm[3]);
/* The points of [*t0, t1] by halving until each chord is flat (or its
** piece shorter than CONVERGE_TOL), each piece adding its start; *t0 and
** p0 become t1 and p1. */
MSG_ID gdx__SubdivideParmCurveOnSurf(int flags, MDA_PTR surface, MDA_PTR curve, int accept, double *t0, double t1,
                                     const double range[4], double p0[3], const double p1[3]);
/* One run through the curve's points at ts[0 .. n - 1] (ascending) under
** the workspace's method, pairs normalised; every given parameter keeps
** its point. */
MSG_ID gdx__SampleParmCurveOnSurf(int flags, MDA_PTR surface, MDA_PTR curve, const double *ts, int n);
/* Composite edge curves on a surface closed in neither direction (flag
** 0x400: a closed loop): one run, each point with its normalised (u, v);
** members through their parameter curves or (model curve preferred and
** the settings' inherited word set, or no parameter curve) their model
** curves projected onto the surface.  *deviation: the largest projection
** distance over every member that took the model road.
**
** Decisions taken where the library leaves a choice:
** - The joint test takes a member's start from the road it takes: its
**   model curve when it prefers it or has no parameter curve.
** - A point inserted where a projected curve leaves a collapsed side lies
**   on the side the arriving pair lies on (the pole it is).
** - After the last member the composite's points close as one run (its
**   end at the point count, also after the loop's closing point). */
MSG_ID gdx__ApproxOpenSurfCmpEdgCrv(int flags, const gdx_comp_edge_curve *cec, double *deviation);
/* Whether the surface of the composite's first member is closed in
** neither direction. */
MSG_ID gdx__CompEdgeSurfaceOpen(const gdx_comp_edge_curve *cec, bool *open);
/* The model curve approximated and projected onto the surface (model: its
** model number) into one run with pairs; *block the projection grid,
** made by the first call and reused (the caller frees it). */
MSG_ID gdx__ProjectModelCurveToSurf(int flags, int model, MDA_PTR surface, gdx_rect_mesh **block, MDA_PTR curve,
                                    double *deviation);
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
MSG_ID gdx__EvalNurbSurfGrid(int flags, const gdx_nurb_surf *s, const double *U, int nu,
                             const double *V, int nv, double *out);
/* One line of a NURB surface's mesh at normalised c (of its offset by *d
** when d is given): evenly under method 0, and under method 1 along a
** curved direction; else knot span by knot span. */
MSG_ID gdx__NurbMeshLine(const gdx_nurb_surf *s, int direction, double c, const double *d);
/* The span of t in one direction of a NURB surface (flag 4 or 8: left of
** a knot) after checking the knots it reads; BADDATA outside them. */
MSG_ID gdx__NurbSurfSpan(int left, const double *U, int m, int p, double t, int *span);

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
/* A surface's unit normal at (u, v): the limit normal on a collapsed side,
** DEGEN_PARM where that vanishes too. */
MSG_ID gdx__SurfUnitNormal(int flags, const void *surface, double u, double v, double out[3]);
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
/* NURB kernels, NURB records and spline conversions.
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
** - Sub-curves and sub-surfaces: a cut parameter more than KNOT_TOL
**   outside the knot range gives BADSUBPARMS; the cut is made at the knot
**   a parameter snaps to, and the knots kept are those between the two
**   cut runs.
** - NURB to spline (curves and surfaces) refuses a rational record whose
**   weights differ (BADDATA); segment coefficients are those of
**   (t - t_i)^k, so each Bezier segment's power form is divided by h^k.
** - Flag GDX__STORE (1) of an operation that makes a record stores it and
**   hands back its MDA_PTR through out; without it out receives the
**   record's address (the caller stores it or frees it with
**   mda_FreeMemory).                                                     */

#define GDX__STORE       0x1      /* store the new record, hand back its pointer */
#define GDX__U_DIR       0x8      /* surface refinement: the u knots */
#define GDX__ALONG_V     0x20     /* iso-curve along v at a fixed u */
#define GDX__NO_KNOTS    0x40     /* curve comparison without the knots */
#define GDX__CLOSE_GAP   0x8000   /* closed flag: also close the gap */
#define GDX__LSQ_UNIFORM 0x80000  /* least squares: uniform cubic spans */
#define GDX__REVERSE_U   0x100000
#define GDX__REVERSE_V   0x200000
#define GDX__LSQ_AVERAGE 0x400000 /* least squares: averaged knots */

/* 1 when the failure injector says the next allocation fails. */
bool gdx__InjectFailure(void);

/* Scratch array of n elements from the library's allocator: freed with
** the object; Alloc issues NOMEMORY when the block cannot be had. */
template <typename T>
struct gdx__Scratch {
  T *p = nullptr;
  gdx__Scratch() = default;
  ~gdx__Scratch() { gdx__Free(p); }
  gdx__Scratch(const gdx__Scratch &) = delete;
  gdx__Scratch &operator=(const gdx__Scratch &) = delete;
  MSG_ID Alloc(size_t n) {
    gdx__Free(p);
    p = nullptr;
    if (n > (size_t)-1 / sizeof(T) / 2) return gdx__NoMemory();
    p = (T *)gdx__Malloc(n * sizeof(T));
    return p ? 0 : gdx__NoMemory();
  }
  T &operator[](size_t i) { return p[i]; }
  const T &operator[](size_t i) const { return p[i]; }
};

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
/* INVALIDMODEL (issued) unless model is a GDX model in use. */
MSG_ID gdx__CheckGdxModel(int model);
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
MSG_ID gdx__ConicFromBezierArc(const double P0[3], const double P1[3], const double P2[3], double s,
                               double centre[3], double axis1[3], double axis2[3], double *r1,
                               double *r2, double *start, double *end);
/* Bezier-to-power matrix of order n (1 .. 31), or with inverse its
** inverse: rows[i][j], j <= i; freed by gdx__FreeBasisMatrix. */
MSG_ID gdx__BezierPowerMatrix(int inverse, int n, double ***rows);
MSG_ID gdx__FreeBasisMatrix(int flags, double **rows);
/* Normal equations of a least-squares fit in band form: basis holds np
** rows of q + 1 values, row r the functions first[r] .. first[r] + q at
** point r (unknowns outside 0 .. n - 1 are fixed and left out); range[2
** i], range[2 i + 1] the first and last point at which unknown i is
** active.  band: n rows of 2 q' + 1 values (q' = min(q, n - 1)),
** allocated with gdx__Malloc when *band is null; cleared first. */
MSG_ID gdx__BuildNormalBand(int np, int n, int q, const double *basis, const int *first,
                            const int *range, double **band);
MSG_ID gdx__AverageKnots(int flags, const double *t, int np, int m, int p, double *knots);
/* parms / knots: mode 1 given; 0 computed and handed back (gdx__Free);
** -1 computed for this call only.  Returns BADDATA, COINPNTS and
** SINGULAREQS without a message. */
/* A fitted curve handed back with copies of its parameters (np) and knots
** (m) where the source is given (null: not asked for); a failed copy frees
** the curve and hands back nothing. */
/* Whether every knot span of non-zero length among U[p .. n] holds a
** parameter of the ascending T strictly inside it (the last parameter
** does not count): else the least-squares system is singular. */
bool gdx__SpansHoldParms(const double *U, int p, int n, const double *T, int np);
MSG_ID gdx__HandBackFit(gdx_nurb_curve *c, const double *parms_from, int np,
                        const double *knots_from, int m, double **parms, double **knots,
                        gdx_nurb_curve **out);
MSG_ID gdx__LsqFitNurbCurveEnds(int flags, const double *points, int np, int dim, double **parms,
                                int parm_mode, double **knots, int knot_mode, int n, int k,
                                double end_tol, int model, gdx_nurb_curve **out);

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
MSG_ID gdx__NurbToSplineCurve(int flags, int model, const gdx_nurb_curve *c, void *out);
MSG_ID gdx__RemoveAllNurbKnots(int flags, gdx_nurb_curve *c, double d, int *removed);
int gdx__NurbCurvesEqual(int flags, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol);

/* NURB surfaces and planes. */
MSG_ID gdx__RefineNurbSurfKnots(int flags, gdx_nurb_surf *s, double u, int r, int *mult);
MSG_ID gdx__ClampNurbSurfEnds(int flags, int model, gdx_nurb_surf *s);
MSG_ID gdx__SubNurbSurf(int flags, const gdx_nurb_surf *s, double u0, double u1, double v0,
                        double v1, double tol, int model, void *out);
MSG_ID gdx__ExtractNurbIsoCurve(int flags, const gdx_nurb_surf *s, int model, double parm,
                                void *out);
MSG_ID gdx__SetNurbSurfClosedFlags(int flags, gdx_nurb_surf *s, double tol);
MSG_ID gdx__CheckSurfaceParms(int flags, double *u, double *v, const double urange[2],
                              const double vrange[2]);
/* Derivative (a, b) at out[a + 31 b] for every a + b <= n (n 0 .. 29). */
MSG_ID gdx__EvalPlaneDerivs(int flags, const gdx_plane *plane, int n, double u, double v,
                            gdx_point *out);

/* Spline conversions. */
MSG_ID gdx__ParmSplToNurbCurve(int flags, int model, const gdx_spline_curve *s, double tol,
                               void *out);
MSG_ID gdx__SplineSurfToNurbSurf(int flags, int model, const gdx_spline_surf *s, double tol,
                                 void *out);
MSG_ID gdx__NurbSurfToSplineSurf(int flags, int model, const gdx_nurb_surf *s, double tol,
                                 void *out);
MSG_ID gdx__ReparmNurbSurfKnots(int flags, gdx_nurb_surf *s, double u0, double u1, double v0,
                                double v1);
MSG_ID gdx__ReverseNurbSurf(int flags, gdx_nurb_surf *s);
MSG_ID gdx__RemoveNurbSurfKnots(int flags, gdx_nurb_surf *s, double tol, int *removed);
/* d0 x d1 x d2 doubles as a[i][j][k]; freed by gdx__FreeCoefArray3. */
MSG_ID gdx__AllocCoefArray3(int d0, int d1, int d2, double ****out);
void gdx__FreeCoefArray3(double ***a);
/* rows x cols doubles as m[r][c] (one block of values, row r at the block
** + r cols); freed by gdx__FreeDoubleMatrix (a null matrix too). */
MSG_ID gdx__AllocDoubleMatrix(int rows, int cols, double ***out);
void gdx__FreeDoubleMatrix(double **m);

/* Other names of the same kernels. */
inline constexpr auto &gdx__OneBasisFunc = gdx__EvalOneBasis;
inline constexpr auto &gdx__UniformCubicBasis = gdx__EvalUniformCubicBasis;
inline constexpr auto &gdx__LsqNormalBand = gdx__BuildNormalBand;

/* ------------------------------------------------------------------ */
/* MODEL_SPACE_PNT_TOL lowered to 0.01 x tol while a scope runs, when it
** is larger; the destructor restores it on every way out.              */

struct gdx__ModelTolGuard {
  double saved;
  bool lowered;
  explicit gdx__ModelTolGuard(double tol) : saved(0.0), lowered(false) {
    if (gdx_tolerances && tol > 0.0 && MODEL_SPACE_PNT_TOL > tol) {
      saved = MODEL_SPACE_PNT_TOL;
      MODEL_SPACE_PNT_TOL = tol * 0.01;
      lowered = true;
    }
  }
  ~gdx__ModelTolGuard() {
    if (lowered && gdx_tolerances) MODEL_SPACE_PNT_TOL = saved;
  }
  gdx__ModelTolGuard(const gdx__ModelTolGuard &) = delete;
  gdx__ModelTolGuard &operator=(const gdx__ModelTolGuard &) = delete;
};


/* ------------------------------------------------------------------ */
/* NURB curve fitting, special forms, interpolation, knot removal under a
** bound, ruled NURB surfaces and surface joins.
**
** Decisions taken where the library leaves a choice:
** - Both fit entries check the source record (gdx__CheckNurbEntry) and
**   the request before anything else: a degree above 30 is
**   MAXDEGEXCEEDED (its %d is 30), one below 1, a tolerance that is not
**   positive and finite are BADDATA (issued).
** - The refit never holds more than GDX__FIT_MAX_SAMPLES samples or
**   GDX__FIT_MAX_CTRL control points in one piece, and never more control
**   points than samples: growth that would pass a cap is NOCONVERGE
**   (issued), whatever the pass count.
** - The degree-1 fit reads the approximation's parameters, so it sets
**   point type 2 (points and parameters) on its workspace.
** - The refit computes uniform knots itself when the pass has none (the
**   same vector the least-squares kernel would compute), so a failed
**   pass always has a knot vector to resample over.
** - The hyperbola's end parameters: the recogniser's t (cosh t, sinh t)
**   becomes the conic record's angle atan2(sinh t, 1), so the conic
**   evaluator (r1 sec, r2 tan) gives the NURB's end points.
** - The per-segment degree reduction solves, for each Bezier segment, the
**   least-squares problem of degree p - 1 with both end points kept;
**   the check points then decide.
** - gdx__MakeNurbCurvesCompatible's smallest pending knot is searched
**   from +infinity, so any knot value takes part.
** - A zero total control-polygon length leaves the piece
**   reparametrisation unchanged; a join of surfaces whose bound lengths
**   sum to zero is BADDATA.                                              */

#define GDX__FIT_MAX_SAMPLES (1 << 20)
#define GDX__FIT_MAX_CTRL    (1 << 19)

/* Flags of the fit and form entries. */
#define GDX__FIT_KEEP_RATIONAL 0x8   /* a rational source stays rational */
#define GDX__FORM_SPLINE       0x200 /* a general non-rational curve may
                                        become a parametric spline */
#define GDX__SURF_U            0x20  /* surface knot removal / join in u */
#define GDX__LSQ_GIVEN         0x20  /* interpolation: parameters and knots given */

MSG_ID gdx__FitNurbCurve(int flags, int model, const gdx_nurb_curve *c, double tol,
                         int max_passes, int degree, void *out);
/* What the last refit did, summed over its pieces (benchmarks read it):
** least-squares passes, samples of the last pass, pieces. */
typedef struct gdx__fit_stats {
  int passes, samples, pieces;
} gdx__fit_stats;
extern gdx__fit_stats gdx__fit_last;
/* end_code: 0 none, 1 derivative at the start, -1 at the end, 2 both
** (ders holds them in that order, dim values each). */
MSG_ID gdx__FitNurbCurveLsq(int flags, const double *points, int np, int dim, double **parms,
                            int parm_mode, double **knots, int knot_mode, const double *ders,
                            int end_code, int n, int k, double end_tol, int model,
                            gdx_nurb_curve **out);
/* Newton steps towards the foot of P: the step count (1 or more), or -1
** (steps used up), -2 (no improvement on three steps), -3 (degenerate
** derivative); the best parameter and point found go out in every case.
** The record must have passed its check. */
int gdx__ProjectPntNurbCurve(int flags, const gdx_nurb_curve *c, const double P[3], double t0,
                             int max_steps, double dist_tol, double cos_tol, double *t,
                             double foot[3]);
/* Two samples of a refit over [a, b] stand more than this apart: at
** least ZERO_TOL, which the least-squares kernel demands between given
** parameters, and more than the rounding that separates a uniform
** parameter from the knot (or the earlier sample) it stands for.  A
** sample this near another carries nothing the other does not, and is
** left out. */
inline double gdx__FitSampleGap(double a, double b) {
  const double big = std::fmax(std::fabs(a), std::fabs(b));
  return std::fmax(ZERO_TOL, 16.0 * DBL_EPSILON * big);
}
/* Sample parameters over [a, b] (at least three in every knot span):
** *count in is the uniform count N, out the count stored; the array is
** allocated with gdx__Malloc (the caller frees it).  A uniform parameter
** within gdx__FitSampleGap of a knot is that knot (stored once), so
** consecutive parameters differ by more than the gap unless the even
** step, or a quarter of a knot span, is itself no longer than it. */
MSG_ID gdx__FitSampleParms(int flags, const double *knots, int nknots, double a, double b,
                           double **parms, int *count);
MSG_ID gdx__ReparmNurbPiecesByLength(int flags, gdx_nurb_curve *c, int *changed);
MSG_ID gdx__FitNurbCurveDeg1(int flags, int model, const gdx_nurb_curve *c, double tol,
                             gdx_nurb_curve **out);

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
int gdx__NurbIsStraight(const gdx_nurb_curve *c);
MSG_ID gdx__FindNurbTangentBreaks(int flags, const gdx_nurb_curve *c, double tol, double **parms,
                                  int *count);
MSG_ID gdx__ReduceNurbDegree(int flags, gdx_nurb_curve *c, int steps, double tol, double *dev);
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
/* A new record of a curve kind in a GDX model (fields cleared) and a
** cleared block hung on it. */
MSG_ID gdx__NewCurveRecord(int model, DTF dtf, void **out);
MSG_ID gdx__RecordBlock(void *rec, size_t bytes, void *holder);

/* Interpolation, bounded knot removal, compatibility and refinement. */
typedef struct gdx__knot_bound {
  double knot;
  int r;      /* last index of the knot's run */
  int s;      /* its multiplicity */
  double br;  /* removal bound; DBL_MAX: not removable */
} gdx__knot_bound;

/* plane_mode: 0 the XY plane, 1 not planar, 2 the points decide. */
MSG_ID gdx__LsqNurbCurve(int flags, int model, const double *points, int n, int k,
                         const double *parms, const double *knots, int plane_mode, double tol,
                         gdx_nurb_curve **out);
MSG_ID gdx__RemoveKnotsBounded(int flags, gdx_nurb_curve *c, const double *parms, double *errors,
                               int count, double bound);
MSG_ID gdx__KnotRemovalBounds(int flags, const gdx_nurb_curve *c, int first, int last,
                              gdx__knot_bound *entries, int *count);
MSG_ID gdx__MakeNurbCurvesCompatible(int flags, int count, gdx_nurb_curve **curves);
/* Inserts X[0 .. last] (sorted) in one refinement. */
MSG_ID gdx__RefineNurbKnots(int flags, gdx_nurb_curve *c, const double *X, double tol, int last);
inline constexpr auto &gdx__RefineNurbCurveKnots = gdx__RefineNurbKnots;

/* Surfaces. */
MSG_ID gdx__RuledNurbSurf(int flags, int model, const gdx_nurb_curve *a, const gdx_nurb_curve *b,
                          double tol, void *out);
MSG_ID gdx__RemoveNurbSurfKnot(int flags, gdx_nurb_surf *s, double u, int r, double d,
                               int *removed);
MSG_ID gdx__JoinNurbSurfs(int flags, const gdx_nurb_surf *a, const gdx_nurb_surf *b, double tol,
                          int model, gdx_nurb_surf **out);

/* ------------------------------------------------------------------ */
/* Knot cleaning of the conversion's NURB curves (gcr_NurbCurve).  Each
** sets *changed when it changed the record's knots or control points.
**
** gdx__ClampNet: a net's knots extended, inserted and cut to [s, e] (the
** shared kernel of the curve and surface clamping); BADDATA, returned
** without a message, when too few knots remain.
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
MSG_ID gdx__ClampNet(gdx__Net *net, double s, double e);
MSG_ID gcr__ClampToBounds(gdx_nurb_curve *c, int *changed);
MSG_ID gcr__LimitEndKnots(gdx_nurb_curve *c, int *changed);
MSG_ID gcr__ReduceInteriorKnots(gdx_nurb_curve *c, int *changed);

/* ------------------------------------------------------------------ */
/* Break parameters, small kernels of the conversion, fitting within a
** tolerance and least-squares B-splines with fixed knots.
**
** Decisions taken where the library leaves a choice:
** - Break parameters are in the curve's own parameter, ascending, each
**   once, strictly inside (t0, t1), in an array the caller frees with
**   free() (none: a null array and count 0).  A NURB curve's are its
**   distinct interior knots (runs within KNOT_TOL as one); a spline's its
**   NURB form's; a polyline's its inner vertices; a composite's its
**   members' (each over the member's own range, mirrored for a member of
**   sense 0) and its joints; an offset curve's its base's; a trim curve's
**   its base's mapped into the trim's parameter (sense and a closed
**   base's period respected), a closed base's start (its seam) among
**   them.
** - gdx__CountKnotSpans walks knots start + 1 .. count - 1: one span plus
**   one for each distinct knot value strictly inside (a, b).
** - gdx__SampleSurfCurve evaluates the ruled surface at normalised
**   parameters; when every later sample lies within MODEL_SPACE_PNT_TOL of
**   the first, the last one is kept after it (two points).
** - gdx__ArcFitCounts rounds the blended counts up (after taking 1e-9
**   off), so a corner of the tables gives its entry exactly and a blend
**   never under-counts; a tolerance that is not a number is BADDATA.
** - The curve to fit is given by an evaluator and its context.  Its
**   range must be finite with t0 < t1, the tolerance positive and finite
**   and the parameter mode 1 or 2: BADDATA otherwise, not issued.
** - The straight test of the fit's pre-samples: every pre-sample within
**   the point tolerance of the chord from the first to the last and every
**   tangent along it (cosine at least 0.9999999); their plane is taken
**   through the first pre-sample, the farthest from it and the farthest
**   from the line through both.
** - Fit parameters: one per sample, the first exactly t0 and the last
**   exactly t1; a sample whose parameter would not lie above the one
**   before it by gdx__FitSampleGap carries nothing and is left out.
** - A joint of the fit (an interior knot of multiplicity at least the
**   degree) is made smooth only when no control point moves more than the
**   tolerance; a joint with A = B, or at a real corner, is left alone.
**   The closed-smooth repair likewise moves a second or second-last
**   control point only within the tolerance.
** - The least-squares workspace (GDX__LSQ_BUILD) is one block from
**   malloc, freed by the caller with free(); a building call frees the
**   block *workspace holds first (null on the first call).  A reuse call
**   checks that the block is a workspace of a fit of the same point,
**   control-point and order counts (BADDATA otherwise); the parameters
**   and knots are the caller's to keep the same.
** - A band that cannot be factorised returns the math set's singular
**   status unchanged.                                                    */

#define GDX__LSQ_BUILD    0x1     /* least squares: build the factorisation */
#define GDX__BREAK_NORMAL 0x1     /* break parameters normalised over the range */
#define GDX__KEEP_LOCKED  0x20000 /* the new curve stays locked */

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
/* A NURB curve with fewer knots within tol, stored (GDX__KEEP_LOCKED:
** and locked), or a null *out when none is made. */
MSG_ID gdx__SimplifyNurbKnots(int flags, int model, MDA_PTR curve, double tol, MDA_PTR *out);
int gdx__CountKnotSpans(const double *knots, int count, int start, double a, double b);
/* Up to 60 points (x, y, z) of the ruled surface's line at the fixed
** parameter from t0 to t1, their parameters, count and length; both
** arrays are the caller's (free()). */
MSG_ID gdx__SampleSurfCurve(int flags, const gdx_ruled_surf *s, double fixed, double t0, double t1,
                            double **points, double **parms, int *count, double *length);
/* R^T and -R^T t of a rigid motion (R, t); out may be m. */
MSG_ID gdx__InvertRigidMatrix(int flags, const double m[12], double out[12]);
/* Control point (col, row) of the net, divided by its weight when
** rational. */
void gdx__NurbSurfCtrlPnt(const gdx_nurb_surf *s, int col, int row, double out[3]);
/* Samples and control points for fitting a circular arc of the sweep
** (0, 2 pi] with degree 2 .. 4 within tol; BADDATA, not issued. */
MSG_ID gdx__ArcFitCounts(int degree, double sweep, double tol, int *samples, int *ctrl);

/* The curve to fit: fn(data, t, order, out) writes the point at t and,
** for order 1, the first derivative after it (three doubles each). */
typedef struct gdx__curve_eval {
  MSG_ID (*fn)(void *data, double t, int order, double *out);
  void *data;
} gdx__curve_eval;

/* A non-rational NURB curve of the degree (2 .. 5) within tol of the
** curve over [t0, t1], knots over [0, 1], stored; parm_mode 1 fits at the
** curve's parameters, 2 at chord lengths. */
MSG_ID gdx__FitCurveWithinTol(int flags, int model, const gdx__curve_eval *eval, double t0,
                              double t1, int degree, double tol, double ptol, int parm_mode,
                              MDA_PTR *out);
/* The samples of a fit: points (x, y, z), parameters and allowances, each
** array from malloc (the caller frees them, also on failure of a later
** step; on failure here nothing is handed out). */
MSG_ID gdx__SampleCurveForFit(int flags, const gdx__curve_eval *eval, double t0, double t1,
                              int degree, double tol, double ptol, int parm_mode, int *count,
                              double **points, double **parms, double *length, int *closed_smooth,
                              int *planar, int *straight, double **allowances);

/* points: n x (x, y, z); parms n ascending over [knots[order - 1],
** knots[ncp]]; knots ncp + order; ctrl_pts: ncp homogeneous points (w 1). */
MSG_ID gdx__LsqFitBSpline(int flags, const double *points, int n, const double *parms,
                          const double *knots, int ncp, int order, void **workspace,
                          double *ctrl_pts);
MSG_ID gdx__GridChordParms(int flags, const double *points, int nu, int nv, double *u_parms,
                           double *v_parms);
/* parm_mode / knot_mode: 1 given, 0 computed and handed back (free()),
** other values computed for this call only.  *surface: a new unstored
** record of the model. */
MSG_ID gdx__LsqFitNurbSurfGrid(int flags, const double *points, int model, int nu, int nv,
                               double **u_parms, double **v_parms, int parm_mode,
                               double **u_knots, double **v_knots, int knot_mode, int ncp_u,
                               int ncp_v, int order_u, int order_v, gdx_nurb_surf **surface);

/* ------------------------------------------------------------------ */
/* Offsets of NURB curves, the kernels of the NURB surface offset,
** revolved and extruded NURB surfaces and the small exact constructions.
**
** Decisions taken where the library leaves a choice:
** - The offset direction of a curve is the offset curve evaluator's:
**   B + d (unit N x unit T), the cross product not normalised again, so
**   the result follows the evaluated offset curve also for a base that
**   leaves the plane of N.  A tangent shorter than 1e-13 is DEGEN_PARM.
** - gdx__OffsetNurbCurve works on the base's piece over its bounds
**   (clamped).  Every degree-1 curve is offset leg by leg: each leg moved
**   by d, neighbouring legs meeting where their lines do, a closed polygon
**   mitred at its seam too, the form
**   kept; a leg shorter than 1e-13 takes the previous leg's line; a
**   polygon without a leg is OFFSETISPNT.  The vertex between legs of
**   unit directions a, b moved by oa, ob is P + (oa + ob) / (1 + a . b):
**   the lines' meeting point for legs in a plane normal to N, a point
**   that follows the legs smoothly elsewhere (the general method's
**   polygons too; the closest points of skew lines switch to another rule
**   where the legs straighten, which leaves d times the angle behind); a
**   leg turned back (1 + a . b <= PARALLEL_LINES_TOL) keeps its own moved
**   vertex.  The arc form is scaled about
**   its centre only when N is normal to its plane (|1 - |cos|| <
**   ANGLE_TOL), else it takes the general method; a scale factor within
**   ZERO_TOL of 0 is OFFSETISPNT and a negative one is kept (the arc
**   beyond the centre).  The general method accepts a sample when the
**   result's point lies within tol of the offset of its foot on the base;
**   a projection that does not converge fails the sample.  Its knot list
**   never holds more than GDX__FIT_MAX_CTRL knots, and an interval shorter
**   than 2 KNOT_TOL is not split: NOCONVERGE (issued) instead.  tol must
**   be positive and finite, N not zero (BADDATA).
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
** - gdx__RefineOffsetIsoSamples: marks start at 1; the arrays are from
**   malloc (gdx__Malloc / gdx__Realloc; the caller frees them) and may be
**   moved; more than GDX__FIT_MAX_SAMPLES samples or GDX__FIT_MAX_CTRL
**   control points is NOCONVERGE (issued).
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
**   without flag 2 corners holds a box (min x y z, max x y z).         */

#define GDX__CORNERS_GIVEN     0x2      /* plane patch: four corners given */
#define GDX__EXT_CURVE_IN_V    0x2000000 /* extrusion: the curve runs in v */
#define GDX__REV_CIRCLE_IN_U   0x4000000 /* revolution: the circle runs in u */
#define GDX__ARC_SWEEP         0x2      /* arc parameters: the sweep too */
#define GDX__PARTIAL_VANISH    1e-10
#define GDX__PROJ_PIVOT_REL    1e-12

MSG_ID gdx__OffsetNurbCurve(int flags, const gdx_nurb_curve *base, int model, const double normal[3],
                            double d, double tol, int max_iters, void *result);
/* Passes of the last offset by refinement (benchmarks read it). */
extern int gdx__offset_passes;
MSG_ID gdx__NurbArcParms(int flags, const gdx_nurb_curve *c, double centre[3], double *radius,
                         double *sweep);
MSG_ID gdx__ScaleNurbCurveAbout(int flags, gdx_nurb_curve *c, double s, const double centre[3]);

/* The unit normal from a table of order 2 (entries (1, 0), (0, 1), (1,
** 1)): extent the u and v ranges (null: the degeneracy test on unit
** partials alone), near as gdx__SurfUnitNormal's.  DEGEN_PARM is
** returned without a message where no normal exists. */
MSG_ID gdx__SurfNormalKernel(const gdx_point *D, const int near[2], const double *extent, double m[3],
                             int *limit);
MSG_ID gdx__NurbSurfPntNormal(int flags, const gdx_nurb_surf *s, double u, double v, double point[3],
                              double normals[][3], double *aux, int *kind);
MSG_ID gdx__NurbSurfGridPntsNormals(int flags, const gdx_nurb_surf *s, const double *u_parms, int nu,
                                    const double *v_parms, int nv, double *points, double *normals);
MSG_ID gdx__SurfGridBasisWindow(double *const *rows, int nrows, const double *b0, const double *b1,
                                int width, int *first, int new_first, double *acc0, double *acc1);
int gdx__ProjectPntNurbSurf(int flags, const gdx_nurb_surf *s, const double point[3], double u_start,
                            double v_start, int max_iters, double pnt_tol, double cos_tol, double *u,
                            double *v, double foot[3]);
MSG_ID gdx__RefineOffsetIsoSamples(int flags, const gdx_nurb_surf *s, double fixed_parm, double d,
                                   double **parms, int *nparms, double **knots, int degree, int *ncp,
                                   double step_tol, int max_iters);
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

/* ------------------------------------------------------------------ */
/* Offset of a NURB surface as a NURB surface, and the steps of the
** general surface-to-NURB conversion.
**
** Decisions taken where the library leaves a choice:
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
**   direction's first knot and the circular direction's lower bound.
** - gdx__OffsetNurbSurfToNurb:
**   - Every special form is taken only where the data has it (else the
**     general method): a plane form whose control points lie within tol of
**     the plane through P normal to N; a cylinder or sphere form whose
**     points on a 7 x 7 grid lie within tol of the radius R about the axis
**     or centre.  The extruded form needs the directrix in a plane normal to
**     the rulings (the curve offset moves a point normal to the ruling only
**     there); the revolved form needs a profile that the finder gives,
**     planar in a plane through the axis (|cos| of the axis and the
**     plane's normal below ANGLE_TOL), and a circular partial that does
**     not vanish where the side of the normal is read (on the profile at
**     0.43 of its range); the profile's offset takes the plane's normal,
**     the distance turned to the surface normal's side.
**   - Cylinder and sphere forms scale by s = 1 + d / R when the normal
**     points away from the axis or centre ((A - P) . N <= 0), else by
**     1 - d / R: the signed distance on the normal's side.  |s| within
**     ZERO_TOL of 0 is OFFSETISPNT (issued); a negative s is kept (the
**     offset beyond the axis or centre).  A cylinder's circling rows are
**     scaled about the foot of their first control point on the axis, the
**     last row about the top centre.
**   - The result always gets the base's owner; flag GDX__STORE stores it.
**   - General method: a pass succeeds only when every sample was checked
**     (the second checkerboard phase runs whenever the first found
**     nothing); a sample passes when some point of the fit within tol of
**     it was found (the projection's best iterate, after the retry of an
**     unfinished projection), so a projection that breaks down fails its
**     sample unless its best point already lies within tol.  The two
**     iso-line refinements of a failed pass are repeated at most
**     GDX__OFFSET_STEP_REPEATS times, the step divided by 3 each time and
**     never below ZERO_TOL; more than GDX__FIT_MAX_SAMPLES grid samples is
**     NOCONVERGE too.  The general method's NOCONVERGE is returned
**     without a message (statuses of the calls come back as they are).
**     MODEL_SPACE_PNT_TOL is lowered for the whole method.
**   - gdx__surf_offset_last holds what the last general method did (the
**     benchmark reads it).
** - gdx__RefineFitSamples is the refinement kernel of
**   gdx__RefineOffsetIsoSamples and gdx__RefitNurbCurveSamples: a job
**   gives the points to fit at parameters and the check of one point of
**   the fitted curve.  Intervals within one degree of a new knot are
**   checked again, and before success every interval is checked on the
**   last fit (an interval accepted earlier moves when a knot beside it is
**   added).
** - gdx__RefitNurbCurveSamples: out, when not null, receives the last
**   fit (an unstored record of the model, w = 1); a wanted degree of 6 or
**   more with fewer than 4 ncp parameters starts from 2 ncp uniform
**   samples over the knot range.  A sample passes when the fitted point
**   lies within tol of a point of the source (projection as above).
** - gdx__BilinearNurbSurfApprox: the grid's pairs come normalised and
**   are mapped back onto the source's bounds, so the result's knots (the
**   grid's parameters, the ends doubled) are the source's parameters; an
**   approximation warning is no failure.  The result is an unstored
**   record with the source's owner.
** - gdx__ChordReparmNurbSurf: segment lengths below 1 / 100 of the mean
**   are raised to it, so no interval collapses; a direction whose total
**   is zero is left alone.  *changed is 1 when any knot moved.
** - gdx__ElevateNurbSurfDegree: flag GDX__ELEVATE_U elevates u, else v;
**   the exact elevation of the curves (every distinct knot once more, a
**   direction that is not clamped clamped first, its periodic flag
**   cleared).
** - gdx__FitRevNurbSurfNonRat: the circular direction is closed, and its
**   sweep taken as a full turn, when |sweep - 2 pi| < 1e-5; a sweep up to
**   ANGLE_TOL above 2 pi is a full turn too.  Counts start from
**   gdx__ArcFitCounts and grow by a quarter (at least one control point)
**   while the unit circle's fit, measured radially at 16 points per knot
**   span, times R_max exceeds tol; past GDX__REVFIT_MAX_CTRL control
**   points it is NOCONVERGE (issued).  `rational` is set when a weight
**   is not 1; `type` is left 0 for the caller.  A zero axis, a tolerance
**   that is not positive and finite or a non-finite value is BADDATA.   */

#define GDX__ELEVATE_U          0x10  /* degree elevation: the u direction */
#define GDX__OFFSET_STEP_REPEATS 12
#define GDX__REVFIT_MAX_CTRL    4096

MSG_ID gdx__CopyNurbSurf(int flags, int model, const gdx_nurb_surf *s, gdx_nurb_surf **copy);
MSG_ID gdx__NurbCircleAxis(int flags, const gdx_nurb_surf *s, double base[3], double top[3],
                           double *radius, double *height, double ref[3]);

MSG_ID gdx__OffsetNurbSurfToNurb(int flags, int model, const gdx_nurb_surf *s, double d, double tol,
                                 int max_iters, int u_degree, int v_degree, void *result);
/* What the last general offset did: passes, final samples and control
** points per direction. */
typedef struct gdx__surf_offset_stats {
  int passes, nsu, nsv, ncp_u, ncp_v;
} gdx__surf_offset_stats;
extern gdx__surf_offset_stats gdx__surf_offset_last;

/* One refinement job: the points to fit (3 n doubles at the n
** parameters T) and the check of the fitted curve's point C at t (*ok 1
** when it passes); bounds of the samples, check samples per knot
** interval, the fit's model. */
typedef struct gdx__refine_job {
  MSG_ID (*points)(void *ctx, int n, const double *T, double *pts);
  MSG_ID (*check)(void *ctx, const double C[3], double t, int *ok);
  void *ctx;
  double bounds[2];
  int per_interval;
  int model;
} gdx__refine_job;
/* parms, nparms, knots and ncp in/out (arrays from gdx__Malloc, handed
** back in any case, perhaps moved); out (may be null) receives the fit
** that passed.  NOCONVERGE (issued) when the passes run out. */
MSG_ID gdx__RefineFitSamples(const gdx__refine_job *job, double **parms, int *nparms, double **knots,
                             int degree, int *ncp, int max_iters, gdx_nurb_curve **out);
MSG_ID gdx__RefitNurbCurveSamples(int flags, int model, const gdx_nurb_curve *c, double **parms,
                                  int *nparms, double **knots, int degree, int *ncp, double tol,
                                  int max_iters, gdx_nurb_curve **out);
MSG_ID gdx__BilinearNurbSurfApprox(int flags, int model, const gdx_nurb_surf *s, double tol, void *result);
MSG_ID gdx__ChordReparmNurbSurf(int flags, gdx_nurb_surf *s, int *changed);
MSG_ID gdx__ElevateNurbSurfDegree(int flags, gdx_nurb_surf *s);
MSG_ID gdx__FitRevNurbSurfNonRat(int flags, int model, const double axis_point[3],
                                 const double axis_dir[3], const gdx_nurb_curve *profile, double sweep,
                                 int degree, double tol, void *result);

/* The conversion's names of the same builders and finders. */
inline constexpr auto &gdx__FitOffsetNurbCurve = gdx__OffsetNurbCurve;
inline constexpr auto &gdx__NurbLineFromPnts = gdx__NurbLineForm;
inline constexpr auto &gdx__NurbPolyFromPnts = gdx__NurbPolylineCurve;
inline constexpr auto &gdx__CircleCtrlPnts = gdx__NurbCircleCtrlPnts;
inline constexpr auto &gdx__RevolveNurbCurve = gdx__RevNurbSurfFromProfile;
inline constexpr auto &gdx__ExtrudeNurbCurve = gdx__NurbExtSurfForm;
inline constexpr auto &gdx__PlaneNurbSurf = gdx__NurbPlanePatch;
inline constexpr auto &gdx__FindSurfExtrusion = gdx__NurbSurfExtDirectrix;
inline constexpr auto &gdx__FindSurfRevolution = gdx__NurbSurfRevProfile;
inline constexpr auto &gdx__NurbCylinderAxis = gdx__NurbCircleAxis;

#endif

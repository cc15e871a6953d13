/*
** gdx_int.h -- internals shared by the geometry library's source files.
**
** Library globals, the allocation wrappers (with a failure injector for
** the tests), the message-set descriptors, the approximation workers and
** the guard that lowers MODEL_SPACE_PNT_TOL for the length of a scope.
*/
#ifndef ZV_GEOMETRY_GDX_INT_H
#define ZV_GEOMETRY_GDX_INT_H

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
** ders + k (p + 1); rows above p are zero.  The knots U[span - p + 1 ..
** span + p] must be non-decreasing with U[span] < U[span + 1]; p at most
** 30.  This is the basis kernel of every NURB evaluation. */
void gdx__NurbBasisDerivs(const double *U, int span, int p, double u, int d, double *ders);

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

#endif

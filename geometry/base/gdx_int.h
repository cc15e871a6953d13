/*
** gdx_int.h -- internals every room of the geometry library shares.
**
** The library's globals and start-up hooks, the allocation wrappers (with
** a failure injector for the tests), the message-set descriptors, locking
** entities and posting errors, what every evaluator hands back, the
** constructors' common steps and deletion, 3 x 4 matrices, and the guard
** that lowers MODEL_SPACE_PNT_TOL for the length of a scope.  Each room
** of geometry/ states its own internals and decisions in its own header,
** which includes this one (or the header of a room it builds on).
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
/* Issue NOMEMORY at fatal level and return its id. */
MSG_ID gdx__NoMemory(void);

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

/* rows x cols doubles as m[r][c] (one block of values, row r at the block
** + r cols); freed by gdx__FreeDoubleMatrix (a null matrix too). */
MSG_ID gdx__AllocDoubleMatrix(int rows, int cols, double ***out);
void gdx__FreeDoubleMatrix(double **m);

/* ------------------------------------------------------------------ */
/* Message sets (descriptors are constant data of the library).          */

extern const MSG_SET gdx__gdx_set;
extern const MSG_SET gdx__gmp_set;
extern const MSG_SET gdx__gcr_set;
extern const MSG_SET gdx__gcc_set;
extern const MSG_SET gdx__gdb_set;

/* The compiled-in "gdx" data definition. */
const struct DDF *gdx__Definition(void);
/* INVALIDMODEL (issued) unless model is a GDX model in use. */
MSG_ID gdx__CheckGdxModel(int model);

/* ------------------------------------------------------------------ */
/* Start-up and teardown hooks.                                          */

MSG_ID gdx__NewModelHook(int flags, int model);
MSG_ID gdx__NullModelHook(int flags, int model);
MSG_ID gdx__TermStub1(int flags);
MSG_ID gdx__TermStub2(int flags);
MSG_ID gdx__TermStub3(int flags);

/* ------------------------------------------------------------------ */
/* Entities, errors and what every evaluator hands back.  Records are
** locked (or unstored) records of the caller; every worker checks its
** record and parameter before it writes an output and leaves the
** outputs alone on failure.                                             */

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

MSG_ID gdx__ClampParm(int flags, double *t, double start, double end);
MSG_ID gdx__TrimToBaseParm(int flags, double s, int closed, int sense, double t0,
                           const double range[2], double *t);
MSG_ID gdx__BaseToTrimParm(int flags, double t, int closed, int sense, double t0,
                           const double range[2], double *s);

/* Derivatives of A / w from those of A (n + 1 vectors) and of w (n + 1
** values); with two_d the z of each result is 0.  BADDATA when |w| is
** within ZERO_TOL of 0. */
MSG_ID gdx__RationalDerivs(const gdx_point *A, const double *w, int n, int two_d, gdx_point *out);

/* Surfaces (table layout of gdx.h). */
/* Entries a + b <= n of out: those up to `have` from computed (same
** layout, checked finite first: BADDATA, out untouched), zeros above.
** n outside 0 .. GDX_SD_MAX_ORDER is BADDATA. */
MSG_ID gdx__PutSurfDerivs(const gdx_point *computed, int have, int n, gdx_point *out);
MSG_ID gdx__CheckSurfOrder(int n);
MSG_ID gdx__CheckSurfaceParms(int flags, double *u, double *v, const double urange[2],
                              const double vrange[2]);
/* The unit normal of a surface from its table up to order 2 at (u, v)
** (near: -1 or +1 per direction, the side of the range's middle the
** point lies on, -1 the start); the limit along the parameter line where
** Su x Sv vanishes (limit set to 1), DEGEN_PARM where that vanishes too. */
MSG_ID gdx__SurfUnitNormal(const gdx_point *D, const int near[2], double m[3], int *limit);
/* A partial vanishes beside the other where |Su| (u1 - u0) <=
** GDX__PARTIAL_VANISH |Sv| (v1 - v0), or the other way round (see the
** surface normals of nurbs/gdx_nurbs.h). */
#define GDX__PARTIAL_VANISH    1e-10
/* The unit normal from a table of order 2 (entries (1, 0), (0, 1), (1,
** 1)): extent the u and v ranges (null: the degeneracy test on unit
** partials alone), near as gdx__SurfUnitNormal's.  DEGEN_PARM is
** returned without a message where no normal exists. */
MSG_ID gdx__SurfNormalKernel(const gdx_point *D, const int near[2], const double *extent, double m[3],
                             int *limit);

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

/* ------------------------------------------------------------------ */
/* 3 x 4 matrices: rows (r0 r1 r2 t), a point p going to R p + t.       */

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
/* R^T and -R^T t of a rigid motion (R, t); out may be m. */
MSG_ID gdx__InvertRigidMatrix(int flags, const double m[12], double out[12]);
/* The rotation by angle about the line through point along vector. */
void gdx__AxisRotationMatrix(int flags, const double point[3], const double vector[3], double angle,
                             double out[12]);

/* Plane of a plane record: unit normal and offset d (normal . p = d). */
MSG_ID gdx__GetPlaneEquation(const gdx_plane *plane, double equation[4]);
/* A rectangle on the plane holding the box's projection, grown by a
** tenth: four corners in order. */
MSG_ID gdx__BoxToPlaneRect(const double equation[4], const double box[6], double rect[4][3]);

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

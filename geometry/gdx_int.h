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

/*
** gdx_workspace.h -- internals of the approximation workspaces: their
** stack and settings, the buffers they grow, and the points, parameters,
** runs and edges stored into them.
*/
#ifndef ZV_GEOMETRY_WORKSPACE_GDX_WORKSPACE_H
#define ZV_GEOMETRY_WORKSPACE_GDX_WORKSPACE_H

#include "geometry/base/gdx_int.h"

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

/* ------------------------------------------------------------------ */
/* The stack of workspaces.  A failed allocation pops the workspace
** (gdx__ApproxNoMemory); callers that pushed one pop back to their own
** depth (gdx__PopApproxTo).                                            */

/* Points a workspace may hold (GDX_APPROX_MAX_POINTS; tests lower it). */
extern int32_t gdx__approx_max_points;

/* 1 for the statuses an approximation goes on after. */
int gdx__IsApproxWarning(MSG_ID st);
/* Pops the current workspace and issues NOMEMORY. */
MSG_ID gdx__ApproxNoMemory(void);
/* Workspaces on the stack, and popping down to a depth. */
int gdx__ApproxDepth(void);
void gdx__PopApproxTo(int depth);
/* Empties the current workspace without popping it.  Always 0. */
MSG_ID gdx__ResetApproxWorkspace(void);

/* ------------------------------------------------------------------ */
/* Points stored directly.                                              */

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

/* Appends p directly (no merging) with its normalised parameter s; the
** caller made room with gdx__EnsureApproxCapacity. */
void gdx__PutApproxPnt(const double p[3], double s);
/* Turns points first .. count - 1 of the workspace by angle about z (when
** above ANGLE_TOL), then places them by the matrix (null: none). */
void gdx__PlaceApproxPnts(int first, double angle, const double *matrix);
/* Points of an arc or ellipse under method 3: p, 2p - 1, 3p - 2 or 4p - 3
** by quarter turns of the sweep, at least 4 for a full turn. */
int gdx__QuarterTurnPoints(double sweep, int p);

#endif

/*
** gdx__approx_buffers.cpp -- the point, parameter, run-end, edge and block
** buffers of the current approximation workspace, and their growth.
**
** Every growth is checked before anything is written: a failed growth
** pops the workspace (each buffer released once) and returns NOMEMORY.
** No workspace grows beyond gdx__approx_max_points points: a request for
** more is TOOMANYPNTS, and the workspace stays as it was.
*/
#include "geometry/workspace/gdx_workspace.h"

/* Resize *block to n elements of size bytes; false when it fails, with
** *block untouched. */
template <typename T>
static bool gdx__Resize(T **block, size_t n, size_t size) {
  void *p = gdx__Realloc(*block, n * size);
  // Going through p keeps the old buffer reachable when the call fails, so popping the workspace
  // can still release it.
  if (!p) return false;
  *block = (T *)p;
  return true;
}

// The current workspace is gone after this call, so a caller returns the result at once and never
// touches ws again.
static MSG_ID gdx__PopNoMemory(void) { return gdx__ApproxNoMemory(); }

MSG_ID gdx__AllocApproxBuffers(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->points) {
    // A capacity of 5000 gives 2500 run ends; a capacity of 1 would give 0, hence the floor of 1.
    int run_cap = ws->capacity / 2 > 0 ? ws->capacity / 2 : 1;
    ws->points = (gdx_point *)gdx__Malloc((size_t)ws->capacity * sizeof(gdx_point));
    if (!ws->points) return gdx__PopNoMemory();
    ws->run_ends = (int32_t *)gdx__Malloc((size_t)run_cap * sizeof(int32_t));
    if (!ws->run_ends) return gdx__PopNoMemory();
    ws->run_cap = run_cap;
  }
  return gdx__AllocApproxBlockLists();
}

MSG_ID gdx__AllocApproxBlockLists(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  // List B is the sign that all three lists exist; gdx__FreeApproxBlocks nulls it, so the lists
  // can be made again.
  if (ws->block_b) return 0;
  ws->block_cap = 1;
  ws->block_a = (int32_t *)gdx__Calloc(1, sizeof(int32_t));
  if (!ws->block_a) return gdx__PopNoMemory();
  // The zeroed slot matters: gdx__FreeApproxBlocks walks list B up to the first null entry, so an
  // unused slot has to read as null.
  ws->block_b = (void **)gdx__Calloc(1, sizeof(void *));
  if (!ws->block_b) return gdx__PopNoMemory();
  ws->block_c = (int32_t *)gdx__Calloc(1, sizeof(int32_t));
  if (!ws->block_c) return gdx__PopNoMemory();
  ws->block_index = 0;
  return 0;
}

MSG_ID gdx__AllocUVBuffer(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->parms) return 0;
  // Sized to the point capacity so that each point slot has its pair. Points stored before the
  // buffer existed read as parameters 0, 0.
  ws->parms = (gdx_pair *)gdx__Calloc((size_t)ws->capacity, sizeof(gdx_pair));
  if (!ws->parms) return gdx__PopNoMemory();
  return 0;
}

// Enlarges points, run ends and parameter pairs together. The arrays may move, so pointers into
// them must be fetched again afterwards.
MSG_ID gdx__GrowApproxBuffers(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->points) return gdx__AllocApproxBuffers();
  if (ws->growth < 1) return GDX_NOREALLOC; /* the caller decides */
  /* The cap bounds what one request can take; the points stay. */
  if (ws->capacity >= gdx__approx_max_points) return msg_Issue(0, GDX_TOOMANYPNTS, GDX__ERROR);

  // Subtracting from the maximum avoids overflow in the sum. With the defaults, 5000 grows by 2500
  // to 7500, then by 5000 to 12500, unless the maximum comes first.
  int cap = ws->capacity > gdx__approx_max_points - ws->growth ? gdx__approx_max_points
                                                                 : ws->capacity + ws->growth;
  if (!gdx__Resize(&ws->points, (size_t)cap, sizeof(gdx_point))) return gdx__PopNoMemory();
  // gdx__EndApproxRun may already have made this list longer than half the points, and it must not
  // shrink.
  if (cap / 2 > ws->run_cap) {
    if (!gdx__Resize(&ws->run_ends, (size_t)(cap / 2), sizeof(int32_t))) return gdx__PopNoMemory();
    ws->run_cap = cap / 2;
  }
  if (ws->parms && !gdx__Resize(&ws->parms, (size_t)cap, sizeof(gdx_pair)))
    return gdx__PopNoMemory();
  // Capacity changes only once the arrays that depend on it have been enlarged.
  ws->capacity = cap;
  ws->growth = ws->growth > INT32_MAX / 2 ? INT32_MAX : ws->growth * 2;
  return 0;
}

MSG_ID gdx__EnsureApproxCapacity(int, int n) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  // The sum is taken in 64 bits. Refusing here also means the loop below asks only for a size that
  // growth can reach.
  if (n < 0 || (int64_t)ws->count + n > gdx__approx_max_points)
    return msg_Issue(0, GDX_TOOMANYPNTS, GDX__ERROR);
  // With the defaults, 4990 points and n = 3000 need 7990 slots, so two rounds run: 7500, then
  // 12500.
  while ((int64_t)ws->count + n > ws->capacity) {
    MSG_ID st = gdx__GrowApproxBuffers();
    if (st) return st;
  }
  return 0;
}

// Pushing a workspace does not call this; the edge arrays are made when the first edge or group
// needs them.
MSG_ID gdx__AllocApproxMeshBuffers(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->edges) return 0;
  int cap = ws->capacity > 0 ? ws->capacity : 1;
  int group_cap = cap / 2 > 0 ? cap / 2 : 1;
  ws->edges = (int32_t(*)[2])gdx__Malloc((size_t)cap * sizeof *ws->edges);
  if (!ws->edges) return gdx__PopNoMemory();
  ws->group_ends = (int32_t *)gdx__Malloc((size_t)group_cap * sizeof(int32_t));
  if (!ws->group_ends) return gdx__PopNoMemory();
  ws->edge_cap = cap;
  ws->group_cap = group_cap;
  return 0;
}

MSG_ID gdx__GrowApproxMeshBuffers(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->edges) return gdx__AllocApproxMeshBuffers();
  // Doubling past the int range is treated as running out of memory, so it pops the workspace,
  // unlike the point limit.
  if (ws->edge_cap > INT32_MAX / 2) return gdx__PopNoMemory();
  int cap = ws->edge_cap * 2;
  if (!gdx__Resize(&ws->edges, (size_t)cap, sizeof *ws->edges)) return gdx__PopNoMemory();
  if (cap / 2 > ws->group_cap) {
    if (!gdx__Resize(&ws->group_ends, (size_t)(cap / 2), sizeof(int32_t))) return gdx__PopNoMemory();
    ws->group_cap = cap / 2;
  }
  ws->edge_cap = cap;
  return 0;
}

/* Runs of one point make more runs than half the point capacity: the
** list then grows by half again. */
MSG_ID gdx__EndApproxRun(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->run_ends) {
    MSG_ID st = gdx__AllocApproxBuffers();
    if (st) return st;
  }
  if (ws->run_count >= ws->run_cap) {
    // The extra 1 lets a list of one entry grow, since half of 1 is 0: 1 becomes 2, and 2500
    // becomes 3751.
    int cap = ws->run_cap + ws->run_cap / 2 + 1;
    if (!gdx__Resize(&ws->run_ends, (size_t)cap, sizeof(int32_t))) return gdx__PopNoMemory();
    ws->run_cap = cap;
  }
  // Stores the index just past the run's last point: runs of 3 and 2 points store 3 and 5.
  // run_start is not moved here.
  ws->run_ends[ws->run_count++] = ws->count;
  return 0;
}

MSG_ID gdx__AddApproxEdge(int32_t first, int32_t last) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  // The growth call also makes the first allocation when there are no edges yet.
  if (!ws->edges || ws->edge_count >= ws->edge_cap) {
    MSG_ID st = gdx__GrowApproxMeshBuffers();
    if (st) return st;
  }
  ws->edges[ws->edge_count][0] = first;
  ws->edges[ws->edge_count][1] = last;
  ws->edge_count++;
  return 0;
}

MSG_ID gdx__EndApproxEdgeGroup(void) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->edges) {
    MSG_ID st = gdx__AllocApproxMeshBuffers();
    if (st) return st;
  }
  if (ws->group_count >= ws->group_cap) {
    int cap = ws->group_cap + ws->group_cap / 2 + 1;
    if (!gdx__Resize(&ws->group_ends, (size_t)cap, sizeof(int32_t))) return gdx__PopNoMemory();
    ws->group_cap = cap;
  }
  // Holds the running edge total, so a group without edges repeats the previous end.
  ws->group_ends[ws->group_count++] = ws->edge_count;
  return 0;
}

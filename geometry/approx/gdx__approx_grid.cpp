/*
** gdx__approx_grid.cpp -- what the surface approximators share: room for
** a whole layout secured before the first point, points stored with
** their pairs, the rows of a grid layout and their edges, and the
** parameters a curve's own approximation places its points at.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"

// Takes room for n points beyond those already stored, so a layout can then store point after
// point without a capacity test. The sum is made in 64 bits, and n is narrowed to int only after
// the limit test. With point_type 1 or 2 the pair buffer is made here too; gdx__PutSurfPnt relies
// on that.
MSG_ID gdx__ReserveApproxPnts(int64_t n) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (n < 0 || ws->count + n > gdx__approx_max_points) return msg_Issue(0, GDX_TOOMANYPNTS, GDX__ERROR);
  MSG_ID st = gdx__EnsureApproxCapacity(0, (int)n);
  if (st) return st;
  ws = gdx__approx_top;
  if ((ws->point_type == 1 || ws->point_type == 2) && !ws->parms) return gdx__AllocUVBuffer();
  return 0;
}

// Same contract for edges: an empty workspace gets its buffers first, then they grow step by step
// until edge_count + n fits. The top workspace is read afresh in each test, so the loop sees the
// capacity the last growth left.
MSG_ID gdx__ReserveApproxEdges(int64_t n) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (n < 0 || ws->edge_count + n > INT32_MAX / 2) return msg_Issue(0, GDX_TOOMANYPNTS, GDX__ERROR);
  MSG_ID st = ws->edges ? 0 : gdx__AllocApproxMeshBuffers();
  while (!st && gdx__approx_top->edge_count + n > gdx__approx_top->edge_cap)
    st = gdx__GrowApproxMeshBuffers();
  return st;
}

// Checks and converts in place: c is the fixed parameter, with range fb; a and b bound the running
// one, with range rb. Normalised input is mapped to natural values first, so one range test serves
// both kinds.
MSG_ID gdx__IsoLineParms(int normalised, const double fb[2], const double rb[2], double *c, double *a,
                         double *b) {
  if (normalised) {
    if (!gdx__InUnit(*c) || !gdx__InUnit(*a) || !gdx__InUnit(*b)) return gdx__Error(GDX_PARMOUTOFRANGE);
    *c = gdx__MapNormalised(*c, fb[0], fb[1]);
    *a = gdx__MapNormalised(*a, rb[0], rb[1]);
    *b = gdx__MapNormalised(*b, rb[0], rb[1]);
  }
  // Written as a negated conjunction so that a NaN, which fails every comparison, is rejected as
  // well. Values outside by no more than the tolerance pass and are then pulled back: with fb =
  // [0, 2], a c a hair below 0 becomes 0.
  const double tol = PARM_SPACE_PNT_TOL;
  if (!(*c >= fb[0] - tol && *c <= fb[1] + tol && *a >= rb[0] - tol && *b <= rb[1] + tol && *a <= *b))
    return gdx__Error(GDX_PARMOUTOFRANGE);
  *c = std::fmin(std::fmax(*c, fb[0]), fb[1]);
  *a = std::fmax(*a, rb[0]);
  *b = std::fmin(*b, rb[1]);
  return 0;
}

// Needs a current workspace. Missing settings or a count below 2 give 2, so a list always has room
// for both ends.
int gdx__SettingsCount(bool second, bool pnts_per_seg) {
  const gdx_approx_settings *s = gdx__approx_top->settings;
  int n = 2;
  if (s)
    n = pnts_per_seg ? (second ? s->pnts_per_seg2 : s->pnts_per_seg)
                     : (second ? s->num_points2 : s->num_points);
  return n >= 2 ? n : 2;
}

void gdx__PutSurfPnt(const double p[3], double u, double v, double u0, double v0, double u1,
                     double v1) {
  gdx__StorePnt(gdx__approx_top, p);
  /* The pair buffer exists whenever pairs are asked for (made with the
  ** room), so the store cannot fail. */
  gdx__StoreApproxUV(u, v, u0, v0, u1, v1);
}

// Closes the row whose points start at index first and run to the end of the store. A negative e
// means there is no row before it; otherwise e and len describe the previous row, and both rows
// must have equal length. Rows of 3 points starting at 0 and 3 give the edges {0, 3}, {1, 4}, {2,
// 5} as one group.
MSG_ID gdx__GridRows::Row(int32_t first) {
  const int32_t n = gdx__approx_top->count - first;
  if (e >= 0 && n != len) return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__EndApproxRun();
  if (st) return st;
  if (e >= 0) {
    for (int32_t k = 0; k < n; k++)
      if ((st = gdx__AddApproxEdge(e + k, first + k))) return st;
    if ((st = gdx__EndApproxEdgeGroup())) return st;
  }
  e = first;
  len = n;
  return 0;
}

// Approximates the curve in a pushed copy of the workspace, so the caller's points stay as they
// are, and copies out the parameters. On success the caller owns *T, an ascending list from
// exactly 0 to exactly 1; on failure *T is null and *n is 0.
MSG_ID gdx__CurveApproxParms(MDA_PTR curve, double **T, int *n) {
  *T = nullptr;
  *n = 0;
  const int depth = gdx__ApproxDepth();
  MSG_ID st = gdx__PushApproxWorkspaceCopy();
  if (!st) {
    gdx__approx_top->requester = 0;
    st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
  }
  /* A gap of the curve (a warning) does not change where its points lie. */
  if (!st && (st = gdx_ApproxCurveEntity(0, curve)) && gdx__IsApproxWarning(st)) st = 0;
  double *list = nullptr;
  int m = 0;
  bool no_memory = false;
  if (!st) {
    const gdx_approx_ws *ws = gdx__approx_top;
    if (!ws->parms || ws->count < 1) {
      st = gdx__Error(GDX_BADDATA);
    } else if (!(list = (double *)gdx__Malloc(sizeof(double) * ((size_t)ws->count + 2)))) {
      no_memory = true; /* issued once the nested workspace is gone */
    } else {
      list[m++] = 0.0;
      for (int i = 0; i < ws->count; i++) {
        const double t = ws->parms[i][0];
        // Keeps only values that advance by more than ZERO_TOL and stay clear of 1, so 0, 0.25,
        // 0.25, 1 becomes 0, 0.25, 1.
        if (t > list[m - 1] + ZERO_TOL && t < 1.0 - ZERO_TOL) list[m++] = t;
      }
      list[m++] = 1.0;
    }
  }
  // Runs on success and failure alike to restore the depth found at entry; the parameters had to
  // be copied before this.
  gdx__PopApproxTo(depth);
  if (no_memory) st = gdx__NoMemory();
  if (st) {
    gdx__Free(list);
    return st;
  }
  *T = list;
  *n = m;
  return 0;
}

MSG_ID gdx__CurveApproxPnts(MDA_PTR curve, double **T, gdx_point **pts, int *n) {
  *pts = nullptr;
  MSG_ID st = gdx__CurveApproxParms(curve, T, n);
  if (st) return st;
  gdx_point *P = (gdx_point *)gdx__Malloc(sizeof(gdx_point) * (size_t)*n);
  if (!P) st = gdx__NoMemory();
  for (int k = 0; !st && k < *n; k++)
    st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, (*T)[k], 0, &P[k]);
  // Both arrays go together: the caller gets the parameters with a point for each, or neither.
  if (st) {
    gdx__Free(P);
    gdx__Free(*T);
    *T = nullptr;
    *n = 0;
    return st;
  }
  *pts = P;
  return 0;
}

/* One parameter list of a grid from the breaks B[0 .. nb - 1] (natural,
** ascending, ends included): the breaks themselves (method 1 on a
** straight direction), every break with points per segment between them
** (method 3), or evenly spread values. */
static MSG_ID gdx__FixedGridList(const double *B, int nb, int degree, bool second, double **list,
                                 int *n) {
  const gdx_approx_ws *ws = gdx__approx_top;
  const double b0 = B[0], b1 = B[nb - 1];
  int count;
  if (ws->method == GDX_APPROX_NUM_POINTS_1 && degree < 2)
    count = nb;
  else if (ws->method == GDX_APPROX_PNTS_PER_SEG)
    count = 1 + (nb - 1) * (gdx__SettingsCount(second, true) - 1);
  else
    count = gdx__SettingsCount(second, false);
  double *L = (double *)gdx__Malloc(sizeof(double) * (size_t)(count > 2 ? count : 2));
  if (!L) return gdx__NoMemory();
  int k = 0;
  if (ws->method == GDX_APPROX_NUM_POINTS_1 && degree < 2) {
    for (int i = 0; i < nb; i++) L[k++] = gdx__Normalised(B[i], b0, b1);
  } else if (ws->method == GDX_APPROX_PNTS_PER_SEG) {
    const int p = gdx__SettingsCount(second, true);
    L[k++] = 0.0;
    for (int i = 0; i + 1 < nb; i++) {
      // A segment of no length adds just its end, so fewer than count values may be written; k
      // holds the true length. Breaks 0, 1, 1, 2 with p = 3 give 0, 0.25, 0.5, 0.5, 0.75, 1: six
      // values in room for seven.
      const int ni = B[i + 1] - B[i] > KNOT_TOL ? p : 2;
      for (int m = 1; m < ni; m++) L[k++] = gdx__Normalised(gdx__StepParm(B[i], B[i + 1], m, ni), b0, b1);
    }
  } else {
    for (; k < count; k++) L[k] = gdx__StepParm(0.0, 1.0, k, count);
  }
  // Sets the ends exactly, whatever rounding the normalising left.
  L[0] = 0.0;
  L[k - 1] = 1.0;
  *list = L;
  *n = k;
  return 0;
}

// Uses the end of the current workspace as scratch: line appends its points there, one component
// of their pairs is merged into *list, and the old counts are put back, which drops the points.
MSG_ID gdx__MergeLineParms(gdx__line_fn line, const void *surface, int direction, double c,
                           int component, int *points, int *n, double **list) {
  gdx_approx_ws *ws = gdx__approx_top;
  const int depth = gdx__ApproxDepth();
  const int32_t count = ws->count, runs = ws->run_count, start = ws->run_start, type = ws->point_type;
  MSG_ID st = ws->parms ? 0 : gdx__AllocUVBuffer();
  if (st) return st;
  ws->point_type = GDX_POINTS_AND_PARMS;
  ws->run_start = count;
  st = line(surface, direction, c);
  if (gdx__IsApproxWarning(st)) st = 0; /* the line goes; its report stays */
  // At another depth ws may no longer be the current workspace, so nothing is read from it or
  // restored.
  if (gdx__ApproxDepth() != depth) return st;
  if (points) *points = ws->count - count;
  if (!st) st = gdx__MergeParmList(ws->count - count, ws->parms + count, component, n, list);
  ws->count = count;
  ws->run_count = runs;
  ws->run_start = start;
  ws->merge_at = -1;
  ws->point_type = type;
  return st;
}

// Fills U and V either from counts and breaks alone or from sampled lines. Error returns free
// nothing here; lists already built stay in g.
MSG_ID gdx__GridLists(gdx__grid_lists *g, gdx__line_fn line, const void *surface) {
  const gdx_approx_ws *ws = gdx__approx_top;
  const int method = ws->method, ud = g->u_degree, vd = g->v_degree;
  MSG_ID st;
  if (method == GDX_APPROX_NUM_POINTS || (method == GDX_APPROX_PNTS_PER_SEG && ws->tolerance == 0.0) ||
      (method == GDX_APPROX_NUM_POINTS_1 && (ud > 1 || vd > 1))) {
    if ((st = gdx__FixedGridList(g->u_breaks, g->nu_breaks, ud, false, &g->U, &g->nu))) return st;
    return gdx__FixedGridList(g->v_breaks, g->nv_breaks, vd, true, &g->V, &g->nv);
  }
  /* From the lines' own sampling: u along the ends (and the lines between
  ** them that the v degree asks for), v across every u of the list. */
  int points = 0;
  if ((st = gdx__MergeLineParms(line, surface, 1, 0.0, 1, &points, &g->nu, &g->U))) return st;
  // Fewer than two points on the line at v = 0 give no usable spacing in u, so that list is
  // dropped and the line at v = 1 is sampled instead.
  if (g->nurb && points < 2) {
    gdx__Free(g->U);
    g->U = nullptr;
    g->nu = 0;
    if ((st = gdx__MergeLineParms(line, surface, 1, 1.0, 1, nullptr, &g->nu, &g->U))) return st;
  } else if (ud > 1 && (st = gdx__MergeLineParms(line, surface, 1, 1.0, 1, nullptr, &g->nu, &g->U))) {
    return st;
  }
  if (vd < 2) {
    const double *B = g->v_breaks;
    const int nb = g->nv_breaks;
    if (!(g->V = (double *)gdx__Malloc(sizeof(double) * (size_t)nb))) return gdx__NoMemory();
    for (int i = 0; i < nb; i++) g->V[i] = gdx__Normalised(B[i], B[0], B[nb - 1]);
    g->nv = nb;
  } else {
    // Samples the vd - 1 lines between the ends: vd = 3 gives v = 1/3 and 2/3. U must be complete
    // before the next loop, which samples one line across at each of its values.
    for (int m = 1; m < vd; m++)
      if ((st = gdx__MergeLineParms(line, surface, 1, gdx__StepParm(0.0, 1.0, m, vd + 1), 1, nullptr,
                                    &g->nu, &g->U)))
        return st;
    for (int k = 0; k < g->nu; k++)
      if ((st = gdx__MergeLineParms(line, surface, 0, g->U[k], 2, nullptr, &g->nv, &g->V))) return st;
  }
  return gdx__GridListEnds(g);
}

// Merges 0 and 1 into both lists, then overwrites the outer entries, since a value merely close to
// an end may stand there. Each pair holds the same number twice, so one table serves both
// components.
MSG_ID gdx__GridListEnds(gdx__grid_lists *g) {
  static const gdx_pair ends[2] = {{0.0, 0.0}, {1.0, 1.0}};
  MSG_ID st;
  if ((st = gdx__MergeParmList(2, ends, 1, &g->nu, &g->U)) || (st = gdx__MergeParmList(2, ends, 2, &g->nv, &g->V)))
    return st;
  g->U[0] = g->V[0] = 0.0;
  g->U[g->nu - 1] = g->V[g->nv - 1] = 1.0;
  return 0;
}

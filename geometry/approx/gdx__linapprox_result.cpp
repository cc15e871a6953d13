/*
** gdx__linapprox_result.cpp -- the result of a linear approximation: the
** points of the current workspace as a polyline, a curve mesh of
** polylines, a rect mesh, a facet shell or a polygon shell, chosen by the
** shape of the data (runs and edges); the mapping of normalised
** parameters into a surface's range; and the deletion of results.
*/
#include <cmath>
#include <initializer_list>

#include "geometry/approx/gdx_approx.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__MapApproxParm(double w, double a, double b, double *out) {
  if (!std::isfinite(w)) return GDX_BADDATA;
  /* Into [0, 1]: a negative value gets 1 added once; one above 1 loses
  ** its whole part, a whole number keeping 1 (what subtracting 1 while
  ** above 1 gives, without the loop). */
  if (w < 0.0) w += 1.0;
  if (w > 1.0) w -= std::ceil(w - 1.0);
  double v;
  if (w <= GDX__EPS)
    v = a;
  else if (w >= GDX__ONE_EPS)
    v = b;
  else
    v = a + (b - a) * w;
  if (!std::isfinite(v)) return GDX_BADDATA;
  *out = v;
  return 0;
}

namespace {

enum PolylineUse { SINGLE, MESH_MEMBER, PARAMETERS };

/* What the result reads of the workspace, checked. */
struct Shape {
  gdx_approx_ws *ws;
  int flags, parms; /* parms: parameter pairs wanted and present */
  const double *range;
  MDA_PTR owner;
  int model;
};

MSG_ID Bad(void) { return gdx__Error(GDX_BADDATA); }

/* Copies n pairs from index first, mapped into the range under
** GDX_LINAPPROX_STORE; stride 2 or 3 doubles (parameter polylines). */
MSG_ID CopyPairs(const Shape &s, int first, int n, double *out, int stride) {
  for (int i = 0; i < n; i++) {
    const double *w = s.ws->parms[first + i];
    double *o = out + (size_t)i * stride;
    if (s.flags & GDX_LINAPPROX_STORE) {
      if (gdx__MapApproxParm(w[0], s.range[0], s.range[1], &o[0]) ||
          gdx__MapApproxParm(w[1], s.range[2], s.range[3], &o[1]))
        return Bad();
    } else {
      o[0] = w[0];
      o[1] = w[1];
    }
    if (stride == 3) o[2] = 0.0;
  }
  return 0;
}

MSG_ID Alloc(void *rec, size_t bytes, void *holder) {
  if (bytes > UINT32_MAX) return gdx__Error(GDX_TOOMANYPNTS);
  return mda_AllocMemory(0, rec, (uint32_t)(bytes ? bytes : 1), holder);
}

/* Hands over a finished record, or frees a failed one. */
MSG_ID Finish(MSG_ID st, void *rec, void **out) {
  if (st) {
    mda_FreeMemory(0, rec);
    return st;
  }
  *out = rec;
  return 0;
}

MSG_ID NewRecord(const Shape &s, DTF dtf, void **rec) {
  *rec = nullptr;
  MSG_ID st = mda_NewRecord(0, s.model, dtf, rec);
  if (!st) mda_SetOwner(1, *rec, s.owner);
  return st;
}

/* A polyline of n points.  Model-space polylines close when their ends
** meet within MODEL_SPACE_PNT_TOL and take their plane from the points;
** parameter polylines close within PARM_SPACE_PNT_TOL and lie in z = 0. */
MSG_ID MakePolyline(const Shape &s, const gdx_point *pts, int n, PolylineUse use, void **out) {
  void *rec;
  MSG_ID st = NewRecord(s, GDX_POLYLINE, &rec);
  if (st) return st;
  gdx_polyline *p = (gdx_polyline *)rec;
  p->num_of_pnts = n;
  if ((st = Alloc(rec, (size_t)n * sizeof(gdx_point), &p->points))) {
    mda_FreeMemory(0, rec);
    return st;
  }
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) p->points[i][k] = pts[i][k];
  const int last = n - 1;
  if (use == PARAMETERS) {
    if (n > 2 && mth_Distance(2, p->points[0], p->points[last]) <= PARM_SPACE_PNT_TOL) {
      p->closed = 1;
      for (int k = 0; k < 3; k++) p->points[last][k] = p->points[0][k];
    }
    p->planar = p->xy_planar = 1;
    p->plane_normal[2] = 1.0;
  } else {
    if (n > 2 && mth_Distance(3, p->points[0], p->points[last]) <= MODEL_SPACE_PNT_TOL) {
      p->closed = 1;
      for (int k = 0; k < 3; k++) p->points[last][k] = p->points[0][k];
    }
    double normal[3], offset;
    const int fit = mth_PlaneOfPoints(MTH_F_WRITEPLANE, &p->points[0][0], n, ZERO_TOL, normal, &offset);
    const bool xy = fit == 2 || fit == -2;
    p->xy_planar = xy;
    /* A single polyline in z = 0 is planar whether or not its points span
    ** the plane; a mesh's polylines keep the mesh rule. */
    p->planar = use == SINGLE ? fit == 1 || xy : fit == 1;
    for (int k = 0; k < 3; k++) p->plane_normal[k] = p->planar || xy ? normal[k] : 0.0;
  }
  *out = rec;
  return 0;
}

/* One polyline per run that holds points, and with parameters a second
** one per run holding (u, v, 0). */
MSG_ID MakeCurveMesh(const Shape &s, void **out) {
  gdx_approx_ws *ws = s.ws;
  int runs = 0, longest = 0;
  for (int r = 0, start = 0; r < ws->run_count; start = ws->run_ends[r++]) {
    const int n = ws->run_ends[r] - start;
    if (n > 0) runs++;
    if (n > longest) longest = n;
  }
  void *rec;
  MSG_ID st = NewRecord(s, GDX_CURVE_MESH, &rec);
  if (st) return st;
  gdx_curve_mesh *m = (gdx_curve_mesh *)rec;
  m->num_surf_curves = runs;
  st = Alloc(rec, (size_t)runs * sizeof(MDA_PTR), &m->curves);
  if (!st && s.parms) st = Alloc(rec, (size_t)runs * sizeof(MDA_PTR), &m->parm_curves);
  gdx_point *uv = nullptr;
  if (!st && s.parms && !(uv = (gdx_point *)gdx__Malloc((size_t)longest * sizeof(gdx_point))))
    st = gdx__NoMemory();
  for (int r = 0, start = 0, k = 0; !st && r < ws->run_count; start = ws->run_ends[r++]) {
    const int n = ws->run_ends[r] - start;
    if (n <= 0) continue;
    void *pl;
    if ((st = MakePolyline(s, ws->points + start, n, MESH_MEMBER, &pl))) break;
    if ((st = mda_CreatePointer(0, pl, &m->curves[k]))) {
      mda_FreeMemory(0, pl);
      break;
    }
    if (s.parms) {
      if ((st = CopyPairs(s, start, n, &uv[0][0], 3))) break;
      if ((st = MakePolyline(s, uv, n, PARAMETERS, &pl))) break;
      if ((st = mda_CreatePointer(0, pl, &m->parm_curves[k]))) {
        mda_FreeMemory(0, pl);
        break;
      }
    }
    k++;
  }
  gdx__Free(uv);
  if (st) {
    gdx__DiscardLinApproxRecord(rec);
    return st;
  }
  *out = rec;
  return 0;
}

MSG_ID MakeRectMesh(const Shape &s, int nu, int nv, void **out) {
  gdx_approx_ws *ws = s.ws;
  void *rec;
  MSG_ID st = NewRecord(s, GDX_RECT_MESH, &rec);
  if (st) return st;
  gdx_rect_mesh *m = (gdx_rect_mesh *)rec;
  m->num_u_points = nu;
  m->num_v_points = nv;
  st = mda_AllocArray(0, rec, (int)sizeof(double), &m->mesh_points, 2, nu, nv * 3);
  if (!st && s.parms) st = mda_AllocArray(0, rec, (int)sizeof(double), &m->mesh_parms, 2, nu, nv * 2);
  for (int i = 0; !st && i < nu; i++) {
    for (int j = 0; j < nv; j++)
      for (int k = 0; k < 3; k++) m->mesh_points[i][j][k] = ws->points[i * nv + j][k];
    if (s.parms) st = CopyPairs(s, i * nv, nv, &m->mesh_parms[i][0][0], 2);
  }
  return Finish(st, rec, out);
}

/* A new shell record of the kind with every point of the workspace (and
** the parameters, when wanted), in the given fields. */
template <typename R>
MSG_ID NewShell(const Shape &s, DTF dtf, gdx_count R::*num, gdx_point *R::*points,
                gdx_pair *R::*parms, R **out) {
  gdx_approx_ws *ws = s.ws;
  void *rec;
  MSG_ID st = NewRecord(s, dtf, &rec);
  if (st) return st;
  R *r = (R *)rec;
  r->*num = ws->count;
  st = Alloc(rec, (size_t)ws->count * sizeof(gdx_point), &(r->*points));
  for (int i = 0; !st && i < ws->count; i++)
    for (int k = 0; k < 3; k++) (r->*points)[i][k] = ws->points[i][k];
  if (!st && s.parms && !(st = Alloc(rec, (size_t)ws->count * sizeof(gdx_pair), &(r->*parms))))
    st = CopyPairs(s, 0, ws->count, &(r->*parms)[0][0], 2);
  if (st) {
    mda_FreeMemory(0, rec);
    return st;
  }
  *out = r;
  return 0;
}

/* The edge groups, the edges after the last group end counting as one
** more group, so that no edge is left out. */
int GroupCount(const gdx_approx_ws *ws) {
  const int ended = ws->group_count > 0 ? ws->group_ends[ws->group_count - 1] : 0;
  return ws->group_count + (ws->edge_count > ended ? 1 : 0);
}
int GroupEnd(const gdx_approx_ws *ws, int g) {
  return g < ws->group_count ? ws->group_ends[g] : ws->edge_count;
}

MSG_ID MakeFacetShell(const Shape &s, void **out) {
  gdx_approx_ws *ws = s.ws;
  gdx_facet_shell *f;
  MSG_ID st = NewShell(s, GDX_FACET_SHELL, &gdx_facet_shell::num_facet_points,
                       &gdx_facet_shell::facet_points, &gdx_facet_shell::facet_parms, &f);
  if (st) return st;
  void *rec = f;
  const int groups = GroupCount(ws);
  f->num_facet_segs = groups;
  if (!st) st = Alloc(rec, (size_t)groups * sizeof(gdx_facet_seg), &f->facet_seg);
  for (int g = 0, from = 0; !st && g < groups; from = GroupEnd(ws, g++)) {
    gdx_facet_seg *seg = &f->facet_seg[g];
    const int n = GroupEnd(ws, g) - from;
    seg->num_facet_edges = n;
    if ((st = Alloc(rec, (size_t)n * sizeof *seg->facet_edge_points, &seg->facet_edge_points))) break;
    for (int e = 0; e < n; e++) {
      seg->facet_edge_points[e][0] = ws->edges[from + e][0];
      seg->facet_edge_points[e][1] = ws->edges[from + e][1];
    }
  }
  return Finish(st, rec, out);
}

MSG_ID SetPolygon(void *rec, gdx_polygon *poly, std::initializer_list<int32_t> idx) {
  poly->num_polygon_pnts = (int)idx.size();
  MSG_ID st = Alloc(rec, idx.size() * sizeof(int32_t), &poly->polygon_pnts);
  if (st) return st;
  int i = 0;
  for (int32_t v : idx) poly->polygon_pnts[i++] = v;
  return 0;
}

/* With strips: one polygon between each two neighbouring edges {a, b},
** {c, d} of a group, a triangle where two of its corners meet. */
MSG_ID MakePolyShell(const Shape &s, bool strips, void **out) {
  gdx_approx_ws *ws = s.ws;
  gdx_poly_shell *ps;
  MSG_ID st = NewShell(s, GDX_POLY_SHELL, &gdx_poly_shell::num_points, &gdx_poly_shell::points,
                       &gdx_poly_shell::parms, &ps);
  if (st) return st;
  void *rec = ps;
  int polygons = 1;
  const int groups = GroupCount(ws);
  if (strips) {
    polygons = 0;
    for (int g = 0, from = 0; g < groups; from = GroupEnd(ws, g++))
      if (GroupEnd(ws, g) - from > 1) polygons += GroupEnd(ws, g) - from - 1;
  }
  ps->num_polygons = polygons;
  if (!st) st = Alloc(rec, (size_t)polygons * sizeof(gdx_polygon), &ps->polygons);
  if (!st && !strips) {
    gdx_polygon *poly = &ps->polygons[0];
    poly->num_polygon_pnts = ws->count + 1;
    if (!(st = Alloc(rec, (size_t)(ws->count + 1) * sizeof(int32_t), &poly->polygon_pnts))) {
      for (int i = 0; i < ws->count; i++) poly->polygon_pnts[i] = i;
      poly->polygon_pnts[ws->count] = 0;
    }
  }
  const double t = MODEL_SPACE_PNT_TOL;
  auto dist = [ws](int32_t i, int32_t j) { return mth_Distance(3, ws->points[i], ws->points[j]); };
  int k = 0;
  for (int g = 0, from = 0; !st && strips && g < groups; from = GroupEnd(ws, g++))
    for (int e = from; !st && e + 1 < GroupEnd(ws, g); e++) {
      const int32_t a = ws->edges[e][0], b = ws->edges[e][1];
      const int32_t c = ws->edges[e + 1][0], d = ws->edges[e + 1][1];
      gdx_polygon *poly = &ps->polygons[k++];
      /* A side that stepped alone leaves a triangle, whatever stands near
      ** what; a quadrilateral loses the corner of its shortest side, when
      ** that side is within the point tolerance.  Beside a pole a strip's
      ** rungs are shorter than the tolerance: a triangle taken for a
      ** quadrilateral with two corners meeting, or a quadrilateral cut at
      ** its rung instead of at the pole, went missing from the shell. */
      const double side[4] = {dist(a, b), dist(b, d), dist(d, c), dist(c, a)};
      int shortest = 0;
      for (int i = 1; i < 4; i++)
        if (side[i] < side[shortest]) shortest = i;
      if (c == a)
        st = SetPolygon(rec, poly, {b, d, c, b});
      else if (d == b)
        st = SetPolygon(rec, poly, {a, b, c, a});
      else if (!(side[shortest] <= t))
        st = SetPolygon(rec, poly, {a, b, d, c, a});
      else if (shortest == 0)
        st = SetPolygon(rec, poly, {a, d, c, a});
      else if (shortest == 1)
        st = SetPolygon(rec, poly, {a, b, c, a});
      else if (shortest == 2)
        st = SetPolygon(rec, poly, {a, b, d, a});
      else
        st = SetPolygon(rec, poly, {b, d, c, b});
    }
  return Finish(st, rec, out);
}

/* Run ends, edges and groups as the builders read them. */
MSG_ID CheckShape(gdx_approx_ws *ws) {
  if (ws->count > 0 &&
      (ws->run_count == 0 || ws->run_ends[ws->run_count - 1] != ws->count)) {
    MSG_ID st = gdx__EndApproxRun();
    if (st) return st;
    ws = gdx__approx_top;
  }
  for (int r = 0, prev = 0; r < ws->run_count; prev = ws->run_ends[r++])
    if (ws->run_ends[r] < prev || ws->run_ends[r] > ws->count) return Bad();
  for (int e = 0; e < ws->edge_count; e++)
    for (int k = 0; k < 2; k++)
      if (ws->edges[e][k] < 0 || ws->edges[e][k] >= ws->count) return Bad();
  for (int g = 0, prev = 0; g < ws->group_count; prev = ws->group_ends[g++])
    if (ws->group_ends[g] < prev || ws->group_ends[g] > ws->edge_count) return Bad();
  return 0;
}

}  // namespace

MSG_ID gdx__LinearApproxResult(int flags, int want_parms, int cbs, const double range[4],
                               MDA_PTR owner, int model, void **record) {
  *record = nullptr;
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->count < 1) return Bad();
  MSG_ID st = CheckShape(ws);
  if (st) return st;
  ws = gdx__approx_top;
  static const double unit[4] = {0.0, 1.0, 0.0, 1.0};
  const Shape s = {ws, flags, want_parms && ws->parms, range ? range : unit, owner, model};
  const int R = ws->run_count, E = ws->edge_count;

  if (R == 1) {
    if (E != 0) return MakePolyShell(s, false, record);
    return MakePolyline(s, ws->points, ws->count, SINGLE, record);
  }
  if (E <= 0) return MakeCurveMesh(s, record);
  if (flags & GDX_LINAPPROX_POLYGONS) {
    if ((st = gdx__SplitNonPlanarQuads(0))) return st;
    return MakePolyShell(s, true, record);
  }
  /* A grid of runs of one length is a rect mesh; other point sets with
  ** edges (and curve bounded surfaces) are facet shells. */
  const int nv = ws->run_ends[0];
  bool grid = !cbs && nv > 0;
  for (int r = 1; grid && r < R; r++) grid = ws->run_ends[r] - ws->run_ends[r - 1] == nv;
  if (grid) return MakeRectMesh(s, R, nv, record);
  return MakeFacetShell(s, record);
}

void gdx__DiscardLinApproxRecord(void *record) {
  if (!record) return;
  const gdx_header *h = (const gdx_header *)record;
  if (h->dtf == GDX_CURVE_MESH) {
    const gdx_curve_mesh *m = (const gdx_curve_mesh *)record;
    for (int i = 0; i < m->num_surf_curves; i++) {
      if (m->curves && !MDA_PTR_IS_NULL(m->curves[i])) mda_DeleteEntity(0, m->curves[i]);
      if (m->parm_curves && !MDA_PTR_IS_NULL(m->parm_curves[i]))
        mda_DeleteEntity(0, m->parm_curves[i]);
    }
  }
  mda_FreeMemory(0, record);
}

/* A stored result: the curve mesh first (it is the polylines' parent),
** then its polylines. */
static void gdx__DeleteStoredResult(MDA_PTR ptr) {
  void *rec;
  if (mda_LockEntity(0, ptr, &rec) != 0) return;
  int n = 0;
  MDA_PTR *children = nullptr;
  if (((const gdx_header *)rec)->dtf == GDX_CURVE_MESH) {
    const gdx_curve_mesh *m = (const gdx_curve_mesh *)rec;
    children = (MDA_PTR *)gdx__Calloc((size_t)m->num_surf_curves * 2, sizeof(MDA_PTR));
    for (int i = 0; children && i < m->num_surf_curves; i++) {
      if (m->curves) children[n++] = m->curves[i];
      if (m->parm_curves) children[n++] = m->parm_curves[i];
    }
  }
  mda_UnlockEntity(0, ptr);
  mda_DeleteEntity(0, ptr);
  for (int i = 0; i < n; i++)
    if (!MDA_PTR_IS_NULL(children[i])) mda_DeleteEntity(0, children[i]);
  gdx__Free(children);
}

void gdx__DiscardLinApproxResults(int store, int count, gdx_lin_result *results) {
  for (int i = 0; results && i < count; i++) {
    if (store)
      gdx__DeleteStoredResult(results[i].ptr);
    else
      gdx__DiscardLinApproxRecord(results[i].record);
  }
  gdx__Free(results);
}

/* Appends n results to the array of *count; NOMEMORY when it cannot grow. */
MSG_ID gdx__AppendLinApproxResults(gdx_lin_result **all, int *count, const gdx_lin_result *more,
                                 int n) {
  if (n <= 0) return 0;
  gdx_lin_result *grown =
      (gdx_lin_result *)gdx__Realloc(*all, sizeof(gdx_lin_result) * (size_t)(*count + n));
  if (!grown) return gdx__NoMemory();
  for (int i = 0; i < n; i++) grown[*count + i] = more[i];
  *all = grown;
  *count += n;
  return 0;
}

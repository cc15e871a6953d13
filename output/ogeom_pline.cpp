/*
** ogeom_pline.cpp -- POLYLINE and VERTEX defaults, vertices appended to a
** polyline under construction, the ARC and SOLID records of the arrow
** routines, and the polylines that stand for wide lines, arcs, circles
** and break lines.
*/
#include "output/txlo_geom_int.h"

#include <array>
#include <cmath>
#include <vector>

#include "translator/txl.h"

void txlo_InitPolylineFields(txl_PolylineRec *p)
{
  p->elev_point[0] = p->elev_point[1] = p->elev_point[2] = 0.0;
  p->start_width = p->end_width = 0.0;
  p->m_count = p->n_count = p->m_density = p->n_density = 0;
  p->vertices_follow = 1;
  p->closed = p->closed_n = 0;
  p->curve_order = 0;
  p->ltype_gen = 0;
  p->vertex_count = 0;
  p->vertices = nullptr;
}

void txlo_InitVertexFields(txl_VertexRec *v)
{
  v->location[0] = v->location[1] = v->location[2] = 0.0;
  v->start_width = v->end_width = -1.0;   /* not given */
  v->bulge = 0.0;
  v->flags = 0;
  v->tangent = 0.0;
}

int32_t txlo_ChainPiece(int32_t n, int32_t first)
{
  return n - first < TXLO_CHAIN_POINTS ? n - first : TXLO_CHAIN_POINTS;
}

/* Makes room for slot in the vertex array, growing it to `want` slots. */
static MSG_ID txlo__GrowVertices(txl_PolylineRec *p, int32_t want)
{
  MSG_ID st;
  uint32_t bytes = (uint32_t)want * (uint32_t)sizeof(MDA_PTR);
  if (!p->vertices)
    st = mda_AllocMemory(0, p, bytes, &p->vertices);
  else
    st = mda_ReallocMemory(0, p, p->vertices, bytes, &p->vertices);
  return st;
}

/* A new VERTEX with the defaults and the polyline's header, pointer taken;
** its pointer in *out.  0 or the entity database's status. */
static MSG_ID txlo__PolylineVertex(const txl_PolylineRec *p, const double point[3],
                                   double width, double bulge, int32_t flags, double tangent,
                                   MDA_PTR *out)
{
  void *data = nullptr;
  MSG_ID st = mda_NewRecord(0, txlo_Context.drawing_model, TXL_RT(TXL_FAM_VERTEX, 0), &data);
  if (st) return st;
  txl_VertexRec *v = (txl_VertexRec *)data;
  txl_InitVertexRec(v);
  txlo_InitVertexFields(v);
  v->p.eh = p->p.eh;
  memcpy(v->location, point, sizeof v->location);
  v->start_width = v->end_width = width;
  v->bulge = bulge;
  v->flags = flags;
  v->tangent = tangent;
  st = mda_CreatePointer(0, v, out);
  if (st) mda_FreeMemory(0, v);
  return st;
}

void txlo_AppendVertex(const double point[3], double width, double bulge, int32_t vertex_flags,
                       double tangent, int32_t slot, txl_PolylineRec *pline, MSG_ID *status)
{
  MSG_ID st = 0;
  if (slot < 0) st = MDA_INVALID_ARG;
  if (st == 0 && slot >= pline->vertex_count) {
    st = txlo__GrowVertices(pline, slot + 1);
    if (st == 0) pline->vertex_count = slot + 1;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if (st == 0)
    st = txlo__PolylineVertex(pline, point, width, bulge, vertex_flags, tangent, &ptr);
  if (st == 0) pline->vertices[slot] = ptr;
  if (st) {
    if (*status != 1) txlo__PrintFailure(st);
    *status = 1;
  }
}

MSG_ID txlo_AppendPointVertex(double x, double y, int32_t *capacity, txl_PolylineRec *pline)
{
  MSG_ID st = 0;
  if (*capacity <= pline->vertex_count) {
    st = txlo__GrowVertices(pline, *capacity + 50);
    if (st == 0) *capacity += 50;
  }
  double point[3] = {x, y, 0.0};
  MDA_PTR ptr = MDA_NULL_PTR;
  if (st == 0) st = txlo__PolylineVertex(pline, point, -1.0, 0.0, 0, 0.0, &ptr);
  if (st) return txlo__DbFailure(st);
  pline->vertices[pline->vertex_count++] = ptr;
  return 0;
}

/* ARC and SOLID of the arrow routines: header from the element's current
** header set; joined to the made-records list. */
static txl_EntityPrefix *txlo__ArrowRecord(int family, MSG_ID *status)
{
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(family, 0), &data);
  if (*status) return nullptr;
  return (txl_EntityPrefix *)data;
}

static void txlo__ArrowHeader(txl_EntityHeader *eh)
{
  MSG_ID st = 0;
  txlo_ResetEntityHeader(eh, &st);
  eh->colour = txlo_HeaderColour;
  memcpy(eh->layer, txlo_HeaderLayer, TXLO_LAYER_LEN);
  memcpy(eh->ltype, txlo_HeaderLineType, TXLO_LAYER_LEN);
}

void txlo_AddArcRecord(const double centre[3], double radius, double start, double end,
                       MSG_ID *status)
{
  txl_ArcRec *a = (txl_ArcRec *)txlo__ArrowRecord(TXL_FAM_ARC, status);
  if (!a) return;
  txl_InitArcRec(a);
  txlo__ArrowHeader(&a->p.eh);
  a->centre[0] = centre[0];
  a->centre[1] = centre[1];
  txl_ScaleToUnits(2, a->centre);
  a->centre[2] = 0.0;
  a->radius = radius;
  a->start_angle = start;
  a->end_angle = end;
  *status = txlo__Publish(a, &txlo_MadeRecords, nullptr);
}

void txlo_AddSolidRecord(const double corners[3][3], MSG_ID *status)
{
  txl_SolidRec *s = (txl_SolidRec *)txlo__ArrowRecord(TXL_FAM_SOLID, status);
  if (!s) return;
  txl_InitSolidRec(s);
  txlo__ArrowHeader(&s->p.eh);
  for (int i = 0; i < 4; i++) {
    const double *c = corners[i < 3 ? i : 2];
    s->corner[i][0] = c[0];
    s->corner[i][1] = c[1];
    txl_ScaleToUnits(2, s->corner[i]);
    s->corner[i][2] = 0.0;
  }
  *status = txlo__Publish(s, &txlo_MadeRecords, nullptr);
}

/* ---- Polylines standing for wide and break-line geometry ---------------- */

/* A POLYLINE with the defaults and a copy of the source header. */
static txl_PolylineRec *txlo__NewPolyline(const txl_EntityHeader *eh, MSG_ID *st)
{
  void *data = nullptr;
  *st = mda_NewRecord(0, txlo_Context.drawing_model, TXL_RT(TXL_FAM_POLYLINE, 0), &data);
  if (*st) return nullptr;
  txl_PolylineRec *p = (txl_PolylineRec *)data;
  txl_InitPolylineRec(p);
  txlo_InitPolylineFields(p);
  p->p.eh = *eh;
  return p;
}

/* Deletes the vertices of a polyline that will not be published and
** frees it. */
static void txlo__DiscardPolyline(txl_PolylineRec *p)
{
  int bad = 0;
  for (int32_t i = 0; p->vertices && i < p->vertex_count; i++)
    if (!MDA_PTR_IS_NULL(p->vertices[i]) && mda_DeleteEntity(0, p->vertices[i])) bad = 1;
  if (mda_FreeMemory(0, p)) bad = 1;
  if (bad) msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/ogeom_pline", __LINE__);
}

/* Pointer into the list, or the whole polyline discarded. */
static void txlo__FinishWide(txl_PolylineRec *p, txlo_Records *list, MSG_ID *status)
{
  if (*status == 0) {
    MDA_PTR ptr = MDA_NULL_PTR;
    MSG_ID st = mda_CreatePointer(0, p, &ptr);
    if (st == 0) {
      if (txlo_AppendRecord(list, ptr)) *status = 1;
      return;
    }
    txlo__PrintFailure(st);
    *status = 1;
  }
  txlo__DiscardPolyline(p);
}

typedef struct txlo_WideVertex {
  double point[3];
  double bulge;
} txlo_WideVertex;

static void txlo__WidePolyline(const txl_EntityHeader *eh, const double elev[3], int32_t n,
                               const txlo_WideVertex *v, double width, txlo_Records *list,
                               MSG_ID *status)
{
  MSG_ID st = 0;
  *status = 0;
  txl_PolylineRec *p = txlo__NewPolyline(eh, &st);
  if (!p) {
    txlo__PrintFailure(st);
    *status = 1;
    return;
  }
  if (elev) memcpy(p->elev_point, elev, sizeof p->elev_point);
  p->start_width = p->end_width = width;
  for (int32_t i = 0; i < n && *status == 0; i++)
    txlo_AppendVertex(v[i].point, width, v[i].bulge, 0, 0.0, i, p, status);
  txlo__FinishWide(p, list, status);
}

void txlo_WideLinePolyline(const txl_LineRec *line, txlo_Records *list, double width,
                           MSG_ID *status)
{
  txlo_WideVertex v[2] = {{{line->start[0], line->start[1], line->start[2]}, 0.0},
                          {{line->end[0], line->end[1], line->end[2]}, 0.0}};
  txlo__WidePolyline(&line->p.eh, nullptr, 2, v, width, list, status);
}

void txlo_WideArcPolyline(const txl_ArcRec *arc, txlo_Records *list, double width,
                          MSG_ID *status)
{
  const double two_pi = 2.0 * std::numbers::pi;
  double a1 = arc->start_angle * TXLO_RAD_PER_DEG;
  double a2 = arc->end_angle * TXLO_RAD_PER_DEG;
  /* An arc that crosses 0 degrees has its end below its start; the ARC
  ** record means the counter-clockwise sweep, which lies in (0, 2 pi]. */
  double sweep = std::fmod(a2 - a1, two_pi);
  if (!(sweep > 0.0)) sweep += two_pi;
  if (!std::isfinite(sweep)) sweep = two_pi;
  double b = std::tan(sweep / 4.0);
  double cx = arc->centre[0], cy = arc->centre[1], r = arc->radius;
  txlo_WideVertex v[2] = {{{cx + r * std::cos(a1), cy + r * std::sin(a1), 0.0}, b},
                          {{cx + r * std::cos(a2), cy + r * std::sin(a2), 0.0}, b}};
  double elev[3] = {cx, cy, 0.0};
  txlo__WidePolyline(&arc->p.eh, elev, 2, v, width, list, status);
}

void txlo_WideCirclePolyline(const txl_CircleRec *circle, txlo_Records *list, double width,
                             MSG_ID *status)
{
  double cx = circle->centre[0], cy = circle->centre[1], cz = circle->centre[2];
  double r = circle->radius;
  txlo_WideVertex v[3] = {{{cx + r, cy, cz}, 1.0}, {{cx - r, cy, cz}, 1.0}, {{cx + r, cy, cz}, 1.0}};
  double elev[3] = {cx, cy, 0.0};
  txlo__WidePolyline(&circle->p.eh, elev, 3, v, width, list, status);
}

/* Phase lengths of the zig-zag per unit u: straight, straight, zig-zag. */
#define TXLO_BREAK_PITCH 3.1438

/* A POLYLINE like the break line's through points[first ..
** first + m - 1], appended to list.  0 or TXLO_ST_DATABASE (printed). */
static MSG_ID txlo__BreakPiece(const txl_EntityHeader *eh, const std::vector<std::array<double, 2>> &points,
                               size_t first, int32_t m, txlo_Records *list)
{
  MSG_ID st = 0;
  txl_PolylineRec *p = txlo__NewPolyline(eh, &st);
  if (!p) return txlo__DbFailure(st);
  int32_t capacity = 0;
  for (int32_t i = 0; i < m && st == 0; i++)
    st = txlo_AppendPointVertex(points[first + (size_t)i][0], points[first + (size_t)i][1],
                                &capacity, p);
  if (st) {
    /* txlo_AppendPointVertex reported the failure. */
    txlo__DiscardPolyline(p);
    return TXLO_ST_DATABASE;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  st = mda_CreatePointer(0, p, &ptr);
  if (st) {
    txlo__DiscardPolyline(p);
    return txlo__DbFailure(st);
  }
  return txlo_AppendRecord(list, ptr);
}

void txlo_BreakLinePolyline(const txl_LineRec *line, txlo_Records *list, MSG_ID *status)
{
  *status = 0;
  const double *p0 = line->start, *p1 = line->end;
  double dx3 = p1[0] - p0[0], dy3 = p1[1] - p0[1], dz3 = p1[2] - p0[2];
  double L = std::sqrt(dx3 * dx3 + dy3 * dy3 + dz3 * dz3);
  double n = 3.0 * std::floor(L / TXLO_BREAK_PITCH);
  if (!(n >= 3.0)) n = 3.0;
  if (n > 101.0) n = 101.0;
  double u = L / (n * TXLO_BREAK_PITCH);
  double dx = L > 0.0 ? dx3 / L : 0.0, dy = L > 0.0 ? dy3 / L : 0.0;
  const double phase[3] = {1.4991 * u, 2.7897 * u, 0.2595 * u};

  std::vector<std::array<double, 2>> points;
  double P[2] = {p0[0], p0[1]}, R = L;
  /* 0, 2, 1, 2, 1, 2, ... until the walk reaches p1; every phase has a
  ** positive length unless the line has none, so the walk ends. */
  for (int step = 0; step < 4096; step++) {
    int which = step == 0 ? 0 : (step % 2 == 1 ? 2 : 1);
    double s = phase[which];
    double Q[2];
    int last = 0;
    if (s < R) {
      Q[0] = P[0] + s * dx;
      Q[1] = P[1] + s * dy;
      R -= s;
    } else {
      Q[0] = p1[0];
      Q[1] = p1[1];
      last = 1;
    }
    if (which != 2) {
      points.push_back({P[0], P[1]});
      points.push_back({Q[0], Q[1]});
    } else {
      points.push_back({P[0] + s * (0.25 * dx - 0.75 * dy), P[1] + s * (0.75 * dx + 0.25 * dy)});
      points.push_back({P[0] + s * (0.75 * dx + 0.75 * dy), P[1] + s * (0.75 * dy - 0.75 * dx)});
    }
    P[0] = Q[0];
    P[1] = Q[1];
    if (last) break;
  }
  /* A long line's zig-zags pass the vertices a POLYLINE holds: it goes
  ** out in the pieces the input files. */
  const int32_t count = (int32_t)points.size();
  for (int32_t first = 0, m = 0; first + 1 < count && *status == 0; first += m - 1) {
    m = txlo_ChainPiece(count, first);
    *status = txlo__BreakPiece(&line->p.eh, points, (size_t)first, m, list);
  }
}

/*
** ogeom_basic.cpp -- element handlers of the plain geometry: points,
** lines, multilines, circles and arcs, rectangles and dots.  Each reads
** its element, takes layer, line type and colour by the policy, scales
** the geometry into drawing units and builds its records; a wide or
** break-line look becomes a polyline.
*/
#include "output/txlo_geom_int.h"

#include <cmath>
#include <vector>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_arc.h"
#include "translator/txl_options.h"

/* Element data of one handler call, read and checked.  The words are the
** access library's element buffer: valid until the next element is read,
** and only read here, which lets the library clear no more of it than an
** element used. */
typedef struct txlo_Element {
  const int32_t *data;
  int32_t attr;   /* 0-based start of part 1 */
  int32_t geom;   /* 0-based start of part 2 */
} txlo_Element;

/* Reads the element with the handler's call-site code; part 1 must hold
** attr_words words and part 2 geom_words.  0 or 10. */
static MSG_ID txlo__ReadElement(int32_t space, int32_t element, int32_t call, int32_t attr_words,
                                int32_t geom_words, txlo_Element *e)
{
  int32_t *words = zvacc_ElementBuffer();
  e->data = words;
  int32_t itype = 0;
  int32_t mode = txl_Options.element_mode ? txl_Options.element_mode : 1;
  if (txlo_GetElement(mode, space, element, &itype, words, call) != 0)
    return TXLO_ST_ACCESS;
  e->attr = attr_words ? txlo_ElementPart(e->data, 1, attr_words) : 0;
  e->geom = txlo_ElementPart(e->data, 2, geom_words);
  if (e->attr < 0 || e->geom < 0) return TXLO_ST_ACCESS;
  return 0;
}

static double txlo__Real(const txlo_Element *e, int32_t index)
{
  float f;
  memcpy(&f, &e->data[(size_t)index], sizeof f);
  return (double)f;
}

/* View scale, then drawing units. */
static void txlo__Scale(int32_t n, double *values)
{
  txlo_ApplyViewScale(n, values);
  txl_ScaleToUnits(n, values);
}

/* Line style, pen and width of a line, multiline or circle. */
static MSG_ID txlo__Attributes(const txlo_Element *e, txlo_Attributes *a)
{
  MSG_ID st = 0;
  txlo_ReadPenAttributes(1, e->attr, e->data, a, &st);
  if (st) return st;
  txlo_ApplyPenOverride(a, &st);
  return st;
}

static int txlo__WideLines(void)
{
  return txl_Options.widelines != 0;
}

/* A detail's pivot, or its lever: the two points the input direction
** gives every block it makes a detail of.  The detail's first pivot is its
** block's base point (a ditto places the pivot where an INSERT places the
** base point), and the input direction makes the lever one unit along x
** from it again.  Written as POINTs they would come back beside the two
** it makes, and a drawing would grow on every trip. */
static int txlo__ImpliedByBlock(int32_t space, int32_t element, const txlo_Element *e)
{
  if (!txlo_InDetailBlock()) return 0;
  const int32_t itype = ZV_biityp(space, element);
  float at[2];
  memcpy(at, &e->data[(size_t)e->geom], sizeof at);
  if (itype == 120) return txlo_DetailLeverImplied(at);
  if (itype != 110) return 0;
  double base[2] = {at[0], at[1]};
  txlo__Scale(2, base);
  return txlo_TakeDetailPivot(at, base);
}

void txlo_OutPoint(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_Element e;
  *status = txlo__ReadElement(*space, *element, 1, 8, 2, &e);
  if (*status) return;
  if (txlo__ImpliedByBlock(*space, *element, &e)) {
    /* Its look goes with the block, where the input direction finds it. */
    txlo_Attributes a;
    if (ZV_biityp(*space, *element) == 110 && txlo__Attributes(&e, &a) == 0)
      txlo_DetailBlockLooksLike(a.line_style, a.pen);
    return;
  }
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_POINT, 0), &data);
  if (*status) return;
  txl_PointRec *p = (txl_PointRec *)data;
  txl_InitPointRec(p);
  txlo__FillHeader(&p->p.eh, 0, 0);
  p->location[0] = txlo__Real(&e, e.geom);
  p->location[1] = txlo__Real(&e, e.geom + 1);
  txlo__Scale(2, p->location);
  p->location[2] = 0.0;
  p->xangle = 0.0;
  *status = txlo__Publish(p, records, nullptr);
}

void txlo_OutLine(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_Element e;
  txlo_Attributes a;
  *status = txlo__ReadElement(*space, *element, 200, 8, 4, &e);
  if (*status == 0) *status = txlo__Attributes(&e, &a);
  if (*status) return;
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_LINE, 0), &data);
  if (*status) return;
  txl_LineRec *l = (txl_LineRec *)data;
  txl_InitLineRec(l);
  txlo__FillHeader(&l->p.eh, a.line_style, a.pen);
  double v[4];
  for (int i = 0; i < 4; i++) v[i] = txlo__Real(&e, e.geom + i);
  txlo__Scale(4, v);
  l->start[0] = v[0];
  l->start[1] = v[1];
  l->end[0] = v[2];
  l->end[1] = v[3];
  l->start[2] = l->end[2] = 0.0;

  /* The break-line look wins over the width: one polyline, and the LINE
  ** it was made from is freed exactly once. */
  if (a.line_style == 40 || (a.width != 0.0 && txlo__WideLines())) {
    if (a.line_style == 40)
      txlo_BreakLinePolyline(l, records, status);
    else
      txlo_WideLinePolyline(l, records, a.width, status);
    if (*status) *status = TXLO_ST_DATABASE;
    MSG_ID st = mda_FreeMemory(0, l);
    if (st && *status == 0) *status = txlo__DbFailure(st);
    return;
  }
  *status = txlo__Publish(l, records, nullptr);
}

/* A VERTEX at (x, y, 0) with the polyline's header; its pointer in out. */
static MSG_ID txlo__Vertex(const txl_PolylineRec *pl, double x, double y, double width,
                           double bulge, MDA_PTR *out)
{
  void *data = nullptr;
  MSG_ID st = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_VERTEX, 0), &data);
  if (st) return st;
  txl_VertexRec *v = (txl_VertexRec *)data;
  txl_InitVertexRec(v);
  txlo_InitVertexFields(v);
  v->p.eh = pl->p.eh;
  v->location[0] = x;
  v->location[1] = y;
  v->location[2] = 0.0;
  if (width >= 0.0) v->start_width = v->end_width = width;
  v->bulge = bulge;
  return txlo__Publish(v, nullptr, out);
}

/* A POLYLINE of the handler with its defaults and room for n vertices. */
static txl_PolylineRec *txlo__Polyline(int32_t style, int32_t pen, int32_t n, MSG_ID *status)
{
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_POLYLINE, 0), &data);
  if (*status) return nullptr;
  txl_PolylineRec *p = (txl_PolylineRec *)data;
  txl_InitPolylineRec(p);
  txlo_InitPolylineFields(p);
  txlo__FillHeader(&p->p.eh, style, pen);
  MSG_ID st = mda_AllocMemory(0, p, (uint32_t)n * (uint32_t)sizeof(MDA_PTR), &p->vertices);
  if (st) {
    mda_FreeMemory(0, p);
    *status = txlo__DbFailure(st);
    return nullptr;
  }
  p->vertex_count = n;
  return p;
}

/* Vertices at the points (x, y), width and bulge each; then the
** polyline's pointer into records.  A failure keeps what was made (it is
** in the drawing database already) and frees the unpublished polyline. */
static void txlo__FinishPolyline(txl_PolylineRec *p, const double (*pts)[2], double width,
                                 double bulge, txlo_Records *records, MSG_ID *status)
{
  for (int32_t i = 0; i < p->vertex_count && *status == 0; i++)
    *status = txlo__Vertex(p, pts[i][0], pts[i][1], width, bulge, &p->vertices[i]);
  if (*status) {
    mda_FreeMemory(0, p);
    return;
  }
  *status = txlo__Publish(p, records, nullptr);
}

/* A filled polygon: 3 or 4 corners and the first again, written as one
** SOLID (the drawing format takes a quadrilateral's corners crosswise: 1,
** 2, 4, 3; a triangle repeats its third).  False when the points are not
** such a polygon. */
static bool txlo__FilledPolygon(const txlo_Attributes *a, const std::vector<double> &pts, int32_t n,
                                txlo_Records *records, MSG_ID *status)
{
  if (n != 4 && n != 5) return false;
  const double *first = &pts[0], *last = &pts[(size_t)(n - 1) * 2];
  if (txl_DiffersBeyondTol(txlo_Context.point_tol, 2, first, last)) return false;
  static const int order[2][4] = {{0, 1, 2, 2}, {0, 1, 3, 2}};
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_SOLID, 0), &data);
  if (*status) return true;
  txl_SolidRec *s = (txl_SolidRec *)data;
  txl_InitSolidRec(s);
  txlo__FillHeader(&s->p.eh, a->line_style, a->pen);
  for (int i = 0; i < 4; i++) {
    const int at = order[n - 4][i];
    s->corner[i][0] = pts[(size_t)at * 2];
    s->corner[i][1] = pts[(size_t)at * 2 + 1];
    s->corner[i][2] = 0.0;
  }
  *status = txlo__Publish(s, records, nullptr);
  return true;
}

void txlo_OutMultiline(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_Element e;
  txlo_Attributes a;
  *status = txlo__ReadElement(*space, *element, 136, 8, 2, &e);
  if (*status == 0) *status = txlo__Attributes(&e, &a);
  if (*status) return;
  int32_t n = txlo_ElementCount(e.data, e.geom, 2, 2, ZV_MAX_ELEMENT_WORDS / 2);
  if (n < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  if (n <= 1) return;   /* nothing to draw, and nothing to say */
  std::vector<double> pts((size_t)n * 2);
  for (int32_t i = 0; i < n; i++) {
    pts[(size_t)i * 2] = txlo__Real(&e, e.geom + 2 + 2 * i);
    pts[(size_t)i * 2 + 1] = txlo__Real(&e, e.geom + 3 + 2 * i);
  }
  txlo__Scale(2 * n, pts.data());
  /* Word k + 1 marks a filled polygon (a dimension's arrowhead). */
  if (e.data[(size_t)e.geom + 1] == 1 && txlo__FilledPolygon(&a, pts, n, records, status)) return;
  /* A multiline of more points than a POLYLINE holds (one the neutral
  ** file's reader made) goes out in the pieces the input would cut it
  ** into.  Only a whole one whose last point is its first, the very same
  ** point (as the input files a closed POLYLINE), is closed: by its flag,
  ** its last point left out, which the input puts back.  Ends that only
  ** lie near each other stay an open chain, so a drawing's open POLYLINE
  ** is written open, and a chain is written alike on every trip. */
  const bool ring = n > 2 && n <= TXLO_CHAIN_POINTS && pts[0] == pts[(size_t)(n - 1) * 2] &&
                    pts[1] == pts[(size_t)(n - 1) * 2 + 1];
  double width = a.width != 0.0 && txlo__WideLines() ? a.width : -1.0;
  for (int32_t from = 0, m = 0; from + 1 < n && *status == 0; from += m - 1) {
    m = txlo_ChainPiece(n, from);
    txl_PolylineRec *p = txlo__Polyline(a.line_style, a.pen, ring ? m - 1 : m, status);
    if (!p) return;
    p->start_width = p->end_width = a.width;
    p->closed = ring ? 1 : 0;
    txlo__FinishPolyline(p, (const double (*)[2])&pts[(size_t)from * 2], width, 0.0, records,
                         status);
  }
}

void txlo_OutCircle(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_Element e;
  txlo_Attributes a;
  *status = txlo__ReadElement(*space, *element, 1, 8, 5, &e);
  if (*status == 0) *status = txlo__Attributes(&e, &a);
  if (*status) return;
  double v[3] = {txlo__Real(&e, e.geom), txlo__Real(&e, e.geom + 1), txlo__Real(&e, e.geom + 2)};
  txlo__Scale(3, v);
  /* The degrees the input direction gives the same floats back from. */
  double s = txl_ArcDegrees((float)txlo__Real(&e, e.geom + 3));
  double t = txl_ArcDegrees((float)txlo__Real(&e, e.geom + 4));
  double tol = txlo_Context.point_tol;
  int full = (txlo_WithinTol(s, 0.0, tol) && txlo_WithinTol(t, 360.0, tol)) ||
             txlo_WithinTol(t - s, 360.0, tol);
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model,
                            TXL_RT(full ? TXL_FAM_CIRCLE : TXL_FAM_ARC, 0), &data);
  if (*status) return;
  int wide = a.width != 0.0 && txlo__WideLines();
  if (full) {
    txl_CircleRec *c = (txl_CircleRec *)data;
    txl_InitCircleRec(c);
    txlo__FillHeader(&c->p.eh, a.line_style, a.pen);
    c->centre[0] = v[0];
    c->centre[1] = v[1];
    c->centre[2] = 0.0;
    c->radius = v[2];
    if (wide) txlo_WideCirclePolyline(c, records, a.width, status);
  } else {
    txl_ArcRec *c = (txl_ArcRec *)data;
    txl_InitArcRec(c);
    txlo__FillHeader(&c->p.eh, a.line_style, a.pen);
    c->centre[0] = v[0];
    c->centre[1] = v[1];
    c->centre[2] = 0.0;
    c->radius = v[2];
    c->start_angle = s;
    c->end_angle = t;
    if (wide) txlo_WideArcPolyline(c, records, a.width, status);
  }
  if (wide) {
    if (*status) *status = TXLO_ST_DATABASE;
    MSG_ID st = mda_FreeMemory(0, data);
    if (st && *status == 0) *status = txlo__DbFailure(st);
    return;
  }
  *status = txlo__Publish(data, records, nullptr);
}

/* Pen of a rectangle or dot: the third word of part 1. */
static int32_t txlo__PenWord(const txlo_Element *e)
{
  return e->data[(size_t)e->attr + 2];
}

void txlo_OutRectangle(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_Element e;
  *status = txlo__ReadElement(*space, *element, 1, 3, 6, &e);
  if (*status) return;
  int32_t pen = txlo__PenWord(&e);
  int32_t fill = e.data[(size_t)e.geom + 5];
  if (fill != 0 && fill != 1) return;
  double v[4];
  for (int i = 0; i < 4; i++) v[i] = txlo__Real(&e, e.geom + i);
  txlo__Scale(4, v);
  double x = v[0], y = v[1], w = v[2] / 2.0, h = v[3] / 2.0;
  const double c[5][2] = {{x - w, y - h}, {x + w, y - h}, {x + w, y + h}, {x - w, y + h}, {x - w, y - h}};
  if (fill == 0) {
    txl_PolylineRec *p = txlo__Polyline(0, pen, 5, status);
    if (!p) return;
    p->closed = 1;
    txlo__FinishPolyline(p, c, -1.0, 0.0, records, status);
    return;
  }
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_SOLID, 0), &data);
  if (*status) return;
  txl_SolidRec *s = (txl_SolidRec *)data;
  txl_InitSolidRec(s);
  txlo__FillHeader(&s->p.eh, 0, pen);
  /* The drawing format takes the corners crosswise: 1, 2, 4, 3. */
  const int order[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; i++) {
    s->corner[i][0] = c[order[i]][0];
    s->corner[i][1] = c[order[i]][1];
    s->corner[i][2] = 0.0;
  }
  *status = txlo__Publish(s, records, nullptr);
}

void txlo_OutDot(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_Element e;
  *status = txlo__ReadElement(*space, *element, 1, 3, 4, &e);
  if (*status) return;
  int32_t pen = txlo__PenWord(&e);
  int32_t fill = e.data[(size_t)e.geom + 3];
  if (fill != 0 && fill != 1) return;
  double v[3] = {txlo__Real(&e, e.geom), txlo__Real(&e, e.geom + 1), txlo__Real(&e, e.geom + 2)};
  txlo__Scale(3, v);
  double x = v[0], y = v[1], r = v[2];
  if (fill == 0) {
    void *data = nullptr;
    *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_CIRCLE, 0), &data);
    if (*status) return;
    txl_CircleRec *c = (txl_CircleRec *)data;
    txl_InitCircleRec(c);
    txlo__FillHeader(&c->p.eh, 0, pen);
    c->centre[0] = x;
    c->centre[1] = y;
    c->centre[2] = 0.0;
    c->radius = r;
    *status = txlo__Publish(c, records, nullptr);
    return;
  }
  /* Two half circles of centre-line radius r/2 drawn r wide: a disc. */
  txl_PolylineRec *p = txlo__Polyline(0, pen, 3, status);
  if (!p) return;
  p->elev_point[0] = x + r;
  p->elev_point[1] = y - 1.0;
  p->elev_point[2] = 0.0;
  p->start_width = p->end_width = r;
  p->closed = 1;
  const double pts[3][2] = {{x + r / 2.0, y}, {x - r / 2.0, y}, {x + r / 2.0, y}};
  txlo__FinishPolyline(p, pts, -1.0, 1.0, records, status);
}

void txlo_RegisterGeomHandlers(void)
{
  txlo_SetHandler(100, txlo_OutPoint);
  txlo_SetHandler(110, txlo_OutPoint);
  txlo_SetHandler(120, txlo_OutPoint);
  txlo_SetHandler(200, txlo_OutLine);
  txlo_SetHandler(210, txlo_OutMultiline);
  txlo_SetHandler(300, txlo_OutCircle);
  txlo_SetHandler(1200, txlo_OutDot);
  txlo_SetHandler(1210, txlo_OutRectangle);
}

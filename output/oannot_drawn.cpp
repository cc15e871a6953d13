/*
** oannot_drawn.cpp -- the drawn symbols: the section arrow (a filled head
** and a shaft), the rivet (a cross of two lines) and the triangle (a
** closed polyline or a filled SOLID), built from their point, size and
** angle straight into the handler's record list.
*/
#include "output/txlo_annot.h"

#include <cmath>
#include <initializer_list>

#include "output/txlo_geom_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

#define TXLO_UNSUPPORTED TXLO_ID(30)

/* The element's geometry (n values from the start of part 2, widened; the
** part holds at least `need` words) and its header: line type 0 and the
** pen of the attribute part.  0 or 10. */
static MSG_ID txlo__ReadDrawn(int32_t space, int32_t element, int32_t n, int32_t need,
                              double *values, txl_EntityHeader *header, int32_t *itype,
                              const int32_t **geometry)
{
  int32_t *words = zvacc_ElementBuffer();
  int32_t mode = txl_Options.element_mode ? txl_Options.element_mode : 1;
  *itype = 0;
  if (txlo_GetElement(mode, space, element, itype, words, 1) != 0) return TXLO_ST_ACCESS;
  int32_t attr = txlo_ElementPart(words, 1, 3);
  int32_t geom = txlo_ElementPart(words, 2, need);
  if (attr < 0 || geom < 0) return TXLO_ST_ACCESS;
  for (int32_t i = 0; i < n; i++) {
    float f;
    memcpy(&f, words + geom + i, sizeof f);
    values[i] = f;
  }
  txlo__FillHeader(header, 0, words[attr + 2]);
  if (geometry) *geometry = words + geom;
  return 0;
}

/* 0, or 10 when one of the values is not finite. */
static MSG_ID txlo__Finite(std::initializer_list<double> values)
{
  for (double v : values)
    if (!std::isfinite(v)) {
      txlo_NoteAccess("a value of the geometry is not a finite number");
      return TXLO_ST_ACCESS;
    }
  return 0;
}

/* View scale, then output units. */
static void txlo__Scale(int32_t n, double *v)
{
  txlo_ApplyViewScale(n, v);
  txl_ScaleToUnits(n, v);
}

static void txlo__NewLine(const txl_EntityHeader *eh, const double a[2], const double b[2],
                          txlo_Records *records, MSG_ID *status)
{
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_LINE, 0), &data);
  if (*status) return;
  txl_LineRec *l = (txl_LineRec *)data;
  txl_InitLineRec(l);
  l->p.eh = *eh;
  l->start[0] = a[0];
  l->start[1] = a[1];
  l->end[0] = b[0];
  l->end[1] = b[1];
  l->start[2] = l->end[2] = 0.0;
  *status = txlo__Publish(l, records, nullptr);
}

static void txlo__NewSolid(const txl_EntityHeader *eh, const double c0[2], const double c1[2],
                           const double c2[2], txlo_Records *records, MSG_ID *status)
{
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_SOLID, 0), &data);
  if (*status) return;
  txl_SolidRec *s = (txl_SolidRec *)data;
  txl_InitSolidRec(s);
  s->p.eh = *eh;
  const double *c[4] = {c0, c1, c2, c2};
  for (int i = 0; i < 4; i++) {
    s->corner[i][0] = c[i][0];
    s->corner[i][1] = c[i][1];
    s->corner[i][2] = 0.0;
  }
  *status = txlo__Publish(s, records, nullptr);
}

void txlo_OutSectionArrow(int32_t *space, int32_t *element, txlo_Records *records,
                          MSG_ID *status)
{
  double v[8];
  txl_EntityHeader eh;
  int32_t itype = 0;
  *status = txlo__ReadDrawn(*space, *element, 8, 8, v, &eh, &itype, nullptr);
  if (*status == 0) *status = txlo__Finite({v[2], v[4], v[6], v[7]});
  if (*status) return;
  double s = v[2], point[2] = {v[6], v[7]};
  txlo__Scale(1, &s);
  txlo__Scale(2, point);
  double a = v[4] * TXLO_DEG_PER_RAD;
  double c0[2], c1[2], c2[2], end[2];
  txl_PolarPoint(point, a + 11.0, s * 0.5, c0);
  txl_PolarPoint(point, a - 11.0, s * 0.5, c1);
  txl_PolarPoint(point, a, s, c2);
  txl_PolarPoint(point, a, s / 2.0, end);
  txlo__NewSolid(&eh, c0, c1, c2, records, status);
  if (*status == 0) txlo__NewLine(&eh, point, end, records, status);
}

void txlo_OutRivet(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  double v[4];
  txl_EntityHeader eh;
  int32_t itype = 0;
  *status = txlo__ReadDrawn(*space, *element, 4, 4, v, &eh, &itype, nullptr);
  if (*status == 0) *status = txlo__Finite({v[0], v[1], v[2], v[3]});
  if (*status) return;
  double m[2] = {v[0], v[1]}, r = v[2] * 0.5;
  txlo__Scale(2, m);
  txlo__Scale(1, &r);
  double a = v[3] * TXLO_DEG_PER_RAD;
  double p[4][2];
  txl_PolarPoint(m, a + 180.0, r, p[0]);
  txl_PolarPoint(m, a, r, p[1]);
  txl_PolarPoint(m, a + 90.0, r, p[2]);
  txl_PolarPoint(m, a + 270.0, r, p[3]);
  txlo__NewLine(&eh, p[0], p[1], records, status);
  if (*status == 0) txlo__NewLine(&eh, p[2], p[3], records, status);
}

/* The closed outline P0 P1 P2 P0: one POLYLINE and its four VERTEX
** records, made together or not at all. */
static void txlo__TriangleOutline(const txl_EntityHeader *eh, const double (*corner)[2],
                                  txlo_Records *records, MSG_ID *status)
{
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_POLYLINE, 0), &data);
  if (*status) return;
  txl_PolylineRec *p = (txl_PolylineRec *)data;
  txl_InitPolylineRec(p);
  txlo_InitPolylineFields(p);
  p->p.eh = *eh;
  p->closed = 1;
  MSG_ID st = 0;
  for (int32_t i = 0; i < 4 && st == 0; i++) {
    const double point[3] = {corner[i % 3][0], corner[i % 3][1], 0.0};
    txlo_AppendVertex(point, -1.0, 0.0, 0, 0.0, i, p, &st);
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if (st == 0) {
    MSG_ID created = mda_CreatePointer(0, p, &ptr);
    if (created == 0) {
      *status = txlo_AppendRecord(records, ptr);
      return;
    }
    txlo__PrintFailure(created);
  }
  /* Nothing of a polyline that is not whole stays in the drawing. */
  for (int32_t i = 0; p->vertices && i < p->vertex_count; i++)
    if (!MDA_PTR_IS_NULL(p->vertices[i])) mda_DeleteEntity(0, p->vertices[i]);
  mda_FreeMemory(0, p);
  *status = TXLO_ST_DATABASE;
}

void txlo_OutTriangle(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  double v[4];
  txl_EntityHeader eh;
  int32_t itype = 0;
  const int32_t *geometry = nullptr;
  *status = txlo__ReadDrawn(*space, *element, 4, 5, v, &eh, &itype, &geometry);
  if (*status == 0) *status = txlo__Finite({v[0], v[1], v[2], v[3]});
  if (*status) return;
  /* The fill word is an integer word after the four reals. */
  int32_t fill = geometry[4];
  if (fill != 0 && fill != 1) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_UNSUPPORTED, MSG_WARNING, (int)*element, (int)itype,
                   txlo_KindNames[txlo_FindRoute(itype)->name_index]);
    *status = TXLO_ST_DROPPED;
    return;
  }
  double p0[2] = {v[0], v[1]}, d = v[2];
  txlo__Scale(2, p0);
  txlo__Scale(1, &d);
  double a = v[3] * TXLO_DEG_PER_RAD;
  double corner[3][2] = {{p0[0], p0[1]}, {0, 0}, {0, 0}};
  txl_PolarPoint(p0, a, d, corner[1]);
  txl_PolarPoint(p0, a + 60.0, d, corner[2]);
  if (fill == 0)
    txlo__TriangleOutline(&eh, corner, records, status);
  else
    txlo__NewSolid(&eh, corner[0], corner[1], corner[2], records, status);
}

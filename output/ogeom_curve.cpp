/*
** ogeom_curve.cpp -- element handlers of the curves the drawing formats
** have no exact entity for: ellipses, splines, offset splines, linear
** splines and conics become point chains (a POLYLINE with its VERTEX
** records); an ellipse of a version-13 drawing without wide lines keeps
** its form as an ELLIPSE.
*/
#include "output/ocurve_int.h"

#include <cmath>

#include "geometry/gdx.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl_options.h"

/* Points a span approximation may hand back. */
#define TXLO_SPAN_POINTS 2048

void txlo_OutEllipse(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_CurveElement e;
  *status = txlo__ReadCurve(*space, *element, 150, 11, &e);
  if (*status) return;
  /* Centre, axis lengths, rotation, start and end angle; the two end
  ** points that follow are not needed. */
  double v[7];
  for (int i = 0; i < 7; i++) v[i] = txlo__CurveReal(e.data, e.geom + i);
  txlo__ScaleValues(4, v);

  MDA_PTR conic = MDA_NULL_PTR;
  MSG_ID st = txlo__EllipseConic(v, &conic);
  if (st) {
    *status = txlo__GeometryFailure(st);
    return;
  }
  if (txl_Options.file_version < 13 || txl_Options.widelines) {
    *status = txlo__WriteApproximation(conic, &e.attr, *element, 400, records);
    txlo__DeleteScratch(conic, __LINE__);
    return;
  }

  MDA_PTR ellipse = MDA_NULL_PTR;
  st = txl_ConicToEllipse(0, conic, txlo_Context.drawing_model, &ellipse);
  txlo__DeleteScratch(conic, __LINE__);
  if (st == DDH_FLAT_CONIC) {
    /* Not the drawing's fault: the conic had no first radius. */
    *status = txlo__GeometryFailure(st);
    return;
  }
  if (st) {
    *status = txlo__DbFailure(st);
    return;
  }
  void *data = nullptr;
  st = mda_LockEntity(0, ellipse, &data);
  if (st == 0) {
    txl_EllipseRec *r = (txl_EllipseRec *)data;
    double normal[3];
    memcpy(normal, r->p.eh.extrusion, sizeof normal);
    txlo__FillHeader(&r->p.eh, e.attr.line_style, e.attr.pen);
    memcpy(r->p.eh.extrusion, normal, sizeof normal);
    st = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ellipse);
  }
  if (st) {
    mda_DeleteEntity(0, ellipse);
    *status = txlo__DbFailure(st);
    return;
  }
  *status = txlo_AppendRecord(records, ellipse);
}

/* Span records of a spline data block whose span count is at index
** `count` of the data: x, y and the length in drawing units, the tangent
** as it stands.  0 or 10 (values that are not finite). */
static MSG_ID txlo__SpanNodes(const int32_t *data, int32_t count, int32_t n,
                              std::vector<txl_SpanNode> *nodes)
{
  nodes->resize((size_t)n);
  for (int32_t i = 0; i < n; i++) {
    int32_t at = count + 6 + 5 * i;
    double v[5];
    for (int k = 0; k < 5; k++) v[k] = txlo__CurveReal(data, at + k);
    if (!txlo__AllFinite(5, v)) return TXLO_ST_ACCESS;
    double scaled[3] = {v[0], v[1], v[4]};
    txlo__ScaleValues(3, scaled);
    (*nodes)[(size_t)i] = {scaled[0], scaled[1], v[2], v[3], scaled[2]};
  }
  return 0;
}

/* Trim words of a spline or offset spline: trimmed flag, first and last
** span number (from 1), start and end parameter. */
typedef struct txlo_SpanRun {
  int32_t trimmed;
  int32_t first, last;
  double start, end;
} txlo_SpanRun;

static void txlo__ReadRun(const int32_t *data, int32_t at, txlo_SpanRun *run)
{
  run->trimmed = data[at];
  run->first = data[at + 1];
  run->last = data[at + 2];
  run->start = txlo__CurveReal(data, at + 3);
  run->end = txlo__CurveReal(data, at + 4);
}

/* The chords of the run within linapp, offset by `offset`, as a POLYLINE:
** TXLO 32 when only a relaxed tolerance was met, TXLO 33 and status 99
** when none was.  Span numbers run between consecutive span records, so
** the last one is at most the count minus one: 10 otherwise. */
static MSG_ID txlo__SplinePolyline(int32_t element, int32_t itype, const txlo_Attributes *attr,
                                   const std::vector<txl_SpanNode> &nodes,
                                   const txlo_SpanRun &run, double offset,
                                   txlo_Records *records)
{
  int32_t n = (int32_t)nodes.size();
  if (run.first < 1 || run.last < run.first || run.last > n - 1) return TXLO_ST_ACCESS;
  if (run.trimmed && !(std::isfinite(run.start) && std::isfinite(run.end))) return TXLO_ST_ACCESS;
  if (!std::isfinite(offset)) return TXLO_ST_ACCESS;
  double tol = txl_Options.linapp != 0.0 ? txl_Options.linapp : 0.01;
  std::vector<double> buffer((size_t)TXLO_SPAN_POINTS * 2);
  double (*pts)[2] = (double (*)[2])buffer.data();
  int32_t count = 0, result = 0;
  txl_ApproxSpans(tol, offset, run.first - 1, run.last - 1, run.trimmed ? &run.start : nullptr,
                  run.trimmed ? &run.end : nullptr, nodes.data(), pts, TXLO_SPAN_POINTS, &count,
                  &result);
  const char *name = txlo__KindName(itype);
  if (result == 1) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_APPROX_FAILED, MSG_ERROR, (int)element, (int)itype, name);
    return TXLO_ST_DROPPED;
  }
  if (result == -1)
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NOT_WITHIN_TOL, MSG_WARNING, (int)element, (int)itype, name);
  txlo_Points points((size_t)count);
  for (int32_t i = 0; i < count; i++) {
    if (!txlo__AllFinite(2, pts[i])) return TXLO_ST_ACCESS;
    points[(size_t)i] = {pts[i][0], pts[i][1]};
  }
  return txlo__PointPolyline(attr, points, records);
}

void txlo_OutSpline(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_CurveElement e;
  *status = txlo__ReadCurve(*space, *element, 500, 8, &e);
  if (*status) return;
  int32_t count = e.geom + 2;
  int32_t n = txlo_ElementCount(e.data, count, 6, 5, ZV_MAX_ELEMENT_WORDS / 5);
  std::vector<txl_SpanNode> nodes;
  if (n < 0 || txlo__SpanNodes(e.data, count, n, &nodes)) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_SpanRun run;
  txlo__ReadRun(e.data, e.geom + 3, &run);
  *status = txlo__SplinePolyline(*element, 500, &e.attr, nodes, run, 0.0, records);
}

void txlo_OutOffsetSpline(int32_t *space, int32_t *element, txlo_Records *records,
                          MSG_ID *status)
{
  txlo_CurveElement e;
  *status = txlo__ReadCurve(*space, *element, 328, 7, &e);
  if (*status) return;
  int32_t base = e.data[e.geom + 1];
  int32_t base_type = ZV_biityp(*space, base);
  if (base_type == 550 || base_type == 400) {
    txlo_OffsetCurveToPolylines(*space, *element, records, status);
    return;
  }
  double offset = txlo__CurveReal(e.data, e.geom);
  txlo__ScaleValues(1, &offset);
  txlo_SpanRun run;
  txlo__ReadRun(e.data, e.geom + 2, &run);
  /* The copy of the base spline's data block: named by the second word of
  ** the block at word 4; only its span count and spans are taken. */
  int32_t copy = txlo_ElementPart(e.data, 4, 2);
  int32_t block = copy < 0 ? 0 : e.data[copy + 1];
  if (block < 2 || block > ZV_MAX_ELEMENT_WORDS) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  int32_t count = block - 1 + 2;
  int32_t n = txlo_ElementCount(e.data, count, 6, 5, ZV_MAX_ELEMENT_WORDS / 5);
  std::vector<txl_SpanNode> nodes;
  if (n < 0 || txlo__SpanNodes(e.data, count, n, &nodes)) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  *status = txlo__SplinePolyline(*element, 510, &e.attr, nodes, run, offset, records);
}

void txlo_OutLinearSpline(int32_t *space, int32_t *element, txlo_Records *records,
                          MSG_ID *status)
{
  txlo_CurveElement e;
  *status = txlo__ReadCurve(*space, *element, 1, 7, &e);
  if (*status) return;
  int32_t n = txlo_ElementCount(e.data, e.geom, 7, 2, ZV_MAX_ELEMENT_WORDS / 2);
  int32_t mode = e.data[e.geom + 1];
  int32_t f = e.data[e.geom + 2], l = e.data[e.geom + 3];
  double start = txlo__CurveReal(e.data, e.geom + 4), end = txlo__CurveReal(e.data, e.geom + 5);
  /* Segment j joins points j and j + 1 (from 1): f..l within 1..n - 1; a
  ** run of no segment (l = f - 1) is the single point f. */
  if (n < 1 || f < 1 || l > n - 1 || l < f - 1) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  int trim_start = (mode == 1 || mode == 3) && l >= f;
  int trim_end = (mode == 2 || mode == 3) && l >= f;
  if ((trim_start && !std::isfinite(start)) || (trim_end && !std::isfinite(end))) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  int32_t at = e.geom + 7;
  auto point = [&](int32_t i, double p[2]) {
    p[0] = txlo__CurveReal(e.data, at + 2 * i);
    p[1] = txlo__CurveReal(e.data, at + 2 * i + 1);
  };
  txlo_Points points;
  points.reserve((size_t)(l - f + 2));
  for (int32_t i = f - 1; i <= l; i++) {
    double p[2];
    point(i, p);
    points.push_back({p[0], p[1]});
  }
  /* Trimming works on the element's values, before any scaling. */
  if (trim_start) {
    double q[2];
    point(f, q);
    auto &p = points.front();
    p = {p[0] + (q[0] - p[0]) * start, p[1] + (q[1] - p[1]) * start};
  }
  if (trim_end) {
    const auto v = points[points.size() - 2];
    auto &p = points.back();
    p = {v[0] + (p[0] - v[0]) * end, v[1] + (p[1] - v[1]) * end};
  }
  for (auto &p : points) {
    if (!txlo__AllFinite(2, p.data())) {
      *status = TXLO_ST_ACCESS;
      return;
    }
    txlo__ScaleValues(2, p.data());
  }
  *status = txlo__PointPolyline(&e.attr, points, records);
}

void txlo_OutConic(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_CurveElement e;
  *status = txlo__ReadCurve(*space, *element, 550, 14, &e);
  if (*status) return;
  double v[14];
  for (int i = 0; i < 14; i++) v[i] = txlo__CurveReal(e.data, e.geom + i);
  /* The two parameters stay as they are: only points, tangents and the
  ** shape values are lengths. */
  txlo__ScaleValues(12, v + 2);
  txlo_Points points;
  *status = txlo__ConicPoints(v, &points);
  if (*status == 0) *status = txlo__PointPolyline(&e.attr, points, records);
}

void txlo_RegisterCurveHandlers(void)
{
  txlo_SetHandler(400, txlo_OutEllipse);
  txlo_SetHandler(500, txlo_OutSpline);
  txlo_SetHandler(510, txlo_OutOffsetSpline);
  txlo_SetHandler(540, txlo_OutLinearSpline);
  txlo_SetHandler(550, txlo_OutConic);
}

/*
** ocurve_util.cpp -- the steps the curve handlers share: reading an
** element, the scratch conic of an ellipse, the points of a rational
** conic span, point-chain polylines and the approximation's polylines
** handed to the drawing.
*/
#include "output/ocurve_int.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "geometry/gdx.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl_options.h"

// Reads curve elements and turns their geometry into either scratch conics or point chains, then
// into POLYLINE records. An ellipse becomes a conic, whose angles can be matched to its range. A
// rational span becomes points, which are cut into pieces and written as polylines with their
// vertices. Curves of the scratch model go through the geometry library's linear approximation
// instead, and the scratch results are deleted once handled. Values must be scaled to drawing
// units before the conic or the points are made from them.
MSG_ID txlo__ReadCurve(int32_t space, int32_t element, int32_t call, int32_t geom_words,
                       txlo_CurveElement *e)
{
  int32_t *words = zvacc_ElementBuffer();
  e->data = words;
  // Stays -1 until part 2 is found, so a failed read leaves no usable start index behind.
  e->geom = -1;
  int32_t itype = 0;
  int32_t mode = txl_Options.element_mode ? txl_Options.element_mode : 1;
  if (txlo_GetElement(mode, space, element, &itype, words, call) != 0) return TXLO_ST_ACCESS;
  int32_t attr = txlo_ElementPart(words, 1, 8);
  e->geom = txlo_ElementPart(words, 2, geom_words);
  // Both parts are checked before the attributes are decoded, because the decoder indexes the
  // buffer from attr.
  if (attr < 0 || e->geom < 0) return TXLO_ST_ACCESS;
  MSG_ID st = 0;
  txlo_ReadPenAttributes(1, attr, words, &e->attr, &st);
  if (st == 0) txlo_ApplyPenOverride(&e->attr, &st);
  return st;
}

// The bits are copied rather than the pointer cast, since reading an int32_t through a float
// pointer breaks the aliasing rules of the language.
double txlo__CurveReal(const int32_t *data, int32_t index)
{
  float f;
  memcpy(&f, &data[(size_t)index], sizeof f);
  return (double)f;
}

void txlo__ScaleValues(int32_t n, double *values)
{
  txlo_ApplyViewScale(n, values);
  txl_ScaleToUnits(n, values);
}

// Stops at the first bad value, so the access note is made once per call however many values are
// bad.
int txlo__AllFinite(int32_t n, const double *values)
{
  for (int32_t i = 0; i < n; i++)
    if (!std::isfinite(values[i])) {
      txlo_NoteAccess("a value of the geometry is not a finite number");
      return 0;
    }
  return 1;
}

// The name is reached through the dispatcher's route, so itype must be a type that has one.
const char *txlo__KindName(int32_t itype)
{
  return txlo_KindNames[txlo_FindRoute(itype)->name_index];
}

MSG_ID txlo__GeometryFailure(MSG_ID st)
{
  // Flushed here so that the messages are not still pending when the next library call is made.
  if (msg_PendingCount() > 0) msg_Flush(MSG_F_ALL);
  /* The dispatcher's codes stand for other failures; the library's ids
  ** never take their values, but a bare -1 would read as "reported". */
  return st == 0 || st == TXLO_ST_ACCESS || st == TXLO_ST_DATABASE || st == TXLO_ST_DROPPED ||
                 st == TXLO_ST_REPORTED
             ? TXLO_ID(28)
             : st;
}

void txlo__DeleteScratch(MDA_PTR entity, int line)
{
  if (MDA_PTR_IS_NULL(entity)) return;
  if (gdx_DeleteEntity(0, entity))
    msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/ocurve_util", line);
}

MSG_ID txlo__EllipseConic(const double v[7], MDA_PTR *conic)
{
  const double half_pi = std::numbers::pi / 2.0, two_pi = 2.0 * std::numbers::pi;
  double major = v[2], minor = v[3], r = v[4], s = v[5], e = v[6];
  // A longer second axis becomes the major one. The rotation then gains a quarter turn and the
  // angles lose one, so each point stays where it was: axes 2 and 6 with rotation 0 and angles
  // pi/2 to pi give major 6, minor 2, rotation pi/2 and angles 0 to pi/2.
  if (!(minor <= major)) {
    major = v[3];
    minor = v[2];
    r += half_pi;
    s -= half_pi;
    e -= half_pi;
  }
  if (r > two_pi)
    r -= two_pi;
  else if (r < 0.0)
    r += two_pi;
  // Both angles move together to keep the sweep. After a swap, 0 to pi/2 has become -pi/2 to 0,
  // and here it becomes 3 pi/2 to 2 pi.
  if (s < 0.0) {
    s += two_pi;
    e += two_pi;
  }
  double matrix[12];
  // The conic is defined about the origin with its major axis at angle 0; this matrix carries the
  // rotation and the move to the centre.
  MSG_ID st = gdx_MatrixFromAngles(0, 0.0, 0.0, r, v[0], v[1], 0.0, matrix);
  const double centre[2] = {0.0, 0.0};
  if (st == 0)
    st = gcr_EllipticalConic(0, MDA_NULL_PTR, centre, 0.0, major / 2.0, minor / 2.0, s, e, matrix,
                             txlo_Context.geometry_model, conic);
  return st;
}

void txlo__ConicAngles(const double v[7], double start, double angles[2])
{
  const double half_pi = std::numbers::pi / 2.0, two_pi = 2.0 * std::numbers::pi;
  // Must be the same test as in txlo__EllipseConic, or the angles would be a quarter turn off the
  // conic.
  if (!(v[3] <= v[2])) {
    angles[0] -= half_pi;
    angles[1] -= half_pi;
  }
  /* Whole turns onto the conic's range (its start lies in [0, 2 pi)). */
  const double turns = std::ceil((start - angles[0]) / two_pi - 1e-12);
  // Angles are moved upwards only; one already past start stays as it is.
  if (turns > 0.0 && std::isfinite(turns)) {
    angles[0] += turns * two_pi;
    angles[1] += turns * two_pi;
  }
}

/* The least weight of the span's homogeneous curve on [a, b]:
** w(t) = 1 + 3 (k - 1) t (1 - t), which is linear in u = t (1 - t). */
static double txlo__LeastWeight(double k, double a, double b)
{
  auto u = [](double t) { return t * (1.0 - t); };
  // u rises up to t = 0.5 and falls after it, so its least value on [a, b] lies at an end.
  double lo = std::min(u(a), u(b));
  double hi = (a <= 0.5 && 0.5 <= b) ? 0.25 : std::max(u(a), u(b));
  // The sign of k - 1 decides which extreme of u gives the least weight. For k = -0.5 the whole
  // span gives 1 - 4.5 * 0.25 = -0.125 and is refused, while the part 0 to 0.1 gives 1 - 4.5 *
  // 0.09 = 0.595 and is kept.
  return k >= 1.0 ? 1.0 + 3.0 * (k - 1.0) * lo : 1.0 + 3.0 * (k - 1.0) * hi;
}

MSG_ID txlo__ConicPoints(const double v[14], txlo_Points *points)
{
  points->clear();
  if (!txlo__AllFinite(14, v)) return TXLO_ST_ACCESS;
  double t1 = v[0], t2 = v[1];
  txl_HermiteEnds ends;
  ends.start[0] = v[2];
  ends.start[1] = v[3];
  ends.start_tangent[0] = v[4];
  ends.start_tangent[1] = v[5];
  ends.spare1 = v[6];
  ends.a = v[7];
  ends.b = v[8];
  ends.spare2 = v[9];
  ends.end_tangent[0] = v[10];
  ends.end_tangent[1] = v[11];
  ends.end[0] = v[12];
  ends.end[1] = v[13];
  txl_Hpoint ctrl[4];
  if (txl_HermiteToBezier(&ends, ctrl) != 0) return TXLO_ST_ACCESS;
  // The weight of the first inner control point; txlo__LeastWeight takes the other inner weight as
  // equal and the end weights as 1.
  double k = ctrl[1][2];
  // With t2 at 0 or below the whole span is used and t1 is ignored. A cut therefore has t2 > 0,
  // which also keeps t1 / t2 below defined.
  int cut = t2 > 0.0;
  if (cut && !(0.0 <= t1 && t1 <= t2 && t2 <= 1.0)) return TXLO_ST_ACCESS;
  double a = cut ? t1 : 0.0, b = cut ? t2 : 1.0;
  /* Where the weight reaches 0 the curve runs through infinity. */
  if (!(txlo__LeastWeight(k, a, b) > 0.0)) return TXLO_ST_ACCESS;

  txl_Hpoint piece[4];
  memcpy(piece, ctrl, sizeof piece);
  if (cut) {
    txl_Hpoint first[4], second[4];
    txl_SplitBezier(ctrl, t2, first, second);
    // The first half now runs over 0 to t2 as its own 0 to 1, so t1 is rescaled: a cut 0.25 to 0.5
    // splits it at 0.5. Here second just takes the part before t1, which is dropped.
    txl_SplitBezier(first, t1 / t2, second, piece);
  }
  // One point more than segments, so that i / (n - 1) runs from 0 to exactly 1 and both ends of
  // the piece are met.
  int32_t n = txl_BezierSegmentCount(piece, TXLO_CONIC_TOL) + 1;
  double coef[12];
  txl_BezierToPowerBasis(piece, coef);
  points->reserve((size_t)n);
  for (int32_t i = 0; i < n; i++) {
    double p[2];
    if (txl_EvalRationalCubic((double)i / (double)(n - 1), coef, p) != 0 ||
        !txlo__AllFinite(2, p)) {
      // A failing point empties the chain, so the caller never gets part of a curve.
      points->clear();
      return TXLO_ST_ACCESS;
    }
    points->push_back({p[0], p[1]});
  }
  return 0;
}

/* Deletes the vertices of a polyline that never got its pointer and frees
** it. */
static void txlo__DropChain(txl_PolylineRec *p)
{
  int bad = 0;
  for (int32_t i = 0; p->vertices && i < p->vertex_count; i++)
    if (!MDA_PTR_IS_NULL(p->vertices[i]) && mda_DeleteEntity(0, p->vertices[i])) bad = 1;
  if (mda_FreeMemory(0, p)) bad = 1;
  if (bad) msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/ocurve_util", __LINE__);
}

/* The POLYLINE of points[first .. first + n - 1]; closed when `whole` (the
** piece is the whole chain) and its ends meet. */
static MSG_ID txlo__PiecePolyline(const txlo_Attributes *attr, const txlo_Points &points,
                                  size_t first, int32_t n, bool whole, txlo_Records *records)
{
  void *data = nullptr;
  MSG_ID st = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_POLYLINE, 0), &data);
  if (st) return st;
  txl_PolylineRec *p = (txl_PolylineRec *)data;
  txl_InitPolylineRec(p);
  txlo_InitPolylineFields(p);
  txlo__FillHeader(&p->p.eh, attr->line_style, attr->pen);
  p->start_width = p->end_width = attr->width;
  st = mda_AllocMemory(0, p, (uint32_t)n * (uint32_t)sizeof(MDA_PTR), &p->vertices);
  if (st) {
    mda_FreeMemory(0, p);
    return txlo__DbFailure(st);
  }
  // The pointers are nulled before the count is set, so txlo__DropChain can walk the array after a
  // failure at any vertex.
  for (int32_t i = 0; i < n; i++) p->vertices[i] = MDA_NULL_PTR;
  p->vertex_count = n;
  const auto &front = points[first], &back = points[first + (size_t)n - 1];
  const double a[2] = {front[0], front[1]}, b[2] = {back[0], back[1]};
  if (whole && !txl_DiffersBeyondTol(txlo_Context.point_tol, 2, a, b)) p->closed = 1;
  // The vertices get -1 for "not given" when the attribute width is 0 or wide lines are off.
  double width = attr->width != 0.0 && txl_Options.widelines ? attr->width : -1.0;
  for (int32_t i = 0; i < n && st == 0; i++) {
    data = nullptr;
    st = mda_NewRecord(0, txlo_Context.drawing_model, TXL_RT(TXL_FAM_VERTEX, 0), &data);
    if (st) break;
    txl_VertexRec *v = (txl_VertexRec *)data;
    txl_InitVertexRec(v);
    txlo_InitVertexFields(v);
    v->p.eh = p->p.eh;
    v->location[0] = points[first + (size_t)i][0];
    v->location[1] = points[first + (size_t)i][1];
    v->location[2] = 0.0;
    v->start_width = v->end_width = width;
    st = mda_CreatePointer(0, v, &p->vertices[i]);
    // A vertex without a pointer is not in the array, so txlo__DropChain would miss it; it is
    // freed here.
    if (st) mda_FreeMemory(0, v);
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if (st == 0) st = mda_CreatePointer(0, p, &ptr);
  if (st) {
    txlo__PrintFailure(st);
    txlo__DropChain(p);
    return TXLO_ST_DATABASE;
  }
  return txlo_AppendRecord(records, ptr);
}

MSG_ID txlo__PointPolyline(const txlo_Attributes *attr, const txlo_Points &points,
                           txlo_Records *records)
{
  const int32_t n = (int32_t)points.size();
  MSG_ID st = 0;
  // Neighbouring pieces share a point: with 7 points and pieces of 4, the first takes 0 to 3, the
  // second 3 to 6, and the loop ends at first = 6. Only a piece as long as the chain may be
  // closed.
  for (int32_t first = 0, m = 0; first + 1 < n && st == 0; first += m - 1) {
    m = txlo_ChainPiece(n, first);
    st = txlo__PiecePolyline(attr, points, (size_t)first, m, m == n, records);
  }
  return st;
}

MSG_ID txlo__WriteApproximation(MDA_PTR curve, const txlo_Attributes *attr, int32_t element,
                                int32_t itype, txlo_Records *records)
{
  int count = 0;
  gdx_lin_result *results = nullptr;
  MSG_ID st = gdx_LinearApprox(GDX_LINAPPROX_STORE, nullptr, curve, txlo_Context.geometry_model,
                               &count, &results);
  if (st) {
    if (msg_PendingCount() > 0) msg_Flush(MSG_F_ALL);
    msg_IssuePrint(MSG_F_DISCARD, TXLO_APPROX_FAILED, MSG_ERROR, (int)element, (int)itype,
                   txlo__KindName(itype));
    free(results);
    return TXLO_ST_DROPPED;
  }
  /* Every result is written (while the drawing takes them) and deleted. */
  MSG_ID out = 0;
  // After a database failure the loop goes on without writing, so that the remaining scratch
  // polylines are still deleted.
  for (int i = 0; i < count; i++) {
    if (out == 0 &&
        txlo_ApproxPolylineOut(0, results[i].ptr, txlo_Context.drawing_model, *attr, records))
      out = TXLO_ST_DATABASE;
    txlo__DeleteScratch(results[i].ptr, __LINE__);
  }
  free(results);
  return out;
}

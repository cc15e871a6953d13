/*
** txli_steps.cpp -- the smaller element steps of the geometric handlers:
** face and solid outlines, solids recognised as rectangles and
** triangles, multilines through point runs, arcs under a placement as
** multilines, and the evaluation of one cubic segment.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "input/txli_int.h"
#include "translator/txl.h"
#include "translator/txl_arc.h"

// Turns corners, arcs and cubic coefficients into the points and elements the geometric handlers
// need. An element takes one path here: attributes are resolved from the entity header,
// txli__StartBuffer clears a buffer and appends them, reals go in as raw single-precision bits,
// and txli_AddElement files the result. Arc points first pass through txli__Place, which reads the
// shared txli_Placement, so that context must be set before the call. Recognisers leave *status at
// 0 when a shape does not qualify, and a DONE code tells the caller that the solid has been filed.
static constexpr double kPi = std::numbers::pi;
static constexpr double kTwoPi = 2.0 * std::numbers::pi;

int32_t txli_CompoundShow = 0;

// A state other than TXLI_SHOWN wins; a shown element takes the state of the compound around it.
int32_t txli__ElementShow(int32_t own)
{
  return own != TXLI_SHOWN ? own : txli_CompoundShow;
}

// The word number is 1-based: word 14 lands in buffer[13]. Copying the bytes keeps the bit pattern
// of the real, where an assignment would convert it to an integer.
void txli__PutReal(int32_t *buffer, int32_t word, float value)
{
  memcpy(&buffer[word - 1], &value, 4);
}

MSG_ID txli__StartBuffer(int32_t *buffer, int32_t words, const txli_ElementAttributes *attr)
{
  // At least 16 words are cleared even for a smaller count, and at most a full element, so callers
  // pass a buffer of ZV_MAX_ELEMENT_WORDS.
  memset(buffer, 0, sizeof(int32_t) * (size_t)std::clamp<int32_t>(words, 16, ZV_MAX_ELEMENT_WORDS));
  buffer[0] = 6;
  int32_t at = 6;
  MSG_ID st = 0;
  txli_AppendElementAttributes(0, &at, buffer, attr, &st);
  // The append starts at position 6 and hands back its position in at, which the header keeps.
  buffer[1] = at;
  return st;
}

void txli__EntityAttributes(const txl_EntityHeader *eh, int width, txli_ElementAttributes *attr)
{
  MSG_ID st = 0;
  txli_InitElementAttributes(attr, &st);
  txli_ResolveLineType(eh->ltype, eh->layer, &attr->ltype_code);
  txli_ResolveColour(eh->colour, eh->layer, &attr->colour);
  // Polyline widths are wanted only by callers passing a nonzero width, and only while the
  // placement is in width mode 1.
  if (width && txli_Placement.width_mode == 1)
    txli_ApplyPolylineWidth(txli_Placement.start_width, txli_Placement.end_width, attr, &st);
}

MSG_ID txli__Place(double x, double y, int offset, int place, float *ox, float *oy)
{
  // The offset is added in double precision, before narrowing, so small differences between large
  // coordinates are not lost earlier than they must be.
  if (offset) {
    x += txli_Placement.offset[0];
    y += txli_Placement.offset[1];
  }
  MSG_ID st = txli_SingleReal(x, ox);
  if (st == 0) st = txli_SingleReal(y, oy);
  if (st == 0 && place && txli_Placement.transform == 1) {
    // The transform works on single reals and can push a coordinate that fitted out of range,
    // hence the second test after it. The outputs are usable only when the status is 0.
    txli_PlacePoint(ox, oy);
    if (!std::isfinite(*ox) || !std::isfinite(*oy)) st = TXLI_REAL_TOO_LARGE;
  }
  return st;
}

double txli__Misfit(double x, double y)
{
  float f = 0;
  // Picks the coordinate to name in a message: x if x does not fit a single real, otherwise y. For
  // x = 1 and y = 1e300 it answers 1e300.
  return txli_SingleReal(x, &f) ? x : y;
}

/* ---- Outlines ------------------------------------------------------------------- */

static void txli__Outline(const double corner[4][2], const int order[5], int32_t *count,
                          double points[5][2])
{
  int32_t n = 0;
  points[n][0] = corner[order[0]][0];
  points[n][1] = corner[order[0]][1];
  n++;
  for (int i = 1; i < 5; i++) {
    const double *prev = corner[order[i - 1]], *cur = corner[order[i]];
    // The test is against the preceding corner in the order, and the first point is kept without a
    // test, so the count runs from 1 to 5. A face A, B, C, C gives A, B, C, A: four points, still
    // closed.
    if (!txl_DiffersBeyondTol(TXLI_TOL, 2, prev, cur)) continue;
    points[n][0] = cur[0];
    points[n][1] = cur[1];
    n++;
  }
  *count = n;
}

void txli_FaceOutline(const double corner[4][2], int32_t *count, double points[5][2])
{
  static const int order[5] = {0, 1, 2, 3, 0};
  txli__Outline(corner, order, count, points);
}

void txli_SolidOutline(const double corner[4][2], int32_t *count, double points[5][2])
{
  // A solid stores its last two corners crosswise. For (0,0), (1,0), (0,1), (1,1) this order walks
  // (1,0), (0,0), (0,1), (1,1) and back, round the edge without crossing the middle.
  static const int order[5] = {1, 0, 2, 3, 1};
  txli__Outline(corner, order, count, points);
}

void txli_SolidPolygon(const double corner[4][2], int32_t *count, double points[5][2])
{
  // The same edge walked the other way from corner 0: (0,0), (1,0), (1,1), (0,1), (0,0) for the
  // unit square.
  static const int order[5] = {0, 1, 3, 2, 0};
  txli__Outline(corner, order, count, points);
}

/* ---- Rectangles and triangles ----------------------------------------------------- */

static void txli__AddFilled(MDA_PTR record, const txl_EntityHeader *common, int32_t item_type,
                            int32_t index, const float words[4], int32_t show, int32_t space,
                            int32_t *element, MSG_ID *status)
{
  txli_ElementAttributes attr;
  txli__EntityAttributes(common, 0, &attr);
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  *status = txli__StartBuffer(buf, TXLI_FIXED_WORDS, &attr);
  if (*status) return;
  // The four reals fill buf[13] to buf[16]; the fill flag then goes to buf[18] for item 1210 and
  // to buf[17] otherwise.
  for (int i = 0; i < 4; i++) txli__PutReal(buf, 14 + i, words[i]);
  if (item_type == 1210) buf[13 + 5] = 1;   /* word 5 unused, fill 1 */
  else buf[13 + 4] = 1;                         /* fill 1, the kept word 0 */
  txli_AddElement(space, item_type, buf, element, index, txli__ElementShow(show), record, status);
}

void txli_SolidAsRectangle(MDA_PTR record, const txl_EntityHeader *common,
                           const float corner[4][2], int32_t show, int32_t space,
                           int32_t *element, MSG_ID *status)
{
  *status = 0;
  const float x = corner[0][0], y = corner[0][1];
  const float w = corner[1][0] - x, h = corner[2][1] - y;
  // Written as a negated test so that a NaN size is refused along with zero and negative ones.
  if (!(w > 0.0f && h > 0.0f)) return;
  // The comparison is exact, in single precision. Corners (1,2), (5,2), (1,4), (5,4) pass with w =
  // 4 and h = 2, and are filed as centre (3,3), width 4, height 2.
  if (corner[1][1] != y || corner[2][0] != x || corner[3][0] != x + w || corner[3][1] != y + h)
    return;
  const float words[4] = {x + w / 2.0f, y + h / 2.0f, w, h};
  txli__AddFilled(record, common, 1210, 19, words, show, space, element, status);
  if (*status == 0) *status = TXLI_DONE_RECTANGLE;
}

void txli_SolidAsTriangle(MDA_PTR record, const txl_EntityHeader *common,
                          const float corner[4][2], const double z[4], int32_t show,
                          int32_t space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  // A triangle is a solid whose last two corners coincide exactly; it must also lie at z = 0.
  if (corner[2][0] != corner[3][0] || corner[2][1] != corner[3][1]) return;
  for (int i = 0; i < 4; i++)
    if (z[i] != 0.0) return;
  auto side = [&](int a, int b) {
    return (float)std::hypot((double)corner[b][0] - corner[a][0],
                             (double)corner[b][1] - corner[a][1]);
  };
  const float s12 = side(0, 1), s23 = side(1, 2), s31 = side(2, 0);
  /* Equal within the module's tolerance: the corners of a triangle this
  ** system wrote come back rounded to the digits of the file, so sides
  ** compared exactly would turn it into an unfilled outline. */
  if (!(s12 > 0.0f) || std::fabs(s12 - s23) > TXLI_TOL || std::fabs(s23 - s31) > TXLI_TOL ||
      std::fabs(s31 - s12) > TXLI_TOL)
    return;
  const double p1[2] = {corner[0][0], corner[0][1]}, p2[2] = {corner[1][0], corner[1][1]},
               p3[2] = {corner[2][0], corner[2][1]};
  double d12 = 0, r12 = 0, d13 = 0, r13 = 0;
  txl_LineAngle(p1, p2, &d12, &r12, TXLI_TOL);
  txl_LineAngle(p1, p3, &d13, &r13, TXLI_TOL);
  /* Corner 3 lies 60 degrees counter-clockwise of corner 2, measured
  ** round the circle, so directions either side of 0 degrees compare. */
  const double off = fmod(d13 - 60.0 - d12 + 720.0, 360.0);
  // Taking the shorter way round lets 359.9995 count as 0.0005 degrees off. With directions 330
  // and 30 the expression gives 360, so off is 0 and the triangle passes; a clockwise one (0 and
  // 300) gives 240 and is refused.
  if (std::min(off, 360.0 - off) > 0.001) return;
  double q = r12;
  // Angles above half a turn become negative: 3π/2 is filed as -π/2.
  if (q > kPi) q -= kTwoPi;
  const float words[4] = {corner[0][0], corner[0][1], s12, (float)q};
  txli__AddFilled(record, common, 1220, 20, words, show, space, element, status);
  if (*status == 0) *status = TXLI_DONE_TRIANGLE;
}

/* ---- Multilines ------------------------------------------------------------------------- */

#define TXLI_MULTILINE_POINTS 200

static void txli__AddOneMultiline(const txli__Point *pts, int32_t n,
                                  const txli_ElementAttributes *attr, int32_t show,
                                  MDA_PTR record, int32_t space, int32_t *element, MSG_ID *status)
{
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  *status = txli__StartBuffer(buf, TXLI_MULTILINE_WORDS(n), attr);
  if (*status) return;
  buf[13] = n;
  buf[14] = 0;
  for (int32_t i = 0; i < n; i++) {
    // Pair i lands in buf[15 + 2i] and buf[16 + 2i], right after the count and the zero word.
    txli__PutReal(buf, 16 + 2 * i, pts[i].x);
    txli__PutReal(buf, 17 + 2 * i, pts[i].y);
  }
  txli_AddElement(space, 210, buf, element, 5, show, record, status);
}

bool txli__AddMultilines(const std::vector<txli__Point> &points, const txli_ElementAttributes *attr,
                         int32_t show, MDA_PTR record, int32_t space, int32_t *element,
                         MSG_ID *status)
{
  *status = 0;
  /* A point within the tolerance of the one kept before it is merged into
  ** it, except the closing point of a ring (a chain that ends on its very
  ** first point, as a closed POLYLINE is filed): that one says the chain
  ** is closed, and merged into a last point that only lies near the first
  ** it would leave the chain open. */
  const bool ring = points.size() > 2 && points.front().x == points.back().x &&
                    points.front().y == points.back().y;
  std::vector<txli__Point> kept;
  kept.reserve(points.size());
  for (size_t i = 0; i < points.size(); i++) {
    const txli__Point &p = points[i];
    if (!kept.empty() && fabs((double)p.x - kept.back().x) <= TXLI_TOL &&
        fabs((double)p.y - kept.back().y) <= TXLI_TOL) {
      // A closing point identical to the last kept one is still dropped, since the chain already
      // ends there.
      const bool closes = ring && i + 1 == points.size() &&
                          (p.x != kept.back().x || p.y != kept.back().y);
      if (!closes) continue;
    }
    kept.push_back(p);
  }
  // False means that nothing was filed because fewer than two points remain. True says nothing
  // about success: the caller must still look at *status.
  if (kept.size() < 2) return false;
  size_t first = 0;
  while (first + 1 < kept.size() && *status == 0 && !txli_D.model_full) {
    size_t n = std::min(kept.size() - first, (size_t)TXLI_MULTILINE_POINTS);
    txli__AddOneMultiline(&kept[first], (int32_t)n, attr, show, record, space, element, status);
    // Neighbouring pieces share a point, so the line has no gap. 450 points go out as 200, 200 and
    // 52, starting at 0, 199 and 398.
    first += n - 1;
  }
  return true;
}

/* ---- Arcs under a placement ------------------------------------------------------------- */

void txli_ArcAsMultiline(double cx, double cy, double r, double start, double end,
                         const txl_EntityHeader *common, MDA_PTR record, txl_RecordType type,
                         int32_t space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  // Only the size of the scale matters for the step; its sign still acts on the points through
  // txli__Place.
  const double sx = txli_Placement.transform == 1 ? fabs((double)txli_Placement.scale_x) : 1.0;
  const double sy = txli_Placement.transform == 1 ? fabs((double)txli_Placement.scale_y) : 1.0;
  const double rx = sx * fabs(r), ry = sy * fabs(r);
  double s = txl_ArcTurn(start) * (kPi / 180.0), e = txl_ArcTurn(end) * (kPi / 180.0);
  if (s < 0.0) s += kTwoPi;
  if (e < 0.0) e += kTwoPi;
  // An end not beyond the start moves on one turn: 350 to 10 degrees sweeps 20, and equal angles
  // sweep a full circle.
  if (e <= s) e += kTwoPi;
  const double sweep = fabs(e - s);

  /* A step as long as the smaller radius allows within the chord
  ** tolerance; no step at all for a radius the placement collapsed. */
  int64_t n = 0;
  double step = 0.0;
  if (rx > 0.0 && ry > 0.0 && std::isfinite(rx) && std::isfinite(ry) && std::isfinite(sweep)) {
    // The number of steps comes to about 100 times the harmonic mean of the radii: 50 for a radius
    // of 0.5, whatever the sweep.
    step = sweep * (1.0 / rx + 1.0 / ry) * 0.5 * 0.01;
    const double rs = std::min(rx, ry);
    // Chords under 0.001 are lengthened to about 0.0012. Radius 1 with a sweep of 0.05 starts at
    // step 0.0005, is raised to 0.0012 and ends with 41 chords.
    if (2.0 * rs * sin(step / 2.0) < 0.001) step = 2.0 * fabs(atan(0.0006 / rs));
    if (step > 0.0 && std::isfinite(step)) {
      double count = sweep / step;
      // Capped before the cast, because a double beyond the range of int64_t has no defined
      // conversion; 201 just triggers the limit below.
      n = count > 200.0 ? 201 : (int64_t)count;
    }
    if (n > 200) {
      // 199 chords have 200 points, which fill exactly one multiline.
      step = sweep / 199.0;
      n = 199;
    }
  }
  if (n < 2) n = 1;   /* the chord of the end points */

  txli_ElementAttributes attr;
  txli__EntityAttributes(common, 0, &attr);
  std::vector<txli__Point> pts;
  pts.reserve((size_t)n + 1);
  for (int64_t i = 0; i <= n; i++) {
    // The count was truncated, so the last chord takes up the remainder and ends exactly on the
    // end angle.
    const double a = i == n ? e : s + (double)i * step;
    txli__Point p;
    MSG_ID st = txli__Place(cx + r * cos(a), cy + r * sin(a), 0, 1, &p.x, &p.y);
    if (st) {
      // Points are collected before anything is filed, so one that does not fit drops the whole
      // arc.
      txli_RejectReal(record, type, cx + r);
      return;
    }
    pts.push_back(p);
  }
  const txli__Point &a = pts.front(), &b = pts.back();
  // Only a single chord is tested: a full circle also ends where it began, but has more chords.
  if (n == 1 && fabs((double)a.x - b.x) <= TXLI_TOL && fabs((double)a.y - b.y) <= TXLI_TOL) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ANGLES_EQUAL, MSG_WARNING, txli_DisplayName(type),
                   (int)record);
    txli_CountDropped(record, txli_DisplayName(type), "their start and end angles are equal");
    return;
  }
  int32_t show = TXLI_SHOWN;
  MSG_ID st = 0;
  txli_EntityShowState(common, &show, &st);
  txli__AddMultilines(pts, &attr, txli__ElementShow(show), record, space, element, status);
}

/* ---- Cubic segments ---------------------------------------------------------------------- */

void txli_EvalCubicSegment(const double coef[12], double length, double start[3],
                           double end[3], double start_deriv[3], double end_deriv[3])
{
  const double t = length;
  for (int k = 0; k < 3; k++) {
    // Each axis has four consecutive coefficients, constant term first: x at 0, y at 4, z at 8.
    const double *c = coef + 4 * k;
    start[k] = c[0];
    start_deriv[k] = c[1];
    if (t == 1.0) {
      end[k] = c[0] + c[1] + c[2] + c[3];
      end_deriv[k] = c[1] + 2.0 * c[2] + 3.0 * c[3];
    } else {
      // Coefficients 1, 2, 3, 4 and length 2 give the end 1 + 2(2 + 2(3 + 8)) = 49 and the
      // derivative 2 + 2(6 + 24) = 62.
      end[k] = c[0] + t * (c[1] + t * (c[2] + t * c[3]));
      end_deriv[k] = c[1] + t * (2.0 * c[2] + 3.0 * c[3] * t);
    }
  }
}

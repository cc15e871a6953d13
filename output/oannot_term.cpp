/*
** oannot_term.cpp -- the builders that dimensions, symbols and the
** annotation handlers share: terminators at the ends of a segment or an
** arc, the open arrowhead, the line and the arc between two terminators,
** the CIRCLE member, the delta outline and the single-precision view
** scale.
*/
#include "output/txlo_annot.h"

#include <cmath>

#include "output/txlo_geom_int.h"
#include "translator/txl.h"

/* Direction of p to q in degrees, under the model's point tolerance. */
static double txlo__Direction(const double p[2], const double q[2])
{
  double deg = 0.0, rad = 0.0;
  txl_LineAngle(p, q, &deg, &rad, txlo_Context.point_tol);
  return deg;
}

// True when the two ends count as one point under the model tolerance. Such a pair has no usable
// direction, so the segment builders return with status 0 and draw nothing.
static bool txlo__Degenerate(const double p0[2], const double p1[2])
{
  return !txl_DiffersBeyondTol(txlo_Context.point_tol, 2, p0, p1);
}

static void txlo__Line(const double a[2], const double b[2], MSG_ID *status)
{
  double s[3] = {a[0], a[1], 0.0}, e[3] = {b[0], b[1], 0.0};
  txlo_AddMemberLine(s, e, status);
}

/* An ARC member; the radius converted like the centre. */
static void txlo__Arc(const double centre[2], double radius, double start, double end,
                      MSG_ID *status)
{
  double c[3] = {centre[0], centre[1], 0.0};
  // The parameter is a copy, so the caller's radius stays unconverted and can be used again for
  // further arcs.
  txl_ScaleToUnits(1, &radius);
  txlo_AddArcRecord(c, radius, start, end, status);
}

/* Two barbs of length len at d +- h degrees from p. */
static void txlo__OpenArrow(const double p[2], double d, double len, double h, MSG_ID *status)
{
  double a[2], b[2];
  txl_PolarPoint(p, d + h, len, a);
  txl_PolarPoint(p, d - h, len, b);
  txlo__Line(a, p, status);
  if (*status == 0) txlo__Line(p, b, status);
}

/* The terminator of code at p, a the direction from the other end to p. */
static void txlo__Terminator(const double p[2], double a, int32_t code, MSG_ID *status)
{
  const txlo_OutputContext *c = &txlo_Context;
  *status = 0;
  // At the end (10,0) of a segment from (0,0), a is 0. Code 1 sets its barbs around 180, back over
  // the segment; code 2 sets them around 0, beyond the end. The pairs 9/10, 11/12 and 17/18 differ
  // in the same way.
  switch (code) {
  case 1: txlo__OpenArrow(p, a + 180.0, c->term_2_26, c->term_angle, status); break;
  case 2: txlo__OpenArrow(p, a, c->term_2_26, c->term_angle, status); break;
  case 9: txlo__OpenArrow(p, a + 180.0, c->term_2_3a, 45.0, status); break;
  case 10: txlo__OpenArrow(p, a, c->term_2_3a, 45.0, status); break;
  case 11: txlo__OpenArrow(p, a + 180.0, c->term_2_3b, 60.0, status); break;
  case 12: txlo__OpenArrow(p, a, c->term_2_3b, 60.0, status); break;
  case 17:
  case 18: {
    double d = code == 17 ? a + 180.0 : a;
    // The tip takes the middle corner and the barb ends the outer two. Only x and y are filled in
    // below, so the zero z values come from this initialiser.
    double corners[3][3] = {{0, 0, 0}, {p[0], p[1], 0.0}, {0, 0, 0}};
    txl_PolarPoint(p, d + c->term_angle, c->term_2_26, corners[0]);
    txl_PolarPoint(p, d - c->term_angle, c->term_2_26, corners[2]);
    txlo_AddSolidRecord(corners, status);
    break;
  }
  case 13:
  case 15: {
    double s[2], e[2];
    // The directions a + 45 and a - 135 are opposite, so p is the midpoint of the stroke and its
    // full length is twice term_2_0.
    txl_PolarPoint(p, a + 45.0, c->term_2_0, s);
    txl_PolarPoint(p, a - 135.0, c->term_2_0, e);
    txlo__Line(s, e, status);
    break;
  }
  case 3:
  case 14: txlo_AddMemberCircle(p, c->term_size, status); break;
  // Codes without a case, 0 among them, leave the end bare with status 0. txlo_ArcEndTerminators
  // passes 0 for the far end of its helper segment for this reason.
  default: break;
  }
}

void txlo_SegmentTerminators(const double p0[2], const double p1[2], int32_t code0,
                             int32_t code1, MSG_ID *status)
{
  *status = 0;
  if (txlo__Degenerate(p0, p1)) return;
  // Each end gets the direction pointing away from the other one: for (0,0) to (10,0), a0 is 180
  // and a1 is 0.
  double a0 = txlo__Direction(p1, p0);
  double a1 = std::fmod(a0 + 180.0, 360.0);
  txlo__Terminator(p0, a0, code0, status);
  if (*status == 0) txlo__Terminator(p1, a1, code1, status);
}

// The tip is p, and q only gives the direction of the shaft: the barbs open towards q and the
// shaft itself is left to the caller.
void txlo_AddArrowhead(const double p[2], const double q[2], MSG_ID *status)
{
  *status = 0;
  const txlo_OutputContext *c = &txlo_Context;
  double a = txlo__Direction(p, q);
  double b0[2], b1[2];
  txl_PolarPoint(p, a + c->term_angle, c->term_2_26, b0);
  txl_PolarPoint(p, a - c->term_angle, c->term_2_26, b1);
  txlo__Line(p, b0, status);
  if (*status == 0) txlo__Line(p, b1, status);
}

/* Codes whose arc-end segment runs against the tangent (-1), along it
** (+1), or that draw nothing at an arc end (0). */
static int txlo__ArcEndSide(int32_t code)
{
  switch (code) {
  case 2: case 3: case 6: case 10: case 12: case 13: case 14: case 15: case 18: case 32:
    return -1;
  case 0: case 1: case 5: case 9: case 11: case 17: case 31:
    return 1;
  default:
    return 0;
  }
}

void txlo_ArcEndTerminators(const double centre[2], double radius, double start, double end,
                            const double p0[2], const double p1[2], int32_t code0,
                            int32_t code1, MSG_ID *status)
{
  (void)centre;
  (void)radius;
  *status = 0;
  // Both tangents point into the arc from their own end: an arc from 0 to 90 gives 90 at its start
  // and 0 at its end. fmod keeps the sign, so an end of 0 gives -90, the same direction as 270.
  const double t[2] = {std::fmod(start + 90.0, 360.0), std::fmod(end - 90.0, 360.0)};
  const double *p[2] = {p0, p1};
  const int32_t code[2] = {code0, code1};
  for (int i = 0; i < 2 && *status == 0; i++) {
    int side = txlo__ArcEndSide(code[i]);
    if (side == 0) continue;
    double q[2];
    // q is the far end of a helper segment that is never drawn; it only turns the tangent into a
    // direction for the terminator. Its length must exceed the point tolerance, or the terminator
    // is skipped.
    txl_PolarPoint(p[i], side < 0 ? t[i] + 180.0 : t[i], txlo_Context.arrow_size, q);
    txlo_SegmentTerminators(p[i], q, code[i], 0, status);
  }
}

/* How far an end moves, by its code: > 0 outwards, < 0 inwards, 0 not. */
static double txlo__EndShift(int32_t code)
{
  switch (code) {
  case 6: case 13: case 14: return txlo_Context.arrow_size;
  case 5: return -txlo_Context.arrow_size;
  case 2: case 10: case 12: case 18: case 32: return txlo_Context.arrow_length;
  default: return 0.0;
  }
}

// These are the codes that txlo__EndShift moves by arrow_length. Keep both lists in step: a code
// here without a shift would give a stub of no length.
static bool txlo__OutsideArrow(int32_t code)
{
  return code == 2 || code == 10 || code == 12 || code == 18 || code == 32;
}

void txlo_AddTrimmedLine(const double p0[2], const double p1[2], int32_t code0, int32_t code1,
                         MSG_ID *status)
{
  *status = 0;
  if (txlo__Degenerate(p0, p1)) return;
  // Each direction points from its own end to the other. With (0,0) to (10,0) and an arrow_size of
  // 2, code 5 at the first end moves it to (2,0), and code 6 at the second moves it to (12,0).
  const double a[2] = {txlo__Direction(p0, p1), std::fmod(txlo__Direction(p0, p1) + 180.0, 360.0)};
  const double *p[2] = {p0, p1};
  const int32_t code[2] = {code0, code1};
  double m[2][2];
  for (int i = 0; i < 2; i++) {
    double shift = txlo__EndShift(code[i]);
    /* Outwards is away from the other end: a + 180. */
    if (shift > 0.0) txl_PolarPoint(p[i], a[i] + 180.0, shift, m[i]);
    else if (shift < 0.0) txl_PolarPoint(p[i], a[i], -shift, m[i]);
    else m[i][0] = p[i][0], m[i][1] = p[i][1];
  }
  bool stubs = txlo_LinearDimension == 1 && (txlo_DimensionLayout == 3 || txlo_DimensionLayout == 4) &&
               (txlo__OutsideArrow(code0) || txlo__OutsideArrow(code1));
  if (!stubs) {
    txlo__Line(m[0], m[1], status);
    return;
  }
  // The span between the ends is left out; only an end with an outside arrow gets a piece, from
  // its moved point back to the original one.
  for (int i = 0; i < 2 && *status == 0; i++)
    if (txlo__OutsideArrow(code[i])) txlo__Line(m[i], p[i], status);
}

void txlo_AddTrimmedArc(const double centre[2], double radius, double start, double end,
                        const double p0[2], const double p1[2], int32_t code0, int32_t code1,
                        MSG_ID *status)
{
  *status = 0;
  const double t[2] = {std::fmod(start + 90.0, 360.0), std::fmod(end - 90.0, 360.0)};
  const double *p[2] = {p0, p1};
  const int32_t code[2] = {code0, code1};
  double angle[2];
  for (int i = 0; i < 2; i++) {
    double shift = txlo__EndShift(code[i]), m[2];
    /* Outwards along the tangent is t + 180; code 5 moves along t. */
    if (shift > 0.0) txl_PolarPoint(p[i], t[i] + 180.0, shift, m);
    else if (shift < 0.0) txl_PolarPoint(p[i], t[i], -shift, m);
    else m[0] = p[i][0], m[1] = p[i][1];
    // The moved point lies on the tangent, off the circle, and only its angle from the centre is
    // kept. With radius 10 and an outward shift of 10 the end turns by 45 degrees, not the 57.3
    // that an arc length of 10 would give.
    angle[i] = txlo__Direction(centre, m);
  }
  txlo__Arc(centre, radius, angle[0], angle[1], status);
}

void txlo_AddMemberCircle(const double centre[2], double radius, MSG_ID *status)
{
  void *data = nullptr;
  *status = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_CIRCLE, 0), &data);
  if (*status) return;
  txl_CircleRec *c = (txl_CircleRec *)data;
  txl_InitCircleRec(c);
  MSG_ID st = 0;
  // The reset comes before the current colour, line type and layer are copied in, so that it
  // cannot overwrite them.
  txlo_ResetEntityHeader(&c->p.eh, &st);
  c->p.eh.colour = txlo_HeaderColour;
  memcpy(c->p.eh.ltype, txlo_HeaderLineType, TXLO_LAYER_LEN);
  memcpy(c->p.eh.layer, txlo_HeaderLayer, TXLO_LAYER_LEN);
  c->centre[0] = centre[0];
  c->centre[1] = centre[1];
  // Conversion to output units happens here, for centre and radius alike. Callers pass unconverted
  // values, otherwise the circle would be scaled twice.
  txl_ScaleToUnits(2, c->centre);
  c->centre[2] = 0.0;
  c->radius = radius;
  txl_ScaleToUnits(1, &c->radius);
  *status = txlo__Publish(c, &txlo_MadeRecords, nullptr);
}

void txlo_AddDeltaOutline(const double point[2], double size, MSG_ID *status)
{
  const double x = point[0], y = point[1];
  const double r = 0.1657 * size, k = 0.0472 * size, w = 0.169 * size;
  const double a20 = 20.0 * TXLO_RAD_PER_DEG, a160 = 160.0 * TXLO_RAD_PER_DEG;
  const double top[2] = {x, y};
  const double right[2] = {x + w, y - r + k};
  const double left[2] = {x - w, y - r + k};
  txlo__Arc(top, r, 20.0, 160.0, status);
  // Runs through 0 degrees, from the base tangent at 270 round to the side tangent at 20.
  if (*status == 0) txlo__Arc(right, k, 270.0, 20.0, status);
  if (*status == 0) txlo__Arc(left, k, 160.0, 270.0, status);
  if (*status) return;
  const double base0[2] = {x + w, y - r}, base1[2] = {x - w, y - r};
  // The sides join the arcs at 160 and 20 degrees, where each line is tangent to both circles. A
  // changed factor for r, k or w needs matching angles, or the outline gets kinks.
  const double l0[2] = {x - w + k * std::cos(a160), y - r + k + k * std::sin(a160)};
  const double l1[2] = {x + r * std::cos(a160), y + r * std::sin(a160)};
  const double r0[2] = {x + w + k * std::cos(a20), y - r + k + k * std::sin(a20)};
  const double r1[2] = {x + r * std::cos(a20), y + r * std::sin(a20)};
  txlo__Line(base0, base1, status);
  if (*status == 0) txlo__Line(l0, l1, status);
  if (*status == 0) txlo__Line(r0, r1, status);
}

void txlo_ApplyViewScaleF(int32_t n, float *values)
{
  // With scaling off or a scale of exactly 1 the values stay untouched, without any rounding.
  if (!txlo_Context.apply_view_scale || txlo_Context.view.scale == 1.0f) return;
  for (int32_t i = 0; i < n; i++) values[i] *= txlo_Context.view.inverse;
}

/*
** txli_geom.cpp -- the handlers of the plain geometric entities: LINE,
** POINT, CIRCLE, ARC, TRACE, SOLID, 3DLINE, 3DFACE, ELLIPSE, RAY and
** XLINE, each one element (or a rejection with its message), and the
** registration of these handlers and the POLYLINE one.
*/
#include <cmath>
#include <cstring>
#include <numbers>

#include "input/txli_int.h"
#include "translator/txl.h"
#include "translator/txl_arc.h"
#include "translator/txl_options.h"

static constexpr double kPi = std::numbers::pi;
static constexpr double kTwoPi = 2.0 * std::numbers::pi;

/* ---- The frame every handler shares ------------------------------------------------- */

struct txli__Frame {
  MDA_PTR record;
  txl_RecordType type;
  void *data;
  int32_t show;
  txli__Ocs ocs;   /* of the extrusion */
  int flip;        /* the extrusion (0, 0, -1): x read negated */
};

static void txli__MdaFailure(const txli__Frame &f, MSG_ID st)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, txli_DisplayName(f.type),
                 (int)f.record);
  txli_IssueEntityStop(txli_DisplayName(f.type), f.record, st);
}

/* Lock, show state, the frozen-layer skip and the object coordinate
** system of the extrusion; false when the handler has nothing more to do
** (status says why).  The system is for what a drawing gives in the
** entity's own coordinates (CIRCLE, ARC, TRACE, SOLID): the points of a
** LINE, 3DLINE, POINT and 3DFACE are world coordinates, which the
** extrusion only orients the thickness of, an ELLIPSE's centre and major
** axis are world ones whose extrusion orients only the sense of its
** parameter, and a RAY's and an XLINE's point and direction are world
** ones the drawing gives no extrusion at all, so their handlers leave it
** aside.  The flip negates as 0.0 - x, so a zero stays +0.0 rather than a
** sign bit the model file would spell as an integer. */
static bool txli__Begin(txli__Frame &f, MDA_PTR record, txl_RecordType type, MSG_ID *status)
{
  *status = 0;
  f = {record, type, nullptr, TXLI_SHOWN, {}, 0};
  MSG_ID st = mda_LockEntity(0, record, &f.data);
  if (st) {
    txli__MdaFailure(f, st);
    *status = -1;
    return false;
  }
  const txl_EntityHeader &eh = ((const txl_EntityPrefix *)f.data)->eh;
  txli_EntityShowState(&eh, &f.show, &st);
  if (f.show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO")) {
    mda_UnlockEntity(2, record);
    return false;
  }
  f.ocs = txli__OcsOf(eh.extrusion);
  f.flip = f.ocs.kind == TXLI_OCS_MIRROR;
  return true;
}

/* Unlocking with release (flags 2) drops what the handler changed in the
** record (the flip), so the next walk of the record reads it as filed. */
static void txli__End(const txli__Frame &f, int flags, MSG_ID *status)
{
  MSG_ID st = mda_UnlockEntity(flags, f.record);
  if (st) {
    txli__MdaFailure(f, st);
    *status = -1;
  }
}

static const txl_EntityHeader *txli__Header(const txli__Frame &f)
{
  return &((const txl_EntityPrefix *)f.data)->eh;
}

/* The element of a buffer: added, or the entity rejected for a value
** that does not fit. */
static void txli__Add(const txli__Frame &f, int32_t *space, int32_t item_type, int32_t index,
                      const int32_t *buf, int32_t *element, MSG_ID *status)
{
  txli_AddElement(*space, item_type, buf, element, index, f.show, f.record, status);
}

/* Writes reals from word `word` on; false (and the entity rejected) when
** one does not fit. */
static bool txli__Reals(const txli__Frame &f, int32_t *buf, int32_t word,
                        std::initializer_list<double> values)
{
  for (double v : values) {
    float r = 0;
    if (txli_SingleReal(v, &r)) {
      txli_RejectReal(f.record, f.type, v);
      return false;
    }
    txli__PutReal(buf, word++, r);
  }
  return true;
}

static bool txli__PlacedPoint(const txli__Frame &f, double x, double y, int offset, float *ox,
                        float *oy)
{
  if (txli__Place(x, y, offset, 1, ox, oy) == 0) return true;
  txli_RejectReal(f.record, f.type, txli__Misfit(x, y));
  return false;
}

static bool txli__Buffer(const txli__Frame &f, int width, int32_t *buf)
{
  txli_ElementAttributes attr;
  txli__EntityAttributes(txli__Header(f), width, &attr);
  if (txli__StartBuffer(buf, TXLI_FIXED_WORDS, &attr) == 0) return true;
  txli_RejectReal(f.record, f.type, attr.width);
  return false;
}

static int txli__Same(double ax, double ay, double bx, double by, double tol)
{
  const double a[2] = {ax, ay}, b[2] = {bx, by};
  return !txl_DiffersBeyondTol(tol, 2, a, b);
}

/* ---- Lines ---------------------------------------------------------------------------- */

static void txli__LineElement(const txli__Frame &f, double x1, double y1, double x2, double y2,
                              int offset, int width, int32_t *space, int32_t *element,
                              MSG_ID *status)
{
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  if (!txli__Buffer(f, width, buf)) return;
  float p[4];
  if (!txli__PlacedPoint(f, x1, y1, offset, &p[0], &p[1]) ||
      !txli__PlacedPoint(f, x2, y2, offset, &p[2], &p[3]))
    return;
  for (int i = 0; i < 4; i++) txli__PutReal(buf, 14 + i, p[i]);
  txli__Add(f, space, 200, 4, buf, element, status);
}

void txli_HandleLine(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_LINE, 0), status)) return;
  const txl_LineRec *r = (const txl_LineRec *)f.data;
  if (txli__Same(r->start[0], r->start[1], r->end[0], r->end[1], TXLI_TOL)) {
    msg_Issue(MSG_F_NOFLUSH, TXLI_LINE_COINCIDENT, MSG_WARNING, "Line", (int)record);
    txli_CountDropped(record, "Line", "their end points coincide");
  } else
    txli__LineElement(f, r->start[0], r->start[1], r->end[0], r->end[1], 1, 1, space, element,
                      status);
  txli__End(f, 2, status);
}

void txli_Handle3dLine(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_3DLINE, 0), status)) return;
  const txl_LineRec *r = (const txl_LineRec *)f.data;
  txli__LineElement(f, r->start[0], r->start[1], r->end[0], r->end[1], 0, 0, space, element,
                    status);
  txli__End(f, 2, status);
}

static bool txli__ShortDirection(const double d[3])
{
  return fabs(d[0]) < TXLI_TOL && fabs(d[1]) < TXLI_TOL;
}

void txli_HandleRay(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_RAY, 0), status)) return;
  const txl_RayRec *r = (const txl_RayRec *)f.data;
  const double *b = r->point, *d = r->direction;
  if (txli__ShortDirection(d)) {
    msg_Issue(MSG_F_NOFLUSH, TXLI_LINE_COINCIDENT, MSG_WARNING, "Ray", (int)record);
    txli_CountDropped(record, "Ray", "their directions have no length");
  } else
    txli__LineElement(f, b[0], b[1], b[0] + 10000.0 * d[0], b[1] + 10000.0 * d[1], 1, 1, space,
                      element, status);
  txli__End(f, 2, status);
}

void txli_HandleXline(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_XLINE, 0), status)) return;
  const txl_RayRec *r = (const txl_RayRec *)f.data;
  const double *b = r->point, *d = r->direction;
  const bool flat = fabs(d[2]) < TXLI_TOL;
  if (txli__ShortDirection(d)) {
    msg_Issue(MSG_F_NOFLUSH, TXLI_LINE_COINCIDENT, MSG_WARNING, "Xline", (int)record);
    txli_CountDropped(record, "Xline", "their directions have no length");
  } else if (flat && d[0] > 0.9999 && d[0] < 1.0001)
    txli__LineElement(f, -10000.0, b[1], 10000.0, b[1], 1, 1, space, element, status);
  else if (flat && d[1] > 0.9999 && d[1] < 1.0001)
    txli__LineElement(f, b[0], -10000.0, b[0], 10000.0, 1, 1, space, element, status);
  else
    txli__LineElement(f, b[0] - 10000.0 * d[0], b[1] - 10000.0 * d[1], b[0] + 10000.0 * d[0],
                      b[1] + 10000.0 * d[1], 1, 1, space, element, status);
  txli__End(f, 2, status);
}

/* ---- Points --------------------------------------------------------------------------- */

void txli_HandlePoint(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_POINT, 0), status)) return;
  const txl_PointRec *r = (const txl_PointRec *)f.data;
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  memset(buf, 0, sizeof(int32_t) * TXLI_FIXED_WORDS);
  /* Attribute words 5 to 8: 0, 1, the colour, 0; no line type. */
  buf[0] = 5;
  buf[5] = 1;
  txli_ResolveColour(r->p.eh.colour, r->p.eh.layer, &buf[6]);
  buf[1] = 9;
  float x = 0, y = 0;
  if (txli__PlacedPoint(f, r->location[0], r->location[1], 1, &x, &y)) {
    txli__PutReal(buf, 9, x);
    txli__PutReal(buf, 10, y);
    txli__Add(f, space, 100, 0, buf, element, status);
  }
  txli__End(f, 2, status);
}

/* ---- Ellipses --------------------------------------------------------------------------- */

/* An ellipse of centre (cx, cy) (the placement offset is added here)
** whose point of parameter t is the centre + cos t p + sin t q, from s to
** e (radians).  Seen in the plan (turned), p and q need not be at right
** angles, as a tilted circle's axes are not from above: the ellipse is
** then taken by its own axes, its parameter moved by the angle between,
** and a plan that shows the plane from below turns the parameter the
** other way.  A placement maps p and q (and a mirror in it turns the
** parameter too); one that skews the axes draws the ellipse as the
** multiline of its placed points, and so does a plan that shows it as a
** line. */
static void txli__EllipseElement(const txli__Frame &f, double cx, double cy, double px,
                                 double py, double qx, double qy, double s, double e,
                                 bool turned, int32_t *space, int32_t *element, MSG_ID *status)
{
  cx += txli_Placement.offset[0];
  cy += txli_Placement.offset[1];
  if (turned && px * qx + py * qy != 0.0) {
    const double t0 = 0.5 * atan2(2.0 * (px * qx + py * qy), px * px + py * py - qx * qx - qy * qy);
    const double c = cos(t0), sn = sin(t0);
    const double ax = c * px + sn * qx, ay = c * py + sn * qy;
    const double bx = c * qx - sn * px, by = c * qy - sn * py;
    px = ax, py = ay, qx = bx, qy = by;
    s -= t0;
    e -= t0;
  }
  double ux = px, uy = py, vx = qx, vy = qy;
  const double ps = s, pe = e;
  float pcx = 0, pcy = 0;
  if (!txli__PlacedPoint(f, cx, cy, 0, &pcx, &pcy)) return;
  const bool placed = txli_Placement.transform == 1;
  if (placed) {
    const double *m = txli_Placement.matrix;
    const double sx = txli_Placement.scale_x, sy = txli_Placement.scale_y;
    auto map = [&](double &x, double &y) {
      double X = sx * x, Y = sy * y;
      x = m[0] * X + m[1] * Y;
      y = m[4] * X + m[5] * Y;
    };
    map(ux, uy);
    map(vx, vy);
  }
  if ((placed || turned) && ux * vy - uy * vx < 0.0) {
    /* 0.0 - p keeps a zero parameter +0.0. */
    double t = s;
    s = 0.0 - e;
    e = 0.0 - t;
  }
  const double a = std::hypot(ux, uy), b = std::hypot(vx, vy);
  if ((placed && fabs(ux * vx + uy * vy) > 1e-9 * a * b) || (turned && !(b > TXLI_TOL))) {
    txli_ElementAttributes attr;
    txli__EntityAttributes(txli__Header(f), 0, &attr);
    double from = ps, to = pe;
    if (to <= from) to += kTwoPi;
    std::vector<txli__Point> pts;
    for (int i = 0; i < 200; i++) {
      const double t = from + (to - from) * i / 199.0;
      txli__Point p;
      if (txli__Place(cx + cos(t) * px + sin(t) * qx, cy + cos(t) * py + sin(t) * qy, 0, 1, &p.x,
                      &p.y)) {
        txli_RejectReal(f.record, f.type, cx);
        return;
      }
      pts.push_back(p);
    }
    txli__AddMultilines(pts, &attr, txli__ElementShow(f.show), f.record, *space, element, status);
    return;
  }
  const double rot = atan2(uy, ux);
  if (e < s) e += kTwoPi;
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  if (!txli__Buffer(f, 0, buf)) return;
  const double cr = cos(rot), sr = sin(rot);
  auto at = [&](double t, int k) {
    const double x = a * cos(t), y = b * sin(t);
    return k == 0 ? pcx + x * cr - y * sr : pcy + x * sr + y * cr;
  };
  txli__PutReal(buf, 14, pcx);
  txli__PutReal(buf, 15, pcy);
  if (txli__Reals(f, buf, 16, {2.0 * a, 2.0 * b, rot, s, e, at(s, 0), at(s, 1), at(e, 0), at(e, 1)}))
    txli__Add(f, space, 400, 7, buf, element, status);
}

/* A circle or arc of a tilted plane: the ellipse its plan view shows,
** from the angle s to e (radians, e above s). */
static void txli__TiltedArc(const txli__Frame &f, const double centre[3], double radius, double s,
                            double e, int32_t *space, int32_t *element, MSG_ID *status)
{
  double c[2];
  txli__OcsPoint(f.ocs, centre, c);
  const double *x = f.ocs.x, *y = f.ocs.y;
  txli__EllipseElement(f, c[0], c[1], radius * x[0], radius * x[1], radius * y[0], radius * y[1],
                       s, e, true, space, element, status);
}

/* ---- Circles and arcs ----------------------------------------------------------------- */

/* Item type 300 from the angles the store keeps.  The end points are made
** from the filed values (centre, radius, angles in single precision), so
** an arc filed again with the same values has the same points. */
static void txli__ArcElement(const txli__Frame &f, double cx, double cy, double r, float s,
                             float e, int width, int32_t *space, int32_t *element,
                             MSG_ID *status)
{
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  if (!txli__Buffer(f, width, buf)) return;
  float x = 0, y = 0, radius = 0;
  if (!txli__PlacedPoint(f, cx, cy, 1, &x, &y)) return;
  if (txli_SingleReal(r, &radius)) {
    txli_RejectReal(f.record, f.type, r);
    return;
  }
  txli__PutReal(buf, 14, x);
  txli__PutReal(buf, 15, y);
  txli__PutReal(buf, 16, radius);
  txli__PutReal(buf, 17, s);
  txli__PutReal(buf, 18, e);
  const double R = radius;
  if (!txli__Reals(f, buf, 19, {x + R * cos((double)s), y + R * sin((double)s), x + R * cos((double)e),
                                y + R * sin((double)e)}))
    return;
  txli__Add(f, space, 300, 6, buf, element, status);
}

static double txli__FlipAngle(double a, double half)
{
  if (a < half) return half - a;
  if (a > half) return 3.0 * half - a;
  return 0.0;
}

/* The radius of a CIRCLE or ARC: true when it makes a curve.  One of 0
** (within the tolerance) is counted for the drawing's summary; one below 0
** is refused with the drawing file, the entity's handle and the value,
** and counted among the drawing's changes. */
static bool txli__Radius(const txli__Frame &f, double radius)
{
  if (!(fabs(radius) > TXLI_TOL)) {
    msg_Issue(MSG_F_NOFLUSH, TXLI_RADIUS_ZERO, MSG_WARNING, txli_DisplayName(f.type),
              (int)f.record);
    txli_CountDropped(f.record, txli_DisplayName(f.type), "their radii are 0");
    return false;
  }
  if (radius > 0.0) return true;
  char why[TXLI_PATH_MAX + 96];
  snprintf(why, sizeof why, "its radius %g is negative (drawing file %s).", radius, txli_D.path);
  const char *handle = ((const txl_EntityPrefix *)f.data)->handle;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_TRANSLATED_AT, MSG_WARNING, txli_DisplayName(f.type), why,
                 handle[0] ? handle : "none");
  txl_CountChange("CIRCLE or ARC entities with a negative radius were left out");
  return false;
}

void txli_HandleCircle(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_CIRCLE, 0), status)) return;
  txl_CircleRec *r = (txl_CircleRec *)f.data;
  if (f.flip) r->centre[0] = 0.0 - r->centre[0];
  if (txli__Radius(f, r->radius)) {
    if (f.ocs.kind == TXLI_OCS_TILTED)
      txli__TiltedArc(f, r->centre, r->radius, 0.0, kTwoPi, space, element, status);
    else if (txli_Placement.transform == 1)
      txli_ArcAsMultiline(r->centre[0] + txli_Placement.offset[0],
                          r->centre[1] + txli_Placement.offset[1], r->radius, 0.0, 360.0,
                          &r->p.eh, record, f.type, *space, element, status);
    else
      txli__ArcElement(f, r->centre[0], r->centre[1], r->radius, 0.0f, (float)kTwoPi, 0, space,
                       element, status);
  }
  txli__End(f, 2, status);
}

void txli_HandleArc(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_ARC, 0), status)) return;
  txl_ArcRec *r = (txl_ArcRec *)f.data;
  const double misfit = std::isfinite(r->start_angle) ? r->end_angle : r->start_angle;
  /* Angles stated a whole turn apart (0 and 360, -180 and 180) draw the
  ** full circle; only angles stated equal make an arc of nothing. */
  const bool full_turn =
      r->start_angle != r->end_angle && txl_ArcSweep(r->start_angle, r->end_angle) == 0.0;
  /* Angles of many turns are reduced to one first, as every angle is. */
  r->start_angle = txl_ArcTurn(r->start_angle);
  r->end_angle = txl_ArcTurn(r->end_angle);
  if (f.flip) {
    r->centre[0] = 0.0 - r->centre[0];
    double s = txli__FlipAngle(r->start_angle, 180.0), e = txli__FlipAngle(r->end_angle, 180.0);
    r->start_angle = e;
    r->end_angle = s;
  }
  /* The radius first: a placement would divide by it. */
  if (!txli__Radius(f, r->radius)) {
    /* refused and counted */
  } else if (!std::isfinite(misfit)) {
    txli_RejectReal(record, f.type, misfit);
  } else if (f.ocs.kind == TXLI_OCS_TILTED && full_turn) {
    txli__TiltedArc(f, r->centre, r->radius, 0.0, kTwoPi, space, element, status);
  } else if (f.ocs.kind == TXLI_OCS_TILTED && txl_ArcSweep(r->start_angle, r->end_angle) > 0.01) {
    const double s = r->start_angle * (kPi / 180.0);
    double e = r->end_angle * (kPi / 180.0);
    if (e <= s) e += kTwoPi;
    txli__TiltedArc(f, r->centre, r->radius, s, e, space, element, status);
  } else if (txli_Placement.transform == 1 && f.ocs.kind != TXLI_OCS_TILTED) {
    txli_ArcAsMultiline(r->centre[0] + txli_Placement.offset[0],
                        r->centre[1] + txli_Placement.offset[1], r->radius, r->start_angle,
                        r->end_angle, &r->p.eh, record, f.type, *space, element, status);
  } else if (full_turn) {
    txli__ArcElement(f, r->centre[0], r->centre[1], r->radius, 0.0f, (float)kTwoPi, 1, space,
                     element, status);
  } else if (txl_ArcSweep(r->start_angle, r->end_angle) <= 0.01) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ANGLES_EQUAL, MSG_WARNING, "Arc", (int)record);
    txli_CountDropped(record, "Arc", "their start and end angles are equal");
  } else {
    float s = 0, e = 0;
    txl_ArcRadians(r->start_angle, r->end_angle, &s, &e);
    txli__ArcElement(f, r->centre[0], r->centre[1], r->radius, s, e, 1, space, element, status);
  }
  txli__End(f, 2, status);
}

/* ---- The ELLIPSE handler ----------------------------------------------------------- */

void txli_HandleEllipse(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT_ELLIPSE, status)) return;
  const txl_EllipseRec *r = (const txl_EllipseRec *)f.data;
  /* The centre and the major axis are world ones; the minor axis runs a
  ** quarter turn from the major one about the extrusion. */
  const double *u = r->major;
  double qx = -u[1] * r->ratio, qy = u[0] * r->ratio;
  if (f.ocs.kind == TXLI_OCS_MIRROR) {
    qx = u[1] * r->ratio;
    qy = -u[0] * r->ratio;
  } else if (f.ocs.kind == TXLI_OCS_TILTED) {
    const double *z = f.ocs.z;
    double v[3] = {z[1] * u[2] - z[2] * u[1], z[2] * u[0] - z[0] * u[2], z[0] * u[1] - z[1] * u[0]};
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double k = lv > 0.0 ? r->ratio * lu / lv : 0.0;
    qx = k * v[0];
    qy = k * v[1];
  }
  txli__EllipseElement(f, r->centre[0], r->centre[1], u[0], u[1], qx, qy, r->start_param,
                       r->end_param, f.ocs.kind != TXLI_OCS_PLAIN, space, element, status);
  txli__End(f, 2, status);
}

/* ---- Traces, solids and faces -------------------------------------------------------------- */

static void txli__OutlineElement(const txli__Frame &f, const double pts[5][2], int32_t n,
                                 int32_t *space, int32_t *element, MSG_ID *status)
{
  if (n <= 1) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ALL_COINCIDENT, MSG_WARNING, txli_DisplayName(f.type),
                   (int)f.record);
    txli_CountDropped(f.record, txli_DisplayName(f.type), "their corners coincide");
    return;
  }
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  if (!txli__Buffer(f, 0, buf)) return;
  buf[13] = n;
  buf[14] = 0;
  buf[15] = 1;
  buf[16] = n - 1;
  txli__PutReal(buf, 18, 0.0f);
  txli__PutReal(buf, 19, 1.0f);
  txli__PutReal(buf, 20, 0.0f);
  for (int32_t i = 0; i < n; i++) {
    float x = 0, y = 0;
    if (!txli__PlacedPoint(f, pts[i][0], pts[i][1], 0, &x, &y)) return;
    txli__PutReal(buf, 21 + 2 * i, x);
    txli__PutReal(buf, 22 + 2 * i, y);
  }
  txli__Add(f, space, 540, 9, buf, element, status);
}

/* A dimension's arrowhead or a block's SOLID: its polygon (3 or 4
** corners and the first again) as a multiline whose word k + 1 marks it
** filled; the output direction writes it as a SOLID again. */
static void txli__FilledPolygon(const txli__Frame &f, const double pts[5][2], int32_t n,
                                int32_t *space, int32_t *element, MSG_ID *status)
{
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  if (!txli__Buffer(f, 0, buf)) return;
  buf[13] = n;
  buf[14] = 1;
  for (int32_t i = 0; i < n; i++) {
    float x = 0, y = 0;
    if (!txli__PlacedPoint(f, pts[i][0], pts[i][1], 0, &x, &y)) return;
    txli__PutReal(buf, 16 + 2 * i, x);
    txli__PutReal(buf, 17 + 2 * i, y);
  }
  txli__Add(f, space, 210, 5, buf, element, status);
}

/* The corners of a TRACE or SOLID are given in the entity's own
** coordinates (each with its own z; through the object coordinate system
** of the extrusion: flipped under (0, 0, -1), where the plan view puts
** them under a tilted one); those of a 3DFACE in world coordinates (no
** system: null). */
static void txli__Corners(const txli__Ocs *ocs, txl_SolidRec *r, int offset, double c[4][2])
{
  for (int i = 0; i < 4; i++) {
    if (ocs && ocs->kind == TXLI_OCS_MIRROR) r->corner[i][0] = 0.0 - r->corner[i][0];
    double p[2] = {r->corner[i][0], r->corner[i][1]};
    if (ocs && ocs->kind == TXLI_OCS_TILTED) txli__OcsPoint(*ocs, r->corner[i], p);
    c[i][0] = p[0] + (offset ? txli_Placement.offset[0] : 0.0);
    c[i][1] = p[1] + (offset ? txli_Placement.offset[1] : 0.0);
  }
}

static void txli__TraceOrSolid(MDA_PTR record, txl_RecordType type, int32_t *space,
                               int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, type, status)) return;
  txl_SolidRec *r = (txl_SolidRec *)f.data;
  double c[4][2];
  txli__Corners(&f.ocs, r, 1, c);
  if (type == TXL_RT(TXL_FAM_SOLID, 0)) {
    float placed[4][2];
    bool fits = true;
    for (int i = 0; i < 4 && fits; i++)
      fits = txli__Place(c[i][0], c[i][1], 0, 1, &placed[i][0], &placed[i][1]) == 0;
    if (fits) {
      /* The plan of a tilted SOLID is flat. */
      const bool flat = f.ocs.kind == TXLI_OCS_TILTED;
      const double z[4] = {flat ? 0.0 : r->corner[0][2], flat ? 0.0 : r->corner[1][2],
                           flat ? 0.0 : r->corner[2][2], flat ? 0.0 : r->corner[3][2]};
      MSG_ID st = 0;
      txli_SolidAsRectangle(record, &r->p.eh, placed, f.show, *space, element, &st);
      if (st == 0) txli_SolidAsTriangle(record, &r->p.eh, placed, z, f.show, *space, element, &st);
      if (st == TXLI_DONE_RECTANGLE || st == TXLI_DONE_TRIANGLE || st != 0) {
        if (st != TXLI_DONE_RECTANGLE && st != TXLI_DONE_TRIANGLE) *status = st;
        txli__End(f, 2, status);
        return;
      }
    }
  }
  /* Kavro fills only rectangles and equilateral triangles.  Another
  ** SOLID that is a dimension's part or lies in a block (a detail: an
  ** arrowhead of a dimension's block written as an INSERT, say) comes in
  ** as a filled multiline, which goes out as a SOLID again; any other
  ** SOLID, and every TRACE, comes in as its outline and is counted. */
  double pts[5][2];
  int32_t n = 0;
  if (type == TXL_RT(TXL_FAM_SOLID, 0) && (txli_D.dimension_parts || txli_D.ditto_depth > 0)) {
    txli_SolidPolygon(c, &n, pts);
    if (n >= 4) {
      txli__FilledPolygon(f, pts, n, space, element, status);
      txli__End(f, 2, status);
      return;
    }
  }
  txl_CountChange(type == TXL_RT(TXL_FAM_SOLID, 0)
                      ? "SOLID entities that are neither axis-parallel rectangles nor equilateral "
                        "triangles came in as outlines: their fill is lost"
                      : "TRACE entities came in as outlines: their fill is lost");
  txli_SolidOutline(c, &n, pts);
  txli__OutlineElement(f, pts, n, space, element, status);
  txli__End(f, 2, status);
}

void txli_HandleTrace(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__TraceOrSolid(record, TXL_RT(TXL_FAM_TRACE, 0), space, element, status);
}

void txli_HandleSolid(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__TraceOrSolid(record, TXL_RT(TXL_FAM_SOLID, 0), space, element, status);
}

void txli_Handle3dFace(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  txli__Frame f;
  if (!txli__Begin(f, record, TXL_RT(TXL_FAM_3DFACE, 0), status)) return;
  txl_SolidRec *r = (txl_SolidRec *)f.data;
  double c[4][2];
  txli__Corners(nullptr, r, 0, c);
  double pts[5][2];
  int32_t n = 0;
  txli_FaceOutline(c, &n, pts);
  txli__OutlineElement(f, pts, n, space, element, status);
  txli__End(f, 2, status);
}

/* ---- Registration ----------------------------------------------------------------------------- */

void txli_RegisterGeomHandlers(void)
{
  static const struct {
    int family;
    txli_EntityHandler handler;
  } table[] = {
      {TXL_FAM_LINE, txli_HandleLine},         {TXL_FAM_POINT, txli_HandlePoint},
      {TXL_FAM_CIRCLE, txli_HandleCircle},     {TXL_FAM_ARC, txli_HandleArc},
      {TXL_FAM_TRACE, txli_HandleTrace},       {TXL_FAM_SOLID, txli_HandleSolid},
      {TXL_FAM_3DLINE, txli_Handle3dLine},     {TXL_FAM_3DFACE, txli_Handle3dFace},
      {TXL_FAM_ELLIPSE, txli_HandleEllipse},   {TXL_FAM_RAY, txli_HandleRay},
      {TXL_FAM_XLINE, txli_HandleXline},       {TXL_FAM_POLYLINE, txli_HandlePolyline},
      {TXL_FAM_SPLINE, txli_HandleSpline},
  };
  for (const auto &t : table)
    if (!txli_GetHandler(TXL_RT(t.family, 0))) txli_SetHandler(TXL_RT(t.family, 0), t.handler);
}

/*
** txli_ocs.cpp -- where what a drawing gives in an entity's own
** coordinates stands in the plan: the object coordinate system of the
** entity's extrusion (the world's, turned over, or tilted), points and
** directions taken through it, a text's points and rotation as the plan
** shows them, and the tally of tilted entities the store holds flat.
*/
#include <cmath>
#include <utility>

#include "geometry/gdx.h"
#include "input/txli_int.h"

namespace {

constexpr double kDegree = M_PI / 180.0;

/* An extrusion this close to the world's z axis (in x and y, of its
** length) is taken as that axis: the plan moves by less than a single
** real's rounding. */
constexpr double kFlat = 1e-9;

} // namespace

txli__Ocs txli__OcsOf(const double extrusion[3])
{
  txli__Ocs o{TXLI_OCS_PLAIN, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  const double *n = extrusion;
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > MODEL_SPACE_PNT_TOL) || !std::isfinite(length)) return o;
  if (std::fabs(n[0]) <= kFlat * length && std::fabs(n[1]) <= kFlat * length) {
    if (n[2] < 0.0) o = {TXLI_OCS_MIRROR, {-1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, -1.0}};
    return o;
  }
  o.kind = TXLI_OCS_TILTED;
  txl_OcsAxes(extrusion, MODEL_SPACE_PNT_TOL, o.x, o.y, o.z);
  return o;
}

void txli__OcsPoint(const txli__Ocs &o, const double p[3], double out[2])
{
  switch (o.kind) {
  case TXLI_OCS_PLAIN:
    out[0] = p[0];
    out[1] = p[1];
    return;
  case TXLI_OCS_MIRROR:
    out[0] = 0.0 - p[0];   /* a zero stays +0.0 */
    out[1] = p[1];
    return;
  default:
    for (int i = 0; i < 2; i++) out[i] = p[0] * o.x[i] + p[1] * o.y[i] + p[2] * o.z[i];
  }
}

void txli__OcsDirection(const txli__Ocs &o, double x, double y, double out[2])
{
  const double p[3] = {x, y, 0.0};
  txli__OcsPoint(o, p, out);
}

bool txli__TextInPlan(const txl_EntityHeader &eh, int32_t hjust, double insert[3], double align[3],
                      double *rotation, int32_t *generation)
{
  const txli__Ocs o = txli__OcsOf(eh.extrusion);
  /* The text's own frame: its direction, and its up direction, each
  ** turned round by the generation flags (2 backward, 4 upside down; the
  ** other bits say nothing of how it is drawn). */
  const double gx = (*generation & 2) ? -1.0 : 1.0, gy = (*generation & 4) ? -1.0 : 1.0;
  bool mirrored = false;
  if (o.kind == TXLI_OCS_PLAIN) {
    /* Both turned round is a half turn about the text's point, which
    ** reads forward along r + 180; one alone reads mirrored. */
    if (gx < 0.0 && gy < 0.0) *rotation += 180.0;
    mirrored = gx * gy < 0.0;
  } else {
    /* A text lies at one elevation, its insertion point's (a DWG file
    ** gives its alignment point none of its own). */
    const double at[3] = {align[0], align[1], insert[2]};
    double p[2];
    txli__OcsPoint(o, insert, p);
    insert[0] = p[0], insert[1] = p[1];
    txli__OcsPoint(o, at, p);
    align[0] = p[0], align[1] = p[1];
    if (o.kind == TXLI_OCS_MIRROR) {
      /* The mirror turns the direction r into 180 - r and the frame over:
      ** what was written backward reads forward along -r. */
      *rotation = gx > 0.0 ? 180.0 - *rotation : 0.0 - *rotation;
      mirrored = gx * gy > 0.0;
    } else {
      const double r = *rotation * kDegree;
      double d[2], u[2];
      txli__OcsDirection(o, gx * cos(r), gx * sin(r), d);
      txli__OcsDirection(o, -gy * sin(r), gy * cos(r), u);
      if (d[0] != 0.0 || d[1] != 0.0) *rotation = atan2(d[1], d[0]) / kDegree;
      mirrored = d[0] * u[1] - d[1] * u[0] < 0.0;
    }
  }
  /* A text aligned or fit between its two points (justification 3 or 5)
  ** fills the span whichever way it is written; written backward and read
  ** forward, it starts at the second point and ends at the first. */
  if (gx < 0.0 && !mirrored && (hjust == 3 || hjust == 5))
    for (int i = 0; i < 2; i++) std::swap(insert[i], align[i]);
  *generation = mirrored ? 2 : 0;
  return o.kind == TXLI_OCS_TILTED;
}

bool txli__ReadsMirrored(const txli__Ocs &o, const double d[3])
{
  if (o.kind == TXLI_OCS_PLAIN) return false;
  /* up = z x d; mirrored when d x up points down in the plan. */
  const double *z = o.z;
  const double ux = z[1] * d[2] - z[2] * d[1], uy = z[2] * d[0] - z[0] * d[2];
  return d[0] * uy - d[1] * ux < 0.0;
}

void txli__CountTilted(MDA_PTR record, const char *kind)
{
  txli_DrawingState::Dropped &d = txli_D.tilted[kind];
  if (d.count++ == 0) d.place = txli__FirstPlace(record);
}

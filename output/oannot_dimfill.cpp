/*
** oannot_dimfill.cpp -- the fillers that complete a DIMENSION record for
** each dimension kind: definition points, text position, dimension type,
** rotation and the dimension text.
*/
#include "output/txlo_annot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "output/txlo_geom_int.h"
#include "output/txlo_text.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"

/* Geometry words each kind reads, counted from the start k of its part. */
#define TXLO_LINEAR_WORDS   8
#define TXLO_ANGULAR_WORDS  11
#define TXLO_RADIAL_WORDS   10
#define TXLO_ORDINATE_WORDS 8

/* n single-precision values of the part at 1-based index word, from
** `from` on; false when the part does not hold them or one is not
** finite (the values are then 0). */
static bool txlo__Values(const int32_t *data, int32_t word, int32_t from, int32_t n, float *out)
{
  for (int32_t i = 0; i < n; i++) out[i] = 0.0f;
  int32_t at = txlo_ElementPart(data, word, from + n);
  if (at < 0) return false;
  memcpy(out, data + at + from, (size_t)n * sizeof(float));
  for (int32_t i = 0; i < n; i++)
    if (!std::isfinite(out[i])) {
      for (int32_t j = 0; j < n; j++) out[j] = 0.0f;
      return false;
    }
  return true;
}

/* Stores (x, y, 0) in output units. */
static void txlo__Store(double *to, double x, double y)
{
  to[0] = x;
  to[1] = y;
  txl_ScaleToUnits(2, to);
  to[2] = 0.0;
}

/* Type, text position and text: the common part of every filler. */
static void txlo__Common(const int32_t *data, txl_DimensionRec *rec, int32_t type)
{
  rec->type = type;
  float xy[2];
  txlo__Values(data, 5, 0, 2, xy);
  txlo_ApplyViewScaleF(2, xy);
  txlo__Store(rec->text_mid, xy[0], xy[1]);

  if (!rec->text) {
    /* A record made without its text block: the text cannot be kept. */
    if (mda_AllocMemory(0, rec, TXL_DIM_TEXT_BYTES, &rec->text) != 0) {
      rec->text = nullptr;
      return;
    }
  }
  if (txlo_DimText) {
    size_t n = strnlen(txlo_DimText, TXL_DIM_TEXT_BYTES - 1);
    memcpy(rec->text, txlo_DimText, n);
    rec->text[n] = '\0';
    free(txlo_DimText);
    txlo_DimText = nullptr;
  } else {
    snprintf(rec->text, TXL_DIM_TEXT_BYTES, "<> ");
  }
}

/* Collected annotation point i (0 the first), or false when the dimension
** collected fewer. */
static bool txlo__Collected(int32_t i, double out[2])
{
  if (txlo_DimValueCount < 3 * (i + 1) || 3 * i + 1 >= (int32_t)(sizeof txlo_DimValues / sizeof(double)))
    return false;
  out[0] = txlo_DimValues[3 * i];
  out[1] = txlo_DimValues[3 * i + 1];
  return std::isfinite(out[0]) && std::isfinite(out[1]);
}

static float txlo__DistanceF(const double a[2], const double b[2])
{
  float dx = (float)a[0] - (float)b[0], dy = (float)a[1] - (float)b[1];
  return std::sqrt(dx * dx + dy * dy);
}

void txlo_FillLinearDim(int32_t space, int32_t element, const int32_t *data,
                        txl_DimensionRec *rec)
{
  int32_t itype = ZV_biityp(space, element);
  txlo__Common(data, rec, itype == 1302 ? 1 : 0);
  float v[4];
  txlo__Values(data, 2, 4, 4, v);
  txlo_ApplyViewScaleF(4, v);
  const double p1[2] = {v[0], v[1]}, p2[2] = {v[2], v[3]};
  double c0[2], c1[2];
  if (!txlo__Collected(0, c0)) c0[0] = p1[0], c0[1] = p1[1];
  if (!txlo__Collected(1, c1)) c1[0] = p2[0], c1[1] = p2[1];

  float d10 = txlo__DistanceF(p1, c0), d20 = txlo__DistanceF(p2, c0);
  float m = std::min(d10, d20), d21 = txlo__DistanceF(p2, c1);
  const double *first = p2, *second = p1;
  if (d21 <= m) {
    first = p1;
    second = p2;
    m = d21;
  }
  txlo__Store(rec->point13, first[0], first[1]);
  txlo__Store(rec->point14, second[0], second[1]);
  const double *def = d10 == m ? c0 : c1;
  txlo__Store(rec->defpoint, def[0], def[1]);

  double rotation = (double)txlo_Context.view.angle * TXLO_DEG_PER_RAD;
  if (itype == 1301) {
    rotation += 90.0;
  } else if (itype == 1303) {
    /* A normal dimension measures along its angle word, whatever the
    ** direction of its points: a rotated dimension of that angle. */
    float along = 0.0f;
    txlo__Values(data, 2, 9, 1, &along);
    rotation = (double)along * TXLO_DEG_PER_RAD;
  } else if (itype == 1302) {
    double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    /* atan keeps -90..90; points on one vertical stand at 90. */
    if (dx != 0.0) rotation = std::atan(dy / dx) * TXLO_DEG_PER_RAD;
    else rotation = dy != 0.0 ? 90.0 : 0.0;
  }
  rec->angle = rotation;
}

void txlo_FillAngularDim(int32_t space, int32_t element, const int32_t *data,
                         txl_DimensionRec *rec)
{
  (void)space;
  (void)element;
  txlo__Common(data, rec, 2);
  float v[6];
  txlo__Values(data, 2, 5, 6, v);
  txlo_ApplyViewScaleF(4, v);
  const double b2 = 2.0 * txlo_Context.arrow_size;
  const double p1[2] = {v[0], v[1]}, p2[2] = {v[2], v[3]};
  const double u1[2] = {std::cos((double)v[4]), std::sin((double)v[4])};
  const double u2[2] = {std::cos((double)v[5]), std::sin((double)v[5])};
  /* Each leg a line of 4 B centred on its point and running along its
  ** direction, towards the arc: 13 to 14 the first, 15 to 10 the second,
  ** so that the angle from the first line's direction to the second's is
  ** the one the legs make. */
  txlo__Store(rec->point13, p1[0] - b2 * u1[0], p1[1] - b2 * u1[1]);
  txlo__Store(rec->point14, p1[0] + b2 * u1[0], p1[1] + b2 * u1[1]);
  txlo__Store(rec->point15, p2[0] - b2 * u2[0], p2[1] - b2 * u2[1]);
  txlo__Store(rec->defpoint, p2[0] + b2 * u2[0], p2[1] + b2 * u2[1]);
  /* The arc point: between the legs, on the bisector from their vertex,
  ** as far out as the farther of the two points (the element does not
  ** keep where the drawing's arc lay).  Parallel legs have no vertex:
  ** the middle of the two points. */
  const double cross = u1[0] * u2[1] - u1[1] * u2[0];
  double arc[2] = {(p1[0] + p2[0]) / 2.0, (p1[1] + p2[1]) / 2.0};
  if (std::fabs(cross) > 1e-9) {
    const double t = ((p2[0] - p1[0]) * u2[1] - (p2[1] - p1[1]) * u2[0]) / cross;
    const double vertex[2] = {p1[0] + t * u1[0], p1[1] + t * u1[1]};
    double bis[2] = {u1[0] + u2[0], u1[1] + u2[1]};
    const double n = std::hypot(bis[0], bis[1]);
    const double r = std::max(std::hypot(p1[0] - vertex[0], p1[1] - vertex[1]),
                              std::hypot(p2[0] - vertex[0], p2[1] - vertex[1]));
    if (n > 0.0 && r > 0.0) {
      arc[0] = vertex[0] + r * bis[0] / n;
      arc[1] = vertex[1] + r * bis[1] / n;
    }
  }
  txlo__Store(rec->point16, arc[0], arc[1]);
  rec->angle = rec->horiz_dir = rec->oblique = rec->text_rotation = 0.0;
}

/* Centre, radius and leader angle of a radial dimension. */
static void txlo__Radial(const int32_t *data, double centre[2], double *r, double *t)
{
  float v[5];
  txlo__Values(data, 2, 5, 5, v);
  txlo_ApplyViewScaleF(3, v);
  centre[0] = v[0];
  centre[1] = v[1];
  *r = v[2];
  *t = v[4];
}

void txlo_FillDiameterDim(int32_t space, int32_t element, const int32_t *data,
                          txl_DimensionRec *rec)
{
  (void)space;
  (void)element;
  txlo__Common(data, rec, 3);
  double c[2], r, t;
  txlo__Radial(data, c, &r, &t);
  const double pi = std::numbers::pi;
  txlo__Store(rec->defpoint, c[0] + r * std::cos(t), c[1] + r * std::sin(t));
  txlo__Store(rec->point15, c[0] + r * std::cos(t + pi), c[1] + r * std::sin(t + pi));
}

void txlo_FillRadiusDim(int32_t space, int32_t element, const int32_t *data,
                        txl_DimensionRec *rec)
{
  (void)space;
  (void)element;
  txlo__Common(data, rec, 4);
  double c[2], r, t;
  txlo__Radial(data, c, &r, &t);
  const double pi = std::numbers::pi;
  txlo__Store(rec->defpoint, c[0], c[1]);
  txlo__Store(rec->point15, c[0] + r * std::cos(t + pi), c[1] + r * std::sin(t + pi));
}

void txlo_FillOrdinateDim(int32_t space, int32_t element, const int32_t *data,
                          txl_DimensionRec *rec)
{
  int32_t itype = ZV_biityp(space, element);
  txlo__Common(data, rec, itype == 1309 ? 70 : 6);
  /* The value word is the origin's coordinate along the axis measured (x
  ** for 1309), the word before it the origin's other coordinate; then the
  ** feature point, the leader's end and the horizontal direction. */
  float v[3], across = 0.0f, end[2];
  txlo__Values(data, 2, 5, 3, v);
  txlo_ApplyViewScaleF(3, v);
  txlo__Values(data, 2, 4, 1, &across);
  txlo_ApplyViewScaleF(1, &across);
  const bool has_end = txlo__Values(data, 2, 8, 2, end);
  txlo_ApplyViewScaleF(2, end);
  const int axis = itype == 1309 ? 0 : 1;
  double origin[2];
  origin[axis] = v[0];
  origin[1 - axis] = across;
  txlo__Store(rec->defpoint, origin[0], origin[1]);
  txlo__Store(rec->point13, v[1], v[2]);
  /* The leader's end: the first annotation point collected (a leader the
  ** dimension draws), else the end the element keeps; an element that
  ** keeps none (both words 0) ends it at the feature point. */
  double c0[2] = {v[1], v[2]};
  if (!txlo__Collected(0, c0) && has_end && (end[0] != 0.0f || end[1] != 0.0f))
    c0[0] = end[0], c0[1] = end[1];
  txlo__Store(rec->point14, c0[0], c0[1]);
  float horizontal = 0.0f;
  txlo__Values(data, 2, 10, 1, &horizontal);
  rec->horiz_dir = (double)horizontal * TXLO_DEG_PER_RAD;
}

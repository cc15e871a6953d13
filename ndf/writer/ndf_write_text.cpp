/*
** ndf_write_text.cpp -- record writers of texts and notes: the TEXT record
** with its parameter lines and text lines, and the NOTE record (arrow,
** leader and a TEXT sub-record), or a plain ARROW for a note without text.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"
#include "ndf/writer/ndf_write_int.h"

#include <cmath>
#include <cstring>

int ndf_WriteText(int32_t element, int32_t, int *mask, const float *view, int32_t container) {
  *mask = 0;
  ndf_TextBlock tb;
  if (!ndf__TextBlockOf(ndf_Writer.data, ndf__Word(5), &tb)) {
    ndf__Skip("no text block in its words");
    return 1;
  }
  /* The parameter block; without one, the parameters the store answers
  ** for the element and no further words. */
  int32_t q[ZV_TEXT_PARAMS] = {0};
  long p = ndf__Block(6, ZV_TEXT_PARAMS);
  double r[6];
  if (p) {
    for (int i = 0; i < ZV_TEXT_PARAMS; i++) q[i] = ndf__Word(p + i);
    for (int i = 0; i < 6; i++) r[i] = ndf__Real(p + i);
  } else if (ZV_gettp1(NDF_SPACE, element, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]) != 0) {
    for (double &v : r) v = 0;
  }
  std::string text;
  ndf__EncodeBlock(tb, &text);
  double angle = r[4] + (container > 0 ? view[2] : 0.0);
  double turn = 2 * ndf_Settings.pi;
  if (std::fabs(angle - turn) < ndf_Settings.tolerance || std::fabs(angle + turn) < ndf_Settings.tolerance)
    angle = 0;
  *mask = 63;
  const double first[4] = {tb.x, tb.y, angle, r[3]};
  if (ndf__Reals("TEXT", 4, first)) return 1;
  ndf__Start("");
  ndf__PutInt((long)text.size());
  ndf__PutInt(q[7]);
  ndf__PutInt(q[8]);
  ndf__PutInt(q[9] > NDF_TEXT_VERTICAL_MAX ? 0 : q[9]);
  ndf__PutInt(q[10]);
  ndf__PutInt(q[12]);
  ndf__PutInt(q[13]);
  ndf__PutText(" DSSD", 5);
  if (ndf__End()) return 1;
  const double sizes[4] = {r[0], r[1], r[2], r[5]};
  if (ndf__Reals("", 4, sizes)) return 1;
  return ndf__TextLines(text);
}

/* A point into the view (direction 2) or back (1); 0 when mapped. */
static int ndf__Map(int direction, int32_t container, double *x, double *y) {
  const double in[2] = {*x, *y};
  double out[2];
  if (ZV_butr2d(direction, NDF_SPACE, container, in, out, 600010) != 0) return 1;
  *x = out[0];
  *y = out[1];
  return 0;
}

int ndf_WriteNote(int32_t element, int32_t, int *mask, const float *, int32_t container) {
  *mask = 0;
  long k = ndf__Block(2, 6);
  if (!k) {
    ndf__Skip("no arrow in its words");
    return 1;
  }
  double p0x = ndf__Real(k), p0y = ndf__Real(k + 1);
  double kx = ndf__Real(k + 2), ky = ndf__Real(k + 3);
  ndf_TextBlock tb;
  std::string text;
  long chars = 0;
  if (ndf__TextBlockOf(ndf_Writer.data, ndf__Word(5), &tb)) {
    long cs = tb.code_set < 1 ? 1 : tb.code_set;
    long count = ndf__Word(ndf__Word(5) + 3);
    chars = tb.count / cs;
    if (count >= 0 && count <= 256 * cs) ndf__EncodeBlock(tb, &text);
  }
  *mask = 47;
  if (text.empty()) {
    const double v[4] = {p0x, p0y, kx, ky};
    return ndf__Reals("ARROW", 4, v);
  }
  double q[6] = {0, 0, 0, 0, 0, 0};
  if (ZV_gettp1(NDF_SPACE, element, &q[0], &q[1], &q[2], &q[3], &q[4], &q[5]) != 0) ndf__Internal(600020);
  double tx = tb.x, ty = tb.y;
  /* The leader's sides are found in the view; its points go back. */
  bool view = container > 0;
  if (view && (ndf__Map(2, container, &kx, &ky) ||
               ndf__Map(2, container, &tx, &ty))) {
    ndf__Internal(600010);
    view = false;
    kx = ndf__Real(k + 2), ky = ndf__Real(k + 3), tx = tb.x, ty = tb.y;
  }
  /* The side of the text the leader comes to: where its knee lies (the
  ** end may reach into the text, and is clipped to its edge below, so the
  ** next trip finds the same side). */
  long side = tx > kx ? 1 : 2;
  double ax, ay, bx, by;
  if (side == 1) {
    ax = kx, ay = ky;
    bx = tx - q[1], by = ty;
    if (bx <= kx) bx = kx;
  } else {
    bx = kx, by = ky;
    ax = tx + (double)chars * q[2], ay = ty;
    if (ax >= kx) ax = kx;
  }
  if (view && (ndf__Map(1, container, &ax, &ay) || ndf__Map(1, container, &bx, &by)))
    ndf__Internal(600010);
  ndf__Start("NOTE");
  for (int i = 0; i < 4; i++) ndf__PutInt(1);
  if (ndf__End()) return 1;
  ndf__Start("");
  ndf__PutReal(p0x);
  ndf__PutNextReal(p0y);
  ndf__PutText(" ", 1);
  ndf__PutInt(side);
  if (ndf__End()) return 1;
  const double leader[4] = {ax, ay, bx, by}, head[4] = {tb.x, tb.y, q[4], q[3]};
  if (ndf__Reals("", 4, leader) || ndf__Reals("TEXT", 4, head)) return 1;
  ndf__Start("");
  const long ints[7] = {(long)text.size(), chars, 1, 3, 0, 1, 1};
  for (long v : ints) ndf__PutInt(v);
  if (ndf__End()) return 1;
  const double sizes[4] = {q[0], q[1], q[2], q[5]};
  if (ndf__Reals("", 4, sizes)) return 1;
  return ndf__TextLines(text);
}

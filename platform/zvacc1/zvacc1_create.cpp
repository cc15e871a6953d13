/*
** zvacc1_create.cpp -- the element creators: one call per kind of element
** with coordinates as doubles and angles in degrees, laid out as the model
** file format gives each item type (docs/model-store.md) and added through
** the same path as ZV_buadd.  Every creator puts the attribute block of the
** current settings at word 7 and its geometry at word 15.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

// Turns calls that describe one drawing element into an array of 32-bit words and adds it to the
// current model of a space. A creator logs its call, checks its arguments, fills a zvacc_Words
// buffer and hands it to zvacc__Make. A value that doesn't fit returns no status to the creator:
// the buffer keeps the reason in bad, and zvacc__Make refuses the element before anything reaches
// the model. Word numbers count from 1, and low header words hold the numbers of the words where
// the blocks start.
static const double kRad = std::numbers::pi / 180.0;

/* ---- building the words ------------------------------------------------ */

/* A few zeroed buffers kept for reuse (plain statics: they outlive every
** caller and stay reachable). */
static int32_t *g_free_words[4];
// Buffers from index 0 up to this count are free and must be all zero, because the constructor
// hands them out without clearing them.
static int g_free_count = 0;

// Takes the last freed buffer or allocates a zeroed one. Creators rely on the zeros: a word they
// skip, such as word 3, is stored as 0.
zvacc_Words::zvacc_Words() {
  w = g_free_count ? g_free_words[--g_free_count] : new int32_t[ZV_MAX_ELEMENT_WORDS]();
}

// Clears just the words up to used, which keeps small elements cheap. Code that writes through w
// directly must therefore raise used itself, or its words turn up in a later element. A buffer
// that finds four already kept is deleted.
zvacc_Words::~zvacc_Words() {
  std::fill(w, w + used, 0);
  if (g_free_count < 4) g_free_words[g_free_count++] = w;
  else delete[] w;
}

// Stores v at the 1-based word i and moves used up to it. A number outside 1 to
// ZV_MAX_ELEMENT_WORDS writes nothing and leaves a reason for zvacc__Make.
void zvacc_Words::I(long i, int32_t v) {
  if (i < 1 || i > ZV_MAX_ELEMENT_WORDS) {
    char buf[96];
    snprintf(buf, sizeof buf, "word %ld lies past the largest element (%d words)", i,
             ZV_MAX_ELEMENT_WORDS);
    Refuse(buf);
    return;
  }
  w[i - 1] = v;
  if (i > used) used = i;
}

// Stores the bit pattern of the value as a float, so 1.0 becomes the integer 0x3f800000. NaN,
// infinity and magnitudes above FLT_MAX are refused before the narrowing; other doubles are
// rounded to single precision.
void zvacc_Words::R(long i, double v) {
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) {
    char buf[96];
    snprintf(buf, sizeof buf, "value %g for word %ld is not a finite single-precision number",
             v, i);
    Refuse(buf);
    return;
  }
  float f = (float)v;
  int32_t x;
  memcpy(&x, &f, 4);
  I(i, x);
}

// Writes a text block of four head words and the bytes, and returns the first word after it. With
// at 15 and length 5 the bytes take two words, 19 and 20, and 21 is returned; the three bytes left
// over in word 20 stay 0.
long zvacc_Words::Text(long at, double x, double y, int32_t bytes, int32_t length,
                       const char *text) {
  R(at, x);
  R(at + 1, y);
  I(at + 2, bytes);
  I(at + 3, length);
  long words = (length + 3) / 4;
  // The last word is tested before the copy, since memcpy goes past the range check in I.
  if (at + 3 + words > ZV_MAX_ELEMENT_WORDS) {
    I(at + 4 + words, 0); /* refuses, naming the word */
    return at + 4 + words;
  }
  if (length > 0) memcpy(&w[at + 3], text, (size_t)length);
  // memcpy doesn't move used, so it is raised here for the destructor to clear the text.
  if (at + 3 + words > used) used = at + 3 + words;
  return at + 4 + words;
}

// Writes ZV_TEXT_PARAMS words from at, the first four copied unchanged from the model's env
// entries 2 to 5. The model isn't tested for null, so call this only after Start has succeeded.
void zvacc__TextParams(int32_t space, zvacc_Words &b, long at) {
  zvacc_Model *m = zvacc__Current(space);
  const zvacc_TextSettings &t = zvacc__conn.text;
  for (int i = 0; i < 4; i++) b.I(at + i, m->env[2 + i]); /* height .. spacing */
  b.I(at + 4, 0);                                          /* rotation */
  b.I(at + 5, 0);                                          /* slant */
  b.I(at + 6, 0);
  b.I(at + 7, t.fields);
  b.I(at + 8, t.horizontal);
  b.I(at + 9, t.vertical);
  b.I(at + 10, t.justification);
  for (int i = 11; i < ZV_TEXT_PARAMS; i++) b.I(at + i, 0);
}

// The last step of a creator. The words go on without a count, because zvacc__AddElement measures
// the extent from the item type and the words themselves. The element lands in the space's current
// subpart and is added as shown.
int16_t zvacc__Make(int32_t space, int32_t itype, zvacc_Words &b, int32_t *element) {
  zvacc_Space *sp = zvacc__Space(space);
  if (!zvacc__Current(space) || !element) return ZV_ST_INVALID;
  if (!b.bad.empty()) {
    zvacc_Report(zvacc__ModelFile(space).c_str(), 0, "element of item type %d refused: %s",
                 itype, b.bad.c_str());
    return ZV_ST_REFUSED;
  }
  return zvacc__AddElement(space, itype, b.w, sp->subpart, 1, element);
}

/* Header words and attribute block of a creator's element. */
static bool Start(int32_t space, zvacc_Words &b, bool geometry = true) {
  // Without a current model the buffer stays untouched, and the creators answer ZV_ST_INVALID.
  if (!zvacc__Current(space)) return false;
  b.I(1, 7);
  zvacc__AttrBlock(space, b.w, 7);
  // zvacc__AttrBlock writes straight into w, so used is raised by hand to cover words 7 to 14.
  b.used = std::max(b.used, 14L);
  // Word 2 points at the geometry. ZV_txt passes false and leaves it 0, as its words from 15 on
  // are a text block that word 5 points to.
  if (geometry) b.I(2, 15);
  return true;
}

/* Sizes may be 0 but not negative. */
static void Size(zvacc_Words &b, long i, double v, const char *what) {
  if (v < 0) {
    char buf[96];
    snprintf(buf, sizeof buf, "%s %g is below 0", what, v);
    b.Refuse(buf);
  }
  b.R(i, v);
}

// zvacc__Enter logs the call and returns -1 to go on. A status of 0 or above was injected by a
// test and ends the creator at once, before any argument is checked.
#define ENTER(name, fmt, ...)                                   \
  do {                                                          \
    int st_ = zvacc__Enter(name, fmt, __VA_ARGS__);             \
    if (st_ >= 0) return (int16_t)st_;                          \
  } while (0)

/* ---- creators ------------------------------------------------------------ */

int16_t ZV_pt(int32_t space, double x, double y, int32_t *element) {
  ENTER("ZV_pt", "%d %g %g", space, x, y);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.R(15, x);
  b.R(16, y);
  return zvacc__Make(space, 100, b, element);
}

int16_t ZV_ln(int32_t space, double x1, double y1, double x2, double y2,
              int32_t *element) {
  ENTER("ZV_ln", "%d %g %g %g %g", space, x1, y1, x2, y2);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  double v[4] = {x1, y1, x2, y2};
  for (int i = 0; i < 4; i++) b.R(15 + i, v[i]);
  return zvacc__Make(space, 200, b, element);
}

int16_t ZV_crc(int32_t space, double cx, double cy, double r, double start,
               double end, int32_t *element) {
  ENTER("ZV_crc", "%d %g %g %g %g %g", space, cx, cy, r, start, end);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  double s = start * kRad, e = end * kRad;
  b.R(15, cx);
  b.R(16, cy);
  Size(b, 17, r, "radius");
  b.R(18, s);
  b.R(19, e);
  // The end points are stored beside the angles. Centre (0, 0), radius 2, start 0 and end 90 give
  // about (2, 0) in words 20 and 21 and (0, 2) in words 22 and 23.
  b.R(20, cx + r * std::cos(s));
  b.R(21, cy + r * std::sin(s));
  b.R(22, cx + r * std::cos(e));
  b.R(23, cy + r * std::sin(e));
  return zvacc__Make(space, 300, b, element);
}

int16_t ZV_elp(int32_t space, double cx, double cy, double major, double minor,
               double rotation, double start, double end, int32_t *element) {
  ENTER("ZV_elp", "%d %g %g %g %g %g %g %g", space, cx, cy, major, minor, rotation,
        start, end);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  double r = rotation * kRad, s = start * kRad, e = end * kRad;
  // major and minor are full axis lengths, stored as given but halved for computing points.
  double a = major / 2, c = minor / 2, cr = std::cos(r), sr = std::sin(r);
  // t is the ellipse's parameter, not the polar angle of the point. The point is found on the
  // unrotated ellipse, then turned by r and moved to the centre: major 4, rotation 90 and t 0 give
  // (cx, cy + 2).
  auto at = [&](double t, long i) {
    double u = a * std::cos(t), v = c * std::sin(t);
    b.R(i, cx + u * cr - v * sr);
    b.R(i + 1, cy + u * sr + v * cr);
  };
  b.R(15, cx);
  b.R(16, cy);
  Size(b, 17, major, "axis");
  Size(b, 18, minor, "axis");
  b.R(19, r);
  b.R(20, s);
  b.R(21, e);
  at(s, 22);
  at(e, 24);
  return zvacc__Make(space, 400, b, element);
}

/* Spline block at k: 4, 0, n, flags 0, first span 1, last span n - 1,
** start and end parameter 0 and 1, then per point x, y, tangent and the
** chord to the next point (0 for the last). */
static void SplineBlock(zvacc_Words &b, long k, int32_t n, const double *x,
                        const double *y, const double *tx, const double *ty) {
  // Words k + 1 and k + 3 are the zeros of the layout; they aren't written and rely on the cleared
  // buffer.
  b.I(k, 4);
  b.I(k + 2, n);
  b.I(k + 4, 1);
  b.I(k + 5, n - 1);
  b.R(k + 6, 0);
  b.R(k + 7, 1);
  // Stops at the first refused word, so a huge n doesn't run on through the caller's arrays. With
  // k 15 the points start at words 23, 28, 33 and so on.
  for (int32_t j = 0; j < n && b.bad.empty(); j++) {
    long p = k + 8 + 5L * j;
    double chord = j + 1 < n ? std::hypot(x[j + 1] - x[j], y[j + 1] - y[j]) : 0.0;
    double v[5] = {x[j], y[j], tx[j], ty[j], chord};
    for (int i = 0; i < 5; i++) b.R(p + i, v[i]);
  }
}

int16_t ZV_sp2(int32_t space, int32_t n, const double *x, const double *y,
               const double *tx, const double *ty, int32_t *element) {
  ENTER("ZV_sp2", "%d %d", space, n);
  zvacc_Words b;
  // The arrays may be null when n is 0 or less; such a count goes on to the extent check in
  // zvacc__AddElement.
  if (n > 0 && (!x || !y || !tx || !ty)) return ZV_ST_INVALID;
  if (!Start(space, b)) return ZV_ST_INVALID;
  SplineBlock(b, 15, n, x, y, tx, ty);
  return zvacc__Make(space, 500, b, element);
}

/* Start point and start tangent of a base curve; false for other kinds. */
static bool BaseStart(const zvacc_Model *m, const zvacc_Elem &e, double p[2],
                      double t[2], long *spline) {
  const int32_t *w = zvacc__Words(m, e);
  long len = (long)e.len;
  // Reads a word as a float and gives 0 for one past the element's end, so a short element is
  // never read out of bounds here.
  auto real = [&](long i) {
    float f = 0;
    if (i >= 1 && i <= len) memcpy(&f, &w[i - 1], 4);
    return (double)f;
  };
  long k = len >= 2 ? w[1] : 0;
  *spline = 0;
  // An offset curve keeps its point block one step further away. As ZV_offst lays it out, word 4
  // holds 22 and word 23 holds 24, so the block starts at word 24. An offset of a curve without
  // points has no such number, k becomes 0 and it can't serve as a base.
  if (e.itype == 510) {
    long q = len >= 4 ? w[3] : 0;
    k = q > 1 && q + 1 <= len ? w[q] : 0;
  }
  if (k < 1 || k > len) return false;
  switch (e.itype) {
  case 500: case 510:
    *spline = k;
    p[0] = real(k + 8), p[1] = real(k + 9), t[0] = real(k + 10), t[1] = real(k + 11);
    return true;
  case 550:
    p[0] = real(k + 2), p[1] = real(k + 3), t[0] = real(k + 4), t[1] = real(k + 5);
    return true;
  case 400: {
    // The offsets from k match ZV_elp, where k is 15: axes at 17 and 18, rotation at 19, start
    // angle at 20, start point at 22. The tangent is the derivative of the ellipse at s, turned by
    // the rotation; with s and r 0 it is (0, c).
    double r = real(k + 4), s = real(k + 5), a = real(k + 2) / 2, c = real(k + 3) / 2;
    p[0] = real(k + 7), p[1] = real(k + 8);
    double u = -a * std::sin(s), v = c * std::cos(s);
    t[0] = u * std::cos(r) - v * std::sin(r);
    t[1] = u * std::sin(r) + v * std::cos(r);
    return true;
  }
  default:
    return false;
  }
}

// Stores the signed distance, the base's element number and the trim words; for a base with a
// point block it adds a copy of those points.
int16_t ZV_offst(int32_t space, int32_t base, double sx, double sy, double distance,
                 int32_t *element) {
  ENTER("ZV_offst", "%d %d %g %g %g", space, base, sx, sy, distance);
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *be = zvacc__Find(m, base);
  double p[2], t[2];
  long spline = 0;
  if (!be || !BaseStart(m, *be, p, t, &spline)) return ZV_ST_INVALID;
  /* The side point decides the side when it lies clearly off the start
  ** tangent's line; on that line the distance keeps its own sign. */
  double cross = t[0] * (sy - p[1]) - t[1] * (sx - p[0]);
  // Dividing cross by this product would give the sine of the angle between tangent and side
  // point, so the limit of 1e-6 doesn't depend on the drawing's size. For tangent (1, 0) at the
  // origin, side point (0, 5) gives cross 5 and a positive distance: left of the tangent is
  // positive.
  double scale = std::hypot(t[0], t[1]) * std::hypot(sx - p[0], sy - p[1]);
  if (std::fabs(cross) > 1e-6 * scale) distance = cross > 0 ? std::fabs(distance) : -std::fabs(distance);
  zvacc_Words b;
  Start(space, b);
  const int32_t *w = zvacc__Words(m, *be);
  b.R(15, distance);
  b.I(16, base);
  b.I(4, 22);
  b.I(22, 0);
  if (spline) {
    /* The base's trim words and a copy of its point block. */
    long n = w[spline + 1];
    long words = 8 + 5 * n;
    if (be->itype == 500)
      for (int i = 0; i < 5; i++) b.I(17 + i, w[spline + 2 + i]);
    else
      for (int i = 0; i < 5; i++) b.I(17 + i, w[w[1] + 1 + i]);
    b.I(23, 24);
    for (long i = 0; i < words && b.bad.empty(); i++) b.I(24 + i, w[spline - 1 + i]);
  } else {
    // A base without points gets fixed trim words: flag 0, first and last span 1, parameters 0 to
    // 1.
    b.I(17, 0);
    b.I(18, 1);
    b.I(19, 1);
    b.R(20, 0);
    b.R(21, 1);
  }
  return zvacc__Make(space, 510, b, element);
}

/* Points (x, y) from word `at`. */
static void Points(zvacc_Words &b, long at, int32_t n, const double *x, const double *y) {
  // Stops at the first refused word, like SplineBlock. Point j takes words at + 2j and at + 2j +
  // 1.
  for (int32_t j = 0; j < n && b.bad.empty(); j++) {
    b.R(at + 2L * j, x[j]);
    b.R(at + 2L * j + 1, y[j]);
  }
}

int16_t ZV_lsp(int32_t space, int32_t n, const double *x, const double *y,
               int32_t *element) {
  ENTER("ZV_lsp", "%d %d", space, n);
  zvacc_Words b;
  if (n > 0 && (!x || !y)) return ZV_ST_INVALID;
  if (!Start(space, b)) return ZV_ST_INVALID;
  double length = 0;
  // Adds up the chords over all n points before any size limit applies, so both arrays must really
  // hold n values. With n 0 or 1 the length is 0.
  for (int32_t j = 0; j + 1 < n; j++) length += std::hypot(x[j + 1] - x[j], y[j + 1] - y[j]);
  b.I(15, n);
  b.I(16, 0);     /* not trimmed */
  b.I(17, 1);     /* first segment */
  b.I(18, n - 1); /* last segment */
  b.R(19, 0);
  b.R(20, 1);
  b.R(21, length);
  Points(b, 22, n, x, y);
  return zvacc__Make(space, 540, b, element);
}

int16_t ZV_mln(int32_t space, int32_t n, const double *x, const double *y,
               int32_t *element) {
  ENTER("ZV_mln", "%d %d", space, n);
  zvacc_Words b;
  if (n > 0 && (!x || !y)) return ZV_ST_INVALID;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.I(15, n);
  b.I(16, 0);
  Points(b, 17, n, x, y);
  return zvacc__Make(space, 210, b, element);
}

int16_t ZV_dot(int32_t space, double x, double y, double size, int32_t kind,
               int32_t *element) {
  ENTER("ZV_dot", "%d %g %g %g %d", space, x, y, size, kind);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.R(15, x);
  b.R(16, y);
  Size(b, 17, size, "radius");
  b.I(18, kind);
  return zvacc__Make(space, 1200, b, element);
}

int16_t ZV_rct(int32_t space, double cx, double cy, double width, double height,
               int32_t kind, int32_t *element) {
  ENTER("ZV_rct", "%d %g %g %g %g %d", space, cx, cy, width, height, kind);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.R(15, cx);
  b.R(16, cy);
  Size(b, 17, width, "width");
  Size(b, 18, height, "height");
  b.I(19, 0);
  b.I(20, kind);
  return zvacc__Make(space, 1210, b, element);
}

int16_t ZV_tri(int32_t space, double x, double y, double size, double angle,
               int32_t kind, int32_t *element) {
  ENTER("ZV_tri", "%d %g %g %g %g %d", space, x, y, size, angle, kind);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.R(15, x);
  b.R(16, y);
  Size(b, 17, size, "side");
  b.R(18, angle * kRad);
  b.I(19, kind);
  b.I(20, 0);
  return zvacc__Make(space, 1220, b, element);
}

int16_t ZV_rvt(int32_t space, double x, double y, double size, double angle,
               int32_t *element) {
  ENTER("ZV_rvt", "%d %g %g %g %g", space, x, y, size, angle);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.R(15, x);
  b.R(16, y);
  Size(b, 17, size, "size");
  b.R(18, angle * kRad);
  return zvacc__Make(space, 1230, b, element);
}

int16_t ZV_sct(int32_t space, double x, double y, double angle, double length,
               int32_t *element) {
  ENTER("ZV_sct", "%d %g %g %g %g", space, x, y, angle, length);
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  Size(b, 17, length, "length");
  // Words 18 and 20 are skipped and stay 0; in this layout the position comes last, at 21 and 22.
  b.R(19, angle * kRad);
  b.R(21, x);
  b.R(22, y);
  return zvacc__Make(space, 1240, b, element);
}

/* A text argument: code 0 or 1, a length not below 0, bytes when any. */
static bool TextArgs(int32_t code, int32_t length, const char *text) {
  // A null text is accepted only with length 0, which keeps memcpy in Text from reading it.
  return (code == 0 || code == 1) && length >= 0 && (length == 0 || text);
}

int16_t ZV_arw(int32_t space, int32_t one, double tx, double ty, double kx,
               double ky, double ex, double ey, int32_t flag, int32_t length,
               const char *text, int32_t *element) {
  ENTER("ZV_arw", "%d %d %g %g %g %g %g %g %d %d", space, one, tx, ty, kx, ky, ex, ey,
        flag, length);
  zvacc_Words b;
  if (one != 1 || !TextArgs(flag, length, text)) return ZV_ST_INVALID;
  if (!Start(space, b)) return ZV_ST_INVALID;
  double v[6] = {tx, ty, kx, ky, ex, ey};
  for (int i = 0; i < 6; i++) b.R(15 + i, v[i]);
  // Without text, words 5 and 6 stay 0 and the element ends with the three points. With length 6,
  // the block at 21 uses two words for the bytes, so the parameters start at 27, and word 6 says
  // so.
  if (length > 0) {
    b.I(5, 21);
    long p = b.Text(21, ex, ey, flag + 1, length, text);
    b.I(6, (int32_t)p);
    zvacc__TextParams(space, b, p);
  }
  return zvacc__Make(space, 1500, b, element);
}

int16_t ZV_dlt(int32_t space, double x, double y, int32_t code, int32_t length,
               const char *text, int32_t *element) {
  ENTER("ZV_dlt", "%d %g %g %d %d", space, x, y, code, length);
  zvacc_Words b;
  if (!TextArgs(code, length, text)) return ZV_ST_INVALID;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.R(15, x);
  b.R(16, y);
  b.I(5, 17);
  // Here the text block is written even for length 0, and no text parameters follow it.
  b.Text(17, x, y, code + 1, length, text);
  return zvacc__Make(space, 1510, b, element);
}

int16_t ZV_dit(int32_t space, int32_t detail, double x, double y, double angle,
               double scale, int32_t pattern, int32_t mirror, int32_t *element) {
  ENTER("ZV_dit", "%d %d %g %g %g %g %d %d", space, detail, x, y, angle, scale,
        pattern, mirror);
  zvacc_Model *m = zvacc__Current(space);
  // INT32_MIN is refused because its negation on the next line would overflow.
  if (!m || detail == 0 || detail == INT32_MIN) return ZV_ST_INVALID;
  const int32_t n = detail < 0 ? -detail : detail;
  /* A ditto of the detail it lies in, or of one that places that detail,
  ** is refused where every element is added (zvacc__CheckDitto). */
  if (!zvacc__FindDetail(m, n)) return ZV_ST_INVALID;
  /* The ditto's own compact layout: three attribute words at 6, the
  ** detail at 9 (word 4), the placement at 11. */
  zvacc_Words b;
  // The attribute block is built aside, as the compact layout takes just its first and third words
  // and puts a 1 between them.
  int32_t attr[8];
  zvacc__AttrBlock(space, attr, 1);
  b.I(1, 6);
  b.I(2, 11);
  b.I(4, 9);
  b.I(6, attr[0]);
  b.I(7, 1);
  b.I(8, attr[2]);
  // The detail is stored negated whichever sign the caller used: 7 and -7 both give -7.
  b.I(9, -n);
  b.R(11, x);
  b.R(12, y);
  b.R(13, angle * kRad);
  Size(b, 14, scale, "scale");
  b.I(15, pattern);
  b.I(16, mirror);
  return zvacc__Make(space, 1050, b, element);
}

int16_t ZV_txt(int32_t space, double x, double y, int32_t code, int32_t length,
               const char *text, int32_t *element) {
  ENTER("ZV_txt", "%d %g %g %d %d", space, x, y, code, length);
  zvacc_Words b;
  if (!TextArgs(code, length, text)) return ZV_ST_INVALID;
  if (!Start(space, b, false)) return ZV_ST_INVALID;
  b.I(5, 15);
  // The parameters start right after the last text word, so their place varies with the length and
  // word 6 has to record it.
  long p = b.Text(15, x, y, code + 1, length, text);
  b.I(6, (int32_t)p);
  zvacc__TextParams(space, b, p);
  return zvacc__Make(space, 1400, b, element);
}

int16_t ZV_sym(int32_t space, int32_t table, int32_t number, double x, double y,
               double angle, double scale, int32_t word, int32_t mirror,
               int32_t *element) {
  ENTER("ZV_sym", "%d %d %d %g %g %g %g %d %d", space, table, number, x, y, angle,
        scale, word, mirror);
  if (table < 0 || table > 999 || number < 1) return ZV_ST_INVALID;
  zvacc_Words b;
  if (!Start(space, b)) return ZV_ST_INVALID;
  b.R(15, x);
  b.R(16, y);
  b.R(17, angle);
  Size(b, 18, scale, "scale");
  b.I(19, word);
  b.I(20, mirror);
  // Word 4 points at the pair of table and number that names the symbol.
  b.I(4, 21);
  b.I(21, table);
  b.I(22, number);
  int16_t s = zvacc__Make(space, 1060, b, element);
  if (s) return s;
  zvacc_Model *m = zvacc__Current(space);
  // ZV_ST_MORE still means the element was added and *element is set; it tells the caller that no
  // members are recorded for this symbol after zvacc__AddElement tried to link it. Treating it as
  // a failure and calling again would add a second symbol.
  return m->members.count(*element) ? 0 : ZV_ST_MORE;
}

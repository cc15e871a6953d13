/*
** zvacc1_edit.cpp -- changes to an element in place and the queries that
** read one block of it: the text of a text-carrying element, the text
** parameters, the end conditions of annotation lines and arcs, and a user
** attribute's number and text.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

// Every type here keeps a text parameter block behind word 6, as zvacc__ExtentOf measures it. 1511
// carries text too but stays out, since its word 6 leads to a member list that ZV_chgtp1 would
// overwrite.
bool zvacc__TakesTextParams(int32_t itype) {
  switch (itype) {
  case 1400: case 1404: case 1560:
  case 1500: case 1501: case 1510: case 1520: case 1521: case 1530:
    return true;
  default:
    return false;
  }
}

/* Item types whose word 5 names a text block. */
static bool CarriesText(int32_t itype) {
  // These must match the types whose word 5 zvacc__ExtentOf measures as text; for any other, Refit
  // would not count the new block and could cut it off.
  return itype == 1100 || (itype >= 1300 && itype <= 1327) || itype == 1400 ||
         itype == 1404 || itype == 1560 || itype == 1500 || itype == 1501 ||
         itype == 1510 || itype == 1511 || itype == 1520 || itype == 1521 ||
         itype == 1530;
}

/* The element's words with its blocks checked again, or a status. */
static int16_t Refit(int32_t space, zvacc_Model *m, zvacc_Elem *e,
                     std::vector<int32_t> &w) {
  // zvacc__Extent takes the buffer to hold the full limit, so the words past the element must
  // exist and read as 0.
  std::vector<int32_t> full(ZV_MAX_ELEMENT_WORDS, 0);
  if (w.size() > full.size()) {
    zvacc_Report(zvacc__ModelFile(space).c_str(), 0,
                 "element %d would pass the largest element (%d words)", e->ptr,
                 ZV_MAX_ELEMENT_WORDS);
    return ZV_ST_REFUSED;
  }
  std::copy(w.begin(), w.end(), full.begin());
  uint32_t ext = 0;
  std::string why;
  if (!zvacc__Extent(e->itype, full.data(), ZV_MAX_ELEMENT_WORDS, &ext, &why)) {
    zvacc_Report(zvacc__ModelFile(space).c_str(), 0, "element %d refused: %s", e->ptr,
                 why.c_str());
    return ZV_ST_REFUSED;
  }
  // The length becomes the end of the furthest block, so words left over behind it are dropped.
  w.resize(std::max<size_t>(ext, 1));
  zvacc__SetWords(m, e, w);
  return 0;
}

// Replaces the text of an element, working on a copy of its words that is stored only when Refit
// accepts it; a refusal leaves the element as it was. Mode 1 stores one byte per character, mode
// 11 two, and `length` counts bytes in both.
int16_t ZV_buedit(int32_t mode, int32_t space, int32_t element, int32_t itype,
                  int32_t length, const char *text, int32_t *out, int32_t code) {
  int st = zvacc__Enter("ZV_buedit", "%d %d %d %d %d %d", mode, space, element, itype,
                        length, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || e->itype != itype || !CarriesText(itype) || (mode != 1 && mode != 11) ||
      length < 0 || (length > 0 && !text) || !out)
    return ZV_ST_INVALID;
  std::vector<int32_t> w(zvacc__Words(m, *e), zvacc__Words(m, *e) + e->len);
  w.resize(std::max<size_t>(w.size(), 6), 0);
  // Four header words, then the bytes rounded up to whole words: 5 bytes need 4 + 2 = 6 words.
  long need = 4 + (length + 3) / 4;
  long t = w[4];
  int32_t x = 0, y = 0;
  // Indices in words count from 1, so word t is w[t - 1]; the test makes sure that the byte count
  // at w[t + 2] can be read.
  if (t > 1 && (size_t)t + 3 <= w.size()) {
    /* The old block keeps its place when the new text fits in it. */
    x = w[(size_t)t - 1];
    y = w[(size_t)t];
    long old = 4 + (std::max(w[(size_t)t + 2], 0) + 3) / 4;
    // Cleared so that no bytes of a longer old text stay behind the new one, or in a block that is
    // given up.
    for (long i = 0; i < old && (size_t)(t - 1 + i) < w.size(); i++) w[(size_t)(t - 1 + i)] = 0;
    // Growing from 5 bytes to 9 takes 7 words instead of 6, so the block moves to the end, where
    // it cannot run over its neighbours.
    if (need > old) t = (long)w.size() + 1;
  } else {
    t = (long)w.size() + 1;
  }
  if (t - 1 + need > ZV_MAX_ELEMENT_WORDS) {
    zvacc_Report(zvacc__ModelFile(space).c_str(), 0,
                 "text of %d bytes would pass the largest element (element %d)", length,
                 element);
    return ZV_ST_REFUSED;
  }
  if ((size_t)(t - 1 + need) > w.size()) w.resize((size_t)(t - 1 + need), 0);
  w[4] = (int32_t)t;
  w[(size_t)t - 1] = x;
  w[(size_t)t] = y;
  w[(size_t)t + 1] = mode == 1 ? 1 : 2;
  w[(size_t)t + 2] = length;
  if (length > 0) memcpy(&w[(size_t)t + 3], text, (size_t)length);
  int16_t s = Refit(space, m, e, w);
  if (s) return s;
  *out = element;
  return 0;
}

// Overwrites the first six words of the parameter block with floats; the words after them keep
// their values. Rotation and slant come in degrees and are stored in radians, so 90 becomes about
// 1.5708.
int16_t ZV_chgtp1(int32_t space, int32_t element, double height, double width,
                  double pitch, double spacing, double rotation, double slant) {
  int st = zvacc__Enter("ZV_chgtp1", "%d %d %g %g %g %g %g %g", space, element, height,
                        width, pitch, spacing, rotation, slant);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || !zvacc__TakesTextParams(e->itype)) return ZV_ST_INVALID;
  const double k = std::numbers::pi / 180.0;
  double v[6] = {height, width, pitch, spacing, rotation * k, slant * k};
  // Checked before the cast to float, where a larger double would not fit.
  for (double d : v)
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return ZV_ST_INVALID;
  std::vector<int32_t> w(zvacc__Words(m, *e), zvacc__Words(m, *e) + e->len);
  w.resize(std::max<size_t>(w.size(), 6), 0);
  long p = w[5];
  if (p <= 1 || (size_t)p - 1 + ZV_TEXT_PARAMS > w.size()) {
    /* An annotation without parameters gets the model's defaults. */
    zvacc_Words b;
    // The first word after the present end, counted from 1: an element of 6 words gets its block
    // at word 7.
    p = (long)w.size() + 1;
    if (p - 1 + ZV_TEXT_PARAMS > ZV_MAX_ELEMENT_WORDS) return ZV_ST_REFUSED;
    zvacc__TextParams(space, b, 1);
    w.insert(w.end(), b.w, b.w + ZV_TEXT_PARAMS);
    w[5] = (int32_t)p;
  }
  for (int i = 0; i < 6; i++) {
    float f = (float)v[i];
    memcpy(&w[(size_t)p - 1 + (size_t)i], &f, 4);
  }
  return Refit(space, m, e, w);
}

// Sets words 13 and 14 of the parameter block straight in the pool, without Refit. An element that
// has no such block is refused, not given defaults as in ZV_chgtp1.
int16_t zvacc_SetTextWords(int32_t space, int32_t element, int32_t w13, int32_t w14) {
  int st = zvacc__Enter("zvacc_SetTextWords", "%d %d %d %d", space, element, w13, w14);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || !zvacc__TakesTextParams(e->itype) || e->len < 6) return ZV_ST_INVALID;
  /* Words no count or extent is read from: the element's length stands. */
  int32_t *w = m->pool.data(e->off);
  const int64_t p = w[5];
  // The last word written is word p + 13: a block at word 7 needs a length of at least 20.
  if (p <= 1 || p + 13 > (int64_t)e->len) return ZV_ST_INVALID;
  w[p + 11] = w13;
  w[p + 12] = w14;
  return 0;
}

// Reads the third and fourth words of the block that word 4 names; without a whole block the call
// fails and leaves both outputs untouched.
int16_t ZV_getend(int32_t space, int32_t element, int32_t *first, int32_t *second) {
  int st = zvacc__Enter("ZV_getend", "%d %d", space, element);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || (e->itype != 1540 && e->itype != 1550) || !first || !second)
    return ZV_ST_INVALID;
  const int32_t *w = zvacc__Words(m, *e);
  int32_t b = e->len >= 4 ? w[3] : 0;
  if (b <= 1 || (uint32_t)b + 3 > e->len) return ZV_ST_INVALID;
  *first = w[b + 1];
  *second = w[b + 2];
  return 0;
}

// A missing block is no error here: the number stays 0 and the text empty, with status 0. `text`
// must have room for ZV_ATTR_TEXT_MAX bytes and the closing zero.
int16_t ZV_atrinf(int32_t space, int32_t attribute, int32_t *number, int32_t *bytes,
                  int32_t *length, char *text) {
  int st = zvacc__Enter("ZV_atrinf", "%d %d", space, attribute);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, attribute);
  if (!e || e->itype != 1100 || !number || !bytes || !length || !text)
    return ZV_ST_INVALID;
  const int32_t *w = zvacc__Words(m, *e);
  long len = (long)e->len;
  long b = len >= 4 ? w[3] : 0, t = len >= 5 ? w[4] : 0;
  *number = b > 1 && b + 1 <= len ? w[b] : 0;
  *bytes = 1;
  *length = 0;
  text[0] = 0;
  if (t > 1 && t + 3 <= len) {
    *bytes = w[t + 1];
    // The stored count is held to the words really there: with len 20 and t 11, six words follow
    // the header, so a count of 30 gives 24 bytes.
    long n = std::clamp<long>(w[t + 2], 0, std::min<long>(ZV_ATTR_TEXT_MAX, (len - t - 3) * 4));
    memcpy(text, &w[t + 3], (size_t)n);
    text[n] = 0;
    *length = (int32_t)n;
  }
  return 0;
}

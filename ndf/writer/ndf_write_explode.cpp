/*
** ndf_write_explode.cpp -- explosion: a symbol instance's members copied,
** placed where the instance stands and kept on a stack of their own; a
** composite element's or dimension's members handed to the work list.
** Copies are new elements of the open model, deleted again once their
** detail or view is written: the members explosion copies, and what a
** balloon, a textline or a composite delta draws of its own.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_util.h"
#include "ndf/writer/ndf_write_int.h"

#include <cmath>
#include <cstring>
#include <vector>

/* Deletes copies made by a failed explosion. */
static void ndf__Drop(std::vector<int32_t> *copies) {
  for (int32_t p : *copies) {
    int32_t e = p;
    ZV_budel(1, NDF_SPACE, &e, 505042);
  }
  copies->clear();
}

/* Every set of an element, batch after batch. */
static std::vector<int32_t> ndf__SetsOf(int32_t element) {
  std::vector<int32_t> all;
  int32_t sets[ZV_SET_BATCH];
  for (int32_t batch = 1;; batch++) {
    int32_t count = 0;
    int16_t st = ZV_gset(NDF_SPACE, element, batch, &count, sets);
    if (st != 0 && st != ZV_ST_MORE) return all;
    if (count > ZV_SET_BATCH) count = ZV_SET_BATCH;
    if (count > 0) all.insert(all.end(), sets, sets + count);
    if (st != ZV_ST_MORE) return all;
  }
}

/* Every member of a composite element, in order, as its own words name
** them (the store's member query answers the first ZV_QMEM_MAX only, and
** a dimension may carry more parts): a dimension's five part lists (word
** 4), a composite delta's subordinate list (word 6).  Other kinds have
** none; what they draw is made by ndf__DrawnParts. */
static std::vector<int32_t> ndf__MembersOf(const int32_t *data, int32_t itype) {
  std::vector<int32_t> all;
  /* A list: its count at word `at`, the index of its first pointer after. */
  auto list = [&](long at) {
    const long n = ndf__WordOf(data, at), p = ndf__WordOf(data, at + 1);
    for (long i = 0; i < n && p >= 1 && p + i <= ZV_MAX_ELEMENT_WORDS; i++)
      all.push_back(ndf__WordOf(data, p + i));
  };
  if (itype == 1511) {
    if (ndf__WordOf(data, 6) > 1) list(ndf__WordOf(data, 6));
  } else if (itype >= 1300 && itype <= 1327) {
    const long d = ndf__WordOf(data, 4);
    if (d > 1)
      for (int i = 0; i < 5; i++) list(d + 2 + 2 * i);
  }
  return all;
}

/* Adds copies to the sets; 0, or 1 when a set refuses them. */
static int ndf__JoinSets(const std::vector<int32_t> &sets, const std::vector<int32_t> &copies) {
  if (copies.empty()) return 0;
  for (int32_t s : sets) {
    int16_t st = ZV_aset(NDF_SPACE, s, (int32_t)copies.size(), copies.data());
    if (st != 0 && st != 1) return 1;
  }
  return 0;
}

/* The symbol's copies before they are placed; 0, or 1 on failure. */
static int ndf__CopyMembers(int32_t symbol, double scale, std::vector<int32_t> *copies) {
  std::vector<int32_t> members(ZV_QSYM_BATCH), words(ZV_MAX_ELEMENT_WORDS);
  for (int32_t batch = 1;; batch++) {
    int32_t count = 0;
    int16_t st = ZV_qsym1(NDF_SPACE, symbol, batch, &count, members.data());
    if (st != 0 && st != ZV_ST_MORE) return 1;
    for (int32_t i = 0; i < count && i < ZV_QSYM_BATCH; i++) {
      int32_t itype = 0, copy = 0;
      if (ndf__Get(members[(size_t)i], &itype, words.data(), 10) != 0) return 1;
      long p = itype == 1400 ? ndf__BlockOf(words.data(), 6, 4) : 0;
      for (long j = p; p && j < p + 4; j++) {
        float f;
        memcpy(&f, &words[(size_t)j - 1], 4);
        f = (float)(f * scale);
        memcpy(&words[(size_t)j - 1], &f, 4);
      }
      int16_t add = ZV_buadd(1, NDF_SPACE, itype, words.data(), &copy, 13);
      if (add == ZV_ST_REFUSED) continue;
      if (add != 0) return 1;
      copies->push_back(copy);
    }
    if (st != ZV_ST_MORE) return 0;
  }
}

int ndf_ExplodeSymbol(int32_t symbol, int32_t container, const float *, int *slot) {
  *slot = -1;
  std::vector<int32_t> sets = ndf__SetsOf(symbol);
  std::vector<int32_t> words(ZV_MAX_ELEMENT_WORDS);
  int32_t itype = 0;
  if (ndf__Get(symbol, &itype, words.data(), 12) != 0) return 1;
  long k = ndf__BlockOf(words.data(), 2, 6), a = ndf__BlockOf(words.data(), 1, 3);
  if (!k) return 1;
  double pos[2] = {ndf__RealOf(words.data(), k), ndf__RealOf(words.data(), k + 1)};
  double angle = ndf_RadToDeg(ndf__RealOf(words.data(), k + 2));
  double scale = ndf__RealOf(words.data(), k + 3);
  int32_t mirror = ndf__WordOf(words.data(), k + 5);
  if (a) ZV_scol(NDF_SPACE, ndf__WordOf(words.data(), a + 2));
  /* In a view the instance's position and the origin are taken into it;
  ** the copies are shifted back by the image of the origin. */
  double shift[2] = {0, 0};
  if (container > 0) {
    const double zero[2] = {0, 0};
    double image[2], at[2];
    if (ZV_butr2d(2, NDF_SPACE, container, pos, at, 31) != 0 ||
        ZV_butr2d(2, NDF_SPACE, container, zero, image, 31) != 0)
      return 1;
    pos[0] = at[0], pos[1] = at[1];
    shift[0] = -image[0], shift[1] = -image[1];
  }
  std::vector<int32_t> copies;
  if (ndf__CopyMembers(symbol, scale, &copies)) {
    ndf__Drop(&copies);
    return 1;
  }
  int32_t n = (int32_t)copies.size();
  if (mirror && n > 0) {
    const double axis[4] = {0, 0, 1, 0};
    std::vector<int32_t> mirrored((size_t)n);
    int16_t st = ZV_bumirr(3, NDF_SPACE, 0, axis, n, copies.data(), mirrored.data(), 14);
    ndf__Drop(&copies);
    if (st != 0 && st != ZV_ST_MORE) return 1;
    copies = mirrored;
  }
  auto moved = [&](double x, double y, double turn, double by) {
    int16_t st = ZV_move(NDF_SPACE, n, copies.data(), x, y, turn, by);
    return st == 0 || st == ZV_ST_MORE;
  };
  if (n > 0 && ((container > 0 && !moved(shift[0], shift[1], 0, 1)) ||
                !moved(pos[0], pos[1], angle, scale))) {
    ndf__Drop(&copies);
    return 1;
  }
  if (ndf__JoinSets(sets, copies) || ndf_StackCreate(slot)) {
    ndf__Drop(&copies);
    *slot = -1;
    return 1;
  }
  /* Pushed last first, so that they come off in the symbol's order. */
  for (size_t i = copies.size(); i-- > 0;) {
    if (ndf_StackPush(*slot, copies[i])) {
      ndf_StackDelete(*slot);
      *slot = -1;
      ndf__Drop(&copies);
      return 1;
    }
  }
  for (int32_t c : copies) ndf__NoteCopy(c);
  return 0;
}

/* ---- what a balloon, a textline and a composite delta draw ---------------- */

/* Element words built here, numbered from 1 as the store numbers them. */
struct ndf__Words {
  std::vector<int32_t> w = std::vector<int32_t>(ZV_MAX_ELEMENT_WORDS, 0);
  void I(long i, int32_t v) { w[(size_t)i - 1] = v; }
  void R(long i, double v) {
    float f = (float)v;
    memcpy(&w[(size_t)i - 1], &f, 4);
  }
};

/* A copy of the element's 8-word attribute block at word 3 (the store's
** defaults when it has none). */
static void ndf__AttributeBlock(const int32_t *data, ndf__Words *b, long at) {
  long a = ndf__BlockOf(data, 1, 8);
  b->I(1, (int32_t)at);
  for (long i = 0; i < 8; i++) b->I(at + i, a ? ndf__WordOf(data, a + i) : 0);
  if (!a) {
    b->I(at + 1, 1);
    memcpy(&b->w[(size_t)at + 2], "SLD ", 4);
    b->I(at + 4, 2);
    memcpy(&b->w[(size_t)at + 4], "NP  ", 4);
  }
}

/* Adds the words as a new element; the copy is noted in *copies. */
static int ndf__AddPart(int32_t itype, const ndf__Words &b, std::vector<int32_t> *copies) {
  int32_t copy = 0;
  int16_t st = ZV_buadd(1, NDF_SPACE, itype, b.w.data(), &copy, 13);
  if (st == ZV_ST_REFUSED) return 0;
  if (st != 0) return 1;
  copies->push_back(copy);
  return 0;
}

/* The element's text as a text element (1400) of the given rotation and
** alignment words; none when it carries no text. */
static int ndf__TextPart(int32_t element, const int32_t *data, double rotation, int32_t horizontal,
                         int32_t vertical, std::vector<int32_t> *copies) {
  ndf_TextBlock tb;
  long t = ndf__WordOf(data, 5);
  if (!ndf__TextBlockOf(data, t, &tb) || tb.count < 1) return 0;
  const long words = 4 + (tb.count + 3) / 4;
  ndf__Words b;
  ndf__AttributeBlock(data, &b, 7);
  b.I(5, 15);
  for (long i = 0; i < words; i++) b.I(15 + i, ndf__WordOf(data, t + i));
  const long p = 15 + words;
  b.I(6, (int32_t)p);
  long own = ndf__BlockOf(data, 6, 14);
  double tp[6] = {0, 0, 0, 0, 0, 0};
  if (ZV_gettp1(NDF_SPACE, element, &tp[0], &tp[1], &tp[2], &tp[3], &tp[4], &tp[5]) != 0) return 0;
  for (int i = 0; i < 6; i++) b.R(p + i, tp[i]);
  b.R(p + 4, rotation);
  b.I(p + 7, (int32_t)(tb.code_set == 1 ? tb.count : tb.count / 2));
  b.I(p + 8, horizontal);
  b.I(p + 9, vertical);
  for (long i = 10; i < 14; i++) b.I(p + i, own ? ndf__WordOf(data, own + i) : (i == 10 ? 0 : 1));
  return ndf__AddPart(1400, b, copies);
}

static int ndf__LinePart(const int32_t *data, double x1, double y1, double x2, double y2,
                         std::vector<int32_t> *copies) {
  ndf__Words b;
  ndf__AttributeBlock(data, &b, 3);
  b.I(2, 11);
  b.R(11, x1), b.R(12, y1), b.R(13, x2), b.R(14, y2);
  return ndf__AddPart(200, b, copies);
}

/* The store keeps a balloon's circle and text, a textline's lines and
** text and a composite delta's delta inside the element; the format has
** no record for these kinds, only for their members.  These parts are
** made as copies and written as the element's first members: a circle
** and a centred text for a balloon (and its variant 1521), the lines P1-P3 and P4-P2 and a text
** along P1-P2 for a textline, a delta (1510) for a composite delta. */
static int ndf__DrawnParts(int32_t element, int32_t itype, const int32_t *data,
                           std::vector<int32_t> *copies) {
  if (itype == 1520 || itype == 1521) {
    long k = ndf__BlockOf(data, 2, 3);
    if (!k) return 0;
    const double x = ndf__RealOf(data, k), y = ndf__RealOf(data, k + 1);
    const double r = ndf__RealOf(data, k + 2);
    ndf__Words b;
    ndf__AttributeBlock(data, &b, 3);
    b.I(2, 11);
    const double two_pi = 2.0 * ndf_Settings.pi;
    const double v[9] = {x, y, r, 0.0, two_pi, x + r, y, x + r, y};
    for (int i = 0; i < 9; i++) b.R(11 + i, v[i]);
    if (ndf__AddPart(300, b, copies)) return 1;
    double rotation = 0;
    long own = ndf__BlockOf(data, 6, 14);
    if (own) rotation = ndf__RealOf(data, own + 4);
    return ndf__TextPart(element, data, rotation, 2, 2, copies);
  }
  if (itype == 1530) {
    long k = ndf__BlockOf(data, 2, 11);
    if (!k) return 0;
    double v[11];
    for (int i = 0; i < 11; i++) v[i] = ndf__RealOf(data, k + i);
    if (ndf__LinePart(data, v[0], v[1], v[7], v[8], copies) ||
        ndf__LinePart(data, v[9], v[10], v[2], v[3], copies))
      return 1;
    const double dx = v[2] - v[0], dy = v[3] - v[1];
    return ndf__TextPart(element, data, dx == 0 && dy == 0 ? 0.0 : atan2(dy, dx), 0, 2, copies);
  }
  if (itype == 1511) {
    /* The delta's own words, without the subordinate list of word 6. */
    ndf__Words b;
    for (long i = 1; i <= ZV_MAX_ELEMENT_WORDS; i++) b.I(i, ndf__WordOf(data, i));
    b.I(6, 0);
    return ndf__AddPart(1510, b, copies);
  }
  return 0;
}

int ndf_ExplodeElement(int32_t element, int32_t, const float *) {
  int32_t colours[2] = {0, 0};
  ZV_bucolr(1, NDF_SPACE, 1, colours, 22);
  std::vector<int32_t> sets = ndf__SetsOf(element);
  std::vector<int32_t> words(ZV_MAX_ELEMENT_WORDS);
  int32_t itype = 0;
  if (ndf__Get(element, &itype, words.data(), 12) != 0) return 1;
  const std::vector<int32_t> members = ndf__MembersOf(words.data(), itype);
  int depth = ndf_Writer.depth + 1;
  std::vector<int32_t> copies, order;   /* members or their copies, in order */
  if (ndf__DrawnParts(element, itype, words.data(), &copies)) {
    ndf__Drop(&copies);
    return 1;
  }
  order = copies;
  for (int32_t m : members) {
    int32_t mtype = 0, copy = 0;
    if (ndf__Get(m, &mtype, words.data(), 10) != 0) {
      ndf__Drop(&copies);
      return 1;
    }
    if (ndf_IsTextItemType(mtype)) {
      order.push_back(m);
      continue;
    }
    int16_t add = ZV_buadd(1, NDF_SPACE, mtype, words.data(), &copy, 13);
    if (add == ZV_ST_REFUSED) continue;
    if (add != 0) {
      ndf__Drop(&copies);
      return 1;
    }
    copies.push_back(copy);
    order.push_back(copy);
  }
  if (ndf__JoinSets(sets, copies)) {
    ndf__Drop(&copies);
    return 1;
  }
  /* Pushed last first, so that they come off in the element's order. */
  ZV_bucolr(2, NDF_SPACE, 1, colours, 22);
  for (size_t i = order.size(); i-- > 0;) ndf__Push(order[i], depth);
  for (int32_t c : copies) ndf__NoteCopy(c);
  return 0;
}

int ndf_WriteComposite(int32_t element, int32_t, int *mask, const float *view, int32_t container) {
  *mask = 0;
  if (!ndf__MayExplode()) return 0;
  return ndf_ExplodeElement(element, container, view);
}

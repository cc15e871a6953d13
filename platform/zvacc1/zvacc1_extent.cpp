/*
** zvacc1_extent.cpp -- how many words an element buffer holds.
**
** ZV_buadd receives no length: the extent follows from the item type and
** the buffer's own index and count words.  Each block named by a header
** word must lie inside the largest element; the element is stored from
** word 1 up to the end of its furthest block, so words between blocks
** (fields a caller fills that the library does not name) are kept too.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>
#include <cstdio>

namespace {

struct Ext {
  const int32_t *w;
  uint32_t limit;
  uint32_t len;      /* words held at w; those past it read as 0 */
  uint32_t end = 0;
  bool ok = true;
  std::string *why;

  void Fail(const char *what, long word, long value) {
    if (!ok) return;
    ok = false;
    char buf[160];
    snprintf(buf, sizeof buf, "%s (word %ld, value %ld)", what, word, value);
    *why = buf;
  }
  /* Word i (1-based), read only inside the largest element. */
  int32_t W(long i) {
    if (i < 1 || i > (long)limit) {
      Fail("index word points outside the element", i, 0);
      return 0;
    }
    return i <= (long)len ? w[i - 1] : 0;
  }
  /* The block that header word `slot` names, 0 when there is none. */
  long Block(int slot) {
    int32_t v = W(slot);
    if (v <= 1) {
      if (v < 0) Fail("negative block index", slot, v);
      return 0;
    }
    if ((uint32_t)v > limit) {
      Fail("block index outside the element", slot, v);
      return 0;
    }
    return v;
  }
  void Need(long start, long long len, long word) {
    if (!ok || start <= 0) return;
    if (len < 1) len = 1;
    long long last = start + len - 1;
    if (last > (long long)limit) {
      Fail("block runs past the largest element", word, (long)start);
      return;
    }
    end = std::max(end, (uint32_t)last);
  }
  /* A count word: at least the item type's minimum (a list of points,
  ** arrows or polygons holds one at least), at most what the largest
  ** element can hold. */
  long Count(long at, long max, long min = 0) {
    int32_t n = W(at);
    if (n < min) {
      char what[64];
      snprintf(what, sizeof what, "count below the minimum of %ld", min);
      Fail(what, at, n);
      return 0;
    }
    if (n > max) {
      Fail("count out of range", at, n);
      return 0;
    }
    return n;
  }
  /* A list of element pointers named by a (count, index) pair. */
  void List(long at) {
    long n = Count(at, limit);
    long p = W(at + 1);
    if (!ok || n == 0) return;
    if (p < 1 || p > (long)limit) Fail("list index outside the element", at + 1, p);
    else Need(p, n, at + 1);
  }
  /* Name of a set: words 7-8 its group, word 10 the name length (at most
  ** 80 characters), the name from word 11. */
  void SetName() {
    if (limit < 10) return;
    int32_t n = len >= 10 ? w[9] : 0;
    if (n < 0 || n > 80) {
      Fail("set name length out of range", 10, n);
      return;
    }
    Need(7, 4 + (n + 3) / 4, 10);
  }
  void Fixed(int slot, long len) { Need(Block(slot), len, slot); }
  /* Text block: x, y, bytes per character, byte count, then the bytes. */
  void Text(int slot) {
    long t = Block(slot);
    if (!t) return;
    long n = Count(t + 3, (long)limit * 4);
    Need(t, 4 + (n + 3) / 4, slot);
  }
  /* Blocks of an item type the library has no layout for: each up to the
  ** next, the last one 32 words (or to the largest element). */
  void Generic() {
    long last = 0;
    for (int s = 1; s <= 6; s++) last = std::max(last, Block(s));
    if (last) Need(last, std::min<long>(32, (long)limit - last + 1), 0);
  }
};

} // namespace

bool zvacc__Extent(int32_t itype, const int32_t *w, uint32_t limit,
                   uint32_t *extent, std::string *why) {
  return zvacc__ExtentOf(itype, w, limit, limit, extent, why);
}

bool zvacc__ExtentOf(int32_t itype, const int32_t *w, uint32_t len, uint32_t limit,
                     uint32_t *extent, std::string *why) {
  Ext e{w, limit, len, 0, true, why};
  e.Fixed(1, 8); /* attribute block */
  long k;
  switch (itype) {
  case 100: case 110: case 120: case 130:
    e.Fixed(2, 2);
    break;
  case 200: e.Fixed(2, 4); break;
  case 210:
    if ((k = e.Block(2))) e.Need(k, 2 + 2LL * e.Count(k, limit, 1), 2);
    break;
  case 300: e.Fixed(2, 9); break;
  case 400: e.Fixed(2, 11); break;
  case 500:
    if ((k = e.Block(2))) e.Need(k, 8 + 5LL * e.Count(k + 2, limit, 1), 2);
    break;
  case 510: {
    e.Fixed(2, 7);
    long q = e.Block(4);
    if (q) {
      e.Need(q, 2, 4);
      long p = e.W(q + 1);
      if (p > 1 && p <= (long)limit) e.Need(p, 8 + 5LL * e.Count(p + 2, limit, 1), q + 1);
      else if (p < 0 || p > (long)limit) e.Fail("point block index outside the element", q + 1, p);
    }
    break;
  }
  case 540:
    if ((k = e.Block(2))) e.Need(k, 7 + 2LL * e.Count(k, limit, 1), 2);
    break;
  case 550: e.Fixed(2, 14); break;
  case 950: e.Fixed(2, 4); e.Fixed(4, 1); break;
  case 1000: {
    e.Fixed(2, 1);
    long l = e.Block(5);
    if (l) e.Need(l, 1 + (long long)e.Count(l, limit), 5);
    e.Fixed(6, 1);
    e.SetName();
    break;
  }
  case 1050: e.Fixed(2, 6); e.Fixed(4, 1); break;
  case 1060: case 1061: e.Fixed(2, 6); e.Fixed(4, 2); break;
  case 1080: e.Fixed(2, 11); break;
  case 1100: {
    long b = e.Block(4);
    if (b) {
      e.Need(b, 2, 4);
      long l = e.W(b);
      if (l > 1 && l <= (long)limit) e.Need(l, 1 + (long long)e.Count(l, limit), b);
      else if (l < 0 || l > (long)limit) e.Fail("owner list index outside the element", b, l);
    }
    e.Text(5);
    break;
  }
  case 1200: e.Fixed(2, 4); break;
  case 1210: case 1220: e.Fixed(2, 6); break;
  case 1230: e.Fixed(2, 4); break;
  case 1240: e.Fixed(2, 8); break;
  case 1400: case 1404: case 1560:
    /* position lives in the text block; word 2 is not used */
    e.Text(5);
    e.Fixed(6, 14);
    break;
  /* Word 6 of the annotations that take text parameters (ZV_chgtp1). */
  case 1500: case 1501: e.Fixed(2, 6); e.Text(5); e.Fixed(6, 14); break;
  case 1502:
    if ((k = e.Block(2))) e.Need(k, 2 + 4LL * e.Count(k, limit, 1), 2);
    break;
  case 1510: e.Fixed(2, 2); e.Text(5); e.Fixed(6, 14); break;
  case 1511: {
    e.Fixed(2, 2);
    e.Text(5);
    long l = e.Block(6);
    if (l) {
      e.Need(l, 2, 6);
      long n = e.Count(l, limit);
      long p = e.W(l + 1);
      if (n > 0) {
        if (p < 1 || p > (long)limit) e.Fail("member list index outside the element", l + 1, p);
        else e.Need(p, n, l + 1);
      }
    }
    break;
  }
  case 1520: case 1521: e.Fixed(2, 3); e.Text(5); e.Fixed(6, 14); break;
  case 1530: e.Fixed(2, 11); e.Text(5); e.Fixed(6, 14); break;
  case 1540: e.Fixed(2, 4); e.Fixed(4, 4); break;
  case 1550: e.Fixed(2, 9); e.Fixed(4, 4); break;
  case 1600: {
    e.Fixed(4, 10);
    k = e.Block(2);
    if (!k) break;
    long np = e.Count(k + 1, 50, 1);
    e.Need(k, 2 + np, 2);
    for (long i = 1; i <= np && e.ok; i++) {
      long s = e.W(k + 1 + i);
      if (s < 1 || s > (long)limit) {
        e.Fail("polygon index outside the element", k + 1 + i, s);
        break;
      }
      e.Need(s, 2 + 2LL * e.Count(s + 1, limit, 1), k + 1 + i);
    }
    break;
  }
  default:
    if (itype >= 1300 && itype <= 1327) {
      /* Word 4: two words, then five lists of parts (count, index). */
      e.Fixed(2, 12);
      long d = e.Block(4);
      e.Need(d, 12, 4);
      for (int i = 0; i < 5 && d && e.ok; i++) e.List(d + 2 + 2 * i);
      e.Text(5);
      e.Fixed(6, 1);
    } else if (itype > 0 && itype < 10000) {
      e.Generic();
    } else {
      e.Fail("unknown item type", 0, itype);
    }
  }
  if (!e.ok) return false;
  if (e.end == 0) e.end = 1;
  *extent = e.end;
  return true;
}

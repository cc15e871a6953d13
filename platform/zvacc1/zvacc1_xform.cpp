/*
** zvacc1_xform.cpp -- moving, turning, scaling and mirroring elements, each
** item type by the layout the model file format gives it, and points
** between a view and the model.
**
** A transformation is p' = t + L p with L = s R(a) or s R(a) M, M the
** mirror about the x axis.  Points take t + L p, vectors L v, directions
** (unit tangents) L v / s, lengths s times, angles a + q (a - q mirrored).
** Text sizes stay as they are: symbol explosion scales them itself.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>

namespace {

struct Xf {
  double l11 = 1, l12 = 0, l21 = 0, l22 = 1, tx = 0, ty = 0;
  double s = 1, a = 0;
  bool mirror = false;

  static Xf Move(double x, double y, double a, double s) {
    Xf f;
    f.a = a;
    f.s = s;
    f.l11 = s * std::cos(a), f.l12 = -s * std::sin(a);
    f.l21 = s * std::sin(a), f.l22 = s * std::cos(a);
    f.tx = x, f.ty = y;
    return f;
  }
  /* Reflection about the line through (x1, y1) with direction phi:
  ** R(2 phi) M, fixing the line's points. */
  static Xf Mirror(double x1, double y1, double phi) {
    Xf f;
    f.a = 2 * phi;
    f.mirror = true;
    f.l11 = std::cos(f.a), f.l12 = std::sin(f.a);
    f.l21 = std::sin(f.a), f.l22 = -std::cos(f.a);
    f.tx = x1 - (f.l11 * x1 + f.l12 * y1);
    f.ty = y1 - (f.l21 * x1 + f.l22 * y1);
    return f;
  }
};

/* The words of one element under a transformation, bounds-checked. */
struct Job {
  std::vector<int32_t> &w;
  const Xf &f;
  bool ok = true;
  bool approximated = false;

  bool In(long i) {
    if (i < 1 || i > (long)w.size()) ok = false;
    return ok;
  }
  double Get(long i) {
    if (!In(i)) return 0;
    float v;
    memcpy(&v, &w[(size_t)i - 1], 4);
    return v;
  }
  void Put(long i, double d) {
    if (!In(i)) return;
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
      ok = false;
      return;
    }
    float v = (float)d;
    memcpy(&w[(size_t)i - 1], &v, 4);
  }
  long Word(long i) { return In(i) ? w[(size_t)i - 1] : 0; }
  void Point(long i) {
    double x = Get(i), y = Get(i + 1);
    Put(i, f.tx + f.l11 * x + f.l12 * y);
    Put(i + 1, f.ty + f.l21 * x + f.l22 * y);
  }
  void Vector(long i, double by) {
    double x = Get(i), y = Get(i + 1);
    Put(i, (f.l11 * x + f.l12 * y) * by);
    Put(i + 1, (f.l21 * x + f.l22 * y) * by);
  }
  void Length(long i) { Put(i, Get(i) * f.s); }
  void Angle(long i) { Put(i, f.mirror ? f.a - Get(i) : f.a + Get(i)); }
  void Swap(long i, long j) {
    if (In(i) && In(j)) std::swap(w[(size_t)i - 1], w[(size_t)j - 1]);
  }
  /* Text block position (word 5). */
  void TextAt() {
    long t = Word(5);
    if (t > 1) Point(t);
  }
  /* Circle or arc at k: centre, radius, start and end angle, end points.
  ** Mirrored, the arc runs the other way: its ends change places. */
  void Arc(long k) {
    Point(k);
    Length(k + 2);
    Point(k + 5);
    Point(k + 7);
    if (!f.mirror) {
      Angle(k + 3);
      Angle(k + 4);
      return;
    }
    double s = Get(k + 3), e = Get(k + 4);
    Put(k + 3, f.a - e);
    Put(k + 4, f.a - s);
    Swap(k + 5, k + 7);
    Swap(k + 6, k + 8);
  }
  /* Spline block at k: points with unit tangents and chords. */
  void Spline(long k) {
    long n = Word(k + 2);
    for (long j = 0; j < n && ok; j++) {
      long p = k + 8 + 5 * j;
      Point(p);
      Vector(p + 2, 1 / f.s);
      Length(p + 4);
    }
  }
};

/* false when the item type has no layout to follow. */
bool Transform(int32_t itype, std::vector<int32_t> &w, const Xf &f, bool *approx,
               bool *bad) {
  Job j{w, f};
  long k = j.Word(2);
  switch (itype) {
  case 100: case 110: case 120: case 130: j.Point(k); break;
  case 200: case 1540: j.Point(k); j.Point(k + 2); break;
  case 210:
    for (long i = 0, n = j.Word(k); i < n && j.ok; i++) j.Point(k + 2 + 2 * i);
    break;
  case 300: case 1550: j.Arc(k); break;
  case 400: {
    j.Point(k);
    j.Length(k + 2);
    j.Length(k + 3);
    j.Point(k + 7);
    j.Point(k + 9);
    if (f.mirror) {
      /* P(t) = c + R(r) (a cos t, b sin t) mirrored is rotation a - r at
      ** parameter -t: the sweep runs from -end to -start. */
      double s = j.Get(k + 5), e = j.Get(k + 6);
      j.Put(k + 5, -e);
      j.Put(k + 6, -s);
      j.Swap(k + 7, k + 9);
      j.Swap(k + 8, k + 10);
    }
    j.Angle(k + 4);
    break;
  }
  case 500: j.Spline(k); break;
  case 510: {
    j.Length(k);
    if (f.mirror) j.Put(k, -j.Get(k));
    long q = j.Word(4);
    if (q > 1 && j.Word(q + 1) > 1) j.Spline(j.Word(q + 1));
    break;
  }
  case 540:
    j.Length(k + 6);
    for (long i = 0, n = j.Word(k); i < n && j.ok; i++) j.Point(k + 7 + 2 * i);
    break;
  case 550:
    j.Point(k + 2);
    j.Vector(k + 4, 1);
    j.Vector(k + 10, 1);
    j.Point(k + 12);
    break;
  case 950: j.Point(k); j.Angle(k + 2); break;
  case 1000: case 1080: break;
  case 1050: case 1060: case 1061:
    j.Point(k);
    j.Angle(k + 2);
    j.Length(k + 3);
    if (f.mirror && j.In(k + 5)) w[(size_t)k + 4] = !w[(size_t)k + 4];
    break;
  case 1100: j.TextAt(); break;
  case 1200: j.Point(k); j.Length(k + 2); break;
  case 1210: {
    j.Point(k);
    j.Length(k + 2);
    j.Length(k + 3);
    /* An upright rectangle stays upright: quarter turns swap its sides. */
    double q = f.a / (std::numbers::pi / 2);
    double r = std::round(q);
    if (std::fabs(q - r) > 1e-9) *approx = true;
    else if (((long long)r) % 2 != 0) j.Swap(k + 2, k + 3);
    break;
  }
  case 1220:
    j.Point(k);
    j.Length(k + 2);
    /* The second vertex at q and the third at q + 60 degrees, mirrored,
    ** lie at a - q and a - q - 60: the side starts at a - q - 60. */
    if (f.mirror) j.Put(k + 3, f.a - j.Get(k + 3) - std::numbers::pi / 3);
    else j.Angle(k + 3);
    break;
  case 1230: j.Point(k); j.Length(k + 2); j.Angle(k + 3); break;
  case 1240: j.Length(k + 2); j.Angle(k + 4); j.Point(k + 6); break;
  case 1300: case 1301: case 1302: case 1303:
    j.Length(k + 3);
    if (f.mirror) j.Put(k + 3, -j.Get(k + 3));
    j.Point(k + 4);
    j.Point(k + 6);
    j.Angle(k + 9);
    j.TextAt();
    break;
  case 1304:
    j.Point(k + 5);
    j.Point(k + 7);
    j.Angle(k + 9);
    j.Angle(k + 10);
    if (f.mirror) j.Swap(k + 9, k + 10);
    j.TextAt();
    break;
  case 1305: case 1306:
    j.Point(k + 5);
    j.Length(k + 7);
    j.Length(k + 8);
    j.Angle(k + 9);
    j.Angle(k + 10);
    j.TextAt();
    break;
  case 1309: case 1310: j.Point(k + 6); j.TextAt(); break;
  case 1400: case 1404: case 1560: {
    j.TextAt();
    long p = j.Word(6);
    if (p > 1) j.Angle(p + 4);
    break;
  }
  case 1500: case 1501: j.Point(k); j.Point(k + 2); j.Point(k + 4); j.TextAt(); break;
  case 1502:
    for (long i = 0, n = j.Word(k); i < 2 * n && j.ok; i++) j.Point(k + 2 + 2 * i);
    break;
  case 1510: case 1511: j.Point(k); j.TextAt(); break;
  case 1520: case 1521: j.Point(k); j.Length(k + 2); j.TextAt(); break;
  case 1530:
    j.Point(k);
    j.Point(k + 2);
    j.Point(k + 7);
    j.Point(k + 9);
    j.TextAt();
    break;
  case 1600: {
    long h = j.Word(4);
    if (h > 1) {
      j.Length(h + 6);
      j.Angle(h + 7);
    }
    for (long i = 1, np = j.Word(k + 1); i <= np && j.ok; i++) {
      long q = j.Word(k + 1 + i);
      for (long p = 0, n = j.Word(q + 1); p < n && j.ok; p++) j.Point(q + 2 + 2 * p);
    }
    break;
  }
  default:
    return false;
  }
  *bad = !j.ok;
  return true;
}

/* Every element first (nothing changes unless all can follow), then the
** words.  copies: mirrored copies instead of changes in place. */
int16_t Apply(int32_t space, int32_t count, const int32_t *elements, const Xf &f,
              int32_t *copies) {
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || count < 0 || (count > 0 && !elements)) return ZV_ST_INVALID;
  std::string file = zvacc__ModelFile(space);
  std::vector<std::vector<int32_t>> out((size_t)count);
  bool approx = false;
  for (int32_t i = 0; i < count; i++) {
    zvacc_Elem *e = zvacc__Find(m, elements[i]);
    if (!e) return ZV_ST_INVALID;
    out[(size_t)i].assign(zvacc__Words(m, *e), zvacc__Words(m, *e) + e->len);
    bool bad = false;
    if (!Transform(e->itype, out[(size_t)i], f, &approx, &bad)) {
      zvacc_Report(file.c_str(), 0, "element %d: item type %d has no layout to transform",
                   e->ptr, e->itype);
      return ZV_ST_REFUSED;
    }
    if (bad) {
      zvacc_Report(file.c_str(), 0,
                   "element %d: the transformed values do not fit the element", e->ptr);
      return ZV_ST_REFUSED;
    }
  }
  if (copies) {
    if ((int64_t)m->live + count > sp->limit) return ZV_ST_FULL;
    std::vector<int32_t> full(ZV_MAX_ELEMENT_WORDS);
    int32_t first = m->next_ptr;
    for (int32_t i = 0; i < count; i++) {
      zvacc_Elem *e = zvacc__Find(m, elements[i]);
      std::fill(full.begin(), full.end(), 0);
      std::copy(out[(size_t)i].begin(), out[(size_t)i].end(), full.begin());
      int16_t s = zvacc__AddElement(space, e->itype, full.data(), sp->subpart, e->show,
                                    &copies[i]);
      if (s) {
        for (int32_t p = first; p < m->next_ptr; p++)
          if (zvacc_Elem *x = zvacc__Find(m, p)) zvacc__DeleteElem(m, x);
        return s;
      }
    }
  } else {
    for (int32_t i = 0; i < count; i++) {
      zvacc_Elem *e = zvacc__Find(m, elements[i]);
      zvacc__SetWords(m, e, out[(size_t)i]);
    }
  }
  return approx ? ZV_ST_MORE : 0;
}

} // namespace

int16_t ZV_move(int32_t space, int32_t count, const int32_t *elements, double x,
                double y, double angle, double scale) {
  int st = zvacc__Enter("ZV_move", "%d %d %g %g %g %g", space, count, x, y, angle, scale);
  if (st >= 0) return (int16_t)st;
  double a = angle * std::numbers::pi / 180.0;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(a) ||
      !std::isfinite(scale) || scale <= 0)
    return ZV_ST_INVALID;
  try {
    return Apply(space, count, elements, Xf::Move(x, y, a, scale), nullptr);
  } catch (const std::bad_alloc &) {
    return ZV_ST_NOMEMORY;
  }
}

int16_t ZV_bumirr(int32_t mode, int32_t space, int32_t zero, const double axis[4],
                  int32_t count, const int32_t *elements, int32_t *mirrored,
                  int32_t code) {
  int st = zvacc__Enter("ZV_bumirr", "%d %d %d %d %d", mode, space, zero, count, code);
  if (st >= 0) return (int16_t)st;
  if (mode != 3 || zero != 0 || !axis || (count > 0 && !mirrored)) return ZV_ST_INVALID;
  double dx = axis[2] - axis[0], dy = axis[3] - axis[1];
  for (int i = 0; i < 4; i++)
    if (!std::isfinite(axis[i])) return ZV_ST_INVALID;
  if (dx == 0 && dy == 0) return ZV_ST_INVALID;
  try {
    return Apply(space, count, elements, Xf::Mirror(axis[0], axis[1], std::atan2(dy, dx)),
                 mirrored);
  } catch (const std::bad_alloc &) {
    return ZV_ST_NOMEMORY;
  }
}

int16_t ZV_butr2d(int32_t direction, int32_t space, int32_t view, const double in[2],
                  double out[2], int32_t code) {
  int st = zvacc__Enter("ZV_butr2d", "%d %d %d %d", direction, space, view, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !in || !out || (direction != 1 && direction != 2)) return ZV_ST_INVALID;
  if (view <= 0) {
    out[0] = in[0];
    out[1] = in[1];
    return 0;
  }
  const zvacc_View *v = nullptr;
  for (auto &x : m->views)
    if (x.n == view) v = &x;
  if (!v || v->values[3] == 0 || !std::isfinite(v->values[3])) return ZV_ST_INVALID;
  double ox = v->values[0], oy = v->values[1], a = v->values[2], s = v->values[3];
  double c = std::cos(a), sn = std::sin(a), x = in[0], y = in[1];
  if (direction == 2) {
    out[0] = ox + s * (c * x - sn * y);
    out[1] = oy + s * (sn * x + c * y);
  } else {
    double u = (x - ox) / s, w = (y - oy) / s;
    out[0] = c * u + sn * w;
    out[1] = -sn * u + c * w;
  }
  return 0;
}

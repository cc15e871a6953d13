/*
** zvacc1_hatch.cpp -- hatch lines of an area fill and the extents of a
** model.
**
** An area fill (item type 1600) keeps polygons and a pattern block; the
** lines are computed on request: parallel lines at the pattern angle,
** one spacing apart, anchored at the origin so that neighbouring fills
** line up, clipped to the polygons by the even-odd rule (a polygon inside
** another is a hole).
**
** Pattern block (word 4 = h): h..h+1 pattern name (8 characters), h+5
** line spacing, h+6 pattern scale, h+7 angle in radians, h+8 dash length,
** h+9 gap length.  Lines are dashed when both dash and gap are positive.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

struct Pt {
  double x, y;
};

struct Fill {
  int32_t kind = 0;
  double dash = 0, gap = 0, scale = 1;
  std::vector<std::pair<Pt, Pt>> lines;
};

float R(const int32_t *w, long i) {
  float f;
  memcpy(&f, &w[i - 1], 4);
  return f;
}

/* More lines than this means a spacing too small for the polygon. */
const size_t kMaxLines = 200000;

int16_t Compute(const int32_t *w, uint32_t len, Fill *f) {
  auto in = [len](long i) { return i >= 1 && i <= (long)len; };
  long h = w[3], k = w[1];
  if (!in(h) || !in(h + 9) || !in(k) || !in(k + 1)) return ZV_ST_INVALID;
  double spacing = R(w, h + 5), scale = R(w, h + 6), angle = R(w, h + 7);
  double dash = R(w, h + 8), gap = R(w, h + 9);
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  f->scale = scale;
  f->dash = std::isfinite(dash) ? dash : 0;
  f->gap = std::isfinite(gap) ? gap : 0;
  f->kind = (f->dash > 0 && f->gap > 0) ? 1 : 0;
  double step = spacing * scale;
  if (!std::isfinite(step) || step <= 0 || !std::isfinite(angle)) return 0;

  std::vector<std::vector<Pt>> polys;
  long np = w[k];
  for (long i = 1; i <= np; i++) {
    long s = w[k + i];
    if (!in(s) || !in(s + 1)) return ZV_ST_INVALID;
    long n = w[s];
    if (n < 0 || !in(s + 1 + 2 * n)) return ZV_ST_INVALID;
    std::vector<Pt> poly;
    for (long j = 0; j < n; j++) {
      Pt p{R(w, s + 2 + 2 * j), R(w, s + 3 + 2 * j)};
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return ZV_ST_INVALID;
      poly.push_back(p);
    }
    if (poly.size() >= 3) polys.push_back(std::move(poly));
  }
  if (polys.empty()) return 0;
  /* d runs along the lines, nrm across them. */
  Pt d{std::cos(angle), std::sin(angle)}, nrm{-d.y, d.x};
  double tmin = INFINITY, tmax = -INFINITY;
  for (auto &poly : polys)
    for (auto &p : poly) {
      double t = p.x * nrm.x + p.y * nrm.y;
      tmin = std::min(tmin, t);
      tmax = std::max(tmax, t);
    }
  double first = std::ceil(tmin / step);
  double last = std::floor(tmax / step);
  if (last - first + 1 > (double)kMaxLines) return ZV_ST_REFUSED;
  std::vector<double> us;
  for (double i = first; i <= last; i += 1) {
    double t = i * step;
    us.clear();
    for (auto &poly : polys) {
      size_t n = poly.size();
      for (size_t j = 0; j < n; j++) {
        const Pt &a = poly[j], &b = poly[(j + 1) % n];
        double ta = a.x * nrm.x + a.y * nrm.y, tb = b.x * nrm.x + b.y * nrm.y;
        /* half-open so that a line through a vertex counts it once */
        if ((ta <= t && t < tb) || (tb <= t && t < ta)) {
          double r = (t - ta) / (tb - ta);
          Pt c{a.x + r * (b.x - a.x), a.y + r * (b.y - a.y)};
          us.push_back(c.x * d.x + c.y * d.y);
        }
      }
    }
    std::sort(us.begin(), us.end());
    for (size_t j = 0; j + 1 < us.size(); j += 2) {
      if (us[j + 1] - us[j] <= 0) continue;
      Pt base{nrm.x * t, nrm.y * t};
      f->lines.push_back({{base.x + d.x * us[j], base.y + d.y * us[j]},
                          {base.x + d.x * us[j + 1], base.y + d.y * us[j + 1]}});
      if (f->lines.size() > kMaxLines) return ZV_ST_REFUSED;
    }
  }
  return 0;
}

/* The last computed fill, so that fetching batch after batch does not
** recompute every line each time. */
struct Cache {
  uint64_t model = 0;
  int32_t ptr = 0;
  uint32_t off = 0;
  Fill fill;
} g_cache;

} // namespace

int16_t zvacc_AreaFillLines(int32_t space, int32_t element, int32_t batch,
                            int32_t *kind, double *dash, double *gap,
                            double *scale, int32_t *count,
                            double starts[][2], double ends[][2],
                            int32_t *total, int32_t *batches) {
  int st = zvacc__Enter("zvacc_AreaFillLines", "%d %d %d", space, element, batch);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || e->itype != 1600 || batch < 1 || !kind || !dash || !gap ||
      !scale || !count || !starts || !ends)
    return ZV_ST_INVALID;
  if (g_cache.model != m->serial || g_cache.ptr != element || g_cache.off != e->off) {
    g_cache = Cache();
    try {
      int16_t s = Compute(zvacc__Words(m, *e), e->len, &g_cache.fill);
      if (s) {
        zvacc_Report(nullptr, 0, "area fill %d: %s", element,
                     s == ZV_ST_REFUSED ? "hatch spacing too small for its polygons"
                                        : "polygon data damaged");
        g_cache = Cache();
        return s;
      }
    } catch (const std::bad_alloc &) {
      g_cache = Cache();
      return ZV_ST_NOMEMORY;
    }
    g_cache.model = m->serial;
    g_cache.ptr = element;
    g_cache.off = e->off;
  }
  const Fill &f = g_cache.fill;
  size_t nb = (f.lines.size() + ZV_FILL_BATCH - 1) / ZV_FILL_BATCH;
  *kind = f.kind;
  *dash = f.dash;
  *gap = f.gap;
  *scale = f.scale;
  if (total) *total = (int32_t)f.lines.size();
  if (batches) *batches = (int32_t)nb;
  size_t from = (size_t)(batch - 1) * ZV_FILL_BATCH;
  size_t n = from < f.lines.size() ? std::min<size_t>(ZV_FILL_BATCH, f.lines.size() - from) : 0;
  for (size_t i = 0; i < n; i++) {
    starts[i][0] = f.lines[from + i].first.x;
    starts[i][1] = f.lines[from + i].first.y;
    ends[i][0] = f.lines[from + i].second.x;
    ends[i][1] = f.lines[from + i].second.y;
  }
  *count = (int32_t)n;
  return from + n < f.lines.size() ? ZV_ST_MORE : 0;
}

/* ---- extents ------------------------------------------------------------ */

namespace {

/* Where an element's points land: p' = (a x + b y + tx, c x + d y + ty);
** lengths (radii) are multiplied by s.  The model's own elements sit
** where they are; a symbol's members are placed by each instance. */
struct Place {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, s = 1;
};

struct Box {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void Add(const Place &p, double x, double y, double r = 0) {
    double X = p.a * x + p.b * y + p.tx, Y = p.c * x + p.d * y + p.ty;
    r *= p.s;
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(r)) return;
    x0 = std::min(x0, X - r);
    y0 = std::min(y0, Y - r);
    x1 = std::max(x1, X + r);
    y1 = std::max(y1, Y + r);
  }
};

/* Symbols placing symbols: deeper than this the members add nothing more
** (the store refuses a symbol that contains itself). */
const int kMaxSymbolDepth = 16;

void AddElement(const zvacc_Model *m, const zvacc_Elem &e, const Place &p, int depth, Box &b) {
  const int32_t *w = zvacc__Words(m, e);
  long len = e.len;
  auto in = [len](long i) { return i >= 1 && i <= len; };
  auto W = [&](long i) -> long { return in(i) ? w[i - 1] : 0; };
  auto pt = [&](long i, double r = 0) {
    if (in(i) && in(i + 1)) b.Add(p, R(w, i), R(w, i + 1), r);
  };
  long k = len >= 2 ? w[1] : 0;
  if (k < 2 || !in(k)) k = 0;
  switch (e.itype) {
  case 100: case 1200: case 1210: case 1220: case 1230: case 1510:
    if (k) pt(k);
    break;
  case 200: case 1540:
    if (k) { pt(k); pt(k + 2); }
    break;
  case 210:
    if (k) for (long j = 1; j <= W(k) && in(k + 2 * j + 1); j++) pt(k + 2 * j);
    break;
  case 300: case 1520:
    if (k && in(k + 2)) pt(k, std::fabs(R(w, k + 2)));
    break;
  case 400:
    /* The words are the axis lengths: the semi-axes are their halves. */
    if (k && in(k + 3)) pt(k, std::max(std::fabs(R(w, k + 2)), std::fabs(R(w, k + 3))) / 2);
    break;
  case 500:
    if (k && in(k + 2)) for (long j = 1; j <= W(k + 2) && in(k + 5 * j + 4); j++) pt(k + 5 * j + 3);
    break;
  case 540:
    if (k) for (long j = 1; j <= W(k) && in(k + 6 + 2 * j); j++) pt(k + 5 + 2 * j);
    break;
  case 1060: case 1061: {
    /* The insertion point, and the members where the instance draws
    ** them: x, y, rotation, scale, -, mirror (about the local x axis). */
    if (!k || !in(k + 5)) break;
    pt(k);
    auto it = m->members.find(e.ptr);
    if (it == m->members.end() || depth >= kMaxSymbolDepth) break;
    double sc = R(w, k + 3), rot = R(w, k + 2), flip = w[k + 4] ? -1.0 : 1.0;
    double cs = std::cos(rot) * sc, sn = std::sin(rot) * sc;
    Place q;
    q.a = p.a * cs + p.b * sn;
    q.b = (p.b * cs - p.a * sn) * flip;
    q.c = p.c * cs + p.d * sn;
    q.d = (p.d * cs - p.c * sn) * flip;
    double x = R(w, k), y = R(w, k + 1);
    q.tx = p.a * x + p.b * y + p.tx;
    q.ty = p.c * x + p.d * y + p.ty;
    q.s = p.s * std::fabs(sc);
    for (int32_t ptr : it->second) {
      int32_t slot = m->slot_of.Find(ptr);
      if (slot >= 0 && !m->elems[(size_t)slot].deleted)
        AddElement(m, m->elems[(size_t)slot], q, depth + 1, b);
    }
    break;
  }
  case 1500:
    if (k) { pt(k); pt(k + 2); pt(k + 4); }
    break;
  case 1502:
    if (k) for (long j = 0; j < W(k) && in(k + 5 + 4 * j); j++) { pt(k + 2 + 4 * j); pt(k + 4 + 4 * j); }
    break;
  case 1400: case 1560:
    if (W(5) > 1) pt(W(5));
    break;
  case 1600:
    if (k && in(k + 1))
      for (long i = 1; i <= W(k + 1) && in(k + 1 + i); i++) {
        long s = W(k + 1 + i);
        if (in(s)) for (long j = 0; j < W(s + 1) && in(s + 3 + 2 * j); j++) pt(s + 2 + 2 * j);
      }
    break;
  default:
    break;
  }
}

} // namespace

/* The box of what the model draws.  A symbol's members are drawn around
** the insertion point (0, 0) of their definition and placed by each
** instance: they count where the instances put them, not where they
** sit. */
void zvacc__ComputeExtents(zvacc_Model *m) {
  std::unordered_set<int32_t> local;
  for (const auto &s : m->members) local.insert(s.second.begin(), s.second.end());
  Box b;
  const Place here;
  for (const zvacc_Elem &e : m->elems)
    if (!e.deleted && !local.count(e.ptr)) AddElement(m, e, here, 0, b);
  if (b.x0 > b.x1) return;
  m->has_extents = true;
  m->ext[0] = b.x0;
  m->ext[1] = b.y0;
  m->ext[2] = b.x1;
  m->ext[3] = b.y1;
}

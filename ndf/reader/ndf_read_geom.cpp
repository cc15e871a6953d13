/*
** ndf_read_geom.cpp -- NDF geometry records into drafting elements:
** points, lines, circles and arcs, ellipses, dots, rectangles, triangles,
** rivets, dittos, linear splines and multilines (in pieces when long),
** splines and offset splines.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_util.h"
#include "ndf/reader/ndf_read_int.h"

#include <cmath>
#include <cstring>
#include <vector>

/* The integer count that follows a keyword. */
static int ndf__Count(long *n) {
  ndf__Values v;
  ndf__From(&v, NDF_KEYWORD_WIDTH + 1);
  return ndf__Long(&v, n);
}

int ndf_ReadPoint(void) {
  double p[2];
  if (ndf__Reals(2, p) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(100, "POINT");
  int32_t e = 0;
  /* A point the store refuses is left out without a message. */
  if (ZV_pt(NDF_IN_SPACE, p[0], p[1], &e) != 0) return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadLine(void) {
  double p[4];
  if (ndf__Reals(4, p) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(200, "LINE");
  int32_t e = 0;
  if (ndf__Status(ZV_ln(NDF_IN_SPACE, p[0], p[1], p[2], p[3], &e))) return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadCircle(void) {
  double c[3];
  if (ndf__Reals(3, c) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(300, "CIRCLE");
  int32_t e = 0;
  if (ndf__Status(ZV_crc(NDF_IN_SPACE, c[0], c[1], c[2], 0.0, 360.0, &e))) return 1;
  ndf__Made(e);
  return 0;
}

static void ndf__KeepEndPoints(int32_t *e, int32_t want, long at, const double s[2], const double t[2]);

int ndf_ReadArc(void) {
  double c[2], s[2], t[2];
  if (ndf__Reals(2, c) || ndf__ContReals(2, s) || ndf__ContReals(2, t) || ndf_ReadAttributeLine())
    return 1;
  ndf__Making(300, "ARC");
  double r = std::hypot(s[0] - c[0], s[1] - c[1]);
  double start = ndf__Direction(s[0] - c[0], s[1] - c[1]);
  double end = ndf__Direction(t[0] - c[0], t[1] - c[1]);
  if (end <= start) end += 360.0;
  int32_t e = 0;
  if (ndf__Status(ZV_crc(NDF_IN_SPACE, c[0], c[1], r, start, end, &e))) return 1;
  ndf__KeepEndPoints(&e, 300, 5, s, t);
  ndf__Made(e);
  return 0;
}

/* Whether the point (x, y) lies within two units of the seventh digit of
** its larger coordinate of the point (px, py): as near as a point written
** with seven digits can be to it. */
static bool ndf__WithinDigits(double x, double y, double px, double py) {
  const double m = std::fmax(std::fabs(px), std::fabs(py));
  const int e = m == 0 ? 0 : (int)std::floor(std::log10(m));
  return std::hypot(x - px, y - py) <= 2.0 * std::pow(10.0, e - 6);
}

/* The arc or ellipse the store made from the angles takes the end points
** the file gives when they lie on it within the digits written:
** recomputed from a point rounded to seven digits, an end moves by more
** than the file's last digit (an x of 126.5819 carries fewer decimals
** than a y of 43.59569; an arc's radius, taken from its start point, is
** not its end point's distance) and would move again at every pass
** through the file, and the angle with it.  Kept, the next pass writes
** the same points and reads the same angles.  Points that lie off the
** curve are left as the store computed them.  The element is made anew
** with those words (*e its new pointer).  `at`: the words of the points
** after k (5 for an arc, 7 for an ellipse). */
static void ndf__KeepEndPoints(int32_t *e, int32_t want, long at, const double s[2], const double t[2]) {
  std::vector<int32_t> w(ZV_MAX_ELEMENT_WORDS);
  int32_t itype = 0;
  if (ZV_buget(1, NDF_IN_SPACE, *e, &itype, w.data(), 500400) != 0 || itype != want) return;
  const long k = w[1];
  if (k < 2 || k + at + 3 > ZV_MAX_ELEMENT_WORDS) return;
  const double file[4] = {s[0], s[1], t[0], t[1]};
  float made_pts[4];
  memcpy(made_pts, &w[(size_t)(k + at - 1)], sizeof made_pts);
  bool same = true;
  for (int i = 0; i < 4; i++) same = same && (float)file[i] == made_pts[i];
  if (same || !ndf__WithinDigits(made_pts[0], made_pts[1], file[0], file[1]) ||
      !ndf__WithinDigits(made_pts[2], made_pts[3], file[2], file[3]))
    return;
  for (int i = 0; i < 4; i++) {
    const float f = (float)file[i];
    memcpy(&w[(size_t)(k + at - 1 + i)], &f, 4);
  }
  int32_t old = *e, made = 0;
  if (ZV_budel(1, NDF_IN_SPACE, &old, 500400) != 0) return;
  if (ZV_buadd(1, NDF_IN_SPACE, want, w.data(), &made, 500400) == 0) *e = made;
}

int ndf_ReadEllipse(void) {
  double c[2], s[2], t[2], axes[3];
  if (ndf__Reals(2, c) || ndf__ContReals(2, s) || ndf__ContReals(2, t) ||
      ndf__ContReals(3, axes) || ndf_ReadAttributeLine())
    return 1;
  ndf__Making(400, "ELLIPSE");
  double major = axes[0], minor = axes[1];
  double rotation = ndf_NormaliseDegrees(axes[2], -180.0, 180.0);
  auto eccentric = [&](const double p[2]) {
    double dx = p[0] - c[0], dy = p[1] - c[1];
    double polar = (dx == 0 && dy == 0 ? 0.0 : atan2(dy, dx)) - ndf_DegToRad(rotation);
    return ndf_EccentricAngle(ndf_RadToDeg(polar), major, minor);
  };
  double start = eccentric(s), end = eccentric(t);
  if (std::fabs(end - start) <= 0.001) end += 360.0;
  if (start < -180.0) {
    start += 360.0;
    end += 360.0;
  } else if (start >= 180.0) {
    start -= 360.0;
    end -= 360.0;
  }
  if (end <= start) end += 360.0;
  int32_t e = 0;
  if (ndf__Status(ZV_elp(NDF_IN_SPACE, c[0], c[1], major, minor, rotation, start, end, &e)))
    return 1;
  ndf__KeepEndPoints(&e, 400, 7, s, t);
  ndf__Made(e);
  return 0;
}

/* A continuation line of reals and then one integer. */
static int ndf__RealsAndInt(int n, double *v, long *i) {
  if (ndf__Cont()) return 1;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  for (int k = 0; k < n; k++)
    if (ndf__Real(&s, &v[k])) return 1;
  return ndf__Long(&s, i);
}

int ndf_ReadDot(void) {
  double p[2], size;
  long kind;
  if (ndf__Reals(2, p) || ndf__RealsAndInt(1, &size, &kind) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1200, "DOT");
  int32_t e = 0;
  if (ndf__Status(ZV_dot(NDF_IN_SPACE, p[0], p[1], size, (int32_t)kind, &e))) return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadRectangle(void) {
  double c[2], half[2];
  long kind;
  if (ndf__Reals(2, c) || ndf__RealsAndInt(2, half, &kind) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1210, "RECTANGLE");
  int32_t e = 0;
  if (ndf__Status(ZV_rct(NDF_IN_SPACE, c[0], c[1], 2 * half[0], 2 * half[1], (int32_t)kind, &e)))
    return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadTriangle(void) {
  double p[2], apex[2];
  long kind;
  if (ndf__Reals(2, p) || ndf__RealsAndInt(2, apex, &kind) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1220, "TRIANGLE");
  double dx = apex[0] - p[0], dy = apex[1] - p[1];
  int32_t e = 0;
  if (ndf__Status(ZV_tri(NDF_IN_SPACE, p[0], p[1], std::hypot(dx, dy), ndf__Direction(dx, dy),
                         (int32_t)kind, &e)))
    return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadRivet(void) {
  double p[2], d[3];
  if (ndf__Reals(2, p) || ndf__ContReals(3, d) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1230, "RIVET");
  int32_t e = 0;
  if (ndf__Status(ZV_rvt(NDF_IN_SPACE, p[0], p[1], d[2], ndf__Direction(d[0], d[1]), &e))) return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadDitto(void) {
  ndf_ReaderState &r = ndf_Reader;
  double p[2], q[2], scale;
  long detail, mirror;
  if (ndf__Reals(2, p) || ndf__ContReals(2, q) || ndf__Cont()) return 1;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  if (ndf__Long(&s, &detail) || ndf__Real(&s, &scale) || ndf__Long(&s, &mirror) ||
      ndf_ReadAttributeLine())
    return 1;
  ndf__Making(1050, "DITTO");
  /* The angle is written relative to the referenced detail's direction. */
  auto d = r.detail_dir.find(detail);
  double base = d != r.detail_dir.end() ? d->second : ndf_Settings.pi / 2;
  double angle = ndf__Direction(q[0] - p[0], q[1] - p[1]) + ndf_RadToDeg(base);
  int32_t e = 0;
  if (ndf__Status(ZV_dit(NDF_IN_SPACE, (int32_t)detail, p[0], p[1], angle, scale, 0,
                         (int32_t)mirror, &e)))
    return 1;
  ndf__Made(e);
  return 0;
}

/* ---- point lists ---------------------------------------------------------------------- */

/* n continuation lines of `per` reals each into cols (grown as lines
** arrive, so a count the file does not hold allocates nothing). */
static int ndf__Points(long n, int per, int need, std::vector<double> *cols) {
  for (long j = 0; j < n; j++) {
    if (ndf__Cont()) return 1;
    ndf__Values s;
    ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
    for (int i = 0; i < per; i++) {
      double v = 0;
      if (i < need) {
        if (ndf__Real(&s, &v)) return 1;
      } else {
        ndf_Scan sc = {s.p, s.end};
        int rc = ndf_ScanReal(&sc, &v);
        s.p = sc.p;
        if (rc == 1) v = 100.0;
        else if (rc == 2 || ndf__Wide(v)) return ndf__Broken("a value is not a number");
      }
      cols[i].push_back(v);
    }
  }
  return 0;
}

/* 500010: too few points; the element is left out. */
static int ndf__TooFew(long n, const char *name) {
  ndf_MessageArgs.ints[0] = (int32_t)n;
  ndf_MessageArgs.texts[0] = name;
  ndf_ReportMessage("500010");
  ndf__Where();
  ndf_Reader.status = 0;
  return 1;
}

/* Pieces of at most `limit` points, each beginning with the last point of
** the one before; `make` makes one from point `from`, `count` points. */
template <typename Make>
static int ndf__Pieces(long n, long limit, const char *name, Make make) {
  if (n > limit) {
    ndf_MessageArgs.texts[0] = name;
    ndf_MessageArgs.ints[0] = (int32_t)n;
    ndf_ReportMessage("500020");
    ndf__Where();
  }
  for (long from = 0; n - from >= 2;) {
    long count = n - from < limit ? n - from : limit;
    int32_t e = 0;
    if (ndf__Status(make(from, count, &e))) return 1;
    ndf__Made(e);
    from += count - 1;
  }
  return 0;
}

static int ndf__Polyline(int32_t itype, const char *name, long limit,
                         int16_t (*make)(int32_t, int32_t, const double *, const double *, int32_t *)) {
  long n;
  if (ndf__Count(&n)) return 1;
  std::vector<double> p[2];
  if (ndf__Points(n, 2, 2, p) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(itype, name);
  if (n < 2) return ndf__TooFew(n, name);
  return ndf__Pieces(n, limit, name, [&](long from, long count, int32_t *e) {
    return make(NDF_IN_SPACE, (int32_t)count, p[0].data() + from, p[1].data() + from, e);
  });
}

int ndf_ReadLinSpline(void) { return ndf__Polyline(540, "LINEARSPLINE", 200, ZV_lsp); }
int ndf_ReadMultiline(void) { return ndf__Polyline(210, "MULTILINE", 400, ZV_mln); }

int ndf_ReadSpline(void) {
  ndf_ReaderState &r = ndf_Reader;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  long mode, n, first, last, flags;
  double r1, r2, offset;
  if (ndf__Long(&s, &mode) || ndf__Long(&s, &n) || ndf__Long(&s, &first) || ndf__Long(&s, &last) ||
      ndf__Real(&s, &r1) || ndf__Real(&s, &r2) || ndf__Long(&s, &flags) || ndf__Real(&s, &offset))
    return 1;
  ndf__Making(500, "SPLINE");
  if (mode != 1 && mode != 2) {
    ndf_MessageArgs.texts[0] = "SPLINE";
    ndf_ReportMessage("500030");
    ndf__Where();
    mode = 1;
  }
  std::vector<double> p[5];
  if (ndf__Points(n, 5, 4, p) || ndf_ReadAttributeLine()) return 1;
  if (n < 2) return ndf__TooFew(n, "SPLINE");
  if (n > 200)
    return ndf__Pieces(n, 200, "SPLINE", [&](long from, long count, int32_t *e) {
      return ZV_sp2(NDF_IN_SPACE, (int32_t)count, p[0].data() + from, p[1].data() + from,
                    p[2].data() + from, p[3].data() + from, e);
    });
  int32_t *w = ndf__Words();
  w[0] = 6;
  w[1] = 14;
  w[5] = r.linetype_code;
  w[6] = 1;
  w[7] = (int32_t)r.colour;
  ndf__PutText(w, 9, ndf_LineStyleNames[r.style >= 0 && r.style < NDF_LINE_STYLES ? r.style : 0], 4);
  w[9] = 1;
  ndf__PutText(w, 11, "NP  ", 4);
  w[13] = 4;
  w[15] = (int32_t)n;
  w[16] = (int32_t)flags;
  w[17] = (int32_t)first;
  w[18] = (int32_t)last;
  ndf__PutReal(w, 20, r1);
  ndf__PutReal(w, 21, r2);
  for (long j = 0; j < n; j++)
    for (int i = 0; i < 5; i++) ndf__PutReal(w, 22 + 5 * j + i, p[i][(size_t)j]);
  std::vector<int32_t> points(w + 21, w + 21 + 5 * n);
  /* The base of an offset spline is the spline of the record before when
  ** it has the same points (the writer writes a base before its offset
  ** splines); else a hidden one of its own. */
  int32_t base = 0;
  bool shared = mode == 2 && r.last_spline && points == r.last_points;
  if (shared) {
    base = r.last_spline;
  } else if (ndf__Status(ZV_buadd(2, NDF_IN_SPACE, 500, w, &base, 500100))) {
    return 1;
  }
  if (mode == 1) {
    ndf__Made(base);
    r.last_spline = base;
    r.last_points.swap(points);
    return 0;
  }
  long at = first >= 1 && first <= n ? first - 1 : 0;
  double sx = p[0][(size_t)at] + p[2][(size_t)at], sy = p[1][(size_t)at] + p[3][(size_t)at];
  int32_t e = 0;
  if (ndf__Status(ZV_offst(NDF_IN_SPACE, base, sx, sy, offset, &e))) {
    if (!shared) ZV_budel(1, NDF_IN_SPACE, &base, 500110);
    return 1;
  }
  ndf__Made(e);
  if (!shared) ZV_busho(2, NDF_IN_SPACE, base, 500110);
  return 0;
}

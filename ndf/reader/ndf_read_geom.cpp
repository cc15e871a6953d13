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

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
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
  /* A point the store refuses is left out without a message; one a full
  ** model cannot take is said as any element is, and fails the run. */
  const int16_t st = ZV_pt(NDF_IN_SPACE, p[0], p[1], &e);
  if (st != 0) return st == ZV_ST_FULL ? ndf__Status(st) : 1;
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

/* ---- arcs and ellipses ------------------------------------------------------------------
** An arc or an ellipse is filed as the record the writer makes of it
** reads back, so that the next trip through a file files it again word
** for word.  The store's creators compute an element's end points from
** its angles; recomputed from points rounded to seven digits, an end
** moves by more than the file's last digit (an x of 126.5819 carries
** fewer decimals than a y of 43.59569; an arc's radius, taken from its
** start point, is not its end point's distance) and would move again,
** and the angle with it, at every trip.  So:
**  - an end that lies on the curve within the digits written is kept as
**    the file gives it;
**  - an end off the curve is put on it and rounded as the writer will
**    write it, and the element is read again from that point;
**  - an arc whose sweep the writer takes for a full turn (its two ends
**    one point in the file's digits) is filed as the CIRCLE record it
**    goes out as reads: from 0 to 360 degrees, its radius rounded as that
**    record gives it;
**  - an ellipse's rotation is read again from its digits as the writer
**    will write it, and one whose first axis is the shorter as the writer
**    writes it: the longer axis first, turned a quarter.
** The words are then set once, as the creator lays them out, and added;
** a value the store cannot hold goes to the creator, which refuses it
** with its reason. */

/* The store's creators turn degrees into radians by this factor. */
static const double ndf__kRad = std::numbers::pi / 180.0;

/* What a value the writer writes reads back as: its seven digits. */
static double ndf__Back(double v) { return ndf_ReadBackReal(v, ndf_Settings.precision); }

/* The same of a value the writer takes from an element's word: the word
** holds it in single precision (one beyond, which the store refuses, is
** taken as it is). */
static double ndf__BackWord(double v) { return ndf__Back(std::fabs(v) <= FLT_MAX ? (double)(float)v : v); }

/* Whether p, as the file gives it, lies within two units of the last
** digit of its larger coordinate of the curve through m in direction d:
** as near as a point written with those digits can be to it.  p and m lie
** on one ray from the centre; the distance is taken across the curve
** (along the ray when d is 0).  Two units of the last of seven digits lie
** between 2e-7 and 2e-6 of the coordinate: only a distance in between
** needs the digit's place. */
static bool ndf__OnCurve(const double p[2], const double m[2], const double d[2]) {
  static int precision = -1;
  static double tenth;                  /* 10^-(precision + 1) */
  if (precision != ndf_Settings.precision) {
    precision = ndf_Settings.precision;
    tenth = std::pow(10.0, -(precision + 1));
  }
  const double dx = p[0] - m[0], dy = p[1] - m[1], dd = d[0] * d[0] + d[1] * d[1];
  const double cross = dx * d[1] - dy * d[0];
  const double off2 = dd > 0 ? cross * cross / dd : dx * dx + dy * dy;
  const double big = std::fmax(std::fabs(p[0]), std::fabs(p[1]));
  if (big == 0) return off2 <= 400 * tenth * tenth;   /* the digits of 1 */
  double two = 2 * big * tenth;
  if (off2 <= two * two) return true;
  if (off2 > 100 * two * two) return false;
  two = 2 * std::pow(10.0, std::floor(std::log10(big)) - precision);
  return off2 <= two * two;
}

/* Ends not on the curve (m the curve's ends, d its directions there) are
** put on it as the file will give them: 1 when one moved. */
static int ndf__SettleEnds(double p[2][2], const double m[2][2], const double d[2][2]) {
  int moved = 0;
  for (int i = 0; i < 2; i++)
    if (!ndf__OnCurve(p[i], m[i], d[i])) {
      p[i][0] = ndf__BackWord(m[i][0]);
      p[i][1] = ndf__BackWord(m[i][1]);
      moved = 1;
    }
  return moved;
}

/* Adds an element of the head's layout with `n` reals from word 15 (sizes
** among them at words 17 ... 16 + sizes, which may not be below 0): 0 when
** added, 1 when the store refused it (its status kept), -1 when a value is
** not one single precision holds, which the caller's creator then refuses. */
static int ndf__AddReals(int32_t itype, const double *v, int n, int sizes) {
  /* The creators' head: the blocks' starts, the attribute block at 7. */
  int32_t w[32] = {0};
  w[0] = 7;
  w[1] = 15;
  ndf__PutAttributes(w, 7, 2);
  for (int i = 0; i < n; i++) {
    if (!(std::fabs(v[i]) <= FLT_MAX) || (i >= 2 && i < 2 + sizes && v[i] < 0)) return -1;
    ndf__PutReal(w, 15 + i, v[i]);
  }
  int32_t e = 0;
  if (ndf__Status(ZV_buadd(1, NDF_IN_SPACE, itype, w, &e, 500400))) return 1;
  ndf__Made(e);
  return 0;
}

/* A circle as the CIRCLE record makes it. */
static int ndf__Circle(double cx, double cy, double radius) {
  int32_t e = 0;
  if (ndf__Status(ZV_crc(NDF_IN_SPACE, cx, cy, radius, 0.0, 360.0, &e))) return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadCircle(void) {
  double c[3];
  if (ndf__Reals(3, c) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(300, "CIRCLE");
  return ndf__Circle(c[0], c[1], c[2]);
}

int ndf_ReadArc(void) {
  double c[2], p[2][2];
  if (ndf__Reals(2, c) || ndf__ContReals(2, p[0]) || ndf__ContReals(2, p[1]) || ndf_ReadAttributeLine())
    return 1;
  ndf__Making(300, "ARC");
  for (int pass = 0;; pass++) {
    const double r = std::hypot(p[0][0] - c[0], p[0][1] - c[1]);
    double start = ndf__Direction(p[0][0] - c[0], p[0][1] - c[1]);
    double end = ndf__Direction(p[1][0] - c[0], p[1][1] - c[1]);
    if (end <= start) end += 360.0;
    const double a[2] = {start * ndf__kRad, end * ndf__kRad};
    if (ndf_IsFullTurn((float)a[0], (float)a[1], ndf_Settings.tolerance))
      return ndf__Circle(c[0], c[1], ndf__BackWord(r));
    double m[2][2], d[2][2];
    for (int i = 0; i < 2; i++) {
      const double ca = std::cos(a[i]), sa = std::sin(a[i]);
      m[i][0] = c[0] + r * ca;
      m[i][1] = c[1] + r * sa;
      d[i][0] = -sa;
      d[i][1] = ca;
    }
    /* Two passes settle an arc: a point put on the circle lies on it. */
    const int moved = pass < 3 && ndf__SettleEnds(p, m, d);
    if (moved) continue;
    const double (*at)[2] = pass < 3 ? p : m;
    const double v[9] = {c[0], c[1], r, a[0], a[1], at[0][0], at[0][1], at[1][0], at[1][1]};
    const int added = ndf__AddReals(300, v, 9, 1);
    if (added >= 0) return added;
    int32_t e = 0;
    if (ndf__Status(ZV_crc(NDF_IN_SPACE, c[0], c[1], r, start, end, &e))) return 1;
    ndf__Made(e);
    return 0;
  }
}

int ndf_ReadEllipse(void) {
  double c[2], p[2][2], axes[3];
  if (ndf__Reals(2, c) || ndf__ContReals(2, p[0]) || ndf__ContReals(2, p[1]) ||
      ndf__ContReals(3, axes) || ndf_ReadAttributeLine())
    return 1;
  ndf__Making(400, "ELLIPSE");
  double major = axes[0], minor = axes[1];
  double rotation = ndf_NormaliseDegrees(axes[2], -180.0, 180.0);
  for (int pass = 0;; pass++) {
    const bool last = pass == 4;
    const float turn = (float)(rotation * ndf__kRad);
    if (!last && (float)minor > (float)major) {
      /* The writer writes the longer axis first, turned a quarter. */
      double angle = ndf_RadToDeg(turn) + 90;
      if (angle >= 360) angle -= 360;
      std::swap(major, minor);
      rotation = ndf_NormaliseDegrees(ndf__Back(angle), -180.0, 180.0);
      continue;
    }
    const double again = ndf_NormaliseDegrees(ndf__Back(ndf_RadToDeg(turn)), -180.0, 180.0);
    if (!last && again != rotation) {
      rotation = again;
      continue;
    }
    auto eccentric = [&](const double q[2]) {
      double dx = q[0] - c[0], dy = q[1] - c[1];
      double polar = (dx == 0 && dy == 0 ? 0.0 : atan2(dy, dx)) - ndf_DegToRad(rotation);
      return ndf_EccentricAngle(ndf_RadToDeg(polar), major, minor);
    };
    double start = eccentric(p[0]), end = eccentric(p[1]);
    if (std::fabs(end - start) <= 0.001) end += 360.0;
    if (start < -180.0) {
      start += 360.0;
      end += 360.0;
    } else if (start >= 180.0) {
      start -= 360.0;
      end -= 360.0;
    }
    if (end <= start) end += 360.0;
    /* The ends as the creator computes them, and the curve's directions. */
    const double rr = rotation * ndf__kRad, cr = std::cos(rr), sr = std::sin(rr);
    const double a[2] = {start * ndf__kRad, end * ndf__kRad};
    double m[2][2], d[2][2];
    for (int i = 0; i < 2; i++) {
      const double ct = std::cos(a[i]), st = std::sin(a[i]);
      const double u = major / 2 * ct, w = minor / 2 * st, du = -major / 2 * st, dw = minor / 2 * ct;
      m[i][0] = c[0] + u * cr - w * sr;
      m[i][1] = c[1] + u * sr + w * cr;
      d[i][0] = du * cr - dw * sr;
      d[i][1] = du * sr + dw * cr;
    }
    if (!last && ndf__SettleEnds(p, m, d)) continue;
    const double (*at)[2] = last ? m : p;
    const double v[11] = {c[0], c[1], major, minor, rr, a[0], a[1],
                          at[0][0], at[0][1], at[1][0], at[1][1]};
    const int added = ndf__AddReals(400, v, 11, 2);
    if (added >= 0) return added;
    int32_t e = 0;
    if (ndf__Status(ZV_elp(NDF_IN_SPACE, c[0], c[1], major, minor, rotation, start, end, &e)))
      return 1;
    ndf__Made(e);
    return 0;
  }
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

/* A direction and a length given as a point that far from another (a
** triangle's second vertex, a section arrow's end): both are settled
** within the point's digits, the length as it reads from them and the
** direction as the writer draws the point of it. */
typedef struct ndf__Reach {
  double p[2];                     /* the first point as the file gives it */
  float stored_p[2];               /* ... as the store holds it */
} ndf__Reach;

static void ndf__ReachWrite(const ndf__AngleForm *f, float s, double q[4]) {
  const ndf__Reach *d = (const ndf__Reach *)f->ctx;
  const double length = (float)f->length;
  q[0] = ndf__Back((double)d->stored_p[0] + length * cos((double)s));
  q[1] = ndf__Back((double)d->stored_p[1] + length * sin((double)s));
}

static double ndf__ReachRead(ndf__AngleForm *f, const double q[4]) {
  const ndf__Reach *d = (const ndf__Reach *)f->ctx;
  const double dx = q[0] - d->p[0], dy = q[1] - d->p[1];
  f->length = std::hypot(dx, dy);
  f->radius[0] = f->radius[1] = (float)f->length;
  return ndf__Direction(dx, dy) * ndf__kRad;
}

static float ndf__AsFloat(const ndf__AngleForm *, double angle) { return (float)angle; }

/* The settled direction (radians, as stored) and length of the point q
** from p. */
static float ndf__SettledReach(const double p[2], const double q[2], double *length) {
  ndf__Reach d = {{p[0], p[1]}, {(float)p[0], (float)p[1]}};
  ndf__AngleForm form = {2, ndf__ReachWrite, ndf__ReachRead, ndf__AsFloat, 1,
                         {d.stored_p[0], d.stored_p[1]}, {1, 1}, {0, -ndf_Settings.pi / 2}, &d, 0};
  const double values[4] = {q[0], q[1], 0, 0};
  const float angle = ndf__SettledAngle(&form, values);
  *length = form.length;
  return angle;
}

int ndf_ReadTriangle(void) {
  double p[2], apex[2];
  long kind;
  if (ndf__Reals(2, p) || ndf__RealsAndInt(2, apex, &kind) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1220, "TRIANGLE");
  double size;
  const float angle = ndf__SettledReach(p, apex, &size);
  int32_t e = 0;
  if (ndf__Status(ZV_tri(NDF_IN_SPACE, p[0], p[1], size, (double)angle / ndf__kRad, (int32_t)kind, &e)))
    return 1;
  ndf__Made(e);
  return 0;
}

int ndf_ReadSectionArrow(void) {
  double p[4];
  if (ndf__Reals(4, p) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1240, "SECTION LINE");
  double length;
  const float angle = ndf__SettledReach(p, p + 2, &length);
  int32_t e = 0;
  if (ndf__Status(ZV_sct(NDF_IN_SPACE, p[0], p[1], (double)angle / ndf__kRad, length, &e))) return 1;
  ndf__Made(e);
  return 0;
}

/* A direction given as its cosine and sine (a rivet's, a symbol's, an
** axis's, a linear dimension's), settled within their digits. */
static void ndf__CosSinWrite(const ndf__AngleForm *, float s, double v[4]) {
  v[0] = ndf__Back(cos((double)s));
  v[1] = ndf__Back(sin((double)s));
}

static double ndf__CosSinRead(ndf__AngleForm *, const double v[4]) { return ndf__Direction(v[0], v[1]) * ndf__kRad; }

float ndf__SettledDirection(const double v[2]) {
  ndf__AngleForm form = {2, ndf__CosSinWrite, ndf__CosSinRead, ndf__AsFloat, 1,
                         {0, 0}, {1, 1}, {0, -ndf_Settings.pi / 2}, nullptr, 0};
  const double values[4] = {v[0], v[1], 0, 0};
  return ndf__SettledAngle(&form, values);
}

int ndf_ReadRivet(void) {
  double p[2], d[3];
  if (ndf__Reals(2, p) || ndf__ContReals(3, d) || ndf_ReadAttributeLine()) return 1;
  ndf__Making(1230, "RIVET");
  const float angle = ndf__SettledDirection(d);
  int32_t e = 0;
  if (ndf__Status(ZV_rvt(NDF_IN_SPACE, p[0], p[1], d[2], (double)angle / ndf__kRad, &e))) return 1;
  ndf__Made(e);
  return 0;
}

/* ---- dittos ---------------------------------------------------------------------------
** The file gives a ditto's angle as a second point one unit from its
** position, in seven digits, which hold the angle to those digits (half a
** unit of the last: 5e-4 radians near 3000).  The angle is settled within
** them (ndf__SettledAngle): the second point the writer makes of the
** stored angle is the point read, or, for a point off the unit circle
** (a file of another program may give one at another distance), the one
** it makes of the point's plain direction. */

typedef struct ndf__Ditto {
  double p[2];                     /* the position as the file gives it */
  float stored_p[2];               /* ... as the store holds it */
  double base;                     /* the detail's direction (radians) */
} ndf__Ditto;

/* The second point the writer makes of a stored angle, as it reads back. */
static void ndf__DittoWrite(const ndf__AngleForm *f, float s, double q[4]) {
  const ndf__Ditto *d = (const ndf__Ditto *)f->ctx;
  const double b = ndf_NormaliseRadians((double)s - d->base, -ndf_Settings.pi, ndf_Settings.pi);
  q[0] = ndf__Back((double)d->stored_p[0] + cos(b));
  q[1] = ndf__Back((double)d->stored_p[1] + sin(b));
}

/* The angle of a second point: its direction from the position, added to
** the detail's direction. */
static double ndf__DittoRead(ndf__AngleForm *f, const double q[4]) {
  const ndf__Ditto *d = (const ndf__Ditto *)f->ctx;
  return (ndf__Direction(q[0] - d->p[0], q[1] - d->p[1]) + ndf_RadToDeg(d->base)) * ndf__kRad;
}

int ndf_ReadDitto(void) {
  ndf_ReaderState &r = ndf_Reader;
  double q[4] = {0, 0, 0, 0}, scale;
  long detail, mirror;
  ndf__Ditto d;
  if (ndf__Reals(2, d.p) || ndf__ContReals(2, q) || ndf__Cont()) return 1;
  ndf__Values s;
  ndf__From(&s, NDF_KEYWORD_WIDTH + 1);
  if (ndf__Long(&s, &detail) || ndf__Real(&s, &scale) || ndf__Long(&s, &mirror) ||
      ndf_ReadAttributeLine())
    return 1;
  ndf__Making(1050, "DITTO");
  /* The angle is written relative to the referenced detail's direction. */
  auto found = r.detail_dir.find(detail);
  d.base = found != r.detail_dir.end() ? found->second : ndf_Settings.pi / 2;
  d.stored_p[0] = (float)d.p[0];
  d.stored_p[1] = (float)d.p[1];
  ndf__AngleForm form = {2, ndf__DittoWrite, ndf__DittoRead, ndf__AsFloat, 1,
                         {d.stored_p[0], d.stored_p[1]}, {1, 1},
                         {-d.base, -d.base - ndf_Settings.pi / 2}, &d, 0};
  const float angle = ndf__SettledAngle(&form, q);
  int32_t e = 0;
  if (ndf__Status(ZV_dit(NDF_IN_SPACE, (int32_t)detail, d.p[0], d.p[1], (double)angle / ndf__kRad, scale,
                         0, (int32_t)mirror, &e)))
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
  ndf__PutAttributes(w, 6, 1);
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

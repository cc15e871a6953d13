/*
** ndf_write_geom.cpp -- record writers of the geometry: points, lines,
** multilines, circles and arcs, ellipses, splines and offset splines,
** linear splines, conics (sampled into a spline) and axis systems; and
** the LINE, CIRCLE and ARC records the drawn end conditions share.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_util.h"
#include "ndf/writer/ndf_write_int.h"

#include <cmath>
#include <vector>

/* ---- the generic records ------------------------------------------------------------ */

int ndf_WriteLineRecord(double x1, double y1, double x2, double y2) {
  const double v[4] = {x1, y1, x2, y2};
  return ndf__Reals("LINE", 4, v);
}

int ndf_WriteCircleRecord(double cx, double cy, double r) {
  const double v[3] = {cx, cy, r};
  return ndf__Reals("CIRCLE", 3, v);
}

// The record takes three lines: the keyword with the centre, then the start point and the end
// point on continuation lines, whose keyword is empty. A line that fails stops the rest. No radius
// is written.
int ndf_WriteArcRecord(double cx, double cy, double xs, double ys, double xe, double ye) {
  const double c[2] = {cx, cy}, s[2] = {xs, ys}, e[2] = {xe, ye};
  if (ndf__Reals("ARC", 2, c) || ndf__Reals("", 2, s)) return 1;
  return ndf__Reals("", 2, e);
}

/* ---- points, lines, circles, ellipses ------------------------------------------------- */

int ndf_WritePoint(int32_t, int32_t itype, int *mask, const float *, int32_t) {
  ndf_WriterState &w = ndf_Writer;
  *mask = 0;
  long k = ndf__Block(2, 2);
  if (!k) {
    ndf__Skip("no point in its words");
    return 1;
  }
  // The block's first two words are the coordinates for every point type; what becomes of them
  // depends on itype below.
  double x = ndf__Real(k), y = ndf__Real(k + 1);
  if (itype == 110 || itype == 120) {
    /* The detail's reference points: its own, not those of exploded members. */
    if (!w.explode) {
      // Type 110 fills ref[0] and ref[1], type 120 ref[2] and ref[3]. No line is written here:
      // ndf__WriteDetail presets ref to 0, 0, 0, 1 and prints the four values under ENDDET once
      // the walk is over, so a detail lacking one of these points keeps the preset for it.
      int at = itype == 110 ? 0 : 2;
      w.ref[at] = x;
      w.ref[at + 1] = y;
    }
    return 0;
  }
  if (itype != 100) return 0;           /* 130 writes nothing */
  *mask = 15;
  const double v[2] = {x, y};
  return ndf__Reals("POINT", 2, v);
}

int ndf_WriteLine(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 4);
  if (!k) {
    ndf__Skip("no end points in its words");
    return 1;
  }
  *mask = 63;
  return ndf_WriteLineRecord(ndf__Real(k), ndf__Real(k + 1), ndf__Real(k + 2), ndf__Real(k + 3));
}

int ndf_WriteCircle(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 9);
  if (!k) {
    ndf__Skip("no circle in its words");
    return 1;
  }
  *mask = 63;
  // The two angles serve only to tell a full circle from an arc. An arc is written from the end
  // points stored at k + 5 to k + 8, not computed from radius and angles, so those words must
  // agree with the angles.
  if (ndf_IsFullTurn((float)ndf__Real(k + 3), (float)ndf__Real(k + 4), ndf_Settings.tolerance))
    return ndf_WriteCircleRecord(ndf__Real(k), ndf__Real(k + 1), ndf__Real(k + 2));
  return ndf_WriteArcRecord(ndf__Real(k), ndf__Real(k + 1), ndf__Real(k + 5), ndf__Real(k + 6),
                            ndf__Real(k + 7), ndf__Real(k + 8));
}

int ndf_WriteEllipse(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 11);
  if (!k) {
    ndf__Skip("no ellipse in its words");
    return 1;
  }
  *mask = 63;
  double a = ndf__Real(k + 2), b = ndf__Real(k + 3), angle = ndf_RadToDeg(ndf__Real(k + 4));
  // The larger half of the pair must come first in the record, so a swap also turns the axis angle
  // by a quarter. With a = 2, b = 5 and 300 degrees the record gets 5, 2 and 390 - 360 = 30. An
  // angle that needs no swap is passed on without being reduced, and the two stored points are not
  // touched by the swap.
  if (b > a) {
    double t = a;
    a = b;
    b = t;
    angle += 90;
    if (angle >= 360) angle -= 360;
  }
  const double c[2] = {ndf__Real(k), ndf__Real(k + 1)};
  const double p1[2] = {ndf__Real(k + 7), ndf__Real(k + 8)};
  const double p2[2] = {ndf__Real(k + 9), ndf__Real(k + 10)};
  const double axes[3] = {a, b, angle};
  if (ndf__Reals("ELLIPSE", 2, c) || ndf__Reals("", 2, p1) || ndf__Reals("", 2, p2)) return 1;
  return ndf__Reals("", 3, axes);
}

/* ---- point lists ------------------------------------------------------------------------- */

/* A keyword line with one count. */
static int ndf__CountLine(const char *keyword, long n) {
  ndf__Start(keyword);
  ndf__PutInt(n);
  return ndf__End();
}

int ndf_WriteMultiline(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 2);
  long n = k ? ndf__Word(k) : -1;
  // Point j sits at k + 2j and k + 2j + 1, so the last word read is k + 2n + 1; the limit keeps
  // that within ZV_MAX_ELEMENT_WORDS. A count of 0 passes and gives the count line alone.
  if (!k || n < 0 || n > (ZV_MAX_ELEMENT_WORDS - k - 1) / 2) {
    ndf__Skip("its point count does not fit its words");
    return 1;
  }
  *mask = 63;
  if (ndf__CountLine("MULTILINE", n)) return 1;
  for (long j = 1; j <= n; j++) {
    const double p[2] = {ndf__Real(k + 2 * j), ndf__Real(k + 2 * j + 1)};
    if (ndf__Reals("", 2, p)) return 1;
  }
  return 0;
}

int ndf_WriteLinSpline(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 7);
  long n = k ? ndf__Word(k) : -1;
  // The last coordinate read is at k + 6 + 2n, hence the 6 in this limit. The check has to come
  // before any point is read, as both branches below rely on n.
  if (!k || n < 0 || n > (ZV_MAX_ELEMENT_WORDS - k - 6) / 2) {
    ndf__Skip("its point count does not fit its words");
    return 1;
  }
  *mask = 63;
  auto px = [&](long j) { return ndf__Real(k + 5 + 2 * j); };
  auto py = [&](long j) { return ndf__Real(k + 6 + 2 * j); };
  // s and e number segments, not points: the curve starts at fraction fs of the way from point s
  // to point s + 1 and ends at fraction fe from point e to point e + 1.
  long s = ndf__Word(k + 2), e = ndf__Word(k + 3);
  double fs = ndf__Real(k + 4), fe = ndf__Real(k + 5);
  // e must stay below n because point e + 1 is read for the end. Fewer than two points make no
  // segment, so no trim words could be valid there and the remark is left out.
  if (s < 1 || e < s || e >= n) {
    if (n >= 2) ndf__Remark("trim words outside its points: the whole polyline is written");
    if (ndf__CountLine("LIN_SPLINE", n)) return 1;
    for (long j = 1; j <= n; j++) {
      const double p[2] = {px(j), py(j)};
      if (ndf__Reals("", 2, p)) return 1;
    }
    return 0;
  }
  // The count covers the trimmed start, points s + 1 to e, and the trimmed end. For s = 2 and e =
  // 4 that is start, 3, 4, end: 4 - 2 + 2 = 4. With s equal to e the loop writes nothing and two
  // points remain.
  if (ndf__CountLine("LIN_SPLINE", e - s + 2)) return 1;
  // Linear interpolation within segment s: with fs = 0.25 between (0, 0) and (8, 4) the start is
  // (2, 1).
  const double start[2] = {px(s) + fs * (px(s + 1) - px(s)), py(s) + fs * (py(s + 1) - py(s))};
  if (ndf__Reals("", 2, start)) return 1;
  for (long j = s + 1; j <= e; j++) {
    const double p[2] = {px(j), py(j)};
    if (ndf__Reals("", 2, p)) return 1;
  }
  const double end[2] = {px(e) + fe * (px(e + 1) - px(e)), py(e) + fe * (py(e + 1) - py(e))};
  return ndf__Reals("", 2, end);
}

/* ---- splines ---------------------------------------------------------------------------- */

/* The header values of a SPLINE record. */
typedef struct ndf__SplineHead {
  // mode is 1 for a spline written as itself and 2 for an offset spline. i3, i4 and i5 are copied
  // from the element's words without being interpreted here.
  long mode, i3, i4, i5;
  double r1, r2, offset;
} ndf__SplineHead;

/* A SPLINE record from its header and the point block at kp of `d` (its
** count at kp + 2, point j at kp + 5j + 3 to kp + 5j + 7). */
static int ndf__SplineRecord(const ndf__SplineHead &h, const int32_t *d, long kp) {
  long n = ndf__WordOf(d, kp + 2);
  // Point n ends at kp + 5n + 7, so this limit keeps the last read inside the element's words. It
  // is tested before the first line goes out, so a bad count leaves no partial record.
  if (n < 0 || n > (ZV_MAX_ELEMENT_WORDS - kp - 7) / 5) {
    ndf__Skip("its point count does not fit its words");
    return 1;
  }
  ndf__Start("SPLINE");
  // The order of these calls is the order of the fields in the record; note that i5 goes between
  // r2 and the offset, not after i4.
  ndf__PutInt(h.mode);
  ndf__PutInt(n);
  ndf__PutInt(h.i3);
  ndf__PutInt(h.i4);
  ndf__PutReal(h.r1);
  ndf__PutNextReal(h.r2);
  ndf__PutInt(h.i5);
  ndf__PutNextReal(h.offset);
  if (ndf__End()) return 1;
  for (long j = 1; j <= n; j++) {
    double v[5];
    for (int i = 0; i < 5; i++) v[i] = ndf__RealOf(d, kp + 5 * j + 3 + i);
    if (ndf__Reals("", 5, v)) return 1;
  }
  return 0;
}

/* The header of a spline's own block at k. */
static ndf__SplineHead ndf__PlainHead(const int32_t *d, long k) {
  ndf__SplineHead h;
  h.mode = 1;
  // The block stores i5 ahead of i3 and i4, unlike the record, so the offsets do not run in field
  // order.
  h.i5 = ndf__WordOf(d, k + 3);
  h.i3 = ndf__WordOf(d, k + 4);
  h.i4 = ndf__WordOf(d, k + 5);
  h.r1 = ndf__RealOf(d, k + 6);
  h.r2 = ndf__RealOf(d, k + 7);
  h.offset = 0.0;
  return h;
}

/* An offset spline over a conic: the conic sampled into a spline made
** for the record and deleted after it. */
static int ndf__OffsetOverConic(int32_t base, double offset) {
  // The base goes into buffers of its own, so ndf_Writer.data still holds the offset spline being
  // written.
  std::vector<int32_t> conic(ZV_MAX_ELEMENT_WORDS), words(ZV_MAX_ELEMENT_WORDS);
  int32_t itype = 0, spline = 0;
  // When sampling fails it has already removed any spline it made, so returning here leaves
  // nothing to delete.
  if (ndf__Get(base, &itype, conic.data(), 505030) != 0 ||
      ndf_SampleSpline(conic.data(), &spline, words.data()) != 0)
    return 1;
  long kp = ndf__BlockOf(words.data(), 2, 8);
  ndf__SplineHead h = ndf__PlainHead(words.data(), kp);
  // The header is that of the sampled spline; only mode and offset are replaced to turn it into an
  // offset record.
  h.mode = 2;
  h.offset = offset;
  int r = ndf__SplineRecord(h, words.data(), kp);
  // The temporary spline is deleted whether or not the record was written; r keeps the outcome.
  ZV_budel(1, NDF_SPACE, &spline, 505041);
  return r;
}

int ndf_WriteSpline(int32_t, int32_t itype, int *mask, const float *, int32_t) {
  *mask = 0;
  // Type 500 carries its own points. Any other type arriving here is treated as an offset spline,
  // whose points depend on the type of its base.
  if (itype == 500) {
    long k = ndf__Block(2, 8);
    if (!k) {
      ndf__Skip("no spline block in its words");
      return 1;
    }
    *mask = 63;
    return ndf__SplineRecord(ndf__PlainHead(ndf_Writer.data, k), ndf_Writer.data, k);
  }
  long k = ndf__Block(2, 7);
  if (!k) {
    ndf__Skip("no offset block in its words");
    return 1;
  }
  double offset = ndf__Real(k);
  int32_t base = ndf__Word(k + 1);
  int16_t base_type = ZV_biityp(NDF_SPACE, base);
  if (base_type == 400) {
    ndf_ReportMessage("040030");
    return 1;
  }
  if (base_type == 550) {
    *mask = 63;
    if (ndf__OffsetOverConic(base, offset) == 0) return 0;
    *mask = 0;
    return 1;
  }
  /* A spline base: the copy of its point block the offset spline keeps. */
  long q = ndf__Block(4, 2);
  // The copy is laid out like a spline's own block, which lets ndf__SplineRecord read it in place.
  // kp is 0 both when the outer block is absent and when no point block is found in it.
  long kp = q ? ndf__BlockOf(ndf_Writer.data, q + 1, 8) : 0;
  if (!kp) {
    ndf__Skip("no copy of its base curve's points");
    return 1;
  }
  // The header comes from the offset spline's block at k, while the points come from the copy at
  // kp.
  ndf__SplineHead h;
  h.mode = 2;
  h.i5 = ndf__Word(k + 2);
  h.i3 = ndf__Word(k + 3);
  h.i4 = ndf__Word(k + 4);
  h.r1 = ndf__Real(k + 5);
  h.r2 = ndf__Real(k + 6);
  h.offset = offset;
  *mask = 63;
  return ndf__SplineRecord(h, ndf_Writer.data, kp);
}

/* ---- conics ----------------------------------------------------------------------------- */

int ndf_SampleSpline(const int32_t *conic, int32_t *spline, int32_t *words) {
  *spline = 0;
  long k = ndf__BlockOf(conic, 2, 14);
  if (k) {
    // s cancels out of the weights w0, w1, d0 and d1, since they stand above and below the
    // fraction bar; its lasting effect is on the end tangents, which are also multiplied by the
    // chord length.
    double s = ndf_SafeReciprocal(ndf_Writer.scale);
    auto r = [&](long i) { return ndf__RealOf(conic, k + i); };
    double t0 = r(0), t1 = r(1);
    double p0x = r(2), p0y = r(3), p1x = r(12), p1y = r(13);
    double chord = std::hypot(p1x - p0x, p1y - p0y);
    double a0x = r(4) * s * chord, a0y = r(5) * s * chord;
    double w0 = r(6) * s, d0 = r(7) * s, w1 = r(8) * s, d1 = r(9) * s;
    double a1x = r(10) * s * chord, a1y = r(11) * s * chord;
    // A rational cubic: the denominator blends the end weights and their slopes, the numerator the
    // weight times the point. The slope of that product is d * p + w * a by the product rule,
    // which explains the h10 and h11 terms.
    auto at = [&](double t, double *x, double *y) {
      double h00 = ndf_HermiteH00(t), h01 = ndf_HermiteH01(t);
      double h10 = ndf_HermiteH10(t), h11 = ndf_HermiteH11(t);
      double den = h00 * w0 + h01 * w1 + h10 * d0 + h11 * d1;
      *x = (h00 * w0 * p0x + h01 * w1 * p1x + h10 * (d0 * p0x + w0 * a0x) +
            h11 * (d1 * p1x + w1 * a1x)) / den;
      *y = (h00 * w0 * p0y + h01 * w1 * p1y + h10 * (d0 * p0y + w0 * a0y) +
            h11 * (d1 * p1y + w1 * a1y)) / den;
    };
    double x[21], y[21], tx[21], ty[21];
    for (int i = 0; i <= 20; i++) {
      // Twenty equal steps from t0 to t1, both ends included: from 0.2 to 0.6, i = 5 gives 0.2 + 5
      // * 0.4 * 0.05 = 0.3.
      double t = t0 + i * (t1 - t0) * 0.05, nx, ny;
      at(t, &x[i], &y[i]);
      // The tangent is the normalised difference to a point 0.001 further in t, so the last sample
      // also evaluates the curve just past t1. Coinciding points give a zero tangent instead of a
      // division by zero.
      at(t + 0.001, &nx, &ny);
      double dx = nx - x[i], dy = ny - y[i], len = std::hypot(dx, dy);
      tx[i] = len > 0 ? dx / len : 0.0;
      ty[i] = len > 0 ? dy / len : 0.0;
    }
    int32_t itype = 0;
    if (ZV_sp2(NDF_SPACE, 21, x, y, tx, ty, spline) == 0) {
      // On success the new spline stays in the model and the caller must delete it. If its words
      // cannot be read it is deleted here, as the caller gets 0 and could not do so.
      if (ndf__Get(*spline, &itype, words, 505040) == 0) return 0;
      ZV_budel(1, NDF_SPACE, spline, 505041);
    }
  }
  *spline = 0;
  ndf_ReportMessage("040410");
  return 1;
}

int ndf_WriteConic(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  // A separate buffer is needed because ndf_Writer.data is the conic that the sampling reads.
  std::vector<int32_t> words(ZV_MAX_ELEMENT_WORDS);
  int32_t spline = 0;
  if (ndf_SampleSpline(ndf_Writer.data, &spline, words.data())) return 1;
  long kp = ndf__BlockOf(words.data(), 2, 8);
  int r = ndf__SplineRecord(ndf__PlainHead(words.data(), kp), words.data(), kp);
  ZV_budel(1, NDF_SPACE, &spline, 505041);
  // The mask is set only after the whole record is out, so a failed conic reports 0.
  if (r == 0) *mask = 63;
  return r;
}

/* ---- axis systems ------------------------------------------------------------------------ */

int ndf_WriteAxis(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 3);
  if (!k) {
    ndf__Skip("no axis in its words");
    return 1;
  }
  // The record holds direction cosines, not the angle: the first axis at a and the second a
  // quarter turn further on. For a = 0 they are (1, 0) and (0, 1); the origin follows on its own
  // line.
  double a = ndf__Real(k + 2), quarter = ndf_Settings.pi / 2;
  ndf__Start("AXSD");
  ndf__PutText("F", 1);
  ndf__PutNextReal(cos(a));
  ndf__PutNextReal(sin(a));
  ndf__PutNextReal(cos(a + quarter));
  ndf__PutNextReal(sin(a + quarter));
  if (ndf__End()) return 1;
  const double o[2] = {ndf__Real(k), ndf__Real(k + 1)};
  return ndf__Reals("", 2, o);
}

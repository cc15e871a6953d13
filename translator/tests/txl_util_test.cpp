/* Record utilities against closed forms: units, angles, Bezier spans,
** chord counts, span chords, fields and text helpers. */
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "txl_test_env.h"

static const double pi = std::numbers::pi;

TEST_F(Txl, UnitTableHoldsTheTrueRatioOfEveryPair) {
  /* Unit lengths in metres, from the definitions of the units. */
  const double m[15] = {0, 0.0254e-6, 0.0254e-4, 0.0254e-3, 0.0254, 0.3048, 0.9144, 1609.344,
                        1e-8, 1e-6, 1e-3, 1e-2, 1.0, 1e3, 0};
  MSG_ID st = 9;
  txlo_InitUnitTable(&st);
  EXPECT_EQ(st, 0);
  for (int s = 0; s < 15; s++) {
    for (int t = 0; t < 15; t++) {
      double want = (m[s] == 0 || m[t] == 0) ? 1.0 : m[s] / m[t];
      EXPECT_NEAR(txl_UnitTable[s][t] / want, 1.0, 1e-14) << s << " -> " << t;
    }
  }
  EXPECT_EQ(txl_UnitTable[4][4], 1.0);
  EXPECT_NEAR(txl_UnitTable[10][4], 0.03937007874, 1e-12);
  EXPECT_NEAR(txl_UnitTable[4][10], 25.4, 1e-12);
  EXPECT_NEAR(txl_UnitTable[5][4], 12.0, 1e-12);     /* foot to inch */
  EXPECT_NEAR(txl_UnitTable[7][5], 5280.0, 1e-9);    /* mile to foot */
}

TEST_F(Txl, ScaleToUnitsUsesTheSelectedPair) {
  MSG_ID st;
  txlo_InitUnitTable(&st);
  double v[3] = {1, 2, -3};
  txl_SourceUnit = TXL_UNIT_INCH;
  txl_TargetUnit = TXL_UNIT_INCH;
  txl_ScaleToUnits(3, v);
  EXPECT_EQ(v[2], -3.0);
  txl_TargetUnit = TXL_UNIT_MM;
  txl_ScaleToUnits(3, v);
  EXPECT_DOUBLE_EQ(v[1], 50.8);
  txl_TargetUnit = 15;   /* out of the table: unchanged */
  txl_ScaleToUnits(3, v);
  EXPECT_DOUBLE_EQ(v[1], 50.8);
  txl_TargetUnit = TXL_UNIT_INCH;
}

TEST_F(Txl, DiffersBeyondTolIsStrict) {
  double a[2] = {1.0, 2.0}, b[2] = {1.5, 2.0}, c[2] = {1.0, 2.25};
  EXPECT_EQ(txl_DiffersBeyondTol(0.5, 2, a, b), 0);   /* equal to tol */
  EXPECT_EQ(txl_DiffersBeyondTol(0.25, 2, a, b), 1);
  EXPECT_EQ(txl_DiffersBeyondTol(0.2, 2, a, c), 1);
  EXPECT_EQ(txl_DiffersBeyondTol(0.2, 1, a, c), 0);
}

TEST_F(Txl, PolarPointTakesTheAngleModulo360) {
  double o[2] = {1, 2}, p[2], q[2];
  EXPECT_EQ(txl_PolarPoint(o, 450.0, 2.0, p), p);
  txl_PolarPoint(o, 90.0, 2.0, q);
  EXPECT_DOUBLE_EQ(p[0], q[0]);
  EXPECT_DOUBLE_EQ(p[1], 4.0);
  EXPECT_NEAR(p[0], 1.0, 1e-15);
  txl_PolarPoint(o, -30.0, 1.0, p);
  EXPECT_DOUBLE_EQ(p[0], 1.0 + std::cos(pi / 6));
  EXPECT_DOUBLE_EQ(p[1], 1.5);
}

TEST_F(Txl, LineAngleOfEveryDirection) {
  struct {
    double p0[2], p1[2], deg;
  } cases[] = {
      {{0, 0}, {1, 1}, 45},  {{1, 1}, {0, 0}, 225}, {{0, 0}, {5, 0}, 0},
      {{5, 0}, {0, 0}, 180}, {{0, 0}, {0, 3}, 90},  {{0, 3}, {0, 0}, 270},
      {{0, 0}, {-1, std::sqrt(3.0)}, 120},          {{0, 0}, {std::sqrt(3.0), -1}, 330},
      {{2, 2}, {2 + 1e-9, 2 + 1e-9}, 45},   /* near-equal legs: cosine rounds past 1 */
      {{0, 0}, {1, 1e-7}, 0},                /* within the tolerance: horizontal */
  };
  for (auto &c : cases) {
    double deg = -1, rad = -1;
    txl_LineAngle(c.p0, c.p1, &deg, &rad, 1e-6 * (c.p1[1] == 1e-7));
    EXPECT_NEAR(deg, c.deg, 1e-6) << c.p1[0] << "," << c.p1[1];
    EXPECT_NEAR(rad, c.deg * pi / 180, 1e-8);
    EXPECT_FALSE(std::isnan(rad));
  }
  double deg, rad, p[2] = {3, 3};
  txl_LineAngle(p, p, &deg, &rad, -1.0);   /* coincident: no NaN */
  EXPECT_FALSE(std::isnan(deg));
}

/* A rational cubic Bezier by its definition. */
static void Bernstein(const txl_Hpoint c[4], double t, double out[2]) {
  double b[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t),
                 t * t * t};
  double x = 0, y = 0, w = 0;
  for (int i = 0; i < 4; i++) {
    x += b[i] * c[i][0];
    y += b[i] * c[i][1];
    w += b[i] * c[i][2];
  }
  out[0] = x / w;
  out[1] = y / w;
}

TEST_F(Txl, PowerBasisAndSplitAgreeWithTheBernsteinForm) {
  const txl_Hpoint c[4] = {{0, 0, 1}, {2, 6, 2}, {9, 3, 1.5}, {4, -1, 1}};
  double coef[12];
  txl_BezierToPowerBasis(c, coef);
  txl_Hpoint a[4], b[4];
  txl_SplitBezier(c, 0.3, a, b);
  for (double t : {0.0, 0.1, 0.3, 0.5, 0.9, 1.0}) {
    double p[2], q[2];
    ASSERT_EQ(txl_EvalRationalCubic(t, coef, p), 0);
    Bernstein(c, t, q);
    EXPECT_NEAR(p[0], q[0], 1e-12);
    EXPECT_NEAR(p[1], q[1], 1e-12);
    /* The halves reparametrise [0, 0.3] and [0.3, 1]. */
    double h[2];
    if (t <= 0.3) {
      Bernstein(a, t / 0.3, h);
    } else {
      Bernstein(b, (t - 0.3) / 0.7, h);
    }
    EXPECT_NEAR(h[0], q[0], 1e-12);
    EXPECT_NEAR(h[1], q[1], 1e-12);
  }
  EXPECT_EQ(a[3][0], b[0][0]);
  const double zero_w[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  double p[2] = {7, 7};
  EXPECT_EQ(txl_EvalRationalCubic(0.5, zero_w, p), TXL_DEGENERATE);
  EXPECT_EQ(p[0], 7.0);
}

TEST_F(Txl, HermiteToBezierMatchesTheEndData) {
  txl_HermiteEnds e = {{1, 2}, {3, 0}, 99, 3, 1, 99, {0, 6}, {5, 4}};
  txl_Hpoint c[4];
  ASSERT_EQ(txl_HermiteToBezier(&e, c), 0);
  /* k = (3 / 1) / 3 + 1 = 2 */
  const double want[4][3] = {{1, 2, 1}, {2 + 1, 4, 2}, {10, 8 - 2, 2}, {5, 4, 1}};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(c[i][k], want[i][k]) << i << k;
  e.b = 0;
  EXPECT_EQ(txl_HermiteToBezier(&e, c), TXL_DEGENERATE);
  e.b = 1;
  e.a = -3;   /* k = 0 */
  EXPECT_EQ(txl_HermiteToBezier(&e, c), TXL_DEGENERATE);
}

TEST_F(Txl, BezierSegmentCountClosedForms) {
  struct {
    txl_Hpoint c[4];
    double tol;
    int32_t n;
  } cases[] = {
      /* straight and evenly spaced: d1 = d2 = 0 */
      {{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}}, 0.001, 1},
      /* d1 = (0, 0), d2 = (0, -6): n = trunc(sqrt(6 * 0.125 / tol)) */
      {{{0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}}, 0.01, 8},
      {{{0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}}, 0.75, 1},
      /* weights divided out first: the same curve, n = trunc(sqrt(0.75 / 1e-4)) */
      {{{0, 0, 2}, {2, 2, 2}, {4, 2, 2}, {6, 0, 2}}, 1e-4, 86},
      {{{0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}}, 0.0, TXL_MAX_SEGMENTS},
      {{{0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}}, -1.0, TXL_MAX_SEGMENTS},
      {{{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}, 0.01, TXL_MAX_SEGMENTS},
      {{{0, 0, 1}, {1, 1e30, 1}, {2, 1, 1}, {3, 0, 1}}, 1e-6, TXL_MAX_SEGMENTS},
  };
  for (auto &c : cases) EXPECT_EQ(txl_BezierSegmentCount(c.c, c.tol), c.n) << c.tol;
}

/* Straight spans along x with unit tangents: every chord point lies on the
** line y = offset, and the point count follows from the halving rule. */
TEST_F(Txl, ApproxSpansOfAStraightRunAndItsOffset) {
  txl_SpanNode nodes[3] = {{0, 0, 1, 0, 1}, {1, 0, 1, 0, 1}, {2, 0, 1, 0, 1}};
  double pts[64][2];
  int32_t count = -1, result = -1;
  txl_ApproxSpans(0.01, 0.5, 0, 1, nullptr, nullptr, nodes, pts, 64, &count, &result);
  EXPECT_EQ(result, 0);
  /* first point, then two chords per span (to the middle and to the end) */
  ASSERT_EQ(count, 5);
  for (int i = 0; i < count; i++) {
    EXPECT_NEAR(pts[i][0], 0.5 * i, 1e-12);
    EXPECT_NEAR(pts[i][1], 0.5, 1e-12);
  }
  double start = 0.5, end = 0.5;
  txl_ApproxSpans(0.01, 0.0, 0, 1, &start, &end, nodes, pts, 64, &count, &result);
  EXPECT_EQ(result, 0);
  EXPECT_NEAR(pts[0][0], 0.5, 1e-12);
  EXPECT_NEAR(pts[count - 1][0], 1.5, 1e-12);
}

/* A quarter circle as one Hermite span: every chord's midpoint is within
** the tolerance of the curve, and a small buffer coarsens the tolerance. */
TEST_F(Txl, ApproxSpansOfACurvedSpanKeepsTheTolerance) {
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0) * 3.0;   /* tangent length */
  txl_SpanNode nodes[2] = {{1, 0, 0, 1, k}, {0, 1, -1, 0, 0}};
  nodes[1].length = k;
  std::vector<double> buf(2 * 512);
  auto *pts = (double(*)[2])buf.data();
  int32_t count, result;
  const double tol = 1e-3;
  txl_ApproxSpans(tol, 0.0, 0, 0, nullptr, nullptr, nodes, pts, 512, &count, &result);
  ASSERT_EQ(result, 0);
  ASSERT_GT(count, 4);
  for (int i = 0; i < count; i++)
    EXPECT_NEAR(std::hypot(pts[i][0], pts[i][1]), 1.0, 1e-3);
  for (int i = 1; i < count; i++) {
    double m[2];
    txl_MidPoint(pts[i - 1], pts[i], m);
    /* sagitta of a chord of the (near) unit circle */
    EXPECT_LE(1.0 - std::hypot(m[0], m[1]), tol * 1.5);
  }
  int32_t fine = count;
  txl_ApproxSpans(tol, 0.0, 0, 0, nullptr, nullptr, nodes, pts, fine - 1, &count, &result);
  EXPECT_EQ(result, -1);
  EXPECT_LT(count, fine);
  txl_ApproxSpans(tol, 0.0, 0, 0, nullptr, nullptr, nodes, pts, 0, &count, &result);
  EXPECT_EQ(result, 1);
  txl_ApproxSpans(0.0, 0.0, 0, 0, nullptr, nullptr, nodes, pts, 512, &count, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(count, 0);
}

TEST_F(Txl, FormatIntFieldPlacesAndRefusesWidths) {
  struct {
    int32_t value, width, mode, trim;
    const char *want;
    MSG_ID st;
  } cases[] = {
      {42, 5, 2, 0, "   42", 0},   {42, 5, 1, 1, "42   ", 0},  {42, 5, 4, 1, "00042", 0},
      {42, 6, 3, 1, "  42  ", 0},  {12345, 3, 2, 0, "123", 0}, {-7, 4, 4, 1, "00-7", 0},
      {1, 257, 1, 0, "", TXU_BAD_WIDTH}, {1, -1, 1, 0, "", TXU_BAD_WIDTH},
  };
  for (auto &c : cases) {
    char out[300];
    memset(out, '#', sizeof out);
    MSG_ID st = 99;
    EXPECT_EQ(txl_FormatIntField(c.value, c.width, c.mode, c.trim, out, &st), c.st);
    EXPECT_EQ(st, c.st);
    if (!c.st) {
      EXPECT_EQ(std::string(out, (size_t)c.width), c.want);
      EXPECT_EQ(out[c.width], '#');
    } else {
      EXPECT_EQ(out[0], '#');
    }
  }
  char big[TXL_JUSTIFY_MAX + 1];
  big[TXL_JUSTIFY_MAX] = '#';
  EXPECT_EQ(txl_FormatIntField(5, TXL_JUSTIFY_MAX, 2, 0, big, nullptr), 0);
  EXPECT_EQ(big[TXL_JUSTIFY_MAX - 1], '5');
  EXPECT_EQ(big[TXL_JUSTIFY_MAX], '#');
}

/* The colour tables are each other's inverse on the colours they share:
** every Kavro colour goes out as a DXF colour and comes back as a Kavro
** colour that goes out as that DXF colour again; one alone on its DXF
** colour comes back as itself; every DXF colour comes in as a Kavro
** colour.  The fixed points the documents give: Kavro colour 0, the
** default, goes out as 7 and DXF 7 comes back as 0; outside the tables 7
** and 0; the sample's colours 5 and 6 come back as they went. */
TEST_F(Txl, ColourTablesAreInverseOnTheColoursTheyShare) {
  std::map<int32_t, int32_t> sharing;   // DXF colour -> Kavro colours written as it
  for (int32_t kavro = 0; kavro < TXL_KAVRO_COLOURS; kavro++) {
    const int32_t dxf = txl_DxfColour(kavro);
    ASSERT_GE(dxf, 1) << kavro;
    ASSERT_LE(dxf, 255) << kavro;
    sharing[dxf]++;
    const int32_t back = txl_KavroColour(dxf);
    EXPECT_EQ(txl_DxfColour(back), dxf) << kavro;
  }
  for (int32_t kavro = 0; kavro < TXL_KAVRO_COLOURS; kavro++) {
    if (sharing[txl_DxfColour(kavro)] == 1) {
      EXPECT_EQ(txl_KavroColour(txl_DxfColour(kavro)), kavro) << "alone on its DXF colour";
    }
  }
  for (int32_t dxf = 1; dxf < TXL_DXF_COLOURS; dxf++) {
    EXPECT_GE(txl_KavroColour(dxf), 0) << dxf;
    EXPECT_LT(txl_KavroColour(dxf), TXL_KAVRO_COLOURS) << dxf;
  }
  EXPECT_EQ(txl_DxfColour(0), 7);
  EXPECT_EQ(txl_KavroColour(7), 0);
  for (int32_t kavro : {5, 6}) EXPECT_EQ(txl_KavroColour(txl_DxfColour(kavro)), kavro);
  EXPECT_EQ(txl_DxfColour(-1), 7);
  EXPECT_EQ(txl_DxfColour(TXL_KAVRO_COLOURS), 7);
  EXPECT_EQ(txl_KavroColour(0), 0);
  EXPECT_EQ(txl_KavroColour(256), 0);
}

/* What a drawing changes is reported once per kind with its count, in
** the order of the texts, and forgotten then. */
/* TXLI_ID(62) is the input direction's "%d %s." report. */
TEST_F(Txl, ChangesAreReportedOncePerKindWithTheirCount) {
  txl_CountChange("zebras");
  txl_CountChange("apples");
  txl_CountChange("zebras");
  testing::internal::CaptureStderr();
  txl_ReportChanges(TXLI_ID(62), 0);
  txl_ReportChanges(TXLI_ID(62), 0);
  msg_Flush(MSG_F_ALL);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("1 apples.\n"), std::string::npos) << err;
  EXPECT_NE(err.find("2 zebras.\n"), std::string::npos) << err;
  EXPECT_LT(err.find("apples"), err.find("zebras")) << err;
  EXPECT_EQ(err.find("zebras", err.find("zebras") + 1), std::string::npos) << err;
  txl_CountChange("apples");
  txl_ForgetChanges();
  testing::internal::CaptureStderr();
  txl_ReportChanges(TXLI_ID(62), 0);
  msg_Flush(MSG_F_ALL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Txl, TextHelpers) {
  char t[] = "abc-xyz\xe9Q";
  txl_UpperCase(t);
  EXPECT_STREQ(t, "ABC-XYZ\xe9Q");
  char r[] = "a/b/c";
  txl_ReplaceChar(r, '/', '_');
  EXPECT_STREQ(r, "a_b/c");
  txl_ReplaceChar(r, '#', '_');
  EXPECT_STREQ(r, "a_b/c");
  int32_t pairs[7] = {0, 0, 0, 0, 0, 0, 9};
  txl_FillPairs(3, 5, -6, pairs);
  EXPECT_EQ(pairs[4], 5);
  EXPECT_EQ(pairs[5], -6);
  EXPECT_EQ(pairs[6], 9);
}

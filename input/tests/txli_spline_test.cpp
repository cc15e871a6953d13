/*
** txli_spline_test.cpp -- SPLINE entities of small DXF drawings through
** the reader and the input direction into Kavro splines (500): pieces at
** corners and every 199 segments, refitted degrees and weights, fit
** points, frozen layers and records a file can get wrong.  Every point
** of every piece is measured against the SPLINE's own curve, evaluated
** here by de Boor's algorithm.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <array>
#include <functional>
#include <numbers>

#include "txli_fixture.h"

#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "input/txli_conv.h"
#include "platform/tmpfile/zvtmp.h"

namespace {

/* One element of the filed model: item type and its words (word 1
** first) as 32-bit patterns, read back as the store spells them: runs of
** printable words as quoted text (a last word of three characters and a
** NUL), reals with a point, an exponent or "nan", the rest integers. */
struct SplineEl {
  int32_t itype = 0, shown = 0;
  std::vector<int32_t> w;
  double R(int word) const
  {
    if (word < 1 || (size_t)word > w.size()) return NAN;
    float f = 0;
    memcpy(&f, &w[(size_t)word - 1], 4);
    return f;
  }
  int I(int word) const
  {
    if (word < 1 || (size_t)word > w.size()) return -1;
    return w[(size_t)word - 1];
  }
};

/* The point entries of a Kavro spline: x, y, tangent x, tangent y,
** chord. */
struct Entry {
  double x, y, tx, ty, c;
};

std::vector<Entry> Entries(const SplineEl &e)
{
  const int k = e.I(2);
  std::vector<Entry> out;
  const int m = e.I(k + 2);
  EXPECT_EQ(e.I(k), 5);
  EXPECT_EQ(e.I(k + 1), 1);
  EXPECT_EQ(e.I(k + 3), 0);
  EXPECT_EQ(e.I(k + 4), 1);
  EXPECT_EQ(e.I(k + 5), m - 1);
  EXPECT_EQ(e.R(k + 6), 0.0);
  EXPECT_EQ(e.R(k + 7), 1.0);
  for (int i = 0; i < m; i++) {
    const int at = k + 8 + 5 * i;
    out.push_back({e.R(at), e.R(at + 1), e.R(at + 2), e.R(at + 3), e.R(at + 4)});
  }
  return out;
}

/* A SPLINE as the groups a writer puts out. */
struct SplineDef {
  int degree = 3;
  std::vector<double> knots;
  std::vector<std::array<double, 2>> ctrl;
  std::vector<double> weights;
  std::vector<std::array<double, 2>> fit;
  std::vector<double> start_tangent, end_tangent;
  std::string layer = "0";
  int thickness = 0;
  mutable std::vector<std::array<double, 2>> samples;   /* of Distance */

  std::string Dxf() const
  {
    std::string s = "  0\nSPLINE\n  8\n" + layer + "\n";
    if (thickness) s += " 39\n" + std::to_string(thickness) + "\n";
    s += " 70\n" + std::to_string(weights.empty() ? 8 : 12) + "\n 71\n" + std::to_string(degree) +
         "\n 72\n" + std::to_string(knots.size()) + "\n 73\n" + std::to_string(ctrl.size()) +
         "\n 74\n" + std::to_string(fit.size()) + "\n 42\n0.0000001\n 43\n0.0000001\n";
    auto tangent = [&](int g, const std::vector<double> &t) {
      if (!t.empty())
        s += std::to_string(g) + "\n" + Num(t[0]) + "\n" + std::to_string(g + 10) + "\n" +
             Num(t[1]) + "\n" + std::to_string(g + 20) + "\n0.0\n";
    };
    tangent(12, start_tangent);
    tangent(13, end_tangent);
    for (double k : knots) s += " 40\n" + Num(k) + "\n";
    for (size_t i = 0; i < ctrl.size(); i++) {
      s += " 10\n" + Num(ctrl[i][0]) + "\n 20\n" + Num(ctrl[i][1]) + "\n 30\n0.0\n";
      if (!weights.empty()) s += " 41\n" + Num(weights[i]) + "\n";
    }
    for (const auto &f : fit) s += " 11\n" + Num(f[0]) + "\n 21\n" + Num(f[1]) + "\n 31\n0.0\n";
    return s;
  }

  /* The curve's point at u (de Boor on homogeneous points). */
  std::array<double, 2> At(double u) const
  {
    const int p = degree, n = (int)ctrl.size();
    int s = p;
    while (s < n - 1 && u >= knots[s + 1]) s++;
    double d[64][3];
    for (int j = 0; j <= p; j++) {
      const int i = s - p + j;
      const double w = weights.empty() ? 1.0 : weights[i];
      d[j][0] = ctrl[i][0] * w;
      d[j][1] = ctrl[i][1] * w;
      d[j][2] = w;
    }
    for (int r = 1; r <= p; r++)
      for (int j = p; j >= r; j--) {
        const int i = s - p + j;
        const double den = knots[i + p - r + 1] - knots[i];
        const double a = den == 0 ? 0 : (u - knots[i]) / den;
        for (int c = 0; c < 3; c++) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
      }
    return {d[p][0] / d[p][2], d[p][1] / d[p][2]};
  }

  /* The distance of (x, y) from the curve: a dense search, then golden
  ** sections around the best sample. */
  double Distance(double x, double y) const
  {
    const int p = degree, n = (int)ctrl.size();
    const double lo = knots[p], hi = knots[n];
    auto dist = [&](double u) {
      auto q = At(u);
      return std::hypot(q[0] - x, q[1] - y);
    };
    const int N = 20000;
    if (samples.empty())
      for (int i = 0; i <= N; i++) samples.push_back(At(lo + (hi - lo) * i / N));
    int best = 0;
    double bd = INFINITY;
    for (int i = 0; i <= N; i++) {
      double d = std::hypot(samples[(size_t)i][0] - x, samples[(size_t)i][1] - y);
      if (d < bd) bd = d, best = i;
    }
    double a = lo + (hi - lo) * std::max(0, best - 1) / N;
    double b = lo + (hi - lo) * std::min(N, best + 1) / N;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int it = 0; it < 100; it++) {
      double c = b - g * (b - a), e = a + g * (b - a);
      if (dist(c) < dist(e)) b = e;
      else a = c;
    }
    return std::min(bd, dist((a + b) / 2));
  }
};

/* Clamped uniform knots for n control points of degree p over [a, b]. */
std::vector<double> Clamped(int n, int p, double a = 0.0, double b = -1.0)
{
  const int spans = n - p;
  if (b < a) b = spans;
  std::vector<double> k;
  for (int i = 0; i <= p; i++) k.push_back(a);
  for (int i = 1; i < spans; i++) k.push_back(a + (b - a) * i / spans);
  for (int i = 0; i <= p; i++) k.push_back(b);
  return k;
}

double DrawnDeviation(const std::vector<SplineEl> &els, const SplineDef &d);

/* Single-precision rounding of a coordinate of this size, with room. */
double Rounding(double x, double y)
{
  return 2.0 * FLT_EPSILON * std::max({1.0, fabs(x), fabs(y)});
}

class TxliSpline : public TxliFiles {
protected:
  std::string out;

  /* The entities in a version-13 drawing with layers "0" and "OFF"
  ** (frozen), translated; the elements of the filed model. */
  std::vector<SplineEl> Translate(const std::string &entities, const std::string &blocks = "")
  {
    std::ofstream(root / "in.dxf") << TwoLayerDrawing("AC1012", blocks, entities);
    return TranslateFile();
  }

  size_t TranslateOneSplineDumpingInto(const fs::path &kept);

  std::vector<SplineEl> TranslateFile()
  {
    out = TranslateScratchFile();
    return Filed("DRAWING");
  }

  /* The words as 32-bit patterns: quoted text four bytes a word (a last
  ** short word NUL-padded), reals with a point, an exponent or "nan" as
  ** floats, the rest integers. */
  std::vector<SplineEl> Filed(const std::string &name)
  {
    std::vector<SplineEl> els;
    for (const StoredWords &s : ElementWords(name)) {
      SplineEl e;
      e.itype = s.itype;
      e.shown = s.shown;
      for (const std::string &t : s.words) {
        int32_t v = 0;
        if (t[0] == '"') {
          const std::string q = t.substr(1, t.size() - 2);
          for (size_t k = 0; k < q.size(); k += 4) {
            char b[4] = {0, 0, 0, 0};
            memcpy(b, q.data() + k, std::min<size_t>(4, q.size() - k));
            memcpy(&v, b, 4);
            e.w.push_back(v);
          }
        } else if (t.find_first_of(".en") != std::string::npos) {
          const float f = std::stof(t);
          memcpy(&v, &f, 4);
          e.w.push_back(v);
        } else {
          e.w.push_back((int32_t)std::stol(t));
        }
      }
      els.push_back(e);
    }
    return els;
  }

  bool Said(const std::string &what) const { return out.find(what) != std::string::npos; }

  /* Every point of every spline element on the curve within tol plus
  ** single-precision rounding; the first piece starts at the curve's
  ** start, the last ends at its end, and each piece starts where the one
  ** before ended.  With drawn: the spline as the store draws it between
  ** its points stays within drawn of the curve. */
  void OnCurve(const std::vector<SplineEl> &els, const SplineDef &d, double tol, double drawn = -1)
  {
    const int n = (int)d.ctrl.size();
    const auto a = d.At(d.knots[d.degree]), b = d.At(d.knots[n]);
    std::vector<std::vector<Entry>> pieces;
    for (const SplineEl &e : els)
      if (e.itype == 500) pieces.push_back(Entries(e));
    ASSERT_FALSE(pieces.empty());
    for (const auto &piece : pieces)
      for (const Entry &p : piece)
        EXPECT_LE(d.Distance(p.x, p.y), tol + Rounding(p.x, p.y)) << p.x << ", " << p.y;
    EXPECT_NEAR(pieces.front().front().x, a[0], tol + Rounding(a[0], a[1]));
    EXPECT_NEAR(pieces.front().front().y, a[1], tol + Rounding(a[0], a[1]));
    EXPECT_NEAR(pieces.back().back().x, b[0], tol + Rounding(b[0], b[1]));
    EXPECT_NEAR(pieces.back().back().y, b[1], tol + Rounding(b[0], b[1]));
    for (size_t i = 1; i < pieces.size(); i++) {
      EXPECT_FLOAT_EQ(pieces[i].front().x, pieces[i - 1].back().x);
      EXPECT_FLOAT_EQ(pieces[i].front().y, pieces[i - 1].back().y);
    }
    if (drawn >= 0) {
      EXPECT_LE(DrawnDeviation(els, d), drawn);
    }
  }
};

/* The largest distance from the curve of the spline as the store draws
** it: each span the Hermite cubic between its two points with their
** tangents scaled by the span's length, sampled at eight places. */
double DrawnDeviation(const std::vector<SplineEl> &els, const SplineDef &d)
{
  double worst = 0;
  for (const SplineEl &e : els) {
    if (e.itype != 500) continue;
    std::vector<Entry> en = Entries(e);
    std::vector<txl_SpanNode> nodes;
    for (const Entry &x : en) nodes.push_back({x.x, x.y, x.tx, x.ty, x.c});
    for (size_t i = 0; i + 1 < nodes.size(); i++)
      for (int k = 1; k < 8; k++) {
        double q[2];
        txl_EvalOffsetSpan(nodes.data(), (int32_t)i, k / 8.0, 0.0, q);
        worst = std::max(worst, d.Distance(q[0], q[1]));
      }
  }
  return worst;
}

std::vector<SplineEl> Splines(const std::vector<SplineEl> &els)
{
  std::vector<SplineEl> s;
  for (const SplineEl &e : els)
    if (e.itype == 500) s.push_back(e);
  return s;
}

constexpr double kTol = 1e-4;

/* A cubic of four control points: one segment, one element of two
** entries, whose tangents point along the first and last legs. */
TEST_F(TxliSpline, OneCubicPieceOfTwoEntries)
{
  SplineDef d;
  d.ctrl = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  d.knots = Clamped(4, 3);
  std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
  ASSERT_EQ(els.size(), 1u) << out;
  std::vector<Entry> e = Entries(els[0]);
  ASSERT_EQ(e.size(), 2u);
  OnCurve(els, d, kTol, kTol);
  /* The derivative over the chord: 3 (P1 - P0) / |P3 - P0|. */
  EXPECT_NEAR(e[0].c, 4.0, 1e-5);
  EXPECT_NEAR(e[0].tx, 0.75, 1e-5);
  EXPECT_NEAR(e[0].ty, 1.5, 1e-5);
  EXPECT_NEAR(e[1].tx, 0.75, 1e-5);
  EXPECT_NEAR(e[1].ty, -1.5, 1e-5);
}

/* A corner (a knot of full multiplicity where the legs turn) cuts the
** curve into two elements that meet there, also on a parameter range
** far from [0, 1]; a knot of the same multiplicity where the curve runs
** on smoothly cuts nothing. */
TEST_F(TxliSpline, CornersCutTheCurve)
{
  struct Case {
    const char *name;
    std::vector<std::array<double, 2>> ctrl;
    std::vector<double> knots;
    size_t pieces;
  } cases[] = {
      {"corner", {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}},
       {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, 2},
      {"corner on 10..30", {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}},
       {10, 10, 10, 10, 20, 20, 20, 30, 30, 30, 30}, 2},
      {"corner on -7..-5 unevenly", {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}},
       {-7, -7, -7, -7, -6.75, -6.75, -6.75, -5, -5, -5, -5}, 2},
      {"smooth joint", {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 0}},
       {10, 10, 10, 10, 20, 20, 20, 30, 30, 30, 30}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SplineDef d;
    d.ctrl = c.ctrl;
    d.knots = c.knots;
    std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
    EXPECT_EQ(els.size(), c.pieces) << out;
    OnCurve(els, d, kTol, kTol);
    if (c.pieces == 2) {
      EXPECT_NEAR(Entries(els[0]).back().x, 3.0, 1e-5);
      EXPECT_NEAR(Entries(els[1]).front().y, 0.0, 1e-5);
    }
  }
}

/* 450 segments without a corner, each cut where the store would draw it
** off the curve: pieces of 199 spans and the rest, which meet, drawn on
** the curve within the tolerance. */
TEST_F(TxliSpline, LongCurveInPiecesOf199Segments)
{
  SplineDef d;
  for (int i = 0; i < 453; i++) d.ctrl.push_back({i * 1.5, 20.0 * std::sin(i * 0.05)});
  d.knots = Clamped(453, 3);
  std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
  ASSERT_EQ(els.size(), 3u) << out;
  EXPECT_EQ(Entries(els[0]).size(), 200u);
  EXPECT_EQ(Entries(els[1]).size(), 200u);
  EXPECT_GE(Entries(els[2]).size(), 53u);
  EXPECT_LE(Entries(els[2]).size(), 200u);
  OnCurve(els, d, kTol, kTol + Rounding(453 * 1.5, 20));
}

/* Clamped cubics on uniform knots whose spans run at uneven speed, and a
** closed periodic cubic of five points.  The store draws a span's end
** with the next point's tangent times this span's chord, which is right
** only where the two spans' chords are in proportion to their parameter
** lengths: one point per segment drew these 0.130 (of 20 units), 0.434
** (of 40) and 2 % off.  Cut where they stray, every piece is drawn on the
** curve within the tolerance. */
TEST_F(TxliSpline, UnevenSpansDrawnOnTheCurve)
{
  struct Case {
    const char *name;
    std::vector<std::array<double, 2>> ctrl;
    bool closed;
  } cases[] = {
      {"five points", {{0, 0}, {1, 0}, {2, 0}, {10, 5}, {20, 0}}, false},
      {"seven points", {{60, 0}, {61, 3}, {62, 0}, {63, 3}, {64, 0}, {80, 10}, {100, 0}}, false},
      {"closed periodic", {{0, 0}, {10, 0}, {12, 6}, {5, 10}, {-2, 5}}, true},
      /* A span cut here changes the tangent the span before it ends with,
      ** which is measured again: left settled, it drew 0.0038 off. */
      {"closed periodic, a span before a cut one", {{30, 0}, {35, 0}, {35, 5}, {30, 5}, {32, 2}}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SplineDef d;
    d.ctrl = c.ctrl;
    if (c.closed) {
      /* Periodic: the first three points again, on uniform knots. */
      for (size_t i = 0; i < 3; i++) d.ctrl.push_back(c.ctrl[i]);
      for (int i = 0; i < 12; i++) d.knots.push_back(i);
    } else {
      d.knots = Clamped((int)c.ctrl.size(), 3);
    }
    std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
    ASSERT_FALSE(els.empty()) << out;
    EXPECT_FALSE(Said("not translated")) << out;
    OnCurve(els, d, kTol, kTol);
  }
}

/* Degree 2, rational degree 2 (a quarter circle), rational cubic and
** degree 5 curves are refitted to cubics within the fit tolerance. */
TEST_F(TxliSpline, OtherDegreesAndWeightsRefitted)
{
  const double h = std::sqrt(0.5);
  struct Case {
    const char *name;
    int degree;
    std::vector<std::array<double, 2>> ctrl;
    std::vector<double> weights;
  } cases[] = {
      {"degree 2", 2, {{0, 0}, {5, 10}, {10, 0}, {15, 10}, {20, 0}}, {}},
      {"quarter circle", 2, {{10, 0}, {10, 10}, {0, 10}}, {1, h, 1}},
      {"rational cubic", 3, {{0, 0}, {2, 6}, {6, 6}, {9, 1}, {12, 4}}, {1, 3, 0.5, 2, 1}},
      {"degree 5", 5, {{0, 0}, {1, 3}, {3, 4}, {5, 1}, {7, 5}, {9, 2}, {11, 0}}, {}},
      {"degree 1", 1, {{0, 0}, {4, 3}, {8, 0}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SplineDef d;
    d.degree = c.degree;
    d.ctrl = c.ctrl;
    d.weights = c.weights;
    d.knots = Clamped((int)c.ctrl.size(), c.degree);
    std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
    EXPECT_GE(els.size(), 1u) << out;
    if (!els.empty()) OnCurve(els, d, kTol);
  }
}

/* A weighted cubic of a generated drawing whose refit through degree 4
** once stopped on two samples a rounding apart (GDX-COINPNTS), and the
** SPLINE was lost: it arrives as Kavro splines.  Two refits, each within
** the tolerance of its own source, put the points within twice it. */
TEST_F(TxliSpline, WeightedCubicRefittedThroughDegreeFour)
{
  SplineDef d;
  d.knots = Clamped(8, 3);
  d.ctrl = {{789.649508533882, 252.90872986630563},   {801.17220657822384, 259.68879261298304},
            {809.90104812813149, 253.79773658828856}, {816.49067590767629, 262.56401994805049},
            {823.99469113059752, 254.29671678479474}, {835.91425805435927, 263.24790041819625},
            {841.0515280208964, 264.2951057350794},   {853.8503676566736, 259.17994463943614}};
  d.weights = {0.58690008927039161, 1.3343541258660738, 0.88577934727827379, 0.74170518294893761,
               1.3766050530147003,  0.5288182687278058, 1.1793098918266689,  0.77452173205691599};
  std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
  ASSERT_FALSE(els.empty()) << out;
  EXPECT_FALSE(Said("not translated")) << out;
  OnCurve(els, d, 2 * kTol);
}

/* The refit through degree 4 of a weighted cubic, in a geometry model of
** the test's own: the status, its messages dropped. */
MSG_ID RefitThroughDegreeFour(const SplineDef &d)
{
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  strcpy(o.name, "refit");
  gdx_GetModuleInfo(0, &o);
  int model = 0;
  EXPECT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model), 0);
  const int n = (int)d.ctrl.size();
  double *knots = nullptr, *ctrl = nullptr;
  EXPECT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(sizeof(double) * (n + 4)), &knots), 0);
  EXPECT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(sizeof(double) * 4 * n), &ctrl), 0);
  std::copy(d.knots.begin(), d.knots.end(), knots);
  for (int i = 0; i < n; i++) {
    const double w = d.weights[(size_t)i];
    const double q[4] = {d.ctrl[(size_t)i][0] * w, d.ctrl[(size_t)i][1] * w, 0.0, w};
    std::copy(q, q + 4, ctrl + 4 * i);
  }
  MDA_PTR curve = MDA_NULL_PTR, quartic = MDA_NULL_PTR;
  EXPECT_EQ(gcr_NurbCurve(0, MDA_NULL_PTR, 0, 3, n, knots, ctrl, nullptr, model, &curve), 0);
  MSG_ID st = gdx_FitNurbCurve(GDX_FIT_STORE, curve, model, (double)(float)TXLI_TOL, 4, 10, &quartic);
  mda_DeleteModel(0, model);
  msg_DiscardPending();
  return st;
}

/* A weighted cubic on uneven knots whose refit through degree 4 runs
** out of its ten passes: the cubic is refitted at once, within the
** tolerance, and nothing of the failed route is said. */
TEST_F(TxliSpline, WeightedCubicRefittedAtOnceWhenDegreeFourFails)
{
  SplineDef d;
  d.knots = {0, 0, 0, 0, 0.050635311895477944, 0.66095437882534425, 1.6202469546742062,
             2.2970738918341134, 2.2970738918341134, 2.2970738918341134, 2.2970738918341134};
  d.ctrl = {{837.06077064329133, 762.95439839274559}, {851.65177392097758, 762.198843169827},
            {857.33017027675623, 767.36776245772273}, {867.86666676371294, 762.57031618917608},
            {873.66966141386854, 752.98196231797272}, {887.79129981241726, 750.87947274182704},
            {902.00015133620775, 744.90891022911956}};
  d.weights = {0.83073297454621231, 1.3570400434885435, 1.2596031575809552, 0.9197485494354577,
               1.0323738920821446,  0.51073978749694837, 0.66339588918610704};
  ASSERT_EQ(RefitThroughDegreeFour(d), GDX_NOCONVERGE) << "the curve no longer tries the fallback";
  std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
  ASSERT_FALSE(els.empty()) << out;
  EXPECT_FALSE(Said("not translated")) << out;
  EXPECT_FALSE(Said("GDX-")) << out;
  EXPECT_FALSE(Said("does not converge")) << out;
  OnCurve(els, d, kTol);
}

/* Fit points without tangents: the cubic through them leaves and ends as
** the points lead it (for this zigzag, the not-a-knot ends: both along
** (3, 5) at chord-length parameters); with tangents, along those.  The entries are the fit
** points. */
TEST_F(TxliSpline, FitPointsInterpolated)
{
  struct Case {
    const char *name;
    std::vector<double> start, end;
    double sx, sy, ex, ey;   /* expected tangent directions */
  } cases[] = {
      {"ends from the points", {}, {}, 3 / std::sqrt(34.0), 5 / std::sqrt(34.0),
       3 / std::sqrt(34.0), 5 / std::sqrt(34.0)},
      {"given tangents", {0, 1}, {0, -1}, 0, 1, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SplineDef d;
    d.fit = {{0, 0}, {10, 5}, {20, 0}, {30, 5}};
    d.start_tangent = c.start;
    d.end_tangent = c.end;
    std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
    ASSERT_EQ(els.size(), 1u) << out;
    std::vector<Entry> e = Entries(els[0]);
    ASSERT_EQ(e.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
      EXPECT_NEAR(e[i].x, d.fit[i][0], 1e-4);
      EXPECT_NEAR(e[i].y, d.fit[i][1], 1e-4);
    }
    const double ls = std::hypot(e[0].tx, e[0].ty), le = std::hypot(e[3].tx, e[3].ty);
    EXPECT_NEAR(e[0].tx / ls, c.sx, 1e-5);
    EXPECT_NEAR(e[0].ty / ls, c.sy, 1e-5);
    EXPECT_NEAR(e[3].tx / le, c.ex, 1e-5);
    EXPECT_NEAR(e[3].ty / le, c.ey, 1e-5);
  }
}

/* A SPLINE on a frozen layer under frozenlayers NO is not looked at: a
** record that would be refused says nothing and nothing is made.  Under
** NOSHOW its pieces are made and hidden. */
TEST_F(TxliSpline, FrozenLayerCreatesNothing)
{
  {
    SplineDef corner;
    corner.layer = "OFF";
    corner.ctrl = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}};
    corner.knots = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    std::vector<SplineEl> els = Translate(corner.Dxf());
    ASSERT_EQ(els.size(), 2u) << out;
    for (const SplineEl &e : els) {
      EXPECT_EQ(e.itype, 500);
      EXPECT_EQ(e.shown, 0);
    }
  }
  SetOption(txl_Options.frozenlayers, "NO");
  SplineDef bad;
  bad.layer = "OFF";
  bad.ctrl = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  bad.knots = {0, 1};
  SplineDef good;
  good.layer = "OFF";
  good.ctrl = bad.ctrl;
  good.knots = Clamped(4, 3);
  std::vector<SplineEl> els = Translate(bad.Dxf() + good.Dxf());
  EXPECT_TRUE(els.empty()) << out;
  EXPECT_FALSE(Said("Spline entity not translated")) << out;
}

/* Records a file can get wrong: each is reported and skipped, and the
** LINE after it is still translated. */
TEST_F(TxliSpline, BadRecordsReportedAndSkipped)
{
  const std::vector<std::array<double, 2>> four = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  struct Case {
    const char *name;
    std::function<void(SplineDef &)> edit;
    const char *said;
  } cases[] = {
      {"too few knots", [&](SplineDef &d) { d.knots.pop_back(); }, "it has 7 knots"},
      {"knots not ascending", [&](SplineDef &d) { d.knots = {0, 0, 0, 0, 2, 1, 1, 1}; },
       "below the one before it"},
      {"no parameter range", [&](SplineDef &d) { d.knots = {1, 1, 1, 1, 1, 1, 1, 1}; },
       "span no parameter range"},
      {"degree 0", [&](SplineDef &d) { d.degree = 0; }, "degree 0 is below 1"},
      {"degree 40",
       [&](SplineDef &d) {
         d.degree = 40;
         d.ctrl.clear();
         for (int i = 0; i < 41; i++) d.ctrl.push_back({(double)i, (double)(i % 3)});
         d.knots = Clamped(41, 40);
       },
       "Spline entity not translated"},
      {"zero weight", [&](SplineDef &d) { d.weights = {1, 0, 1, 1}; },
       "Spline entity not translated"},
      {"coordinates of 1e300",
       [&](SplineDef &d) { d.ctrl = {{0, 0}, {1e300, 1}, {2, -1e300}, {3, 1}}; }, "Spline"},
      {"one fit point",
       [&](SplineDef &d) {
         d.ctrl.clear();
         d.knots.clear();
         d.fit = {{1, 1}};
       },
       "fewer than two fit points"},
      {"coincident fit points",
       [&](SplineDef &d) {
         d.ctrl.clear();
         d.knots.clear();
         d.fit = {{1, 1}, {1, 1}, {2, 2}};
       },
       "Spline entity not translated"},
  };
  const std::string line = "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n5.0\n 21\n5.0\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SplineDef d;
    d.ctrl = four;
    d.knots = Clamped(4, 3);
    c.edit(d);
    std::vector<SplineEl> els = Translate(d.Dxf() + line);
    ASSERT_EQ(els.size(), 1u) << out;
    EXPECT_EQ(els[0].itype, 200);
    EXPECT_TRUE(Said(c.said)) << out;
    /* The drawing's summary counts it and names where the first stands. */
    std::string flat;
    for (char ch : out)
      if (ch != '\n' || (!flat.empty() && flat.back() != ' ')) flat += ch == '\n' ? ' ' : ch;
    EXPECT_NE(flat.find("1 Spline entities of the drawing file " + (root / "in.dxf").string() +
                        " were not translated -- "),
              std::string::npos)
        << out;
  }
}

/* Group 73 claiming ten million control points where four follow: the
** four make the curve. */
TEST_F(TxliSpline, ClaimedCountIsNotTrusted)
{
  SplineDef d;
  d.ctrl = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  d.knots = Clamped(4, 3);
  std::string dxf = d.Dxf();
  dxf.replace(dxf.find(" 73\n4\n"), 6, " 73\n10000000\n");
  std::vector<SplineEl> els = Splines(Translate(dxf));
  ASSERT_EQ(els.size(), 1u) << out;
  OnCurve(els, d, kTol);
}

/* A SPLINE with a thickness: its curve, with the warning. */
TEST_F(TxliSpline, ThicknessIgnoredWithWarning)
{
  SplineDef d;
  d.ctrl = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  d.knots = Clamped(4, 3);
  d.thickness = 5;
  std::vector<SplineEl> els = Splines(Translate(d.Dxf()));
  ASSERT_EQ(els.size(), 1u) << out;
  OnCurve(els, d, kTol);
  EXPECT_TRUE(Said("thickness is ignored")) << out;
}

/* Each SPLINE leaves the scratch model of its three steps in the run's
** scratch folder, in the temporary folder, while the run goes on; the
** third holds the piecewise spline curve. */
TEST_F(TxliSpline, StepsDumpedToTheTemporaryFolder)
{
  SplineDef d;
  d.ctrl = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}};
  d.knots = Clamped(5, 3);
  ASSERT_EQ(Splines(Translate(d.Dxf())).size(), 1u) << out;
  const char *scratch = zvtmp_ScratchDir((root / "tmp").c_str(), "zvdwg");
  ASSERT_NE(scratch, nullptr);
  const fs::path tmp = scratch;
  EXPECT_EQ(tmp.parent_path(), root / "tmp");
  for (const char *name : {TXLI_SPLINE_DUMP_NAMES})
    EXPECT_TRUE(fs::is_regular_file(tmp / name)) << name;
  std::ifstream first(tmp / "zvdwg-spline-1.mdl");
  std::string line;
  std::getline(first, line);
  EXPECT_EQ(line.rfind("BEGIN_MODEL ", 0), 0u) << line;
  /* The DXF reader's file detection knows it for what it is. */
  txl_FileKind kind = -1;
  dxf_FileKindInfo *info = nullptr;
  EXPECT_EQ(dxf_DetectFileKind(0, (tmp / "zvdwg-spline-1.mdl").c_str(), &kind, &info), 0);
  EXPECT_EQ(kind, TXL_KIND_MODEL);
  dxf_FreeFileKindInfo(kind, info);

  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  ASSERT_EQ(gdx_GetModuleInfo(0, &o), 0);
  int model = 0;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_KEEP_CURRENT, &o, &model), 0);
  const std::string third = (tmp / "zvdwg-spline-3.mdl").string();
  ASSERT_EQ(mda_RestoreModel(0, third.c_str(), 0, &model), 0);
  std::vector<MDA_PTR> held;
  static std::vector<MDA_PTR> *sink;
  sink = &held;
  mda_ForEachEntity(0, model, [](MDA_PTR p) { sink->push_back(p); return 0; });
  ASSERT_EQ(held.size(), 1u);
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, held[0], &rec), 0);
  const gdx_spline_curve *c = (const gdx_spline_curve *)rec;
  EXPECT_EQ(c->hdr.dtf, GDX_SPLINE_CURVE);
  EXPECT_EQ(c->degree, 3);
  EXPECT_GE(c->nsegs, 2);
  EXPECT_NE(c->xyz_coefs, nullptr);
  EXPECT_EQ(mda_UnlockEntity(0, held[0]), 0);
  EXPECT_EQ(mda_DeleteModel(0, model), 0);
}

/* One SPLINE translated with the debug setting naming the folder kept:
** the SPLINEs filed. */
size_t TxliSpline::TranslateOneSplineDumpingInto(const fs::path &kept)
{
  setenv(TXLI_SPLINE_DUMPS_SETTING, kept.c_str(), 1);
  SplineDef d;
  d.ctrl = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  d.knots = Clamped(4, 3);
  size_t n = Splines(Translate(d.Dxf())).size();
  unsetenv(TXLI_SPLINE_DUMPS_SETTING);
  return n;
}

/* The debug setting names a folder of the user's: the dumps go there and
** stay, and the run makes no scratch folder. */
TEST_F(TxliSpline, DebugSettingKeepsTheDumpsInItsFolder)
{
  const fs::path kept = root / "dumps";
  fs::create_directories(kept);
  EXPECT_EQ(TranslateOneSplineDumpingInto(kept), 1u) << out;
  for (const char *name : {TXLI_SPLINE_DUMP_NAMES})
    EXPECT_TRUE(fs::is_regular_file(kept / name)) << name;
  for (const auto &e : fs::directory_iterator(root / "tmp"))
    EXPECT_EQ(e.path().filename().string().rfind("zvdwg.zvtmp.", 0), std::string::npos) << e.path();
}

/* Dumps that cannot be written (folders hold their names in the folder
** the debug setting names, and a folder is never replaced): one warning
** for the run, and every SPLINE still arrives.  (A TMPDIR that cannot be
** written at all stops the run before any SPLINE: the drawing database
** keeps its blocks there.) */
TEST_F(TxliSpline, DumpThatFailsIsOneWarning)
{
  const fs::path kept = root / "dumps";
  for (const char *name : {TXLI_SPLINE_DUMP_NAMES})
    fs::create_directories(kept / name);
  setenv(TXLI_SPLINE_DUMPS_SETTING, kept.c_str(), 1);
  SplineDef d;
  d.ctrl = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  d.knots = Clamped(4, 3);
  std::string two = d.Dxf() + d.Dxf();
  EXPECT_EQ(Splines(Translate(two)).size(), 2u) << out;
  size_t said = 0;
  for (size_t at = 0; (at = out.find("could not be saved to", at)) != std::string::npos; at++)
    said++;
  unsetenv(TXLI_SPLINE_DUMPS_SETTING);
  EXPECT_EQ(said, 1u) << out;
  EXPECT_TRUE(Said((kept / "zvdwg-spline-1.mdl").string())) << out;
  for (const char *name : {TXLI_SPLINE_DUMP_NAMES})
    EXPECT_TRUE(fs::is_directory(kept / name)) << name;
}

/* A dump whose name is another name of a file of the user's (a hard link)
** is written as a file of its own: that file keeps what it holds. */
TEST_F(TxliSpline, ADumpIsNeverWrittenThroughAnotherName)
{
  const fs::path kept = root / "dumps";
  fs::create_directories(kept);
  std::ofstream(root / "precious.txt") << "precious";
  fs::create_hard_link(root / "precious.txt", kept / "zvdwg-spline-1.mdl");
  EXPECT_EQ(TranslateOneSplineDumpingInto(kept), 1u) << out;
  std::ifstream precious(root / "precious.txt");
  std::string line;
  std::getline(precious, line);
  EXPECT_EQ(line, "precious");
  std::ifstream dump(kept / "zvdwg-spline-1.mdl");
  std::getline(dump, line);
  EXPECT_EQ(line.rfind("BEGIN_MODEL ", 0), 0u) << line;
}

/* The converter on its own: a record with control points becomes a NURB
** curve owned as the record is; one with fit points the interpolating
** cubic with the record's owner. */
TEST_F(TxliSpline, ConverterMakesOwnedCurves)
{
  BeginDrawing();
  for (int fit = 0; fit < 2; fit++) {
    SCOPED_TRACE(fit ? "fit points" : "control points");
    MDA_PTR rec = AddEntity(TXL_FAM_SPLINE, "0");
    void *data = nullptr;
    ASSERT_EQ(mda_LockEntity(0, rec, &data), 0);
    auto *s = (txl_SplineRec *)data;
    s->p.rh.owner = rec;
    s->degree = 3;
    double pts[4][3] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    double(**where)[3] = fit ? &s->fit : &s->ctrl;
    ASSERT_EQ(mda_AllocMemory(0, s, sizeof pts, where), 0);
    memcpy(*where, pts, sizeof pts);
    (fit ? s->fit_count : s->ctrl_count) = 4;
    if (!fit) {
      ASSERT_EQ(mda_AllocMemory(0, s, sizeof knots, &s->knots), 0);
      memcpy(s->knots, knots, sizeof knots);
      s->knot_count = 8;
    }
    for (int k = 0; k < 3; k++) s->start_tangent[k] = s->end_tangent[k] = k == 0;
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, rec);

    MDA_PTR curve = MDA_NULL_PTR;
    ASSERT_EQ(txli__ConvertSpline(0, rec, txli_D.geo_model, &curve), 0);
    ASSERT_NE(curve, MDA_NULL_PTR);
    void *c = nullptr;
    ASSERT_EQ(mda_LockEntity(0, curve, &c), 0);
    const auto *n = (const gdx_nurb_curve *)c;
    EXPECT_EQ(n->hdr.dtf, (DTF)GDX_NURB_CURVE);
    EXPECT_EQ(n->hdr.owner, rec);
    EXPECT_EQ(n->degree, 3);
    EXPECT_EQ(n->num_of_ctrl_pts, fit ? 6 : 4);
    mda_UnlockEntity(0, curve);
    gdx_point at[2];
    ASSERT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, 1.0, 1, at), 0);
    EXPECT_NEAR(at[0][0], 4.0, 1e-12);
    EXPECT_NEAR(at[0][1], 0.0, 1e-12);
    mda_DeleteEntity(MDA_DEL_FORCE, curve);
  }
}

/* python3-ezdxf's version-2000 file (control points with ezdxf's own
** knots, weights, fit points with and without tangents, a closed curve
** on periodic knots), judged by
** ezdxf's own evaluation: every point of every piece lies within the fit
** tolerance and rounding of the curve ezdxf samples densely; the points
** of a fit-point SPLINE are its fit points. */
TEST_F(TxliSpline, FileWrittenByEzdxf)
{
  TXLI_NEED_EZDXF();
  const std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) +
                          "/input/tests/ezdxf_spline.py' '" + root.string() + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  /* ezdxf's view of each SPLINE, in file order. */
  struct Judge {
    char kind;
    std::vector<std::array<double, 2>> pts;
  };
  std::vector<Judge> judges;
  std::ifstream in(root / "spline2000.txt");
  for (std::string k; in >> k;) {
    size_t n = 0;
    in >> n;
    Judge j{k[0], {}};
    for (size_t i = 0; i < n; i++) {
      double x, y;
      in >> x >> y;
      j.pts.push_back({x, y});
    }
    judges.push_back(j);
  }
  ASSERT_EQ(judges.size(), 6u);
  fs::copy_file(root / "spline2000.dxf", root / "in.dxf", fs::copy_options::overwrite_existing);
  std::vector<SplineEl> els = Splines(TranslateFile());
  EXPECT_FALSE(Said("not translated")) << out;
  /* Pieces belong to the judge whose curve they lie on; every judge gets
  ** some, and they start at its start. */
  auto dist = [](const Judge &j, double x, double y) {
    double best = INFINITY;
    for (size_t i = 0; i + 1 < j.pts.size(); i++) {
      const double ax = j.pts[i][0], ay = j.pts[i][1];
      const double dx = j.pts[i + 1][0] - ax, dy = j.pts[i + 1][1] - ay;
      const double l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
  };
  std::vector<int> pieces(judges.size(), 0);
  for (const SplineEl &e : els) {
    std::vector<Entry> en = Entries(e);
    ASSERT_GE(en.size(), 2u);
    size_t owner = judges.size();
    for (size_t k = 0; k < judges.size() && owner == judges.size(); k++)
      if (dist(judges[k], en[0].x, en[0].y) < 1e-3 &&
          dist(judges[k], en.back().x, en.back().y) < 1e-3)
        owner = k;
    ASSERT_LT(owner, judges.size()) << en[0].x << ", " << en[0].y;
    pieces[owner]++;
    const Judge &j = judges[owner];
    for (const Entry &p : en)
      EXPECT_LE(dist(j, p.x, p.y), kTol + 1e-5 + Rounding(p.x, p.y)) << owner << ": " << p.x;
    if (j.kind == 'F') {
      ASSERT_EQ(en.size(), j.pts.size());
      for (size_t i = 0; i < en.size(); i++) {
        EXPECT_NEAR(en[i].x, j.pts[i][0], kTol);
        EXPECT_NEAR(en[i].y, j.pts[i][1], kTol);
      }
    }
  }
  for (size_t k = 0; k < judges.size(); k++) EXPECT_EQ(pieces[k], 1) << "SPLINE " << k;
}

/* A SPLINE of a block that an insert of unequal scales explodes lands
** where the insert puts the block: its curve is placed (scaled, mirrored,
** moved) before it is cut. */
TEST_F(TxliSpline, PlacedByAnExplodedInsert)
{
  txli_RegisterBlockHandlers();
  SplineDef d;
  d.ctrl = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 3}};
  d.knots = {0, 0, 0, 0, 1, 3, 3, 3, 3};
  const std::string block = "  0\nBLOCK\n  8\n0\n  2\nCURVE\n 70\n0\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
                            "  3\nCURVE\n" + d.Dxf() + "  0\nENDBLK\n  8\n0\n";
  const std::string insert = "  0\nINSERT\n  8\n0\n  2\nCURVE\n 10\n100.0\n 20\n50.0\n 30\n0.0\n"
                             " 41\n2.0\n 42\n-0.5\n 43\n1.0\n";
  std::vector<SplineEl> els = Splines(Translate(insert, block));
  ASSERT_EQ(els.size(), 1u) << out;
  /* The same curve placed: x' = 100 + 2 (x - 1), y' = 50 - y / 2. */
  SplineDef placed = d;
  for (auto &c : placed.ctrl) c = {100 + 2 * (c[0] - 1), 50 - 0.5 * c[1]};
  OnCurve(els, placed, kTol);
}

/* A model that fills up in the middle of a SPLINE takes no more of its
** pieces; the next model gets the whole SPLINE. */
TEST_F(TxliSpline, FullModelTakesNoMorePiecesAndGivesBackItsPart)
{
  SplineDef d;
  for (int i = 0; i < 453; i++) d.ctrl.push_back({i * 1.5, 20.0 * std::sin(i * 0.05)});
  d.knots = Clamped(453, 3);
  const std::string line = "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n5.0\n 21\n5.0\n";
  zvacc_SetElementLimit(1, 3);
  Translate(line + line + d.Dxf());
  zvacc_SetElementLimit(1, ZV_DEFAULT_ELEMENT_LIMIT);
  size_t refused = 0;
  for (size_t at = out.find("error adding the element"); at != std::string::npos;
       at = out.find("error adding the element", at + 1))
    refused++;
  EXPECT_EQ(refused, 0u) << out;   // a full model is no internal error
  std::vector<SplineEl> first = Filed("DRAWING"), second = Splines(Filed(Padded("DRAWING").substr(0, 17) + "001"));
  /* The full model keeps its two lines and none of the SPLINE, which the
  ** next model holds whole. */
  ASSERT_EQ(first.size(), 2u) << out;
  EXPECT_TRUE(Splines(first).empty());
  ASSERT_EQ(second.size(), 3u) << out;
  OnCurve(second, d, kTol);
}

}  // namespace

/* Fit points where the file gives no tangent at an end: the ends follow
** from the points, as the interpolating cubic spline of python3-scipy has
** them (make_interp_spline's not-a-knot ends; with one tangent given, the
** spline clamped there), on the same chord-length parameters.  The
** converted curve is compared with scipy's at 41 parameters. */
TEST_F(TxliSpline, FitPointEndsAgreeWithScipy)
{
  if (system("/usr/bin/python3 -c 'import scipy.interpolate' >/dev/null 2>&1") != 0) {
    if (getenv("CI")) FAIL() << "python3-scipy is missing under CI";
    GTEST_SKIP() << "python3-scipy is not installed";
  }
  struct Case {
    const char *name;
    std::vector<std::array<double, 3>> pts;
    std::vector<double> start, end;   /* empty: no tangent in the file */
  } cases[] = {
      {"zigzag", {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, 5, 0}}, {}, {}},
      {"uneven, in space",
       {{0, 0, 0}, {1, 0.2, 0.5}, {5, 3, 1}, {6, 7, 0}, {4, 9, -1}, {0, 10, 0}, {-3, 8, 2}},
       {}, {}},
      {"three points", {{0, 0, 0}, {4, 3, 0}, {10, 0, 0}}, {}, {}},
      {"start tangent only", {{0, 0, 0}, {2, 2, 0}, {5, 1, 0}, {7, 4, 0}, {9, 3, 0}}, {0, 1, 0}, {}},
      {"end tangent only", {{0, 0, 0}, {2, 2, 0}, {5, 1, 0}, {7, 4, 0}, {9, 3, 0}}, {},
       {0.6, -0.8, 0}},
  };
  const int kSamples = 41;
  std::string json = "[";
  std::vector<std::vector<std::array<double, 3>>> ours;
  BeginDrawing();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MDA_PTR rec = AddEntity(TXL_FAM_SPLINE, "0");
    void *data = nullptr;
    ASSERT_EQ(mda_LockEntity(0, rec, &data), 0);
    auto *s = (txl_SplineRec *)data;
    s->p.rh.owner = rec;
    s->degree = 3;
    ASSERT_EQ(mda_AllocMemory(0, s, (uint32_t)(c.pts.size() * sizeof(double[3])), &s->fit), 0);
    for (size_t i = 0; i < c.pts.size(); i++)
      for (int k = 0; k < 3; k++) s->fit[i][k] = c.pts[i][(size_t)k];
    s->fit_count = (int32_t)c.pts.size();
    s->tangents = (c.start.empty() ? 0 : 1) | (c.end.empty() ? 0 : 2);
    for (int k = 0; k < 3; k++) {
      /* What the reader leaves in a field the file did not give. */
      s->start_tangent[k] = c.start.empty() ? k == 0 : c.start[(size_t)k];
      s->end_tangent[k] = c.end.empty() ? k == 0 : c.end[(size_t)k];
    }
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, rec);
    MDA_PTR curve = MDA_NULL_PTR;
    ASSERT_EQ(txli__ConvertSpline(0, rec, txli_D.geo_model, &curve), 0);
    std::vector<std::array<double, 3>> at;
    for (int j = 0; j < kSamples; j++) {
      gdx_point p[1];
      ASSERT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, j / (kSamples - 1.0), 0, p), 0);
      at.push_back({p[0][0], p[0][1], p[0][2]});
    }
    ours.push_back(at);
    mda_DeleteEntity(MDA_DEL_FORCE, curve);
    json += std::string(json.size() > 1 ? "," : "") + "{\"points\":[";
    for (size_t i = 0; i < c.pts.size(); i++)
      json += std::string(i ? "," : "") + "[" + Num(c.pts[i][0]) + "," + Num(c.pts[i][1]) + "," +
              Num(c.pts[i][2]) + "]";
    json += "]";
    auto vec = [&](const char *key, const std::vector<double> &v) {
      if (v.empty()) return;
      json += std::string(",\"") + key + "\":[" + Num(v[0]) + "," + Num(v[1]) + "," + Num(v[2]) + "]";
    };
    vec("start", c.start);
    vec("end", c.end);
    json += "}";
  }
  json += "]";
  std::ofstream(root / "fit.json") << json;
  std::ofstream(root / "fit.py")
      << "import sys, json\n"
         "import numpy as np\n"
         "from scipy.interpolate import make_interp_spline, CubicSpline\n"
         "for c in json.load(open(sys.argv[1])):\n"
         "    P = np.array(c['points'], dtype=float)\n"
         "    u = np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(P, axis=0), axis=1))])\n"
         "    s0, s1 = c.get('start'), c.get('end')\n"
         "    if s0 is None and s1 is None and len(P) >= 4:\n"
         "        f = make_interp_spline(u, P, k=3)\n"
         "    else:\n"
         "        f = CubicSpline(u, P, bc_type=((1, s0) if s0 else 'not-a-knot',\n"
         "                                       (1, s1) if s1 else 'not-a-knot'))\n"
         "    for q in f(np.linspace(0.0, u[-1], " << kSamples << ")):\n"
         "        print(' '.join(repr(float(v)) for v in q))\n";
  const std::string cmd = "/usr/bin/python3 '" + (root / "fit.py").string() + "' '" +
                          (root / "fit.json").string() + "' > '" + (root / "fit.out").string() +
                          "' 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::ifstream in(root / "fit.out");
  for (size_t i = 0; i < ours.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    for (int j = 0; j < kSamples; j++) {
      double q[3];
      ASSERT_TRUE(in >> q[0] >> q[1] >> q[2]);
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(ours[i][(size_t)j][(size_t)k], q[k], 1e-9) << "sample " << j << " coordinate " << k;
    }
  }
}

/*
** test_geom_curves.cpp -- the ellipse, spline, offset-spline, linear-spline
** and conic handlers: elements of a store -> POLYLINE/VERTEX or ELLIPSE
** records, measured against the true curves; bad element data and
** geometry the library refuses reported and skipped, and the scratch
** geometry model empty after every element.
*/
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "output/ocurve_int.h"
#include "test_geom_fixture.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

/* The value an element stores for x (single precision). */
double F(double x) { return (double)(float)x; }

struct P2 {
  double x, y;
};

double Dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

/* Distance of q from the segment a-b. */
double SegDist(P2 q, P2 a, P2 b)
{
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return Dist(q, {a.x + t * dx, a.y + t * dy});
}

/* Distance of q from a chain. */
double ChainDist(P2 q, const std::vector<P2> &chain)
{
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i + 1 < chain.size(); i++) best = std::min(best, SegDist(q, chain[i], chain[i + 1]));
  return best;
}

class Curves : public Geom {
protected:
  int geo = 0;
  txlo_ElementHandler saved[5] = {};
  const int32_t types[5] = {400, 500, 510, 540, 550};

  void SetUp() override
  {
    Geom::SetUp();
    MDA_MODEL_OPTIONS o;
    ASSERT_EQ(mda_InitModelOptions(0, &o), 0);
    ASSERT_EQ(gdx_GetModuleInfo(0, &o), 0);
    ASSERT_EQ(mda_CreateModel(0, &o, &geo), 0);
    txlo_Context.geometry_model = geo;
    for (int i = 0; i < 5; i++) saved[i] = txlo_FindRoute(types[i])->handler;
    txlo_RegisterCurveHandlers();
  }
  void TearDown() override
  {
    for (int i = 0; i < 5; i++) txlo_SetHandler(types[i], saved[i]);
    if (geo) mda_DeleteModel(0, geo);
    txlo_Context.geometry_model = 0;
    Geom::TearDown();
  }

  int32_t ScratchEntities()
  {
    MDA_MODEL_INFO info;
    EXPECT_EQ(mda_GetModelInfo(geo, &info), 0);
    return info.entity_count;
  }
  /* Dispatches an element as the view walk does; what it printed in out
  ** and err. */
  MSG_ID Dispatch(int32_t element)
  {
    int32_t space = 1, e = element;
    MSG_ID st = -9;
    recs.count = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    txlo_DispatchElement(&space, &e, &st);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return st;
  }
  MSG_ID Quiet(txlo_ElementHandler h, int32_t element)
  {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    MSG_ID st = Run(h, element);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    msg_DiscardPending();
    return st;
  }
  std::vector<P2> Chain(MDA_PTR pl)
  {
    std::vector<P2> pts;
    for (auto &v : Vertices(pl)) pts.push_back({v.location[0], v.location[1]});
    return pts;
  }
  /* The chain the POLYLINEs draw one after the other: each later one
  ** starts at the last point of the one before, which is taken once; a
  ** POLYLINE closed by its flag alone gets its first point again. */
  std::vector<P2> Joined(const std::vector<MDA_PTR> &pieces)
  {
    std::vector<P2> all;
    for (MDA_PTR pl : pieces) {
      std::vector<P2> c = Chain(pl);
      if (!all.empty() && !c.empty()) {
        EXPECT_EQ(c.front().x, all.back().x);
        EXPECT_EQ(c.front().y, all.back().y);
        c.erase(c.begin());
      }
      all.insert(all.end(), c.begin(), c.end());
    }
    if (pieces.size() == 1 && Rec<txl_PolylineRec>(pieces[0]).closed && !all.empty() &&
        Dist(all.front(), all.back()) > 1e-9)
      all.push_back(all.front());
    return all;
  }
  std::vector<MDA_PTR> Made() { return std::vector<MDA_PTR>(recs.ptrs, recs.ptrs + recs.count); }
  int32_t Ellipse(double cx, double cy, double a, double b, double r, double s, double e,
                  float width = 0.25f)
  {
    Buf buf;
    buf.Attr(3, 0, 5, "SLD ", "NP  ", width);
    buf.I(2, 11);
    const double v[11] = {cx, cy, a, b, r, s, e, 0, 0, 0, 0};
    for (int i = 0; i < 11; i++) buf.R(11 + i, (float)v[i]);
    return Add(400, buf);
  }
  /* Spline data block at word k: n points (x, y, tx, ty, chord). */
  static void SplineBlock(Buf &b, long k, const std::vector<std::array<double, 5>> &pts,
                          int32_t trimmed, int32_t first, int32_t last, double t0, double t1)
  {
    b.I(k, 4);
    b.I(k + 1, 0);
    b.I(k + 2, (int32_t)pts.size());
    b.I(k + 3, trimmed);
    b.I(k + 4, first);
    b.I(k + 5, last);
    b.R(k + 6, (float)t0);
    b.R(k + 7, (float)t1);
    for (size_t j = 0; j < pts.size(); j++)
      for (int i = 0; i < 5; i++) b.R(k + 8 + 5 * (long)j + i, (float)pts[j][(size_t)i]);
  }
  int32_t Spline(const std::vector<std::array<double, 5>> &pts, int32_t first, int32_t last,
                 int32_t trimmed = 0, double t0 = 0, double t1 = 1)
  {
    Buf b;
    b.Attr(3, 0, 5);
    b.I(2, 11);
    SplineBlock(b, 11, pts, trimmed, first, last, t0, t1);
    return Add(500, b);
  }
  /* An offset spline at distance d from base; the copy of a spline
  ** base's block when pts is not empty. */
  int32_t Offset(int32_t base, double d, const std::vector<std::array<double, 5>> &pts,
                 int32_t first, int32_t last, int32_t trimmed = 0, double t0 = 0, double t1 = 1)
  {
    Buf b;
    b.Attr(3, 0, 5);
    b.I(2, 11);
    b.R(11, (float)d);
    b.I(12, base);
    b.I(13, trimmed);
    b.I(14, first);
    b.I(15, last);
    b.R(16, (float)t0);
    b.R(17, (float)t1);
    b.I(4, 18);
    b.I(18, 0);
    b.I(19, pts.empty() ? 0 : 20);
    if (!pts.empty()) SplineBlock(b, 20, pts, 0, 1, (int32_t)pts.size() - 1, 0, 1);
    return Add(510, b);
  }
  /* A linear spline of two points. */
  int32_t LinearLine()
  {
    Buf b;
    b.Attr(3, 0, 5);
    b.I(2, 11);
    b.I(11, 2);
    b.I(13, 1);
    b.I(14, 1);
    b.R(16, 1.0f);
    b.R(20, 10.0f);
    return Add(540, b);
  }
  int32_t Conic(const double v[14])
  {
    Buf b;
    b.Attr(3, 0, 5);
    b.I(2, 11);
    for (int i = 0; i < 14; i++) b.R(11 + i, (float)v[i]);
    return Add(550, b);
  }
};

/* ---- Ellipses -------------------------------------------------------------- */

struct EllipseCase {
  const char *what;
  double cx, cy, a, b, r, s, e;
  int32_t version, widelines;
  bool full;
};

TEST_F(Curves, EllipseAsPolylineLiesOnTheEllipseWithinTheTolerance)
{
  const EllipseCase cases[] = {
    {"a 2, b 4, rotation -0.5, version 12", 1, 2, 2, 4, -0.5, 0, 2 * kPi, 12, 0, true},
    {"version 12 ignores widelines", 1, 2, 2, 4, -0.5, 0, 2 * kPi, 12, 1, true},
    {"version 13 with widelines", 120, 40, 30, 15, 0.5, 0, 2 * kPi, 13, 1, true},
    {"arc of a turned ellipse", -5, 7, 20, 10, 0.3, 0.5, 2.0, 12, 0, false},
    {"arc, minor axis first", 0, 0, 4, 9, 2.0, 1.0, 4.0, 12, 0, false},
  };
  for (const EllipseCase &c : cases) {
    SCOPED_TRACE(c.what);
    txl_Options.file_version = c.version;
    txl_Options.widelines = c.widelines;
    int32_t el = Ellipse(c.cx, c.cy, c.a, c.b, c.r, c.s, c.e);
    ASSERT_EQ(Quiet(txlo_OutEllipse, el), 0) << out << err;
    ASSERT_GE(recs.count, 1);
    for (MDA_PTR p : Made()) {
      ASSERT_EQ(Family(p), TXL_FAM_POLYLINE);
      auto pl = Rec<txl_PolylineRec>(p);
      EXPECT_EQ(pl.closed, c.full && recs.count == 1 ? 1 : 0);
      EXPECT_EQ(pl.start_width, 0.25);
      EXPECT_LE(pl.vertex_count, 200);
    }
    if (c.full && recs.count == 1) {
      /* Closed once, by the flag: the first point is not written again
      ** at the end. */
      std::vector<P2> ring = Chain(recs.ptrs[0]);
      EXPECT_GT(Dist(ring.back(), ring.front()), 1e-3);
    }
    /* The closing chord is measured with the others. */
    std::vector<P2> chain = Joined(Made());
    ASSERT_GT(chain.size(), 8u);

    double cx = F(c.cx), cy = F(c.cy), ha = F(c.a) / 2, hb = F(c.b) / 2, r = F(c.r);
    double s = F(c.s), e = F(c.e);
    auto at = [&](double t) {
      double u = ha * std::cos(t), v = hb * std::sin(t);
      return P2{cx + u * std::cos(r) - v * std::sin(r), cy + u * std::sin(r) + v * std::cos(r)};
    };
    /* Each vertex's eccentric angle, unwrapped to run from s. */
    std::vector<double> ts;
    for (P2 p : chain) {
      double dx = p.x - cx, dy = p.y - cy;
      double u = dx * std::cos(r) + dy * std::sin(r), v = -dx * std::sin(r) + dy * std::cos(r);
      double t = std::atan2(v / hb, u / ha);
      while (t < s - 1e-9) t += 2 * kPi;
      while (t > s + 2 * kPi + 1e-9) t -= 2 * kPi;
      if (!ts.empty() && t < ts.back() - 1e-9) t += 2 * kPi;
      ts.push_back(t);
      P2 q = at(t);
      EXPECT_NEAR(p.x, q.x, 1e-9);
      EXPECT_NEAR(p.y, q.y, 1e-9);
    }
    EXPECT_NEAR(ts.front(), s, 1e-9);
    EXPECT_NEAR(ts.back(), c.full ? s + 2 * kPi : e, 1e-9);
    double worst = 0;
    for (size_t i = 0; i + 1 < chain.size(); i++)
      for (int k = 1; k < 16; k++) {
        P2 q = at(ts[i] + (ts[i + 1] - ts[i]) * k / 16.0);
        worst = std::max(worst, SegDist(q, chain[i], chain[i + 1]));
      }
    EXPECT_LE(worst, 0.001 + 1e-12);
    EXPECT_EQ(ScratchEntities(), 0);
  }
}

struct Ellipse13Case {
  const char *what;
  double a, b, r, s, e;
  double major[2], ratio, start, end;
};

TEST_F(Curves, EllipseOfAVersion13DrawingIsAnEllipseRecord)
{
  txl_Options.file_version = 13;
  txl_Options.widelines = 0;
  const double r5 = 2 * kPi - 0.5;
  const Ellipse13Case cases[] = {
    /* The longer axis b: turned by 90 degrees, its range shifted by -90. */
    {"a 2, b 4, rotation 0", 2, 4, 0, 0, 2 * kPi, {0, 2}, 0.5, 1.5 * kPi, 3.5 * kPi},
    {"rotation -0.5 kept as 2 pi - 0.5", 30, 15, -0.5, 0.25, 1.5,
     {15 * std::cos(r5), 15 * std::sin(r5)}, 0.5, F(0.25), F(1.5)},
  };
  for (const Ellipse13Case &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t el = Ellipse(10, 20, c.a, c.b, c.r, c.s, c.e);
    ASSERT_EQ(Quiet(txlo_OutEllipse, el), 0) << out << err;
    ASSERT_EQ(recs.count, 1);
    auto rec = Rec<txl_EllipseRec>(recs.ptrs[0]);
    EXPECT_EQ(Family(recs.ptrs[0]), TXL_FAM_ELLIPSE);
    EXPECT_NEAR(rec.centre[0], 10, 1e-12);
    EXPECT_NEAR(rec.centre[1], 20, 1e-12);
    EXPECT_NEAR(rec.major[0], c.major[0], 1e-6);
    EXPECT_NEAR(rec.major[1], c.major[1], 1e-6);
    EXPECT_NEAR(rec.ratio, c.ratio, 1e-12);
    EXPECT_NEAR(rec.start_param, c.start, 1e-6);
    EXPECT_NEAR(rec.end_param, c.end, 1e-6);
    EXPECT_EQ(rec.p.eh.extrusion[2], 1.0);
    int32_t colour = 0;
    txlo_EntityColor(5, &colour);
    EXPECT_EQ(rec.p.eh.colour, colour);
    EXPECT_STREQ(rec.p.eh.layer, "V1");
    EXPECT_EQ(ScratchEntities(), 0);
  }
}

TEST_F(Curves, DegenerateEllipsesAreReportedAndSkipped)
{
  const struct {
    const char *what;
    double a, b, r;
  } cases[] = {
    {"first axis 0", 0, 4, 0},
    {"second axis 0", 4, 0, 0},
    {"rotation not a number", 4, 2, kNaN},
  };
  for (int version : {12, 13})
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      txl_Options.file_version = version;
      int32_t before = Entities();
      int32_t el = Ellipse(0, 0, c.a, c.b, c.r, 0, 2 * kPi);
      EXPECT_EQ(Dispatch(el), 0);
      std::string all = out + err;
      EXPECT_NE(all.find("GCR"), std::string::npos) << all;
      EXPECT_NE(all.find("Entity not translated"), std::string::npos) << all;
      EXPECT_NE(all.find("Type - 400"), std::string::npos) << all;
      EXPECT_EQ(Entities(), before);
      EXPECT_EQ(ScratchEntities(), 0);
    }
}

/* ---- Splines and offset splines -------------------------------------------- */

/* Three points with tangents and chords: a bump. */
const std::vector<std::array<double, 5>> kBump = {
    {0, 100, 1, 0, 26.925824}, {25, 110, 1, 0, 26.925824}, {50, 100, 1, 0, 0}};

/* The chain follows the run of spans (offset when d != 0): every vertex
** on the curve, the curve within tol of the chain. */
void ExpectFollows(const std::vector<P2> &chain, const std::vector<std::array<double, 5>> &pts,
                   int32_t first, int32_t last, double d, double tol)
{
  std::vector<txl_SpanNode> nodes;
  for (auto &p : pts) nodes.push_back({F(p[0]), F(p[1]), F(p[2]), F(p[3]), F(p[4])});
  std::vector<P2> curve;
  for (int32_t s = first - 1; s <= last - 1; s++)
    for (int k = 0; k <= 4000; k++) {
      double q[2];
      txl_EvalOffsetSpan(nodes.data(), s, k / 4000.0, F(d), q);
      curve.push_back({q[0], q[1]});
    }
  /* The samples are dense enough that their chain is the curve to 1e-6. */
  for (P2 v : chain) EXPECT_LE(ChainDist(v, curve), 1e-6);
  double worst = 0;
  for (P2 c : curve) worst = std::max(worst, ChainDist(c, chain));
  EXPECT_LE(worst, tol * 1.1);
  EXPECT_NEAR(chain.front().x, curve.front().x, 1e-9);
  EXPECT_NEAR(chain.back().y, curve.back().y, 1e-9);
}

TEST_F(Curves, SplineVerticesFollowTheSpansWithinLinapp)
{
  for (double linapp : {0.01, 0.001}) {
    SCOPED_TRACE(linapp);
    txl_Options.linapp = linapp;
    int32_t el = Spline(kBump, 1, 2);
    ASSERT_EQ(Dispatch(el), 0) << out << err;
    EXPECT_EQ(out.find("Type - 500"), std::string::npos) << out;
    auto made = OfType(TXL_RT(TXL_FAM_POLYLINE, 0));
    ASSERT_EQ(made.size(), 1u);
    ExpectFollows(Chain(made[0]), kBump, 1, 2, 0.0, linapp);
    EXPECT_EQ(Rec<txl_PolylineRec>(made[0]).closed, 0);
    mda_DeleteEntity(0, made[0]);
  }
  /* One span of the two. */
  int32_t el = Spline(kBump, 2, 2);
  ASSERT_EQ(Quiet(txlo_OutSpline, el), 0);
  ASSERT_EQ(recs.count, 1);
  auto chain = Chain(recs.ptrs[0]);
  EXPECT_NEAR(chain.front().x, 25, 1e-9);
  ExpectFollows(chain, kBump, 2, 2, 0.0, 0.01);
}

TEST_F(Curves, OffsetSplineOverASplineKeepsItsDistance)
{
  int32_t base = Spline(kBump, 1, 2);
  for (double d : {2.0, -3.0}) {
    SCOPED_TRACE(d);
    int32_t el = Offset(base, d, kBump, 1, 2);
    ASSERT_EQ(Quiet(txlo_OutOffsetSpline, el), 0) << out << err;
    ASSERT_EQ(recs.count, 1);
    ExpectFollows(Chain(recs.ptrs[0]), kBump, 1, 2, d, 0.01);
  }
}

TEST_F(Curves, RelaxedToleranceWarnsAndKeepsTheChainFailedOneDropsIt)
{
  /* 1e-6 needs more than 2048 points: a coarser tolerance is met. */
  txl_Options.linapp = 1e-6;
  int32_t before = Entities();
  int32_t el = Spline(kBump, 1, 2);
  EXPECT_EQ(Dispatch(el), 0);
  EXPECT_EQ(Count(out + err, "Linear approximation is not within tolerance."), 1) << out << err;
  EXPECT_NE((out + err).find("Spline entity."), std::string::npos);
  EXPECT_GT(Entities(), before + 2048 / 8);
  EXPECT_FALSE(OfType(TXL_RT(TXL_FAM_POLYLINE, 0)).empty());

  /* No tolerance the factor reaches: nothing written, for either kind. */
  txl_Options.linapp = 1e-13;
  for (int32_t e : {Spline(kBump, 1, 2), Offset(Spline(kBump, 1, 2), 1.0, kBump, 1, 2)}) {
    before = Entities();
    recs.count = 0;
    MSG_ID st = 0;
    int32_t space = 1, element = e;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    txlo_FindRoute(ZV_biityp(1, e))->handler(&space, &element, &recs, &st);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, TXLO_ST_DROPPED);
    EXPECT_EQ(recs.count, 0);
    EXPECT_EQ(Entities(), before);
    EXPECT_EQ(Count(out + err, "Entity not translated - Linear approximation failed."), 1) << out << err;
  }
}

TEST_F(Curves, SpanNumbersOutsideTheRecordsAreReported)
{
  const struct {
    const char *what;
    int32_t first, last;
  } cases[] = {
    {"last span on the last record", 1, 3},
    {"first span 0", 0, 2},
    {"last before first", 2, 1},
    {"far past the records", 1, 100000},
  };
  int32_t base = Spline(kBump, 1, 2);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t before = Entities();
    EXPECT_EQ(Quiet(txlo_OutSpline, Spline(kBump, c.first, c.last)), TXLO_ST_ACCESS);
    EXPECT_EQ(Quiet(txlo_OutOffsetSpline, Offset(base, 1.0, kBump, c.first, c.last)),
              TXLO_ST_ACCESS);
    EXPECT_EQ(Entities(), before);
  }
  /* Through the dispatcher: reported, and the next element still runs. */
  EXPECT_EQ(Dispatch(Spline(kBump, 1, 3)), 0);
  EXPECT_NE((out + err).find("MPTR - "), std::string::npos);
  EXPECT_NE((out + err).find("Type - 500"), std::string::npos);
  /* An offset spline over a spline without the copy of its block. */
  EXPECT_EQ(Quiet(txlo_OutOffsetSpline, Offset(base, 1.0, {}, 1, 2)), TXLO_ST_ACCESS);
}

/* Distance of q from the ellipse of semi-axes a, b about the origin (the
** nearest of dense samples, refined on the best one's neighbours). */
double EllipseDist(P2 q, double a, double b)
{
  const int n = 20000;
  double best = std::numeric_limits<double>::infinity(), at = 0;
  for (int k = 0; k < n; k++) {
    double t = 2 * kPi * k / n, d = Dist(q, {a * std::cos(t), b * std::sin(t)});
    if (d < best) best = d, at = t;
  }
  for (int k = -1000; k <= 1000; k++) {
    double t = at + 2 * kPi / n * k / 1000.0;
    best = std::min(best, Dist(q, {a * std::cos(t), b * std::sin(t)}));
  }
  return best;
}

TEST_F(Curves, OffsetOverAnEllipseOrConicKeepsItsDistance)
{
  /* An ellipse of axes 20 and 10 (semi-axes 10 and 5), offset inwards by
  ** 1.5: a closed chain whose every vertex lies 1.5 from the ellipse and
  ** whose chords stay within the tolerance of the true offset. */
  int32_t before = Entities();
  int32_t el = Offset(Ellipse(0, 0, 20, 10, 0, 0, 2 * kPi), 1.5, {}, 1, 4);
  ASSERT_EQ(Dispatch(el), 0);
  std::string all = out + err;
  EXPECT_EQ(all.find("Type - 510"), std::string::npos) << all;
  auto made = OfType(TXL_RT(TXL_FAM_POLYLINE, 0));
  ASSERT_GE(made.size(), 1u);
  auto chain = Joined(made);
  ASSERT_GT(chain.size(), 16u);
  for (P2 p : chain) EXPECT_NEAR(EllipseDist(p, 10, 5), 1.5, 1e-6);
  EXPECT_NEAR(Dist(chain.front(), chain.back()), 0, 1e-9);
  for (size_t i = 0; i + 1 < chain.size(); i++)
    for (int k = 1; k < 8; k++) {
      P2 q = {chain[i].x + (chain[i + 1].x - chain[i].x) * k / 8,
              chain[i].y + (chain[i + 1].y - chain[i].y) * k / 8};
      EXPECT_NEAR(EllipseDist(q, 10, 5), 1.5, txl_Options.linapp) << i;
    }
  EXPECT_GT(Entities(), before);
  for (MDA_PTR p : made) mda_DeleteEntity(0, p);
  EXPECT_EQ(ScratchEntities(), 0);

  /* The first quadrant of an ellipse whose second axis is the longer one
  ** (axes 10 and 20): from its first axis to its second, 1 inside it. */
  ASSERT_EQ(Dispatch(Offset(Ellipse(0, 0, 10, 20, 0, 0, 2 * kPi), 1.0, {}, 1, 1)), 0) << out << err;
  made = OfType(TXL_RT(TXL_FAM_POLYLINE, 0));
  ASSERT_EQ(made.size(), 1u);
  chain = Chain(made[0]);
  EXPECT_NEAR(chain.front().x, 4, 1e-6);
  EXPECT_NEAR(chain.front().y, 0, 1e-6);
  EXPECT_NEAR(chain.back().x, 0, 1e-6);
  EXPECT_NEAR(chain.back().y, 9, 1e-6);
  for (P2 p : chain) EXPECT_NEAR(EllipseDist(p, 5, 10), 1.0, 1e-6);
  mda_DeleteEntity(0, made[0]);

  /* A conic: the offset chain keeps its distance from the conic's own
  ** chain (both within the tolerance of the true curves). */
  const double conic[14] = {0, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 30, 20, 20};
  ASSERT_EQ(Dispatch(Conic(conic)), 0);
  made = OfType(TXL_RT(TXL_FAM_POLYLINE, 0));
  ASSERT_EQ(made.size(), 1u);
  auto base = Chain(made[0]);
  mda_DeleteEntity(0, made[0]);
  ASSERT_EQ(Dispatch(Offset(Conic(conic), 1.5, {}, 1, 4)), 0);
  all = out + err;
  EXPECT_EQ(all.find("Type - 510"), std::string::npos) << all;
  made = OfType(TXL_RT(TXL_FAM_POLYLINE, 0));
  ASSERT_EQ(made.size(), 1u);
  chain = Chain(made[0]);
  ASSERT_GT(chain.size(), 4u);
  for (P2 p : chain) EXPECT_NEAR(ChainDist(p, base), 1.5, 2 * txl_Options.linapp) << p.x << " " << p.y;
  mda_DeleteEntity(0, made[0]);
  EXPECT_EQ(ScratchEntities(), 0);

  /* A base of another kind makes nothing and says nothing. */
  int32_t line = Out::Line(0, 0, 10, 0);
  el = Offset(line, 1.0, {}, 1, 1);
  MSG_ID st = -9;
  recs.count = 0;
  txlo_OffsetCurveToPolylines(1, el, &recs, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(recs.count, 0);
  EXPECT_EQ(ScratchEntities(), 0);
}

/* ---- Linear splines ---------------------------------------------------------- */

struct LinSplineCase {
  const char *what;
  int32_t mode, f, l;
  double start, end;
  std::vector<P2> want;   /* empty: status 10 */
};

TEST_F(Curves, LinearSplineTrimModes)
{
  const std::vector<P2> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const LinSplineCase cases[] = {
    {"no trim, every point", 0, 1, 3, 0.25, 0.5, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    {"start trimmed", 1, 1, 3, 0.25, 0.5, {{2.5, 0}, {10, 0}, {10, 10}, {0, 10}}},
    {"end trimmed", 2, 1, 3, 0.25, 0.5, {{0, 0}, {10, 0}, {10, 10}, {5, 10}}},
    {"both, one segment: the end from the trimmed start", 3, 2, 2, 0.25, 0.5,
     {{10, 2.5}, {10, 6.25}}},
    {"both, two segments", 3, 1, 2, 0.5, 0.5, {{5, 0}, {10, 0}, {10, 5}}},
    {"other modes trim nothing", 7, 2, 3, 0.25, 0.5, {{10, 0}, {10, 10}, {0, 10}}},
    {"first segment 0", 0, 0, 3, 0, 1, {}},
    {"last segment past the points", 0, 1, 4, 0, 1, {}},
    {"last before first", 0, 3, 1, 0, 1, {}},
    {"fraction not a number", 1, 1, 3, kNaN, 1, {}},
  };
  for (const LinSplineCase &c : cases) {
    SCOPED_TRACE(c.what);
    Buf b;
    b.Attr(3, 0, 5);
    b.I(2, 11);
    b.I(11, 4);
    b.I(12, c.mode);
    b.I(13, c.f);
    b.I(14, c.l);
    b.R(15, (float)c.start);
    b.R(16, (float)c.end);
    b.R(17, 30.0f);
    for (size_t i = 0; i < pts.size(); i++) {
      b.R(18 + 2 * (long)i, (float)pts[i].x);
      b.R(19 + 2 * (long)i, (float)pts[i].y);
    }
    int32_t before = Entities();
    MSG_ID st = Quiet(txlo_OutLinearSpline, Add(540, b));
    if (c.want.empty()) {
      EXPECT_EQ(st, TXLO_ST_ACCESS);
      EXPECT_EQ(Entities(), before);
      continue;
    }
    ASSERT_EQ(st, 0);
    ASSERT_EQ(recs.count, 1);
    auto chain = Chain(recs.ptrs[0]);
    ASSERT_EQ(chain.size(), c.want.size());
    for (size_t i = 0; i < chain.size(); i++) {
      EXPECT_DOUBLE_EQ(chain[i].x, c.want[i].x) << i;
      EXPECT_DOUBLE_EQ(chain[i].y, c.want[i].y) << i;
    }
    for (auto &v : Vertices(recs.ptrs[0])) EXPECT_EQ(v.start_width, -1.0);
  }
}

TEST_F(Curves, ClosedChainsAndWideVertices)
{
  Buf b;
  b.Attr(3, 0, 5, "SLD ", "NP  ", 0.5f);
  b.I(2, 11);
  b.I(11, 4);
  b.I(13, 1);
  b.I(14, 3);
  b.R(16, 1.0f);
  const float pts[8] = {0, 0, 10, 0, 10, 10, 0, 0};
  for (int i = 0; i < 8; i++) b.R(18 + i, pts[i]);
  int32_t el = Add(540, b);
  for (int wide : {0, 1}) {
    txl_Options.widelines = wide;
    ASSERT_EQ(Quiet(txlo_OutLinearSpline, el), 0);
    ASSERT_EQ(recs.count, 1);
    auto pl = Rec<txl_PolylineRec>(recs.ptrs[0]);
    EXPECT_EQ(pl.closed, 1);
    EXPECT_EQ(pl.start_width, 0.5);
    for (auto &v : Vertices(recs.ptrs[0])) EXPECT_EQ(v.start_width, wide ? 0.5 : -1.0);
  }
  /* A single point: nothing handed back. */
  Buf one;
  one.Attr(3, 0, 5);
  one.I(2, 11);
  one.I(11, 1);
  one.I(13, 1);
  one.I(14, 0);
  EXPECT_EQ(Quiet(txlo_OutLinearSpline, Add(540, one)), 0);
  EXPECT_EQ(recs.count, 0);
}

/* ---- Chains longer than a POLYLINE holds ------------------------------------ */

/* Points on a wave (or, closed, on a ring whose last point is its first). */
std::vector<P2> WavePoints(int n, bool ring)
{
  std::vector<P2> pts;
  for (int i = 0; i < n; i++) {
    const double t = 2 * kPi * i / (n - 1);
    pts.push_back(ring ? P2{100 * std::cos(t), 100 * std::sin(t)} : P2{0.5 * i, 3 * std::sin(t * 7)});
  }
  if (ring) pts.back() = pts.front();
  return pts;
}

/* A multiline (210) or linear spline (540) through the points. */
Buf PointElement(int32_t itype, const std::vector<P2> &pts)
{
  Buf b;
  b.Attr(3, 0, 5);
  b.I(2, 11);
  b.I(11, (int32_t)pts.size());
  long at = 13;
  if (itype == 540) {   /* untrimmed, segments 1 to n - 1 */
    b.I(13, 1);
    b.I(14, (int32_t)pts.size() - 1);
    at = 18;
  }
  for (size_t i = 0; i < pts.size(); i++) {
    b.R(at + 2 * (long)i, (float)pts[i].x);
    b.R(at + 2 * (long)i + 1, (float)pts[i].y);
  }
  return b;
}

/* A chain the input would file as several multilines goes out as the
** POLYLINEs it files them from: at most 200 vertices each, each from the
** last vertex of the one before, none closed, so the next trip writes
** them again as they are.  A chain that fits one POLYLINE stays one. */
TEST_F(Curves, LongChainGoesOutInPiecesOfAMultiline)
{
  txlo_ElementHandler multiline = txlo_FindRoute(210)->handler;
  txlo_SetHandler(210, txlo_OutMultiline);
  /* A circle of radius 1000 in eight spans: a span's end derivatives are
  ** 4 r tan(pi / 16) long, its chord 2 r sin(pi / 8). */
  const double r = 1000.0, chord = 2 * r * std::sin(kPi / 8), m = 4 * r * std::tan(kPi / 16) / chord;
  std::vector<std::array<double, 5>> circle;
  for (int i = 0; i <= 8; i++) {
    const double a = 2 * kPi * i / 8;
    circle.push_back({r * std::cos(a), r * std::sin(a), -m * std::sin(a), m * std::cos(a), i < 8 ? chord : 0.0});
  }
  struct Case {
    const char *what;
    std::function<int32_t()> element;   /* 0: the break line */
    std::vector<int32_t> sizes;          /* empty: more than one piece, sizes as they come */
    bool ring;                           /* the last piece ends where the first began */
  } cases[] = {
      {"a multiline of 450 points", [&] { return Add(210, PointElement(210, WavePoints(450, false))); },
       {200, 200, 52}, false},
      {"a closed multiline of 401 points", [&] { return Add(210, PointElement(210, WavePoints(401, true))); },
       {200, 200, 3}, true},
      {"a linear spline of 300 points", [&] { return Add(540, PointElement(540, WavePoints(300, false))); },
       {200, 101}, false},
      {"a closed spline drawn with more than 200 points", [&] { return Spline(circle, 1, 8); }, {}, true},
      {"an ellipse of a version-12 drawing", [&] { return Ellipse(0, 0, 4000, 2000, 0.3, 0, 2 * kPi); },
       {}, true},
      {"a break line of 1000 units", [] { return 0; }, {200, 200, 20}, false},
      /* Closed by its flag, its last point (the first again) left out. */
      {"a closed multiline of 150 points", [&] { return Add(210, PointElement(210, WavePoints(150, true))); },
       {149}, true},
  };
  txl_Options.file_version = 12;
  txl_Options.linapp = 0.001;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t el = c.element();
    if (el) {
      ASSERT_EQ(Quiet(txlo_FindRoute(ZV_biityp(1, el))->handler, el), 0) << out << err;
    } else {
      txl_LineRec line{};
      txl_InitLineRec(&line);
      line.end[0] = 1000.0;
      recs.count = 0;
      MSG_ID st = -99;
      txlo_BreakLinePolyline(&line, &recs, &st);
      ASSERT_EQ(st, 0);
    }
    std::vector<int32_t> sizes;
    std::vector<std::vector<P2>> pieces;
    for (int32_t i = 0; i < recs.count; i++) {
      ASSERT_EQ(Family(recs.ptrs[i]), TXL_FAM_POLYLINE);
      pieces.push_back(Chain(recs.ptrs[i]));
      sizes.push_back((int32_t)pieces.back().size());
      EXPECT_LE(sizes.back(), 200);
      EXPECT_EQ(Rec<txl_PolylineRec>(recs.ptrs[i]).closed, recs.count == 1 && c.ring ? 1 : 0) << i;
      if (i > 0) {
        EXPECT_EQ(pieces[(size_t)i].front().x, pieces[(size_t)i - 1].back().x) << i;
        EXPECT_EQ(pieces[(size_t)i].front().y, pieces[(size_t)i - 1].back().y) << i;
      }
    }
    if (c.sizes.empty())
      EXPECT_GT(sizes.size(), 1u);
    else
      EXPECT_EQ(sizes, c.sizes);
    if (c.ring && pieces.size() > 1) {
      EXPECT_LE(Dist(pieces.back().back(), pieces.front().front()), 1e-9);
    }
    EXPECT_EQ(ScratchEntities(), 0);
  }
  txlo_SetHandler(210, multiline);
}

/* ---- Conics ------------------------------------------------------------------ */

/* The rational cubic of a conic's values at t. */
P2 ConicAt(const double v[14], double t)
{
  double k = (F(v[7]) / F(v[8])) / 3.0 + 1.0;
  double S[2] = {F(v[2]), F(v[3])}, Ts[2] = {F(v[4]), F(v[5])};
  double Te[2] = {F(v[10]), F(v[11])}, E[2] = {F(v[12]), F(v[13])};
  double P[4][3] = {{S[0], S[1], 1},
                    {k * S[0] + Ts[0] / 3, k * S[1] + Ts[1] / 3, k},
                    {k * E[0] - Te[0] / 3, k * E[1] - Te[1] / 3, k},
                    {E[0], E[1], 1}};
  double b[4] = {std::pow(1 - t, 3), 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t), t * t * t};
  double h[3] = {0, 0, 0};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 3; j++) h[j] += b[i] * P[i][j];
  return {h[0] / h[2], h[1] / h[2]};
}

TEST_F(Curves, ConicVerticesLieOnTheRationalCubic)
{
  /* The chord count is the span's polynomial bound: it holds the chords
  ** within 0.001 for weights of 1 and near it, not for a negative one. */
  const struct {
    const char *what;
    double v[14];
    bool within;
  } cases[] = {
    {"t2 = 0: untrimmed, polynomial", {0, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 30, 20, 20}, true},
    {"weight 2, cut to 0.25 .. 0.75", {0.25, 0.75, 0, 0, 30, 0, 0, 3, 1, 0, 0, 30, 20, 20}, true},
    {"weight 1/6, low but positive", {0, 0, 10, 0, 0, 40, 0, -2.5, 1, 0, -40, 0, 0, 10}, true},
    {"weight -1/2 on a part where it stays positive",
     {0, 0.1, 0, 0, 30, 0, 0, -4.5, 1, 0, 0, 30, 20, 20}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Quiet(txlo_OutConic, Conic(c.v)), 0) << out << err;
    ASSERT_GE(recs.count, 1);
    auto chain = Joined(Made());
    ASSERT_GT(chain.size(), 2u);
    double t1 = F(c.v[0]), t2 = F(c.v[1]);
    if (!(t2 > 0)) {
      t1 = 0;
      t2 = 1;
    }
    size_t n = chain.size();
    std::vector<double> ts;
    for (size_t i = 0; i < n; i++) {
      double t = t1 + (t2 - t1) * (double)i / (double)(n - 1);
      ts.push_back(t);
      P2 q = ConicAt(c.v, t);
      EXPECT_NEAR(chain[i].x, q.x, 1e-9) << i;
      EXPECT_NEAR(chain[i].y, q.y, 1e-9) << i;
    }
    double worst = 0;
    for (size_t i = 0; i + 1 < n; i++)
      for (int k = 1; k < 16; k++)
        worst = std::max(worst, SegDist(ConicAt(c.v, ts[i] + (ts[i + 1] - ts[i]) * k / 16.0),
                                        chain[i], chain[i + 1]));
    if (c.within) {
      EXPECT_LE(worst, 0.001 + 1e-12);
    }
    for (P2 p : chain) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

TEST_F(Curves, ConicsThatCannotMakeFinitePointsAreReported)
{
  const struct {
    const char *what;
    double v[14];
  } cases[] = {
    {"s3 = 0", {0, 0, 0, 0, 30, 0, 0, 1, 0, 0, 0, 30, 20, 20}},
    {"weight k = 0", {0, 0, 0, 0, 30, 0, 0, -3, 1, 0, 0, 30, 20, 20}},
    {"weight reaching 0 on the curve (k = -1/2)", {0, 0, 0, 0, 30, 0, 0, -4.5, 1, 0, 0, 30, 20, 20}},
    {"weight reaching 0 on the kept part", {0.2, 0.6, 0, 0, 30, 0, 0, -4.5, 1, 0, 0, 30, 20, 20}},
    {"cut past the end", {0.5, 1.5, 0, 0, 30, 0, 0, 0, 1, 0, 0, 30, 20, 20}},
    {"t1 above t2", {0.8, 0.5, 0, 0, 30, 0, 0, 0, 1, 0, 0, 30, 20, 20}},
    {"a point not a number", {0, 0, kNaN, 0, 30, 0, 0, 0, 1, 0, 0, 30, 20, 20}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t before = Entities();
    EXPECT_EQ(Quiet(txlo_OutConic, Conic(c.v)), TXLO_ST_ACCESS);
    EXPECT_EQ(recs.count, 0);
    EXPECT_EQ(Entities(), before);
  }
  const double zero[14] = {0, 0, 0, 0, 30, 0, 0, 1, 0, 0, 0, 30, 20, 20};
  EXPECT_EQ(Dispatch(Conic(zero)), 0);
  EXPECT_NE((out + err).find("Type - 550"), std::string::npos) << out << err;
}

TEST_F(Curves, UnreadableElementsAndForeignEntities)
{
  /* The access library failing on the element: status 10, nothing made. */
  const double conic[14] = {0, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 30, 20, 20};
  int32_t ellipse = Ellipse(0, 0, 20, 10, 0, 0, 2 * kPi);
  const struct {
    txlo_ElementHandler h;
    int32_t element;
  } cases[] = {
    {txlo_OutEllipse, ellipse},
    {txlo_OutSpline, Spline(kBump, 1, 2)},
    {txlo_OutOffsetSpline, Offset(Spline(kBump, 1, 2), 1, kBump, 1, 2)},
    {txlo_OutLinearSpline, LinearLine()},
    {txlo_OutConic, Conic(conic)},
  };
  for (const auto &c : cases) {
    int32_t before = Entities();
    zvacc_InjectFault("ZV_buget", ZV_ST_INVALID);
    EXPECT_EQ(Quiet(c.h, c.element), TXLO_ST_ACCESS);
    EXPECT_EQ(Entities(), before);
  }
  zvacc_InjectFault(nullptr, 0);

  /* A geometry entity that is not a polyline is refused, not written. */
  const double centre[2] = {0, 0};
  MDA_PTR arc = MDA_NULL_PTR;
  ASSERT_EQ(gcr_EllipticalConic(0, MDA_NULL_PTR, centre, 0, 2, 1, 0, 1, nullptr, geo, &arc), 0);
  txlo_Attributes attr{};
  txlo_Records made{};
  int32_t before = Entities();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_NE(txlo_ApproxPolylineOut(0, arc, db, attr, &made), 0);
  out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("GDX"), std::string::npos) << out;
  EXPECT_EQ(made.count, 0);
  txlo_FreeRecords(&made);
  EXPECT_EQ(Entities(), before);
  EXPECT_EQ(gdx_DeleteEntity(0, arc), 0);
}

TEST_F(Curves, AllFiveKindsAreRegistered)
{
  for (int32_t t : types) {
    const txlo_Route *r = txlo_FindRoute(t);
    EXPECT_EQ(r->kind, TXLO_ROUTE_HANDLER) << t;
    EXPECT_NE(r->handler, nullptr) << t;
  }
}

}  // namespace

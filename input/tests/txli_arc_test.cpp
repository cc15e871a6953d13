/*
** txli_arc_test.cpp -- an arc's angles between the degrees the output
** direction writes and the single-precision radians the input direction
** files: every arc the input keeps comes back as the same two floats from
** its degrees, written as DXF writes reals or carried as DWG keeps angles
** (whole-turn radians), over a large seeded set and every float near the
** places where turns meet.
*/
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "dwg/dwgx_int.h"
#include "dxf/dxw_int.h"
#include "translator/txl_arc.h"

namespace {

constexpr double kPi = std::numbers::pi;

/* Degrees as a DXF file carries them: the writer's digits, read back. */
double ThroughDxf(double degrees)
{
  char text[40];
  const int n = dxf__FormatReal(degrees, text);
  double back = NAN;
  std::from_chars(text, text + n, back);
  return back;
}

/* Degrees as a DWG file carries them: the save's radians of the start
** and of the end, and the load's degrees. */
void ThroughDwg(double *start, double *end)
{
  const double s = dwgx__Radians(*start), e = dwgx__ArcEnd(*start, *end);
  *start = dwgx__Degrees(s);
  *end = dwgx__Degrees(e);
}

/* What a kept arc gives back on each road; counts of arcs tried. */
struct Trips {
  long tried = 0, circles = 0, failed = 0;

  void Check(float s, float e)
  {
    const double ds = txl_ArcDegrees(s), de = txl_ArcDegrees(e);
    /* The output writes a sweep of a full turn (within its tolerance) as a
    ** CIRCLE, and the input refuses a sweep of 0.01 degrees or less. */
    if (std::fabs(de - ds - 360.0) <= 0.0001) {
      circles++;
      return;
    }
    tried++;
    double ws = ds, we = de;
    ThroughDwg(&ws, &we);
    const double roads[3][2] = {{ds, de}, {ThroughDxf(ds), ThroughDxf(de)}, {ws, we}};
    for (const auto &r : roads) {
      float s2 = 0, e2 = 0;
      txl_ArcRadians(r[0], r[1], &s2, &e2);
      if (std::memcmp(&s2, &s, 4) == 0 && std::memcmp(&e2, &e, 4) == 0) continue;
      if (failed++ < 10)
        ADD_FAILURE() << "kept " << std::hexfloat << s << " .. " << e << ", back " << s2 << " .. "
                      << e2 << std::defaultfloat << " from " << r[0] << " .. " << r[1];
    }
  }
};

/* A kept arc: start in (-pi, pi], end after it by at most a turn. */
void ExpectKept(float s, float e)
{
  const float pi = (float)kPi;
  EXPECT_TRUE(s > -pi && s <= pi) << s;
  EXPECT_GT(e, s);
  EXPECT_LE(e, (float)((double)s + 2.0 * kPi));
  EXPECT_FALSE(std::signbit(s) && s == 0.0f);
}

/* Arcs from random degrees, starts of random floats of every size (their
** bit patterns drawn), and every float around 0, +-pi, the tiny angles'
** bound and the full turn's end: each kept one comes back bit for bit. */
TEST(TxlArc, EveryKeptArcComesBackFromItsDegrees)
{
  std::mt19937_64 rng(93);
  std::uniform_real_distribution<double> turn(0.0, 360.0), wide(-1080.0, 1080.0);
  std::uniform_int_distribution<uint32_t> bits(0, 0x40490fdbu);   /* 0 .. pi as a float */
  Trips t;
  auto keep = [&](double start, double end) {
    if (txl_ArcSweep(start, end) <= 0.01) return;
    float s = 0, e = 0;
    txl_ArcRadians(start, end, &s, &e);
    ExpectKept(s, e);
    t.Check(s, e);
  };
  for (int i = 0; i < 150000; i++) {
    keep(turn(rng), turn(rng));
    keep(wide(rng), wide(rng));
    /* A start of any size and sign as the store may hold it. */
    uint32_t b = bits(rng) | (rng() & 1 ? 0x80000000u : 0u);
    float s;
    std::memcpy(&s, &b, 4);
    keep(txl_ArcDegrees(s), txl_ArcDegrees(s) + turn(rng));
  }
  const double pi = (double)(float)kPi;
  for (double at : {0.0, pi, -pi, -0x1p-22, 0x1p-22, pi / 2, -pi / 2}) {
    for (float toward : {-10.0f, 10.0f}) {
      float c = (float)at;
      for (int k = 0; k < 20000; k++, c = std::nextafter(c, toward)) {
        keep(txl_ArcDegrees(c), 90.0 + txl_ArcDegrees(c));
        keep(-90.0 + txl_ArcDegrees(c), txl_ArcDegrees(c));
        keep(txl_ArcDegrees(c), txl_ArcDegrees(c) + 359.99);
      }
    }
  }
  EXPECT_EQ(t.failed, 0);
  EXPECT_GT(t.tried, 1000000);
}

/* The values the store keeps for arcs the drawing files give. */
TEST(TxlArc, AnglesKeptForTheDrawingsDegrees)
{
  const double d = kPi / 180.0;
  struct Case {
    const char *name;
    double start, end;
    double s, e;
  } cases[] = {
      {"plain", 10, 350, 10 * d, 350 * d},
      {"across 0", 350, 10, -10 * d, 10 * d},
      {"start at 180", 180, 270, kPi, 1.5 * kPi},
      {"start just past 180", 180.5, 10, -179.5 * d, 10 * d},
      {"negative degrees", -90, -45, -90 * d, -45 * d},
      /* The near-full arc whose end rounds onto its start: a full turn. */
      {"near-full 135 .. 134.99999427", 135, 134.99999427, 135 * d, 135 * d + 2 * kPi},
      {"near-full from 270", 270, 269.99999, -90 * d, 269.99999 * d},
      {"ending at 0", 0.001, 0, 0.001 * d, 2 * kPi},
      /* Just below 0: 0. */
      {"a hair below 0", -1e-6, 90, 0, 90 * d},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    float s = 0, e = 0;
    txl_ArcRadians(c.start, c.end, &s, &e);
    EXPECT_EQ(s, (float)c.s);
    EXPECT_EQ(e, (float)c.e);
    ExpectKept(s, e);
  }
  /* Many turns reduce exactly, as one turn does. */
  for (double many : {1e20, -1e20, 7.0e15 + 0.5}) {
    SCOPED_TRACE(many);
    float s = 0, e = 0, s1 = 0, e1 = 0;
    txl_ArcRadians(many, 45.0, &s, &e);
    txl_ArcRadians(std::fmod(many, 360.0), 45.0, &s1, &e1);
    EXPECT_EQ(s, s1);
    EXPECT_EQ(e, e1);
    ExpectKept(s, e);
  }
  EXPECT_EQ(txl_ArcSweep(1e20, 1e20), 0.0);
  EXPECT_EQ(txl_ArcSweep(350, 10), 20.0);
  EXPECT_EQ(txl_ArcTurn(-1e300), std::fmod(-1e300, 360.0));
  EXPECT_EQ(txl_ArcTurn(INFINITY), 0.0);
}

}  // namespace

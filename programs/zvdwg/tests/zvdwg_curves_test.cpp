// Curves end to end through the program: a fixture store of ellipses, a
// spline, an offset spline, a trimmed linear spline, a cut conic and an
// offset spline over an ellipse, written as DXF 12 and 13 with widelines
// YES and NO (an ELLIPSE only in version 13 without widelines, point
// chains otherwise), and the README's sample (its ellipse, spline and
// linear spline in sample.dxf).  A chain of more than 200 points is
// written as the POLYLINEs of at most 200 the input files it as, which the
// test takes together again.  Every file passes the project's checker and
// the ezdxf audit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "dxw_fixture.h"
#include "zvdwg_run.h"

namespace {

const std::string kStore = ZV_SOURCE_DIR "/programs/zvdwg/tests/curves/store";

// One entity of a file: its kind and groups, and for a POLYLINE the
// groups of its VERTEX records.
struct Entity {
  std::string kind;
  std::vector<std::pair<int, std::string>> groups;
  std::vector<std::vector<std::pair<int, std::string>>> vertices;

  double Real(int code) const {
    for (auto &g : groups)
      if (g.first == code) return std::stod(g.second);
    return NAN;
  }
  int Int(int code) const {
    for (auto &g : groups)
      if (g.first == code) return std::stoi(g.second);
    return 0;
  }
  std::vector<std::pair<double, double>> Points() const {
    std::vector<std::pair<double, double>> out;
    for (auto &v : vertices) {
      double x = NAN, y = NAN;
      for (auto &g : v) {
        if (g.first == 10) x = std::stod(g.second);
        if (g.first == 20) y = std::stod(g.second);
      }
      out.emplace_back(x, y);
    }
    return out;
  }
};

// The ENTITIES section's entities, vertices folded into their polylines.
std::vector<Entity> Entities(const std::string &file) {
  std::vector<Entity> out;
  auto g = dxw_Groups(file);
  size_t i = 0;
  while (i < g.size() && !(g[i].first == 2 && g[i].second == "ENTITIES")) i++;
  for (i++; i < g.size(); i++) {
    if (g[i].first != 0) continue;
    if (g[i].second == "ENDSEC") break;
    std::vector<std::pair<int, std::string>> groups;
    for (size_t j = i + 1; j < g.size() && g[j].first != 0; j++) groups.push_back(g[j]);
    if (g[i].second == "VERTEX" && !out.empty())
      out.back().vertices.push_back(groups);
    else if (g[i].second != "SEQEND")
      out.push_back({g[i].second, groups, {}});
  }
  return out;
}

std::vector<const Entity *> OfKind(const std::vector<Entity> &all, const char *kind) {
  std::vector<const Entity *> out;
  for (auto &e : all)
    if (e.kind == kind) out.push_back(&e);
  return out;
}

// A chain the output wrote: one POLYLINE, or the pieces of at most 200
// vertices a longer chain goes out as, each starting at the last vertex
// of the one before (each open).  Its points in order, the joins once;
// ring: it ends where it began (a POLYLINE closed by its flag alone gets
// its first point again at the end).
struct Chain {
  std::vector<std::pair<double, double>> points;
  size_t pieces = 0;
  bool ring = false;
  const Entity *last = nullptr;   // its last POLYLINE (the only one of a chain of one)
};

std::vector<Chain> Chains(const std::vector<const Entity *> &polylines) {
  std::vector<Chain> out;
  for (const Entity *p : polylines) {
    auto pts = p->Points();
    if (!out.empty() && out.back().pieces > 0 && !pts.empty() &&
        out.back().last->vertices.size() == 200 && out.back().points.back() == pts.front() &&
        (out.back().last->Int(70) & 1) == 0) {
      Chain &c = out.back();
      EXPECT_EQ(p->Int(70) & 1, 0) << "a piece of a longer chain is open";
      EXPECT_LE(p->vertices.size(), 200u);
      c.points.insert(c.points.end(), pts.begin() + 1, pts.end());
      c.pieces++;
      c.last = p;
      continue;
    }
    Chain c;
    c.points = pts;
    c.pieces = 1;
    c.last = p;
    if ((p->Int(70) & 1) && !pts.empty() && pts.back() != pts.front()) c.points.push_back(pts.front());
    out.push_back(c);
  }
  for (Chain &c : out) c.ring = c.points.size() > 2 && c.points.front() == c.points.back();
  return out;
}

struct Case {
  const char *name;
  const char *version;
  const char *widelines;
  bool ellipse_records;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class ZvdwgCurves : public ::testing::TestWithParam<Case> {};

TEST_P(ZvdwgCurves, CurvesReachTheFile) {
  const Case &c = GetParam();
  int code = 0;
  std::string dir = zvdwg_RunOneModel(kStore, "CURVES", "curves.dxf",
                                      std::string("output:\n  file_version = \"") + c.version +
                                          "\";\n  widelines = \"" + c.widelines + "\";\n",
                                      &code);
  ASSERT_FALSE(dir.empty());
  std::string out = dxw_ReadFile(dir + "/stdout.txt"), err = dxw_ReadFile(dir + "/stderr.txt");
  EXPECT_EQ(code, 0) << err;
  for (const char *type : {"400", "500", "510", "540", "550"})
    EXPECT_EQ((out + err).find(std::string("Type - ") + type), std::string::npos) << type << out << err;

  std::string path = dir + "/zelvar/dxf/curves.dxf";
  std::string file = dxw_ReadFile(path);
  ASSERT_FALSE(file.empty()) << out << err;
  dxw_ExpectGoodFile(path, file);
  auto all = Entities(file);
  auto ellipses = OfKind(all, "ELLIPSE");
  auto polylines = Chains(OfKind(all, "POLYLINE"));
  ASSERT_EQ(ellipses.size(), c.ellipse_records ? 2u : 0u);
  // Spline, offset spline, linear spline, conic, offset over the
  // ellipse; and the two ellipses.
  ASSERT_EQ(polylines.size(), c.ellipse_records ? 5u : 7u);

  const double pi = std::numbers::pi, r = (double)-0.5f;
  if (c.ellipse_records) {
    // The longer axis is the second: turned by 90 degrees, range shifted.
    const Entity &e = *ellipses[0];
    EXPECT_NEAR(e.Real(10), 50, 1e-9);
    EXPECT_NEAR(e.Real(20), 50, 1e-9);
    EXPECT_NEAR(e.Real(11), 20 * std::cos(r + pi / 2), 1e-9);
    EXPECT_NEAR(e.Real(21), 20 * std::sin(r + pi / 2), 1e-9);
    EXPECT_NEAR(e.Real(40), 0.5, 1e-12);
    EXPECT_NEAR(e.Real(41), 1.5 * pi, 1e-6);
    EXPECT_NEAR(e.Real(42), 3.5 * pi, 1e-6);
    const Entity &arc = *ellipses[1];
    EXPECT_NEAR(arc.Real(11), 15 * std::cos((double)0.25f), 1e-6);
    EXPECT_NEAR(arc.Real(41), (double)0.5f, 1e-6);
    EXPECT_NEAR(arc.Real(42), 2.0, 1e-6);
  } else {
    // The full ellipse: a ring, every vertex on it (semi-axes 10 along the
    // rotation -0.5 and 20 across), chords within 0.001.
    const Chain &e = polylines[0];
    EXPECT_TRUE(e.ring);
    auto pts = e.points;
    ASSERT_GT(pts.size(), 16u);
    auto local = [&](std::pair<double, double> p) {
      double dx = p.first - 50, dy = p.second - 50;
      return std::make_pair((dx * std::cos(r) + dy * std::sin(r)) / 10,
                            (-dx * std::sin(r) + dy * std::cos(r)) / 20);
    };
    for (auto p : pts) {
      auto [u, v] = local(p);
      EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
    }
    for (size_t i = 0; i + 1 < pts.size(); i++) {
      auto [u0, v0] = local(pts[i]);
      auto [u1, v1] = local(pts[i + 1]);
      double a0 = std::atan2(v0, u0), a1 = std::atan2(v1, u1);
      if (a1 < a0) a1 += 2 * pi;
      // The ellipse between the two vertices stays within 0.001 of their chord.
      double ax = pts[i].first, ay = pts[i].second;
      double bx = pts[i + 1].first - ax, by = pts[i + 1].second - ay;
      double worst = 0;
      for (int k = 1; k < 16; k++) {
        double am = a0 + (a1 - a0) * k / 16.0;
        double mx = 10 * std::cos(am), my = 20 * std::sin(am);
        double qx = 50 + mx * std::cos(r) - my * std::sin(r) - ax;
        double qy = 50 + mx * std::sin(r) + my * std::cos(r) - ay;
        double t = std::clamp((qx * bx + qy * by) / (bx * bx + by * by), 0.0, 1.0);
        worst = std::max(worst, std::hypot(qx - t * bx, qy - t * by));
      }
      EXPECT_LE(worst, 0.001 + 1e-9) << i;
    }
    EXPECT_FALSE(polylines[1].ring);
  }
  // The offset 1.5 inside the full ellipse: a ring, every vertex 1.5 from
  // the ellipse within 0.001.
  const Chain &offset = polylines.back();
  EXPECT_TRUE(offset.ring);
  auto op = offset.points;
  ASSERT_GT(op.size(), 16u);
  for (auto p : op) {
    double dx = p.first - 50, dy = p.second - 50;
    double x = dx * std::cos(r) + dy * std::sin(r), y = -dx * std::sin(r) + dy * std::cos(r);
    double best = 1e300, at = 0;
    for (int k = 0; k < 4000; k++) {
      double t = 2 * pi * k / 4000, d = std::hypot(x - 10 * std::cos(t), y - 20 * std::sin(t));
      if (d < best) best = d, at = t;
    }
    for (int k = -500; k <= 500; k++) {
      double t = at + 2 * pi / 4000 * k / 500.0;
      best = std::min(best, std::hypot(x - 10 * std::cos(t), y - 20 * std::sin(t)));
    }
    EXPECT_NEAR(best, 1.5, 0.001) << p.first << " " << p.second;
  }
  // The linear spline, trimmed at both ends: (2.5, 150) ... (5, 160).
  ASSERT_EQ(polylines[polylines.size() - 3].pieces, 1u);
  const Entity &linear = *polylines[polylines.size() - 3].last;
  auto lp = linear.Points();
  ASSERT_EQ(lp.size(), 4u);
  EXPECT_DOUBLE_EQ(lp.front().first, 2.5);
  EXPECT_DOUBLE_EQ(lp.front().second, 150);
  EXPECT_DOUBLE_EQ(lp.back().first, 5);
  EXPECT_DOUBLE_EQ(lp.back().second, 160);
  // The default width is the attribute width; vertices carry it under
  // widelines only.
  EXPECT_NEAR(linear.Real(40), 0.25, 1e-12);
  bool wide = std::string(c.widelines) == "YES";
  for (auto &v : linear.vertices) {
    bool has40 = false;
    for (auto &g : v) has40 = has40 || g.first == 40;
    EXPECT_EQ(has40, wide);
  }
  if (!HasFailure()) (void)system(("rm -rf '" + dir + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Options, ZvdwgCurves,
                         ::testing::Values(Case{"V12", "12", "NO", false},
                                           Case{"V12WideLines", "12", "YES", false},
                                           Case{"V13", "13", "NO", true},
                                           Case{"V13WideLines", "13", "YES", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The README's first command: the sample's ellipse, spline and linear
// spline are point chains of sample.dxf, none listed as unsupported.
TEST(ZvdwgSampleCurves, EllipseSplineAndLinearSplineOfTheSample) {
  std::string dir = zvdwg_ScratchDir("curves");
  ASSERT_FALSE(dir.empty());
  std::string copy = "cp '" ZV_SOURCE_DIR "/examples/sample.lst' '" + dir + "/list.txt' && cp '"
                     ZV_SOURCE_DIR "/examples/sample.cfg' '" + dir + "/'";
  ASSERT_EQ(system(copy.c_str()), 0);
  EXPECT_EQ(zvdwg_RunIn(dir, ZV_SOURCE_DIR "/examples/store"), 0)
      << zvdwg_ReadFile(dir + "/stderr.txt");
  std::string all = zvdwg_ReadFile(dir + "/stdout.txt") + zvdwg_ReadFile(dir + "/stderr.txt");
  for (const char *type : {"400", "500", "510", "540", "550"})
    EXPECT_EQ(all.find(std::string("Type - ") + type), std::string::npos) << type << "\n" << all;

  std::string path = dir + "/zelvar/dxf/sample.dxf";
  std::string sample = zvdwg_ReadFile(path);
  ASSERT_FALSE(sample.empty());
  dxw_ExpectGoodFile(path, sample);
  auto entities = Entities(sample);
  auto polylines = Chains(OfKind(entities, "POLYLINE"));
  auto starts = [&](double x, double y) {
    for (const Chain &c : polylines) {
      if (!c.points.empty() && std::fabs(c.points[0].first - x) < 1e-4 &&
          std::fabs(c.points[0].second - y) < 1e-4)
        return &c;
    }
    return (const Chain *)nullptr;
  };
  // The ellipse from its start point, a ring; the spline from (0, 100) to
  // (50, 100); the linear spline (0, 120) (20, 130) (40, 120).
  const Chain *ellipse = starts(133.16374, 47.191383);
  ASSERT_NE(ellipse, nullptr);
  EXPECT_TRUE(ellipse->ring);
  EXPECT_GT(ellipse->points.size(), 100u);
  const Chain *spline = starts(0, 100);
  ASSERT_NE(spline, nullptr);
  EXPECT_GT(spline->points.size(), 10u);
  EXPECT_NEAR(spline->points.back().first, 50, 1e-4);
  const Chain *linear = starts(0, 120);
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->points.size(), 3u);
  if (!HasFailure()) zvdwg_RemoveTree(dir);
}

}  // namespace

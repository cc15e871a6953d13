// Arcs and splines through the five formats, twice (zvdwg_trip5.h): arcs
// whose angles lie anywhere on the turn, a near-full arc whose ends meet
// in single precision, arcs far from the origin, splines whose spans run
// at uneven speed, open and closed, and splines drawn with more than 200
// points.  Each comes back drawing what the original drew; the second
// trip files the first one's arcs bit for bit and, through DXF and DWG,
// writes the first one's POLYLINEs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "translator/txl.h"
#include "zvdwg_trip5.h"

namespace {

using trip5::Case;
using trip5::Change;
using trip5::Format;

// Arcs of seeded random angles (starts past 180, ends before their
// starts, sweeps across 0), of whole multiples of 30 degrees, of starts
// and ends at 180, a hair below 0 and a hair before a full turn.
const Case kArcs = {
    "Arcs", "R12",
    "import random\n"
    "rng = random.Random(93)\n"
    "arcs = [(rng.uniform(0.0, 360.0), rng.uniform(0.0, 360.0)) for i in range(30)]\n"
    "arcs += [(a, a + 90.0) for a in range(0, 360, 30)] + [(a, a - 0.5) for a in range(0, 360, 30)]\n"
    "arcs += [(180.0, 270.0), (180.0, 90.0), (90.0, 180.0), (359.9999999, 90.0), (270.0, 359.99999999),\n"
    "         (-0.0000001, 45.0), (10.0, 9.99)]\n"
    "for i, (s, e) in enumerate(arcs):\n"
    "    msp.add_arc((10.0 * (i % 8), 10.0 * (i // 8)), rng.uniform(0.2, 7.0), s, e)\n",
    {}, {}, {}};

// Arcs far from the origin, where a neutral file's seven digits hold a
// coordinate to a thousandth: five of 359.9 degrees and radius about 0.1
// near (3000, -2200), whose two ends are one point in those digits (a full
// turn there, which comes back as a circle through a neutral file), and
// 400 seeded arcs whose centres, radii and angles are single-precision
// numbers, half of them near the origin and half far from it.
const std::string kOnePointReason = "an arc whose ends are one point in a neutral file's digits is a full turn";
const Case kFarArcs = {
    "FarArcs", "R12",
    "import math, random, struct\n"
    "rng = random.Random(101)\n"
    "f32 = lambda v: struct.unpack('f', struct.pack('f', v))[0]\n"
    "def mid_digit(v):  # a thousandth's digit well inside its rounding\n"
    "    f = v * 1000.0 - math.floor(v * 1000.0)\n"
    "    return f < 0.25 or f > 0.75\n"
    "made = 0\n"
    "while made < 5:\n"
    "    s, r = f32(rng.uniform(0.0, 360.0)), f32(rng.uniform(0.095, 0.105))\n"
    "    c = (f32(rng.uniform(2900.0, 3100.0)), f32(rng.uniform(-2300.0, -2100.0)))\n"
    "    ends = [(c[0] + r * math.cos(math.radians(a)), c[1] + r * math.sin(math.radians(a))) for a in (s, s + 359.9)]\n"
    "    if all(mid_digit(v) for e in ends for v in e) and all('%.6E' % ends[0][k] == '%.6E' % ends[1][k] for k in (0, 1)):\n"
    "        msp.add_arc(c, r, s, f32(s + 359.9))\n"
    "        made += 1\n"
    "for i in range(400):\n"
    "    w = 5000.0 if i % 2 else 20.0\n"
    "    c = (f32(rng.uniform(-w, w)), f32(rng.uniform(-w, w)))\n"
    "    s = f32(rng.uniform(0.0, 360.0))\n"
    "    msp.add_arc(c, f32(10.0 ** rng.uniform(-1.0, 2.0)), s, f32((s + rng.uniform(5.0, 355.0)) % 360.0))\n",
    {}, {},
    {{trip5::Bit(Format::Ndf), 'O', "ARC", 5, kOnePointReason.c_str()},
     {trip5::Bit(Format::Ndf), 'B', "CIRCLE", 5, kOnePointReason.c_str()}}};

// A near-full arc (from 135 to 134.99999427 degrees), whose end
// rounds onto its start in single precision: a full turn, which comes
// back as a circle.
const std::string kNearFullReason = "a near-full arc whose ends meet in single precision is a full turn";
const Case kNearFull = {
    "NearFullArc", "R12",
    "msp.add_arc((7.5, 2.5), 1.04, 135.0, 134.99999427)\n"
    "msp.add_arc((2.5, 7.5), 2.0, 270.0, 269.9999999)\n"
    "msp.add_line((0, 0), (10, 10))\n",
    {}, {},
    {{trip5::kEveryFormat, 'O', "ARC", 2, kNearFullReason.c_str()},
     {trip5::kEveryFormat, 'B', "CIRCLE", 2, kNearFullReason.c_str()}}};

// Clamped cubics on uniform knots whose spans run at uneven speed and a
// closed periodic cubic of five points.  Neither format has a SPLINE the
// output writes: each comes back as a polyline through points of the
// spline the input filed, which the case measures against scipy's
// evaluation of the original SPLINE.
const std::string kSplineReason = "a SPLINE goes out as a polyline through its points";
const Case kSplines = {
    "UnevenSplines", "R2000",
    "msp.add_open_spline([(0, 0), (1, 0), (2, 0), (10, 5), (20, 0)], degree=3)\n"
    "msp.add_open_spline([(60, 0), (61, 3), (62, 0), (63, 3), (64, 0), (80, 10), (100, 0)], degree=3)\n"
    "s = msp.add_spline(dxfattribs={'degree': 3})\n"
    "s.set_closed([(30, 20, 0), (40, 20, 0), (42, 26, 0), (35, 30, 0), (28, 25, 0)])\n",
    {}, {},
    {{trip5::kEveryFormat, 'O', "SPLINE", 3, kSplineReason.c_str()},
     {trip5::kEveryFormat, 'B', "LINE", -1, kSplineReason.c_str()}}};

typedef std::array<double, 2> Point;

// The original's SPLINEs as scipy evaluates them (BSpline on the knots,
// control points and degree ezdxf wrote), densely: a list of points each.
std::vector<std::vector<Point>> ScipyCurves(const Case &c)
{
  std::vector<std::vector<Point>> curves;
  const std::string dir = zvdwg_ScratchDir("trip5_scipy");
  zvdwg_WriteFile(dir + "/body.py", c.body);
  zvdwg_WriteFile(dir + "/eval.py",
                  "import sys\n"
                  "sys.dont_write_bytecode = True\n"
                  "sys.path.insert(0, '" ZV_SOURCE_DIR "/programs/zvdwg/tests')\n"
                  "import ezdxf, ezdxf_explode\n"
                  "import numpy as np\n"
                  "from scipy.interpolate import BSpline\n"
                  "ezdxf_explode.write(sys.argv[1], 'orig.dxf', 'body.py')\n"
                  "for s in ezdxf.readfile('orig.dxf').modelspace().query('SPLINE'):\n"
                  "    t = np.array(list(s.knots), dtype=float)\n"
                  "    k = s.dxf.degree\n"
                  "    c = np.array([[p[0], p[1]] for p in s.control_points], dtype=float)\n"
                  "    u = np.linspace(t[k], t[len(c)], 10001)\n"
                  "    print('curve', len(u))\n"
                  "    for q in BSpline(t, c, k)(u):\n"
                  "        print(repr(float(q[0])), repr(float(q[1])))\n");
  const std::string cmd = "cd '" + dir + "' && /usr/bin/python3 eval.py " + c.version + " > eval.out 2>&1";
  const int rc = system(cmd.c_str());
  std::istringstream in(zvdwg_ReadFile(dir + "/eval.out"));
  EXPECT_EQ(rc, 0) << in.str();
  for (std::string word; in >> word;) {
    size_t n = 0;
    EXPECT_EQ(word, "curve");
    if (word != "curve" || !(in >> n)) break;
    curves.emplace_back(n);
    for (Point &p : curves.back()) in >> p[0] >> p[1];
  }
  if (!::testing::Test::HasFailure()) zvdwg_RemoveTree(dir);
  return curves;
}

// The distance of p from the nearest of the curves (their dense points
// as a polyline): the nearest of every 10th point, then the segments
// around it.
double FromCurves(const std::vector<std::vector<Point>> &curves, const Point &p)
{
  double best = INFINITY;
  for (const std::vector<Point> &c : curves) {
    size_t near = 0;
    double d = INFINITY;
    for (size_t i = 0; i < c.size(); i += 10) {
      const double e = std::hypot(c[i][0] - p[0], c[i][1] - p[1]);
      if (e < d) d = e, near = i;
    }
    for (size_t i = near > 20 ? near - 20 : 0; i + 1 < c.size() && i < near + 20; i++) {
      const double dx = c[i + 1][0] - c[i][0], dy = c[i + 1][1] - c[i][1];
      const double l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((p[0] - c[i][0]) * dx + (p[1] - c[i][1]) * dy) / l2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(c[i][0] + t * dx - p[0], c[i][1] + t * dy - p[1]));
    }
  }
  return best;
}

// Every spline of a filed model drawn as the store draws it (each span
// the Hermite cubic of its two points, sampled), and every multiline's
// points, lie on the curves within tol (plus single precision); the
// middle of a multiline's chord within chord_tol.  The number of places
// measured.
size_t ExpectOnCurves(const kvm::Filed &m, const std::vector<std::vector<Point>> &curves, double tol,
                      double chord_tol)
{
  size_t measured = 0;
  auto expect = [&](const Point &p, double within, const kvm::Element &e) {
    within += 2 * FLT_EPSILON * std::max({1.0, std::fabs(p[0]), std::fabs(p[1])});
    EXPECT_LE(FromCurves(curves, p), within) << p[0] << ", " << p[1] << " of " << trip5::Describe(e);
    measured++;
  };
  for (const kvm::Element &e : m.m.elements) {
    const long k = e.Word(2);
    if (e.itype == 500) {
      std::vector<txl_SpanNode> nodes;
      for (long i = 0, n = e.Word(k + 2); i < n; i++) {
        const long at = k + 8 + 5 * i;
        nodes.push_back({e.Real(at), e.Real(at + 1), e.Real(at + 2), e.Real(at + 3), e.Real(at + 4)});
      }
      for (size_t i = 0; i + 1 < nodes.size(); i++)
        for (int j = 0; j <= 8; j++) {
          Point q;
          txl_EvalOffsetSpan(nodes.data(), (int32_t)i, j / 8.0, 0.0, q.data());
          expect(q, tol, e);
        }
    } else if (e.itype == 210) {
      for (long i = 0, n = e.Word(k); i < n; i++) {
        const Point q = {e.Real(k + 2 + 2 * i), e.Real(k + 3 + 2 * i)};
        expect(q, tol, e);
        if (i > 0)
          expect({(q[0] + e.Real(k + 2 * i)) / 2, (q[1] + e.Real(k + 1 + 2 * i)) / 2}, chord_tol, e);
      }
    }
  }
  return measured;
}

// Splines the output draws with more than 200 points: a closed periodic
// cubic of 30 points on a wavy ring and an open clamped cubic of 40 points
// whose spans run at uneven speed.  Each goes out as the POLYLINEs of at
// most 200 points the input files (a closed one as open pieces that end
// where they began), so the second trip writes and files what the first
// did.
const Case kLongSplines = {
    "LongSplines", "R2000",
    "import math\n"
    "ring = [(80 * math.cos(2 * math.pi * i / 30) * (1 + 0.03 * (i % 2)),\n"
    "         80 * math.sin(2 * math.pi * i / 30) * (1 + 0.03 * (i % 2)), 0) for i in range(30)]\n"
    "s = msp.add_spline(dxfattribs={'degree': 3})\n"
    "s.set_closed(ring)\n"
    "wave = [(300 + 10 * i + 3 * (i % 3), 4 * (i % 2) + 0.3 * i, 0) for i in range(40)]\n"
    "msp.add_open_spline(wave, degree=3)\n",
    {}, {},
    {{trip5::kEveryFormat, 'O', "SPLINE", 2, kSplineReason.c_str()},
     {trip5::kEveryFormat, 'B', "LINE", -1, kSplineReason.c_str()}}};

std::vector<trip5::Row> Rows() { return trip5::Table({kNearFull, kSplines, kArcs, kFarArcs, kLongSplines}); }

// The arcs of two filed models alike bit for bit, paired by the
// harness's pairing.
void ExpectArcsExact(const kvm::Filed &x, const kvm::Filed &y)
{
  const kvm::Pairing pairs = kvm::Pair(x.m, y.m);
  size_t arcs = 0;
  for (const kvm::Element &a : x.m.elements) {
    if (a.itype != 300) continue;
    arcs++;
    const kvm::Element *b = y.m.Find(pairs.Mapped(a.ptr));
    if (!b) continue;   // the harness says so
    EXPECT_EQ(a.w, b->w) << "first: " << trip5::Describe(a) << "\nsecond: " << trip5::Describe(*b);
  }
  EXPECT_GT(arcs, 0u);
}

// A drawing of a CIRCLE and an ARC of negative radius and an ARC whose
// start is 1e20 degrees, read in: the two are refused with the file, their
// handles and radii, and counted; the ARC is filed as the one of its
// start reduced to one turn.
TEST(ZvdwgCurves, NegativeRadiiRefusedAndManyTurnsReduced)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  trip5::Trip t("curves_hostile");
  trip5::Ezdxf(t, "import math\n"
                  "doc = ezdxf.new('R12')\n"
                  "msp = doc.modelspace()\n"
                  "c = msp.add_circle((1, 1), 2.0)\n"
                  "c.dxf.handle, c.dxf.radius = '2A', -2.0\n"
                  "a = msp.add_arc((5, 5), 1.0, 0, 90)\n"
                  "a.dxf.handle, a.dxf.radius = '2B', -0.5\n"
                  "msp.add_arc((8, 8), 1.5, 0, 90).dxf.start_angle = 1e20\n"
                  "msp.add_arc((8, 8), 1.5, math.fmod(1e20, 360.0), 90)\n"
                  "doc.saveas(sys.argv[1])\n",
               "'" + t.Dxf("hostile.dxf") + "'");
  const ZvdwgOutcome o = t.Run("INPUT", {{"HOSTILE", "hostile.dxf"}}, zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
  const std::string said = zvdwg_Flat(o.out + o.err);
  EXPECT_EQ(o.code, 0) << said;
  trip5::ExpectOnce(said, "Circle entity not translated -- its radius -2 is negative (drawing file ");
  trip5::ExpectOnce(said, "Arc entity not translated -- its radius -0.5 is negative (drawing file ");
  trip5::ExpectOnce(said, "hostile.dxf). Handle - 2A");
  trip5::ExpectOnce(said, "hostile.dxf). Handle - 2B");
  trip5::ExpectOnce(said, "2 CIRCLE or ARC entities with a negative radius were left out");
  std::vector<const kvm::Element *> arcs;
  const kvm::Model m = t.Model("HOSTILE");
  for (const kvm::Element &e : m.elements)
    if (e.itype == 300) arcs.push_back(&e);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0]->w, arcs[1]->w);
}

class ZvdwgTrip5Curves : public ::testing::TestWithParam<trip5::Row> {};

// The POLYLINEs of a drawing file in file order, as (vertex count,
// closed flag): ezdxf's reading of a DXF file, the DWG judge's of a DWG
// file.
typedef std::vector<std::pair<int, bool>> Polylines;

Polylines PolylinesOf(const trip5::Trip &t, Format f, const std::string &path, bool *missing)
{
  Polylines out;
  std::string listed;
  if (f == Format::Dxf12 || f == Format::Dxf13) {
    listed = trip5::Ezdxf(t,
                          "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('POLYLINE'):\n"
                          "    print('polyline', len(e.vertices), int(e.is_closed))\n",
                          "'" + path + "'");
  } else {
    const std::string cmd = "node '" ZV_SOURCE_DIR "/scripts/judges/dwg_judge.mjs' --entities '" + path + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) listed.append(buf, n);
    const int rc = p ? pclose(p) : -1;
    *missing = *missing || rc == -1 || WEXITSTATUS(rc) == 4 || WEXITSTATUS(rc) == 127;
    if (*missing) return out;
    EXPECT_EQ(rc, 0) << listed;
    std::istringstream in(listed);
    listed.clear();
    for (std::string line; std::getline(in, line);) {
      if (line.find(" POLYLINE") == std::string::npos || line.rfind("entity ", 0) != 0) continue;
      int n = 0;
      while (line.find(" vertices." + std::to_string(n) + ".") != std::string::npos) n++;
      const bool closed = line.find(" flag=1 ") != std::string::npos || line.find(" flag=1\n") != std::string::npos;
      listed += "polyline " + std::to_string(n) + " " + (closed ? "1" : "0") + "\n";
    }
  }
  std::istringstream in(listed);
  std::string word;
  int n = 0, closed = 0;
  while (in >> word >> n >> closed)
    if (word == "polyline") out.push_back({n, closed != 0});
  return out;
}

size_t CountOf(const kvm::Filed &f, int itype)
{
  size_t n = 0;
  for (const kvm::Element &e : f.m.elements) n += e.itype == itype;
  return n;
}

TEST_P(ZvdwgTrip5Curves, DrawingComesBackOnItsCurves)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const std::string name = GetParam().c.name;
  const bool splines = name == "UnevenSplines" || name == "LongSplines";
  if (splines && system("/usr/bin/python3 -c 'import scipy.interpolate' >/dev/null 2>&1") != 0)
    JUDGE_MISSING("python3-scipy");
  const Format f = GetParam().f;
  const bool dwg = f == Format::Dwg12 || f == Format::Dwg13;
  if (name == "LongSplines" && dwg && system("command -v node >/dev/null 2>&1") != 0)
    JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  trip5::Case c = GetParam().c;
  Polylines first, second;
  bool missing = false;
  if (name == "LongSplines" && f != Format::Ndf)
    c.inspect = [&](const trip5::Trip &t, Format f, const trip5::Outcome &) {
      const std::string ext = dwg ? ".dwg" : ".dxf";
      first = PolylinesOf(t, f, t.Dxf("f1" + ext), &missing);
      second = PolylinesOf(t, f, t.Dxf("f2" + ext), &missing);
    };
  const trip5::Outcome out = trip5::Run(c, f);
  if (missing) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  if (name == "LongSplines" && f != Format::Ndf) {
    /* Each trip writes the POLYLINEs the input files as they are: one
    ** multiline each, of at most 200 points, the same POLYLINEs on both
    ** trips; the splines are drawn with more than 200 points, so they go
    ** out in more than one piece each. */
    SCOPED_TRACE("the POLYLINEs of the two trips' files");
    EXPECT_GT(first.size(), 2u);
    EXPECT_EQ(first, second);
    for (const auto &[n, closed] : first) {
      EXPECT_LE(n, 200);
      EXPECT_FALSE(closed);
    }
    EXPECT_EQ(CountOf(out.m1, 210), first.size());
    EXPECT_EQ(CountOf(out.m2, 210), second.size());
  }
  if (splines) {
    /* The splines the input filed, drawn as the store draws them, within
    ** the fit's and the drawing's tolerances; what the first and second
    ** trips filed of them (the points of the output's polylines, within
    ** linapp between them, or splines again through a neutral file) too. */
    const std::vector<std::vector<Point>> curves = ScipyCurves(GetParam().c);
    ASSERT_EQ(curves.size(), name == "LongSplines" ? 2u : 3u);
    const double tol = 2e-4, linapp = 0.01;
    SCOPED_TRACE("measured against scipy's evaluation of the SPLINEs");
    EXPECT_GT(ExpectOnCurves(out.m0, curves, tol, linapp), 0u);
    EXPECT_GT(ExpectOnCurves(out.m1, curves, tol, linapp + tol), 0u);
    EXPECT_GT(ExpectOnCurves(out.m2, curves, tol, linapp + tol), 0u);
  }
  if (name == "Arcs" || name == "FarArcs") {
    SCOPED_TRACE("the second trip files the first one's arcs bit for bit");
    ExpectArcsExact(out.m1, out.m2);
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Curves, ::testing::ValuesIn(Rows()),
                         trip5::TableName);

// Chains of straight segments read in as POLYLINEs: open ones whose last
// vertex lies near their first (0.001 away, within the output's point
// tolerance of 0.00254 at 25.4 units per inch; 0.002 away near (31000,
// -27000), where single precision keeps two thousandths), closed ones
// with and without their first vertex again at the end, and a closed and
// an open one whose last vertex lies (0.00005, 0.00003) from their first,
// within the input's tolerance of 0.0001.  Each goes out as it came in: an
// open chain open with the vertices it had, a closed one closed by its
// flag, its first vertex not repeated (a last vertex near the first kept);
// the second trip writes the POLYLINEs of the first.
const Case kChains = {
    "Chains", "R12",
    "msp.add_polyline2d([(0, 0), (10, 0), (10, 10), (0, 10), (0.001, 0.001)])\n"
    "msp.add_polyline2d([(20, 0), (30, 0), (30, 10), (20, 10)], close=True)\n"
    "msp.add_polyline2d([(40, 0), (50, 0), (45, 8)], close=True)\n"
    "msp.add_polyline2d([(60, 0), (70, 0), (70, 10), (60, 0)], close=True)\n"
    "msp.add_polyline2d([(31000, -27000), (31010, -27000), (31010, -26990), (31000.002, -27000)])\n"
    "msp.add_polyline2d([(0, 20), (10, 20), (10, 30), (0, 30), (0.00005, 20.00003)], close=True)\n"
    "msp.add_polyline2d([(0, 40), (10, 40), (10, 50), (0, 50), (0.00005, 40.00003)])\n",
    {}, {},
    {{trip5::kEveryFormat, 'O', "LINE", 1,
      "the closed POLYLINE whose last vertex is its first draws a segment of no length; it goes out "
      "closed by its flag alone"}}};

// An ELLIPSE of 359.9 degrees far from the origin: the first trip through
// a version-12 drawing writes it as the open POLYLINE of its points, whose
// ends lie within the point tolerance once single precision holds them.
// Filed so, it goes out as the same open POLYLINE again: the second trip
// files the points the first did (not the first one once more).
const std::string kEllipseReason = "an ELLIPSE goes out as a polyline through its points, or as an "
                                   "ELLIPSE whose centre single precision holds to its thousandths";
const Case kFarEllipse = {
    "FarEllipse", "R2000",
    "msp.add_ellipse((31375.77, -27204.2), major_axis=(3, 1), ratio=0.4, start_param=0.3767,\n"
    "                end_param=6.65814)\n",
    {}, {},
    {{trip5::kEveryFormat, 'O', "ELLIPSE", -1, kEllipseReason.c_str()},
     {trip5::kEveryFormat, 'B', "ELLIPSE", -1, kEllipseReason.c_str()},
     {trip5::kEveryFormat, 'B', "LINE", -1, kEllipseReason.c_str()}}};

class ZvdwgTrip5Chains : public ::testing::TestWithParam<trip5::Row> {};

// The points of a filed model's multilines, one list each, in filing
// order.
std::vector<std::vector<Point>> Multilines(const kvm::Filed &f)
{
  std::vector<std::vector<Point>> out;
  for (const kvm::Element &e : f.m.elements) {
    if (e.itype != 210) continue;
    const long k = e.Word(2);
    out.emplace_back();
    for (long i = 0, n = e.Word(k); i < n; i++) out.back().push_back({e.Real(k + 2 + 2 * i), e.Real(k + 3 + 2 * i)});
  }
  return out;
}

TEST_P(ZvdwgTrip5Chains, ChainComesBackOpenOrClosedAsItWent)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const Format f = GetParam().f;
  const bool dwg = f == Format::Dwg12 || f == Format::Dwg13;
  if (dwg && system("command -v node >/dev/null 2>&1") != 0) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  const bool chains = std::string(GetParam().c.name) == "Chains";
  trip5::Case c = GetParam().c;
  Polylines first, second;
  bool missing = false;
  if (f != Format::Ndf)
    c.inspect = [&](const trip5::Trip &t, Format f, const trip5::Outcome &) {
      const std::string ext = dwg ? ".dwg" : ".dxf";
      first = PolylinesOf(t, f, t.Dxf("f1" + ext), &missing);
      second = PolylinesOf(t, f, t.Dxf("f2" + ext), &missing);
    };
  const trip5::Outcome out = trip5::Run(c, f);
  if (missing) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  const auto m0 = Multilines(out.m0), m1 = Multilines(out.m1);
  if (chains) {
    /* Filed as read: the open chains with their five and four points, the
    ** closed ones with their first point again at the end (after a last
    ** vertex that only lies near it, too). */
    ASSERT_EQ(m0.size(), 7u);
    const size_t counts[7] = {5, 5, 4, 4, 4, 6, 5};
    for (size_t i = 0; i < 7; i++) {
      SCOPED_TRACE("chain " + std::to_string(i));
      ASSERT_EQ(m0[i].size(), counts[i]);
      EXPECT_EQ(m0[i].front() == m0[i].back(), (i >= 1 && i <= 3) || i == 5);
    }
    /* The second trip files what the first did, point for point. */
    EXPECT_EQ(Multilines(out.m2), m1);
    /* The first trip files what the drawing gave (a neutral file's
    ** seven digits make the last chain's ends one point). */
    if (f != Format::Ndf) {
      EXPECT_EQ(m1, m0);
      SCOPED_TRACE("the POLYLINEs of the two trips' files");
      Polylines drawn = {{5, false}, {4, true}, {3, true}, {3, true}, {4, false}, {5, true}, {5, false}};
      /* Read from the DWG judge's listing of a release-13 file, every
      ** POLYLINE (open or closed) counts one vertex fewer. */
      if (f == Format::Dwg13)
        for (auto &[n, closed] : drawn) n--;
      EXPECT_EQ(first, drawn);
      EXPECT_EQ(second, drawn);
    }
  } else {
    /* The ellipse's points as the first trip filed them, once each. */
    size_t points = 0;
    for (const auto &m : m1) points += m.size();
    EXPECT_EQ(Multilines(out.m2), m1);
    if (f == Format::Dxf12 || f == Format::Dwg12) {
      EXPECT_EQ(points, 129u);
      ASSERT_EQ(first.size(), 1u);
      EXPECT_EQ(first[0], std::make_pair(129, false));
      EXPECT_EQ(second, first);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Chains, ::testing::ValuesIn(trip5::Table({kChains, kFarEllipse})),
                         trip5::TableName);

}  // namespace

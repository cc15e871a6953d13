// Dimensions written as DIMENSIONs (createdimension YES) through the five
// formats, twice (zvdwg_trip5.h): ordinate dimensions of x and y, from two
// origins, turned and not; linear ones (horizontal, vertical, rotated,
// aligned); angular ones of two lines and of three points; diameter and
// radius.  Each comes back drawing what the original drew, its DIMENSION
// has definition points from which ezdxf measures what it measures of
// the original (an ordinate's origin, feature point and leader end the
// original's), the file of the second trip says what the first one's did,
// and every trip files the dimension's words the first one filed.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

using trip5::Case;
using trip5::Format;

// The DIMENSIONs of drawing files read by ezdxf, compared dimension by
// dimension in file order:
//   check.py measure ORIGINAL BACK   the back file's dimensions are the
//       original's kinds (a 3-point angle may come back as one of two
//       lines, a rotated dimension along its points as an aligned one and
//       back) with the same measurement; an ordinate's groups 10, 13 and 14,
//       its x-type flag and the turn of the axes it measures along (group
//       51) are the original's
//   check.py same FIRST SECOND       groups 10 and 13 to 16, 50, 51 and 70
//       of the two files alike
//   check.py length ORIGINAL BACK    each linear dimension measures in the
//       back file what it measures in the original within 1e-5 of that
//       measurement
//   check.py within ORIGINAL BACK    the same within 1e-5
// Prints "count N M" and one "bad ..." line per difference; reals are
// alike within 1e-5 of the drawing's size (angles within 1e-4 degrees).
const char *const kCheck = R"(
import math
mode, first, second = sys.argv[1], sys.argv[2], sys.argv[3]

def dims(path):
    return list(ezdxf.readfile(path).modelspace().query('DIMENSION'))

def measurement(e):
    m = e.get_measurement()
    return [m] if isinstance(m, (int, float)) else [m.x, m.y]

def point(e, group):
    name = {10: 'defpoint', 13: 'defpoint2', 14: 'defpoint3', 15: 'defpoint4', 16: 'defpoint5'}[group]
    v = e.dxf.get(name)
    return None if v is None else (v.x, v.y)

a, b = dims(first), dims(second)
print('count', len(a), len(b))
size = 1.0
for e in a:
    for g in (10, 13, 14, 15, 16):
        p = point(e, g)
        if p is not None:
            size = max(size, abs(p[0]), abs(p[1]))
tol = 1e-5 * size

def turned_alike(x, y):
    d = (x.dxf.get('horizontal_direction', 0.0) - y.dxf.get('horizontal_direction', 0.0)) % 360.0
    return min(d, 360.0 - d) <= 1e-4

def near(u, v, t):
    if u is None or v is None:
        return u is None and v is None
    return all(abs(x - y) <= t for x, y in zip(u, v))

for i, (x, y) in enumerate(zip(a, b)):
    kx, ky = x.dxf.dimtype & 7, y.dxf.dimtype & 7
    if mode == 'same':
        if x.dxf.dimtype != y.dxf.dimtype:
            print('bad', i, 'type', x.dxf.dimtype, y.dxf.dimtype)
        for g in (10, 13, 14, 15, 16):
            if not near(point(x, g), point(y, g), tol):
                print('bad', i, 'group', g, point(x, g), point(y, g))
        if abs(x.dxf.get('angle', 0.0) - y.dxf.get('angle', 0.0)) > 1e-4:
            print('bad', i, 'group 50', x.dxf.get('angle', 0.0), y.dxf.get('angle', 0.0))
        if not turned_alike(x, y):
            print('bad', i, 'group 51', x.dxf.get('horizontal_direction'), y.dxf.get('horizontal_direction'))
        continue
    if mode in ('length', 'within'):
        # the back file's measurement within 1e-5 (of the original's)
        mx, my = x.get_measurement(), y.get_measurement()
        if abs(mx - my) > 1e-5 * (abs(mx) if mode == 'length' else 1.0):
            print('bad', i, 'length', x.dxf.get('angle', 0.0), mx, my)
        continue
    if kx != ky and (kx, ky) != (5, 2) and {kx, ky} != {0, 1}:
        print('bad', i, 'kind', x.dxf.dimtype, y.dxf.dimtype)
        continue
    mx, my = measurement(x), measurement(y)
    if not near(mx, my, 1e-4 if kx in (2, 5) else tol):
        print('bad', i, 'measurement', mx, my)
    if kx == 6:
        if (x.dxf.dimtype & 64) != (y.dxf.dimtype & 64):
            print('bad', i, 'x-type', x.dxf.dimtype, y.dxf.dimtype)
        if not turned_alike(x, y):
            print('bad', i, 'group 51', x.dxf.get('horizontal_direction'), y.dxf.get('horizontal_direction'))
        for g in (10, 13, 14):
            if not near(point(x, g), point(y, g), tol):
                print('bad', i, 'group', g, point(x, g), point(y, g))
)";

// What check.py says of two files: its lines, none of them "bad", and
// the counts it names.
void ExpectChecked(const trip5::Trip &t, const std::string &mode, const std::string &first,
                   const std::string &second, int original_count, int back_count) {
  SCOPED_TRACE(mode + " " + first + " " + second);
  const std::string out = trip5::Ezdxf(t, kCheck, mode + " '" + first + "' '" + second + "'");
  EXPECT_EQ(out.find("bad"), std::string::npos) << out;
  EXPECT_NE(out.find("count " + std::to_string(original_count) + " " + std::to_string(back_count) + "\n"),
            std::string::npos)
      << out;
}

// The geometry words (k to k + 11) of the dimension elements of a filed
// model, in filing order.
std::vector<std::vector<float>> DimensionWords(const kvm::Filed &f) {
  std::vector<std::vector<float>> out;
  for (const kvm::Element &e : f.m.elements) {
    if (e.itype < 1300 || e.itype > 1327) continue;
    const long k = e.Word(2);
    std::vector<float> w;
    for (long i = 3; i < 12; i++) w.push_back((float)e.Real(k + i));
    out.push_back(w);
  }
  return out;
}

// The outside judge started in the background on a DWG file, stopped
// after half a minute (a file it refuses may keep it running for ten
// minutes and more; one it reads takes it a second or two).
FILE *StartJudge(const std::string &dwg) {
  const std::string cmd =
      "timeout -k 5 30 node '" ZV_SOURCE_DIR "/scripts/judges/dwg_judge.mjs' --entities '" + dwg + "' 2>&1";
  return popen(cmd.c_str(), "r");
}

// The points of the DIMENSIONs of the file the judge was started on, as
// it reads them: groups 10, 13 and 14 per dimension; none when it
// refuses the file.
std::vector<std::vector<double>> JudgedPoints(FILE *p, bool *missing) {
  std::string out;
  char buf[4096];
  for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int rc = p ? pclose(p) : -1;
  *missing = rc == -1 || WEXITSTATUS(rc) == 4 || WEXITSTATUS(rc) == 127;
  std::vector<std::vector<double>> dims;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.find(" DIMENSION ") == std::string::npos) continue;
    std::vector<double> v;
    for (const char *key : {"definitionPoint.x=", "definitionPoint.y=", "subDefinitionPoint1.x=",
                            "subDefinitionPoint1.y=", "subDefinitionPoint2.x=", "subDefinitionPoint2.y="}) {
      const size_t at = line.find(std::string(" ") + key);
      v.push_back(at == std::string::npos ? NAN : std::atof(line.c_str() + at + 1 + strlen(key)));
    }
    dims.push_back(v);
  }
  return dims;
}

// A case of n dimensions with `arrows` filled arrowheads; a neutral file
// carries the ordinate ones as the members they draw (the format has no
// record for them), so that `ndf_back` of them come back as DIMENSIONs
// from it.  `ordinates`: groups 10, 13 and 14 of the ordinate ones.
Case Dimensions(const char *name, const char *version, const std::string &body, int n, int arrows,
                int ndf_back, std::vector<std::vector<double>> ordinates = {}) {
  Case c = {name, version, body, {}, {{"createdimension", "\"YES\""}}, {}};
  // Texts: ezdxf centres a dimension's text on its place, the output
  // writes each text left-aligned where its layout starts it.
  c.changes = {{trip5::kEveryFormat, 'O', "MTEXT", -1, "a dimension's text is centred on its place ..."},
               {trip5::kEveryFormat, 'B', "TEXT", -1, "... and written where its layout starts it"}};
  if (arrows > 0) {
    c.changes.push_back({trip5::Bit(Format::Ndf), 'O', "SOLID", arrows,
                         "a neutral file's MULTILINE has no fill: the arrowheads come back as outlines"});
    c.changes.push_back({trip5::Bit(Format::Ndf), 'B', "LINE", 3 * arrows,
                         "their sides (a POLYLINE closed by its flag: each came back as a multiline "
                         "whose last point is its first)"});
  }
  c.inspect = [n, ndf_back, ordinates](const trip5::Trip &t, Format f, const trip5::Outcome &o) {
    const bool ndf = f == Format::Ndf, dwg = f == Format::Dwg12 || f == Format::Dwg13;
    const std::string original = t.Dxf("original.dxf");
    // The judge reads the DWG file while the checks below run (closed
    // with them when one of them ends the case).
    auto close = [](FILE *p) {
      if (p) pclose(p);
    };
    std::unique_ptr<FILE, decltype(close)> judge(dwg && !ordinates.empty() ? StartJudge(t.Dxf("f1.dwg")) : nullptr,
                                                 close);
    if (ndf || dwg) {
      ExpectChecked(t, "measure", original, t.Dxf("judged.dxf"), n, ndf ? ndf_back : n);
    } else {
      const std::string ext = ".dxf";
      ExpectChecked(t, "measure", original, t.Dxf("f1" + ext), n, n);
      ExpectChecked(t, "same", t.Dxf("f1" + ext), t.Dxf("f2" + ext), n, n);
    }
    // Every trip files the dimension's words the first one filed.
    if (!ndf) {
      const auto w0 = DimensionWords(o.m0), w1 = DimensionWords(o.m1);
      ASSERT_EQ(w0.size(), (size_t)n);
      ASSERT_EQ(w1.size(), w0.size());
      for (size_t i = 0; i < w0.size(); i++)
        for (size_t j = 0; j < w0[i].size(); j++)
          EXPECT_NEAR(w1[i][j], w0[i][j], 1e-6 * std::max(1.0f, std::fabs(w0[i][j])))
              << "dimension " << i << " word k+" << j + 3;
    }
    bool missing = false;
    const auto judged = JudgedPoints(judge.release(), &missing);
    // What the outside judge reads of a release-13 DWG file's ordinate
    // dimensions: the original's origin, feature point and leader end.
    if (f == Format::Dwg13 && !ordinates.empty()) {
      if (missing) JUDGE_MISSING("the DWG judge");
      ASSERT_EQ(judged.size(), ordinates.size());
      for (size_t i = 0; i < judged.size(); i++)
        for (size_t j = 0; j < 6; j++) EXPECT_NEAR(judged[i][j], ordinates[i][j], 1e-4) << i << " " << j;
    }
    // A release-12 DWG file holds a turned ordinate's horizontal direction
    // where the format puts it (the byte-level rows of the pre-R13 writer's
    // tests), and zvdwg reads it back above; the outside judge reads no
    // horizontal direction from a release-12 DIMENSION and refuses the file
    // (the writer's judge rows show where it stops).  Recorded here so that
    // this fails when the judge comes to read the file: its points are
    // then to be checked as the release-13 file's are.
    if (f == Format::Dwg12 && !ordinates.empty()) {
      if (missing) JUDGE_MISSING("the DWG judge");
      EXPECT_NE(judged.size(), ordinates.size()) << "the DWG judge reads the turned ordinates of a DWG 12 file";
    }
  };
  return c;
}

// Ordinates of the feature (40, 25) from the origin (10, 5), x and y, and
// of (30, 12) from (0, 0); and the first two turned by 30 degrees.
const Case kOrdinates = Dimensions(
    "Ordinates", "R2000",
    "msp.add_ordinate_x_dim(feature_location=(40, 25), offset=(8, 8), origin=(10, 5)).render()\n"
    "msp.add_ordinate_y_dim(feature_location=(40, 25), offset=(8, 8), origin=(10, 5)).render()\n"
    "msp.add_ordinate_x_dim(feature_location=(30, 12), offset=(2, -9), origin=(0, 0)).render()\n"
    "msp.add_ordinate_x_dim(feature_location=(40, 25), offset=(8, 8), origin=(10, 5), rotation=30).render()\n"
    "msp.add_ordinate_y_dim(feature_location=(40, 25), offset=(8, 8), origin=(10, 5), rotation=30).render()\n",
    5, 0, 0,
    {{10, 5, 40, 25, 48, 33},
     {10, 5, 40, 25, 48, 33},
     {0, 0, 30, 12, 32, 3},
     {10, 5, 25.98076211353316, 37.32050807568877, 25.06921938165306, 52.57883832488647},
     {10, 5, 25.98076211353316, 37.32050807568877, 25.06921938165306, 52.57883832488647}});

// Horizontal and vertical, rotated by -20 degrees, aligned at a distance.
const Case kLinear = Dimensions(
    "Linear", "R2000",
    "msp.add_linear_dim(base=(0, 8), p1=(0, 0), p2=(25, 0)).render()\n"
    "msp.add_linear_dim(base=(-10, 30), p1=(0, 20), p2=(0, 40), angle=90).render()\n"
    "msp.add_linear_dim(base=(40, 10), p1=(40, 0), p2=(75, 0), angle=-20).render()\n"
    "msp.add_aligned_dim(p1=(80, 0), p2=(100, 15), distance=3).render()\n",
    4, 8, 4);

// Angles of two lines and of three points.
const Case kAngular = Dimensions(
    "Angular", "R2000",
    "msp.add_angular_dim_2l(base=(130, 10), line1=((110, 0), (140, 0)), line2=((110, 0), (130, 20))).render()\n"
    "msp.add_angular_dim_3p(base=(160, 12), center=(150, 0), p1=(170, 0), p2=(150, 20)).render()\n",
    2, 4, 2);

// A diameter and a radius.
const Case kRadial = Dimensions(
    "Radial", "R2000",
    "msp.add_diameter_dim(center=(20, 60), radius=8, angle=30).render()\n"
    "msp.add_radius_dim(center=(50, 60), radius=6, angle=120).render()\n",
    2, 3, 2);

// A radius whose line angle (300 degrees) two points one unit either side
// of (50, 120) hold in a neutral file's seven digits only to some 1e-5:
// through a neutral file the first trip settles it, and the second files
// it again bit for bit.
const Case kRadius300 = Dimensions(
    "RadiusAt300", "R2000", "msp.add_radius_dim(center=(50, 120), radius=4, angle=300).render()\n", 1, 1, 1);

// Rotated dimensions of a table of rows, dimension i from (x0 + 60 i, y0)
// to (x0 + 60 i + 20 + dx, y0 + dy) at its angle.  Each measures on both
// trips what the original measured (check.py's `mode`), and each trip files
// the kinds the first INPUT filed, every one of them `kind` where that is
// given (through a neutral file, whose records name their kind, too).
struct RotatedRow {
  double angle, dx, dy;
};

Case Rotated(const char *name, const std::vector<RotatedRow> &rows, double x0, double y0, const char *mode,
             long kind) {
  std::ostringstream body;
  body.precision(17);
  for (size_t i = 0; i < rows.size(); i++) {
    const double x = x0 + 60.0 * (double)i;
    body << "msp.add_linear_dim(base=(" << x + 10 << ", " << y0 + 12 << "), p1=(" << x << ", " << y0 << "), p2=("
         << x + 20 + rows[i].dx << ", " << y0 + rows[i].dy << "), angle=" << rows[i].angle << ").render()\n";
  }
  const int n = (int)rows.size();
  Case c = Dimensions(name, "R2000", body.str(), n, 2 * n, n);
  const auto first = c.inspect;
  const std::string how = mode;
  c.inspect = [first, n, c, how, kind](const trip5::Trip &t, Format f, const trip5::Outcome &o) {
    first(t, f, o);
    auto kinds = [](const kvm::Filed &m) {
      std::vector<long> k;
      for (const kvm::Element &e : m.m.elements)
        if (e.itype >= 1300 && e.itype <= 1303) k.push_back(e.itype);
      return k;
    };
    const std::vector<long> k0 = kinds(o.m0);
    EXPECT_EQ(k0.size(), (size_t)n);
    EXPECT_EQ(kinds(o.m1), k0) << "the first trip files the kinds the first INPUT filed";
    EXPECT_EQ(kinds(o.m2), k0) << "the second trip files the kinds the first INPUT filed";
    if (kind != 0) {
      EXPECT_EQ(k0, std::vector<long>((size_t)n, kind));
    }
    // The drawing of each trip as DXF 12: the file itself, or the model it
    // filed written out.
    const bool dxf = f == Format::Dxf12 || f == Format::Dxf13;
    for (int trip = 1; trip <= 2; trip++) {
      SCOPED_TRACE("trip " + std::to_string(trip));
      std::string file = "f" + std::to_string(trip) + ".dxf";
      if (!dxf) {
        const trip5::Entry filed = f == Format::Ndf ? trip5::Entry{"M0", "", trip == 1 ? "NDF1" : "NDF2"}
                                                    : trip5::Entry{trip == 1 ? "M1" : "M2", ""};
        trip5::Entry e = filed;
        e.file = file = "back" + std::to_string(trip) + ".dxf";
        const ZvdwgOutcome w = t.Run("OUTPUT", {e}, trip5::Config(c, Format::Dxf12));
        ASSERT_EQ(w.code, 0) << w.out << w.err;
      }
      ExpectChecked(t, how, t.Dxf("original.dxf"), t.Dxf(file), n, n);
    }
  };
  return c;
}

// Rotated dimensions from (60 i, 0) to (60 i + 20, 3), each 3 units off
// the axis it lies on or near: turned 0.005 degrees off an axis one
// measures 2.6e-4 more or less than along the axis, past 1e-5 of its
// length.  Each measures on both trips what the original measured: one
// within that of an axis is not made horizontal or vertical, and the
// angle a trip writes back (-0.0004 for 359.9996) is read as the same
// kind again.
const double kNearAxes[] = {0.005, 89.5, 90, 179.2, 179.5, 180, 269.5, 359.995, 359.9996};

Case RotatedNearAxes() {
  std::vector<RotatedRow> rows;
  for (double a : kNearAxes) rows.push_back({a, 0, 3});
  return Rotated("RotatedNearAxes", rows, 0, 0, "length", 0);
}

// Rotated dimensions 1e-4 degrees off an axis, from (0, 0) to (20, d) for
// d of 3, 100 and 1,000 (the offset across the axis near 0 degrees, the
// length along it near 90), and near 90 degrees also across: from (0, 0)
// to (d, 20).  Measuring along the axis changes what each measures by its
// offset across times the sine of 1e-4 degrees (5.2e-6 for 3, 0.0017 for
// 1,000); the angle the output writes for 89.9999 degrees, 89.9999000516,
// lies within 1e-4 degrees of 90.  Each stays rotated on both trips and
// measures what the original measured within 1e-5, near the origin and
// far from it.  (Across 90.0001 degrees the store's word, 90.0000981,
// itself moves a measurement by 3.3e-8 of the offset: left out there.)
std::vector<RotatedRow> JustOffAxes() {
  std::vector<RotatedRow> rows;
  for (double a : {89.9999, 90.0001, 0.0001, -0.0001, 270.0001})
    for (double d : {3.0, 100.0, 1000.0}) rows.push_back({a, 0, d});
  for (double a : {89.9999, 270.0001})
    for (double d : {100.0, 1000.0}) rows.push_back({a, d - 20, 20});
  return rows;
}

// Rotated dimensions 1e-5 and 1e-6 degrees off the 0-degree axis whose
// points lie 1,000 to 100,000 across it: the store's angle word there
// keeps such an angle to some 1e-14 radians, so measuring along the axis
// (which moves what each measures by up to 0.0175) is no step the store
// could not keep.  Each stays rotated on both trips and measures what the
// original measured within 1e-5.
std::vector<RotatedRow> NearZeroFarAcross() {
  return {{0.00001, 0, 1000}, {0.00001, 0, 100000}, {-0.00001, 0, 10000}, {0.000001, 0, 100000}};
}

// A diameter and a radius at 180 degrees: the first trip settles each line
// angle, and the second files it again.
const Case kRadialHalfTurn = Dimensions(
    "RadialAt180", "R2000",
    "msp.add_diameter_dim(center=(20, 60), radius=8, angle=180).render()\n"
    "msp.add_radius_dim(center=(3050.5, -2160.25), radius=6, angle=180).render()\n",
    2, 3, 2);

class ZvdwgTrip5Dims : public ::testing::TestWithParam<trip5::Row> {};

TEST_P(ZvdwgTrip5Dims, DimensionComesBackAsTheOriginalMeasuresIt) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  trip5::Run(GetParam().c, GetParam().f);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Dims, ::testing::ValuesIn(trip5::Table(
                             {kOrdinates, kLinear, kAngular, kRadial, kRadius300, kRadialHalfTurn, RotatedNearAxes(),
                              Rotated("RotatedJustOffAxes", JustOffAxes(), 0, 0, "within", 1303),
                              Rotated("RotatedJustOffAxesFar", JustOffAxes(), 20000, 30000, "within", 1303),
                              Rotated("RotatedNearZeroFarAcross", NearZeroFarAcross(), 0, 0, "within", 1303)})),
                         trip5::TableName);

}  // namespace

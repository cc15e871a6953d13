// A release-12 file written by python3-ezdxf, an independent DXF library,
// read entity for entity: each entity's name, handle, layer, colour,
// space and values as ezdxf reads them back (ezdxf_r12.py writes both),
// its extended data byte for byte, and a foreign entity passed over.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dwgx.h"

namespace {

bool HaveEzdxf() {
  // Kept between calls, so Python is started once at most.
  static int have = -1;
  if (have < 0) have = system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return have == 1;
}

std::string Num(double v) {
  // Seventeen significant digits bring a double back exactly, so printing adds no difference of
  // its own.
  char b[64];
  snprintf(b, sizeof b, "n:%.17g", v);
  return b;
}

void AddPoint(std::vector<std::string> &out, const double p[3]) {
  for (int i = 0; i < 3; i++) out.push_back(Num(p[i]));
}

double Degrees(double radians) { return radians * 180.0 / M_PI; }

// The row of an entity as the listing gives it.
std::vector<std::string> Row(const dwg_EntityHeader &h, const dwg_EntityData &d, const dwg_DxfNames &names) {
  char handle[DWG_HEX_SIZE];
  dwg_HandleToHex(&h.handle, handle);
  // Kinds count from 1 and the name table from 0. A kind outside the table gives a question mark,
  // and the row then fails the comparison instead of reading past the table.
  const char *name = h.kind >= 1 && h.kind <= 35 ? dwg__EntityNames[h.kind - 1] : "?";
  std::vector<std::string> r = {name, handle, names.layer, std::to_string(h.colour),
                                std::to_string(h.flags & DWG_ENT_PAPER_SPACE)};
  switch (h.kind) {
    case DWG_LINE: AddPoint(r, d.line.start); AddPoint(r, d.line.end); break;
    case DWG_POINT: AddPoint(r, d.point.location); break;
    case DWG_CIRCLE: AddPoint(r, d.circle.centre); r.push_back(Num(d.circle.radius)); break;
    case DWG_ARC:
      AddPoint(r, d.arc.centre);
      r.push_back(Num(d.arc.radius));
      r.push_back(Num(Degrees(d.arc.start)));
      r.push_back(Num(Degrees(d.arc.end)));
      break;
    case DWG_TEXT:
      AddPoint(r, d.text.insert);
      r.push_back(Num(d.text.options.height));
      r.push_back(Num(Degrees(d.text.options.rotation)));
      r.push_back(std::string("s:") + d.text.text);
      break;
    case DWG_SOLID:
    case DWG_TRACE:
      for (const auto &c : d.trace.corners) AddPoint(r, c);
      break;
    case DWG_3DFACE:
      for (const auto &c : d.face.corners) AddPoint(r, c);
      break;
    case DWG_INSERT:
      r.push_back(std::string("s:") + names.block);
      AddPoint(r, d.insert.insert);
      r.push_back(Num(d.insert.x_scale));
      r.push_back(Num(d.insert.y_scale));
      r.push_back(Num(Degrees(d.insert.rotation)));
      break;
    case DWG_ATTRIB:
      r.push_back(std::string("s:") + d.attrib.tag);
      r.push_back(std::string("s:") + d.attrib.value);
      AddPoint(r, d.attrib.insert);
      r.push_back(Num(d.attrib.options.height));
      break;
    // Flags alone: the vertices follow as entities and have rows of their own.
    case DWG_POLYLINE: r.push_back(Num(d.polyline.flags)); break;
    case DWG_VERTEX:
      AddPoint(r, d.vertex.location);
      r.push_back(Num(d.vertex.bulge));
      r.push_back(Num(d.vertex.flags));
      // All the indices are listed, used or not, so one that is not in the file must also agree.
      for (int16_t f : d.vertex.faces) r.push_back(Num(f));
      break;
    case DWG_DIMENSION:
      r.push_back(std::string("s:") + names.block);
      AddPoint(r, d.dimension.point10);
      r.push_back(Num(d.dimension.type));
      break;
    default: break;
  }
  return r;
}

// Equal rows: texts exactly, numbers to 1e-9 relative (angles pass
// through radians).
bool Same(const std::vector<std::string> &a, const std::vector<std::string> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].rfind("n:", 0) == 0 && b[i].rfind("n:", 0) == 0) {
      double x = strtod(a[i].c_str() + 2, nullptr), y = strtod(b[i].c_str() + 2, nullptr);
      // The limit grows with the expected value but never falls below 1e-9: 1000 allows 1e-6, and
      // 0 still allows 1e-9.
      if (std::fabs(x - y) > 1e-9 * std::fmax(1.0, std::fabs(y))) return false;
    } else if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

std::string Join(const std::vector<std::string> &r) {
  std::string s;
  for (const auto &t : r) s += (s.empty() ? "" : " | ") + t;
  return s;
}

class DxfEzdxf : public DxfIn {};

TEST_F(DxfEzdxf, ARelease12FileReadsEntityForEntity) {
  if (!HaveEzdxf()) {
    // Under CI a missing library fails the test, since a skip could pass unnoticed.
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing under CI";
    GTEST_SKIP() << "python3-ezdxf is not installed";
  }
  std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) + "/drawingfile/dxfin/tests/ezdxf_r12.py' '" +
                    scratch.dir + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::vector<std::vector<std::string>> expected;
  std::ifstream list(scratch.Path("r12.ent"));
  for (std::string line; std::getline(list, line);) {
    std::vector<std::string> row;
    std::stringstream ss(line);
    for (std::string token; std::getline(ss, token, '\t');) row.push_back(token);
    expected.push_back(row);
  }
  // An empty or short listing would otherwise let the test pass with little compared.
  ASSERT_GT(expected.size(), 20u);

  std::ifstream in(scratch.Path("r12.dxf"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  Open(bytes.str());
  // The ENTITIES section: behind its "2 ENTITIES".
  do dwg_DxfReadGroup(slot);
  while (!AtEnd() && !(Group().code == 2 && Text() == "ENTITIES"));
  // The search above also stops at the end of the file, so this tells whether the section was
  // found.
  ASSERT_FALSE(AtEnd());
  // Set before the rewind, which goes back to this offset. It lies behind the section's name, at
  // the first entity.
  Ctx()->entities_start = Tell();
  dwg_DxfRewindEntities(slot);
  Ctx()->entities_unbound = 1;

  dwg_EntityHeader h{};
  dwg_EntityData d{};
  uint8_t has_xdata = 0;
  size_t n = 0;
  while (dwg_DxfReadEntity(slot, &h, &d, &has_xdata)) {
    std::vector<std::string> row = Row(h, d, dwg_State->names);
    // Stops before the index below leaves the listing, and shows the surplus entity.
    ASSERT_LT(n, expected.size()) << Join(row);
    EXPECT_TRUE(Same(row, expected[n])) << "ours:  " << Join(row) << "\nezdxf: " << Join(expected[n]);
    // Only the first entity carries extended data. The check on the others shows that the flag
    // does not linger from one read to the next.
    if (n == 0) {
      ASSERT_EQ(has_xdata, 1);
      EXPECT_EQ(Xdata(), std::string("\x01\x05" "KAVRO" "\x00\x05" "hello" "\x46\x07\x00", 17) + "\x0A" +
                             LePoint(1.5, 2.5, 3.5));
    } else {
      EXPECT_EQ(has_xdata, 0) << Join(row);
    }
    dwg_FreeEntityStreams(&h, &d);
    n++;
  }
  // Catches entities that were lost at the end, which the loop cannot see.
  EXPECT_EQ(n, expected.size());
  // The group last read is the section's end, so the loop ended there and not at a failure inside
  // an entity.
  EXPECT_EQ(Text(), "ENDSEC");
  EXPECT_TRUE(Notices().empty());
}

}  // namespace

// The first round trip: the sample store's points, lines, multilines,
// circles, arcs, dots and rectangles go out to a version-12 DXF file with
// zvdwg OUTPUT and come back with zvdwg INPUT as the same elements, bar
// what the two forms change (listed where the comparison allows for it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

struct El {
  int32_t itype = 0, view = 0;
  std::vector<std::string> w;
  bool used = false;
  // A word the model file spells as four characters is those bytes.
  bool Bytes(int word, char b[4]) const {
    const std::string &t = w[word - 1];
    if (t.size() != 6 || t[0] != '"') return false;
    memcpy(b, t.data() + 1, 4);
    return true;
  }
  double R(int word) const {
    if (word < 1 || (size_t)word > w.size()) return NAN;
    char b[4];
    float f = 0;
    if (Bytes(word, b)) return memcpy(&f, b, 4), f;
    return std::stod(w[word - 1]);
  }
  int I(int word) const {
    if (word < 1 || (size_t)word > w.size()) return -1;
    char b[4];
    int32_t i = 0;
    if (Bytes(word, b)) return memcpy(&i, b, 4), i;
    return std::stoi(w[word - 1]);
  }
  std::string S(int word) const { return w.at(word - 1); }
  double G(int k) const { return R(I(2) + k); }
  int Attr() const { return I(1); }
};

std::vector<El> Elements(const std::string &path) {
  std::vector<El> els;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("ELEMENT ", 0) != 0) continue;
    El e;
    std::istringstream s(l.substr(8));
    int ptr = 0, shown = 0;
    s >> ptr >> e.itype >> e.view >> shown;
    std::string rest = l.substr(l.find(':') + 1);
    for (size_t i = 0; i < rest.size();) {
      if (rest[i] == ' ') {
        i++;
      } else if (rest[i] == '"') {
        size_t j = rest.find('"', i + 1);
        e.w.push_back(rest.substr(i, j - i + 1));
        i = j + 1;
      } else {
        size_t j = rest.find(' ', i);
        if (j == std::string::npos) j = rest.size();
        e.w.push_back(rest.substr(i, j - i));
        i = j;
      }
    }
    els.push_back(e);
  }
  return els;
}

// What an element of the sample should come back as.
struct Expected {
  int32_t itype;
  std::vector<double> geometry;
  int32_t ltype, colour;
  std::string what;
};

Expected Expect(const El &e) {
  Expected x;
  x.itype = e.itype;
  const int a = e.Attr();
  x.colour = e.I(a + 2);
  // A line style other than solid comes back as its "ZVLT_" line type's
  // code with style "SLD ".
  x.ltype = e.S(a + 3) == "\"DSH3\"" ? 103 : e.I(a);
  const double kTwoPi = 2.0 * std::numbers::pi;
  switch (e.itype) {
  case 100: x.geometry = {e.G(0), e.G(1)}; break;
  case 200: x.geometry = {e.G(0), e.G(1), e.G(2), e.G(3)}; break;
  case 210:
    x.geometry = {e.G(0)};
    for (int i = 0; i < 2 * e.I(e.I(2)); i++) x.geometry.push_back(e.G(2 + i));
    break;
  case 300: x.geometry = {e.G(0), e.G(1), e.G(2), e.G(3), e.G(4)}; break;
  case 1200:
    if (e.I(e.I(2) + 3) == 0) {
      // A fill-0 dot is written as a CIRCLE: it returns as a circle.
      x.itype = 300;
      x.geometry = {e.G(0), e.G(1), e.G(2), 0.0, kTwoPi};
    } else {
      x.geometry = {e.G(0), e.G(1), e.G(2), 1};
    }
    break;
  case 1210:
    if (e.I(e.I(2) + 5) == 0) {
      // A fill-0 rectangle is written as a closed POLYLINE: it returns as
      // a multiline of its five corners.
      const double cx = e.G(0), cy = e.G(1), w = e.G(2) / 2, h = e.G(3) / 2;
      x.itype = 210;
      x.geometry = {5, cx - w, cy - h, cx + w, cy - h, cx + w, cy + h, cx - w, cy + h, cx - w, cy - h};
    } else {
      x.geometry = {e.G(0), e.G(1), e.G(2), e.G(3)};
    }
    break;
  default: break;
  }
  return x;
}

bool Matches(const El &b, const Expected &x) {
  if (b.itype != x.itype) return false;
  const bool multiline = x.itype == 210;
  for (size_t k = 0; k < x.geometry.size(); k++) {
    // A multiline's count, then its points from the third word.
    const double got = multiline && k > 0 ? b.G((int)k + 1) : b.G((int)k);
    if (!(std::fabs(got - x.geometry[k]) <= 1e-4 * std::max(1.0, std::fabs(x.geometry[k]))))
      return false;
  }
  return true;
}

TEST(ZvdwgRoundTrip, BasicElementsComeBackAsTheyWent) {
  std::string dir = zvdwg_ScratchDir("roundtrip");
  fs::copy(ZV_SOURCE_DIR "/examples", dir, fs::copy_options::recursive);
  ZvdwgRun out;
  out.dir = dir;
  out.args = {"sample.lst"};
  out.store = dir + "/store";
  ZvdwgOutcome o = zvdwg_Run(out);
  ASSERT_EQ(o.code, 0) << o.out << o.err;

  zvdwg_WriteFile(dir + "/back.lst",
                  "config_file:\n  config_file_name = \"sample.cfg\";\n"
                  "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"back.log\";\n"
                  "  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"BACK\", "
                  "\"sample.dxf\"};\n");
  ZvdwgRun in = out;
  in.args = {"back.lst"};
  o = zvdwg_Run(in);
  ASSERT_EQ(o.code, 0) << o.out << o.err;

  std::vector<El> sample = Elements(dir + "/store/A/PROJ/DEMO/SAMPLE.kvm");
  std::vector<El> back = Elements(dir + "/store/A/PROJ/DEMO/BACK.kvm");
  ASSERT_FALSE(back.empty());
  int compared = 0;
  for (const El &e : sample) {
    // View A: the views' own placements and the detail's and symbol's
    // contents go through INSERT, not translated here.
    if (e.view != 1) continue;
    if (e.itype != 100 && e.itype != 200 && e.itype != 210 && e.itype != 300 &&
        e.itype != 1200 && e.itype != 1210)
      continue;
    Expected x = Expect(e);
    SCOPED_TRACE("sample item type " + std::to_string(e.itype));
    El *found = nullptr;
    for (El &b : back)
      if (!b.used && Matches(b, x)) {
        found = &b;
        break;
      }
    ASSERT_NE(found, nullptr);
    found->used = true;
    compared++;
    if (x.itype == 100) continue;   // a point carries no line type
    const int a = found->Attr();
    EXPECT_EQ(found->I(a), x.ltype);
    EXPECT_EQ(found->S(a + 3), "\"SLD \"");
    // Pen 1 is written as colour 7 (white), which the input's map takes
    // to 0: the one colour whose maps are not inverse here.
    if (!(x.colour == 1 && found->I(a + 2) == 0)) {
      EXPECT_EQ(found->I(a + 2), x.colour);
    }
  }
  EXPECT_EQ(compared, 7);   // point, line, multiline, circle, arc, rectangle, dot
  zvdwg_RemoveTree(dir);
}

// Elements that lie in no view or detail (a model the input direction
// filed keeps all of its elements there) are translated after the views,
// on layer "0"; a symbol's members, reached through the instance, are not
// translated on their own.  Models whose elements give the file nothing
// at all fail their chain and leave a good file of that name as it was.
TEST(ZvdwgModelLevel, ElementsOutsideEveryViewReachTheFile) {
  std::string dir = zvdwg_ScratchDir("model_level");
  fs::copy(ZV_SOURCE_DIR "/examples/store", dir + "/store", fs::copy_options::recursive);
  const std::string attr = " 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 ";
  zvdwg_WriteFile(dir + "/store/A/PROJ/DEMO/LOOSE.kvm",
                  "KAVRO-MODEL 1\nENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
                  "ELEMENT 2 200 0" + attr + "0.0 0.0 100.0 50.0\n"
                  "ELEMENT 3 300 0" + attr + "50.0 50.0 10.0 0 6.28318548 60.0 50.0 60.0 50.0\n"
                  "END\n");
  // Only an axis system, which the output direction does not translate.
  zvdwg_WriteFile(dir + "/store/A/PROJ/DEMO/AXES.kvm",
                  "KAVRO-MODEL 1\nENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
                  "ELEMENT 2 950 0 1 : 0 10 0 1 0 0 0 0 0 1.0 2.0 0 1.0\nEND\n");
  zvdwg_WriteFile(dir + "/list.txt",
                  "config_file:\n  config_file_name = \"cfg.txt\";\n"
                  "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
                  "  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"LOOSE\", \"loose.dxf\"},\n"
                  "    {\"A\", \"PROJ\", \"DEMO\", \"AXES\", \"axes.dxf\"};\n");
  zvdwg_WriteFile(dir + "/cfg.txt", "output:\n  file_version = \"12\";\n");
  fs::create_directories(dir + "/zelvar/dxf");
  const std::string good = "a good file of that name\n";
  zvdwg_WriteFile(dir + "/zelvar/dxf/axes.dxf", good);
  ZvdwgRun r;
  r.dir = dir;
  r.args = {"list.txt"};
  r.store = dir + "/store";
  ZvdwgOutcome o = zvdwg_Run(r);
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("The model level (elements in no view or detail) is being translated"),
            std::string::npos)
      << o.out;
  // The ENTITIES section's records as type and layer.
  std::string text = zvdwg_ReadFile(dir + "/zelvar/dxf/loose.dxf");
  std::vector<std::string> seen;
  std::istringstream in(text.substr(text.find("\r\nENTITIES\r\n")));
  std::string code, value, type;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    int c = atoi(code.c_str());
    if (c == 0 && value == "ENDSEC") break;
    if (c == 0) type = value;
    if (c == 8) seen.push_back(type + " on " + value);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"LINE on 0", "CIRCLE on 0"})) << text;
  // The axis model: its element is reported, its file not written.
  EXPECT_NE(o.err.find("None of the 1 elements of the models of the DXF file"), std::string::npos)
      << o.err;
  EXPECT_EQ(zvdwg_ReadFile(dir + "/zelvar/dxf/axes.dxf"), good);
  EXPECT_NE(o.err.find("1 of the 2"), std::string::npos) << o.err;
  zvdwg_RemoveTree(dir);
}

}  // namespace

// The input direction of zvndf end to end: NDF records into the elements
// of a filed model (every keyword, with the cases that catch real faults),
// attribute lines through the conversion tables, the round trips
// store -> NDF -> store (element by element) and NDF -> store -> NDF (line
// by line, every difference the format cannot avoid listed with its
// reason), and untrusted NDF files, each with its message, exit code and
// the store as it was.
#include "zvndf_run.h"

#include "kvm_model.h"
#include "ndf/tests/ndf_check.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

namespace {

using namespace zvndf_test;

// ---- NDF text -------------------------------------------------------------------

std::string Key(const std::string &k) {
  char b[16];
  snprintf(b, sizeof b, "%-10.10s", k.c_str());
  return b;
}
// A record line of reals (R1-R6, or a continuation line with "").
std::string R(const std::string &k, std::initializer_list<double> v) {
  std::string s = Key(k);
  bool first = true;
  for (double x : v) {
    char b[40];
    snprintf(b, sizeof b, first ? "%22.6E" : " %22.6E", x);
    s += b;
    first = false;
  }
  return s + "\n";
}
// A line of 5-column integers.
std::string I(const std::string &k, std::initializer_list<long> v) {
  std::string s = Key(k);
  for (long x : v) {
    char b[16];
    snprintf(b, sizeof b, "%5ld", x);
    s += b;
  }
  return s + "\n";
}
// The attribute line: colour, layer, show, line type, thickness, mark.
std::string A(long colour = 1, long layer = 0, long show = 1, long lt = 1, long th = 1, long mark = 0) {
  return I("", {colour, layer, show, lt, th, mark});
}
std::string Text(const std::string &t) {
  std::string s;
  size_t i = 0;
  for (; i + 120 <= t.size(); i += 120) s += Key("") + t.substr(i, 120) + "\n";
  return s + Key("") + t.substr(i) + "\n";
}
// The file's head naming the model and the others the file holds after
// it, and the model's header lines (six lines with no others).
std::string Head(const std::string &model = "T", const std::vector<std::string> &others = {}) {
  std::string names = "*DWGNAM(  1):  " + model + "\n";
  for (size_t i = 0; i < others.size(); i++) {
    char n[16];
    snprintf(n, sizeof n, "*DWGNAM(%3zu):  ", i + 2);
    names += n + others[i] + "\n";
  }
  return "ZELVAR\n*NDFVER      3.0   \n" + names + "FILENAME  " + model + "\nZVFILENAME" + model + "\n" +
         R("UNIT", {1.0});
}
// A detail block around records.
std::string Detail(long n, const std::string &body, const std::string &name = "D") {
  char l[64];
  snprintf(l, sizeof l, "          %5ld %-16.16s\n", n, name.c_str());
  return I("DETAIL", {n, 1}) + body + R("ENDDET", {0, 0, 0, 1}) + l;
}
std::string ViewBlock(long n, const std::string &body, double angle = 0, double scale = 1) {
  char l[64];
  snprintf(l, sizeof l, "VIEW      %5ld V     2    0\n", n);
  std::string s = l;
  for (int i = 0; i < 4; i++) s += R("", {1, 0, 0});
  s += R("", {0, 0, 0}) + R("", {cos(angle), sin(angle), scale}) + R("", {0, 0, 0, 0}) + body;
  snprintf(l, sizeof l, "ENDVIEW   %5ld V\n", n);
  return s + l + R("", {0, 0, 0, 0});
}

// Elements of a filed model other than the reader's own marks (the hidden
// dots and rectangles that carry a detail's or view's name or clip frame,
// and their internal attributes).
// An attribute element's number, owner and text (word 4: the owner-list
// index and the number; word 5: the text block).
long AttrNumber(const kvm::Element &a) { return a.Word(a.Word(4) + 1); }
long AttrOwner(const kvm::Element &a) { return a.Word(a.Word(a.Word(4)) + 1); }
std::string AttrText(const kvm::Element &a) { return a.Text(a.Word(5) + 4, a.Word(a.Word(5) + 3)); }

std::vector<kvm::Element> Own(const kvm::Model &m) {
  std::vector<long> marked;
  for (const kvm::Element &e : m.elements)
    if (e.itype == 1100 && AttrNumber(e) == 32766) marked.push_back(e.ptr), marked.push_back(AttrOwner(e));
  std::vector<kvm::Element> out;
  for (const kvm::Element &e : m.elements)
    if (std::find(marked.begin(), marked.end(), e.ptr) == marked.end()) out.push_back(e);
  return out;
}
std::vector<kvm::Element> OfType(const std::vector<kvm::Element> &v, long itype) {
  std::vector<kvm::Element> out;
  for (const kvm::Element &e : v)
    if (e.itype == itype) out.push_back(e);
  return out;
}

const char kReaderCfg[] =
    "ZV_NDF:\n  layertrans = \"YES\";\n  symboltrans = \"YES\";\n  attribtrans = \"YES\";\n"
    "  ndf_mapping = \"col\" \"1\" \"1\" \"1\",\n"
    "    \"col\" \"2\" \"2\" \"2\",\n"
    "    \"col\" \"3\" \"1\" \"3\",\n"
    "    \"col\" \"4\" \"1\" \"4\",\n"
    "    \"col\" \"5\" \"1\" \"5\",\n"
    "    \"col\" \"6\" \"1\" \"6\",\n"
    "    \"col\" \"7\" \"1\" \"7\",\n"
    "    \"lnt\" \"1\" \"1\" \"0\",\n"
    "    \"lnt\" \"2\" \"1\" \"1\",\n"
    "    \"lnt\" \"3\" \"1\" \"2\",\n"
    "    \"lnt\" \"4\" \"2\" \"7\",\n"
    "    \"lst\" \"2\" \"1\" \"1\",\n"
    "    \"lst\" \"4\" \"2\" \"10\";\n"
    "NDF_ZV:\n  layertrans = \"YES\";\n  symboltrans = \"YES\";\n  attribtrans = \"YES\";\n"
    "  symboldrive = \"S\";\n"
    "  ndf_mapping = \"col\" \"1\" \"1\" \"1\",\n"
    "    \"col\" \"2\" \"2\" \"2\",\n"
    "    \"col\" \"3\" \"1\" \"3\",\n"
    "    \"col\" \"4\" \"1\" \"4\",\n"
    "    \"col\" \"5\" \"1\" \"5\",\n"
    "    \"col\" \"6\" \"1\" \"6\",\n"
    "    \"col\" \"7\" \"1\" \"7\",\n"
    "    \"lnt\" \"1\" \"1\" \"0\",\n"
    "    \"lnt\" \"2\" \"1\" \"1\",\n"
    "    \"lnt\" \"3\" \"1\" \"2\",\n"
    "    \"lnt\" \"4\" \"2\" \"7\",\n"
    "    \"lst\" \"2\" \"1\" \"1\",\n"
    "    \"lst\" \"4\" \"2\" \"10\",\n"
    "    \"lst\" \"5\" \"1\" \"3\";\n";

class ZvndfReader : public Zvndf {
 protected:
  std::string store_;
  void SetUp() override {
    Zvndf::SetUp();
    Fresh("store");
    WriteFile(Path("rt.cfg"), kReaderCfg);
  }
  // An empty store with a symbol library: table 3 holds the golden
  // model's symbols 17 (a valve placing symbol 18) and 18.
  void Fresh(const std::string &name) {
    std::string cmd = "rm -rf '" + Path(name) + "' && mkdir -p '" + Path(name) + "/A/PROJ/DEMO' '" +
                      Path(name) + "/S/SYMB/SYMLIB' && cp '" ZV_SOURCE_DIR
                      "/programs/zvndf/tests/golden/symlib/TABLE_003.kvm' '" + Path(name) + "/S/SYMB/SYMLIB/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::map<std::string, const char *> Store(const std::string &name = "store") {
    store_ = Path(name);
    return {{"KAVRO_STORE", store_.c_str()}};
  }
  void Par(const std::string &file, const std::string &dir, const std::string &ndf,
           const std::vector<std::string> &models) {
    std::string p = "dir = \"" + dir + "\";\nconfig_file_name = \"rt.cfg\";\nlogfile = \"rt.log\";\n"
                    "overwrite = \"YES\";\ntrans_list = ";
    for (size_t i = 0; i < models.size(); i++)
      p += std::string(i ? ",\n  " : "") + "\"A\" \"PROJ\" \"DEMO\" \"" + models[i] + "\" \"" + ndf + "\"";
    WriteFile(Path(file), p + ";\n");
  }
  // Reads an NDF text into model T of the store.
  Outcome Read(const std::string &ndf, const std::string &model = "T") {
    WriteFile(Path("in.ndf"), ndf);
    Par("in.par", "input", "in.ndf", {model});
    return Run({"in.par"}, Store());
  }
  std::string ModelFile(const std::string &model = "T", const std::string &store = "store") {
    return ReadFile(Path(store + "/A/PROJ/DEMO/" + model + ".kvm"));
  }
  kvm::Model Filed(const std::string &model = "T") { return kvm::Parse(ModelFile(model)); }
  // The messages of each trip's input run of the last TwoTrips.
  std::vector<std::string> read_messages;
  // Two trips of model T: the first reads `ndf` (in.ndf) and writes
  // trip1.ndf, the second reads that and writes trip2.ndf.  The model each
  // trip filed.
  std::vector<std::string> TwoTrips(const std::string &ndf) {
    std::vector<std::string> filed;
    WriteFile(Path("in.ndf"), ndf);
    read_messages.clear();
    for (int trip = 1; trip <= 2; trip++) {
      Fresh("store");
      Par("in.par", "input", trip == 1 ? "in.ndf" : "trip1.ndf", {"T"});
      Outcome r = Run({"in.par"}, Store());
      EXPECT_EQ(r.code, 0) << r.merla;
      read_messages.push_back(r.merla);
      filed.push_back(ModelFile());
      Par("out.par", "output", "trip" + std::to_string(trip) + ".ndf", {"T"});
      r = Run({"out.par"}, Store());
      EXPECT_EQ(r.code, 0) << r.merla;
    }
    return filed;
  }
};

// ---- records into elements --------------------------------------------------------------

struct RecordCase {
  const char *name;
  std::string body;                   // records of the model (after UNIT)
  std::function<void(const std::vector<kvm::Element> &, const std::string &merla)> check;
  int code = 0;                       // 1: filed without records it could not make
};
std::ostream &operator<<(std::ostream &o, const RecordCase &c) { return o << c.name; }

std::string Points(int n, bool spline = false) {
  std::string s;
  for (int i = 0; i < n; i++)
    s += spline ? R("", {double(i), double(i % 7), 1, 0, 100}) : R("", {double(i), double(i % 7)});
  return s;
}

const double kPi = M_PI;

// The store speaks on standard error (a symbol missing from its table);
// the sanitizers must not.
void ExpectNoSanitizerReport(const std::string &err) {
  EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << err;
}

// A DIMENSION record of a kind up to its ENDDIM (8 lines), without its
// attribute line; `drawn`: header field 5, the store's explosion word
// (the output writes the parts after the record).
std::string Dimension(long kind, long drawn = 0) {
  return I("DIMENSION", {0, 2, kind, 0, drawn}) + (drawn ? R("", {50, -8, 0, 0}) : R("", {50, -8, 0})) +
         R("", {0, 0, 100, 0}) + R("", {1, 0}) +
         I("", {6, 6, 0}) + Text("100.00") +
         "                    3.175000E+00           0.000000E+00           0.000000E+00     0    0    1    1\n" +
         "ENDDIM\n";
}

std::vector<RecordCase> RecordCases() {
  using E = std::vector<kvm::Element>;
  std::vector<RecordCase> c;
  c.push_back({"Point", R("POINT", {1, 2}) + A(3), [](const E &e, const std::string &) {
                 auto p = OfType(e, 100);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2), a = p[0].Word(1);
                 EXPECT_EQ(p[0].Real(k), 1.0f);
                 EXPECT_EQ(p[0].Real(k + 1), 2.0f);
                 EXPECT_EQ(p[0].Word(a + 2), 3);          // CATIA colour 3 -> Kavro 3
               }});
  c.push_back({"Line", R("LINE", {0, 0, 4, 5}) + A(1, 0, 1, 2, 1), [](const E &e, const std::string &) {
                 auto p = OfType(e, 200);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2), a = p[0].Word(1);
                 EXPECT_EQ(p[0].Real(k + 3), 5.0f);
                 EXPECT_EQ(p[0].Word(a), 1);              // line type 2 -> index 1, code 1
               }});
  c.push_back({"CircleRunsFrom0To360", R("CIRCLE", {1, 1, 2}) + A(), [](const E &e, const std::string &) {
                 auto p = OfType(e, 300);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_EQ(p[0].Real(k + 2), 2.0f);
                 EXPECT_EQ(p[0].Real(k + 3), 0.0f);
                 EXPECT_NEAR(p[0].Real(k + 4), 2 * kPi, 1e-6);
               }});
  c.push_back({"ArcClosingOnItsStartIsAFullCircle",
               R("ARC", {0, 0}) + R("", {2, 0}) + R("", {2, 0}) + A(), [](const E &e, const std::string &) {
                 auto p = OfType(e, 300);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_NEAR(p[0].Real(k + 4) - p[0].Real(k + 3), 2 * kPi, 1e-6);
               }});
  c.push_back({"QuarterArc", R("ARC", {0, 0}) + R("", {0, 3}) + R("", {-3, 0}) + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 300);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_EQ(p[0].Real(k + 2), 3.0f);
                 EXPECT_NEAR(p[0].Real(k + 3), kPi / 2, 1e-6);
                 EXPECT_NEAR(p[0].Real(k + 4), kPi, 1e-6);
               }});
  c.push_back({"EllipseAt270IsTurnedTo-90",
               R("ELLIPSE", {0, 0}) + R("", {0, -10}) + R("", {0, -10}) + R("", {20, 10, 270}) + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 400);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_NEAR(p[0].Real(k + 4), -kPi / 2, 1e-6);
                 EXPECT_NEAR(p[0].Real(k + 6) - p[0].Real(k + 5), 2 * kPi, 1e-5);   // full
               }});
  c.push_back({"LinSplineOf201PointsIsTwoElements", I("LIN_SPLINE", {201}) + Points(201) + A(),
               [](const E &e, const std::string &m) {
                 auto p = OfType(e, 540);
                 ASSERT_EQ(p.size(), 2u);
                 EXPECT_EQ(p[0].Word(p[0].Word(2)), 200);
                 EXPECT_EQ(p[1].Word(p[1].Word(2)), 2);
                 long k = p[1].Word(2);
                 EXPECT_EQ(p[1].Real(k + 7), 199.0f);     // it starts at point 200
                 EXPECT_TRUE(Has(m, "WARNING (500020)")) << m;
               }});
  c.push_back({"LinSplineOf1PointIsLeftOut", I("LIN_SPLINE", {1}) + Points(1) + A() + R("POINT", {1, 1}) + A(),
               [](const E &e, const std::string &m) {
                 EXPECT_TRUE(OfType(e, 540).empty());
                 EXPECT_TRUE(Has(m, "Not enough (1) definition points for LINEARSPLINE")) << m;
                 EXPECT_FALSE(Has(m, "500040"));
               }});
  c.push_back({"MultilineOf400IsOne", I("MULTILINE", {400}) + Points(400) + A(),
               [](const E &e, const std::string &) { EXPECT_EQ(OfType(e, 210).size(), 1u); }});
  c.push_back({"MultilineOf401IsTwo", I("MULTILINE", {401}) + Points(401) + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 210);
                 ASSERT_EQ(p.size(), 2u);
                 EXPECT_EQ(p[0].Word(p[0].Word(2)), 400);
                 EXPECT_EQ(p[1].Word(p[1].Word(2)), 2);
               }});
  c.push_back({"SplineOfMode3IsMadeAsMode1",
               "SPLINE        3    3    1    3          0.000000E+00           1.000000E+00    0           0.000000E+00\n" +
                   Points(3, true) + A(),
               [](const E &e, const std::string &m) {
                 auto p = OfType(e, 500);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_EQ(p[0].Word(k + 2), 3);
                 EXPECT_EQ(p[0].Real(k + 8 + 5), 1.0f);   // second point's x
                 EXPECT_TRUE(Has(m, "Unknown type for SPLINE, default used !")) << m;
               }});
  c.push_back({"SplineOver200PointsIsPieces",
               "SPLINE        1  250    1  250          0.000000E+00           1.000000E+00    0           0.000000E+00\n" +
                   Points(250, true) + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 500);
                 ASSERT_EQ(p.size(), 2u);
                 EXPECT_EQ(p[0].Word(p[0].Word(2) + 2), 200);
                 EXPECT_EQ(p[1].Word(p[1].Word(2) + 2), 51);
               }});
  c.push_back({"Dot", R("DOT", {1, 1}) + R("", {0.5}).substr(0, 32) + "     1\n" + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 1200);
                 ASSERT_EQ(p.size(), 1u);
                 EXPECT_EQ(p[0].Real(p[0].Word(2) + 2), 0.5f);
                 EXPECT_EQ(p[0].Word(p[0].Word(2) + 3), 1);
               }});
  c.push_back({"RectangleOfHalfSizes", R("RECTANGLE", {5, 5}) + R("", {2, 1}).substr(0, 55) + "     0\n" + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 1210);
                 ASSERT_EQ(p.size(), 1u);
                 EXPECT_EQ(p[0].Real(p[0].Word(2) + 2), 4.0f);
                 EXPECT_EQ(p[0].Real(p[0].Word(2) + 3), 2.0f);
               }});
  c.push_back({"TriangleToItsApex", R("TRIANGLE", {0, 0}) + R("", {0, 3}).substr(0, 55) + "     1\n" + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 1220);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_EQ(p[0].Real(k + 2), 3.0f);
                 EXPECT_NEAR(p[0].Real(k + 3), kPi / 2, 1e-6);
               }});
  c.push_back({"Rivet", R("RIVET", {1, 1}) + R("", {0, -1, 2}) + A(), [](const E &e, const std::string &) {
                 auto p = OfType(e, 1230);
                 ASSERT_EQ(p.size(), 1u);
                 EXPECT_EQ(p[0].Real(p[0].Word(2) + 2), 2.0f);
                 EXPECT_NEAR(p[0].Real(p[0].Word(2) + 3), -kPi / 2, 1e-6);
               }});
  c.push_back({"SectionArrowTakesItsLength", R("SARROW", {0, 0, 3, 4}) + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 1240);
                 ASSERT_EQ(p.size(), 1u);
                 EXPECT_EQ(p[0].Real(p[0].Word(2) + 2), 5.0f);
               }});
  c.push_back({"Arrow", R("ARROW", {0, 0, 3, 4}) + A(), [](const E &e, const std::string &) {
                 auto p = OfType(e, 1500);
                 ASSERT_EQ(p.size(), 1u);
                 EXPECT_EQ(p[0].Real(p[0].Word(2) + 2), 3.0f);
               }});
  c.push_back({"Delta", R("DELTA", {1, 2}) + "              1 X\n" + A(), [](const E &e, const std::string &) {
                 auto p = OfType(e, 1510);
                 ASSERT_EQ(p.size(), 1u);
                 long t = p[0].Word(5);
                 EXPECT_EQ(p[0].Word(t + 3), 1);
                 EXPECT_EQ(p[0].Text(t + 4, 1), "X");
               }});
  c.push_back({"Axis", "AXSD      F           0.000000E+00           1.000000E+00          -1.000000E+00           0.000000E+00\n" +
                           R("", {7, 8}),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 950);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_EQ(p[0].Real(k), 7.0f);
                 EXPECT_NEAR(p[0].Real(k + 2), kPi / 2, 1e-6);
               }});
  {
    std::string fill = "AREAFILL  ANSI31     60    0\n" + R("", {2, 1, 30, 0, 0});
    for (int i = 0; i < 60; i++) fill += I("", {3}) + R("", {0, 0}) + R("", {1, 0}) + R("", {1, double(i + 1)});
    c.push_back({"AreaFillOf60PolygonsKeeps50", fill + A(), [](const E &e, const std::string &m) {
                   auto p = OfType(e, 1600);
                   ASSERT_EQ(p.size(), 1u);
                   long k = p[0].Word(2);
                   EXPECT_EQ(p[0].Word(k + 1), 50);
                   EXPECT_TRUE(Has(m, "Too many polygons (60) in AREAFILL element,\n         Only first 50 polygons accepted")) << m;
                 }});
  }
  c.push_back({"HatchIsAnAreaFillTurnedBack45Degrees",
               "HATCH     HATCH       1    0\n" + R("", {2, 1, 90, 0, 0}) + I("", {3}) + R("", {0, 0}) +
                   R("", {1, 0}) + R("", {1, 1}) + A(),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 1600);
                 ASSERT_EQ(p.size(), 1u);
                 long h = p[0].Word(4);
                 EXPECT_EQ(p[0].Text(h, 6), "HATCH ");
                 EXPECT_NEAR(p[0].Real(h + 7), kPi / 4, 1e-6);
               }});
  c.push_back({"MultiArrow", I("MARROW", {2}) + R("", {0, 0, 1, 1}) + R("", {2, 2, 3, 3}) + A(4),
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 1502);
                 ASSERT_EQ(p.size(), 1u);
                 long k = p[0].Word(2);
                 EXPECT_EQ(p[0].Word(k), 2);
                 EXPECT_EQ(p[0].Real(k + 9), 3.0f);
                 EXPECT_EQ(p[0].Word(p[0].Word(1) + 2), 4);
               }});
  c.push_back({"MissingSymbolWithMark2ReadsItsMembers",
               I("SYMBOL", {3, 99}) + R("", {10, 10}) + R("", {1, 0}) +
                   "                    1.000000E+00     0    0\n" + A(1, 0, 1, 1, 1, 2) +
                   R("LINE", {9, 10, 11, 10}) + A() + "ENDEXP    \n",
               [](const E &e, const std::string &m) {
                 EXPECT_TRUE(OfType(e, 1060).empty());
                 EXPECT_EQ(OfType(e, 200).size(), 1u);
                 EXPECT_TRUE(Has(m, "SYMBOL Number 99 In Table Number 3 does not exist!")) << m;
                 EXPECT_TRUE(Has(m, "Exploded data used instead")) << m;
               }});
  c.push_back({"SymbolOfTheLibrary",
               I("SYMBOL", {3, 17}) + R("", {10, 10}) + R("", {0, 1}) +
                   "                    2.000000E+00     0    0\n" + A(),
               [](const E &e, const std::string &) {
                 // The instance, and the instance of symbol 18 it places.
                 auto p = OfType(e, 1060);
                 ASSERT_EQ(p.size(), 2u);
                 if (p[0].Word(p[0].Word(4) + 1) != 17) std::swap(p[0], p[1]);
                 EXPECT_EQ(p[0].Word(p[0].Word(4) + 1), 17);
                 long k = p[0].Word(2);
                 EXPECT_NEAR(p[0].Real(k + 2), kPi / 2, 1e-6);
                 EXPECT_EQ(p[0].Real(k + 3), 2.0f);
               }});
  c.push_back({"SymbolScaleMinus1Is1AndScale0Stays",
               I("SYMBOL", {3, 17}) + R("", {10, 10}) + R("", {1, 0}) +
                   "                   -1.000000E+00     0    0\n" + A() + I("SYMBOL", {3, 17}) + R("", {20, 10}) +
                   R("", {1, 0}) + "                    0.000000E+00     0    0\n" + A(),
               [](const E &e, const std::string &m) {
                 std::vector<float> scales;
                 for (const kvm::Element &p : OfType(e, 1060))
                   if (p.Word(p.Word(4) + 1) == 17) scales.push_back((float)p.Real(p.Word(2) + 3));
                 EXPECT_EQ(scales, (std::vector<float>{1.0f, 0.0f}));
                 EXPECT_TRUE(Has(m, "Illegal SYMBOL scale=-1.000000, 1.000000 used!")) << m;
               }});
  {
    std::string t240(240, 'A'), t241(241, 'B');
    auto text = [](const std::string &t) {
      char l[80];
      snprintf(l, sizeof l, "          %5zu    0    0    0    0    0    0 DSSD\n", t.size());
      return R("TEXT", {1, 2, 0, 5}) + l + R("", {3.5, 3, 3.5, 0});
    };
    // 240 characters: exactly two text lines (the writer's empty third is
    // taken too); 241: three.
    c.push_back({"TextOf240And241Characters",
                 text(t240) + Key("") + t240.substr(0, 120) + "\n" + Key("") + t240.substr(120) + "\n" + A() +
                     text(t241) + Text(t241) + A() + text(t240) + Text(t240) + A(),
                 [](const E &e, const std::string &m) {
                   auto p = OfType(e, 1400);
                   ASSERT_EQ(p.size(), 3u) << m;
                   long sizes[3] = {240, 241, 240};
                   for (int i = 0; i < 3; i++) {
                     long t = p[(size_t)i].Word(5);
                     EXPECT_EQ(p[(size_t)i].Word(t + 3), sizes[i]);
                   }
                   EXPECT_EQ(p[1].Text(p[1].Word(5) + 4, 241), std::string(241, 'B'));
                 }});
    // Double-byte: ESC ESC and the lead byte 0x81, then two characters.
    std::string dbcs = "\x1b\x1b!(\"#$%";
    c.push_back({"DoubleByteText", text(dbcs) + Text(dbcs) + A(), [](const E &e, const std::string &m) {
                   auto p = OfType(e, 1400);
                   ASSERT_EQ(p.size(), 1u) << m;
                   long t = p[0].Word(5);
                   EXPECT_EQ(p[0].Word(t + 2), 2);
                   EXPECT_EQ(p[0].Word(t + 3), 4);
                 }});
  }
  {
    std::string note = I("NOTE", {25, 1, 1, 1});
    for (int i = 0; i < 25; i++) note += "                    1.000000E+00           1.000000E+00     1\n";
    note += R("", {5, 5, 10, 5}) + R("TEXT", {12, 5, 0, 4}) +
            "              1    1    1    3    0    1    1\n" + R("", {3, 2.5, 3, 0}) + Text("N") + A();
    c.push_back({"NoteWith25ArrowsMakes20", note, [](const E &e, const std::string &m) {
                   EXPECT_EQ(OfType(e, 1500).size(), 20u);
                   EXPECT_TRUE(Has(m, "Number of arrows (25) in NOTE is out of range\n         20 used !")) << m;
                 }});
    std::string one = I("NOTE", {1, 1, 1, 1}) + "                    0.000000E+00           0.000000E+00     1\n" +
                      R("", {5, 5, 10, 5}) + R("TEXT", {12, 5, 0, 4}) +
                      "              2    2    1    3    0    1    1\n" + R("", {3, 2.5, 3, 0}) + Text("N2") + A();
    c.push_back({"NoteWithText", one, [](const E &e, const std::string &) {
                   auto p = OfType(e, 1500);
                   ASSERT_EQ(p.size(), 1u);
                   EXPECT_TRUE(OfType(e, 1400).empty());
                   long k = p[0].Word(2), t = p[0].Word(5);
                   EXPECT_EQ(p[0].Real(k + 2), 5.0f);       // the leader's left end
                   EXPECT_EQ(p[0].Real(t), 12.0f);          // the text where its line put it
                   EXPECT_EQ(p[0].Text(t + 4, 2), "N2");
                 }});
  }
  auto dim = [](long kind) { return Dimension(kind) + A(3); };
  c.push_back({"DimensionKind9IsHorizontal", dim(9), [](const E &e, const std::string &m) {
                 auto p = OfType(e, 1300);
                 ASSERT_EQ(p.size(), 1u) << m;
                 long k = p[0].Word(2);
                 EXPECT_EQ(p[0].Real(k + 6), 100.0f);
                 EXPECT_EQ(p[0].Real(p[0].Word(5)), 50.0f);
               }});
  c.push_back({"DimensionKinds10And12AreVerticalAndParallel", dim(10) + dim(12),
               [](const E &e, const std::string &m) {
                 EXPECT_EQ(OfType(e, 1301).size(), 1u) << m;
                 EXPECT_EQ(OfType(e, 1302).size(), 1u) << m;
               }});
  // A dimension's parts: the elements its five lists name.
  auto parts = [](const kvm::Element &d) {
    std::vector<long> v;
    const long lists = d.Word(4);
    for (int i = 0; i < 5; i++)
      for (long j = 0; j < d.Word(lists + 2 + 2 * i); j++) v.push_back(d.Word(d.Word(lists + 3 + 2 * i) + j));
    return v;
  };
  // Members announced (mark 1) and none given, closed by its ENDEXP or by
  // the end of the model: its text is its one part, as without the mark.
  for (const char *end : {"ENDEXP    \n", ""})
    c.push_back({*end ? "DimensionWithTheMembersMarkAndNoMembersDrawsItsText"
                      : "DimensionWithTheMembersMarkAndNoMembersOrEndexpDrawsItsText",
                 Dimension(1) + A(3, 0, 1, 1, 1, 1) + end, [parts](const E &e, const std::string &m) {
                   auto d = OfType(e, 1300);
                   ASSERT_EQ(d.size(), 1u) << m;
                   auto texts = OfType(e, 1400);
                   ASSERT_EQ(texts.size(), 1u) << m;
                   EXPECT_EQ(parts(d[0]), std::vector<long>{texts[0].ptr});
                   EXPECT_EQ(texts[0].Text(texts[0].Word(5) + 4, 6), "100.00");
                 }});
  // The dimension ends at its ENDEXP: the element after it is no part.
  c.push_back({"ElementAfterADimensionsEndexpIsNoPartOfIt",
               Dimension(1) + A(3, 0, 1, 1, 1, 1) + R("LINE", {0, -8, 100, -8}) + A() + "ENDEXP    \n" +
                   R("CIRCLE", {5, 5, 1}) + A(),
               [parts](const E &e, const std::string &m) {
                 auto d = OfType(e, 1300);
                 ASSERT_EQ(d.size(), 1u) << m;
                 auto lines = OfType(e, 200);
                 ASSERT_EQ(lines.size(), 1u) << m;
                 EXPECT_EQ(parts(d[0]), std::vector<long>{lines[0].ptr});
                 EXPECT_EQ(OfType(e, 300).size(), 1u);
               }});
  c.push_back({"DimensionKind999MakesNothing", dim(999) + R("LINE", {0, 0, 1, 1}) + A(),
               [](const E &e, const std::string &m) {
                 EXPECT_TRUE(OfType(e, 1300).empty());
                 EXPECT_EQ(OfType(e, 200).size(), 1u);
                 EXPECT_FALSE(Has(m, "511005")) << m;
               }});
  c.push_back({"DimensionWithoutEnddim",
               I("DIMENSION", {0, 2, 1, 0, 0}) + R("", {50, -8, 0}) + R("", {0, 0, 100, 0}) + R("", {1, 0}) +
                   I("", {6, 6, 0}) + Text("100.00") +
                   "                    3.175000E+00           0.000000E+00           0.000000E+00     0    0    1    1\n" +
                   A(3),
               [](const E &e, const std::string &m) {
                 EXPECT_EQ(OfType(e, 1300).size(), 1u);
                 EXPECT_TRUE(Has(m, "End of dimension element not found in NDF-file")) << m;
               }});
  c.push_back({"AttributeOfTheElementBefore",
               R("LINE", {0, 0, 1, 1}) + A() + I("ATTRIBUTE", {3, 6}) + Key("") + "FLANGE\n",
               [](const E &e, const std::string &) {
                 auto p = OfType(e, 1100);
                 ASSERT_EQ(p.size(), 1u);
                 EXPECT_EQ(p[0].Word(16), 3);
                 EXPECT_EQ(p[0].Text(29, 6), "FLANGE");
               }});
  // After a record that made no element (a ditto of a missing detail).
  c.push_back({"AttributeWithoutOwner",
               R("DITTO", {5, 5}) + R("", {6, 5}) + "              7           1.000000E+00     0\n" + A() +
                   I("ATTRIBUTE", {3, 6}) + Key("") + "FLANGE\n" + R("POINT", {1, 1}) + A(),
               [](const E &e, const std::string &m) {
                 EXPECT_TRUE(OfType(e, 1100).empty());
                 EXPECT_TRUE(Has(m, "Unable to create element ATTRIBUTE, itype=1100\n         Return code=1001")) << m;
               }});
  c.push_back({"ViewMinus1IsSkipped", ViewBlock(-1, R("LINE", {0, 0, 1, 1}) + A()) + R("POINT", {1, 1}) + A(),
               [](const E &e, const std::string &m) {
                 EXPECT_TRUE(OfType(e, 200).empty());
                 EXPECT_EQ(OfType(e, 100).size(), 1u);
                 EXPECT_TRUE(Has(m, "Illegal VIEW number: -1")) << m;
               },
               1});
  // The file's view 255 is the store's 256th, its last; 256 is past it.
  c.push_back({"View255IsTheStoresLast", ViewBlock(255, R("LINE", {0, 0, 1, 1}) + A()),
               [](const E &e, const std::string &m) {
                 auto p = OfType(e, 200);
                 ASSERT_EQ(p.size(), 1u) << m;
                 EXPECT_EQ(p[0].subpart, 256);
               }});
  c.push_back({"View256IsIllegal", ViewBlock(256, R("LINE", {0, 0, 1, 1}) + A()) + R("POINT", {1, 1}) + A(),
               [](const E &e, const std::string &m) {
                 EXPECT_TRUE(OfType(e, 200).empty());
                 EXPECT_EQ(OfType(e, 100).size(), 1u);
                 EXPECT_TRUE(Has(m, "Illegal VIEW number: 256\n         View skipped !\n         NDF file in.ndf, line 7\n"))
                     << m;
               },
               1});
  c.push_back({"DittoOfALaterDetail",
               Detail(1, R("DITTO", {5, 5}) + R("", {6, 5}) + "              2           1.000000E+00     0\n" + A()) +
                   Detail(2, R("LINE", {0, 0, 1, 0}) + A()),
               [](const E &e, const std::string &m) {
                 auto p = OfType(e, 1050);
                 ASSERT_EQ(p.size(), 1u) << m;
                 EXPECT_EQ(p[0].Word(p[0].Word(4)), -2);
                 // Written relative to detail 2's direction (pi/2 by default).
                 EXPECT_NEAR(p[0].Real(p[0].Word(2) + 2), kPi / 2, 1e-6);
               }});
  c.push_back({"UnknownKeywordOncePerKeyword", R("BLOB", {1}) + R("BLOB", {2}) + R("POINT", {1, 1}) + A(),
               [](const E &e, const std::string &m) {
                 EXPECT_EQ(OfType(e, 100).size(), 1u);
                 size_t first = m.find("Unknown record BLOB ignored");
                 ASSERT_NE(first, std::string::npos) << m;
                 EXPECT_EQ(m.find("Unknown record BLOB", first + 1), std::string::npos);
                 EXPECT_TRUE(Has(m, "NDF file in.ndf, line 7")) << m;
               }});
  return c;
}

class ZvndfRecord : public ZvndfReader, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ZvndfRecord, MakesItsElements) {
  const RecordCase &c = GetParam();
  Outcome r = Read(Head() + c.body + "END\n");
  EXPECT_EQ(r.code, c.code) << r.merla;
  ExpectNoSanitizerReport(r.err);
  kvm::Model m = Filed();
  c.check(Own(m), r.merla);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvndfRecord, ::testing::ValuesIn(RecordCases()),
                         [](const ::testing::TestParamInfo<RecordCase> &i) {
                           std::string n = i.param.name;
                           for (char &ch : n)
                             if (!isalnum((unsigned char)ch)) ch = '_';
                           return n;
                         });

// ---- attribute lines through the conversion tables -------------------------------------------

TEST_F(ZvndfReader, AttributeLinesSetColourLineTypeStyleAndLayers) {
  // colour, layer, show, line type, thickness:
  //   CATIA colour 2 (thickness 2 by colour off) -> 2; line type 4 thickness
  //   2 -> line type index 7 (code 100); line type 5 (an "lst" row) -> style
  //   3; a line type without a row (9) -> continuous; hidden; layers 5 and 6.
  std::string body = R("LINE", {0, 0, 1, 0}) + A(2, 5, 1, 4, 2) + R("LINE", {0, 1, 1, 1}) + A(3, 5, 0, 5, 1) +
                     R("LINE", {0, 2, 1, 2}) + A(200, 6, 1, 9, 1) + R("LINE", {0, 3, 1, 3}) + A(1, 999, 1, 1, 1);
  Outcome r = Read(Head() + body + "END\n");
  ASSERT_EQ(r.code, 0) << r.merla;
  kvm::Model m = Filed();
  auto lines = OfType(m.elements, 200);
  ASSERT_EQ(lines.size(), 4u);
  struct Want {
    long colour, code;
    const char *style;
    long show;
  } want[4] = {{2, 100, "SLD ", 1}, {3, 0, "DSH3", 0}, {0, 0, "SLD ", 1}, {1, 0, "SLD ", 1}};
  for (int i = 0; i < 4; i++) {
    long a = lines[(size_t)i].Word(1);
    EXPECT_EQ(lines[(size_t)i].Word(a + 2), want[i].colour) << i;
    EXPECT_EQ(lines[(size_t)i].Word(a), want[i].code) << i;
    EXPECT_EQ(lines[(size_t)i].Text(a + 3, 4), want[i].style) << i;
    EXPECT_EQ(lines[(size_t)i].show, want[i].show) << i;
  }
  // Two layer sets: LAYER_005 with the first two lines, LAYER_006 with the
  // third; layer 999 is no layer.
  auto sets = OfType(m.elements, 1000);
  ASSERT_EQ(sets.size(), 2u);
  std::map<std::string, size_t> members;
  for (const kvm::Element &s : sets) members[s.Text(11, 9)] = m.sets[s.ptr].size();
  EXPECT_EQ(members["LAYER_005"], 2u);
  EXPECT_EQ(members["LAYER_006"], 1u);
}

// ---- round trips -----------------------------------------------------------------------

std::vector<std::string> Lines(const std::string &t) {
  std::vector<std::string> v;
  std::istringstream in(t);
  std::string l;
  while (std::getline(in, l)) v.push_back(l);
  return v;
}
std::string Join(const std::vector<std::string> &v) {
  std::string s;
  for (const std::string &l : v) s += l + "\n";
  return s;
}
bool Starts(const std::string &l, const char *k) { return l.compare(0, strlen(k), k) == 0; }
// The lines of a text that start with k.
size_t Starting(const std::string &t, const char *k) {
  const std::vector<std::string> v = Lines(t);
  return (size_t)std::count_if(v.begin(), v.end(), [&](const std::string &l) { return Starts(l, k); });
}
long Field(const std::string &l, int i) {
  std::istringstream in(l.substr(10));
  long v = 0;
  for (int k = 0; k <= i; k++) in >> v;
  return v;
}

// Two lines of reals as the file writes them ("%E" with seven digits):
// the same count, each pair within one unit of its seventh digit.
bool WithinSeventhDigit(const std::string &x, const std::string &y) {
  std::istringstream a(x), b(y);
  double p = 0, q = 0;
  int n = 0;
  while (a >> p) {
    if (!(b >> q)) return false;
    int e = p == 0 ? 0 : (int)std::floor(std::log10(std::fabs(p)));
    if (std::fabs(p - q) > 1.0000001 * std::pow(10.0, e - 6)) return false;
    n++;
  }
  return n > 0 && !(b >> q);
}

// A difference the format cannot avoid, made away in both files alike.
struct Known {
  const char *reason;
  std::function<std::vector<std::string>(const std::vector<std::string> &)> apply;   // to both
  std::function<void(std::vector<std::string> &, std::vector<std::string> &)> pair = nullptr;  // or to the pair
};

std::vector<Known> KnownDifferences() {
  std::vector<Known> k;
  k.push_back({"the principal view (view 0 of the file) is named PV in the store",
               [](std::vector<std::string> v) {
                 for (std::string &l : v)
                   if (Starts(l, "VIEW          0 ")) l.replace(16, 2, "PV");
                 return v;
               }});
  k.push_back({"ELLIPSE end points are recomputed from the angles: within one unit of their 7th "
               "digit of the points written, they count as the same",
               nullptr, [](std::vector<std::string> &a, std::vector<std::string> &b) {
                 for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i++) {
                   if (!Starts(a[i], "ELLIPSE") || a[i] != b[i]) continue;
                   for (size_t j = i + 1; j <= i + 2; j++)
                     if (WithinSeventhDigit(a[j], b[j])) b[j] = a[j];
                 }
               }});
  k.push_back({"a dimension comes back with its exploded members as its parts, which keep its text "
               "height, width and slant; they are plain lines, which carry no end conditions, so the "
               "writer takes those from the model's defaults, and line 4 from its angle",
               [](std::vector<std::string> v) {
                 std::vector<std::string> out;
                 for (size_t i = 0; i < v.size(); i++) {
                   if (!Starts(v[i], "DIMENSION") || Field(v[i], 2) == 999) {
                     out.push_back(v[i]);
                     continue;
                   }
                   size_t end = i;
                   while (end < v.size() && !Starts(v[end], "ENDDIM")) end++;
                   if (end + 1 >= v.size()) break;
                   for (size_t j = i; j <= end + 1; j++) out.push_back(v[j]);
                   std::string &params = out[out.size() - 2 - 1];   // line 6: its end conditions
                   params = params.substr(0, 66) + " (ends)";
                   if (Field(v[i], 2) <= 4) out[out.size() - (end - i) + 1] = "(direction)";   // line 4
                   i = end + 1;
                 }
                 return out;
               }});
  k.push_back({"line type and thickness 0 are read as 1", [](std::vector<std::string> v) {
                 for (size_t i = 1; i < v.size(); i++)
                   if (v[i].size() == 40 && Starts(v[i], "          ") && v[i].find('.') == std::string::npos &&
                       v[i].compare(25, 10, "    0    0") == 0)
                     v[i].replace(25, 10, "    1    1");
                 return v;
               }});
  k.push_back({"a NOTE's side and leader end are rebuilt from its leader's ends (the writer may clip "
               "the leader to nothing in a turned view)",
               [](std::vector<std::string> v) {
                 for (size_t i = 0; i + 2 < v.size(); i++)
                   if (Starts(v[i], "NOTE")) v[i + 1] = v[i + 2] = "(leader)";
                 return v;
               }});
  k.push_back({"a special dimension (kind 999) is read as its members, which are then written with "
               "the other elements, before the dimensions",
               nullptr, [](std::vector<std::string> &a, std::vector<std::string> &b) {
                 for (size_t i = 0; i < a.size(); i++) {
                   if (!Starts(a[i], "DIMENSION") || Field(a[i], 2) != 999) continue;
                   size_t end = i + 3;
                   while (end < a.size() && !Starts(a[end], "ENDEXP")) end++;
                   std::vector<std::string> members(a.begin() + (long)i + 3, a.begin() + (long)end);
                   a.erase(a.begin() + (long)i, a.begin() + (long)std::min(end + 1, a.size()));
                   auto at = std::search(b.begin(), b.end(), members.begin(), members.end());
                   if (at != b.end() && !members.empty()) b.erase(at, at + (long)members.size());
                   i--;
                 }
               }});
  return k;
}

TEST_F(ZvndfReader, NdfWrittenByTheWriterReadAndWrittenAgain) {
  const std::string golden = ZV_SOURCE_DIR "/programs/zvndf/tests/golden/golden.ndf";
  WriteFile(Path("first.ndf"), ReadFile(golden));
  const std::vector<std::string> models = {"GOLDEN", "MISSING", "EMPTY", "ABCDEFGHIJKLMNOP$Q"};
  // NDF -> store -> NDF, twice.
  for (const char *step : {"first", "second"}) {
    std::string in = std::string(step) + ".ndf", out = step == std::string("first") ? "second.ndf" : "third.ndf";
    Fresh("store");
    Par("in.par", "input", in, models);
    Outcome r = Run({"in.par"}, Store());
    EXPECT_EQ(r.code, 1) << step << r.merla;                 // MISSING is not in the file
    EXPECT_TRUE(Has(r.merla, "Model MISSING of the translation list is not in NDF file")) << r.merla;
    EXPECT_FALSE(Has(r.merla, "500040")) << r.merla;
    ExpectNoSanitizerReport(r.err);
    Par("out.par", "output", out, models);
    r = Run({"out.par"}, Store());
    EXPECT_EQ(r.code, 1);                                    // MISSING is not there
    EXPECT_TRUE(Has(r.merla, "Unable to open model: MISSING")) << r.merla;
  }
  std::string first = ReadFile(Path("first.ndf")), second = ReadFile(Path("second.ndf"));
  // Once read, a file is written back unchanged.
  EXPECT_EQ(ReadFile(Path("third.ndf")), second);
  // Against the writer's own file, only the differences listed.
  std::vector<std::string> a = Lines(first), b = Lines(second);
  for (const Known &k : KnownDifferences()) {
    if (k.pair) {
      k.pair(a, b);
    } else {
      a = k.apply(a);
      b = k.apply(b);
    }
  }
  EXPECT_EQ(Join(a), Join(b));
  EXPECT_GT(a.size(), 200u);
}

// Elements of one subpart of a model as what the NDF file carries of them:
// a key (item type, texts, integers) and the reals.
struct Item {
  std::string key;
  std::vector<double> v;
  bool operator<(const Item &o) const { return key != o.key ? key < o.key : v < o.v; }
};
std::ostream &operator<<(std::ostream &o, const Item &i) {
  o << i.key;
  for (double x : i.v) o << " " << x;
  return o;
}

std::vector<Item> Carried(const kvm::Model &m, long subpart) {
  std::vector<Item> out;
  for (const kvm::Element &e : Own(m)) {
    if (e.subpart != subpart) continue;
    long k = e.Word(2), a = e.Word(1);
    Item it;
    auto reals = [&](long from, long n) {
      for (long i = 0; i < n; i++) it.v.push_back(e.Real(from + i));
    };
    it.key = std::to_string(e.itype) + " colour " + std::to_string(e.Word(a + 2)) + " show " +
             std::to_string(e.show);
    switch (e.itype) {
      case 100: reals(k, 2); break;
      case 200: reals(k, 4); break;
      case 210: reals(k + 2, 2 * e.Word(k)); break;
      case 300: reals(k, 5); break;
      case 400: reals(k, 5); break;
      case 540: {
        long n = e.Word(k), s = e.Word(k + 2), f = e.Word(k + 3);
        if (s >= 1 && f >= s && f < n) reals(k + 5 + 2 * s, 2 * (f - s + 2));   // the part written
        else reals(k + 7, 2 * n);
        break;
      }
      case 500:
        it.key += " of " + std::to_string(e.Word(k + 2));
        reals(k + 8, 5 * e.Word(k + 2));
        break;
      case 1200: case 1230: reals(k, 4); break;
      case 1210: reals(k, 4); break;
      case 1220: {
        // The apex, as the file gives it.
        double q = e.Real(k + 3) - (e.Word(k + 5) == 1 ? kPi / 3 : 0.0);
        reals(k, 2);
        it.v.push_back(e.Real(k) + e.Real(k + 2) * cos(q));
        it.v.push_back(e.Real(k + 1) + e.Real(k + 2) * sin(q));
        it.key += " fill " + std::to_string(e.Word(k + 4));
        break;
      }
      case 1240: reals(k + 2, 1); reals(k + 4, 1); reals(k + 6, 2); break;
      case 1050: reals(k, 4); it.key += " of " + std::to_string(e.Word(e.Word(4))); break;
      case 1060:
        reals(k, 4);
        it.key += " " + std::to_string(e.Word(e.Word(4))) + "/" + std::to_string(e.Word(e.Word(4) + 1));
        break;
      case 1400: {
        long t = e.Word(5);
        it.key += " " + e.Text(t + 4, e.Word(t + 3));
        reals(t, 2);
        reals(e.Word(6), 4);
        break;
      }
      case 1510: it.key += " " + e.Text(e.Word(5) + 4, e.Word(e.Word(5) + 3)); reals(k, 2); break;
      case 1502: reals(k + 2, 4 * e.Word(k)); break;
      case 1600: {
        long h = e.Word(4);
        it.key += " " + e.Text(h, 6);
        reals(h + 5, 5);
        for (long j = 1; j <= e.Word(k + 1); j++) reals(e.Word(k + 1 + j) + 2, 2 * e.Word(e.Word(k + 1 + j) + 1));
        break;
      }
      case 1300: it.key += " " + e.Text(e.Word(5) + 4, e.Word(e.Word(5) + 3)); reals(k + 4, 4); break;
      default: continue;
    }
    out.push_back(it);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Texts and integers exact, reals to the seven digits the file holds.
void ExpectSame(const std::vector<Item> &now, const std::vector<Item> &was, long sub) {
  ASSERT_EQ(now.size(), was.size()) << "subpart " << sub;
  for (size_t i = 0; i < was.size(); i++) {
    EXPECT_EQ(now[i].key, was[i].key) << "subpart " << sub;
    ASSERT_EQ(now[i].v.size(), was[i].v.size()) << was[i];
    for (size_t j = 0; j < was[i].v.size(); j++)
      EXPECT_NEAR(now[i].v[j], was[i].v[j], 5e-6 * std::max(1.0, std::fabs(was[i].v[j])))
          << "subpart " << sub << ": " << was[i] << " now " << now[i];
  }
}

// The store keeps a composite delta's subordinate elements outside any
// view (subpart 0), listed in the delta; NDF writes them in the delta's
// view, and they come back as elements of that view.  The model as the
// file carries it: those elements moved into their delta's subpart.
kvm::Model SubordinatesInTheirView(kvm::Model m) {
  for (const kvm::Element &d : m.elements) {
    if (d.itype != 1511) continue;
    long list = d.Word(6), n = d.Word(list);
    for (long j = 1; j <= n; j++) {
      long ptr = d.Word(d.Word(list + j));
      for (kvm::Element &e : m.elements)
        if (e.ptr == ptr && e.subpart == 0) e.subpart = d.subpart;
    }
  }
  return m;
}

TEST_F(ZvndfReader, SampleModelsThroughNdfElementByElement) {
  // The sample store's models into NDF, and that file into a fresh store.
  std::string cmd = "cp -R '" ZV_SOURCE_DIR "/examples/store' '" + Path("sample") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  Par("out.par", "output", "sample.ndf", {"SAMPLE", "PARENT"});
  Outcome r = Run({"out.par"}, Store("sample"));
  ASSERT_EQ(r.code, 0) << r.merla;
  Par("in.par", "input", "sample.ndf", {"SAMPLE", "PARENT"});
  r = Run({"in.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  kvm::Model was = SubordinatesInTheirView(kvm::Parse(ReadFile(Path("sample/A/PROJ/DEMO/SAMPLE.kvm"))));
  kvm::Model now = Filed("SAMPLE");
  // Details by name, views by place, origin, angle and scale; the first
  // view is the principal view "PV".
  EXPECT_EQ(now.details, was.details);
  ASSERT_EQ(now.views.size(), was.views.size());
  for (size_t i = 0; i < was.views.size(); i++) {
    EXPECT_EQ(now.views[i].n, was.views[i].n);
    EXPECT_EQ(now.views[i].id, i == 0 ? std::string("PV") : was.views[i].id);
    for (int j = 0; j < 4; j++) EXPECT_NEAR(now.views[i].values[j], was.views[i].values[j], 1e-6) << i;
  }
  // Element by element, subpart by subpart: every kind the format carries
  // (texts and integers exact, reals to the seven digits written).  The
  // format has no record for a balloon, a textline or a composite delta,
  // only for what they draw: view A's balloon "7" comes back as its circle
  // and its centred text (the model's default text sizes), the textline
  // "LINE" as its lines P1-P3 and P4-P2 and its text, the composite delta
  // "C" as a delta (its subordinate line, above, as a line of the view).
  std::vector<Item> drawn = Carried(was, 1);
  const double two_pi = 2 * std::numbers::pi;
  for (const Item &part : std::vector<Item>{
           {"300 colour 1 show 1", {100, 130, 5, 0, two_pi}},
           {"1400 colour 1 show 1 7", {98.5, 128.5, 3.175, 2.54, 3.175, 5.08}},
           {"200 colour 1 show 1", {150, 165, 165, 165}},
           {"200 colour 1 show 1", {185, 165, 200, 165}},
           {"1400 colour 1 show 1 LINE", {167, 166, 3.175, 2.54, 3.175, 5.08}},
           {"1510 colour 1 show 1 C", {60, 150}}})
    drawn.push_back(part);
  std::sort(drawn.begin(), drawn.end());
  ExpectSame(Carried(now, 1), drawn, 1);
  for (long sub : {2L, -1L}) ExpectSame(Carried(now, sub), Carried(was, sub), sub);
  // Counts per item type of view A: each of the three kinds is gone, and
  // what it drew is there.
  auto count = [](const kvm::Model &m, long itype) {
    size_t n = 0;
    for (const kvm::Element &e : Own(m)) n += e.subpart == 1 && e.itype == itype;
    return n;
  };
  for (long itype : {1520L, 1530L, 1511L}) {
    EXPECT_EQ(count(was, itype), 1u) << itype;
    EXPECT_EQ(count(now, itype), 0u) << itype;
  }
  EXPECT_EQ(count(now, 1510), count(was, 1510) + 1);
  EXPECT_EQ(count(now, 300), count(was, 300) + 1);
  EXPECT_EQ(count(now, 200), count(was, 200) + 2);
  EXPECT_EQ(count(now, 1400), count(was, 1400) + 2);
  // The sample's one user attribute sits on the symbol instance: its
  // ATTRIBUTE pair is written before the exploded members and comes back
  // on the instance, with its number and text.
  int found = 0;
  for (const kvm::Element &a : now.elements) {
    if (a.itype != 1100 || AttrNumber(a) == 32766 || AttrText(a) != "PART-042") continue;
    const kvm::Element *owner = now.Find(AttrOwner(a));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->itype, 1060);
    EXPECT_EQ(AttrNumber(a), 1);
    found++;
  }
  EXPECT_EQ(found, 1);
  // The format has no overlays: the parent's drawing, its member
  // OVERLAY1's frame and TITLE, comes back as the parent's own, in its
  // principal view (the member's view F was the file's view 0).
  kvm::Model member = kvm::Parse(ReadFile(Path("sample/A/PROJ/DEMO/OVERLAY1.kvm")));
  kvm::Model parent = Filed("PARENT");
  ASSERT_EQ(parent.views.size(), 1u);
  EXPECT_EQ(parent.views[0].id, "PV");
  ExpectSame(Carried(parent, 1), Carried(member, 1), 1);
  EXPECT_EQ(Carried(parent, 1).size(), 2u);
}

TEST_F(ZvndfReader, GoldenStoreThroughNdfElementByElement) {
  // The writer's golden store (details with reference points, views, a
  // clip frame, a layer, a user attribute, symbols, dimensions) into NDF
  // and back into a fresh store.
  std::string cmd = "cp -R '" ZV_SOURCE_DIR "/programs/zvndf/tests/golden/store' '" + Path("golden") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  Par("out.par", "output", "golden.ndf", {"GOLDEN"});
  Outcome r = Run({"out.par"}, Store("golden"));
  ASSERT_EQ(r.code, 0) << r.merla;
  Par("in.par", "input", "golden.ndf", {"GOLDEN"});
  r = Run({"in.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  kvm::Model was = kvm::Parse(ReadFile(Path("golden/A/PROJ/DEMO/GOLDEN.kvm")));
  kvm::Model now = Filed("GOLDEN");
  // Details: each named from the name its ENDDET line carries (the
  // writer's, from the detail's own name mark), with its reference points.
  EXPECT_EQ(now.details, (std::map<long, std::string>{{1, "PLATE-1"}, {2, "BOSS"}}));
  for (long itype : {110L, 120L}) {
    auto a = OfType(was.elements, itype), b = OfType(now.elements, itype);
    ASSERT_EQ(a.size(), b.size()) << itype;
    for (size_t i = 0; i < a.size(); i++) {
      EXPECT_EQ(b[i].subpart, a[i].subpart);
      EXPECT_EQ(b[i].Real(b[i].Word(2)), a[i].Real(a[i].Word(2)));
      EXPECT_EQ(b[i].Real(b[i].Word(2) + 1), a[i].Real(a[i].Word(2) + 1));
    }
  }
  ASSERT_EQ(now.views.size(), 2u);
  EXPECT_EQ(now.views[1].id, "B ");
  // The clip frame of view 1: a hidden rectangle marked "CLIP FRAME".
  auto frame = [](const kvm::Model &m) {
    for (const kvm::Element &a : m.elements)
      if (a.itype == 1100 && AttrNumber(a) == 32766 && AttrText(a) == "CLIP FRAME") {
        const kvm::Element *e = m.Find(AttrOwner(a));
        if (e && e->itype == 1210)
          return std::vector<double>{double(e->subpart), double(e->show), e->Real(e->Word(2)),
                                     e->Real(e->Word(2) + 1), e->Real(e->Word(2) + 2), e->Real(e->Word(2) + 3)};
      }
    return std::vector<double>{};
  };
  EXPECT_EQ(frame(now), frame(was));
  EXPECT_EQ(frame(now).size(), 6u);
  // The layer: a set LAYER_004 holding the one line.
  auto layer = [](const kvm::Model &m) {
    std::vector<std::string> out;
    for (const kvm::Element &e : m.elements)
      if (e.itype == 1000)
        for (long p : m.sets.at(e.ptr)) {
          const kvm::Element *x = m.Find(p);
          out.push_back(e.Text(11, 9) + " " + std::to_string(x ? x->itype : 0));
        }
    return out;
  };
  EXPECT_EQ(layer(now), (std::vector<std::string>{"LAYER_004 200"}));
  EXPECT_EQ(layer(now), layer(was));
  // The user attribute: number 3, "FLANGE", on the line.
  auto user = [](const kvm::Model &m) {
    std::vector<std::string> out;
    for (size_t i = 0; i < m.attributes[0].size(); i++) {
      if (m.attributes[1][i] == 32766) continue;
      const kvm::Element *o = m.Find(m.attributes[0][i]), *a = m.Find(m.attributes[2][i]);
      out.push_back(std::to_string(o ? o->itype : 0) + " " + std::to_string(m.attributes[1][i]) + " " +
                    (a ? AttrText(*a) : ""));
    }
    return out;
  };
  EXPECT_EQ(user(now), (std::vector<std::string>{"200 3 FLANGE"}));
  EXPECT_EQ(user(now), user(was));
  // The elements the file carries, subpart by subpart.  Not compared, with
  // their reasons: the ellipse (its stored end points lie off its curve;
  // the reader computes them), the conic (written as the spline sampled
  // from it, read back as that spline: 21 points), the offset spline (it
  // shares its base, compared as a spline), the notes and dimensions (their
  // parts are drawn elements of the writer's, not filed by the reader),
  // and the exploded members of the special dimension (read as plain
  // lines).
  size_t special = 0;
  for (long sub : {-1L, -2L, 1L, 2L}) {
    auto drop = [&](std::vector<Item> v, bool read) {
      std::vector<Item> out;
      for (const Item &i : v) {
        if (i.key.compare(0, 3, "400") == 0 || i.key.compare(0, 2, "13") == 0) continue;
        if (read && i.key == "200 colour 0 show 0") {   // the special dimension's lines
          special++;
          continue;
        }
        if (read && i.key == "500 colour 2 show 1 of 21") continue;   // the conic, sampled
        out.push_back(i);
      }
      return out;
    };
    ExpectSame(drop(Carried(now, sub), true), drop(Carried(was, sub), false), sub);
  }
  EXPECT_EQ(special, 7u);
}

// ---- store -> NDF -> store -> NDF -> store: the second trip changes nothing --------------

// The model filed by the second trip (y) holds what the first filed (x):
// every line besides the elements as it stands, the same elements in any
// order (item type, subpart, show state, every word, reals to the bit),
// the same user attributes, symbol members and sets on the same elements.
void ExpectSameModel(const std::string &x_text, const std::string &y_text) {
  const kvm::Filed xf = kvm::ParseFiled(x_text), yf = kvm::ParseFiled(y_text);
  EXPECT_EQ(Join(yf.other), Join(xf.other));
  EXPECT_EQ(yf.overlays, xf.overlays);
  const kvm::Model &x = xf.m, &y = yf.m;
  const kvm::Pairing pairs = kvm::Pair(x, y, kvm::kExact);
  for (const kvm::Element *e : pairs.lost)
    ADD_FAILURE() << "lost on the second trip: element " << e->ptr << " type " << e->itype;
  for (const kvm::Element *e : pairs.unpaired)
    ADD_FAILURE() << "new on the second trip: element " << e->ptr << " type " << e->itype;
  auto mapped = [&](long p) { return pairs.Mapped(p); };
  for (const auto &[a, b] : pairs.pointers) EXPECT_EQ(mapped(a), b) << "a word points to " << a;
  auto same = [](long p) { return p; };
  EXPECT_EQ(kvm::Attributes(y, same), kvm::Attributes(x, mapped));
  EXPECT_EQ(yf.members, kvm::MappedLists(xf.members, mapped, true));
  EXPECT_EQ(y.sets, kvm::MappedLists(x.sets, mapped, false));
}

// The text parameters of each DIMENSION record of an NDF file (its
// height, width and slant), the number of members exploded after it, in
// file order; special dimensions (kind 999) aside.
std::vector<std::string> DimensionTexts(const std::string &ndf) {
  std::vector<std::string> v = Lines(ndf), out;
  for (size_t i = 0; i < v.size(); i++) {
    if (!Starts(v[i], "DIMENSION") || Field(v[i], 2) == 999) continue;
    size_t end = i;
    while (end < v.size() && !Starts(v[end], "ENDDIM")) end++;
    if (end + 1 >= v.size()) break;
    std::string params = v[end - 1].substr(0, 66);
    size_t members = 0;
    if (Field(v[end + 1], 5) == 1)
      for (size_t j = end + 2; j < v.size() && !Starts(v[j], "ENDEXP"); j++) members += v[j][0] != ' ';
    out.push_back(params + " members " + std::to_string(members));
  }
  return out;
}

struct TwiceCase {
  const char *name;
  const char *store;      // the source store, under the source tree
  const char *extra;      // a model file copied into it, or null
  std::vector<std::string> models;
  bool dimensions;        // the models hold dimensions
};
std::ostream &operator<<(std::ostream &o, const TwiceCase &c) { return o << c.name; }

class ZvndfTwice : public ZvndfReader, public ::testing::WithParamInterface<TwiceCase> {};

// The store out as NDF and into a fresh store, that one out and into
// another: the second store holds what the first does, element by
// element.  Across the two files each dimension keeps its text height,
// width and slant, and its drawn parts (exploded members) when it has
// them.  What the first trip changes, each for its reason, is in
// docs/ndf.md ("What a round trip keeps"): the first view is named PV,
// the members of a symbol come from
// the symbol library, a dimension's end conditions and its parts' line
// kinds come back as its parts' plain lines give them.
TEST_P(ZvndfTwice, SecondTripChangesNothing) {
  const TwiceCase &c = GetParam();
  std::string cmd = "cp -R '" ZV_SOURCE_DIR "/" + std::string(c.store) + "' '" + Path("source") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  if (c.extra) {
    cmd = "cp '" ZV_SOURCE_DIR "/" + std::string(c.extra) + "' '" + Path("source/A/PROJ/DEMO") + "/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  for (const auto &[from, file, to] : {std::tuple{"source", "one.ndf", "first"},
                                       std::tuple{"first", "two.ndf", "second"}}) {
    Par("out.par", "output", file, c.models);
    Outcome r = Run({"out.par"}, Store(from));
    ASSERT_EQ(r.code, 0) << from << "\n" << r.merla;
    ExpectNoSanitizerReport(r.err);
    Fresh(to);
    Par("in.par", "input", file, c.models);
    r = Run({"in.par"}, Store(to));
    ASSERT_EQ(r.code, 0) << to << "\n" << r.merla;
    EXPECT_FALSE(Has(r.merla, "500040")) << r.merla;
    ExpectNoSanitizerReport(r.err);
  }
  for (const std::string &m : c.models) {
    SCOPED_TRACE(m);
    std::string first = ModelFile(m, "first"), second = ModelFile(m, "second");
    ASSERT_FALSE(first.empty());
    ExpectSameModel(first, second);
    // Every dimension the file made carries parts: its exploded members,
    // or the text the record gives (none is an empty block on output).
    kvm::Model filed = kvm::Parse(first);
    for (const kvm::Element &d : filed.elements) {
      if (d.itype < 1300 || d.itype > 1327) continue;
      long lists = d.Word(4), parts = 0;
      for (int i = 0; i < 5; i++) parts += d.Word(lists + 2 + 2 * i);
      EXPECT_GT(parts, 0) << "dimension " << d.ptr;
    }
  }
  const std::string one = ReadFile(Path("one.ndf")), two = ReadFile(Path("two.ndf"));
  EXPECT_EQ(DimensionTexts(two), DimensionTexts(one));
  EXPECT_EQ(DimensionTexts(one).empty(), !c.dimensions);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, ZvndfTwice,
    ::testing::Values(TwiceCase{"Sample", "examples/store", nullptr, {"SAMPLE", "PARENT"}, true},
                      TwiceCase{"Golden", "programs/zvndf/tests/golden/store", nullptr, {"GOLDEN"}, true},
                      TwiceCase{"EveryKind", "examples/store", "programs/zvdwg/tests/trip/KINDS.kvm",
                                {"KINDS"}, false}),
    [](const ::testing::TestParamInfo<TwiceCase> &i) { return std::string(i.param.name); });

// A detail whose ENDDET line gives no name is named DETL_nnn by the
// store, and view 0 PV; the hidden marks that carry the names say the
// same, so the second trip writes and marks the names the first one gave.
TEST_F(ZvndfReader, AnUnnamedDetailOrViewKeepsOneNameAcrossTrips) {
  std::string view = ViewBlock(0, R("POINT", {1, 1}) + A());
  view.replace(view.find("ENDVIEW       0 V\n"), 18, "ENDVIEW       0\n");
  Outcome r = Read(Head() + Detail(1, R("LINE", {0, 0, 1, 1}) + A(), "") + view + "END\n");
  ASSERT_EQ(r.code, 0) << r.merla;
  const std::string first = ModelFile();
  std::string marks;
  for (const kvm::Element &e : Filed().elements)
    if (e.itype == 1100 && AttrNumber(e) == 32766) marks += "[" + AttrText(e) + "]";
  EXPECT_EQ(marks, "[DETL_001        ][PV              ]");
  Par("out.par", "output", "out.ndf", {"T"});
  r = Run({"out.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  EXPECT_TRUE(Has(ReadFile(Path("out.ndf")), "\n              1 DETL_001        \n"));
  Fresh("second");
  Par("in.par", "input", "out.ndf", {"T"});
  r = Run({"in.par"}, Store("second"));
  ASSERT_EQ(r.code, 0) << r.merla;
  ExpectSameModel(first, ModelFile("T", "second"));
}

// A model that is empty in the store goes out as its header lines alone
// and comes back empty, over a stored model of that name: an empty model
// is what the file says, not a failure.
// The hidden dot that carries a view's name is made when the view ends:
// after a coloured line in the file read, after the dimension the writer
// puts last on the next trip.  It is made alike on both trips.
TEST_F(ZvndfReader, AViewsNameMarkIsTheSameWhateverRecordEndsTheView) {
  const std::vector<std::string> filed =
      TwoTrips(Head() + ViewBlock(0, Dimension(1) + A(2) + R("LINE", {0, 0, 5, 5}) + A(3, 0, 1, 2)) + "END\n");
  ASSERT_EQ(filed.size(), 2u);
  ExpectSameModel(filed[0], filed[1]);
}

TEST_F(ZvndfReader, AModelEmptyInTheStoreGoesOutAndBack) {
  Fresh("source");
  const std::string empty = ReadFile(ZV_SOURCE_DIR "/programs/zvndf/tests/golden/store/A/PROJ/DEMO/EMPTY.kvm");
  WriteFile(Path("source/A/PROJ/DEMO/EMPTY.kvm"), empty);
  Par("out.par", "output", "empty.ndf", {"EMPTY"});
  Outcome r = Run({"out.par"}, Store("source"));
  ASSERT_EQ(r.code, 0) << r.merla;
  EXPECT_TRUE(Has(ReadFile(Path("empty.ndf")), "\nZVFILENAMEEMPTY               \nUNIT       ")) << ReadFile(Path("empty.ndf"));
  WriteFile(Path("store/A/PROJ/DEMO/EMPTY.kvm"),
            "KAVRO-MODEL 1\nDESCRIPTION \"BEFORE\"\n"
            "ELEMENT 2 100 0 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0.25 0 7.0 7.0\nEND\n");
  Par("in.par", "input", "empty.ndf", {"EMPTY"});
  r = Run({"in.par"}, Store());
  EXPECT_EQ(r.code, 0) << r.merla;
  EXPECT_TRUE(Has(r.merla, "Filing model      EMPTY")) << r.merla;
  const kvm::Model m = Filed("EMPTY");
  EXPECT_TRUE(m.elements.empty());
  EXPECT_EQ(m.description, "EMPTY");        // the FILENAME line's text, upper case
}

// Arcs, ellipses, texts and marks far from the origin, where seven digits
// leave a coordinate a few ten-thousandths: the first trip reads them as
// the file gives them (docs/model-store.md says what that moves), the
// second changes nothing, and writes the file the first wrote.  An arc is
// read from its points; the store keeps the points the file gave where
// they lie on the curve within the file's digits, so the file written
// again gives the same points and the same angles.  Besides: arcs of
// 359.9 degrees and radius about 0.1 near (3000, -2200), whose two ends
// are one point in seven digits (a full turn, written as a CIRCLE); arcs
// and ellipses whose end lies off the curve; ellipses whose first axis is
// the shorter, which the writer writes the other way round.
TEST_F(ZvndfReader, ArcsFarFromTheOriginChangeNothingOnTheSecondTrip) {
  std::mt19937 random(7);
  auto near = [&](double spread) {
    return std::uniform_real_distribution<double>(-spread, spread)(random);
  };
  // A small arc far from the origin: radius 0.25 near (2450, 1000),
  // ending at 0.712083 rad, where a radius taken from rounded points
  // moves its angles most.
  std::string body = R("ARC", {2450.123, 1000.77}) + R("", {2450.373, 1000.77}) +
                     R("", {2450.123 + 0.25 * cos(0.712083), 1000.77 + 0.25 * sin(0.712083)}) + A();
  auto arc = [&](double cx, double cy, double r, double a, double b, double off) {
    body += R("ARC", {cx, cy}) + R("", {cx + r * cos(a), cy + r * sin(a)}) +
            R("", {cx + off * r * cos(b), cy + off * r * sin(b)}) + A();
  };
  for (int i = 0; i < 40; i++) {
    const double a = near(3);
    arc(2450.123 + near(500), 1000.77 + near(500), std::vector<double>{0.25, 0.1, 3.3, 0.0125, 17.5}[(size_t)i % 5],
        a, a + 3.05 + near(2.95), 1);
  }
  for (int made = 0; made < 5;) {
    const double cx = 3000 + near(500), cy = -2200 + near(500), r = 0.1 + near(0.01), a = near(3);
    const double b = a + 359.9 * kPi / 180;
    const std::string start = R("", {cx + r * cos(a), cy + r * sin(a)});
    if (start != R("", {cx + r * cos(b), cy + r * sin(b)})) continue;   // the ends one point
    body += R("ARC", {cx, cy}) + start + start + A();
    arc(3000 + near(500), -2200 + near(500), 0.1 + near(0.01), a, a + 2 + near(1), 1.2 + near(0.15));
    made++;
  }
  auto ellipse = [&](double cx, double cy, double major, double minor, double off) {
    const double rot = near(3), a = near(3), b = a + 2.6 + near(2.4);
    auto at = [&](double t, double k) {
      const double x = k * major / 2 * cos(t), y = k * minor / 2 * sin(t);
      return R("", {cx + x * cos(rot) - y * sin(rot), cy + x * sin(rot) + y * cos(rot)});
    };
    body += R("ELLIPSE", {cx, cy}) + at(a, 1) + at(b, off) + R("", {major, minor, rot * 180 / kPi}) + A();
  };
  for (int i = 0; i < 8; i++) {
    const double cx = 2450.123 + near(50), cy = 1000.77 + near(50), major = 12 + near(10);
    ellipse(cx, cy, major, major * (0.55 + near(0.3)), 1);
    body += R("TEXT", {cx, cy, near(3), 2.5}) + "              4    0    0    0    0    0    0 DSSD\n" +
            R("", {2.5, 2.1, 2.6, 0}) + Text("T" + std::to_string(100 + i)) + A();
    const double d = near(3);
    body += R("RIVET", {cx + 7, cy}) + R("", {cos(d), sin(d), 1.7}) + A();
  }
  for (int i = 0; i < 3; i++) {
    const double major = 0.4 + near(0.2);
    ellipse(3000 + near(500), -2200 + near(500), major, major * (0.55 + near(0.3)), 1.1);
    ellipse(3000 + near(500), -2200 + near(500), major, major * (1.45 + near(0.3)), 1);
  }
  const std::vector<std::string> filed = TwoTrips(Head() + ViewBlock(0, body) + "END\n");
  ASSERT_EQ(filed.size(), 2u);
  // The first trip's model writes the file the second's does.
  EXPECT_EQ(ReadFile(Path("trip2.ndf")), ReadFile(Path("trip1.ndf")));
  ExpectSameModel(filed[0], filed[1]);
  // The arcs of 359.9 degrees became circles; the others stayed arcs.
  const std::string one = ReadFile(Path("trip1.ndf"));
  EXPECT_EQ(Starting(one, "CIRCLE "), 5u);
  EXPECT_EQ(Starting(one, "ARC "), 46u);
}

// Dittos far from the origin and near it, of a detail upright and of one
// turned: the file gives a ditto's angle as a second point one unit from
// the first, in seven digits, which near 3000 hold the angle to half a
// thousandth of a radian.  The first trip settles each angle within those
// digits; the second files it again, bit for bit, and writes the file the
// first wrote.
TEST_F(ZvndfReader, DittoAnglesChangeNothingOnTheSecondTrip) {
  std::mt19937 random(11);
  auto near = [&](double spread) {
    return std::uniform_real_distribution<double>(-spread, spread)(random);
  };
  const double places[4][2] = {{3000, -2200}, {245.7, 18.3}, {7.9, 3.3}, {0.0123, -0.5}};
  std::string dittos;
  for (int i = 0; i < 80; i++) {
    const double *o = places[i % 4], spread = 0.02 * std::fabs(o[0]) + 0.01, a = near(kPi);
    const double x = o[0] + near(spread), y = o[1] + near(spread);
    char line[64];
    snprintf(line, sizeof line, "          %5d %22.6E%5d\n", 1 + i % 2, 1 + near(0.5), i % 3 == 0);
    dittos += R("DITTO", {x, y}) + R("", {x + cos(a), y + sin(a)}) + line + A();
  }
  const std::string turned = I("DETAIL", {2, 1}) + R("LINE", {0, 0, 1, 1}) + A() +
                             R("ENDDET", {0, 0, 1, 0.3}) + "              2 TURNED\n";
  const std::vector<std::string> filed =
      TwoTrips(Head() + Detail(1, R("LINE", {0, 0, 1, 0}) + A()) + turned + ViewBlock(0, dittos) + "END\n");
  ASSERT_EQ(filed.size(), 2u);
  EXPECT_EQ(OfType(kvm::Parse(filed[0]).elements, 1050).size(), 80u);
  EXPECT_EQ(ReadFile(Path("trip2.ndf")), ReadFile(Path("trip1.ndf")));
  ExpectSameModel(filed[0], filed[1]);
}

// Dimensions of every kind near the origin and far from it, their line
// angles seeded: a linear dimension's file gives its angle as a direction
// (cos, sin), a radius or diameter dimension's as two points one unit
// either side of the centre, an angular one its legs' angles, each in
// seven digits, which near (3000, -2200) hold a radial line's angle to
// half a thousandth of a radian.  The first trip settles each within
// those digits; the second files every dimension again, bit for bit, and
// writes the file the first wrote.  (Each keeps its text in the element,
// header field 4, which the record writes again.)
TEST_F(ZvndfReader, DimensionAnglesChangeNothingOnTheSecondTrip) {
  std::mt19937 random(13);
  auto near = [&](double spread) {
    return std::uniform_real_distribution<double>(-spread, spread)(random);
  };
  const double places[4][2] = {{3000, -2200}, {49.5, 120.25}, {245.7, 18.3}, {0.0123, -0.5}};
  const std::string tail = I("", {6, 6, 0}) + Text("100.00") +
                           "                    3.175000E+00           0.000000E+00           0.000000E+00     0    0    1    1\n"
                           "ENDDIM\n" + A();
  std::string dims;
  for (int i = 0; i < 140; i++) {
    const double *o = places[i % 4], spread = 0.02 * std::fabs(o[0]) + 0.01, a = near(kPi);
    const double x = o[0] + near(spread), y = o[1] + near(spread);
    const long kind = 1 + (i / 4) % 7;
    dims += I("DIMENSION", {0, 2, kind, 1, 0}) + R("", {x + 5, y - 8, 0});
    if (kind <= 4)
      dims += R("", {x, y, x + 30 * cos(a), y + 30 * sin(a)}) + R("", {cos(a), sin(a)});
    else if (kind <= 6)
      dims += R("", {x - cos(a), y - sin(a), x + cos(a), y + sin(a)}) + R("", {x, y, 4 + near(3)});
    else
      dims += R("", {x + 20, y, x + 20 * cos(a), y + 20 * sin(a)}) + R("", {near(kPi), near(kPi)});
    dims += tail;
  }
  // Directions of linear dimensions whose angle, filed as read, writes
  // other digits and files another angle on the next trip (one direction
  // in two hundred or so; a parallel dimension's angle is a quarter turn
  // from its direction): settled, they file and write the same on both.
  // An angular dimension keeps its legs' angles as read, and the file has
  // no ordinate kind, so neither has a row of its own here.
  const struct {
    long kind;
    double c, s;
  } drifting[] = {{1, 0.9322268, -0.3618747}, {2, 0.9791404, 0.2031851},
                  {3, 0.3870037, -0.9220781}, {4, 0.9434397, -0.331544}};
  for (const auto &d : drifting)
    dims += I("DIMENSION", {0, 2, d.kind, 1, 0}) + R("", {55, -8, 0}) +
            R("", {50, 0, 50 + 30 * d.c, 30 * d.s}) + R("", {d.c, d.s}) + tail;
  const std::vector<std::string> filed = TwoTrips(Head() + ViewBlock(0, dims) + "END\n");
  ASSERT_EQ(filed.size(), 2u);
  const kvm::Model first = kvm::Parse(filed[0]);
  for (int itype : {1300, 1301, 1302, 1303, 1304, 1305, 1306})
    EXPECT_EQ(OfType(first.elements, itype).size(), itype <= 1303 ? 21u : 20u) << itype;
  EXPECT_EQ(ReadFile(Path("trip2.ndf")), ReadFile(Path("trip1.ndf")));
  ExpectSameModel(filed[0], filed[1]);
}

// Texts turned half a turn (180, -180 and 540 degrees as the file's seven
// digits give them) and angular dimensions whose legs lie at 180 degrees,
// in the model and in a turned view: the store keeps each angle in
// -180..180, where 3.141593 is no longer a value of seven digits.  The
// first trip settles each angle within those digits; the second files it
// again, bit for bit.
TEST_F(ZvndfReader, HalfTurnAnglesChangeNothingOnTheSecondTrip) {
  const std::string tail = I("", {6, 6, 0}) + Text("100.00") +
                           "                    3.175000E+00           0.000000E+00           0.000000E+00     0    0    1    1\n"
                           "ENDDIM\n" + A();
  std::string body;
  int n = 0;
  for (double a : {3.141593, -3.141593, 9.424778}) {
    for (const double *o : {(const double[]){0, 0}, (const double[]){3000.25, -2200.5}}) {
      body += R("TEXT", {o[0] + 10 * n, o[1], a, 2.5}) + "              4    0    0    0    0    0    0 DSSD\n" +
              R("", {2.5, 2.1, 2.6, 0}) + Text("T" + std::to_string(n)) + A();
      body += I("DIMENSION", {0, 2, 7, 1, 0}) + R("", {o[0] + 5, o[1] - 8, 0}) +
              R("", {o[0] + 20, o[1], o[0] - 20, o[1] + 1}) + R("", {a, -a}) + tail;
      n++;
    }
  }
  const std::vector<std::string> filed =
      TwoTrips(Head() + ViewBlock(0, body) + ViewBlock(1, body, 0.5) + "END\n");
  ASSERT_EQ(filed.size(), 2u);
  const kvm::Model first = kvm::Parse(filed[0]);
  EXPECT_EQ(OfType(first.elements, 1400).size(), 24u);   // the dimensions' texts too
  EXPECT_EQ(OfType(first.elements, 1304).size(), 12u);
  EXPECT_EQ(ReadFile(Path("trip2.ndf")), ReadFile(Path("trip1.ndf")));
  ExpectSameModel(filed[0], filed[1]);
}

// Angles the file gives as values it draws, each of which many stored
// words write alike: a radius or diameter dimension's line as two points
// either side of a centre (one unit away, as the writer draws it, or at
// the circle, as a drawing's dimension lines give them), around centres
// of whole numbers, where the centre's coarse digits and the fine ones of
// a coordinate near 0 hold the angle unevenly; a symbol's, a rivet's and
// an axis's direction as its cosine and sine; a triangle's second vertex
// and a section arrow's end, a length and a direction away.  The first
// trip files words whose values, as the writer writes them, read back as
// the values read; the second files every word again, bit for bit, and
// writes the file the first wrote.
TEST_F(ZvndfReader, AnglesGivenByDrawnValuesChangeNothingOnTheSecondTrip) {
  std::mt19937 random(17);
  auto near = [&](double spread) {
    return std::uniform_real_distribution<double>(-spread, spread)(random);
  };
  const std::string tail = I("", {6, 6, 0}) + Text("100.00") +
                           "                    3.175000E+00           0.000000E+00           0.000000E+00     0    0    1    1\n"
                           "ENDDIM\n" + A();
  std::string body;
  for (int i = 0; i < 120; i++) {
    const double x = (i % 20) * 30.0, y = (i / 20) * 30.0, a = near(kPi), r = 2 + 20 * (1 + near(1));
    const double d = i % 3 ? r : 1;
    body += I("DIMENSION", {0, 2, 5 + i % 2, 1, 0}) + R("", {x + 5, y - 8, 0}) +
            R("", {x - d * cos(a), y - d * sin(a), x + d * cos(a), y + d * sin(a)}) + R("", {x, y, r}) + tail;
  }
  const double places[4][2] = {{3000, -2200}, {245.7, 18.3}, {7.9, 3.3}, {0.0123, -0.5}};
  for (int i = 0; i < 80; i++) {
    const double *o = places[i % 4], spread = 0.02 * std::fabs(o[0]) + 0.01, a = near(kPi);
    const double x = o[0] + near(spread), y = o[1] + near(spread), l = 10.25 + near(10);
    const double c = cos(a), s = sin(a);
    body += I("SYMBOL", {3, 18}) + R("", {x, y}) + R("", {c, s}) + "                    1.000000E+00     0    0\n" + A();
    body += R("RIVET", {x, y}) + R("", {c, s, l}) + A();
    char axis[128];
    snprintf(axis, sizeof axis, "AXSD      F %22.6E %22.6E %22.6E %22.6E\n", c, s, cos(a + kPi / 2), sin(a + kPi / 2));
    body += axis + R("", {x, y});
    body += R("TRIANGLE", {x, y}) + R("", {x + l * c, y + l * s}).substr(0, 55) + "     " + std::to_string(i % 2) + "\n" + A();
    body += R("SARROW", {x, y, x + l * c, y + l * s}) + A();
  }
  const std::vector<std::string> filed = TwoTrips(Head() + ViewBlock(0, body) + "END\n");
  ASSERT_EQ(filed.size(), 2u);
  const kvm::Model first = kvm::Parse(filed[0]);
  for (int itype : {1305, 1306})
    EXPECT_EQ(OfType(first.elements, itype).size(), 60u) << itype;
  for (int itype : {950, 1060, 1220, 1230, 1240})
    EXPECT_EQ(OfType(first.elements, itype).size(), 80u) << itype;
  EXPECT_EQ(ReadFile(Path("trip2.ndf")), ReadFile(Path("trip1.ndf")));
  ExpectSameModel(filed[0], filed[1]);
}

// A DIMENSION record whose header field 4 is 0 gives the text the drawing
// shows (its measured value, with the kind's usual prefix) without putting
// it in the element: the reader files it as the dimension's text part.
// The writer gives that text again, so the next trip shows what the first
// did and files the same model: linear and angular dimensions, a radius
// with its "R " and a diameter with its sign "{" and a blank.
TEST_F(ZvndfReader, ADimensionsTextOutsideTheElementGoesOutAgain) {
  const std::string params =
      "                    3.175000E+00           0.000000E+00           0.000000E+00     0    0    1    1\n";
  struct Case {
    long kind;
    std::string geometry, text;
    long prefix;
  } cases[] = {
      {1, R("", {0, 0, 100, 0}) + R("", {1, 0}), "100.00", 6},
      {7, R("", {150, 150, 170, 170}) + R("", {0.2, 0.9}), "40.0", 4},
      {5, R("", {49, 50, 51, 50}) + R("", {50, 50, 10}), "R 10.00", 2},
      {6, R("", {20, 19, 20, 21}) + R("", {20, 20, 6}), "{ 12.00", 2},
  };
  std::string dims;
  std::vector<std::string> texts;
  for (const Case &c : cases) {
    dims += I("DIMENSION", {0, 2, c.kind, 0, 0}) + R("", {50, -8, 0}) + c.geometry +
            I("", {(long)c.text.size(), c.prefix, 0}) + Text(c.text) + params + "ENDDIM\n" + A();
    texts.push_back(Key("") + c.text);
  }
  const std::vector<std::string> filed = TwoTrips(Head() + ViewBlock(0, dims) + "END\n");
  ASSERT_EQ(filed.size(), 2u);
  // The text line before each record's line of text parameters.
  std::vector<std::string> written;
  const std::vector<std::string> v = Lines(ReadFile(Path("trip1.ndf")));
  for (size_t i = 2; i < v.size(); i++)
    if (Starts(v[i], "ENDDIM") && !Starts(v[i - 1], "DIMENSION")) written.push_back(v[i - 2]);
  EXPECT_EQ(written, texts);
  EXPECT_EQ(ReadFile(Path("trip2.ndf")), ReadFile(Path("trip1.ndf")));
  ExpectSameModel(filed[0], filed[1]);
}

// ---- untrusted files ---------------------------------------------------------------------

struct BadCase {
  const char *name;
  std::string ndf;                 // the whole file
  const char *message;             // in merla.err
  long line;                       // named with the file
  int code;
};
std::ostream &operator<<(std::ostream &o, const BadCase &c) { return o << c.name; }

std::vector<BadCase> BadCases() {
  std::string h = Head();               // 6 lines
  std::string line = R("LINE", {0, 0, 1, 1});
  std::vector<BadCase> c;
  c.push_back({"TruncatedInsideARecord", h + "ARC                 0.000000E+00           0.000000E+00\n",
               "Unexpected end of NDF file", 7, 1});
  c.push_back({"TruncatedInsideAModel", h + line + A(), "Unexpected end of NDF file", 8, 1});
  c.push_back({"MissingEnd", h + line + A() + R("POINT", {1, 1}) + A(), "Unexpected end of NDF file", 10, 1});
  c.push_back({"ContinuationLineIsARecord", h + I("MULTILINE", {3}) + R("", {0, 0}) + line + A() + "END\n",
               "a record line where the record's next line belongs", 9, 1});
  c.push_back({"HugeCount", h + I("LIN_SPLINE", {2000000000}) + R("", {0, 0}) + "END\n",
               "a record line where the record's next line belongs", 9, 1});
  // A record left out, and the model filed with the rest (one POINT).
  const std::string rest = R("POINT", {1, 1}) + A() + "END\n";
  c.push_back({"NegativeCount", h + I("MULTILINE", {-5}) + A() + rest,
               "Not enough (-5) definition points for MULTILINE", 7, 0});
  c.push_back({"NotANumber", h + "LINE                0.000000E+00           x.000000E+00\n" + A() + "END\n",
               "a value is not a number", 7, 1});
  c.push_back({"MissingValue", h + R("LINE", {0, 0, 1}) + A() + "END\n",
               "a value the record needs is missing", 7, 1});
  c.push_back({"BeyondSinglePrecision", h + R("LINE", {0, 0, 1e300, 1}) + A() + "END\n",
               "a number beyond single precision", 7, 1});
  c.push_back({"LineOver199Characters", h + "POINT     " + std::string(200, ' ') + "1 1\n" + A() + "END\n",
               "line longer than 199 characters", 7, 1});
  c.push_back({"WrongKind", h + I("DIMENSION", {0, 2, 42, 0, 0}) + "ENDDIM\n" + A() + rest,
               "Unknown dimension type 42, dimension skipped", 7, 0});
  c.push_back({"OverlongAttributeText", h + line + A() + I("ATTRIBUTE", {1, 500}) + Key("") + "ABC\n" + "END\n",
               "Text of ATTRIBUTE cut to 189 characters", 9, 0});
  c.push_back({"EscapeCutShort",
               h + R("TEXT", {0, 0, 0, 1}) + "              3    0    0    0    0    0    0 DSSD\n" +
                   R("", {1, 1, 1, 0}) + Key("") + "\x1b\x1b!\n" + A() + "END\n",
               "text shift (ESC ESC) cut short", 10, 1});
  c.push_back({"DittoOfAMissingDetail",
               h + R("DITTO", {5, 5}) + R("", {6, 5}) + "              7           1.000000E+00     0\n" + A() + rest,
               "Unable to create element DITTO, itype=1050", 7, 0});
  c.push_back({"AttributeWithNoOwner", h + I("ATTRIBUTE", {1, 3}) + Key("") + "ABC\n" + "END\n",
               "NDF format error: an ATTRIBUTE that follows no element record", 7, 1});
  c.push_back({"ExplodedGroupWithoutEndexp",
               h + I("SYMBOL", {3, 17}) + R("", {10, 10}) + R("", {1, 0}) +
                   "                    1.000000E+00     0    0\n" + A(1, 0, 1, 1, 1, 2) + line + A() +
                   "ZVFILENAMEOTHER\nEND\n",
               "the record's closing line is missing", 14, 1});
  c.push_back({"DetailThatCannotBeSelected", h + I("DETAIL", {0, 1}) + line + A() + R("ENDDET", {0, 0, 0, 1}) +
                   "              0 X\n" + "END\n",
               "DETAIL 0 cannot be selected: its records are skipped", 7, 1});
  {
    std::string arrows;
    for (int i = 0; i < 1100; i++) arrows += R("", {0, 0, 1, 1});
    c.push_back({"MultiArrowTooLargeForTheStore", h + I("MARROW", {1100}) + arrows + A() + rest,
                 "Element MULTI-ARROW needs 4414 words, more than a model element holds:", 7, 0});
  }
  c.push_back({"DeltaTextPastItsLine", h + R("DELTA", {1, 1}) + "            300 AB\n" + A() + "END\n",
               "Text of DELTA cut to 183 characters: its line holds no more", 7, 0});
  {
    // Lines that end in CR alone: one long line, said so (no model of
    // the file is met: 050016 says the model is not filed).
    std::string cr = h + line + A() + "END\n";
    for (char &ch : cr)
      if (ch == '\n') ch = '\r';
    c.push_back({"LinesEndingInCrAlone", cr,
                 "line longer than 199 characters: its lines end in CR alone, without LF\n"
                 "         File in.ndf, line 1\n",
                 0, 1});
  }
  c.push_back({"WrongVersion", "ZELVAR\n*NDFVER      2.0   \nEND\n", "Incorrect NDF file version", 0, 1});
  // The file's structure: a model whose records made nothing, records
  // after END or of no record, which lose the model (the stored one
  // stays); elements outside every view and detail, and a detail without
  // its ENDDET, which are filed and said.
  c.push_back({"NoRecordMakesAnElement", h + I("MULTILINE", {-5}) + A() + "END\n",
               "None of the 1 element records of model T made an element", 5, 1});
  c.push_back({"StrayEnd", h + "END\n" + line + A() + "END\n",
               "a record after the END of line 7 that opens no new model", 8, 1});
  c.push_back({"RecordsAfterEnd",
               h + ViewBlock(0, line + A()) + "END\n" + ViewBlock(1, R("POINT", {1, 1}) + A()) + "END\n",
               "a record after the END of line 19 that opens no new model", 20, 1});
  {
    std::string view = ViewBlock(0, R("POINT", {1, 1}) + A());
    c.push_back({"ViewLineMissing", h + Detail(1, line + A()) + view.substr(view.find('\n') + 1) + "END\n",
                 "a continuation line that belongs to no record", 12, 1});
  }
  c.push_back({"RecordsOutsideEveryView", h + Detail(1, line + A()) + R("POINT", {1, 1}) + A() + "END\n",
               "POINT and the records after it up to the next VIEW or DETAIL lie in no view", 12, 0});
  {
    // The library's symbol 17 with its members (mark 2): passed over up
    // to their ENDEXP, which is missing.
    const std::string symbol = I("SYMBOL", {3, 17}) + R("", {10, 10}) + R("", {1, 0}) +
                               "                    1.000000E+00     0    0\n" + A(1, 0, 1, 1, 1, 2) + line + A();
    c.push_back({"ExplodedGroupCutByItsView", h + ViewBlock(0, symbol) + "END\n",
                 "the record's closing line is missing", 22, 1});
    c.push_back({"ExplodedGroupEndsAtADimension",
                 h + ViewBlock(0, symbol + R("POINT", {1, 1}) + A() + Dimension(1) + A()) + "END\n",
                 "The exploded members of the record of line 15 have no ENDEXP before the", 24, 0});
  }
  c.push_back({"DimensionMembersWithoutEndexp",
               h + ViewBlock(0, Dimension(1, 1) + A(3, 0, 1, 1, 1, 1) + line + A()) + "END\n",
               "The exploded members of the DIMENSION of line 15 end without their ENDEXP", 26, 0});
  c.push_back({"DetailWithoutEnddet",
               h + I("DETAIL", {1, 1}) + line + A() + ViewBlock(0, R("POINT", {1, 1}) + A()) + "END\n",
               "DETAIL of line 7 ends without its ENDDET", 10, 0});
  // Lines that have no place where they stand: the model they stand in is
  // not filed.  The header lines of a model, and of the file.
  c.push_back({"ModelNameInsideADetail",
               h + I("DETAIL", {1, 1}) + line + A() + "ZVFILENAMEOTHER\n" + line + A() + "END\n",
               "a ZVFILENAME inside the DETAIL of line 7, before its ENDDET", 10, 1});
  c.push_back({"FilenameInsideAView", h + ViewBlock(0, line + A() + "FILENAME  OTHER\n" + line + A()) + "END\n",
               "a FILENAME inside the VIEW of line 7, before its ENDVIEW", 17, 1});
  c.push_back({"SystemLineInAModel", h + line + A() + "ZELVAR\n" + line + A() + "END\n",
               "a ZELVAR line after the file's first line", 9, 1});
  c.push_back({"VersionLineInAModel", h + "*NDFVER      3.0   \n" + line + A() + "END\n",
               "a *NDFVER line after the first model began", 7, 1});
  c.push_back({"DrawingNameAfterEnd", h + line + A() + "END\n*DWGNAM(  2):  OTHER\n",
               "a *DWGNAM line after the first model began", 10, 1});
  {
    std::string bare = h;
    bare.erase(bare.find("FILENAME  T\n"), 12);
    c.push_back({"ModelWithoutFilename", bare + line + A() + "END\n",
                 "Model T has no FILENAME line before its ZVFILENAME: it is filed without a description", 4, 0});
  }
  c.push_back({"DetailNumberTwice", h + Detail(1, line + A()) + Detail(1, R("POINT", {1, 1}) + A(), "SECOND") + "END\n",
               "NDF format error: DETAIL 1 is given twice in the model, first on line 7", 12, 1});
  c.push_back({"SecondUnit", h + line + A() + R("UNIT", {25.4}) + R("POINT", {1, 1}) + A() + "END\n",
               "a second UNIT in the model, its first on line 6", 9, 1});
  c.push_back({"UnitAfterAnElementRecord", h.substr(0, h.rfind("UNIT")) + line + A() + R("UNIT", {1.0}) + "END\n",
               "a UNIT after the model's first element record, on line 6", 8, 1});
  c.push_back({"ModelOfNoHeadLine", h + line + A() + "ZVFILENAMEOTHER\n" + R("UNIT", {1.0}) + line + A() + "END\n",
               "model OTHER is named by no *DWGNAM line of the file's head", 9, 1});
  c.push_back({"ModelMoreOftenThanTheHeadNamesIt",
               h + line + A() + "ZVFILENAMET\n" + R("UNIT", {1.0}) + line + A() + "END\n",
               "model T is met 2 times, the file's head names it 1 time", 9, 1});
  c.push_back({"ModelOfNoRecord", h.substr(0, h.rfind("UNIT")) + "END\n",
               "Model T holds no record: the model stored under its name is kept", 5, 1});
  // ATTRIBUTE pairs follow their element's record, and exploded members
  // carry none.  The library's symbol 17 makes four records (a line, its
  // symbol 18 and that one's line, an arc); symbol 99 is not in it.
  const std::string symbol17 =
      I("SYMBOL", {3, 17}) + R("", {10, 10}) + R("", {1, 0}) + "                    1.000000E+00     0    0\n";
  const std::string symbol99 =
      I("SYMBOL", {3, 99}) + R("", {10, 10}) + R("", {1, 0}) + "                    1.000000E+00     0    0\n";
  const std::string attribute = I("ATTRIBUTE", {1, 3}) + Key("") + "ABC\n";
  c.push_back({"UnitAmongSymbolMembers",
               h + symbol17 + A(1, 0, 1, 1, 1, 2) + line + A() + R("UNIT", {1.0}) + "ENDEXP    \n" + "END\n",
               "a UNIT line among the exploded members of the SYMBOL of line 7, before their ENDEXP", 14, 1});
  c.push_back({"AttributeAmongSymbolMembers",
               h + symbol17 + A(1, 0, 1, 1, 1, 2) + line + A() + attribute + "ENDEXP    \n" + "END\n",
               "an ATTRIBUTE line among the exploded members of the SYMBOL of line 7, before their ENDEXP", 14, 1});
  c.push_back({"AttributeAmongMembersReadAsRecords",
               h + symbol99 + A(1, 0, 1, 1, 1, 2) + line + A() + attribute + "ENDEXP    \n" + "END\n",
               "an ATTRIBUTE among the exploded members of the SYMBOL of line 7", 14, 1});
  c.push_back({"AttributeAmongDimensionMembers",
               h + ViewBlock(0, Dimension(1, 1) + A(3, 0, 1, 1, 1, 1) + line + A() + attribute + "ENDEXP    \n") +
                   "END\n",
               "an ATTRIBUTE among the exploded members of the DIMENSION of line 15", 26, 1});
  c.push_back({"AttributeAfterAGroup",
               h + symbol17 + A(1, 0, 1, 1, 1, 2) + line + A() + "ENDEXP    \n" + Detail(1, line + A()) + attribute +
                   "END\n",
               "an ATTRIBUTE that follows no element record", 20, 1});
  // What a damaged group would otherwise file in silence: said, and filed.
  c.push_back({"SymbolMembersOtherThanTheLibrarys",
               h + symbol17 + A(1, 0, 1, 1, 1, 2) + line + A() + "ENDEXP    \n" + "END\n",
               "The exploded members of the SYMBOL of line 7 differ from its library symbol's:\n"
               "         1 element records in the file, 4 in the library; the library's are filed",
               14, 0});
  c.push_back({"AttributeNumberTwice", h + line + A() + attribute + I("ATTRIBUTE", {1, 3}) + Key("") + "DEF\n" + "END\n",
               "Attribute 1 is given twice to one element: both are filed", 11, 0});
  c.push_back({"DimensionMembersWithoutItsText",
               h + ViewBlock(0, Dimension(1, 1) + A(3, 0, 1, 1, 1, 1) + line + A() + "ENDEXP    \n") + "END\n",
               "The exploded members of the DIMENSION of line 15 hold none of its text", 26, 0});
  return c;
}

class ZvndfBadFile : public ZvndfReader, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ZvndfBadFile, IsReportedWithFileAndLine) {
  const BadCase &c = GetParam();
  // The model is stored already: a lost model leaves it as it was.
  const std::string before = "KAVRO-MODEL 1\nDESCRIPTION \"BEFORE\"\nEND\n";
  WriteFile(Path("store/A/PROJ/DEMO/T.kvm"), before);
  Outcome r = Read(c.ndf);
  EXPECT_EQ(r.code, c.code) << r.merla;
  EXPECT_TRUE(Has(r.merla, c.message)) << r.merla;
  if (c.line) {
    bool named = Has(r.merla, "File in.ndf, line " + std::to_string(c.line) + "\n") ||
                 Has(r.merla, "NDF file in.ndf, line " + std::to_string(c.line) + "\n");
    EXPECT_TRUE(named) << r.merla;
  }
  if (c.code == 1) {
    EXPECT_EQ(ModelFile(), before);
    if (c.line) {
      EXPECT_TRUE(Has(r.merla, "Model T not filed !")) << r.merla;
    }
  } else {
    EXPECT_NE(ModelFile(), before);
  }
  ExpectNoSanitizerReport(r.err);
  // Nothing of this run's own is left in the store.
  std::string ls;
  DIR *d = opendir(Path("store/A/PROJ/DEMO").c_str());
  while (struct dirent *e = readdir(d)) ls += std::string(e->d_name) + " ";
  closedir(d);
  EXPECT_FALSE(Has(ls, "NDF$")) << ls;
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvndfBadFile, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase> &i) { return std::string(i.param.name); });

// Dittos whose details would place each other without end: a DITTO of
// the detail it lies in, or of a detail that places that one through the
// DITTOs of others, is refused by the store with the file and the line of
// its record, and the model is filed without it; a detail reached by two
// paths is no loop and every ditto is filed.  Each row: the details (their
// number and the details their DITTOs place, in file order), the dittos
// filed and the line of the refused record (0: none).
struct LoopCase {
  const char *name;
  std::vector<std::pair<long, std::vector<long>>> details;
  size_t filed;
  long line;
  const char *said;   // the store's reason, or null
};
std::ostream &operator<<(std::ostream &o, const LoopCase &c) { return o << c.name; }

class ZvndfDittoLoop : public ZvndfReader, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(ZvndfDittoLoop, IsRefusedWithFileAndLine) {
  const LoopCase &c = GetParam();
  auto ditto = [](long detail) {
    char l[64];
    snprintf(l, sizeof l, "          %5ld           1.000000E+00    0\n", detail);
    return R("DITTO", {5, 5}) + R("", {6, 5}) + l + A();
  };
  std::string body;
  for (const auto &[n, places] : c.details) {
    std::string dittos = R("LINE", {0, 0, 1, 0}) + A();
    for (long d : places) dittos += ditto(d);
    body += Detail(n, dittos);
  }
  Outcome r = Read(Head() + body + ViewBlock(0, ditto(c.details[0].first)) + "END\n");
  EXPECT_EQ(r.code, 0) << r.merla;
  ExpectNoSanitizerReport(r.err);
  const kvm::Model m = Filed();
  EXPECT_EQ(OfType(m.elements, 1050).size(), c.filed) << r.merla;
  if (c.line) {
    EXPECT_TRUE(Has(r.merla, "Unable to create element DITTO, itype=1050\n         Return code=24 \n"
                             "         NDF file in.ndf, line " + std::to_string(c.line) + "\n"))
        << r.merla;
    EXPECT_TRUE(Has(r.merla, c.said)) << r.merla;
  } else {
    EXPECT_FALSE(Has(r.merla, "500040")) << r.merla;
  }
}

// Head() is lines 1-6; a detail is its DETAIL line, a LINE (2 lines), 4
// lines per DITTO and its 2 ENDDET lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZvndfDittoLoop,
    ::testing::Values(LoopCase{"OwnDetail", {{1, {1}}}, 1, 10, "it lies in detail 1, which would place itself"},
                      LoopCase{"TwoDetails", {{1, {2}}, {2, {1}}}, 2, 19, "through dittos (1 > 2)"},
                      LoopCase{"ThreeDetails", {{1, {2}}, {2, {3}}, {3, {1}}}, 3, 28, "through dittos (1 > 2 > 3)"},
                      LoopCase{"ThreeDetailsLaterFirst", {{3, {1}}, {1, {2}}, {2, {3}}}, 3, 28,
                               "through dittos (3 > 1 > 2)"},
                      LoopCase{"ADetailReachedByTwoPaths", {{1, {2, 3}}, {2, {4}}, {3, {4}}, {4, {}}}, 5, 0, nullptr}),
    [](const ::testing::TestParamInfo<LoopCase> &i) { return std::string(i.param.name); });

TEST_F(ZvndfReader, EarlierModelsStayFiledWhenALaterOneIsLost) {
  std::string ndf = Head("ONE", {"TWO", "THREE"}) + R("POINT", {1, 1}) + A() + "FILENAME  TWO\nZVFILENAMETWO\n" +
                    R("LINE", {0, 0, 1}) + A() + "FILENAME  THREE\nZVFILENAMETHREE\n" + R("POINT", {2, 2}) + A() +
                    "END\n";
  WriteFile(Path("in.ndf"), ndf);
  Par("in.par", "input", "in.ndf", {"ONE", "TWO", "THREE"});
  Outcome r = Run({"in.par"}, Store());
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "Model TWO not filed !")) << r.merla;
  EXPECT_EQ(OfType(Filed("ONE").elements, 100).size(), 1u);
  EXPECT_EQ(OfType(Filed("THREE").elements, 100).size(), 1u);
  EXPECT_EQ(ModelFile("TWO"), "");
}

// A second FILENAME line loses only the model whose head holds it; one
// that names another model still to come begins that model, whose
// ZVFILENAME is missing, and the model it names is read.
TEST_F(ZvndfReader, ASecondFilenameLosesOnlyItsOwnModel) {
  const std::string one = Head("ONE", {"TWO", "THREE"}) + R("POINT", {1, 1}) + A();   // lines 1-10
  struct Case {
    const char *name, *lines, *said;
    bool two;     // TWO filed
  } cases[] = {
      {"the same model", "FILENAME  TWO\nFILENAME  TWO\nZVFILENAMETWO\n",
       "NDF format error: a second FILENAME line in the model's head, its first on line 11\n"
       "         File in.ndf, line 12\n",
       false},
      {"another model", "FILENAME  THREE\nFILENAME  TWO\nZVFILENAMETWO\n",
       "NDF format error: the FILENAME of line 11 has no ZVFILENAME: the records up to the next model are passed "
       "over\n         File in.ndf, line 12\n",
       true},
  };
  for (const Case &c : cases) {
    WriteFile(Path("in.ndf"), one + c.lines + R("POINT", {2, 2}) + A() + "FILENAME  THREE\nZVFILENAMETHREE\n" +
                                  R("POINT", {3, 3}) + A() + "END\n");
    for (const char *m : {"ONE", "TWO", "THREE"}) remove(Path(std::string("store/A/PROJ/DEMO/") + m + ".kvm").c_str());
    Par("in.par", "input", "in.ndf", {"ONE", "TWO", "THREE"});
    Outcome r = Run({"in.par"}, Store());
    EXPECT_EQ(r.code, 1) << c.name << r.merla;
    EXPECT_TRUE(Has(r.merla, c.said)) << c.name << r.merla;
    EXPECT_EQ(OfType(Filed("ONE").elements, 100).size(), 1u) << c.name;
    EXPECT_EQ(OfType(Filed("THREE").elements, 100).size(), 1u) << c.name;
    EXPECT_EQ(ModelFile("TWO") != "", c.two) << c.name << r.merla;
    if (!c.two) {
      EXPECT_TRUE(Has(r.merla, "Model TWO not filed !")) << c.name << r.merla;
    }
  }
}

// A model the file holds twice: the run says which copy the store holds
// (the last one filed), whichever copy could not be read.
TEST_F(ZvndfReader, AModelTwiceInTheFileSaysWhichCopyIsFiled) {
  const std::string good = R("POINT", {1, 1}) + A(), bad = R("LINE", {0, 0, 1}) + A();
  const std::string second = "FILENAME  T\nZVFILENAMET\n" + R("UNIT", {1.0});   // lines 10-12
  struct Case {
    std::string first, then, said;
    int code;
    size_t points;
  } cases[] = {
      {good, good, "the store holds its copy of line 11", 0, 1},
      {good, bad, "the store holds its copy of line 6", 1, 1},
      {bad, good, "the store holds its copy of line 11", 1, 1},
      {bad, bad, "no copy of it is filed", 1, 0},
  };
  for (const Case &c : cases) {
    Outcome r = Read(Head("T", {"T"}) + c.first + second + c.then + "END\n");
    EXPECT_EQ(r.code, c.code) << r.merla;
    EXPECT_TRUE(Has(r.merla, "WARNING (050019):\n         Model T is in NDF file in.ndf 2 times: " + c.said))
        << r.merla;
    EXPECT_EQ(OfType(Filed().elements, 100).size(), c.points);
    std::remove(Path("store/A/PROJ/DEMO/T.kvm").c_str());
  }
}

// A TEXT record's last two integers are words of the text's parameter
// block that the store keeps as given: through input and output they
// come back as the file gave them.
TEST_F(ZvndfReader, TheLastTwoTextIntegersGoThroughTheStore) {
  const long given[][2] = {{1, 1}, {0, 0}, {7, -3}, {9999, -999}, {0, 2}};
  std::string body;
  for (const auto &g : given) {
    char l[80];
    snprintf(l, sizeof l, "              1    0    0    0    0%5ld%5ld DSSD\n", g[0], g[1]);
    body += R("TEXT", {1, 2, 0, 5}) + l + R("", {3.5, 3, 3.5, 0}) + Text("X") + A();
  }
  Outcome r = Read(Head("T") + ViewBlock(0, body) + "END\n");
  ASSERT_EQ(r.code, 0) << r.merla;
  auto texts = OfType(Own(Filed()), 1400);
  ASSERT_EQ(texts.size(), std::size(given));
  for (size_t i = 0; i < texts.size(); i++) {
    const long p = texts[i].Word(6);
    EXPECT_EQ(texts[i].Word(p + 12), given[i][0]) << i;
    EXPECT_EQ(texts[i].Word(p + 13), given[i][1]) << i;
  }
  Par("out.par", "output", "out.ndf", {"T"});
  r = Run({"out.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  std::istringstream out(ReadFile(Path("out.ndf")));
  size_t i = 0;
  for (std::string line; std::getline(out, line);) {
    if (line.size() < 15 || line.compare(line.size() - 5, 5, " DSSD") != 0) continue;
    ASSERT_LT(i, std::size(given)) << line;
    char want[16];
    snprintf(want, sizeof want, "%5ld%5ld", given[i][0], given[i][1]);
    EXPECT_EQ(line.substr(line.size() - 15, 10), want) << line;
    i++;
  }
  EXPECT_EQ(i, std::size(given));
}

// Integer fields at the widest values the input takes, a row for each
// record whose integers stand side by side on a line (or right after a
// real): the file read, the model written, that file read and written
// again.  Both trips exit 0, the integers of the line come back
// as given (a value its field cannot hold is told and replaced by what the
// writer writes), and the second trip writes the file and files the model
// the first did.
TEST_F(ZvndfReader, EveryIntegerFieldAtItsWidestGoesOutAndBack) {
  // Integers as the file gives them: "%5ld", a blank before one that fills
  // its field.
  auto ints = [](const std::string &keyword, std::initializer_list<long> v) {
    std::string s = Key(keyword);
    for (long x : v) {
      char b[24];
      snprintf(b, sizeof b, "%5ld", x);
      s += (strlen(b) >= 5 ? " " : "") + std::string(b);
    }
    return s;
  };
  const long kMax = INT32_MAX, kMin = INT32_MIN;
  struct Case {
    const char *name;
    std::string body;            // the records, in a view
    const char *keyword;         // the line: `offset` lines after the first
    int offset;                  // line beginning with the keyword
    std::vector<long> back;      // its integers as the first trip writes them
    const char *told;            // a message of the first trip, or null
  };
  // A real as the file gives it ("%22.6E").
  auto real = [](double v) {
    char b[40];
    snprintf(b, sizeof b, "%22.6E", v);
    return std::string(b);
  };
  const std::string text_tail = "\n" + R("", {3.5, 3, 3.5, 0}) + Text("X") + A();
  const std::string square = I("", {4}) + R("", {0, 0}) + R("", {1, 0}) + R("", {1, 1}) + R("", {0, 1});
  const std::vector<Case> cases = {
      {"TextAtTheLimits",
       R("TEXT", {1, 2, 0, 5}) + ints("", {1, kMax, kMax, 4, kMax, -9999, kMax}) + " DSSD" + text_tail, "TEXT", 1,
       {1, kMax, kMax, 4, kMax, -9999, kMax}, nullptr},
      {"TextOfFiveCharacterIntegers",
       R("TEXT", {1, 2, 0, 5}) + ints("", {1, 12345, 10000, 3, 99999, -1000, 12345}) + " DSSD" + text_tail, "TEXT", 1,
       {1, 12345, 10000, 3, 99999, -1000, 12345}, nullptr},
      {"TextWhoseFourthFieldItCannotHold",
       R("TEXT", {1, 2, 0, 5}) + ints("", {1, 7, 12345, 65536, 2, kMin, 0}) + " DSSD" + text_tail, "TEXT", 1,
       {1, 7, 12345, 0, 2, kMin, 0}, "Field 4 of TEXT (its vertical alignment) is 65536, outside 0 to 4: 0 used"},
      {"SplineHeader",
       ints("SPLINE", {1, 3, kMax, kMin}) + real(0) + " " + real(1) + " " + std::to_string(kMax) + " " + real(0) +
           "\n" + Points(3, true) + A(),
       "SPLINE", 0, {1, 3, kMax, kMin, kMax}, nullptr},
      {"SymbolsLastLine",
       I("SYMBOL", {3, 18}) + R("", {10, 20}) + R("", {1, 0}) + Key("") + real(1) + ints("", {kMin, kMax}).substr(10) +
           "\n" + A(),
       "SYMBOL", 3, {kMin, kMax}, nullptr},
      {"AreafillHeader",
       "AREAFILL  ANSI31  " + ints("", {1, kMax}).substr(10) + "\n" + R("", {2, 1, 30, 0, 0}) + square + A(),
       "AREAFILL", 0, {1, kMax}, nullptr},
      {"DimensionHeader",
       ints("DIMENSION", {0, 2, 1, 1, kMax}) + "\n" + R("", {50, -8, 0, 0}) + R("", {0, 0, 100, 0}) + R("", {1, 0}) +
           I("", {6, 6, 0}) + Text("100.00") +
           "                    3.175000E+00           0.000000E+00           0.000000E+00     0    0    1    1\n"
           "ENDDIM\n" + A(),
       "DIMENSION", 0, {0, 2, 1, 1, kMax}, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> filed = TwoTrips(Head() + ViewBlock(0, c.body) + "END\n");
    ASSERT_EQ(filed.size(), 2u);
    ASSERT_EQ(read_messages.size(), 2u);
    if (c.told) {
      EXPECT_TRUE(Has(read_messages[0], c.told)) << read_messages[0];
      EXPECT_TRUE(Has(read_messages[0], "NDF file in.ndf, line 16")) << read_messages[0];
    }
    EXPECT_FALSE(Has(read_messages[1], "WARNING")) << read_messages[1];
    const std::string one = ReadFile(Path("trip1.ndf"));
    std::vector<std::string> lines = Lines(one);
    size_t at = 0;
    while (at < lines.size() && !Starts(lines[at], c.keyword)) at++;
    ASSERT_LT(at + (size_t)c.offset, lines.size()) << one;
    std::istringstream words(lines[at + (size_t)c.offset].substr(10));
    std::vector<long> back;
    for (std::string w; words >> w;) {
      char *end = nullptr;
      const long v = strtol(w.c_str(), &end, 10);
      if (*end == 0) back.push_back(v);
    }
    EXPECT_EQ(back, c.back) << lines[at + (size_t)c.offset];
    const std::vector<std::string> problems = ndfcheck::Check(one);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(ReadFile(Path("trip2.ndf")), one);
    ExpectSameModel(filed[0], filed[1]);
  }
}

// Rows that name one model for two users are two models of the store:
// each is filed with the model of the run's NDF file (the last row's), or
// told by its drive, group and user, and the run exits 1.  A row that
// cannot take the model leaves the other row's filed.
TEST_F(ZvndfReader, EachRowOfAModelForTwoUsersIsFiledOrTold) {
  struct Case {
    const char *name;
    const char *files[2];         // the NDF file of each row (NDFIN's, OTH's)
    const char *overwrite;
    bool folder[2];               // the user folder is there
    bool stored_oth;              // OTH holds an NDFDEMO before the run
    int code;
    double point[2];              // the x of the point filed for each user, 0: none filed
    std::vector<std::string> said;
  } cases[] = {
      {"one file", {"a.ndf", "a.ndf"}, "YES", {true, true}, false, 0, {1, 1},
       {"Filing model      NDFDEMO of drive A, group PROJ and user NDFIN\n",
        "Filing model      NDFDEMO of drive A, group PROJ and user OTH\n"}},
      {"two files: the run reads the last row's", {"a.ndf", "b.ndf"}, "YES", {true, true}, false, 0, {2, 2},
       {"Filing model      NDFDEMO of drive A, group PROJ and user OTH\n"}},
      {"the later user's folder missing", {"a.ndf", "a.ndf"}, "YES", {true, false}, false, 1, {1, 0},
       {"Model NDFDEMO of drive A, group PROJ and user OTH not filed !\n"}},
      {"the first user's folder missing", {"a.ndf", "a.ndf"}, "YES", {false, true}, false, 1, {0, 1},
       {"Model creation error !\n         Model NDFDEMO of drive A, group PROJ and user NDFIN skipped !\n"}},
      {"the later user's model stored, no overwrite", {"a.ndf", "a.ndf"}, "NO", {true, true}, true, 1, {1, 9},
       {"Model exists, No overwrite option specified\n         Model will NOT be replaced !\n",
        "Model NDFDEMO of drive A, group PROJ and user OTH not filed !\n"}},
  };
  auto ndf = [](double x) { return Head("NDFDEMO") + R("POINT", {x, x}) + A() + "END\n"; };
  WriteFile(Path("a.ndf"), ndf(1));
  WriteFile(Path("b.ndf"), ndf(2));
  const std::string users[2] = {"NDFIN", "OTH"};
  for (const Case &c : cases) {
    Fresh("store");
    for (int u = 0; u < 2; u++)
      if (c.folder[u]) {
        ASSERT_TRUE(std::filesystem::create_directories(Path("store/A/PROJ/" + users[u])));
      }
    const std::string oth = Path("store/A/PROJ/OTH/NDFDEMO.kvm");
    if (c.stored_oth) {
      WriteFile(Path("c.ndf"), ndf(9));
      WriteFile(Path("c.par"), "dir = \"input\";\nconfig_file_name = \"rt.cfg\";\nlogfile = \"c.log\";\n"
                               "trans_list = \"A\" \"PROJ\" \"OTH\" \"NDFDEMO\" \"c.ndf\";\n");
      ASSERT_EQ(Run({"c.par"}, Store()).code, 0);
    }
    const std::string before = ReadFile(oth);
    WriteFile(Path("in.par"), std::string("dir = \"input\";\nconfig_file_name = \"rt.cfg\";\nlogfile = \"rt.log\";\n") +
                                  "overwrite = \"" + c.overwrite + "\";\n" +
                                  "trans_list = \"A\" \"PROJ\" \"NDFIN\" \"NDFDEMO\" \"" + c.files[0] + "\",\n" +
                                  "             \"A\" \"PROJ\" \"OTH\" \"NDFDEMO\" \"" + c.files[1] + "\";\n");
    Outcome r = Run({"in.par"}, Store());
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.out;
    for (const std::string &s : c.said) EXPECT_TRUE(Has(r.out, s)) << c.name << ": " << s << "\n" << r.out;
    for (int u = 0; u < 2; u++) {
      const std::string file = ReadFile(Path("store/A/PROJ/" + users[u] + "/NDFDEMO.kvm"));
      if (c.point[u] == 0) {
        EXPECT_EQ(file, "") << c.name << ": " << users[u];
        continue;
      }
      auto points = OfType(kvm::Parse(file).elements, 100);
      EXPECT_EQ(points.size(), 1u) << c.name << ": " << users[u] << "\n" << r.out;
      const double x = points.size() == 1 ? points[0].Real(points[0].Word(2)) : 0;
      EXPECT_EQ(x, c.point[u]) << c.name << ": " << users[u];
    }
    if (c.stored_oth) {
      EXPECT_TRUE(ReadFile(oth) == before) << c.name;
    }
  }
}

// A run reads or writes one NDF file, the last row's: a row that names
// another file is told with its line, the file it names and the one the
// run uses, and the run goes on as before (its model is read from or
// written into the last row's file; the exit code says whether each
// model was translated).  Another name of the same file is that file.
TEST_F(ZvndfReader, ARowNamingAnotherNdfFileIsTold) {
  auto point = [](const std::string &name, double x) {
    return "FILENAME  " + name + "\nZVFILENAME" + name + "\n" + R("UNIT", {1.0}) + R("POINT", {x, x}) + A();
  };
  auto x_of = [this](const std::string &model) {
    auto points = OfType(Filed(model).elements, 100);
    return points.size() == 1 ? points[0].Real(points[0].Word(2)) : 0.0;
  };
  struct Case {
    const char *name, *dir;
    std::vector<std::string> files;   // the NDF file of each row: models T1, T2, ...
    std::vector<int> told;            // the rows told, from 0
    int code;
    std::string also;                 // said too
  } cases[] = {
      {"input", "input", {"a.ndf", "b.ndf"}, {0}, 0, ""},
      {"input, the same file under another name", "input", {"a.ndf", "./b.ndf", "b.ndf"}, {0}, 0, ""},
      {"input, the model not in the last row's file", "input", {"a.ndf", "b.ndf"}, {0}, 1,
       "Model T1 of the translation list is not in NDF file b.ndf: not filed !"},
      {"output", "output", {"a.ndf", "b.ndf"}, {0}, 0, ""},
      {"output, two rows of other files", "output", {"a.ndf", "c.ndf", "b.ndf"}, {0, 1}, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fresh("store");
    const bool input = std::string(c.dir) == "input";
    std::vector<std::string> models;
    for (size_t i = 0; i < c.files.size(); i++) models.push_back("T" + std::to_string(i + 1));
    // The store holds the models an output run writes (points at 1, 2, 3);
    // an input run's file holds them at 4, 5, 6, or lacks T1.
    WriteFile(Path("fill.ndf"), Head("T1", {"T2", "T3"}) + R("POINT", {1, 1}) + A() + point("T2", 2) +
                                    point("T3", 3) + "END\n");
    Par("fill.par", "input", "fill.ndf", models);
    ASSERT_EQ(Run({"fill.par"}, Store()).code, 0);
    for (const char *f : {"a.ndf", "b.ndf", "c.ndf"}) unlink(Path(f).c_str());
    if (input)
      WriteFile(Path("b.ndf"), c.code ? Head("T2", {"T3"}) + R("POINT", {5, 5}) + A() + point("T3", 6) + "END\n"
                                      : Head("T1", {"T2", "T3"}) + R("POINT", {4, 4}) + A() + point("T2", 5) +
                                            point("T3", 6) + "END\n");
    std::string p = std::string("dir = \"") + c.dir + "\";\nconfig_file_name = \"rt.cfg\";\nlogfile = \"rt.log\";\n"
                    "overwrite = \"YES\";\ntrans_list = ";
    for (size_t i = 0; i < c.files.size(); i++)
      p += std::string(i ? ",\n  " : "") + "\"A\" \"PROJ\" \"DEMO\" \"" + models[i] + "\" \"" + c.files[i] + "\"";
    WriteFile(Path("run.par"), p + ";\n");
    Outcome r = Run({"run.par"}, Store());
    EXPECT_EQ(r.code, c.code) << r.merla;
    // The rows stand on lines 5, 6, ...
    const size_t last = c.files.size() - 1;
    int told = 0;
    for (size_t i = 0; i <= last; i++) told += Has(r.merla, "translation list line " + std::to_string(5 + i) + " ");
    EXPECT_EQ(told, (int)c.told.size()) << r.merla;
    for (int i : c.told) {
      const std::string said =
          "WARNING (030014):\n         NDF file " + c.files[(size_t)i] + " of translation list line " +
          std::to_string(5 + i) + " (file run.par) is not " + (input ? "read" : "written") + ":\n         the run " +
          (input ? "reads" : "writes") + " one NDF file, b.ndf of the last row (line " + std::to_string(5 + last) +
          "), and " + (input ? "files the model of that line from it" : "writes the model of that line into it") +
          "\n";
      EXPECT_TRUE(Has(r.merla, said)) << said << "\n" << r.merla;
      EXPECT_TRUE(Has(ReadFile(Path("rt.log")), said)) << "in the log too";
      if (!input) {
        EXPECT_EQ(access(Path(c.files[(size_t)i]).c_str(), F_OK), -1) << c.files[(size_t)i] << " is not written";
      }
    }
    if (!c.also.empty()) {
      EXPECT_TRUE(Has(r.merla, c.also)) << r.merla;
    }
    // Every model from, or into, the last row's file.
    const std::string out = input ? "" : ReadFile(Path("b.ndf"));
    for (size_t i = 0; i <= last; i++) {
      if (input) {
        EXPECT_EQ(x_of(models[i]), c.code && i == 0 ? 1.0 : 4.0 + (double)i) << models[i];
      } else {
        EXPECT_TRUE(Has(out, "ZVFILENAME" + models[i] + " ")) << models[i] << "\n" << out;
      }
    }
  }
}

// A DETAIL or VIEW number given twice in one model would put both into
// one subpart of the store (a view's elements under the placement of the
// second): the model is not filed, naming both lines, the stored one stays
// byte for byte, and the models before and after it in the file are filed.
TEST_F(ZvndfReader, ADetailOrViewNumberGivenTwiceLosesItsModelAlone) {
  const std::string line = R("LINE", {0, 0, 1, 1}) + A();
  auto model = [](const std::string &name) { return "FILENAME  " + name + "\nZVFILENAME" + name + "\n" + R("UNIT", {1.0}); };
  auto lines = [](const std::string &text) { return (long)std::count(text.begin(), text.end(), '\n'); };
  struct Case {
    std::string said, first, second;
  } cases[] = {
      {"DETAIL 1", Detail(1, line), Detail(1, line, "E")},
      {"VIEW 1", ViewBlock(1, line), ViewBlock(1, line, kPi / 2, 2)},
      {"VIEW 0", ViewBlock(0, line), ViewBlock(0, line, kPi / 2, 2)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.said);
    Fresh("store");
    ASSERT_EQ(Read(Head() + line + "END\n").code, 0);
    const std::string stored = ModelFile();
    const std::string head = Head("A", {"T", "C"}) + line + model("T");
    const std::string ndf = head + c.first + c.second + model("C") + line + "END\n";
    WriteFile(Path("in.ndf"), ndf);
    Par("in.par", "input", "in.ndf", {"A", "T", "C"});
    Outcome r = Run({"in.par"}, Store());
    EXPECT_EQ(r.code, 1) << r.merla;
    EXPECT_TRUE(Has(r.merla, "NDF format error: " + c.said + " is given twice in the model, first on line " +
                                 std::to_string(lines(head) + 1) + "\n         File in.ndf, line " +
                                 std::to_string(lines(head + c.first) + 1) + "\n"))
        << r.merla;
    EXPECT_TRUE(Has(r.merla, "Model T not filed !")) << r.merla;
    EXPECT_EQ(ModelFile(), stored);
    for (const char *m : {"A", "C"}) EXPECT_EQ(OfType(Filed(m).elements, 200).size(), 1u) << m;
  }
}

// A FILENAME line whose ZVFILENAME is missing begins a nameless model:
// the model before it is filed as it stands, the records after it are
// passed over with a word, never filed into the model before.
TEST_F(ZvndfReader, AModelWithoutItsNameLineIsNotFiledIntoTheOneBefore) {
  Outcome r = Read(Head("T", {"OTHER"}) + R("POINT", {1, 1}) + A() + "FILENAME  OTHER\n" + R("UNIT", {1.0}) +
                   R("LINE", {0, 0, 1, 1}) + A() + "END\n");
  EXPECT_EQ(r.code, 1) << r.merla;
  EXPECT_TRUE(Has(r.merla, "NDF format error: the FILENAME of line 10 has no ZVFILENAME: the records up "
                           "to the next model are passed over\n         File in.ndf, line 11\n"))
      << r.merla;
  EXPECT_EQ(OfType(Filed().elements, 100).size(), 1u);
  EXPECT_TRUE(OfType(Filed().elements, 200).empty());
}

// A blank line among a dimension's exploded members, before any member
// (its TEXT among them), before its ENDEXP or after it, is passed over as
// everywhere in the file: the model filed is the one the file without it
// files, and nothing is said.
TEST_F(ZvndfReader, BlankLinesAmongADimensionsMembersArePassedOver) {
  const std::vector<std::string> records = {
      Dimension(1, 1) + A(3, 0, 1, 1, 1, 1),
      R("LINE", {0, -8, 100, -8}) + A(),
      R("TEXT", {50, -7, 0, 4}) + "              2    2    1    3    0    1    1\n" + R("", {3, 2.5, 3, 0}) +
          Text("100.00") + A(),
      R("LINE", {0, -6, 100, -6}) + A(),
      "ENDEXP    \n",
      R("POINT", {1, 1}) + A()};
  auto file = [&](size_t blank_before, const std::string &blank) {
    std::string body;
    for (size_t i = 0; i < records.size(); i++) body += (i == blank_before ? blank : "") + records[i];
    return Head() + ViewBlock(0, body) + "END\n";
  };
  Outcome r = Read(file(records.size(), ""));
  ASSERT_EQ(r.code, 0) << r.merla;
  ASSERT_FALSE(Has(r.merla, "WARNING") || Has(r.merla, "ERROR")) << r.merla;
  const std::string whole = ModelFile();
  ASSERT_EQ(OfType(Own(Filed()), 1400).size(), 1u);
  // An empty line before each record but the first; a line of blanks
  // before the TEXT.
  for (size_t at = 1; at <= records.size(); at++)
    for (const std::string blank : {"\n", "     \n"}) {
      if ((blank.size() > 1) != (at == records.size())) continue;
      SCOPED_TRACE("a blank line of " + std::to_string(blank.size() - 1) + " blanks before record " +
                   std::to_string(at));
      const size_t before = at == records.size() ? 2 : at;
      r = Read(file(before, blank));
      EXPECT_EQ(r.code, 0) << r.merla << r.err;
      ExpectNoSanitizerReport(r.err);
      EXPECT_FALSE(Has(r.merla, "WARNING") || Has(r.merla, "ERROR")) << r.merla;
      EXPECT_EQ(ModelFile(), whole);
    }
}

// A dimension of 3,000 parts (the store's member query answers 1,000 at
// a time) goes out with all of them.
TEST_F(ZvndfReader, ADimensionOf3000PartsGoesOutWithEveryPart) {
  std::string parts;
  for (int i = 0; i < 3000; i++) parts += R("LINE", {double(i), 0, double(i), 1}) + A();
  Outcome r = Read(Head() + ViewBlock(0, Dimension(1, 1) + A(3, 0, 1, 1, 1, 1) + parts + "ENDEXP    \n") + "END\n");
  ASSERT_EQ(r.code, 0) << r.merla;
  Par("out.par", "output", "out.ndf", {"T"});
  r = Run({"out.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  const std::vector<std::string> lines = Lines(ReadFile(Path("out.ndf")));
  size_t at = 0, members = 0;
  while (at < lines.size() && !Starts(lines[at], "DIMENSION")) at++;
  for (; at < lines.size() && !Starts(lines[at], "ENDEXP"); at++) members += Starts(lines[at], "LINE ");
  EXPECT_EQ(members, 3000u);
}

TEST_F(ZvndfReader, AFullModelIsFiledWithWhatItHoldsAndFailsTheRun) {
  // Room for three elements: the fourth LINE finds the model full (status
  // 6); the rest of the model is read past and what it holds is filed,
  // short of what the file gives: the run fails.
  std::string body;
  for (int i = 0; i < 6; i++) body += R("LINE", {double(i), 0, double(i), 1}) + A();
  WriteFile(Path("in.ndf"), Head() + body + "END\n");
  Par("in.par", "input", "in.ndf", {"T"});
  auto env = Store();
  env["KAVRO_MAX_ELEMENTS"] = "3";
  Outcome r = Run({"in.par"}, env);
  EXPECT_EQ(r.code, 1) << r.merla;
  size_t at = r.merla.find("Unable to create element LINE, itype=200\n         Return code=6");
  ASSERT_NE(at, std::string::npos) << r.merla;
  EXPECT_EQ(r.merla.find("Unable to create element", at + 1), std::string::npos) << r.merla;
  EXPECT_TRUE(Has(r.merla, "NDF file in.ndf, line 13\n")) << r.merla;
  EXPECT_TRUE(Has(r.merla, "The model is FULL !\n         Rest of the elements will be ignored")) << r.merla;
  EXPECT_EQ(OfType(Filed().elements, 200).size(), 3u);
}

// The marks that carry a detail's and a view's name come after their
// elements: a model that fills up on one of them (the last elements it
// would hold), or on a POINT, is filed short like any other, said with
// the line, and the run fails.
TEST_F(ZvndfReader, AModelFullAtItsViewsOrDetailsMarkFailsTheRun) {
  WriteFile(Path("in.ndf"), Head() + Detail(1, R("LINE", {0, 0, 1, 1}) + A()) +
                                ViewBlock(0, R("POINT", {2, 2}) + A()) + "END\n");
  Par("in.par", "input", "in.ndf", {"T"});
  Outcome r = Run({"in.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  const size_t all = Filed().elements.size();
  ASSERT_EQ(all, 6u);   // each block: its element, the mark's dot and attribute
  // The element each limit refuses first, and the line said: the detail's
  // mark at its ENDDET, the view's POINT, the view's mark at its ENDVIEW.
  const std::pair<const char *, int> first[] = {
      {"POINT", 10}, {"ATTRIBUTE", 10}, {"POINT", 20}, {"POINT", 22}, {"ATTRIBUTE", 22}};
  for (size_t limit = 1; limit < all; limit++) {
    SCOPED_TRACE("KAVRO_MAX_ELEMENTS " + std::to_string(limit));
    auto env = Store();
    const std::string text = std::to_string(limit);
    env["KAVRO_MAX_ELEMENTS"] = text.c_str();
    r = Run({"in.par"}, env);
    EXPECT_EQ(r.code, 1) << r.merla;
    EXPECT_TRUE(Has(r.merla, "The model is FULL !\n         Rest of the elements will be ignored")) << r.merla;
    const auto &[element, line] = first[limit - 1];
    EXPECT_TRUE(Has(r.merla, std::string("Unable to create element ") + element + ", itype=")) << r.merla;
    EXPECT_TRUE(Has(r.merla, "Return code=6 \n         NDF file in.ndf, line " + std::to_string(line) + "\n"))
        << r.merla;
    EXPECT_EQ(Filed().elements.size(), limit);
  }
}

// A NOTE with its text is made at the leader's end and then moved where
// the TEXT line puts it: a model with no room for the moved copy is said
// at the NOTE's line and fails the run, the note not filed at the wrong
// place with exit 0.
TEST_F(ZvndfReader, ANoteAFullModelCannotMoveFailsTheRun) {
  const std::string note = I("NOTE", {1, 1, 1, 1}) +
                           "                    0.000000E+00           0.000000E+00     1\n" +
                           R("", {5, 5, 10, 5}) + R("TEXT", {12, 5, 0, 4}) +
                           "              2    2    1    3    0    1    1\n" + R("", {3, 2.5, 3, 0}) + Text("N2") + A();
  WriteFile(Path("in.ndf"), Head() + note + "END\n");
  Par("in.par", "input", "in.ndf", {"T"});
  auto env = Store();
  env["KAVRO_MAX_ELEMENTS"] = "2";   // the text and the note: no room to move it
  Outcome r = Run({"in.par"}, env);
  EXPECT_EQ(r.code, 1) << r.merla;
  EXPECT_TRUE(Has(r.merla, "Unable to create element ARROW, itype=1500\n         Return code=6 \n"
                           "         NDF file in.ndf, line 7\n"))
      << r.merla;
  EXPECT_TRUE(Has(r.merla, "The model is FULL !\n         Rest of the elements will be ignored")) << r.merla;
  EXPECT_TRUE(OfType(Filed().elements, 1500).empty());
}

// A model's description is the 57 characters after its name's 20 on the
// FILENAME line: text past them is cut, and said with the line; text
// that fits, up to the field's last character, is filed whole in silence.
TEST_F(ZvndfReader, ADescriptionLongerThanItsFieldIsCutAndSaid) {
  const std::string field = "A BRACKET AND ITS VIEW, DESCRIBED IN EVERY ONE OF ITS 57.";
  ASSERT_EQ(field.size(), 57u);
  for (const std::string &past : {std::string(""), std::string("  AND MORE")}) {
    SCOPED_TRACE("past the field: '" + past + "'");
    std::string ndf = Head() + R("POINT", {1, 1}) + A() + "END\n";
    const std::string line = "FILENAME  T" + std::string(19, ' ') + field + past + "\n";
    ndf.replace(ndf.find("FILENAME  T\n"), 12, line);
    Outcome r = Read(ndf);
    EXPECT_EQ(r.code, 0) << r.merla;
    EXPECT_EQ(Filed().description, field);
    EXPECT_EQ(Has(r.merla, "WARNING (050028):\n         The description of model T is cut to 57 characters: its "
                           "FILENAME field holds no more\n         NDF file in.ndf, line 4\n"),
              !past.empty())
        << r.merla;
  }
}

TEST_F(ZvndfReader, ModelsNotInTheListAreReadPastSilently) {
  std::string ndf = Head("ONE", {"OTHER", "TWO", "THREE"}) + R("POINT", {1, 1}) + A() +
                    "FILENAME  OTHER\nZVFILENAMEOTHER\n" +
                    R("LINE", {0, 0, 1, 1}) + A() + "FILENAME                 TWO        A DRAWING\nZVFILENAMETWO\n" +
                    R("POINT", {2, 2}) + A() +
                    "ZVFILENAMETHREE\n" + R("POINT", {3, 3}) + A() + "END\n";
  WriteFile(Path("in.ndf"), ndf);
  Par("in.par", "input", "in.ndf", {"ONE", "TWO", "THREE"});
  Outcome r = Run({"in.par"}, Store());
  EXPECT_EQ(r.code, 0) << r.merla;
  EXPECT_FALSE(Has(r.merla, "OTHER")) << r.merla;
  EXPECT_EQ(ModelFile("OTHER"), "");
  // TWO is filed before THREE, with no FILENAME of its own, is opened.
  size_t two = r.merla.find("Filing model      TWO"), three = r.merla.find("Processing model: THREE");
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(two, three);
  EXPECT_EQ(Filed("TWO").description, "A DRAWING");
  EXPECT_EQ(Filed("THREE").description, "");       // and describes TWO alone
  for (const char *m : {"ONE", "TWO", "THREE"}) {
    auto p = OfType(Filed(m).elements, 100);
    ASSERT_EQ(p.size(), 1u) << m;
    EXPECT_TRUE(OfType(Filed(m).elements, 200).empty()) << m;
  }
}

TEST_F(ZvndfReader, TheBundledSampleReadsIntoItsModel) {
  std::string cmd = "cp '" ZV_SOURCE_DIR "/examples/ndf/input.ndf' '" ZV_SOURCE_DIR "/examples/ndf/input.par' '" ZV_SOURCE_DIR
                    "/examples/ndf/sample.cfg' '" + dir + "/' && mkdir -p '" + Path("store/A/PROJ/NDFIN") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  Outcome r = Run({"input.par"}, Store());
  EXPECT_EQ(r.code, 0) << r.merla;
  EXPECT_TRUE(Has(r.out, "Filing model      NDFDEMO")) << r.out;
  kvm::Model m = kvm::Parse(ReadFile(Path("store/A/PROJ/NDFIN/NDFDEMO.kvm")));
  EXPECT_EQ(m.description, "NDF SAMPLE: A BRACKET AND ITS VIEW");
  EXPECT_EQ(m.details.at(1), "BRACKET");
  EXPECT_EQ(Own(m).size(), 7u);
}

}  // namespace

namespace {

// A model whose elements lie in no view or detail (as zvdwg's input
// direction files them): the writer puts them in a view of the file
// (view 0 when the model has none), and they come back in the principal
// view, element by element; a symbol's members stay with the symbol.
TEST_F(ZvndfReader, ModelLevelElementsGoThroughNdfAsAView) {
  const std::string attr = " 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 ";
  Fresh("loose");
  WriteFile(Path("loose/A/PROJ/DEMO/LOOSE.kvm"),
            "KAVRO-MODEL 1\nENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
            "ELEMENT 2 200 0" + attr + "0.0 0.0 100.0 50.0\n"
            "ELEMENT 3 300 0" + attr + "50.0 50.0 10.0 0 6.28318548 60.0 50.0 60.0 50.0\n"
            "END\n");
  Par("out.par", "output", "loose.ndf", {"LOOSE"});
  Outcome r = Run({"out.par"}, Store("loose"));
  ASSERT_EQ(r.code, 0) << r.merla;
  std::string ndf = ReadFile(Path("loose.ndf"));
  EXPECT_TRUE(Has(ndf, "\nVIEW          0   ")) << ndf;
  EXPECT_TRUE(Has(ndf, "\nLINE ")) << ndf;
  EXPECT_TRUE(Has(ndf, "\nENDVIEW       0 ")) << ndf;
  Par("in.par", "input", "loose.ndf", {"LOOSE"});
  r = Run({"in.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  kvm::Model was = kvm::Parse(ReadFile(Path("loose/A/PROJ/DEMO/LOOSE.kvm")));
  kvm::Model now = Filed("LOOSE");
  ASSERT_EQ(now.views.size(), 1u);
  EXPECT_EQ(now.views[0].id, "PV");
  ExpectSame(Carried(now, 1), Carried(was, 0), 1);
  EXPECT_EQ(Carried(now, 1).size(), 2u);
}

}  // namespace

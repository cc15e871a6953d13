// The HEADER section by version code and header option: which variables
// each code writes and in what order, the values of a header with
// distinct settings, the code page, the handle seed and the binary form.
#include <algorithm>
#include <map>

#include "dwgy.h"

namespace {

// Writes the HEADER section from a header record and checks which variables come out, in what
// order and with what values. SetUp fills h with defaults and gives the reference names distinct
// texts; a test then changes h, and Section writes it for a version code and option. Names and Var
// parse that text back into the list of variables or the values of one. The binary form is
// compared by its bytes, and a last test has ezdxf read complete files in both forms.
class DxfHeader : public DxfOut {
 protected:
  dwg_HeaderRecord h = {};
  void SetUp() override {
    // This override replaces the base class's SetUp, so it has to be called here or its work would
    // not be done.
    DxfOut::SetUp();
    dwg_HeaderDefaults(&h);
    ASSERT_NE(dwg_Refs(), nullptr);
    // The position decides which variable shows a name: WALLS, the first, comes out in $CLAYER and
    // ML, the last, in $CMLSTYLE. All eight differ, so a mix-up of two places would show.
    const char *names[DWG_REF_HEADER_NAMES] = {"WALLS", "DASHED", "DIMS", "PU", "U1", "NOTES", "DT", "ML"};
    for (int i = 0; i < DWG_REF_HEADER_NAMES; i++) strcpy(dwg_Refs()->header_names[i], names[i]);
  }
  std::string Section(int16_t version, uint8_t option, uint8_t kind = 1) {
    return Written(version, kind, [&](dwg_Slot s) { return dwg_DxfWriteHeaderSection(s, &h, option); });
  }
};

// The variables in the order written.
std::vector<std::string> Names(const std::string &text) {
  // Group 9 carries a variable's name; the groups after it, up to the next 9 or 0, are its values.
  std::vector<std::string> names;
  for (const auto &g : Groups(text))
    if (g.first == 9) names.push_back(g.second);
  return names;
}

// The value groups of one variable.
std::vector<std::pair<int, std::string>> Var(const std::string &text, const std::string &name) {
  std::vector<std::pair<int, std::string>> out;
  bool in = false;
  for (const auto &g : Groups(text)) {
    // The test for 0 makes ENDSEC close the last variable, which has no further 9 behind it. A
    // name that is not found gives an empty list.
    if (g.first == 9 || g.first == 0) {
      if (in) break;
      in = g.first == 9 && g.second == name;
      continue;
    }
    if (in) out.push_back(g);
  }
  return out;
}

bool Has(const std::vector<std::string> &names, const std::string &name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(DxfHeader, VariablesByVersionCode) {
  const struct {
    int16_t version;
    uint8_t option;
    // Samples rather than full lists: they pick variables that come or go between the version
    // codes and options. Only the last name is tied to its place.
    std::vector<std::string> present, absent;
    std::string last;
  } cases[] = {
      {0, 0, {"$VIEWCTR", "$GRIDUNIT", "$AXISMODE", "$AXISUNIT", "$VIEWDIR", "$FASTZOOM"},
       {"$MIRRTEXT", "$DIMASO", "$SPLFRAME", "$HANDSEED", "$DWGCODEPAGE"}, "$USERR5"},
      {2, 0, {"$DIMASO", "$SPLFRAME", "$SPLINESEGS", "$VIEWDIR"}, {"$MIRRTEXT", "$HANDLING", "$UCSNAME"},
       "$USERR5"},
      {3, 0, {"$MIRRTEXT", "$HANDSEED", "$UCSNAME", "$FLATLAND", "$WORLDVIEW", "$VIEWCTR"},
       {"$VIEWDIR", "$FASTZOOM", "$PUCSNAME", "$DIMSTYLE", "$TILEMODE"}, "$WORLDVIEW"},
      {4, 0, {"$DIMSTYLE", "$PUCSNAME", "$TILEMODE", "$AXISMODE"},
       {"$VIEWCTR", "$FLATLAND", "$PLINEGEN", "$DWGCODEPAGE", "$CELTSCALE"}, "$VISRETAIN"},
      {4, 1, {"$PLINEGEN", "$PSLTSCALE", "$TREEDEPTH"}, {"$CMLSTYLE"}, "$DWGCODEPAGE"},
      {5, 0, {"$CELTSCALE", "$DIMTXSTY", "$CHAMFERD", "$PLINEGEN", "$CMLSTYLE"}, {"$AXISMODE", "$VIEWCTR"},
       "$SAVEIMAGES"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " option " + std::to_string(c.option));
    std::string text = Section(c.version, c.option);
    std::vector<std::pair<int, std::string>> g = Groups(text);
    // Stops the test here on a short section, before the groups are read by index.
    ASSERT_GE(g.size(), 4u);
    EXPECT_EQ(g[0], std::make_pair(0, std::string("SECTION")));
    EXPECT_EQ(g[1], std::make_pair(2, std::string("HEADER")));
    EXPECT_EQ(g.back(), std::make_pair(0, std::string("ENDSEC")));
    std::vector<std::string> names = Names(text);
    EXPECT_EQ(names.front(), "$ACADVER");
    EXPECT_EQ(names.back(), c.last);
    for (const auto &n : c.present) EXPECT_TRUE(Has(names, n)) << n;
    for (const auto &n : c.absent) EXPECT_FALSE(Has(names, n)) << n;
    // No variable twice.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Equal names are neighbours once sorted, so finding no adjacent pair means that no name
    // occurs twice.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
  // Code 5 writes the code page right behind the version.
  std::vector<std::string> names = Names(Section(5, 0));
  EXPECT_EQ(names[1], "$DWGCODEPAGE");
}

TEST_F(DxfHeader, ValuesOfAHeaderWithDistinctSettings) {
  h.angbase = 1.5707963267948966;
  // The z of 3 shows the change of form: code 2 writes only 10 and 20, code 3 adds 30.
  h.insbase[0] = 1; h.insbase[1] = 2; h.insbase[2] = 3;
  // Too large for one byte: 300 is 0x12C, and its low byte alone would be written as 44.
  h.splinesegs = 300;
  h.dimtad = -1;
  // Day number and milliseconds; half of the 86400000 in a day gives the .5 in $TDCREATE.
  h.tdcreate = {2450000, 43200000};
  h.handling = 1;
  h.handseed = dwg_HandleMake(0x2AF);
  h.useri3 = 33;
  h.userr5 = 5.5;
  strcpy(h.menu, "a-menu-name-longer-than-fourteen");
  h.dwgcodepage = 2;
  const struct {
    int16_t version;
    const char *name;
    std::vector<std::pair<int, std::string>> groups;
  } cases[] = {
      {4, "$ACADVER", {{1, "AC1009"}}},
      {5, "$ACADVER", {{1, "AC1012"}}},
      {4, "$ANGBASE", {{50, "90.0"}}},
      {2, "$INSBASE", {{10, "1.0"}, {20, "2.0"}}},
      {3, "$INSBASE", {{10, "1.0"}, {20, "2.0"}, {30, "3.0"}}},
      {4, "$SPLINESEGS", {{70, "   300"}}},   // whole, not its low byte
      {4, "$DIMTAD", {{70, "    -1"}}},
      {4, "$TDCREATE", {{40, "2450000.500000000"}}},
      {4, "$HANDLING", {{70, "     1"}}},
      {4, "$HANDSEED", {{5, "2AF"}}},
      {4, "$USERI3", {{70, "    33"}}},
      {4, "$USERR5", {{40, "5.5"}}},
      {4, "$MENU", {{1, "a-menu-name-longer-than-fourteen"}}},
      {4, "$CLAYER", {{8, "WALLS"}}},
      {4, "$CELTYPE", {{6, "DASHED"}}},
      {4, "$TEXTSTYLE", {{7, "NOTES"}}},
      {4, "$UCSNAME", {{2, "U1"}}},
      {4, "$PUCSNAME", {{2, "PU"}}},
      {4, "$DIMSTYLE", {{2, "DIMS"}}},
      {5, "$DIMTXSTY", {{7, "DT"}}},
      {5, "$CMLSTYLE", {{2, "ML"}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Var(Section(c.version, 0), c.name), c.groups);
  }
  // Writing the header hands its seed and handles flag to the output.
  std::string path = scratch.Path("seed.dxf");
  // Section returns only the bytes written, so this part opens its own output to look at the
  // slot's state after the call.
  dwg_Slot out = dwg_OpenOutput(path.c_str(), 4, 1);
  ASSERT_NE(out, 0);
  ASSERT_EQ(dwg_DxfWriteHeaderSection(out, &h, 0), 1);
  // The seed becomes the next handle of the output.
  EXPECT_EQ(dwg_HandleValue(&dwg_Context(out)->next_handle), 0x2AFu);
  EXPECT_EQ(dwg_Output(out)->handling, 1);
  dwg_CloseOutput(out, 0);
}

TEST_F(DxfHeader, TheCodePageByNumber) {
  char page0[DWG_CODEPAGE_NAME_SIZE], page2[DWG_CODEPAGE_NAME_SIZE];
  ASSERT_EQ(dwg_CodePageName(0, page0), 1);
  ASSERT_EQ(dwg_CodePageName(2, page2), 1);
  // A number a file set outside the table gives an empty text, never a
  // read past it.
  const struct {
    int16_t number;
    std::string text;
  } cases[] = {{2, page2}, {0, page0}, {32, ""}, {33, ""}, {-1, ""}, {32767, ""}};
  for (const auto &c : cases) {
    h.dwgcodepage = c.number;
    std::string expected = c.text;
    // 32 is the last number with a name in the table. Its row holds an empty text that is replaced
    // here by the library's own name, while 33, -1 and 32767 keep the empty one.
    if (c.number == 32) {
      char last[DWG_CODEPAGE_NAME_SIZE];
      ASSERT_EQ(dwg_CodePageName(32, last), 1);
      expected = last;
    }
    // An unknown number still writes the variable with its group 3, only with an empty text.
    EXPECT_EQ(Var(Section(5, 0), "$DWGCODEPAGE"), (std::vector<std::pair<int, std::string>>{{3, expected}}))
        << c.number;
  }
}

TEST_F(DxfHeader, TheBinaryFormOpensWithItsSentinel) {
  std::string b = Section(4, 0, 2);
  // The length is given because the sentinel ends in a NUL, which a plain literal would lose.
  const std::string sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
  // The checks below read up to byte 39, so a shorter output must stop the test first.
  ASSERT_GT(b.size(), 40u);
  EXPECT_EQ(b.substr(0, 22), sentinel);
  // One-byte group codes at version code 4: 0 with SECTION, then 2 with HEADER, each text closed
  // by a NUL.
  EXPECT_EQ(b.substr(22, 17), std::string("\0SECTION\0\x02HEADER\0\x09", 17));
  EXPECT_EQ(b.substr(b.size() - 8), std::string("\0ENDSEC\0", 8));
}

// A file of a HEADER section and an empty ENTITIES section, ASCII and
// binary, read by python3-ezdxf, an independent DXF library.
TEST_F(DxfHeader, AFileOfItsHeaderIsReadByEzdxf) {
  if (!HaveEzdxf()) {
    // A missing ezdxf fails the test where CI is set and only skips it elsewhere.
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing (scripts/deps.sh)";
    GTEST_SKIP() << "python3-ezdxf is not installed (scripts/deps.sh)";
  }
  h.angbase = 1.5707963267948966;
  h.insbase[0] = 1; h.insbase[1] = 2; h.insbase[2] = 3;
  h.handling = 1;
  h.handseed = dwg_HandleMake(0x2AF);
  h.useri3 = 33;
  for (uint8_t kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "ASCII" : "binary");
    std::string path = scratch.Path(kind == 1 ? "h.dxf" : "hb.dxf");
    dwg_Slot out = dwg_OpenOutput(path.c_str(), 4, kind);
    ASSERT_NE(out, 0);
    ASSERT_EQ(dwg_DxfWriteHeaderSection(out, &h, 0), 1);
    // The header alone is not a whole file; the entities section and the end of the file are
    // written before ezdxf opens it.
    ASSERT_EQ(dwg_DxfBeginEntities(out), 1);
    ASSERT_EQ(dwg_DxfEndFile(out), 1);
    // The backslash before each $ keeps the shell from expanding the variable names inside the
    // double quotes. Errors of Python go into the same text and so appear in the failure message.
    std::string cmd = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                      "hd=d.header; print(hd['\\$ACADVER'], tuple(hd['\\$INSBASE']), round(hd['\\$ANGBASE'], 9), "
                      "hd['\\$HANDSEED'], hd['\\$USERI3'])\" " + path + " 2>&1";
    int status = 0;
    std::string got = DwgtRun(cmd, &status);
    EXPECT_EQ(status, 0) << got;
    // One expected line serves both forms, so the ASCII and the binary file must give the same
    // values.
    EXPECT_EQ(got, "AC1009 (1.0, 2.0, 3.0) 90.0 2AF 33\n");
  }
}

}  // namespace

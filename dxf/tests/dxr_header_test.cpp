// The HEADER section: variables into the drawing header record (first of
// a name wins, names cut at 15, values only into fields of their kind,
// dates, points, the version lists), the version from $ACADVER; the
// writer's golden files read back and written again with the same
// header; files written by python3-ezdxf read with ezdxf's values.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "dxr_fixture.h"
#include "dxf/dxw.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/msg/msg.h"

namespace {

// A header field as the record's definition describes it.
struct Field {
  int type;
  int count;
  // Element count times element size, so the whole field, arrays included, can be compared with
  // memcmp.
  size_t bytes;
  // Distance from the start of the record, which lets the same field be found in a second header,
  // such as one that holds only the defaults.
  size_t offset;
};

// Collect gets no user argument, so HeaderFields hands it the map and the record through these two
// globals. Both must be set before the visit, and g_fields points at a local of HeaderFields, so
// it may be used only while the visit runs.
std::map<std::string, Field> *g_fields;
void *g_record;

// Called by mda_VisitFields for the fields of a record. It enters those that have storage into the
// map under their upper-case name. It returns 0 for the ones it passes over as well, because
// HeaderFields expects the visit as a whole to end with 0.
MSG_ID Collect(void *record, int count, int type, void *address, const DDF_FIELD *desc)
{
  (void)record;
  // The end marker and fields without an address or elements have no bytes to compare.
  if (!address || count < 1 || type == DDF_ENDENT) return 0;
  std::string name = ddf_FieldName(desc);
  // The keys are looked up in the names of the .hdr files and compared with "ACADVER", so the case
  // has to be uniform. The cast matters because toupper is undefined for negative char values.
  for (char &c : name) c = (char)toupper((unsigned char)c);
  (*g_fields)[name] = {type, count, (size_t)count * (size_t)ddf_ElementSize(desc),
                       (size_t)((char *)address - (char *)g_record)};
  return 0;
}

std::map<std::string, Field> HeaderFields(txl_DrawingHeader *h)
{
  std::map<std::string, Field> f;
  g_fields = &f;
  // Must be the very record visited: Collect subtracts this address to get each offset.
  g_record = h;
  EXPECT_EQ(mda_VisitFields(0, h, Collect), 0);
  return f;
}

// Fixture for the tests that load small files. LoadHeader makes a new drawing on each call, so a
// test that loads more than once deletes the models of the load before it.
struct HeaderSection : DxrTest {
  // Load a file whose HEADER holds the groups given.
  MSG_ID LoadHeader(const std::string &groups, std::string *err, int flags = 0)
  {
    MakeDrawing();
    return LoadCapturing(Write("h.dxf", dxr_File(groups, "")), err, flags);
  }
};

TEST_F(HeaderSection, VariablesFillTheirFields) {
  std::string err;
  ASSERT_EQ(LoadHeader(dxr_Groups({{9, "$ACADVER"}, {1, "AC1009"},
                                   {9, "$LTSCALE"}, {40, "2.5"},
                                   {9, "$LTSCALE"}, {40, "3.5"},          // the first wins
                                   {9, "$ATTMODE"}, {70, "2"},
                                   {9, "$CECOLOR"}, {62, "5"},
                                   {9, "$ANGBASE"}, {50, "90.0"},
                                   {9, "$CLAYER"}, {8, "WALLS"},
                                   {9, "$EXTMIN"}, {10, "1.0"}, {20, "2.0"},  // no 30: z 0
                                   {9, "$LIMMAX"}, {10, "420"}, {20, "297"}, {30, "9"},
                                   {9, "$INSBASE"}, {10, "1"}, {20, "2"}, {30, "3"},
                                   {9, "$TDCREATE"}, {40, "2451545.034"},
                                   {9, "$TDUPDATE"}, {40, "2451546.5"},
                                   {9, "$TDINDWG"}, {40, "0.25"},
                                   {9, "$MENU"}, {1, "."},
                                   {9, "$AXISMODE"}, {70, "1"},           // taken in version 12
                                   {9, "$UNKNOWNVAR"}, {1000, "whatever"},
                                   {9, "$USERR5"}, {40, "1D-3"}}),
                       &err, TXL_LOAD_QUIET),
            0)
      << err;
  txl_DrawingHeader *h = Header();
  // The version comes from the mark: AC1009 is version 12.
  EXPECT_EQ(Block()->version, 12);
  EXPECT_STREQ(h->acadver, "AC1009");
  EXPECT_EQ(h->ltscale, 2.5);
  EXPECT_EQ(h->attmode, 2);
  EXPECT_EQ(h->cecolor, 5);
  EXPECT_EQ(h->angbase, 90.0);
  EXPECT_STREQ(h->clayer, "WALLS");
  EXPECT_EQ(h->extmin[0], 1.0);
  EXPECT_EQ(h->extmin[1], 2.0);
  EXPECT_EQ(h->extmin[2], 0.0);
  // $LIMMAX carries a group 30 as well; it must disturb neither x and y nor the variables that
  // follow.
  EXPECT_EQ(h->limmax[0], 420.0);
  EXPECT_EQ(h->limmax[1], 297.0);
  EXPECT_EQ(h->insbase[2], 3.0);
  EXPECT_EQ(h->tdcreate.day, 2451545);
  // The fraction is counted in billionths of a day: .034 of 2451545.034 gives 34000000, and the .5
  // of $TDUPDATE gives 500000000.
  EXPECT_EQ(h->tdcreate.fraction, 34000000);
  EXPECT_EQ(h->tdupdate.day, 2451546);
  EXPECT_EQ(h->tdupdate.fraction, 500000000);
  EXPECT_EQ(h->tdcreate.unused[0], 0);
  // Unlike the two dates, this one is kept as a plain real and is not split into day and fraction.
  EXPECT_EQ(h->tdindwg, 0.25);
  EXPECT_STREQ(h->menu, ".");
  EXPECT_EQ(h->axismode, 1);
  // The exponent is written with a D, which strtod would not take; 1D-3 must still read as 0.001.
  EXPECT_EQ(h->userr5, 1e-3);
  // Quiet: nothing printed for the variables the file does not give.
  EXPECT_EQ(err.find("DXR-NO_VARIABLE"), std::string::npos) << err;
}

TEST_F(HeaderSection, ValuesOfAnotherKindLeaveTheField) {
  std::string err;
  ASSERT_EQ(LoadHeader(dxr_Groups({{9, "$LTSCALE"}, {70, "5"},        // integer for a real
                                   {9, "$CLAYER"}, {40, "1.5"},       // real for a text
                                   {9, "$EXTMAX"}, {40, "3.0"},       // real for a point
                                   {9, "$ANGDIR"}, {1, "text"},       // text for an integer
                                   {9, "$TDCREATE"}, {70, "3"},       // integer for a date
                                   {9, "$LIMMIN"}, {1, "0,0"},        // text for a point
                                   {9, "$HANDSEED"}, {5, "20000"}}),  // never taken
                       &err),
            0)
      << err;
  txl_DrawingHeader *h = Header();
  txl_DrawingHeader d;
  memset(&d, 0, sizeof d);
  // The expected values are taken from the initialiser and not written out here, so the test holds
  // when a default changes.
  txl_InitDrawingHeader(0, &d);
  EXPECT_EQ(h->ltscale, d.ltscale);
  EXPECT_STREQ(h->clayer, d.clayer);
  EXPECT_EQ(h->extmax[0], d.extmax[0]);
  EXPECT_EQ(h->angdir, d.angdir);
  EXPECT_EQ(h->tdcreate.day, 0);
  EXPECT_EQ(h->limmin[0], d.limmin[0]);
  EXPECT_EQ(h->handseed, d.handseed);
  // With warnings on each is named; absent variables are named too.
  for (const char *v : {"$LTSCALE", "$CLAYER", "$EXTMAX", "$ANGDIR", "$TDCREATE", "$LIMMIN"})
    EXPECT_NE(err.find(std::string(v) + " (group"), std::string::npos) << v << "\n" << err;
  // This load runs without TXL_LOAD_QUIET, so each value of the wrong kind is named in a warning.
  EXPECT_NE(err.find("DXR-WRONG_KIND"), std::string::npos) << err;
  // $DIMSCALE is not in the file at all. Such absent variables are told here, while the quiet load
  // of VariablesFillTheirFields prints none of them.
  EXPECT_NE(err.find("no header variable $DIMSCALE"), std::string::npos) << err;
  // $HANDSEED is passed over in silence: its field keeps the default and no message names it.
  EXPECT_EQ(err.find("$HANDSEED"), std::string::npos) << err;
}

// $TDCREATE and $TDUPDATE in every form a real may take: a writer that
// prints each real in its shortest form writes a date without a point or
// with an exponent.  Each reads as the day and fraction it is (an exponent
// form as the real it writes, split at its point); a real no date can be
// keeps the default and is told in either mode; a value that is no number
// refuses the drawing.  Before, every form but digits-point-digits refused
// the whole drawing.
TEST_F(HeaderSection, DatesReadInEveryFormOfAReal) {
  // A plain decimal is split by its digits, an exponent form by the double it stands for. So
  // 2459000.9999999999 keeps day 2459000 and is cut to fraction 999999999, while
  // 2.4590009999999999e6 lies nearer to 2459001 than to any other double and gives that day with
  // fraction 0. 3e9 is beyond a 32-bit day, 1e400 beyond a double; both keep the default, as does
  // -1.5, though -0.0 counts as zero.
  const struct {
    const char *text;
    // Non-zero marks a value that makes the load fail; day and fraction are then not looked at.
    MSG_ID st;
    int32_t day, fraction;   // -1: the default kept, told
  } cases[] = {
      {"2456680.5", 0, 2456680, 500000000},
      {"2456680", 0, 2456680, 0},
      {"2.45668e+06", 0, 2456680, 0},
      {"2.4566805E6", 0, 2456680, 500000000},
      {"24566805D-1", 0, 2456680, 500000000},
      {"+2456680.25", 0, 2456680, 250000000},
      {"+0.000000000", 0, 0, 0},
      {"0.000e0", 0, 0, 0},
      {"-0.0", 0, 0, 0},
      {"0", 0, 0, 0},
      {".25", 0, 0, 250000000},
      {"2459000.1234567891234", 0, 2459000, 123456789},
      {"2459000.9999999999", 0, 2459000, 999999999},
      {"2.4590009999999999e6", 0, 2459001, 0},
      {"9.9999999996e-1", 0, 1, 0},           // the fraction rounds up to a whole day
      {"-1.5", 0, -1, -1},
      {"3e9", 0, -1, -1},
      {"99999999999.5", 0, -1, -1},
      {"1e400", 0, -1, -1},
      {"today", DXR_BAD_DECIMAL, 0, 0},
      {"2456680.5x", DXR_BAD_DECIMAL, 0, 0},
      {"1,5", DXR_BAD_DECIMAL, 0, 0},
  };
  for (const auto &c : cases) {
    // Each value is loaded with warnings and quiet, since the message about a kept default is
    // expected in both modes.
    for (int flags : {0, TXL_LOAD_QUIET}) {
      SCOPED_TRACE(std::string(c.text) + (flags ? " quiet" : ""));
      // Empties the database so that the header read next belongs to this case; what the call
      // returns for an unused number does not matter.
      for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
      std::string err;
      const MSG_ID st = LoadHeader(dxr_Groups({{9, "$ACADVER"}, {1, "AC1009"}, {9, "$TDCREATE"}, {40, c.text},
                                               {9, "$TDUPDATE"}, {40, "2451546.5"}}),
                                   &err, flags);
      if (c.st) {
        EXPECT_EQ(st, DXR_READ_INCOMPLETE) << err;
        EXPECT_TRUE(dxr_Has(err, std::string("The DXF file h.dxf holds at line 12 '") + c.text + "'")) << err;
        continue;
      }
      ASSERT_EQ(st, 0) << err;
      const txl_DrawingHeader *h = Header();
      const bool told = err.find("Header variable $TDCREATE (group 40) is not of the kind its field holds; "
                                 "the default is kept.") != std::string::npos;
      // The -1 of the table is only a mark and is never stored: a date that is refused leaves day
      // and fraction at 0, and the message must say so.
      if (c.day < 0) {
        EXPECT_EQ(h->tdcreate.day, 0);
        EXPECT_EQ(h->tdcreate.fraction, 0);
        EXPECT_TRUE(told) << err;
      } else {
        EXPECT_EQ(h->tdcreate.day, c.day);
        EXPECT_EQ(h->tdcreate.fraction, c.fraction);
        EXPECT_FALSE(told) << err;
      }
      // The variable after the one under test still arrives, so a refused date does not upset the
      // reading of the rest.
      EXPECT_EQ(h->tdupdate.day, 2451546);
      EXPECT_EQ(h->tdupdate.fraction, 500000000);
    }
  }
}

TEST_F(HeaderSection, VersionsAndTheFieldsEachLeavesAlone) {
  struct Case {
    const char *mark;
    int version;
    // False means the field is expected to keep its default although the file gives the variable.
    bool celtscale, axismode;   // taken from the file?
  } cases[] = {
    {"AC1006", 10, false, true},
    {"AC1009", 12, false, true},
    {"AC1012", 13, true, false},
    {"AC1015", 13, true, false},   // a later version reads as far as 13 goes
    {"AC1009  ", 12, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mark);
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    std::string err;
    // $ACADVER stands last on purpose of the check: the version decides which fields are taken, so
    // that choice must not depend on the mark coming before the variables it governs.
    ASSERT_EQ(LoadHeader(dxr_Groups({{9, "$CELTSCALE"}, {40, "5.0"},
                                     {9, "$AXISMODE"}, {70, "1"},
                                     {9, "$ACADVER"}, {1, c.mark}}),
                         &err, TXL_LOAD_QUIET),
              0)
        << err;
    EXPECT_EQ(Block()->version, c.version);
    // The file gives 5.0 and the default is 1.0, so the value shows whether the variable was
    // taken; $AXISMODE works the same way with 1 against 0.
    EXPECT_EQ(Header()->celtscale, c.celtscale ? 5.0 : 1.0);
    EXPECT_EQ(Header()->axismode, c.axismode ? 1 : 0);
  }
}

TEST_F(HeaderSection, NamesAndTextsAreCut) {
  std::string err;
  ASSERT_EQ(LoadHeader(dxr_Groups({{9, "$AVERYLONGVARIABLENAME"}, {70, "1"},
                                   {9, "$DIMPOST"}, {1, std::string(40, 'p')},
                                   {9, "$DIMAPOST"}, {1, "ok"}}),
                       &err),
            0)
      << err;
  // Of the 40 letters 31 remain.
  EXPECT_EQ(std::string(Header()->dimpost), std::string(31, 'p'));
  // The variable after the cut one is read whole, so nothing of the long text runs on into it.
  EXPECT_STREQ(Header()->dimapost, "ok");
  EXPECT_NE(err.find("line 6"), std::string::npos) << err;      // the name, cut at 15
  EXPECT_NE(err.find("first 15 characters"), std::string::npos) << err;
  EXPECT_NE(err.find("first 31 characters"), std::string::npos) << err;
  // No block has begun: no context line for one.
  EXPECT_EQ(err.find("In the block"), std::string::npos) << err;
  // Quiet: one summary of the cuts instead.
  for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
  // Without the first model gone, the checks below could see the earlier load. Two things are too
  // long here, the variable name and the text of $DIMPOST.
  ASSERT_EQ(LoadHeader(dxr_Groups({{9, "$AVERYLONGVARIABLENAME"}, {70, "1"},
                                   {9, "$DIMPOST"}, {1, std::string(40, 'p')}}),
                       &err, TXL_LOAD_QUIET),
            0)
      << err;
  EXPECT_EQ(err.find("DXR-VALUE_CUT"), std::string::npos) << err;
  EXPECT_NE(err.find("2 values of the DXF file h.dxf were longer than their fields"),
            std::string::npos) << err;
  EXPECT_NE(err.find("first at line 6"), std::string::npos) << err;
  // Counts the last load alone. The load before it cut two values as well, so a running total
  // would be 4.
  EXPECT_EQ(dxf_LastReadStats.cut, 2);
}

TEST_F(HeaderSection, GroupsBetweenXAndYArePassedOver) {
  std::string err;
  // The comment group 999 and the stray 11 stand between x and y of $EXTMIN, and $EXTMAX ends
  // without a y. The reader has to keep looking for the y, yet stop at the next 9 so that $LTSCALE
  // is not swallowed.
  ASSERT_EQ(LoadHeader(dxr_Groups({{9, "$EXTMIN"}, {10, "1"}, {999, "note"}, {11, "7"}, {20, "2"},
                                   {9, "$EXTMAX"}, {10, "5"},     // y never comes
                                   {9, "$LTSCALE"}, {40, "2"}}),
                       &err),
            0)
      << err;
  EXPECT_EQ(Header()->extmin[0], 1.0);
  EXPECT_EQ(Header()->extmin[1], 2.0);
  EXPECT_EQ(Header()->extmax[0], 5.0);
  // The x that did come is kept and the missing y reads as 0.
  EXPECT_EQ(Header()->extmax[1], 0.0);
  EXPECT_EQ(Header()->ltscale, 2.0);
  EXPECT_NE(err.find("Group code 11 at line"), std::string::npos) << err;
}

TEST_F(HeaderSection, AHeaderCutShortFillsNothing) {
  struct Case {
    const char *name;
    std::string text;
    // The message whose name must appear in the output; the load itself returns
    // DXR_READ_INCOMPLETE in each case.
    MSG_ID says;
  } cases[] = {
    {"no_endsec", "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n2.0\n0\nSECTION\n0\nEOF\n",
     DXR_UNEXPECTED_GROUP0},
    {"code_1", "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n2.0\n1\nx\n0\nENDSEC\n0\nEOF\n",
     DXR_HEADER_CODE},
    {"no_dollar", "0\nSECTION\n2\nHEADER\n9\nLTSCALE\n40\n2.0\n0\nENDSEC\n0\nEOF\n",
     DXR_NOT_VARIABLE},
    {"file_ends", "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n2.0\n", DXR_UNEXPECTED_EOF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    MakeDrawing();
    std::string err;
    EXPECT_EQ(LoadCapturing(Write(c.name, c.text), &err), DXR_READ_INCOMPLETE);
    EXPECT_NE(err.find(msg_GetName(c.says)), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("The DXF file ") + c.name + " was read only up to line"),
              std::string::npos) << err;
    // In these files $LTSCALE 2.0 is read, or refused for its name, before the section fails. The
    // default 1.0 shows that values reach the record only once the section has been read to its
    // end.
    EXPECT_EQ(Header()->ltscale, 1.0);
    // The version stays at that of a new drawing too.
    EXPECT_EQ(Block()->version, 13);
  }
}

TEST_F(HeaderSection, WithoutAHeaderSectionNothingChanges) {
  MakeDrawing();
  std::string err;
  ASSERT_EQ(LoadCapturing(Write("e.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"), &err), 0)
      << err;
  txl_DrawingHeader d;
  // The comparison below is by bytes, so padding between the fields has to be zero and not
  // whatever was on the stack.
  memset(&d, 0, sizeof d);
  txl_InitDrawingHeader(0, &d);
  // The record header in front is left out, as it describes the record in the database and not a
  // drawing variable.
  EXPECT_EQ(memcmp((char *)Header() + sizeof(txl_RecordHeader), (char *)&d + sizeof(txl_RecordHeader),
                   sizeof d - sizeof(txl_RecordHeader)),
            0);
  EXPECT_EQ(Block()->version, 13);
}

// The HEADER section of a DXF file as (code, value) pairs, $HANDSEED's
// value left out (the writer computes it).
std::vector<std::pair<std::string, std::string>> HeaderGroups(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    // Files with either kind of line end give the same pairs.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  std::vector<std::pair<std::string, std::string>> g;
  bool in_header = false;
  // Lines go in twos, code then value; a last line without a partner is dropped.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string code = lines[i], value = lines[i + 1];
    // Codes may be padded on the left, so "  9" and "9" must compare equal.
    code.erase(0, code.find_first_not_of(' '));
    // Collecting starts after the section's name and ends at the next code 0, which is the ENDSEC.
    if (code == "2" && value == "HEADER") in_header = true;
    else if (in_header && code == "0") break;
    else if (in_header) {
      // The pair before holds the name, so this one is the seed. Once it is replaced the last
      // value reads "(seed)", and the following pair is left as it is.
      if (!g.empty() && g.back().second == "$HANDSEED") value = "(seed)";
      g.emplace_back(code, value);
    }
  }
  return g;
}

TEST_F(HeaderSection, WritersGoldenFilesReadAndWriteTheSameHeader) {
  const char *files[] = {"dxf/tests/golden/v12.dxf", "dxf/tests/golden/v13.dxf",
                         "programs/zvdwg/tests/golden/basic_v12.dxf",
                         "programs/zvdwg/tests/golden/basic_v13.dxf"};
  for (const char *f : files) {
    SCOPED_TRACE(f);
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    MakeDrawing();
    std::string golden = std::string(ZV_SOURCE_DIR) + "/" + f, err;
    ASSERT_EQ(LoadCapturing(golden, &err, TXL_LOAD_QUIET), 0) << err;
    txl_SaveHook save = txl_SaveHookOf(&options);
    std::string out = Path("again.dxf");
    testing::internal::CaptureStderr();
    ASSERT_EQ(save(TXL_SAVE_OVERWRITE, model, out.c_str(), 0), 0);
    dxr_Captured();
    auto want = HeaderGroups(dxr_ReadBytes(golden)), got = HeaderGroups(dxr_ReadBytes(out));
    // Two files in which no HEADER was found would give two empty lists and compare equal; this
    // rules that out.
    ASSERT_GT(want.size(), 100u);
    // The values are compared as text, so a number written in another form counts as a difference
    // even when its value is the same.
    EXPECT_EQ(got, want);
  }
}

// ezdxf's view of the file's header variables (see ezdxf_write.py).
struct EzdxfVar {
  std::string kind;
  // Never empty. A point has one entry for each coordinate given, a date has the day and then the
  // fraction.
  std::vector<std::string> values;
};

// Each line holds a name, a kind and the values, parted by tabs. "EXTMIN", "P", "1", "2" would
// give a point with two values. A name that comes twice keeps its last line.
std::map<std::string, EzdxfVar> ReadExpectations(const std::string &path)
{
  std::map<std::string, EzdxfVar> m;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    size_t a = 0, b;
    while ((b = line.find('\t', a)) != std::string::npos) {
      parts.push_back(line.substr(a, b - a));
      a = b + 1;
    }
    // Takes what follows the last tab, even if it is empty, so an empty text still counts as a
    // value.
    parts.push_back(line.substr(a));
    // Keeps the promise that values[0] exists, which the comparisons rely on.
    if (parts.size() < 3) continue;
    m[parts[0]] = {parts[1], std::vector<std::string>(parts.begin() + 2, parts.end())};
  }
  return m;
}

TEST_F(HeaderSection, FilesWrittenByEzdxfReadWithEzdxfsValues) {
  if (!dxr_HaveEzdxf()) {
    // On a developer's machine the test may be skipped, but under CI a missing ezdxf must not pass
    // unnoticed.
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing under CI";
    GTEST_SKIP() << "python3-ezdxf is not installed; the independent files are not written";
  }
  // The script writes the .dxf files and the .hdr files beside them into the test's directory. The
  // quotes keep paths with spaces whole in the shell.
  std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) +
                    "/dxf/tests/ezdxf_write.py' '" + dir + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  for (const char *name : {"r12", "r2000"}) {
    SCOPED_TRACE(name);
    for (int i = 1; i <= MDA_MAX_MODELS; i++) mda_DeleteModel(0, i);
    MakeDrawing();
    std::string err;
    ASSERT_EQ(LoadCapturing(Path(std::string(name) + ".dxf"), &err, TXL_LOAD_QUIET), 0) << err;
    EXPECT_GT(RecordCount(), 1);               // entities, blocks, layers and line types
    // Every kind of a version-12 file has its reader; later ones have
    // kinds without one.
    if (strcmp(name, "r12") == 0) EXPECT_EQ(dxf_LastReadStats.skipped, 0);
    else EXPECT_GT(dxf_LastReadStats.skipped, 5);
    const int version = Block()->version;
    EXPECT_EQ(version, strcmp(name, "r12") == 0 ? 12 : 13);
    auto want = ReadExpectations(Path(std::string(name) + ".hdr"));
    txl_DrawingHeader *h = Header();
    txl_DrawingHeader d;
    memset(&d, 0, sizeof d);
    txl_InitDrawingHeader(0, &d);
    int compared = 0;
    for (const auto &[fname, f] : HeaderFields(h)) {
      SCOPED_TRACE(fname);
      // The same offset in the record read and in the default one, so the loop needs no list of
      // field names.
      const char *got = (const char *)h + f.offset, *def = (const char *)&d + f.offset;
      auto it = want.find(fname);
      // A variable the file gives but this version does not take is treated as absent: its field
      // must hold the default.
      bool taken = it != want.end() && dxf__HeaderFieldTaken(fname.c_str(), version);
      const EzdxfVar *v = taken ? &it->second : nullptr;
      bool match = false;
      if (v && f.type == DDF_INT && v->kind == "I") {
        int32_t i;
        memcpy(&i, got, 4);
        EXPECT_EQ(i, atoi(v->values[0].c_str()));
        match = true;
      } else if (v && f.type == DDF_DOUBLE && f.count == 1 && v->kind == "R") {
        double r;
        memcpy(&r, got, 8);
        // Compared exactly: both sides come from decimal text, so no rounding is allowed for.
        EXPECT_EQ(r, strtod(v->values[0].c_str(), nullptr));
        match = true;
      } else if (v && f.type == DDF_DOUBLE && f.count > 1 && v->kind == "P") {
        for (int k = 0; k < f.count; k++) {
          // Coordinates ezdxf does not give are expected as 0, so a field of three with two values
          // must have z 0.
          double r, e = k < (int)v->values.size() ? strtod(v->values[k].c_str(), nullptr) : 0.0;
          memcpy(&r, got + 8 * k, 8);
          EXPECT_EQ(r, e) << k;
        }
        match = true;
      } else if (v && f.type == DDF_FSTRING && v->kind == "T") {
        // A text field holds 31 characters, so a longer value is expected cut.
        EXPECT_EQ(std::string(got), v->values[0].substr(0, 31));
        match = true;
      } else if (v && f.type == DDF_LONG && v->kind == "D") {
        // The day lies in the first four bytes and the fraction in the next four; what follows in
        // the field is not compared.
        int32_t day, frac;
        memcpy(&day, got, 4);
        memcpy(&frac, got + 4, 4);
        EXPECT_EQ(day, atoi(v->values[0].c_str()));
        EXPECT_EQ(frac, atoi(v->values[1].c_str()));
        match = true;
      }
      // ACADVER is exempt from the check against the default, because the reader puts the file's
      // own mark there.
      if (match) {
        compared++;
      } else if (fname != "ACADVER") {
        // Not given, not taken in this version, or not of the field's kind.
        EXPECT_EQ(memcmp(got, def, f.bytes), 0);
      }
    }
    // Most of the record comes from the file.
    EXPECT_GT(compared, 100);
    // A few values written out here, so that the test does not rest on the .hdr file alone.
    EXPECT_EQ(h->ltscale, 2.5);
    EXPECT_STREQ(h->clayer, "WALLS");
    EXPECT_EQ(h->tdcreate.day, 2460000);
    EXPECT_EQ(h->tdcreate.fraction, 123456789);
  }
}

}  // namespace

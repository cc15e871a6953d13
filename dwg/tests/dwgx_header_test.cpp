// The drawing database's header variables in the library's header record:
// every variable of the correspondence table with a value of its own, in
// the library's drawing and in the file the library writes and reads
// back; clamping, angles, dates and code pages.  Then the way back: the
// file's header loaded into a drawing database.
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <strings.h>

#include "dwg/dwgx_read.h"
#include "drawingfile/core/dwg_int.h"
#include "dwgx_fixture.h"

namespace {

// The variables a release-13 file keeps in one bit, or a release-11/12
// reader takes as 0 or 1: each gets 0 or 1.
const std::set<std::string> kFlags = {
  "$DIMASO", "$DIMSHO", "$PLINEGEN", "$ORTHOMODE", "$REGENMODE", "$FILLMODE", "$QTEXTMODE",
  "$PSLTSCALE", "$LIMCHECK", "$BLIPMODE", "$USRTIMER", "$SKPOLY", "$ANGDIR", "$SPLFRAME",
  "$ATTREQ", "$ATTDIA", "$MIRRTEXT", "$WORLDVIEW", "$TILEMODE", "$PLIMCHECK", "$VISRETAIN",
  "$DELOBJ", "$DISPSILH", "$DIMTOL", "$DIMLIM", "$DIMTIH", "$DIMTOH", "$DIMSE1", "$DIMSE2",
  "$DIMALT", "$DIMTOFL", "$DIMSAH", "$DIMTIX", "$DIMSOXD", "$DIMSD1", "$DIMSD2", "$DIMUPT",
};

// The value Build gives the integer variable of row i.
int IntValue(const dwgx_HeaderVar &v, int i)
{
  if (kFlags.count(v.name)) return i % 2;
  return v.lib_size == 1 ? 1 + i % 120 : 1000 + i;
}

// The name each reference of the header is given.
const struct { const char *var, *name; } kRefNames[] = {
  {"$CELTYPE", "DASHED"}, {"$CLAYER", "WALLS"},  {"$CMLSTYLE", "WALL2"},  {"$DIMSTYLE", "ISO"},
  {"$DIMTXSTY", "DIMS"},  {"$PUCSNAME", "SHEET"}, {"$TEXTSTYLE", "NOTES"}, {"$UCSNAME", "FRONT"},
};

const char *RefName(const char *var)
{
  for (const auto &n : kRefNames)
    if (strcmp(n.var, var) == 0) return n.name;
  return "";
}

struct DwgxHeader : DwgxDb {
  // The named records the references of the header point at.
  MDA_PTR layer = 0, ltype = 0, style = 0, dimtxsty = 0, dimstyle = 0, ucs = 0, pucs = 0,
          mlstyle = 0;

  MDA_PTR Entry(int kind, const char *name)
  {
    MDA_PTR p;
    txl_EntryPrefix *e = (txl_EntryPrefix *)New(TXL_RT_ENTRY(kind), &p);
    strcpy(e->name, name);
    Done(p);
    return p;
  }
  MDA_PTR MlineStyle(const char *name)
  {
    MDA_PTR p;
    txl_MlineStyleRec *m = (txl_MlineStyleRec *)New(TXL_RT_MLINESTYLE, &p);
    Name(m->name, name);
    Done(p);
    return p;
  }

  // A drawing whose header holds a value of its own in every variable.
  void Build(int version)
  {
    MakeDwg(version);
    BasicTables();
    layer = Entry(TXL_TBL_LAYER, "WALLS");
    ltype = Entry(TXL_TBL_LTYPE, "DASHED");
    style = Entry(TXL_TBL_STYLE, "NOTES");
    dimtxsty = Entry(TXL_TBL_STYLE, "DIMS");
    dimstyle = Entry(TXL_TBL_DIMSTYLE, "ISO");
    ucs = Entry(TXL_TBL_UCS, "FRONT");
    pucs = Entry(TXL_TBL_UCS, "SHEET");
    Table(TXL_TBL_LAYER, {layer});
    Table(TXL_TBL_LTYPE, {ltype});
    Table(TXL_TBL_STYLE, {style, dimtxsty});
    Table(TXL_TBL_DIMSTYLE, {dimstyle});
    Table(TXL_TBL_UCS, {ucs, pucs});
    MlineStyle("FIRST");
    mlstyle = MlineStyle("WALL2");
    const double a[3] = {0, 0, 0}, b[3] = {1, 2, 0};
    Line(a, b);
    txl_DrawingHeader *h;
    ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
    for (size_t i = 0; i < dwgx__HeaderVarCount; i++) Fill(dwgx__HeaderVars[i], (int)i, h);
    Done(hb.header);
  }

  void Fill(const dwgx_HeaderVar &v, int i, txl_DrawingHeader *h)
  {
    char *f = (char *)h + v.db;
    switch (v.kind) {
    case DWGX_HV_INT: *(int32_t *)f = IntValue(v, i); break;
    case DWGX_HV_REAL:
      for (size_t k = 0; k < v.db_size / 8; k++) ((double *)f)[k] = 0.5 + i + 0.125 * (double)k;
      break;
    case DWGX_HV_ANGLE: *(double *)f = 30.0 + i; break;
    case DWGX_HV_TEXT: snprintf(f, v.db_size, "T%d", i); break;
    case DWGX_HV_DATE: {
      txl_Date *d = (txl_Date *)f;
      d->day = 2450000 + i;
      d->fraction = 250000000;   // 06:00
      break;
    }
    case DWGX_HV_ELAPSED: *(double *)f = i + 0.75; break;
    case DWGX_HV_REF: snprintf(f, v.db_size, "%s", RefName(v.name)); break;
    case DWGX_HV_CODEPAGE: snprintf(f, v.db_size, "DOS850"); break;
    }
  }

  // What differs between the library's header and the values Build gave:
  // one line per variable.  A reference must name the record of its name
  // (names: the name of the record each reference's handle gives).
  std::string Differences(const dwg_HeaderRecord &lib, const std::set<std::string> &skip,
                          const std::map<std::string, std::string> &names)
  {
    std::string out;
    for (size_t i = 0; i < dwgx__HeaderVarCount; i++) {
      const dwgx_HeaderVar &v = dwgx__HeaderVars[i];
      if (skip.count(v.name)) continue;
      const char *f = (const char *)&lib + v.lib;
      bool same = true;
      switch (v.kind) {
      case DWGX_HV_INT:
        same = (v.lib_size == 1 ? *(const int8_t *)f : *(const int16_t *)f) == IntValue(v, (int)i);
        break;
      case DWGX_HV_REAL:
        for (size_t k = 0; k < v.lib_size / 8; k++)
          same = same && ((const double *)f)[k] == 0.5 + (double)i + 0.125 * (double)k;
        break;
      case DWGX_HV_ANGLE:
        same = std::fabs(*(const double *)f - (30.0 + (double)i) * M_PI / 180) < 1e-12;
        break;
      case DWGX_HV_TEXT: same = std::string(f) == "T" + std::to_string(i); break;
      case DWGX_HV_DATE: {
        const dwg_DatePair *p = (const dwg_DatePair *)f;
        same = p->day == 2450000 + (int)i && p->ms == 21600000;
        break;
      }
      case DWGX_HV_ELAPSED: {
        const dwg_DatePair *p = (const dwg_DatePair *)f;
        same = p->day == (int)i && p->ms == 64800000;
        break;
      }
      case DWGX_HV_REF: {
        auto at = names.find(v.name);
        same = at != names.end() && at->second == RefName(v.name);
        break;
      }
      case DWGX_HV_CODEPAGE: same = *(const int16_t *)f == 12; break;
      }
      if (!same) out += std::string(v.name) + "\n";
    }
    return out;
  }

};

// The name of the record each reference of a header names, looked up in
// the drawing of the slot.
std::map<std::string, std::string> RefNames(dwg_Slot slot, const dwg_HeaderRecord &h)
{
  std::map<std::string, std::string> out;
  dwg_TableRecord r;
  for (size_t i = 0; i < dwgx__HeaderVarCount; i++) {
    const dwgx_HeaderVar &v = dwgx__HeaderVars[i];
    if (v.kind != DWGX_HV_REF) continue;
    const dwg_Handle *handle = (const dwg_Handle *)((const char *)&h + v.lib);
    memset(&r, 0, sizeof r);
    const char *name = nullptr;
    switch (v.table) {
    case DWGX_NAME_LAYER: name = dwg_LayerGet(slot, handle, &r.layer) ? r.layer.name : nullptr; break;
    case DWGX_NAME_LTYPE: name = dwg_LtypeGet(slot, handle, &r.ltype) ? r.ltype.name : nullptr; break;
    case DWGX_NAME_STYLE: name = dwg_StyleGet(slot, handle, &r.style) ? r.style.name : nullptr; break;
    case DWGX_NAME_DIMSTYLE:
      name = dwg_DimstyleGet(slot, handle, &r.dimstyle) ? r.dimstyle.name : nullptr;
      break;
    case DWGX_NAME_UCS: name = dwg_UcsGet(slot, handle, &r.ucs) ? r.ucs.name : nullptr; break;
    case DWGX_NAME_MLSTYLE:
      name = dwg_MlineStyleGet(slot, handle, &r.mlinestyle) ? r.mlinestyle.name : nullptr;
      break;
    default: break;
    }
    dwg_ErrorCode = 0;
    if (name) out[v.name] = name;
  }
  return out;
}

// Every field of the database's header record but the release and the
// seed has its row, under its published name.
TEST(DwgxHeaderTable, EveryDatabaseVariableHasItsRow)
{
  std::set<std::string> rows;
  for (size_t i = 0; i < dwgx__HeaderVarCount; i++)
    EXPECT_TRUE(rows.insert(dwgx__HeaderVars[i].name).second) << dwgx__HeaderVars[i].name;
  std::set<std::string> fields;
  auto add = [&](const char *field) {
    std::string name = "$";
    for (const char *c = field; *c; c++) name += (char)toupper((unsigned char)*c);
    if (name != "$ACADVER" && name != "$HANDSEED") fields.insert(name);
  };
#define TXL_HDR_I(n, v) add(#n);
#define TXL_HDR_D(n, v) add(#n);
#define TXL_HDR_P2(n, x, y) add(#n);
#define TXL_HDR_P3(n, x, y, z) add(#n);
#define TXL_HDR_T(n, len, text) add(#n);
#define TXL_HDR_DATE(n) add(#n);
#include "drawingdb/ddb_header_fields.h"
#undef TXL_HDR_I
#undef TXL_HDR_D
#undef TXL_HDR_P2
#undef TXL_HDR_P3
#undef TXL_HDR_T
#undef TXL_HDR_DATE
  EXPECT_EQ(rows, fields);
}

TEST_F(DwgxHeader, EveryVariableReachesTheLibrarysHeader)
{
  for (int version : {12, 13}) {
    SCOPED_TRACE(version);
    Build(version);
    ASSERT_EQ(Begin(), 0);
    dwg_HeaderRecord lib;
    ASSERT_EQ(dwg_GetHeader(dwgx_Save.slot, &lib), 1);
    EXPECT_EQ(Differences(lib, {}, RefNames(dwgx_Save.slot, lib)), "");
    EXPECT_EQ(msg_MessageCount(DWGW_VALUE_CLAMPED), 0);
    EXPECT_EQ(msg_MessageCount(DWGW_NO_SUCH_NAME), 0);
    End();
    // The database's code-page name is not changed.
    txl_DrawingHeader *h;
    ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
    EXPECT_STREQ(h->dwgcodepage, "DOS850");
    Done(hb.header);
    mda_DeleteModel(0, model);
  }
}

TEST_F(DwgxHeader, OutOfRangeIntegersAreClampedOneWarningEach)
{
  MakeDwg(13);
  BasicTables();
  const double a[3] = {0, 0, 0}, b[3] = {1, 2, 0};
  Line(a, b);
  txl_DrawingHeader *h;
  ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
  h->dimtad = 300;       // a byte
  h->dimzin = -129;      // a byte
  h->dimdec = 70000;     // 16 bits
  h->useri1 = -40000;    // 16 bits
  h->cecolor = 256;      // by layer: in range
  h->angbase = -90;
  Done(hb.header);
  ASSERT_EQ(Begin(), 0);
  const dwg_HeaderRecord *lib = dwgx_Save.header;
  EXPECT_EQ(lib->dimtad, 127);
  EXPECT_EQ(lib->dimzin, -128);
  EXPECT_EQ(lib->dimdec, 32767);
  EXPECT_EQ(lib->useri1, -32768);
  EXPECT_EQ(lib->cecolor, 256);
  EXPECT_NEAR(lib->angbase, 1.5 * M_PI, 1e-12);
  EXPECT_EQ(msg_MessageCount(DWGW_VALUE_CLAMPED), 4);
}

TEST_F(DwgxHeader, CodePagesByTheirWholeNameInAnyCase)
{
  const struct { const char *name; int number; int warned; } cases[] = {
    {"", 0, 0},
    {"ANSI_1252", 30, 0},     // the database's default
    {"ansi_1252", 30, 0},
    {"ansi_12520", 30, 1},    // no prefix match: the library's default stays
    {"dos850", 12, 0},
    {"Iso8859-1", 2, 0},
    {"EBCDIC", 30, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MakeDwg(13);
    const double a[3] = {0, 0, 0}, b[3] = {1, 2, 0};
    Line(a, b);
    txl_DrawingHeader *h;
    ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
    strcpy(h->dwgcodepage, c.name);
    Done(hb.header);
    ASSERT_EQ(Begin(), 0);
    EXPECT_EQ(dwgx_Save.header->dwgcodepage, c.number);
    EXPECT_EQ(msg_MessageCount(DWGW_CODEPAGE_UNKNOWN), c.warned);
    End();
    ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
    EXPECT_STREQ(h->dwgcodepage, c.name);   // the drawing's own text is untouched
    Done(hb.header);
    mda_DeleteModel(0, model);
  }
}

TEST_F(DwgxHeader, DatesCarryTheirMillisecondsRounded)
{
  MakeDwg(13);
  const double a[3] = {0, 0, 0}, b[3] = {1, 2, 0};
  Line(a, b);
  txl_DrawingHeader *h;
  ASSERT_EQ(mda_LockEntity(0, hb.header, (void **)&h), 0);
  h->tdcreate.day = 2460000;
  h->tdcreate.fraction = 999999999;   // rounds up to the next day
  h->tdupdate.day = 2460001;
  h->tdupdate.fraction = 500000000;
  h->tdindwg = 2.5;
  Done(hb.header);
  ASSERT_EQ(Begin(), 0);
  const dwg_HeaderRecord *lib = dwgx_Save.header;
  EXPECT_EQ(lib->tdcreate.day, 2460001);
  EXPECT_EQ(lib->tdcreate.ms, 0);
  EXPECT_EQ(lib->tdupdate.day, 2460001);
  EXPECT_EQ(lib->tdupdate.ms, 43200000);
  EXPECT_EQ(lib->tdindwg.day, 2);
  EXPECT_EQ(lib->tdindwg.ms, 43200000);
}

}  // namespace

namespace {

// What a release-11/12 file has no room for: the variables release 13
// brought (the DXF writer leaves the same ones out of a version-12 file).
const std::set<std::string> kR12Lacks = {
  "$CELTSCALE", "$CHAMFERC", "$CHAMFERD", "$CMLJUST",  "$CMLSCALE", "$CMLSTYLE",
  "$DIMALTTD",  "$DIMALTTZ", "$DIMALTU",  "$DIMALTZ",  "$DIMAUNIT", "$DIMDEC",
  "$DIMFIT",    "$DIMJUST",  "$DIMSD1",   "$DIMTDEC",  "$DIMTOLJ",  "$DIMTXSTY",
  "$DIMTZIN",   "$DIMUNIT",  "$DIMUPT",   "$DISPSILH", "$PICKSTYLE", "$SAVEIMAGES",
};
// A release-13 file: the axis variables release 13 dropped, and
// SAVEIMAGES, which its header-variables section does not hold.
const std::set<std::string> kR13Lacks = {"$AXISMODE", "$AXISUNIT", "$SAVEIMAGES"};

// The file's header as the library reads it back, with the names its
// references give: 1, or 0 with why.
int ReadBack(const std::string &path, dwg_HeaderRecord *out, std::map<std::string, std::string> *names,
             std::string *why)
{
  struct dwg_SideRecord **side = nullptr;
  if (!dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0)) {
    *why = "the library does not start";
    return 0;
  }
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(path.c_str(), 1) : 0;
  int ok = slot && dwg_GetHeader(slot, out);
  if (!ok) *why = "the file does not open: error " + std::to_string(dwg_ErrorCode);
  if (ok) *names = RefNames(slot, *out);
  if (slot) dwg_CloseDrawing(slot);
  dwg_Term();
  return ok;
}

TEST_F(DwgxHeader, EveryVariableTheReleaseHoldsComesBackFromTheFile)
{
  const std::set<std::string> &r12_lacks = kR12Lacks, &r13_lacks = kR13Lacks;
  for (int version : {12, 13}) {
    SCOPED_TRACE(version);
    Build(version);
    std::string path = Path("header.dwg");
    ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
    dwg_HeaderRecord lib;
    std::map<std::string, std::string> names;
    std::string why;
    ASSERT_TRUE(ReadBack(path, &lib, &names, &why)) << why;
    EXPECT_EQ(Differences(lib, version == 12 ? r12_lacks : r13_lacks, names), "");
    mda_DeleteModel(0, model);
  }
}

}  // namespace

namespace {

// The HEADER section of a DXF file: each variable's groups as text.
std::map<std::string, std::vector<std::pair<int, std::string>>> HeaderVars(const std::string &text)
{
  std::map<std::string, std::vector<std::pair<int, std::string>>> out;
  std::string var;
  bool in_header = false;
  for (const auto &g : dxw_Groups(text)) {
    if (g.first == 2 && g.second == "HEADER") {
      in_header = true;
      continue;
    }
    if (!in_header) continue;
    if (g.first == 0) break;
    if (g.first == 9) {
      var = g.second;
      continue;
    }
    out[var].push_back(g);
  }
  return out;
}

bool SameValue(const std::string &a, const std::string &b)
{
  char *ea, *eb;
  double x = strtod(a.c_str(), &ea), y = strtod(b.c_str(), &eb);
  if (*ea || *eb || a.empty() || b.empty()) return a == b;
  return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// The same store written as DXF 12 by the DXF writer, and as DWG 12 that
// the library opens and writes as DXF 12: the two HEADER sections agree
// variable by variable.
TEST_F(DwgxHeader, TheDxfOfTheDwgAgreesWithTheStoresDxf)
{
  Build(12);
  std::string direct;
  hb.format = TXL_FORMAT_DXF;
  ASSERT_EQ(Save("direct.dxf", &direct), 0);
  hb.format = TXL_FORMAT_DWG;
  std::string dwg = Path("header.dwg"), via = Path("via.dxf");
  ASSERT_EQ(dwgx_WriteFile(0, dwg.c_str(), 0), 0);
  struct dwg_SideRecord **side = nullptr;
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0), 1);
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(dwg.c_str(), 1) : 0;
  ASSERT_NE(slot, 0) << dwg_ErrorCode;
  EXPECT_EQ(dwg_SaveDrawing(slot, via.c_str(), 1, 4, 0, 6, 0, 0), 1) << dwg_ErrorCode;
  dwg_CloseDrawing(slot);
  dwg_Term();
  auto mine = HeaderVars(direct), theirs = HeaderVars(dxw_ReadFile(via));
  ASSERT_GT(mine.size(), 100u);
  std::string differ;
  for (const auto &[name, groups] : mine) {
    if (name == "$HANDSEED") continue;   // the seeds of two saves
    // The library writes the code page into release-13 DXF only; the
    // DWG file's own is checked by the read-back test.
    if (name == "$DWGCODEPAGE") continue;
    auto at = theirs.find(name);
    if (at == theirs.end()) {
      differ += name + " missing\n";
      continue;
    }
    bool same = at->second.size() == groups.size();
    for (size_t k = 0; same && k < groups.size(); k++)
      same = groups[k].first == at->second[k].first && SameValue(groups[k].second, at->second[k].second);
    if (!same) {
      differ += name + ":";
      for (const auto &g : groups) differ += " " + std::to_string(g.first) + "=" + g.second;
      differ += " /";
      for (const auto &g : at->second) differ += " " + std::to_string(g.first) + "=" + g.second;
      differ += "\n";
    }
  }
  EXPECT_EQ(differ, "");
  std::string why = dxw_AuditWithEzdxf(via);
  if (why != "skip") {
    EXPECT_EQ(why, "");
  }
}

}  // namespace

namespace {

// The header loaded from a DWG file against the values Build gave: one
// line per variable that differs (skip: what the release has no room
// for).  Code pages compare by name in any case: the load gives the
// library's lower-case names.
std::string LoadDifferences(const txl_DrawingHeader *h, const std::set<std::string> &skip)
{
  std::string out;
  for (size_t i = 0; i < dwgx__HeaderVarCount; i++) {
    const dwgx_HeaderVar &v = dwgx__HeaderVars[i];
    if (skip.count(v.name)) continue;
    const char *f = (const char *)h + v.db;
    bool same = true;
    switch (v.kind) {
    case DWGX_HV_INT: same = *(const int32_t *)f == IntValue(v, (int)i); break;
    case DWGX_HV_REAL:
      for (size_t k = 0; k < v.db_size / 8; k++)
        same = same && ((const double *)f)[k] == 0.5 + (double)i + 0.125 * (double)k;
      break;
    case DWGX_HV_ANGLE: same = std::fabs(*(const double *)f - (30.0 + (double)i)) < 1e-12; break;
    case DWGX_HV_TEXT: same = std::string(f) == "T" + std::to_string(i); break;
    case DWGX_HV_DATE: {
      const txl_Date *d = (const txl_Date *)f;
      same = d->day == 2450000 + (int)i && d->fraction == 250000000;
      break;
    }
    case DWGX_HV_ELAPSED: same = *(const double *)f == (double)i + 0.75; break;
    case DWGX_HV_REF: same = std::string(f) == RefName(v.name); break;
    case DWGX_HV_CODEPAGE: same = strcasecmp(f, "DOS850") == 0; break;
    }
    if (!same) out += std::string(v.name) + "\n";
  }
  return out;
}

struct DwgxLoadHeader : DwgxHeader {
  txl_DrawingHeaderBlock into = {};
  int target = 0;

  // A second drawing database of the version, current, to load into.
  void Target(int version) { MakeModel(&into, version, TXL_FORMAT_DWG, &target); }
  txl_DrawingHeader *Loaded()
  {
    txl_DrawingHeader *h = nullptr;
    EXPECT_EQ(mda_LockEntity(0, into.header, (void **)&h), 0);
    return h;
  }
};

// A header saved as DWG by the exchange loads back through the load as it
// was saved: every variable the release holds, angles in degrees again,
// the code page by its name, the references by the names of their
// records, the seed as the value the file keeps.
TEST_F(DwgxLoadHeader, EveryVariableTheReleaseHoldsLoadsBackAsSaved)
{
  for (int version : {12, 13}) {
    SCOPED_TRACE(version);
    Build(version);
    std::string path = Path("header.dwg");
    ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
    dwg_HeaderRecord lib;
    std::map<std::string, std::string> names;
    std::string why;
    ASSERT_TRUE(ReadBack(path, &lib, &names, &why)) << why;
    Target(version);
    msg_ResetCounts();
    ASSERT_EQ(dwgx_ReadFile(0, path.c_str(), nullptr, nullptr), 0);
    txl_DrawingHeader *h = Loaded();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LoadDifferences(h, version == 12 ? kR12Lacks : kR13Lacks), "");
    EXPECT_NE(h->handseed, 0);
    EXPECT_EQ((uint64_t)h->handseed, dwg_HandleValue(&lib.handseed));
    EXPECT_EQ(msg_MessageCount(DWGR_VALUE_CLAMPED), 0);
    EXPECT_EQ(msg_MessageCount(DWGR_NO_RECORD), 0);
    Done(into.header);
    mda_DeleteModel(0, target);
    mda_DeleteModel(0, model);
  }
}

// Each reference of the header enters its handle in the load's handle
// map: one pointer per record, the one an entity's reference to that
// record gets (the table converters take it over).
TEST_F(DwgxLoadHeader, AReferenceHasThePointerAnEntitysReferenceGets)
{
  for (int version : {12, 13}) {
    SCOPED_TRACE(version);
    Build(version);
    const double a[3] = {5, 5, 0}, b[3] = {6, 7, 0};
    Line(a, b, "WALLS");
    std::string path = Path("refs.dwg");
    ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
    Target(version);
    struct dwg_SideRecord **sides = nullptr;
    ASSERT_TRUE(dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0));
    ASSERT_TRUE(dwg_InitDwgReaders());
    dwg_Slot slot = dwg_OpenDrawing(path.c_str(), 1);
    ASSERT_NE(slot, 0) << dwg_ErrorCode;
    memset(&dwgx_Load, 0, sizeof dwgx_Load);
    ASSERT_EQ(dwgx__BeginRead(slot, nullptr), 0);
    ASSERT_EQ(dwgx__ReadHeader(), 0);
    const dwg_HeaderRecord &lib = *dwgx_Load.header;
    // One pointer for each distinct record the header names.
    std::map<std::string, MDA_PTR> by_handle;
    for (size_t i = 0; i < dwgx__HeaderVarCount; i++) {
      const dwgx_HeaderVar &v = dwgx__HeaderVars[i];
      if (v.kind != DWGX_HV_REF) continue;
      const dwg_Handle *handle = (const dwg_Handle *)((const char *)&lib + v.lib);
      if (dwg_HandleIsNull(handle)) continue;
      char hex[DWG_HEX_SIZE];
      dwg_HandleToHex(handle, hex);
      MDA_PTR p = dwgx__ReservedPointerOf(handle);
      EXPECT_FALSE(MDA_PTR_IS_NULL(p)) << v.name;
      auto seen = by_handle.emplace(hex, p);
      EXPECT_EQ(seen.first->second, p) << v.name;   // the same record, the same pointer
    }
    EXPECT_EQ((size_t)dwgx_Load.handles->count, by_handle.size());
    std::set<MDA_PTR> distinct;
    for (const auto &e : by_handle) distinct.insert(e.second);
    EXPECT_EQ(distinct.size(), by_handle.size());
    // The LINE on the current layer: its common part gets that pointer.
    dwg_RecordList *list = dwg_FindBlockEntities(slot, &sides[slot]->model_space);
    ASSERT_NE(list, nullptr);
    dwg_EntityListRewind(list);
    int lines = 0;
    const MDA_PTR layer = dwgx__ReservedPointerOf(&lib.clayer);
    size_t expected = by_handle.size();
    while (dwg_EntityListNext(list, dwgx_Load.ent, dwgx_Load.data) != 0) {
      if (!SameHandle(dwgx_Load.ent->layer, lib.clayer)) continue;
      // Its line type (BYLAYER) is no reference of the header: one entry more.
      char hex[DWG_HEX_SIZE];
      dwg_HandleToHex(&dwgx_Load.ent->linetype, hex);
      expected += by_handle.count(hex) ? 0 : 1;
      txl_EntityHeader eh = {};
      ASSERT_EQ(dwgx__ConvertCommonProps(&eh), 0);
      EXPECT_EQ(eh.layer_ptr, layer);
      txl_DrawingHeader *h = Loaded();
      ASSERT_NE(h, nullptr);
      EXPECT_STREQ(eh.layer, h->clayer);
      EXPECT_STREQ(h->clayer, "WALLS");
      Done(into.header);
      lines++;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ((size_t)dwgx_Load.handles->count, expected);   // no second pointer for the layer
    dwgx__EndRead();
    dwg_CloseDrawing(slot);
    dwg_Term();
    mda_DeleteModel(0, target);
    mda_DeleteModel(0, model);
  }
}

// What the file holds beyond the database's fields, read from a drawing
// the test changes in the library: each case one value and what the
// database keeps.
TEST_F(DwgxLoadHeader, ValuesBeyondTheDatabaseAreKeptOrToldWhatIsKept)
{
  const struct {
    const char *what;
    void (*change)(dwg_HeaderRecord *lib);
    void (*check)(const txl_DrawingHeader *h);
    int clamped, no_record;
  } cases[] = {
    {"the seed's value", [](dwg_HeaderRecord *l) { l->handseed = dwg_HandleMake(0x1234ABCD); },
     [](const txl_DrawingHeader *h) { EXPECT_EQ(h->handseed, 0x1234ABCD); }, 0, 0},
    {"a seed wider than 31 bits",
     [](dwg_HeaderRecord *l) { l->handseed = dwg_HandleMake(0x123456789AULL); },
     [](const txl_DrawingHeader *h) { EXPECT_EQ(h->handseed, 0x7FFFFFFF); }, 1, 0},
    {"code page 0", [](dwg_HeaderRecord *l) { l->dwgcodepage = 0; },
     [](const txl_DrawingHeader *h) { EXPECT_STREQ(h->dwgcodepage, "undefined"); }, 0, 0},
    {"code page 32", [](dwg_HeaderRecord *l) { l->dwgcodepage = 32; },
     [](const txl_DrawingHeader *h) { EXPECT_STREQ(h->dwgcodepage, "ansi_1253"); }, 0, 0},
    {"code page 33", [](dwg_HeaderRecord *l) { l->dwgcodepage = 33; },
     [](const txl_DrawingHeader *h) { EXPECT_STREQ(h->dwgcodepage, ""); }, 1, 0},
    {"code page -1", [](dwg_HeaderRecord *l) { l->dwgcodepage = -1; },
     [](const txl_DrawingHeader *h) { EXPECT_STREQ(h->dwgcodepage, ""); }, 1, 0},
    {"a null layer reference", [](dwg_HeaderRecord *l) { l->clayer = dwg_Handle{}; },
     [](const txl_DrawingHeader *h) { EXPECT_STREQ(h->clayer, ""); }, 0, 0},
    {"a layer reference to no record",
     [](dwg_HeaderRecord *l) { l->clayer = dwg_HandleMake(0xFFFFF); },
     [](const txl_DrawingHeader *h) { EXPECT_STREQ(h->clayer, "0"); }, 0, 1},
    {"a 32-character DIMBLK",
     [](dwg_HeaderRecord *l) { memset(l->dimblk, 'B', sizeof l->dimblk); },
     [](const txl_DrawingHeader *h) { EXPECT_EQ(std::string(h->dimblk), std::string(31, 'B')); },
     1, 0},
    {"an angle of 3 pi / 2", [](dwg_HeaderRecord *l) { l->angbase = 1.5 * M_PI; },
     [](const txl_DrawingHeader *h) { EXPECT_EQ(h->angbase, 270.0); }, 0, 0},
    {"milliseconds past the day",
     [](dwg_HeaderRecord *l) { l->tdcreate = dwg_DatePair{2460000, 86400000 + 43200000}; },
     [](const txl_DrawingHeader *h) {
       EXPECT_EQ(h->tdcreate.day, 2460001);
       EXPECT_EQ(h->tdcreate.fraction, 500000000);
     },
     0, 0},
    {"negative milliseconds",
     [](dwg_HeaderRecord *l) { l->tdupdate = dwg_DatePair{2460000, -21600000}; },
     [](const txl_DrawingHeader *h) {
       EXPECT_EQ(h->tdupdate.day, 2459999);
       EXPECT_EQ(h->tdupdate.fraction, 750000000);
     },
     0, 0},
    {"a 16-bit integer below zero", [](dwg_HeaderRecord *l) { l->useri1 = -32768; },
     [](const txl_DrawingHeader *h) { EXPECT_EQ(h->useri1, -32768); }, 0, 0},
    {"an 8-bit integer below zero", [](dwg_HeaderRecord *l) { l->dimzin = -128; },
     [](const txl_DrawingHeader *h) { EXPECT_EQ(h->dimzin, -128); }, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Build(13);
    ASSERT_EQ(Begin(), 0);
    dwg_HeaderRecord lib;
    ASSERT_EQ(dwg_GetHeader(dwgx_Save.slot, &lib), 1);
    c.change(&lib);
    ASSERT_EQ(dwg_SetHeader(dwgx_Save.slot, &lib), 1);
    Target(13);
    msg_ResetCounts();
    memset(&dwgx_Load, 0, sizeof dwgx_Load);
    ASSERT_EQ(dwgx__BeginRead(dwgx_Save.slot, nullptr), 0);
    EXPECT_EQ(dwgx__ReadHeader(), 0);
    dwgx__EndRead();
    txl_DrawingHeader *h = Loaded();
    ASSERT_NE(h, nullptr);
    c.check(h);
    Done(into.header);
    EXPECT_EQ(msg_MessageCount(DWGR_VALUE_CLAMPED), c.clamped);
    EXPECT_EQ(msg_MessageCount(DWGR_NO_RECORD), c.no_record);
    End();
    mda_DeleteModel(0, target);
    mda_DeleteModel(0, model);
  }
}

}  // namespace

// Memory that runs out in the drawing-file library, at any of its
// allocations, while a drawing is saved or loaded: a save or load that it
// ends is told as memory (the memory class, which ends a run with code 2),
// never as a file the library could not start, write or read.  Every few
// allocations from the first to the last a save or load makes.
TEST_F(DwgxLoadHeader, MemoryThatRunsOutInTheLibraryIsToldAsMemory)
{
  // Runs op with the library's n-th allocation failing, n growing until
  // op meets no failure: how many of the runs op ended, each told as
  // memory.
  auto sweep = [](const std::function<MSG_ID()> &op, MSG_ID memory) {
    int ended = 0;
    for (int32_t n = 1;; n += 1 + n / 8) {
      dwg__FailAllocation(n);
      testing::internal::CaptureStderr();
      const MSG_ID st = op();
      const std::string err = testing::internal::GetCapturedStderr();
      const bool met = !dwg__AllocFailPending();
      dwg__FailAllocation(0);
      if (!met) {
        EXPECT_EQ(st, 0) << err;
        return ended;
      }
      if (st != 0) {
        ended++;
        EXPECT_EQ(st, memory) << "allocation " << n << "\n" << err;
      }
    }
  };
  for (int version : {12, 13}) {
    SCOPED_TRACE(version);
    Build(version);
    const std::string path = Path("memory.dwg");
    EXPECT_GT(sweep([&] { return dwgx_WriteFile(0, path.c_str(), 0); }, DWGW_NO_WORK_MEMORY), 0);
    EXPECT_GT(sweep(
                  [&] {
                    Target(version);
                    msg_ResetCounts();
                    const MSG_ID st = dwgx_ReadFile(0, path.c_str(), nullptr, nullptr);
                    mda_DeleteModel(0, target);
                    return st;
                  },
                  DWGR_NO_MEMORY),
              0);
    mda_DeleteModel(0, model);
  }
}

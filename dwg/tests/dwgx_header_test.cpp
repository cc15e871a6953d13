// The drawing database's header variables in the library's header record:
// every variable of the correspondence table with a value of its own, in
// the library's drawing and in the file the library writes and reads
// back; clamping, angles, dates and code pages.
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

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
  // What a release-11/12 file has no room for: the variables release 13
  // brought (the DXF writer leaves the same ones out of a version-12 file).
  const std::set<std::string> r12_lacks = {
    "$CELTSCALE", "$CHAMFERC", "$CHAMFERD", "$CMLJUST",  "$CMLSCALE", "$CMLSTYLE",
    "$DIMALTTD",  "$DIMALTTZ", "$DIMALTU",  "$DIMALTZ",  "$DIMAUNIT", "$DIMDEC",
    "$DIMFIT",    "$DIMJUST",  "$DIMSD1",   "$DIMTDEC",  "$DIMTOLJ",  "$DIMTXSTY",
    "$DIMTZIN",   "$DIMUNIT",  "$DIMUPT",   "$DISPSILH", "$PICKSTYLE", "$SAVEIMAGES",
  };
  // A release-13 file: the axis variables release 13 dropped, and
  // SAVEIMAGES, which its header-variables section does not hold.
  const std::set<std::string> r13_lacks = {"$AXISMODE", "$AXISUNIT", "$SAVEIMAGES"};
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

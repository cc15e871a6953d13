// The tables, block definitions and objects of a library drawing in
// memory loaded into a second drawing database: every table's fields, a
// layer's line type by name, angles back in degrees, anonymous blocks, the
// space blocks left to the entities step, groups, multiline styles,
// library texts longer than the database keeps (cut at a character's
// end), and names that agree in what a name field holds kept apart.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drawingfile/drawing/tests/dwgd.h"
#include "dwg/dwgx_rtab.h"
#include "dwgx_fixture.h"

namespace {

struct Rtab : DwgxDb {
  txl_DrawingHeaderBlock lhb = {};
  int load = 0;

  std::map<MDA_PTR, void *> locked;

  void TearDown() override
  {
    for (auto &l : locked) mda_UnlockEntity(0, l.first);
    if (dwgx_Load.record) dwgx__EndRead();
    // A file's load keeps the path it was given for its messages: the
    // loads in memory of later tests must not name this test's file.
    dwgx_Load.path = nullptr;
    DwgxDb::TearDown();
  }

  // The database built so far handed to the library (in memory), and a
  // second database to load it into, made current.
  void StartLoad()
  {
    ASSERT_EQ(Begin(), 0);
    MakeModel(&lhb, hb.version, TXL_FORMAT_DWG, &load);
    g_handed.clear();
    msg_ResetCounts();
    ASSERT_EQ(dwgx__BeginRead(dwgx_Save.slot, Collect), 0);
    dwgx_Load.sides = dwg_SideRecords;
    // A drawing in memory has the release form its save would give it.
    dwgx_Load.version = dwgx__VersionCode(hb.version);
  }

  // A record's data, locked until the test ends.
  template <class T> T *Rec(MDA_PTR p)
  {
    auto it = locked.find(p);
    if (it != locked.end()) return (T *)it->second;
    void *r = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &r), 0) << std::hex << p;
    if (r) locked[p] = r;
    return (T *)r;
  }
  // The handed-over records of a type, in order.
  std::vector<MDA_PTR> Handed(txl_RecordType type)
  {
    std::vector<MDA_PTR> out;
    for (MDA_PTR p : g_handed) {
      int f, m;
      if (mda_GetPtrType(p, &f, &m) == 0 && TXL_RT(f, m) == type) out.push_back(p);
    }
    return out;
  }
  // The entries of the loaded table of kind n.
  std::vector<MDA_PTR> Entries(int n)
  {
    std::vector<MDA_PTR> t = Handed(TXL_RT_TABLE(n));
    EXPECT_EQ(t.size(), 1u) << "table " << n;
    if (t.size() != 1) return {};
    txl_TableRec *r = Rec<txl_TableRec>(t[0]);
    std::vector<MDA_PTR> out(r->entries, r->entries + r->count);
    return out;
  }
  template <class T> T *Entry(int n, const char *name)
  {
    for (MDA_PTR p : Entries(n)) {
      T *e = Rec<T>(p);
      if (strcmp(e->p.name, name) == 0) return e;
    }
    ADD_FAILURE() << "no entry " << name << " in table " << n;
    return nullptr;
  }
};

// ---- Tables --------------------------------------------------------------------

// The DWG judge's reading of a file's table records: "TABLE NAME" to the
// fields by the judge's own names.
struct JudgedRecords {
  bool missing = false;
  int status = -1;
  std::map<std::string, std::map<std::string, std::string>> records;
};

JudgedRecords JudgeRecords(const std::string &path)
{
  JudgedRecords out;
  std::string cmd = "node '" + std::string(ZV_SOURCE_DIR) + "/scripts/judges/dwg_judge.mjs' --records '" +
                    path + "' 2>/dev/null; echo \"exit $?\"";
  FILE *p = popen(cmd.c_str(), "r");
  // Read whole: a value may hold a NUL (the judge's empty DIMDSEP).
  std::string text;
  char block[8192];
  for (size_t n; p && (n = fread(block, 1, sizeof block, p)) > 0;) text.append(block, n);
  if (p) pclose(p);
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("status missing", 0) == 0) out.missing = true;
    if (l.rfind("exit ", 0) == 0) out.status = atoi(l.c_str() + 5);
    if (l.rfind("record ", 0) != 0) continue;
    // record TABLE NAME KEY=VALUE ...: a value runs to the next " KEY=".
    std::istringstream words(l.substr(7));
    std::string table, name, word, key;
    words >> table >> name;
    auto &fields = out.records[table + " " + name];
    while (words >> word) {
      size_t eq = word.find('=');
      if (eq != std::string::npos && eq > 0) {
        key = word.substr(0, eq);
        fields[key] = word.substr(eq + 1);
      } else if (!key.empty()) {
        fields[key] += " " + word;
      }
    }
  }
  if (out.status == 4 || out.status == 127) out.missing = true;
  return out;
}

// One field the judge must read from the written file: a number, or a
// text when text is set.
struct JudgedField {
  const char *record, *key;
  double number;
  const char *text;
};

// Each written entry's fields under the judge's names (the cases of
// EveryFieldOfEachTableRecordGoesOutAndBack, in their order: STYLE, LTYPE,
// LAYER, VIEW, UCS, VPORT, APPID, DIMSTYLE); the judge gives angles in
// radians.  It converts no VIEW or UCS record and no APPID field but its
// flags, and reads some fields otherwise than the library does (a STYLE's
// fixed height, a layer's off state; in release 12 the layer colour,
// DIMBLK1, DIMBLK2 and the dimension colours): those it does not judge.
std::vector<JudgedField> ExpectedFields(const std::vector<std::vector<char>> &written, bool r13)
{
  const double rad = M_PI / 180.0;
  const auto *st = (const txl_StyleEntry *)written[0].data();
  const auto *lt = (const txl_LtypeEntry *)written[1].data();
  const auto *la = (const txl_LayerEntry *)written[2].data();
  const auto *vp = (const txl_VportEntry *)written[5].data();
  const auto *ds = (const txl_DimstyleEntry *)written[7].data();
  std::vector<JudgedField> f = {
      {"STYLE ROMANS", "widthFactor", st->width, nullptr},
      {"STYLE ROMANS", "lastHeight", st->last_height, nullptr},
      {"STYLE ROMANS", "obliqueAngle", st->oblique * rad, nullptr},
      {"STYLE ROMANS", "textGenerationFlag", (double)st->generation, nullptr},
      {"STYLE ROMANS", "font", 0, st->font},
      {"STYLE ROMANS", "bigFont", 0, st->bigfont},
      {"LTYPE DASHDOT", "description", 0, lt->description},
      {"LTYPE DASHDOT", "totalPatternLength", lt->pattern_length, nullptr},
      {"VPORT *ACTIVE", "lowerLeftCorner.x", vp->lower_left[0], nullptr},
      {"VPORT *ACTIVE", "lowerLeftCorner.y", vp->lower_left[1], nullptr},
      {"VPORT *ACTIVE", "upperRightCorner.x", vp->upper_right[0], nullptr},
      {"VPORT *ACTIVE", "upperRightCorner.y", vp->upper_right[1], nullptr},
      {"VPORT *ACTIVE", "center.x", vp->centre[0], nullptr},
      {"VPORT *ACTIVE", "center.y", vp->centre[1], nullptr},
      {"VPORT *ACTIVE", "snapBasePoint.x", vp->snap_base[0], nullptr},
      {"VPORT *ACTIVE", "snapBasePoint.y", vp->snap_base[1], nullptr},
      {"VPORT *ACTIVE", "snapSpacing.x", vp->snap_spacing[0], nullptr},
      {"VPORT *ACTIVE", "snapSpacing.y", vp->snap_spacing[1], nullptr},
      {"VPORT *ACTIVE", "gridSpacing.x", vp->grid_spacing[0], nullptr},
      {"VPORT *ACTIVE", "gridSpacing.y", vp->grid_spacing[1], nullptr},
      {"VPORT *ACTIVE", "viewDirectionFromTarget.x", vp->direction[0], nullptr},
      {"VPORT *ACTIVE", "viewDirectionFromTarget.y", vp->direction[1], nullptr},
      {"VPORT *ACTIVE", "viewDirectionFromTarget.z", vp->direction[2], nullptr},
      {"VPORT *ACTIVE", "viewTarget.x", vp->target[0], nullptr},
      {"VPORT *ACTIVE", "viewTarget.y", vp->target[1], nullptr},
      {"VPORT *ACTIVE", "viewTarget.z", vp->target[2], nullptr},
      {"VPORT *ACTIVE", "viewHeight", vp->height, nullptr},
      {"VPORT *ACTIVE", "aspectRatio", vp->aspect, nullptr},
      {"VPORT *ACTIVE", "lensLength", vp->lens, nullptr},
      {"VPORT *ACTIVE", "frontClippingPlane", vp->front_clip, nullptr},
      {"VPORT *ACTIVE", "backClippingPlane", vp->back_clip, nullptr},
      {"VPORT *ACTIVE", "snapRotationAngle", vp->snap_angle * rad, nullptr},
      {"VPORT *ACTIVE", "viewTwistAngle", vp->twist * rad, nullptr},
      {"VPORT *ACTIVE", "circleSides", (double)vp->circle_zoom, nullptr},
      {"DIMSTYLE ISO", "DIMPOST", 0, ds->dimpost},
      {"DIMSTYLE ISO", "DIMAPOST", 0, ds->dimapost},
      {"DIMSTYLE ISO", "DIMBLK", 0, ds->dimblk},
  };
  if (r13) {
    f.push_back({"LAYER WALLS", "colorIndex", (double)std::abs(la->colour), nullptr});
    f.push_back({"DIMSTYLE ISO", "DIMBLK1", 0, ds->dimblk1});
    f.push_back({"DIMSTYLE ISO", "DIMBLK2", 0, ds->dimblk2});
  }
  const struct {
    const char *name;
    double value;
  } reals[] = {{"DIMSCALE", ds->dimscale}, {"DIMASZ", ds->dimasz}, {"DIMEXO", ds->dimexo},
               {"DIMDLI", ds->dimdli},     {"DIMEXE", ds->dimexe}, {"DIMRND", ds->dimrnd},
               {"DIMDLE", ds->dimdle},     {"DIMTP", ds->dimtp},   {"DIMTM", ds->dimtm},
               {"DIMTXT", ds->dimtxt},     {"DIMCEN", ds->dimcen}, {"DIMTSZ", ds->dimtsz},
               {"DIMALTF", ds->dimaltf},   {"DIMLFAC", ds->dimlfac}, {"DIMTVP", ds->dimtvp},
               {"DIMTFAC", ds->dimtfac},   {"DIMGAP", ds->dimgap}};
  for (const auto &r : reals) f.push_back({"DIMSTYLE ISO", r.name, r.value, nullptr});
  const struct {
    const char *name;
    int32_t value;
    bool r13_only;
  } ints[] = {{"DIMTOL", ds->dimtol, false},     {"DIMLIM", ds->dimlim, false},
              {"DIMTIH", ds->dimtih, false},     {"DIMTOH", ds->dimtoh, false},
              {"DIMSE1", ds->dimse1, false},     {"DIMSE2", ds->dimse2, false},
              {"DIMTAD", ds->dimtad, false},     {"DIMZIN", ds->dimzin, false},
              {"DIMALT", ds->dimalt, false},     {"DIMALTD", ds->dimaltd, false},
              {"DIMTOFL", ds->dimtofl, false},   {"DIMSAH", ds->dimsah, false},
              {"DIMTIX", ds->dimtix, false},     {"DIMSOXD", ds->dimsoxd, false},
              {"DIMCLRD.index", ds->dimclrd, true}, {"DIMCLRE.index", ds->dimclre, true},
              {"DIMCLRT.index", ds->dimclrt, true}, {"DIMUNIT", ds->dimunit, true},
              {"DIMDEC", ds->dimdec, true},      {"DIMTDEC", ds->dimtdec, true},
              {"DIMALTU", ds->dimaltu, true},    {"DIMALTTD", ds->dimalttd, true},
              {"DIMAUNIT", ds->dimaunit, true},  {"DIMJUST", ds->dimjust, true},
              {"DIMSD1", ds->dimsd1, true},      {"DIMSD2", ds->dimsd2, true},
              {"DIMTOLJ", ds->dimtolj, true},    {"DIMTZIN", ds->dimtzin, true},
              {"DIMALTZ", ds->dimaltz, true},    {"DIMALTTZ", ds->dimalttz, true},
              {"DIMFIT", ds->dimfit, true},      {"DIMUPT", ds->dimupt, true}};
  for (const auto &i : ints)
    if (r13 || !i.r13_only) f.push_back({"DIMSTYLE ISO", i.name, (double)i.value, nullptr});
  return f;
}

struct RtabTables : Rtab, ::testing::WithParamInterface<int> {
  MDA_PTR dashed = MDA_NULL_PTR;

  void Build()
  {
    MakeDwg(GetParam());
    MDA_PTR p;
    // A complex line type: a dash, a text element turned 0.5 radians.
    txl_LtypeEntry *lt = (txl_LtypeEntry *)New(TXL_RT_ENTRY(TXL_TBL_LTYPE), &dashed);
    strcpy(lt->p.name, "DASHED");
    strcpy(lt->description, "Dashed __ A __");
    lt->alignment = 'A';
    lt->pattern_length = 1.5;
    lt->dash_count = 2;
    ASSERT_EQ(mda_AllocMemory(0, lt, 2 * sizeof(double), &lt->dash_lengths), 0);
    ASSERT_EQ(mda_AllocMemory(0, lt, 2 * sizeof(int32_t), &lt->dash_kinds), 0);
    ASSERT_EQ(mda_AllocMemory(0, lt, sizeof(txl_LtypeElement), &lt->complex), 0);
    lt->dash_lengths[0] = 0.75, lt->dash_lengths[1] = -0.75;
    lt->dash_kinds[0] = 0, lt->dash_kinds[1] = 1;
    lt->complex_count = 1;
    lt->complex[0].type = 2;
    lt->complex[0].scale = 0.25;
    lt->complex[0].rotation = 0.5;
    lt->complex[0].xoffset = -0.1;
    lt->complex[0].yoffset = 0.05;
    strcpy(lt->complex[0].text, "A");
    Done(dashed);
    Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", "Solid line"), dashed});
    Table(TXL_TBL_LAYER, {LayerEntry("0", 7, "CONTINUOUS"), LayerEntry("WALLS", -3, "DASHED")});
    MDA_PTR romans = StyleEntry("ROMANS", 7, "romans.shx");
    txl_StyleEntry *s;
    ASSERT_EQ(mda_LockEntity(0, romans, (void **)&s), 0);
    s->oblique = -15, s->width = 0.8, s->height = 2.5, s->generation = 2, s->flags = 4;
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, romans);
    Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt"), romans});
    txl_ViewEntry *v = (txl_ViewEntry *)New(TXL_RT_ENTRY(TXL_TBL_VIEW), &p);
    strcpy(v->p.name, "NORTH");
    v->height = 40, v->width = 60, v->centre[0] = 5, v->centre[1] = 6;
    v->direction[2] = 1, v->target[0] = 2, v->lens = 50, v->front_clip = 1, v->back_clip = -1;
    v->twist = 30, v->view_mode = 3;
    Done(p);
    Table(TXL_TBL_VIEW, {p});
    txl_UcsEntry *u = (txl_UcsEntry *)New(TXL_RT_ENTRY(TXL_TBL_UCS), &p);
    strcpy(u->p.name, "TILTED");
    u->origin[0] = 1, u->origin[1] = 2, u->origin[2] = 3;
    u->xaxis[1] = 1, u->yaxis[0] = -1;
    Done(p);
    Table(TXL_TBL_UCS, {p});
    std::vector<MDA_PTR> vports;
    for (int i = 0; i < 2; i++) {
      txl_VportEntry *vp = (txl_VportEntry *)New(TXL_RT_ENTRY(TXL_TBL_VPORT), &p);
      strcpy(vp->p.name, "*ACTIVE");
      vp->upper_right[0] = vp->upper_right[1] = 1;
      vp->centre[0] = 10 + i, vp->centre[1] = 20;
      vp->snap_spacing[0] = vp->snap_spacing[1] = 0.5;
      vp->grid_spacing[0] = vp->grid_spacing[1] = 2;
      vp->direction[2] = 1;
      vp->height = 100, vp->aspect = 1.5, vp->lens = 50;
      vp->snap_angle = 15, vp->twist = 30;
      vp->view_mode = 1, vp->circle_zoom = 100, vp->fast_zoom = 1, vp->ucs_icon = 3;
      vp->snap = 1, vp->grid = 1, vp->snap_style = 0, vp->snap_isopair = 2;
      Done(p);
      vports.push_back(p);
    }
    Table(TXL_TBL_VPORT, vports);
    txl_AppidEntry *a = (txl_AppidEntry *)New(TXL_RT_ENTRY(TXL_TBL_APPID), &p);
    strcpy(a->p.name, "ACAD");
    Done(p);
    MDA_PTR app2;
    a = (txl_AppidEntry *)New(TXL_RT_ENTRY(TXL_TBL_APPID), &app2);
    strcpy(a->p.name, "KAVRO");
    Done(app2);
    Table(TXL_TBL_APPID, {p, app2});
    txl_DimstyleEntry *d = (txl_DimstyleEntry *)New(TXL_RT_ENTRY(TXL_TBL_DIMSTYLE), &p);
    strcpy(d->p.name, "STANDARD");
    strcpy(d->dimpost, "<> mm");
    strcpy(d->dimblk, "ARROW");
    d->dimscale = 2, d->dimasz = 0.25, d->dimtxt = 0.3, d->dimgap = 0.1, d->dimlfac = 1;
    d->dimtih = 1, d->dimtad = 1, d->dimclrd = 3, d->dimclrt = -2;
    d->dimunit = 6, d->dimdec = 2, d->dimfit = 1, d->dimjust = 2, d->dimtolj = 0;
    d->style_key = 7;
    Done(p);
    Table(TXL_TBL_DIMSTYLE, {p});
  }

  void LoadTables()
  {
    StartLoad();
    for (MSG_ID (*convert)(void) :
         {dwgx__ConvertLayerTable, dwgx__ConvertStyleTable, dwgx__ConvertVportTable,
          dwgx__ConvertUcsTable, dwgx__ConvertLtypeTable, dwgx__ConvertAppidTable,
          dwgx__ConvertViewTable, dwgx__ConvertDimstyleTable})
      ASSERT_EQ(convert(), 0);
  }
};

TEST_P(RtabTables, EveryTableComesBackWithItsFields)
{
  Build();
  LoadTables();
  bool r13 = GetParam() == 13;

  // Every entry and every table record went to the callback, entered.
  for (int n : {1, 2, 3, 4, 5, 6, 8, 9}) {
    std::vector<MDA_PTR> entries = Entries(n);
    EXPECT_FALSE(entries.empty()) << n;
    for (MDA_PTR e : entries) {
      EXPECT_NE(std::find(g_handed.begin(), g_handed.end(), e), g_handed.end());
      EXPECT_NE(Rec<txl_EntryPrefix>(e)->handle[0], '\0');
    }
  }

  auto *lt = Entry<txl_LtypeEntry>(TXL_TBL_LTYPE, "DASHED");
  ASSERT_NE(lt, nullptr);
  EXPECT_STREQ(lt->description, "Dashed __ A __");
  EXPECT_EQ(lt->alignment, 'A');
  EXPECT_EQ(lt->pattern_length, 1.5);
  ASSERT_EQ(lt->dash_count, 2);
  EXPECT_EQ(lt->dash_lengths[0], 0.75);
  EXPECT_EQ(lt->dash_lengths[1], -0.75);
  EXPECT_EQ(lt->dash_kinds[0], 0);
  ASSERT_EQ(lt->dash_kinds[1], 1);
  ASSERT_EQ(lt->complex_count, 1);
  EXPECT_EQ(lt->complex[0].type, 2);
  EXPECT_EQ(lt->complex[0].scale, 0.25);
  EXPECT_EQ(lt->complex[0].rotation, 0.5);   // radians, as DXF keeps it
  EXPECT_EQ(lt->complex[0].xoffset, -0.1);
  EXPECT_EQ(lt->complex[0].yoffset, 0.05);
  EXPECT_STREQ(lt->complex[0].text, "A");

  // The layer names its line type by name, and points at its entry.
  auto *walls = Entry<txl_LayerEntry>(TXL_TBL_LAYER, "WALLS");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->colour, -3);
  EXPECT_STREQ(walls->ltype, "DASHED");

  auto *st = Entry<txl_StyleEntry>(TXL_TBL_STYLE, "ROMANS");
  ASSERT_NE(st, nullptr);
  EXPECT_NEAR(st->oblique, 345, 1e-9);   // -15 written as a turn's 345
  EXPECT_EQ(st->width, 0.8);
  EXPECT_EQ(st->height, 2.5);
  EXPECT_EQ(st->last_height, 2.5);
  EXPECT_EQ(st->generation, 2);
  EXPECT_EQ(st->flags, 4);
  EXPECT_STREQ(st->font, "romans.shx");
  auto *standard = Entry<txl_StyleEntry>(TXL_TBL_STYLE, "STANDARD");
  ASSERT_NE(standard, nullptr);
  EXPECT_NE(st->key, 0);
  EXPECT_NE(st->key, standard->key);

  auto *v = Entry<txl_ViewEntry>(TXL_TBL_VIEW, "NORTH");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->height, 40);
  EXPECT_EQ(v->width, 60);
  EXPECT_EQ(v->centre[0], 5);
  EXPECT_EQ(v->centre[1], 6);
  EXPECT_EQ(v->direction[2], 1);
  EXPECT_EQ(v->target[0], 2);
  EXPECT_EQ(v->lens, 50);
  EXPECT_EQ(v->front_clip, 1);
  EXPECT_EQ(v->back_clip, -1);
  EXPECT_NEAR(v->twist, 30, 1e-9);
  EXPECT_EQ(v->view_mode, 3);

  auto *u = Entry<txl_UcsEntry>(TXL_TBL_UCS, "TILTED");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->origin[2], 3);
  EXPECT_EQ(u->xaxis[1], 1);
  EXPECT_EQ(u->yaxis[0], -1);

  std::vector<MDA_PTR> vports = Entries(TXL_TBL_VPORT);
  ASSERT_EQ(vports.size(), 2u);
  for (size_t i = 0; i < 2; i++) {
    auto *vp = Rec<txl_VportEntry>(vports[i]);
    EXPECT_EQ(vp->id, (int)i + 2);
    EXPECT_EQ(vp->status, 0);
    EXPECT_EQ(vp->centre[0], 10.0 + i);
    EXPECT_EQ(vp->grid_spacing[1], 2);
    EXPECT_EQ(vp->aspect, 1.5);
    EXPECT_NEAR(vp->snap_angle, 15, 1e-9);
    EXPECT_NEAR(vp->twist, 30, 1e-9);   // degrees again, as DXF's 51
    EXPECT_EQ(vp->ucs_icon, 3);
    EXPECT_EQ(vp->snap_isopair, 2);
  }

  EXPECT_NE(Entry<txl_AppidEntry>(TXL_TBL_APPID, "KAVRO"), nullptr);

  auto *d = Entry<txl_DimstyleEntry>(TXL_TBL_DIMSTYLE, "STANDARD");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->dimpost, "<> mm");
  EXPECT_STREQ(d->dimblk, "ARROW");
  EXPECT_EQ(d->dimscale, 2);
  EXPECT_EQ(d->dimtxt, 0.3);
  EXPECT_EQ(d->dimtih, 1);
  EXPECT_EQ(d->dimtad, 1);
  EXPECT_EQ(d->dimclrd, 3);
  EXPECT_EQ(d->dimclrt, -2);
  if (r13) {
    EXPECT_EQ(d->dimunit, 6);
    EXPECT_EQ(d->dimdec, 2);
    EXPECT_EQ(d->dimfit, 1);
    EXPECT_EQ(d->dimjust, 2);
    EXPECT_EQ(d->dimtolj, 0);
    // The dimension style finds its text style by the style's number.
    EXPECT_EQ(d->style_key, st->key);
  } else {
    // An older drawing holds none of these: a new drawing's values.
    EXPECT_EQ(d->dimunit, 2);
    EXPECT_EQ(d->dimdec, 4);
    EXPECT_EQ(d->dimfit, 3);
    EXPECT_EQ(d->dimtolj, 1);
    EXPECT_EQ(d->style_key, 1);
  }
}

// The layer's line-type pointer and an entity's reference made before the
// tables step are the pointer the line type's entry takes.
TEST_P(RtabTables, ReferencesMadeBeforeTheTablesAreTheEntriesPointers)
{
  Build();
  StartLoad();
  dwg_Handle h;
  ASSERT_EQ(dwg_LtypeFind(dwgx_Load.slot, "DASHED", &h), 1);
  MDA_PTR early;
  ASSERT_EQ(dwgx__HandleToPointer(&h, &early), 0);
  ASSERT_EQ(dwgx__ConvertLayerTable(), 0);
  ASSERT_EQ(dwgx__ConvertLtypeTable(), 0);
  auto *walls = Entry<txl_LayerEntry>(TXL_TBL_LAYER, "WALLS");
  ASSERT_NE(walls, nullptr);
  MDA_PTR dashed_ptr = MDA_NULL_PTR;
  for (MDA_PTR p : Entries(TXL_TBL_LTYPE))
    if (strcmp(Rec<txl_EntryPrefix>(p)->name, "DASHED") == 0) dashed_ptr = p;
  EXPECT_EQ(dashed_ptr, early);
  EXPECT_EQ(dwgx__ReservedPointerOf(&h), MDA_NULL_PTR);
  EXPECT_STREQ(walls->ltype, "DASHED");
}

// A layer whose line-type handle names no record draws continuous lines,
// and no pointer is reserved for a handle no record will take.
TEST_P(RtabTables, ALayerWithoutItsLineTypeDrawsContinuous)
{
  Build();
  StartLoad();
  dwg_Slot slot = dwgx_Load.slot;
  dwg_LayerRecord r;
  dwg_LayerRewind(slot);
  ASSERT_EQ(dwg_LayerNext(slot, &r), 1);
  dwg_NextHandle(slot, &r.linetype);
  ASSERT_EQ(dwg_LayerUpdate(slot, &r), 1);
  ASSERT_EQ(dwgx__ConvertLayerTable(), 0);
  auto *e = Rec<txl_LayerEntry>(Entries(TXL_TBL_LAYER).at(0));
  EXPECT_STREQ(e->ltype, "CONTINUOUS");
  char text[DWG_HEX_SIZE];
  dwg_HandleToHex(&r.linetype, text);
  dwgx_HandleEntry key = {};
  snprintf(key.key, sizeof key.key, "%s", text);
  EXPECT_EQ(otm_Find(OTM_QUIET, dwgx_Load.handles, &key), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Releases, RtabTables, ::testing::Values(12, 13));

// Through a file: the database written as a DWG file of the release and
// read back whole by the load, every table, block and object converted.
TEST_P(RtabTables, TheFileReadBackHoldsTheTablesBlocksAndObjects)
{
  Build();
  Block("*U", {Line(kO, kX)});
  MDA_PTR g;
  txl_GroupRec *gr = (txl_GroupRec *)New(TXL_RT_GROUP, &g);
  strcpy(gr->description, "Doors");
  Done(g);
  std::string path = Path("tables.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  MakeModel(&lhb, hb.version, TXL_FORMAT_DWG, &load);
  g_handed.clear();
  msg_ResetCounts();
  ASSERT_EQ(dwgx_ReadFile(0, path.c_str(), nullptr, Collect), 0);
  EXPECT_EQ(msg_MessageCount(DWGR_NOT_CONVERTED), 0);
  for (int n : {1, 2, 3, 4, 5, 6, 8, 9}) EXPECT_FALSE(Entries(n).empty()) << n;
  auto *walls = Entry<txl_LayerEntry>(TXL_TBL_LAYER, "WALLS");
  ASSERT_NE(walls, nullptr);
  EXPECT_STREQ(walls->ltype, "DASHED");
  auto *vp = Entry<txl_VportEntry>(TXL_TBL_VPORT, "*ACTIVE");
  ASSERT_NE(vp, nullptr);
  EXPECT_NEAR(vp->snap_angle, 15, 1e-9);
  EXPECT_NEAR(vp->twist, 30, 1e-9);
  std::vector<std::string> blocks;
  for (MDA_PTR b : Handed(TXL_RT_BLOCK)) blocks.push_back(Rec<txl_BlockRec>(b)->name);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].substr(0, 2), "*U");
  if (GetParam() == 13) {
    EXPECT_EQ(Handed(TXL_RT_ROOTDICT).size(), 1u);
    std::vector<MDA_PTR> groups = Handed(TXL_RT_GROUP);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_STREQ(Rec<txl_GroupRec>(groups[0])->description, "Doors");
    EXPECT_FALSE(Handed(TXL_RT_MLINESTYLE).empty());
  }
}

// Two blocks of one name in a DWG file of the release (a table record
// renamed or copied in), each placed by an INSERT of its own: the later is
// told with the places of both -- its handle, or before release 13 the
// byte of its BLOCK table record.  Before release 13 every INSERT of the
// name places the first, whose contents are kept; in release 13, whose
// INSERTs name their blocks by handle, the later keeps its own under the
// name 001_PUMP, which its INSERT places.  A name that differs in letter
// case is a block of its own, as the DXF reader has it.
TEST_P(RtabTables, ABlockNameDefinedAgainPlacesTheFirstAndIsTold)
{
  Build();
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1, 0};
  MDA_PTR blocks[] = {Block("PUMP", {Line(a, b), Line(b, c), Line(c, a)}), Block("PUMP", {Line(a, c)}),
                      Block("pump", {Line(b, c)})};
  for (MDA_PTR block : blocks) {
    MDA_PTR p;
    txl_InsertRec *r = (txl_InsertRec *)New(TXL_RT(TXL_FAM_INSERT, 0), &p);
    Name(r->block, Rec<txl_BlockRec>(block)->name);
    r->block_ptr = block;
    r->xscale = r->yscale = r->zscale = 1;
    Done(p);
  }
  for (auto &l : locked) mda_UnlockEntity(0, l.first);
  locked.clear();
  std::string path = Path("twice.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  // Before release 13 the BLOCK table's records, from the file head.
  std::string places[2];
  const std::string f = ReadBytes(path);
  const uint32_t size = Le(f, 0x2C, 2), first = Le(f, 0x32, 4);
  for (int i = 0; i < 2; i++) places[i] = "the BLOCK table record at byte " + std::to_string(first + i * size);
  MakeModel(&lhb, hb.version, TXL_FORMAT_DWG, &load);
  g_handed.clear();
  msg_ResetCounts();
  testing::internal::CaptureStderr();
  ASSERT_EQ(dwgx_ReadFile(0, path.c_str(), nullptr, Collect), 0);
  const std::string out = Squeezed(testing::internal::GetCapturedStderr());
  std::vector<MDA_PTR> loaded = Handed(TXL_RT_BLOCK);
  ASSERT_EQ(loaded.size(), 3u);
  // From release 13 on the handles the file gives them.
  if (GetParam() == 13)
    for (int i = 0; i < 2; i++) places[i] = std::string("handle ") + Rec<txl_BlockRec>(loaded[i])->p.handle;
  EXPECT_EQ(msg_MessageCount(DWGR_DEFINED_AGAIN), 1) << out;
  const bool r13 = GetParam() == 13;
  const std::string later = r13 ? "the later is read as the block '001_PUMP', which the inserts of its handle place"
                                : "the inserts of the later place it";
  EXPECT_NE(out.find(Squeezed("Warning (DWGR-DEFINED_AGAIN) *** DWG file " + path + " defines the block 'PUMP' again (" +
                              places[1] + "); the first (" + places[0] + ") is kept, and " + later + ".")),
            std::string::npos)
      << out;
  EXPECT_STREQ(Rec<txl_BlockRec>(loaded[0])->name, "PUMP");
  EXPECT_EQ(Rec<txl_BlockRec>(loaded[0])->entity_count, 3);
  if (r13) {
    EXPECT_STREQ(Rec<txl_BlockRec>(loaded[1])->name, "001_PUMP");
    EXPECT_EQ(Rec<txl_BlockRec>(loaded[1])->entity_count, 1);
  }
  EXPECT_STREQ(Rec<txl_BlockRec>(loaded[2])->name, "pump");
  std::vector<MDA_PTR> inserts = Handed(TXL_RT(TXL_FAM_INSERT, 0));
  ASSERT_EQ(inserts.size(), 3u);
  const MDA_PTR placed[] = {loaded[0], r13 ? loaded[1] : loaded[0], loaded[2]};
  const char *names[] = {"PUMP", r13 ? "001_PUMP" : "PUMP", "pump"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Rec<txl_InsertRec>(inserts[i])->block_ptr, placed[i]);
    EXPECT_STREQ(Rec<txl_InsertRec>(inserts[i])->block, names[i]);
  }
}

// Two entries of one name in a table of a release-13 DWG file (a record
// renamed or copied in), in each table whose names the DXF reader
// compares: the file keeps both, and every look-up of the name takes the
// first, so the later is told with the handles of both, as a block
// defined again is.  A name that differs in letter case is an entry of
// its own.  (Before release 13 the drawing-file library refuses a file
// whose LTYPE, LAYER, VIEW, UCS, APPID or DIMSTYLE table repeats a name.)
TEST_F(Rtab, ATableEntryNameDefinedAgainIsTold)
{
  MakeDwg(13);
  const struct {
    int member;
    const char *what;
  } rows[] = {{TXL_TBL_LTYPE, "line type"}, {TXL_TBL_LAYER, "layer"},     {TXL_TBL_VIEW, "view"},
              {TXL_TBL_UCS, "UCS"},         {TXL_TBL_APPID, "application"}, {TXL_TBL_DIMSTYLE, "dimension style"}};
  auto entry = [&](int member, const char *name) {
    MDA_PTR p;
    strcpy(((txl_EntryPrefix *)New(TXL_RT_ENTRY(member), &p))->name, name);
    Done(p);
    return p;
  };
  for (const auto &r : rows) {
    std::vector<MDA_PTR> entries;
    if (r.member == TXL_TBL_LTYPE) entries.push_back(LtypeEntry("CONTINUOUS", "Solid line"));
    if (r.member == TXL_TBL_LAYER) entries.push_back(LayerEntry("0", 7, "CONTINUOUS"));
    for (const char *name : {"TWICE", "TWICE", "twice"})
      entries.push_back(r.member == TXL_TBL_LAYER ? LayerEntry(name, 1, "CONTINUOUS") : entry(r.member, name));
    Table(r.member, entries);
  }
  Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt")});
  Line(kO, kX);
  std::string path = Path("names.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  MakeModel(&lhb, hb.version, TXL_FORMAT_DWG, &load);
  g_handed.clear();
  msg_ResetCounts();
  testing::internal::CaptureStderr();
  ASSERT_EQ(dwgx_ReadFile(0, path.c_str(), nullptr, Collect), 0);
  std::string out;
  for (char ch : testing::internal::GetCapturedStderr())
    if (ch != ' ' && ch != '\n') out += ch;
  EXPECT_EQ(msg_MessageCount(DWGR_DEFINED_AGAIN), (int)std::size(rows)) << out;
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> handles;
    for (MDA_PTR p : Entries(r.member)) {
      const std::string name = Rec<txl_EntryPrefix>(p)->name;
      if (name == "TWICE" || name == "twice") handles.push_back(Rec<txl_EntryPrefix>(p)->handle);
    }
    ASSERT_EQ(handles.size(), 3u) << "both entries of the name are kept, and the one of other case";
    std::string said = "Warning(DWGR-DEFINED_AGAIN)***DWGfile" + path + "definesthe" + r.what + "'TWICE'again(handle" +
                       handles[1] + ");thefirst(handle" + handles[0] + ")iskept,andthenamestandsforitalone.";
    said.erase(std::remove(said.begin(), said.end(), ' '), said.end());
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  }
}

// One entry of each table with every field set, written as a DWG file of
// the release and read back: each comes back as it went out.  Only what
// the file cannot say differs: angles by rounding, the numbers the load
// gives (a text style's, a viewport's), the index of no external
// reference, and in an older drawing the dimension variables it lacks.
TEST_P(RtabTables, EveryFieldOfEachTableRecordGoesOutAndBack)
{
  const bool r13 = GetParam() == 13;
  MakeDwg(GetParam());
  // Within a millionth of a degree an angle is unchanged.
  auto near = [](double *written, double loaded) {
    if (std::fabs(*written - loaded) < 1e-9) *written = loaded;
  };
  struct Case {
    int kind;
    const char *name;
    size_t size;
    std::function<void(void *)> fill;
    // The written entry made what the load gives where the file cannot
    // say (the loaded entry beside it).
    std::function<void(void *written, void *loaded)> expect;
  };
  int style_key = 0;   // the loaded STYLE's number
  MDA_PTR romans = MDA_NULL_PTR, loaded_romans = MDA_NULL_PTR;
  const std::vector<Case> cases = {
      {TXL_TBL_STYLE, "ROMANS", sizeof(txl_StyleEntry),
       [&](void *p) {
         auto *e = (txl_StyleEntry *)p;
         e->key = 5;
         e->flags = 4;
         e->height = 2.5, e->width = 0.8, e->oblique = 15, e->generation = 2;
         e->last_height = 3.5;
         strcpy(e->font, "romans.shx");
         strcpy(e->bigfont, "bigfont.shx");
       },
       [&](void *w, void *l) {
         auto *a = (txl_StyleEntry *)w, *b = (txl_StyleEntry *)l;
         near(&a->oblique, b->oblique);
         EXPECT_NE(b->key, 0);
         a->key = style_key = b->key;
       }},
      {TXL_TBL_LTYPE, "DASHDOT", sizeof(txl_LtypeEntry),
       [&](void *p) {
         auto *e = (txl_LtypeEntry *)p;
         strcpy(e->description, "Dash dot __ . __");
         e->alignment = 'A';
         e->pattern_length = 1.25;
         e->dash_count = 4;
         ASSERT_EQ(mda_AllocMemory(0, e, 4 * sizeof(double), &e->dash_lengths), 0);
         ASSERT_EQ(mda_AllocMemory(0, e, 4 * sizeof(int32_t), &e->dash_kinds), 0);
         const double dashes[4] = {0.5, -0.25, 0, -0.5};
         for (int i = 0; i < 4; i++) e->dash_lengths[i] = dashes[i], e->dash_kinds[i] = 0;
         // Release 12's record has no complex elements: a text in ROMANS
         // in release 13 only.
         if (!r13) return;
         ASSERT_EQ(mda_AllocMemory(0, e, sizeof(txl_LtypeElement), &e->complex), 0);
         e->complex_count = 1;
         e->dash_kinds[3] = 1;
         txl_LtypeElement *c = &e->complex[0];
         c->type = 2, c->shape = 0, c->style = romans;
         c->scale = 0.5, c->rotation = 0.25, c->xoffset = -0.1, c->yoffset = 0.05;
         strcpy(c->text, "K");
       },
       [&](void *w, void *l) {
         auto *a = (txl_LtypeEntry *)w, *b = (txl_LtypeEntry *)l;
         ASSERT_EQ(b->dash_count, 4);
         ASSERT_NE(b->dash_lengths, nullptr);
         EXPECT_EQ(std::vector<double>(b->dash_lengths, b->dash_lengths + 4),
                   std::vector<double>(a->dash_lengths, a->dash_lengths + 4));
         EXPECT_EQ(std::vector<int32_t>(b->dash_kinds, b->dash_kinds + 4),
                   std::vector<int32_t>(a->dash_kinds, a->dash_kinds + 4));
         ASSERT_EQ(b->complex_count, a->complex_count);
         if (a->complex_count) {
           txl_LtypeElement x = a->complex[0], y = b->complex[0];
           // The loaded element names the loaded ROMANS.
           EXPECT_EQ(y.style, loaded_romans);
           x.style = y.style;
           EXPECT_EQ(memcmp(&x, &y, sizeof x), 0);
         }
         a->dash_lengths = b->dash_lengths, a->dash_kinds = b->dash_kinds, a->complex = b->complex;
       }},
      {TXL_TBL_LAYER, "WALLS", sizeof(txl_LayerEntry),
       [&](void *p) {
         auto *e = (txl_LayerEntry *)p;
         e->flags = 4;
         e->colour = -3;
         strcpy(e->ltype, "DASHDOT");
       },
       [&](void *, void *) {}},
      {TXL_TBL_VIEW, "NORTH", sizeof(txl_ViewEntry),
       [&](void *p) {
         auto *e = (txl_ViewEntry *)p;
         e->height = 40, e->width = 60;
         e->centre[0] = 5, e->centre[1] = 6;
         Set3(e->direction, 0.25, -0.5, 1);
         Set3(e->target, 2, 3, 4);
         e->lens = 35, e->front_clip = 1.5, e->back_clip = -2.5, e->twist = 30;
         e->view_mode = 3;
       },
       [&](void *w, void *l) { near(&((txl_ViewEntry *)w)->twist, ((txl_ViewEntry *)l)->twist); }},
      {TXL_TBL_UCS, "TILTED", sizeof(txl_UcsEntry),
       [&](void *p) {
         auto *e = (txl_UcsEntry *)p;
         Set3(e->origin, 1, 2, 3);
         Set3(e->xaxis, 0, 1, 0);
         Set3(e->yaxis, -1, 0, 0);
       },
       [&](void *, void *) {}},
      {TXL_TBL_VPORT, "*ACTIVE", sizeof(txl_VportEntry),
       [&](void *p) {
         auto *e = (txl_VportEntry *)p;
         e->lower_left[0] = 0.125, e->lower_left[1] = 0.25;
         e->upper_right[0] = 0.75, e->upper_right[1] = 1;
         e->centre[0] = 10, e->centre[1] = 20;
         e->snap_base[0] = 0.5, e->snap_base[1] = 1.5;
         e->snap_spacing[0] = 0.25, e->snap_spacing[1] = 0.5;
         e->grid_spacing[0] = 2, e->grid_spacing[1] = 4;
         Set3(e->direction, 1, 1, 1);
         Set3(e->target, -1, -2, -3);
         e->height = 100, e->aspect = 1.5, e->lens = 50, e->front_clip = 2, e->back_clip = -3;
         e->snap_angle = 15, e->twist = 30;
         e->status = 0, e->id = 2;   // the load's numbering
         // The icon on (release 13's record keeps no other bit of it).
         e->view_mode = 1, e->circle_zoom = 100, e->fast_zoom = 1, e->ucs_icon = 1;
         e->snap = 1, e->grid = 1, e->snap_style = 1, e->snap_isopair = 2;
       },
       [&](void *w, void *l) {
         auto *a = (txl_VportEntry *)w, *b = (txl_VportEntry *)l;
         near(&a->snap_angle, b->snap_angle);
         near(&a->twist, b->twist);
       }},
      {TXL_TBL_APPID, "KAVRO", sizeof(txl_AppidEntry), [&](void *) {}, [&](void *, void *) {}},
      {TXL_TBL_DIMSTYLE, "ISO", sizeof(txl_DimstyleEntry),
       [&](void *p) {
         auto *e = (txl_DimstyleEntry *)p;
         strcpy(e->dimpost, "<> mm"), strcpy(e->dimapost, "[]\"");
         strcpy(e->dimblk, "DOT"), strcpy(e->dimblk1, "OPEN"), strcpy(e->dimblk2, "CLOSED");
         double *reals[] = {&e->dimscale, &e->dimasz, &e->dimexo, &e->dimdli, &e->dimexe,
                            &e->dimrnd, &e->dimdle, &e->dimtp, &e->dimtm, &e->dimtxt,
                            &e->dimcen, &e->dimtsz, &e->dimaltf, &e->dimlfac, &e->dimtvp,
                            &e->dimtfac, &e->dimgap};
         for (size_t i = 0; i < sizeof reals / sizeof reals[0]; i++) *reals[i] = 0.125 * (i + 1);
         // On and off in turns, in pairs in the other release: a switch
         // written to its neighbour's place, or to the one behind that,
         // changes a value the judge reads.
         int32_t *switches[] = {&e->dimtol, &e->dimlim, &e->dimtih, &e->dimtoh, &e->dimse1,
                                &e->dimse2, &e->dimtad, &e->dimalt, &e->dimtofl, &e->dimsah,
                                &e->dimtix, &e->dimsoxd, &e->dimsd1, &e->dimsd2, &e->dimupt};
         for (size_t i = 0; i < sizeof switches / sizeof switches[0]; i++)
           *switches[i] = (int32_t)(((i >> (r13 ? 1 : 0)) & 1) == 0);
         e->dimzin = 3, e->dimaltd = 3, e->dimclrd = 1, e->dimclre = 2, e->dimclrt = 256;
         e->dimunit = 6, e->dimdec = 3, e->dimtdec = 2, e->dimaltu = 4, e->dimalttd = 1;
         e->dimaunit = 2, e->dimjust = 4, e->dimtolj = 2, e->dimtzin = 8, e->dimaltz = 4;
         e->dimalttz = 12, e->dimfit = 5;
         e->style_key = 5;   // ROMANS
       },
       [&](void *w, void *l) {
         auto *a = (txl_DimstyleEntry *)w, *b = (txl_DimstyleEntry *)l;
         if (r13) {
           EXPECT_EQ(b->style_key, style_key);
           a->style_key = b->style_key;
           return;
         }
         // An older drawing holds none of these: a new drawing's values.
         a->dimunit = 2, a->dimdec = 4, a->dimtdec = 4, a->dimaltu = 2, a->dimalttd = 2;
         a->dimaunit = 0, a->dimjust = 0, a->dimsd1 = 0, a->dimsd2 = 0, a->dimtolj = 1;
         a->dimtzin = 0, a->dimaltz = 0, a->dimalttz = 0, a->dimfit = 3, a->dimupt = 0;
         a->style_key = 1;
       }},
  };
  // Each entry leads its table (the APPID after ACAD, which the
  // drawing's extended data needs); its bytes as written.  The text style
  // comes first: the line type's text element names it.
  std::vector<std::vector<char>> written;
  for (const Case &c : cases) {
    MDA_PTR p, acad = MDA_NULL_PTR;
    if (c.kind == TXL_TBL_APPID) {
      strcpy(((txl_EntryPrefix *)New(TXL_RT_ENTRY(c.kind), &acad))->name, "ACAD");
      Done(acad);
    }
    void *e = New(TXL_RT_ENTRY(c.kind), &p);
    strcpy(((txl_EntryPrefix *)e)->name, c.name);
    if (c.kind == TXL_TBL_STYLE) romans = p;
    c.fill(e);
    written.emplace_back((const char *)e, (const char *)e + c.size);
    Done(p);
    Table(c.kind, MDA_PTR_IS_NULL(acad) ? std::vector<MDA_PTR>{p} : std::vector<MDA_PTR>{acad, p});
  }
  std::string path = Path("fields.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  MakeModel(&lhb, hb.version, TXL_FORMAT_DWG, &load);
  g_handed.clear();
  msg_ResetCounts();
  ASSERT_EQ(dwgx_ReadFile(0, path.c_str(), nullptr, Collect), 0);
  const size_t prefix = sizeof(txl_EntryPrefix);
  for (size_t i = 0; i < cases.size(); i++) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.name);
    txl_EntryPrefix *loaded = nullptr;
    for (MDA_PTR p : Entries(c.kind))
      if (strcmp(Rec<txl_EntryPrefix>(p)->name, c.name) == 0) {
        loaded = Rec<txl_EntryPrefix>(p);
        if (c.kind == TXL_TBL_STYLE) loaded_romans = p;
      }
    ASSERT_NE(loaded, nullptr);
    std::vector<char> &w = written[i];
    EXPECT_EQ(loaded->end_skip, 0);
    c.expect(w.data(), loaded);
    // Every field behind the common part, byte for byte.
    const char *l = (const char *)loaded;
    for (size_t at = prefix; at < c.size; at++)
      if (w[at] != l[at]) {
        ADD_FAILURE() << "the entry differs from byte " << at << " of " << c.size;
        break;
      }
  }
  // The way out and the way back share one field table, so a field put in
  // another's place comes back where it was: the DWG judge reads the file
  // by the format's own names, and each written field must stand under its
  // name there.
  JudgedRecords judged = JudgeRecords(path);
  if (judged.missing) {
    if (getenv("CI")) FAIL() << "the DWG judge is missing under CI";
    GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";
  }
  ASSERT_EQ(judged.status, 0) << path;
  for (const JudgedField &f : ExpectedFields(written, r13)) {
    SCOPED_TRACE(std::string(f.record) + " " + f.key);
    auto rec = judged.records.find(f.record);
    ASSERT_NE(rec, judged.records.end());
    auto value = rec->second.find(f.key);
    ASSERT_NE(value, rec->second.end());
    char *end = nullptr;
    double got = strtod(value->second.c_str(), &end);
    if (f.text)
      EXPECT_EQ(value->second, f.text);
    else
      EXPECT_TRUE(end && *end == '\0' && std::fabs(got - f.number) <= 1e-9 * std::max(1.0, std::fabs(f.number)))
          << value->second << " against " << f.number;
  }
}

// An entry the load read as deleted (its skip mark set) is written deleted
// again, whatever its table: it never comes back as a live entry.
TEST_P(RtabTables, AnEntryReadAsDeletedStaysDeleted)
{
  MakeDwg(GetParam());
  struct Case {
    int kind;
    const char *live;   // the table's first entry, kept
  };
  const Case cases[] = {
      {TXL_TBL_LTYPE, "KEEP"},   {TXL_TBL_LAYER, "0"},        {TXL_TBL_STYLE, "KEEP"},
      {TXL_TBL_VIEW, "KEEP"},    {TXL_TBL_UCS, "KEEP"},       {TXL_TBL_VPORT, "*ACTIVE"},
      {TXL_TBL_APPID, "ACAD"},   {TXL_TBL_DIMSTYLE, "KEEP"},
  };
  for (const Case &c : cases) {
    std::vector<MDA_PTR> entries;
    for (const char *name : {c.live, "GONE"}) {
      MDA_PTR p;
      auto *e = (txl_EntryPrefix *)New(TXL_RT_ENTRY(c.kind), &p);
      strcpy(e->name, name);
      e->end_skip = strcmp(name, "GONE") == 0;
      Done(p);
      entries.push_back(p);
    }
    Table(c.kind, entries);
  }
  std::string path = Path("deleted.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  MakeModel(&lhb, hb.version, TXL_FORMAT_DWG, &load);
  g_handed.clear();
  msg_ResetCounts();
  ASSERT_EQ(dwgx_ReadFile(0, path.c_str(), nullptr, Collect), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    int live = 0, gone = 0;
    for (MDA_PTR p : Entries(c.kind)) {
      auto *e = Rec<txl_EntryPrefix>(p);
      live += strcmp(e->name, c.live) == 0 && !e->end_skip;
      gone += strcmp(e->name, "GONE") == 0 && !e->end_skip;
    }
    EXPECT_EQ(live, 1);
    EXPECT_EQ(gone, 0);
  }
}

// A table angle a damaged file holds as NaN or an infinity is loaded as 0,
// never as a value that is no number.
TEST_F(Rtab, ANonFiniteTableAngleIsLoadedAsZero)
{
  MakeDwg(13);
  BasicTables();
  MDA_PTR p;
  auto *e = (txl_EntryPrefix *)New(TXL_RT_ENTRY(TXL_TBL_VIEW), &p);
  strcpy(e->name, "TILT");
  Done(p);
  Table(TXL_TBL_VIEW, {p});
  StartLoad();
  dwg_Slot slot = dwgx_Load.slot;
  for (double bad : {std::nan(""), (double)INFINITY, -(double)INFINITY}) {
    SCOPED_TRACE(bad);
    dwg_ViewRecord r;
    dwg_ViewRewind(slot);
    ASSERT_EQ(dwg_ViewNext(slot, &r), 1);
    r.twist = bad;
    ASSERT_EQ(dwg_ViewUpdate(slot, &r), 1);
    g_handed.clear();
    ASSERT_EQ(dwgx__ConvertViewTable(), 0);
    txl_ViewEntry *v = Rec<txl_ViewEntry>(Entries(TXL_TBL_VIEW).at(0));
    EXPECT_EQ(v->twist, 0.0);
  }
}

// ---- Texts longer than the database keeps ---------------------------------------------

TEST_F(Rtab, LibraryTextsLongerThanTheirFieldsAreCutWithAWarning)
{
  MakeDwg(13);
  BasicTables();
  Block("DOOR", {Line(kO, kX)});
  MDA_PTR g;
  txl_GroupRec *gr = (txl_GroupRec *)New(TXL_RT_GROUP, &g);
  strcpy(gr->description, "G");
  Done(g);
  StartLoad();
  dwg_Slot slot = dwgx_Load.slot;
  const std::string t40(40, 'f'), t50(50, 'b'), t60(60, 'd'), t200(200, 'p');
  // Each case lengthens one library text, converts and gives the field.
  struct Case {
    const char *what;
    std::string text;
    std::function<void()> lengthen;
    std::function<MSG_ID()> convert;
    std::function<const char *()> field;
    int warnings;   // by this case's conversion
  };
  auto style = [&]() { return Rec<txl_StyleEntry>(Entries(TXL_TBL_STYLE).at(0)); };
  auto door = [&]() -> txl_BlockRec * {
    for (MDA_PTR p : Handed(TXL_RT_BLOCK))
      if (strcmp(Rec<txl_BlockRec>(p)->name, "DOOR") == 0) return Rec<txl_BlockRec>(p);
    return nullptr;
  };
  auto group = [&]() { return Rec<txl_GroupRec>(Handed(TXL_RT_GROUP).at(0)); };
  auto block_entity = [&](const std::function<void(dwg_BlockData *)> &set) {
    for (const dwg_BlockRecord &b : Blocks()) {
      if (strcmp(b.name, "DOOR") != 0) continue;
      dwg_RecordList *list = dwg_FindBlockEntities(slot, &b.handle);
      for (DwgEntity e : Entities(list))
        if (e.h.kind == DWG_BLOCK) {
          set(&e.d.block);
          ASSERT_EQ(dwg_ReplaceEntity(slot, list, &e.h.handle, &e.h, &e.d), 1);
        }
    }
  };
  const std::vector<Case> cases = {
      {"font file", t40,
       [&] {
         dwg_StyleRecord r;
         dwg_StyleRewind(slot);
         ASSERT_EQ(dwg_StyleNext(slot, &r), 1);
         strcpy(r.font, t40.c_str());
         strcpy(r.bigfont, t50.c_str());
         ASSERT_EQ(dwg_StyleUpdate(slot, &r), 1);
       },
       dwgx__ConvertStyleTable, [&] { return style()->font; }, 2},
      {"big-font file", t50, [] {}, [] { return MSG_ID(0); }, [&] { return style()->bigfont; }, 0},
      {"external-reference path", t200,
       [&] { block_entity([&](dwg_BlockData *d) { strcpy(d->path, t200.c_str()); }); },
       dwgx__ConvertBlocks, [&] { return door()->xref; }, 1},
      {"group description", t60,
       [&] {
         dwg_ObjectRewind(slot);
         for (uint32_t k; (k = dwg_ObjectKind(slot)) != 0;) {
           dwg_GroupRecord r;
           if (k != DWG_OBJ_GROUP) {
             dwg_OtherObjectRecord o;
             dwg_OtherObjectNext(slot, &o);
             continue;
           }
           ASSERT_EQ(dwg_GroupNext(slot, &r), 1);
           strcpy(r.description, t60.c_str());
           ASSERT_EQ(dwg_GroupUpdate(slot, &r), 1);
         }
         dwg_ObjectRewind(slot);
         while (dwg_ObjectKind(slot) != DWG_OBJ_GROUP) {
           dwg_OtherObjectRecord o;
           dwg_OtherObjectNext(slot, &o);
         }
       },
       dwgx__ConvertGroups, [&] { return group()->description; }, 1},
      {"group name", t60, [] {}, [] { return MSG_ID(0); }, [&] { return group()->name; }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    msg_ResetCounts();
    c.lengthen();
    ASSERT_EQ(c.convert(), 0);
    EXPECT_EQ(std::string(c.field()), c.text.substr(0, 31));
    EXPECT_EQ(msg_MessageCount(DWGR_TEXT_CUT), c.warnings);
  }
}

// A library text cut to the field the load gives it: at the end of the
// last character that fits, and without a character the library's own
// cut (which knows no characters) left begun at the end of its field.
// Before, the cut fell on the field's last byte: "\U+041", a lone lead
// byte of UTF-8, "\U+04" as the library left it.
TEST_F(Rtab, ALibraryTextIsCutAtACharactersEnd)
{
  const std::string x25(25, 'X'), x24(24, 'X'), y30(30, 'Y'), x27(27, 'X');
  const struct {
    const char *what;
    std::string text;
    size_t width, size;   // the library's field, the database's
    std::string kept;
  } rows[] = {
      {"an escape across the field's end", x25 + "\\U+0414", 33, 32, x25},
      {"a two-byte escape across the field's end", x24 + "\\M+18140", 33, 32, x24},
      {"UTF-8 across the field's end", y30 + "\xc3\xa9", 33, 32, y30},
      {"an escape the library's field ends inside", x27 + "\\U+04", 33, 64, x27},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    char field[64];
    memset(field, 'q', sizeof field);
    dwgx__TakeText(field, r.size, r.text.c_str(), r.width, "name", "LTYPE entry", nullptr);
    // The field zero-filled behind the text.
    EXPECT_EQ(std::string(field, r.size), r.kept + std::string(r.size - r.kept.size(), '\0'));
  }
}

// A release-13 drawing the library writes: blocks, layers and UCS whose
// names agree in their first 31 characters and differ in the 32nd; block
// k holds a LINE to (0, k + 1) and is placed at (k, 0); a LINE on each
// layer (the second frozen) ends at x = 10 + its layer's number; and a
// line type named with an escape across the 31st character, which a
// third LINE, ending at x = 20, draws with.
std::string LongNamesDrawing(const std::string &path, const std::vector<std::string> &blocks,
                             const std::vector<std::string> &layers, const std::vector<std::string> &ucs,
                             const std::string &ltype)
{
  return SavedR13(path, [&](DwgdBuilder &b) {
    PlaceBlocks(b, blocks);
    for (size_t k = 0; k < layers.size(); k++) {
      dwg_LayerRecord r;
      dwg_LayerDefaults(b.slot, &r);
      snprintf(r.name, sizeof r.name, "%s", layers[k].c_str());
      r.colour = (int16_t)(k + 1);
      if (k == 1) r.flags |= 1;  // frozen
      r.handle = b.Next();
      EXPECT_EQ(dwg_LayerAdd(b.slot, &r), 1);
      b.Begin(DWG_LINE);
      b.eh.layer = r.handle;
      b.ed.line.end[0] = 10.0 + (double)k;
      b.Add(b.Model());
    }
    for (size_t k = 0; k < ucs.size(); k++) {
      dwg_UcsRecord r;
      dwg_UcsDefaults(&r);
      snprintf(r.name, sizeof r.name, "%s", ucs[k].c_str());
      r.origin[0] = (double)k + 1;
      r.handle = b.Next();
      EXPECT_EQ(dwg_UcsAdd(b.slot, &r), 1);
    }
    const dwg_Handle lt = b.Ltype(ltype.c_str(), {});
    b.Begin(DWG_LINE);
    b.eh.linetype = lt;
    b.ed.line.end[0] = 20.0;
    b.Add(b.Model());
  });
}

// Two names that agree in what a name field holds are two blocks, two
// layers, two UCS: the later is kept apart under its cut with a made-up
// suffix, as the DXF reader keeps it, and every record that names it finds
// it there -- each INSERT its own block, the LINE of the frozen layer its
// own entry; the later is told with both names, and none as defined
// again.  Before, the second of each bore the first's name: its INSERT
// placed the first block, the frozen layer's LINE named the shown layer,
// and each was told only as defined again.
TEST_F(Rtab, NamesThatAgreeInWhatAFieldHoldsStayApart)
{
  const std::string a31(31, 'A'), l31(31, 'L'), u31(31, 'U'), x25(25, 'X');
  const std::vector<std::string> blocks = {a31 + "1", a31 + "2"}, layers = {l31 + "S", l31 + "H"},
                                 ucs = {u31 + "1", u31 + "2"};
  const std::string path = Path("long13.dwg");
  ASSERT_FALSE(LongNamesDrawing(path, blocks, layers, ucs, x25 + "\\U+0414").empty());
  MakeModel(&lhb, 13, TXL_FORMAT_DWG, &load);
  g_handed.clear();
  msg_ResetCounts();
  testing::internal::CaptureStderr();
  ASSERT_EQ(dwgx_ReadFile(0, path.c_str(), nullptr, Collect), 0);
  const std::string out = Squeezed(testing::internal::GetCapturedStderr());
  EXPECT_EQ(out.find("DEFINED_AGAIN"), std::string::npos) << out;
  const std::string kept[] = {std::string(29, 'A') + "~2", std::string(29, 'L') + "~2",
                              std::string(29, 'U') + "~2"};
  const char *what[] = {"block", "layer", "UCS"};
  const std::vector<std::string> *written[] = {&blocks, &layers, &ucs};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(what[i]);
    const std::string said = "names the " + std::string(what[i]) + " '" + (*written[i])[1] + "', which agrees with '" +
                             (*written[i])[0] + "' in the 31 characters a name holds here; it is kept apart as '" +
                             kept[i] + "'.";
    EXPECT_NE(out.find(Squeezed(said)), std::string::npos) << said << "\n" << out;
  }
  // Each block under a name of its own, each INSERT placing the block
  // written for it.
  std::map<std::string, MDA_PTR> by_name;
  for (MDA_PTR p : Handed(TXL_RT_BLOCK)) by_name[Rec<txl_BlockRec>(p)->name] = p;
  ASSERT_TRUE(by_name.count(a31) && by_name.count(kept[0])) << out;
  const std::vector<MDA_PTR> inserts = Handed(TXL_RT(TXL_FAM_INSERT, 0));
  ASSERT_EQ(inserts.size(), 2u);
  for (MDA_PTR p : inserts) {
    const txl_InsertRec *in = Rec<txl_InsertRec>(p);
    const int k = (int)in->insert[0];
    SCOPED_TRACE(k);
    const MDA_PTR block = by_name[k == 0 ? a31 : kept[0]];
    EXPECT_EQ(in->block_ptr, block);
    EXPECT_STREQ(in->block, Rec<txl_BlockRec>(block)->name);
    const txl_BlockRec *held = Rec<txl_BlockRec>(block);
    ASSERT_EQ(held->entity_count, 1);
    EXPECT_EQ(Rec<txl_LineRec>(held->entities[0])->end[1], (double)k + 1);
  }
  // Each layer an entry of its own, each LINE naming its own.
  std::map<std::string, MDA_PTR> layer_of;
  for (MDA_PTR p : Handed(TXL_RT_ENTRY(TXL_TBL_LAYER))) layer_of[Rec<txl_EntryPrefix>(p)->name] = p;
  ASSERT_TRUE(layer_of.count(l31) && layer_of.count(kept[1])) << out;
  EXPECT_EQ(Rec<txl_LayerEntry>(layer_of[kept[1]])->flags & 1, 1);
  std::map<std::string, MDA_PTR> ucs_of;
  for (MDA_PTR p : Handed(TXL_RT_ENTRY(TXL_TBL_UCS))) ucs_of[Rec<txl_EntryPrefix>(p)->name] = p;
  ASSERT_TRUE(ucs_of.count(u31) && ucs_of.count(kept[2])) << out;
  EXPECT_EQ(Rec<txl_UcsEntry>(ucs_of[kept[2]])->origin[0], 2.0);
  int lines = 0;
  for (MDA_PTR p : Handed(TXL_RT(TXL_FAM_LINE, 0))) {
    const txl_LineRec *l = Rec<txl_LineRec>(p);
    if (l->p.eh.inblock) continue;
    lines++;
    if (l->end[0] == 20.0) {
      // The line type's name cut before its escape, not inside it.
      EXPECT_EQ(std::string(l->p.eh.ltype), x25);
      continue;
    }
    const std::string layer = l->end[0] == 10.0 ? l31 : kept[1];
    EXPECT_EQ(std::string(l->p.eh.layer), layer) << l->end[0];
    EXPECT_EQ(l->p.eh.layer_ptr, layer_of[layer]) << l->end[0];
  }
  EXPECT_EQ(lines, 3);
}

// ---- Blocks ----------------------------------------------------------------------

TEST_F(Rtab, AnOpenedDrawingEndsWithTheTwoSpaceBlocks)
{
  MakeDwg(13);
  BasicTables();
  Block("DOOR", {Line(kO, kX)});
  Block("WINDOW", {Line(kO, kX)});
  StartLoad();
  std::vector<dwg_BlockRecord> blocks = Blocks();
  ASSERT_GE(blocks.size(), 4u);
  const dwg_SideRecord *side = dwg_SideRecords[dwgx_Load.slot];
  EXPECT_TRUE(SameHandle(blocks[blocks.size() - 2].handle, side->model_space) ||
              SameHandle(blocks[blocks.size() - 2].handle, side->paper_space));
  EXPECT_TRUE(SameHandle(blocks.back().handle, side->model_space) ||
              SameHandle(blocks.back().handle, side->paper_space));
}

TEST_P(RtabTables, BlocksAreConvertedWithTheirMembersAndNamedApart)
{
  MakeDwg(GetParam());
  BasicTables();
  // Two anonymous blocks of one library name, a named one between them.
  MDA_PTR a = Block("*U", {Line(kO, kX)});
  Block("DOOR", {Line(kO, kX), Line(kX, kO)});
  MDA_PTR b = Block("*U", {Line(kO, kX)});
  (void)a, (void)b;
  StartLoad();
  // A reference to a member's handle made before the block is converted.
  std::vector<dwg_BlockRecord> lib = Blocks();
  dwg_Handle member{};
  for (const dwg_BlockRecord &r : lib)
    if (strcmp(r.name, "DOOR") == 0) {
      std::vector<DwgEntity> list = BlockEntities(r.handle);
      for (const DwgEntity &e : list)
        if (e.h.kind == DWG_LINE) member = e.h.handle;
    }
  MDA_PTR early = MDA_NULL_PTR;
  ASSERT_EQ(dwgx__HandleToPointer(&member, &early), 0);
  ASSERT_EQ(dwgx__ConvertBlocks(), 0);

  std::vector<MDA_PTR> blocks = Handed(TXL_RT_BLOCK);
  ASSERT_EQ(blocks.size(), 3u);   // the space blocks are the entities step's
  std::vector<std::string> names;
  for (MDA_PTR p : blocks) names.push_back(Rec<txl_BlockRec>(p)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"*U0", "DOOR", "*U2"}));
  // The library's anonymous name is no second name of a renamed block:
  // the DXF reader leaves it empty too, and the input direction files the
  // second name as the name of the block's detail.
  std::vector<std::string> second;
  for (MDA_PTR p : blocks) second.push_back(Rec<txl_BlockRec>(p)->name2);
  EXPECT_EQ(second, (std::vector<std::string>{"", "DOOR", ""}));
  bool lines = dwgx__ConverterOf(DWG_LINE) != nullptr;
  for (MDA_PTR p : blocks) {
    auto *k = Rec<txl_BlockRec>(p);
    // Only records have slots: a kind without its converter takes none.
    int want = lines ? (strcmp(k->name, "DOOR") == 0 ? 2 : 1) : 0;
    EXPECT_EQ(k->entity_count, want) << k->name;
    for (int32_t i = 0; i < k->entity_count; i++) {
      ASSERT_FALSE(MDA_PTR_IS_NULL(k->entities[i]));
      EXPECT_EQ(Rec<txl_EntityPrefix>(k->entities[i])->eh.inblock, 1);
    }
    EXPECT_EQ(k->p.eh.inblock, 0);
  }
  if (lines) {
    // The reserved pointer is the member's record, listed by its block.
    auto *door = Rec<txl_BlockRec>(blocks[1]);
    EXPECT_TRUE(door->entities[0] == early || door->entities[1] == early);
    EXPECT_EQ(dwgx__ReservedPointerOf(&member), MDA_NULL_PTR);
  } else {
    EXPECT_EQ(msg_MessageCount(DWGR_UNKNOWN_ENTITY) + msg_MessageCount(DWGR_NOT_CONVERTED), 0)
        << "passed-over kinds are reported at the end of the steps";
  }
  // The block map knows each block by its handle, under its new name.
  for (MDA_PTR p : blocks) {
    auto *k = Rec<txl_BlockRec>(p);
    dwgx_BlockEntry key = {};
    snprintf(key.key, sizeof key.key, "%.19s", k->p.handle);
    auto *e = (dwgx_BlockEntry *)otm_Find(OTM_QUIET, dwgx_Load.blocks, &key);
    ASSERT_NE(e, nullptr) << k->name;
    EXPECT_EQ(e->block, p);
    EXPECT_STREQ(e->name, k->name);
  }
}

// A DIMENSION looks its own block up, which moves the library's cursor
// of BLOCK records: the block after it still converts, and the block the
// DIMENSION is in keeps its later members.
TEST_P(RtabTables, ADimensionInsideABlockLeavesTheWalkWhereItWas)
{
  if (!dwgx__ConverterOf(DWG_DIMENSION) || !dwgx__ConverterOf(DWG_LINE))
    GTEST_SKIP() << "the DIMENSION and LINE converters are not in the load yet";
  MakeDwg(GetParam());
  BasicTables();
  Block("*D1", {Line(kO, kX)}, {}, 1);
  MDA_PTR p;
  txl_DimensionRec *d = (txl_DimensionRec *)New(TXL_RT(TXL_FAM_DIMENSION, 0), &p);
  Name(d->block, "*D1");
  d->text_mid[0] = 2;
  Done(p);
  Block("FRAME", {p, Line(kX, kO)});
  Block("LAST", {Line(kO, kX)});
  StartLoad();
  ASSERT_EQ(dwgx__ConvertBlocks(), 0);
  std::vector<std::string> names;
  std::vector<int32_t> counts;
  for (MDA_PTR b : Handed(TXL_RT_BLOCK)) {
    names.push_back(Rec<txl_BlockRec>(b)->name);
    counts.push_back(Rec<txl_BlockRec>(b)->entity_count);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"*D0", "FRAME", "LAST"}));
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 1}));
}

// ---- Objects ---------------------------------------------------------------------

// A stream of the items written by put.
template <class T, class Put>
dwg_StreamData *Stream(const std::vector<T> &items, Put put)
{
  dwg_StreamData *d = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(d);
  for (const T &t : items) EXPECT_EQ(put(s, &t), 1);
  EXPECT_EQ(dwg_StreamCloseWrite(s), 1);
  return d;
}

TEST_F(Rtab, MultilineStyleElementsFindTheirLineTypesByIndex)
{
  MakeDwg(13);
  Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", "Solid line"), LtypeEntry("HIDDEN", "Hidden")});
  StartLoad();
  ASSERT_EQ(dwgx__ConvertLtypeTable(), 0);
  std::vector<MDA_PTR> ltypes = Entries(TXL_TBL_LTYPE);
  ASSERT_GE(ltypes.size(), 3u);
  int16_t last = (int16_t)(ltypes.size() - 1);
  struct Case {
    int16_t index;
    MDA_PTR ptr;
    std::string name;
  };
  auto name_of = [&](MDA_PTR p) { return std::string(Rec<txl_EntryPrefix>(p)->name); };
  const std::vector<Case> cases = {
      {-1, MDA_NULL_PTR, "BYLAYER"},
      {0, ltypes[0], name_of(ltypes[0])},
      {last, ltypes[last], name_of(ltypes[last])},
      {(int16_t)(last + 1), MDA_NULL_PTR, "BYLAYER"},
      {DWG_LTYPE_INDEX_BYBLOCK, MDA_NULL_PTR, "BYBLOCK"},
  };
  std::vector<dwg_MlineStyleElement> els;
  for (size_t i = 0; i < cases.size(); i++) {
    dwg_MlineStyleElement x = {};
    x.colour = (int16_t)(i == 1 ? -5 : (int)i);
    x.linetype = cases[i].index;
    x.offset = 0.5 * (double)i;
    els.push_back(x);
  }
  dwg_MlineStyleRecord r;
  dwg_MlineStyleDefaults(&r);
  strcpy(r.name, "WALL");
  strcpy(r.description, std::string(60, 'd').c_str());
  r.start_angle = M_PI / 2, r.end_angle = M_PI / 4;
  r.fill_colour = 256;
  r.element_count = (uint8_t)els.size();
  r.elements = Stream(els, dwg_WriteMlineStyleElement);
  dwg_NextHandle(dwgx_Load.slot, &r.handle);
  ASSERT_EQ(dwg_MlineStyleAdd(dwgx_Load.slot, &r), 1);
  dwg_ObjectRewind(dwgx_Load.slot);
  for (uint32_t k; (k = dwg_ObjectKind(dwgx_Load.slot)) != 0;) {
    if (k == DWG_OBJ_MLINESTYLE) ASSERT_EQ(dwgx__ConvertMlineStyles(), 0);
    else {
      dwg_OtherObjectRecord o;
      dwg_OtherObjectNext(dwgx_Load.slot, &o);
    }
  }
  txl_MlineStyleRec *m = nullptr;
  for (MDA_PTR p : Handed(TXL_RT_MLINESTYLE))
    if (strcmp(Rec<txl_MlineStyleRec>(p)->name, "WALL") == 0) m = Rec<txl_MlineStyleRec>(p);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::string(m->description), std::string(31, 'd'));
  EXPECT_GE(msg_MessageCount(DWGR_TEXT_CUT), 1);
  EXPECT_NEAR(m->start_angle, 90, 1e-12);
  EXPECT_NEAR(m->end_angle, 45, 1e-12);
  EXPECT_EQ(m->fill_colour, 256);
  ASSERT_EQ(m->element_count, (int32_t)cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].index);
    EXPECT_EQ(m->elements[i].ltype_ptr, cases[i].ptr);
    EXPECT_EQ(std::string(m->elements[i].ltype), cases[i].name);
    EXPECT_EQ(m->elements[i].offset, 0.5 * (double)i);
    EXPECT_EQ(m->elements[i].colour, i == 1 ? -5 : (int)i);
  }
}

TEST_F(Rtab, AGroupKeepsItsDescriptionAndItsMembers)
{
  MakeDwg(13);
  BasicTables();
  MDA_PTR l1 = Line(kO, kX), l2 = Line(kX, kO);
  MDA_PTR g;
  txl_GroupRec *gr = (txl_GroupRec *)New(TXL_RT_GROUP, &g);
  strcpy(gr->description, "Doors of floor 1");
  gr->selectable = 1;
  gr->member_count = 2;
  ASSERT_EQ(mda_AllocMemory(0, gr, 2 * sizeof(MDA_PTR), &gr->members), 0);
  gr->members[0] = l1, gr->members[1] = l2;
  Done(g);
  StartLoad();
  dwg_Handle h1 = HandleOf(l1), h2 = HandleOf(l2);
  MDA_PTR p1, p2;
  ASSERT_EQ(dwgx__HandleToPointer(&h1, &p1), 0);
  ASSERT_EQ(dwgx__HandleToPointer(&h2, &p2), 0);
  dwg_Handle first_dictionary{};
  dwg_ObjectRewind(dwgx_Load.slot);
  if (dwg_ObjectKind(dwgx_Load.slot) == DWG_OBJ_DICTIONARY) {
    dwg_DictionaryRecord d;
    dwg_DictionaryNext(dwgx_Load.slot, &d);
    first_dictionary = d.handle;
  }
  dwg_ObjectRewind(dwgx_Load.slot);
  bool root = true;
  for (uint32_t k; (k = dwg_ObjectKind(dwgx_Load.slot)) != 0;) {
    MSG_ID st = 0;
    if (k == DWG_OBJ_GROUP) st = dwgx__ConvertGroups();
    else if (k == DWG_OBJ_DICTIONARY) {
      st = root ? dwgx__ConvertRootDictionary() : dwgx__ConvertDictionaries();
      root = false;
    }
    else if (k == DWG_OBJ_MLINESTYLE) st = dwgx__ConvertMlineStyles();
    else {
      dwg_OtherObjectRecord o;
      dwg_OtherObjectNext(dwgx_Load.slot, &o);
    }
    ASSERT_EQ(st, 0);
  }
  std::vector<MDA_PTR> groups = Handed(TXL_RT_GROUP);
  ASSERT_EQ(groups.size(), 1u);
  auto *r = Rec<txl_GroupRec>(groups[0]);
  EXPECT_STREQ(r->description, "Doors of floor 1");
  EXPECT_STREQ(r->name, "Doors of floor 1");
  EXPECT_EQ(r->selectable, 1);
  ASSERT_EQ(r->member_count, 2);
  EXPECT_EQ(r->members[0], p1);
  EXPECT_EQ(r->members[1], p2);
  // The drawing's first dictionary is its root (a drawing made in memory
  // has no handle of it in its side record: its own handle); its entries
  // name the later dictionaries.
  std::vector<MDA_PTR> roots = Handed(TXL_RT_ROOTDICT);
  ASSERT_EQ(roots.size(), 1u);
  auto *root_rec = Rec<txl_DictionaryRec>(roots[0]);
  char text[DWG_HEX_SIZE];
  EXPECT_TRUE(dwg_HandleIsNull(&dwg_SideRecords[dwgx_Load.slot]->dictionaries[2]));
  dwg_HandleToHex(&first_dictionary, text);
  EXPECT_STREQ(root_rec->p.handle, text);
  std::vector<MDA_PTR> others = Handed(TXL_RT_DICTIONARY);
  ASSERT_FALSE(others.empty());
  for (MDA_PTR p : others) {
    bool named = false;
    for (int32_t i = 0; i < root_rec->entry_count; i++) named |= root_rec->entries.root[i].ptr == p;
    EXPECT_TRUE(named) << Rec<txl_DictionaryRec>(p)->p.handle;
  }
}

// Counts of a file that its streams do not bear out: nothing is sized by
// the count, what the stream holds is kept, the shortfall is reported; a
// group's members and a dictionary's entries alike.
TEST_F(Rtab, ACountBeyondItsStreamKeepsWhatTheStreamHolds)
{
  MakeDwg(13);
  BasicTables();
  StartLoad();
  dwg_Slot slot = dwgx_Load.slot;
  dwg_Handle a, b;
  dwg_NextHandle(slot, &a);
  dwg_NextHandle(slot, &b);
  std::vector<dwg_Handle> two = {a, b};
  std::vector<dwg_DictionaryEntry> entries(2);
  strcpy(entries[0].name, "A"), strcpy(entries[1].name, "B");
  entries[0].handle = a, entries[1].handle = b;
  struct Case {
    const char *what;
    uint32_t count;
    int32_t kept;
    int warnings;
  };
  const Case cases[] = {
      {"the count the stream holds", 2, 2, 0},
      {"a count of 1 of 2", 1, 1, 0},
      {"a count far beyond the stream", 0x7FFFFFFFu, 2, 1},
  };
  for (bool dictionary : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(dictionary ? "dictionary: " : "group: ") + c.what);
      msg_ResetCounts();
      g_handed.clear();
      dwg_Handle own;
      dwg_NextHandle(slot, &own);
      if (dictionary) {
        dwg_DictionaryRecord r;
        memset(&r, 0, sizeof r);
        r.handle = own;
        r.entry_count = (int16_t)(c.count < 0x7FFF ? c.count : 0x7FFF);   // its widest count
        r.entries = Stream(entries, dwg_WriteDictionaryEntry);
        ASSERT_EQ(dwg_DictionaryAdd(slot, &r), 1);
      } else {
        dwg_GroupRecord r;
        memset(&r, 0, sizeof r);
        strcpy(r.description, "G");
        r.handle = own;
        r.member_count = c.count;
        r.members = Stream(two, dwg_WriteGroupHandle);
        ASSERT_EQ(dwg_GroupAdd(slot, &r), 1);
      }
      dwg_ObjectRewind(slot);
      for (uint32_t k; (k = dwg_ObjectKind(slot)) != 0;) {
        if (k == DWG_OBJ_GROUP) {
          ASSERT_EQ(dwgx__ConvertGroups(), 0);
        } else if (k == DWG_OBJ_DICTIONARY) {
          ASSERT_EQ(dwgx__ConvertDictionaries(), 0);
        } else {
          dwg_OtherObjectRecord o;
          dwg_OtherObjectNext(slot, &o);
        }
      }
      char text[DWG_HEX_SIZE];
      dwg_HandleToHex(&own, text);
      int32_t kept = -1;
      for (MDA_PTR p : Handed(dictionary ? TXL_RT_DICTIONARY : TXL_RT_GROUP)) {
        if (strcmp(Rec<txl_ObjectPrefix>(p)->handle, text) != 0) continue;
        kept = dictionary ? Rec<txl_DictionaryRec>(p)->entry_count : Rec<txl_GroupRec>(p)->member_count;
        if (dictionary && kept == 2) {
          EXPECT_STREQ(Rec<txl_DictionaryRec>(p)->entries.other[1].name, "B");
        }
      }
      EXPECT_EQ(kept, c.kept);
      EXPECT_EQ(msg_MessageCount(DWGR_LIST_SHORT), c.warnings);
      ASSERT_EQ(dwg_ObjectDelete(slot, &own), 1);
    }
  }
}

}  // namespace

/*
** The translation of chains over small stores built through the
** model-access layer: one model, three models into one file, a parent with
** overlay members, models and elements that fail, and the save at the end.
** A test handler for 2D lines stands in for the line output: it reads the
** element, decodes its attributes and makes one LINE by the policy.
*/
#include "out_fixture.h"

#include <fstream>

namespace {

/* What the test save hook saw. */
struct SaveCall {
  // Kept so that a test can ask after the run whether this drawing model still exists.
  int model;
  std::string path;
  // Only entities of the line family are counted, so a point or a member header does not change
  // this number.
  int entities;
};
std::vector<SaveCall> g_saves;
// LineSave hands this back as the result of the save; SetUp puts it back to 0 so that one test's
// failure does not reach the next.
MSG_ID g_save_status = 0;

// The copy comes from malloc, which is why FreeChain gives it back with free and not delete.
char *Dup(const std::string &s) { return strdup(s.c_str()); }

// Fills with blanks up to n characters and cuts a longer string to n; with n = 20, "ONE" gets 17
// blanks behind it.
std::string Pad(const std::string &s, size_t n)
{
  std::string r = s;
  r.resize(n, ' ');
  return r;
}

struct ChainMade {
  std::string layer;
  int32_t colour;
  std::string ltype;
};
// Filled when the drawing is saved, not when a line is made, and cleared by each save; it holds
// the lines of the last save alone.
std::vector<ChainMade> g_lines;
// Gets one value for each line element that passes the read and the part checks, in the order of
// translation.
std::vector<float> g_inverse;

// Copies the strings into g_lines while the record is locked, because the record is not to be used
// after the unlock. It returns 0 for an entity it skips or cannot lock as well, so such an entity
// shows up as a lower count.
int CollectLine(MDA_PTR p)
{
  int family = 0, member = 0;
  mda_GetPtrType(p, &family, &member);
  if (family != TXL_FAM_LINE) return 0;
  void *rec = nullptr;
  if (mda_LockEntity(0, p, &rec) == 0) {
    txl_LineRec *l = (txl_LineRec *)rec;
    g_lines.push_back({l->p.eh.layer, l->p.eh.colour, l->p.eh.ltype});
    mda_UnlockEntity(0, p);
  }
  return 0;
}

// Takes the place of the real save, so no file is written. It walks the finished drawing model,
// which still exists at this point, and notes what a reader of the file would have found.
MSG_ID LineSave(uint32_t flags, int model, const char *path, int32_t extra)
{
  EXPECT_EQ(flags, 4u);
  EXPECT_EQ(extra, 0);
  g_lines.clear();
  mda_ForEachEntity(0, model, CollectLine);
  g_saves.push_back({model, path, (int)g_lines.size()});
  return g_save_status;
}

// Answers through status: a failed read passes on its own code, and a missing attribute or
// geometry block gives TXLO_ST_ACCESS, which the dispatch reports before it goes on to the next
// element.
void LineHandler(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  int32_t data[ZV_MAX_ELEMENT_WORDS];
  // Drops records left over from an earlier element; without this the take at the end would hand
  // them over again as part of this line.
  txlo_MadeRecords.count = 0;
  *status = txlo_ReadElement(*space, *element, 200, data);
  if (*status) return;
  // The parts are zero-based offsets into data, negative when the block is missing or out of
  // range. They must be tested before they are used as an index.
  int32_t at = txlo_ElementPart(data, 1, 8), geo = txlo_ElementPart(data, 2, 4);
  if (at < 0 || geo < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_Attributes a;
  txlo_ReadPenAttributes(1, at, data, &a, status);
  txlo_EntityLayer(a.line_style, a.pen, txlo_HeaderLayer);
  txlo_EntityLineType(a.line_style, txlo_HeaderLineType);
  txlo_EntityColor(a.pen, &txlo_HeaderColour);
  float f[4];
  // The geometry words hold the bits of four floats, x and y of the start and then of the end, so
  // they are copied as bytes and not converted as integers.
  memcpy(f, data + geo, sizeof f);
  double s[3] = {f[0], f[1], 0}, e[3] = {f[2], f[3], 0};
  g_inverse.push_back(txlo_Context.view.inverse);
  txlo_AddMemberLine(s, e, status);
  if (*status == 0) txlo_TakeMadeRecords(records, status);
}

class Chains : public Out {
protected:
  // The base fixture is set up first and torn down last, so the hook and the handler are in place
  // only while its environment exists.
  void SetUp() override {
    Out::SetUp();
    txl_SetDrawingFileOps(nullptr, LineSave);
    g_saves.clear();
    g_save_status = 0;
    txlo_SetHandler(200, LineHandler);
    g_lines.clear();
    g_inverse.clear();
  }
  void TearDown() override {
    txlo_SetHandler(200, nullptr);
    txl_SetDrawingFileOps(nullptr, nullptr);
    FreeChain();
    Out::TearDown();
  }
  // Owned by the fixture and freed in TearDown. Chain overwrites it without freeing, so a test
  // that builds a second chain calls FreeChain first.
  txlo_ChainEntry *chain = nullptr;
  /* A chain of entries (model names) naming one output file. */
  void Chain(const std::vector<std::string> &models, const char *file = "OUT.DXF") {
    txlo_ChainEntry *head = nullptr, *prev = nullptr;
    for (const std::string &m : models) {
      // The zeroed memory gives the last entry its null next, which ends the chain.
      txlo_ChainEntry *e = (txlo_ChainEntry *)calloc(1, sizeof(txlo_ChainEntry));
      e->drive = Dup("A");
      e->group = Dup("GRP ");
      e->user = Dup("USER  ");
      e->file = Dup(file);
      e->model = Dup(Pad(m, 20));
      if (prev) prev->next = e;
      else head = e;
      prev = e;
    }
    chain = head;
  }
  void FreeChain() {
    while (chain) {
      // Read before the entry is freed, since the link is part of the memory given back.
      txlo_ChainEntry *next = (txlo_ChainEntry *)chain->next;
      free((char *)chain->drive);
      free((char *)chain->group);
      free((char *)chain->user);
      free((char *)chain->file);
      free((char *)chain->model);
      free(chain);
      chain = next;
    }
  }
  /* Runs the chain capturing standard output and standard error. */
  MSG_ID RunCaptured() {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A value other than 0, so that a result of 0 proves the chain set the status itself.
    MSG_ID st = 7;
    txlo_TranslateChain(chain, &st);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return st;
  }
  /* A model with view A holding n lines of pen 1 and one point. */
  void Model(const char *name, int n = 1, float scale = 1.0f) {
    // A failed ASSERT leaves only this helper, not the test that called it; the test runs on and
    // fails again at its own checks.
    ASSERT_EQ(Create(name), 0);
    View(1, "A ", scale);
    for (int i = 0; i < n; i++) Line(0, (float)i, 10, (float)i);
    Point(5, 5);
    ASSERT_EQ(File(name), 0);
  }
  /* Model PARENT with the given overlay members, each a model as above. */
  void Parent(const std::vector<std::string> &members) {
    // The members are filed before the parent is created, so their models exist when they are
    // attached by name.
    for (const std::string &m : members) Model(m.c_str());
    ASSERT_EQ(Create("PARENT"), 0);
    int32_t el = 0;
    for (size_t k = 0; k < members.size(); k++)
      ASSERT_EQ(zvacc_AttachOverlay(1, (int32_t)k + 1, members[k].c_str(), 1, 1, 1, 3, 1, &el), 0);
    ASSERT_EQ(File("PARENT"), 0);
  }
  std::vector<std::string> Layers() {
    std::vector<std::string> v;
    for (const ChainMade &m : g_lines) v.push_back(m.layer);
    return v;
  }
};

TEST_F(Chains, OneModelIntoOneFile) {
  // Two lines and a point go in, and two entities are expected: the point is not a line and is not
  // counted.
  Model("ONE", 2);
  Chain({"ONE"});
  EXPECT_EQ(RunCaptured(), 0) << err;
  ASSERT_EQ(g_saves.size(), 1u);
  EXPECT_EQ(g_saves[0].path, out_dir + "/OUT.DXF");
  EXPECT_EQ(g_saves[0].entities, 2);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"A", "A"}));
  EXPECT_EQ(g_lines[0].colour, 3);
  EXPECT_EQ(g_lines[0].ltype, "CONTINUOUS");
  EXPECT_EQ(Count(out, "Reading the KAVRO model GRP , USER  , ONE"), 1) << out;
  EXPECT_EQ(Count(out, "View A is being translated ..."), 1) << out;
  EXPECT_EQ(Count(out, "is being formatted"), 1) << out;
  EXPECT_EQ(err, "");
  /* The drawing database and the scratch model are gone. */
  EXPECT_EQ(txlo_Context.drawing_model, 0);
  MDA_MODEL_INFO info;
  EXPECT_NE(mda_GetModelInfo(g_saves[0].model, &info), 0);
}

TEST_F(Chains, ThreeModelsIntoOneFileWithUniqueLayerNames) {
  Model("ONE");
  Model("TWO");
  Model("THREE");
  txl_Options.unique_layer_names = 1;
  Chain({"ONE", "TWO", "THREE"});
  EXPECT_EQ(RunCaptured(), 0) << err;
  ASSERT_EQ(g_saves.size(), 1u);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"A_001", "A_002", "A_003"}));
  EXPECT_EQ(Count(out, "Reading the KAVRO model"), 3);
  /* The LAYER table was built from the layer-name set, which a single
  ** output file then no longer needs. */
  EXPECT_EQ(txlo_LayerNames, nullptr);
}

// With layers by overlay the member's name becomes the layer, its blank turned into an underscore,
// and no number is added even though unique names are on. The view's own layer name still carries
// the counter, A_003 after the third member. The parent itself adds nothing to the counter.
TEST_F(Chains, ParentWithOverlayMembersByOverlay) {
  Parent({"MEMBER ONE", "MEMBER TWO", "MEMBER THREE"});

  txl_Options.layer_method = TXL_LAYER_BYOVERLAY;
  txl_Options.unique_layer_names = 1;
  Chain({"PARENT"});
  EXPECT_EQ(RunCaptured(), 0) << err;
  ASSERT_EQ(g_saves.size(), 1u);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"MEMBER_ONE", "MEMBER_TWO", "MEMBER_THREE"}));
  EXPECT_EQ(Count(out, "Reading the KAVRO model"), 3) << out;
  EXPECT_EQ(Count(out, "MEMBER THREE"), 1) << out;
  EXPECT_EQ(txlo_Context.model_counter, 3);
  EXPECT_STREQ(txlo_Context.overlay_layers[1], "MEMBER_TWO");
  EXPECT_STREQ(txlo_Context.view_layer, "A_003");
}

TEST_F(Chains, OverlayMemberThatFailsToOpenIsSkippedNotTranslated) {
  Parent({"FIRST", "SECOND"});
  Chain({"PARENT"});
  // The injected fault strikes one call, so FIRST fails to open and SECOND is read normally.
  zvacc_InjectFault("zvacc_OpenOverlayMember", ZV_ST_INVALID);
  /* The member is named in its report; the other member is saved, and
  ** the chain's one entry has failed. */
  EXPECT_EQ(RunCaptured(), TXLO_ST_REPORTED);
  EXPECT_EQ(Count(err, "Unable to open the following KAVRO model."), 1) << err;
  EXPECT_EQ(Count(err, "Model ID - FIRST"), 1) << err;
  EXPECT_EQ(Count(out, "Reading the KAVRO model"), 1) << out;
  ASSERT_EQ(g_saves.size(), 1u);
  EXPECT_EQ(g_saves[0].entities, 1);
  EXPECT_EQ(txlo_Context.failed_entries, 1);
}

TEST_F(Chains, ParentWhoseMembersAllFailSavesNothing) {
  Parent({"FIRST", "SECOND"});
  /* Both member files cut short. */
  for (const char *m : {"FIRST", "SECOND"})
    fs::resize_file(root / "store/A/GRP/USER" / (std::string(m) + ".kvm"), 40);
  Chain({"PARENT"});
  EXPECT_EQ(RunCaptured(), TXLO_ST_REPORTED);
  EXPECT_EQ(Count(err, "Model ID - FIRST"), 1) << err;
  EXPECT_EQ(Count(err, "Model ID - SECOND"), 1) << err;
  EXPECT_EQ(Count(err, "the file is not written."), 1) << err;
  EXPECT_TRUE(g_saves.empty());
  // Two members failed but the count is 1, because it counts entries of the chain and the parent
  // is a single entry.
  EXPECT_EQ(txlo_Context.failed_entries, 1);
}

TEST_F(Chains, ModelThatFailsToOpenIsReportedAndSkipped) {
  Model("TWO");
  Chain({"MISSING", "TWO"});
  EXPECT_EQ(RunCaptured(), TXLO_ST_REPORTED);
  EXPECT_EQ(txlo_Context.failed_entries, 1);
  // The model name is printed with its padding to 20 characters, so the blanks before the comma
  // are part of the expected text.
  EXPECT_NE(err.find("The specified model : GRP , USER  , MISSING             , was not found."),
            std::string::npos) << err;
  ASSERT_EQ(g_saves.size(), 1u);
  EXPECT_EQ(g_saves[0].entities, 1);
  EXPECT_EQ(Count(out, "Reading the KAVRO model"), 1);
}

TEST_F(Chains, ElementWhoseReadFailsIsReportedAndSkipped) {
  Model("ONE", 3);
  Chain({"ONE"});
  // The fault hits one of the three element reads. The other two lines are saved and the chain
  // still returns 0, since a lost element does not fail its model.
  zvacc_InjectFault("ZV_buget", ZV_ST_INVALID);
  EXPECT_EQ(RunCaptured(), 0);
  EXPECT_EQ(Count(err, "Entity not translated - Error accessing ACCESS data."), 1) << err;
  ASSERT_EQ(g_saves.size(), 1u);
  EXPECT_EQ(g_saves[0].entities, 2);
}

TEST_F(Chains, HiddenElementsAndPointsByTheOptions) {
  ASSERT_EQ(Create("ONE"), 0);
  View(1, "A ");
  Line(0, 0, 1, 1);
  int32_t hidden = Line(0, 0, 2, 2);
  ASSERT_EQ(ZV_busho(2, 1, hidden, 1), 0);
  Point(1, 1);
  Buf odd;
  odd.Attr(11, 0, 1);
  odd.I(2, 20);
  Add(1308, odd);
  ASSERT_EQ(File("ONE"), 0);

  // With noshow NO the hidden line is left out, giving one line; with YES both are saved. Turning
  // points on sends the point to a type without a handler, so the unsupported reports rise from
  // one, the spline dimension, to two.
  const struct { const char *noshow; int32_t points; int lines; int unsupported; } cases[] = {
      {"NO", 0, 1, 1}, {"YES", 0, 2, 1}, {"NO", 1, 1, 2}};
  for (auto c : cases) {
    // The option string is heap memory, so the old one is freed and the new one made with strdup.
    free(txl_Options.noshow);
    txl_Options.noshow = strdup(c.noshow);
    txl_Options.points = c.points;
    g_saves.clear();
    FreeChain();
    Chain({"ONE"});
    EXPECT_EQ(RunCaptured(), 0);
    ASSERT_EQ(g_saves.size(), 1u);
    EXPECT_EQ(g_saves[0].entities, c.lines) << c.noshow;
    EXPECT_EQ(Count(out, "Unsupported type."), c.unsupported) << out;
    EXPECT_EQ(Count(out, "Type - 1308   Spline Dimension entity."), 1) << out;
  }
}

TEST_F(Chains, ExistingFileIsKeptWithoutOverwrite) {
  Model("ONE");
  std::ofstream(out_dir + "/OUT.DXF") << "old";
  free(txl_Options.overwrite);
  txl_Options.overwrite = strdup("NO");
  Chain({"ONE"});
  EXPECT_EQ(RunCaptured(), TXLO_ST_REPORTED);
  EXPECT_NE(err.find("DXF file, " + out_dir + "/OUT.DXF, already exists."), std::string::npos) << err;
  EXPECT_TRUE(g_saves.empty());
  // No model was read, which shows that the check for an existing file comes before the
  // translation.
  EXPECT_EQ(Count(out, "Reading the KAVRO model"), 0);
  EXPECT_EQ(txlo_Context.failed_entries, 1);
}

TEST_F(Chains, FailedSaveIsTheChainsResult) {
  Model("ONE");
  Chain({"ONE"});
  // An arbitrary non-zero status; the chain has to return it unchanged and still drop its drawing
  // model.
  g_save_status = 0x660005;
  EXPECT_EQ(RunCaptured(), 0x660005);
  EXPECT_EQ(txlo_Context.drawing_model, 0);
}

TEST_F(Chains, ViewScaleZeroAndFailedViewReadsNeverReachARecord) {
  Model("ZERO", 1, 0.0f);
  Model("HALF", 1, 0.5f);
  txl_Options.view_scale = 0;   /* view_scale NO: the scale is applied */
  Chain({"ZERO", "HALF"});
  EXPECT_EQ(RunCaptured(), 0);
  ASSERT_EQ(g_inverse.size(), 2u);
  // A scale of 0 has no inverse, so 1.0 is used in its place; a scale of 0.5 gives 1 / 0.5 = 2.0.
  EXPECT_EQ(g_inverse[0], 1.0f);
  EXPECT_EQ(g_inverse[1], 2.0f);
  EXPECT_EQ(txlo_Context.apply_view_scale, 1);

  /* A failed view read ends the model, which fails: with nothing
  ** translated the chain saves nothing; with another model translated it
  ** saves that one. */
  for (int both = 0; both < 2; both++) {
    g_inverse.clear();
    g_saves.clear();
    FreeChain();
    Chain(both ? std::vector<std::string>{"HALF", "ZERO"} : std::vector<std::string>{"HALF"});
    // The first model in the chain, HALF in both rounds, meets the fault. In the second round ZERO
    // follows it and supplies the one line and the one save.
    zvacc_InjectFault("ZV_buview", ZV_ST_INVALID);
    EXPECT_EQ(RunCaptured(), TXLO_ST_REPORTED);
    EXPECT_NE(err.find("View numbers and View ID list"), std::string::npos) << err;
    EXPECT_EQ(txlo_Context.failed_entries, 1);
    EXPECT_EQ(g_saves.size(), both ? 1u : 0u) << both;
    EXPECT_EQ(g_inverse.size(), both ? 1u : 0u) << both;
  }
}

TEST_F(Chains, PathsAndViewNames) {
  char path[TXLO_PATH_MAX];
  EXPECT_EQ(txlo_BuildOutputPath("/abs/OUT.DXF", path), 0);
  EXPECT_STREQ(path, "/abs/OUT.DXF");
  // A path too long for the buffer gives -1 and leaves an empty string, not a shortened path.
  EXPECT_EQ(txlo_BuildOutputPath(("/" + std::string(2000, 'x')).c_str(), path), -1);
  EXPECT_STREQ(path, "");
  txlo_BuildOutputPath("OUT.DXF", path);
  EXPECT_EQ(std::string(path), out_dir + "/OUT.DXF");
  // Without the variable, relative names are placed under zelvar/dxf in the current directory.
  unsetenv("ZELVAR_DXF_DIR");
  Model("ONE");
  Chain({"ONE"});
  RunCaptured();
  txlo_BuildOutputPath("sub/OUT.DXF", path);
  EXPECT_EQ(std::string(path), fs::current_path().string() + "/zelvar/dxf/sub/OUT.DXF");

  const struct { const char *id; const char *name; } views[] = {
      {" A", "A"}, {"AB", "AB"}, {"A ", "A"}, {"  ", " "}};
  for (auto v : views) {
    // Room for a two-character view ID and the terminator. One blank is dropped on either side,
    // but an ID of two blanks keeps one, so the name is never empty.
    char name[3];
    txlo_ViewName(v.id, name);
    EXPECT_STREQ(name, v.name) << "[" << v.id << "]";
  }
}

}  // namespace

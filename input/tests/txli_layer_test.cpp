/*
** Layering forms and frozen layers over one small drawing, the record
** lists, kinds without a handler, models running full, numbered names,
** parents and overlays, and the store's answers as messages.
*/
#include "txli_fixture.h"

#include <algorithm>
#include <map>

namespace {

/* Layers A (shown), F (frozen), E (no entities); entities: two lines on A,
** one on F, an invisible point on A, one line on layer U that the table
** does not hold, a SHAPE on A (not counted, described). */
struct Drawing {
  MDA_PTR a1, a2, f1, inv, u1;
};

}  // namespace

class TxliLayers : public Txli {
protected:
  Drawing d{};
  void Fill(bool with_table = true) {
    if (with_table) AddLayerTable({{"A", 0, 1, "CONTINUOUS"}, {"F", 1, 2, "DASHED"}, {"E", 0, 3, "CONTINUOUS"}});
    d.a1 = AddEntity(TXL_FAM_LINE, "A");
    d.f1 = AddEntity(TXL_FAM_LINE, "F");
    d.inv = AddEntity(TXL_FAM_POINT, "A", 256, "BYLAYER", 1);
    d.u1 = AddEntity(TXL_FAM_LINE, "U");
    d.a2 = AddEntity(TXL_FAM_LINE, "A", 256, "BYLAYER", 0, 1);
    AddEntity(TXL_FAM_SHAPE, "A");
  }
};

static std::string Hidden(const std::vector<StoredElement> &els)
{
  std::string s;
  for (const StoredElement &e : els) s += e.shown ? 'S' : 'H';
  return s;
}

TEST_F(TxliLayers, FormsByFrozenLayers) {
  struct Case {
    const char *bylayer, *frozen;
    bool table;
    /* models filed (sorted), shown/hidden per model in that order, and
    ** the parent's overlays "k name visible display;" */
    std::vector<std::string> models;
    std::vector<std::string> shows;
    std::string overlays;
    MSG_ID status_nonzero;
  };
  const std::string D = "DRAWING", D1 = "DRAWING          001", D2 = "DRAWING          002",
                    P = "DRAWING          par";
  std::vector<Case> cases = {
      {"NO", "YES", true, {D}, {"SSHSS"}, "", 0},
      {"NO", "NOSHOW", true, {D}, {"SHHSS"}, "", 0},
      {"NO", "NO", true, {D}, {"SHSS"}, "", 0},
      {"NONE", "YES", true, {D}, {"SSHSS"}, "", 0},
      {"NONE", "NO", true, {D}, {"SHSS"}, "", 0},
      /* NONE is the one-model form as NO is: NOSHOW hides there too. */
      {"NONE", "NOSHOW", false, {D}, {"SSHSS"}, "", 0},
      {"TOMODEL", "YES", true, {D, D1, P}, {"SHS", "S", "SS"},
       "1 DRAWING 1 1;2 DRAWING          001 1 2;", 0},
      /* The invisible point is hidden in every form; under NOSHOW the
      ** frozen layer's line stays shown in its model (the overlay hides). */
      {"TOMODEL", "NOSHOW", true, {D, D1, P}, {"SHS", "S", "SS"},
       "1 DRAWING 1 1;2 DRAWING          001 1 2;", 0},
      /* The frozen layer's entity is dispatched, not added: its model is
      ** filed empty. */
      {"TOMODEL", "NO", true, {D, D1, P}, {"SHS", "", "SS"},
       "1 DRAWING 1 1;2 DRAWING          001 1 2;", 0},
      {"TOOVERLAY", "YES", true, {D, D1, P}, {"SHS", "S", "SS"},
       "1 DRAWING 1 1;2 DRAWING          001 1 2;", 0},
      {"TOOVERLAY", "NOSHOW", true, {D, D1, P}, {"SHS", "S", "SS"},
       "1 DRAWING 1 1;2 DRAWING          001 0 2;", 0},
      /* Under NO a frozen layer's model is filed but is no overlay. */
      {"TOOVERLAY", "NO", true, {D, D1, P}, {"SHS", "", "S"}, "1 DRAWING 1 1;", 0},
      {"YES", "YES", true, {D, D1, P}, {"SHS", "S", "SS"},
       "1 DRAWING 1 1;2 DRAWING          001 1 2;", 0},
      {"YES", "NOSHOW", true, {D, D1, P}, {"SHS", "S", "SS"},
       "1 DRAWING 1 1;2 DRAWING          001 0 2;", 0},
      {"YES", "NO", true, {D, D1, P}, {"SHS", "", "S"}, "1 DRAWING 1 1;", 0},
      {"TOMODEL", "NOSHOW", false, {}, {}, "", 1},
      /* A walk that stops files no parent: it would lose its overlays. */
      {"TOOVERLAY", "YES", false, {}, {}, "", 1},
  };
  (void)D2;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.bylayer) + " " + c.frozen + (c.table ? "" : " no table"));
    SetOption(txl_Options.bylayer, c.bylayer);
    SetOption(txl_Options.frozenlayers, c.frozen);
    memcpy(txl_CurrentEntry->model, Padded("DRAWING").c_str(), 20);
    BeginDrawing();
    strcpy(txli_D.path, "in.dxf");
    Fill(c.table);
    StartCapture();
    MSG_ID st = TranslateLoaded();
    std::string out = StopCapture();
    EndDrawing();
    EXPECT_EQ(st != 0, c.status_nonzero != 0) << out;
    EXPECT_EQ(StoredModels(), c.models) << out;
    for (size_t i = 0; i < c.models.size() && i < c.shows.size(); i++)
      EXPECT_EQ(Hidden(Elements(c.models[i])), c.shows[i]) << c.models[i];
    std::string ov;
    for (const StoredOverlay &o : Overlays(P))
      ov += std::to_string(o.k) + " " + o.name + " " + std::to_string(o.visible) + " " +
            std::to_string(o.display) + ";";
    EXPECT_EQ(ov, c.overlays);
    /* The SHAPE is described, never translated. */
    if (c.table || std::string(c.bylayer) == "NONE") {
      EXPECT_NE(out.find("Shape entity not translated -- this entity is not supported."), std::string::npos) << out;
    }
    if (c.table && std::string(c.bylayer) != "NO" && std::string(c.bylayer) != "NONE") {
      EXPECT_NE(out.find("1 entities on layer U were not translated -- the layer is not in "
                         "the LAYER table of in.dxf"),
                std::string::npos)
          << out;
      EXPECT_NE(out.find("No entities found in layer E."), std::string::npos) << out;
    }
    if (!c.table && std::string(c.bylayer) != "NONE") {
      EXPECT_NE(out.find("The drawing file in.dxf has no LAYER table"), std::string::npos)
          << out;
    }
    for (const std::string &m : StoredModels()) fs::remove(ModelPath(m));
  }
}

TEST_F(Txli, RecordListsByKind) {
  SetOption(txl_Options.frozenlayers, "NO");
  SetOption(txl_Options.trans_unused_blks, "YES");
  BeginDrawing();
  void *rec = nullptr;
  MDA_PTR p;
  struct {
    txl_RecordType type;
    const char *block_name;
    int inblock;
    char list;   /* e entity, l layer, u UCS, b block, B block and entity, - none */
  } cases[] = {
      {TXL_RT_HEADER, nullptr, 0, 'e'},
      {TXL_RT_TABLE(TXL_TBL_LTYPE), nullptr, 0, 'e'},
      {TXL_RT_TABLE(TXL_TBL_STYLE), nullptr, 0, 'e'},
      {TXL_RT_TABLE(TXL_TBL_DIMSTYLE), nullptr, 0, 'e'},
      {TXL_RT_TABLE(TXL_TBL_UCS), nullptr, 0, 'u'},
      {TXL_RT_TABLE(TXL_TBL_BLOCK_RECORD), nullptr, 0, '-'},
      {TXL_RT_ENTRY(TXL_TBL_LAYER), nullptr, 0, '-'},
      {TXL_RT_BLOCK, "DOOR", 0, 'B'},
      {TXL_RT_BLOCK, "*D1", 0, 'b'},
      {TXL_RT(TXL_FAM_LINE, 1), nullptr, 0, 'e'},
      {TXL_RT(TXL_FAM_LINE, 0), nullptr, 1, '-'},
      {TXL_RT(TXL_FAM_POLYLINE, TXL_VARIANT_PLINE_INPUT), nullptr, 0, 'e'},
      {TXL_RT(TXL_FAM_PLINE_PFACE, 0), nullptr, 0, 'e'},
      /* Kinds no element holds are walked, to be reported. */
      {TXL_RT(TXL_FAM_OLEFRAME, 0), nullptr, 0, 'e'},
      {TXL_RT(TXL_FAM_3DSOLID, 0), nullptr, 0, 'e'},
      {TXL_RT(TXL_FAM_VERTEX, 0), nullptr, 0, '-'},
      {TXL_RT(TXL_FAM_TOLERANCE, 0), nullptr, 0, 'e'},
  };
  for (auto &c : cases) {
    size_t e = txli_D.entities.size(), b = txli_D.blocks.size(), u = txli_D.ucs.size();
    ASSERT_EQ(mda_NewRecord(0, txli_D.db_model, c.type, &rec), 0) << std::hex << c.type;
    if (c.block_name) strcpy(((txl_BlockRec *)rec)->name, c.block_name);
    if (c.inblock) ((txl_EntityPrefix *)rec)->eh.inblock = 1;
    Publish(rec, &p);
    EXPECT_EQ(txli_D.entities.size() - e, (size_t)(c.list == 'e' || c.list == 'B'))
        << std::hex << c.type;
    EXPECT_EQ(txli_D.blocks.size() - b, (size_t)(c.list == 'b' || c.list == 'B'));
    EXPECT_EQ(txli_D.ucs.size() - u, (size_t)(c.list == 'u'));
  }
  /* The second STYLE table is the current one. */
  ASSERT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT_TABLE(TXL_TBL_STYLE), &rec), 0);
  Publish(rec, &p);
  EXPECT_EQ(txli_D.current_style, p);
  /* Frozen layers are collected when the LAYER table arrives. */
  AddLayerTable({{"X", 2, 1, "CONTINUOUS"}, {"Y", 0, 1, "CONTINUOUS"}});
  EXPECT_EQ(txli_D.frozen.count("X"), 1u);
  EXPECT_EQ(txli_D.frozen.count("Y"), 0u);
}

/* A model that runs full is filed and the walk goes on in a numbered one;
** one model form files base, 001, 002 and a parent with their overlays. */
TEST_F(Txli, ModelFullNumbersModels) {
  BeginDrawing();
  for (int i = 0; i < 7; i++) AddEntity(TXL_FAM_LINE, "0");
  zvacc_SetElementLimit(1, 3);
  StartCapture();
  MSG_ID st = TranslateLoaded();
  std::string out = StopCapture();
  EndDrawing();
  EXPECT_EQ(st, 0) << out;
  std::vector<std::string> want = {"DRAWING", "DRAWING          001", "DRAWING          002",
                                   "DRAWING          par"};
  EXPECT_EQ(StoredModels(), want);
  EXPECT_EQ(Elements(want[0]).size(), 3u);
  EXPECT_EQ(Elements(want[1]).size(), 3u);
  EXPECT_EQ(Elements(want[2]).size(), 1u);
  ASSERT_EQ(Overlays(want[3]).size(), 3u);
  EXPECT_EQ(Overlays(want[3])[2].name, "DRAWING          002");
  EXPECT_EQ(handled.size(), 7u + 2u);   /* each full add, once more after filing */
  EXPECT_NE(out.find("KAVRO model full"), std::string::npos);
}

/* A record the full model cuts short is taken out of it and lies whole
** in the next model: no model holds a piece of a record, nor any record
** twice.  Rows: the elements each record makes, the element limit, and
** the elements of each model filed (the parent aside). */
TEST_F(Txli, RecordCutShortLiesWholeInTheNextModel) {
  struct Case {
    std::vector<int> made;
    int32_t limit;
    std::vector<size_t> models;
  };
  const std::vector<Case> cases = {
      {{3, 3}, 4, {3, 3}},
      {{1, 3, 1}, 3, {1, 3, 1}},
      {{2, 2, 2, 2}, 5, {4, 4}},
      {{1, 4}, 4, {1, 4}},
      /* One larger than a model is passed over; the model it was tried
      ** in keeps none of it. */
      {{1, 5, 2}, 4, {1, 2}},
  };
  static std::map<MDA_PTR, int> made;
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.made) + " in models of " + std::to_string(c.limit));
    BeginDrawing();
    made.clear();
    for (int n : c.made) made[AddEntity(TXL_FAM_LINE, "0")] = n;
    zvacc_SetElementLimit(1, c.limit);
    txli_SetHandler(TXL_RT(TXL_FAM_LINE, 0), [](MDA_PTR r, int32_t *s, int32_t *e, MSG_ID *st) {
      Txli::elements_per_record = made[r];
      TestHandler(r, s, e, st);
      Txli::elements_per_record = 1;
    });
    StartCapture();
    MSG_ID st = TranslateLoaded();
    EndDrawing();
    std::string out = StopCapture();
    txli_SetHandler(TXL_RT(TXL_FAM_LINE, 0), TestHandler);
    EXPECT_EQ(st, 0) << out;
    std::vector<size_t> got;
    for (const std::string &m : StoredModels()) {
      if (m.size() < 20 || m.compare(17, 3, "par") != 0) got.push_back(Elements(m).size());
      fs::remove(ModelPath(m));
    }
    EXPECT_EQ(got, c.models) << out;
  }
}

/* A record that does not fit even an empty model is skipped with its
** messages (any kind, not only an INSERT), counted in the drawing's
** summary, and the walk goes on. */
TEST_F(Txli, RecordLargerThanAModelIsSkipped) {
  struct {
    int family;
    const char *message, *counted;
  } cases[] = {{TXL_FAM_LINE, "Line entity larger than a maximum KAVRO model, it will not be processed.",
                "1 Line entities of the drawing file "},
               {TXL_FAM_INSERT, "Insert larger than a maximum KAVRO model, insert will not be processed. ",
                "1 Insert entities of the drawing file "}};
  for (auto &c : cases) {
    BeginDrawing();
    AddEntity(TXL_FAM_POINT, "0");
    MDA_PTR big = AddEntity(c.family, "0");
    AddEntity(TXL_FAM_POINT, "0");
    zvacc_SetElementLimit(1, 2);
    elements_per_record = 1;
    /* The big record adds three elements. */
    txli_SetHandler(TXL_RT(c.family, 0), [](MDA_PTR r, int32_t *s, int32_t *e, MSG_ID *st) {
      Txli::elements_per_record = 3;
      TestHandler(r, s, e, st);
      Txli::elements_per_record = 1;
    });
    StartCapture();
    MSG_ID st = TranslateLoaded();
    EndDrawing();   /* its summary told too */
    std::string out = StopCapture();
    txli_SetHandler(TXL_RT(c.family, 0), TestHandler);
    EXPECT_EQ(st, 0) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    if (c.family == TXL_FAM_INSERT) {
      EXPECT_NE(out.find("Unable to translate block, block larger the maximum KAVRO model."),
                std::string::npos)
          << out;
    } else {
      EXPECT_NE(out.find("Database Pointer - " + std::to_string(big)), std::string::npos) << out;
    }
    /* The drawing's summary counts it, naming where it stands. */
    std::string flat = out;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    EXPECT_NE(flat.find(c.counted), std::string::npos) << out;
    EXPECT_NE(flat.find(" were not translated -- each is larger than a whole model (the first: "),
              std::string::npos)
        << out;
    /* base: the point, none of the big one; 001: the last point. */
    std::vector<std::string> models = StoredModels();
    ASSERT_GE(models.size(), 2u) << out;
    EXPECT_EQ(Elements("DRAWING").size(), 1u) << out;
    EXPECT_EQ(Elements("DRAWING          001").size(), 1u) << out;
    for (const std::string &m : models) fs::remove(ModelPath(m));
  }
}

TEST_F(Txli, NamesStopBeforeTheyRepeat) {
  BeginDrawing();
  AddEntity(TXL_FAM_LINE, "0");
  char name[21];
  txli_NumberedName(Padded("DRAWING").c_str(), 7, name);
  EXPECT_STREQ(name, "DRAWING          007");
  txli_NumberedName(Padded("DRAWING").c_str(), 0, name);
  EXPECT_STREQ(name, "DRAWING             ");
  int32_t space = 1, element = 0;
  MSG_ID st = 0;
  txli_OpenModel(Padded("DRAWING          999").c_str(), 1, &space, &element, &st);
  ASSERT_EQ(st, 0);
  txli_D.filed = 999;
  txli_D.current = txli_D.entities[0];
  size_t i = 0;
  zvacc_Mark mark;
  ASSERT_EQ(zvacc_MarkModel(space, &mark), 0);
  StartCapture();
  txli_HandleModelFull(&space, &element, &i, &mark, &st);
  std::string out = StopCapture();
  EXPECT_EQ(st, -1);
  EXPECT_NE(out.find("More than 999 numbered KAVRO models would be needed for model DRAWING"),
            std::string::npos)
      << out;
  std::vector<std::string> stored = StoredModels();
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "DRAWING          999"), 1);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "DRAWING          000"), 0);
}

TEST_F(Txli, OverlayLimit) {
  for (size_t n : {200u, 201u}) {
    BeginDrawing();
    txli_D.overlay_form = 1;
    for (size_t i = 0; i < n; i++) txli_D.overlays.push_back({"GRP ", "USER  ", "M", 0});
    memcpy(txl_CurrentEntry->model, Padded("DRAWING").c_str(), 20);
    int32_t space = 1, element = 0;
    MSG_ID st = 0;
    StartCapture();
    txli_BuildParentFromOverlays(&space, &element, &st);
    std::string out = StopCapture();
    EndDrawing();
    EXPECT_EQ(st, 0);
    std::vector<StoredOverlay> ov = Overlays("DRAWING          par");
    ASSERT_EQ(ov.size(), 200u);
    EXPECT_EQ(ov[11].display, 12);
    EXPECT_EQ(ov[12].display, 1);
    EXPECT_EQ(out.find("TXLI-PARENTSHORT") != std::string::npos, n == 201) << out;
    EXPECT_EQ(out.find("names 200 of the 201 KAVRO models filed") != std::string::npos, n == 201) << out;
  }
}

/* A parent that the model's element limit lets hold fewer overlays than
** there are parts names the first ones, and says so, naming the first
** left out. */
TEST_F(Txli, ParentFullUnderTheLimitSaysSo) {
  BeginDrawing();
  for (int i = 0; i < 3; i++) AddEntity(TXL_FAM_LINE, "0");
  zvacc_SetElementLimit(1, 1);
  StartCapture();
  MSG_ID st = TranslateLoaded();
  EndDrawing();
  std::string out = StopCapture();
  EXPECT_EQ(st, 0) << out;
  EXPECT_EQ(Elements("DRAWING          002").size(), 1u) << out;
  std::vector<StoredOverlay> ov = Overlays("DRAWING          par");
  ASSERT_EQ(ov.size(), 1u) << out;
  EXPECT_EQ(ov[0].name, "DRAWING");
  EXPECT_NE(out.find("TXLI-PARENTSHORT"), std::string::npos) << out;
  EXPECT_NE(out.find("names 1 of the 3 KAVRO models filed"), std::string::npos) << out;
  EXPECT_NE(out.find("the models from DRAWING 001 on are filed"), std::string::npos) << out;
}

/* Every open and filing answer of the store gives its message. */
TEST_F(Txli, StoreAnswersGiveTheirMessages) {
  struct Case {
    const char *op;
    int16_t answer;
    const char *text;
  } cases[] = {
      {"ZV_budriv", 25, "Error in setting drive to: A."},
      {"ZV_buopen", 13, "On input, no subgroup file exists."},
      {"ZV_buopen", 16, "There was an I/O error trying to open model : GRP , USER , DRAWING"},
      {"ZV_buopen", 18, "KAVRO model not found."},
      {"ZV_buopen", 23, "A password is required for the model : GRP , USER , DRAWING"},
      {"ZV_buopen", 24, "The specified model : GRP , USER , DRAWING , is invalid."},
      {"ZV_buopen", 25, "The specified drive, A, is not ready."},
      {"ZV_buopen", 200, "There is not enough memory to open the model : GRP , USER , DRAWING"},
      // Another run holds the model: it is being written.
      {"ZV_buopen", 30, "Specified file: GRP , USER , DRAWING , is locked."},
      // The model's lock cannot be made: a full disk, a folder the run may
      // not write (no path kept here: the group and user).
      {"ZV_buopen", 11, "The disk is full."},
      {"ZV_buopen", 26, "The disk is full."},
      {"ZV_buopen", 72, "The folder GRP/USER of the model store cannot be written (Permission denied)."},
      {"ZV_buopen", 73, "The folder GRP/USER of the model store cannot be written (Read-only file system)."},
      {"ZV_bufile", 72, "The folder GRP/USER of the model store cannot be written (Permission denied)."},
      {"ZV_bufile", 73, "The folder GRP/USER of the model store cannot be written (Read-only file system)."},
      {"ZV_bufile", 10, "A duplicate drawing ID was found for model : GRP , USER , DRAWING"},
      {"ZV_bufile", 13, "On input, no subgroup file exists."},
      {"ZV_bufile", 14, "The group, user not found for model : GRP , USER , DRAWING"},
      {"ZV_bufile", 16, "There was an I/O error trying to open model : GRP , USER , DRAWING"},
      {"ZV_bufile", 20, "The specified model : GRP , USER , DRAWING is a read-only model."},
      {"ZV_bufile", 23, "A password is required for the model : GRP , USER , DRAWING"},
      {"ZV_bufile", 24, "The specified model : GRP , USER , DRAWING , is invalid."},
      {"ZV_bufile", 25, "The specified drive, A, is not ready."},
      {"ZV_bufile", 26, "The disk is full."},
      {"ZV_bufile", 27, "The specified group : GRP , is locked."},
      {"ZV_bufile", 11, "The disk is full."},
      {"ZV_bufile", 30, "Specified file: GRP , USER , DRAWING , is locked."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.answer));
    BeginDrawing();
    AddEntity(TXL_FAM_LINE, "0");
    zvacc_InjectFault(c.op, c.answer);
    StartCapture();
    MSG_ID st = TranslateLoaded();
    std::string out = StopCapture();
    EndDrawing();
    zvacc_InjectFault(nullptr, 0);
    EXPECT_NE(st, 0);
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    EXPECT_TRUE(StoredModels().empty());
  }
}

/* A model file the store cannot put in place (here its name is taken by a
** folder) gives the filing's message, then the file's full path and the
** system's reason; no temporary stays beside it. */
TEST_F(Txli, FailedFilingNamesTheFileAndTheSystemsReason) {
  const std::string path = ModelPath("DRAWING");
  fs::create_directories(path);
  BeginDrawing();
  AddEntity(TXL_FAM_LINE, "0");
  StartCapture();
  MSG_ID st = TranslateLoaded();
  std::string out = StopCapture();
  EndDrawing();
  EXPECT_NE(st, 0);
  size_t said = out.find("There was an I/O error trying to open model : GRP , USER , DRAWING");
  size_t reason = out.find(path + ": Is a directory.");
  EXPECT_NE(said, std::string::npos) << out;
  EXPECT_NE(reason, std::string::npos) << path << "\n" << out;
  EXPECT_LT(said, reason) << out;
  EXPECT_TRUE(fs::is_directory(path));
  for (const auto &f : fs::directory_iterator(fs::path(path).parent_path()))
    EXPECT_EQ(f.path().string().find(".zvtmp."), std::string::npos) << f.path();
  fs::remove_all(path);
}

/* A failure in the walk leaves the stored model as it was: the
** replacement is not filed and the old one is never deleted first. */
TEST_F(Txli, StoredModelSurvivesAFailedWalk) {
  ASSERT_EQ(ZV_buopen(1, 1, "GRP ", "USER  ", Padded("DRAWING").c_str(), 1), 0);
  int32_t el = 0;
  ASSERT_EQ(ZV_pt(1, 5, 5, &el), 0);
  ASSERT_EQ(ZV_bufile(4, 1, "GRP ", "USER  ", Padded("DRAWING").c_str(), 1), 0);
  std::ifstream in(ModelPath("DRAWING"));
  std::string before((std::istreambuf_iterator<char>(in)), {});
  BeginDrawing();
  MDA_PTR first = AddEntity(TXL_FAM_LINE, "0");
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, first, &rec), 0);
  strcpy(((txl_EntityPrefix *)rec)->handle, "2F");
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, first);
  AddEntity(TXL_FAM_LINE, "0");
  /* A status whose text takes arguments the handler no longer has: the
  ** walk stops naming the entity and the status, never formatting the
  ** status's own text without its arguments. */
  handler_status = TXLI_MDA_ERROR;
  StartCapture();
  MSG_ID st = TranslateLoaded();
  std::string out = StopCapture();
  EndDrawing();
  EXPECT_NE(st, 0);
  EXPECT_NE(out.find("*** Fatal (TXLI-ENTITYSTOP) *** "
                     "The translation stops at the Line entity with handle 2F: TXLI-MSGID1."),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("internal error accessing the MDA"), std::string::npos) << out;
  std::ifstream again(ModelPath("DRAWING"));
  std::string after((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(before, after);
  EXPECT_EQ(handled.size(), 1u);   /* the walk stopped at the first */

  /* Without the failure the stored model is replaced. */
  handler_status = 0;
  BeginDrawing();
  AddEntity(TXL_FAM_LINE, "0");
  AddEntity(TXL_FAM_LINE, "0");
  StartCapture();
  st = TranslateLoaded();
  out = StopCapture();
  EndDrawing();
  EXPECT_EQ(st, 0) << out;
  EXPECT_EQ(Elements("DRAWING").size(), 2u);
}

/* Only the kinds of a drawing without a handler are reported, once each,
** with their count; with no dispatched entity nothing is filed. */
TEST_F(Txli, KindsWithoutHandlerAreReportedOnce) {
  BeginDrawing();
  for (int i = 0; i < 3; i++) AddEntity(TXL_FAM_ARC, "0");
  AddEntity(TXL_FAM_RAY, "0");
  AddEntity(TXL_FAM_MLINE, "0");
  /* No KAVRO element holds a modeler solid or an OLE frame: reported,
  ** never passed over in silence. */
  for (int i = 0; i < 2; i++) AddEntity(TXL_FAM_3DSOLID, "0");
  AddEntity(TXL_FAM_BODY, "0");
  AddEntity(TXL_FAM_REGION, "0");
  AddEntity(TXL_FAM_OLEFRAME, "0");
  StartCapture();
  MSG_ID st = TranslateLoaded();
  std::string out = StopCapture();
  EndDrawing();
  EXPECT_EQ(st, 0);
  EXPECT_NE(out.find("3 Arc entities were not translated"), std::string::npos) << out;
  EXPECT_NE(out.find("1 Ray entities were not translated"), std::string::npos) << out;
  std::string flat = out;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  for (const char *kind : {"2 3D Solid", "1 Body", "1 Region", "1 Oleframe"})
    EXPECT_NE(flat.find(std::string(kind) + " entities were not translated -- no KAVRO element holds them; they "
                                            "are left out."),
              std::string::npos)
        << kind << "\n" << out;
  EXPECT_NE(out.find("Mline entity not translated -- this entity is not supported."),
            std::string::npos);
  EXPECT_NE(flat.find("*** Error (TXLI-MSGID56) *** No entities found in the DXF file "), std::string::npos)
      << out;
  EXPECT_TRUE(StoredModels().empty());
}

/* The entities a drawing leaves out for what they hold are told at its
** end, each kind and reason once, as warnings with the drawing file, the
** count and where the first stands: its handle, else its line.  An
** earlier drawing's are not counted again. */
TEST_F(Txli, RejectedEntitySummary) {
  BeginDrawing();
  txli_CountDropped(AddEntity(TXL_FAM_LINE, "0"), "Line", "their end points coincide");   /* an earlier drawing's */
  EndDrawing();
  BeginDrawing();
  snprintf(txli_D.path, sizeof txli_D.path, "zelvar/dxf/plan.dwg");
  MDA_PTR first = AddEntity(TXL_FAM_LINE, "0"), circle = AddEntity(TXL_FAM_CIRCLE, "0");
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, first, &rec), 0);
  snprintf(((txl_EntityPrefix *)rec)->handle, TXL_HANDLE_LEN, "2A");
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, first), 0);
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, circle, &rec), 0);
  ((txl_EntityPrefix *)rec)->start_line = 120;
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, circle), 0);
  txli_CountDropped(first, "Line", "their end points coincide");
  txli_CountDropped(AddEntity(TXL_FAM_LINE, "0"), "Line", "their end points coincide");
  txli_CountDropped(circle, "Circle", "their radii are 0");
  const int32_t warnings = msg_LevelCount(MSG_WARNING);
  StartCapture();
  txli__EndDrawing();
  std::string out = StopCapture();
  std::replace(out.begin(), out.end(), '\n', ' ');
  EXPECT_EQ(msg_LevelCount(MSG_WARNING), warnings + 2);
  EXPECT_NE(out.find("*** Warning (TXLI-DROPPED) *** 2 Line entities of the drawing file zelvar/dxf/plan.dwg were "
                     "not translated -- their end points coincide (the first: handle 2A)."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("1 Circle entities of the drawing file zelvar/dxf/plan.dwg were not translated -- their radii "
                     "are 0 (the first: line 120)."),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("3 Line"), std::string::npos) << out;
  // A handle field padded with blanks is named by its handle alone.
  BeginDrawing();
  MDA_PTR padded = AddEntity(TXL_FAM_LINE, "0");
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, padded, &rec), 0);
  snprintf(((txl_EntityPrefix *)rec)->handle, TXL_HANDLE_LEN, "      B");
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, padded), 0);
  txli_CountDropped(padded, "Line", "their end points coincide");
  StartCapture();
  txli__EndDrawing();
  out = StopCapture();
  EXPECT_NE(out.find("(the first: handle B)."), std::string::npos) << out;
}

/* A layer model whose filing fails stops the drawing: no parent is filed,
** so none names a model the store does not hold or lost its overlays. */
TEST_F(TxliLayers, UnfiledModelIsNoOverlay) {
  SetOption(txl_Options.bylayer, "TOOVERLAY");
  BeginDrawing();
  strcpy(txli_D.path, "in.dxf");
  Fill();
  zvacc_InjectFault("ZV_bufile", ZV_ST_IOERR);
  StartCapture();
  MSG_ID st = TranslateLoaded();
  std::string out = StopCapture();
  EndDrawing();
  EXPECT_NE(st, 0);
  EXPECT_EQ(StoredModels(), std::vector<std::string>{}) << out;
  EXPECT_TRUE(Overlays("DRAWING          par").empty());
  EXPECT_NE(out.find("There was an I/O error trying to open model : GRP , USER , DRAWING"),
            std::string::npos)
      << out;
}

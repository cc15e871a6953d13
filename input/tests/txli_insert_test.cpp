/*
** Inserts and blocks into the store: dittos of one detail per block (with
** array copies, mirrors and the nesting limit), symbol names, explosions
** placed by the insert (mirrored and nested), and the inserts a damaged
** drawing holds: undefined, self-inserting and huge arrays.
*/
#include "txli_fixture.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

/* One ELEMENT line of a model file. */
struct El {
  int ptr = 0, itype = 0, sub = 0, show = 0;
  std::vector<std::string> words;
  double W(size_t n) const { return n >= 1 && n <= words.size() ? strtod(words[n - 1].c_str(), nullptr) : NAN; }
};

std::vector<El> ReadModel(const std::string &path, std::vector<std::string> *details = nullptr)
{
  std::ifstream in(path);
  std::vector<El> out;
  for (std::string l; std::getline(in, l);) {
    if (details && l.rfind("DETAIL ", 0) == 0) details->push_back(l);
    if (l.rfind("ELEMENT ", 0) != 0) continue;
    El e;
    std::istringstream s(l.substr(8));
    s >> e.ptr >> e.itype >> e.sub >> e.show;
    std::string rest = l.substr(l.find(':') + 1), w;
    for (size_t i = 0; i < rest.size(); i++) {
      if (rest[i] == '"') {
        size_t j = rest.find('"', i + 1);
        e.words.push_back(rest.substr(i, j - i + 1));
        i = j;
      } else if (rest[i] != ' ') {
        size_t j = rest.find(' ', i);
        if (j == std::string::npos) j = rest.size();
        e.words.push_back(rest.substr(i, j - i));
        i = j;
      }
    }
    out.push_back(e);
  }
  return out;
}

/* Points the point handler placed, in the order it placed them. */
std::vector<std::pair<double, double>> placed;

void PlacedPoint(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (mda_LockEntity(0, record, &rec) != 0) {
    *status = -1;
    return;
  }
  const txl_PointRec *p = (const txl_PointRec *)rec;
  float x = (float)p->location[0], y = (float)p->location[1];
  if (txli_Placement.transform == 1) txli_PlacePoint(&x, &y);
  placed.push_back({x, y});
  txli_ElementAttributes a;
  txli_InitElementAttributes(&a, status);
  int32_t buf[ZV_MAX_ELEMENT_WORDS] = {0};
  int32_t at = 3;
  buf[0] = 3;
  txli_AppendElementAttributes(0, &at, buf, &a, status);
  buf[1] = at;
  memcpy(&buf[at - 1], &x, 4);
  memcpy(&buf[at], &y, 4);
  txli_AddElement(*space, 100, buf, element, 0, TXLI_SHOWN, record, status);
  mda_UnlockEntity(0, record);
}

}  // namespace

class TxliInsert : public Txli {
protected:
  void SetUp() override {
    Txli::SetUp();
    txli_RegisterBlockHandlers();
    txli_SetHandler(TXL_RT(TXL_FAM_POINT, 0), PlacedPoint);
    placed.clear();
    BeginDrawing();
  }
  void TearDown() override {
    txli_SetHandler(TXL_RT_BLOCK, nullptr);
    Txli::TearDown();
  }

public:
  void *New(txl_RecordType type) {
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, type, &rec), 0);
    txl_EntityPrefix *p = (txl_EntityPrefix *)rec;
    txl_InitEntityHeader(&p->eh);
    strcpy(p->eh.layer, "0");
    return rec;
  }
  MDA_PTR Point(double x, double y) {
    txl_PointRec *r = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0));
    r->location[0] = x, r->location[1] = y;
    r->p.eh.inblock = TXL_INBLOCK;
    MDA_PTR p = MDA_NULL_PTR;
    Publish(r, &p);
    return p;
  }
  struct Ins {
    const char *block;
    double x, y, xs, ys, rot;
    int32_t cols = 1, rows = 1;
    double csp = 0, rsp = 0;
  };
  MDA_PTR Insert(const Ins &i, bool member = false) {
    txl_InsertRec *r = (txl_InsertRec *)New(TXL_RT(TXL_FAM_INSERT, 0));
    strncpy(r->block, i.block, TXL_NAME_LEN - 1);
    r->insert[0] = i.x, r->insert[1] = i.y;
    r->xscale = i.xs, r->yscale = i.ys, r->zscale = 1;
    r->rotation = i.rot;
    r->columns = i.cols, r->rows = i.rows;
    r->column_spacing = i.csp, r->row_spacing = i.rsp;
    if (member) r->p.eh.inblock = TXL_INBLOCK;
    MDA_PTR p = MDA_NULL_PTR;
    Publish(r, &p);
    return p;
  }
  MDA_PTR Block(const char *name, const std::vector<MDA_PTR> &contents, double bx = 0,
                double by = 0, int32_t flags = 0, const char *name2 = "", bool mark = false) {
    txl_BlockRec *b = (txl_BlockRec *)New(TXL_RT_BLOCK);
    strncpy(b->name, name, TXL_NAME_LEN - 1);
    strncpy(b->name2, name2, TXL_NAME_LEN - 1);
    /* The output's mark of a block of no second name: the application
    ** with an empty text. */
    if (mark) {
      txl_XDataApp *app = nullptr;
      txl_XDataItem *item = nullptr;
      char *text = nullptr;
      EXPECT_EQ(mda_AllocMemory(0, b, sizeof *app, &app), 0);
      EXPECT_EQ(mda_AllocMemory(0, b, sizeof *item, &item), 0);
      EXPECT_EQ(mda_AllocMemory(0, b, 1, &text), 0);
      memset(app, 0, sizeof *app);
      memset(item, 0, sizeof *item);
      text[0] = '\0';
      strcpy(app->name, TXL_SECOND_NAME_APP);
      item->code = 1000;
      item->kind = TXL_XD_TEXT;
      item->value.text = text;
      app->count = 1;
      app->items = item;
      b->p.xdata.count = 1;
      b->p.xdata.apps = app;
    }
    strcpy(b->xref, "parts/xref.dwg");
    b->flags = flags;
    b->base[0] = bx, b->base[1] = by;
    b->entity_count = (int32_t)contents.size();
    if (!contents.empty()) {
      EXPECT_EQ(mda_AllocMemory(0, b, (uint32_t)(contents.size() * sizeof(MDA_PTR)), &b->entities), 0);
      memcpy(b->entities, contents.data(), contents.size() * sizeof(MDA_PTR));
    }
    MDA_PTR p = MDA_NULL_PTR;
    Publish(b, &p);
    return p;
  }
  /* The drawing translated into model DRAWING: its elements (and detail
  ** lines) and what was printed. */
  std::string Translate(std::vector<El> *els, std::vector<std::string> *details = nullptr) {
    StartCapture();
    MSG_ID st = TranslateLoaded();
    msg_Flush(MSG_F_ALL);
    std::string out = StopCapture();
    EXPECT_EQ(st, 0) << out;
    *els = ReadModel(ModelPath("DRAWING"), details);
    return out;
  }
  static std::vector<El> Of(const std::vector<El> &els, int itype) {
    std::vector<El> out;
    for (const El &e : els)
      if (e.itype == itype) out.push_back(e);
    return out;
  }
};

TEST_F(TxliInsert, RoadsByScaleAndName) {
  struct Case {
    const char *what;
    Ins ins;
    int dittos, details, points;   /* points at model level */
    double angle_deg, scale;
    int mirror;
    const char *message;           /* printed, or "" */
  };
  const std::vector<Case> cases = {
      {"equal", {"B", 10, 20, 2, 2, 30}, 1, 1, 0, 30, 2, 0, ""},
      {"mirrored in x", {"B", 10, 20, -2, 2, 30}, 1, 1, 0, -150, 2, 1, ""},
      {"mirrored in y", {"B", 10, 20, 2, -2, 0}, 1, 1, 0, 0, 2, 1, ""},
      {"both negative", {"B", 10, 20, -2, -2, 90}, 1, 1, 0, -90, 2, 0, ""},
      {"within tolerance", {"B", 0, 0, 1, 1.0001, 0}, 1, 1, 0, 0, 1, 0, ""},
      {"unequal", {"B", 0, 0, 2, 3, 0}, 0, 0, 1, 0, 0, 0, ""},
      {"scale 10000", {"B", 0, 0, 10000, 10000, 0}, 1, 1, 0, 0, 10000, 0, ""},
      {"scale 10000.5", {"B", 0, 0, 10000.5, 10000.5, 0}, 0, 0, 0, 0, 0, 0, "can only be scaled to 10,000"},
      {"tiny scales", {"B", 0, 0, 0.00005, 0.00005, 0}, 1, 1, 0, 0, 1, 0, "has a x scale factor less than tolerance"},
      {"tiny y (exploded)", {"B", 0, 0, 1, 0.00005, 0}, 0, 0, 1, 0, 0, 0, "has a y scale factor less than tolerance"},
      {"-VT symbol name", {"SYMTB012-VT", 0, 0, 1, 1, 0}, 1, 1, 0, 0, 1, 0, ""},
      {"symbol name without digits", {"SYMTBX-Y", 0, 0, 1, 1, 0}, 1, 1, 0, 0, 1, 0, ""},
      {"symbol missing from its table", {"SYMTB012-034", 0, 0, 1, 1, 0}, 1, 1, 0, 0, 1, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EndDrawing();
    BeginDrawing();
    Block(c.ins.block, {Point(1, 1)});
    Insert(c.ins);
    std::vector<El> els;
    std::vector<std::string> details;
    std::string out = Translate(&els, &details);
    std::vector<El> dittos = Of(els, 1050);
    ASSERT_EQ((int)dittos.size(), c.dittos) << out;
    EXPECT_EQ((int)details.size(), c.details);
    int top = 0;
    for (const El &e : Of(els, 100)) {
      if (e.sub == 0) top++;
    }
    EXPECT_EQ(top, c.points);
    EXPECT_EQ(Of(els, 1060).size(), 0u);
    if (c.dittos) {
      const El &d = dittos[0];
      EXPECT_EQ(d.W(9), -1);
      EXPECT_FLOAT_EQ((float)d.W(11), (float)c.ins.x);
      EXPECT_FLOAT_EQ((float)d.W(12), (float)c.ins.y);
      EXPECT_NEAR(d.W(13), c.angle_deg * M_PI / 180.0, 1e-6);
      EXPECT_FLOAT_EQ((float)d.W(14), (float)c.scale);
      EXPECT_EQ(d.W(16), c.mirror);
    }
    if (c.message[0]) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
}

TEST_F(TxliInsert, ArrayMakesDittosOfOneDetailWithReferencePoints) {
  Block("B", {Point(1, 1)}, 5, 6);
  Insert({"B", 100, 0, 1, 1, 90, 3, 2, 10, 20});
  std::vector<El> els;
  std::vector<std::string> details;
  std::string out = Translate(&els, &details);
  ASSERT_EQ(details.size(), 1u) << out;
  std::vector<El> dittos = Of(els, 1050);
  ASSERT_EQ(dittos.size(), 6u);
  /* Columns along the rotated x axis (here +y), rows along -x. */
  const double expect[6][2] = {{100, 0}, {100, 10}, {100, 20}, {80, 0}, {80, 10}, {80, 20}};
  for (int k = 0; k < 6; k++) {
    EXPECT_NEAR(dittos[k].W(11), expect[k][0], 1e-4) << k;
    EXPECT_NEAR(dittos[k].W(12), expect[k][1], 1e-4) << k;
  }
  /* The detail: the block's point, its pivot at the base point and the
  ** lever one unit along x from it (the detail's direction is x). */
  std::vector<El> pivot = Of(els, 110), lever = Of(els, 120);
  ASSERT_EQ(pivot.size(), 1u);
  ASSERT_EQ(lever.size(), 1u);
  EXPECT_EQ(pivot[0].sub, -1);
  EXPECT_EQ(lever[0].sub, -1);
  EXPECT_EQ(pivot[0].W(11), 5);
  EXPECT_EQ(pivot[0].W(12), 6);
  EXPECT_EQ(lever[0].W(11), 6);
  EXPECT_EQ(lever[0].W(12), 6);
}

TEST_F(TxliInsert, ExplosionsArePlacedMirroredAndNested) {
  /* Inner block I: a point at (2, 1) with base (1, 1).  Outer block O
  ** (base (0, 0)) holds I inserted at (5, 0) with scales (1, 2) and 90
  ** degrees; the drawing inserts O at (100, 50) with scales (-2, 3). */
  MDA_PTR ip = Point(2, 1);
  Block("I", {ip}, 1, 1);
  MDA_PTR inner = Insert({"I", 5, 0, 1, 2, 90}, true);
  MDA_PTR op = Point(1, 1);
  Block("O", {inner, op});
  Insert({"O", 100, 50, -2, 3, 0});
  std::vector<El> els;
  std::string out = Translate(&els);
  ASSERT_EQ(placed.size(), 2u) << out;
  /* I's point in O: (5, 0) + R90 (1 * (2 - 1), 2 * (1 - 1)) = (5, 1);
  ** in the drawing: (100, 50) + (-2 * 5, 3 * 1) = (90, 53). */
  EXPECT_NEAR(placed[0].first, 90, 1e-4);
  EXPECT_NEAR(placed[0].second, 53, 1e-4);
  /* O's own point, mirrored: (100 - 2, 50 + 3). */
  EXPECT_NEAR(placed[1].first, 98, 1e-4);
  EXPECT_NEAR(placed[1].second, 53, 1e-4);
  EXPECT_EQ(Of(els, 1050).size(), 0u);
  EXPECT_EQ(txli_Placement.transform, 0);
}

TEST_F(TxliInsert, DittosNestEightDeep) {
  for (int depth : {8, 9}) {
    SCOPED_TRACE(depth);
    EndDrawing();
    BeginDrawing();
    /* B1 inserts B2 ... B(depth-1) inserts B(depth), which holds a point. */
    MDA_PTR inner = Point(0, 0);
    for (int k = depth; k >= 1; k--) {
      std::string name = "B" + std::to_string(k);
      Block(name.c_str(), {inner});
      if (k > 1) inner = Insert({name.c_str(), 0, 0, 1, 1, 0}, true);
    }
    Insert({"B1", 0, 0, 1, 1, 0});
    std::vector<El> els;
    std::vector<std::string> details;
    std::string out = Translate(&els, &details);
    bool rejected = out.find("can only be nested 8 layers deep") != std::string::npos;
    EXPECT_EQ(rejected, depth == 9) << out;
    EXPECT_EQ((int)details.size(), depth == 9 ? 8 : 8) << out;
    EXPECT_EQ((int)Of(els, 1050).size(), 8);
  }
}

/* What follows an insert of nested blocks is the model's: the detail of
** the outer block ends where it began, though the inner one's detail was
** made inside it. */
TEST_F(TxliInsert, EntitiesAfterNestedBlocksStayAtTheModelLevel) {
  Block("INNER", {Point(1, 1)});
  Block("OUTER", {Insert({"INNER", 5, 0, 1, 1, 0}, true), Point(2, 2)});
  Insert({"OUTER", 10, 10, 1, 1, 0});
  txl_PointRec *r = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0));
  r->location[0] = r->location[1] = 100;
  MDA_PTR p = MDA_NULL_PTR;
  Publish(r, &p);
  std::vector<El> els;
  std::vector<std::string> details;
  std::string out = Translate(&els, &details);
  ASSERT_EQ(details.size(), 2u) << out;
  std::map<int, int> dittos_by_subpart;
  for (const El &e : Of(els, 1050)) dittos_by_subpart[e.sub]++;
  EXPECT_EQ(dittos_by_subpart, (std::map<int, int>{{-1, 1}, {0, 1}})) << out;
  int at_model_level = 0;
  for (const El &e : Of(els, 100))
    if (e.W(e.W(2)) == 100) at_model_level += e.sub == 0;
  EXPECT_EQ(at_model_level, 1) << out;
}

TEST_F(TxliInsert, DamagedDrawingsAreReportedAndTheRestTranslated) {
  struct Case {
    const char *what;
    std::function<void(TxliInsert *)> fill;
    const char *message;
  };
  const std::vector<Case> cases = {
      {"undefined block", [](TxliInsert *t) { t->Insert({"NOWHERE", 0, 0, 1, 1, 0}); },
       "block NOWHERE is not defined in the drawing"},
      {"block exploding itself",
       [](TxliInsert *t) {
         MDA_PTR self = t->Insert({"S", 0, 0, 2, 3, 0}, true);
         t->Block("S", {self, t->Point(1, 1)});
         t->Insert({"S", 0, 0, 2, 3, 0});
       },
       "block S inserts itself"},
      {"blocks inserting each other as dittos",
       [](TxliInsert *t) {
         MDA_PTR ab = t->Insert({"B", 0, 0, 1, 1, 0}, true);
         t->Block("A", {ab});
         MDA_PTR ba = t->Insert({"A", 0, 0, 1, 1, 0}, true);
         t->Block("B", {ba});
         t->Insert({"A", 0, 0, 1, 1, 0});
       },
       "block A inserts itself"},
      {"array of 100,000 x 100,000",
       [](TxliInsert *t) {
         t->Block("B", {t->Point(1, 1)});
         t->Insert({"B", 0, 0, 1, 1, 0, 100000, 100000, 1, 1});
       },
       "asks for 100000 columns and 100000 rows; only the first 200000 copies"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EndDrawing();
    BeginDrawing();
    zvacc_SetElementLimit(1, 40);
    c.fill(this);
    /* Something after the damaged insert is still translated. */
    txl_PointRec *r = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0));
    r->location[0] = 7;
    MDA_PTR p = MDA_NULL_PTR;
    Publish(r, &p);
    placed.clear();
    std::vector<El> els;
    std::string out = Translate(&els);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back().first, 7);
  }
}

TEST_F(TxliInsert, BlockNamesDetailsAndExternalReferences) {
  struct Case {
    const char *rndblocks, *name, *name2;
    int32_t flags;
    const char *detail;   /* the DETAIL line */
    bool xref;
    bool mark;            /* the output's mark of no second name */
  };
  const std::vector<Case> cases = {
      {"YES", "PUMP", "PUMPHOUSING", 0, "DETAIL 1 \"PUMPHOUS\"", false, false},
      {"NO", "PUMP", "PUMPHOUSING", 0, "DETAIL 1 \"\"", false, false},
      {"YES", "A_SYMTB0123456", "X", 0, "DETAIL 1 \"0123456\"", false, false},
      {"YES", "SYMTB12", "X", 0, "DETAIL 1 \"\"", false, false},
      {"NO", "XR", "", 4, "DETAIL 1 \"\"", true, false},
      /* No second name (DWG releases 9 and 10): the block's own name. */
      {"YES", "BLOCK1", "", 0, "DETAIL 1 \"BLOCK1\"", false, false},
      {"YES", "VALVEHOUSING", "  ", 0, "DETAIL 1 \"VALVEHOU\"", false, false},
      {"NO", "BLOCK1", "", 0, "DETAIL 1 \"\"", false, false},
      /* The output direction's block of an unnamed detail: its number,
      ** no second name, and the output's mark of that.  Without the mark
      ** (a writer that writes no group 3, or an empty one), or where the
      ** file repeats the name as the second name, a drafter named the
      ** block so: the name is kept. */
      {"YES", "004", "", 0, "DETAIL 1 \"\"", false, true},
      {"YES", "004", "", 0, "DETAIL 1 \"004\"", false, false},
      {"YES", "004", "004", 0, "DETAIL 1 \"004\"", false, false},
      {"YES", "0042", "", 0, "DETAIL 1 \"0042\"", false, false},
      /* In a drawing of several models, after the model's count, and
      ** after a further count where the name was taken.  A named detail's
      ** block carries the detail's name as its second name. */
      {"YES", "002_005", "", 0, "DETAIL 1 \"\"", false, true},
      {"YES", "002_005", "", 0, "DETAIL 1 \"002_005\"", false, false},
      {"YES", "002_005", "002_005", 0, "DETAIL 1 \"002_005\"", false, false},
      {"YES", "001_002_005", "", 0, "DETAIL 1 \"\"", false, true},
      {"YES", "001_002_005", "", 0, "DETAIL 1 \"001_002_\"", false, false},
      {"YES", "002_BRKT", "BRKT", 0, "DETAIL 1 \"BRKT\"", false, false},
      /* Blocks named after their models: a blank end of the name, or a
      ** numbered model's. */
      {"YES", "____-005", "", 0, "DETAIL 1 \"\"", false, true},
      {"YES", "____-005", "", 0, "DETAIL 1 \"____-005\"", false, false},
      {"YES", "_001-005", "_001-005", 0, "DETAIL 1 \"_001-005\"", false, false},
      /* Drafters' names of those shapes, repeated as the second name: a
      ** year and a number, sheet references, part numbers. */
      {"YES", "2024_001", "2024_001", 0, "DETAIL 1 \"2024_001\"", false, false},
      {"YES", "100_200", "100_200", 0, "DETAIL 1 \"100_200\"", false, false},
      {"YES", "001_002", "001_002", 0, "DETAIL 1 \"001_002\"", false, false},
      {"YES", "123_456_789", "123_456_789", 0, "DETAIL 1 \"123_456_\"", false, false},
      {"YES", "____-005", "____-005", 0, "DETAIL 1 \"____-005\"", false, false},
      {"YES", "_123-456", "_123-456", 0, "DETAIL 1 \"_123-456\"", false, false},
      {"YES", "PLAN_____________002005", "PLAN_____________002005", 0, "DETAIL 1 \"PLAN____\"", false, false},
      {"YES", "PLAN________________005", "", 0, "DETAIL 1 \"\"", false, true},
      {"YES", "PLAN_____________002005", "", 0, "DETAIL 1 \"\"", false, true},
      {"YES", "PLAN_____________002005", "", 0, "DETAIL 1 \"PLAN____\"", false, false},
      /* Shapes near those stay names. */
      {"YES", "02_005", "", 0, "DETAIL 1 \"02_005\"", false, false},
      {"YES", "002_05", "", 0, "DETAIL 1 \"002_05\"", false, false},
      {"YES", "002_", "", 0, "DETAIL 1 \"002_\"", false, false},
      {"YES", "A001-005", "", 0, "DETAIL 1 \"A001-005\"", false, false},
      {"YES", "___-005", "", 0, "DETAIL 1 \"___-005\"", false, false},
      {"YES", "PLAN_____________002005X", "", 0, "DETAIL 1 \"PLAN____\"", false, false},
      {"YES", "PLAN_____________00200X", "", 0, "DETAIL 1 \"PLAN____\"", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EndDrawing();
    SetOption(txl_Options.rndblocks, c.rndblocks);
    SetOption(txl_Options.trans_unused_blks, "YES");
    BeginDrawing();
    Block(c.name, {Point(1, 1)}, 0, 0, c.flags, c.name2, c.mark);
    std::vector<El> els;
    std::vector<std::string> details;
    std::string out = Translate(&els, &details);
    ASSERT_EQ(details.size(), 1u) << out;
    EXPECT_EQ(details[0], c.detail);
    EXPECT_EQ(out.find("The Xref Block Definition 'XR' with path 'parts/xref.dwg' was not translated") !=
                  std::string::npos,
              c.xref)
        << out;
  }
}

/* A block whose name an earlier block bears (a damaged file, told by its
** reader) is no definition of its own: with unused blocks translated too,
** the name makes one detail, of the first block's contents, which every
** insert places -- the later block is not filed a second time under it.
** A block whose name differs in letter case is a block of its own. */
TEST_F(TxliInsert, ALaterBlockOfANameMakesNoDetail) {
  SetOption(txl_Options.rndblocks, "YES");
  SetOption(txl_Options.trans_unused_blks, "YES");
  MDA_PTR first = Block("PUMP", {Point(1, 1), Point(2, 2)});
  Block("PUMP", {Point(5, 5)});
  Block("pump", {Point(7, 7)});
  Insert({"PUMP", 0, 0, 1, 1, 0});
  std::vector<El> els;
  std::vector<std::string> details;
  std::string out = Translate(&els, &details);
  EXPECT_EQ(details, (std::vector<std::string>{"DETAIL 1 \"PUMP\"", "DETAIL 2 \"pump\""})) << out;
  EXPECT_EQ(placed, (std::vector<std::pair<double, double>>{{1, 1}, {2, 2}, {7, 7}})) << out;
  std::vector<El> dittos = Of(els, 1050);
  ASSERT_EQ(dittos.size(), 1u) << out;
  EXPECT_EQ(dittos[0].W(9), -1);
  EXPECT_EQ(txli__BlockByName("PUMP"), first);
}

/* Blocks whose names agree in their first 8 characters stay details of
** their own; each cut name is reported once per drawing with the full
** name.  An anonymous block without a second name stays unnamed: its own
** name is one the writing program made up. */
TEST_F(TxliInsert, BlocksOfOneCutNameStayApart) {
  SetOption(txl_Options.rndblocks, "YES");
  for (const char *name : {"LONGNAME-A", "LONGNAME-B"}) Block(name, {Point(1, 1)}, 0, 0, 0, name);
  Block("*U1", {Point(1, 1)});
  for (const char *name : {"LONGNAME-A", "LONGNAME-B", "LONGNAME-A", "*U1"})
    Insert({name, 0, 0, 1, 1, 0});
  std::vector<El> els;
  std::vector<std::string> details;
  std::string out = Translate(&els, &details);
  EXPECT_EQ(details, (std::vector<std::string>{"DETAIL 1 \"LONGNAME\"", "DETAIL 2 \"LONGNAME\"",
                                               "DETAIL 3 \"\""}));
  std::vector<El> dittos = Of(els, 1050);
  ASSERT_EQ(dittos.size(), 4u) << out;
  EXPECT_EQ(dittos[0].W(9), -1);
  EXPECT_EQ(dittos[1].W(9), -2);
  EXPECT_EQ(dittos[2].W(9), -1);
  EXPECT_EQ(dittos[3].W(9), -3);
  for (const char *name : {"LONGNAME-A", "LONGNAME-B"}) {
    const std::string what =
        std::string("The block name ") + name + " is cut to the detail name LONGNAME";
    size_t first = out.find(what);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(what, first + 1), std::string::npos) << out;
  }
}

/* An inserted anonymous block stays unnamed, also where its file repeats
** its name as the second name (DXF writers do); a second name of its own
** is kept. */
TEST_F(TxliInsert, AnonymousBlocksStayUnnamed) {
  SetOption(txl_Options.rndblocks, "YES");
  Block("*U1", {Point(1, 1)});
  Block("*U2", {Point(1, 1)}, 0, 0, 0, "*U2");
  Block("*U3", {Point(1, 1)}, 0, 0, 0, "VALVE");
  for (const char *name : {"*U1", "*U2", "*U3"}) Insert({name, 0, 0, 1, 1, 0});
  std::vector<El> els;
  std::vector<std::string> details;
  std::string out = Translate(&els, &details);
  EXPECT_EQ(details, (std::vector<std::string>{"DETAIL 1 \"\"", "DETAIL 2 \"\"", "DETAIL 3 \"VALVE\""}))
      << out;
}

/* ---- Dimensions ------------------------------------------------------------ */

class TxliDimension : public TxliInsert {
protected:
  void TearDown() override {
    txli_SetHandler(TXL_RT(TXL_FAM_DIMENSION, 0), nullptr);
    txli_SetHandler(TXLI_DIMENSION_EXPLODED, nullptr);
    TxliInsert::TearDown();
  }

public:
  struct Dim {
    int32_t type;
    double angle;
    const char *text;   /* null: none */
    double p10[2], p13[2], p14[2], p15[2];
    const char *block = "*D1";
    const char *style = "";
    double p16[2] = {0, 0};
    double horiz = 0;   /* group 51 */
  };
  MDA_PTR Dimension(const Dim &d, double xdata_height = 0) {
    txl_DimensionRec *r = (txl_DimensionRec *)New(TXL_RT(TXL_FAM_DIMENSION, 0));
    strncpy(r->block, d.block, TXL_NAME_LEN - 1);
    strncpy(r->style, d.style, TXL_NAME_LEN - 1);
    r->type = d.type;
    r->angle = d.angle;
    memcpy(r->defpoint, d.p10, sizeof d.p10);
    memcpy(r->point13, d.p13, sizeof d.p13);
    memcpy(r->point14, d.p14, sizeof d.p14);
    memcpy(r->point15, d.p15, sizeof d.p15);
    memcpy(r->point16, d.p16, sizeof d.p16);
    r->horiz_dir = d.horiz;
    r->text_mid[0] = 3, r->text_mid[1] = 4;
    if (d.text) {
      EXPECT_EQ(mda_StrDup(0, r, d.text, &r->text), 0);
    }
    if (xdata_height != 0) {
      EXPECT_EQ(mda_AllocMemory(0, r, sizeof(txl_XDataApp), &r->p.xdata.apps), 0);
      txl_XDataApp *app = r->p.xdata.apps;
      memset(app, 0, sizeof *app);
      strcpy(app->name, "ACAD");
      app->count = 2;
      EXPECT_EQ(mda_AllocMemory(0, app, 2 * sizeof(txl_XDataItem), &app->items), 0);
      memset(app->items, 0, 2 * sizeof(txl_XDataItem));
      app->items[0] = {1070, TXL_XD_INT, 0, {}};
      app->items[0].value.i = 140;
      app->items[1] = {1040, TXL_XD_REAL, 0, {}};
      app->items[1].value.r[0] = xdata_height;
      r->p.xdata.count = 1;
    }
    MDA_PTR p = MDA_NULL_PTR;
    Publish(r, &p);
    return p;
  }
  MDA_PTR Text(const char *value) {
    txl_TextRec *r = (txl_TextRec *)New(TXL_RT(TXL_FAM_TEXT, 0));
    EXPECT_EQ(mda_StrDup(0, r, value, &r->value), 0);
    r->p.eh.inblock = TXL_INBLOCK;
    MDA_PTR p = MDA_NULL_PTR;
    Publish(r, &p);
    return p;
  }
  /* A DIMSTYLE table of one entry, and a STYLE table when style_height
  ** is not negative. */
  void Styles(const char *name, double dimtxt, int32_t key, double style_height) {
    auto table = [&](int tbl, MDA_PTR entry) {
      void *rec = nullptr;
      EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT_TABLE(tbl), &rec), 0);
      txl_TableRec *t = (txl_TableRec *)rec;
      t->count = 1;
      EXPECT_EQ(mda_AllocMemory(0, t, sizeof(MDA_PTR), &t->entries), 0);
      t->entries[0] = entry;
      MDA_PTR p = MDA_NULL_PTR;
      Publish(rec, &p);
    };
    if (style_height >= 0) {
      void *rec = nullptr;
      EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT_ENTRY(TXL_TBL_STYLE), &rec), 0);
      ((txl_StyleEntry *)rec)->key = 3;
      ((txl_StyleEntry *)rec)->height = style_height;
      MDA_PTR e = MDA_NULL_PTR;
      EXPECT_EQ(mda_CreatePointer(0, rec, &e), 0);
      table(TXL_TBL_STYLE, e);
    }
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT_ENTRY(TXL_TBL_DIMSTYLE), &rec), 0);
    txl_DimstyleEntry *s = (txl_DimstyleEntry *)rec;
    strcpy(s->p.name, name);
    s->dimtxt = dimtxt;
    s->dimexe = 0.1;
    s->style_key = key;
    MDA_PTR e = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, rec, &e), 0);
    table(TXL_TBL_DIMSTYLE, e);
  }
  /* The text height the model's first dimension-default block holds. */
  double DefaultTextHeight() {
    std::ifstream in(ModelPath("DRAWING"));
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("DIMENSIONS 1 ", 0) != 0) continue;
      std::istringstream s(l.substr(13));
      std::vector<std::string> w;
      for (std::string t; s >> t;) w.push_back(t);
      int p5 = atoi(w[4].c_str());
      return strtod(w[p5 - 1].c_str(), nullptr);
    }
    return NAN;
  }
  static std::string TextOf(const El &e) {
    int n = (int)e.W(58);
    std::string s;
    for (int i = 0; (int)s.size() < n && 59 + i <= (int)e.words.size(); i++) {
      const std::string &w = e.words[58 + i];
      if (w.size() >= 2 && w[0] == '"') {
        s += w.substr(1, w.size() - 2);
      } else {
        int32_t v = (int32_t)strtol(w.c_str(), nullptr, 10);
        s.append((const char *)&v, 4);
      }
    }
    s.resize(std::min<size_t>(s.size(), (size_t)n));
    return s;
  }
};

/* A linear dimension rotated to another angle than an axis (within 1e-4
** degrees on either side, at 0 as at 90, 180 and 270) is parallel when
** the angle is its points' direction (either way round), else normal;
** both angular kinds are angle dimensions. */
TEST_F(TxliDimension, ItemTypesByKindAndAngle) {
  struct Case {
    int32_t type;
    double angle;
    double p13[2], p14[2];
    int32_t itype;
  } cases[] = {{0, 0, {}, {}, 1300},         {32, 180, {}, {}, 1300},      {160, -0.00005, {}, {}, 1300},
               {0, 90, {}, {}, 1301},        {128, 270, {}, {}, 1301},     {0, 45, {}, {}, 1303},
               {32, 45, {2, 2}, {1, 1}, 1302}, {32, 225, {2, 2}, {1, 1}, 1302},
               {32, 30, {2, 2}, {1, 1}, 1303}, {1, 30, {}, {}, 1302},      {2, 0, {}, {}, 1304},
               {162, 0, {}, {}, 1304},       {35, 0, {}, {}, 1306},        {4, 0, {}, {}, 1305},
               {165, 0, {}, {}, 1304},       {102, 0, {}, {}, 1309},       {6, 0, {}, {}, 1310},
               {7, 0, {}, {}, 0},            {-1, 0, {}, {}, 0},
               {0, 359.99995, {}, {}, 1300}, {0, 180.00005, {}, {}, 1300}, {0, -270, {}, {}, 1301},
               {0, 89.99995, {}, {}, 1301},  {0, -0.005, {}, {}, 1303},    {0, 359.9996, {}, {}, 1303},
               {0, 179.5, {}, {}, 1303},     {0, 179.2, {}, {}, 1303},     {0, 89.5, {}, {}, 1303},
               {0, 269.5, {}, {}, 1303},     {0, 90.005, {}, {}, 1303}};
  for (const Case &c : cases) {
    txl_DimensionRec d{};
    d.type = c.type;
    d.angle = c.angle;
    memcpy(d.point13, c.p13, sizeof c.p13);
    memcpy(d.point14, c.p14, sizeof c.p14);
    int32_t itype = -1, unsupported = -1;
    txli_DimensionItemType(&d, &itype, &unsupported);
    EXPECT_EQ(itype, c.itype) << c.type << " " << c.angle;
    EXPECT_EQ(unsupported, 0) << c.type << " " << c.angle;
  }
}

/* Near an axis a rotated dimension's kind follows what it measures, its
** angle and points taken as the store will hold them: horizontal or
** vertical only where measuring along the axis changes the measurement
** by no more than a step of the store's angle word would (the points'
** offset across the axis times the word's step at the angle: 2^-22
** radians near 180 degrees, 2^-23 near 90, far finer near 0), however far
** the points lie from the origin or across the axis.  The angle the output writes
** for 89.9999 degrees (its single-precision word, 89.9999000516) is filed
** as the kind 89.9999 was; one of the axis's own words is the axis; points
** on the axis's line measure alike at any turn within the window. */
TEST_F(TxliDimension, NearAnAxisTheKindKeepsTheMeasurement) {
  struct Case {
    double angle;
    double p13[2], p14[2];
    int32_t itype;
  } cases[] = {
      {89.9999, {20, 3}, {0, 0}, 1303},
      {89.99990005164062, {20, 3}, {0, 0}, 1303},
      {90.0001, {20, 3}, {0, 0}, 1303},
      {90.00009812712655, {20, 1000}, {0, 0}, 1303},
      {270.0001, {20, 3}, {0, 0}, 1303},
      {-89.99990005164062, {20, 100}, {0, 0}, 1303},
      {0.0001, {20, 3}, {0, 0}, 1303},
      {0.0001, {20, 100}, {0, 0}, 1303},
      {-0.0001, {20, 1000}, {0, 0}, 1303},
      {359.9999, {20, 100}, {0, 0}, 1303},
      {180.0001, {3, 100}, {0, 0}, 1303},
      {0.0001, {5020, 5003}, {5000, 5000}, 1303},
      {89.9999, {-4980, 5003}, {-5000, 5000}, 1303},
      {0.00002, {20, 3}, {0, 0}, 1303},
      {90, {20, 3}, {0, 0}, 1301},
      {90.00000250447816, {20, 1000}, {0, 0}, 1301},
      {-90.00000250447816, {1000, 20}, {0, 0}, 1301},
      {180, {3, 1000}, {0, 0}, 1300},
      {180.00000500895632, {3, 1000}, {0, 0}, 1300},
      /* Near 0 the word keeps 1e-5 degrees to some 1e-14 radians:
      ** measuring along the axis would move these by 5.2e-7 to 0.0175. */
      {0.00001, {20, 3}, {0, 0}, 1303},
      {0.00001, {20, 1000}, {0, 0}, 1303},
      {-0.00001, {20, 100000}, {0, 0}, 1303},
      {0.000001, {20, 100000}, {0, 0}, 1303},
      {0.00005, {20, 0}, {0, 0}, 1300},
      {89.99995, {5000, 5020}, {5000, 5000}, 1301},
  };
  for (const Case &c : cases) {
    txl_DimensionRec d{};
    d.angle = c.angle;
    memcpy(d.point13, c.p13, sizeof c.p13);
    memcpy(d.point14, c.p14, sizeof c.p14);
    int32_t itype = -1, unsupported = -1;
    txli_DimensionItemType(&d, &itype, &unsupported);
    EXPECT_EQ(itype, c.itype) << c.angle << " (" << c.p14[0] << ", " << c.p14[1] << ")-(" << c.p13[0] << ", "
                              << c.p13[1] << ")";
  }
}

/* An angle of any size is filed within -pi..pi at once: a drawing may
** give 1e20 degrees, from which taking off one turn at a time never
** ends.  1e20 degrees is 1.7513848 radians past whole turns. */
TEST_F(TxliDimension, AnAngleOfAnySizeIsFiledWithinAHalfTurn) {
  struct Case {
    const char *what;
    Dim dim;
    int32_t itype;
    int word;
    double value;
  };
  const std::vector<Case> cases = {
      {"rotated", {0, 1e20, "<>", {0, 0}, {0, 0}, {2, 0}, {0, 0}}, 1303, 9, 1.7513848153657818},
      {"ordinate, turned", {102, 0, "<>", {7, 1}, {2, 3}, {9, 8}, {0, 0}, "*D1", "", {0, 0}, -1e20}, 1309, 10,
       -1.7513848153657818},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EndDrawing();
    BeginDrawing();
    Block("*D1", {Point(9, 9)});
    Dimension(c.dim);
    std::vector<El> els;
    std::string out = Translate(&els);
    std::vector<El> dims;
    for (const El &e : els)
      if (e.itype >= 1300 && e.itype <= 1327) dims.push_back(e);
    ASSERT_EQ(dims.size(), 1u) << out;
    EXPECT_EQ(dims[0].itype, c.itype);
    EXPECT_NEAR(dims[0].W((int)dims[0].W(2) + c.word), c.value, 1e-6);
  }
}

TEST_F(TxliDimension, MeasuredValueReplacesTheFirstBrackets) {
  char out[TXLI_TEXT_BUFFER];
  MSG_ID st = 1;
  txli_MeasuredValue = 12.5;
  txli_FormatDimensionValue(2, "R<> <>mm", out, &st);
  EXPECT_EQ(st, 0);
  EXPECT_STREQ(out, "R12.50 <>mm");
  txli_FormatDimensionValue(0, "no value", out, &st);
  EXPECT_STREQ(out, "no value");
  std::string huge(5000, 'x');
  huge += "<>";
  txli_FormatDimensionValue(3, huge.c_str(), out, &st);
  EXPECT_EQ(strlen(out), (size_t)TXLI_TEXT_BUFFER - 1);
}

/* Each kind becomes its element, which names the entities of its block
** (a point here) as its parts: elements of the model level, in list 4 of
** word 4, and the explosion word k + 2 says it carries them.  An unknown
** type is filed as its block's entities and reported. */
TEST_F(TxliDimension, KindsBecomeElementsOrTheirBlocks) {
  struct Case {
    const char *what;
    Dim dim;
    const char *dimexplode;
    int itype;          /* 0: exploded */
    std::string text;   /* stored text */
    double w[6][2];     /* (word after k, value) checks */
  };
  const std::vector<Case> cases = {
      {"horizontal", {0, 0, "<>", {0, 0}, {1, 1}, {13.5, 1}, {0, 0}}, "NO", 1300, "12.50",
       {{4, 1}, {6, 13.5}, {9, 0}}},
      {"vertical, own text", {0, 90, "A", {0, 0}, {1, 1}, {1, 4}, {0, 0}}, "NO", 1301, "A",
       {{4, 1}, {7, 4}, {9, M_PI / 2}}},
      {"parallel", {1, 0, nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}}, "NO", 1302, "1.41",
       {{4, 1}, {5, 1}, {9, M_PI / 4}}},
      {"rotated along its points", {0, 45, "<>", {0, 0}, {1, 1}, {2, 2}, {0, 0}}, "NO", 1302, "1.41",
       {{4, 1}, {6, 2}, {9, -3 * M_PI / 4}}},
      {"rotated across its points", {0, 30, "<>", {0, 0}, {0, 0}, {2, 0}, {0, 0}}, "NO", 1303, "1.73",
       {{4, 0}, {6, 2}, {9, M_PI / 6}}},
      /* A rotation given as a whole turn (as a DWG file gives -20) is
      ** filed within -pi..pi. */
      {"rotated by 340 degrees", {0, 340, "<>", {0, 0}, {0, 0}, {2, 0}, {0, 0}}, "NO", 1303, "1.88",
       {{4, 0}, {6, 2}, {9, -M_PI / 9}}},
      {"radius", {4, 0, "R<>", {2, 2}, {0, 0}, {0, 0}, {5, 6}}, "NO", 1305, "R5.00",
       {{5, 2}, {7, 5}, {8, 5}, {9, atan2(-4.0, -3.0)}}},
      {"diameter", {3, 0, "<>", {0, 0}, {0, 0}, {0, 0}, {6, 8}}, "NO", 1306, "10.00",
       {{5, 3}, {7, 5}, {8, 10}, {9, atan2(-4.0, -3.0)}}},
      /* The origin's coordinate along the axis measured (k+5), its other
      ** one (k+4), the feature point, the leader's end (k+8, k+9); the
      ** measurement is the feature's distance from the origin. */
      {"ordinate x", {102, 0, "<>", {7, 1}, {2, 3}, {9, 8}, {0, 0}}, "NO", 1309, "5.00",
       {{5, 7}, {4, 1}, {6, 2}, {7, 3}, {8, 9}, {9, 8}}},
      {"ordinate y", {6, 0, "<>", {7, 4}, {2, 3}, {9, 8}, {0, 0}}, "NO", 1310, "1.00",
       {{5, 4}, {4, 7}, {6, 2}, {7, 3}, {8, 9}, {9, 8}}},
      /* Axes turned by 30 degrees (group 51 -30, kept at k+10): the
      ** feature (30, 20) of the turned axes from the origin (1, 2). */
      {"ordinate x, turned",
       {102, 0, "<>", {1, 2}, {1 + 30 * cos(M_PI / 6) - 20 * sin(M_PI / 6), 2 + 30 * sin(M_PI / 6) + 20 * cos(M_PI / 6)},
        {9, 8}, {0, 0}, "*D1", "", {0, 0}, -30},
       "NO", 1309, "30.00", {{5, 1}, {4, 2}, {10, -M_PI / 6}}},
      {"ordinate y, turned",
       {6, 0, "<>", {1, 2}, {1 + 30 * cos(M_PI / 6) - 20 * sin(M_PI / 6), 2 + 30 * sin(M_PI / 6) + 20 * cos(M_PI / 6)},
        {9, 8}, {0, 0}, "*D1", "", {0, 0}, 330},
       "NO", 1310, "20.00", {{5, 2}, {4, 1}, {10, -M_PI / 6}}},
      /* Vertex 15, legs through 13 and 14. */
      {"3-point angle", {5, 0, "<>", {5, 5}, {10, 0}, {0, 10}, {0, 0}}, "NO", 1304, "90.00",
       {{9, 0}, {10, M_PI / 2}, {5, 10}}},
      /* Lines 13-14 and 10-15, each leg at the middle of its line and
      ** towards the end nearer the arc point (16, at the origin here). */
      {"2-line angle", {2, 0, "<>", {0, 10}, {0, 0}, {10, 0}, {0, 0}}, "NO", 1304, "90.00",
       {{9, M_PI}, {10, -M_PI / 2}, {5, 5}, {8, 5}}},
      /* The same lines with the arc point (1, 1) near their vertex: the
      ** legs point from the vertex to the arc's side, though each line's
      ** end nearer the arc point is the vertex. */
      {"2-line angle, arc near the vertex",
       {2, 0, "<>", {0, 10}, {0, 0}, {10, 0}, {0, 0}, "*D1", "", {1, 1}}, "NO", 1304, "90.00",
       {{9, 0}, {10, M_PI / 2}, {5, 5}, {8, 5}}},
      {"unlisted kind", {9, 0, "<>", {0, 0}, {1, 1}, {2, 2}, {0, 0}}, "NO", 0, "", {}},
      {"dimexplode", {0, 0, "<>", {0, 0}, {1, 1}, {2, 2}, {0, 0}}, "YES", 0, "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EndDrawing();
    SetOption(txl_Options.dimexplode, c.dimexplode);
    BeginDrawing();
    /* The block: a point and, for dimensions without a text, "<>". */
    Block("*D1", {Point(9, 9), Text("<>")});
    Dimension(c.dim);
    placed.clear();
    std::vector<El> els;
    std::string out = Translate(&els);
    std::vector<El> dims, points;
    for (const El &e : els) {
      if (e.itype >= 1300 && e.itype <= 1327) dims.push_back(e);
      if (e.itype == 100) points.push_back(e);
    }
    EXPECT_EQ(placed.size(), 1u) << out;
    ASSERT_EQ(points.size(), 1u) << out;
    EXPECT_EQ(points[0].sub, 0);
    const bool reported = out.find("1 DIMENSION entities were filed as the entities of their blocks") !=
                          std::string::npos;
    EXPECT_EQ(reported, c.itype == 0 && strcmp(c.dimexplode, "NO") == 0) << out;
    if (c.itype == 0) {
      EXPECT_TRUE(dims.empty());
      continue;
    }
    ASSERT_EQ(dims.size(), 1u) << out;
    const El &e = dims[0];
    EXPECT_EQ(e.itype, c.itype);
    int k = (int)e.W(2);
    EXPECT_EQ(e.W(k), 1);
    EXPECT_EQ(e.W(k + 2), 1);
    EXPECT_EQ(e.W(6), 130);
    EXPECT_EQ(e.W(55), 3);
    EXPECT_EQ(e.W(56), 4);
    EXPECT_EQ(TextOf(e), c.text);
    for (const auto &w : c.w) {
      if (w[0] == 0) continue;
      EXPECT_NEAR(e.W(k + (int)w[0]), w[1], 1e-5) << "word k+" << w[0];
    }
    /* The parts: lists 1 to 3 empty, list 4 the point, list 5 the text. */
    const int d = (int)e.W(4);
    ASSERT_GT(d, 1);
    for (int list : {1, 2, 3}) EXPECT_EQ(e.W(d + 2 * list), 0) << "list " << list;
    ASSERT_EQ(e.W(d + 8), 1);
    EXPECT_EQ(e.W((int)e.W(d + 9)), points[0].ptr);
    ASSERT_EQ(e.W(d + 10), 1);
    const int text = (int)e.W((int)e.W(d + 11));
    int found = 0;
    for (const El &t : els)
      if (t.ptr == text && t.itype == 1400 && t.sub == 0) found++;
    EXPECT_EQ(found, 1);
  }
}

/* A dimension of a block's detail is the detail's; its parts are not (the
** detail's walk would draw them beside the dimension): they lie at the
** model level, where nothing walks them but their dimension. */
TEST_F(TxliDimension, ADimensionOfADetailKeepsItsPartsAtTheModelLevel) {
  Block("*D1", {Point(9, 9)});
  txl_DimensionRec *r = (txl_DimensionRec *)New(TXL_RT(TXL_FAM_DIMENSION, 0));
  strcpy(r->block, "*D1");
  r->p.eh.inblock = TXL_INBLOCK;
  MDA_PTR dim = MDA_NULL_PTR;
  Publish(r, &dim);
  Block("B", {dim, Point(1, 1)});
  Insert({"B", 10, 0, 1, 1, 0});
  Insert({"B", 20, 0, 1, 1, 0});
  std::vector<El> els;
  std::string out = Translate(&els);
  std::vector<El> dims = Of(els, 1300);
  ASSERT_EQ(dims.size(), 1u) << out;
  EXPECT_EQ(dims[0].sub, -1);
  std::map<int, int> points_by_subpart;
  for (const El &e : Of(els, 100)) points_by_subpart[e.sub]++;
  EXPECT_EQ(points_by_subpart, (std::map<int, int>{{-1, 1}, {0, 1}})) << out;
  const int d = (int)dims[0].W(4);
  ASSERT_EQ(dims[0].W(d + 8), 1);
  for (const El &e : Of(els, 100)) {
    if (e.sub != 0) continue;
    EXPECT_EQ(dims[0].W((int)dims[0].W(d + 9)), e.ptr);
  }
  EXPECT_EQ(Of(els, 1050).size(), 2u);
  for (const El &e : Of(els, 1050)) EXPECT_EQ(e.sub, 0);
}

/* The text is what the block shows when the record's own text asks for
** the measurement ("<>"): the drawing's value in its own units and scale
** (here 100 times the distance), not one measured again. */
TEST_F(TxliDimension, TheBlocksTextIsTheMeasurement) {
  Block("*D1", {Point(9, 9), Text("R1000")});
  Dimension({4, 0, "R<>", {2, 2}, {0, 0}, {0, 0}, {5, 6}});
  std::vector<El> els;
  std::string out = Translate(&els);
  std::vector<El> dims = Of(els, 1305);
  ASSERT_EQ(dims.size(), 1u) << out;
  EXPECT_EQ(TextOf(dims[0]), "R1000");
}

/* A model that runs full while a dimension's parts are made keeps none of
** them: the dimension goes whole into the next model. */
TEST_F(TxliDimension, AModelRunningFullKeepsNoPartsWithoutTheirDimension) {
  txl_PointRec *r = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0));
  r->location[0] = r->location[1] = 100;
  MDA_PTR p = MDA_NULL_PTR;
  Publish(r, &p);
  Block("*D1", {Point(1, 1), Point(2, 2), Point(3, 3)});
  Dimension({0, 0, "A", {0, 0}, {1, 1}, {3, 1}, {0, 0}});
  zvacc_SetElementLimit(1, 4);
  std::vector<El> first;
  std::string out = Translate(&first);
  std::vector<El> second = ReadModel(ModelPath("DRAWING          001"));
  ASSERT_EQ(first.size(), 1u) << out;
  EXPECT_EQ(first[0].itype, 100);
  EXPECT_EQ(first[0].W(first[0].W(2)), 100);
  ASSERT_EQ(second.size(), 4u) << out;
  std::vector<El> dims = Of(second, 1300);
  ASSERT_EQ(dims.size(), 1u) << out;
  const int d = (int)dims[0].W(4);
  EXPECT_EQ(dims[0].W(d + 8), 3);
  std::set<int> parts, points;
  for (int i = 0; i < 3; i++) parts.insert((int)dims[0].W((int)dims[0].W(d + 9) + i));
  for (const El &e : Of(second, 100)) points.insert(e.ptr);
  EXPECT_EQ(parts, points);
}

TEST_F(TxliDimension, StyleHeaderAndExtendedDataSetTheTextHeight) {
  struct Case {
    const char *what;
    bool table;
    int32_t key;
    double style_height;   /* < 0: no STYLE table */
    double xdata;          /* 0: none */
    double expect;
  };
  const std::vector<Case> cases = {
      {"header only", false, 0, -1, 0, 0.18},
      {"dimension style", true, 3, 0, 0, 0.3},
      {"fixed text style height", true, 3, 0.5, 0, 0.5},
      {"style number not in STYLE", true, 9, 0.5, 0, 0.3},
      {"no STYLE table", true, 3, -1, 0, 0.3},
      {"extended data", true, 3, 0, 0.25, 0.25},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EndDrawing();
    BeginDrawing();
    if (c.table) Styles("MINE", 0.3, c.key, c.style_height);
    Block("*D1", {Point(9, 9)});
    Dim d{0, 0, "1", {0, 0}, {1, 1}, {2, 1}, {0, 0}};
    d.style = "MINE";
    Dimension(d, c.xdata);
    std::vector<El> els;
    std::string out = Translate(&els);
    ASSERT_EQ(Of(els, 1300).size(), 1u) << out;
    EXPECT_NEAR(DefaultTextHeight(), c.expect, 1e-6);
  }
}

TEST_F(TxliDimension, ExplodedWithoutItsBlockIsSkipped) {
  SetOption(txl_Options.dimexplode, "YES");
  EndDrawing();
  BeginDrawing();
  Dim d{0, 0, "1", {0, 0}, {1, 1}, {2, 1}, {0, 0}};
  d.block = "*MISSING";
  Dimension(d);
  txl_PointRec *r = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0));
  r->location[0] = 7;
  MDA_PTR p = MDA_NULL_PTR;
  Publish(r, &p);
  std::vector<El> els;
  std::string out = Translate(&els);
  EXPECT_NE(out.find("block *MISSING is not defined"), std::string::npos) << out;
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].first, 7);
}

TEST_F(TxliDimension, DimensionInsideAnExplodedInsertIsExploded) {
  MDA_PTR pt = Point(1, 1);
  Block("*D1", {pt});
  txl_DimensionRec *r = (txl_DimensionRec *)New(TXL_RT(TXL_FAM_DIMENSION, 0));
  strcpy(r->block, "*D1");
  r->p.eh.inblock = TXL_INBLOCK;
  MDA_PTR dim = MDA_NULL_PTR;
  Publish(r, &dim);
  Block("B", {dim});
  Insert({"B", 10, 0, 2, 3, 0});
  std::vector<El> els;
  std::string out = Translate(&els);
  ASSERT_EQ(placed.size(), 1u) << out;
  EXPECT_NEAR(placed[0].first, 12, 1e-5);
  EXPECT_NEAR(placed[0].second, 3, 1e-5);
}

TEST_F(TxliInsert, SymbolTableBlocksBecomeSymbolInstances) {
  fs::copy(fs::path(ZV_SOURCE_DIR) / "examples/store/S", root / "store" / "S",
           fs::copy_options::recursive);
  ASSERT_EQ(ZV_symdrv(1, "S"), 0);
  /* Symbol 17 of table 3 is in the library: the first insert loads it into
  ** the model, the second finds it there; symbol 99 is not in the table
  ** and its insert becomes a ditto of the block. */
  Block("A_SYMTB003-017", {Point(1, 1)});
  Block("A_SYMTB003-099", {Point(1, 1)});
  Insert({"A_SYMTB003-017", 10, 20, -2, 2, 0});
  Insert({"A_SYMTB003-017", 30, 40, 1, 1, 90});
  Insert({"A_SYMTB003-099", 0, 0, 1, 1, 0});
  std::vector<El> els;
  std::string out = Translate(&els);
  std::vector<El> syms = Of(els, 1060);
  ASSERT_EQ(syms.size(), 2u) << out;
  int k = (int)syms[0].W(2);
  EXPECT_EQ(syms[0].W(k), 10);
  EXPECT_EQ(syms[0].W(k + 1), 20);
  EXPECT_NEAR(syms[0].W(k + 2), M_PI, 1e-6);
  EXPECT_EQ(syms[0].W(k + 3), 2);
  EXPECT_EQ(syms[0].W(k + 5), 1);
  EXPECT_NEAR(syms[1].W(k + 2), M_PI / 2, 1e-6);
  EXPECT_EQ(Of(els, 1050).size(), 1u);
  std::ifstream in(ModelPath("DRAWING"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("MEMBERS"), std::string::npos);
}

TEST_F(TxliDimension, LongTextIsCutWithAWarning) {
  Block("*D1", {Point(9, 9)});
  std::string text(300, 'x');
  Dim d{0, 0, text.c_str(), {0, 0}, {1, 1}, {2, 1}, {0, 0}};
  Dimension(d);
  std::vector<El> els;
  std::string out = Translate(&els);
  std::vector<El> dims = Of(els, 1300);
  ASSERT_EQ(dims.size(), 1u) << out;
  EXPECT_EQ(TextOf(dims[0]), std::string(256, 'x'));
  EXPECT_TRUE(SaidWhateverTheBreaks(out, "Text string is being truncated to 256 characters.\nDrawing file -"))
      << out;
}

TEST_F(TxliInsert, EachDittoOfAnArrayCarriesTheInsertsAttributes) {
  txl_AttribRec *a = (txl_AttribRec *)New(TXL_RT(TXL_FAM_ATTRIB, 0));
  EXPECT_EQ(mda_StrDup(0, a, "M6", &a->value), 0);
  EXPECT_EQ(mda_StrDup(0, a, "SIZE", &a->tag), 0);
  a->height = 1.0;
  a->p.eh.inblock = TXL_INBLOCK;
  MDA_PTR attrib = MDA_NULL_PTR;
  Publish(a, &attrib);
  Block("B", {Point(1, 1)});
  MDA_PTR ins = Insert({"B", 0, 0, 1, 1, 0, 3, 1, 10, 0});
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, ins, &rec), 0);
  txl_InsertRec *r = (txl_InsertRec *)rec;
  r->attribs_follow = 1;
  r->attrib_count = 1;
  ASSERT_EQ(mda_AllocMemory(0, r, sizeof(MDA_PTR), &r->attribs), 0);
  r->attribs[0] = attrib;
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ins), 0);
  std::vector<El> els;
  std::string out = Translate(&els);
  ASSERT_EQ(Of(els, 1050).size(), 3u) << out;
  EXPECT_EQ(Of(els, 1100).size(), 3u) << out;
  /* Each ditto owns one attribute. */
  std::ifstream in(ModelPath("DRAWING"));
  std::set<std::string> owners;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("ATTRIBUTE ", 0) == 0) owners.insert(l.substr(10, l.find(' ', 10) - 10));
  EXPECT_EQ(owners.size(), 3u);
}

TEST_F(TxliInsert, MirroredExplosionKeepsSizesPositive) {
  txli_SetHandler(TXL_RT(TXL_FAM_TEXT, 0), txli_HandleText);
  txl_TextRec *t = (txl_TextRec *)New(TXL_RT(TXL_FAM_TEXT, 0));
  EXPECT_EQ(mda_StrDup(0, t, "AB", &t->value), 0);
  t->height = 2.0;
  t->width = 1.0;
  t->p.eh.inblock = TXL_INBLOCK;
  MDA_PTR text = MDA_NULL_PTR;
  Publish(t, &text);
  Block("B", {text});
  Insert({"B", 0, 0, -2, 3, 0});
  std::vector<El> els;
  std::string out = Translate(&els);
  txli_SetHandler(TXL_RT(TXL_FAM_TEXT, 0), nullptr);
  std::vector<El> texts = Of(els, 1400);
  ASSERT_EQ(texts.size(), 1u) << out;
  int p = (int)texts[0].W(6);
  EXPECT_NEAR(texts[0].W(p), 6.0, 1e-5);       /* height x |3| */
  EXPECT_GT(texts[0].W(p + 1), 0.0);           /* width */
  EXPECT_GT(texts[0].W(p + 2), 0.0);           /* pitch */
  EXPECT_GT(texts[0].W(p + 3), 0.0);           /* line spacing */
}

TEST_F(TxliInsert, InsertOnAFrozenLayerAddsNothingUnderNo) {
  EndDrawing();
  SetOption(txl_Options.frozenlayers, "NO");
  BeginDrawing();
  AddLayerTable({{"0", 0, 7, "CONTINUOUS"}, {"F", 1, 2, "CONTINUOUS"}});
  Block("B", {Point(1, 1)});
  MDA_PTR ins = Insert({"B", 0, 0, 1, 1, 0});
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, ins, &rec), 0);
  strcpy(((txl_InsertRec *)rec)->p.eh.layer, "F");
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ins), 0);
  Insert({"B", 5, 5, 1, 1, 0});
  std::vector<El> els;
  std::vector<std::string> details;
  std::string out = Translate(&els, &details);
  std::vector<El> dittos = Of(els, 1050);
  ASSERT_EQ(dittos.size(), 1u) << out;
  EXPECT_EQ(dittos[0].W(11), 5);
  EXPECT_EQ(details.size(), 1u);
}

/* Texts of an exploded insert are laid out in the block's own units and
** then placed: the insert turns them as it turns its lines, and the
** offsets of the layout (along the text, down to the next line) are
** scaled once, by the placement. */
TEST_F(TxliInsert, ExplodedTextsTurnWithTheInsertAndAreScaledOnce) {
  txli_SetHandler(TXL_RT(TXL_FAM_TEXT, 0), txli_HandleText);
  txli_SetHandler(TXL_RT(TXL_FAM_MTEXT, 0), txli_HandleMtext);
  txl_TextRec *t = (txl_TextRec *)New(TXL_RT(TXL_FAM_TEXT, 0));
  EXPECT_EQ(mda_StrDup(0, t, "AB", &t->value), 0);
  t->height = 1.0;
  t->width = 1.0;
  t->insert[0] = 1, t->insert[1] = 2;
  t->p.eh.inblock = TXL_INBLOCK;
  MDA_PTR text = MDA_NULL_PTR;
  Publish(t, &text);
  txl_MtextRec *mt = (txl_MtextRec *)New(TXL_RT(TXL_FAM_MTEXT, 0));
  ASSERT_EQ(mda_AllocMemory(0, mt, TXL_MTEXT_CHUNK, &mt->chunks), 0);
  memset(mt->chunks[0], 0, TXL_MTEXT_CHUNK);
  strcpy(mt->chunks[0], "CD\\PEF");
  mt->chunk_count = 1;
  mt->insert[0] = 1, mt->insert[1] = 2;
  mt->xdir[0] = 1.0;
  mt->height = 1.0;
  mt->width = 100.0;
  mt->attachment = 1;
  mt->p.eh.inblock = TXL_INBLOCK;
  MDA_PTR mtext = MDA_NULL_PTR;
  Publish(mt, &mtext);
  Block("B", {text, mtext});
  /* At (10, 0), scales 2 and 3 (so exploded), turned 90 degrees: a block
  ** point (x, y) lands on (10 - 3y, 2x). */
  Insert({"B", 10, 0, 2, 3, 90});
  std::vector<El> els;
  std::string out = Translate(&els);
  txli_SetHandler(TXL_RT(TXL_FAM_TEXT, 0), nullptr);
  txli_SetHandler(TXL_RT(TXL_FAM_MTEXT, 0), nullptr);
  std::vector<El> texts = Of(els, 1400);
  ASSERT_EQ(texts.size(), 3u) << out;
  struct Want {
    const char *what;
    double x, y;   /* the element's text position */
  } want[] = {
      /* The TEXT's cell starts a half pitch-less-width before its
      ** insertion point and half a height above it: (0.833, 2.5) in the
      ** block. */
      {"TEXT", 10 - 3 * 2.5, 2 * (1 - (1 - 0.666) / 2)},
      /* The MTEXT's lines, 5/3 of the height apart in the block, each
      ** element's point half a gap (0.167) before its line and half a
      ** line gap (0.333) above its capitals, which reach up to 2. */
      {"MTEXT line 1", 10 - 3 * (2 + 0.333), 2 * (1 - 0.167)},
      {"MTEXT line 2", 10 - 3 * (2 + 0.333 - 5.0 / 3.0), 2 * (1 - 0.167)},
  };
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(want[i].what);
    const El &e = texts[i];
    int at = (int)e.W(5), p = (int)e.W(6);
    EXPECT_NEAR(e.W(at), want[i].x, 1e-4);
    EXPECT_NEAR(e.W(at + 1), want[i].y, 1e-4);
    EXPECT_NEAR(e.W(p), 3.0, 1e-5);          /* height x 3 */
    EXPECT_NEAR(e.W(p + 4), M_PI / 2, 1e-6); /* turned with the insert */
  }
}

/* A symbol insert's attributes go on its symbol instance (the symbol road
** dropped them without a word). */
TEST_F(TxliInsert, SymbolInstanceCarriesTheInsertsAttributes) {
  fs::copy(fs::path(ZV_SOURCE_DIR) / "examples/store/S", root / "store" / "S",
           fs::copy_options::recursive);
  ASSERT_EQ(ZV_symdrv(1, "S"), 0);
  txl_AttribRec *a = (txl_AttribRec *)New(TXL_RT(TXL_FAM_ATTRIB, 0));
  EXPECT_EQ(mda_StrDup(0, a, "000001 PART-042", &a->value), 0);
  EXPECT_EQ(mda_StrDup(0, a, "ZUA_000015", &a->tag), 0);
  a->height = 1.0;
  a->flags = 5;
  a->p.eh.inblock = TXL_INBLOCK;
  MDA_PTR attrib = MDA_NULL_PTR;
  Publish(a, &attrib);
  Block("SYMTB003-017", {Point(1, 1)});
  MDA_PTR ins = Insert({"SYMTB003-017", 150, 80, 1, 1, 0});
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, ins, &rec), 0);
  txl_InsertRec *r = (txl_InsertRec *)rec;
  r->attribs_follow = 1;
  r->attrib_count = 1;
  ASSERT_EQ(mda_AllocMemory(0, r, sizeof(MDA_PTR), &r->attribs), 0);
  r->attribs[0] = attrib;
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ins), 0);
  std::vector<El> els;
  std::string out = Translate(&els);
  ASSERT_EQ(Of(els, 1060).size(), 1u) << out;
  EXPECT_EQ(Of(els, 1100).size(), 1u) << out;
  /* The attribute belongs to the instance. */
  std::ifstream in(ModelPath("DRAWING"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = text.find("\nATTRIBUTE ");
  ASSERT_NE(at, std::string::npos) << text;
  int owner = atoi(text.c_str() + at + 11);
  bool owner_is_instance = false;
  for (size_t e = text.find("\nELEMENT "); e != std::string::npos; e = text.find("\nELEMENT ", e + 1))
    if (atoi(text.c_str() + e + 9) == owner)
      owner_is_instance = text.compare(text.find(' ', e + 9) + 1, 5, "1060 ") == 0;
  EXPECT_TRUE(owner_is_instance) << text;
  /* The hidden ATTRIB is the user attribute zvdwg wrote: it comes back
  ** with its text and number, no wrapper and no text element. */
  EXPECT_NE(text.find("\"PART-042\""), std::string::npos) << text;
  EXPECT_EQ(text.find("TAG_ZUA"), std::string::npos) << text;
  EXPECT_TRUE(Of(els, 1400).empty()) << text;
}

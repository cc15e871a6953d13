/*
** Inserts and blocks into the store: dittos of one detail per block (with
** array copies, mirrors and the nesting limit), symbol names, explosions
** placed by the insert (mirrored and nested), and the inserts a damaged
** drawing holds: undefined, self-inserting and huge arrays.
*/
#include "txli_fixture.h"

#include <cmath>
#include <functional>

namespace {

/* One ELEMENT line of a model file. */
struct El {
  int itype = 0, sub = 0, show = 0;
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
    int ptr = 0;
    std::istringstream s(l.substr(8));
    s >> ptr >> e.itype >> e.sub >> e.show;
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
                double by = 0, int32_t flags = 0, const char *name2 = "") {
    txl_BlockRec *b = (txl_BlockRec *)New(TXL_RT_BLOCK);
    strncpy(b->name, name, TXL_NAME_LEN - 1);
    strncpy(b->name2, name2, TXL_NAME_LEN - 1);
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
  ** lever at (1, 0). */
  std::vector<El> pivot = Of(els, 110), lever = Of(els, 120);
  ASSERT_EQ(pivot.size(), 1u);
  ASSERT_EQ(lever.size(), 1u);
  EXPECT_EQ(pivot[0].sub, -1);
  EXPECT_EQ(lever[0].sub, -1);
  EXPECT_EQ(pivot[0].W(11), 5);
  EXPECT_EQ(pivot[0].W(12), 6);
  EXPECT_EQ(lever[0].W(11), 1);
  EXPECT_EQ(lever[0].W(12), 0);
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
  };
  const std::vector<Case> cases = {
      {"YES", "PUMP", "PUMPHOUSING", 0, "DETAIL 1 \"PUMPHOUS\"", false},
      {"NO", "PUMP", "PUMPHOUSING", 0, "DETAIL 1 \"\"", false},
      {"YES", "A_SYMTB0123456", "X", 0, "DETAIL 1 \"0123456\"", false},
      {"YES", "SYMTB12", "X", 0, "DETAIL 1 \"\"", false},
      {"NO", "XR", "", 4, "DETAIL 1 \"\"", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EndDrawing();
    SetOption(txl_Options.rndblocks, c.rndblocks);
    SetOption(txl_Options.trans_unused_blks, "YES");
    BeginDrawing();
    Block(c.name, {Point(1, 1)}, 0, 0, c.flags, c.name2);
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

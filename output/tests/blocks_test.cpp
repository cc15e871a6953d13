/*
** Blocks and inserts over small stores written as model files: detail
** blocks and dittos, symbols (met twice, with variable text, nested, in
** batches, too deep), user attributes, dimensions of every kind with
** createdimension YES and NO, and area fills; each checked as the BLOCK
** records and their members, the INSERT, ATTDEF, ATTRIB and DIMENSION
** records in the drawing database.
*/
#include "out_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "output/txlo_blocks.h"
#include "output/txlo_blocks_int.h"
#include "output/txlo_geom.h"
#include "output/txlo_text.h"

namespace {

// The walk in All() takes a plain function as its callback, which cannot capture anything, so the
// pointers are gathered here. All() empties the list before each walk.
std::vector<MDA_PTR> g_all;
int Collect(MDA_PTR p)
{
  g_all.push_back(p);
  return 0;
}

// A family outside the table gives "?", so an unexpected member shows up in a failed comparison of
// Describe() texts instead of being passed over.
const char *FamilyName(int f)
{
  static const std::map<int, const char *> names = {
      {TXL_FAM_BLOCK, "BLOCK"},   {TXL_FAM_LINE, "LINE"},         {TXL_FAM_CIRCLE, "CIRCLE"},
      {TXL_FAM_ARC, "ARC"},       {TXL_FAM_TEXT, "TEXT"},         {TXL_FAM_INSERT, "INSERT"},
      {TXL_FAM_POLYLINE, "POLYLINE"}, {TXL_FAM_DIMENSION, "DIMENSION"}, {TXL_FAM_SOLID, "SOLID"},
      {TXL_FAM_ATTDEF, "ATTDEF"}, {TXL_FAM_ATTRIB, "ATTRIB"},     {TXL_FAM_POINT, "POINT"}};
  auto it = names.find(f);
  return it == names.end() ? "?" : it->second;
}

// Fixture that takes a test from model text to database records. The element helpers append lines
// to kvm and return the pointer they used, Open() writes the text out and opens it as a store,
// Go() dispatches one element, and All(), Rec() and Describe() read back what was made. Elements
// have to be added before Open(), because what is appended later is not in the file that was
// opened.
class Blocks : public Out {
protected:
  // The drawing database of one test: made in SetUp(), current while the test runs, and deleted in
  // TearDown().
  int db = 0;
  // Text of the model file so far, without its closing END line, which Open() adds while writing.
  // SetUp() puts in the header; a test that needs a second model assigns a whole new text.
  std::string kvm;
  // Pointer for the next element that does not ask for one. Tests that start a second model set it
  // back to 2, as pointers are numbered within one model.
  int32_t next_ptr = 2;

  void SetUp() override
  {
    Out::SetUp();
    MDA_MODEL_OPTIONS o;
    ASSERT_EQ(mda_InitModelOptions(0, &o), 0);
    o.ddf = txl_DrawingDdf;
    ASSERT_EQ(mda_CreateModel(0, &o, &db), 0);
    ASSERT_EQ(mda_SetCurrentModel(db), 0);
    ASSERT_EQ(mda_CreateEntityList(0, 1, &txlo_Context.block_list), 0);
    txlo_Context.drawing_model = db;
    // With factors of 1, the coordinates put into the elements can be compared directly with those
    // in the records.
    txlo_Context.upi = 1.0;
    txlo_Context.text_size = 0.164063;
    txlo_Context.point_tol = 0.0001;
    txlo_Context.view.scale = txlo_Context.view.inverse = 1.0f;
    // Differs from "0", the layer found after txlo_OutDetails, so a test can tell whether the
    // layer was changed or given back.
    strcpy(txlo_Context.view_layer, "V1");
    strcpy(txlo_Context.counter_text, "001");
    txlo_RegisterGeomHandlers();
    txlo_RegisterTextHandlers();
    txlo_RegisterBlockHandlers();
    txlo_ForgetBlocks();
    txlo__ForgetDetails();
    // These counters outlive a test. Starting from zero keeps numbered names such as *D0 and
    // *ANSI31_001 the same whichever tests ran before.
    txlo_DimensionBlocks = 0;
    txlo_AnonymousBlocks = 0;
    kvm = "KAVRO-MODEL 1\n"
          "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
          "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n";
  }
  void TearDown() override
  {
    /* The blocks given ATTDEFs go before their drawing. */
    MSG_ID held = 0;
    txlo_ReleaseAttdefBlocks(&held);
    EXPECT_EQ(held, 0);
    /* The other suites expect a dispatch table without handlers. */
    for (int32_t t = 0; t < 2000; t++) txlo_SetHandler(t, nullptr);
    // The list was created while db was current, so it is freed before that model is deleted.
    mda__FreeEntityList(txlo_Context.block_list);
    txlo_Context.block_list = nullptr;
    mda_SetCurrentModel(0);
    mda_DeleteModel(0, db);
    Out::TearDown();
  }

  /* ---- the model file ---- */
  int32_t El(int32_t itype, int32_t subpart, const Buf &b, int32_t nwords, int32_t ptr = 0)
  {
    if (!ptr) ptr = next_ptr;
    // A pointer chosen by the caller also moves the counter: after 1234567 the next element gets
    // 1234568, so later elements cannot collide with it. A chosen pointer below the counter leaves
    // it unchanged.
    next_ptr = std::max(next_ptr, ptr + 1);
    kvm += "ELEMENT " + std::to_string(ptr) + " " + std::to_string(itype) + " " +
           std::to_string(subpart) + " 1 :";
    // Element words are numbered from 1 but the vector from 0, so nwords is the number of the last
    // word to write: a line whose last value is in word 14 passes 14 and writes w[0] to w[13].
    for (int32_t i = 0; i < nwords; i++) kvm += " " + std::to_string(b.w[(size_t)i]);
    kvm += "\n";
    return ptr;
  }
  int32_t LineEl(int32_t subpart, float x0, float y0, float x1, float y1)
  {
    Buf b;
    b.Attr(3, 0, 1);
    // Word 2 holds the word number where the geometry starts; here the start and end points take
    // words 11 to 14.
    b.I(2, 11);
    b.R(11, x0), b.R(12, y0), b.R(13, x1), b.R(14, y1);
    return El(200, subpart, b, 14);
  }
  int32_t CircleEl(int32_t subpart, float x, float y, float r)
  {
    Buf b;
    b.Attr(3, 0, 1);
    b.I(2, 11);
    // Centre, radius, start and end angle in radians, then the start and end points. A full circle
    // begins and ends at the same place, (x + r, y), so that point is given twice.
    float v[9] = {x, y, r, 0, 6.2831855f, x + r, y, x + r, y};
    for (int i = 0; i < 9; i++) b.R(11 + i, v[i]);
    return El(300, subpart, b, 19);
  }
  int32_t TextEl(int32_t itype, int32_t subpart, const char *text)
  {
    Buf b;
    b.Attr(7, 0, 1);
    int32_t n = (int32_t)strlen(text);
    b.I(5, 15);
    b.R(15, 1.0f), b.R(16, 2.0f), b.I(17, 1), b.I(18, n);
    b.T(19, text);
    // Text is packed four characters to a word and rounded up: "12.5" fills word 19 and puts the
    // parameters at word 20, while five characters would put them at word 21.
    int32_t p = 19 + (n + 3) / 4;
    b.I(6, p);
    float tp[7] = {3.5f, 3.0f, 3.5f, 5.0f, 0, 0, 0};
    for (int i = 0; i < 7; i++) b.R(p + i, tp[i]);
    b.I(p + 7, n), b.I(p + 8, 1), b.I(p + 9, 2), b.I(p + 10, 0);
    return El(itype, subpart, b, p + 13);
  }
  // A ditto in the view, subpart 1. The rotation is in radians and mirror is a flag, not a factor.
  int32_t Ditto(int32_t detail, float x, float y, float rot, float scale, int32_t mirror,
                int32_t pen = 4)
  {
    Buf b;
    b.I(1, 6), b.I(2, 11), b.I(4, 9);
    // The detail is stored as its negative number, the same value that its elements carry as their
    // subpart: detail 3 is written as -3.
    b.I(6, 0), b.I(7, 1), b.I(8, pen), b.I(9, -detail);
    b.R(11, x), b.R(12, y), b.R(13, rot), b.R(14, scale), b.I(15, 0), b.I(16, mirror);
    return El(1050, 1, b, 16);
  }
  /* A symbol instance of table t, number n; variable texts in word 5. */
  int32_t Symbol(int32_t subpart, int32_t t, int32_t n, float x, float y,
                 std::vector<std::string> texts = {}, float rot = 0, float scale = 1,
                 int32_t mirror = 0)
  {
    Buf b;
    b.Attr(7, 0, 3);
    b.I(2, 15);
    b.R(15, x), b.R(16, y), b.R(17, rot), b.R(18, scale), b.I(19, 0), b.I(20, mirror);
    int32_t w = 21;
    // Layout for {"OUT1", "OUT2"}: the count in word 21, the record positions in 22 and 23, the
    // first record at 24 and the second at 29. Each record has four words before its text, here 4
    // + 1 words, so the table and number follow at word 34.
    if (!texts.empty()) {
      b.I(5, w);
      b.I(w, (int32_t)texts.size());
      int32_t rec = w + 1 + (int32_t)texts.size();
      for (size_t i = 0; i < texts.size(); i++) {
        b.I(w + 1 + (int32_t)i, rec);
        b.I(rec + 2, 1), b.I(rec + 3, (int32_t)texts[i].size());
        b.T(rec + 4, texts[i].c_str());
        rec += 4 + ((int32_t)texts[i].size() + 3) / 4;
      }
      w = rec;
    }
    // Word 4 has to be set after the texts, since they decide where the table and number lie: word
    // 21 without texts, further on with them.
    b.I(4, w);
    b.I(w, t), b.I(w + 1, n);
    return El(1060, subpart, b, w + 1);
  }
  // An attribute is written twice over: as an element 1100 that names its owner, and as an
  // ATTRIBUTE line that ties owner, number and element together. The owner must already have its
  // pointer, so it is created first.
  int32_t Attribute(int32_t owner, int32_t number, const std::string &text, int32_t ptr = 0)
  {
    Buf b;
    b.Attr(6, 1, 0);
    b.I(4, 14), b.I(5, 16);
    int32_t n = (int32_t)text.size();
    // The owner list comes after the packed text: "ABC" takes word 20, so the list starts at 21
    // with a count of 1, followed by the owner.
    int32_t list = 20 + (n + 3) / 4;
    b.I(14, list), b.I(15, number);
    b.R(16, 0), b.R(17, 0), b.I(18, 1), b.I(19, n);
    b.T(20, text.c_str());
    b.I(list, 1), b.I(list + 1, owner);
    int32_t p = El(1100, 0, b, list + 1, ptr);
    kvm += "ATTRIBUTE " + std::to_string(owner) + " " + std::to_string(number) + " " +
           std::to_string(p) + "\n";
    return p;
  }
  void Members(int32_t symbol, const std::vector<int32_t> &m)
  {
    // One MEMBERS line takes at most 1000 pointers; a longer list goes on in another line for the
    // same symbol, so 1001 members make lines of 1000 and 1. An empty list writes no line.
    for (size_t i = 0; i < m.size(); i += 1000) {
      kvm += "MEMBERS " + std::to_string(symbol) + " :";
      for (size_t k = i; k < m.size() && k < i + 1000; k++) kvm += " " + std::to_string(m[k]);
      kvm += "\n";
    }
  }
  void Open(const char *name)
  {
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete on disk before ZV_buopen reads it.
    std::ofstream(root / "store" / "A" / "GRP" / "USER" / (std::string(name) + ".kvm"))
        << kvm << "END\n";
    // A failed assertion here leaves Open() but not the calling test, which then runs on without
    // the store; the model text is printed to help find the bad line.
    ASSERT_EQ(ZV_buopen(2, 1, "GRP ", "USER  ", name, 1), 0) << kvm;
  }

  /* ---- running and looking ---- */
  MSG_ID Go(int32_t element)
  {
    int32_t space = 1, el = element;
    // Starting from 7 instead of 0 means that a dispatch which never sets the status cannot pass
    // as a success.
    MSG_ID st = 7;
    testing::internal::CaptureStderr();
    txlo_DispatchElement(&space, &el, &st);
    // Messages are added up over all the Go() calls of a test, so a Count() on err covers every
    // element dispatched so far, not the last one alone.
    err += testing::internal::GetCapturedStderr();
    return st;
  }
  // Records of one family in the order of the walk. Tests that index the result, as in inserts[0],
  // depend on that being the order in which the records were made.
  std::vector<MDA_PTR> All(int family)
  {
    g_all.clear();
    mda_ForEachEntity(0, db, Collect);
    std::vector<MDA_PTR> out;
    for (MDA_PTR p : g_all) {
      int f = 0, m = 0;
      mda_GetPtrType(p, &f, &m);
      if (f == family) out.push_back(p);
    }
    return out;
  }
  template <class T> T Rec(MDA_PTR p)
  {
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &data), 0);
    // Zeroed first, so a failed lock gives an empty record next to the reported failure. The copy
    // is shallow: pointer members still refer to the database's memory, which is why member lists
    // and texts are read by helpers that hold the lock.
    T out{};
    if (data) memcpy(&out, data, sizeof out);
    mda_UnlockEntity(0, p);
    return out;
  }
  /* "NAME: LINE CIRCLE" of a block. */
  std::string Describe(MDA_PTR block)
  {
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, block, &data), 0);
    const txl_BlockRec *b = (const txl_BlockRec *)data;
    std::string s = std::string(b->name) + ":";
    // The member pointers are copied while the block is locked, as the array belongs to the
    // record; their families are looked up after the unlock.
    std::vector<MDA_PTR> m(b->entities, b->entities + b->entity_count);
    mda_UnlockEntity(0, block);
    for (MDA_PTR p : m) {
      int f = 0, mm = 0;
      mda_GetPtrType(p, &f, &mm);
      s += std::string(" ") + FamilyName(f);
    }
    return s;
  }
  std::vector<std::string> BlockList()
  {
    std::vector<std::string> out;
    for (MDA_PTR p : All(TXL_FAM_BLOCK)) out.push_back(Describe(p));
    return out;
  }
  std::vector<MDA_PTR> BlockMembers(MDA_PTR block)
  {
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, block, &data), 0);
    const txl_BlockRec *b = (const txl_BlockRec *)data;
    std::vector<MDA_PTR> m(b->entities, b->entities + b->entity_count);
    mda_UnlockEntity(0, block);
    return m;
  }
  // What Go() has caught from stderr. Tests that call txlo_OutDetails catch its output themselves
  // and assign it here.
  std::string err;
  // Number of DIMENSION and INSERT records before a dispatch, used to show that one dimension
  // element adds exactly one of the two.
  size_t recs_before = 0;
};

TEST(BlockNames, NumberFieldsWidenOnlyWhenTheNumberDoesNotFit)
{
  // Zeros are put before the whole printed number, sign included, so -5 in three places is "0-5".
  // A number wider than its field keeps all its digits: 1234 in three places stays "1234".
  const struct {
    int32_t value, width;
    const char *want;
  } cases[] = {
      {7, 3, "007"},      {12, 3, "012"},        {999, 3, "999"},         {1234, 3, "1234"},
      {-5, 3, "0-5"},     {0, 3, "000"},         {15, 6, "000015"},       {999999, 6, "999999"},
      {1234567, 6, "1234567"}, {INT32_MIN, 6, "-2147483648"},
  };
  for (const auto &c : cases) {
    // The longest result, "-2147483648", needs 12 bytes with its NUL.
    char out[16];
    txlo_NumberField(c.value, c.width, out);
    EXPECT_STREQ(out, c.want) << c.value;
  }
}

TEST_F(Blocks, DetailsBecomeBlocksAndDittosInsertThem)
{
  kvm += "DETAIL 1 \"BRACKET\"\nDETAIL 2 \"BROKEN\"\nDETAIL 3 \"pin\"\n";
  LineEl(-1, 0, 0, 10, 0);
  CircleEl(-1, 5, 2.5f, 1);
  Buf rivet;
  rivet.Attr(3, 0, 1);
  rivet.I(2, 11);
  // The sole element of detail 2. Its handler is replaced below by one that fails, which leaves
  // that block empty.
  El(1230, -2, rivet, 14);
  LineEl(-3, 0, 0, 1, 1);
  // Mirrored, scaled by 2 and turned by 0.52359878 radians, which is 30 degrees.
  int32_t mirrored = Ditto(3, 10, 20, 0.52359878f, 2.0f, 1);
  int32_t plain = Ditto(1, 0, 0, 0, 1.0f, 0);
  Open("DETAILS");
  /* Every element of detail 2 fails to be read. */
  txlo_SetHandler(1230, [](int32_t *, int32_t *, txlo_Records *, MSG_ID *st) {
    *st = TXLO_ST_ACCESS;
  });
  int32_t space = 1, details[3] = {-1, -2, -3};
  MSG_ID st = 7;
  testing::internal::CaptureStderr();
  txlo_OutDetails(&space, 3, details, &st);
  err = testing::internal::GetCapturedStderr();
  txlo_SetHandler(1230, nullptr);
  EXPECT_EQ(st, 0);
  // The failing element costs one message and nothing else: the status stays 0, its block is kept
  // without members, and detail 3 is still written.
  EXPECT_EQ(Count(err, "Error accessing ACCESS data."), 1) << err;
  EXPECT_EQ(txlo_Context.current_block, MDA_NULL_PTR);
  EXPECT_STREQ(txlo_Context.view_layer, "0");
  // Block names are in capitals, so "pin" becomes PIN; name2 keeps the spelling of the detail.
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"BRACKET: LINE CIRCLE", "BROKEN:", "PIN: LINE"}));
  auto blocks = All(TXL_FAM_BLOCK);
  EXPECT_STREQ(Rec<txl_BlockRec>(blocks[2]).name2, "pin");
  EXPECT_EQ(Rec<txl_BlockRec>(blocks[0]).flags, 0);
  for (MDA_PTR m : BlockMembers(blocks[0])) EXPECT_EQ(Rec<txl_EntityPrefix>(m).eh.inblock, 1);

  EXPECT_EQ(Go(mirrored), 0);
  EXPECT_EQ(Go(plain), 0);
  auto inserts = All(TXL_FAM_INSERT);
  ASSERT_EQ(inserts.size(), 2u);
  auto a = Rec<txl_InsertRec>(inserts[0]);
  EXPECT_STREQ(a.block, "PIN");
  EXPECT_DOUBLE_EQ(a.insert[0], 10.0);
  EXPECT_DOUBLE_EQ(a.insert[1], 20.0);
  // Mirroring is written as a negative X scale together with a half turn. Scales of -2 and 2
  // followed by 180 degrees send (x, y) to (2x, -2y), a flip about the X axis; the ditto's own 30
  // degrees make the rotation 210.
  EXPECT_DOUBLE_EQ(a.xscale, -2.0);
  EXPECT_DOUBLE_EQ(a.yscale, 2.0);
  EXPECT_DOUBLE_EQ(a.zscale, 2.0);
  EXPECT_NEAR(a.rotation, 210.0, 1e-5);
  EXPECT_EQ(a.p.eh.colour, txlo_ColourMap[4]);
  auto b = Rec<txl_InsertRec>(inserts[1]);
  EXPECT_STREQ(b.block, "BRACKET");
  EXPECT_DOUBLE_EQ(b.xscale, 1.0);
  EXPECT_EQ(b.columns, 1);
  EXPECT_EQ(b.rows, 1);
}

/* With points written, a detail's pivot and lever points are not (its
** block implies them), but the pivot's colour is: the block carries it,
** as the input direction reads it for the two points it makes. */
TEST_F(Blocks, ThePivotsColourIsTheBlocks)
{
  kvm += "DETAIL 1 \"BRACKET\"\n";
  LineEl(-1, 0, 0, 10, 0);
  for (int32_t itype : {110, 120}) {
    Buf p;
    // Pen 5 differs from the line's pen 1, so the block's colour can only have come from the
    // points.
    p.Attr(3, 0, 5);
    p.I(2, 11);
    p.R(11, itype == 110 ? 0.0f : 1.0f), p.R(12, 0.0f);
    El(itype, -1, p, 12);
  }
  Open("PIVOT");
  int32_t space = 1, details[1] = {-1};
  MSG_ID st = 7;
  // The option is shared by all tests, so its value is kept and put back right after the call,
  // before any check.
  const int32_t points = txl_Options.points;
  txl_Options.points = 1;
  txlo_OutDetails(&space, 1, details, &st);
  txl_Options.points = points;
  EXPECT_EQ(st, 0);
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"BRACKET: LINE"}));
  auto blocks = All(TXL_FAM_BLOCK);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(Rec<txl_BlockRec>(blocks[0]).p.eh.colour, txlo_ColourMap[5]);
}

/* A detail that cannot be made current is reported and skipped; a walk
** that fails ends the details with the model's failure. */
TEST_F(Blocks, DetailFailures)
{
  kvm += "DETAIL 1 \"ONE\"\n";
  LineEl(-1, 0, 0, 10, 0);
  Open("DETFAIL");
  // There is no detail 9 in the store. It comes first so that the block of detail 1 shows the loop
  // went on after the failure.
  int32_t space = 1, details[2] = {-9, -1};
  MSG_ID st = 7;
  testing::internal::CaptureStderr();
  txlo_OutDetails(&space, 2, details, &st);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(Count(err, "to the Detail - 9."), 1) << err;
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"ONE: LINE"}));

  // The fault makes the step to the next element fail, which concerns the whole walk and not one
  // element. Unlike the missing detail above, it comes back in the status.
  zvacc_InjectFault("ZV_bunext", ZV_ST_INVALID);
  testing::internal::CaptureStderr();
  int32_t again[1] = {-1};
  txlo_OutDetails(&space, 1, again, &st);
  err = testing::internal::GetCapturedStderr();
  // Lifts the fault, so that the calls made after this test's check work again.
  zvacc_InjectFault(nullptr, 0);
  EXPECT_EQ(st, TXLO_ST_REPORTED);
  EXPECT_EQ(Count(err, "getting the next model pointer"), 1) << err;
  EXPECT_EQ(txlo_Context.current_block, MDA_NULL_PTR);
}

/* Dittos of a hand-edited store that would make detail blocks insert
** themselves or each other: the ditto that closes the loop is skipped
** with a message; the others are kept. */
TEST_F(Blocks, DittosThatCloseALoopOfDetailsAreSkipped)
{
  kvm += "DETAIL 1 \"LOOP\"\nDETAIL 2 \"A\"\nDETAIL 3 \"B\"\nDETAIL 4 \"C\"\n";
  // Like Ditto(), but with a free subpart, so that the ditto lies inside a detail instead of the
  // view. Words left out here, such as position and rotation, are not needed for the loop check.
  auto ditto_in = [&](int32_t subpart, int32_t detail) {
    Buf b;
    b.I(1, 6), b.I(2, 11), b.I(4, 9);
    b.I(7, 1), b.I(9, -detail);
    b.R(14, 1.0f);
    return El(1050, subpart, b, 16);
  };
  LineEl(-1, 0, 0, 10, 0);
  // The references are LOOP to itself, A to B, B to C, C to A, and C to LOOP. The first is a loop
  // by itself. C to A closes a loop because A already leads to C through B. C to LOOP is harmless,
  // as LOOP leads nowhere once its own ditto is dropped.
  int32_t self = ditto_in(-1, 1);
  int32_t a_b = ditto_in(-2, 3);
  int32_t b_c = ditto_in(-3, 4);
  int32_t c_a = ditto_in(-4, 2);
  int32_t c_1 = ditto_in(-4, 1);
  Open("LOOPDET");
  int32_t space = 1, details[4] = {-1, -2, -3, -4};
  MSG_ID st = 7;
  testing::internal::CaptureStderr();
  txlo_OutDetails(&space, 4, details, &st);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(Count(err, "It contains itself"), 2) << err;
  for (int32_t skipped : {self, c_a})
    EXPECT_EQ(Count(err, "MPTR - " + std::to_string(skipped) + ", Type - 1050"), 1) << err;
  EXPECT_EQ(BlockList(),
            (std::vector<std::string>{"LOOP: LINE", "A: INSERT", "B: INSERT", "C: INSERT"}));
  (void)a_b, (void)b_c, (void)c_1;
}

/* Details of one model that share a name (blocks whose names the input
** direction cut to the same 8 characters) each get a block of their own,
** and each ditto places its own detail's block; a later model of the
** chain with that name again takes the next free number. */
TEST_F(Blocks, EqualDetailNamesOfOneModelStayApart)
{
  kvm += "DETAIL 1 \"LONGNAME\"\nDETAIL 2 \"LONGNAME\"\nDETAIL 3 \"LONGNAME\"\n";
  std::vector<int32_t> dittos;
  for (int32_t d = 1; d <= 3; d++) {
    // The radius equals the detail number, and the dittos below stand at x = 0, 100 and 200, which
    // makes the three equal names distinct in content and place.
    CircleEl(-d, 0, 0, (float)d);
    dittos.push_back(Ditto(d, 100.0f * (float)(d - 1), 0, 0, 1.0f, 0));
  }
  Open("FIRST");
  int32_t space = 1, details[3] = {-1, -2, -3};
  MSG_ID st = 7;
  txlo_OutDetails(&space, 3, details, &st);
  EXPECT_EQ(st, 0);
  for (int32_t d : dittos) EXPECT_EQ(Go(d), 0) << err;
  // A new text instead of an addition: the second model has its own header, its own detail 1 and
  // its own pointers from 2.
  kvm = "KAVRO-MODEL 1\nDETAIL 1 \"LONGNAME\"\n"
        "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n";
  next_ptr = 2;
  LineEl(-1, 0, 0, 10, 0);
  int32_t later = Ditto(1, 0, 0, 0, 1.0f, 0);
  Open("SECOND");
  // The counter of the second model. 002_LONGNAME would be its natural name, but the first model
  // has already used that for its third detail, so the block becomes 003_LONGNAME.
  strcpy(txlo_Context.counter_text, "002");
  // A count of 1 takes only the first entry of details, the one detail this model has.
  txlo_OutDetails(&space, 1, details, &st);
  EXPECT_EQ(Go(later), 0) << err;
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"LONGNAME: CIRCLE", "001_LONGNAME: CIRCLE",
                                                   "002_LONGNAME: CIRCLE", "003_LONGNAME: LINE"}));
  auto inserts = All(TXL_FAM_INSERT);
  ASSERT_EQ(inserts.size(), 4u);
  const char *placed[4] = {"LONGNAME", "001_LONGNAME", "002_LONGNAME", "003_LONGNAME"};
  for (size_t i = 0; i < 4; i++) EXPECT_STREQ(Rec<txl_InsertRec>(inserts[i]).block, placed[i]);
  /* Each block keeps the detail's own name as its second name. */
  for (MDA_PTR b : All(TXL_FAM_BLOCK)) EXPECT_STREQ(Rec<txl_BlockRec>(b).name2, "LONGNAME");
}

/* Equal detail names in two models of a chain: the second model's block
** gets the model counter, and its ditto places its own detail. */
TEST_F(Blocks, EqualDetailNamesOfTwoModelsStayApart)
{
  kvm += "DETAIL 1 \"BRACKET\"\n";
  LineEl(-1, 0, 0, 10, 0);
  int32_t d1 = Ditto(1, 0, 0, 0, 1.0f, 0);
  Open("FIRST");
  int32_t space = 1, details[1] = {-1};
  MSG_ID st = 7;
  txlo_OutDetails(&space, 1, details, &st);
  EXPECT_EQ(Go(d1), 0);
  kvm = "KAVRO-MODEL 1\nDETAIL 1 \"BRACKET\"\n"
        "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n";
  next_ptr = 2;
  // A circle where the first model's BRACKET has a line, so the block list shows which model a
  // block came from.
  CircleEl(-1, 0, 0, 3);
  int32_t d2 = Ditto(1, 0, 0, 0, 1.0f, 0);
  Open("SECOND");
  strcpy(txlo_Context.counter_text, "002");
  txlo_OutDetails(&space, 1, details, &st);
  EXPECT_EQ(Go(d2), 0);
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"BRACKET: LINE", "002_BRACKET: CIRCLE"}));
  auto inserts = All(TXL_FAM_INSERT);
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_STREQ(Rec<txl_InsertRec>(inserts[0]).block, "BRACKET");
  EXPECT_STREQ(Rec<txl_InsertRec>(inserts[1]).block, "002_BRACKET");
}


/* A TEXT record's value. */
std::string TextValue(MDA_PTR p)
{
  void *data = nullptr;
  EXPECT_EQ(mda_LockEntity(0, p, &data), 0);
  // A record without a value reads as an empty string. The text is copied before the unlock, as it
  // belongs to the record.
  std::string v = ((txl_TextRec *)data)->value ? ((txl_TextRec *)data)->value : "";
  mda_UnlockEntity(0, p);
  return v;
}

TEST_F(Blocks, SymbolsMetAgainReuseTheirBlock)
{
  int32_t line = LineEl(0, -5, 0, 5, 0);
  int32_t circle = CircleEl(0, 0, 0, 5);
  int32_t first = Symbol(1, 7, 12, 100, 50);
  // The same table and number as the first, but placed differently: position, rotation, scale and
  // mirroring belong to the INSERT, so the block can be shared.
  int32_t second = Symbol(1, 7, 12, 10, 20, {}, 0.52359878f, 2.0f, 1);
  // Table 1234 does not fit the three places of the name and is written in full. Cut to three
  // digits it would share the name SYMTB123-012 with the next symbol.
  int32_t wide = Symbol(1, 1234, 12, 0, 0);
  int32_t cut = Symbol(1, 123, 12, 0, 0);
  for (int32_t s : {first, second, wide, cut}) Members(s, {line, circle});
  Open("SYMBOLS");
  for (int32_t s : {first, second}) EXPECT_EQ(Go(s), 0) << err;
  // The prefix is part of the name looked up, so the same symbol met under another prefix gets a
  // block of its own. That is why five dispatches make five inserts but four blocks.
  strcpy(txlo_Context.model_prefix, "003_");
  EXPECT_EQ(Go(first), 0);
  txlo_Context.model_prefix[0] = '\0';
  EXPECT_EQ(Go(wide), 0);
  EXPECT_EQ(Go(cut), 0);
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"SYMTB007-012: LINE CIRCLE",
                                                    "003_SYMTB007-012: LINE CIRCLE",
                                                    "SYMTB1234-012: LINE CIRCLE",
                                                    "SYMTB123-012: LINE CIRCLE"}));
  auto inserts = All(TXL_FAM_INSERT);
  ASSERT_EQ(inserts.size(), 5u);
  auto a = Rec<txl_InsertRec>(inserts[0]);
  auto b = Rec<txl_InsertRec>(inserts[1]);
  EXPECT_STREQ(a.block, "SYMTB007-012");
  EXPECT_STREQ(b.block, "SYMTB007-012");
  EXPECT_DOUBLE_EQ(a.insert[0], 100.0);
  EXPECT_DOUBLE_EQ(a.xscale, 1.0);
  EXPECT_DOUBLE_EQ(b.xscale, -2.0);
  EXPECT_DOUBLE_EQ(b.yscale, 2.0);
  EXPECT_NEAR(b.rotation, 210.0, 1e-5);
  /* The symbol's state is given back: no current block or insert. */
  EXPECT_EQ(txlo_Context.current_block, MDA_NULL_PTR);
  EXPECT_EQ(txlo_CurrentInsert, MDA_NULL_PTR);
  EXPECT_STREQ(txlo_Context.view_layer, "V1");
}

TEST_F(Blocks, UserAttributesAreAttdefsOfTheBlockAndAttribsOfTheInsert)
{
  int32_t line = LineEl(0, 0, 0, 1, 0);
  int32_t sym = Symbol(1, 3, 17, 0, 0);
  Members(sym, {line});
  // Two attributes equal in number and text. They differ in their pointers alone, and the tags are
  // made from those.
  int32_t a1 = Attribute(sym, 12, "ABC");
  int32_t a2 = Attribute(sym, 12, "ABC");
  // Its owner is a line, which has no INSERT to carry an ATTRIB, so it leaves no record.
  int32_t lone = Attribute(line, 1, "NOBODY");
  int32_t high = Attribute(sym, 7, "HIGH", 1234567);
  /* A ditto of a detail that has no block: its ATTDEF has nowhere to go. */
  kvm += "DETAIL 1 \"D\"\n";
  LineEl(-1, 0, 0, 1, 1);
  int32_t ditto = Ditto(1, 0, 0, 0, 1, 0);
  int32_t da = Attribute(ditto, 5, "X");
  Open("ATTRS");
  EXPECT_EQ(Go(sym), 0) << err;
  EXPECT_EQ(Go(lone), 0);
  EXPECT_EQ(Go(ditto), 0);
  auto defs = All(TXL_FAM_ATTDEF);
  auto atts = All(TXL_FAM_ATTRIB);
  // The symbol's block gets ATTDEFs for a1 and high; a2, equal to a1 in number and text, adds
  // none. Each attribute still gives an ATTRIB: three on the symbol's insert and one on the
  // ditto's, four in all.
  ASSERT_EQ(defs.size(), 2u);
  ASSERT_EQ(atts.size(), 4u);
  /* A pointer of a million or more keeps all its digits in the tag. */
  EXPECT_STREQ(Rec<txl_AttdefRec>(defs[1]).tag, "ZUA_1234567");
  EXPECT_STREQ(Rec<txl_AttribRec>(atts[2]).value, "000007 HIGH");
  auto d = Rec<txl_AttdefRec>(defs[0]);
  char tag[16];
  snprintf(tag, sizeof tag, "ZUA_%06d", (int)a1);
  // A value is the attribute number in six places, a blank and the text: number 12 with "ABC"
  // gives "000012 ABC".
  EXPECT_STREQ(d.default_value, "000012 ABC");
  EXPECT_STREQ(d.prompt, "Enter data");
  EXPECT_STREQ(d.tag, tag);
  EXPECT_EQ(d.flags, 5);
  EXPECT_DOUBLE_EQ(d.width, 1.0);
  EXPECT_STREQ(d.style, "STANDARD");
  auto t = Rec<txl_AttribRec>(atts[1]);
  snprintf(tag, sizeof tag, "ZUA_%06d", (int)a2);
  EXPECT_STREQ(t.value, "000012 ABC");
  EXPECT_STREQ(t.tag, tag);
  EXPECT_STREQ(Rec<txl_AttribRec>(atts[3]).value, "000005 X");
  auto blocks = All(TXL_FAM_BLOCK);
  ASSERT_EQ(blocks.size(), 1u);
  // ATTDEFs are counted apart from the members: two of them here, beside the one line.
  EXPECT_EQ(Rec<txl_BlockRec>(blocks[0]).attdef_count, 2);
  EXPECT_EQ(Rec<txl_BlockRec>(blocks[0]).entity_count, 1);
  auto inserts = All(TXL_FAM_INSERT);
  ASSERT_EQ(inserts.size(), 2u);
  auto i = Rec<txl_InsertRec>(inserts[0]);
  EXPECT_EQ(i.attrib_count, 3);
  EXPECT_EQ(i.attribs_follow, 1);
  EXPECT_EQ(Rec<txl_InsertRec>(inserts[1]).attrib_count, 1);
  (void)da;
  (void)high;
}

/* Texts past their limits are cut with a warning naming the element. */
TEST_F(Blocks, LongAttributeAndVariableTextsAreCut)
{
  // The member text has to be of a kind that takes its value from the symbol's variable texts;
  // otherwise the long text would not be used.
  int32_t text = TextEl(1404, 0, "V");
  int32_t sym = Symbol(1, 1, 1, 0, 0, {std::string(2000, 'Q')});
  Members(sym, {text});
  int32_t attr = Attribute(sym, 1, std::string(300, 'A'));
  Open("CUTS");
  EXPECT_EQ(Go(sym), 0);
  EXPECT_EQ(Count(err, "Attribute text longer than 255 characters is cut"), 1) << err;
  EXPECT_EQ(Count(err, "MPTR - " + std::to_string(attr) + ", Type - 1100"), 1) << err;
  EXPECT_EQ(Count(err, "Variable text 1 is cut after 1024 bytes"), 1) << err;
  EXPECT_EQ(Count(err, "MPTR - " + std::to_string(sym) + ", Type - 1060"), 1) << err;
  auto atts = All(TXL_FAM_ATTRIB);
  ASSERT_EQ(atts.size(), 1u);
  // The limit of 255 applies to the attribute's own text. The number and blank in front come on
  // top, so the whole value has 262 characters.
  EXPECT_EQ(std::string(Rec<txl_AttribRec>(atts[0]).value), "000001 " + std::string(255, 'A'));
}

/* A variable-text count that reaches past the element: the symbol is an
** access failure, reported and skipped, and nothing is left current. */
TEST_F(Blocks, VariableTextCountPastTheElementIsReported)
{
  Buf b;
  b.Attr(7, 0, 3);
  b.I(2, 15);
  b.R(18, 1.0f);
  b.I(5, 21);
  // The element ends at word 23, so a list of 99999 texts starting at word 21 cannot lie inside
  // it. The other words are set as in Symbol(), so the count is what is out of order.
  b.I(21, 99999);
  b.I(4, 22);
  b.I(22, 1), b.I(23, 1);
  int32_t sym = El(1060, 1, b, 23);
  Open("BADCOUNT");
  // The status is 0 although the symbol failed: the failure has been reported and the next element
  // can be processed.
  EXPECT_EQ(Go(sym), 0);
  EXPECT_EQ(Count(err, "Error accessing ACCESS data."), 1) << err;
  EXPECT_EQ(Count(err, "MPTR - " + std::to_string(sym) + ", Type - 1060"), 1) << err;
  EXPECT_TRUE(All(TXL_FAM_INSERT).empty());
  EXPECT_EQ(txlo_Context.current_block, MDA_NULL_PTR);
  EXPECT_EQ(txlo_VariableTexts, nullptr);
}

/* Symbols with variable text inside each other: each reads its own
** texts, in order, and the outer one goes on after the inner one. */
TEST_F(Blocks, NestedSymbolsWithVariableTextKeepTheirOwnTexts)
{
  // All three elements hold the same text "T", so any other value found in a TEXT record must come
  // from the variable texts of a symbol.
  int32_t t1 = TextEl(1404, 0, "T");
  int32_t t2 = TextEl(1404, 0, "T");
  int32_t t3 = TextEl(1404, 0, "T");
  int32_t inner = Symbol(0, 1, 2, 0, 0, {"IN"});
  int32_t outer = Symbol(1, 1, 1, 0, 0, {"OUT1", "OUT2"});
  int32_t blank = Symbol(1, 1, 3, 0, 0, {"*[Z[D$@[ GONE"});
  Members(inner, {t1});
  // The inner symbol stands between the two texts. The outer one must therefore take up its list
  // again at "OUT2", not start over or read on in the inner list.
  Members(outer, {t2, inner, t3});
  Members(blank, {t1});
  Open("NESTED");
  EXPECT_EQ(Go(outer), 0) << err;
  EXPECT_EQ(Go(blank), 0) << err;
  // Blocks with variable text get a running number in their names, so they are not shared as plain
  // symbols are. The outer block is numbered before the inner one because it is opened first.
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"SYMTB001-001-VT001: TEXT INSERT TEXT",
                                                    "SYMTB001-002-VT002: TEXT",
                                                    "SYMTB001-003-VT003:"}));
  std::vector<std::string> values;
  for (MDA_PTR p : All(TXL_FAM_TEXT)) values.push_back(TextValue(p));
  /* The marked text is stored empty: one NUL, a blank cell, so no TEXT,
  ** as for any text of blanks alone. */
  EXPECT_EQ(values, (std::vector<std::string>{"OUT1", "IN", "OUT2"}));
  EXPECT_EQ(txlo_VariableTextCount, 0);
}

TEST_F(Blocks, SymbolOfMoreThanAThousandMembersIsReadInBatches)
{
  std::vector<int32_t> lines;
  // One member more than a batch of 1000, so the reader has to come back for a second batch that
  // holds a single line.
  for (int i = 0; i < 1001; i++) lines.push_back(LineEl(0, 0, (float)i, 1, (float)i));
  int32_t sym = Symbol(1, 9, 9, 0, 0);
  Members(sym, lines);
  Open("BIG");
  EXPECT_EQ(Go(sym), 0);
  auto blocks = All(TXL_FAM_BLOCK);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(Rec<txl_BlockRec>(blocks[0]).entity_count, 1001);
}

/* An instance of a symbol among the members of the same symbol (another
** instance element, so the store takes it): the inner one is skipped with
** a message instead of making the block insert itself. */
TEST_F(Blocks, SymbolInsideItsOwnBlockIsSkipped)
{
  int32_t inner = Symbol(0, 5, 5, 1, 1);
  int32_t line = LineEl(0, 0, 0, 1, 0);
  // The same table and number as inner, hence the same block name, although the two elements have
  // different pointers. The loop has to be noticed by the name.
  int32_t outer = Symbol(1, 5, 5, 0, 0);
  Members(outer, {line, inner});
  Members(inner, {line});
  Open("SELFSYM");
  EXPECT_EQ(Go(outer), 0);
  EXPECT_EQ(Count(err, "It contains itself"), 1) << err;
  EXPECT_EQ(Count(err, "MPTR - " + std::to_string(inner) + ", Type - 1060"), 1) << err;
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"SYMTB005-005: LINE"}));
  EXPECT_EQ(All(TXL_FAM_INSERT).size(), 1u);
}

/* Symbols nested deeper than the limit: the one past it is skipped with a
** message, the others are written. */
TEST_F(Blocks, SymbolsNestedTooDeepAreSkippedWithAMessage)
{
  std::vector<int32_t> syms;
  // A chain of numbers 1 to TXLO_MAX_NESTING + 2, each a different symbol, so that depth and not
  // repetition stops it. The first lies in the view, the others with subpart 0.
  for (int i = 0; i < TXLO_MAX_NESTING + 2; i++) syms.push_back(Symbol(i == 0 ? 1 : 0, 1, i + 1, 0, 0));
  for (size_t i = 0; i + 1 < syms.size(); i++) Members(syms[i], {syms[i + 1]});
  Members(syms.back(), {LineEl(0, 0, 0, 1, 1)});
  Open("DEEP");
  EXPECT_EQ(Go(syms[0]), 0);
  EXPECT_EQ(Count(err, "It contains itself or lies more than 64 levels deep."), 1) << err;
  // Indexes start at 0, so this is the first symbol past the limit: with 64 levels, syms[0] to
  // syms[63] get blocks, syms[64] is skipped, and syms[65] is never reached.
  EXPECT_EQ(Count(err, "MPTR - " + std::to_string(syms[TXLO_MAX_NESTING]) + ", Type - 1060"), 1)
      << err;
  EXPECT_EQ(All(TXL_FAM_BLOCK).size(), (size_t)TXLO_MAX_NESTING);
  EXPECT_EQ(txlo_Context.current_block, MDA_NULL_PTR);
}


/* ---- dimensions ---------------------------------------------------------- */

class Dims : public Blocks {
protected:
  // An annotation line, element type 1540, used as a part of dimensions. The callers leave c0 and
  // c1 at 0.
  int32_t Ann(float x0, float y0, float x1, float y1, int32_t c0 = 0, int32_t c1 = 0)
  {
    Buf b;
    b.Attr(3, 0, 1);
    b.I(2, 11);
    b.R(11, x0), b.R(12, y0), b.R(13, x1), b.R(14, y1);
    b.I(4, 15);
    b.I(17, c0), b.I(18, c1);
    return El(1540, 1, b, 18);
  }
  int32_t Dim(int32_t itype, const std::vector<std::vector<int32_t>> &lists, int32_t ptr = 0)
  {
    Buf b;
    b.Attr(7, 0, 2);
    b.I(2, 15);
    b.I(4, 27);
    // The element has five lists, each given by a pair of words from 29 on: its length and the
    // word where it starts. The entries follow one another from word 39. A first list of two parts
    // gives 2 and 39 in words 29 and 30, and the next list would start at 41.
    int32_t w = 39;
    for (size_t i = 0; i < 5; i++) {
      // Lists the caller left out count as empty, with length 0 and start 0. The conditional
      // yields a temporary vector, which the reference keeps alive to the end of the loop body.
      const std::vector<int32_t> &l = i < lists.size() ? lists[i] : std::vector<int32_t>{};
      b.I(29 + 2 * (int32_t)i, (int32_t)l.size());
      b.I(30 + 2 * (int32_t)i, l.empty() ? 0 : w);
      for (int32_t e : l) b.I(w++, e);
    }
    b.I(6, w);
    b.I(w, 2);
    return El(itype, 1, b, w, ptr);
  }
  std::string DimText(MDA_PTR p)
  {
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &data), 0);
    // "(none)" tells a DIMENSION without any text apart from one whose text is empty.
    std::string v = ((txl_DimensionRec *)data)->text ? ((txl_DimensionRec *)data)->text : "(none)";
    mda_UnlockEntity(0, p);
    return v;
  }
};

TEST_F(Dims, EachKindWalksItsListsAndPlacesItsBlock)
{
  const struct {
    int32_t itype;
    const char *members;   /* x of the annotation line of each list walked */
    bool dimension;        /* DIMENSION under createdimension YES */
  } kinds[] = {
      {1300, "12345", true}, {1301, "12345", true}, {1302, "12345", true},
      {1303, "12345", true}, {1304, "12345", true}, {1305, "145", true},
      {1306, "145", true},   {1307, "12345", false}, {1309, "1245", true},
      {1310, "1245", true},  {1311, "145", false},   {1325, "1345", true},
      {1326, "1345", true},  {1327, "1345", true},
  };
  std::vector<int32_t> dims;
  for (const auto &k : kinds) {
    std::vector<std::vector<int32_t>> lists;
    // List i holds one line at x = i, so the x values of a block's members spell out which lists
    // were walked and in what order: "145" means that lists 2 and 3 were not.
    for (int i = 1; i <= 5; i++) lists.push_back({Ann((float)i, 0, (float)i, 1)});
    dims.push_back(Dim(k.itype, lists));
  }
  Open("DIMS");
  int n = 0;
  // The same elements are dispatched twice, first with createdimension YES, then NO. n runs on
  // through both passes, as block names do: 14 kinds give *D0 to *D27.
  for (int yes : {1, 0}) {
    txl_Options.createdimension = yes;
    for (size_t i = 0; i < dims.size(); i++, n++) {
      SCOPED_TRACE(std::to_string(kinds[i].itype) + (yes ? " YES" : " NO"));
      recs_before = All(TXL_FAM_DIMENSION).size() + All(TXL_FAM_INSERT).size();
      EXPECT_EQ(Go(dims[i]), 0) << err;
      auto blocks = All(TXL_FAM_BLOCK);
      // Has to stop the test when it fails, since blocks.back() below needs a block to be there.
      ASSERT_EQ(blocks.size(), (size_t)n + 1);
      auto b = Rec<txl_BlockRec>(blocks.back());
      EXPECT_EQ(std::string(b.name), "*D" + std::to_string(n));
      // Flag 1 marks an anonymous block, as the *D names do; the blocks of details have 0.
      EXPECT_EQ(b.flags, 1);
      std::string xs;
      for (MDA_PTR m : BlockMembers(blocks.back()))
        xs += std::to_string((int)Rec<txl_LineRec>(m).start[0]);
      EXPECT_EQ(xs, kinds[i].members);
      bool dimension = yes && kinds[i].dimension;
      auto placed = All(dimension ? TXL_FAM_DIMENSION : TXL_FAM_INSERT);
      ASSERT_FALSE(placed.empty());
      EXPECT_EQ(All(TXL_FAM_DIMENSION).size() + All(TXL_FAM_INSERT).size(), recs_before + 1);
      if (dimension) {
        EXPECT_EQ(std::string(Rec<txl_DimensionRec>(placed.back()).block), "*D" + std::to_string(n));
        // These dimensions have no annotation text. "<>" stands for the measured value in a
        // DIMENSION's text.
        EXPECT_EQ(DimText(placed.back()), "<> ");
      } else {
        auto r = Rec<txl_InsertRec>(placed.back());
        EXPECT_EQ(std::string(r.block), "*D" + std::to_string(n));
        EXPECT_DOUBLE_EQ(r.xscale, 1.0);
        EXPECT_DOUBLE_EQ(r.insert[0], 0.0);
      }
      // The state set while the parts are written must be cleared afterwards, or it would affect
      // the next element.
      EXPECT_EQ(txlo_Context.annotation_mode, 0);
      EXPECT_EQ(txlo_Context.override_mask, 0);
      EXPECT_EQ(txlo_Context.current_block, MDA_NULL_PTR);
    }
  }
}

/* The DIMENSION carries its own annotation text; a kind that places an
** INSERT does not pass its text on to the next dimension. */
TEST_F(Dims, TheDimensionTextIsTheDimensionsOwn)
{
  txl_Options.createdimension = 1;
  // The first dimension has a text of its own. The second has one too but is of a kind that places
  // an INSERT. The third has none, so it would show "C2" if the text of the second were kept.
  int32_t with_text = Dim(1300, {{Ann(0, 0, 10, 0), TextEl(1560, 1, "12.5")}});
  int32_t chamfer = Dim(1311, {{TextEl(1560, 1, "C2")}});
  // Kind 1325 does not walk the second list, so the line is put in the third.
  int32_t plain = Dim(1325, {{}, {}, {Ann(0, 0, 1, 0)}});
  int32_t outside = Ann(0, 0, 5, 5);
  Open("DIMTEXT");
  // An annotation line outside any dimension: it is dispatched without error and writes no LINE.
  EXPECT_EQ(Go(outside), 0);
  EXPECT_TRUE(All(TXL_FAM_LINE).empty());
  for (int32_t d : {with_text, chamfer, plain}) EXPECT_EQ(Go(d), 0) << err;
  auto dims = All(TXL_FAM_DIMENSION);
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(DimText(dims[0]), "12.5");
  EXPECT_EQ(DimText(dims[1]), "<> ");
  EXPECT_EQ(txlo_DimText, nullptr);
  EXPECT_EQ(txlo_CaptureDimText, 0);
  EXPECT_EQ(BlockList()[0], "*D0: LINE TEXT");
}

TEST_F(Dims, SixtyPartsAndADimensionThatContainsItself)
{
  std::vector<int32_t> parts;
  for (int i = 0; i < 60; i++) parts.push_back(Ann(0, (float)i, 1, (float)i));
  int32_t many = Dim(1300, {parts});
  int32_t part = Ann(0, 0, 2, 2);
  // The pointer is read before the element exists, so that the element can name itself in its own
  // list; Dim() is then told to use exactly this pointer.
  int32_t self = next_ptr;
  Dim(1301, {{part, self}}, self);
  Open("DIMSELF");
  EXPECT_EQ(Go(many), 0);
  EXPECT_EQ(Go(self), 0);
  EXPECT_EQ(Count(err, "It contains itself"), 1) << err;
  EXPECT_EQ(Count(err, "MPTR - " + std::to_string(self) + ", Type - 1301"), 1) << err;
  // Sixty times "LINE" separated by blanks; the last blank is dropped to match what Describe()
  // gives.
  EXPECT_EQ(BlockList(), (std::vector<std::string>{"*D0: " + [] {
                                                     std::string s;
                                                     for (int i = 0; i < 60; i++) s += "LINE ";
                                                     s.pop_back();
                                                     return s;
                                                   }(),
                                                   "*D1: LINE"}));
  // The dimension that names itself is still placed, with the one part that is valid; only the
  // inner reference is skipped.
  EXPECT_EQ(All(TXL_FAM_INSERT).size(), 2u);
}

/* ---- area fills ------------------------------------------------------------ */

class Fills : public Blocks {
protected:
  int32_t Fill(const char *pattern, float spacing, float angle, float dash, float gap,
               std::vector<float> xy)
  {
    Buf b;
    b.Attr(3, 0, 1);
    b.I(4, 11);
    b.T(11, pattern);
    b.R(16, spacing), b.R(17, 1.0f), b.R(18, angle), b.R(19, dash), b.R(20, gap);
    b.I(2, 21);
    // The boundary record: word 24 holds its length and word 25 the number of points, with the
    // coordinates from word 26. A box has 4 points and 8 coordinates, so the length is 9 and the
    // element ends at word 33.
    b.I(21, 0), b.I(22, 1), b.I(23, 24);
    int32_t n = (int32_t)xy.size() / 2;
    b.I(24, 2 * n + 1), b.I(25, n);
    for (size_t i = 0; i < xy.size(); i++) b.R(26 + (int32_t)i, xy[i]);
    return El(1600, 1, b, 25 + 2 * n);
  }
  std::vector<float> Box(float x0, float y0, float x1, float y1)
  {
    // The corners in order around the box. The first is not repeated at the end.
    return {x0, y0, x1, y0, x1, y1, x0, y1};
  }
};

TEST_F(Fills, HatchLinesBecomeABlockAndAnInsert)
{
  // Horizontal lines one unit apart fall on whole numbers of y, so a box from 0.5 to 107.5 holds
  // those at 1 to 107. The halves keep the box edges away from any hatch line.
  int32_t big = Fill("ANSI31  ", 1, 0, 0, 0, Box(0, 0.5f, 10, 107.5f));
  int32_t none = Fill("nopattX ", 1, 0, 0, 0, Box(0, 0.5f, 10, 2.5f));
  int32_t again = Fill("ANSI31  ", 1, 0, 0, 0, Box(0, 0.5f, 10, 1.5f));
  // The pattern name ends at its first blank, giving *AB. The single line of length 10 is cut into
  // dashes of 3 with gaps of 1: 0 to 3, 4 to 7, and 8 to 10, the last one shortened to 2.
  int32_t dashed = Fill("AB CD   ", 1, 0, 3, 1, Box(0, 0.5f, 10, 1.5f));
  Open("FILLS");
  for (int32_t f : {big, none, again, dashed}) EXPECT_EQ(Go(f), 0) << err;
  auto blocks = All(TXL_FAM_BLOCK);
  ASSERT_EQ(blocks.size(), 3u);
  std::vector<std::string> names;
  for (MDA_PTR b : blocks) names.push_back(Rec<txl_BlockRec>(b).name);
  // The second fill makes no block but uses up its number, so the names go from 001 to 003.
  EXPECT_EQ(names, (std::vector<std::string>{"*ANSI31_001", "*ANSI31_003", "*AB_004"}));
  EXPECT_EQ(Rec<txl_BlockRec>(blocks[0]).entity_count, 107);
  EXPECT_EQ(Rec<txl_BlockRec>(blocks[0]).flags, 1);
  std::vector<double> ys;
  for (MDA_PTR m : BlockMembers(blocks[0])) {
    auto l = Rec<txl_LineRec>(m);
    EXPECT_EQ(l.p.eh.inblock, 1);
    ys.push_back(l.start[1]);
  }
  // The lines may run upwards or downwards; what matters is that they come in sequence.
  EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()) || std::is_sorted(ys.rbegin(), ys.rend()));
  std::vector<double> lengths;
  for (MDA_PTR m : BlockMembers(blocks[2])) {
    auto l = Rec<txl_LineRec>(m);
    lengths.push_back(std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]));
  }
  ASSERT_EQ(lengths.size(), 3u);
  EXPECT_NEAR(lengths[0], 3.0, 1e-9);
  EXPECT_NEAR(lengths[1], 3.0, 1e-9);
  EXPECT_NEAR(lengths[2], 2.0, 1e-9);
  auto inserts = All(TXL_FAM_INSERT);
  ASSERT_EQ(inserts.size(), 3u);
  auto i = Rec<txl_InsertRec>(inserts[0]);
  EXPECT_STREQ(i.block, "*ANSI31_001");
  EXPECT_DOUBLE_EQ(i.xscale, 1.0);
  EXPECT_DOUBLE_EQ(i.insert[0], 0.0);
  // The lines belong to the block, but the INSERT that places it does not.
  EXPECT_EQ(i.p.eh.inblock, 0);
}

/* Hatch lines that cannot be read: reported, and nothing of the fill
** reaches the drawing. */
TEST_F(Fills, UnreadableHatchLinesLeaveNothing)
{
  int32_t fill = Fill("ANSI31  ", 1, 0, 0, 0, Box(0, 0.5f, 10, 60.5f));
  Open("BADFILL");
  // Reading the hatch lines fails although the element itself is sound. No empty block may stay
  // behind, unlike a detail whose elements fail.
  zvacc_InjectFault("zvacc_AreaFillLines", ZV_ST_INVALID);
  EXPECT_EQ(Go(fill), 0);
  zvacc_InjectFault(nullptr, 0);
  EXPECT_EQ(Count(err, "Error accessing ACCESS data."), 1) << err;
  EXPECT_TRUE(All(TXL_FAM_BLOCK).empty());
  EXPECT_TRUE(All(TXL_FAM_LINE).empty());
  EXPECT_TRUE(All(TXL_FAM_INSERT).empty());
  EXPECT_EQ(txlo_InBlock, 0);
}

/* One hatch line cut into dashes: where each dash lies. */
TEST_F(Fills, DashesOfOneLine)
{
  // A line of 3.5 gets one dash, as the next would start at 4, beyond the end. A line of no length
  // is still one LINE. When dash and gap add up to 0, as with 2 and -2, stepping would not
  // advance, so the whole line is drawn.
  const struct {
    double x0, y0, x1, y1, dash, gap;
    std::vector<double> ends;   /* x0 y0 x1 y1 of each LINE */
  } cases[] = {
      {0, 0, 10, 0, 3, 1, {0, 0, 3, 0, 4, 0, 7, 0, 8, 0, 10, 0}},
      {0, 0, 3.5, 0, 3, 1, {0, 0, 3, 0}},
      {0, 10, 0, 0, 3, 1, {0, 10, 0, 7, 0, 6, 0, 3, 0, 2, 0, 0}},
      {5, 5, 5, 5, 3, 1, {5, 5, 5, 5}},
      {0, 0, 10, 0, 0, 0, {0, 0, 10, 0}},    /* would never end: solid */
      {0, 0, 10, 0, 2, -2, {0, 0, 10, 0}},
  };
  for (const auto &c : cases) {
    // The records made are collected in this shared list, so it is emptied for each case to hold
    // the dashes of that case alone.
    txlo_MadeRecords.count = 0;
    double a[2] = {c.x0, c.y0}, b[2] = {c.x1, c.y1};
    MSG_ID st = 7;
    txlo__HatchLine(a, b, 1, c.dash, c.gap, &st);
    EXPECT_EQ(st, 0);
    std::vector<double> got;
    for (int32_t i = 0; i < txlo_MadeRecords.count; i++) {
      auto l = Rec<txl_LineRec>(txlo_MadeRecords.ptrs[i]);
      for (double v : {l.start[0], l.start[1], l.end[0], l.end[1]}) got.push_back(v);
    }
    // Has to stop the test on a difference, because the loop below reads c.ends at every index of
    // got.
    ASSERT_EQ(got.size(), c.ends.size()) << c.x1 << " " << c.dash;
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], c.ends[i], 1e-9) << i;
  }
  // The list is global and would otherwise keep pointers into a database that TearDown() deletes.
  txlo_MadeRecords.count = 0;
}

}  // namespace

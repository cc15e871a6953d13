/*
** annot_dim_test.cpp -- the DIMENSION fillers on dimension elements of a
** store (groups 10-16, 40, 50, 70 and 1 per kind, the collected
** annotation points and their absence), and the ATTRIB and ATTDEF
** attachments.
*/
#include "annot_fixture.h"

#include "toolkit/mda/mda_mblock.h"

#include <algorithm>
#include <chrono>

namespace {

typedef void (*Filler)(int32_t, int32_t, const int32_t *, txl_DimensionRec *);

class DimFill : public AnnotTest {
protected:
  /* A dimension element: attributes at 7, geometry (12 words) at 15 with
  ** the given values from k+3 on, empty lists at 27, text "12.5" at
  ** (40, 50) at 39, text style mode at 45. */
  int32_t AddDim(int32_t itype, std::vector<float> from3)
  {
    Buf b;
    b.Attr(7, 0, 1);
    b.I(2, 15);
    for (size_t i = 0; i < from3.size(); i++) b.R(15 + 3 + (long)i, from3[i]);
    b.I(4, 27);
    b.I(5, 39);
    b.R(39, 40.0f);
    b.R(40, 50.0f);
    b.I(41, 1);
    b.I(42, 4);
    b.T(43, "12.5");
    b.I(6, 45);
    return Add(itype, b);
  }
  /* The filler run on the element into a fresh DIMENSION record. */
  txl_DimensionRec Fill(Filler f, int32_t element)
  {
    std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
    int32_t itype = 0;
    EXPECT_EQ(ZV_buget(1, 1, element, &itype, data.data(), 1), 0);
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_DIMENSION, 0), &rec), 0);
    auto *d = (txl_DimensionRec *)rec;
    EXPECT_EQ(txl_InitDimensionRec(d), 0);
    f(1, element, data.data(), d);
    txl_DimensionRec out = *d;
    text = d->text ? d->text : "(none)";
    out.text = nullptr;
    mda_FreeMemory(0, d);
    return out;
  }
  void Collect(std::vector<std::pair<double, double>> points)
  {
    txlo_DimValueCount = 0;
    for (auto [x, y] : points) {
      txlo_DimValues[txlo_DimValueCount] = x;
      txlo_DimValues[txlo_DimValueCount + 1] = y;
      txlo_DimValueCount += 3;
    }
  }
  std::string text;
};

void ExpectPoint(const double *p, double x, double y, const char *group)
{
  EXPECT_NEAR(p[0], x, 1e-9) << group;
  EXPECT_NEAR(p[1], y, 1e-9) << group;
  EXPECT_EQ(p[2], 0.0) << group;
}

/* Linear kinds: measured points P1, P2 (k+4..k+7), the collected
** annotation points, and what groups 10, 13, 14, 50 and 70 become. */
struct LinearCase {
  const char *what;
  int32_t itype;
  float p1x, p1y, p2x, p2y;
  std::vector<std::pair<double, double>> collected;
  double p10[2], p13[2], p14[2];
  double rotation;
  int32_t type;
  float angle_word = 0.0f;  /* k+9 */
};

TEST_F(DimFill, LinearKinds)
{
  const float kMinus20 = -20 * (float)std::numbers::pi / 180;
  const LinearCase cases[] = {
      {"horizontal, lines at P1 then P2", 1300, 0, 0, 100, 0, {{0, 10}, {100, 10}},
       {0, 10}, {0, 0}, {100, 0}, 0.0, 0},
      {"horizontal, lines at P2 then P1", 1300, 0, 0, 100, 0, {{100, 10}, {0, 10}},
       {0, 10}, {100, 0}, {0, 0}, 0.0, 0},
      {"vertical, nothing collected: P1 and P2 stand in", 1301, 0, 0, 0, 50, {},
       {0, 0}, {0, 0}, {0, 50}, 90.0, 0},
      {"one collected point: P2 stands for the second", 1300, 0, 0, 100, 0, {{0, 10}},
       {100, 0}, {0, 0}, {100, 0}, 0.0, 0},
      {"aligned at 45 degrees", 1302, 0, 0, 10, 10, {}, {0, 0}, {0, 0}, {10, 10}, 45.0, 1},
      {"aligned, falling", 1302, 0, 0, 10, -10, {}, {0, 0}, {0, 0}, {10, -10}, -45.0, 1},
      {"aligned on one vertical", 1302, 5, 0, 5, -8, {}, {5, 0}, {5, 0}, {5, -8}, 90.0, 1},
      {"aligned, coincident points", 1302, 5, 5, 5, 5, {}, {5, 5}, {5, 5}, {5, 5}, 0.0, 1},
      /* A normal dimension measures along its angle word: rotated, not
      ** aligned with its points. */
      {"normal, falling points, measured along -20 degrees", 1303, 0, 0, 10, -10, {}, {0, 0}, {0, 0},
       {10, -10}, (double)kMinus20 * 180.0 / std::numbers::pi, 0, kMinus20},
      {"normal, coincident points", 1303, 5, 5, 5, 5, {}, {5, 5}, {5, 5}, {5, 5}, 0.0, 0},
  };
  for (const LinearCase &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t e = AddDim(c.itype, {7.0f, c.p1x, c.p1y, c.p2x, c.p2y, 0.0f, c.angle_word});
    Collect(c.collected);
    txl_DimensionRec d = Fill(txlo_FillLinearDim, e);
    ExpectPoint(d.defpoint, c.p10[0], c.p10[1], "10");
    ExpectPoint(d.point13, c.p13[0], c.p13[1], "13");
    ExpectPoint(d.point14, c.p14[0], c.p14[1], "14");
    ExpectPoint(d.text_mid, 40, 50, "11");
    EXPECT_NEAR(d.angle, c.rotation, 1e-9);
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.leader_length, 0.0);
    EXPECT_EQ(text, "<> ");
  }
}

TEST_F(DimFill, LinearRotationFollowsTheView)
{
  txlo_Context.view.angle = 0.5f;
  int32_t h = AddDim(1300, {0, 0, 0, 10, 0});
  int32_t v = AddDim(1301, {0, 0, 0, 0, 10});
  const double deg = (double)0.5f * 180.0 / std::numbers::pi;
  EXPECT_NEAR(Fill(txlo_FillLinearDim, h).angle, deg, 1e-12);
  EXPECT_NEAR(Fill(txlo_FillLinearDim, v).angle, deg + 90.0, 1e-12);
  txlo_Context.view.angle = 0.0f;
}

TEST_F(DimFill, OtherKinds)
{
  const float pi = (float)std::numbers::pi;
  /* Angular: P1 (0, 0) and P2 (10, 0) with legs at 0 and 90 degrees; 2 B
  ** is 4.  Each leg's line runs along its direction (13 to 14, 15 to 10);
  ** the arc point lies between the legs, on the bisector from their
  ** vertex (10, 0), as far out as the farther point. */
  txl_DimensionRec a = Fill(txlo_FillAngularDim, AddDim(1304, {0, 1, 0, 0, 10, 0, 0, pi / 2}));
  EXPECT_EQ(a.type, 2);
  const double c90 = std::cos((double)(pi / 2)), r2 = std::sqrt(0.5);
  ExpectPoint(a.point13, -4, 0, "13");
  ExpectPoint(a.point14, 4, 0, "14");
  ExpectPoint(a.point15, 10 - 4 * c90, -4, "15");
  ExpectPoint(a.defpoint, 10 + 4 * c90, 4, "10");
  EXPECT_NEAR(a.point16[0], 10 + 10 * r2, 1e-6);
  EXPECT_NEAR(a.point16[1], 10 * r2, 1e-6);
  EXPECT_EQ(a.angle, 0.0);
  EXPECT_EQ(text, "<> ");
  /* Parallel legs have no vertex: the arc point is the middle of P1 and
  ** P2. */
  txl_DimensionRec par = Fill(txlo_FillAngularDim, AddDim(1304, {0, 1, 0, 0, 10, 0, pi / 2, pi / 2}));
  ExpectPoint(par.point16, 5, 0, "16 of parallel legs");

  /* Radial: centre (1, 2), radius 3, leader angle 0. */
  txl_DimensionRec r = Fill(txlo_FillRadiusDim, AddDim(1305, {0, 0, 1, 2, 3, 3, 0, 0}));
  EXPECT_EQ(r.type, 4);
  ExpectPoint(r.defpoint, 1, 2, "10");
  ExpectPoint(r.point15, -2, 2, "15");
  txl_DimensionRec d = Fill(txlo_FillDiameterDim, AddDim(1306, {0, 0, 1, 2, 3, 6, 0, 0}));
  EXPECT_EQ(d.type, 3);
  ExpectPoint(d.defpoint, 4, 2, "10");
  ExpectPoint(d.point15, -2, 2, "15");
  EXPECT_EQ(d.leader_length, 0.0);

  /* Ordinate of the feature (10, 20): the value word 2 is the origin's
  ** coordinate along the axis measured (x for 1309, type 70), the word
  ** before it (3) its other one; the leader's end is the collected point,
  ** else the end the element keeps (k+8, k+9), else the feature point;
  ** k+10 the horizontal direction (radians). */
  Collect({{30, 40}});
  txl_DimensionRec x = Fill(txlo_FillOrdinateDim, AddDim(1309, {0, 3, 2, 10, 20, 31, 41}));
  EXPECT_EQ(x.type, 70);
  ExpectPoint(x.point13, 10, 20, "13");
  ExpectPoint(x.defpoint, 2, 3, "10");
  ExpectPoint(x.point14, 30, 40, "14");
  EXPECT_EQ(x.horiz_dir, 0.0);
  Collect({});
  txl_DimensionRec y = Fill(txlo_FillOrdinateDim, AddDim(1310, {0, 3, 2, 10, 20, 31, 41, -pi / 6}));
  EXPECT_EQ(y.type, 6);
  ExpectPoint(y.defpoint, 3, 2, "10 of the y type");
  ExpectPoint(y.point14, 31, 41, "14 kept by the element");
  EXPECT_NEAR(y.horiz_dir, -30.0, 1e-5) << "51: the axes measured along turned by 30 degrees";
  txl_DimensionRec none = Fill(txlo_FillOrdinateDim, AddDim(1310, {0, 0, 2, 10, 20}));
  ExpectPoint(none.point14, 10, 20, "14 without a collected or kept end");
}

TEST_F(DimFill, CapturedTextIsTakenCutAt256AndFreed)
{
  int32_t e = AddDim(1305, {0, 0, 0, 0, 1, 1, 0, 0});
  txlo_DimText = strdup(std::string(300, 'X').c_str());
  Fill(txlo_FillRadiusDim, e);
  EXPECT_EQ(text, std::string(256, 'X'));
  EXPECT_EQ(txlo_DimText, nullptr);
  txlo_DimText = strdup("R3");
  Fill(txlo_FillRadiusDim, e);
  EXPECT_EQ(text, "R3");
  Fill(txlo_FillRadiusDim, e);
  EXPECT_EQ(text, "<> ");
}

TEST_F(DimFill, ViewScaleOnTheReadValues)
{
  txlo_Context.apply_view_scale = 1;
  txlo_Context.view.scale = 2.0f;
  txlo_Context.view.inverse = 0.5f;
  txl_DimensionRec r = Fill(txlo_FillRadiusDim, AddDim(1305, {0, 0, 4, 6, 2, 2, 0, 0}));
  ExpectPoint(r.defpoint, 2, 3, "10");
  ExpectPoint(r.point15, 1, 3, "15");
  ExpectPoint(r.text_mid, 20, 25, "11");
  txlo_Context.apply_view_scale = 0;
  txlo_Context.view.scale = txlo_Context.view.inverse = 1.0f;
}

class Attach : public AnnotTest {};

TEST_F(Attach, AttribListGrowsByFifty)
{
  int32_t attached = -1;
  MSG_ID st = -9;
  txlo_AttachAttrib(MDA_MAKE_PTR(db, 7), &attached, &st);
  EXPECT_EQ(attached, 0) << "no current insert";
  EXPECT_EQ(st, 0);

  void *rec = nullptr;
  ASSERT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_INSERT, 0), &rec), 0);
  txl_InitInsertRec((txl_InsertRec *)rec);
  MDA_PTR insert = Ptr(rec);
  txlo_CurrentInsert = insert;
  std::vector<MDA_PTR> given;
  for (int i = 0; i < 120; i++) {
    given.push_back(MDA_MAKE_PTR(db, 100 + i));
    txlo_AttachAttrib(given.back(), &attached, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(attached, 1);
    if (i == 48 || i == 49 || i == 99) {
      void *data = nullptr;
      ASSERT_EQ(mda_LockEntity(0, insert, &data), 0);
      uint32_t size = 0;
      mda_GetMemorySize(MDA_MEMSIZE_PLAIN, ((txl_InsertRec *)data)->attribs, &size);
      mda_UnlockEntity(0, insert);
      /* The 50th grows the list to 100 entries, the 100th to 150. */
      EXPECT_GE(size, (i == 48 ? 50u : i == 49 ? 100u : 150u) * sizeof(MDA_PTR)) << i;
      if (i == 48) {
        EXPECT_LT(size, 100u * sizeof(MDA_PTR));
      }
    }
  }
  auto r = Rec<txl_InsertRec>(insert);
  EXPECT_EQ(r.attribs_follow, 1);
  ASSERT_EQ(r.attrib_count, 120);
  void *data = nullptr;
  ASSERT_EQ(mda_LockEntity(0, insert, &data), 0);
  std::vector<MDA_PTR> got(((txl_InsertRec *)data)->attribs, ((txl_InsertRec *)data)->attribs + 120);
  mda_UnlockEntity(0, insert);
  EXPECT_EQ(got, given);
}

TEST_F(Attach, AttdefWithAnEqualDefaultIsNotAttachedTwice)
{
  void *rec = nullptr;
  ASSERT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_BLOCK, 0), &rec), 0);
  txl_InitBlockRec((txl_BlockRec *)rec);
  MDA_PTR block = Ptr(rec);
  auto attdef = [&](const char *value, txl_AttdefRec **out) {
    void *a = nullptr;
    EXPECT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_ATTDEF, 0), &a), 0);
    auto *r = (txl_AttdefRec *)a;
    EXPECT_EQ(mda_AllocMemory(0, r, 16, &r->default_value), 0);
    strcpy(r->default_value, value);
    *out = r;
    return Ptr(r);
  };
  txl_AttdefRec *r1, *r2, *r3;
  MDA_PTR a1 = attdef("PART", &r1), a2 = attdef("PART", &r2), a3 = attdef("PARTS", &r3);
  int32_t attached = -1;
  MSG_ID st = -9;
  txlo_AttachAttdef(r1, a1, &attached, &st);
  EXPECT_EQ(attached, 0) << "no attribute block";
  txlo_AttributeBlock = block;
  txlo_AttachAttdef(r1, a1, &attached, &st);
  EXPECT_EQ(attached, 1);
  txlo_AttachAttdef(r2, a2, &attached, &st);
  EXPECT_EQ(attached, 0) << "same default value";
  txlo_AttachAttdef(r3, a3, &attached, &st);
  EXPECT_EQ(attached, 1) << "a longer text is another value";
  EXPECT_EQ(st, 0);
  EXPECT_EQ(Rec<txl_BlockRec>(block).attdef_count, 2);
}

}  // namespace

namespace {

class AttachMany : public AnnotTest {};

/* ATTDEFs a block was given by another hand are compared too; thousands
** of distinct values are attached without a search through the list. */
TEST_F(AttachMany, ValuesOfTheWholeListCount)
{
  auto attdef = [&](const std::string &value, txl_AttdefRec **out) {
    void *a = nullptr;
    EXPECT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_ATTDEF, 0), &a), 0);
    auto *r = (txl_AttdefRec *)a;
    EXPECT_EQ(mda_AllocMemory(0, r, (uint32_t)value.size() + 1, &r->default_value), 0);
    strcpy(r->default_value, value.c_str());
    *out = r;
    return Ptr(r);
  };
  txl_AttdefRec *r = nullptr;
  MDA_PTR given = attdef("GIVEN", &r);
  void *rec = nullptr;
  ASSERT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_BLOCK, 0), &rec), 0);
  auto *b = (txl_BlockRec *)rec;
  txl_InitBlockRec(b);
  ASSERT_EQ(mda_AllocMemory(0, b, 50 * sizeof(MDA_PTR), &b->attdefs), 0);
  b->attdefs[0] = given;
  b->attdef_count = 1;
  txlo_AttributeBlock = Ptr(b);

  int32_t attached = -1;
  MSG_ID st = -9;
  MDA_PTR again = attdef("GIVEN", &r);
  txlo_AttachAttdef(r, again, &attached, &st);
  EXPECT_EQ(attached, 0);
  for (int i = 0; i < 3000; i++) {
    MDA_PTR p = attdef("V" + std::to_string(i), &r);
    txlo_AttachAttdef(r, p, &attached, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(attached, 1) << i;
  }
  MDA_PTR dup = attdef("V1234", &r);
  txlo_AttachAttdef(r, dup, &attached, &st);
  EXPECT_EQ(attached, 0);
  EXPECT_EQ(Rec<txl_BlockRec>(txlo_AttributeBlock).attdef_count, 3001);
}

/* Attaching an ATTDEF costs the same whatever the block holds: a detail
** placed many times gives its block an ATTDEF for each instance's
** attribute, and each once stored the whole block, its growing list with
** it, anew (the best of three runs of each, so that a moment of load on
** the machine does not count).  The list holds every one, in order. */
TEST_F(AttachMany, AnAttdefCostsTheSameWhateverTheBlockHolds)
{
  const int given = 100000, added = 2000;
  double took[2] = {1e9, 1e9};
  for (int many = 0; many < 2; many++) {
    const int n = many ? given : 1;
    /* A block of n ATTDEFs, stored. */
    std::vector<MDA_PTR> want;
    for (int i = 0; i < n; i++) {
      void *a = nullptr;
      ASSERT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_ATTDEF, 0), &a), 0);
      auto *r = (txl_AttdefRec *)a;
      const std::string value = "G" + std::to_string(i);
      ASSERT_EQ(mda_AllocMemory(0, r, (uint32_t)value.size() + 1, &r->default_value), 0);
      strcpy(r->default_value, value.c_str());
      want.push_back(Ptr(r));
    }
    void *rec = nullptr;
    ASSERT_EQ(mda_NewRecord(0, db, TXL_RT(TXL_FAM_BLOCK, 0), &rec), 0);
    auto *b = (txl_BlockRec *)rec;
    txl_InitBlockRec(b);
    ASSERT_EQ(mda_AllocMemory(0, b, (uint32_t)(n * sizeof(MDA_PTR)), &b->attdefs), 0);
    std::copy(want.begin(), want.end(), b->attdefs);
    b->attdef_count = n;
    txlo_AttributeBlock = Ptr(b);

    /* Each ATTDEF made and attached as the user attributes' output does:
    ** created locked, attached, unlocked. */
    int32_t attached = -1;
    MSG_ID st = -9;
    auto attach = [&](const std::string &value) {
      void *a = nullptr;
      MDA_PTR p = MDA_NULL_PTR;
      ASSERT_EQ(mda_CreateEntity(0, db, TXL_RT(TXL_FAM_ATTDEF, 0), &a, &p), 0);
      auto *r = (txl_AttdefRec *)a;
      ASSERT_EQ(mda_AllocMemory(0, r, (uint32_t)value.size() + 1, &r->default_value), 0);
      strcpy(r->default_value, value.c_str());
      txlo_AttachAttdef(r, p, &attached, &st);
      ASSERT_EQ(st, 0);
      ASSERT_EQ(attached, 1) << value;
      ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
      want.push_back(p);
    };
    attach("FIRST");   /* the block's values are read here */
    for (int run = 0; run < 3; run++) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < added && !HasFatalFailure(); i++) attach("R" + std::to_string(run) + "-" + std::to_string(i));
      took[many] = std::min(took[many], std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      ASSERT_FALSE(HasFatalFailure());
    }
    void *data = nullptr;
    ASSERT_EQ(mda_LockEntity(0, txlo_AttributeBlock, &data), 0);
    const txl_BlockRec *held = (const txl_BlockRec *)data;
    EXPECT_EQ(std::vector<MDA_PTR>(held->attdefs, held->attdefs + held->attdef_count), want);
    mda_UnlockEntity(0, txlo_AttributeBlock);
  }
  EXPECT_LT(took[1], 3 * took[0] + 0.02) << "a block of 1 ATTDEF " << took[0] << " s, of " << given << " "
                                         << took[1] << " s";
}

}  // namespace

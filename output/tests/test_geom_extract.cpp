/*
** test_geom_extract.cpp -- the independent-entities list of a drawing
** (records owned by blocks, polylines and inserts left out), the copy of
** one layer's entities into another drawing, and the layer file names.
*/
#include <algorithm>

#include "test_geom_fixture.h"

// Fills a small drawing with the fixture's builders, sorts its records into two lists, and checks
// what stays independent once owned records are dropped and what a copy of one layer puts into a
// second model. SetUp creates both lists empty, so a test builds its records first and then calls
// Independent. The copy test sets the globals for target model, current layer, copied blocks and
// layering method by hand before it copies. The file names are tested apart, without a drawing.
extern int txlo__LayerModel;
void txlo__ClearBlockIndex(void);

namespace {

class GeomExtract : public Geom {
protected:
  void SetUp() override
  {
    Geom::SetUp();
    /* The source-block index belongs to the drawing of an earlier test. */
    txlo__ClearBlockIndex();
    ASSERT_EQ(mda_CreateEntityList(0, 1, &txlo_AllRecords), 0);
    ASSERT_EQ(mda_CreateEntityList(0, 1, &txlo_IndependentRecords), 0);
  }
  void TearDown() override
  {
    mda__FreeEntityList(txlo_AllRecords);
    mda__FreeEntityList(txlo_IndependentRecords);
    txlo_AllRecords = txlo_IndependentRecords = nullptr;
    Geom::TearDown();
  }
  /* Sorts every record and drops the owned ones; what is left. */
  std::vector<MDA_PTR> Independent()
  {
    // Two passes: the whole drawing is sorted first, then each record of the full list may take
    // what it owns out of the independent list, wherever that stands. Nothing empties the lists in
    // between, so call this once per test.
    mda_ForEachEntity(0, src, txlo_SortRecord);
    txlo_AllRecords->cursor[0] = txlo_AllRecords->head[0];
    MDA_PTR p;
    MSG_ID st = 0;
    while (mda_NextEntity(txlo_AllRecords, 0, &p) == 0) EXPECT_EQ(txlo_DropOwnedRecords(p, &st), 0);
    std::vector<MDA_PTR> left;
    txlo_IndependentRecords->cursor[0] = txlo_IndependentRecords->head[0];
    while (mda_NextEntity(txlo_IndependentRecords, 0, &p) == 0) left.push_back(p);
    return left;
  }
};

TEST_F(GeomExtract, OwnedRecordsLeaveTheIndependentList)
{
  MDA_PTR l1 = Line("A");
  MDA_PTR pl = Polyline("A", 3);
  MDA_PTR in_block_pl = Polyline("0", 2);
  MDA_PTR member = Line("0");
  MDA_PTR blk = Block("BLK", {member, in_block_pl});
  MDA_PTR i1 = Insert("A", "BLK");
  MDA_PTR i2 = Insert("A", "BLK");
  MDA_PTR no_block = Ptr(New<txl_InsertRec>(TXL_FAM_INSERT, "A"));
  std::vector<MDA_PTR> left = Independent();
  // Thirteen records, vertices counted one by one. Dropping shortens only the independent list,
  // never this one.
  EXPECT_EQ(txlo_AllRecords->count[0], 1 + 4 + 3 + 1 + 1 + 3);
  // The order is that of creation. An insert whose block name was never filled in stays as well.
  EXPECT_EQ(left, (std::vector<MDA_PTR>{l1, pl, i1, i2, no_block}));
  (void)blk;
}

TEST_F(GeomExtract, SelfInsertingBlockEnds)
{
  // The block holds an insert of itself, so following block names without a stop would never
  // return.
  MDA_PTR inner = Insert("0", "LOOP");
  Block("LOOP", {inner});
  MDA_PTR outer = Insert("A", "LOOP");
  EXPECT_EQ(Independent(), (std::vector<MDA_PTR>{outer}));
}

TEST_F(GeomExtract, CopyIntoALayerDrawing)
{
  MDA_PTR pl = Polyline("A", 2);
  Block("BLK", {Line("0")});
  MDA_PTR ins = Insert("A", "BLK");
  Line("B");
  Independent();

  int layer = 0;
  MDA_MODEL_OPTIONS o;
  ASSERT_EQ(mda_InitModelOptions(0, &o), 0);
  o.ddf = txl_DrawingDdf;
  ASSERT_EQ(mda_CreateModel(0, &o, &layer), 0);
  mda_SetCurrentModel(db);
  txlo__LayerModel = layer;
  strcpy(txlo_CurrentLayer, "A");
  txlo_CopiedBlocks = otm_Create(0, TXLO_LAYER_LEN, txl_CompareNames32, nullptr);
  txlo_LayerCopies = 0;
  txl_Options.layer_method = TXL_LAYER_BYLINETYPE;
  for (MDA_PTR p : {pl, ins}) EXPECT_EQ(txlo_CopyLayerEntity(p), 0);
  EXPECT_EQ(txlo_CopyLayerEntity(ins), 0);   /* the block is not copied twice */
  // One for each of the three calls: the vertices, the block and its line come along uncounted.
  EXPECT_EQ(txlo_LayerCopies, 3);
  EXPECT_EQ(OfType(TXL_RT(TXL_FAM_BLOCK, 0), layer).size(), 1u);
  EXPECT_EQ(OfType(TXL_RT(TXL_FAM_VERTEX, 0), layer).size(), 2u);
  EXPECT_EQ(OfType(TXL_RT(TXL_FAM_LINE, 0), layer).size(), 1u);
  for (MDA_PTR p : OfType(TXL_RT(TXL_FAM_VERTEX, 0), layer)) {
    auto v = Rec<txl_VertexRec>(p);
    EXPECT_STREQ(v.p.eh.layer, "A");
    EXPECT_STREQ(v.p.eh.ltype, "BYLAYER");
    EXPECT_EQ(v.p.eh.colour, 5);
  }
  // These globals outlive the test, so they are cleared before the layer model goes.
  otm_Delete(0, txlo_CopiedBlocks);
  txlo_CopiedBlocks = nullptr;
  txlo__LayerModel = 0;
  mda_DeleteModel(0, layer);
}

TEST(GeomLayerFile, NamesAreNumberedAndLowerCase)
{
  char out[TXLO_PATH_MAX];
  txlo_LayerFileName("/Out/Dir/PLANS.DXF", 1, "DXF", out);
  EXPECT_STREQ(out, "/Out/Dir/plans001.dxf");
  // The extension D is not the file type, so it stays in the name: ab.d, then 003, then .dxf.
  txlo_LayerFileName("/Out/AB.D", 3, "DXF", out);
  EXPECT_STREQ(out, "/Out/ab.d003.dxf");
  txlo_LayerFileName("C:\\OUT\\PLANS.DWG", 12, "DWG", out);
  EXPECT_STREQ(out, "C:\\OUT\\plans012.dwg");
}

}  // namespace

// What the traversal writes, passes over and reports, and the driver's
// failures before the library runs.
#include <cstring>

#include "dwgx_fixture.h"

namespace {

struct DwgxTraverse : DwgxDb {
  MDA_PTR Ellipse()
  {
    MDA_PTR p;
    txl_EllipseRec *r = (txl_EllipseRec *)New(TXL_RT_ELLIPSE, &p);
    r->major[0] = 2;
    r->ratio = 0.5;
    r->end_param = 6;
    Done(p);
    return p;
  }
  MDA_PTR Record(DTF type)
  {
    MDA_PTR p;
    New(type, &p);
    Done(p);
    return p;
  }
};

TEST_F(DwgxTraverse, VersionThirteenKindsInVersionTwelve)
{
  for (int version : {12, 13}) {
    SCOPED_TRACE(version);
    MakeDwg(version);
    BasicTables();
    Ellipse();
    Block("B", {Ellipse(), Line(kO, kX)});
    ASSERT_EQ(Begin(), 0);
    std::vector<DwgEntity> ms = ModelSpace();
    std::vector<dwg_BlockRecord> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    std::vector<int> in_block = Kinds(BlockEntities(blocks[0].handle));
    if (version == 12) {
      EXPECT_EQ(ms.size(), 0u);
      EXPECT_EQ(in_block, (std::vector<int>{DWG_BLOCK, DWG_LINE, DWG_ENDBLK}));
      EXPECT_EQ(msg_MessageCount(DWGW_NEEDS_R13), 2);
    } else {
      EXPECT_EQ(Kinds(ms), (std::vector<int>{DWG_ELLIPSE}));
      EXPECT_EQ(in_block, (std::vector<int>{DWG_BLOCK, DWG_ELLIPSE, DWG_LINE, DWG_ENDBLK}));
      EXPECT_EQ(msg_MessageCount(DWGW_NEEDS_R13), 0);
    }
    End();
    mda_DeleteModel(0, model);
  }
}

TEST_F(DwgxTraverse, WhatIsPassedOverAndWhatIsReported)
{
  MakeDwg(13);
  BasicTables();
  Table(TXL_TBL_BLOCK_RECORD, {});   // a table the DWG save has no writer for
  MDA_PTR kept = Line(kO, kX);
  MDA_PTR orphan = Line(kX, kO);
  Owned(orphan);                     // written only by an owner, and none lists it
  MDA_PTR lone;
  txl_AttribRec *a = (txl_AttribRec *)New(TXL_RT(TXL_FAM_ATTRIB, 0), &lone);
  Str(a, &a->tag, "T");
  Done(lone);
  Record(TXL_RT(TXL_FAM_OLEFRAME, 0));
  Record(TXL_RT_ROOTDICT);           // an empty root dictionary: no entities
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> model = ModelSpace();
  ASSERT_EQ(Kinds(model), (std::vector<int>{DWG_LINE}));
  EXPECT_TRUE(SameHandle(model[0].h.handle, HandleOf(kept)));
  EXPECT_EQ(msg_MessageCount(DWGW_ATTRIB_ALONE), 1);
  EXPECT_EQ(msg_MessageCount(DWGW_UNKNOWN_TYPE), 2);   // BLOCK_RECORD, OLEFRAME
  EXPECT_EQ(msg_MessageCount(DWGW_NO_ENTITIES), 0);
}

TEST_F(DwgxTraverse, BlocksWithoutTopLevelEntities)
{
  MakeDwg(12);
  BasicTables();
  Block("ONLY", {Line(kO, kX)});
  ASSERT_EQ(Begin(), 0);
  EXPECT_EQ(msg_MessageCount(DWGW_NO_ENTITIES), 1);
  EXPECT_EQ(ModelSpace().size(), 0u);
  std::vector<dwg_BlockRecord> blocks = Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(BlockEntities(blocks[0].handle).size(), 3u);
}

// A database read from a version-13 DXF file lists the space blocks: their
// members go to the drawing's own space lists.
TEST_F(DwgxTraverse, TheSpaceBlocksOfTheDatabase)
{
  MakeDwg(13);
  BasicTables();
  MDA_PTR in_model = Line(kO, kX), in_paper = Line(kX, kO);
  Block("*Model_Space", {in_model});
  Block("*PAPER_SPACE", {in_paper});
  ASSERT_EQ(Begin(), 0);
  EXPECT_EQ(Blocks().size(), 2u);
  std::vector<DwgEntity> model = ModelSpace(), paper = PaperSpace();
  ASSERT_EQ(model.size(), 1u);
  ASSERT_EQ(paper.size(), 1u);
  EXPECT_TRUE(SameHandle(model[0].h.handle, HandleOf(in_model)));
  EXPECT_TRUE(SameHandle(paper[0].h.handle, HandleOf(in_paper)));
}

// Two entities naming one layer carry the handle the layer is written
// under, and every record keeps one handle: a BLOCK's entity its own.
TEST_F(DwgxTraverse, OneHandleForEachRecord)
{
  MakeDwg(12);
  BasicTables();
  MDA_PTR layer = LayerEntry("SHARED", 2, "CONTINUOUS");
  Table(TXL_TBL_LAYER, {layer});
  MDA_PTR a = Line(kO, kX, "SHARED"), b = Line(kX, kO, "SHARED");
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> model = ModelSpace();
  ASSERT_EQ(model.size(), 2u);
  EXPECT_TRUE(SameHandle(model[0].h.layer, HandleOf(layer)));
  EXPECT_TRUE(SameHandle(model[1].h.layer, HandleOf(layer)));
  EXPECT_FALSE(SameHandle(HandleOf(a), HandleOf(b)));
  // The header's handle seed lies above every handle given out.
  EXPECT_GT(dwg_HandleCompare(&dwgx_Save.header->handseed, &model[1].h.handle), 0);
}

int g_allocations;
void *FailFourth(size_t size)
{
  return ++g_allocations == 4 ? nullptr : calloc(1, size);
}

TEST_F(DwgxTraverse, NoMemoryForTheFourthBufferStartsNothing)
{
  MakeDwg(12);
  BasicTables();
  Line(kO, kX);
  g_allocations = 0;
  dwgx__Alloc = FailFourth;
  // The message's class ends the run through the memory handler; none is
  // registered here.
  MSG_ID st = Begin();
  dwgx__Alloc = [](size_t size) { return calloc(1, size); };
  EXPECT_EQ(st, DWGW_NO_WORK_MEMORY);
  EXPECT_EQ(dwg_State, nullptr);
  EXPECT_EQ(dwgx_Save.started, 0);
  End();
  EXPECT_EQ(dwgx_Save.header, nullptr);
}

}  // namespace

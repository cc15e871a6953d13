// A version-12 block holding a LINE, an MTEXT and an ELLIPSE: the LINE is
// written inside the block, each of the other two is reported with the
// BLOCK's pointer (DXW 20) and left out, and none of the three appears in
// the ENTITIES section.
#include "dxw_ent13_fixture.h"

namespace {

TEST_F(DxwEnt13, Version12BlockReportsItsVersion13Members)
{
  Make(12);
  Tables();
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  MDA_PTR line = Line(a, b);
  MDA_PTR mtext = Mtext(1, {"NOTE"}, "STANDARD");
  MDA_PTR ellipse;
  const double c[3] = {40, 20, 0}, major[3] = {8, 0, 0}, z[3] = {0, 0, 1};
  ASSERT_EQ(txl_NewEllipseRecord(0, MDA_NULL_PTR, c, major, 0.5, 0.0, 2 * M_PI, z, model, &ellipse), 0);
  std::vector<MDA_PTR> members = {line, mtext, ellipse};
  MDA_PTR bp;
  txl_BlockRec *blk = (txl_BlockRec *)New(TXL_RT_BLOCK, &bp);
  strcpy(blk->name, "MIXED");
  blk->entity_count = (int32_t)members.size();
  mda_AllocMemory(0, blk, (uint32_t)(members.size() * sizeof(MDA_PTR)), &blk->entities);
  for (size_t i = 0; i < members.size(); i++) mda_SetPtrField(bp, members[i], &blk->entities[i]);
  Done(bp);
  OpenLog();
  std::string text;
  ASSERT_EQ(Save("mixed_v12.dxf", &text), 0);
  std::string log = CloseLog();
  EXPECT_EQ(dxw_Count(log, "DXW-V13_ONLY"), 2) << log;
  char block[32];
  snprintf(block, sizeof block, "Record 0x%x (type 31", (unsigned)bp);
  EXPECT_EQ(dxw_Count(log, block), 2) << log;
  EXPECT_EQ(dxw_Count(log, "(type 316/0)"), 1) << log;
  EXPECT_EQ(dxw_Count(log, "(type 313/0)"), 1) << log;
  size_t blocks = text.find("\r\nBLOCKS\r\n"), entities = text.find("\r\nENTITIES\r\n");
  ASSERT_NE(blocks, std::string::npos);
  ASSERT_NE(entities, std::string::npos);
  std::string in_blocks = text.substr(blocks, entities - blocks);
  std::string in_entities = text.substr(entities);
  EXPECT_EQ(dxw_Count(in_blocks, "\r\nLINE\r\n"), 1);
  EXPECT_EQ(dxw_Count(in_blocks, "\r\nENDBLK\r\n"), 1);
  for (const char *name : {"LINE", "MTEXT", "ELLIPSE"}) {
    EXPECT_EQ(dxw_Count(in_entities, std::string("\r\n") + name + "\r\n"), 0) << name;
    EXPECT_EQ(dxw_Count(in_blocks, std::string("\r\n") + (name[0] == 'L' ? "X" : name) + "\r\n"), 0);
  }
  if (!Judged("mixed_v12.dxf", text)) JUDGE_MISSING("python3-ezdxf");
}

}  // namespace

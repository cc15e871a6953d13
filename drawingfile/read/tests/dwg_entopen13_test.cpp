// The release-13 entity reader under the open: each block's BLOCK entity
// comes back with its own block's base point and path, although the open
// reads every block's header before the entities of any block.
#include <cstdio>

#include "dwgt_open.h"

namespace {

class DwgEntOpen13 : public DwgtOpenLib {};

TEST_F(DwgEntOpen13, EachBlockEntityHasItsOwnBlocksBaseAndPath) {
  DwgtOpenDrawing d;
  double z = 0;
  for (dwg_BlockRecord &b : d.blocks) {
    snprintf(b.path, sizeof b.path, "lib/%s.dwg", b.name + 1);
    b.base[2] = (z -= 0.5);
  }
  dwg_Slot s = Open(d.BuildOpen());
  ASSERT_NE(s, 0) << "error " << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  int blocks = 0;
  for (const dwg_BlockRecord &b : d.blocks) {
    std::vector<DwgtEntityRead> list = DwgtEntities(dwg_FindBlockEntities(s, &b.handle));
    if (b.name[0] == '*' && b.name[1] != 'U') continue;  // the spaces: no BLOCK of their own
    SCOPED_TRACE(b.name);
    ASSERT_FALSE(list.empty());
    ASSERT_EQ(list[0].kind, DWG_BLOCK);
    const dwg_BlockData &read = list[0].data.block;
    EXPECT_EQ(std::vector<double>(read.base, read.base + 3), std::vector<double>(b.base, b.base + 3));
    EXPECT_STREQ(read.path, b.path);
    blocks++;
  }
  EXPECT_EQ(blocks, 2);
  dwg_CloseDrawing(s);
  EXPECT_TRUE(AllSlotsFree());
}

}  // namespace

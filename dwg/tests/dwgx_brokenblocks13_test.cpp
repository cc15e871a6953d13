// A release-13 drawing of many blocks whose chains are all broken: what
// the chains miss is read once, behind every block, so that the open's
// looks at objects stay in proportion to the object map however many
// blocks are damaged -- a hostile file makes the reader no slower per
// object than a sound one.
#include "drawingfile/drawing/tests/dwgd.h"
#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
#include "dwgx_sweep.h"

namespace brokenblocks13 {

struct DwgxBrokenBlocks13 : DwgxSweep {
  struct dwg_SideRecord **sides = nullptr;
  bool started = false;
  void SetUp() override
  {
    DwgxSweep::SetUp();
    started = dwg_State != nullptr;
    if (!started) {
      ASSERT_EQ(dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0), 1);
    }
    ASSERT_NE(dwg_InitDwgReaders(), nullptr);
  }
  void TearDown() override
  {
    if (!started) dwg_Term();
    DwgxSweep::TearDown();
  }

  // A drawing of n blocks of three LINEs each, saved as release 13.
  std::string Blocks(int n) {
    dwg_Slot slot = dwg_NewDrawing();
    EXPECT_NE(slot, 0);
    if (!slot) return "";
    DwgdBuilder b(slot);
    for (int k = 0; k < n; k++) {
      const std::string name = "B" + std::to_string(k);
      dwg_Handle h = b.Block(name.c_str());
      dwg_RecordList *list = dwg_FindBlockEntities(slot, &h);
      b.Begin(DWG_BLOCK);
      snprintf(b.ed.block.name, sizeof b.ed.block.name, "%s", name.c_str());
      b.Add(list);
      for (int i = 0; i < 3; i++) {
        b.Begin(DWG_LINE);
        b.ed.line.start[0] = k;
        b.ed.line.end[1] = i + 1;
        b.Add(list);
      }
      b.Begin(DWG_ENDBLK);
      b.Add(list);
    }
    std::string path = Path("blocks.dwg");
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, DWG_VERSION_R13, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_CloseDrawing(slot);
    return ReadBytes(path);
  }

  // The file with each block's first entity made null in its
  // BLOCK_HEADER (its last still named): every block's chain broken.
  std::string Broken(const std::string &bytes) {
    const std::string path = Written("seed.dwg", bytes);
    const std::vector<DwgtMapObject> all = DwgtR13Objects(path);
    const std::map<uint32_t, DwgtFrame> frames = DwgtR13Frames(path);
    std::map<uint64_t, int32_t> types;
    for (const DwgtMapObject &o : all) types[o.handle] = o.type;
    std::string out = bytes;
    int broken = 0;
    for (const DwgtMapObject &o : all) {
      if (o.type != 49 || !frames.count(o.offset)) continue;
      for (const DwgtRef &r : DwgtHandleRefs(out, frames.at(o.offset))) {
        if (!types.count(r.value) || types.at(r.value) != 19) continue;
        out = DwgtWithRef(out, o.offset, frames.at(o.offset), r, 0);
        broken++;
        break;
      }
    }
    EXPECT_GT(broken, 0);
    return out;
  }

  struct Opened {
    uint64_t looks = 0, objects = 0, entities = 0;
  };
  // The looks of the open at objects, the object map's count and the
  // entities filed in the blocks.
  Opened Read(const std::string &bytes) {
    Opened o;
    dwg_Slot slot = dwg_OpenDrawing(Written("open.dwg", bytes).c_str(), 0);
    EXPECT_NE(slot, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
    if (!slot) return o;
    o.looks = dwg_Context(slot)->read.frames_begun;
    o.objects = dwg_Context(slot)->map.count;
    dwg_BlockRecord r;
    dwg_BlockRewind(slot);
    while (dwg_BlockNext(slot, &r)) o.entities += dwg_BlockEntityCount(slot, &r.handle);
    dwg_CloseDrawing(slot);
    return o;
  }
};

// Blocks of 40 and of 320, each chain broken: every entity is filed as in
// the sound drawing, and the looks per object of the map do not grow with
// the count of broken blocks (a sweep of the whole map for each broken
// block would make them grow with it).
TEST_F(DwgxBrokenBlocks13, ManyBrokenBlocksCostLooksInProportionToTheMap) {
  double per_object[2] = {0, 0};
  const int counts[2] = {40, 320};
  for (int c = 0; c < 2; c++) {
    SCOPED_TRACE(counts[c]);
    const std::string sound = Blocks(counts[c]);
    ASSERT_FALSE(sound.empty());
    const Opened want = Read(sound), got = Read(Broken(sound));
    EXPECT_EQ(got.entities, want.entities);
    EXPECT_GE(want.entities, 5u * (uint64_t)counts[c]);
    ASSERT_GT(got.objects, 0u);
    per_object[c] = (double)got.looks / (double)got.objects;
  }
  EXPECT_LT(per_object[1], 1.25 * per_object[0]) << per_object[0] << " then " << per_object[1];
}

}  // namespace brokenblocks13

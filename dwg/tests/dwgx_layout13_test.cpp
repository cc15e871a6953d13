// A sound release-13 drawing as some writers make one of two paper-space
// layouts: the spaces' own BLOCK and ENDBLK entities carry their spaces'
// entity modes (model space's 2, paper space's 1) and no owner, and a
// further layout, *PAPER_SPACE0, is a BLOCK_HEADER that the BLOCK control
// lists behind the entries it counts, its BLOCK and ENDBLK of paper
// space's mode, its entities naming it for their owner.  Nothing in it is
// damaged: nothing of it is told damaged or left out, and every entity is
// read (the layout's as paper space's).
#include "drawingfile/drawing/tests/dwgd.h"
#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
#include "dwgx_links13.h"
#include "dwgx_sweep.h"

namespace layout13 {

// The library started for a while, as the loads start it themselves.
struct Library {
  struct dwg_SideRecord **sides = nullptr;
  bool ok = dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0) && dwg_InitDwgReaders();
  ~Library() { dwg_Term(); }
};

struct DwgxLayout13 : DwgxSweep {
  // A drawing of a model-space LINE and the block *PAPER_SPACE0 of two
  // LINEs, saved as release 13 by the library's writer.
  std::string Drawing()
  {
    Library lib;
    EXPECT_TRUE(lib.ok);
    dwg_Slot slot = lib.ok ? dwg_NewDrawing() : 0;
    EXPECT_NE(slot, 0);
    if (!slot) return "";
    DwgdBuilder b(slot);
    b.Begin(DWG_LINE);
    b.ed.line.end[0] = 1;
    b.Add(b.Model());
    dwg_Handle h = b.Block("*PAPER_SPACE0");
    dwg_RecordList *list = dwg_FindBlockEntities(slot, &h);
    b.Begin(DWG_BLOCK);
    snprintf(b.ed.block.name, sizeof b.ed.block.name, "*PAPER_SPACE0");
    b.Add(list);
    for (int i = 0; i < 2; i++) {
      b.Begin(DWG_LINE);
      b.ed.line.end[1] = i + 1;
      b.Add(list);
    }
    b.Begin(DWG_ENDBLK);
    b.Add(list);
    std::string path = Path("layouts.dwg");
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, DWG_VERSION_R13, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_CloseDrawing(slot);
    return ReadBytes(path);
  }

  struct Parsed {
    std::vector<DwgtMapObject> all;
    std::map<uint32_t, DwgtFrame> frames;
    const DwgtMapObject *Of(uint64_t handle) const
    {
      for (const DwgtMapObject &o : all)
        if (o.handle == handle) return &o;
      return nullptr;
    }
  };
  Parsed Parse(const std::string &bytes)
  {
    const std::string path = Written("parsed13.dwg", bytes);
    return {DwgtR13Objects(path), DwgtR13Frames(path)};
  }

  // The handles a BLOCK_HEADER names last: its BLOCK, then its ENDBLK.
  std::pair<uint64_t, uint64_t> Ends(const std::string &bytes, uint64_t header)
  {
    Parsed p = Parse(bytes);
    const DwgtMapObject *o = p.Of(header);
    if (!o) return {0, 0};
    const std::vector<DwgtRef> refs = DwgtHandleRefs(bytes, p.frames.at(o->offset));
    if (refs.size() < 2) return {0, 0};
    return {refs[refs.size() - 2].value, refs.back().value};
  }

  // The entity of handle made of mode, its owner dropped.
  std::string Spaced(const std::string &bytes, uint64_t handle, uint8_t mode)
  {
    Parsed p = Parse(bytes);
    const DwgtMapObject *o = p.Of(handle);
    if (!o) return "";
    const DwgtFrame &f = p.frames.at(o->offset);
    const DwgtCommon c = DwgtCommonOf(bytes, f);
    EXPECT_EQ(c.mode, 0) << DwgtHex(handle);
    std::vector<std::pair<int, uint64_t>> refs = DwgtRefPairs(bytes, f);
    refs.erase(refs.begin());
    return DwgtRewritten(bytes, p.all, o->offset, f, refs, {{c.mode_bit, mode >> 1}, {c.mode_bit + 1, mode & 1}});
  }

  // The BLOCK control's count of entries made one fewer, so that it lists
  // its last entry behind the entries it counts; the check value anew.
  std::string CountedOneFewer(const std::string &bytes, uint64_t control)
  {
    const std::string path = Written("control13.dwg", bytes);
    Parsed p = Parse(bytes);
    const DwgtMapObject *o = p.Of(control);
    if (!o) return "";
    Library lib;
    dwg_Slot slot = lib.ok ? dwg_OpenDrawing(path.c_str(), 0) : 0;
    if (!slot) return "";
    dwg_DrawingContext *ctx = dwg_Context(slot);
    dwg_Handle h;
    uint8_t xdata = 0;
    dwg_FileSeek(ctx->file, (int32_t)o->offset, 0);
    const bool framed = dwg_ReadObjectHeader(slot, &h, &xdata, 0, nullptr) == 48;
    // Its count, a BL, stands behind the frame (and its reactor count).
    const uint64_t at = (uint64_t)ctx->bits.data_offset * 8 + dwg__BitsAt(&ctx->bits);
    dwg_CloseDrawing(slot);
    dwg__ClearError();
    EXPECT_TRUE(framed);
    EXPECT_EQ(DwgtBitsAt(bytes, at, 2), 1u) << "a count of one byte";
    const uint64_t count = DwgtBitsAt(bytes, at + 2, 8);
    EXPECT_GE(count, 1u);
    if (!framed || count == 0) return "";
    std::string out = bytes;
    DwgtPutBits(out, at + 2, 8, count - 1);
    DwgtRecheck(out, o->offset, p.frames.at(o->offset));
    return out;
  }
};

TEST_F(DwgxLayout13, ADrawingOfAFurtherLayoutAndSpacesOwnEntitiesOfTheirModesIsReadWholeAndToldNoDamage)
{
  const std::string sound = Drawing();
  ASSERT_FALSE(sound.empty());
  const std::string path = Written("layouts.dwg", sound);
  uint64_t model = 0, paper = 0, layout = 0, control = 0;
  ASSERT_TRUE(DwgtSpaceBlocks(path, &model, &paper));
  for (const DwgtMapObject &o : DwgtR13Objects(path)) {
    if (o.type == 48) control = o.handle;
    if (o.type == 49 && o.handle != model && o.handle != paper) layout = o.handle;
  }
  ASSERT_NE(control, 0u);
  ASSERT_NE(layout, 0u);
  const SweepLoad base = Load(sound, "layouts.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  ASSERT_EQ(base.out.find("layouts.dwg"), std::string::npos) << base.out;

  // Every BLOCK and ENDBLK of paper space's or model space's mode, the
  // layout listed behind the count.
  std::string b = sound;
  for (uint64_t space : {model, paper, layout}) {
    const auto [block, endblk] = Ends(b, space);
    ASSERT_NE(block, 0u);
    for (uint64_t h : {block, endblk}) {
      b = Spaced(b, h, space == model ? 2 : 1);
      ASSERT_FALSE(b.empty()) << DwgtHex(h);
    }
  }
  b = CountedOneFewer(b, control);
  ASSERT_FALSE(b.empty());
  const SweepLoad l = Load(b, "layouts.dwg");
  for (const char *fault : {"AddressSanitizer", "runtime error:"}) ASSERT_EQ(l.out.find(fault), std::string::npos);
  ASSERT_EQ(l.status, 0) << l.out;
  // Nothing of it is told damaged, left out or owned by nothing.
  for (const char *told : {"damaged entit", "left out", "names for its owner neither", " lost"})
    EXPECT_EQ(l.out.find(told), std::string::npos) << told << "\n" << l.out;
  EXPECT_EQ(l.entities.size(), base.entities.size()) << l.out;
}

}  // namespace layout13

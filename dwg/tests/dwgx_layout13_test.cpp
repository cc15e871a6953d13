// A sound release-13 drawing as some writers make one of two paper-space
// layouts: the spaces' own BLOCK and ENDBLK entities carry their spaces'
// entity modes (model space's 2, paper space's 1) and no owner, and a
// further layout, *PAPER_SPACE0, is a BLOCK_HEADER that the BLOCK control
// counts among its entries (the two spaces' stand behind them), its BLOCK
// and ENDBLK of paper space's mode, its entities (a VIEWPORT among them)
// of entity mode 0 naming it for their owner.  Nothing in it is damaged:
// it is read without a word, every entity with it.  So is the layout some
// writers list behind the spaces, outside the control's count.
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

// The layout's name as the writer takes it: one beginning with '*' it
// would number anew as an anonymous block's, so the test writes it
// without and gives it its '*' in the file (Starred).
const char kUnstarred[] = "xPAPER_SPACE0";

struct DwgxLayout13 : DwgxSweep {
  // A drawing of a model-space LINE, a paper-space VIEWPORT and the block
  // xPAPER_SPACE0 of two LINEs, saved as release 13 by the library's
  // writer.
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
    // The layout's VIEWPORT, which the writer takes in paper space alone
    // (Moved puts it into the layout).
    b.Begin(DWG_VIEWPORT);
    b.ed.viewport.width = b.ed.viewport.height = 10;
    b.ed.viewport.id = 2;
    b.Add(b.Paper());
    dwg_Handle h = b.Block(kUnstarred);
    dwg_RecordList *list = dwg_FindBlockEntities(slot, &h);
    b.Begin(DWG_BLOCK);
    snprintf(b.ed.block.name, sizeof b.ed.block.name, "%s", kUnstarred);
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

  // The BLOCK and the ENDBLK a BLOCK_HEADER names (between them, a block
  // of entities names its first and last).
  std::pair<uint64_t, uint64_t> Ends(const std::string &bytes, uint64_t header)
  {
    Parsed p = Parse(bytes);
    const DwgtMapObject *o = p.Of(header);
    if (!o) return {0, 0};
    uint64_t block = 0, endblk = 0;
    for (const DwgtRef &r : DwgtHandleRefs(bytes, p.frames.at(o->offset))) {
      const DwgtMapObject *to = p.Of(r.value);
      if (to && to->type == 4) block = r.value;
      if (to && to->type == 5) endblk = r.value;
    }
    return {block, endblk};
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

  // The object of handle with the name kUnstarred it holds (a TV: its
  // count, then its bytes, anywhere in its bits) given its '*', the check
  // value anew.
  std::string Starred(const std::string &bytes, uint64_t handle)
  {
    Parsed p = Parse(bytes);
    const DwgtMapObject *o = p.Of(handle);
    if (!o) return "";
    const DwgtFrame &f = p.frames.at(o->offset);
    const size_t n = strlen(kUnstarred);
    const uint64_t from = (uint64_t)f.data_offset * 8, end = (uint64_t)(f.data_offset + f.object_size) * 8;
    for (uint64_t bit = from; bit + 8 * n <= end; bit++) {
      size_t k = 0;
      while (k < n && DwgtBitsAt(bytes, bit + 8 * k, 8) == (uint8_t)kUnstarred[k]) k++;
      if (k < n) continue;
      std::string out = bytes;
      DwgtPutBits(out, bit, 8, '*');
      DwgtRecheck(out, o->offset, f);
      return out;
    }
    ADD_FAILURE() << "no name in " << DwgtHex(handle);
    return "";
  }

  // The paper-space entity of handle moved behind the last entity of the
  // block of BLOCK_HEADER header: of entity mode 0, owned by the block,
  // linked from that entity and named last by the header.
  std::string Moved(const std::string &bytes, uint64_t handle, uint64_t header)
  {
    Parsed p = Parse(bytes);
    const DwgtMapObject *o = p.Of(handle), *hd = p.Of(header);
    if (!o || !hd) return "";
    std::vector<DwgtRef> refs = DwgtHandleRefs(bytes, p.frames.at(hd->offset));
    if (refs.size() < 4) return "";
    // Its BLOCK, first, last, ENDBLK.
    const uint64_t last = refs[refs.size() - 2].value;
    const DwgtMapObject *lo = p.Of(last);
    if (!lo || lo->type != 19) return "";
    const DwgtFrame &lf = p.frames.at(lo->offset);
    const DwgtCommon lc = DwgtCommonOf(bytes, lf);
    const uint64_t after = lc.no_links ? last + 1 : DwgtRefPairs(bytes, lf)[lc.links_at + 1].second;
    // The entity: mode 0, its owner first, its links explicit.
    const DwgtFrame &f = p.frames.at(o->offset);
    const DwgtCommon c = DwgtCommonOf(bytes, f);
    EXPECT_EQ(c.mode, 1);
    std::vector<std::pair<int, uint64_t>> pairs = DwgtRefPairs(bytes, f);
    if (!c.no_links) pairs.erase(pairs.begin() + (long)c.links_at, pairs.begin() + (long)c.links_at + 2);
    pairs.insert(pairs.begin() + (long)c.links_at, {{4, last}, {4, after}});
    pairs.insert(pairs.begin(), {4, header});
    std::string out = DwgtRewritten(bytes, p.all, o->offset, f, pairs,
                                    {{c.mode_bit, 0}, {c.mode_bit + 1, 0}, {c.no_links_bit, 0}});
    out = DwgtWithLinkIn(Path("moved13.dwg"), out, last, kLinkAfter, handle);
    p = Parse(out);
    hd = p.Of(header);
    if (out.empty() || !hd) return "";
    refs = DwgtHandleRefs(out, p.frames.at(hd->offset));
    return DwgtWithRef(out, hd->offset, p.frames.at(hd->offset), refs[refs.size() - 2], handle);
  }

  // The BLOCK control's count of entries made one fewer and the layout's
  // entry moved behind the two spaces' that follow the counted ones, so
  // that it lists the layout behind the entries it counts and the spaces.
  std::string BehindTheSpaces(const std::string &bytes, uint64_t control, uint64_t layout)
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
    const DwgtFrame &f = p.frames.at(o->offset);
    std::vector<std::pair<int, uint64_t>> refs = DwgtRefPairs(bytes, f);
    auto entry = std::find_if(refs.begin(), refs.end(), [&](const auto &r) { return r.second == layout; });
    EXPECT_NE(entry, refs.end());
    if (entry == refs.end()) return "";
    const std::pair<int, uint64_t> moved = *entry;
    refs.erase(entry);
    refs.push_back(moved);
    std::vector<std::pair<uint32_t, int>> bits;
    const uint32_t within = (uint32_t)(at + 2 - (uint64_t)f.data_offset * 8);
    for (int k = 0; k < 8; k++) bits.push_back({within + k, (int)((count - 1) >> (7 - k) & 1)});
    return DwgtRewritten(bytes, p.all, o->offset, f, refs, bits);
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
  // layout named *PAPER_SPACE0 (its BLOCK_HEADER and its BLOCK) and given
  // the VIEWPORT, as the BLOCK control counts it; and the same listed
  // behind the spaces.
  std::string b = sound;
  for (uint64_t space : {model, paper, layout}) {
    const auto [block, endblk] = Ends(b, space);
    ASSERT_NE(block, 0u);
    ASSERT_NE(endblk, 0u);
    for (uint64_t h : {block, endblk}) {
      b = Spaced(b, h, space == model ? 2 : 1);
      ASSERT_FALSE(b.empty()) << DwgtHex(h);
    }
    if (space == layout) b = Starred(Starred(b, layout), block);
    ASSERT_FALSE(b.empty());
  }
  uint64_t viewport = 0;
  for (const DwgtMapObject &o : DwgtR13Objects(path))
    if (o.type == 34) viewport = o.handle;
  ASSERT_NE(viewport, 0u);
  b = Moved(b, viewport, layout);
  ASSERT_FALSE(b.empty());

  const std::string behind = BehindTheSpaces(b, control, layout);
  ASSERT_FALSE(behind.empty());
  for (const std::string *drawing : {(const std::string *)&b, &behind}) {
    SCOPED_TRACE(drawing == &b ? "counted" : "behind the spaces");
    const SweepLoad l = Load(*drawing, "layouts.dwg");
    ASSERT_EQ(l.status, 0) << l.out;
    // Nothing of it is told: no notice, no warning.
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(l.entities.size(), base.entities.size()) << l.out;
  }
}

}  // namespace layout13

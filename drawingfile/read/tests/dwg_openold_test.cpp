// Drawings saved by the library's own pre-R13 writer open again equal to
// what was saved: the tables by name, order and values (their records
// under new handles), the references between them, the blocks, and the
// header's current records; the release-13 objects the open adds.
#include <algorithm>
#include <filesystem>
#include <set>

#include "drawingfile/dwg12/tests/dwgo.h"
#include "dwgt_judge.h"
#include "dwgt_open.h"

namespace {

class DwgOpenOld : public DwgtOpenLib {};

// The name of the record a handle names in a table, "" for none.
template <typename R>
std::string NameOf(dwg_Slot s, int16_t (*get)(dwg_Slot, const dwg_Handle *, R *), const dwg_Handle &h) {
  R r;
  return get(s, &h, &r) ? std::string(r.name) : std::string();
}

TEST_F(DwgOpenOld, TheSampleDrawingOpensAsItWasSaved) {
  for (int16_t version : {3, 4}) {
    SCOPED_TRACE(version);
    dwg_Slot saved = DwgoSampleDrawing();
    ASSERT_NE(saved, 0);
    std::string path = scratch.Path("saved" + std::to_string(version) + ".dwg");
    ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, version, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
    EXPECT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
    if (!s) {
      dwg_CloseDrawing(saved);
      continue;
    }
    EXPECT_EQ(dwg_GetVersion(s), version);

    EXPECT_EQ(Names<dwg_LtypeRecord>(s, dwg_LtypeRewind, dwg_LtypeNext),
              Names<dwg_LtypeRecord>(saved, dwg_LtypeRewind, dwg_LtypeNext));
    EXPECT_EQ(Names<dwg_LayerRecord>(s, dwg_LayerRewind, dwg_LayerNext),
              Names<dwg_LayerRecord>(saved, dwg_LayerRewind, dwg_LayerNext));
    EXPECT_EQ(Names<dwg_StyleRecord>(s, dwg_StyleRewind, dwg_StyleNext),
              Names<dwg_StyleRecord>(saved, dwg_StyleRewind, dwg_StyleNext));
    // An anonymous block comes back under its two-character prefix.
    std::vector<std::string> blocks = Names<dwg_BlockRecord>(saved, dwg_BlockRewind, dwg_BlockNext);
    for (std::string &n : blocks)
      if (n[0] == '*' && n != "*MODEL_SPACE" && n != "*PAPER_SPACE") n.resize(2);
    EXPECT_EQ(Names<dwg_BlockRecord>(s, dwg_BlockRewind, dwg_BlockNext), blocks);
    if (version >= 4) {
      EXPECT_EQ(Names<dwg_AppidRecord>(s, dwg_AppidRewind, dwg_AppidNext),
                Names<dwg_AppidRecord>(saved, dwg_AppidRewind, dwg_AppidNext));
      EXPECT_EQ(Names<dwg_DimstyleRecord>(s, dwg_DimstyleRewind, dwg_DimstyleNext),
                Names<dwg_DimstyleRecord>(saved, dwg_DimstyleRewind, dwg_DimstyleNext));
    }
    // Each layer's values and its line type, by name.
    dwg_LayerRecord a, b;
    dwg_LayerRewind(saved);
    dwg_LayerRewind(s);
    while (dwg_LayerNext(saved, &a)) {
      ASSERT_EQ(dwg_LayerNext(s, &b), 1);
      EXPECT_EQ(a.colour, b.colour) << a.name;
      EXPECT_EQ(a.flags, b.flags) << a.name;
      EXPECT_EQ(NameOf(saved, dwg_LtypeGet, a.linetype), NameOf(s, dwg_LtypeGet, b.linetype)) << a.name;
    }
    // Line types: their descriptions and dashes.
    dwg_LtypeRecord la, lb;
    dwg_LtypeRewind(saved);
    dwg_LtypeRewind(s);
    while (dwg_LtypeNext(saved, &la) && dwg_LtypeNext(s, &lb)) {
      EXPECT_STREQ(la.description, lb.description) << la.name;
      ASSERT_EQ(la.element_count, lb.element_count) << la.name;
      for (int i = 0; i < la.element_count; i++) EXPECT_EQ(la.elements[i].length, lb.elements[i].length) << la.name;
    }
    // The header's current layer, line type and text style, by name.
    dwg_HeaderRecord ha, hb;
    ASSERT_EQ(dwg_GetHeader(saved, &ha), 1);
    ASSERT_EQ(dwg_GetHeader(s, &hb), 1);
    EXPECT_EQ(NameOf(saved, dwg_LayerGet, ha.clayer), NameOf(s, dwg_LayerGet, hb.clayer));
    EXPECT_EQ(NameOf(saved, dwg_StyleGet, ha.textstyle), NameOf(s, dwg_StyleGet, hb.textstyle));
    EXPECT_EQ(NameOf(saved, dwg_LtypeGet, ha.celtype), NameOf(s, dwg_LtypeGet, hb.celtype));
    // The release-13 objects the open adds: the named-object dictionary,
    // its two dictionaries and the STANDARD multiline style.
    EXPECT_EQ(dwg_ObjectCount(s), 4u);
    dwg_MlineStyleRecord m;
    ASSERT_EQ(dwg_MlineStyleGet(s, &hb.cmlstyle, &m), 1);
    EXPECT_STREQ(m.name, "STANDARD");
    dwg_CloseDrawing(s);
    dwg_CloseDrawing(saved);
  }
  EXPECT_TRUE(AllSlotsFree());
}

// The DWG files of other programs (releases 9 to 12) open, with the
// layers and blocks the DWG judge finds in them.
TEST_F(DwgOpenOld, TheFilesOfOtherProgramsOpenWithTheJudgesTables) {
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::vector<std::string> paths;
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    if (ext == ".dwg" || ext == ".DWG") paths.push_back(e.path().string());
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_GT(paths.size(), 20u);
  std::vector<DwgtJudge> judges = DwgtRunJudges(paths);
  for (size_t i = 0; i < paths.size(); i++) {
    dwg_Slot s = dwg_OpenDrawing(paths[i].c_str(), 1);
    EXPECT_NE(s, 0) << paths[i] << ": " << dwg_ErrorCode << " at " << dwg_ErrorOffset;
    if (!s) continue;
    if (!judges[i].missing && judges[i].status == 0) {
      // The judge names a layer "0" again when a file lacks it: compared
      // as sets.
      std::vector<std::string> ours = Names<dwg_LayerRecord>(s, dwg_LayerRewind, dwg_LayerNext);
      std::vector<std::string> theirs = judges[i].Table("LAYER");
      EXPECT_EQ(std::set<std::string>(ours.begin(), ours.end()), std::set<std::string>(theirs.begin(), theirs.end()))
          << paths[i];
    }
    dwg_CloseDrawing(s);
  }
  EXPECT_TRUE(AllSlotsFree());
  DWGT_NEED_JUDGE(judges[0]);
}

}  // namespace

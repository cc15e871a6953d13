// Opening a drawing file: the kind and version of a file from its head,
// the files an open refuses, a release-13 drawing opened whole (tables,
// blocks with their entities, the two spaces, the viewports' places,
// classes, objects, extended data with its references resolved, the next
// handle, progress), an older file's references by place, and failures
// that free everything the open built.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "dwgt_judge.h"
#include "dwgt_old.h"
#include "dwgt_open.h"

namespace {

// ---- Kind and version ----------------------------------------------------------

struct MarkerCase {
  const char *what;
  std::string head;
  int16_t expected;
};

TEST(DwgOpenHead, TheMarkerIsSoughtAtEveryPlace) {
  const MarkerCase cases[] = {
      {"at the start", "SECTION and more", 1},
      {"the head is the marker", "SECTION", 1},
      {"in the last place", "xxxxxSECTION", 1},
      {"one before the last place", "xxxxSECTIONy", 1},
      {"shorter than the marker", "SECTIO", 0},
      {"cut by the head's end", "xxxxSECTIO", 0},
      {"absent", "  0\nHEADER\n", 0},
  };
  for (const MarkerCase &c : cases)
    EXPECT_EQ(dwg__FindMarker((const uint8_t *)c.head.data(), (int16_t)c.head.size(), "SECTION"), c.expected)
        << c.what;
}

TEST(DwgOpenHead, ADwgIsKnownByItsFirstSixBytes) {
  const MarkerCase cases[] = {
      {"release 13", "AC1012" + std::string(20, '\0'), 5},
      {"release 12 holding a release-13 mark", "AC1009" + std::string(10, '\0') + "AC1012", 4},
      {"release 10", "AC1006xyz", 3},
      {"a mark this library does not read", "AC1015" + std::string(10, '\0') + "AC1009", -1},
      {"a cut mark", "AC101", -1},
      {"a DXF head names its version anywhere", "  0\nSECTION\n  9\n$ACADVER\n  1\nAC1009\n", 4},
      {"a DXF head without a version", "  0\nSECTION\n  2\nHEADER\n", -1},
  };
  for (const MarkerCase &c : cases)
    EXPECT_EQ(dwg__HeadVersion((const uint8_t *)c.head.data(), (int16_t)c.head.size()), c.expected) << c.what;
  // A mark beyond the bytes given is not found.
  std::string head = "  0\nSECTION\nAC1009";
  EXPECT_EQ(dwg__HeadVersion((const uint8_t *)head.data(), (int16_t)(head.size() - 1)), -1);
}

TEST(DwgOpenHead, HandleFlagsFollowVersionAndSeed) {
  struct Case {
    int16_t version;
    uint8_t seed, entities, blocks;
  } cases[] = {{5, 0, 1, 1}, {5, 1, 0, 0}, {4, 1, 0, 0}, {4, 0, 1, 1}, {3, 1, 0, 1},
               {3, 0, 1, 1}, {2, 1, 1, 1}, {-1, 0, 1, 1}};
  for (const Case &c : cases) {
    dwg_DrawingContext ctx{};
    ctx.version = c.version;
    ctx.seed_present = c.seed;
    dwg__SetHandleFlags(&ctx);
    EXPECT_EQ(ctx.assign_entity_handles, c.entities) << c.version << " " << (int)c.seed;
    EXPECT_EQ(ctx.assign_block_handles, c.blocks) << c.version << " " << (int)c.seed;
  }
}

// ---- Files an open refuses -----------------------------------------------------------

class DwgOpen : public DwgtOpenLib {};

TEST_F(DwgOpen, FilesThatAreNoDrawingOfThisLibraryAreRefused) {
  struct Case {
    const char *what;
    std::string bytes;
    int32_t code;
    std::string mark;
  } cases[] = {
      {"ASCII DXF", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n", DWG_ERR_DXF_INPUT, "  0\nSE"},
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0", 31), DWG_ERR_DXF_INPUT, "AutoCA"},
      {"neither DWG nor DXF", "a letter, not a drawing", 5, "a lett"},
      {"release 2000", "AC1015" + std::string(200, '\0'), DWG_ERR_VERSION, "AC1015"},
      {"release 14", "AC1014" + std::string(200, '\0'), DWG_ERR_VERSION, "AC1014"},
      {"a cut mark", "AC101", DWG_ERR_VERSION, "AC101"},
      {"a release-13 mark and nothing behind it", "AC1012" + std::string(40, '\0'), 22, "AC1012"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Open(c.bytes), 0) << c.what;
    EXPECT_EQ(dwg_ErrorCode, c.code) << c.what;
    EXPECT_EQ(std::string(dwg_State->file_mark), c.mark) << c.what;
    EXPECT_TRUE(AllSlotsFree()) << c.what;
  }
  EXPECT_EQ(dwg_OpenDrawing(scratch.Path("missing.dwg").c_str(), 1), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_OPEN);
  EXPECT_EQ(dwg_OpenDrawing(scratch.dir.c_str(), 1), 0) << "a folder is no regular file";
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_OPEN);
  EXPECT_TRUE(AllSlotsFree());
}

// ---- A release-13 drawing opened whole --------------------------------------------------

std::vector<uint64_t> Handles(const std::vector<DwgtEntityRead> &list) {
  std::vector<uint64_t> out;
  for (const DwgtEntityRead &e : list) out.push_back(e.handle);
  return out;
}

// The space blocks as the library's writer makes them name only their
// BLOCK and ENDBLK: each chain is found by its entities' mode and links,
// whatever their handle order; the other form names the chain's ends.
TEST_F(DwgOpen, TheSpaceChainsAreFoundInEitherFormOfTheSpaceBlocks) {
  // Model space in chain order: a LINE, a 3-D POLYLINE with two vertices
  // and its SEQEND, a LINE; the lowest handle stands last in the chain.
  auto reordered = [] {
    std::vector<DwgtEntity> c = {DwgtMakeEntity(0x39, 19, 2), DwgtMakeEntity(0x44, 16, 2),
                                 DwgtMakeEntity(0x45, 11, 0, 0x44), DwgtMakeEntity(0x46, 11, 0, 0x44),
                                 DwgtMakeEntity(0x47, 6, 0, 0x44), DwgtMakeEntity(0x38, 19, 2)};
    c[1].fields = [](DwgtBits &w) { w.RC(0), w.RC(0); };
    c[1].handles = [](DwgtBits &w) { w.H(4, 0x45), w.H(4, 0x46), w.H(3, 0x47); };
    c[2].fields = c[3].fields = [](DwgtBits &w) { w.RC(32), w.BD(1), w.BD(2), w.BD(3); };
    c[4].fields = [](DwgtBits &) {};
    c[0].previous = 0x39, c[0].next = 0x44;
    c[1].previous = 0x39, c[1].next = 0x38;
    c[2].previous = 0x45, c[2].next = 0x46;
    c[3].previous = 0x45, c[3].next = 0x46;
    c[5].previous = 0x44, c[5].next = 0x38;
    return c;
  };
  struct Case {
    const char *what;
    bool named;
    bool reorder;
    std::vector<uint64_t> model;
  } cases[] = {
      {"the writer's form", false, false, {H_MS_FIRST, H_MS_LAST}},
      {"the ends named", true, false, {H_MS_FIRST, H_MS_LAST}},
      {"the writer's form, handles out of chain order", false, true, {0x39, 0x44, 0x45, 0x46, 0x47, 0x38}},
  };
  for (const Case &c : cases) {
    DwgtOpenDrawing d;
    if (c.named) d.NameSpaceEnds();
    if (c.reorder) d.model_chain = reordered();
    dwg_Slot s = Open(d.BuildOpen());
    ASSERT_NE(s, 0) << c.what << ": error " << dwg_ErrorCode << " at " << dwg_ErrorOffset;
    EXPECT_EQ(dwg_ErrorCode, 0) << c.what;
    dwg_DrawingContext *ctx = dwg_Context(s);
    EXPECT_EQ(Handles(DwgtEntities(ctx->model_space)), c.model) << c.what;
    EXPECT_EQ(Handles(DwgtEntities(ctx->paper_space)), (std::vector<uint64_t>{H_VIEWPORT1, H_VIEWPORT2})) << c.what;
    dwg_Handle anon = DwgtH(H_ANON);
    EXPECT_EQ(Handles(DwgtEntities(dwg_FindBlockEntities(s, &anon))),
              (std::vector<uint64_t>{H_ANON_BEGIN, H_ANON_FIRST, H_ANON_END}))
        << c.what;
    dwg_CloseDrawing(s);
  }
  EXPECT_TRUE(AllSlotsFree());
}

TEST_F(DwgOpen, AReleaseThirteenDrawingOpensWhole) {
  DwgtOpenDrawing d;
  d.xdata = DwgtXText("hi") + DwgtXLayer(H_LAYER_OFF) + DwgtXShort(-7) + DwgtXBrace(true) + DwgtXLayer(0x777) +
            DwgtXBrace(false);
  dwg_Slot s = Open(d.BuildOpen());
  ASSERT_NE(s, 0) << "error " << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  EXPECT_EQ(dwg_ErrorCode, 0);
  dwg_DrawingContext *ctx = dwg_Context(s);
  EXPECT_EQ(ctx->file, nullptr) << "closed after the read";
  EXPECT_EQ(ctx->opening, nullptr);

  EXPECT_EQ(Names<dwg_LtypeRecord>(s, dwg_LtypeRewind, dwg_LtypeNext),
            (std::vector<std::string>{"CONTINUOUS", "DASHED", "TEXTLT", "BYBLOCK", "BYLAYER"}));
  dwg_SideRecord *side = dwg_SideRecords[s];
  EXPECT_EQ(dwg_HandleValue(&side->bylayer), (uint64_t)H_BYLAYER);
  EXPECT_EQ(dwg_HandleValue(&side->byblock), (uint64_t)H_BYBLOCK);
  dwg_LtypeRecord lt;
  ASSERT_EQ(dwg_LtypeGet(s, &side->bylayer, &lt), 1) << "the reserved line types keep the file's handles";
  EXPECT_STREQ(lt.name, "BYLAYER");
  EXPECT_EQ(dwg_LayerCount(s), 3u);
  std::vector<std::string> appids;
  for (const dwg_AppidRecord &a : d.appids) appids.push_back(a.name);
  EXPECT_EQ(Names<dwg_AppidRecord>(s, dwg_AppidRewind, dwg_AppidNext), appids);
  EXPECT_EQ(Names<dwg_StyleRecord>(s, dwg_StyleRewind, dwg_StyleNext),
            (std::vector<std::string>{"STANDARD", "ROMANS"}));
  EXPECT_EQ(dwg_VportCount(s), 1u) << "the file's *ACTIVE viewport: none added";
  EXPECT_EQ(dwg_ClassCount(s), 2u);
  EXPECT_EQ(ctx->read.class_object, 500);
  EXPECT_EQ(dwg_ObjectCount(s), 7u);

  // Blocks: the file's two in front of the space blocks, each with its
  // entities framed by BLOCK and ENDBLK.
  EXPECT_EQ(Names<dwg_BlockRecord>(s, dwg_BlockRewind, dwg_BlockNext),
            (std::vector<std::string>{"*U1", "ATTBLK", "*MODEL_SPACE", "*PAPER_SPACE"}));
  dwg_Handle anon = DwgtH(H_ANON), attblk = DwgtH(H_ATTBLK);
  EXPECT_EQ(Handles(DwgtEntities(dwg_FindBlockEntities(s, &anon))),
            (std::vector<uint64_t>{H_ANON_BEGIN, H_ANON_FIRST, H_ANON_END}));
  EXPECT_EQ(Handles(DwgtEntities(dwg_FindBlockEntities(s, &attblk))),
            (std::vector<uint64_t>{H_ATT_BEGIN, H_ATT_FIRST, H_ATT_LAST, H_ATT_END}));
  std::vector<DwgtEntityRead> model = DwgtEntities(ctx->model_space), paper = DwgtEntities(ctx->paper_space);
  EXPECT_EQ(Handles(model), (std::vector<uint64_t>{H_MS_FIRST, H_MS_LAST}));
  ASSERT_EQ(Handles(paper), (std::vector<uint64_t>{H_VIEWPORT1, H_VIEWPORT2}));
  // The second viewport record is the first one read in use: its viewport
  // takes its place in the stack; the first record is passed over.
  EXPECT_EQ(paper[0].data.viewport.status, 0);
  EXPECT_EQ(paper[1].data.viewport.status, 2);

  // Extended data: the application and the layers resolved, a layer the
  // drawing lacks to the null handle.
  std::vector<dwg_XdataItem> x = DwgtXdataItems(model[1].header.xdata);
  ASSERT_EQ(x.size(), 7u);
  auto handle = [](const dwg_XdataItem &i) {
    dwg_Handle h;
    memcpy(h.b, i.value, 8);
    return dwg_HandleValue(&h);
  };
  EXPECT_EQ(x[0].code, 1001);
  EXPECT_EQ(handle(x[0]), (uint64_t)H_MYAPP);
  EXPECT_EQ(x[1].code, 1000);
  EXPECT_STREQ((const char *)x[1].value, "hi");
  EXPECT_EQ(x[2].code, 1003);
  EXPECT_EQ(handle(x[2]), (uint64_t)H_LAYER_OFF);
  int16_t v;
  memcpy(&v, x[3].value, 2);
  EXPECT_EQ(x[3].code, 1070);
  EXPECT_EQ(v, -7);
  EXPECT_EQ(x[4].value[0], '{');
  EXPECT_EQ(x[5].code, 1003);
  EXPECT_EQ(handle(x[5]), 0u);
  EXPECT_EQ(x[6].value[0], '}');

  // Progress: the table phases, the entity section, the viewports, done.
  EXPECT_EQ(Progress(), (std::vector<int16_t>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 46, 96, 100}));
  dwg_CloseDrawing(s);
  EXPECT_TRUE(AllSlotsFree());
}

TEST_F(DwgOpen, TheFileStaysBehindTheDrawingUntilItIsClosed) {
  DwgtOpenDrawing d;
  dwg_Slot s = Open(d.BuildOpen(), 0);
  ASSERT_NE(s, 0) << dwg_ErrorCode;
  ASSERT_NE(dwg_Context(s)->file, nullptr);
  EXPECT_GE(dwg_Context(s)->file->fd, 0);
  dwg_CloseDrawing(s);
}

// A handle seed below the handles of the file: the records the open adds
// and the caller's new records never take a handle of the file.
TEST_F(DwgOpen, TheNextHandleStandsAboveEveryHandleOfTheFile) {
  DwgtOpenDrawing d;
  d.header.handseed = DwgtH(0x20);
  strcpy(d.vports[0].name, "OTHER");  // the open adds *ACTIVE under a new handle
  dwg_Slot s = Open(d.BuildOpen());
  ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  dwg_DrawingContext *ctx = dwg_Context(s);
  uint64_t highest = 0;
  for (uint32_t i = 0; i < ctx->map.count; i++)
    highest = std::max(highest, dwg_HandleValue(&ctx->map.records[i].handle));
  ASSERT_EQ(dwg_VportCount(s), 2u);
  dwg_VportRecord vp;
  dwg_VportRewind(s);
  ASSERT_EQ(dwg_VportNext(s, &vp), 1);
  EXPECT_STREQ(vp.name, "*ACTIVE");
  EXPECT_GT(dwg_HandleValue(&vp.handle), highest);
  dwg_LayerRecord layer;
  dwg_LayerDefaults(s, &layer);
  strcpy(layer.name, "NEW");
  dwg_NextHandle(s, &layer.handle);
  EXPECT_EQ(dwg_LayerAdd(s, &layer), 1) << dwg_ErrorCode;
  dwg_CloseDrawing(s);
}

// One record's items past 65535 bytes of its stream: the reference behind
// them still lands on its own value.
TEST_F(DwgOpen, AReferenceBehindSixtyFourKilobytesOfItemsResolves) {
  DwgtOpenDrawing d;
  for (int i = 0; i < 4000; i++) d.xdata += DwgtXBrace(true) + DwgtXBrace(false);
  d.xdata += DwgtXLayer(H_LAYER_FROZEN);
  dwg_Slot s = Open(d.BuildOpen());
  ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  std::vector<DwgtEntityRead> model = DwgtEntities(dwg_Context(s)->model_space);
  ASSERT_EQ(model.size(), 2u);
  EXPECT_GT(dwg_StreamDataLength(model[1].header.xdata), 65535);
  std::vector<dwg_XdataItem> x = DwgtXdataItems(model[1].header.xdata);
  ASSERT_EQ(x.size(), 8002u);
  EXPECT_EQ(x.back().code, 1003);
  dwg_Handle h;
  memcpy(h.b, x.back().value, 8);
  EXPECT_EQ(dwg_HandleValue(&h), (uint64_t)H_LAYER_FROZEN);
  for (size_t i = 1; i + 1 < x.size(); i++) ASSERT_EQ(x[i].code, 1002) << i;
  dwg_CloseDrawing(s);
}

// The DWG judge reads the same file with the same entities per type and
// the same layers.
TEST_F(DwgOpen, TheJudgeFindsTheSameEntitiesAndLayers) {
  DwgtOpenDrawing d;
  std::string path = scratch.Write("judged.dwg", d.BuildOpen());
  DwgtJudge j = DwgtRunJudge(path);
  DWGT_NEED_JUDGE(j);
  ASSERT_EQ(j.status, 0);
  dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
  ASSERT_NE(s, 0) << dwg_ErrorCode;
  static const std::map<dwg_EntityKind, std::string> names = {{DWG_LINE, "LINE"}, {DWG_VIEWPORT, "VIEWPORT"}};
  std::map<std::string, int> ours;
  for (dwg_RecordList *list : {dwg_Context(s)->model_space, dwg_Context(s)->paper_space})
    for (const DwgtEntityRead &e : DwgtEntities(list)) ours["count " + names.at(e.kind)]++;
  std::map<std::string, int> theirs;
  for (const std::string &l : j.lines)
    if (l.rfind("count ", 0) == 0) theirs[l.substr(0, l.rfind(' '))] = atoi(l.c_str() + l.rfind(' ') + 1);
  EXPECT_EQ(theirs, ours);
  EXPECT_EQ(j.Table("LAYER"), Names<dwg_LayerRecord>(s, dwg_LayerRewind, dwg_LayerNext));
  dwg_CloseDrawing(s);
}

// ---- Failures ---------------------------------------------------------------------------

// A damaged part of the drawing fails the open in its phase, and
// everything built before is freed (the fixture checks every block is back):
// a block record the object map lacks, which an INSERT of model space
// places (a block has no default).
TEST_F(DwgOpen, ADamagedPartFailsItsPhaseAndFreesEverything) {
  struct Case {
    const char *what;
    uint64_t unmapped;
    int32_t code;
    bool named;  // the space blocks name their chains' ends
  } cases[] = {
      {"a block record an INSERT places", H_ATTBLK, 55, false},
  };
  // The first entity of model space an INSERT of the block ATTBLK: its
  // point, scales, rotation, extrusion and no attributes, then its block.
  DwgtEntity insert = DwgtMakeEntity(H_MS_FIRST, 7, 2);
  insert.fields = [](DwgtBits &w) {
    for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 1.0}) w.BD(v);
    w.Bit(0);
  };
  insert.handles = [](DwgtBits &w) { w.H(5, H_ATTBLK); };
  for (const Case &c : cases) {
    DwgtOpenDrawing d;
    d.model_chain = {insert, DwgtMakeEntity(H_MS_LAST, 19, 2)};
    if (c.named) d.NameSpaceEnds();
    std::string bytes = d.BuildOpen();
    d.file.unmapped.insert(c.unmapped);
    bytes = d.file.Build();
    EXPECT_EQ(Open(bytes), 0) << c.what;
    EXPECT_EQ(dwg_ErrorCode, c.code) << c.what;
    EXPECT_TRUE(AllSlotsFree()) << c.what;
  }
}

// A table record its control object lists but the object map lacks (a
// record erased from the map; a BLOCK_HEADER too, its block no INSERT
// places), and a viewport record in use whose
// viewport is not in paper space, name nothing to be read: the open goes
// on without them, and tells each at its place with the handle it names.
std::vector<std::pair<int16_t, uint64_t>> g_named;
void TellNamed(int16_t n) { g_named.push_back({n, dwg_State->notice_value}); }

TEST_F(DwgOpen, ARecordTheMapLacksOrAViewportRecordNamingNoViewportIsTold) {
  struct Case {
    const char *what;
    uint64_t unmapped;
  } cases[] = {
      {"a line type", H_TEXTLT}, {"a layer", H_LAYER_FROZEN}, {"a view", H_VIEW},
      {"a dimension style", H_DIMSTYLE}, {"a text style", H_ROMANS}, {"a block no INSERT places", H_ATTBLK},
  };
  auto open = [&](const std::string &bytes) {
    g_named.clear();
    dwg_SetNoticeHook(TellNamed);
    dwg_Slot s = Open(bytes);
    dwg_SetNoticeHook(nullptr);
    return s;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DwgtOpenDrawing d;
    d.BuildOpen();
    d.file.unmapped.insert(c.unmapped);
    dwg_Slot s = open(d.file.Build());
    ASSERT_NE(s, 0) << dwg_ErrorCode;
    EXPECT_NE(std::find(g_named.begin(), g_named.end(), std::make_pair((int16_t)DWG_NOTICE_RECORD_UNMAPPED, c.unmapped)),
              g_named.end());
    dwg_CloseDrawing(s);
  }
  DwgtOpenDrawing d;
  d.vport_entities[1].entity = DwgtH(H_MS_FIRST);
  dwg_Slot s = open(d.BuildOpen());
  ASSERT_NE(s, 0) << dwg_ErrorCode;
  EXPECT_EQ(g_named, (std::vector<std::pair<int16_t, uint64_t>>{{DWG_NOTICE_VIEWPORT_ASTRAY, H_MS_FIRST}}));
  dwg_CloseDrawing(s);
}

// An entity link to a handle the object map lacks loses that entity only:
// the open goes on, tells the handle once (notice 227), and keeps every
// other entity of the chain (a block's ENDBLK too).  So where the file
// head seeks the ends of a space's chain along its links (the space block
// naming no ends): the chain ends at the entity whose link names it.
std::vector<std::pair<int16_t, uint64_t>> g_told;
void Tell(int16_t n) { g_told.push_back({n, dwg_HandleValue(&dwg_State->notice_handle)}); }

TEST_F(DwgOpen, AnEntityTheMapLacksIsToldAndTheOthersAreRead) {
  struct Case {
    const char *what;
    uint64_t unmapped;
    bool named;
    int model, block;  // entities read: model space, the block ATTBLK
  } cases[] = {
      {"a model-space entity", H_MS_LAST, true, 1, 4},
      {"an entity of a block", H_ATT_LAST, false, 2, 3},
      {"a model-space entity, the space block naming no ends", H_MS_LAST, false, 1, 4},
      {"the first model-space entity, the space block naming no ends", H_MS_FIRST, false, 1, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DwgtOpenDrawing d;
    if (c.named) d.NameSpaceEnds();
    d.BuildOpen();
    d.file.unmapped.insert(c.unmapped);
    g_told.clear();
    dwg_SetNoticeHook(Tell);
    dwg_Slot s = Open(d.file.Build());
    dwg_SetNoticeHook(nullptr);
    ASSERT_NE(s, 0) << dwg_ErrorCode;
    EXPECT_EQ(g_told, (std::vector<std::pair<int16_t, uint64_t>>{{DWG_NOTICE_LINK_BROKEN, c.unmapped}}));
    EXPECT_EQ(DwgtEntities(dwg_Context(s)->model_space).size(), (size_t)c.model);
    dwg_BlockRecord b;
    dwg_BlockRewind(s);
    while (dwg_BlockNext(s, &b) && dwg_HandleValue(&b.handle) != H_ATTBLK) {
    }
    ASSERT_EQ(dwg_HandleValue(&b.handle), (uint64_t)H_ATTBLK);
    std::vector<DwgtEntityRead> block = DwgtEntities(b.entities);
    EXPECT_EQ(block.size(), (size_t)c.block);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block.back().kind, DWG_ENDBLK);
    dwg_CloseDrawing(s);
  }
}

// Sixty failed opens in a row leave every slot free; then a good one opens.
TEST_F(DwgOpen, FailedOpensLeaveEverySlotFree) {
  DwgtOpenDrawing d;
  std::string good = d.BuildOpen();
  std::string bad = good.substr(0, (size_t)d.file.map_at);
  for (int i = 0; i < 60; i++) ASSERT_EQ(Open(bad), 0) << i;
  EXPECT_TRUE(AllSlotsFree());
  dwg_Slot s = Open(good);
  EXPECT_EQ(s, 1);
  dwg_CloseDrawing(s);
}

// Each allocation of an open failing in turn: the open fails with a code
// and gives everything back, or succeeds.
TEST_F(DwgOpen, EveryFailedAllocationIsAFailedOpen) {
  DwgtOpenDrawing d;
  std::string path = scratch.Write("alloc.dwg", d.BuildOpen());
  int succeeded = 0;
  for (int32_t n = 1; n < 4000 && !succeeded; n++) {
    dwg__FailAllocation(n);
    dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
    bool failed = dwg__AllocFailPending() == 0;
    dwg__FailAllocation(0);
    if (s) {
      dwg_CloseDrawing(s);
      succeeded = !failed;
      continue;
    }
    ASSERT_NE(dwg_ErrorCode, 0) << n;
    ASSERT_TRUE(AllSlotsFree()) << n;
  }
  EXPECT_TRUE(succeeded);
}

// Mutations of the drawing's bytes: flipped bytes, cuts at every part and
// every object, length, count and offset fields set to 0, -1 and maxima.
// Every open gives a slot or 0 with a code, never a crash or a hang, and
// a failed one frees everything.
TEST_F(DwgOpen, MutatedDrawingsOpenOrFailCleanly) {
  DwgtOpenDrawing d;
  d.xdata = DwgtXText("xd") + DwgtXLayer(H_LAYER0);
  std::string good = d.BuildOpen();
  std::vector<size_t> cuts = {5, 21, 30, (size_t)d.file.header_at, (size_t)d.file.classes_at,
                              (size_t)d.file.preview_at, (size_t)d.file.objects_at, (size_t)d.file.map_at,
                              good.size() - 1};
  for (auto &o : d.file.offsets) cuts.push_back((size_t)o.second), cuts.push_back((size_t)o.second + 3);
  std::vector<std::string> files;
  for (size_t c : cuts) files.push_back(good.substr(0, c));
  std::mt19937 rng(67);
  for (int i = 0; i < 600; i++) {
    std::string m = good;
    size_t at = rng() % m.size();
    switch (i % 3) {
    case 0: m[at] = (char)(m[at] ^ (1 << (rng() % 8))); break;
    case 1: {
      static const uint32_t values[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFF, 0x40000000};
      uint32_t v = values[rng() % 5];
      for (int k = 0; k < 4 && at + k < m.size(); k++) m[at + k] = (char)(v >> (8 * k));
      break;
    }
    default:
      for (int k = 0; k < 3 && at + k < m.size(); k++) m[at + k] = (char)rng();
      break;
    }
    files.push_back(m);
  }
  int opened = OpenEach(files);
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, (int)files.size());
}

// ---- An older file ----------------------------------------------------------------------

// A release-11/12 file names its records by place: a deleted layer keeps
// its place, so the layers behind it and the header's current layer are
// the records the file means; the open adds what the release-13 form of a
// drawing holds.
TEST_F(DwgOpen, AnOlderFileNamesItsRecordsByPlace) {
  DwgtOldFile f(4, 205);
  using D = DwgtOldFile;
  f.tables[DWG_OT_LTYPE].size = (uint16_t)(f.Head(0, "").size() + 58 + 96 + 2);
  f.Add(DWG_OT_LTYPE, f.Head(0, "DASHED") + D::Text("__ __", 48) + "A" + std::string(1, 2) + D::D(0.75) +
                          D::D(0.5) + D::D(-0.25));
  f.Add(DWG_OT_LTYPE, f.Head(0, "DOTTED") + D::Text(". .", 48) + "A" + std::string(1, 0) + D::D(0.25));
  f.tables[DWG_OT_LAYER].size = (uint16_t)(f.Head(0, "").size() + 4 + 2);
  f.Add(DWG_OT_LAYER, f.Head(0, "0") + D::LE(7, 2) + D::LE(0, 2));
  f.Add(DWG_OT_LAYER, f.Head(128, "GONE") + D::LE(1, 2) + D::LE(0, 2));
  f.Add(DWG_OT_LAYER, f.Head(0, "WALLS") + D::LE(3, 2) + D::LE(1, 2));
  f.Put16(0x14A, 2);  // the current layer: WALLS, behind the deleted one
  dwg_Slot s = Open(f.Build());
  ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  EXPECT_EQ(Names<dwg_LayerRecord>(s, dwg_LayerRewind, dwg_LayerNext), (std::vector<std::string>{"0", "WALLS"}));
  EXPECT_EQ(Names<dwg_LtypeRecord>(s, dwg_LtypeRewind, dwg_LtypeNext),
            (std::vector<std::string>{"DASHED", "DOTTED", "BYBLOCK", "BYLAYER"}));
  dwg_Handle walls, dotted, dashed;
  ASSERT_EQ(dwg_LayerFind(s, "WALLS", &walls), 1);
  ASSERT_EQ(dwg_LtypeFind(s, "DOTTED", &dotted), 1);
  ASSERT_EQ(dwg_LtypeFind(s, "DASHED", &dashed), 1);
  dwg_LayerRecord layer;
  ASSERT_EQ(dwg_LayerGet(s, &walls, &layer), 1);
  EXPECT_EQ(dwg_HandleCompare(&layer.linetype, &dotted), 0) << "line type index 1";
  dwg_LayerRewind(s);
  ASSERT_EQ(dwg_LayerNext(s, &layer), 1);
  EXPECT_EQ(dwg_HandleCompare(&layer.linetype, &dashed), 0) << "line type index 0";
  dwg_HeaderRecord h;
  ASSERT_EQ(dwg_GetHeader(s, &h), 1);
  EXPECT_EQ(dwg_HandleCompare(&h.clayer, &walls), 0);
  // What the open adds: the active viewport, the default application, the
  // standard objects and their multiline style, the space blocks.
  EXPECT_EQ(Names<dwg_VportRecord>(s, dwg_VportRewind, dwg_VportNext), (std::vector<std::string>{"*ACTIVE"}));
  EXPECT_EQ(Names<dwg_AppidRecord>(s, dwg_AppidRewind, dwg_AppidNext), (std::vector<std::string>{"ACAD"}));
  EXPECT_EQ(dwg_ObjectCount(s), 4u);
  EXPECT_FALSE(dwg_HandleIsNull(&h.cmlstyle));
  EXPECT_EQ(Names<dwg_BlockRecord>(s, dwg_BlockRewind, dwg_BlockNext),
            (std::vector<std::string>{"*MODEL_SPACE", "*PAPER_SPACE"}));
  // Every record under its own handle.
  std::set<uint64_t> seen;
  for (dwg_Handle x : {walls, dotted, dashed, h.cmlstyle, dwg_SideRecords[s]->bylayer, dwg_SideRecords[s]->model_space})
    EXPECT_TRUE(seen.insert(dwg_HandleValue(&x)).second);
  dwg_CloseDrawing(s);
}

// ---- Extended data on reading -------------------------------------------------------

// The raw forms of the readers, parsed into items on a bare slot of the
// given version with an open state: its places stand in for the tables.
class DwgXdataRead : public DwgtOpenLib {
 protected:
  dwg_Slot slot = 0;
  dwg_OpenState *open = nullptr;
  void SetUp() override {
    DwgtOpenLib::SetUp();
    slot = DwgtOpenSlot();
    open = (dwg_OpenState *)dwg_Alloc(sizeof(dwg_OpenState));
    dwg_Context(slot)->opening = open;
  }
  void TearDown() override {
    for (dwg__Places &p : open->places) dwg_Free(p.at);
    dwg_Free(open);
    dwg__XdataRefsFree(slot);
    DwgtCloseSlot(slot);
    DwgtOpenLib::TearDown();
  }
  std::vector<dwg_XdataItem> Convert(int16_t version, const std::string &raw, dwg_StreamData **block) {
    dwg_Context(slot)->version = version;
    memcpy(dwg_State->work1, raw.data(), raw.size());
    dwg_State->xdata_length = (uint16_t)raw.size();
    EXPECT_EQ(dwg_ReadXdataToStream(slot, block), 1);
    EXPECT_EQ(dwg__ResolveXdataRefs(slot), 1);
    return DwgtXdataItems(*block);
  }
  static std::string LE(uint64_t v, int n) { return DwgtOldFile::LE(v, n); }
  static uint64_t HandleOf(const dwg_XdataItem &i) {
    dwg_Handle h;
    memcpy(h.b, i.value, 8);
    return dwg_HandleValue(&h);
  }
};

TEST_F(DwgXdataRead, AnOlderRecordsItemsAndTheirPlaces) {
  for (uint64_t h : {0x50, 0x51}) {
    dwg_Handle x = DwgtH(h);
    dwg__ArrayPush((void **)&open->places[DWG__PLACES_APPID].at, &open->places[DWG__PLACES_APPID].count,
                   &open->places[DWG__PLACES_APPID].room, &x, sizeof x);
  }
  double tiny = 1e-310;
  std::string raw = std::string(1, 1) + LE(1, 2)                      // 1001, application 1
                    + std::string(1, 0) + '\2' + "ab"                 // 1000
                    + std::string(1, 2) + std::string(1, 0)           // 1002 {
                    + std::string(1, 10) + DwgtOldFile::D(1.5) + DwgtOldFile::D(tiny) + DwgtOldFile::D(-3)
                    + std::string(1, 4) + '\3' + std::string("\0\1\2", 3)  // 1004 of 3 bytes
                    + std::string(1, 3) + LE(5, 2)                     // 1003, a layer past the table
                    + std::string(1, 71) + LE(0xFFFFFFFE, 4)           // 1071
                    + std::string(1, 90)                               // 1090: no value
                    + std::string(1, 40) + std::string(4, 'x');        // 1040 cut short: the end
  dwg_StreamData *block = nullptr;
  std::vector<dwg_XdataItem> x = Convert(4, raw, &block);
  std::vector<uint16_t> codes;
  for (const dwg_XdataItem &i : x) codes.push_back(i.code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{1001, 1000, 1002, 1010, 1004, 1003, 1071, 1090}));
  EXPECT_EQ(HandleOf(x[0]), 0x51u);
  EXPECT_STREQ((const char *)x[1].value, "ab");
  EXPECT_EQ(x[2].value[0], '{');
  double p[3];
  memcpy(p, x[3].value, 24);
  EXPECT_EQ(p[0], 1.5);
  EXPECT_EQ(p[1], 0.0) << "an exponent field of zero reads +0";
  EXPECT_FALSE(std::signbit(p[1]));
  EXPECT_EQ(p[2], -3);
  EXPECT_EQ(x[4].length, 3);
  EXPECT_EQ(x[4].value[2], 2);
  EXPECT_EQ(HandleOf(x[5]), 0u) << "a place past its table names nothing";
  int32_t l;
  memcpy(&l, x[6].value, 4);
  EXPECT_EQ(l, -2);
  dwg_StreamDataFree(block);
}

TEST_F(DwgXdataRead, EachReleaseThirteenApplicationBlockOpensWithItsApplication) {
  std::string one = DwgtXText("first") + DwgtXShort(3);
  std::string two = DwgtXBrace(true) + DwgtXBrace(false);
  std::string raw = LE(one.size(), 2) + "\x51\x21" + one + LE(two.size(), 2) + "\x51\x20" + two + LE(0, 2);
  dwg_StreamData *block = nullptr;
  std::vector<dwg_XdataItem> x = Convert(5, raw, &block);
  std::vector<uint16_t> codes;
  for (const dwg_XdataItem &i : x) codes.push_back(i.code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{1001, 1000, 1070, 1001, 1002, 1002}));
  EXPECT_EQ(HandleOf(x[0]), 0u) << "no APPID record holds the handle in this bare drawing";
  EXPECT_STREQ((const char *)x[1].value, "first");
  EXPECT_EQ(x[5].value[0], '}');
  dwg_StreamDataFree(block);
  // An item that runs past its application block ends the data there.
  std::string cut = DwgtXText("long text");
  raw = LE(4, 2) + "\x51\x21" + cut + LE(0, 2);
  x = Convert(5, raw, &block);
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0].code, 1001);
  dwg_StreamDataFree(block);
}

// ---- Progress ---------------------------------------------------------------------------

// Entity progress with no entity data to measure is complete, never a
// division by zero.
TEST_F(DwgOpen, EntityProgressOfEmptyChainsIsComplete) {
  DwgtOpenDrawing d;
  std::string path = scratch.Write("p.dwg", d.BuildOpen());
  dwg_Slot s = DwgtOpenSlot();
  dwg_DrawingContext *ctx = dwg_Context(s);
  ctx->file = dwg_FileOpen(path.c_str(), "rb");
  auto *o = (dwg_OpenState *)dwg_Alloc(sizeof(dwg_OpenState));
  ctx->opening = o;
  ctx->version = 5;
  o->measured = 1;
  o->range[0][0] = o->range[0][1] = o->range[1][0] = o->range[1][1] = -1;
  EXPECT_EQ(dwg__EntityProgress(s), 100);
  ctx->version = 4;
  ctx->read.entities_start = ctx->read.entities_end = 900;
  EXPECT_EQ(dwg__EntityProgress(s), 100);
  dwg_Free(o);
  ctx->opening = nullptr;
  DwgtCloseSlot(s);
}

}  // namespace

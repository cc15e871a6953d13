/*
** test_geom_split.cpp -- a TOFILES chain: the drawing database split into
** one drawing per layer, each with its entities, the blocks they use,
** the polylines' vertices, its tables, and a numbered file name; the
** independent-entities list; the save status of every layer file.
*/
#include <map>
#include <string>

#include "test_geom_fixture.h"

#include <algorithm>

namespace {

/* What the save hook saw of one layer drawing. */
struct Saved {
  std::string path;
  std::map<int, int> families;   /* family -> records */
  std::vector<std::string> layers;
  std::vector<int32_t> colours;
  // Stays -1 if the drawing has no block; with several blocks the last one visited counts.
  int32_t block_entities = -1;
};
std::vector<Saved> saved;
std::string fail_path;

// Takes the place of the file writer: it writes nothing and keeps copies of what the tests
// compare, so they need no layer model afterwards. A drawing is recorded before the status is
// chosen, so a save that is made to fail still counts in saved.
MSG_ID RecordingSave(uint32_t, int model, const char *path, int32_t)
{
  // Static, because the callback below captures nothing and could not reach ordinary locals. The
  // pointer is set anew on each call, since push_back may move the elements.
  static Saved *cur;
  static int cur_model;
  cur_model = model;
  saved.push_back(Saved{});
  cur = &saved.back();
  cur->path = path;
  mda_ForEachEntity(0, model, [](MDA_PTR p) {
    int f = 0, m = 0;
    mda_GetPtrType(p, &f, &m);
    cur->families[f]++;
    void *data = nullptr;
    // Only entity records begin with the entity prefix. Tables and entries are counted by family
    // but never locked or read through it.
    if (txl_IsEntityType(TXL_RT(f, m)) && mda_LockEntity(0, p, &data) == 0) {
      const txl_EntityPrefix *e = (const txl_EntityPrefix *)data;
      cur->layers.push_back(e->eh.layer);
      cur->colours.push_back(e->eh.colour);
      if (f == TXL_FAM_BLOCK) {
        const txl_BlockRec *b = (const txl_BlockRec *)data;
        cur->block_entities = b->entity_count;
        // A pointer carries its model's number, so a member that still pointed into the source
        // drawing would show up here.
        for (int32_t i = 0; i < b->entity_count; i++)
          EXPECT_EQ(MDA_PTR_MODEL(b->entities[i]), cur_model);
      }
      if (f == TXL_FAM_POLYLINE) {
        const txl_PolylineRec *pl = (const txl_PolylineRec *)data;
        for (int32_t i = 0; i < pl->vertex_count; i++)
          EXPECT_EQ(MDA_PTR_MODEL(pl->vertices[i]), cur_model);
      }
      mda_UnlockEntity(0, p);
    }
    return 0;
  });
  return fail_path == path ? MSGSET_ID(MSGSET_DXW, 1) : 0;
}

class GeomSplit : public Geom {
protected:
  MDA_MODEL_OPTIONS options;

  void SetUp() override
  {
    Geom::SetUp();
    saved.clear();
    fail_path.clear();
    txl_SetDrawingFileOps(nullptr, RecordingSave);
    txl_Options.layertarget = 1;
    MSG_ID st = -1;
    // From here src is a second database, made the way a chain makes it, and the builders fill
    // that one. The fixture's db stays in place and is deleted by the base TearDown.
    txlo_CreateDrawingDb(&options, &src, &st);
    ASSERT_EQ(st, 0);
    txlo_Context.drawing_model = src;
    mda_SetCurrentModel(src);
    snprintf(txlo_Context.output_path, sizeof txlo_Context.output_path, "%s/PLANS.DXF",
             out_dir.c_str());
  }
  void TearDown() override
  {
    txl_SetDrawingFileOps(nullptr, nullptr);
    mda_SetCurrentModel(0);
    if (src) mda_DeleteModel(0, src);
    Geom::TearDown();
  }

  /* Splits a drawing whose only layer name is A: one file written. */
  void SplitLayerA()
  {
    // A failed ASSERT in here only leaves this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE
    // so that they do not go on to read saved[0] from an empty vector.
    Name("A");
    MSG_ID st = -1;
    txlo_SplitByLayer(nullptr, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(saved.size(), 1u);
  }
};

TEST_F(GeomSplit, OneFilePerLayerWithItsEntitiesAndBlocks)
{
  Line("A");
  Line("B");
  Polyline("A", 2);
  MDA_PTR member = Line("0");
  Block("BLK", {member});
  Insert("A", "BLK");
  Insert("A", "BLK");
  Insert("B", "BLK");
  // Entered out of order on purpose: the files come out sorted by layer name, so A gets 001 and B
  // gets 002.
  Name("B");
  Name("A");
  Name("C");
  MSG_ID st = -1;
  txlo_SplitByLayer(nullptr, &st);
  ASSERT_EQ(st, 0);
  /* C has no entity: announced, not written. */
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].path, out_dir + "/plans001.dxf");
  EXPECT_EQ(saved[1].path, out_dir + "/plans002.dxf");
  const Saved &a = saved[0], &b = saved[1];
  EXPECT_EQ(a.families.at(TXL_FAM_LINE), 2);      /* its own and the block's */
  EXPECT_EQ(a.families.at(TXL_FAM_POLYLINE), 1);
  EXPECT_EQ(a.families.at(TXL_FAM_VERTEX), 2);
  EXPECT_EQ(a.families.at(TXL_FAM_INSERT), 2);
  EXPECT_EQ(a.families.at(TXL_FAM_BLOCK), 1);     /* once for two inserts */
  EXPECT_EQ(a.block_entities, 1);
  EXPECT_EQ(b.families.at(TXL_FAM_BLOCK), 1);     /* again for the next layer */
  EXPECT_EQ(b.families.at(TXL_FAM_LINE), 2);
  EXPECT_EQ(b.families.count(TXL_FAM_POLYLINE), 0u);
  // The block and its line were built on layer 0, yet their copies carry the name of the layer
  // being written.
  for (const auto &l : a.layers) EXPECT_EQ(l, "A");
  for (const auto &l : b.layers) EXPECT_EQ(l, "B");
  /* Tables of a one-layer file. */
  EXPECT_EQ(a.families.at(TXL_FAM_TABLE), 4);
  // 22 line types, two layers (0 and the file's own), one text style and one viewport, 26 in all.
  EXPECT_EQ(a.families.at(TXL_FAM_ENTRY), 22 + 2 + 1 + 1);
  /* BYVIEW keeps the colours. */
  for (int32_t c : a.colours) EXPECT_EQ(c, 5);
  EXPECT_EQ(txlo_LayerNames, nullptr);
  EXPECT_EQ(txlo_FailedLayerFiles, 0);
}

TEST_F(GeomSplit, ByColorCopiesTakeTheLayerColour)
{
  txl_Options.layer_method = TXL_LAYER_BYCOLOR;
  Block("BLK", {Line("0")});
  Insert("A", "BLK");
  ASSERT_NO_FATAL_FAILURE(SplitLayerA());
  // The insert, the block and the block's line. The builders gave each colour 5, and all three
  // copies must have 256 instead.
  ASSERT_EQ(saved[0].colours.size(), 3u);
  for (int32_t c : saved[0].colours) EXPECT_EQ(c, 256);
}

TEST_F(GeomSplit, SelfInsertingBlockIsCopiedOnce)
{
  MDA_PTR inner = Insert("0", "LOOP");
  Block("LOOP", {inner});
  Insert("A", "LOOP");
  ASSERT_NO_FATAL_FAILURE(SplitLayerA());
  // The copied block contains an insert of LOOP again, which must not start a second copy. The two
  // inserts are the outer one and that member.
  EXPECT_EQ(saved[0].families.at(TXL_FAM_BLOCK), 1);
  EXPECT_EQ(saved[0].families.at(TXL_FAM_INSERT), 2);
}

TEST_F(GeomSplit, FailedLayerSavesAreCountedAndReported)
{
  Line("A");
  Line("B");
  Line("C");
  Name("A");
  Name("B");
  Name("C");
  // The second file is layer B's, so the failure falls between two good saves.
  fail_path = out_dir + "/plans002.dxf";
  // Starts at zero, so the check below proves that the split reported the failure itself.
  MSG_ID st = 0;
  txlo_SplitByLayer(nullptr, &st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(saved.size(), 3u);   /* the next layer is still written */
  EXPECT_EQ(txlo_FailedLayerFiles, 1);
}

TEST_F(GeomSplit, ExistingLayerFileIsKeptWhenOverwriteIsNo)
{
  Line("A");
  Line("B");
  Name("A");
  Name("B");
  std::string first = out_dir + "/plans001.dxf";
  FILE *f = fopen(first.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("old\n", f);
  fclose(f);
  // The option is a heap string, so the old value is freed and the new one is allocated the same
  // way.
  free(txl_Options.overwrite);
  txl_Options.overwrite = strdup("NO");
  MSG_ID st = -1;
  txlo_SplitByLayer(nullptr, &st);
  ASSERT_EQ(saved.size(), 1u);
  // The skipped file keeps its number: B is still written as 002, not moved up to 001.
  EXPECT_EQ(saved[0].path, out_dir + "/plans002.dxf");
}

}  // namespace

namespace {

class GeomSave : public GeomSplit {};

TEST_F(GeomSave, OneDrawingGetsTablesExtentsAndTheSaveStatus)
{
  // With layertarget 0 the drawing is saved whole, through the same recording hook.
  txl_Options.layertarget = 0;
  Line("A");
  Name("A");
  txlo_ResetChainExtents();
  txlo_Context.ext_min[0] = -1;
  txlo_Context.ext_min[1] = -2;
  txlo_Context.ext_max[0] = 3;
  txlo_Context.ext_max[1] = 4;
  txlo_NoteChainExtents();
  // Only the lower x changes between the two notes, so the union must be -10 for x while the upper
  // y stays 4.
  txlo_Context.ext_min[0] = -10;
  txlo_NoteChainExtents();
  strcpy(txlo_Context.output_path, (out_dir + "/ONE.DXF").c_str());
  MSG_ID st = -1;
  txlo_FormatAndSave(&st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].families.at(TXL_FAM_TABLE), 4);
  EXPECT_EQ(saved[0].families.at(TXL_FAM_ENTRY), 22 + 2 + 1 + 1);
  auto h = Rec<txl_DrawingHeader>(txl_CurrentDrawingHeader->header);
  EXPECT_EQ(h.extmin[0], -10.0);
  EXPECT_EQ(h.extmax[1], 4.0);

  /* A failed save is the chain's failure. */
  fail_path = txlo_Context.output_path;
  txlo_FormatAndSave(&st);
  EXPECT_NE(st, 0);
}

}  // namespace

// Drawings the DXF reader loads, handed to the library whole: every
// top-level entity in its space, every block with its members, and no
// record the library refuses.
#include <cstring>
#include <map>
#include <set>

#include "dwgx_fixture.h"
#include "dxf/dxr.h"

namespace {

struct DwgxFromDxf : DwgxDb, ::testing::WithParamInterface<const char *> {
  void SetUp() override
  {
    DwgxDb::SetUp();
    ASSERT_EQ(dxf_RegisterReaderSet(0), 0);
  }
};

// The database's entities by kind: top level (paper space apart) and in
// blocks, as the library's kinds, with the SEQENDs its runs end with.
struct Counts {
  std::map<int, int> model, paper, blocks;
};

int KindOf(int family)
{
  static const std::map<int, int> kinds = {
    {TXL_FAM_LINE, DWG_LINE}, {TXL_FAM_POINT, DWG_POINT}, {TXL_FAM_CIRCLE, DWG_CIRCLE},
    {TXL_FAM_ARC, DWG_ARC}, {TXL_FAM_TRACE, DWG_TRACE}, {TXL_FAM_SOLID, DWG_SOLID},
    {TXL_FAM_TEXT, DWG_TEXT}, {TXL_FAM_SHAPE, DWG_SHAPE}, {TXL_FAM_INSERT, DWG_INSERT},
    {TXL_FAM_3DLINE, DWG_3DLINE}, {TXL_FAM_3DFACE, DWG_3DFACE},
    {TXL_FAM_DIMENSION, DWG_DIMENSION}, {TXL_FAM_ELLIPSE, DWG_ELLIPSE},
    {TXL_FAM_LEADER, DWG_LEADER}, {TXL_FAM_MLINE, DWG_MLINE}, {TXL_FAM_MTEXT, DWG_MTEXT},
    {TXL_FAM_RAY, DWG_RAY}, {TXL_FAM_XLINE, DWG_XLINE}, {TXL_FAM_SPLINE, DWG_SPLINE},
    {TXL_FAM_TOLERANCE, DWG_TOLERANCE}, {TXL_FAM_3DSOLID, DWG_3DSOLID},
    {TXL_FAM_BODY, DWG_BODY}, {TXL_FAM_REGION, DWG_REGION}, {TXL_FAM_ATTDEF, DWG_ATTDEF},
    {TXL_FAM_ATTRIB, DWG_ATTRIB}, {TXL_FAM_VERTEX, DWG_VERTEX}, {TXL_FAM_VIEWPORT, DWG_VIEWPORT},
  };
  if (family == TXL_FAM_POLYLINE || (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH))
    return DWG_POLYLINE;
  auto it = kinds.find(family);
  return it == kinds.end() ? 0 : it->second;
}

std::vector<MDA_PTR> g_all;

std::map<int, int> Tally(const std::vector<DwgEntity> &list)
{
  std::map<int, int> out;
  for (const DwgEntity &e : list)
    if (e.h.kind != DWG_BLOCK && e.h.kind != DWG_ENDBLK) out[e.h.kind]++;
  return out;
}

TEST_P(DwgxFromDxf, EveryRecordReachesTheLibrary)
{
  MakeDwg(13);
  std::string path = std::string(ZV_SOURCE_DIR) + "/" + GetParam();
  ASSERT_EQ(dxf_ReadFile(DXF_READ_QUIET, path.c_str(), nullptr, nullptr), 0);
  int version = hb.version;
  // What the database holds, counted as the save hands it over.
  Counts want;
  int family, member;
  g_all.clear();
  ASSERT_EQ(mda_ForEachEntity(0, model, [](MDA_PTR p) { return g_all.push_back(p), 0; }), 0);
  // What a block definition lists is in that block, whatever the member's
  // flag says (the reader leaves an ATTDEF's at top level).
  std::set<MDA_PTR> listed;
  for (MDA_PTR ptr : g_all) {
    dwgx__TypeOf(ptr, &family, &member);
    if (family != TXL_FAM_BLOCK) continue;
    txl_BlockRec *b;
    ASSERT_EQ(mda_LockEntity(0, ptr, (void **)&b), 0);
    if (strcmp(b->name, "*MODEL_SPACE") != 0 && strcmp(b->name, "*PAPER_SPACE") != 0) {
      for (int32_t i = 0; b->attdefs && i < b->attdef_count; i++) listed.insert(b->attdefs[i]);
      for (int32_t i = 0; b->entities && i < b->entity_count; i++) listed.insert(b->entities[i]);
    }
    mda_UnlockEntity(0, ptr);
  }
  for (MDA_PTR ptr : g_all) {
    dwgx__TypeOf(ptr, &family, &member);
    int kind = KindOf(family);
    if (!kind) continue;
    bool r13 = family >= TXL_FAM_ELLIPSE && family <= TXL_FAM_REGION;
    if (r13 && version != 13) continue;
    txl_EntityPrefix *e;
    ASSERT_EQ(mda_LockEntity(0, ptr, (void **)&e), 0);
    bool top = !e->eh.inblock && !listed.count(ptr), paper = e->eh.paperspace != 0;
    int32_t subs = 0;
    if (kind == DWG_POLYLINE) subs = 1;   // its SEQEND
    if (kind == DWG_INSERT) subs = ((txl_InsertRec *)e)->attrib_count > 0;
    mda_UnlockEntity(0, ptr);
    if (kind == DWG_ATTRIB || kind == DWG_VERTEX) continue;   // counted with their owners
    std::map<int, int> &m = top ? (paper ? want.paper : want.model) : want.blocks;
    m[kind]++;
    if (subs) m[DWG_SEQEND] += subs;
  }
  ASSERT_EQ(Begin(), 0);
  EXPECT_EQ(msg_MessageCount(DWGW_LIBRARY_ERROR), 0);
  EXPECT_EQ(msg_MessageCount(DWGW_NO_SUCH_NAME), 0);
  std::map<int, int> model_got = Tally(ModelSpace()), paper_got = Tally(PaperSpace());
  std::map<int, int> blocks_got;
  std::vector<dwg_BlockRecord> blocks = Blocks();
  ASSERT_GE(blocks.size(), 2u);
  blocks.resize(blocks.size() - 2);   // the space blocks stand last
  for (const dwg_BlockRecord &b : blocks)
    for (auto &kv : Tally(BlockEntities(b.handle))) blocks_got[kv.first] += kv.second;
  for (auto *m : {&model_got, &paper_got, &blocks_got}) {
    m->erase(DWG_ATTRIB);
    m->erase(DWG_VERTEX);
  }
  EXPECT_EQ(model_got, want.model);
  EXPECT_EQ(paper_got, want.paper);
  EXPECT_EQ(blocks_got, want.blocks);
  EXPECT_FALSE(want.model.empty() && want.blocks.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DwgxFromDxf,
                         ::testing::Values("dxf/tests/golden/v12.dxf", "dxf/tests/golden/v13.dxf",
                                           "dxf/tests/golden/ent13_v13.dxf",
                                           "examples/zelvar/dxf/sample12.dxf"));

}  // namespace

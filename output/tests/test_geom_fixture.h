/*
** test_geom_fixture.h -- the geometry tests' set-up on top of the output
** fixture: a drawing database (a model of the drawing definition) as the
** output context's drawing model, a model in the store to add elements
** to, and readers of the records a handler made.
*/
#ifndef TEST_GEOM_FIXTURE_H
#define TEST_GEOM_FIXTURE_H

#include <numbers>

#include "out_fixture.h"
#include "output/txlo_geom.h"
#include "toolkit/mda/mda_mblock.h"

inline constexpr double kPi = std::numbers::pi;

class Geom : public Out {
protected:
  int db = 0;
  int src = 0;   /* the drawing that the record builders below fill */
  txl_DrawingHeaderBlock header_block{};
  txlo_Records recs{0, 0, nullptr};

  void SetUp() override
  {
    Out::SetUp();
    MDA_MODEL_OPTIONS o;
    ASSERT_EQ(mda_InitModelOptions(0, &o), 0);
    o.ddf = txl_DrawingDdf;
    ASSERT_EQ(mda_CreateModel(0, &o, &db), 0);
    ASSERT_EQ(mda_SetCurrentModel(db), 0);
    txlo_Context.drawing_model = db;
    src = db;
    txlo_Context.upi = 1.0;
    txlo_Context.point_tol = 0.0001;
    txlo_Context.text_size = 0.164063;
    strcpy(txlo_Context.view_layer, "V1");
    ASSERT_EQ(Create("GEOM"), 0);
  }
  void TearDown() override
  {
    txlo_FreeRecords(&recs);
    if (txl_CurrentDrawingHeader == &header_block) txl_CurrentDrawingHeader = nullptr;
    mda_SetCurrentModel(0);
    mda_DeleteModel(0, db);
    Out::TearDown();
  }

  /* A header record in the drawing database, as the create hook makes. */
  void MakeHeader()
  {
    void *rec = nullptr;
    ASSERT_EQ(mda_NewRecord(0, db, TXL_RT_HEADER, &rec), 0);
    txl_InitDrawingHeader(0, (txl_DrawingHeader *)rec);
    ASSERT_EQ(mda_CreatePointer(0, rec, &header_block.header), 0);
    header_block.version = 12;
    header_block.format = TXL_FORMAT_DXF;
    txl_CurrentDrawingHeader = &header_block;
  }

  /* Records of a chain's drawing, for the per-layer split. */
  void Name(const char *n)
  {
    char key[TXLO_LAYER_LEN] = {0};
    strncpy(key, n, TXLO_LAYER_LEN - 1);
    otm_InsertFind(0, txlo_LayerNames, key);
  }
  template <class T> T *New(int family, const char *layer)
  {
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, src, TXL_RT(family, 0), &rec), 0);
    T *r = (T *)rec;
    txl_InitEntityHeader(&r->p.eh);
    strcpy(r->p.eh.layer, layer);
    r->p.eh.colour = 5;
    return r;
  }
  MDA_PTR Ptr(void *rec)
  {
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, rec, &p), 0);
    return p;
  }
  MDA_PTR Line(const char *layer) { return Ptr(New<txl_LineRec>(TXL_FAM_LINE, layer)); }
  MDA_PTR Insert(const char *layer, const char *block)
  {
    auto *i = New<txl_InsertRec>(TXL_FAM_INSERT, layer);
    strcpy(i->block, block);
    return Ptr(i);
  }
  MDA_PTR Block(const char *name, std::vector<MDA_PTR> members)
  {
    auto *b = New<txl_BlockRec>(TXL_FAM_BLOCK, "0");
    strcpy(b->name, name);
    b->entity_count = (int32_t)members.size();
    EXPECT_EQ(mda_AllocMemory(0, b, (uint32_t)(members.size() * sizeof(MDA_PTR)), &b->entities), 0);
    for (size_t i = 0; i < members.size(); i++) b->entities[i] = members[i];
    return Ptr(b);
  }
  MDA_PTR Polyline(const char *layer, int n)
  {
    auto *p = New<txl_PolylineRec>(TXL_FAM_POLYLINE, layer);
    p->vertex_count = n;
    EXPECT_EQ(mda_AllocMemory(0, p, (uint32_t)(n * sizeof(MDA_PTR)), &p->vertices), 0);
    for (int i = 0; i < n; i++) p->vertices[i] = Ptr(New<txl_VertexRec>(TXL_FAM_VERTEX, layer));
    return Ptr(p);
  }

  /* Locked copy of a record (unlocked again at once). */
  template <class T> T Rec(MDA_PTR p)
  {
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &data), 0);
    T out{};
    if (data) memcpy(&out, data, sizeof out);
    mda_UnlockEntity(0, p);
    return out;
  }
  int Family(MDA_PTR p)
  {
    int f = 0, m = 0;
    mda_GetPtrType(p, &f, &m);
    return f;
  }
  /* Vertices of a polyline, as records. */
  std::vector<txl_VertexRec> Vertices(MDA_PTR pl)
  {
    std::vector<txl_VertexRec> out;
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, pl, &data), 0);
    const txl_PolylineRec *p = (const txl_PolylineRec *)data;
    std::vector<MDA_PTR> v(p->vertices, p->vertices + p->vertex_count);
    mda_UnlockEntity(0, pl);
    for (MDA_PTR x : v) out.push_back(Rec<txl_VertexRec>(x));
    return out;
  }
  /* Runs a handler on an element of the store. */
  MSG_ID Run(txlo_ElementHandler h, int32_t element)
  {
    int32_t space = 1;
    MSG_ID st = -99;
    recs.count = 0;
    h(&space, &element, &recs, &st);
    return st;
  }
  /* Pointers of every record of a type in the drawing database. */
  std::vector<MDA_PTR> OfType(DTF type, int model = 0)
  {
    static std::vector<MDA_PTR> found;
    static DTF want;
    found.clear();
    want = type;
    mda_ForEachEntity(0, model ? model : db, [](MDA_PTR p) {
      int f = 0, m = 0;
      mda_GetPtrType(p, &f, &m);
      if (TXL_RT(f, m) == want) found.push_back(p);
      return 0;
    });
    return found;
  }
  /* The entries of the one table of a kind, in table order. */
  template <class T> std::vector<T> Table(int kind, int model = 0)
  {
    std::vector<T> out;
    auto t = OfType(TXL_RT_TABLE(kind), model);
    EXPECT_EQ(t.size(), 1u);
    if (t.size() != 1) return out;
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, t[0], &data), 0);
    const txl_TableRec *tr = (const txl_TableRec *)data;
    std::vector<MDA_PTR> e(tr->entries, tr->entries + tr->count);
    mda_UnlockEntity(0, t[0]);
    for (MDA_PTR x : e) out.push_back(Rec<T>(x));
    return out;
  }
  int32_t Entities()
  {
    MDA_MODEL_INFO info;
    mda_GetModelInfo(db, &info);
    return info.entity_count;
  }
};

#endif

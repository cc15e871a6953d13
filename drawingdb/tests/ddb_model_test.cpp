// The drawing database in the entity database: every record type through
// create, lock, fill and delete, the model hooks, the ELLIPSE record and
// the conversion of a conic into one.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "drawingdb/ddb_int.h"
#include "geometry/gdx.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

// Drives the drawing database through real models of the entity database. The fixture starts the
// message, definition and entity modules in order, and NewDrawing makes a model whose create hook
// adds the header record and sets txl_CurrentDrawingHeader. Records are created locked, filled,
// unlocked, locked again and compared, mostly through the generic field walk with Fill as its
// visitor. ConicToEllipse adds a second model of conics, from which ellipse records are made in
// the drawing. Models must be deleted before the definition that types their records is released.
struct DrawingDb : ::testing::Test {
  std::vector<int> models;
  // The order matters: the message sets are registered once the message system runs, and the
  // drawing definition is built on the definition module. A fatal failure here skips the test
  // body, but TearDown still runs.
  void SetUp() override {
    msg_Init();
    ASSERT_EQ(txl_RegisterDrawingDbSets(0), 0);
    ASSERT_EQ(ddf_Init(0), 0);
    ASSERT_EQ(mda_Init(0), 0);
    MSG_ID st = txl_InitDrawingDdf(0);
    if (st) msg_Flush(MSG_F_ALL);  // the definition module says which row
    ASSERT_EQ(st, 0);
    txl_CurrentDrawingHeader = nullptr;
  }
  // Models go first, while the definition that describes their records still exists. A test that
  // deletes a model itself has to call Forget, or it would be deleted a second time here.
  void TearDown() override {
    for (int m : models) mda_DeleteModel(0, m);
    txl_TermDrawingDdf();
    msg_Shutdown();
  }
  // The hooks go into the options before the model is created, because creation itself calls the
  // create hook. The checks are EXPECT and not ASSERT, since a fatal assertion cannot be used in a
  // function that returns a value.
  int NewDrawing() {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    EXPECT_EQ(txl_SetDrawingDbHooks(0, &o), 0);
    int model = 0;
    EXPECT_EQ(mda_CreateModel(0, &o, &model), 0);
    models.push_back(model);
    return model;
  }
  void Forget(int model) {
    for (size_t i = 0; i < models.size(); i++)
      if (models[i] == model) models.erase(models.begin() + (long)i);
  }
};

// Filling: every count 2, every element a value from a running counter.
int g_counter;
// False makes Fill write its values, true makes it compare them. Both passes must start with
// g_counter at 0 to arrive at the same values.
bool g_check;
int g_bad;
// Visitor for ddf_VisitType. No expected values are stored: the walk meets the fields in the same
// order each time, so the running counter produces the same number for the same element when
// writing and when checking. Mismatches are only counted in g_bad, and the walk goes on.
MSG_ID Fill(void *record, int count, int type, void *address, const DDF_FIELD *desc) {
  (void)record, (void)desc;
  // A field without storage, such as a block not allocated yet, is passed over and does not
  // advance the counter.
  if (!address) return 0;
  for (int i = 0; i < count; i++) {
    int v = ++g_counter;
    switch (type) {
    case DDF_COUNT:
      // The comma expression assigns and then yields false, so g_bad can rise only in checking
      // mode. The cases below use the same form. A count is always 2, whatever the counter says,
      // because the blocks are sized by it.
      if (g_check ? *(int32_t *)address != 2 : (*(int32_t *)address = 2, false)) g_bad++;
      return 0;
    case DDF_INT: case DDF_LONG: {
      int32_t *p = (int32_t *)address + i;
      if (g_check ? *p != v : (*p = v, false)) g_bad++;
      break;
    }
    case DDF_SHORT: {
      int16_t *p = (int16_t *)address + i;
      if (g_check ? *p != (int16_t)v : (*p = (int16_t)v, false)) g_bad++;
      break;
    }
    case DDF_DOUBLE: {
      double *p = (double *)address + i;
      // The half is exact in a double and can't come from an integer, so a value stored with the
      // wrong type shows up. Counter 7 gives 7.5.
      if (g_check ? *p != v + 0.5 : (*p = v + 0.5, false)) g_bad++;
      break;
    }
    case DDF_FSTRING: {
      int len = ddf_ElementSize(desc);
      char *p = (char *)address + (size_t)i * (size_t)len;
      // At most three digits, cut to leave room for the terminator. Counter 1234 gives "234", and
      // in a field of 3 bytes "23".
      std::string want = std::to_string(v % 1000).substr(0, (size_t)len - 1);
      if (g_check ? want != p : (memcpy(p, want.c_str(), want.size() + 1), false)) g_bad++;
      break;
    }
    default:
      break;
    }
  }
  return 0;
}

TEST_F(DrawingDb, EveryRecordTypeCreatesLocksFillsAndDeletes) {
  int model = NewDrawing();
  for (int i = 0; i < ddb__TypeCount; i++) {
    const ddb_TypeDef &t = ddb__Types[i];
    if (t.type == TXL_RT_HEADER) continue;  // made by the create hook
    SCOPED_TRACE(t.name);
    int ti = ddf_TypeIndex(txl_DrawingDdf, t.type);
    void *rec = nullptr;
    MDA_PTR ptr = MDA_NULL_PTR;
    // The record comes back locked for writing, so it can be filled at once and needs the unlock
    // further down.
    ASSERT_EQ(mda_CreateEntity(0, model, t.type, &rec, &ptr), 0);
    EXPECT_EQ(((txl_RecordHeader *)rec)->type, t.type);
    // Counts first (the walk sizes the blocks by them), then every value.
    g_counter = 0, g_check = false, g_bad = 0;
    ASSERT_EQ(ddf_VisitType(0, txl_DrawingDdf, ti, rec, Fill), 0);
    g_counter = 0;
    // The counts of 2 are now in place, so this pass can allocate the blocks, nested ones
    // included, and fill them. It also rewrites what the first pass wrote, which is why the
    // counter starts again at 0.
    ASSERT_EQ(ddf_VisitType(DDF_MODE_ALLOC, txl_DrawingDdf, ti, rec, Fill), 0);
    int filled = g_counter;
    ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr), 0);
    rec = nullptr;
    ASSERT_EQ(mda_LockEntity(0, ptr, &rec), 0);
    g_counter = 0, g_check = true;
    ASSERT_EQ(ddf_VisitType(0, txl_DrawingDdf, ti, rec, Fill), 0);
    // Without this, a block lost between unlock and lock would go unnoticed: Fill skips a missing
    // address and would report no mismatch.
    EXPECT_EQ(g_counter, filled);
    EXPECT_EQ(g_bad, 0);
    // Nested blocks were hung on the record and are reached through it.
    if (t.type == TXL_RT(TXL_FAM_MLINE, 0)) {
      auto *m = (txl_MlineRec *)rec;
      ASSERT_EQ(m->vertex_count, 2);
      ASSERT_NE(m->vertices, nullptr);
      // Index 1 is the last element at each level, so the stride and the allocation of the nested
      // blocks are both exercised. Every real written is at least 1.5, so a value above 0 can't be
      // zeroed memory.
      ASSERT_NE(m->vertices[1].elements, nullptr);
      ASSERT_NE(m->vertices[1].elements[1].fills, nullptr);
      EXPECT_GT(m->vertices[1].elements[1].fills[1], 0.0);
    }
    if (t.type == TXL_RT(TXL_FAM_SPLINE, 1)) {
      auto *sp = (txl_SplineRec *)rec;
      ASSERT_NE(sp->ctrl, nullptr);
      ASSERT_NE(sp->weights, nullptr);
      EXPECT_GT(sp->ctrl[1][2], sp->ctrl[1][1]);
      EXPECT_GT(sp->weights[1], 0.0);
    }
    if (t.type == TXL_RT_TABLE(2)) {
      auto *tb = (txl_TableRec *)rec;
      ASSERT_NE(tb->xdata.apps, nullptr);
      ASSERT_NE(tb->xdata.apps[1].items, nullptr);
      EXPECT_GT(tb->xdata.apps[1].items[1].value.r[2], 0.0);
      EXPECT_EQ(tb->count, 2);
      ASSERT_NE(tb->entries, nullptr);
      EXPECT_GT(tb->entries[1], tb->entries[0]);
    }
    ASSERT_EQ(mda_UnlockEntity(0, ptr), 0);
    ASSERT_EQ(mda_DeleteEntity(0, ptr), 0);
    // The pointer was valid until the delete, so this shows that a stale pointer is recognised and
    // not taken for a live record.
    EXPECT_FALSE(mda_IsValidPtr(ptr));
  }
}

TEST_F(DrawingDb, NewDrawingHoldsItsFilledHeaderRecord) {
  int model = NewDrawing();
  ASSERT_NE(txl_CurrentDrawingHeader, nullptr);
  txl_DrawingHeaderBlock *b = txl_CurrentDrawingHeader;
  EXPECT_EQ(b->version, 13);
  EXPECT_EQ(b->format, TXL_FORMAT_DXF);
  ASSERT_FALSE(MDA_PTR_IS_NULL(b->header));
  ASSERT_NE(b->data, nullptr);
  EXPECT_STREQ(b->data->acadver, "AC1012");
  EXPECT_STREQ(b->data->clayer, "0");
  EXPECT_EQ(b->data->extmin[0], 1e20);
  int family = 0, member = 0;
  ASSERT_EQ(mda_GetPtrType(b->header, &family, &member), 0);
  EXPECT_EQ(family, TXL_FAM_HEADER);
  EXPECT_EQ(member, 0);
  MDA_MODEL_INFO info;
  ASSERT_EQ(mda_GetModelInfo(model, &info), 0);
  // The header record is the only entity in a new drawing, and the model's user block is the very
  // block the global points to.
  EXPECT_EQ(info.entity_count, 1);
  EXPECT_EQ(info.user_block, b);
}

TEST_F(DrawingDb, CurrentHeaderBlockFollowsTheCurrentDrawing) {
  int a = NewDrawing();
  txl_DrawingHeaderBlock *ba = txl_CurrentDrawingHeader;
  int b = NewDrawing();
  txl_DrawingHeaderBlock *bb = txl_CurrentDrawingHeader;
  EXPECT_NE(ba, bb);
  ASSERT_EQ(mda_SetCurrentModel(a), 0);
  EXPECT_EQ(txl_CurrentDrawingHeader, ba);
  ASSERT_EQ(mda_SetCurrentModel(b), 0);
  EXPECT_EQ(txl_CurrentDrawingHeader, bb);
  // Deleting the current drawing leaves no block to reach.
  ASSERT_EQ(mda_DeleteModel(0, b), 0);
  // TearDown must not delete this model again.
  Forget(b);
  EXPECT_EQ(txl_CurrentDrawingHeader, nullptr);
  ASSERT_EQ(mda_SetCurrentModel(a), 0);
  EXPECT_EQ(txl_CurrentDrawingHeader, ba);
}

TEST_F(DrawingDb, ReleaseAndLockHooksReattachTheHeaderRecord) {
  int model = NewDrawing();
  txl_DrawingHeaderBlock *b = txl_CurrentDrawingHeader;
  // Kept aside because the release hook clears b->header, and the old pointer is still needed to
  // show that its record is gone.
  MDA_PTR first = b->header;
  ASSERT_EQ(txl_DrawingDbRelease(0, model), 0);
  EXPECT_TRUE(MDA_PTR_IS_NULL(b->header));
  EXPECT_FALSE(mda_IsValidPtr(first));
  // With no record the lock hook makes a new one, filled with defaults.
  ASSERT_EQ(txl_DrawingDbLock(0, model), 0);
  ASSERT_FALSE(MDA_PTR_IS_NULL(b->header));
  EXPECT_STREQ(b->data->celtype, "BYLAYER");
  // With one it locks it once more and hands out its data.
  b->data = nullptr;
  ASSERT_EQ(txl_DrawingDbLock(0, model), 0);
  ASSERT_NE(b->data, nullptr);
  // Gives back the additional lock that the second call of the hook took.
  EXPECT_EQ(mda_UnlockEntity(0, b->header), 0);
}

TEST_F(DrawingDb, CreateHookReportsAHeaderRecordItCannotMake) {
  // A model on a definition without the header type, given the hooks.
  static const DDF_SRC rows[] = {ddf_Type(DTF_MAKE(5, 0), "other"), ddf_Field(DDF_INT, "x")};
  const DDF *other = nullptr;
  ASSERT_EQ(ddf_Define("other", 1, 0, rows, 2, &other), 0);
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  ASSERT_EQ(txl_SetDrawingDbHooks(0, &o), 0);
  // Set after the hooks, so that nothing they put into the options can replace this definition.
  o.ddf = other;
  // The failure is the creation's: no half-made drawing database is left,
  // the header block is released by the delete hook and nobody can reach it.
  int model = 0;
  EXPECT_EQ(mda_CreateModel(0, &o, &model), DDH_NO_HEADER_RECORD);
  EXPECT_EQ(txl_CurrentDrawingHeader, nullptr);
  MDA_MODEL_INFO info;
  EXPECT_NE(mda_GetModelInfo(model, &info), 0);
  msg_DiscardPending();
  ddf_Release(other);
}

TEST_F(DrawingDb, FileOperationsAreNotAvailableYet) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  ASSERT_EQ(txl_SetDrawingDbHooks(0, &o), 0);
  txl_LoadHook load = txl_LoadHookOf(&o);
  txl_SaveHook save = txl_SaveHookOf(&o);
  ASSERT_NE(load, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(load(0, 1, "x.dxf", nullptr), DDH_NOT_AVAILABLE);
  EXPECT_EQ(save(0, 1, "x.dxf", 0), DDH_NOT_AVAILABLE);
  msg_DiscardPending();
  // No model was created from these options, so no delete hook will release the header block and
  // the test has to.
  free(o.user_block);
}

TEST_F(DrawingDb, EllipseRecord) {
  int model = NewDrawing();
  // The defaults are global and shared with other tests, so they are put back at the end.
  txl_EntityHeader saved = txl_EntityDefaults;
  txl_InitDefaultEntityHeader(&txl_EntityDefaults);
  txl_EntityDefaults.colour = 3;
  const double c[3] = {1, 2, 0}, major[3] = {4, 0, 0}, normal[3] = {0, 0, 1};
  // A value that is neither null nor a real pointer shows that the call writes its result.
  MDA_PTR e = 12345;
  ASSERT_EQ(txl_NewEllipseRecord(0, MDA_NULL_PTR, c, major, 0.5, 0.0, 2 * std::numbers::pi, normal, model, &e), 0);
  ASSERT_FALSE(MDA_PTR_IS_NULL(e));
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, e, &rec), 0);
  auto *r = (txl_EllipseRec *)rec;
  EXPECT_EQ(r->p.rh.type, TXL_RT_ELLIPSE);
  EXPECT_EQ(r->p.rh.owner, e);  // no owner given: its own
  EXPECT_EQ(r->centre[1], 2.0);
  EXPECT_EQ(r->major[0], 4.0);
  EXPECT_EQ(r->ratio, 0.5);
  EXPECT_EQ(r->start_param, 0.0);
  EXPECT_EQ(r->end_param, 2 * std::numbers::pi);  // a full ellipse, stored unchanged
  EXPECT_EQ(r->p.eh.extrusion[2], 1.0);
  EXPECT_EQ(r->p.eh.colour, 3);
  EXPECT_STREQ(r->p.eh.layer, "0");
  EXPECT_EQ(mda_UnlockEntity(0, e), 0);

  // With an owner the record names it.
  MDA_PTR e2 = MDA_NULL_PTR;
  ASSERT_EQ(txl_NewEllipseRecord(0, e, c, major, 0.25, 1.0, 2.0, normal, model, &e2), 0);
  ASSERT_EQ(mda_LockEntity(0, e2, &rec), 0);
  EXPECT_EQ(((txl_EllipseRec *)rec)->p.rh.owner, e);
  EXPECT_EQ(mda_UnlockEntity(0, e2), 0);

  // A model without the type refuses it and hands out no pointer.
  MDA_PTR e3 = 777;
  EXPECT_NE(txl_NewEllipseRecord(0, MDA_NULL_PTR, c, major, 0.5, 0, 1, normal, 15, &e3), 0);
  EXPECT_EQ(e3, MDA_NULL_PTR);
  msg_DiscardPending();
  txl_EntityDefaults = saved;
}

// A geometry model holding conics, typed by a definition of the conic's
// fields alone.
struct ConicToEllipse : DrawingDb {
  const DDF *geo = nullptr;
  int drawing = 0, geomodel = 0;
  void SetUp() override {
    DrawingDb::SetUp();
    ASSERT_EQ(gdx_InitLibrary(0), 0);
    static const DDF_SRC rows[] = {
      ddf_Type(DTF_MAKE(0, 0), "conic"),
      ddf_Field(DDF_CHAR, "crvtyp"),
      ddf_Array(DDF_DOUBLE, "coeffs", "", ddf_Dim(5)),
      ddf_Field(DDF_DOUBLE, "t0"),
      ddf_Field(DDF_DOUBLE, "t1"),
      ddf_Field(DDF_DOUBLE, "angle"),
      ddf_Block(DDF_DOUBLE, "matrix", "", ddf_Dim(12)),
    };
    ASSERT_EQ(ddf_Define("conics", 1, 0, rows, 7, &geo), 0);
    ASSERT_EQ(ddf_TypeIndex(geo, DTF_MAKE(0, 0)), 0);
    // Conic() casts the record to gdx_conic, so the definition above must produce the same layout;
    // a field added to only one of them is caught here.
    ASSERT_EQ(geo->ent_sizes[0], sizeof(gdx_conic));
    drawing = NewDrawing();
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    o.ddf = geo;
    ASSERT_EQ(mda_CreateModel(0, &o, &geomodel), 0);
    models.push_back(geomodel);
  }
  // The conic model is typed by geo and must be gone before geo is released. Clearing the list
  // keeps the base TearDown from deleting the models twice, and the base comes last because it
  // shuts the modules down.
  void TearDown() override {
    for (int m : models) mda_DeleteModel(0, m);
    models.clear();
    ddf_Release(geo);
    gdx_TermLibrary(0);
    DrawingDb::TearDown();
  }
  // Makes an unlocked conic with radii r1 and r2 about c. The matrix is optional: 12 doubles,
  // three rows of four with the translation in the last column, held in memory allocated on the
  // record.
  MDA_PTR Conic(double r1, double r2, const double c[3], double angle, const double *m) {
    void *rec = nullptr;
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreateEntity(0, geomodel, DTF_MAKE(0, 0), &rec, &p), 0);
    auto *k = (gdx_conic *)rec;
    k->crvtyp = 2;
    double coeffs[5] = {r1, r2, c[0], c[1], c[2]};
    memcpy(k->coeffs, coeffs, sizeof coeffs);
    k->t0 = 0.25;
    k->t1 = 2.0;
    k->angle = angle;
    if (m) {
      EXPECT_EQ(mda_AllocMemory(0, k, 12 * sizeof(double), &k->matrix), 0);
      memcpy(k->matrix, m, 12 * sizeof(double));
    }
    EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
    return p;
  }
};

// The angle turns the centre about the origin as well as the axis, and the matrix is applied
// afterwards. In "turned and moved" the centre (1,0,0) turns to (0,1,0), and rz takes that to
// (-1+10, 0+20, 30) = (9,20,30). The major axis (3,0,0) turns to (0,3,0) and then to (-3,0,0):
// directions are rotated but not moved.
TEST_F(ConicToEllipse, ClosedForms) {
  const double pi = std::numbers::pi;
  const double rz[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};  // 90 deg about z, moved
  const double rx[12] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0};     // 90 deg about x
  struct Case {
    const char *what;
    double r1, r2, c[3], angle;
    const double *m;
    double centre[3], major[3], normal[3];
  } cases[] = {
    {"plain", 4, 2, {1, 2, 0}, 0, nullptr, {1, 2, 0}, {4, 0, 0}, {0, 0, 1}},
    {"turned", 4, 2, {1, 2, 0}, pi / 2, nullptr, {-2, 1, 0}, {0, 4, 0}, {0, 0, 1}},
    {"negative angle ignored", 4, 2, {1, 2, 0}, -0.5, nullptr, {1, 2, 0}, {4, 0, 0}, {0, 0, 1}},
    {"tiny angle ignored", 4, 2, {1, 2, 0}, 1e-9, nullptr, {1, 2, 0}, {4, 0, 0}, {0, 0, 1}},
    {"turned and moved", 3, 1, {1, 0, 0}, pi / 2, rz, {9, 20, 30}, {-3, 0, 0}, {0, 0, 1}},
    {"tilted", 4, 2, {1, 2, 0}, 0, rx, {1, 0, 2}, {4, 0, 0}, {0, -1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MDA_PTR conic = Conic(c.r1, c.r2, c.c, c.angle, c.m);
    MDA_PTR e = MDA_NULL_PTR;
    ASSERT_EQ(txl_ConicToEllipse(0, conic, drawing, &e), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_LockEntity(0, e, &rec), 0);
    auto *r = (txl_EllipseRec *)rec;
    for (int i = 0; i < 3; i++) {
      // A tolerance is needed because the cosine of pi / 2 is not exactly 0 in floating point.
      EXPECT_NEAR(r->centre[i], c.centre[i], 1e-12) << i;
      EXPECT_NEAR(r->major[i], c.major[i], 1e-12) << i;
      EXPECT_NEAR(r->p.eh.extrusion[i], c.normal[i], 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(r->ratio, c.r2 / c.r1);
    EXPECT_EQ(r->start_param, 0.25);
    EXPECT_EQ(r->end_param, 2.0);
    EXPECT_EQ(r->p.rh.owner, conic);  // the conic's owner, here itself
    EXPECT_EQ(mda_UnlockEntity(0, e), 0);
    // The conic is left unlocked.
    EXPECT_EQ(mda_LockEntity(0, conic, &rec), 0);
    EXPECT_EQ(mda_UnlockEntity(0, conic), 0);
  }
}

// A flat conic (first radius 0, or a ratio that is no number) makes no
// record: a status, nothing added to the drawing, the conic unlocked.
TEST_F(ConicToEllipse, ZeroFirstRadiusMakesNoRecord) {
  const double c[3] = {1, 2, 0};
  // The third pair has a first radius that is not zero, yet 1e10 / 1e-320 overflows to infinity,
  // so a test for zero alone would let it through.
  const double radii[][2] = {{0, 2}, {0, 0}, {1e-320, 1e10}};
  for (const auto &r : radii) {
    MDA_PTR conic = Conic(r[0], r[1], c, 0, nullptr);
    MDA_MODEL_INFO before, after;
    ASSERT_EQ(mda_GetModelInfo(drawing, &before), 0);
    MDA_PTR e = 12345;
    EXPECT_EQ(txl_ConicToEllipse(0, conic, drawing, &e), DDH_FLAT_CONIC) << r[0] << " " << r[1];
    EXPECT_TRUE(MDA_PTR_IS_NULL(e));
    ASSERT_EQ(mda_GetModelInfo(drawing, &after), 0);
    EXPECT_EQ(after.entity_count, before.entity_count);
    void *rec = nullptr;
    EXPECT_EQ(mda_LockEntity(0, conic, &rec), 0);
    EXPECT_EQ(mda_UnlockEntity(0, conic), 0);
  }
  msg_DiscardPending();
}

TEST_F(ConicToEllipse, ConicThatCannotBeLockedGivesItsStatus) {
  MDA_PTR e = 99;
  EXPECT_NE(txl_ConicToEllipse(0, MDA_MAKE_PTR(geomodel, 4000), drawing, &e), 0);
  msg_DiscardPending();
}

}  // namespace

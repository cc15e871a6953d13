/* GDX models: module information, the per-model tolerance values written
** by the creation hook, and records typed by the "gdx" definition. */
#include <cstddef>
#include <cstring>

#include "geo_test.h"
#include "geometry/base/gdx_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"

namespace {

// Checks what a model made for GDX records is given: the options that gdx_GetModuleInfo fills in,
// the tolerances stored under their names and the records typed by the definition. The fixture
// starts the ddf and mda libraries on top of GeoTest. Create sets default options, then the
// caller's fields and last the module information, and leaves the new model's number in model for
// TearDown to delete. Named reads a stored tolerance back as a double.
class GeoModelTest : public GeoTest {
 protected:
  int model = 0;
  void SetUp() override {
    GeoTest::SetUp();
    ddf_Init(0);
    mda_Init(0);
  }
  void TearDown() override {
    // Zero means no model was made. Deletion comes before the base class teardown, while the hooks
    // and the definition the model was created with are still in place.
    if (model) mda_DeleteModel(0, model);
    GeoTest::TearDown();
  }
  MSG_ID Create() {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    std::strcpy(o.name, "scratch geometry");
    o.cache_buffers = 7;
    gdx_GetModuleInfo(0, &o);
    return mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model);
  }
  static double Named(int m, const char *name) {
    MDA_NAMED_VALUE *v = mda_GetNamedValue(m, name);
    // No default tolerance is negative, so -1 makes a missing name fail the comparison.
    if (!v) return -1;
    // The double is stored as two 32-bit words, low word first: 1.0 is 0 and 0x3FF00000. The cast
    // must come before the shift, since shifting a 32-bit value by 32 is undefined.
    uint64_t bits = v->value[0] | (uint64_t)v->value[1] << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
};

TEST_F(GeoModelTest, ModuleInformationWritesOnlyItsFields) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  std::strcpy(o.name, "scratch geometry");
  o.cache_buffers = 7;
  // Set beforehand to show that the call leaves this hook as it finds it.
  o.save_hook = gdx__NullModelHook;
  ASSERT_EQ(gdx_GetModuleInfo(0, &o), 0);
  EXPECT_EQ(std::memcmp(o.name, "GDX\0", 4), 0);
  EXPECT_STREQ(o.name + 4, "tch geometry") << "bytes past the first four are the caller's";
  EXPECT_EQ(o.ddf, gdx__Definition());
  EXPECT_EQ(o.keep_back_pointers, 1);
  EXPECT_EQ(o.cache_buffers, 7u);
  EXPECT_EQ(o.load_hook, nullptr);
  EXPECT_EQ(o.save_hook, gdx__NullModelHook);
  EXPECT_EQ(o.create_hook, gdx__NewModelHook);
  EXPECT_EQ(o.delete_hook, gdx__NullModelHook);
  EXPECT_EQ(o.activate_hook, nullptr);
}

TEST_F(GeoModelTest, ANewModelCarriesTheDefaultTolerancesByName) {
  COPLANAR_TOL = 0.5; /* a caller's change */
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(COPLANAR_TOL, 1e-8) << "creating a GDX model resets the block";
  for (int i = 0; i < GDX_TOL_COUNT; i++)
    EXPECT_EQ(Named(model, gdx_tolerance_names[i]), gdx_tolerance_defaults[i])
        << gdx_tolerance_names[i];
  MDA_MODEL_INFO info;
  ASSERT_EQ(mda_GetModelInfo(model, &info), 0);
  EXPECT_EQ(info.ddf, gdx__Definition());
  EXPECT_EQ(info.keep_back_pointers, 1);
  /* Resetting writes the defaults again, in the block and in the model. */
  MODEL_SPACE_PNT_TOL = 3;
  // Spoils the stored value too, so the reset has to repair both places.
  mda_SetNamedValue(model, "MODEL_SPACE_PNT_TOL", 0, 0);
  EXPECT_EQ(gdx_ResetModelTolerances(0, model), 0);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
  EXPECT_EQ(Named(model, "MODEL_SPACE_PNT_TOL"), 1e-3);
}

TEST_F(GeoModelTest, NurbSurfaceControlPointsAreRowsOfOneRun) {
  ASSERT_EQ(Create(), 0);
  void *rec = nullptr;
  ASSERT_EQ(mda_NewRecord(0, model, GDX_NURB_SURF, &rec), 0);
  gdx_nurb_surf *s = (gdx_nurb_surf *)rec;
  EXPECT_EQ(s->hdr.dtf, (DTF)GDX_NURB_SURF);
  s->u_degree = 2;
  s->v_degree = 1;
  s->num_of_u_ctrl_pts = 3;
  s->num_of_v_ctrl_pts = 2;
  // Knot counts are control points plus degree plus one: 3 + 2 + 1 = 6 and 2 + 1 + 1 = 4.
  s->num_of_u_knots = 6;
  s->num_of_v_knots = 4;
  MDA_PTR p;
  ASSERT_EQ(mda_CreatePointer(MDA_CREATE_LOCKED, rec, &p), 0) << "the model owns it now";
  EXPECT_EQ(MDA_PTR_MODEL(p), model);
  const DDF *d = gdx__Definition();
  // The walk allocates the arrays from the counts, which must therefore be set before it; the
  // callback has nothing to do.
  ASSERT_EQ(ddf_VisitType(DDF_MODE_ALLOC, d, ddf_TypeIndex(d, GDX_NURB_SURF), rec,
                          [](void *, int, int, void *, const DDF_FIELD *) -> MSG_ID { return 0; }),
            0);
  EXPECT_EQ(s->u_coords, 12);
  ASSERT_NE(s->ctrl_pts, nullptr);
  ASSERT_NE(s->u_knots, nullptr);
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 12; c++) s->ctrl_pts[r][c] = r * 12 + c;
  /* All control points walk as one array of 3 x 2 points of 4 doubles. */
  EXPECT_EQ(&s->ctrl_pts[1][0], &s->ctrl_pts[0][12]);
  // Row r starts at r * 12, so element 13 of the run is ctrl_pts[1][1].
  const double *all = s->ctrl_pts[0];
  for (int i = 0; i < 24; i++) EXPECT_EQ(all[i], i);
  EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
}

}  // namespace

// GDX records are handled by the model library through its own header type, so both layouts must
// agree; a mismatch stops the build.
static_assert(sizeof(gdx_header) == sizeof(MDA_ENTITY_HEADER), "the record header");
static_assert(offsetof(gdx_header, self) == offsetof(MDA_ENTITY_HEADER, self), "own pointer");
static_assert(offsetof(gdx_header, owner) == offsetof(MDA_ENTITY_HEADER, owner), "owner");

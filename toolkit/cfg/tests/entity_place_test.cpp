// The entity database's placeholders in message texts: entity counts of
// the current model and the origin of an entity.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_place.h"
#include "toolkit/msg/msg.h"

namespace {

// Both demo and dxfdb are built from these same rows, so a difference between their messages can
// only come from the definition's name. The type ids are the ones the tests pass to Entity.
const DDF_SRC kRows[] = {
    ddf_Type(0x10000, "line", "A line"),
    ddf_Field(DDF_INT, "a"),
    ddf_Type(0x20000, "arc", "An arc"),
    ddf_Field(DDF_INT, "b"),
    ddf_Type(0x30000, "note", "A note"),
    ddf_Field(DDF_INT, "c"),
};

// The formatter takes a pointer to the argument list and returns a heap string that is freed here.
// A null result becomes "(null)", because building a std::string from null is undefined.
std::string Fmt(const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  char *s = msg_FormatFree(text, &ap);
  va_end(ap);
  std::string r = s ? s : "(null)";
  free(s);
  return r;
}

struct EntityPlace : ::testing::Test {
  const DDF *ddf = nullptr, *dxf = nullptr;
  void SetUp() override {
    msg_Init();
    ddf_Init(0);
    mda_Init(0);
    mda_InitPlaceholders();
    ASSERT_EQ(ddf_Define("demo", 1, 0, kRows, std::size(kRows), &ddf), 0);
    ASSERT_EQ(ddf_Define("dxfdb", 1, 0, kRows, std::size(kRows), &dxf), 0);
  }
  // Tries every model number, since the tests keep no list of what they created. Numbers not in
  // use give a non-zero status, and whatever the probe prints is captured. Models go first because
  // they were created on the definitions released below.
  void TearDown() override {
    for (int m = 1; m <= MDA_MAX_MODELS; m++) {
      MDA_MODEL_INFO info;
      testing::internal::CaptureStderr();
      if (!mda_GetModelInfo(m, &info))
        mda_DeleteModel(0, m);
      testing::internal::GetCapturedStderr();
    }
    msg_DiscardPending();
    ddf_Release(ddf);
    ddf_Release(dxf);
    msg_Shutdown();
  }
  int Model(const DDF *d) {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    o.ddf = d;
    int m = 0;
    EXPECT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &m), 0);
    return m;
  }
  // The record's own field is left unset; these tests need only the entity's type and pointer.
  MDA_PTR Entity(int m, DTF dtf) {
    void *rec;
    MDA_PTR p = 0;
    EXPECT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m, dtf, &rec, &p), 0);
    return p;
  }
};

TEST_F(EntityPlace, CountsWithoutCurrentModel) {
  mda_SetCurrentModel(0);
  EXPECT_EQ(Fmt("[%<ENTITIES>]"), "[No current model.\n]");
}

TEST_F(EntityPlace, CountsOfTheCurrentModel) {
  int m = Model(ddf);
  mda_SetCurrentModel(m);
  EXPECT_EQ(Fmt("%<ENTITIES>"), "Entities of the current model:\n       0 in all\n");
  Entity(m, 0x10000);
  Entity(m, 0x30000);
  Entity(m, 0x30000);
  // The arc type has no entities and so gets no line, while the total is printed even when it is
  // 0, as above.
  EXPECT_EQ(Fmt("%<ENTITIES>"),
            "Entities of the current model:\n"
            "       1 line\n"
            "       2 note\n"
            "       3 in all\n");
}

// Model b is not current when pb is formatted, so the lookup has to reach another model and still
// leave a current.
TEST_F(EntityPlace, OriginByDefinitionNameAndCurrentModelKept) {
  int a = Model(ddf), b = Model(dxf);
  MDA_PTR pa = Entity(a, 0x20000), pb = Entity(b, 0x10000);
  mda_SetCurrentModel(a);
  char want[64];
  snprintf(want, sizeof want, "<entity %d:%d arc>", a, (int)MDA_PTR_NUMBER(pa));
  EXPECT_EQ(Fmt("<%<ORIGIN>>", pa), want);
  snprintf(want, sizeof want, "<DXF entity line, handle %X>", (unsigned)MDA_PTR_NUMBER(pb));
  EXPECT_EQ(Fmt("<%<ORIGIN>>", pb), want);
  EXPECT_EQ(mda_GetCurrentModel(), a);
}

TEST_F(EntityPlace, OriginOfABadPointerIsEmpty) {
  int a = Model(ddf);
  mda_SetCurrentModel(a);
  testing::internal::CaptureStderr();
  // The outer angle brackets are literal text, so an empty expansion shows as "<>". Model a has no
  // entities, hence number 77 names none.
  EXPECT_EQ(Fmt("<%<ORIGIN>>", MDA_MAKE_PTR(a, 77)), "<>");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(mda_GetCurrentModel(), a);
  msg_DiscardPending();
}

}  // namespace

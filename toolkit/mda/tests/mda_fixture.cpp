/*
** mda_fixture.cpp -- the tests' data definition and fixture.
*/
#include "mda_fixture.h"

#include <unistd.h>

#include <cstddef>
#include <filesystem>

#include "toolkit/ddf/ddf.h"
#include "toolkit/msg/msg.h"

namespace {
// The order of the types matters: SetUp reads ent_sizes by position, 0 for node up to 3 for grid,
// and the graph tests visit the grid type as number 3. A type inserted in between shifts those
// numbers.
const DDF_SRC rows[] = {
    ddf_Type(T_NODE, "node"),
    ddf_Field(DDF_INT, "value"),
    ddf_Array(DDF_PTR, "kids", "", ddf_Dim(4)),
    ddf_Type(T_BLOB, "blob"),
    ddf_Field(DDF_VSTRING, "data"),
    ddf_Field(DDF_VSTRING, "grid"),
    ddf_Type(T_PLAIN, "plain"),
    ddf_Field(DDF_INT, "a"),
    ddf_Field(DDF_DOUBLE, "b"),
    ddf_Type(T_GRID, "grid"),
    ddf_Block(DDF_DOUBLE, "net", "", ddf_Dim(3), ddf_Dim(4)),
};

/* The message system and the definition live for the whole test run. */
class MdaEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    msg_Init();
    ddf_Init(0);
    ASSERT_EQ(ddf_Define("test", 2, 1, rows, (int)(sizeof rows / sizeof rows[0]),
                         &ddf), 0);
  }
  void TearDown() override {
    ddf_Release(ddf);
    msg_Shutdown();
  }
  const DDF *ddf = nullptr;
};
// GoogleTest owns and deletes the environment. Its ddf is null until SetUp has run, so test_Ddf is
// of use only inside running tests.
MdaEnvironment *env = static_cast<MdaEnvironment *>(
    ::testing::AddGlobalTestEnvironment(new MdaEnvironment));
}  // namespace

const DDF *test_Ddf(void) { return env->ddf; }

void MdaTest::SetUp() {
  mda_Init(0);
  // mda_Init takes the budget from the environment setting, so it is set to 0 afterwards to make
  // the tests independent of it.
  mda_SetRecordMemory(0);
  /* Layout of the test records as the definition lays them out. */
  ASSERT_EQ(test_Ddf()->ent_sizes[0], sizeof(NodeRec));
  ASSERT_EQ(test_Ddf()->ent_sizes[1], sizeof(BlobRec));
  ASSERT_EQ(test_Ddf()->ent_sizes[2], sizeof(PlainRec));
  ASSERT_EQ(test_Ddf()->ent_sizes[3], sizeof(GridRec));
}

void MdaTest::TearDown() {
  for (int i = 1; i <= MDA_MAX_MODELS; i++)
    if (mda__Model(i)) mda_DeleteModel(0, i);
  if (!scratch_.empty()) {
    // The error code keeps remove_all from throwing out of TearDown; a failure is reported as a
    // test failure instead.
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    EXPECT_FALSE(ec) << scratch_;
  }
}

int MdaTest::NewModel(int flags, bool back_pointers) {
  return NewModelOf(test_Ddf(), flags, back_pointers);
}

std::string MdaTest::ScratchDir(const char *name) {
  // The process id keeps test processes running side by side apart. Only the latest folder is
  // remembered, so a test should ask for one once.
  scratch_ = std::string(ZV_BINARY_DIR) + "/scratch/" + name + "_" + std::to_string(getpid());
  std::filesystem::create_directories(scratch_);
  return scratch_;
}

int MdaTest::NewModelOf(const DDF *ddf, int flags, bool back_pointers) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = ddf;
  o.keep_back_pointers = back_pointers ? 1 : 0;
  int model = 0;
  // T_HELD is the fixture's own bit: it becomes a budget here and is masked out before the module
  // sees the flags.
  if (flags & T_HELD) mda_SetRecordMemory(kHeldBudget);
  EXPECT_EQ(mda_CreateModel(flags & ~T_HELD, &o, &model), 0);
  return model;
}

/*
** The per-model environment: sizes derived from the units per inch, the
** extents and their defaults, and the fatal steps that end a model.
*/
#include "out_fixture.h"

namespace {

class Env : public Out {
protected:
  // Files a model whose environment block holds the given units per inch, then opens it again so
  // that Load finds it as the current model.
  void Stored(const char *name, float upi) {
    ASSERT_EQ(Create(name), 0);
    int32_t block[ZV_ENV_WORDS] = {0};
    // The first word holds the float's bits, so the bytes are copied; an assignment would convert
    // 25.4 to the integer 25.
    memcpy(&block[0], &upi, 4);
    block[1] = 4;
    ASSERT_EQ(ZV_buenvr(2, 1, block, 1), 0);
    ASSERT_EQ(File(name), 0);
    ASSERT_EQ(ZV_buopen(2, 1, "GRP ", "USER  ", name, 1), 0);
  }
  MSG_ID Load() {
    MSG_ID st = 7;
    testing::internal::CaptureStderr();
    txlo_LoadModelEnvironment(&st);
    err = testing::internal::GetCapturedStderr();
    return st;
  }
};

TEST_F(Env, SizesFollowTheUnitsPerInch) {
  // Lengths grow with the units per inch: at 25.4 the arrow is 0.25 * 25.4 = 6.35 and the height
  // 20 * 25.4 = 508. The angle stays 11.73 in both cases.
  const struct { float upi; double tol, a, text, t, t226, height; } cases[] = {
      {1.0f, 0.0001, 0.25, 0.164063, 0.05, 0.113, 20.0},
      {25.4f, 0.00254, 6.35, 25.4 * 0.164063, 1.27, 2.8702, 508.0},
  };
  for (auto c : cases) {
    Stored(c.upi == 1.0f ? "INCH" : "MM", c.upi);
    // Leftovers as from an earlier model, set so that the zero checks below prove they were
    // cleared.
    txlo_Context.override_mask = 126;
    txlo_Context.annotation_mode = 1;
    txlo_Context.current_block = MDA_MAKE_PTR(1, 9);
    ASSERT_EQ(Load(), 0) << err;
    MSG_ID st = 7;
    txlo_ResetModelDefaults(&st);
    EXPECT_EQ(st, 0);
    const txlo_OutputContext &x = txlo_Context;
    // 25.4f is off from 25.4 by about 4e-7; times 0.0001 that is far below the 1e-9 allowed here.
    EXPECT_NEAR(x.point_tol, c.tol, 1e-9) << c.upi;
    EXPECT_NEAR(x.arrow_length, c.a, 1e-5);
    EXPECT_NEAR(x.text_size, c.text, 1e-5);
    EXPECT_NEAR(x.term_size, c.t, 1e-5);
    EXPECT_NEAR(x.term_2_26, c.t226, 1e-5);
    EXPECT_EQ(x.term_angle, 11.73);
    EXPECT_NEAR(x.vp_height, c.height, 1e-4);
    EXPECT_NEAR(x.spacing[0], c.upi * 0.25, 1e-6);
    EXPECT_EQ(x.override_mask, 0);
    EXPECT_EQ(x.annotation_mode, 0);
    EXPECT_EQ(x.current_block, MDA_NULL_PTR);
    /* A model without elements has no extents: the defaults stand. */
    EXPECT_EQ(x.ext_min[0], -1000.0);
    EXPECT_EQ(x.ext_max[1], 1000.0);
  }
}

TEST_F(Env, FailingStepsEndTheModelOrFallBack) {
  Stored("ONE", 1.0f);
  // Failing to read the dimension parameters is fatal, and the store's own status comes back
  // unchanged.
  zvacc_InjectFault("ZV_budims", ZV_ST_INVALID);
  EXPECT_EQ(Load(), ZV_ST_INVALID);
  EXPECT_NE(err.find("Error in retrieving the default dimension parameters."), std::string::npos)
      << err;

  /* The environment block is only warned about. */
  zvacc_InjectFault(nullptr, 0);
  zvacc_InjectFault("ZV_buenvr", ZV_ST_INVALID);
  EXPECT_EQ(Load(), 0);
  EXPECT_NE(err.find("Defaults"), std::string::npos) << err;
}

}  // namespace

/* mth_test_env.h -- starts the message system and the MTH set for a test. */
#ifndef ZV_MTH_TEST_ENV_H
#define ZV_MTH_TEST_ENV_H

#include <gtest/gtest.h>

#include "toolkit/mth/mth.h"

class Mth : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_Init();
    mth_Init();
  }
  void TearDown() override { msg_Shutdown(); }
};

#endif

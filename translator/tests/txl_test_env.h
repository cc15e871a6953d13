/* Fixture of the translator tests: the message system running with the
** translator's sets, a fresh option record, nothing left behind. */
#ifndef TXL_TEST_ENV_H
#define TXL_TEST_ENV_H

#include <gtest/gtest.h>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

class Txl : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_Init();
    ddf_Init(0);
    mda_Init(0);
    MSG_ID st = 7;
    txl_RegisterMessageSets(&st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    txl_FreeOptions();
    mda_Cleanup();
    txl_ReleaseCfhDefinition();
    msg_DiscardPending();
    msg_Shutdown();
  }
};

#endif

// Shared set-up of the driver's in-process tests: the toolkit, the
// drawing-database layer and the translator's sets started as the driver
// starts them.
#ifndef TXL_RUN_FIXTURE_H
#define TXL_RUN_FIXTURE_H

#include <gtest/gtest.h>

#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

class TxlRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(msg_Init(), 0);
    ASSERT_EQ(txl_InitXlateLayer(0), 0);
    MSG_ID st = 1;
    txl_RegisterMessageSets(&st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    txl_FreeEntryChain(txl_CurrentEntry);
    txl_CurrentEntry = nullptr;
    txl_TermXlateLayer(0);
    msg_Shutdown();
    txl_ReleaseTransDefinition();
    txl_ReleaseCfhDefinition();
    txl_FreeOptions();
  }
};

#endif

// The drawing-database layer's start-up: its seven sets, the definition
// and the default entity header; twice gives the same as once.
#include <cstring>

#include "txl_run_fixture.h"

namespace {

const MSG_ID kFirstOfEachSet[] = {
  MSGSET_ID(MSGSET_DDH, 1), MSGSET_ID(MSGSET_DXR, 1), MSGSET_ID(MSGSET_DXW, 1),
  MSGSET_ID(MSGSET_DL3, 1), MSGSET_ID(MSGSET_DL4, 1), MSGSET_ID(MSGSET_DL5, 1),
  MSGSET_ID(MSGSET_DWW, 1),
};

void ExpectStarted() {
  for (MSG_ID id : kFirstOfEachSet)
    EXPECT_EQ(msg_CheckId(0, id, nullptr, nullptr), 0) << std::hex << id;
  EXPECT_STREQ(msg_GetName(TXL_BAD_FILE_TYPE), "DL5-BAD_FILE_TYPE");
  EXPECT_NE(txl_DrawingDdf, nullptr);
  EXPECT_EQ(txl_CurrentDrawingHeader, nullptr);
  EXPECT_STREQ(txl_EntityDefaults.ltype, "BYLAYER");
  EXPECT_STREQ(txl_EntityDefaults.layer, "0");
  EXPECT_EQ(txl_EntityDefaults.ltscale, 1.0);
  EXPECT_EQ(txl_EntityDefaults.colour, 256);
  EXPECT_EQ(txl_EntityDefaults.inblock, 0);
}

TEST_F(TxlRun, LayerSetsAndDefaults) {
  ExpectStarted();
  // The translator's own numbers stay theirs.
  EXPECT_STREQ(msg_GetName(TXLC_NOTICE), "TXLC-MSGID179");
}

TEST_F(TxlRun, LayerStartedTwiceAsOnce) {
  ASSERT_EQ(txl_TermXlateLayer(0), 0);
  EXPECT_EQ(txl_DrawingDdf, nullptr);
  ASSERT_EQ(txl_InitXlateLayer(0), 0);
  ASSERT_EQ(txl_InitXlateLayer(0), 0);
  ExpectStarted();
}

}  // namespace

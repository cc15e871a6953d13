// The drawing-database layer's start-up: its eight sets, the definition
// and the default entity header; twice gives the same as once.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "toolkit/mda/mda.h"
#include "txl_run_fixture.h"

namespace {

const MSG_ID kFirstOfEachSet[] = {
  MSGSET_ID(MSGSET_DDH, 1), MSGSET_ID(MSGSET_DXR, 1), MSGSET_ID(MSGSET_DXW, 1),
  MSGSET_ID(MSGSET_DL3, 1), MSGSET_ID(MSGSET_DL4, 1), MSGSET_ID(MSGSET_DL5, 1),
  MSGSET_ID(MSGSET_DWGW, 1), MSGSET_ID(MSGSET_DWGR, 1),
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

std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The HEADER section of a file, its $HANDSEED value (computed by the
// writer) left out.
std::string HeaderOf(const std::string &text) {
  size_t a = text.find("HEADER"), b = text.find("ENDSEC", a);
  std::string h = text.substr(a, b - a);
  size_t s = h.find("$HANDSEED");
  size_t v = h.find('\n', h.find('\n', s + 1) + 1);
  return h.substr(0, s) + h.substr(h.find('\n', v + 1));
}

TEST_F(TxlRun, DrawingDatabasesLoadAndSaveThroughTheirHooks) {
  // A drawing database made after the layer start-up carries the DXF
  // reader and the DXF writer as its file operations.
  MDA_MODEL_OPTIONS o;
  ASSERT_EQ(mda_InitModelOptions(0, &o), 0);
  ASSERT_EQ(txl_SetDrawingDbHooks(0, &o), 0);
  int model = 0;
  ASSERT_EQ(mda_CreateModel(0, &o, &model), 0);
  txl_LoadHook load = txl_LoadHookOf(&o);
  txl_SaveHook save = txl_SaveHookOf(&o);
  std::string golden = std::string(ZV_SOURCE_DIR) + "/dxf/tests/golden/v12.dxf";
  std::string out = std::string(ZV_BINARY_DIR) + "/translator/run/layer_load_save.dxf";
  testing::internal::CaptureStderr();
  EXPECT_EQ(load(TXL_LOAD_QUIET, model, golden.c_str(), nullptr), 0);
  EXPECT_EQ(((txl_DrawingHeaderBlock *)o.user_block)->version, 12);
  EXPECT_EQ(save(TXL_SAVE_OVERWRITE, model, out.c_str(), 0), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(HeaderOf(ReadAll(out)), HeaderOf(ReadAll(golden)));
  EXPECT_EQ(mda_DeleteModel(0, model), 0);
  remove(out.c_str());
}

}  // namespace

// Starting and stopping the whole toolkit: every module's set after
// msg_Init, a failing start-up step answered by msg_Init, models deleted
// while messages still work, and a second start-up in the same process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "toolkit/cfg/cfg.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/dof/dof.h"
#include "toolkit/map/map.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg_int.h"
#include "toolkit/mth/mth.h"
#include "toolkit/tk/tk.h"

namespace {

// Exercises the toolkit's whole life cycle, from msg_Init through work in several modules to
// msg_Shutdown. The tests share process-wide state, namely the start-up step table, the registered
// sets and the message queue, so each one ends with a shutdown. The definition made from these
// rows belongs to the test, which releases it only after shutdown has deleted the models built on
// it.
const DDF_SRC kRows[] = {
    ddf_Type(0x10000, "opts", "Options"),
    ddf_Field(DDF_INT, "level", "", 7),
};

TEST(Startup, EveryModuleSetIsValidAndNothingPending) {
  ASSERT_EQ(msg_Init(), 0);
  const MSG_ID ids[] = {
      KTV_EXC_NONE, MSG_FATAL, OLM_RANGE, OTM_NOTFOUND, LSK_BADSIZE, TKS_NOMEM, TKM_NOMEM,
      TKN_TREE_ERR, DDF_FIELD_NOT_FOUND, MDA_INVALID_MODEL, TKP_STEP_ERR, TKQ_STEP_ERR,
      MSGSET_ID(MSGSET_MTH, 1), FMT_MDA_ORIG, CFG__UNKNOWN_TYPE, MSGSET_ID(MSGSET_DOF, 1),
      MAP_CNDTL_NEST_TOO_DEEP};
  for (MSG_ID id : ids)
    EXPECT_EQ(msg_CheckId(0, id, nullptr, nullptr), 0) << std::hex << id;
  EXPECT_EQ(msg_PendingCount(), 0);
  EXPECT_STREQ(tk_Settings.title, TK_DEFAULT_TITLE);
  EXPECT_EQ(tk_Settings.err, stderr);
  EXPECT_EQ(tk_Settings.out, stdout);
  EXPECT_EQ(msg_Shutdown(), 0);
}

MSG_ID FailingStep(void) { return TKN_TREE_ERR; }

TEST(Startup, AFailingStepIsAnsweredAndTheOthersStillRun) {
  // Covers the first step, one in between and the last. Only when the last step is replaced does
  // its own set stay unregistered, so MAP_TREE_ERR is then expected to be MSG_INVALID; for the
  // other two it must be valid.
  for (int k : {0, 4, msg__NStartSteps - 1}) {
    MSG_ID (*saved)(void) = msg__StartSteps[k].fn;
    msg__StartSteps[k].fn = FailingStep;
    EXPECT_EQ(msg_Init(), TKN_TREE_ERR) << msg__StartSteps[k].name;
    // The table is global, so the real step must be back before the next round or a later test
    // calls msg_Init.
    msg__StartSteps[k].fn = saved;
    // The steps after the failing one ran: the last module's set is there.
    EXPECT_EQ(msg_CheckId(0, MAP_TREE_ERR, nullptr, nullptr), k == msg__NStartSteps - 1 ? MSG_INVALID : 0);
    msg_Shutdown();
  }
}

// A model whose deletion issues a message: it must still be queued.
int g_queued_while_deleting = -1;
// Runs inside msg_Shutdown and records the queue length at that moment, because the test itself
// can look only after shutdown has finished.
MSG_ID NoisyDelete(int flags, int model) {
  (void)flags;
  (void)model;
  msg_Issue(0, KTV_NOT_FOUND, MSG_INFO, "deleting");
  g_queued_while_deleting = msg_PendingCount();
  return 0;
}

TEST(Startup, ShutdownDeletesModelsWhileMessagesStillWork) {
  ASSERT_EQ(msg_Init(), 0);
  const DDF *ddf;
  ASSERT_EQ(ddf_Define("opts", 1, 0, kRows, 2, &ddf), 0);
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = ddf;
  o.delete_hook = NoisyDelete;
  int plain, conf;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &plain), 0);
  ASSERT_EQ(cfg_ReadFile(CFG_SOURCE_TEXT, ddf, "level = 3;", nullptr, &conf), 0);
  EXPECT_NE(plain, conf);
  // A count is never negative, so -1 left here would show that the hook did not run. The expected
  // 1 is the hook's own message in an otherwise empty queue.
  g_queued_while_deleting = -1;
  EXPECT_EQ(msg_Shutdown(), 0);
  EXPECT_EQ(g_queued_while_deleting, 1);
  ddf_Release(ddf);
}

TEST(Startup, LogIsClosedAndComplete) {
  char name[] = "/tmp/msgstartupXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // mkstemp serves only to reserve a unique name; msg_OpenLog opens the file itself by that name.
  close(fd);
  ASSERT_EQ(msg_Init(), 0);
  ASSERT_EQ(msg_OpenLog(0, name), 0);
  testing::internal::CaptureStderr();
  msg_IssuePrint(0, KTV_NOT_FOUND, MSG_ERROR, "a.txt");
  testing::internal::GetCapturedStderr();
  // The log must be read after this call, which closes it and so writes out what is still
  // buffered.
  msg_Shutdown();
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("File 'a.txt' does not exist."), std::string::npos) << text.str();
  unlink(name);
}

TEST(Startup, SecondStartUpInOneProcess) {
  const DDF *ddf = nullptr;
  for (int run = 0; run < 2; run++) {
    ASSERT_EQ(msg_Init(), 0) << run;
    // Defined in the first run only: the second run reads its configuration with the same
    // definition, which must therefore survive a shutdown.
    if (!ddf) {
      ASSERT_EQ(ddf_Define("opts", 1, 0, kRows, 2, &ddf), 0);
    }
    int model;
    ASSERT_EQ(cfg_ReadFile(CFG_SOURCE_TEXT, ddf, "level = 3;", nullptr, &model), 0) << run;
    MDA_PTR p;
    EXPECT_EQ(cfg_GetEntity(model, 0x10000, &p), 0) << run;
    int32_t v = 1;
    EXPECT_EQ(map_DefineParam(0, MAP_INVALID_ARG, MAP_INT, &v), 0) << run;
    EXPECT_EQ(msg_PendingCount(), 0) << run;
    EXPECT_EQ(msg_Shutdown(), 0) << run;
  }
  ddf_Release(ddf);
}

TEST(Startup, StartUpTwiceWithoutShutdown) {
  ASSERT_EQ(msg_Init(), 0);
  // A repeated start must succeed without queueing complaints about sets that are already
  // registered, and a single shutdown then suffices.
  ASSERT_EQ(msg_Init(), 0);
  EXPECT_EQ(msg_PendingCount(), 0);
  EXPECT_EQ(msg_Shutdown(), 0);
}

}  // namespace

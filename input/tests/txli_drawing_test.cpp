/*
** One drawing-list entry: where its file is looked for, names that do not
** fit, the header's attribute mode and the target check.
*/
#include "txli_fixture.h"

// Checks how txli_BuildInputPath joins folder and name: an absolute name ignores the folder, an
// unset or empty ZELVAR_DXF_DIR gives zelvar/dxf, and a folder already ending in a slash gets no
// second one.
TEST_F(Txli, DrawingFilePaths) {
  struct Case {
    const char *env, *name, *path;
    int32_t answer;
  } cases[] = {
      {nullptr, "/abs/plan.dxf", "/abs/plan.dxf", 0},
      {nullptr, "plan.dxf", "zelvar/dxf/plan.dxf", 0},
      {"", "plan.dxf", "zelvar/dxf/plan.dxf", 0},
      {"/data/in", "plan.dxf", "/data/in/plan.dxf", 0},
      {"/data/in/", "sub/plan.dxf", "/data/in/sub/plan.dxf", 0},
      {"/data/in", "/abs/plan.dxf", "/abs/plan.dxf", 0},
  };
  for (const Case &c : cases) {
    // A null env in the table means the variable is unset, which is a different case from one set
    // to an empty string.
    if (c.env) setenv("ZELVAR_DXF_DIR", c.env, 1);
    else unsetenv("ZELVAR_DXF_DIR");
    char path[TXLI_PATH_MAX];
    EXPECT_EQ(txli_BuildInputPath(c.name, path), c.answer) << c.name;
    EXPECT_STREQ(path, c.path);
  }
  /* A name that fits alone but not behind the folder is refused whole. */
  setenv("ZELVAR_DXF_DIR", "/data/in", 1);
  // With its terminator the name fits the buffer alone, but "/data/in/" puts 9 characters before
  // it: 9 + TXLI_PATH_MAX - 5 is 4 more than the whole buffer.
  std::string name(TXLI_PATH_MAX - 5, 'n');
  char path[TXLI_PATH_MAX];
  EXPECT_EQ(txli_BuildInputPath(name.c_str(), path), -1);
  EXPECT_STREQ(path, "");
  unsetenv("ZELVAR_DXF_DIR");
}

// Sends the same overlong name through a whole entry. The entry counts as failed, yet the status
// is 0, so the run can go on to the next entry.
TEST_F(Txli, NameThatDoesNotFitFailsTheEntry) {
  setenv("ZELVAR_DXF_DIR", "/data/in", 1);
  // The entry owns its file name as a heap string, and TearDown hands the entry to
  // txl_FreeEntryChain, so the old string is freed and the new one comes from strdup.
  free(txl_CurrentEntry->file);
  txl_CurrentEntry->file = strdup(std::string(TXLI_PATH_MAX - 5, 'n').c_str());
  txl_FailedEntries = 0;
  MSG_ID st = 1;
  StartCapture();
  txli_TranslateDrawing(&st);
  std::string out = StopCapture();
  unsetenv("ZELVAR_DXF_DIR");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(txl_FailedEntries, 1);
  EXPECT_NE(out.find("TXLI-MSGID18"), std::string::npos) << out;
  EXPECT_NE(out.find("does not fit behind the folder /data/in."), std::string::npos) << out;
  EXPECT_TRUE(StoredModels().empty());
  txl_FailedEntries = 0;
}

TEST_F(Txli, HeaderAttributeModeAndTargetCheck) {
  BeginDrawing();
  MDA_MODEL_INFO info;
  ASSERT_EQ(mda_GetModelInfo(txli_D.db_model, &info), 0);
  auto *block = (txl_DrawingHeaderBlock *)info.user_block;
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(block->header);
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, block->header, &rec), 0);
  ((txl_DrawingHeader *)rec)->attmode = 0;
  mda_UnlockEntity(0, block->header);
  // Changing the record alone has no effect: the mode stays 1 until txli_ReadHeaderMode reads the
  // header again.
  EXPECT_EQ(txli_Run.attribute_display, 1);
  txli_ReadHeaderMode(txli_D.db_model);
  EXPECT_EQ(txli_Run.attribute_display, 0);

  int32_t exists = 1;
  MSG_ID st = 1;
  txli_ModelExists(Padded("DRAWING").c_str(), &exists, 1, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(exists, 0);
  ASSERT_EQ(ZV_bufile(4, 1, "GRP ", "USER  ", Padded("DRAWING").c_str(), 1), 0);
  txli_ModelExists(Padded("DRAWING").c_str(), &exists, 1, &st);
  EXPECT_EQ(exists, 1);
  /* Drive "?" is never selected. */
  zvacc_TraceEnable(1);
  // Cleared just before the call, so the trace holds no drive selection from the earlier checks.
  zvacc_TraceClear();
  strcpy(txl_CurrentEntry->drive, "?");
  txli_ModelExists(Padded("DRAWING").c_str(), &exists, 1, &st);
  EXPECT_EQ(std::string(zvacc_TraceText()).find("ZV_budriv"), std::string::npos);
  zvacc_TraceEnable(0);
}

/* The store refusing the tables' query ends the run with a message of the
** translator, not with its raw answer. */
TEST_F(Txli, TableFailureEndsTheRunReported) {
  zvacc_InjectFault("zvacc_PreDimensionQuery", ZV_ST_NODRIVE);
  MSG_ID st = 0;
  StartCapture();
  txli_TranslateDrawing(&st);
  std::string out = StopCapture();
  EXPECT_EQ(st, 1);
  EXPECT_NE(out.find("Unable to initialize the KAVRO system."), std::string::npos) << out;
  EXPECT_TRUE(StoredModels().empty());
}

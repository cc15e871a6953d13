/* The utilities that go through the entity database: the block lookup in
** a drawing database, the option checks of records given by pointer. */
#include <cstring>
#include <string>

#include "txl_test_env.h"

// Runs the block lookup and the option parsers on records created in real models. Each test builds
// a model from a definition with this helper, creates and fills records, unlocks them as modified
// and then passes their pointers to the code under test. Models are deleted at the end of the
// test, while the definition they were made from still exists.
static int NewModel(const DDF *ddf) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = ddf;
  int model = 0;
  EXPECT_EQ(mda_CreateModel(0, &o, &model), 0);
  return model;
}

TEST_F(Txl, FindBlockByNameWalksTheBlockList) {
  ASSERT_EQ(txl_InitDrawingDdf(0), 0);
  int model = NewModel(txl_DrawingDdf);
  MDA_ENTLIST *list = nullptr;
  ASSERT_EQ(mda_CreateEntityList(0, 1, &list), 0);
  // The odd starting values of found and st show that the lookup writes both, even for an empty
  // list.
  MDA_PTR found = 7;
  MSG_ID st = 9;
  txl_FindBlockByName(list, 0, "A", &found, &st);   /* empty list */
  EXPECT_EQ(st, 0);
  EXPECT_EQ(found, MDA_NULL_PTR);
  MDA_PTR ptrs[3];
  // "b" and "B" differ in case alone, so a lookup that ignored case would return the wrong one of
  // the two.
  const char *names[3] = {"A", "b", "B"};
  for (int i = 0; i < 3; i++) {
    void *rec;
    ASSERT_EQ(mda_CreateEntity(0, model, TXL_RT_BLOCK, &rec, &ptrs[i]), 0);
    txl_InitBlockRec((txl_BlockRec *)rec);
    strcpy(((txl_BlockRec *)rec)->name, names[i]);
    ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptrs[i]), 0);
    ASSERT_EQ(mda_AddToEntityList(list, 0, ptrs[i]), 0);
  }
  struct {
    const char *name;
    // An index of -1 means no match: the pointer must come back null while the status stays 0.
    int index;
  } cases[] = {{"A", 0}, {"B", 2}, {"b", 1}, {"a", -1}, {"", -1}, {"A ", -1}};
  for (auto &c : cases) {
    txl_FindBlockByName(list, 0, c.name, &found, &st);
    EXPECT_EQ(st, 0) << c.name;
    EXPECT_EQ(found, c.index < 0 ? MDA_NULL_PTR : ptrs[c.index]) << c.name;
  }
  // The list was created with one type, so index 1 is out of range; unlike a missing name, this
  // gives status -1.
  txl_FindBlockByName(list, 1, "A", &found, &st);   /* no such type */
  EXPECT_EQ(st, -1);
  EXPECT_EQ(found, MDA_NULL_PTR);
  mda__FreeEntityList(list);
  mda_DeleteModel(0, model);
  txl_TermDrawingDdf();
}

// Follows records given by pointer through a good check, a refused value and a pointer to nothing.
// Locking each record again afterwards shows that the parser left it usable.
TEST_F(Txl, ParseOptionsLockCheckAndUnlockTheRecord) {
  const DDF *cfh;
  ASSERT_EQ(txl_CfhDefinition(&cfh), 0);
  int model = NewModel(cfh);
  void *rec;
  MDA_PTR in, out;
  ASSERT_EQ(mda_CreateEntity(0, model, TXL_CFH_INPUT, &rec, &in), 0);
  ASSERT_EQ(mda_StrDup(0, rec, "tomodel", &((txl_CfhInput *)rec)->bylayer), 0);
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, in), 0);
  ASSERT_EQ(mda_CreateEntity(0, model, TXL_CFH_OUTPUT, &rec, &out), 0);
  // 13 is a valid version, so the failure below comes from fill alone.
  ASSERT_EQ(mda_StrDup(0, rec, "13", &((txl_CfhOutput *)rec)->file_version), 0);
  ASSERT_EQ(mda_StrDup(0, rec, "maybe", &((txl_CfhOutput *)rec)->fill), 0);
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, out), 0);

  MSG_ID st = 9;
  txl_BuildMaptableKeywords(&st);
  txl_ParseInputOptions(in, &st);
  EXPECT_EQ(st, 0);
  EXPECT_STREQ(txl_Options.bylayer, "TOMODEL");
  ASSERT_EQ(mda_LockEntity(0, in, &rec), 0);
  EXPECT_STREQ(((txl_CfhInput *)rec)->bylayer, "TOMODEL");   /* upper-cased in place */
  ASSERT_EQ(mda_UnlockEntity(0, in), 0);

  txl_ParseOutputOptions(out, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_FILL);
  ASSERT_EQ(mda_LockEntity(0, out, &rec), 0);   /* unlocked again after the failure */
  ASSERT_EQ(mda_UnlockEntity(0, out), 0);

  // Drops the queued fill message before the next failure is provoked.
  msg_DiscardPending();
  txl_ParseOutputOptions(MDA_MAKE_PTR(model, 999), &st);   /* no such record */
  EXPECT_EQ(st, 1);
  EXPECT_EQ(msg_LastStatus.level, MSG_FATAL);
  mda_DeleteModel(0, model);
}

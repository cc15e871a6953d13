/*
** Failures that must give back what was taken and lose nothing.
*/
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mda_fixture.h"
#include "toolkit/dof/dof.h"

using MdaFailure = MdaTest;

TEST_F(MdaFailure, AFailedModelCreationGivesBackEverything) {
  int first = NewModel();
  const char *old = getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", "/nonexistent-zv-dir/sub", 1);
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = test_Ddf();
  o.keep_back_pointers = 1;
  int m = 0;
  EXPECT_NE(mda_CreateModel(0, &o, &m), 0);
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  /* The entry is free again (LeakSanitizer checks the memory) and the
  ** current model is the one before. */
  EXPECT_EQ(mda__models[first + 1].pointer_blocks, nullptr);
  EXPECT_EQ(mda_GetCurrentModel(), first);
  EXPECT_EQ(NewModel(), first + 1);
}

static MSG_ID FailingCreateHook(int, int model) {
  /* Made some records before failing: they must go with the model. */
  void *r;
  MDA_PTR p;
  mda_CreateEntity(MDA_CREATE_NOCACHE, model, T_BLOB, &r, &p);
  return 0x90001;
}

TEST_F(MdaFailure, AFailingCreateHookFailsTheCreation) {
  int first = NewModel();
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = test_Ddf();
  o.create_hook = FailingCreateHook;
  int m = 0;
  EXPECT_EQ(mda_CreateModel(0, &o, &m), 0x90001);
  EXPECT_EQ(mda__models[first + 1].in_use, 0u);
  EXPECT_EQ(mda__models[first + 1].pointer_blocks, nullptr);
  EXPECT_EQ(mda_GetCurrentModel(), first);
  EXPECT_EQ(NewModel(), first + 1);
}

TEST_F(MdaFailure, ARecordThatCannotBeWrittenStaysLockedAndWhole) {
  int m = NewModel();
  DOF_FILE *f = mda__models[m].cache_file;
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, &p), 0);
  BlobRec *b = (BlobRec *)r;
  /* Larger than the block file's cache, so the write reaches the file
  ** (no zero words: they would be packed away). */
  ASSERT_EQ(mda_AllocMemory(0, b, 200000, &b->data), 0);
  memset(b->data, 0x5A, 200000);
  b->data[199999] = 42;
  int keep = dup(f->fd);
  int devnull = open("/dev/null", O_RDONLY);
  dup2(devnull, f->fd); /* writes now fail */
  MSG_ID st = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p);
  dup2(keep, f->fd);
  close(keep);
  close(devnull);
  EXPECT_NE(st, 0);
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p));
  EXPECT_EQ(MDA_LOCKS(s->flags), 1u);
  EXPECT_EQ(s->record, r);
  EXPECT_EQ(b->data[199999], 42);
  /* Once the file works again the same unlock stores it. */
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
  ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
  EXPECT_EQ(((BlobRec *)r)->data[199999], 42);
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
}

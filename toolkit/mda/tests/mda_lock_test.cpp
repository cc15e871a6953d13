/*
** Records, locking, events, the cache and the stored form, delete.
*/
#include <cstring>
#include <random>
#include <vector>

#include "mda_fixture.h"
#include "toolkit/dof/dof.h"

static std::vector<std::pair<int, MDA_PTR>> events;
static void on_event(int event, MDA_PTR *p) { events.push_back({event, *p}); }

class MdaLock : public MdaTest, public ::testing::WithParamInterface<int> {};

TEST_P(MdaLock, LockCountsAndEvents) {
  int m = NewModel(GetParam());
  for (int e = 1; e <= 3; e++) ASSERT_EQ(mda_AddCallback(m, e, on_event), 0);
  events.clear();
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p), 0);
  ((PlainRec *)r)->a = 7;
  EXPECT_TRUE(events.empty());
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p));
  struct Step {
    int op;          /* 0 lock, 1 unlock */
    int flags;
    uint32_t locks;  /* lock count after the step */
    std::vector<int> new_events;
  } steps[] = {
      {0, 0, 2, {}},
      {1, 0, 1, {}},                          /* one lock still open */
      {1, 0, 0, {MDA_EVENT_CREATED}},         /* first completing unlock */
      {1, 1, 0, {}},                          /* no lock open: only the bit */
      {0, 0, 1, {}},
      {1, 0, 0, {MDA_EVENT_MODIFIED}},        /* ... reported by the next */
      {0, 0, 1, {}},
      {1, 0, 0, {}},                          /* unchanged: no event */
      {0, MDA_LOCK_WRITE, 1, {}},
      {1, 0, 0, {MDA_EVENT_MODIFIED}},        /* a write lock modifies */
      {0, 0, 1, {}},
      {1, MDA_UNLOCK_MODIFIED, 0, {MDA_EVENT_MODIFIED}},
  };
  for (const Step &st : steps) {
    events.clear();
    if (st.op == 0) {
      ASSERT_EQ(mda_LockEntity(st.flags, p, &r), 0);
      EXPECT_EQ(((PlainRec *)r)->a, 7);
    } else {
      ASSERT_EQ(mda_UnlockEntity(st.flags, p), 0);
    }
    EXPECT_EQ(MDA_LOCKS(s->flags), st.locks);
    EXPECT_EQ((s->flags & MDA_SLOT_LOCKED) != 0, st.locks > 0);
    std::vector<int> got;
    for (auto &e : events) {
      got.push_back(e.first);
      EXPECT_EQ(e.second, p);
    }
    EXPECT_EQ(got, st.new_events);
  }
  events.clear();
  ASSERT_EQ(mda_DeleteEntity(0, p), 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, MDA_EVENT_DELETED);
  EXPECT_EQ(mda_RemoveCallback(m, 2, on_event), 0);
  EXPECT_EQ(mda_RemoveCallback(m, 2, on_event), MDA_CALLBACK_NOT_FOUND);
}

TEST_P(MdaLock, TheLockCountStopsAt255) {
  int m = NewModel(GetParam());
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m, T_PLAIN, &r, &p), 0);
  for (int i = 0; i < 255; i++) ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p));
  uint32_t before = s->flags;
  EXPECT_EQ(mda_LockEntity(0, p, &r), MDA_TOO_MANY_LOCKS);
  EXPECT_EQ(s->flags, before);
  for (int i = 0; i < 255; i++) ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  EXPECT_EQ(s->flags & (MDA_LOCK_MASK | MDA_SLOT_LOCKED), 0u);
}

TEST_P(MdaLock, StoreFlagKeepsTheRecordUntilTheLastUnlock) {
  int m = NewModel(GetParam());
  void *r, *r2;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_PLAIN, &r, &p), 0);
  ((PlainRec *)r)->b = 1.5;
  ASSERT_EQ(mda_LockEntity(0, p, &r2), 0);
  EXPECT_EQ(r2, r);
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_STORE, p), 0);
  /* Still locked once, still in memory at the same address. */
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p));
  EXPECT_EQ(MDA_LOCKS(s->flags), 1u);
  EXPECT_EQ(s->record, r);
  ((PlainRec *)r)->b = 2.5;
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
  ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
  EXPECT_EQ(((PlainRec *)r)->b, 2.5);
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
}

TEST_P(MdaLock, ReleaseDropsTheChanges) {
  int m = NewModel(GetParam());
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p), 0);
  ((PlainRec *)r)->a = 1;
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, &r), 0);
  ((PlainRec *)r)->a = 2;
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_RELEASE, p), 0);
  ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
  EXPECT_EQ(((PlainRec *)r)->a, 1);
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_DELETE, p), 0);
  EXPECT_EQ(mda_IsValidPtr(p), 0);
}

TEST_P(MdaLock, OwnersAndTypes) {
  int m = NewModel(GetParam());
  void *r;
  MDA_PTR p, q;
  ASSERT_EQ(mda_CreateEntity(0, m, T_NODE, &r, &p), 0);
  EXPECT_EQ(((MDA_ENTITY_HEADER *)r)->owner, p);
  ASSERT_EQ(mda_SetOwner(0, r, MDA_MAKE_PTR(m, 77)), 0);
  ASSERT_EQ(mda_SetOwner(0, r, MDA_MAKE_PTR(m, 78)), 0); /* already owned */
  ASSERT_EQ(mda_UnlockEntity(1, p), 0);
  ASSERT_EQ(mda_GetOwner(0, p, &q), 0);
  EXPECT_EQ(q, MDA_MAKE_PTR(m, 77));
  int fam, mem;
  ASSERT_EQ(mda_GetPtrType(p, &fam, &mem), 0);
  EXPECT_EQ(fam, 1);
  EXPECT_EQ(mem, 0);
  ASSERT_EQ(mda_GetPtrType(0, &fam, &mem), 0);
  EXPECT_EQ(fam, 16000);
  EXPECT_EQ(mda_CreateEntity(0, m, DTF_MAKE(9, 9), &r, &p), MDA_TYPE_NOT_IN_DDF);
  EXPECT_EQ(mda_MarkModified(0, q = MDA_MAKE_PTR(m, 1)), MDA_NOT_RWLOCKED);
}

/* A record with a chain of `blocks` blocks, each holding the next one's
** address in its first word and a pattern after it, plus a 3 x 5 grid. */
static void fill_blob(BlobRec *b, int seed, int blocks) {
  void *parent = b;
  void **holder = (void **)&b->data;
  for (int k = 0; k < blocks; k++) {
    ASSERT_EQ(mda_AllocMemory(0, parent, 64 + (uint32_t)(k % 7) * 8, holder), 0);
    uint8_t *d = (uint8_t *)*holder;
    for (int i = 8; i < 64; i++) d[i] = (uint8_t)(seed + k + i);
    parent = d;
    holder = (void **)d;
  }
  ASSERT_EQ(mda_AllocArray(0, b, sizeof(double), &b->grid, 2, 3, 5), 0);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 5; j++) b->grid[i][j] = seed * 100 + i * 10 + j;
}

static void check_blob(const BlobRec *b, int seed, int blocks) {
  const uint8_t *d = b->data;
  for (int k = 0; k < blocks; k++) {
    ASSERT_NE(d, nullptr) << "block " << k;
    for (int i = 8; i < 64; i++) ASSERT_EQ(d[i], (uint8_t)(seed + k + i));
    d = *(uint8_t *const *)d;
  }
  EXPECT_EQ(d, nullptr);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 5; j++)
      ASSERT_EQ(b->grid[i][j], seed * 100 + i * 10 + j);
}

/* Gives a locked blob a new chain of `blocks` blocks and a new seed. */
static void refill_blob(BlobRec *b, int seed, int blocks) {
  while (mda__BlockOf(b)->next) {
    MDA_MBLOCK *x = mda__BlockOf(b)->next;
    ASSERT_EQ(mda_FreeSubMemory(x->kind == MDA_MBLOCK_ARRAY ? 2 : 0, b, mda__BlockData(x)), 0);
  }
  b->data = nullptr;
  b->grid = nullptr;
  fill_blob(b, seed, blocks);
}

/* Every blob comes back as it was filled, its stored form sound. */
static void check_blobs(const std::vector<MDA_PTR> &p, const std::vector<int> &seed,
                        const std::vector<int> &blocks) {
  for (size_t i = 0; i < p.size(); i++) {
    void *r;
    ASSERT_EQ(mda_LockEntity(0, p[i], &r), 0);
    check_blob((BlobRec *)r, seed[i], blocks[i]);
    EXPECT_EQ(mda_CheckDBlocks(0, p[i]), 0);
    ASSERT_EQ(mda_UnlockEntity(0, p[i]), 0);
  }
}

TEST_P(MdaLock, ManyMoreRecordsThanCacheEntriesComeBackIntact) {
  int m = NewModel(GetParam());
  const int n = 400;
  std::vector<MDA_PTR> p(n);
  std::vector<int> seed(n), blocks(n);
  for (int i = 0; i < n; i++) {
    void *r;
    ASSERT_EQ(mda_CreateEntity(0, m, T_BLOB, &r, &p[i]), 0);
    seed[i] = i;
    blocks[i] = i % 10 == 0 ? 40 : i % 3; /* some beyond 32 blocks */
    fill_blob((BlobRec *)r, seed[i], blocks[i]);
    ASSERT_EQ(mda_UnlockEntity(0, p[i]), 0);
  }
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; round++) {
    int i = (int)(rng() % n);
    void *r;
    int how = (int)(rng() % 3);
    ASSERT_EQ(mda_LockEntity(how == 2 ? MDA_LOCK_WRITE : 0, p[i], &r), 0);
    check_blob((BlobRec *)r, seed[i], blocks[i]);
    if (how > 0) {
      /* Replace the whole chain: the stored space is reused or renewed. */
      seed[i] = (int)(rng() % 50);
      blocks[i] = (int)(rng() % 45);
      refill_blob((BlobRec *)r, seed[i], blocks[i]);
    }
    ASSERT_EQ(mda_UnlockEntity(how == 1 ? MDA_UNLOCK_MODIFIED : 0, p[i]), 0);
  }
  check_blobs(p, seed, blocks);
}

TEST_P(MdaLock, AThirtyThirdLockedEntityGetsNoCacheEntry) {
  int m = NewModel(GetParam());
  std::vector<MDA_PTR> p(33);
  void *r;
  for (int i = 0; i < 32; i++)
    ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p[i]), 0);
  ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p[32]), 0);
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p[32]));
  EXPECT_EQ(s->flags & MDA_SLOT_CACHED, 0u);
  ((PlainRec *)r)->a = 33;
  ASSERT_EQ(mda_UnlockEntity(0, p[32]), 0);
  EXPECT_EQ(s->record, nullptr); /* stored and dropped */
  ASSERT_EQ(mda_LockEntity(0, p[32], &r), 0);
  EXPECT_EQ(((PlainRec *)r)->a, 33);
  ASSERT_EQ(mda_UnlockEntity(0, p[32]), 0);
  for (int i = 0; i < 32; i++) ASSERT_EQ(mda_UnlockEntity(0, p[i]), 0);
}

TEST_P(MdaLock, ReallocatingARecordMovesItsSlot) {
  int m = NewModel(GetParam());
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p), 0);
  ((PlainRec *)r)->a = 5;
  void *bigger;
  ASSERT_EQ(mda_ReallocMemory(0, nullptr, r, 4000, &bigger), 0);
  ((char *)bigger)[3999] = 9;
  ASSERT_EQ(mda_UnlockEntity(1, p), 0);
  ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
  EXPECT_EQ(((PlainRec *)r)->a, 5);
  EXPECT_EQ(((char *)r)[3999], 9);
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, MdaLock,
                         ::testing::Values(0, MDA_CREATE_IN_MEMORY, T_HELD),
                         [](const auto &info) {
                           return std::string(info.param == T_HELD ? "Held"
                                              : info.param         ? "InMemory"
                                                                   : "Cached");
                         });

using MdaStored = MdaTest;

/* A blob of two blocks, stored; its slot. */
static MDA_SLOT *stored_blob(int m, MDA_PTR *p) {
  void *r;
  EXPECT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, p), 0);
  fill_blob((BlobRec *)r, 3, 2);
  EXPECT_EQ(mda_UnlockEntity(0, *p), 0);
  return mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(*p));
}

TEST_F(MdaStored, ACorruptStoredChainFailsTheLockCleanly) {
  int m = NewModel();
  MDA_MODEL *mm = &mda__models[m];
  /* The piece holds the packed chain: a head {capacity, size}, a bit
  ** per 8-byte word of the chain, then the words that are not zero.  The
  ** first block header's three words are never zero, so they are the
  ** first words after the bits. */
  struct Case {
    int32_t at;       /* byte offset in the chain (-8, -4: the head's) */
    uint32_t value;
    MSG_ID check;     /* what the debug check reports */
  } cases[] = {
      {0, 5, MDA_INTERNAL_ERR},            /* size below the header */
      {0, 0x7FFFFFFF, MDA_INTERNAL_ERR},   /* size past the chain */
      {8, 40, MDA_DBG_BADBLOCKNUM},        /* link block past the chain */
      {4, 0xFFFF, MDA_INTERNAL_ERR},       /* link offset past its block */
      {16, 0, MDA_INTERNAL_ERR},           /* magic */
      {-8, 0x7FFFFFFF, MDA_INTERNAL_ERR},  /* packed data past the piece */
      {-4, 0x7FFFFFFF, MDA_INTERNAL_ERR},  /* chain past its packed data */
  };
  for (const Case &c : cases) {
    void *r;
    MDA_PTR p;
    MDA_SLOT *s = stored_blob(m, &p);
    ASSERT_NE(s->stored, MDA_NO_STORED);
    ASSERT_FALSE(s->flags & MDA_SLOT_HELD);
    uint32_t head[2];
    ASSERT_EQ(dof_Transfer(DOF_READ, mm->cache_file, 8, (uint32_t)s->stored, head), 0);
    uint32_t at = c.at < 0 ? (uint32_t)(8 + c.at) : 8 + (head[1] / 8 + 7) / 8 + (uint32_t)c.at;
    uint8_t bytes[4] = {(uint8_t)c.value, (uint8_t)(c.value >> 8),
                        (uint8_t)(c.value >> 16), (uint8_t)(c.value >> 24)};
    ASSERT_EQ(dof_Transfer(1, mm->cache_file, 4, (uint32_t)s->stored + at, bytes), 0);
    EXPECT_EQ(mda_CheckDBlocks(0, p), c.check) << c.at;
    EXPECT_NE(mda_LockEntity(0, p, &r), 0) << c.at;
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(MDA_LOCKS(s->flags), 0u);
    EXPECT_EQ(mda_DeleteEntity(0, p), 0);
  }
}

/* LeakSanitizer checks that nothing of the million records stays. */
TEST_P(MdaLock, AMillionRecordsCreatedAndDeletedLeaveNothing) {
  int m = NewModel(GetParam());
  void *r;
  MDA_PTR p;
  for (int i = 0; i < 1000000; i++) {
    ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p), 0);
    ((PlainRec *)r)->a = i;
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  }
  MDA_MODEL_INFO info;
  mda_GetModelInfo(m, &info);
  EXPECT_EQ(info.entity_count, 1000000);
  ASSERT_EQ(mda_DeleteModel(0, m), 0);
}

/* A block whose pointer variable sits in a block further down the chain
** (hung on the record after the block that holds it, as a shell's index
** blocks are) comes back linked to that variable, its data whole. */
TEST_F(MdaStored, ALinkHeldFurtherDownTheChainSurvivesTheStore) {
  for (int flags : {0, MDA_CREATE_IN_MEMORY}) {
    int m = NewModel(flags);
    void *r;
    MDA_PTR p;
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, &p), 0);
    BlobRec *b = (BlobRec *)r;
    uint8_t *holder = nullptr, *inner = nullptr;
    ASSERT_EQ(mda_AllocMemory(0, nullptr, 64, &holder), 0);
    ASSERT_EQ(mda_AddMemory(0, b, holder, &b->data), 0);
    ASSERT_EQ(mda_AllocMemory(0, nullptr, 32, &inner), 0);
    for (int i = 0; i < 32; i++) inner[i] = (uint8_t)(i + 1);
    /* Chained record -> inner -> holder; inner's variable is in holder. */
    ASSERT_EQ(mda_AddMemory(0, b, inner, (void **)(holder + 8)), 0);
    holder[0] = 42;
    ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
    ASSERT_EQ(mda_LockEntity(0, p, &r), 0) << flags;
    b = (BlobRec *)r;
    ASSERT_NE(b->data, nullptr);
    EXPECT_EQ(b->data[0], 42);
    uint8_t *back = *(uint8_t **)(b->data + 8);
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 32; i++) EXPECT_EQ(back[i], i + 1);
    EXPECT_EQ(mda_CheckDBlocks(0, p), 0);
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  }
}

TEST_F(MdaStored, AShrunkRecordKeepsItsSpaceAGrownOneMoves) {
  int m = NewModel();
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, &p), 0);
  /* The data hold no zero word, so that the packed form the block file
  ** keeps grows and shrinks with them. */
  ASSERT_EQ(mda_AllocMemory(0, r, 400, &((BlobRec *)r)->data), 0);
  memset(((BlobRec *)r)->data, 0x11, 400);
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p));
  uintptr_t first = s->stored;
  struct Step {
    uint32_t size;
    bool same_place;
  } steps[] = {{100, true}, {400, true}, {4000, false}};
  for (const Step &st : steps) {
    uintptr_t before = s->stored;
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, &r), 0);
    BlobRec *b = (BlobRec *)r;
    ASSERT_EQ(mda_ReallocMemory(0, b, b->data, st.size, &b->data), 0);
    memset(b->data, 0x11, st.size);
    b->data[st.size - 1] = 7;
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
    EXPECT_EQ(s->stored == before, st.same_place) << st.size;
    ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
    EXPECT_EQ(((BlobRec *)r)->data[st.size - 1], 7);
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  }
  EXPECT_NE(s->stored, first);
}

TEST_F(MdaStored, InMemoryLocksWorkOnFreshCopies) {
  int m = NewModel(MDA_CREATE_IN_MEMORY);
  void *r, *r2;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p), 0);
  ((PlainRec *)r)->a = 1;
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p));
  void *stored = (void *)s->stored;
  ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
  EXPECT_NE(r, stored);
  ((PlainRec *)r)->a = 2;
  ASSERT_EQ(mda_LockEntity(0, p, &r2), 0); /* a second lock: the same copy */
  EXPECT_EQ(r2, r);
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
  EXPECT_EQ(((PlainRec *)s->stored)->a, 1); /* not yet replaced */
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  EXPECT_EQ(((PlainRec *)s->stored)->a, 2);
  EXPECT_EQ(s->record, nullptr);
}

/* The held forms of a model go back to the records' arena whole when the
** model is deleted, and the next model's forms are cut from the chunks it
** kept (a second drawing of a run takes no fresh memory for them): they
** come back as they were stored, not mixed with the forms of before; the
** chunks kept never pass the budget. */
TEST_F(MdaStored, TheNextModelsHeldFormsReuseTheChunksKept) {
  const size_t budget = (size_t)16 << 20;
  mda_SetRecordMemory(budget);
  const int n = 6000;   /* about 5 MB of held forms: three chunks */
  size_t kept_before = 0;
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    int m = NewModel();
    std::vector<MDA_PTR> p(n);
    std::vector<int> seed(n), blocks(n);
    for (int i = 0; i < n; i++) {
      void *r;
      ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, &p[i]), 0);
      seed[i] = (i + 7 * round) % 50;
      blocks[i] = 8 + (i + round) % 5;
      fill_blob((BlobRec *)r, seed[i], blocks[i]);
      ASSERT_EQ(mda_UnlockEntity(0, p[i]), 0);
    }
    const MDA_MODEL *mm = &mda__models[m];
    for (MDA_PTR q : p) {
      ASSERT_TRUE(mda__SlotOf((MDA_MODEL *)mm, (uint32_t)MDA_PTR_NUMBER(q))->flags & MDA_SLOT_HELD);
    }
    if (round == 1) {
      EXPECT_LT(mda__ChunksKept(), kept_before);   /* taken again */
    }
    check_blobs(p, seed, blocks);
    ASSERT_EQ(mda_DeleteModel(0, m), 0);
    EXPECT_EQ(mda_RecordMemoryHeld(), 0u);
    kept_before = mda__ChunksKept();
    EXPECT_GE(kept_before, 2 * MDA_CHUNK_BYTES);
    EXPECT_LE(kept_before, budget);
  }
  /* A smaller budget: what a model gives back beyond it goes to the
  ** system. */
  mda_SetRecordMemory(MDA_CHUNK_BYTES);
  int m = NewModel();
  mda_SetRecordMemory(budget);
  std::vector<MDA_PTR> p(n);
  for (int i = 0; i < n; i++) {
    void *r;
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, &p[i]), 0);
    fill_blob((BlobRec *)r, 1, 8);
    ASSERT_EQ(mda_UnlockEntity(0, p[i]), 0);
  }
  mda_SetRecordMemory(MDA_CHUNK_BYTES);
  ASSERT_EQ(mda_DeleteModel(0, m), 0);
  EXPECT_LE(mda__ChunksKept(), MDA_CHUNK_BYTES);
}

/* Held records: whatever the records do, the stored forms held in memory
** never pass the budget; those that do not fit go to the block file, and
** every record comes back as it was stored from either place. */
TEST_F(MdaStored, RecordsBeyondTheBudgetGoToTheBlockFile) {
  const size_t budget = 24 << 10;
  int m = NewModel();
  mda_SetRecordMemory(budget);
  MDA_MODEL *mm = &mda__models[m];
  const int n = 600;
  std::vector<MDA_PTR> p(n);
  std::vector<int> seed(n), blocks(n);
  auto where = [&](int *held, int *filed) {
    *held = *filed = 0;
    for (MDA_PTR q : p) {
      const MDA_SLOT *s = mda__SlotOf(mm, (uint32_t)MDA_PTR_NUMBER(q));
      if (s->flags & MDA_SLOT_HELD) ++*held;
      else if (s->stored != MDA_NO_STORED) ++*filed;
    }
  };
  for (int i = 0; i < n; i++) {
    void *r;
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, &p[i]), 0);
    seed[i] = i % 50;
    blocks[i] = i % 13;
    fill_blob((BlobRec *)r, seed[i], blocks[i]);
    ASSERT_EQ(mda_UnlockEntity(0, p[i]), 0);
    ASSERT_LE(mda_RecordMemoryHeld(), budget) << i;
  }
  int held, filed;
  where(&held, &filed);
  EXPECT_GT(held, 20);
  EXPECT_GT(filed, 300);
  EXPECT_EQ(held + filed, n);
  std::mt19937 rng(4711);
  for (int round = 0; round < 1500; round++) {
    int i = (int)(rng() % n);
    void *r;
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p[i], &r), 0);
    check_blob((BlobRec *)r, seed[i], blocks[i]);
    seed[i] = (int)(rng() % 50);
    blocks[i] = (int)(rng() % 20); /* grows past its room now and then */
    refill_blob((BlobRec *)r, seed[i], blocks[i]);
    ASSERT_EQ(mda_UnlockEntity(0, p[i]), 0);
    ASSERT_LE(mda_RecordMemoryHeld(), budget) << round;
    /* Forms dropped for larger ones wait for reuse within the budget too
    ** (give or take the one form a change may swap). */
    ASSERT_LE(mda__RecordMemoryKept(), budget + 4096) << round;
  }
  check_blobs(p, seed, blocks);
  /* Deleted records and a deleted model give their held bytes back. */
  size_t before = mda_RecordMemoryHeld();
  for (int i = 0; i < n; i += 2) ASSERT_EQ(mda_DeleteEntity(0, p[i]), 0);
  EXPECT_LT(mda_RecordMemoryHeld(), before);
  ASSERT_EQ(mda_DeleteModel(0, m), 0);
  EXPECT_EQ(mda_RecordMemoryHeld(), 0u);
}

/* Where a record's stored form goes as it changes size and the budget
** changes: a record that outgrows its held room and the budget moves to
** the block file, and one in the block file stays there. */
TEST_F(MdaStored, AHeldRecordThatOutgrowsTheBudgetMovesToTheBlockFile) {
  int m = NewModel();
  struct Step {
    uint32_t size;   /* bytes of the record's data block */
    size_t budget;
    bool held;       /* where the stored form is afterwards */
  } steps[] = {
      {200, 4096, true},      /* fits */
      {100, 4096, true},      /* shrinks in its room */
      {3000, 4096, true},     /* grows, still within the budget */
      {6000, 4096, false},    /* past the budget: to the block file */
      {100, 1 << 20, false},  /* stays there, whatever the budget */
  };
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_BLOB, &r, &p), 0);
  MDA_SLOT *s = mda__SlotOf(&mda__models[m], (uint32_t)MDA_PTR_NUMBER(p));
  for (const Step &st : steps) {
    mda_SetRecordMemory(st.budget);
    BlobRec *b = (BlobRec *)r;
    if (b->data) ASSERT_EQ(mda_ReallocMemory(0, b, b->data, st.size, &b->data), 0);
    else ASSERT_EQ(mda_AllocMemory(0, b, st.size, &b->data), 0);
    for (uint32_t i = 0; i < st.size; i++) b->data[i] = (uint8_t)(i * 7 + st.size);
    ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
    EXPECT_EQ((s->flags & MDA_SLOT_HELD) != 0, st.held) << st.size;
    EXPECT_LE(mda_RecordMemoryHeld(), st.budget) << st.size;
    EXPECT_EQ(mda_RecordMemoryHeld() != 0, st.held) << st.size;
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, &r), 0);
    const uint8_t *d = ((BlobRec *)r)->data;
    for (uint32_t i = 0; i < st.size; i++) ASSERT_EQ(d[i], (uint8_t)(i * 7 + st.size)) << i;
  }
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_DELETE, p), 0);
  EXPECT_EQ(mda_RecordMemoryHeld(), 0u);
}

/* A damaged held form fails the lock with a message, never a crash. */
TEST_F(MdaStored, ADamagedHeldFormFailsTheLockCleanly) {
  int m = NewModel(T_HELD);
  struct Case {
    const char *what;
    void (*damage)(uint8_t *data, uint32_t *capacity, uint32_t *size);
  } cases[] = {
      {"fewer bytes held than the map names",
       [](uint8_t *, uint32_t *capacity, uint32_t *) { *capacity = 12; }},
      {"the chain's size word left out",
       [](uint8_t *d, uint32_t *, uint32_t *) { d[0] &= 0xFE; }},
      {"chain longer than its blocks",
       [](uint8_t *, uint32_t *, uint32_t *size) { *size += 64; }},
  };
  for (const Case &c : cases) {
    void *r;
    MDA_PTR p;
    MDA_SLOT *s = stored_blob(m, &p);
    ASSERT_TRUE(s->flags & MDA_SLOT_HELD);
    uint32_t *head = (uint32_t *)s->stored;  /* capacity, size, data */
    const uint32_t capacity = head[0], size = head[1];
    c.damage((uint8_t *)(head + 2), &head[0], &head[1]);
    EXPECT_NE(mda_LockEntity(0, p, &r), 0) << c.what;
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(MDA_LOCKS(s->flags), 0u);
    head[0] = capacity;  /* so that the budget gets back what it lent */
    head[1] = size;
    EXPECT_EQ(mda_DeleteEntity(0, p), 0);
  }
  EXPECT_EQ(mda_RecordMemoryHeld(), 0u);
  msg_DiscardPending();
}

/* The budget comes from its setting at start; a value that is not a plain
** count of megabytes leaves the default. */
TEST_F(MdaStored, TheBudgetSettingIsReadAtStart) {
  struct Case {
    const char *value;
    size_t bytes;
  } cases[] = {
      {"0", 0},
      {"3", (size_t)3 << 20},
      {"1024", (size_t)1024 << 20},
      {"", (size_t)MDA_RECORD_MEMORY_DEFAULT << 20},
      {"12MB", (size_t)MDA_RECORD_MEMORY_DEFAULT << 20},
      {"-5", (size_t)MDA_RECORD_MEMORY_DEFAULT << 20},
      {nullptr, (size_t)MDA_RECORD_MEMORY_DEFAULT << 20},
  };
  for (const Case &c : cases) {
    if (c.value) setenv(MDA_RECORD_MEMORY_SETTING, c.value, 1);
    else unsetenv(MDA_RECORD_MEMORY_SETTING);
    mda_Init(0);
    EXPECT_EQ(mda_SetRecordMemory(0), c.bytes) << (c.value ? c.value : "(unset)");
  }
  unsetenv(MDA_RECORD_MEMORY_SETTING);
}

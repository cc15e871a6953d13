/*
** Models, pointers, number allocation, entity lists and pointer maps.
*/
#include <vector>

#include "mda_fixture.h"

// A pointer packs the model into the bits above the low 27 and the entity number into those 27.
// The number splits again into block (number / 2048) and slot (number % 2048). For model 1 and
// number 2048 the value is 0x08000000 + 0x800, which gives block 1, slot 0. The largest number,
// 0x07FFFFFF, lands in block 65535, slot 2047.
TEST(MdaPtr, EncodingAtTheBitEdges) {
  struct Case {
    int model;
    uint32_t number;
    MDA_PTR ptr;
    int block, slot;
  } cases[] = {
      {1, 1, 0x08000001u, 0, 1},
      {1, 2047, 0x080007FFu, 0, 2047},
      {1, 2048, 0x08000800u, 1, 0},
      {16, 0x07FFFFFFu, 0x87FFFFFFu, 65535, 2047},
      {31, 0, 0xF8000000u, 0, 0},
      {0, 5, 0x00000005u, 0, 5},
  };
  for (const Case &c : cases) {
    MDA_PTR p = MDA_MAKE_PTR(c.model, c.number);
    EXPECT_EQ(p, c.ptr);
    EXPECT_EQ(MDA_PTR_MODEL(p), c.model);
    EXPECT_EQ((uint32_t)MDA_PTR_NUMBER(p), c.number);
    EXPECT_EQ(MDA_PTR_BLOCK(p), c.block);
    EXPECT_EQ(MDA_PTR_SLOT(p), c.slot);
  }
  // Null is decided by the number alone: model 31 with number 0 is a nonzero value but still
  // counts as null.
  EXPECT_TRUE(MDA_PTR_IS_NULL(0xF8000000u));
}

using MdaModel = MdaTest;

// Each entry point that takes a pointer or a model number must refuse a bad one with an error
// code. The bad values sit just outside each limit: model 0, model 17 behind a table of sixteen,
// an unused model, and a number that was never handed out.
TEST_F(MdaModel, InvalidPointersNeverIndexPastTheTable) {
  int m = NewModel();
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, m, T_PLAIN, &r, &p), 0);
  ASSERT_EQ(mda_UnlockEntity(1, p), 0);
  MDA_PTR bad[] = {
      0,                                  /* null */
      MDA_MAKE_PTR(0, 1),                 /* no model */
      MDA_MAKE_PTR(17, 1),                /* past the table */
      MDA_MAKE_PTR(31, 1),
      MDA_MAKE_PTR(m + 1, 1),             /* model not in use */
      MDA_MAKE_PTR(m, 2),                 /* number not handed out */
      MDA_MAKE_PTR(m, 0x07FFFFFF),
  };
  for (MDA_PTR b : bad) {
    SCOPED_TRACE(b);
    EXPECT_EQ(mda_IsValidPtr(b), 0);
    EXPECT_EQ(mda_LockEntity(0, b, &r), MDA_INVALID_PTR);
    // A failed lock also clears the record pointer, so a caller is not left holding the record of
    // an earlier lock.
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(mda_UnlockEntity(0, b), MDA_INVALID_PTR);
    EXPECT_EQ(mda_DeleteEntity(0, b), MDA_INVALID_PTR);
    EXPECT_EQ(mda_MarkModified(0, b), MDA_INVALID_PTR);
  }
  // The real pointer must have survived the refused unlocks and deletes. This is checked before
  // the next loop, which passes p as an output argument.
  EXPECT_EQ(mda_IsValidPtr(p), 1);
  int bad_models[] = {0, -1, 17, 100, m + 1};
  MDA_MODEL_INFO info;
  for (int bm : bad_models) {
    EXPECT_EQ(mda_DeleteModel(0, bm), MDA_INVALID_MODEL);
    EXPECT_EQ(mda_GetModelInfo(bm, &info), MDA_INVALID_MODEL);
    EXPECT_EQ(mda_CreateEntity(0, bm, T_PLAIN, &r, &p), MDA_INVALID_MODEL);
    EXPECT_EQ(mda_ForEachEntity(0, bm, [](MDA_PTR) { return 0; }),
              MDA_INVALID_MODEL);
  }
}

TEST_F(MdaModel, SixteenModelsThenNoMore) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  int m = 0;
  // Creating a model without a ddf fails and uses up no model number, since the first success
  // below still gets 1.
  EXPECT_EQ(mda_CreateModel(2, &o, &m), MDA_NO_DDF);
  o.ddf = test_Ddf();
  for (int i = 1; i <= 16; i++) {
    ASSERT_EQ(mda_CreateModel(2, &o, &m), 0);
    EXPECT_EQ(m, i);
  }
  EXPECT_EQ(mda_CreateModel(2, &o, &m), MDA_NO_MORE_MODEL);
  // With all sixteen in use, deleting 7 leaves one free place, so the next model has to take
  // number 7 again.
  EXPECT_EQ(mda_DeleteModel(0, 7), 0);
  ASSERT_EQ(mda_CreateModel(2, &o, &m), 0);
  EXPECT_EQ(m, 7);
}

// Hooks are plain function pointers and cannot capture, so the count lives at file level and the
// test resets it before use.
static int activations;
static MSG_ID count_activate(int) {
  activations++;
  return 0;
}

static std::vector<int> deleted;
TEST_F(MdaModel, CleanupDeletesEveryModelInOrder) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = test_Ddf();
  o.delete_hook = [](int, int model) -> MSG_ID {
    deleted.push_back(model);
    return 0;
  };
  int m;
  for (int i = 0; i < 3; i++) ASSERT_EQ(mda_CreateModel(0, &o, &m), 0);
  ASSERT_EQ(mda_DeleteModel(0, 2), 0);
  // Drop what the hook recorded for the explicit delete of model 2, so that the list holds the
  // cleanup's deletions alone: 1, then 3.
  deleted.clear();
  EXPECT_EQ(mda_Cleanup(), 0);
  EXPECT_EQ(deleted, (std::vector<int>{1, 3}));
  EXPECT_EQ(mda_GetCurrentModel(), 0);
}

TEST_F(MdaModel, CurrentModelAndHooks) {
  int a = NewModel();
  EXPECT_EQ(mda_GetCurrentModel(), a);
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = test_Ddf();
  o.activate_hook = count_activate;
  activations = 0;
  int b = 0;
  ASSERT_EQ(mda_CreateModel(MDA_CREATE_KEEP_CURRENT, &o, &b), 0);
  // The activate hook runs once during creation even though the flag leaves model a current
  // afterwards.
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(mda_GetCurrentModel(), a);
  EXPECT_EQ(mda_SetCurrentModel(b), 0);
  EXPECT_EQ(activations, 2);
  EXPECT_EQ(mda_SetCurrentModel(b), 0); /* already current: no hook */
  EXPECT_EQ(activations, 2);
  EXPECT_EQ(mda_DeleteModel(0, b), 0);
  // Deleting the current model leaves no current model (0); it does not fall back to a.
  EXPECT_EQ(mda_GetCurrentModel(), 0);

  MDA_MODEL_INFO info;
  ASSERT_EQ(mda_GetModelInfo(a, &info), 0);
  EXPECT_STREQ(info.ddf_name, "test");
  EXPECT_EQ(info.ddf_version, 201);
  EXPECT_EQ(info.entity_count, 0);
}

TEST_F(MdaModel, NamedValues) {
  int m = NewModel();
  MDA_NAMED_VALUE *v = mda_SetNamedValue(m, "ZERO_TOL", 1, 2);
  ASSERT_NE(v, nullptr);
  // Setting a known name overwrites the value in place and returns the same address, so a pointer
  // obtained earlier shows the new value.
  EXPECT_EQ(mda_SetNamedValue(m, "ZERO_TOL", 3, 4), v); /* overwritten */
  EXPECT_EQ(v->value[0], 3u);
  EXPECT_EQ(mda_GetNamedValue(m, "ZERO_TOL"), v);
  // This name has 32 characters and is refused with a null result, as is the unknown model below.
  EXPECT_EQ(mda_SetNamedValue(m, "a_name_of_thirty_two_characters_", 0, 0),
            nullptr);
  EXPECT_EQ(mda_SetNamedValue(99, "x", 0, 0), nullptr);
}

TEST_F(MdaModel, NumbersStartAtOneAndAreReusedLastFreedFirst) {
  int m = NewModel();
  std::vector<MDA_PTR> p(6);
  void *r;
  for (int i = 1; i <= 5; i++) {
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m, T_PLAIN, &r, &p[i]), 0);
    EXPECT_EQ(MDA_PTR_NUMBER(p[i]), i);
    EXPECT_EQ(MDA_PTR_MODEL(p[i]), m);
  }
  ASSERT_EQ(mda_DeleteEntity(0, p[2]), 0);
  ASSERT_EQ(mda_DeleteEntity(0, p[4]), 0);
  EXPECT_EQ(mda_IsValidPtr(p[2]), 0);
  MDA_PTR q;
  // Freed numbers come back last in, first out: 2 and then 4 were deleted, so 4 is reused first,
  // then 2. Only then does a fresh number, 6, follow. The live count is 5 - 2 + 3 = 6.
  int expect[] = {4, 2, 6};
  for (int e : expect) {
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m, T_PLAIN, &r, &q), 0);
    EXPECT_EQ(MDA_PTR_NUMBER(q), e);
  }
  MDA_MODEL_INFO info;
  mda_GetModelInfo(m, &info);
  EXPECT_EQ(info.entity_count, 6);
}

// Pointer slots come in blocks of 2048, and the block table starts with 1024 entries. last_slot is
// the highest slot of the blocks allocated so far, not the highest number in use: reaching number
// 2048 needs a second block and moves it from 2047 to 4095. Number 1024 * 2048 falls in block
// 1024, one past the first table, so the table doubles to 2048 entries.
TEST_F(MdaModel, PointerBlocksAndTheBlockTableGrow) {
  int m = NewModel(MDA_CREATE_IN_MEMORY);
  MDA_MODEL *mm = &mda__models[m];
  struct Step {
    uint32_t upto;       /* reserve until this number is handed out */
    int32_t last_slot;
    uint32_t table;
  } steps[] = {
      {2047, 2047, 1024},
      {2048, 4095, 1024},             /* the 2049th pointer: second block */
      {1024u * 2048 - 1, 1024 * 2048 - 1, 1024},
      {1024u * 2048, 1025 * 2048 - 1, 2048}, /* the table doubles */
  };
  MDA_PTR p = 0;
  // p carries over from step to step, so each step goes on reserving where the last one stopped.
  for (const Step &s : steps) {
    while ((uint32_t)MDA_PTR_NUMBER(p) < s.upto)
      ASSERT_EQ(mda_ReservePointer(0, m, &p), 0);
    EXPECT_EQ(mm->last_slot, s.last_slot) << s.upto;
    EXPECT_EQ(mm->block_table_size, s.table) << s.upto;
  }
  /* A reserved number takes a record with the "as it is" flag once. */
  void *r;
  ASSERT_EQ(mda_CreateEntity(MDA_USE_RESERVED, m, T_PLAIN, &r, &p), 0);
  EXPECT_EQ((uint32_t)MDA_PTR_NUMBER(p), 1024u * 2048);
  ASSERT_EQ(mda_UnlockEntity(1, p), 0);
  EXPECT_EQ(mda_CreateEntity(MDA_USE_RESERVED, m, T_PLAIN, &r, &p),
            MDA_PTR_ALREADY_CREATED);
}

// Both ways of filling a reserved number must apply the same rules: a live number is already
// created, while a number never reserved or a pointer naming another model is invalid.
TEST_F(MdaModel, ReservedPointerRulesForBothCreators) {
  int m = NewModel();
  MDA_PTR live, res, other;
  void *r;
  ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m, T_PLAIN, &r, &live), 0);
  ASSERT_EQ(mda_ReservePointer(0, m, &res), 0);
  other = MDA_MAKE_PTR(m, 999);
  struct Case {
    MDA_PTR ptr;
    MSG_ID expect;
  } cases[] = {{live, MDA_PTR_ALREADY_CREATED},
               {other, MDA_INVALID_PTR},
               {MDA_MAKE_PTR(m + 1, MDA_PTR_NUMBER(res)), MDA_INVALID_PTR}};
  for (const Case &c : cases) {
    MDA_PTR p = c.ptr;
    EXPECT_EQ(mda_CreateEntity(MDA_USE_RESERVED, m, T_PLAIN, &r, &p), c.expect);
    ASSERT_EQ(mda_NewRecord(0, m, T_PLAIN, &r), 0);
    // The pointer is an in/out argument, so it is set again from the case before the second
    // creator sees it.
    p = c.ptr;
    EXPECT_EQ(mda_CreatePointer(MDA_USE_RESERVED, r, &p), c.expect);
    // A refused mda_CreatePointer leaves the record with the caller, who must free it.
    mda_FreeMemory(0, r);
  }
  /* The live entity is untouched. */
  ASSERT_EQ(mda_LockEntity(0, live, &r), 0);
  EXPECT_EQ(((MDA_ENTITY_HEADER *)r)->self, live);
  ASSERT_EQ(mda_UnlockEntity(0, live), 0);
  /* A reserved slot is neither valid nor walked, and filled once. */
  EXPECT_EQ(mda_IsValidPtr(res), 0);
  // The refused attempts above must not have used up the reservation, so filling it now succeeds
  // and keeps the same number.
  ASSERT_EQ(mda_NewRecord(0, m, T_PLAIN, &r), 0);
  MDA_PTR p = res;
  ASSERT_EQ(mda_CreatePointer(MDA_USE_RESERVED, r, &p), 0);
  EXPECT_EQ(p, res);
  EXPECT_EQ(mda_IsValidPtr(res), 1);
}

static std::vector<MDA_PTR> walked;
// Deleted numbers 2 and 5 are skipped in both directions; flag 1 walks from the highest number
// down.
TEST_F(MdaModel, ForEachEntityVisitsLiveNumbersBothWays) {
  int m = NewModel();
  MDA_PTR p[7];
  void *r;
  for (int i = 1; i <= 6; i++)
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m, T_PLAIN, &r, &p[i]), 0);
  mda_DeleteEntity(0, p[2]);
  mda_DeleteEntity(0, p[5]);
  struct Case {
    int flags;
    std::vector<int> numbers;
  } cases[] = {{0, {1, 3, 4, 6}}, {1, {6, 4, 3, 1}}};
  for (const Case &c : cases) {
    walked.clear();
    EXPECT_EQ(mda_ForEachEntity(c.flags, m, [](MDA_PTR q) {
                walked.push_back(q);
                return 0;
              }),
              0);
    std::vector<int> got;
    for (MDA_PTR q : walked) got.push_back(MDA_PTR_NUMBER(q));
    EXPECT_EQ(got, c.numbers);
  }
  walked.clear();
  // A nonzero return from the callback ends the walk after that entity, and the caller gets
  // MDA_WALK_STOPPED instead of the callback's own value.
  EXPECT_EQ(mda_ForEachEntity(0, m, [](MDA_PTR q) {
              walked.push_back(q);
              return walked.size() == 3 ? 1 : 0;
            }),
            MDA_WALK_STOPPED);
  EXPECT_EQ(walked.size(), 3u);
}

// The map is keyed by the entity number and ignores the model: values are stored under model 5 and
// read back under model 1. The high half of each value is set too, so a store that kept only 32
// bits would fail.
TEST(MdaPtrMap, ValuesByNumberAcrossPagesAndGrowth) {
  MDA_PTRMAP *map;
  ASSERT_EQ(mda__CreatePtrMap(MDA_PTRMAP_ZERO, 8, &map), 0);
  uint32_t numbers[] = {1, 2047, 2048, 1024u * 2048 + 5, 0x07FFFFFF};
  for (uint32_t n : numbers) {
    uint64_t v = 0;
    ASSERT_EQ(mda__PtrMapGet(map, MDA_MAKE_PTR(3, n), &v), 0);
    EXPECT_EQ(v, 0u) << n;
    v = 0x1234567800000000ull + n;
    ASSERT_EQ(mda__PtrMapPut(map, MDA_MAKE_PTR(5, n), &v), 0);
  }
  for (uint32_t n : numbers) {
    uint64_t v;
    ASSERT_EQ(mda__PtrMapGet(map, MDA_MAKE_PTR(1, n), &v), 0);
    EXPECT_EQ(v, 0x1234567800000000ull + n);
  }
  // The highest number, 0x07FFFFFF, belongs to block 65535, so the capacity has grown from 8 to
  // 65536.
  EXPECT_EQ(map->capacity, 65536u);
  EXPECT_EQ(mda__FreePtrMap(map), 0);
  EXPECT_EQ(mda__FreePtrMap(nullptr), MDA_NULL_MEMPTR);
}

TEST(MdaEntityList, ChainsWalksAndRefusals) {
  MDA_ENTLIST *l;
  ASSERT_EQ(mda_CreateEntityList(0, 2, &l), 0);
  MDA_PTR a = MDA_MAKE_PTR(1, 1), b = MDA_MAKE_PTR(1, 2),
          c = MDA_MAKE_PTR(1, 3), d = MDA_MAKE_PTR(1, 4);
  /* The only entity of a chain is still a duplicate. */
  ASSERT_EQ(mda_AddToEntityList(l, 0, a), 0);
  EXPECT_EQ(mda_AddToEntityList(l, 0, a), MDA_DUPLICATE_ENTLIST_ENTRY);
  // The duplicate check covers the whole list: an entity on chain 0 cannot be added to chain 1
  // either.
  EXPECT_EQ(mda_AddToEntityList(l, 1, a), MDA_DUPLICATE_ENTLIST_ENTRY);
  EXPECT_EQ(l->count[0], 1);
  ASSERT_EQ(mda_AddToEntityList(l, 0, b), 0);
  ASSERT_EQ(mda_AddToEntityList(l, 0, c), 0);
  EXPECT_EQ(mda_AddToEntityList(l, 0, b), MDA_DUPLICATE_ENTLIST_ENTRY);
  /* Removing what is not on the chain is refused and changes nothing. */
  EXPECT_EQ(mda_RemoveFromEntityList(l, 0, d), MDA_INVALID_ARG);
  EXPECT_EQ(mda_RemoveFromEntityList(l, 1, b), 0); /* empty chain: nothing */
  ASSERT_EQ(mda_AddToEntityList(l, 1, d), 0);
  // Chain 1 now holds d, so asking it to remove b is an error, although b is on chain 0. While the
  // chain was empty the same call returned 0.
  EXPECT_EQ(mda_RemoveFromEntityList(l, 1, b), MDA_INVALID_ARG);
  EXPECT_EQ(l->count[0], 3);
  EXPECT_EQ(l->count[1], 1);

  // Collects from the cursor to the end of a chain. A walk does not rewind the cursor, so callers
  // set it to the head for a full pass. The extra call checks that the end is reported again, with
  // a null pointer.
  auto walk = [&](int type) {
    std::vector<MDA_PTR> out;
    MDA_PTR p;
    while (mda_NextEntity(l, type, &p) == 0) out.push_back(p);
    EXPECT_EQ(mda_NextEntity(l, type, &p), MDA_END_OF_LIST);
    EXPECT_EQ(p, 0u);
    return out;
  };
  l->cursor[0] = l->head[0];
  EXPECT_EQ(walk(0), (std::vector<MDA_PTR>{a, b, c}));
  /* Removing the entity at the cursor lets the walk go on. */
  l->cursor[0] = l->head[0];
  MDA_PTR p;
  ASSERT_EQ(mda_NextEntity(l, 0, &p), 0);
  EXPECT_EQ(p, a);
  ASSERT_EQ(mda_RemoveFromEntityList(l, 0, b), 0);
  // After a was returned the cursor stood at b. Removing b has to move it on to c, or the walk
  // would continue from an entity no longer on the chain.
  EXPECT_EQ(walk(0), (std::vector<MDA_PTR>{c}));
  /* Removing the tail keeps the chain's ends right. */
  ASSERT_EQ(mda_RemoveFromEntityList(l, 0, c), 0);
  // With b and c gone, a is both head and tail, so nothing stands before the tail.
  EXPECT_EQ(l->tail[0], a);
  EXPECT_EQ(l->before_tail[0], 0u);
  ASSERT_EQ(mda_AddToEntityList(l, 0, b), 0);
  ASSERT_EQ(mda_AddToEntityList(l, 0, c), 0);
  // Adding b and c again must rebuild the bookkeeping at the end: c is the tail and b stands
  // before it. The full walk below proves the links as well.
  EXPECT_EQ(l->before_tail[0], b);
  l->cursor[0] = l->head[0];
  EXPECT_EQ(walk(0), (std::vector<MDA_PTR>{a, b, c}));
  EXPECT_EQ(mda__FreeEntityList(l), 0);
}

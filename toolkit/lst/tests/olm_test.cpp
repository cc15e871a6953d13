// Ordered lists, list stacks and the byte helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolkit/lst/lst_int.h"

namespace {

// Runs the list functions against a fresh list of ints for each test, with two nodes per block so
// that short lists already need refills. Tables of cases drive most checks: Fill builds a list,
// the call under test runs, then Current and Items compare the outcome. Items walks the list and
// so moves the current element to the last one, which is why Current has to be checked first.
// Later tests cover list stacks, the byte helpers and forced allocation failures.
struct Olm : ::testing::Test {
  OLM_LIST *l = nullptr;
  void SetUp() override {
    msg_Init();
    l = olm_Create(0, sizeof(int), 2, nullptr);
  }
  void TearDown() override {
    olm_Delete(0, l);
    msg_Shutdown();
  }
  void Fill(std::initializer_list<int> v) {
    for (int x : v)
      olm_Add(0, l, OLM_LAST, &x);
  }
  std::vector<int> Items() {
    std::vector<int> v;
    // Drops any unfinished walk, so that the loop starts at the first element.
    l->walk = 0;
    while (const int *e = (const int *)olm_Next(0, l))
      v.push_back(*e);
    return v;
  }
  // -999 stands for no current element; the test data does not use it as a value.
  int Current() { return l->current ? *(int *)olm_GetAt(0, l, OLM_CURRENT) : -999; }
};

TEST_F(Olm, AddAtEachPosition) {
  struct Case {
    std::vector<int> before;
    int current;       // 1-based index made current first; 0 none
    int32_t position;
    std::vector<int> after;  // empty: the add fails with OLM 4
  };
  // The last row passes position 3 to an empty list, which succeeds, while the same position fails
  // on a list of two.
  const Case cases[] = {
      {{}, 0, OLM_CURRENT, {9}},
      {{1, 2}, 0, OLM_FIRST, {9, 1, 2}},
      {{1, 2}, 0, OLM_LAST, {1, 2, 9}},
      {{1, 2, 3}, 2, OLM_CURRENT, {1, 9, 2, 3}},
      {{1, 2}, 0, 3, {}},
      {{1, 2, 3}, 0, 3, {1, 2, 9, 3}},
      {{1, 2, 3}, 0, 1, {9, 1, 2, 3}},
      {{}, 0, 3, {9}},
  };
  for (const Case &c : cases) {
    olm_Clear(0, l);
    for (int x : c.before)
      olm_Add(0, l, OLM_LAST, &x);
    // Each olm_Add makes its element current, so the rows with no current element must clear the
    // field by hand.
    if (c.current)
      olm_GetAt(0, l, c.current);
    else
      l->current = nullptr;
    int nine = 9;
    // Clears the status left by earlier calls, so that an OLM_RANGE seen below comes from this
    // add.
    msg_SetLastStatus(0, 0, 0);
    int *e = (int *)olm_Add(0, l, c.position, &nine);
    if (c.after.empty()) {
      EXPECT_EQ(e, nullptr);
      EXPECT_EQ(msg_LastStatus.id, OLM_RANGE);
      EXPECT_EQ(Items(), c.before);
    } else {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(Current(), 9);
      EXPECT_EQ(Items(), c.after);
    }
  }
}

TEST_F(Olm, AddWithoutElementGivesZeroedSlotToFill) {
  int *e = (int *)olm_Add(0, l, OLM_LAST, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(*e, 0);
  *e = 42;
  // The write through the returned address shows up in the walk, since it points to the list's own
  // slot.
  EXPECT_EQ(Items(), std::vector<int>{42});
}

TEST_F(Olm, RemoveMovesTheCurrentElement) {
  struct Case {
    int current;
    int32_t position;
    int want_current;
  };
  const Case cases[] = {
      {3, OLM_LAST, 2},     // the current last: the new last
      {2, OLM_CURRENT, 3},  // the current middle: the next
      {1, OLM_LAST, 1},     // another one: current stays
  };
  for (const Case &c : cases) {
    olm_Clear(0, l);
    Fill({1, 2, 3});
    // Fill leaves 3 as the current element, so each row picks its own.
    olm_GetAt(0, l, c.current);
    EXPECT_EQ(olm_RemoveAt(0, l, c.position), 0);
    EXPECT_EQ(Current(), c.want_current);
    EXPECT_EQ(l->count, 2);
  }
  olm_Clear(0, l);
  // With the list empty there is no first node, and removal reports a range error where olm_GetAt
  // would stay silent.
  EXPECT_EQ(olm_RemoveAt(0, l, OLM_FIRST), OLM_RANGE);
}

TEST_F(Olm, WalkEmptyListEndsAtOnceAndAgain) {
  EXPECT_EQ(olm_Next(0, l), nullptr);
  // The first call left the walk at 0, so this one starts anew and ends the same way.
  EXPECT_EQ(olm_Next(0, l), nullptr);
  Fill({4, 5});
  EXPECT_EQ(Items(), (std::vector<int>{4, 5}));
  EXPECT_EQ(Items(), (std::vector<int>{4, 5}));  // the walk restarts
}

TEST_F(Olm, NodesAreReusedFromTheFreeChain) {
  for (int round = 0; round < 3; round++) {
    Fill({1, 2, 3, 4, 5});
    olm_Clear(0, l);
  }
  int blocks = 0;
  for (OLM_BLOCK *b = l->blocks; b; b = b->next)
    blocks++;
  // The block from olm_Create plus two refills give six nodes in the first round, and later rounds
  // refill nothing. Without reuse, 15 nodes would take eight blocks.
  EXPECT_EQ(blocks, 3);  // five nodes, two per block
}

TEST_F(Olm, BadCreationAndNullListFail) {
  EXPECT_EQ(olm_Create(0, 0, 5, nullptr), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OLM_BADCREATE);
  EXPECT_EQ(olm_Create(0, 4, 0, nullptr), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OLM_BADCREATE);
  // The list is checked before anything else, so the null element plays no part.
  EXPECT_EQ(olm_Add(0, nullptr, OLM_LAST, nullptr), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OLM_NULL);
}

TEST_F(Olm, StackStartsWithItsFirstElement) {
  double first[2] = {1.5, 2.5};
  OLM_STACKDESC desc = {0, sizeof first, 1, first};
  OLM_LIST *s = olm_CreateStack(0, &desc);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->count, 1);
  EXPECT_EQ(s->grow, 10);
  EXPECT_EQ(memcmp(olm_GetAt(0, s, OLM_FIRST), first, sizeof first), 0);
  // The user data is the stack's own copy of the description, which olm_DeleteStack frees.
  EXPECT_EQ(((OLM_STACKDESC *)s->user)->size, (int32_t)sizeof first);
  EXPECT_EQ(olm_DeleteStack(0, s), 0);

  struct Case {
    OLM_STACKDESC desc;
    MSG_ID want;
  };
  // Depth and first element are checked before the size, so the third row needs both valid to
  // reach LSK_BADSIZE.
  const Case bad[] = {
      {{0, 8, 0, first}, LSK_INCOMPLETE},
      {{0, 8, 1, nullptr}, LSK_INCOMPLETE},
      {{0, 0, 1, first}, LSK_BADSIZE},
  };
  for (const Case &c : bad) {
    EXPECT_EQ(olm_CreateStack(0, &c.desc), nullptr);
    EXPECT_EQ(msg_LastStatus.id, c.want);
  }
  EXPECT_EQ(olm_CreateStack(0, nullptr), nullptr);
  EXPECT_EQ(msg_LastStatus.id, LSK_INCOMPLETE);
}

TEST(Mem, MoveBothDirectionsAndFill) {
  struct Case {
    int64_t count;
    int src, dst;
    std::vector<unsigned char> want;
  };
  // In the third row byte 0 is copied to 1, then the new byte 1 to 2, and so on, so the first
  // value spreads. In the fifth row the areas only touch (0 + 3 <= 3), so the direction makes no
  // difference.
  const Case cases[] = {
      {-4, 0, 1, {0, 0, 1, 2, 3, 5}},  // backward: safe upward overlap
      {4, 1, 0, {1, 2, 3, 4, 4, 5}},   // forward: safe downward overlap
      {4, 0, 1, {0, 0, 0, 0, 0, 5}},   // forward upward repeats the first
      {-4, 1, 0, {4, 4, 4, 4, 4, 5}},  // backward downward repeats the last
      {-3, 3, 0, {3, 4, 5, 3, 4, 5}},  // apart
      {0, 0, 1, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case &c : cases) {
    // Rebuilt for each row, because a move changes the bytes in place.
    unsigned char b[6] = {0, 1, 2, 3, 4, 5};
    mem_Move(c.count, b + c.src, b + c.dst);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 6), c.want) << c.count;
  }
  unsigned char f[4] = {1, 1, 1, 1};
  mem_Fill(3, 0xAB, f);
  EXPECT_EQ(std::vector<unsigned char>(f, f + 4),
            (std::vector<unsigned char>{0xAB, 0xAB, 0xAB, 1}));
  // Zero and negative counts write nothing, so the earlier 0xAB remains.
  mem_Fill(0, 0, f);
  mem_Fill(-2, 0, f);
  EXPECT_EQ(f[0], 0xAB);
}

}  // namespace

namespace {

// The handler is a plain function with no context argument, so what it records must live outside
// the test.
std::vector<std::pair<MSG_ID, MSG_ID>> g_raised;
void Raised(MSG_ID id, MSG_ID msg) { g_raised.push_back({id, msg}); }

TEST_F(Olm, FailedRefillLeavesTheListAsItWas) {
  msg_SetHandler(EXC_MEMORY, Raised);
  g_raised.clear();
  Fill({1, 2});  // one block of two, now full
  // Moves current off the last element, so that the check below can tell whether the failed add
  // touched it.
  olm_GetAt(0, l, 1);
  int x = 3;
  // Only the next allocation fails: the counter drops to 0 with it, and the later add succeeds
  // without a reset.
  lst__FailIn = 1;
  EXPECT_EQ(olm_Add(0, l, OLM_LAST, &x), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OLM_NOMEM);
  EXPECT_EQ(g_raised, (std::vector<std::pair<MSG_ID, MSG_ID>>{{EXC_MEMORY, OLM_NOMEM}}));
  EXPECT_EQ(l->count, 2);
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(Items(), (std::vector<int>{1, 2}));
  EXPECT_NE(olm_Add(0, l, OLM_LAST, &x), nullptr);  // and it recovers
  EXPECT_EQ(Items(), (std::vector<int>{1, 2, 3}));

  struct Case {
    int fail_in;
    MSG_ID want;
  };
  double first = 1.0;
  OLM_STACKDESC desc = {0, sizeof first, 1, &first};
  // The allocations come in this order: description copy, list, first block. Only the first is
  // reported by olm_CreateStack itself, the other two by olm_Create.
  for (const Case &c : {Case{1, LSK_NOMEM}, Case{2, OLM_NOMEM}, Case{3, OLM_NOMEM}}) {
    lst__FailIn = c.fail_in;
    EXPECT_EQ(olm_CreateStack(0, &desc), nullptr) << c.fail_in;
    EXPECT_EQ(msg_LastStatus.id, c.want) << c.fail_in;
  }
  // The counter is global, so a failure still pending would hit a later test.
  lst__FailIn = 0;
}

}  // namespace

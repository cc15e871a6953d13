// Ordered trees: AVL balance under insertion and removal, walk order,
// find/insert/remove semantics and their failure messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "toolkit/lst/lst_int.h"

namespace {

// Exercises the ordered tree through its public calls, and also reads its count, root and balance
// words directly. Each test gets a fresh message system from the fixture, builds a tree that
// compares elements by their leading bytes, and deletes it at the end. The position of a walk
// lives in the tree, so a walk has to reach null before the next one begins at the first element
// again. Failures are checked both by return value and by the id left in msg_LastStatus.
struct Otm : ::testing::Test {
  void SetUp() override { msg_Init(); }
  void TearDown() override { msg_Shutdown(); }
};

// Copies the elements out until otm_Next gives null. Running to the end matters: a walk left half
// way would be continued by the next caller.
std::vector<int> Walk(OTM_TREE *t, int32_t flags) {
  std::vector<int> v;
  while (const int *e = (const int *)otm_Next(flags, t))
    v.push_back(*e);
  return v;
}

// Height of a subtree; fails the test when a balance word is wrong or a
// node leans by more than one.
int CheckedHeight(const OTM_NODE *n) {
  // An absent child has height 0, so a leaf comes out as 1 with balance 0.
  if (!n)
    return 0;
  // Heights are recomputed from the links, children first, so the stored balance words are checked
  // against the real shape.
  int l = CheckedHeight(n->left), r = CheckedHeight(n->right);
  // Balance is right height minus left: a node with only a right leaf holds 1, with only a left
  // leaf -1.
  EXPECT_EQ(n->balance, r - l);
  EXPECT_LE(std::abs(r - l), 1);
  return 1 + std::max(l, r);
}

TEST_F(Otm, AscendingInsertStaysBalancedAndWalksBothWays) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  std::vector<int> up;
  // Rising keys are the hardest case for a tree without rotations, which would become a chain 1000
  // deep.
  for (int i = 1; i <= 1000; i++) {
    otm_InsertFind(0, t, &i);
    up.push_back(i);
  }
  EXPECT_EQ(t->count, 1000);
  // An AVL tree of height 15 needs at least 1596 nodes and one of height 14 needs 986, so 1000
  // elements reach 14 at most; the bound leaves one level to spare.
  EXPECT_LE(CheckedHeight(t->root), 15);
  EXPECT_EQ(Walk(t, 0), up);
  std::reverse(up.begin(), up.end());
  EXPECT_EQ(Walk(t, OTM_DESCENDING), up);
  otm_Delete(0, t);
}

TEST_F(Otm, RandomInsertsAndRemovesMatchASetAndStayBalanced) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  std::set<int> ref;
  // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
  std::mt19937 rng(7);
  for (int step = 0; step < 4000; step++) {
    // Only 500 keys over 4000 steps, so inserts of present keys and removals of absent ones both
    // occur often.
    int k = (int)(rng() % 500);
    if (rng() % 3 == 0) {
      MSG_ID st = otm_Remove(0, t, &k);
      // erase returns how many elements it took out: 1 means the tree must report 0, and 0 means
      // it must report OTM_NOTFOUND.
      EXPECT_EQ(st, ref.erase(k) ? 0 : OTM_NOTFOUND);
    } else {
      otm_InsertFind(0, t, &k);
      ref.insert(k);
    }
    if (step % 97 == 0)
      CheckedHeight(t->root);
  }
  CheckedHeight(t->root);
  EXPECT_EQ(t->count, (int32_t)ref.size());
  EXPECT_EQ(Walk(t, 0), std::vector<int>(ref.begin(), ref.end()));
  otm_Delete(0, t);
}

// Callers may hold element pointers across removals of other keys, so rebalancing has to relink
// nodes and not move element contents.
TEST_F(Otm, ElementsKeepTheirAddressWhenAnotherIsRemoved) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  std::vector<int *> at(64);
  for (int i = 0; i < 64; i++)
    at[i] = (int *)otm_InsertFind(0, t, &i);
  // ASSERT stops here, as the address checks below mean nothing if a removal failed.
  for (int i = 0; i < 64; i += 2)
    ASSERT_EQ(otm_Remove(0, t, &i), 0);
  for (int i = 1; i < 64; i += 2) {
    EXPECT_EQ(otm_Find(0, t, &i), at[i]);
    EXPECT_EQ(*at[i], i);
  }
  otm_Delete(0, t);
}

TEST_F(Otm, InsertFindOfExistingKeyReturnsItUncounted) {
  OTM_TREE *t = otm_Create(0, 2 * sizeof(int), otm_CompareInt32, nullptr);
  // The comparison reads only the first int, so both pairs have key 5; the second int is payload
  // that tells them apart.
  int a[2] = {5, 1}, b[2] = {5, 2};
  int *first = (int *)otm_InsertFind(0, t, a);
  int *again = (int *)otm_InsertFind(0, t, b);
  EXPECT_EQ(first, again);
  // Payload 1 shows that the stored element was handed back and not overwritten by b.
  EXPECT_EQ(again[1], 1);
  EXPECT_EQ(t->count, 1);
  otm_Delete(0, t);
}

TEST_F(Otm, WalkOnEmptyTreeEndsAtOnceAndAgain) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  EXPECT_EQ(otm_Next(0, t), nullptr);
  EXPECT_EQ(otm_Next(0, t), nullptr);
  // A null tree walks as an empty one, and deleting it succeeds.
  EXPECT_EQ(otm_Next(0, nullptr), nullptr);
  EXPECT_EQ(otm_Delete(0, nullptr), 0);
  otm_Delete(0, t);
}

TEST_F(Otm, RemoveEndsTheWalkSoTheNextCallStartsAgain) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  for (int i = 1; i <= 3; i++)
    otm_InsertFind(0, t, &i);
  EXPECT_EQ(*(int *)otm_Next(0, t), 1);
  EXPECT_EQ(*(int *)otm_Next(0, t), 2);
  int two = 2;
  otm_Remove(0, t, &two);
  // The walk had reached 2; without the restart this would give only 3.
  EXPECT_EQ(Walk(t, 0), (std::vector<int>{1, 3}));
  otm_Delete(0, t);
}

TEST_F(Otm, FailuresIssueTheirMessages) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  int k = 9;
  EXPECT_EQ(otm_Create(0, 0, otm_CompareInt32, nullptr), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OTM_BADSIZE);
  EXPECT_EQ(otm_Find(0, t, &k), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OTM_NOTFOUND);
  // Clears the OTM_NOTFOUND left by the find above; otherwise the next check could not tell
  // whether the quiet find issued anything.
  msg_SetLastStatus(0, 0, 0);
  EXPECT_EQ(otm_Find(OTM_QUIET, t, &k), nullptr);
  EXPECT_EQ(msg_LastStatus.id, 0);
  EXPECT_EQ(otm_InsertFind(0, t, nullptr), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OTM_NULL);
  EXPECT_EQ(otm_Remove(0, nullptr, &k), OTM_NULL);
  EXPECT_EQ(msg_LastStatus.level, MSG_ERROR);
  otm_Delete(0, t);
}

TEST_F(Otm, CompareFunctionsOrderTheirFirstField) {
  struct Case {
    OTM_COMPARE cmp;
    const void *a, *b;
    int sign;
  };
  int32_t im = -1, ip = 1;
  // Read as signed, 0xFFFFFFFF would be -1 and sort below 1; the expected sign 1 requires an
  // unsigned comparison.
  uint32_t um = 0xFFFFFFFFu, up = 1;
  double d1 = 0.5, d2 = 0.5, d3 = -2.0;
  const char s1[] = "abc", s2[] = "abd", s3[] = "\xe9";
  Case cases[] = {
      {otm_CompareInt32, &im, &ip, -1}, {otm_CompareInt32, &ip, &ip, 0},
      {otm_CompareUInt32, &um, &up, 1}, {otm_CompareDouble, &d1, &d2, 0},
      {otm_CompareDouble, &d3, &d1, -1}, {otm_CompareString, s1, s2, -1},
      {otm_CompareString, s3, s1, 1},   // bytes compare unsigned
  };
  for (const Case &c : cases) {
    int r = c.cmp(c.a, c.b);
    // Reduces the result to -1, 0 or 1, because only the sign of a comparison counts, not its
    // size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

}  // namespace

namespace {

TEST_F(Otm, FailedInsertLeavesTheTreeAsItWas) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  for (int i = 1; i <= 5; i++)
    otm_InsertFind(0, t, &i);
  for (int fail_in : {1, 2}) {  // the node, then the element
    int k = 9;
    // Set right before the insert, so the countdown hits an allocation of that call. With 2 the
    // node already exists when the element fails, and it must not stay linked.
    lst__FailIn = fail_in;
    EXPECT_EQ(otm_InsertFind(0, t, &k), nullptr);
    EXPECT_EQ(msg_LastStatus.id, OTM_NOMEM);
    EXPECT_EQ(t->count, 5);
    EXPECT_EQ(Walk(t, 0), (std::vector<int>{1, 2, 3, 4, 5}));
    CheckedHeight(t->root);
  }
  lst__FailIn = 1;
  EXPECT_EQ(otm_Create(0, 4, otm_CompareInt32, nullptr), nullptr);
  EXPECT_EQ(msg_LastStatus.id, OTM_NOMEM);
  otm_Delete(0, t);
}

}  // namespace

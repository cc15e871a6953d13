// Ordered trees: balance, walk order, find/insert/remove.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/lst/lst.h"

namespace {

struct Otm : ::testing::Test {
  void SetUp() override { msg_Init(); }
  void TearDown() override { msg_Shutdown(); }
};

std::vector<int> Walk(OTM_TREE *t, int32_t flags) {
  std::vector<int> v;
  while (const int *e = (const int *)otm_Next(flags, t))
    v.push_back(*e);
  return v;
}

TEST_F(Otm, AscendingInsertWalksBothWays) {
  OTM_TREE *t = otm_Create(0, sizeof(int), otm_CompareInt32, nullptr);
  std::vector<int> up, down;
  for (int i = 1; i <= 1000; i++) {
    otm_InsertFind(0, t, &i);
    up.push_back(i);
    down.insert(down.begin(), i);
  }
  EXPECT_EQ(t->count, 1000);
  EXPECT_EQ(Walk(t, 0), up);
  EXPECT_EQ(Walk(t, OTM_DESCENDING), down);
  otm_Delete(0, t);
}

TEST_F(Otm, InsertFindOfExistingKeyReturnsItUncounted) {
  OTM_TREE *t = otm_Create(0, 2 * sizeof(int), otm_CompareInt32, nullptr);
  int a[2] = {5, 1}, b[2] = {5, 2};
  int *first = (int *)otm_InsertFind(0, t, a);
  int *again = (int *)otm_InsertFind(0, t, b);
  EXPECT_EQ(first, again);
  EXPECT_EQ(again[1], 1);
  EXPECT_EQ(t->count, 1);
  int missing = 6;
  EXPECT_EQ(otm_Find(OTM_QUIET, t, &missing), nullptr);
  EXPECT_EQ(otm_Remove(0, t, &missing), OTM_NOTFOUND);
  otm_Delete(0, t);
}

}  // namespace

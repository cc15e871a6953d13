/*
** test_mblock.cpp -- memory blocks: allocation, chains, resizing, freeing.
*/
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

MDA_MBLOCK *hdr(void *data) { return (MDA_MBLOCK *)data - 1; }

/* Blocks of a chain from its head, as data addresses. */
std::vector<void *> chain(void *head) {
  std::vector<void *> v;
  for (MDA_MBLOCK *b = hdr(head); b; b = b->next) v.push_back(b + 1);
  return v;
}

/* Every link of the chain is held by the variable its header names. */
void expectHoldersConsistent(void *head) {
  for (MDA_MBLOCK *b = hdr(head); b; b = b->next) {
    if (!b->next) {
      EXPECT_EQ(b->next_holder, nullptr);
      continue;
    }
    ASSERT_NE(b->next_holder, nullptr);
    EXPECT_EQ(*b->next_holder, (void *)(b->next + 1));
  }
}

struct Rec {
  int32_t head[4];
  double *a;
  char *s;
  int32_t *c;
};

TEST(MBlock, LayoutFollowsRealFieldSizes) {
  EXPECT_EQ(sizeof(MDA_MBLOCK), 32u);
  EXPECT_EQ(sizeof(MDA_MBLOCK) % 8, 0u);
  EXPECT_EQ(sizeof(MDA_ARRAY_HEAD), 40u);
}

TEST(MBlock, NewBlockIsZeroedTaggedAndRounded) {
  const uint32_t sizes[] = {0, 1, 4, 5, 13, 4096};
  for (uint32_t n : sizes) {
    MDA_MBLOCK *b = nullptr;
    ASSERT_EQ(mda__NewMBlock(0, n, &b), 0);
    EXPECT_EQ(memcmp(b->magic, "KLBM", 4), 0);
    EXPECT_EQ(b->kind, MDA_MBLOCK_PLAIN);
    EXPECT_EQ(b->size, (MDA_MBLOCK_HDR + n + 3) / 4 * 4) << n;
    const unsigned char *d = (const unsigned char *)(b + 1);
    for (uint32_t i = 0; i < n; i++) ASSERT_EQ(d[i], 0);
    EXPECT_EQ(mda_FreeSubMemory(0, nullptr, b + 1), 0);
  }
}

TEST(MBlock, AllocWithoutParentIsIndependent) {
  void *p = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, 10, &p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((uintptr_t)p % 8, 0u);
  EXPECT_EQ(hdr(p)->flags & MDA_MBLOCK_INDEPENDENT, MDA_MBLOCK_INDEPENDENT);
  uint32_t n = 0;
  EXPECT_EQ(mda_GetMemorySize(MDA_MEMSIZE_PLAIN, p, &n), 0);
  EXPECT_EQ(n, 12u);  /* rounded up to a multiple of 4 */
  EXPECT_EQ(mda_FreeMemory(0, p), 0);
}

TEST(MBlock, ChildrenAreInsertedAfterTheParentAndFreedWithIt) {
  Rec *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(Rec), &r), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 3 * sizeof(double), &r->a), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 6, &r->s), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->c), 0);
  /* Each new block goes directly after the parent: newest first. */
  std::vector<void *> want = {r, r->c, r->s, r->a};
  EXPECT_EQ(chain(r), want);
  expectHoldersConsistent(r);
  EXPECT_EQ(hdr(r->a)->flags & MDA_MBLOCK_INDEPENDENT, 0);
  r->a[2] = 1.5;
  strcpy(r->s, "hello");
  EXPECT_EQ(mda_FreeMemory(0, r), 0);  /* ASan reports any block left */
}

TEST(MBlock, ReallocKeepsPrefixZeroFillsAndKeepsChain) {
  Rec *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(Rec), &r), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->c), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 4 * sizeof(double), &r->a), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 4, &r->s), 0);
  for (int i = 0; i < 4; i++) r->a[i] = i + 1;
  double *old = r->a;
  ASSERT_EQ(mda_ReallocMemory(0, r, r->a, 10 * sizeof(double), &r->a), 0);
  EXPECT_NE(r->a, old);
  for (int i = 0; i < 4; i++) EXPECT_EQ(r->a[i], i + 1);
  for (int i = 4; i < 10; i++) EXPECT_EQ(r->a[i], 0.0);
  ASSERT_EQ(mda_ReallocMemory(0, r, r->a, 2 * sizeof(double), &r->a), 0);
  EXPECT_EQ(r->a[0], 1.0);
  EXPECT_EQ(r->a[1], 2.0);
  std::vector<void *> want = {r, r->s, r->a, r->c};
  EXPECT_EQ(chain(r), want);
  expectHoldersConsistent(r);
  EXPECT_EQ(mda_FreeMemory(0, r), 0);
}

/* A block holding the link to the next block moves: the link moves too. */
TEST(MBlock, ReallocMovesHoldersThatLieInTheMovedBlock) {
  struct Node {
    char *text;
  };
  Rec *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(Rec), &r), 0);
  Node *n = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, r, sizeof(Node), &r->a), 0);
  n = (Node *)r->a;
  /* A child of the node block: its holder lies inside the node block. */
  ASSERT_EQ(mda_AllocMemory(0, n, 16, &n->text), 0);
  strcpy(n->text, "kept");
  ASSERT_EQ(mda_ReallocMemory(0, r, r->a, 64, &r->a), 0);
  n = (Node *)r->a;
  EXPECT_STREQ(n->text, "kept");
  expectHoldersConsistent(r);
  EXPECT_EQ(mda_FreeMemory(0, r), 0);
}

TEST(MBlock, ReallocOfAChainHeadKeepsItsChain) {
  Rec *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(Rec), &r), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->s), 0);
  strcpy(r->s, "abc");
  static void *moved_from, *moved_to;
  mda__MovedHook = [](void *o, void *n) {
    moved_from = o;
    moved_to = n;
  };
  Rec *old = r;
  ASSERT_EQ(mda_ReallocMemory(0, nullptr, r, sizeof(Rec) + 64, &r), 0);
  mda__MovedHook = nullptr;
  EXPECT_EQ(moved_from, (void *)old);
  EXPECT_EQ(moved_to, (void *)r);
  EXPECT_STREQ(r->s, "abc");
  EXPECT_EQ(hdr(r)->flags & MDA_MBLOCK_INDEPENDENT, MDA_MBLOCK_INDEPENDENT);
  expectHoldersConsistent(r);
  EXPECT_EQ(mda_FreeMemory(0, r), 0);
}

TEST(MBlock, FreeSubMemoryTakesOneBlockOut) {
  Rec *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(Rec), &r), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->c), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->s), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->a), 0);
  /* Middle block: the ones after it stay. */
  ASSERT_EQ(mda_FreeSubMemory(0, r, r->s), 0);
  r->s = nullptr;
  std::vector<void *> want = {r, r->a, r->c};
  EXPECT_EQ(chain(r), want);
  expectHoldersConsistent(r);
  /* Unlink only: the block lives on as an independent chain head. */
  double *a = r->a;
  ASSERT_EQ(mda_FreeSubMemory(MDA_SUBMEM_UNLINK, r, a), 0);
  want = {r, r->c};
  EXPECT_EQ(chain(r), want);
  EXPECT_EQ(hdr(a)->flags & MDA_MBLOCK_INDEPENDENT, MDA_MBLOCK_INDEPENDENT);
  EXPECT_EQ(hdr(a)->next, nullptr);
  /* A block that is not in the parent's chain is left alone. */
  EXPECT_EQ(mda_FreeSubMemory(0, r, a), 0);
  EXPECT_EQ(memcmp(hdr(a)->magic, "KLBM", 4), 0);
  EXPECT_EQ(mda_FreeMemory(0, a), 0);
  EXPECT_EQ(mda_FreeMemory(0, r), 0);
}

TEST(MBlock, NullAndForeignAddressesAreRefused) {
  EXPECT_EQ(mda_FreeMemory(0, nullptr), MSGSET_ID(MSGSET_MDA, 3));
  uint32_t n = 7;
  EXPECT_EQ(mda_GetMemorySize(1, nullptr, &n), 0);
  EXPECT_EQ(n, 0u);
  /* Memory that is no block: refused, not freed or followed. */
  alignas(8) unsigned char fake[64] = {0};
  EXPECT_EQ(mda_FreeMemory(0, fake + sizeof(MDA_MBLOCK)), MSGSET_ID(MSGSET_MDA, 38));
  void *out = nullptr;
  EXPECT_EQ(mda_AllocMemory(0, fake + sizeof(MDA_MBLOCK), 4, &out),
            MSGSET_ID(MSGSET_MDA, 38));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(mda_ReallocMemory(0, nullptr, nullptr, 4, &out), MSGSET_ID(MSGSET_MDA, 3));
}

TEST(MBlock, FreeingABlockInsideAChainIsRefused) {
  Rec *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(Rec), &r), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->c), 0);
  ASSERT_EQ(mda_AllocMemory(0, r, 8, &r->s), 0);
  EXPECT_EQ(mda_FreeMemory(0, r->s), MSGSET_ID(MSGSET_MDA, 6));
  std::vector<void *> want = {r, r->s, r->c};
  EXPECT_EQ(chain(r), want);  /* untouched; the record frees it once */
  EXPECT_EQ(mda_FreeMemory(0, r), 0);
}

TEST(MBlock, ArraySizeComesFromItsHead) {
  /* An array block laid out by hand as the database lays it out: a 3 x 4
  ** array of doubles has 3 row pointers and 96 element bytes. */
  uint32_t head = (uint32_t)sizeof(MDA_ARRAY_HEAD) + 3 * 8;
  MDA_MBLOCK *b = nullptr;
  ASSERT_EQ(mda__NewMBlock(0, head + 96, &b), 0);
  b->kind = MDA_MBLOCK_ARRAY;
  MDA_ARRAY_HEAD *h = (MDA_ARRAY_HEAD *)(b + 1);
  h->self = h;
  h->ndims = 2;
  h->dims[0] = 3;
  h->dims[1] = 4;
  h->elsize = 8;
  h->nptrs = 3;
  h->head_size = (int32_t)head;
  void *table = h + 1;
  uint32_t n = 0;
  EXPECT_EQ(mda_GetMemorySize(2, table, &n), 0);
  EXPECT_EQ(n, 96u);
  EXPECT_EQ(mda_FreeSubMemory(MDA_SUBMEM_ARRAY, nullptr, table), 0);
}

/* Blocks are handed out again once freed: whatever a freed block held,
** a new one of any size comes zeroed and whole, and blocks live at once
** never share bytes, across every size the pool keeps and beyond it. */
TEST(MBlock, BlocksFreedAndTakenAgainComeZeroedAndApart) {
  const uint32_t sizes[] = {0, 1, 8, 24, 100, 500, 976, 977, 992, 1024, 4000};
  for (int round = 0; round < 3; round++) {
    std::vector<void *> live;
    std::vector<uint32_t> size;
    for (uint32_t sz : sizes) {
      for (int k = 0; k < 40; k++) {
        void *d = nullptr;
        ASSERT_EQ(mda_AllocMemory(0, nullptr, sz, &d), 0);
        uint32_t got = 0;
        ASSERT_EQ(mda_GetMemorySize(MDA_MEMSIZE_PLAIN, d, &got), 0);
        ASSERT_GE(got, sz);
        for (uint32_t i = 0; i < got; i++) ASSERT_EQ(((uint8_t *)d)[i], 0) << sz << " byte " << i;
        memset(d, 0xA5 + k, got);
        live.push_back(d);
        size.push_back(got);
      }
    }
    for (size_t i = 0; i < live.size(); i++)
      for (uint32_t b = 0; b < size[i]; b++)
        ASSERT_EQ(((uint8_t *)live[i])[b], (uint8_t)(0xA5 + i % 40)) << i;
    /* Half of them go (every other one), then all. */
    for (size_t i = 0; i < live.size(); i += 2) ASSERT_EQ(mda_FreeMemory(0, live[i]), 0);
    for (size_t i = 1; i < live.size(); i += 2) ASSERT_EQ(mda_FreeMemory(0, live[i]), 0);
  }
}

}  // namespace

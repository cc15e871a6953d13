/*
** Parents and back pointers, delete with parents, deep copy, arrays.
*/
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "mda_fixture.h"
#include "toolkit/ddf/ddf.h"

/* A node entity with the given kids, recorded as back pointers. */
static MDA_PTR make_node(int m, int value, std::vector<MDA_PTR> kids = {}) {
  void *r;
  EXPECT_EQ(mda_NewRecord(0, m, T_NODE, &r), 0);
  NodeRec *n = (NodeRec *)r;
  n->value = value;
  // There is no bound check, so callers pass at most four kids; a 0 leaves its field empty.
  for (size_t i = 0; i < kids.size(); i++) n->kids[i] = kids[i];
  MDA_PTR p = 0;
  // The flag enters the new entity as a parent of each kid, once per field that names it.
  EXPECT_EQ(mda_CreatePointer(MDA_CREATE_BACKPTRS, r, &p), 0);
  return p;
}

// The list comes back as a malloc'd array that the caller frees, so it is copied into a vector
// first. Each use also checks that the separate count call agrees with the list.
static std::vector<MDA_PTR> parents_of(MDA_PTR p) {
  int n;
  MDA_PTR *a;
  EXPECT_EQ(mda_GetParents(0, p, &n, &a), 0);
  std::vector<MDA_PTR> v(a, a + n);
  free(a);
  int count;
  mda_GetParentCount(0, p, &count);
  EXPECT_EQ(count, n);
  return v;
}

// Returns a copy so that the lock is closed again before the caller looks at the values. The kids
// in it remain usable because they are entity pointers, not addresses. If the lock fails, the
// result is all zeros.
static NodeRec node_of(MDA_PTR p) {
  void *r;
  NodeRec n{};
  EXPECT_EQ(mda_LockEntity(0, p, &r), 0);
  if (r) n = *(NodeRec *)r;
  EXPECT_EQ(mda_UnlockEntity(0, p), 0);
  return n;
}

using MdaGraph = MdaTest;

TEST_F(MdaGraph, ParentsAreListedAddedAndRemovedInOrder) {
  int m = NewModel(0, true);
  MDA_PTR c = make_node(m, 1);
  MDA_PTR a = make_node(m, 2, {c});
  EXPECT_EQ(parents_of(c), (std::vector<MDA_PTR>{a}));
  // The list of c grows from {a} to {a, b, b}: the empty field in the middle adds nothing.
  MDA_PTR b = make_node(m, 3, {c, 0, c}); /* twice from one parent */
  EXPECT_EQ(parents_of(c), (std::vector<MDA_PTR>{a, b, b}));
  EXPECT_EQ(mda_RemoveParent(a, c), 0);
  EXPECT_EQ(parents_of(c), (std::vector<MDA_PTR>{b, b}));
  EXPECT_EQ(mda_RemoveParent(a, c), MDA_PAR_NOT_FOUND);
  // One call takes away one entry, so b, listed twice, has to be removed twice before the list is
  // empty.
  EXPECT_EQ(mda_RemoveParent(b, c), 0);
  EXPECT_EQ(mda_RemoveParent(b, c), 0);
  EXPECT_TRUE(parents_of(c).empty());
  EXPECT_EQ(mda_RemoveParent(b, c), MDA_PAR_NOT_FOUND);
}

TEST_F(MdaGraph, DeleteWithAndWithoutParents) {
  int m = NewModel(0, true);
  MDA_PTR leaf = make_node(m, 1);
  MDA_PTR mid = make_node(m, 2, {leaf});
  MDA_PTR top = make_node(m, 3, {mid, leaf});
  // The rows depend on their order. With leaf under mid and top, and mid under top, only top can
  // go at first; its deletion frees mid, and the deletion of mid then frees leaf.
  struct Case {
    MDA_PTR ptr;
    int flags;
    MSG_ID expect;
  } cases[] = {
      {leaf, 0, MDA_HAS_PARENTS},
      {mid, 0, MDA_HAS_PARENTS},
      {top, 0, 0},           /* no parents: its kids lose one parent each */
      {mid, 0, 0},
      {leaf, 0, 0},
  };
  /* A refused delete leaves every back pointer as it was. */
  EXPECT_EQ(parents_of(leaf), (std::vector<MDA_PTR>{mid, top}));
  for (const Case &c : cases) {
    EXPECT_EQ(mda_DeleteEntity(c.flags, c.ptr), c.expect);
    if (c.ptr == top) {
      EXPECT_EQ(parents_of(leaf), (std::vector<MDA_PTR>{mid}));
      EXPECT_TRUE(parents_of(mid).empty());
    } else if (c.expect) {
      // After a refusal both lists must be unchanged, which shows that the check for parents comes
      // before any back pointer is touched.
      EXPECT_EQ(parents_of(leaf), (std::vector<MDA_PTR>{mid, top}));
      EXPECT_EQ(parents_of(mid), (std::vector<MDA_PTR>{top}));
    }
  }
  /* Forced, a referenced entity goes; with 0x80000 its number stays
  ** reserved for a new record. */
  MDA_PTR k = make_node(m, 4);
  MDA_PTR p = make_node(m, 5, {k});
  EXPECT_EQ(mda_DeleteEntity(MDA_DEL_FORCE | MDA_DEL_KEEP_RESERVED, k), 0);
  EXPECT_EQ(mda_IsValidPtr(k), 0);
  void *r;
  ASSERT_EQ(mda_NewRecord(0, m, T_NODE, &r), 0);
  // The pointer is input as well as output here: it names the reserved number that the new record
  // is to take.
  MDA_PTR again = k;
  ASSERT_EQ(mda_CreatePointer(MDA_USE_RESERVED, r, &again), 0);
  EXPECT_EQ(again, k);
  // The forced delete did not clear the field in p, so p now refers to the new record under the
  // old number.
  EXPECT_EQ(node_of(p).kids[0], k);
  MDA_MODEL_INFO info;
  mda_GetModelInfo(m, &info);
  // Only p and the renewed k are left, since the loop deleted the other three.
  EXPECT_EQ(info.entity_count, 2);
  EXPECT_EQ(mda_CheckBackPtrs(0, m), MDA_BAD_BACKPTRS); /* k's parent dropped */
}

TEST_F(MdaGraph, ReplaceChildInEveryParent) {
  int m = NewModel(0, true);
  MDA_PTR oldc = make_node(m, 1), newc = make_node(m, 2);
  // The old child stands twice in p1, so after one replacement the fields are {0, newc, oldc} and
  // oldc still counts p1 as a parent once.
  MDA_PTR p1 = make_node(m, 3, {0, oldc, oldc});
  MDA_PTR p2 = make_node(m, 4, {oldc});
  MDA_PTR other = make_node(m, 5);
  MDA_PTR parents[] = {p1, p2};
  ASSERT_EQ(mda_ReplaceChild(0, 2, parents, oldc, newc), 0);
  EXPECT_EQ(node_of(p1).kids[1], newc); /* only the first occurrence */
  EXPECT_EQ(node_of(p1).kids[2], oldc);
  EXPECT_EQ(node_of(p2).kids[0], newc);
  EXPECT_EQ(parents_of(oldc), (std::vector<MDA_PTR>{p1}));
  EXPECT_EQ(parents_of(newc), (std::vector<MDA_PTR>{p1, p2}));
  // The entity called other has no such child, so the call fails on the first element and p1 must
  // keep what it has.
  MDA_PTR bad[] = {other, p1};
  EXPECT_EQ(mda_ReplaceChild(0, 2, bad, newc, oldc), MDA_CHILD_NOT_FOUND);
  EXPECT_EQ(node_of(p1).kids[1], newc); /* the second parent was not visited */
  EXPECT_EQ(mda_CheckBackPtrs(0, m), 0);
}

/* A seeded sequence of set, replace and remove through the field API
** leaves the same parents as a rebuild from the fields. */
TEST_F(MdaGraph, RebuildEqualsTheIncrementalState) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    // Odd seeds run on a model in memory, even ones on a model with a block file.
    int m = NewModel(seed % 2 ? MDA_CREATE_IN_MEMORY : 0, true);
    std::mt19937 rng(seed);
    std::vector<MDA_PTR> nodes;
    for (int i = 0; i < 120; i++) nodes.push_back(make_node(m, i));
    for (int step = 0; step < 3000; step++) {
      // Parent and child are drawn independently, so a node may also become its own child.
      MDA_PTR p = nodes[rng() % nodes.size()];
      MDA_PTR c = nodes[rng() % nodes.size()];
      int k = (int)(rng() % 4);
      void *r;
      ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, &r), 0);
      // The field address points into the locked record and must not be used after the unlock
      // below.
      MDA_PTR *f = &((NodeRec *)r)->kids[k];
      switch (rng() % 3) {
        case 0: /* set an empty field */
          if (!*f) {
            ASSERT_EQ(mda_SetPtrField(p, c, f), 0);
          }
          break;
        case 1:
          ASSERT_EQ(mda_ReplacePtrField(p, c, f), 0);
          break;
        case 2:
          if (*f) {
            // Removing the parent entry does not clear the field, so the test does that itself;
            // otherwise the field would name a child that no longer lists p.
            ASSERT_EQ(mda_RemoveParent(p, *f), 0);
            *f = 0;
          }
          break;
      }
      // No modified flag is needed, because a write lock already marks the record as changed.
      ASSERT_EQ(mda_UnlockEntity(0, p), 0);
    }
    // Multisets keep repeated parents, as when two fields of one node name the same child, but
    // ignore order, which a rebuild need not preserve.
    std::map<MDA_PTR, std::multiset<MDA_PTR>> before;
    for (MDA_PTR n : nodes) {
      auto v = parents_of(n);
      before[n] = std::multiset<MDA_PTR>(v.begin(), v.end());
    }
    EXPECT_EQ(mda_CheckBackPtrs(0, m), 0) << seed;
    for (MDA_PTR n : nodes) { /* the check put the map back */
      auto v = parents_of(n);
      EXPECT_EQ(std::multiset<MDA_PTR>(v.begin(), v.end()), before[n]);
    }
    // The lists are now made afresh from the pointer fields alone, so equality with the earlier
    // state shows that no single step lost or doubled an entry.
    ASSERT_EQ(mda_RebuildBackPtrs(0, m), 0);
    for (MDA_PTR n : nodes) {
      auto v = parents_of(n);
      EXPECT_EQ(std::multiset<MDA_PTR>(v.begin(), v.end()), before[n]) << seed;
    }
    ASSERT_EQ(mda_DeleteModel(0, m), 0);
  }
}

/* Deep copy.  Graph: top -> {a, b, shared}; a -> {shared, leaf};
** b -> {shared, top}.  Shared children are copied once; b's reference
** back to the top makes one more copy of the top, whose own fields point
** at the copies already made. */
TEST_F(MdaGraph, DeepCopyOfAGraphWithSharingAndABackReference) {
  int src = NewModel(0, true);
  int dst = NewModel(0, true);
  MDA_PTR shared = make_node(src, 10);
  MDA_PTR leaf = make_node(src, 11);
  MDA_PTR a = make_node(src, 12, {shared, leaf});
  MDA_PTR b_ptr = make_node(src, 13, {shared});
  MDA_PTR top = make_node(src, 14, {a, b_ptr, shared});
  void *r;
  // The cycle has to be closed afterwards: b was made before top existed, so its second field is
  // set under a write lock.
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, b_ptr, &r), 0);
  ASSERT_EQ(mda_SetPtrField(b_ptr, top, &((NodeRec *)r)->kids[1]), 0);
  ASSERT_EQ(mda_UnlockEntity(0, b_ptr), 0);

  ASSERT_EQ(mda_LockEntity(0, top, &r), 0);
  void *copy;
  // The source is the locked record itself, and the null argument is the filter, so every child is
  // copied.
  ASSERT_EQ(mda_CopyEntity(0, dst, nullptr, r, &copy), 0);
  ASSERT_EQ(mda_UnlockEntity(0, top), 0);
  NodeRec *t = (NodeRec *)copy;
  EXPECT_EQ(MDA_PTR_MODEL(t->h.self), dst);
  // The header already carries the target model but no entity number yet.
  EXPECT_TRUE(MDA_PTR_IS_NULL(t->h.self)); /* handed back unnamed */
  MDA_PTR copy_top;
  // Naming the copy gives it its number and enters it as a parent of its three kids; without the
  // flag the back pointer check below would miss those entries.
  ASSERT_EQ(mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, &copy_top), 0);

  NodeRec ct = node_of(copy_top);
  NodeRec ca = node_of(ct.kids[0]), cb = node_of(ct.kids[1]);
  EXPECT_EQ(ct.value, 14);
  EXPECT_EQ(ca.value, 12);
  EXPECT_EQ(cb.value, 13);
  // The shared node is reached three ways, from top, a and b, and all three must lead to the same
  // copy.
  EXPECT_EQ(ca.kids[0], ct.kids[2]); /* the shared child copied once */
  EXPECT_EQ(cb.kids[0], ct.kids[2]);
  EXPECT_EQ(node_of(ct.kids[2]).value, 10);
  EXPECT_EQ(node_of(ca.kids[1]).value, 11);
  /* b's back reference: one more copy of the top, pointing at the copies. */
  MDA_PTR top2 = cb.kids[1];
  EXPECT_NE(top2, copy_top);
  NodeRec ct2 = node_of(top2);
  EXPECT_EQ(ct2.value, 14);
  EXPECT_EQ(ct2.kids[0], ct.kids[0]);
  EXPECT_EQ(ct2.kids[1], ct.kids[1]);
  EXPECT_EQ(ct2.kids[2], ct.kids[2]);
  MDA_MODEL_INFO info;
  mda_GetModelInfo(dst, &info);
  // Six are the named top, a, b, shared, leaf and the second top; a shared child copied once per
  // reference would raise the count.
  EXPECT_EQ(info.entity_count, 6);
  /* Back pointers of the copies were recorded as they were made. */
  EXPECT_EQ(mda_CheckBackPtrs(0, dst), 0);
  /* a, b, the second top and the named top copy. */
  EXPECT_EQ(parents_of(ct.kids[2]).size(), 4u);
}

static int refuse_leaf_value;
TEST_F(MdaGraph, ACopyFilterDecidesPerChild) {
  int m = NewModel();
  MDA_PTR keep = make_node(m, 1), drop = make_node(m, 2), share = make_node(m, 3);
  MDA_PTR top = make_node(m, 4, {keep, drop, share});
  // The filter is passed as a plain function pointer, so its lambda cannot capture; static
  // variables carry the two pointers into it.
  static MDA_PTR s_drop, s_share;
  s_drop = drop;
  s_share = share;
  void *r, *copy;
  ASSERT_EQ(mda_LockEntity(0, top, &r), 0);
  ASSERT_EQ(mda_CopyEntity(0, m,
                           [](MDA_PTR child, MDA_PTR *repl) -> int {
                             if (child == s_share) *repl = child; /* share it */
                             // Nonzero asks for a copy of the child. On zero the field takes the
                             // replacement, which stays null for the dropped child and is the
                             // original pointer for the shared one.
                             return child != s_drop && child != s_share;
                           },
                           r, &copy),
            0);
  ASSERT_EQ(mda_UnlockEntity(0, top), 0);
  NodeRec *t = (NodeRec *)copy;
  EXPECT_NE(t->kids[0], keep);
  EXPECT_EQ(node_of(t->kids[0]).value, 1);
  EXPECT_EQ(t->kids[1], 0u);
  EXPECT_EQ(t->kids[2], share);
  // The copy was never given a pointer, so it is freed as memory instead of being deleted as an
  // entity.
  mda_FreeMemory(0, copy);
  (void)refuse_leaf_value;
}

using MdaArray = MdaTest;

TEST_F(MdaArray, ShapesAndIndexing) {
  double **a;
  ASSERT_EQ(mda_AllocArray(0, nullptr, sizeof(double), &a, 2, 3, 4), 0);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(a[i][j], 0.0);
  a[2][3] = 7;
  EXPECT_EQ(&a[2][3], &a[0][0] + 11); /* row-major, a[2][3] is the last */
  uint32_t size;
  // The size covers the elements alone, 3 * 4 * 8 = 96 bytes, without the row pointers.
  ASSERT_EQ(mda_GetMemorySize(2, a, &size), 0);
  EXPECT_EQ(size, 96u);
  ASSERT_EQ(mda_FreeSubMemory(2, nullptr, a), 0);

  int ***b;
  ASSERT_EQ(mda_AllocArray(0, nullptr, sizeof(int), &b, 3, 2, 3, 4), 0);
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++) {
      // The elements form one run behind two levels of pointers: b[1][2] is row 1 * 3 + 2 = 5 and
      // starts at element 20.
      EXPECT_EQ(b[i][j], &b[0][0][0] + (i * 3 + j) * 4);
    }
  // The head sits directly in front of the address handed out. Its 8 pointers are 2 for the first
  // level and 2 * 3 for the second.
  MDA_ARRAY_HEAD *h = (MDA_ARRAY_HEAD *)((char *)b - sizeof(MDA_ARRAY_HEAD));
  EXPECT_EQ(h->nptrs, 8);
  ASSERT_EQ(mda_FreeSubMemory(2, nullptr, b), 0);

  struct Bad {
    int n;
    int d[5];
    MSG_ID expect;
  } bad[] = {
      {1, {3}, MDA_ZERO_DIM},
      {2, {0, 3}, MDA_ZERO_DIM},
      {2, {3, 0}, MDA_ZERO_DIM},
      {3, {2, -1, 2}, MDA_ZERO_DIM},
      {5, {1, 1, 1, 1, 1}, MDA_INVALID_ARG},
      {0, {}, MDA_INVALID_ARG},
  };
  for (const Bad &c : bad) {
    void *x = nullptr;
    EXPECT_EQ(mda_AllocArray(0, nullptr, 8, &x, c.n, c.d[0], c.d[1], c.d[2],
                             c.d[3], c.d[4]),
              c.expect);
    // A refused shape must leave the caller's variable untouched, so it is still null.
    EXPECT_EQ(x, nullptr);
  }
}

TEST_F(MdaArray, ReallocationKeepsTheOverlap) {
  int m = NewModel();
  void *r;
  MDA_PTR p;
  ASSERT_EQ(mda_CreateEntity(0, m, T_BLOB, &r, &p), 0);
  BlobRec *b = (BlobRec *)r;
  ASSERT_EQ(mda_AllocArray(0, b, sizeof(double), &b->grid, 2, 2, 2), 0);
  b->grid[0][0] = 1;
  b->grid[0][1] = 2;
  b->grid[1][0] = 3;
  b->grid[1][1] = 4;
  ASSERT_EQ(mda_ReallocArray(0, b, b->grid, sizeof(double), &b->grid, 2, 3, 3), 0);
  // Elements keep their indices, not their position in memory: the 3 at [1][0] was element 2 of
  // the 2 x 2 array and is element 3 of the 3 x 3 one. New cells are zero.
  double grown[3][3] = {{1, 2, 0}, {3, 4, 0}, {0, 0, 0}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(b->grid[i][j], grown[i][j]);
  /* Refused shapes leave the array as it was. */
  void *x = b->grid;
  // Neither the element size nor the number of dimensions may change: 4 bytes against 8 here,
  // three dimensions against two in the next call.
  EXPECT_EQ(mda_ReallocArray(0, b, b->grid, sizeof(float), &x, 2, 3, 3),
            MDA_ARRAY_MISMATCH);
  EXPECT_EQ(mda_ReallocArray(0, b, b->grid, sizeof(double), &x, 3, 3, 3, 3),
            MDA_ARRAY_MISMATCH);
  EXPECT_EQ(mda_ReallocArray(0, b, b->grid, sizeof(double), &x, 2, 0, 3),
            MDA_ZERO_DIM);
  EXPECT_EQ(x, (void *)b->grid);
  ASSERT_EQ(mda_ReallocArray(0, b, b->grid, sizeof(double), &b->grid, 2, 1, 2), 0);
  EXPECT_EQ(b->grid[0][0], 1);
  EXPECT_EQ(b->grid[0][1], 2);
  /* The array goes with its record: stored, reloaded and copied. */
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  // Forty exceeds the 32 cache entries. Each record is stored at creation and then locked and
  // unlocked once, which brings it into the cache.
  for (int i = 0; i < 40; i++) { /* push it out of the cache */
    MDA_PTR q;
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_STORE, m, T_PLAIN, &r, &q), 0);
    ASSERT_EQ(mda_LockEntity(0, q, &r), 0);
    ASSERT_EQ(mda_UnlockEntity(0, q), 0);
  }
  ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
  b = (BlobRec *)r;
  EXPECT_EQ(b->grid[0][1], 2);
  void *copy;
  ASSERT_EQ(mda_CopyRecord(0, m, r, &copy), 0);
  // The copy needs an array of its own, since the two records are released separately.
  EXPECT_NE(((BlobRec *)copy)->grid, b->grid);
  EXPECT_EQ(((BlobRec *)copy)->grid[0][1], 2);
  EXPECT_EQ(mda_CheckMemory(0, copy), 0);
  mda_FreeMemory(0, copy);
  ASSERT_EQ(mda_UnlockEntity(0, p), 0);
}

/* The field walk hangs a two-dimensional array on a record through the
** database's array blocks; the array then travels with the record. */
TEST_F(MdaArray, ArraysMadeByTheFieldWalkTravelWithTheirRecord) {
  for (int kind : {0, MDA_CREATE_IN_MEMORY}) {
    int m = NewModel(kind);
    void *r;
    MDA_PTR p;
    ASSERT_EQ(mda_CreateEntity(MDA_CREATE_NOCACHE, m, T_GRID, &r, &p), 0);
    MDA_MODEL *mm = &mda__models[m];
    // The allocating walk makes the array itself, so the visitor has nothing to do; its 0 reports
    // success. The 3 is the position of the grid type in the definition.
    ASSERT_EQ(ddf_VisitType(DDF_MODE_ALLOC, mm->ddf, 3, r,
                            [](void *, int, int, void *, const DDF_FIELD *) -> MSG_ID {
                              return 0;
                            }),
              0);
    GridRec *g = (GridRec *)r;
    ASSERT_NE(g->net, nullptr);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 4; j++) g->net[i][j] = i * 4 + j;
    // The array has to survive this unlock and the lock after it, which hands the record out again
    // from its stored form.
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
    ASSERT_EQ(mda_LockEntity(0, p, &r), 0);
    g = (GridRec *)r;
    void *copy;
    ASSERT_EQ(mda_CopyRecord(0, m, r, &copy), 0);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 4; j++) {
        EXPECT_EQ(g->net[i][j], i * 4 + j);
        EXPECT_EQ(((GridRec *)copy)->net[i][j], i * 4 + j);
      }
    mda_FreeMemory(0, copy);
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
    ASSERT_EQ(mda_DeleteModel(0, m), 0);
  }
}

// Record lists and the handle index: the edge cases of both, the split,
// borrow and merge cases of the index, and 200,000 random adds, removes,
// finds and cursor moves against a std::list and std::map model with the
// index's shape checked as it goes.
#include <list>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "dwgt.h"

namespace {

// link has to stay the first member: Tag() casts a node pointer straight to Rec, and the list
// functions treat the start of the copied record as the node.
struct Rec {
  dwg_ListNode link;
  dwg_Handle handle;
  uint64_t tag;
};

dwg_Handle H(uint64_t v) { return dwg_HandleMake(v); }

// Adds a record to the list alone, without an index entry. r is gone when this returns, so tests
// must use the returned node.
dwg_ListNode *Node(dwg_RecordList *list, uint64_t tag) {
  Rec r = {};
  r.tag = tag;
  return dwg_ListAddCopy(&r, sizeof r, list, DWG_AT_TAIL, nullptr);
}

uint64_t Tag(const dwg_ListNode *n) { return ((const Rec *)n)->tag; }

// Follows the next links only; wrong previous links do not show here and need a check of their
// own.
std::vector<uint64_t> Tags(const dwg_RecordList *list) {
  std::vector<uint64_t> out;
  for (dwg_ListNode *n = list->first; n; n = n->next) out.push_back(Tag(n));
  return out;
}

// The shape of the index: node fill, order, equal depth, values; the
// handles in order.
struct IndexShape {
  bool ok = true;
  std::string why;
  std::vector<std::pair<uint64_t, void *>> entries;
};

// Visits the subtree in order and appends its entries to s. lo and hi are the exclusive bounds set
// by the entries above, null where there is none. leaf_depth is negative until the first leaf sets
// it, and every later leaf must match it.
void Walk(dwg_IndexState *ix, dwg_IndexNode *node, int depth, bool is_root, const uint64_t *lo,
          const uint64_t *hi, int *leaf_depth, IndexShape *s) {
  const dwg_IndexNode *n = dwg__IndexPeek(ix, node);
  // The root may hold as little as one entry; the minimum fill applies to the nodes below it.
  int min = is_root ? 1 : DWG_INDEX_MIN;
  if (n->count < min || n->count > DWG_INDEX_ORDER) {
    s->ok = false;
    s->why = "a node holds " + std::to_string(n->count) + " entries";
    return;
  }
  bool leaf = n->children[0] == nullptr;
  if (leaf) {
    if (*leaf_depth < 0) *leaf_depth = depth;
    if (*leaf_depth != depth) s->ok = false, s->why = "leaves at different depths";
  }
  // The entries and children are copied before the recursion, so the loop does not rely on n
  // staying valid while further nodes are peeked at.
  dwg_IndexEntry entries[DWG_INDEX_ORDER];
  dwg_IndexNode *children[DWG_INDEX_ORDER + 1];
  int count = n->count;
  memcpy(entries, n->entries, sizeof entries);
  memcpy(children, n->children, sizeof children);
  // A node with count entries has count + 1 children. Child i is visited before entry i, which is
  // what puts s->entries in ascending order.
  for (int i = 0; i <= count && s->ok; i++) {
    if ((children[i] == nullptr) != leaf) s->ok = false, s->why = "a leaf with children";
    uint64_t left = i > 0 ? dwg_HandleValue(&entries[i - 1].handle) : 0;
    uint64_t right = i < count ? dwg_HandleValue(&entries[i].handle) : 0;
    // Child i lies between entries i - 1 and i; the outermost children take over the bound of this
    // node on their open side.
    if (!leaf) Walk(ix, children[i], depth + 1, false, i > 0 ? &left : lo, i < count ? &right : hi,
                    leaf_depth, s);
    if (i < count) {
      // Equal handles fail as well, so a duplicate anywhere in the tree counts as an error of
      // order.
      if ((lo && right <= *lo) || (hi && right >= *hi) || (i > 0 && right <= left))
        s->ok = false, s->why = "entries out of order";
      s->entries.push_back({right, entries[i].value});
    }
  }
}

IndexShape Shape(dwg_Slot slot) {
  IndexShape s;
  dwg_IndexState *ix = &dwg_Context(slot)->index;
  int leaf_depth = -1;
  if (ix->root) Walk(ix, ix->root, 1, true, nullptr, nullptr, &leaf_depth, &s);
  // The root is at depth 1, so the depth of the leaves equals the height; an empty index must have
  // height 0.
  if (s.ok && (ix->root ? leaf_depth : 0) != ix->height) s.ok = false, s.why = "height";
  return s;
}

class DwgListIndex : public DwgtLib {
 protected:
  dwg_Slot slot = 0;
  dwg_RecordList *list = nullptr;
  // The library is started first, since the slot, the index and the list are all made with its
  // functions. TearDown goes the other way and stops the library last.
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgtOpenSlot();
    dwg_IndexReset(slot);
    list = dwg_ListNew();
  }
  void TearDown() override {
    dwg_ListFree(list);
    dwg_IndexFree(slot);
    DwgtCloseSlot(slot);
    DwgtLib::TearDown();
  }
  // Adds one record to list and index together and returns its node, or null when nothing was
  // added. The tag repeats the handle, so a node found through either can be checked against it.
  dwg_ListNode *Add(uint64_t h, int16_t position = DWG_AT_TAIL, dwg_ListNode *at = nullptr) {
    Rec r = {};
    r.handle = H(h);
    r.tag = h;
    return dwg_ListAddRecord(&r.handle, slot, &r, sizeof r, list, position, at);
  }
  // The index must not be empty: RootKeys() and ChildCount() use the result without a null check.
  const dwg_IndexNode *Root() { return dwg__IndexPeek(&dwg_Context(slot)->index, dwg_Context(slot)->index.root); }
  std::vector<uint64_t> RootKeys() {
    std::vector<uint64_t> k;
    const dwg_IndexNode *r = Root();
    for (int i = 0; i < r->count; i++) k.push_back(dwg_HandleValue(&r->entries[i].handle));
    return k;
  }
  int ChildCount(int i) { return dwg__IndexPeek(&dwg_Context(slot)->index, Root()->children[i])->count; }
  // The node is looked up first, because the handle no longer leads to it once the index entry is
  // gone. Index and list are separate, so the record is then unlinked and freed here. A failing
  // ASSERT leaves only this helper, not the test that called it.
  void Remove(uint64_t h) {
    dwg_Handle k = H(h);
    auto *node = (dwg_ListNode *)dwg_IndexFind(slot, &k);
    ASSERT_NE(node, nullptr) << h;
    ASSERT_EQ(dwg_IndexRemove(slot, &k), DWG_INDEX_DONE);
    dwg_MemFree(dwg_ListUnlink(list, node));
  }
};

TEST_F(DwgListIndex, ListEdgeCases) {
  dwg_RecordList *other = dwg_ListNew();
  EXPECT_EQ(dwg_ListCount(list), 0u);
  EXPECT_EQ(dwg_ListRewind(list), 0);
  EXPECT_EQ(dwg_ListCurrent(list), nullptr);
  dwg_ListNode *a = Node(list, 1), *b = Node(list, 2), *c = Node(list, 3);
  EXPECT_EQ(dwg_ListCurrent(list), a) << "the first node into an empty list is the cursor";
  // Unlinking hands the node back without freeing it, so from here on the test owns it.
  EXPECT_EQ(dwg_ListUnlink(list, b), b);
  EXPECT_EQ(dwg_ListCount(list), 2u);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->previous, a);
  dwg_MemFree(b);
  // A node of another list is never made current or unlinked here.
  dwg_ListNode *foreign = Node(other, 9);
  EXPECT_EQ(dwg_ListSetCurrent(list, foreign), -1);
  EXPECT_EQ(dwg_ListCurrent(list), a);
  EXPECT_EQ(dwg_ListUnlink(list, foreign), nullptr);
  EXPECT_EQ(dwg_ListInsertBefore(list, foreign, nullptr), -2);
  // Last before first: refused, nothing changes.
  EXPECT_EQ(dwg_ListUnlinkChain(list, c, a), nullptr);
  EXPECT_EQ(Tags(list), std::vector<uint64_t>({1, 3}));
  // The cursor on an unlinked node moves behind the chain.
  dwg_ListSetCurrent(list, a);
  dwg_MemFree(dwg_ListUnlink(list, a));
  EXPECT_EQ(dwg_ListCurrent(list), c);
  dwg_MemFree(dwg_ListUnlink(list, c));
  EXPECT_EQ(dwg_ListCount(list), 0u);
  EXPECT_EQ(list->first, nullptr);
  EXPECT_EQ(list->last, nullptr);
  EXPECT_EQ(list->current, nullptr);
  // A chain of three into the empty list: the cursor on its first node.
  dwg_ListNode *x = Node(other, 10), *y = Node(other, 11), *z = Node(other, 12);
  dwg_ListNode *chain = dwg_ListUnlinkChain(other, x, z);
  ASSERT_EQ(chain, x);
  EXPECT_EQ(Tags(other), std::vector<uint64_t>({9}));
  // The result is the number of nodes in the chain, not the new length of the list.
  EXPECT_EQ(dwg_ListAppend(list, chain), 3);
  EXPECT_EQ(dwg_ListCurrent(list), x);
  // y is in the middle of the chain, so this shows that the owner is changed for more than its
  // first node.
  EXPECT_EQ(y->owner, list);
  EXPECT_EQ(Tags(list), std::vector<uint64_t>({10, 11, 12}));
  // Runs, neighbours, head and tail.
  dwg_ListNode *run = dwg_ListUnlinkRun(list, y, 5);
  EXPECT_EQ(run, y);
  EXPECT_EQ(Tags(list), std::vector<uint64_t>({10}));
  EXPECT_EQ(dwg_ListInsertHead(list, run), 2);
  EXPECT_EQ(Tags(list), std::vector<uint64_t>({11, 12, 10}));
  // The list is 11, 12, 10 here. The first call takes out 12, the second takes out 11, which is y
  // itself, so y must not be used after this.
  dwg_MemFree(dwg_ListUnlinkNext(list, y));
  dwg_MemFree(dwg_ListUnlinkPrevious(list, x));
  EXPECT_EQ(Tags(list), std::vector<uint64_t>({10}));
  EXPECT_EQ(dwg_ListUnlinkPrevious(list, x), nullptr);
  // Byte nodes read back through the cursor, never past their bytes.
  dwg_ListFreeNodes(list);
  EXPECT_EQ(dwg_ListCount(list), 0u);
  dwg_ListAppendBytes("abcd", 4, list);
  dwg_ListAppendBytes("ef", 2, list);
  dwg_ListRewind(list);
  char out[8] = {};
  // The node holds four bytes, so a read of five is refused. The cursor stays where it was, since
  // the next read still gets "abcd"; a successful read moves it on.
  EXPECT_EQ(dwg_ListReadNode(list, out, 5), 0);
  EXPECT_EQ(dwg_ListReadNode(list, out, 4), 1);
  EXPECT_EQ(std::string(out, 4), "abcd");
  EXPECT_EQ(dwg_ListReadNode(list, out, 2), 1);
  EXPECT_EQ(dwg_ListReadNode(list, out, 1), 0) << "at the end";
  // This call is given no list and has to find it through the owner of the node.
  EXPECT_EQ(dwg_ListSetCurrentOwn(list->first), 0);
  EXPECT_EQ(dwg_ListCurrent(list), list->first);
  EXPECT_EQ(dwg_ListSetCurrentOwn(nullptr), -1);
  dwg_ListFree(other);
}

TEST_F(DwgListIndex, SearchPositions) {
  dwg_IndexEntry e[2] = {{H(5), nullptr}, {H(9), nullptr}};
  // The position is that of the first entry not less than the key: the match itself, or the child
  // to go down to. 7 lies between 5 and 9 and gives 1; 10 is past both and gives 2.
  struct Case { uint64_t key; int pos; } cases[] = {{4, 0}, {5, 0}, {7, 1}, {9, 1}, {10, 2}};
  for (const Case &c : cases) {
    dwg_Handle k = H(c.key);
    EXPECT_EQ(dwg__IndexSearch(&k, e, 2), c.pos) << c.key;
  }
  dwg_Handle k = H(1);
  EXPECT_EQ(dwg__IndexSearch(&k, e, 0), 0);
}

TEST_F(DwgListIndex, TheTwentyThirdHandleSplitsTheRoot) {
  for (uint64_t h = 1; h <= 22; h++) ASSERT_NE(Add(h), nullptr);
  EXPECT_EQ(dwg_Context(slot)->index.height, 1);
  EXPECT_EQ(Root()->count, 22);
  ASSERT_NE(Add(23), nullptr);
  EXPECT_EQ(dwg_Context(slot)->index.height, 2);
  // The 23 handles are divided as 11 + 1 + 11: 1 to 11 on the left, 12 moved up into the new root,
  // 13 to 23 on the right.
  EXPECT_EQ(RootKeys(), std::vector<uint64_t>({12}));
  EXPECT_EQ(ChildCount(0), 11);
  EXPECT_EQ(ChildCount(1), 11);
  // A duplicate changes nothing: 172, the handle kept, one record.
  dwg_ErrorCode = 0;
  EXPECT_EQ(Add(7), nullptr);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
  EXPECT_EQ(dwg_HandleValue(&dwg_LastDuplicate), 7u);
  EXPECT_EQ(dwg_ListCount(list), 23u);
  EXPECT_TRUE(Shape(slot).ok);
  EXPECT_EQ(Shape(slot).entries.size(), 23u);
}

// Removal from a tree of height 2: a child that falls to 10 entries
// borrows from its left sibling, from its right one, or merges.
TEST_F(DwgListIndex, RemovalBorrowsAndMerges) {
  // Each case starts from the even handles 2 to 46, split at 24 into leaves of 11. In the first,
  // the left leaf grows to 21 and removing 26 leaves 10 on the right: 24 comes down, 22 goes up,
  // giving 20 and 11. The second mirrors this with 25 going up. In the third neither leaf can
  // spare an entry, so 11 + 24 + 10 become one leaf of 22.
  struct Case {
    const char *what;
    std::vector<uint64_t> add;
    uint64_t remove;
    std::vector<uint64_t> root;  // empty: the root became the merged leaf
    int height, left, right;
  } cases[] = {
      {"borrow from the left", {}, 26, {22}, 2, 20, 11},
      {"borrow from the right", {}, 2, {25}, 2, 11, 20},
      {"merge", {}, 26, {}, 1, 22, 0},
  };
  cases[0].add = {3, 5, 7, 9, 11, 13, 15, 17, 19, 21};
  cases[1].add = {25, 27, 29, 31, 33, 35, 37, 39, 41, 43};
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    // This relies on an empty index and list, which the end of each case leaves behind.
    for (uint64_t h = 2; h <= 46; h += 2) ASSERT_NE(Add(h), nullptr);
    ASSERT_EQ(RootKeys(), std::vector<uint64_t>({24}));
    for (uint64_t h : c.add) ASSERT_NE(Add(h), nullptr);
    Remove(c.remove);
    IndexShape s = Shape(slot);
    ASSERT_TRUE(s.ok) << s.why;
    EXPECT_EQ(dwg_Context(slot)->index.height, c.height);
    if (c.height == 2) {
      EXPECT_EQ(RootKeys(), c.root);
      EXPECT_EQ(ChildCount(0), c.left);
      EXPECT_EQ(ChildCount(1), c.right);
    } else {
      EXPECT_EQ(Root()->count, c.left);
    }
    for (auto &e : s.entries) {
      dwg_Handle k = H(e.first);
      EXPECT_EQ(Tag((dwg_ListNode *)dwg_IndexFind(slot, &k)), e.first);
    }
    dwg_Handle gone = H(c.remove);
    EXPECT_EQ(dwg_IndexFind(slot, &gone), nullptr);
    EXPECT_EQ(dwg_IndexRemove(slot, &gone), DWG_INDEX_NOT_FOUND);
    // Empty everything: the root goes, lookups find nothing.
    for (auto &e : s.entries) Remove(e.first);
    EXPECT_EQ(dwg_Context(slot)->index.root, nullptr);
    EXPECT_EQ(dwg_Context(slot)->index.height, 0);
    EXPECT_EQ(dwg_IndexFind(slot, &gone), nullptr);
    EXPECT_EQ(dwg_ListCount(list), 0u);
  }
}

// An insertion that cannot have its nodes changes nothing: the record's
// node without a code, the index's spare nodes 173; list and index as they
// were.
TEST_F(DwgListIndex, AnInsertionWithoutMemoryChangesNothing) {
  // The handles are multiples of 3. The one added later, 3001, is not, so no failure can come from
  // a duplicate.
  for (uint64_t h = 1; h <= 500; h++) ASSERT_NE(Add(h * 3), nullptr);
  dwg_IndexState *ix = &dwg_Context(slot)->index;
  const int height = ix->height;
  ASSERT_GE(height, 2);
  // No spare nodes left: the next insertion must take height + 1.
  while (ix->spare_count > 0) dwg_MemFree(ix->spare[--ix->spare_count]);
  IndexShape before = Shape(slot);
  int n = 1;
  // Lets the first allocation fail, then the second and so on, until an insertion finishes before
  // reaching the one that was to fail.
  for (;; n++) {
    dwg__FailAllocation(n);
    dwg_ErrorCode = 0;
    dwg_ListNode *node = Add(1000 * 3 + 1);
    bool reached = !dwg__AllocFailPending();
    // The failure is switched off before the checks, so that it cannot strike in a later call.
    dwg__FailAllocation(0);
    if (!reached) {
      ASSERT_NE(node, nullptr);
      break;
    }
    EXPECT_EQ(node, nullptr);
    // The first allocation is the record's own node and sets no code; from the second on they
    // belong to the index.
    EXPECT_EQ(dwg_ErrorCode, n == 1 ? 0 : DWG_ERR_INDEX) << n;
    IndexShape after = Shape(slot);
    EXPECT_TRUE(after.ok);
    // The pairs hold handle and node pointer, so a changed value is noticed as well as a missing
    // handle.
    EXPECT_EQ(after.entries, before.entries);
    EXPECT_EQ(dwg_ListCount(list), 500u);
  }
  EXPECT_EQ(n, 1 + height + 1) << "the node, then a spare for each level and the root";
  EXPECT_TRUE(Shape(slot).ok);
  EXPECT_EQ(Shape(slot).entries.size(), 501u);
}

// 200,000 random steps against the model; the full shape check (and the
// highest handle) after each of the first 20,000 steps and every 1,000
// after.
TEST_F(DwgListIndex, RandomStepsAgreeWithTheModel) {
  std::mt19937_64 rng(42);
  // Iterators of a std::list stay valid while other elements come and go; where and cursor depend
  // on that.
  std::list<uint64_t> order;                                   // the list, by handle
  std::unordered_map<uint64_t, std::list<uint64_t>::iterator> where;
  std::map<uint64_t, dwg_ListNode *> nodes;                    // the index
  std::vector<uint64_t> keys;                                  // for picking
  std::unordered_map<uint64_t, size_t> key_at;
  std::list<uint64_t>::iterator cursor = order.end();
  auto pick = [&]() { return keys[rng() % keys.size()]; };
  // Fills the gap with the last key, so removal needs no shifting. key_at[h] has to be erased
  // last: when h is itself the last key, the line before writes its entry again, and a stale one
  // would remain.
  auto forget = [&](uint64_t h) {
    size_t i = key_at[h];
    keys[i] = keys.back();
    key_at[keys[i]] = i;
    keys.pop_back();
    key_at.erase(h);
  };
  // An ASSERT in here ends only the lambda, so the main loop has to ask for a fatal failure after
  // calling it.
  auto check = [&](int step) {
    std::vector<uint64_t> want(order.begin(), order.end());
    ASSERT_EQ(Tags(list), want) << step;
    ASSERT_EQ(dwg_ListCount(list), want.size());
    ASSERT_EQ(list->first ? list->first->previous : nullptr, nullptr);
    // Tags() has compared the forward links; this checks that each previous link agrees with them.
    for (dwg_ListNode *n = list->first; n && n->next; n = n->next) ASSERT_EQ(n->next->previous, n);
    IndexShape s = Shape(slot);
    ASSERT_TRUE(s.ok) << step << ": " << s.why;
    ASSERT_EQ(s.entries.size(), nodes.size());
    dwg_Handle last;
    ASSERT_EQ(dwg_IndexLast(slot, &last), nodes.empty() ? 0 : 1) << step;
    if (!nodes.empty()) {
      ASSERT_EQ(dwg_HandleValue(&last), nodes.rbegin()->first) << step;
    }
    auto it = nodes.begin();
    for (auto &e : s.entries) {
      ASSERT_EQ(e.first, it->first);
      ASSERT_EQ(e.second, it->second);
      ++it;
    }
  };
  for (int step = 0; step < 200000; step++) {
    int kind = (int)(rng() % 100);
    // Below 1,200 records, 40 of 100 steps add and 10 remove; from there on it is 25 and 25, so
    // the tree first grows and is then reshaped in both directions.
    bool grow = nodes.size() < 1200 ? kind < 40 : kind < 25;
    if (grow || nodes.empty()) {
      // Handles run from 1 to 40000, so duplicates come up by chance, while 0 stays free to mean
      // "no current node" in the cursor check.
      uint64_t h = rng() % 40000 + 1;
      int where_code = (int)(rng() % 3);
      int16_t position = where_code == 0 ? DWG_AT_HEAD : where_code == 1 ? DWG_AT_TAIL : DWG_AT_BEFORE;
      dwg_ListNode *at = nullptr;
      uint64_t before = 0;
      if (position == DWG_AT_BEFORE) {
        if (keys.empty()) position = DWG_AT_TAIL;
        else at = nodes[before = pick()];
      }
      dwg_ErrorCode = 0;
      dwg_ListNode *node = Add(h, position, at);
      if (nodes.count(h)) {
        ASSERT_EQ(node, nullptr);
        ASSERT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
        ASSERT_EQ(dwg_HandleValue(&dwg_LastDuplicate), h);
      } else {
        ASSERT_NE(node, nullptr);
        auto pos = position == DWG_AT_HEAD ? order.begin() : position == DWG_AT_TAIL ? order.end() : where[before];
        where[h] = order.insert(pos, h);
        // Only the first record in an empty list moves the cursor; one at its end stays there when
        // records are added.
        if (order.size() == 1) cursor = order.begin();
        nodes[h] = node;
        key_at[h] = keys.size();
        keys.push_back(h);
      }
    } else if (kind < 50) {
      // One removal in eight takes any handle, mostly an absent one. pick() needs at least one
      // key, which holds because an empty model has taken the branch above.
      uint64_t h = rng() % 8 == 0 ? rng() % 40000 + 1 : pick();
      dwg_Handle k = H(h);
      if (!nodes.count(h)) {
        ASSERT_EQ(dwg_IndexRemove(slot, &k), DWG_INDEX_NOT_FOUND);
        continue;
      }
      auto *node = (dwg_ListNode *)dwg_IndexFind(slot, &k);
      ASSERT_EQ(node, nodes[h]);
      ASSERT_EQ(dwg_IndexRemove(slot, &k), DWG_INDEX_DONE);
      ASSERT_EQ(dwg_ListUnlink(list, node), node);
      dwg_MemFree(node);
      auto it = where[h];
      // The model's cursor moves on before the erase, which would leave it invalid; the list does
      // the same when its current node is unlinked.
      if (cursor == it) cursor = std::next(it);
      order.erase(it);
      where.erase(h);
      nodes.erase(h);
      forget(h);
    } else if (kind < 80) {
      uint64_t h = rng() % 40000 + 1;
      dwg_Handle k = H(h);
      auto it = nodes.find(h);
      ASSERT_EQ(dwg_IndexFind(slot, &k), it == nodes.end() ? nullptr : it->second);
    } else {
      int move = (int)(rng() % 3);
      if (move == 0) {
        dwg_ListRewind(list);
        cursor = order.begin();
      } else if (move == 1) {
        dwg_ListAdvance(list);
        // Advancing at the end must leave the list without a current node; the model has to stop
        // there too, as an end iterator cannot be incremented.
        if (cursor != order.end()) ++cursor;
      } else if (!keys.empty()) {
        uint64_t h = pick();
        ASSERT_EQ(dwg_ListSetCurrent(list, nodes[h]), 0);
        cursor = where[h];
      }
      dwg_ListNode *cur = dwg_ListCurrent(list);
      ASSERT_EQ(cur ? Tag(cur) : 0, cursor == order.end() ? 0 : *cursor) << step;
    }
    if (step < 20000 || step % 1000 == 0) {
      check(step);
      if (HasFatalFailure()) return;
    }
  }
  check(200000);
}

}  // namespace

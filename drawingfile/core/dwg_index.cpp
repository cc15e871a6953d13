/*
** dwg_index.cpp -- the handle index of a drawing: a B-tree of 11 to 22
** entries a node, read and written through a write-back cache of 16 node
** copies (a node's own memory may be older than its copy), freed in
** address order in batches.
**
** An insertion first makes sure the index holds a spare node for every
** level and one more, so that the splits it may make never fail half-way:
** it either inserts or changes nothing.  A removal allocates nothing.
*/
#include <algorithm>
#include <cstring>
#include <functional>

#include "drawingfile/core/dwg_int.h"

#define DWG__USE_LIMIT 2000000000

static dwg_IndexState *dwg__Index(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx ? &ctx->index : nullptr;
}

/* The freshest content of a node: its cached copy (one more use) or the
** node itself.  Valid until the next write through the cache. */
const dwg_IndexNode *dwg__IndexPeek(dwg_IndexState *ix, dwg_IndexNode *node)
{
  for (dwg_IndexCacheEntry &e : ix->cache)
    if (e.node == node) {
      e.uses++;
      return &e.copy;
    }
  return node;
}

void dwg__IndexReadNode(dwg_IndexState *ix, dwg_IndexNode *node, dwg_IndexNode *out)
{
  memcpy(out, dwg__IndexPeek(ix, node), sizeof *out);
}

void dwg__IndexWriteNode(dwg_IndexState *ix, dwg_IndexNode *node, const dwg_IndexNode *copy)
{
  dwg_IndexCacheEntry *pick = nullptr;
  for (dwg_IndexCacheEntry &e : ix->cache)
    if (e.node == node) pick = &e;
  if (!pick) {
    int32_t least = DWG__USE_LIMIT;
    for (dwg_IndexCacheEntry &e : ix->cache)
      if (e.uses < least) {
        least = e.uses;
        pick = &e;
      }
    if (!pick) pick = &ix->cache[0];
    if (pick->node) memcpy(pick->node, &pick->copy, sizeof pick->copy);
  }
  pick->uses = 0;
  pick->node = node;
  if (copy != &pick->copy) memcpy(&pick->copy, copy, sizeof pick->copy);
}

void dwg__IndexFreeNode(dwg_IndexState *ix, dwg_IndexNode *node)
{
  for (dwg_IndexCacheEntry &e : ix->cache)
    if (e.node == node) {
      e.node = nullptr;
      e.uses = -1;
    }
  dwg_MemFree(node);
}

int16_t dwg__IndexSearch(const dwg_Handle *key, const dwg_IndexEntry *entries, uint16_t count)
{
  if (count == 0 || dwg_HandleCompare(key, &entries[0].handle) <= 0) return 0;
  if (dwg_HandleCompare(key, &entries[count - 1].handle) > 0) return (int16_t)count;
  int lo = 0, hi = count - 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (dwg_HandleCompare(key, &entries[mid].handle) <= 0)
      hi = mid;
    else
      lo = mid;
  }
  return (int16_t)hi;
}

void dwg_IndexReset(dwg_Slot slot)
{
  dwg_IndexState *ix = dwg__Index(slot);
  if (!ix) return;
  ix->root = nullptr;
  ix->height = 0;
  for (dwg_IndexCacheEntry &e : ix->cache) {
    e.node = nullptr;
    e.uses = -1;
  }
}

/* ---- Insertion ---------------------------------------------------------- */

#define DWG__HANDED_UP 3

static dwg_IndexNode *dwg__TakeSpare(dwg_IndexState *ix) { return ix->spare[--ix->spare_count]; }

/* Inserts e under node: 1 done, 2 duplicate, or DWG__HANDED_UP with the
** entry *up and its right node *right for the parent. */
static int dwg__Insert(dwg_IndexState *ix, dwg_IndexNode *node, const dwg_IndexEntry *e,
                       dwg_IndexEntry *up, dwg_IndexNode **right)
{
  if (!node) {
    *up = *e;
    *right = nullptr;
    return DWG__HANDED_UP;
  }
  dwg_IndexNode copy;
  dwg__IndexReadNode(ix, node, &copy);
  int p = dwg__IndexSearch(&e->handle, copy.entries, (uint16_t)copy.count);
  if (p < copy.count && dwg_HandleCompare(&copy.entries[p].handle, &e->handle) == 0)
    return DWG_INDEX_DUPLICATE;
  dwg_IndexEntry m;
  dwg_IndexNode *r;
  int result = dwg__Insert(ix, copy.children[p], e, &m, &r);
  if (result != DWG__HANDED_UP) return result;
  /* Put m at p and r right of it: 23 entries and 24 children when full. */
  dwg_IndexEntry entries[DWG_INDEX_ORDER + 1];
  dwg_IndexNode *children[DWG_INDEX_ORDER + 2];
  int n = copy.count;
  memcpy(entries, copy.entries, sizeof(dwg_IndexEntry) * p);
  entries[p] = m;
  memcpy(entries + p + 1, copy.entries + p, sizeof(dwg_IndexEntry) * (n - p));
  memcpy(children, copy.children, sizeof(dwg_IndexNode *) * (p + 1));
  children[p + 1] = r;
  memcpy(children + p + 2, copy.children + p + 1, sizeof(dwg_IndexNode *) * (n - p));
  n++;
  if (n <= DWG_INDEX_ORDER) {
    memcpy(copy.entries, entries, sizeof(dwg_IndexEntry) * n);
    memcpy(copy.children, children, sizeof(dwg_IndexNode *) * (n + 1));
    copy.count = (int16_t)n;
    dwg__IndexWriteNode(ix, node, &copy);
    return DWG_INDEX_DONE;
  }
  /* Split: 11 entries stay, the twelfth goes up, 11 go to a new node. */
  dwg_IndexNode right_copy;
  memset(&right_copy, 0, sizeof right_copy);
  memset(&copy, 0, sizeof copy);
  copy.count = DWG_INDEX_MIN;
  memcpy(copy.entries, entries, sizeof(dwg_IndexEntry) * DWG_INDEX_MIN);
  memcpy(copy.children, children, sizeof(dwg_IndexNode *) * (DWG_INDEX_MIN + 1));
  right_copy.count = DWG_INDEX_MIN;
  memcpy(right_copy.entries, entries + DWG_INDEX_MIN + 1, sizeof(dwg_IndexEntry) * DWG_INDEX_MIN);
  memcpy(right_copy.children, children + DWG_INDEX_MIN + 1,
         sizeof(dwg_IndexNode *) * (DWG_INDEX_MIN + 1));
  dwg_IndexNode *fresh = dwg__TakeSpare(ix);
  dwg__IndexWriteNode(ix, node, &copy);
  dwg__IndexWriteNode(ix, fresh, &right_copy);
  *up = entries[DWG_INDEX_MIN];
  *right = fresh;
  return DWG__HANDED_UP;
}

int32_t dwg_IndexInsert(dwg_Slot slot, const dwg_Handle *handle, void *value)
{
  dwg_IndexState *ix = dwg__Index(slot);
  if (!ix) return DWG_INDEX_NO_MEMORY;
  int need = ix->height + 1;
  if (need > (int)(sizeof ix->spare / sizeof ix->spare[0])) return DWG_INDEX_NO_MEMORY;
  while (ix->spare_count < need) {
    dwg_IndexNode *node = (dwg_IndexNode *)dwg__AllocFixed(sizeof(dwg_IndexNode));
    if (!node) return DWG_INDEX_NO_MEMORY;
    ix->spare[ix->spare_count++] = node;
  }
  dwg_IndexEntry e = {*handle, value}, up;
  dwg_IndexNode *right;
  int result = dwg__Insert(ix, ix->root, &e, &up, &right);
  if (result != DWG__HANDED_UP) return result;
  dwg_IndexNode *root = dwg__TakeSpare(ix);
  memset(&ix->scratch, 0, sizeof ix->scratch);
  ix->scratch.count = 1;
  ix->scratch.entries[0] = up;
  ix->scratch.children[0] = ix->root;
  ix->scratch.children[1] = right;
  dwg__IndexWriteNode(ix, root, &ix->scratch);
  ix->root = root;
  ix->height++;
  return DWG_INDEX_DONE;
}

void *dwg_IndexFind(dwg_Slot slot, const dwg_Handle *handle)
{
  dwg_IndexState *ix = dwg__Index(slot);
  if (!ix) return nullptr;
  dwg_IndexNode *node = ix->root;
  while (node) {
    const dwg_IndexNode *n = dwg__IndexPeek(ix, node);
    int p = dwg__IndexSearch(handle, n->entries, (uint16_t)n->count);
    if (p < n->count && dwg_HandleCompare(&n->entries[p].handle, handle) == 0)
      return n->entries[p].value;
    node = n->children[p];
  }
  return nullptr;
}

int16_t dwg_IndexLast(dwg_Slot slot, dwg_Handle *out)
{
  dwg_IndexState *ix = dwg__Index(slot);
  const dwg_IndexNode *n = ix && ix->root ? dwg__IndexPeek(ix, ix->root) : nullptr;
  if (!n || n->count <= 0) return 0;
  while (n->children[n->count]) n = dwg__IndexPeek(ix, n->children[n->count]);
  *out = n->entries[n->count - 1].handle;
  return 1;
}

/* ---- Removal ------------------------------------------------------------ */

#define DWG__UNDERFLOW 3

static void dwg__DropEntry(dwg_IndexNode *n, int i, int child)
{
  memmove(n->entries + i, n->entries + i + 1, sizeof(dwg_IndexEntry) * (n->count - i - 1));
  memmove(n->children + child, n->children + child + 1,
          sizeof(dwg_IndexNode *) * (n->count - child));
  n->count--;
  n->entries[n->count] = dwg_IndexEntry{};
  n->children[n->count + 1] = nullptr;
}

/* Child i of the parent copy has too few entries: it borrows from a
** sibling through the parent, or merges with one and the separator. */
static void dwg__Repair(dwg_IndexState *ix, dwg_IndexNode *parent, int i)
{
  dwg_IndexNode child, sib;
  dwg__IndexReadNode(ix, parent->children[i], &child);
  if (i > 0) {
    dwg__IndexReadNode(ix, parent->children[i - 1], &sib);
    if (sib.count > DWG_INDEX_MIN) {
      memmove(child.entries + 1, child.entries, sizeof(dwg_IndexEntry) * child.count);
      memmove(child.children + 1, child.children, sizeof(dwg_IndexNode *) * (child.count + 1));
      child.entries[0] = parent->entries[i - 1];
      child.children[0] = sib.children[sib.count];
      child.count++;
      parent->entries[i - 1] = sib.entries[sib.count - 1];
      sib.children[sib.count] = nullptr;
      sib.entries[--sib.count] = dwg_IndexEntry{};
      dwg__IndexWriteNode(ix, parent->children[i - 1], &sib);
      dwg__IndexWriteNode(ix, parent->children[i], &child);
      return;
    }
  }
  if (i < parent->count) {
    dwg__IndexReadNode(ix, parent->children[i + 1], &sib);
    if (sib.count > DWG_INDEX_MIN) {
      child.entries[child.count] = parent->entries[i];
      child.children[child.count + 1] = sib.children[0];
      child.count++;
      parent->entries[i] = sib.entries[0];
      dwg__DropEntry(&sib, 0, 0);
      dwg__IndexWriteNode(ix, parent->children[i + 1], &sib);
      dwg__IndexWriteNode(ix, parent->children[i], &child);
      return;
    }
  }
  /* Merge the left one of the pair, the separator and the right one. */
  int l = i > 0 ? i - 1 : i;
  dwg_IndexNode left, right;
  dwg__IndexReadNode(ix, parent->children[l], &left);
  dwg__IndexReadNode(ix, parent->children[l + 1], &right);
  left.entries[left.count] = parent->entries[l];
  memcpy(left.entries + left.count + 1, right.entries, sizeof(dwg_IndexEntry) * right.count);
  memcpy(left.children + left.count + 1, right.children, sizeof(dwg_IndexNode *) * (right.count + 1));
  left.count = (int16_t)(left.count + 1 + right.count);
  dwg__IndexWriteNode(ix, parent->children[l], &left);
  dwg__IndexFreeNode(ix, parent->children[l + 1]);
  dwg__DropEntry(parent, l, l + 1);
}

/* Takes the greatest entry under node into *out: 1, or DWG__UNDERFLOW
** when node is left with too few entries. */
static int dwg__RemoveLast(dwg_IndexState *ix, dwg_IndexNode *node, dwg_IndexEntry *out)
{
  dwg_IndexNode copy;
  dwg__IndexReadNode(ix, node, &copy);
  if (!copy.children[copy.count]) {
    *out = copy.entries[copy.count - 1];
    copy.entries[--copy.count] = dwg_IndexEntry{};
  } else if (dwg__RemoveLast(ix, copy.children[copy.count], out) == DWG__UNDERFLOW) {
    dwg__Repair(ix, &copy, copy.count);
  }
  dwg__IndexWriteNode(ix, node, &copy);
  return copy.count < DWG_INDEX_MIN ? DWG__UNDERFLOW : DWG_INDEX_DONE;
}

/* Removes the handle under node: 1, DWG__UNDERFLOW, or 4 not found. */
static int dwg__Remove(dwg_IndexState *ix, dwg_IndexNode *node, const dwg_Handle *h)
{
  if (!node) return DWG_INDEX_NOT_FOUND;
  dwg_IndexNode copy;
  dwg__IndexReadNode(ix, node, &copy);
  int p = dwg__IndexSearch(h, copy.entries, (uint16_t)copy.count);
  int found = p < copy.count && dwg_HandleCompare(&copy.entries[p].handle, h) == 0;
  int child_result;
  if (found && !copy.children[0]) {
    dwg__DropEntry(&copy, p, p);
    child_result = DWG_INDEX_DONE;
  } else if (found) {
    /* An inner entry trades places with its predecessor, which leaves
    ** from a leaf. */
    child_result = dwg__RemoveLast(ix, copy.children[p], &copy.entries[p]);
  } else {
    child_result = dwg__Remove(ix, copy.children[p], h);
    if (child_result == DWG_INDEX_NOT_FOUND) return child_result;
  }
  if (child_result == DWG__UNDERFLOW) dwg__Repair(ix, &copy, p);
  dwg__IndexWriteNode(ix, node, &copy);
  return copy.count < DWG_INDEX_MIN ? DWG__UNDERFLOW : DWG_INDEX_DONE;
}

int32_t dwg_IndexRemove(dwg_Slot slot, const dwg_Handle *handle)
{
  dwg_IndexState *ix = dwg__Index(slot);
  if (!ix) return DWG_INDEX_NOT_FOUND;
  int result = dwg__Remove(ix, ix->root, handle);
  if (result == DWG_INDEX_NOT_FOUND) return result;
  const dwg_IndexNode *root = dwg__IndexPeek(ix, ix->root);
  if (root->count == 0) {
    dwg_IndexNode *old = ix->root;
    ix->root = root->children[0];
    ix->height--;
    dwg__IndexFreeNode(ix, old);
  }
  return DWG_INDEX_DONE;
}

/* ---- Freeing ------------------------------------------------------------ */

typedef struct dwg__Batch {
  dwg_IndexNode **nodes;
  int32_t count;
} dwg__Batch;

static void dwg__FlushBatch(dwg_IndexState *ix, dwg__Batch *b)
{
  std::sort(b->nodes, b->nodes + b->count, std::less<dwg_IndexNode *>());
  for (int32_t i = 0; i < b->count; i++) dwg__IndexFreeNode(ix, b->nodes[i]);
  b->count = 0;
}

/* Children first, then the node: into the batch, or freed at once when
** there is no batch. */
static void dwg__FreeTree(dwg_IndexState *ix, dwg_IndexNode *node, dwg__Batch *b)
{
  if (!node) return;
  const dwg_IndexNode *n = dwg__IndexPeek(ix, node);
  int count = n->count;
  dwg_IndexNode *children[DWG_INDEX_ORDER + 1];
  memcpy(children, n->children, sizeof children);
  for (int i = 0; i <= count; i++) dwg__FreeTree(ix, children[i], b);
  if (!b->nodes) {
    dwg__IndexFreeNode(ix, node);
    return;
  }
  b->nodes[b->count++] = node;
  if (b->count == DWG_INDEX_BATCH) dwg__FlushBatch(ix, b);
}

void dwg_IndexFree(dwg_Slot slot)
{
  dwg_IndexState *ix = dwg__Index(slot);
  if (!ix) return;
  dwg__Batch b = {(dwg_IndexNode **)dwg_Alloc(DWG_INDEX_BATCH * sizeof(dwg_IndexNode *)), 0};
  dwg__FreeTree(ix, ix->root, &b);
  if (b.nodes) {
    if (b.count) dwg__FlushBatch(ix, &b);
    dwg_Free(b.nodes);
  }
  while (ix->spare_count > 0) dwg_MemFree(ix->spare[--ix->spare_count]);
  dwg_IndexReset(slot);
}

/*
** dwg_list.cpp -- record lists: doubly linked nodes that carry their
** record (or page of bytes) behind the link fields, with a cursor; the
** adds that also enter the record's handle in the drawing's index.
*/
#include <cstring>

#include "drawingfile/core/dwg_int.h"

// Keeps records in doubly linked lists whose nodes name their owner list, with a count and a
// cursor in the list itself. The insertions end in dwg__ListInsertAfter and the removals in
// dwg_ListUnlinkChain, so first, last, count and cursor are kept consistent in those two places.
// Unlinking hands the nodes to the caller, while dwg_ListFreeNodes also frees them. Adding a
// record with a handle enters the new node in the drawing's index first and links it second,
// undoing the index entry if linking fails.
uint16_t dwg_CountedBlocks = 0;
dwg_Handle dwg_LastDuplicate = {};

uint8_t *dwg_ListData(dwg_ListNode *node) { return (uint8_t *)node + sizeof(dwg_ListNode); }

dwg_RecordList *dwg_ListNew(void)
{
  return (dwg_RecordList *)dwg__AllocFixed(sizeof(dwg_RecordList));
}

int16_t dwg_ListFreeNodes(dwg_RecordList *list)
{
  if (!list || !list->first) return 0;
  // Unlinking the whole list first leaves it empty, with a null cursor, and still usable; the old
  // last node's null next ends the loop.
  dwg_ListNode *node = dwg_ListUnlinkChain(list, list->first, list->last);
  while (node) {
    dwg_ListNode *next = node->next;
    dwg_MemFree(node);
    node = next;
  }
  return 0;
}

int16_t dwg_ListFree(dwg_RecordList *list)
{
  if (!list) return 0;
  dwg_ListFreeNodes(list);
  dwg_MemFree(list);
  return 0;
}

uint32_t dwg_ListCount(const dwg_RecordList *list) { return list ? list->count : 0; }
dwg_ListNode *dwg_ListFirst(const dwg_RecordList *list) { return list ? list->first : nullptr; }
dwg_ListNode *dwg_ListLast(const dwg_RecordList *list) { return list ? list->last : nullptr; }
dwg_ListNode *dwg_ListCurrent(const dwg_RecordList *list) { return list ? list->current : nullptr; }

int16_t dwg_ListRewind(dwg_RecordList *list)
{
  if (!list) return -1;
  list->current = list->first;
  return 0;
}

int16_t dwg_ListSetCurrent(dwg_RecordList *list, dwg_ListNode *node)
{
  // A null node is accepted and parks the cursor nowhere; a node of another list is refused.
  if (!list || (node && node->owner != list)) return -1;
  list->current = node;
  return 0;
}

int16_t dwg_ListSetCurrentOwn(dwg_ListNode *node)
{
  if (!node || !node->owner) return -1;
  node->owner->current = node;
  return 0;
}

int16_t dwg_ListAdvance(dwg_RecordList *list)
{
  // Stepping past the last node leaves the cursor null, and further calls keep it there until it
  // is set again.
  if (list && list->current) list->current = list->current->next;
  return 0;
}

// Links a null-terminated chain behind after, or at the head when after is null. Returns the
// number of nodes linked, -1 without a list, or -2 when after belongs to another list.
int16_t dwg__ListInsertAfter(dwg_RecordList *list, dwg_ListNode *after, dwg_ListNode *chain)
{
  if (!list) return -1;
  if (after && after->owner != list) return -2;
  if (!chain) return 0;
  int32_t n = 0;
  dwg_ListNode *tail = chain;
  // The chain is walked to its null end to claim each node, count it and find the tail. A chain
  // whose last next still points elsewhere would pull those nodes in too.
  for (dwg_ListNode *p = chain; p; p = p->next) {
    p->owner = list;
    tail = p;
    n++;
  }
  list->count += (uint32_t)n;
  if (!list->first) {
    chain->previous = nullptr;
    tail->next = nullptr;
    // Only filling an empty list moves the cursor; other insertions leave it on its node.
    list->first = list->current = chain;
    list->last = tail;
  } else if (!after) {
    chain->previous = nullptr;
    tail->next = list->first;
    list->first->previous = tail;
    list->first = chain;
  } else {
    tail->next = after->next;
    if (after->next)
      after->next->previous = tail;
    else
      list->last = tail;
    after->next = chain;
    chain->previous = after;
  }
  // The result is capped to fit int16_t, the list's count is not: 40000 nodes add 40000 but return
  // 32767.
  return (int16_t)(n > INT16_MAX ? INT16_MAX : n);
}

int16_t dwg_ListInsertHead(dwg_RecordList *list, dwg_ListNode *chain)
{
  return dwg__ListInsertAfter(list, nullptr, chain);
}

int16_t dwg_ListAppend(dwg_RecordList *list, dwg_ListNode *chain)
{
  // In an empty list last is null, which means the head, and there both ends are the same.
  return dwg__ListInsertAfter(list, list ? list->last : nullptr, chain);
}

int16_t dwg_ListInsertBeforeCurrent(dwg_RecordList *list, dwg_ListNode *chain)
{
  if (!list || !list->current) return -1;
  // With the cursor on the first node, previous is null and the chain becomes the new head.
  return dwg__ListInsertAfter(list, list->current->previous, chain);
}

int16_t dwg_ListInsertBefore(dwg_RecordList *list, dwg_ListNode *node, dwg_ListNode *chain)
{
  if (!list) return -1;
  if (!node || node->owner != list) return -2;
  return dwg__ListInsertAfter(list, node->previous, chain);
}

int16_t dwg_ListInsertAfterCurrent(dwg_RecordList *list, dwg_ListNode *chain)
{
  if (!list || !list->current) return -1;
  return dwg__ListInsertAfter(list, list->current, chain);
}

int16_t dwg_ListInsertAfterNode(dwg_RecordList *list, dwg_ListNode *node, dwg_ListNode *chain)
{
  return dwg__ListInsertAfter(list, node, chain);
}

int16_t dwg_ListInsertTail(dwg_RecordList *list, dwg_ListNode *node)
{
  if (!list) return -1;
  if (!node) return 0;
  // Cuts the node off from any followers, so exactly one node is linked, unlike dwg_ListAppend,
  // which takes a whole chain.
  node->next = nullptr;
  return dwg__ListInsertAfter(list, list->last, node) > 0 ? 1 : -1;
}

// Takes first through last out of the list and returns first, or null with nothing changed. The
// chain's outer links and owner fields keep their old values, so a caller that links it again must
// first set the last node's next to null.
dwg_ListNode *dwg_ListUnlinkChain(dwg_RecordList *list, dwg_ListNode *first, dwg_ListNode *last)
{
  if (!list || !first || !last || list->count == 0) return nullptr;
  if (first->owner != list || last->owner != list) return nullptr;
  uint32_t n = 1;
  int cursor_inside = list->current == first;
  // Checks the whole path before any change. With five nodes, first the third and last the second,
  // the walk reaches the fifth, finds no next and refuses.
  for (dwg_ListNode *p = first; p != last; p = p->next, n++) {
    /* last must follow first in this list. */
    if (!p->next || n >= list->count) return nullptr;
    if (p->next == list->current) cursor_inside = 1;
  }
  list->count -= n;
  dwg_ListNode *before = first->previous, *after = last->next;
  if (before)
    before->next = after;
  else
    list->first = after;
  if (after)
    after->previous = before;
  else
    list->last = before;
  /* A cursor on an unlinked node would outlive it: it moves to the node
  ** behind the chain. */
  if (cursor_inside) list->current = after;
  return first;
}

dwg_ListNode *dwg_ListUnlink(dwg_RecordList *list, dwg_ListNode *node)
{
  return dwg_ListUnlinkChain(list, node, node);
}

dwg_ListNode *dwg_ListUnlinkFirst(dwg_RecordList *list)
{
  // An empty list passes a null node, which dwg_ListUnlinkChain answers with null.
  return list ? dwg_ListUnlink(list, list->first) : nullptr;
}

dwg_ListNode *dwg_ListUnlinkLast(dwg_RecordList *list)
{
  return list ? dwg_ListUnlink(list, list->last) : nullptr;
}

dwg_ListNode *dwg_ListUnlinkNext(dwg_RecordList *list, dwg_ListNode *node)
{
  if (!node || node->owner != list) return nullptr;
  return dwg_ListUnlink(list, node->next);
}

dwg_ListNode *dwg_ListUnlinkPrevious(dwg_RecordList *list, dwg_ListNode *node)
{
  if (!node || node->owner != list) return nullptr;
  return dwg_ListUnlink(list, node->previous);
}

dwg_ListNode *dwg_ListUnlinkRun(dwg_RecordList *list, dwg_ListNode *node, int16_t n)
{
  if (!node || node->owner != list || n < 1) return nullptr;
  dwg_ListNode *last = node;
  // Stops at the end of the list, so a run of 10 started two nodes before the end takes just those
  // that remain.
  for (int16_t i = 1; i < n && last->next; i++) last = last->next;
  return dwg_ListUnlinkChain(list, node, last);
}

/* A node of size bytes (links included), or null. */
static dwg_ListNode *dwg__NewNode(uint32_t size)
{
  dwg_ListNode *node = (dwg_ListNode *)dwg__AllocFixed(size);
  // The size kept includes the link fields; dwg_ListReadNode relies on it to bound its copy.
  if (node) node->size = size;
  return node;
}

dwg_ListNode *dwg_ListAppendBytes(const void *bytes, uint16_t n, dwg_RecordList *list)
{
  if (!list) return nullptr;
  dwg_ListNode *node = dwg__NewNode(sizeof(dwg_ListNode) + n);
  if (!node) return nullptr;
  // The test keeps a null bytes pointer out of memcpy when n is 0.
  if (n) memcpy(dwg_ListData(node), bytes, n);
  if (dwg_ListInsertTail(list, node) != 1) {
    dwg_MemFree(node);
    return nullptr;
  }
  return node;
}

int16_t dwg_ListReadNode(dwg_RecordList *list, void *out, uint16_t n)
{
  if (!list || !list->current) return 0;
  dwg_ListNode *node = list->current;
  // A node with fewer than n data bytes is refused and the cursor stays; only a successful read
  // advances it.
  if (node->size < sizeof(dwg_ListNode) + n) return 0;
  memcpy(out, dwg_ListData(node), n);
  list->current = node->next;
  return 1;
}

/* Links a new node by a position code: 1, or 0. */
static int16_t dwg__Place(dwg_RecordList *list, dwg_ListNode *node, int16_t position,
                          dwg_ListNode *at)
{
  node->next = nullptr;
  int16_t r;
  if (position == DWG_AT_HEAD)
    r = dwg_ListInsertHead(list, node);
  else if (position == DWG_AT_TAIL)
    r = dwg_ListAppend(list, node);
  else if (position == DWG_AT_BEFORE)
    r = dwg_ListInsertBefore(list, at, node);
  else
    r = -1;
  // With next cleared the chain is one node long, so 1 is the only success; an unknown position or
  // a foreign at gives 0.
  return r == 1;
}

/* A node holding a copy of the record, its link fields cleared. */
static dwg_ListNode *dwg__CopyNode(const void *record, uint16_t size)
{
  // A smaller size would make the subtraction below wrap to a huge length.
  if (size < sizeof(dwg_ListNode)) return nullptr;
  dwg_ListNode *node = dwg__NewNode(size);
  if (!node) return nullptr;
  // The record starts with its own link fields; they are skipped, so the new node keeps the zeros
  // of its allocation.
  memcpy((uint8_t *)node + sizeof(dwg_ListNode), (const uint8_t *)record + sizeof(dwg_ListNode),
         size - sizeof(dwg_ListNode));
  return node;
}

dwg_ListNode *dwg_ListAddCopy(const void *record, uint16_t size, dwg_RecordList *list,
                              int16_t position, dwg_ListNode *at)
{
  if (!list) return nullptr;
  dwg_ListNode *node = dwg__CopyNode(record, size);
  if (!node) return nullptr;
  if (!dwg__Place(list, node, position, at)) {
    dwg_MemFree(node);
    return nullptr;
  }
  return node;
}

dwg_ListNode *dwg_ListAddRecord(const dwg_Handle *handle, dwg_Slot slot, const void *record,
                                uint16_t size, dwg_RecordList *list, int16_t position,
                                dwg_ListNode *at)
{
  if (!list) return nullptr;
  dwg_ListNode *node = dwg__CopyNode(record, size);
  if (!node) return nullptr;
  // The index goes first because it rejects duplicates, so the list is not touched for a handle
  // already present. The node's address is stored as the entry's value.
  int32_t r = dwg_IndexInsert(slot, handle, node);
  if (r != DWG_INDEX_DONE) {
    if (r == DWG_INDEX_DUPLICATE) {
      dwg_ErrorCode = DWG_ERR_DUPLICATE;
      dwg_LastDuplicate = *handle;
    } else {
      dwg_ErrorCode = DWG_ERR_INDEX;
    }
    dwg_MemFree(node);
    return nullptr;
  }
  if (!dwg__Place(list, node, position, at)) {
    // The entry must go before the node is freed, or a lookup would return a dangling pointer.
    dwg_IndexRemove(slot, handle);
    dwg_MemFree(node);
    return nullptr;
  }
  return node;
}

void *dwg_AllocCounted(uint16_t size)
{
  void *block = dwg__AllocFixed(size);
  // Failed allocations are not counted; the 16-bit counter wraps from 65535 to 0.
  if (block) dwg_CountedBlocks++;
  return block;
}

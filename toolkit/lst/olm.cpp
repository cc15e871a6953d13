/*
** olm.cpp -- ordered lists: doubly linked lists of fixed-size elements
** with a current element and a walk.
**
** Nodes come from blocks of `grow` nodes and go back to a free chain when
** removed; only olm_Delete returns memory to the heap, so a busy list does
** not churn the allocator.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/lst/lst_int.h"

// Keeps elements directly behind their node headers and hands out the element's address. Adding,
// fetching, removing and walking all share one current node, and olm_Next steps on from it, so an
// olm_Add during a walk makes the walk continue after the new element. Fetching by position,
// removing and clearing reset the walk, and the next olm_Next starts at the first element. A list
// stack is an ordinary list whose user data is an owned copy of its description.
#define OLM__ELEM(n) ((void *)((char *)(n) + sizeof(OLM_NODE)))
// Rounds the block header up to a multiple of 16: an 8-byte pointer gives 16.
#define OLM__HEAD    ((sizeof(OLM_BLOCK) + 15) & ~(size_t)15)

static MSG_ID olm__Fail(MSG_ID id) {
  return msg_Issue(0, id, MSG_ERROR);
}

/* A block of grow nodes onto the free chain, in address order. */
static int olm__Refill(OLM_LIST *l) {
  size_t ns = (size_t)l->node_size;
  OLM_BLOCK *b = (OLM_BLOCK *)lst__Alloc(OLM__HEAD + ns * (size_t)l->grow);
  if (!b) {
    olm__Fail(OLM_NOMEM);
    return 0;
  }
  b->next = l->blocks;
  l->blocks = b;
  char *base = (char *)b + OLM__HEAD;
  // Each node is pushed on the front, so going from the last down leaves node 0 at the head, to be
  // handed out first.
  for (int32_t i = l->grow - 1; i >= 0; i--) {
    OLM_NODE *n = (OLM_NODE *)(base + ns * (size_t)i);
    n->next = l->free;
    l->free = n;
  }
  return 1;
}

OLM_LIST *olm_Create(int32_t flags, int32_t size, int32_t grow, void *user) {
  (void)flags;
  // The upper limit leaves room for the node header and the rounding, so that node_size fits in an
  // int32_t.
  if (size <= 0 || grow < 1 || size > INT32_MAX - 32) {
    olm__Fail(OLM_BADCREATE);
    return nullptr;
  }
  OLM_LIST *l = (OLM_LIST *)lst__Alloc(sizeof(OLM_LIST));
  if (!l) {
    olm__Fail(OLM_NOMEM);
    return nullptr;
  }
  l->size = size;
  l->grow = grow;
  // Rounding to 8 keeps the links of the following node aligned: with a 16-byte header, a 4-byte
  // element gives 24.
  l->node_size = (int32_t)((sizeof(OLM_NODE) + (size_t)size + 7) & ~(size_t)7);
  l->user = user;
  if (!olm__Refill(l)) {
    free(l);
    return nullptr;
  }
  return l;
}

/* The node at a position, or null (no message). */
static OLM_NODE *olm__At(OLM_LIST *l, int32_t position) {
  if (position == OLM_FIRST)
    return l->first;
  if (position == OLM_LAST)
    return l->last;
  if (position == OLM_CURRENT)
    return l->current;
  if (position < 1 || position > l->count)
    return nullptr;
  OLM_NODE *n = l->first;
  for (int32_t i = 1; i < position; i++)
    n = n->next;
  return n;
}

void *olm_Add(int32_t flags, OLM_LIST *list, int32_t position, const void *elem) {
  (void)flags;
  if (!list) {
    olm__Fail(OLM_NULL);
    return nullptr;
  }
  /* The new node goes before `before` (at the end when it is null). */
  OLM_NODE *before;
  // An empty list accepts any position, even 3, because count == 0 is tested before the range.
  // OLM_CURRENT without a current element inserts at the front.
  if (position == OLM_LAST)
    before = nullptr;
  else if (position == OLM_FIRST || list->count == 0)
    before = list->first;
  else if (position == OLM_CURRENT)
    before = list->current ? list->current : list->first;
  else if (position >= 1 && position <= list->count)
    before = olm__At(list, position);
  else {
    olm__Fail(OLM_RANGE);
    return nullptr;
  }
  // Refill before touching any link, so that a failed allocation leaves the list unchanged.
  if (!list->free && !olm__Refill(list))
    return nullptr;
  OLM_NODE *n = list->free;
  list->free = n->next;
  n->next = before;
  n->prev = before ? before->prev : list->last;
  if (n->prev)
    n->prev->next = n;
  else
    list->first = n;
  if (before)
    before->prev = n;
  else
    list->last = n;
  // A reused node still holds its old element's bytes, so a null elem needs an explicit clear.
  if (elem)
    memcpy(OLM__ELEM(n), elem, (size_t)list->size);
  else
    memset(OLM__ELEM(n), 0, (size_t)list->size);
  list->count++;
  list->current = n;
  return OLM__ELEM(n);
}

void *olm_GetAt(int32_t flags, OLM_LIST *list, int32_t position) {
  (void)flags;
  if (!list) {
    olm__Fail(OLM_NULL);
    return nullptr;
  }
  list->walk = 0;
  // Only a number past the end issues a message; OLM_FIRST, OLM_LAST and OLM_CURRENT return null
  // silently when there is no such element.
  if (position >= 1 && position > list->count) {
    olm__Fail(OLM_RANGE);
    return nullptr;
  }
  OLM_NODE *n = olm__At(list, position);
  if (!n)
    return nullptr;
  list->current = n;
  return OLM__ELEM(n);
}

void *olm_Next(int32_t flags, OLM_LIST *list) {
  (void)flags;
  if (!list) {
    olm__Fail(OLM_NULL);
    return nullptr;
  }
  OLM_NODE *n;
  if (list->walk == 0) {
    n = list->first;
  } else if (!list->current) {
    list->walk = 0;
    olm__Fail(OLM_NULL);
    return nullptr;
  } else {
    n = list->current->next;
  }
  // At the end current stays on the last element, and the zeroed walk makes the next call start
  // over.
  if (!n) {
    list->walk = 0;
    return nullptr;
  }
  list->walk++;
  list->current = n;
  return OLM__ELEM(n);
}

MSG_ID olm_RemoveAt(int32_t flags, OLM_LIST *list, int32_t position) {
  (void)flags;
  if (!list)
    return olm__Fail(OLM_NULL);
  OLM_NODE *n = olm__At(list, position);
  if (!n)
    return olm__Fail(OLM_RANGE);
  if (n->prev)
    n->prev->next = n->next;
  else
    list->first = n->next;
  if (n->next)
    n->next->prev = n->prev;
  else
    list->last = n->prev;
  // Must precede the free chain link below, which overwrites n->next.
  if (list->current == n)
    list->current = n->next ? n->next : n->prev;
  n->next = list->free;
  list->free = n;
  list->count--;
  list->walk = 0;
  return 0;
}

MSG_ID olm_Clear(int32_t flags, OLM_LIST *list) {
  (void)flags;
  if (!list)
    return olm__Fail(OLM_NULL);
  if (list->last) {
    // Splices the whole list onto the free chain without visiting its nodes; later adds reuse them
    // in list order, overwriting the old elements.
    list->last->next = list->free;
    list->free = list->first;
  }
  list->first = list->last = list->current = nullptr;
  list->count = 0;
  list->walk = 0;
  return 0;
}

MSG_ID olm_Delete(int32_t flags, OLM_LIST *list) {
  (void)flags;
  if (!list)
    return olm__Fail(OLM_NULL);
  // All nodes, used or free, lie inside the blocks, so freeing these suffices. The user pointer is
  // left to the caller.
  OLM_BLOCK *b = list->blocks;
  while (b) {
    OLM_BLOCK *next = b->next;
    free(b);
    b = next;
  }
  free(list);
  return 0;
}

OLM_LIST *olm_CreateStack(int32_t flags, const OLM_STACKDESC *desc) {
  if (!desc || desc->depth == 0 || !desc->first) {
    msg_Issue(0, LSK_INCOMPLETE, MSG_ERROR);
    return nullptr;
  }
  if (desc->size <= 0) {
    msg_Issue(0, LSK_BADSIZE, MSG_ERROR);
    return nullptr;
  }
  OLM_STACKDESC *copy = (OLM_STACKDESC *)lst__Alloc(sizeof *copy);
  if (!copy) {
    msg_Issue(0, LSK_NOMEM, MSG_ERROR);
    return nullptr;
  }
  *copy = *desc;
  // The copied description still points to the caller's first element; the list gets its own copy
  // of that element below.
  OLM_LIST *l = olm_Create(flags, desc->size, 10, copy);
  if (!l || !olm_Add(flags, l, OLM_FIRST, desc->first)) {
    if (l)
      olm_Delete(flags, l);
    free(copy);
    return nullptr;
  }
  return l;
}

MSG_ID olm_DeleteStack(int32_t flags, OLM_LIST *list) {
  if (!list)
    return olm__Fail(OLM_NULL);
  // Read and freed before the list, which holds the only pointer to it here.
  free(list->user);
  return olm_Delete(flags, list);
}

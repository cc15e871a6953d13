/*
** ndf_write_stack.cpp -- stacks of element pointers in numbered slots: an
** exploded symbol keeps its members' copies on one until they are
** written.  A stack grows by NDF_STACK_STEP entries whenever a push finds
** it full; the slot table grows when all its slots are taken.
*/
#include "ndf/writer/ndf_write_int.h"

#include <new>
#include <vector>

typedef struct ndf__Stack {
  long *entries;
  long capacity;
  long top;          /* index of the top entry, -1 when empty */
} ndf__Stack;

static std::vector<ndf__Stack *> ndf__Slots(NDF_STACK_SLOTS, nullptr);

static ndf__Stack *ndf__StackAt(int slot) {
  if (slot < 0 || (size_t)slot >= ndf__Slots.size()) return nullptr;
  return ndf__Slots[(size_t)slot];
}

int ndf__StackFreeSlot(void) {
  for (size_t i = 0; i < ndf__Slots.size(); i++)
    if (!ndf__Slots[i]) return (int)i;
  return -1;
}

int ndf_StackCreate(int *slot) {
  int s = ndf__StackFreeSlot();
  try {
    if (s < 0) {
      s = (int)ndf__Slots.size();
      ndf__Slots.resize(ndf__Slots.size() * 2, nullptr);
    }
    ndf__Stack *st = new ndf__Stack;
    st->entries = new (std::nothrow) long[NDF_STACK_STEP];
    if (!st->entries) {
      delete st;
      return 1;
    }
    st->capacity = NDF_STACK_STEP;
    st->top = -1;
    ndf__Slots[(size_t)s] = st;
  } catch (const std::bad_alloc &) {
    return 1;
  }
  *slot = s;
  return 0;
}

int ndf_StackPeek(int slot, long *value) {
  ndf__Stack *st = ndf__StackAt(slot);
  if (!st || st->top < 0) return 1;
  *value = st->entries[st->top];
  return 0;
}

int ndf_StackPop(int slot, long *value) {
  if (ndf_StackPeek(slot, value)) return 1;
  ndf__StackAt(slot)->top--;
  return 0;
}

int ndf_StackPush(int slot, long value) {
  ndf__Stack *st = ndf__StackAt(slot);
  if (!st) return 1;
  if (st->top + 1 >= st->capacity) {
    long *bigger = new (std::nothrow) long[(size_t)(st->capacity + NDF_STACK_STEP)];
    if (!bigger) return 1;
    for (long i = 0; i <= st->top; i++) bigger[i] = st->entries[i];
    delete[] st->entries;
    st->entries = bigger;
    st->capacity += NDF_STACK_STEP;
  }
  st->entries[++st->top] = value;
  return 0;
}

int ndf_StackDelete(int slot) {
  ndf__Stack *st = ndf__StackAt(slot);
  if (!st) return 1;
  delete[] st->entries;
  delete st;
  ndf__Slots[(size_t)slot] = nullptr;
  return 0;
}

int ndf_StackInfo(int slot, long *count, long *capacity) {
  ndf__Stack *st = ndf__StackAt(slot);
  if (!st) return 1;
  *count = st->top + 1;
  *capacity = st->capacity;
  return 0;
}

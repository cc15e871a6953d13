/*
** mda_record.cpp -- typed records and their pointers: creating records,
** naming them, owners, and the memory helpers that hang blocks on a
** record's chain.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/mda/mda_int.h"

// Makes typed records and ties them to numbered slots, and hangs further blocks on a record's
// chain. A record starts out zeroed, at least as large as the entity header, with self and owner
// set to number 0 of its model, which means not yet named. Naming takes a number, attaches the
// record to the slot and the entity list, then leaves it locked or stores it; a failure while
// attaching gives the number back. Type and list position are kept in both header and slot or
// list, so they have to change together.
MSG_ID mda__AllocTypedRecord(int flags, MDA_MODEL *m, DTF dtf, void **record) {
  (void)flags;
  *record = nullptr;
  int index = mda__TypeIndex(m, dtf);
  if (index < 0) return MDA_TYPE_NOT_IN_DDF;
  uint32_t size = mda__RecordSize(m->ddf, index);
  if (size < sizeof(MDA_ENTITY_HEADER)) size = sizeof(MDA_ENTITY_HEADER);
  void *r;
  MSG_ID st = mda_AllocMemory(0, nullptr, size, &r);
  if (st) return st;
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)r;
  h->dtf = dtf;
  h->type_index = (uint32_t)index;
  h->self = h->owner = MDA_MAKE_PTR(m - mda__models, 0);
  *record = r;
  return 0;
}

MSG_ID mda_NewRecord(int flags, int model, DTF dtf, void **record) {
  MDA_MODEL *m = mda__Model(model);
  if (!m) {
    *record = nullptr;
    return mda__Error(MDA_INVALID_MODEL);
  }
  return mda__AllocTypedRecord(flags, m, dtf, record);
}

void mda__FreeRecord(void *record) {
  if (record) mda_FreeMemory(0, record);
}

void mda__RecordMoved(void *old_record, void *new_record) {
  /* A record's head block moved (reallocated): the slot that names it
  ** must follow, or the next lock would hand out freed memory. */
  if (!new_record || !(mda__BlockOf(new_record)->flags & MDA_MBLOCK_INDEPENDENT))
    return;
  // A block too small for an entity header cannot be a record, and reading self from it would run
  // past its data.
  if (mda__BlockOf(new_record)->size - sizeof(MDA_MBLOCK) <
      sizeof(MDA_ENTITY_HEADER))
    return;
  MDA_PTR self = ((MDA_ENTITY_HEADER *)new_record)->self;
  MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(self));
  uint32_t n = (uint32_t)MDA_PTR_NUMBER(self);
  // Number 0 means the record has no pointer yet, so there is no slot to correct.
  if (!m || n == 0 || n >= (uint32_t)m->high_water) return;
  MDA_SLOT *s = mda__SlotOf(m, n);
  // Other independent blocks reach this point too, with arbitrary bytes where self would be. Only
  // a slot that really named the old address is changed.
  if (s->record == old_record) s->record = new_record;
}

/* Takes a number for a new entity: a fresh one, or with MDA_USE_RESERVED
** the reserved one passed in (which must be of this model and reserved). */
static MSG_ID mda__TakeNumber(int flags, int model, MDA_PTR *ptr) {
  if (!(flags & MDA_USE_RESERVED)) return mda__AllocPtr(model, ptr);
  MDA_MODEL *m = &mda__models[model];
  uint32_t n = (uint32_t)MDA_PTR_NUMBER(*ptr);
  if (MDA_PTR_MODEL(*ptr) != model || n == 0 ||
      n >= (uint32_t)m->high_water)
    return mda__Error(MDA_INVALID_PTR);
  // The flags must be exactly the reserved mark, so a live or a free number is refused alike.
  if (mda__SlotOf(m, n)->flags != MDA_SLOT_RESERVED)
    return mda__Error(MDA_PTR_ALREADY_CREATED, *ptr);
  return 0;
}

/* Gives a slot its record, type and list entry; common tail of both ways
** of naming a record. */
static MSG_ID mda__Attach(MDA_MODEL *m, MDA_SLOT *s, MDA_PTR ptr, void *record,
                          int cache) {
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)record;
  s->stored = mda__InMemoryModel(m) ? 0 : MDA_NO_STORED;
  // Clearing the flags drops the free or reserved mark, which makes the slot live.
  s->flags = 0;
  s->dtf = h->dtf;
  s->record = record;
  // An entity without an owner becomes its own; mda_SetOwner relies on this to recognise one not
  // yet assigned.
  if (MDA_PTR_IS_NULL(h->owner)) h->owner = ptr;
  h->self = ptr;
  MSG_ID st = mda_AddToEntityList(m->entity_list, (int)h->type_index, ptr);
  if (st) return st;
  m->entity_count++;
  // A failed cache insertion is no error: the entity is complete and merely lacks the cached flag.
  if (cache && mda__CacheInsert(m, (uint32_t)MDA_PTR_NUMBER(ptr)) == 0)
    s->flags |= MDA_SLOT_CACHED;
  return 0;
}

MSG_ID mda_CreatePointer(int flags, void *record, MDA_PTR *ptr) {
  if (!record) return mda__Error(MDA_NULL_MEMPTR);
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)record;
  // The model comes from the record's own header, so the record must have been made for that
  // model, as mda_NewRecord does.
  int model = MDA_PTR_MODEL(h->self);
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  if (h->type_index >= (uint32_t)mda__TypeCount(m->ddf))
    return mda__Error(MDA_INVALID_ARG);
  MSG_ID st = mda__TakeNumber(flags, model, ptr);
  if (st) return st;
  MDA_SLOT *s = mda__SlotOf(m, (uint32_t)MDA_PTR_NUMBER(*ptr));
  mda__FireEvent(m, MDA_EVENT_CREATED, *ptr);
  st = mda__Attach(m, s, *ptr, record, 1);
  if (st) {
    // The record is not freed here, because it was the caller's before the call; mda_CreateEntity,
    // which allocates its own, does free it.
    mda__FreeNumber(m, (uint32_t)MDA_PTR_NUMBER(*ptr), flags & MDA_USE_RESERVED);
    return st;
  }
  if (flags & MDA_CREATE_LOCKED) {
    /* The created event was fired above, so the first unlock reports a
    ** modification, not a second creation. */
    s->flags |= MDA_SLOT_LOCKED | MDA_SLOT_MODIFIED | (1u << MDA_LOCK_SHIFT);
  } else {
    st = mda__StoreRecord(m, s, *ptr);
    if (st) return st;
  }
  if (flags & MDA_CREATE_BACKPTRS) return mda__AddBackPtrs(0, *ptr);
  return 0;
}

MSG_ID mda_CreateEntity(int flags, int model, DTF dtf, void **record,
                        MDA_PTR *ptr) {
  *record = nullptr;
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  MSG_ID st = mda__TakeNumber(flags, model, ptr);
  if (st) return st;
  uint32_t n = (uint32_t)MDA_PTR_NUMBER(*ptr);
  void *r;
  st = mda__AllocTypedRecord(0, m, dtf, &r);
  if (st) {
    mda__FreeNumber(m, n, flags & MDA_USE_RESERVED);
    return st;
  }
  MDA_SLOT *s = mda__SlotOf(m, n);
  st = mda__Attach(m, s, *ptr, r, !(flags & MDA_CREATE_NOCACHE));
  if (st) {
    mda__FreeRecord(r);
    mda__FreeNumber(m, n, flags & MDA_USE_RESERVED);
    return st;
  }
  // No event is fired in this function; the created flag stays on the slot, so the creation can
  // still be reported later.
  s->flags |= MDA_SLOT_CREATED;
  if (flags & MDA_CREATE_STORE) {
    st = mda__StoreRecord(m, s, *ptr);
    if (st) return st;
    *record = s->record;
    return 0;
  }
  // The lock count sits in the bits from MDA_LOCK_SHIFT up and starts at one, so the caller owes
  // one unlock.
  s->flags |= MDA_SLOT_LOCKED | MDA_SLOT_MODIFIED | (1u << MDA_LOCK_SHIFT);
  *record = r;
  return 0;
}

MSG_ID mda_GetPtrType(MDA_PTR ptr, int *family, int *member) {
  if (MDA_PTR_IS_NULL(ptr)) {
    *family = *member = 16000;
    return 0;
  }
  MDA_SLOT *s = mda__LiveSlot(ptr, nullptr);
  // A dead pointer gives the same pair as a null one, so only the returned status tells them
  // apart.
  if (!s) {
    *family = *member = 16000;
    return mda__Error(MDA_INVALID_PTR);
  }
  *family = DTF_FAMILY(s->dtf);
  *member = DTF_MEMBER(s->dtf);
  return 0;
}

MSG_ID mda_SetPtrType(int flags, MDA_PTR ptr, DTF dtf) {
  (void)flags;
  MDA_MODEL *m = nullptr;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  if (!s) return mda__Error(MDA_INVALID_PTR);
  if (!(s->flags & MDA_SLOT_LOCKED) || !s->record) return mda__Error(MDA_NOT_RWLOCKED);
  int index = mda__TypeIndex(m, dtf);
  // This status is returned without issuing a message, unlike the errors above.
  if (index < 0) return MDA_TYPE_NOT_IN_DDF;
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)s->record;
  // The lists are kept per type, so a real change of type moves the pointer from one to the other.
  // The record's block keeps its size.
  if (h->type_index != (uint32_t)index) {
    MSG_ID st = mda_RemoveFromEntityList(m->entity_list, (int)h->type_index, ptr);
    if (st) return st;
    if ((st = mda_AddToEntityList(m->entity_list, index, ptr))) return st;
  }
  h->dtf = dtf;
  h->type_index = (uint32_t)index;
  s->dtf = dtf;
  s->flags |= MDA_SLOT_MODIFIED;
  return 0;
}

MSG_ID mda_GetOwner(int flags, MDA_PTR ptr, MDA_PTR *owner) {
  (void)flags;
  void *r;
  MSG_ID st = mda_LockEntity(0, ptr, &r);
  if (st) return st;
  *owner = ((MDA_ENTITY_HEADER *)r)->owner;
  return mda_UnlockEntity(0, ptr);
}

MSG_ID mda_SetOwner(int flags, void *record, MDA_PTR owner) {
  if (!record) return mda__Error(MDA_NULL_MEMPTR);
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)record;
  // Without flag 1 only an entity that still owns itself is changed, so a second call leaves the
  // first owner in place. A record not yet named also qualifies, as both fields then hold number
  // 0.
  if ((flags & 1) || h->owner == h->self) h->owner = owner;
  return 0;
}

MSG_ID mda_AddMemory(int flags, void *parent, void *data, void *holder) {
  if (!parent || !data || !holder) return mda__Error(MDA_NULL_MEMPTR);
  // Flag 1 says that data is an array address, which lies past the array head, so the header is
  // found in a different way.
  MDA_MBLOCK *b = (flags & 1) ? mda__ArrayBlockOf(data) : mda__BlockOf(data);
  if (memcmp(b->magic, "KLBM", 4) != 0)
    return mda__Error(MDA_BAD_MBLOCK, (void *)b);
  if (!(b->flags & MDA_MBLOCK_INDEPENDENT))
    return mda__Error(MDA_NOT_IND_MBLOCK);
  MDA_MBLOCK *p = mda__BlockOf(parent);
  *(void **)holder = data;
  // The block goes in directly after the parent: P to X becomes P to B to X. B takes over the
  // holder of X before P's holder is overwritten.
  b->next = p->next;
  b->next_holder = p->next_holder;
  p->next = b;
  p->next_holder = (void **)holder;
  // From now on the block is freed with the chain, and mda_FreeMemory refuses it on its own.
  b->flags &= (uint8_t)~MDA_MBLOCK_INDEPENDENT;
  return 0;
}

MSG_ID mda_StrDup(int flags, void *parent, const char *text, void *holder) {
  (void)flags;
  if (!text) return mda__Error(MDA_NULL_MEMPTR);
  // The length includes the terminating zero, so an empty text still gets a block of one byte.
  size_t len = strlen(text) + 1;
  MSG_ID st = mda_AllocMemory(0, parent, (uint32_t)len, holder);
  if (st) return st;
  memcpy(*(void **)holder, text, len);
  return 0;
}

void mem_Zero(size_t count, void *address) {
  // A count of 0 leaves the address untouched, so it may then be null.
  if (count) memset(address, 0, count);
}

void mem_Fill32(size_t count, uint32_t value, void *address) {
  uint32_t *p = (uint32_t *)address;
  // The count is in 32-bit words, not bytes: 3 fills 12 bytes.
  for (size_t i = 0; i < count; i++) p[i] = value;
}

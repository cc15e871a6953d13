/*
** mda_lock.cpp -- locking and unlocking entities: the lock count, the
** slot's state bits and the events fired when a lock completes.
*/
#include "toolkit/mda/mda_int.h"

MSG_ID mda_LockEntity(int flags, MDA_PTR ptr, void **record) {
  MDA_MODEL *m;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  *record = nullptr;
  if (!s) return mda__Error(MDA_INVALID_PTR);
  /* The count has eight bits; one more lock would run into the flags. */
  if (MDA_LOCKS(s->flags) >= MDA_LOCK_MAX)
    return mda__Error(MDA_TOO_MANY_LOCKS);
  if (!(s->flags & (MDA_SLOT_CACHED | MDA_SLOT_LOCKED)) || !s->record) {
    MSG_ID st = mda__SwapInRecord(m, s, ptr);
    if (st) return st;
  }
  *record = s->record;
  s->flags |= MDA_SLOT_LOCKED;
  if (flags & MDA_LOCK_WRITE) {
    if (s->flags & MDA_SLOT_CACHED) mda__CacheRemove(m, s);
    s->flags |= MDA_SLOT_MODIFIED;
  }
  s->flags += 1u << MDA_LOCK_SHIFT;
  return 0;
}

MSG_ID mda_UnlockEntity(int flags, MDA_PTR ptr) {
  MDA_MODEL *m;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  if (!s) return mda__Error(MDA_INVALID_PTR);
  if (flags & MDA_UNLOCK_MODIFIED) s->flags |= MDA_SLOT_MODIFIED;
  if (flags & MDA_UNLOCK_RELEASE) s->flags |= MDA_SLOT_RELEASE;
  if (MDA_LOCKS(s->flags) == 0) return 0;
  s->flags -= 1u << MDA_LOCK_SHIFT;
  bool last = MDA_LOCKS(s->flags) == 0;
  if (!last && !(flags & MDA_UNLOCK_STORE)) return 0;

  if (s->flags & (MDA_SLOT_MODIFIED | MDA_SLOT_CREATED)) {
    int event = MDA_EVENT_MODIFIED;
    if (s->flags & MDA_SLOT_CREATED) {
      event = MDA_EVENT_CREATED;
      s->flags &= ~MDA_SLOT_CREATED;
    }
    mda__FireEvent(m, event, ptr);
  }

  if (!last) {
    /* Other holders keep the record in memory at its address; it is only
    ** written out now, and leaves memory at the last unlock. */
    if ((s->flags & MDA_SLOT_MODIFIED) && !(s->flags & MDA_SLOT_RELEASE)) {
      MSG_ID st = mda__SwapOutSlot(m, s, ptr, 1);
      if (st) {
        s->flags += 1u << MDA_LOCK_SHIFT;
        return st;
      }
    }
    return 0;
  }

  s->flags &= ~MDA_SLOT_LOCKED;
  if (s->flags & MDA_SLOT_RELEASE) {
    if (s->flags & MDA_SLOT_CACHED) mda__CacheRemove(m, s);
    s->flags &= ~(MDA_SLOT_RELEASE | MDA_SLOT_MODIFIED);
    mda__FreeRecord(s->record);
    s->record = nullptr;
  } else if (s->flags & MDA_SLOT_MODIFIED) {
    MSG_ID st = mda__StoreRecord(m, s, ptr);
    if (st) {
      /* Nothing is lost: the caller still holds the lock and the record. */
      s->flags |= MDA_SLOT_LOCKED;
      s->flags += 1u << MDA_LOCK_SHIFT;
      return st;
    }
  } else if (!(s->flags & MDA_SLOT_CACHED)) {
    mda__FreeRecord(s->record);
    s->record = nullptr;
  }
  if (!(s->flags & MDA_SLOT_CACHED)) s->record = nullptr;
  if (flags & MDA_UNLOCK_DELETE) return mda_DeleteEntity(0, ptr);
  return 0;
}

MSG_ID mda_MarkModified(int flags, MDA_PTR ptr) {
  (void)flags;
  MDA_SLOT *s = mda__LiveSlot(ptr, nullptr);
  if (!s) return mda__Error(MDA_INVALID_PTR);
  if (!(s->flags & MDA_SLOT_LOCKED)) return mda__Error(MDA_NOT_RWLOCKED);
  s->flags |= MDA_SLOT_MODIFIED;
  return 0;
}

/*
** mda_delete.cpp -- deleting entities: the refusal of an entity that is
** still referenced, the back pointers of its children, its stored form,
** its record, its cache entry, its number and its entity-list entry.
*/
#include "toolkit/mda/mda_int.h"

MSG_ID mda_DeleteEntity(int flags, MDA_PTR ptr) {
  MDA_MODEL *m;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  if (!s) return mda__Error(MDA_INVALID_PTR);

  /* Refuse before anything changes, so a refused delete leaves every
  ** back pointer as it was. */
  bool parents = m->back_pointer_map && mda__ParentCount(m, ptr) > 0;
  if (m->keep_back_pointers && !(flags & MDA_DEL_FORCE) && parents)
    return mda__Error(MDA_HAS_PARENTS);

  if (m->back_pointer_map && !(flags & MDA_DEL_NO_BACKPTRS)) {
    MSG_ID st = mda__RemoveBackPtrs(0, ptr);
    if (st) return st;
  }
  mda__FireEvent(m, MDA_EVENT_DELETED, ptr);
  if (m->back_pointer_map &&
      !(flags & (MDA_DEL_NO_BACKPTRS | MDA_DEL_KEEP_PARENTS)))
    mda__DropParentInfo(m, ptr);

  mda__DropStored(m, s);
  if ((s->flags & (MDA_SLOT_CACHED | MDA_SLOT_LOCKED)) &&
      !(flags & MDA_DEL_KEEP_MEMORY))
    mda__FreeRecord(s->record);
  s->record = nullptr;
  if (s->flags & MDA_SLOT_CACHED) mda__CacheRemove(m, s);

  int type = mda__TypeIndex(m, s->dtf);
  uint32_t n = (uint32_t)MDA_PTR_NUMBER(ptr);
  mda__FreeNumber(m, n, flags & MDA_DEL_KEEP_RESERVED);
  m->entity_count--;
  if (type >= 0) return mda_RemoveFromEntityList(m->entity_list, type, ptr);
  return 0;
}

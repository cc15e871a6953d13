/*
** txlo_attach_standin.cpp -- the attachment of ATTRIB records to the
** current insert and of ATTDEF records to the attribute block, kept small
** until the terminators module brings its own.
*/
#include "output/txlo_blocks.h"
#include "output/txlo_geom_int.h"

/* Appends ptr to a pointer list hung on rec that grows by 50. */
static MSG_ID txlo__AppendPtr(void *rec, MDA_PTR **list, int32_t *count, MDA_PTR ptr)
{
  // The count doubles as the capacity: a multiple of 50 means the array is full or not there yet.
  // Count 50 grows it to 100 slots, and counts 51 to 99 append without allocating, so the count
  // must change only by appending.
  if (*count % TXLO_BLOCK_SLOTS == 0) {
    uint32_t size = (uint32_t)(*count + TXLO_BLOCK_SLOTS) * (uint32_t)sizeof(MDA_PTR);
    MSG_ID st = *list ? mda_ReallocMemory(0, rec, *list, size, list)
                      : mda_AllocMemory(0, rec, size, list);
    if (st) return st;
  }
  (*list)[(*count)++] = ptr;
  return 0;
}

// Having no current insert is not a failure: *attached stays 0 with status 0, so a caller has to
// look at both outs.
void txlo_AttachAttrib(MDA_PTR attrib, int32_t *attached, MSG_ID *status)
{
  *attached = 0;
  *status = 0;
  if (txlo_CurrentInsert == MDA_NULL_PTR) return;
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, txlo_CurrentInsert, &rec);
  if (st) {
    *status = txlo__DbFailure(st);
    return;
  }
  txl_InsertRec *r = (txl_InsertRec *)rec;
  st = txlo__AppendPtr(r, &r->attribs, &r->attrib_count, attrib);
  if (st == 0) {
    r->attribs_follow = 1;
    *attached = 1;
  }
  MSG_ID unlock = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, txlo_CurrentInsert);
  if (st == 0) st = unlock;
  if (st) *status = txlo__DbFailure(st);
}

// Attaches ptr unless an ATTDEF of the block already has the same default text; a duplicate leaves
// *attached 0 with status 0. A null default text matches nothing, so it never counts as a
// duplicate.
void txlo_AttachAttdef(txl_AttdefRec *attdef, MDA_PTR ptr, int32_t *attached, MSG_ID *status)
{
  *attached = 0;
  *status = 0;
  MDA_PTR block = txlo_AttributeBlock;
  if (block == MDA_NULL_PTR) return;
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, block, &rec);
  if (st) {
    *status = txlo__DbFailure(st);
    return;
  }
  txl_BlockRec *b = (txl_BlockRec *)rec;
  int same = 0;
  for (int32_t i = 0; i < b->attdef_count && !same && st == 0; i++) {
    void *other = nullptr;
    st = mda_LockEntity(0, b->attdefs[i], &other);
    if (st) break;
    const char *v = ((txl_AttdefRec *)other)->default_value;
    same = v && attdef->default_value && strcmp(v, attdef->default_value) == 0;
    // v points into the locked record, so the comparison has to come before this unlock.
    st = mda_UnlockEntity(0, b->attdefs[i]);
  }
  if (st == 0 && !same) {
    st = txlo__AppendPtr(b, &b->attdefs, &b->attdef_count, ptr);
    if (st == 0) *attached = 1;
  }
  MSG_ID unlock = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, block);
  if (st == 0) st = unlock;
  if (st) *status = txlo__DbFailure(st);
}

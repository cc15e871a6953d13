/*
** oannot_attach.cpp -- ATTRIB records attached to the INSERT being built
** and ATTDEF records to the BLOCK that its attributes define.
*/
#include "output/txlo_annot.h"

#include "output/txlo_geom_int.h"

#define TXLO_ATTACH_STEP 50

/* Appends ptr to the pointer list hung on rec; the list grows to the next
** multiple of 50 plus 50 entries each time the count reaches a multiple
** of 50 (a list is made when there is none). */
static MSG_ID txlo__AppendPtr(void *rec, MDA_PTR **list, int32_t *count, MDA_PTR ptr)
{
  if (*count < 0) return MDA_INVALID_ARG;
  if (*count % TXLO_ATTACH_STEP == 0 || !*list) {
    int64_t want = ((int64_t)*count / TXLO_ATTACH_STEP + 1) * TXLO_ATTACH_STEP;
    uint32_t bytes = (uint32_t)(want * (int64_t)sizeof(MDA_PTR));
    MSG_ID st = *list ? mda_ReallocMemory(0, rec, *list, bytes, list)
                      : mda_AllocMemory(0, rec, bytes, list);
    if (st) return st;
  }
  (*list)[(*count)++] = ptr;
  return 0;
}

void txlo_AttachAttrib(MDA_PTR attrib, int32_t *attached, MSG_ID *status)
{
  *attached = 0;
  *status = 0;
  MDA_PTR insert = txlo_CurrentInsert;
  if (MDA_PTR_IS_NULL(insert)) return;
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, insert, &rec);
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
  MSG_ID unlock = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, insert);
  if (st == 0) st = unlock;
  if (st) *status = txlo__DbFailure(st);
}

/* 1 when one of the block's ATTDEFs has the default value text. */
static int txlo__SameDefault(const txl_BlockRec *b, const char *text, MSG_ID *st)
{
  for (int32_t i = 0; i < b->attdef_count && b->attdefs; i++) {
    void *other = nullptr;
    *st = mda_LockEntity(0, b->attdefs[i], &other);
    if (*st) return 0;
    const char *v = ((const txl_AttdefRec *)other)->default_value;
    int same = strcmp(v ? v : "", text ? text : "") == 0;
    *st = mda_UnlockEntity(0, b->attdefs[i]);
    if (*st) return 0;
    if (same) return 1;
  }
  return 0;
}

void txlo_AttachAttdef(txl_AttdefRec *attdef, MDA_PTR ptr, int32_t *attached, MSG_ID *status)
{
  *attached = 0;
  *status = 0;
  MDA_PTR block = txlo_AttributeBlock;
  if (MDA_PTR_IS_NULL(block)) return;
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, block, &rec);
  if (st) {
    *status = txlo__DbFailure(st);
    return;
  }
  txl_BlockRec *b = (txl_BlockRec *)rec;
  int same = txlo__SameDefault(b, attdef ? attdef->default_value : nullptr, &st);
  if (st == 0 && !same) {
    st = txlo__AppendPtr(b, &b->attdefs, &b->attdef_count, ptr);
    if (st == 0) *attached = 1;
  }
  MSG_ID unlock = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, block);
  if (st == 0) st = unlock;
  if (st) *status = txlo__DbFailure(st);
}

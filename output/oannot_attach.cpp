/*
** oannot_attach.cpp -- ATTRIB records attached to the INSERT being built
** and ATTDEF records to the BLOCK that its attributes define (held locked
** until the model's translation ends), and the growth of both lists.
*/
#include "output/txlo_annot.h"

#include "output/txlo_geom_int.h"

#include <climits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#define TXLO_ATTACH_STEP 50

int64_t txlo_PointerSlots(int64_t count)
{
  int64_t cap = TXLO_ATTACH_STEP;
  while (cap < count) cap *= 2;
  return cap;
}

/* Entries an INSERT's ATTRIB list holds for count pointers: the next
** multiple of 50 (the list grows in steps of 50; an element has at most
** ZV_MAX_ATTRIBUTES attributes). */
static int64_t txlo__StepSlots(int64_t count)
{
  return (count + TXLO_ATTACH_STEP - 1) / TXLO_ATTACH_STEP * TXLO_ATTACH_STEP;
}

/* Resizes the list hung on rec to n entries (made when there is none). */
static MSG_ID txlo__Resize(void *rec, MDA_PTR **list, int64_t n)
{
  if (n * (int64_t)sizeof(MDA_PTR) > UINT32_MAX) return KTV_EXC_MEMORY;
  uint32_t bytes = (uint32_t)(n * (int64_t)sizeof(MDA_PTR));
  return *list ? mda_ReallocMemory(0, rec, *list, bytes, list) : mda_AllocMemory(0, rec, bytes, list);
}

/* Appends ptr to the pointer list hung on rec.  A list that the pointer
** fills grows at once to slots(count + 1) entries, so a free entry always
** follows the last; a list that holds less than its count says (one made
** by another hand) is grown before the pointer goes in. */
static MSG_ID txlo__AppendPtr(void *rec, MDA_PTR **list, int32_t *count, MDA_PTR ptr,
                              int64_t (*slots)(int64_t))
{
  if (*count < 0 || *count >= INT32_MAX / 2) return MDA_INVALID_ARG;
  uint32_t size = 0;
  if (*list && mda_GetMemorySize(MDA_MEMSIZE_PLAIN, *list, &size) != 0) size = 0;
  int64_t room = (int64_t)size / (int64_t)sizeof(MDA_PTR);
  if (room < (int64_t)*count + 1) {
    room = slots((int64_t)*count + 1);
    MSG_ID st = txlo__Resize(rec, list, room);
    if (st) return st;
  }
  (*list)[(*count)++] = ptr;
  if (*count >= room) return txlo__Resize(rec, list, slots((int64_t)*count + 1));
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
  st = txlo__AppendPtr(r, &r->attribs, &r->attrib_count, attrib, txlo__StepSlots);
  if (st == 0) {
    r->attribs_follow = 1;
    *attached = 1;
  }
  MSG_ID unlock = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, insert);
  if (st == 0) st = unlock;
  if (st) *status = txlo__DbFailure(st);
}

/* The default values of each attribute block's ATTDEFs, kept beside the
** block so that a symbol placed many times is not searched through all
** its ATTDEFs for every attribute.  An entry whose count differs from its
** block's (a block made anew under a pointer used before) is read again
** from the block. */
typedef struct txlo_AttdefValues {
  int32_t count;
  std::unordered_set<std::string> values;
  bool held;   /* the block is held locked (txlo__Held) */
} txlo_AttdefValues;

static std::unordered_map<MDA_PTR, txlo_AttdefValues> txlo__AttdefValues;

/* The blocks given an ATTDEF since txlo_ReleaseAttdefBlocks last ran, each
** held locked from its first one on.  Only the last unlock of a record
** stores it, packed whole with the lists hung on it: a block that every
** instance of a detail placed many times gives ATTDEFs would otherwise be
** stored again for each, its growing list with it. */
static std::vector<MDA_PTR> txlo__Held;

/* The value set of the block, read from its ATTDEFs when not in step. */
static txlo_AttdefValues *txlo__BlockValues(MDA_PTR ptr, const txl_BlockRec *b, MSG_ID *st)
{
  txlo_AttdefValues *v = &txlo__AttdefValues[ptr];
  if (v->count == b->attdef_count) return v;
  v->values.clear();
  v->count = 0;
  for (int32_t i = 0; i < b->attdef_count && b->attdefs; i++) {
    void *other = nullptr;
    *st = mda_LockEntity(0, b->attdefs[i], &other);
    if (*st) return nullptr;
    const char *text = ((const txl_AttdefRec *)other)->default_value;
    v->values.insert(text ? text : "");
    *st = mda_UnlockEntity(0, b->attdefs[i]);
    if (*st) return nullptr;
  }
  v->count = b->attdef_count;
  return v;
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
  const char *text = attdef && attdef->default_value ? attdef->default_value : "";
  txlo_AttdefValues *values = txlo__BlockValues(block, b, &st);
  if (values && !values->values.count(text)) {
    if (!values->held) {
      /* A second lock, kept until the release. */
      void *again = nullptr;
      st = mda_LockEntity(0, block, &again);
      if (st == 0) {
        txlo__Held.push_back(block);
        values->held = true;
      }
    }
    /* Doubled when full: a block may get an ATTDEF for each of many
    ** instances, and a list grown by a step each time would be copied
    ** whole each time. */
    if (st == 0) st = txlo__AppendPtr(b, &b->attdefs, &b->attdef_count, ptr, txlo_PointerSlots);
    if (st == 0) {
      values->values.insert(text);
      values->count = b->attdef_count;
      *attached = 1;
    }
  }
  MSG_ID unlock = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, block);
  if (st == 0) st = unlock;
  if (st) *status = txlo__DbFailure(st);
}

void txlo_ReleaseAttdefBlocks(MSG_ID *status)
{
  *status = 0;
  for (MDA_PTR block : txlo__Held) {
    auto v = txlo__AttdefValues.find(block);
    if (v != txlo__AttdefValues.end()) v->second.held = false;
    MSG_ID st = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, block);
    if (st && *status == 0) *status = txlo__DbFailure(st);
  }
  txlo__Held.clear();
}

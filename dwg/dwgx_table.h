/*
** dwgx_table.h -- the frame the table writers share (dwgx_tables.cpp and
** dwgx_tables2.cpp): one family of library operations per table kind and
** the course every writer takes through its table's entries.
**
** The fields of each kind travel through its field table (dwgx_fields.h),
** which the load walks the other way.
**
** A table entry takes over the library's record that already holds its
** handle (a standard record, paired with the entry before any table was
** written: dwgx__TakeStandardHandles) and is added as a new record
** otherwise.  What an update replaces of the stored record's extended
** data is the caller's to free, and is freed.
*/
#ifndef ZV_DWG_DWGX_TABLE_H
#define ZV_DWG_DWGX_TABLE_H

#include <cstring>

#include "dwg/dwgx_fields.h"
#include "dwg/dwgx_int.h"

template <class R> struct dwgx_Family {
  int member;                        /* TXL_TBL_* */
  const char *what;                  /* its entries' name in messages */
  int16_t (*rewind)(dwg_Slot);
  int16_t (*next)(dwg_Slot, R *);
  int16_t (*get)(dwg_Slot, const dwg_Handle *, R *);
  int16_t (*update)(dwg_Slot, const R *);
  int16_t (*add)(dwg_Slot, const R *);
  void (*defaults)(R *);
  /* The kind's fields that its field table cannot say, from the entry
  ** (may be null): 0 or the failure. */
  MSG_ID (*fill)(const void *entry, R *rec);
  /* After an entry was handed over (may be null). */
  void (*written)(const R *rec);
};

/* The handle of the family's first library record into out: 1, else 0
** (out untouched). */
template <class R> int dwgx__FirstHandle(const dwgx_Family<R> &f, dwg_Handle *out)
{
  R *rec = (R *)dwgx_Save.record;
  int ok = f.rewind(dwgx_Save.slot) && f.next(dwgx_Save.slot, rec);
  dwgx__CheckLibrary();
  if (ok) *out = rec->handle;
  return ok;
}

/* Sets a header reference to the family's first record when it is unset. */
template <class R> void dwgx__DefaultRef(const dwgx_Family<R> &f, dwg_Handle *field)
{
  dwg_Handle h;
  if (dwg_HandleIsNull(field) && dwgx__FirstHandle(f, &h)) *field = h;
}

/* Entry flags: the DXF group 70 of every kind but STYLE, whose style key
** stands first. */
static inline int32_t dwgx__EntryFlags(const void *entry, int member)
{
  if (member == TXL_TBL_STYLE) return ((const txl_StyleEntry *)entry)->flags;
  return *(const int32_t *)((const char *)entry + sizeof(txl_EntryPrefix));
}

/* One entry into the record buffer and the library. */
template <class R> MSG_ID dwgx__WriteEntry(const dwgx_Family<R> &f, MDA_PTR ptr)
{
  dwgx_WriteState &w = dwgx_Save;
  R *rec = (R *)w.record;
  txl_EntryPrefix *e;
  MSG_ID st = mda_LockEntity(0, ptr, (void **)&e);
  if (st) return st;
  memset(rec, 0, sizeof *rec);
  f.defaults(rec);
  st = dwgx__HandleOf(ptr, &rec->handle);
  if (!st) {
    char what[48];
    snprintf(what, sizeof what, "%s name", f.what);
    dwgx__CopyTextN(rec->name, sizeof rec->name, e->name, TXL_ENTRY_NAME_LEN, what);
    rec->flags = (uint8_t)dwgx__EntryFlags(e, f.member);
    /* An index of the xref its entry depends on (flag 16) only; the
    ** library's default stands for none. */
    if (dwgx__EntryFlags(e, f.member) & 16) rec->xref_index = e->xref_index;
    /* A record read as deleted stays deleted, as the load marked it. */
    rec->skip = e->end_skip;
    dwgx__PutTableFields(f.member, e, rec);
    if (f.fill) st = f.fill(e, rec);
  }
  if (!st) st = dwgx__WriteXdata(&e->xdata, &rec->xdata);
  if (!st) {
    R *old = (R *)calloc(1, sizeof(R));
    int exists = old && f.get(w.slot, &rec->handle, old);
    dwg_ErrorCode = 0;
    if (!(exists ? f.update(w.slot, rec) : f.add(w.slot, rec))) {
      dwgx__CheckLibrary();
      if (rec->xdata) dwg_StreamDataFree(rec->xdata);
    } else {
      dwgx__CheckLibrary();
      if (exists && old->xdata && old->xdata != rec->xdata) dwg_StreamDataFree(old->xdata);
      if (f.written) f.written(rec);
    }
    free(old);
  }
  if (mda_UnlockEntity(0, ptr) != 0 && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  return st;
}

/* Every entry of a table record, then the table taken off its chain. */
template <class R> MSG_ID dwgx__WriteEntries(const dwgx_Family<R> &f, MDA_PTR table)
{
  txl_TableRec *t;
  MSG_ID st = mda_LockEntity(0, table, (void **)&t);
  if (st) return st;
  int32_t n = t->entries && t->count > 0 ? t->count : 0;
  for (int32_t i = 0; !st && i < n; i++) st = dwgx__WriteEntry(f, t->entries[i]);
  if (!st) dwgx__DropFromChain(DWGX_CHAIN_TABLES, table);
  if (mda_UnlockEntity(0, table) != 0 && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  return st;
}

#endif

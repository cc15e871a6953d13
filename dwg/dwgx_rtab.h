/*
** dwgx_rtab.h -- what the table, block and object converters of the DWG
** load share: library texts into the database's fields, the end of one
** converted record, and the bounded reading of a record's handle lists.
*/
#ifndef ZV_DWG_DWGX_RTAB_H
#define ZV_DWG_DWGX_RTAB_H

#include <cstddef>
#include <cstdint>

#include "dwg/dwgx_int.h"
#include "dwg/dwgx_read.h"
#include "toolkit/mda/mda_mblock.h"

/* The open drawing's side record (its table, dictionary and space-block
** handles); one of null handles when there is none. */
const dwg_SideRecord *dwgx__SideOf(void);

/* A new record of a type in the load's model, zeroed: 0 or the failure. */
MSG_ID dwgx__NewLoadRecord(txl_RecordType type, void **record);

/* The end of one converted record: with a pointer it goes to the record
** callback (when st is 0) and is unlocked marked modified; without one it
** is freed.  A failing unlock or free issues CLEANUP_ERR, whose id is
** then returned; else st. */
MSG_ID dwgx__EndLoadRecord(void *record, MDA_PTR ptr, MSG_ID st);

/* DWGR_LIST_SHORT for a list of a record that holds got of count items. */
void dwgx__ListShort(const char *what, const char *kind, const dwg_Handle *of, uint32_t got,
                     int64_t count);

/* The items of a stream into a list hung on the record: at most count of
** them, and no more than the stream holds at item_bytes each (a shorter
** stream keeps what it holds, with a DWGR_LIST_SHORT warning naming the
** list).  take(s, item, &st) reads the stream's next item into the list's
** item: 0 when the stream has no more, *st set when its conversion
** failed.  A null stream or a count of 0 gives an empty list.  0 or the
** failure of an allocation or a conversion. */
template <class T, class Take>
MSG_ID dwgx__ReadStreamList(dwg_StreamData *stream, uint32_t count, uint32_t item_bytes, void *record,
                            T **list, int32_t *n, const char *what, const char *kind,
                            const dwg_Handle *of, Take take)
{
  *list = nullptr;
  *n = 0;
  if (!stream || count == 0) return 0;
  /* The stream bounds what the count may ask for. */
  uint32_t room = (uint32_t)(dwg_StreamDataLength(stream) / item_bytes);
  uint32_t want = count < room ? count : room;
  MSG_ID st = 0;
  if (want > 0) {
    st = mda_AllocMemory(0, record, want * (uint32_t)sizeof(T), list);
    if (st) return st;
  }
  dwg_Stream *s = dwg_StreamOpenRead(stream);
  uint32_t got = 0;
  if (s) {
    for (; !st && got < want; got++)
      if (!take(s, &(*list)[got], &st)) break;
    dwg_StreamClose(s);
  }
  dwgx__CheckRead();
  if (st) return st;
  if (got < count) dwgx__ListShort(what, kind, of, got, count);
  if (got == 0 && *list) {
    mda_FreeSubMemory(0, record, *list);
    *list = nullptr;
  }
  *n = (int32_t)got;
  return 0;
}

/* The handles of a stream into a list of pointers hung on the record, as
** dwgx__ReadStreamList reads them.  0 or the failure of an allocation or
** a lookup. */
MSG_ID dwgx__ReadHandleList(dwg_StreamData *stream, uint32_t count, void *record,
                            MDA_PTR **list, int32_t *n, const char *what, const char *kind,
                            const dwg_Handle *of);

#endif

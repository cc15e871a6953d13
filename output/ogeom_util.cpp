/*
** ogeom_util.cpp -- the small steps every geometry handler and table
** builder of the output direction repeats: new record, header by the
** layer/colour/line-type policy, pointer, table record and entry.
*/
#include "output/txlo_geom_int.h"

#include "translator/txl.h"

// Messages already queued are flushed and the code itself is not printed; with an empty queue only
// a positive code without bit 0x8000 is reported, so zero, negative and flagged codes pass
// silently.
void txlo__PrintFailure(MSG_ID st)
{
  if (msg_PendingCount() > 0)
    msg_Flush(MSG_F_ALL);
  else if (st > 0 && (st & 0x8000) == 0)
    txlo_IssueStop("drawing record", st);
}

// Besides filling eh, this leaves layer, line type and colour in the txlo_Header globals, which
// txlo__ArrowHeader copies into ARC and SOLID records; it must therefore run before the arrows of
// the same element. The reset comes first because it would wipe the values set after it.
void txlo__FillHeader(txl_EntityHeader *eh, int32_t line_style, int32_t pen)
{
  MSG_ID st = 0;
  txlo_ResetEntityHeader(eh, &st);
  txlo_EntityLayer(line_style, pen, eh->layer);
  txlo_EntityLineType(line_style, eh->ltype);
  txlo_EntityColor(pen, &eh->colour);
  memcpy(txlo_HeaderLayer, eh->layer, TXLO_LAYER_LEN);
  memcpy(txlo_HeaderLineType, eh->ltype, TXLO_LAYER_LEN);
  txlo_HeaderColour = eh->colour;
}

MSG_ID txlo__NewRecord(int model, DTF type, void **record)
{
  *record = nullptr;
  MSG_ID st = mda_NewRecord(0, model, type, record);
  if (st) {
    *record = nullptr;
    return txlo__DbFailure(st);
  }
  return 0;
}

// Takes over the record: if no pointer can be made the record is freed here, so the caller must
// not touch it again. A failing append comes later, with *out already set and the record not
// freed.
MSG_ID txlo__Publish(void *record, txlo_Records *list, MDA_PTR *out)
{
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = mda_CreatePointer(0, record, &ptr);
  if (st) {
    mda_FreeMemory(0, record);
    return txlo__DbFailure(st);
  }
  if (out) *out = ptr;
  return list ? txlo_AppendRecord(list, ptr) : 0;
}

MSG_ID txlo__NewTable(int kind, const char *name, int32_t count, txl_TableRec **table)
{
  void *rec = nullptr;
  *table = nullptr;
  MSG_ID st = txlo__NewRecord(mda_GetCurrentModel(), TXL_RT_TABLE(kind), &rec);
  if (st) return st;
  txl_TableRec *t = (txl_TableRec *)rec;
  txlo__SetName(t->name, name);
  t->count = count;
  t->entries = nullptr;
  if (count > 0) {
    st = mda_AllocMemory(0, t, (uint32_t)count * (uint32_t)sizeof(MDA_PTR), &t->entries);
    if (st) {
      mda_FreeMemory(0, t);
      return txlo__DbFailure(st);
    }
  }
  *table = t;
  return 0;
}

MSG_ID txlo__NewEntry(int kind, const char *name, void **entry)
{
  MSG_ID st = txlo__NewRecord(mda_GetCurrentModel(), TXL_RT_ENTRY(kind), entry);
  if (st) return st;
  txl_EntryPrefix *p = (txl_EntryPrefix *)*entry;
  // Cutting at TXL_ENTRY_NAME_LEN - 1 characters leaves room for the terminator.
  size_t n = strnlen(name, TXL_ENTRY_NAME_LEN - 1);
  memcpy(p->name, name, n);
  p->name[n] = '\0';
  return 0;
}

MSG_ID txlo__PublishEntry(txl_TableRec *table, int32_t i, void *entry)
{
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = txlo__Publish(entry, nullptr, &ptr);
  if (st == 0 && i >= 0 && i < table->count) table->entries[i] = ptr;
  return st;
}

MSG_ID txlo__FinishTable(txl_TableRec *table, MSG_ID status)
{
  // Builders call this unconditionally, so a table that was never created just hands its status
  // through.
  if (!table) return status;
  if (status) {
    /* A table that is not whole stays out of the drawing. */
    mda_FreeMemory(0, table);
    return status;
  }
  return txlo__Publish(table, nullptr, nullptr);
}

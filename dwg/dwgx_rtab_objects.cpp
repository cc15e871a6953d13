/*
** dwgx_rtab_objects.cpp -- the objects of an opened DWG drawing into the
** drawing database: the root dictionary (the file's first), the other
** dictionaries, the groups and the multiline styles.  Each converter takes
** the library's current object of its kind; handle lists become lists of
** pointers, a handle not entered yet reserving the pointer its record will
** take.  A list is never longer than its stream holds, whatever its count
** says.  The streams read stay the library's (its records are copied
** shallow) and go with the drawing.
*/
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dwg/dwgx_rtab.h"
#include "toolkit/ddf/ddf.h"

namespace {

/* The end of an object: entered under handle, then to the callback. */
MSG_ID EndObject(void *record, const dwg_Handle *handle, MSG_ID st)
{
  MDA_PTR p = MDA_NULL_PTR;
  if (!st) st = dwgx__EnterRecord(handle, record, &p);
  return dwgx__EndLoadRecord(record, p, st);
}

MSG_ID NewObject(txl_RecordType type, dwg_StreamData *xdata, void **record)
{
  MSG_ID st = dwgx__NewLoadRecord(type, record);
  if (st) return st;
  txl_ObjectPrefix *o = (txl_ObjectPrefix *)*record;
  if (xdata && dwgx_Load.version >= 5)
    st = dwgx__ConvertXdata(xdata, &o->xdata, *record, 0);
  return st;
}

/* The entries of a dictionary, names cut to the record's field (64 bytes
** for the root, 32 for the others). */
template <class E>
MSG_ID Entries(txl_DictionaryRec *d, const dwg_DictionaryRecord *r, E **field)
{
  auto take = [r](dwg_Stream *s, E *to, MSG_ID *st) {
    dwg_DictionaryEntry e;
    memset(&e, 0, sizeof e);
    if (!dwg_ReadDictionaryEntry(s, &e)) return 0;
    dwgx__TakeText(to->name, sizeof to->name, e.name, sizeof e.name, "entry name", "DICTIONARY", &r->handle);
    *st = dwgx__HandleToPointer(&e.handle, &to->ptr);
    return 1;
  };
  uint32_t count = r->entry_count > 0 ? (uint32_t)r->entry_count : 0;
  return dwgx__ReadStreamList(r->entries, count, (uint32_t)sizeof(dwg_DictionaryEntry), d, field,
                              &d->entry_count, "entry list", "DICTIONARY", &r->handle, take);
}

MSG_ID Dictionary(int root)
{
  dwgx_LoadState &l = dwgx_Load;
  dwg_DictionaryRecord *r = &l.record->dictionary;
  memset(r, 0, sizeof *r);
  int16_t ok = dwg_DictionaryNext(l.slot, r);
  dwgx__CheckRead();
  if (!ok) return 0;
  void *rec;
  MSG_ID st = NewObject(root ? TXL_RT_ROOTDICT : TXL_RT_DICTIONARY, r->extra, &rec);
  txl_DictionaryRec *d = (txl_DictionaryRec *)rec;
  if (!st && root) st = Entries(d, r, &d->entries.root);
  if (!st && !root) st = Entries(d, r, &d->entries.other);
  /* The root's reactors are not carried, as the DXF writer gives it none. */
  if (!st && !root)
    st = dwgx__ReadHandleList(r->reactors, r->reactor_count, d, &d->reactors, &d->reactor_count,
                              "reactor list", "DICTIONARY", &r->handle);
  /* The root is known by the drawing's handle of it, where the drawing
  ** keeps one. */
  const dwg_Handle *root_handle = &dwgx__SideOf()->dictionaries[2];
  const dwg_Handle *h = root && !dwg_HandleIsNull(root_handle) ? root_handle : &r->handle;
  return EndObject(rec, h, st);
}

/* ---- Multiline styles --------------------------------------------------------------- */

/* The drawing database's first LTYPE table record, or null. */
MDA_PTR FirstLtypeTable(void)
{
  MDA_MODEL_INFO info;
  if (mda_GetModelInfo(dwgx_Load.model, &info) != 0) {
    msg_DiscardPending();
    return MDA_NULL_PTR;
  }
  int index = ddf_TypeIndex(info.ddf, TXL_RT_TABLE(TXL_TBL_LTYPE));
  if (index < 0 || !info.entity_list || index >= info.entity_list->types) return MDA_NULL_PTR;
  return info.entity_list->head[index];
}

/* The line type of an element by its index in the LTYPE table (the order
** of the library's LTYPE records, which the table converter follows): its
** pointer and its name; the two reserved indexes name BYBLOCK and BYLAYER;
** any other index none, and the name that stands for none in DXF. */
void ElementLtype(txl_MlineStyleElement *e, int16_t index, const txl_TableRec *t)
{
  e->ltype_ptr = MDA_NULL_PTR;
  const char *name = dwgx__StandardLtypes[2];
  if (index == DWG_LTYPE_INDEX_BYBLOCK) name = dwgx__StandardLtypes[1];
  strcpy(e->ltype, name);
  if (!t || index < 0 || index >= t->count || !t->entries) return;
  e->ltype_ptr = t->entries[index];
  txl_EntryPrefix *lt;
  if (mda_LockEntity(0, e->ltype_ptr, (void **)&lt) != 0) {
    msg_DiscardPending();
    return;
  }
  snprintf(e->ltype, sizeof e->ltype, "%.*s", TXL_NAME_LEN - 1, lt->name);
  mda_UnlockEntity(0, e->ltype_ptr);
}

MSG_ID Elements(txl_MlineStyleRec *m, const dwg_MlineStyleRecord *r)
{
  m->element_count = 0;
  if (!r->elements) return 0;
  dwg_Stream *s = dwg_StreamOpenRead(r->elements);
  if (!s) {
    dwgx__CheckRead();
    return 0;
  }
  /* Counted first, then read: as many as the stream holds. */
  dwg_MlineStyleElement x;
  uint32_t n = 0;
  while (n < INT16_MAX && dwg_ReadMlineStyleElement(s, &x)) n++;
  dwg_StreamRewind(s);
  MSG_ID st = n ? mda_AllocMemory(0, m, n * (uint32_t)sizeof(txl_MlineStyleElement),
                                  &m->elements)
                : 0;
  MDA_PTR table = FirstLtypeTable();
  txl_TableRec *t = nullptr;
  if (!st && n && !MDA_PTR_IS_NULL(table) && mda_LockEntity(0, table, (void **)&t) != 0) {
    msg_DiscardPending();
    t = nullptr;
  }
  uint32_t got = 0;
  for (; !st && got < n; got++) {
    memset(&x, 0, sizeof x);
    if (!dwg_ReadMlineStyleElement(s, &x)) break;
    txl_MlineStyleElement *e = &m->elements[got];
    e->offset = x.offset;
    e->colour = x.colour;
    ElementLtype(e, x.linetype, t);
  }
  if (t) mda_UnlockEntity(0, table);
  dwg_StreamClose(s);
  dwgx__CheckRead();
  m->element_count = (int32_t)got;
  return st;
}

}  // namespace

MSG_ID dwgx__ConvertRootDictionary(void) { return Dictionary(1); }
MSG_ID dwgx__ConvertDictionaries(void) { return Dictionary(0); }

MSG_ID dwgx__ConvertGroups(void)
{
  dwgx_LoadState &l = dwgx_Load;
  dwg_GroupRecord *r = &l.record->group;
  memset(r, 0, sizeof *r);
  int16_t ok = dwg_GroupNext(l.slot, r);
  dwgx__CheckRead();
  if (!ok) return 0;
  void *rec;
  MSG_ID st = NewObject(TXL_RT_GROUP, nullptr, &rec);
  txl_GroupRec *g = (txl_GroupRec *)rec;
  if (!st) {
    /* The description is the group's description (300), and, as the
    ** library keeps no other, its name. */
    dwgx__TakeText(g->description, sizeof g->description, r->description,
                   sizeof r->description, "description", "GROUP", &r->handle);
    memcpy(g->name, g->description, sizeof g->name);
    g->unnamed = r->unnamed;
    g->selectable = r->selectable;
    st = dwgx__ReadHandleList(r->reactors, r->reactor_count, g, &g->reactors, &g->reactor_count,
                              "reactor list", "GROUP", &r->handle);
  }
  if (!st)
    st = dwgx__ReadHandleList(r->members, r->member_count, g, &g->members, &g->member_count,
                              "entity list", "GROUP", &r->handle);
  return EndObject(rec, &r->handle, st);
}

MSG_ID dwgx__ConvertMlineStyles(void)
{
  dwgx_LoadState &l = dwgx_Load;
  dwg_MlineStyleRecord *r = &l.record->mlinestyle;
  memset(r, 0, sizeof *r);
  int16_t ok = dwg_MlineStyleNext(l.slot, r);
  dwgx__CheckRead();
  if (!ok) return 0;
  void *rec;
  MSG_ID st = NewObject(TXL_RT_MLINESTYLE, r->extra, &rec);
  txl_MlineStyleRec *m = (txl_MlineStyleRec *)rec;
  if (!st) {
    dwgx__TakeText(m->name, sizeof m->name, r->name, sizeof r->name, "name", "MLINESTYLE",
                   &r->handle);
    dwgx__TakeText(m->description, sizeof m->description, r->description, sizeof r->description,
                   "description", "MLINESTYLE", &r->handle);
    m->start_angle = r->start_angle * (180.0 / M_PI);
    m->end_angle = r->end_angle * (180.0 / M_PI);
    m->fill_colour = (uint16_t)r->fill_colour;
    m->flags = (uint16_t)r->flags;
    st = Elements(m, r);
  }
  /* The owner the style names is its one reactor. */
  if (!st && !dwg_HandleIsNull(&r->owner)) {
    st = mda_AllocMemory(0, m, (uint32_t)sizeof(MDA_PTR), &m->reactors);
    if (!st) st = dwgx__HandleToPointer(&r->owner, &m->reactors[0]);
    if (!st) m->reactor_count = 1;
  }
  return EndObject(rec, &r->handle, st);
}

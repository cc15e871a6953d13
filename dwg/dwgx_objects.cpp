/*
** dwgx_objects.cpp -- the drawing database's non-graphical objects
** (dictionaries, groups, multiline styles) and its class records handed
** to the library after the entities.
**
** A new library drawing holds standard objects of its own: a root
** dictionary with the group and multiline-style dictionaries and the
** STANDARD style.  A drawing database with a root dictionary brings all
** of these itself, so the library's are removed before anything refers to
** them, and the database's root dictionary is written first: the file's
** first dictionary is its root.  Without one the library's stay and the
** database's objects are added beside them.
*/
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dwg/dwgx_int.h"

/* ---- The library's standard objects --------------------------------------------- */

/* 1 when the objects chain holds a record of the type. */
static int dwgx__ChainHolds(txl_RecordType type)
{
  MDA_ENTLIST *c = dwgx_Save.chains;
  MDA_PTR p;
  c->cursor[DWGX_CHAIN_OBJECTS] = c->head[DWGX_CHAIN_OBJECTS];
  while (mda_NextEntity(c, DWGX_CHAIN_OBJECTS, &p) == 0)
    if (dwgx__IsRecordOf(p, type)) return 1;
  return 0;
}

MSG_ID dwgx__TakeStandardObjects(void)
{
  dwgx_WriteState &w = dwgx_Save;
  if (!dwgx__ChainHolds(TXL_RT_ROOTDICT)) return 0;
  dwg_TableRecord *any = (dwg_TableRecord *)calloc(1, sizeof *any);
  if (!any) return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, w.path);
  std::vector<dwg_Handle> handles;
  dwg_ObjectRewind(w.slot);
  for (uint32_t kind; (kind = dwg_ObjectKind(w.slot)) != 0;) {
    int16_t ok = 0;
    dwg_Handle h = w.zero;
    switch (kind) {
    case DWG_OBJ_DICTIONARY: ok = dwg_DictionaryNext(w.slot, &any->dictionary), h = any->dictionary.handle; break;
    case DWG_OBJ_MLINESTYLE: ok = dwg_MlineStyleNext(w.slot, &any->mlinestyle), h = any->mlinestyle.handle; break;
    case DWG_OBJ_GROUP: ok = dwg_GroupNext(w.slot, &any->group), h = any->group.handle; break;
    default: ok = dwg_OtherObjectNext(w.slot, &any->other), h = any->other.handle; break;
    }
    if (!ok) break;
    handles.push_back(h);
  }
  free(any);
  dwgx__CheckLibrary();
  for (const dwg_Handle &h : handles) {
    dwg_ObjectDelete(w.slot, &h);
    dwgx__CheckLibrary();
  }
  /* The library's STANDARD style is gone: the drawing's header names its
  ** own, or the first style written becomes current. */
  w.header->cmlstyle = w.zero;
  w.objects_replaced = 1;
  return 0;
}

/* ---- Streams of handles and entries ----------------------------------------------- */

/* A stream of the handles of n records, written by put; null for none. */
static MSG_ID dwgx__HandleStream(const MDA_PTR *ptrs, int32_t n,
                                 int16_t (*put)(dwg_Stream *, const dwg_Handle *),
                                 dwg_StreamData **out)
{
  *out = nullptr;
  if (!ptrs || n <= 0) return 0;
  dwg_Stream *s;
  MSG_ID st = dwgx__OpenStream(out, &s);
  if (st) return st;
  int ok = 1;
  for (int32_t i = 0; !st && ok && i < n; i++) {
    dwg_Handle h = dwgx_Save.zero;
    st = dwgx__HandleOf(ptrs[i], &h);
    if (!st) ok = put(s, &h) != 0;
  }
  MSG_ID closed = dwgx__CloseStream(out, s, ok);
  if (st && *out) {
    dwg_StreamDataFree(*out);
    *out = nullptr;
  }
  return st ? st : closed;
}

/* The entry stream of a dictionary: name (cut to the library's field with
** a warning) and the handle of the record each entry names. */
template <class E>
static MSG_ID dwgx__EntryStream(const E *entries, int32_t n, size_t width, dwg_StreamData **out)
{
  *out = nullptr;
  dwg_Stream *s;
  MSG_ID st = dwgx__OpenStream(out, &s);
  if (st) return st;
  int ok = 1;
  for (int32_t i = 0; !st && ok && i < n; i++) {
    dwg_DictionaryEntry e;
    memset(&e, 0, sizeof e);
    dwgx__CopyTextN(e.name, sizeof e.name, entries[i].name, width, "dictionary entry name");
    st = dwgx__HandleOf(entries[i].ptr, &e.handle);
    if (!st) ok = dwg_WriteDictionaryEntry(s, &e) != 0;
  }
  MSG_ID closed = dwgx__CloseStream(out, s, ok);
  if (st && *out) {
    dwg_StreamDataFree(*out);
    *out = nullptr;
  }
  return st ? st : closed;
}

/* ---- The object writers ----------------------------------------------------------- */

/* Streams a record buffer of the kind holds. */
static void dwgx__FreeStreams(dwg_StreamData **streams, size_t n)
{
  for (size_t i = 0; i < n; i++)
    if (streams[i]) {
      dwg_StreamDataFree(streams[i]);
      streams[i] = nullptr;
    }
}

/* The end every object writer shares: the add (the library owns the
** streams from then on; refused, they are freed), the record off its
** chain, the unlock. */
static MSG_ID dwgx__EndObject(MDA_PTR ptr, MSG_ID st, int16_t (*add)(dwg_Slot, const void *),
                              dwg_StreamData **streams, size_t n)
{
  if (!st) {
    dwg_ErrorCode = 0;
    if (!add(dwgx_Save.slot, dwgx_Save.record)) {
      dwgx__CheckLibrary();
      dwgx__FreeStreams(streams, n);
    }
    dwgx__CheckLibrary();
    dwgx__DropFromChain(DWGX_CHAIN_OBJECTS, ptr);
  } else {
    dwgx__FreeStreams(streams, n);
  }
  if (mda_UnlockEntity(0, ptr) != 0 && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  return st;
}

static int16_t dwgx__AddDictionary(dwg_Slot s, const void *r)
{
  return dwg_DictionaryAdd(s, (const dwg_DictionaryRecord *)r);
}
static int16_t dwgx__AddGroup(dwg_Slot s, const void *r)
{
  return dwg_GroupAdd(s, (const dwg_GroupRecord *)r);
}
static int16_t dwgx__AddMlineStyle(dwg_Slot s, const void *r)
{
  return dwg_MlineStyleAdd(s, (const dwg_MlineStyleRecord *)r);
}

/* Both kinds of dictionary: entries (the root's names are 64 bytes, the
** others' 32), and for the others their owners' references. */
static MSG_ID dwgx__WriteDict(MDA_PTR ptr, int root)
{
  txl_DictionaryRec *d;
  MSG_ID st = mda_LockEntity(0, ptr, (void **)&d);
  if (st) return st;
  dwg_DictionaryRecord *r = &dwgx_Save.record->dictionary;
  memset(r, 0, sizeof *r);
  st = dwgx__HandleOf(ptr, &r->handle);
  if (!st) st = dwgx__WriteXdata(&d->p.xdata, &r->extra);
  int32_t n = d->entry_count;
  int has = root ? d->entries.root != nullptr : d->entries.other != nullptr;
  /* The library counts entries in 16 bits. */
  n = dwgx__ClampInt("entry count of a dictionary", "", n, 0, 32767);
  if (!st && n > 0 && has) {
    r->entry_count = (int16_t)n;
    st = root ? dwgx__EntryStream(d->entries.root, n, sizeof d->entries.root->name, &r->entries)
              : dwgx__EntryStream(d->entries.other, n, sizeof d->entries.other->name, &r->entries);
  }
  if (!st && !root && d->reactor_count > 0 && d->reactors) {
    r->reactor_count = (uint32_t)d->reactor_count;
    st = dwgx__HandleStream(d->reactors, d->reactor_count, dwg_WriteObjectHandle, &r->reactors);
  }
  if (!r->entries) r->entry_count = 0;
  if (!r->reactors) r->reactor_count = 0;
  dwg_StreamData *streams[] = {r->extra, r->entries, r->reactors};
  return dwgx__EndObject(ptr, st, dwgx__AddDictionary, streams, 3);
}

MSG_ID dwgx__WriteRootDictionary(MDA_PTR ptr) { return dwgx__WriteDict(ptr, 1); }
MSG_ID dwgx__WriteDictionary(MDA_PTR ptr) { return dwgx__WriteDict(ptr, 0); }

MSG_ID dwgx__WriteGroup(MDA_PTR ptr)
{
  txl_GroupRec *g;
  MSG_ID st = mda_LockEntity(0, ptr, (void **)&g);
  if (st) return st;
  dwg_GroupRecord *r = &dwgx_Save.record->group;
  /* Nothing of the record written before stays: description and flags
  ** come from the group itself. */
  memset(r, 0, sizeof *r);
  st = dwgx__HandleOf(ptr, &r->handle);
  /* The library's group has no room for extended data. */
  dwgx__CopyTextN(r->description, sizeof r->description, g->description, TXL_NAME_LEN,
                  "group description");
  r->unnamed = (int16_t)g->unnamed;
  r->selectable = (int16_t)g->selectable;
  if (!st) st = dwgx__HandleStream(g->members, g->member_count, dwg_WriteGroupHandle, &r->members);
  if (!st) st = dwgx__HandleStream(g->reactors, g->reactor_count, dwg_WriteGroupHandle2, &r->reactors);
  r->member_count = r->members ? (uint32_t)g->member_count : 0;
  r->reactor_count = r->reactors ? (uint32_t)g->reactor_count : 0;
  dwg_StreamData *streams[] = {r->members, r->reactors};
  return dwgx__EndObject(ptr, st, dwgx__AddGroup, streams, 2);
}

/* ---- Multiline styles ---------------------------------------------------------------- */

/* The index a multiline-style element gives its line type: the position
** of the line type in the library's LTYPE list (the list the file's
** LTYPE table follows and a reader counts in), the reserved indexes for
** BYBLOCK and BYLAYER, -1 for one the drawing does not hold. */
static int16_t dwgx__LtypeIndex(const txl_MlineStyleElement *e)
{
  int found;
  dwg_Handle h = dwgx_Save.zero;
  if (dwgx__RefHandle(DWGX_NAME_LTYPE, e->ltype_ptr, e->ltype, TXL_NAME_LEN, &h, &found,
                      "a multiline-style element keeps no line type") != 0 || !found) {
    msg_DiscardPending();
    return -1;
  }
  dwg_LtypeRecord *r = (dwg_LtypeRecord *)calloc(1, sizeof *r);
  if (!r) return -1;
  int16_t index = -1, i = 0;
  dwg_Slot s = dwgx_Save.slot;
  for (int16_t ok = dwg_LtypeRewind(s); ok && dwg_LtypeNext(s, r); i++) {
    if (dwg_HandleCompare(&r->handle, &h) != 0) continue;
    if (strcmp(r->name, dwgx__StandardLtypes[1]) == 0) index = DWG_LTYPE_INDEX_BYBLOCK;
    else if (strcmp(r->name, dwgx__StandardLtypes[2]) == 0) index = DWG_LTYPE_INDEX_BYLAYER;
    else index = i;
    break;
  }
  free(r);
  dwgx__CheckLibrary();
  return index;
}

static MSG_ID dwgx__ElementStream(const txl_MlineStyleRec *m, int32_t n, dwg_StreamData **out)
{
  dwg_Stream *s;
  MSG_ID st = dwgx__OpenStream(out, &s);
  if (st) return st;
  int ok = 1;
  for (int32_t i = 0; ok && i < n; i++) {
    const txl_MlineStyleElement *e = &m->elements[i];
    dwg_MlineStyleElement x;
    memset(&x, 0, sizeof x);
    x.colour = (int16_t)e->colour;
    x.linetype = dwgx__LtypeIndex(e);
    x.offset = e->offset;
    ok = dwg_WriteMlineStyleElement(s, &x) != 0;
  }
  return dwgx__CloseStream(out, s, ok);
}

MSG_ID dwgx__WriteMlineStyle(MDA_PTR ptr)
{
  dwgx_WriteState &w = dwgx_Save;
  txl_MlineStyleRec *m;
  MSG_ID st = mda_LockEntity(0, ptr, (void **)&m);
  if (st) return st;
  dwg_MlineStyleRecord *r = &w.record->mlinestyle;
  memset(r, 0, sizeof *r);
  dwg_MlineStyleDefaults(r);
  dwgx__CheckLibrary();
  st = dwgx__HandleOf(ptr, &r->handle);
  if (!st) st = dwgx__WriteXdata(&m->p.xdata, &r->extra);
  r->flags = (int16_t)m->flags;
  r->start_angle = m->start_angle * 0.017453292519943295;
  r->end_angle = m->end_angle * 0.017453292519943295;
  /* 16 bits: 256 (by layer) stays 256. */
  r->fill_colour = (int16_t)m->fill_colour;
  if (!st && m->reactor_count > 0 && m->reactors) st = dwgx__HandleOf(m->reactors[0], &r->owner);
  /* The library counts elements in a byte. */
  int32_t n = m->elements ? m->element_count : 0;
  n = dwgx__ClampInt("element count of multiline style ", m->name, n, 0, 255);
  r->element_count = (uint8_t)(n > 0 ? n : 0);
  if (!st && n > 0) st = dwgx__ElementStream(m, n, &r->elements);
  if (!r->elements) r->element_count = 0;
  dwgx__CopyTextN(r->name, sizeof r->name, m->name, TXL_NAME_LEN, "multiline style name");
  dwgx__CopyTextN(r->description, sizeof r->description, m->description, TXL_NAME_LEN,
                  "multiline style description");
  if (!st && dwg_HandleIsNull(&w.header->cmlstyle)) w.header->cmlstyle = r->handle;
  dwg_StreamData *streams[] = {r->extra, r->elements};
  return dwgx__EndObject(ptr, st, dwgx__AddMlineStyle, streams, 2);
}

/* ---- The pass over the objects --------------------------------------------------------- */

MSG_ID dwgx__WriteObjects(void)
{
  MDA_ENTLIST *c = dwgx_Save.chains;
  MDA_PTR p;
  MSG_ID st = 0;
  /* Root dictionaries first (the file's first dictionary is its root),
  ** then the others in the database's order. */
  for (int pass = 0; !st && pass < 2; pass++) {
    c->cursor[DWGX_CHAIN_OBJECTS] = c->head[DWGX_CHAIN_OBJECTS];
    while (!st && mda_NextEntity(c, DWGX_CHAIN_OBJECTS, &p) == 0) {
      int family, member;
      dwgx__TypeOf(p, &family, &member);
      int root = family == TXL_FAM_DICTIONARY && member == 1;
      if (pass == 0 ? !root : root) continue;
      if (root) st = dwgx__WriteRootDictionary(p);
      else if (family == TXL_FAM_DICTIONARY && member == 2) st = dwgx__WriteDictionary(p);
      else if (family == TXL_FAM_GROUP && member == 0) st = dwgx__WriteGroup(p);
      else if (family == TXL_FAM_MLINESTYLE && member == 0) st = dwgx__WriteMlineStyle(p);
      else dwgx__Post(MSG_ERROR, DWGW_UNKNOWN_TYPE, family, member);
    }
  }
  return st;
}

/* ---- Classes -------------------------------------------------------------------------- */

static MSG_ID dwgx__ClassStatus;
static int16_t dwgx__ClassNumber;

static int dwgx__WriteClass(MDA_PTR ptr)
{
  int family, member;
  dwgx__TypeOf(ptr, &family, &member);
  if (family != TXL_FAM_CLASS) return 0;
  txl_ClassRec *k;
  MSG_ID st = mda_LockEntity(0, ptr, (void **)&k);
  if (st) {
    dwgx__ClassStatus = st;
    return 1;
  }
  dwg_ClassRecord *r = &dwgx_Save.record->klass;
  memset(r, 0, sizeof *r);
  st = dwgx__WriteXdata(&k->p.xdata, &r->extra);
  if (!st) {
    static const char *const what[3] = {"class record name", "class name", "class application"};
    char *fields[3] = {r->dxf_name, r->class_name, r->app_name};
    size_t sizes[3] = {sizeof r->dxf_name, sizeof r->class_name, sizeof r->app_name};
    for (int i = 0; i < 3; i++) dwgx__CopyTextN(fields[i], sizes[i], k->names[i], sizeof k->names[i], what[i]);
    /* The database keeps no capabilities or kind: a plain class of
    ** objects, numbered in the database's order from the first class
    ** number on. */
    r->number = dwgx__ClassNumber++;
    dwg_ErrorCode = 0;
    if (!dwg_ClassAdd(dwgx_Save.slot, r) && r->extra) dwg_StreamDataFree(r->extra);
    dwgx__CheckLibrary();
  }
  if (mda_UnlockEntity(0, ptr) != 0 && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  dwgx__ClassStatus = st;
  return st != 0;
}

MSG_ID dwgx__WriteClasses(MDA_PTR unused)
{
  (void)unused;
  dwgx__ClassStatus = 0;
  dwgx__ClassNumber = (int16_t)dwg_ClassNextNumber(dwgx_Save.slot);
  MSG_ID st = mda_ForEachEntity(0, dwgx_Save.model, dwgx__WriteClass);
  return dwgx__ClassStatus ? dwgx__ClassStatus : st;
}

/*
** dwgx_names.cpp -- references by name: the maps of the drawing database's
** table entries and BLOCK records by name, made once a save, and the
** resolution of an entity's layer, line type, style or block to the handle
** of its record.
**
** The drawing database names its references (ddb.h: the writers go by
** name); a stored pointer is taken first when it names a record of the
** right kind in the drawing.  A name finds the database's entry of that
** name exactly, else of that name in any letter case, else the library's
** record of that name (its standard records: layer "0", BYLAYER ...);
** what a name resolved to is remembered, so every name is looked up once.
*/
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "dwg/dwgx_int.h"

typedef struct dwgx__Resolved {
  dwg_Handle handle;
  int found;
} dwgx__Resolved;

struct dwgx_Names {
  std::unordered_map<std::string, MDA_PTR> exact[DWGX_NAME_TABLES];
  std::unordered_map<std::string, MDA_PTR> folded[DWGX_NAME_TABLES];
  std::unordered_map<std::string, dwgx__Resolved> resolved[DWGX_NAME_TABLES];
  std::unordered_map<int32_t, MDA_PTR> style_keys;
};

/* Entry member of each name table (BLOCK: the BLOCK record). */
static const int dwgx__Member[DWGX_NAME_TABLES] = {
  TXL_TBL_LTYPE, TXL_TBL_LAYER, TXL_TBL_STYLE, TXL_TBL_DIMSTYLE, TXL_TBL_APPID, TXL_TBL_UCS, 0, 0,
};
static const char *const dwgx__What[DWGX_NAME_TABLES] = {
  "line type", "layer", "text style", "dimension style", "application", "UCS", "block",
  "multiline style",
};

static txl_RecordType dwgx__TypeOfTable(int table)
{
  if (table == DWGX_NAME_BLOCK) return TXL_RT_BLOCK;
  if (table == DWGX_NAME_MLSTYLE) return TXL_RT_MLINESTYLE;
  return TXL_RT_ENTRY(dwgx__Member[table]);
}

static std::string dwgx__Fold(const std::string &name)
{
  std::string key(name);
  for (char &c : key) c = (char)toupper((unsigned char)c);
  return key;
}

void dwgx__TypeOf(MDA_PTR ptr, int *family, int *member)
{
  *family = *member = 16000;
  if (MDA_PTR_IS_NULL(ptr) || mda_GetPtrType(ptr, family, member) != 0) {
    msg_DiscardPending();
    *family = *member = 16000;
  }
}

int dwgx__IsRecordOf(MDA_PTR ptr, txl_RecordType type)
{
  if (MDA_PTR_IS_NULL(ptr) || MDA_PTR_MODEL(ptr) != dwgx_Save.model) return 0;
  int family, member;
  dwgx__TypeOf(ptr, &family, &member);
  return family == DTF_FAMILY(type) && member == DTF_MEMBER(type);
}

/* Names of one table record's entries; a record that cannot be read is
** passed over (its writer reports it). */
static void dwgx__AddEntries(dwgx_Names *n, MDA_PTR table)
{
  int family, member, t;
  dwgx__TypeOf(table, &family, &member);
  for (t = 0; t < DWGX_NAME_BLOCK && dwgx__Member[t] != member; t++) {}
  txl_TableRec *rec;
  if (mda_LockEntity(0, table, (void **)&rec) != 0) {
    msg_DiscardPending();
    return;
  }
  for (int32_t i = 0; rec->entries && i < rec->count; i++) {
    txl_EntryPrefix *e;
    if (mda_LockEntity(0, rec->entries[i], (void **)&e) != 0) {
      msg_DiscardPending();
      continue;
    }
    std::string name(e->name, strnlen(e->name, TXL_ENTRY_NAME_LEN));
    if (t < DWGX_NAME_BLOCK) {
      n->exact[t].emplace(name, rec->entries[i]);
      n->folded[t].emplace(dwgx__Fold(name), rec->entries[i]);
    }
    if (member == TXL_TBL_STYLE)
      n->style_keys.emplace(((txl_StyleEntry *)e)->key, rec->entries[i]);
    mda_UnlockEntity(0, rec->entries[i]);
  }
  mda_UnlockEntity(0, table);
}

MSG_ID dwgx__BuildNames(void)
{
  dwgx__FreeNames();
  dwgx_Names *n = new (std::nothrow) dwgx_Names();
  if (!n) return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, dwgx_Save.path);
  MDA_ENTLIST *c = dwgx_Save.chains;
  MDA_PTR p;
  try {
    c->cursor[DWGX_CHAIN_TABLES] = c->head[DWGX_CHAIN_TABLES];
    while (mda_NextEntity(c, DWGX_CHAIN_TABLES, &p) == 0) dwgx__AddEntries(n, p);
    /* The last BLOCK of a name is the one a reference by name finds. */
    c->cursor[DWGX_CHAIN_BLOCKS] = c->head[DWGX_CHAIN_BLOCKS];
    while (mda_NextEntity(c, DWGX_CHAIN_BLOCKS, &p) == 0) {
      txl_BlockRec *b;
      if (mda_LockEntity(0, p, (void **)&b) != 0) {
        msg_DiscardPending();
        continue;
      }
      n->exact[DWGX_NAME_BLOCK][std::string(b->name, strnlen(b->name, TXL_NAME_LEN))] = p;
      mda_UnlockEntity(0, p);
    }
    c->cursor[DWGX_CHAIN_OBJECTS] = c->head[DWGX_CHAIN_OBJECTS];
    while (mda_NextEntity(c, DWGX_CHAIN_OBJECTS, &p) == 0) {
      int family, member;
      txl_MlineStyleRec *m;
      dwgx__TypeOf(p, &family, &member);
      if (family != TXL_FAM_MLINESTYLE) continue;
      if (mda_LockEntity(0, p, (void **)&m) != 0) {
        msg_DiscardPending();
        continue;
      }
      std::string name(m->name, strnlen(m->name, TXL_NAME_LEN));
      n->exact[DWGX_NAME_MLSTYLE].emplace(name, p);
      n->folded[DWGX_NAME_MLSTYLE].emplace(dwgx__Fold(name), p);
      mda_UnlockEntity(0, p);
    }
  } catch (...) {
    delete n;
    return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, dwgx_Save.path);
  }
  dwgx_Save.names = n;
  return 0;
}

void dwgx__FreeNames(void)
{
  delete dwgx_Save.names;
  dwgx_Save.names = nullptr;
}

MDA_PTR dwgx__RecordByName(int table, const char *name)
{
  dwgx_Names *n = dwgx_Save.names;
  if (!n || !name || table < 0 || table >= DWGX_NAME_TABLES) return MDA_NULL_PTR;
  std::string key(name);
  auto it = n->exact[table].find(key);
  if (it != n->exact[table].end()) return it->second;
  if (table == DWGX_NAME_BLOCK) return MDA_NULL_PTR;
  it = n->folded[table].find(dwgx__Fold(key));
  return it == n->folded[table].end() ? MDA_NULL_PTR : it->second;
}

MDA_PTR dwgx__StyleByKey(int32_t key)
{
  dwgx_Names *n = dwgx_Save.names;
  if (!n) return MDA_NULL_PTR;
  auto it = n->style_keys.find(key);
  return it == n->style_keys.end() ? MDA_NULL_PTR : it->second;
}

/* The library's multiline style of a name (its standard one): 1 with its
** handle, else 0. */
static int16_t dwgx__LibraryMlineStyle(const char *name, dwg_Handle *out)
{
  dwg_Slot s = dwgx_Save.slot;
  /* A buffer of its own: the save's record buffer may be in use. */
  dwg_TableRecord *any = (dwg_TableRecord *)calloc(1, sizeof *any);
  if (!any) return 0;
  int16_t found = 0;
  dwg_ObjectRewind(s);
  for (uint32_t kind; !found && (kind = dwg_ObjectKind(s)) != 0;) {
    int16_t ok = kind == DWG_OBJ_MLINESTYLE ? dwg_MlineStyleNext(s, &any->mlinestyle)
                 : kind == DWG_OBJ_DICTIONARY ? dwg_DictionaryNext(s, &any->dictionary)
                 : kind == DWG_OBJ_GROUP      ? dwg_GroupNext(s, &any->group)
                                              : dwg_OtherObjectNext(s, &any->other);
    if (!ok) break;
    if (kind == DWG_OBJ_MLINESTYLE && strncmp(any->mlinestyle.name, name, sizeof any->mlinestyle.name) == 0) {
      *out = any->mlinestyle.handle;
      found = 1;
    }
  }
  free(any);
  return found;
}

/* The library's record of a name: 1 with its handle, else 0.  A failed
** search is no library error here: the error code is kept as it was. */
static int dwgx__LibraryFind(int table, const char *name, dwg_Handle *out)
{
  int32_t code = dwg_ErrorCode;
  dwg_Handle h = dwgx_Save.zero;
  char text[DWG_NAME_SIZE + 4];
  snprintf(text, sizeof text, "%s", name);
  dwg_Slot s = dwgx_Save.slot;
  int16_t ok = 0;
  switch (table) {
  case DWGX_NAME_LTYPE: ok = dwg_LtypeFind(s, text, &h); break;
  case DWGX_NAME_LAYER: ok = dwg_LayerFind(s, text, &h); break;
  case DWGX_NAME_STYLE: ok = dwg_StyleFind(s, text, &h); break;
  case DWGX_NAME_DIMSTYLE: ok = dwg_DimstyleFind(s, text, &h); break;
  case DWGX_NAME_APPID: ok = dwg_AppidFind(s, text, &h); break;
  case DWGX_NAME_UCS: ok = dwg_UcsFind(s, text, &h); break;
  case DWGX_NAME_MLSTYLE: ok = dwgx__LibraryMlineStyle(text, &h); break;
  default: ok = dwg_BlockFind(s, text, &h); break;
  }
  dwg_ErrorCode = code;
  if (!ok || dwg_HandleIsNull(&h)) return 0;
  *out = h;
  return 1;
}

MSG_ID dwgx__RefHandle(int table, MDA_PTR stored, const char *field, size_t width, dwg_Handle *out,
                       int *found, const char *instead)
{
  *found = 0;
  if (dwgx__IsRecordOf(stored, dwgx__TypeOfTable(table))) {
    *found = 1;
    return dwgx__HandleOf(stored, out);
  }
  dwgx_Names *n = dwgx_Save.names;
  if (!field || !field[0] || !n) return 0;
  try {
    std::string key(field, strnlen(field, width));
    const char *name = key.c_str();
    auto it = n->resolved[table].find(key);
    if (it != n->resolved[table].end()) {
      if ((*found = it->second.found)) *out = it->second.handle;
      return 0;
    }
    dwgx__Resolved r = {dwgx_Save.zero, 0};
    MDA_PTR p = dwgx__RecordByName(table, name);
    if (!MDA_PTR_IS_NULL(p)) {
      MSG_ID st = dwgx__HandleOf(p, &r.handle);
      if (st) return st;
      r.found = 1;
    } else if (dwgx__LibraryFind(table, name, &r.handle)) {
      r.found = 1;
    } else if (instead) {
      dwgx__Post(MSG_WARNING, DWGW_NO_SUCH_NAME, dwgx__What[table], name, instead);
    }
    n->resolved[table].emplace(key, r);
    if ((*found = r.found)) *out = r.handle;
  } catch (...) {
    return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, dwgx_Save.path);
  }
  return 0;
}

MSG_ID dwgx__AppidHandle(const char *name, dwg_Handle *out)
{
  int found;
  MSG_ID st = dwgx__RefHandle(DWGX_NAME_APPID, MDA_NULL_PTR, name, TXL_NAME_LEN, out, &found,
                              nullptr);
  if (st || found) return st;
  /* An application the drawing does not list: registered in the file, as
  ** every application of extended data must be. */
  dwg_AppidRecord rec;
  memset(&rec, 0, sizeof rec);
  dwg_AppidDefaults(&rec);
  snprintf(rec.name, sizeof rec.name, "%s", name);
  dwg_NextHandle(dwgx_Save.slot, &rec.handle);
  dwgx__CheckLibrary();
  if (!dwg_AppidAdd(dwgx_Save.slot, &rec)) {
    dwgx__CheckLibrary();
    return DWGW_LIBRARY_ERROR;
  }
  try {
    dwgx__Resolved r = {rec.handle, 1};
    dwgx_Save.names->resolved[DWGX_NAME_APPID][std::string(name)] = r;
  } catch (...) {
    return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, dwgx_Save.path);
  }
  *out = rec.handle;
  return 0;
}

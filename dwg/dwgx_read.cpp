/*
** dwgx_read.cpp -- the DWG load driver: the work buffers and maps of one
** load, the library started with the load's code-page hooks, the file
** opened, the read steps run, and everything given back at the end; the
** same steps on a drawing a caller has open already (dwgx_ReadSteps).
**
** A file the library cannot open or read ends with one message that names
** the file, the library's reason and the byte offset where it failed: the
** library's own text knows neither file nor place.  A file of a release
** not read is named by its version mark and release.  What the library
** passes over, cuts or finds damaged on the way comes through the load's
** notice hook and is reported once per kind, with its count and where
** the first was.
*/
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "drawingdb/ddb_names.h"

#include "dwg/dwgx_int.h"
#include "dwg/dwgx_read.h"
#include "dwg/dwgx_rent.h"

dwgx_LoadState dwgx_Load;

void dwgx__CheckRead(void)
{
  if (dwg_ErrorCode != 0) {
    dwgx__Post(MSG_ERROR, DWGR_LIBRARY_ERROR, dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
  }
}

const char *dwgx__LoadPath(void)
{
  return dwgx_Load.path && dwgx_Load.path[0] ? dwgx_Load.path : "(drawing in memory)";
}

size_t dwgx__TextLength(const char *text, size_t width)
{
  const size_t n = text ? strnlen(text, width) : 0;
  /* A text that fills the library's field may have been cut there, by
  ** bytes: an escape it cut in two is left off. */
  return n + 1 >= width ? txl_WholeLength(text, n) : n;
}

size_t dwgx__CutText(const char *text, size_t n, size_t size)
{
  return n < size ? n : txl_CutLength(text, n, size - 1);
}

/* The warning of a library text of n bytes longer than its field, of
** which kept bytes are kept (dwgx__TakeText). */
static void dwgx__TellCut(const char *text, size_t n, size_t kept, const char *what, const char *kind,
                          const dwg_Handle *of)
{
  if (kind) {
    char h[DWG_HEX_SIZE] = "0";
    if (of) dwg_HandleToHex(of, h);
    /* The library's text need not end within its field. */
    char shown[DWG_BLOCK_PATH];
    snprintf(shown, sizeof shown, "%.*s", (int)(n < sizeof shown ? n : sizeof shown - 1), text);
    int chars = 0;
    for (size_t at = 0; at < kept; at += txl_CharLength(text, kept, at)) chars++;
    dwgx__Post(MSG_WARNING, DWGR_TEXT_CUT, dwgx__LoadPath(), what, kind, h, shown, chars);
  } else {
    char was[80], held[80];
    snprintf(was, sizeof was, "'%.*s'", (int)(n < 60 ? n : 60), text);
    snprintf(held, sizeof held, "'%.*s'", (int)(kept < 60 ? kept : 60), text);
    dwgx__Post(MSG_WARNING, DWGR_VALUE_CLAMPED, what, was, held);
  }
}

void dwgx__TakeText(char *field, size_t size, const char *text, size_t width, const char *what,
                    const char *kind, const dwg_Handle *of)
{
  if (size == 0) return;
  size_t n = dwgx__TextLength(text, width);
  if (n >= size) {
    const size_t kept = dwgx__CutText(text, n, size);
    dwgx__TellCut(text, n, kept, what, kind, of);
    n = kept;
  }
  if (n) memcpy(field, text, n);
  memset(field + n, 0, size - n);
}

/* The names of blocks, layers and UCS of the load as kept
** (dwgx__KeepName), by DWGX_KEEP_*. */
static txl_NameKeeper dwgx__Kept[DWGX_KEEP_KINDS];

MSG_ID dwgx__KeepName(int keep, char *field, const char *text, size_t width, const char *kind,
                      const dwg_Handle *of, int tell_cut)
{
  static const char *const kWhat[DWGX_KEEP_KINDS] = {"block", "layer", "UCS"};
  if (!text) text = "";
  const size_t n = dwgx__TextLength(text, width);
  std::string agrees;
  try {
    txl_KeepName(&dwgx__Kept[keep], text, n, field, &agrees);
  } catch (const std::bad_alloc &) {
    return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  }
  const size_t len = strnlen(field, TXL_NAME_LEN);
  memset(field + len, 0, TXL_NAME_LEN - len);
  /* A name kept apart is told whole (DWGR_NAMES_AGREE) where it is
  ** first met: its cut is no news. */
  const bool apart = len != dwgx__CutText(text, n, TXL_NAME_LEN) || memcmp(field, text, len) != 0;
  if (tell_cut && n >= TXL_NAME_LEN && !apart) dwgx__TellCut(text, n, len, "name", kind, of);
  if (!agrees.empty()) {
    char h[DWG_HEX_SIZE] = "0";
    if (of) dwg_HandleToHex(of, h);
    dwgx__Post(MSG_WARNING, DWGR_NAMES_AGREE, dwgx__LoadPath(), kind, h, kWhat[keep], std::string(text, n).c_str(),
               agrees.c_str(), TXL_NAME_LEN - 1, field);
  }
  return 0;
}

MSG_ID dwgx__BeginRead(dwg_Slot slot, dwgx_RecordCallback callback)
{
  dwgx_LoadState &L = dwgx_Load;
  if (!((L.header = (dwg_HeaderRecord *)dwgx__Alloc(sizeof *L.header)) &&
        (L.ent = (dwg_EntityHeader *)dwgx__Alloc(sizeof *L.ent)) &&
        (L.data = (dwg_EntityData *)dwgx__Alloc(sizeof *L.data)) &&
        (L.record = (dwg_TableRecord *)dwgx__Alloc(sizeof *L.record)) &&
        (L.item = (dwg_XdataItem *)dwgx__Alloc(sizeof *L.item))))
    return DWGR_NO_MEMORY;
  L.slot = slot;
  L.callback = callback;
  L.in_block = 0;
  L.style_counter = 1;
  L.first_dictionary = 1;
  L.model = mda_GetCurrentModel();
  L.handles = otm_Create(0, (int32_t)sizeof(dwgx_HandleEntry), otm_CompareString, nullptr);
  if (!L.handles) return OTM_NOMEM;
  L.styles = otm_Create(0, (int32_t)sizeof(dwgx_StyleEntry), otm_CompareString, nullptr);
  if (!L.styles) return OTM_NOMEM;
  L.blocks = otm_Create(0, (int32_t)sizeof(dwgx_BlockEntry), otm_CompareString, nullptr);
  if (!L.blocks) return OTM_NOMEM;
  L.block_names = otm_Create(0, (int32_t)sizeof(dwgx_BlockNameEntry), otm_CompareString, nullptr);
  if (!L.block_names) return OTM_NOMEM;
  L.passed = otm_Create(0, (int32_t)sizeof(dwgx_PassedEntry), otm_CompareInt32, nullptr);
  if (!L.passed) return OTM_NOMEM;
  for (txl_NameKeeper &k : dwgx__Kept) k = txl_NameKeeper();
  return 0;
}

void dwgx__EndRead(void)
{
  dwgx_LoadState &L = dwgx_Load;
  OTM_TREE **trees[] = {&L.blocks, &L.block_names, &L.handles, &L.styles, &L.passed};
  for (OTM_TREE **t : trees) {
    if (*t) otm_Delete(0, *t);
    *t = nullptr;
  }
  dwgx__FreeBuffers(&L.header, &L.ent, &L.data, &L.record, &L.item);
  for (txl_NameKeeper &k : dwgx__Kept) k = txl_NameKeeper();
  L.slot = 0;
  L.list = nullptr;
}

MSG_ID dwgx__PassOver(int32_t key, const char *what, uint32_t n)
{
  dwgx_PassedEntry e;
  memset(&e, 0, sizeof e);
  e.key = key;
  e.what = what;
  auto *at = (dwgx_PassedEntry *)otm_InsertFind(0, dwgx_Load.passed, &e);
  if (!at) return dwgx__Post(MSG_ERROR, DWGR_MAP_INSERT_FAILED);
  at->count += n;
  return 0;
}

/* What names an entity kind passed over: a class's DXF name from the
** file's class table ("class WIPEOUT"), else the kind's name or number. */
static void dwgx__PassedName(int32_t kind, char *out, size_t size)
{
  dwgx_LoadState &L = dwgx_Load;
  if (kind >= DWG_CLASS_ENTITY) {
    dwg_ClassRecord *k = &L.record->klass;
    int found = 0;
    if (L.slot && dwg_ClassRewind(L.slot))
      while (!found && dwg_ClassNext(L.slot, k)) found = k->number == kind && k->dxf_name[0];
    dwg_ErrorCode = 0;
    if (found)
      snprintf(out, size, "class %.*s", (int)sizeof k->dxf_name, k->dxf_name);
    else
      snprintf(out, size, "class number %d", (int)kind);
    return;
  }
  const char *name = dwgx__KindName((dwg_EntityKind)kind);
  if (strcmp(name, "entity") != 0)
    snprintf(out, size, "kind %s", name);
  else
    snprintf(out, size, "kind %d", (int)kind);
}

void dwgx__ReportPassed(void)
{
  OTM_TREE *t = dwgx_Load.passed;
  if (!t) return;
  while (auto *e = (dwgx_PassedEntry *)otm_Next(0, t)) {
    if (e->key < DWGX_PASSED_TABLE) {
      char name[80];
      dwgx__PassedName(e->key, name, sizeof name);
      dwgx__Post(MSG_WARNING, DWGR_UNKNOWN_ENTITY, name, (unsigned)e->count);
    } else
      dwgx__Post(MSG_WARNING, DWGR_NOT_CONVERTED, (unsigned)e->count, e->what ? e->what : "records");
  }
  otm_Delete(0, t);
  dwgx_Load.passed = otm_Create(0, (int32_t)sizeof(dwgx_PassedEntry), otm_CompareInt32, nullptr);
}

MSG_ID dwgx__RunSteps(void)
{
  static MSG_ID (*const steps[])(void) = {
    dwgx__KeepLayerNames, dwgx__ReadHeader, dwgx__ReadEntities, dwgx__ReadTables, dwgx__ReadBlocks,
    dwgx__ReadObjects, dwgx__ReadBlockRecords, dwgx__ReadClasses, dwgx__FixBlockNames,
  };
  dwgx_LoadState &L = dwgx_Load;
  L.version = dwg_GetVersion(L.slot);
  dwgx__CheckRead();
  MSG_ID st = 0;
  for (auto step : steps)
    if ((st = step()) != 0) break;
  dwgx__ReportPassed();
  return st;
}

/* ---- The library's notices ----------------------------------------------------- */

void dwgx__LoadNotice(int16_t notice)
{
  dwgx_LoadState &L = dwgx_Load;
  uint16_t kind = dwg_State ? dwg_State->notice_kind : 0;
  /* The notices and kinds a drawing can give are few: a row is found by
  ** a look along the table. */
  uint32_t i = 0;
  while (i < L.notice_kinds && (L.notices[i].notice != notice || L.notices[i].kind != kind)) i++;
  if (i == L.notice_kinds) {
    if (i == L.notice_room) {
      uint32_t room = L.notice_room ? 2 * L.notice_room : 32;
      auto *grown = (dwgx_NoticeRow *)realloc(L.notices, room * sizeof(dwgx_NoticeRow));
      if (!grown) {
        L.notices_unkept++;
        return;
      }
      L.notices = grown;
      L.notice_room = room;
    }
    L.notice_kinds++;
    L.notices[i] = {notice, kind, 0, dwg_State ? dwg_State->notice_handle : dwg_Handle{},
                    dwg_State ? dwg_State->notice_offset : -1, dwg_State ? dwg_State->notice_value : 0,
                    dwg_State ? dwg_State->notice_type : (uint16_t)0};
  }
  L.notices[i].count++;
}

/* The record a check-value notice is given for, by its kind: "the LINE
** record" / "3 LINE records", "the LAYER table record", or, of a kind not
** told, "an object" / "3 objects" (the place follows the text). */
static void dwgx__CheckedRecords(uint16_t kind, uint32_t n, char *out, size_t size)
{
  static const char *const tables[DWG_OLD_TABLES] = {"BLOCK", "LAYER", "STYLE", "LTYPE", "VIEW",
                                                     "UCS", "VPORT", "APPID", "DIMSTYLE", "viewport-entity"};
  const char *many = n == 1 ? "" : "s";
  char what[48];
  if (kind >= DWG_NOTICE_KIND_TABLE && kind < DWG_NOTICE_KIND_TABLE + DWG_OLD_TABLES)
    snprintf(what, sizeof what, "%s table record%s", tables[kind - DWG_NOTICE_KIND_TABLE], many);
  else if (kind >= DWG_NOTICE_KIND_TYPE && kind < DWG_NOTICE_KIND_TYPE + 0x80)
    snprintf(what, sizeof what, "record%s of type %u", many, (unsigned)(kind - DWG_NOTICE_KIND_TYPE));
  else if (kind > 0 && kind < DWG_NOTICE_KIND_TABLE && strcmp(dwgx__KindName(kind), "entity") != 0)
    snprintf(what, sizeof what, "%s record%s", dwgx__KindName(kind), many);
  else if (kind > 0 && kind < DWG_NOTICE_KIND_TABLE)
    snprintf(what, sizeof what, "entity record%s of type %u", many, (unsigned)kind);
  else
    snprintf(what, sizeof what, "object%s", many);
  if (n == 1)
    snprintf(out, size, "%s %s", kind ? "the" : "an", what);
  else
    snprintf(out, size, "%u %s", (unsigned)n, what);
}

/* What a check-value notice says of n records of a kind: read as they
** stand, or left out. */
static void dwgx__CheckText(int16_t notice, uint16_t kind, uint32_t n, char *out, size_t size)
{
  char records[80];
  dwgx__CheckedRecords(kind, n, records, sizeof records);
  bool left = notice == DWG_NOTICE_CHECK_LEFT_OUT;
  if (n == 1)
    snprintf(out, size, "the check value of %s disagrees with its data; it is %s", records,
             left ? "left out" : "read as it stands");
  else
    snprintf(out, size, "the check values of %s disagree with their data; they are %s", records,
             left ? "left out" : "read as they stand");
}

/* What a notice of a reference read with its default says of n records
** (kind: DWG_NOTICE_REF_KIND), the handle found in the first given (and,
** for one of another kind, its object type). */
static void dwgx__RefDefaultText(uint16_t kind, uint32_t n, uint64_t found, uint16_t type, char *out, size_t size)
{
  const unsigned ref = kind >> 10, found_kind = (kind >> 8) & 3, entity = kind & 0xFF;
  /* By the reference's kind (row 0: a DIMENSION's dimension style; the
  ** last three a LAYER's line type, a DIMSTYLE's text style and an LTYPE
  ** dash's shape file): its name,
  ** what becomes of one record or of many, the default named, the table
  ** an older file's index names a record of, and the object type it
  ** calls for (0: an owner, of a type its entity's kind allows). */
  static const struct {
    const char *name, *one, *many, *value, *table;
    uint16_t wanted;
  } refs[DWG_NOTICE_REF_KINDS + 3] = {
      {"dimension style", "it is read without a dimension style", "they are read without a dimension style", "",
       "DIMSTYLE", 69},
      {"layer", "it is read on layer %s", "they are read on layer %s", dwgx__DefaultLayer, "LAYER", 51},
      {"line type", "it is read with the line type %s", "they are read with the line type %s", dwgx__DefaultLtype,
       "LTYPE", 57},
      {"text style", "it is read with the text style %s", "they are read with the text style %s",
       dwgx__StandardStyle, "STYLE", 53},
      {"shape file", "its shape is named by its number", "their shapes are named by their numbers", "", "STYLE", 53},
      {"dimension style", "it is read with the dimension style %s", "they are read with the dimension style %s",
       dwgx__StandardStyle, "DIMSTYLE", 69},
      {"MLINE style", "it is read with the MLINE style %s", "they are read with the MLINE style %s",
       dwgx__StandardStyle, "", 73},
      {"owner", "it is read where its chain puts it", "they are read where their chains put them", "", "", 0},
      {"BLOCK entity", "its block is read without it", "their blocks are read without them", "", "", 4},
      {"line type", "it is read with the line type %s", "they are read with the line type %s",
       dwgx__StandardLtypes[0], "", 57},
      {"text style", "it is read with the first text style", "they are read with the first text style", "", "", 53},
      {"shape file", "its dash is read without one", "their dashes are read without one", "", "", 53},
  };
  const bool table = entity >= DWG_NOTICE_REF_TABLE;
  unsigned row = ref < DWG_NOTICE_REF_KINDS ? ref : 0;
  if (ref == DWG_NOTICE_REF_DIMSTYLE && entity == DWG_DIMENSION) row = 0;
  if (table)
    row = ref == DWG_NOTICE_REF_SHAPE_FILE                    ? DWG_NOTICE_REF_KINDS + 2
          : entity == DWG_NOTICE_REF_TABLE + DWG_OT_LAYER ? DWG_NOTICE_REF_KINDS
                                                          : DWG_NOTICE_REF_KINDS + 1;
  char records[80], rule[96], handle[DWG_HEX_SIZE];
  if (ref == DWG_NOTICE_REF_BLOCK_ENTITY)
    n == 1 ? snprintf(records, sizeof records, "the BLOCK_HEADER")
           : snprintf(records, sizeof records, "%u BLOCK_HEADERs", (unsigned)n);
  else
    dwgx__CheckedRecords((uint16_t)(table ? DWG_NOTICE_KIND_TABLE + entity - DWG_NOTICE_REF_TABLE : entity), n,
                         records, sizeof records);
  snprintf(rule, sizeof rule, n == 1 ? refs[row].one : refs[row].many, refs[row].value);
  const dwg_Handle h = dwg_HandleMake(found);
  dwg_HandleToHex(&h, handle);
  if (found_kind == DWG_NOTICE_FOUND_KIND) {
    char named[48], wanted[56] = "no owner it may have";
    dwg_ObjectTypeName(type, named, sizeof named);
    if (refs[row].wanted == type) {
      /* Of the kind called for, but another's: a BLOCK another
      ** BLOCK_HEADER owns. */
      snprintf(wanted, sizeof wanted, "another block's");
    } else if (refs[row].wanted) {
      dwg_ObjectTypeName(refs[row].wanted, wanted + 4, sizeof wanted - 4);
      memcpy(wanted, "not ", 4);
    }
    if (n == 1)
      snprintf(out, size, "%s names for its %s the object of handle %s, %s, %s; %s", records, refs[row].name, handle,
               named, wanted, rule);
    else
      snprintf(out, size, "%s name for their %s objects of other kinds (the first handle %s, %s); %s", records,
               refs[row].name, handle, named, rule);
  } else if (found_kind == DWG_NOTICE_FOUND_NULL)
    snprintf(out, size, n == 1 ? "%s names no object for its %s (a null handle); %s"
                               : "%s name no object for their %s (null handles); %s", records, refs[row].name, rule);
  else if (found_kind == DWG_NOTICE_FOUND_INDEX && n == 1)
    snprintf(out, size, "%s names for its %s the record of index %u of the %s table, which is marked erased or "
                        "past the table's end; %s", records, refs[row].name, (unsigned)found, refs[row].table, rule);
  else if (found_kind == DWG_NOTICE_FOUND_INDEX)
    snprintf(out, size, "%s name for their %s records of the %s table marked erased or past the table's end (the "
                        "first of index %u); %s", records, refs[row].name, refs[row].table, (unsigned)found, rule);
  else if (type != 0 && n == 1)
    snprintf(out, size, "%s names for its %s handle %s, a record its table does not read (not listed, or its data "
                        "damaged); %s", records, refs[row].name, handle, rule);
  else if (type != 0)
    snprintf(out, size, "%s name for their %s handles of records their tables do not read (the first %s); %s",
             records, refs[row].name, handle, rule);
  else if (n == 1)
    snprintf(out, size, "%s names for its %s handle %s, which no object of the file has; %s", records,
             refs[row].name, handle, rule);
  else
    snprintf(out, size, "%s name for their %s handles no object of the file has (the first %s); %s", records,
             refs[row].name, handle, rule);
}

/* What a notice of a table record left out or a control's entry passed
** over says (notice DWG_NOTICE_RECORD_DAMAGED or _ASTRAY) of n records
** of a table (kind), value the handle listed and type the object type
** found of the first. */
static void dwgx__RecordText(int16_t notice, uint16_t kind, uint32_t n, uint64_t value, uint16_t type, char *out,
                             size_t size)
{
  /* The object type of each table's records, by DWG_OT_*. */
  static const uint16_t own[DWG_OLD_TABLES] = {49, 51, 53, 57, 61, 63, 65, 67, 69, 71};
  const unsigned table = kind >= DWG_NOTICE_KIND_TABLE ? kind - DWG_NOTICE_KIND_TABLE : DWG_OLD_TABLES;
  char records[80], handle[DWG_HEX_SIZE];
  dwgx__CheckedRecords(kind, n, records, sizeof records);
  const dwg_Handle h = dwg_HandleMake(value);
  dwg_HandleToHex(&h, handle);
  if (notice == DWG_NOTICE_RECORD_DAMAGED) {
    const char *what = table == DWG_OT_BLOCK ? (n == 1 ? "its block with it" : "their blocks with them")
                                             : (n == 1 ? "what names it is read with its default"
                                                       : "what names them is read with its default");
    snprintf(out, size, n == 1 ? "the data of %s do not read (they end before its fields and references do: a "
                                 "damaged count or size); it is left out, and %s"
                               : "the data of %s do not read (they end before their fields and references do: "
                                 "damaged counts or sizes); they are left out, and %s",
             records, what);
    return;
  }
  char *record = strstr(records, " record");
  if (record) *record = '\0';  /* "the STYLE table" */
  char why[128];
  if (table < DWG_OLD_TABLES && type == own[table]) {
    snprintf(why, sizeof why, "a record it lists before");
  } else {
    char found[48], wanted[48] = "a record of the table";
    dwg_ObjectTypeName(type, found, sizeof found);
    if (table < DWG_OLD_TABLES) dwg_ObjectTypeName(own[table], wanted, sizeof wanted);
    snprintf(why, sizeof why, "%s, not %s", found, wanted);
  }
  if (n == 1)
    snprintf(out, size, "%s lists handle %s, %s; the entry is passed over", records, handle, why);
  else
    snprintf(out, size, "%s lists %u entries that are no records of it, or records it lists before (the first "
                        "handle %s, %s); the entries are passed over", records, (unsigned)n, handle, why);
}

/* What a notice says with its count n, value the one it tells of the
** first record: a text of the library's reading notices, each told as
** the drafter meets it. */
static void dwgx__NoticeText(int16_t notice, uint16_t kind, uint32_t n, uint64_t value, uint16_t type, char *out,
                             size_t size)
{
  if (notice == DWG_NOTICE_CHECK_OBJECT || notice == DWG_NOTICE_CHECK_LEFT_OUT) {
    dwgx__CheckText(notice, kind, n, out, size);
    return;
  }
  if (notice == DWG_NOTICE_REF_DEFAULT) {
    dwgx__RefDefaultText(kind, n, value, type, out, size);
    return;
  }
  if (notice == DWG_NOTICE_VIEWPORT_ASTRAY) {
    char handle[DWG_HEX_SIZE];
    const dwg_Handle h = dwg_HandleMake(value);
    dwg_HandleToHex(&h, handle);
    if (n == 1)
      snprintf(out, size, "a viewport-entity table record names for its VIEWPORT handle %s, no VIEWPORT read in paper "
                          "space (one left out, or an object of another kind); it numbers no viewport and is passed "
                          "over", handle);
    else
      snprintf(out, size, "%u viewport-entity table records name for their VIEWPORTs handles of no VIEWPORT read in "
                          "paper space (the first %s); they number no viewport and are passed over", (unsigned)n,
               handle);
    return;
  }
  if (notice == DWG_NOTICE_RECORD_DAMAGED || notice == DWG_NOTICE_RECORD_ASTRAY) {
    dwgx__RecordText(notice, kind, n, value, type, out, size);
    return;
  }
  if (notice == DWG_NOTICE_NO_NAMED_OBJECTS) {
    char handle[DWG_HEX_SIZE], found[128];
    const dwg_Handle h = dwg_HandleMake(value);
    dwg_HandleToHex(&h, handle);
    if (value == 0) {
      snprintf(found, sizeof found, "none (a null handle)");
    } else if (type == 0) {
      snprintf(found, sizeof found, "handle %s, which no object of the file has", handle);
    } else {
      char named[48];
      dwg_ObjectTypeName(type, named, sizeof named);
      snprintf(found, sizeof found, "the object of handle %s, %s, not a DICTIONARY", handle, named);
    }
    snprintf(out, size, "the file's header names for its named-object dictionary %s; the drawing is read without "
                        "one, its dictionaries, groups and MLINE styles left out", found);
    return;
  }
  if (notice == DWG_NOTICE_RECORD_UNMAPPED) {
    char table[48], handle[DWG_HEX_SIZE];
    dwgx__CheckedRecords(kind, 1, table, sizeof table);
    char *record = strstr(table, " record");
    if (record) *record = '\0';  /* "the LAYER table" */
    const dwg_Handle h = dwg_HandleMake(value);
    dwg_HandleToHex(&h, handle);
    if (n == 1)
      snprintf(out, size, "%s lists handle %s, which no object of the file has (a record erased from the object "
                          "map); the record is left out, and what names it is read with its default", table, handle);
    else
      snprintf(out, size, "%s lists %u handles no object of the file has (records erased from the object map; the "
                          "first %s); the records are left out, and what names them is read with its default", table,
               (unsigned)n, handle);
    return;
  }
  if (notice == DWG_NOTICE_BLOCK_CHAIN && kind == 1) {
    if (n == 1)
      snprintf(out, size, "a BLOCK_HEADER names neither a first nor a last entity while entities name it as their "
                          "owner (damaged links); they are read through the object map");
    else
      snprintf(out, size, "%u BLOCK_HEADERs name neither a first nor a last entity while entities name them as "
                          "their owner (damaged links); those entities are read through the object map", (unsigned)n);
    return;
  }
  if (notice == DWG_NOTICE_OWNER_NONE) {
    char records[80], owner[DWG_HEX_SIZE];
    dwgx__CheckedRecords(kind, n, records, sizeof records);
    const dwg_Handle h = dwg_HandleMake(value);
    dwg_HandleToHex(&h, owner);
    snprintf(out, size, n == 1 ? "%s, which no chain reaches, names for its owner neither a space nor a block of the "
                                 "drawing nor an INSERT or POLYLINE read (handle %s: a damaged owner or entity mode); "
                                 "it is left out"
                               : "%s, which no chains reach, name for their owners neither a space nor a block of the "
                                 "drawing nor an INSERT or POLYLINE read (the first handle %s: damaged owners or "
                                 "entity modes); they are left out",
             records, owner);
    return;
  }
  if (notice == DWG_NOTICE_HANDLES_RUN_ON || notice == DWG_NOTICE_OWNER_ASTRAY) {
    char records[80], told[DWG_HEX_SIZE + 24];
    dwgx__CheckedRecords(kind, n, records, sizeof records);
    if (notice == DWG_NOTICE_HANDLES_RUN_ON) {
      snprintf(told, sizeof told, "%u byte%s", (unsigned)value, value == 1 ? "" : "s");
      snprintf(out, size, n == 1 ? "the handle data of %s run on past its last reference (%s); it is read, the bytes "
                                   "behind passed over"
                                 : "the handle data of %s run on past their last references (the first by %s); they "
                                   "are read, the bytes behind passed over",
               records, told);
    } else {
      const dwg_Handle h = dwg_HandleMake(value);
      dwg_HandleToHex(&h, told);
      snprintf(out, size, n == 1 ? "%s names for its owner handle %s, the BLOCK_HEADER of a space or of another "
                                   "block, while the chain of a block holds it; it is read in that block"
                                 : "%s name for their owners the BLOCK_HEADERs of spaces or of other blocks (the "
                                   "first handle %s) while the chains of blocks hold them; they are read in those "
                                   "blocks",
               records, told);
    }
    return;
  }
  /* The notices that name their records by kind and count. */
  static const struct {
    int16_t notice;
    const char *one, *many;  /* each takes the records' text */
  } named[] = {
      {DWG_NOTICE_ENTITY_OUT_OF_PLACE,
       "%s stands outside the run of a POLYLINE or INSERT, or a block; it is left out",
       "%s stand outside the runs of POLYLINEs or INSERTs, or blocks; they are left out"},
      {DWG_NOTICE_FIELDS_ASTRAY,
       "the fields of %s do not end where its check value begins (a damaged type or flags byte); it is left out",
       "the fields of %s do not end where their check values begin (damaged type or flags bytes); they are left "
       "out"},
      {DWG_NOTICE_SUB_LEFT_OUT, "%s is left out: the broken chain of its owner no longer reaches it",
       "%s are left out: the broken chains of their owners no longer reach them"},
      {DWG_NOTICE_SIZE_MOVED,
       "the size in bits of %s does not put its handle data where its fields end; it is read from where they end",
       "the sizes in bits of %s do not put their handle data where their fields end; they are read from where "
       "their fields end"},
      {DWG_NOTICE_HANDLES_ASTRAY,
       "the handle data of %s do not run from where its fields end to its end (a damaged size in bits, type or "
       "field); it is left out",
       "the handle data of %s do not run from where their fields end to their ends (damaged sizes in bits, types "
       "or fields); they are left out"},
      {DWG_NOTICE_RUN_ASTRAY,
       "the links of %s to its attributes or vertices are damaged (null, or naming an entity outside its run); "
       "what its run no longer reaches is left out",
       "the links of %s to their attributes or vertices are damaged (null, or naming entities outside their runs); "
       "what their runs no longer reach is left out"},
      {DWG_NOTICE_VALUES_ASTRAY,
       "the fields of %s hold values no such record has (an extrusion not of unit length, or a radius not above 0: "
       "the fields of another kind, or damaged); it is left out",
       "the fields of %s hold values no such records have (extrusions not of unit length, or radii not above 0: "
       "the fields of other kinds, or damaged); they are left out"},
  };
  for (const auto &t : named)
    if (t.notice == notice) {
      char records[80];
      dwgx__CheckedRecords(kind, n, records, sizeof records);
      snprintf(out, size, n == 1 ? t.one : t.many, records);
      return;
    }
  if (notice == DWG_NOTICE_ENTITY_NO_KIND) {
    unsigned type = kind >= DWG_NOTICE_KIND_TYPE ? (unsigned)(kind - DWG_NOTICE_KIND_TYPE) : 0;
    if (n == 1)
      snprintf(out, size, "a record of type %u, which no release has (a damaged type byte), is left out", type);
    else
      snprintf(out, size, "%u records of type %u, which no release has (damaged type bytes), are left out",
               (unsigned)n, type);
    return;
  }
  static const struct {
    int16_t notice;
    const char *one, *many;  /* many takes the count */
  } texts[] = {
    {DWG_NOTICE_ENTITY_NO_READER, "an entity of a type the drawing-file library does not read is passed over",
     "%u entities of types the drawing-file library does not read are passed over"},
    {DWG_NOTICE_ENTITY_REFUSED, "a damaged entity is left out", "%u damaged entities are left out"},
    {DWG_NOTICE_READ_CUT, "a text or list longer than its field is cut",
     "%u texts or lists longer than their fields are cut"},
    {DWG_NOTICE_ENTITY_UNCHAINED,
     "an entity that its chain does not reach (a damaged link) is read through the object map",
     "%u entities that their chains do not reach (damaged links) are read through the object map"},
    {DWG_NOTICE_OBJECT_UNREADABLE, "an object cannot be read (its size or frame is damaged)",
     "%u objects cannot be read (their sizes or frames are damaged)"},
    {DWG_NOTICE_BLOCK_CHAIN,
     "the entity chain of a BLOCK_HEADER does not run from the first entity it names to the last (a damaged link); "
     "its entities are read along the chain and through the object map",
     "the entity chains of %u BLOCK_HEADERs do not run from the first entities they name to the last (damaged "
     "links); their entities are read along the chains and through the object map"},
    {DWG_NOTICE_LINK_BROKEN,
     "an entity link names a handle the object map lacks (the handle named; the link stands at the byte named): "
     "the chain ends there, and what the map holds behind it is read through the map; an entity of that handle, "
     "which the map does not place, cannot be read",
     "%u entity links name handles the object map lacks (the first handle named; its link stands at the byte "
     "named): the chains end there, and what the map holds behind them is read through the map; entities of "
     "those handles, which the map does not place, cannot be read"},
    {DWG_NOTICE_BLOCK_ERASED, "the block of an erased BLOCK table record is left out",
     "the blocks of %u erased BLOCK table records are left out"},
    {DWG_NOTICE_BLOCK_ORDER,
     "a BLOCK table record names block data out of the order of the table's records (a damaged offset: its "
     "block may hold another's entities); it is read as it stands",
     "%u BLOCK table records name block data out of the order of the table's records (damaged offsets: their "
     "blocks may hold each other's entities); they are read as they stand"},
    {DWG_NOTICE_CHECK_HEAD,
     "the check value of the file head disagrees with its bytes; they are read as they stand", nullptr},
    {DWG_NOTICE_CHECK_HEADER,
     "the check value of the header variables disagrees with their data; they are read as they stand", nullptr},
    {DWG_NOTICE_CHECK_CLASSES,
     "the check value of the classes section disagrees with its data; it is read as it stands", nullptr},
    {DWG_NOTICE_CHECK_MAP,
     "the check value of a section of the object map disagrees with its data; it is read as it stands",
     "the check values of %u sections of the object map disagree with their data; they are read as they stand"},
  };
  for (const auto &t : texts)
    if (t.notice == notice) {
      if (n == 1 || !t.many)
        snprintf(out, size, "%s", t.one);
      else
        snprintf(out, size, t.many, (unsigned)n);
      return;
    }
  snprintf(out, size, "the drawing-file library gave notice %d %u times", (int)notice, (unsigned)n);
}

void dwgx__ReportNotices(void)
{
  dwgx_LoadState &L = dwgx_Load;
  for (uint32_t i = 0; i < L.notice_kinds; i++) {
    const auto &k = L.notices[i];
    char what[480], place[96] = "", h[DWG_HEX_SIZE];
    dwgx__NoticeText(k.notice, k.kind, k.count, k.value, k.type, what, sizeof what);
    const char *first = k.count > 1 ? "the first: " : "";
    dwg_HandleToHex(&k.handle, h);
    bool handle = !dwg_HandleIsNull(&k.handle);
    if (handle && k.offset >= 0)
      snprintf(place, sizeof place, " (%shandle %s, at byte %" PRId64 ")", first, h, k.offset);
    else if (handle)
      snprintf(place, sizeof place, " (%shandle %s)", first, h);
    else if (k.offset >= 0)
      snprintf(place, sizeof place, " (%sat byte %" PRId64 ")", first, k.offset);
    dwgx__Post(MSG_WARNING, DWGR_LIBRARY_NOTICE, dwgx__LoadPath(), what, place);
  }
  if (L.notices_unkept > 0) {
    char what[160];
    snprintf(what, sizeof what,
             "%u more notices of records passed over, cut or damaged could not be kept (no memory to list them)",
             (unsigned)L.notices_unkept);
    dwgx__Post(MSG_WARNING, DWGR_LIBRARY_NOTICE, dwgx__LoadPath(), what, "");
  }
  free(L.notices);
  L.notices = nullptr;
  L.notice_kinds = L.notice_room = L.notices_unkept = 0;
}

/* The reason a file of a release this library does not read is refused,
** or whose mark its head contradicts: the mark, its release and the
** releases read. */
static void dwgx__MarkReason(int32_t code, const char *mark, char *out, size_t size)
{
  char read[80];
  int16_t order;
  const char *first = dwg_VersionMark(0), *last = dwg_VersionMark(DWG_VERSIONS - 1);
  snprintf(read, sizeof read, "%s, release %s, to %s, release %s", first, dwg_ReleaseOfMark(first, &order), last,
           dwg_ReleaseOfMark(last, &order));
  char shown[16];
  size_t n = 0;
  for (; n < 6 && mark[n]; n++) shown[n] = mark[n] >= 0x20 && mark[n] < 0x7F ? mark[n] : '?';
  shown[n] = '\0';
  const char *release = dwg_ReleaseOfMark(mark, &order);
  if (code == DWG_ERR_MARK_LAYOUT)
    snprintf(out, size,
             "its version mark %s (release %s) contradicts its head: the entities or a table stand where a "
             "file of that release has none",
             shown, release ? release : "?");
  else if (release && order < 0)
    snprintf(out, size, "a DWG file of release %s (version mark %s), older than the releases read (%s)", release,
             shown, read);
  else if (release && order > 0)
    snprintf(out, size, "its version mark %s is that of release %s, later than the releases read (%s)", shown,
             release, read);
  else if (order > 0)
    snprintf(out, size, "its version mark %s is of a release later than those read (%s)", shown, read);
  else
    snprintf(out, size, "its version mark '%s' is none of the releases read (%s)", shown, read);
}

/* What an object standing where the object map places another tells: the
** handles the map places and the object holds, and where the map places
** the one found (the offset of the object itself follows the text). */
static void dwgx__MisplacedReason(const dwg_Misplaced *x, char *out, size_t size)
{
  char wanted[DWG_HEX_SIZE], found[DWG_HEX_SIZE];
  dwg_HandleToHex(&x->wanted, wanted);
  dwg_HandleToHex(&x->found, found);
  bool placed = !dwg_HandleIsNull(&x->wanted);
  char where[80] = "";
  if (placed) snprintf(where, sizeof where, ", where the object map places handle %s", wanted);
  if (x->type == 0)
    snprintf(out, size, "an object of type 0 stands%s", where);
  else if (x->twice)
    snprintf(out, size, "the object of handle %s stands twice, at byte %" PRId64 " and here%s", found, x->found_at,
             where);
  else if (x->found_at >= 0 && placed)
    snprintf(out, size, "the object here is handle %s%s; the map places handle %s at byte %" PRId64, found, where,
             found, x->found_at);
  else if (x->found_at >= 0)
    snprintf(out, size, "the object here is handle %s, which the object map places at byte %" PRId64
             " and no object here", found, x->found_at);
  else
    snprintf(out, size, "the object here is handle %s, which the object map lacks%s", found, where);
}

/* The open's code of a file head that cannot be read. */
#define DWGX_HEAD_FAILED 22

/* The reason a head fails in a file shorter than the head calls for: the
** file's size and what its head expects.  A head that names places past
** the end of a long file may be damaged instead. */
static void dwgx__CutReason(int64_t length, int64_t extent, char *out, size_t size)
{
  snprintf(out, size, "the file is cut short: it holds %" PRId64 " bytes, and its head calls for at least %" PRId64,
           length, extent);
}

/* The one message of a load that could not start or open its file: the
** file, the reason and the place. */
static MSG_ID dwgx__ReadFailed(const char *path, const char *reason, int64_t offset)
{
  char place[48];
  if (offset >= 0)
    snprintf(place, sizeof place, "at byte %" PRId64, offset);
  else
    snprintf(place, sizeof place, "no file offset");
  return dwgx__Post(MSG_ERROR, DWGR_READ_FAILED, path, reason, place);
}

/* The library started with the load's hooks and the file opened: 0, or
** DWGR_START_FAILED with the library's code and offset in *code and
** *offset, the failure's cause and detail (DWG_FAIL_DETAIL bytes). */
static MSG_ID dwgx__OpenFile(const char *path, int32_t *code, int64_t *offset, int32_t *cause, char *detail,
                             int64_t *head_length, int64_t *head_extent)
{
  dwgx_LoadState &L = dwgx_Load;
  dwg_ErrorCode = 0;
  dwg_SetOpenHook(dwgx__CodePageOpenR);
  dwgx__CheckRead();
  dwg_SetCloseHook(dwgx__CodePageCloseR);
  dwgx__CheckRead();
  dwg_SetReadByteHook(dwgx__CodePageReadByte);
  dwgx__CheckRead();
  dwg_SetReadBlockHook(dwgx__CodePageReadBlockR);
  dwgx__CheckRead();
  if (!dwg_Init(16, 4096, 4096, 1024, 4096, &L.sides, nullptr, 1)) {
    *code = dwg_ErrorCode;
    *offset = -1;
    dwg_ErrorCode = 0;
    return DWGR_START_FAILED;
  }
  L.started = 1;
  if (dwg_ErrorCode != 0) {
    msg_Printf(" The drawing-file library notes: %s.\n", dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
  }
  dwg_InitDwgReaders();
  dwgx__CheckRead();
  dwg_HeaderDefaults(L.header);
  dwg_SetNoticeHook(dwgx__LoadNotice);
  L.slot = dwg_OpenDrawing(path, 1);
  memcpy(L.mark, dwg_State->file_mark, sizeof L.mark);
  L.misplaced = dwg_State->misplaced;
  if (L.slot == 0) {
    *code = dwg_ErrorCode;
    *offset = dwg_ErrorOffset;
    *cause = dwg_State->open_cause;
    memcpy(detail, dwg_State->fail_detail, DWG_FAIL_DETAIL);
    *head_length = dwg_State->head_file_length;
    *head_extent = dwg_State->head_extent;
    dwg_ErrorCode = 0;
    return DWGR_START_FAILED;
  }
  if (dwg_ErrorCode != 0) {
    msg_Printf(" The drawing-file library notes: %s.\n", dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
  }
  return 0;
}

MSG_ID dwgx_ReadFile(int32_t mode, const char *path, const void *read_ahead,
                     dwgx_RecordCallback callback)
{
  (void)mode;
  (void)read_ahead;
  dwgx_LoadState &L = dwgx_Load;
  memset(&L, 0, sizeof L);
  L.path = path ? path : "";
  int32_t code = 0, cause = 0;
  int64_t offset = -1, head_length = 0, head_extent = 0;
  char detail[DWG_FAIL_DETAIL] = "";
  const int64_t failures = dwg_AllocFailures();
  MSG_ID st = dwgx__BeginRead(0, callback);
  if (!st) st = dwgx__OpenFile(L.path, &code, &offset, &cause, detail, &head_length, &head_extent);
  /* What the library passed over, cut or found damaged, before the steps
  ** or the failure that explains it. */
  dwgx__ReportNotices();
  if (!st) st = dwgx__RunSteps();
  if (L.slot) dwg_CloseDrawing(L.slot);
  dwgx__CheckRead();
  if (L.started) {
    dwg_Term();
    dwgx__CheckRead();
    L.started = 0;
  }
  L.sides = nullptr;
  dwgx__EndRead();
  /* A load the library could not finish because memory ran out (whatever
  ** code that left: an entity that could not be stored, a list or index
  ** that could not take one) is no fault of the file: the memory class
  ** ends the run. */
  if (st == DWGR_NO_MEMORY || (st == DWGR_START_FAILED && dwg_AllocFailures() > failures))
    return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  if (st == DWGR_START_FAILED && (code == DWG_ERR_VERSION || code == DWG_ERR_MARK_LAYOUT)) {
    char reason[320];
    dwgx__MarkReason(code, L.mark, reason, sizeof reason);
    return dwgx__ReadFailed(L.path, reason, code == DWG_ERR_VERSION ? 0 : offset);
  }
  if (st == DWGR_START_FAILED && code == DWGX_HEAD_FAILED && head_extent > head_length) {
    char reason[320];
    dwgx__CutReason(head_length, head_extent, reason, sizeof reason);
    return dwgx__ReadFailed(L.path, reason, offset);
  }
  if (st == DWGR_START_FAILED && (code == DWG_ERR_MISPLACED || cause == DWG_ERR_MISPLACED)) {
    /* Behind the text of the phase that met it, when a phase did. */
    char reason[400], what[240];
    dwgx__MisplacedReason(&L.misplaced, what, sizeof what);
    snprintf(reason, sizeof reason, "%s%s%s: %s", code != DWG_ERR_MISPLACED ? dwg_ErrorMessage((int16_t)code) : "",
             code != DWG_ERR_MISPLACED ? ": " : "", dwg_ErrorMessage(DWG_ERR_MISPLACED), what);
    return dwgx__ReadFailed(L.path, reason, offset);
  }
  if (st == DWGR_START_FAILED) {
    /* A phase that failed on damaged data says so behind its own text,
    ** and what the library names of it behind that. */
    char reason[320 + DWG_FAIL_DETAIL];
    snprintf(reason, sizeof reason, "%s%s%s%s%s", dwg_ErrorMessage((int16_t)code), cause && cause != code ? ": " : "",
             cause && cause != code ? dwg_ErrorMessage((int16_t)cause) : "", detail[0] ? ": " : "", detail);
    return dwgx__ReadFailed(L.path, reason, offset);
  }
  return st;
}

MSG_ID dwgx_ReadSteps(int16_t slot, dwgx_RecordCallback callback)
{
  dwgx_LoadState &L = dwgx_Load;
  memset(&L, 0, sizeof L);
  L.path = "";
  char where[48];
  snprintf(where, sizeof where, "(drawing slot %d)", (int)slot);
  if (slot < 1 || slot >= DWG_SLOTS || !dwg_SideRecords || !dwg_SideRecords[slot])
    return dwgx__ReadFailed(where, "no drawing is open in that slot", -1);
  L.sides = dwg_SideRecords;
  MSG_ID st = dwgx__BeginRead(slot, callback);
  if (!st) st = dwgx__RunSteps();
  L.sides = nullptr;
  dwgx__EndRead();
  if (st == DWGR_NO_MEMORY) return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  return st;
}

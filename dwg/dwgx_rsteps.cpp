/*
** dwgx_rsteps.cpp -- the read steps of a DWG load after the header: the
** entities of the two spaces, the tables, the block definitions, the
** objects, the BLOCK_RECORD table made from the block map, the class
** records, and last the block names of INSERT and DIMENSION records,
** which only the finished blocks can give.
*/
#include <cstring>

#include "dwg/dwgx_read.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_mblock.h"

/* The table's name of the BLOCK_RECORD table record. */
static const char dwgx__BlockRecordTable[] = "BLOCK_RECORD";

static const dwg_SideRecord *dwgx__Side(void)
{
  dwgx_LoadState &L = dwgx_Load;
  return L.sides && L.slot > 0 && L.slot < DWG_SLOTS ? L.sides[L.slot] : nullptr;
}

MSG_ID dwgx__ReadEntities(void)
{
  dwgx_LoadState &L = dwgx_Load;
  const dwg_SideRecord *side = dwgx__Side();
  if (!side) return 0;
  dwg_Handle spaces[2] = {side->paper_space, side->model_space};
  for (const dwg_Handle &space : spaces) {
    dwg_RecordList *list = dwg_FindBlockEntities(L.slot, &space);
    dwgx__CheckRead();
    MSG_ID st = dwgx__ConvertEntity(list);
    if (st) return st;
  }
  return 0;
}

MSG_ID dwgx__ReadTables(void)
{
  dwgx_LoadState &L = dwgx_Load;
  for (int i = 0; i < DWGX_TABLES; i++) {
    const dwgx_TableRow &row = dwgx__TableConverters[i];
    MSG_ID st;
    if (row.convert) {
      st = row.convert();
    } else {
      uint32_t n = row.count(L.slot);
      dwgx__CheckRead();
      st = n ? dwgx__PassOver(DWGX_PASSED_TABLE + i, row.what, n) : 0;
    }
    if (st) return st;
  }
  return 0;
}

MSG_ID dwgx__ReadBlocks(void)
{
  dwgx_LoadState &L = dwgx_Load;
  uint32_t n = dwg_BlockCount(L.slot);
  dwgx__CheckRead();
  if (n == 0) return 0;
  if (dwgx__BlocksConverter) return dwgx__BlocksConverter();
  /* The two space blocks are no definitions. */
  return n > 2 ? dwgx__PassOver(DWGX_PASSED_BLOCKS, "block definitions", n - 2) : 0;
}

MSG_ID dwgx__ReadObjects(void)
{
  dwgx_LoadState &L = dwgx_Load;
  dwg_ObjectRewind(L.slot);
  dwgx__CheckRead();
  uint32_t kind = dwg_ObjectKind(L.slot);
  dwgx__CheckRead();
  /* Each object is met once: a converter that failed to advance cannot
  ** make the walk go on for ever. */
  uint32_t left = dwg_ObjectCount(L.slot);
  int first_dictionary = 1;
  MSG_ID st = 0;
  for (; kind != 0 && left > 0; left--) {
    const dwgx_ObjectHooks &h = dwgx__ObjectConverters;
    dwgx_StepConverter convert = nullptr;
    const char *what = nullptr;
    switch (kind) {
    case DWG_OBJ_DICTIONARY:
      convert = first_dictionary ? h.root_dictionary : h.dictionary;
      first_dictionary = 0;
      what = "DICTIONARY objects";
      break;
    case DWG_OBJ_MLINESTYLE:
      convert = h.mline_style;
      what = "MLINESTYLE objects";
      break;
    case DWG_OBJ_GROUP:
      convert = h.group;
      what = "GROUP objects";
      break;
    default:
      break;
    }
    if (convert) {
      if ((st = convert())) return st;
    } else {
      /* Any kind may be read as another: this only advances. */
      dwg_OtherObjectNext(L.slot, &L.record->other);
      dwgx__CheckRead();
      if (what && (st = dwgx__PassOver(DWGX_PASSED_OBJECT + (int32_t)kind, what, 1))) return st;
    }
    kind = dwg_ObjectKind(L.slot);
    dwgx__CheckRead();
  }
  return st;
}

/* A record that has its pointer unlocked, one that has none freed: the
** status, or CLEANUP_ERR when that fails. */
static MSG_ID dwgx__Release(void *record, MDA_PTR ptr, MSG_ID st, int line)
{
  if (!record) return st;
  MSG_ID c = MDA_PTR_IS_NULL(ptr) ? mda_FreeMemory(0, record) : mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
  return c ? dwgx__CleanupFailed(c, __FILE__, line) : st;
}

MSG_ID dwgx__ReadBlockRecords(void)
{
  dwgx_LoadState &L = dwgx_Load;
  uint32_t n = 0;
  while (otm_Next(0, L.blocks)) n++;
  if (n == 0) return 0;
  void *r = nullptr;
  MSG_ID st = mda_NewRecord(0, L.model, TXL_RT_TABLE(TXL_TBL_BLOCK_RECORD), &r);
  if (st) return st;
  auto *table = (txl_TableRec *)r;
  memcpy(table->name, dwgx__BlockRecordTable, sizeof dwgx__BlockRecordTable);
  table->count = (int32_t)n;
  st = mda_AllocMemory(0, r, n * (uint32_t)sizeof(MDA_PTR), &table->entries);
  MDA_PTR table_ptr = MDA_NULL_PTR;
  uint32_t i = 0;
  int walking = 0;
  while (!st) {
    auto *b = (const dwgx_BlockEntry *)otm_Next(0, L.blocks);
    walking = b != nullptr;
    if (!b) break;
    void *er = nullptr;
    if ((st = mda_NewRecord(0, L.model, TXL_RT_ENTRY(TXL_TBL_BLOCK_RECORD), &er))) break;
    auto *entry = (txl_BlockRecordEntry *)er;
    entry->p.xref_index = -1;
    memcpy(entry->p.name, b->name, strnlen(b->name, TXL_ENTRY_NAME_LEN - 1));
    memcpy(entry->block_handle, b->key, strnlen(b->key, TXL_HANDLE_LEN - 1));
    entry->block = b->block;
    MDA_PTR p = MDA_NULL_PTR;
    if ((st = dwgx__EnterRecord(nullptr, er, &p))) {
      st = dwgx__Release(er, p, st, __LINE__);
      break;
    }
    if (i < n) table->entries[i++] = p;
    if (L.callback) L.callback(p, er);
    st = dwgx__Release(er, p, 0, __LINE__);
  }
  /* A walk ended early leaves the tree's cursor behind: run it out. */
  while (walking && otm_Next(0, L.blocks)) {
  }
  if (!st) {
    const dwg_SideRecord *side = dwgx__Side();
    if (side) dwg_HandleToHex(&side->controls[0], table->handle);
    st = dwgx__EnterRecord(side ? &side->controls[0] : nullptr, r, &table_ptr);
    if (!st && L.callback) L.callback(table_ptr, r);
  }
  return dwgx__Release(r, table_ptr, st, __LINE__);
}

MSG_ID dwgx__ReadClasses(void)
{
  dwgx_LoadState &L = dwgx_Load;
  dwg_ClassRewind(L.slot);
  dwgx__CheckRead();
  for (uint32_t done = 0; done < dwg_ClassCount(L.slot); done++) {
    dwg_ClassRecord *k = &L.record->klass;
    int16_t got = dwg_ClassNext(L.slot, k);
    dwgx__CheckRead();
    if (!got) break;
    void *r = nullptr;
    MSG_ID st = mda_NewRecord(0, L.model, TXL_RT_CLASS, &r);
    if (st) return st;
    auto *c = (txl_ClassRec *)r;
    /* Files before release 13 have no extended data on classes. */
    if (L.version >= DWG_VERSION_R13 && k->extra)
      st = dwgx__ConvertXdata(k->extra, &c->p.xdata, r, 0);
    MDA_PTR p = MDA_NULL_PTR;
    if (!st) {
      /* The database keeps a class's three names. */
      memcpy(c->names[0], k->dxf_name, strnlen(k->dxf_name, sizeof c->names[0] - 1));
      memcpy(c->names[1], k->class_name, strnlen(k->class_name, sizeof c->names[1] - 1));
      memcpy(c->names[2], k->app_name, strnlen(k->app_name, sizeof c->names[2] - 1));
      st = mda_CreatePointer(MDA_CREATE_LOCKED, r, &p);
    }
    if (!st && L.callback) L.callback(p, r);
    if ((st = dwgx__Release(r, p, st, __LINE__))) return st;
  }
  return 0;
}

/* The block names of the records of one type, from the BLOCK records
** their block pointers name. */
static MSG_ID dwgx__FixNamesOf(MDA_ENTLIST *list, const DDF *ddf, int family, int member)
{
  int index = ddf_TypeIndex(ddf, TXL_RT(family, member));
  if (index < 0 || !list || index >= list->types) return 0;
  list->cursor[index] = list->head[index];
  MDA_PTR p;
  while (mda_NextEntity(list, index, &p) == 0 && !MDA_PTR_IS_NULL(p)) {
    void *r = nullptr;
    MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, p, &r);
    if (st) return st;
    char *name;
    MDA_PTR *field;
    if (family == TXL_FAM_INSERT) {
      name = ((txl_InsertRec *)r)->block;
      field = &((txl_InsertRec *)r)->block_ptr;
    } else {
      name = ((txl_DimensionRec *)r)->block;
      field = &((txl_DimensionRec *)r)->block_ptr;
    }
    const MDA_PTR block = *field;
    memset(name, 0, TXL_NAME_LEN);
    /* A handle of a damaged file may name a record of another kind: it
    ** names no block, and its pointer goes, so that nothing reads that
    ** record as a BLOCK. */
    int block_family = 0, block_member = 0;
    if (!MDA_PTR_IS_NULL(block) && mda_IsValidPtr(block) &&
        (mda_GetPtrType(block, &block_family, &block_member) != 0 || block_family != TXL_FAM_BLOCK))
      *field = MDA_NULL_PTR;
    /* A block referred to but never defined keeps an empty name. */
    else if (!MDA_PTR_IS_NULL(block) && mda_IsValidPtr(block)) {
      void *b = nullptr;
      if ((st = mda_LockEntity(0, block, &b)) == 0) {
        const char *bn = ((txl_BlockRec *)b)->name;
        memcpy(name, bn, strnlen(bn, TXL_NAME_LEN - 1));
        st = mda_UnlockEntity(0, block);
      }
      /* A block whose name an earlier one bore places that one. */
      const MDA_PTR first = st ? block : dwgx__FirstBlockOfName(block, name);
      if (first != block) st = mda_SetPtrField(p, first, field);
    }
    MSG_ID u = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p);
    if (st) return u ? dwgx__CleanupFailed(u, __FILE__, __LINE__) : st;
    if (u) return u;
  }
  return 0;
}

MSG_ID dwgx__FixBlockNames(void)
{
  dwgx_LoadState &L = dwgx_Load;
  MDA_MODEL_INFO info;
  MSG_ID st = mda_GetModelInfo(L.model, &info);
  if (st) return st;
  /* A thick INSERT or DIMENSION is member 1 of its family. */
  static const int types[][2] = {
    {TXL_FAM_INSERT, TXL_VARIANT_PLAIN}, {TXL_FAM_INSERT, TXL_VARIANT_THICK},
    {TXL_FAM_DIMENSION, TXL_VARIANT_PLAIN}, {TXL_FAM_DIMENSION, TXL_VARIANT_THICK},
  };
  for (const auto &t : types)
    if ((st = dwgx__FixNamesOf(info.entity_list, info.ddf, t[0], t[1]))) return st;
  return 0;
}

/*
** dwgx_rtab_blocks.cpp -- the block definitions of an opened DWG drawing
** into BLOCK records (200): each with the lists of its entities and of its
** attribute definitions, converted by the same per-kind converters as the
** entities of the two spaces, and entered in the block map by which the
** INSERT and DIMENSION records find their block names at the end of the
** load.
**
** The two space blocks are known by the drawing's handles of them, not by
** their place in the list: their entities are the spaces' own and are read
** by the entities step.  An anonymous block ("*" first) is named by its
** kind and its position among the converted blocks, so two of one library
** name stay two.  Two blocks of one other name are a damaged table (a
** record renamed or copied in), told.  The name stands for the first, as
** in DXF; in release 13, where an INSERT names its block by handle, the
** later keeps its entities and INSERTs under a name made up for it.
** Before, the later is converted as it stands and the references to it
** are turned to the first at the end of the load.
*/
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "dwg/dwgx_rtab.h"

namespace {

/* The name of an anonymous block: "*", the letters of its kind (what
** follows the star up to the first digit) and the block's position. */
void AnonymousName(char *field, size_t size, const char *name, int32_t position)
{
  size_t k = 1;
  while (k < DWG_BLOCK_SKIP && name[k] && (name[k] < '0' || name[k] > '9')) k++;
  int kind = (int)(k - 1);
  char digits[16];
  int nd = snprintf(digits, sizeof digits, "%d", position);
  /* The kind gives way to the position, which alone keeps names apart. */
  int room = (int)size - 2 - nd;
  if (kind > room) kind = room > 0 ? room : 0;
  snprintf(field, size, dwgx__AnonymousFormat, kind, name + 1, position);
}

/* The second name a save of the exchange gave a release-13 BLOCK entity
** in its extended data (that entity's one name is the block's own), into
** out; 0 when the entity carries none. */
int SecondNameOf(dwg_StreamData *xdata, char *out, size_t size)
{
  dwgx_LoadState &l = dwgx_Load;
  if (!xdata) return 0;
  dwg_Stream *s = dwg_StreamOpenRead(xdata);
  dwgx__CheckRead();
  if (!s) return 0;
  dwg_XdataItem *it = l.item;
  int ours = 0, found = 0;
  while (!found && dwg_ReadXdataItem(s, it)) {
    if (it->code == 1001) {
      dwg_Handle h;
      memcpy(h.b, it->value, 8);
      dwg_AppidRecord appid;
      memset(&appid, 0, sizeof appid);
      ours = dwg_AppidGet(l.slot, &h, &appid) &&
             strncmp(appid.name, dwgx__SecondNameApp, sizeof appid.name) == 0;
      dwg_ErrorCode = 0;   /* an application of no record is not this one */
    } else if (ours && it->code == 1000) {
      size_t n = strnlen((const char *)it->value, DWG_XDATA_VALUE);
      if (n >= size) n = size - 1;
      memcpy(out, it->value, n);
      out[n] = '\0';
      found = 1;
    }
  }
  dwg_StreamClose(s);
  dwgx__CheckRead();
  return found;
}

/* The BLOCK entity: the block's own properties, base and paths (its name
** is the BLOCK record's, taken before). */
MSG_ID BlockEntity(txl_BlockRec *k, const dwg_BlockRecord *b)
{
  dwgx_LoadState &l = dwgx_Load;
  l.in_block = 0;
  MSG_ID st = dwgx__ConvertCommonProps(&k->p.eh);
  /* Its extended data too, as any entity's: the mark of a block of no
  ** second name rides there, which the input direction looks for. */
  if (!st) st = dwgx__ConvertEntityXdata(&k->p.xdata, k, 0);
  if (st) return st;
  const dwg_BlockData *d = &l.data->block;
  char second[DWG_XDATA_VALUE + 1];
  /* An anonymous block's second name is the library's anonymous name of
  ** it (a save gives the library the block's name where the database has
  ** no second name), which this load replaces by a name of its own: kept,
  ** it would name no block of the drawing, and the input direction would
  ** file it as the name of the block's detail.  It stays empty, as the DXF
  ** reader leaves it for a BLOCK without group 3. */
  if (SecondNameOf(l.ent->xdata, second, sizeof second))
    dwgx__TakeText(k->name2, sizeof k->name2, second, sizeof second, "second name", "block",
                   &b->handle);
  else if (b->name[0] == '*' && d->name[0] == '*')
    k->name2[0] = 0;
  else
    dwgx__TakeText(k->name2, sizeof k->name2, d->name, sizeof d->name, "second name", "block",
                   &b->handle);
  dwgx__TakeText(k->xref, sizeof k->xref, d->path, sizeof d->path, "external-reference path",
                 "block", &b->handle);
  k->flags = (int8_t)b->flags;
  memcpy(k->base, d->base, sizeof k->base);
  return 0;
}

/* A list of pointers hung on the record, exactly as long as it is. */
MSG_ID HangList(txl_BlockRec *k, const std::vector<MDA_PTR> &v, MDA_PTR **field, int32_t *count)
{
  *field = nullptr;
  *count = 0;
  if (v.empty()) return 0;
  MSG_ID st = mda_AllocMemory(0, k, (uint32_t)(v.size() * sizeof(MDA_PTR)), field);
  if (st) return st;
  memcpy(*field, v.data(), v.size() * sizeof(MDA_PTR));
  *count = (int32_t)v.size();
  return 0;
}

/* The entities of one block, into the two lists.  Its ENDBLK ends the
** block's list, which the reader files last; it is no entity of its own
** and ends nothing here, so that nothing filed in the block is lost. */
MSG_ID Members(txl_BlockRec *k, const dwg_BlockRecord *b, std::vector<MDA_PTR> &entities,
               std::vector<MDA_PTR> &attdefs)
{
  dwgx_LoadState &l = dwgx_Load;
  dwg_EntityListRewind(b->entities);
  dwgx__CheckRead();
  l.list = b->entities;
  l.reuse = 0;
  for (;;) {
    dwg_EntityKind kind;
    if (l.reuse) {
      l.reuse = 0;
      kind = l.ent->kind;
    } else {
      kind = dwg_EntityListNext(b->entities, l.ent, l.data);
      if (kind == 0) return 0;
    }
    switch (kind) {
    case DWG_BLOCK: {
      MSG_ID st = BlockEntity(k, b);
      if (st) return st;
      continue;
    }
    case DWG_ENDBLK: continue;
    default: break;
    }
    /* An entity whose handle an earlier reference reserved is converted
    ** into that pointer like any other (the record's entry takes it
    ** over), so the block lists it and the reference resolves.  What
    ** makes no record (a kind without a converter, passed over and
    ** reported once; an ATTRIB outside an INSERT) takes no slot: the
    ** block's lists hold records only. */
    MDA_PTR p = MDA_NULL_PTR;
    l.in_block = 1;
    MSG_ID st = dwgx__ConvertOne(&p);
    l.in_block = 0;
    if (st) return st;
    if (MDA_PTR_IS_NULL(p)) continue;
    try {
      (kind == DWG_ATTDEF ? attdefs : entities).push_back(p);
    } catch (const std::bad_alloc &) {
      return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
    }
  }
}

/* Where the file holds the block's record: its handle from release 13 on,
** the byte of its BLOCK table record before (the library makes up the
** handles of those). */
void BlockPlace(const dwg_BlockRecord *b, char *out, size_t size)
{
  if (dwgx_Load.version >= DWG_VERSION_R13) {
    char h[DWG_HEX_SIZE];
    dwg_HandleToHex(&b->handle, h);
    snprintf(out, size, "handle %s", h);
  } else {
    snprintf(out, size, "the BLOCK table record at byte %u", (unsigned)b->record_offset);
  }
}

/* The entry of the block an earlier block of the name noted, or null. */
const dwgx_BlockNameEntry *NamedBefore(const char *name)
{
  if (name[0] == '*') return nullptr;
  dwgx_BlockNameEntry e;
  memset(&e, 0, sizeof e);
  memcpy(e.name, name, strnlen(name, TXL_NAME_LEN));
  return (const dwgx_BlockNameEntry *)otm_Find(OTM_QUIET, dwgx_Load.block_names, &e);
}

/* A release-13 block that bears the name of an earlier one: an INSERT
** names its block by handle, so the later keeps its own entities and
** INSERTs under a name made up for it, as the output direction names
** details whose names agree: the first of 001_NAME, 002_NAME, ... that
** no block of the drawing bears (taken: every name, made up ones too).
** Told with the place of both.  0, or the message of a failure. */
MSG_ID NameOfItsOwn(const dwg_BlockRecord *b, char *name, size_t size, const dwgx_BlockNameEntry *first,
                    std::set<std::string> &taken)
{
  char made[TXL_NAME_LEN + 16];
  for (int k = 1; k < 1000; k++) {
    snprintf(made, sizeof made, "%03d_%s", k, name);
    made[TXL_NAME_LEN - 1] = '\0';  /* within the record's field */
    if (taken.count(made)) continue;
    try {
      taken.insert(made);
    } catch (const std::bad_alloc &) {
      return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
    }
    char place[sizeof first->place], what[TXL_NAME_LEN + 128];
    BlockPlace(b, place, sizeof place);
    snprintf(what, sizeof what, "the later is read as the block '%s', which the inserts of its handle place", made);
    dwgx__Post(MSG_WARNING, DWGR_DEFINED_AGAIN, dwgx__LoadPath(), "block", name, place, first->place, what);
    const size_t n = strnlen(made, size - 1);
    memcpy(name, made, n);
    name[n] = '\0';
    return 0;
  }
  return 0;  /* a thousand names taken: the name stands for the first */
}

/* Notes the block under its name; a name an earlier block bore is told. */
MSG_ID NoteName(const dwg_BlockRecord *b, const char *name, MDA_PTR block)
{
  if (name[0] == '*') return 0;
  dwgx_BlockNameEntry e;
  memset(&e, 0, sizeof e);
  memcpy(e.name, name, strnlen(name, TXL_NAME_LEN));
  e.block = block;
  BlockPlace(b, e.place, sizeof e.place);
  auto *at = (dwgx_BlockNameEntry *)otm_InsertFind(0, dwgx_Load.block_names, &e);
  if (!at) return dwgx__Post(MSG_ERROR, DWGR_MAP_INSERT_FAILED);
  if (at->block != block)
    dwgx__Post(MSG_WARNING, DWGR_DEFINED_AGAIN, dwgx__LoadPath(), "block", e.name, e.place, at->place,
               "the inserts of the later place it");
  return 0;
}

MSG_ID ConvertBlock(const dwg_BlockRecord *b, int32_t position, std::set<std::string> &taken)
{
  dwgx_LoadState &l = dwgx_Load;
  void *rec;
  MSG_ID st = dwgx__NewLoadRecord(TXL_RT_BLOCK, &rec);
  if (st) return st;
  txl_BlockRec *k = (txl_BlockRec *)rec;
  /* A block without its BLOCK entity still has its name and flags.  A
  ** name a name field cannot hold whole is kept apart from the names that
  ** agree with it there. */
  if (b->name[0] == '*') AnonymousName(k->name, sizeof k->name, b->name, position);
  else
    st = dwgx__KeepName(DWGX_KEEP_BLOCK, k->name, b->name, DWG_BLOCK_SKIP, "block", &b->handle, 1);
  const dwgx_BlockNameEntry *first = !st && l.version >= DWG_VERSION_R13 ? NamedBefore(k->name) : nullptr;
  if (first) st = NameOfItsOwn(b, k->name, sizeof k->name, first, taken);
  k->flags = (int8_t)b->flags;
  std::vector<MDA_PTR> entities, attdefs;
  if (!st && b->entities) st = Members(k, b, entities, attdefs);
  l.reuse = 0;
  l.in_block = 0;
  if (!st) st = HangList(k, entities, &k->entities, &k->entity_count);
  if (!st) st = HangList(k, attdefs, &k->attdefs, &k->attdef_count);
  MDA_PTR p = MDA_NULL_PTR;
  if (!st) st = dwgx__EnterRecord(&b->handle, k, &p);
  if (!st) st = dwgx__AddBlockMapEntry(position, &b->handle, p, k->name, &b->handle);
  if (!st) st = NoteName(b, k->name, p);
  return dwgx__EndLoadRecord(k, p, st);
}

}  // namespace

MDA_PTR dwgx__FirstBlockOfName(MDA_PTR block, const char *name)
{
  if (!dwgx_Load.block_names || name[0] == '*') return block;
  dwgx_BlockNameEntry e;
  memset(&e, 0, sizeof e);
  memcpy(e.name, name, strnlen(name, TXL_NAME_LEN));
  auto *at = (const dwgx_BlockNameEntry *)otm_Find(OTM_QUIET, dwgx_Load.block_names, &e);
  return at ? at->block : block;
}

MSG_ID dwgx__ConvertBlocks(void)
{
  dwgx_LoadState &l = dwgx_Load;
  dwg_RecordList *kept = l.list;
  const dwg_SideRecord *side = dwgx__SideOf();
  /* The library record is kept here: the converters of a block's entities
  ** (a DIMENSION looks its own block up) use the record buffer. */
  dwg_BlockRecord *b = (dwg_BlockRecord *)calloc(1, sizeof *b);
  if (!b) return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  dwg_BlockRewind(l.slot);
  dwgx__CheckRead();
  uint32_t count = dwg_BlockCount(l.slot);
  dwgx__CheckRead();
  MSG_ID st = 0;
  /* The names the blocks bear, which a name made up for a block of a name
  ** borne before must not take. */
  std::set<std::string> taken;
  try {
    for (uint32_t i = 0; l.version >= DWG_VERSION_R13 && i < count && dwg_BlockNext(l.slot, b); i++)
      taken.insert(std::string(b->name, strnlen(b->name, DWG_BLOCK_SKIP)));
  } catch (const std::bad_alloc &) {
    st = dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  }
  dwg_BlockRewind(l.slot);
  dwgx__CheckRead();
  int32_t position = 0;
  for (uint32_t i = 0; !st && i < count; i++) {
    if (!dwg_BlockNext(l.slot, b)) break;
    dwgx__CheckRead();
    if (dwg_HandleCompare(&b->handle, &side->model_space) == 0 ||
        dwg_HandleCompare(&b->handle, &side->paper_space) == 0)
      continue;
    st = ConvertBlock(b, position++, taken);
    /* A look-up by handle moves the list's cursor: put it back behind this
    ** block. */
    int32_t code = dwg_ErrorCode;
    if (!st) dwg_BlockGet(l.slot, &b->handle, &l.record->block);
    dwg_ErrorCode = code;
  }
  free(b);
  l.list = kept;
  l.reuse = 0;
  l.in_block = 0;
  return st;
}

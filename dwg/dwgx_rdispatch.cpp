/*
** dwgx_rdispatch.cpp -- the entity side of a DWG load: the walk over one
** library entity list with its dispatch by kind, the handle map that
** lets a record be referred to before it exists (a reserved pointer the
** record takes over), the text-style numbers, the block map, and the
** properties every entity shares.
*/
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_read.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_mblock.h"

const char dwgx__DefaultLtype[] = "BYLAYER";
const char dwgx__DefaultLayer[] = "0";

/* ---- Handle map --------------------------------------------------------------- */

/* The zero handle's text, or one of nothing but zeros. */
static int dwgx__NullText(const char *text)
{
  for (; *text; text++)
    if (*text != '0') return 0;
  return 1;
}

MSG_ID dwgx__HandleTextToPointer(const char *text, MDA_PTR *out)
{
  dwgx_LoadState &L = dwgx_Load;
  *out = MDA_NULL_PTR;
  if (!text || dwgx__NullText(text)) return 0;
  dwgx_HandleEntry e;
  memset(&e, 0, sizeof e);
  size_t n = strnlen(text, sizeof e.key);
  if (n >= sizeof e.key) return dwgx__Post(MSG_ERROR, DWGR_MAP_INSERT_FAILED);
  memcpy(e.key, text, n);
  if (auto *at = (dwgx_HandleEntry *)otm_Find(OTM_QUIET, L.handles, e.key)) {
    *out = at->ptr;
    return 0;
  }
  MSG_ID st = mda_ReservePointer(0, L.model, &e.ptr);
  if (st) return st;
  if (!otm_InsertFind(0, L.handles, &e)) return dwgx__Post(MSG_ERROR, DWGR_MAP_INSERT_FAILED);
  *out = e.ptr;
  return 0;
}

MSG_ID dwgx__HandleToPointer(const dwg_Handle *handle, MDA_PTR *out)
{
  char text[DWG_HEX_SIZE];
  *out = MDA_NULL_PTR;
  dwg_HandleToHex(handle, text);
  return dwgx__HandleTextToPointer(text, out);
}

MDA_PTR dwgx__ReservedPointerOf(const dwg_Handle *handle)
{
  char text[DWGX_KEY_SIZE];
  memset(text, 0, sizeof text);
  dwg_HandleToHex(handle, text);
  if (dwgx__NullText(text)) return MDA_NULL_PTR;
  auto *at = (dwgx_HandleEntry *)otm_Find(OTM_QUIET, dwgx_Load.handles, text);
  if (!at || mda_IsValidPtr(at->ptr)) return MDA_NULL_PTR;
  return at->ptr;
}

MSG_ID dwgx__AddBlockMapEntry(int32_t unused, const dwg_Handle *handle, MDA_PTR block,
                              const char *name, const dwg_Handle *handle2)
{
  (void)unused;
  dwgx_BlockEntry e;
  memset(&e, 0, sizeof e);
  dwg_HandleToHex(handle, e.key);
  e.block = block;
  if (name) memcpy(e.name, name, strnlen(name, sizeof e.name - 1));
  if (handle2) dwg_HandleToHex(handle2, e.handle2);
  e.handle = *handle;
  if (!otm_InsertFind(0, dwgx_Load.blocks, &e)) return dwgx__Post(MSG_ERROR, DWGR_MAP_INSERT_FAILED);
  return 0;
}

MSG_ID dwgx__StyleNumberOf(const dwg_Handle *handle, uint32_t *number)
{
  dwgx_LoadState &L = dwgx_Load;
  dwgx_StyleEntry e;
  memset(&e, 0, sizeof e);
  dwg_HandleToHex(handle, e.key);
  if (auto *at = (dwgx_StyleEntry *)otm_Find(OTM_QUIET, L.styles, e.key)) {
    *number = at->number;
    return 0;
  }
  /* The null handle shares number 1 with the first style met. */
  e.number = strcmp(e.key, dwgx__DefaultLayer) == 0 ? 1 : L.style_counter++;
  if (!otm_InsertFind(0, L.styles, &e)) return dwgx__Post(MSG_ERROR, DWGR_MAP_INSERT_FAILED);
  *number = e.number;
  return 0;
}

/* ---- Common properties ----------------------------------------------------------- */

/* A name cut as its table entry's is (dwgx__TakeText), so that the two
** agree. */
static void dwgx__CopyName(char *field, const char *name, size_t width)
{
  memset(field, 0, TXL_NAME_LEN);
  memcpy(field, name, dwgx__CutText(name, dwgx__TextLength(name, width), TXL_NAME_LEN));
}

MSG_ID dwgx__ConvertCommonProps(txl_EntityHeader *eh)
{
  dwgx_LoadState &L = dwgx_Load;
  const dwg_EntityHeader *e = L.ent;
  eh->inblock = L.in_block ? 1 : 0;
  eh->elevation = 0.0;
  eh->dwg_flags = e->flags;
  eh->thickness = e->thickness;
  eh->colour = e->colour;
  eh->ltscale = e->ltscale;
  eh->paperspace = (e->flags & DWG_ENT_PAPER_SPACE) ? 1 : 0;
  eh->invisible = (e->flags & DWG_ENT_INVISIBLE) ? 1 : 0;
  memcpy(eh->extrusion, e->extrusion, sizeof eh->extrusion);
  MSG_ID st = dwgx__HandleToPointer(&e->layer, &eh->layer_ptr);
  if (!st) st = dwgx__HandleToPointer(&e->linetype, &eh->ltype_ptr);
  if (st) return st;
  /* The reserved line types have no record of their own in the library:
  ** the side record holds their handles. */
  const dwg_SideRecord *side = L.sides && L.slot > 0 && L.slot < DWG_SLOTS ? L.sides[L.slot] : nullptr;
  dwg_LtypeRecord lt;
  memset(&lt, 0, sizeof lt);
  if (side && memcmp(&e->linetype, &side->byblock, sizeof e->linetype) == 0 &&
      memcmp(&side->byblock, &side->bylayer, sizeof side->byblock) != 0)
    dwgx__CopyName(eh->ltype, "BYBLOCK", 8);
  else if (dwg_LtypeGet(L.slot, &e->linetype, &lt))
    dwgx__CopyName(eh->ltype, lt.name, sizeof lt.name);
  else
    dwgx__CopyName(eh->ltype, dwgx__DefaultLtype, sizeof dwgx__DefaultLtype);
  dwg_LayerRecord layer;
  memset(&layer, 0, sizeof layer);
  /* The layer's name as its entry keeps it (dwgx__KeepLayerNames). */
  if (dwg_LayerGet(L.slot, &e->layer, &layer))
    st = dwgx__KeepName(DWGX_KEEP_LAYER, eh->layer, layer.name, sizeof layer.name, "LAYER entry", &layer.handle, 0);
  else
    dwgx__CopyName(eh->layer, dwgx__DefaultLayer, sizeof dwgx__DefaultLayer);
  /* The lookups' misses are no failure of the load. */
  dwg_ErrorCode = 0;
  return st;
}

MSG_ID dwgx__ConvertEntityXdata(txl_ExtendedData *list, void *record, int32_t flags)
{
  (void)flags;
  /* Files before release 11 carry no extended data. */
  if (dwgx_Load.version < 4 || !dwgx_Load.ent->xdata) return 0;
  return dwgx__ConvertXdata(dwgx_Load.ent->xdata, list, record, 0);
}

/* ---- The frame of the entity converters -------------------------------------- */

MSG_ID dwgx__SetRecordType(void *record, txl_RecordType type)
{
  txl_RecordHeader *h = (txl_RecordHeader *)record;
  if (!MDA_PTR_IS_NULL(h->self)) return mda_SetPtrType(0, h->self, type);
  MDA_MODEL_INFO info;
  MSG_ID st = mda_GetModelInfo(MDA_PTR_MODEL(h->self), &info);
  if (st) return st;
  int index = ddf_TypeIndex(info.ddf, type);
  if (index < 0) return MDA_TYPE_NOT_IN_DDF;
  h->type = type;
  h->type_index = index;
  return 0;
}

MSG_ID dwgx__BeginEntity(int family, void **record)
{
  *record = nullptr;
  void *r = nullptr;
  MSG_ID st = mda_NewRecord(0, dwgx_Load.model, TXL_RT(family, TXL_VARIANT_PLAIN), &r);
  if (st) return st;
  auto *e = (txl_EntityPrefix *)r;
  st = dwgx__ConvertCommonProps(&e->eh);
  if (!st) st = dwgx__ConvertEntityXdata(&e->xdata, r, 0);
  if (st) {
    mda_FreeMemory(0, r);
    return st;
  }
  *record = r;
  return 0;
}

MSG_ID dwgx__CleanupFailed(MSG_ID st, const char *file, int line)
{
  (void)st;
  return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, file, line);
}

MSG_ID dwgx__EndEntity(void *record, int no_thickness, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  auto *e = (txl_EntityPrefix *)record;
  MSG_ID st = 0;
  /* A thick entity is member 1 of its family; -0.0 is no thickness. */
  if (!no_thickness && e->eh.thickness != 0.0)
    st = dwgx__SetRecordType(record, TXL_RT(DTF_FAMILY(e->rh.type), TXL_VARIANT_THICK));
  MDA_PTR p = MDA_NULL_PTR;
  if (!st) st = dwgx__EnterRecord(&dwgx_Load.ent->handle, record, &p);
  if (st) {
    if (mda_FreeMemory(0, record)) return dwgx__CleanupFailed(st, __FILE__, __LINE__);
    return st;
  }
  *out = p;
  if (dwgx__Handover(p, record)) return dwgx__CleanupFailed(0, __FILE__, __LINE__);
  return 0;
}

/* ---- Dispatch ------------------------------------------------------------------------ */

dwgx_EntityConverter dwgx__ConverterOf(dwg_EntityKind kind)
{
  return kind < DWGX_ENTITY_KINDS ? dwgx__EntityConverters[kind] : nullptr;
}

MSG_ID dwgx__ConvertOne(MDA_PTR *out)
{
  dwgx_LoadState &L = dwgx_Load;
  *out = MDA_NULL_PTR;
  dwg_EntityKind kind = L.ent->kind;
  /* An INSERT's ATTRIBs and a POLYLINE's VERTEXes are read by their
  ** owner's converter; one met here stands alone. */
  switch (kind) {
  case DWG_ATTRIB: {
    /* Left out, and the load goes on: a warning that names it. */
    char handle[DWG_HEX_SIZE];
    dwg_HandleToHex(&L.ent->handle, handle);
    dwgx__Post(MSG_WARNING, DWGR_ATTRIB_OUTSIDE_INSERT, dwgx__LoadPath(), handle);
    return 0;
  }
  case DWG_SEQEND: case 18:
    return 0;
  default:
    break;
  }
  dwgx_EntityConverter convert = dwgx__ConverterOf(kind);
  if (!convert) return dwgx__PassOver(kind, nullptr, 1);
  return convert(out);
}

MSG_ID dwgx__ConvertEntity(dwg_RecordList *list)
{
  dwgx_LoadState &L = dwgx_Load;
  L.list = list;
  L.reuse = 0;
  if (!list) return 0;
  dwg_EntityListRewind(list);
  dwgx__CheckRead();
  for (;;) {
    if (L.reuse) {
      L.reuse = 0;
    } else if (dwg_EntityListNext(list, L.ent, L.data) == 0) {
      break;
    }
    MDA_PTR p;
    MSG_ID st = dwgx__ConvertOne(&p);
    if (st) return st;
  }
  dwgx__CheckRead();
  return 0;
}

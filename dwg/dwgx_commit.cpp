/*
** dwgx_commit.cpp -- the hand-over of one entity to the drawing-file
** library: the record's handle for the whole save (the handle map), the
** fields every entity shares, its extended data as a stream of library
** items, and the add into the entity list it belongs to.
*/
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_int.h"

/* The handle map is an array by record number (one probe, no node per
** record): a tree of a million records cost a tenth of a DWG save. */
MSG_ID dwgx__HandleOf(MDA_PTR ptr, dwg_Handle *out)
{
  if (MDA_PTR_IS_NULL(ptr)) return 0;
  dwgx_HandleSlot slot;
  MSG_ID st = mda__PtrMapGet(dwgx_Save.handles, ptr, &slot);
  if (st) return st;
  if (slot.known) {
    *out = slot.handle;
    return 0;
  }
  dwg_NextHandle(dwgx_Save.slot, &slot.handle);
  dwgx__CheckLibrary();
  slot.known = 1;
  if ((st = mda__PtrMapPut(dwgx_Save.handles, ptr, &slot))) return st;
  *out = slot.handle;
  return 0;
}

MSG_ID dwgx__EnterHandle(MDA_PTR ptr, const dwg_Handle *handle)
{
  if (MDA_PTR_IS_NULL(ptr)) return 0;
  dwgx_HandleSlot slot;
  MSG_ID st = mda__PtrMapGet(dwgx_Save.handles, ptr, &slot);
  if (st || slot.known) return st;   /* a record keeps the handle it has */
  slot.handle = *handle;
  slot.known = 1;
  return mda__PtrMapPut(dwgx_Save.handles, ptr, &slot);
}

/* The extrusion as written: (0, 0, 1) for the all-zero vector. */
static void dwgx__Extrusion(const txl_EntityHeader *eh, double out[3])
{
  const double *x = eh->extrusion;
  if (x[0] == 0.0 && x[1] == 0.0 && x[2] == 0.0) {
    out[0] = out[1] = 0.0;
    out[2] = 1.0;
  } else {
    memcpy(out, x, 3 * sizeof(double));
  }
}

MSG_ID dwgx__SetExtrusion(const txl_EntityHeader *eh)
{
  dwgx__Extrusion(eh, dwgx_Save.ent->extrusion);
  return 0;
}

MSG_ID dwgx__SetCommonProps(const txl_EntityHeader *eh)
{
  dwg_EntityHeader *h = dwgx_Save.ent;
  double x[3];
  dwgx__Extrusion(eh, x);
  h->flags = 0;
  int paper = dwgx_Save.owner_paper >= 0 ? dwgx_Save.owner_paper : eh->paperspace != 0;
  if (paper) h->flags |= DWG_ENT_PAPER_SPACE;
  if (x[0] != 0.0 || x[1] != 0.0 || x[2] != 1.0) h->flags |= DWG_ENT_EXTRUSION;
  if (eh->invisible) h->flags |= DWG_ENT_INVISIBLE;
  h->ltscale = eh->ltscale;
  int found;
  MSG_ID st = dwgx__RefHandle(DWGX_NAME_LAYER, eh->layer_ptr, eh->layer, TXL_NAME_LEN, &h->layer,
                              &found, "the current layer is used instead");
  if (st) return st;
  if (!found) h->layer = dwgx_Save.header->clayer;
  /* No line type is BYLAYER, as in a DXF file without group 6. */
  st = dwgx__RefHandle(DWGX_NAME_LTYPE, eh->ltype_ptr, eh->ltype[0] ? eh->ltype : "BYLAYER",
                       TXL_NAME_LEN, &h->linetype, &found, "the current line type is used instead");
  if (st) return st;
  if (!found) h->linetype = dwgx_Save.header->celtype;
  h->colour = (int16_t)eh->colour;
  h->thickness = eh->thickness;
  return 0;
}

/* ---- Extended data -------------------------------------------------------- */

MSG_ID dwgx__PutXdataItem(dwg_Stream *s)
{
  if (!dwg_WriteXdataItem(s, dwgx_Save.item)) {
    MSG_ID st = dwgx__Post(MSG_ERROR, DWGW_LIBRARY_ERROR,
                           dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
    return st;
  }
  return 0;
}

static void dwgx__Skipped(int32_t code, const char *why)
{
  dwgx__Post(MSG_WARNING, DWGW_XDATA_SKIPPED, code, why);
}

/* The item buffer set to one item of a code: value and length cleared. */
static dwg_XdataItem *dwgx__Item(int32_t code)
{
  dwg_XdataItem *it = dwgx_Save.item;
  memset(it, 0, sizeof *it);
  it->code = (uint16_t)code;
  return it;
}

/* A 1010-1013 item with the 1020+ and 1030+ items that follow it (the
** database keeps a point as three items of one real each); an item
** without them gives its own second and third reals.  *used: the items
** taken. */
static void dwgx__PointItem(const txl_XDataItem *items, int32_t left, double p[3], int32_t *used)
{
  const txl_XDataItem *x = &items[0];
  p[0] = x->value.r[0];
  p[1] = x->value.r[1];
  p[2] = x->value.r[2];
  *used = 1;
  if (left > 1 && items[1].code == x->code + 10) {
    p[1] = items[1].value.r[0];
    p[2] = 0.0;
    *used = 2;
    if (left > 2 && items[2].code == x->code + 20) {
      p[2] = items[2].value.r[0];
      *used = 3;
    }
  }
}

/* The items of one application into the stream: 0 or the failure. */
static MSG_ID dwgx__AppItems(dwg_Stream *s, const txl_XDataApp *app)
{
  char name[TXL_NAME_LEN + 1];
  snprintf(name, sizeof name, "%.*s", TXL_NAME_LEN, app->name);
  if (!name[0]) {
    dwgx__Skipped(1001, "the application has no name (its items go with it)");
    return 0;
  }
  dwg_XdataItem *it = dwgx__Item(1001);
  dwg_Handle h = dwgx_Save.zero;
  MSG_ID st = dwgx__AppidHandle(name, &h);
  if (st) return st;
  memcpy(it->value, h.b, 8);
  if ((st = dwgx__PutXdataItem(s))) return st;
  int32_t n = app->items ? app->count : 0;
  for (int32_t i = 0; i < n;) {
    const txl_XDataItem *x = &app->items[i];
    int32_t code = x->code, used = 1;
    const char *text = x->kind == TXL_XD_TEXT && x->value.text ? x->value.text : "";
    it = dwgx__Item(code);
    if (code == 1000) {
      dwgx__CopyText((char *)it->value, DWG_XDATA_VALUE, text, "extended-data text");
    } else if (code == 1002) {
      it->value[0] = (uint8_t)text[0];
    } else if (code == 1003) {
      int found;
      if ((st = dwgx__RefHandle(DWGX_NAME_LAYER, MDA_NULL_PTR, text, strlen(text), &h, &found,
                                "the extended-data item is left out")))
        return st;
      if (!found) {
        i++;
        continue;
      }
      memcpy(it->value, h.b, 8);
    } else if (code == 1004) {
      /* The database keeps binary data as its hexadecimal text. */
      size_t digits = strlen(text);
      if (digits > 2 * DWG_XDATA_VALUE) {
        dwgx__Post(MSG_WARNING, DWGW_TEXT_CUT, "binary extended data", text,
                   2 * DWG_XDATA_VALUE);
        digits = 2 * DWG_XDATA_VALUE;
      }
      char hex[2 * DWG_XDATA_VALUE + 1];
      memcpy(hex, text, digits);
      hex[digits] = '\0';
      int16_t bytes = 0;
      dwg_HexToBytes(hex, it->value, &bytes);
      it->length = (uint16_t)bytes;
    } else if (code == 1005) {
      /* A reference to no record of this drawing has no handle here. */
      if (x->kind == TXL_XD_HANDLE && MDA_PTR_MODEL(x->value.ptr) == dwgx_Save.model &&
          mda_IsValidPtr(x->value.ptr)) {
        if ((st = dwgx__HandleOf(x->value.ptr, &h))) return st;
        memcpy(it->value, h.b, 8);
      }
    } else if (code >= 1010 && code <= 1013) {
      double p[3];
      dwgx__PointItem(x, n - i, p, &used);
      memcpy(it->value, p, sizeof p);
    } else if (code >= 1040 && code <= 1042) {
      memcpy(it->value, &x->value.r[0], sizeof(double));
    } else if (code == 1070) {
      /* The database keeps 32 bits, the file 16: clamped with a warning,
      ** as the header variables are. */
      int16_t v =
          (int16_t)dwgx__ClampInt("extended-data integer ", "(group 1070)", x->value.i, -32768.0, 32767.0);
      memcpy(it->value, &v, sizeof v);
    } else if (code == 1071) {
      int32_t v = x->value.i;
      memcpy(it->value, &v, sizeof v);
    } else {
      dwgx__Skipped(code, (code >= 1020 && code <= 1033) ? "a coordinate without its point"
                                                        : "no such group code");
      i++;
      continue;
    }
    if ((st = dwgx__PutXdataItem(s))) return st;
    i += used;
  }
  return 0;
}

MSG_ID dwgx__PutAppText(dwg_Stream *s, const char *app, const char *text)
{
  txl_XDataItem item;
  memset(&item, 0, sizeof item);
  item.code = 1000;
  item.kind = TXL_XD_TEXT;
  item.value.text = const_cast<char *>(text);
  txl_XDataApp one;
  memset(&one, 0, sizeof one);
  snprintf(one.name, sizeof one.name, "%s", app);
  one.count = 1;
  one.items = &item;
  return dwgx__AppItems(s, &one);
}

MSG_ID dwgx__WriteXdataWith(const txl_ExtendedData *xd, dwgx_XdataLead lead, const void *record,
                            dwg_StreamData **out)
{
  *out = nullptr;
  int32_t apps = xd && xd->apps && xd->count > 0 ? xd->count : 0;
  if (!apps && !lead) return 0;
  dwg_Stream *s;
  MSG_ID st = dwgx__OpenStream(out, &s);
  if (st) return st;
  st = lead ? lead(s, record) : 0;
  for (int32_t a = 0; !st && a < apps; a++) st = dwgx__AppItems(s, &xd->apps[a]);
  MSG_ID closed = dwgx__CloseStream(out, s, 1);
  if (st && *out) {
    dwg_StreamDataFree(*out);
    *out = nullptr;
  }
  return st ? st : closed;
}

MSG_ID dwgx__WriteXdata(const txl_ExtendedData *xd, dwg_StreamData **out)
{
  return dwgx__WriteXdataWith(xd, nullptr, nullptr, out);
}

/* ---- The hand-over ---------------------------------------------------------- */

static void dwgx__LeaveChain(int chain, MDA_PTR ptr)
{
  if (mda_RemoveFromEntityList(dwgx_Save.chains, chain, ptr) != 0) msg_DiscardPending();
}

void dwgx__DropFromChain(int chain, MDA_PTR ptr)
{
  if (chain == DWGX_CHAIN_ENTITIES) {
    uint32_t v = 0;
    if (mda__PtrMapGet(dwgx_Save.written, ptr, &v) != 0 || !(v & DWGX_ON_CHAIN)) {
      msg_DiscardPending();
      return;
    }
    v &= ~DWGX_ON_CHAIN;
    mda__PtrMapPut(dwgx_Save.written, ptr, &v);
  }
  dwgx__LeaveChain(chain, ptr);
}

/* Steps of the hand-over for a record: 0 with *written 1 when it was
** handed over before, else its handle and extended data set. */
static MSG_ID dwgx__TakeRecord(MDA_PTR ptr, int *written)
{
  dwgx_WriteState &w = dwgx_Save;
  uint32_t v = 0;
  *written = 0;
  MSG_ID st = mda__PtrMapGet(w.written, ptr, &v);
  if (st) return st;
  if (v & DWGX_WRITTEN) {
    *written = 1;
    return 0;
  }
  if ((st = dwgx__HandleOf(ptr, &w.ent->handle))) return st;
  txl_EntityPrefix *rec;
  if ((st = mda_LockEntity(0, ptr, (void **)&rec))) return st;
  /* A BLOCK's own handle is its BLOCK record's. */
  if (rec->rh.type == TXL_RT_BLOCK) {
    dwg_NextHandle(w.slot, &w.ent->handle);
    dwgx__CheckLibrary();
  }
  st = dwgx__WriteXdataWith(&rec->xdata, w.xdata_lead, w.xdata_lead ? (const void *)rec : nullptr,
                            &w.ent->xdata);
  MSG_ID un = mda_UnlockEntity(0, ptr);
  if (!st) st = un;
  if (st) return st;
  /* The mark read above says whether it is on the chain: the map is
  ** probed once and written once per record. */
  if (v & DWGX_ON_CHAIN) dwgx__LeaveChain(DWGX_CHAIN_ENTITIES, ptr);
  v = (v | DWGX_WRITTEN) & ~DWGX_ON_CHAIN;
  return mda__PtrMapPut(w.written, ptr, &v);
}

MSG_ID dwgx__CommitEntity(MDA_PTR ptr)
{
  dwgx_WriteState &w = dwgx_Save;
  MSG_ID st = 0;
  int written = 0;
  if (MDA_PTR_IS_NULL(ptr)) {
    dwg_NextHandle(w.slot, &w.ent->handle);
    dwgx__CheckLibrary();
  } else {
    st = dwgx__TakeRecord(ptr, &written);
  }
  w.xdata_lead = nullptr;
  if (!st && !written) {
    dwg_RecordList *list = (w.ent->flags & DWG_ENT_PAPER_SPACE) ? w.paper_space : w.model_space;
    dwg_ErrorCode = 0;
    if (!dwg_AddEntity(w.slot, list, w.ent, w.data)) {
      dwgx__CheckLibrary();
      st = dwgx__Post(MSG_ERROR, DWGW_ENTITY_REFUSED, (unsigned)ptr);
    }
  }
  /* Streams the library did not take are given back. */
  if (st || written) dwg_FreeEntityStreams(w.ent, w.data);
  dwg_ResetEntity(w.slot, w.ent, w.data);
  dwgx__CheckLibrary();
  return st;
}

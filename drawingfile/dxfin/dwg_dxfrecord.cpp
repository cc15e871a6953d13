/*
** dwg_dxfrecord.cpp -- the table-driven field store of the DXF reader, the
** reader of one table record, and the reader of extended-data groups,
** which packs them into work buffer 1 in the pre-R13 item layout.
*/
#include <cstdlib>
#include <cstring>

#include "drawingfile/dxfin/dwg_dxfin_int.h"

/* Degrees to radians as the library has always converted them. */
#define DWG__DEGREE 0.017453292519943334

// Moves the value of the group last read, held in dwg_State->group, into a record.
// dwg_DxfReadTableRecord drives the table side: codes below 1000 go through a binary search for a
// descriptor to dwg__DxfStoreField, higher ones to dwg__DxfReadXdataItem, which appends an item to
// work1. dwg__DxfStoreEntityField uses the same search and store for entities, but sends some
// names to dwg_State->names. Both stores take their slot from dwg_State->dxf_slot, so it must be
// set before them. A value must be stored before the next group is read over it.
int dwg__DxfKeyCompare(const void *a, const void *b)
{
  int16_t x = ((const dwg_DxfFieldDescriptor *)a)->code;
  int16_t y = ((const dwg_DxfFieldDescriptor *)b)->code;
  return x < y ? -1 : x == y ? 0 : 1;
}

static const dwg_DxfFieldDescriptor *dwg__DxfFind(const dwg_DxfFieldDescriptor *list, int16_t count,
                                                  int16_t code)
{
  if (!list || count <= 0) return nullptr;
  dwg_DxfFieldDescriptor key{};
  key.code = code;
  // The list must be sorted ascending by code, compared as signed 16-bit numbers; in an unsorted
  // one codes would be missed without any error.
  return (const dwg_DxfFieldDescriptor *)bsearch(&key, list, (size_t)count, sizeof key,
                                                 dwg__DxfKeyCompare);
}

void dwg__DxfStoreField(dwg_Slot slot, const dwg_DxfFieldDescriptor *d, void *place, int entity)
{
  uint8_t *record = (uint8_t *)place;
  const dwg_DxfGroup *g = &dwg_State->group;
  // A negative index counts as 0. Shorts, longs and reals scale it by their size: index 2 of a
  // real lands 16 bytes behind the descriptor's offset. The other types ignore it.
  int index = d->index < 0 ? 0 : d->index;
  uint8_t *at = record + d->offset;
  switch (d->type) {
    case DWG_DXF_BYTE:
      *at = (uint8_t)g->value16;
      break;
    case DWG_DXF_SHORT:
      memcpy(at + 2 * index, &g->value16, 2);
      break;
    case DWG_DXF_REAL:
      memcpy(at + 8 * index, &g->real, 8);
      break;
    // The file holds degrees and the record radians: 90 is stored as about 1.5708.
    case DWG_DXF_ANGLE: {
      double radians = g->real * DWG__DEGREE;
      memcpy(at, &radians, 8);
      break;
    }
    case DWG_DXF_TEXT:
      dwg__DxfCopyField((char *)at, d->size, dwg_DxfText());
      break;
    case DWG_DXF_ESCAPED:
      if (entity && !dwg__DxfUnescapeField((char *)at, d->size, dwg_DxfText()))
        dwg__DxfNotice(DWG_NOTICE_DXF_CUT);
      break;
    case DWG_DXF_HANDLE: {
      dwg_Handle h = dwg__DxfGroupHandle();
      memcpy(at, &h, 8);
      break;
    }
    case DWG_DXF_LONG:
      memcpy(at + 4 * index, &g->value32, 4);
      break;
    // The handle stands in the group behind the current one, whatever that group's code. The group
    // after the handle is passed over too, so one such field uses up three groups. At the end of
    // the file the field stays as it was.
    case DWG_DXF_NEXT_HANDLE:
      if (entity) break;
      dwg_DxfReadGroup(slot);
      if (dwg__DxfAtEnd(slot)) break;
      {
        dwg_Handle h = dwg__DxfGroupHandle();
        memcpy(at, &h, 8);
      }
      dwg_DxfReadGroup(slot);
      break;
  }
}

void dwg__DxfStoreTableField(int16_t kind, int16_t code, void *record)
{
  // A kind out of range or a code without a descriptor is dropped without a notice.
  if (kind < 0 || kind >= DWG_DXF_TABLE_KINDS) return;
  const dwg_DxfFieldDescriptor *d = dwg__DxfFind(dwg_DxfTableFields[kind], dwg_DxfTableFieldCounts[kind], code);
  if (d) dwg__DxfStoreField(dwg_State->dxf_slot, d, record, 0);
}

void dwg__DxfStoreEntityField(int16_t code, dwg_EntityHeader *header, dwg_EntityData *data)
{
  dwg_EntityKind kind = header->kind;
  dwg_DxfNames *names = &dwg_State->names;
  // These names belong to no field of the entity's data, so they are taken before the descriptor
  // search and wait in dwg_State->names.
  if (kind == DWG_MTEXT && code == 7) {
    dwg__DxfCopyField(names->text_style, sizeof names->text_style, dwg_DxfText());
    return;
  }
  if (kind == DWG_MLINE && code == 2) {
    dwg__DxfCopyField(names->mlinestyle, sizeof names->mlinestyle, dwg_DxfText());
    return;
  }
  if (kind == DWG_TOLERANCE && code == 3) {
    dwg__DxfCopyField(names->dimstyle, sizeof names->dimstyle, dwg_DxfText());
    return;
  }
  // Kinds from 500 up share list 32, so 501 is stored as 32 is; kinds 36 to 499 have no list and
  // store nothing.
  int list = kind >= 500 ? 32 : kind;
  if (list > 35) return;
  const dwg_DxfFieldDescriptor *d = dwg__DxfFind(dwg_DxfEntityFields[list], dwg_DxfEntityFieldCounts[list], code);
  if (!d) return;
  dwg__DxfStoreField(dwg_State->dxf_slot, d, data, 1);
  if (kind == DWG_VERTEX) {
    dwg_VertexData *v = &data->vertex;
    // Counts the groups that come, not the highest place filled: 71 and 73 alone give 2. A
    // repeated code cannot take it past 4.
    if (code >= 71 && code <= 74 && v->face_count < 4) v->face_count++;
    // Set by the group's presence, so a width given as 0 differs from one left out.
    if (code == 40) v->start_width_present = 1;
    if (code == 41) v->end_width_present = 1;
  } else if (kind == DWG_DIMENSION && (code == 12 || code == 22 || code == 32)) {
    data->dimension.clone_present = 1;
  }
}

/* ---- Extended data ------------------------------------------------------------ */

/* Appends an item to work buffer 1; once one does not fit, it and every
** later item of the record are dropped. */
static void dwg__DxfPutItem(const std::string &item)
{
  dwg_GlobalState *st = dwg_State;
  if (st->xdata_full || st->xdata_length + item.size() > DWG_WORK_SMALL) {
    st->xdata_full = 1;
    dwg__DxfNotice(DWG_NOTICE_DXF_XDATA);
    return;
  }
  memcpy(st->work1 + st->xdata_length, item.data(), item.size());
  st->xdata_length = (uint16_t)(st->xdata_length + item.size());
}

/* A text item's length byte and characters, cut at 255. */
static void dwg__DxfPutText(std::string &item, const char *text)
{
  size_t n = strlen(text);
  if (n > 255) {
    n = 255;
    dwg__DxfNotice(DWG_NOTICE_DXF_XDATA);
  }
  item += (char)n;
  item.append(text, n);
}

int16_t dwg__DxfReadXdataItem(dwg_Slot slot, int16_t code)
{
  const dwg_DxfGroup *g = &dwg_State->group;
  // An item begins with its code less 1000: 1070 gives 0x46.
  std::string item(1, (char)(code - 1000));
  switch (code) {
    case 1000:
    case 1001:
    case 1003:
      dwg__DxfPutText(item, dwg_DxfText());
      break;
    case 1002:
      item += (char)(dwg_DxfText()[0] == '{' ? 0 : 1);
      break;
    case 1004: {
      std::string bytes;
      dwg_DrawingContext *ctx = dwg_Context(slot);
      // File kind 1 gives a chunk as hexadecimal text. Otherwise the bytes are raw and may hold
      // zeros, so chunk_length sets their number, not a terminator.
      if (ctx && ctx->file_kind == 1)
        dwg__DxfHexBytes(dwg_DxfText(), bytes);
      else
        bytes.assign(dwg_DxfText(), (size_t)(g->chunk_length > 0 ? g->chunk_length : 0));
      if (bytes.size() > 255) {
        /* A length byte cannot hold it: left out, never cut. */
        dwg__DxfNotice(DWG_NOTICE_DXF_XDATA);
        return 1;
      }
      item += (char)bytes.size();
      item += bytes;
      break;
    }
    case 1005: {
      dwg_Handle h = dwg__DxfGroupHandle();
      item.append((const char *)h.b, 8);
      break;
    }
    case 1010:
    case 1011:
    case 1012:
    case 1013: {
      double p[3] = {g->real, 0.0, 0.0};
      /* y and z only from their own codes: any other group ends the point
      ** and is read again by the caller. */
      for (int i = 1; i < 3; i++) {
        // The y and z codes lie 10 and 20 above x: 1010 is followed by 1020 and 1030. A coordinate
        // that does not come stays 0, and the item still holds three reals.
        if (!dwg__DxfNextIs(slot, (uint16_t)(code + 10 * i))) {
          dwg__DxfNotice(DWG_NOTICE_DXF_POINT);
          break;
        }
        p[i] = g->real;
      }
      for (double v : p) dwg__DxfPutReal(item, v);
      break;
    }
    case 1040:
    case 1041:
    case 1042:
      dwg__DxfPutReal(item, g->real);
      break;
    case 1070:
      // Low byte first: 5 becomes 05 00, and -3 becomes FD FF.
      item += (char)(g->value16 & 0xFF);
      item += (char)((uint16_t)g->value16 >> 8);
      break;
    case 1071:
      for (int i = 0; i < 4; i++) item += (char)((uint32_t)g->value32 >> (8 * i));
      break;
    default:
      return 0;
  }
  dwg__DxfPutItem(item);
  return 1;
}

/* ---- Table records ---------------------------------------------------------- */

int16_t dwg_DxfReadTableRecord(dwg_Slot slot, int16_t kind, void *record, uint8_t *has_xdata)
{
  *has_xdata = 0;
  if (!dwg_State) return 0;
  // Kept in the state because dwg__DxfStoreTableField takes no slot. The reset below drops the
  // extended data of the record before, so a caller must use it before the next call.
  dwg_State->dxf_slot = slot;
  dwg_State->xdata_length = 0;
  dwg_State->xdata_full = 0;
  dwg__DxfNoticeReset();
  if (kind < 0 || kind >= DWG_DXF_TABLE_KINDS || !dwg__DxfTableNames[kind] || !dwg__DxfFile(slot))
    return 0;
  dwg_DxfReadGroup(slot);
  if (dwg__DxfAtEnd(slot)) {
    dwg__Fail(DWG_ERR_DAMAGED, dwg__DxfTell(slot));
    return 0;
  }
  // Another name ends the call with 0 and records no error, unlike the end of the file.
  if (strcmp(dwg_DxfText(), dwg__DxfTableNames[kind]) != 0) return 0;
  for (;;) {
    int32_t at = dwg__DxfTell(slot);
    dwg_DxfReadGroup(slot);
    if (dwg__DxfAtEnd(slot)) {
      dwg__Fail(DWG_ERR_DAMAGED, at);
      return 0;
    }
    uint16_t c = dwg_State->group.code;
    // A linetype's first 49 and any group 0 end the record. The file goes back to the offset taken
    // before the group, so the caller reads it again.
    if ((kind == DWG_DXF_TABLE_LTYPE && c == 49) || c == 0) {
      dwg__DxfSeek(slot, at);
      return 1;
    }
    if (kind == DWG_DXF_TABLE_LAYER && c == 6) {
      dwg__DxfCopyField(dwg_State->names.table_linetype, sizeof dwg_State->names.table_linetype,
                        dwg_DxfText());
    } else if (c < 1000) {
      dwg__DxfStoreTableField(kind, (int16_t)c, record);
    } else {
      // The flag below is set whatever this returns, so it can be 1 while xdata_length is still 0,
      // as after a chunk that was left out.
      dwg__DxfReadXdataItem(slot, (int16_t)c);
      *has_xdata = 1;
    }
  }
}

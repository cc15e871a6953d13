/*
** dwg_oldtables.cpp -- the sections and table records of a pre-R13 DWG
** file.  Every record of a table is written at the table's record size:
** the flag byte, the 32-byte name, at code 4 a 16-bit word, the body of
** the table, zeros behind it and at code 4 the block CRC.  A record
** marked as deleted is its flag byte with bit 128 and zeros.  The BLOCK
** records are patched once the block entities are placed.
*/
#include <cstring>

#include "drawingfile/dwg12/dwg12_int.h"

int16_t dwg_DwgBeginEntities(dwg_Slot out)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!dwg__OldMarker(out, dwg__OldMarkerEntities, sizeof dwg__OldMarkerEntities)) return 0;
  o->in_blocks = 0;
  return dwg__OldTell(out, &o->entities_start);
}

int16_t dwg_DwgBeginTable(dwg_Slot out, int table)
{
  dwg_OutputState *o = dwg_Output(out);
  int16_t v = dwg__OldVersion(out);
  if (v == 4 && !dwg__OldWrite(out, dwg__OldMarkerTables[table], 32)) return 0;
  dwg_OldTable *t = &o->tables[table];
  t->size = o->settings[table];
  t->count = 0;
  return dwg__OldTell(out, &t->first);
}

int16_t dwg_DwgBeginBlockEntities(dwg_Slot out)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!dwg__OldMarker(out, dwg__OldMarkerBlocks, sizeof dwg__OldMarkerBlocks)) return 0;
  o->in_blocks = 1;
  return dwg__OldTell(out, &o->blocks_start);
}

int16_t dwg_DwgFinishRecord(dwg_Slot out, uint8_t *buffer, uint16_t length, uint16_t seed)
{
  if (dwg__OldVersion(out) == 4) dwg_CrcStamp(buffer, (int16_t)length, seed);
  return dwg__OldWrite(out, buffer, length);
}

/* ---- Heads and bodies -------------------------------------------------------- */

/* What the head of a record needs: its flags, name, the word behind the
** name at code 4, and whether it is marked as deleted. */
typedef struct dwg__OldHead {
  uint8_t flags;
  const char *name;
  size_t name_size;
  uint16_t word;
  int deleted;
} dwg__OldHead;

/* The word behind the name: the record's external-reference index, -1
** for none. */
static uint16_t dwg__XrefWord(int16_t xref) { return (uint16_t)xref; }

static dwg__OldHead dwg__HeadOf(int table, const void *record, int16_t v)
{
  dwg__OldHead h = {};
  switch (table) {
    case DWG_OT_BLOCK: {
      auto *r = (const dwg_BlockRecord *)record;
      h = {r->flags, r->name, sizeof r->name, 0, r->name[33] != 0};
      if (r->name[0] == '*') h.flags |= 1;
      if (v < 4) h.flags &= 207;
      break;
    }
    case DWG_OT_LAYER: {
      auto *r = (const dwg_LayerRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip != 0};
      break;
    }
    case DWG_OT_STYLE: {
      auto *r = (const dwg_StyleRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip != 0};
      break;
    }
    case DWG_OT_LTYPE: {
      auto *r = (const dwg_LtypeRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip != 0};
      break;
    }
    case DWG_OT_VIEW: {
      auto *r = (const dwg_ViewRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip != 0};
      break;
    }
    case DWG_OT_UCS: {
      auto *r = (const dwg_UcsRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip == 1};
      break;
    }
    case DWG_OT_VPORT: {
      auto *r = (const dwg_VportRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip != 0};
      break;
    }
    case DWG_OT_APPID: {
      auto *r = (const dwg_AppidRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip != 0};
      break;
    }
    case DWG_OT_DIMSTYLE: {
      auto *r = (const dwg_DimstyleRecord *)record;
      h = {r->flags, r->name, sizeof r->name, dwg__XrefWord(r->xref_index), r->skip != 0};
      break;
    }
    default:
      break;
  }
  return h;
}

static void dwg__Point2(const double *p) { dwg_EmitPoint2d(p); }

/* Each body: 1, or 0 with the error code. */
static int16_t dwg__BlockBody(dwg_Slot out, const void *, int16_t v)
{
  (void)out;
  /* Code 4: the block's position (patched later) and -1; below, the
  ** position is put at record offset 33 later. */
  if (v == 4) {
    dwg_EmitLong(0);
    dwg_EmitLong(0xFFFFFFFFu);
  }
  return 1;
}

/* A line-type reference of a table record: its index, the reserved line
** types as the output's values for them. */
static int16_t dwg__LtypeIndex(dwg_Slot out, const dwg_Handle *handle, uint16_t *index)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!dwg_LtypeIndexOf(o->drawing, handle, index)) return 0;
  if (*index == DWG_LTYPE_INDEX_BYBLOCK) *index = (uint16_t)o->special[0];
  else if (*index == DWG_LTYPE_INDEX_BYLAYER) *index = (uint16_t)o->special[1];
  return 1;
}

static int16_t dwg__LayerBody(dwg_Slot out, const void *record, int16_t)
{
  auto *r = (const dwg_LayerRecord *)record;
  uint16_t ltype;
  if (!dwg__LtypeIndex(out, &r->linetype, &ltype)) return 0;
  dwg_EmitShort((uint16_t)r->colour);
  dwg_EmitShort(ltype);
  return 1;
}

/* A font name in its field: NUL-terminated, a longer name cut to the
** field with a notice (the stored record keeps it whole). */
static void dwg__FontField(const char *name, size_t size, uint32_t room)
{
  if (room == 0) return;
  if (strnlen(name, size) > room - 1) dwg_Notice(DWG_NOTICE_NAME_CUT);
  dwg__EmitField(name, size, room - 1);
  dwg__EmitByte(0);
}

static int16_t dwg__StyleBody(dwg_Slot, const void *record, int16_t)
{
  auto *r = (const dwg_StyleRecord *)record;
  dwg_EmitDouble(r->fixed_height);
  dwg_EmitDouble(r->width_factor);
  dwg_EmitDouble(r->oblique);
  dwg__EmitByte(r->generation);
  dwg_EmitDouble(r->last_height);
  dwg__FontField(r->font, sizeof r->font, 64);
  /* The big-font name takes the rest of the record. */
  uint32_t rest = (uint32_t)(dwg_State->write_end - dwg_State->write_cursor);
  dwg__FontField(r->bigfont, sizeof r->bigfont, rest);
  return 1;
}

/* The dash lengths a line-type record has room for. */
#define DWG__OLD_DASHES 12

static int16_t dwg__LtypeBody(dwg_Slot, const void *record, int16_t)
{
  auto *r = (const dwg_LtypeRecord *)record;
  int16_t count = r->element_count < 0 ? 0 : r->element_count;
  if (count > DWG_LTYPE_ELEMENTS) count = DWG_LTYPE_ELEMENTS;
  if (count > DWG__OLD_DASHES) {
    dwg_Notice(DWG_NOTICE_LTYPE_CUT);
    count = DWG__OLD_DASHES;
  }
  dwg__EmitBytes(r->description, 48);
  dwg__EmitByte(r->alignment);
  dwg__EmitByte((uint8_t)count);
  dwg_EmitDouble(r->pattern_length);
  for (int16_t i = 0; i < count; i++) dwg_EmitDouble(r->elements[i].length);
  return 1;
}

static int16_t dwg__ViewBody(dwg_Slot, const void *record, int16_t v)
{
  auto *r = (const dwg_ViewRecord *)record;
  dwg_EmitDouble(r->height);
  dwg__Point2(r->centre);
  dwg_EmitDouble(r->width);
  dwg_EmitPoint3d(r->direction);
  if (v >= 3) dwg_EmitShort(r->reserved1);
  dwg_EmitPoint3d(r->target);
  dwg_EmitDouble(r->lens_length);
  dwg_EmitDouble(r->twist);
  dwg_EmitDouble(r->front_clip);
  dwg_EmitDouble(r->back_clip);
  dwg_EmitShort((uint16_t)r->view_mode);
  return 1;
}

static int16_t dwg__UcsBody(dwg_Slot, const void *record, int16_t)
{
  auto *r = (const dwg_UcsRecord *)record;
  dwg_EmitPoint3d(r->origin);
  dwg_EmitPoint3d(r->x_axis);
  dwg_EmitPoint3d(r->y_axis);
  return 1;
}

/* The view's values first, its twist among them, then the snap and grid
** settings, the snap rotation in front of the snap base: the grouping of
** the release-13 record and of a VIEWPORT's view data, and the order the
** reader takes. */
static int16_t dwg__VportBody(dwg_Slot, const void *record, int16_t)
{
  auto *r = (const dwg_VportRecord *)record;
  dwg__Point2(r->lower_left);
  dwg__Point2(r->upper_right);
  dwg_EmitPoint3d(r->target);
  dwg_EmitPoint3d(r->direction);
  dwg_EmitDouble(r->twist);
  dwg_EmitDouble(r->height);
  dwg__Point2(r->centre);
  dwg_EmitDouble(r->aspect);
  dwg_EmitDouble(r->lens_length);
  dwg_EmitDouble(r->front_clip);
  dwg_EmitDouble(r->back_clip);
  const int16_t words[] = {r->view_mode, r->circle_zoom, r->fast_zoom, r->ucs_icon,
                           r->snap_on,   r->grid_on,     r->snap_style, r->snap_isopair};
  for (int16_t w : words) dwg_EmitShort((uint16_t)w);
  dwg_EmitDouble(r->snap_rotation);
  dwg__Point2(r->snap_base);
  dwg__Point2(r->snap_spacing);
  dwg__Point2(r->grid_spacing);
  return 1;
}

static int16_t dwg__AppidBody(dwg_Slot, const void *, int16_t) { return 1; }

static int16_t dwg__DimstyleBody(dwg_Slot, const void *record, int16_t)
{
  auto *r = (const dwg_DimstyleRecord *)record;
  const double reals[] = {r->dimscale, r->dimasz, r->dimexo, r->dimdli, r->dimexe,
                          r->dimrnd,   r->dimdle, r->dimtp,  r->dimtm,  r->dimtxt,
                          r->dimcen,   r->dimtsz, r->dimaltf, r->dimlfac, r->dimtvp};
  for (double d : reals) dwg_EmitDouble(d);
  const uint8_t flags[] = {r->dimtol, r->dimlim,  r->dimtih,  r->dimtoh, r->dimse1,
                           r->dimse2, r->dimtad,  r->dimzin,  r->dimalt, r->dimaltd,
                           r->dimtofl, r->dimsah, r->dimtix,  r->dimsoxd};
  dwg__EmitBytes(flags, sizeof flags);
  dwg__EmitField(r->dimpost, sizeof r->dimpost, 16);
  dwg__EmitField(r->dimapost, sizeof r->dimapost, 16);
  dwg__EmitField(r->dimblk, sizeof r->dimblk, 33);
  dwg__EmitField(r->dimblk1, sizeof r->dimblk1, 33);
  dwg__EmitField(r->dimblk2, sizeof r->dimblk2, 33);
  dwg_EmitShort((uint16_t)r->dimclrd);
  dwg_EmitShort((uint16_t)r->dimclre);
  dwg_EmitShort((uint16_t)r->dimclrt);
  dwg_EmitDouble(r->dimtfac);
  dwg_EmitDouble(r->dimgap);
  return 1;
}

typedef int16_t (*dwg__OldBody)(dwg_Slot out, const void *record, int16_t v);
static const dwg__OldBody dwg__Bodies[DWG_OLD_TABLES] = {
    dwg__BlockBody, dwg__LayerBody, dwg__StyleBody, dwg__LtypeBody,    dwg__ViewBody,
    dwg__UcsBody,   dwg__VportBody, dwg__AppidBody, dwg__DimstyleBody, nullptr,
};

/* The record buffer of a table, zeroed, with the cursor behind the head
** and before the CRC: the buffer, or null (7). */
static uint8_t *dwg__RecordStart(dwg_OutputState *o, int table, int16_t v)
{
  uint16_t size = o->tables[table].size;
  uint8_t *buf = dwg__OldRecordRoom(o, size);
  if (!buf) return nullptr;
  memset(buf, 0, size);
  uint32_t crc = v == 4 ? 2 : 0;
  dwg_SetWriteCursor(buf, size > crc ? size - crc : 0);
  return buf;
}

/* Writes the record built in buf: count + 1.  A body that passed the
** record's room is a fault of the version table, refused as damaged. */
static int16_t dwg__RecordEnd(dwg_Slot out, dwg_OutputState *o, int table, uint8_t *buf)
{
  int16_t overflow = dwg_State->write_overflow;
  dwg_SetWriteCursor(nullptr, 0);
  if (overflow) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  if (!dwg_DwgFinishRecord(out, buf, o->tables[table].size, dwg__OldTableSeeds[table])) return 0;
  o->tables[table].count++;
  return 1;
}

int16_t dwg_DwgWriteTableRecord(dwg_Slot out, int table, const void *record)
{
  dwg_OutputState *o = dwg_Output(out);
  int16_t v = dwg__OldVersion(out);
  uint8_t *buf = dwg__RecordStart(o, table, v);
  if (!buf) return 0;
  dwg__OldHead h = dwg__HeadOf(table, record, v);
  if (h.deleted) {
    dwg__EmitByte((uint8_t)(h.flags | 128));
    return dwg__RecordEnd(out, o, table, buf);
  }
  dwg__EmitByte(h.flags);
  /* A block name that begins with '*' is written with its first two
  ** characters (the stored record keeps its name). */
  size_t kept = table == DWG_OT_BLOCK && h.name[0] == '*' ? 2 : h.name_size;
  dwg__EmitField(h.name, kept, 32);
  if (v == 4) dwg_EmitShort(h.word);
  if (!dwg__Bodies[table](out, record, v)) {
    dwg_SetWriteCursor(nullptr, 0);
    return 0;
  }
  return dwg__RecordEnd(out, o, table, buf);
}

int16_t dwg_DwgWriteViewportRecord(dwg_Slot out, uint32_t position, uint16_t number)
{
  dwg_OutputState *o = dwg_Output(out);
  uint8_t *buf = dwg__RecordStart(o, DWG_OT_VX, 4);
  if (!buf) return 0;
  dwg__EmitByte(number ? 1 : 0);
  dwg__EmitField("", 1, 32);
  dwg_EmitShort(0);
  dwg_EmitLong(position);
  dwg_EmitShort(number);
  return dwg__RecordEnd(out, o, DWG_OT_VX, buf);
}

int16_t dwg_DwgSetBlockPosition(dwg_Slot out, uint16_t index)
{
  dwg_OutputState *o = dwg_Output(out);
  int16_t v = dwg__OldVersion(out);
  uint32_t at;
  if (!dwg__OldTell(out, &at)) return 0;
  uint32_t place = at - o->blocks_start;
  if (place > 0x3FFFFFFu) {
    dwg__Fail(DWG_ERR_TOO_LARGE, at);
    return 0;
  }
  const dwg_OldTable *t = &o->tables[DWG_OT_BLOCK];
  uint64_t record = (uint64_t)t->first + (uint64_t)index * t->size;
  if (record > UINT32_MAX) {
    dwg__Fail(DWG_ERR_TOO_LARGE, -1);
    return 0;
  }
  /* The position carries bit 30 at every code: without it readers do not
  ** take the block's entities for its definition. */
  uint32_t value = place | 0x40000000u;
  uint8_t buf[64];
  if (v == 4) {
    if (t->size > sizeof buf || t->size < 39) {
      dwg__Fail(DWG_ERR_DAMAGED, -1);
      return 0;
    }
    if (!dwg__OldSeek(out, (uint32_t)record) || !dwg__OldRead(out, buf, t->size)) return 0;
    for (int i = 0; i < 4; i++) buf[35 + i] = (uint8_t)(value >> (8 * i));
    dwg_CrcStamp(buf, (int16_t)t->size, dwg__OldTableSeeds[DWG_OT_BLOCK]);
    if (!dwg__OldSeek(out, (uint32_t)record) || !dwg__OldWrite(out, buf, t->size)) return 0;
  } else {
    for (int i = 0; i < 4; i++) buf[i] = (uint8_t)(value >> (8 * i));
    if (!dwg__OldSeek(out, (uint32_t)record + 33) || !dwg__OldWrite(out, buf, 4)) return 0;
  }
  return dwg__OldSeekEnd(out);
}

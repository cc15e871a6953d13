/*
** dwg_tablesold.cpp -- the symbol-table records of the older file forms:
** records of one fixed size per table, read one after another from the
** table's area, each taken apart through the record read cursor (which
** stops at the record's end).  Every record opens with its flag byte (bit
** 7: deleted) and a 32-byte name; from version code 4 a 16-bit word
** follows, and a 2-byte check value closes the record: verified where the
** tables' values are known, and told when it disagrees.
** The readers give no handles: the caller gives each record a new one.
*/
#include <initializer_list>
#include <cstring>

#include "drawingfile/read/dwg_tables_int.h"

#define DWG__NAME_BYTES 32

void dwg__CheckOldRecord(dwg_DrawingContext *ctx, int table, const uint8_t *data, uint32_t size, int64_t at,
                         bool deleted)
{
  /* A table whose value no file has shown (0: the writer's own choice)
  ** is not checked; nor is a record too short to hold one. */
  uint16_t x = dwg__OldTableSeeds[table];
  if (ctx->version < 4 || size < 2 || x == 0) return;
  uint16_t v = (uint16_t)(dwg_Crc16(0, data, size - 2) ^ x);
  if (v == (uint16_t)(data[size - 2] | data[size - 1] << 8)) return;
  dwg__ReadNotice(ctx, deleted ? DWG_NOTICE_CHECK_LEFT_OUT : DWG_NOTICE_CHECK_OBJECT, nullptr, at,
                  (uint16_t)(DWG_NOTICE_KIND_TABLE + table));
}

/* Reads the table's next record into work buffer 4 and takes its head.
** 2 when the table is done or the record is deleted (end/skip flag set),
** 1 when the record's own fields follow, 0 when the file fails. */
static int16_t dwg__OldHead(dwg_Slot slot, int table, dwg__Head *head, uint8_t flag_mask)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  *head->skip = 1;
  if (!ctx || !ctx->file || !dwg_State) return 0;
  dwg_ReadState *rs = &ctx->read;
  if (rs->old_table != table || rs->records_left == 0) return 2;
  rs->records_left--;
  uint16_t size = rs->tables[table].size;
  int32_t at = dwg_FileTell(ctx->file);
  if (size > DWG_WORK_LARGE) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  dwg_FileRead(dwg_State->work4, 1, size, ctx->file);
  if (ctx->file->eof) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  uint32_t body = ctx->version >= 4 && size >= 2 ? size - 2u : size;
  dwg_SetReadCursor(dwg_State->work4, body);
  dwg_State->read_slot = slot;
  uint8_t flag = dwg__TakeByte();
  dwg__CheckOldRecord(ctx, table, dwg_State->work4, size, at, flag & 128);
  if (flag & 128) return 2;
  *head->skip = 0;
  *head->flags = (uint8_t)(flag & flag_mask);
  char name[DWG__NAME_BYTES + 1];
  dwg__TakeBytes(name, DWG__NAME_BYTES);
  name[DWG__NAME_BYTES] = '\0';
  memcpy(head->name, name, DWG__NAME_BYTES + 1);
  *head->xref = ctx->version >= 4 ? (int16_t)dwg__TakeShort() : -1;
  return 1;
}

/* The end of a record: 1, or 0 with 205 at the record when a take passed
** its end. */
static int16_t dwg__OldEnd(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!dwg_State->read_overflow) return 1;
  dwg__Fail(DWG_ERR_DAMAGED, dwg_FileTell(ctx->file) - ctx->read.tables[ctx->read.old_table].size);
  return 0;
}

#define DWG__HEAD(rec) {&(rec)->skip, &(rec)->flags, &(rec)->xref_index, (rec)->name, &(rec)->handle, 1}
#define DWG__OPEN(table, mask)                      \
  dwg__Head head = DWG__HEAD(rec);                  \
  int16_t r = dwg__OldHead(slot, table, &head, mask); \
  if (r != 1) return r ? 1 : 0

/* A NUL-terminated text in n bytes of the record into a field of size
** bytes (cut and counted when longer). */
static void dwg__OldText(dwg_Slot slot, char *out, uint32_t size, uint32_t n)
{
  char buffer[256];
  if (n > sizeof buffer) n = sizeof buffer;
  dwg__TakeBytes(buffer, n);
  uint32_t len = 0;
  while (len < n && buffer[len]) len++;
  uint32_t keep = len < size ? len : size - 1;
  memcpy(out, buffer, keep);
  out[keep] = '\0';
  if (keep < len) dwg__ReadCut(slot);
}

/* Bytes of the record still to take. */
static uint32_t dwg__OldLeft(void) { return (uint32_t)(dwg_State->read_end - dwg_State->read_cursor); }

int16_t dwg__ReadLayerOld(dwg_Slot slot, dwg_LayerRecord *rec)
{
  DWG__OPEN(DWG_OT_LAYER, 0xFF);
  rec->colour = (int16_t)dwg__TakeShort();
  /* The line type as a table index, which the caller maps. */
  dwg_Context(slot)->read.layer_ltype = dwg__TakeShort();
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadStyleOld(dwg_Slot slot, dwg_StyleRecord *rec)
{
  DWG__OPEN(DWG_OT_STYLE, 0xFF);
  rec->fixed_height = dwg_TakeDouble();
  rec->width_factor = dwg_TakeDouble();
  rec->oblique = dwg_TakeDouble();
  rec->generation = dwg__TakeByte();
  rec->last_height = dwg_TakeDouble();
  dwg__OldText(slot, rec->font, sizeof rec->font, 64);
  /* The big-font name in the rest of the record, where it has one. */
  dwg__OldText(slot, rec->bigfont, sizeof rec->bigfont, dwg__OldLeft());
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadLtypeOld(dwg_Slot slot, dwg_LtypeRecord *rec)
{
  DWG__OPEN(DWG_OT_LTYPE, 0xFF);
  dwg__OldText(slot, rec->description, sizeof rec->description, 48);
  rec->alignment = dwg__TakeByte();
  uint8_t n = dwg__TakeByte();
  rec->pattern_length = dwg_TakeDouble();
  /* The dash lengths the record has room for, the first 15 kept. */
  uint32_t room = dwg__OldLeft() / 8;
  uint32_t take = n < room ? n : room;
  uint32_t keep = take < DWG_LTYPE_ELEMENTS ? take : DWG_LTYPE_ELEMENTS;
  if (keep < n) dwg__ReadCut(slot);
  rec->element_count = (int16_t)keep;
  for (uint32_t i = 0; i < keep; i++) rec->elements[i].length = dwg_TakeDouble();
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadViewOld(dwg_Slot slot, dwg_ViewRecord *rec)
{
  DWG__OPEN(DWG_OT_VIEW, 0x7F);
  rec->height = dwg_TakeDouble();
  dwg_TakePoint2d(rec->centre);
  rec->width = dwg_TakeDouble();
  dwg_TakePoint3d(rec->direction);
  if (dwg_Context(slot)->version >= 3) {
    if (dwg__TakeShort()) rec->flags |= 1;          /* a paper-space view */
    dwg_TakePoint3d(rec->target);
    rec->lens_length = dwg_TakeDouble();
    rec->twist = dwg_TakeDouble();
    rec->front_clip = dwg_TakeDouble();
    rec->back_clip = dwg_TakeDouble();
    rec->view_mode = (int16_t)dwg__TakeShort();
  } else {
    rec->lens_length = 50.0;
  }
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadUcsOld(dwg_Slot slot, dwg_UcsRecord *rec)
{
  DWG__OPEN(DWG_OT_UCS, 0xFF);
  dwg_TakePoint3d(rec->origin);
  dwg_TakePoint3d(rec->x_axis);
  dwg_TakePoint3d(rec->y_axis);
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadVportOld(dwg_Slot slot, dwg_VportRecord *rec)
{
  DWG__OPEN(DWG_OT_VPORT, 0x7F);
  dwg_TakePoint2d(rec->lower_left);
  dwg_TakePoint2d(rec->upper_right);
  dwg_TakePoint3d(rec->target);
  dwg_TakePoint3d(rec->direction);
  rec->twist = dwg_TakeDouble();
  rec->height = dwg_TakeDouble();
  dwg_TakePoint2d(rec->centre);
  rec->aspect = dwg_TakeDouble();
  rec->lens_length = dwg_TakeDouble();
  rec->front_clip = dwg_TakeDouble();
  rec->back_clip = dwg_TakeDouble();
  for (int16_t *v : {&rec->view_mode, &rec->circle_zoom, &rec->fast_zoom, &rec->ucs_icon, &rec->snap_on,
                     &rec->grid_on, &rec->snap_style, &rec->snap_isopair})
    *v = (int16_t)dwg__TakeShort();
  rec->snap_rotation = dwg_TakeDouble();
  dwg_TakePoint2d(rec->snap_base);
  dwg_TakePoint2d(rec->snap_spacing);
  dwg_TakePoint2d(rec->grid_spacing);
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadAppidOld(dwg_Slot slot, dwg_AppidRecord *rec)
{
  DWG__OPEN(DWG_OT_APPID, 0xFF);
  dwg_State->appid_count++;
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadDimstyleOld(dwg_Slot slot, dwg_DimstyleRecord *rec)
{
  /* The template's values first: the record sets what it holds. */
  dwg_DimstyleDefaults(slot, rec);
  DWG__OPEN(DWG_OT_DIMSTYLE, 0xFF);
  for (double *d : {&rec->dimscale, &rec->dimasz, &rec->dimexo, &rec->dimdli, &rec->dimexe, &rec->dimrnd,
                    &rec->dimdle, &rec->dimtp, &rec->dimtm, &rec->dimtxt, &rec->dimcen, &rec->dimtsz,
                    &rec->dimaltf, &rec->dimlfac, &rec->dimtvp})
    *d = dwg_TakeDouble();
  for (uint8_t *b : {&rec->dimtol, &rec->dimlim, &rec->dimtih, &rec->dimtoh, &rec->dimse1, &rec->dimse2,
                     &rec->dimtad, &rec->dimzin, &rec->dimalt, &rec->dimaltd, &rec->dimtofl, &rec->dimsah,
                     &rec->dimtix, &rec->dimsoxd})
    *b = dwg__TakeByte();
  dwg__OldText(slot, rec->dimpost, sizeof rec->dimpost, 16);
  dwg__OldText(slot, rec->dimapost, sizeof rec->dimapost, 16);
  dwg__OldText(slot, rec->dimblk, sizeof rec->dimblk, 33);
  dwg__OldText(slot, rec->dimblk1, sizeof rec->dimblk1, 33);
  dwg__OldText(slot, rec->dimblk2, sizeof rec->dimblk2, 33);
  rec->dimclrd = (int16_t)dwg__TakeShort();
  rec->dimclre = (int16_t)dwg__TakeShort();
  rec->dimclrt = (int16_t)dwg__TakeShort();
  rec->dimtfac = dwg_TakeDouble();
  rec->dimgap = dwg_TakeDouble();
  return dwg__OldEnd(slot);
}

int16_t dwg__ReadVportEntityOld(dwg_Slot slot, dwg_VportEntityRecord *rec)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg__Head head = {&rec->skip, &rec->flags, &rec->xref_index, rec->name, &rec->handle, 1};
  rec->offset = ctx && ctx->file ? (uint32_t)dwg_FileTell(ctx->file) : 0;
  int16_t r = dwg__OldHead(slot, DWG_OT_VX, &head, 0xFF);
  if (r != 1) return r ? 1 : 0;
  rec->word = (uint16_t)rec->xref_index;
  rec->xref_index = -1;
  rec->entity_offset = dwg__TakeLong();
  rec->link = dwg__TakeShort();
  rec->on = (rec->flags & 1) != 0;
  return dwg__OldEnd(slot);
}

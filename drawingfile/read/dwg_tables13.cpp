/*
** dwg_tables13.cpp -- the symbol-table records of a release-13 file: each
** record is the object of the next handle of its table's handle list,
** read as the common part of every table record (name, referenced and
** xref-dependent flags, xref index), the table's own fields and its
** handles.  The handles are read from the object's handle data, wherever
** its size in bits puts them.
*/
#include <initializer_list>
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"
#include "drawingfile/read/dwg_tables_int.h"

/* The common part.  2 when the table is done (end flag set), 1 when the
** record's own fields follow, 0 when the file fails. */
static int16_t dwg__CommonAt(dwg_Slot slot, int32_t type, dwg__Head *head, uint8_t *has_xdata)
{
  *head->skip = 1;
  if (!dwg__ObjectOfType(slot, type, head->handle, has_xdata)) return 0;
  *head->skip = 0;
  *head->flags = 0;
  dwg__ReadTextCut(head->name, DWG_NAME_SIZE);
  uint8_t referenced = dwg_BitsReadBit();
  if (head->keep_referenced && referenced) *head->flags |= 64;
  *head->xref = (int16_t)(dwg_BitsReadShort() - 1);   /* 0 reads as -1, none */
  if (type == 67) {
    /* APPID: no xref-dependent bit; nine bits follow instead. */
    if (*head->xref != -1) *head->flags |= 16;
    dwg_BitsSkipBits(9);
  } else if (dwg_BitsReadBit()) {
    *head->flags |= 16;
  }
  return 1;
}

/* The table being read (DWG_OT_*), -1 none. */
static int dwg__TableOf(const dwg_DrawingContext *ctx)
{
  int t = ctx->read.old_table;
  return t >= 0 && t < DWG_OLD_TABLES ? t : -1;
}

/* An entry of the table's handle list that names no record of it (an
** object of another kind, of type found) or one it listed before (found
** the table's own type): told at the control object, passed over. */
static void dwg__TellEntryAstray(dwg_Slot slot, dwg_DrawingContext *ctx, int table, const dwg_Handle *listed,
                                 uint16_t found)
{
  const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[slot] : nullptr;
  if (dwg_State) dwg_State->notice_type = found;
  dwg__ReadNotice(ctx, DWG_NOTICE_RECORD_ASTRAY, side ? &side->controls[table] : nullptr, ctx->read.list_control,
                  (uint16_t)(DWG_NOTICE_KIND_TABLE + table), dwg_HandleValue(listed));
  if (dwg_State) dwg_State->notice_type = 0;
}

int16_t dwg__ListedRecord(dwg_Slot slot, dwg_DrawingContext *ctx, int table, const dwg_Handle *listed, int32_t type)
{
  int64_t i = dwg__MapIndexOf(&ctx->map, listed);
  if (i < 0 || !ctx->read.types) return 1;
  uint16_t found = ctx->read.types[i];
  bool again = ctx->read.ledger && (ctx->read.ledger[i] & (DWG__LEDGER_RECORD_READ | DWG__LEDGER_TOLD));
  if (found == 0 || (found == type && !again)) return 1;
  dwg__TellEntryAstray(slot, ctx, table, listed, found);
  return 0;
}

int16_t dwg__RecordLeftOut(dwg_DrawingContext *ctx, int table, const dwg_Handle *record, int64_t at)
{
  if (dwg_ErrorCode != DWG_ERR_DAMAGED) return 0;
  dwg__ClearError();
  if (dwg_State) dwg_State->bits = nullptr;
  int64_t i = dwg__MapIndexOf(&ctx->map, record);
  if (i < 0) return 1;
  uint16_t kind = (uint16_t)(DWG_NOTICE_KIND_TABLE + table);
  if (!dwg__TellBadCheck(ctx, (uint32_t)i, 1, kind)) dwg__ReadNotice(ctx, DWG_NOTICE_RECORD_DAMAGED, record, at, kind);
  dwg__Ledger(ctx, (uint32_t)i, DWG__LEDGER_TOLD);
  return 1;
}

/* What a record reader reads behind the common part: the table's own
** fields and the record's handles (rec its record).  1, or 0 when the
** record's data fail. */
typedef int16_t (*dwg__Body)(dwg_Slot slot, void *rec);

/* The next record of the table's handle list: its common part, then
** body.  What does not stand for a record of the table is passed over
** and told, the next entry read: an entry the object map lacks (a record
** erased from the map, told at the control object: what names it is read
** with its default, as a reference to any handle no object has), one that
** names an object of another kind or a record listed before (told at the
** control), a record whose data do not read (told at it, left out; what
** names it is read with its default, as a reference to a record its
** table does not read).  2 when the table is done, 1 read, 0 when the
** file fails. */
static int16_t dwg__Record(dwg_Slot slot, int32_t type, dwg__Head *head, uint8_t *has_xdata, void *rec,
                           dwg__Body body)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  const int table = dwg__TableOf(ctx);
  for (;;) {
    dwg_Handle next;
    int16_t r = dwg_TableNextHandle(slot, &next);
    *head->skip = 1;
    if (r == 0) return 2;
    if (r < 0) {
      if (dwg_ErrorCode != DWG_ERR_DAMAGED || dwg_HandleIsNull(&next) || table < 0) return 0;
      const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[slot] : nullptr;
      dwg__ClearError();
      dwg__ReadNotice(ctx, DWG_NOTICE_RECORD_UNMAPPED, side ? &side->controls[table] : nullptr,
                      ctx->read.list_control, (uint16_t)(DWG_NOTICE_KIND_TABLE + table), dwg_HandleValue(&next));
      continue;
    }
    if (table >= 0 && !dwg__ListedRecord(slot, ctx, table, &next, type)) continue;
    int64_t at = dwg_FileTell(ctx->file);
    if (dwg__CommonAt(slot, type, head, has_xdata) && body(slot, rec)) {
      int64_t i = dwg__MapIndexOf(&ctx->map, &next);
      if (i >= 0) dwg__Ledger(ctx, (uint32_t)i, DWG__LEDGER_RECORD_READ);
      return 1;
    }
    if (table < 0 || !dwg__RecordLeftOut(ctx, table, &next, at)) return 0;
  }
}

/* A record reader over dwg__Record: 1 read or the table done (its skip
** mark set), 0 when the file fails. */
#define DWG__RECORD(type, rec, head, has_xdata, body) \
  (dwg__Record(slot, type, &(head), has_xdata, rec, [](dwg_Slot s, void *r) { return body(s, (decltype(rec))r); }) != 0)

/* The handle data: the links every record opens them with -- its owner,
** the reactors its frame counts (a DIMSTYLE has one for each DIMENSION
** that uses it), its extension dictionary and external-reference block. */
static void dwg__Links(const dwg_Handle *self)
{
  dwg_Handle owner;
  dwg__BitsToHandles();
  dwg_BitsReadHandles3(self, &owner);
}

static int16_t dwg__Done(void) { return !dwg_BitsFailed(); }

/* A reference of the record just read to a record of another table (the
** default's kind ref, the record wanted of type wanted) that names a
** handle no object has, an object of another kind (a LAYER's line type
** naming a LAYER), or is null where the record calls for one (required):
** made null, which the record is read with as with none (its default),
** and told at the record with the handle found (notice 247). */
static void dwg__RefOfRecord(dwg_Slot slot, int table, const dwg_Handle *self, dwg_Handle *ref, uint16_t kind,
                             uint16_t wanted, bool required)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  uint16_t type;
  int16_t found = ctx ? dwg__RefFound(ctx, ref, wanted, required, &type) : -1;
  if (found < 0) return;
  dwg__RefNotice(ctx, self, ctx->bits.object_offset, kind, (uint16_t)found, DWG_NOTICE_REF_TABLE + table, ref, type);
  *ref = dwg_Handle{};
}

#define DWG__HEAD(rec) {&(rec)->skip, &(rec)->flags, &(rec)->xref_index, (rec)->name, &(rec)->handle, 1}

static int16_t dwg__LayerBody(dwg_Slot slot, dwg_LayerRecord *rec)
{
  if (dwg_BitsReadBit()) rec->flags |= 1;
  uint8_t off = dwg_BitsReadBit();
  if (dwg_BitsReadBit()) rec->flags |= 2;
  if (dwg_BitsReadBit()) rec->flags |= 4;
  rec->colour = (int16_t)dwg_BitsReadShort();
  if (off && rec->colour > 0) rec->colour = (int16_t)-rec->colour;
  dwg__Links(&rec->handle);
  dwg__ReadRef(&rec->handle, &rec->linetype);
  if (!dwg_BitsFailed())
    dwg__RefOfRecord(slot, DWG_OT_LAYER, &rec->handle, &rec->linetype, DWG_NOTICE_REF_LTYPE, 57, true);
  return dwg__Done();
}

int16_t dwg__ReadLayer13(dwg_Slot slot, dwg_LayerRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(51, rec, head, has_xdata, dwg__LayerBody);
}

static int16_t dwg__StyleBody(dwg_Slot, dwg_StyleRecord *rec)
{
  if (dwg_BitsReadBit()) rec->flags |= 1;
  if (dwg_BitsReadBit()) rec->flags |= 4;
  dwg_BitsReadDouble(&rec->fixed_height);
  dwg_BitsReadDouble(&rec->width_factor);
  dwg_BitsReadDouble(&rec->oblique);
  rec->generation = dwg_BitsReadRawChar();
  dwg_BitsReadDouble(&rec->last_height);
  dwg__ReadTextCut(rec->font, sizeof rec->font);
  dwg__ReadTextCut(rec->bigfont, sizeof rec->bigfont);
  dwg__Links(&rec->handle);
  return dwg__Done();
}

int16_t dwg__ReadStyle13(dwg_Slot slot, dwg_StyleRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(53, rec, head, has_xdata, dwg__StyleBody);
}

/* The texts of the text dashes: the first from the area's second byte,
** each next one behind the previous one's NUL, none past the area. */
static void dwg__TextOffsets(dwg_Slot slot, dwg_LtypeRecord *rec)
{
  if (rec->text_area[DWG_LTYPE_TEXT_AREA - 1] != '\0') {
    rec->text_area[DWG_LTYPE_TEXT_AREA - 1] = '\0';
    dwg__ReadCut(slot);
  }
  uint32_t at = 1;
  for (int i = 0; i < rec->element_count; i++) {
    dwg_LtypeElement *e = &rec->elements[i];
    e->text_offset = 0;
    if (!(e->shape_flags & 2)) continue;
    if (at >= DWG_LTYPE_TEXT_AREA) {
      dwg__ReadCut(slot);
      continue;
    }
    e->text_offset = (uint16_t)at;
    while (at < DWG_LTYPE_TEXT_AREA && rec->text_area[at]) at++;
    at++;
  }
}

static int16_t dwg__LtypeBody(dwg_Slot slot, dwg_LtypeRecord *rec)
{
  dwg__ReadTextCut(rec->description, sizeof rec->description);
  dwg_BitsReadDouble(&rec->pattern_length);
  rec->alignment = dwg_BitsReadRawChar();
  uint8_t n = dwg_BitsReadRawChar();
  /* The first 15 dashes are kept; the others are read and dropped. */
  rec->element_count = n < DWG_LTYPE_ELEMENTS ? n : DWG_LTYPE_ELEMENTS;
  if (n > DWG_LTYPE_ELEMENTS) dwg__ReadCut(slot);
  for (int i = 0; i < n && !dwg_BitsFailed(); i++) {
    dwg_LtypeElement e;
    memset(&e, 0, sizeof e);
    dwg_BitsReadDouble(&e.length);
    e.shape_number = dwg_BitsReadShort();
    dwg_BitsReadRawDouble(&e.x_offset);
    dwg_BitsReadRawDouble(&e.y_offset);
    dwg_BitsReadDouble(&e.scale);
    dwg_BitsReadDouble(&e.rotation);
    e.shape_flags = (int16_t)dwg_BitsReadShort();
    if (i < DWG_LTYPE_ELEMENTS) rec->elements[i] = e;
  }
  dwg_BitsReadBytes(rec->text_area, DWG_LTYPE_TEXT_AREA);
  dwg__TextOffsets(slot, rec);
  dwg__Links(&rec->handle);
  for (int i = 0; i < n && !dwg_BitsFailed(); i++) {
    dwg_Handle style;
    dwg__ReadRef(&rec->handle, &style);
    if (i >= DWG_LTYPE_ELEMENTS || dwg_BitsFailed()) continue;
    /* The shape file of a dash: a STYLE, called for by a dash of a shape
    ** or a text; null for a plain one. */
    dwg__RefOfRecord(slot, DWG_OT_LTYPE, &rec->handle, &style, DWG_NOTICE_REF_SHAPE_FILE, 53,
                     rec->elements[i].shape_flags != 0);
    rec->elements[i].style = style;
  }
  return dwg__Done();
}

int16_t dwg__ReadLtype13(dwg_Slot slot, dwg_LtypeRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(57, rec, head, has_xdata, dwg__LtypeBody);
}

/* The view-mode bits shared by VIEW and VPORT: three bits (values 1, 2
** and 4), then a bit whose 0 sets the value 16. */
static int16_t dwg__ViewMode(void)
{
  int16_t mode = 0;
  for (int bit = 1; bit <= 4; bit <<= 1)
    if (dwg_BitsReadBit()) mode = (int16_t)(mode | bit);
  if (!dwg_BitsReadBit()) mode = (int16_t)(mode | 16);
  return mode;
}

static void dwg__2RD(double *p)
{
  dwg_BitsReadRawDouble(&p[0]);
  dwg_BitsReadRawDouble(&p[1]);
}

/* What a VIEW and a VPORT hold alike: centre, target, direction, twist,
** lens, clips and view mode. */
template <typename R>
static void dwg__ViewSettings(R *rec)
{
  dwg__2RD(rec->centre);
  dwg_BitsReadPoint3(rec->target);
  dwg_BitsReadPoint3(rec->direction);
  dwg_BitsReadDouble(&rec->twist);
  dwg_BitsReadDouble(&rec->lens_length);
  dwg_BitsReadDouble(&rec->front_clip);
  dwg_BitsReadDouble(&rec->back_clip);
  rec->view_mode = dwg__ViewMode();
}

static int16_t dwg__ViewBody(dwg_Slot, dwg_ViewRecord *rec)
{
  dwg_BitsReadDouble(&rec->height);
  dwg_BitsReadDouble(&rec->width);
  dwg__ViewSettings(rec);
  if (dwg_BitsReadBit()) rec->flags |= 1;
  dwg__Links(&rec->handle);
  return dwg__Done();
}

int16_t dwg__ReadView13(dwg_Slot slot, dwg_ViewRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(61, rec, head, has_xdata, dwg__ViewBody);
}

static int16_t dwg__UcsBody(dwg_Slot, dwg_UcsRecord *rec)
{
  dwg_BitsReadPoint3(rec->origin);
  dwg_BitsReadPoint3(rec->x_axis);
  dwg_BitsReadPoint3(rec->y_axis);
  dwg__Links(&rec->handle);
  return dwg__Done();
}

int16_t dwg__ReadUcs13(dwg_Slot slot, dwg_UcsRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(63, rec, head, has_xdata, dwg__UcsBody);
}

static int16_t dwg__VportBody(dwg_Slot, dwg_VportRecord *rec)
{
  dwg_BitsReadDouble(&rec->height);
  double aspect;
  dwg_BitsReadDouble(&aspect);
  /* The file holds the aspect ratio times the height. */
  rec->aspect = rec->height != 0.0 ? aspect / rec->height : 0.0;
  dwg__ViewSettings(rec);
  dwg__2RD(rec->lower_left);
  dwg__2RD(rec->upper_right);
  if (dwg_BitsReadBit()) rec->view_mode = (int16_t)(rec->view_mode | 8);
  rec->circle_zoom = (int16_t)dwg_BitsReadShort();
  rec->fast_zoom = dwg_BitsReadBit();
  rec->ucs_icon = dwg_BitsReadBit();
  dwg_BitsSkipBits(1);
  rec->grid_on = dwg_BitsReadBit();
  dwg__2RD(rec->grid_spacing);
  rec->snap_on = dwg_BitsReadBit();
  rec->snap_style = dwg_BitsReadBit();
  rec->snap_isopair = (int16_t)dwg_BitsReadShort();
  dwg_BitsReadDouble(&rec->snap_rotation);
  dwg__2RD(rec->snap_base);
  dwg__2RD(rec->snap_spacing);
  dwg__Links(&rec->handle);
  return dwg__Done();
}

int16_t dwg__ReadVport13(dwg_Slot slot, dwg_VportRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(65, rec, head, has_xdata, dwg__VportBody);
}

static int16_t dwg__AppidBody(dwg_Slot, dwg_AppidRecord *rec)
{
  dwg_State->appid_count++;
  dwg__Links(&rec->handle);
  return dwg__Done();
}

int16_t dwg__ReadAppid13(dwg_Slot slot, dwg_AppidRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(67, rec, head, has_xdata, dwg__AppidBody);
}

static int16_t dwg__DimstyleBody(dwg_Slot slot, dwg_DimstyleRecord *rec)
{
  dwg__ReadDimvarsA(rec);
  dwg__ReadDimvarsB(rec);
  dwg_BitsSkipBits(1);
  dwg__Links(&rec->handle);
  dwg__ReadRef(&rec->handle, &rec->dimtxsty);
  /* None takes the first text style, as writers leave it. */
  if (!dwg_BitsFailed())
    dwg__RefOfRecord(slot, DWG_OT_DIMSTYLE, &rec->handle, &rec->dimtxsty, DWG_NOTICE_REF_TEXT_STYLE, 53,
                     false);
  return dwg__Done();
}

int16_t dwg__ReadDimstyle13(dwg_Slot slot, dwg_DimstyleRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__HEAD(rec);
  return DWG__RECORD(69, rec, head, has_xdata, dwg__DimstyleBody);
}

/* The viewport-entity record's fields behind its common part. */
static int16_t dwg__VportEntityBody(dwg_Slot, dwg_VportEntityRecord *rec)
{
  rec->on = dwg_BitsReadBit();
  dwg__Links(&rec->handle);
  dwg__ReadRef(&rec->handle, &rec->entity);
  dwg__ReadRef(&rec->handle, &rec->next);
  if (dwg_HandleCompare(&rec->next, &rec->handle) == 0) rec->next = dwg_Handle{};
  return dwg__Done();
}

/* The referenced bit of its common part is read and dropped. */
#define DWG__VX_HEAD(rec) {&(rec)->skip, &(rec)->flags, &(rec)->xref_index, (rec)->name, &(rec)->handle, 0}

int16_t dwg__ReadVportEntity13(dwg_Slot slot, dwg_VportEntityRecord *rec, uint8_t *has_xdata)
{
  dwg__Head head = DWG__VX_HEAD(rec);
  return DWG__RECORD(71, rec, head, has_xdata, dwg__VportEntityBody);
}

int16_t dwg__ReadVportEntityAt13(dwg_Slot slot, dwg_VportEntityRecord *rec)
{
  uint8_t xdata;
  dwg__Head head = DWG__VX_HEAD(rec);
  return dwg__CommonAt(slot, 71, &head, &xdata) && dwg__VportEntityBody(slot, rec);
}

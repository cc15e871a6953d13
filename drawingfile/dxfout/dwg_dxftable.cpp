/*
** dwg_dxftable.cpp -- the TABLES section's pieces: a table's head and its
** records, one writer per table kind, the groups of each in the order the
** published tables hold them.  The caller resolves a LAYER record's line
** type to its name (dwg_Refs()->ltype_name) before the record is written.
*/
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

// Writes count coordinates of one point, each under a code 10 above the last: code 16 with count 3
// gives groups 16, 26 and 36, code 10 with count 2 gives 10 and 20. A count of zero or less writes
// nothing and still returns 1; the first group that fails ends the point.
int16_t dwg_DxfWritePoint(dwg_Slot out, const double *point, int16_t code, int16_t count)
{
  for (int i = 0; i < count; i++)
    if (!dwg_DxfWriteDoubleGroup(out, (int16_t)(code + 10 * i), &point[i])) return 0;
  return 1;
}

/* A text field that may fill its room, written without reading past it. */
static int16_t dwg__DxfField(dwg_Slot out, int16_t code, const char *field, size_t room)
{
  // The copy gets its own terminator, since a name that fills its field has none. The length is
  // capped at 259 so that text[n] stays inside the buffer: a full 32-byte field gives n = 32, and
  // a text of 260 bytes or more is cut after 259.
  char text[260];
  size_t n = strnlen(field, room < sizeof text ? room : sizeof text - 1);
  memcpy(text, field, n);
  text[n] = '\0';
  return dwg_DxfWriteGroup(out, code, text);
}
// The room comes from sizeof, so f has to be an array member; a pointer would give the pointer's
// own size and cut the text there.
#define FIELD(out, code, f) dwg__DxfField(out, code, f, sizeof f)

static int16_t dwg__DxfShort(dwg_Slot out, int16_t code, int16_t v)
{
  return dwg_DxfWriteShortGroup(out, code, v);
}

// Takes the value itself, so callers can pass an expression; the group writer wants an address,
// and the parameter's holds for the call.
static int16_t dwg__DxfReal(dwg_Slot out, int16_t code, double v)
{
  return dwg_DxfWriteDoubleGroup(out, code, &v);
}

static int16_t dwg__DxfAngle(dwg_Slot out, int16_t code, double radians)
{
  return dwg_DxfWriteAngleGroup(out, code, &radians);
}

// The line type's name comes from the shared refs and not from the record, so they must be filled
// anew for each layer or the name of an earlier one is written. Without refs, group 6 is still
// written.
static int16_t dwg__DxfLayer(dwg_Slot out, const dwg_TableRecord *r)
{
  const dwg_LayerRecord *l = &r->layer;
  dwg_OutputRefs *refs = dwg_Refs();
  return FIELD(out, 2, l->name) && dwg__DxfShort(out, 70, l->flags) &&
         dwg__DxfShort(out, 62, l->colour) &&
         dwg_DxfWriteGroup(out, 6, refs ? refs->ltype_name : "");
}

// The && chain runs from left to right, so it fixes the order of the groups in the file and stops
// at the first that fails. The other record writers work the same way: moving a term moves its
// group.
static int16_t dwg__DxfStyle(dwg_Slot out, const dwg_TableRecord *r)
{
  const dwg_StyleRecord *s = &r->style;
  return FIELD(out, 2, s->name) && dwg__DxfShort(out, 70, s->flags) &&
         dwg__DxfReal(out, 40, s->fixed_height) && dwg__DxfReal(out, 41, s->width_factor) &&
         dwg__DxfAngle(out, 50, s->oblique) && dwg__DxfShort(out, 71, s->generation) &&
         dwg__DxfReal(out, 42, s->last_height) && FIELD(out, 3, s->font) &&
         FIELD(out, 4, s->bigfont);
}

static int16_t dwg__DxfLtype(dwg_Slot out, const dwg_TableRecord *r)
{
  const dwg_LtypeRecord *t = &r->ltype;
  int16_t count = t->element_count;
  // Clamped before it is written, so that group 73 agrees with the number of 49 groups that follow
  // and the loop stays inside elements; a count of -1 becomes 0.
  if (count < 0) count = 0;
  if (count > DWG_LTYPE_ELEMENTS) count = DWG_LTYPE_ELEMENTS;
  if (!(FIELD(out, 2, t->name) && dwg__DxfShort(out, 70, t->flags) &&
        FIELD(out, 3, t->description) && dwg__DxfShort(out, 72, t->alignment) &&
        dwg__DxfShort(out, 73, count) && dwg__DxfReal(out, 40, t->pattern_length)))
    return 0;
  // The context is used without a null check because the record writers are called through
  // dwg_DxfWriteTableRecord, which has already returned 0 when the slot has none.
  bool r13 = dwg_Context(out)->version >= DWG_VERSION_R13;
  /* The texts of the text elements, one after another from the area's
  ** second byte; each ends at the area's end at the latest. */
  size_t next = 1;
  for (int i = 0; i < count; i++) {
    const dwg_LtypeElement *e = &t->elements[i];
    if (!dwg__DxfReal(out, 49, e->length)) return 0;
    // Before R13 an element is its length alone; from R13 on group 74 follows, and the shape's own
    // groups only when its flags are not zero.
    if (!r13) continue;
    if (!dwg__DxfShort(out, 74, e->shape_flags)) return 0;
    if (e->shape_flags == 0) continue;
    if (!(dwg__DxfShort(out, 75, (int16_t)e->shape_number) &&
          dwg_DxfWriteHandleGroup(out, 340, &e->style) && dwg__DxfReal(out, 46, e->scale) &&
          dwg__DxfReal(out, 50, e->rotation) && dwg__DxfReal(out, 44, e->x_offset) &&
          dwg__DxfReal(out, 45, e->y_offset) && dwg_DxfWriteGroup(out, 9, "")))
      return 0;
    if (e->shape_flags == 2) {
      // When the text before ran to the area's end without a zero byte, next is one past the area;
      // the clamp keeps the subtraction below from wrapping, and n becomes 0. With "AB" and "C"
      // stored, the first is read at 1 with n = 2, which moves next to 4, where "C" starts.
      size_t at = next < sizeof t->text_area ? next : sizeof t->text_area;
      size_t n = strnlen(t->text_area + at, sizeof t->text_area - at);
      if (!dwg__DxfField(out, 9, t->text_area + at, n)) return 0;
      // Steps by the length found in the area, which can be more than dwg__DxfField wrote, so a
      // cut text does not shift the ones after it.
      next = at + n + 1;
    }
  }
  return 1;
}

static int16_t dwg__DxfView(dwg_Slot out, const dwg_TableRecord *r)
{
  const dwg_ViewRecord *v = &r->view;
  if (!(FIELD(out, 2, v->name) && dwg__DxfShort(out, 70, v->flags) &&
        dwg__DxfReal(out, 40, v->height) && dwg_DxfWritePoint(out, v->centre, 10, 2) &&
        dwg__DxfReal(out, 41, v->width) && dwg_DxfWritePoint(out, v->direction, 11, 3)))
    return 0;
  // Below version 3 the record ends with the direction; the target, lens, clips, twist and view
  // mode are left out, and that counts as success.
  if (dwg_Context(out)->version < 3) return 1;
  return dwg_DxfWritePoint(out, v->target, 12, 3) && dwg__DxfReal(out, 42, v->lens_length) &&
         dwg__DxfReal(out, 43, v->front_clip) && dwg__DxfReal(out, 44, v->back_clip) &&
         dwg__DxfAngle(out, 50, v->twist) && dwg__DxfShort(out, 71, v->view_mode);
}

static int16_t dwg__DxfUcs(dwg_Slot out, const dwg_TableRecord *r)
{
  const dwg_UcsRecord *u = &r->ucs;
  return FIELD(out, 2, u->name) && dwg__DxfShort(out, 70, u->flags) &&
         dwg_DxfWriteFullPoint3d(out, 10, u->origin) && dwg_DxfWriteFullPoint3d(out, 11, u->x_axis) &&
         dwg_DxfWriteFullPoint3d(out, 12, u->y_axis);
}

// Eight points share the base codes 10 to 17. The first six have two coordinates; direction and
// target have three, so only 16 and 17 also bring 36 and 37.
static int16_t dwg__DxfVport(dwg_Slot out, const dwg_TableRecord *r)
{
  const dwg_VportRecord *v = &r->vport;
  return FIELD(out, 2, v->name) && dwg__DxfShort(out, 70, v->flags) &&
         dwg_DxfWritePoint(out, v->lower_left, 10, 2) && dwg_DxfWritePoint(out, v->upper_right, 11, 2) &&
         dwg_DxfWritePoint(out, v->centre, 12, 2) && dwg_DxfWritePoint(out, v->snap_base, 13, 2) &&
         dwg_DxfWritePoint(out, v->snap_spacing, 14, 2) &&
         dwg_DxfWritePoint(out, v->grid_spacing, 15, 2) &&
         dwg_DxfWritePoint(out, v->direction, 16, 3) && dwg_DxfWritePoint(out, v->target, 17, 3) &&
         dwg__DxfReal(out, 40, v->height) && dwg__DxfReal(out, 41, v->aspect) &&
         dwg__DxfReal(out, 42, v->lens_length) && dwg__DxfReal(out, 43, v->front_clip) &&
         dwg__DxfReal(out, 44, v->back_clip) && dwg__DxfAngle(out, 50, v->snap_rotation) &&
         dwg__DxfAngle(out, 51, v->twist) && dwg__DxfShort(out, 71, v->view_mode) &&
         dwg__DxfShort(out, 72, v->circle_zoom) && dwg__DxfShort(out, 73, v->fast_zoom) &&
         dwg__DxfShort(out, 74, v->ucs_icon) && dwg__DxfShort(out, 75, v->snap_on) &&
         dwg__DxfShort(out, 76, v->grid_on) && dwg__DxfShort(out, 77, v->snap_style) &&
         dwg__DxfShort(out, 78, v->snap_isopair);
}

static int16_t dwg__DxfAppid(dwg_Slot out, const dwg_TableRecord *r)
{
  return FIELD(out, 2, r->appid.name) && dwg__DxfShort(out, 70, r->appid.flags);
}

static int16_t dwg__DxfDimstyle(dwg_Slot out, const dwg_TableRecord *r)
{
  const dwg_DimstyleRecord *d = &r->dimstyle;
  // Each row pairs a group code with its value, and the loops below write the rows as they stand,
  // so the row order is the file order.
  const struct {
    int16_t code;
    double value;
  } reals[] = {{40, d->dimscale}, {41, d->dimasz}, {42, d->dimexo}, {43, d->dimdli}, {44, d->dimexe},
               {45, d->dimrnd}, {46, d->dimdle}, {47, d->dimtp}, {48, d->dimtm}, {140, d->dimtxt},
               {141, d->dimcen}, {142, d->dimtsz}, {143, d->dimaltf}, {144, d->dimlfac},
               {145, d->dimtvp}, {146, d->dimtfac}, {147, d->dimgap}};
  const struct {
    int16_t code;
    int16_t value;
  } shorts[] = {{71, d->dimtol}, {72, d->dimlim}, {73, d->dimtih}, {74, d->dimtoh}, {75, d->dimse1},
                {76, d->dimse2}, {77, d->dimtad}, {78, d->dimzin}, {170, d->dimalt},
                {171, d->dimaltd}, {172, d->dimtofl}, {173, d->dimsah}, {174, d->dimtix},
                {175, d->dimsoxd}, {176, d->dimclrd}, {177, d->dimclre}, {178, d->dimclrt}},
    r13a[] = {{270, d->dimunit}, {271, d->dimdec}, {272, d->dimtdec}, {273, d->dimaltu},
              {274, d->dimalttd}},
    r13b[] = {{275, d->dimaunit}, {280, d->dimjust}, {281, d->dimsd1}, {282, d->dimsd2},
              {283, d->dimtolj}, {284, d->dimtzin}, {285, d->dimaltz}, {286, d->dimalttz},
              {287, d->dimfit}, {288, d->dimupt}};
  if (!(FIELD(out, 2, d->name) && dwg__DxfShort(out, 70, d->flags) && FIELD(out, 3, d->dimpost) &&
        FIELD(out, 4, d->dimapost) && FIELD(out, 5, d->dimblk) && FIELD(out, 6, d->dimblk1) &&
        FIELD(out, 7, d->dimblk2)))
    return 0;
  for (const auto &g : reals)
    if (!dwg__DxfReal(out, g.code, g.value)) return 0;
  for (const auto &g : shorts)
    if (!dwg__DxfShort(out, g.code, g.value)) return 0;
  if (dwg_Context(out)->version < DWG_VERSION_R13) return 1;
  for (const auto &g : r13a)
    if (!dwg__DxfShort(out, g.code, g.value)) return 0;
  // This handle has to stand between groups 274 and 275, hence the two R13 tables with the write
  // between them.
  if (!dwg_DxfWriteHandleGroup(out, 340, &d->dimtxsty)) return 0;
  for (const auto &g : r13b)
    if (!dwg__DxfShort(out, g.code, g.value)) return 0;
  return 1;
}

static int16_t dwg__DxfBlockRecord(dwg_Slot out, const dwg_TableRecord *r)
{
  return FIELD(out, 2, r->block.name);
}

/* Per table (DWG_OT_*): its name in the library's DXF table names, the
** record writer, and where the record keeps its handle. */
typedef int16_t (*dwg__DxfRecordWriter)(dwg_Slot out, const dwg_TableRecord *r);
// Indexed by the table number, so the rows must keep the order of the DWG_OT_* values. The
// handle's offset is counted within the record's own type but added to the start of
// dwg_TableRecord, so each of those types has to begin at offset zero there.
static const struct {
  int name;
  dwg__DxfRecordWriter write;
  size_t handle;
} dwg__DxfTables[DWG_OT_DIMSTYLE + 1] = {
    {DWG_DXF_TABLE_BLOCK_RECORD, dwg__DxfBlockRecord, offsetof(dwg_BlockRecord, handle)},
    {DWG_DXF_TABLE_LAYER, dwg__DxfLayer, offsetof(dwg_LayerRecord, handle)},
    {DWG_DXF_TABLE_STYLE, dwg__DxfStyle, offsetof(dwg_StyleRecord, handle)},
    {DWG_DXF_TABLE_LTYPE, dwg__DxfLtype, offsetof(dwg_LtypeRecord, handle)},
    {DWG_DXF_TABLE_VIEW, dwg__DxfView, offsetof(dwg_ViewRecord, handle)},
    {DWG_DXF_TABLE_UCS, dwg__DxfUcs, offsetof(dwg_UcsRecord, handle)},
    {DWG_DXF_TABLE_VPORT, dwg__DxfVport, offsetof(dwg_VportRecord, handle)},
    {DWG_DXF_TABLE_APPID, dwg__DxfAppid, offsetof(dwg_AppidRecord, handle)},
    {DWG_DXF_TABLE_DIMSTYLE, dwg__DxfDimstyle, offsetof(dwg_DimstyleRecord, handle)},
};

// Starts a table: name, then from R13 on the control handle and subclass marker, then the record
// count in group 70. A count of 40000 is written as 32767 and -1 as 0. A bad table number or a
// slot without state returns 0 before anything is written.
int16_t dwg_DxfBeginTable(dwg_Slot out, int table, int32_t count)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  dwg_OutputState *o = dwg_Output(out);
  if (!ctx || !o || table < 0 || table > DWG_OT_DIMSTYLE) return 0;
  // Zeroed for each table, as dwg_DxfWriteTableRecord counts up from here.
  o->counters[DWG__DXF_TABLE_COUNT] = 0;
  if (!(dwg_DxfWriteGroup(out, 0, dwg__DxfFrameNames[DWG__DXF_TABLE]) &&
        dwg_DxfWriteGroup(out, 2, dwg__DxfTableNames[dwg__DxfTables[table].name])))
    return 0;
  if (ctx->version >= DWG_VERSION_R13) {
    const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[out] : nullptr;
    dwg_Handle none = {};
    // Without side records a zero handle is written, so that group 5 is present either way.
    if (!(dwg_DxfWriteHandleGroup(out, 5, side ? &side->controls[table] : &none) &&
          dwg_DxfWriteGroup(out, 100, dwg__DxfSubclassTable)))
      return 0;
  }
  /* Group 70 is 16-bit; the count is a hint to readers, so a larger
  ** table says the most it can rather than a wrapped value. */
  return dwg_DxfWriteShortGroup(out, 70, (int16_t)(count > 32767 ? 32767 : count < 0 ? 0 : count));
}

int16_t dwg_DxfWriteTableRecord(dwg_Slot out, int table, const dwg_TableRecord *record)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  dwg_OutputState *o = dwg_Output(out);
  if (!ctx || !o || table < 0 || table > DWG_OT_DIMSTYLE) return 0;
  if (!dwg_DxfWriteGroup(out, 0, dwg__DxfTableNames[dwg__DxfTables[table].name])) return 0;
  if (ctx->version >= DWG_VERSION_R13) {
    dwg_Handle handle;
    // Copied out bytewise, because the offset is known only at run time and the record's type is
    // not.
    memcpy(&handle, (const char *)record + dwg__DxfTables[table].handle, sizeof handle);
    char marker[48];
    snprintf(marker, sizeof marker, dwg__DxfSubclassRecordPattern, dwg__DxfSubclassWords[table]);
    // A DIMSTYLE has its handle under 105, because dwg__DxfDimstyle uses group 5 for dimblk.
    if (!(dwg_DxfWriteHandleGroup(out, table == DWG_OT_DIMSTYLE ? 105 : 5, &handle) &&
          dwg_DxfWriteGroup(out, 100, dwg__DxfSubclassRecord) && dwg_DxfWriteGroup(out, 100, marker)))
      return 0;
  }
  // Comes after the handle and markers, which have to precede the record's own groups. On failure
  // the groups already written stay in the file, but the record is not counted.
  if (!dwg__DxfTables[table].write(out, record)) return 0;
  o->counters[DWG__DXF_TABLE_COUNT]++;
  return 1;
}

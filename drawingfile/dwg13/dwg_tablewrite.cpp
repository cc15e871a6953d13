/*
** dwg_tablewrite.cpp -- the symbol tables as release-13 objects: the
** control object of each table and the records of LAYER, STYLE, LTYPE,
** VIEW, UCS, VPORT and APPID with their common part and owner links.
*/
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

// Writes symbol tables as bit-coded objects: one control object listing the handles of a table's
// records, and one object per record. Each writer opens an object, puts its data values, marks
// where the handles begin, writes the links and ends the object, which also enters it in the
// handle map. That order is fixed, because values carry no tags and are told apart by position
// alone. Control handles and the viewport entries come from the output slot's save state.
// Functions returning int16_t give 0 on failure, and damaged counts or indices go through the
// shared refusal, which records the error and yields that 0.
int16_t dwg__Refuse(void)
{
  dwg__Fail(DWG_ERR_DAMAGED, -1);
  return 0;
}

// Writes a fixed-size character field as a bit-coded length followed by that many bytes, without a
// NUL. The field must hold at least one byte. A 32-byte field filled to the end gives n = 32, is
// cut to 31, and loses its last character.
void dwg__BitsWriteField(const char *field, size_t size)
{
  size_t n = strnlen(field, size);
  if (n == size) n--;  /* no NUL in the field: cut */
  dwg_BitsWriteShort((uint16_t)n);
  dwg_BitsWriteBytes(field, (int32_t)n);
}

// Opens a record object and writes the part its table's records share, leaving the object open for
// the caller's own fields. On 0 the object was not begun, so the caller must write nothing more
// and must not end it.
int16_t dwg__RecordBegin(dwg_Slot output, uint16_t type, const dwg_Handle *handle,
                         dwg_StreamData *xdata, const char *name, uint8_t flags, int16_t xref)
{
  if (!dwg_BitsBeginObject(output, type, handle, 0, xdata, nullptr, 0)) return 0;
  dwg_BitsWriteShort(0);
  dwg__BitsWriteField(name, DWG_NAME_SIZE);
  dwg_BitsWriteBit(flags & 64);
  // Stored one higher than the index held in memory: -1 becomes 0 and index 4 becomes 5.
  dwg_BitsWriteShort((uint16_t)(xref + 1));
  return 1;
}

// The map entry is added only after the object has ended successfully, so a failed object never
// gets an offset in the map. The offset is the start kept by the writer in the save state.
int16_t dwg__ObjectEnd(dwg_Slot output, const dwg_Handle *handle)
{
  if (!dwg_BitsEndObject(output)) return 0;
  return dwg_MapAdd(output, handle, dwg__Save(output)->writer.start);
}

// Writes the three links in fixed order: the control object as owner, then the writer's two spare
// handles, all coded relative to the record's own handle. Call it after the handle mark.
void dwg_BitsWriteOwnerLinks(const dwg_Handle *record, const dwg_Handle *control)
{
  dwg_BitWriter *w = dwg__Writer();
  dwg_BitsWriteRelativeHandle(control, record, 0x40);
  dwg_Handle spare[2] = {};
  // With no active writer the spares stay zero handles, so three links are still issued.
  if (w) spare[0] = w->spare[0], spare[1] = w->spare[1];
  dwg_BitsWriteRelativeHandle(&spare[0], record, 0x30);
  dwg_BitsWriteRelativeHandle(&spare[1], record, 0x50);
}

/* ---- Control objects ------------------------------------------------------- */

int16_t dwg_WriteTableControl(void *context, dwg_Slot output, uint16_t type,
                              const dwg_Handle *control, int32_t count, dwg_ControlRewind rewind,
                              dwg_ControlNext next, size_t handle_offset, size_t skip_offset)
{
  /* LTYPE and BLOCK list two records they do not count, as hard owners:
  ** BYBLOCK and BYLAYER, the two space blocks. */
  bool two_owned = type == DWG__T_LTYPE_CONTROL || type == DWG__T_BLOCK_CONTROL;
  // VPORT lists one more entry than the walk delivers: two records are written as count 3, with an
  // empty handle put ahead of the real ones.
  bool vport = type == DWG__T_VPORT_CONTROL;
  // The lower bound of 2 keeps count - 2 from going negative below.
  if (count < 0 || (two_owned && count < 2)) return dwg__Refuse();
  /* The entries first: a walk that ends early writes nothing. */
  dwg_Handle *entries = (dwg_Handle *)dwg_Alloc((uint32_t)(count ? count : 1) * sizeof(dwg_Handle));
  if (!entries) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  // One buffer serves the walks of all tables: next fills it with its own record type, and only
  // the bytes at the two given offsets are looked at.
  dwg_TableRecord record;
  rewind(context);
  for (int32_t i = 0; i < count; i++) {
    if (!next(context, &record)) {
      dwg_Free(entries);
      return dwg__Refuse();
    }
    const uint8_t *r = (const uint8_t *)&record;
    // A skipped record still takes its place as a zero handle, so the number of handles agrees
    // with the count written ahead of them.
    if (skip_offset == DWG_NO_SKIP || r[skip_offset] == 0)
      memcpy(&entries[i], r + handle_offset, sizeof(dwg_Handle));
    else entries[i] = dwg_Handle{};
  }
  int16_t ok = dwg_BitsBeginObject(output, type, control, 0, nullptr, nullptr, 0);
  if (ok) {
    dwg_BitsWriteShort(0);
    // For LTYPE with count 5 this writes 3, and the loop below gives entries 3 and 4 the code
    // 0x30. The walk must therefore deliver the two uncounted records last.
    dwg_BitsWriteLong((uint32_t)(two_owned ? count - 2 : vport ? count + 1 : count));
    dwg_BitsMarkHandles(output);
    dwg_BitsWriteByte(0x40);  /* owner: none */
    dwg_BitsWriteByte(0x30);  /* no extended dictionary */
    if (vport) dwg_BitsWriteByte(0x20);
    for (int32_t i = 0; i < count; i++)
      dwg_BitsWriteHandle(&entries[i], two_owned && i >= count - 2 ? 0x30 : 0x20);
    ok = dwg__ObjectEnd(output, control);
  }
  dwg_Free(entries);
  return ok;
}

/* The control handle of a table from the save state's handle table. */
static const dwg_Handle *dwg__Control(dwg_Slot output, int which)
{
  // Stands in when the slot has no save state, so callers can pass the result on without a null
  // test.
  static const dwg_Handle none = {};
  dwg_R13Save *save = dwg__Save(output);
  return save ? &save->handles[which] : &none;
}

// Nothing to rewind: the walk structure already starts at entry 0.
static int16_t dwg__RewindSlot(void *) { return 1; }

// Makes the control writer of one table. The lambdas capture nothing, so they convert to plain
// function pointers; the drawing slot reaches them through the context, which points at the
// parameter and is valid only during the call.
#define DWG__CONTROL(T, R, TYPE, WHICH)                                                      \
  int16_t dwg_Write##T##Control(dwg_Slot output, dwg_Slot drawing, int32_t count)            \
  {                                                                                          \
    auto rewind = [](void *c) { return dwg_##T##Rewind(*(dwg_Slot *)c); };                   \
    auto next = [](void *c, void *r) { return dwg_##T##Next(*(dwg_Slot *)c, (R *)r); };      \
    return dwg_WriteTableControl(&drawing, output, TYPE, dwg__Control(output, WHICH), count, \
                                 rewind, next, offsetof(R, handle), offsetof(R, skip));      \
  }
DWG__CONTROL(Layer, dwg_LayerRecord, DWG__T_LAYER_CONTROL, DWG_R13_LAYER_CONTROL)
DWG__CONTROL(Style, dwg_StyleRecord, DWG__T_STYLE_CONTROL, DWG_R13_STYLE_CONTROL)
DWG__CONTROL(Ltype, dwg_LtypeRecord, DWG__T_LTYPE_CONTROL, DWG_R13_LTYPE_CONTROL)
DWG__CONTROL(View, dwg_ViewRecord, DWG__T_VIEW_CONTROL, DWG_R13_VIEW_CONTROL)
DWG__CONTROL(Ucs, dwg_UcsRecord, DWG__T_UCS_CONTROL, DWG_R13_UCS_CONTROL)
DWG__CONTROL(Vport, dwg_VportRecord, DWG__T_VPORT_CONTROL, DWG_R13_VPORT_CONTROL)
DWG__CONTROL(Appid, dwg_AppidRecord, DWG__T_APPID_CONTROL, DWG_R13_APPID_CONTROL)
DWG__CONTROL(Dimstyle, dwg_DimstyleRecord, DWG__T_DIMSTYLE_CONTROL, DWG_R13_DIMSTYLE_CONTROL)
#undef DWG__CONTROL

/* The viewport table walked as a table of records: the header handle and
** a skip byte that is never set. */
typedef struct dwg__VpWalk {
  dwg_R13Save *save;
  // Index of the next row to hand out; the walk ends when it reaches the save state's viewport
  // count.
  int32_t at;
} dwg__VpWalk;
typedef struct dwg__VpEntry {
  dwg_Handle handle;
  uint8_t skip;
} dwg__VpEntry;

int16_t dwg_WriteVpEntHdrControl(dwg_Slot output, dwg_Slot drawing, int32_t count)
{
  (void)drawing;
  dwg__VpWalk walk = {dwg__Save(output), 0};
  // A count below the number of viewports is accepted and lists only the first ones; a negative
  // count is refused in dwg_WriteTableControl.
  if (!walk.save || count > walk.save->viewport_count) return dwg__Refuse();
  auto next = [](void *c, void *r) -> int16_t {
    auto *w = (dwg__VpWalk *)c;
    if (w->at >= w->save->viewport_count) return 0;
    auto *e = (dwg__VpEntry *)r;
    e->handle = w->save->viewports[w->at++][1];
    e->skip = 0;
    return 1;
  };
  return dwg_WriteTableControl(&walk, output, DWG__T_VPENTHDR_CONTROL,
                               dwg__Control(output, DWG_R13_VPENTHDR_CONTROL), count, dwg__RewindSlot, next,
                               offsetof(dwg__VpEntry, handle), offsetof(dwg__VpEntry, skip));
}

// Writes the header object of one viewport entry. Column 1 of the entry's row is the header's own
// handle, the same one the control object lists; column 0 is the handle linked behind the owner
// links.
int16_t dwg_WriteVpEntHdrObject(dwg_Slot output, int32_t entry)
{
  dwg_R13Save *save = dwg__Save(output);
  if (!save || entry < 0 || entry >= save->viewport_count) return dwg__Refuse();
  const dwg_Handle *own = &save->viewports[entry][1];
  // Links each header to the next one: of three entries, 0 points to 1, 1 to 2, and 2 gets a zero
  // handle.
  dwg_Handle neighbour = entry + 1 < save->viewport_count ? save->viewports[entry + 1][1] : dwg_Handle{};
  if (!dwg_BitsBeginObject(output, DWG__T_VPENTHDR, own, 0, nullptr, nullptr, 0)) return 0;
  dwg_BitsWriteShort(0);
  dwg_BitsWriteText("");
  dwg_BitsWriteBit(0);
  dwg_BitsWriteShort(0);
  dwg_BitsWriteBit(0);  /* not from an external reference */
  dwg_BitsWriteBit(1);  /* on */
  dwg_BitsMarkHandles(output);
  dwg_BitsWriteOwnerLinks(own, dwg__Control(output, DWG_R13_VPENTHDR_CONTROL));
  dwg_BitsWriteHandle(&save->viewports[entry][0], 0x40);
  dwg_BitsWriteHandle(&neighbour, 0x50);
  return dwg__ObjectEnd(output, own);
}

/* ---- Records ------------------------------------------------------------------ */

void dwg__RecordLinks(dwg_Slot output, const dwg_Handle *handle, int control)
{
  // The mark has to come first, because the size in bits stored with the object is the position
  // where the handles start.
  dwg_BitsMarkHandles(output);
  dwg_BitsWriteOwnerLinks(handle, dwg__Control(output, control));
}

int16_t dwg_WriteLayerObject(dwg_Slot output, const dwg_LayerRecord *r)
{
  auto fields = [r] {
    // The flag bits go out in the order of the format, not of their values: 16, 1, the off state,
    // 2, 4.
    dwg_BitsWriteBit(r->flags & 16);
    dwg_BitsWriteBit(r->flags & 1);
    // The sign of the colour carries the off state, which is split off here: -7 gives a 1 bit and
    // later the colour 7, while 7 gives a 0 bit and 7.
    dwg_BitsWriteBit(r->colour < 0);  /* off */
    dwg_BitsWriteBit(r->flags & 2);
    dwg_BitsWriteBit(r->flags & 4);
    dwg_BitsWriteShort((uint16_t)(r->colour < 0 ? -r->colour : r->colour));
  };
  auto handles = [r] { dwg_BitsWriteHandle(&r->linetype, 0x50); };
  return dwg__WriteRecord(output, DWG__T_LAYER, DWG_R13_LAYER_CONTROL, r, fields, handles);
}

int16_t dwg_WriteStyleObject(dwg_Slot output, const dwg_StyleRecord *r)
{
  return dwg__WriteRecord(output, DWG__T_STYLE, DWG_R13_STYLE_CONTROL, r, [r] {
    dwg_BitsWriteBit(r->flags & 16);
    dwg_BitsWriteBit(r->flags & 1);
    dwg_BitsWriteBit(r->flags & 4);
    dwg_BitsWriteDouble(r->fixed_height);
    dwg_BitsWriteDouble(r->width_factor);
    dwg_BitsWriteDouble(r->oblique);
    dwg_BitsWriteByte(r->generation);
    dwg_BitsWriteDouble(r->last_height);
    dwg__BitsWriteField(r->font, sizeof r->font);
    dwg__BitsWriteField(r->bigfont, sizeof r->bigfont);
  });
}

int16_t dwg_WriteLtypeObject(dwg_Slot output, const dwg_LtypeRecord *r)
{
  // Checked before the object is begun, since both lambdas index elements up to this count.
  if (r->element_count < 0 || r->element_count > DWG_LTYPE_ELEMENTS) return dwg__Refuse();
  auto fields = [r] {
    dwg_BitsWriteBit(r->flags & 16);
    dwg__BitsWriteField(r->description, sizeof r->description);
    dwg_BitsWriteDouble(r->pattern_length);
    dwg_BitsWriteByte(r->alignment);
    dwg_BitsWriteByte((uint8_t)r->element_count);
    for (int i = 0; i < r->element_count; i++) {
      const dwg_LtypeElement *e = &r->elements[i];
      dwg_BitsWriteDouble(e->length);
      dwg_BitsWriteShort(e->shape_number);
      dwg_BitsWriteRawDouble(e->x_offset);
      dwg_BitsWriteRawDouble(e->y_offset);
      dwg_BitsWriteDouble(e->scale);
      dwg_BitsWriteDouble(e->rotation);
      dwg_BitsWriteShort((uint16_t)e->shape_flags);
    }
    // The text area is written at its full fixed length, whether or not an element uses it.
    dwg_BitsWriteBytes(r->text_area, DWG_LTYPE_TEXT_AREA);
  };
  auto handles = [r] {
    // The style handles cannot stand beside their elements' values, as handles follow the mark.
    // They go out in the same order, one per element, so the i-th handle belongs to the i-th
    // element.
    for (int i = 0; i < r->element_count; i++) dwg_BitsWriteHandle(&r->elements[i].style, 0x50);
  };
  return dwg__WriteRecord(output, DWG__T_LTYPE, DWG_R13_LTYPE_CONTROL, r, fields, handles);
}

/* What VIEW and VPORT share: the view's size (the second value the width,
** or the height times the aspect), centre, target, direction, twist, lens
** and clipping, then view-mode bits 1, 2 and 4 and a bit set when bit 16
** is clear. */
static void dwg__ViewFields(double height, double second, const double centre[2], const double target[3],
                            const double direction[3], double twist, double lens, double front,
                            double back, int16_t mode)
{
  dwg_BitsWriteDouble(height);
  dwg_BitsWriteDouble(second);
  dwg_BitsWriteRawPoint2(centre);
  dwg_BitsWritePoint3(target);
  dwg_BitsWritePoint3(direction);
  dwg_BitsWriteDouble(twist);
  dwg_BitsWriteDouble(lens);
  dwg_BitsWriteDouble(front);
  dwg_BitsWriteDouble(back);
  dwg_BitsWriteBit(mode & 1);
  dwg_BitsWriteBit(mode & 2);
  dwg_BitsWriteBit(mode & 4);
  dwg_BitsWriteBit(!(mode & 16));
}

int16_t dwg_WriteViewObject(dwg_Slot output, const dwg_ViewRecord *r)
{
  return dwg__WriteRecord(output, DWG__T_VIEW, DWG_R13_VIEW_CONTROL, r, [r] {
    dwg_BitsWriteBit(r->flags & 16);
    dwg__ViewFields(r->height, r->width, r->centre, r->target, r->direction, r->twist, r->lens_length,
                    r->front_clip, r->back_clip, r->view_mode);
    dwg_BitsWriteBit(r->flags & 1);
  });
}

int16_t dwg_WriteUcsObject(dwg_Slot output, const dwg_UcsRecord *r)
{
  return dwg__WriteRecord(output, DWG__T_UCS, DWG_R13_UCS_CONTROL, r, [r] {
    dwg_BitsWriteBit(r->flags & 16);
    dwg_BitsWritePoint3(r->origin);
    dwg_BitsWritePoint3(r->x_axis);
    dwg_BitsWritePoint3(r->y_axis);
  });
}

int16_t dwg_WriteVportObject(dwg_Slot output, const dwg_VportRecord *r)
{
  return dwg__WriteRecord(output, DWG__T_VPORT, DWG_R13_VPORT_CONTROL, r, [r] {
    dwg_BitsWriteBit(r->flags & 16);
    // VPORT keeps an aspect where VIEW keeps a width, so the width is derived: height 10 with
    // aspect 1.5 gives 15.
    dwg__ViewFields(r->height, r->aspect * r->height, r->centre, r->target, r->direction, r->twist,
                    r->lens_length, r->front_clip, r->back_clip, r->view_mode);
    dwg_BitsWriteRawPoint2(r->lower_left);
    dwg_BitsWriteRawPoint2(r->upper_right);
    // Bit 8 of the view mode is written here, apart from bits 1, 2, 4 and 16, which went out with
    // the shared view fields.
    dwg_BitsWriteBit(r->view_mode & 8);
    dwg_BitsWriteShort((uint16_t)r->circle_zoom);
    dwg_BitsWriteBit(r->fast_zoom != 0);
    dwg_BitsWriteBit(r->ucs_icon & 1);
    dwg_BitsWriteBit(0);
    dwg_BitsWriteBit(r->grid_on != 0);
    dwg_BitsWriteRawPoint2(r->grid_spacing);
    dwg_BitsWriteBit(r->snap_on != 0);
    dwg_BitsWriteBit(r->snap_style != 0);
    dwg_BitsWriteShort((uint16_t)r->snap_isopair);
    dwg_BitsWriteDouble(r->snap_rotation);
    dwg_BitsWriteRawPoint2(r->snap_base);
    dwg_BitsWriteRawPoint2(r->snap_spacing);
  });
}

int16_t dwg_WriteAppidObject(dwg_Slot output, const dwg_AppidRecord *r)
{
  // The lambda captures no record, because the values behind the common part are constants.
  return dwg__WriteRecord(output, DWG__T_APPID, DWG_R13_APPID_CONTROL, r, [] {
    dwg_BitsWriteBit(0);  /* no flag 16 here: a 0 bit and an RC 0 */
    dwg_BitsWriteByte(0);
  });
}

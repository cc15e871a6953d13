/*
** dwg13_int.h -- workers the release-13 writers share: the save state of
** a slot, the bit writer in use and its raw bit put.
*/
#ifndef ZV_DRAWINGFILE_DWG13_DWG13_INT_H
#define ZV_DRAWINGFILE_DWG13_DWG13_INT_H

#include "drawingfile/core/dwg_int.h"

/* The slot's save state, null when it has none. */
dwg_R13Save *dwg__Save(dwg_Slot slot);
/* The writer in use, null when none is. */
dwg_BitWriter *dwg__Writer(void);
/* Puts the low n bits of v (n up to 64), most significant first: 1, or -1
** when the chunk list refused a full buffer. */
int16_t dwg__BitsPut(dwg_BitWriter *w, uint64_t v, int n);
/* The writer's position: bits from the object's first bit. */
uint64_t dwg__BitsPosition(const dwg_BitWriter *w);
/* Empties the writer and makes it the one in use, with its start. */
void dwg__BitsRestart(dwg_Slot slot, dwg_R13Save *save, uint32_t start);

/* Object types of the published release-13 format. */
enum {
  DWG__T_DICTIONARY = 42, DWG__T_BLOCK_CONTROL = 48, DWG__T_BLOCK_HEADER,
  DWG__T_LAYER_CONTROL, DWG__T_LAYER, DWG__T_STYLE_CONTROL, DWG__T_STYLE,
  DWG__T_LTYPE_CONTROL = 56, DWG__T_LTYPE, DWG__T_VIEW_CONTROL = 60, DWG__T_VIEW,
  DWG__T_UCS_CONTROL, DWG__T_UCS, DWG__T_VPORT_CONTROL, DWG__T_VPORT,
  DWG__T_APPID_CONTROL, DWG__T_APPID, DWG__T_DIMSTYLE_CONTROL, DWG__T_DIMSTYLE,
  DWG__T_VPENTHDR_CONTROL, DWG__T_VPENTHDR, DWG__T_GROUP, DWG__T_MLINESTYLE,
};

/* Begins a table record's object: the frame (no graphics), BS 0, TV name,
** B flag 64, BS external-reference index + 1.  1, or 0. */
int16_t dwg__RecordBegin(dwg_Slot output, uint16_t type, const dwg_Handle *handle,
                         dwg_StreamData *xdata, const char *name, uint8_t flags, int16_t xref);
/* Ends the object and enters it in the object map: 1, or 0. */
int16_t dwg__ObjectEnd(dwg_Slot output, const dwg_Handle *handle);
/* The handle mark and the owner links of a record of the table whose
** control handle stands at place control of the save state. */
void dwg__RecordLinks(dwg_Slot output, const dwg_Handle *handle, int control);

/* A table record's object: the common part, the type's fields, the
** handle area with the owner links and the type's own handles. */
template <class R, class Fields, class Handles>
int16_t dwg__WriteRecord(dwg_Slot output, uint16_t type, int control, const R *r, Fields fields,
                         Handles handles)
{
  if (!dwg__RecordBegin(output, type, &r->handle, r->xdata, r->name, r->flags, r->xref_index)) return 0;
  fields();
  dwg__RecordLinks(output, &r->handle, control);
  handles();
  return dwg__ObjectEnd(output, &r->handle);
}
template <class R, class Fields>
int16_t dwg__WriteRecord(dwg_Slot output, uint16_t type, int control, const R *r, Fields fields)
{
  return dwg__WriteRecord(output, type, control, r, fields, [] {});
}
/* The save state's look-ahead entity buffers, taken when first needed:
** 1, or 0 with 7. */
int16_t dwg__PeekBuffers(dwg_R13Save *save);
/* Fails an object before anything of it was written: 205, 0. */
int16_t dwg__Refuse(void);
/* A text field that may lack its NUL, as a text of at most size - 1. */
void dwg__BitsWriteField(const char *field, size_t size);

/* The extrusion an entity is written with: its own when its flag says
** so, else (0, 0, 1). */
const double *dwg__Extrusion(const dwg_EntityHeader *header);
/* Writes the bit-coded section begun with dwg_BitsBeginSection, framed:
** the begin sentinel, RL size, lead_n lead bytes, the bits, the check
** value (seed 0xC0C1 over the size and what follows it), the end
** sentinel; *where receives its offset and length.  1, or 0. */
int16_t dwg__WriteSection(dwg_Slot output, const uint8_t begin[16], const uint8_t end[16], const uint8_t *lead,
                          uint32_t lead_n, dwg_Locator *where);
/* The 63 bytes of the file head from the save state: the fixed bytes,
** the image seeker, the code page, the four locators and the check
** value (seed 0 over the first 61 bytes, XOR 0x8101). */
void dwg__R13MakeHead(const dwg_R13Save *save, int16_t codepage, uint8_t head[63]);

/* 1 when the entity's streams hold what its counts ask (kinds before
** their preparation; kinds without counted streams always). */
int16_t dwg__CountsFit(uint16_t kind, const dwg_EntityData *data);

#endif

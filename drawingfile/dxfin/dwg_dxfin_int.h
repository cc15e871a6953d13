/*
** dwg_dxfin_int.h -- workers that the files of the DXF reader share and
** that are no part of the library's interface.
*/
#ifndef ZV_DRAWINGFILE_DXFIN_DWG_DXFIN_INT_H
#define ZV_DRAWINGFILE_DXFIN_DWG_DXFIN_INT_H

#include <string>

#include "drawingfile/core/dwg_int.h"

/* How a group code's value is read. */
enum {
  DWG__DXF_V_TEXT, DWG__DXF_V_REAL, DWG__DXF_V_SHORT, DWG__DXF_V_LONG, DWG__DXF_V_HANDLE,
  DWG__DXF_V_CHUNK, DWG__DXF_V_XCHUNK
};
int dwg__DxfValueKind(uint16_t code);

/* The drawing's input file, null without one. */
dwg_FileEntry *dwg__DxfFile(dwg_Slot slot);
/* 1 when the file's end flag is set (or there is no file). */
int16_t dwg__DxfAtEnd(dwg_Slot slot);
/* The file offset of the next byte, 0 without a file. */
int32_t dwg__DxfTell(dwg_Slot slot);
/* Back to a remembered offset (the group there is read again). */
void dwg__DxfSeek(dwg_Slot slot, int32_t offset);
/* Reads a group: 1 when its code is code (it is consumed), else 0 with
** the file back where it was. */
int16_t dwg__DxfNextIs(dwg_Slot slot, uint16_t code);

/* Stores the current group at the descriptor's place in the record (entity
** 1: an entity's data, which takes no DWG_DXF_NEXT_HANDLE). */
void dwg__DxfStoreField(dwg_Slot slot, const dwg_DxfFieldDescriptor *d, void *record, int entity);

/* A notice to the host, given at most once between two resets (one
** record). */
void dwg__DxfNotice(int16_t notice);
void dwg__DxfNoticeReset(void);
/* Copies a text into a field of size bytes, cut (with a notice) to fit. */
void dwg__DxfCopyField(char *field, size_t size, const char *text);
/* The current group's handle, with the notice when it was refused. */
dwg_Handle dwg__DxfGroupHandle(void);
/* Appends the bytes of a hexadecimal text (an odd count read as with a
** '0' in front) to out. */
void dwg__DxfHexBytes(const char *text, std::string &out);
/* A new stream data block holding the bytes, or null (the block and what
** it took given back). */
dwg_StreamData *dwg__DxfStreamOf(const std::string &bytes);
/* The 8 bytes of a double, little-endian, appended to out. */
void dwg__DxfPutReal(std::string &out, double value);

#endif

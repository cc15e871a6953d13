/*
** dwg_tables_int.h -- the table-record readers of both file forms, which
** the record entries choose between by the drawing's version code.
*/
#ifndef ZV_DRAWINGFILE_READ_DWG_TABLES_INT_H
#define ZV_DRAWINGFILE_READ_DWG_TABLES_INT_H

#include "drawingfile/read/dwg_read_int.h"

/* The fields every table record begins with, as places in the record. */
typedef struct dwg__Head {
  uint8_t *skip;
  uint8_t *flags;
  int16_t *xref;
  char *name;
  dwg_Handle *handle;
  uint8_t keep_referenced;          /* the referenced bit sets flag 64 */
} dwg__Head;

int16_t dwg__ReadLayer13(dwg_Slot slot, dwg_LayerRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadStyle13(dwg_Slot slot, dwg_StyleRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadLtype13(dwg_Slot slot, dwg_LtypeRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadView13(dwg_Slot slot, dwg_ViewRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadUcs13(dwg_Slot slot, dwg_UcsRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadVport13(dwg_Slot slot, dwg_VportRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadAppid13(dwg_Slot slot, dwg_AppidRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadDimstyle13(dwg_Slot slot, dwg_DimstyleRecord *rec, uint8_t *has_xdata);
int16_t dwg__ReadVportEntity13(dwg_Slot slot, dwg_VportEntityRecord *rec, uint8_t *has_xdata);
/* The viewport-entity record at the file's position. */
int16_t dwg__ReadVportEntityAt13(dwg_Slot slot, dwg_VportEntityRecord *rec);

/* The check value of a pre-R13 table record of size bytes in data (the
** last two hold it, from version code 4), read from file offset at: one
** that disagrees is told with the table as the record's kind, read as it
** stands or, for a record marked deleted (and so passed over), left out. */
void dwg__CheckOldRecord(dwg_DrawingContext *ctx, int table, const uint8_t *data, uint32_t size, int64_t at,
                         bool deleted);

int16_t dwg__ReadLayerOld(dwg_Slot slot, dwg_LayerRecord *rec);
int16_t dwg__ReadStyleOld(dwg_Slot slot, dwg_StyleRecord *rec);
int16_t dwg__ReadLtypeOld(dwg_Slot slot, dwg_LtypeRecord *rec);
int16_t dwg__ReadViewOld(dwg_Slot slot, dwg_ViewRecord *rec);
int16_t dwg__ReadUcsOld(dwg_Slot slot, dwg_UcsRecord *rec);
int16_t dwg__ReadVportOld(dwg_Slot slot, dwg_VportRecord *rec);
int16_t dwg__ReadAppidOld(dwg_Slot slot, dwg_AppidRecord *rec);
int16_t dwg__ReadDimstyleOld(dwg_Slot slot, dwg_DimstyleRecord *rec);
int16_t dwg__ReadVportEntityOld(dwg_Slot slot, dwg_VportEntityRecord *rec);

#endif

/*
** dwg_tableread.cpp -- the record entries of the DWG reading callbacks
** for the symbol tables: each clears the caller's record and reads it in
** the file's form, release 13 or older.
*/
#include <cstring>

#include "drawingfile/read/dwg_tables_int.h"

/* The drawing's form: 1 release 13, 0 older, -1 no drawing. */
static int dwg__Form(dwg_Slot slot, uint8_t *has_xdata)
{
  if (has_xdata) *has_xdata = 0;
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return -1;
  }
  return ctx->version >= DWG_VERSION_R13;
}

#define DWG__ENTRY(Name, Record)                                                  \
  int16_t dwg_Read##Name(dwg_Slot slot, Record *record, uint8_t *has_xdata)      \
  {                                                                              \
    memset(record, 0, sizeof *record);                                           \
    int form = dwg__Form(slot, has_xdata);                                       \
    if (form < 0) return 0;                                                      \
    return form ? dwg__Read##Name##13(slot, record, has_xdata) : dwg__Read##Name##Old(slot, record); \
  }

DWG__ENTRY(Layer, dwg_LayerRecord)
DWG__ENTRY(Ltype, dwg_LtypeRecord)
DWG__ENTRY(Appid, dwg_AppidRecord)
DWG__ENTRY(Style, dwg_StyleRecord)
DWG__ENTRY(Ucs, dwg_UcsRecord)
DWG__ENTRY(View, dwg_ViewRecord)
DWG__ENTRY(Vport, dwg_VportRecord)
DWG__ENTRY(Dimstyle, dwg_DimstyleRecord)

#undef DWG__ENTRY

/*
** dwg_save.cpp -- the save driver: the one entry that writes a drawing
** held in memory to a file.  It takes the work records the writers use,
** opens the output slot, prepares the header for the version asked for
** and hands everything to the writer of that form; and the entity-kind
** filter every writer applies.
*/
#include "drawingfile/drawing/dwg_drawing_int.h"

int16_t dwg_EntityAllowed(const dwg_EntityHeader *header, const dwg_EntityData *data,
                          dwg_Slot out)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  int16_t version = ctx ? ctx->version : 0;
  dwg_EntityKind kind = header->kind;
  if (kind == DWG_SHAPE && data->shape.number == 255) return 0;
  if (version >= DWG_VERSION_R13) return 1;
  switch (kind) {
    case DWG_ELLIPSE: case DWG_SPLINE: case DWG_REGION: case DWG_3DSOLID: case DWG_RAY:
    case DWG_XLINE: case DWG_MTEXT: case DWG_LEADER: case DWG_TOLERANCE: case DWG_MLINE:
    case DWG_BODY:
      return 0;
    case DWG_3DLINE: case DWG_3DFACE: case DWG_DIMENSION:
      return version > 0;
    case DWG_VIEWPORT:
      return version >= 4;
    case DWG_VERTEX:
      /* The forms before release 11 have no face records of face meshes. */
      return version >= 4 || data->vertex.face_count == 0;
    default:
      /* The pre-R13 record keeps its kind in one byte: the class entities
      ** (500 and above) and anything else beyond it cannot be written. */
      return kind <= 255;
  }
}

int16_t dwg_EntityLeftOut(const dwg_EntityHeader *header, const dwg_EntityData *data, dwg_Slot out)
{
  if (header->kind == DWG_SHAPE && data->shape.number == 255) {
    dwg_Notice(DWG_NOTICE_SHAPE_UNRESOLVED);
    return 1;
  }
  if (!dwg_EntityAllowed(header, data, out)) {
    dwg_Notice(DWG_NOTICE_KIND_REFUSED);
    return 1;
  }
  return 0;
}

/* The work records of one save, given back in the reverse order. */
typedef struct dwg__SaveWork {
  dwg_HeaderRecord *header;
  dwg_EntityHeader *entity;
  dwg_EntityData *data;
  dwg_TableRecord *record;
  dwg_XdataItem *item;
} dwg__SaveWork;

static void dwg__GiveBack(dwg__SaveWork *w)
{
  dwg_Free(w->item);
  dwg_Free(w->record);
  dwg_Free(w->data);
  dwg_Free(w->entity);
  dwg_Free(w->header);
}

int16_t dwg_SaveDrawing(dwg_Slot slot, const char *path, uint8_t dxf, int16_t version,
                        uint32_t option1, int16_t option2, uint32_t option3, uint8_t option4)
{
  dwg_SetProgress(0);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->header) {
    dwg__Fail(DWG_ERR_NO_HEADER, -1);
    return 0;
  }
  /* DWG (0), ASCII DXF (1) and binary DXF (2) of version codes 0 to 5;
  ** the rest is refused before anything is created. */
  if (dxf > 2 || version < 0 || version > DWG_VERSION_R13) {
    dwg__Fail(DWG_ERR_NOT_BUILT, -1);
    return 0;
  }
  dwg__SaveWork w = {};
  dwg__Fail(DWG_ERR_WORK_RECORDS, -1);
  if (!(w.header = (dwg_HeaderRecord *)dwg_Alloc(sizeof *w.header)) ||
      !(w.entity = (dwg_EntityHeader *)dwg_Alloc(sizeof *w.entity)) ||
      !(w.data = (dwg_EntityData *)dwg_Alloc(sizeof *w.data)) ||
      !(w.record = (dwg_TableRecord *)dwg_Alloc(sizeof *w.record)) ||
      !(w.item = (dwg_XdataItem *)dwg_Alloc(sizeof *w.item))) {
    dwg__GiveBack(&w);
    return 0;
  }
  dwg__ClearError();
  dwg_Slot out = dwg_OpenOutput(path, version, dxf);
  if (!out) {
    dwg__GiveBack(&w);
    return 0;
  }
  dwg_GetHeader(slot, w.header);
  dwg_SetOutputVersion(out, version, w.header);
  ctx->version = version;
  /* The seed: the drawing's next handle, or with handles off the
  ** library's constant (no handle is written then). */
  w.header->handseed = w.header->handling ? ctx->next_handle : dwg_State->second_constant;
  int16_t done;
  if (version == DWG_VERSION_R13 && dxf) {
    dwg_ResetTableRefCaches(slot);
    dwg_BeginRefMaps(slot);
    done = dwg_WriteDxfR13(slot, out, w.header, w.entity, w.data, w.record, option1 != 0, option2,
                           option3 != 0);
    dwg_EndRefMaps(slot);
  } else if (version == DWG_VERSION_R13) {
    /* The release-13 form names its records by handle. */
    done = dwg_WriteDwgR13(slot, out, w.header, w.entity, w.data, w.record);
  } else {
    /* What the resolvers knew before may be stale; the places of this save
    ** are looked up through maps made once. */
    dwg_ResetTableRefCaches(slot);
    dwg_BeginRefMaps(slot);
    done = dxf ? dwg_WriteDxfOld(slot, out, option4, w.header, w.entity, w.data, w.record,
                                 option1 != 0, option2, option3 != 0)
               : dwg_WriteDwgOld(slot, out, w.header, w.entity, w.data, w.record, w.item);
    dwg_EndRefMaps(slot);
  }
  dwg__GiveBack(&w);
  dwg_SetProgress(100);
  /* A writer that succeeded has closed its output; after a failure the
  ** slot is closed here and the temporary removed. */
  if (!done) dwg_CloseOutput(out, 0);
  return done;
}

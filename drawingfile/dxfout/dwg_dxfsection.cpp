/*
** dwg_dxfsection.cpp -- the frames of a DXF file: section heads and ends,
** table ends, the end of the file (which closes the output slot and, when
** every group and the close succeeded, puts the file in place), and
** handles written as hexadecimal text.
*/
#include "drawingfile/dxfout/dwg_dxfout_int.h"

int16_t dwg_DxfBeginSection(dwg_Slot out, int which)
{
  return dwg_DxfWriteGroup(out, 0, dwg__DxfFrameNames[DWG__DXF_SECTION]) &&
         dwg_DxfWriteGroup(out, 2, dwg__DxfFrameNames[which]);
}

int16_t dwg_DxfBeginTables(dwg_Slot out) { return dwg_DxfBeginSection(out, DWG__DXF_TABLES); }
int16_t dwg_DxfBeginClasses(dwg_Slot out) { return dwg_DxfBeginSection(out, DWG__DXF_CLASSES); }
int16_t dwg_DxfBeginObjects(dwg_Slot out) { return dwg_DxfBeginSection(out, DWG__DXF_OBJECTS); }

int16_t dwg_DxfBeginBlocks(dwg_Slot out)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!o) return 0;
  o->in_blocks = 1;
  o->counters[DWG__DXF_BLOCK_COUNT] = 0;
  return dwg_DxfBeginSection(out, DWG__DXF_BLOCKS);
}

int16_t dwg_DxfBeginEntities(dwg_Slot out)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!o) return 0;
  o->in_blocks = 0;
  int16_t ok = dwg_DxfBeginSection(out, DWG__DXF_ENTITIES);
  long at = ok ? ftell(dwg__DxfOut(out)) : -1;
  o->entities_start = at < 0 ? 0 : (uint32_t)at;
  return ok;
}

int16_t dwg_DxfEndTable(dwg_Slot out)
{
  return dwg_DxfWriteGroup(out, 0, dwg__DxfFrameNames[DWG__DXF_ENDTAB]);
}

int16_t dwg_DxfEndSection(dwg_Slot out) { return dwg_DxfWriteGroup(out, 0, dwg__DxfEndSection); }

int16_t dwg_DxfEndFile(dwg_Slot out)
{
  int16_t ok = dwg_DxfEndSection(out) && dwg_DxfWriteGroup(out, 0, dwg__DxfFrameNames[DWG__DXF_EOF]);
  if (!ok) {
    long at = dwg__DxfOut(out) ? ftell(dwg__DxfOut(out)) : -1;
    dwg__Fail(DWG_ERR_WRITE, at);
  }
  /* The slot is freed either way; the file is put in place only whole. */
  int16_t closed = dwg_CloseOutput(out, ok);
  return ok && closed;
}

int16_t dwg_DxfWriteHandleGroup(dwg_Slot out, int16_t code, const dwg_Handle *handle)
{
  char hex[DWG_HEX_SIZE];
  dwg_HandleToHex(handle, hex);
  return dwg_DxfWriteGroup(out, code, hex);
}

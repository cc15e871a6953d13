/*
** dwg_dxfblock.cpp -- block names of a DXF file: the BLOCKS section's data
** and, one BLOCK entity after another, each block's name and handle.
*/
#include <cstring>

#include "drawingfile/dxfin/dwg_dxfin_int.h"

int16_t dwg__SeekBlockData(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_FileEntry *f = dwg__DxfFile(slot);
  if (!f) return 0;
  return dwg_FileSeek(f, ctx->block_data, 0) == 0;
}

int16_t dwg__ReadBlockName(dwg_Slot slot, dwg_BlockRecord *record)
{
  memset(record->name, 0, sizeof record->name);
  record->handle = dwg_Handle{};
  if (!dwg_State || !dwg__DxfFile(slot)) return 0;
  dwg__DxfNoticeReset();
  const char *block = dwg__EntityNames[DWG_BLOCK - 1];
  /* On to the next BLOCK; the section's end, or the file's, ends the walk. */
  for (;;) {
    dwg_DxfReadGroup(slot);
    if (dwg__DxfAtEnd(slot)) return 0;
    if (dwg_State->group.code != 0) continue;
    if (strcmp(dwg_DxfText(), block) == 0) break;
    if (strcmp(dwg_DxfText(), dwg__DxfEndSection) == 0) return 0;
  }
  for (;;) {
    int32_t at = dwg__DxfTell(slot);
    dwg_DxfReadGroup(slot);
    if (dwg__DxfAtEnd(slot)) {
      dwg__Fail(DWG_ERR_DAMAGED, at);
      return 0;
    }
    uint16_t c = dwg_State->group.code;
    if (c == 0) {
      dwg__DxfSeek(slot, at);
      return 1;
    }
    if (c == 2) dwg__DxfCopyField(record->name, DWG_NAME_SIZE, dwg_DxfText());
    if (c == 5) record->handle = dwg__DxfGroupHandle();
  }
}

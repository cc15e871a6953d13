/*
** dwg_classread.cpp -- the class records of a release-13 file: the
** classes section read whole into work buffer 4 and its records read one
** after another with the bit reader until its data are used up.
*/
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__SENTINEL 16
#define DWG__SECTION_FRAME (DWG__SENTINEL + 4 + 2 + DWG__SENTINEL)

int16_t dwg_BeginClasses(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State) return 0;
  if (ctx->version < DWG_VERSION_R13) return 1;
  dwg_ReadState *rs = &ctx->read;
  dwg_FileEntry *f = ctx->file;
  int64_t seeker = rs->locators[1][0], size = rs->locators[1][1];
  if (size < DWG__SECTION_FRAME) {
    dwg__Fail(DWG_ERR_DAMAGED, 39);
    return 0;
  }
  int32_t at = (int32_t)seeker + DWG__SENTINEL;
  dwg_FileSeek(f, at, 0);
  uint32_t s = (uint32_t)dwg__FileRawLong(slot);
  if (f->eof || (uint64_t)s + 2 > DWG_WORK_LARGE || (uint64_t)s + DWG__SECTION_FRAME > (uint64_t)size ||
      (int64_t)at + 4 + s + 2 > f->length) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  dwg_FileRead(dwg_State->work4, 1, (int32_t)s + 2, f);
  if (f->eof) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  rs->classes_length = s;
  dwg__CheckSection(ctx, dwg_State->work4, s, DWG_NOTICE_CHECK_CLASSES, at);
  dwg__BitsOverBuffer(slot, dwg_State->work4, s, (uint32_t)at + 4);
  return 1;
}

int16_t dwg_ReadClass(dwg_Slot slot, dwg_ClassRecord *record)
{
  memset(record, 0, sizeof *record);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State || ctx->version < DWG_VERSION_R13) return 0;
  dwg_ReadState *rs = &ctx->read;
  dwg_BitState *b = &ctx->bits;
  /* The cursor must still stand in the classes section. */
  if (dwg_State->bits != b || b->data != dwg_State->work4 || b->object_size != rs->classes_length || b->failed)
    return 0;
  uint32_t s = rs->classes_length;
  if (s < 2 || dwg__BitsAt(b) / 8 > s - 2) return 0;
  /* A name cut to its field is told at the class's own byte. */
  rs->class_at = b->data_offset + (uint32_t)(dwg__BitsAt(b) / 8);
  record->number = (int16_t)dwg_BitsReadShort();
  record->proxy_flags = (int16_t)dwg_BitsReadShort();
  dwg__ReadTextCut(record->app_name, sizeof record->app_name);
  dwg__ReadTextCut(record->class_name, sizeof record->class_name);
  dwg__ReadTextCut(record->dxf_name, sizeof record->dxf_name);
  record->was_proxy = dwg_BitsReadBit();
  record->item_class_id = (int16_t)dwg_BitsReadShort();
  rs->class_at = 0;
  return !b->failed;
}

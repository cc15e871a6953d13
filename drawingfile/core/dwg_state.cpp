/*
** dwg_state.cpp -- the library state: start-up and shutdown, the error
** code and offset, the version marks, the names and the hook setters.
*/
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "drawingfile/core/dwg_int.h"

// Holds the one global state the library runs on and the error values its calls leave behind.
// dwg_Init builds the state in steps (state block, side-record table, page cache, work buffers,
// code pages) and undoes the finished ones when a later one fails; dwg_Term takes the same things
// down. dwg_State is null before the start and after the end, so the setters and error functions
// test it and can be called then too. The version functions only search the mark and release
// tables and need no start-up.
int32_t dwg_ErrorCode = 0;
int64_t dwg_ErrorOffset = -1;
int32_t dwg_ErrorSystem = 0;
dwg_GlobalState *dwg_State = nullptr;
dwg_DrawingContext *dwg_Slots[DWG_SLOTS];
dwg_SideRecord **dwg_SideRecords = nullptr;

/* Set before start-up; dwg_Init copies them into the state. */
extern dwg_SourceOpenHook dwg__sourceOpen;
extern dwg_SourceReadByteHook dwg__sourceReadByte;
extern dwg_SourceReadBlockHook dwg__sourceReadBlock;
extern dwg_SourceCloseHook dwg__sourceClose;

void dwg__Fail(int32_t code, int64_t offset)
{
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  dwg_ErrorSystem = 0;
  // An older detail text must not stay beside a new code. Before start-up there is no state to
  // hold one.
  if (dwg_State) dwg_State->fail_detail[0] = '\0';
}

void dwg__FailDetail(int32_t code, int64_t offset, const char *format, ...)
{
  // Comes first because dwg__Fail empties fail_detail; the text written below would otherwise be
  // lost.
  dwg__Fail(code, offset);
  if (!dwg_State) return;
  va_list a;
  va_start(a, format);
  vsnprintf(dwg_State->fail_detail, sizeof dwg_State->fail_detail, format, a);
  va_end(a);
}

void dwg__FailSystem(int32_t code, int64_t offset)
{
  // errno is saved before anything else runs, and stored only after dwg__Fail, which sets
  // dwg_ErrorSystem to 0.
  int err = errno;
  dwg__Fail(code, offset);
  dwg_ErrorSystem = err;
}

void dwg__ClearError(void) { dwg__Fail(0, -1); }

dwg_DrawingContext *dwg_Context(dwg_Slot slot)
{
  // Slot 0 is never valid: slots run from 1 to DWG_SLOTS - 1, though the array has an entry 0.
  if (slot < 1 || slot >= DWG_SLOTS) return nullptr;
  return dwg_Slots[slot];
}

static void dwg__CopyText(char *field, size_t size, const char *text)
{
  // Text longer than size - 1 bytes is cut to leave room for the NUL, and null gives an empty
  // field. size must be at least 1, or size - 1 wraps round.
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) memcpy(field, text, n);
  field[n] = '\0';
}

/* Gives back the four work buffers, those that were taken. */
static void dwg__FreeWorkBuffers(dwg_GlobalState *s)
{
  uint8_t **buffers[4] = {&s->work2, &s->work1, &s->work4, &s->work3};
  for (uint8_t **b : buffers) {
    dwg_Free(*b);
    *b = nullptr;
  }
}

/* Takes the work buffers in the order 3, 4, 1, 2, each step leaving its
** error code; 1, or 0 with the buffers taken so far given back. */
static int16_t dwg__TakeWorkBuffers(dwg_GlobalState *s)
{
  struct { uint8_t **field; uint32_t size; int32_t code; } steps[4] = {
      {&s->work3, DWG_OBJECT_BUFFER, DWG_ERR_WORK3},
      {&s->work4, DWG_WORK_LARGE, DWG_ERR_WORK4},
      {&s->work1, DWG_WORK_SMALL, DWG_ERR_WORK1},
      {&s->work2, DWG_WORK_SMALL, DWG_ERR_WORK2},
  };
  for (auto &step : steps) {
    dwg_ErrorCode = step.code;
    *step.field = (uint8_t *)dwg_Alloc(step.size);
    // Buffers of later steps still hold the null of the zero-filled state, and dwg_Free accepts
    // null, so freeing all four works here.
    if (!*step.field) {
      dwg__FreeWorkBuffers(s);
      return 0;
    }
  }
  return 1;
}

/* Gives back the state and the side-record table after a failed step. */
static int16_t dwg__AbandonStart(dwg_SideRecord ***side_table_out)
{
  dwg_Free(dwg_SideRecords);
  dwg_SideRecords = nullptr;
  if (side_table_out) *side_table_out = nullptr;
  dwg_Free(dwg_State);
  dwg_State = nullptr;
  return 0;
}

int16_t dwg_Init(int16_t page_count, int16_t page_size, int16_t output_buffer_size,
                 int16_t unused1, int16_t unused2, dwg_SideRecord ***side_table_out,
                 const char *codepage_name, int16_t codepage_mode)
{
  (void)unused1;
  (void)unused2;
  dwg_ErrorOffset = -1;
  if (dwg_State) {
    dwg_ErrorCode = DWG_ERR_CACHE_START;
    return 0;
  }
  // The code is set before the step is tried, here and below, so a failing step can simply return
  // 0.
  dwg_ErrorCode = DWG_ERR_MEMORY;
  dwg_GlobalState *s = (dwg_GlobalState *)dwg_Alloc(sizeof(dwg_GlobalState));
  if (!s) return 0;
  dwg_State = s;
  s->source_open = dwg__sourceOpen;
  s->source_read_byte = dwg__sourceReadByte;
  s->source_read_block = dwg__sourceReadBlock;
  s->source_close = dwg__sourceClose;
  s->find_file = dwg_FindFileDefault;

  dwg_DxfNumberFormat *f = &s->dxf_number;
  f->keep_negative_zero = 0;
  f->zero_threshold = 5e-7;
  f->angle_tolerance = 8.726646e-9;
  f->digits = 6;
  dwg__CopyText(f->fixed_format, sizeof f->fixed_format, "%.6f");
  dwg__CopyText(f->exponent_format, sizeof f->exponent_format, "%.6E");
  dwg__CopyText(f->integer_format, sizeof f->integer_format, "%6d");
  f->large_threshold = 1000000.0;
  f->force_z = 0;
  for (int i = 0; i < DWG_SLOTS; i++) dwg_Slots[i] = nullptr;

  dwg_ErrorCode = DWG_ERR_MEMORY;
  dwg_SideRecords = (dwg_SideRecord **)dwg_Alloc(DWG_SLOTS * sizeof(dwg_SideRecord *));
  if (!dwg_SideRecords) return dwg__AbandonStart(side_table_out);
  if (side_table_out) *side_table_out = dwg_SideRecords;

  dwg_ErrorCode = DWG_ERR_CACHE_START;
  if (!dwg_CacheInit(page_count, page_size)) return dwg__AbandonStart(side_table_out);
  if (!dwg__TakeWorkBuffers(s)) {
    // The cache is up by now and dwg__AbandonStart does not end it, so that has to be done here.
    dwg_CacheTerm();
    return dwg__AbandonStart(side_table_out);
  }
  s->output_buffer_size = output_buffer_size;
  if ((codepage_name || codepage_mode) && !dwg_LoadCodePages(codepage_name, codepage_mode)) {
    // Kept across the clean-up calls, so that the caller sees the code of the failed load whatever
    // they set.
    int32_t code = dwg_ErrorCode;
    dwg__FreeWorkBuffers(s);
    dwg_CacheTerm();
    dwg__AbandonStart(side_table_out);
    dwg_ErrorCode = code;
    return 0;
  }
  // Needed on success too: the last work buffer step left DWG_ERR_WORK2 in dwg_ErrorCode.
  dwg__ClearError();
  s->no_reference = dwg_Handle{};
  s->second_constant = dwg_Handle{};
  s->handle_seed = s->second_constant;
  dwg__CopyText(s->name1, sizeof s->name1, "DWG");
  dwg__CopyText(s->name2, sizeof s->name2, "Kavro drawing-file library");
  return 1;
}

void dwg_Term(void)
{
  dwg_GlobalState *s = dwg_State;
  if (!s) return;
  if (s->codepages.loaded) dwg_FreeCodePages();
  dwg_Free(dwg_SideRecords);
  dwg_SideRecords = nullptr;
  dwg__FreeWorkBuffers(s);
  dwg_CacheTerm();
  dwg_Free(s->refs);
  dwg_Free(s->pack);
  dwg_Free(s);
  dwg_State = nullptr;
}

int16_t dwg_VersionIndex(const char *mark)
{
  if (!mark) return -1;
  for (int16_t i = 0; i < DWG_VERSIONS; i++)
    if (strcmp(mark, dwg__VersionMarks[i]) == 0) return i;
  return -1;
}

const char *dwg_VersionMark(int16_t code)
{
  return code >= 0 && code < DWG_VERSIONS ? dwg__VersionMarks[code] : nullptr;
}

const char *dwg_ReleaseOfMark(const char *mark, int16_t *order)
{
  *order = 0;
  if (!mark) return nullptr;
  int first = -1, last = -1, at = -1;
  for (int i = 0; i < DWG__RELEASES; i++) {
    // The mark only has to begin with a table entry, and if several entries fit, the last one
    // wins. first and last become the rows of the first and last marks in dwg__VersionMarks.
    if (strncmp(mark, dwg__Releases[i].mark, strlen(dwg__Releases[i].mark)) == 0) at = i;
    if (strcmp(dwg__Releases[i].mark, dwg__VersionMarks[0]) == 0) first = i;
    if (strcmp(dwg__Releases[i].mark, dwg__VersionMarks[DWG_VERSIONS - 1]) == 0) last = i;
  }
  // The order comes from row positions: with first = 3 and last = 9, row 2 gives -1, row 5 gives 0
  // and row 10 gives 1.
  if (at >= 0) {
    *order = at < first ? -1 : at > last ? 1 : 0;
    return dwg__Releases[at].release;
  }
  /* A mark of the AC10nn form the table lacks: its number places it. */
  if (strncmp(mark, dwg__DwgMark, 4) == 0 && strlen(mark) == 6 && isdigit((unsigned char)mark[4]) &&
      isdigit((unsigned char)mark[5]))
    *order = strcmp(mark, dwg__VersionMarks[0]) < 0                  ? -1
             : strcmp(mark, dwg__VersionMarks[DWG_VERSIONS - 1]) > 0 ? 1
                                                                     : 0;
  // There is no release name to give, but *order can still tell the caller on which side of the
  // supported range the mark lies.
  return nullptr;
}

int16_t dwg_SetOutputBufferSize(int16_t size)
{
  if (dwg_State) dwg_State->output_buffer_size = size;
  return 1;
}

void dwg_SetNames(const char *name1, const char *name2)
{
  if (!dwg_State) return;
  // Longer names are cut to the field and null empties it; a later dwg_Init puts its own names
  // back.
  dwg__CopyText(dwg_State->name1, sizeof dwg_State->name1, name1);
  dwg__CopyText(dwg_State->name2, sizeof dwg_State->name2, name2);
}

/* The state's hook setters; each does nothing before start-up. */
#define DWG__SETTER(name, type, field) \
  void name(type hook)                 \
  {                                    \
    if (dwg_State) dwg_State->field = hook; \
  }
// dwg_Init takes a fresh state, so hooks set here are gone after dwg_Term and must be set again
// after the next start.
DWG__SETTER(dwg_SetFindFileHook, dwg_FindFileHook, find_file)
DWG__SETTER(dwg_SetNoticeHook, dwg_NoticeHook, notice)
DWG__SETTER(dwg_SetSpareHook, dwg_SpareHook, spare)
DWG__SETTER(dwg_SetReadProgressHook, dwg_ProgressHook, read_progress)
DWG__SETTER(dwg_SetProgressHook, dwg_ProgressHook, write_progress)
DWG__SETTER(dwg_SetEntityReadHook, dwg_EntityReadHook, entity_read)

/* The page-wait hook lives in the state and in the page cache, which calls
** it while it waits for a page. */
void dwg_SetPageWaitHook(dwg_PageWaitHook hook)
{
  if (dwg_State) dwg_State->page_wait = hook;
  // Passed on even without a state, so the cache can get this hook before start-up.
  dwg__CacheSetWaitHook(hook);
}

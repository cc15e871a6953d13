/*
** dwg_codepage.cpp -- the code-page tables: loaded at start-up from a
** table file through the page cache or through the host's data-source
** hooks, and the conversions between a page's codes and the common codes.
**
** The data are scrambled byte by byte (XOR 0xAA) behind a plain header
** text that ends in 'B' and a NUL.  A table file that ends early is
** damaged data (183); the hooks cannot tell an end, so through them the
** data are taken as the host gives them.
*/
#include <cstring>

#include "drawingfile/core/dwg_int.h"

#define DWG__SCRAMBLE 0xAA
#define DWG__INDEX1 100
#define DWG__DATA1 4229
#define DWG__INDEX2 108
#define DWG__DATA2 4576
#define DWG__HEADER_MAX 256         /* most bytes of the header text */
#define DWG__HOOK_PIECE 16384       /* most bytes of one read-block call */

/* Where the data come from while they are loaded. */
typedef struct dwg__Source {
  int16_t mode;                     /* 0: the table file */
  dwg_FileEntry *file;
  int16_t ended;                    /* the table file ended early */
} dwg__Source;

static int16_t dwg__SourceOpen(dwg__Source *src, const char *name)
{
  dwg_GlobalState *s = dwg_State;
  if (src->mode == 0) {
    src->file = name ? dwg_FileOpen(name, "rb") : nullptr;
    return src->file != nullptr;
  }
  if (!s->source_open || !s->source_read_byte || !s->source_read_block) return 0;
  return s->source_open() != 0;
}

static void dwg__SourceClose(dwg__Source *src)
{
  if (src->mode == 0)
    dwg_FileClose(src->file);
  else if (dwg_State->source_close)
    dwg_State->source_close();
}

static uint8_t dwg__SourceByte(dwg__Source *src)
{
  if (src->mode != 0) return dwg_State->source_read_byte();
  int32_t c = dwg_FileGetc(src->file);
  if (src->file->eof) src->ended = 1;
  return (uint8_t)c;
}

/* n scrambled bytes into out, unscrambled; 0 once the file ended. */
static int16_t dwg__SourceBlock(dwg__Source *src, void *out, uint32_t n)
{
  uint8_t *p = (uint8_t *)out;
  if (src->mode == 0) {
    dwg_FileRead(p, 1, (int32_t)n, src->file);
    if (src->file->eof) src->ended = 1;
  } else {
    for (uint32_t done = 0; done < n;) {
      uint32_t piece = n - done < DWG__HOOK_PIECE ? n - done : DWG__HOOK_PIECE;
      dwg_State->source_read_block(p + done, (int16_t)piece);
      done += piece;
    }
  }
  for (uint32_t i = 0; i < n; i++) p[i] ^= DWG__SCRAMBLE;
  return !src->ended;
}

static uint16_t dwg__SourceU16(dwg__Source *src)
{
  uint8_t b[2];
  dwg__SourceBlock(src, b, 2);
  return (uint16_t)(b[0] | b[1] << 8);
}

static uint32_t dwg__SourceU32(dwg__Source *src)
{
  uint8_t b[4];
  dwg__SourceBlock(src, b, 4);
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

/* 256 or n little-endian 16-bit values into out. */
static void dwg__SourceU16s(dwg__Source *src, uint16_t *out, uint32_t n)
{
  uint8_t *raw = (uint8_t *)out;
  dwg__SourceBlock(src, raw, 2 * n);
  for (uint32_t i = 0; i < n; i++) out[i] = (uint16_t)(raw[2 * i] | raw[2 * i + 1] << 8);
}

static void dwg__ReadIndex(dwg__Source *src, dwg_CodePageIndex *index, int n)
{
  for (int i = 0; i < n; i++) {
    index[i].key = dwg__SourceU16(src);
    index[i].value = dwg__SourceU32(src);
  }
}

/* The plain header text: bytes up to the first NUL, the last of them 'B'. */
static int16_t dwg__ReadHeaderText(dwg__Source *src)
{
  uint8_t last = 0;
  for (int i = 0; i <= DWG__HEADER_MAX; i++) {
    uint8_t c = dwg__SourceByte(src);
    if (src->ended) return 0;
    if (c == 0) return last == 'B';
    last = c;
  }
  return 0;
}

void dwg_FreeCodePages(void)
{
  if (!dwg_State) return;
  dwg_CodePageSet *cp = &dwg_State->codepages;
  dwg_Free(cp->data2);
  dwg_Free(cp->data1);
  dwg_Free(cp->index2);
  dwg_Free(cp->index1);
  for (int i = 0; i < cp->page_count; i++) {
    if (cp->single) dwg_Free(cp->single[i]);
    if (cp->keys) dwg_Free(cp->keys[i]);
    if (cp->values) dwg_Free(cp->values[i]);
  }
  dwg_Free(cp->single);
  dwg_Free(cp->keys);
  dwg_Free(cp->values);
  memset(cp, 0, sizeof *cp);
}

/* The three per-page pointer arrays and each page's tables, sized from
** the page heads that this reads: 1, or 0 with the error set. */
static int16_t dwg__ReadPageHeads(dwg__Source *src, dwg_CodePageSet *cp)
{
  uint16_t count = dwg__SourceU16(src);
  if (src->ended || count > DWG_CODEPAGE_TABLES) {
    dwg_ErrorCode = DWG_ERR_CODEPAGE_DATA;
    return 0;
  }
  dwg_ErrorCode = DWG_ERR_CODEPAGE_OPEN;
  cp->single = (uint16_t **)dwg_Alloc(count * sizeof(uint16_t *));
  cp->keys = (uint16_t **)dwg_Alloc(count * sizeof(uint16_t *));
  cp->values = (uint16_t **)dwg_Alloc(count * sizeof(uint16_t *));
  if (!cp->single || !cp->keys || !cp->values) return 0;
  cp->page_count = count;
  for (int i = 0; i < count; i++) {
    dwg__SourceU32(src);
    cp->page_value[i] = dwg__SourceU16(src);
    uint16_t n = dwg__SourceU16(src);
    if (src->ended) {
      dwg_ErrorCode = DWG_ERR_CODEPAGE_DATA;
      return 0;
    }
    cp->pair_count[i] = n;
    cp->single[i] = (uint16_t *)dwg_Alloc(256 * sizeof(uint16_t));
    if (!cp->single[i]) return 0;
    if (n) {
      cp->keys[i] = (uint16_t *)dwg_Alloc(n * sizeof(uint16_t));
      cp->values[i] = (uint16_t *)dwg_Alloc(n * sizeof(uint16_t));
      if (!cp->keys[i] || !cp->values[i]) return 0;
    }
  }
  return 1;
}

/* Everything behind the header text: 1, or 0 with the error set. */
static int16_t dwg__ReadTables(dwg__Source *src, dwg_CodePageSet *cp)
{
  dwg__SourceU32(src);
  dwg__ReadIndex(src, cp->index1, DWG__INDEX1);
  dwg__SourceBlock(src, cp->data1, DWG__DATA1);
  dwg__ReadIndex(src, cp->index2, DWG__INDEX2);
  dwg__SourceBlock(src, cp->data2, DWG__DATA2);
  if (!dwg__ReadPageHeads(src, cp)) return 0;
  for (int i = 0; i < cp->page_count; i++) {
    dwg__SourceU16s(src, cp->single[i], 256);
    if (cp->pair_count[i]) {
      dwg__SourceU16s(src, cp->keys[i], cp->pair_count[i]);
      dwg__SourceU16s(src, cp->values[i], cp->pair_count[i]);
    }
  }
  if (src->ended) {
    dwg_ErrorCode = DWG_ERR_CODEPAGE_DATA;
    return 0;
  }
  return 1;
}

int16_t dwg_LoadCodePages(const char *name, int16_t mode)
{
  dwg_ErrorCode = DWG_ERR_CODEPAGE_OPEN;
  if (!dwg_State) return 0;
  dwg_CodePageSet *cp = &dwg_State->codepages;
  dwg_FreeCodePages();
  dwg__Source src = {mode, nullptr, 0};
  if (!dwg__SourceOpen(&src, name)) return 0;
  cp->index1 = (dwg_CodePageIndex *)dwg_Alloc(DWG__INDEX1 * sizeof(dwg_CodePageIndex));
  cp->data1 = (uint8_t *)dwg_Alloc(DWG__DATA1);
  cp->index2 = (dwg_CodePageIndex *)dwg_Alloc(DWG__INDEX2 * sizeof(dwg_CodePageIndex));
  cp->data2 = (uint8_t *)dwg_Alloc(DWG__DATA2);
  int16_t ok = cp->index1 && cp->data1 && cp->index2 && cp->data2;
  if (ok && !dwg__ReadHeaderText(&src)) {
    dwg_ErrorCode = DWG_ERR_CODEPAGE_DATA;
    ok = 0;
  }
  if (ok) {
    dwg_ErrorCode = 0;
    ok = dwg__ReadTables(&src, cp);
  }
  dwg__SourceClose(&src);
  if (!ok) {
    int32_t code = dwg_ErrorCode;
    dwg_FreeCodePages();
    dwg_ErrorCode = code;
    return 0;
  }
  cp->loaded = 1;
  dwg_ErrorCode = 0;
  return 1;
}

/* The table index of a page number with a loaded table, else -1. */
static int dwg__Table(int16_t page)
{
  if (!dwg_State || !dwg_State->codepages.loaded || page < 2) return -1;
  return page - 2 < dwg_State->codepages.page_count ? page - 2 : -1;
}

int16_t dwg_CodeToCommon(int16_t page, uint16_t code, uint16_t *out)
{
  int t = dwg__Table(page);
  if (t < 0) return 0;
  dwg_CodePageSet *cp = &dwg_State->codepages;
  if (code < 256) {
    *out = cp->single[t][code];
    return 1;
  }
  for (uint32_t i = 0; i < cp->pair_count[t]; i++)
    if (cp->keys[t][i] == code) {
      *out = cp->values[t][i];
      return 1;
    }
  return 0;
}

int16_t dwg_CommonToCode(uint16_t common, int16_t page, uint16_t *out)
{
  int t = dwg__Table(page);
  if (t < 0) return 0;
  dwg_CodePageSet *cp = &dwg_State->codepages;
  for (uint16_t i = 0; i < 256; i++)
    if (cp->single[t][i] == common) {
      *out = i;
      return 1;
    }
  for (uint32_t i = 0; i < cp->pair_count[t]; i++)
    if (cp->values[t][i] == common) {
      *out = cp->keys[t][i];
      return 1;
    }
  return 0;
}

int16_t dwg_CodePageNumber(const char *name, uint16_t *out)
{
  if (!name) return 0;
  for (uint16_t i = 0; i < DWG_CODEPAGES; i++)
    if (strcmp(name, dwg__CodePageNames[i]) == 0) {
      *out = i;
      return 1;
    }
  return 0;
}

int16_t dwg_CodePageName(int16_t number, char *out)
{
  if (number < 0 || number >= DWG_CODEPAGES) return 0;
  strcpy(out, dwg__CodePageNames[number]);
  return 1;
}

int16_t dwg_CodePageCount(void) { return DWG_CODEPAGES; }

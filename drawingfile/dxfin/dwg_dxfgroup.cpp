/*
** dwg_dxfgroup.cpp -- the DXF group reader: one group code and its value
** from the drawing's page-cached file, ASCII or binary, into the current
** group of the library state; caret escapes, points and runs of binary
** chunks.
**
** Nothing here trusts the file: every text and line is bounded by work
** buffer 4, a chunk's length byte can ask for at most 255 bytes, and a
** handle of more than 16 digits is refused rather than cut.
*/
#include <climits>
#include <cstdlib>
#include <cstring>

#include "drawingfile/dxfin/dwg_dxfin_int.h"

int dwg__DxfValueKind(uint16_t code)
{
  if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239) ||
      (code >= 1010 && code <= 1059))
    return DWG__DXF_V_REAL;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 1060 && code <= 1070))
    return DWG__DXF_V_SHORT;
  if ((code >= 90 && code <= 99) || code == 1071) return DWG__DXF_V_LONG;
  if (code == 5 || code == 105 || (code >= 320 && code <= 369) || code == 1005) return DWG__DXF_V_HANDLE;
  if (code == 310) return DWG__DXF_V_CHUNK;
  if (code == 1004) return DWG__DXF_V_XCHUNK;
  return DWG__DXF_V_TEXT;
}

dwg_FileEntry *dwg__DxfFile(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx && dwg_State ? ctx->file : nullptr;
}

int16_t dwg__DxfAtEnd(dwg_Slot slot)
{
  dwg_FileEntry *f = dwg__DxfFile(slot);
  return !f || f->eof;
}

int32_t dwg__DxfTell(dwg_Slot slot)
{
  dwg_FileEntry *f = dwg__DxfFile(slot);
  return f ? dwg_FileTell(f) : 0;
}

void dwg__DxfSeek(dwg_Slot slot, int32_t offset)
{
  dwg_FileEntry *f = dwg__DxfFile(slot);
  if (f) dwg_FileSeek(f, offset, 0);
}

int16_t dwg__DxfNextIs(dwg_Slot slot, uint16_t code)
{
  int32_t at = dwg__DxfTell(slot);
  dwg_DxfReadGroup(slot);
  if (!dwg__DxfAtEnd(slot) && dwg_State->group.code == code) return 1;
  dwg__DxfSeek(slot, at);
  return 0;
}

static uint32_t dwg__noticesGiven;

void dwg__DxfNoticeReset(void) { dwg__noticesGiven = 0; }

void dwg__DxfNotice(int16_t notice)
{
  uint32_t bit = 1u << ((notice - DWG_NOTICE_DXF_CUT) & 31);
  if (dwg__noticesGiven & bit) return;
  dwg__noticesGiven |= bit;
  if (dwg_State && dwg_State->notice) dwg_State->notice(notice);
}

void dwg__DxfCopyField(char *field, size_t size, const char *text)
{
  size_t n = strlen(text);
  if (n >= size) {
    n = size - 1;
    dwg__DxfNotice(DWG_NOTICE_DXF_CUT);
  }
  memcpy(field, text, n);
  field[n] = '\0';
}

dwg_Handle dwg__DxfGroupHandle(void)
{
  if (dwg_State->group.handle_refused) dwg__DxfNotice(DWG_NOTICE_DXF_HANDLE);
  return dwg_State->group.handle;
}

void dwg__DxfHexBytes(const char *text, std::string &out)
{
  size_t len = strlen(text), odd = len & 1;
  for (size_t i = 0; i < len + odd; i += 2) {
    int16_t high = i == 0 && odd ? 0 : dwg_HexDigitValue(text[i - odd]);
    out += (char)(high << 4 | dwg_HexDigitValue(text[i + 1 - odd]));
  }
}

dwg_StreamData *dwg__DxfStreamOf(const std::string &bytes)
{
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = block ? dwg_StreamOpenWrite(block) : nullptr;
  int16_t ok = s != nullptr;
  for (size_t at = 0; ok && at < bytes.size(); at += 16384) {
    size_t n = bytes.size() - at < 16384 ? bytes.size() - at : 16384;
    ok = dwg_StreamWrite(s, bytes.data() + at, (int16_t)n);
  }
  if (ok) ok = dwg_StreamCloseWrite(s);
  else if (s) dwg_StreamClose(s);
  if (!ok) {
    dwg_StreamDataFree(block);
    return nullptr;
  }
  return block;
}

void dwg__DxfPutReal(std::string &out, double value)
{
  uint64_t bits;
  memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; i++) out += (char)(bits >> (8 * i));
}

/* ---- Lines and values ------------------------------------------------------- */

void dwg__DxfReadLine(dwg_Slot slot)
{
  char *buffer = dwg_DxfText();
  buffer[0] = '\0';
  dwg_FileEntry *f = dwg__DxfFile(slot);
  if (!f) return;
  char *end = dwg_FileGets(buffer, DWG_WORK_LARGE, f);
  if (!end) {
    buffer[0] = '\0';
    return;
  }
  size_t n = (size_t)(end - buffer);
  if (n > 0 && buffer[n - 1] != '\r' && buffer[n - 1] != '\n' && !f->eof) {
    /* Longer than the buffer: the rest of the line is read past, so that
    ** the next line read is the next line of the file. */
    int16_t skipped = 0;
    for (;;) {
      int32_t c = dwg_FileGetc(f);
      if (f->eof) break;
      if (c == '\n') break;
      if (c == '\r') {
        int32_t next = dwg_FileGetc(f);
        if (f->eof)
          f->eof = 0;
        else if (next != '\n')
          dwg_FileUngetc(f, next);
        break;
      }
      skipped = 1;
    }
    if (skipped) dwg__DxfNotice(DWG_NOTICE_DXF_CUT);
  }
  for (char *p = buffer; *p; p++)
    if ((uint8_t)*p < 32) {
      *p = '\0';
      break;
    }
}

/* A decimal integer at the start of a text (blanks first, a sign): the
** value, limited to the long range; 0 when there are no digits. */
static long long dwg__DxfInteger(const char *text) { return strtoll(text, nullptr, 10); }

static void dwg__DxfSetHandle(const char *text)
{
  dwg_DxfGroup *g = &dwg_State->group;
  while (*text == ' ' || *text == '\t') text++;
  char digits[DWG_HEX_SIZE + 1];
  size_t n = 0;
  while (text[n] && text[n] != ' ' && text[n] != '\t') n++;
  g->handle = dwg_Handle{};
  g->handle_refused = n > 16;
  if (n > 16) return;
  memcpy(digits, text, n);
  digits[n] = '\0';
  dwg_HexToHandle(digits, &g->handle);
}

/* The value of the text for the code's kind (ASCII, and the handles of
** binary files). */
static void dwg__DxfConvert(int kind, const char *text)
{
  dwg_DxfGroup *g = &dwg_State->group;
  switch (kind) {
    case DWG__DXF_V_REAL:
      g->real = strtod(text, nullptr);
      break;
    case DWG__DXF_V_SHORT:
      g->value16 = (int16_t)dwg__DxfInteger(text);
      break;
    case DWG__DXF_V_LONG: {
      long long v = dwg__DxfInteger(text);
      g->value32 = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
      break;
    }
    case DWG__DXF_V_HANDLE:
      dwg__DxfSetHandle(text);
      break;
    default:
      break;
  }
}

static void dwg__DxfReadAscii(dwg_Slot slot)
{
  dwg_DxfGroup *g = &dwg_State->group;
  dwg__DxfReadLine(slot);
  g->code = (uint16_t)dwg__DxfInteger(dwg_DxfText());
  dwg__DxfReadLine(slot);
  dwg__DxfConvert(dwg__DxfValueKind(g->code), dwg_DxfText());
}

/* n bytes from the file, little-endian, as an unsigned value. */
static uint64_t dwg__DxfBinValue(dwg_FileEntry *f, int n)
{
  uint8_t b[8];
  dwg_FileRead(b, 1, n, f);
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | b[i];
  return v;
}

/* A NUL-terminated text into work buffer 4, cut to it (the rest read past). */
static void dwg__DxfBinText(dwg_FileEntry *f)
{
  char *buffer = dwg_DxfText();
  size_t n = 0;
  int16_t cut = 0;
  for (;;) {
    int32_t c = dwg_FileGetc(f);
    if (f->eof || c == 0) break;
    if (n + 1 < DWG_WORK_LARGE)
      buffer[n++] = (char)c;
    else
      cut = 1;
  }
  buffer[n] = '\0';
  if (cut) dwg__DxfNotice(DWG_NOTICE_DXF_CUT);
}

static void dwg__DxfReadBinary(dwg_Slot slot, dwg_FileEntry *f, dwg_VersionCode version)
{
  dwg_DxfGroup *g = &dwg_State->group;
  char *buffer = dwg_DxfText();
  buffer[0] = '\0';
  if (version < DWG_VERSION_R13) {
    g->code = (uint16_t)dwg_FileGetc(f);
    if (g->code == 255) g->code = (uint16_t)dwg__DxfBinValue(f, 2);
  } else {
    g->code = (uint16_t)dwg__DxfBinValue(f, 2);
  }
  (void)slot;
  int kind = dwg__DxfValueKind(g->code);
  switch (kind) {
    case DWG__DXF_V_REAL: {
      uint64_t bits = dwg__DxfBinValue(f, 8);
      memcpy(&g->real, &bits, 8);
      break;
    }
    case DWG__DXF_V_SHORT:
      g->value16 = (int16_t)(uint16_t)dwg__DxfBinValue(f, 2);
      break;
    case DWG__DXF_V_LONG:
      g->value32 = (int32_t)(uint32_t)dwg__DxfBinValue(f, 4);
      break;
    case DWG__DXF_V_CHUNK:
    case DWG__DXF_V_XCHUNK: {
      /* The length byte counts 0-255: every length it can hold is read. */
      int32_t n = dwg_FileGetc(f);
      uint8_t bytes[256];
      dwg_FileRead(bytes, 1, n, f);
      if (kind == DWG__DXF_V_CHUNK) {
        dwg_BytesToHex(bytes, (int16_t)n, buffer);
      } else {
        memcpy(buffer, bytes, (size_t)n);
        buffer[n] = '\0';
        g->chunk_length = (int16_t)n;
      }
      break;
    }
    case DWG__DXF_V_HANDLE:
      dwg__DxfBinText(f);
      dwg__DxfSetHandle(buffer);
      break;
    default:
      dwg__DxfBinText(f);
      break;
  }
}

void dwg_DxfReadGroup(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!dwg_State) return;
  dwg_FileEntry *f = dwg__DxfFile(slot);
  if (!f) {
    dwg_State->group.code = 0;
    dwg_DxfText()[0] = '\0';
    return;
  }
  do {
    if (ctx->file_kind == 1)
      dwg__DxfReadAscii(slot);
    else
      dwg__DxfReadBinary(slot, f, ctx->version);
  } while (dwg_State->group.code == 999 && !f->eof);
  if (f->eof && dwg_State->group.code != 999) {
    /* A value cut by the end of the file is no value. */
    if (ctx->file_kind != 1) dwg_DxfText()[0] = '\0';
  }
}

void dwg_DxfReadPoint3d(dwg_Slot slot, double point[3])
{
  for (int i = 0; i < 3; i++) {
    dwg_DxfReadGroup(slot);
    point[i] = dwg_State->group.real;
  }
}

int16_t dwg__DxfUnescapeField(char *destination, size_t size, const char *source)
{
  size_t i = 0, o = 0;
  int16_t whole = 1;
  while (source[i]) {
    uint8_t c = (uint8_t)source[i];
    char out;
    /* A caret at an odd place behind a byte of 128 or more is the second
    ** byte of a double-byte character; a last caret has nothing to join. */
    int second = (i & 1) && (uint8_t)source[i - 1] >= 128;
    if (c == '^' && !second && source[i + 1]) {
      uint8_t next = (uint8_t)source[i + 1];
      out = next == ' ' ? '^' : (char)(next - 64);
      i += 2;
    } else {
      out = (char)c;
      i++;
    }
    if (o + 1 < size)
      destination[o++] = out;
    else
      whole = 0;
  }
  destination[o] = '\0';
  return whole;
}

char *dwg_DxfUnescape(char *destination, const char *source)
{
  dwg__DxfUnescapeField(destination, SIZE_MAX, source);
  return destination + strlen(destination);
}

int16_t dwg_DxfReadChunks(dwg_Slot slot, dwg_StreamData **out)
{
  *out = nullptr;
  int32_t start = dwg__DxfTell(slot), at = start;
  std::string bytes;
  for (;;) {
    at = dwg__DxfTell(slot);
    dwg_DxfReadGroup(slot);
    if (dwg__DxfAtEnd(slot) || dwg_State->group.code != 310) break;
    dwg__DxfHexBytes(dwg_DxfText(), bytes);
  }
  dwg_StreamData *block = dwg__DxfStreamOf(bytes);
  if (!block) {
    dwg__DxfSeek(slot, start);
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  dwg__DxfSeek(slot, at);
  *out = block;
  return 1;
}

/*
** dwg_objitems.cpp -- the stream items of object records and some entity
** data: dictionary entries, multiline-style elements, handles and handle
** references, the group-coded items of other objects, multiline vertices,
** long multiline text and text lines.
** Every reader is bounded by its buffer: a value that does not fit is
** refused, never written past the buffer.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

// Moves fixed-layout records, handles, group-coded items and text between a dwg_Stream and memory.
// The fixed-size routines pass through two helpers that turn a null stream into an error code and
// a 0 result. A group-coded item starts with a two-byte code whose kind decides whether a fixed
// number of bytes or a stored length follows; reader and writer share that classification and the
// size table, so a change to either affects both directions. Position lives in the stream, so
// items have to be read in the order they were written.
static int16_t dwg__ReadPart(dwg_Stream *s, void *out, int16_t n)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  return dwg_StreamRead(s, out, n);
}

static int16_t dwg__WritePart(dwg_Stream *s, const void *bytes, int16_t n)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
    return 0;
  }
  return dwg_StreamWrite(s, bytes, n);
}

int16_t dwg_ReadDictionaryEntry(dwg_Stream *s, dwg_DictionaryEntry *entry)
{
  // The struct's memory layout is the stream layout, so adding or resizing a field changes how
  // many bytes are taken.
  return dwg__ReadPart(s, entry, sizeof *entry);
}

int16_t dwg_WriteDictionaryEntry(dwg_Stream *s, const dwg_DictionaryEntry *entry)
{
  return dwg__WritePart(s, entry, sizeof *entry);
}

int16_t dwg_ReadMlineStyleElement(dwg_Stream *s, dwg_MlineStyleElement *element)
{
  return dwg__ReadPart(s, element, sizeof *element);
}

int16_t dwg_ReadObjectHandle(dwg_Stream *s, dwg_Handle *handle)
{
  return dwg__ReadPart(s, handle, sizeof *handle);
}

int16_t dwg_ReadGroupHandle(dwg_Stream *s, dwg_Handle *handle) { return dwg_ReadObjectHandle(s, handle); }
int16_t dwg_ReadGroupHandle2(dwg_Stream *s, dwg_Handle *handle) { return dwg_ReadObjectHandle(s, handle); }
int16_t dwg_ReadDictionaryHandle(dwg_Stream *s, dwg_Handle *handle) { return dwg_ReadObjectHandle(s, handle); }
int16_t dwg_ReadReactorHandle(dwg_Stream *s, dwg_Handle *handle) { return dwg_ReadObjectHandle(s, handle); }

int16_t dwg_ReadHandleRef(dwg_Stream *s, dwg_HandleRef *ref)
{
  // Eight handle bytes and one code byte are read into a local array, so padding in dwg_HandleRef
  // does not count and ref stays untouched when the read returns 0.
  uint8_t bytes[9];
  int16_t done = dwg__ReadPart(s, bytes, sizeof bytes);
  if (done) {
    memcpy(&ref->handle, bytes, 8);
    ref->code = bytes[8];
  }
  return done;
}

int16_t dwg_WriteObjectHandle(dwg_Stream *s, const dwg_Handle *handle)
{
  return dwg__WritePart(s, handle, sizeof *handle);
}

int16_t dwg_WriteGroupHandle(dwg_Stream *s, const dwg_Handle *handle) { return dwg_WriteObjectHandle(s, handle); }
int16_t dwg_WriteGroupHandle2(dwg_Stream *s, const dwg_Handle *handle) { return dwg_WriteObjectHandle(s, handle); }

int16_t dwg_ReadMlineVertex(dwg_Stream *s, double vertex[3][3])
{
  // The parameter is really a pointer to rows, so sizeof vertex would give a pointer's size; the
  // nine doubles are spelled out.
  return dwg__ReadPart(s, vertex, 3 * 3 * sizeof(double));
}

int16_t dwg_WriteMlineVertex(dwg_Stream *s, const double vertex[3][3])
{
  return dwg__WritePart(s, vertex, 3 * 3 * sizeof(double));
}

/* ---- Group-coded items ------------------------------------------------------ */

enum { DWG__ITEM_BAD, DWG__ITEM_TEXT, DWG__ITEM_POINT, DWG__ITEM_REAL, DWG__ITEM_SHORT,
       // The order of these kinds matters, because dwg__ItemSize is indexed by them.
       DWG__ITEM_LONG, DWG__ITEM_BINARY, DWG__ITEM_HANDLE };

/* The value kind of a group code. */
static int dwg__ItemKind(int16_t code)
{
  if ((code >= 0 && code <= 9) || code == 102) return DWG__ITEM_TEXT;
  if (code >= 10 && code <= 19) return DWG__ITEM_POINT;
  if ((code >= 40 && code <= 59) || (code >= 140 && code <= 147)) return DWG__ITEM_REAL;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 175)) return DWG__ITEM_SHORT;
  if (code >= 90 && code <= 99) return DWG__ITEM_LONG;
  if (code >= 310 && code <= 319) return DWG__ITEM_BINARY;
  if (code >= 330 && code <= 369) return DWG__ITEM_HANDLE;
  return DWG__ITEM_BAD;
}

/* Fixed value sizes by kind (texts and binary items carry their own). */
static const int16_t dwg__ItemSize[] = {0, 0, 24, 8, 2, 4, 0, 8};

int16_t dwg_WriteObjectItem(dwg_Stream *s, const dwg_ObjectItem *item)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
    return 0;
  }
  // The kind is settled before anything is written, so a refused code leaves no stray bytes in the
  // stream.
  int kind = dwg__ItemKind(item->code);
  if (kind == DWG__ITEM_BAD) {
    dwg_ErrorCode = 166;
    return 0;
  }
  // The low byte goes first: code 330, hex 014A, is written as 4A 01.
  uint8_t code[2] = {(uint8_t)item->code, (uint8_t)((uint16_t)item->code >> 8)};
  if (!dwg_StreamWrite(s, code, 2)) return 0;
  if (kind == DWG__ITEM_TEXT) {
    // The search stops one short of the room, so the length stays below what dwg_ReadObjectItem
    // refuses, even if the text has no terminator.
    uint16_t n = (uint16_t)strnlen((const char *)item->value, sizeof item->value - 1);
    uint8_t head[3] = {(uint8_t)n, (uint8_t)(n >> 8), 0xC0};
    return dwg_StreamWrite(s, head, 3) && dwg_StreamWrite(s, item->value, (int16_t)n);
  }
  if (kind == DWG__ITEM_BINARY)
    return dwg_StreamWrite(s, &item->length, 1) && dwg_StreamWrite(s, item->value, item->length);
  return dwg_StreamWrite(s, item->value, dwg__ItemSize[kind]);
}

/* The stream's bytes not read yet. */
static int32_t dwg__Left(const dwg_Stream *s) { return dwg_StreamLength(s) - dwg_StreamTell(s); }

// Puts 165 in place of any code set earlier and returns 0, so callers can fail in one statement.
static int16_t dwg__ItemFails(void)
{
  dwg_ErrorCode = 165;
  return 0;
}

// Checks the bytes left before each read. A failure after the code was accepted leaves code and
// length already changed in item, and the bytes consumed are not put back.
int16_t dwg_ReadObjectItem(dwg_Stream *s, dwg_ObjectItem *item)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  uint8_t code[2];
  if (dwg__Left(s) < 2 || !dwg_StreamRead(s, code, 2)) return dwg__ItemFails();
  int16_t c = (int16_t)(code[0] | code[1] << 8);
  int kind = dwg__ItemKind(c);
  if (kind == DWG__ITEM_BAD) return dwg__ItemFails();
  item->code = c;
  // Only binary items set a length; for the other kinds it stays 0.
  item->length = 0;
  if (kind == DWG__ITEM_TEXT) {
    uint8_t head[3];
    if (dwg__Left(s) < 3 || !dwg_StreamRead(s, head, 3)) return dwg__ItemFails();
    uint16_t n = (uint16_t)(head[0] | head[1] << 8);
    // A length equal to the room is refused too, since the terminator needs value[n].
    if (n >= sizeof item->value || n > dwg__Left(s)) return dwg__ItemFails();
    if (n && !dwg_StreamRead(s, item->value, (int16_t)n)) return dwg__ItemFails();
    item->value[n] = 0;
    return 1;
  }
  if (kind == DWG__ITEM_BINARY) {
    uint8_t n;
    if (dwg__Left(s) < 1 || !dwg_StreamRead(s, &n, 1)) return dwg__ItemFails();
    static_assert(sizeof item->value > 255, "a binary item's length byte fits its room");
    if (n > dwg__Left(s)) return dwg__ItemFails();
    if (n && !dwg_StreamRead(s, item->value, n)) return dwg__ItemFails();
    item->length = n;
    return 1;
  }
  int16_t n = dwg__ItemSize[kind];
  if (n > dwg__Left(s) || !dwg_StreamRead(s, item->value, n)) return dwg__ItemFails();
  return 1;
}

/* ---- Texts ------------------------------------------------------------------ */

int16_t dwg_ReadMtextString(dwg_Stream *s, char *out)
{
  // Cleared before the stream check, so the caller gets an empty string even without a stream.
  out[0] = '\0';
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  int32_t n = dwg__Left(s);
  // One call takes at most 256 bytes, so out needs room for 257. With 600 bytes left, successive
  // calls give 256, 256 and 88, and the next returns 0.
  if (n > 256) n = 256;
  if (n <= 0 || !dwg_StreamRead(s, out, (int16_t)n)) return 0;
  out[n] = '\0';
  return 1;
}

int16_t dwg_ReadTextLine(dwg_Stream *s, char *buffer, uint32_t size)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  if (size == 0) return 0;
  buffer[0] = '\0';
  uint32_t n = 0;
  uint8_t c;
  // Failing on the very first byte means no line is left; an empty line still has its end byte and
  // returns 1.
  if (!dwg_StreamGetByte(s, &c)) return 0;
  for (;;) {
    if (c == '\r' || c == '\n') {
      /* A CR LF or LF CR pair ends one line; a second end byte of the
      ** same kind ends an empty line and is left for the next call. */
      uint8_t next, partner = c == '\r' ? '\n' : '\r';
      if (dwg_StreamGetByte(s, &next) && next != partner) dwg_StreamUngetByte(s, next);
      break;
    }
    // Excess characters are read but dropped, so the next call starts on a new line: with size 4,
    // "abcdef" gives "abc".
    if (n + 1 < size) buffer[n++] = (char)c;
    // A last line without an end byte still counts as a line.
    if (!dwg_StreamGetByte(s, &c)) break;
  }
  buffer[n] = '\0';
  return 1;
}

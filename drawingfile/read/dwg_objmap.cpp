/*
** dwg_objmap.cpp -- the object map of a release-13 file: its sections of
** handle and offset deltas read into one array of records in handle
** order, and the positioning of the file at the object of a handle.
**
** The array is searched by halving, so a lookup costs log n in any order;
** the next record is tried first, so reading objects in map order costs
** nothing more.
*/
#include <algorithm>
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__SECTION_MAX 2048
#define DWG__FIRST_ROOM 1024

void dwg_ObjectMapFree(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  dwg_ObjectMap *m = &ctx->map;
  dwg_Free(m->records);
  m->records = nullptr;
  dwg_Free(m->by_offset);
  m->by_offset = nullptr;
  m->count = m->room = m->current = 0;
  m->last_sought = dwg_Handle{};
}

/* Appends a record, growing the array: 1, or 0 (no memory). */
static int16_t dwg__MapAppend(dwg_ObjectMap *m, uint64_t handle, int32_t offset)
{
  if (m->count == m->room) {
    uint32_t room = m->room ? m->room * 2 : DWG__FIRST_ROOM;
    if (room > UINT32_MAX / sizeof(dwg_MapRecord) / 2) return 0;
    dwg_MapRecord *grown = (dwg_MapRecord *)dwg_Alloc(room * (uint32_t)sizeof(dwg_MapRecord));
    if (!grown) return 0;
    if (m->count) memcpy(grown, m->records, m->count * sizeof(dwg_MapRecord));
    dwg_Free(m->records);
    m->records = grown;
    m->room = room;
  }
  m->records[m->count].handle = dwg_HandleMake(handle);
  m->records[m->count].offset = offset;
  m->count++;
  return 1;
}

/* A modular char of at most max bytes within the section's *left bytes:
** the value into *out, 1; or 0 when it passes the section or max. */
static int16_t dwg__ModularChar(dwg_FileEntry *f, int32_t *left, int max, int is_signed,
                                uint64_t *out)
{
  uint64_t v = 0;
  for (int i = 0; i < max; i++) {
    if (*left <= 0) return 0;
    int32_t c = dwg_FileGetc(f);
    (*left)--;
    if (f->eof) return 0;
    if (c & 0x80) {
      v |= (uint64_t)(c & 0x7F) << (7 * i);
      continue;
    }
    if (is_signed) {
      v |= (uint64_t)(c & 0x3F) << (7 * i);
      *out = c & 0x40 ? (uint64_t)(-(int64_t)v) : v;
    } else {
      v |= (uint64_t)(c & 0x7F) << (7 * i);
      *out = v;
    }
    return 1;
  }
  return 0;
}

/* Reads one section at the file's position: 1 read, 2 the empty closing
** section, 0 damaged (205 and the offset set). */
static int16_t dwg__ReadSection(dwg_DrawingContext *ctx)
{
  dwg_FileEntry *f = ctx->file;
  dwg_ObjectMap *m = &ctx->map;
  int32_t at = dwg_FileTell(f);
  int32_t high = dwg_FileGetc(f), low = dwg_FileGetc(f);
  int32_t size = high << 8 | low;
  if (f->eof || size < 2 || size > DWG__SECTION_MAX) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  int32_t left = size - 2;
  uint64_t handle = 0;
  int64_t offset = 0;
  while (left > 0) {
    int32_t entry = dwg_FileTell(f);
    uint64_t dh, doff;
    if (!dwg__ModularChar(f, &left, 10, 0, &dh) || !dwg__ModularChar(f, &left, 5, 1, &doff)) {
      dwg__Fail(DWG_ERR_DAMAGED, entry);
      return 0;
    }
    handle += dh;
    offset += (int32_t)(uint32_t)doff;
    if (offset < 0 || offset >= m->map_offset) {
      dwg__Fail(DWG_ERR_DAMAGED, entry);
      return 0;
    }
    if (!dwg__MapAppend(m, handle, (int32_t)offset)) {
      dwg__Fail(DWG_ERR_MEMORY, entry);
      return 0;
    }
  }
  /* The check value, high byte first, from 0xC0C1 over the section with
  ** its size: one that disagrees is told, the section kept. */
  uint16_t stored = (uint16_t)(dwg_FileGetc(f) << 8);
  stored |= (uint16_t)dwg_FileGetc(f);
  int32_t end = dwg_FileTell(f);
  uint8_t bytes[DWG__SECTION_MAX];
  dwg_FileSeek(f, at, 0);
  dwg_FileRead(bytes, 1, size, f);
  if (!f->eof && dwg_Crc16(0xC0C1, bytes, (uint32_t)size) != stored)
    dwg__ReadNotice(ctx, DWG_NOTICE_CHECK_MAP, nullptr, at);
  dwg_FileSeek(f, end, 0);
  return size == 2 ? 2 : 1;
}

static bool dwg__RecordBefore(const dwg_MapRecord &a, const dwg_MapRecord &b)
{
  return dwg_HandleCompare(&a.handle, &b.handle) < 0;
}

int16_t dwg_BuildObjectMap(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  dwg_ObjectMapFree(slot);
  dwg_ObjectMap *m = &ctx->map;
  if (m->map_offset < 0 || dwg_FileSeek(ctx->file, m->map_offset, 0) != 0) {
    dwg__Fail(DWG_ERR_DAMAGED, m->map_offset);
    return 0;
  }
  /* Every section takes at least 4 bytes of the file, so the end of the
  ** file ends the loop when no empty section does. */
  int16_t r;
  while ((r = dwg__ReadSection(ctx)) == 1) {
  }
  if (r == 0) {
    dwg_ObjectMapFree(slot);
    return 0;
  }
  bool sorted = true;
  for (uint32_t i = 1; i < m->count && sorted; i++)
    sorted = dwg__RecordBefore(m->records[i - 1], m->records[i]);
  if (!sorted) std::stable_sort(m->records, m->records + m->count, dwg__RecordBefore);
  m->current = 0;
  m->last_sought = dwg_Handle{};
  return 1;
}

int16_t dwg__SeekRecord(dwg_DrawingContext *ctx, uint32_t i)
{
  dwg_ObjectMap *m = &ctx->map;
  m->current = i;
  m->last_sought = m->records[i].handle;
  return dwg_FileSeek(ctx->file, m->records[i].offset, 0) == 0;
}

int16_t dwg_SeekObject(dwg_Slot slot, const dwg_Handle *handle)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || dwg_HandleIsNull(handle)) return 0;
  dwg_ObjectMap *m = &ctx->map;
  if (m->count == 0) return 0;
  uint32_t c = m->current;
  if (c < m->count && dwg_HandleCompare(&m->records[c].handle, handle) == 0)
    return dwg__SeekRecord(ctx, c);
  if (c + 1 < m->count && dwg_HandleCompare(&m->records[c + 1].handle, handle) == 0)
    return dwg__SeekRecord(ctx, c + 1);
  int64_t i = dwg__MapIndexOf(m, handle);
  if (i < 0) {
    m->current = m->count;
    return 0;
  }
  return dwg__SeekRecord(ctx, (uint32_t)i);
}

/* A handle's value, its bytes high first, for the search below: as
** dwg_HandleValue, here where the compiler sees it (a look in the map
** stands behind every reference of every entity). */
static inline uint64_t dwg__HandleKey(const dwg_Handle *h)
{
  uint64_t v = 0;
  for (int i = 0; i < 8; i++) v = v << 8 | h->b[i];
  return v;
}

int64_t dwg__MapIndexOf(const dwg_ObjectMap *m, const dwg_Handle *handle)
{
  /* The records are in handle order (dwg_BuildObjectMap). */
  const uint64_t key = dwg__HandleKey(handle);
  uint32_t lo = 0, n = m->count;
  while (n > 0) {
    uint32_t half = n / 2;
    if (dwg__HandleKey(&m->records[lo + half].handle) < key) {
      lo += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  if (lo == m->count || dwg__HandleKey(&m->records[lo].handle) != key) return -1;
  return lo;
}

int64_t dwg__MapIndexAt(dwg_ObjectMap *m, int64_t offset)
{
  if (m->count == 0) return -1;
  /* The record the file was positioned at: of two that give one offset,
  ** the one sought. */
  if (m->current < m->count && m->records[m->current].offset == offset) return m->current;
  if (!m->by_offset) {
    m->by_offset = (uint32_t *)dwg_Alloc(m->count * (uint32_t)sizeof(uint32_t));
    if (!m->by_offset) {
      /* Without memory for the order, a search of every record. */
      for (uint32_t i = 0; i < m->count; i++)
        if (m->records[i].offset == offset) return i;
      return -1;
    }
    for (uint32_t i = 0; i < m->count; i++) m->by_offset[i] = i;
    const dwg_MapRecord *r = m->records;
    std::stable_sort(m->by_offset, m->by_offset + m->count,
                     [r](uint32_t a, uint32_t b) { return r[a].offset < r[b].offset; });
  }
  const dwg_MapRecord *r = m->records;
  const uint32_t *at = std::lower_bound(m->by_offset, m->by_offset + m->count, offset,
                                        [r](uint32_t i, int64_t o) { return r[i].offset < o; });
  if (at == m->by_offset + m->count || r[*at].offset != offset) return -1;
  return *at;
}

/* Whether the object of map record i, whose first n bytes of data the
** piece holds (behind a size field of size_bytes), is the one the record
** names: 1, or 0 (218).  The file is left where it stood. */
static int16_t dwg__InItsPlaceOfRecord(dwg_Slot slot, dwg_DrawingContext *ctx, uint32_t i, const uint8_t *piece,
                                       uint32_t n, uint32_t size_bytes)
{
  dwg_ObjectMap *m = &ctx->map;
  int32_t at = m->records[i].offset;
  dwg__BitsOverBuffer(slot, piece, n, (uint32_t)at + size_bytes);
  uint16_t type = dwg_BitsReadShort();
  dwg_Handle handle;
  dwg_BitsReadHandle(&handle);
  int16_t ok = 1;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  if (!ctx->bits.failed && ctx->read.types) ctx->read.types[i] = type;
  if (!ctx->bits.failed) {
    int32_t back = dwg_FileTell(ctx->file);
    m->current = i;
    ok = dwg__InItsPlace(ctx, at, type, &handle);
    dwg_FileSeek(ctx->file, back, 0);
  }
  dwg_State->bits = nullptr;
  /* An object too short for its frame is the reader's to report. */
  if (ok) {
    dwg_ErrorCode = code;
    dwg_ErrorOffset = offset;
  }
  return ok;
}

int16_t dwg__CheckObjects(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) return 1;
  dwg_FileEntry *f = ctx->file;
  dwg_ObjectMap *m = &ctx->map;
  /* The type of each object, for the references that name it, and the
  ** ledger of the entities the passes account for. */
  dwg_Free(ctx->read.ledger);
  dwg_Free(ctx->read.types);
  ctx->read.ledger = (uint8_t *)dwg_Alloc(m->count + 1);
  ctx->read.types = (uint16_t *)dwg_Alloc((m->count + 1) * (uint32_t)sizeof(uint16_t));
  if (!ctx->read.types || !ctx->read.ledger) {
    dwg_Free(ctx->read.ledger);
    ctx->read.ledger = nullptr;
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  memset(ctx->read.ledger, 0, m->count + 1);
  memset(ctx->read.types, 0, (m->count + 1) * sizeof(uint16_t));
  for (uint32_t i = 0; i < m->count; i++) {
    const dwg_MapRecord *rec = &m->records[i];
    uint8_t ms[4];
    dwg_FileSeek(f, rec->offset, 0);
    dwg_FileRead(ms, 1, 2, f);
    uint32_t units = 1;
    uint64_t size = (uint32_t)(ms[0] | ms[1] << 8);
    if (size & 0x8000) {
      dwg_FileRead(ms + 2, 1, 2, f);
      units = 2;
      size = (size & 0x7FFF) + (uint64_t)(uint32_t)(ms[2] | ms[3] << 8) * 32768;
    }
    if (f->eof || (uint64_t)rec->offset + 2 * units + size + 2 > (uint64_t)f->length) continue;
    uint16_t v = dwg_Crc16(0xC0C1, ms, 2 * units);
    uint8_t piece[4096];
    for (uint64_t left = size; left > 0;) {
      int32_t n = left < sizeof piece ? (int32_t)left : (int32_t)sizeof piece;
      dwg_FileRead(piece, 1, n, f);
      if (left == size && !dwg__InItsPlaceOfRecord(slot, ctx, i, piece, (uint32_t)n, 2 * units)) return 0;
      v = dwg_Crc16(v, piece, (uint32_t)n);
      left -= (uint64_t)n;
    }
    dwg_FileRead(piece, 1, 2, f);
    if (!f->eof && v != (uint16_t)(piece[0] | piece[1] << 8)) dwg__NoteBadCheck(ctx, i);
  }
  return 1;
}

void dwg__NoteBadCheck(dwg_DrawingContext *ctx, uint32_t i)
{
  dwg_ReadState *rs = &ctx->read;
  uint32_t room = ctx->map.count / 8 + 1;
  if (!rs->bad_checks) {
    rs->bad_checks = (uint8_t *)dwg_Alloc(room);
    if (rs->bad_checks) {
      memset(rs->bad_checks, 0, room);
      rs->bad_checks_room = room;
    }
  }
  /* Without room for the bit the notice is given at once. */
  if (!rs->bad_checks || i / 8 >= rs->bad_checks_room) {
    const dwg_MapRecord *rec = &ctx->map.records[i];
    dwg__ReadNotice(ctx, DWG_NOTICE_CHECK_OBJECT, &rec->handle, rec->offset);
    return;
  }
  rs->bad_checks[i / 8] |= (uint8_t)(1u << (i & 7));
}

int16_t dwg__TellBadCheck(dwg_DrawingContext *ctx, uint32_t i, uint8_t left_out, uint16_t kind)
{
  dwg_ReadState *rs = &ctx->read;
  if (rs->quiet || !rs->bad_checks || i / 8 >= rs->bad_checks_room || i >= ctx->map.count) return 0;
  uint8_t bit = (uint8_t)(1u << (i & 7));
  if (!(rs->bad_checks[i / 8] & bit)) return 0;
  rs->bad_checks[i / 8] &= (uint8_t)~bit;
  const dwg_MapRecord *rec = &ctx->map.records[i];
  dwg__ReadNotice(ctx, left_out ? DWG_NOTICE_CHECK_LEFT_OUT : DWG_NOTICE_CHECK_OBJECT, &rec->handle, rec->offset,
                  left_out ? kind : 0);
  return 1;
}

int16_t dwg__CheckDisagrees(const dwg_DrawingContext *ctx, uint32_t i)
{
  const dwg_ReadState *rs = &ctx->read;
  if (!rs->bad_checks || i / 8 >= rs->bad_checks_room || i >= ctx->map.count) return 0;
  return (rs->bad_checks[i / 8] >> (i & 7)) & 1;
}

void dwg__TellBadChecksLeft(dwg_DrawingContext *ctx)
{
  if (!ctx) return;
  dwg_ReadState *rs = &ctx->read;
  uint8_t quiet = rs->quiet;
  rs->quiet = 0;
  for (uint32_t i = 0; rs->bad_checks && i < ctx->map.count && i / 8 < rs->bad_checks_room; i++)
    dwg__TellBadCheck(ctx, i, 0, 0);
  rs->quiet = quiet;
  dwg_Free(rs->bad_checks);
  rs->bad_checks = nullptr;
  rs->bad_checks_room = 0;
}

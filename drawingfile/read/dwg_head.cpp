/*
** dwg_head.cpp -- entry 10 of the DWG reading callbacks: the head of a
** DWG file.  It identifies the release, reads the header variables into
** the drawing's header record and leaves in ctx->read what the readers of
** the tables, blocks, classes, objects and entities need: for the older
** forms the section and table positions, for release 13 the section
** locators, the preview images, the object map, the table counts, the
** entity chains of the two space blocks and the places of the named-
** object dictionary and of the first multiline style.
**
** Nothing of the file is trusted: every locator, length, offset and count
** is checked against the file and the 65520-byte work buffer before a
** seek or read uses it, and a control handle the object map lacks ends
** the head; each failure is 205 with the file offset of the value.  The
** sections and tables an older head places must fit each other (220 at
** the head field, with a text that names the areas).
*/
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <utility>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__OLD_HEAD 879
#define DWG__SENTINEL 16
/* The header section of a release-13 file: begin sentinel, RL size, the
** data, RS check value, end sentinel. */
#define DWG__SECTION_FRAME (DWG__SENTINEL + 4 + 2 + DWG__SENTINEL)

/* The entry names of the searched dictionary: 16 bytes, the name and NUL. */
#define DWG__SEARCHED_NAME 16

/* Release-13 control objects, by table (the side record's order). */
static const int32_t dwg__controlTypes[DWG_OLD_TABLES] = {48, 50, 52, 56, 60, 62, 64, 66, 68, 70};

/* The older tables: where the head gives each one's record size, count
** and first record. */
static const uint16_t dwg__tableHeadAt[DWG_OLD_TABLES] = {0x2C, 0x36, 0x40, 0x4A, 0x54,
                                                           0x3EF, 0x500, 0x512, 0x522, 0x69F};
const char *const dwg__OldTableNames[DWG_OLD_TABLES] = {
    "the BLOCK table", "the LAYER table", "the STYLE table", "the LTYPE table", "the VIEW table", "the UCS table",
    "the VPORT table", "the APPID table", "the DIMSTYLE table", "the viewport-entity table"};

static int16_t dwg__Damaged(int64_t offset)
{
  dwg__Fail(DWG_ERR_DAMAGED, offset);
  return 0;
}

/* The head calls for a file of at least this many bytes. */
static void dwg__HeadNeeds(uint64_t end)
{
  if ((int64_t)end > dwg_State->head_extent) dwg_State->head_extent = (int64_t)end;
}

/* ---- The older forms ------------------------------------------------------ */

/* The least record size each table's fields need (its CRC left aside). */
static uint32_t dwg__OldMinSize(int table, int16_t v)
{
  uint32_t head = 33 + (v >= 4 ? 2 : 0);
  switch (table) {
  case DWG_OT_BLOCK: case DWG_OT_LAYER: return head + 4;
  case DWG_OT_STYLE: return head + 33 + 64;
  case DWG_OT_LTYPE: return head + 58;
  case DWG_OT_VIEW: return head + 56 + (v >= 3 ? 60 : 0);
  case DWG_OT_UCS: return head + 72;
  case DWG_OT_VPORT: return head + 216;
  case DWG_OT_APPID: return head;
  case DWG_OT_DIMSTYLE: return head + 287;
  default: return head + 6;                      /* viewport-entity records */
  }
}

/* The table areas a version has: each record size within its fields and
** the work buffer, each area within the file. */
static int16_t dwg__CheckOldTables(dwg_DrawingContext *ctx)
{
  const uint16_t *at = dwg__tableHeadAt;
  int16_t v = ctx->version;
  dwg_ReadState *rs = &ctx->read;
  for (int t = 0; t < DWG_OLD_TABLES; t++) {
    dwg_OldTable *tab = &rs->tables[t];
    bool present = t <= DWG_OT_VIEW || (t <= DWG_OT_VPORT && v >= 3) || v >= 4;
    if (!present) {
      *tab = dwg_OldTable{};
      continue;
    }
    if (tab->count == 0) continue;
    if (tab->size < dwg__OldMinSize(t, v) || tab->size > DWG_WORK_LARGE ||
        (uint64_t)tab->first + (uint64_t)tab->size * tab->count > (uint64_t)ctx->file->length)
      return dwg__Damaged(at[t]);
  }
  return 1;
}

/* Whether the head's offsets fit its version mark: the header block of
** each release holds the fields of its release and stops short of the
** next release's length (the entities start within a band of the version
** code), and the tables stand behind the entities.  A mark changed to
** another release's would have the file read with that release's layout
** into garbage.  1, or 0 with 211 at the field that contradicts it. */
static int16_t dwg__MarkFitsEntities(dwg_DrawingContext *ctx)
{
  const dwg_ReadState *rs = &ctx->read;
  int16_t v = ctx->version;
  if (rs->entities_start >= dwg__EntitiesBand[v][0] && rs->entities_start < dwg__EntitiesBand[v][1]) return 1;
  dwg__Fail(DWG_ERR_MARK_LAYOUT, 20);
  return 0;
}

static int16_t dwg__MarkFitsTables(dwg_DrawingContext *ctx)
{
  const uint16_t *at = dwg__tableHeadAt;
  const dwg_ReadState *rs = &ctx->read;
  for (int t = 0; t < DWG_OLD_TABLES; t++) {
    const dwg_OldTable *tab = &rs->tables[t];
    if (tab->count > 0 && tab->first < rs->entities_end) {
      dwg__Fail(DWG_ERR_MARK_LAYOUT, at[t] + 6);
      return 0;
    }
  }
  return 1;
}

/* ---- The areas of an older head ------------------------------------------ */

/* One area the head of an older file places -- a section, or the records
** of a table -- with the head fields that give its start and its extent,
** and in release 11/12 the marker blocks that stand before and behind
** it.  Two areas never share a byte; in releases 9 and 10 they follow
** each other without a byte between (the header block, the entities,
** the tables, the block entities, the extra entities), and in release
** 11/12 a marker closes each area and the next one's opens the next. */
typedef struct dwg__OldArea {
  const char *name;
  uint32_t start, end;
  uint16_t start_at, extent_at;          /* head fields: the start, the size/end/count */
  const uint8_t *before, *behind;        /* the 16 marker bytes around it (code 4) */
} dwg__OldArea;

#define DWG__MARK 16

/* The areas of the head in file order (a table without records has no
** area; in release 11/12 a section without bytes still has its markers):
** their number. */
static int dwg__OldAreas(const dwg_DrawingContext *ctx, dwg__OldArea *areas)
{
  const dwg_ReadState *rs = &ctx->read;
  bool marked = ctx->version >= 4;
  int n = 0;
  auto add = [&](const char *name, uint64_t start, uint64_t end, uint16_t start_at, uint16_t extent_at,
                 const uint8_t *before, const uint8_t *behind) {
    if (end == start && !marked) return;
    areas[n++] = {name, (uint32_t)start, (uint32_t)end, start_at, extent_at, before, behind};
  };
  add("the entities section", rs->entities_start, rs->entities_end, 20, 24, dwg__OldMarkerEntities,
      dwg__OldMarkerTables[0]);
  add("the block section", rs->blocks_start, (uint64_t)rs->blocks_start + rs->blocks_size, 28, 32,
      dwg__OldMarkerBlocks + DWG__MARK, dwg__OldMarkerClosing);
  add("the extra entities section", rs->extra_start, (uint64_t)rs->extra_start + rs->extra_size, 36, 40,
      dwg__OldMarkerClosing + DWG__MARK, dwg__OldMarkerClosing + 2 * DWG__MARK);
  for (int t = 0; t < DWG_OLD_TABLES; t++) {
    const dwg_OldTable *tab = &rs->tables[t];
    if (tab->count == 0) continue;
    add(dwg__OldTableNames[t], tab->first, (uint64_t)tab->first + (uint64_t)tab->size * tab->count,
        (uint16_t)(dwg__tableHeadAt[t] + 6), (uint16_t)(dwg__tableHeadAt[t] + 2), dwg__OldMarkerTables[t] + DWG__MARK,
        t + 1 < DWG_OLD_TABLES ? dwg__OldMarkerTables[t + 1] : dwg__OldMarkerBlocks);
  }
  /* In file order, by start and then by end (a plain insertion sort of
  ** at most 13 areas). */
  for (int i = 1; i < n; i++)
    for (int k = i; k > 0 && (areas[k].start < areas[k - 1].start ||
                              (areas[k].start == areas[k - 1].start && areas[k].end < areas[k - 1].end));
         k--)
      std::swap(areas[k], areas[k - 1]);
  return n;
}

/* Whether the 16 bytes at file offset at are the marker. */
static bool dwg__MarkerAt(dwg_FileEntry *f, int64_t at, const uint8_t *marker)
{
  uint8_t b[DWG__MARK];
  if (at < 0 || at + DWG__MARK > f->length) return false;
  dwg_FileSeek(f, (int32_t)at, 0);
  dwg_FileRead(b, 1, DWG__MARK, f);
  return !f->eof && memcmp(b, marker, DWG__MARK) == 0;
}

/* The sections and tables of the head fit each other: none begins inside
** another, in releases 9 and 10 each begins where the one before it
** ends, in release 11/12 each stands between its markers.  1, or 0 with
** 220 at the head field of the area that does not fit, its detail naming
** the area, its field and the area it runs into. */
static int16_t dwg__CheckOldAreas(dwg_DrawingContext *ctx)
{
  dwg__OldArea areas[3 + DWG_OLD_TABLES];
  int n = dwg__OldAreas(ctx, areas);
  bool marked = ctx->version >= 4;
  int32_t back = dwg_FileTell(ctx->file);
  const dwg__OldArea *a = nullptr, *reach = nullptr;   /* reach: the one that reaches farthest */
  char fault[160] = "";
  uint16_t at = 0;
  for (int i = 0; !fault[0] && i < n; i++) {
    a = &areas[i];
    at = a->start_at;
    if (reach && a->start < reach->end && a->end > a->start)
      snprintf(fault, sizeof fault, "begins inside %s (bytes %u up to %u)", reach->name, reach->start, reach->end);
    else if (!marked && reach && a->start > reach->end)
      snprintf(fault, sizeof fault, "does not begin where %s ends (byte %u, given at byte %u): %u %s between them",
               reach->name, reach->end, reach->extent_at, a->start - reach->end,
               a->start - reach->end == 1 ? "byte lies" : "bytes lie");
    else if (marked && !dwg__MarkerAt(ctx->file, (int64_t)a->start - DWG__MARK, a->before))
      snprintf(fault, sizeof fault, "does not begin behind its marker");
    else if (marked && !dwg__MarkerAt(ctx->file, a->end, a->behind)) {
      at = a->extent_at;
      snprintf(fault, sizeof fault, "does not end at its marker");
    }
    if (!reach || a->end > reach->end) reach = a;
  }
  dwg_FileSeek(ctx->file, back, 0);
  if (!fault[0]) return 1;
  dwg__FailDetail(DWG_ERR_HEAD_AREAS, at, "%s (bytes %u up to %u, given at bytes %u and %u of the head) %s",
                  a->name, a->start, a->end, a->start_at, a->extent_at, fault);
  return 0;
}

/* The check value of a version-4 header block: its first 1727 bytes, the
** last two holding it, from 0 over the others XOR 0x6718 (what the files
** of other programs carry).  One that disagrees is told; the header is
** read as it stands. */
#define DWG__OLD_HEAD_BLOCK 1727
static void dwg__CheckOldHeadBlock(dwg_DrawingContext *ctx)
{
  if (ctx->version != 4 || ctx->read.entities_start < DWG__OLD_HEAD_BLOCK) return;
  uint8_t *b = dwg_State->work4;
  int32_t back = dwg_FileTell(ctx->file);
  dwg_FileSeek(ctx->file, 0, 0);
  dwg_FileRead(b, 1, DWG__OLD_HEAD_BLOCK, ctx->file);
  bool read = !ctx->file->eof;
  dwg_FileSeek(ctx->file, back, 0);
  if (!read) return;
  uint16_t v = (uint16_t)(dwg_Crc16(0, b, DWG__OLD_HEAD_BLOCK - 2) ^ dwg__OldHeaderSeed);
  if (v != (uint16_t)(b[DWG__OLD_HEAD_BLOCK - 2] | b[DWG__OLD_HEAD_BLOCK - 1] << 8))
    dwg__ReadNotice(ctx, DWG_NOTICE_CHECK_HEAD, nullptr, DWG__OLD_HEAD_BLOCK - 2);
}

static int16_t dwg__ReadOldForm(dwg_Slot slot, dwg_DrawingContext *ctx, dwg_HeaderRecord *work)
{
  dwg_FileEntry *f = ctx->file;
  dwg_ReadState *rs = &ctx->read;
  /* The whole first part of the header block, which every file has. */
  dwg_FileSeek(f, 0, 0);
  dwg__HeadNeeds(DWG__OLD_HEAD);
  dwg_FileRead(dwg_State->work4, 1, DWG__OLD_HEAD, f);
  if (f->eof) return dwg__Damaged(f->length);
  if (!dwg__ReadOldHead(slot, work)) return 0;
  dwg__HeadNeeds(rs->entities_end);
  dwg__HeadNeeds((uint64_t)rs->blocks_start + rs->blocks_size);
  dwg__HeadNeeds((uint64_t)rs->extra_start + rs->extra_size);
  uint32_t length = (uint32_t)f->length;
  if (rs->entities_start < DWG__OLD_HEAD || rs->entities_start > length) return dwg__Damaged(20);
  if (rs->entities_end < rs->entities_start || rs->entities_end > length) return dwg__Damaged(24);
  if ((uint64_t)rs->blocks_start + rs->blocks_size > length) return dwg__Damaged(28);
  if ((uint64_t)rs->extra_start + rs->extra_size > length) return dwg__Damaged(36);
  if (!dwg__MarkFitsEntities(ctx)) return 0;
  dwg_ReadHeaderOld(slot, work, (int32_t)(rs->entities_start - DWG__OLD_HEAD));
  if (f->eof) return dwg__Damaged(dwg_FileTell(f));
  if (!dwg__MarkFitsTables(ctx) || !dwg__CheckOldTables(ctx) || !dwg__CheckOldAreas(ctx)) return 0;
  dwg__CheckOldHeadBlock(ctx);
  if (rs->current_viewport < 0 || (uint32_t)rs->current_viewport > rs->tables[DWG_OT_VX].count)
    rs->current_viewport = 1;
  if (ctx->version >= 3 && work->handling) {
    ctx->file_seed = work->handseed;
    ctx->seed_present = 1;
  }
  return 1;
}

/* ---- Release 13 ------------------------------------------------------------ */

/* The preview section: its records, and each image copied into a stream
** of the drawing (stream 0 the first image, stream 1 the second). */
static int16_t dwg__ReadPreview(dwg_Slot slot, dwg_DrawingContext *ctx)
{
  dwg_FileEntry *f = ctx->file;
  dwg_ReadState *rs = &ctx->read;
  int64_t seeker = rs->image_seeker;
  if (seeker == 0) return 1;                     /* no preview section */
  if (seeker < 0 || seeker + DWG__SENTINEL + 5 > f->length) return dwg__Damaged(13);
  dwg_FileSeek(f, (int32_t)seeker + DWG__SENTINEL, 0);
  rs->image_size = dwg__FileRawLong(slot);
  uint8_t n = dwg__FileByte(f);
  int32_t places[2][2] = {{0, 0}, {0, 0}};
  for (int i = 0; i < n; i++) {
    int32_t at = dwg_FileTell(f);
    uint8_t code = dwg__FileByte(f);
    if (code < 1 || code > 3) continue;           /* a record without data */
    int32_t offset = dwg__FileRawLong(slot), size = dwg__FileRawLong(slot);
    if (f->eof) return dwg__Damaged(at);
    if (offset < 0 || size < 0 || (int64_t)offset + size > f->length) return dwg__Damaged(at);
    if (code == 1) {
      rs->image_header[0] = offset;
      rs->image_header[1] = size;
    } else {
      places[code - 2][0] = offset;
      places[code - 2][1] = size;
      ctx->image_flags |= (uint8_t)(code - 1);
    }
  }
  if (f->eof) return dwg__Damaged(seeker + DWG__SENTINEL);
  for (int i = 0; i < 2; i++) {
    if (!(ctx->image_flags & (1 << i))) continue;
    dwg_StreamData *block = dwg_StreamDataNew();
    if (!block) return 0;
    ctx->drawing_streams[i] = block;
    if (!dwg__FileCopyToStream(slot, block, places[i][0], places[i][1])) return 0;
  }
  return 1;
}

/* The control object of each table: its entry count less its null
** entries. */
static int16_t dwg__ReadControls(dwg_Slot slot, dwg_DrawingContext *ctx, const int64_t *control_at)
{
  dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg_ReadState *rs = &ctx->read;
  for (int t = 0; t < DWG_OLD_TABLES; t++) {
    if (dwg_HandleIsNull(&side->controls[t]) || !dwg_SeekObject(slot, &side->controls[t]))
      return dwg__Damaged(control_at[t]);
    if (t == 0) rs->object_data = (uint32_t)dwg_FileTell(ctx->file);
    dwg_Handle h;
    if (!dwg__ObjectOfType(slot, dwg__controlTypes[t], &h, nullptr)) return 0;
    uint32_t count = dwg_BitsReadLong();
    dwg_BitsCountHandles(&count);
    if (dwg_BitsFailed()) return 0;
    rs->counts[t] = count;
  }
  return 1;
}

/* A space block's record and its entity chain: its first and last entity
** into the entity walk's chain heads, its BLOCK and ENDBLK entities into
** the space entities. */
static int16_t dwg__ReadSpaceBlock(dwg_Slot slot, const dwg_Handle *handle, int64_t place,
                                   dwg_Handle *first, dwg_Handle *last, dwg_Handle *ends, uint8_t *unlisted)
{
  if (!dwg__SeekOrFail(slot, handle, place)) return 0;
  dwg_BlockRecord record;
  uint8_t xdata;
  if (!dwg__ReadBlockHeader13(slot, &record, &xdata)) return 0;
  *first = record.chain.first;
  *last = record.chain.last;
  *unlisted = record.chain.unlisted;
  ends[0] = record.chain.begin;
  ends[1] = record.chain.end;
  return 1;
}

/* The index of the first entry of a DICTIONARY record whose name opens
** with the searched name, -1 when none has it. */
static int32_t dwg__FindEntry(const dwg_DictionaryRecord *dict, const char *name, dwg_Handle *handle)
{
  char searched[DWG__SEARCHED_NAME] = {0};
  strncpy(searched, name, DWG__SEARCHED_NAME - 1);
  dwg_Stream *s = dwg_StreamOpenRead(dict->entries);
  int32_t found = -1;
  dwg_DictionaryEntry e;
  for (int32_t i = 0; s && found < 0 && dwg_ReadDictionaryEntry(s, &e); i++)
    if (memcmp(e.name, searched, DWG__SEARCHED_NAME) == 0) {
      found = i;
      *handle = e.handle;
    }
  if (s) dwg_StreamClose(s);
  return found;
}

/* Whether the header's named-object dictionary is a DICTIONARY of the
** object map (or an object whose frame does not read, the reader's to
** tell): 1.  None, a handle the map lacks or an object of another kind is
** told and forgotten, and the drawing read without one (its objects, read
** from there on, with it): 0. */
static int16_t dwg__HasNamedObjects(dwg_DrawingContext *ctx, dwg_SideRecord *side)
{
  dwg_Handle *root = &side->dictionaries[2];
  int64_t i = dwg_HandleIsNull(root) ? -1 : dwg__MapIndexOf(&ctx->map, root);
  uint16_t type = i >= 0 && ctx->read.types ? ctx->read.types[i] : 0;
  if (i >= 0 && (type == 0 || type == 42)) return 1;
  /* The head's looks are quiet; this one is told for good. */
  uint8_t quiet = ctx->read.quiet;
  ctx->read.quiet = 0;
  if (dwg_State) dwg_State->notice_type = type;
  dwg__ReadNotice(ctx, DWG_NOTICE_NO_NAMED_OBJECTS, nullptr, -1, 0, dwg_HandleValue(root));
  if (dwg_State) dwg_State->notice_type = 0;
  ctx->read.quiet = quiet;
  *root = dwg_Handle{};
  return 0;
}

/* The named-object dictionary's place (entry 28), and the place of the
** first object of its multiline-style dictionary (entry 27): none when
** the dictionary lacks the entry, the entry's dictionary is empty or the
** map lacks an object; none at all without a named-object dictionary. */
static int16_t dwg__ReadDictionaries(dwg_Slot slot, dwg_DrawingContext *ctx, int64_t place)
{
  dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg_ReadState *rs = &ctx->read;
  if (!dwg__HasNamedObjects(ctx, side)) return 1;
  if (!dwg__SeekOrFail(slot, &side->dictionaries[2], place)) return 0;
  rs->named_dictionary = dwg_FileTell(ctx->file);
  dwg_DictionaryRecord dict;
  uint8_t xdata;
  if (!dwg_ReadDictionary(slot, &dict, &xdata)) return 0;
  dwg_Handle found;
  int32_t index = dwg__FindEntry(&dict, dwg__Names.mlinestyle_dict, &found);
  dwg_DictionaryFreeStreams(&dict);
  if (index < 0 || !dwg_SeekObject(slot, &found)) return 1;
  if (!dwg_ReadDictionary(slot, &dict, &xdata)) return 0;
  rs->dictionary_count = dict.entry_count;
  dwg_DictionaryEntry first;
  dwg_Stream *s = dict.entry_count > 0 ? dwg_StreamOpenRead(dict.entries) : nullptr;
  int16_t has_first = s && dwg_ReadDictionaryEntry(s, &first);
  if (s) dwg_StreamClose(s);
  dwg_DictionaryFreeStreams(&dict);
  if (has_first && dwg_SeekObject(slot, &first.handle)) rs->dictionary_object = dwg_FileTell(ctx->file);
  return 1;
}

/* What the head takes from the objects: the table counts, the space
** blocks' chains, the dictionaries' places.  1, or 0 with 205. */
static int16_t dwg__ReadR13Objects(dwg_Slot slot, dwg_DrawingContext *ctx, const int64_t *control_at)
{
  dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg_ReadState *rs = &ctx->read;
  if (!dwg__ReadControls(slot, ctx, control_at)) return 0;
  /* The handles behind the ten controls: their H are named by the object
  ** map's place when the map lacks them. */
  dwg_EntityWalk *w = &ctx->walk;
  uint8_t model_unlisted, paper_unlisted;
  if (!dwg__ReadSpaceBlock(slot, &side->model_space, ctx->map.map_offset, &w->model_first, &w->model_last,
                           &ctx->space_entities[0], &model_unlisted) ||
      !dwg__ReadSpaceBlock(slot, &side->paper_space, ctx->map.map_offset, &w->paper_first, &w->paper_last,
                           &ctx->space_entities[2], &paper_unlisted))
    return 0;
  if ((model_unlisted || paper_unlisted) && !dwg__FindSpaceChains(slot, paper_unlisted, model_unlisted)) return 0;
  if (!dwg__ReadDictionaries(slot, ctx, ctx->map.map_offset)) return 0;
  /* The BLOCK control counts neither space block; the block walk reads
  ** them as well. */
  rs->counts[DWG_OT_BLOCK] += 2;
  return 1;
}

/* The head's check value: from 0 over the head and its n locator
** records, XOR a value of the record count (published for 3 to 6 records;
** other counts are not checked). */
static void dwg__CheckHead(dwg_DrawingContext *ctx, uint8_t n)
{
  if (n < 3 || n > 6) return;
  uint8_t head[25 + 9 * 6 + 2];
  int32_t size = 25 + 9 * n;
  dwg_FileSeek(ctx->file, 0, 0);
  dwg_FileRead(head, 1, size + 2, ctx->file);
  if (ctx->file->eof) return;
  uint16_t v = dwg_Crc16(0, head, (uint32_t)size) ^ dwg__HeadCheckXor[n - 3];
  if (v != (uint16_t)(head[size] | head[size + 1] << 8))
    dwg__ReadNotice(ctx, DWG_NOTICE_CHECK_HEAD, nullptr, size);
}

/* The check value of a section read into a buffer: from 0xC0C1 over its
** 4-byte size and its data, the two bytes behind the data, low first. */
void dwg__CheckSection(dwg_DrawingContext *ctx, const uint8_t *data, uint32_t size, int16_t notice, int64_t at)
{
  uint8_t n[4] = {(uint8_t)size, (uint8_t)(size >> 8), (uint8_t)(size >> 16), (uint8_t)(size >> 24)};
  uint16_t v = dwg_Crc16(dwg_Crc16(0xC0C1, n, 4), data, size);
  if (v != (uint16_t)(data[size] | data[size + 1] << 8)) dwg__ReadNotice(ctx, notice, nullptr, at);
}

int16_t dwg__ReadR13Head(dwg_Slot slot, dwg_HeaderRecord *header)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[slot] : nullptr;
  if (!ctx || !side || !dwg_State) return 0;
  dwg_FileEntry *f = ctx->file;
  dwg_ReadState *rs = &ctx->read;
  int64_t length = f->length;

  dwg_FileSeek(f, 13, 0);
  rs->image_seeker = dwg__FileRawLong(slot);
  dwg_FileSeek(f, 19, 0);
  header->dwgcodepage = (int16_t)dwg__FileRawShort(slot);
  if (header->dwgcodepage < 0 || header->dwgcodepage >= DWG_CODEPAGES) header->dwgcodepage = 0;
  rs->locator_count = dwg__FileByte(f);
  dwg__FileSkip(f, 4);
  /* The head, its three locator records, their check value and the
  ** head's end sentinel at the least. */
  dwg__HeadNeeds(25 + 9 * 3 + 2 + DWG__SENTINEL);
  for (int i = 0; i < 3; i++) {
    if (i > 0) dwg__FileByte(f);                 /* the record's number */
    rs->locators[i][0] = dwg__FileRawLong(slot);
    rs->locators[i][1] = dwg__FileRawLong(slot);
  }
  if (f->eof) return dwg__Damaged(dwg_FileTell(f));
  if (rs->locator_count < 3) return dwg__Damaged(21);
  dwg__CheckHead(ctx, rs->locator_count);
  for (int i = 0; i < 3; i++)
    if (rs->locators[i][0] >= 0 && rs->locators[i][1] >= 0)
      dwg__HeadNeeds((uint64_t)rs->locators[i][0] + (uint64_t)rs->locators[i][1]);
  for (int i = 0; i < 3; i++) {
    int64_t seeker = rs->locators[i][0], size = rs->locators[i][1];
    if (seeker < 0 || size < 0 || seeker + size > length) return dwg__Damaged(26 + 9 * i);
  }
  /* The header section's size behind its begin sentinel, found through
  ** its locator whatever number of records stands in front of it (the
  ** head's records past the third, its check value and end sentinel). */
  if (rs->locators[0][1] < DWG__SECTION_FRAME) return dwg__Damaged(30);
  int32_t at = rs->locators[0][0] + DWG__SENTINEL;
  dwg_FileSeek(f, at, 0);
  uint32_t size = (uint32_t)dwg__FileRawLong(slot);
  if (f->eof) return dwg__Damaged(at);
  if ((uint64_t)size + 2 > DWG_WORK_LARGE || (uint64_t)size + DWG__SECTION_FRAME > (uint64_t)rs->locators[0][1])
    return dwg__Damaged(at);
  dwg_FileRead(dwg_State->work4, 1, (int32_t)size + 2, f);
  if (f->eof) return dwg__Damaged(at);
  rs->header_length = size;
  dwg__CheckSection(ctx, dwg_State->work4, size, DWG_NOTICE_CHECK_HEADER, at);
  int64_t control_at[10];
  dwg__BitsOverBuffer(slot, dwg_State->work4, size, (uint32_t)at + 4);
  int16_t ok = dwg__ReadR13HeaderVars(slot, header, control_at);
  dwg_State->bits = nullptr;
  if (!ok || !dwg__ReadPreview(slot, ctx)) return 0;

  ctx->map.map_offset = rs->locators[2][0];
  ctx->map.map_length = rs->locators[2][1];
  if (!dwg_BuildObjectMap(slot) || !dwg__CheckObjects(slot)) return 0;
  /* The objects the head looks at are read for good by the phases, which
  ** tell what they cut. */
  rs->quiet = 1;
  ok = dwg__ReadR13Objects(slot, ctx, control_at);
  rs->quiet = 0;
  return ok;
}

/* ---- Entry 10 -------------------------------------------------------------- */

int16_t dwg_ReadFileHead(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State || !dwg_SideRecords || !dwg_SideRecords[slot]) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  dwg_HeaderRecord *work = (dwg_HeaderRecord *)dwg_Alloc(sizeof(dwg_HeaderRecord));
  if (!work) return 0;
  dwg_HeaderDefaults(work);

  /* A fresh reading state: the places of the last open are gone, and the
  ** cuts are counted (and told) anew. */
  dwg_ReadState *rs = &ctx->read;
  dwg_Free(rs->bad_checks);
  dwg_Free(rs->types);
  dwg_Free(rs->ledger);
  memset(rs, 0, sizeof *rs);
  rs->ref_dimstyle = rs->ref_ucs = rs->ref_pucs = 65535;
  rs->named_dictionary = rs->dictionary_object = -1;
  rs->window_start = 65535;
  for (dwg_StreamData *&s : ctx->drawing_streams) {
    if (s) dwg_StreamDataFree(s);
    s = nullptr;
  }
  ctx->image_flags = 0;

  dwg_FileEntry *f = ctx->file;
  dwg_State->head_file_length = f->length;
  dwg_State->head_extent = 0;
  char mark[7] = {0};
  dwg_FileSeek(f, 0, 0);
  dwg_FileRead(mark, 1, 6, f);
  int16_t v = f->eof ? -1 : dwg_VersionIndex(mark);
  if (v < 0) {
    dwg_Free(work);
    dwg__Fail(DWG_ERR_VERSION, 0);
    return 0;
  }
  ctx->version = v;
  memcpy(work->head, mark, 6);
  rs->byblock_index = v > 3 ? DWG_LTYPE_INDEX_BYBLOCK : 255;
  rs->bylayer_index = v > 3 ? DWG_LTYPE_INDEX_BYLAYER : 256;

  int16_t ok = v < DWG_VERSION_R13 ? dwg__ReadOldForm(slot, ctx, work) : dwg__ReadR13Head(slot, work);
  if (ok) {
    dwg_HeaderRecord *kept = (dwg_HeaderRecord *)dwg_Alloc(sizeof(dwg_HeaderRecord));
    if (kept) {
      *kept = *work;
      dwg_Free(ctx->header);
      ctx->header = kept;
    }
    ok = kept != nullptr;
  }
  dwg_Free(work);
  return ok;
}

/*
** dwg_objread.cpp -- the non-graphical objects of a release-13 file: the
** peek at the kind of the next object, the DICTIONARY, GROUP, MLINESTYLE
** and other objects, the positions of the objects phase, and the copies
** of an object's bits and handle references into memory streams.
**
** Handles are read from the object's handle data in their file order:
** owner, reactors (as many as the object's frame counts), extension
** dictionary, then the object's own.
*/
#include <cstring>
#include <initializer_list>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__DICTIONARY 42
#define DWG__GROUP 72
#define DWG__MLINESTYLE 73
#define DWG__FIRST_CLASS 500

/* Closes a stream of dwg__NewEntityStream: the block, or null (given
** back) when ok is 0, the close fails or the object failed; a failure of
** the stream's own is 129. */
static dwg_StreamData *dwg__EndStream(dwg_Stream *s, dwg_StreamData *block, int16_t ok)
{
  if (!s || !dwg__EndEntityStream(s, &block)) return nullptr;
  if (ok && !dwg_BitsFailed()) return block;
  if (!dwg_BitsFailed()) dwg__Fail(DWG_ERR_ENTITY_STORE, -1);
  dwg_StreamDataFree(block);
  return nullptr;
}

uint16_t dwg_ReadNextObjectKind(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) return 0;
  int32_t at = dwg_FileTell(ctx->file);
  dwg_Handle h;
  uint8_t xdata;
  int32_t type = dwg_ReadObjectHeader(slot, &h, &xdata, 0, nullptr);
  dwg_FileSeek(ctx->file, at, 0);
  switch (type) {
  case DWG__DICTIONARY: return DWG_OBJ_DICTIONARY;
  case DWG__MLINESTYLE: return DWG_OBJ_MLINESTYLE;
  case DWG__GROUP: return DWG_OBJ_GROUP;
  default: return type >= DWG__FIRST_CLASS ? DWG_OBJ_OTHER : 0;
  }
}

int16_t dwg_StartObjects(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) return 0;
  /* Without a named-object dictionary the phase finds the end at once. */
  int32_t at = ctx->read.named_dictionary >= 0 ? ctx->read.named_dictionary : ctx->map.map_offset;
  return dwg_FileSeek(ctx->file, at, 0) == 0;
}

int16_t dwg_SeekNotedOffset(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || ctx->read.dictionary_object < 0) return 0;
  return dwg_FileSeek(ctx->file, ctx->read.dictionary_object, 0) == 0;
}

/* Handles into a new stream of 8-byte handles: the block (null for no
** handles), 1; or 0 when the object failed or no block could be had. */
static int16_t dwg__HandleStream(const dwg_Handle *self, uint32_t n, dwg_StreamData **out)
{
  *out = nullptr;
  if (n == 0) return 1;
  dwg_StreamData *block;
  dwg_Stream *s = dwg__NewEntityStream(&block);
  int16_t ok = s != nullptr;
  for (uint32_t i = 0; ok && i < n && !dwg_BitsFailed(); i++) {
    dwg_Handle h;
    dwg__ReadRef(self, &h);
    ok = dwg_WriteObjectHandle(s, &h);
  }
  *out = dwg__EndStream(s, block, ok);
  return *out != nullptr;
}

/* The owner, the reactors and the extension dictionary: the reactors
** into a stream, or without one the first reactor (the owner when there
** is none) into *first. */
static int16_t dwg__ObjectLinks(const dwg_Handle *self, dwg_StreamData **reactors, dwg_Handle *first)
{
  uint32_t n = dwg__Bits()->reactors;
  dwg_Handle owner, h;
  dwg__BitsToHandles();
  dwg__ReadRef(self, &owner);
  if (first) *first = owner;
  if (reactors) {
    if (!dwg__HandleStream(self, n, reactors)) return 0;
  } else {
    for (uint32_t i = 0; i < n && !dwg_BitsFailed(); i++) {
      dwg__ReadRef(self, &h);
      if (i == 0 && first) *first = h;
    }
  }
  dwg__ReadRef(self, &h);                        /* the extension dictionary */
  return !dwg_BitsFailed();
}

int16_t dwg_ReadDictionary(dwg_Slot slot, dwg_DictionaryRecord *record, uint8_t *has_xdata)
{
  memset(record, 0, sizeof *record);
  if (!dwg__ObjectOfType(slot, DWG__DICTIONARY, &record->handle, has_xdata)) return 0;
  dwg_BitState *b = dwg__Bits();
  record->reactor_count = b->reactors;
  uint32_t n = dwg_BitsReadLong();
  /* Each entry takes at least a TV length (2 bits) and an H (8 bits). */
  if (n > INT16_MAX || (uint64_t)n * 10 > dwg__BitsLeft(b)) return dwg__BitsFail(b);
  record->entry_count = (int16_t)n;
  dwg_StreamData *names, *entries = nullptr;
  dwg_Stream *s = dwg__NewEntityStream(&names);
  int16_t ok = s != nullptr;
  for (uint32_t i = 0; ok && i < n && !b->failed; i++) {
    char name[sizeof(dwg_DictionaryEntry::name)];
    dwg__ReadTextCut(name, sizeof name);
    ok = dwg_StreamWrite(s, name, sizeof name);
  }
  names = dwg__EndStream(s, names, ok);
  dwg_Stream *in = names ? dwg_StreamOpenRead(names) : nullptr;
  dwg_Stream *out = in ? dwg__NewEntityStream(&entries) : nullptr;
  ok = out && dwg__ObjectLinks(&record->handle, &record->reactors, nullptr);
  for (uint32_t i = 0; ok && i < n && !b->failed; i++) {
    dwg_DictionaryEntry e;
    dwg_StreamRead(in, e.name, sizeof e.name);
    dwg__ReadRef(&record->handle, &e.handle);
    ok = dwg_WriteDictionaryEntry(out, &e);
  }
  record->entries = dwg__EndStream(out, entries, ok);
  if (in) dwg_StreamClose(in);
  dwg_StreamDataFree(names);
  if (!record->entries) {
    dwg_DictionaryFreeStreams(record);
    return 0;
  }
  return 1;
}

int16_t dwg_ReadGroup(dwg_Slot slot, dwg_GroupRecord *record, uint8_t *has_xdata)
{
  memset(record, 0, sizeof *record);
  if (!dwg__ObjectOfType(slot, DWG__GROUP, &record->handle, has_xdata)) return 0;
  dwg_BitState *b = dwg__Bits();
  record->reactor_count = b->reactors;
  dwg__ReadTextCut(record->description, sizeof record->description);
  record->unnamed = (int16_t)dwg_BitsReadShort();
  record->selectable = (int16_t)dwg_BitsReadShort();
  uint32_t m = dwg_BitsReadLong();
  if ((uint64_t)m * 8 > dwg__BitsLeft(b)) return dwg__BitsFail(b);
  record->member_count = m;
  if (!dwg__ObjectLinks(&record->handle, &record->reactors, nullptr) ||
      !dwg__HandleStream(&record->handle, m, &record->members)) {
    dwg_StreamDataFree(record->reactors);
    record->reactors = nullptr;
    return 0;
  }
  return 1;
}

/* The multiline-style flags of the file into the record's: the values 1
** and 2, 32 and 64, 0x200 and 0x400 trade places; 16 and 0x100 stay. */
static int16_t dwg__MlineFlags(uint16_t f)
{
  uint16_t out = f & 0x110;
  if (f & 1) out |= 2;
  if (f & 2) out |= 1;
  if (f & 32) out |= 64;
  if (f & 64) out |= 32;
  if (f & 0x200) out |= 0x400;
  if (f & 0x400) out |= 0x200;
  return (int16_t)out;
}

int16_t dwg_ReadMlineStyle(dwg_Slot slot, dwg_MlineStyleRecord *record, uint8_t *has_xdata)
{
  memset(record, 0, sizeof *record);
  if (!dwg__ObjectOfType(slot, DWG__MLINESTYLE, &record->handle, has_xdata)) return 0;
  dwg_BitState *b = dwg__Bits();
  dwg__ReadTextCut(record->name, sizeof record->name);
  dwg__ReadTextCut(record->description, sizeof record->description);
  record->flags = dwg__MlineFlags(dwg_BitsReadShort());
  record->fill_colour = (int16_t)dwg_BitsReadShort();
  dwg_BitsReadDouble(&record->start_angle);
  dwg_BitsReadDouble(&record->end_angle);
  uint8_t n = dwg_BitsReadRawChar();
  record->element_count = n;
  dwg_StreamData *block = nullptr;
  dwg_Stream *s = n ? dwg__NewEntityStream(&block) : nullptr;
  int16_t ok = n == 0 || s != nullptr;
  for (int i = 0; ok && i < n && !b->failed; i++) {
    dwg_MlineStyleElement e;
    memset(&e, 0, sizeof e);
    dwg_BitsReadDouble(&e.offset);
    e.colour = (int16_t)dwg_BitsReadShort();
    e.linetype = (int16_t)dwg_BitsReadShort();
    ok = dwg_WriteMlineStyleElement(s, &e);
  }
  if (n) {
    record->elements = dwg__EndStream(s, block, ok);
    if (!record->elements) return 0;
  }
  if (!dwg__ObjectLinks(&record->handle, nullptr, &record->owner)) {
    dwg_StreamDataFree(record->elements);
    record->elements = nullptr;
    return 0;
  }
  return 1;
}

int16_t dwg_ReadOtherObject(dwg_Slot slot, dwg_OtherObjectRecord *record, uint8_t *has_xdata)
{
  memset(record, 0, sizeof *record);
  uint8_t xdata = 0;
  if (!has_xdata) has_xdata = &xdata;
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) return 0;
  int32_t at = dwg_FileTell(ctx->file);
  int32_t type = dwg_ReadObjectHeader(slot, &record->handle, has_xdata, 0, nullptr);
  if (type < 0) return 0;
  if (type == 0) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  dwg_BitState *b = dwg__Bits();
  record->class_id = (int16_t)type;
  if (ctx->read.class_object != 0 && type == ctx->read.class_object) {
    /* The binary object class: its data bytes as they stand. */
    record->form = 1;
    uint32_t n = dwg_BitsReadLong();
    if ((uint64_t)n * 8 > dwg__BitsLeft(b)) return dwg__BitsFail(b);
    dwg_StreamData *block;
    dwg_Stream *s = dwg__NewEntityStream(&block);
    record->data = dwg__EndStream(s, block, s && dwg_StreamCopyFromBits(s, (int32_t)n));
    if (!record->data) return 0;
    record->data_bits = (uint32_t)dwg_StreamDataLength(record->data) * 8;
  } else if (!dwg__CopyObjectBits(&record->data, &record->data_bits)) {
    dwg_StreamDataFree(record->data);
    record->data = nullptr;
    return 0;
  }
  if (!dwg__ObjectLinks(&record->handle, &record->reactors, nullptr) ||
      !dwg__CopyHandleRefs(&record->refs, &record->ref_count)) {
    for (dwg_StreamData **block : {&record->data, &record->reactors, &record->refs}) {
      dwg_StreamDataFree(*block);
      *block = nullptr;
    }
    return 0;
  }
  return 1;
}

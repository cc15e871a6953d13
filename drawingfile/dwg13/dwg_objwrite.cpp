/*
** dwg_objwrite.cpp -- the non-graphical objects as release-13 objects:
** DICTIONARY, GROUP, MLINESTYLE and any other object; and the records of
** the classes section.
**
** The items an object lists (entries, members, reactors, lines, handle
** references) are read from their streams before the object begins: a
** count the stream cannot give fails the object (205) with nothing
** written, never with stale bytes.
*/
#include <cstring>
#include <vector>

#include "drawingfile/dwg13/dwg13_int.h"

/* n items of size bytes from the stream into out: 1, or 0 with 205 (the
** stream holds fewer) or 7. */
template <class T>
static int16_t dwg__Items(dwg_StreamData *block, uint32_t n, std::vector<T> &out,
                          int16_t (*read)(dwg_Stream *, T *), uint32_t size = sizeof(T))
{
  out.clear();
  if (n == 0) return 1;
  // The product is taken over 64 bits so a huge count cannot wrap: 0x20000000 items of 8 bytes
  // would come to 0 in 32 bits and pass. Testing before the resize also keeps a bad count from
  // allocating memory the stream could never fill.
  if ((uint64_t)dwg_StreamDataLength(block) < (uint64_t)n * size) return dwg__Refuse();
  dwg_Stream *s = dwg_StreamOpenRead(block);
  if (!s) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  out.resize(n);
  int16_t ok = 1;
  for (uint32_t i = 0; i < n && ok; i++) ok = read(s, &out[i]);
  dwg_StreamClose(s);
  // A read that stops halfway leaves out at full size with its tail value-initialised, so callers
  // must give up on 0 and not use what was read.
  return ok ? 1 : dwg__Refuse();
}

/* The owner (none: the single byte 0x40), the reactors as soft pointers
** and the null extended dictionary. */
static void dwg__ObjectLinks(const dwg_Handle *handle, const dwg_Handle *owner,
                             const std::vector<dwg_Handle> &reactors)
{
  if (dwg_HandleIsNull(owner)) dwg_BitsWriteByte(0x40);
  else dwg_BitsWriteRelativeHandle(owner, handle, 0x30);
  // No count is written here: each caller has already put the number of reactors among the
  // object's data, and it must equal the size of this vector.
  for (const dwg_Handle &r : reactors) dwg_BitsWriteHandle(&r, 0x40);
  dwg_BitsWriteByte(0x30);
}

// The first reactor stands in as the owner for records passed without one. The pointer reaches
// into the vector, which must outlive it unchanged; an empty vector gives a null handle, which
// dwg__ObjectLinks turns into the byte 0x40.
static const dwg_Handle *dwg__FirstOf(const std::vector<dwg_Handle> &reactors)
{
  static const dwg_Handle none = {};
  return reactors.empty() ? &none : &reactors[0];
}

int16_t dwg_WriteDictionaryObject(dwg_Slot output, const dwg_DictionaryRecord *r)
{
  std::vector<dwg_Handle> reactors;
  std::vector<dwg_DictionaryEntry> entries;
  // The count is signed in the record; -1 cast to unsigned would ask for 4294967295 entries.
  if (r->entry_count < 0) return dwg__Refuse();
  if (!dwg__Items(r->reactors, r->reactor_count, reactors, dwg_ReadReactorHandle) ||
      !dwg__Items(r->entries, (uint32_t)r->entry_count, entries, dwg_ReadDictionaryEntry))
    return 0;
  // The dwg_BitsWrite calls below name no output: they add to the object opened here, so
  // everything up to dwg__ObjectEnd has to belong to this one object.
  if (!dwg_BitsBeginObject(output, DWG__T_DICTIONARY, &r->handle, 0, nullptr, nullptr, 0)) return 0;
  dwg_BitsWriteLong(r->reactor_count);
  dwg_BitsWriteLong((uint32_t)r->entry_count);
  for (const dwg_DictionaryEntry &e : entries) dwg__BitsWriteField(e.name, sizeof e.name);
  dwg_BitsMarkHandles(output);
  // With reactors A and B this writes A as owner, then A and B again as reactors.
  dwg__ObjectLinks(&r->handle, dwg__FirstOf(reactors), reactors);
  // Names went out before the handle mark and handles go after it, so only their order pairs them:
  // both loops must walk entries the same way.
  for (const dwg_DictionaryEntry &e : entries) dwg_BitsWriteHandle(&e.handle, 0x20);
  return dwg__ObjectEnd(output, &r->handle);
}

int16_t dwg_WriteGroupObject(dwg_Slot output, const dwg_GroupRecord *r)
{
  std::vector<dwg_Handle> reactors, members;
  if (!dwg__Items(r->reactors, r->reactor_count, reactors, dwg_ReadReactorHandle) ||
      !dwg__Items(r->members, r->member_count, members, dwg_ReadGroupHandle))
    return 0;
  if (!dwg_BitsBeginObject(output, DWG__T_GROUP, &r->handle, 0, nullptr, nullptr, 0)) return 0;
  dwg_BitsWriteLong(r->reactor_count);
  dwg__BitsWriteField(r->description, sizeof r->description);
  dwg_BitsWriteShort((uint16_t)r->unnamed);
  dwg_BitsWriteShort((uint16_t)r->selectable);
  dwg_BitsWriteLong(r->member_count);
  dwg_BitsMarkHandles(output);
  dwg__ObjectLinks(&r->handle, dwg__FirstOf(reactors), reactors);
  for (const dwg_Handle &m : members) dwg_BitsWriteHandle(&m, 0x50);
  return dwg__ObjectEnd(output, &r->handle);
}

int16_t dwg_WriteMlineStyleObject(dwg_Slot output, const dwg_MlineStyleRecord *r)
{
  std::vector<dwg_MlineStyleElement> lines;
  if (!dwg__Items(r->elements, r->element_count, lines, dwg_ReadMlineStyleElement)) return 0;
  /* The style keeps no reactors: its owner, when it has one, is its
  ** reactor, as a dictionary's entry has its dictionary. */
  std::vector<dwg_Handle> reactors;
  if (!dwg_HandleIsNull(&r->owner)) reactors.push_back(r->owner);
  if (!dwg_BitsBeginObject(output, DWG__T_MLINESTYLE, &r->handle, 0, nullptr, nullptr, 0)) return 0;
  dwg_BitsWriteLong((uint32_t)reactors.size());
  dwg__BitsWriteField(r->name, sizeof r->name);
  dwg__BitsWriteField(r->description, sizeof r->description);
  // A style with 0x200 set also gets 0x400: 0x210 is written as 0x610, while 0x110 stays as it is.
  dwg_BitsWriteShort((uint16_t)(r->flags & 0x200 ? r->flags | 0x400 : r->flags));
  dwg_BitsWriteShort((uint16_t)r->fill_colour);
  dwg_BitsWriteDouble(r->start_angle);
  dwg_BitsWriteDouble(r->end_angle);
  dwg_BitsWriteByte(r->element_count);
  for (const dwg_MlineStyleElement &e : lines) {
    dwg_BitsWriteDouble(e.offset);
    dwg_BitsWriteShort((uint16_t)e.colour);
    dwg_BitsWriteShort((uint16_t)e.linetype);
  }
  dwg_BitsMarkHandles(output);
  // A null owner gives no reactors either, so the links shrink to the two bytes 0x40 and 0x30.
  dwg__ObjectLinks(&r->handle, &r->owner, reactors);
  return dwg__ObjectEnd(output, &r->handle);
}

// Gives dwg_StreamRead the signature dwg__Items expects, so raw data pass the same length check as
// the lists.
static int16_t dwg__ReadByte(dwg_Stream *s, uint8_t *b) { return dwg_StreamRead(s, b, 1); }

int16_t dwg_WriteOtherObject(dwg_Slot output, const dwg_OtherObjectRecord *r)
{
  std::vector<dwg_Handle> reactors;
  std::vector<dwg_HandleRef> refs;
  std::vector<uint8_t> data;
  int32_t reactor_bytes = dwg_StreamDataLength(r->reactors);
  // This record has no reactor count; it follows from the stream's length at 8 bytes a handle. 24
  // bytes give 3 reactors, 20 are refused.
  if (reactor_bytes % 8 != 0) return dwg__Refuse();
  // Rounded up to whole bytes: 13 bits need 2.
  uint32_t data_bytes = (r->data_bits + 7) / 8;
  bool has_data = r->data && r->data_bits > 0;
  // References are checked at 9 stored bytes each, not at the size of the struct in memory.
  if (!dwg__Items(r->reactors, (uint32_t)reactor_bytes / 8, reactors, dwg_ReadReactorHandle) ||
      !dwg__Items(r->refs, r->ref_count, refs, dwg_ReadHandleRef, 9) ||
      (has_data && !dwg__Items(r->data, data_bytes, data, dwg__ReadByte)))
    return 0;
  if (!dwg_BitsBeginObject(output, (uint16_t)r->class_id, &r->handle, 0, nullptr, nullptr, 0)) return 0;
  dwg_BitsWriteLong((uint32_t)reactors.size());
  if (has_data) {
    if (r->form == 0) dwg_BitsWriteLong(data_bytes);
    uint32_t whole = r->data_bits / 8;
    // Pieces of at most 32 bytes: 70 bytes go out as 32, 32 and 6.
    for (uint32_t at = 0; at < whole; at += 32) dwg_BitsWriteBytes(&data[at], (int32_t)(whole - at < 32 ? whole - at : 32));
    // The leftover bits come from the top of the last byte: of 13 bits, 8 went as a whole byte and
    // 5 follow under the masks 0x80 to 0x08. With no remainder the loop never runs, so data[whole]
    // is not read past the end.
    for (uint32_t i = 0; i < r->data_bits % 8; i++) dwg_BitsWriteBit(data[whole] & (0x80 >> i));
  }
  dwg_BitsMarkHandles(output);
  dwg__ObjectLinks(&r->handle, dwg__FirstOf(reactors), reactors);
  for (const dwg_HandleRef &ref : refs) dwg_BitsWriteHandleRef(&ref);
  return dwg__ObjectEnd(output, &r->handle);
}

// A class record is no object of its own: it has no begin, handles or end, and just adds its
// fields to the section dwg__WriteClasses has opened, which must still be open.
void dwg_WriteClassRecord(dwg_Slot output, const dwg_ClassRecord *r)
{
  (void)output;
  dwg_BitsWriteShort((uint16_t)r->number);
  dwg_BitsWriteShort((uint16_t)r->proxy_flags);
  dwg__BitsWriteField(r->app_name, sizeof r->app_name);
  dwg__BitsWriteField(r->class_name, sizeof r->class_name);
  dwg__BitsWriteField(r->dxf_name, sizeof r->dxf_name);
  dwg_BitsWriteBit(r->was_proxy != 0);
  dwg_BitsWriteShort((uint16_t)r->item_class_id);
}

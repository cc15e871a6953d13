/*
** dwg_mapwrite.cpp -- the object map of a release-13 file: entries noted
** as objects are written, sorted a buffer at a time into runs, merged in
** handle order into blocks of handle and offset deltas.
**
** The runs are merged through a heap, so the map costs n log r for n
** entries in r runs, never n times r.
*/
#include <algorithm>
#include <cstring>
#include <vector>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__CHECK_SEED 0xC0C1

static_assert(sizeof(dwg_MapEntry) == 12, "a map entry is a handle and an offset");

static void dwg__MapFree(dwg_MapWriter *m)
{
  dwg_Free(m->entries);
  dwg_ListFree(m->runs);
  m->entries = nullptr;
  m->runs = nullptr;
  m->fill = 0;
  m->total = 0;
}

int16_t dwg_MapBegin(dwg_Slot slot)
{
  dwg_R13Save *save = dwg__Save(slot);
  if (!save) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  dwg_MapWriter *m = &save->map;
  dwg__MapFree(m);
  m->entries = (dwg_MapEntry *)dwg_Alloc(DWG_MAP_RUN * sizeof(dwg_MapEntry));
  m->runs = dwg_ListNew();
  if (!m->entries || !m->runs) {
    dwg__MapFree(m);
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  return 1;
}

int dwg_MapCompare(const dwg_MapEntry *a, const dwg_MapEntry *b)
{
  return dwg_HandleCompare(&a->handle, &b->handle);
}

int16_t dwg_MapFlush(dwg_Slot slot)
{
  dwg_R13Save *save = dwg__Save(slot);
  dwg_MapWriter *m = save ? &save->map : nullptr;
  if (!m || !m->entries) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  if (m->fill == 0) return 1;
  std::sort(m->entries, m->entries + m->fill,
            [](const dwg_MapEntry &a, const dwg_MapEntry &b) { return dwg_MapCompare(&a, &b) < 0; });
  if (!dwg_ListAppendBytes(m->entries, (uint16_t)(m->fill * sizeof(dwg_MapEntry)), m->runs)) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  m->total += m->fill;
  m->fill = 0;
  return 1;
}

int16_t dwg_MapAdd(dwg_Slot slot, const dwg_Handle *handle, uint32_t offset)
{
  dwg_R13Save *save = dwg__Save(slot);
  dwg_MapWriter *m = save ? &save->map : nullptr;
  if (!m || !m->entries) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  /* The map cannot say "handle 0" (its first delta would be 0) nor an
  ** offset its signed 32-bit deltas cannot reach. */
  if (dwg_HandleIsNull(handle)) {
    dwg__Fail(DWG_ERR_DAMAGED, offset);
    return 0;
  }
  if (offset > (uint32_t)INT32_MAX) {
    dwg__Fail(DWG_ERR_TOO_LARGE, offset);
    return 0;
  }
  if (m->fill == DWG_MAP_RUN && !dwg_MapFlush(slot)) return 0;
  m->entries[m->fill].handle = *handle;
  m->entries[m->fill].offset = offset;
  m->fill++;
  return 1;
}

int16_t dwg_MapWriteBlock(dwg_Slot slot, uint16_t size)
{
  uint8_t *buf = dwg_State->work4;
  buf[0] = (uint8_t)(size >> 8);
  buf[1] = (uint8_t)size;
  uint16_t check = dwg_Crc16(DWG__CHECK_SEED, buf, size);
  buf[size] = (uint8_t)(check >> 8);
  buf[size + 1] = (uint8_t)check;
  return dwg_FileWriteBytes(slot, buf, (uint32_t)size + 2);
}

/* One run of the merge: its next entry and the entries left. */
typedef struct dwg__MapRun {
  const dwg_MapEntry *next;
  uint32_t left;
  uint32_t index;                   /* ties go to the earlier run */
} dwg__MapRun;

/* Merges the runs into the file: the entries written, or 0. */
static int32_t dwg__MapMerge(dwg_Slot slot, dwg_MapWriter *m)
{
  std::vector<dwg__MapRun> heap;
  uint32_t index = 0;
  for (dwg_ListNode *n = dwg_ListFirst(m->runs); n; n = n->next, index++) {
    uint32_t count = (n->size - (uint32_t)sizeof(dwg_ListNode)) / sizeof(dwg_MapEntry);
    if (count) heap.push_back({(const dwg_MapEntry *)dwg_ListData(n), count, index});
  }
  auto after = [](const dwg__MapRun &a, const dwg__MapRun &b) {
    int c = dwg_MapCompare(a.next, b.next);
    return c != 0 ? c > 0 : a.index > b.index;
  };
  std::make_heap(heap.begin(), heap.end(), after);
  uint8_t *buf = dwg_State->work4;
  uint32_t pos = 2, written = 0;
  uint64_t prev_handle = 0;
  int64_t prev_offset = 0;
  dwg_Handle last = {};
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    dwg__MapRun &run = heap.back();
    dwg_MapEntry e = *run.next++;
    if (--run.left == 0)
      heap.pop_back();
    else
      std::push_heap(heap.begin(), heap.end(), after);
    /* Handles rise strictly: an equal one is a duplicate, also when a
    ** block boundary lies between the two. */
    if (written > 0 && dwg_HandleCompare(&e.handle, &last) == 0) {
      dwg_LastDuplicate = e.handle;
      dwg__Fail(DWG_ERR_MAP_DUPLICATE, -1);
      return 0;
    }
    last = e.handle;
    dwg_Handle delta = dwg_HandleMake(dwg_HandleValue(&e.handle) - prev_handle);
    uint16_t n;
    dwg_ModularCharFromHandle(buf + pos, &delta, &n);
    pos += n;
    dwg_ModularCharFromLong(buf + pos, (int32_t)((int64_t)e.offset - prev_offset), &n);
    pos += n;
    prev_handle = dwg_HandleValue(&e.handle);
    prev_offset = e.offset;
    written++;
    if (pos >= DWG_MAP_BLOCK) {
      if (!dwg_MapWriteBlock(slot, (uint16_t)pos)) return 0;
      pos = 2;
      prev_handle = 0;
      prev_offset = 0;
    }
  }
  if (pos > 2 && !dwg_MapWriteBlock(slot, (uint16_t)pos)) return 0;
  /* The closing block: empty, its size 2 and its check value. */
  if (!dwg_MapWriteBlock(slot, 2)) return 0;
  return (int32_t)written;
}

int32_t dwg_MapWrite(dwg_Slot slot)
{
  dwg_R13Save *save = dwg__Save(slot);
  dwg_MapWriter *m = save ? &save->map : nullptr;
  if (!m || !m->entries || !dwg_State) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  int32_t written = dwg_MapFlush(slot) ? dwg__MapMerge(slot, m) : 0;
  dwg__MapFree(m);
  return written;
}

void dwg_FindHandlePair(const dwg_Handle *handle, const dwg_Handle (*table)[2], dwg_Handle *value,
                        int32_t count)
{
  for (int32_t i = 0; i < count; i++) {
    if (dwg_HandleCompare(&table[i][0], handle) == 0) {
      *value = table[i][1];
      return;
    }
  }
  *value = dwg_Handle{};
}

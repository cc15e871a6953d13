/*
** dxw_buf.cpp -- the output state of one save: the 64000-byte buffer, its
** flush to the file, and the two handle maps.
*/
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "dxf/dxw_int.h"
#include "platform/heap/zvheap.h"
#include "toolkit/msg/msg.h"

dxf_OutputBuffer dxf_Out = {-1, nullptr, nullptr, nullptr, nullptr, 0, 11, nullptr, nullptr,
                            0, 0, 13, nullptr, nullptr, 0, 0, -1, 0, 0, nullptr, nullptr, 0};

typedef std::unordered_map<uint32_t, int32_t> dxf__Map;
/* The records' own handles of a version-12 save: ptrs[h - first] is the
** record that wrote handle h (0 for handles of no record). */
typedef struct dxf__Log {
  int32_t first = 0;
  std::vector<uint32_t> ptrs;
} dxf__Log;

MSG_ID dxf__BeginOutput(int fd)
{
  dxf_Out.fd = fd;
  dxf_Out.buffer = (char *)malloc(DXF_BUFFER_SIZE + 1);
  if (!dxf_Out.buffer) return dxf__WriteError(0, DXW_NO_BUFFER);
  dxf_Out.cursor = dxf_Out.buffer;
  dxf_Out.end = dxf_Out.buffer + DXF_BUFFER_SIZE;
  dxf_Out.next_handle = 11;
  dxf_Out.max_kept_handle = 0;
  dxf_Out.flushed = 0;
  dxf_Out.flushes = 0;
  dxf_Out.seed_offset = -1;
  dxf_Out.record_map = new (std::nothrow) dxf__Map();
  dxf_Out.key_map = new (std::nothrow) dxf__Map();
  dxf_Out.handle_log = new (std::nothrow) dxf__Log();
  dxf_Out.log_handles = 0;
  if (!dxf_Out.record_map || !dxf_Out.key_map || !dxf_Out.handle_log) {
    dxf__EndOutput();
    return dxf__WriteError(0, DXW_NO_HANDLE_MAP);
  }
  return 0;
}

void dxf__EndOutput(void)
{
  dxf__DropStyleIndex();
  delete (dxf__Map *)dxf_Out.record_map;
  delete (dxf__Map *)dxf_Out.key_map;
  delete (dxf__Log *)dxf_Out.handle_log;
  dxf_Out.record_map = dxf_Out.key_map = dxf_Out.handle_log = nullptr;
  dxf_Out.log_handles = 0;
  free(dxf_Out.buffer);
  dxf_Out.buffer = dxf_Out.cursor = dxf_Out.end = nullptr;
}

/* One write of the buffer; a short write (disk full) or an error fails
** the flush and leaves the cursor where it is. */
MSG_ID dxf__FlushOutput(void)
{
  const char *p = dxf_Out.buffer;
  size_t left = (size_t)(dxf_Out.cursor - dxf_Out.buffer);
  while (left > 0) {
    ssize_t n = write(dxf_Out.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const char *path = dxf_Out.path ? dxf_Out.path : "";
      return dxf__FileError(path, n < 0 ? errno : 0, DXW_WRITE_FAILED, path);
    }
    p += n;
    left -= (size_t)n;
    dxf_Out.flushed += n;
  }
  dxf_Out.flushes++;
  dxf_Out.cursor = dxf_Out.buffer;
  return 0;
}

static MSG_ID dxf__MapHandle(void *map, uint32_t key, int32_t *handle)
{
  dxf__Map &m = *(dxf__Map *)map;
  auto it = m.find(key);
  if (it != m.end()) {
    *handle = it->second;
    return 0;
  }
  try {
    m.emplace(key, dxf_Out.next_handle);
  } catch (...) {
    return msg_Issue(0, DXW_NO_HANDLE_MAP, MSG_ERROR);
  }
  *handle = dxf_Out.next_handle++;
  return 0;
}

/* A save whose records refer to no other record by handle needs no map
** from record to handle: each record writes its own handle once, a new
** one (a record written twice fails the save as not owned).  In a
** version-12 file records refer to each other only in extended-data
** items (1005), which few records have; so a version-12 save puts the
** records' own handles into a plain log, and the first reference of any
** kind moves the log into the map, which serves from then on.  The
** handles written are the same either way. */
void dxf__LogHandles(int64_t expected)
{
  dxf__Log &log = *(dxf__Log *)dxf_Out.handle_log;
  log.first = dxf_Out.next_handle;
  log.ptrs.clear();
  try {
    log.ptrs.reserve((size_t)std::max<int64_t>(expected, 0));
    /* Filled to the end in a large save: huge pages, as the toolkit's
    ** own tables take them. */
    zvheap_MarkBlock(log.ptrs.data(), log.ptrs.capacity() * sizeof(uint32_t));
  } catch (...) {
    /* it grows as it goes */
  }
  dxf_Out.log_handles = 1;
}

static MSG_ID dxf__EndLog(void)
{
  dxf_Out.log_handles = 0;
  dxf__Log &log = *(dxf__Log *)dxf_Out.handle_log;
  dxf__Map &m = *(dxf__Map *)dxf_Out.record_map;
  try {
    /* No reserve: GCC 12 inlining the table's rehash here warns of a
    ** temporary of its own as uninitialised (a false positive); the
    ** table grows by doubling as it goes. */
    for (size_t i = 0; i < log.ptrs.size(); i++)
      if (log.ptrs[i]) m.emplace(log.ptrs[i], log.first + (int32_t)i);
  } catch (...) {
    return msg_Issue(0, DXW_NO_HANDLE_MAP, MSG_ERROR);
  }
  std::vector<uint32_t>().swap(log.ptrs);
  return 0;
}

MSG_ID dxf__OwnHandle(MDA_PTR ptr, int32_t *handle)
{
  if (!dxf_Out.log_handles || MDA_PTR_IS_NULL(ptr)) return dxf__RecordHandle(ptr, handle);
  dxf__Log &log = *(dxf__Log *)dxf_Out.handle_log;
  try {
    log.ptrs.resize((size_t)(dxf_Out.next_handle - log.first));
    log.ptrs.push_back(ptr);
  } catch (...) {
    return msg_Issue(0, DXW_NO_HANDLE_MAP, MSG_ERROR);
  }
  *handle = dxf_Out.next_handle++;
  return 0;
}

MSG_ID dxf__RecordHandle(MDA_PTR ptr, int32_t *handle)
{
  if (MDA_PTR_IS_NULL(ptr)) {
    *handle = dxf_Out.next_handle++;
    return 0;
  }
  if (dxf_Out.log_handles) {
    MSG_ID st = dxf__EndLog();
    if (st) return st;
  }
  return dxf__MapHandle(dxf_Out.record_map, ptr, handle);
}

MSG_ID dxf__KeyHandle(int32_t key, int32_t *handle)
{
  return dxf__MapHandle(dxf_Out.key_map, (uint32_t)key, handle);
}

/* A STYLE entry's handle: the key's handle when the key was met first
** (a DIMSTYLE's 340), else the entry's when a pointer reference came
** first; whichever it is, both maps hold it afterwards, so every
** reference to the style agrees with its group 5. */
MSG_ID dxf__StyleEntryHandle(MDA_PTR ptr, int32_t key, int32_t *handle)
{
  if (dxf_Out.log_handles) {
    MSG_ID st = dxf__EndLog();
    if (st) return st;
  }
  dxf__Map &rm = *(dxf__Map *)dxf_Out.record_map;
  dxf__Map &km = *(dxf__Map *)dxf_Out.key_map;
  auto k = km.find((uint32_t)key);
  auto r = rm.find(ptr);
  int32_t h = k != km.end() ? k->second : r != rm.end() ? r->second : dxf_Out.next_handle++;
  try {
    km.emplace((uint32_t)key, h);
    if (!MDA_PTR_IS_NULL(ptr)) rm.emplace(ptr, h);
  } catch (...) {
    return msg_Issue(0, DXW_NO_HANDLE_MAP, MSG_ERROR);
  }
  *handle = h;
  return 0;
}

/*
** dxw_buf.cpp -- the output state of one save: the 64000-byte buffer, its
** flush to the file, and the two handle maps.
*/
#include <cerrno>
#include <cstdlib>
#include <new>
#include <unistd.h>
#include <unordered_map>

#include "dxf/dxw_int.h"
#include "toolkit/msg/msg.h"

dxf_OutputBuffer dxf_Out = {-1, nullptr, nullptr, nullptr, 0, 11, nullptr, nullptr,
                            0, 0, 13, nullptr, nullptr, 0, 0, -1, 0, 0, nullptr};

typedef std::unordered_map<uint32_t, int32_t> dxf__Map;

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
  if (!dxf_Out.record_map || !dxf_Out.key_map) {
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
  dxf_Out.record_map = dxf_Out.key_map = nullptr;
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
    if (n <= 0) return dxf__WriteError(0, DXW_WRITE_FAILED);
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

MSG_ID dxf__RecordHandle(MDA_PTR ptr, int32_t *handle)
{
  if (MDA_PTR_IS_NULL(ptr)) {
    *handle = dxf_Out.next_handle++;
    return 0;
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

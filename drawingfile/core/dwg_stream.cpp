/*
** dwg_stream.cpp -- memory streams: the variable-length parts of records
** kept in lists of 4096-byte pages, written once and then read any number
** of times, with seek and patch.
*/
#include <cstring>

#include "drawingfile/core/dwg_int.h"

// Collects bytes in a page buffer and appends each filled page to a record list, then reads them
// back page by page. A block keeps the list and the length; opening makes a working copy of it
// with its own page, and closing copies that back and frees both. Writing must end with
// dwg_StreamCloseWrite, since only that call stores the last, partly filled page. While reading,
// remaining counts the bytes not yet handed out, and page_left those of them already in the page.
dwg_StreamData *dwg_StreamDataNew(void)
{
  dwg_StreamData *b = (dwg_StreamData *)dwg__AllocFixed(sizeof(dwg_StreamData));
  if (b) b->tag = DWG_STREAM_TAG;
  return b;
}

int16_t dwg_StreamDataFree(dwg_StreamData *block)
{
  if (!block) return 0;
  dwg_ListFree(block->pages);
  dwg_MemFree(block);
  return 1;
}

int32_t dwg_StreamDataLength(const dwg_StreamData *block) { return block ? block->total : 0; }

/* A stream over the block: its copy with a fresh page, or null. */
static dwg_Stream *dwg__Open(dwg_StreamData *block)
{
  if (!block) return nullptr;
  dwg_Stream *s = (dwg_Stream *)dwg_Alloc(sizeof(dwg_Stream));
  if (!s) return nullptr;
  *s = *block;
  s->block = block;
  s->page = (uint8_t *)dwg_Alloc(DWG_STREAM_PAGE);
  if (!s->page) {
    dwg_Free(s);
    return nullptr;
  }
  return s;
}

dwg_Stream *dwg_StreamOpenWrite(dwg_StreamData *block)
{
  if (!block) return nullptr;
  // The new list and the stream are both taken before the old pages are freed, so when memory runs
  // out the block keeps its data.
  dwg_RecordList *pages = dwg_ListNew();
  if (!pages) return nullptr;
  dwg_Stream *s = dwg__Open(block);
  if (!s) {
    dwg_ListFree(pages);
    return nullptr;
  }
  /* What the block held before is given back, never left unreachable. */
  dwg_ListFree(block->pages);
  block->pages = nullptr;
  block->total = 0;
  s->pages = pages;
  s->total = 0;
  s->remaining = 0;
  s->mode = 1;
  s->page_pos = 0;
  s->page_left = 0;
  return s;
}

void dwg_StreamRewind(dwg_Stream *s)
{
  s->remaining = s->total;
  s->page_pos = 0;
  s->page_left = 0;
  s->mode = 0;
  // The read position belongs to the list, not to the stream, so it goes back together with the
  // counters. Two read streams open over one block would share it.
  dwg_ListRewind(s->pages);
}

dwg_Stream *dwg_StreamOpenRead(dwg_StreamData *block)
{
  dwg_Stream *s = dwg__Open(block);
  if (s) dwg_StreamRewind(s);
  return s;
}

/* Appends the full page to the page list. */
static int16_t dwg__FlushPage(dwg_Stream *s, uint16_t n)
{
  if (!dwg_ListAppendBytes(s->page, n, s->pages)) return 0;
  s->total += n;
  s->page_pos = 0;
  return 1;
}

int16_t dwg_StreamWrite(dwg_Stream *s, const void *bytes, int16_t count)
{
  if (!s || s->mode != 1) return 0;
  const uint8_t *p = (const uint8_t *)bytes;
  while (count > 0) {
    // Fills up to the page end: with page_pos 4090, 10 bytes go in as 6, the page is flushed, and
    // 4 start the next.
    int16_t n = (int16_t)(DWG_STREAM_PAGE - s->page_pos);
    if (n > count) n = count;
    memcpy(s->page + s->page_pos, p, (size_t)n);
    s->page_pos = (int16_t)(s->page_pos + n);
    p += n;
    count = (int16_t)(count - n);
    if (s->page_pos == DWG_STREAM_PAGE && !dwg__FlushPage(s, DWG_STREAM_PAGE)) return 0;
  }
  return 1;
}

int16_t dwg_StreamPutByte(dwg_Stream *s, uint8_t byte)
{
  // The short way stops one byte before the page end; the byte that fills a page goes through
  // dwg_StreamWrite, which flushes it.
  if (s && s->mode == 1 && s->page_pos < DWG_STREAM_PAGE - 1) {
    s->page[s->page_pos++] = byte;
    return 1;
  }
  return dwg_StreamWrite(s, &byte, 1);
}

int16_t dwg_StreamClose(dwg_Stream *s)
{
  if (!s) return 0;
  dwg_StreamData *block = s->block;
  // Bytes of a write stream still waiting in the page are dropped here, not stored.
  dwg_Free(s->page);
  *block = *s;
  block->page = nullptr;
  block->block = nullptr;
  dwg_Free(s);
  return 1;
}

int16_t dwg_StreamCloseWrite(dwg_Stream *s)
{
  if (!s || s->mode != 1) return 0;
  if (s->page_pos > 0 && !dwg__FlushPage(s, (uint16_t)s->page_pos)) return 0;
  return dwg_StreamClose(s);
}

/* Loads the next page of a read stream: its bytes, 0 at the end. */
static int16_t dwg__LoadPage(dwg_Stream *s)
{
  // Called with the old page used up, so remaining counts just the bytes of pages not yet loaded.
  int32_t n = s->remaining < DWG_STREAM_PAGE ? s->remaining : DWG_STREAM_PAGE;
  if (n <= 0 || !dwg_ListReadNode(s->pages, s->page, (uint16_t)n)) n = 0;
  s->page_left = (int16_t)n;
  s->page_pos = 0;
  return (int16_t)n;
}

int16_t dwg_StreamRead(dwg_Stream *s, void *out, int16_t count)
{
  if (!s || s->mode != 0 || s->remaining <= 0) return 0;
  uint8_t *p = (uint8_t *)out;
  while (count > 0) {
    if (s->page_left == 0 && dwg__LoadPage(s) == 0) {
      memset(p, 0, (size_t)count);  /* what the stream lacks reads as zeros */
      return 0;
    }
    int16_t n = s->page_left < count ? s->page_left : count;
    memcpy(p, s->page + s->page_pos, (size_t)n);
    s->page_pos = (int16_t)(s->page_pos + n);
    s->page_left = (int16_t)(s->page_left - n);
    s->remaining -= n;
    p += n;
    count = (int16_t)(count - n);
  }
  return 1;
}

int16_t dwg_StreamGetByte(dwg_Stream *s, uint8_t *out)
{
  if (s && s->mode == 0 && s->page_left > 0) {
    *out = s->page[s->page_pos++];
    s->page_left--;
    s->remaining--;
    return 1;
  }
  return dwg_StreamRead(s, out, 1);
}

int16_t dwg_StreamUngetByte(dwg_Stream *s, uint8_t byte)
{
  // Steps back only within the current page, so at a page start the call is refused.
  if (!s || s->mode != 0 || s->page_pos == 0) return 0;
  s->page[--s->page_pos] = byte;
  s->page_left++;
  s->remaining++;
  return 1;
}

int32_t dwg_StreamLength(const dwg_Stream *s)
{
  if (!s) return 0;
  // While writing, total counts flushed pages only, so the bytes waiting in the page are added.
  return s->mode == 1 ? s->total + s->page_pos : s->total;
}

int32_t dwg_StreamTell(const dwg_Stream *s) { return s ? s->total - s->remaining : 0; }

int16_t dwg_StreamSeek(dwg_Stream *s, int32_t offset)
{
  if (!s || s->mode != 0 || offset < 0 || offset > s->total) return 0;
  dwg_StreamRewind(s);
  for (int32_t i = 0; i < offset / DWG_STREAM_PAGE; i++) dwg_ListAdvance(s->pages);
  // dwg__LoadPage sizes its read by remaining, so this holds the count from the page start first
  // and gets its true value below. Offset 5000 skips one page, loads with total - 4096, then steps
  // 904 bytes in.
  s->remaining = s->total - (offset / DWG_STREAM_PAGE) * DWG_STREAM_PAGE;
  dwg__LoadPage(s);
  int16_t at = (int16_t)(offset % DWG_STREAM_PAGE);
  s->page_pos = at;
  s->page_left = (int16_t)(s->page_left - at);
  s->remaining = s->total - offset;
  return 1;
}

int16_t dwg_StreamDataPatch(dwg_StreamData *block, int32_t offset, const void *bytes, int16_t count)
{
  if (!block || !block->pages || offset < 0 || count < 0 ||
      (int64_t)offset + count > block->total)
    return 0;
  dwg_ListNode *node = block->pages->first;
  for (int32_t i = 0; i < offset / DWG_STREAM_PAGE && node; i++) node = node->next;
  const uint8_t *p = (const uint8_t *)bytes;
  int32_t at = offset % DWG_STREAM_PAGE;
  while (count > 0 && node) {
    // room is what the node holds from at onwards: 10 bytes patched at offset 4090 put 6 in the
    // first node and 4 at the start of the next.
    int32_t room = (int32_t)(node->size - sizeof(dwg_ListNode)) - at;
    int32_t n = room < count ? room : count;
    memcpy(dwg_ListData(node) + at, p, (size_t)n);
    p += n;
    count = (int16_t)(count - n);
    at = 0;
    node = node->next;
  }
  return 1;
}

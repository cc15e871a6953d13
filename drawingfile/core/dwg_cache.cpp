/*
** dwg_cache.cpp -- paged file input: up to 60 files open for reading, each
** with up to four pages of one fixed size, replaced least recently used
** first, with byte, block and line reads, push-back and seek.
**
** Every position is a 32-bit file offset; a file larger than that is not
** opened.  A failed platform read is retried a bounded number of times,
** then reported (204) as the end of the file.
*/
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drawingfile/core/dwg_int.h"

dwg__ReadFunc dwg__PlatformRead = read;

static struct {
  dwg_FileEntry *table;             /* DWG_CACHE_FILES entries */
  uint16_t page_size;
  int32_t mask;                     /* offset & mask = offset of its page */
  uint16_t pages;                   /* pages a file */
  uint32_t counter;                 /* the clock of the LRU stamps */
  dwg_PageWaitHook wait;
} dwg__cache;

void dwg__CacheSetWaitHook(dwg_PageWaitHook hook) { dwg__cache.wait = hook; }

int16_t dwg_CacheInit(int16_t pages, int16_t page_size)
{
  if (dwg__cache.table) return 0;
  if (pages < 1 || page_size < 1 || (page_size & (page_size - 1)) != 0) return 0;
  dwg__cache.table = (dwg_FileEntry *)dwg_Alloc(DWG_CACHE_FILES * sizeof(dwg_FileEntry));
  if (!dwg__cache.table) return 0;
  for (int i = 0; i < DWG_CACHE_FILES; i++) dwg__cache.table[i].fd = -1;
  dwg__cache.page_size = (uint16_t)page_size;
  dwg__cache.mask = -(int32_t)page_size;
  dwg__cache.pages = pages < DWG_CACHE_PAGES ? (uint16_t)pages : DWG_CACHE_PAGES;
  dwg__cache.counter = 0;
  dwg__cache.wait = nullptr;
  return 1;
}

void dwg_CacheTerm(void)
{
  if (!dwg__cache.table) return;
  for (int i = 0; i < DWG_CACHE_FILES; i++)
    if (dwg__cache.table[i].fd >= 0) dwg_FileClose(&dwg__cache.table[i]);
  dwg_Free(dwg__cache.table);
  dwg__cache.table = nullptr;
  dwg__cache.wait = nullptr;
}

static void dwg__Stamp(dwg_FileEntry *f)
{
  if (f->current >= 0) f->pages[f->current].stamp = ++dwg__cache.counter;
}

static void dwg__MakeCurrent(dwg_FileEntry *f, int16_t i)
{
  dwg_CachePage *pg = &f->pages[i];
  f->current = i;
  f->page = pg->buffer;
  f->cursor = pg->buffer;
  f->held = pg->held;
  f->left = pg->held;
  pg->stamp = ++dwg__cache.counter;
}

/* One platform read of a page at offset p, retried DWG_READ_RETRIES times
** after a failure (the page-wait hook called before each retry); the
** bytes read, or -1. */
static ssize_t dwg__ReadPage(dwg_FileEntry *f, int32_t p, uint8_t *buffer)
{
  for (int tries = 0;; tries++) {
    ssize_t n = -1;
    if (f->os_position == p || lseek(f->fd, p, SEEK_SET) == p)
      n = dwg__PlatformRead(f->fd, buffer, dwg__cache.page_size);
    if (n >= 0 || tries == DWG_READ_RETRIES) return n;
    f->os_position = -1;
    if (dwg__cache.wait) dwg__cache.wait(1);
  }
}

/* Loads the page at the entry's page offset and makes it current. */
static void dwg__CacheFill(dwg_FileEntry *f)
{
  int32_t p = f->page_offset;
  int16_t pick = -1;
  for (int16_t i = 0; i < dwg__cache.pages; i++)
    if (f->pages[i].offset == p) {
      dwg__MakeCurrent(f, i);
      return;
    }
  for (int16_t i = 0; i < dwg__cache.pages && pick < 0; i++)
    if (f->pages[i].offset < 0) pick = i;
  if (pick < 0) {
    pick = 0;
    for (int16_t i = 1; i < dwg__cache.pages; i++)
      if (f->pages[i].stamp < f->pages[pick].stamp) pick = i;
  }
  dwg_CachePage *pg = &f->pages[pick];
  ssize_t n = dwg__ReadPage(f, p, pg->buffer);
  if (n < 0) {
    /* The read keeps failing: an empty page that nothing finds again, so
    ** that a later seek tries the platform once more. */
    pg->offset = -1;
    pg->held = 0;
    f->os_position = -1;
    dwg__MakeCurrent(f, pick);
    f->eof = 1;
    dwg__Fail(DWG_ERR_READ, p);
    return;
  }
  pg->offset = p;
  pg->held = (uint16_t)n;
  f->os_position = p + (int32_t)n;
  dwg__MakeCurrent(f, pick);
  f->eof = n == 0;
}

/* Moves on to the page behind the current one: 1 when it holds bytes. */
static int dwg__NextPage(dwg_FileEntry *f)
{
  if (f->held == 0) return 0;
  int64_t next = (int64_t)f->page_offset + f->held;
  if (next > INT32_MAX) {
    dwg__Fail(DWG_ERR_TOO_LARGE, f->page_offset);
    return 0;
  }
  f->page_offset = (int32_t)next;
  dwg__CacheFill(f);
  return f->left > 0;
}

dwg_FileEntry *dwg_FileOpen(const char *path, const char *mode)
{
  if (!dwg__cache.table || !path || !mode || mode[0] != 'r') return nullptr;
  dwg_FileEntry *f = nullptr;
  for (int i = 0; i < DWG_CACHE_FILES && !f; i++)
    if (dwg__cache.table[i].fd < 0) f = &dwg__cache.table[i];
  if (!f) return nullptr;
  /* Non-blocking, so that a FIFO or a device never stalls the open. */
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  memset(f, 0, sizeof *f);
  f->fd = fd;
  f->mode = 'r';
  f->current = -1;
  f->length = (int32_t)st.st_size;
  for (int i = 0; i < DWG_CACHE_PAGES; i++) f->pages[i].offset = -1;
  for (int i = 0; i < dwg__cache.pages; i++) {
    f->pages[i].buffer = (uint8_t *)dwg_Alloc(dwg__cache.page_size);
    if (!f->pages[i].buffer) {
      dwg_FileClose(f);
      return nullptr;
    }
  }
  dwg_FileSeek(f, 0, 0);
  if (f->eof) {
    dwg_FileClose(f);
    return nullptr;
  }
  return f;
}

int32_t dwg_FileClose(dwg_FileEntry *f)
{
  if (!f || f->fd < 0) return -1;
  int32_t rc = close(f->fd);
  for (int i = 0; i < DWG_CACHE_PAGES; i++) dwg_Free(f->pages[i].buffer);
  memset(f, 0, sizeof *f);
  f->fd = -1;
  f->current = -1;
  return rc;
}

int32_t dwg_FileTell(const dwg_FileEntry *f)
{
  if (!f || f->current < 0) return 0;
  return f->page_offset + (int32_t)(f->cursor - f->page);
}

int32_t dwg_FileSeek(dwg_FileEntry *f, int32_t offset, int32_t origin)
{
  if (!f || f->fd < 0) return -1;
  int64_t target = origin == 1 ? (int64_t)dwg_FileTell(f) + offset : (int64_t)offset;
  if (target < 0 || target > INT32_MAX) {
    dwg__Fail(target < 0 ? DWG_ERR_DAMAGED : DWG_ERR_TOO_LARGE, dwg_FileTell(f));
    return -1;
  }
  f->eof = 0;
  if (f->current >= 0 && target >= f->page_offset && target < (int64_t)f->page_offset + f->held) {
    int32_t at = (int32_t)target - f->page_offset;
    f->cursor = f->page + at;
    f->left = f->held - at;
    return 0;
  }
  f->page_offset = (int32_t)target & dwg__cache.mask;
  dwg__CacheFill(f);
  if (target - f->page_offset > f->held) {
    /* Beyond what the page holds, that is beyond the end of the file: the
    ** cursor stands at the target on an empty page, or on the page read
    ** at the target itself, never past its page. */
    f->page_offset = (int32_t)target;
    if (f->held == 0) {
      f->cursor = f->page;
      f->left = 0;
      return 0;
    }
    dwg__CacheFill(f);
  }
  int32_t at = (int32_t)target - f->page_offset;
  f->cursor = f->page + at;
  f->left = f->held - at;
  return 0;
}

int32_t dwg_FileGetc(dwg_FileEntry *f)
{
  if (!f || f->current < 0) return 0;
  if (f->left <= 0 && !dwg__NextPage(f)) {
    f->eof = 1;
    return 0;
  }
  dwg__Stamp(f);
  f->left--;
  return *f->cursor++;
}

int32_t dwg_FileRead(void *buffer, uint32_t size, int32_t count, dwg_FileEntry *f)
{
  if (!f || f->current < 0 || count <= 0 || size == 0) return count > 0 ? count : 0;
  uint64_t want = (uint64_t)size * (uint64_t)count;
  if (want > INT32_MAX) {
    dwg__Fail(DWG_ERR_TOO_LARGE, dwg_FileTell(f));
    return 0;
  }
  uint8_t *out = (uint8_t *)buffer;
  int32_t remaining = (int32_t)want;
  dwg__Stamp(f);
  while (remaining > 0 && !f->eof) {
    if (f->left <= 0 && !dwg__NextPage(f)) {
      f->eof = 1;
      break;
    }
    int32_t n = f->left < remaining ? f->left : remaining;
    memcpy(out, f->cursor, (size_t)n);
    f->cursor += n;
    f->left -= n;
    out += n;
    remaining -= n;
  }
  /* What the end of the file cut off reads as zeros, never as stale bytes. */
  if (remaining > 0) memset(out, 0, (size_t)remaining);
  return count;
}

int32_t dwg_FileUngetc(dwg_FileEntry *f, int32_t c)
{
  if (!f || f->current < 0) return 0;
  if (f->cursor == f->page) {
    int32_t at = dwg_FileTell(f);
    if (at == 0 || dwg_FileSeek(f, at - 1, 0) != 0) return 0;
    *f->cursor = (uint8_t)c;
    return 1;
  }
  f->eof = 0;
  f->cursor--;
  *f->cursor = (uint8_t)c;
  f->left++;
  return 1;
}

char *dwg_FileGets(char *buffer, int32_t size, dwg_FileEntry *f)
{
  if (!f || !buffer || size < 2 || f->eof) return nullptr;
  int32_t n = 0;
  while (n < size - 1) {
    int32_t c = dwg_FileGetc(f);
    if (f->eof) break;
    buffer[n++] = (char)c;
    if (c == '\r' || c == '\n') break;
  }
  buffer[n] = '\0';
  if (n == 0) return nullptr;
  if (buffer[n - 1] == '\r' && !f->eof) {
    int32_t c = dwg_FileGetc(f);
    if (f->eof)
      f->eof = 0;
    else if (c != '\n')
      dwg_FileUngetc(f, c);
  }
  return buffer + n;
}

uint16_t dwg_FileReadShort(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) return 0;
  uint8_t b[2];
  dwg_FileRead(b, 1, 2, ctx->file);
  return (uint16_t)(b[0] | b[1] << 8);
}

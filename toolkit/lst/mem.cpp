/*
** mem.cpp -- byte moves and fills, and the one allocator of the trees
** and lists.
**
** The caller picks the direction of a move, so that overlapping areas are
** copied safely: backward (negative count) when the destination lies above
** the source.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/lst/lst_int.h"

void mem_Move(int64_t count, const void *src, void *dst) {
  const unsigned char *s = (const unsigned char *)src;
  unsigned char *d = (unsigned char *)dst;
  size_t n = (size_t)(count >= 0 ? count : -count);
  /* Where the chosen direction cannot see its own writes, the result is
  ** that of memmove, which moves whole words. */
  uintptr_t sa = (uintptr_t)s, da = (uintptr_t)d;
  int apart = da + n <= sa || sa + n <= da;
  if (apart || (count >= 0 && da <= sa) || (count < 0 && da >= sa)) {
    if (n)
      memmove(d, s, n);
    return;
  }
  /* The other direction over an overlap repeats bytes as it goes: that
  ** result is the defined one, so it is produced byte by byte. */
  if (count >= 0) {
    for (int64_t i = 0; i < count; i++)
      d[i] = s[i];
  } else {
    for (int64_t i = -count - 1; i >= 0; i--)
      d[i] = s[i];
  }
}

void mem_Fill(int64_t count, int byte, void *dst) {
  if (count > 0)
    memset(dst, byte, (size_t)count);
}

int32_t lst__FailIn;

void *lst__Alloc(size_t n) {
  if (lst__FailIn < 0 || (lst__FailIn > 0 && --lst__FailIn == 0))
    return nullptr;
  return calloc(1, n);
}

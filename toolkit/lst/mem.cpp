/*
** mem.cpp -- byte moves and fills.
**
** The caller picks the direction of a move, so that overlapping areas are
** copied safely: backward (negative count) when the destination lies above
** the source.
*/
#include <cstring>

#include "toolkit/lst/lst.h"

void mem_Move(int64_t count, const void *src, void *dst) {
  const unsigned char *s = (const unsigned char *)src;
  unsigned char *d = (unsigned char *)dst;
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

/*
** dof_cache.cpp -- the block cache: lookup with use weights, write-back,
** and byte transfers through it.
*/
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "toolkit/dof/dof_int.h"

/* Positioned transfers: one system call per block and no file position
** to keep in step, so there is no seek to spare or to fail. */

/* Writes all n bytes at pos or fails; a short write is a failure too. */
static MSG_ID dof__WriteAt(DOF_FILE *f, int64_t pos, const unsigned char *p,
                           size_t n) {
  while (n > 0) {
    ssize_t w = pwrite(f->fd, p, n, (off_t)pos);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return dof__Post(f, DOF_WRITE_ERR);
    p += w;
    n -= (size_t)w;
    pos += w;
  }
  return 0;
}

/* Reads the block at pos into buf; the end of the file zero-fills the
** rest. */
static MSG_ID dof__ReadAt(DOF_FILE *f, int64_t pos, unsigned char *buf) {
  size_t got = 0, n = (size_t)f->block_size;
  while (got < n) {
    ssize_t r = pread(f->fd, buf + got, n - got, (off_t)(pos + (int64_t)got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return dof__Post(f, DOF_READ_ERR);
    if (r == 0) break;
    got += (size_t)r;
  }
  memset(buf + got, 0, n - got);
  return 0;
}

MSG_ID dof_Write(DOF_FILE *f, DOF_SLOT *slot) {
  if (slot == nullptr || slot < f->slots || slot >= f->slots + f->nslots ||
      slot->block < 0)
    return dof__Post(f, DOF_BAD_SLOT);
  MSG_ID id = dof__WriteAt(f, slot->block * f->block_size, slot->buf,
                           (size_t)f->block_size);
  if (id != 0) return id;
  f->block_writes++;
  slot->dirty = 0;
  return 0;
}

/* The index from block number to slot, so a lookup costs the same
** whatever the cache size: 2^index_bits bucket heads, then one link per
** slot; -1 ends a chain.  It holds exactly the slots whose block is not
** -1.  Made at the first lookup; while it cannot be made, lookups scan
** the slots as they would without it. */
static uint32_t dof__Bucket(const DOF_FILE *f, int64_t block) {
  return (uint32_t)(((uint64_t)block * 0x9E3779B97F4A7C15ull) >>
                    (64 - f->index_bits));
}

static void dof__IndexAdd(DOF_FILE *f, int32_t i) {
  int32_t *head = f->index + dof__Bucket(f, f->slots[i].block);
  int32_t *link = f->index + ((size_t)1 << f->index_bits);
  link[i] = *head;
  *head = i;
}

static void dof__IndexDrop(DOF_FILE *f, int32_t i) {
  int32_t *at = f->index + dof__Bucket(f, f->slots[i].block);
  int32_t *link = f->index + ((size_t)1 << f->index_bits);
  while (*at >= 0 && *at != i) at = &link[*at];
  if (*at == i) *at = link[i];
}

static bool dof__IndexMake(DOF_FILE *f) {
  int32_t bits = 4;
  while (bits < 30 && ((int64_t)1 << bits) < 2 * (int64_t)f->nslots) bits++;
  size_t heads = (size_t)1 << bits;
  int32_t *ix = (int32_t *)malloc((heads + (size_t)f->nslots) * sizeof *ix);
  if (ix == nullptr) return false;
  for (size_t k = 0; k < heads + (size_t)f->nslots; k++) ix[k] = -1;
  f->index = ix;
  f->index_bits = bits;
  for (int32_t i = 0; i < f->nslots; i++)
    if (f->slots[i].block >= 0) dof__IndexAdd(f, i);
  return true;
}

/* The slot holding block, or null. */
static DOF_SLOT *dof__Find(DOF_FILE *f, int64_t block) {
  if (f->index == nullptr && !dof__IndexMake(f)) {
    for (int32_t i = 0; i < f->nslots; i++)
      if (f->slots[i].block == block) return &f->slots[i];
    return nullptr;
  }
  const int32_t *link = f->index + ((size_t)1 << f->index_bits);
  for (int32_t i = f->index[dof__Bucket(f, block)]; i >= 0; i = link[i])
    if (f->slots[i].block == block) return &f->slots[i];
  return nullptr;
}

/* Gives slot v the block number block (-1: none), keeping the index. */
static void dof__Assign(DOF_FILE *f, DOF_SLOT *v, int64_t block) {
  int32_t i = (int32_t)(v - f->slots);
  if (f->index != nullptr && v->block >= 0) dof__IndexDrop(f, i);
  v->block = block;
  if (f->index != nullptr && block >= 0) dof__IndexAdd(f, i);
}

/* The slot to reuse: the lightest among the oldest.  Every slot's stamp
** is below the counter just raised, so the first slot always qualifies. */
static DOF_SLOT *dof__Victim(DOF_FILE *f) {
  DOF_SLOT *cand = &f->slots[0];
  int32_t wbound = 32767;
  int64_t abound = 0;
  for (int32_t i = 0; i < f->nslots; i++) {
    DOF_SLOT *s = &f->slots[i];
    int64_t age = f->access - s->stamp;
    if (s->weight <= wbound && age > abound) {
      cand = s;
      wbound = s->weight;
      abound = age;
    }
  }
  return cand;
}

MSG_ID dof_GetBlock(DOF_FILE *f, int64_t block, DOF_SLOT **slot) {
  *slot = nullptr;
  if (block < 0 || block >= INT64_MAX / f->block_size)
    return dof__Post(f, DOF_BAD_OFFSET);
  f->access++;
  f->lookups++;
  if (f->access % 16 == 0)
    for (int32_t i = 0; i < f->nslots; i++) f->slots[i].weight /= 2;

  if (block < f->nblocks) {
    DOF_SLOT *s = dof__Find(f, block);
    if (s != nullptr) {
      s->weight += 128;
      s->stamp = f->access;
      f->hits++;
      *slot = s;
      return 0;
    }
  }

  DOF_SLOT *v = dof__Victim(f);
  if (v->dirty) {
    MSG_ID id = dof_Write(f, v);
    if (id != 0) return id;
  }
  /* From here the slot's old contents are gone: should reading fail it
  ** must not still claim the old block. */
  dof__Assign(f, v, -1);
  v->weight = 0;
  MSG_ID id;
  if (block < f->nblocks) {
    id = dof__ReadAt(f, block * f->block_size, v->buf);
    if (id != 0) return id;
    f->block_reads++;
  } else {
    memset(v->buf, 0, (size_t)f->block_size);
    while (f->nblocks <= block) {
      id = dof__WriteAt(f, f->nblocks * f->block_size, v->buf,
                        (size_t)f->block_size);
      if (id != 0) return id;
      f->block_writes++;
      f->nblocks++;
    }
  }
  v->weight = 128;
  v->stamp = f->access;
  dof__Assign(f, v, block);
  v->dirty = 0;
  *slot = v;
  return 0;
}

MSG_ID dof__Copy(int32_t direction, DOF_FILE *f, uint64_t len,
                 uint64_t offset, void *buf) {
  unsigned char *p = (unsigned char *)buf;
  uint64_t bs = (uint64_t)f->block_size;
  int64_t block = (int64_t)(offset / bs);
  uint64_t start = offset % bs;
  while (len > 0) {
    DOF_SLOT *s;
    MSG_ID id = dof_GetBlock(f, block, &s);
    if (id != 0) return id;
    uint64_t n = bs - start < len ? bs - start : len;
    if (direction == DOF_WRITE) {
      memcpy(s->buf + start, p, (size_t)n);
      s->dirty = 1;
    } else {
      memcpy(p, s->buf + start, (size_t)n);
    }
    p += n;
    len -= n;
    start = 0;
    block++;
  }
  return 0;
}

MSG_ID dof_Transfer(int32_t direction, DOF_FILE *f, uint64_t len,
                    uint64_t offset, void *buf) {
  if (direction == DOF_WRITE) f->piece_writes++;
  else f->piece_reads++;
  return dof__Copy(direction, f, len, offset, buf);
}

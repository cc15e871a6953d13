/*
** dof_cache.cpp -- the block cache: lookup with use weights, write-back,
** and byte transfers through it.
*/
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "toolkit/dof/dof_int.h"
#include "toolkit/tk/tk.h"

/* Positioned transfers: one system call per block and no file position
** to keep in step, so there is no seek to spare or to fail. */

/* Writes all n bytes at pos or fails; a short write is a failure too.  A
** failure names the file's full path and the system's reason first (a
** full disk, a file-size limit: what to mend), then WRITE_ERR, whose
** handler may end the run. */
static MSG_ID dof__WriteAt(DOF_FILE *f, int64_t pos, const unsigned char *p,
                           size_t n) {
  while (n > 0) {
    ssize_t w = pwrite(f->fd, p, n, (off_t)pos);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      tk_SystemReason(TKS_SYSTEM_REASON, f->name, w < 0 ? errno : 0);
      return dof__Post(f, DOF_WRITE_ERR);
    }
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

/* The cache's lookup state, so that no step of a lookup passes over
** every slot:
**  - an index from block number to slot: 2^bits bucket heads and a link
**    per slot (-1 ends a chain), holding exactly the slots whose block is
**    not -1;
**  - a bit per slot whose weight is not 0.  A weight is at most 4096 (128
**    per lookup, halved every 16) and reaches 0 after 13 halvings, so only
**    slots used in the last 13 x 16 lookups have one, whatever the cache
**    size: the halving and the victim pass visit those alone (and one
**    word per 64 slots);
**  - a tree of minima over the slots in order, whose leaf is the slot's
**    stamp when its weight is 0 and "none" otherwise.
** The victim pass (dof__Victim) goes through the weighted slots in order
** and finds the weight-0 slots it would meet through the tree.  It
** chooses the very slot a pass over every slot chooses. */
#define DOF_NO_STAMP INT64_MAX

struct DOF_LOOKUP {
  int32_t bits = 0;
  std::vector<int32_t> heads, link;
  std::vector<uint64_t> weighted;  /* bit i % 64 of word i / 64: slot i */
  int32_t leaves = 1;              /* power of two, at least nslots */
  std::vector<int64_t> tree;       /* node k: children 2k, 2k + 1 */
};

MSG_ID dof__LookupMake(DOF_FILE *f) {
  DOF_LOOKUP *l = new (std::nothrow) DOF_LOOKUP;
  if (l == nullptr) return DOF_MALLOC_ERR;
  try {
    size_t n = (size_t)f->nslots;
    while (l->bits < 30 && ((size_t)1 << l->bits) < 2 * n) l->bits++;
    while ((size_t)l->leaves < n) l->leaves *= 2;
    l->heads.assign((size_t)1 << l->bits, -1);
    l->link.assign(n, -1);
    l->weighted.assign((n + 63) / 64, 0);
    /* Empty slots: weight 0, stamp 0; leaves past the slots: none. */
    l->tree.assign(2 * (size_t)l->leaves, DOF_NO_STAMP);
    for (size_t i = 0; i < n; i++) l->tree[(size_t)l->leaves + i] = 0;
    for (size_t k = (size_t)l->leaves - 1; k >= 1; k--)
      l->tree[k] = std::min(l->tree[2 * k], l->tree[2 * k + 1]);
  } catch (const std::bad_alloc &) {
    delete l;
    return DOF_MALLOC_ERR;
  }
  f->lookup = l;
  return 0;
}

void dof__LookupFree(DOF_FILE *f) {
  delete f->lookup;
  f->lookup = nullptr;
}

static uint32_t dof__Bucket(const DOF_LOOKUP *l, int64_t block) {
  return (uint32_t)(((uint64_t)block * 0x9E3779B97F4A7C15ull) >> (64 - l->bits));
}

/* The slot holding block, or null. */
static DOF_SLOT *dof__Find(DOF_FILE *f, int64_t block) {
  const DOF_LOOKUP *l = f->lookup;
  for (int32_t i = l->heads[dof__Bucket(l, block)]; i >= 0; i = l->link[(size_t)i])
    if (f->slots[i].block == block) return &f->slots[i];
  return nullptr;
}

/* Gives slot v the block number block (-1: none), keeping the index. */
static void dof__Assign(DOF_FILE *f, DOF_SLOT *v, int64_t block) {
  DOF_LOOKUP *l = f->lookup;
  int32_t i = (int32_t)(v - f->slots);
  if (v->block >= 0) {
    int32_t *at = &l->heads[dof__Bucket(l, v->block)];
    while (*at >= 0 && *at != i) at = &l->link[(size_t)*at];
    if (*at == i) *at = l->link[(size_t)i];
  }
  v->block = block;
  if (block >= 0) {
    int32_t *head = &l->heads[dof__Bucket(l, block)];
    l->link[(size_t)i] = *head;
    *head = i;
  }
}

/* Sets leaf i of the tree and the minima above it. */
static void dof__TreeSet(DOF_LOOKUP *l, int32_t i, int64_t v) {
  size_t k = (size_t)l->leaves + (size_t)i;
  l->tree[k] = v;
  for (k /= 2; k >= 1; k /= 2) l->tree[k] = std::min(l->tree[2 * k], l->tree[2 * k + 1]);
}

/* Gives slot s its weight and stamp, keeping the weighted bits and the
** tree in step.  Every change of a weight or a stamp goes through here,
** except the halving, which keeps them in step itself. */
static void dof__SetUse(DOF_FILE *f, DOF_SLOT *s, int32_t weight, int64_t stamp) {
  DOF_LOOKUP *l = f->lookup;
  int32_t i = (int32_t)(s - f->slots);
  uint64_t bit = (uint64_t)1 << (i % 64);
  bool was = s->weight != 0;
  s->weight = weight;
  s->stamp = stamp;
  if (weight != 0) {
    l->weighted[(size_t)i / 64] |= bit;
    if (!was) dof__TreeSet(l, i, DOF_NO_STAMP);
  } else {
    l->weighted[(size_t)i / 64] &= ~bit;
    dof__TreeSet(l, i, stamp);
  }
}

static void dof__Halve(DOF_FILE *f) {
  DOF_LOOKUP *l = f->lookup;
  for (size_t w = 0; w < l->weighted.size(); w++) {
    for (uint64_t bits = l->weighted[w]; bits != 0; bits &= bits - 1) {
      int32_t i = (int32_t)(w * 64 + (size_t)__builtin_ctzll(bits));
      DOF_SLOT *s = &f->slots[i];
      s->weight /= 2;
      if (s->weight == 0) {
        l->weighted[w] &= ~((uint64_t)1 << (i % 64));
        dof__TreeSet(l, i, s->stamp);
      }
    }
  }
}

/* The least leaf from slot a on. */
static int64_t dof__TreeMin(const DOF_LOOKUP *l, int32_t a) {
  int64_t m = DOF_NO_STAMP;
  size_t lo = (size_t)l->leaves + (size_t)a, hi = 2 * (size_t)l->leaves;
  while (lo < hi) {
    if (lo & 1) m = std::min(m, l->tree[lo++]);
    if (hi & 1) m = std::min(m, l->tree[--hi]);
    lo /= 2;
    hi /= 2;
  }
  return m;
}

/* The first slot from a on whose leaf is at most v, below node k (which
** covers slots lo to hi - 1); -1 when there is none. */
static int32_t dof__TreeFirst(const DOF_LOOKUP *l, size_t k, int32_t lo, int32_t hi, int32_t a,
                              int64_t v) {
  if (hi <= a || l->tree[k] > v) return -1;
  if (hi - lo == 1) return lo;
  int32_t mid = lo + (hi - lo) / 2;
  int32_t r = dof__TreeFirst(l, 2 * k, lo, mid, a, v);
  return r >= 0 ? r : dof__TreeFirst(l, 2 * k + 1, mid, hi, a, v);
}

/* The slot to reuse: the lightest among the oldest, as one pass in slot
** order finds it -- a slot whose weight is not above the candidate's and
** whose age is above the candidate's becomes the candidate, from the
** bounds 32767 and 0.  Every slot's stamp is below the counter just
** raised, so the first slot always qualifies.
**
** Once a weight-0 slot is the candidate only weight-0 slots can follow,
** each older than the one before, so the pass ends on the first of the
** oldest weight-0 slots from there on.  Before that, the weight-0 slot
** the pass would take next is the first one from the current place on
** that is older than the candidate: when it comes before the next
** weighted slot, the rest of the pass is that one step of the tree. */
static DOF_SLOT *dof__Victim(DOF_FILE *f) {
  const DOF_LOOKUP *l = f->lookup;
  int32_t cand = 0, wbound = 32767;
  int64_t sbound = f->access;  /* older: a stamp below this */
  int32_t from = 0;            /* where the pass is */
  int32_t zero = -2;           /* the first older weight-0 slot from there
                                  on, -1 none, -2 not looked up yet */
  size_t words = l->weighted.size();
  for (size_t w = 0; w <= words; w++) {
    /* The weighted slots in order, then the end of the slots. */
    uint64_t bits = w < words ? l->weighted[w] : 0;
    if (w < words && bits == 0) continue;
    do {
      int32_t j = bits ? (int32_t)(w * 64 + (size_t)__builtin_ctzll(bits)) : f->nslots;
      if (zero == -2) zero = dof__TreeFirst(l, 1, 0, l->leaves, from, sbound - 1);
      if (zero >= 0 && zero < j)
        return &f->slots[dof__TreeFirst(l, 1, 0, l->leaves, from, dof__TreeMin(l, from))];
      if (j == f->nslots) break;
      const DOF_SLOT *s = &f->slots[j];
      if (s->weight <= wbound && s->stamp < sbound) {
        cand = j;
        wbound = s->weight;
        sbound = s->stamp;
        zero = -2;
      }
      from = j + 1;
      bits &= bits - 1;
    } while (bits);
  }
  return &f->slots[cand];
}

MSG_ID dof_GetBlock(DOF_FILE *f, int64_t block, DOF_SLOT **slot) {
  *slot = nullptr;
  if (block < 0 || block >= INT64_MAX / f->block_size)
    return dof__Post(f, DOF_BAD_OFFSET);
  f->access++;
  f->lookups++;
  if (f->access % 16 == 0) dof__Halve(f);

  if (block < f->nblocks) {
    DOF_SLOT *s = dof__Find(f, block);
    if (s != nullptr) {
      dof__SetUse(f, s, s->weight + 128, f->access);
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
  dof__SetUse(f, v, 0, v->stamp);
  MSG_ID id;
  int32_t grown = block >= f->nblocks;
  if (!grown) {
    id = dof__ReadAt(f, block * f->block_size, v->buf);
    if (id != 0) return id;
    f->block_reads++;
  } else {
    /* The blocks before the one asked for are added as zeros at once; the
    ** one asked for is added in the cache, dirty, and written when its
    ** slot is given up: a block the caller is about to fill (a record
    ** going out past the memory budget) is then written once, not once
    ** as zeros and again with its bytes. */
    if (f->flags & DOF_READONLY) return dof__Post(f, DOF_WRITE_ERR);
    memset(v->buf, 0, (size_t)f->block_size);
    while (f->nblocks < block) {
      id = dof__WriteAt(f, f->nblocks * f->block_size, v->buf,
                        (size_t)f->block_size);
      if (id != 0) return id;
      f->block_writes++;
      f->nblocks++;
    }
    f->nblocks = block + 1;
  }
  dof__SetUse(f, v, 128, f->access);
  dof__Assign(f, v, block);
  v->dirty = grown;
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

/*
** mda_cache.cpp -- the per-model entity cache and the stored form of
** records: up to 32 unlocked records of a model stay in memory; any other
** record is written to the model's block file at its last unlock (or, in
** an in-memory model, kept as a stored copy) and brought back at the next
** lock.
**
** A model with a block file holds the stored form of its records in
** memory while the process's held records fit the record budget (see
** mda.h): the chain encoded exactly as the block file would hold it, in
** one allocation of its own that the slot names (MDA_SLOT_HELD).  A record
** that does not fit goes to the block file, packed the same way (an
** MDA_HELD head, then its data), so that it costs the file's writes and
** reads of half its bytes.
**
** Stored chain (packed in memory or in the block file): every block of
** the record's chain, in
** chain order, at consecutive offsets, each with a 24-byte little-endian
** header {size, link offset, link block, next offset, "KLBM", kind,
** flags, 0, 0} followed by the block's data, in which every link variable
** holds the index of the block it points to.  The data are the host's own
** bytes (the file is a private swap file); the header is host-independent.
*/
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "toolkit/dof/dof.h"
#include "toolkit/tk/tk.h"
#include "toolkit/mda/mda_int.h"

#define DBLOCK_HEADER 24u
#define DBLOCK_NONE 0xFFFFFFFFu
/* A single stored block beyond this is not one the database wrote. */
#define DBLOCK_MAX (1u << 30)
#define DBLOCK_BIG 100000u

MSG_ID mda__Dump(MSG_ID id, ...) {
  va_list ap;
  va_start(ap, id);
  char *text = nullptr;
  msg_FormatText(0, id, &text, &ap);
  va_end(ap);
  if (text) {
    fputs(text, mda__dump);
    free(text);
  }
  return id;
}

/* One probe cursor for every model's table; it starts at entry 0. */
static int32_t mda__probe;

static void put32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

static uint32_t get32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
         (uint32_t)p[3] << 24;
}

void mda__CacheRemove(MDA_MODEL *m, MDA_SLOT *s) {
  if (!(s->flags & MDA_SLOT_CACHED)) return;
  uint32_t i = s->flags & MDA_SLOT_CACHE_INDEX;
  if (m->cache_table && (int32_t)i < m->cache_size &&
      m->cache_table[i].slot == s) {
    m->cache_table[i].number = 0;
    m->cache_table[i].slot = nullptr;
  }
  s->flags &= ~(MDA_SLOT_CACHED | MDA_SLOT_CACHE_INDEX);
}

MSG_ID mda__CacheInsert(MDA_MODEL *m, uint32_t number) {
  if (m->cache_size <= 0 || !m->cache_table) return MDA_CACHE_FULL;
  int32_t taken = -1;
  for (int32_t k = 0; k < m->cache_size; k++) {
    int32_t i = mda__probe;
    mda__probe = (mda__probe + 1) % m->cache_size;
    MDA_CACHE_ENTRY *e = &m->cache_table[i];
    if (e->number == 0 || !(e->slot->flags & MDA_SLOT_LOCKED)) {
      taken = i;
      break;
    }
  }
  if (taken < 0) return MDA_CACHE_FULL;
  MDA_CACHE_ENTRY *e = &m->cache_table[taken];
  if (e->number) {
    MDA_SLOT *v = e->slot;
    if (v->flags & MDA_SLOT_MODIFIED) {
      /* A victim that cannot be written keeps its entry and its record. */
      MSG_ID st = mda__SwapOutSlot(m, v, MDA_MAKE_PTR(m - mda__models,
                                                      (uint32_t)e->number), 0);
      if (st) return st;
    } else {
      mda__FreeRecord(v->record);
    }
    v->record = nullptr;
    v->flags &= ~(MDA_SLOT_CACHED | MDA_SLOT_CACHE_INDEX);
  }
  MDA_SLOT *s = mda__SlotOf(m, number);
  e->number = (int32_t)number;
  e->slot = s;
  s->flags = (s->flags & ~MDA_SLOT_CACHE_INDEX) | (uint32_t)taken;
  return 0;
}

/* ---- stored form ---- */

namespace {
struct ChainBlock {
  MDA_MBLOCK *b;
  uint32_t disk_size;   /* 24 + data bytes */
};
}  // namespace

/* Index of the block whose data area holds address a, or -1. */
static int mda__BlockHolding(const std::vector<ChainBlock> &blocks,
                             const std::vector<int> &by_addr, const void *a) {
  const char *p = (const char *)a;
  auto it = std::upper_bound(by_addr.begin(), by_addr.end(), p,
                             [&](const char *x, int i) {
                               return x < (const char *)(blocks[i].b + 1);
                             });
  if (it == by_addr.begin()) return -1;
  int i = *(it - 1);
  const MDA_MBLOCK *b = blocks[i].b;
  if (p + sizeof(void *) <= (const char *)b + b->size) return i;
  return -1;
}

/* Bytes of a record's stored chain (0 when it cannot be stored). */
static uint64_t mda__ChainBytes(void *record) {
  uint64_t total = 0;
  for (MDA_MBLOCK *b = mda__BlockOf(record); b; b = b->next)
    total += DBLOCK_HEADER + mda__BlockDataSize(b);
  return total > 0xFFFFFFF0u ? 0 : total;
}

static void mda__PutHeader(uint8_t *h, uint32_t size, uint32_t link_off, uint32_t link_block,
                           uint32_t next, const MDA_MBLOCK *b) {
  put32(h + 0, size);
  put32(h + 4, link_off);
  put32(h + 8, link_block);
  put32(h + 12, next);
  memcpy(h + 16, "KLBM", 4);
  h[20] = b->kind;
  h[21] = b->flags;
  h[22] = h[23] = 0;
}

/* Serialises a record's chain (total bytes, from mda__ChainBytes) into
** dst, as it lies at offset base of its file; the record in memory is left
** untouched. */
static MSG_ID mda__EncodeChain(void *record, uint8_t *dst, uint32_t total, uint32_t base) {
  MDA_MBLOCK *first = mda__BlockOf(record);
  if (!first->next) {
    /* A record of one block, the common case: no links to renumber. */
    mda__PutHeader(dst, total, 0, DBLOCK_NONE, DBLOCK_NONE, first);
    memcpy(dst + DBLOCK_HEADER, first + 1, total - DBLOCK_HEADER);
    return 0;
  }
  static std::vector<ChainBlock> blocks;
  static std::vector<int> by_addr;
  static std::vector<uint32_t> start;
  blocks.clear();
  for (MDA_MBLOCK *b = first; b; b = b->next)
    blocks.push_back({b, DBLOCK_HEADER + mda__BlockDataSize(b)});
  by_addr.resize(blocks.size());
  for (size_t i = 0; i < blocks.size(); i++) by_addr[i] = (int)i;
  start.resize(blocks.size());
  uint32_t off = 0;
  for (size_t i = 0; i < blocks.size(); i++) {
    start[i] = off;
    off += blocks[i].disk_size;
  }
  if (off != total) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapOut");
  std::sort(by_addr.begin(), by_addr.end(), [](int x, int y) {
    return blocks[x].b < blocks[y].b;
  });
  /* Every link is found before a byte is written, so a chain that cannot
  ** be stored leaves dst (perhaps the stored form in use) as it was. */
  static std::vector<int> holder;
  holder.assign(blocks.size(), -1);
  for (size_t i = 0; i + 1 < blocks.size(); i++) {
    int j = mda__BlockHolding(blocks, by_addr, blocks[i].b->next_holder);
    if (j < 0) return mda__Error(MDA_BAD_MBLOCK, (void *)blocks[i].b);
    holder[i] = j;
  }
  /* Every block's data first: a link variable may sit in a block further
  ** down the chain (a polygon's index block hangs on the record but is
  ** held in the polygon block), and its index must not be overwritten by
  ** that block's copy. */
  for (size_t i = 0; i < blocks.size(); i++)
    memcpy(dst + start[i] + DBLOCK_HEADER, blocks[i].b + 1,
           mda__BlockDataSize(blocks[i].b));
  for (size_t i = 0; i < blocks.size(); i++) {
    MDA_MBLOCK *b = blocks[i].b;
    uint32_t link_off = 0, link_block = DBLOCK_NONE, next = DBLOCK_NONE;
    if (i + 1 < blocks.size()) {
      int j = holder[i];
      uint32_t in_j = (uint32_t)((char *)b->next_holder - (char *)(blocks[j].b + 1));
      link_off = DBLOCK_HEADER + in_j;
      link_block = (uint32_t)j;
      next = base + start[i + 1];
      /* The variable (in block j's copy) names block i + 1 by index. */
      uintptr_t index = i + 1;
      memcpy(dst + start[j] + link_off, &index, sizeof index);
    }
    mda__PutHeader(dst + start[i], blocks[i].disk_size, link_off, link_block, next, b);
  }
  return 0;
}

/* ---- records held in memory ---- */

/* A stored form held in memory: the chain, laid out as at offset 0 of a
** block file, with its zero words left out.  Records are mostly zeros
** (names and handles in fixed fields, unused values), so the held form
** takes about half the bytes of the chain.  data holds a bit per 8-byte
** word of the chain (set: the word is not zero), then the words that are
** not zero, then the chain's last size % 8 bytes. */
typedef struct MDA_HELD {
  uint32_t capacity;   /* bytes of data */
  uint32_t size;       /* bytes of the chain */
  uint8_t data[];
} MDA_HELD;

/* Room the packed form of n chain bytes may need. */
static inline size_t mda__PackBound(uint32_t n) { return (size_t)n + n / 64 + 16; }

/* Packs n chain bytes into dst; the bytes written. */
static uint32_t mda__Pack(const uint8_t *src, uint32_t n, uint8_t *dst) {
  uint32_t words = n / 8, map = (words + 7) / 8;
  memset(dst, 0, map);
  uint8_t *out = dst + map;
  for (uint32_t i = 0; i < words; i++) {
    uint64_t w;
    memcpy(&w, src + 8 * (size_t)i, 8);
    if (w) {
      dst[i >> 3] |= (uint8_t)(1u << (i & 7));
      memcpy(out, &w, 8);
      out += 8;
    }
  }
  memcpy(out, src + 8 * (size_t)words, n % 8);
  out += n % 8;
  return (uint32_t)(out - dst);
}

/* Unpacks a held form into dst (h->size bytes); false when the form does
** not hold what its map says.  Eight words a map byte: all of them kept
** is one copy, and otherwise a clear and a copy of each word kept
** (records are mostly zero words). */
static bool mda__Unpack(const MDA_HELD *h, uint8_t *dst) {
  uint32_t n = h->size, words = n / 8, map = (words + 7) / 8;
  if (map > h->capacity) return false;
  const uint8_t *in = h->data + map, *end = h->data + h->capacity;
  for (uint32_t g = 0; g < map; g++) {
    uint32_t k = words - 8 * g < 8 ? words - 8 * g : 8;
    unsigned bits = h->data[g] & ((1u << k) - 1);
    uint8_t *out = dst + 64 * (size_t)g;
    size_t kept = 8 * (size_t)__builtin_popcount(bits);
    if ((size_t)(end - in) < kept) return false;
    if (kept == 8 * (size_t)k) {
      memcpy(out, in, kept);
      in += kept;
      continue;
    }
    /* Cleared whole, then the words kept put in their places. */
    memset(out, 0, 8 * (size_t)k);
    for (; bits; bits &= bits - 1) {
      memcpy(out + 8 * (size_t)__builtin_ctz(bits), in, 8);
      in += 8;
    }
  }
  if ((uint32_t)(end - in) < n % 8) return false;
  memcpy(dst + 8 * (size_t)words, in, n % 8);
  return true;
}

/* What one held form costs the budget beyond its data: its own head and
** the allocator's (a form too large for the slabs below). */
#define MDA_HELD_OVERHEAD 24u

static size_t mda__held_bytes;
static size_t mda__held_budget = (size_t)MDA_RECORD_MEMORY_DEFAULT << 20;

/* Held forms up to MDA_SLAB_MAX bytes come from slabs of 2 MB, cut in
** sizes of 16 bytes with a free list per size, not from malloc one by
** one: a large drawing holds millions of forms of a few hundred bytes, and
** their allocation (new memory each, never freed until the run ends) and
** the page faults of that memory were the costliest step of storing a
** record.  A slab is a chunk of the records' arena (mda_arena.cpp: aligned
** to a huge page, one fault for its 2 MB).  A dropped form goes to its
** size's list for the next form of that size; the budget counts the bytes
** on the lists too (a form that needs new memory must fit beside them), so
** the slabs never hold more than the budget.  When the last form held
** from the slabs goes (a drawing database is deleted), the slabs go back
** to the arena whole, which keeps them for the next drawing of the run. */
#define MDA_SLAB_GRAIN 16u
#define MDA_SLAB_MAX 4096u
#define MDA_SLAB_BYTES MDA_CHUNK_BYTES

static std::vector<void *> mda__slabs;
static char *mda__slab_next, *mda__slab_end;
static void *mda__slab_free[MDA_SLAB_MAX / MDA_SLAB_GRAIN + 1];
static size_t mda__slab_free_bytes;   /* bytes on the free lists */
static size_t mda__slab_forms;        /* forms held from the slabs */

static inline bool mda__SlabForm(uint32_t capacity) {
  return capacity + sizeof(MDA_HELD) <= MDA_SLAB_MAX;
}

/* The budget's share of a form of that capacity. */
static inline size_t mda__HeldCost(uint32_t capacity) {
  return mda__SlabForm(capacity) ? capacity + sizeof(MDA_HELD) : capacity + MDA_HELD_OVERHEAD;
}

/* A form with room for len bytes of data, when it fits the budget beside
** the forms held (less freed bytes, a form about to go); null when not. */
static MDA_HELD *mda__NewHeld(uint32_t len, size_t freed) {
  size_t bytes = ((size_t)sizeof(MDA_HELD) + len + MDA_SLAB_GRAIN - 1) & ~(size_t)(MDA_SLAB_GRAIN - 1);
  MDA_HELD *h;
  if (bytes > MDA_SLAB_MAX) {
    if (mda__held_bytes + mda__slab_free_bytes - freed + len + MDA_HELD_OVERHEAD > mda__held_budget)
      return nullptr;
    h = (MDA_HELD *)malloc(sizeof(MDA_HELD) + len);
    if (!h) return nullptr;
    h->capacity = len;
  } else {
    void **list = &mda__slab_free[bytes / MDA_SLAB_GRAIN];
    if (*list) {
      if (mda__held_bytes + mda__slab_free_bytes - freed > mda__held_budget) return nullptr;
      h = (MDA_HELD *)*list;
      memcpy(list, h, sizeof(void *));
      mda__slab_free_bytes -= bytes;
    } else {
      if (mda__held_bytes + mda__slab_free_bytes - freed + bytes > mda__held_budget) return nullptr;
      if ((size_t)(mda__slab_end - mda__slab_next) < bytes) {
        char *slab = (char *)mda__ChunkNew();
        if (!slab) return nullptr;
        try {
          mda__slabs.push_back(slab);
        } catch (const std::bad_alloc &) {
          mda__ChunkFree(slab, mda__held_budget);
          return nullptr;
        }
        mda__slab_next = slab;
        mda__slab_end = slab + MDA_SLAB_BYTES;
      }
      h = (MDA_HELD *)mda__slab_next;
      mda__slab_next += bytes;
    }
    h->capacity = (uint32_t)(bytes - sizeof(MDA_HELD));
    mda__slab_forms++;
  }
  mda__held_bytes += mda__HeldCost(h->capacity);
  return h;
}

static void mda__FreeHeld(MDA_HELD *h) {
  mda__held_bytes -= mda__HeldCost(h->capacity);
  if (!mda__SlabForm(h->capacity)) {
    free(h);
    return;
  }
  size_t bytes = h->capacity + sizeof(MDA_HELD);
  if (--mda__slab_forms == 0) {
    for (void *slab : mda__slabs) mda__ChunkFree(slab, mda__held_budget);
    mda__slabs.clear();
    mda__slab_next = mda__slab_end = nullptr;
    memset(mda__slab_free, 0, sizeof mda__slab_free);
    mda__slab_free_bytes = 0;
    return;
  }
  void **list = &mda__slab_free[bytes / MDA_SLAB_GRAIN];
  memcpy(h, list, sizeof(void *));
  *list = h;
  mda__slab_free_bytes += bytes;
}

size_t mda_SetRecordMemory(size_t bytes) {
  size_t old = mda__held_budget;
  mda__held_budget = bytes;
  return old;
}

size_t mda_RecordMemoryHeld(void) { return mda__held_bytes; }

size_t mda__RecordMemoryKept(void) { return mda__held_bytes + mda__slab_free_bytes; }

void mda__ReadRecordMemorySetting(void) {
  const char *v = tk_GetEnvValue(MDA_RECORD_MEMORY_SETTING);
  size_t mb = MDA_RECORD_MEMORY_DEFAULT;
  if (v && *v) {
    char *end = nullptr;
    unsigned long long x = strtoull(v, &end, 10);
    /* A value that is not a plain count of megabytes leaves the default. */
    if (end != v && *end == 0 && x <= ((size_t)-1 >> 21)) mb = (size_t)x;
  }
  mda__held_budget = mb << 20;
}

static inline MDA_HELD *mda__Held(const MDA_SLOT *s) { return (MDA_HELD *)s->stored; }

/* Forgets a slot's held form. */
static void mda__DropHeld(MDA_SLOT *s) {
  mda__FreeHeld(mda__Held(s));
  s->stored = MDA_NO_STORED;
  s->flags &= ~MDA_SLOT_HELD;
}

void mda__ReleaseHeld(MDA_SLOT *s) {
  if (s->flags & MDA_SLOT_HELD) mda__DropHeld(s);
}

/* The packed form of the record last stored: an MDA_HELD head and its
** data, as a held form keeps it and as the block file keeps it past the
** budget (a record written there takes about half the bytes, and so half
** the block file's writes and reads, of its chain). */
static std::vector<uint8_t> mda__form;

/* Packs the record's chain of total bytes into mda__form; *len the bytes
** of its data. */
static MSG_ID mda__PackRecord(void *record, uint32_t total, uint32_t *len) {
  static std::vector<uint8_t> chain;
  chain.resize(total);
  MSG_ID st = mda__EncodeChain(record, chain.data(), total, 0);
  if (st) return st;
  mda__form.resize(sizeof(MDA_HELD) + mda__PackBound(total));
  MDA_HELD *f = (MDA_HELD *)mda__form.data();
  *len = mda__Pack(chain.data(), total, f->data);
  f->capacity = *len;
  f->size = total;
  return 0;
}

/* Writes the record into memory when it fits (its own room or the
** budget): *held 1 done, 0 not held (the caller goes to the block file,
** with the packed form in mda__form, *len bytes of data); returns 0 or a
** failure. */
static MSG_ID mda__HoldRecord(MDA_SLOT *s, uint32_t total, int *held, uint32_t *len) {
  *held = 0;
  MSG_ID st = mda__PackRecord(s->record, total, len);
  if (st) return st;
  MDA_HELD *h = (s->flags & MDA_SLOT_HELD) ? mda__Held(s) : nullptr;
  if (!h || h->capacity < *len) {
    MDA_HELD *n = mda__NewHeld(*len, h ? mda__HeldCost(h->capacity) : 0);
    if (!n) return 0;  /* the block file takes it */
    if (h) mda__DropHeld(s);
    s->stored = (uintptr_t)n;
    s->flags |= MDA_SLOT_HELD;
    h = n;
  }
  memcpy(h->data, ((MDA_HELD *)mda__form.data())->data, *len);
  h->size = total;
  *held = 1;
  return 0;
}

MSG_ID mda__SwapOutSlot(MDA_MODEL *m, MDA_SLOT *s, MDA_PTR ptr, int keep) {
  (void)ptr;
  if (!s->record) return mda__Error(MDA_NULL_MEMPTR);
  if (mda__InMemoryModel(m)) {
    void *copy = s->record;
    if (keep) {
      MSG_ID st = mda__CopyChain(s->record, &copy);
      if (st) return st;
      memcpy(copy, s->record, sizeof(MDA_ENTITY_HEADER));
    }
    if (s->stored) mda__FreeRecord((void *)s->stored);
    s->stored = (uintptr_t)copy;
    if (!keep) s->record = nullptr;
    s->flags &= ~MDA_SLOT_MODIFIED;
    return 0;
  }
  uint64_t total = mda__ChainBytes(s->record);
  if (total == 0) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapOut");
  int held = 0;
  uint32_t len = 0;
  MSG_ID st = 0;
  /* A record once written to the block file stays there. */
  bool packed = (s->flags & MDA_SLOT_HELD) || s->stored == MDA_NO_STORED;
  if (packed) st = mda__HoldRecord(s, (uint32_t)total, &held, &len);
  else st = mda__PackRecord(s->record, (uint32_t)total, &len);
  if (st) return st;
  if (!held) {
    uint32_t need = (uint32_t)sizeof(MDA_HELD) + len;
    /* The block file: a held form that no longer fits goes once the new
    ** form is written. */
    bool was_held = (s->flags & MDA_SLOT_HELD) != 0;
    uint32_t old = was_held || s->stored == MDA_NO_STORED ? DBLOCK_NONE : (uint32_t)s->stored;
    uint32_t off = old;
    bool fresh = true;
    if (old != DBLOCK_NONE) {
      uint32_t have = 0;
      if (dof_PieceSize(m->cache_file, old, &have) == 0 && have >= need) fresh = false;
    }
    if (fresh && (st = dof_Alloc(m->cache_file, need, &off))) return st;
    st = dof_Transfer(DOF_WRITE, m->cache_file, need, off, mda__form.data());
    if (st) {
      /* The old stored form (if any) is still whole; the record stays. */
      if (fresh) dof_Free(m->cache_file, off);
      return st;
    }
    if (was_held) mda__DropHeld(s);
    else if (fresh && old != DBLOCK_NONE) dof_Free(m->cache_file, old);
    s->stored = off;
  }
  s->flags &= ~MDA_SLOT_MODIFIED;
  if (!keep) {
    mda__FreeRecord(s->record);
    s->record = nullptr;
  }
  return 0;
}

MSG_ID mda__SwapOut(int keep, MDA_PTR ptr) {
  MDA_MODEL *m;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  if (!s) return mda__Error(MDA_INVALID_PTR);
  return mda__SwapOutSlot(m, s, ptr, keep & 1);
}

MSG_ID mda__StoreRecord(MDA_MODEL *m, MDA_SLOT *s, MDA_PTR ptr) {
  bool cached = (s->flags & MDA_SLOT_CACHED) != 0;
  MSG_ID st = mda__SwapOutSlot(m, s, ptr, cached ? 1 : 0);
  if (st) return st;
  if (!cached) s->record = nullptr;
  return 0;
}

/* Decodes and checks a stored chain of piece bytes at buf, which lay at
** offset off of its file (0 for a held form); on success *head is the
** record's first block, chained and relinked in memory. */
static MSG_ID mda__DecodeChain(const uint8_t *buf, uint32_t piece, uint32_t off, MDA_PTR ptr,
                               MDA_MBLOCK **head, bool check) {
  *head = nullptr;
  MSG_ID st = 0;
  static std::vector<MDA_MBLOCK *> blocks;
  static std::vector<uint32_t> starts;
  blocks.clear();
  starts.clear();
  MSG_ID bad = 0;
  uint32_t pos = 0;
  for (;;) {
    if ((uint64_t)pos + DBLOCK_HEADER > piece) { bad = 1; break; }
    const uint8_t *h = buf + pos;
    uint32_t size = get32(h);
    uint32_t next = get32(h + 12);
    uint8_t kind = h[20];
    if (size < DBLOCK_HEADER || size > DBLOCK_MAX || (uint64_t)pos + size > piece ||
        memcmp(h + 16, "KLBM", 4) != 0 || (kind != 1 && kind != 2) ||
        (kind == 2 && size < DBLOCK_HEADER + sizeof(MDA_ARRAY_HEAD))) {
      bad = 1;
      break;
    }
    if (check && size > DBLOCK_BIG)
      mda__Dump(MDA_DBG_BIGDBLOCK, (long)size, ptr);
    MDA_MBLOCK *b;
    if ((st = mda__NewMBlock(MDA_NEWBLOCK_FILLED, size - DBLOCK_HEADER, &b))) break;
    b->kind = kind;
    b->flags = h[21];
    memcpy(b + 1, h + DBLOCK_HEADER, size - DBLOCK_HEADER);
    if (!blocks.empty()) blocks.back()->next = b;
    blocks.push_back(b);
    starts.push_back(pos);
    if (next == DBLOCK_NONE) break;
    /* The chain was written at consecutive offsets. */
    if (next != off + pos + size) { bad = 1; break; }
    pos += size;
  }
  if (!st && !bad) {
    size_t n = blocks.size();
    for (size_t i = 0; i < n && !bad; i++) {
      const uint8_t *h = buf + starts[i];
      uint32_t link_off = get32(h + 4), link_block = get32(h + 8);
      if (i + 1 == n) {
        blocks[i]->next_holder = nullptr;
        continue;
      }
      if (link_block >= 65535 || link_block >= n) {
        bad = check ? mda__Dump(MDA_DBG_BADBLOCKNUM, (int)link_block, ptr) : 1;
        break;
      }
      MDA_MBLOCK *j = blocks[link_block];
      if (link_off < DBLOCK_HEADER ||
          (uint64_t)link_off - DBLOCK_HEADER + sizeof(void *) > mda__BlockDataSize(j)) {
        bad = 1;
        break;
      }
      void **var = (void **)((char *)(j + 1) + (link_off - DBLOCK_HEADER));
      uintptr_t index;
      memcpy(&index, var, sizeof index);
      if (index != i + 1) {
        bad = check ? mda__Dump(MDA_DBG_BADPTRNUM, (int)index, ptr) : 1;
        break;
      }
      *var = mda__BlockData(blocks[index]);
      blocks[i]->next_holder = var;
    }
    for (size_t i = 0; i < n && !bad; i++)
      if (blocks[i]->kind == MDA_MBLOCK_ARRAY) mda__RelocateArray(blocks[i]);
    if (!bad && mda__BlockDataSize(blocks[0]) < sizeof(MDA_ENTITY_HEADER)) bad = 1;
  }
  if (st || bad) {
    for (MDA_MBLOCK *b : blocks) mda__FreeBlock(b);
    if (st) return st;
    if (bad != 1) return bad;  /* already printed by the check */
    return mda__Error(MDA_INTERNAL_ERR, "mda__SwapIn");
  }
  blocks[0]->flags |= MDA_MBLOCK_INDEPENDENT;
  *head = blocks[0];
  return 0;
}

/* Reads a stored chain: held in memory or from the block file. */
static MSG_ID mda__ReadChain(MDA_MODEL *m, const MDA_SLOT *s, MDA_PTR ptr, MDA_MBLOCK **head,
                             bool check) {
  *head = nullptr;
  if (s->flags & MDA_SLOT_HELD) {
    const MDA_HELD *h = mda__Held(s);
    static std::vector<uint8_t> chain;
    chain.resize(h->size);
    if (!mda__Unpack(h, chain.data())) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapIn");
    return mda__DecodeChain(chain.data(), h->size, 0, ptr, head, check);
  }
  /* The block file's piece holds the packed form, head first (its
  ** capacity: the bytes of data written; the piece may be larger). */
  uint32_t off = (uint32_t)s->stored;
  uint32_t piece = 0;
  MSG_ID st = dof_PieceSize(m->cache_file, off, &piece);
  if (st) return st;
  static std::vector<uint8_t> buf, chain;
  buf.resize(std::max<size_t>(piece, sizeof(MDA_HELD)));
  if (piece && (st = dof_Transfer(DOF_READ, m->cache_file, piece, off, buf.data())))
    return st;
  MDA_HELD *h = (MDA_HELD *)buf.data();
  if (piece < sizeof(MDA_HELD) || h->capacity > piece - sizeof(MDA_HELD) ||
      (h->size / 8 + 7) / 8 > h->capacity)
    return mda__Error(MDA_INTERNAL_ERR, "mda__SwapIn");
  chain.resize(h->size);
  if (!mda__Unpack(h, chain.data())) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapIn");
  return mda__DecodeChain(chain.data(), h->size, 0, ptr, head, check);
}

MSG_ID mda__SwapInRecord(MDA_MODEL *m, MDA_SLOT *s, MDA_PTR ptr) {
  if (mda__InMemoryModel(m)) {
    if (!s->stored) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapIn");
    void *copy;
    MSG_ID st = mda__CopyChain((void *)s->stored, &copy);
    if (st) return st;
    memcpy(copy, (void *)s->stored, sizeof(MDA_ENTITY_HEADER));
    s->record = copy;
    return 0;
  }
  if (s->stored == MDA_NO_STORED) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapIn");
  MDA_MBLOCK *head;
  MSG_ID st = mda__ReadChain(m, s, ptr, &head, false);
  if (st) return st;
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)mda__BlockData(head);
  if (h->self != ptr) {
    mda_FreeMemory(0, h);
    return mda__Error(MDA_INTERNAL_ERR, "mda__SwapIn");
  }
  s->record = h;
  if (mda__CacheInsert(m, (uint32_t)MDA_PTR_NUMBER(ptr)) == 0)
    s->flags |= MDA_SLOT_CACHED;
  return 0;
}

void *mda__SwapIn(int flags, MDA_PTR ptr) {
  (void)flags;
  MDA_MODEL *m;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  if (!s || mda__SwapInRecord(m, s, ptr)) return nullptr;
  return s->record;
}

MSG_ID mda__FlushCache(MDA_MODEL *m) {
  if (!m->cache_table) return 0;
  for (int32_t i = 0; i < m->cache_size; i++) {
    MDA_CACHE_ENTRY *e = &m->cache_table[i];
    if (!e->number) continue;
    MDA_SLOT *s = e->slot;
    if (s->flags & MDA_SLOT_MODIFIED) {
      MSG_ID st = mda__SwapOutSlot(
          m, s, MDA_MAKE_PTR(m - mda__models, (uint32_t)e->number), 0);
      if (st) return st;
    } else {
      mda__FreeRecord(s->record);
      s->record = nullptr;
    }
    s->flags &= ~(MDA_SLOT_CACHED | MDA_SLOT_CACHE_INDEX);
    e->number = 0;
    e->slot = nullptr;
  }
  return 0;
}

void mda__DropStored(MDA_MODEL *m, MDA_SLOT *s) {
  if (mda__InMemoryModel(m)) {
    if (s->stored) mda__FreeRecord((void *)s->stored);
    s->stored = 0;
  } else if (s->flags & MDA_SLOT_HELD) {
    mda__DropHeld(s);
  } else {
    if (s->stored != MDA_NO_STORED) dof_Free(m->cache_file, (uint32_t)s->stored);
    s->stored = MDA_NO_STORED;
  }
}

MSG_ID mda_CheckDBlocks(int flags, MDA_PTR ptr) {
  (void)flags;
  if (MDA_PTR_IS_NULL(ptr)) return 0;
  MDA_MODEL *m;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  if (!s) return mda__Error(MDA_INVALID_PTR);
  if (mda__InMemoryModel(m) || s->stored == MDA_NO_STORED) return 0;
  MDA_MBLOCK *head;
  MSG_ID st = mda__ReadChain(m, s, ptr, &head, true);
  if (st) return st;
  mda_FreeMemory(0, mda__BlockData(head));
  return 0;
}

MSG_ID mda_CheckMemory(int flags, void *record) {
  (void)flags;
  if (!record) return mda__Error(MDA_NULL_MEMPTR);
  MDA_PTR self = ((MDA_ENTITY_HEADER *)record)->self;
  MdaChain c;
  mda__WalkChain(record, &c);
  MSG_ID first = 0;
  for (MDA_MBLOCK *b : c.blocks) {
    if (b->next && !mda__LinkHolds(&c, b)) {
      MSG_ID id = mda__Dump(MDA_DBG_BADMEMREF, self);
      if (!first) first = id;
    }
  }
  MSG_ID id = 0;
  if (c.stop == MDA_CHAIN_NOTAG) id = mda__Dump(MDA_BAD_MBLOCK, (void *)c.bad);
  if (c.stop == MDA_CHAIN_LOOP) id = mda__Dump(MDA_DBG_BADMEMREF, self);
  return first ? first : id;
}

/*
** mda_cache.cpp -- the per-model entity cache and the stored form of
** records: up to 32 unlocked records of a model stay in memory; any other
** record is written to the model's block file at its last unlock (or, in
** an in-memory model, kept as a stored copy) and brought back at the next
** lock.
**
** Stored chain in the block file: every block of the record's chain, in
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
#include <vector>

#include "toolkit/dof/dof.h"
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

/* Serialises a record's chain into buf; the record in memory is left
** untouched. */
static MSG_ID mda__EncodeChain(void *record, std::vector<uint8_t> &buf,
                               uint32_t base) {
  static std::vector<ChainBlock> blocks;
  static std::vector<int> by_addr;
  static std::vector<uint32_t> start;
  blocks.clear();
  uint64_t total = 0;
  for (MDA_MBLOCK *b = mda__BlockOf(record); b; b = b->next) {
    uint32_t ds = mda__BlockDataSize(b);
    blocks.push_back({b, DBLOCK_HEADER + ds});
    total += DBLOCK_HEADER + ds;
  }
  if (total > 0xFFFFFFF0u) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapOut");
  by_addr.resize(blocks.size());
  for (size_t i = 0; i < blocks.size(); i++) by_addr[i] = (int)i;
  start.resize(blocks.size());
  uint32_t off = 0;
  for (size_t i = 0; i < blocks.size(); i++) {
    start[i] = off;
    off += blocks[i].disk_size;
  }
  buf.assign((size_t)total, 0);
  if (blocks.size() > 1)
    std::sort(by_addr.begin(), by_addr.end(), [](int x, int y) {
      return blocks[x].b < blocks[y].b;
    });
  /* Every block's data first: a link variable may sit in a block further
  ** down the chain (a polygon's index block hangs on the record but is
  ** held in the polygon block), and its index must not be overwritten by
  ** that block's copy. */
  for (size_t i = 0; i < blocks.size(); i++)
    memcpy(buf.data() + start[i] + DBLOCK_HEADER, blocks[i].b + 1,
           mda__BlockDataSize(blocks[i].b));
  for (size_t i = 0; i < blocks.size(); i++) {
    MDA_MBLOCK *b = blocks[i].b;
    uint8_t *h = buf.data() + start[i];
    uint32_t link_off = 0, link_block = DBLOCK_NONE, next = DBLOCK_NONE;
    if (b->next) {
      int j = mda__BlockHolding(blocks, by_addr, b->next_holder);
      if (j < 0) return mda__Error(MDA_BAD_MBLOCK, (void *)b);
      uint32_t in_j = (uint32_t)((char *)b->next_holder - (char *)(blocks[j].b + 1));
      link_off = DBLOCK_HEADER + in_j;
      link_block = (uint32_t)j;
      next = base + start[i + 1];
      /* The variable (in block j's copy) names block i + 1 by index. */
      uintptr_t index = i + 1;
      memcpy(buf.data() + start[j] + link_off, &index, sizeof index);
    }
    put32(h + 0, blocks[i].disk_size);
    put32(h + 4, link_off);
    put32(h + 8, link_block);
    put32(h + 12, next);
    memcpy(h + 16, "KLBM", 4);
    h[20] = b->kind;
    h[21] = b->flags;
  }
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
  static std::vector<uint8_t> buf;
  uint32_t old = s->stored == MDA_NO_STORED ? DBLOCK_NONE : (uint32_t)s->stored;
  uint32_t off = old;
  /* Size first, so the chain can be laid out at its final offset. */
  uint64_t total = 0;
  for (MDA_MBLOCK *b = mda__BlockOf(s->record); b; b = b->next)
    total += DBLOCK_HEADER + mda__BlockDataSize(b);
  if (total > 0xFFFFFFF0u) return mda__Error(MDA_INTERNAL_ERR, "mda__SwapOut");
  bool fresh = true;
  if (old != DBLOCK_NONE) {
    uint32_t have = 0;
    if (dof_PieceSize(m->cache_file, old, &have) == 0 && have >= total)
      fresh = false;
  }
  MSG_ID st;
  if (fresh) {
    st = dof_Alloc(m->cache_file, (uint32_t)total, &off);
    if (st) return st;
  }
  st = mda__EncodeChain(s->record, buf, off);
  if (!st) st = dof_Transfer(DOF_WRITE, m->cache_file, (uint32_t)buf.size(), off, buf.data());
  if (st) {
    /* The old stored form (if any) is still whole; the record stays. */
    if (fresh) dof_Free(m->cache_file, off);
    return st;
  }
  if (fresh && old != DBLOCK_NONE) dof_Free(m->cache_file, old);
  s->stored = off;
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

/* Reads and checks a stored chain; on success *head is the record's first
** block, chained and relinked in memory. */
static MSG_ID mda__ReadChain(MDA_MODEL *m, uint32_t off, MDA_PTR ptr,
                             MDA_MBLOCK **head, bool check) {
  *head = nullptr;
  uint32_t piece = 0;
  MSG_ID st = dof_PieceSize(m->cache_file, off, &piece);
  if (st) return st;
  static std::vector<uint8_t> buf;
  buf.resize(piece);
  if (piece && (st = dof_Transfer(DOF_READ, m->cache_file, piece, off, buf.data())))
    return st;
  static std::vector<MDA_MBLOCK *> blocks;
  static std::vector<uint32_t> starts;
  blocks.clear();
  starts.clear();
  MSG_ID bad = 0;
  uint32_t pos = 0;
  for (;;) {
    if ((uint64_t)pos + DBLOCK_HEADER > piece) { bad = 1; break; }
    const uint8_t *h = buf.data() + pos;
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
    if ((st = mda__NewMBlock(0, size - DBLOCK_HEADER, &b))) break;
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
      const uint8_t *h = buf.data() + starts[i];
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
  MSG_ID st = mda__ReadChain(m, (uint32_t)s->stored, ptr, &head, false);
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
  MSG_ID st = mda__ReadChain(m, (uint32_t)s->stored, ptr, &head, true);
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

/*
** mda_debug.cpp -- the debug commands: models, entities, field layouts,
** slots, locks, cache entries, memory chains and named values printed to
** the dump stream; entities and models checked; entities, lists of them
** and models saved to the saved-model text.  The field editor is in
** mda_edit.cpp; the texts are in mda.h.
**
** These commands are for a developer looking at a database that may be
** damaged, so they trust nothing they walk: a memory chain is followed
** only through headers that are ours and never round a loop, and a free
** list is followed no further than the model has numbers.
*/
#include <strings.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_int.h"

/* ---- Block chains that damage cannot lead astray ------------------------- */

static bool mda__OurHeader(const MDA_MBLOCK *b) {
  // The magic is tested before kind and size, which mean nothing in a block that is not ours.
  if (memcmp(b->magic, MDA_MBLOCK_MAGIC, 4) != 0) return false;
  if (b->kind == MDA_MBLOCK_PLAIN) return b->size >= MDA_MBLOCK_HDR;
  // An array block must also have room for its MDA_ARRAY_HEAD, since mda_dbgPrintMemory reads that
  // head straight after the header.
  if (b->kind == MDA_MBLOCK_ARRAY)
    return b->size >= MDA_MBLOCK_HDR + sizeof(MDA_ARRAY_HEAD);
  return false;
}

// Follows next from the record's block and fills c with the blocks in chain order and their data
// ranges. A null next ends the walk normally; a foreign header is left in bad, and a block met
// twice sets again. In both of those cases the blocks gathered so far stay in c.
void mda__WalkChain(void *record, MdaChain *c) {
  *c = MdaChain();
  std::unordered_map<const MDA_MBLOCK *, int> seen;
  for (MDA_MBLOCK *b = mda__BlockOf(record); b; b = b->next) {
    if (!mda__OurHeader(b)) {
      c->stop = MDA_CHAIN_NOTAG;
      c->bad = b;
      break;
    }
    // emplace both tests and records: if b is already there, the map keeps its first position. A
    // chain of blocks 0, 1, 2 whose last next leads back to block 1 stops with again = 1.
    auto at = seen.emplace(b, (int)c->blocks.size());
    if (!at.second) {
      c->stop = MDA_CHAIN_LOOP;
      c->again = at.first->second;
      break;
    }
    c->blocks.push_back(b);
    // The range leaves out the header, but b->size counts it, so the end is measured from b and
    // not from start.
    uintptr_t start = (uintptr_t)(b + 1);
    c->extents.push_back({start, (uintptr_t)b + b->size});
  }
  // mda__LinkInChain searches the ranges by address and needs them sorted; blocks keeps its chain
  // order, because its indexes are what the commands print.
  std::sort(c->extents.begin(), c->extents.end());
}

// Tells whether the whole pointer variable at holder lies in the data of one block; holder itself
// is not read. With 8-byte pointers and a range of 100 to 140, a variable at 132 passes, while one
// at 136 would end at 144 and fails.
bool mda__LinkInChain(const MdaChain *c, void *const *holder) {
  uintptr_t at = (uintptr_t)holder;
  /* The last block starting at or before the variable. */
  auto it = std::upper_bound(c->extents.begin(), c->extents.end(),
                             std::make_pair(at, UINTPTR_MAX));
  // Either there are no ranges or the variable lies below the lowest of them.
  if (it == c->extents.begin()) return false;
  --it;
  return at >= it->first && at + sizeof(void *) <= it->second;
}

// The order of the tests matters: next_holder is read through only once it is known to lie in a
// block of the chain, so a damaged holder is not followed.
bool mda__LinkHolds(const MdaChain *c, const MDA_MBLOCK *b) {
  return b->next_holder && mda__LinkInChain(c, b->next_holder) &&
         *b->next_holder == mda__BlockData(b->next);
}

/* ---- Helpers --------------------------------------------------------------- */

bool mda__ParseU32(const char *text, uint32_t *value) {
  // Blanks may stand before and after the number, but a sign may not: "-1" has no digit at its
  // start and is refused. *value is written only on success.
  const char *s = text + strspn(text, " \t");
  int base = 10;
  size_t plen = strlen(MDA_DBG_HEX);
  if (!strncasecmp(s, MDA_DBG_HEX, plen)) {
    base = 16;
    s += plen;
  }
  // The sum is 64 bits wide and checked after each digit, so it cannot wrap: before a step v is at
  // most UINT32_MAX, and 16 times that plus 15 still fits. 4294967295 is accepted and 4294967296
  // refused.
  uint64_t v = 0;
  const char *digits = s;
  for (; *s; s++) {
    int d;
    if (*s >= '0' && *s <= '9') d = *s - '0';
    else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
    else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
    else break;
    v = v * (uint64_t)base + (uint64_t)d;
    if (v > UINT32_MAX) return false;
  }
  // Refuses text without digits, such as the bare prefix, and text with more than blanks after the
  // number: "12 " gives 12, "12 x" fails.
  if (s == digits || s[strspn(s, " \t")]) return false;
  *value = (uint32_t)v;
  return true;
}

/* Entry of a model the command names: null after printing INVALID_MODEL
** (its id in *st) when the model is not in use. */
static MDA_MODEL *mda__DbgModel(int model, MSG_ID *st) {
  *st = 0;
  MDA_MODEL *m = mda__Model(model);
  if (m && m->in_use) return m;
  *st = mda__Dump(MDA_INVALID_MODEL);
  return nullptr;
}

/* Whether a command goes on with a pointer: not for a null one (0), nor a
** pointer of a model not in use (INVALID_MODEL printed), nor a number that
** names no entity: MDA_DBG_NOENTITY printed and 0, or with strict the
** INVALID_PTR text printed and its id. */
static bool mda__DbgEntity(MDA_PTR ptr, bool strict, MSG_ID *st) {
  *st = 0;
  // *st is already 0 here, so a caller that returns it reports success for a null pointer.
  if (MDA_PTR_IS_NULL(ptr)) return false;
  if (!mda__DbgModel(MDA_PTR_MODEL(ptr), st)) return false;
  if (mda__LiveSlot(ptr, nullptr)) return true;
  if (strict)
    *st = mda__Dump(MDA_INVALID_PTR);
  else
    msg_Fprintf(mda__dump, MDA_DBG_NOENTITY, ptr, ptr);
  return false;
}

/* Runs fn on every live entity of a model, ascending; the first failure. */
template <class F>
static MSG_ID mda__DbgEach(int model, F fn) {
  MSG_ID st;
  MDA_MODEL *m = mda__DbgModel(model, &st);
  if (!m) return st;
  // A failure does not end the loop; later entities are still visited, and only the first status
  // is kept for the caller.
  MSG_ID first = 0;
  // Numbers start at 1, as 0 is the null number, and high_water is one past the last number to
  // look at.
  for (int32_t n = 1; n < m->high_water; n++) {
    if (mda__SlotOf(m, (uint32_t)n)->flags & (MDA_SLOT_FREE | MDA_SLOT_RESERVED)) continue;
    st = fn(MDA_MAKE_PTR(model, (uint32_t)n));
    if (st && !first) first = st;
  }
  return first;
}

static int mda__LockedCount(const MDA_MODEL *m) {
  int n = 0;
  for (int32_t i = 1; i < m->high_water; i++) {
    uint32_t f = mda__SlotOf((MDA_MODEL *)m, (uint32_t)i)->flags;
    if ((f & MDA_SLOT_LOCKED) && !(f & (MDA_SLOT_FREE | MDA_SLOT_RESERVED))) n++;
  }
  return n;
}

/* Length of the free list, followed no further than the model has
** numbers, and only through free slots. */
static int mda__FreeCount(MDA_MODEL *m) {
  // In a free slot, stored holds the number of the next free one, and 0 ends the list: a head of 5
  // with 5 -> 3 -> 0 counts 2. If damage makes 3 lead back to 5, the count stops at high_water. A
  // slot with any flag besides MDA_SLOT_FREE ends the walk too.
  int n = 0;
  for (uint32_t k = m->free_head; k && k < (uint32_t)m->high_water && n < m->high_water; n++) {
    MDA_SLOT *s = mda__SlotOf(m, k);
    if (s->flags != MDA_SLOT_FREE) break;
    k = (uint32_t)s->stored;
  }
  return n;
}

// The caller must have checked that ptr names a model in use, since the model entry is read here
// without a test.
void mda__PrintEntityHead(MDA_PTR ptr, const void *record) {
  const MDA_ENTITY_HEADER *h = (const MDA_ENTITY_HEADER *)record;
  const DDF *d = mda__Model(MDA_PTR_MODEL(ptr))->ddf;
  // The index comes from the record and may be damaged, so it is held against ntypes before it
  // selects a name or size; otherwise "?" and 0 are printed.
  bool known = h->type_index < (uint32_t)d->ntypes;
  msg_Fprintf(mda__dump, MDA_DBG_ENTITY, ptr, ptr, h->owner);
  msg_Fprintf(mda__dump, MDA_DBG_TYPE, h->dtf, known ? d->ent_names[h->type_index] : "?",
              known ? (unsigned)d->ent_sizes[h->type_index] : 0u);
}

MSG_ID mda__PrintParents(MDA_PTR ptr) {
  // Both start out empty, so if mda_GetParents fails without setting them, the loop does nothing
  // and free gets a null pointer. The array is released here.
  int n = 0;
  MDA_PTR *parents = nullptr;
  MSG_ID st = mda_GetParents(0, ptr, &n, &parents);
  fputs(MDA_DBG_PARENTS, mda__dump);
  for (int i = 0; i < n; i++) msg_Fprintf(mda__dump, MDA_DBG_PARENT, parents[i]);
  if (!n) fputs(MDA_DBG_NOPARENTS, mda__dump);
  fputc('\n', mda__dump);
  free(parents);
  return st;
}

/* ---- Saving ---------------------------------------------------------------- */

MSG_ID mda_dbgSaveList(int flags, const char *file, const char *text) {
  (void)flags;
  if (!file || !text) return 0;
  static const char seps[] = " \t\r\n,";
  MDA_PTR ptrs[MDA_DBG_LIST_MAX];
  int n = 0, items = 0;
  for (const char *p = text + strspn(text, seps); *p; p += strspn(p, seps)) {
    size_t len = strcspn(p, seps);
    std::string item(p, len);
    p += len;
    // The limit counts every item, bad ones included, so n can never pass the end of ptrs. The
    // message appears only when there is an item beyond the limit.
    if (items == MDA_DBG_LIST_MAX) {
      fprintf(mda__dump, MDA_DBG_LIST_MANY, MDA_DBG_LIST_MAX);
      break;
    }
    items++;
    uint32_t v;
    // A bad item is reported and skipped; the good ones around it are still saved.
    if (!mda__ParseU32(item.c_str(), &v))
      fprintf(mda__dump, MDA_DBG_LIST_BAD, (int)std::min<size_t>(len, 40), item.c_str());
    else if (!mda_IsValidPtr(v))
      fprintf(mda__dump, MDA_DBG_LIST_NOPTR, (int)std::min<size_t>(len, 40), item.c_str());
    else
      ptrs[n++] = v;
  }
  // Returning here keeps an existing file from being overwritten when no item was usable.
  if (!n) {
    fputs(MDA_DBG_LIST_NONE, mda__dump);
    return 0;
  }
  return mda_SaveEntities(MDA_SAVE_OVERWRITE, file, n, ptrs);
}

MSG_ID mda_dbgSaveEntity(int flags, const char *file, MDA_PTR ptr) {
  (void)flags;
  // Needs its 0, because a null file skips mda__DbgEntity, which would otherwise set it.
  MSG_ID st = 0;
  if (!file || !mda__DbgEntity(ptr, true, &st)) return st;
  return mda_SaveEntities(MDA_SAVE_OVERWRITE, file, 1, &ptr);
}

MSG_ID mda_dbgSaveModel(int flags, const char *file, int model) {
  (void)flags;
  MSG_ID st;
  if (!file || !model) return 0;
  if (!mda__DbgModel(model, &st)) return st;
  return mda_SaveModel(MDA_SAVE_OVERWRITE, file, 0, &model);
}

/* ---- Printing -------------------------------------------------------------- */

MSG_ID mda_dbgPrintModels(int flags) {
  MSG_ID first = 0;
  for (int i = 1; i <= MDA_MAX_MODELS; i++) {
    MDA_MODEL *m = mda__Model(i);
    if (!m || !m->in_use) continue;
    MDA_MODEL_INFO info;
    MSG_ID st = mda_GetModelInfo(i, &info);
    if (!st) {
      fprintf(mda__dump, MDA_DBG_MODEL, i, info.name, info.ddf_name, info.ddf_version,
              info.entity_count, info.keep_back_pointers ? "yes" : "no");
      if (flags & MDA_DBG_DETAIL)
        fprintf(mda__dump, MDA_DBG_MODEL_LINE, i, info.name[0] ? info.name : MDA_DBG_UNNAMED,
                info.entity_count, mda__FreeCount(m), mda__LockedCount(m));
      // Runs only if the model's information could be read; its status then counts as the model's
      // result, and the loop goes on to the next model either way.
      st = mda_CheckBackPtrs(0, i);
    }
    if (st && !first) first = st;
  }
  return first;
}

MSG_ID mda_dbgPrintModel(int flags, int model) {
  if (!model) return 0;
  return mda__DbgEach(model, [flags](MDA_PTR p) {
    MSG_ID st = mda_dbgPrintEntity(flags, p);
    fputc('\n', mda__dump);
    return st;
  });
}

MSG_ID mda_dbgPrintEntity(int flags, MDA_PTR ptr) {
  (void)flags;
  MSG_ID st;
  if (!mda__DbgEntity(ptr, false, &st)) return st;
  void *rec;
  if ((st = mda_LockEntity(MDA_LOCK_WRITE, ptr, &rec))) return st;
  mda__PrintEntityHead(ptr, rec);
  // ddf_PrintField writes to the field printer's own stream, so that is pointed at the dump stream
  // for the walk. There must be no return before it is put back.
  FILE *old = ddf_SetPrintStream(mda__dump);
  st = mda_VisitFields(0, rec, ddf_PrintField);
  ddf_SetPrintStream(old);
  // The unlock runs even when the walk failed, or the entity would stay locked.
  MSG_ID un = mda_UnlockEntity(0, ptr);
  MSG_ID pa = mda__PrintParents(ptr);
  // The earliest failure wins: the walk, then the unlock, then the parents.
  return st ? st : un ? un : pa;
}

// Number of the last field printed. It lives outside the visitor, which has no context argument,
// and mda_dbgPrintLayout sets it to 0 before each walk, so the first field is 1.
static int layout_n;

static MSG_ID mda__LayoutField(void *record, int count, int type, void *address,
                               const DDF_FIELD *d) {
  (void)record;
  const char *kw = type >= 0 && type < DDF_NTYPES ? ddf_Types[type].keyword : "?";
  const char *name = d ? ddf_FieldName(d) : "";
  void *field = address;
  // For an array kept outside the record, address leads to the array block, so the field's own
  // place is asked for separately; for other fields the two printed addresses are the same.
  if (d && (d->flags_b & DDF_FB_ARRAY) && !(d->flags_b & DDF_FB_INLINE)) field = ddf_ArrayField();
  fprintf(mda__dump, MDA_DBG_LAYOUT, ++layout_n, count, kw, *name ? name : MDA_DBG_NONAME,
          (const void *)d, field, address);
  return 0;
}

MSG_ID mda_dbgPrintLayout(int flags, MDA_PTR ptr) {
  (void)flags;
  MSG_ID st;
  if (!mda__DbgEntity(ptr, false, &st)) return st;
  void *rec;
  if ((st = mda_LockEntity(0, ptr, &rec))) return st;
  layout_n = 0;
  st = mda_VisitFields(0, rec, mda__LayoutField);
  MSG_ID un = mda_UnlockEntity(0, ptr);
  return st ? st : un;
}

MSG_ID mda_dbgPrintSlot(int flags, MDA_PTR ptr) {
  (void)flags;
  MSG_ID st;
  if (MDA_PTR_IS_NULL(ptr)) return 0;
  MDA_MODEL *m = mda__DbgModel(MDA_PTR_MODEL(ptr), &st);
  if (!m) return st;
  uint32_t n = (uint32_t)MDA_PTR_NUMBER(ptr);
  // Tested before the slot is fetched. Liveness is not required, so free and reserved slots below
  // high_water can be printed as well.
  if (n >= (uint32_t)m->high_water) {
    msg_Fprintf(mda__dump, MDA_DBG_NOENTITY, ptr, ptr);
    return 0;
  }
  const MDA_SLOT *s = mda__SlotOf(m, n);
  char stored[64];
  // What stored means depends on the slot, so the order of these cases matters: a free-list link
  // in a free slot, an address in an in-memory model or a held slot, and otherwise a number for
  // which MDA_NO_STORED means none.
  if (s->flags & MDA_SLOT_FREE)
    snprintf(stored, sizeof stored, MDA_DBG_STORED_NONE);
  else if (mda__InMemoryModel(m))
    snprintf(stored, sizeof stored, s->stored ? MDA_DBG_STORED_COPY : MDA_DBG_STORED_NONE,
             (void *)s->stored);
  else if (s->flags & MDA_SLOT_HELD)
    snprintf(stored, sizeof stored, MDA_DBG_STORED_HELD, (void *)s->stored);
  else if (s->stored != MDA_NO_STORED)
    snprintf(stored, sizeof stored, MDA_DBG_STORED_AT, (unsigned long)s->stored);
  else
    snprintf(stored, sizeof stored, MDA_DBG_STORED_NONE);
  static const char *const names[] = MDA_DBG_FLAGNAMES;
  std::string set;
  // Name b belongs to the bit MDA_SLOT_CACHED << b, so the order of MDA_DBG_FLAGNAMES must follow
  // the flag bits upward from MDA_SLOT_CACHED.
  for (int b = 0; b < (int)(sizeof names / sizeof names[0]); b++)
    if (s->flags & (MDA_SLOT_CACHED << b)) {
      if (!set.empty()) set += ' ';
      set += names[b];
    }
  msg_Fprintf(mda__dump, MDA_DBG_SLOT, ptr, ptr, s->dtf, s->record, stored,
              set.empty() ? MDA_DBG_NONAME : set.c_str(), s->flags & MDA_SLOT_CACHE_INDEX,
              MDA_LOCKS(s->flags));
  return 0;
}

MSG_ID mda_dbgPrintLocked(int flags, int model) {
  if (!model) return 0;
  return mda__DbgEach(model, [flags](MDA_PTR p) {
    MDA_SLOT *s = mda__LiveSlot(p, nullptr);
    return s && (s->flags & MDA_SLOT_LOCKED) ? mda_dbgPrintSlot(flags, p) : 0;
  });
}

MSG_ID mda_dbgPrintCache(int flags, int model) {
  MSG_ID st;
  if (!model) return 0;
  MDA_MODEL *m = mda__DbgModel(model, &st);
  if (!m) return st;
  int used = 0;
  // Without a table the loop runs zero times, and the total line still appears with 0 used.
  for (int32_t i = 0; m->cache_table && i < m->cache_size; i++) {
    const MDA_CACHE_ENTRY *e = &m->cache_table[i];
    // Entity numbers start at 1, so 0 marks an empty entry.
    if (!e->number) continue;
    used++;
    fprintf(mda__dump, MDA_DBG_CACHE_ENTRY, (int)i, model, (long)e->number);
    mda_dbgPrintSlot(flags, MDA_MAKE_PTR(model, (uint32_t)e->number));
  }
  fprintf(mda__dump, MDA_DBG_CACHE_TOTAL, model, (int)m->cache_size, used);
  return 0;
}

MSG_ID mda_dbgPrintMemory(int flags, void *record) {
  (void)flags;
  if (!record) return 0;
  MDA_PTR self = ((const MDA_ENTITY_HEADER *)record)->self;
  MdaChain c;
  mda__WalkChain(record, &c);
  MSG_ID result = 0;
  // Each defect prints its own message, but the command returns the id of the first.
  auto bad = [&] {
    MSG_ID id = mda__Dump(MDA_DBG_BADMEMREF, self);
    if (!result) result = id;
  };
  uint64_t total = 0;
  for (size_t i = 0; i < c.blocks.size(); i++) {
    const MDA_MBLOCK *b = c.blocks[i];
    total += b->size;
    fprintf(mda__dump, MDA_DBG_BLOCK, (int)i, (const void *)b, (unsigned)b->kind, (unsigned)b->size);
    if (b->kind == MDA_MBLOCK_ARRAY) {
      const MDA_ARRAY_HEAD *h = (const MDA_ARRAY_HEAD *)(b + 1);
      fprintf(mda__dump, MDA_DBG_ARRAY, h->self, (int)h->ndims, (int)h->dims[0], (int)h->dims[1],
              (int)h->dims[2], (int)h->dims[3], (int)h->elsize, (int)h->nptrs, (int)h->head_size);
    }
    fprintf(mda__dump, MDA_DBG_LINK, (const void *)b->next, (const void *)b->next_holder);
    // The last block has no link to verify.
    if (!b->next) continue;
    // Two different defects: a holder that is null or outside the blocks walked is only reported,
    // never read, while one inside them is read and must point to the data of the next block.
    if (!b->next_holder || !mda__LinkInChain(&c, b->next_holder)) {
      fputs(MDA_DBG_STRAYLINK, mda__dump);
      bad();
    } else if (*b->next_holder != mda__BlockData(b->next)) {
      fprintf(mda__dump, MDA_DBG_BADLINK, *b->next_holder, mda__BlockData(b->next));
      bad();
    }
  }
  // The foreign header is printed under the next free index, so after good blocks 0 to 2 it shows
  // as 3. It is not in blocks and so adds nothing to the total.
  if (c.stop == MDA_CHAIN_NOTAG) {
    fprintf(mda__dump, MDA_DBG_BLOCK, (int)c.blocks.size(), (const void *)c.bad,
            (unsigned)c.bad->kind, (unsigned)c.bad->size);
    fputs(MDA_DBG_NOTAG, mda__dump);
    bad();
  } else if (c.stop == MDA_CHAIN_LOOP) {
    fprintf(mda__dump, MDA_DBG_LOOP, c.again);
    bad();
  }
  fprintf(mda__dump, MDA_DBG_MEMTOTAL, (unsigned)total, (int)c.blocks.size());
  return result;
}

MSG_ID mda_dbgPrintNamedValues(int flags, int model) {
  (void)flags;
  MSG_ID st;
  if (!model) return 0;
  MDA_MODEL *m = mda__DbgModel(model, &st);
  if (!m) return st;
  fprintf(mda__dump, MDA_DBG_NAMED_HEAD, model);
  mda__ForEachNamedValue(
      m,
      [](void *, const MDA_NAMED_VALUE *v) {
        fprintf(mda__dump, MDA_DBG_NAMED, v->name, v->value[0], v->value[1]);
      },
      nullptr);
  return 0;
}

// The result is a count and not a status: an unknown model prints its message and gives 0, the
// same as a model with nothing locked.
int mda_dbgCountLocked(int flags, int model) {
  (void)flags;
  MSG_ID st;
  if (!model) return 0;
  MDA_MODEL *m = mda__DbgModel(model, &st);
  return m ? mda__LockedCount(m) : 0;
}

/* ---- Checking -------------------------------------------------------------- */

MSG_ID mda_dbgCheckEntity(MDA_PTR ptr) {
  MSG_ID st;
  if (!mda__DbgEntity(ptr, true, &st)) return st;
  // A failure here returns before the lock is taken, so there is nothing to release.
  if ((st = mda_CheckDBlocks(0, ptr))) return st;
  void *rec;
  if ((st = mda_LockEntity(0, ptr, &rec))) return st;
  // The memory check works on the record in memory, so it must come between lock and unlock.
  st = mda_CheckMemory(0, rec);
  MSG_ID un = mda_UnlockEntity(0, ptr);
  return st ? st : un;
}

MSG_ID mda_dbgCheckModel(int flags, int model) {
  (void)flags;
  if (!model) return 0;
  // One bad entity does not stop the check of the others; the first failure is returned.
  return mda__DbgEach(model, mda_dbgCheckEntity);
}

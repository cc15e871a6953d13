/*
** mda_copy.cpp -- copying records and entities: a record's block chain
** with every internal link renumbered, and the deep copy that copies the
** entities a record points at, each once, into a target model.
*/
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "toolkit/mda/mda_int.h"

// Entity copying recurses on top of block copying: mda_CopyEntity duplicates one record through
// mda_CopyRecord and mda__CopyChain, then walks the copy's pointer fields with mda__CopyField,
// which calls mda_CopyEntity again for a child not yet in the map. The static copy_state carries
// the target model, filter and source-to-copy map, so inner calls (flag bit 0 set) rely on the
// outermost one having set it up. The outermost copy comes back as a bare record without an entity
// number; inner copies become entities of the target model.
MSG_ID mda__CopyChain(void *source, void **copy) {
  *copy = nullptr;
  if (!source) return mda__Error(MDA_NULL_MEMPTR);
  MDA_MBLOCK *head = mda__BlockOf(source);
  if (!head->next && head->kind == MDA_MBLOCK_PLAIN) {
    /* Most records are one block: no links to renumber. */
    MDA_MBLOCK *c;
    MSG_ID st = mda__NewMBlock(MDA_NEWBLOCK_FILLED, mda__BlockDataSize(head), &c);
    if (st) return st;
    c->flags = head->flags;
    memcpy(c + 1, head + 1, mda__BlockDataSize(head));
    *copy = c + 1;
    return 0;
  }
  std::vector<MDA_MBLOCK *> olds, news;
  for (MDA_MBLOCK *b = mda__BlockOf(source); b; b = b->next) {
    MDA_MBLOCK *c;
    MSG_ID st = mda__NewMBlock(MDA_NEWBLOCK_FILLED, mda__BlockDataSize(b), &c);
    if (st) {
      for (MDA_MBLOCK *x : news) mda__FreeBlock(x);
      return st;
    }
    c->kind = b->kind;
    c->flags = b->flags;
    memcpy(c + 1, b + 1, mda__BlockDataSize(b));
    if (!news.empty()) news.back()->next = c;
    olds.push_back(b);
    news.push_back(c);
  }
  /* Old blocks by address, to find the block that holds each link. */
  std::vector<size_t> order(olds.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t x, size_t y) { return olds[x] < olds[y]; });
  // next_holder of block i is the address of the variable that points to block i + 1, and it may
  // sit in any block of the chain. Its offset is carried over: if block 0's holder lies 40 data
  // bytes into old block 2, the variable 40 bytes into new block 2 gets the address of new block
  // 1's data. The last block has no successor and is left out.
  for (size_t i = 0; i + 1 < news.size(); i++) {
    char *h = (char *)olds[i]->next_holder;
    auto it = std::upper_bound(order.begin(), order.end(), h,
                               [&](char *x, size_t k) {
                                 return x < (char *)(olds[k] + 1);
                               });
    size_t k = it == order.begin() ? SIZE_MAX : *(it - 1);
    // The whole pointer must fit inside the block found, as the search only proves that the
    // block's data starts at or below h.
    if (k == SIZE_MAX || h + sizeof(void *) > (char *)olds[k] + olds[k]->size) {
      for (MDA_MBLOCK *x : news) mda__FreeBlock(x);
      return mda__Error(MDA_BAD_MBLOCK, (void *)olds[i]);
    }
    void **var = (void **)((char *)(news[k] + 1) + (h - (char *)(olds[k] + 1)));
    *var = mda__BlockData(news[i + 1]);
    news[i]->next_holder = var;
  }
  for (MDA_MBLOCK *c : news)
    if (c->kind == MDA_MBLOCK_ARRAY) mda__RelocateArray(c);
  *copy = mda__BlockData(news[0]);
  return 0;
}

MSG_ID mda_CopyRecord(int flags, int model, void *source, void **copy) {
  (void)flags;
  *copy = nullptr;
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  if (!source) return mda__Error(MDA_NULL_MEMPTR);
  /* The target's definition may order its types differently. */
  int index = mda__TypeIndex(m, ((MDA_ENTITY_HEADER *)source)->dtf);
  if (index < 0) return MDA_TYPE_NOT_IN_DDF;
  MSG_ID st = mda__CopyChain(source, copy);
  if (st) return st;
  MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)*copy;
  h->type_index = (uint32_t)index;
  // Number 0 ties the copy to the target model without naming an entity; an inner copy gets its
  // number from mda_CreatePointer.
  h->self = MDA_MAKE_PTR(model, 0);
  h->owner = ((MDA_ENTITY_HEADER *)source)->owner;
  return 0;
}

/* State of one top-level copy, saved around nested copies. */
namespace {
// mda_CopyEntity puts the saved state back at the end, so a filter may start a top-level copy of
// its own.
struct CopyState {
  int model;
  MDA_COPY_FILTER filter;
  std::map<MDA_PTR, MDA_PTR> *map;
};
struct FieldCtx {
  bool top;
  MDA_PTR copy_ptr;
};
}  // namespace
static CopyState copy_state;

static MSG_ID mda__CopyField(void *vctx, void *record, MDA_PTR *field) {
  (void)record;
  FieldCtx *ctx = (FieldCtx *)vctx;
  MDA_PTR child = *field;
  // When the filter refuses a child, the field gets whatever the filter stored in value, or null
  // if it stored nothing.
  MDA_PTR value = 0;
  if (!MDA_PTR_IS_NULL(child) &&
      (!copy_state.filter || copy_state.filter(child, &value))) {
    auto it = copy_state.map->find(child);
    if (it != copy_state.map->end()) {
      value = it->second;
    } else {
      void *src;
      MSG_ID st = mda_LockEntity(0, child, &src);
      if (st) return st;
      void *dup;
      st = mda_CopyEntity(1, copy_state.model, copy_state.filter, src, &dup);
      // A failed inner copy can still hand back a locked entity, so dup is tested rather than st.
      if (dup) {
        value = ((MDA_ENTITY_HEADER *)dup)->self;
        MSG_ID st1 = mda_UnlockEntity(0, value);
        if (!st) st = st1;
      }
      MSG_ID st2 = mda_UnlockEntity(0, child);
      if (st) return st;
      if (st2) return st2;
    }
  }
  // The top copy has no pointer to pass to mda_SetPtrField, so its field is written directly.
  if (ctx->top) {
    *field = value;
    return 0;
  }
  return mda_SetPtrField(ctx->copy_ptr, value, field);
}

MSG_ID mda_CopyEntity(int flags, int model, MDA_COPY_FILTER filter,
                      void *source, void **copy) {
  *copy = nullptr;
  if (!source) return mda__Error(MDA_NULL_MEMPTR);
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  bool top = !(flags & 1);
  CopyState saved = copy_state;
  if (top) {
    copy_state.model = model;
    copy_state.filter = filter;
    copy_state.map = new (std::nothrow) std::map<MDA_PTR, MDA_PTR>;
    if (!copy_state.map) {
      copy_state = saved;
      return mda__Error(MDA_TREE_ERR);
    }
  }
  void *dup;
  MSG_ID st = mda_CopyRecord(0, model, source, &dup);
  FieldCtx ctx = {top, 0};
  // The map entry is made before the fields are walked, so when inner entities A and B point at
  // each other, B's field finds A's copy instead of copying A again without end.
  if (!st && !top) {
    st = mda_CreatePointer(MDA_CREATE_LOCKED, dup, &ctx.copy_ptr);
    if (st) {
      mda__FreeRecord(dup);
      dup = nullptr;
    } else {
      (*copy_state.map)[((MDA_ENTITY_HEADER *)source)->self] = ctx.copy_ptr;
    }
  }
  if (!st) {
    MDA_ENTITY_HEADER *h = (MDA_ENTITY_HEADER *)dup;
    if (h->type_index < (uint32_t)mda__TypeCount(m->ddf) &&
        mda__TypeHasPtrs(m->ddf, (int)h->type_index))
      st = mda__ForEachPtrField(dup, mda__CopyField, &ctx);
  }
  if (top) {
    delete copy_state.map;
    copy_state = saved;
    if (st && dup) {
      mda__FreeRecord(dup);
      dup = nullptr;
    }
  }
  if (st) {
    /* An inner copy that got its pointer stays (and stays locked for the
    ** caller to unlock); the top copy was freed above. */
    if (!top && dup) *copy = dup;
    return st;
  }
  *copy = dup;
  return 0;
}

/*
** mda_model.cpp -- the model table: module start-up, model creation and
** deletion, the current model, named values, pointer-number allocation
** and reuse, the walk over a model's pointers and the event callbacks.
*/
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "toolkit/ddf/ddf.h"
#include "toolkit/dof/dof.h"
#include "platform/heap/zvheap.h"
#include "toolkit/mda/mda_int.h"

// Keeps the fixed table of models and gives out entity numbers within them. A model takes the
// first entry without pointer blocks, fills it in stages and becomes current; deletion and failed
// creation both empty the entry through one shared release routine. Numbers come from a free list
// first, otherwise from slot blocks added on demand, and the walk, callbacks and named values hang
// on the same entry. mda_Init has to run before the other calls, because it registers the
// messages, clears the table and installs the hook that lets slots follow moved records.
MDA_MODEL mda__models[MDA_MAX_MODELS + 1];
int mda__current;
FILE *mda__dump;

struct MdaNamedValues {
  std::map<std::string, MDA_NAMED_VALUE> values;
};

MSG_ID mda_Init(int flags) {
  (void)flags;
  mda__RegisterSet();
  /* A re-init after a shutdown must not find stale entries. */
  for (int i = 0; i <= MDA_MAX_MODELS; i++) {
    // Non-null pointer_blocks marks an entry as taken. Such a model is deleted before the memset,
    // which would otherwise lose the only addresses of its memory. Entry 0 is cleared but never
    // deleted, as model numbers start at 1.
    if (i > 0 && mda__models[i].pointer_blocks) mda_DeleteModel(0, i);
    memset(&mda__models[i], 0, sizeof mda__models[i]);
  }
  mda__current = 0;
  mda__dump = stdout;
  mda__ReadRecordMemorySetting();
  /* A reallocated record must move its slot; arrays of more than one
  ** dimension that the field walk hangs on records are array blocks. */
  mda__MovedHook = mda__RecordMoved;
  ddf_SetArrayAllocator(mda__AllocArrayBlock, mda__ReallocArrayBlock);
  return 0;
}

MSG_ID mda_Cleanup(void) {
  for (int i = 1; i <= MDA_MAX_MODELS; i++) {
    if (!mda__Model(i)) continue;
    // A failing deletion ends the loop with that model already released, so a second call carries
    // on with the models after it.
    MSG_ID st = mda_DeleteModel(0, i);
    if (st) return st;
  }
  return 0;
}

FILE *mda_SetDumpStream(FILE *stream) {
  FILE *old = mda__dump;
  mda__dump = stream ? stream : stdout;
  return old;
}

MSG_ID mda_InitModelOptions(int flags, MDA_MODEL_OPTIONS *o) {
  (void)flags;
  // Everything not set below stays zero, including the ddf, which the caller must fill in or
  // mda_CreateModel answers NO_DDF. The defaults give 16 buffers of 4096 bytes, 65536 bytes in
  // all.
  memset(o, 0, sizeof *o);
  o->cache_buffers = 16;
  o->cache_page_size = 4096;
  return 0;
}

int mda_GetCurrentModel(void) { return mda__current; }

MSG_ID mda_SetCurrentModel(int model) {
  // Selecting the model that is already current does nothing: neither ddf_SetCurrent nor the
  // activate hook runs again.
  if (model == mda__current) return 0;
  if (model == 0) {
    mda__current = 0;
    return 0;
  }
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  mda__current = model;
  m->last_dtf = DTF_NONE;
  m->last_index = -1;
  ddf_SetCurrent(m->ddf);
  if (m->activate_hook) m->activate_hook(model);
  return 0;
}

/* Frees what a model entry holds; used by deletion and by a failed
** creation, so every field may still be empty. */
static void mda__ReleaseEntry(MDA_MODEL *m) {
  for (int e = 0; e < 4; e++) {
    MDA_CALLBACK_NODE *c = m->callbacks[e];
    while (c) {
      MDA_CALLBACK_NODE *n = c->next;
      free(c);
      c = n;
    }
    m->callbacks[e] = nullptr;
  }
  if (m->pointer_blocks) {
    for (int32_t n = 0; n < m->high_water; n++) {
      MDA_SLOT *s = mda__SlotOf(m, (uint32_t)n);
      // This test has to come first: in a free slot, stored holds the number of the next free
      // slot, and treating that as a record address would free a wild pointer.
      if (s->flags & (MDA_SLOT_FREE | MDA_SLOT_RESERVED)) continue;
      /* Locked records are in memory in either kind of model. */
      if (s->record) mda__FreeRecord(s->record);
      s->record = nullptr;
      // In an in-memory model stored is itself the address of a record. In the other kind it is
      // not, and mda__ReleaseHeld gives back what the slot holds.
      if (mda__InMemoryModel(m) && s->stored)
        mda__FreeRecord((void *)s->stored);
      else
        mda__ReleaseHeld(s);
      s->stored = 0;
    }
    m->high_water = 0;
    // Blocks are allocated one by one, so entries past the last one are still null, which free
    // accepts.
    for (uint32_t b = 0; b < m->block_table_size; b++)
      free(m->pointer_blocks[b]);
    free(m->pointer_blocks);
    m->pointer_blocks = nullptr;
  }
  free(m->cache_table);
  m->cache_table = nullptr;
  delete m->named_values;
  m->named_values = nullptr;
  if (m->entity_list) mda__FreeEntityList(m->entity_list);
  m->entity_list = nullptr;
  if (m->cache_file) dof_Close(0, m->cache_file);
  m->cache_file = nullptr;
  m->load_hook = m->save_hook = m->create_hook = m->delete_hook = nullptr;
  m->activate_hook = nullptr;
  m->spare = 0;
}

MSG_ID mda_CreateModel(int flags, const MDA_MODEL_OPTIONS *o, int *model) {
  if (!o || !o->ddf) return mda__Error(MDA_NO_DDF);
  int num = 0;
  for (int i = 1; i <= MDA_MAX_MODELS; i++) {
    // pointer_blocks, not in_use, decides whether an entry is free, so an entry still being set up
    // already counts as taken.
    if (!mda__models[i].pointer_blocks) {
      num = i;
      break;
    }
  }
  if (!num) return mda__Error(MDA_NO_MORE_MODEL);
  MDA_MODEL *m = &mda__models[num];
  memset(m, 0, sizeof *m);
  // One byte less than the field is copied, so the zero left by the memset ends even a name that
  // fills it.
  memcpy(m->name, o->name, sizeof m->name - 1);
  m->ddf = o->ddf;
  m->user_block = o->user_block;
  m->load_hook = o->load_hook;
  m->save_hook = o->save_hook;
  m->create_hook = o->create_hook;
  m->release_hook = o->release_hook;
  m->lock_hook = o->lock_hook;
  m->delete_hook = o->delete_hook;
  m->activate_hook = o->activate_hook;
  m->spare = o->spare;
  m->keep_back_pointers = o->keep_back_pointers;
  m->cache_file_mode = o->cache_file_mode;
  m->cache_buffers = o->cache_buffers;
  m->cache_page_size = o->cache_page_size;
  m->cache_size = MDA_CACHE_SIZE;
  m->last_dtf = DTF_NONE;
  m->last_index = -1;

  // Both variables are declared ahead of the first goto, because C++ does not let a jump to fail
  // pass over their initialisation.
  MSG_ID st = 0;
  int previous = mda__current;
  m->named_values = new (std::nothrow) MdaNamedValues;
  m->pointer_blocks = (MDA_SLOT **)calloc(MDA_FIRST_BLOCKS, sizeof(MDA_SLOT *));
  if (m->pointer_blocks)
    m->pointer_blocks[0] =
        (MDA_SLOT *)calloc(MDA_SLOTS_PER_BLOCK, sizeof(MDA_SLOT));
  if (!m->named_values) {
    st = mda__Error(MDA_TREE_ERR);
    goto fail;
  }
  if (!m->pointer_blocks || !m->pointer_blocks[0]) {
    st = mda__Error(MDA_MALLOC_ERR);
    goto fail;
  }
  // From here the table and its first block agree: last_slot is the highest number that has a slot
  // behind it, not the highest number in use.
  m->block_table_size = MDA_FIRST_BLOCKS;
  m->last_slot = MDA_SLOTS_PER_BLOCK - 1;
  if (flags & MDA_CREATE_IN_MEMORY) {
    m->cache_size = 0;
  } else {
    m->cache_table =
        (MDA_CACHE_ENTRY *)calloc(MDA_CACHE_SIZE, sizeof(MDA_CACHE_ENTRY));
    if (!m->cache_table) {
      st = mda__Error(MDA_MALLOC_ERR);
      goto fail;
    }
    // The cache file is opened without a name as a temporary file; a nonzero cache_file_mode adds
    // only DOF_STATS.
    st = dof_Open(DOF_FREESPACE | DOF_TEMP | (m->cache_file_mode ? DOF_STATS : 0), nullptr, (int)m->cache_buffers,
                  (int)m->cache_page_size, &m->cache_file);
    if (st) goto fail;
  }
  // The flags and cache_size are settled before the first pointer is reserved, because
  // mda_ReservePointer asks which kind of model this is.
  m->flags = (uint32_t)flags;
  *model = num;
  // The caller's model number has been written by now although later steps can still fail, so it
  // counts only when 0 is returned. The model is made current before the create hook runs.
  mda_SetCurrentModel(num);
  st = mda_CreateEntityList(0, mda__TypeCount(m->ddf), &m->entity_list);
  if (st) goto fail;
  if (m->keep_back_pointers) {
    st = mda__NewBackPtrMap(m);
    if (st) goto fail;
  }
  {
    // The first number handed out is 0, and reserving it here keeps it from any entity. That is
    // what lets number 0 stand for a null pointer and a free_head of 0 mean an empty free list.
    MDA_PTR zero;
    st = mda_ReservePointer(0, num, &zero);
    if (st) goto fail;
  }
  /* A creator that could not set the model up (a drawing database
  ** without its header block, say) must not leave a half-made model that
  ** the caller takes for a good one: its failure is the creation's. */
  if (m->create_hook) {
    st = m->create_hook(flags, num);
    if (st) {
      /* The creator's own teardown gives back what it set up (its user
      ** block among it), as a later deletion would have. */
      if (m->delete_hook) m->delete_hook(flags, num);
      goto fail;
    }
  }
  if ((flags & MDA_CREATE_KEEP_CURRENT) && previous) {
    mda_SetCurrentModel(previous);
  }
  m->in_use = 1;
  return 0;

fail:
  /* A failed creation gives back everything it took and leaves the
  ** previously current model current. */
  if (m->back_pointer_map) mda__FreePtrMap(m->back_pointer_map);
  m->back_pointer_map = nullptr;
  mda__ReleaseEntry(m);
  memset(m, 0, sizeof *m);
  // Clearing the current model first covers the case without a previous one. Otherwise the
  // previous model is selected again in full, with its ddf and its activate hook.
  if (mda__current == num) mda__current = 0;
  if (previous && mda__current != previous) mda_SetCurrentModel(previous);
  return st;
}

MSG_ID mda_DeleteModel(int flags, int model) {
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  m->in_use = 0;
  // The hook runs while the records, named values and entity list still exist, so it can use them
  // for its own teardown.
  if (m->delete_hook) m->delete_hook(flags, model);
  mda__FreeBackPtrs(0, model);
  // A flush error is kept and returned at the end, but the model is released all the same; a
  // nonzero result does not mean that it still exists.
  MSG_ID st = mda__FlushCache(m);
  mda__ReleaseEntry(m);
  memset(m, 0, sizeof *m);
  if (mda__current == model) mda__current = 0;
  // This comes after the release, since the pool can be given back only when none of its blocks is
  // in use.
  mda__TrimBlocks();
  return st;
}

MSG_ID mda_GetModelInfo(int model, MDA_MODEL_INFO *info) {
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  memset(info, 0, sizeof *info);
  memcpy(info->name, m->name, 39);
  info->ddf = m->ddf;
  mda__DdfNameVersion(m->ddf, info->ddf_name, &info->ddf_version);
  info->keep_back_pointers = m->keep_back_pointers;
  info->user_block = m->user_block;
  info->entity_count = m->entity_count;
  info->entity_list = m->entity_list;
  return 0;
}

MDA_NAMED_VALUE *mda_SetNamedValue(int model, const char *name, uint32_t w0,
                                   uint32_t w1) {
  MDA_MODEL *m = mda__Model(model);
  if (!m || !name || strlen(name) > 31) return nullptr;
  // Setting an existing name overwrites its two words in place. Map nodes do not move, so the
  // returned address stays good while other names are added, until the model is released.
  MDA_NAMED_VALUE &v = m->named_values->values[name];
  strcpy(v.name, name);
  v.value[0] = w0;
  v.value[1] = w1;
  return &v;
}

MDA_NAMED_VALUE *mda_GetNamedValue(int model, const char *name) {
  MDA_MODEL *m = mda__Model(model);
  if (!m || !name) return nullptr;
  auto it = m->named_values->values.find(name);
  return it == m->named_values->values.end() ? nullptr : &it->second;
}

void mda__ForEachNamedValue(MDA_MODEL *m,
                            void (*fn)(void *ctx, const MDA_NAMED_VALUE *v),
                            void *ctx) {
  if (!m->named_values) return;
  for (const auto &kv : m->named_values->values) fn(ctx, &kv.second);
}

int mda_IsValidPtr(MDA_PTR ptr) { return mda__LiveSlot(ptr, nullptr) != nullptr; }

MSG_ID mda_ForEachEntity(int flags, int model, MDA_ENTITY_FN fn) {
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  // The limit is taken once, so entities given numbers above it during the walk are not visited;
  // one that reuses a free number still ahead of the walk is.
  int32_t hw = m->high_water;
  for (int32_t i = 0; i < hw; i++) {
    // Flag 1 walks downwards: with hw 5 the numbers run 4, 3, 2, 1, 0 instead of 0 to 4.
    uint32_t n = (flags & 1) ? (uint32_t)(hw - 1 - i) : (uint32_t)i;
    /* The function may create entities; re-read the block each time. */
    MDA_SLOT *s = mda__SlotOf(m, n);
    if (s->flags & (MDA_SLOT_FREE | MDA_SLOT_RESERVED)) continue;
    if (fn(MDA_MAKE_PTR(model, n))) return MDA_WALK_STOPPED;
  }
  return 0;
}

MSG_ID mda__AllocPtr(int model, MDA_PTR *ptr) {
  MDA_MODEL *m = &mda__models[model];
  // The number freed last is reused first. Its slot still carries the free flag on return, so the
  // caller must set the slot up or hand the number back through mda__FreeNumber.
  if (m->free_head) {
    uint32_t n = m->free_head;
    m->free_head = (uint32_t)mda__SlotOf(m, n)->stored;
    *ptr = MDA_MAKE_PTR(model, n);
    return 0;
  }
  if (m->high_water > m->last_slot) {
    // This is the count of blocks allocated so far and so the index of the next one: after the
    // first block last_slot + 1 is one block's worth of slots, giving 1.
    uint32_t blocks = (uint32_t)(m->last_slot + 1) / MDA_SLOTS_PER_BLOCK;
    if (blocks == m->block_table_size) {
      if (m->block_table_size >= MDA_MAX_BLOCKS)
        return mda__Error(MDA_NO_MORE_PTR);
      uint32_t cap = m->block_table_size * 2;
      MDA_SLOT **t =
          (MDA_SLOT **)realloc(m->pointer_blocks, cap * sizeof(MDA_SLOT *));
      if (!t) return mda__Error(MDA_REALLOC_ERR);
      // The new half must be null, because mda__ReleaseEntry frees every entry up to
      // block_table_size.
      memset(t + m->block_table_size, 0,
             (cap - m->block_table_size) * sizeof(MDA_SLOT *));
      // The new table is recorded at once, since realloc has given up the old one. If the block
      // allocation below then fails, the larger table is still consistent and no number has been
      // used.
      m->pointer_blocks = t;
      m->block_table_size = cap;
    }
    zvheap_MarkGrowth();   /* before the clear touches the new pages */
    MDA_SLOT *b = (MDA_SLOT *)calloc(MDA_SLOTS_PER_BLOCK, sizeof(MDA_SLOT));
    if (!b) return mda__Error(MDA_MALLOC_ERR);
    m->pointer_blocks[blocks] = b;
    m->last_slot += MDA_SLOTS_PER_BLOCK;
  }
  *ptr = MDA_MAKE_PTR(model, (uint32_t)m->high_water++);
  return 0;
}

void mda__FreeNumber(MDA_MODEL *m, uint32_t number, int keep_reserved) {
  MDA_SLOT *s = mda__SlotOf(m, number);
  s->record = nullptr;
  // A reserved number stays out of the free list, so the caller who reserved it can try again with
  // the same one.
  if (keep_reserved) {
    s->flags = MDA_SLOT_RESERVED;
    s->stored = mda__InMemoryModel(m) ? 0 : MDA_NO_STORED;
  } else {
    s->flags = MDA_SLOT_FREE;
    // Freeing 7 and then 9 on an empty list leaves free_head 9, with slot 9 pointing to 7 and slot
    // 7 to 0; the next two allocations return 9, then 7.
    s->stored = m->free_head;
    m->free_head = number;
  }
}

MSG_ID mda_ReservePointer(int flags, int model, MDA_PTR *ptr) {
  (void)flags;
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  MSG_ID st = mda__AllocPtr(model, ptr);
  if (st) return st;
  MDA_SLOT *s = mda__SlotOf(m, (uint32_t)MDA_PTR_NUMBER(*ptr));
  s->record = nullptr;
  s->stored = mda__InMemoryModel(m) ? 0 : MDA_NO_STORED;
  s->dtf = 0;
  s->flags = MDA_SLOT_RESERVED;
  return 0;
}

MSG_ID mda_AddCallback(int model, int event, MDA_CALLBACK fn) {
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  if (event < 0 || event > 3 || !fn) return mda__Error(MDA_INVALID_ARG);
  MDA_CALLBACK_NODE *c = (MDA_CALLBACK_NODE *)malloc(sizeof *c);
  if (!c) return mda__Error(MDA_MALLOC_ERR);
  c->fn = fn;
  // New nodes go to the front, so callbacks fire latest first. The same function may be added
  // twice and then needs two removals.
  c->next = m->callbacks[event];
  m->callbacks[event] = c;
  return 0;
}

MSG_ID mda_RemoveCallback(int model, int event, MDA_CALLBACK fn) {
  MDA_MODEL *m = mda__Model(model);
  if (!m) return mda__Error(MDA_INVALID_MODEL);
  if (event < 0 || event > 3) return mda__Error(MDA_INVALID_ARG);
  // Walking the address of each link lets the first node be unlinked in the same way as a later
  // one.
  for (MDA_CALLBACK_NODE **pp = &m->callbacks[event]; *pp; pp = &(*pp)->next) {
    if ((*pp)->fn == fn) {
      MDA_CALLBACK_NODE *c = *pp;
      *pp = c->next;
      free(c);
      return 0;
    }
  }
  return mda__Error(MDA_CALLBACK_NOT_FOUND);
}

void mda__FireEvent(MDA_MODEL *m, int event, MDA_PTR ptr) {
  for (MDA_CALLBACK_NODE *c = m->callbacks[event]; c; c = c->next) {
    // Each callback gets its own copy, so one that changes the pointer does not affect the next.
    MDA_PTR p = ptr;
    c->fn(event, &p);
  }
}

/*
** mda_backptr.cpp -- parents and back pointers: for every entity of a
** model that keeps them, the entities whose pointer fields name it, kept
** in a pointer map as none, one parent, or a list of parents (a parent
** that names the child twice is listed twice).
*/
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/mda/mda_int.h"

#define BP_NONE 0u
#define BP_ONE 1u
#define BP_LIST 2u
#define BP_GROW 5

namespace {
/* Map value; the list address needs the wide word on a 64-bit host. */
struct BackPtr {
  // For BP_ONE this is the parent pointer itself; for BP_LIST it is the address of a malloc'd
  // ParentList that the map entry owns; for BP_NONE it is zero.
  uintptr_t value;
  uint32_t kind;
  uint32_t spare;
};
// A counted list grown in place. items[1] already provides one slot, so a capacity of c needs
// sizeof(ParentList) plus c - 1 further pointers.
struct ParentList {
  int32_t count;
  int32_t capacity;
  MDA_PTR items[1];
};
}  // namespace

MSG_ID mda__NewBackPtrMap(MDA_MODEL *m) {
  // bp_free reads the kind of every value on a page, so values never put must read as zero, which
  // is BP_NONE.
  return mda__CreatePtrMap(MDA_PTRMAP_ZERO, sizeof(BackPtr), &m->back_pointer_map);
}

// Valid only when kind is BP_LIST; for BP_ONE the same word is an entity pointer, not an address.
static ParentList *bp_list(const BackPtr &e) { return (ParentList *)e.value; }

static MSG_ID bp_get(MDA_MODEL *m, MDA_PTR ptr, BackPtr *e) {
  // Clearing first makes a model without a map look like one whose entity has no parents, so
  // callers need no separate test.
  memset(e, 0, sizeof *e);
  if (!m->back_pointer_map) return 0;
  return mda__PtrMapGet(m->back_pointer_map, ptr, e);
}

int mda__ParentCount(MDA_MODEL *m, MDA_PTR ptr) {
  BackPtr e;
  // A failed lookup counts as no parents; the status is not passed on.
  if (bp_get(m, ptr, &e)) return 0;
  if (e.kind == BP_ONE) return 1;
  if (e.kind == BP_LIST) return bp_list(e)->count;
  return 0;
}

void mda__DropParentInfo(MDA_MODEL *m, MDA_PTR ptr) {
  BackPtr e;
  if (bp_get(m, ptr, &e) || e.kind == BP_NONE) return;
  if (e.kind == BP_LIST) free(bp_list(e));
  // The map still holds the freed address. Writing zeros back keeps bp_free from freeing the list
  // a second time.
  memset(&e, 0, sizeof e);
  mda__PtrMapPut(m->back_pointer_map, ptr, &e);
}

/* Model of a child that records parents, or null. */
static MDA_MODEL *bp_model(MDA_PTR child, MSG_ID *st) {
  *st = 0;
  if (MDA_PTR_IS_NULL(child)) return nullptr;
  MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(child));
  if (!m) {
    *st = mda__Error(MDA_INVALID_PTR);
    return nullptr;
  }
  // Null with a zero status means there is nothing to record: either the child is null or its
  // model keeps no back pointers. Callers therefore test the status before the model.
  return m->keep_back_pointers ? m : nullptr;
}

// Stores the child in the field, then appends the parent to the child's entry, which moves from
// none to one to list. The list is not searched for the parent, so each call adds one entry and a
// parent naming the child through two fields is entered twice.
MSG_ID mda_SetPtrField(MDA_PTR parent, MDA_PTR child, MDA_PTR *field) {
  MSG_ID st;
  MDA_MODEL *m = bp_model(child, &st);
  if (st) return st;
  // The field is written even when no parent is recorded, so a null child clears it. bp_add passes
  // no field because the record already holds the pointer.
  if (field) *field = child;
  if (!m || MDA_PTR_IS_NULL(parent)) return 0;
  if (!m->back_pointer_map) {
    st = mda__NewBackPtrMap(m);
    if (st) return st;
  }
  BackPtr e;
  if ((st = bp_get(m, child, &e))) return st;
  if (e.kind == BP_NONE) {
    e.value = parent;
    e.kind = BP_ONE;
  } else if (e.kind == BP_ONE) {
    // Room for five parents: one slot inside the struct and BP_GROW - 1 = 4 behind it. The parent
    // held in the entry moves to slot 0 before value is overwritten with the list address.
    ParentList *l = (ParentList *)malloc(sizeof(ParentList) +
                                         (BP_GROW - 1) * sizeof(MDA_PTR));
    if (!l) return mda__Error(MDA_PAR_LIST_ERR);
    l->capacity = BP_GROW;
    l->count = 2;
    l->items[0] = (MDA_PTR)e.value;
    l->items[1] = parent;
    e.value = (uintptr_t)l;
    e.kind = BP_LIST;
  } else {
    ParentList *l = bp_list(e);
    if (l->count == l->capacity) {
      // A full list of 5 asks for 5 + 5 - 1 = 9 pointers beyond the struct, so 10 slots in all.
      // The block may move, so the new address has to reach the map through the put below.
      ParentList *g = (ParentList *)realloc(
          l, sizeof(ParentList) + (size_t)(l->capacity + BP_GROW - 1) * sizeof(MDA_PTR));
      if (!g) return mda__Error(MDA_PAR_LIST_ERR);
      g->capacity += BP_GROW;
      l = g;
      e.value = (uintptr_t)l;
    }
    l->items[l->count++] = parent;
  }
  return mda__PtrMapPut(m->back_pointer_map, child, &e);
}

// Takes out one entry only, the first that matches, so a parent listed twice stays listed once.
MSG_ID mda_RemoveParent(MDA_PTR parent, MDA_PTR child) {
  MSG_ID st;
  MDA_MODEL *m = bp_model(child, &st);
  if (st || !m) return st;
  if (!m->back_pointer_map) return mda__Error(MDA_NO_BACKPTRS);
  BackPtr e;
  if ((st = bp_get(m, child, &e))) return st;
  if (e.kind == BP_ONE) {
    if ((MDA_PTR)e.value != parent) return mda__Error(MDA_PAR_NOT_FOUND);
    memset(&e, 0, sizeof e);
  } else if (e.kind == BP_LIST) {
    ParentList *l = bp_list(e);
    int32_t i = 0;
    while (i < l->count && l->items[i] != parent) i++;
    if (i == l->count) return mda__Error(MDA_PAR_NOT_FOUND);
    // Closes the gap and keeps the order: with 3 parents and i = 1, one pointer moves down.
    memmove(&l->items[i], &l->items[i + 1],
            (size_t)(l->count - i - 1) * sizeof(MDA_PTR));
    // A list shrunk to one parent stays a list; only an empty one is freed and turned back to
    // BP_NONE. A stored list thus holds at least one parent.
    if (--l->count == 0) {
      free(l);
      memset(&e, 0, sizeof e);
    }
  } else {
    return mda__Error(MDA_PAR_NOT_FOUND);
  }
  return mda__PtrMapPut(m->back_pointer_map, child, &e);
}

// The old child is known only from the field, so its parent entry is removed before
// mda_SetPtrField overwrites it. If the removal fails, the field keeps the old child. Replacing a
// child by itself removes one entry and adds one, leaving the count as it was.
MSG_ID mda_ReplacePtrField(MDA_PTR parent, MDA_PTR child, MDA_PTR *field) {
  if (!field) return mda__Error(MDA_NULL_MEMPTR);
  if (!MDA_PTR_IS_NULL(*field)) {
    MSG_ID st = mda_RemoveParent(parent, *field);
    if (st) return st;
  }
  return mda_SetPtrField(parent, child, field);
}

namespace {
struct ReplaceCtx {
  MDA_PTR parent, old_child, new_child;
  // Tells a record that never named the old child from one where the replacement was tried.
  bool found;
};
}  // namespace

static MSG_ID bp_replace(void *vctx, void *record, MDA_PTR *field) {
  (void)record;
  ReplaceCtx *c = (ReplaceCtx *)vctx;
  if (*field != c->old_child) return 0;
  c->found = true;
  MSG_ID st = mda_ReplacePtrField(c->parent, c->new_child, field);
  // Stopping after the first match replaces one field per parent; mda_ReplaceChild turns this
  // status back into success.
  return st ? st : MDA_WALK_STOPPED;
}

MSG_ID mda_ReplaceChild(int flags, int count, const MDA_PTR *parents,
                        MDA_PTR old_child, MDA_PTR new_child) {
  (void)flags;
  // Parents are handled in order, and a failure returns at once, so those before it keep their new
  // child.
  for (int i = 0; i < count; i++) {
    void *r;
    MSG_ID st = mda_LockEntity(0, parents[i], &r);
    if (st) return st;
    ReplaceCtx c = {parents[i], old_child, new_child, false};
    st = mda__ForEachPtrField(r, bp_replace, &c);
    if (st == MDA_WALK_STOPPED) st = 0;
    // Unlocked before the walk's status is looked at, so a failed walk does not leave the record
    // locked.
    MSG_ID st2 = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, parents[i]);
    if (st) return st;
    if (st2) return st2;
    if (!c.found) return mda__Error(MDA_CHILD_NOT_FOUND);
  }
  return 0;
}

MSG_ID mda_GetParentCount(int flags, MDA_PTR ptr, int *count) {
  (void)flags;
  *count = 0;
  MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(ptr));
  if (m && !MDA_PTR_IS_NULL(ptr)) *count = mda__ParentCount(m, ptr);
  return 0;
}

// Hands out a malloc'd copy, which the caller must free; later changes to the parent list do not
// show in it. Without parents the count is 0 and the array null.
MSG_ID mda_GetParents(int flags, MDA_PTR ptr, int *count, MDA_PTR **parents) {
  (void)flags;
  *count = 0;
  *parents = nullptr;
  MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(ptr));
  if (!m || MDA_PTR_IS_NULL(ptr)) return 0;
  BackPtr e;
  MSG_ID st = bp_get(m, ptr, &e);
  if (st || e.kind == BP_NONE) return st;
  int n = e.kind == BP_ONE ? 1 : bp_list(e)->count;
  MDA_PTR *a = (MDA_PTR *)malloc((size_t)n * sizeof(MDA_PTR));
  if (!a) return mda__Error(MDA_MALLOC_ERR);
  if (e.kind == BP_ONE)
    a[0] = (MDA_PTR)e.value;
  else
    memcpy(a, bp_list(e)->items, (size_t)n * sizeof(MDA_PTR));
  *count = n;
  *parents = a;
  return 0;
}

// Visitor for bp_walk; vctx points to the entity that owns the fields, which becomes the parent of
// each non-null child.
static MSG_ID bp_add(void *vctx, void *record, MDA_PTR *field) {
  (void)record;
  if (MDA_PTR_IS_NULL(*field)) return 0;
  return mda_SetPtrField(*(MDA_PTR *)vctx, *field, nullptr);
}

static MSG_ID bp_remove(void *vctx, void *record, MDA_PTR *field) {
  (void)record;
  /* A child already deleted has no parent list to leave. */
  if (MDA_PTR_IS_NULL(*field) || !mda_IsValidPtr(*field)) return 0;
  return mda_RemoveParent(*(MDA_PTR *)vctx, *field);
}

/* Runs fn over the entity's pointer fields under a lock of its own. */
static MSG_ID bp_walk(MDA_PTR ptr, MDA_PTR_VISIT fn) {
  MDA_MODEL *m;
  MDA_SLOT *s = mda__LiveSlot(ptr, &m);
  if (!s) return mda__Error(MDA_INVALID_PTR);
  int type = mda__TypeIndex(m, s->dtf);
  // Types without pointer fields have nothing to visit, so they return before the lock is taken.
  if (type < 0 || !mda__TypeHasPtrs(m->ddf, type)) return 0;
  void *r;
  MSG_ID st = mda_LockEntity(0, ptr, &r);
  if (st) return st;
  MDA_PTR self = ptr;
  st = mda__ForEachPtrField(r, fn, &self);
  MSG_ID st2 = mda_UnlockEntity(0, ptr);
  // The entity is unlocked whatever the walk returned, and an unlock error hides the walk's.
  return st2 ? st2 : st;
}

MSG_ID mda__AddBackPtrs(int flags, MDA_PTR ptr) {
  (void)flags;
  return bp_walk(ptr, bp_add);
}

MSG_ID mda__RemoveBackPtrs(int flags, MDA_PTR ptr) {
  (void)flags;
  return bp_walk(ptr, bp_remove);
}

/* Frees every parent list of a model and its map. */
static void bp_free(MDA_MODEL *m) {
  MDA_PTRMAP *map = m->back_pointer_map;
  if (!map) return;
  // top_page is itself a page to visit, so the capacity test is what keeps a map with no pages
  // from being read at pages[0].
  for (uint32_t p = 0; p <= map->top_page && p < map->capacity; p++) {
    if (!map->pages[p]) continue;
    BackPtr *v = (BackPtr *)map->pages[p];
    for (uint32_t i = 0; i < map->page_values; i++)
      if (v[i].kind == BP_LIST) free(bp_list(v[i]));
  }
  mda__FreePtrMap(map);
  m->back_pointer_map = nullptr;
}

// Leaves keep_back_pointers alone, so a model that keeps them gets a new map at the next
// mda_SetPtrField.
MSG_ID mda__FreeBackPtrs(int flags, int model) {
  (void)flags;
  MDA_MODEL *m = mda__Model(model);
  if (m) bp_free(m);
  return 0;
}

static int bp_rebuild_one(MDA_PTR ptr) {
  MSG_ID st = mda__AddBackPtrs(0, ptr);
  return st;
}

/* Models named by a model number and the all-models flag. */
static void bp_range(int flags, int model, int *lo, int *hi) {
  if (flags & MDA_ALL_MODELS) {
    *lo = 1;
    *hi = MDA_MAX_MODELS;
  } else {
    *lo = *hi = model;
  }
}

MSG_ID mda_RebuildBackPtrs(int flags, int model) {
  int lo, hi;
  bp_range(flags, model, &lo, &hi);
  if (!(flags & MDA_ALL_MODELS) && !mda__Model(model))
    return mda__Error(MDA_INVALID_MODEL);
  // All maps in the range are emptied before any entity is walked. A parent in model 1 may name a
  // child in model 2, and freeing model 2's map after walking model 1 would lose that entry.
  for (int i = lo; i <= hi; i++) {
    MDA_MODEL *m = mda__Model(i);
    if (!m) continue;
    bp_free(m);
    MSG_ID st = mda__NewBackPtrMap(m);
    if (st) return st;
    m->keep_back_pointers = 1;
  }
  for (int i = lo; i <= hi; i++) {
    if (!mda__Model(i)) continue;
    /* The walk stops at the first failure; report the failure itself. */
    static MSG_ID first;
    // Static because a lambda without captures can reach it; cleared for each model so an earlier
    // result is not reported again.
    first = 0;
    MSG_ID st = mda_ForEachEntity(0, i, [](MDA_PTR p) -> int {
      if (MDA_PTR_IS_NULL(p)) return 0;
      first = bp_rebuild_one(p);
      return first;
    });
    if (st) return first ? first : st;
  }
  return 0;
}

// Sets the kept maps aside, rebuilds all models from their pointer fields, and prints where the
// two differ. The kept maps are put back afterwards, so differences are reported but not repaired.
MSG_ID mda_CheckBackPtrs(int flags, int model) {
  if (model == 0 && !(flags & MDA_ALL_MODELS)) return 0;
  if (!(flags & MDA_ALL_MODELS)) {
    MDA_MODEL *m = mda__Model(model);
    if (!m) return mda__Error(MDA_INVALID_MODEL);
    if (!m->back_pointer_map) {
      fprintf(mda__dump, "Model %d keeps no back pointers; nothing to check.\n",
              model);
      return 0;
    }
  }
  MDA_PTRMAP *old_map[MDA_MAX_MODELS + 1] = {};
  uint8_t old_keep[MDA_MAX_MODELS + 1] = {};
  for (int i = 1; i <= MDA_MAX_MODELS; i++) {
    MDA_MODEL *m = mda__Model(i);
    if (!m) continue;
    old_keep[i] = m->keep_back_pointers;
    old_map[i] = m->back_pointer_map;
    // Detached so that the rebuild's bp_free does not free the lists to be compared.
    m->back_pointer_map = nullptr;
  }
  // All models are rebuilt even when one is checked, since its entities may have parents in any
  // model. This turns keep_back_pointers on everywhere, hence the saved flags.
  MSG_ID result = mda_RebuildBackPtrs(MDA_ALL_MODELS, 0);
  int lo, hi;
  bp_range(flags, model, &lo, &hi);
  // A mismatch does not end the loop, so all differences in the range are printed; any other error
  // skips the comparison.
  for (int i = lo; i <= hi && (!result || result == MDA_BAD_BACKPTRS); i++) {
    MDA_MODEL *m = mda__Model(i);
    if (!m) continue;
    for (int32_t n = 1; n < m->high_water; n++) {
      MDA_SLOT *s = mda__SlotOf(m, (uint32_t)n);
      if (s->flags & (MDA_SLOT_FREE | MDA_SLOT_RESERVED)) continue;
      MDA_PTR p = MDA_MAKE_PTR(i, (uint32_t)n);
      std::vector<MDA_PTR> was, now;
      BackPtr e;
      if (old_map[i]) {
        mda__PtrMapGet(old_map[i], p, &e);
        if (e.kind == BP_ONE) was.push_back((MDA_PTR)e.value);
        if (e.kind == BP_LIST)
          was.assign(bp_list(e)->items, bp_list(e)->items + bp_list(e)->count);
      }
      bp_get(m, p, &e);
      if (e.kind == BP_ONE) now.push_back((MDA_PTR)e.value);
      if (e.kind == BP_LIST)
        now.assign(bp_list(e)->items, bp_list(e)->items + bp_list(e)->count);
      // List order depends on the order the pointers were set, so both sides are sorted. Repeats
      // still count: kept {A, A} against rebuilt {A} prints A once as extra.
      std::sort(was.begin(), was.end());
      std::sort(now.begin(), now.end());
      if (was == now) continue;
      fprintf(mda__dump, "Entity (%d,%d):\n", i, n);
      std::vector<MDA_PTR> d;
      std::set_difference(now.begin(), now.end(), was.begin(), was.end(),
                          std::back_inserter(d));
      for (MDA_PTR q : d)
        fprintf(mda__dump, "  missing parent (%d,%d)\n", MDA_PTR_MODEL(q),
                MDA_PTR_NUMBER(q));
      d.clear();
      std::set_difference(was.begin(), was.end(), now.begin(), now.end(),
                          std::back_inserter(d));
      for (MDA_PTR q : d)
        fprintf(mda__dump, "  extra parent (%d,%d)\n", MDA_PTR_MODEL(q),
                MDA_PTR_NUMBER(q));
      result = MDA_BAD_BACKPTRS;
    }
  }
  // Runs after a failed rebuild too: the temporary maps are freed and each model gets back its own
  // map and flag.
  for (int i = 1; i <= MDA_MAX_MODELS; i++) {
    MDA_MODEL *m = mda__Model(i);
    if (!m) continue;
    bp_free(m);
    m->keep_back_pointers = old_keep[i];
    m->back_pointer_map = old_map[i];
  }
  if (result == MDA_BAD_BACKPTRS) return mda__Error(MDA_BAD_BACKPTRS);
  return result;
}

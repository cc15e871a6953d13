/*
** mda_list.cpp -- pointer maps (sparse arrays of fixed-size values by
** pointer number, pages lined up with the pointer blocks) and entity
** lists (per-type chains linked through a pointer map, so listing an
** entity never touches its record).
*/
#include <cstdlib>
#include <cstring>

#include "platform/heap/zvheap.h"
#include "toolkit/mda/mda_int.h"

#define MAP_FIRST_PAGES 1024u

MSG_ID mda__CreatePtrMap(int flags, int value_size, MDA_PTRMAP **out) {
  *out = nullptr;
  if (value_size <= 0) return mda__Error(MDA_INVALID_ARG);
  MDA_PTRMAP *map = (MDA_PTRMAP *)calloc(1, sizeof *map);
  if (map) map->pages = (uint8_t **)calloc(MAP_FIRST_PAGES, sizeof(uint8_t *));
  if (!map || !map->pages) {
    free(map);
    return mda__Error(MDA_MALLOC_ERR);
  }
  map->capacity = MAP_FIRST_PAGES;
  map->page_values = MDA_SLOTS_PER_BLOCK;
  map->value_size = (uint32_t)value_size;
  map->page_bytes = map->value_size * MDA_SLOTS_PER_BLOCK;
  map->flags = (uint32_t)flags;
  map->model = (uint32_t)mda__current;
  *out = map;
  return 0;
}

/* Address of a pointer's value, creating its page on demand. */
static MSG_ID mda__MapValue(MDA_PTRMAP *map, MDA_PTR ptr, uint8_t **value) {
  uint32_t n = (uint32_t)MDA_PTR_NUMBER(ptr);
  uint32_t page = n >> 11;
  if (page >= map->capacity) {
    uint32_t cap = map->capacity;
    while (cap <= page) cap *= 2;
    if (cap > MDA_MAX_BLOCKS) return mda__Error(MDA_NO_MORE_PTR);
    uint8_t **t = (uint8_t **)realloc(map->pages, cap * sizeof(uint8_t *));
    if (!t) return mda__Error(MDA_REALLOC_ERR);
    memset(t + map->capacity, 0, (cap - map->capacity) * sizeof(uint8_t *));
    map->pages = t;
    map->capacity = cap;
  }
  if (!map->pages[page]) {
    /* Every value of a page reads as zeros until it is put, whatever the
    ** creation flags say: a get of a value never put must not read
    ** uninitialised memory. */
    zvheap_MarkGrowth();   /* before the clear touches the new pages */
    map->pages[page] = (uint8_t *)calloc(1, map->page_bytes);
    if (!map->pages[page]) return mda__Error(MDA_MALLOC_ERR);
    if (page > map->top_page) map->top_page = page;
  }
  *value = map->pages[page] + (n & 2047u) * map->value_size;
  return 0;
}

MSG_ID mda__PtrMapPut(MDA_PTRMAP *map, MDA_PTR ptr, const void *value) {
  if (MDA_PTR_IS_NULL(ptr)) return 0;
  uint8_t *v = nullptr;
  MSG_ID st = mda__MapValue(map, ptr, &v);
  if (st) return st;
  memcpy(v, value, map->value_size);
  return 0;
}

MSG_ID mda__PtrMapGet(MDA_PTRMAP *map, MDA_PTR ptr, void *value) {
  uint8_t *v = nullptr;
  MSG_ID st = mda__MapValue(map, ptr, &v);
  if (st) return st;
  memcpy(value, v, map->value_size);
  return 0;
}

MSG_ID mda__FreePtrMap(MDA_PTRMAP *map) {
  if (!map) return mda__Error(MDA_NULL_MEMPTR);
  for (uint32_t p = 0; p <= map->top_page && p < map->capacity; p++)
    free(map->pages[p]);
  free(map->pages);
  free(map);
  return 0;
}

/* ---- Entity lists ---- */

/* Links of one entity; type is the chain's type index + 1 while the entity
** is on a chain, 0 when it is on none.  The type word is what lets the
** list refuse a second add of a chain's only entity and a removal of an
** entity that is not on the chain. */
typedef struct MDA_LINKS {
  MDA_PTR next;
  MDA_PTR prev;
  uint32_t type;
} MDA_LINKS;

MSG_ID mda_CreateEntityList(int flags, int types, MDA_ENTLIST **out) {
  *out = nullptr;
  if (types < 0) return mda__Error(MDA_INVALID_ARG);
  MDA_ENTLIST *l = (MDA_ENTLIST *)calloc(1, sizeof *l);
  if (!l) return mda__Error(MDA_MALLOC_ERR);
  size_t n = types > 0 ? (size_t)types : 1;
  l->head = (MDA_PTR *)calloc(n, sizeof(MDA_PTR));
  l->cursor = (MDA_PTR *)calloc(n, sizeof(MDA_PTR));
  l->before_tail = (MDA_PTR *)calloc(n, sizeof(MDA_PTR));
  l->tail = (MDA_PTR *)calloc(n, sizeof(MDA_PTR));
  l->count = (int32_t *)calloc(n, sizeof(int32_t));
  l->types = types;
  l->flags = (uint32_t)flags;
  if (!l->head || !l->cursor || !l->before_tail || !l->tail || !l->count) {
    mda__FreeEntityList(l);
    return mda__Error(MDA_MALLOC_ERR);
  }
  MSG_ID st = mda__CreatePtrMap(MDA_PTRMAP_ZERO, sizeof(MDA_LINKS), &l->links);
  if (st) {
    mda__FreeEntityList(l);
    return st;
  }
  *out = l;
  return 0;
}

MSG_ID mda__FreeEntityList(MDA_ENTLIST *l) {
  if (!l) return mda__Error(MDA_NULL_MEMPTR);
  if (l->links) mda__FreePtrMap(l->links);
  free(l->head);
  free(l->cursor);
  free(l->before_tail);
  free(l->tail);
  free(l->count);
  free(l);
  return 0;
}

MSG_ID mda_AddToEntityList(MDA_ENTLIST *l, int type, MDA_PTR ptr) {
  if (!l || type < 0 || type >= l->types || MDA_PTR_IS_NULL(ptr))
    return mda__Error(MDA_INVALID_ARG);
  MDA_LINKS k;
  MSG_ID st = mda__PtrMapGet(l->links, ptr, &k);
  if (st) return st;
  if (k.type) {
    MSG_ID id = MDA_DUPLICATE_ENTLIST_ENTRY;
    return msg_Issue(0x80, id, MSG_ERROR, ptr, ptr);
  }
  MDA_PTR old_tail = l->tail[type];
  k.next = 0;
  k.prev = old_tail;
  k.type = (uint32_t)type + 1;
  if ((st = mda__PtrMapPut(l->links, ptr, &k))) return st;
  if (!old_tail) {
    l->head[type] = l->cursor[type] = ptr;
  } else {
    MDA_LINKS t;
    mda__PtrMapGet(l->links, old_tail, &t);
    t.next = ptr;
    mda__PtrMapPut(l->links, old_tail, &t);
  }
  l->before_tail[type] = old_tail;
  l->tail[type] = ptr;
  l->count[type]++;
  return 0;
}

MSG_ID mda_RemoveFromEntityList(MDA_ENTLIST *l, int type, MDA_PTR ptr) {
  if (!l || type < 0 || type >= l->types) return mda__Error(MDA_INVALID_ARG);
  if (l->count[type] == 0) return 0;
  MDA_LINKS k;
  MSG_ID st = mda__PtrMapGet(l->links, ptr, &k);
  if (st) return st;
  if (k.type != (uint32_t)type + 1) return mda__Error(MDA_INVALID_ARG);
  if (l->cursor[type] == ptr) l->cursor[type] = k.next;
  MDA_LINKS o;
  if (k.prev) {
    mda__PtrMapGet(l->links, k.prev, &o);
    o.next = k.next;
    mda__PtrMapPut(l->links, k.prev, &o);
  } else {
    l->head[type] = k.next;
  }
  if (k.next) {
    mda__PtrMapGet(l->links, k.next, &o);
    o.prev = k.prev;
    mda__PtrMapPut(l->links, k.next, &o);
    if (l->before_tail[type] == ptr) l->before_tail[type] = k.prev;
  } else {
    l->tail[type] = k.prev;
    if (k.prev) {
      mda__PtrMapGet(l->links, k.prev, &o);
      l->before_tail[type] = o.prev;
    } else {
      l->before_tail[type] = 0;
    }
  }
  memset(&k, 0, sizeof k);
  mda__PtrMapPut(l->links, ptr, &k);
  l->count[type]--;
  return 0;
}

MSG_ID mda_NextEntity(MDA_ENTLIST *l, int type, MDA_PTR *ptr) {
  if (!l || type < 0 || type >= l->types) {
    *ptr = 0;
    return mda__Error(MDA_INVALID_ARG);
  }
  MDA_PTR c = l->cursor[type];
  if (!c) {
    *ptr = 0;
    return MDA_END_OF_LIST;
  }
  *ptr = c;
  MDA_LINKS k;
  mda__PtrMapGet(l->links, c, &k);
  l->cursor[type] = k.next;
  return 0;
}

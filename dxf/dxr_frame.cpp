/*
** dxr_frame.cpp -- the frame every item reader follows: a new record,
** the common entity groups and their defaults, extended data, the handle
** map and the handle-number registry, insertion under the handle's
** pointer, the record callback, and the switch to another record type.
*/
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "dxf/dxr_int.h"
#include "platform/heap/zvheap.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

/* A failure of the entity database: its queued message is printed, then
** the reader's own. */
static MSG_ID dxf__Toolkit(int context)
{
  msg_Flush(MSG_F_ALL);
  return dxf__ReadError(context, DXR_NO_MEMORY);
}

MSG_ID dxf__NewItem(txl_RecordType type, int context, void **record)
{
  dxf_InputState &in = dxf_In;
  /* The item's group 0 stands on the line before the name just read. */
  in.record_line = in.line > 1 ? in.line - 1 : 1;
  in.marker_count = 0;
  in.item_type = type;
  *record = nullptr;
  if (mda_NewRecord(0, in.model, type, record) != 0 || !*record) {
    *record = nullptr;
    return dxf__Toolkit(context);
  }
  return 0;
}

void dxf__DropItem(void *record)
{
  if (record) mda_FreeMemory(0, record);
}

int dxf__CommonGroup(int32_t code, txl_EntityPrefix *e, uint32_t *mask, uint32_t *hmask,
                     MSG_ID *st)
{
  txl_EntityHeader &h = e->eh;
  uint32_t bit = 0;
  const uint32_t before = *mask;
  const int32_t line = dxf_In.line;
  MSG_ID s = 0;
  switch (code) {
  case 5: s = dxf__ReadHandle(e->handle, hmask); break;
  case 6: s = dxf__CopyText(h.ltype, sizeof h.ltype, DXR_CTX_B), bit = DXR_SEEN_LTYPE; break;
  case 8: s = dxf__CopyName(h.layer, DXR_NAMES_LAYER, DXR_CTX_B), bit = DXR_SEEN_LAYER; break;
  case 38: s = dxf__ReadReal(&h.elevation), bit = DXR_SEEN_ELEVATION; break;
  case 39: s = dxf__ReadReal(&h.thickness), bit = DXR_SEEN_THICKNESS; break;
  case 48: s = dxf__ReadReal(&h.ltscale), bit = DXR_SEEN_LTSCALE; break;
  case 60: s = dxf__ReadInt(&h.invisible), bit = DXR_SEEN_INVISIBLE; break;
  case 62:
    s = dxf__ReadInt(&h.colour), bit = DXR_SEEN_COLOUR;
    /* Kept as read (the input gives a number outside 0-256 colour code
    ** 0), and told: the entity is not drawn in a colour of the file's. */
    if (!s && (h.colour < 0 || h.colour > 256)) dxf__Note(&dxf_In.colours, h.colour, line);
    break;
  case 67: s = dxf__ReadInt(&h.paperspace), bit = DXR_SEEN_PAPERSPACE; break;
  case 210: s = dxf__ReadReal(&h.extrusion[0]), bit = DXR_SEEN_EXTRUSION_X; break;
  case 220: s = dxf__ReadReal(&h.extrusion[1]), bit = DXR_SEEN_EXTRUSION_Y; break;
  case 230: s = dxf__ReadReal(&h.extrusion[2]), bit = DXR_SEEN_EXTRUSION_Z; break;
  case 100: s = dxf__SubclassMarker(); break;
  case 90: s = dxf__OtherGroup(code); break;
  case 999: s = dxf__SkipValue(); break;
  case 1001:
    s = dxf__PushBackGroup();
    if (!s) s = dxf__ReadExtendedData(&e->xdata, e, 0);
    break;
  default:
    return 0;
  }
  if (s) s = DXR_POSTED;
  else if (before & bit) dxf__GivenAgain(code, line);
  *mask |= bit;
  *st = s;
  return 1;
}

MSG_ID dxf__OtherGroup(int32_t code)
{
  const int32_t line = dxf_In.line;
  MSG_ID st = dxf__SkipValue();
  if (st) return st;
  dxf__PassedOver(code, line);
  return 0;
}

void dxf__PassedOver(int32_t code, int32_t line)
{
  dxf__PassedOverAs(code, line, dxf__LaterGroup(dxf_In.item_type, code));
}

void dxf__PassedOverAs(int32_t code, int32_t line, int later)
{
  dxf_InputState &in = dxf_In;
  /* What a sound file of a later release gives its items is no damage:
  ** counted, and told once as such. */
  if (in.version >= 13 && later) {
    dxf__Note(&in.later, code, line);
    return;
  }
  if (in.warnings) dxf__ReadError(0, DXR_GROUP_NOT_TAKEN, code, line);
  else dxf__Note(&in.passed, code, line);
}

void dxf__DropList(dxf_ListStart *s)
{
  /* Damage, whatever the release: no writer gives a list before its
  ** count. */
  if (s->line != 0) dxf__PassedOverAs(s->code, s->line, 0);
  *s = dxf_ListStart();
}

void dxf__GivenAgain(int32_t code, int32_t line)
{
  dxf_InputState &in = dxf_In;
  if (in.warnings) dxf__ReadError(0, DXR_GIVEN_AGAIN, code, line);
  else dxf__Note(&in.repeated, code, line);
}

void dxf__CountDiffers(int32_t code, int64_t count, int64_t read)
{
  dxf_InputState &in = dxf_In;
  if (count == read) return;
  if (in.warnings)
    dxf__ReadError(0, DXR_COUNT_DIFFERS, in.record_line, (int)count, code, (int)read);
  else
    dxf__Note(&in.counts, code, in.record_line);
}

void dxf__CheckHandle(txl_RecordType type, uint32_t hmask, int context)
{
  dxf_InputState &in = dxf_In;
  if (hmask & DXR_SEEN_HANDLE_GROUP) return;
  /* Before version 13 a drawing with handles gives them to its entities,
  ** not to its blocks, tables and entries. */
  const int family = DTF_FAMILY(type);
  const bool entity = family > TXL_FAM_BLOCK && family < 800;
  if (!(in.handles_borne == DXR_HANDLES_ALL || (in.handles_borne == DXR_HANDLES_ENTITIES && entity))) return;
  /* The record is whole without it (other readers take such a file as it
  ** is): told once per drawing, not as damage. */
  if (in.warnings) dxf__MissingText(context, "handle", 5, "");
  else dxf__Note(&in.no_handle, 5, in.record_line);
}

void dxf__Note(dxf_Noted *n, int32_t code, int32_t line)
{
  if (n->count++ == 0) n->code = code;
  /* One line per item: the lacking groups of one item count once. */
  if (n->lines.size() < DXR_NOTED_LINES && (n->lines.empty() || n->lines.back() != line)) {
    try {
      n->lines.push_back(line);
    } catch (...) {
    }
  }
}

MSG_ID dxf__ReadHandle(char field[TXL_HANDLE_LEN], uint32_t *hmask)
{
  /* A second handle in one item: the next item's, its group 0 lost. */
  if (*hmask & DXR_SEEN_HANDLE_GROUP) {
    if (dxf__NextLine()) return DXR_POSTED;
    return dxf__TwoItems("a handle (group 5)");
  }
  *hmask |= DXR_SEEN_HANDLE_GROUP;
  int ok;
  if (dxf__CopyHandle(field, &ok)) return DXR_POSTED;
  if (ok) *hmask |= DXR_SEEN_HANDLE;
  return 0;
}

MSG_ID dxf__TwoItems(const char *what)
{
  dxf_InputState &in = dxf_In;
  return dxf__ReadError(0, DXR_TWO_ITEMS, in.base.c_str(), in.line, what, in.record_line);
}

/* A subclass marker names a class: a letter, then letters, digits and
** underscores. */
static bool dxf__ClassName(std::string_view m)
{
  if (m.empty()) return false;
  for (size_t i = 0; i < m.size(); i++) {
    const char c = m[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '_'))) return false;
  }
  return true;
}

MSG_ID dxf__SubclassMarker(void)
{
  dxf_InputState &in = dxf_In;
  /* Markers came with version 13; a drawing of an earlier version that
  ** gives one gives another item's group here.  So does a marker that
  ** names no class (a number, a text of words). */
  const int32_t line = in.line;
  if (dxf__NextLine()) return DXR_POSTED;
  const char *w;
  size_t n;
  dxf__LineWord(&w, &n);
  std::string_view m(w, n);
  if ((in.version > 0 && in.version < 13) || !dxf__ClassName(m)) {
    dxf__PassedOver(100, line);
    return 0;
  }
  /* An item's markers each come once, in order; only a marker given again
  ** right after itself is its own (a TEXT closes its groups with its
  ** marker repeated).  One met again after another is the next item's. */
  if (in.marker_count > 0 && in.markers[in.marker_count - 1] == m) return 0;
  for (size_t i = 0; i + 1 < in.marker_count; i++) {
    if (in.markers[i] != m) continue;
    std::string what = "the subclass marker '" + std::string(m.substr(0, 64)) + "' (group 100)";
    return dxf__TwoItems(what.c_str());
  }
  try {
    if (in.marker_count == in.markers.size()) in.markers.emplace_back();
    in.markers[in.marker_count++].assign(m);
  } catch (...) {
    return dxf__ReadError(0, DXR_NO_MAP_ENTRY);
  }
  return 0;
}

MSG_ID dxf__ClearExtendedData(txl_ExtendedData *list)
{
  list->count = 0;
  list->apps = nullptr;
  return 0;
}

/* Make room for one more element in an array of count elements hung on
** the record (array_field is the record's field that holds it): the
** array doubles when it is full, so n elements cost O(n) copies. */
MSG_ID dxf__GrowArray(void *record, void *array_field, uint32_t count, uint32_t size)
{
  void *array;
  memcpy(&array, array_field, sizeof array);
  uint32_t bytes = 0;
  if (array) mda_GetMemorySize(MDA_MEMSIZE_PLAIN, array, &bytes);
  if (array && (uint64_t)(count + 1) * size <= bytes) return 0;
  uint64_t room = count < 4 ? 4 : (uint64_t)count * 2;
  if (room * size > UINT32_MAX) return dxf__ReadError(DXR_CTX_E, DXR_NO_MEMORY);
  MSG_ID st = array ? mda_ReallocMemory(0, record, array, (uint32_t)(room * size), array_field)
                    : mda_AllocMemory(0, record, (uint32_t)(room * size), array_field);
  return st ? dxf__Toolkit(DXR_CTX_E) : 0;
}

/* Give an array the size of its count (none for 0). */
MSG_ID dxf__ShrinkArray(void *record, void *array_field, uint32_t count, uint32_t size)
{
  void *array;
  memcpy(&array, array_field, sizeof array);
  if (!array) return 0;
  if (count == 0) {
    mda_FreeSubMemory(0, record, array);
    array = nullptr;
    memcpy(array_field, &array, sizeof array);
    return 0;
  }
  uint32_t bytes = 0;
  mda_GetMemorySize(MDA_MEMSIZE_PLAIN, array, &bytes);
  if (bytes <= count * size + 3) return 0;
  return mda_ReallocMemory(0, record, array, count * size, array_field) ? dxf__Toolkit(DXR_CTX_E) : 0;
}

static bool dxf__RealItem(int32_t code)
{
  return (code >= 1010 && code <= 1013) || (code >= 1020 && code <= 1023) ||
         (code >= 1030 && code <= 1033) || (code >= 1040 && code <= 1042);
}

MSG_ID dxf__ReadExtendedData(txl_ExtendedData *list, void *record, int32_t owner)
{
  dxf_InputState &in = dxf_In;
  txl_XDataApp *app = nullptr;
  MSG_ID st = 0;
  for (;;) {
    int32_t code;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    if (code == 0) {
      st = dxf__PushBackGroup();
      break;
    }
    if (code == 1001) {
      if (app && (st = dxf__ShrinkArray(record, &app->items, (uint32_t)app->count, sizeof(txl_XDataItem))))
        return st;
      if ((st = dxf__GrowArray(record, &list->apps, (uint32_t)list->count, sizeof(txl_XDataApp))))
        return st;
      app = &list->apps[list->count++];
      memset(app, 0, sizeof *app);
      app->selector = owner;
      const int32_t line = in.line;
      if (dxf__CopyText(app->name, sizeof app->name, DXR_CTX_N)) return DXR_POSTED;
      /* No name names no application: it and its items are passed over,
      ** and told. */
      if (!app->name[0]) {
        list->count--;
        app = nullptr;
        dxf__PassedOver(code, line);
      }
      continue;
    }
    bool text = code == 1000 || code == 1002 || code == 1003 || code == 1004;
    bool real = dxf__RealItem(code), integer = code == 1070 || code == 1071;
    bool handle = code == 1005;
    if (!app || !(text || real || integer || handle)) {
      if (dxf__OtherGroup(code)) return DXR_POSTED;
      continue;
    }
    txl_XDataItem item;
    memset(&item, 0, sizeof item);
    item.code = code;
    char value[TXL_NAME_LEN];
    if (text) {
      if (dxf__CopyText(value, sizeof value, DXR_CTX_N)) return DXR_POSTED;
      item.kind = TXL_XD_TEXT;
    } else if (real) {
      if (dxf__ReadReal(&item.value.r[0])) return DXR_POSTED;
      item.kind = TXL_XD_REAL;
    } else if (integer) {
      if (dxf__ReadInt(&item.value.i)) return DXR_POSTED;
      item.kind = TXL_XD_INT;
    } else {
      int ok;
      if (!in.keep_handles) {
        if (dxf__SkipValue()) return DXR_POSTED;
        continue;
      }
      if (dxf__CopyHandle(value, &ok)) return DXR_POSTED;
      if (!ok) continue;
      if ((st = dxf__HandleToPointer(value, &item.value.ptr))) return st;
      item.kind = TXL_XD_HANDLE;
    }
    if ((st = dxf__GrowArray(record, &app->items, (uint32_t)app->count, sizeof(txl_XDataItem))))
      return st;
    txl_XDataItem *slot = &app->items[app->count++];
    *slot = item;
    if (text && mda_StrDup(0, record, value, &slot->value.text)) return dxf__Toolkit(DXR_CTX_E);
  }
  if (st) return st;
  if (app && (st = dxf__ShrinkArray(record, &app->items, (uint32_t)app->count, sizeof(txl_XDataItem))))
    return st;
  return dxf__ShrinkArray(record, &list->apps, (uint32_t)list->count, sizeof(txl_XDataApp));
}

MSG_ID dxf__DefaultCommonGroups(txl_EntityHeader *h, uint32_t mask)
{
  dxf_InputState &in = dxf_In;
  h->inblock = in.in_block ? 1 : 0;
  if (!(mask & DXR_SEEN_LAYER)) {
    dxf__MissingText(DXR_CTX_E, "layer name", 8, "");
    h->layer[0] = '\0';
  }
  if (!(mask & DXR_SEEN_LTYPE)) memcpy(h->ltype, dxf_DefaultLtype, sizeof dxf_DefaultLtype);
  if (!(mask & DXR_SEEN_ELEVATION)) h->elevation = 0.0;
  if (!(mask & DXR_SEEN_THICKNESS)) h->thickness = 0.0;
  if (!(mask & DXR_SEEN_LTSCALE)) h->ltscale = 1.0;
  if (!(mask & DXR_SEEN_COLOUR)) h->colour = 256;
  if (!(mask & DXR_SEEN_PAPERSPACE)) h->paperspace = 0;
  if (!(mask & DXR_SEEN_INVISIBLE)) h->invisible = 0;
  uint32_t ext = mask & (DXR_SEEN_EXTRUSION_X | DXR_SEEN_EXTRUSION_Y | DXR_SEEN_EXTRUSION_Z);
  if (!(mask & DXR_SEEN_EXTRUSION_X)) h->extrusion[0] = 0.0;
  if (!(mask & DXR_SEEN_EXTRUSION_Y)) h->extrusion[1] = 0.0;
  if (!(mask & DXR_SEEN_EXTRUSION_Z)) h->extrusion[2] = 1.0;
  if (ext && ext != (DXR_SEEN_EXTRUSION_X | DXR_SEEN_EXTRUSION_Y | DXR_SEEN_EXTRUSION_Z)) {
    if (in.warnings) dxf__ReadError(DXR_CTX_E, DXR_PART_EXTRUSION);
    else dxf__Note(&in.lacking, !(mask & DXR_SEEN_EXTRUSION_X) ? 210 : !(mask & DXR_SEEN_EXTRUSION_Y) ? 220 : 230,
                   in.record_line);
  }
  return 0;
}

MSG_ID dxf__FinishRecord(char *handle, uint32_t *start_line, uint32_t hmask)
{
  if (start_line) *start_line = (uint32_t)dxf_In.record_line;
  if (handle && !(hmask & DXR_SEEN_HANDLE)) handle[0] = '\0';
  return 0;
}

/* A handle as the map compares it: without the blanks around it (the
** writer right-aligns handles in their field; other programs do not). */
static std::string_view dxf__HandleWord(const char *h)
{
  std::string_view w(h);
  while (!w.empty() && (w.front() == ' ' || w.front() == '\t')) w.remove_prefix(1);
  while (!w.empty() && (w.back() == ' ' || w.back() == '\t')) w.remove_suffix(1);
  return w;
}

/* The packed form of a handle, or 0 when it does not pack. */
static uint64_t dxf__PackHandle(std::string_view h)
{
  if (h.empty() || h.size() > 15) return 0;
  uint64_t v = 0;
  for (char c : h) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return 0;
    v = v << 4 | (uint64_t)d;
  }
  return (uint64_t)h.size() << 60 | v;
}

static size_t dxf__Slot(const dxf_HandleMap *map, uint64_t key)
{
  size_t mask = map->keys.size() - 1;
  size_t i = (size_t)((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  while (map->keys[i] != 0 && map->keys[i] != key) i = (i + 1) & mask;
  return i;
}

/* The slot of a packed key: where it is, or where it goes (the table
** grown first when one more would fill it beyond three quarters, so n
** handles cost O(n)). */
static size_t dxf__SlotFor(dxf_HandleMap *map, uint64_t key)
{
  if ((map->used + 1) * 4 > map->keys.size() * 3) {
    size_t size = map->keys.empty() ? 1024 : map->keys.size() * 2;
    std::vector<uint64_t> keys(size, 0);
    std::vector<MDA_PTR> ptrs(size);
    keys.swap(map->keys);
    ptrs.swap(map->ptrs);
    for (size_t k = 0; k < keys.size(); k++) {
      if (!keys[k]) continue;
      size_t i = dxf__Slot(map, keys[k]);
      map->keys[i] = keys[k];
      map->ptrs[i] = ptrs[k];
    }
  }
  return dxf__Slot(map, key);
}

/* Where a packed key is, or where it goes: *found says which.  A key
** above every one known goes to the end of the run (*at null); another
** key is looked up in the run, then in the table (*at its pointer slot). */
static void dxf__Locate(dxf_HandleMap *map, uint64_t key, MDA_PTR **at, int *found)
{
  *found = 0;
  *at = nullptr;
  if ((map->run.empty() || key > map->run.back().first) && key > map->table_max) return;
  auto it = std::lower_bound(map->run.begin(), map->run.end(), key,
                             [](const std::pair<uint64_t, MDA_PTR> &e, uint64_t k) { return e.first < k; });
  if (it != map->run.end() && it->first == key) {
    *found = 1;
    *at = &it->second;
    return;
  }
  size_t i = dxf__SlotFor(map, key);
  *found = map->keys[i] == key;
  *at = &map->ptrs[i];
}

/* The run's room, taken once for the bound at its first entry: a large
** drawing's handles come in rising order, and growing the run by
** doubling copied it and touched half as much fresh memory again. */
static void dxf__ReserveRun(dxf_HandleMap *map)
{
  if (!map->bound || map->run.capacity() >= map->bound) return;
  map->run.reserve(map->bound);
  zvheap_MarkBlock(map->run.data(), map->run.capacity() * sizeof map->run[0]);
}

/* Enter a key that dxf__Locate did not find. */
static void dxf__Enter(dxf_HandleMap *map, uint64_t key, MDA_PTR *at, MDA_PTR ptr)
{
  if (!at) {
    if (map->run.empty()) dxf__ReserveRun(map);
    map->run.emplace_back(key, ptr);
    return;
  }
  size_t i = (size_t)(at - map->ptrs.data());
  map->keys[i] = key;
  map->ptrs[i] = ptr;
  map->used++;
  if (key > map->table_max) map->table_max = key;
}

int dxf__HandleFind(const dxf_HandleMap *map, const char *handle, MDA_PTR *out)
{
  std::string_view w = dxf__HandleWord(handle);
  uint64_t key = dxf__PackHandle(w);
  if (!key) {
    auto it = map->other.find(std::string(w));
    if (it == map->other.end()) return 0;
    *out = it->second;
    return 1;
  }
  auto it = std::lower_bound(map->run.begin(), map->run.end(), key,
                             [](const std::pair<uint64_t, MDA_PTR> &e, uint64_t k) { return e.first < k; });
  if (it != map->run.end() && it->first == key) {
    *out = it->second;
    return 1;
  }
  if (map->keys.empty()) return 0;
  size_t i = dxf__Slot(map, key);
  if (map->keys[i] != key) return 0;
  *out = map->ptrs[i];
  return 1;
}

void dxf__HandleAdd(dxf_HandleMap *map, const char *handle, MDA_PTR ptr)
{
  std::string_view w = dxf__HandleWord(handle);
  uint64_t key = dxf__PackHandle(w);
  if (!key) {
    map->other.emplace(std::string(w), ptr);
    return;
  }
  MDA_PTR *at;
  int found;
  dxf__Locate(map, key, &at, &found);
  if (!found) dxf__Enter(map, key, at, ptr);
}

/* The smallest item that bears a handle, "0\nX\n5\nA\n": no file holds
** more handles than its size over this. */
#define DXR_HANDLE_ITEM_MIN 8u
/* At most this many handles are reserved for (64 MB of run): a bound
** beyond it, of a file that large or of a damaged seed, leaves the rest
** to growth. */
#define DXR_HANDLE_RESERVE_MAX ((size_t)1 << 22)

void dxf__HandleBound(dxf_HandleMap *map, uint64_t file_bytes, uint64_t seed)
{
  uint64_t n = file_bytes / DXR_HANDLE_ITEM_MIN;
  if (seed && seed < n) n = seed;
  if (n > DXR_HANDLE_RESERVE_MAX) n = DXR_HANDLE_RESERVE_MAX;
  if (!map->bound || n < map->bound) map->bound = (size_t)n;
}

void dxf__HandleClear(dxf_HandleMap *map)
{
  std::vector<std::pair<uint64_t, MDA_PTR>>().swap(map->run);
  std::vector<uint64_t>().swap(map->keys);
  std::vector<MDA_PTR>().swap(map->ptrs);
  map->used = 0;
  map->table_max = 0;
  std::unordered_map<std::string, MDA_PTR>().swap(map->other);
  map->bound = 0;
}

MSG_ID dxf__HandleToPointer(const char *handle, MDA_PTR *out)
{
  dxf_InputState &in = dxf_In;
  try {
    dxf_HandleMap &map = in.handles;
    uint64_t key = dxf__PackHandle(dxf__HandleWord(handle));
    if (key) {
      MDA_PTR *at;
      int found;
      dxf__Locate(&map, key, &at, &found);
      if (found) {
        *out = *at;
        return 0;
      }
      MDA_PTR p = MDA_NULL_PTR;
      if (mda_ReservePointer(0, in.model, &p) != 0) return dxf__Toolkit(DXR_CTX_E);
      dxf__Enter(&map, key, at, p);
      *out = p;
      return 0;
    }
    if (dxf__HandleFind(&map, handle, out)) return 0;
    MDA_PTR p = MDA_NULL_PTR;
    if (mda_ReservePointer(0, in.model, &p) != 0) return dxf__Toolkit(DXR_CTX_E);
    dxf__HandleAdd(&map, handle, p);
    *out = p;
    return 0;
  } catch (const std::bad_alloc &) {
    return dxf__ReadError(0, DXR_NO_MAP_ENTRY);
  }
}

MSG_ID dxf__InsertRecord(int flags, void *record, char *handle, MDA_PTR *ptr)
{
  MSG_ID st = mda_CreatePointer(flags | MDA_CREATE_LOCKED, record, ptr);
  if (st == MDA_PTR_ALREADY_CREATED && (flags & MDA_USE_RESERVED)) {
    /* A second item of one handle: the toolkit's report goes, the
    ** reader's own says what happens. */
    msg_DiscardPending();
    *ptr = MDA_NULL_PTR;
    st = mda_CreatePointer(MDA_CREATE_LOCKED, record, ptr);
    dxf__ReadError(0, DXR_DUPLICATE_HANDLE, dxf_In.base.c_str(), handle ? handle : "",
                   dxf_In.record_line);
    if (handle) handle[0] = '\0';
  }
  if (st) return dxf__Toolkit(DXR_CTX_E);
  return 0;
}

MSG_ID dxf__HandleToNumber(const char *handle, int32_t *number)
{
  dxf_InputState &in = dxf_In;
  try {
    auto r = in.handle_numbers.emplace(handle, in.next_number);
    if (r.second) in.next_number++;
    *number = r.first->second;
    return 0;
  } catch (const std::bad_alloc &) {
    return dxf__ReadError(0, DXR_NO_MAP_ENTRY);
  }
}

MSG_ID dxf__EndItem(void *record, char *handle, MDA_PTR *out)
{
  dxf_InputState &in = dxf_In;
  MDA_PTR p = MDA_NULL_PTR;
  int flags = 0;
  MSG_ID st;
  if (handle && handle[0]) {
    if ((st = dxf__HandleToPointer(handle, &p))) {
      dxf__DropItem(record);
      return st;
    }
    flags = MDA_USE_RESERVED;
  }
  if ((st = dxf__InsertRecord(flags, record, handle, &p))) {
    dxf__DropItem(record);
    return st;
  }
  in.stats.records++;
  dxf__ResolveNew(p, record);
  if (in.callback) in.callback(p, record);
  if (mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p) != 0) return dxf__Toolkit(DXR_CTX_E);
  if (out) *out = p;
  return 0;
}

MSG_ID dxf__FinishEntity(txl_EntityPrefix *e, uint32_t mask, uint32_t hmask, MDA_PTR *out)
{
  dxf__CheckHandle(e->rh.type, hmask, DXR_CTX_E);
  dxf__DefaultCommonGroups(&e->eh, mask);
  dxf__FinishRecord(e->handle, &e->start_line, hmask);
  /* A thick entity is member 1 of its family; -0.0 is no thickness. */
  if (e->eh.thickness != 0.0) {
    MSG_ID st = dxf_SetRecordType(e, TXL_RT(DTF_FAMILY(e->rh.type), TXL_VARIANT_THICK));
    if (st) {
      dxf__DropItem(e);
      return st;
    }
  }
  return dxf__EndItem(e, e->handle, out);
}

/* A required group missing: reported (warnings on), else noted for the
** read's summary under the item's start line. */
static bool dxf__Reported(int32_t code)
{
  dxf_InputState &in = dxf_In;
  if (in.warnings) return true;
  dxf__Note(&in.lacking, code, in.record_line);
  return false;
}

void dxf__MissingInt(int context, const char *field, int32_t code, int32_t value)
{
  if (!dxf__Reported(code)) return;
  dxf__ReadError(context, DXR_MISSING_FIELD, field, code);
  dxf__ReadError(0, DXR_DEFAULT_INT, value);
}

void dxf__MissingReal(int context, const char *field, int32_t code, double value)
{
  if (!dxf__Reported(code)) return;
  dxf__ReadError(context, DXR_MISSING_FIELD, field, code);
  dxf__ReadError(0, DXR_DEFAULT_REAL, value);
}

void dxf__MissingText(int context, const char *field, int32_t code, const char *value)
{
  if (!dxf__Reported(code)) return;
  dxf__ReadError(context, DXR_MISSING_FIELD, field, code);
  dxf__ReadError(0, DXR_DEFAULT_TEXT, value);
}

MSG_ID dxf_SetRecordType(void *record, txl_RecordType type)
{
  txl_RecordHeader *h = (txl_RecordHeader *)record;
  if (!MDA_PTR_IS_NULL(h->self)) return mda_SetPtrType(0, h->self, type);
  MDA_MODEL_INFO info;
  if (mda_GetModelInfo(MDA_PTR_MODEL(h->self), &info) != 0) return MDA_INVALID_MODEL;
  int index = ddf_TypeIndex(info.ddf, type);
  if (index < 0) return MDA_TYPE_NOT_IN_DDF;
  h->type = type;
  h->type_index = index;
  return 0;
}

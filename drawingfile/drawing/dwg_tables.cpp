/*
** dwg_tables.cpp -- the nine symbol-table families: rewind, next, get by
** handle, find by name, update, count, add and delete, one table-driven
** worker each, and the layer's state.  Every record is entered in the
** drawing's handle index under its own handle, so a get, an update or a
** delete costs one index lookup.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

// Derives a row from the record type itself: sizes and offsets come from sizeof and offsetof, so a
// field can move inside R without an edit here. The fields must keep the names passed in, and R
// must have a member called handle. The initialiser is positional, so the order of e1 to e5 has to
// follow the order of the members in dwg__TableInfo.
#define DWG__ROW(L, R, name_field, xdata_field, e1, e2, e3, e4, e5)                         \
  {L, sizeof(R), offsetof(R, name_field), sizeof(((R *)0)->name_field), offsetof(R, handle), \
   offsetof(R, xdata_field), e1, e2, e3, e4, e5}

// Rows are picked by list number, as in dwg__Tables[DWG_LIST_LAYER], while the workers reach the
// list through the row's own first member. The two must agree, so a row cannot be moved on its
// own. The VIEWPORTS, CLASS and OBJECTS rows have 0xFFFF where the others have a name offset, and
// no family below is built on them.
const dwg__TableInfo dwg__Tables[DWG_LISTS] = {
    DWG__ROW(DWG_LIST_LAYER, dwg_LayerRecord, name, xdata, 91, 92, 104, 105, 106),
    DWG__ROW(DWG_LIST_LTYPE, dwg_LtypeRecord, name, xdata, 77, 78, 107, 108, 109),
    DWG__ROW(DWG_LIST_UCS, dwg_UcsRecord, name, xdata, 89, 90, 122, 123, 124),
    DWG__ROW(DWG_LIST_VIEW, dwg_ViewRecord, name, xdata, 85, 86, 113, 114, 115),
    DWG__ROW(DWG_LIST_VPORT, dwg_VportRecord, name, xdata, 87, 88, 116, 117, 118),
    {DWG_LIST_VIEWPORTS, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0},
    DWG__ROW(DWG_LIST_DIMSTYLE, dwg_DimstyleRecord, name, xdata, 83, 84, 119, 120, 121),
    DWG__ROW(DWG_LIST_APPID, dwg_AppidRecord, name, xdata, 79, 80, 101, 102, 103),
    DWG__ROW(DWG_LIST_BLOCK, dwg_BlockRecord, name, xdata, 93, 94, 125, 126, 127),
    DWG__ROW(DWG_LIST_STYLE, dwg_StyleRecord, name, xdata, 81, 82, 110, 111, 112),
    {DWG_LIST_CLASS, sizeof(dwg_ClassRecord), 0xFFFF, 0, 0, 0, 176, 180, 177, 178, 179},
    {DWG_LIST_OBJECTS, 0, 0xFFFF, 0, 0, 0, 0, 168, 0, 170, 169},
};

/* A record of the list is added, updated or deleted: the resolvers'
** cache of the table and the places of a save no longer hold. */
static void dwg__TableChanged(dwg_Slot slot, int list)
{
  // Both go together: a cached reference may name a record that has just moved, changed its name
  // or gone. The callers run this before they touch the list, so an add that fails later has still
  // emptied the cache.
  dwg_ClearRefCache(slot, list);
  dwg_EndRefMaps(slot);
}

dwg_RecordList *dwg__List(dwg_Slot slot, int list)
{
  // A slot without a drawing gives null, which the workers turn into a plain failure. The list
  // number is used as an index without a range check.
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx ? ctx->lists[list] : nullptr;
}

static const uint8_t *dwg__Field(const void *record, uint16_t offset)
{
  return (const uint8_t *)record + offset;
}

static dwg_Handle dwg__OwnHandle(const void *record, const dwg__TableInfo *t)
{
  // The handle is copied out by value, so it stays usable after the node that held it is freed;
  // dwg__Delete depends on this.
  dwg_Handle h;
  memcpy(&h, dwg__Field(record, t->handle), sizeof h);
  return h;
}

dwg_ListNode *dwg__FindNode(dwg_Slot slot, const dwg__TableInfo *t, const dwg_Handle *handle)
{
  // The index covers the whole drawing, not one table, so a hit may belong to another family. The
  // owner test rejects it: a layer's handle given to dwg_StyleGet finds a node, but one owned by
  // the layer list, and the result is null.
  dwg_RecordList *list = dwg__List(slot, t->list);
  if (!list || !handle) return nullptr;
  auto *node = (dwg_ListNode *)dwg_IndexFind(slot, handle);
  return node && node->owner == list ? node : nullptr;
}

/* A record's name equals name: the field's bytes up to its NUL, or all of
** them when it has none (then name must end right there). */
static int dwg__NameEquals(const void *record, const dwg__TableInfo *t, const char *name)
{
  const char *field = (const char *)dwg__Field(record, t->name);
  // The comparison is byte for byte, so case matters. A name shorter than the field stops the loop
  // at its own NUL, as a mismatch or as the match, and is not read further. With a 4-byte field
  // holding ABCD and no NUL, the name ABCD passes the loop and the test after it, while ABCDE
  // fails that test.
  for (uint16_t i = 0; i < t->name_size; i++) {
    if (field[i] != name[i]) return 0;
    if (field[i] == '\0') return 1;
  }
  return name[t->name_size] == '\0';
}

dwg_ListNode *dwg__FindByName(dwg_RecordList *list, const dwg__TableInfo *t, const char *name)
{
  // With duplicate names the record nearest the head wins; the search from the end below returns
  // the one nearest the tail.
  for (dwg_ListNode *n = dwg_ListFirst(list); n; n = n->next)
    if (dwg__NameEquals(DWG__RECORD(n), t, name)) return n;
  return nullptr;
}

dwg_ListNode *dwg__FindByNameFromEnd(dwg_RecordList *list, const dwg__TableInfo *t,
                                     const char *name)
{
  // Suits records kept at the end of a list, such as the model-space block that dwg_BlockAdd looks
  // for: it is met after a step or two however many blocks stand before it.
  for (dwg_ListNode *n = dwg_ListLast(list); n; n = n->previous)
    if (dwg__NameEquals(DWG__RECORD(n), t, name)) return n;
  return nullptr;
}

dwg_ListNode *dwg__AddRecord(dwg_Slot slot, const dwg__TableInfo *t, const void *record,
                             int16_t position, dwg_ListNode *before)
{
  // Shared by every add in the drawing code here. It takes the record's bytes as they are,
  // pointers included, so after a null result whatever the record points to is still the caller's
  // to free, as dwg_BlockAdd does with its entity list.
  dwg_RecordList *list = dwg__List(slot, t->list);
  if (!list) return nullptr;
  dwg__TableChanged(slot, t->list);
  // The buffer is laid out as a list node followed by the record, which is where DWG__RECORD looks
  // for it later. The sum is held in 16 bits, so node and record together must stay below 65536
  // bytes.
  uint16_t size = (uint16_t)(sizeof(dwg_ListNode) + t->size);
  uint8_t *buffer = (uint8_t *)dwg_Alloc(size);
  if (!buffer) return nullptr;
  memcpy(buffer + sizeof(dwg_ListNode), record, t->size);
  dwg_Handle h = dwg__OwnHandle(record, t);
  // The buffer is only a work copy, freed on success and on failure alike; the node handed back is
  // a separate block owned by the list.
  dwg_ListNode *node = dwg_ListAddRecord(&h, slot, buffer, size, list, position, before);
  dwg_Free(buffer);
  return node;
}

/* ---- The workers of the families ---------------------------------------- */

static int16_t dwg__Rewind(dwg_Slot slot, int list)
{
  dwg_RecordList *l = dwg__List(slot, list);
  if (!l) return 0;
  dwg_ListRewind(l);
  return 1;
}

static int16_t dwg__Next(dwg_Slot slot, const dwg__TableInfo *t, void *record)
{
  dwg_RecordList *list = dwg__List(slot, t->list);
  // Each list has one cursor, shared by Rewind, Next, Get and Delete. The record is copied out
  // before the cursor moves on, so a loop of Next calls after a Rewind sees each record once and
  // gets 0 at the end, with the caller's record untouched.
  dwg_ListNode *node = list ? dwg_ListCurrent(list) : nullptr;
  if (!node) return 0;
  memcpy(record, DWG__RECORD(node), t->size);
  dwg_ListAdvance(list);
  // Reading a block also makes it the current one in the global state. A dwg_BlockGet does so too,
  // as it ends in this function.
  if (t->list == DWG_LIST_BLOCK) dwg_State->current_block = node;
  return 1;
}

static int16_t dwg__Get(dwg_Slot slot, const dwg__TableInfo *t, const dwg_Handle *handle,
                        void *record)
{
  dwg_ListNode *node = dwg__FindNode(slot, t, handle);
  if (!node) return 0;
  // Placing the cursor and then calling dwg__Next means a Get disturbs a running Next loop: the
  // loop goes on with the record after the one fetched.
  dwg_ListSetCurrent(node->owner, node);
  return dwg__Next(slot, t, record);
}

static int16_t dwg__Find(dwg_Slot slot, const dwg__TableInfo *t, const char *name,
                         dwg_Handle *handle)
{
  *handle = dwg_Handle{};
  // The handle has been cleared by now, so a caller that ignores the result holds a null handle
  // and not an old one. Unlike Get, this search leaves the cursor where it was.
  dwg_RecordList *list = dwg__List(slot, t->list);
  if (!list || !name) return 0;
  dwg_ListNode *node = dwg__FindByName(list, t, name);
  if (!node) return 0;
  *handle = dwg__OwnHandle(DWG__RECORD(node), t);
  return 1;
}

static int16_t dwg__Update(dwg_Slot slot, const dwg__TableInfo *t, const void *record)
{
  // The handle inside the record selects the target, so an update can change the name but not the
  // handle. The whole record is overwritten, so a caller should start from a copy read with Get or
  // Next to keep the pointers in it.
  dwg_Handle h = dwg__OwnHandle(record, t);
  dwg_ListNode *node = dwg__FindNode(slot, t, &h);
  if (!node) return 0;
  dwg__TableChanged(slot, t->list);
  memcpy(DWG__RECORD(node), record, t->size);
  return 1;
}

static uint32_t dwg__Count(dwg_Slot slot, int list)
{
  return dwg_ListCount(dwg__List(slot, list));
}

static int16_t dwg__Add(dwg_Slot slot, const dwg__TableInfo *t, const void *record)
{
  return dwg__AddRecord(slot, t, record, DWG_AT_TAIL, nullptr) ? 1 : 0;
}

static int16_t dwg__Delete(dwg_Slot slot, const dwg__TableInfo *t, const dwg_Handle *handle)
{
  // Clears the error first, so a caller that is undoing a failure has to save dwg_ErrorCode
  // beforehand, as dwg_CreateSpaceBlocks does. Each way to fail then sets its own code from the
  // table row.
  dwg__ClearError();
  dwg_RecordList *list = dwg__List(slot, t->list);
  if (!list || dwg_ListCount(list) == 0) {
    dwg_ErrorCode = t->empty;
    return 0;
  }
  dwg_ListNode *node = dwg__FindNode(slot, t, handle);
  if (!node) {
    dwg_ErrorCode = t->missing;
    return 0;
  }
  dwg_ListSetCurrent(list, node);
  dwg__TableChanged(slot, t->list);
  void *record = DWG__RECORD(node);
  dwg_StreamData *xdata;
  // The extended data is a separate block owned by the record and goes first. If it cannot be
  // freed, the record stays in the list.
  memcpy(&xdata, dwg__Field(record, t->xdata), sizeof xdata);
  if (xdata) {
    if (!dwg_StreamDataFree(xdata)) {
      dwg_ErrorCode = t->stream;
      return 0;
    }
    // The pointer is wiped at once, because the unlink below can still fail and would leave the
    // record in the list pointing at freed memory.
    memset((uint8_t *)record + t->xdata, 0, sizeof xdata);
  }
  // Copied before the node is freed, since the index entry is removed by handle after the record
  // is gone.
  dwg_Handle h = dwg__OwnHandle(record, t);
  if (!dwg_ListUnlink(list, node)) {
    dwg_ErrorCode = t->unlink;
    return 0;
  }
  dwg_MemFree(node);
  dwg_IndexRemove(slot, &h);
  return 1;
}

/* ---- The families -------------------------------------------------------- */

#define DWG__FAMILY_OPS(T, R, L)                                                     \
  int16_t dwg_##T##Rewind(dwg_Slot slot) { return dwg__Rewind(slot, L); }            \
  int16_t dwg_##T##Next(dwg_Slot slot, R *record)                                    \
  {                                                                                  \
    return dwg__Next(slot, &dwg__Tables[L], record);                                 \
  }                                                                                  \
  int16_t dwg_##T##Get(dwg_Slot slot, const dwg_Handle *handle, R *record)           \
  {                                                                                  \
    return dwg__Get(slot, &dwg__Tables[L], handle, record);                          \
  }                                                                                  \
  uint32_t dwg_##T##Count(dwg_Slot slot) { return dwg__Count(slot, L); }             \
  int16_t dwg_##T##Delete(dwg_Slot slot, const dwg_Handle *handle)                   \
  {                                                                                  \
    return dwg__Delete(slot, &dwg__Tables[L], handle);                               \
  }
// Kept apart from the common operations because VPORT has no find by name.
#define DWG__FIND_OP(T, L)                                                           \
  int16_t dwg_##T##Find(dwg_Slot slot, const char *name, dwg_Handle *handle)         \
  {                                                                                  \
    return dwg__Find(slot, &dwg__Tables[L], name, handle);                           \
  }
// BLOCK gets no update, so the entity list a block record points to cannot be replaced through
// this family.
#define DWG__UPDATE_OP(T, R, L)                                                      \
  int16_t dwg_##T##Update(dwg_Slot slot, const R *record)                            \
  {                                                                                  \
    return dwg__Update(slot, &dwg__Tables[L], record);                               \
  }
// Appends at the tail. LTYPE and BLOCK are left out, as their order matters; each has its own add
// function below.
#define DWG__ADD_OP(T, R, L)                                                         \
  int16_t dwg_##T##Add(dwg_Slot slot, const R *record)                               \
  {                                                                                  \
    return dwg__Add(slot, &dwg__Tables[L], record);                                  \
  }

// The first argument is pasted into the names: Layer gives dwg_LayerRewind, dwg_LayerNext,
// dwg_LayerGet, dwg_LayerCount and dwg_LayerDelete.
DWG__FAMILY_OPS(Layer, dwg_LayerRecord, DWG_LIST_LAYER)
DWG__FAMILY_OPS(Ltype, dwg_LtypeRecord, DWG_LIST_LTYPE)
DWG__FAMILY_OPS(Ucs, dwg_UcsRecord, DWG_LIST_UCS)
DWG__FAMILY_OPS(View, dwg_ViewRecord, DWG_LIST_VIEW)
DWG__FAMILY_OPS(Vport, dwg_VportRecord, DWG_LIST_VPORT)
DWG__FAMILY_OPS(Dimstyle, dwg_DimstyleRecord, DWG_LIST_DIMSTYLE)
DWG__FAMILY_OPS(Appid, dwg_AppidRecord, DWG_LIST_APPID)
DWG__FAMILY_OPS(Block, dwg_BlockRecord, DWG_LIST_BLOCK)
DWG__FAMILY_OPS(Style, dwg_StyleRecord, DWG_LIST_STYLE)

DWG__FIND_OP(Layer, DWG_LIST_LAYER)
DWG__FIND_OP(Ltype, DWG_LIST_LTYPE)
DWG__FIND_OP(Ucs, DWG_LIST_UCS)
DWG__FIND_OP(View, DWG_LIST_VIEW)
DWG__FIND_OP(Dimstyle, DWG_LIST_DIMSTYLE)
DWG__FIND_OP(Appid, DWG_LIST_APPID)
DWG__FIND_OP(Block, DWG_LIST_BLOCK)
DWG__FIND_OP(Style, DWG_LIST_STYLE)

DWG__UPDATE_OP(Layer, dwg_LayerRecord, DWG_LIST_LAYER)
DWG__UPDATE_OP(Ltype, dwg_LtypeRecord, DWG_LIST_LTYPE)
DWG__UPDATE_OP(Ucs, dwg_UcsRecord, DWG_LIST_UCS)
DWG__UPDATE_OP(View, dwg_ViewRecord, DWG_LIST_VIEW)
DWG__UPDATE_OP(Vport, dwg_VportRecord, DWG_LIST_VPORT)
DWG__UPDATE_OP(Dimstyle, dwg_DimstyleRecord, DWG_LIST_DIMSTYLE)
DWG__UPDATE_OP(Appid, dwg_AppidRecord, DWG_LIST_APPID)
DWG__UPDATE_OP(Style, dwg_StyleRecord, DWG_LIST_STYLE)

DWG__ADD_OP(Layer, dwg_LayerRecord, DWG_LIST_LAYER)
DWG__ADD_OP(Ucs, dwg_UcsRecord, DWG_LIST_UCS)
DWG__ADD_OP(View, dwg_ViewRecord, DWG_LIST_VIEW)
DWG__ADD_OP(Vport, dwg_VportRecord, DWG_LIST_VPORT)
DWG__ADD_OP(Dimstyle, dwg_DimstyleRecord, DWG_LIST_DIMSTYLE)
DWG__ADD_OP(Appid, dwg_AppidRecord, DWG_LIST_APPID)
DWG__ADD_OP(Style, dwg_StyleRecord, DWG_LIST_STYLE)

/* Ordinary line types stand in front of the reserved ones, in the order
** added; the reserved ones are appended. */
int16_t dwg_LtypeAdd(dwg_Slot slot, const dwg_LtypeRecord *record)
{
  const dwg__TableInfo *t = &dwg__Tables[DWG_LIST_LTYPE];
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_LTYPE);
  if (!list) return 0;
  const dwg__TableInfo *name_only = t;
  if (dwg__NameEquals(record, name_only, dwg__Names.byblock) ||
      dwg__NameEquals(record, name_only, dwg__Names.bylayer))
    return dwg__AddRecord(slot, t, record, DWG_AT_TAIL, nullptr) ? 1 : 0;
  /* The reserved records stay at the tail: seek the first reserved one
  ** from there. */
  dwg_ListNode *reserved = nullptr;
  // With CONTINUOUS, BYBLOCK, BYLAYER in the list, the walk passes BYLAYER, notes BYBLOCK and
  // stops at CONTINUOUS. A new DASHED then goes in front of BYBLOCK, giving CONTINUOUS, DASHED,
  // BYBLOCK, BYLAYER.
  for (dwg_ListNode *n = dwg_ListLast(list); n; n = n->previous) {
    if (dwg__NameEquals(DWG__RECORD(n), t, dwg__Names.byblock)) reserved = n;
    else if (!dwg__NameEquals(DWG__RECORD(n), t, dwg__Names.bylayer)) break;
  }
  // Reached with null for an empty list or one that ends in an ordinary line type; there the tail
  // is the right place.
  if (!reserved) return dwg__AddRecord(slot, t, record, DWG_AT_TAIL, nullptr) ? 1 : 0;
  return dwg__AddRecord(slot, t, record, DWG_AT_BEFORE, reserved) ? 1 : 0;
}

/* A block gets a new entity list and stands in front of the model-space
** block, which with the paper-space block stays at the end of the list. */
int16_t dwg_BlockAdd(dwg_Slot slot, const dwg_BlockRecord *record)
{
  const dwg__TableInfo *t = &dwg__Tables[DWG_LIST_BLOCK];
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_BLOCK);
  if (!list) return 0;
  // Works on a copy because the record is const. An entity list the caller left in it is not used:
  // the stored block gets the new one.
  dwg_BlockRecord copy = *record;
  copy.entities = dwg_ListNew();
  if (!copy.entities) return 0;
  // An empty list refuses the block, so the space blocks have to be created first. In a list that
  // has blocks but no model space, the new one goes to the tail.
  int16_t empty = dwg_ListCount(list) == 0;
  dwg_ListNode *space = dwg__FindByNameFromEnd(list, t, dwg__Names.model_space);
  dwg_ListNode *node = empty ? nullptr
                     : space ? dwg__AddRecord(slot, t, &copy, DWG_AT_BEFORE, space)
                             : dwg__AddRecord(slot, t, &copy, DWG_AT_TAIL, nullptr);
  if (!node) {
    dwg_ListFree(copy.entities);
    return 0;
  }
  return 1;
}

/* ---- The layer's state ----------------------------------------------------- */

static dwg_LayerRecord *dwg__LayerOf(dwg_Slot slot, const dwg_Handle *handle)
{
  // Points into the list's own node, so dwg_LayerSetState changes the stored record directly; the
  // pointer is good only until the layer is deleted.
  dwg_ListNode *node = dwg__FindNode(slot, &dwg__Tables[DWG_LIST_LAYER], handle);
  return node ? (dwg_LayerRecord *)DWG__RECORD(node) : nullptr;
}

int16_t dwg_LayerGetState(dwg_Slot slot, const dwg_Handle *handle, uint8_t *on,
                          uint8_t *frozen, uint8_t *frozen_new, uint8_t *locked)
{
  // The on state is kept in the sign of the colour, the other three in the low bits of flags. For
  // an unknown handle the outputs are left unset.
  const dwg_LayerRecord *layer = dwg__LayerOf(slot, handle);
  if (!layer) return 0;
  *on = layer->colour >= 0;
  *frozen = (layer->flags & 1) != 0;
  *frozen_new = (layer->flags & 2) != 0;
  *locked = (layer->flags & 4) != 0;
  return 1;
}

static void dwg__SetFlag(uint8_t *flags, uint8_t bit, uint8_t value)
{
  // Both 0 and 255 clear the bit and any other value sets it. The other bits of flags are kept.
  if (value != 0 && value != 255) *flags |= bit;
  else *flags &= (uint8_t)~bit;
}

int16_t dwg_LayerSetState(dwg_Slot slot, const dwg_Handle *handle, uint8_t on,
                          uint8_t frozen, uint8_t frozen_new, uint8_t locked)
{
  dwg_LayerRecord *layer = dwg__LayerOf(slot, handle);
  if (!layer) return 0;
  // Taking the magnitude first makes repeated calls harmless: colour 7 switched off becomes -7,
  // switched off again stays -7, and switched on returns to 7.
  int16_t magnitude = (int16_t)(layer->colour < 0 ? -layer->colour : layer->colour);
  layer->colour = on ? magnitude : (int16_t)-magnitude;
  dwg__SetFlag(&layer->flags, 1, frozen);
  dwg__SetFlag(&layer->flags, 2, frozen_new);
  dwg__SetFlag(&layer->flags, 4, locked);
  return 1;
}

/* ---- Defaults that read the drawing ----------------------------------------- */

void dwg_LayerDefaults(dwg_Slot slot, dwg_LayerRecord *record)
{
  memset(record, 0, sizeof *record);
  record->xref_index = -1;
  record->colour = 7;
  // The line type is the drawing's first one, so the result depends on the list order that
  // dwg_LtypeAdd keeps. Reading it moves the line-type cursor. With no line type or no memory the
  // handle stays null and the other defaults still hold.
  dwg_LtypeRecord *first = (dwg_LtypeRecord *)dwg_Alloc(sizeof *first);
  if (first && dwg_LtypeRewind(slot) && dwg_LtypeNext(slot, first))
    record->linetype = first->handle;
  dwg_Free(first);
}

void dwg_DimstyleDefaults(dwg_Slot slot, dwg_DimstyleRecord *record)
{
  dwg__DimstyleTemplate(record);
  dwg_StyleRecord first;
  // The template cannot know a handle of this drawing, so the text style is filled in here from
  // the first STYLE record; with none it stays null. The style cursor moves as a side effect.
  if (dwg_StyleRewind(slot) && dwg_StyleNext(slot, &first)) record->dimtxsty = first.handle;
}

/*
** dwg_objects.cpp -- the class list and the object list: classes known by
** their number, objects under their kind word (dictionary, multiline
** style, group, any other object), with the streams each kind owns.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

/* ---- Classes --------------------------------------------------------------- */

typedef struct dwg__ClassNode {
  // The link comes first, so a list node can be cast to its class node and back.
  dwg_ListNode link;
  dwg_ClassRecord record;
} dwg__ClassNode;

int16_t dwg_ClassRewind(dwg_Slot slot)
{
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_CLASS);
  if (!list) return 0;
  dwg_ListRewind(list);
  return 1;
}

int16_t dwg_ClassNext(dwg_Slot slot, dwg_ClassRecord *record)
{
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_CLASS);
  // The copy handed out shares its extra stream with the stored record, so a reader must not free
  // it while the class stays in the list.
  dwg_ListNode *node = list ? dwg_ListCurrent(list) : nullptr;
  if (!node) return 0;
  *record = ((dwg__ClassNode *)node)->record;
  dwg_ListAdvance(list);
  return 1;
}

uint32_t dwg_ClassCount(dwg_Slot slot) { return dwg_ListCount(dwg__List(slot, DWG_LIST_CLASS)); }

int16_t dwg_ClassAdd(dwg_Slot slot, const dwg_ClassRecord *record)
{
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_CLASS);
  if (!list) return 0;
  dwg__ClassNode node;
  memset(&node, 0, sizeof node);
  // Taken over as it stands, with the address of the extra stream. The number is not checked
  // against those in the list; dwg_ClassNextNumber supplies an unused one.
  node.record = *record;
  return dwg_ListAddCopy(&node, sizeof node, list, DWG_AT_TAIL, nullptr) ? 1 : 0;
}

uint16_t dwg_ClassNextNumber(dwg_Slot slot)
{
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_CLASS);
  // Class numbers start at 500 in an empty list. Otherwise the result is one past the largest,
  // wherever that stands: 500, 503, 501 give 504, and the gap at 502 is not filled.
  if (dwg_ListCount(list) == 0) return 500;
  uint16_t most = 0;
  for (dwg_ListNode *n = dwg_ListFirst(list); n; n = n->next) {
    // Compared as unsigned, while dwg_ClassDelete takes the number as a signed 16-bit value.
    uint16_t number = (uint16_t)((dwg__ClassNode *)n)->record.number;
    if (number > most) most = number;
  }
  return (uint16_t)(most + 1);
}

int16_t dwg_ClassDelete(dwg_Slot slot, int16_t number)
{
  const dwg__TableInfo *t = &dwg__Tables[DWG_LIST_CLASS];
  dwg__ClearError();
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_CLASS);
  if (dwg_ListCount(list) == 0) {
    dwg_ErrorCode = t->empty;
    return 0;
  }
  dwg_ListRewind(list);
  for (dwg_ListNode *n = dwg_ListFirst(list); n; n = n->next) {
    // The cursor follows the search, so it moves even when no class matches and then rests on the
    // last one.
    dwg_ListSetCurrent(list, n);
    dwg_ClassRecord *record = &((dwg__ClassNode *)n)->record;
    if (record->number != number) continue;
    // The stream goes before the node. If it cannot be freed, the class stays in the list with its
    // pointer intact.
    if (record->extra) {
      if (!dwg_StreamDataFree(record->extra)) {
        dwg_ErrorCode = t->stream;
        return 0;
      }
      // Nulled so that a record left in place by a failing unlink below does not keep a freed
      // address.
      record->extra = nullptr;
    }
    if (!dwg_ListUnlink(list, n)) {
      dwg_ErrorCode = t->unlink;
      return 0;
    }
    dwg_MemFree(n);
    // Ends the loop here, because n is freed and has no next link to follow. A second class of the
    // same number would stay.
    return 1;
  }
  dwg_ErrorCode = t->missing;
  return 0;
}

/* ---- Objects --------------------------------------------------------------- */

static dwg__ObjectNode *dwg__CurrentObject(dwg_Slot slot)
{
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_OBJECTS);
  return list ? (dwg__ObjectNode *)dwg_ListCurrent(list) : nullptr;
}

int16_t dwg_ObjectRewind(dwg_Slot slot)
{
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_OBJECTS);
  if (!list) return 0;
  dwg_ListRewind(list);
  return 1;
}

uint32_t dwg_ObjectCount(dwg_Slot slot) { return dwg_ListCount(dwg__List(slot, DWG_LIST_OBJECTS)); }

uint32_t dwg_ObjectKind(dwg_Slot slot)
{
  dwg__ObjectNode *node = dwg__CurrentObject(slot);
  // The kind tells the caller which of the Next functions fits the current object; 0 means the
  // walk is over or there is no list. The cursor does not move.
  return node ? node->kind : 0;
}

/* Copies the current object's record (every object node has room for the
** largest record, so any kind may be read as any other) and advances. */
static int16_t dwg__ObjectNext(dwg_Slot slot, void *record, size_t size)
{
  dwg__ObjectNode *node = dwg__CurrentObject(slot);
  if (!node) return 0;
  // The kind is not checked here, so the caller asks dwg_ObjectKind first. The copy is shallow:
  // stream pointers in the record still belong to the stored object.
  memcpy(record, &node->u, size);
  dwg_ListAdvance(node->link.owner);
  return 1;
}

int16_t dwg_DictionaryNext(dwg_Slot slot, dwg_DictionaryRecord *record)
{
  return dwg__ObjectNext(slot, record, sizeof *record);
}

int16_t dwg_MlineStyleNext(dwg_Slot slot, dwg_MlineStyleRecord *record)
{
  return dwg__ObjectNext(slot, record, sizeof *record);
}

int16_t dwg_GroupNext(dwg_Slot slot, dwg_GroupRecord *record)
{
  return dwg__ObjectNext(slot, record, sizeof *record);
}

int16_t dwg_OtherObjectNext(dwg_Slot slot, dwg_OtherObjectRecord *record)
{
  return dwg__ObjectNext(slot, record, sizeof *record);
}

/* The object node of a handle, of the given kind (0: any), or null. */
static dwg__ObjectNode *dwg__ObjectOf(dwg_Slot slot, const dwg_Handle *handle, uint32_t kind)
{
  dwg_ListNode *node = dwg__FindNode(slot, &dwg__Tables[DWG_LIST_OBJECTS], handle);
  auto *object = (dwg__ObjectNode *)node;
  // A handle that exists under another kind counts as not found: asking for a multiline style with
  // the handle of a group gives null.
  return object && (kind == 0 || object->kind == kind) ? object : nullptr;
}

int16_t dwg_MlineStyleGet(dwg_Slot slot, const dwg_Handle *handle, dwg_MlineStyleRecord *record)
{
  dwg__ObjectNode *node = dwg__ObjectOf(slot, handle, DWG_OBJ_MLINESTYLE);
  if (!node) return 0;
  // Reading goes through the cursor, so a walk in progress continues behind this style afterwards.
  dwg_ListSetCurrent(node->link.owner, &node->link);
  return dwg_MlineStyleNext(slot, record);
}

static int16_t dwg__ObjectAdd(dwg_Slot slot, uint32_t kind, const dwg_Handle *handle,
                              const void *record, size_t size)
{
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_OBJECTS);
  if (!list) return 0;
  // Allocated at the full node size whatever the kind, which is what lets dwg__ObjectNext read a
  // record of any kind's size from it.
  dwg__ObjectNode *node = (dwg__ObjectNode *)dwg_Alloc(sizeof *node);
  if (!node) return 0;
  node->kind = kind;
  memcpy(&node->u, record, size);
  dwg_ListNode *added = dwg_ListAddRecord(handle, slot, node, sizeof *node, list, DWG_AT_TAIL, nullptr);
  // Freed whether or not the adding worked: this node serves as a pattern, and the list holds a
  // node of its own.
  dwg_Free(node);
  return added ? 1 : 0;
}

int16_t dwg_DictionaryAdd(dwg_Slot slot, const dwg_DictionaryRecord *record)
{
  return dwg__ObjectAdd(slot, DWG_OBJ_DICTIONARY, &record->handle, record, sizeof *record);
}

int16_t dwg_MlineStyleAdd(dwg_Slot slot, const dwg_MlineStyleRecord *record)
{
  return dwg__ObjectAdd(slot, DWG_OBJ_MLINESTYLE, &record->handle, record, sizeof *record);
}

int16_t dwg_GroupAdd(dwg_Slot slot, const dwg_GroupRecord *record)
{
  return dwg__ObjectAdd(slot, DWG_OBJ_GROUP, &record->handle, record, sizeof *record);
}

int16_t dwg_OtherObjectAdd(dwg_Slot slot, const dwg_OtherObjectRecord *record)
{
  return dwg__ObjectAdd(slot, DWG_OBJ_OTHER, &record->handle, record, sizeof *record);
}

static int16_t dwg__ObjectUpdate(dwg_Slot slot, uint32_t kind, const dwg_Handle *handle,
                                 const void *record, size_t size)
{
  // The record is looked up by its own handle, so an update cannot change a handle, and list
  // position and index entry stay valid. The kind must match, since the bytes are later read
  // according to it.
  dwg__ObjectNode *node = dwg__ObjectOf(slot, handle, kind);
  if (!node) return 0;
  // Overwrites the old stream pointers without freeing them. A stream that the new record no
  // longer names has to be freed by the caller, who may equally pass the old pointers on.
  memcpy(&node->u, record, size);
  return 1;
}

int16_t dwg_DictionaryUpdate(dwg_Slot slot, const dwg_DictionaryRecord *record)
{
  return dwg__ObjectUpdate(slot, DWG_OBJ_DICTIONARY, &record->handle, record, sizeof *record);
}

int16_t dwg_MlineStyleUpdate(dwg_Slot slot, const dwg_MlineStyleRecord *record)
{
  return dwg__ObjectUpdate(slot, DWG_OBJ_MLINESTYLE, &record->handle, record, sizeof *record);
}

int16_t dwg_GroupUpdate(dwg_Slot slot, const dwg_GroupRecord *record)
{
  return dwg__ObjectUpdate(slot, DWG_OBJ_GROUP, &record->handle, record, sizeof *record);
}

int16_t dwg_OtherObjectUpdate(dwg_Slot slot, const dwg_OtherObjectRecord *record)
{
  return dwg__ObjectUpdate(slot, DWG_OBJ_OTHER, &record->handle, record, sizeof *record);
}

static void dwg__FreeStream(dwg_StreamData **stream)
{
  // Takes the address of the pointer so that it can be nulled; freeing the same record twice then
  // does nothing the second time.
  if (*stream) dwg_StreamDataFree(*stream);
  *stream = nullptr;
}

int16_t dwg_DictionaryFreeStreams(dwg_DictionaryRecord *record)
{
  // Works on the record it is given. When that is a copy from dwg_DictionaryNext, the stored
  // object still holds the old addresses until it is updated.
  dwg__FreeStream(&record->reactors);
  dwg__FreeStream(&record->extra);
  dwg__FreeStream(&record->entries);
  return 1;
}

void dwg__FreeObjectStreams(dwg__ObjectNode *node)
{
  // The kind selects which record the node's bytes are read as, so each kind must list its own
  // streams here. A stream added to a record but not to its case would be lost when the object is
  // deleted.
  switch (node->kind) {
    case DWG_OBJ_DICTIONARY:
      dwg_DictionaryFreeStreams(&node->u.dictionary);
      break;
    case DWG_OBJ_MLINESTYLE:
      dwg__FreeStream(&node->u.mlinestyle.extra);
      dwg__FreeStream(&node->u.mlinestyle.elements);
      break;
    case DWG_OBJ_GROUP:
      dwg__FreeStream(&node->u.group.reactors);
      dwg__FreeStream(&node->u.group.members);
      break;
    case DWG_OBJ_OTHER:
      dwg__FreeStream(&node->u.other.data);
      dwg__FreeStream(&node->u.other.reactors);
      dwg__FreeStream(&node->u.other.refs);
      dwg__FreeStream(&node->u.other.extra);
      break;
    default:
      break;
  }
}

int16_t dwg_ObjectDelete(dwg_Slot slot, const dwg_Handle *handle)
{
  const dwg__TableInfo *t = &dwg__Tables[DWG_LIST_OBJECTS];
  dwg__ClearError();
  // Kind 0 accepts any object, so one function deletes all four kinds.
  dwg__ObjectNode *node = dwg__ObjectOf(slot, handle, 0);
  if (!node) {
    dwg_ErrorCode = t->missing;
    return 0;
  }
  dwg_RecordList *list = node->link.owner;
  dwg_ListSetCurrent(list, &node->link);
  // Done while the object is still linked; the pointers are nulled in the node, so if the unlink
  // fails the remaining object holds no freed addresses.
  dwg__FreeObjectStreams(node);
  // Copied because the caller's handle may lie inside the node that is freed below, and the index
  // still needs it after that.
  dwg_Handle h = *handle;
  if (!dwg_ListUnlink(list, &node->link)) {
    dwg_ErrorCode = t->unlink;
    return 0;
  }
  dwg_MemFree(node);
  dwg_IndexRemove(slot, &h);
  return 1;
}

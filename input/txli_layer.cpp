/*
** txli_layer.cpp -- which models a drawing becomes and the walk of its
** records into them: the dispatch table of entity handlers, one model or
** one model per layer, frozen layers, the overlay list and the parent
** models.
*/
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

/* ---- The dispatch table ----------------------------------------------------- */

enum {
  TXLI_SLOT_UCS,
  TXLI_SLOT_BLOCK,
  TXLI_SLOT_DIM_EXPLODED,
  TXLI_SLOT_FIRST_ENTITY,   /* LINE 300 .. REGION 324 follow */
  TXLI_SLOT_COUNT = TXLI_SLOT_FIRST_ENTITY + (TXL_FAM_REGION - TXL_FAM_LINE + 1)
};

static txli_EntityHandler txli__Handlers[TXLI_SLOT_COUNT];

/* The slot of a record kind the dispatcher hands to a handler, or -1. */
static int txli__Slot(txl_RecordType type)
{
  if (type == TXLI_DIMENSION_EXPLODED) return TXLI_SLOT_DIM_EXPLODED;
  int family = (int)((uint32_t)type >> 16), member = (int)((uint32_t)type & 0xFFFFu);
  if (family == TXL_FAM_TABLE) return member == TXL_TBL_UCS ? TXLI_SLOT_UCS : -1;
  if (family == TXL_FAM_BLOCK) return TXLI_SLOT_BLOCK;
  if (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH) family = TXL_FAM_POLYLINE;
  if (family < TXL_FAM_LINE || family > TXL_FAM_REGION) return -1;
  /* OLEFRAME and the modeler kinds (3DSOLID, BODY, REGION) have slots
  ** without a handler: no KAVRO element holds them, and the walk counts
  ** them for the report after the drawing instead of passing them over
  ** in silence. */
  if (family == TXL_FAM_MLINE) return -1;
  return TXLI_SLOT_FIRST_ENTITY + (family - TXL_FAM_LINE);
}

txli_EntityHandler txli_SetHandler(txl_RecordType type, txli_EntityHandler handler)
{
  int slot = txli__Slot(type);
  if (slot < 0) return nullptr;
  txli_EntityHandler old = txli__Handlers[slot];
  txli__Handlers[slot] = handler;
  return old;
}

txli_EntityHandler txli_GetHandler(txl_RecordType type)
{
  int slot = txli__Slot(type);
  return slot < 0 ? nullptr : txli__Handlers[slot];
}

void txli_DispatchEntity(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  int family = 0, member = 0;
  MSG_ID st = mda_GetPtrType(record, &family, &member);
  if (st) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, "Unknown", (int)record);
    txli_IssueEntityStop("Unknown", record, st);
    *status = 1;
    return;
  }
  txl_RecordType type = TXL_RT(family, member);
  if (family == TXL_FAM_MLINE) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_SUPPORTED, MSG_ERROR, "Mline");
    return;
  }
  int counted = 1;
  if (family == TXL_FAM_TABLE || family == TXL_FAM_SHAPE) counted = 0;
  txl_RecordType key = type;
  if (family == TXL_FAM_DIMENSION) {
    const char *d = txl_Options.dimexplode;
    if ((d && (d[0] == 'Y' || d[0] == 'y')) || txli_Placement.transform == 1)
      key = TXLI_DIMENSION_EXPLODED;
  }
  int slot = txli__Slot(key);
  if (slot < 0) return;   /* header, other tables, objects */
  txli_EntityHandler handler = txli__Handlers[slot];
  if (!handler) {
    try {
      txli_D.unhandled[txli_DisplayName(type)]++;
    } catch (const std::bad_alloc &) {
      txli__NoMemory();
      *status = 1;
    }
    return;
  }
  if (counted) txli_D.dispatched++;
  if (family == TXL_FAM_INSERT) txli_D.insert_in_progress = 1;
  handler(record, space, element, status);
  if (*status != 0 && *status != 1 && *status != -1)
    txli_IssueEntityStop(txli_DisplayName(type), record, *status);
  if (*status != 0) *status = 1;
}

void txli_DispatchNextEntity(int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  if (txli_D.ucs_next >= txli_D.ucs.size()) return;
  txli_DispatchEntity(txli_D.ucs[txli_D.ucs_next++], space, element, status);
}

/* ---- The walk ------------------------------------------------------------------ */

void txli__WalkRecords(const std::vector<MDA_PTR> &records, int32_t *space, int32_t *element,
                       MSG_ID *status)
{
  size_t i = 0;
  while (*status == 0 && i < records.size()) {
    txli_D.current = records[i];
    txli_D.insert_in_progress = 0;
    txli_D.model_full = 0;
    txli_Placement.inside_insert = 0;
    txli_D.ditto_depth = 0;
    /* What the model holds before the record: one the model cannot take
    ** whole is taken out of it again (txli_HandleModelFull), whatever it
    ** made (a long polyline's multilines, a ditto with its attributes, an
    ** exploded block, a dimension with its parts, a detail begun). */
    zvacc_Mark mark;
    const int16_t marked = zvacc_MarkModel(*space, &mark);
    const int32_t made = txli_D.made;
    txli_DispatchEntity(records[i], space, element, status);
    if (txli_D.model_full == 1) {
      MSG_ID st = 0;
      txli_D.made = made;
      txli_HandleModelFull(space, element, &i, marked == 0 ? &mark : nullptr, &st);
      if (st) *status = st;
    } else {
      txli_D.retry = 0;
      i++;
    }
  }
}

/* Records of the entity list past the tables and the header. */
static bool txli__IsWalked(MDA_PTR p)
{
  int family = 0, member = 0;
  return mda_GetPtrType(p, &family, &member) == 0 && family > TXL_FAM_TABLE;
}

void txli_TranslateOneModel(int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  const char *base = txl_CurrentEntry->model;
  txli_OpenModel(base, 1, space, element, status);
  if (*status) return;
  txli_D.dispatched = 0;
  txli_D.retry = 0;
  txli__WalkRecords(txli_D.entities, space, element, status);
  if (*status) return;   /* the model in hand is not filed */
  if (txli_D.dispatched == 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NO_ENTITIES, MSG_ERROR, txli__FileType(), txli_D.path);
    return;
  }
  char name[21];
  txli_NumberedName(base, txli_D.filed, name);
  txli_FileModel(name, space, *element, status);
}

/* The LAYER table record of the drawing, or null. */
static MDA_PTR txli__LayerTable(void)
{
  return txli_D.layers.empty() ? MDA_NULL_PTR : txli_D.layers.front();
}

void txli_TranslateByLayer(int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  const char *base = txl_CurrentEntry->model;
  MDA_PTR table = txli__LayerTable();
  if (!table) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NO_LAYER_TABLE, MSG_FATAL, txli_D.path);
    *status = -1;
    return;
  }
  /* Entities by layer name, once, in creation order. */
  std::unordered_map<std::string, std::vector<MDA_PTR>> by_layer;
  std::vector<std::string> layer_order;
  try {
    for (MDA_PTR p : txli_D.entities) {
      if (!txli__IsWalked(p)) continue;
      void *rec = nullptr;
      MSG_ID st = mda_LockEntity(0, p, &rec);
      if (st) {
        txli_IssueEntityStop(nullptr, p, st);
        *status = -1;
        return;
      }
      const txl_EntityHeader &eh = ((txl_EntityPrefix *)rec)->eh;
      std::string layer(eh.layer, strnlen(eh.layer, TXL_NAME_LEN));
      mda_UnlockEntity(0, p);
      auto &bucket = by_layer[layer];
      if (bucket.empty()) layer_order.push_back(layer);
      bucket.push_back(p);
    }
  } catch (const std::bad_alloc &) {
    txli__NoMemory();
    *status = -1;
    return;
  }

  void *trec = nullptr;
  MSG_ID st = mda_LockEntity(0, table, &trec);
  if (st) {
    txli_IssueEntityStop("Layer Table", table, st);
    *status = -1;
    return;
  }
  const txl_TableRec *t = (const txl_TableRec *)trec;
  std::vector<MDA_PTR> entries;
  if (t->entries && t->count > 0) entries.assign(t->entries, t->entries + t->count);
  mda_UnlockEntity(0, table);

  char name[21];
  txli_OpenModel(base, 1, space, element, status);
  if (*status == 0) txli_ResetBlockMarks(status);
  std::unordered_set<std::string> walked;
  for (size_t e = 0; e < entries.size() && *status == 0; e++) {
    txli_D.dispatched = 0;
    void *rec = nullptr;
    if ((st = mda_LockEntity(0, entries[e], &rec)) != 0) {
      txli_IssueEntityStop("Layer", entries[e], st);
      *status = -1;
      break;
    }
    const txl_LayerEntry *le = (const txl_LayerEntry *)rec;
    std::string layer(le->p.name, strnlen(le->p.name, TXL_ENTRY_NAME_LEN));
    txli_D.frozen_mark = (le->flags & 3) ? 2 : 0;
    mda_UnlockEntity(0, entries[e]);
    msg_Print(0, TXLI_PROCESSING_LAYER, layer.c_str());
    txli_D.retry = 0;
    auto it = by_layer.find(layer);
    /* A second entry of one name walks nothing: no entity twice. */
    if (it != by_layer.end() && walked.insert(layer).second)
      txli__WalkRecords(it->second, space, element, status);
    if (*status) break;
    if (txli_D.dispatched > 0) {
      txli_NumberedName(base, txli_D.filed, name);
      txli_FileModel(name, space, *element, status);
      if (*status == 0 && txli__NextName(base, txli_D.filed, name, status))
        txli_OpenModel(name, 1, space, element, status);
      if (*status == 0) txli_ResetBlockMarks(status);
    } else {
      msg_Print(0, TXLI_EMPTY_LAYER, layer.c_str());
    }
  }
  /* Entities whose layer no entry names are not translated here. */
  for (const std::string &layer : layer_order)
    if (!walked.count(layer) && !txli__FindLayer(layer.c_str()))
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_LAYER_NOT_IN_TABLE, MSG_WARNING,
                     (int)by_layer[layer].size(), layer.c_str(), txli_D.path);
}

/* ---- Overlays and parents ----------------------------------------------------------- */

void txli_RecordOverlay(const char *name, MSG_ID *status)
{
  *status = 0;
  const char *frozen = txl_Options.frozenlayers;
  int add = 1;
  int32_t show = 0;
  if (txli__Is(frozen, "NOSHOW")) show = txli_D.frozen_mark;
  else if (txli__Is(frozen, "NO")) add = txli_D.frozen_mark == 0;
  txli_D.frozen_mark = 0;
  if (!add) return;
  try {
    txli_D.overlays.push_back({txli__Group(), txli__User(), std::string(name, strnlen(name, 20)),
                               show});
  } catch (const std::bad_alloc &) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_OVERLAY_LIST, MSG_FATAL);
    *status = -1;
  }
}

/* Overlay k of the parent in hand; 0, or the store's answer when the
** parent cannot take it (full under a model's element limit). */
static int16_t txli__Attach(int32_t *space, int32_t k, const char *name, int32_t visible,
                            int32_t display, int32_t *element)
{
  char field[21];
  txli_NumberedName(name, 0, field);
  return zvacc_AttachOverlay(*space, k, field, visible, 1, 1, display, 1, element);
}

/* A model's name as said: its twenty characters less the blanks after. */
static std::string txli__Said(const char *name)
{
  std::string s(name, strnlen(name, 20));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

/* The parent filed names fewer models than the drawing filed: more than a
** parent holds, or than the element limit lets one model hold.  It names
** the first ones; the rest are filed, but a translation of the parent
** would leave them out without a word, so the entry fails, which the run's
** end says and its exit code shows. */
static void txli__ParentShort(const char *parent, int32_t held, int32_t filed, const char *first)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_PARENT_SHORT, MSG_ERROR, txli__Said(parent).c_str(), (int)held, (int)filed,
                 txli_D.path, (int)TXLI_MAX_OVERLAYS, txli__Said(first).c_str());
  txli_D.parent_short = 1;
}

void txli_BuildParentFromOverlays(int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  memcpy(txl_CurrentEntry->model + 17, "par", 3);
  const char *parent = txl_CurrentEntry->model;
  *space = TXLI_SPACE;
  txli_OpenParentModel(parent, 1, space, status);
  if (*status) return;
  size_t n = txli_D.overlays.size(), i = 0;
  for (; i < n && i < TXLI_MAX_OVERLAYS; i++) {
    const txli_Overlay &o = txli_D.overlays[i];
    if (txli__Attach(space, (int32_t)i + 1, o.name.c_str(), o.show == 0 ? 1 : 0,
                     (int32_t)(i % 12) + 1, element) != 0)
      break;
  }
  txli__FileParent(parent, space, status);
  if (*status == 0 && i < n) txli__ParentShort(parent, (int32_t)i, (int32_t)n, txli_D.overlays[i].name.c_str());
}

void txli_BuildParentFromModels(int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  const char *base = txl_CurrentEntry->model;
  char parent[21], name[21];
  txli_NumberedName(base, 0, parent);
  memcpy(parent + 17, "par", 3);
  *space = TXLI_SPACE;
  txli_OpenParentModel(parent, 1, space, status);
  if (*status) return;
  int32_t filed = txli_D.filed, i = 0;
  for (; i < filed && i < TXLI_MAX_OVERLAYS; i++) {
    txli_NumberedName(base, i, name);
    if (txli__Attach(space, i + 1, name, 1, i + 1, element) != 0) break;
  }
  txli__FileParent(parent, space, status);
  if (*status == 0 && i < filed) {
    txli_NumberedName(base, i, name);
    txli__ParentShort(parent, i, filed, name);
  }
}

void txli_CollectFrozenLayers(MDA_PTR table, MSG_ID *status)
{
  *status = 0;
  void *trec = nullptr;
  MSG_ID st = mda_LockEntity(0, table, &trec);
  if (st) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, "Layer Table", (int)table);
    txli_IssueEntityStop("Layer Table", table, st);
    *status = st;
    return;
  }
  const txl_TableRec *t = (const txl_TableRec *)trec;
  for (int32_t i = 0; t->entries && i < t->count; i++) {
    void *rec = nullptr;
    if (mda_LockEntity(0, t->entries[i], &rec) != 0) continue;
    const txl_LayerEntry *le = (const txl_LayerEntry *)rec;
    const bool frozen = (le->flags & 3) != 0;
    std::string name(le->p.name, strnlen(le->p.name, 31));
    txli_D.frozen_entries[t->entries[i]] = frozen;
    /* A name stands for its first entry, of this table or an earlier one. */
    if (txli_D.layer_names.insert(name).second && frozen) txli_D.frozen.insert(std::move(name));
    mda_UnlockEntity(0, t->entries[i]);
  }
  mda_UnlockEntity(0, table);
}

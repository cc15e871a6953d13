/*
** txlo_details.cpp -- detail blocks and dittos: every detail of a model
** becomes a named BLOCK of its elements, and every ditto an INSERT of the
** block of its detail, with the ditto's user attributes.
*/
#include "output/txlo_blocks_int.h"
#include "output/txlo_geom_int.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

#define TXLO_NEXT_POINTER   TXLO_ID(13)
#define TXLO_ATTRIBUTE_LIST TXLO_ID(36)
#define TXLO_DETAIL_SUBPART TXLO_ID(41)
#define TXLO_CUT            TXLO_ID(45)
#define TXLO_NESTED         TXLO_ID(46)

/* Block name of each detail of the model in hand, by detail number. */
static std::unordered_map<int32_t, std::string> txlo__DetailBlocks;
/* The detail whose elements are being translated (0 outside), and the
** details each detail's dittos place: a ditto that would close a loop of
** blocks inserting each other is left out. */
static int32_t txlo__CurrentDetail = 0;
static MDA_PTR txlo__CurrentDetailBlock = MDA_NULL_PTR;
/* Whether the current detail's block has its base point from a pivot,
** and that pivot as the model keeps it. */
static bool txlo__PivotTaken = false;
static float txlo__Pivot[2] = {0, 0};
static std::unordered_map<int32_t, std::vector<int32_t>> txlo__DittoEdges;

/* Whether detail `from` places detail `to`, directly or through others. */
static bool txlo__Reaches(int32_t from, int32_t to)
{
  std::vector<int32_t> stack = {from};
  std::unordered_map<int32_t, bool> seen;
  while (!stack.empty()) {
    int32_t d = stack.back();
    stack.pop_back();
    if (d == to) return true;
    if (seen[d]) continue;
    seen[d] = true;
    auto it = txlo__DittoEdges.find(d);
    if (it != txlo__DittoEdges.end()) stack.insert(stack.end(), it->second.begin(), it->second.end());
  }
  return false;
}

/* The detail's block name: each detail a block of its own, also when
** details share a name (of one model, or of models of the chain). */
static void txlo__DetailBlockName(const char *detail_name, int32_t number,
                                  char name[TXLO_LAYER_LEN])
{
  MSG_ID st = 0;
  memset(name, 0, TXLO_LAYER_LEN);
  txlo_MakeBlockName(detail_name, number, name, &st);
  txl_UpperCase(name);
  txlo_FreeBlockName(name);
}

/* One detail: its BLOCK, then its elements into it. */
static void txlo__OutDetail(int32_t space, int32_t detail, MSG_ID *status)
{
  int32_t number = detail < 0 ? -detail : detail;
  int32_t sub = detail, out = 0;
  if (ZV_bucds(1, space, 1, &sub, &out, 1) != 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_DETAIL_SUBPART, MSG_WARNING, (int)number);
    return;
  }
  txlo_Context.subpart[0] = 1;
  txlo_Context.subpart[1] = space;
  txlo_Context.subpart[2] = detail;

  char detail_name[9] = {0};
  ZV_gdtlnm(space, detail, detail_name);
  detail_name[8] = '\0';
  char name[TXLO_LAYER_LEN];
  txlo__SetName(name, txlo__DetailBlocks[number].c_str());
  MDA_PTR block = MDA_NULL_PTR;
  MSG_ID st = txlo_NewBlock(name, 0, 0, 0, TXLO_BLOCK_SLOTS, &block);
  if (st) {
    *status = TXLO_ST_DATABASE;
    return;
  }
  void *rec = nullptr;
  if (mda_LockEntity(0, block, &rec) == 0) {
    txlo__SetName(((txl_BlockRec *)rec)->name2, detail_name);
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, block);
  }
  txlo__CurrentDetail = number;
  txlo__CurrentDetailBlock = block;
  txlo__PivotTaken = false;
  txlo_Context.current_block = block;

  int32_t element = 0;
  int16_t walk = ZV_bunext(1, space, 1, &element, 9898);
  uint8_t in_block = txlo_InBlock;
  txlo_InBlock = 1;
  while (*status == 0) {
    if (walk != 0 && walk != ZV_ST_MORE) {
      msg_IssuePrint(MSG_F_DISCARD, TXLO_NEXT_POINTER, MSG_FATAL);
      *status = TXLO_ST_REPORTED;
      break;
    }
    if (element == 0) break;
    int32_t s = space;
    txlo_DispatchElement(&s, &element, status);
    if (*status == 0) walk = ZV_bunext(1, space, element, &element, 9898);
  }
  txlo_InBlock = in_block;
  txlo__CurrentDetail = 0;
  txlo__CurrentDetailBlock = MDA_NULL_PTR;
}

int txlo_InDetailBlock(void)
{
  return txlo__CurrentDetail != 0 && txlo__CurrentDetailBlock != MDA_NULL_PTR &&
         txlo_Context.current_block == txlo__CurrentDetailBlock;
}

int txlo_TakeDetailPivot(const float at[2], const double base[2])
{
  void *rec = nullptr;
  if (!txlo_InDetailBlock() || txlo__PivotTaken || mda_LockEntity(0, txlo__CurrentDetailBlock, &rec) != 0)
    return 0;
  txl_BlockRec *b = (txl_BlockRec *)rec;
  b->base[0] = base[0];
  b->base[1] = base[1];
  b->base[2] = 0.0;
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, txlo__CurrentDetailBlock);
  txlo__PivotTaken = true;
  txlo__Pivot[0] = at[0];
  txlo__Pivot[1] = at[1];
  return 1;
}

int txlo_DetailLeverImplied(const float at[2])
{
  if (!txlo_InDetailBlock()) return 0;
  if (at[0] == 1.0f && at[1] == 0.0f) return 1;
  /* The input direction's sum: the stored pivot plus one, stored. */
  return txlo__PivotTaken && std::isfinite(txlo__Pivot[0]) &&
         at[0] == (float)((double)txlo__Pivot[0] + 1.0) && at[1] == txlo__Pivot[1];
}

void txlo_DetailBlockLooksLike(int32_t line_style, int32_t pen)
{
  void *rec = nullptr;
  if (!txlo_InDetailBlock() || mda_LockEntity(0, txlo__CurrentDetailBlock, &rec) != 0) return;
  txl_EntityHeader *eh = &((txl_BlockRec *)rec)->p.eh;
  txlo_EntityLayer(line_style, pen, eh->layer);
  txlo_EntityColor(pen, &eh->colour);
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, txlo__CurrentDetailBlock);
}

void txlo__ForgetDetails(void)
{
  txlo__DetailBlocks.clear();
  txlo__DittoEdges.clear();
  txlo__CurrentDetail = 0;
  txlo__CurrentDetailBlock = MDA_NULL_PTR;
}

void txlo__ReportCut(const char *what, int32_t element, int32_t itype)
{
  msg_IssuePrint(MSG_F_DISCARD, TXLO_CUT, MSG_WARNING, what, (int)element, (int)itype,
                 txlo_KindNames[txlo_FindRoute(itype)->name_index]);
}

void txlo_OutDetails(int32_t *space, int32_t count, const int32_t *details, MSG_ID *status)
{
  *status = 0;
  txlo__DetailBlocks.clear();
  txlo__DittoEdges.clear();
  txlo__CurrentDetail = 0;
  if (txl_Options.layer_method == TXL_LAYER_BYOVERLAY)
    snprintf(txlo_Context.overlay_layer, sizeof txlo_Context.overlay_layer, "0");
  else
    snprintf(txlo_Context.view_layer, sizeof txlo_Context.view_layer, "0");
  /* Every detail's block is named before any is written: a ditto in one
  ** detail places the block of a detail written after it, under the name
  ** that detail's block will have. */
  for (int32_t i = 0; i < count; i++) {
    char detail_name[9] = {0}, name[TXLO_LAYER_LEN];
    ZV_gdtlnm(*space, details[i], detail_name);
    detail_name[8] = '\0';
    txlo__DetailBlockName(detail_name, details[i] < 0 ? -details[i] : details[i], name);
    txlo_ReserveBlockName(name);
    txlo__DetailBlocks[details[i] < 0 ? -details[i] : details[i]] = name;
  }
  for (int32_t i = 0; i < count && *status == 0; i++) txlo__OutDetail(*space, details[i], status);
  txlo_Context.current_block = MDA_NULL_PTR;
}

void txlo__OutAttributes(int32_t space, int32_t element, int32_t itype, const char *kind,
                         int32_t code, MSG_ID *status)
{
  static int32_t pairs[2 * ZV_MAX_ATTRIBUTES];
  int32_t count = 0;
  *status = 0;
  int16_t st = ZV_bugatr(1, space, element, &count, pairs, code);
  if (st == ZV_ST_MORE) return;
  if (st != 0 || count < 0) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_ATTRIBUTE_LIST, MSG_ERROR, (int)element, (int)itype, kind);
    return;
  }
  if (count > ZV_MAX_ATTRIBUTES) {
    char what[96];
    snprintf(what, sizeof what, "Attributes after the %dth are left out", ZV_MAX_ATTRIBUTES);
    txlo__ReportCut(what, element, itype);
    count = ZV_MAX_ATTRIBUTES;
  }
  /* The list is read again by a nested symbol's attributes: keep a copy. */
  std::vector<int32_t> attributes(count);
  for (int32_t i = 0; i < count; i++) attributes[(size_t)i] = pairs[2 * i + 1];
  for (int32_t i = 0; i < count && *status == 0; i++) {
    int32_t a = attributes[(size_t)i];
    int32_t s = space;
    txlo_DispatchElement(&s, &a, status);
  }
}

MSG_ID txlo__ReadPlacement(const int32_t *data, int32_t at, int ditto, txlo__Placement *p)
{
  float v[4];
  memcpy(v, data + at, sizeof v);
  for (float f : v)
    if (!std::isfinite(f)) return TXLO_ST_ACCESS;
  p->point[0] = v[0];
  p->point[1] = v[1];
  p->point[2] = 0.0;
  txlo_ApplyViewScale(2, p->point);
  txl_ScaleToUnits(2, p->point);
  p->rotation = (double)v[2] * TXLO_DEG_PER_RAD;
  float scale = v[3];
  if (ditto && txlo_Context.apply_view_scale && txlo_Context.view.scale != 1.0f)
    scale *= txlo_Context.view.inverse;
  p->scale = scale;
  p->mirror = data[at + 5];
  return 0;
}

static void txlo__PlaceInsert(txl_InsertRec *r, const txlo__Placement *p)
{
  memcpy(r->insert, p->point, sizeof r->insert);
  r->rotation = p->rotation;
  r->xscale = r->yscale = r->zscale = p->scale;
  if (p->mirror) {
    r->xscale = -r->xscale;
    r->rotation = std::fmod(r->rotation + 180.0, 360.0);
  }
  r->columns = r->rows = 1;
  r->column_spacing = r->row_spacing = 0.0;
  r->attribs_follow = 0;
  r->attrib_count = 0;
}

MSG_ID txlo__PublishInsert(txl_InsertRec *r, const txlo__Placement *p, txlo_Records *records,
                           MDA_PTR *insert, MSG_ID *status)
{
  txlo__PlaceInsert(r, p);
  MSG_ID st = mda_AllocMemory(0, r, TXLO_BLOCK_SLOTS * (uint32_t)sizeof(MDA_PTR), &r->attribs);
  if (st) {
    mda_FreeMemory(0, r);
    return *status = txlo__DbFailure(st);
  }
  if (txlo__Publish(r, records, insert)) return *status = TXLO_ST_DATABASE;
  return 0;
}

void txlo_OutDitto(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  static int32_t data[ZV_MAX_ELEMENT_WORDS];
  *status = txlo_ReadElement(*space, *element, 1050, data);
  if (*status) return;
  int32_t attr = txlo_ElementPart(data, 1, 3);
  int32_t geom = txlo_ElementPart(data, 2, 6);
  int32_t det = txlo_ElementPart(data, 4, 1);
  if (attr < 0 || geom < 0 || det < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo__Placement place;
  *status = txlo__ReadPlacement(data, geom, 1, &place);
  if (*status) return;
  int32_t detail = data[det];
  int32_t number = detail < 0 ? -detail : detail;
  if (detail == INT32_MIN) {
    *status = TXLO_ST_ACCESS;
    return;
  }

  txl_EntityHeader header;
  txlo__FillHeader(&header, 0, data[attr + 2]);
  char detail_name[9] = {0};
  ZV_gdtlnm(*space, detail, detail_name);
  detail_name[8] = '\0';
  char name[TXLO_LAYER_LEN] = "insrt";
  MSG_ID st = 0;
  txlo_MakeBlockName(detail_name, number, name, &st);
  txl_UpperCase(name);
  auto own = txlo__DetailBlocks.find(number);
  if (own != txlo__DetailBlocks.end()) txlo__SetName(name, own->second.c_str());
  if (txlo__CurrentDetail != 0 && txlo__Reaches(number, txlo__CurrentDetail)) {
    /* A ditto of the detail it lies in, or of one that places it: the
    ** blocks would insert each other without end. */
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NESTED, MSG_ERROR, (int)TXLO_MAX_NESTING, (int)*element,
                   1050, txlo_KindNames[txlo_FindRoute(1050)->name_index]);
    *status = TXLO_ST_DROPPED;
    return;
  }

  if (txlo__CurrentDetail != 0) txlo__DittoEdges[txlo__CurrentDetail].push_back(number);
  txl_InsertRec *r = nullptr;
  if (txlo_NewInsert(name, &r)) {
    *status = TXLO_ST_DATABASE;
    return;
  }
  MDA_PTR insert = MDA_NULL_PTR;
  if (txlo__PublishInsert(r, &place, records, &insert, status)) return;
  MDA_PTR saved_insert = txlo_CurrentInsert, saved_block = txlo_AttributeBlock;
  txlo_CurrentInsert = insert;
  txlo_AttributeBlock = txlo_FindBlock(name);
  txlo__OutAttributes(*space, *element, 1050, "Ditto", 7777, status);
  txlo_CurrentInsert = saved_insert;
  txlo_AttributeBlock = saved_block;
}

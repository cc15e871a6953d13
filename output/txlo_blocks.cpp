/*
** txlo_blocks.cpp -- what every block-building handler shares: the
** current block and its growth, the block-name index, new BLOCK and
** INSERT records, number fields of names, the nesting guard of composite
** elements and the registration of the block handlers.
*/
#include "output/txlo_blocks.h"
#include "output/txlo_geom_int.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"

#define TXLO_NESTED TXLO_ID(46)

MDA_PTR txlo_CurrentInsert = MDA_NULL_PTR;
MDA_PTR txlo_AttributeBlock = MDA_NULL_PTR;
int32_t txlo_DimensionBlocks = 0;
int32_t txlo_LinearDimension = 0;
int32_t txlo_DimensionLayout = 0;

static std::unordered_map<std::string, MDA_PTR> txlo__BlockIndex;
/* Per name taken, the last number txlo_FreeBlockName put in front of it:
** the next free name is found without trying every earlier number. */
static std::unordered_map<std::string, int32_t> txlo__NameNumbers;
static std::vector<int32_t> txlo__Composites;
/* Names given to blocks that are not made yet (the details of a model,
** named before the first is written). */
static std::unordered_set<std::string> txlo__Reserved;

void txlo_ForgetBlocks(void)
{
  txlo__BlockIndex.clear();
  txlo__NameNumbers.clear();
  txlo__Reserved.clear();
  txlo__Composites.clear();
  txlo_CurrentInsert = txlo_AttributeBlock = MDA_NULL_PTR;
}

/* Whether a block has the name, or it is kept for one. */
static bool txlo__Taken(const char *name)
{
  return txlo_FindBlock(name) != MDA_NULL_PTR || txlo__Reserved.count(name) != 0;
}

void txlo_ReserveBlockName(const char *name)
{
  txlo__Reserved.insert(name);
}

void txlo_FreeBlockName(char name[TXLO_LAYER_LEN])
{
  if (!txlo__Taken(name)) return;
  const std::string base(name, strnlen(name, TXLO_LAYER_LEN - 1));
  char candidate[TXLO_LAYER_LEN];
  /* Each candidate is checked as it will be written, cut to 31
  ** characters: a cut one may be taken too. */
  auto free_as = [&](const std::string &prefix) {
    txlo__SetName(candidate, (prefix + "_" + base).c_str());
    return !txlo__Taken(candidate);
  };
  if (!free_as(txlo_Context.counter_text)) {
    int32_t &number = txlo__NameNumbers[base];
    char field[16];
    do {
      txlo_NumberField(++number, 3, field);
    } while (!free_as(field));
  }
  memcpy(name, candidate, TXLO_LAYER_LEN);
}

MDA_PTR txlo_FindBlock(const char *name)
{
  auto it = txlo__BlockIndex.find(name);
  return it == txlo__BlockIndex.end() ? MDA_NULL_PTR : it->second;
}

void txlo_NumberField(int32_t value, int32_t width, char *out)
{
  char text[16];
  int n = snprintf(text, sizeof text, "%d", (int)value);
  int pad = width > n ? width - n : 0;
  memset(out, '0', (size_t)pad);
  memcpy(out + pad, text, (size_t)n + 1);
}

MSG_ID txlo_NewBlock(const char *name, int32_t flags, int32_t line_style, int32_t pen,
                     int32_t attdef_slots, MDA_PTR *out)
{
  void *rec = nullptr;
  *out = MDA_NULL_PTR;
  MSG_ID st = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_BLOCK, 0), &rec);
  if (st) return st;
  txl_BlockRec *b = (txl_BlockRec *)rec;
  txl_InitBlockRec(b);
  txlo__FillHeader(&b->p.eh, line_style, pen);
  txlo__SetName(b->name, name);
  b->flags = flags;
  b->entity_count = b->attdef_count = 0;
  st = mda_AllocMemory(0, b, TXLO_BLOCK_SLOTS * (uint32_t)sizeof(MDA_PTR), &b->entities);
  if (st == 0 && attdef_slots > 0)
    st = mda_AllocMemory(0, b, (uint32_t)attdef_slots * (uint32_t)sizeof(MDA_PTR), &b->attdefs);
  if (st) {
    mda_FreeMemory(0, b);
    return txlo__DbFailure(st);
  }
  st = txlo__Publish(b, nullptr, out);
  if (st) return st;
  st = mda_AddToEntityList(txlo_Context.block_list, 0, *out);
  if (st) return txlo__DbFailure(st);
  txlo__BlockIndex[b->name] = *out;
  return 0;
}

MSG_ID txlo_NewInsert(const char *name, txl_InsertRec **out)
{
  void *rec = nullptr;
  *out = nullptr;
  MSG_ID st = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_INSERT, 0), &rec);
  if (st) return st;
  txl_InsertRec *r = (txl_InsertRec *)rec;
  txl_InitInsertRec(r);
  MSG_ID reset = 0;
  txlo_ResetEntityHeader(&r->p.eh, &reset);
  r->p.eh.colour = txlo_HeaderColour;
  memcpy(r->p.eh.ltype, txlo_HeaderLineType, TXLO_LAYER_LEN);
  memcpy(r->p.eh.layer, txlo_HeaderLayer, TXLO_LAYER_LEN);
  txlo__SetName(r->block, name);
  r->xscale = r->yscale = r->zscale = 1.0;
  r->rotation = 0.0;
  r->columns = r->rows = 1;
  r->column_spacing = r->row_spacing = 0.0;
  r->attribs_follow = 0;
  r->attrib_count = 0;
  *out = r;
  return 0;
}

void txlo_AddToCurrentBlock(const txlo_Records *records, MSG_ID *status)
{
  *status = 0;
  MDA_PTR ptr = txlo_Context.current_block;
  if (ptr == MDA_NULL_PTR || records->count <= 0) return;
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, ptr, &rec);
  if (st) {
    *status = txlo__DbFailure(st);
    return;
  }
  txl_BlockRec *b = (txl_BlockRec *)rec;
  int32_t count = b->entity_count;
  /* Doubled when full, so that appending stays linear in the members
  ** however many a block gets (a fill can have 200 000 hatch lines). */
  int64_t have = txlo_PointerSlots(count);
  int64_t need = txlo_PointerSlots((int64_t)count + records->count);
  if (need > have || !b->entities) {
    if (need * (int64_t)sizeof(MDA_PTR) > UINT32_MAX) st = KTV_EXC_MEMORY;
    else if (b->entities)
      st = mda_ReallocMemory(0, b, b->entities, (uint32_t)(need * sizeof(MDA_PTR)), &b->entities);
    else
      st = mda_AllocMemory(0, b, (uint32_t)(need * sizeof(MDA_PTR)), &b->entities);
  }
  if (st == 0) {
    memcpy(b->entities + count, records->ptrs, (size_t)records->count * sizeof(MDA_PTR));
    b->entity_count = count + records->count;
  }
  MSG_ID unlock = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
  if (st == 0) st = unlock;
  if (st) *status = txlo__DbFailure(st);
}

MSG_ID txlo_EnterComposite(int32_t element, int32_t itype)
{
  bool again = false;
  for (int32_t e : txlo__Composites) again = again || e == element;
  if (again || txlo__Composites.size() >= TXLO_MAX_NESTING) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_NESTED, MSG_ERROR, (int)TXLO_MAX_NESTING, (int)element,
                   (int)itype, txlo_KindNames[txlo_FindRoute(itype)->name_index]);
    return TXLO_ST_DROPPED;
  }
  txlo__Composites.push_back(element);
  return 0;
}

void txlo_LeaveComposite(void)
{
  if (!txlo__Composites.empty()) txlo__Composites.pop_back();
}

void txlo_RegisterBlockHandlers(void)
{
  txlo_SetHandler(1050, txlo_OutDitto);
  txlo_SetHandler(1060, txlo_OutSymbol);
  txlo_SetHandler(1100, txlo_OutUserAttribute);
  for (int32_t t : {1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1309, 1310, 1311, 1325,
                    1326, 1327})
    txlo_SetHandler(t, txlo_OutDimension);
  txlo_SetHandler(1540, txlo_OutAnnotationLine);
  txlo_SetHandler(1550, txlo_OutAnnotationArc);
  txlo_SetHandler(1600, txlo_OutAreaFill);
}

/*
** odb_extract.cpp -- the per-layer extraction of a drawing database:
** every record sorted into the all-records and independent-entities
** lists, records owned by a block, polyline or insert dropped from the
** latter, and the entities of one layer copied into a layer drawing.
*/
#include "output/txlo_geom_int.h"

#include <map>
#include <string>

#include "toolkit/lst/lst.h"
#include "translator/txl.h"

// Sorts the records of a drawing database into two lists, takes those owned by a block, polyline
// or insert off the independent one, and copies the entities of the current layer into the layer
// drawing. Sorting also fills an index of blocks by name, through which an insert finds its block.
// Sorting must therefore be finished before owned records are dropped, or an insert could miss a
// block that comes later.
MDA_ENTLIST *txlo_AllRecords = nullptr;
MDA_ENTLIST *txlo_IndependentRecords = nullptr;
char txlo_CurrentLayer[TXLO_LAYER_LEN + 1];
// Names of the blocks already brought into the layer drawing; while it is null, the copy of an
// insert or dimension brings no block along.
OTM_TREE *txlo_CopiedBlocks = nullptr;
int txlo_SourceModel = 0;
// Counts the entities copied by txlo_CopyLayerEntity, not the vertices, attributes or blocks that
// come with them.
int32_t txlo_LayerCopies = 0;
int txlo__LayerModel = 0;

/* BLOCK records of the source by name, filled while sorting: the block
** of an INSERT is found without walking a list. */
static std::map<std::string, MDA_PTR> txlo__Blocks;

// The index holds pointers into one source and keeps the first entry of a name, so entries left
// from an earlier drawing would hide the blocks of the next.
void txlo__ClearBlockIndex(void)
{
  txlo__Blocks.clear();
}

MDA_PTR txlo__FindSourceBlock(const char *name)
{
  // The length is bounded because a name may fill its field without a terminating zero.
  auto it = txlo__Blocks.find(std::string(name, strnlen(name, TXL_NAME_LEN)));
  return it == txlo__Blocks.end() ? MDA_NULL_PTR : it->second;
}

/* Links of one entity in an entity list: {next, prev, chain type + 1}. */
typedef struct txlo_ListLinks {
  MDA_PTR next;
  MDA_PTR prev;
  uint32_t type;
} txlo_ListLinks;

/* Constant-time membership through the list's link map. */
int txlo__OnList(MDA_ENTLIST *list, MDA_PTR ptr)
{
  if (!list || !list->links || MDA_PTR_IS_NULL(ptr)) return 0;
  // The map copies a value of its own size into k, so a list with another link layout is turned
  // away first.
  if (list->links->value_size != sizeof(txlo_ListLinks)) return 0;
  txlo_ListLinks k = {0, 0, 0};
  if (mda__PtrMapGet(list->links, ptr, &k)) return 0;
  // The stored type is one above the chain type, so 1 means chain type 0, and the zeroed k cannot
  // pass for a member.
  return k.type == 1;
}

// A record already off the list counts as success, so one reached through two owners does no harm.
static MSG_ID txlo__Unlist(MDA_PTR ptr)
{
  if (!txlo__OnList(txlo_IndependentRecords, ptr)) return 0;
  return mda_RemoveFromEntityList(txlo_IndependentRecords, 0, ptr);
}

int txlo__IsPolylineType(int fam, int mem)
{
  if (fam == TXL_FAM_POLYLINE) return mem == 0 || mem == 1 || mem == TXL_VARIANT_PLINE_INPUT;
  return fam >= TXL_FAM_PLINE_3D && fam <= TXL_FAM_PLINE_BMESH && (mem == 0 || mem == 1);
}

int txlo_SortRecord(MDA_PTR ptr)
{
  MSG_ID st = mda_AddToEntityList(txlo_AllRecords, 0, ptr);
  if (st == 0) st = mda_AddToEntityList(txlo_IndependentRecords, 0, ptr);
  int fam = 0, mem = 0;
  if (st == 0 && mda_GetPtrType(ptr, &fam, &mem) == 0 && fam == TXL_FAM_BLOCK) {
    void *data = nullptr;
    st = mda_LockEntity(0, ptr, &data);
    if (st == 0) {
      const txl_BlockRec *b = (const txl_BlockRec *)data;
      // When two blocks share a name, the first one sorted stays in the index.
      txlo__Blocks.emplace(std::string(b->name, strnlen(b->name, TXL_NAME_LEN)), ptr);
      st = mda_UnlockEntity(0, ptr);
    }
  }
  return (int)st;
}

static MSG_ID txlo__Failed(MSG_ID st)
{
  txlo__PrintFailure(st);
  return st;
}

// Takes what ptr owns off the independent list, going down through inserts, blocks and polylines.
// An insert or polyline itself stays listed here; a block removes itself.
static MSG_ID txlo__Drop(MDA_PTR ptr, int depth)
{
  int fam = 0, mem = 0;
  MSG_ID st = mda_GetPtrType(ptr, &fam, &mem);
  if (st) return txlo__Failed(st);
  if (depth > TXLO_MAX_BLOCK_DEPTH) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_ID(28), MSG_ERROR, (int)ptr, fam, "BLOCK");
    return TXLO_ST_REPORTED;
  }
  int insert = fam == TXL_FAM_INSERT && mem == 0;
  int block = fam == TXL_FAM_BLOCK && mem == 0;
  int pline = txlo__IsPolylineType(fam, mem);
  if (!insert && !block && !pline) return 0;

  void *data = nullptr;
  st = mda_LockEntity(0, ptr, &data);
  if (st) return txlo__Failed(st);
  if (insert) {
    const txl_InsertRec *ins = (const txl_InsertRec *)data;
    for (int32_t i = 0; st == 0 && ins->attribs && i < ins->attrib_count; i++)
      st = txlo__Unlist(ins->attribs[i]);
    MDA_PTR b = txlo__FindSourceBlock(ins->block);
    // A block still on the list has not been entered yet, so several inserts of one block process
    // it once. A name without a block gives a null pointer, which is on no list.
    if (st == 0 && txlo__OnList(txlo_IndependentRecords, b)) st = txlo__Drop(b, depth + 1);
  } else if (block) {
    const txl_BlockRec *b = (const txl_BlockRec *)data;
    /* Off the list first: a block that inserts itself is then not
    ** entered again. */
    st = txlo__Unlist(ptr);
    for (int32_t i = 0; st == 0 && b->entities && i < b->entity_count; i++) {
      MDA_PTR e = b->entities[i];
      if (!txlo__OnList(txlo_IndependentRecords, e)) continue;
      int ef = 0, em = 0;
      mda_GetPtrType(e, &ef, &em);
      // The entity's own dependants go first, while it is still listed; it is then unlisted itself
      // below.
      if ((ef == TXL_FAM_INSERT && em == 0) || txlo__IsPolylineType(ef, em))
        st = txlo__Drop(e, depth + 1);
      if (st == 0) st = txlo__Unlist(e);
    }
    for (int32_t i = 0; st == 0 && b->attdefs && i < b->attdef_count; i++)
      st = txlo__Unlist(b->attdefs[i]);
  } else {
    const txl_PolylineRec *p = (const txl_PolylineRec *)data;
    for (int32_t i = 0; st == 0 && p->vertices && i < p->vertex_count; i++)
      st = txlo__Unlist(p->vertices[i]);
  }
  // Reached after a failure in the branches too, so the lock is released either way; the earlier
  // status wins over that of the unlock.
  MSG_ID ust = mda_UnlockEntity(0, ptr);
  if (ust && st == 0) st = txlo__Failed(ust);
  return st;
}

MSG_ID txlo_DropOwnedRecords(MDA_PTR ptr, MSG_ID *status)
{
  *status = txlo__Drop(ptr, 0);
  return *status;
}

int txlo_CopyLayerEntity(MDA_PTR ptr)
{
  int fam = 0, mem = 0;
  MSG_ID st = mda_GetPtrType(ptr, &fam, &mem);
  if (st) return (int)txlo__Failed(st);
  // Records that are not entities have no layer to compare and are skipped as success.
  if (!txl_IsEntityType(TXL_RT(fam, mem))) return 0;
  void *data = nullptr;
  st = mda_LockEntity(0, ptr, &data);
  if (st) return (int)txlo__Failed(st);
  const txl_EntityPrefix *e = (const txl_EntityPrefix *)data;
  // The comparison is exact, including case, over at most TXL_NAME_LEN characters.
  if (strncmp(e->eh.layer, txlo_CurrentLayer, TXL_NAME_LEN) == 0) {
    MDA_PTR copy = MDA_NULL_PTR;
    // The copy prints its own failure, so st is handed on without a second message.
    txlo_CopyToLayerModel(ptr, TXL_RT(fam, mem), &copy, &st);
    if (st == 0) txlo_LayerCopies++;
  }
  MSG_ID ust = mda_UnlockEntity(0, ptr);
  if (ust && st == 0) st = txlo__Failed(ust);
  return (int)st;
}

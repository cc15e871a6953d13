/*
** odb_copy.cpp -- the copy of one record of the chain's drawing database
** into the layer drawing being made, with what it depends on: an INSERT
** or DIMENSION brings its BLOCK once per layer drawing, a BLOCK its
** entities and attribute definitions, a POLYLINE its vertices, an INSERT
** its attributes.
*/
#include "output/txlo_geom_int.h"

#include "toolkit/lst/lst.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

extern int txlo__LayerModel;
MDA_PTR txlo__FindSourceBlock(const char *name);
int txlo__IsPolylineType(int fam, int mem);

static MSG_ID txlo__CopyRecord(MDA_PTR source, int depth, MDA_PTR *out);

/* Copies each record of a pointer array and re-points the copy's array. */
static MSG_ID txlo__CopyList(MDA_PTR *list, int32_t count, int depth)
{
  MSG_ID st = 0;
  for (int32_t i = 0; st == 0 && list && i < count; i++) {
    if (MDA_PTR_IS_NULL(list[i])) continue;
    MDA_PTR copy = MDA_NULL_PTR;
    st = txlo__CopyRecord(list[i], depth, &copy);
    if (st == 0) list[i] = copy;
  }
  return st;
}

/* The block of an INSERT or DIMENSION, once per layer drawing; the name
** is marked before the copy, so a block that inserts itself is copied
** once. */
static MSG_ID txlo__CopyBlockOf(const char *name, int depth)
{
  char key[TXLO_LAYER_LEN] = {0};
  memcpy(key, name, strnlen(name, TXLO_LAYER_LEN - 1));
  if (!txlo_CopiedBlocks || otm_Find(OTM_QUIET, txlo_CopiedBlocks, key)) return 0;
  if (!otm_InsertFind(0, txlo_CopiedBlocks, key)) return MDA_MALLOC_ERR;
  MDA_PTR block = txlo__FindSourceBlock(key);
  if (MDA_PTR_IS_NULL(block)) {
    /* An insert of a block the drawing does not hold. */
    msg_IssuePrint(MSG_F_DISCARD, TXLO_ID(28), MSG_FATAL, 0, TXL_FAM_BLOCK, key);
    return 1;
  }
  MDA_PTR copy = MDA_NULL_PTR;
  return txlo__CopyRecord(block, depth + 1, &copy);
}

static MSG_ID txlo__CopyRecord(MDA_PTR source, int depth, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  int fam = 0, mem = 0;
  MSG_ID st = mda_GetPtrType(source, &fam, &mem);
  if (st) return st;
  if (depth > TXLO_MAX_BLOCK_DEPTH) {
    /* Blocks nested deeper than any drawing needs: a broken hierarchy. */
    msg_IssuePrint(MSG_F_DISCARD, TXLO_ID(28), MSG_FATAL, (int)source, fam, "BLOCK");
    return 1;
  }
  void *src = nullptr;
  st = mda_LockEntity(0, source, &src);
  if (st) return st;
  void *dup = nullptr;
  st = mda_CopyEntity(0, txlo__LayerModel, nullptr, src, &dup);
  MSG_ID ust = mda_UnlockEntity(0, source);
  if (st == 0) st = ust;
  if (st) {
    if (dup) mda_FreeMemory(0, dup);
    return st;
  }

  if (txl_IsEntityType(TXL_RT(fam, mem))) {
    txl_EntityHeader *eh = &((txl_EntityPrefix *)dup)->eh;
    size_t n = strnlen(txlo_CurrentLayer, TXL_NAME_LEN - 1);
    memset(eh->layer, 0, sizeof eh->layer);
    memcpy(eh->layer, txlo_CurrentLayer, n);
    if (txl_Options.layer_method == TXL_LAYER_BYLINETYPE) txlo__SetName(eh->ltype, "BYLAYER");
    if (txl_Options.layer_method == TXL_LAYER_BYCOLOR) eh->colour = 256;
  }

  /* Dependants that the copy lists are copied first and re-pointed in the
  ** copy; the copy gets its own pointer last. */
  if (fam == TXL_FAM_BLOCK) {
    txl_BlockRec *b = (txl_BlockRec *)dup;
    st = txlo__CopyList(b->entities, b->entity_count, depth);
    if (st == 0) st = txlo__CopyList(b->attdefs, b->attdef_count, depth);
  } else if (txlo__IsPolylineType(fam, mem)) {
    txl_PolylineRec *p = (txl_PolylineRec *)dup;
    st = txlo__CopyList(p->vertices, p->vertex_count, depth);
  } else if (fam == TXL_FAM_INSERT) {
    txl_InsertRec *ins = (txl_InsertRec *)dup;
    st = txlo__CopyList(ins->attribs, ins->attrib_count, depth);
  }
  char block[TXL_NAME_LEN] = {0};
  if (fam == TXL_FAM_INSERT) memcpy(block, ((txl_InsertRec *)dup)->block, TXL_NAME_LEN - 1);
  if (fam == TXL_FAM_DIMENSION) memcpy(block, ((txl_DimensionRec *)dup)->block, TXL_NAME_LEN - 1);
  if (st == 0) st = mda_CreatePointer(0, dup, out);
  if (st) {
    mda_FreeMemory(0, dup);
    *out = MDA_NULL_PTR;
    return st;
  }
  if (fam == TXL_FAM_INSERT || fam == TXL_FAM_DIMENSION) st = txlo__CopyBlockOf(block, depth);
  return st;
}

void txlo_CopyToLayerModel(MDA_PTR source, DTF type, MDA_PTR *copy, MSG_ID *status)
{
  (void)type;   /* the pointer knows its type */
  *status = txlo__CopyRecord(source, 0, copy);
  if (*status != 0 && *status != 1) {
    txlo__PrintFailure(*status);
    *status = 1;
  }
}

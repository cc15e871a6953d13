/*
** dwgx_traverse.cpp -- what of a drawing database reaches the DWG drawing,
** and in which order: the records sorted into five chains, then the line
** types, the other tables, the top-level entities, the block definitions
** with their entities, the inserts.
*/
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_int.h"

/* The status that ended the sort, when a record could not be sorted, and
** the INSERTs outside block definitions. */
static MSG_ID dwgx__SortStatus;
static int32_t dwgx__TopInserts;

/* ---- Sorting ---------------------------------------------------------------- */

static int dwgx__Chain(MDA_PTR ptr, int family, int member, MSG_ID *st)
{
  *st = 0;
  switch (family) {
  case TXL_FAM_TABLE: return DWGX_CHAIN_TABLES;
  case TXL_FAM_BLOCK: return DWGX_CHAIN_BLOCKS;
  case TXL_FAM_INSERT: {
    txl_EntityPrefix *e;
    if ((*st = mda_LockEntity(0, ptr, (void **)&e)) != 0) return -1;
    if (!e->eh.inblock) dwgx__TopInserts++;
    *st = mda_UnlockEntity(0, ptr);
    return DWGX_CHAIN_INSERTS;
  }
  case TXL_FAM_DICTIONARY: case TXL_FAM_GROUP: case TXL_FAM_MLINESTYLE: return DWGX_CHAIN_OBJECTS;
  default: break;
  }
  /* Entities (attributes and vertices among them) on the chain when they
  ** are not written through an owner. */
  if (!txl_IsEntityType(TXL_RT(family, member))) return -1;
  txl_EntityPrefix *e;
  if ((*st = mda_LockEntity(0, ptr, (void **)&e)) != 0) return -1;
  int top = e->eh.inblock == 0;
  if ((*st = mda_UnlockEntity(0, ptr)) != 0) return -1;
  return top ? DWGX_CHAIN_ENTITIES : -1;
}

int dwgx__SortRecord(MDA_PTR ptr)
{
  int family, member;
  dwgx__TypeOf(ptr, &family, &member);
  MSG_ID st;
  int chain = dwgx__Chain(ptr, family, member, &st);
  if (st) {
    /* A record that cannot be read ends the save: it would be lost. */
    dwgx__SortStatus = st;
    return 1;
  }
  if (chain < 0) return 0;
  if (mda_AddToEntityList(dwgx_Save.chains, chain, ptr) != 0) {
    msg_DiscardPending();
    dwgx__SortStatus = dwgx__Post(MSG_ERROR, DWGW_CHAIN_ADD, (unsigned)ptr, family, member);
    return 1;
  }
  if (chain == DWGX_CHAIN_ENTITIES) {
    uint32_t v = DWGX_ON_CHAIN;
    if ((st = mda__PtrMapPut(dwgx_Save.written, ptr, &v)) != 0) {
      dwgx__SortStatus = st;
      return 1;
    }
  }
  return 0;
}

MSG_ID dwgx__SortRecords(void)
{
  dwgx__SortStatus = 0;
  dwgx__TopInserts = 0;
  MSG_ID st = mda_ForEachEntity(0, dwgx_Save.model, dwgx__SortRecord);
  if (dwgx__SortStatus) return dwgx__SortStatus;
  return st;
}

/* ---- Dispatch ----------------------------------------------------------------- */

typedef struct dwgx__EntityRow {
  int family;
  dwgx_Writer writer;
  int r13;
} dwgx__EntityRow;

static const dwgx__EntityRow dwgx__Rows[] = {
  {TXL_FAM_LINE, dwgx__WriteLine, 0},        {TXL_FAM_POINT, dwgx__WritePoint, 0},
  {TXL_FAM_CIRCLE, dwgx__WriteCircle, 0},    {TXL_FAM_ARC, dwgx__WriteArc, 0},
  {TXL_FAM_TRACE, dwgx__WriteTrace, 0},      {TXL_FAM_SOLID, dwgx__WriteSolid, 0},
  {TXL_FAM_TEXT, dwgx__WriteText, 0},        {TXL_FAM_SHAPE, dwgx__WriteShape, 0},
  {TXL_FAM_POLYLINE, dwgx__WritePolyline, 0}, {TXL_FAM_3DLINE, dwgx__Write3dLine, 0},
  {TXL_FAM_3DFACE, dwgx__Write3dFace, 0},    {TXL_FAM_DIMENSION, dwgx__WriteDimension, 0},
  {TXL_FAM_ELLIPSE, dwgx__WriteEllipse, 1},  {TXL_FAM_LEADER, dwgx__WriteLeader, 1},
  {TXL_FAM_MLINE, dwgx__WriteMline, 1},      {TXL_FAM_MTEXT, dwgx__WriteMtext, 1},
  {TXL_FAM_RAY, dwgx__WriteRay, 1},          {TXL_FAM_XLINE, dwgx__WriteXline, 1},
  {TXL_FAM_SPLINE, dwgx__WriteSpline, 1},    {TXL_FAM_TOLERANCE, dwgx__WriteTolerance, 1},
  {TXL_FAM_3DSOLID, dwgx__Write3dSolid, 1},  {TXL_FAM_BODY, dwgx__WriteBody, 1},
  {TXL_FAM_REGION, dwgx__WriteRegion, 1},    {TXL_FAM_ATTDEF, dwgx__WriteAttdef, 0},
  {TXL_FAM_VIEWPORT, dwgx__WriteViewport, 0},
};

dwgx_Writer dwgx__EntityWriter(int family, int in_block, int *r13)
{
  *r13 = 0;
  if (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH) return dwgx__WritePolyline;
  if (family == TXL_FAM_INSERT) return in_block ? dwgx__WriteInsert : nullptr;
  for (const dwgx__EntityRow &r : dwgx__Rows)
    if (r.family == family) {
      *r13 = r.r13;
      return r.writer;
    }
  return nullptr;
}

/* One entity of the top level (in_block 0) or of a block. */
static MSG_ID dwgx__WriteOne(MDA_PTR ptr, int in_block)
{
  int family, member, r13;
  dwgx__TypeOf(ptr, &family, &member);
  /* Vertices come with their POLYLINE; attributes with their INSERT, and
  ** those that stay unwritten are reported after the inserts. */
  if (family == TXL_FAM_VERTEX || (family == TXL_FAM_ATTRIB && !in_block)) return 0;
  dwgx_Writer w = (member == 0 || member == 1) ? dwgx__EntityWriter(family, in_block, &r13) : nullptr;
  if (!w) {
    dwgx__Post(MSG_ERROR, DWGW_UNKNOWN_TYPE, family, member);
    return 0;
  }
  if (r13 && dwgx_Save.version_code < DWG_VERSION_R13) {
    dwgx__Post(MSG_ERROR, DWGW_NEEDS_R13, (unsigned)ptr, family, member);
    return 0;
  }
  return w(ptr);
}

/* ---- Block definitions ------------------------------------------------------- */

static int dwgx__SameName(const char *a, const char *b)
{
  for (size_t i = 0; i < TXL_NAME_LEN; i++) {
    if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i])) return 0;
    if (!a[i]) return 1;
  }
  return 1;
}

/* The members of a block definition: its ATTDEFs, then its entities. */
static MSG_ID dwgx__WriteMembers(const txl_BlockRec *b)
{
  MSG_ID st = 0;
  for (int32_t i = 0; !st && b->attdefs && i < b->attdef_count; i++)
    st = dwgx__WriteAttdef(b->attdefs[i]);
  for (int32_t i = 0; !st && b->entities && i < b->entity_count; i++)
    st = dwgx__WriteOne(b->entities[i], 1);
  return st;
}

const char dwgx__SecondNameApp[] = TXL_SECOND_NAME_APP;

/* Whether the block has a second name of its own (group 3 of a DXF
** BLOCK: a detail's name where its block was named apart). */
static int dwgx__HasSecondName(const txl_BlockRec *b)
{
  return b->name2[0] && strncmp(b->name2, b->name, TXL_NAME_LEN) != 0;
}

/* A release-13 BLOCK entity has no second name: its one name is the one
** every reader takes for the block's, so it is the block record's, and
** the second name rides in the entity's extended data (empty for a block
** of none, in a release-12 file too). */
static MSG_ID dwgx__SecondName(dwg_Stream *s, const void *record)
{
  const txl_BlockRec *b = (const txl_BlockRec *)record;
  char name[TXL_NAME_LEN + 1];
  snprintf(name, sizeof name, "%.*s", TXL_NAME_LEN, b->name2);
  return dwgx__PutAppText(s, dwgx__SecondNameApp, name);
}

/* A definition of its own: the library's BLOCK record, then BLOCK, the
** members and ENDBLK into the block's entity list. */
static MSG_ID dwgx__WriteDefinition(MDA_PTR ptr, const txl_BlockRec *b)
{
  dwgx_WriteState &w = dwgx_Save;
  dwg_BlockRecord *rec = &w.record->block;
  memset(rec, 0, sizeof *rec);
  rec->flags = (uint8_t)b->flags;
  dwgx__CopyTextN(rec->name, sizeof rec->name, b->name, TXL_NAME_LEN, "block name");
  MSG_ID st = dwgx__HandleOf(ptr, &rec->handle);
  if (!st) st = dwgx__WriteXdata(&b->p.xdata, &rec->xdata);
  if (st) return st;
  dwg_Handle handle = rec->handle;
  dwg_ErrorCode = 0;
  if (!dwg_BlockAdd(w.slot, rec)) {
    if (rec->xdata) dwg_StreamDataFree(rec->xdata);
    st = dwgx__Post(MSG_ERROR, DWGW_LIBRARY_ERROR, dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
    return st;
  }
  dwg_RecordList *list = dwg_FindBlockEntities(w.slot, &handle);
  dwgx__CheckLibrary();
  w.model_space = w.paper_space = list;
  w.ent->kind = DWG_BLOCK;
  dwg_ResetEntity(w.slot, w.ent, w.data);
  dwgx__CheckLibrary();
  st = dwgx__SetCommonProps(&b->p.eh);
  if (!st) st = dwgx__SetExtrusion(&b->p.eh);
  if (st) return st;
  dwg_BlockData *d = &w.data->block;
  memcpy(d->base, b->base, sizeof d->base);
  const int r13 = w.version_code >= DWG_VERSION_R13, second = dwgx__HasSecondName(b);
  dwgx__CopyTextN(d->name, sizeof d->name, second && !r13 ? b->name2 : b->name, TXL_NAME_LEN,
                  "block name");
  dwgx__CopyTextN(d->path, sizeof d->path, b->xref, TXL_NAME_LEN, "block path");
  /* A block of no second name bears the mark of it (an empty text), so
  ** that the input direction tells the name made up for an unnamed
  ** detail's block from a drafter's name of that shape. */
  if ((second && r13) || txl_WantsNoNameMark(b)) w.xdata_lead = dwgx__SecondName;
  if ((st = dwgx__CommitEntity(ptr))) return st;
  if ((st = dwgx__WriteMembers(b))) return st;
  w.ent->kind = DWG_ENDBLK;
  dwg_ResetEntity(w.slot, w.ent, w.data);
  return dwgx__CommitEntity(MDA_NULL_PTR);
}

MSG_ID dwgx__WriteBlock(MDA_PTR ptr)
{
  dwgx_WriteState &w = dwgx_Save;
  dwg_RecordList *model = w.model_space, *paper = w.paper_space;
  txl_BlockRec *b;
  MSG_ID st = mda_LockEntity(0, ptr, (void **)&b);
  if (st) return st;
  /* The drawing's own space blocks exist in every new drawing: what a
  ** database lists under them goes into their lists. */
  if (dwgx__SameName(b->name, dwgx__ModelSpace) || dwgx__SameName(b->name, dwgx__PaperSpace)) {
    int paper_block = dwgx__SameName(b->name, dwgx__PaperSpace);
    w.model_space = w.paper_space = paper_block ? paper : model;
    st = dwgx__WriteMembers(b);
  } else {
    st = dwgx__WriteDefinition(ptr, b);
  }
  w.model_space = model;
  w.paper_space = paper;
  if (mda_UnlockEntity(0, ptr) != 0 && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  return st;
}

/* ---- The traversal -------------------------------------------------------------- */

static void dwgx__Rewind(int chain)
{
  dwgx_Save.chains->cursor[chain] = dwgx_Save.chains->head[chain];
}

/* What a block definition lists is written in that block only, whatever
** its membership flag says (the output side leaves a symbol's ATTDEF
** flagged top level): its members leave the entities chain before the
** top-level pass.  The space blocks' members are top-level entities. */
static MSG_ID dwgx__ClaimMembers(void)
{
  MDA_ENTLIST *c = dwgx_Save.chains;
  MDA_PTR p;
  dwgx__Rewind(DWGX_CHAIN_BLOCKS);
  while (mda_NextEntity(c, DWGX_CHAIN_BLOCKS, &p) == 0) {
    txl_BlockRec *b;
    MSG_ID st = mda_LockEntity(0, p, (void **)&b);
    if (st) return st;
    if (!dwgx__SameName(b->name, dwgx__ModelSpace) && !dwgx__SameName(b->name, dwgx__PaperSpace)) {
      for (int32_t i = 0; b->attdefs && i < b->attdef_count; i++)
        dwgx__DropFromChain(DWGX_CHAIN_ENTITIES, b->attdefs[i]);
      for (int32_t i = 0; b->entities && i < b->entity_count; i++)
        dwgx__DropFromChain(DWGX_CHAIN_ENTITIES, b->entities[i]);
    }
    if ((st = mda_UnlockEntity(0, p)) != 0) return st;
  }
  return 0;
}

/* The tables: line types first, then the others in list order, then the
** defaults of the four tables every drawing has. */
static MSG_ID dwgx__WriteTables(void)
{
  MDA_ENTLIST *c = dwgx_Save.chains;
  MDA_PTR p;
  MSG_ID st = 0;
  uint32_t written = 0;
  dwgx__Rewind(DWGX_CHAIN_TABLES);
  while (!st && mda_NextEntity(c, DWGX_CHAIN_TABLES, &p) == 0) {
    int family, member;
    dwgx__TypeOf(p, &family, &member);
    if (member != TXL_TBL_LTYPE) continue;
    st = dwgx__WriteLtypeTable(p);
    written |= 1u << member;
  }
  /* The line-type default first of all: a layer without a line type of
  ** its own takes the current one. */
  if (!st && !(written & (1u << TXL_TBL_LTYPE))) st = dwgx__WriteLtypeTable(MDA_NULL_PTR);
  static MSG_ID (*const writers[])(MDA_PTR) = {
    nullptr, nullptr, dwgx__WriteLayerTable, dwgx__WriteStyleTable, dwgx__WriteViewTable,
    dwgx__WriteUcsTable, dwgx__WriteVportTable, nullptr, dwgx__WriteAppidTable,
    dwgx__WriteDimstyleTable,
  };
  dwgx__Rewind(DWGX_CHAIN_TABLES);
  while (!st && mda_NextEntity(c, DWGX_CHAIN_TABLES, &p) == 0) {
    int family, member;
    dwgx__TypeOf(p, &family, &member);
    MSG_ID (*writer)(MDA_PTR) = member >= 0 && member <= TXL_TBL_DIMSTYLE ? writers[member] : nullptr;
    if (!writer) {
      dwgx__Post(MSG_ERROR, DWGW_UNKNOWN_TYPE, family, member);
      continue;
    }
    st = writer(p);
    written |= 1u << member;
  }
  if (!st && !(written & (1u << TXL_TBL_LAYER))) st = dwgx__WriteLayerTable(MDA_NULL_PTR);
  if (!st && !(written & (1u << TXL_TBL_DIMSTYLE))) st = dwgx__WriteDimstyleTable(MDA_NULL_PTR);
  if (!st && !(written & (1u << TXL_TBL_STYLE))) st = dwgx__WriteStyleTable(MDA_NULL_PTR);
  return st;
}

MSG_ID dwgx_WriteEntities(void)
{
  dwgx_WriteState &w = dwgx_Save;
  MDA_ENTLIST *c = w.chains;
  MDA_PTR p;
  w.in_block = 0;
  MSG_ID st = dwgx__ClaimMembers();
  if (!st) st = dwgx__BuildNames();
  if (!st) st = dwgx__TakeStandardHandles();
  if (!st) st = dwgx__WriteTables();
  if (!st) st = dwgx__TakeStandardObjects();
  if (!st) st = dwgx__WriteHeader(w.header_rec);
  if (st) return st;
  dwg_ResetEntity(w.slot, w.ent, w.data);
  dwgx__CheckLibrary();
  /* Top-level INSERTs wait on their own chain: they are entities too. */
  if (c->count[DWGX_CHAIN_ENTITIES] == 0 && dwgx__TopInserts == 0)
    dwgx__Post(MSG_ERROR, DWGW_NO_ENTITIES);
  dwgx__Rewind(DWGX_CHAIN_ENTITIES);
  while (!st && mda_NextEntity(c, DWGX_CHAIN_ENTITIES, &p) == 0) st = dwgx__WriteOne(p, 0);
  w.in_block = 1;
  dwgx__Rewind(DWGX_CHAIN_BLOCKS);
  while (!st && mda_NextEntity(c, DWGX_CHAIN_BLOCKS, &p) == 0) st = dwgx__WriteBlock(p);
  dwgx__Rewind(DWGX_CHAIN_INSERTS);
  while (!st && mda_NextEntity(c, DWGX_CHAIN_INSERTS, &p) == 0) st = dwgx__WriteInsert(p);
  if (!st) st = dwgx__WriteObjects();
  if (!st) st = dwgx__WriteClasses(MDA_NULL_PTR);
  if (st) return st;
  /* What stays on the entities chain now belongs to no owner that wrote
  ** it: attributes without their INSERT. */
  dwgx__Rewind(DWGX_CHAIN_ENTITIES);
  while (mda_NextEntity(c, DWGX_CHAIN_ENTITIES, &p) == 0) {
    int family, member;
    dwgx__TypeOf(p, &family, &member);
    if (family == TXL_FAM_ATTRIB) dwgx__Post(MSG_ERROR, DWGW_ATTRIB_ALONE, (unsigned)p);
  }
  mda__FreeEntityList(w.chains);
  w.chains = nullptr;
  return 0;
}

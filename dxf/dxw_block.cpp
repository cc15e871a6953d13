/*
** dxw_block.cpp -- the BLOCK writer: a block definition with its entities
** and attribute definitions, each taken out of the entities part so that
** the ENTITIES section does not write it again.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"

#define TRY(x) do { if (x) return DXW_LINE_FAILED; } while (0)

int dxf__IsSpaceBlock(const char *name)
{
  return memcmp(name, DXF_MODEL_SPACE, 13) == 0 || memcmp(name, DXF_PAPER_SPACE, 13) == 0;
}

/* One member of the block by its type; refused types are reported and
** left out, and every member leaves the entities part.  A version-13-only
** entity in a version-12 file is reported with the BLOCK's pointer, the
** ELLIPSE too: leaving it out without a word would lose it unseen. */
static MSG_ID dxf__WriteMember(MDA_PTR block, MDA_PTR ptr)
{
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  dxf_EntityWriter w = (member == 0 || member == 1) ? dxf__EntityWriter(family) : nullptr;
  if (w && dxf__IsV13Only(family) && !dxf__IsV13())
    dxf__WriteError(0, DXW_V13_ONLY, (unsigned)block, family, member);
  else if (w)
    TRY(w(ptr));
  else
    dxf__WriteError(0, DXW_NO_WRITER, family, member);
  return dxf__TakeOwnedRecord(DXF_PART_ENTITIES, ptr) ? DXW_LINE_FAILED : 0;
}

static MSG_ID dxf__BlockBody(MDA_PTR ptr, txl_BlockRec *b)
{
  int v13 = dxf__IsV13();
  TRY(dxf__Text(0, "BLOCK"));
  TRY(dxf__PutHandleGroup(b->p.handle, ptr));
  TRY(dxf__PutCommonGroups(&b->p.eh));
  if (v13) TRY(dxf__Text(100, "AcDbBlockBegin"));
  TRY(dxf__Text(2, b->name));
  TRY(dxf__Int(70, b->flags));
  TRY(dxf__Point(10, b->base, 3));
  if (v13 || b->xref[0]) TRY(dxf__Text(1, b->xref));
  if (b->name2[0]) TRY(dxf__Text(3, b->name2));
  TRY(dxf__PutExtrusion(&b->p.eh));
  /* The BLOCK's extended data end its groups, before its first member.
  ** A block of no second name bears the mark of it (an empty text; the
  ** application is registered by dxf__RegisterMarkApp), so that the
  ** input direction tells the name made up for an unnamed detail's block
  ** ("007") from a drafter's name of that shape. */
  if (txl_WantsNoNameMark(b)) TRY(dxf__Text(1001, TXL_SECOND_NAME_APP) || dxf__Text(1000, ""));
  TRY(dxf__PutXData(&b->p.xdata, 0));
  for (int32_t i = 0; b->entities && i < b->entity_count; i++) TRY(dxf__WriteMember(ptr, b->entities[i]));
  for (int32_t i = 0; b->attdefs && i < b->attdef_count; i++) {
    TRY(dxf__WriteAttdef(b->attdefs[i]));
    TRY(dxf__TakeOwnedRecord(DXF_PART_ENTITIES, b->attdefs[i]));
  }
  TRY(dxf__Text(0, "ENDBLK"));
  if (!dxf_Out.keep_handles) TRY(dxf__PutHandleGroup(b->p.handle, MDA_NULL_PTR));
  TRY(dxf__PutCommonGroups(&b->p.eh));
  if (v13) TRY(dxf__Text(100, "AcDbBlockEnd"));
  return 0;
}

MSG_ID dxf__WriteBlock(MDA_PTR ptr)
{
  txl_BlockRec *b;
  MSG_ID st = dxf__LockRecord(ptr, (void **)&b);
  if (st) return st;
  if (dxf__IsV13() || !dxf__IsSpaceBlock(b->name)) st = dxf__BlockBody(ptr, b);
  if (mda_UnlockEntity(0, ptr)) st = DXW_LINE_FAILED;
  return st ? DXW_LINE_FAILED : 0;
}

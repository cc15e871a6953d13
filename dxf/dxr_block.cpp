/*
** dxr_block.cpp -- the BLOCK reader: a block definition of the BLOCKS
** section with its entities up to ENDBLK, each read by its entity reader
** as a block member (flag byte 1), listed in the BLOCK record in file
** order; the block's name is entered for the INSERT and DIMENSION
** records that name it.
*/
#include <cstring>
#include <string>

#include "dxf/dxr_items.h"

namespace {

using namespace dxf_Names;

template <size_t N>
constexpr int Count(const dxf_Field (&)[N]) { return (int)N; }

/* The name of the block being finished, for the name table. */
std::string g_name;

const dxf_Field kBlock[] = {
  DXR_FIELD(txl_BlockRec, flags, 70, DXR_F_INT, 0, BlockFlags),
  DXR_FIELD(txl_BlockRec, name, 2, DXR_F_BLOCK, 0, BlockName),
  DXR_FIELD(txl_BlockRec, name2, 3, DXR_F_BNAME, 0, nullptr),
  DXR_FIELD(txl_BlockRec, base[0], 10, DXR_F_REAL, 0, PointX),
  DXR_FIELD(txl_BlockRec, base[1], 20, DXR_F_REAL, 0, PointY),
  DXR_FIELD(txl_BlockRec, base[2], 30, DXR_F_REAL, 0, nullptr),
  DXR_FIELD(txl_BlockRec, xref, 1, DXR_F_BNAME, 0, nullptr),
};

/* An entity of the block, or its end.  A kind without a reader (HATCH,
** and ATTDEF until its reader exists) is passed over, reported once per
** kind; a group 0 that breaks the file's structure ends the read. */
MSG_ID BlockGroup0(dxf_ItemRead *r, int *done)
{
  dxf_InputState &in = dxf_In;
  txl_BlockRec *b = (txl_BlockRec *)r->rec;
  if (dxf__NextLine()) return DXR_POSTED;
  if (dxf__WordIs("ENDBLK")) {
    *done = 1;
    return 0;
  }
  if (dxf__BreaksItem() || dxf__WordIs("BLOCK"))
    return dxf__ReadError(0, DXR_NOT_CLOSED, "block", b->name, in.block_line, "ENDBLK");
  const dxf_EntityKind *k = dxf__FindEntityKind();
  if (!k || !k->read) {
    MSG_ID st;
    if (dxf__OutOfRun(&st)) return st;
    dxf__NoteSkipped('E', DXR_UNKNOWN_ENTITY);
    return dxf__SkipToGroup0();
  }
  bool attdef = k->family == TXL_FAM_ATTDEF;
  MDA_PTR **list = attdef ? &b->attdefs : &b->entities;
  int32_t *count = attdef ? &b->attdef_count : &b->entity_count;
  MSG_ID st = dxf__GrowArray(b, list, (uint32_t)*count, sizeof(MDA_PTR));
  if (st) return st;
  int32_t line = in.record_line;
  /* Attribute definitions belong to the block, not to its drawing. */
  in.in_block = attdef ? 0 : 1;
  MDA_PTR p = MDA_NULL_PTR;
  st = k->read(&p);
  in.in_block = 0;
  in.record_line = line;
  if (st) return st;
  (*list)[(*count)++] = p;
  return 0;
}

MSG_ID BlockCheck(dxf_ItemRead *r)
{
  static const int32_t kRequired[] = {70, 2, 10, 20};
  txl_BlockRec *b = (txl_BlockRec *)r->rec;
  MSG_ID st;
  if ((st = dxf__ShrinkArray(b, &b->entities, (uint32_t)b->entity_count, sizeof(MDA_PTR))) ||
      (st = dxf__ShrinkArray(b, &b->attdefs, (uint32_t)b->attdef_count, sizeof(MDA_PTR))))
    return st;
  dxf__ReportMissing(r, DXR_CTX_B, kRequired, 4);
  /* A block without a second name (no group 3, or an empty one: dime and
  ** small writers write none) goes by its own name, as the DWG reader
  ** gives a BLOCK entity's name; only this system's mark of a block of no
  ** name (txl_HasNoNameMark) leaves it empty.  An anonymous block's name
  ** names nothing. */
  if (!b->name2[0] && b->name[0] && b->name[0] != '*' && !txl_HasNoNameMark(b))
    memcpy(b->name2, b->name, sizeof b->name2);
  try {
    g_name = b->name;
  } catch (...) {
    return dxf__ReadError(DXR_CTX_B, DXR_NO_MEMORY);
  }
  return 0;
}

const dxf_ItemKind kBlockKind = {TXL_RT_BLOCK, kBlock, Count(kBlock), nullptr, BlockGroup0,
                                 BlockCheck};

}  // namespace

MSG_ID dxf__ReadBlock(void)
{
  dxf_InputState &in = dxf_In;
  /* The block's start line, which context B shows while it is read. */
  in.block_line = in.line > 1 ? in.line - 1 : 1;
  in.in_block = 0;
  MDA_PTR p = MDA_NULL_PTR;
  MSG_ID st = dxf__ReadItem(&kBlockKind, &p);
  if (st) return st;
  const std::string &name = g_name;
  /* A block without a name is entered under the empty name once; a later
  ** one could only be confused with it. */
  if (name.empty()) {
    if (in.unnamed_block) {
      dxf__ReadError(0, DXR_BLOCK_NO_NAME, in.block_line);
      return 0;
    }
    in.unnamed_block = 1;
  }
  try {
    if (dxf__FirstOfName(0, name, in.block_line)) in.blocks.emplace(name, p);
  } catch (...) {
    return dxf__ReadError(0, DXR_NO_MAP_ENTRY);
  }
  return 0;
}

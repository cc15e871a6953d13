/*
** dwg_blockwrite.cpp -- the BLOCK table as release-13 objects: the BLOCK
** control object and the BLOCK_HEADER of each block, with the first and
** last entity of its list.
*/
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

int16_t dwg_WriteBlockControl(dwg_Slot drawing, dwg_Slot output)
{
  dwg_R13Save *save = dwg__Save(output);
  if (!save) return dwg__Refuse();
  /* BLOCK records have no skip mark: every one is listed. */
  auto rewind = [](void *c) { return dwg_BlockRewind(*(dwg_Slot *)c); };
  auto next = [](void *c, void *r) { return dwg_BlockNext(*(dwg_Slot *)c, (dwg_BlockRecord *)r); };
  return dwg_WriteTableControl(&drawing, output, DWG__T_BLOCK_CONTROL, &save->handles[DWG_R13_BLOCK_CONTROL],
                               (int32_t)dwg_BlockCount(drawing), rewind, next,
                               offsetof(dwg_BlockRecord, handle), DWG_NO_SKIP);
}

/* The first and last entity of a block's list between its BLOCK and its
** ENDBLK, attributes, vertices, SEQENDs and kinds without a release-13
** type left out; the list's cursor is kept.  1, or 0 (7). */
static int16_t dwg__BlockEnds(dwg_R13Save *save, dwg_RecordList *list, dwg_Handle *first,
                              dwg_Handle *last)
{
  *first = *last = dwg_Handle{};
  if (!list) return 1;
  if (!dwg__PeekBuffers(save)) return 0;
  dwg_ListNode *cursor = dwg_ListCurrent(list);
  dwg_EntityListRewind(list);
  dwg_EntityKind kind;
  bool begun = false;
  while ((kind = dwg_EntityListNext(list, save->peek_header, save->peek_data)) != 0) {
    if (kind == DWG_ENDBLK) break;
    bool opening = !begun && kind == DWG_BLOCK;
    begun = true;
    if (opening || kind == DWG_ATTRIB || kind == DWG_SEQEND || kind == DWG_VERTEX ||
        !dwg_R13Writable(save->peek_header, save->peek_data, 0))
      continue;
    if (dwg_HandleIsNull(first)) *first = save->peek_header->handle;
    *last = save->peek_header->handle;
  }
  dwg_ListSetCurrent(list, cursor);
  return 1;
}

int16_t dwg_WriteBlockHeader(dwg_Slot output, const dwg_BlockRecord *r)
{
  dwg_R13Save *save = dwg__Save(output);
  if (!save) return dwg__Refuse();
  const dwg_Handle *h = &r->handle;
  bool space = dwg_HandleCompare(h, &save->handles[DWG_R13_MODEL_SPACE]) == 0 ||
               dwg_HandleCompare(h, &save->handles[DWG_R13_PAPER_SPACE]) == 0;
  dwg_Handle first = {}, last = {};
  if (!space && !dwg__BlockEnds(save, r->entities, &first, &last)) return 0;
  /* An anonymous block is written under its first two characters; the
  ** drawing keeps its name. */
  char name[sizeof r->name];
  size_t n = strnlen(r->name, sizeof name - 1);
  memcpy(name, r->name, n);
  name[n] = '\0';
  if (name[0] == '*' && strcmp(name, dwg__Names.model_space) != 0 && strcmp(name, dwg__Names.paper_space) != 0)
    name[n < 2 ? n : 2] = '\0';
  if (!dwg_BitsBeginObject(output, DWG__T_BLOCK_HEADER, h, 0, r->xdata, nullptr, 0)) return 0;
  dwg_BitsWriteShort(0);
  dwg_BitsWriteText(name);
  dwg_BitsWriteBit(r->flags & 64);
  dwg_BitsWriteShort(0);  /* a block has no external-reference index: -1 + 1 */
  dwg_BitsWriteBit(r->flags & 16);
  dwg_BitsWriteBit(r->flags & 1);
  dwg_BitsWriteBit(r->flags & 2);
  dwg_BitsWriteBit(r->flags & 4);
  dwg_BitsWriteBit(r->overlaid);
  dwg_BitsWritePoint3(save->block_base);
  dwg__BitsWriteField(space ? "" : save->block_path, sizeof save->block_path);
  dwg_BitsMarkHandles(output);
  dwg_BitsWriteOwnerLinks(h, &save->handles[DWG_R13_BLOCK_CONTROL]);
  dwg_BitsWriteHandle(&save->block_begin, 0x30);
  if (!space) {
    dwg_BitsWriteHandle(&first, 0x40);
    dwg_BitsWriteHandle(&last, 0x40);
  }
  dwg_BitsWriteHandle(&save->block_end, 0x30);
  return dwg__ObjectEnd(output, h);
}

/*
** dwg_standard.cpp -- the standard records of a drawing: the side
** record's special handles, the model- and paper-space blocks, the
** release-13 dictionaries with the STANDARD multiline style, the
** table-reference caches, and a dimension style made from the header.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

#define DWG__NAME(field, text) dwg__CopyText(field, sizeof field, text, (size_t)-1)

void dwg_AssignSpecialHandles(dwg_Slot slot)
{
  dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[slot] : nullptr;
  if (!side || !dwg_Context(slot)) return;
  /* Control 0 takes a handle first and again near the end: the first
  ** handle of the drawing is thrown away. */
  dwg_Handle *order[] = {&side->controls[0], &side->controls[1], &side->controls[2],
                         &side->controls[3], &side->controls[4], &side->controls[5],
                         &side->controls[6], &side->controls[7], &side->controls[8],
                         &side->model_space, &side->paper_space, &side->controls[0],
                         &side->controls[9]};
  for (dwg_Handle *h : order) dwg_NextHandle(slot, h);
}

/* Appends a space block with a new entity list: the list, or null. */
static dwg_RecordList *dwg__AddSpaceBlock(dwg_Slot slot, const char *name, const dwg_Handle *handle)
{
  dwg_BlockRecord r;
  memset(&r, 0, sizeof r);
  DWG__NAME(r.name, name);
  r.handle = *handle;
  r.reserved2[0] = r.reserved2[1] = 0xFF;   /* a 16-bit -1 */
  r.entities = dwg_ListNew();
  if (!r.entities) return nullptr;
  if (!dwg__AddRecord(slot, &dwg__Tables[DWG_LIST_BLOCK], &r, DWG_AT_TAIL, nullptr)) {
    dwg_ListFree(r.entities);
    return nullptr;
  }
  return r.entities;
}

int16_t dwg_CreateSpaceBlocks(dwg_Slot slot, dwg_Handle *model_space, dwg_Handle *paper_space)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  if (dwg_HandleIsNull(model_space)) dwg_NextHandle(slot, model_space);
  if (dwg_HandleIsNull(paper_space)) dwg_NextHandle(slot, paper_space);
  dwg_RecordList *model = dwg__AddSpaceBlock(slot, dwg__Names.model_space, model_space);
  if (!model) return 0;
  dwg_RecordList *paper = dwg__AddSpaceBlock(slot, dwg__Names.paper_space, paper_space);
  if (!paper) {
    int32_t code = dwg_ErrorCode;
    dwg_BlockDelete(slot, model_space);
    dwg_ListFree(model);
    dwg_ErrorCode = code;
    return 0;
  }
  ctx->model_space = model;
  ctx->paper_space = paper;
  return 1;
}

/* A stream block holding the bytes, or null. */
static dwg_StreamData *dwg__StreamOf(const void *bytes, int16_t n)
{
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = block ? dwg_StreamOpenWrite(block) : nullptr;
  if (!s) {
    dwg_StreamDataFree(block);
    return nullptr;
  }
  if (!dwg_StreamWrite(s, bytes, n) || !dwg_StreamCloseWrite(s)) {
    dwg_StreamClose(s);
    dwg_StreamDataFree(block);
    return nullptr;
  }
  return block;
}

static dwg_DictionaryEntry dwg__Entry(const char *name, const dwg_Handle &handle)
{
  dwg_DictionaryEntry e;
  memset(&e, 0, sizeof e);
  DWG__NAME(e.name, name);
  e.handle = handle;
  return e;
}

int16_t dwg_CreateStandardObjects(dwg_Slot slot, dwg_HeaderRecord *header)
{
  if (!dwg_Context(slot)) return 0;
  dwg_Handle root, groups, styles, standard;
  dwg_NextHandle(slot, &root);
  dwg_NextHandle(slot, &groups);
  dwg_NextHandle(slot, &styles);
  dwg_NextHandle(slot, &standard);

  dwg_DictionaryEntry entries[2] = {dwg__Entry(dwg__Names.group_dict, groups),
                                    dwg__Entry(dwg__Names.mlinestyle_dict, styles)};
  dwg_DictionaryEntry style_entry = dwg__Entry(dwg__Names.standard, standard);
  dwg_MlineStyleElement elements[2];
  memset(elements, 0, sizeof elements);
  for (int i = 0; i < 2; i++) {
    elements[i].colour = 256;
    elements[i].linetype = DWG_LTYPE_INDEX_BYLAYER;
    elements[i].offset = i == 0 ? 0.5 : -0.5;
  }

  dwg_DictionaryRecord dicts[3];
  memset(dicts, 0, sizeof dicts);
  dicts[0].handle = root;
  dicts[0].entry_count = 2;
  dicts[0].entries = dwg__StreamOf(entries, sizeof entries);
  dicts[1].handle = groups;
  dicts[2].handle = styles;
  dicts[2].entry_count = 1;
  dicts[2].entries = dwg__StreamOf(&style_entry, sizeof style_entry);
  dwg_MlineStyleRecord style;
  dwg_MlineStyleDefaults(&style);
  DWG__NAME(style.name, dwg__Names.standard);
  style.handle = standard;
  style.owner = styles;
  style.element_count = 2;
  style.elements = dwg__StreamOf(elements, sizeof elements);

  /* Each object added owns its streams from then on; on a failure the
  ** streams not handed over are freed here and the objects dropped. */
  int added = 0;
  int16_t ok = dicts[0].entries && dicts[2].entries && style.elements;
  for (; ok && added < 3; added++) ok = dwg_DictionaryAdd(slot, &dicts[added]);
  if (ok) ok = dwg_MlineStyleAdd(slot, &style);
  if (ok) {
    header->cmlstyle = standard;
    return 1;
  }
  int32_t code = dwg_ErrorCode;
  if (added < 3) {
    for (int i = added > 0 ? added - 1 : 0; i < 3; i++) dwg_DictionaryFreeStreams(&dicts[i]);
  }
  if (style.elements) dwg_StreamDataFree(style.elements);
  dwg_FreeObjects(slot);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  ctx->lists[DWG_LIST_OBJECTS] = dwg_ListNew();
  dwg_ErrorCode = code;
  return 0;
}

int16_t dwg_DimstyleFromHeader(dwg_Slot slot, dwg_DimstyleRecord *record)
{
  dwg_HeaderRecord *work = (dwg_HeaderRecord *)dwg_Alloc(sizeof *work);
  if (!work) {
    dwg_ErrorCode = DWG_ERR_WORK_RECORD;
    return 0;
  }
  dwg__DimstyleTemplate(record);
  if (dwg_GetHeader(slot, work)) dwg__DimstyleFromHeaderFields(work, record);
  dwg_Free(work);
  return 1;
}

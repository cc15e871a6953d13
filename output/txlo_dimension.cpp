/*
** txlo_dimension.cpp -- dimensions and their annotation lines and arcs:
** the parts of a dimension are translated into an anonymous "*Dn" BLOCK,
** which one DIMENSION (createdimension YES) or one INSERT places.
*/
#include "output/txlo_blocks_int.h"
#include "output/txlo_geom_int.h"
#include "output/txlo_text.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

typedef void (*txlo__DimFiller)(int32_t space, int32_t element, const int32_t *data,
                                txl_DimensionRec *rec);

/* Per dimension kind: lists 2 and 3 walked, DIMENSION or INSERT under
** createdimension YES, and the filler of the DIMENSION. */
static const struct {
  int32_t itype;
  int list2, list3;
  int dimension;
  txlo__DimFiller filler;
} txlo__DimKinds[] = {
  {1300, 1, 1, 1, txlo_FillLinearDim},   {1301, 1, 1, 1, txlo_FillLinearDim},
  {1302, 1, 1, 1, txlo_FillLinearDim},   {1303, 1, 1, 1, txlo_FillLinearDim},
  {1304, 1, 1, 1, txlo_FillAngularDim},  {1305, 0, 0, 1, txlo_FillRadiusDim},
  {1306, 0, 0, 1, txlo_FillDiameterDim}, {1307, 1, 1, 0, nullptr},
  {1309, 1, 0, 1, txlo_FillOrdinateDim}, {1310, 1, 0, 1, txlo_FillOrdinateDim},
  {1311, 0, 0, 0, nullptr},              {1325, 0, 1, 1, nullptr},
  {1326, 0, 1, 1, nullptr},              {1327, 0, 1, 1, nullptr},
};

/* The captured text is the dimension's own: none is left over from an
** earlier one. */
static void txlo__ClearDimText(void)
{
  free(txlo_DimText);
  txlo_DimText = nullptr;
}

void txlo__DimensionText(txl_DimensionRec *rec)
{
  if (!rec->text) return;
  if (txlo_DimText) {
    size_t n = strnlen(txlo_DimText, TXL_DIM_TEXT_BYTES - 1);
    memcpy(rec->text, txlo_DimText, n);
    rec->text[n] = '\0';
    txlo__ClearDimText();
  } else {
    snprintf(rec->text, TXL_DIM_TEXT_BYTES, "<> ");
  }
}

/* The element pointers of list i (1..5) of the word-4 part; false when
** the list does not lie inside the element. */
static bool txlo__DimList(const int32_t *data, int32_t part, int32_t i, std::vector<int32_t> *out)
{
  out->clear();
  int32_t count = data[part + 2 + 2 * (i - 1)];
  int32_t start = data[part + 3 + 2 * (i - 1)];
  if (count == 0) return true;
  if (count < 0 || start < 2 || (int64_t)start - 1 + count > ZV_MAX_ELEMENT_WORDS) return false;
  out->assign(data + start - 1, data + start - 1 + count);
  return true;
}

/* The parts, the block and the placing record; the state is given back by
** the caller. */
static void txlo__OutDimension(int32_t space, int32_t element, int32_t itype,
                               const int32_t *data, txlo_Records *records, MSG_ID *status)
{
  const auto *kind = &txlo__DimKinds[0];
  for (const auto &k : txlo__DimKinds)
    if (k.itype == itype) kind = &k;
  int32_t attr = txlo_ElementPart(data, 1, 8);
  int32_t parts = txlo_ElementPart(data, 4, 12);
  if (attr < 0 || parts < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  std::vector<int32_t> lists[5];
  for (int32_t i = 1; i <= 5; i++)
    if (!txlo__DimList(data, parts, i, &lists[i - 1])) {
      *status = TXLO_ST_ACCESS;
      return;
    }
  txlo_Attributes a;
  txlo_ReadPenAttributes(1, attr, data, &a, status);
  if (*status) return;
  txlo_KeepPenAttributes(&a, status);
  txlo_LinearDimension = itype >= 1300 && itype <= 1303;
  int32_t layout = txlo_ElementPart(data, 6, 1);
  /* The layout block may be absent: no failure, so no reason left behind. */
  if (layout < 0) txlo_ClearAccessNote();
  txlo_DimensionLayout = layout < 0 ? 0 : data[layout];
  txlo_Context.override_mask = TXLO_INHERIT_ALL;
  txlo_Context.annotation_mode = 1;
  txlo_DimValueCount = 0;

  txl_EntityHeader header;
  txlo__FillHeader(&header, a.line_style, a.pen);
  /* A version-13 file names a block "*Dn" only for the DIMENSION that owns
  ** it; one placed by an INSERT is an anonymous "*Un" block there (readers
  ** of version 13 leave an INSERT of a "*D" block undrawn). */
  const bool as_dimension = txl_Options.createdimension && kind->dimension;
  char name[TXLO_LAYER_LEN];
  snprintf(name, sizeof name, "*%c%d", as_dimension || txl_Options.file_version < 13 ? 'D' : 'U',
           (int)txlo_DimensionBlocks++);
  MDA_PTR block = MDA_NULL_PTR;
  if (txlo_NewBlock(name, 1, a.line_style, a.pen, TXLO_BLOCK_SLOTS, &block)) {
    *status = TXLO_ST_DATABASE;
    return;
  }
  txlo_Context.current_block = block;

  uint8_t in_block = txlo_InBlock;
  txlo_InBlock = 1;
  txlo_CaptureDimText = 1;
  for (int32_t i = 1; i <= 5 && *status == 0; i++) {
    if ((i == 2 && !kind->list2) || (i == 3 && !kind->list3)) continue;
    for (int32_t part : lists[i - 1]) {
      int32_t s = space, e = part;
      txlo_DispatchElement(&s, &e, status);
      if (*status) break;
    }
  }
  txlo_CaptureDimText = 0;
  txlo_InBlock = in_block;
  if (*status) return;

  txlo__FillHeader(&header, a.line_style, a.pen);
  if (as_dimension) {
    void *rec = nullptr;
    MSG_ID st = txlo__NewRecord(txlo_Context.drawing_model, TXL_RT(TXL_FAM_DIMENSION, 0), &rec);
    if (st) {
      *status = TXLO_ST_DATABASE;
      return;
    }
    txl_DimensionRec *d = (txl_DimensionRec *)rec;
    st = txl_InitDimensionRec(d);
    if (st) {
      mda_FreeMemory(0, d);
      *status = txlo__DbFailure(st);
      return;
    }
    d->p.eh = header;
    txlo__SetName(d->block, name);
    if (kind->filler) kind->filler(space, element, data, d);
    else txlo__DimensionText(d);
    if (txlo__Publish(d, records, nullptr)) *status = TXLO_ST_DATABASE;
  } else {
    txl_InsertRec *r = nullptr;
    if (txlo_NewInsert(name, &r) || txlo__Publish(r, records, nullptr))
      *status = TXLO_ST_DATABASE;
  }
}

void txlo_OutDimension(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  int32_t itype = ZV_biityp(*space, *element);
  *status = txlo_EnterComposite(*element, itype);
  if (*status) return;
  txlo_OutputContext *c = &txlo_Context;
  MDA_PTR saved_block = c->current_block;
  int32_t saved_mask = c->override_mask, saved_mode = c->annotation_mode;
  txlo_Attributes saved_kept = txlo_KeptAttributes;
  txlo__ClearDimText();
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  *status = txlo_ReadElement(*space, *element, 1111, data.data());
  if (*status == 0) txlo__OutDimension(*space, *element, itype, data.data(), records, status);
  txlo__ClearDimText();
  txlo_CaptureDimText = 0;
  c->override_mask = saved_mask;
  c->annotation_mode = saved_mode;
  c->current_block = saved_block;
  txlo_KeptAttributes = saved_kept;
  txlo_LeaveComposite();
}

/* Attributes, terminator codes and the view-scaled single-precision
** geometry of an annotation line (4 values) or arc (9 values). */
static MSG_ID txlo__ReadAnnotation(int32_t space, int32_t element, int32_t itype, int32_t n,
                                   float *values, int32_t codes[2])
{
  static int32_t data[ZV_MAX_ELEMENT_WORDS];
  txlo_MadeRecords.count = 0;
  MSG_ID st = txlo_ReadElement(space, element, itype, data);
  if (st) return st;
  int32_t attr = txlo_ElementPart(data, 1, 1);
  int32_t geom = txlo_ElementPart(data, 2, n);
  int32_t ends = txlo_ElementPart(data, 4, 4);
  if (attr < 0 || geom < 0 || ends < 0) return TXLO_ST_ACCESS;
  txlo_Attributes a;
  memset(&a, 0, sizeof a);
  a.line_style = data[attr];
  a.pen = 0;
  txlo_ApplyPenOverride(&a, &st);
  txl_EntityHeader header;
  txlo__FillHeader(&header, a.line_style, a.pen);
  codes[0] = data[ends + 2];
  codes[1] = data[ends + 3];
  memcpy(values, data + geom, (size_t)n * sizeof(float));
  for (int32_t i = 0; i < n; i++)
    if (!std::isfinite(values[i])) return TXLO_ST_ACCESS;
  return 0;
}

/* Two points into the collected annotation points while room is left. */
static void txlo__CollectPoints(const double p0[2], const double p1[2])
{
  if (!txlo_Context.annotation_mode || txlo_DimValueCount >= 24) return;
  double *v = txlo_DimValues + txlo_DimValueCount;
  v[0] = p0[0];
  v[1] = p0[1];
  v[3] = p1[0];
  v[4] = p1[1];
  txlo_DimValueCount += 6;
}

void txlo_OutAnnotationLine(int32_t *space, int32_t *element, txlo_Records *records,
                            MSG_ID *status)
{
  float v[4];
  int32_t codes[2];
  *status = txlo__ReadAnnotation(*space, *element, 1540, 4, v, codes);
  if (*status) return;
  double p0[2] = {v[0], v[1]}, p1[2] = {v[2], v[3]};
  txlo_ApplyViewScale(2, p0);
  txlo_ApplyViewScale(2, p1);
  txlo__CollectPoints(p0, p1);
  txlo_AddTrimmedLine(p0, p1, codes[0], codes[1], status);
  if (*status == 0) txlo_SegmentTerminators(p0, p1, codes[0], codes[1], status);
  MSG_ID st = 0;
  txlo_TakeMadeRecords(records, &st);
  if (*status == 0) *status = st;
}

void txlo_OutAnnotationArc(int32_t *space, int32_t *element, txlo_Records *records,
                           MSG_ID *status)
{
  float v[9];
  int32_t codes[2];
  *status = txlo__ReadAnnotation(*space, *element, 1550, 9, v, codes);
  if (*status) return;
  /* Centre, radius and end points are view-scaled in single precision. */
  if (txlo_Context.apply_view_scale && txlo_Context.view.scale != 1.0f)
    for (int i : {0, 1, 2, 5, 6, 7, 8}) v[i] *= txlo_Context.view.inverse;
  double centre[2] = {v[0], v[1]};
  double radius = v[2];
  double start = (double)v[3] * TXLO_DEG_PER_RAD, end = (double)v[4] * TXLO_DEG_PER_RAD;
  double p0[2] = {v[5], v[6]}, p1[2] = {v[7], v[8]};
  txlo__CollectPoints(p0, p1);
  txlo_AddTrimmedArc(centre, radius, start, end, p0, p1, codes[0], codes[1], status);
  if (*status == 0)
    txlo_ArcEndTerminators(centre, radius, start, end, p0, p1, codes[0], codes[1], status);
  MSG_ID st = 0;
  txlo_TakeMadeRecords(records, &st);
  if (*status == 0) *status = st;
}

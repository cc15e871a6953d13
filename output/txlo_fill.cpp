/*
** txlo_fill.cpp -- area fills: the hatch lines of a fill, solid or cut
** into dashes, become the LINE records of an anonymous BLOCK named after
** the pattern, and one INSERT at the origin places it.
*/
#include "output/txlo_blocks_int.h"
#include "output/txlo_geom_int.h"

#include <cmath>
#include <vector>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"

#define TXLO_FILL_ITYPE 1600

// Dashes are laid by running distance s from the start. With length 10, dash 3 and gap 1 the
// pieces are 0-3, 4-7 and 8-10, the last cut short because s reaches 11. A dash of 0 with a
// positive gap gives zero-length pieces.
void txlo__HatchLine(const double start[2], const double end[2], int dashed,
                            double dash, double gap, MSG_ID *status)
{
  double p0[3] = {start[0], start[1], 0.0}, p1[3] = {end[0], end[1], 0.0};
  txlo_ApplyViewScale(2, p0);
  txlo_ApplyViewScale(2, p1);
  /* A pattern whose dash and gap do not advance would never end. */
  if (!dashed || !(dash + gap > 0.0) || !(dash >= 0.0) || !(gap >= 0.0)) {
    // The negated comparisons are also true for NaN, so such a pattern goes out as one solid line
    // as well.
    txlo_AddMemberLine(p0, p1, status);
    return;
  }
  double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
  double length = std::hypot(dx, dy);
  // A zero-length line gets a zero direction instead of a division by zero; the loop then writes
  // one zero-length piece and ends.
  double ux = length > 0.0 ? dx / length : 0.0, uy = length > 0.0 ? dy / length : 0.0;
  double at[3] = {p0[0], p0[1], 0.0};
  double s = 0.0;
  for (;;) {
    double piece = dash;
    s += dash;
    int last = s >= length;
    if (last) piece -= s - length;
    double to[3] = {at[0] + ux * piece, at[1] + uy * piece, 0.0};
    // The last piece takes the end point itself, so rounding in the direction and the sum cannot
    // move it.
    if (last && length > 0.0) to[0] = p1[0], to[1] = p1[1];
    txlo_AddMemberLine(at, to, status);
    if (*status || last) return;
    s += gap;
    // A gap that reaches the end stops here, so no empty dash follows: length 4 with dash 3 and
    // gap 1 gives one piece.
    if (s >= length) return;
    at[0] = p0[0] + ux * s;
    at[1] = p0[1] + uy * s;
  }
}

/* The block of the lines, or nothing when there are none. */
static void txlo__FillBlock(const char *name, const txlo_Attributes *a, const txlo_Records *lines,
                            txlo_Records *records, MSG_ID *status)
{
  MDA_PTR block = MDA_NULL_PTR;
  if (txlo_NewBlock(name, 1, a->line_style, a->pen, 0, &block)) {
    *status = TXLO_ST_DATABASE;
    return;
  }
  // txlo_AddToCurrentBlock writes to whatever block the context names, so the new block is swapped
  // in and the old one put back before the status is tested; a failure must not leave later
  // elements going into the fill's block.
  MDA_PTR saved = txlo_Context.current_block;
  txlo_Context.current_block = block;
  txlo_AddToCurrentBlock(lines, status);
  txlo_Context.current_block = saved;
  if (*status) return;
  txl_InsertRec *r = nullptr;
  if (txlo_NewInsert(name, &r) || txlo__Publish(r, records, nullptr))
    *status = TXLO_ST_DATABASE;
}

// Lines are gathered from all batches before the block is made, so a fill that fails midway or
// yields no lines creates neither BLOCK nor INSERT. Only the INSERT reaches the caller's records.
void txlo_OutAreaFill(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  // Static storage keeps the large buffer off the stack, but each call overwrites it, so the
  // handler is not reentrant.
  static int32_t data[ZV_MAX_ELEMENT_WORDS];
  *status = txlo_ReadElement(*space, *element, TXLO_FILL_ITYPE, data);
  if (*status) return;
  int32_t attr = txlo_ElementPart(data, 1, 8);
  if (attr < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_Attributes a;
  txlo_ReadPenAttributes(1, attr, data, &a, status);
  if (*status) return;
  char name[TXLO_LAYER_LEN];
  txlo_MakeFillBlockName(data, name, status);
  if (*status) return;
  txl_UpperCase(name);
  // The comparison skips the name's first character and relies on the upper-casing just done. Such
  // a fill returns status 0 with no records.
  if (strncmp(name + 1, "NOPATT", 6) == 0) return;

  txl_EntityHeader header;
  txlo__FillHeader(&header, a.line_style, a.pen);
  uint8_t in_block = txlo_InBlock;
  // Set while the lines are built and restored after the loop, which every later failure leaves by
  // break or by its condition, never by return.
  txlo_InBlock = 1;
  txlo_MadeRecords.count = 0;
  txlo_Records lines = {0, 0, nullptr};
  std::vector<double> starts(2 * ZV_FILL_BATCH), ends(2 * ZV_FILL_BATCH);
  int16_t result = ZV_ST_MORE;
  for (int32_t batch = 1; result != 0 && *status == 0; batch++) {
    int32_t kind = 0, count = 0, total = 0, batches = 0;
    double dash = 0.0, gap = 0.0, scale = 1.0;
    result = zvacc_AreaFillLines(*space, *element, batch, &kind, &dash, &gap, &scale, &count,
                                 (double(*)[2])starts.data(), (double(*)[2])ends.data(), &total,
                                 &batches);
    // The count is checked before it indexes the vectors, which hold ZV_FILL_BATCH points each. Of
    // the results let through, only 0 ends the loop; 4 and 5 ask for the next batch.
    if ((result != 0 && result != 4 && result != 5) || count < 0 || count > ZV_FILL_BATCH) {
      *status = TXLO_ST_ACCESS;
      break;
    }
    for (int32_t i = 0; i < count && *status == 0; i++)
      txlo__HatchLine(&starts[2 * (size_t)i], &ends[2 * (size_t)i], kind == 1, dash * scale,
                      gap * scale, status);
    if (*status == 0) txlo_TakeMadeRecords(&lines, status);
  }
  txlo_InBlock = in_block;

  if (*status == 0 && lines.count > 0) txlo__FillBlock(name, &a, &lines, records, status);
  /* Lines of a fill that is not written are given back. */
  if (*status != 0 && *status != TXLO_ST_DATABASE) {
    // Lines made in the batch that failed are still in txlo_MadeRecords, while those of earlier
    // batches are in lines, so both lists are walked.
    for (int32_t i = 0; i < txlo_MadeRecords.count; i++)
      mda_DeleteEntity(MDA_DEL_FORCE, txlo_MadeRecords.ptrs[i]);
    for (int32_t i = 0; i < lines.count; i++) mda_DeleteEntity(MDA_DEL_FORCE, lines.ptrs[i]);
  }
  txlo_MadeRecords.count = 0;
  txlo_FreeRecords(&lines);
}

/*
** otext_emit.cpp -- the records of the text engine: the TEXT records of a
** run (cut into chunks, geometric-tolerance style and shift, the captured
** dimension text), the LINE records of rules, separators and tick marks,
** and the closed frame POLYLINE with its VERTEX records.
*/
#include "output/otext_int.h"
#include "output/txlo_geom_int.h"

#include <cmath>
#include <cstdlib>

#include "translator/txl.h"
#include "translator/txl_options.h"

int32_t txlo_CaptureDimText = 0;
char *txlo_DimText = nullptr;

/* A record of the text that cannot be made is printed at once at level
** fatal: the message its maker queued (with its arguments), or else the
** output's own message naming the status.  The failure is returned. */
static MSG_ID txlo__TextFailure(MSG_ID st)
{
  if (msg_PendingCount() > 0)
    msg_Flush(MSG_F_ALL);
  else
    txlo_IssueStop("text record", st);
  return st;
}

/* A new record of the drawing for the text; 0 or the failure (printed). */
static MSG_ID txlo__NewTextRecord(int family, void **record)
{
  *record = nullptr;
  MSG_ID st = mda_NewRecord(0, txlo_Context.drawing_model, TXL_RT(family, 0), record);
  if (st) {
    *record = nullptr;
    return txlo__TextFailure(st);
  }
  return 0;
}

/* Gives a finished record its pointer and lists it as made; a record that
** gets no pointer is freed.  0 or the failure (printed). */
static MSG_ID txlo__PublishText(void *record)
{
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = mda_CreatePointer(0, record, &ptr);
  if (st) {
    mda_FreeMemory(0, record);
    return txlo__TextFailure(st);
  }
  return txlo_AppendRecord(&txlo_MadeRecords, ptr);
}

void txlo__TextHeader(txl_EntityHeader *header)
{
  MSG_ID st = 0;
  txl_InitEntityHeader(header);
  txlo_ResetEntityHeader(header, &st);
  memcpy(header->layer, txlo_HeaderLayer, TXLO_LAYER_LEN);
  memcpy(header->ltype, txlo_HeaderLineType, TXLO_LAYER_LEN);
  header->colour = txlo_HeaderColour;
}

/* One TEXT record; 0, or the failure (printed). */
static MSG_ID txlo__TextRecord(double x, double y, const char *value, int32_t length,
                               double height, double pitch, const txlo_TextCell *cell,
                               int tolerance)
{
  void *data = nullptr;
  MSG_ID st = txlo__NewTextRecord(TXL_FAM_TEXT, &data);
  if (st) return st;
  txl_TextRec *t = (txl_TextRec *)data;
  txlo__TextHeader(&t->p.eh);
  st = mda_AllocMemory(0, t, (uint32_t)length + 1, &t->value);
  if (st) {
    mda_FreeMemory(0, t);
    return txlo__TextFailure(st);
  }
  memcpy(t->value, value, (size_t)length);
  t->value[length] = '\0';

  double width = height != 0.0 ? pitch / height : 1.0;
  if (tolerance) {
    /* The tolerance font sits differently on the baseline. */
    double c = std::cos(cell->rotation), s = std::sin(cell->rotation), back;
    if (txl_Options.file_version == 13 &&
        strcmp(txl_Options.file_type, TXLO_GEOTOL_SHIFT_FILE_TYPE) == 0) {
      height *= 0.666;
      back = height * width * 0.333;
      width *= 0.85;
    } else {
      back = height * width * 0.2;
    }
    x -= back * c;
    y -= back * s;
    txlo__SetName(t->style, "GEOTOL");
    txlo_Context.view.geotol_text = 1;
  } else {
    txlo__SetName(t->style, txl_Options.textstyle[0] ? txl_Options.textstyle : "STANDARD");
  }
  t->insert[0] = x;
  t->insert[1] = y;
  t->insert[2] = 0.0;
  t->height = height;
  t->rotation = cell->rotation * TXLO_DEG_PER_RAD;
  t->width = width;
  t->oblique = cell->slant * TXLO_DEG_PER_RAD;
  t->generation = t->hjust = t->vjust = 0;
  t->align[0] = t->align[1] = t->align[2] = 0.0;

  st = txlo__PublishText(t);
  if (st == 0 && txlo_CaptureDimText && !txlo_DimText) {
    txlo_DimText = (char *)malloc((size_t)length + 1);
    if (txlo_DimText) {
      memcpy(txlo_DimText, value, (size_t)length);
      txlo_DimText[length] = '\0';
    }
  }
  return st;
}

void txlo_EmitText(double x, double y, const uint8_t *text, int32_t count, double height,
                   double pitch, const txlo_TextCell *cell, int32_t two_byte)
{
  if (count <= 0) return;
  if (count > TXLO_TEXT_CHARS) count = TXLO_TEXT_CHARS;
  uint8_t converted_text[2 * TXLO_TEXT_CHARS];
  const uint8_t *source = text;
  int32_t plain = 1;
  if (two_byte && txl_Options.geotol) {
    txlo_ConvertToleranceText(text, count, converted_text, &plain);
    if (!plain) source = converted_text;
  }
  double c = std::cos(cell->rotation), s = std::sin(cell->rotation);
  int32_t next = 0, cells = 0;
  while (next < count) {
    int32_t before = next, length = 0;
    char value[TXLO_CHUNK_MAX];
    txlo_MapTextChunk(source, count, two_byte, value, &length, &next);
    if (next <= before) break;
    double k = cells * pitch;
    /* The next chunk starts as many cells on as this one took characters:
    ** an escape's backslash takes none (the round-trip form carries it as
    ** a byte, but it is no cell there either). */
    for (int32_t i = before; i < next; i++) {
      int32_t v = two_byte ? source[2 * i + 1] : source[i];
      if (v == TXLO_CODE_LITERAL && (!two_byte || source[2 * i] == 0) && i + 1 < next) i++;
      cells++;
    }
    /* A record that cannot be made ends the run; the layout goes on. */
    if (txlo__TextRecord(x + k * c, y + k * s, value, length, height, pitch, cell, !plain)) break;
  }
}

void txlo_EmitTextLine(double x1, double y1, double x2, double y2, const txlo_TextCell *cell)
{
  double a[2], b[2];
  txlo_TextPoint(cell, x1, y1, a);
  txlo_TextPoint(cell, x2, y2, b);
  void *data = nullptr;
  if (txlo__NewTextRecord(TXL_FAM_LINE, &data)) return;
  txl_LineRec *l = (txl_LineRec *)data;
  txl_InitLineRec(l);
  txlo__TextHeader(&l->p.eh);
  l->start[0] = a[0];
  l->start[1] = a[1];
  l->end[0] = b[0];
  l->end[1] = b[1];
  l->start[2] = l->end[2] = 0.0;
  txlo__PublishText(l);
}

/* ---- Frame polylines ------------------------------------------------------------- */

/* The corners of the frame under construction. */
static struct {
  int32_t count;
  double corner[TXLO_FRAME_SLOTS][3];
} txlo__Frame;

/* Deletes the vertices made so far and frees the polyline. */
static void txlo__DropFrame(txl_PolylineRec *p, int32_t made)
{
  MSG_ID bad = 0;
  for (int32_t i = 0; i < made; i++)
    if (mda_DeleteEntity(0, p->vertices[i])) bad = 1;
  if (mda_FreeMemory(0, p)) bad = 1;
  if (bad) msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/otext_emit", __LINE__);
}

/* The POLYLINE of the corners with one VERTEX each, all made or none. */
static void txlo__MakeFrame(void)
{
  void *data = nullptr;
  if (txlo__NewTextRecord(TXL_FAM_POLYLINE, &data)) return;
  txl_PolylineRec *p = (txl_PolylineRec *)data;
  txl_InitPolylineRec(p);
  txlo_InitPolylineFields(p);
  txlo__TextHeader(&p->p.eh);
  MSG_ID st = mda_AllocMemory(0, p, TXLO_FRAME_SLOTS * (uint32_t)sizeof(MDA_PTR), &p->vertices);
  if (st) {
    txlo__TextFailure(st);
    txlo__DropFrame(p, 0);
    return;
  }
  int32_t made = 0;
  for (; made < txlo__Frame.count; made++) {
    void *vd = nullptr;
    st = mda_NewRecord(0, txlo_Context.drawing_model, TXL_RT(TXL_FAM_VERTEX, 0), &vd);
    if (st) break;
    txl_VertexRec *v = (txl_VertexRec *)vd;
    txl_InitVertexRec(v);
    txlo_InitVertexFields(v);
    txlo__TextHeader(&v->p.eh);
    memcpy(v->location, txlo__Frame.corner[made], sizeof v->location);
    st = mda_CreatePointer(0, v, &p->vertices[made]);
    if (st) {
      mda_FreeMemory(0, v);
      break;
    }
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if (st == 0) {
    p->vertex_count = made;
    st = mda_CreatePointer(0, p, &ptr);
  }
  if (st) {
    txlo__TextFailure(st);
    txlo__DropFrame(p, made);
    return;
  }
  txlo_AppendRecord(&txlo_MadeRecords, ptr);
}

void txlo_EmitFrameVertex(int32_t mode, double x, double y)
{
  if (mode == 1) txlo__Frame.count = 0;
  if (txlo__Frame.count < TXLO_FRAME_SLOTS) {
    double *c = txlo__Frame.corner[txlo__Frame.count++];
    c[0] = x;
    c[1] = y;
    c[2] = 0.0;
  }
  if (mode == 3) {
    if (txlo__Frame.count > 1) txlo__MakeFrame();
    txlo__Frame.count = 0;
  }
}

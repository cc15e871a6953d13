// The drawing the DXF-in and input benchmarks read: n entities (LINE,
// CIRCLE, ARC, TEXT, POLYLINE with eight vertices and INSERT of a two-line
// block in turn, on 20 layers; in version 13 every fourth LINE, CIRCLE or
// ARC an ELLIPSE, SPLINE or MTEXT), built in an in-memory drawing database
// and saved by the project's DXF writer.
#include "dxfin_drawing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dxf/dxw.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

// The model NewRecord makes its records in. dxfin_WriteDrawing sets it, and g_version, before the
// first record is made.
int g_model;
int g_version = 12;   /* of the drawing written */

// Ends the process with status 2 when no record can be made, so callers use the result unchecked.
// The record stays open for filling until Done is called on *p.
void *NewRecord(DTF type, MDA_PTR *p, const char *layer)
{
  void *r = dxfin_NewRecord(g_model, type, p, layer);
  if (!r) {
    fprintf(stderr, "bench_dxfin: record not made\n");
    exit(2);
  }
  return r;
}

// Gives the record back marked as modified, so its fields and lists must be filled before this
// call.
void Done(MDA_PTR p) { mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p); }

// Allocates the pointer array under the record and sets each slot through mda_SetPtrField with the
// owner. The count is not stored here: the caller sets the record's own count field to the same
// number as items.
MDA_PTR List(MDA_PTR owner, void *record, MDA_PTR **field, const std::vector<MDA_PTR> &items)
{
  mda_AllocMemory(0, record, (uint32_t)(items.size() * sizeof(MDA_PTR)), field);
  for (size_t i = 0; i < items.size(); i++) mda_SetPtrField(owner, items[i], &(*field)[i]);
  return owner;
}

// A version-13 entity in place of entity i: ELLIPSE, SPLINE or MTEXT.
bool Version13Entity(long i, double x, double y, const char *layer, MDA_PTR *p)
{
  // On false neither *p nor the model has been touched, and the caller makes its ordinary entity
  // for i instead.
  if (g_version != 13 || i % 4 != 0 || i % 6 > 2) return false;
  switch (i % 6) {
  case 0: {
    txl_EllipseRec *r = (txl_EllipseRec *)NewRecord(TXL_RT(TXL_FAM_ELLIPSE, 0), p, layer);
    r->centre[0] = x, r->centre[1] = y, r->major[0] = 2.0, r->ratio = 0.5, r->end_param = 2 * M_PI;
    break;
  }
  case 1: {
    txl_SplineRec *r = (txl_SplineRec *)NewRecord(TXL_RT(TXL_FAM_SPLINE, 0), p, layer);
    r->degree = 3, r->flags = 8, r->knot_count = 8, r->ctrl_count = 4;
    r->knot_tol = r->ctrl_tol = r->fit_tol = 1e-10;
    mda_AllocMemory(0, r, 8 * sizeof(double), &r->knots);
    mda_AllocMemory(0, r, 4 * 3 * sizeof(double), &r->ctrl);
    for (int k = 0; k < 8; k++) r->knots[k] = k < 4 ? 0.0 : 1.0;
    for (int k = 0; k < 4; k++) r->ctrl[k][0] = x + k, r->ctrl[k][1] = y + (k & 1);
    break;
  }
  default: {
    txl_MtextRec *r = (txl_MtextRec *)NewRecord(TXL_RT(TXL_FAM_MTEXT, 0), p, layer);
    r->insert[0] = x, r->insert[1] = y, r->xdir[0] = 1.0, r->height = 2.5, r->width = 40.0;
    r->attachment = r->direction = 1;
    strcpy(r->style, "STANDARD");
    // The count, the size allocated and the two strings copied below must agree, and each string
    // must fit in TXL_MTEXT_CHUNK with its terminator.
    r->chunk_count = 2;
    mda_AllocMemory(0, r, 2 * TXL_MTEXT_CHUNK, &r->chunks);
    strcpy(r->chunks[0], "Kavro element text of the version-13 benchmark, first piece ");
    strcpy(r->chunks[1], "and its second");
    break;
  }
  }
  return true;
}

}  // namespace

void *dxfin_NewRecord(int model, DTF type, MDA_PTR *p, const char *layer)
{
  void *r = nullptr;
  if (mda_CreateEntity(0, model, type, &r, p) != 0) return nullptr;
  // Other record types have no entity header at their start, so the layer is ignored for them;
  // table entries pass "".
  if (txl_IsEntityType(type)) {
    txl_EntityPrefix *e = (txl_EntityPrefix *)r;
    txl_InitEntityHeader(&e->eh);
    strcpy(e->eh.ltype, "BYLAYER");
    snprintf(e->eh.layer, sizeof e->eh.layer, "%s", layer);
    // Colour number 256 is BYLAYER in DXF, matching the line type above.
    e->eh.colour = 256;
  }
  return r;
}

// Leaves the toolkit running on return; dxfin_WriteDrawing calls msg_Shutdown once it has saved.
int dxfin_NewDrawing(txl_DrawingHeaderBlock *hb, int version)
{
  msg_Init();
  dxf_RegisterWriterSet(0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  txl_InitDrawingDdf(0);
  *hb = txl_DrawingHeaderBlock{};
  // Set after the block is cleared on the line above, which would otherwise wipe the version and
  // format.
  hb->version = version;
  hb->format = TXL_FORMAT_DXF;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  o.user_block = hb;
  int model = 0;
  if (mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &model) != 0) return 0;
  mda_SetCurrentModel(model);
  txl_DrawingHeader *h;
  if (mda_CreateEntity(0, model, TXL_RT_HEADER, (void **)&h, &hb->header) != 0) return 0;
  txl_InitDrawingHeader(0, h);
  Done(hb->header);
  return model;
}

int dxfin_WriteDrawing(const std::string &path, long n, int version)
{
  g_version = version;
  txl_DrawingHeaderBlock hb;
  g_model = dxfin_NewDrawing(&hb, version);

  // Entries are made before their table, since the table record holds pointers to them.
  std::vector<MDA_PTR> entries;
  MDA_PTR p;
  txl_LtypeEntry *lt = (txl_LtypeEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LTYPE), &p, "");
  strcpy(lt->p.name, "CONTINUOUS");
  lt->alignment = 'A';
  Done(p);
  entries.push_back(p);
  txl_TableRec *t = (txl_TableRec *)NewRecord(TXL_RT_TABLE(TXL_TBL_LTYPE), &p, "");
  strcpy(t->name, "LTYPE");
  t->count = 1;
  List(p, t, &t->entries, entries);
  Done(p);
  char layers[20][8];
  // The same vector now collects the layer entries; the LTYPE pointers are already in their
  // table's own array.
  entries.clear();
  for (int i = 0; i < 20; i++) {
    // Three characters and the terminator, "L00" to "L19"; the entities below pick their layer
    // from this array by i % 20.
    snprintf(layers[i], sizeof layers[i], "L%02d", i);
    txl_LayerEntry *l = (txl_LayerEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LAYER), &p, "");
    strcpy(l->p.name, layers[i]);
    l->colour = i % 255 + 1;
    strcpy(l->ltype, "CONTINUOUS");
    Done(p);
    entries.push_back(p);
  }
  t = (txl_TableRec *)NewRecord(TXL_RT_TABLE(TXL_TBL_LAYER), &p, "");
  strcpy(t->name, "LAYER");
  t->count = 20;
  List(p, t, &t->entries, entries);
  Done(p);

  // The block the inserts name: two lines.
  std::vector<MDA_PTR> members;
  for (int i = 0; i < 2; i++) {
    txl_LineRec *l = (txl_LineRec *)NewRecord(TXL_RT(TXL_FAM_LINE, 0), &p, "0");
    // The index picks the coordinate: the first line gets end x = 1, the second end y = 1.
    l->end[i] = 1.0;
    l->p.eh.inblock = 1;
    Done(p);
    members.push_back(p);
  }
  txl_BlockRec *b = (txl_BlockRec *)NewRecord(TXL_RT_BLOCK, &p, "0");
  // The INSERT entities below refer to the block by this name, so the two strings must stay equal.
  strcpy(b->name, "MARK");
  b->entity_count = 2;
  List(p, b, &b->entities, members);
  Done(p);

  for (long i = 0; i < n; i++) {
    // Lays the entities on a grid of 1000 to a row, 1.25 apart, with rows 0.75 apart: i = 2345
    // gives x = 345 * 1.25 = 431.25 and y = 2 * 0.75 = 1.5.
    double x = (double)(i % 1000) * 1.25, y = (double)(i / 1000) * 0.75;
    const char *layer = layers[i % 20];
    if (Version13Entity(i, x, y, layer, &p)) {
      Done(p);
      continue;
    }
    switch (i % 6) {
    case 0: {
      txl_LineRec *r = (txl_LineRec *)NewRecord(TXL_RT(TXL_FAM_LINE, 0), &p, layer);
      r->start[0] = x, r->start[1] = y, r->end[0] = x + 1.0 / 3, r->end[1] = y + 0.5;
      break;
    }
    case 1: {
      txl_CircleRec *r = (txl_CircleRec *)NewRecord(TXL_RT(TXL_FAM_CIRCLE, 0), &p, layer);
      // Radii run from 0.125 to 6.125 as i % 7 goes from 0 to 6.
      r->centre[0] = x, r->centre[1] = y, r->radius = 0.125 + (double)(i % 7);
      break;
    }
    case 2: {
      txl_ArcRec *r = (txl_ArcRec *)NewRecord(TXL_RT(TXL_FAM_ARC, 0), &p, layer);
      r->centre[0] = x, r->centre[1] = y, r->radius = 2.5, r->start_angle = 30, r->end_angle = 212.5;
      break;
    }
    case 3: {
      txl_TextRec *r = (txl_TextRec *)NewRecord(TXL_RT(TXL_FAM_TEXT, 0), &p, layer);
      r->insert[0] = x, r->insert[1] = y, r->height = 2.5, r->width = 1.0;
      strcpy(r->style, "STANDARD");
      mda_StrDup(0, r, "Kavro element", &r->value);
      break;
    }
    case 4: {
      // The vertices are made and finished first, because the polyline record takes pointers to
      // them.
      std::vector<MDA_PTR> v;
      for (int k = 0; k < 8; k++) {
        MDA_PTR q;
        txl_VertexRec *vr = (txl_VertexRec *)NewRecord(TXL_RT(TXL_FAM_VERTEX, 0), &q, layer);
        // Odd vertices are raised by 0.5, which makes a zigzag one unit per step in x.
        vr->location[0] = x + k, vr->location[1] = y + (k & 1) * 0.5;
        vr->start_width = vr->end_width = -1.0;
        vr->p.eh.inblock = 1;
        Done(q);
        v.push_back(q);
      }
      txl_PolylineRec *r = (txl_PolylineRec *)NewRecord(TXL_RT(TXL_FAM_POLYLINE, 0), &p, layer);
      r->vertices_follow = 1;
      r->vertex_count = 8;
      List(p, r, &r->vertices, v);
      break;
    }
    default: {
      txl_InsertRec *r = (txl_InsertRec *)NewRecord(TXL_RT(TXL_FAM_INSERT, 0), &p, layer);
      strcpy(r->block, "MARK");
      r->insert[0] = x, r->insert[1] = y;
      r->xscale = r->yscale = r->zscale = 1.0;
      // Only i with i % 6 = 5 come here, so the angles are 5, 11, 17 and so on up to 359, then
      // again from 5 at i = 365.
      r->rotation = (double)(i % 360);
      r->columns = r->rows = 1;
      break;
    }
    }
    // Closes whichever record the switch made; a POLYLINE's vertices were closed one by one in
    // their loop.
    Done(p);
  }
  // An existing file at path is replaced. The save status is kept across the shutdown and reduced
  // to 0 or 1, which the benchmark uses as the child's exit status.
  MSG_ID st = txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, g_model, path.c_str(), 0);
  msg_Shutdown();
  return st ? 1 : 0;
}


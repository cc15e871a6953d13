/*
** txl_records.cpp -- initialisers of drawing-database record buffers: the
** common entity header cleared, every field after the entity prefix
** zeroed.  Memory blocks already hung on a record stay hung (their counts
** are zeroed), so a record re-initialised in place loses nothing that its
** chain still owns.
*/
#include <cstring>

#include "toolkit/mda/mda_mblock.h"
#include "translator/txl.h"

/* Zero the type's own fields: everything after the entity prefix. */
template <class R>
static void txl__ClearOwn(R *rec)
{
  txl_InitEntityHeader(&rec->p.eh);
  memset((char *)rec + sizeof(txl_EntityPrefix), 0, sizeof(R) - sizeof(txl_EntityPrefix));
}

void txl_InitLineRec(txl_LineRec *rec) { txl__ClearOwn(rec); }
void txl_InitPointRec(txl_PointRec *rec) { txl__ClearOwn(rec); }
void txl_InitCircleRec(txl_CircleRec *rec) { txl__ClearOwn(rec); }
void txl_InitArcRec(txl_ArcRec *rec) { txl__ClearOwn(rec); }
void txl_InitSolidRec(txl_SolidRec *rec) { txl__ClearOwn(rec); }
void txl_InitVertexRec(txl_VertexRec *rec) { txl__ClearOwn(rec); }

void txl_InitInsertRec(txl_InsertRec *rec)
{
  MDA_PTR *attribs = rec->attribs;
  txl__ClearOwn(rec);
  rec->attribs = attribs;
}

void txl_InitPolylineRec(txl_PolylineRec *rec)
{
  MDA_PTR *vertices = rec->vertices;
  txl__ClearOwn(rec);
  rec->vertices = vertices;
}

void txl_InitBlockRec(txl_BlockRec *rec)
{
  MDA_PTR *entities = rec->entities, *attdefs = rec->attdefs;
  txl__ClearOwn(rec);
  rec->entities = entities;
  rec->attdefs = attdefs;
}

MSG_ID txl_InitDimensionRec(txl_DimensionRec *rec)
{
  char *text = rec->text;
  txl__ClearOwn(rec);
  rec->text = text;
  if (!rec->text) {
    /* Flag 0x10000: the text block belongs to the record's chain. */
    MSG_ID st = mda_AllocMemory(0x10000, rec, TXL_DIM_TEXT_BYTES, &rec->text);
    if (st) return st;
  }
  rec->text[0] = '\0';
  return 0;
}

// The drawing database of bench_dxw, shared with bench_dwgout: n lines,
// circles, arcs and texts in equal parts on ten layers, with the tables
// the output direction makes.  The toolkit and the drawing database's
// definitions must be started first.
#ifndef ZV_BENCH_DXW_DXW_DRAWING_H
#define ZV_BENCH_DXW_DXW_DRAWING_H

#include <cstdio>
#include <cstring>

#include "dxf/dxw.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

/* The database's header block, its model and its entity count. */
inline txl_DrawingHeaderBlock hb;
inline int model = 0;
inline int64_t made = 0;

inline void *DxwNewRecord(DTF type, MDA_PTR *p)
{
  void *r = nullptr;
  mda_CreateEntity(0, model, type, &r, p);
  if (txl_IsEntityType(type)) {
    txl_EntityPrefix *e = (txl_EntityPrefix *)r;
    txl_InitEntityHeader(&e->eh);
    strcpy(e->eh.ltype, "BYLAYER");
    e->eh.colour = 256;
  }
  return r;
}

inline void DxwDone(MDA_PTR p) { mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p); }

inline MDA_PTR DxwTable(int n, const char *name, int count, MDA_PTR *entries)
{
  MDA_PTR p;
  txl_TableRec *t = (txl_TableRec *)DxwNewRecord(TXL_RT_TABLE(n), &p);
  strcpy(t->name, name);
  t->count = count;
  mda_AllocMemory(0, t, (uint32_t)(count * sizeof(MDA_PTR)), &t->entries);
  for (int i = 0; i < count; i++) mda_SetPtrField(p, entries[i], &t->entries[i]);
  DxwDone(p);
  return p;
}

/* The database in memory (cache 0) or, as the output direction makes
** it, swapping its records through a block file of that many blocks. */
inline void DxwBuild(int64_t n, int cache = 0)
{
  if (model) mda_DeleteModel(0, model);
  hb = {};
  hb.version = 13;
  hb.format = TXL_FORMAT_DXF;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  o.user_block = &hb;
  if (cache > 0) o.cache_buffers = (uint32_t)cache;
  mda_CreateModel(cache > 0 ? 0 : MDA_CREATE_IN_MEMORY, &o, &model);
  mda_SetCurrentModel(model);
  txl_DrawingHeader *h;
  mda_CreateEntity(0, model, TXL_RT_HEADER, (void **)&h, &hb.header);
  txl_InitDrawingHeader(0, h);
  DxwDone(hb.header);
  MDA_PTR e[10];
  txl_LtypeEntry *lt = (txl_LtypeEntry *)DxwNewRecord(TXL_RT_ENTRY(TXL_TBL_LTYPE), &e[0]);
  strcpy(lt->p.name, "CONTINUOUS");
  lt->alignment = 'A';
  DxwDone(e[0]);
  DxwTable(TXL_TBL_LTYPE, "LTYPE", 1, e);
  for (int i = 0; i < 10; i++) {
    txl_LayerEntry *l = (txl_LayerEntry *)DxwNewRecord(TXL_RT_ENTRY(TXL_TBL_LAYER), &e[i]);
    snprintf(l->p.name, sizeof l->p.name, "%d", i);
    l->colour = i + 1;
    strcpy(l->ltype, "CONTINUOUS");
    DxwDone(e[i]);
  }
  DxwTable(TXL_TBL_LAYER, "LAYER", 10, e);
  for (int64_t i = 0; i < n; i++) {
    MDA_PTR p;
    double x = (double)(i % 1000) * 1.25, y = (double)(i / 1000) * 0.75;
    txl_EntityPrefix *pre;
    switch (i % 4) {
    case 0: {
      txl_LineRec *r = (txl_LineRec *)DxwNewRecord(TXL_RT(TXL_FAM_LINE, 0), &p);
      r->start[0] = x, r->start[1] = y, r->end[0] = x + 1.0 / 3, r->end[1] = y + 0.5;
      pre = &r->p;
      break;
    }
    case 1: {
      txl_CircleRec *r = (txl_CircleRec *)DxwNewRecord(TXL_RT(TXL_FAM_CIRCLE, 0), &p);
      r->centre[0] = x, r->centre[1] = y, r->radius = 0.125 + (double)(i % 7);
      pre = &r->p;
      break;
    }
    case 2: {
      txl_ArcRec *r = (txl_ArcRec *)DxwNewRecord(TXL_RT(TXL_FAM_ARC, 0), &p);
      r->centre[0] = x, r->centre[1] = y, r->radius = 2.5, r->start_angle = 30, r->end_angle = 212.5;
      pre = &r->p;
      break;
    }
    default: {
      txl_TextRec *r = (txl_TextRec *)DxwNewRecord(TXL_RT(TXL_FAM_TEXT, 0), &p);
      r->insert[0] = x, r->insert[1] = y, r->height = 2.5, r->width = 1.0;
      strcpy(r->style, "STANDARD");
      mda_StrDup(0, r, "Kavro element", &r->value);
      pre = &r->p;
      break;
    }
    }
    snprintf(pre->eh.layer, sizeof pre->eh.layer, "%d", (int)(i % 10));
    DxwDone(p);
  }
  made = n;
}

/* The main of a benchmark program on a drawing database: the message
** system, the DXF writer's and the database's sets and definitions
** started, the benchmarks run, the database and the messages given back.
** Include <benchmark/benchmark.h> first. */
inline int DxwBenchMain(int argc, char **argv)
{
  msg_Init();
  dxf_RegisterWriterSet(0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  txl_InitDrawingDdf(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (model) mda_DeleteModel(0, model);
  msg_Shutdown();
  return 0;
}

#endif

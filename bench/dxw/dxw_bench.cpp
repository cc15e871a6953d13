// Saving a large generated drawing database as DXF: lines, circles, arcs
// and texts in equal parts on ten layers, with the tables the output
// direction makes; version 12 and version 13.  Reports elements per
// second and megabytes per second of DXF written.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "dxf/dxw.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

txl_DrawingHeaderBlock hb;
int model = 0;
int64_t made = 0;

void *NewRecord(DTF type, MDA_PTR *p)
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

void Done(MDA_PTR p) { mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p); }

MDA_PTR Table(int n, const char *name, int count, MDA_PTR *entries)
{
  MDA_PTR p;
  txl_TableRec *t = (txl_TableRec *)NewRecord(TXL_RT_TABLE(n), &p);
  strcpy(t->name, name);
  t->count = count;
  mda_AllocMemory(0, t, (uint32_t)(count * sizeof(MDA_PTR)), &t->entries);
  for (int i = 0; i < count; i++) mda_SetPtrField(p, entries[i], &t->entries[i]);
  Done(p);
  return p;
}

/* The database in memory (cache 0) or, as the output direction makes
** it, swapping its records through a block file of that many blocks. */
void Build(int64_t n, int cache = 0)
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
  Done(hb.header);
  MDA_PTR e[10];
  txl_LtypeEntry *lt = (txl_LtypeEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LTYPE), &e[0]);
  strcpy(lt->p.name, "CONTINUOUS");
  lt->alignment = 'A';
  Done(e[0]);
  Table(TXL_TBL_LTYPE, "LTYPE", 1, e);
  for (int i = 0; i < 10; i++) {
    txl_LayerEntry *l = (txl_LayerEntry *)NewRecord(TXL_RT_ENTRY(TXL_TBL_LAYER), &e[i]);
    snprintf(l->p.name, sizeof l->p.name, "%d", i);
    l->colour = i + 1;
    strcpy(l->ltype, "CONTINUOUS");
    Done(e[i]);
  }
  Table(TXL_TBL_LAYER, "LAYER", 10, e);
  for (int64_t i = 0; i < n; i++) {
    MDA_PTR p;
    double x = (double)(i % 1000) * 1.25, y = (double)(i / 1000) * 0.75;
    txl_EntityPrefix *pre;
    switch (i % 4) {
    case 0: {
      txl_LineRec *r = (txl_LineRec *)NewRecord(TXL_RT(TXL_FAM_LINE, 0), &p);
      r->start[0] = x, r->start[1] = y, r->end[0] = x + 1.0 / 3, r->end[1] = y + 0.5;
      pre = &r->p;
      break;
    }
    case 1: {
      txl_CircleRec *r = (txl_CircleRec *)NewRecord(TXL_RT(TXL_FAM_CIRCLE, 0), &p);
      r->centre[0] = x, r->centre[1] = y, r->radius = 0.125 + (double)(i % 7);
      pre = &r->p;
      break;
    }
    case 2: {
      txl_ArcRec *r = (txl_ArcRec *)NewRecord(TXL_RT(TXL_FAM_ARC, 0), &p);
      r->centre[0] = x, r->centre[1] = y, r->radius = 2.5, r->start_angle = 30, r->end_angle = 212.5;
      pre = &r->p;
      break;
    }
    default: {
      txl_TextRec *r = (txl_TextRec *)NewRecord(TXL_RT(TXL_FAM_TEXT, 0), &p);
      r->insert[0] = x, r->insert[1] = y, r->height = 2.5, r->width = 1.0;
      strcpy(r->style, "STANDARD");
      mda_StrDup(0, r, "Kavro element", &r->value);
      pre = &r->p;
      break;
    }
    }
    snprintf(pre->eh.layer, sizeof pre->eh.layer, "%d", (int)(i % 10));
    Done(p);
  }
  made = n;
}

void BM_SaveDxf(benchmark::State &state)
{
  int64_t n = state.range(0);
  hb.version = (int32_t)state.range(1);
  if (made != n) Build(n);
  hb.version = (int32_t)state.range(1);
  std::string path = "/tmp/bench_dxw_" + std::to_string(getpid()) + ".dxf";
  int64_t bytes = 0;
  for (auto _ : state) {
    if (txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0) != 0)
      state.SkipWithError("save failed");
    bytes += dxf_LastSaveStats.bytes;
  }
  unlink(path.c_str());
  state.counters["elements/s"] = benchmark::Counter((double)n * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["MB"] = (double)dxf_LastSaveStats.bytes / 1e6;
}

BENCHMARK(BM_SaveDxf)
    ->Args({1000000, 12})
    ->Args({1000000, 13})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

/* Bytes the process has allocated and not freed. */
double InUse()
{
  struct mallinfo2 mi = mallinfo2();
  return (double)(mi.uordblks + mi.hblkhd);
}

/* The drawing database of a save as the output direction has it: built
** record by record (each stored at its unlock), then saved as version 12;
** both timed.  Second argument: 0 keeps every record in memory, k swaps
** them through a block file cached in k blocks of 4096 bytes.  "MB held"
** is the memory the built database holds (allocated, not freed). */
void BM_BuildAndSave(benchmark::State &state)
{
  int64_t n = state.range(0);
  int cache = (int)state.range(1);
  std::string path = "/tmp/bench_dxw_" + std::to_string(getpid()) + ".dxf";
  double build = 0, save = 0, held = 0;
  for (auto _ : state) {
    if (model) mda_DeleteModel(0, model);
    model = 0;
    made = 0;
    double before = InUse();
    auto t0 = std::chrono::steady_clock::now();
    Build(n, cache);
    auto t1 = std::chrono::steady_clock::now();
    held = InUse() - before;
    hb.version = 12;
    if (txl_SaveDrawingFile(TXL_SAVE_OVERWRITE, model, path.c_str(), 0) != 0)
      state.SkipWithError("save failed");
    auto t2 = std::chrono::steady_clock::now();
    double b = std::chrono::duration<double>(t1 - t0).count();
    double s = std::chrono::duration<double>(t2 - t1).count();
    build += b, save += s;
    state.SetIterationTime(b + s);
  }
  unlink(path.c_str());
  mda_DeleteModel(0, model);
  model = 0;
  double k = (double)state.iterations();
  state.counters["build ms"] = build / k * 1e3;
  state.counters["save ms"] = save / k * 1e3;
  state.counters["MB held"] = held / 1e6;
  state.counters["MB DXF"] = (double)dxf_LastSaveStats.bytes / 1e6;
}

BENCHMARK(BM_BuildAndSave)
    ->ArgsProduct({{100000, 1000000}, {0, 16, 256, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char **argv)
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

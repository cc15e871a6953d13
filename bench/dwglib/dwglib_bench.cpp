// The drawing-file library's entity lists: n entities (lines, circles,
// arcs and texts in equal parts on ten layers) added to model space with
// dwg_AddEntity and walked back with dwg_EntityListNext.  The reference,
// timed in the same run: the same filled buffers copied into a
// std::vector and indexed by handle in a std::unordered_map (both reserved
// first), then walked
// by copying each back out.  Reports the times per entity and the ratios
// of add and walk to the reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "drawingfile/dwg.h"

namespace {

struct Entity {
  dwg_EntityHeader h;
  dwg_EntityData d;
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The n filled buffers, as the exchange fills them for a save.
std::vector<Entity> Make(dwg_Slot slot, int64_t n, const dwg_Handle layers[10])
{
  std::vector<Entity> v((size_t)n);
  const dwg_EntityKind kinds[4] = {DWG_LINE, DWG_CIRCLE, DWG_ARC, DWG_TEXT};
  for (int64_t i = 0; i < n; i++) {
    Entity &e = v[(size_t)i];
    memset(&e, 0, sizeof e);
    e.h.kind = kinds[i % 4];
    dwg_ResetEntity(slot, &e.h, &e.d);
    e.h.handle = dwg_HandleMake((uint64_t)(0x1000 + i));
    e.h.layer = layers[i % 10];
    double x = (double)(i % 1000), y = (double)(i / 1000);
    switch (e.h.kind) {
      case DWG_LINE:
        e.d.line.start[0] = x;
        e.d.line.start[1] = y;
        e.d.line.end[0] = x + 0.5;
        e.d.line.end[1] = y + 0.5;
        break;
      case DWG_CIRCLE:
        e.d.circle.centre[0] = x;
        e.d.circle.centre[1] = y;
        e.d.circle.radius = 0.25;
        break;
      case DWG_ARC:
        e.d.arc.centre[0] = x;
        e.d.arc.centre[1] = y;
        e.d.arc.radius = 0.3;
        e.d.arc.end = 1.5;
        break;
      default:
        e.d.text.insert[0] = x;
        e.d.text.insert[1] = y;
        e.d.text.options.height = 0.2;
        snprintf(e.d.text.text, sizeof e.d.text.text, "Text %lld", (long long)i);
        break;
    }
  }
  return v;
}

void BM_AddAndWalk(benchmark::State &state)
{
  const int64_t n = state.range(0);
  if (!dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0)) {
    state.SkipWithError("dwg_Init failed");
    return;
  }
  double add = 0, walk = 0, ref_add = 0, ref_walk = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    dwg_Slot slot = dwg_NewDrawing();
    dwg_Handle layers[10];
    for (int i = 0; i < 10; i++) {
      dwg_LayerRecord l;
      dwg_LayerDefaults(slot, &l);
      snprintf(l.name, sizeof l.name, "L%d", i);
      dwg_NextHandle(slot, &l.handle);
      dwg_LayerAdd(slot, &l);
      layers[i] = l.handle;
    }
    std::vector<Entity> in = Make(slot, n, layers);
    dwg_RecordList *model = dwg_Context(slot)->model_space;
    Entity out;

    auto t0 = Clock::now();
    for (const Entity &e : in)
      if (!dwg_AddEntity(slot, model, &e.h, &e.d)) {
        state.SkipWithError("dwg_AddEntity failed");
        break;
      }
    auto t1 = Clock::now();
    dwg_EntityListRewind(model);
    while (dwg_EntityListNext(model, &out.h, &out.d)) checksum += out.h.kind;
    auto t2 = Clock::now();

    std::vector<Entity> copy;
    std::unordered_map<uint64_t, size_t> index;
    auto r0 = Clock::now();
    copy.reserve(in.size());
    index.reserve(in.size());
    for (const Entity &e : in) {
      index.emplace(dwg_HandleValue(&e.h.handle), copy.size());
      copy.push_back(e);
    }
    auto r1 = Clock::now();
    for (const Entity &e : copy) {
      out = e;
      checksum += out.h.kind;
    }
    auto r2 = Clock::now();
    benchmark::DoNotOptimize(checksum);

    add += Seconds(t0, t1);
    walk += Seconds(t1, t2);
    ref_add += Seconds(r0, r1);
    ref_walk += Seconds(r1, r2);
    state.SetIterationTime(Seconds(t0, t2));
    dwg_CloseDrawing(slot);
  }
  dwg_Term();
  double it = (double)state.iterations(), per = it * (double)n;
  state.counters["add_ns"] = 1e9 * add / per;
  state.counters["walk_ns"] = 1e9 * walk / per;
  state.counters["ref_add_ns"] = 1e9 * ref_add / per;
  state.counters["ref_walk_ns"] = 1e9 * ref_walk / per;
  state.counters["add_ratio"] = add / ref_add;
  state.counters["walk_ratio"] = walk / ref_walk;
  state.SetItemsProcessed((int64_t)per);
}

BENCHMARK(BM_AddAndWalk)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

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

#include "bench/dwglib/dwglib_drawing.h"

namespace {

using Entity = DwglibEntity;
using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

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
    DwglibLayers(slot, layers);
    std::vector<Entity> in = DwglibMake(slot, n, layers);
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

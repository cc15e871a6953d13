/*
** dof_bench.cpp -- block files used as an entity cache uses its swap
** file: records stored as pieces, read back in random order, and a churn
** of frees and larger re-allocations that fragments the free list.
*/
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "toolkit/dof/dof.h"

static DOF_FILE *OpenSwap(int32_t slots = 16) {
  DOF_FILE *f = nullptr;
  if (dof_Open(DOF_FREESPACE | DOF_TEMP, nullptr, slots, 4096, &f) != 0) abort();
  return f;
}

/* n records of 40..400 bytes written, then read back in random order,
** through a cache of the given number of blocks (16 when not given);
** opening and closing the file are not timed. */
static void BM_StoreAndReload(benchmark::State &state) {
  msg_Init();
  dof_Init();
  const int64_t n = state.range(0);
  const int32_t slots = state.range(1) > 0 ? (int32_t)state.range(1) : 16;
  std::vector<unsigned char> buf(400, 0x5A);
  int64_t hits = 0, lookups = 0;
  for (auto _ : state) {
    /* Opening allocates the cache's blocks: that is memory, not lookups. */
    state.PauseTiming();
    DOF_FILE *f = OpenSwap(slots);
    state.ResumeTiming();
    std::mt19937 rng(1);
    std::vector<uint32_t> off((size_t)n), size((size_t)n);
    for (int64_t i = 0; i < n; i++) {
      size[(size_t)i] = 40 + rng() % 361;
      dof_Alloc(f, size[(size_t)i], &off[(size_t)i]);
      dof_Transfer(DOF_WRITE, f, size[(size_t)i], off[(size_t)i], buf.data());
    }
    for (int64_t i = 0; i < n; i++) {
      size_t k = rng() % (size_t)n;
      dof_Transfer(DOF_READ, f, size[k], off[k], buf.data());
    }
    hits += f->hits;
    lookups += f->lookups;
    state.PauseTiming();
    dof_Close(0, f);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["hit %"] = lookups ? 100.0 * (double)hits / (double)lookups : 0.0;
  msg_Shutdown();
}
BENCHMARK(BM_StoreAndReload)
    ->Args({100000, 16})
    ->Args({1000000, 16})
    ->Args({100000, 256})
    ->Args({100000, 4096})
    ->Args({100000, 16384})
    ->Unit(benchmark::kMillisecond);

/* n live records; each step frees one and stores it again a little
** larger, as records that grow do, leaving many small free pieces. */
static void BM_GrowChurn(benchmark::State &state) {
  msg_Init();
  dof_Init();
  const int64_t n = state.range(0);
  std::vector<unsigned char> buf(4096, 0x33);
  for (auto _ : state) {
    DOF_FILE *f = OpenSwap();
    std::mt19937 rng(2);
    std::vector<uint32_t> off((size_t)n), size((size_t)n);
    for (int64_t i = 0; i < n; i++) {
      size[(size_t)i] = 40 + rng() % 200;
      dof_Alloc(f, size[(size_t)i], &off[(size_t)i]);
    }
    for (int64_t s = 0; s < n; s++) {
      size_t k = rng() % (size_t)n;
      dof_Free(f, off[k]);
      size[k] += 16 + rng() % 64;
      if (size[k] > 4000) size[k] = 40;
      dof_Alloc(f, size[k], &off[k]);
      dof_Transfer(DOF_WRITE, f, size[k], off[k], buf.data());
    }
    dof_Close(0, f);
  }
  state.SetItemsProcessed(state.iterations() * n);
  msg_Shutdown();
}
BENCHMARK(BM_GrowChurn)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

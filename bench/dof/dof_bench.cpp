/*
** dof_bench.cpp -- block files used as an entity cache uses its swap
** file: records stored as pieces, read back in random order, and a churn
** of frees and larger re-allocations that fragments the free list.
*/
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "toolkit/dof/dof.h"

static DOF_FILE *OpenSwap() {
  DOF_FILE *f = nullptr;
  if (dof_Open(DOF_FREESPACE | DOF_TEMP, nullptr, 16, 4096, &f) != 0) abort();
  return f;
}

/* n records of 40..400 bytes written, then read back in random order. */
static void BM_StoreAndReload(benchmark::State &state) {
  msg_Init();
  dof_Init();
  const int64_t n = state.range(0);
  std::vector<unsigned char> buf(400, 0x5A);
  for (auto _ : state) {
    DOF_FILE *f = OpenSwap();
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
    dof_Close(0, f);
  }
  state.SetItemsProcessed(state.iterations() * n);
  msg_Shutdown();
}
BENCHMARK(BM_StoreAndReload)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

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

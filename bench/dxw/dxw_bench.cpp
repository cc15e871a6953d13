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

#include "bench/dxw/dxw_drawing.h"

namespace {

void BM_SaveDxf(benchmark::State &state)
{
  int64_t n = state.range(0);
  hb.version = (int32_t)state.range(1);
  if (made != n) DxwBuild(n);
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
    DxwBuild(n, cache);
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

int main(int argc, char **argv) { return DxwBenchMain(argc, argv); }

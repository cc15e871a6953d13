// Saving a drawing as a DWG file: bench_dwglib's drawing of n entities
// (lines, circles, arcs and texts in equal parts on ten layers) saved at
// version code 4 (release 11/12) and at code 5 (release 13) by the
// drawing-file library.  The reference, timed in the same run: the same
// mix saved as DXF 12 by the project's DXF writer (dxf_WriteFile on a
// drawing database built as bench_dxw builds it).  Building either is not
// timed.  Reports the save times, the MB/s of the files and the ratio of
// each DWG time to the DXF time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unistd.h>

#include "bench/dwglib/dwglib_beside_dxw.h"

namespace {

using Clock = std::chrono::steady_clock;
const auto Seconds = DwglibSeconds;
const auto FileMB = DwglibFileMB;

void BM_SaveDwgBesideDxf(benchmark::State &state)
{
  const int64_t n = state.range(0);
  dwg_Slot slot = DwglibBesideDxw(state, n);
  if (!slot) return;
  std::string stem = "/tmp/bench_dwgout_" + std::to_string(getpid());
  std::string dwg = stem + ".dwg", r13 = stem + "_13.dwg", dxf = stem + ".dxf";
  double dwg_s = 0, r13_s = 0, dxf_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!dwg_SaveDrawing(slot, dwg.c_str(), 0, 4, 0, 6, 1, 1)) state.SkipWithError("DWG save failed");
    auto t1 = Clock::now();
    if (!dwg_SaveDrawing(slot, r13.c_str(), 0, 5, 0, 6, 1, 1)) state.SkipWithError("R13 save failed");
    auto t2 = Clock::now();
    if (dxf_WriteFile(0, dxf.c_str()) != 0) state.SkipWithError("DXF save failed");
    auto t3 = Clock::now();
    dwg_s += Seconds(t0, t1);
    r13_s += Seconds(t1, t2);
    dxf_s += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t0, t1));
  }
  double it = (double)state.iterations();
  double dwg_mb = FileMB(dwg), r13_mb = FileMB(r13), dxf_mb = FileMB(dxf);
  state.counters["r13_ms"] = 1e3 * r13_s / it;
  state.counters["r13/dxf"] = r13_s / dxf_s;
  state.counters["r13_MB"] = r13_mb;
  state.counters["r13_MB/s"] = r13_mb * it / r13_s;
  state.counters["dwg_ms"] = 1e3 * dwg_s / it;
  state.counters["dxf_ms"] = 1e3 * dxf_s / it;
  state.counters["dwg/dxf"] = dwg_s / dxf_s;
  state.counters["dwg_MB"] = dwg_mb;
  state.counters["dxf_MB"] = dxf_mb;
  state.counters["dwg_MB/s"] = dwg_mb * it / dwg_s;
  state.counters["dxf_MB/s"] = dxf_mb * it / dxf_s;
  unlink(dwg.c_str());
  unlink(r13.c_str());
  unlink(dxf.c_str());
  dwg_CloseDrawing(slot);
  dwg_Term();
}

BENCHMARK(BM_SaveDwgBesideDxf)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return DxwBenchMain(argc, argv); }

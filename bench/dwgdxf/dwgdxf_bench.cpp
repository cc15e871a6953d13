// The drawing-file library's DXF save: bench_dwglib's drawing of n
// entities (lines, circles, arcs and texts in equal parts on ten layers)
// saved by dwg_SaveDrawing as ASCII DXF of version code 4 (release 11/12)
// and of code 5 (release 13: handles and subclass markers, CLASSES and
// OBJECTS), and as binary DXF of code 5.  The reference, timed in the same
// run: the same mix saved as DXF 12 by the project's DXF writer
// (dxf_WriteFile on a drawing database built as bench_dxw builds it).
// Building either is not timed.  Reports each save's time, its MB/s and
// its ratio to the reference's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unistd.h>

#include "bench/dwglib/dwglib_beside_dxw.h"

namespace {

using Clock = std::chrono::steady_clock;
const auto Seconds = DwglibSeconds;
const auto FileMB = DwglibFileMB;

void BM_SaveDxfBesideDxfWriter(benchmark::State &state)
{
  const int64_t n = state.range(0);
  dwg_Slot slot = DwglibBesideDxw(state, n);
  if (!slot) return;
  std::string stem = "/tmp/bench_dwgdxf_" + std::to_string(getpid());
  // The library's three saves (file kind, version code) and the reference.
  struct Save {
    const char *name;
    uint8_t kind;
    int16_t version;
    std::string path;
    double s;
  } saves[3] = {{"c4", 1, 4, stem + "_4.dxf", 0}, {"c5", 1, 5, stem + "_5.dxf", 0},
                {"c5bin", 2, 5, stem + "_5b.dxf", 0}};
  std::string dxf = stem + "_ref.dxf";
  double dxf_s = 0;
  for (auto _ : state) {
    for (Save &s : saves) {
      auto t0 = Clock::now();
      if (!dwg_SaveDrawing(slot, s.path.c_str(), s.kind, s.version, 0, 6, 0, 0)) state.SkipWithError("save failed");
      s.s += Seconds(t0, Clock::now());
    }
    auto t0 = Clock::now();
    if (dxf_WriteFile(0, dxf.c_str()) != 0) state.SkipWithError("DXF writer failed");
    auto t1 = Clock::now();
    dxf_s += Seconds(t0, t1);
    state.SetIterationTime(Seconds(t0, t1));
  }
  double it = (double)state.iterations();
  for (const Save &s : saves) {
    std::string n = s.name;
    state.counters[n + "_ms"] = 1e3 * s.s / it;
    state.counters[n + "/ref"] = s.s / dxf_s;
    state.counters[n + "_MB"] = FileMB(s.path);
    state.counters[n + "_MB/s"] = FileMB(s.path) * it / s.s;
    unlink(s.path.c_str());
  }
  state.counters["ref_ms"] = 1e3 * dxf_s / it;
  state.counters["ref_MB"] = FileMB(dxf);
  state.counters["ref_MB/s"] = FileMB(dxf) * it / dxf_s;
  unlink(dxf.c_str());
  dwg_CloseDrawing(slot);
  dwg_Term();
}

BENCHMARK(BM_SaveDxfBesideDxfWriter)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return DxwBenchMain(argc, argv); }

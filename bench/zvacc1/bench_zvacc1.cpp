/*
** bench_zvacc1.cpp -- the model store under a full model: n elements
** added and filed (one text file, written and renamed), then the model
** opened in a new connection (alone, and with every element walked and
** read back).
*/
#include "platform/zvacc1/zvacc1.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Store {
  fs::path root;
  Store() {
    char tmpl[] = "/tmp/zvacc1-bench-XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root / "A" / "GRP" / "USER");
    setenv("KAVRO_STORE", root.c_str(), 1);
    setenv("KAVRO_MAX_ELEMENTS", "10000000", 1);
  }
  ~Store() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void Connect() {
    IUE_batch_init();
    int32_t req[3] = {31, 1, 1}, reply[2];
    ZV_bubegn(10, req, reply, 567);
    ZV_budriv(1, 1, "A", 1);
  }
};

/* A line element (attributes at 3, geometry at 11) and, every 10th, a
** spline of 20 points, so that sizes vary as in a drawing. */
void Fill(std::vector<int32_t> &line, std::vector<int32_t> &spline, int i) {
  auto r = [](std::vector<int32_t> &w, long at, float f) { memcpy(&w[(size_t)at - 1], &f, 4); };
  line[0] = 3;
  line[1] = 11;
  line[4] = i % 16;
  memcpy(&line[5], "SLD ", 4);
  memcpy(&line[7], "NP  ", 4);
  for (int j = 0; j < 4; j++) r(line, 11 + j, (float)i * 0.25f + (float)j);
  spline[0] = 6;
  spline[1] = 14;
  spline[13] = 4;
  spline[15] = 20;
  for (int j = 0; j < 100; j++) r(spline, 22 + j, (float)(i + j) * 0.125f);
}

/* Every status is checked: a benchmark that measured failing calls would
** report nonsense. */
void Check(int16_t status, const char *what) {
  if (status != 0) {
    fprintf(stderr, "bench_zvacc1: %s answered %d\n", what, (int)status);
    abort();
  }
}

void AddElements(int n) {
  std::vector<int32_t> line(ZV_MAX_ELEMENT_WORDS, 0), spline(ZV_MAX_ELEMENT_WORDS, 0);
  Check(ZV_buopen(1, 1, "GRP ", "USER  ", "BIG", 1), "ZV_buopen");
  for (int i = 0; i < n; i++) {
    Fill(line, spline, i);
    int32_t p;
    Check(ZV_buadd(1, 1, i % 10 ? 200 : 500, i % 10 ? line.data() : spline.data(), &p, 1),
          "ZV_buadd");
  }
}

void FileModel(int n) {
  AddElements(n);
  Check(ZV_bufile(4, 1, "GRP ", "USER  ", "BIG", 1), "ZV_bufile");
}

/* Each iteration files the model into a store of its own (made and
** removed outside the timing): the second would otherwise find the model
** stored already. */
void BM_FileElements(benchmark::State &state) {
  double mb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Store>();
    Store::Connect();
    state.ResumeTiming();
    FileModel((int)state.range(0));
    ZV_buend(1, 1);
    state.PauseTiming();
    mb = (double)fs::file_size(s->root / "A/GRP/USER/BIG.kvm") / 1e6;
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * (int64_t)(mb * 1e6));
  state.counters["file_MB"] = mb;
}

/* Filing alone: the model made outside the timing, then written out
** (formatted, written to a temporary, synced and renamed). */
void BM_FileOnly(benchmark::State &state) {
  double mb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Store>();
    Store::Connect();
    AddElements((int)state.range(0));
    state.ResumeTiming();
    Check(ZV_bufile(4, 1, "GRP ", "USER  ", "BIG", 1), "ZV_bufile");
    state.PauseTiming();
    ZV_buend(1, 1);
    mb = (double)fs::file_size(s->root / "A/GRP/USER/BIG.kvm") / 1e6;
    s.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)(mb * 1e6));
  state.counters["file_MB"] = mb;
}

/* Opening alone: the model file read and every line parsed and checked. */
void BM_OpenModel(benchmark::State &state) {
  Store s;
  Store::Connect();
  FileModel((int)state.range(0));
  ZV_buend(1, 1);
  int64_t bytes = (int64_t)fs::file_size(s.root / "A/GRP/USER/BIG.kvm");
  for (auto _ : state) {
    Store::Connect();
    Check(ZV_buopen(2, 1, "GRP ", "USER  ", "BIG", 1), "ZV_buopen");
    ZV_buend(1, 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadElementsBack(benchmark::State &state) {
  Store s;
  Store::Connect();
  FileModel((int)state.range(0));
  ZV_buend(1, 1);
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS);
  for (auto _ : state) {
    Store::Connect();
    Check(ZV_buopen(2, 1, "GRP ", "USER  ", "BIG", 1), "ZV_buopen");
    int32_t cur = 1, next = 0, itype = 0, n = 0;
    while (ZV_bunext(1, 1, cur, &next, 1) == 0) {
      Check(ZV_buget(1, 1, next, &itype, data.data(), 1), "ZV_buget");
      benchmark::DoNotOptimize(data[10]);
      cur = next;
      n++;
    }
    if (n != state.range(0)) abort();
    ZV_buend(1, 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FileElements)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadElementsBack)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

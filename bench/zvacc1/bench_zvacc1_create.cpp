/*
** bench_zvacc1_create.cpp -- the model store's creation side under a full
** model: n lines made with the creator ZV_ln against the same words added
** with ZV_buadd (the reference), and a layer set of every line filed and
** read back against the same model filed and read back without the set.
*/
#include "platform/zvacc1/zvacc1.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/* A store of its own for each benchmark run, removed afterwards. */
struct Store {
  fs::path root;
  Store() {
    char tmpl[] = "/tmp/zvacc1-create-bench-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    root = tmpl;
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
    if (ZV_bubegn(10, req, reply, 567) || ZV_budriv(1, 1, "A", 1)) abort();
  }
};

void Check(int16_t s, const char *what) {
  if (s) {
    fprintf(stderr, "%s: status %d\n", what, s);
    abort();
  }
}

/* The words ZV_ln makes for line i: attributes at 7, geometry at 15. */
void LineWords(std::vector<int32_t> &w, int i) {
  w[0] = 7;
  w[1] = 15;
  w[7] = 1;
  memcpy(&w[9], "SLD ", 4);
  w[10] = 2;
  memcpy(&w[11], "NP  ", 4);
  float g[4] = {(float)i, 0.5f * (float)i, (float)i + 10, 0.5f * (float)i + 5};
  memcpy(&w[14], g, sizeof g);
}

void MakeLines(int n, bool creator, std::vector<int32_t> *made) {
  std::vector<int32_t> w(ZV_MAX_ELEMENT_WORDS, 0);
  made->resize((size_t)n);
  for (int i = 0; i < n; i++) {
    int32_t *p = &(*made)[(size_t)i];
    if (creator) {
      Check(ZV_ln(1, i, 0.5 * i, i + 10, 0.5 * i + 5, p), "ZV_ln");
    } else {
      LineWords(w, i);
      Check(ZV_buadd(1, 1, 200, w.data(), p, 1), "ZV_buadd");
    }
  }
}

/* Creators against ZV_buadd of the same words: n elements, not filed. */
void BM_Lines(benchmark::State &state, bool creator) {
  Store s;
  int n = (int)state.range(0), round = 0;
  std::vector<int32_t> made;
  for (auto _ : state) {
    Store::Connect();
    std::string name = "LINES" + std::to_string(round++);
    Check(ZV_buopen(1, 1, "GRP ", "USER  ", name.c_str(), 1), "ZV_buopen");
    MakeLines(n, creator, &made);
    ZV_buend(1, 1); /* dropped unfiled */
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_CreateLines(benchmark::State &state) { BM_Lines(state, true); }
void BM_AddLineWords(benchmark::State &state) { BM_Lines(state, false); }

/* n lines (and, with set, a layer set of all of them) filed, then the model
** opened in a new connection and every line's sets asked. */
void BM_FileAndRead(benchmark::State &state, bool set) {
  Store s;
  int n = (int)state.range(0), round = 0;
  std::vector<int32_t> made, data(ZV_MAX_ELEMENT_WORDS);
  double mb = 0;
  for (auto _ : state) {
    Store::Connect();
    std::string name = "LAYERS" + std::to_string(round++);
    Check(ZV_buopen(1, 1, "GRP ", "USER  ", name.c_str(), 1), "ZV_buopen");
    MakeLines(n, true, &made);
    int32_t layer = 0;
    if (set) {
      std::vector<int32_t> w(ZV_MAX_ELEMENT_WORDS, 0);
      w[1] = 5;
      w[5] = 80;
      memcpy(&w[6], "USER    ", 8);
      w[9] = 20;
      memcpy(&w[10], "LAYER_007           ", 20);
      Check(ZV_buadd(1, 1, 1000, w.data(), &layer, 506010), "set");
      Check(ZV_aset(1, layer, n, made.data()), "ZV_aset");
    }
    Check(ZV_bufile(4, 1, "GRP ", "USER  ", name.c_str(), 1), "ZV_bufile");
    mb = (double)fs::file_size(s.root / "A/GRP/USER" / (name + ".kvm")) / 1e6;
    ZV_buend(1, 1);

    Store::Connect();
    Check(ZV_buopen(2, 1, "GRP ", "USER  ", name.c_str(), 1), "reopen");
    int32_t count = 0, sets[ZV_SET_BATCH], found = 0;
    for (int32_t p : made) {
      if (set) {
        Check(ZV_gset(1, p, 1, &count, sets), "ZV_gset");
        found += count == 1 && sets[0] == layer;
      } else {
        int32_t itype;
        Check(ZV_buget(1, 1, p, &itype, data.data(), 1), "ZV_buget");
        found += itype == 200;
      }
    }
    if (found != n) abort();
    ZV_buend(1, 1);
    Store::Connect();
    Check(ZV_buddwg(1, "GRP ", "USER  ", name.c_str(), 1), "ZV_buddwg");
    ZV_buend(1, 1);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["file_MB"] = mb;
}
void BM_LayerSetFiledAndRead(benchmark::State &state) { BM_FileAndRead(state, true); }
void BM_LinesFiledAndRead(benchmark::State &state) { BM_FileAndRead(state, false); }

} // namespace

BENCHMARK(BM_CreateLines)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddLineWords)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerSetFiledAndRead)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesFiledAndRead)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

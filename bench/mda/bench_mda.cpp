/*
** bench_mda.cpp -- the entity database's hot paths over 1,000,000 records:
** creation, lock / change / unlock, lookup by walking the model's entity
** list, and deletion, in a model with a cache file and in an in-memory
** model.  Each iteration builds and deletes a whole model, so the figures
** are per million records.
*/
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

namespace {

#define T_REC DTF_MAKE(1, 0)

struct Rec {
  MDA_ENTITY_HEADER h;
  int32_t a;
  int32_t pad;
  double b[4];
};

const DDF_SRC rows[] = {
    ddf_Type(T_REC, "rec"),
    ddf_Field(DDF_INT, "a"),
    ddf_Array(DDF_DOUBLE, "b", "", ddf_Dim(4)),
};

const DDF *the_ddf() {
  static const DDF *d = [] {
    msg_Init();
    ddf_Init(0);
    mda_Init(0);
    const DDF *x = nullptr;
    ddf_Define("bench", 1, 0, rows, 3, &x);
    return x;
  }();
  return d;
}

int new_model(int flags) {
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = the_ddf();
  int m = 0;
  mda_CreateModel(flags, &o, &m);
  return m;
}

std::vector<MDA_PTR> fill(int m, int n) {
  std::vector<MDA_PTR> p((size_t)n);
  for (int i = 0; i < n; i++) {
    void *r;
    mda_CreateEntity(0, m, T_REC, &r, &p[(size_t)i]);
    ((Rec *)r)->a = i;
    mda_UnlockEntity(0, p[(size_t)i]);
  }
  return p;
}

/* Create n records and delete the model. */
void BM_Create(benchmark::State &state) {
  int flags = (int)state.range(1);
  for (auto _ : state) {
    int m = new_model(flags);
    fill(m, (int)state.range(0));
    state.PauseTiming();
    mda_DeleteModel(0, m);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

/* Lock, change and unlock every record once, in creation order or at
** random. */
void BM_LockChangeUnlock(benchmark::State &state) {
  int n = (int)state.range(0), flags = (int)state.range(1);
  bool random = state.range(2) != 0;
  int m = new_model(flags);
  std::vector<MDA_PTR> p = fill(m, n);
  if (random) std::shuffle(p.begin(), p.end(), std::mt19937(7));
  for (auto _ : state) {
    for (MDA_PTR q : p) {
      void *r;
      mda_LockEntity(0, q, &r);
      ((Rec *)r)->b[1] += 1.0;
      mda_UnlockEntity(MDA_UNLOCK_MODIFIED, q);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  mda_DeleteModel(0, m);
}

/* Walk the model's entity list and read every record (lookup). */
void BM_WalkAndRead(benchmark::State &state) {
  int n = (int)state.range(0), flags = (int)state.range(1);
  int m = new_model(flags);
  fill(m, n);
  MDA_MODEL_INFO info;
  mda_GetModelInfo(m, &info);
  double sum = 0;
  for (auto _ : state) {
    MDA_ENTLIST *l = info.entity_list;
    l->cursor[0] = l->head[0];
    MDA_PTR q;
    while (mda_NextEntity(l, 0, &q) == 0) {
      void *r;
      mda_LockEntity(0, q, &r);
      sum += ((Rec *)r)->a;
      mda_UnlockEntity(0, q);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
  mda_DeleteModel(0, m);
}

/* Delete every record, then the model. */
void BM_Delete(benchmark::State &state) {
  int n = (int)state.range(0), flags = (int)state.range(1);
  for (auto _ : state) {
    state.PauseTiming();
    int m = new_model(flags);
    std::vector<MDA_PTR> p = fill(m, n);
    state.ResumeTiming();
    for (MDA_PTR q : p) mda_DeleteEntity(0, q);
    mda_DeleteModel(0, m);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

/* Second argument: 0 = model with a cache file, 2 = in-memory model. */
BENCHMARK(BM_Create)->Args({100000, 0})->Args({1000000, 0})->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockChangeUnlock)->Args({1000000, 0, 0})->Args({1000000, 0, 1})
    ->Args({1000000, 2, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAndRead)->Args({1000000, 0})->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Args({1000000, 0})->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

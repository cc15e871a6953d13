// Issuing and printing 1,000,000 messages to a file: the cost of the
// header, formatting, wrapping and counting per message, printed at once
// or queued and flushed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "toolkit/msg/msg.h"

namespace {

constexpr int kMessages = 1000000;

// A printf template and a placeholder one, in a set of the benchmark's own.
const char *const kTexts[] = {
    " Entity %d of layer '%s' has a degenerate boundary of %d points and was "
    "skipped while writing the section.\n",
    "+Entity %<PTR> of layer '%s' was skipped.\n",
};
const MSG_NAME kNames[] = {{"PLAIN", EXC_NONE, 0}, {"PTR", EXC_NONE, 1}};
const MSG_SET kSet = {250, 2, "BEN", kTexts, kNames};

struct Started {
  FILE *f;
  Started() {
    msg_Init();
    msg_RegisterSet(&kSet);
    f = tmpfile();
  }
  ~Started() {
    fclose(f);
    msg_Shutdown();
  }
};

void BM_IssuePrintToFile(benchmark::State &state) {
  Started s;
  const MSG_ID id = MSGSET_ID(250, state.range(0));
  for (auto _ : state) {
    rewind(s.f);
    for (int i = 0; i < kMessages; i++)
      msg_IssuePrint(MSG_F_OPTIONS | MSG_F_NOFLUSH, id, MSG_WARNING,
                     MSG_OPT_STREAM, s.f, MSG_OPT_END,
                     state.range(0) == 1 ? i : (int)((3u << 27) | (unsigned)i),
                     "CONTOURS", 2);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_IssuePrintToFile)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Queued in batches of 1000; each batch ends with one message printed to
// the file that discards the queued ones (flushing prints to stderr only).
void BM_IssueQueuedThenDiscard(benchmark::State &state) {
  Started s;
  const MSG_ID id = MSGSET_ID(250, 1);
  for (auto _ : state) {
    rewind(s.f);
    for (int b = 0; b < kMessages / 1000; b++) {
      for (int i = 0; i < 1000; i++)
        msg_Issue(0, id, MSG_WARNING, i, "CONTOURS", 2);
      msg_IssuePrint(MSG_F_OPTIONS | MSG_F_DISCARD, id, MSG_WARNING,
                     MSG_OPT_STREAM, s.f, MSG_OPT_END, b, "BATCH", 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_IssueQueuedThenDiscard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

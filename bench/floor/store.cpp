// The model store's open and filing of one model, timed apart in one
// process, for bench/run_paths.sh:
//
//   bench_store STORE GROUP USER MODEL COPY
//
// opens MODEL of drive A (the model file read and every line parsed and
// checked), then files it as COPY (formatted, written under a temporary
// name, synced and renamed), and prints "open S s, file S s, N elements".
// Each status is checked: a failed call ends the run with status 1.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/heap/zvheap.h"
#include "platform/zvacc1/zvacc1.h"

namespace {

double Since(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

/* CPU seconds of the process so far. */
double Cpu()
{
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* A fixed-width field of the store's calls, blank-padded. */
std::string Field(const char *s, size_t width)
{
  std::string f(s);
  f.resize(width, ' ');
  return f;
}

}  // namespace

int main(int argc, char **argv)
{
  zvheap_UseLargePages();   /* as the programs do */
  if (argc != 6) {
    fprintf(stderr, "usage: bench_store STORE GROUP USER MODEL COPY\n");
    return 2;
  }
  setenv("KAVRO_STORE", argv[1], 1);
  if (!getenv("KAVRO_MAX_ELEMENTS")) setenv("KAVRO_MAX_ELEMENTS", "100000000", 1);
  const std::string group = Field(argv[2], 4), user = Field(argv[3], 6);
  const std::string model = Field(argv[4], 20), copy = Field(argv[5], 20);
  IUE_batch_init();
  int32_t req[3] = {31, 1, 1}, reply[2];
  int16_t st = ZV_bubegn(10, req, reply, 567);
  if (!st) st = ZV_budriv(1, 1, "A", 1);
  auto t0 = std::chrono::steady_clock::now();
  double c0 = Cpu();
  if (!st) st = ZV_buopen(3, 1, group.c_str(), user.c_str(), model.c_str(), 1);
  const double open = Since(t0), open_cpu = Cpu() - c0;
  long elements = 0;
  for (int32_t cur = 1, next = 0; !st && ZV_bunext(1, 1, cur, &next, 1) == 0 && next; cur = next)
    elements++;
  t0 = std::chrono::steady_clock::now();
  c0 = Cpu();
  if (!st) st = ZV_bufile(4, 1, group.c_str(), user.c_str(), copy.c_str(), 1);
  const double file = Since(t0), file_cpu = Cpu() - c0;
  ZV_buend(1, 1);
  if (st || elements == 0) {
    fprintf(stderr, "bench_store: status %d, %ld elements\n", (int)st, elements);
    return 1;
  }
  printf("open %.3f s, file %.3f s, %ld elements, cpu %.3f %.3f\n", open, file, elements, open_cpu,
         file_cpu);
  return 0;
}

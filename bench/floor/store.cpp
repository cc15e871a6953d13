// The model store's open and filing of one model, timed apart in one
// process, for bench/run_paths.sh:
//
//   bench_store STORE GROUP USER MODEL COPY
//
// opens MODEL of drive A (the model file read and every line parsed and
// checked), then files it as COPY (formatted, written under a temporary
// name, synced and renamed), and prints "open S s, file S s, N elements",
// the CPU seconds of both, and those of their floors: the plain read of
// the model file and the plain, synced write of the filed copy's bytes,
// each the mean of as many as take a second of CPU (BENCH_FLOOR_CPU).
// Each status is checked: a failed call ends the run with status 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

/* The floor of the open: the file's bytes read and nothing else; the
** bytes read, or -1. */
long long ReadOnly(const std::string &path)
{
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  std::vector<char> buf((size_t)1 << 20);
  long long bytes = 0;
  ssize_t n;
  while ((n = read(fd, buf.data(), buf.size())) > 0) bytes += n;
  close(fd);
  return n < 0 ? -1 : bytes;
}

/* The floor of the filing: the bytes of FROM (held in memory before the
** clock starts) written to TO, synced and closed; false on a failure. */
bool WriteOnly(const std::string &bytes, const std::string &to, double *cpu)
{
  const double c0 = Cpu();
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t w = write(fd, bytes.data() + done, std::min<size_t>(64000, bytes.size() - done));
    ok = w > 0;
    if (ok) done += (size_t)w;
  }
  ok = ok && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  *cpu = Cpu() - c0;
  unlink(to.c_str());
  return ok;
}

std::string Slurp(const std::string &path)
{
  std::string s;
  FILE *f = fopen(path.c_str(), "rb");
  struct stat st;
  if (!f) return s;
  if (fstat(fileno(f), &st) == 0) s.resize((size_t)st.st_size);
  s.resize(fread(s.data(), 1, s.size(), f));
  fclose(f);
  return s;
}

/* The model file of NAME under drive A of the store. */
std::string ModelFile(const char *store, const char *group, const char *user, const char *name)
{
  return std::string(store) + "/A/" + group + "/" + user + "/" + name + ".kvm";
}

}  // namespace

int main(int argc, char **argv)
{
  zvheap_UseLargePages();   /* as the programs do */
  if (argc == 1) {
    /* scripts/bench.sh runs every benchmark without arguments. */
    printf("bench_store: a part of bench/run_paths.sh (bench_store STORE GROUP USER MODEL COPY)\n");
    return 0;
  }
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
  const std::string from = ModelFile(argv[1], argv[2], argv[3], argv[4]);
  const std::string filed = ModelFile(argv[1], argv[2], argv[3], argv[5]);
  /* The floors take a few hundredths of a second, which one run measures
  ** in the clock's steps and the load moves by its whole size: each is
  ** done again until it has taken BENCH_FLOOR_CPU seconds of CPU (default
  ** 1), and its figure is the mean. */
  const char *least_env = getenv("BENCH_FLOOR_CPU");
  const double least = least_env ? atof(least_env) : 1.0;
  const std::string copy_bytes = Slurp(filed);
  double read_cpu = 0, write_cpu = 0;
  long reads = 0, writes = 0;
  long long bytes = 0;
  do {
    c0 = Cpu();
    bytes = ReadOnly(from);
    read_cpu += Cpu() - c0;
    reads++;
  } while (bytes > 0 && read_cpu < least);
  bool written = !copy_bytes.empty();
  do {
    double w = 0;
    written = written && WriteOnly(copy_bytes, filed + ".floor", &w);
    write_cpu += w;
    writes++;
  } while (written && write_cpu < least);
  if (bytes <= 0 || !written) {
    fprintf(stderr, "bench_store: the floors could not read %s or write beside %s\n", from.c_str(),
            filed.c_str());
    return 1;
  }
  printf("open %.3f s, file %.3f s, %ld elements, cpu %.3f %.3f floor cpu %.6f %.6f (%ld reads, %ld writes)\n",
         open, file, elements, open_cpu, file_cpu, read_cpu / (double)reads, write_cpu / (double)writes, reads,
         writes);
  return 0;
}

// DXF input throughput: a drawing of N entities (N = 1,000,000 unless
// given as the first argument; LINE, CIRCLE, ARC, TEXT, POLYLINE with eight
// vertices and INSERT of a block in turn, on 20 layers) is written once as
// a version-12 file by the project's DXF writer, then loaded through the
// drawing database's load hook, as the input direction loads a drawing.
// The same run times the floor, a plain read of the same bytes in 1 MB
// pieces, and a minimal tokenizer over them (one integer parsed per group
// code, values stepped over): the ratios say more than the times on a
// shared machine.
// The file is written by a child process, so the peak memory reported is
// the load's alone (BENCH_DXFIN_FILE names a file to load instead, which is
// then neither written nor removed: for profiles of the load alone).
// The load runs into a drawing database as the input direction makes one
// (records through the block-file cache), with a record callback that
// counts the records by kind as the input direction's sorts them; then,
// for comparison, into a drawing database held in memory.  Then a
// version-13 file of as many entities, every fourth an ELLIPSE, SPLINE or
// MTEXT in turn in place of a LINE, CIRCLE or ARC, is written and loaded
// the same way (not with BENCH_DXFIN_FILE).  "bench_dxfin --write PATH N"
// only writes the version-12 drawing of N entities to PATH.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dxfin_drawing.h"
#include "platform/heap/zvheap.h"
#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// CPU seconds of this process so far, user and system: on a shared
// machine the figure the script compares (wall time moves with the load).
double CpuSeconds()
{
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + (double)ru.ru_stime.tv_sec +
         ru.ru_stime.tv_usec / 1e6;
}

// The reference: read the file in 1 MB pieces, parse each group code as
// an integer, step over each value; count the groups 0.
long Tokenize(const std::string &path, long *groups)
{
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(1 << 20);
  long zeros = 0, lines = 0, code = 0;
  bool value = false, in_code = false;
  ssize_t n;
  while ((n = read(fd, buf.data(), buf.size())) > 0) {
    for (ssize_t i = 0; i < n; i++) {
      char c = buf[i];
      if (c == '\n') {
        if (!value && code == 0) zeros++;
        value = !value;
        lines++;
        code = 0;
        in_code = false;
      } else if (!value && c >= '0' && c <= '9') {
        code = code * 10 + (c - '0');
        in_code = true;
      }
    }
  }
  (void)in_code;
  close(fd);
  *groups = lines / 2;
  return zeros;
}

// The floor: the file's bytes read in 1 MB pieces and nothing else.
long long ReadOnly(const std::string &path)
{
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(1 << 20);
  long long bytes = 0;
  ssize_t n;
  while (fd >= 0 && (n = read(fd, buf.data(), buf.size())) > 0) bytes += n;
  if (fd >= 0) close(fd);
  return bytes;
}

long g_entities, g_members, g_tables, g_blocks;

// As the input direction's callback does: look at each record once.
MSG_ID Sort(MDA_PTR, void *record)
{
  int fam = DTF_FAMILY(((txl_RecordHeader *)record)->type);
  if (fam == TXL_FAM_TABLE) g_tables++;
  else if (fam == TXL_FAM_BLOCK) g_blocks++;
  else if (fam == TXL_FAM_VERTEX || fam == TXL_FAM_ATTRIB || ((txl_EntityPrefix *)record)->eh.inblock)
    g_members++;
  else g_entities++;
  return 0;
}

// Load the file three times into fresh drawing databases made with the
// flags given; the best time (wall; *cpu the best CPU time).
double Load(const std::string &path, int create_flags, MSG_ID *st, double *cpu = nullptr)
{
  double best = 1e9, best_cpu = 1e9;
  for (int k = 0; k < 3; k++) {
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    txl_SetDrawingDbHooks(0, &o);
    int model = 0;
    mda_CreateModel(create_flags, &o, &model);
    txl_LoadHook hook = txl_LoadHookOf(&o);
    g_entities = g_members = g_tables = g_blocks = 0;
    auto t0 = std::chrono::steady_clock::now();
    double c0 = CpuSeconds();
    *st = hook(TXL_LOAD_QUIET, model, path.c_str(), Sort);
    best = std::min(best, Seconds(t0));
    best_cpu = std::min(best_cpu, CpuSeconds() - c0);
    mda_DeleteModel(0, model);
  }
  if (cpu) *cpu = best_cpu;
  return best;
}

}  // namespace

int main(int argc, char **argv)
{
  zvheap_UseLargePages();   /* as the programs do */
  /* --write PATH N: only the version-12 drawing, for the benchmark script. */
  if (argc == 4 && strcmp(argv[1], "--write") == 0) return dxfin_WriteDrawing(argv[2], atol(argv[3]), 12);
  long n = argc > 1 && atol(argv[1]) > 0 ? atol(argv[1]) : 1000000;
  const char *given = getenv("BENCH_DXFIN_FILE");
  const char *tmp = getenv("TMPDIR");
  const std::string tmpdir = tmp && *tmp ? tmp : "/tmp";
  std::string path = given ? given : tmpdir + "/bench_dxfin_" + std::to_string(getpid()) + ".dxf";
  struct stat sb;
  if (!given) {
    pid_t child = fork();
    if (child == 0) _exit(dxfin_WriteDrawing(path, n, 12));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "bench_dxfin: the drawing could not be written\n");
      return 2;
    }
  }
  if (stat(path.c_str(), &sb) != 0) {
    fprintf(stderr, "bench_dxfin: no file %s\n", path.c_str());
    return 2;
  }
  double mb = (double)sb.st_size / 1e6;

  double tok = 1e9, tok_cpu = 1e9, rd = 1e9, rd_cpu = 1e9;
  long groups = 0, items = 0;
  /* The plain read is the floor the script sets the load beside: a few
  ** hundredths of a second, which one run measures in the clock's steps
  ** and the load moves by its whole size.  It is read again until the
  ** reads have taken BENCH_FLOOR_CPU seconds of CPU (default 1), and its
  ** figures are the means. */
  const char *least_env = getenv("BENCH_FLOOR_CPU");
  const double least = least_env ? atof(least_env) : 1.0;
  long reads = 0;
  rd = rd_cpu = 0;
  do {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = CpuSeconds();
    if (ReadOnly(path) != (long long)sb.st_size) {
      fprintf(stderr, "bench_dxfin: %s not read whole\n", path.c_str());
      return 2;
    }
    rd += Seconds(t0);
    rd_cpu += CpuSeconds() - c0;
    reads++;
  } while (rd_cpu < least);
  rd /= (double)reads;
  rd_cpu /= (double)reads;
  for (int k = 0; k < 3; k++) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = CpuSeconds();
    items = Tokenize(path, &groups);
    tok = std::min(tok, Seconds(t0));
    tok_cpu = std::min(tok_cpu, CpuSeconds() - c0);
  }

  msg_Init();
  dxf_RegisterReaderSet(0);
  dxf_RegisterWriterSet(0);
  txl_RegisterDrawingDbSets(0);
  mda_Init(0);
  txl_InitDrawingDdf(0);
  txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
  MSG_ID st = 0, st_mem = 0;
  double load_cpu = 0;
  double load = Load(path, 0, &st, &load_cpu);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  dxf_ReadStats stats = dxf_LastReadStats;
  long entities = g_entities, members = g_members, tables = g_tables, blocks = g_blocks;
  double mem = Load(path, MDA_CREATE_IN_MEMORY, &st_mem);
  printf("bench_dxfin: %ld entities written (%ld groups 0, %ld groups), %.1f MB, status %#x\n",
         given ? 0 : n, items, groups, mb, (unsigned)st);
  printf("  plain read          %.3f s  %7.1f MB/s  (mean of %ld reads)\n", rd, mb / rd, reads);
  printf("  minimal tokenizer   %.3f s  %7.1f MB/s\n", tok, mb / tok);
  printf("  load through hook   %.3f s  %7.1f MB/s  %.2f M entities/s  %.2f M items/s  (%.2f x the tokenizer)\n",
         load, mb / load, (double)entities / load / 1e6, (double)items / load / 1e6, load / tok);
  printf("  CPU seconds         read %.6f s  tokenizer %.3f s  load %.3f s  (%.2f x the read, %.2f x the tokenizer)\n",
         rd_cpu, tok_cpu, load_cpu, load_cpu / rd_cpu, load_cpu / tok_cpu);
  printf("  the same in memory  %.3f s  %7.1f MB/s  status %#x (no block-file cache)\n", mem, mb / mem,
         (unsigned)st_mem);
  printf("  records %d: %ld entities, %ld block members, vertices and attributes, %ld blocks, %ld tables\n",
         stats.records, entities, members, blocks, tables);
  printf("  lines %d, items skipped %d, peak memory %.1f MB (%.2f x the file)\n", stats.lines,
         stats.skipped, (double)ru.ru_maxrss / 1024.0, (double)ru.ru_maxrss * 1024.0 / (double)sb.st_size);
  if (given) {
  } else if (getenv("BENCH_DXFIN_KEEP")) {
    printf("  file kept: %s\n", path.c_str());
  } else {
    unlink(path.c_str());
  }
  if (!given) {
    /* The version-13 file of as many entities. */
    std::string path13 = tmpdir + "/bench_dxfin13_" + std::to_string(getpid()) + ".dxf";
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      _exit(dxfin_WriteDrawing(path13, n, 13));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || stat(path13.c_str(), &sb) != 0) {
      fprintf(stderr, "bench_dxfin: the version-13 drawing could not be written\n");
      return 2;
    }
    double mb13 = (double)sb.st_size / 1e6;
    tok = 1e9;
    for (int k = 0; k < 3; k++) {
      auto t0 = std::chrono::steady_clock::now();
      items = Tokenize(path13, &groups);
      tok = std::min(tok, Seconds(t0));
    }
    MSG_ID st13 = 0;
    double load13 = Load(path13, 0, &st13);
    dxf_ReadStats s13 = dxf_LastReadStats;
    double mem13 = Load(path13, MDA_CREATE_IN_MEMORY, &st13);
    printf("bench_dxfin: version 13, %ld entities (ELLIPSE, SPLINE, MTEXT among them), %.1f MB, status %#x\n", n,
           mb13, (unsigned)st13);
    printf("  minimal tokenizer   %.3f s  %7.1f MB/s\n", tok, mb13 / tok);
    printf("  load through hook   %.3f s  %7.1f MB/s  %.2f M entities/s  (%.2f x the tokenizer)\n", load13,
           mb13 / load13, (double)g_entities / load13 / 1e6, load13 / tok);
    printf("  the same in memory  %.3f s  %7.1f MB/s\n", mem13, mb13 / mem13);
    printf("  records %d, items skipped %d\n", s13.records, s13.skipped);
    if (getenv("BENCH_DXFIN_KEEP")) printf("  file kept: %s\n", path13.c_str());
    else unlink(path13.c_str());
    st = st ? st : st13;
  }
  msg_Shutdown();
  return st ? 1 : 0;
}

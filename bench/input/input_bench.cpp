// The whole input translation, in process: the drawing bench_dxfin loads
// (N = 1,000,000 entities unless given as the first argument; LINE, CIRCLE,
// ARC, TEXT, POLYLINE with eight vertices and INSERT of a block in turn,
// on 20 layers, written as version 12 by the project's DXF writer in a
// child process) goes through txli_TranslateDrawing into a scratch model
// store: load, record lists, entity walk, element handlers, filing.
// Prints MB/s, entities/s and the peak memory against the file
// (BENCH_INPUT_FILE names a file to translate instead).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../dxfin/dxfin_drawing.h"
#include "input_setup.h"
#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}


}  // namespace

int main(int argc, char **argv)
{
  long n = argc > 1 && atol(argv[1]) > 0 ? atol(argv[1]) : 1000000;
  char root_tmpl[] = "/tmp/bench_input_XXXXXX";
  if (!mkdtemp(root_tmpl)) return 2;
  const std::string root = root_tmpl;
  const char *given = getenv("BENCH_INPUT_FILE");
  std::string path = given ? given : root + "/in.dxf";
  if (!given) {
    pid_t child = fork();
    if (child == 0) _exit(dxfin_WriteDrawing(path, n, 12));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "bench_input: the drawing could not be written\n");
      return 2;
    }
  }
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0) {
    fprintf(stderr, "bench_input: no file %s\n", path.c_str());
    return 2;
  }
  const double mb = (double)sb.st_size / 1e6;

  if (bench_StartInputRun(root, path) != 0) return 2;
  MSG_ID st = 0;

  auto t0 = std::chrono::steady_clock::now();
  txli_TranslateDrawing(&st);
  const double secs = Seconds(t0);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  const dxf_ReadStats stats = dxf_LastReadStats;
  long models = 0, bytes = 0;
  for (auto &f : std::filesystem::directory_iterator(root + "/store/A/GRP/USER")) {
    models++;
    bytes += (long)f.file_size();
  }
  printf("bench_input: %ld entities written, %.1f MB, status %#x, %d failed drawings\n",
         given ? 0 : n, mb, (unsigned)st, (int)txl_FailedEntries);
  printf("  translation       %.3f s  %7.1f MB/s  %.2f M entities/s  (%d records read)\n", secs,
         mb / secs, (double)(given ? stats.records : n) / secs / 1e6, stats.records);
  printf("  filed             %ld models, %.1f MB\n", models, (double)bytes / 1e6);
  printf("  peak memory       %.1f MB (%.2f x the file)\n", (double)ru.ru_maxrss / 1024.0,
         (double)ru.ru_maxrss * 1024.0 / (double)sb.st_size);
  ZV_buend(1, 1);
  msg_DiscardPending();
  std::filesystem::remove_all(root);
  return 0;
}

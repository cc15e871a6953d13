// Opening a DWG file: bench_dwglib's drawing of N entities (N = 1,000,000
// unless given as the first argument; lines, circles, arcs and texts in
// equal parts on ten layers) saved by the drawing-file library at version
// code 4 (release 11/12) and at code 5 (release 13), as bench_dwgout saves
// it, then opened through dwg_OpenDrawing into a drawing slot.  The
// reference, timed in the same run: a plain read of the same file through
// the library's page cache (dwg_FileRead, 4096-byte pages), the floor of
// any open.  A child process writes the files, and each file is opened in
// a child of its own, so each peak memory reported is that open's alone.
// Prints, per file, the best of three: open and read times, their ratio,
// MB/s, entities/s and the peak memory against the file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/dwglib/dwglib_drawing.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

bool Start()
{
  return dwg_Init(16, 4096, 16384, 0, 0, nullptr, nullptr, 0) && dwg_InitDwgReaders();
}

// The child that builds the drawing and saves it at both codes.
int WriteFiles(int64_t n, const std::string &r12, const std::string &r13)
{
  if (!Start()) return 1;
  dwg_Slot slot = dwg_NewDrawing();
  dwg_Handle layers[10];
  DwglibLayers(slot, layers);
  {
    std::vector<DwglibEntity> in = DwglibMake(slot, n, layers);
    dwg_RecordList *model_space = dwg_Context(slot)->model_space;
    for (const DwglibEntity &e : in)
      if (!dwg_AddEntity(slot, model_space, &e.h, &e.d)) return 1;
  }
  if (!dwg_SaveDrawing(slot, r12.c_str(), 0, 4, 0, 6, 1, 1)) return 1;
  if (!dwg_SaveDrawing(slot, r13.c_str(), 0, 5, 0, 6, 1, 1)) return 1;
  dwg_CloseDrawing(slot);
  dwg_Term();
  return 0;
}

// The reference: every byte of the file through the page cache.
double ReadAll(const std::string &path, long *bytes)
{
  static char page[4096];
  auto t0 = std::chrono::steady_clock::now();
  dwg_FileEntry *f = dwg_FileOpen(path.c_str(), "r");
  long total = 0;
  while (f && !f->eof) {
    int32_t before = dwg_FileTell(f);
    dwg_FileRead(page, 1, sizeof page, f);
    total += dwg_FileTell(f) - before;
  }
  if (f) dwg_FileClose(f);
  *bytes = total;
  return Seconds(t0);
}

// The child that opens one file: the lines it prints, 0 or 1.
int OpenFile(const char *label, const std::string &path, int64_t n)
{
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0 || !Start()) return 1;
  double mb = (double)sb.st_size / 1e6;
  double read = 1e9, open = 1e9;
  long bytes = 0;
  uint32_t entities = 0;
  for (int k = 0; k < 3; k++) read = std::min(read, ReadAll(path, &bytes));
  for (int k = 0; k < 3; k++) {
    auto t0 = std::chrono::steady_clock::now();
    dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
    double t = Seconds(t0);
    if (!s) {
      printf("%s: %.1f MB, the open failed: error %d at offset %lld\n", label, mb, dwg_ErrorCode,
             (long long)dwg_ErrorOffset);
      return 1;
    }
    open = std::min(open, t);
    entities = dwg_ListCount(dwg_Context(s)->model_space);
    dwg_CloseDrawing(s);
  }
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  double peak = (double)ru.ru_maxrss * 1024.0;
  printf("%s: %.1f MB, %u model-space entities of %lld, %ld bytes read\n", label, mb, entities, (long long)n, bytes);
  printf("  read (page cache)  %.3f s  %8.1f MB/s\n", read, mb / read);
  printf("  dwg_OpenDrawing    %.3f s  %8.1f MB/s  %.2f M entities/s  (%.2f x the read)\n", open, mb / open,
         (double)entities / open / 1e6, open / read);
  printf("  peak memory        %.1f MB (%.2f x the file)\n", peak / 1e6, peak / (double)sb.st_size);
  dwg_Term();
  return entities == (uint32_t)n ? 0 : 1;
}

int Child(int (*run)(const char *, const std::string &, int64_t), const char *label, const std::string &path,
          int64_t n)
{
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    int rc = run(label, path, n);
    fflush(stdout);
    _exit(rc);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char **argv)
{
  int64_t n = argc > 1 && atoll(argv[1]) > 0 ? atoll(argv[1]) : 1000000;
  std::string stem = "/tmp/bench_dwgin_" + std::to_string(getpid());
  std::string r12 = stem + ".dwg", r13 = stem + "_13.dwg";
  fflush(stdout);
  pid_t writer = fork();
  if (writer == 0) _exit(WriteFiles(n, r12, r13));
  int status = 0;
  waitpid(writer, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "bench_dwgin: the drawing could not be saved\n");
    unlink(r12.c_str());
    unlink(r13.c_str());
    return 2;
  }
  printf("bench_dwgin: %lld entities (lines, circles, arcs, texts on ten layers)\n", (long long)n);
  int rc = Child(OpenFile, "release 11/12 (code 4)", r12, n);
  rc |= Child(OpenFile, "release 13 (code 5)", r13, n);
  unlink(r12.c_str());
  unlink(r13.c_str());
  return rc ? 1 : 0;
}

// The NDF reader on a generated NDF file of N element records (N =
// 1,000,000 unless given as the first argument): lines, circles, arcs,
// points, texts and short linear splines, each with its attribute line, in
// one view, a tenth of them on a layer.  The file is read into a new model
// by the reader (ndf_ReadNeutralFile, every record made through the store,
// layer sets included); the file has no END, so the reader files nothing
// and the model stays open, to be filed apart (ZV_bufile, timed apart: that
// is the store's save).  Reference in the same run: the same file read
// line by line with fgets.  Prints MB/s and peak memory (the process's
// high-water mark over the read, the model made in memory included).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_ndf_clock.h"
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/reader/ndf_reader.h"
#include "platform/zvacc1/zvacc1.h"

namespace {

void WriteNdf(const std::string &path, long n) {
  FILE *f = fopen(path.c_str(), "w");
  if (!f) exit(2);
  fputs("ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  BENCH\nFILENAME  BENCH\nZVFILENAMEBENCH\n"
        "UNIT                1.000000E+00\n"
        "VIEW          0 A     2    0\n", f);
  const char *row = "            1.00000000000000E+00   0.00000000000000E+00   0.00000000000000E+00\n";
  for (int i = 0; i < 4; i++) fputs(row, f);
  fputs("            0.00000000000000E+00   0.00000000000000E+00   0.00000000000000E+00\n"
        "            1.00000000000000E+00   0.00000000000000E+00   1.00000000000000E+00\n"
        "            0.00000000000000E+00   0.00000000000000E+00   0.00000000000000E+00   0.00000000000000E+00\n", f);
  for (long i = 0; i < n; i++) {
    double x = (double)(i % 1000), y = (double)(i / 1000 % 1000);
    long layer = i % 10 == 3 ? 4 : 0, colour = i % 7 + 1;
    switch (i % 10) {
      case 0: case 1: case 2: case 3:
        fprintf(f, "LINE      %22.6E %22.6E %22.6E %22.6E\n", x, y, x + 0.5, y + 0.25);
        break;
      case 4:
        fprintf(f, "CIRCLE    %22.6E %22.6E %22.6E\n", x, y, 0.5);
        break;
      case 5:
        fprintf(f, "ARC       %22.6E %22.6E\n          %22.6E %22.6E\n          %22.6E %22.6E\n", x, y, x + 0.5,
                y, x, y + 0.5);
        break;
      case 6:
        fprintf(f, "POINT     %22.6E %22.6E\n", x, y);
        break;
      case 7: case 8:
        fprintf(f, "TEXT      %22.6E %22.6E %22.6E %22.6E\n"
                   "              9    9    1    2    0    1    1 DSSD\n"
                   "          %22.6E %22.6E %22.6E %22.6E\n"
                   "          PART-%04ld\n",
                x, y, 0.0, 5.0, 3.5, 3.0, 3.5, 0.0, i % 10000);
        break;
      default:
        fprintf(f, "LIN_SPLINE    4\n");
        for (int j = 0; j < 4; j++) fprintf(f, "          %22.6E %22.6E\n", x + j, y + 0.1 * j);
        break;
    }
    fprintf(f, "          %5ld%5ld    1    1    1    0\n", colour, layer);
  }
  fputs("ENDVIEW       0 A\n"
        "            0.00000000000000E+00   0.00000000000000E+00   0.00000000000000E+00   0.00000000000000E+00\n", f);
  if (fclose(f) != 0) exit(2);
}

double LinesOnly(const std::string &path, long *lines) {
  double t = Now();
  FILE *f = fopen(path.c_str(), "r");
  char buf[256];
  *lines = 0;
  while (f && fgets(buf, sizeof buf, f)) ++*lines;
  if (f) fclose(f);
  return Now() - t;
}

}  // namespace

int main(int argc, char **argv) {
  long n = argc > 1 ? atol(argv[1]) : 1000000;
  char tmpl[] = "/tmp/bench_ndf_read_XXXXXX";
  if (n < 10 || !mkdtemp(tmpl)) return 2;
  std::string dir = tmpl;
  if (system(("mkdir -p '" + dir + "/store/A/PROJ/DEMO' '" + dir + "/journal'").c_str()) != 0) return 2;
  std::string ndf = dir + "/bench.ndf";
  WriteNdf(ndf, n);
  struct stat st;
  stat(ndf.c_str(), &st);
  double mb = (double)st.st_size / 1e6;
  setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
  setenv("KAVRO_MAX_ELEMENTS", std::to_string(2 * n + 100).c_str(), 1);
  if (chdir(dir.c_str()) != 0) return 2;
  ndf_NoLogPauseMs = 0;
  if (!freopen("run.out", "w", stdout)) return 2;
  ndf_InitMessageCatalogue();

  IUE_batch_init();
  const int32_t req[3] = {31, 0, 1};
  int32_t reply[2] = {0, 0};
  if (ZV_bubegn(0, req, reply, 1) != 0) return 3;
  ndf_InitTranslationSettings(1);
  ndf_FillUnsetTables(1);
  ndf_Settings.layer_transfer = 1;
  ndf_Settings.attribute_transfer = 1;
  ndf_Settings.overwrite = 1;
  ndf_Run.list = tmpfile();
  fputs("A PROJ DEMO   BENCH               \n", ndf_Run.list);
  ndf_Ndf.name = "bench.ndf";
  ndf_Ndf.fp = fopen(ndf.c_str(), "r");
  ndf_Ndf.line = 0;
  if (!ndf_Run.list || !ndf_Ndf.fp) return 2;

  long rss0 = StatusKb("VmRSS");
  ResetPeak();
  double t = Now();
  ndf_ReadNeutralFile();
  double read = Now() - t;
  long peak = StatusKb("VmHWM");
  fclose(ndf_Ndf.fp);
  ndf_Ndf.fp = nullptr;

  t = Now();
  int16_t filed = ZV_bufile(4, 2, "PROJ", "DEMO", "BENCH", 1);
  double save = Now() - t;
  struct stat ms;
  double model_mb = stat((dir + "/store/A/PROJ/DEMO/BENCH.kvm").c_str(), &ms) == 0 ? ms.st_size / 1e6 : 0;
  long lines = 0;
  double io = LinesOnly(ndf, &lines);
  ZV_buend(1, 999);

  FILE *tty = fdopen(dup(2), "w");
  fprintf(tty, "bench_ndf_read: %ld element records, %ld lines, NDF file %.1f MB\n", n, lines, mb);
  fprintf(tty, "  NDF reader (ndf_ReadNeutralFile): %7.3f s   %.1f MB/s, %.0f k records/s\n", read, mb / read,
          n / read / 1e3);
  fprintf(tty, "  reference, lines only (fgets):    %7.3f s   %.1f MB/s\n", io, mb / io);
  fprintf(tty, "  filing apart (ZV_bufile):         %7.3f s   model file %.1f MB%s\n", save, model_mb,
          filed ? "  (FAILED)" : "");
  fprintf(tty, "  peak memory over the read:        %.0f MB (%.0f MB before), %.2f x the NDF file\n",
          peak / 1024.0, rss0 / 1024.0, peak / 1024.0 / mb);
  fclose(tty);
  std::string rm = "rm -rf '" + dir + "'";
  if (system(rm.c_str()) != 0) return 2;
  return filed != 0;
}

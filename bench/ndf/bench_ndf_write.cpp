// The NDF writer on a generated model of N elements (N = 1,000,000 unless
// given as the first argument): lines, arcs, splines, texts and dimensions
// in two details and two views, with layer and attribute transfer on.  The
// model is written in the store's text format and opened for reading
// (timed apart: that is the store's load), then every detail and view is
// written to an NDF file by the writer (ndf_WriteViews).  Two references
// in the same run: the store walk alone (ZV_bunext and ZV_buget of every
// element, as the writer reads them) and the output alone (the very bytes
// written again line by line with fputs).  Prints MB/s and peak memory
// (the process's high-water mark over the write, with the model loaded).
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_ndf_clock.h"
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/writer/ndf_write_int.h"
#include "platform/zvacc1/zvacc1.h"

namespace {

const char kAttr[] = "\"SLD \" 2 \"NP  \" 0.25 0";

void WriteModel(const std::string &path, long n) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) exit(2);
  fputs("KAVRO-MODEL 1\nDESCRIPTION \"Benchmark\"\n"
        "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
        "DETAIL 1 \"D1\"\nDETAIL 2 \"D2\"\n"
        "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n"
        "VIEW 2 \"B \" 500.0 0.0 0.5 2.0 : 2.0 0 0 0 0 2.0 0 0 0 0 1.0 0 500.0 0 0 1.0\n", f);
  /* The layer set (last element) holds a tenth of the elements. */
  std::vector<long> layered;
  for (long i = 0; i < n - 1; i++) {
    long id = i + 2;
    /* A twentieth in each detail, the rest in the views. */
    int sub = i % 20 == 0 ? -1 : i % 20 == 1 ? -2 : i % 2 ? 1 : 2;
    double x = (double)(i % 1000), y = (double)(i / 1000 % 1000);
    int colour = (int)(i % 7) + 1;
    if (i % 10 == 3) layered.push_back(id);
    switch (i % 10) {
      case 0: case 1: case 2: case 3:
        fprintf(f, "ELEMENT %ld 200 %d 1 : 3 11 0 1 %d %s %.3f %.3f %.3f %.3f\n", id, sub, colour, kAttr, x, y,
                x + 0.5, y + 0.25);
        break;
      case 4: case 5:
        fprintf(f, "ELEMENT %ld 300 %d 1 : 3 11 0 1 %d %s %.3f %.3f 0.5 0 1.5 %.3f %.3f %.3f %.3f\n", id, sub, colour,
                kAttr, x, y, x + 0.5, y, x + 0.035, y + 0.499);
        break;
      case 6:
        fprintf(f, "ELEMENT %ld 500 %d 1 : 6 14 0 0 0 0 1 %d %s 4 0 5 0 1 4 0 1.0", id, sub, colour, kAttr);
        for (int j = 0; j < 5; j++) fprintf(f, " %.3f %.3f 1.0 0 %s", x + j, y + 0.1 * j, j < 4 ? "1.0" : "0");
        fputc('\n', f);
        break;
      case 7: case 8:
        fprintf(f, "ELEMENT %ld 1400 %d 1 : 7 0 0 0 15 22 0 1 %d \"SLD \" 2 \"NP  \" 0 0 %.3f %.3f 1 9 "
                   "\"PART-%04ld\" 3.5 3.0 3.5 5.0 0 0 0 9 1 2 0 1 1 1\n",
                id, sub, colour, x, y, i % 10000);
        break;
      default:
        fprintf(f, "ELEMENT %ld 1300 %d 1 : 10 20 0 32 44 52 0 0 0 0 1 3 %s 0 0 1 0 0 -5.0 %.3f %.3f %.3f %.3f "
                   "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 %.3f %.3f 1 6 \"100.00\" 0 0 2\n",
                id, sub, kAttr, x, y, x + 100, y, x + 50, y - 8);
        break;
    }
  }
  fprintf(f, "ELEMENT %ld 1000 0 1 : 0 5 0 0 0 19 \"USER\" \"    \" 0 9 \"LAYER_004\" 0 0 0 0 0 0\n", n + 1);
  for (size_t i = 0; i < layered.size(); i += 1000) {
    fprintf(f, "SET %ld :", n + 1);
    for (size_t j = i; j < i + 1000 && j < layered.size(); j++) fprintf(f, " %ld", layered[j]);
    fputc('\n', f);
  }
  fputs("END\n", f);
  if (fclose(f) != 0) exit(2);
}

/* The store walk the writer makes, without writing: every element of
** every detail and view, read. */
long WalkOnly(void) {
  int32_t details[ZV_MAX_DETAILS], views[ZV_MAX_VIEWS], nd = 0, nv = 0;
  ZV_budrct(3, 2, &nd, details, 1);
  ZV_budrct(1, 2, &nv, views, 1);
  std::vector<int32_t> subs(details, details + nd);
  subs.insert(subs.end(), views, views + nv);
  std::vector<int32_t> words(ZV_MAX_ELEMENT_WORDS);
  long count = 0;
  for (int32_t s : subs) {
    int32_t sub = s, out = 0, cur = 1, next = 0, itype = 0;
    ZV_bucds(1, 2, 1, &sub, &out, 1);
    while (ZV_bunext(1, 2, cur, &next, 1) == 0 && next) {
      cur = next;
      if (ZV_buget(2, 2, cur, &itype, words.data(), 1) == 0) count++;
    }
  }
  return count;
}

/* The same bytes again, line by line. */
double OutputOnly(const std::string &from, const std::string &to) {
  FILE *in = fopen(from.c_str(), "rb");
  std::string text;
  char buf[1 << 16];
  size_t n;
  while (in && (n = fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  if (in) fclose(in);
  std::vector<std::string> lines;
  for (size_t p = 0, e; p < text.size(); p = e + 1) {
    e = text.find('\n', p);
    lines.push_back(text.substr(p, e - p + 1));
  }
  double t = Now();
  FILE *out = fopen(to.c_str(), "wb");
  for (const std::string &l : lines) fputs(l.c_str(), out);
  fclose(out);
  return Now() - t;
}

}  // namespace

int main(int argc, char **argv) {
  long n = argc > 1 ? atol(argv[1]) : 1000000;
  char tmpl[] = "/tmp/bench_ndf_write_XXXXXX";
  if (n < 10 || !mkdtemp(tmpl)) return 2;
  std::string dir = tmpl;
  std::string models = dir + "/store/A/PROJ/DEMO";
  if (system(("mkdir -p '" + models + "' '" + dir + "/journal'").c_str()) != 0) return 2;
  WriteModel(models + "/BENCH.kvm", n);
  struct stat st;
  stat((models + "/BENCH.kvm").c_str(), &st);
  double model_mb = (double)st.st_size / 1e6;
  setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
  setenv("KAVRO_MAX_ELEMENTS", std::to_string(n + 100).c_str(), 1);
  if (chdir(dir.c_str()) != 0) return 2;
  ndf_NoLogPauseMs = 0;
  if (!freopen("run.out", "w", stdout)) return 2;
  ndf_InitMessageCatalogue();

  IUE_batch_init();
  const int32_t req[3] = {31, 0, 1};
  int32_t reply[2] = {0, 0};
  if (ZV_bubegn(0, req, reply, 1) != 0 || ZV_budriv(1, 2, "A", 1) != 0) return 3;
  long rss0 = StatusKb("VmRSS");
  double t = Now();
  if (ZV_buopen(2, 2, "PROJ", "DEMO", "BENCH", 1) != 0) return 3;
  double load = Now() - t;
  long rss_model = StatusKb("VmRSS");

  ndf_InitTranslationSettings(2);
  ndf_FillUnsetTables(2);
  ndf_Settings.layer_transfer = 1;
  ndf_Settings.attribute_transfer = 1;
  ndf_Run.journal = dir + "/journal/";
  std::string ndf = dir + "/bench.ndf";
  ndf_Ndf.fp = fopen(ndf.c_str(), "wb");
  ndf_Ndf.writing = 0;
  ndf__ResetWriter();
  ndf_Writer.unit = 1.0;
  ResetPeak();
  t = Now();
  int r = ndf_WriteViews();
  fflush(ndf_Ndf.fp);
  double write = Now() - t;
  long peak = StatusKb("VmHWM");
  fclose(ndf_Ndf.fp);
  ndf_Ndf.fp = nullptr;
  stat(ndf.c_str(), &st);
  double mb = (double)st.st_size / 1e6;

  t = Now();
  long walked = WalkOnly();
  double walk = Now() - t;
  double io = OutputOnly(ndf, dir + "/again.ndf");
  ZV_buend(1, 999);

  FILE *tty = fdopen(dup(2), "w");
  fprintf(tty, "bench_ndf_write: %ld elements (%ld walked), model file %.1f MB\n", n, walked, model_mb);
  fprintf(tty, "  store load (ZV_buopen):        %7.3f s   model in memory %.0f MB\n", load,
          (rss_model - rss0) / 1024.0);
  fprintf(tty, "  NDF writer (ndf_WriteViews):   %7.3f s   %.1f MB written, %.1f MB/s, %.0f k elements/s%s\n",
          write, mb, mb / write, n / write / 1e3, r ? "  (FAILED)" : "");
  fprintf(tty, "  reference, store walk only:    %7.3f s\n", walk);
  fprintf(tty, "  reference, same bytes (fputs): %7.3f s   %.1f MB/s\n", io, mb / io);
  fprintf(tty, "  writer / (walk + output):      %7.2f\n", write / (walk + io));
  fprintf(tty, "  peak memory over the write:    %.0f MB (model loaded), %.2f x the NDF file\n", peak / 1024.0,
          peak / 1024.0 / mb);
  fclose(tty);
  std::string rm = "rm -rf '" + dir + "'";
  if (system(rm.c_str()) != 0) return 2;
  return r;
}

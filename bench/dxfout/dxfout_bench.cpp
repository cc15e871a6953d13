// Output direction throughput: a generated model of N basic elements
// (lines, circles, points in turn; N = 1,000,000 unless given as the first
// argument) in a temporary store, translated to one DXF file by the whole
// translator run in process, as zvdwg runs it.  Prints elements/s and MB/s
// of the written file.  The model is written in the store's text format,
// which the model-access layer loads like any stored model.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/zvacc1/zvacc1.h"
#include "translator/run/txl_run.h"

static void WriteText(const std::string &path, const std::string &text)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(2);
  }
}

static void WriteModel(const std::string &path, long n)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(2);
  }
  fputs("KAVRO-MODEL 1\nDESCRIPTION \"Benchmark\"\n"
        "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
        "EXTENTS 0 0 1000 1000\n"
        "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n", f);
  for (long i = 0; i < n; i++) {
    double x = (double)(i % 1000), y = (double)(i / 1000 % 1000);
    long id = i + 2;
    switch (i % 3) {
      case 0:
        fprintf(f, "ELEMENT %ld 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0 0 %g %g %g %g\n", id, x, y, x + 0.5, y + 0.5);
        break;
      case 1:
        fprintf(f, "ELEMENT %ld 300 1 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0 %g %g 0.25 0 6.28318548 %g %g %g %g\n", id, x, y,
                x + 0.25, y, x + 0.25, y);
        break;
      default:
        fprintf(f, "ELEMENT %ld 100 1 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0 0 %g %g\n", id, x, y);
        break;
    }
  }
  fputs("END\n", f);
  if (fclose(f) != 0) exit(2);
}

int main(int argc, char **argv)
{
  long n = argc > 1 ? atol(argv[1]) : 1000000;
  char tmpl[] = "/tmp/bench_dxfout_XXXXXX";
  if (n < 1 || !mkdtemp(tmpl)) return 2;
  std::string dir = tmpl;
  std::string models = dir + "/store/A/PROJ/DEMO";
  std::string mk = "mkdir -p '" + models + "'";
  if (system(mk.c_str()) != 0) return 2;
  WriteModel(models + "/BENCH.kvm", n);
  WriteText(dir + "/list.txt",
            "config_file:\n  config_file_name = \"cfg.txt\";\n"
            "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
            "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"BENCH\", \"bench.dxf\"};\n");
  WriteText(dir + "/cfg.txt", "output:\n  points = \"YES\";\n  file_version = \"12\";\n");
  if (chdir(dir.c_str()) != 0) return 2;
  setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
  // The default element limit of a space is below the model's size.
  setenv("KAVRO_MAX_ELEMENTS", std::to_string(n + 100).c_str(), 1);
  if (!freopen("run.out", "w", stdout)) return 2;

  static char arg0[] = "bench_dxfout", arg1[] = "list.txt";
  static char *args[] = {arg0, arg1, nullptr};
  IUE_batch_init();
  ACCARG.argc = 2;
  ACCARG.argv = args;
  IUE_set_parm(arg0);
  auto t0 = std::chrono::steady_clock::now();
  MSG_ID status = txl_RunTranslator();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  struct stat st = {};
  stat((dir + "/zelvar/dxf/bench.dxf").c_str(), &st);
  fprintf(stderr, "bench_dxfout: %ld elements, status %d, %.3f s, %.0f elements/s, %.1f MB written, %.1f MB/s (%s)\n", n,
          (int)status, s, n / s, st.st_size / 1e6, st.st_size / 1e6 / s, dir.c_str());
  return status == 0 && st.st_size > 0 ? 0 : 1;
}

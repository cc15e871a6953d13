// The generated model of bench_dxfout, shared with bench_dwgxout: N
// elements (lines, circles, arcs and points in equal parts) written into a
// store in the store's text format with a drawing list and configuration,
// the timing of both benches, and the translator run in process on a
// drawing list as zvdwg runs it.
#ifndef ZV_BENCH_DXFOUT_DXFOUT_MODEL_H
#define ZV_BENCH_DXFOUT_DXFOUT_MODEL_H

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zvacc1/zvacc1.h"
#include "driver/txl_driver.h"

namespace benchout {

// ---- the generated model ------------------------------------------------

enum Kind { LINE, CIRCLE, ARC, POINT };

// The coordinates of element i: a 1000 x 1000 grid with fractions that
// need every digit a single-precision real has.
inline float X(long i) { return (float)(i % 1000) * 1.37f + 0.123f; }
inline float Y(long i) { return (float)(i / 1000 % 1000) * 0.91f + 0.0456f; }
inline const float kRadius = 0.3125f, kArcStart = 0.5f, kArcEnd = 2.0f, kFull = 6.28318548f;

// A real in the store's form: exact for the float, with a '.' or an
// exponent so that it reads back as a real.
inline void PutReal(FILE *f, float v)
{
  char t[32];
  snprintf(t, sizeof t, "%.9g", (double)v);
  if (!strpbrk(t, ".e")) strcat(t, ".0");
  fputc(' ', f);
  fputs(t, f);
}

inline void WriteText(const std::string &path, const std::string &text)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(2);
  }
}

inline void WriteModel(const std::string &path, long n)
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
    float x = X(i), y = Y(i);
    long id = i + 2;
    switch (i % 4) {
      case LINE:
        fprintf(f, "ELEMENT %ld 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0 0", id);
        for (float v : {x, y, x + 0.5f, y + 0.25f}) PutReal(f, v);
        break;
      case CIRCLE:
      case ARC: {
        float s = i % 4 == ARC ? kArcStart : 0.0f, e = i % 4 == ARC ? kArcEnd : kFull;
        fprintf(f, "ELEMENT %ld 300 1 1 : 3 11 0 1 4 \"SLD \" 2 \"NP  \" 0 0", id);
        for (float v : {x, y, kRadius, s, e, x + kRadius * std::cos(s), y + kRadius * std::sin(s),
                        x + kRadius * std::cos(e), y + kRadius * std::sin(e)})
          PutReal(f, v);
        break;
      }
      default:
        fprintf(f, "ELEMENT %ld 100 1 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0 0", id);
        PutReal(f, x);
        PutReal(f, y);
        break;
    }
    fputc('\n', f);
  }
  fputs("END\n", f);
  if (fclose(f) != 0) exit(2);
}

// The store, the drawing list and the configuration in dir.
inline void WriteStore(const std::string &dir, long n)
{
  std::string models = dir + "/store/A/PROJ/DEMO";
  std::string mk = "mkdir -p '" + models + "'";
  if (system(mk.c_str()) != 0) exit(2);
  WriteModel(models + "/BENCH.kvm", n);
  WriteText(dir + "/list.txt",
            "config_file:\n  config_file_name = \"cfg.txt\";\n"
            "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
            "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"BENCH\", \"bench.dxf\"};\n");
  WriteText(dir + "/cfg.txt", "output:\n  points = \"YES\";\n  file_version = \"12\";\n");
}

// ---- timing -------------------------------------------------------------

struct Time {
  double wall, cpu;
};

inline double CpuSeconds()
{
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + (double)ru.ru_stime.tv_sec +
         ru.ru_stime.tv_usec / 1e6;
}

template <class F> inline Time Timed(F f)
{
  auto t0 = std::chrono::steady_clock::now();
  double c0 = CpuSeconds();
  f();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
          CpuSeconds() - c0};
}

// ---- the translation ------------------------------------------------------

// The translator on the drawing list in the current folder.
inline MSG_ID Translate(const char *list = "list.txt")
{
  static char arg0[] = "bench_out", arg1[256];
  snprintf(arg1, sizeof arg1, "%s", list);
  static char *args[] = {arg0, arg1, nullptr};
  IUE_batch_init();
  ACCARG.argc = 2;
  ACCARG.argv = args;
  IUE_set_parm(arg0);
  return txl_RunTranslator();
}

/* The scratch folder of the in-process run (model, list, outputs: some
** 500 MB at the default size) goes when the process ends, however it ends
** short of a kill; ZV_BENCH_KEEP=1 keeps it for a look. */
inline char g_scratch[4096];

/* A mkdtemp template for a scratch folder NAME_XXXXXX in $TMPDIR, else
** /tmp, as the programs put their temporaries. */
inline std::string ScratchTemplate(const char *name)
{
  const char *tmp = getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "_XXXXXX";
}

inline void RemoveScratch(void)
{
  const char *keep = getenv("ZV_BENCH_KEEP");
  if (keep && *keep == '1') {
    fprintf(stderr, "scratch kept in %s\n", g_scratch);
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(g_scratch, ec);
  if (ec) fprintf(stderr, "could not remove %s: %s\n", g_scratch, ec.message().c_str());
}

inline double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace benchout

#endif

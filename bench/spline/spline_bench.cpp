// SPLINE entities through the input direction, in process.  A drawing of
// N SPLINEs (10,000 unless given as the first argument; degree 3, 8 to 20
// control points on clamped uniform knots, every fourth with weights so
// that it is refitted) is written as a version-13 DXF file and translated
// by txli_TranslateDrawing into a scratch model store: splines per second
// of the whole run, and what the filed model holds of them (Kavro splines,
// point entries, words, the file's size).  Then the steps of the handler are timed one by one on
// the loaded records (conversion to a NURB curve, refit of the rational
// ones, piecewise form, and the handler whole right after them, whose
// rest is the cutting and writing of the pieces), against a plain de Boor
// evaluation of the same curves at the same number of points.  Every
// time is CPU time (user and system) of the process.  Its scratch folder
// is made in $TMPDIR (else /tmp), and the handler's own scratch folder
// inside it.  With --write FILE [N] it writes the drawing to FILE and
// stops.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../input/input_setup.h"
#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "geometry/gdx.h"
#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

namespace {

/* Every time is the process's CPU time (user and system), which the
** other work of a shared machine moves far less than wall time. */
struct Clock {
  using time_point = double;
  static double now()
  {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
  }
};

double Since(Clock::time_point a) { return Clock::now() - a; }

double Median(std::vector<double> v)
{
  std::nth_element(v.begin(), v.begin() + (long)v.size() / 2, v.end());
  return v[v.size() / 2];
}


struct Curve {
  std::vector<double> knots, x, y, w;   /* w empty: not rational */
};

/* A small deterministic generator, so every run times the same drawing. */
struct Lcg {
  uint64_t s = 0x2545F4914F6CDD1Dull;
  double Next()
  {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (double)(s >> 11) / 9007199254740992.0;
  }
};

std::vector<Curve> MakeCurves(long n)
{
  std::vector<Curve> out((size_t)n);
  Lcg r;
  for (long i = 0; i < n; i++) {
    Curve &c = out[(size_t)i];
    const int m = 8 + (int)(i % 13);
    for (int k = 0; k < 4; k++) c.knots.push_back(0);
    for (int k = 1; k < m - 3; k++) c.knots.push_back(k);
    for (int k = 0; k < 4; k++) c.knots.push_back(m - 3);
    double x = r.Next() * 900, y = r.Next() * 900;
    for (int k = 0; k < m; k++) {
      x += 5 + 10 * r.Next();
      y += 20 * (r.Next() - 0.5);
      c.x.push_back(x);
      c.y.push_back(y);
      if (i % 4 == 3) c.w.push_back(0.5 + r.Next());
    }
  }
  return out;
}

void WriteDrawing(const std::string &path, const std::vector<Curve> &curves)
{
  std::ofstream f(path);
  f << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1012\n  0\nENDSEC\n"
       "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n"
       "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
       "  0\nSECTION\n  2\nENTITIES\n";
  char b[64];
  auto num = [&](double v) {
    snprintf(b, sizeof b, "%.17g", v);
    return b;
  };
  for (const Curve &c : curves) {
    f << "  0\nSPLINE\n  8\n0\n 70\n" << (c.w.empty() ? 8 : 12) << "\n 71\n3\n 72\n"
      << c.knots.size() << "\n 73\n" << c.x.size() << "\n 74\n0\n 42\n0.0000001\n 43\n0.0000001\n";
    for (double k : c.knots) f << " 40\n" << num(k) << "\n";
    for (size_t i = 0; i < c.x.size(); i++) {
      f << " 10\n" << num(c.x[i]) << "\n";
      f << " 20\n" << num(c.y[i]) << "\n 30\n0.0\n";
      if (!c.w.empty()) f << " 41\n" << num(c.w[i]) << "\n";
    }
  }
  f << "  0\nENDSEC\n  0\nEOF\n";
}

/* The reference: de Boor on homogeneous points at u. */
void DeBoor(const Curve &c, double u, double out[2])
{
  const int p = 3, n = (int)c.x.size();
  int s = p;
  while (s < n - 1 && u >= c.knots[(size_t)s + 1]) s++;
  double d[4][3];
  for (int j = 0; j <= p; j++) {
    const size_t i = (size_t)(s - p + j);
    const double w = c.w.empty() ? 1.0 : c.w[i];
    d[j][0] = c.x[i] * w;
    d[j][1] = c.y[i] * w;
    d[j][2] = w;
  }
  for (int r = 1; r <= p; r++)
    for (int j = p; j >= r; j--) {
      const size_t i = (size_t)(s - p + j);
      const double den = c.knots[i + (size_t)(p - r + 1)] - c.knots[i];
      const double a = den == 0 ? 0 : (u - c.knots[i]) / den;
      for (int k = 0; k < 3; k++) d[j][k] = (1 - a) * d[j - 1][k] + a * d[j][k];
    }
  out[0] = d[p][0] / d[p][2];
  out[1] = d[p][1] / d[p][2];
}

/* What the model file holds of the Kavro splines (item type 500): the
** elements, their point entries and their words. */
struct Stored {
  long elements = 0, points = 0, words = 0;
};

Stored StoredSplines(const std::string &path)
{
  Stored s;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) {
    std::istringstream line(l);
    std::string key, ptr, itype;
    if (!(line >> key >> ptr >> itype) || key != "ELEMENT" || itype != "500") continue;
    const size_t colon = l.find(" : ");
    if (colon == std::string::npos) continue;
    /* The words after the colon: a quoted text fills a word per four
    ** characters; the point count is word k + 2, k being word 2. */
    std::vector<std::string> w;
    const std::string body = l.substr(colon + 3);
    for (size_t i = 0; i < body.size();) {
      if (body[i] == ' ') {
        i++;
        continue;
      }
      if (body[i] == '"') {
        const size_t end = body.find('"', i + 1);
        const size_t len = (end == std::string::npos ? body.size() : end) - i - 1;
        for (size_t k = 0; k < std::max<size_t>(1, (len + 3) / 4); k++) w.push_back("text");
        i = end == std::string::npos ? body.size() : end + 1;
        continue;
      }
      const size_t end = std::min(body.find(' ', i), body.size());
      w.push_back(body.substr(i, end - i));
      i = end;
    }
    s.elements++;
    s.words += (long)w.size();
    const long k = w.size() > 1 ? atol(w[1].c_str()) : 0;
    if (k >= 1 && (size_t)(k + 2) <= w.size()) s.points += atol(w[(size_t)k + 1].c_str());
  }
  return s;
}

MSG_ID Sort(MDA_PTR record, void *data)
{
  txli_SortNewRecord(record, data);
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  /* --write FILE [N]: the drawing alone, for runs of the program on it
  ** (bench/input_splines.sh). */
  if (argc > 2 && strcmp(argv[1], "--write") == 0) {
    const long n = argc > 3 && atol(argv[3]) > 0 ? atol(argv[3]) : 10000;
    WriteDrawing(argv[2], MakeCurves(n));
    return 0;
  }
  const long n = argc > 1 && atol(argv[1]) > 0 ? atol(argv[1]) : 10000;
  /* The scratch folder in $TMPDIR (else /tmp), as the program's own. */
  const char *tmp = getenv("TMPDIR");
  std::string root_tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_spline_XXXXXX";
  if (!mkdtemp(root_tmpl.data())) {
    perror(root_tmpl.c_str());
    return 2;
  }
  const std::string root = root_tmpl;
  const std::string path = root + "/in.dxf";
  const std::vector<Curve> curves = MakeCurves(n);
  WriteDrawing(path, curves);
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0) return 2;

  /* The handler's dumps of the scratch model land here. */
  std::filesystem::create_directories(root + "/tmp");
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  /* Three dumps as the handler's three (each rewritten in place by the
  ** next SPLINE at the same step), so that each file keeps about its size
  ** from one SPLINE to the next as the handler's do. */
  const std::string dump_paths[3] = {root + "/tmp/bench-dump-1.mdl", root + "/tmp/bench-dump-2.mdl",
                                     root + "/tmp/bench-dump-3.mdl"};
  if (bench_StartInputRun(root, path) != 0) return 2;
  MSG_ID st = 0;

  /* The whole run, its messages counted rather than printed. */
  fflush(stderr);
  const int saved_err = dup(2), null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, 2);
  const int32_t refused0 = msg_MessageCount(TXLI_NOT_TRANSLATED);
  auto t0 = Clock::now();
  txli_TranslateDrawing(&st);
  const double whole = Since(t0);
  const MSG_ID run_status = st;
  const int32_t refused = msg_MessageCount(TXLI_NOT_TRANSLATED) - refused0;
  const std::string filed = root + "/store/A/GRP/USER/BENCH.kvm";
  const Stored stored = StoredSplines(filed);
  const long elements = stored.elements;
  struct stat fb;
  const double model_mb = stat(filed.c_str(), &fb) == 0 ? (double)fb.st_size / 1e6 : 0.0;

  /* The steps, on the records of a second load. */
  txli__ResetDrawing();
  txli_InitTables(&st);
  txli__CreateDrawingObjects(&st);
  t0 = Clock::now();
  st = txl_LoadHookOf(&txli_D.db_options)(TXL_LOAD_QUIET, txli_D.db_model, path.c_str(), Sort);
  const double load = Since(t0);
  std::vector<MDA_PTR> splines;
  for (MDA_PTR p : txli_D.entities) {
    int family = 0, member = 0;
    if (mda_GetPtrType(p, &family, &member) == 0 && family == TXL_FAM_SPLINE) splines.push_back(p);
  }
  double identity[12];
  memset(identity, 0, sizeof identity);
  identity[0] = identity[5] = identity[10] = 1.0;
  const double tol = (double)(float)TXLI_TOL;
  const int model = txli_D.geo_model;
  /* Per kind of SPLINE: [0] plain cubics, [1] weighted ones. */
  double conv[2] = {0, 0}, fit[2] = {0, 0}, form[2] = {0, 0}, del[2] = {0, 0}, hand[2] = {0, 0};
  double dump[2] = {0, 0};
  int dump_model = model;
  /* The three saves of the scratch model the handler makes per SPLINE. */
  auto Dump = [&](int k, int which) {
    auto t = Clock::now();
    mda_SaveModel(MDA_SAVE_OVERWRITE | MDA_SAVE_IN_PLACE, dump_paths[which].c_str(), 1, &dump_model);
    dump[k] += Since(t);
  };
  long count[2] = {0, 0};
  long failed = 0, refits_failed = 0, refits_through_3 = 0;
  /* The handler runs on each SPLINE right after its steps: the rest of
  ** a plain cubic (the cutting and writing of its pieces) is the median
  ** of the handler's time less its steps' over the SPLINEs, which the
  ** spread of the file system's dumps does not move as it moves sums
  ** taken in two passes. */
  std::vector<double> rest[2];
  int32_t space = 1, element = 0;
  txli_OpenModel("STEPS               ", 1, &space, &element, &st);
  auto Handle = [&](size_t i, double steps) {
    const int k = curves[i].w.empty() ? 0 : 1;
    auto t = Clock::now();
    txli_HandleSpline(splines[i], &space, &element, &st);
    const double h = Since(t);
    hand[k] += h;
    if (steps >= 0) rest[k].push_back(h - steps);   /* -1: a step failed */
  };
  for (size_t i = 0; i < splines.size(); i++) {
    const int k = curves[i].w.empty() ? 0 : 1;
    count[k]++;
    const double before = conv[k] + fit[k] + form[k] + del[k] + dump[k];
    MDA_PTR nurb = 0, step = 0, cubic = 0, pieces = 0;
    auto t = Clock::now();
    if (txli_ConvertToGeometry(0, splines[i], identity, model, &nurb) || !nurb) {
      failed++;
      Handle(i, -1);
      continue;
    }
    conv[k] += Since(t);
    Dump(k, 0);
    t = Clock::now();
    cubic = nurb;
    if (k) {
      /* As the handler: through degree 4, else straight to 3. */
      if (gdx_FitNurbCurve(GDX_FIT_STORE, nurb, model, tol, 4, 10, &step) ||
          gdx_FitNurbCurve(GDX_FIT_STORE, step, model, tol, 3, 10, &cubic)) {
        refits_through_3++;
        cubic = MDA_NULL_PTR;
        if (gdx_FitNurbCurve(GDX_FIT_STORE, nurb, model, tol, 3, 10, &cubic)) {
          fit[k] += Since(t);
          refits_failed++;
          for (MDA_PTR p : {nurb, step})
            if (p) mda_DeleteEntity(MDA_DEL_FORCE, p);
          Handle(i, -1);
          continue;
        }
      }
    }
    fit[k] += Since(t);
    Dump(k, 1);
    t = Clock::now();
    if (gdx_ConvertNurbCurveToForm(GDX_FORM_SPLINE | GDX_FIT_STORE, cubic, model, tol, &pieces))
      failed++;
    form[k] += Since(t);
    Dump(k, 2);
    t = Clock::now();
    for (MDA_PTR p : {nurb, step, cubic == nurb ? MDA_NULL_PTR : cubic, pieces})
      if (p) mda_DeleteEntity(MDA_DEL_FORCE, p);
    del[k] += Since(t);
    Handle(i, conv[k] + fit[k] + form[k] + del[k] + dump[k] - before);
  }
  fflush(stderr);
  if (saved_err >= 0) dup2(saved_err, 2);

  /* The reference: every curve at the points its pieces carry (one per
  ** knot span and the end). */
  long points = 0;
  double sink = 0;
  t0 = Clock::now();
  for (const Curve &c : curves) {
    const size_t spans = c.knots.size() - 7;
    for (size_t k = 0; k <= spans; k++) {
      double q[2];
      DeBoor(c, c.knots[3 + k], q);
      sink += q[0] + q[1];
      points++;
    }
  }
  const double ref = Since(t0);

  /* A run that failed, filed nothing or could not be timed is no
  ** measurement. */
  bool timed = true;
  for (double t : {whole, load, ref, conv[0], conv[1], fit[1], form[0], form[1], del[0], del[1],
                   dump[0], dump[1], hand[0], hand[1]})
    timed = timed && std::isfinite(t) && t >= 0;
  const double us = 1e6;
  printf("bench_spline: %ld SPLINEs (%ld with weights), %.1f MB, %ld Kavro splines filed, "
         "%d SPLINEs not translated, status %#x\n",
         n, count[1], (double)sb.st_size / 1e6, elements, (int)refused, (unsigned)run_status);
  printf("  whole run            %.3f s  %8.0f splines/s  (load of the drawing alone %.3f s)\n",
         whole, (double)n / whole, load);
  /* The plain cubics' rest is the cutting and writing; the weighted
  ** ones' rest is lost in the refit's spread from run to run. */
  const double c0 = (double)count[0], c1 = (double)count[1];
  /* Each piece the handler cuts is one Kavro spline filed. */
  const double rest0 = rest[0].empty() ? 0.0 : Median(rest[0]);
  char rest_text[96];
  if (rest0 > 0)
    snprintf(rest_text, sizeof rest_text, "%4.1f", us * rest0);
  else
    snprintf(rest_text, sizeof rest_text, "within the spread of the dumps (none measured)");
  printf("  plain cubics     handler %7.1f us/spline: conversion %4.1f, piecewise form %4.1f, "
         "deletes %4.1f, three dumps %5.1f, the rest (cutting and writing the pieces, median "
         "per SPLINE) %s\n",
         us * hand[0] / c0, us * conv[0] / c0, us * form[0] / c0, us * del[0] / c0,
         us * dump[0] / c0, rest_text);
  printf("  pieces cut and written: %ld (%.2f a SPLINE); filed: %ld point entries (%.1f a SPLINE), "
         "%ld words (%.1f a SPLINE), model file %.2f MB\n",
         elements, (double)elements / (double)n, stored.points, (double)stored.points / (double)n,
         stored.words, (double)stored.words / (double)n, model_mb);
  printf("  weighted cubics  handler %7.1f us/spline: conversion %4.1f, refit (to 4, then 3) "
         "%7.1f, piecewise form %4.1f, deletes %4.1f, three dumps %5.1f\n",
         us * hand[1] / c1, us * conv[1] / c1, us * fit[1] / c1, us * form[1] / c1,
         us * del[1] / c1, us * dump[1] / c1);
  printf("  reference: de Boor   %.3f s  %8.0f splines/s  %5.2f us/spline (%ld points, sum %.3g)\n",
         ref, (double)n / ref, us * ref / (double)n, points, sink);
  if (failed || refits_failed || refits_through_3)
    printf("  steps: %ld weighted SPLINEs refitted straight to degree 3, %ld not refitted, "
           "%ld failed another step\n",
           refits_through_3, refits_failed, failed);
  txli__EndDrawing();
  ZV_buend(1, 1);
  msg_DiscardPending();
  std::filesystem::remove_all(root);
  if (run_status != 0 || elements == 0 || !timed) {
    fprintf(stderr, "bench_spline: the run failed (status %#x, %ld pieces filed%s)\n",
            (unsigned)run_status, elements, timed ? "" : ", a time that is not a number");
    return 1;
  }
  return 0;
}

// Output translation to DWG against the same translation to DXF.  The
// generated model of bench_dxfout (N elements: lines, circles, arcs and
// points in equal parts; N = 1,000,000 unless given) translated in process
// as zvdwg runs it (list, configuration, model load through zvacc1,
// drawing database, save) to a DWG file of release 11/12 (file_version
// 12) and of release 13 (file_version 13); the reference, timed in the
// same rounds, is the same model translated to DXF 12 as bench_dxfout
// does.  Reports wall and CPU time, elements/s, MB/s and the ratio of each
// DWG translation to the DXF one.  A release this build cannot write is
// reported as such and left out of the figures.
//
//   bench_dwgxout [N [ROUNDS]]     ROUNDS (3) rounds of the three runs, in
//                                  a scratch folder removed at exit
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/dxfout/dxfout_model.h"

namespace {

using namespace benchout;

struct Target {
  const char *name;     // as reported
  const char *list;     // the drawing list
  const char *type;     // file_type
  const char *version;  // file_version
  const char *file;     // the file written
};

// What the rounds measured of a target.
struct Result {
  bool built = true;    // the translation succeeds in this build
  std::vector<double> wall, cpu;
  double mb = 0;
};

// The drawing list and configuration of a DWG target, beside the store.
void WriteList(const std::string &dir, const Target &t)
{
  std::string base = std::string(t.type) + t.version;
  WriteText(dir + "/" + base + ".cfg", std::string("output:\n  points = \"YES\";\n  file_version = \"") +
                                           t.version + "\";\n");
  WriteText(dir + "/" + base + ".lst",
            "config_file:\n  config_file_name = \"" + base + ".cfg\";\n"
            "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n  file_type = \"" +
                t.type + "\";\n  logfile = \"" + base + ".log\";\n"
            "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"BENCH\", \"" + t.file +
                "\"};\n");
}

double FileMB(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (double)st.st_size / 1e6 : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
  // Arguments for the benchmark library's programs (scripts/bench.sh) are not ours.
  long n = argc > 1 && argv[1][0] != '-' ? atol(argv[1]) : 1000000;
  int rounds = argc > 2 && argv[1][0] != '-' ? atoi(argv[2]) : 3;
  std::string dir = ScratchTemplate("bench_dwgxout");
  if (n < 1 || rounds < 1 || !mkdtemp(dir.data())) return 2;
  snprintf(g_scratch, sizeof g_scratch, "%s", dir.c_str());
  atexit(RemoveScratch);
  WriteStore(dir, n);
  // The reference is bench_dxfout's list and configuration as they are.
  Target targets[] = {{"DXF 12 (reference)", "list.txt", "DXF", "12", "bench.dxf"},
                      {"DWG release 11/12", "DWG12.lst", "DWG", "12", "bench12.dwg"},
                      {"DWG release 13", "DWG13.lst", "DWG", "13", "bench13.dwg"}};
  WriteList(dir, targets[1]);
  WriteList(dir, targets[2]);
  Result results[3];
  if (chdir(dir.c_str()) != 0) return 2;
  setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
  // The default element limit of a space is below the model's size.
  setenv("KAVRO_MAX_ELEMENTS", std::to_string(n + 100).c_str(), 1);
  // The translator's console output goes to files; the figures to the
  // original standard error.
  int err = dup(2);
  FILE *report = err >= 0 ? fdopen(err, "w") : nullptr;
  if (!report || !freopen("run.out", "w", stdout) || !freopen("run.err", "w", stderr)) return 2;

  for (int r = 0; r < rounds; r++)
    for (int i = 0; i < 3; i++) {
      const Target &t = targets[i];
      Result &m = results[i];
      if (!m.built) continue;
      MSG_ID st = 0;
      Time time = Timed([&] { st = Translate(t.list); });
      if (st != 0) {
        if (i == 0) {
          fprintf(report, "bench_dwgxout: the DXF translation failed (%d); see %s/run.err\n",
                  (int)st, dir.c_str());
          return 1;
        }
        m.built = false;
        continue;
      }
      m.wall.push_back(time.wall);
      m.cpu.push_back(time.cpu);
      m.mb = FileMB("zelvar/dxf/" + std::string(t.file));
    }

  double ref_wall = Median(results[0].wall), ref_cpu = Median(results[0].cpu);
  fprintf(report,
          "bench_dwgxout: %ld elements, median of %d rounds\n"
          "  %-20s %8s %9s %9s %12s %9s %11s %10s\n",
          n, rounds, "", "MB", "wall", "CPU", "elements", "MB/s", "wall / DXF", "CPU / DXF");
  for (int i = 0; i < 3; i++) {
    const Result &m = results[i];
    if (!m.built) {
      fprintf(report, "  %-20s not written by this build\n", targets[i].name);
      continue;
    }
    double wall = Median(m.wall), cpu = Median(m.cpu);
    fprintf(report, "  %-20s %8.1f %8.3fs %8.3fs %9.0f k/s %9.1f %10.2fx %9.2fx\n",
            targets[i].name, m.mb, wall, cpu, n / wall / 1e3, m.mb / wall, wall / ref_wall,
            cpu / ref_cpu);
  }
  return 0;
}

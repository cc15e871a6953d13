// Output direction against its floor.  A generated model of N elements
// (lines, circles, arcs and points in equal parts; N = 1,000,000 unless
// given) is written into a temporary store in the store's text format and
// translated to one DXF 12 file by the whole translator, run in process as
// zvdwg runs it (list, configuration, model load through zvacc1, drawing
// database, save).  The floor then formats the same entities to the same
// bytes into one buffer and writes it to a file in one call; the two files
// must be equal byte for byte.  Both are timed in the same program, in
// turn, and reported side by side (wall and CPU time; the ratio says more
// than either time on a shared machine).
//
//   bench_dxfout [N [ROUNDS]]      translation and floor, ROUNDS times (3),
//                                  in a scratch folder removed at exit
//   bench_dxfout --store DIR N     only the store, list and configuration
//                                  in DIR, for a run of the zvdwg binary
//   bench_dxfout --floor DIR N     only the floor, checked against the
//                                  DIR/zelvar/dxf/bench.dxf zvdwg wrote
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "bench/dxfout/dxfout_model.h"
#include "dxf/dxw_int.h"

namespace {

using namespace benchout;

// ---- the floor -----------------------------------------------------------

std::string ReadFile(const std::string &path)
{
  std::string s;
  struct stat st;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return s;
  if (fstat(fileno(f), &st) == 0) s.resize((size_t)st.st_size);
  s.resize(fread(s.data(), 1, s.size(), f));
  fclose(f);
  return s;
}

// Appends to a buffer that was sized for the whole file.
struct Out {
  char *p;
  void Raw(const char *s, size_t n)
  {
    memcpy(p, s, n);
    p += n;
  }
  template <size_t N> void Lit(const char (&s)[N]) { Raw(s, N - 1); }
  void Real(double v)
  {
    p += dxf__FormatReal(v, p);
    Lit("\r\n");
  }
  void Hex(int32_t h)
  {
    p += dxf__FormatInt(h, 16, p);
    Lit("\r\n");
  }
};

// The records of the generated elements, as the translation writes them
// (kept out of line, so that a profile names it):
// handle, layer, line type and colour, then the geometry.
[[gnu::noinline]] size_t FormatEntities(char *buf, long n)
{
  const double deg = 180.0 / std::numbers::pi;
  Out o{buf};
  int32_t handle = 11;
  for (long i = 0; i < n; i++) {
    double x = X(i), y = Y(i);
    switch (i % 4) {
      case LINE:
        o.Lit("  0\r\nLINE\r\n  5\r\n");
        o.Hex(handle++);
        o.Lit("  8\r\nA\r\n  6\r\nCONTINUOUS\r\n 62\r\n     4\r\n 10\r\n");
        o.Real(x);
        o.Lit(" 20\r\n");
        o.Real(y);
        o.Lit(" 30\r\n0.0\r\n 11\r\n");
        o.Real((double)(X(i) + 0.5f));
        o.Lit(" 21\r\n");
        o.Real((double)(Y(i) + 0.25f));
        o.Lit(" 31\r\n0.0\r\n");
        break;
      case CIRCLE:
      case ARC:
        if (i % 4 == CIRCLE) o.Lit("  0\r\nCIRCLE\r\n  5\r\n");
        else o.Lit("  0\r\nARC\r\n  5\r\n");
        o.Hex(handle++);
        o.Lit("  8\r\nA\r\n  6\r\nCONTINUOUS\r\n 62\r\n     2\r\n 10\r\n");
        o.Real(x);
        o.Lit(" 20\r\n");
        o.Real(y);
        o.Lit(" 30\r\n0.0\r\n 40\r\n");
        o.Real((double)kRadius);
        if (i % 4 == ARC) {
          o.Lit(" 50\r\n");
          o.Real((double)kArcStart * deg);
          o.Lit(" 51\r\n");
          o.Real((double)kArcEnd * deg);
        }
        break;
      default:
        o.Lit("  0\r\nPOINT\r\n  5\r\n");
        o.Hex(handle++);
        o.Lit("  8\r\nA\r\n  6\r\nCONTINUOUS\r\n 62\r\n     7\r\n 10\r\n");
        o.Real(x);
        o.Lit(" 20\r\n");
        o.Real(y);
        o.Lit(" 30\r\n0.0\r\n");
        break;
    }
  }
  return (size_t)(o.p - buf);
}

// The floor against the file the translation wrote: the part before the
// entities and the part after them (header, tables, the end; a few
// kilobytes) are taken from that file, the entities are formatted, the
// buffer is written to floor.dxf in one call and compared.  0 when equal.
int Floor(const std::string &dir, long n, Time *format, Time *whole, double *mb)
{
  std::string file = ReadFile(dir + "/zelvar/dxf/bench.dxf");
  static const char begin[] = "ENTITIES\r\n", end[] = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  size_t head = file.find(begin), tail = file.rfind(end);
  if (head == std::string::npos || tail == std::string::npos || tail < head) {
    fprintf(stderr, "bench_dxfout: %s/zelvar/dxf/bench.dxf is not a translation of the model\n",
            dir.c_str());
    return 1;
  }
  head += sizeof begin - 1;
  size_t suffix = file.size() - tail;
  std::string path = dir + "/floor.dxf";
  size_t used = 0;
  int bad = 0;
  // Every entity takes fewer than 320 bytes.  The buffer is in memory
  // before the clock starts: the translation writes through a small
  // buffer and never pays for mapping one of the file's size.
  size_t cap = head + suffix + (size_t)n * 320;
  char *buf = (char *)malloc(cap);
  if (!buf) return 1;
  memset(buf, 0, cap);
  *whole = Timed([&] {
    memcpy(buf, file.data(), head);
    *format = Timed([&] { used = head + FormatEntities(buf + head, n); });
    memcpy(buf + used, file.data() + tail, suffix);
    used += suffix;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (fd >= 0 && done < used) {
      ssize_t w = write(fd, buf + done, used - done);
      if (w <= 0) break;
      done += (size_t)w;
    }
    if (fd < 0 || done != used || close(fd) != 0) bad = 1;
  });
  free(buf);
  *mb = (double)used / 1e6;
  if (bad) {
    fprintf(stderr, "bench_dxfout: cannot write %s\n", path.c_str());
    return 1;
  }
  std::string floor = ReadFile(path);
  if (floor != file) {
    size_t at = 0;
    while (at < floor.size() && at < file.size() && floor[at] == file[at]) at++;
    fprintf(stderr, "bench_dxfout: the floor differs from the translation at byte %zu: \"%.40s\"\n",
            at, file.c_str() + std::min(at, file.size()));
    return 1;
  }
  unlink(path.c_str());
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc == 4 && strcmp(argv[1], "--store") == 0) {
    WriteStore(argv[2], atol(argv[3]));
    return 0;
  }
  if (argc == 4 && strcmp(argv[1], "--floor") == 0) {
    Time format, whole;
    double mb;
    if (Floor(argv[2], atol(argv[3]), &format, &whole, &mb)) return 1;
    printf("floor: %.1f MB, format %.3f s, format and write %.3f s wall, %.3f s CPU\n", mb,
           format.wall, whole.wall, whole.cpu);
    return 0;
  }
  // Arguments for Google Benchmark programs (scripts/bench.sh) are not ours.
  long n = argc > 1 && argv[1][0] != '-' ? atol(argv[1]) : 1000000;
  int rounds = argc > 2 && argv[1][0] != '-' ? atoi(argv[2]) : 3;
  char tmpl[] = "/tmp/bench_dxfout_XXXXXX";
  if (n < 1 || rounds < 1 || !mkdtemp(tmpl)) return 2;
  snprintf(g_scratch, sizeof g_scratch, "%s", tmpl);
  atexit(RemoveScratch);
  std::string dir = tmpl;
  WriteStore(dir, n);
  if (chdir(dir.c_str()) != 0) return 2;
  setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
  // The default element limit of a space is below the model's size.
  setenv("KAVRO_MAX_ELEMENTS", std::to_string(n + 100).c_str(), 1);
  if (!freopen("run.out", "w", stdout)) return 2;

  std::vector<double> tw, tc, fw, fc, rw, rc;
  double mb = 0;
  int status = 0;
  for (int r = 0; r < rounds && status == 0; r++) {
    MSG_ID st = 0;
    Time t = Timed([&] { st = Translate(); });
    Time format, whole;
    if (st != 0 || Floor(dir, n, &format, &whole, &mb)) {
      fprintf(stderr, "bench_dxfout: translation status %d\n", (int)st);
      status = 1;
      break;
    }
    tw.push_back(t.wall), tc.push_back(t.cpu), fw.push_back(whole.wall), fc.push_back(whole.cpu);
    rw.push_back(t.wall / whole.wall), rc.push_back(t.cpu / whole.cpu);
  }
  if (status == 0) {
    fprintf(stderr,
            "bench_dxfout: %ld elements, %.1f MB of DXF 12, median of %d rounds\n"
            "  %-28s %9s %9s %12s\n"
            "  %-28s %8.3fs %8.3fs %9.0f k/s\n"
            "  %-28s %8.3fs %8.3fs %9.0f k/s\n"
            "  %-28s %8.2fx %8.2fx\n",
            n, mb, rounds, "", "wall", "CPU", "elements",
            "translation (in process)", Median(tw), Median(tc), n / Median(tw) / 1e3,
            "floor (format, one write)", Median(fw), Median(fc), n / Median(fw) / 1e3,
            "translation / floor", Median(rw), Median(rc));
  }
  return status;
}

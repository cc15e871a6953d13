// Output direction against its floor.  A generated model of N elements
// (lines, circles, arcs and points in equal parts; N = 1,000,000 unless
// given) is written into a temporary store in the store's text format and
// translated to one DXF 12 file by the whole translator, run in process as
// zvdwg runs it (list, configuration, model load through zvacc1, drawing
// database, save).  The floor then formats the same entities to the same
// bytes into a buffer of the writer's size and writes it whenever it
// fills, as the writer does; the two files must be equal byte for byte.  Both are timed in the same program, in
// turn, and reported side by side (wall and CPU time; the ratio says more
// than either time on a shared machine).
//
//   bench_dxfout [N [ROUNDS]]      translation and floor, ROUNDS times (3),
//                                  in a scratch folder in $TMPDIR (else
//                                  /tmp) removed at exit
//   bench_dxfout --store DIR N     only the store, list and configuration
//                                  in DIR, for a run of the zvdwg binary
//   bench_dxfout --floor DIR N     only the floor, as a whole process:
//                                  DIR/floor.dxf, to compare with the
//                                  DIR/zelvar/dxf/bench.dxf zvdwg wrote
//                                  (it reads that file's head and tail,
//                                  a few kilobytes, and nothing else)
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

// Appends to the output buffer, which is written out in pieces.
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

// The record of generated element i, as the translation writes it
// (kept out of line, so that a profile names it): handle, layer, line
// type and colour, then the geometry.  Fewer than kMaxEntity bytes.
constexpr size_t kMaxEntity = 320;
[[gnu::noinline]] void FormatEntity(Out &o, long i, int32_t handle)
{
  const double deg = 180.0 / std::numbers::pi;
  double x = X(i), y = Y(i);
  switch (i % 4) {
    case LINE:
      o.Lit("  0\r\nLINE\r\n  5\r\n");
      o.Hex(handle);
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
      o.Hex(handle);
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
      o.Hex(handle);
      o.Lit("  8\r\nA\r\n  6\r\nCONTINUOUS\r\n 62\r\n     7\r\n 10\r\n");
      o.Real(x);
      o.Lit(" 20\r\n");
      o.Real(y);
      o.Lit(" 30\r\n0.0\r\n");
      break;
  }
}

// Up to max bytes of the file at offset at (a negative offset counts from
// the end).
std::string ReadPart(const std::string &path, long at, size_t max)
{
  std::string s;
  int fd = open(path.c_str(), O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return s;
  off_t size = st.st_size, from = at >= 0 ? at : std::max<off_t>(0, size + at);
  s.resize((size_t)std::min<off_t>((off_t)max, size - from));
  ssize_t got = pread(fd, s.data(), s.size(), from);
  s.resize(got > 0 ? (size_t)got : 0);
  close(fd);
  return s;
}

bool SameFiles(const std::string &a, const std::string &b, size_t *at)
{
  FILE *fa = fopen(a.c_str(), "rb"), *fb = fopen(b.c_str(), "rb");
  bool same = fa && fb;
  *at = 0;
  for (int ca = 0, cb = 0; same && ca != EOF; (*at)++) {
    ca = getc(fa), cb = getc(fb);
    same = ca == cb;
  }
  if (fa) fclose(fa);
  if (fb) fclose(fb);
  return same;
}

// The floor against the file the translation wrote: the part before the
// entities and the part after them (header, tables, the end: a few
// kilobytes, read before the clock starts) are taken from that file, the
// entities formatted into a buffer of the writer's size, 64000 bytes,
// which is written to floor.dxf whenever it fills, as the writer does.
// Nothing else is timed.  With check, the two files are then compared
// (outside the timing): 0 when equal; without it floor.dxf stays for the
// caller to compare.
int Floor(const std::string &dir, long n, bool check, Time *whole, double *mb)
{
  const std::string file = dir + "/zelvar/dxf/bench.dxf", path = dir + "/floor.dxf";
  static const char begin[] = "ENTITIES\r\n", end[] = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  std::string head = ReadPart(file, 0, (size_t)1 << 20), tail = ReadPart(file, -65536, 65536);
  size_t h = head.find(begin), t = tail.rfind(end);
  if (h == std::string::npos || t == std::string::npos) {
    fprintf(stderr, "bench_dxfout: %s is not a translation of the model\n", file.c_str());
    return 1;
  }
  head.resize(h + sizeof begin - 1);
  tail.erase(0, t);
  constexpr size_t kBuffer = 64000;
  static char buf[kBuffer];
  long long used = 0;
  int bad = 0;
  *whole = Timed([&] {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto flush = [&](const char *from, size_t size) {
      for (size_t done = 0; fd >= 0 && done < size;) {
        ssize_t w = write(fd, from + done, size - done);
        if (w <= 0) {
          bad = 1;
          return;
        }
        done += (size_t)w;
      }
      used += (long long)size;
    };
    flush(head.data(), head.size());
    Out o{buf};
    for (long i = 0; i < n; i++) {
      if ((size_t)(o.p - buf) > kBuffer - kMaxEntity) {
        flush(buf, (size_t)(o.p - buf));
        o.p = buf;
      }
      FormatEntity(o, i, (int32_t)(11 + i));
    }
    flush(buf, (size_t)(o.p - buf));
    flush(tail.data(), tail.size());
    if (fd < 0 || close(fd) != 0) bad = 1;
  });
  *mb = (double)used / 1e6;
  if (bad) {
    fprintf(stderr, "bench_dxfout: cannot write %s\n", path.c_str());
    return 1;
  }
  if (!check) return 0;
  size_t at = 0;
  if (!SameFiles(file, path, &at)) {
    fprintf(stderr, "bench_dxfout: the floor differs from the translation at byte %zu\n", at);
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
    Time whole;
    double mb;
    if (Floor(argv[2], atol(argv[3]), false, &whole, &mb)) return 1;
    printf("floor: %.1f MB, format and write %.3f s wall, %.3f s CPU\n", mb, whole.wall, whole.cpu);
    return 0;
  }
  // Arguments for the benchmark library's programs (scripts/bench.sh) are not ours.
  long n = argc > 1 && argv[1][0] != '-' ? atol(argv[1]) : 1000000;
  int rounds = argc > 2 && argv[1][0] != '-' ? atoi(argv[2]) : 3;
  std::string dir = ScratchTemplate("bench_dxfout");
  if (n < 1 || rounds < 1 || !mkdtemp(dir.data())) return 2;
  snprintf(g_scratch, sizeof g_scratch, "%s", dir.c_str());
  atexit(RemoveScratch);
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
    Time whole;
    if (st != 0 || Floor(dir, n, true, &whole, &mb)) {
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
            "floor (format, write)", Median(fw), Median(fc), n / Median(fw) / 1e3,
            "translation / floor", Median(rw), Median(rc));
  }
  return status;
}

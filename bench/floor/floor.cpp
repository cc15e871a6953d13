// Floors of the I/O paths, each a whole process doing the least the path
// must do with the same bytes, so that bench/run_paths.sh can set a
// program's time beside what its bytes cost:
//
//   bench_floor dxfread FILE    a minimal DXF reader: the file in pieces
//                               of a megabyte, split into group/value
//                               pairs, every group code and every numeric
//                               value converted (reals by their group
//                               code's range, integers likewise), the
//                               entities of the ENTITIES section counted
//   bench_floor lines FILE      a plain line reader: every line of the
//                               file read with fgets and its bytes counted
//   bench_floor copy FROM TO    a plain line writer: the lines of FROM
//                               (an NDF or model file) written one by one
//                               with fputs to TO, then closed
//
// Each prints what it counted, so that a run that read nothing is seen.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* Group codes whose values are reals, and those whose values are
** integers (the DXF group-code ranges). */
bool RealCode(long c)
{
  return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
         (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059);
}
bool IntCode(long c)
{
  return (c >= 60 && c <= 99) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
         (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 1060 && c <= 1071);
}

const char *Trim(const char *b, const char **e)
{
  while (b < *e && (*b == ' ' || *b == '\t')) b++;
  while (*e > b && ((*e)[-1] == ' ' || (*e)[-1] == '\t' || (*e)[-1] == '\r')) (*e)--;
  return b;
}

int DxfRead(const char *path)
{
  int fd = open(path, O_RDONLY);
  if (fd < 0) {
    perror(path);
    return 2;
  }
  std::vector<char> buf((size_t)1 << 20);
  size_t have = 0;
  long code = -1, pairs = 0, entities = 0, reals = 0, ints = 0;
  bool in_entities = false, want_name = false;
  double sum = 0;
  for (;;) {
    ssize_t n = read(fd, buf.data() + have, buf.size() - have);
    if (n < 0) {
      perror(path);
      return 2;
    }
    have += (size_t)n;
    size_t pos = 0;
    for (;;) {
      const char *b = buf.data() + pos;
      const char *nl = (const char *)memchr(b, '\n', have - pos);
      if (!nl) break;
      const char *e = nl;
      const char *t = Trim(b, &e);
      if (code < 0) {
        long c = 0;
        std::from_chars(t, e, c);
        code = c;
      } else {
        pairs++;
        if (code == 0) {
          if (in_entities && !(e - t == 6 && memcmp(t, "ENDSEC", 6) == 0)) entities++;
          if (e - t == 6 && memcmp(t, "ENDSEC", 6) == 0) in_entities = false;
        } else if (code == 2 && want_name) {
          in_entities = e - t == 8 && memcmp(t, "ENTITIES", 8) == 0;
        }
        want_name = code == 0 && e - t == 7 && memcmp(t, "SECTION", 7) == 0;
        if (RealCode(code)) {
          double v = 0;
          std::from_chars(t, e, v);
          sum += v;
          reals++;
        } else if (IntCode(code)) {
          long v = 0;
          std::from_chars(t, e, v);
          sum += (double)v;
          ints++;
        }
        code = -1;
      }
      pos = (size_t)(nl - buf.data()) + 1;
    }
    memmove(buf.data(), buf.data() + pos, have - pos);
    have -= pos;
    if (n == 0) break;
    if (have == buf.size()) buf.resize(buf.size() * 2);
  }
  close(fd);
  printf("%ld pairs, %ld entities, %ld reals, %ld integers (sum %.6g)\n", pairs, entities, reals,
         ints, sum);
  return pairs > 0 ? 0 : 1;
}

int Lines(const char *path)
{
  FILE *f = fopen(path, "r");
  if (!f) {
    perror(path);
    return 2;
  }
  static char line[1 << 16];
  long lines = 0, bytes = 0;
  while (fgets(line, sizeof line, f)) {
    lines++;
    bytes += (long)strlen(line);
  }
  fclose(f);
  printf("%ld lines, %ld bytes\n", lines, bytes);
  return lines > 0 ? 0 : 1;
}

int Copy(const char *from, const char *to)
{
  FILE *in = fopen(from, "r");
  FILE *out = in ? fopen(to, "w") : nullptr;
  if (!in || !out) {
    perror(in ? to : from);
    return 2;
  }
  static char line[1 << 16];
  long lines = 0;
  while (fgets(line, sizeof line, in)) {
    fputs(line, out);
    lines++;
  }
  fclose(in);
  if (fclose(out) != 0) {
    perror(to);
    return 2;
  }
  printf("%ld lines\n", lines);
  return lines > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "dxfread") == 0) return DxfRead(argv[2]);
  if (argc == 3 && strcmp(argv[1], "lines") == 0) return Lines(argv[2]);
  if (argc == 4 && strcmp(argv[1], "copy") == 0) return Copy(argv[2], argv[3]);
  fprintf(stderr, "usage: bench_floor dxfread FILE | lines FILE | copy FROM TO\n");
  return 2;
}

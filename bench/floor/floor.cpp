// The floor of an I/O path: a whole process that reads the bytes the
// path reads and writes the bytes it writes, and does nothing else, so
// that bench/run_paths.sh can set a program's CPU time beside what its
// bytes alone cost:
//
//   bench_floor [-r FILE]... [-w FROM TO]... [-s] [-t SECONDS]
//
//   -r FILE       FILE read with read() in pieces of a megabyte into one
//                 buffer (the kernel's copy, no look at the bytes)
//   -w FROM TO    the bytes of FROM (the file the program wrote) written
//                 to TO with write() in pieces of 64000 bytes, as the
//                 drawing writers' buffer hands them over; FROM is mapped
//                 read-only and its pages faulted in before the clock
//                 starts, so that no read copy is paid for them
//   -s            each TO is synced before it is closed (as the model
//                 store's filing and the NDF writer do)
//   -t SECONDS    the reads and writes, as a whole (a repetition), done
//                 again until the repetitions have taken SECONDS of CPU
//                 (default 1; 0 does them once, as under callgrind)
//
// The reads come first, then the writes, as in the programs.  Each
// repetition writes every TO anew (removed after it, outside the clock),
// as the program wrote a new file.  A floor is a tenth of a second or less
// of CPU, which a single run measures in the clock's steps and the load
// moves by its whole size; over a second of repetitions the mean is
// steady.  It prints the bytes one repetition read and wrote, so that a
// run that moved nothing is seen, and then
//
//   floor CPU WALL REPS START
//
// CPU the seconds of one run of the floor as a whole process: the
// process's start (START, its CPU at the entry of main: the loading, as
// the program pays it) and the mean of the REPS repetitions; WALL the
// repetitions' mean wall seconds.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int Fail(const char *what)
{
  perror(what);
  return 2;
}

/* CPU seconds of this process so far, user and system. */
double Cpu()
{
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec * 1e-6 + (double)ru.ru_stime.tv_sec +
         (double)ru.ru_stime.tv_usec * 1e-6;
}

double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int ReadAll(const char *path, std::vector<char> &buf, long long *bytes)
{
  int fd = open(path, O_RDONLY);
  if (fd < 0) return Fail(path);
  ssize_t n;
  while ((n = read(fd, buf.data(), buf.size())) > 0) *bytes += n;
  close(fd);
  return n < 0 ? Fail(path) : 0;
}

/* A file the floor writes: the bytes of FROM, mapped once, and the name
** each repetition writes them to. */
struct Copy {
  const char *src;
  size_t size;
  const char *to;
};

int MapFrom(const char *from, const char *to, Copy *c)
{
  int in = open(from, O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return Fail(from);
  *c = {nullptr, (size_t)st.st_size, to};
  if (c->size > 0) {
    void *m = mmap(nullptr, c->size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
    if (m == MAP_FAILED) return Fail(from);
    c->src = (const char *)m;
  }
  close(in);
  return 0;
}

int WriteAll(const Copy &c, bool sync, long long *bytes)
{
  int out = open(c.to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return Fail(c.to);
  const size_t piece = 64000;
  for (size_t done = 0; done < c.size;) {
    ssize_t w = write(out, c.src + done, c.size - done < piece ? c.size - done : piece);
    if (w <= 0) return Fail(c.to);
    done += (size_t)w;
  }
  if ((sync && fsync(out) != 0) || close(out) != 0) return Fail(c.to);
  *bytes += (long long)c.size;
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  const double start = Cpu();
  if (argc == 1) {
    /* scripts/bench.sh runs every benchmark without arguments. */
    printf("bench_floor: the floors of bench/run_paths.sh (bench_floor [-r FILE]... "
           "[-w FROM TO]... [-s] [-t SECONDS])\n");
    return 0;
  }
  bool sync = false;
  double least = 1.0;
  std::vector<const char *> reads, writes;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
      reads.push_back(argv[++i]);
    } else if (strcmp(argv[i], "-w") == 0 && i + 2 < argc) {
      writes.push_back(argv[i + 1]);
      writes.push_back(argv[i + 2]);
      i += 2;
    } else if (strcmp(argv[i], "-s") == 0) {
      sync = true;
    } else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
      char *end = nullptr;
      least = strtod(argv[++i], &end);
      if (*end || !(least >= 0 && least <= 600)) {
        fprintf(stderr, "bench_floor: -t %s is not a number of seconds from 0 to 600\n", argv[i]);
        return 2;
      }
    } else {
      fprintf(stderr, "usage: bench_floor [-r FILE]... [-w FROM TO]... [-s] [-t SECONDS]\n");
      return 2;
    }
  }
  std::vector<Copy> copies(writes.size() / 2);
  for (size_t k = 0; k < copies.size(); k++)
    if (int st = MapFrom(writes[2 * k], writes[2 * k + 1], &copies[k])) return st;
  std::vector<char> buf((size_t)1 << 20);
  long long read_bytes = 0, written = 0;
  double cpu = 0, wall = 0;
  long reps = 0;
  do {
    read_bytes = written = 0;
    const double c0 = Cpu(), w0 = Now();
    for (const char *p : reads)
      if (int st = ReadAll(p, buf, &read_bytes)) return st;
    for (const Copy &c : copies)
      if (int st = WriteAll(c, sync, &written)) return st;
    cpu += Cpu() - c0;
    wall += Now() - w0;
    reps++;
    /* Every repetition writes a new file, as the program did. */
    for (const Copy &c : copies) unlink(c.to);
  } while (cpu < least);
  printf("%lld bytes read, %lld bytes written\n", read_bytes, written);
  printf("floor %.6f %.6f %ld %.6f\n", start + cpu / (double)reps, wall / (double)reps, reps, start);
  return read_bytes + written > 0 ? 0 : 1;
}

// The floor of an I/O path: a whole process that reads the bytes the
// path reads and writes the bytes it writes, and does nothing else, so
// that bench/run_paths.sh can set a program's CPU time beside what its
// bytes alone cost, both timed as whole processes under /usr/bin/time:
//
//   bench_floor [-r FILE]... [-w FROM TO]... [-s]
//
//   -r FILE       FILE read with read() in pieces of a megabyte into one
//                 buffer (the kernel's copy, no look at the bytes)
//   -w FROM TO    the bytes of FROM (the file the program wrote) written
//                 to TO with write() in pieces of 64000 bytes, as the
//                 drawing writers' buffer hands them over; FROM is mapped
//                 read-only and its pages faulted in before the writes, so
//                 that no read copy is paid for them
//   -s            each TO is synced before it is closed (as the model
//                 store's filing and the NDF writer do)
//
// The reads come first, then the writes, as in the programs.  It prints
// the bytes it read and wrote, so that a run that moved nothing is seen.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Fail(const char *what)
{
  perror(what);
  return 2;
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

int WriteAll(const char *from, const char *to, bool sync, long long *bytes)
{
  int in = open(from, O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return Fail(from);
  const size_t size = (size_t)st.st_size;
  const char *src = nullptr;
  if (size > 0) {
    void *m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
    if (m == MAP_FAILED) return Fail(from);
    src = (const char *)m;
  }
  close(in);
  int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return Fail(to);
  const size_t piece = 64000;
  for (size_t done = 0; done < size;) {
    ssize_t w = write(out, src + done, size - done < piece ? size - done : piece);
    if (w <= 0) return Fail(to);
    done += (size_t)w;
  }
  if ((sync && fsync(out) != 0) || close(out) != 0) return Fail(to);
  if (src) munmap((void *)src, size);
  *bytes += (long long)size;
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc == 1) {
    /* scripts/bench.sh runs every benchmark without arguments. */
    printf("bench_floor: the floors of bench/run_paths.sh (bench_floor [-r FILE]... "
           "[-w FROM TO]... [-s])\n");
    return 0;
  }
  bool sync = false;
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
    } else {
      fprintf(stderr, "usage: bench_floor [-r FILE]... [-w FROM TO]... [-s]\n");
      return 2;
    }
  }
  std::vector<char> buf((size_t)1 << 20);
  long long read_bytes = 0, written = 0;
  for (const char *p : reads)
    if (int st = ReadAll(p, buf, &read_bytes)) return st;
  for (size_t k = 0; k < writes.size(); k += 2)
    if (int st = WriteAll(writes[k], writes[k + 1], sync, &written)) return st;
  printf("%lld bytes read, %lld bytes written\n", read_bytes, written);
  return read_bytes + written > 0 ? 0 : 1;
}

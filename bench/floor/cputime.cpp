// The time of a whole process for bench/run_paths.sh, in microseconds:
//
//   bench_cputime OUT CMD [ARG]...
//
// runs CMD, waits for it and writes to OUT one line "WALL USER SYS PEAK":
// its wall, user and system seconds and its peak resident memory in kB
// (the child's resource use as the kernel counts it).  /usr/bin/time
// gives the seconds in steps of 10 ms each for user and system time, up
// to a tenth of a run at 100,000 entities.  The exit status is CMD's (2
// when it could not be run).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char **argv)
{
  if (argc == 1) {
    /* scripts/bench.sh runs every benchmark without arguments. */
    printf("bench_cputime: a part of bench/run_paths.sh (bench_cputime OUT CMD [ARG]...)\n");
    return 0;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: bench_cputime OUT CMD [ARG]...\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  struct rusage ru;
  if (wait4(child, &status, 0, &ru) != child) {
    perror("wait4");
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FILE *out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 2;
  }
  fprintf(out, "%.6f %.6f %.6f %ld\n", wall, (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec * 1e-6,
          (double)ru.ru_stime.tv_sec + (double)ru.ru_stime.tv_usec * 1e-6, ru.ru_maxrss);
  if (fclose(out) != 0) return 2;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

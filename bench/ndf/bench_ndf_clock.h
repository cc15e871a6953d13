// bench_ndf_clock.h -- what the NDF reading and writing benchmarks both
// measure with: a wall clock, the process's memory figures and the reset
// of its high-water mark.
#ifndef ZV_BENCH_NDF_CLOCK_H
#define ZV_BENCH_NDF_CLOCK_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/* A value of /proc/self/status in kB ("VmRSS", "VmHWM"). */
long StatusKb(const char *key) {
  FILE *f = fopen("/proc/self/status", "r");
  char line[256];
  long v = -1;
  size_t n = strlen(key);
  while (f && fgets(line, sizeof line, f))
    if (strncmp(line, key, n) == 0 && line[n] == ':') v = atol(line + n + 1);
  if (f) fclose(f);
  return v;
}

/* Starts the high-water mark again at the current resident size. */
void ResetPeak() {
  FILE *f = fopen("/proc/self/clear_refs", "w");
  if (f) {
    fputs("5", f);
    fclose(f);
  }
}

}  // namespace

#endif

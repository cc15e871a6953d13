/*
** dof_temp.cpp -- names of temporary block files, and the removal of
** those that processes now gone left behind.
*/
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/dof/dof_int.h"
#include "toolkit/tk/tk.h"

static const char *dof__TempDir(void) {
  const char *dir = tk_GetEnvValue(TK_TMPDIR);
  return dir == nullptr ? "/tmp" : dir;
}

const char *dof_TempName(void) {
  static char name[4096];
  static uint32_t counter = 0;
  const char *dir = dof__TempDir();
  size_t n = strlen(dir);
  const char *sep = (n > 0 && dir[n - 1] == '/') ? "" : "/";
  uint32_t c = counter++;
  int len = snprintf(name, sizeof name, "%s%szvdof_%ld_%x_%02x.tmp", dir, sep,
                     (long)getpid(), (unsigned)(c >> 8), (unsigned)(c & 0xFFu));
  /* A directory too long for the buffer must not yield a cut name in some
  ** other directory: fall back to /tmp. */
  if (len < 0 || (size_t)len >= sizeof name)
    snprintf(name, sizeof name, "/tmp/zvdof_%ld_%x_%02x.tmp", (long)getpid(),
             (unsigned)(c >> 8), (unsigned)(c & 0xFFu));
  return name;
}

int dof_RemoveStaleTemps(void) {
  const char *dir = dof__TempDir();
  DIR *d = opendir(dir);
  if (d == nullptr) return 0;
  std::string base = dir;
  if (base.empty() || base.back() != '/') base += '/';
  int removed = 0;
  for (struct dirent *e; (e = readdir(d)) != nullptr;) {
    const char *n = e->d_name;
    size_t len = strlen(n);
    if (strncmp(n, "zvdof_", 6) != 0 || len < 10 || strcmp(n + len - 4, ".tmp") != 0) continue;
    char *end = nullptr;
    long pid = strtol(n + 6, &end, 10);
    if (end == n + 6 || *end != '_' || pid <= 0) continue;
    std::string path = base + n;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (tk_TempIsStale(pid, path.c_str()) && unlink(path.c_str()) == 0) removed++;
  }
  closedir(d);
  return removed;
}

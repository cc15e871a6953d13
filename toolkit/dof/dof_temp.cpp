/*
** dof_temp.cpp -- names of temporary block files.
*/
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "toolkit/dof/dof_int.h"
#include "toolkit/tk/tk.h"

const char *dof_TempName(void) {
  static char name[4096];
  static uint32_t counter = 0;
  const char *dir = tk_GetEnvValue(TK_TMPDIR);
  if (dir == nullptr) dir = "/tmp";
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

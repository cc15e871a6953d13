/*
** tk_file.cpp -- files the programs read whole (regular files only, size
** bounded, never a blocking open), temporary files made beside the file
** they will replace, and the removal of temporaries left by processes that
** are gone.
*/
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/tmpfile/zvtmp.h"
#include "toolkit/tk/tk.h"

char *tk_FullPath(const char *path)
{
  if (!path) path = "";
  if (path[0] == '/') return strdup(path);
  char *cwd = getcwd(nullptr, 0);
  if (!cwd) return strdup(path);
  size_t n = strlen(cwd) + 1 + strlen(path) + 1;
  char *full = (char *)malloc(n);
  if (full) snprintf(full, n, "%s/%s", cwd, path);
  free(cwd);
  return full;
}

MSG_ID tk_SystemReason(MSG_ID id, const char *path, int err)
{
  /* Kept until the next call: the handler of a file-I/O message ends the
  ** process inside the issue. */
  static char *full;
  free(full);
  full = tk_FullPath(path);
  const char *reason = err ? strerror(err) : "a write fell short";
  msg_IssuePrint(MSG_F_NOFLUSH, id, MSG_ERROR, full ? full : path ? path : "", reason);
  return id;
}

MSG_ID tk_ReadWholeFile(const char *path, int64_t limit, char **text, size_t *len)
{
  *text = nullptr;
  *len = 0;
  /* Non-blocking: opening a FIFO without a writer, or a device, returns at
  ** once and is refused below instead of stalling the run. */
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TKS_OPEN_FAILED;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    errno = err;
    return TKS_READ_FAILED;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return TKS_NOT_REGULAR;
  }
  if ((int64_t)st.st_size > limit) {
    close(fd);
    return TKS_TOO_LARGE;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size_t cap = (size_t)st.st_size + 1, used = 0;
  char *buf = (char *)malloc(cap + 1);
  if (!buf) {
    close(fd);
    return TKS_NOMEM;
  }
  MSG_ID result = 0;
  for (;;) {
    if (used == cap) {
      /* The file grew while it was read: go on up to one byte past the
      ** limit, which is enough to refuse it. */
      if ((int64_t)used > limit) {
        result = TKS_TOO_LARGE;
        break;
      }
      size_t grown_cap = cap * 2 > (size_t)limit + 1 ? (size_t)limit + 1 : cap * 2;
      if (grown_cap <= cap) grown_cap = cap + 1;
      char *grown = (char *)realloc(buf, grown_cap + 1);
      if (!grown) {
        result = TKS_NOMEM;
        break;
      }
      buf = grown;
      cap = grown_cap;
    }
    ssize_t n = read(fd, buf + used, cap - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = TKS_READ_FAILED;
      break;
    }
    if (n == 0) break;
    used += (size_t)n;
  }
  if (result == 0 && (int64_t)used > limit) result = TKS_TOO_LARGE;
  int err = errno;
  close(fd);
  if (result) {
    free(buf);
    errno = err;
    return result;
  }
  buf[used] = '\0';
  *text = buf;
  *len = used;
  return 0;
}

/* ---- Temporaries -------------------------------------------------------- */

int tk_CreateTempBeside(const char *target, char **name)
{
  int fd = zvtmp_CreateBeside(target, name);
  if (fd < 0) return -1;
  /* Recorded here too, so that an early end of the run removes it. */
  if (tk_AddTempName(*name) != 0) {
    close(fd);
    unlink(*name);
    zvtmp_Forget(*name);
    free(*name);
    *name = nullptr;
    errno = ENOMEM;
    return -1;
  }
  return fd;
}

int tk_TempIsStale(long pid, const char *path)
{
  return zvtmp_ProcessGone(pid, path, tk_HasTempName);
}

int tk_RemoveStaleTemps(const char *dir)
{
  return zvtmp_RemoveStale(dir, tk_HasTempName);
}

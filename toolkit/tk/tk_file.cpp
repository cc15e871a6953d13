/*
** tk_file.cpp -- files the programs read whole (regular files only, size
** bounded, never a blocking open), temporary files made beside the file
** they will replace, and the removal of temporaries left by processes that
** are gone.
*/
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/tk/tk.h"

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

/* The host part of a temporary's name: the host name, cut at 63 bytes,
** with anything but letters, digits, '-' and '_' made '_' (a host name
** may carry dots, which separate the fields of the name). */
static std::string tk__HostTag(void)
{
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) strcpy(host, "localhost");
  host[63] = '\0';
  for (char *p = host; *p; p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
          *p == '-' || *p == '_'))
      *p = '_';
  return host;
}

int tk_CreateTempBeside(const char *target, char **name)
{
  *name = nullptr;
  std::string tmpl = std::string(target) + TK_TEMP_MARK + std::to_string((long)getpid()) + "." +
                     tk__HostTag() + ".XXXXXX";
  char *buf = strdup(tmpl.c_str());
  if (!buf) {
    errno = ENOMEM;
    return -1;
  }
  int fd = mkostemp(buf, O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    free(buf);
    errno = err;
    return -1;
  }
  if (tk_AddTempName(buf) != 0) {
    close(fd);
    unlink(buf);
    free(buf);
    errno = ENOMEM;
    return -1;
  }
  /* mkstemp makes the file 0600; the finished file gets the mode a newly
  ** created one would have. */
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) { /* the file stays private: harmless */ }
  *name = buf;
  return fd;
}

int tk_TempIsStale(long pid, const char *path)
{
  if (pid <= 0) return 0;
  /* This process's pid on a name it did not make: a run before it had the
  ** same pid (pids are reused, in containers nearly always). */
  if (pid == (long)getpid()) return !tk_HasTempName(path);
  return kill((pid_t)pid, 0) != 0 && errno == ESRCH;
}

/* The pid and host of a marked name "<target>.zvtmp.<pid>.<host>.XXXXXX",
** 0 when the name carries no mark. */
static int tk__ParseMarked(const char *name, long *pid, std::string *host)
{
  const char *m = strstr(name, TK_TEMP_MARK);
  if (!m) return 0;
  const char *p = m + strlen(TK_TEMP_MARK);
  char *end = nullptr;
  errno = 0;
  long v = strtol(p, &end, 10);
  if (end == p || *end != '.' || errno != 0 || v <= 0) return 0;
  const char *h = end + 1;
  const char *last = strrchr(h, '.');
  if (!last || last == h || strlen(last + 1) != 6) return 0;
  *pid = v;
  host->assign(h, (size_t)(last - h));
  return 1;
}

int tk_RemoveStaleTemps(const char *dir)
{
  DIR *d = opendir(dir && *dir ? dir : ".");
  if (!d) return 0;
  std::string me = tk__HostTag(), base = dir && *dir ? dir : ".";
  if (base.back() != '/') base += '/';
  int removed = 0;
  for (struct dirent *e; (e = readdir(d)) != nullptr;) {
    long pid = 0;
    std::string host;
    if (!tk__ParseMarked(e->d_name, &pid, &host) || host != me) continue;
    std::string path = base + e->d_name;
    struct stat st;
    /* Only plain files are ours to remove. */
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (tk_TempIsStale(pid, path.c_str()) && unlink(path.c_str()) == 0) removed++;
  }
  closedir(d);
  return removed;
}

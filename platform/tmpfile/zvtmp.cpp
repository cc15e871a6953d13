/*
** zvtmp.cpp -- temporaries beside their target: making them, the names
** this process made, and the removal of those whose process is gone.
*/
#include "platform/tmpfile/zvtmp.h"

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

/* The names this process made and has not forgotten, with the pid that
** made each: a forked child does not own its parent's files. */
typedef struct zvtmp__Name {
  char *name;
  pid_t owner;
} zvtmp__Name;
static zvtmp__Name *zvtmp__names = nullptr;
static int zvtmp__count = 0, zvtmp__cap = 0;

/* At exit: the temporaries this process made and never renamed or
** removed (a run that ended inside a write) are incomplete: they go. */
static void zvtmp__RemoveOwnAtExit(void)
{
  for (int i = 0; i < zvtmp__count; i++)
    if (zvtmp__names[i].owner == getpid()) unlink(zvtmp__names[i].name);
}

static int zvtmp__Remember(const char *name)
{
  static bool at_exit = false;
  if (!at_exit) {
    if (atexit(zvtmp__RemoveOwnAtExit) != 0) return -1;
    at_exit = true;
  }
  if (zvtmp__count == zvtmp__cap) {
    int cap = zvtmp__cap + 8;
    zvtmp__Name *n = (zvtmp__Name *)realloc(zvtmp__names, (size_t)cap * sizeof *n);
    if (!n) return -1;
    zvtmp__names = n;
    zvtmp__cap = cap;
  }
  char *copy = strdup(name);
  if (!copy) return -1;
  zvtmp__names[zvtmp__count++] = zvtmp__Name{copy, getpid()};
  return 0;
}

void zvtmp_Forget(const char *name)
{
  for (int i = zvtmp__count - 1; i >= 0; i--) {
    if (strcmp(zvtmp__names[i].name, name) == 0) {
      free(zvtmp__names[i].name);
      zvtmp__names[i] = zvtmp__names[--zvtmp__count];
      return;
    }
  }
}

int zvtmp_IsOwn(const char *name)
{
  for (int i = 0; i < zvtmp__count; i++)
    if (zvtmp__names[i].owner == getpid() && strcmp(zvtmp__names[i].name, name) == 0) return 1;
  return 0;
}

void zvtmp_HostTag(char host[64])
{
  char buf[256] = "";
  if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) strcpy(buf, "localhost");
  buf[63] = '\0';
  for (char *p = buf; *p; p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
          *p == '-' || *p == '_'))
      *p = '_';
  memcpy(host, buf, 64);
}

int zvtmp_CreateBeside(const char *target, char **name)
{
  *name = nullptr;
  char host[64];
  zvtmp_HostTag(host);
  std::string tmpl = std::string(target) + ZVTMP_MARK + std::to_string((long)getpid()) + "." +
                     host + ".XXXXXX";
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
  if (zvtmp__Remember(buf) != 0) {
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

int zvtmp_ProcessGone(long pid, const char *path, zvtmp_OwnTest own)
{
  if (pid <= 0) return 0;
  if (pid == (long)getpid()) return !(own ? own(path) : zvtmp_IsOwn(path));
  return kill((pid_t)pid, 0) != 0 && errno == ESRCH;
}

int zvtmp_ParseName(const char *name, long *pid, char host[64])
{
  const char *m = strstr(name, ZVTMP_MARK);
  if (!m) return 0;
  const char *p = m + strlen(ZVTMP_MARK);
  char *end = nullptr;
  errno = 0;
  long v = strtol(p, &end, 10);
  if (end == p || *end != '.' || errno != 0 || v <= 0) return 0;
  const char *h = end + 1;
  const char *last = strrchr(h, '.');
  if (!last || last == h || strlen(last + 1) != 6 || last - h > 63) return 0;
  *pid = v;
  memcpy(host, h, (size_t)(last - h));
  host[last - h] = '\0';
  return 1;
}

static int zvtmp__RemoveFolder(const char *dir);

/* Removes from dir the entries whose name starts with lead and carries the
** mark of this host and of a process that is gone: regular files, or with
** folders set the scratch folders (zvtmp__RemoveFolder).  Paths are built
** as the names were made: "<dir>/<name>", or the bare name in the working
** folder.  The number removed. */
static int zvtmp__Sweep(const char *dir, const std::string &lead, bool folders, zvtmp_OwnTest own)
{
  std::string base = dir && *dir ? dir : "";
  DIR *d = opendir(base.empty() ? "." : base.c_str());
  if (!d) return 0;
  if (!base.empty() && base.back() != '/') base += '/';
  char me[64];
  zvtmp_HostTag(me);
  int removed = 0;
  for (struct dirent *e; (e = readdir(d)) != nullptr;) {
    long pid = 0;
    char host[64];
    if (strncmp(e->d_name, lead.c_str(), lead.size()) != 0 || !zvtmp_ParseName(e->d_name, &pid, host) ||
        strcmp(host, me) != 0)
      continue;
    std::string path = base + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !(folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) continue;
    if (zvtmp_ProcessGone(pid, path.c_str(), own) &&
        (folders ? zvtmp__RemoveFolder(path.c_str()) : unlink(path.c_str())) == 0)
      removed++;
  }
  closedir(d);
  return removed;
}

int zvtmp_RemoveStale(const char *dir, zvtmp_OwnTest own) { return zvtmp__Sweep(dir, "", false, own); }

/* ---- The scratch folder ------------------------------------------------- */

/* The folder (malloc'ed: the atexit handler may run after C++ statics are
** gone) and the process that made it. */
static char *zvtmp__scratch = nullptr;
static pid_t zvtmp__scratch_owner = 0;
static int zvtmp__scratch_atexit = 0;

static int zvtmp__IsScratch(const char *path)
{
  return zvtmp__scratch && zvtmp__scratch_owner == getpid() && strcmp(path, zvtmp__scratch) == 0;
}

/* Removes the folder dir with the regular files and links in it, none of
** them followed.  0, or -1 with the folder left. */
static int zvtmp__RemoveFolder(const char *dir)
{
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR *d = fdopendir(fd);
  if (!d) {
    close(fd);
    return -1;
  }
  for (struct dirent *e; (e = readdir(d)) != nullptr;) {
    struct stat st;
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      unlinkat(fd, e->d_name, 0);
  }
  closedir(d);
  return rmdir(dir);
}

static void zvtmp__RemoveScratchAtExit(void) { zvtmp_RemoveScratchDir(); }

const char *zvtmp_ScratchDir(const char *parent, const char *prefix)
{
  if (zvtmp__scratch && zvtmp__scratch_owner == getpid()) {
    /* Made before and still there (a test's scratch root may have gone
    ** with it). */
    struct stat st;
    if (lstat(zvtmp__scratch, &st) == 0 && S_ISDIR(st.st_mode)) return zvtmp__scratch;
    free(zvtmp__scratch);
  }
  /* A forked child's copy of the name is its parent's folder. */
  zvtmp__scratch = nullptr;
  if (!zvtmp__scratch_atexit) {
    if (atexit(zvtmp__RemoveScratchAtExit) != 0) {
      errno = ENOMEM;
      return nullptr;
    }
    zvtmp__scratch_atexit = 1;
  }
  zvtmp_RemoveStaleScratch(parent, prefix, nullptr);
  std::string dir = parent && *parent ? parent : "";
  if (!dir.empty() && dir.back() != '/') dir += '/';
  char host[64];
  zvtmp_HostTag(host);
  dir += std::string(prefix) + ZVTMP_MARK + std::to_string((long)getpid()) + "." + host + ".XXXXXX";
  char *buf = strdup(dir.c_str());
  if (!buf) {
    errno = ENOMEM;
    return nullptr;
  }
  if (!mkdtemp(buf)) {
    int err = errno;
    free(buf);
    errno = err;
    return nullptr;
  }
  zvtmp__scratch = buf;
  zvtmp__scratch_owner = getpid();
  return buf;
}

int zvtmp_InScratchDir(const char *path)
{
  /* No process test: a name only (a forked child's is its parent's folder,
  ** as private and as fresh). */
  if (!path || !zvtmp__scratch) return 0;
  const size_t n = strlen(zvtmp__scratch);
  if (strncmp(path, zvtmp__scratch, n) != 0 || path[n] != '/') return 0;
  const char *name = path + n + 1;
  return *name && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

int zvtmp_RemoveScratchDir(void)
{
  if (!zvtmp__scratch || zvtmp__scratch_owner != getpid()) return 0;
  int rc = zvtmp__RemoveFolder(zvtmp__scratch);
  free(zvtmp__scratch);
  zvtmp__scratch = nullptr;
  return rc == 0 ? 0 : -1;
}

int zvtmp_RemoveStaleScratch(const char *parent, const char *prefix, zvtmp_OwnTest own)
{
  return zvtmp__Sweep(parent, std::string(prefix) + ZVTMP_MARK, true, own ? own : zvtmp__IsScratch);
}

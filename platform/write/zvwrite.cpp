/*
** zvwrite.cpp -- the rule every file a run writes is opened by: never one
** of the run's own files nor the store's, no symbolic link followed, only
** a regular file, never written through another name of it; and the
** run's own files the rule keeps the writers off.
*/
#include "platform/write/zvwrite.h"
#include "platform/tmpfile/zvtmp.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

/* A file of the run, resolved once, when it is registered: every name a
** writer checks is set against the run's files, so resolving them again
** at each check (a realpath and a readlink per folder of each) would cost
** every scratch file and layer file as much again. */
typedef struct zvwrite__RunFile {
  int kind;
  std::string role, name;  /* the name as given, for messages */
  std::string at;          /* resolved when it was given */
} zvwrite__RunFile;

/* A file by device and inode. */
typedef std::pair<dev_t, ino_t> zvwrite__Id;
struct zvwrite__IdHash {
  size_t operator()(const zvwrite__Id &id) const
  {
    return std::hash<uint64_t>()((uint64_t)id.first * 0x9E3779B97F4A7C15ull ^ (uint64_t)id.second);
  }
};

/* The state is made before main, so that a handler the program registers
** with atexit (a trace written as the process ends) still finds it.  The
** run's files in the order given (the first that a name is wins), and
** found by resolved name and by the file that stood at the name when it
** was given or was first opened in place by its own writer. */
static std::vector<zvwrite__RunFile> zvwrite__files;
static std::unordered_multimap<std::string, size_t> zvwrite__byName;
static std::unordered_multimap<zvwrite__Id, size_t, zvwrite__IdHash> zvwrite__byId;
static zvwrite_StoreTest zvwrite__store;
/* The last refusal, and the strings it points at. */
static zvwrite_Refusal zvwrite__last;
static std::string zvwrite__role, zvwrite__other;

void zvwrite_AddRunFile(int kind, const char *role, const char *name)
{
  if (!name || !*name) return;
  const size_t k = zvwrite__files.size();
  zvwrite__files.push_back({kind, role ? role : "", name, zvwrite_ResolvedName(name)});
  zvwrite__byName.emplace(zvwrite__files.back().at, k);
  struct stat st;
  if (stat(name, &st) == 0) zvwrite__byId.emplace(zvwrite__Id(st.st_dev, st.st_ino), k);
}

void zvwrite_ForgetRunFiles(void)
{
  zvwrite__files.clear();
  zvwrite__byName.clear();
  zvwrite__byId.clear();
}

void zvwrite_SetStoreTest(zvwrite_StoreTest test) { zvwrite__store = test; }

const zvwrite_Refusal *zvwrite_Last(void) { return &zvwrite__last; }

const char *zvwrite_KindOf(unsigned mode)
{
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

/* No refusal yet: the kept one and r cleared. */
static void zvwrite__Clear(zvwrite_Refusal *r)
{
  zvwrite__last = zvwrite_Refusal{ZVWRITE_OK, nullptr, nullptr, nullptr, 0};
  if (r) *r = zvwrite__last;
}

/* Fills r and the kept last refusal, sets errno to err (or to a number
** that says the kind of refusal) and answers -1. */
static int zvwrite__Refuse(zvwrite_Refusal *r, zvwrite_Why why, const char *role,
                           const char *other, mode_t mode, int err)
{
  zvwrite__role = role ? role : "";
  zvwrite__other = other ? other : "";
  zvwrite_Refusal made = {why, nullptr, nullptr, nullptr, err};
  if (why == ZVWRITE_RUN_FILE || why == ZVWRITE_STORE_FILE) {
    made.role = zvwrite__role.c_str();
    made.other = zvwrite__other.c_str();
  }
  if (why == ZVWRITE_NOT_REGULAR) made.kind = zvwrite_KindOf((unsigned)mode);
  if (!err)
    err = why == ZVWRITE_LINK ? ELOOP : why == ZVWRITE_NOT_REGULAR ? EINVAL
        : why == ZVWRITE_LINKED ? EMLINK : why == ZVWRITE_BUSY ? EWOULDBLOCK : EEXIST;
  zvwrite__last = made;
  if (r) *r = made;
  errno = err;
  return -1;
}

/* The same, answering 0: a name that may not be replaced. */
static int zvwrite__Denied(zvwrite_Refusal *r, zvwrite_Why why, mode_t mode, int err)
{
  zvwrite__Refuse(r, why, nullptr, nullptr, mode, err);
  return 0;
}

/* The first file of the run of another kind than self that the name is:
** the file at the name (st, when it exists) is one a run's file was known
** by, and still is (a file since replaced at a run's name leaves its
** device and inode to whatever the system makes next), or the name
** resolves to a run's file's name.  Its index, or the files' count. */
static size_t zvwrite__RunFileOf(const std::string &at, const struct stat *st, int self)
{
  size_t first = zvwrite__files.size();
  if (st) {
    auto same = zvwrite__byId.equal_range(zvwrite__Id(st->st_dev, st->st_ino));
    for (auto i = same.first; i != same.second; ++i) {
      const zvwrite__RunFile &f = zvwrite__files[i->second];
      struct stat now;
      if (i->second < first && f.kind != self && stat(f.at.c_str(), &now) == 0 &&
          now.st_dev == st->st_dev && now.st_ino == st->st_ino)
        first = i->second;
    }
  }
  auto named = zvwrite__byName.equal_range(at);
  for (auto i = named.first; i != named.second; ++i)
    if (i->second < first && zvwrite__files[i->second].kind != self) first = i->second;
  return first;
}

/* The resolved name zvwrite_Clash last set against the run's files ("" when
** it set none). */
static std::string zvwrite__checked;

int zvwrite_Clash(const char *name, int self, int flags, zvwrite_Refusal *r)
{
  zvwrite__Clear(r);
  zvwrite__checked.clear();
  if (!name || !*name) return 0;
  /* A name in the run's own scratch folder is one the run chose in a
  ** folder it made, private, after every file of the run and of the store
  ** was named: none of them lies there.  What stands at the name is still
  ** asked (rules 2 to 4), so a link or another name put there is not
  ** written through. */
  if (zvtmp_InScratchDir(name)) return 0;
  if (!zvwrite__files.empty()) {
    struct stat st;
    const bool exists = stat(name, &st) == 0;
    zvwrite__checked = zvwrite_ResolvedName(name);
    const size_t k = zvwrite__RunFileOf(zvwrite__checked, exists ? &st : nullptr, self);
    if (k < zvwrite__files.size()) {
      const zvwrite__RunFile &f = zvwrite__files[k];
      zvwrite__Refuse(r, ZVWRITE_RUN_FILE, f.role.c_str(), f.name.c_str(), 0, 0);
      return 1;
    }
  }
  if (flags & ZVWRITE_STORE || !zvwrite__store) return 0;
  if (const char *store = zvwrite__store(name, (flags & ZVWRITE_NEAR) != 0)) {
    zvwrite__Refuse(r, ZVWRITE_STORE_FILE, "a file inside the model store", store, 0, 0);
    return 1;
  }
  return 0;
}

/* Rules 2 and 3 before anything is made at the name: 1 when nothing, or
** what may be written, stands there; else 0 with the refusal.  A link is
** let through with ZVWRITE_STORE (the store replaces it as a name). */
static int zvwrite__Stands(const char *name, int flags, zvwrite_Refusal *r)
{
  if (!name || !*name) return zvwrite__Denied(r, ZVWRITE_SYSTEM, 0, ENOENT);
  struct stat st;
  if (lstat(name, &st) != 0)
    return errno == ENOENT ? 1 : zvwrite__Denied(r, ZVWRITE_SYSTEM, 0, errno);
  if (S_ISLNK(st.st_mode))
    return flags & ZVWRITE_STORE ? 1 : zvwrite__Denied(r, ZVWRITE_LINK, 0, 0);
  return S_ISREG(st.st_mode) ? 1 : zvwrite__Denied(r, ZVWRITE_NOT_REGULAR, st.st_mode, 0);
}

int zvwrite_MayReplace(const char *name, int self, int flags, zvwrite_Refusal *r)
{
  zvwrite__Clear(r);
  return zvwrite__Stands(name, flags, r) && !zvwrite_Clash(name, self, flags, r);
}

/* Takes the hold of rule 6 on fd: ZVWRITE_OK, or the refusal's why with
** err. */
static zvwrite_Why zvwrite__Hold(int fd, int *err)
{
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return ZVWRITE_OK;
  *err = errno;
  return *err == EWOULDBLOCK ? ZVWRITE_BUSY : ZVWRITE_SYSTEM;
}

/* The name of fd's file, which has other names, given a file of its own:
** a fresh file beside it with its mode (held before it takes the name,
** with hold), renamed over the name only while the name is still the
** file examined.  The new descriptor (fd closed), or -1 after the
** refusal. */
static int zvwrite__OwnFile(int fd, const char *name, const struct stat &st, bool hold,
                            zvwrite_Refusal *r)
{
  char *made = nullptr;
  int own = zvtmp_CreateBeside(name, &made);
  int err = own < 0 ? errno : 0;
  if (own >= 0) {
    if (fchmod(own, st.st_mode & 07777) != 0) { /* the new file keeps the default mode */ }
    struct stat now;
    if (hold && zvwrite__Hold(own, &err) != ZVWRITE_OK) {
      /* err says why (a fresh file is held by nobody else) */
    } else if (lstat(name, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
      err = EAGAIN;
    else if (rename(made, name) != 0)
      err = errno;
    if (err) {
      unlink(made);
      close(own);
      own = -1;
    }
    zvtmp_Forget(made);
    free(made);
  }
  close(fd);
  if (own < 0) return zvwrite__Refuse(r, ZVWRITE_SYSTEM, nullptr, nullptr, 0, err);
  return own;
}

/* A run's file of the writer's own kind opened in place (the log made
** once the run has begun) is known by its file from then on too, so that
** another name of it is refused as it. */
static void zvwrite__Opened(int fd, int self)
{
  auto named = zvwrite__byName.equal_range(zvwrite__checked);
  struct stat st;
  bool have = false;
  for (auto i = named.first; i != named.second; ++i) {
    if (zvwrite__files[i->second].kind != self) continue;
    if (!have && fstat(fd, &st) != 0) return;
    have = true;
    const zvwrite__Id id(st.st_dev, st.st_ino);
    auto known = zvwrite__byId.equal_range(id);
    if (std::none_of(known.first, known.second, [&](const auto &k) { return k.second == i->second; }))
      zvwrite__byId.emplace(id, i->second);
  }
}

int zvwrite_Open(const char *name, int self, int flags, zvwrite_Refusal *r)
{
  zvwrite__Clear(r);
  if (!zvwrite__Stands(name, flags & ~ZVWRITE_STORE, r) || zvwrite_Clash(name, self, flags, r))
    return -1;
  const int access = flags & ZVWRITE_RDWR ? O_RDWR : O_WRONLY;
  int fd = open(name, access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                flags & ZVWRITE_KEEP ? 0644 : 0666);
  struct stat st = {};
  if (fd < 0) {
    int err = errno;
    /* A FIFO without a reader answers "no such device or address". */
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode))
      return zvwrite__Refuse(r, ZVWRITE_LINK, nullptr, nullptr, 0, ELOOP);
    if (lstat(name, &st) == 0 && !S_ISREG(st.st_mode))
      return zvwrite__Refuse(r, ZVWRITE_NOT_REGULAR, nullptr, nullptr, st.st_mode, 0);
    return zvwrite__Refuse(r, ZVWRITE_SYSTEM, nullptr, nullptr, 0, err);
  }
  int err = 0;
  zvwrite_Why why = ZVWRITE_OK;
  if (fstat(fd, &st) != 0) {
    why = ZVWRITE_SYSTEM;
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    why = ZVWRITE_NOT_REGULAR;
  } else if (flags & ZVWRITE_HOLD && (why = zvwrite__Hold(fd, &err)) != ZVWRITE_OK) {
    /* Another run's: nothing of it is touched, its other names neither. */
  } else if (st.st_nlink > 1 && flags & ZVWRITE_KEEP) {
    if (!(flags & ZVWRITE_OWN_NAMES)) why = ZVWRITE_LINKED;
  } else if (st.st_nlink > 1) {
    if ((fd = zvwrite__OwnFile(fd, name, st, (flags & ZVWRITE_HOLD) != 0, r)) < 0) return -1;
  }
  if (why == ZVWRITE_OK && !(flags & (ZVWRITE_KEEP | ZVWRITE_NO_CUT)) && ftruncate(fd, 0) != 0) {
    why = ZVWRITE_SYSTEM;
    err = errno;
  }
  int fl = why == ZVWRITE_OK ? fcntl(fd, F_GETFL) : -1;
  if (why == ZVWRITE_OK && (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)) {
    why = ZVWRITE_SYSTEM;
    err = errno;
  }
  if (why == ZVWRITE_OK) {
    zvwrite__Opened(fd, self);
    return fd;
  }
  close(fd);
  return zvwrite__Refuse(r, why, nullptr, nullptr, st.st_mode, err);
}

FILE *zvwrite_OpenStream(const char *name, int self, int flags)
{
  int fd = zvwrite_Open(name, self, flags, nullptr);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, flags & ZVWRITE_RDWR ? "w+" : "w");
  if (f) return f;
  int err = errno;
  close(fd);
  zvwrite__Refuse(nullptr, ZVWRITE_SYSTEM, nullptr, nullptr, 0, err);
  return nullptr;
}

const char *zvwrite_Phrase(const zvwrite_Refusal *r)
{
  switch (r ? r->why : ZVWRITE_OK) {
  case ZVWRITE_RUN_FILE:
  case ZVWRITE_STORE_FILE: return r->role;
  case ZVWRITE_LINK: return "a symbolic link";
  case ZVWRITE_NOT_REGULAR: return r->kind;
  case ZVWRITE_LINKED: return "a file with other names (hard links)";
  case ZVWRITE_BUSY: return "in use by another run";
  case ZVWRITE_SYSTEM: return strerror(r->err);
  default: return "";
  }
}

/*
** zvacc1_lock.cpp -- model locks between processes.
**
** A model's lock is the file <model>.kvm.lock beside it, which the holding
** process keeps open under an exclusive record lock of its open file
** (fcntl F_OFD_SETLK).  The system drops a record lock when the process
** ends, however it ends, so whether a lock is held is asked of the system
** and never guessed from a process id: a lock is live exactly while some
** process holds the record lock of the file at the lock's name.  The file
** names its holder's process for a person reading the folder; nothing
** here decides by it.  A process id alone cannot tell a live run from a
** finished one: a lock judged between its holder's unlocking and exiting,
** or taken over by a second process while a first removes it, let one run
** remove another's live lock.
**
**  - Taking: open or make the file, take its record lock without waiting,
**    then check that the file locked is still the one at the name (another
**    process may have removed it between the open and the lock); if not,
**    start again.  A file that names a process but that nobody holds was
**    left by a run that ended without removing it: it is removed (with a
**    message) and the lock made anew, and so is a file that has another
**    name too (a hard link): the id is never written through it.
**  - Releasing: the name is removed while the record lock is still held,
**    then the file closed; whoever opened the old file meanwhile finds it
**    no longer at the name and starts again.
**  - A leftover (the sweep of a folder) is removed only under its record
**    lock and only while it is still the file at the name, so a lock
**    another process has just made is never removed.
**  - Asking whether another process holds a lock (opening a model to read
**    it) tests the record lock without taking it.  Only a sweep takes the
**    lock of a file it does not hold, for an instant; a process taking
**    the lock tries again for a short while before it answers "locked".
**  - Each lock held keeps one descriptor open (close-on-exec).  A forked
**    child shares its parent's record locks and never releases them.
*/
#include "platform/zvacc1/zvacc1_int.h"
#include "platform/write/zvwrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

/* Lock files this process holds: descriptor and the holder's pid (a
** child made by fork inherits the table but not the ownership). */
struct HeldLock {
  int fd;
  long pid;
};
std::map<std::string, HeldLock> g_held;

bool Own(const std::string &lock) {
  auto it = g_held.find(lock);
  return it != g_held.end() && it->second.pid == (long)getpid();
}

/* The exclusive record lock of the whole file, taken without waiting. */
bool TakeRecordLock(int fd) {
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

/* Whether another open file holds a record lock of the file (asked
** without taking one). */
bool RecordLockHeld(int fd) {
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true; /* cannot tell: be safe */
  return fl.l_type != F_UNLCK;
}

/* Whether fd is the file now at the name. */
bool StillAtName(int fd, const std::string &lock) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && lstat(lock.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

/* Opens what is at a lock's name, refusing anything but a regular file
** (a FIFO would stall a read, a device never end it): -1 with errno, or
** -2 after reporting a file of another kind. */
int OpenLockFile(const std::string &lock, int flags) {
  struct stat st;
  if (lstat(lock.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    zvacc_Report(lock.c_str(), 0, "not a regular file (a directory, FIFO, device or socket)");
    return -2;
  }
  int fd = open(lock.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    zvacc_Report(lock.c_str(), 0, "not a regular file (a directory, FIFO, device or socket)");
    return -2;
  }
  return fd;
}

/* A moment before a lock that is held is tried again. */
void Pause(void) {
  struct timespec t = {0, 2 * 1000 * 1000};
  nanosleep(&t, nullptr);
}

/* Opens or makes a lock to take it, by the rule every file a run writes
** is opened by (no link followed, only a regular file, none of the run's
** own files); what it holds is kept, and a lock with other names is the
** taker's to remove (Linked).  -1 with errno, or -2 after reporting what
** stands at the name. */
int OpenToTake(const std::string &lock) {
  zvwrite_Refusal r;
  int fd = zvwrite_Open(lock.c_str(), ZVWRITE_NONE,
                        ZVWRITE_KEEP | ZVWRITE_RDWR | ZVWRITE_STORE | ZVWRITE_OWN_NAMES, &r);
  if (fd >= 0 || r.why == ZVWRITE_SYSTEM) return fd;
  if (r.why == ZVWRITE_RUN_FILE)
    zvacc_Report(lock.c_str(), 0, "it is %s, %s, which the run does not write over", r.role, r.other);
  else
    zvacc_Report(lock.c_str(), 0, "not a regular file (a directory, FIFO, device or socket)");
  return -2;
}

/* A descriptor for one more lock: a run holding many locks (the numbered
** models of one drawing) may raise its soft descriptor limit to the hard
** one. */
int OpenForTaking(const std::string &lock) {
  int fd = OpenToTake(lock);
  if (fd == -1 && errno == EMFILE) {
    struct rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
      r.rlim_cur = r.rlim_max;
      if (setrlimit(RLIMIT_NOFILE, &r) == 0) fd = OpenToTake(lock);
    }
    if (fd == -1) errno = EMFILE;
  }
  return fd;
}

/* Whether the lock file has another name too (a hard link): the id is
** never written through it, since that would write the other file. */
bool Linked(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_nlink > 1;
}

/* Writes this process's id into its lock file: 0, or the system's reason
** (a full disk, a file-size limit) why it could not. */
int WriteId(int fd) {
  char buf[32];
  int n = snprintf(buf, sizeof buf, "%ld\n", (long)getpid());
  for (int done = 0; done < n;) {
    ssize_t w = write(fd, buf + done, (size_t)(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    done += (int)w;
  }
  return 0;
}

/* Under the record lock of a file at its name: a file that names a
** process was left by a run that ended without removing it. */
bool NamesAProcess(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_size > 0;
}

}  // namespace

int16_t zvacc__Lock(const std::string &model_path) {
  const std::string lock = model_path + ".lock";
  if (Own(lock)) return ZV_ST_LOCKED; /* another space has it */
  g_held.erase(lock);
  /* A sweep holds a leftover's record lock for an instant; a holder,
  ** for as long as its model is open. */
  for (int attempt = 0; attempt < 50; attempt++) {
    int fd = OpenForTaking(lock);
    if (fd == -2) return ZV_ST_LOCKED;
    if (fd < 0) return zvacc__WriteError(errno, lock, lock);
    if (!TakeRecordLock(fd)) {
      close(fd);
      Pause();
      continue;
    }
    if (!StillAtName(fd, lock)) {
      close(fd);
      continue;
    }
    /* Left by a finished run, or another name of some file: the name is
    ** made anew, the other name keeps what it holds. */
    if (NamesAProcess(fd) || Linked(fd)) {
      if (NamesAProcess(fd)) zvacc_Notice(lock.c_str(), 0, "removing a lock left by a finished process");
      unlink(lock.c_str());
      close(fd);
      continue;
    }
    int err = WriteId(fd);
    if (err) {
      unlink(lock.c_str());
      close(fd);
      return zvacc__WriteError(err, lock, lock);
    }
    try {
      g_held[lock] = HeldLock{fd, (long)getpid()};
    } catch (const std::bad_alloc &) {
      unlink(lock.c_str());
      close(fd);
      return ZV_ST_NOMEMORY;
    }
    return 0;
  }
  return ZV_ST_LOCKED;
}

void zvacc__Unlock(const std::string &model_path) {
  const std::string lock = model_path + ".lock";
  auto it = g_held.find(lock);
  if (it == g_held.end()) return;
  /* A forked child's copy of the table: the lock stays its parent's. */
  if (it->second.pid == (long)getpid()) {
    if (StillAtName(it->second.fd, lock)) unlink(lock.c_str());
    close(it->second.fd);
  }
  g_held.erase(it);
}

bool zvacc__LockedByOther(const std::string &model_path) {
  const std::string lock = model_path + ".lock";
  if (Own(lock)) return false;
  int fd = OpenLockFile(lock, O_RDONLY);
  if (fd == -1) return errno != ENOENT; /* unreadable: be safe */
  if (fd == -2) return true;
  bool held = RecordLockHeld(fd);
  close(fd);
  return held;
}

void zvacc__RemoveLeftLock(const std::string &lock) {
  struct stat st;
  if (Own(lock) || lstat(lock.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int fd = OpenLockFile(lock, O_RDWR);
  if (fd < 0) return;
  if (TakeRecordLock(fd) && StillAtName(fd, lock)) {
    /* An empty file is a lock being made this instant (or one whose run
    ** ended before it wrote its id): removed without a word; its maker
    ** finds it gone and makes it again. */
    if (NamesAProcess(fd)) zvacc_Notice(lock.c_str(), 0, "removing a lock left by a finished process");
    unlink(lock.c_str());
  }
  close(fd);
}

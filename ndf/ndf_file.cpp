/*
** ndf_file.cpp -- opening and closing the NDF file of the run.  The
** reader reads the file named in the translation list, a regular file of
** bounded size; the writer writes a temporary file beside it, which
** replaces the named file only once it is complete, so a run that fails
** midway leaves the old file as it was.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "platform/tmpfile/zvtmp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ndf_NdfFile ndf_Ndf = {nullptr, "", "", 0, 0, 0};

static int ndf__Refuse(const char *id, const std::string &name) {
  ndf_MessageArgs.texts[0] = name;
  ndf_ReportMessage(id);
  return 1;
}

/* The folders above an NDF file to be written are made when missing, as
** zvdwg makes its output folder; one that cannot be made (a regular file
** in the way) leaves the open to fail and report. */
static void ndf__MakeFolders(const std::string &name) {
  for (size_t at = name.find('/', 1); at != std::string::npos; at = name.find('/', at + 1))
    if (mkdir(name.substr(0, at).c_str(), 0777) != 0 && errno != EEXIST) return;
}

/* The folder of a file name, for the removal of stale temporaries. */
static std::string ndf__Folder(const std::string &name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : name.substr(0, slash);
}

/* The NDF file to read: a regular file of at most NDF_FILE_LIMIT bytes,
** opened without blocking (a FIFO without a writer would stall the open,
** a device never end the read).  0, or 1 after 020003 and 020013. */
static int ndf__OpenForReading(const std::string &name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ndf__Refuse("020003", name);
  struct stat st;
  std::string why;
  if (fstat(fd, &st) != 0) {
    why = strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = std::string("not a regular file (") + zvwrite_KindOf(st.st_mode) + "); it is not read";
  } else if ((long long)st.st_size > NDF_FILE_LIMIT) {
    why = "larger than " + std::to_string((long long)NDF_FILE_LIMIT) +
          " bytes, the most an NDF file may hold; it is not read";
  }
  int flags = why.empty() ? fcntl(fd, F_GETFL) : -1;
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE *fp = why.empty() ? fdopen(fd, "r") : nullptr;
  if (!fp) {
    if (why.empty()) why = strerror(errno);
    close(fd);
    ndf__Refuse("020003", name);
    ndf_MessageArgs.texts[0] = name;
    ndf_MessageArgs.texts[1] = why;
    ndf_ReportMessage(NDF_MSG_FILE_REASON);
    return 1;
  }
  ndf_Ndf.fp = fp;
  ndf_Ndf.path = name;
  return 0;
}

/* By the rule every file of the run is written by, the finished file may
** replace what stands at name: nothing or a regular file, not a symbolic
** link, none of the run's own files nor the store's.  Else 020004 and
** 020013 saying what stands there: 1. */
static int ndf__NotReplaced(const std::string &name) {
  zvwrite_Refusal r;
  if (zvwrite_MayReplace(name.c_str(), ZVWRITE_OUTPUT, 0, &r)) return 0;
  ndf__Refuse("020004", name);
  ndf_MessageArgs.texts[0] = name;
  ndf_MessageArgs.texts[1] = ndf_RefusalText(r);
  ndf_ReportMessage(NDF_MSG_FILE_REASON);
  return 1;
}

int ndf_OpenNeutralFile(int16_t direction, const std::string &name, int overwrite) {
  ndf_CloseNeutralFile();
  ndf_Ndf.name = name;
  ndf_Ndf.path.clear();
  ndf_Ndf.writing = ndf_Ndf.complete = 0;
  ndf_Ndf.line = 0;
  /* Temporaries of killed runs beside the file go first. */
  zvtmp_RemoveStale(ndf__Folder(name).c_str(), nullptr);
  if (direction == 1) return ndf__OpenForReading(name);
  struct stat st;
  bool exists = lstat(name.c_str(), &st) == 0;
  /* Whatever exists under the name counts, even a file we may not read:
  ** without overwrite nothing there is ever replaced. */
  if (exists && !overwrite) return ndf__Refuse("020011", name);
  if (ndf__NotReplaced(name)) return 1;
  if (!exists) ndf__MakeFolders(name);
  char *made = nullptr;
  int fd = zvtmp_CreateBeside(name.c_str(), &made);
  if (fd < 0) return ndf__Refuse("020004", name);
  std::string temp = made;
  free(made);
  if (exists) (void)fchmod(fd, st.st_mode & 07777);
  ndf_Ndf.fp = fdopen(fd, "w");
  if (!ndf_Ndf.fp) {
    close(fd);
    unlink(temp.c_str());
    zvtmp_Forget(temp.c_str());
    return ndf__Refuse("020004", name);
  }
  ndf_Ndf.path = temp;
  ndf_Ndf.writing = 1;
  return 0;
}

void ndf_WriteFailed(int err) {
  ndf_ReportMessage("020007");
  if (!err) return;
  ndf_MessageArgs.texts[0] = ndf_Ndf.name;
  ndf_MessageArgs.texts[1] = strerror(err);
  ndf_ReportMessage(NDF_MSG_FILE_REASON);
}

void ndf_CloseNeutralFile(void) {
  FILE *f = ndf_Ndf.fp;
  if (!f) return;
  ndf_Ndf.fp = nullptr;
  if (!ndf_Ndf.writing) {
    fclose(f);
    return;
  }
  errno = 0;
  bool written = fflush(f) == 0 && !ferror(f) && fsync(fileno(f)) == 0;
  int err = errno;
  written = fclose(f) == 0 && written;
  if (!err) err = errno;
  const char *temp = ndf_Ndf.path.c_str();
  if (!ndf_Ndf.complete) {
    unlink(temp);
    zvtmp_Forget(temp);
    return;
  }
  /* The name is asked again before the rename: it may have changed since
  ** the file was opened. */
  int placed = 0;
  if (!written) {
    ndf_WriteFailed(err);
  } else if (!ndf__NotReplaced(ndf_Ndf.name)) {
    placed = rename(temp, ndf_Ndf.name.c_str()) == 0;
    if (!placed) ndf__Refuse("020004", ndf_Ndf.name);
  }
  if (placed) {
    zvtmp_Forget(temp);
    return;
  }
  unlink(temp);
  zvtmp_Forget(temp);
  ndf_Ndf.complete = 0;
  ndf_NoteFailure();
}

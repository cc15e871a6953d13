/*
** ndf_file.cpp -- opening and closing the NDF file of the run.  The
** reader reads the file named in the translation list; the writer writes
** a temporary file beside it, which replaces the named file only once it
** is complete, so a run that fails midway leaves the old file as it was.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"

#include <cerrno>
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

int ndf_OpenNeutralFile(int16_t direction, const std::string &name, int overwrite) {
  ndf_CloseNeutralFile();
  ndf_Ndf.name = name;
  ndf_Ndf.path.clear();
  ndf_Ndf.writing = ndf_Ndf.complete = 0;
  ndf_Ndf.line = 0;
  struct stat st;
  bool exists = stat(name.c_str(), &st) == 0;
  if (direction == 1) {
    if (exists && S_ISDIR(st.st_mode)) return ndf__Refuse("020003", name);
    ndf_Ndf.fp = fopen(name.c_str(), "r");
    if (!ndf_Ndf.fp) return ndf__Refuse("020003", name);
    ndf_Ndf.path = name;
    return 0;
  }
  /* Whatever exists under the name counts, even a file we may not read:
  ** without overwrite nothing there is ever replaced. */
  if (exists && !overwrite) return ndf__Refuse("020011", name);
  if (exists && !S_ISREG(st.st_mode)) return ndf__Refuse("020004", name);
  if (!exists) ndf__MakeFolders(name);
  std::string temp = name + ".tmp." + std::to_string((long)getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return ndf__Refuse("020004", name);
  if (exists) (void)fchmod(fd, st.st_mode & 07777);
  ndf_Ndf.fp = fdopen(fd, "w");
  if (!ndf_Ndf.fp) {
    close(fd);
    unlink(temp.c_str());
    return ndf__Refuse("020004", name);
  }
  ndf_Ndf.path = temp;
  ndf_Ndf.writing = 1;
  return 0;
}

void ndf_CloseNeutralFile(void) {
  FILE *f = ndf_Ndf.fp;
  if (!f) return;
  ndf_Ndf.fp = nullptr;
  if (!ndf_Ndf.writing) {
    fclose(f);
    return;
  }
  bool written = fflush(f) == 0 && !ferror(f) && fsync(fileno(f)) == 0;
  written = fclose(f) == 0 && written;
  const char *temp = ndf_Ndf.path.c_str();
  if (!ndf_Ndf.complete) {
    unlink(temp);
    return;
  }
  if (!written) {
    ndf_ReportMessage("020007");
  } else if (rename(temp, ndf_Ndf.name.c_str()) != 0) {
    ndf__Refuse("020004", ndf_Ndf.name);
  } else {
    return;
  }
  unlink(temp);
  ndf_Ndf.complete = 0;
  ndf_NoteFailure();
}

/*
** ddb_file.cpp -- the tests the translators make of a name they are about
** to write: does anything stand there, and may it be replaced.
*/
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drawingdb/ddb.h"

/* By lstat, never by opening: an open of a FIFO waits for a writer. */
int txl_FileExists(int32_t flags, const char *path)
{
  (void)flags;
  if (!path || !*path) return 0;
  struct stat st;
  if (lstat(path, &st) == 0) return 1;
  return errno == ENOENT ? 0 : 1;
}

/* The phrase for a name that cannot be examined, with the system's reason. */
static const char *ddb__Unexaminable(int err)
{
  static char text[160];
  snprintf(text, sizeof text, "a name that cannot be examined (%s)", strerror(err));
  return text;
}

const char *txl_FileKindPhrase(unsigned mode)
{
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

const char *txl_OutputProblem(const char *path)
{
  if (!path || !*path) return "an empty name";
  struct stat st;
  if (lstat(path, &st) != 0) return errno == ENOENT ? nullptr : ddb__Unexaminable(errno);
  return txl_FileKindPhrase((unsigned)st.st_mode);
}

/*
** ddb_file.cpp -- the tests the translators make of a name they are about
** to write: does anything stand there, and may it be replaced (the rule
** every file of a run is written by, platform/write/zvwrite.h).
*/
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <string>

#include "drawingdb/ddb.h"
#include "platform/write/zvwrite.h"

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

const char *txl_FileKindPhrase(unsigned mode) { return zvwrite_KindOf(mode); }

const char *txl_OutputProblem(const char *path)
{
  if (!path || !*path) return "an empty name";
  zvwrite_Refusal r;
  if (zvwrite_MayReplace(path, ZVWRITE_OUTPUT, 0, &r)) return nullptr;
  static std::string text;
  switch (r.why) {
  case ZVWRITE_SYSTEM: return ddb__Unexaminable(r.err);
  case ZVWRITE_RUN_FILE:
  case ZVWRITE_STORE_FILE: text = std::string(r.role) + ", " + r.other; return text.c_str();
  default: return zvwrite_Phrase(&r);
  }
}

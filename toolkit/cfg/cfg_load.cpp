/*
** cfg_load.cpp -- reading a configuration file into memory and parsing
** the first and the second text.
*/
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "toolkit/cfg/cfg_int.h"
#include "toolkit/tk/tk.h"

/* After a failed system call, the file's full path and the system's
** reason, so that a user can tell which file was looked for and why it
** could not be read. */
static void cfg__SystemReason(const char *name, int err) {
  char *full = tk_FullPath(name);
  cfg_Error(0, TKS_SYSTEM_REASON, full ? full : name, strerror(err));
  free(full);
}

MSG_ID cfg__LoadFile(const char *name, char **text, size_t *len) {
  *text = nullptr;
  *len = 0;
  if (!name || !*name)
    return cfg_Error(0, CFG_INVALID_NAME);
  /* A regular file of bounded size only: a FIFO or a device would stall
  ** the read or never end it. */
  char *buf = nullptr;
  size_t used = 0;
  MSG_ID st = tk_ReadWholeFile(name, TK_TEXT_FILE_LIMIT, &buf, &used);
  int err = errno;
  switch (st) {
  case 0:
    break;
  case TKS_OPEN_FAILED:
    cfg_Error(0, CFG_OPEN_ERROR, name);
    cfg__SystemReason(name, err);
    return CFG_OPEN_ERROR;
  case TKS_NOT_REGULAR:
    return cfg_Error(0, TKS_NOT_REGULAR, name);
  case TKS_TOO_LARGE:
    return cfg_Error(0, TKS_TOO_LARGE, name, (long long)TK_TEXT_FILE_LIMIT);
  case TKS_NOMEM:
    return cfg_Error(0, CFG_MALLOC_ERROR);
  default:
    cfg_Error(0, CFG_READ_ERROR, name);
    cfg__SystemReason(name, err);
    return CFG_READ_ERROR;
  }
  *text = buf;
  *len = used;
  return 0;
}

MSG_ID cfg__ParseTexts(const char *text, size_t len, const char *file, const char *second) {
  cfg__S.file = file;
  MSG_ID st = 0;
  try {
    cfg__ResetParse();
  } catch (const std::bad_alloc &) {
    return cfg_Error(0, CFG_MALLOC_ERROR);
  }
  cfg__StartText(text, text + len, 1);
  if (cfg__Parse())
    st = cfg_Error(0, CFG_PARSE_ERROR);
  if (!st && second) {
    cfg__S.file = nullptr;
    cfg__StartText(second, second + strlen(second), 2);
    if (cfg__Parse())
      st = cfg_Error(0, CFG_PARSE_ERROR);
  }
  return st;
}

/*
** txl_file.cpp -- txl_FileExists, the file test of the save steps and of
** the overwrite checks, and the closing step of the step discipline.
*/
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "translator/run/txl_run.h"

/* Decided by the open's own result, not by errno left over from earlier
** calls: only "no such file" means the path is free. */
int txl_FileExists(int32_t flags, const char *path)
{
  (void)flags;
  if (!path || !*path) return 0;
  int fd = open(path, O_RDONLY);
  if (fd >= 0) {
    close(fd);
    return 1;
  }
  return errno == ENOENT ? 0 : 1;
}

void txl__EndStep(MSG_ID *status, int print_now)
{
  if (*status == 0 || *status == 1) return;
  /* The arguments of the first issue are gone: the text is printed as it
  ** stands rather than formatted with arguments nobody passed. */
  if (print_now)
    msg_IssuePrint(MSG_F_ASIS, *status, MSG_FATAL);
  else
    msg_Issue(MSG_F_ASIS, *status, MSG_FATAL);
  *status = 1;
}

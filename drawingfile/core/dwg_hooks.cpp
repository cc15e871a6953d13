/*
** dwg_hooks.cpp -- the host's data-source hooks (set before start-up) and
** the default find-file hook with its search path.
*/
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "drawingfile/core/dwg_int.h"

dwg_SourceOpenHook dwg__sourceOpen = nullptr;
dwg_SourceReadByteHook dwg__sourceReadByte = nullptr;
dwg_SourceReadBlockHook dwg__sourceReadBlock = nullptr;
dwg_SourceCloseHook dwg__sourceClose = nullptr;

void dwg_SetOpenHook(dwg_SourceOpenHook hook) { dwg__sourceOpen = hook; }
void dwg_SetReadByteHook(dwg_SourceReadByteHook hook) { dwg__sourceReadByte = hook; }
void dwg_SetReadBlockHook(dwg_SourceReadBlockHook hook) { dwg__sourceReadBlock = hook; }
void dwg_SetCloseHook(dwg_SourceCloseHook hook) { dwg__sourceClose = hook; }

#define DWG__SEPARATOR '/'
#define DWG__ALT_SEPARATOR '\\'

static int dwg__IsRegularFile(const char *path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

/* Copies text into out (DWG_FIND_PATH_SIZE bytes), cut to fit. */
static void dwg__SetOut(char *out, const char *text, size_t n)
{
  if (n > DWG_FIND_PATH_SIZE - 1) n = DWG_FIND_PATH_SIZE - 1;
  memcpy(out, text, n);
  out[n] = '\0';
}

int16_t dwg_FindFileDefault(char *name, char *out)
{
  for (char *p = name; *p; p++)
    if (*p == DWG__ALT_SEPARATOR) *p = DWG__SEPARATOR;
  size_t name_len = strlen(name);
  dwg__SetOut(out, name, name_len);
  if (strchr(name, DWG__SEPARATOR)) return (int16_t)dwg__IsRegularFile(out);
  if (dwg__IsRegularFile(name)) return 1;
  if (strchr(name, ':')) return 0;
  const char *path = getenv(DWG_PATH_VARIABLE);
  if (!path) return 0;
  char candidate[DWG_FIND_PATH_SIZE];
  while (*path) {
    const char *end = strchr(path, ';');
    size_t dir_len = end ? (size_t)(end - path) : strlen(path);
    int sep = dir_len > 0 && path[dir_len - 1] != DWG__SEPARATOR;
    /* A directory whose path and the name do not fit the result is passed
    ** over: a cut path would name another file. */
    if (dir_len > 0 && dir_len + sep + name_len < DWG_FIND_PATH_SIZE) {
      memcpy(candidate, path, dir_len);
      if (sep) candidate[dir_len] = DWG__SEPARATOR;
      memcpy(candidate + dir_len + sep, name, name_len + 1);
      if (dwg__IsRegularFile(candidate)) {
        dwg__SetOut(out, candidate, strlen(candidate));
        return 1;
      }
    }
    if (!end) break;
    path = end + 1;
  }
  return 0;
}

/*
** tk_temp.cpp -- the process's list of temporary file names, and their
** removal at exit.
*/
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/tmpfile/zvtmp.h"
#include "toolkit/tk/tk.h"

/* A plain array of malloc'ed names: the list is short (one swap file per
** open model) and must stay usable from an atexit handler, after C++
** static objects may already be gone.  Each name keeps the process that
** created it: a forked child that exits must not remove its parent's
** files. */
typedef struct TK_TEMP {
  char *name;
  pid_t owner;
} TK_TEMP;
static TK_TEMP *tk__temp = nullptr;
static int tk__ntemp = 0;
static int tk__captemp = 0;
static int tk__atexit = 0;

static void tk__RemoveAtExit(void) { tk_RemoveTempFiles(); }

MSG_ID tk_AddTempName(const char *name) {
  if (!tk__atexit) {
    if (atexit(tk__RemoveAtExit) != 0) return KTV_EXC_MEMORY;
    tk__atexit = 1;
  }
  if (tk__ntemp == tk__captemp) {
    int cap = tk__captemp + 5;
    TK_TEMP *t = (TK_TEMP *)realloc(tk__temp, (size_t)cap * sizeof *t);
    if (t == nullptr) return KTV_EXC_MEMORY;
    tk__temp = t;
    tk__captemp = cap;
  }
  char *copy = strdup(name);
  if (copy == nullptr) return KTV_EXC_MEMORY;
  tk__temp[tk__ntemp++] = TK_TEMP{copy, getpid()};
  return 0;
}

int tk_ForgetTempName(const char *name) {
  zvtmp_Forget(name);
  for (int i = tk__ntemp - 1; i >= 0; i--) {
    if (strcmp(tk__temp[i].name, name) == 0) {
      free(tk__temp[i].name);
      tk__temp[i] = tk__temp[--tk__ntemp];
      return 1;
    }
  }
  return 0;
}

int tk_HasTempName(const char *name) {
  for (int i = 0; i < tk__ntemp; i++)
    if (tk__temp[i].owner == getpid() && strcmp(tk__temp[i].name, name) == 0)
      return 1;
  return 0;
}

int tk_RemoveTempFiles(void) {
  int removed = 0;
  for (int i = 0; i < tk__ntemp; i++) {
    if (tk__temp[i].owner == getpid() && unlink(tk__temp[i].name) == 0)
      removed++;
    free(tk__temp[i].name);
  }
  free(tk__temp);
  tk__temp = nullptr;
  tk__ntemp = tk__captemp = 0;
  return removed;
}

/*
** tk.h -- toolkit settings: named settings read by name, and the list of
** temporary files the process has created.
**
** tk_GetEnv answers the value of a named setting.  The table of named
** settings is looked up first: a setting with an alias takes the alias's
** value when that is set, else its own; a name not in the table, or one
** without a value, is answered from the process environment (getenv).
**
** Temporary files: every generated temporary name is recorded with
** tk_AddTempName.  Whoever removes the file forgets the name with
** tk_ForgetTempName; names still recorded when the process exits (exit()
** or a return from main) are removed from the disk then, so a run that
** ends early leaves no temporary files behind.  A run that is killed
** cannot remove its files: temporaries therefore carry the pid (and, for
** those made beside a file they will replace, the host) of the process
** that made them, so that a later run can tell that process is gone and
** remove them (tk_RemoveStaleTemps).
**
** Files read whole (tk_ReadWholeFile) must be regular files: they are
** opened non-blocking, so that a FIFO or a device never stalls the open,
** checked with fstat on the open descriptor, and refused above a limit the
** caller gives (TK_TEXT_FILE_LIMIT for drawing lists and configuration
** files).
*/
#ifndef ZV_TOOLKIT_TK_TK_H
#define ZV_TOOLKIT_TK_TK_H

#include <cstdint>
#include <cstdio>

#include "platform/tmpfile/zvtmp.h"
#include "toolkit/msg/msg.h"

/* Named setting that gives the directory for temporary files; the
** environment variable of the same name answers when no setting does. */
#define TK_TMPDIR  "TMPDIR"

/* *value becomes the setting's value, or null when the name has none.
** Returns 0; flags are reserved (pass 0). */
MSG_ID tk_GetEnv(int32_t flags, const char *name, const char **value);

/* The setting's value or null. */
const char *tk_GetEnvValue(const char *name);

/* Record a temporary file name (copied).  0, or KTV_EXC_MEMORY when the
** copy cannot be made (the name is then not recorded). */
MSG_ID tk_AddTempName(const char *name);

/* Forget a recorded name (the caller has removed the file).  Returns 1
** when it was recorded, else 0. */
int tk_ForgetTempName(const char *name);

/* Remove every recorded file that this process created from the disk and
** forget all names; run at process exit, callable earlier.  Returns the
** number of files removed. */
int tk_RemoveTempFiles(void);

/* 1 when this process recorded the name (and has not forgotten it). */
int tk_HasTempName(const char *name);

/* ---- Files read whole and temporaries beside a target -------------------- */

/* The most a drawing list or a configuration file may hold: 64 MiB. */
#define TK_TEXT_FILE_LIMIT ((int64_t)64 << 20)

/* Reads the regular file at path whole into a new buffer (malloc; a NUL
** is appended, not counted in *len).  0, or one of these, returned and not
** issued (the caller names the file in its own report; errno is kept for
** the two system failures): TKS_OPEN_FAILED, TKS_NOT_REGULAR (a directory,
** FIFO, device or socket), TKS_TOO_LARGE (more than limit bytes, also
** when the file grows while it is read), TKS_READ_FAILED, TKS_NOMEM.  The
** texts of TKS_NOT_REGULAR and TKS_TOO_LARGE take (path) and
** (path, limit as long long). */
MSG_ID tk_ReadWholeFile(const char *path, int64_t limit, char **text, size_t *len);

/* A file's full path for a message: path itself when it begins with '/',
** else the working directory and path (path alone when the directory
** cannot be had).  malloc'ed; null only when memory ran out. */
char *tk_FullPath(const char *path);
/* After a failed system call on the file at path: issues and prints id at
** level error, a message of two texts (" %s: %s.": TKS_SYSTEM_REASON, or a
** writer's own of class EXC_FILEIO, which ends a run whose handler
** exits), with the full path and the system's reason for err (0: "a write
** fell short").  Returns id. */
MSG_ID tk_SystemReason(MSG_ID id, const char *path, int err);

/* The mark of a temporary made beside its target. */
#define TK_TEMP_MARK ZVTMP_MARK

/* Creates a temporary file beside target, named
** "<target>.zvtmp.<pid>.<host>.XXXXXX" (exclusive creation), with the mode
** a newly created file would get (platform/tmpfile/zvtmp.h), and records
** its name.  The descriptor
** (close-on-exec), or -1 with errno; *name is the malloc'ed name. */
int tk_CreateTempBeside(const char *target, char **name);

/* 1 when a temporary named path, which carries pid, belongs to a process
** that is gone: no process has the pid, or the pid is this process's and
** the name is not one it recorded. */
int tk_TempIsStale(long pid, const char *path);

/* Removes from dir every regular file carrying the temporary mark whose
** host is this host and whose process is gone.  The number removed. */
int tk_RemoveStaleTemps(const char *dir);

/* ---- The settings module's start-ups ------------------------------------
** tk_Init (the toolkit's first start-up step) registers set TKS and resets
** the module's settings: every one zero, the title the default text, the
** error and output streams standard error and standard output.
** tk_InitMemory registers TKM (memory helpers); tk_InitNamed registers TKN
** and creates the table of named settings, empty; tk_InitP and tk_InitQ
** register the sets of two start-up steps that have no other work.
** tk_Cleanup frees the table of named settings.  The list of temporary
** names is kept until the process exits, so that files still open (the
** swap files of models deleted later in the shutdown) are still removed.
** Names, numbers and texts of the five sets: tk_settings.cpp.
*/
#define TKS_NOMEM     MSGSET_ID(MSGSET_TKS, 1)
#define TKS_BADNAME   MSGSET_ID(MSGSET_TKS, 2)
#define TKS_OPEN_FAILED  MSGSET_ID(MSGSET_TKS, 3)   /* (path) */
#define TKS_NOT_REGULAR  MSGSET_ID(MSGSET_TKS, 4)   /* (path) */
#define TKS_TOO_LARGE    MSGSET_ID(MSGSET_TKS, 5)   /* (path, limit) */
#define TKS_READ_FAILED  MSGSET_ID(MSGSET_TKS, 6)   /* (path) */
#define TKS_SYSTEM_REASON MSGSET_ID(MSGSET_TKS, 7)  /* (full path, the system's reason) */
#define TKM_NOMEM     MSGSET_ID(MSGSET_TKM, 1)
#define TKM_BADCOUNT  MSGSET_ID(MSGSET_TKM, 2)
#define TKN_NOMEM     MSGSET_ID(MSGSET_TKN, 1)
#define TKN_TREE_ERR  MSGSET_ID(MSGSET_TKN, 2)
#define TKN_LIST_ERR  MSGSET_ID(MSGSET_TKN, 3)
#define TKP_STEP_ERR  MSGSET_ID(MSGSET_TKP, 1)
#define TKQ_STEP_ERR  MSGSET_ID(MSGSET_TKQ, 1)

#define TK_DEFAULT_TITLE "Kavro translator"

/* The module's settings: a title text, sixteen switches no operation of
** this system reads (kept zero), and the two streams its output goes to. */
typedef struct TK_SETTINGS {
  const char *title;
  int32_t words[16];
  FILE *err;
  FILE *out;
} TK_SETTINGS;
extern TK_SETTINGS tk_Settings;

MSG_ID tk_Init(void);
MSG_ID tk_InitMemory(void);
MSG_ID tk_InitNamed(void);
MSG_ID tk_InitP(void);
MSG_ID tk_InitQ(void);
MSG_ID tk_Cleanup(void);

#endif

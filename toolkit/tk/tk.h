/*
** tk.h -- toolkit settings: named settings read by name, and the list of
** temporary files the process has created.
**
** tk_GetEnv answers the value of a named setting.  The table of named
** settings is looked up first once it holds entries; a name not in it, or
** one without a value, is answered from the process environment (getenv).
**
** Temporary files: every generated temporary name is recorded with
** tk_AddTempName.  Whoever removes the file forgets the name with
** tk_ForgetTempName; names still recorded when the process exits (exit()
** or a return from main) are removed from the disk then, so a run that
** ends early leaves no temporary files behind.
*/
#ifndef ZV_TOOLKIT_TK_TK_H
#define ZV_TOOLKIT_TK_TK_H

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

#endif

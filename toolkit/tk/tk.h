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
** ends early leaves no temporary files behind.
*/
#ifndef ZV_TOOLKIT_TK_TK_H
#define ZV_TOOLKIT_TK_TK_H

#include <cstdio>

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

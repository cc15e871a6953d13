/*
** ndf_run.h -- the zvndf run: the translator driver, the state it keeps
** for the whole run and the hooks of its environment.
**
** ndf_RunTranslator runs the fixed steps of a run: status-window hook,
** message catalogue and "merla.err" (with the hook that hands the model
** store's reports to it, until the connection is closed), debug level,
** journal directory, command line, model-store connection, the temporary
** translation list "zvdwgs" in the journal directory, the parameter and
** configuration files (ndf_param.h), one direction over the NDF file, and
** the close sequence.
**
** Decisions taken here:
**  - The registry value "Journal" is the environment variable
**    KAVRO_JOURNAL (ndf_ReadRegistryValue maps a value name N to
**    KAVRO_<N in upper case>).  Unset, blank, or longer than 511
**    characters (refused, never cut) it is missing: 030020.  Paths use
**    '/': a journal directory that does not end in '/' gets one.
**  - The translation list is locked (flock) for the whole run, so a second
**    run on the same journal directory cannot overwrite it (or the
**    writer's pointer file beside it): a run that finds the list held by
**    a live run reports 020010 and 020013 and ends.  The list is rewound
**    for reading instead of being closed and reopened, so the lock is never
**    let go between writing and reading it; it is closed at the end of
**    the run and not deleted.
**  - "merla.err" and the log are held the same way for as long as they
**    are open (platform/write/zvwrite.h, rule 6): a run that finds either
**    held by another live run (one on another journal folder started in
**    the same folder; zvdwg writing the same log) writes over neither and
**    ends (020006 or 020009, then 020013), before any model or NDF file is
**    read or written.  It takes no name of its own: a run's messages are
**    always where the parameter file and the folder say.
**  - Exit code (ndf_ExitCode): 1 when the run ended before translating
**    (030020, 020030/020031, 030040, 030030, 020010, 020005, a parameter
**    or configuration file error, the NDF file not opened) or when a
**    model was reported skipped, not filed or not completely written
**    (the directions call ndf_NoteFailure); 2 when memory runs out
**    (ndf_OutOfMemory, the program's new-handler); otherwise 0.  Messages
**    about single elements leave it 0.
**  - A direction this build does not hold reports 030050 and fails the
**    run; the NDF file it would have written is not touched.
*/
#ifndef ZV_NDF_DRIVER_NDF_RUN_H
#define ZV_NDF_DRIVER_NDF_RUN_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

/* Debug level from KVDEDBG: above 0 the reader's command trace and the
** store's call trace, 11 and above ndf_DebugTrace. */
extern int16_t ndf_DebugLevel;

typedef struct ndf_RunState {
  std::string journal;        /* journal directory, ending in '/' */
  std::string list_name;      /* journal + "zvdwgs" */
  FILE *list;                 /* the temporary translation list, or null */
  std::string list_text;      /* its lines, held until the run's files are known */
  std::string param_name;     /* parameter file as given */
  FILE *param;                /* the parameter file, or null */
  int login_given;            /* 1 with login id and password */
  char login_id[9];           /* 8 characters, blank-filled, terminated */
  char password[9];
  double dim_tolerance;       /* 0.01, for the dimension reader */
  double dim_fine_tolerance;  /* 0.001 */
  int failed;                 /* the exit code will be 1 */
} ndf_RunState;
extern ndf_RunState ndf_Run;

/* The driver: every step of one run.  No result; see ndf_ExitCode. */
void ndf_RunTranslator(void);
/* 0, or 1 when ndf_NoteFailure was called during the run. */
int ndf_ExitCode(void);
/* Marks the run as failed (exit code 1): a step ended it, or a model was
** skipped, not filed or not completely written. */
void ndf_NoteFailure(void);
/* New-handler: ends the store's connection (models not filed are
** dropped, their temporaries and locks removed), prints "Memory error" on
** standard error and 020016 through the catalogue, and ends the process
** with code 2. */
void ndf_OutOfMemory(void);

/* Status-window hooks: nothing to show in this program; both return 0. */
int ndf_OpenStatusWindow(const char *title, int x, int y, int placement,
                         int width, int height);
int ndf_CloseStatusWindow(void);

/* Sets ndf_DebugLevel from the decimal integer KVDEDBG begins with (0
** without digits or when unset; clamped to the 16-bit range). */
void ndf_GetDebugLevel(void);
/* The value `name` of the Kavro registry key (the environment variable
** KAVRO_<NAME>) in a static 512-byte buffer, or null when it is not set
** or longer than 511 characters. */
const char *ndf_ReadRegistryValue(const char *name);
/* "%s Version 14.0.%d" (or "Version 14.0.%d" without a program name) with
** the build day count of "Dec 20 1996", into buf or a static buffer of
** 128 bytes; buf must hold 128 bytes too. */
const char *ndf_VersionText(const char *program, char *buf);

/* The run's own files known from its start -- the parameter file, the
** translation list and "merla.err" -- for the rule every file of the run
** is written by (zvwrite_AddRunFile). */
void ndf_AddStartFiles(void);
/* Journal directory from the registry (step 4): 0, or 1 after 030020. */
int ndf_SetJournalDirectory(void);
/* Opens (never through a symbolic link, only a regular file) and locks
** the translation list (step 8), leaving what it holds until
** ndf_WriteTranslationList: 0, or 1 after 020010 and 020013. */
int ndf_CreateTranslationList(void);
/* Writes the lines held in list_text over the list from its start and
** cuts the rest: 0, or 1 after 020012 and the system's reason. */
int ndf_WriteTranslationList(void);
/* Writes out what the translation list holds: 0, or 1 after 020012 and
** the system's reason (a full journal disk says so). */
int ndf_FlushTranslationList(void);
/* A file of the run that cannot be written (the translation list, the
** writer's pointer file): 020012 naming it, then 020013 with it and the
** system's reason for err (0: "a write to it failed").  1. */
int ndf_FileNotWritten(const std::string &name, int err);

#endif

/*
** txl_runfiles.h -- the run's own files as the drawing list names them:
** the list, the configuration file and the translations' drawings, so
** that neither the log nor an output drawing is written over one.
*/
#ifndef ZV_TRANSLATOR_RUN_TXL_RUNFILES_H
#define ZV_TRANSLATOR_RUN_TXL_RUNFILES_H

#include "translator/run/txl_run.h"

/* (what, its name, what it is, that file): a log or output drawing that
** would write over a file of the run; the run ends before anything is
** read or written. */
#define TXL_WRITES_OVER      DL5_ID(12)
/* (the folder, the system's reason): TMPDIR names no folder the run can
** write its temporaries in; the run ends before anything is read or
** written. */
#define TXL_BAD_TMPDIR       DL5_ID(13)
/* (the log file): another live run is writing it (it holds it); the run
** ends before anything is read or written. */
#define TXL_LOG_IN_USE       DL5_ID(14)

/* ---- The run's own files ---------------------------------------------------------- */
/* The drawing list and the configuration file are the run's own files of
** the rule every writer opens its file by (platform/write/zvwrite.h) once
** each has been read.  Calls each with the 0-based index and the drawing file name of every
** translation of the list that names one, in list order, until a call
** answers nonzero; that answer, a lock failure, or 0. */
typedef MSG_ID (*txl_ListedFileHook)(int32_t index, const char *file, void *ctx);
MSG_ID txl_EachListedFile(MDA_PTR translations, txl_ListedFileHook each, void *ctx);

#endif

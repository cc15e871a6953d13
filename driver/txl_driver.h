/*
** txl_driver.h -- zvdwg's driver: the start-up and teardown steps
** (txl_RunTranslator) and the run of the drawing list in one direction,
** handing each drawing (input) or chain of entries (output) to that
** direction's worker.  It sits above output/ and input/; what the
** directions share with it is in translator/run/txl_run.h.
**
** Decisions taken here, once:
**  - txl_RunTranslator answers the final status (0 or 1) and zvdwg exits
**    with it, so a reported fatal failure ends the process with code 1.
**    The memory and file-I/O exception handlers remove the run's
**    temporary files (toolkit/tk/tk.h) and exit with code 2.
**  - The log file: not one that is the drawing list or the configuration
**    file, not one reached through a symbolic link, only a regular file
**    (msg_OpenLog).  When none can be made the run says why on standard
**    error and goes on printing to the terminal only.  A log another live
**    run is writing (zvdwg or zvndf: the log is held while open) is never
**    written over: the second run ends with status 1 before anything is
**    read or written, saying so (TXL_LOG_IN_USE); it does not take a name
**    of its own, so a log is always found where the list says.
**  - Temporary block files that killed runs left are removed at start-up
**    (dof_RemoveStaleTemps).
**  - The working directory is restored on every path.
**  - One exception callback serves both the memory and the file-I/O class.
**  - The direction workers are the directions' own: the output worker
**    txlo_TranslateModel (output/txlo.h), the input worker
**    txli_TranslateDrawing (input/txli.h).
*/
#ifndef ZV_DRIVER_TXL_DRIVER_H
#define ZV_DRIVER_TXL_DRIVER_H

#include "translator/run/txl_run.h"

/* The whole run: start-up, one direction, teardown.  0 or 1. */
MSG_ID txl_RunTranslator(void);
/* Exception callback of the memory (2) and file-I/O (3) classes: prints
** the messages still queued (among them the one that raised it), then the
** toolkit message of that number, removes the run's temporary files,
** drops the model store's held filings and locks, and exits with code 2.
** zvdwg's memory exhaustion (zvheap_OnExhaustion) ends the run through it
** as well. */
void txl_FatalExitHandler(MSG_ID exception_class, MSG_ID message);
/* The working directory saved at start-up (null before). */
extern char *txl_SavedDirectory;

/* ---- Direction runs -------------------------------------------------------- */
/* TMPDIR, when set, names a folder the run can write its temporaries in:
** 0, or 1 after naming it with the system's reason (the run then ends
** before anything is read or written). */
MSG_ID txl_CheckTempFolder(void);
void txl_RunDirection(int list_model, MSG_ID *status);
void txl_RunOutput(int list_model, MSG_ID *status);
void txl_RunInput(int list_model, MSG_ID *status);
/* "[prefix ]Release 2.1.Apr 29 1997" into buffer, or a buffer of its own. */
char *txl_FormatVersion(const char *prefix, char *buffer);
#define TXL_VERSION_MAX 64

#endif

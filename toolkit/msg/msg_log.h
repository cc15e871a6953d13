/*
** msg_log.h -- what became of the writes to the log (msg_OpenLog).
**
** Every write to the log is checked.  The first that fails (a full disk,
** a file-size limit) ends the log there: MPM_WRITEERROR, naming the log
** and the system's reason, is printed at once on standard error only,
** nothing more is written to the log, printing goes on, and
** msg_LogWriteError tells the caller, whose exit code shows it.
** msg_CloseLog answers MPM_CLOSEERROR when the close fails, after saying
** so the same way.
*/
#ifndef ZV_TOOLKIT_MSG_MSG_LOG_H
#define ZV_TOOLKIT_MSG_MSG_LOG_H

#include "toolkit/msg/msg.h"

#define MPM_WRITEERROR  0x1000E  /* (log file, the system's reason) */

/* The system's reason (an errno) of the first write to the log that
** failed since it was opened, its close included; 0 while none did.  It
** stays after the log is closed. */
int msg_LogWriteError(void);

#endif

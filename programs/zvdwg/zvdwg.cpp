/*
** zvdwg.cpp -- entry of zvdwg, the DXF/DWG translator: starts the model
** access library, hands the command line to it and runs the translator.
**
** Exit codes: 0 the run succeeded, 1 it ended after a reported fatal
** failure or a listed translation was not done, 2 a memory or file-I/O
** error ended it at once (memory that runs out before the message system
** starts, under a small address-space limit, as well).  SIGXFSZ is ignored: a file-size limit makes
** the write fail and be reported.
**
** ZVDWG_TRACE names a file that receives, when the process ends, the
** model-access call trace and a last line "cwd DIR" with the working
** directory then (the end-to-end tests read it); unset, nothing is kept.
** It is never written over a file of the run (the list, the
** configuration, the log, a drawing read or written, a layer file, a
** SPLINE dump kept in the folder ZVDWG_SPLINE_DUMPS names) nor the
** store's: standard error says why it is not written, or why not whole.
*/
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/heap/zvheap.h"
#include "platform/zvacc1/zvacc1.h"
#include "driver/txl_driver.h"

static void zvdwg__WriteTrace(void)
{
  const char *path = getenv("ZVDWG_TRACE");
  if (!path || !*path) return;
  char *cwd = getcwd(nullptr, 0);
  const std::string tail = std::string("cwd ") + (cwd ? cwd : "?") + "\n";
  free(cwd);
  zvacc_WriteTrace("zvdwg", path, tail.c_str());
}

/* Memory that runs out at any moment, from the first allocation on, ends
** the run as the memory exception does: the messages still queued,
** " Memory error", the run's temporaries removed, exit code 2. */
static void zvdwg__OutOfMemory(void)
{
  txl_FatalExitHandler(EXC_MEMORY, KTV_EXC_MEMORY);
}

int main(int argc, char **argv)
{
  zvheap_OnExhaustion(zvdwg__OutOfMemory, " Memory error\n");
  zvheap_UseLargePages();
  /* A file-size limit then makes a write fail (EFBIG), which is reported
  ** as a file I/O error with the old file kept, instead of killing the
  ** run in the middle of a write. */
  signal(SIGXFSZ, SIG_IGN);
  IUE_batch_init();
  ACCARG.argc = (uint16_t)argc;
  ACCARG.argv = argv;
  IUE_set_parm(argv[0]);
  const char *trace = getenv("ZVDWG_TRACE");
  if (trace && *trace) {
    zvacc_TraceEnable(1);
    atexit(zvdwg__WriteTrace);
  }
  MSG_ID status = txl_RunTranslator();
  exit(status == 0 ? 0 : 1);
}

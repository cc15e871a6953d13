/*
** zvndf.cpp -- entry of zvndf, the neutral data file translator: starts
** the model access library, hands it the command line and runs the
** translator.
**
** Exit codes: 0 the run succeeded, 1 it ended before translating or a
** listed model was skipped, not filed or not completely written, 2 memory
** ran out.  SIGXFSZ is ignored: a file-size limit makes the write fail
** and be reported.
**
** ZVNDF_TRACE names a file that receives, when the process ends, the
** model-access call trace (the end-to-end tests read it); unset, nothing
** is kept.  It is never written over a file of the run nor the store's:
** standard error says why it is not written, or why not whole.
*/
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/heap/zvheap.h"
#include "ndf/driver/ndf_run.h"
#include "platform/zvacc1/zvacc1.h"

static void zvndf__WriteTrace(void)
{
  const char *path = getenv("ZVNDF_TRACE");
  if (path && *path) zvacc_WriteTrace("zvndf", path, "");
}

int main(int argc, char **argv)
{
  zvheap_OnExhaustion(ndf_OutOfMemory, "Memory error\n");
  zvheap_UseLargePages();
  /* A file-size limit then makes a write fail (EFBIG), which is reported,
  ** the old file kept, instead of killing the run in the middle of it. */
  signal(SIGXFSZ, SIG_IGN);
  const char *trace = getenv("ZVNDF_TRACE");
  if (trace && *trace) {
    zvacc_TraceEnable(1);
    atexit(zvndf__WriteTrace);
  }
  printf("%20s\n", "");
  IUE_batch_init();
  printf("%20s\n", "");
  ACCARG.argc = (uint16_t)argc;
  ACCARG.argv = argv;
  printf("%20s\n", "");
  IUE_set_parm(argv[0]);
  ndf_RunTranslator();
  return ndf_ExitCode();
}

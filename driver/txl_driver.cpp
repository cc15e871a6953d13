/*
** txl_driver.cpp -- txl_RunTranslator: zvdwg's fixed start-up steps, one
** direction run and the teardown that undoes exactly what was started;
** and the exception callback that ends the process on memory and file
** errors, removing the run's temporary files first; and the hook that
** hands the model store's reports to the message system.
*/
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "geometry/gdx.h"
#include "platform/write/zvwrite.h"
#include "platform/zvacc1/zvacc1.h"
#include "platform/zvacc1/zvacc1_runfiles.h"
#include "toolkit/dof/dof.h"
#include "toolkit/msg/msg_log.h"
#include "toolkit/tk/tk.h"
#include "driver/txl_driver.h"
#include "translator/txl_options.h"

char *txl_SavedDirectory = nullptr;

void txl_FatalExitHandler(MSG_ID exception_class, MSG_ID message)
{
  (void)message;
  /* Entered once: a failure while the run is being ended (memory again,
  ** as a rule, when printing needs what ran out) leaves the ending to the
  ** call that began it, which exits. */
  static int ending = 0;
  if (ending) return;
  ending = 1;
  /* The message that raised the exception is still queued (the raise
  ** comes before the print): it says what failed, so it goes out first.
  ** Flushing prints through the line buffer the message system holds. */
  msg_Flush(MSG_F_ALL);
  /* KTV message n is the text of exception class n: a failure, so on
  ** standard error with the other failures (and in the log).  Memory's
  ** is written as it stands: formatting a message takes memory. */
  if (exception_class == EXC_MEMORY)
    msg_WriteLine(0, " Memory error\n", stderr);
  else
    msg_Print(MSG_F_OPTIONS, MSGSET_ID(MSGSET_KTV, exception_class), MSG_OPT_STREAM, stderr,
              MSG_OPT_END);
  fflush(stdout);
  /* The half-written output file and the block files go before the
  ** process does, and so do the model store's held filings and locks: a
  ** run ended here leaves no temporary behind. */
  tk_RemoveTempFiles();
  ZV_buend(1, 1);
  exit(2);
}

/* The model store's reports go through the message system: under the
** drawing's heading, into the log, at level error when they say why a
** call failed and warning for a notice. */
static void txl__StoreReport(int kind, const char *line)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXL_STORE_REPORT, kind == ZV_REPORT_NOTICE ? MSG_WARNING : MSG_ERROR,
                 line);
}

MSG_ID txl_RunTranslator(void)
{
  MSG_ID status = 0;
  int toolkit = 0, layer = 0, geometry = 0, run = 0;
  int list_model = 0, config_model = 0;
  char title[64];

  txl_ResetStatusWindow();
  snprintf(title, sizeof title, "%s", TXL_STATUS_TITLE);
  txl_SetStatusWindow(title, 0, 0, 1, 800, 400);
  txl_SavedDirectory = getcwd(nullptr, 0);
  /* Every file the run writes is opened by one rule, which keeps the
  ** writers off the run's own files (named as each is read) and off the
  ** model store's. */
  zvwrite_ForgetRunFiles();
  zvacc_GuardStoreFiles();

  if ((status = msg_Init()) != 0) goto teardown;
  toolkit = 1;
  msg_SetHandler(EXC_FILEIO, txl_FatalExitHandler);
  msg_SetHandler(EXC_MEMORY, txl_FatalExitHandler);
  /* Block files of runs that were killed (a run that ends removes its
  ** own). */
  dof_RemoveStaleTemps();
  if ((status = txl_InitXlateLayer(0)) != 0) goto teardown;
  layer = 1;
  if ((status = gdx_InitLibrary(0)) != 0) goto teardown;
  geometry = 1;
  txl_RegisterMessageSets(&status);
  zvacc_SetReportHook(txl__StoreReport);
  if ((status = msg_Print(0, TXLC_NOTICE)) != 0) goto teardown;

  if (status == 0) status = txl_CheckTempFolder();
  if (status == 0) txl_ReadDrawingList(&list_model, &status);
  if (status == 0) txl_ReadConfigFile(list_model, &config_model, &status);
  if (status == 0) txl_ParseOptions(list_model, config_model, &status);
  if (status == 0) txl_OpenDraftingConnection(&status);
  run = 1;
  if (status == 0) txl_RunDirection(list_model, &status);

teardown:
  if (status != 0) msg_Flush(MSG_F_ALL);
  if (txl_SavedDirectory) {
    if (chdir(txl_SavedDirectory) != 0)
      fprintf(stderr, "zvdwg: cannot return to %s\n", txl_SavedDirectory);
    free(txl_SavedDirectory);
    txl_SavedDirectory = nullptr;
  }
  if (run) ZV_buend(1, 1);
  zvacc_SetReportHook(nullptr);
  if (geometry) gdx_TermLibrary(0);
  if (layer) txl_TermXlateLayer(0);
  if (toolkit) {
    msg_Shutdown();
    /* After the shutdown: the configuration models it deletes are typed
    ** by these definitions. */
    txl_ReleaseTransDefinition();
    txl_ReleaseCfhDefinition();
    txl_FreeOptions();
  }
  /* A start-up failure of the toolkit, layer or geometry is a message id;
  ** the run's steps leave 1.  Either way the run failed.  So did a run
  ** whose log could not be written whole (a full disk): its translations
  ** are done, and standard error has said where the log ends and why. */
  if (msg_LogWriteError() != 0) return 1;
  return status == 0 ? 0 : 1;
}

/*
** ndf_run.cpp -- the translator driver: the steps of a run in their
** order, what ends a run and what only skips the translation, and the
** close sequence every started run goes through.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/driver/ndf_run.h"
#include "ndf/ndf_line.h"
#include "ndf/reader/ndf_reader.h"
#include "ndf/writer/ndf_writer.h"
#include "platform/write/zvwrite.h"
#include "platform/zvacc1/zvacc1.h"
#include "platform/zvacc1/zvacc1_runfiles.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

ndf_RunState ndf_Run;
int16_t ndf_DebugLevel = 0;

void ndf_NoteFailure(void) { ndf_Run.failed = 1; }

void ndf_AddStartFiles(void) {
  zvwrite_AddRunFile(ZVWRITE_READ, "the parameter file", ndf_Run.param_name.c_str());
  zvwrite_AddRunFile(ZVWRITE_JOURNAL, "the translation list", ndf_Run.list_name.c_str());
  zvwrite_AddRunFile(ZVWRITE_MESSAGES, "the message file", "merla.err");
}
int ndf_ExitCode(void) { return ndf_Run.failed ? 1 : 0; }

void ndf_OutOfMemory(void) {
  /* The store lets go of the models it was building or filing, their
  ** temporaries and their locks (freeing their memory too): nothing half
  ** filed stays, and no lock waits for the next run to remove it. */
  ZV_buend(1, 999);
  static const char text[] = "Memory error\n";
  ssize_t w = write(2, text, sizeof text - 1);
  (void)w;
  /* The console, the log and "merla.err" say it too, after whatever
  ** progress line came last ("Filing model ..."). */
  ndf_ReportMessage(NDF_MSG_OUT_OF_MEMORY);
  exit(2);
}

/* The model store's reports go through the catalogue (console, log file,
** "merla.err"): why a call failed is held for the failure's own message
** and printed before it at its level; a notice (020015) is printed at once,
** after the reasons still held.  The arguments a caller may be filling
** around its store call are kept. */
static void ndf__StoreReport(int kind, const char *line) {
  if (kind != ZV_REPORT_NOTICE) {
    ndf_HoldStoreReason(line);
    return;
  }
  ndf_FlushStoreReasons();
  ndf_MessageArgsRec kept = ndf_MessageArgs;
  ndf_MessageArgs.texts[0] = line;
  ndf_ReportMessage(NDF_MSG_STORE_NOTICE);
  ndf_MessageArgs = kept;
}

int ndf_OpenStatusWindow(const char *, int, int, int, int, int) { return 0; }
int ndf_CloseStatusWindow(void) { return 0; }

void ndf_GetDebugLevel(void) {
  const char *v = getenv("KVDEDBG");
  long level = v ? strtol(v, nullptr, 10) : 0;
  if (level > INT16_MAX) level = INT16_MAX;
  if (level < INT16_MIN) level = INT16_MIN;
  ndf_DebugLevel = (int16_t)level;
}

/* Step 5: the command line.  0, or 1 after its message. */
static int ndf__CommandLine(void) {
  ndf_RunState &r = ndf_Run;
  int argc = ACCARG.argc;
  char **argv = ACCARG.argv;
  if (argc != 2 && argc != 4) {
    ndf_MessageArgs.texts[0] = argc > 0 && argv && argv[0] ? argv[0] : "zvndf";
    ndf_ReportMessage("030040");
    return 1;
  }
  r.param_name = argv[1];
  r.login_given = argc == 4;
  memset(r.login_id, ' ', 8);
  memset(r.password, ' ', 8);
  r.login_id[8] = r.password[8] = 0;
  if (argc == 4) {
    if (strlen(argv[2]) > 8) {
      ndf_ReportMessage("020030");
      return 1;
    }
    if (strlen(argv[3]) > 8) {
      ndf_ReportMessage("020031");
      return 1;
    }
    memcpy(r.login_id, argv[2], strlen(argv[2]));
    memcpy(r.password, argv[3], strlen(argv[3]));
  }
  return 0;
}

/* "merla.err" of a run that ended before its files were all known,
** checked against those it knows. */
static void ndf__WriteHeldMessages(void) { ndf_OpenRunMessageFile(); }

void ndf_RunTranslator(void) {
  ndf_RunState &r = ndf_Run;
  r.list = r.param = nullptr;
  r.list_text.clear();
  r.param_name.clear();
  r.list_name.clear();
  r.failed = 0;
  /* Every file the run writes is opened by one rule, which keeps the
  ** writers off the run's own files (named as each becomes known) and off
  ** the model store's. */
  zvwrite_ForgetRunFiles();
  zvacc_GuardStoreFiles();
  ndf_OpenStatusWindow("ZVDE Status Window", 0, 0, 1, 800, 400);      /* 1 */
  ndf_InitMessageCatalogue();                                           /* 2 */
  ndf_SetHeaderStyle(1);
  zvacc_SetReportHook(ndf__StoreReport);
  ndf_CloseLog();
  ndf_CloseNeutralFile();
  r.dim_tolerance = 0.01;
  r.dim_fine_tolerance = 0.001;
  ndf_GetDebugLevel();                                                  /* 3 */
  const int early = ndf_SetJournalDirectory() || ndf__CommandLine();     /* 4, 5 */
  ndf_AddStartFiles();
  if (early) {
    ndf_NoteFailure();
    ndf__WriteHeldMessages();
    return;
  }
  const int32_t start[3] = {31, 0, 1};                                  /* 6 */
  int32_t reply[2] = {0, 0};
  int16_t st = ZV_bubegn(0, start, reply, 100010);
  if (st != 0) {
    ndf_MessageArgs.ints[0] = st;
    ndf_ReportMessage("030030");
    ndf_NoteFailure();
    ndf__WriteHeldMessages();
    return;
  }
  const int32_t mode[3] = {ndf_DebugLevel > 0 ? 1 : 0, 0, 11};          /* 7 */
  ZV_bumode(1, mode, 100020);
  if (ndf_CreateTranslationList() == 0) {                               /* 8 */
    r.param = fopen(r.param_name.c_str(), "r");                         /* 9 */
    if (!r.param) {
      ndf_MessageArgs.texts[0] = r.param_name;
      ndf_ReportMessage("020005");
      ndf_NoteFailure();
    } else {
      int16_t direction = 0;                                            /* 10 */
      if (ndf_ReadParameterFile(&direction) != 0) {
        ndf_NoteFailure();
      } else if (ndf_FlushTranslationList()) {
        ndf_NoteFailure();
      } else if (fseek(r.list, 0, SEEK_SET) != 0) {
        ndf_MessageArgs.texts[0] = r.list_name;
        ndf_ReportMessage("020012");
        ndf_NoteFailure();
      } else {
        ndf_Ndf.line = 0;
        if (direction == 1)
          ndf_ReadNeutralFile();
        else
          ndf_WriteNeutralFile();
      }
      fclose(r.param);                                                  /* 11 */
      r.param = nullptr;
    }
    fclose(r.list);
    r.list = nullptr;
  } else {
    ndf_NoteFailure();
  }
  ndf_CloseNeutralFile();                                               /* 12 */
  ndf_FlushStoreReasons();
  ndf_CloseLog();
  ndf__WriteHeldMessages();
  ZV_buend(1, 999);
  zvacc_SetReportHook(nullptr);
  ndf_CloseStatusWindow();
}

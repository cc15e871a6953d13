/*
** txl_run.cpp -- the direction runs: log file, banner, option echo, the
** walk over the drawing list handing each drawing (input) or chain of
** entries (output) to the direction's worker, the end line and the count
** of failed entries that decides the run's status.
*/
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/txl_driver.h"
#include "input/txli.h"
#include "output/txlo.h"
#include "toolkit/cfg/cfg.h"
#include "translator/txl_options.h"

static const char *txl__YesNo(int32_t flag) { return flag ? "YES" : "NO"; }
static const char *txl__Text(const char *text) { return text ? text : ""; }

char *txl_FormatVersion(const char *prefix, char *buffer)
{
  static char own[TXL_VERSION_MAX];
  char *out = buffer ? buffer : own;
  if (prefix)
    snprintf(out, TXL_VERSION_MAX, "%s Release 2.%d.%s", prefix, 1, "Apr 29 1997");
  else
    snprintf(out, TXL_VERSION_MAX, "Release 2.%d.%s", 1, "Apr 29 1997");
  return out;
}

/* The log file, when one may be written there: not the drawing list or
** the configuration file, not reached through a symbolic link, only a
** regular file.  Without one the run says why and goes on printing to the
** terminal. */
static void txl__OpenLog(const char *log)
{
  struct stat st;
  const char *why = nullptr;
  if (log && *log && lstat(log, &st) == 0) {
    if (S_ISLNK(st.st_mode)) why = "a symbolic link";
    else if (!S_ISREG(st.st_mode)) why = txl_OutputProblem(log);
    else why = txl_InputFileRole(&st);
  }
  if (why) {
    msg_IssuePrint(MSG_F_DISCARD, TXL_LOG_REFUSED, MSG_WARNING, log, why);
    return;
  }
  if (msg_OpenLog(0, log) != 0) {
    const char *reason = strerror(errno);
    msg_IssuePrint(MSG_F_DISCARD, TXL_LOG_NOT_MADE, MSG_WARNING, log ? log : "", reason);
  }
}

/* After the last entry: a run that counted failed entries says how many
** and ends with status 1. */
static void txl__EndEntries(MSG_ID *status)
{
  if (*status != 0 || txl_FailedEntries == 0) return;
  msg_IssuePrint(MSG_F_DISCARD, TXL_ENTRIES_FAILED, MSG_FATAL, (int)txl_FailedEntries,
                 (int)txl_ListEntries);
  *status = 1;
}

/* Log, notice and banner, common to both directions. */
static void txl__StartRun(void)
{
  char version[TXL_VERSION_MAX];
  txl_FailedEntries = 0;
  txl__OpenLog(txl_Options.logfile);
  msg_Print(MSG_F_LOGONLY, TXLC_NOTICE);
  msg_Layout.alignment = MSG_ALIGN_CENTRE;
  msg_Print(0, TXLC_BANNER,
            strcmp(txl_Options.file_type, "DWG") == 0 ? "Kavro Direct" : "Kavro External",
            txl_Options.file_type, txl_FormatVersion(nullptr, version));
  msg_Layout.alignment = MSG_ALIGN_LEFT;
}

static void txl__EndRun(char *cwd)
{
  if (cwd) {
    if (chdir(cwd) != 0) msg_Issue(0, KTV_BAD_FILENAME, MSG_WARNING, cwd);
    free(cwd);
  }
  msg_CloseLog();
}

static const char *txl__LayerMethod(int32_t method)
{
  switch (method) {
  case TXL_LAYER_BYLINETYPE: return "BYLINETYPE";
  case TXL_LAYER_BYCOLOR: return "BYCOLOR";
  case TXL_LAYER_BYOVERLAY: return "BYOVERLAY";
  default: return "BYVIEW";
  }
}

static void txl__EchoOutputOptions(void)
{
  const txl_OptionRecord &o = txl_Options;
  msg_Print(0, TXLC_OUTPUT_ECHO, txl__Text(o.dir), txl__Text(o.logfile),
            txl__Text(o.overwrite), o.file_type, txl__Text(o.blockname), o.file_type,
            txl__YesNo(o.colorwhite), txl__LayerMethod(o.layer_method),
            txl__Text(o.layertarget_name), txl__YesNo(o.fill), txl__Text(o.noshow),
            txl__YesNo(o.points), txl__YesNo(o.createdimension), o.textstyle,
            txl__Text(o.textfont), o.linapp, txl__YesNo(o.rndtext),
            txl__YesNo(o.unique_layer_names), o.file_type, (int)o.file_version,
            txl__YesNo(o.geotol), txl__YesNo(o.widelines));
  msg_Print(0, TXLC_MAP_HEADING);
  for (int32_t i = 0; i < o.layer_map_count && i < TXL_MAX_LAYER_MAPS; i++)
    msg_Print(0, TXLC_MAP_PAIR, (int)i, o.layer_map[i].zvattr, o.file_type,
              o.layer_map[i].layername);
}

/* The drawing file of the entry, as the list names it, heads the first
** message of its translation on standard error. */
static void txl__Heading(const TransEntry *entry)
{
  std::string line = "--- Drawing file ";
  line += entry->file ? entry->file : "";
  line += " ---\n";
  msg_SetHeading(line.c_str());
}

void txl_RunInput(int list_model, MSG_ID *status)
{
  int32_t index = 0;
  MDA_PTR translations = MDA_NULL_PTR;
  *status = 0;
  char *cwd = getcwd(nullptr, 0);
  txl__StartRun();
  const txl_OptionRecord &o = txl_Options;
  msg_Print(0, TXLC_INPUT_ECHO, txl__Text(o.dir), txl__Text(o.logfile),
            txl__Text(o.overwrite), o.file_type, txl__Text(o.bylayer),
            txl__Text(o.dimexplode), txl__Text(o.polyline), txl__Text(o.polylinewid),
            o.textscale, txl__Text(o.frozenlayers));
  msg_Print(0, TXLC_INPUT_BEGINS);
  txli_RegisterBlockHandlers();
  *status = txl_GetSection(list_model, TXL_TRANS_LIST, "translations", &translations);
  if (*status == 0) txl_NextInputEntry(translations, nullptr, &index, status);
  while (*status == 0 && txl_CurrentEntry) {
    txl__Heading(txl_CurrentEntry);
    txli_TranslateDrawing(status);
    txl_FreeEntryChain(txl_CurrentEntry);
    txl_CurrentEntry = nullptr;
    if (*status == 0) txl_NextInputEntry(translations, nullptr, &index, status);
  }
  msg_SetHeading(nullptr);
  if (*status == 0) msg_Print(0, TXLC_INPUT_ENDS);
  txl__EndEntries(status);
  txl__EndRun(cwd);
  txl__EndStep(status, 0);
}

void txl_RunOutput(int list_model, MSG_ID *status)
{
  int32_t index = 0;
  int32_t *processed = nullptr;
  MDA_PTR translations = MDA_NULL_PTR;
  *status = 0;
  char *cwd = getcwd(nullptr, 0);
  txl__StartRun();
  txl__EchoOutputOptions();
  msg_Print(0, TXLC_OUTPUT_BEGINS);
  *status = txl_GetSection(list_model, TXL_TRANS_LIST, "translations", &translations);
  if (*status == 0) txl_NewProcessedFlags(translations, &processed, status);
  if (*status == 0) txl_NextOutputChain(translations, nullptr, &index, processed, status);
  while (*status == 0 && txl_CurrentEntry) {
    txl__Heading(txl_CurrentEntry);
    txlo_TranslateModel(status);
    txl_FreeEntryChain(txl_CurrentEntry);
    txl_CurrentEntry = nullptr;
    if (*status == 0) txl_NextOutputChain(translations, nullptr, &index, processed, status);
  }
  msg_SetHeading(nullptr);
  if (*status == 0) msg_Print(0, TXLC_OUTPUT_ENDS);
  txl__EndEntries(status);
  txl__EndRun(cwd);
  free(processed);
  txl__EndStep(status, 1);
}

void txl_RunDirection(int list_model, MSG_ID *status)
{
  *status = 0;
  if (txl_Options.dir && strcmp(txl_Options.dir, "OUTPUT") == 0)
    txl_RunOutput(list_model, status);
  else
    txl_RunInput(list_model, status);
  txl__EndStep(status, 1);
}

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
#include "platform/write/zvwrite.h"
#include "output/txlo.h"
#include "toolkit/cfg/cfg.h"
#include "translator/run/txl_runfiles.h"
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

/* The rule's flags for the log: the log the list does not name is one the
** run chose in the folder it starts in, refused only as what is, or leads
** to, one of the store's own, not as a new name beside them (zvdwg may be
** started in a user's folder).  Checked and opened alike. */
static int txl__LogFlags(const char *log)
{
  return log && strcmp(log, TXL_DEFAULT_LOG) == 0 ? ZVWRITE_NEAR : 0;
}

/* The log file, opened by the rule every file of the run is (no symbolic
** link followed, only a regular file, never written through another name
** of it; a name that is a file of the run has ended the run before,
** txl__CheckRunFiles).  Without one the run says why and goes on printing
** to the terminal.  A log another live run is writing (it holds it: two
** runs started in one folder, zvdwg and zvndf given one log) is never
** written over: this run ends before anything is read or written, saying
** so.  0, or 1 then. */
static MSG_ID txl__OpenLog(const char *log)
{
  if (msg_OpenLog(txl__LogFlags(log), log) == 0) return 0;
  const int err = errno;
  const zvwrite_Refusal *r = zvwrite_Last();
  if (log && *log && r->why == ZVWRITE_BUSY) {
    msg_IssuePrint(MSG_F_DISCARD, TXL_LOG_IN_USE, MSG_FATAL, log);
    return 1;
  }
  if (log && *log && r->why != ZVWRITE_SYSTEM && r->why != ZVWRITE_OK)
    msg_IssuePrint(MSG_F_DISCARD, TXL_LOG_REFUSED, MSG_WARNING, log, zvwrite_Phrase(r));
  else
    msg_IssuePrint(MSG_F_DISCARD, TXL_LOG_NOT_MADE, MSG_WARNING, log ? log : "", strerror(err));
  return 0;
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

/* Log, notice and banner, common to both directions: 0, or 1 when the
** log is another run's (the run ends). */
static MSG_ID txl__StartRun(void)
{
  char version[TXL_VERSION_MAX];
  txl_FailedEntries = 0;
  if (txl__OpenLog(txl_Options.logfile) != 0) return 1;
  msg_Print(MSG_F_LOGONLY, TXLC_NOTICE);
  msg_Layout.alignment = MSG_ALIGN_CENTRE;
  msg_Print(0, TXLC_BANNER,
            strcmp(txl_Options.file_type, "DWG") == 0 ? "Kavro Direct" : "Kavro External",
            txl_Options.file_type, txl_FormatVersion(nullptr, version));
  msg_Layout.alignment = MSG_ALIGN_LEFT;
  return 0;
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
  if (txl__StartRun() != 0) {
    *status = 1;
    txl__EndRun(cwd);
    return;
  }
  const txl_OptionRecord &o = txl_Options;
  msg_Print(0, TXLC_INPUT_ECHO, txl__Text(o.dir), txl__Text(o.logfile),
            txl__Text(o.overwrite), o.file_type, txl__Text(o.bylayer),
            txl__Text(o.dimexplode), txl__Text(o.polyline), txl__Text(o.polylinewid),
            o.textscale, txl__Text(o.frozenlayers));
  msg_Print(0, TXLC_INPUT_BEGINS);
  txli_RegisterBlockHandlers();
  txli_WatchRunModels(1);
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
  txli_WatchRunModels(0);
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
  if (txl__StartRun() != 0) {
    *status = 1;
    txl__EndRun(cwd);
    return;
  }
  txlo_ForgetRunFiles();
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

/* The temporaries' folder, before the drawing list is read (reading it
** may already need a block file there): a run that cannot write them
** would fail midway with only a temporary's name to show for it. */
MSG_ID txl_CheckTempFolder(void)
{
  const char *tmp = getenv("TMPDIR");
  if (!tmp || !*tmp) return 0;
  struct stat st;
  const char *why = nullptr;
  if (stat(tmp, &st) != 0) why = strerror(errno);
  else if (!S_ISDIR(st.st_mode)) why = strerror(ENOTDIR);
  else if (access(tmp, W_OK | X_OK) != 0) why = strerror(errno);
  if (!why) return 0;
  msg_IssuePrint(MSG_F_DISCARD, TXL_BAD_TMPDIR, MSG_FATAL, tmp, why);
  return 1;
}

/* ---- The run's own files ------------------------------------------------ */

/* What the run would write (the log, an output drawing) set against the
** files it reads or writes: the first clash found. */
typedef struct txl__FileCheck {
  std::string what;        /* "log file", or "DXF file" for an output drawing */
  std::string name;        /* as given */
  const char *role;        /* the file it would write over, what it is */
  std::string other;       /* and its name */
} txl__FileCheck;

/* The files of the run a name may not be (the list, the configuration
** file, the log, the drawings of the other direction's kind) and the
** model store's own (its folders, every model, lock and temporary; not a
** file beside its drive folders).  self is the kind of file the name is
** for. */
static int txl__ClashesWithRun(txl__FileCheck *c, int self, int flags)
{
  zvwrite_Refusal r;
  if (!zvwrite_Clash(c->name.c_str(), self, flags, &r)) return 0;
  static std::string role;
  role = r.role;
  c->role = role.c_str();
  c->other = r.other;
  return 1;
}

/* Each translation's drawing, found where the direction reads or writes
** it, is a file of the run of the direction's kind: no writer of another
** kind writes it (the log, a trace, a dump), whoever names it. */
static MSG_ID txl__AddDrawing(int32_t index, const char *file, void *ctx)
{
  char path[TXLI_PATH_MAX];
  if (txli_BuildInputPath(file, path) != 0) return 0;   /* refused by its walk */
  char role[64];
  snprintf(role, sizeof role, "the drawing of translation %d", (int)index + 1);
  zvwrite_AddRunFile(*(const int *)ctx, role, path);
  return 0;
}

/* An output drawing may not be a file of the run of another kind. */
static MSG_ID txl__CheckOutput(int32_t index, const char *file, void *ctx)
{
  (void)index;
  char path[TXLI_PATH_MAX];
  if (txli_BuildInputPath(file, path) != 0) return 0;
  txl__FileCheck out = {std::string(txl_Options.file_type) + " file", path, nullptr, ""};
  if (!txl__ClashesWithRun(&out, ZVWRITE_OUTPUT, 0)) return 0;
  *(txl__FileCheck *)ctx = out;
  return 1;
}

/* Neither the log nor an output drawing is a file the run reads or
** writes, nor inside the model store: 0, or 1 after saying which file
** would be written over, before anything is read or written. */
static MSG_ID txl__CheckRunFiles(int list_model)
{
  MDA_PTR translations = MDA_NULL_PTR;
  const char *log = txl__Text(txl_Options.logfile);
  const bool output = txl_Options.dir && strcmp(txl_Options.dir, "OUTPUT") == 0;
  zvwrite_AddRunFile(ZVWRITE_LOG, "the log file", log);
  const bool listed = cfg_GetEntity(list_model, TXL_TRANS_LIST, &translations) == 0;
  int kind = output ? ZVWRITE_OUTPUT : ZVWRITE_READ;
  if (listed) txl_EachListedFile(translations, txl__AddDrawing, &kind);
  txl__FileCheck c = {"log file", log, nullptr, ""};
  if (!txl__ClashesWithRun(&c, ZVWRITE_LOG, txl__LogFlags(log)) && listed && output)
    txl_EachListedFile(translations, txl__CheckOutput, &c);
  if (!c.role) return 0;
  msg_IssuePrint(MSG_F_DISCARD, TXL_WRITES_OVER, MSG_FATAL, c.what.c_str(), c.name.c_str(),
                 c.role, c.other.c_str());
  return 1;
}

void txl_RunDirection(int list_model, MSG_ID *status)
{
  *status = txl__CheckRunFiles(list_model);
  if (*status != 0) return;
  if (txl_Options.dir && strcmp(txl_Options.dir, "OUTPUT") == 0)
    txl_RunOutput(list_model, status);
  else
    txl_RunInput(list_model, status);
  txl__EndStep(status, 1);
}

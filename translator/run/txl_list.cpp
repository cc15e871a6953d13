/*
** txl_list.cpp -- reading the drawing list and the configuration file it
** names, the general options, the checks of the list's entries and the
** two walks over the list: one drawing at a time (input) and one chain of
** entries per output file (output); and the count of entries whose
** translation failed.
*/
#include <cstdlib>
#include <sys/stat.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/write/zvwrite.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/cfg/cfg.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "translator/run/txl_runfiles.h"
#include "translator/txl_options.h"

TransEntry *txl_CurrentEntry = nullptr;
int32_t txl_ListEntries = 0;
int32_t txl_FailedEntries = 0;

void txl_CountFailedEntries(int32_t n)
{
  if (n > 0) txl_FailedEntries += n;
}

static int txl__Missing(const char *text) { return !text || !*text; }

/* The two files read and their models, so that a missing section is
** named with the file it is missing from. */
static std::string txl__ListName, txl__ConfigName;
static int txl__ListModel = -1, txl__ConfigModel = -1;

MSG_ID txl_GetSection(int model, DTF dtf, const char *section, MDA_PTR *ptr)
{
  MSG_ID st = cfg_GetEntity(model, dtf, ptr);
  if (st != CFG_ENT_NOT_FOUND) return st;
  if (model == txl__ListModel)
    msg_Issue(0, TXL_NO_SECTION, MSG_FATAL, "drawing list", txl__ListName.c_str(), section);
  else if (model == txl__ConfigModel)
    msg_Issue(0, TXL_NO_SECTION, MSG_FATAL, "configuration file", txl__ConfigName.c_str(),
              section);
  else
    msg_Issue(0, TXL_NO_SECTION, MSG_FATAL, "file", "(unknown)", section);
  return 1;
}

void txl_ReadDrawingList(int *list_model, MSG_ID *status)
{
  *status = 0;
  *list_model = 0;
  const char *name = (ACCARG.argc > 1 && ACCARG.argv && !txl__Missing(ACCARG.argv[1]))
                         ? ACCARG.argv[1] : nullptr;
  const char *shown = name ? name : TXL_NO_LIST_NAME;
  msg_Print(MSG_F_STREAMONLY, TXLC_PARSING_LIST, shown);
  const DDF *ddf = nullptr;
  *status = txl_TransDefinition(&ddf);
  if (*status == 0 && name) *status = cfg_ReadFile(0, ddf, name, nullptr, list_model);
  txl__ListName = shown;
  txl__ListModel = *list_model;
  /* A list the reader had to recover from is not used: what it lost is
  ** unknown (a translation, the overwrite flag, the file type). */
  if (*status == 0 && name && cfg_ErrorCount() > 0) *status = 1;
  /* Neither the log nor an output drawing is written over it. */
  if (*status == 0 && name) zvwrite_AddRunFile(ZVWRITE_READ, "the drawing list", name);
  if (*status != 0 || !name) {
    msg_IssuePrint(MSG_F_STREAMONLY, TXLC_READ_ERROR, MSG_FATAL, shown);
    *status = 1;
  }
  txl__EndStep(status, 0);
}

void txl_ReadConfigFile(int list_model, int *config_model, MSG_ID *status)
{
  MDA_PTR ptr = MDA_NULL_PTR;
  txl_ConfigFileRec *rec = nullptr;
  *status = 0;
  *config_model = 0;
  *status = txl_GetSection(list_model, TXL_TRANS_CONFIG, "config_file", &ptr);
  if (*status == 0) *status = mda_LockEntity(0, ptr, (void **)&rec);
  if (*status != 0) {
    txl__EndStep(status, 0);
    return;
  }
  const char *name = rec->config_file_name;
  const char *shown = txl__Missing(name) ? "(no configuration file given)" : name;
  msg_Print(0, TXLC_PARSING_CONFIG, shown);
  const DDF *cfh = nullptr;
  *status = txl_CfhDefinition(&cfh);
  if (*status == 0) *status = cfg_ReadFile(0, cfh, name, nullptr, config_model);
  txl__ConfigName = shown;
  txl__ConfigModel = *config_model;
  if (*status == 0 && cfg_ErrorCount() > 0) *status = 1;   /* as for the list */
  if (*status == 0 && name) zvwrite_AddRunFile(ZVWRITE_READ, "the configuration file", name);
  if (*status != 0) {
    MSG_ID why = *status;
    msg_IssuePrint(MSG_F_STREAMONLY, TXLC_READ_ERROR, MSG_FATAL, shown);
    if (why == CFG_OPEN_ERROR)
      msg_IssuePrint(MSG_F_STREAMONLY, TXLC_OPEN_ERROR, MSG_FATAL, shown);
    *status = 1;
  }
  /* An unlock failure is issued by the entity database. */
  MSG_ID ust = mda_UnlockEntity(0, ptr);
  if (ust != 0 && *status == 0) *status = ust;
  txl__EndStep(status, 0);
}

/* Replaces an option text by an own copy. */
static MSG_ID txl__KeepText(char **field, const char *text)
{
  char *copy = strdup(text);
  if (!copy) return KTV_EXC_MEMORY;
  free(*field);
  *field = copy;
  return 0;
}

static MSG_ID txl__GeneralChecks(txl_DirectionRec *rec)
{
  MSG_ID st;
  if (txl__Missing(rec->dir)) return TXLC_NO_DIR;
  txl_UpperCase(rec->dir);
  if (strcmp(rec->dir, "INPUT") != 0 && strcmp(rec->dir, "OUTPUT") != 0) return TXLC_BAD_DIR;
  if ((st = txl__KeepText(&txl_Options.dir, rec->dir)) != 0) return st;

  if (txl__Missing(rec->logfile)) {
    st = txl__KeepText(&txl_Options.logfile, TXL_DEFAULT_LOG);
  } else {
    if (strlen(rec->logfile) > TXL_LOGFILE_MAX) return TXLC_LONG_LOGFILE;
    st = txl__KeepText(&txl_Options.logfile, rec->logfile);
  }
  if (st) return st;

  if (txl__Missing(rec->overwrite)) {
    st = txl__KeepText(&txl_Options.overwrite, "NO");
  } else {
    txl_UpperCase(rec->overwrite);
    if (strcmp(rec->overwrite, "YES") != 0 && strcmp(rec->overwrite, "NO") != 0)
      return TXLC_BAD_OVERWRITE;
    st = txl__KeepText(&txl_Options.overwrite, rec->overwrite);
  }
  if (st) return st;

  /* Compared as written, on the first three characters only. */
  const char *type = "DXF";
  if (!txl__Missing(rec->file_type)) {
    if (strncmp(rec->file_type, "DWG", 3) == 0) type = "DWG";
    else if (strncmp(rec->file_type, "DXF", 3) != 0) return TXL_BAD_FILE_TYPE;
  }
  memcpy(txl_Options.file_type, type, 4);
  return 0;
}

void txl_ParseGeneralOptions(MDA_PTR direction, MSG_ID *status)
{
  txl_DirectionRec *rec = nullptr;
  *status = mda_LockEntity(MDA_LOCK_WRITE, direction, (void **)&rec);
  if (*status == 0) {
    *status = txl__GeneralChecks(rec);
    MSG_ID ust = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, direction);
    if (*status == 0) *status = ust;
  }
  txl__EndStep(status, 0);
}

void txl_ParseOptions(int list_model, int config_model, MSG_ID *status)
{
  MDA_PTR ptr = MDA_NULL_PTR;
  *status = 0;
  txl_BuildMaptableKeywords(status);
  if (*status == 0) *status = txl_GetSection(list_model, TXL_TRANS_DIR, "direction_trans", &ptr);
  if (*status == 0) txl_ParseGeneralOptions(ptr, status);
  if (*status == 0) {
    if (strcmp(txl_Options.dir, "OUTPUT") == 0) {
      *status = txl_GetSection(config_model, TXL_CFH_OUTPUT, "output", &ptr);
      if (*status == 0) txl_ParseOutputOptions(ptr, status);
    } else {
      *status = txl_GetSection(config_model, TXL_CFH_INPUT, "input", &ptr);
      if (*status == 0) txl_ParseInputOptions(ptr, status);
    }
  }
  txl__EndStep(status, 0);
}

/* ---- Entries ---------------------------------------------------------------- */

void txl_CheckListEntry(const txl_TransItem *item, MSG_ID *status)
{
  const char *drive = item->drive ? item->drive : "";
  const char *arg = nullptr;   /* the argument of a message that takes one */
  *status = 0;
  if (strlen(drive) > TXL_DRIVE_MAX) {
    *status = TXLC_BAD_DRIVE;
    arg = drive;
  } else if (txl__Missing(item->group)) *status = TXLC_NO_GROUP;
  else if (strlen(item->group) > TXL_GROUP_LEN) *status = TXLC_LONG_GROUP;
  else if (txl__Missing(item->user)) *status = TXLC_NO_USER;
  else if (strlen(item->user) > TXL_USER_LEN) *status = TXLC_LONG_USER;
  else if (txl__Missing(item->zv_dwg)) *status = TXLC_NO_MODEL;
  else if (strlen(item->zv_dwg) > TXL_MODEL_LEN) *status = TXLC_BAD_MODEL;
  else if (txl__Missing(item->dxf_file)) {
    *status = TXLC_NO_FILE;
    arg = txl_Options.file_type;
  } else if (strlen(item->dxf_file) > TXL_FILE_MAX) {
    *status = TXLC_BAD_FILE;
    arg = txl_Options.file_type;
  }
  if (*status == 0) return;
  /* The reason waits, without a header, for the walk's warning; the fatal
  ** closing issue carries the same argument. */
  if (arg) {
    msg_Issue(MSG_F_NOHEADER, *status, MSG_INFO, arg);
    msg_Issue(0, *status, MSG_FATAL, arg);
    *status = 1;
  } else {
    msg_Issue(MSG_F_NOHEADER, *status, MSG_INFO);
  }
  txl__EndStep(status, 0);
}

static char *txl__CopyPadded(const char *text, size_t buffer, size_t pad)
{
  char *out = (char *)malloc(buffer);
  if (!out) return nullptr;
  size_t n = strlen(text);
  if (n > buffer - 1) n = buffer - 1;
  memcpy(out, text, n);
  while (n < pad) out[n++] = ' ';
  out[n] = 0;
  return out;
}

void txl_FreeEntryChain(TransEntry *entry)
{
  while (entry) {
    TransEntry *next = entry->next;
    free(entry->drive);
    free(entry->group);
    free(entry->user);
    free(entry->file);
    free(entry->model);
    free(entry);
    entry = next;
  }
}

/* 0, or TXLC 96 when memory runs out (nothing half-built is left). */
static MSG_ID txl__NewEntry(const txl_TransItem *item, TransEntry **out)
{
  *out = nullptr;
  TransEntry *e = (TransEntry *)calloc(1, sizeof *e);
  if (!e) return TXLC_NO_LIST_MEMORY;
  e->drive = txl__CopyPadded(item->drive ? item->drive : "", TXL_DRIVE_MAX + 1, 0);
  e->group = txl__CopyPadded(item->group, TXL_GROUP_LEN + 1, TXL_GROUP_LEN);
  e->user = txl__CopyPadded(item->user, TXL_USER_LEN + 1, TXL_USER_LEN);
  e->file = txl__CopyPadded(item->dxf_file, TXL_FILE_MAX + 1, 0);
  e->model = txl__CopyPadded(item->zv_dwg, TXL_MODEL_LEN + 1, TXL_MODEL_LEN);
  if (!e->drive || !e->group || !e->user || !e->file || !e->model) {
    txl_FreeEntryChain(e);
    return TXLC_NO_LIST_MEMORY;
  }
  *out = e;
  return 0;
}

/* Count of list elements; TXLC 93 or 94 when the array is malformed or
** empty. */
static MSG_ID txl__ListCount(const txl_TransListRec *rec, int32_t *count)
{
  uint32_t size = 0;
  *count = 0;
  MSG_ID st = mda_GetMemorySize(1, rec->trans_list, &size);
  if (st) return st;
  if (size % sizeof(txl_TransItem) != 0) return TXLC_BAD_LIST_ARRAY;
  *count = (int32_t)(size / sizeof(txl_TransItem));
  txl_ListEntries = *count;
  if (*count > 0) return 0;
  /* Named with the list it is missing from; the step does not issue it
  ** again without its argument. */
  msg_IssuePrint(0, TXLC_NO_DRAWING, MSG_FATAL,
                 txl__ListName.empty() ? "(unknown)" : txl__ListName.c_str());
  return TXLC_NO_DRAWING;
}

/* Checks element i; an invalid one is reported as a warning, with its
** reasons printed behind it, and answers 1. */
static int txl__Invalid(const txl_TransItem *item, int32_t i)
{
  MSG_ID st;
  txl_CheckListEntry(item, &st);
  if (st == 0) return 0;
  msg_IssuePrint(MSG_F_ALL, TXLC_BAD_ENTRY, MSG_WARNING, (int)(i + 1));
  txl_CountFailedEntries(1);
  return 1;
}

static void txl__EndWalk(MDA_PTR translations, MSG_ID *status)
{
  /* An unlock failure is issued by the entity database. */
  MSG_ID ust = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, translations);
  if (ust != 0 && *status == 0) *status = ust;
  txl__EndStep(status, 1);
}

void txl_NextInputEntry(MDA_PTR translations, MDA_PTR *unused, int32_t *index,
                        MSG_ID *status)
{
  txl_TransListRec *rec = nullptr;
  int32_t count = 0;
  *status = 0;
  txl_CurrentEntry = nullptr;
  if (unused) *unused = MDA_NULL_PTR;
  *status = mda_LockEntity(0, translations, (void **)&rec);
  if (*status != 0) {
    txl__EndStep(status, 1);
    return;
  }
  *status = txl__ListCount(rec, &count);
  while (*status == 0 && *index < count && !txl_CurrentEntry) {
    const txl_TransItem *item = &rec->trans_list[*index];
    if (!txl__Invalid(item, *index)) *status = txl__NewEntry(item, &txl_CurrentEntry);
    (*index)++;
  }
  txl__EndWalk(translations, status);
}

MSG_ID txl_EachListedFile(MDA_PTR translations, txl_ListedFileHook each, void *ctx)
{
  txl_TransListRec *rec = nullptr;
  uint32_t size = 0;
  MSG_ID st = mda_LockEntity(0, translations, (void **)&rec);
  if (st != 0) return st;
  /* The walks count and check the entries; a malformed array is theirs
  ** to report. */
  if (mda_GetMemorySize(1, rec->trans_list, &size) == 0 && size % sizeof(txl_TransItem) == 0) {
    int32_t count = (int32_t)(size / sizeof(txl_TransItem));
    for (int32_t i = 0; i < count && st == 0; i++) {
      const char *file = rec->trans_list[i].dxf_file;
      if (file && *file) st = each(i, file, ctx);
    }
  }
  MSG_ID ust = mda_UnlockEntity(0, translations);
  return st != 0 ? st : ust;
}

/* Which file each entry of the output walk writes, as the first entry
** that writes it: entries that name one file in two spellings
** ("plan.dxf", "./plan.dxf", its absolute name, a link to it) make one
** chain, as entries spelt alike do, so that no output of the run replaces
** another.  Set by txl_NewProcessedFlags; empty, entries are matched on
** the name as written. */
static std::vector<int32_t> txl__FileOf;

/* The file an output entry's name writes, resolved: relative names lie
** in $ZELVAR_DXF_DIR, else in zelvar/dxf/ of the folder the run starts
** in (the working folder while the list is walked).  A name that is a
** symbolic link is never written through (only a regular file is
** replaced): it stands for itself, its entry refused alone, and the
** entries that name the file it leads to still make that file. */
static std::string txl__OutputKey(const char *name)
{
  std::string path = name;
  const char *dir = getenv("ZELVAR_DXF_DIR");
  if (name[0] != '/')
    path = dir && dir[0] ? std::string(dir) + "/" + name : std::string("zelvar/dxf/") + name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return zvwrite_ResolvedName(path.c_str());
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return zvwrite_ResolvedName(folder.c_str()) + std::string("/") + path.substr(slash + 1);
}

static void txl__GroupOutputFiles(const txl_TransListRec *rec, int32_t count)
{
  txl__FileOf.assign((size_t)count, -1);
  std::map<std::string, int32_t> first;
  for (int32_t i = 0; i < count; i++) {
    const char *file = rec->trans_list[i].dxf_file;
    if (!file || !*file) continue;
    txl__FileOf[(size_t)i] = first.emplace(txl__OutputKey(file), i).first->second;
  }
}

/* Whether entry j writes the file of entry i. */
static int txl__SameOutput(const txl_TransListRec *rec, int32_t i, int32_t j)
{
  const char *a = rec->trans_list[i].dxf_file, *b = rec->trans_list[j].dxf_file;
  if (!a || !b) return 0;
  if (strcmp(a, b) == 0) return 1;
  return (size_t)j < txl__FileOf.size() && (size_t)i < txl__FileOf.size() &&
         txl__FileOf[(size_t)i] >= 0 && txl__FileOf[(size_t)i] == txl__FileOf[(size_t)j];
}

void txl_NewProcessedFlags(MDA_PTR translations, int32_t **flags, MSG_ID *status)
{
  txl_TransListRec *rec = nullptr;
  int32_t count = 0;
  *flags = nullptr;
  *status = mda_LockEntity(0, translations, (void **)&rec);
  if (*status != 0) {
    txl__EndStep(status, 1);
    return;
  }
  *status = txl__ListCount(rec, &count);
  if (*status == 0) {
    *flags = (int32_t *)calloc((size_t)count, sizeof(int32_t));
    if (!*flags) *status = TXLC_NO_LIST_MEMORY;
    else txl__GroupOutputFiles(rec, count);
  }
  txl__EndWalk(translations, status);
}

void txl_NextOutputChain(MDA_PTR translations, MDA_PTR *unused, int32_t *index,
                         int32_t *processed, MSG_ID *status)
{
  txl_TransListRec *rec = nullptr;
  int32_t count = 0;
  *status = 0;
  txl_CurrentEntry = nullptr;
  if (unused) *unused = MDA_NULL_PTR;
  *status = mda_LockEntity(0, translations, (void **)&rec);
  if (*status != 0) {
    txl__EndStep(status, 1);
    return;
  }
  *status = txl__ListCount(rec, &count);
  /* Entries are matched on the file they write (txl__FileOf). */
  while (*status == 0 && *index < count && !txl_CurrentEntry) {
    int32_t i = (*index)++;
    if (processed[i]) continue;
    processed[i] = 1;
    const txl_TransItem *head = &rec->trans_list[i];
    if (txl__Invalid(head, i)) continue;
    TransEntry *tail = nullptr;
    if ((*status = txl__NewEntry(head, &tail)) != 0) break;
    txl_CurrentEntry = tail;
    for (int32_t j = i + 1; j < count && *status == 0; j++) {
      const txl_TransItem *item = &rec->trans_list[j];
      if (processed[j] || !txl__SameOutput(rec, i, j)) continue;
      processed[j] = 1;
      if (txl__Invalid(item, j)) continue;
      *status = txl__NewEntry(item, &tail->next);
      if (*status == 0) tail = tail->next;
    }
  }
  if (*status != 0) {
    txl_FreeEntryChain(txl_CurrentEntry);
    txl_CurrentEntry = nullptr;
  }
  txl__EndWalk(translations, status);
}

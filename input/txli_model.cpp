/*
** txli_model.cpp -- the drafting models of a drawing: selecting the drive,
** opening (a stored model is replaced only when its successor is filed),
** filing, numbered names, the store's answers as messages, and what the
** walk does when a model runs full.
*/
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/tk/tk.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

const char *txli__Drive(void) { return txl_CurrentEntry ? txl_CurrentEntry->drive : "?"; }
const char *txli__Group(void) { return txl_CurrentEntry ? txl_CurrentEntry->group : ""; }
const char *txli__User(void) { return txl_CurrentEntry ? txl_CurrentEntry->user : ""; }

void txli_NumberedName(const char *name, int32_t n, char out[21])
{
  memset(out, ' ', 20);
  out[20] = '\0';
  size_t len = strnlen(name, 20);
  memcpy(out, name, len);
  if (n > 0 && n <= TXLI_MAX_NUMBERED) {
    char digits[4];
    snprintf(digits, sizeof digits, "%03d", (int)n);
    memcpy(out + 17, digits, 3);
  }
}

/* After a filing's message: when the store could not write or replace the
** model file for a reason of the system (a full disk, a file-size limit,
** a path it cannot use), the file's full path and that reason. */
void txli__FileReason(void)
{
  const char *path = nullptr;
  int err = zvacc_LastFileError(&path);
  if (err) tk_SystemReason(TKS_SYSTEM_REASON, path, err);
}

/* The store may not write in the model's folder (its permissions, a
** read-only file system): that folder and the system's reason. */
static void txli__FolderNotWritable(int16_t answer)
{
  const char *path = nullptr;
  int err = zvacc_LastFileError(&path);
  if (!err) err = answer == ZV_ST_FSDENIED ? EROFS : EACCES;
  std::string folder = path ? path : "";
  size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) folder.erase(slash);
  /* No path kept: the group and user, as the drawing list names them. */
  if (folder.empty()) {
    std::string group = txli__Group(), user = txli__User();
    group.erase(group.find_last_not_of(' ') + 1);
    user.erase(user.find_last_not_of(' ') + 1);
    folder = group + "/" + user;
  }
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_WRITABLE, MSG_FATAL, folder.c_str(), strerror(err));
}

/* The open answers: message and whether it names the model. */
static void txli__OpenAnswer(int16_t answer, const char *name)
{
  MSG_ID id;
  int gum = 0;
  switch (answer) {
  case ZV_ST_NOGROUP: id = TXLC_NO_SUBGROUP; break;
  case ZV_ST_IOERR: id = TXLC_MODEL_IO; gum = 1; break;
  /* The model's lock could not be made: as a filing that meets it. */
  case ZV_ST_DISKFULL: case ZV_ST_QUOTA: id = TXLC_DISK_FULL; break;
  case ZV_ST_USRDENIED: case ZV_ST_FSDENIED: txli__FolderNotWritable(answer); return;
  case ZV_ST_NOTFOUND: id = TXLC_MODEL_NOT_FOUND; break;
  case ZV_ST_PASSWORD: id = TXLC_PASSWORD; gum = 1; break;
  case ZV_ST_INVALID: id = TXLC_MODEL_INVALID; gum = 1; break;
  case ZV_ST_NODRIVE:
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_DRIVE_NOT_READY, MSG_FATAL, txli__Drive());
    return;
  case ZV_ST_NOMEMORY: id = TXLC_NO_MEMORY_OPEN; gum = 1; break;
  case ZV_ST_LOCKED: id = TXLC_FILE_LOCKED; gum = 1; break;
  /* A file of the run lies at the model's name (the store said which). */
  case ZV_ST_READONLY: id = TXLC_READ_ONLY; gum = 1; break;
  case ZV_ST_EXISTS:
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_MODEL_EXISTS, MSG_FATAL, name);
    return;
  default: id = TXLC_INVALID_MODEL; break;
  }
  if (gum)
    msg_IssuePrint(MSG_F_NOFLUSH, id, MSG_FATAL, txli__Group(), txli__User(), name);
  else
    msg_IssuePrint(MSG_F_NOFLUSH, id, MSG_FATAL);
  txli__FileReason();
}

/* Overwrite "NO": a stored model is never replaced. */
static int txli__KeepStored(void) { return txli__Is(txl_Options.overwrite, "NO"); }

static void txli__FileAnswer(int16_t answer, const char *name)
{
  MSG_ID id;
  int gum = 0;
  switch (answer) {
  case ZV_ST_EXISTS: id = TXLC_DUPLICATE_ID; gum = 1; break;
  case ZV_ST_LOCKED: id = TXLC_FILE_LOCKED; gum = 1; break;
  case ZV_ST_NOGROUP: id = TXLC_NO_SUBGROUP; break;
  case ZV_ST_NOUSER: id = TXLC_NO_GROUP_USER; gum = 1; break;
  /* The finished file could not replace the stored one. */
  case ZV_ST_IOERR: case ZV_ST_RENAME: id = TXLC_MODEL_IO; gum = 1; break;
  case ZV_ST_READONLY: id = TXLC_READ_ONLY; gum = 1; break;
  case ZV_ST_PASSWORD: id = TXLC_PASSWORD; gum = 1; break;
  case ZV_ST_INVALID: id = TXLC_MODEL_INVALID; gum = 1; break;
  case ZV_ST_NODRIVE:
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_DRIVE_NOT_READY, MSG_FATAL, txli__Drive());
    return;
  /* The store tells a full device from an exhausted quota; both are a
  ** full disk to the user. */
  case ZV_ST_DISKFULL: case ZV_ST_QUOTA: id = TXLC_DISK_FULL; break;
  case ZV_ST_USRDENIED: case ZV_ST_FSDENIED: txli__FolderNotWritable(answer); return;
  case ZV_ST_GROUPLOCK:
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_GROUP_LOCKED, MSG_FATAL, txli__Group());
    return;
  default: id = TXLC_INVALID_MODEL; break;
  }
  if (gum)
    msg_IssuePrint(MSG_F_NOFLUSH, id, MSG_FATAL, txli__Group(), txli__User(), name);
  else
    msg_IssuePrint(MSG_F_NOFLUSH, id, MSG_FATAL);
  txli__FileReason();
}

static void txli__Open(const char *name, int32_t *space, int dispatch_ucs, int32_t *element,
                       MSG_ID *status)
{
  *status = 0;
  *space = TXLI_SPACE;
  const char *drive = txli__Drive();
  if (strcmp(drive, "?") != 0 && ZV_budriv(1, *space, drive, TXLI_SITE) != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLC_DRIVE_ERROR, MSG_FATAL, drive);
    *status = -1;
    return;
  }
  int16_t answer = ZV_buopen(1, *space, txli__Group(), txli__User(), name, TXLI_SITE);
  /* A stored model stays until its successor is filed over it. */
  if (answer == ZV_ST_EXISTS && !txli__KeepStored())
    answer = ZV_buopen(4, *space, txli__Group(), txli__User(), name, TXLI_SITE);
  if (answer != 0) {
    txli__OpenAnswer(answer, name);
    *status = -1;
    return;
  }
  int32_t scratch = 0;
  if (dispatch_ucs) txli_DispatchNextEntity(space, element ? element : &scratch, status);
}

void txli_OpenModel(const char *name, int32_t create, int32_t *space, int32_t *element,
                    MSG_ID *status)
{
  (void)create;
  txli__Open(name, space, 1, element, status);
}

void txli_OpenParentModel(const char *name, int32_t create, int32_t *space, MSG_ID *status)
{
  (void)create;
  txli__Open(name, space, 0, nullptr, status);
}

/* Filing proper; answers 1 when the model was filed. */
static int txli__File(const char *name, int32_t *space, MSG_ID *status)
{
  *status = 0;
  if (txl_ConnectionHandle != 1) return 0;
  int16_t answer = ZV_bufile(txli__KeepStored() ? 3 : 4, *space, txli__Group(), txli__User(),
                             name, TXLI_SITE);
  if (answer != 0) {
    txli__FileAnswer(answer, name);
    *status = -1;
    return 0;
  }
  txli_D.filed++;
  txli_D.filed_names.push_back(name);
  return 1;
}

void txli_FileModel(const char *name, int32_t *space, int32_t element, MSG_ID *status)
{
  (void)element;
  int filed = txli__File(name, space, status);
  if (txli_D.overlay_form && filed) {
    MSG_ID st = 0;
    txli_RecordOverlay(name, &st);
    if (st) *status = st;
  } else if (txli_D.overlay_form) {
    txli_D.frozen_mark = 0;
  }
}

/* Files the parent: it is no overlay of itself. */
void txli__FileParent(const char *name, int32_t *space, MSG_ID *status)
{
  txli__File(name, space, status);
}

void txli_ResetBlockMarks(MSG_ID *status)
{
  *status = 0;
  for (MDA_PTR b : txli_D.blocks) {
    void *rec = nullptr;
    MSG_ID st = mda_LockEntity(0, b, &rec);
    if (st == 0) {
      ((txl_BlockRec *)rec)->p.eh.inblock = 0;
      mda_MarkModified(0, b);
      st = mda_UnlockEntity(0, b);
    }
    if (st) {
      txli_IssueEntityStop("Block", b, st);
      *status = -1;
      return;
    }
  }
}

/* The name of the next model, or a stop before names would repeat. */
int txli__NextName(const char *base, int32_t n, char out[21], MSG_ID *status)
{
  if (n > TXLI_MAX_NUMBERED) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_TOO_MANY_MODELS, MSG_FATAL, base);
    *status = -1;
    return 0;
  }
  txli_NumberedName(base, n, out);
  return 1;
}

void txli_HandleModelFull(int32_t *space, int32_t *element, size_t *i, const zvacc_Mark *mark,
                          MSG_ID *status)
{
  *status = 0;
  const char *base = txl_CurrentEntry ? txl_CurrentEntry->model : "";
  char name[21];
  msg_Print(0, TXLI_MODEL_FULL);
  MDA_PTR record = txli_D.current;
  /* What the record made before the model filled goes: the record is made
  ** whole in the next model, and no part holds any of it twice. */
  int16_t answer = mark ? zvacc_TakeBack(*space, mark, TXLI_SITE) : ZV_ST_INVALID;
  if (answer != 0) {
    txli_IssueEntityStop(nullptr, record, answer);
    *status = -1;
    return;
  }
  if (txli_D.retry == 0) {
    txli_NumberedName(base, txli_D.filed, name);
    txli_FileModel(name, space, *element, status);
    if (*status == 0 && txli__NextName(base, txli_D.filed, name, status))
      txli_OpenModel(name, 1, space, element, status);
    if (*status == 0) txli_ResetBlockMarks(status);
    /* The same record again, in the empty model. */
    if (*status == 0) txli_D.retry = 1;
    return;
  }
  /* The record does not fit even an empty model: it is passed over, and
  ** the walk goes on after it in the same model, which holds no detail
  ** now (those the record made went with it). */
  txli_ResetBlockMarks(status);
  if (*status) return;
  int family = 0, member = 0;
  mda_GetPtrType(record, &family, &member);
  if (family == TXL_FAM_INSERT) {
    /* Its block, drawing file and handle tell the user which one; the
    ** rest of the drawing is filed as for any other kind. */
    const std::string block = txli__InsertBlock(record);
    msg_Print(0, TXLI_INSERT_TOO_LARGE, block.c_str(), txli_D.path,
              txli__RecordHandleOrLine(record, "INSERT").c_str());
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_BLOCK_TOO_LARGE, MSG_ERROR, block.c_str());
  } else {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_TOO_LARGE, MSG_ERROR,
                   txli_DisplayName(TXL_RT(family, member)), (int)record);
  }
  txli_CountDropped(record, txli_DisplayName(TXL_RT(family, member)), "each is larger than a whole model");
  txli_D.retry = 0;
  (*i)++;
}

/*
** ddb_hooks.cpp -- the hooks that make an entity-database model a drawing
** database: its header block, its header record and its file operations.
*/
#include <cstdlib>

#include "drawingdb/ddb.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

static MSG_ID ddb__LoadNotAvailable(int flags, int model, const char *path,
                                    txl_RecordCallback callback)
{
  (void)flags, (void)model, (void)path, (void)callback;
  return msg_Issue(0, DDH_NOT_AVAILABLE, MSG_ERROR, "reading");
}

static MSG_ID ddb__SaveNotAvailable(uint32_t flags, int model, const char *path, int32_t extra)
{
  (void)flags, (void)model, (void)path, (void)extra;
  return msg_Issue(0, DDH_NOT_AVAILABLE, MSG_ERROR, "writing");
}

/* The model entry keeps file operations in its (flags, model) slots; the
** detour through a plain function pointer is the portable way to store one
** function type in another's slot, and the only way back is the same
** detour to the operation's own type. */
template <typename Hook> static MDA_MODEL_HOOK ddb__ToSlot(Hook fn)
{
  return reinterpret_cast<MDA_MODEL_HOOK>(reinterpret_cast<void (*)(void)>(fn));
}
template <typename Hook> static Hook ddb__FromSlot(MDA_MODEL_HOOK slot)
{
  return reinterpret_cast<Hook>(reinterpret_cast<void (*)(void)>(slot));
}

static txl_LoadHook ddb__Load = ddb__LoadNotAvailable;
static txl_SaveHook ddb__Save = ddb__SaveNotAvailable;

void txl_SetDrawingFileOps(txl_LoadHook load, txl_SaveHook save)
{
  ddb__Load = load ? load : ddb__LoadNotAvailable;
  ddb__Save = save ? save : ddb__SaveNotAvailable;
}

txl_LoadHook txl_LoadHookOf(const MDA_MODEL_OPTIONS *o)
{
  return o && o->load_hook ? ddb__FromSlot<txl_LoadHook>(o->load_hook) : nullptr;
}

txl_SaveHook txl_SaveHookOf(const MDA_MODEL_OPTIONS *o)
{
  return o && o->save_hook ? ddb__FromSlot<txl_SaveHook>(o->save_hook) : nullptr;
}

MSG_ID txl_SetDrawingDbHooks(int32_t flags, MDA_MODEL_OPTIONS *o)
{
  (void)flags;
  o->ddf = txl_DrawingDdf;
  o->load_hook = ddb__ToSlot(ddb__Load);
  o->save_hook = ddb__ToSlot(ddb__Save);
  o->create_hook = txl_DrawingDbCreate;
  o->release_hook = txl_DrawingDbRelease;
  o->lock_hook = txl_DrawingDbLock;
  o->delete_hook = txl_DrawingDbDelete;
  o->activate_hook = txl_DrawingDbActivate;
  auto *block = (txl_DrawingHeaderBlock *)calloc(1, sizeof(txl_DrawingHeaderBlock));
  if (!block) {
    o->user_block = nullptr;
    return msg_Issue(0, DDH_NO_HEADER_BLOCK, MSG_ERROR);
  }
  block->version = 13;
  block->format = TXL_FORMAT_DXF;
  o->user_block = block;
  return 0;
}

static txl_DrawingHeaderBlock *ddb__Block(int model)
{
  MDA_MODEL_INFO info;
  if (mda_GetModelInfo(model, &info)) return nullptr;
  return (txl_DrawingHeaderBlock *)info.user_block;
}

/* Make the header record, locked, and fill it with the defaults.  The
** record stays locked while the drawing database lives. */
static MSG_ID ddb__MakeHeader(int model, txl_DrawingHeaderBlock *b)
{
  void *rec = nullptr;
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = mda_CreateEntity(MDA_CREATE_NOCACHE, model, TXL_RT_HEADER, &rec, &ptr);
  if (st) return msg_Issue(0, DDH_NO_HEADER_RECORD, MSG_ERROR, model);
  b->header = ptr;
  b->data = (txl_DrawingHeader *)rec;
  txl_InitDrawingHeader(1, b->data);
  return 0;
}

MSG_ID txl_DrawingDbCreate(int flags, int model)
{
  (void)flags;
  txl_DrawingHeaderBlock *b = ddb__Block(model);
  if (!b) return msg_Issue(0, DDH_NO_HEADER_RECORD, MSG_ERROR, model);
  return ddb__MakeHeader(model, b);
}

MSG_ID txl_DrawingDbRelease(int flags, int model)
{
  (void)flags;
  txl_DrawingHeaderBlock *b = ddb__Block(model);
  if (!b) return MDA_INVALID_MODEL;
  MSG_ID st = mda_UnlockEntity(0, b->header);
  if (st) return st;
  b->data = nullptr;
  st = mda_DeleteEntity(0, b->header);
  if (st) return st;
  b->header = MDA_NULL_PTR;
  return 0;
}

MSG_ID txl_DrawingDbLock(int flags, int model)
{
  (void)flags;
  txl_DrawingHeaderBlock *b = ddb__Block(model);
  if (!b) return MDA_INVALID_MODEL;
  if (MDA_PTR_IS_NULL(b->header)) return ddb__MakeHeader(model, b);
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, b->header, &rec);
  if (st == 0) b->data = (txl_DrawingHeader *)rec;
  return st;
}

MSG_ID txl_DrawingDbDelete(int flags, int model)
{
  (void)flags;
  txl_DrawingHeaderBlock *b = ddb__Block(model);
  if (!b) return 0;
  if (!MDA_PTR_IS_NULL(b->header)) mda_DeleteEntity(0, b->header);
  /* Nobody may reach the freed block through the current pointer. */
  if (txl_CurrentDrawingHeader == b) txl_CurrentDrawingHeader = nullptr;
  free(b);
  return 0;
}

MSG_ID txl_DrawingDbActivate(int model)
{
  txl_CurrentDrawingHeader = ddb__Block(model);
  return 0;
}

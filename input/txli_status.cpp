/*
** txli_status.cpp -- a status that a callee handed up and that stops the
** translation, issued under a message of the input direction's own: the
** status's own text may take arguments (a record pointer, a name) that
** only its maker had, and its maker issued it with them already.
*/
#include <cstring>

#include "input/txli_int.h"

/* The handle text of an entity, BLOCK, ATTDEF, ATTRIB, VERTEX or VIEWPORT
** record, "none" when it has none or cannot be read. */
static std::string txli__HandleOf(MDA_PTR record, int family)
{
  if (!record || family < TXL_FAM_BLOCK || family >= TXL_FAM_DICTIONARY) return "none";
  void *rec = nullptr;
  if (mda_LockEntity(0, record, &rec) != 0) return "none";
  const char *h = ((const txl_EntityPrefix *)rec)->handle;
  std::string handle(h, strnlen(h, TXL_HANDLE_LEN));
  mda_UnlockEntity(0, record);
  return handle.empty() ? "none" : handle;
}

void txli_IssueEntityStop(const char *kind, MDA_PTR record, MSG_ID st)
{
  int family = 0, member = 0;
  if (!record || mda_GetPtrType(record, &family, &member) != 0) family = member = 0;
  if (!kind) kind = family ? txli_DisplayName(TXL_RT(family, member)) : "Unknown";
  char name[80];
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ENTITY_STOP, MSG_FATAL, kind,
                 txli__HandleOf(record, family).c_str(), txl_StatusName(st, name));
}

void txli_IssueDrawingStop(MSG_ID st)
{
  char name[80];
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_DRAWING_STOP, MSG_FATAL, txli_D.path,
                 txl_StatusName(st, name));
}

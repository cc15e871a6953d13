/*
** txl_findblock.cpp -- txl_FindBlockByName: a BLOCK record by its name in
** a drawing database's block list.
*/
#include <cstring>

#include "toolkit/mda/mda.h"
#include "translator/txl.h"

void txl_FindBlockByName(MDA_ENTLIST *list, int type, const char *name,
                         MDA_PTR *out, MSG_ID *status)
{
  *out = MDA_NULL_PTR;
  *status = 0;
  if (!list || type < 0 || type >= list->types) {
    *status = -1;
    return;
  }
  list->cursor[type] = list->head[type];
  for (;;) {
    MDA_PTR p;
    MSG_ID st = mda_NextEntity(list, type, &p);
    if (st == MDA_END_OF_LIST) return;   /* not found: null, status 0 */
    void *rec;
    if (st || mda_LockEntity(0, p, &rec)) {
      *status = -1;
      return;
    }
    int same = strcmp(((txl_BlockRec *)rec)->name, name) == 0;
    if (mda_UnlockEntity(0, p)) {
      *status = -1;
      return;
    }
    if (same) {
      *out = p;
      return;
    }
  }
}

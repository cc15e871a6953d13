/*
** txl_parseopt.cpp -- the option checks of a configuration record given by
** its pointer: lock it, check it, unlock it marked as modified (the check
** upper-cases values in place), then the closing step.
*/
#include "toolkit/mda/mda.h"
#include "translator/txl_int.h"

typedef MSG_ID (*txl__Checks)(void *rec);

static void txl__ParseRecord(MDA_PTR ptr, txl__Checks checks, MSG_ID *status)
{
  void *rec = nullptr;
  *status = mda_LockEntity(MDA_LOCK_WRITE, ptr, &rec);
  if (*status == 0) {
    *status = checks(rec);
    /* An unlock failure is issued by the entity database. */
    MSG_ID st = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr);
    if (st && *status == 0) *status = st;
  }
  txl__CloseCheck(status);
}

static MSG_ID txl__In(void *rec) { return txl__InputChecks((txl_CfhInput *)rec); }
static MSG_ID txl__Out(void *rec) { return txl__OutputChecks((txl_CfhOutput *)rec); }

void txl_ParseInputOptions(MDA_PTR record, MSG_ID *status)
{
  txl__ParseRecord(record, txl__In, status);
}

void txl_ParseOutputOptions(MDA_PTR record, MSG_ID *status)
{
  txl__ParseRecord(record, txl__Out, status);
}

/*
** ddb_ellipse.cpp -- the ELLIPSE record constructor.
*/
#include <cstring>

#include "drawingdb/ddb.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

// Allocates an ELLIPSE record in the given model, fills it with header defaults and the caller's
// geometry, sets the owner unless that pointer is null, and creates the record's pointer last. On
// any failure *out stays null.
MSG_ID txl_NewEllipseRecord(int32_t flags, MDA_PTR owner, const double centre[3],
                            const double major[3], double ratio, double start,
                            double end, const double extrusion[3], int model,
                            MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  void *data = nullptr;
  MSG_ID st = mda_NewRecord(0, model, TXL_RT_ELLIPSE, &data);
  if (st) return st;
  auto *e = (txl_EllipseRec *)data;
  // The defaults go in first because they also write the header's extrusion, which the caller's
  // vector must then replace.
  st = txl_SetEntityHeaderDefaults(0, &e->p.eh);
  if (st == 0) {
    memcpy(e->centre, centre, sizeof e->centre);
    memcpy(e->major, major, sizeof e->major);
    memcpy(e->p.eh.extrusion, extrusion, sizeof e->p.eh.extrusion);
    e->ratio = ratio;
    e->start_param = start;
    e->end_param = end;
    if (!MDA_PTR_IS_NULL(owner)) st = mda_SetOwner(1, e, owner);
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if (st == 0) st = mda_CreatePointer(0, e, &ptr);
  if (st == 0) {
    *out = ptr;
    return 0;
  }
  /* The record has no pointer yet, so it is still ours to free. */
  if (mda_FreeMemory(0, e))
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  // Once the record is freed, the caller gets the status of the step that failed first.
  return st;
}

/*
** odxcrpln.cpp -- a POLYLINE with all its VERTEX records from an array of
** points, every record's header taken from the polyline attributes.
*/
#include "output/txlo_geom_int.h"

#include "translator/txl.h"

/* Deletes the vertices made so far and frees the polyline that never got
** its pointer; a failing clean-up is reported, not hidden. */
static void txlo__DropPolyline(txl_PolylineRec *p)
{
  MSG_ID bad = 0;
  for (int32_t i = 0; i < p->vertex_count; i++)
    if (p->vertices && !MDA_PTR_IS_NULL(p->vertices[i]) &&
        mda_DeleteEntity(0, p->vertices[i]))
      bad = 1;
  if (mda_FreeMemory(0, p)) bad = 1;
  if (bad) msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/odxcrpln", __LINE__);
}

MSG_ID txlo_CreatePolyline(int32_t flags, MDA_PTR owner, int32_t pline_flags, int32_t n,
                           const double (*points)[3], int model, txlo_Attributes attr,
                           MDA_PTR *out)
{
  void *data = nullptr;
  *out = MDA_NULL_PTR;
  if (n < 0 || (n > 0 && !points)) n = 0;
  MSG_ID st = mda_NewRecord(0, model, TXL_RT(TXL_FAM_POLYLINE, 0), &data);
  if (st) {
    txlo__PrintFailure(st);
    return st;
  }
  txl_PolylineRec *p = (txl_PolylineRec *)data;
  txl_InitPolylineRec(p);
  txlo_InitPolylineFields(p);
  txlo__AttrHeader(&p->p.eh, &attr);
  p->vertices_follow = 1;
  p->closed = (pline_flags & 1) ? 1 : 0;
  p->closed_n = (pline_flags & 32) ? 1 : 0;
  p->ltype_gen = (pline_flags & 128) ? 1 : 0;
  p->start_width = p->end_width = attr.width;
  p->m_count = n;
  p->vertex_count = 0;
  if (n > 0) {
    st = mda_AllocMemory(0, p, (uint32_t)n * (uint32_t)sizeof(MDA_PTR), &p->vertices);
    if (st) {
      txlo__PrintFailure(st);
      txlo__DropPolyline(p);
      return st;
    }
  }
  p->vertex_count = n;
  for (int32_t i = 0; i < n && st == 0; i++)
    st = txlo_CreateVertex(flags, owner, points[i], 0.0, 0, nullptr, model, attr,
                           &p->vertices[i]);
  int printed = st != 0;   /* the vertex reported its own failure */
  if (st == 0 && !MDA_PTR_IS_NULL(owner)) st = mda_SetOwner(0, p, owner);
  if (st == 0) st = mda_CreatePointer(0, p, out);
  if (st) {
    if (!printed) txlo__PrintFailure(st);
    *out = MDA_NULL_PTR;
    txlo__DropPolyline(p);
  }
  return st;
}

/*
** odxcrvtx.cpp -- one VERTEX record of a polyline under construction,
** its header and widths taken from the polyline attributes.
*/
#include "output/txlo_geom_int.h"

#include "translator/txl.h"

/* Header defaults, then line type, layer and colour by the policy. */
void txlo__AttrHeader(txl_EntityHeader *eh, const txlo_Attributes *attr)
{
  txl_SetEntityHeaderDefaults(0, eh);
  txlo_EntityLineType(attr->line_style, eh->ltype);
  txlo_EntityLayer(attr->line_style, attr->pen, eh->layer);
  txlo_EntityColor(attr->pen, &eh->colour);
}

MSG_ID txlo_CreateVertex(int32_t flags, MDA_PTR owner, const double *location, double bulge,
                         int32_t vertex_flags, const int32_t *mesh, int model,
                         txlo_Attributes attr, MDA_PTR *out)
{
  (void)flags;
  void *data = nullptr;
  *out = MDA_NULL_PTR;
  MSG_ID st = mda_NewRecord(0, model, TXL_RT(TXL_FAM_VERTEX, 0), &data);
  if (st) {
    txlo__PrintFailure(st);
    return st;
  }
  txl_VertexRec *v = (txl_VertexRec *)data;
  txl_InitVertexRec(v);
  txlo_InitVertexFields(v);
  txlo__AttrHeader(&v->p.eh, &attr);
  v->start_width = v->end_width = attr.width;
  if (location) memcpy(v->location, location, sizeof v->location);
  v->bulge = bulge;
  v->flags = vertex_flags;
  /* The caller counts mesh vertices from 0, the record from 1. */
  if (mesh)
    for (int i = 0; i < 4; i++) v->face[i] = mesh[i] + 1;
  if (!MDA_PTR_IS_NULL(owner)) st = mda_SetOwner(0, v, owner);
  if (st == 0) st = mda_CreatePointer(0, v, out);
  if (st) {
    txlo__PrintFailure(st);
    *out = MDA_NULL_PTR;
    if (mda_FreeMemory(0, v))
      msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/odxcrvtx", __LINE__);
  }
  return st;
}

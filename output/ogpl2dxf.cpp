/*
** ogpl2dxf.cpp -- a polyline of the geometry library (an approximation's
** result) written into the drawing as a POLYLINE with its VERTEX records.
*/
#include "output/ocurve_int.h"

#include "geometry/gdx.h"

MSG_ID txlo_ApproxPolylineOut(int32_t flags, MDA_PTR polyline, int model, txlo_Attributes attr,
                              MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, polyline, &data);
  if (st) {
    txlo__PrintFailure(st);
    return st;
  }
  const gdx_polyline *g = (const gdx_polyline *)data;
  if (g->hdr.dtf != GDX_POLYLINE || g->num_of_pnts < 0 || (g->num_of_pnts > 0 && !g->points)) {
    st = msg_IssuePrint(MSG_F_DISCARD, GDX_INVALIDENTITYTYPE, MSG_ERROR);
    if (st == 0) st = GDX_INVALIDENTITYTYPE;
  } else {
    /* A chain that returns to its start (a full ellipse) is a closed
    ** polyline, as the handlers' own chains are. */
    int32_t n = g->num_of_pnts, pline_flags = 0;
    if (n > 2 && !txl_DiffersBeyondTol(txlo_Context.point_tol, 2, g->points[0], g->points[n - 1]))
      pline_flags = 1;
    st = txlo_CreatePolyline(flags, g->hdr.owner, pline_flags, n, (const double (*)[3])g->points,
                             model, attr, out);
  }
  if (mda_UnlockEntity(0, polyline))
    msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/ogpl2dxf", __LINE__);
  return st;
}

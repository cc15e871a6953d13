/*
** ogpl2dxf.cpp -- a polyline of the geometry library (an approximation's
** result) written into the drawing as a POLYLINE with its VERTEX records.
*/
#include "output/ocurve_int.h"

#include "geometry/gdx.h"

MSG_ID txlo_ApproxPolylineOut(int32_t flags, MDA_PTR polyline, int model, txlo_Attributes attr,
                              txlo_Records *records)
{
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
    const int32_t n = g->num_of_pnts;
    const double(*pts)[3] = (const double(*)[3])g->points;
    MDA_PTR out = MDA_NULL_PTR;
    if (n > 2 && n <= TXLO_CHAIN_POINTS &&
        !txl_DiffersBeyondTol(txlo_Context.point_tol, 2, pts[0], pts[n - 1])) {
      /* A chain that returns to its start (a full ellipse) is a closed
      ** POLYLINE, closed once: by its flag, its last point (the first
      ** again) left out.  The input puts it back, so the ring is filed
      ** with the n points it had, within the multiline's bounds. */
      st = txlo_CreatePolyline(flags, g->hdr.owner, 1, n - 1, pts, model, attr, &out);
      if (st == 0) st = txlo_AppendRecord(records, out);
    } else {
      /* Pieces the input files as they are (open; a ring of more points
      ** ends where it began). */
      for (int32_t first = 0, m = 0; first + 1 < n && st == 0; first += m - 1) {
        m = txlo_ChainPiece(n, first);
        st = txlo_CreatePolyline(flags, g->hdr.owner, 0, m, pts + first, model, attr, &out);
        if (st == 0) st = txlo_AppendRecord(records, out);
      }
    }
  }
  if (mda_UnlockEntity(0, polyline))
    msg_IssuePrint(MSG_F_DISCARD, KTV_CLEANUP_ERR, MSG_ERROR, "output/ogpl2dxf", __LINE__);
  return st;
}

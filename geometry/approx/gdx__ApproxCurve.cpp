/*
** gdx__ApproxCurve.cpp -- the dispatch of a locked curve record to the
** approximator of its kind, with MODEL_SPACE_PNT_TOL lowered to a
** hundredth of the workspace tolerance while it runs.
*/
#include <cstring>

#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/gdx_curves.h"

typedef MSG_ID (*gdx__curve_approximator)(int flags, const void *curve);

template <typename R, MSG_ID (*fn)(int, const R *)>
static MSG_ID gdx__As(int flags, const void *curve) {
  return fn(flags, (const R *)curve);
}

/* By kind number (kind code >> 16). */
static const gdx__curve_approximator gdx__curve_approximators[] = {
    gdx__As<gdx_conic, gdx__ApproxConic>,
    gdx__As<gdx_nurb_curve, gdx__ApproxNurbCurve>,
    gdx__As<gdx_arc, gdx__ApproxArc>,
    gdx__As<gdx_spline_curve, gdx__ApproxSplineCurve>,
    gdx__As<gdx_polyline, gdx__ApproxPolyline>,
    gdx__As<gdx_comp_curve, gdx__ApproxCompCurve>,
    gdx__As<gdx_offset_curve, gdx__ApproxOffsetCurve>,
    gdx__As<gdx_trim_curve, gdx__ApproxTrimCurveRec>,
};

MSG_ID gdx__ApproxCurve(int flags, const void *curve) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  gdx__ModelTolGuard lowered(ws->tolerance);
  const DTF kind = ((const gdx_header *)curve)->dtf;
  if (GDX_IS_CURVE(kind)) return gdx__curve_approximators[kind >> 16](flags, curve);
  /* Composite edge curves follow their surface: closed in neither
  ** direction (or flag 0x800), the open road, else the loop across the
  ** seams; the largest projection distance in work words 9-10, the seam
  ** flags u and v in words 11 and 12. */
  if (kind == GDX_COMP_EDGE_CURVE) {
    for (int i = 8; i < 12; i++) ws->work[i] = 0;
    const gdx_comp_edge_curve *cec = (const gdx_comp_edge_curve *)curve;
    bool open = (flags & 0x800) != 0 || cec->num_of_edge_curves < 1;
    if (!open) {
      MSG_ID st = gdx__CompEdgeSurfaceOpen(cec, &open);
      if (st) return st;
    }
    double deviation = 0.0;
    int seam_u = 0, seam_v = 0;
    MSG_ID st = open ? gdx__ApproxOpenSurfCmpEdgCrv(flags, cec, &deviation)
                     : gdx__ApproxClosedSurfCmpEdgCrv(flags, cec, &seam_u, &seam_v, &deviation);
    if (gdx__approx_top == ws) {
      std::memcpy(&ws->work[8], &deviation, sizeof deviation);
      ws->work[10] = seam_u;
      ws->work[11] = seam_v;
    }
    return st;
  }
  return gdx__Error(GDX_ENTITYNOTCURVE);
}

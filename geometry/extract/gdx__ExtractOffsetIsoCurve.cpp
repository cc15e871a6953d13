/*
** gdx__ExtractOffsetIsoCurve.cpp -- the iso-curve of an offset surface: a
** cubic fitted within the caller's tolerance to the offset surface's
** points along the iso-line, its knots on the running parameter's range
** so that the curve's parameter is the surface's.
*/
#include "geometry/extract/gdx_iso.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

// Fits a cubic to points of an offset surface along a line of constant u or v.
// gdx__ExtractOffsetIsoCurve picks the range of the running parameter, and gdx__FitOffsetIsoCurve
// gives the fitter gdx__OffsetIsoPoint as a callback together with the surface, the fixed value c
// and the direction. The fitted curve is then locked to take over the surface's owner and
// parameter range.
MSG_ID gdx__OffsetIsoPoint(void *data, double t, int order, double *out) {
  const gdx__offset_iso_data *d = (const gdx__offset_iso_data *)data;
  gdx_point D[GDX_SD_COLS * 2];
  const double u = d->along_v ? d->c : t, v = d->along_v ? t : d->c;
  MSG_ID st = gdx__EvalOffsetSurfDerivs(0, d->s, u, v, order > 0 ? 1 : 0, D);
  if (st) return st;
  for (int i = 0; i < 3; i++) out[i] = D[0][i];
  // out needs room for three doubles at order 0 and for six above that; one derivative is the
  // highest delivered, whatever order is asked for.
  if (order > 0)
    for (int i = 0; i < 3; i++) out[3 + i] = D[d->along_v ? GDX_SD(0, 1) : GDX_SD(1, 0)][i];
  return 0;
}

MSG_ID gdx__FitOffsetIsoCurve(int flags, const gdx_offset_surf *s, int model, double c, double t0,
                              double t1, double tol, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  gdx__offset_iso_data data = {s, c, (flags & GDX_ISO_ALONG_V) != 0};
  const gdx__curve_eval eval = {gdx__OffsetIsoPoint, &data};
  MDA_PTR curve = MDA_NULL_PTR;
  MSG_ID st = gdx__FitCurveWithinTol(0, model, &eval, t0, t1, 3, tol, MODEL_SPACE_PNT_TOL, 1, &curve);
  if (st) return st;
  void *rec;
  if (!(st = mda_LockEntity(MDA_LOCK_WRITE, curve, &rec))) {
    gdx_nurb_curve *nc = (gdx_nurb_curve *)rec;
    nc->hdr.owner = s->hdr.owner;
    // A range of exactly 0 to 1 leaves the knots as fitted; any other, such as 0 to 5, has them
    // remapped.
    if (nc->hdr.dtf == GDX_NURB_CURVE && (t0 != 0.0 || t1 != 1.0)) st = gdx__ReparmNurbKnots(0, nc, t0, t1);
    MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, curve);
    // The unlock runs even after a failed remapping, and the earlier error is the one reported.
    if (!st) st = un;
  }
  // The curve already exists as an entity here, so a failure must delete it; *out is still null
  // then.
  if (st) {
    gdx__DeleteTemp(curve, "gdx__FitOffsetIsoCurve", __LINE__);
    return st;
  }
  *out = curve;
  return 0;
}

MSG_ID gdx__ExtractOffsetIsoCurve(int flags, const gdx_offset_surf *s, int model, double c, double tol,
                                  MDA_PTR *out) {
  double range[4];
  MSG_ID st = gdx__GetSurfaceParmRange(0, s, range);
  if (st) return st;
  const bool along_v = flags & GDX_ISO_ALONG_V;
  return gdx__FitOffsetIsoCurve(flags, s, model, c, along_v ? range[2] : range[0], along_v ? range[3] : range[1],
                                tol, out);
}

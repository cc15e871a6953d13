/*
** gdx__surf_form_support.cpp -- what the NURB surface recognisers share:
** refusals, points at fractions of the bounds, the grid check of a
** recognised shape, the arc an iso-curve is, stored iso-curves and the
** hand-over of records that refer to curves.
*/
#include <cmath>

#include "geometry/convert/gdx_convert.h"
#include "geometry/convert/gdx_surfform.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"

// Samples a NURB surface, tests the samples against a candidate shape and builds the record once
// they fit. A recogniser takes a few points by fraction, derives a frame and measures from them,
// and passes these with a deviation function to gdx__AnalyticFormResult, which runs the grid check
// before it creates anything. Iso-curves go two ways: read as an unstored arc and discarded, or
// stored for a surface that will refer to them. A status of 0 means success.
MSG_ID gdx__FormRefusal(int flags, MSG_ID id) { return flags & GDX__FORM_QUIET ? id : gdx__Error(id); }

MSG_ID gdx__NurbSurfAtFraction(const gdx_nurb_surf *s, double fu, double fv, double P[3]) {
  return gdx__EvalNurbSurfPnt(0, s, gdx__MapNormalised(fu, s->u_bounds[0], s->u_bounds[1]),
                              gdx__MapNormalised(fv, s->v_bounds[0], s->v_bounds[1]), P);
}

// A point off the shape ends the scan with status 0 and *ok still 0, so callers must test both; a
// non-zero status means only that evaluation failed.
MSG_ID gdx__NurbSurfOnShape(const gdx_nurb_surf *s, const std::function<double(const double *)> &dev,
                            int *ok) {
  *ok = 0;
  // Eight steps give nine fractions per direction, and i / 8 is exact in binary, so both bounds
  // and the middle are hit precisely.
  const int n = 8;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) {
      double P[3];
      MSG_ID st = gdx__NurbSurfAtFraction(s, (double)i / n, (double)j / n, P);
      if (st) return st;
      /* A deviation that is not a number fails too. */
      if (!(dev(P) <= MODEL_SPACE_PNT_TOL)) return 0;
    }
  *ok = 1;
  return 0;
}

MSG_ID gdx__CircleRowPnts(const gdx_nurb_surf *s, double Pa[3], double Pb[3], double Pc[3], double Pd[3]) {
  // Degree 1 in v means the circles run along u: Pb is then at (0.5, 0), Pc at (0, 1) and Pd at
  // (0.5, 1). Otherwise u and v change places.
  const bool vline = s->v_degree == 1;
  MSG_ID st;
  if ((st = gdx__NurbSurfAtFraction(s, 0, 0, Pa)) ||
      (st = gdx__NurbSurfAtFraction(s, vline ? 0.5 : 0, vline ? 0 : 0.5, Pb)) ||
      (st = gdx__NurbSurfAtFraction(s, vline ? 0 : 1, vline ? 1 : 0, Pc)))
    return st;
  return gdx__NurbSurfAtFraction(s, vline ? 0.5 : 1, vline ? 1 : 0.5, Pd);
}

MSG_ID gdx__AnalyticFormResult(int flags, int model, const gdx_nurb_surf *s, DTF dtf, MSG_ID refusal,
                               const double frame[9], const double *measures, int count,
                               const std::function<double(const double *)> &dev, void *out) {
  int ok = 0;
  MSG_ID st = gdx__NurbSurfOnShape(s, dev, &ok);
  if (st) return st;
  if (!ok) return gdx__FormRefusal(flags, refusal);
  void *rec;
  if ((st = gdx__NewFormRecord(model, dtf, &rec))) return st;
  /* Every analytic record holds its centre, axis and reference, then its
  ** measures. */
  gdx_sphere *r = (gdx_sphere *)rec;
  for (int k = 0; k < 3; k++) r->center[k] = frame[k], r->axis_vec[k] = frame[3 + k], r->ref_vec[k] = frame[6 + k];
  // Measures fill consecutive doubles from radius on, so their order must match the record's: a
  // torus passes {R, r}, major radius first.
  for (int k = 0; k < count; k++) (&r->radius)[k] = measures[k];
  return gdx__HandOver(flags & GDX__STORE, rec, s->hdr.owner, out);
}

void gdx__AxisCoords(const double C[3], const double A[3], const double P[3], double *h, double *r) {
  double d[3];
  mth_VecSub(3, P, C, d);
  *h = mth_VecDot(3, d, A);
  // Removing the axial part leaves the radial vector, which holds only for a unit A. With C at the
  // origin, A = (0, 0, 1) and P = (3, 4, 12), *h is 12 and *r is 5.
  for (int k = 0; k < 3; k++) d[k] -= *h * A[k];
  *r = mth_VecLength(3, d);
}

MSG_ID gdx__NurbIsoArc(int flags, const gdx_nurb_surf *s, int model, double parm, int *is_arc,
                       gdx__iso_arc *arc) {
  *is_arc = 0;
  void *iso = nullptr, *form = nullptr;
  MSG_ID st = gdx__ExtractNurbIsoCurve(flags & GDX__ALONG_V, s, model, parm, &iso);
  if (st) return st;
  st = gdx__NurbRecToGeneral(0, model, (const gdx_nurb_curve *)iso, MODEL_SPACE_PNT_TOL, &form);
  // The iso-curve is freed before the status is tested, so a failed conversion does not leak it.
  gdx__FreeRecord(iso);
  if (st) return st;
  const gdx_arc *a = (const gdx_arc *)form;
  if (a->hdr.dtf == GDX_ARC) {
    /* The arc's frame: its centre and the z axis through its matrix. */
    double c[3] = {a->center[0], a->center[1], a->z_depth}, z[3] = {0.0, 0.0, 1.0};
    if (a->matrix) {
      gdx_TransformPoints(0, 1, a->matrix, c, c);
      gdx_TransformPoints(GDX_XFORM_VECTORS, 1, a->matrix, z, z);
    }
    // A normal that cannot be normalised leaves *is_arc 0 without an error.
    if (!mth_VecNormalize(3, z, arc->normal)) {
      mth_VecCopy(3, arc->centre, c);
      arc->radius = a->radius;
      arc->sweep = a->end_angle - a->start_angle;
      *is_arc = 1;
    }
  }
  return gdx_DiscardEntityRecord(0, form);
}

MSG_ID gdx__NurbFormIsoCurve(int flags, const gdx_nurb_surf *s, int model, int along_v, double parm,
                             MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MDA_PTR iso = MDA_NULL_PTR;
  MSG_ID st = gdx__ExtractNurbIsoCurve(GDX__STORE | (along_v ? GDX__ALONG_V : 0), s, model, parm, &iso);
  if (st) return st;
  if (!(flags & GDX__FORM_CURVES)) {
    *out = iso;
    return 0;
  }
  MDA_PTR form = MDA_NULL_PTR;
  st = gdx_ConvertNurbCurveToForm(GDX__STORE | (flags & GDX__FORM_SPLINE), iso, model, MODEL_SPACE_PNT_TOL,
                                  &form);
  // The stored iso-curve is deleted whether or not the conversion succeeded. If that deletion
  // fails, the new form is deleted too and *out stays null.
  const MSG_ID del = gdx__DeleteTemp(iso, "gdx__NurbFormIsoCurve", __LINE__);
  if (!st && del) {
    gdx__DeleteTemp(form, "gdx__NurbFormIsoCurve", __LINE__);
    st = del;
  }
  if (!st) *out = form;
  return st;
}

MSG_ID gdx__NewFormRecord(int model, DTF dtf, void **out) { return gdx__NewCurveRecord(model, dtf, out); }

MSG_ID gdx__HandOverLinked(int flags, void *record, MDA_PTR owner, void *out) {
  ((gdx_header *)record)->owner = owner;
  if (!(flags & GDX__STORE)) {
    *(void **)out = record;
    return 0;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CreatePointer(MDA_CREATE_BACKPTRS, record, &ptr);
  if (st) {
    // The record is consumed on failure, so the caller must not free it again.
    gdx_DiscardEntityRecord(0, record);
    return st;
  }
  *(MDA_PTR *)out = ptr;
  return 0;
}

/*
** gdx_ExtractSubIsoCurve.cpp -- the part of a surface's iso-curve at c
** between two values a and b of the running parameter, as a new stored
** curve running from P(a) to P(b).
**
** Straight iso-lines are made from their two end points; the curves of
** bounded kinds that keep the surface's parameter are cut at a and b; the
** others (ruled, offset) at the feet of P(a) and P(b).  A trimmed surface
** is followed down to its base (across the seam of a closed base in its
** trim's sense); an offset surface whose running range is unbounded is
** fitted over [a, b] itself.
*/
#include <algorithm>
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/extract/gdx_iso.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

static const char *const gdx__where = "gdx_ExtractSubIsoCurve";

/* The point at running value t of the iso-line at c. */
static MSG_ID gdx__IsoPnt(const void *s, bool along_v, double c, double t, double p[3]) {
  if (((const gdx_header *)s)->dtf == GDX_PLANE) {
    const gdx_plane *pl = (const gdx_plane *)s;
    double y[3], w[3];
    mth_VecCross(pl->axis_vec, pl->ref_vec, w);
    if (mth_VecNormalize(3, w, y)) return gdx__Error(GDX_BADDATA);
    const double u = along_v ? c : t, v = along_v ? t : c;
    for (int i = 0; i < 3; i++) p[i] = pl->center[i] + u * pl->ref_vec[i] + v * y[i];
    return 0;
  }
  return gdx__EvalSurfacePnt(0, s, along_v ? c : t, along_v ? t : c, p);
}

/* The trimmed surface's part: c, a, b are trim parameters. */
static MSG_ID gdx__SubIsoRectTrim(int flags, const gdx_rect_trim_surf *s, int model, double c, double a, double b,
                                  double tol, int reserved, MDA_PTR *out) {
  const bool along_v = flags & GDX_ISO_ALONG_V;
  const double r0 = along_v ? s->v0 : s->u0, r1 = along_v ? s->v1 : s->u1;
  if (!(std::fabs(r0) < GDX__ISO_BIG && std::fabs(r1) < GDX__ISO_BIG))
    return msg_Issue(0, GDX_INVALID_PARM_RANGE, GDX__ERROR, (uint32_t)s->hdr.owner);
  MDA_PTR base = s->surface, iso = MDA_NULL_PTR, result = MDA_NULL_PTR;
  int open = 0;
  double cb = 0.0, ab = 0.0, bb = 0.0, lo = 0.0, hi = 0.0;
  int sense = 1;
  MSG_ID st = gdx__WithLocked(base, GDX_ENTITYNOTSURFACE, gdx__where, __LINE__, [&](void *rec) -> MSG_ID {
    double br[4];
    int uc = 0, vc = 0;
    MSG_ID e = gdx__GetSurfaceParmRange(0, rec, br);
    if (!e) e = gdx__GetSurfaceClosed(0, rec, &uc, &vc);
    if (e) return e;
    const double *fr = along_v ? br : br + 2, *rr = along_v ? br + 2 : br;
    const int fclosed = along_v ? uc : vc, rclosed = along_v ? vc : uc;
    gdx__TrimToBaseParm(0, c, fclosed, along_v ? s->u_sense : s->v_sense, along_v ? s->u0 : s->v0, fr, &cb);
    sense = along_v ? s->v_sense : s->u_sense;
    gdx__TrimToBaseParm(0, a, rclosed, sense, r0, rr, &ab);
    gdx__TrimToBaseParm(0, b, rclosed, sense, r0, rr, &bb);
    open = !rclosed;
    if (open) return 0;
    /* Closed: the base's whole iso-curve cut from the smaller to the
    ** larger value in the trim's sense, the values not reduced, so a
    ** stretch across the seam stays one. */
    if ((e = gdx__ExtractIsoCurve(GDX_ISO_STORE | (flags & GDX_ISO_ALONG_V), rec, model, cb, tol, reserved, &iso)))
      return e;
    if (gdx__IsOnePointPolyline(iso)) {
      result = iso;
      iso = MDA_NULL_PTR;
      return 0;
    }
    const double m0 = std::min(a, b), m1 = std::max(a, b);
    const double x0 = sense ? r0 + m0 : r0 - m0, x1 = sense ? r0 + m1 : r0 - m1;
    if ((e = gdx__IsoCurveParm(iso, rr, x0, &lo)) || (e = gdx__IsoCurveParm(iso, rr, x1, &hi))) return e;
    if ((e = gdx__ConvertTrimCurve(GDX__STORE, iso, lo, hi, sense, model, &result))) return e;
    if (b < a && (e = gdx_ReverseCurve(0, result))) return e;
    return gdx__SetEntityOwner(result, s->hdr.owner);
  });
  MSG_ID del = gdx__DeleteTemp(iso, gdx__where, __LINE__);
  if (!st) st = del;
  if (!st && open) return gdx_ExtractSubIsoCurve(flags, base, model, cb, ab, bb, tol, reserved, out);
  if (st) {
    gdx__DeleteTemp(result, gdx__where, __LINE__);
    return st;
  }
  *out = result;
  return 0;
}

static MSG_ID gdx__SubIso(int flags, const void *s, int model, double c, double a, double b, double tol,
                          int reserved, MDA_PTR *out) {
  const gdx_header *h = (const gdx_header *)s;
  const bool along_v = flags & GDX_ISO_ALONG_V;
  if (!std::isfinite(c) || !std::isfinite(a) || !std::isfinite(b)) return gdx__Error(GDX_PARMOUTOFRANGE);
  const DTF kind = h->dtf;
  if (!GDX_IS_SURFACE(kind)) return gdx__Error(GDX_INVALIDENTITYTYPE);
  /* 1. Straight iso-lines from their ends. */
  if (kind == GDX_PLANE ||
      (along_v && (kind == GDX_RULED_SURF || kind == GDX_EXT_SURF || kind == GDX_CYLINDER || kind == GDX_CONE))) {
    double pts[6];
    MSG_ID st = gdx__IsoPnt(s, along_v, c, a, pts);
    if (!st) st = gdx__IsoPnt(s, along_v, c, b, pts + 3);
    if (st) return st;
    const int n = mth_Distance(3, pts, pts + 3) <= MODEL_SPACE_PNT_TOL ? 1 : 2;
    return gcr_Polyline2(0, h->self, n, pts, model, out);
  }
  if (kind == GDX_RECT_TRIM_SURF)
    return gdx__SubIsoRectTrim(flags, (const gdx_rect_trim_surf *)s, model, c, a, b, tol, reserved, out);
  double range[4];
  MSG_ID st = gdx__GetSurfaceParmRange(0, s, range);
  if (st) return st;
  const double *rr = along_v ? range + 2 : range;
  const bool unbounded = !(std::fabs(rr[0]) < GDX__ISO_BIG && std::fabs(rr[1]) < GDX__ISO_BIG);
  const double lo = std::min(a, b), hi = std::max(a, b);
  /* 2. An unbounded running range of an offset surface: fitted over the
  ** wanted stretch itself. */
  if (unbounded && kind == GDX_OFFSET_SURF) {
    if (!(hi > lo)) return gdx__Error(GDX_BADSUBPARMS);
    if ((st = gdx__FitOffsetIsoCurve(flags, (const gdx_offset_surf *)s, model, c, lo, hi, tol, out))) return st;
    if (b < a && (st = gdx_ReverseCurve(0, *out))) {
      gdx__DeleteTemp(*out, gdx__where, __LINE__);
      *out = MDA_NULL_PTR;
    }
    return st;
  }
  /* 3. The whole iso-curve, cut. */
  MDA_PTR iso = MDA_NULL_PTR, result = MDA_NULL_PTR;
  if ((st = gdx__ExtractIsoCurve(GDX_ISO_STORE | (flags & GDX_ISO_ALONG_V), s, model, c, tol, reserved, &iso)))
    return st;
  if (gdx__IsOnePointPolyline(iso)) {
    *out = iso;
    return 0;
  }
  const bool whole = (a == rr[0] && b == rr[1]) || (a == rr[1] && b == rr[0]);
  switch (kind) {
    case GDX_NURB_SURF: case GDX_SPLINE_SURF: case GDX_REV_SURF: case GDX_EXT_SURF: case GDX_CYLINDER:
    case GDX_CONE: case GDX_SPHERE: case GDX_TORUS: {
      double t0, t1;
      if ((st = gdx__IsoCurveParm(iso, rr, lo, &t0)) || (st = gdx__IsoCurveParm(iso, rr, hi, &t1))) break;
      if (whole) {
        result = iso;
        iso = MDA_NULL_PTR;
      } else if ((st = gdx_ExtractSubCurve(GDX_FIT_STORE, iso, model, t0, t1, MODEL_SPACE_PNT_TOL, &result))) {
        break;
      }
      if (b < a) st = gdx_ReverseCurve(0, result);
      break;
    }
    default: {
      if (b < a && (st = gdx_ReverseCurve(0, iso))) break;
      int degenerate = 0;
      if (whole || (st = gdx__SampleCurveBox(0, iso, MODEL_SPACE_PNT_TOL, &degenerate)) || degenerate) {
        if (!st) {
          result = iso;
          iso = MDA_NULL_PTR;
        }
        break;
      }
      double Pa[3], Pb[3], foot[3], ta = a, tb = b, cr[2];
      if ((st = gdx__IsoPnt(s, along_v, c, a, Pa)) || (st = gdx__IsoPnt(s, along_v, c, b, Pb))) break;
      MSG_ID pa = gdx_ProjectPointCurve(GDX_PROJ_SAMPLE, iso, Pa, a, 10, foot, &ta);
      MSG_ID pb = gdx_ProjectPointCurve(GDX_PROJ_SAMPLE, iso, Pb, a, 10, foot, &tb);
      if ((pa && pa != GDX_NOCONVERGE) || (pb && pb != GDX_NOCONVERGE)) {
        st = pa && pa != GDX_NOCONVERGE ? pa : pb;
        break;
      }
      if ((st = gdx_GetCurveParmRange(0, iso, cr))) break;
      if (std::fabs(ta - tb) >= PARM_SPACE_PNT_TOL) {
        if (tb < ta) {
          if (ta <= cr[1] - PARM_SPACE_PNT_TOL)
            tb = cr[1];
          else
            ta = cr[0];
        }
        st = gdx__ConvertTrimCurve(GDX__STORE, iso, ta, tb, 1, model, &result);
      } else {
        double mid[3];
        for (int i = 0; i < 3; i++) mid[i] = (Pa[i] + Pb[i]) / 2;
        st = gdx__NewPolylineFromPoints(GDX_ISO_STORE, h->owner, 1, 0, mid, model, MODEL_SPACE_PNT_TOL, &result);
      }
      break;
    }
  }
  MSG_ID del = gdx__DeleteTemp(iso, gdx__where, __LINE__);
  if (!st) st = del;
  if (st) {
    gdx__DeleteTemp(result, gdx__where, __LINE__);
    return st;
  }
  *out = result;
  return 0;
}

MSG_ID gdx_ExtractSubIsoCurve(int flags, MDA_PTR surface, int model, double c, double a, double b, double tol,
                              int reserved, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, gdx__where, __LINE__, [&](void *rec) {
    return gdx__SubIso(flags, rec, model, c, a, b, tol, reserved, out);
  });
}

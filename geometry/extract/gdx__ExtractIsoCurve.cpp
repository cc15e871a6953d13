/*
** gdx__ExtractIsoCurve.cpp -- the whole iso-curve of a surface record at
** a fixed parameter, by kind; the trimmed surface's through its base.
*/
#include <cmath>
#include <cstring>

#include "geometry/curves/gdx_curves.h"
#include "geometry/extract/gdx_iso.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

// Makes the iso-curve of a surface record by passing it to the builder for its kind. A trimmed
// surface takes a longer path: its fixed value is carried to the base, gdx__ExtractIsoCurve runs
// again on the base, and that curve is cut to the trim's running range. gdx__IsoCurveParm serves
// the cut by turning surface parameters into the curve's own. The caller receives a stored curve
// or an unstored record, depending on GDX_ISO_STORE.
MSG_ID gdx__IsoCurveParm(MDA_PTR curve, const double running[2], double t, double *out) {
  *out = t;
  // An unbounded or zero-length running range gives no usable fraction, so t is passed through
  // unchanged.
  if (!(std::fabs(running[0]) < GDX__ISO_BIG && std::fabs(running[1]) < GDX__ISO_BIG) ||
      running[1] == running[0])
    return 0;
  double r[2];
  MSG_ID st = gdx_GetCurveParmRange(0, curve, r);
  if (st) return st;
  if (r[0] == running[0] && r[1] == running[1]) return 0;
  // Running range 0 to 2 on a curve ranging 0 to 1 takes t = 0.5 to s = 0.25 and so to 0.25. The
  // two ends return r itself, free of rounding. Values outside the range are extrapolated, not
  // clamped.
  const double s = (t - running[0]) / (running[1] - running[0]);
  *out = s == 0.0 ? r[0] : s == 1.0 ? r[1] : r[0] + s * (r[1] - r[0]);
  return 0;
}

// The base's iso-curve is a temporary, deleted on success and failure alike; only result can reach
// the caller.
MSG_ID gdx__ExtractRectTrimIsoCurve(int flags, const gdx_rect_trim_surf *s, int model, double c, double tol,
                                    MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  const char *const where = "gdx__ExtractRectTrimIsoCurve";
  const bool along_v = flags & GDX_ISO_ALONG_V;
  MDA_PTR iso = MDA_NULL_PTR, result = MDA_NULL_PTR;
  MSG_ID st = gdx__WithLocked(s->surface, GDX_ENTITYNOTSURFACE, where, __LINE__, [&](void *base) -> MSG_ID {
    double br[4];
    int uc = 0, vc = 0;
    MSG_ID e = gdx__GetSurfaceParmRange(0, base, br);
    if (!e) e = gdx__GetSurfaceClosed(0, base, &uc, &vc);
    if (e) return e;
    /* The fixed value on the base, and the running ends there. */
    double cb, t0, t1;
    const double *fr = along_v ? br : br + 2, *rr = along_v ? br + 2 : br;
    if (along_v)
      gdx__TrimToBaseParm(0, c, uc, s->u_sense, s->u0, fr, &cb);
    else
      gdx__TrimToBaseParm(0, c, vc, s->v_sense, s->v0, fr, &cb);
    // The trim's bounds are not reduced into the base's range as c is, so a stretch across the
    // seam of a closed base stays in one piece.
    t0 = along_v ? s->v0 : s->u0;
    t1 = along_v ? s->v1 : s->u1;
    const int sense = along_v ? s->v_sense : s->u_sense;
    // Storing is forced whatever the caller asked, because iso must receive an entity pointer and
    // not a record.
    if ((e = gdx__ExtractIsoCurve(GDX_ISO_STORE | (flags & GDX_ISO_ALONG_V), base, model, cb, tol, 0, &iso)))
      return e;
    const DTF kind = ((const gdx_header *)base)->dtf;
    void *rec;
    int two = 0;
    if (!(e = mda_LockEntity(0, iso, &rec))) {
      const gdx_polyline *p = (const gdx_polyline *)rec;
      // The kind is tested first, as the point count may be read only if the record really is a
      // polyline.
      two = p->hdr.dtf == GDX_POLYLINE && p->num_of_pnts == 2;
      e = gdx__UnlockEntity(iso, where, __LINE__);
    }
    if (e) return e;
    // These lines are straight and linear in the running parameter, so the two trim ends define
    // the part without a cut. Around a cylinder or cone the curve is no line, hence the along_v
    // condition.
    if (two && (kind == GDX_PLANE || (along_v && (kind == GDX_CYLINDER || kind == GDX_CONE)))) {
      double pts[6];
      e = gdx__EvalSurfacePnt(0, base, along_v ? cb : t0, along_v ? t0 : cb, pts);
      if (!e) e = gdx__EvalSurfacePnt(0, base, along_v ? cb : t1, along_v ? t1 : cb, pts + 3);
      if (!e) e = gdx__NewPolylineFromPoints(GDX_ISO_STORE, s->hdr.owner, 2, 0, pts, model, MODEL_SPACE_PNT_TOL, &result);
      return e;
    }
    double a, b;
    if (!(e = gdx__IsoCurveParm(iso, rr, t0, &a)) && !(e = gdx__IsoCurveParm(iso, rr, t1, &b)))
      e = gdx__ConvertTrimCurve(GDX__STORE, iso, a, b, sense, model, &result);
    if (!e) e = gdx__SetEntityOwner(result, s->hdr.owner);
    return e;
  });
  // Deleting comes before the status test so that a failed delete also discards result and is
  // reported.
  MSG_ID del = gdx__DeleteTemp(iso, where, __LINE__);
  if (!st) st = del;
  if (st) {
    gdx__DeleteTemp(result, where, __LINE__);
    return st;
  }
  *out = result;
  return 0;
}

MSG_ID gdx__ExtractIsoCurve(int flags, const void *surface, int model, double c, double tol, int,
                            void *out) {
  MDA_PTR curve = MDA_NULL_PTR;
  MSG_ID st;
  switch (((const gdx_header *)surface)->dtf) {
    case GDX_OFFSET_SURF: st = gdx__ExtractOffsetIsoCurve(flags, (const gdx_offset_surf *)surface, model, c, tol, &curve); break;
    case GDX_TORUS: st = gdx__ExtractTorusIsoCurve(flags, (const gdx_torus *)surface, model, c, &curve); break;
    case GDX_SPHERE: st = gdx__ExtractSphereIsoCurve(flags, (const gdx_sphere *)surface, model, c, &curve); break;
    case GDX_CONE: st = gdx__ExtractConeIsoCurve(flags, (const gdx_cone *)surface, model, c, &curve); break;
    case GDX_CYLINDER: st = gdx__ExtractCylinderIsoCurve(flags, (const gdx_cylinder *)surface, model, c, &curve); break;
    case GDX_PLANE: st = gdx__ExtractPlaneIsoCurve(flags, (const gdx_plane *)surface, model, c, &curve); break;
    case GDX_EXT_SURF: st = gdx__ExtractExtSurfIsoCurve(flags, (const gdx_ext_surf *)surface, model, c, &curve); break;
    case GDX_REV_SURF: st = gdx__ExtractRevSurfIsoCurve(flags, (const gdx_rev_surf *)surface, model, c, &curve); break;
    case GDX_RULED_SURF: st = gdx__ExtractRuledSurfIsoCurve(flags, (const gdx_ruled_surf *)surface, model, c, &curve); break;
    case GDX_SPLINE_SURF: st = gdx__ExtractSplineSurfIsoCurve(flags, (const gdx_spline_surf *)surface, model, c, &curve); break;
    case GDX_NURB_SURF:
      st = gdx__ExtractNurbIsoCurve(GDX__STORE | (flags & GDX_ISO_ALONG_V), (const gdx_nurb_surf *)surface, model, c, &curve);
      break;
    case GDX_RECT_TRIM_SURF:
      st = gdx__ExtractRectTrimIsoCurve(flags, (const gdx_rect_trim_surf *)surface, model, c, tol, &curve);
      break;
    default: return gdx__Error(GDX_INVALIDENTITYTYPE);
  }
  if (st) return st;
  // The flag decides what out must point to: an MDA_PTR when set, otherwise a record pointer.
  if (flags & GDX_ISO_STORE) {
    std::memcpy(out, &curve, sizeof curve);
    return 0;
  }
  void *rec = nullptr;
  if ((st = gdx__UnstoreCurve(curve, model, &rec))) return st;
  std::memcpy(out, &rec, sizeof rec);
  return 0;
}

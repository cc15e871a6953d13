/*
** gdx__subsurf_swept.cpp -- sub-surfaces of extruded, revolved and ruled
** surfaces: the generating curves cut to the rectangle and swept again.
*/
#include <cmath>
#include <numbers>

#include "geometry/curves/gdx_curves.h"
#include "geometry/extract/gdx_iso.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"

// Cuts an extruded, revolved or ruled surface to a parameter rectangle and builds a new surface
// over it. Each worker first rejects a bad rectangle through gdx__BadSubParms, then makes trimmed
// generating curves under the base's owner and hands them to a gcr_ creator. A curve made on the
// way is deleted when a later step fails, so the status chain (st stays 0 until the first error)
// decides what is cleaned up. The ruled worker picks one of three routes by the kind of its rails,
// the v range and whether u crosses the seam.
static bool gdx__Within(double x, double lo, double hi) {
  return x >= lo - PARM_SPACE_PNT_TOL && x <= hi + PARM_SPACE_PNT_TOL;
}

MSG_ID gdx__ExtractSubExtSurf(int, const gdx_ext_surf *s, int model, double u0, double u1, double v0, double v1,
                              int *changed, MDA_PTR *out) {
  double range[4];
  int uc = 0, vc = 0;
  MSG_ID st = gdx__GetSurfaceParmRange(0, s, range);
  if (!st) st = gdx__GetSurfaceClosed(0, s, &uc, &vc);
  if (st) return st;
  // Writing !(v0 < v1) also turns away a NaN. A v_parm of zero or less sets no v limits, so there
  // the finiteness test is what bounds v. u1 < u0 passes when the surface is closed in u, where it
  // means a cut across the seam.
  if (u0 == u1 || !(v0 < v1) || !gdx__Within(u0, range[0], range[1]) || !gdx__Within(u1, range[0], range[1]) ||
      (!uc && !(u0 < u1)) ||
      (s->v_parm > 0.0 && !(gdx__Within(v0, 0.0, s->v_parm) && gdx__Within(v1, 0.0, s->v_parm))) ||
      !std::isfinite(v0) || !std::isfinite(v1))
    return gdx__BadSubParms(s);
  /* The generating curve moved to v0, cut from u0 to u1 (across the seam
  ** of a closed one when u1 < u0). */
  const char *const where = "gdx__ExtractSubExtSurf";
  MDA_PTR iso = MDA_NULL_PTR, curve = MDA_NULL_PTR;
  double t0 = u0, t1 = u1, cr[2];
  // The iso-curve may have another parameter range than the surface, so u0 and u1 are mapped onto
  // it before the trim. The trim gives a second stored curve, which leaves iso a temporary.
  if (!(st = gdx__ExtractExtSurfIsoCurve(0, s, model, v0, &iso)) && !(st = gdx__IsoCurveParm(iso, range, u0, &t0)) &&
      !(st = gdx__IsoCurveParm(iso, range, u1, &t1)))
    st = gdx__ConvertTrimCurve(GDX__STORE, iso, t0, t1, 1, model, &curve);
  if (!st) st = gdx__SetEntityOwner(curve, s->hdr.owner);
  if (!st) st = gdx_GetCurveParmRange(0, curve, cr);
  // The temporary goes on success and failure alike; its own status counts only if nothing failed
  // earlier.
  MSG_ID del = gdx__DeleteTemp(iso, where, __LINE__);
  if (!st) st = del;
  // The curve already lies at v0, so the length left is the difference: v0 = 0.5 and v1 = 2 give a
  // new surface of length 1.5. Its v therefore starts again at 0, which is why a nonzero v0 sets
  // changed.
  if (!st) st = gcr_ExtSurf(0, s->hdr.owner, s->extrude_vec, curve, v1 - v0, model, out);
  if (st) {
    gdx__DeleteTemp(curve, where, __LINE__);
    return st;
  }
  *changed = !(v0 == 0.0 && cr[0] == u0 && cr[1] == u1);
  return 0;
}

MSG_ID gdx__ExtractSubRevSurf(int, const gdx_rev_surf *s, int model, double u0, double u1, double v0, double v1,
                              int *changed, MDA_PTR *out) {
  double range[4];
  int uc = 0, vc = 0;
  MSG_ID st = gdx__GetSurfaceParmRange(0, s, range);
  if (!st) st = gdx__GetSurfaceClosed(0, s, &uc, &vc);
  if (st) return st;
  // Each direction may run backwards only if the surface is closed in it; equal ends are refused
  // even then, so a full turn has to be asked for by its two range ends.
  if (u1 == u0 || v1 == v0 || !gdx__Within(u0, range[0], range[1]) || !gdx__Within(u1, range[0], range[1]) ||
      !gdx__Within(v0, range[2], range[3]) || !gdx__Within(v1, range[2], range[3]) || (!uc && u1 < u0) ||
      (!vc && v1 < v0))
    return gdx__BadSubParms(s);
  const char *const where = "gdx__ExtractSubRevSurf";
  MDA_PTR curve = MDA_NULL_PTR;
  double cr[2];
  if ((st = gdx_GetCurveParmRange(0, s->gen_curve, cr))) return st;
  // The comparison is exact: ends that differ from the curve's range by less than the tolerance
  // still take the trim.
  if (u0 == cr[0] && u1 == cr[1])
    st = gdx__IsoCurveCopy(s->gen_curve, s->hdr.owner, model, nullptr, &curve);
  else if (!(st = gdx__ConvertTrimCurve(GDX__STORE, s->gen_curve, u0, u1, 1, model, &curve)))
    st = gdx__SetEntityOwner(curve, s->hdr.owner);
  double nr[2] = {0.0, 0.0};
  // The range is read back from the new curve because changed depends on the values it really got,
  // not on those asked for.
  if (!st) st = gdx_GetCurveParmRange(0, curve, nr);
  const double turn = 2 * std::numbers::pi;
  const double start = v0 >= turn ? v0 - turn : v0;
  // A start of a full turn or more is moved down by one turn, and a range over the seam is
  // unrolled so that end exceeds start. On 0 to 2 pi, v0 = 5 and v1 = 1 give 5 and 5 + 1.283 + 1 =
  // 7.283. With v0 = 6.5 and v1 = 7 both drop by a turn, to about 0.217 and 0.717.
  const double end = v0 >= v1 ? start + (range[3] - v0) + (v1 - range[2]) : v0 >= turn ? v1 - turn : v1;
  if (!st) st = gcr_RevSurf(0, s->hdr.owner, s->revolve_pnt, s->revolve_vec, start, end, curve, model, out);
  if (st) {
    gdx__DeleteTemp(curve, where, __LINE__);
    return st;
  }
  *changed = !(start == v0 && end == v1 && nr[0] == u0 && nr[1] == u1);
  return 0;
}

/* The ruled surface's point at (t, v) for a fit of one rail. */
typedef struct gdx__ruled_rail {
  const gdx_ruled_surf *s;
  double v;
} gdx__ruled_rail;

// Fit callback: writes the point to out[0..2] and, for a positive order, the first u derivative to
// out[3..5], so out needs six doubles then.
static MSG_ID gdx__RuledRailPoint(void *data, double t, int order, double *out) {
  const gdx__ruled_rail *r = (const gdx__ruled_rail *)data;
  gdx_point D[GDX_SD_COLS * 2];
  MSG_ID st = gdx__EvalRuledSurfDerivs(0, r->s, t, r->v, order > 0 ? 1 : 0, D);
  if (st) return st;
  for (int i = 0; i < 3; i++) out[i] = D[0][i];
  if (order > 0)
    for (int i = 0; i < 3; i++) out[3 + i] = D[GDX_SD(1, 0)][i];
  return 0;
}

/* A rail of NURB form: a spline or a non-rational NURB curve. */
static int gdx__NurbRail(MDA_PTR rail) {
  void *rec;
  if (mda_LockEntity(0, rail, &rec)) return 0;
  const gdx_header *h = (const gdx_header *)rec;
  // A rational rail is refused here, which sends a partial v range to the fit of route 3.
  const int ok = h->dtf == GDX_SPLINE_CURVE || (h->dtf == GDX_NURB_CURVE && !((const gdx_nurb_curve *)rec)->rational);
  mda_UnlockEntity(0, rail);
  return ok;
}

static DTF gdx__RailKind(MDA_PTR rail) {
  void *rec;
  if (mda_LockEntity(0, rail, &rec)) return (DTF)-1;
  const DTF k = ((const gdx_header *)rec)->dtf;
  mda_UnlockEntity(0, rail);
  return k;
}

/* A rail's normalised value on its own range. */
static MSG_ID gdx__RailParm(MDA_PTR rail, double u, double *t) {
  double r[2];
  MSG_ID st = gdx_GetCurveParmRange(0, rail, r);
  if (!st) *t = gdx__MapNormalised(u, r[0], r[1]);
  return st;
}

/* A rail in NURB form cut to normalised [u0, u1] (reversed first when
** back), unstored. */
static MSG_ID gdx__NurbRailPiece(MDA_PTR rail, int model, bool back, double u0, double u1, gdx_nurb_curve **out) {
  *out = nullptr;
  gdx_nurb_curve *c = nullptr, *piece = nullptr;
  MSG_ID st = gdx__WithLocked(rail, GDX_ENTITYNOTCURVE, "gdx__ExtractSubRuledSurf", __LINE__, [&](void *rec) -> MSG_ID {
    // Either branch yields a record of our own, so the reversal below leaves the stored rail as it
    // was.
    if (((const gdx_header *)rec)->dtf == GDX_SPLINE_CURVE)
      return gdx__ParmSplToNurbCurve(0, model, (const gdx_spline_curve *)rec, MODEL_SPACE_PNT_TOL, &c);
    return gdx__CopyNurbCurve(0, model, (const gdx_nurb_curve *)rec, &c);
  });
  // Reversing comes before the cut, so that u0 and u1 apply to this rail exactly as they do to the
  // other one.
  if (!st && back) st = gdx__ReverseCurveRecord(0, c);
  if (!st) {
    const double a = gdx__MapNormalised(u0, c->bounds[0], c->bounds[1]);
    const double b = gdx__MapNormalised(u1, c->bounds[0], c->bounds[1]);
    st = gdx__ExtractSubNurbCurve(0, model, c, a, b, MODEL_SPACE_PNT_TOL, &piece);
  }
  gdx__FreeRecord(c);
  if (!st) *out = piece;
  return st;
}

MSG_ID gdx__ExtractSubRuledSurf(int, const gdx_ruled_surf *s, int model, double u0, double u1, double v0, double v1,
                                double tol, int *changed, MDA_PTR *out) {
  int uc = 0, vc = 0;
  MSG_ID st = gdx__GetSurfaceClosed(0, s, &uc, &vc);
  if (st) return st;
  if (u1 == u0 || !(v0 < v1) || !gdx__Within(u0, 0, 1) || !gdx__Within(u1, 0, 1) || !gdx__Within(v0, 0, 1) ||
      !gdx__Within(v1, 0, 1) || (!uc && u1 < u0))
    return gdx__BadSubParms(s);
  const char *const where = "gdx__ExtractSubRuledSurf";
  const MDA_PTR owner = s->hdr.owner;
  *changed = 1;
  // These three kinds skip the direct cut; over the whole v range they go to the fit of route 3,
  // as route 2 takes partial v ranges only.
  auto plain = [](DTF k) { return k != GDX_POLYLINE && k != GDX_COMP_CURVE && k != GDX_OFFSET_CURVE; };
  const bool whole_v = v0 <= PARM_SPACE_PNT_TOL && v1 >= 1.0 - PARM_SPACE_PNT_TOL;
  if (whole_v && plain(gdx__RailKind(s->first_curve)) && plain(gdx__RailKind(s->second_curve))) {
    /* 1. The rails cut; the first runs backwards under end_flag, so its
    ** piece is the mirror of the rectangle on its range. */
    MDA_PTR a = MDA_NULL_PTR, b = MDA_NULL_PTR;
    double a0, a1, b0, b1;
    const bool back = s->end_flag != 0;
    // With end_flag set, u0 = 0.2 and u1 = 0.5 become 0.8 and 0.5 on the first rail, and the sense
    // 0 in its trim goes with that falling order. The second rail keeps 0.2 and 0.5.
    if (!(st = gdx__RailParm(s->first_curve, back ? 1.0 - u0 : u0, &a0)) &&
        !(st = gdx__RailParm(s->first_curve, back ? 1.0 - u1 : u1, &a1)) &&
        !(st = gdx__RailParm(s->second_curve, u0, &b0)) && !(st = gdx__RailParm(s->second_curve, u1, &b1)) &&
        !(st = gdx__ConvertTrimCurve(GDX__STORE, s->first_curve, a0, a1, back ? 0 : 1, model, &a)) &&
        !(st = gdx__ConvertTrimCurve(GDX__STORE, s->second_curve, b0, b1, 1, model, &b)) &&
        !(st = gdx__SetEntityOwner(a, owner)) && !(st = gdx__SetEntityOwner(b, owner)))
      st = gcr__RuledSurf(0, owner, 0, a, b, model, out);
    if (st) {
      gdx__DeleteTemp(a, where, __LINE__);
      gdx__DeleteTemp(b, where, __LINE__);
    }
    return st;
  }
  // A range across the seam is left to route 3, since here each rail is cut as one rising piece.
  if (!whole_v && u0 < u1 && gdx__NurbRail(s->first_curve) && gdx__NurbRail(s->second_curve)) {
    /* 2. The rails' NURB pieces ruled, then cut to [v0, v1]. */
    gdx_nurb_curve *a = nullptr, *b = nullptr;
    gdx_nurb_surf *ruled = nullptr;
    st = gdx__NurbRailPiece(s->first_curve, model, s->end_flag != 0, u0, u1, &a);
    if (!st) st = gdx__NurbRailPiece(s->second_curve, model, false, u0, u1, &b);
    if (!st) st = gdx__RuledNurbSurf(0, model, a, b, MODEL_SPACE_PNT_TOL, &ruled);
    // The rails were already cut in u, so the full u bounds are passed and only v is narrowed.
    if (!st) st = gdx__SubNurbSurf(GDX__STORE, ruled, ruled->u_bounds[0], ruled->u_bounds[1], v0, v1,
                                   MODEL_SPACE_PNT_TOL, model, out);
    if (!st) st = gdx__SetEntityOwner(*out, owner);
    gdx__FreeRecord(a);
    gdx__FreeRecord(b);
    gdx__FreeRecord(ruled);
    return st;
  }
  /* 3. The iso-curves at v0 and v1 fitted over [u0, u1] at the surface's
  ** own u, so rulings join points of equal u; a rail collapsed to a
  ** point is a two-point line. */
  MDA_PTR rail[2] = {MDA_NULL_PTR, MDA_NULL_PTR};
  const double vs[2] = {v0, v1};
  // Unrolls a range over the seam: u0 = 0.8 and u1 = 0.3 give ue = 1.3, and the middle 1.05 is
  // brought back to 0.05 for the evaluation.
  const double ue = u1 < u0 ? u1 + 1.0 : u1;
  for (int k = 0; !st && k < 2; k++) {
    gdx__ruled_rail data = {s, vs[k]};
    double P0[3], P1[3], Pm[3];
    const double um = (u0 + ue) / 2;
    if ((st = gdx__EvalRuledSurfPnt(0, s, u0, vs[k], P0)) ||
        (st = gdx__EvalRuledSurfPnt(0, s, u1, vs[k], P1)) ||
        (st = gdx__EvalRuledSurfPnt(0, s, um > 1.0 ? um - 1.0 : um, vs[k], Pm)))
      break;
    // The middle point tells a collapsed rail from a closed one, whose two ends also coincide.
    if (mth_Distance(3, P0, P1) <= MODEL_SPACE_PNT_TOL && mth_Distance(3, P0, Pm) <= MODEL_SPACE_PNT_TOL) {
      const double ends[6] = {P0[0], P0[1], P0[2], P1[0], P1[1], P1[2]};
      st = gcr__NurbLine(GCR_NURBLINE_STORE, model, ends, &rail[k]);
    } else if (u1 < u0) {
      /* Across the seam of closed rails: the fit runs on over the seam. */
      struct Wrap {
        gdx__ruled_rail r;
      } w{data};
      // A lambda without captures is needed to serve as a plain function pointer, so the rail data
      // travels through the void pointer; w lives until the fit returns.
      const gdx__curve_eval eval = {[](void *d, double t, int order, double *o) {
                                      return gdx__RuledRailPoint(&((Wrap *)d)->r, t > 1.0 ? t - 1.0 : t, order, o);
                                    },
                                    &w};
      st = gdx__FitCurveWithinTol(0, model, &eval, u0, ue, 3, tol, MODEL_SPACE_PNT_TOL, 1, &rail[k]);
    } else {
      const gdx__curve_eval eval = {gdx__RuledRailPoint, &data};
      st = gdx__FitCurveWithinTol(0, model, &eval, u0, u1, 3, tol, MODEL_SPACE_PNT_TOL, 1, &rail[k]);
    }
    if (!st) st = gdx__SetEntityOwner(rail[k], owner);
  }
  if (!st) st = gcr__RuledSurf(0, owner, 0, rail[0], rail[1], model, out);
  // One rail may exist while the other failed, so both slots are visited.
  if (st)
    for (MDA_PTR r : rail) gdx__DeleteTemp(r, where, __LINE__);
  return st;
}

/*
** gdx__NurbToRevSurf.cpp -- a rational NURB surface whose iso-curves in
** one direction are circles about one axis as a surface of revolution:
** the curve across the circles where they start, turned through the
** circles' sweep about the axis of one of them.
*/
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/convert/gdx_surfform.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

/* The surface seen as circles (fraction fc along them) across a profile
** (fraction fp along it). */
struct gdx__RevView {
  const gdx_nurb_surf *s;
  bool circles_u;
  MSG_ID At(double fc, double fp, double P[3]) const {
    return circles_u ? gdx__NurbSurfAtFraction(s, fc, fp, P) : gdx__NurbSurfAtFraction(s, fp, fc, P);
  }
  const double *ProfileBounds() const { return circles_u ? s->v_bounds : s->u_bounds; }
};

/* The profile parameter of the circle to try: the start of the profile,
** its end behind a pole at the start, or between two poles the knot (or
** knot-span middle) farthest from the line through them. */
MSG_ID gdx__CandidateParm(const gdx__RevView &w, double *parm) {
  const double *b = w.ProfileBounds();
  double P0[3], P1[3], Q0[3], Q1[3];
  MSG_ID st;
  if ((st = w.At(0, 0, P0)) || (st = w.At(0.5, 0, P1))) return st;
  *parm = b[0];
  if (mth_Distance(3, P0, P1) > MODEL_SPACE_PNT_TOL) return 0;
  if ((st = w.At(0, 1, Q0)) || (st = w.At(0.5, 1, Q1))) return st;
  *parm = b[1];
  if (mth_Distance(3, Q0, Q1) > MODEL_SPACE_PNT_TOL) return 0;
  const gdx_nurb_surf *s = w.s;
  const double *K = w.circles_u ? s->v_knots : s->u_knots;
  const int m = w.circles_u ? s->num_of_v_knots : s->num_of_u_knots;
  double best = -1.0, prev = b[0];
  for (int i = 0; i <= m; i++) {
    const double k = i < m ? K[i] : b[1];
    if (k <= prev || k > b[1]) continue;
    for (double t : {0.5 * (prev + k), k}) {
      double P[3];
      const double f = (t - b[0]) / (b[1] - b[0]);
      if ((st = w.At(0, f, P))) return st;
      const double d = mth_DistancePointToLine(1, 3, P, P0, Q0, nullptr, nullptr);
      if (d > best) best = d, *parm = t;
    }
    prev = k;
  }
  return 0;
}

/* The check of the revolution about the arc's axis: every point of a
** 9 x 9 grid at the height and distance of the profile's point at its
** profile fraction, one angle further round for each circle fraction. */
MSG_ID gdx__CheckRevolution(const gdx__RevView &w, const gdx__iso_arc &arc, int *ok) {
  *ok = 0;
  const int n = 8;
  const double tol = MODEL_SPACE_PNT_TOL, *A = arc.normal;
  double angle[n + 1];
  bool have[n + 1] = {};
  for (int j = 0; j <= n; j++) {
    double G[3], hg, rg, eg[3];
    MSG_ID st = w.At(0, (double)j / n, G);
    if (st) return st;
    gdx__AxisCoords(arc.centre, A, G, &hg, &rg);
    for (int k = 0; k < 3; k++) eg[k] = G[k] - arc.centre[k] - hg * A[k];
    for (int i = 0; i <= n; i++) {
      double P[3], h, r;
      if ((st = w.At((double)i / n, (double)j / n, P))) return st;
      gdx__AxisCoords(arc.centre, A, P, &h, &r);
      if (!(std::fabs(h - hg) <= tol && std::fabs(r - rg) <= tol)) return 0;
      if (r <= tol || rg <= tol) continue;
      double e[3], x[3];
      for (int k = 0; k < 3; k++) e[k] = P[k] - arc.centre[k] - h * A[k];
      mth_VecCross(eg, e, x);
      const double t = std::atan2(mth_VecDot(3, x, A), mth_VecDot(3, eg, e));
      if (!have[i]) {
        have[i] = true;
        angle[i] = t;
        continue;
      }
      const double d = std::remainder(t - angle[i], 2 * std::numbers::pi);
      if (!(std::fabs(d) * r <= tol)) return 0;
    }
  }
  *ok = 1;
  return 0;
}

/* The circles' arc when the direction holds circles of one revolution. */
MSG_ID gdx__FindCircles(const gdx__RevView &w, int model, int *found, gdx__iso_arc *arc) {
  *found = 0;
  double parm;
  MSG_ID st = gdx__CandidateParm(w, &parm);
  if (st) return st;
  int is_arc = 0;
  if ((st = gdx__NurbIsoArc(w.circles_u ? 0 : GDX__ALONG_V, w.s, model, parm, &is_arc, arc)) || !is_arc)
    return st;
  if (!(arc->sweep > ANGLE_TOL && arc->sweep <= 2 * std::numbers::pi + ANGLE_TOL)) return 0;
  return gdx__CheckRevolution(w, *arc, found);
}

}  // namespace

MSG_ID gdx__NurbRecToRevSurf(int flags, int model, const gdx_nurb_surf *s, void *out) {
  if (!s->rational) return gdx__FormRefusal(flags, GDX_NURBNOTREVOLVE);
  gdx__iso_arc arc;
  int found = 0;
  gdx__RevView w{s, true};
  MSG_ID st = gdx__FindCircles(w, model, &found, &arc);
  if (!st && !found) {
    w.circles_u = false;
    st = gdx__FindCircles(w, model, &found, &arc);
  }
  if (st) return st;
  if (!found) return gdx__FormRefusal(flags, GDX_NURBNOTREVOLVE);
  /* The profile where every circle starts. */
  MDA_PTR curve = MDA_NULL_PTR;
  if ((st = gdx__NurbFormIsoCurve(flags & ~GDX__FORM_CURVES, s, model, w.circles_u,
                                  w.circles_u ? s->u_bounds[0] : s->v_bounds[0], &curve)))
    return st;
  void *rec;
  if ((st = gdx__NewFormRecord(model, GDX_REV_SURF, &rec))) {
    gdx__DeleteTemp(curve, "gdx__NurbToRevSurf", __LINE__);
    return st;
  }
  gdx_rev_surf *r = (gdx_rev_surf *)rec;
  mth_VecCopy(3, r->revolve_pnt, arc.centre);
  mth_VecCopy(3, r->revolve_vec, arc.normal);
  r->start_angle = 0.0;
  r->end_angle = std::fmin(arc.sweep, 2 * std::numbers::pi);
  r->gen_curve = curve;
  return gdx__HandOverLinked(flags, r, s->hdr.owner, out);
}

MSG_ID gdx__NurbRecAsRevolved(int flags, int model, const gdx_nurb_surf *s, MSG_ID refusal, void *out) {
  const MSG_ID st = gdx__NurbRecToRevSurf(flags | GDX__FORM_QUIET, model, s, out);
  return st == GDX_NURBNOTREVOLVE ? gdx__FormRefusal(flags, refusal) : st;
}

MSG_ID gdx__NurbToRevSurf(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToRevSurf", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToRevSurf(flags, model, s, out);
  });
}

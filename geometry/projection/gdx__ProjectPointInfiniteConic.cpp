/*
** gdx__ProjectPointInfiniteConic.cpp -- projection onto a parabola,
** ellipse or hyperbola: two parameters read off the point's coordinates in
** the conic's frame narrow the range, and Newton steps finish inside it.
*/
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curves/gdx_curves.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

/* The candidates of the point (x, y) of the conic's own frame. */
static MSG_ID gdx__ConicCandidates(const gdx_conic &c, double x, double y, double cand[2]) {
  const double *co = c.coeffs;
  constexpr double two_pi = 2.0 * std::numbers::pi;
  switch (c.crvtyp) {
    case 1: {
      if (co[2] == 0.0) return gdx__Error(GDX_BADDATA);
      // Inverts x = (co[2] / 2) * t^2 here and y = co[2] * t below. With co[2] = 2, the point (4,
      // 2) gives 2 and 1, and the foot lies between them at about 1.77.
      const double q = x / (co[2] / 2);
      cand[0] = q <= 0.0 ? 0.0 : std::copysign(std::sqrt(q), y);
      cand[1] = y / co[2];
      return 0;
    }
    case 2: {
      if (co[0] == 0.0 || co[1] == 0.0) return gdx__Error(GDX_BADDATA);
      /* Outside the ellipse's box the ratios pass 1. */
      double a = std::acos(std::clamp(x / co[0], -1.0, 1.0));
      // acos covers the upper half only, so the sign of y picks the lower one; below, the sign of
      // x does the same for asin. With half-axes 2 and 1, the point (2, 1) gives 0 and pi/2.
      if (y < 0.0) a = two_pi - a;
      double b = std::asin(std::clamp(y / co[1], -1.0, 1.0));
      if (x >= 0.0) {
        if (b < 0.0) b += two_pi;
      } else {
        b = std::numbers::pi - b;
      }
      cand[0] = a;
      cand[1] = b;
      return 0;
    }
    case 3: {
      if (co[1] == 0.0) return gdx__Error(GDX_BADDATA);
      double r = co[0] / x;
      // Zero over zero would pass through the clamp as NaN; 1 gives the angle 0 instead.
      if (std::isnan(r)) r = 1.0;
      const double a = std::acos(std::clamp(r, -1.0, 1.0));
      cand[0] = y < 0.0 ? -a : a;
      cand[1] = std::atan(y / co[1]);
      return 0;
    }
    default: return gdx__Error(GDX_BADDATA);
  }
}

// Copies the conic, turns P into its frame, gets two candidate parameters and uses them to narrow
// the range before the Newton steps. Points and distances are taken in model space, so only the
// candidates depend on the frame. The foot and parameter are written through finish, so an error
// leaves both untouched.
MSG_ID gdx__ProjectPointInfiniteConic(int flags, MDA_PTR curve, const double P[3], double,
                                      int max_iters, double foot[3], double *t) {
  gdx_conic c;
  double matrix[12];
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__ProjectPointInfiniteConic", 357,
                              [&](void *rec) -> MSG_ID {
                                c = *(const gdx_conic *)rec;
                                if (c.matrix) {
                                  // The copy outlives the callback, so the matrix is copied as
                                  // well and the pointer moved to the local one.
                                  std::copy(c.matrix, c.matrix + 12, matrix);
                                  c.matrix = matrix;
                                }
                                return 0;
                              });
  if (st) return st;
  if (c.crvtyp < 1 || c.crvtyp > 3 || !std::isfinite(c.t0) || !std::isfinite(c.t1) ||
      !std::isfinite(c.angle))
    return gdx__Error(GDX_BADDATA);
  int closed = 0;
  if (!(flags & 0x20) && (st = gdx_IsCurveClosed(0, curve, &closed))) return st;
  const double tol2 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL;
  // The search needs ordered ends, while finish normalises against c.t0 and c.t1 as stored, so a
  // conic with t0 > t1 keeps its direction.
  const double t0 = std::min(c.t0, c.t1), t1 = std::max(c.t0, c.t1);

  auto point_at = [&](double u, double p[3]) -> MSG_ID {
    /* Candidates may lie outside the conic's range. */
    gdx_conic at = c;
    at.t0 = at.t1 = u;
    gdx_point D[1];
    MSG_ID s2 = gdx__EvalConicDerivs(0, &at, u, 0, D);
    if (!s2) std::copy(D[0], D[0] + 3, p);
    return s2;
  };
  auto finish = [&](double u, const double p[3]) -> MSG_ID {
    std::copy(p, p + 3, foot);
    if (flags & GDX_PARM_NORMALISED)
      *t = c.t1 != c.t0 ? gdx__NormaliseSnap(u, c.t0, c.t1) : 0.0;
    else
      *t = u;
    return 0;
  };

  /* P in the conic's own frame, from its centre (the vertex of a parabola). */
  double q[3] = {P[0], P[1], P[2]};
  if (c.matrix && (st = gdx_TransformPoints(GDX_XFORM_INVERSE, 1, c.matrix, P, q))) return st;
  if (std::fabs(c.angle) > ANGLE_TOL) mth_Rotate2D(-c.angle, q, q);
  // The centre is subtracted after the turn, so its coefficients are read as coordinates in the
  // turned frame; swapping the two steps would shift the point.
  const double x = q[0] - (c.crvtyp == 1 ? c.coeffs[0] : c.coeffs[2]);
  const double y = q[1] - (c.crvtyp == 1 ? c.coeffs[1] : c.coeffs[3]);
  double cand[2] = {0.0, 0.0};
  if ((st = gdx__ConicCandidates(c, x, y, cand))) return st;

  if (c.crvtyp == 2) {
    constexpr double two_pi = 2.0 * std::numbers::pi;
    for (double &u : cand) {
      if (u >= t0 && u <= t1) continue;
      // Moves the angle by whole turns to the first value at or after t0: with t0 = 5 and t1 = 8,
      // 0.5 becomes about 6.78 and is accepted. fmod keeps the sign of its first argument, hence
      // the correction for negative w.
      double w = std::fmod(u - t0, two_pi);
      if (w < 0.0) w += two_pi;
      const double shifted = t0 + w;
      if (shifted <= t1) {
        u = shifted;
        continue;
      }
      double pu[3], pa[3], pb[3];
      if ((st = point_at(u, pu)) || (st = point_at(t0, pa)) || (st = point_at(t1, pb))) return st;
      if (mth_DistanceSq(3, pa, pu) <= tol2) return finish(t0, pa);
      if (mth_DistanceSq(3, pb, pu) <= tol2) return finish(t1, pb);
      // A candidate in the gap of a partial ellipse gives way to the end nearer to P, with t0
      // winning a tie, so that both candidates lie inside the range.
      u = mth_DistanceSq(3, pa, P) <= mth_DistanceSq(3, pb, P) ? t0 : t1;
    }
  }
  double lo = t0, hi = t1;
  const double a = std::min(cand[0], cand[1]), b = std::max(cand[0], cand[1]);
  // A candidate outside the range leaves its bound alone: on [0, 5], candidates 1 and 2 give [1,
  // 2], but -1 and 2 give [0, 2].
  if (lo < a && a <= hi) lo = a;
  if (lo <= b && b < hi) hi = b;
  double plo[3], phi[3];
  if ((st = point_at(lo, plo))) return st;
  const double dlo = mth_DistanceSq(3, plo, P);
  if (dlo <= tol2 || lo == hi) return finish(lo, plo);
  if ((st = point_at(hi, phi))) return st;
  const double dhi = mth_DistanceSq(3, phi, P);
  if (dhi <= tol2) return finish(hi, phi);
  // Starts closer to the nearer end: on [0, 4] with squared distances 1 and 3, u is 1. Both exceed
  // tol2 here, so the divisor is not zero.
  const double u = lo + (hi - lo) * dlo / (dlo + dhi);

  /* Newton inside the narrowed range (no seam there), then once more over
  ** the whole range in case the foot lay outside the narrowing. */
  const double narrow[2] = {lo, hi}, whole[2] = {t0, t1};
  double r, rp[3];
  int outcome;
  if ((st = gdx__ProjectPointCurveNewton(0, curve, 0, narrow, P, u, max_iters, PNT_PROJ_TOL,
                                         ANGLE_TOL, &r, rp, &outcome)))
    return st;
  double r2, rp2[3];
  if ((st = gdx__ProjectPointCurveNewton(0, curve, closed, whole, P, r, max_iters, PNT_PROJ_TOL,
                                         ANGLE_TOL, &r2, rp2, &outcome)))
    return st;
  // The second run replaces the first only if strictly nearer. Neither outcome code is read, so
  // the best point counts even when the steps did not converge.
  if (mth_DistanceSq(3, rp2, P) < mth_DistanceSq(3, rp, P)) return finish(r2, rp2);
  return finish(r, rp);
}

/*
** gdx__ProjectPntNurbSurf.cpp -- the foot of a point on a NURB surface by
** Newton steps on r = S(u, v) - P inside the surface's bounds, keeping the
** best point met.
**
** The Newton matrix is J^T J plus the second partials weighted by r; where
** it is not positive definite (P beyond a radius of curvature) the
** Gauss-Newton matrix J^T J alone gives a step that descends.  A step that
** does not come nearer is halved back from the best point.  A direction
** whose partial vanishes (a pole) drops out of the system and out of the
** convergence test, so a point over a pole still finds its foot; so does
** a direction held on a bound that the descent would cross, so a point
** beyond an edge converges to its foot on the edge.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

/* Solves [a b; b c] x = r by elimination on the larger pivot; a pivot not
** above GDX__PROJ_PIVOT_REL x the larger diagonal leaves its unknown at 0.
** 0 when nothing could be solved. */
static int gdx__Solve2(double a, double b, double c, const double r[2], double x[2]) {
  const double big = std::fmax(std::fabs(a), std::fabs(c)), tiny = GDX__PROJ_PIVOT_REL * big;
  x[0] = x[1] = 0.0;
  if (!(big > 0.0) || !std::isfinite(big)) return 0;
  /* Pivot on the larger diagonal entry. */
  const bool swap = std::fabs(c) > std::fabs(a);
  const double p1 = swap ? c : a, q = b, p2 = swap ? a : c;
  const double r1 = swap ? r[1] : r[0], r2 = swap ? r[0] : r[1];
  if (!(std::fabs(p1) > tiny)) return 0;
  const double f = q / p1, piv2 = p2 - f * q;
  double y1, y2 = 0.0;
  if (std::fabs(piv2) > tiny) {
    y2 = (r2 - f * r1) / piv2;
    y1 = (r1 - q * y2) / p1;
  } else {
    y1 = r1 / p1;
  }
  x[swap ? 1 : 0] = y1;
  x[swap ? 0 : 1] = y2;
  return 1;
}

int gdx__ProjectPntNurbSurf(int flags, const gdx_nurb_surf *s, const double point[3], double u_start,
                            double v_start, int max_iters, double pnt_tol, double cos_tol, double *u_out,
                            double *v_out, double foot[3]) {
  (void)flags;
  const double u0 = s->u_bounds[0], u1 = s->u_bounds[1], v0 = s->v_bounds[0], v1 = s->v_bounds[1];
  const double eu = u1 - u0, ev = v1 - v0;
  auto clampu = [&](double x) { return !(x >= u0) ? u0 : x > u1 ? u1 : x; };
  auto clampv = [&](double x) { return !(x >= v0) ? v0 : x > v1 ? v1 : x; };
  double u = clampu(u_start), v = clampv(v_start);
  double best = HUGE_VAL, bu = u, bv = v, bp[3] = {point[0], point[1], point[2]};
  double step[2] = {0.0, 0.0};
  int worse = 0, result = -1;
  if (gdx__CheckNurbSurf(s)) {
    msg_DiscardPending();
    result = -3;
    max_iters = 0;
  } else if (max_iters < 1) {
    gdx_point E[1];
    if (!gdx__NurbSurfDerivsKernel(0, s, 0, u, v, E))
      for (int c = 0; c < 3; c++) bp[c] = E[0][c];
  }
  for (int it = 1; it <= max_iters; it++) {
    gdx_point D[GDX_SD(0, 3)];
    if (gdx__NurbSurfDerivsKernel(0, s, 2, u, v, D)) {
      result = -3;
      break;
    }
    double r[3];
    mth_VecSub(3, D[0], point, r);
    const double rr = mth_VecDot(3, r, r);
    if (rr < best) {
      best = rr;
      bu = u;
      bv = v;
      mth_VecCopy(3, bp, D[0]);
      worse = 0;
    } else {
      if (++worse >= 3) {
        result = -2;
        break;
      }
      /* Half the last step from the best point. */
      step[0] /= 2;
      step[1] /= 2;
      u = clampu(bu + step[0]);
      v = clampv(bv + step[1]);
      continue;
    }
    const double *Su = D[GDX_SD(1, 0)], *Sv = D[GDX_SD(0, 1)];
    const double suu = mth_VecDot(3, Su, Su), svv = mth_VecDot(3, Sv, Sv);
    const bool u_gone = std::sqrt(suu) * eu <= GDX__PARTIAL_VANISH * std::sqrt(svv) * ev;
    const bool v_gone = std::sqrt(svv) * ev <= GDX__PARTIAL_VANISH * std::sqrt(suu) * eu;
    if (rr <= pnt_tol * pnt_tol) {
      result = it;
      break;
    }
    const double ru = mth_VecDot(3, Su, r), rv = mth_VecDot(3, Sv, r), c2 = cos_tol * cos_tol;
    if ((u_gone && v_gone) || !std::isfinite(rr)) {
      result = -3;
      break;
    }
    /* On a bound that the descent -r . S would cross, the foot is held
    ** there: that direction has converged. */
    const bool u_held = (u <= u0 && ru > 0.0) || (u >= u1 && ru < 0.0);
    const bool v_held = (v <= v0 && rv > 0.0) || (v >= v1 && rv < 0.0);
    if ((u_gone || u_held || ru * ru < c2 * suu * rr) && (v_gone || v_held || rv * rv < c2 * svv * rr)) {
      result = it;
      break;
    }
    /* Newton, or Gauss-Newton where the Newton matrix is not definite. */
    double a = suu + mth_VecDot(3, r, D[GDX_SD(2, 0)]), b = mth_VecDot(3, Su, Sv) + mth_VecDot(3, r, D[GDX_SD(1, 1)]),
           c = svv + mth_VecDot(3, r, D[GDX_SD(0, 2)]);
    if (!(a > 0.0 && c > 0.0 && a * c - b * b > 0.0)) {
      a = suu;
      b = mth_VecDot(3, Su, Sv);
      c = svv;
    }
    if (u_gone || u_held) a = 1.0, b = 0.0;
    if (v_gone || v_held) c = 1.0, b = 0.0;
    const double rhs[2] = {u_gone || u_held ? 0.0 : -ru, v_gone || v_held ? 0.0 : -rv};
    if (!gdx__Solve2(a, b, c, rhs, step)) {
      result = -3;
      break;
    }
    const double nu = clampu(u + step[0]), nv = clampv(v + step[1]);
    step[0] = nu - u;
    step[1] = nv - v;
    if (step[0] == 0.0 && step[1] == 0.0) {
      /* Stopped on the bounds or the step rounds away: nothing nearer. */
      result = -2;
      break;
    }
    u = nu;
    v = nv;
  }
  *u_out = bu;
  *v_out = bv;
  mth_VecCopy(3, foot, bp);
  return result;
}

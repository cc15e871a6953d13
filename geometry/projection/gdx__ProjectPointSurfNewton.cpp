/*
** gdx__ProjectPointSurfNewton.cpp -- Newton steps on the squared distance
** from a point to a surface, keeping the best point met; a closed direction
** is crossed by whole periods (its seam point taken when it is near
** enough), an open one stops the step at its edge.
*/
#include <cfloat>
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "geometry/surfaces/gdx_surfaces.h"

MSG_ID gdx__ProjectPointSurfNewton(int flags, const void *surface, int u_closed, int v_closed,
                                   const double range[4], const double P[3], double u, double v,
                                   int max_iters, double step_tol, double angle_tol, double *out_u,
                                   double *out_v, double out_point[3], int *outcome) {
  const double u0 = range[0], u1 = range[1], v0 = range[2], v1 = range[3];
  const double Lu = u1 - u0, Lv = v1 - v0;
  if (!(Lu > 0.0) || !std::isfinite(Lu)) u_closed = 0;
  if (!(Lv > 0.0) || !std::isfinite(Lv)) v_closed = 0;
  const bool norm = (flags & GDX_PARM_NORMALISED) != 0;
  if (norm) {
    u = gdx__MapNormalised(u, u0, u1);
    v = gdx__MapNormalised(v, v0, v1);
  }
  const double tol2 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL, ZT = ZERO_TOL;
  double best = DBL_MAX, bu = u, bv = v, bp[3] = {0.0, 0.0, 0.0};
  bool have = false;
  int miss = 0, result = -1;
  double step_u = 0.0, step_v = 0.0; /* the last step from the best point */
  MSG_ID st = 0;
  gdx_point T[GDX_SD_ROWS * GDX_SD_COLS];
  auto record = [&](double a, double b, const double *p) {
    bu = a;
    bv = b;
    for (int i = 0; i < 3; i++) bp[i] = p[i];
    have = true;
  };
  if (max_iters < 1) {
    if (!(st = gdx__EvalSurfaceDerivs(0, surface, u, v, 0, T))) record(u, v, T[0]);
  }
  for (int k = 1; k <= max_iters; k++) {
    if ((st = gdx__EvalSurfaceDerivs(0, surface, u, v, 2, T))) break;
    const double *S = T[GDX_SD(0, 0)], *Su = T[GDX_SD(1, 0)], *Sv = T[GDX_SD(0, 1)];
    const double *Suu = T[GDX_SD(2, 0)], *Suv = T[GDX_SD(1, 1)], *Svv = T[GDX_SD(0, 2)];
    double r[3];
    for (int i = 0; i < 3; i++) r[i] = S[i] - P[i];
    auto dot = [](const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double A = dot(Su, Su), B = dot(Sv, Sv), X = dot(Su, Sv);
    double gu = -dot(r, Su), gv = -dot(r, Sv);
    const double gu0 = gu, gv0 = gv;
    const double Huu = dot(r, Suu), Huv = dot(r, Suv), Hvv = dot(r, Svv), d2 = dot(r, r);
    if (d2 <= best) {
      miss = 0;
      record(u, v, S);
      if (d2 <= tol2 || (A > tol2 && B > tol2 && gu * gu / (A * d2) <= angle_tol * angle_tol &&
                         gv * gv / (B * d2) <= angle_tol * angle_tol)) {
        result = k;
        break;
      }
      best = d2;
    } else {
      /* Overshot: back along the step that left the best point, halving it
      ** until it improves or no longer moves the parameters. */
      miss++;
      const double f = std::ldexp(1.0, -miss);
      if (f * std::fmax(std::fabs(step_u) / Lu, std::fabs(step_v) / Lv) < GDX__EPS || miss > 60) {
        result = -2;
        break;
      }
      u = std::fmin(std::fmax(bu + f * step_u, u0), u1);
      v = std::fmin(std::fmax(bv + f * step_v, v0), v1);
      continue;
    }
    double a11 = A + Huu, a22 = B + Hvv, a12 = X + Huv;
    if (!(a11 > 0.0 && a22 > 0.0 && a11 * a22 - a12 * a12 > 0.0)) {
      /* Farther than the surface's radius of curvature the full system is
      ** not definite and its step may climb: the Gauss-Newton step (the
      ** first derivatives alone) always descends. */
      a11 = A;
      a22 = B;
      a12 = X;
    }
    double du, dv, m = 0.0, p;
    if (std::fabs(a11) <= std::fabs(a22)) {
      if (std::fabs(a22) <= tol2) {
        result = -3;
        break;
      }
      if (std::fabs(a11 / a22) > ZT || std::fabs(gu) > ZT) {
        m = a12 / a22;
        p = a11 - m * a12;
      } else {
        p = 0.0;
      }
      if (std::fabs(p) <= tol2 || std::fabs(p) <= ZT) {
        du = 0.0;
      } else {
        du = (gu - m * gv) / p;
        gv = gv - du * a12;
      }
      dv = gv / a22;
    } else {
      if (std::fabs(a11) <= tol2) {
        result = -3;
        break;
      }
      if (std::fabs(a22 / a11) > ZT || std::fabs(gv) > ZT) {
        m = a12 / a11;
        p = a22 - m * a12;
      } else {
        p = 0.0;
      }
      if (std::fabs(p) <= tol2 || std::fabs(p) <= ZT) {
        du = gu / a11;
        dv = 0.0;
      } else {
        dv = (gv - m * gu) / p;
        du = (gu - dv * a12) / a11;
      }
    }
    if (!std::isfinite(du) || !std::isfinite(dv)) {
      result = -3;
      break;
    }
    /* A step across an open edge stops there; the other direction then
    ** takes the step that is best along the edge, so that a foot on the
    ** edge is reached rather than circled. */
    if (!u_closed && (u + du < u0 || u + du > u1)) {
      du = (u + du < u0 ? u0 : u1) - u;
      if (std::fabs(a22) > tol2) dv = (gv0 - a12 * du) / a22;
    }
    if (!v_closed && (v + dv < v0 || v + dv > v1)) {
      dv = (v + dv < v0 ? v0 : v1) - v;
      if (std::fabs(a11) > tol2) du = (gu0 - a12 * dv) / a11;
      if (!u_closed && (u + du < u0 || u + du > u1)) du = (u + du < u0 ? u0 : u1) - u;
    }
    /* One direction across its edge: stop there, or wrap by periods. */
    bool accepted = false;
    auto cross = [&](double &w, double &dw, double w_now, double lo, double hi, double L, int closed,
                     bool in_u) -> MSG_ID {
      double wn = w_now + dw;
      if (wn >= lo && wn <= hi) {
        w = wn;
        return 0;
      }
      const double edge = wn < lo ? lo : hi;
      if (!closed) {
        w = edge;
        dw = edge - w_now;
        return 0;
      }
      double q[3];
      MSG_ID s2 = gdx__EvalSurfaceDerivs(0, surface, in_u ? edge : u, in_u ? v : edge, 0, (gdx_point *)q);
      if (s2) return s2;
      if ((q[0] - P[0]) * (q[0] - P[0]) + (q[1] - P[1]) * (q[1] - P[1]) + (q[2] - P[2]) * (q[2] - P[2]) <= tol2) {
        record(in_u ? edge : u, in_u ? v : edge, q);
        accepted = true;
        return 0;
      }
      wn = wn < lo ? wn + std::ceil((lo - wn) / L) * L : wn - std::ceil((wn - hi) / L) * L;
      w = std::fmin(std::fmax(wn, lo), hi);
      return 0;
    };
    double un = u, vn = v;
    if ((st = cross(un, du, u, u0, u1, Lu, u_closed, true))) break;
    if (accepted) {
      result = k;
      break;
    }
    if ((st = cross(vn, dv, v, v0, v1, Lv, v_closed, false))) break;
    if (accepted) {
      result = k;
      break;
    }
    double step[3];
    for (int i = 0; i < 3; i++) step[i] = du * Su[i] + dv * Sv[i];
    if (dot(step, step) <= step_tol * step_tol) {
      result = k;
      break;
    }
    step_u = un - u;
    step_v = vn - v;
    u = un;
    v = vn;
  }
  if (have) {
    *out_u = norm ? (Lu > 0.0 ? gdx__NormaliseSnap(bu, u0, u1) : 0.0) : bu;
    *out_v = norm ? (Lv > 0.0 ? gdx__NormaliseSnap(bv, v0, v1) : 0.0) : bv;
    for (int i = 0; i < 3; i++) out_point[i] = bp[i];
  }
  *outcome = result;
  return st;
}

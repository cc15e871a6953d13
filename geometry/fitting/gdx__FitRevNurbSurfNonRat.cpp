/*
** gdx__FitRevNurbSurfNonRat.cpp -- a surface of revolution whose circular
** direction is a non-rational B-spline of degree 2 to 4, fitted within a
** tolerance: each profile control point's circle is sampled and fitted by
** least squares over one set of knots and parameters.
**
** The fit is linear in the samples, and every circle's samples are its
** point turned through the same angles, so each fitted circle is the
** fitted unit circle placed about the point's foot and scaled by its
** radius: the surface lies off the true one by at most the unit fit's
** radial error times the largest radius.  That error is measured densely
** on the unit fit, and the counts (from the arc-fit tables) grow until it
** is within the tolerance.  A rational profile keeps its weights: each
** fitted line of the net is multiplied by its point's weight.
*/
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

namespace {

/* Clamped uniform knots of c points and the degree over [0, 1]. */
void gdx__CircleKnots(int c, int degree, std::vector<double> &K) {
  K.assign((size_t)(c + degree + 1), 0.0);
  for (int i = 0; i <= degree; i++) K[(size_t)(c + i)] = 1.0;
  for (int i = 1; i < c - degree; i++) K[(size_t)(degree + i)] = (double)i / (c - degree);
}

/* The largest radial error of the fitted unit circle (ctrl: c points) at
** 16 points per knot span. */
MSG_ID gdx__UnitFitError(const std::vector<double> &K, int degree, int c, std::vector<double> &ctrl,
                         double *err) {
  gdx_nurb_curve v{};
  v.hdr.dtf = GDX_NURB_CURVE;
  v.degree = degree;
  v.order = degree + 1;
  v.num_of_knots = (int)K.size();
  v.num_of_ctrl_pts = c;
  v.knots = (double *)K.data();
  v.ctrl_pts = ctrl.data();
  v.bounds[0] = 0.0;
  v.bounds[1] = 1.0;
  *err = 0.0;
  for (int s = degree; s < c; s++)
    for (int j = 0; j <= 16; j++) {
      if (j == 16 && s + 1 < c) continue;
      const double t = j == 16 ? K[(size_t)s + 1] : K[(size_t)s] + j * (K[(size_t)s + 1] - K[(size_t)s]) / 16;
      gdx_point D[1];
      MSG_ID st = gdx__NurbCurveDerivsKernel(0, &v, t, 0, D);
      if (st) return st;
      *err = std::max(*err, std::fabs(std::hypot(D[0][0], D[0][1]) - 1.0));
    }
  return 0;
}

}  // namespace

MSG_ID gdx__FitRevNurbSurfNonRat(int flags, int model, const double axis_point[3],
                                 const double axis_dir[3], const gdx_nurb_curve *profile, double sweep,
                                 int degree, double tol, void *result) {
  if (!profile || !axis_point || !axis_dir || !result) return GDX_BADDATA;
  MSG_ID st = gdx__CheckNurbEntry(profile);
  if (st) return st;
  const double two_pi = 2.0 * M_PI;
  double A[3];
  if (degree < 2 || degree > 4 || !(sweep > 0.0) || !(sweep <= two_pi + ANGLE_TOL) || !(tol > 0.0) ||
      !std::isfinite(tol) || !gcr__Finite(3, axis_point) || !gcr__Finite(3, axis_dir) ||
      mth_VecNormalize(3, axis_dir, A))
    return GDX_BADDATA;
  const bool closed = std::fabs(sweep - two_pi) < 1e-5 || sweep > two_pi;
  if (closed) sweep = two_pi;
  const int np = profile->num_of_ctrl_pts;
  /* The profile's points (Cartesian) and the largest radius. */
  std::vector<double> P;
  double r_max = 0.0;
  try {
    P.resize(3 * (size_t)np);
    for (int i = 0; i < np; i++) {
      double *q = &P[3 * (size_t)i], foot[3], t;
      gdx__NurbCtrlPnt3D(profile, i, q);
      mth_ProjectPointToLine(MTH_F_DIRECTION, axis_point, A, q, foot, &t);
      r_max = std::max(r_max, mth_Distance(3, q, foot));
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  if (!(r_max > MODEL_SPACE_PNT_TOL) || !std::isfinite(r_max)) return GDX_BADDATA;

  int m, c;
  if ((st = gdx__ArcFitCounts(degree, sweep, tol / r_max, &m, &c))) return st;
  void *ws = nullptr;
  gdx_nurb_surf *s = nullptr;
  try {
    std::vector<double> K, T, unit, fitted, samples;
    /* The unit circle's fit, counts grown until it is close enough. */
    for (;;) {
      gdx__CircleKnots(c, degree, K);
      T.resize((size_t)m);
      unit.resize(3 * (size_t)m);
      for (int i = 0; i < m; i++) {
        T[i] = i + 1 == m ? 1.0 : (double)i / (m - 1);
        const double a = i + 1 == m && closed ? 0.0 : i * sweep / (m - 1);
        unit[3 * (size_t)i] = std::cos(a);
        unit[3 * (size_t)i + 1] = std::sin(a);
        unit[3 * (size_t)i + 2] = 0.0;
      }
      fitted.resize(4 * (size_t)c);
      if ((st = gdx__LsqFitBSpline(GDX__LSQ_BUILD, unit.data(), m, T.data(), K.data(), c, degree + 1, &ws,
                                   fitted.data())))
        throw st;
      double err;
      if ((st = gdx__UnitFitError(K, degree, c, fitted, &err))) throw st;
      if (err * r_max <= tol) break;
      const int c2 = c + std::max(1, c / 4);
      if (c2 > GDX__REVFIT_MAX_CTRL) throw msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
      m = std::max((int)((long long)m * c2 / c), c2 + 5);
      c = c2;
    }

    const bool in_u = (flags & GDX__REV_CIRCLE_IN_U) != 0;
    if ((st = gdx__NewRevNurbSurf(model, in_u, degree, c, profile, closed, &s))) throw st;
    std::copy(K.begin(), K.end(), in_u ? s->u_knots : s->v_knots);
    /* One turn per sample, about the axis through axis_point. */
    std::vector<double> R(9 * (size_t)m);
    for (int i = 0; i < m; i++) mth_RotationMatrix(A, i * sweep / (m - 1), &R[9 * (size_t)i]);
    samples.resize(3 * (size_t)m);
    bool weighted = false;
    for (int k = 0; k < np; k++) {
      const double *q = &P[3 * (size_t)k];
      double foot[3], rad[3], t;
      mth_ProjectPointToLine(MTH_F_DIRECTION, axis_point, A, q, foot, &t);
      mth_VecSub(3, q, foot, rad);
      for (int i = 0; i < m; i++) {
        double *out = &samples[3 * (size_t)i], turned[3];
        if (i == 0 || (closed && i + 1 == m)) {
          out[0] = q[0], out[1] = q[1], out[2] = q[2];
          continue;
        }
        mth_MatVec3(0, &R[9 * (size_t)i], rad, turned);
        mth_VecAdd(3, foot, turned, out);
      }
      if ((st = gdx__LsqFitBSpline(0, samples.data(), m, T.data(), K.data(), c, degree + 1, &ws, fitted.data())))
        throw st;
      const double w = profile->rational ? profile->ctrl_pts[4 * (size_t)k + 3] : 1.0;
      if (w != 1.0) {
        weighted = true;
        for (double &x : fitted) x *= w;
      }
      for (int j = 0; j < c; j++) {
        double *dst = in_u ? s->ctrl_pts[k] + 4 * (size_t)j : s->ctrl_pts[j] + 4 * (size_t)k;
        std::copy(&fitted[4 * (size_t)j], &fitted[4 * (size_t)j] + 4, dst);
      }
    }
    s->rational = weighted;
  } catch (MSG_ID failed) {
    std::free(ws);
    gdx__FreeRecord(s);
    return failed;
  } catch (...) {
    std::free(ws);
    gdx__FreeRecord(s);
    return gdx__NoMemory();
  }
  std::free(ws);
  return gdx__HandOver(flags & GDX__STORE, s, profile->hdr.owner, result);
}

/*
** gdx__NurbSurfRevProfile.cpp -- whether a NURB surface is a profile
** turned about an axis, and if so the profile, the axis and the angles
** it turns through.
**
** The surface is sampled on a 4 x 4 grid.  In the direction tried, each
** grid line's four points must lie on one circle (the centre met by the
** perpendicular bisectors of two chords, the fourth point checked), the
** circles' planes must be parallel and their centres must lie on one line
** along the planes' normal: that line is the axis.  v is tried before u.
** The axis is turned so that the circular parameter runs positively
** about it, so the profile turned from angle 0 through the sweep is the
** surface again.  Anything else is no revolution: *found 0, status 0.
*/
#include <algorithm>
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

namespace {

const double kFrac[4] = {0.127, 0.368, 0.581, 0.839};

/* The circle through A, B, D: centre and unit normal of its plane
** (oriented A -> B -> D); false when the points are on one line. */
bool gdx__Circle3(const double A[3], const double B[3], const double D[3], double C[3], double n[3]) {
  double ab[3], bd[3], m1[3], m2[3], d1[3], d2[3], t1, t2;
  mth_VecSub(3, B, A, ab);
  mth_VecSub(3, D, B, bd);
  mth_VecCross(ab, bd, n);
  if (mth_VecNormalize(3, n, n)) return false;
  for (int k = 0; k < 3; k++) m1[k] = 0.5 * (A[k] + B[k]), m2[k] = 0.5 * (B[k] + D[k]);
  mth_VecCross(n, ab, d1);
  mth_VecCross(n, bd, d2);
  return mth_ClosestPointsOfLines(MTH_F_PARAMS | MTH_F_POINT, PARALLEL_LINES_TOL, m1, d1, m2, d2, &t1, &t2, C) == 0;
}

/* The grid lines along the circular direction (v when in_v): 4 points
** each (P[line][k]).  The axis through the first centre along the first
** plane's normal, when every line is a circle about it within tol. */
bool gdx__LinesAreCircles(const double P[4][4][3], double tol, double C0[3], double n0[3]) {
  for (int line = 0; line < 4; line++) {
    double C[3], n[3];
    if (!gdx__Circle3(P[line][0], P[line][1], P[line][2], C, n)) return false;
    const double r = mth_Distance(3, P[line][0], C);
    double CQ[3];
    mth_VecSub(3, P[line][3], C, CQ);
    if (std::fabs(mth_VecLength(3, CQ) - r) > tol || std::fabs(mth_VecDot(3, CQ, n)) > tol) return false;
    if (line == 0) {
      mth_VecCopy(3, C0, C);
      mth_VecCopy(3, n0, n);
      continue;
    }
    if (std::fabs(1.0 - std::fabs(mth_VecDot(3, n, n0))) > ANGLE_TOL) return false;
    double foot[3], t;
    mth_ProjectPointToLine(MTH_F_DIRECTION, C0, n0, C, foot, &t);
    if (mth_Distance(3, foot, C) > tol) return false;
  }
  return true;
}

}  // namespace

MSG_ID gdx__NurbSurfRevProfile(int flags, int model, const gdx_nurb_surf *s, int *found, void *profile,
                               double axis_point[3], double axis_dir[3], double *start_angle,
                               double *end_angle, int *circle_in_v) {
  *found = 0;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (!s->rational || (s->u_degree == 1 && s->v_degree == 1)) return 0;
  /* The surface's size: the box of its control points. */
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
    for (int i = 0; i < s->num_of_u_ctrl_pts; i++) {
      double q[3];
      gdx__NurbSurfCtrlPnt(s, i, j, q);
      for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], q[k]), hi[k] = std::max(hi[k], q[k]);
    }
  const double size = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  if (!(size > 0.0) || !std::isfinite(size)) return 0;
  const double tol = 1e-9 * size;
  double U[4], V[4], G[16][3];
  for (int k = 0; k < 4; k++) {
    U[k] = s->u_bounds[0] + kFrac[k] * (s->u_bounds[1] - s->u_bounds[0]);
    V[k] = s->v_bounds[0] + kFrac[k] * (s->v_bounds[1] - s->v_bounds[0]);
  }
  if ((st = gdx__EvalNurbSurfGrid(0, s, U, 4, V, 4, &G[0][0]))) return st;
  /* G[k 4 + l] is the point at (U[k], V[l]). */
  for (int in_v = 1; in_v >= 0; in_v--) {
    double P[4][4][3], C[3], n[3];
    for (int line = 0; line < 4; line++)
      for (int k = 0; k < 4; k++) mth_VecCopy(3, P[line][k], G[in_v ? 4 * line + k : 4 * k + line]);
    if (!gdx__LinesAreCircles(P, tol, C, n)) continue;
    /* One line's radius vectors at the circular direction's ends and a
    ** third of the way: the sweep counted positively about the axis. */
    const double *cb = in_v ? s->v_bounds : s->u_bounds;
    const double fixed = in_v ? U[0] : V[0];
    double E[3][3], R[3][3];
    const double at[3] = {cb[0], cb[0] + (cb[1] - cb[0]) / 3.0, cb[1]};
    for (int k = 0; k < 3; k++) {
      if ((st = in_v ? gdx__EvalNurbSurfPnt(0, s, fixed, at[k], E[k]) : gdx__EvalNurbSurfPnt(0, s, at[k], fixed, E[k])))
        return st;
      double foot[3], t;
      mth_ProjectPointToLine(MTH_F_DIRECTION, C, n, E[k], foot, &t);
      mth_VecSub(3, E[k], foot, R[k]);
      if (mth_VecNormalize(3, R[k], R[k])) return 0;
    }
    auto angle = [&](const double a[3], const double b[3]) {
      double x[3];
      mth_VecCross(a, b, x);
      const double c = std::clamp(mth_VecDot(3, a, b), -1.0, 1.0), phi = std::acos(c);
      return mth_VecDot(3, x, n) >= 0.0 ? phi : 2.0 * M_PI - phi;
    };
    /* The grid's points run positively about n, or n is turned. */
    double x[3], a0[3], a1[3];
    mth_VecSub(3, P[0][0], C, a0);
    mth_VecSub(3, P[0][1], C, a1);
    mth_VecCross(a0, a1, x);
    if (mth_VecDot(3, x, n) < 0.0)
      for (int k = 0; k < 3; k++) n[k] = -n[k];
    const double third = angle(R[0], R[1]);
    double sweep = angle(R[0], R[2]);
    if (sweep < 1e-5 || 2.0 * M_PI - sweep < 1e-5) sweep = 2.0 * M_PI; /* the ends meet */
    if (!(third < sweep)) return 0;
    gdx_nurb_curve *c = nullptr;
    if ((st = gdx__ExtractNurbIsoCurve(in_v ? 0 : GDX__ALONG_V, s, model, cb[0], &c))) return st;
    if ((st = gdx__NurbCurvePlaneFlags(0, c, MODEL_SPACE_PNT_TOL))) {
      gdx__FreeRecord(c);
      return st;
    }
    if ((st = gdx__HandOver(flags & GDX__STORE, c, s->hdr.owner, profile))) return st;
    mth_VecCopy(3, axis_point, C);
    mth_VecCopy(3, axis_dir, n);
    *start_angle = 0.0;
    *end_angle = sweep;
    *circle_in_v = in_v;
    *found = 1;
    return 0;
  }
  return 0;
}

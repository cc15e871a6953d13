/*
** gdx__OffsetNurbSurfToNurb.cpp -- a NURB surface at the signed distance d
** along the unit normal of a NURB surface, within a tolerance.
**
** The surface's form picks the method.  A plane is moved by d N; a
** cylinder's circling rows are scaled about the axis and a sphere's net
** about its centre, exactly.  A surface of revolution offsets its profile
** in the profile's plane and is turned again; an extruded surface offsets
** its directrix in the plane normal to its rulings and is extruded
** again.  Each of these
** is taken only where the data really has the form; everything else goes
** to the general method: the offset points of a grid of samples are
** fitted by least squares, every sample is checked against the fit, and
** where samples fail the sample parameters, knots and control points of
** the worst iso-lines are refined and the grid fitted again.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

gdx__surf_offset_stats gdx__surf_offset_last = {0, 0, 0, 0, 0};

namespace {

/* Where a special form does not hold, r stays null and the general
** method follows. */

/* Every point of a 7 x 7 grid over the bounds lies within tol of the
** distance R from the centre (axis null) or from the axis through C. */
MSG_ID gdx__GridAtRadius(const gdx_nurb_surf *s, const double C[3], const double *axis, double R, double tol,
                         bool *holds) {
  *holds = false;
  for (int j = 0; j <= 6; j++)
    for (int i = 0; i <= 6; i++) {
      const double u = i == 6 ? s->u_bounds[1] : s->u_bounds[0] + i * (s->u_bounds[1] - s->u_bounds[0]) / 6;
      const double v = j == 6 ? s->v_bounds[1] : s->v_bounds[0] + j * (s->v_bounds[1] - s->v_bounds[0]) / 6;
      double P[3];
      MSG_ID st = gdx__EvalNurbSurfPnt(0, s, u, v, P);
      if (st) return st;
      const double dist = axis ? mth_DistancePointToLine(2, 3, P, C, axis, nullptr, nullptr) : mth_Distance(3, P, C);
      if (!(std::fabs(dist - R) <= tol)) return 0;
    }
  *holds = true;
  return 0;
}

/* The scale factor of a radius R about A for the signed distance d along
** N at P: the normal's side decides; OFFSETISPNT (issued) onto A. */
MSG_ID gdx__ScaleFactor(const double A[3], const double P[3], const double N[3], double d, double R, double *s) {
  double AP[3];
  mth_VecSub(3, A, P, AP);
  *s = mth_VecDot(3, AP, N) <= 0.0 ? 1.0 + d / R : 1.0 - d / R;
  if (std::fabs(*s) <= ZERO_TOL) return msg_Issue(0, GDX_OFFSETISPNT, GDX__ERROR);
  return 0;
}

/* A homogeneous point scaled by f about F. */
void gdx__ScaleHomog(double *q, double f, const double F[3], bool rational) {
  const double w = rational ? q[3] : 1.0;
  for (int c = 0; c < 3; c++) q[c] = f * q[c] + (1.0 - f) * w * F[c];
}

MSG_ID gdx__OffsetPlaneForm(const gdx_nurb_surf *s, int model, double d, double tol, const double P[3],
                            const double N[3], gdx_nurb_surf **r) {
  for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
    for (int i = 0; i < s->num_of_u_ctrl_pts; i++) {
      double q[3], PQ[3];
      gdx__NurbSurfCtrlPnt(s, i, j, q);
      mth_VecSub(3, q, P, PQ);
      if (!(std::fabs(mth_VecDot(3, PQ, N)) <= tol)) return 0;
    }
  MSG_ID st = gdx__CopyNurbSurf(0, model, s, r);
  if (st) return st;
  const double move[3] = {d * N[0], d * N[1], d * N[2]};
  return gdx__TranslateNurbSurf(move, *r);
}

MSG_ID gdx__OffsetCylinderForm(const gdx_nurb_surf *s, int model, double d, double tol, const double P[3],
                               const double N[3], gdx_nurb_surf **r) {
  double base[3], top[3], ref[3], R, h, axis[3], A[3], t;
  MSG_ID st = gdx__NurbCircleAxis(0, s, base, top, &R, &h, ref);
  if (st == GDX_NURBNOTCYLINDER) return 0;
  if (st) return st;
  mth_VecSub(3, top, base, axis);
  bool holds;
  if ((st = gdx__GridAtRadius(s, base, axis, R, tol, &holds)) || !holds) return st;
  double f;
  mth_ProjectPointToLine(MTH_F_DIRECTION, base, axis, P, A, &t);
  if ((st = gdx__ScaleFactor(A, P, N, d, R, &f))) return st;
  if ((st = gdx__CopyNurbSurf(0, model, s, r))) return st;
  /* The rows circling the axis run across the straight (degree 1)
  ** direction: one per straight control point k. */
  const bool straight_u = s->u_degree == 1;
  const int rows = straight_u ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
  const int along = straight_u ? s->num_of_v_ctrl_pts : s->num_of_u_ctrl_pts;
  gdx_nurb_surf *c = *r;
  for (int k = 0; k < rows; k++) {
    double F[3], first[3];
    if (k + 1 == rows) {
      std::memcpy(F, top, sizeof F);
    } else {
      if (straight_u)
        gdx__NurbSurfCtrlPnt(c, k, 0, first);
      else
        gdx__NurbSurfCtrlPnt(c, 0, k, first);
      mth_ProjectPointToLine(MTH_F_DIRECTION, base, axis, first, F, &t);
    }
    for (int j = 0; j < along; j++)
      gdx__ScaleHomog(straight_u ? c->ctrl_pts[j] + 4 * (size_t)k : c->ctrl_pts[k] + 4 * (size_t)j, f, F,
                      c->rational != 0);
  }
  return 0;
}

MSG_ID gdx__OffsetSphereForm(const gdx_nurb_surf *s, int model, double d, double tol, const double P[3],
                             const double N[3], gdx_nurb_surf **r) {
  double O[3], R;
  MSG_ID st = gdx__NurbSphereCentre(0, s, O, &R, nullptr);
  if (st == MTH_PARALLELLINES) return 0; /* no centre: no sphere */
  if (st) return st;
  bool holds;
  if (!(R > MODEL_SPACE_PNT_TOL) || (st = gdx__GridAtRadius(s, O, nullptr, R, tol, &holds)) || !holds) return st;
  double f;
  if ((st = gdx__ScaleFactor(O, P, N, d, R, &f)) || (st = gdx__CopyNurbSurf(0, model, s, r))) return st;
  for (int j = 0; j < (*r)->num_of_v_ctrl_pts; j++)
    for (int i = 0; i < (*r)->num_of_u_ctrl_pts; i++)
      gdx__ScaleHomog((*r)->ctrl_pts[j] + 4 * (size_t)i, f, O, (*r)->rational != 0);
  return 0;
}

MSG_ID gdx__OffsetExtForm(const gdx_nurb_surf *s, int model, double d, double tol, int max_iters,
                          gdx_nurb_surf **r) {
  int found = 0, reversed = 0, normal_ok = 0;
  double ruling[3], vector[3];
  gdx_nurb_curve *directrix = nullptr, *moved = nullptr;
  MSG_ID st = gdx__NurbSurfExtDirectrix(0, model, s, &found, &directrix, &reversed, ruling, &normal_ok, vector);
  if (st || !found) return st;
  if (normal_ok) {
    /* Su x Sv is ruling x tangent with the curve along v, the other way
    ** round with the curve along u. */
    st = gdx__OffsetNurbCurve(0, directrix, model, ruling, reversed ? -d : d, tol, 2 * max_iters, &moved);
    if (!st) st = gdx__ExtNurbSurfFromCurve(reversed ? 0 : GDX__EXT_CURVE_IN_V, model, vector, moved, r);
  }
  gdx__FreeRecord(directrix);
  gdx__FreeRecord(moved);
  return st;
}

MSG_ID gdx__OffsetRevForm(const gdx_nurb_surf *s, int model, double d, double tol, int max_iters,
                          gdx_nurb_surf **r) {
  int found = 0, in_v = 0;
  double A[3], dir[3], a0, a1;
  gdx_nurb_curve *profile = nullptr, *moved = nullptr;
  MSG_ID st = gdx__NurbSurfRevProfile(0, model, s, &found, &profile, A, dir, &a0, &a1, &in_v);
  if (st || !found) return st;
  if (profile->planar && std::fabs(mth_VecCosAngle(dir, profile->plane_normal, 3)) < ANGLE_TOL) {
    /* The circular partial on the profile: its side of the profile's
    ** plane decides the side of the surface normal there. */
    const double u = in_v ? 0.57 * s->u_bounds[0] + 0.43 * s->u_bounds[1] : s->u_bounds[0];
    const double v = in_v ? s->v_bounds[0] : 0.57 * s->v_bounds[0] + 0.43 * s->v_bounds[1];
    gdx_point D[GDX_SD(0, 2)];
    double T[3];
    if (!(st = gdx__EvalNurbSurfUV(0, s, u, v, 1, 1, D)) &&
        !mth_VecNormalize(3, D[in_v ? GDX_SD(0, 1) : GDX_SD(1, 0)], T)) {
      /* Su x Sv along the profile is -(n x t) |Sv| when the circle runs
      ** in v with Sv on n's side, +(n x t) |Su| when it runs in u. */
      const double side = mth_VecDot(3, T, profile->plane_normal);
      const double dc = in_v ? (side >= 0.0 ? -d : d) : (side <= 0.0 ? -d : d);
      st = gdx__OffsetNurbCurve(0, profile, model, profile->plane_normal, dc, tol, 2 * max_iters, &moved);
      if (!st) st = gdx__RevNurbSurfFromProfile(in_v ? 0 : GDX__REV_CIRCLE_IN_U, model, A, dir, moved, a0, a1, r);
    }
  }
  gdx__FreeRecord(profile);
  gdx__FreeRecord(moved);
  return st;
}

/* Control points and samples of one direction of the general method. */
void gdx__GeneralCounts(int have, int want, bool rational, int spans, int *ncp, int *ns) {
  int e = have - want >= 2 && want < 3 ? 2 : 1;
  if (rational) e++;
  const int n = have > 1 ? spans + 3 * e + spans / 8 : std::max(spans, 2);
  *ncp = want + n;
  *ns = n < 5 ? 12 * n : n < 15 ? 7 * n : 4 * n;
  if (*ncp + 5 >= *ns) {
    *ns = 3 * *ns / 2;
    *ncp = std::max(want / 2 + n, want + 1);
    *ns = std::max(*ns, *ncp + 6);
  }
}

/* n parameters evenly over b, the last exactly b[1]; from gdx__Malloc. */
MSG_ID gdx__EvenParms(int n, const double b[2], double **out) {
  double *T = (double *)gdx__Malloc(sizeof(double) * (size_t)n);
  if (!T) return gdx__NoMemory();
  for (int i = 0; i < n; i++) T[i] = i + 1 == n ? b[1] : b[0] + (b[1] - b[0]) * i / (n - 1);
  *out = T;
  return 0;
}

struct General {
  const gdx_nurb_surf *s;
  int model;
  double d, tol;
  int max_iters, pu, pv;
  double *U = nullptr, *V = nullptr, *Ku = nullptr, *Kv = nullptr;
  int nsu = 0, nsv = 0, ncpu = 0, ncpv = 0;
  std::vector<double> pts;
  General(const gdx_nurb_surf *s_, int model_, double d_, double tol_, int max_iters_, int pu_, int pv_)
      : s(s_), model(model_), d(d_), tol(tol_), max_iters(max_iters_), pu(pu_), pv(pv_) {}
  General(const General &) = delete;
  General &operator=(const General &) = delete;
  ~General() {
    gdx__Free(U);
    gdx__Free(V);
    gdx__Free(Ku);
    gdx__Free(Kv);
  }

  /* The offset points of the grid, u index fastest. */
  MSG_ID Sample() {
    if ((size_t)nsu * (size_t)nsv > (size_t)GDX__FIT_MAX_SAMPLES) return GDX_NOCONVERGE;
    pts.resize(3 * (size_t)nsu * nsv);
    std::vector<double> N(pts.size());
    MSG_ID st = gdx__NurbSurfGridPntsNormals(0, s, U, nsu, V, nsv, pts.data(), N.data());
    if (st) return st;
    for (size_t i = 0; i < pts.size(); i++) pts[i] += d * N[i];
    return 0;
  }

  MSG_ID Run(gdx_nurb_surf **out) {
    gdx__surf_offset_last = {0, 0, 0, 0, 0};
    if (max_iters < 1) return GDX_NOCONVERGE;
    int su, sv;
    MSG_ID st;
    if ((st = gdx__SpansInsideBounds(s->num_of_u_knots, s->u_knots, s->u_bounds[0], s->u_bounds[1], &su)) ||
        (st = gdx__SpansInsideBounds(s->num_of_v_knots, s->v_knots, s->v_bounds[0], s->v_bounds[1], &sv)))
      return st;
    gdx__GeneralCounts(s->u_degree, pu, s->rational != 0, su, &ncpu, &nsu);
    gdx__GeneralCounts(s->v_degree, pv, s->rational != 0, sv, &ncpv, &nsv);
    if ((st = gdx__EvenParms(nsu, s->u_bounds, &U)) || (st = gdx__EvenParms(nsv, s->v_bounds, &V)) ||
        (st = Sample()))
      return st;
    double step = 0.5 * tol;
    std::vector<int> col_fail, row_fail;
    for (int pass = 1;; pass++) {
      gdx__surf_offset_last = {pass, nsu, nsv, ncpu, ncpv};
      gdx_nurb_surf *r = nullptr;
      if ((st = gdx__LsqFitNurbSurfGrid(0, pts.data(), model, nsu, nsv, &U, &V, 1, &Ku, &Kv, Ku ? 1 : 0, ncpu,
                                        ncpv, pu + 1, pv + 1, &r)))
        return st;
      r->type = 10;
      col_fail.assign((size_t)nsu, 0);
      row_fail.assign((size_t)nsv, 0);
      const int failures = gdx__CheckGridFit(r, pts.data(), U, nsu, V, nsv, tol, col_fail.data(), row_fail.data());
      if (!failures) {
        *out = r;
        return 0;
      }
      gdx__FreeRecord(r);
      if (pass >= max_iters) return GDX_NOCONVERGE;
      if (pass == 2) step /= 2;
      const double worst_u = U[std::max_element(col_fail.begin(), col_fail.end()) - col_fail.begin()];
      const double worst_v = V[std::max_element(row_fail.begin(), row_fail.end()) - row_fail.begin()];
      /* The worst lines refined until a control-point count grows. */
      bool grown = false;
      for (int rep = 0; rep < GDX__OFFSET_STEP_REPEATS && !grown; rep++, step /= 3) {
        if (!(step >= ZERO_TOL)) break;
        const int before_u = ncpu, before_v = ncpv;
        if ((st = gdx__RefineOffsetIsoSamples(GDX__ALONG_V, s, worst_u, d, &V, &nsv, &Kv, pv, &ncpv, step,
                                              3 * max_iters)) ||
            (st = gdx__RefineOffsetIsoSamples(0, s, worst_v, d, &U, &nsu, &Ku, pu, &ncpu, step, 3 * max_iters)))
          return st;
        grown = ncpu != before_u || ncpv != before_v;
        if (grown) break;
      }
      if (!grown) return GDX_NOCONVERGE;
      if ((st = Sample())) return st;
    }
  }
};

}  // namespace

MSG_ID gdx__OffsetNurbSurfToNurb(int flags, int model, const gdx_nurb_surf *s, double d, double tol,
                                 int max_iters, int u_degree, int v_degree, void *result) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (u_degree > GDX__MAX_DEGREE || v_degree > GDX__MAX_DEGREE)
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (!result || u_degree < 1 || v_degree < 1 || !std::isfinite(d) || !(tol > 0.0) || !std::isfinite(tol))
    return gdx__Error(GDX_BADDATA);
  if ((st = gdx__CheckGdxModel(model))) return st;
  gdx_nurb_surf *r = nullptr;
  try {
    /* The point and normal at the first knots, for the exact forms. */
    double P[3], N[3][3];
    int kind = 0;
    if (s->type == 1 || s->type == 2 || s->type == 4) {
      st = gdx__NurbSurfPntNormal(0, s, s->u_knots[s->u_degree], s->v_knots[s->v_degree], P, N, nullptr, &kind);
      if (st) return st;
    }
    if (kind && s->type == 1)
      st = gdx__OffsetPlaneForm(s, model, d, tol, P, N[0], &r);
    else if (kind && s->type == 2)
      st = gdx__OffsetCylinderForm(s, model, d, tol, P, N[0], &r);
    else if (kind && s->type == 4)
      st = gdx__OffsetSphereForm(s, model, d, tol, P, N[0], &r);
    else if (s->type == 6)
      st = gdx__OffsetRevForm(s, model, d, tol, max_iters, &r);
    else if (s->type == 7)
      st = gdx__OffsetExtForm(s, model, d, tol, max_iters, &r);
    if (!st && !r) {
      gdx__ModelTolGuard guard(tol);
      General g(s, model, d, tol, max_iters, u_degree, v_degree);
      st = g.Run(&r);
    }
  } catch (...) {
    st = gdx__NoMemory();
  }
  if (st) {
    gdx__FreeRecord(r);
    return st;
  }
  return gdx__HandOver(flags & GDX__STORE, r, s->hdr.owner, result);
}

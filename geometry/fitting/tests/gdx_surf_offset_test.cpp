/*
** gdx_surf_offset_test.cpp -- NURB surfaces offset as NURB surfaces,
** measured against closed forms: planes moved, cylinders and spheres of
** radius R +- d about the same axis or centre, extrusions and the general
** method's tori, cones and bumps at the offset distance from the base by
** the test's own search (points by the fixture's tensor product, normals
** by central differences), the exact forms refused where the data does
** not have them, and the general method's bounds.
*/
#include <chrono>
#include <functional>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "toolkit/mth/mth.h"

namespace {

class SurfOffsetTest : public NurbTest {
 protected:
  static Pt Sub(const Pt &a, const Pt &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
  static double Dot(const Pt &a, const Pt &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  static Pt Cross(const Pt &a, const Pt &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }
  static Pt Unit(const Pt &a) {
    const double l = std::hypot(a[0], a[1], a[2]);
    return {a[0] / l, a[1] / l, a[2] / l};
  }
  static double Lerp(const double b[2], double f) { return f >= 1 ? b[1] : b[0] + f * (b[1] - b[0]); }

  /* The unit normal Su x Sv by central differences (one-sided at the
  ** bounds), away from poles. */
  static Pt NormalAt(const gdx_nurb_surf *s, double u, double v) {
    const double hu = 1e-6 * (s->u_bounds[1] - s->u_bounds[0]), hv = 1e-6 * (s->v_bounds[1] - s->v_bounds[0]);
    const double u0 = std::max(u - hu, s->u_bounds[0]), u1 = std::min(u + hu, s->u_bounds[1]);
    const double v0 = std::max(v - hv, s->v_bounds[0]), v1 = std::min(v + hv, s->v_bounds[1]);
    const Pt Su = Sub(SurfAt(s, u1, v), SurfAt(s, u0, v)), Sv = Sub(SurfAt(s, u, v1), SurfAt(s, u, v0));
    return Unit(Cross(Su, Sv));
  }

  /* Distance from X to the surface: the nearest of a grid, then a
  ** pattern search of shrinking steps; foot and parameters out. */
  static double DistToSurf(const gdx_nurb_surf *s, const Pt &X, Pt *foot = nullptr, double *fu = nullptr,
                           double *fv = nullptr, int grid = 24) {
    const double *ub = s->u_bounds, *vb = s->v_bounds;
    double bu = ub[0], bv = vb[0], best = HUGE_VAL;
    for (int j = 0; j <= grid; j++)
      for (int i = 0; i <= grid; i++) {
        const double u = Lerp(ub, (double)i / grid), v = Lerp(vb, (double)j / grid);
        const double dd = Dist(SurfAt(s, u, v), X);
        if (dd < best) best = dd, bu = u, bv = v;
      }
    double hu = (ub[1] - ub[0]) / grid, hv = (vb[1] - vb[0]) / grid;
    while (hu > 1e-14 * (ub[1] - ub[0]) || hv > 1e-14 * (vb[1] - vb[0])) {
      bool moved = false;
      for (int a = -1; a <= 1; a++)
        for (int b = -1; b <= 1; b++) {
          const double u = std::clamp(bu + a * hu, ub[0], ub[1]), v = std::clamp(bv + b * hv, vb[0], vb[1]);
          const double dd = Dist(SurfAt(s, u, v), X);
          if (dd < best) best = dd, bu = u, bv = v, moved = true;
        }
      if (!moved) hu /= 2, hv /= 2;
    }
    if (foot) *foot = SurfAt(s, bu, bv);
    if (fu) *fu = bu, *fv = bv;
    return best;
  }

  gdx_nurb_surf *Offset(const gdx_nurb_surf *s, double d, double tol, int iters, MSG_ID *st, int pu = 3,
                        int pv = 3) {
    void *out = nullptr;
    *st = gdx__OffsetNurbSurfToNurb(0, model, s, d, tol, iters, pu, pv, &out);
    return *st ? nullptr : Own<gdx_nurb_surf>(out);
  }

  /* Signed distance from the base along its normal, by the search. */
  std::function<double(const Pt &)> Searched(const gdx_nurb_surf *s) {
    return [s](const Pt &X) {
      Pt foot;
      double fu, fv;
      const double dist = DistToSurf(s, X, &foot, &fu, &fv);
      return Dot(Sub(X, foot), NormalAt(s, fu, fv)) < 0 ? -dist : dist;
    };
  }

  /* The offset r of s by d within tol: every point of r on an n x n grid
  ** lies at the signed distance d from s within 2 tol (signed: the judge
  ** measures along the normal's side), and the corners of r are the
  ** offset corners of s. */
  void ExpectOffset(const gdx_nurb_surf *s, const gdx_nurb_surf *r, double d, double tol, const std::string &what,
                    const std::function<double(const Pt &)> &signed_dist, int n = 13) {
    double worst = 0.0;
    for (int j = 0; j <= n; j++)
      for (int i = 0; i <= n; i++) {
        const Pt R = SurfAt(r, Lerp(r->u_bounds, (double)i / n), Lerp(r->v_bounds, (double)j / n));
        worst = std::max(worst, std::fabs(signed_dist(R) - d));
      }
    EXPECT_LE(worst, 2 * tol) << what;
    for (int c = 0; c < 4; c++) {
      double a = Lerp(s->u_bounds, c & 1), b = Lerp(s->v_bounds, c >> 1);
      Pt N = NormalAt(s, a, b);
      const double a1 = Lerp(s->u_bounds, c & 1 ? 1 - 1e-5 : 1e-5), b1 = Lerp(s->v_bounds, c >> 1 ? 1 - 1e-5 : 1e-5);
      const Pt N1 = NormalAt(s, a1, b1);
      if (!(Dot(N, N1) > 0.999)) {
        /* A pole (no normal of its own): the normal of a point next to it. */
        a = a1, b = b1, N = N1;
      }
      const Pt P = SurfAt(s, a, b);
      const Pt Q = {P[0] + d * N[0], P[1] + d * N[1], P[2] + d * N[2]};
      double best = HUGE_VAL;
      for (int k = 0; k < 4; k++)
        best = std::min(best, Dist(Q, SurfAt(r, Lerp(r->u_bounds, k & 1), Lerp(r->v_bounds, k >> 1))));
      EXPECT_LE(best, 2 * tol) << what << ", corner " << c;
    }
  }
};

/* A plane form moves its net by d along the normal, knots and weights
** unchanged. */
TEST_F(SurfOffsetTest, PlaneFormsMoveTheirNet) {
  const Pt N = Unit({1, 2, 2});
  /* Two nets in the plane through (1, 0, 0) normal to N: a bilinear patch
  ** and a rational biquadratic one. */
  const Pt e1 = Unit({2, -1, 0}), e2 = Cross(N, e1);
  auto on_plane = [&](double a, double b) {
    return Pt{1 + a * e1[0] + b * e2[0], a * e1[1] + b * e2[1], a * e1[2] + b * e2[2]};
  };
  std::vector<double> bilinear, biquad;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) {
      const Pt p = on_plane(3 * i, 2 * j);
      bilinear.insert(bilinear.end(), {p[0], p[1], p[2], 1});
    }
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      const Pt p = on_plane(i + 0.3 * j * j, j - 0.2 * i);
      const double w = 1 + 0.25 * ((i + j) % 2);
      biquad.insert(biquad.end(), {w * p[0], w * p[1], w * p[2], w});
    }
  gdx_nurb_surf *nets[2] = {Surf(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, bilinear),
                            Surf(2, 2, {0, 0, 0, 2, 2, 2}, {0, 0, 0, 1, 1, 1}, biquad, true)};
  for (gdx_nurb_surf *s : nets) {
    s->type = 1;
    const double side = Dot(NormalAt(s, 0.3, 0.4), N) > 0 ? 1 : -1;
    const Pt n = {side * N[0], side * N[1], side * N[2]};
    for (double d : {2.0, -0.5}) {
      MSG_ID st;
      gdx_nurb_surf *r = Offset(s, d, 1e-3, 5, &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(r->type, 1);
      EXPECT_EQ(std::vector<double>(r->u_knots, r->u_knots + r->num_of_u_knots),
                std::vector<double>(s->u_knots, s->u_knots + s->num_of_u_knots));
      EXPECT_EQ(std::vector<double>(r->v_knots, r->v_knots + r->num_of_v_knots),
                std::vector<double>(s->v_knots, s->v_knots + s->num_of_v_knots));
      for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
        for (int i = 0; i < s->num_of_u_ctrl_pts; i++) {
          const double *a = s->ctrl_pts[j] + 4 * i, *b = r->ctrl_pts[j] + 4 * i;
          EXPECT_EQ(b[3], a[3]);
          for (int c = 0; c < 3; c++) EXPECT_NEAR(b[c] / b[3], a[c] / a[3] + d * n[c], 1e-12) << i << " " << j;
        }
    }
  }
}

/* Cylinders and spheres: every point of the result is the base point at
** the same parameters moved by d along the normal, at radius |R + d|
** (outward normals) or |R - d| (inward) about the same axis or centre. */
TEST_F(SurfOffsetTest, CylinderAndSphereFormsScaleAboutTheirAxisOrCentre) {
  const double R = 5;
  const Pt centre = {1, -2, 3};
  struct Case {
    const char *what;
    std::function<gdx_nurb_surf *(int flags)> make;
    bool sphere;
  } cases[] = {
      {"cylinder", [&](int flags) {
         gdx_nurb_surf *s = Revolve(Curve(1, {0, 0, 1, 1}, {R, 0, -1, 1, R, 0, 4, 1}), 0, 2 * kPi, {0, 0, 0}, flags);
         s->type = 2;
         return s;
       }, false},
      {"cylinder of three rows, part turn", [&](int flags) {
         gdx_nurb_surf *s =
             Revolve(Curve(1, {0, 0, 0.3, 2, 2}, {R, 0, 0, 1, R, 0, 1, 1, R, 0, 6, 1}), 0.4, 4.0, {0, 0, 0}, flags);
         s->type = 2;
         return s;
       }, false},
      {"sphere", [&](int flags) {
         gdx_nurb_surf *s = Revolve(Semicircle(R, centre), 0, 2 * kPi, centre, flags);
         s->type = 4;
         return s;
       }, true},
  };
  for (const Case &c : cases)
    for (int flags : {0, GDX__REV_CIRCLE_IN_U}) {
      gdx_nurb_surf *s = c.make(flags);
      /* Which way the normal points: away from the axis or centre or not. */
      const double u = Lerp(s->u_bounds, 0.3), v = Lerp(s->v_bounds, 0.4);
      const Pt P = SurfAt(s, u, v), F = c.sphere ? centre : Pt{0, 0, P[2]};
      const double side = Dot(NormalAt(s, u, v), Sub(P, F)) > 0 ? 1 : -1;
      for (double d : {1.0, -1.0, 7.0, -7.0}) {
        const std::string what = std::string(c.what) + (flags ? " (circle in u)" : "") + ", d " + std::to_string(d);
        MSG_ID st;
        gdx_nurb_surf *r = Offset(s, d, 1e-3, 5, &st);
        ASSERT_EQ(st, 0) << what;
        EXPECT_EQ(r->type, s->type) << what;
        const double want = std::fabs(R + side * d);
        for (double fu : Sweep(0, 1, 17))
          for (double fv : Sweep(0, 1, 17)) {
            const double a = Lerp(s->u_bounds, fu), b = Lerp(s->v_bounds, fv);
            const Pt P = SurfAt(s, a, b), F = c.sphere ? centre : Pt{0, 0, P[2]}, radial = Unit(Sub(P, F));
            const Pt Q = SurfAt(r, a, b);
            for (int k = 0; k < 3; k++) EXPECT_NEAR(Q[k], P[k] + side * d * radial[k], 1e-12 * 10) << what;
            const Pt G = c.sphere ? centre : Pt{0, 0, Q[2]};
            EXPECT_NEAR(Dist(Q, G), want, 1e-12 * 10) << what;
          }
      }
    }
}

/* The general method on a torus (distance from its core circle), a cone
** frustum (distance from its generator in the meridian plane) and bicubic
** bumps (the test's search), at three tolerances: type 10, every point at
** the offset distance within twice the tolerance. */
TEST_F(SurfOffsetTest, TheGeneralMethodFitsWithinTheTolerance) {
  const double Rm = 4, rm = 1.5, h = std::sqrt(0.5);
  /* The tube's circle in the xz-plane about (Rm, 0, 0). */
  std::vector<double> tube;
  const double cs[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  for (int i = 0; i < 9; i++) {
    const double w = i % 2 ? h : 1.0;
    tube.insert(tube.end(), {w * (Rm + rm * cs[i][0]), 0, w * rm * cs[i][1], w});
  }
  gdx_nurb_surf *torus = Revolve(Curve(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, tube, true), 0, 2 * kPi);
  torus->type = 5;
  gdx_nurb_surf *cone = Revolve(Curve(1, {0, 0, 1, 1}, {1, 0, 0, 1, 3, 0, 4, 1}), 0.5, 5.0);
  cone->type = 3;
  std::vector<double> bumps;
  for (int j = 0; j < 7; j++)
    for (int i = 0; i < 7; i++) bumps.insert(bumps.end(), {(double)i, 0.8 * j, 0.5 * std::sin(1.1 * i) * std::cos(0.9 * j), 1});
  const std::vector<double> k7 = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
  gdx_nurb_surf *bump = Surf(3, 3, k7, k7, bumps);
  bump->type = 0;

  /* Signed distances: from the tube's core circle less rm, from the
  ** cone's generator, each turned to the normal's side. */
  auto side = [&](const gdx_nurb_surf *s, const std::function<double(const Pt &)> &raw) {
    const double u = Lerp(s->u_bounds, 0.3), v = Lerp(s->v_bounds, 0.6);
    const Pt P = SurfAt(s, u, v), N = NormalAt(s, u, v);
    const Pt X = {P[0] + 1e-3 * N[0], P[1] + 1e-3 * N[1], P[2] + 1e-3 * N[2]};
    return raw(X) > 0 ? 1.0 : -1.0;
  };
  std::function<double(const Pt &)> torus_raw = [&](const Pt &X) {
    return std::hypot(std::hypot(X[0], X[1]) - Rm, X[2]) - rm;
  };
  std::function<double(const Pt &)> cone_raw = [&](const Pt &X) {
    /* Meridian plane (rho, z); the generator from (1, 0) to (3, 4). */
    const double rho = std::hypot(X[0], X[1]), gx = 2, gz = 4, l = std::hypot(gx, gz);
    return ((rho - 1) * gz - X[2] * gx) / l;
  };
  const double ts = side(torus, torus_raw), cs_ = side(cone, cone_raw);
  struct Case {
    const char *what;
    gdx_nurb_surf *s;
    double d;
    std::function<double(const Pt &)> judge;
  } cases[] = {
      {"torus", torus, 0.5, [&](const Pt &X) { return ts * torus_raw(X); }},
      {"torus inwards", torus, -0.7, [&](const Pt &X) { return ts * torus_raw(X); }},
      {"cone", cone, 0.3, [&](const Pt &X) { return cs_ * cone_raw(X); }},
      {"bumps", bump, -0.2, Searched(bump)},
  };
  for (const Case &c : cases)
    for (double tol : {1e-2, 1e-3, 1e-4}) {
      const std::string what = std::string(c.what) + " at " + std::to_string(tol);
      MSG_ID st;
      const auto t0 = std::chrono::steady_clock::now();
      gdx_nurb_surf *r = Offset(c.s, c.d, tol, 8, &st);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      ASSERT_EQ(st, 0) << what;
      std::printf("%s: %.0f ms, %d passes, %d x %d samples, %d x %d points\n", what.c_str(), ms,
                  gdx__surf_offset_last.passes, gdx__surf_offset_last.nsu, gdx__surf_offset_last.nsv,
                  gdx__surf_offset_last.ncp_u, gdx__surf_offset_last.ncp_v);
      EXPECT_EQ(r->type, 10) << what;
      EXPECT_EQ(r->rational, 0) << what;
      ExpectOffset(c.s, r, c.d, tol, what, c.judge);
    }
}

/* Extruded forms offset their directrix when it lies across the rulings
** (the result is extruded again, type 7), else take the general method;
** either way every point lies at the offset distance within 2 tol. */
TEST_F(SurfOffsetTest, ExtrudedFormsOffsetTheirDirectrix) {
  gdx_nurb_curve *cubic = Curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                {0, 0, 0, 1, 1, 1.5, 0, 1, 2, -0.5, 0, 1, 3, 0.5, 0, 1, 4, 0, 0, 1});
  const double h = std::sqrt(0.5);
  gdx_nurb_curve *arc = Curve(2, {0, 0, 0, 1, 1, 1}, {2, 0, 0, 1, 2 * h, 2 * h, 0, h, 0, 2, 0, 1}, true);
  struct Case {
    const char *what;
    gdx_nurb_curve *c;
    Pt vector;
    int type;
  } cases[] = {{"cubic across", cubic, {0, 0, 3}, 7},
               {"arc across", arc, {0, 0, -2}, 7},
               {"cubic slanted", cubic, {1, 0.5, 3}, 10}};
  for (const Case &c : cases)
    for (int flags : {0, GDX__EXT_CURVE_IN_V})
      for (double d : {0.3, -0.25}) {
        const std::string what = std::string(c.what) + (flags ? " (curve in v)" : "") + ", d " + std::to_string(d);
        void *out = nullptr;
        ASSERT_EQ(gdx__ExtNurbSurfFromCurve(flags, model, c.vector.data(), c.c, &out), 0);
        gdx_nurb_surf *s = Own<gdx_nurb_surf>(out);
        MSG_ID st;
        gdx_nurb_surf *r = Offset(s, d, 1e-3, 6, &st);
        ASSERT_EQ(st, 0) << what;
        EXPECT_EQ(r->type, c.type) << what;
        ExpectOffset(s, r, d, 1e-3, what, Searched(s));
      }
}

/* Revolved forms with a planar profile offset the profile in its plane
** and turn it again (type 6); a profile off any plane takes the general
** method (type 10).  Either way every point lies at the offset distance
** within 2 tol, on the normal's side. */
TEST_F(SurfOffsetTest, RevolvedFormsOffsetTheirProfile) {
  const double h = std::sqrt(0.5);
  gdx_nurb_curve *cubic = Curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                {2, 0, 0, 1, 3, 0, 1, 1, 2.5, 0, 2, 1, 3.5, 0, 3, 1, 3, 0, 4, 1});
  gdx_nurb_curve *arc = Curve(2, {0, 0, 0, 1, 1, 1}, {4, 0, 0, 1, 4 * h, 0, 2 * h, h, 2, 0, 2, 1}, true);
  gdx_nurb_curve *twisted = Curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, {2, 0, 0, 1, 3, 0.5, 1, 1, 2.5, -0.4, 2, 1, 3, 0.3, 3, 1});
  struct Case {
    const char *what;
    gdx_nurb_curve *profile;
    double sweep;
    int type;
  } cases[] = {{"cubic, part turn", cubic, 2.0, 6},
               {"cubic, full turn", cubic, 2 * kPi, 6},
               {"arc, part turn", arc, 4.0, 6},
               {"twisted profile", twisted, 2.0, 10}};
  for (const Case &c : cases)
    for (int flags : {0, GDX__REV_CIRCLE_IN_U})
      for (double d : {0.3, -0.25}) {
        const std::string what = std::string(c.what) + (flags ? " (circle in u)" : "") + ", d " + std::to_string(d);
        gdx_nurb_surf *s = Revolve(c.profile, 0.2, 0.2 + c.sweep, {0, 0, 0}, flags);
        MSG_ID st;
        gdx_nurb_surf *r = Offset(s, d, 1e-3, 6, &st);
        ASSERT_EQ(st, 0) << what;
        EXPECT_EQ(r->type, c.type) << what;
        ExpectOffset(s, r, d, 1e-3, what, Searched(s), 9);
      }
}

/* A form code the data does not bear out sends the surface to the
** general method (type 10), which still offsets it within 2 tol: a bent
** "plane", a frustum and an ellipsoid.  A barrel (end circles of one
** radius on one axis, a kinked middle row) is no cylinder either: its
** offset has a gap at the kink, which the general method reports as
** NOCONVERGE where scaling would have handed back a wrong surface. */
TEST_F(SurfOffsetTest, FormsTheDataDoesNotHaveTakeTheGeneralMethod) {
  std::vector<double> bumps;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) bumps.insert(bumps.end(), {(double)i, (double)j, 0.3 * ((i * j) % 3), 1});
  gdx_nurb_surf *bent = Surf(3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, bumps);
  bent->type = 1;
  gdx_nurb_surf *frustum = Revolve(Curve(1, {0, 0, 1, 1}, {2, 0, 0, 1, 3, 0, 3, 1}), 0, 2 * kPi);
  frustum->type = 2;
  gdx_nurb_surf *ellipsoid = Sphere(2);
  for (int j = 0; j < ellipsoid->num_of_v_ctrl_pts; j++)
    for (int i = 0; i < ellipsoid->num_of_u_ctrl_pts; i++) ellipsoid->ctrl_pts[j][4 * i + 2] *= 1.5;
  for (gdx_nurb_surf *s : {bent, frustum, ellipsoid}) {
    const std::string what = "form " + std::to_string((int)s->type);
    MSG_ID st;
    gdx_nurb_surf *r = Offset(s, 0.2, 1e-2, 8, &st);
    ASSERT_EQ(st, 0) << what;
    EXPECT_EQ(r->type, 10) << what;
    ExpectOffset(s, r, 0.2, 1e-2, what, Searched(s), 9);
  }
  gdx_nurb_surf *barrel = Revolve(Curve(1, {0, 0, 0.5, 1, 1}, {2, 0, 0, 1, 3, 0, 1.5, 1, 2, 0, 3, 1}), 0, kPi);
  barrel->type = 2;
  MSG_ID st;
  Offset(barrel, 0.2, 1e-2, 8, &st);
  EXPECT_EQ(st, GDX_NOCONVERGE);
  msg_DiscardPending();
}

/* Refusals, caps and breakdowns: one table of inputs and statuses; no
** record is left behind (the leak checker watches), nothing issued where
** the general method gives up. */
TEST_F(SurfOffsetTest, RefusalsAndCaps) {
  gdx_nurb_surf *sphere = Sphere(5);
  gdx_nurb_surf *cyl = Cylinder(2, 3);
  std::vector<double> bumps;
  for (int j = 0; j < 5; j++)
    for (int i = 0; i < 5; i++) bumps.insert(bumps.end(), {(double)i, (double)j, 0.4 * std::sin(i + 2.0 * j), 1});
  gdx_nurb_surf *bump = Surf(3, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, bumps);
  /* Which way the sphere's and cylinder's normals point. */
  const Pt Ps = SurfAt(sphere, 0.3, 0.4), Pc = SurfAt(cyl, 0.3, 0.4);
  double P[3], N[3][3], aux[6];
  int kind;
  gdx__NurbSurfPntNormal(0, sphere, 0.3, 0.4, P, N, aux, &kind);
  const double out_s = Ps[0] * N[0][0] + Ps[1] * N[0][1] + Ps[2] * N[0][2] > 0 ? 1 : -1;
  gdx__NurbSurfPntNormal(0, cyl, 0.3, 0.4, P, N, aux, &kind);
  const double out_c = Pc[0] * N[0][0] + Pc[1] * N[0][1] > 0 ? 1 : -1;
  struct Case {
    const char *what;
    const gdx_nurb_surf *s;
    double d, tol;
    int iters, pu, pv;
    MSG_ID want;
    bool issued;
  } cases[] = {
      {"NaN distance", bump, NAN, 1e-3, 5, 3, 3, GDX_BADDATA, true},
      {"zero tolerance", bump, 0.1, 0, 5, 3, 3, GDX_BADDATA, true},
      {"infinite tolerance", bump, 0.1, INFINITY, 5, 3, 3, GDX_BADDATA, true},
      {"degree 0", bump, 0.1, 1e-3, 5, 0, 3, GDX_BADDATA, true},
      {"degree 31", bump, 0.1, 1e-3, 5, 3, 31, GDX_MAXDEGEXCEEDED, true},
      {"sphere onto its centre", sphere, -5 * out_s, 1e-3, 5, 3, 3, GDX_OFFSETISPNT, true},
      {"cylinder onto its axis", cyl, -2 * out_c, 1e-3, 5, 3, 3, GDX_OFFSETISPNT, true},
      {"no pass", bump, 0.1, 1e-3, 0, 3, 3, GDX_NOCONVERGE, false},
      {"one pass", bump, 0.1, 1e-7, 1, 3, 3, GDX_NOCONVERGE, false},
      /* Far below what a fit of doubles keeps: gives up in bounded time. */
      {"unreachable tolerance", bump, 0.1, 1e-15, 40, 3, 3, GDX_NOCONVERGE, false},
  };
  for (const Case &c : cases) {
    msg_DiscardPending();
    const double saved = MODEL_SPACE_PNT_TOL;
    const auto t0 = std::chrono::steady_clock::now();
    void *out = nullptr;
    EXPECT_EQ(gdx__OffsetNurbSurfToNurb(0, model, c.s, c.d, c.tol, c.iters, c.pu, c.pv, &out), c.want) << c.what;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(s, 20) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved) << c.what;
    if (!c.issued) {
      EXPECT_EQ(msg_PendingCount(), 0) << c.what << ": returned without a message";
    }
  }
  msg_DiscardPending();
  /* Every allocation failure of the general method comes back as
  ** NOMEMORY with the tolerance restored. */
  for (int k = 1; k < 2000; k++) {
    gdx__fail_countdown = k;
    void *out = nullptr;
    const double saved = MODEL_SPACE_PNT_TOL;
    const MSG_ID st = gdx__OffsetNurbSurfToNurb(0, model, bump, 0.1, 1e-2, 5, 3, 3, &out);
    gdx__fail_countdown = -1;
    msg_DiscardPending();
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved);
    if (st == 0) {
      Own<gdx_nurb_surf>(out);
      break;
    }
    ASSERT_EQ(st, GDX_NOMEMORY) << "failure " << k;
  }
}

}  // namespace

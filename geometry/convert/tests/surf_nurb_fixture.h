/*
** surf_nurb_fixture.h -- stored surfaces and curves for the surface
** conversion tests, in a frame tilted against the axes, and the measures
** those tests take of a NURB surface: its point at normalised (u, v), its
** size, and the source's point through the library's own evaluator.
*/
#ifndef ZV_GEOMETRY_CONVERT_TESTS_SURF_NURB_FIXTURE_H
#define ZV_GEOMETRY_CONVERT_TESTS_SURF_NURB_FIXTURE_H

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"

class SurfNurbTest : public NurbTest {
 protected:
  /* Unit axis A, unit reference X normal to it, centre C. */
  static constexpr Pt kA = {0.36, 0.48, 0.8}, kX = {0.8, -0.6, 0.0}, kC = {1.5, -2.0, 0.75};

  template <typename R>
  MDA_PTR Framed(DTF kind, const std::function<void(R *)> &fill) {
    return Make<R>(kind, [](R *) {}, [&](R *r) {
      for (int i = 0; i < 3; i++) {
        r->center[i] = kC[i];
        r->axis_vec[i] = kA[i];
        r->ref_vec[i] = kX[i];
      }
      fill(r);
    });
  }
  /* A cubic over [0, 2] with an interior double knot, and a rational
  ** quadratic over [1, 4] (or its control polygon without weights). */
  gdx_nurb_curve *CubicRail() {
    return Curve(3, {0, 0, 0, 0, 0.7, 0.7, 1.4, 2, 2, 2, 2},
                 {0, 0, 0, 1, 1, 0.5, 0.2, 1, 2, 1.5, -0.3, 1, 3, 0.5, 0.1, 1, 4, -0.5, 0.4, 1, 5, 0, 1, 1, 6, 1, 0.5, 1});
  }
  gdx_nurb_curve *RationalRail(bool rational = true) {
    std::vector<double> ctrl;
    const double P[5][3] = {{0, 3, 2}, {1.5, 4, 2.5}, {3, 3.5, 3}, {4.5, 4.2, 2}, {6, 3, 2.2}};
    const double w[5] = {1, 0.6, 1.7, 0.8, 1};
    for (int i = 0; i < 5; i++) {
      const double wi = rational ? w[i] : 1.0;
      ctrl.insert(ctrl.end(), {wi * P[i][0], wi * P[i][1], wi * P[i][2], wi});
    }
    return Curve(2, {1, 1, 1, 2, 3, 4, 4, 4}, ctrl, rational);
  }
  /* A stored copy of a NURB curve. */
  MDA_PTR Store(const gdx_nurb_curve *c) {
    gdx_nurb_curve *copy = nullptr;
    EXPECT_EQ(gdx__CopyNurbCurve(0, model, c, &copy), 0);
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, copy, &p), 0);
    return p;
  }
  MDA_PTR Ruled(int end_flag, MDA_PTR a, MDA_PTR b) {
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(gcr__RuledSurf(0, MDA_NULL_PTR, end_flag, a, b, model, &p), 0);
    return p;
  }
  /* The unstored NURB form of a stored surface (freed after the test). */
  gdx_nurb_surf *Convert(MDA_PTR s, MSG_ID *st, double tol = 1e-6, int pu = 3, int pv = 3, int passes = 8,
                         int flags = 0) {
    void *out = nullptr;
    *st = gdx_ConvertSurfaceToNurbSurf(flags, s, model, tol, pu, pv, passes, &out);
    return *st ? nullptr : Own<gdx_nurb_surf>(out);
  }
  /* A NURB surface's point at normalised (u, v) of its bounds. */
  static Pt NAt(const gdx_nurb_surf *s, double u, double v) {
    auto map = [](const double *b, double t) { return t >= 1 ? b[1] : b[0] + t * (b[1] - b[0]); };
    return SurfAt(s, map(s->u_bounds, u), map(s->v_bounds, v));
  }
  /* The source's point at normalised (u, v). */
  static Pt SAt(MDA_PTR s, double u, double v) {
    Pt p{NAN, NAN, NAN};
    EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, u, v, p.data()), 0) << u << " " << v;
    return p;
  }
  /* The largest distance of the two at an n x n grid of normalised
  ** parameters. */
  static double Apart(const gdx_nurb_surf *n, MDA_PTR s, int k = 12) {
    double worst = 0;
    for (int i = 0; i <= k; i++)
      for (int j = 0; j <= k; j++) worst = std::max(worst, Dist(NAt(n, (double)i / k, (double)j / k), SAt(s, (double)i / k, (double)j / k)));
    return worst;
  }
  /* The largest |f| over a dense grid of the NURB surface. */
  static double WorstOf(const gdx_nurb_surf *n, const std::function<double(const Pt &)> &f, int k = 24) {
    double worst = 0;
    for (int i = 0; i <= k; i++)
      for (int j = 0; j <= k; j++) worst = std::max(worst, std::fabs(f(NAt(n, (double)i / k, (double)j / k))));
    return worst;
  }
  /* Coordinates of P in the frame: along X, along A x X, along A. */
  static Pt Local(const Pt &P) {
    const Pt Y = {kA[1] * kX[2] - kA[2] * kX[1], kA[2] * kX[0] - kA[0] * kX[2], kA[0] * kX[1] - kA[1] * kX[0]};
    Pt d, out{0, 0, 0};
    for (int i = 0; i < 3; i++) d[i] = P[i] - kC[i];
    for (int i = 0; i < 3; i++) out[0] += d[i] * kX[i], out[1] += d[i] * Y[i], out[2] += d[i] * kA[i];
    return out;
  }
  /* The bytes of a stored NURB curve's knots and points. */
  static std::vector<double> Bytes(MDA_PTR c) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, c, &rec), 0);
    const gdx_nurb_curve *n = (const gdx_nurb_curve *)rec;
    std::vector<double> out(n->knots, n->knots + n->num_of_knots);
    out.insert(out.end(), n->ctrl_pts, n->ctrl_pts + 4 * n->num_of_ctrl_pts);
    out.push_back(n->bounds[0]);
    out.push_back(n->bounds[1]);
    mda_UnlockEntity(0, c);
    return out;
  }
};

#endif

/*
** iso_fixture.h -- surfaces of every kind for the iso-curve, sub-surface
** and trimmed-surface tests, and the comparisons they share: a curve
** against a surface's iso-line, a surface against another surface.
*/
#ifndef ZV_GEOMETRY_EXTRACT_TESTS_ISO_FIXTURE_H
#define ZV_GEOMETRY_EXTRACT_TESTS_ISO_FIXTURE_H

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/approx/tests/surface_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

class IsoTest : public SurfaceApproxTest {
 public:
  /* The builders, reachable from the lambdas of case tables. */
  using SurfaceApproxTest::Cone;
  using SurfaceApproxTest::Cylinder;
  using SurfaceApproxTest::Ext;
  using SurfaceApproxTest::Plane;
  using SurfaceApproxTest::Polyline;
  using SurfaceApproxTest::Rev;
  using SurfaceApproxTest::Ruled;
  using SurfaceApproxTest::Sphere;
  using SurfaceApproxTest::Torus;

  /* A cubic NURB curve in the x z plane (a generating profile). */
  MDA_PTR Profile() {
    return Nurb(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                {2, 0, 0, 1, 2.5, 0, 0.8, 1, 1.8, 0, 1.6, 1, 2.6, 0, 2.4, 1, 3, 0, 3.1, 1});
  }
  /* A rational quarter circle in the z = 2 plane, and a degree-1 rail with
  ** a kink at 0.3 of its range. */
  MDA_PTR QuarterArc() {
    const double h = std::sqrt(0.5);
    return Nurb(2, {0, 0, 0, 1, 1, 1}, {3, 0, 2, 1, 3 * h, 3 * h, 2 * h, h, 0, 3, 2, 1}, true);
  }
  MDA_PTR KinkedRail() { return Nurb(1, {0, 0, 0.3, 1, 1}, {0, 0, 0, 1, 1, 0.4, 0, 1, 0.5, 2.5, 0.3, 1}); }

  int Entities() {
    MDA_MODEL_INFO info;
    EXPECT_EQ(mda_GetModelInfo(model, &info), 0);
    return info.entity_count;
  }
  /* Runs make (an operation that stores one new entity in *out) with an
  ** allocation failure injected at each count in turn until it succeeds:
  ** every failure is NOMEMORY and leaves the entity count as it was, and
  ** so does deleting the success's entity. */
  void UnderAllocFailures(const std::function<MSG_ID(MDA_PTR *)> &make) {
    const int before = Entities();
    int k = 1;
    for (; k < 20000; k += k < 60 ? 1 : 97) {
      SCOPED_TRACE(k);
      gdx__fail_countdown = k;
      MDA_PTR out = 0;
      const MSG_ID st = make(&out);
      gdx__fail_countdown = -1;
      msg_DiscardPending();
      if (st == 0) {
        EXPECT_EQ(gdx_DeleteEntity(0, out), 0);
        EXPECT_EQ(Entities(), before);
        break;
      }
      EXPECT_EQ(st, GDX_NOMEMORY);
      EXPECT_EQ(Entities(), before);
    }
    EXPECT_LT(k, 20000);
  }
  /* A NURB surface of nu x nv points (degrees pu, pv) over a wavy sheet:
  ** x = i, y = j, z from the wave; weights from w (null: non-rational). */
  MDA_PTR NurbSurf(int pu, int pv, int nu, int nv, std::function<double(int, int)> w = nullptr) {
    double **rows = nullptr;
    EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, nv, 4 * nu), 0);
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        const double wi = w ? w(i, j) : 1.0;
        double *q = rows[j] + 4 * i;
        q[0] = wi * (i + 0.2 * j);
        q[1] = wi * (j - 0.1 * i * i);
        q[2] = wi * std::sin(0.9 * i) * std::cos(0.7 * j);
        q[3] = wi;
      }
    MDA_PTR p = 0;
    EXPECT_EQ(gcr_NurbSurf(0, 0, pu, pv, 0, nu, nv, rows, nullptr, nullptr, nullptr, nullptr, model, &p), 0);
    return p;
  }
  /* The spline form of a stored NURB surface, stored. */
  MDA_PTR SplineOf(MDA_PTR nurb) {
    void *rec;
    MDA_PTR p = 0;
    EXPECT_EQ(mda_LockEntity(0, nurb, &rec), 0);
    EXPECT_EQ(gdx__NurbSurfToSplineSurf(GDX__STORE, model, (const gdx_nurb_surf *)rec, 1e-9, &p), 0);
    EXPECT_EQ(mda_UnlockEntity(0, nurb), 0);
    return p;
  }
  MDA_PTR OffsetOf(MDA_PTR base, double d) {
    return Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {}, [=](gdx_offset_surf *s) {
      s->off_distance = d;
      s->surface = base;
    });
  }
  MDA_PTR TrimOf(MDA_PTR base, int us, int vs, double u0, double u1, double v0, double v1) {
    return Make<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {}, [=](gdx_rect_trim_surf *s) {
      s->u_sense = (char)us;
      s->v_sense = (char)vs;
      s->u0 = u0;
      s->u1 = u1;
      s->v0 = v0;
      s->v1 = v1;
      s->surface = base;
    });
  }
  /* A planar circle of radius r about (cx, cy, z) as a rational NURB. */
  MDA_PTR NurbCircleAt(double cx, double cy, double z, double r) {
    const double h = std::sqrt(0.5);
    std::vector<double> ctrl;
    const double P[9][3] = {{1, 0, 1}, {1, 1, h}, {0, 1, 1}, {-1, 1, h}, {-1, 0, 1},
                            {-1, -1, h}, {0, -1, 1}, {1, -1, h}, {1, 0, 1}};
    for (auto &q : P) {
      ctrl.push_back(q[2] * (cx + r * q[0]));
      ctrl.push_back(q[2] * (cy + r * q[1]));
      ctrl.push_back(q[2] * z);
      ctrl.push_back(q[2]);
    }
    return Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, ctrl, true, true);
  }

  static V3 SurfPnt(MDA_PTR s, double u, double v, int flags = 0) {
    V3 p{};
    EXPECT_EQ(gdx_EvalSurfacePnt(flags, s, u, v, p.data()), 0) << u << " " << v;
    return p;
  }
  static V3 CurvePnt(MDA_PTR c, double t, int flags = GDX_PARM_NORMALISED) {
    V3 p{};
    EXPECT_EQ(gdx_EvalCurveDerivs(flags, c, t, 0, (gdx_point *)p.data()), 0) << t;
    return p;
  }
  /* The unit normal Su x Sv at normalised (u, v). */
  static V3 UnitNormal(MDA_PTR s, double u, double v) {
    gdx_point D[GDX_SD_COLS * 2];
    EXPECT_EQ(gdx_EvalSurfaceDerivs(GDX_PARM_NORMALISED, s, u, v, 1, D), 0);
    const double *a = D[GDX_SD(1, 0)], *b = D[GDX_SD(0, 1)];
    V3 n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double &x : n) x /= l;
    return n;
  }
  static DTF Kind(MDA_PTR p) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    const DTF k = ((const gdx_header *)rec)->dtf;
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return k;
  }
  template <typename R>
  R Read(MDA_PTR p) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    R r;
    std::memcpy((void *)&r, rec, sizeof r);
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return r;
  }
  static std::array<double, 4> SurfRange(MDA_PTR s) {
    std::array<double, 4> r{};
    EXPECT_EQ(gdx_GetSurfaceParmRange(0, s, r.data()), 0);
    return r;
  }
  /* The largest distance of the curve's point at normalised k / n from
  ** the surface's point at running value a + k / n (b - a) of the
  ** iso-line at c. */
  static double IsoMiss(MDA_PTR curve, MDA_PTR s, bool along_v, double c, double a, double b, int n = 64) {
    double worst = 0;
    for (int k = 0; k <= n; k++) {
      const double t = (double)k / n, r = a + t * (b - a);
      const V3 q = along_v ? SurfPnt(s, c, r) : SurfPnt(s, r, c);
      worst = std::max(worst, Dist(CurvePnt(curve, t), q));
    }
    return worst;
  }
  /* The largest distance of the curve's dense samples from the densely
  ** sampled iso-line between a and b (parameter-free). */
  static double IsoShapeMiss(MDA_PTR curve, MDA_PTR s, bool along_v, double c, double a, double b) {
    std::vector<V3> line;
    for (int k = 0; k <= 2000; k++) {
      const double r = a + k / 2000.0 * (b - a);
      line.push_back(along_v ? SurfPnt(s, c, r) : SurfPnt(s, r, c));
    }
    double worst = 0;
    for (int k = 0; k <= 50; k++) {
      const V3 p = CurvePnt(curve, k / 50.0);
      double best = 1e300;
      for (size_t i = 0; i + 1 < line.size(); i++) best = std::min(best, SegDist(p, line[i], line[i + 1]));
      worst = std::max(worst, best);
    }
    return worst;
  }
};

#endif

/* Iso-lines of offset surfaces over planes, revolved, extruded and ruled
** surfaces, NURB cylinders and spheres and spline surfaces: every point on
** the closed-form offset, every chord within the tolerance of it, both
** families; a NURB sphere's offset keeps its distance at the poles; an
** offset of an offset adds the distances; the counts of circles; and the
** refusals. */
#include <functional>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "surf_layout_fixture.h"

namespace {

/* Distance of a point from the exact offset surface. */
using Away = std::function<double(const Pt &)>;

struct Line {
  MSG_ID status = 0;
  std::vector<Pt> pts;
  std::vector<std::array<double, 2>> uv;
};

class OffsetIso : public SurfLayoutTest {
 protected:
  /* One line of the offset (normalised parameters) in a workspace of its
  ** own. */
  static Line Sample(MDA_PTR offset, int direction, double fixed, double s0 = 0, double s1 = 1,
                     int method = GDX_APPROX_TOLERANCE, double tol = 1e-3, int count = 0) {
    Line l;
    EXPECT_EQ(Push(), 0);
    if (method == GDX_APPROX_PNTS_PER_SEG) {
      EXPECT_EQ(gdx_SetApproxMethod(method), 0);
      EXPECT_EQ(gdx_SetApproxTolerance(tol), 0);
      if (count) {
        EXPECT_EQ(gdx_SetApproxPntsPerSeg(count), 0);
      }
    } else {
      EXPECT_EQ(gdx_SetApproxTolerance(tol), 0);
      EXPECT_EQ(gdx_SetApproxMethod(method), 0);
      if (count) {
        EXPECT_EQ(gdx_SetApproxNumPoints(count), 0);
      }
    }
    EXPECT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, offset, &rec), 0);
    l.status = gdx__SampleOffsetSurfIsoLine(GDX_PARM_NORMALISED, (const gdx_offset_surf *)rec, direction,
                                            fixed, s0, s1);
    mda_UnlockEntity(0, offset);
    const gdx_approx_ws *ws = gdx__approx_top;
    for (int i = 0; i < ws->count; i++) {
      l.pts.push_back({ws->points[i][0], ws->points[i][1], ws->points[i][2]});
      l.uv.push_back({ws->parms[i][0], ws->parms[i][1]});
    }
    gdx_PopApproxWorkspace();
    return l;
  }
  /* Every point on the offset, every chord within the tolerance of it;
  ** the pairs running from s0 to s1 and evaluating (the offset surface's
  ** evaluator) to their points. */
  static void Expect(MDA_PTR offset, const Line &l, const Away &away, double size, int direction, double tol,
                     double s0 = 0, double s1 = 1) {
    ASSERT_EQ(l.status, 0);
    ASSERT_GE(l.pts.size(), 2u);
    const int run = direction == 1 ? 0 : 1;
    EXPECT_EQ(l.uv.front()[run], s0);
    EXPECT_EQ(l.uv.back()[run], s1);
    for (size_t i = 0; i < l.pts.size(); i++) {
      EXPECT_LE(away(l.pts[i]), 1e-9 * size) << i;
      Pt p;
      EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, offset, l.uv[i][0], l.uv[i][1], p.data()), 0);
      EXPECT_LE(Dist(p, l.pts[i]), 1e-9 * size) << i;
      if (i) {
        EXPECT_GE(l.uv[i][run], l.uv[i - 1][run]) << i;
      }
    }
    double worst = 0;
    for (size_t i = 0; i + 1 < l.pts.size(); i++)
      for (int k = 1; k < 8; k++) {
        const Pt &a = l.pts[i], &b = l.pts[i + 1];
        worst = std::max(worst, away({a[0] + (b[0] - a[0]) * k / 8, a[1] + (b[1] - a[1]) * k / 8,
                                      a[2] + (b[2] - a[2]) * k / 8}));
      }
    EXPECT_LE(worst, tol);
  }
};

/* Distance of p from the cylinder of radius R about the line through c
** along the unit vector a. */
double FromCylinder(const Pt &p, const Pt &c, const Pt &a, double R) {
  const Pt w = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  const double along = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
  return std::fabs(std::hypot(w[0] - along * a[0], w[1] - along * a[1], w[2] - along * a[2]) - R);
}

TEST_F(OffsetIso, LinesLieOnTheClosedFormOffsets) {
  const double tol = 1e-3, pi = kPi;
  /* A plane: the base plane moved along its normal. */
  MDA_PTR plane = SlopedPlane();
  auto off_plane = [](double d) {
    return [d](const Pt &p) { return std::fabs((p[1] - 2) * 0.6 + (p[2] - 3) * 0.8 - d); };
  };
  /* A segment parallel to the axis turned about it: a cylinder of radius
  ** 2 whose normal points at the axis, so the offset has radius 2 - d. */
  MDA_PTR rev = Rev(Polyline({{2, 0, 0}, {2, 0, 5}}), {0, 0, 0}, {0, 0, 1}, 0, 2 * pi);
  /* A circle extruded three times its vector's length: offset outwards. */
  MDA_PTR ext = Ext(Arc(1, 1, 0, 2, 0, 2 * pi), {0, 0, 1}, 3);
  /* A NURB cylinder quarter and a NURB sphere octant (its pole at v = 1). */
  const double w = std::sqrt(0.5);
  const double arc[3][3] = {{3, 0, 1}, {3, 3, w}, {0, 3, 1}};
  std::vector<double> ctrl;
  for (int j = 0; j < 2; j++)
    for (auto &q : arc) ctrl.insert(ctrl.end(), {q[2] * q[0], q[2] * q[1], q[2] * 2 * j, q[2]});
  MDA_PTR ncyl = Stored(Surf(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, ctrl, true));
  MDA_PTR sphere = Stored(SphereOctant(2));
  /* A ruled surface between two parallel segments: a plane. */
  MDA_PTR ruled = Ruled(Polyline({{0, 0, 0}, {4, 0, 0}}), Polyline({{0, 3, 0}, {4, 3, 0}}), 0);
  MDA_PTR inner = OffsetSurf(plane, 0.4);

  struct Case {
    std::string what;
    MDA_PTR offset;
    Away away;
    double size;
  };
  /* The NURB sphere's offset side and the NURB cylinder's are read off
  ** the evaluator once; the distances must hold at every point. */
  Pt mid;
  MDA_PTR sphere_off = OffsetSurf(sphere, 0.5), ncyl_off = OffsetSurf(ncyl, 0.5);
  ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, sphere_off, 0.5, 0.5, mid.data()), 0);
  const double Rs = std::hypot(mid[0], mid[1], mid[2]);
  EXPECT_TRUE(std::fabs(Rs - 2.5) < 1e-9 || std::fabs(Rs - 1.5) < 1e-9) << Rs;
  ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, ncyl_off, 0.5, 0.5, mid.data()), 0);
  const double Rc = std::hypot(mid[0], mid[1]);
  EXPECT_TRUE(std::fabs(Rc - 3.5) < 1e-9 || std::fabs(Rc - 2.5) < 1e-9) << Rc;
  const std::vector<Case> cases = {
      {"plane", OffsetSurf(plane, 0.7), off_plane(0.7), 10},
      {"offset of an offset plane", OffsetSurf(inner, 0.3), off_plane(0.7), 10},
      {"revolved segment", OffsetSurf(rev, 0.5), [](const Pt &p) { return FromCylinder(p, {0, 0, 0}, {0, 0, 1}, 1.5); }, 10},
      {"extruded circle, v_parm 3", OffsetSurf(ext, 0.5),
       [](const Pt &p) { return FromCylinder(p, {1, 1, 0}, {0, 0, 1}, 2.5) + (p[2] < -1e-12 || p[2] > 3 + 1e-12); }, 10},
      {"NURB cylinder", ncyl_off, [Rc](const Pt &p) { return FromCylinder(p, {0, 0, 0}, {0, 0, 1}, Rc); }, 10},
      {"NURB sphere, the pole included", sphere_off,
       [Rs](const Pt &p) { return std::fabs(std::hypot(p[0], p[1], p[2]) - Rs); }, 10},
      {"ruled between parallel segments", OffsetSurf(ruled, -0.25), [](const Pt &p) { return std::fabs(std::fabs(p[2]) - 0.25); }, 10},
  };
  for (const Case &c : cases)
    for (int direction : {0, 1})
      for (double fixed : {0.0, 0.3, 0.7}) {
        SCOPED_TRACE(c.what + ", direction " + std::to_string(direction) + " at " + std::to_string(fixed));
        Expect(c.offset, Sample(c.offset, direction, fixed), c.away, c.size, direction, tol);
      }
  /* Part of a line. */
  Expect(cases[2].offset, Sample(cases[2].offset, 0, 0.4, 0.2, 0.7), cases[2].away, 10, 0, tol, 0.2, 0.7);
  /* The extrusion's lines lie at heights of v x 3 in both families. */
  const Line ruling = Sample(cases[3].offset, 0, 0.25);
  EXPECT_NEAR(ruling.pts.back()[2], 3, 1e-12);
  const Line ring = Sample(cases[3].offset, 1, 0.5);
  for (const Pt &p : ring.pts) EXPECT_NEAR(p[2], 1.5, 1e-12);
}

/* An extrusion slanted against its curve's plane: the rulings' points are
** the offset surface's, at the whole distance from the base (W x T
** normalised), also where the tangent is not square to the extrusion. */
TEST_F(OffsetIso, SlantedExtrusionKeepsTheWholeDistance) {
  MDA_PTR ext = Ext(Arc(0, 0, 0, 2, 0, kPi), {1.5, 0.5, 1}, 2);
  MDA_PTR off = OffsetSurf(ext, 0.5);
  for (int direction : {0, 1})
    for (double fixed : {0.1, 0.5, 0.9}) {
      SCOPED_TRACE(std::to_string(direction) + " at " + std::to_string(fixed));
      const Line l = Sample(off, direction, fixed);
      ASSERT_EQ(l.status, 0);
      for (size_t i = 0; i < l.pts.size(); i++) {
        Pt base, p;
        ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, ext, l.uv[i][0], l.uv[i][1], base.data()), 0);
        ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, off, l.uv[i][0], l.uv[i][1], p.data()), 0);
        EXPECT_NEAR(Dist(l.pts[i], base), 0.5, 1e-9) << i;
        EXPECT_LE(Dist(l.pts[i], p), 1e-9) << i;
      }
    }
}

/* A spline surface's offset: every point at the distance from the
** surface along its normal, the patches joined. */
TEST_F(OffsetIso, SplineOffsetLinesFollowTheirPatches) {
  /* The plane z = 0.5 x + 0.25 y cut into 2 x 2 linear patches. */
  gdx_spline_surf *s = nullptr;
  ASSERT_EQ(gdx__NewSplineSurf(model, 1, 1, 2, 2, &s), 0);
  const double ub[3] = {0, 1, 3}, vb[3] = {0, 2, 3};
  std::copy(ub, ub + 3, s->ubrkpt);
  std::copy(vb, vb + 3, s->vbrkpt);
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) {
      gdx_point **p = s->poly_surf[i][j].patches;
      const double u0 = ub[i], v0 = vb[j];
      const double P0[3] = {u0, v0, 0.5 * u0 + 0.25 * v0}, Pu[3] = {1, 0, 0.5}, Pv[3] = {0, 1, 0.25};
      for (int c = 0; c < 3; c++) {
        p[0][0][c] = P0[c];
        p[0][1][c] = Pu[c];
        p[1][0][c] = Pv[c];
        p[1][1][c] = 0;
      }
    }
  MDA_PTR off = OffsetSurf(Stored(s), 1.0);
  const double n = std::sqrt(1 + 0.25 + 0.0625);
  const Away away = [n](const Pt &p) { return std::fabs((p[2] - 0.5 * p[0] - 0.25 * p[1]) / n - 1.0); };
  for (int direction : {0, 1})
    for (int method : {GDX_APPROX_TOLERANCE, GDX_APPROX_PNTS_PER_SEG}) {
      SCOPED_TRACE(direction);
      const Line l = Sample(off, direction, 0.4, 0, 1, method, method == GDX_APPROX_TOLERANCE ? 1e-3 : 0, 3);
      Expect(off, l, away, 10, direction, 1e-3);
      /* Two patches, the joint once. */
      if (method == GDX_APPROX_PNTS_PER_SEG) {
        EXPECT_EQ(l.pts.size(), 5u);
      }
    }
}

/* Circles of a revolved base: a full turn with 10 points per segment has
** 37 points, first and last the same; a tiny radius still has 4. */
TEST_F(OffsetIso, CircleCounts) {
  MDA_PTR rev = OffsetSurf(Rev(Polyline({{2, 0, 0}, {2, 0, 5}}), {0, 0, 0}, {0, 0, 1}, 0, 2 * kPi), 0.5);
  Line l = Sample(rev, 0, 0.5, 0, 1, GDX_APPROX_PNTS_PER_SEG, 0, 10);
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(l.pts.size(), 37u);
  EXPECT_EQ(l.pts.front(), l.pts.back());
  MDA_PTR thin = OffsetSurf(Rev(Polyline({{1e-6, 0, 0}, {1e-6, 0, 5}}), {0, 0, 0}, {0, 0, 1}, 0, 2 * kPi), -0.5e-6);
  l = Sample(thin, 0, 0.5);
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(l.pts.size(), 4u);
  /* Under method 2 the circle keeps within the tolerance: r = 1.5, 1e-3. */
  l = Sample(rev, 0, 0.5);
  double worst = 0;
  for (size_t i = 0; i + 1 < l.pts.size(); i++) {
    const Pt m = {(l.pts[i][0] + l.pts[i + 1][0]) / 2, (l.pts[i][1] + l.pts[i + 1][1]) / 2, 0};
    worst = std::max(worst, 1.5 - std::hypot(m[0], m[1]));
  }
  EXPECT_LE(worst, 1e-3);
  EXPECT_GT(worst, 0.5e-3);
}

TEST_F(OffsetIso, Refusals) {
  MDA_PTR cyl = Make<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *) {}, [](gdx_cylinder *c) {
    c->axis_vec[2] = c->ref_vec[0] = 1;
    c->radius = 1;
    c->top_parm = 1;
  });
  gdx_spline_surf *s = nullptr;
  ASSERT_EQ(gdx__NewSplineSurf(model, 1, 1, 1, 1, &s), 0);
  s->ubrkpt[1] = s->vbrkpt[1] = 1;
  s->poly_surf[0][0].patches[0][1][0] = s->poly_surf[0][0].patches[1][0][1] = 1;
  MDA_PTR spline = Stored(s);
  struct Row {
    std::string what;
    MDA_PTR offset;
    double fixed;
    MSG_ID status;
  };
  const std::vector<Row> rows = {
      {"a cylinder is no base here", OffsetSurf(cyl, 1), 0.5, GDX_ENTITYNOTSUPPORTED},
      {"a fixed value outside the patches", OffsetSurf(spline, 1), 1.5, GDX_PARMOUTOFRANGE},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    const Line l = Sample(r.offset, 0, r.fixed);
    EXPECT_EQ(l.status, r.status);
    EXPECT_TRUE(l.pts.empty());
  }
  EXPECT_EQ(Depth(), 0);
}

}  // namespace

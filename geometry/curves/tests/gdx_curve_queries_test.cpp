/*
** gdx_curve_queries_test.cpp -- curve degree, rationality, boxes and
** planes by kind, surface degrees, the sampled box, plane equations and
** rectangles on planes.
*/
#include <cfloat>

#include "curve_fixture.h"
#include "geometry/curves/gdx_curves.h"

namespace {

// Builds small curves and surfaces with known answers and compares what the query functions
// report. The helpers here add the kinds and frames that the base fixture's builders do not cover,
// and entities are nested by passing one builder's pointer to the next. The degree, rationality,
// plane and surface-degree tests walk tables with a label on each row, so a failure names its
// kind. The box and rectangle tests check worked coordinates instead, and one array carries a box
// from call to call where growth is tested.
class CurveQueryTest : public CurveTest {
 protected:
  // The status is checked with EXPECT because an ASSERT macro returns without a value and cannot
  // stand in a function that returns an array. The plane test reads elements 2, 6 and 10 of the
  // result as the direction the z axis is turned to.
  std::array<double, 12> Frame(double a, double b, double c, double x, double y, double z) {
    std::array<double, 12> m{};
    EXPECT_EQ(gdx_MatrixFromAngles(0, a, b, c, x, y, z, m.data()), 0);
    return m;
  }
  // Five poles of four values each, the last a weight of 1, so the curve is polynomial. The knot
  // count fits: 5 poles + degree 3 + 1 = 9. The interior knot at 1 gives two spans over the range
  // 0 to 2.
  MDA_PTR Cubic() {
    return Nurb(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                {0, 0, 0, 1, 1, 2, 1, 1, 2, -1, 2, 1, 3, 1, 0, 1, 4, 0, 1, 1});
  }
  /* An analytic surface with its frame along the axes. */
  template <typename R>
  MDA_PTR Analytic(DTF kind, const std::function<void(R *)> &fill = [](R *) {}) {
    // The frame is set before fill runs, so fill may overwrite it. With the default fill only the
    // frame is set here, which is enough for queries that depend on the kind alone, such as the
    // degree of a cone or a torus.
    return Make<R>(kind, [](R *) {}, [&](R *r) {
      r->axis_vec[2] = 1;
      r->ref_vec[0] = 1;
      fill(r);
    });
  }
  // A null surf gives an edge curve with no faces, and parm is then ignored; a null mod leaves the
  // queries only the face to work from. The degree test uses both forms.
  MDA_PTR EdgeCurve(MDA_PTR mod, MDA_PTR surf, MDA_PTR parm) {
    return Make<gdx_edge_curve>(
        GDX_EDGE_CURVE, [&](gdx_edge_curve *e) { e->num_faces = surf ? 1 : 0; },
        [&](gdx_edge_curve *e) {
          e->mod_curve = mod;
          if (surf) {
            e->faces[0].surf = surf;
            e->faces[0].parm = parm;
          }
        });
  }
  // Members keep the order given and run forwards. Their ends are not checked for meeting, so a
  // test that needs a joined curve must pass edges that join, while the degree test can do
  // without.
  MDA_PTR CompEdge(const std::vector<MDA_PTR> &edges) {
    return Make<gdx_comp_edge_curve>(
        GDX_COMP_EDGE_CURVE, [&](gdx_comp_edge_curve *c) { c->num_of_edge_curves = (int)edges.size(); },
        [&](gdx_comp_edge_curve *c) {
          for (size_t i = 0; i < edges.size(); i++) {
            c->surf_curves[i].sense = 1;
            c->surf_curves[i].edge_curve = edges[i];
          }
        });
  }
  // The planar flag and normal are written into the record after the polyline is made, and the
  // points are not checked against them. The caller must pass points that share one value of n .
  // p: for the tilted row (0,1,1), (2,0,2) and (1,3,-1) all have y + z = 2.
  MDA_PTR TiltedPolyline(const double n[3], double d, std::vector<std::array<double, 3>> pts) {
    const MDA_PTR p = Polyline(pts);
    Change<gdx_polyline>(p, [&](gdx_polyline *r) {
      r->planar = 1;
      for (int k = 0; k < 3; k++) r->plane_normal[k] = n[k];
    });
    (void)d;
    return p;
  }
};

TEST_F(CurveQueryTest, DegreesByKind) {
  const MDA_PTR cubic = Cubic(), arc = Arc(0, 0, 0, 1, 0, 1), line = Polyline({{0, 0, 0}, {1, 0, 0}});
  const MDA_PTR cyl = Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) { c->radius = 1; });
  const MDA_PTR ec_mod = EdgeCurve(cubic, MDA_NULL_PTR, MDA_NULL_PTR);
  const MDA_PTR ec_surf = EdgeCurve(MDA_NULL_PTR, cyl, line);
  // Composites report their highest member: a line of 1 and a cubic of 3 give 3. Offsets and trims
  // report their base's degree. The edge curve without a model curve has a parameter curve of
  // degree 1 on a cylinder of degrees 2 and 1, and the expected 2 comes from the surface.
  struct {
    const char *what;
    MDA_PTR curve;
    MSG_ID st;
    int degree;
  } cases[] = {
      {"cubic NURB", cubic, 0, 3},
      {"spline", Spline(5, {0, 1}, {std::vector<double>(18, 0.0)}), 0, 5},
      {"ellipse", Conic(2, {2, 1, 0, 0, 0}, 0, 1), 0, 2},
      {"parabola", Conic(1, {0, 0, 1, 0, 0}, 0, 1), 0, 2},
      {"arc", arc, 0, 2},
      {"polyline", line, 0, 1},
      {"composite of a line and a cubic", Comp({line, cubic}), 0, 3},
      {"offset of a cubic", Offset(cubic, {0, 0, 1}, 0.5, 0, 2), 0, 3},
      {"trim of an arc", Trim(arc, 1, 0, 0.5), 0, 2},
      {"edge curve with a model curve", ec_mod, 0, 3},
      {"edge curve without one: its surface", ec_surf, 0, 2},
      {"composite edge curve", CompEdge({ec_surf, ec_mod}), 0, 3},
      {"a surface", cyl, GDX_INVALIDENTITYTYPE, -1},
  };
  for (auto &c : cases) {
    // Starting at -1 lets the surface row prove that a refused entity leaves the output unwritten.
    int d = -1;
    EXPECT_EQ(gdx_GetCurveDegree(0, c.curve, &d), c.st) << c.what;
    EXPECT_EQ(d, c.degree) << c.what;
  }
}

TEST_F(CurveQueryTest, RationalByKind) {
  const MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}}), arc = Arc(0, 0, 0, 1, 0, 1);
  // A parabola is exactly a quadratic polynomial and needs no weights, while ellipses, hyperbolas
  // and arcs do. One rational member makes a composite rational, and offsets and trims follow
  // their base. A surface is refused here with GDX_ENTITYNOTCURVE, not with the
  // GDX_INVALIDENTITYTYPE of the degree query.
  struct {
    const char *what;
    MDA_PTR curve;
    MSG_ID st;
    int rational;
  } cases[] = {
      {"parabola", Conic(1, {0, 0, 1, 0, 0}, 0, 1), 0, 0},
      {"ellipse", Conic(2, {2, 1, 0, 0, 0}, 0, 1), 0, 1},
      {"hyperbola", Conic(3, {2, 1, 0, 0, 0}, 0, 1), 0, 1},
      {"arc", arc, 0, 1},
      {"rational NURB", Nurb(2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 0.7, 0.7, 0, 0.7, 0, 1, 0, 1}, true), 0, 1},
      {"polynomial NURB", Cubic(), 0, 0},
      {"spline", Spline(1, {0, 1}, {std::vector<double>(6, 0.0)}), 0, 0},
      {"polyline", line, 0, 0},
      {"composite holding an arc", Comp({line, arc}), 0, 1},
      {"composite of lines", Comp({line, line}), 0, 0},
      {"offset of an arc", Offset(arc, {0, 0, 1}, 0.1, 0, 1), 0, 1},
      {"trim of a line", Trim(line, 1, 0, 0.5), 0, 0},
      {"a surface", Analytic<gdx_plane>(GDX_PLANE), GDX_ENTITYNOTCURVE, -1},
  };
  for (auto &c : cases) {
    int r = -1;
    EXPECT_EQ(gdx_IsCurveRational(0, c.curve, &r), c.st) << c.what;
    EXPECT_EQ(r, c.rational) << c.what;
  }
}

TEST_F(CurveQueryTest, BoxesOfApproximations) {
  double box[6];
  const MDA_PTR poly = Polyline({{1, 5, -2}, {3, -1, 0}, {-4, 2, 7}});
  // The last number before the box is 0 to start a new box and 1 to grow the one passed in. A
  // polyline's extremes are its own vertices, so the comparison can be exact.
  ASSERT_EQ(gdx_GetCurveBox(GDX_APPROX_PNTS_PER_SEG, poly, 0.0, 2, 0, box), 0);
  const double want[6] = {-4, -1, -2, 3, 5, 7};
  for (int k = 0; k < 6; k++) EXPECT_EQ(box[k], want[k]) << k;

  /* A circle stood up in the x-z plane by its matrix, added to the box. */
  const auto m = Frame(kPi / 2, 0, 0, 10, 0, 0);
  // The quarter turn about x carries the circle's y into z, and the shift moves its centre to (10,
  // 0, 0). Radius 2 then gives x from 8 to 12 and z from -2 to 2 with y at 0, so growing the
  // polyline's box changes only its upper x, from 3 to 12.
  const MDA_PTR circle = Arc(0, 0, 0, 2, 0, 2 * kPi, m.data());
  ASSERT_EQ(gdx_GetCurveBox(GDX_APPROX_TOLERANCE, circle, 1e-7, 0, 1, box), 0);
  const double grown[6] = {-4, -1, -2, 12, 5, 7};
  for (int k = 0; k < 6; k++) EXPECT_NEAR(box[k], grown[k], 1e-6) << k;
  ASSERT_EQ(gdx_GetCurveBox(GDX_APPROX_TOLERANCE, circle, 1e-7, 0, 0, box), 0);
  const double alone[6] = {8, 0, -2, 12, 0, 2};
  for (int k = 0; k < 6; k++) EXPECT_NEAR(box[k], alone[k], 1e-6) << k;

  /* A composite edge curve: model curves, or the parameter-space curves. */
  const MDA_PTR cyl = Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) { c->radius = 1; });
  const MDA_PTR e1 = EdgeCurve(Polyline({{0, 0, 0}, {1, 2, 3}}), cyl, Polyline({{0, 0, 0}, {0.5, 0.25, 0}}));
  const MDA_PTR e2 = EdgeCurve(Polyline({{1, 2, 3}, {-1, 4, 0}}), cyl, Polyline({{0.5, 0.25, 0}, {0.2, 0.9, 0}}));
  const MDA_PTR cec = CompEdge({e1, e2});
  ASSERT_EQ(gdx_GetCurveBox(GDX_APPROX_PNTS_PER_SEG, cec, 0.0, 2, 0, box), 0);
  const double model[6] = {-1, 0, 0, 1, 4, 3};
  for (int k = 0; k < 6; k++) EXPECT_EQ(box[k], model[k]) << k;
  // With the extra flag the same entity is boxed from the curves on its faces, so the first two
  // coordinates are surface parameters: u reaches 0.5, v reaches 0.9 and the third stays 0.
  ASSERT_EQ(gdx_GetCurveBox(GDX_APPROX_PNTS_PER_SEG | GDX_BOX_PARM_CURVES, cec, 0.0, 2, 0, box), 0);
  const double parm[6] = {0, 0, 0, 0.5, 0.9, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(box[k], parm[k]) << k;
  // The approximation workspaces hang on a global stack; one left behind by a box call would show
  // here.
  EXPECT_EQ(gdx__approx_top, nullptr) << "every workspace popped";
}

TEST_F(CurveQueryTest, PlanesByKind) {
  const double tol = COPLANAR_TOL;
  const auto tilt = Frame(0.5, -0.3, 0.9, 1, 2, 3);
  // The half turn takes the arc's height 1.5 to -1.5 and the shift brings it to 4 - 1.5 = 2.5. The
  // turned normal points down, yet the row expects an upward one.
  const auto flip = Frame(kPi, 0, 0, 0, 0, 4); /* the arc's plane upside down */
  const double n[3] = {0, std::sqrt(0.5), std::sqrt(0.5)}, up[3] = {0, 0, 1};
  /* Planar curves: every point p satisfies normal . p = d. */
  const MDA_PTR tilted_arc = Arc(1, -1, 0.5, 2, 0, 2, tilt.data());
  struct {
    const char *what;
    MDA_PTR curve;
    int planar, xy;
  } planar[] = {
      {"arc", Arc(1, 1, 2.5, 1, 0, 3), 1, 1},
      {"arc with a matrix", tilted_arc, 1, 0},
      {"arc turned over by its matrix", Arc(0, 0, 1.5, 1, 0, 3, flip.data()), 1, 1},
      {"ellipse with a matrix", Conic(2, {2, 1, 0, 0, -0.5}, 0, 3, 0.2, tilt.data()), 1, 0},
      {"tilted polyline", TiltedPolyline(n, 0, {{0, 1, 1}, {2, 0, 2}, {1, 3, -1}}), 1, 0},
      {"polyline in z = 2", TiltedPolyline(up, 2, {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}}), 1, 1},
      {"tilted NURB", Nurb(2, {0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 2, 0, 2, 1, 1, 3, -1, 1}), 1, 0},
      {"spline in z = -1", Spline(2, {0, 1}, {{0, 1, 1, 0, 2, -1, -1, 0, 0}}), 1, 1},
      /* Its first member straight: the plane is not taken from the first
      ** three (collinear) points alone. */
      {"composite on the tilted plane",
       Comp({Polyline({{0, 1, 1}, {2, 0, 2}}), Polyline({{2, 0, 2}, {1, 3, -1}})}), 1, 0},
      {"composite in z = 3", Comp({Arc(0, 0, 3, 1, 0, 2), Polyline({{std::cos(2), std::sin(2), 3}, {0, 0, 3}})}),
       1, 1},
      {"trim of a tilted arc: its base's plane", Trim(tilted_arc, 1, 0, 1), 1, 0},
      {"offset of a tilted arc", Offset(tilted_arc, {tilt[2], tilt[6], tilt[10]}, 0.1, 0, 2), 1, 0},
  };
  for (auto &c : planar) {
    int p = -1, xy = -1;
    // NAN makes a distance that was never written fail the comparisons below, since EXPECT_NEAR
    // does not accept it.
    double d = NAN, nv[3];
    ASSERT_EQ(gdx_GetCurvePlane(0, c.curve, tol, &p, &xy, &d, nv), 0) << c.what;
    EXPECT_EQ(xy, c.xy) << c.what;
    EXPECT_EQ(p, c.planar) << c.what;
    EXPECT_NEAR(std::hypot(nv[0], nv[1], nv[2]), 1.0, 1e-12) << c.what;
    // A plane parallel to x-y must be reported with its normal exactly along +z, whichever way the
    // curve's own frame points; the sign of d depends on this.
    if (xy) {
      EXPECT_EQ(nv[2], 1.0) << c.what;
    }
    // Normal and distance are tested against points of the curve, so the table needs no expected
    // d, and a normal of either sign passes as long as d agrees with it.
    for (double s : {0.0, 0.3, 0.8, 1.0}) {
      const Derivs at = Eval(c.curve, s, 0, GDX_PARM_NORMALISED);
      EXPECT_NEAR(nv[0] * at[0][0] + nv[1] * at[0][1] + nv[2] * at[0][2], d, 1e-9) << c.what << " at " << s;
    }
  }
  /* Curves in no plane, and a kind that is no curve. */
  const MDA_PTR twisted = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1});
  // The cubic's four poles do not share a plane. In the composite each member is flat by itself,
  // but the second leaves each plane that holds both the first and its own points. Being in no
  // plane is an answer, not an error: the status stays 0.
  for (MDA_PTR c : {twisted, Comp({Polyline({{0, 0, 0}, {1, 0, 0}}), Polyline({{1, 0, 0}, {1, 1, 1}, {0, 2, -1}})})}) {
    int p = -1, xy = -1;
    double d = NAN, nv[3];
    ASSERT_EQ(gdx_GetCurvePlane(0, c, tol, &p, &xy, &d, nv), 0);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(xy, 0);
  }
  int p, xy;
  double d, nv[3];
  EXPECT_EQ(gdx_GetCurvePlane(0, Analytic<gdx_plane>(GDX_PLANE), tol, &p, &xy, &d, nv), GDX_ENTITYNOTCURVE);
}

TEST_F(CurveQueryTest, SurfaceDegreesByKind) {
  const MDA_PTR cubic = Cubic(), arc = Arc(0, 0, 0, 1, 0, 1), line = Polyline({{0, 0, 0}, {1, 0, 0}});
  const MDA_PTR sphere = Analytic<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *s) { s->radius = 1; });
  const MDA_PTR cyl = Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) { c->radius = 1; });
  // A ruled surface takes the higher degree of its two curves in u, here 2 from the arc, and 1
  // along its straight rulings. A revolved one has its generator's degree in u and 2 around the
  // axis; an extruded one is straight in v. Offset and trimmed surfaces report their base's
  // degrees.
  struct {
    const char *what;
    MDA_PTR surface;
    MSG_ID st;
    int du, dv;
  } cases[] = {
      {"NURB surface", Make<gdx_nurb_surf>(GDX_NURB_SURF, [](gdx_nurb_surf *) {}, [](gdx_nurb_surf *s) {
         // Only the degrees are filled in, as the answer comes straight from these fields; u and v
         // differ so that a swap would show.
         s->u_degree = 3;
         s->v_degree = 2;
       }), 0, 3, 2},
      {"spline surface", Make<gdx_spline_surf>(GDX_SPLINE_SURF, [](gdx_spline_surf *) {}, [](gdx_spline_surf *s) {
         s->u_degree = 1;
         s->v_degree = 5;
       }), 0, 1, 5},
      {"ruled", Make<gdx_ruled_surf>(GDX_RULED_SURF, [](gdx_ruled_surf *) {}, [&](gdx_ruled_surf *r) {
         r->first_curve = line;
         r->second_curve = arc;
       }), 0, 2, 1},
      {"revolved", Make<gdx_rev_surf>(GDX_REV_SURF, [](gdx_rev_surf *) {}, [&](gdx_rev_surf *r) { r->gen_curve = cubic; }),
       0, 3, 2},
      {"extruded", Make<gdx_ext_surf>(GDX_EXT_SURF, [](gdx_ext_surf *) {}, [&](gdx_ext_surf *r) { r->gen_curve = line; }),
       0, 1, 1},
      {"plane", Analytic<gdx_plane>(GDX_PLANE), 0, 1, 1},
      {"cylinder", cyl, 0, 2, 1},
      {"cone", Analytic<gdx_cone>(GDX_CONE), 0, 2, 1},
      {"sphere", sphere, 0, 2, 2},
      {"torus", Analytic<gdx_torus>(GDX_TORUS), 0, 2, 2},
      {"offset of a cylinder", Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {},
                                                    [&](gdx_offset_surf *o) { o->surface = cyl; }),
       0, 2, 1},
      {"trimmed sphere", Make<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {},
                                                  [&](gdx_rect_trim_surf *r) { r->surface = sphere; }),
       0, 2, 2},
      {"a curve", line, GDX_ENTITYNOTSURFACE, -1, -1},
  };
  for (auto &c : cases) {
    int du = -1, dv = -1;
    EXPECT_EQ(gdx_GetSurfaceDegree(0, c.surface, &du, &dv), c.st) << c.what;
    EXPECT_EQ(du, c.du) << c.what;
    EXPECT_EQ(dv, c.dv) << c.what;
  }
}

TEST_F(CurveQueryTest, SampledBoxTellsAPointFromACurve) {
  const MDA_PTR circle = Arc(0, 0, 0, 1, 0, 2 * kPi);
  // Three equal poles make the whole curve one point. The full circle is the counterpart: its ends
  // coincide as well, but its box is 2 wide, so comparing end points would not tell the two apart.
  // gdx_ExtractSubIsoCurve relies on this flag to keep a collapsed iso-curve uncut.
  const MDA_PTR collapsed = Nurb(2, {0, 0, 0, 1, 1, 1}, {1, 2, 3, 1, 1, 2, 3, 1, 1, 2, 3, 1});
  int degenerate = -1;
  ASSERT_EQ(gdx__SampleCurveBox(0, circle, 1e-6, &degenerate), 0);
  EXPECT_EQ(degenerate, 0);
  ASSERT_EQ(gdx__SampleCurveBox(0, collapsed, 1e-6, &degenerate), 0);
  EXPECT_EQ(degenerate, 1);
}

TEST_F(CurveQueryTest, PlaneEquationsAndRectangles) {
  gdx_plane plane{};
  plane.center[0] = 1;
  plane.center[1] = 2;
  plane.center[2] = 3;
  // The equation must hold the unit normal, so d is 1 * 3 = 3; the raw axis would give 6.
  plane.axis_vec[2] = 2; /* not of unit length */
  double eq[4];
  ASSERT_EQ(gdx__GetPlaneEquation(&plane, eq), 0);
  EXPECT_EQ(eq[0], 0);
  EXPECT_EQ(eq[2], 1);
  EXPECT_EQ(eq[3], 3);

  /* Normal along z: the box's diagonal grown by a tenth at both ends. */
  const double box[6] = {0, 0, 0, 2, 1, 5};
  double rect[4][3];
  // The diagonal from (0,0) to (2,1) grows to run from (-0.2,-0.1) to (2.2,1.1), which are corners
  // 0 and 2. Corners 1 and 3 lie on the perpendicular through the centre (1, 0.5) at the same half
  // length, making a square: (1, 0.5) + (0.6, -1.2) = (1.6, -0.7).
  ASSERT_EQ(gdx__BoxToPlaneRect((const double[4]){0, 0, 1, 1}, box, rect), 0);
  const double want[4][3] = {{-0.2, -0.1, 1}, {1.6, -0.7, 1}, {2.2, 1.1, 1}, {0.4, 1.7, 1}};
  for (int i = 0; i < 4; i++) EXPECT_VEC_NEAR(rect[i], want[i], 1e-12, "axis plane corner " + std::to_string(i));

  /* A tilted plane: a rectangle on it around every projected corner. */
  const double n[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
  const double tilted[4] = {n[0], n[1], n[2], 0.5};
  ASSERT_EQ(gdx__BoxToPlaneRect(tilted, box, rect), 0);
  double e[3], f[3];
  for (int k = 0; k < 3; k++) {
    // Corners 1 and 3 are the neighbours of corner 0, so e and f are the two sides that meet
    // there.
    e[k] = rect[1][k] - rect[0][k];
    f[k] = rect[3][k] - rect[0][k];
  }
  EXPECT_NEAR(e[0] * f[0] + e[1] * f[1] + e[2] * f[2], 0.0, 1e-12) << "right angle";
  for (int i = 0; i < 4; i++) EXPECT_NEAR(n[0] * rect[i][0] + n[1] * rect[i][1] + n[2] * rect[i][2], 0.5, 1e-12);
  const double le = std::hypot(e[0], e[1], e[2]), lf = std::hypot(f[0], f[1], f[2]);
  // Three bits of c pick the lower or upper bound per axis; c = 5 gives (2, 0, 5).
  for (int c = 0; c < 8; c++) {
    const double p[3] = {(c & 1) ? box[3] : box[0], (c & 2) ? box[4] : box[1], (c & 4) ? box[5] : box[2]};
    double q[3];
    for (int k = 0; k < 3; k++) q[k] = p[k] - rect[0][k];
    // The box corner needs no projection first: e and f lie in the plane, so the dot products drop
    // the part of q along the normal. What is left is the distance along each side, which must
    // fall between 0 and its length.
    const double a = (q[0] * e[0] + q[1] * e[1] + q[2] * e[2]) / le, b = (q[0] * f[0] + q[1] * f[1] + q[2] * f[2]) / lf;
    EXPECT_TRUE(a >= 0 && a <= le && b >= 0 && b <= lf) << "corner " << c;
  }
}

}  // namespace

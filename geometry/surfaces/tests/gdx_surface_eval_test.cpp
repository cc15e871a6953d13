/*
** gdx_surface_eval_test.cpp -- points and partial derivatives of every
** surface kind: closed forms of the analytic kinds, every table entry
** against central differences, NURB and spline forms of one surface,
** trimmed surfaces of every sense pair, offsets at collapsed edges,
** closure, and the faults of damaged records.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"

namespace {

using Table = std::vector<std::array<double, 3>>;

// The builders give most analytic surfaces a centre off the origin, so a missing translation is
// noticed. The static helpers check the status of each call themselves, and Derivs and Point fill
// their results with NaN first, so an entry that was not written cannot pass for a value.
class SurfEval : public NurbTest {
 protected:
  /* An unstored record handed to the entity database. */
  MDA_PTR Store(void *rec) {
    // Removed from owned before the database takes the record, which would otherwise have two
    // owners.
    owned.erase(std::remove(owned.begin(), owned.end(), rec), owned.end());
    MDA_PTR p = 0;
    EXPECT_EQ(mda_CreatePointer(0, rec, &p), 0);
    return p;
  }
  // The placement is written first and fill adds the kind's own fields.
  template <typename R>
  MDA_PTR Analytic(DTF kind, Pt c, Pt axis, Pt ref, std::function<void(R *)> fill) {
    return Make<R>(kind, [](R *) {}, [&](R *r) {
      for (int i = 0; i < 3; i++) {
        r->center[i] = c[i];
        r->axis_vec[i] = axis[i];
        r->ref_vec[i] = ref[i];
      }
      fill(r);
    });
  }
  // The base circle lies at z = 3 and v counts upwards from there. A negative h makes the cylinder
  // unbounded in v, and h = 0 leaves the single value v = 0.
  MDA_PTR Cylinder(double r, double h) {
    return Analytic<gdx_cylinder>(GDX_CYLINDER, {1, 2, 3}, {0, 0, 1}, {1, 0, 0}, [=](gdx_cylinder *s) {
      s->radius = r;
      s->top_parm = h;
    });
  }
  // The axis is y and the reference z, so a formula that takes z for the axis fails. The radius at
  // height v is r + v tan(a).
  MDA_PTR Cone(double r, double a, double h) {
    return Analytic<gdx_cone>(GDX_CONE, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, [=](gdx_cone *s) {
      s->radius = r;
      s->angle = a;
      s->top_parm = h;
    });
  }
  // The poles lie at (1, -1, 2 - r) for v = -pi/2 and (1, -1, 2 + r) for v = pi/2.
  MDA_PTR Sphere(double r) {
    return Analytic<gdx_sphere>(GDX_SPHERE, {1, -1, 2}, {0, 0, 1}, {1, 0, 0},
                                [=](gdx_sphere *s) { s->radius = r; });
  }
  MDA_PTR Torus(double R, double r) {
    return Analytic<gdx_torus>(GDX_TORUS, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, [=](gdx_torus *s) {
      s->maj_radius = R;
      s->min_radius = r;
    });
  }
  // u runs along x from 1 to 4 and v along y from 1 to 3, both at z = 1.
  MDA_PTR Plane() {
    return Analytic<gdx_plane>(GDX_PLANE, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}, [](gdx_plane *s) {
      s->u_parm = 3;
      s->v_parm = 2;
    });
  }
  // d goes along the base's normal and may be negative, which puts the offset on the other side.
  MDA_PTR Offset(MDA_PTR base, double d) {
    return Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {}, [=](gdx_offset_surf *s) {
      s->off_distance = d;
      s->surface = base;
    });
  }
  // Both senses come first, then the ends of u and of v. For a sense of 0 the caller has to pass
  // the larger end first; nothing is swapped here.
  MDA_PTR Trimmed(MDA_PTR base, int us, int vs, double u0, double u1, double v0, double v1) {
    return Make<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {},
                                    [=](gdx_rect_trim_surf *s) {
                                      s->u_sense = (char)us;
                                      s->v_sense = (char)vs;
                                      s->u0 = u0;
                                      s->u1 = u1;
                                      s->v0 = v0;
                                      s->v1 = v1;
                                      s->surface = base;
                                    });
  }
  // Five points and degree 3 need 5 + 3 + 1 = 9 knots, with one inner knot at 0.4 and a range of 0
  // to 1.5. Adding i to x spreads the points along x, and z stays within 0.6 of the value given,
  // so rails made at 0 and 3 do not meet.
  MDA_PTR CubicRail(std::mt19937 &g, double z) {
    std::uniform_real_distribution<double> x(-2, 2);
    std::vector<double> ctrl;
    for (int i = 0; i < 5; i++) ctrl.insert(ctrl.end(), {x(g) + i, x(g), z + 0.3 * x(g), 1});
    return Nurb(3, {0, 0, 0, 0, 0.4, 1.5, 1.5, 1.5, 1.5}, ctrl);
  }

 public:
  // The table is always full size whatever the order n, so that tests can also look at entries
  // beyond n and find them still NaN.
  static Table Derivs(MDA_PTR s, double u, double v, int n, int flags = 0) {
    Table t(GDX_SD_ROWS * GDX_SD_COLS, {NAN, NAN, NAN});
    MSG_ID st = gdx_EvalSurfaceDerivs(flags, s, u, v, n, (gdx_point *)t.data());
    EXPECT_EQ(st, 0) << "at " << u << ", " << v << " n " << n;
    return t;
  }
  static Pt Point(MDA_PTR s, double u, double v, int flags = 0) {
    double p[3] = {NAN, NAN, NAN};
    EXPECT_EQ(gdx_EvalSurfacePnt(flags, s, u, v, p), 0) << "at " << u << ", " << v;
    return {p[0], p[1], p[2]};
  }
  // Returns u's two ends and then v's.
  static std::array<double, 4> Range(MDA_PTR s) {
    double r[4] = {0, 0, 0, 0};
    EXPECT_EQ(gdx_GetSurfaceParmRange(0, s, r), 0);
    return {r[0], r[1], r[2], r[3]};
  }
  /* Every entry up to order K agrees with the central differences of
  ** the entries one order lower, and the point with gdx_EvalSurfacePnt. */
  static void CheckAgainstDifferences(const std::string &what, MDA_PTR s, double u, double v, int K,
                                      double h = 1e-5) {
    // The point has to lie at least h inside the range, and not so near a knot that a derivative
    // jumps between the two sides of the difference.
    Table T = Derivs(s, u, v, K);
    Pt p = Point(s, u, v);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(T[0][c], p[c], 1e-12 * (1 + std::fabs(p[c]))) << what;
    // Four neighbours, each one order lower than T: differencing them once gives entries up to
    // order K.
    Table up = Derivs(s, u + h, v, K - 1), um = Derivs(s, u - h, v, K - 1);
    Table vp = Derivs(s, u, v + h, K - 1), vm = Derivs(s, u, v - h, K - 1);
    // The tolerance is relative to the largest entry of the table and does not fall below 2e-6 for
    // small ones.
    double scale = 1;
    for (int b = 0; b <= K; b++)
      for (int a = 0; a + b <= K; a++)
        for (int c = 0; c < 3; c++) scale = std::max(scale, std::fabs(T[GDX_SD(a, b)][c]));
    // From (a, b) the u difference checks (a + 1, b) and the v difference (a, b + 1). A mixed
    // entry is thus reached twice: (1, 1) once from (0, 1) and once from (1, 0).
    for (int b = 0; b < K; b++)
      for (int a = 0; a + b < K; a++)
        for (int c = 0; c < 3; c++) {
          // With h = 1e-5 the error of a central difference is of the order of h squared, 1e-10
          // times a higher derivative, well below the 2e-6 allowed.
          const double du = (up[GDX_SD(a, b)][c] - um[GDX_SD(a, b)][c]) / (2 * h);
          const double dv = (vp[GDX_SD(a, b)][c] - vm[GDX_SD(a, b)][c]) / (2 * h);
          EXPECT_NEAR(T[GDX_SD(a + 1, b)][c], du, 2e-6 * scale)
              << what << " d(" << a + 1 << "," << b << ") at " << u << "," << v;
          EXPECT_NEAR(T[GDX_SD(a, b + 1)][c], dv, 2e-6 * scale)
              << what << " d(" << a << "," << b + 1 << ") at " << u << "," << v;
        }
  }
};

// The expected points are written out from centre, axis and radii independently of the evaluator.
// After them come the limits of the parameters and the extent of the derivative table.
TEST_F(SurfEval, AnalyticKindsMatchTheirClosedForms) {
  MDA_PTR cyl = Cylinder(2, 5), cone = Cone(1, 0.3, 4), sph = Sphere(3), tor = Torus(5, 1);
  // Both 0 and 2 pi are taken, so the two sides of the seam are checked.
  for (double u : {0.0, 0.7, 2.5, 2 * kPi})
    for (double t : {0.0, 0.4, 1.0}) {
      Pt p = Point(cyl, u, 5 * t);
      EXPECT_LT(Dist(p, {1 + 2 * std::cos(u), 2 + 2 * std::sin(u), 3 + 5 * t}), 1e-14);
      /* Normalised parameters reach the same points. */
      EXPECT_LT(Dist(Point(cyl, u / (2 * kPi), t, GDX_PARM_NORMALISED), p), 1e-14);
      /* Cone about y, reference z, Y = y x z = x. */
      const double R = 1 + 4 * t * std::tan(0.3);
      EXPECT_LT(Dist(Point(cone, u, 4 * t), {R * std::sin(u), 4 * t, R * std::cos(u)}), 1e-14);
      // Runs from the south pole at t = 0 to the north pole at t = 1.
      const double v = -kPi / 2 + kPi * t;
      EXPECT_LT(Dist(Point(sph, u, v),
                     {1 + 3 * std::cos(v) * std::cos(u), -1 + 3 * std::cos(v) * std::sin(u), 2 + 3 * std::sin(v)}),
                1e-14);
      // On a torus u goes round the tube and v round the axis. v turns the opposite way to a
      // cylinder's u, hence the minus sign in y: at (0, pi/2) the point is at y = 1 - 6 = -5.
      const double w = 2 * kPi * t;
      EXPECT_LT(Dist(Point(tor, u, w), {(5 + std::cos(u)) * std::cos(w), 1 - (5 + std::cos(u)) * std::sin(w),
                                        std::sin(u)}),
                1e-14);
    }
  /* The pole of a sphere for every u; the torus at (0, pi/2). */
  for (double s : {0.0, 0.3, 1.0}) EXPECT_LT(Dist(Point(sph, s, 0, GDX_PARM_NORMALISED), {1, -1, -1}), 1e-14);
  EXPECT_LT(Dist(Point(tor, 0, kPi / 2), {0, 1 - 6, 0}), 1e-14);
  /* Ranges: an unbounded cylinder takes any v, a flat one only 0. */
  MDA_PTR open = Cylinder(1, -1), flat = Cylinder(1, 0);
  // The point itself is not looked at: Point already expects the status 0.
  Point(open, 1, -1e6);
  double p[3];
  // A normalised v is a fraction of the range, and an infinite range has no fractions.
  EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, open, 0.5, 0.5, p), GDX_UNBOUNDEDCYLINDER);
  EXPECT_EQ(gdx_EvalSurfacePnt(0, flat, 1, 1e-9, p), 0);
  // The allowance for rounding at the end of the range lies between 1e-9 and 1e-7.
  EXPECT_EQ(gdx_EvalSurfacePnt(0, flat, 1, 1e-7, p), GDX_PARMOUTOFRANGE);
  // A u of 7 is past 2 pi and is refused, not wrapped round the seam.
  EXPECT_EQ(gdx_EvalSurfacePnt(0, cyl, 7, 1, p), GDX_PARMOUTOFRANGE);
  // Comparisons with NaN are false, so a range test has to be written in a way that does not let
  // it slip through.
  EXPECT_EQ(gdx_EvalSurfacePnt(0, cyl, NAN, 1, p), GDX_PARMOUTOFRANGE);
  /* The cylinder's table as its closed form says, zero above order 3. */
  Table T = Derivs(cyl, 1, 1, 6);
  // The third derivative of sine and cosine is the negative of the first, so Suuu = -Su.
  EXPECT_LT(Dist({T[GDX_SD(3, 0)][0], T[GDX_SD(3, 0)][1], T[GDX_SD(3, 0)][2]},
                 {-T[GDX_SD(1, 0)][0], -T[GDX_SD(1, 0)][1], -T[GDX_SD(1, 0)][2]}),
            1e-15);
  // Order 6 was asked for, so orders 4 to 6 are written, as exact zeros. A zero there means that
  // the kind's table ends at order 3, not that the circle's own derivative vanishes.
  for (int b = 0; b <= 6; b++)
    for (int a = 0; a + b <= 6; a++)
      if (a + b > 3) {
        for (int c = 0; c < 3; c++) EXPECT_EQ(T[GDX_SD(a, b)][c], 0.0);
      }
  /* Entries above the order asked for are left alone. */
  EXPECT_TRUE(std::isnan(T[GDX_SD(7, 0)][0]));
  // Both entries have total order 7, one more than asked for, and keep the NaN from Derivs.
  EXPECT_TRUE(std::isnan(T[GDX_SD(4, 3)][0]));
}

// Differences need no closed form, so kinds whose derivatives are hard to write down, such as
// rational surfaces and offsets, go through the same check as the plane.
TEST_F(SurfEval, EveryKindAgreesWithDifferences) {
  std::mt19937 g(25);
  MDA_PTR bicubic = Store(RandomSurf(g, 3, 3, 6, 5, true, false));
  MDA_PTR rational = Store(RandomSurf(g, 2, 3, 5, 6, true, true));
  MDA_PTR spline = Store(RandomSplineSurf(g, 3, 2, {0, 0.5, 1.5}, {-1, 0, 2}));
  MDA_PTR a = CubicRail(g, 0), b = CubicRail(g, 3);
  MDA_PTR arc = Arc(0, 0, 0, 2, 0.3, 2.8);
  // Sends (x, y, z) to (x + 3, -z, y). The arc of radius 1 ends up in the plane y = 0 with x
  // between about 3.36 and 4, so turning it about z does not touch the axis.
  const double m[12] = {1, 0, 0, 3, 0, 0, -1, 0, 0, 1, 0, 0};
  MDA_PTR arc_xz = Arc(0, 0, 0, 1, -1.2, 1.2, m); /* in the x-z plane, off the z axis */
  struct Case {
    std::string what;
    MDA_PTR s;
    // Parameters are in the surface's own range. The bounded extrusion takes u between 0 and 1,
    // the unbounded one takes the curve's own parameter and any v, even -7.
    double u, v;
    // Offsets stop at order 2: the normal already contains first derivatives, so order 2 of the
    // offset needs order 3 of its base.
    int K;
  } cases[] = {
      {"plane", Plane(), 1.2, 0.7, 3},
      {"cylinder", Cylinder(2, 5), 1.1, 2, 3},
      {"cone", Cone(1, 0.3, 4), 4, 1.5, 3},
      {"sphere", Sphere(3), 2.2, 0.4, 3},
      {"torus", Torus(5, 1.5), 0.9, 4.1, 3},
      {"bicubic NURB", bicubic, 0.37, 0.61, 3},
      {"rational NURB", rational, 0.52, 0.23, 3},
      {"spline", spline, 0.8, 1.1, 3},
      {"ruled", Ruled(a, b, 0), 0.3, 0.6, 3},
      {"ruled, first rail backwards", Ruled(a, b, 1), 0.7, 0.2, 3},
      {"revolved arc", Rev(arc_xz, {0, 0, 0}, {0, 0, 2}, 0.5, 4), 0.4, 1.9, 3},
      {"revolved NURB", Rev(a, {1, 1, 0}, {1, 1, 1}, 0, 2 * kPi), 0.8, 5.5, 3},
      {"extruded, bounded", Ext(arc, {0.3, 0.2, 2}, 4), 0.45, 1.3, 3},
      {"extruded, unbounded", Ext(a, {0, 1, 1}, 0), 0.9, -7, 3},
      {"offset sphere", Offset(Sphere(3), 0.5), 1.2, 0.3, 2},
      {"offset NURB", Offset(bicubic, -0.4), 0.3, 0.55, 2},
      {"offset torus", Offset(Torus(5, 1.5), 0.25), 2, 1, 2},
      {"offset revolved", Offset(Rev(arc_xz, {0, 0, 0}, {0, 0, 1}, 0, 3), 0.2), 0.3, 1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CheckAgainstDifferences(c.what, c.s, c.u, c.v, c.K);
  }
}

// A rational quadratic gives a circle exactly, so the distance from the axis must be right between
// the control points too. Weights dropped or divided out wrongly would show as a wrong radius.
TEST_F(SurfEval, RationalQuarterCylinderLiesOnTheCylinder) {
  /* Quarter circle of radius 3 in u (rational quadratic), a line in v. */
  const double h = std::sqrt(0.5), r = 3;
  std::vector<double> ctrl;
  // Control points are stored with x, y and z already multiplied by the weight. The u direction
  // varies fastest: three points at z = 0, then three at z = 4.
  for (double z : {0.0, 4.0})
    for (auto [x, y, w] : {std::array<double, 3>{r, 0, 1}, {r, r, h}, {0, r, 1}})
      ctrl.insert(ctrl.end(), {w * x, w * y, w * z, w});
  MDA_PTR s = Store(Surf(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, ctrl, true));
  for (double u = 0; u <= 1; u += 0.05)
    for (double v : {0.0, 0.3, 1.0}) {
      Table T = Derivs(s, u, v, 2);
      EXPECT_NEAR(std::hypot(T[0][0], T[0][1]), r, 1e-12 * r);
      // The weights do not vary with v, so z is linear in v and reaches 4 at v = 1.
      EXPECT_NEAR(T[0][2], 4 * v, 1e-12);
      /* Su is tangent to the circle, Suu's radial part is the curvature. */
      EXPECT_NEAR(T[1][0] * T[0][0] + T[1][1] * T[0][1], 0, 1e-12 * r * r);
    }
}

TEST_F(SurfEval, SplineSurfaceEqualsItsNurbForm) {
  /* A spline surface made from a bicubic NURB surface (so continuous
  ** across its breakpoints), and the NURB form made back from it. */
  std::mt19937 g(3);
  gdx_nurb_surf *orig = RandomSurf(g, 3, 2, 7, 5, true, false);
  void *out = nullptr;
  ASSERT_EQ(gdx__NurbSurfToSplineSurf(0, model, orig, 0, &out), 0);
  // sp has to be saved here, because the next conversion writes its result into out as well.
  gdx_spline_surf *sp = (gdx_spline_surf *)out;
  ASSERT_EQ(gdx__SplineSurfToNurbSurf(0, model, sp, 0, &out), 0);
  // The records are stored after both conversions, which work on the raw records.
  MDA_PTR nurb = Store(out), spline = Store(sp), first = Store(orig);
  // One range serves all three surfaces, so the conversions have to keep the knot values and not
  // rescale them.
  const auto r = Range(spline);
  for (double s : {0.0, 0.13, 0.5, 0.77, 1.0})
    for (double t : {0.0, 0.31, 0.9, 1.0}) {
      const double u = r[0] + s * (r[1] - r[0]), v = r[2] + t * (r[3] - r[2]);
      Table A = Derivs(spline, u, v, 3), B = Derivs(nurb, u, v, 3), C = Derivs(first, u, v, 3);
      // Errors are measured against the largest derivative, as the high orders can be far larger
      // than the points.
      double size = 1;
      for (int b = 0; b <= 3; b++)
        for (int a = 0; a + b <= 3; a++)
          for (int c = 0; c < 3; c++) size = std::max(size, std::fabs(A[GDX_SD(a, b)][c]));
      for (int b = 0; b <= 3; b++)
        for (int a = 0; a + b <= 3; a++)
          for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(A[GDX_SD(a, b)][c], B[GDX_SD(a, b)][c], 1e-12 * size) << a << "," << b;
            // Against the original just the orders below the degree, 3 in u and 2 in v, are
            // compared. The derivative of full degree is constant on each piece and may jump at a
            // breakpoint, where the two forms could take different sides.
            if (a < 3 && b < 2) {
              EXPECT_NEAR(A[GDX_SD(a, b)][c], C[GDX_SD(a, b)][c], 1e-12 * size) << a << "," << b;
            }
          }
    }
}

// A trimmed surface has to agree with its base at the matching parameters, apart from the signs
// that a reversed direction brings.
TEST_F(SurfEval, TrimmedSurfacesOfEverySensePair) {
  std::mt19937 g(9);
  MDA_PTR base = Store(RandomSurf(g, 3, 2, 6, 5, true, false));
  const auto r = Range(base);
  const double u0 = r[0] + 0.2 * (r[1] - r[0]), u1 = r[0] + 0.7 * (r[1] - r[0]);
  const double v0 = r[2] + 0.1 * (r[3] - r[2]), v1 = r[2] + 0.9 * (r[3] - r[2]);
  for (int us : {0, 1})
    for (int vs : {0, 1}) {
      /* A sense against the base runs from the larger parameter down. */
      MDA_PTR t = Trimmed(base, us, vs, us ? u0 : u1, us ? u1 : u0, vs ? v0 : v1, vs ? v1 : v0);
      const auto tr = Range(t);
      // The length does not depend on the sense: a reversed stretch still has a positive range.
      EXPECT_NEAR(tr[1], u1 - u0, 1e-15);
      EXPECT_NEAR(tr[3], v1 - v0, 1e-15);
      for (double s : {0.0, 0.4, 1.0})
        for (double q : {0.0, 0.6, 1.0}) {
          // With sense 0 the stretch is walked from its upper end. At s = 0.4 that is 0.7 - 0.4 *
          // 0.5 = 0.5 of the base's u range, against 0.2 + 0.2 = 0.4 with sense 1.
          const double bu = us ? u0 + s * (u1 - u0) : u1 - s * (u1 - u0);
          const double bv = vs ? v0 + q * (v1 - v0) : v1 - q * (v1 - v0);
          // The flag changes how s and q are read, not what is differentiated: the derivatives
          // stay in the surface's own parameters. Otherwise they would differ from the base's by
          // factors of u1 - u0 and v1 - v0.
          Table T = Derivs(t, s, q, 2, GDX_PARM_NORMALISED), B = Derivs(base, bu, bv, 2);
          for (int b = 0; b <= 2; b++)
            for (int a = 0; a + b <= 2; a++) {
              // Each derivative in a reversed direction brings one minus sign, and two cancel.
              // With both senses 0, entry (1, 0) changes sign, while (1, 1) and (2, 0) do not.
              const double sign = ((a % 2 && !us) != (b % 2 && !vs)) ? -1 : 1;
              for (int c = 0; c < 3; c++)
                EXPECT_NEAR(T[GDX_SD(a, b)][c], sign * B[GDX_SD(a, b)][c], 1e-12)
                    << "senses " << us << vs << " entry " << a << "," << b;
            }
        }
      CheckAgainstDifferences("trimmed", t, 0.3 * tr[1], 0.5 * tr[3], 3);
    }
}

// Where an edge has shrunk to a point one tangent is zero, and the cross product gives no normal.
// The offset then has to use the limit of the normals nearby, which is what the points next to the
// edge are compared with.
TEST_F(SurfEval, OffsetsAtCollapsedEdgesKeepTheirDistance) {
  MDA_PTR sph = Sphere(3), cone = Cone(1, 0.3, 4);
  /* The cone's apex: radius 1 - v tan(0.3) reaches 0 below its base. */
  MDA_PTR apex = Analytic<gdx_cone>(GDX_CONE, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, [](gdx_cone *s) {
    // With radius 0 at the base the apex is at v = 0, inside the range, and the radius at v is v
    // tan(0.5).
    s->radius = 0;
    s->angle = 0.5;
    s->top_parm = 2;
  });
  (void)cone;
  struct Case {
    std::string what;
    MDA_PTR base;
    double u, v, d;
    // The poles of the offset lie at z = 2 - (3 + d) and 2 + (3 + d). Outwards by 0.5 gives -1.5
    // and 5.5, and inwards by 1 puts the south pole at 0.
    Pt want;
  } cases[] = {
      {"south pole", sph, 1.3, -kPi / 2, 0.5, {1, -1, 2 - 3.5}},
      {"north pole", sph, 4.0, kPi / 2, 0.5, {1, -1, 2 + 3.5}},
      {"south pole inwards", sph, 0.0, -kPi / 2, -1, {1, -1, 2 - 2}},
  };
  for (const Case &c : cases) {
    MDA_PTR off = Offset(c.base, c.d);
    EXPECT_LT(Dist(Point(off, c.u, c.v), c.want), 1e-12) << c.what;
    /* Next to the pole the normal runs the same way. */
    const double v = c.v + (c.v < 0 ? 1e-7 : -1e-7);
    // A step of 1e-7 in v moves a point by at most about 3.5e-7 on a radius of 3.5, so the bound
    // of 1e-6 holds unless the normal flips.
    EXPECT_LT(Dist(Point(off, c.u, v), c.want), 1e-6) << c.what;
  }
  /* The apex: distance |d| from it, along the limit of the normals. */
  MDA_PTR off = Offset(apex, 0.25);
  // Unlike at a sphere's pole, the limit normal at the apex depends on u, so several values are
  // tried.
  for (double u : {0.0, 1.0, 3.0}) {
    Pt p = Point(off, u, 0), q = Point(off, u, 1e-8);
    // The apex is the origin, so the length of p is its distance from the apex.
    EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 0.25, 1e-12);
    EXPECT_LT(Dist(p, q), 1e-6);
    /* The normal has no derivatives there. */
    gdx_point t[GDX_SD(0, 2)];
    // The offset point exists at the apex but its derivatives do not, so order 1 is refused where
    // the point was accepted.
    EXPECT_EQ(gdx_EvalSurfaceDerivs(0, off, u, 0, 1, t), GDX_DEGEN_PARM);
  }
  /* A NURB surface with its v = 0 edge collapsed onto one point. */
  std::vector<double> ctrl;
  // Row j = 0 puts its three points at the origin. The other rows fan out: i = 2, j = 1 is at
  // (1.1, 1, 0.4). The edge v = 0 is thus one point, and the offset there is 0.3 from the origin.
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++)
      ctrl.insert(ctrl.end(), {j == 0 ? 0.0 : i - 1.0 + 0.1 * j, j == 0 ? 0.0 : 1.0 * j, 0.2 * i * j, 1});
  MDA_PTR fan = Store(Surf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, ctrl));
  MDA_PTR nearly = Offset(fan, 0.3);
  for (double u : {0.1, 0.5, 0.9}) {
    Pt p = Point(nearly, u, 0), q = Point(nearly, u, 1e-7);
    EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 0.3, 1e-12);
    EXPECT_LT(Dist(p, q), 1e-5) << u;
  }
  /* A degenerate limit too: a surface collapsed to one point. */
  std::vector<double> dot(4 * 9, 0.0);
  // Four numbers a point, the fourth being the weight: nine points at the origin with weight 1.
  for (int i = 0; i < 9; i++) dot[4 * i + 3] = 1;
  MDA_PTR point = Store(Surf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, dot));
  double p[3];
  // With the whole surface in one point no neighbour has a normal either, so there is no limit to
  // fall back on.
  EXPECT_EQ(gdx_EvalSurfacePnt(0, Offset(point, 1), 0.5, 0.5, p), GDX_DEGEN_PARM);
}

TEST_F(SurfEval, DamagedRecordsAndBadArguments) {
  std::mt19937 g(4);
  gdx_point t[GDX_SD_ROWS * GDX_SD_COLS];
  // Works on the raw record without storing it, so the damage reaches the evaluator directly. The
  // table is not looked at, just the status.
  auto eval = [&](gdx_nurb_surf *s) { return gdx__EvalSurfaceDerivs(0, s, 0.5, 0.5, 1, t); };
  struct Case {
    std::string what;
    std::function<void(gdx_nurb_surf *)> damage;
    MSG_ID want;
  } cases[] = {
      {"degree 31", [](gdx_nurb_surf *s) { s->u_degree = 31; }, GDX_MAXDEGEXCEEDED},
      {"order", [](gdx_nurb_surf *s) { s->v_order = 2; }, GDX_BADDATA},
      {"knot count", [](gdx_nurb_surf *s) { s->num_of_u_knots--; }, GDX_BADDATA},
      {"too few points", [](gdx_nurb_surf *s) { s->num_of_v_ctrl_pts = 2; s->num_of_v_knots = 6; }, GDX_BADDATA},
      {"knot NaN", [](gdx_nurb_surf *s) { s->u_knots[5] = NAN; }, GDX_BADDATA},
      {"decreasing", [](gdx_nurb_surf *s) { s->v_knots[4] = -1; }, GDX_BADDATA},
      {"no span", [](gdx_nurb_surf *s) { for (int i = 0; i < s->num_of_u_knots; i++) s->u_knots[i] = 0; }, GDX_BADDATA},
      {"zero weight", [](gdx_nurb_surf *s) {
         // RandomSurf was asked for a surface that is not rational, so the flag has to be set for
         // the weights to count.
         s->rational = 1;
         for (int i = 0; i < s->num_of_u_ctrl_pts; i++) s->ctrl_pts[2][4 * i + 3] = 0;
       }, GDX_BADDATA},
      {"missing row", [](gdx_nurb_surf *s) { s->ctrl_pts[3] = nullptr; }, GDX_BADDATA},
      {"weight sum", [](gdx_nurb_surf *s) {
         // No single weight is zero, but a blend of them stays near 1e-300, which is too small to
         // divide by.
         s->rational = 1;
         for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
           for (int i = 0; i < s->num_of_u_ctrl_pts; i++) s->ctrl_pts[j][4 * i + 3] = 1e-300;
       }, GDX_BADDATA},
  };
  for (const Case &c : cases) {
    // Made anew for each case, as the damage stays in the record.
    gdx_nurb_surf *s = RandomSurf(g, 3, 2, 6, 5, true, false);
    c.damage(s);
    EXPECT_EQ(eval(s), c.want) << c.what;
    msg_DiscardPending();
  }
  // This record is sound, so the refusals that follow come from the arguments alone.
  gdx_nurb_surf *s = RandomSurf(g, 3, 2, 6, 5, true, false);
  // Orders too high and below zero are both refused as bad data, while parameters outside the
  // range have a status of their own.
  EXPECT_EQ(gdx__EvalSurfaceDerivs(0, s, 0.5, 0.5, 30, t), GDX_BADDATA);
  EXPECT_EQ(gdx__EvalSurfaceDerivs(0, s, 0.5, 0.5, -1, t), GDX_BADDATA);
  EXPECT_EQ(gdx__EvalSurfaceDerivs(0, s, 1.5, 0.5, 1, t), GDX_PARMOUTOFRANGE);
  EXPECT_EQ(gdx__EvalSurfaceDerivs(GDX_PARM_NORMALISED, s, 0.5, -0.1, 1, t), GDX_PARMOUTOFRANGE);
  gdx_spline_surf *sp = RandomSplineSurf(g, 2, 2, {0, 1}, {0, 1});
  // Without segments there is no patch to look the parameters up in.
  sp->nusegs = 0;
  double p[3];
  EXPECT_EQ(gdx__OffsetPntSplineSurf(0, sp, 1, 0.5, 0.5, p), GDX_BADDATA);
  // The true count is put back, so that the degree is the one thing wrong in the next call.
  sp->nusegs = 1;
  sp->u_degree = 40;
  EXPECT_EQ(gdx__EvalSplineSurfDerivs(0, sp, 0.5, 0.5, 1, t), GDX_MAXDEGEXCEEDED);
  /* Curves are not surfaces. */
  EXPECT_EQ(gdx_EvalSurfacePnt(0, Arc(0, 0, 0, 1, 0, 1), 0, 0, p), GDX_ENTITYNOTSURFACE);
  msg_DiscardPending();
}

TEST_F(SurfEval, SweptRuledAndOffsetPoints) {
  std::mt19937 g(8);
  // The range 0.3 to 2.8 is not 0 to 1, so the mapping of u in a bounded extrusion can be told
  // from the curve's own parameter.
  MDA_PTR arc = Arc(1, 2, 0.5, 2, 0.3, 2.8);
  /* A bounded extrusion at u = 0.5: the curve's mid parameter, moved. */
  MDA_PTR ext = Ext(arc, {0.3, 0.2, 2}, 4);
  // v multiplies the extrusion vector as it stands, without making it a unit vector. At v = 4 the
  // point has moved by (1.2, 0.8, 8).
  for (double v : {0.0, 1.5, 4.0}) {
    ::Derivs c = Eval(arc, (0.3 + 2.8) / 2, 0);
    Pt p = Point(ext, 0.5, v);
    EXPECT_LT(Dist(p, {c[0][0] + 0.3 * v, c[0][1] + 0.2 * v, c[0][2] + 2 * v}), 1e-14);
  }
  /* The first rail backwards: v = 0 runs the first rail from its end. */
  MDA_PTR a = CubicRail(g, 0), b = CubicRail(g, 3);
  MDA_PTR fwd = Ruled(a, b, 0), back = Ruled(a, b, 1);
  for (double u : {0.0, 0.3, 1.0}) {
    // Turning the first rail leaves the second alone: the edge v = 0 is mirrored in u, and the
    // edge v = 1 is the same in both surfaces.
    EXPECT_LT(Dist(Point(back, u, 0), Point(fwd, 1 - u, 0)), 1e-14) << u;
    EXPECT_LT(Dist(Point(back, u, 1), Point(fwd, u, 1)), 1e-14) << u;
  }
  /* An offset of a plane lies d along ref_vec x w; over a trimmed plane
  ** the same. */
  MDA_PTR plane = Plane(), off = Offset(plane, 0.75);
  MDA_PTR trimmed_off = Offset(Trimmed(plane, 1, 1, 0.5, 2, 0.5, 2), 0.75);
  // The trim starts at 0.5 in both directions, so its (0.5, 1) is (1, 1.5) on the plane. That is
  // the point (2, 2.5, 1), lifted by 0.75.
  EXPECT_LT(Dist(Point(trimmed_off, 0.5, 1), {2, 2.5, 1.75}), 1e-15);
  EXPECT_LT(Dist(Point(off, 1, 1.5), {2, 2.5, 1.75}), 1e-15);
  // Half of the plane's 3 by 2 is (1.5, 1), which gives (2.5, 2) in x and y.
  EXPECT_LT(Dist(Point(off, 0.5, 0.5, GDX_PARM_NORMALISED), {2.5, 2, 1.75}), 1e-15);
  /* NURB orders that differ by direction: the entries asked for only. */
  gdx_nurb_surf *s = RandomSurf(g, 3, 2, 6, 5, true, true);
  gdx_point full[GDX_SD_ROWS * GDX_SD_COLS], part[GDX_SD_ROWS * GDX_SD_COLS];
  // NaN marks the entries the second call leaves alone.
  for (auto &q : part) q[0] = q[1] = q[2] = NAN;
  ASSERT_EQ(gdx__EvalNurbSurfUV(0, s, 0.4, 0.6, 3, 3, full), 0);
  ASSERT_EQ(gdx__EvalNurbSurfUV(0, s, 0.4, 0.6, 2, 1, part), 0);
  for (int bb = 0; bb <= 3; bb++)
    for (int aa = 0; aa + bb <= 3; aa++) {
      // Besides the limit in each direction the total order is limited, to the larger of the two,
      // here 2. Entry (2, 1) is within both limits but has order 3 and stays unwritten.
      if (aa <= 2 && bb <= 1 && aa + bb <= 2) {
        // Asking for less must not change the values, so they are compared exactly.
        for (int c = 0; c < 3; c++) EXPECT_EQ(part[GDX_SD(aa, bb)][c], full[GDX_SD(aa, bb)][c]);
      } else {
        EXPECT_TRUE(std::isnan(part[GDX_SD(aa, bb)][0])) << aa << "," << bb;
      }
    }
}

TEST_F(SurfEval, SplinePatchOffsetPoint) {
  std::mt19937 g(12);
  // A single patch that starts at 0 in both directions, so a parameter within the patch is also
  // the surface's own parameter and both evaluators can be given the same u and v.
  gdx_spline_surf *sp = RandomSplineSurf(g, 3, 2, {0, 2}, {0, 1.5});
  MDA_PTR s = Store(sp);
  MDA_PTR off = Offset(s, 0.6);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, s, &rec), 0);
  // patch points into the locked record and may be used until the unlock at the end of the test.
  gdx_point *const *patch = ((gdx_spline_surf *)rec)->poly_surf[0][0].patches;
  // The width is the distance between the breakpoints, 0 to 2 and 0 to 1.5. It has to match them
  // for u and v to be read rightly.
  const double width[2] = {2, 1.5};
  for (double u : {0.0, 0.7, 2.0})
    for (double v : {0.0, 0.4, 1.5}) {
      double p[3];
      ASSERT_EQ(gdx__EvalOffsetSplinePatchPnt(0, patch, 3, 2, width, 0.6, u, v, p), 0);
      EXPECT_LT(Dist({p[0], p[1], p[2]}, Point(off, u, v)), 1e-13) << u << "," << v;
    }
  mda_UnlockEntity(0, s);
}

// Closed means that the two opposite edges coincide. A sphere's v edges are two different poles,
// so v is open there. A revolution has its angle in v, so a full turn closes v, where a cylinder
// closes u.
TEST_F(SurfEval, Closure) {
  std::mt19937 g(2);
  MDA_PTR circle = Arc(0, 0, 0, 1, 0, 2 * kPi), a = CubicRail(g, 0);
  const double m[12] = {1, 0, 0, 3, 0, 0, -1, 0, 0, 1, 0, 0};
  MDA_PTR arc_xz = Arc(0, 0, 0, 1, -1.2, 1.2, m);
  MDA_PTR cyl = Cylinder(1, 2);
  struct Case {
    std::string what;
    MDA_PTR s;
    // The closure flags expected in u and in v, not parameters.
    int u, v;
  } cases[] = {
      {"plane", Plane(), 0, 0},
      {"cylinder", cyl, 1, 0},
      {"sphere", Sphere(1), 1, 0},
      {"torus", Torus(3, 1), 1, 1},
      {"extruded circle", Ext(circle, {0, 0, 1}, 2), 1, 0},
      {"ruled circles", Ruled(circle, circle, 0), 1, 0},
      {"revolved, full turn", Rev(arc_xz, {0, 0, 0}, {0, 0, 1}, 0, 2 * kPi), 0, 1},
      {"revolved, part turn", Rev(a, {0, 0, 0}, {0, 0, 1}, 0, 3), 0, 0},
      {"offset cylinder", Offset(cyl, 0.5), 1, 0},
      {"offset of an unbounded plane", Offset(Analytic<gdx_plane>(GDX_PLANE, {0, 0, 0}, {0, 0, 1}, {1, 0, 0},
                                                                  [](gdx_plane *q) { q->u_parm = q->v_parm = -1; }),
                                              1),
       0, 0},
      {"trimmed cylinder, whole", Trimmed(cyl, 1, 1, 0, 2 * kPi, 0, 2), 1, 0},
      {"trimmed cylinder, part", Trimmed(cyl, 1, 1, 0, 3, 0, 2), 0, 0},
  };
  for (const Case &c : cases) {
    // Neither flag can be -1, so one that was not written is noticed.
    int u = -1, v = -1;
    ASSERT_EQ(gdx_GetSurfaceClosed(0, c.s, &u, &v), 0) << c.what;
    EXPECT_EQ(u, c.u) << c.what;
    EXPECT_EQ(v, c.v) << c.what;
  }
  int u, v;
  EXPECT_EQ(gdx_GetSurfaceClosed(0, circle, &u, &v), GDX_ENTITYNOTSURFACE);
  msg_DiscardPending();
}

}  // namespace

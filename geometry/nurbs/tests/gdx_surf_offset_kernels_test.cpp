/*
** gdx_surf_offset_kernels_test.cpp -- the kernels of the NURB surface
** offset against closed forms: normals of planes, cylinders and spheres
** (poles, tiny patches, long knot ranges, creases), grids against the
** point routine and the surface evaluator, projections against a dense
** search, the iso-line refinement against the offset it refines, sphere
** centres and translations.
*/
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "nurb_fixture.h"
#include "toolkit/mth/mth.h"

namespace {

class SurfKernelTest : public NurbTest {
 protected:
  // Runs the point routine, expects it to succeed and returns the first normal. kind receives the
  // number of normals, and all receives the three rows, which start as zeros so that unused ones
  // have a known value.
  static Pt Normal(const gdx_nurb_surf *s, double u, double v, int *kind = nullptr, int flags = 0,
                   double (*all)[3] = nullptr) {
    double P[3], N[3][3] = {}, aux[6];
    int k = -1;
    EXPECT_EQ(gdx__NurbSurfPntNormal(flags, s, u, v, P, N, aux, &k), 0);
    if (kind) *kind = k;
    if (all)
      for (int i = 0; i < 3; i++)
        for (int c = 0; c < 3; c++) all[i][c] = N[i][c];
    return {N[0][0], N[0][1], N[0][2]};
  }
  static double Dot(const Pt &a, const Pt &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  static Pt Unit(Pt a) {
    const double l = std::hypot(a[0], a[1], a[2]);
    return {a[0] / l, a[1] / l, a[2] / l};
  }
};

TEST_F(SurfKernelTest, NormalsOfPlanes) {
  // Small patches and long knot ranges both shorten the derivatives: for 0.01 over a range of 1000
  // they are about 1e-5 and their cross product about 1e-10. A fixed limit for a vanishing normal
  // would wrongly reject such a plane.
  struct Case {
    double size, knot_end;
  } cases[] = {{4, 1}, {0.01, 1}, {4, 1000}, {0.01, 1000}};
  const double eq[4] = {1, 2, 2, 3}; /* unit normal (1, 2, 2) / 3, offset 1 */
  for (const Case &c : cases) {
    // The corners do not lie on the plane; the patch builder projects them, so the normal comes
    // from the equation alone.
    const double corners[12] = {0, 0, 0, c.size, 0, 0, 0, c.size, 0, c.size, c.size, c.size};
    void *out = nullptr;
    ASSERT_EQ(gdx__NurbPlanePatch(GDX__CORNERS_GIVEN, model, eq, corners, &out), 0);
    gdx_nurb_surf *s = Own<gdx_nurb_surf>(out);
    // Stretches the parameter range without moving a control point. The bounds have to follow, or
    // they would cover just the first part of the patch.
    for (double *k : {s->u_knots, s->v_knots}) k[2] = k[3] = c.knot_end;
    s->u_bounds[1] = s->v_bounds[1] = c.knot_end;
    const Pt want = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    std::vector<double> U = Sweep(0, c.knot_end, 7), P(3 * 49), N(3 * 49);
    ASSERT_EQ(gdx__NurbSurfGridPntsNormals(0, s, U.data(), 7, U.data(), 7, P.data(), N.data()), 0);
    for (int i = 0; i < 49; i++) {
      const Pt n = {N[3 * i], N[3 * i + 1], N[3 * i + 2]};
      // The absolute value leaves the side of the normal open against the equation. The check
      // against the point routine below does not, so both routines have to choose the same side.
      EXPECT_NEAR(std::fabs(Dot(n, want)), 1.0, 1e-14) << c.size << " " << c.knot_end;
      int kind;
      // In these grids u runs fastest, so entry 10 belongs to U[3] and V[1].
      const Pt m = Normal(s, U[i % 7], U[i / 7], &kind);
      EXPECT_EQ(kind, 1);
      EXPECT_NEAR(Dot(m, n), 1.0, 1e-14);
    }
  }
}

TEST_F(SurfKernelTest, NormalsOfCylindersAndSpheres) {
  struct Case {
    std::string what;
    gdx_nurb_surf *s;
    Pt centre;
    bool sphere;
    double size;
  };
  // Far from the origin the differences of large coordinates lose digits, and the normals must
  // keep their accuracy all the same.
  const Pt far = {1000, -2000, 500};
  std::vector<Case> cases = {
      {"cylinder", Cylinder(2, 3), {0, 0, 0}, false, 2},
      {"cylinder, knots to 1000", Cylinder(2, 3, 1000), {0, 0, 0}, false, 2},
      {"sphere", Sphere(3), {0, 0, 0}, true, 3},
      {"sphere 0.01 across", Sphere(0.005), {0, 0, 0}, true, 0.005},
      {"sphere far from the origin", Sphere(2, far), far, true, 2},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.s, nullptr) << c.what;
    const double u0 = c.s->u_bounds[0], u1 = c.s->u_bounds[1], v0 = c.s->v_bounds[0], v1 = c.s->v_bounds[1];
    /* Poles and seams included: the ends of both ranges. */
    const std::vector<double> U = Sweep(u0, u1, 9), V = Sweep(v0, v1, 13);
    std::vector<double> P(3 * U.size() * V.size()), N(P.size());
    ASSERT_EQ(gdx__NurbSurfGridPntsNormals(0, c.s, U.data(), (int)U.size(), V.data(), (int)V.size(), P.data(), N.data()), 0);
    // Either side is accepted at the first point, but every later point has to keep it, so a
    // normal that flips at a pole or across a seam is caught.
    double side = 0;
    for (size_t j = 0; j < V.size(); j++)
      for (size_t i = 0; i < U.size(); i++) {
        const size_t at = 3 * (j * U.size() + i);
        const Pt p = {P[at], P[at + 1], P[at + 2]}, n = {N[at], N[at + 1], N[at + 2]};
        // The axis of the cylinder is z, so its radial direction has no z part; on a sphere it
        // runs from the centre in all three coordinates.
        Pt radial = {p[0] - c.centre[0], p[1] - c.centre[1], c.sphere ? p[2] - c.centre[2] : 0.0};
        radial = Unit(radial);
        const double cosine = Dot(n, radial);
        if (side == 0) side = cosine > 0 ? 1 : -1;
        EXPECT_NEAR(cosine, side, 1e-12) << c.what << " at " << U[i] << ", " << V[j];
        /* The point routine agrees, on the same side. */
        int kind;
        const Pt m = Normal(c.s, U[i], V[j], &kind);
        EXPECT_EQ(kind, 1) << c.what;
        EXPECT_NEAR(Dot(m, n), 1.0, 1e-12) << c.what << " at " << U[i] << ", " << V[j];
        // The allowance is about 3e-9 for all the shapes, enough for rounding at coordinates in
        // the thousands.
        for (int k = 0; k < 3; k++) EXPECT_NEAR(P[at + k], SurfAt(c.s, U[i], V[j])[k], 1e-12 * (c.size + 3000));
      }
  }
}

TEST_F(SurfKernelTest, GridsAgreeWithThePointEvaluator) {
  std::mt19937 g(58);
  // Six trials cover the degree pairs (1, 3), (2, 2) and (3, 1), each once rational and once not.
  for (int trial = 0; trial < 6; trial++) {
    const bool rational = trial % 2;
    gdx_nurb_surf *s = RandomSurf(g, 1 + trial % 3, 3 - trial % 3, 7, 6, true, rational);
    ASSERT_NE(s, nullptr);
    std::vector<double> U = Sweep(s->u_bounds[0], s->u_bounds[1], 23), V = Sweep(s->v_bounds[0], s->v_bounds[1], 17);
    /* The knots themselves are grid values too. */
    for (int i = s->u_degree; i <= s->num_of_u_ctrl_pts; i++) U.push_back(s->u_knots[i]);
    std::sort(U.begin(), U.end());
    std::vector<double> P(3 * U.size() * V.size()), N(P.size());
    ASSERT_EQ(gdx__NurbSurfGridPntsNormals(0, s, U.data(), (int)U.size(), V.data(), (int)V.size(), P.data(), N.data()), 0);
    for (size_t j = 0; j < V.size(); j++)
      for (size_t i = 0; i < U.size(); i++) {
        const size_t at = 3 * (j * U.size() + i);
        gdx_point D[GDX_SD(0, 3)];
        // The reference takes the derivatives from the surface evaluator and forms the normal from
        // them, so the grid is checked against a separate path for both point and normal.
        ASSERT_EQ(gdx__EvalNurbSurfUV(0, s, U[i], V[j], 2, 2, D), 0);
        const int near[2] = {-1, -1};
        double m[3];
        int limit;
        ASSERT_EQ(gdx__SurfUnitNormal(D, near, m, &limit), 0);
        for (int k = 0; k < 3; k++) {
          EXPECT_NEAR(P[at + k], D[0][k], 1e-12 * 10) << trial;
          EXPECT_NEAR(N[at + k], m[k], 1e-12) << trial << " at " << U[i] << ", " << V[j];
        }
      }
  }
}

TEST_F(SurfKernelTest, CreasesGiveTwoNormals) {
  /* A roof: degree 2 in u with the ridge at the double knot 0.5, straight
  ** in v. */
  std::vector<double> ctrl;
  // The control points on each side of the ridge lie on a straight line, so both halves are flat
  // with slopes 0.5 and -0.5. Their normals are along (-0.5, 0, 1) and (0.5, 0, 1).
  const double xz[5][2] = {{0, 0}, {1, 0.5}, {2, 1}, {3, 0.5}, {4, 0}};
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 5; i++) ctrl.insert(ctrl.end(), {xz[i][0], 3.0 * j, xz[i][1], 1});
  // With degree 2 a double knot keeps the surface joined but lets its tangent jump, so exactly at
  // u = 0.5 there is one normal for each side.
  gdx_nurb_surf *roof = Surf(2, 1, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0, 1, 1}, ctrl);
  int kind;
  double all[3][3];
  Normal(roof, 0.5, 0.4, &kind, 0, all);
  EXPECT_EQ(kind, 2);
  const Pt a = {all[0][0], all[0][1], all[0][2]}, b = {all[1][0], all[1][1], all[1][2]};
  const Pt left = Unit({-0.5, 0, 1}), right = Unit({0.5, 0, 1});
  /* Without flags the span on the right of the knot comes first. */
  EXPECT_NEAR(std::fabs(Dot(a, right)), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(Dot(b, left)), 1.0, 1e-12);
  // With GDX_PARM_LEFT the side before the knot has to come first, the opposite of the order just
  // checked.
  Normal(roof, 0.5, 0.4, &kind, GDX_PARM_LEFT, all);
  EXPECT_NEAR(std::fabs(all[0][0] * left[0] + all[0][2] * left[2]), 1.0, 1e-12);
  /* Off the ridge, one normal; a cylinder form never has creases. */
  Normal(roof, 0.3, 0.4, &kind);
  EXPECT_EQ(kind, 1);
  // The net still has its ridge; the type alone makes the routine give a single normal.
  roof->type = 2;
  Normal(roof, 0.5, 0.4, &kind);
  EXPECT_EQ(kind, 1);
}

TEST_F(SurfKernelTest, ProjectionsFindTheFoot) {
  std::mt19937 g(5858);
  std::uniform_real_distribution<double> uni(0.1, 0.9), off(-0.15, 0.15);
  gdx_nurb_surf *s = RandomSurf(g, 3, 3, 7, 7, true, false);
  /* Flatter than random: the feet are unique near their start. */
  for (int j = 0; j < 7; j++)
    for (int i = 0; i < 7; i++) s->ctrl_pts[j][4 * i + 2] *= 0.2, s->ctrl_pts[j][4 * i] = i, s->ctrl_pts[j][4 * i + 1] = j;
  const double u0 = s->u_bounds[0], u1 = s->u_bounds[1], v0 = s->v_bounds[0], v1 = s->v_bounds[1];
  for (int trial = 0; trial < 20; trial++) {
    // The searches start inside the middle of both ranges. On an edge the line to the foot need
    // not be normal to both derivatives, which is what is checked below.
    const double u = u0 + uni(g) * (u1 - u0), v = v0 + uni(g) * (v1 - v0);
    const Pt S = SurfAt(s, u, v);
    const Pt P = {S[0] + off(g), S[1] + off(g), S[2] + off(g)};
    double pu, pv, foot[3];
    const int st = gdx__ProjectPntNurbSurf(0, s, P.data(), u, v, 20, PNT_PROJ_TOL, ANGLE_TOL, &pu, &pv, foot);
    EXPECT_GE(st, 1) << trial;
    gdx_point D[GDX_SD(0, 2)];
    ASSERT_EQ(gdx__EvalNurbSurfUV(0, s, pu, pv, 1, 1, D), 0);
    const Pt r = {P[0] - foot[0], P[1] - foot[1], P[2] - foot[2]};
    // At an inner foot the line to P is normal to both first derivatives. Unit vectors make this a
    // cosine, independent of the distance and of the parameter scale.
    for (int k : {GDX_SD(1, 0), GDX_SD(0, 1)})
      EXPECT_LT(std::fabs(Dot(Unit(r), Unit({D[k][0], D[k][1], D[k][2]}))), 1e-6) << trial;
    // The foot may not be farther away than the best of 301 by 301 samples. Being normal alone is
    // not enough, since a farther stationary point would meet that as well.
    double best = HUGE_VAL;
    for (double a : Sweep(u0, u1, 301))
      for (double b : Sweep(v0, v1, 301)) best = std::min(best, Dist(SurfAt(s, a, b), P));
    EXPECT_LE(Dist({foot[0], foot[1], foot[2]}, P), best + 1e-12) << trial;
  }
  /* A plane: one Newton step; no step allowed: -1 and the start. */
  const double eq[4] = {0, 0, 1, 2}, box[6] = {0, 0, 0, 5, 5, 5};
  void *out;
  ASSERT_EQ(gdx__NurbPlanePatch(0, model, eq, box, &out), 0);
  gdx_nurb_surf *plane = Own<gdx_nurb_surf>(out);
  const Pt P = {1.5, 2.5, 7};
  double pu, pv, foot[3];
  // This patch is a rectangle and linear in each parameter, with edges at right angles, so the
  // squared distance is quadratic and a Newton step lands on the foot however far off the start
  // is.
  EXPECT_LE(gdx__ProjectPntNurbSurf(0, plane, P.data(), 0.1, 0.9, 10, PNT_PROJ_TOL, ANGLE_TOL, &pu, &pv, foot), 2);
  EXPECT_NEAR(foot[0], 1.5, 1e-12);
  EXPECT_NEAR(foot[1], 2.5, 1e-12);
  EXPECT_NEAR(foot[2], 2, 1e-12);
  // With no steps allowed the start parameters come back unchanged and the foot is the surface
  // point there, so the outputs are set even when the status is -1.
  EXPECT_EQ(gdx__ProjectPntNurbSurf(0, plane, P.data(), 0.1, 0.9, 0, PNT_PROJ_TOL, ANGLE_TOL, &pu, &pv, foot), -1);
  EXPECT_EQ(pu, 0.1);
  EXPECT_EQ(pv, 0.9);
  const Pt start = SurfAt(plane, 0.1, 0.9);
  EXPECT_LT(Dist({foot[0], foot[1], foot[2]}, start), 1e-12);
}

/* A point beyond an edge or a corner has its foot on the edge: the
** projection converges there (the descent would leave the bounds) and
** the foot is no farther than the nearest point of a dense search. */
TEST_F(SurfKernelTest, ProjectionsBeyondAnEdgeStopOnIt) {
  std::vector<double> ctrl;
  // Evenly spaced control points make x = 3u and y = 1.5v exactly, with a wave in z. The v knots
  // end at 2, so a routine that assumed ranges from 0 to 1 would stop too early.
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) ctrl.insert(ctrl.end(), {(double)i, (double)j, 0.3 * std::sin(i + 0.7 * j), 1});
  gdx_nurb_surf *s = Surf(3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 2, 2, 2, 2}, ctrl);
  // Each point lies outside the rectangle 0 to 3 by 0 to 4.5 in one coordinate or, for the corner,
  // in two. {-0.8, 1.2} is beyond u = 0 next to v = 0.8, close to where its search starts.
  const struct {
    const char *what;
    Pt P;
    double u, v;
  } cases[] = {
      {"beyond u = 0", {-0.8, 1.2, 0.5}, 0.1, 0.8},
      {"beyond u = 1", {4.1, 1.7, -0.4}, 0.9, 1.1},
      {"beyond v = 0", {1.5, -1.0, 0.2}, 0.5, 0.2},
      {"beyond v = 2", {2.2, 3.9, 0.6}, 0.6, 1.9},
      {"beyond a corner", {3.6, -0.7, 0.3}, 0.8, 0.3},
  };
  for (const auto &c : cases) {
    double pu, pv, foot[3];
    const int st = gdx__ProjectPntNurbSurf(0, s, c.P.data(), c.u, c.v, 20, PNT_PROJ_TOL, ANGLE_TOL, &pu, &pv, foot);
    EXPECT_GE(st, 1) << c.what;
    double best = HUGE_VAL;
    for (double a : Sweep(0, 1, 401))
      for (double b : Sweep(0, 2, 401)) best = std::min(best, Dist(SurfAt(s, a, b), c.P));
    // The upper limit asks for a foot as near as the best sample. The lower one catches a foot
    // outside the bounds, where the extended polynomial would come nearer to P than the surface
    // can.
    EXPECT_LE(Dist({foot[0], foot[1], foot[2]}, c.P), best + 1e-9) << c.what;
    EXPECT_GE(Dist({foot[0], foot[1], foot[2]}, c.P), best - 1e-4) << c.what;
  }
}

TEST_F(SurfKernelTest, SphereCentres) {
  // The small sphere is far from the origin compared with its radius, so the centre must not be
  // lost in rounding. The radius tolerance scales with r.
  for (double r : {5.0, 0.01}) {
    const Pt c = {1, 2, 3};
    gdx_nurb_surf *s = Sphere(r, c);
    double O[3], R, aux[6];
    ASSERT_EQ(gdx__NurbSphereCentre(0, s, O, &R, aux), 0);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(O[k], c[k], 1e-12 * 10);
    EXPECT_NEAR(R, r, 1e-12 * r);
    /* The first point is a pole, its normal radial. */
    EXPECT_NEAR(std::fabs(aux[5]), 1.0, 1e-12);
  }
}

TEST_F(SurfKernelTest, Translations) {
  std::mt19937 g(7);
  gdx_nurb_surf *s = RandomSurf(g, 2, 3, 5, 6, true, true);
  gdx_nurb_curve *c = RandomCurve(g, 3, 6, true, true);
  // Evaluated first, because the translations below change the nets in place.
  const Pt before_s = SurfAt(s, 0.3, 0.6), before_c = At(c, 0.4);
  const double v[3] = {1.5, -2, 0.25};
  // In a rational net the shift has to be multiplied by each weight. With weight 2, x = 3 is
  // stored as 6; moving it by 1.5 must store 9, which is 2 * 4.5.
  gdx__TranslateNurbSurf(v, s);
  gdx__TranslateNurbCurve(v, c);
  const Pt after_s = SurfAt(s, 0.3, 0.6), after_c = At(c, 0.4);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(after_s[k], before_s[k] + v[k], 1e-12);
    EXPECT_NEAR(after_c[k], before_c[k] + v[k], 1e-12);
  }
}

TEST_F(SurfKernelTest, TheWindowSumsOnlyNewColumns) {
  /* Two rows of three columns; basis values 1, 2 and 3, 4. */
  double r0[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, r1[12] = {0, 1, 0, 1, 0, 2, 0, 1, 3, 0, 0, 1};
  double *rows[2] = {r0, r1};
  const double b0[2] = {1, 2}, b1[2] = {3, 4};
  // The sums are stored by component and then by window column, so entry 2 * k + c holds component
  // k of column c, and two columns need 8 numbers.
  double a0[8], a1[8];
  // A value of -1 means that no window is filled yet, so the first call has to sum both columns.
  int first = -1;
  gdx__SurfGridBasisWindow(rows, 2, b0, b1, 2, &first, 0, a0, a1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(a0[0], 1.0);      /* x of column 0: 1 + 2 * 0 */
  EXPECT_EQ(a1[3 * 2 + 1], 8 * 3 + 4 * 1.0); /* w of column 1 */
  gdx__SurfGridBasisWindow(rows, 2, b0, b1, 2, &first, 1, a0, a1);
  EXPECT_EQ(a0[0], 5.0);      /* column 1 moved down */
  EXPECT_EQ(a0[1], 9 + 2 * 3.0); /* column 2 summed */
  /* A window that does not move leaves the tables alone. */
  a0[0] = -7;
  // The marker has replaced the true sum of 5, so a routine that summed or copied again would
  // overwrite it.
  gdx__SurfGridBasisWindow(rows, 2, b0, b1, 2, &first, 1, a0, a1);
  EXPECT_EQ(a0[0], -7);
}

}  // namespace

namespace {

// Adds a wavy surface and a driver for the iso-line refinement, which adds samples and knots until
// a fit through them can follow the offset of one parameter line.
class IsoRefineTest : public SurfKernelTest {
 protected:
  /* A wavy bicubic over 7 x 7 points, x = i, y = j. */
  gdx_nurb_surf *Wavy() {
    std::vector<double> ctrl;
    for (int j = 0; j < 7; j++)
      for (int i = 0; i < 7; i++) ctrl.insert(ctrl.end(), {(double)i, (double)j, 0.6 * std::sin(1.3 * i + 0.7 * j), 1});
    // Eleven knots for seven points of degree 3, used in both directions.
    const std::vector<double> k = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    return Surf(3, 3, k, k, ctrl);
  }
  /* Runs the refinement from 12 samples and a cubic of 5 control points. */
  MSG_ID Refine(gdx_nurb_surf *s, int flags, double fixed, double d, int iters, std::vector<double> &T,
                std::vector<double> &K, int *ncp) {
    // The refinement takes the addresses of these arrays because it may replace them with longer
    // ones. They are therefore allocated on the heap, and the pointers freed at the end are those
    // that came back from the call.
    double *parms = (double *)malloc(12 * sizeof(double)), *knots = (double *)malloc(9 * sizeof(double));
    // Dividing by 11 puts the twelve samples on 0 to 1 with both ends included.
    for (int i = 0; i < 12; i++) parms[i] = i / 11.0;
    const double k0[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    std::copy(k0, k0 + 9, knots);
    int n = 12;
    *ncp = 5;
    const MSG_ID st = gdx__RefineOffsetIsoSamples(flags, s, fixed, d, &parms, &n, &knots, 3, ncp, 1e-4, iters);
    // The results are copied out before the arrays are freed, with the lengths as the call left
    // them; a cubic with ncp control points has ncp + 4 knots.
    T.assign(parms, parms + n);
    K.assign(knots, knots + *ncp + 4);
    free(parms);
    free(knots);
    msg_DiscardPending();
    return st;
  }
};

TEST_F(IsoRefineTest, TheRefinedFitKeepsTheOffsetDistance) {
  gdx_nurb_surf *s = Wavy();
  for (int flags : {0, GDX__ALONG_V})
    for (double d : {0.2, -0.3}) {
      std::vector<double> T, K;
      int ncp;
      ASSERT_EQ(Refine(s, flags, 0.4, d, 12, T, K, &ncp), 0) << flags << " " << d;
      EXPECT_GT(ncp, 5);
      // A least squares fit needs more samples than control points, so samples have to be added
      // along with the knots.
      EXPECT_GT((int)T.size(), ncp + 5);
      EXPECT_TRUE(std::is_sorted(K.begin(), K.end()));
      // Looks for a neighbour that is not larger than the one before it; finding none means
      // strictly increasing samples. The knots may repeat and need only be sorted.
      EXPECT_TRUE(std::adjacent_find(T.begin(), T.end(), std::greater_equal<double>()) == T.end());
      EXPECT_EQ(T.front(), 0.0);
      EXPECT_EQ(T.back(), 1.0);
      /* The fit through the offset points at the returned samples. */
      std::vector<double> P(3 * T.size()), N(P.size()), Q(P.size());
      const double fixed = 0.4;
      // The grid is one value wide in the fixed direction, so either way the points come out as a
      // single run in the order of T.
      if (flags)
        ASSERT_EQ(gdx__NurbSurfGridPntsNormals(0, s, &fixed, 1, T.data(), (int)T.size(), P.data(), N.data()), 0);
      else
        ASSERT_EQ(gdx__NurbSurfGridPntsNormals(0, s, T.data(), (int)T.size(), &fixed, 1, P.data(), N.data()), 0);
      // Moves each coordinate by d along the unit normal. A normal that changed sides between
      // samples would make the fitted curve jump.
      for (size_t i = 0; i < P.size(); i++) Q[i] = P[i] + d * N[i];
      double *Tp = T.data(), *Kp = K.data();
      gdx_nurb_curve *fit = nullptr;
      ASSERT_EQ(gdx__FitNurbCurveLsq(0, Q.data(), (int)T.size(), 3, &Tp, 1, &Kp, 1, nullptr, 0, ncp, 4, 1e-5, model, &fit), 0);
      Own(fit);
      // The 201 positions mostly fall between the samples, where the fit is free to drift from the
      // offset.
      for (double t : Sweep(0, 1, 201)) {
        const Pt c = At(fit, t);
        double u, v, foot[3];
        // The fit uses the parameter of the iso-line, so t is already close to the foot. The
        // distance to that foot must be |d| within 2e-4, twice the step the refinement was asked
        // for.
        ASSERT_GE(gdx__ProjectPntNurbSurf(0, s, c.data(), flags ? fixed : t, flags ? t : fixed, 30, PNT_PROJ_TOL, ANGLE_TOL, &u, &v, foot), 1) << t;
        EXPECT_NEAR(Dist(c, {foot[0], foot[1], foot[2]}), std::fabs(d), 2e-4) << flags << " " << d << " at " << t;
      }
    }
}

TEST_F(IsoRefineTest, PassesRunOutAndBadArguments) {
  gdx_nurb_surf *s = Wavy();
  std::vector<double> T, K;
  int ncp;
  /* One pass cannot reach the step: NOCONVERGE, the arrays handed back. */
  EXPECT_EQ(Refine(s, 0, 0.4, 0.2, 1, T, K, &ncp), GDX_NOCONVERGE);
  EXPECT_EQ(K.size(), (size_t)ncp + 4);
  EXPECT_GE(T.size(), 12u);
  /* A fixed parameter off the surface and a degree of 0. */
  EXPECT_EQ(Refine(s, 0, 1.5, 0.2, 5, T, K, &ncp), GDX_PARMOUTOFRANGE);
  // These arrays are on the stack and could not be reallocated or freed, so the degree has to be
  // refused before the refinement starts to replace them.
  double parms[2] = {0, 1}, knots[4] = {0, 0, 1, 1}, *pp = parms, *kp = knots;
  int n = 2, nc = 2;
  EXPECT_EQ(gdx__RefineOffsetIsoSamples(0, s, 0.4, 0.2, &pp, &n, &kp, 0, &nc, 1e-4, 5), GDX_BADDATA);
  msg_DiscardPending();
}

}  // namespace

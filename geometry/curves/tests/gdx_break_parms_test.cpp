/*
** gdx_break_parms_test.cpp -- break parameters of every curve kind (trim
** curves mapped into their own parameter, only values inside the asked
** range), knot span counts and knot simplification, the ruled line
** sampler, the rigid inverse, surface control points and the arc fitting
** counts.
*/
#include <cstdlib>

#include "geometry/curves/gdx_curves.h"
#include "geometry/extract/gdx_iso.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

// Adds two helpers to the shared NURB fixture: one turns the C-style break parameter call into a
// vector, the other builds a curve whose shape is known exactly whatever knots it is given.
class BreakTest : public NurbTest {
 protected:
  // Both outputs start with junk, a non-null pointer and a count of -1, so the call has to set
  // them even when there are no breaks. The array belongs to the caller and comes from the C heap,
  // hence std::free. A failed call returns the single value -999, which matches no expected list.
  std::vector<double> Breaks(MDA_PTR c, double t0, double t1, int flags = 0) {
    double *v = (double *)0x1;
    int n = -1;
    const MSG_ID st = gdx__GetCurveBreakParms(flags, c, t0, t1, &v, &n);
    EXPECT_EQ(st, 0);
    if (st) return {-999};
    std::vector<double> out(v, v + n);
    if (n == 0) {
      EXPECT_EQ(v, nullptr);
    }
    std::free(v);
    return out;
  }
  /* The parabola (t, t^2) over [0, 1] as a quadratic NURB with the
  ** interior knots: control points from the blossoms of t and t^2. */
  MDA_PTR Knotted(const std::vector<double> &inner) {
    // Three equal knots at each end clamp the quadratic to its end points, so there are always
    // three more control points than inner knots. Since the parabola is the same for any inner
    // knots, every one of them is redundant; the simplification test relies on this.
    std::vector<double> U = {0, 0, 0};
    U.insert(U.end(), inner.begin(), inner.end());
    U.insert(U.end(), {1, 1, 1});
    std::vector<double> ctrl;
    const int n = (int)U.size() - 3;
    // For the inner knot 0.25 the vector is 0, 0, 0, 0.25, 1, 1, 1 and the loop gives the four
    // points (0, 0), (0.125, 0), (0.625, 0.25) and (1, 1), each with weight 1.
    for (int i = 0; i < n; i++) ctrl.insert(ctrl.end(), {(U[i + 1] + U[i + 2]) / 2, U[i + 1] * U[i + 2], 0, 1});
    return Nurb(2, U, ctrl);
  }
};

TEST_F(BreakTest, BreakParametersByKind) {
  const MDA_PTR square = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, true);
  // This covers both kinds of run: 0.25 is an exact double knot, while the two knots near 0.5
  // differ by 1e-12 and must still be reported as one break.
  const MDA_PTR nurb = Knotted({0.25, 0.25, 0.5, 0.5 + 1e-12, 0.75});
  const MDA_PTR unit_a = Knotted({0.25}), unit_b = Knotted({0.6});
  const MDA_PTR line2 = Polyline({{0, 0, 0}, {3, 0, 0}});
  /* Degree 1: the middle segment continues the first, the third turns. */
  const MDA_PTR spline = Spline(1, {0, 1, 2, 3}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {2, 0, 0, 1, 0, 0}});
  // A 3 x 4 identity placement, row by row, with the translation in the fourth column.
  const double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // How the expected values arise: a break at 0.6 in the second unit member lies at 1 + 0.6 = 1.6
  // in the composite, or at 1 + (1 - 0.6) = 1.4 when that member is reversed. The trim from 2.5 to
  // 1.5 over the seam at 4 has length 1.5 + 1.5 = 3 and meets vertex 3, the seam and vertex 1 at
  // 0.5, 1.5 and 2.5. The reversed trim from 0.9 meets 0.75 and 0.5 at 0.15 and 0.4.
  struct Case {
    const char *what;
    MDA_PTR curve;
    double t0, t1;
    int flags;
    std::vector<double> want;
  } cases[] = {
      {"polyline of two points", line2, 0, 1, 0, {}},
      {"polyline of five points", square, 0, 4, 0, {1, 2, 3}},
      {"... normalised", square, 0, 4, GDX__BREAK_NORMAL, {0.25, 0.5, 0.75}},
      {"... inside (1.5, 4) only", square, 1.5, 4, 0, {2, 3}},
      {"... a vertex at t0 is not inside", square, 1, 3, 0, {2}},
      {"NURB: distinct knots, a run within KNOT_TOL once", nurb, 0, 1, 0, {0.25, 0.5, 0.75}},
      {"NURB inside (0.3, 0.8)", nurb, 0.3, 0.8, 0, {0.5, 0.75}},
      {"composite of two unit members: the joint", Comp({unit_a, unit_b}), 0, 2, 0, {0.25, 1, 1.6}},
      {"composite, second member reversed", Comp({unit_a, unit_b}, {1, 0}), 0, 2, 0, {0.25, 1, 1.4}},
      {"composite, first member reversed, normalised", Comp({unit_a, line2}, {0, 1}), 0, 2, GDX__BREAK_NORMAL,
       {0.375, 0.5}},
      {"offset curve: its base's, inside its range", Offset(nurb, {0, 0, 1}, 0.1, 0.3, 1), 0, 1, 0, {0.5, 0.75}},
      {"trim across the seam of a closed polyline", Trim(square, 1, 2.5, 1.5), 0, 3, 0, {0.5, 1.5, 2.5}},
      {"trim against the sense across the seam", Trim(square, 0, 1.5, 2.5), 0, 3, 0, {0.5, 1.5, 2.5}},
      {"trim inside an open base", Trim(nurb, 1, 0.4, 0.9), 0, 0.5, 0, {0.1, 0.35}},
      {"reversed trim of an open base", Trim(nurb, 0, 0.9, 0.4), 0, 0.5, 0, {0.15, 0.4}},
      {"spline: only where its segments turn", spline, 0, 3, 0, {2}},
      {"arc", Arc(0, 0, 0, 1, 0, 6, m), 0, 6, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> got = Breaks(c.curve, c.t0, c.t1, c.flags);
    // This has to stop the test on a mismatch, because the loop below indexes the expected list by
    // the size of the result.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], c.want[i], 1e-12) << i;
  }
  /* Not a curve: INVALIDENTITYTYPE, issued; nothing handed out. */
  const MDA_PTR ruled = Make<gdx_ruled_surf>(GDX_RULED_SURF, [](gdx_ruled_surf *) {}, [&](gdx_ruled_surf *r) {
    r->first_curve = line2;
    r->second_curve = line2;
  });
  double *v = nullptr;
  int n = 5;
  EXPECT_EQ(gdx__GetCurveBreakParms(0, ruled, 0, 1, &v, &n), GDX_INVALIDENTITYTYPE);
  EXPECT_EQ(msg_LastStatus.id, GDX_INVALIDENTITYTYPE);
  // On a wrong entity type the count keeps its old value, in contrast to a successful call without
  // breaks, which sets it to zero.
  EXPECT_EQ(n, 5);
  EXPECT_EQ(gdx__GetCurveBreakParms(0, MDA_NULL_PTR, 0, 1, &v, &n), GDX_INVALIDENTITYTYPE);
  /* A memory failure on the way hands nothing out. */
  const MDA_PTR two = Comp({unit_a, nurb});
  // Each round lets the forced failure strike later in the call, until a round gets through
  // without one; that success ends the loop and its array is freed here.
  for (int k = 1; k < 6; k++) {
    gdx__fail_countdown = k;
    double *w = nullptr;
    const MSG_ID st = gdx__GetCurveBreakParms(0, two, 0, 2, &w, &n);
    // Switched off straight after the call, so that the failure cannot hit an allocation made
    // outside the function under test.
    gdx__fail_countdown = -1;
    if (!st) {
      std::free(w);
      break;
    }
    EXPECT_EQ(st, GDX_NOMEMORY) << k;
    EXPECT_EQ(w, nullptr);
  }
}

TEST_F(BreakTest, KnotSpansAndSimplification) {
  // The expected count is one plus the number of distinct knots strictly between a and b, looking
  // from index start onwards. From index 3 over 0.5 to 2.5 the knots 1 and 2 give 3; from index 5
  // over 0 to 3 only the double knot 2 is left, giving 2; over 3 to 4 there is none, giving 1.
  const double U[] = {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
  struct Case {
    int start;
    double a, b;
    int want;
  } cases[] = {{3, 0, 3, 3}, {3, 0.5, 2.5, 3}, {3, 1, 2, 1}, {3, 1.5, 3, 2}, {0, 0, 1, 1}, {5, 0, 3, 2}, {3, 3, 4, 1}};
  for (const Case &c : cases)
    EXPECT_EQ(gdx__CountKnotSpans(U, 11, c.start, c.a, c.b), c.want) << c.start << " " << c.a << " " << c.b;

  /* One span: nothing made. */
  MDA_PTR out = 7;
  // The handle holds 7 beforehand, so the null check shows that the call cleared it. Status 0 with
  // a null handle means that there was nothing to simplify, not that the call failed.
  EXPECT_EQ(gdx__SimplifyNurbKnots(0, model, Knotted({}), 1e-3, &out), 0);
  EXPECT_EQ(out, MDA_NULL_PTR);
  /* A quadratic with knots it does not need loses them, within the
  ** tolerance and stored; a wiggly one keeps them (no curve). */
  const MDA_PTR smooth = Knotted({0.2, 0.4, 0.6, 0.8});
  ASSERT_EQ(gdx__SimplifyNurbKnots(GDX__KEEP_LOCKED, model, smooth, 1e-6, &out), 0);
  ASSERT_NE(out, MDA_NULL_PTR);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, smooth, &rec), 0);
  const gdx_nurb_curve *src = (const gdx_nurb_curve *)rec;
  ASSERT_EQ(mda_LockEntity(0, out, &rec), 0);
  const gdx_nurb_curve *simple = (const gdx_nurb_curve *)rec;
  // Six knots are just the two triple end knots of a quadratic, so all four inner knots have gone.
  EXPECT_EQ(simple->num_of_knots, 6) << "one parabola";
  for (double t : Sweep(0, 1, 41)) EXPECT_LT(Dist(At(simple, t), At(src, t)), 1e-6) << t;
  ASSERT_EQ(mda_UnlockEntity(0, out), 0);
  ASSERT_EQ(mda_UnlockEntity(0, out), 0) << "kept locked: two unlocks";
  ASSERT_EQ(mda_UnlockEntity(0, smooth), 0);
  std::vector<double> wiggle = {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1};
  // The y values of the control points swing between 1 and -1, so no inner knot can go without
  // moving the curve by far more than 1e-3.
  const MDA_PTR bumpy = Nurb(2, wiggle, {0, 0, 0, 1, 1, 1, 0, 1, 2, -1, 0, 1, 3, 1, 0, 1, 4, -1, 0, 1, 5, 0, 0, 1});
  EXPECT_EQ(gdx__SimplifyNurbKnots(0, model, bumpy, 1e-3, &out), 0);
  EXPECT_EQ(out, MDA_NULL_PTR);
  /* A curve bounded inside its knots: the piece between the bounds. */
  const double b[2] = {0.1, 0.9};
  // Each control point sits at the mean of its two inner knots, (0 + 0.3) / 2 = 0.15, (0.3 + 0.7)
  // / 2 = 0.5 and (0.7 + 1) / 2 = 0.85, which makes x = y = t exactly. Knot removal therefore
  // costs nothing, even at a tolerance of 1e-9.
  const MDA_PTR piece = Nurb(2, {0, 0, 0, 0.3, 0.7, 1, 1, 1}, {0, 0, 0, 1, 0.15, 0.15, 0, 1, 0.5, 0.5, 0, 1, 0.85, 0.85, 0, 1, 1, 1, 0, 1}, false,
                             false, b);
  ASSERT_EQ(gdx__SimplifyNurbKnots(0, model, piece, 1e-9, &out), 0);
  ASSERT_NE(out, MDA_NULL_PTR) << "x = y = t needs no inner knot";
  ASSERT_EQ(mda_LockEntity(0, out, &rec), 0);
  simple = (const gdx_nurb_curve *)rec;
  // The result keeps the parameters of its source: its knots run from 0.1 to 0.9 and are not
  // rescaled to 0 to 1.
  EXPECT_NEAR(simple->knots[0], 0.1, 1e-12);
  EXPECT_NEAR(simple->knots[simple->num_of_knots - 1], 0.9, 1e-12);
  for (double t : Sweep(0.1, 0.9, 9)) EXPECT_NEAR(At(simple, t)[0], At(simple, t)[1], 1e-9) << "on y = x";
  ASSERT_EQ(mda_UnlockEntity(0, out), 0);
}

TEST_F(BreakTest, RuledLineSamples) {
  // Both control points coincide, so this edge of the ruled surface has no length, while the other
  // edge is 5.9 long.
  const MDA_PTR point = Nurb(1, {0, 0, 1, 1}, {2, 2, 2, 1, 2, 2, 2, 1});
  const MDA_PTR line = Nurb(1, {0, 0, 1, 1}, {0, 0, 0, 1, 5.9, 0, 0, 1});
  const MDA_PTR ruled = Make<gdx_ruled_surf>(GDX_RULED_SURF, [](gdx_ruled_surf *) {}, [&](gdx_ruled_surf *r) {
    r->first_curve = point;
    r->second_curve = line;
  });
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, ruled, &rec), 0);
  const gdx_ruled_surf *s = (const gdx_ruled_surf *)rec;
  // The fixed parameter blends between the two edges: at 0 the samples stay on the point, so two
  // of them and length 0 remain; at 0.5 the line is half as long, and 0.2 to 0.9 covers 0.7 * 5.9
  // / 2 = 2.065 of it. With t0 above t1 the samples run backwards, but the length stays positive.
  struct Case {
    double fixed, t0, t1;
    int count;
    double length;
  } cases[] = {{1, 0, 1, 60, 5.9}, {1, 0.5, 0.25, 60, 5.9 / 4}, {0, 0, 1, 2, 0}, {0.5, 0.2, 0.9, 60, 0.7 * 5.9 / 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fixed);
    double *P = nullptr, *T = nullptr, L = -1;
    int n = 0;
    ASSERT_EQ(gdx__SampleSurfCurve(0, s, c.fixed, c.t0, c.t1, &P, &T, &n, &L), 0);
    EXPECT_EQ(n, c.count);
    EXPECT_NEAR(L, std::fabs(c.length), 1e-12);
    EXPECT_EQ(T[0], c.t0);
    EXPECT_EQ(T[n - 1], c.t1) << "ends exactly at t1";
    for (int k = 0; k < n; k++) {
      double q[3];
      ASSERT_EQ(gdx__EvalRuledSurfPnt(GDX_PARM_NORMALISED, s, T[k], c.fixed, q), 0);
      // Compared bit for bit: each stored point must be what the surface evaluator gives at the
      // stored parameter, not merely close to it.
      EXPECT_EQ(std::vector<double>(q, q + 3), std::vector<double>(P + 3 * k, P + 3 * k + 3)) << k;
    }
    std::free(P);
    std::free(T);
  }
  /* Samples 0.1 apart along a line of 5.9 with MODEL_SPACE_PNT_TOL 0.2:
  ** every other one kept, the last one in place of its close neighbour. */
  MODEL_SPACE_PNT_TOL = 0.15;
  double *P = nullptr, *T = nullptr, L;
  int n;
  ASSERT_EQ(gdx__SampleSurfCurve(0, s, 1, 0, 1, &P, &T, &n, &L), 0);
  // Of the samples 0 to 59, those with even numbers are 0.2 apart and pass the tolerance of 0.15,
  // which keeps 30 up to number 58. Number 59 is only 0.1 further on, so it replaces 58, and the
  // sample before it is number 56.
  EXPECT_EQ(n, 30);
  EXPECT_EQ(T[n - 1], 1.0);
  EXPECT_NEAR(T[n - 2], 56.0 / 59, 1e-15);
  // Dropping samples must not shorten the reported length.
  EXPECT_NEAR(L, 5.9, 1e-12);
  std::free(P);
  std::free(T);
  ASSERT_EQ(mda_UnlockEntity(0, ruled), 0);
}

TEST_F(BreakTest, RigidInverse) {
  std::mt19937 g(3);
  std::uniform_real_distribution<double> d(-1, 1);
  for (int k = 0; k < 50; k++) {
    // The fixed seed makes every run use the same 50 motions, with angles within 3 radians and
    // translations within 100 on each axis.
    double axis[3] = {d(g), d(g), d(g)}, R[9], m[12], inv[12];
    ASSERT_EQ(mth_RotationMatrix(axis, 3 * d(g), R), 0);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) m[4 * i + j] = R[3 * i + j];
      m[4 * i + 3] = 100 * d(g);
    }
    ASSERT_EQ(gdx__InvertRigidMatrix(0, m, inv), 0);
    /* M x M^-1 = I: rotation parts and translations. */
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 4; j++) {
        // The matrices leave out their last row, 0 0 0 1. In the product it contributes the
        // translation of m to the fourth column and nothing to the others.
        double v = j == 3 ? m[4 * i + 3] : 0.0;
        for (int k2 = 0; k2 < 3; k2++) v += m[4 * i + k2] * inv[4 * k2 + j];
        // Translations get the looser bound because they reach 100, so their rounding errors are
        // larger than those of the rotation part.
        EXPECT_NEAR(v, i == j ? 1.0 : 0.0, j == 3 ? 1e-12 : 1e-14) << k << ": " << i << ", " << j;
      }
    /* In place gives the same. */
    double same[12];
    std::copy(m, m + 12, same);
    // With input and output the same array, the inverse must not read an element that it has
    // already overwritten.
    gdx__InvertRigidMatrix(0, same, same);
    EXPECT_EQ(std::vector<double>(same, same + 12), std::vector<double>(inv, inv + 12));
  }
}

TEST_F(BreakTest, SurfaceControlPoints) {
  gdx_nurb_surf *s = Surf(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                          {2, 4, 6, 2, 1, 1, 1, 1, 3, 3, 3, 3, 8, 4, 0, 4});
  double q[3];
  gdx__NurbSurfCtrlPnt(s, 0, 0, q);
  EXPECT_EQ(std::vector<double>(q, q + 3), (std::vector<double>{2, 4, 6})) << "not rational: as stored";
  // The same stored numbers now count as weighted coordinates, so the point is divided by its
  // weight: (2, 4, 6) with weight 2 becomes (1, 2, 3), and (8, 4, 0) with weight 4 becomes (2, 1,
  // 0).
  s->rational = 1;
  gdx__NurbSurfCtrlPnt(s, 0, 0, q);
  EXPECT_EQ(std::vector<double>(q, q + 3), (std::vector<double>{1, 2, 3}));
  gdx__NurbSurfCtrlPnt(s, 1, 1, q);
  EXPECT_EQ(std::vector<double>(q, q + 3), (std::vector<double>{2, 1, 0})) << "column 1 of row 1";
}

TEST_F(BreakTest, ArcFitCounts) {
  constexpr double pi = std::numbers::pi;
  // The tolerances are the rows of the table and the sweeps its columns. The blend below takes r +
  // 1 and c + 1 as the next corner, so both must keep the table's order.
  const double tols[7] = {1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
  const double sweeps[5] = {pi / 6, pi / 2, pi, 1.5 * pi, 2 * pi};
  /* The tables as given, [degree][row][column] = samples/ctrl. */
  const int table[3][7][5][2] = {
      {{{8, 3}, {9, 4}, {10, 5}, {14, 7}, {16, 8}},
       {{8, 3}, {10, 5}, {13, 7}, {20, 10}, {22, 12}},
       {{9, 4}, {13, 7}, {20, 11}, {30, 16}, {38, 20}},
       {{10, 5}, {17, 10}, {31, 17}, {45, 25}, {59, 32}},
       {{12, 7}, {34, 16}, {57, 28}, {80, 41}, {105, 53}},
       {{20, 10}, {55, 26}, {88, 49}, {135, 72}, {190, 94}},
       {{32, 16}, {80, 43}, {165, 85}, {230, 125}, {300, 165}}},
      {{{9, 4}, {9, 4}, {10, 5}, {14, 7}, {15, 8}},
       {{9, 4}, {10, 5}, {13, 7}, {16, 9}, {22, 11}},
       {{9, 4}, {13, 7}, {20, 11}, {25, 13}, {30, 16}},
       {{10, 5}, {17, 9}, {30, 14}, {39, 20}, {50, 25}},
       {{12, 7}, {28, 13}, {45, 23}, {62, 33}, {80, 42}},
       {{18, 9}, {44, 21}, {72, 39}, {115, 58}, {150, 74}},
       {{28, 14}, {70, 35}, {124, 65}, {188, 97}, {250, 128}}},
      {{{10, 5}, {10, 5}, {10, 5}, {11, 6}, {15, 8}},
       {{10, 5}, {10, 5}, {11, 6}, {15, 8}, {20, 10}},
       {{10, 5}, {11, 6}, {15, 8}, {20, 10}, {23, 12}},
       {{10, 5}, {15, 6}, {18, 10}, {24, 13}, {31, 15}},
       {{10, 5}, {19, 8}, {25, 12}, {33, 16}, {38, 20}},
       {{11, 6}, {18, 10}, {30, 16}, {43, 22}, {55, 28}},
       {{13, 7}, {30, 17}, {42, 21}, {60, 29}, {75, 38}}},
  };
  /* Every entry at its own corner gives itself. */
  for (int deg = 2; deg <= 4; deg++)
    for (int r = 0; r < 7; r++)
      for (int c = 0; c < 5; c++) {
        int s = 0, k = 0;
        ASSERT_EQ(gdx__ArcFitCounts(deg, sweeps[c], tols[r], &s, &k), 0);
        EXPECT_EQ(s, table[deg - 2][r][c][0]) << deg << " " << r << " " << c;
        EXPECT_EQ(k, table[deg - 2][r][c][1]) << deg << " " << r << " " << c;
      }
  int s, k;
  ASSERT_EQ(gdx__ArcFitCounts(2, pi, 1e-4, &s, &k), 0);
  EXPECT_EQ(s, 20);
  EXPECT_EQ(k, 11);
  /* Between corners: never fewer than the blend of the four entries
  ** around, and less than one more. */
  std::mt19937 g(9);
  std::uniform_real_distribution<double> lr(0, 6), lc(0, 4);
  for (int n = 0; n < 300; n++) {
    // The casts give rows 0 to 5 and columns 0 to 3, so that the neighbours r + 1 and c + 1 stay
    // inside the table.
    const int deg = 2 + n % 3, r = (int)lr(g), c = (int)lc(g);
    const double ft = lr(g) / 6, fs = lc(g) / 4;
    const double tol = tols[r] + ft * (tols[r + 1] - tols[r]), sweep = sweeps[c] + fs * (sweeps[c + 1] - sweeps[c]);
    const auto &e = table[deg - 2];
    // The blend goes along the sweep first and then along the tolerance, linear in the tolerance
    // itself and not in its logarithm. For degree 2, r = c = 2 and both fractions 0.5, the control
    // counts 11, 16, 17 and 25 give 13.5 and 21, hence 17.25, and only 18 satisfies the bounds.
    double want[2];
    for (int f = 0; f < 2; f++) {
      const double a = e[r][c][f] + fs * (e[r][c + 1][f] - e[r][c][f]);
      const double b = e[r + 1][c][f] + fs * (e[r + 1][c + 1][f] - e[r + 1][c][f]);
      want[f] = a + ft * (b - a);
    }
    ASSERT_EQ(gdx__ArcFitCounts(deg, sweep, tol, &s, &k), 0);
    EXPECT_GE(k, want[1] - 1e-9) << n;
    // The second bound leaves room for the degree + 1 control points that a curve needs at the
    // least, even where the blend lies lower.
    EXPECT_LT(k, std::max(want[1] + 1, deg + 1.5)) << n;
    EXPECT_GE(s, want[0] - 1e-9) << n;
    // The sample count has no upper bound here, since it must also stay at least five above the
    // control count.
    EXPECT_GE(s, k + 5) << n;
  }
  /* Below the smallest tolerance and above the largest: the end rows. */
  ASSERT_EQ(gdx__ArcFitCounts(3, pi, 1e-12, &s, &k), 0);
  EXPECT_EQ(s, 124);
  ASSERT_EQ(gdx__ArcFitCounts(3, pi, 0.5, &s, &k), 0);
  EXPECT_EQ(k, 5);
  EXPECT_EQ(s, 10);
  // Valid input is a degree from 2 to 4 and a sweep above zero up to a full turn; exactly 2 pi
  // passes above, 1e-12 more is refused. NaN needs its own cases because every ordered comparison
  // with it is false.
  struct Bad {
    int degree;
    double sweep, tol;
  } bad[] = {{2, 0, 1e-3}, {2, -1, 1e-3}, {2, 2 * pi + 1e-12, 1e-3}, {1, pi, 1e-3}, {5, pi, 1e-3}, {3, NAN, 1e-3},
             {3, pi, NAN}};
  for (const Bad &b : bad) {
    s = k = -1;
    EXPECT_EQ(gdx__ArcFitCounts(b.degree, b.sweep, b.tol, &s, &k), GDX_BADDATA) << b.degree << " " << b.sweep;
    // A refused call leaves the sample count untouched.
    EXPECT_EQ(s, -1);
  }
  EXPECT_EQ(msg_LastStatus.id, 0) << "not issued";
}

}  // namespace

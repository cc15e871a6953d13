/*
** gdx_TransformCurve_test.cpp -- curves moved, mirrored, scaled and
** reversed in place: every point lands where the matrix takes it, a
** reversed curve is the original traced backwards, refusals change
** nothing.
*/
#include <random>

#include "curve_fixture.h"
#include "geometry/curves/gdx_curves.h"

namespace {

using Pts = std::vector<std::array<double, 3>>;

// The tests compare sampled points before and after an operation, so they hold for any kind of
// curve. Records are read directly just where the stored form itself matters.
class XformCurve : public CurveTest {
 protected:
  /* Points at normalised parameters. */
  static Pts Sample(MDA_PTR c, bool backwards = false) {
    Pts out;
    // Normalised parameters run from 0 to 1 for each kind, so curves with different ranges can be
    // compared. Backwards reads at 1 - s, so the entry for 0.27 is taken at 0.73 and the results
    // keep their places in the list.
    for (double s : {0.0, 0.1, 0.27, 0.5, 0.61, 0.9, 1.0}) {
      gdx_point d[1];
      EXPECT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c, backwards ? 1.0 - s : s, 0, d), 0);
      out.push_back({d[0][0], d[0][1], d[0][2]});
    }
    return out;
  }
  static double Dist(const std::array<double, 3> &a, const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  }
  template <typename R>
  R Read(MDA_PTR p) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    // This is a shallow copy. Numbers and entity pointers stay usable after the unlock, but arrays
    // still belong to the stored record, so the tests compare such a pointer with null and do not
    // follow it.
    R r = *(R *)rec;
    mda_UnlockEntity(0, p);
    return r;
  }
  /* One curve of every kind; the name says what it is. */
  std::vector<std::pair<std::string, MDA_PTR>> Kinds() {
    // Matrices are three rows of four, with the translation in the last column. This one is a
    // quarter turn about z with a shift of (2, -1, 0.5); the next tilts about x with cosine 0.6
    // and sine 0.8 and lifts by 1.
    const double place[12] = {0, -1, 0, 2, 1, 0, 0, -1, 0, 0, 1, 0.5};
    const double tilt[12] = {1, 0, 0, 0, 0, 0.6, -0.8, 0, 0, 0.8, 0.6, 1};
    // This curve ends at (4, 2, 1), where the line below starts, so the two form a joined
    // composite. It is also listed on its own, so changing the cubic entry changes the composite's
    // member too. Callers therefore sample each curve right before they change it.
    MDA_PTR cubic = Nurb(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                         {0, 0, 0, 1, 1, 2, 0, 1, 2, 1, 1, 1, 3, 0, 0, 1, 4, 2, 1, 1});
    // An exact quarter of the unit circle. Its middle point (1, 1) has weight sqrt(0.5) and is
    // stored multiplied by it.
    MDA_PTR quarter = Nurb(2, {0, 0, 0, 1, 1, 1},
                           {1, 0, 0, 1, std::sqrt(0.5), std::sqrt(0.5), 0, std::sqrt(0.5), 0, 1, 0, 1},
                           true);
    MDA_PTR line = Nurb(1, {0, 0, 1, 1}, {4, 2, 1, 1, 5, 2, 1, 1});
    MDA_PTR base = Arc(0, 0, 0, 2, 0.3, 2.5);
    // Only the model curve is set on the edge, so its points have to be sampled through Traced.
    MDA_PTR edge = Make<gdx_edge_curve>(GDX_EDGE_CURVE, [](gdx_edge_curve *) {},
                                        [&](gdx_edge_curve *e) { e->mod_curve = Arc(1, 1, 0, 1, 0, 2); });
    return {
        {"arc", Arc(1, 2, 0.5, 3, 0.2, 4.0)},
        {"arc with matrix", Arc(1, 2, 0.5, 3, -1, 7.5, tilt)},
        {"ellipse", Conic(2, {2, 1, 0.5, -1, 0.3}, 0.5, 5.0, 0.4, place)},
        {"parabola", Conic(1, {0.5, -1, 2, 0, 0}, -1, 2)},
        {"hyperbola", Conic(3, {1, 2, 0, 0.5, 0.2}, -1, 1.2, 0.5, tilt)},
        {"rational NURB", quarter},
        {"cubic NURB", cubic},
        {"spline", Spline(3, {0, 1, 2.5}, {{1, 2, 0, 0.1, 0, 1, -1, 0, 2, 0, 0, 0.5},
                                           {3.1, 0, 1, 0, 1.9, -1, 0, 0.2, 3.5, 0, 0, 0}})},
        {"polyline", Polyline({{0, 0, 0}, {1, 0, 0.5}, {1, 2, 1}, {3, 2, 0}})},
        {"composite", Comp({cubic, line}, {1, 1})},
        {"offset", Offset(base, {0, 0, 1}, 0.25, 0.3, 2.5)},
        {"trim", Trim(Nurb(2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 1, 1, 3, 1, 0, 1}), 1,
                      0.2, 0.8)},
        {"edge", edge},
    };
  }
  /* What the edge curve's points are: its model curve's. */
  MDA_PTR Traced(MDA_PTR c) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, c, &rec), 0);
    // The kind is read from the header that each record starts with. The pointer is copied out
    // before the unlock, after which the record must not be touched.
    MDA_PTR t = ((gdx_header *)rec)->dtf == GDX_EDGE_CURVE ? ((gdx_edge_curve *)rec)->mod_curve : c;
    mda_UnlockEntity(0, c);
    return t;
  }
};

TEST_F(XformCurve, PointsFollowRigidMotionsMirrorsAndUniformScales) {
  // The fixed seed gives the same matrices on each run, so a failing case number can be repeated.
  std::mt19937 g(29);
  std::uniform_real_distribution<double> ang(-3, 3), tr(-10, 10), sc(0.2, 5);
  for (int k = 0; k < 6; k++) {
    double m[12];
    gdx_MatrixFromAngles(0, ang(g), ang(g), ang(g), tr(g), tr(g), tr(g), m);
    // Of the six cases, 2 and 5 are scaled and the odd ones mirrored, so case 5 has both and cases
    // 0 and 4 are plain rigid motions.
    const double s = (k % 3 == 2) ? sc(g) : 1.0;
    // Entries 3, 7 and 11 are the translation and keep their size. The other nine share one
    // factor, which keeps the scale uniform, as the offset in the list requires.
    for (int i = 0; i < 12; i++)
      if (i % 4 != 3) m[i] *= s;
    // Negating the first column flips the sign of the determinant, which turns the rotation into a
    // mirror.
    if (k % 2) /* mirror in the first axis */
      for (int r = 0; r < 3; r++) m[4 * r] = -m[4 * r];
    for (auto &[what, c] : Kinds()) {
      const auto before = Sample(Traced(c));
      ASSERT_EQ(gdx_TransformCurve(0, c, m), 0) << what;
      // Traced is asked again after the move, so the check follows whichever curve the edge holds
      // by then.
      const auto after = Sample(Traced(c));
      for (size_t i = 0; i < before.size(); i++) {
        double want[3];
        gdx_TransformPoints(0, 1, m, before[i].data(), want);
        // The allowance grows with the scale, as rounding errors are magnified together with the
        // coordinates.
        EXPECT_LT(Dist(after[i], want), 1e-12 * 20 * s) << what << " case " << k << " point " << i;
      }
    }
  }
}

TEST_F(XformCurve, UnevenScalesKeepPlaneNormalsNormal) {
  // The normal (-1, -1, 1) must become (-2.5, -1, 3) before it is made unit length: the moved
  // edges are (1, 0.5, 1) and (0, 3, 1), and both give 0 with it. Applying the matrix to the
  // normal itself would give (-1, -3.5, 1), which is off by -1.75 on the first edge. Normals need
  // the inverse transpose.
  const double stretch[12] = {1, 0, 0, 0, 0.5, 3, 0, 1, 0, 0, 1, 0};
  void *rec;
  MDA_PTR p = Polyline({{0, 0, 0}, {1, 0, 1}, {0, 1, 1}});
  Change<gdx_polyline>(p, [](gdx_polyline *q) {
    q->planar = 1;
    const double n = std::sqrt(3.0);
    q->plane_normal[0] = -1 / n, q->plane_normal[1] = -1 / n, q->plane_normal[2] = 1 / n;
  });
  ASSERT_EQ(gdx_TransformCurve(0, p, stretch), 0);
  ASSERT_EQ(mda_LockEntity(0, p, &rec), 0);
  const gdx_polyline *q = (const gdx_polyline *)rec;
  for (int i = 1; i < 3; i++) {
    double e = 0;
    // The dot product of an edge with the normal, which is zero exactly when the edge lies in the
    // plane.
    for (int c = 0; c < 3; c++) e += (q->points[i][c] - q->points[0][c]) * q->plane_normal[c];
    EXPECT_NEAR(e, 0.0, 1e-14) << "edge " << i;
  }
  EXPECT_NEAR(std::hypot(q->plane_normal[0], q->plane_normal[1], q->plane_normal[2]), 1.0, 1e-15);
  mda_UnlockEntity(0, p);
}

TEST_F(XformCurve, RefusalsLeaveEveryRecordAsItWas) {
  const double stretch[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const double nan_m[12] = {1, 0, 0, NAN, 0, 1, 0, 0, 0, 0, 1, 0};
  const double inf_m[12] = {1, 0, 0, 0, 0, INFINITY, 0, 0, 0, 0, 1, 0};
  // The zero third row flattens everything onto z = 0. Such a matrix has no inverse, so it is
  // refused although its entries are finite.
  const double flat[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  double turn[12];
  gdx_MatrixFromAngles(0, 0.1, 0.2, 0.3, 1, 2, 3, turn);
  MDA_PTR arc = Arc(0, 0, 0, 1, 0, 1);
  MDA_PTR bad = Nurb(2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1});
  Change<gdx_nurb_curve>(bad, [](gdx_nurb_curve *c) { c->knots[3] = -5; }); /* decreasing knots */
  struct Case {
    std::string what;
    MDA_PTR c;
    const double *m;
    MSG_ID want;
  } cases[] = {
      {"offset, uneven scale", Comp({arc, Offset(Arc(0, 0, 0, 2, 0, 1), {0, 0, 1}, 0.5, 0, 1)}), stretch,
       GDX_BADDATA},
      {"damaged member", Comp({arc, bad}), turn, GDX_BADDATA},
      {"NaN matrix", arc, nan_m, GDX_BADDATA},
      {"infinite matrix", arc, inf_m, GDX_BADDATA},
      {"singular matrix", arc, flat, GDX_BADDATA},
      {"not a curve", Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {}), turn,
       GDX_ENTITYNOTCURVE},
  };
  for (const Case &c : cases) {
    const auto before = Read<gdx_arc>(arc);
    // All cases share this arc, and its matrix must still be null at the start of each one, or an
    // earlier refusal has left something behind.
    ASSERT_EQ(before.matrix, nullptr);
    EXPECT_EQ(gdx_TransformCurve(0, c.c, c.m), c.want) << c.what;
    const auto after = Read<gdx_arc>(arc);
    // Comparing the whole record also catches a replaced matrix pointer, not just changed numbers.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what;
    msg_DiscardPending();
  }
}

TEST_F(XformCurve, ArcMovedByItsMatrixInverseHasNone) {
  double m[12], inv[12];
  gdx_MatrixFromAngles(0, 0.7, -0.4, 2.1, 3, -2, 1, m);
  // The product of the two matrices is the identity only up to rounding, so the null pointer
  // expected below requires a test for the identity with some tolerance.
  gdx__InvertMatrix(m, inv);
  for (MDA_PTR c : {Arc(1, 2, 0, 3, 0, 2, m), Conic(2, {2, 1, 0, 0, 0}, 0, 1, 0, m)}) {
    ASSERT_EQ(gdx_TransformCurve(0, c, inv), 0);
    void *rec;
    ASSERT_EQ(mda_LockEntity(0, c, &rec), 0);
    const double *mat = ((gdx_header *)rec)->dtf == GDX_ARC ? ((gdx_arc *)rec)->matrix : ((gdx_conic *)rec)->matrix;
    EXPECT_EQ(mat, nullptr);
    mda_UnlockEntity(0, c);
  }
}

TEST_F(XformCurve, TrimOnASharedBaseGetsItsOwnCopy) {
  MDA_PTR base = Nurb(2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 1, 1, 3, 1, 0, 1});
  MDA_PTR a = 0, b = 0;
  // Both trims refer to the same base entity. Moving the base in place for one of them would drag
  // the other along.
  ASSERT_EQ(gcr_TrimCurve(0, MDA_NULL_PTR, 1, 0.1, 0.6, base, model, &a), 0);
  ASSERT_EQ(gcr_TrimCurve(0, MDA_NULL_PTR, 1, 0.3, 0.9, base, model, &b), 0);
  const auto base_pts = Sample(base);
  const auto a_pts = Sample(a);
  const double move[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(gdx_TransformCurve(0, a, move), 0);
  EXPECT_NE(Read<gdx_trim_curve>(a).curve, base);
  EXPECT_EQ(Read<gdx_trim_curve>(b).curve, base);
  // Compared without tolerance, since a base that was not touched must evaluate to the very same
  // numbers.
  EXPECT_EQ(Sample(base), base_pts);
  const auto moved = Sample(a);
  for (size_t i = 0; i < moved.size(); i++) {
    const double want[3] = {a_pts[i][0] + 5, a_pts[i][1], a_pts[i][2]};
    EXPECT_LT(Dist(moved[i], want), 1e-14);
  }
  // Giving the first trim its own copy changes who refers to the base, so the model's back
  // pointers must have been updated along with it.
  EXPECT_EQ(mda_CheckBackPtrs(0, model), 0);
  /* Now the base has one parent: the next move is in place. */
  ASSERT_EQ(gdx_TransformCurve(0, b, move), 0);
  EXPECT_EQ(Read<gdx_trim_curve>(b).curve, base);
  EXPECT_EQ(mda_CheckBackPtrs(0, model), 0);
}

TEST_F(XformCurve, MirroredOffsetStaysOnItsSideAndScaledKeepsItsShape) {
  MDA_PTR off = Offset(Arc(0, 0, 0, 2, 0, 1.5), {0, 0, 1}, 0.5, 0, 1.5);
  // A mirror in x combined with a scale of 3 and a shift of 1, so side and size are tested in one
  // move.
  const double mirror_scale[12] = {-3, 0, 0, 1, 0, 3, 0, 0, 0, 0, 3, 0};
  const auto before = Sample(off);
  ASSERT_EQ(gdx_TransformCurve(0, off, mirror_scale), 0);
  const auto after = Sample(off);
  for (size_t i = 0; i < before.size(); i++) {
    double want[3];
    gdx_TransformPoints(0, 1, mirror_scale, before[i].data(), want);
    EXPECT_LT(Dist(after[i], want), 1e-12) << i;
  }
  // The distance 0.5 grows to 0.5 * 3 = 1.5 and stays positive. That the curve is still on the
  // correct side is shown by the points above, not by a sign here.
  EXPECT_DOUBLE_EQ(Read<gdx_offset_curve>(off).off_distance, 1.5);
}

TEST_F(XformCurve, ReversedCurvesAreTheOriginalsTracedBackwards) {
  for (auto &[what, c] : Kinds()) {
    if (what == "edge") continue;
    const auto before = Sample(c);
    ASSERT_EQ(gdx_ReverseCurve(0, c), 0) << what;
    // The point that was at s must now be found at 1 - s. The second reversal below has to bring
    // it back to s.
    const auto after = Sample(c, true);
    for (size_t i = 0; i < before.size(); i++)
      EXPECT_LT(Dist(after[i], before[i].data()), 1e-12 * 20) << what << " point " << i;
    ASSERT_EQ(gdx_ReverseCurve(0, c), 0) << what;
    const auto again = Sample(c);
    for (size_t i = 0; i < before.size(); i++)
      EXPECT_LT(Dist(again[i], before[i].data()), 1e-12 * 20) << what << " twice, point " << i;
  }
}

TEST_F(XformCurve, DoubleReversalRestoresTheRecord) {
  // The angles include a negative start and ends beyond 2 pi, such as 3.0 to 7.0. They must come
  // back as they were given, not reduced to a single turn.
  struct Case {
    double a0, a1;
  } cases[] = {{0.2, 4.0}, {3.0, 7.0}, {-1.0, 2.0}, {6.5, 9.0}};
  // The diagonal is all ones and the only difference from the identity is the 0.5 beside it, so a
  // check that looked at the diagonal alone would drop this matrix.
  const double shear[12] = {1, 0.5, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (const Case &k : cases) {
    for (const double *m : {(const double *)nullptr, shear}) {
      MDA_PTR a = Arc(1, 2, 0.5, 3, k.a0, k.a1, m);
      const gdx_arc before = Read<gdx_arc>(a);
      ASSERT_EQ(gdx_ReverseCurve(0, a), 0);
      /* A shear is no identity: the matrix stays however its diagonal looks. */
      if (m) {
        EXPECT_NE(Read<gdx_arc>(a).matrix, nullptr);
      }
      ASSERT_EQ(gdx_ReverseCurve(0, a), 0);
      const gdx_arc after = Read<gdx_arc>(a);
      EXPECT_NEAR(after.start_angle, before.start_angle, 1e-14) << k.a0;
      EXPECT_NEAR(after.end_angle, before.end_angle, 1e-14) << k.a1;
      // The centre and depth are compared exactly: two reversals may cost the angles some
      // rounding, but not these.
      EXPECT_EQ(after.center[1], before.center[1]);
      EXPECT_EQ(after.z_depth, before.z_depth);
      EXPECT_EQ(after.matrix == nullptr, m == nullptr);
    }
  }
  /* A composite's arrays come back in their order; trans_code keeps its
  ** closing joint last. */
  MDA_PTR c = Comp({Arc(0, 0, 0, 1, 0, 1), Polyline({{1, 0, 0}, {2, 0, 0}}), Arc(0, 0, 0, 2, 0, 1)},
                   {1, 0, 1}, {1.0, 2.0, 3.0});
  // Code i belongs to the joint after member i: 10 joins members 0 and 1, 11 joins 1 and 2, and 12
  // closes the curve. Backwards the joint of 2 and 1 comes first, which gives 11, 10, 12. A plain
  // reversal of the array would wrongly put 12 in front.
  Change<gdx_comp_curve>(c, [](gdx_comp_curve *r) {
    r->trans_code[0] = 10, r->trans_code[1] = 11, r->trans_code[2] = 12;
  });
  ASSERT_EQ(gdx_ReverseCurve(0, c), 0);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, c, &rec), 0);
  const gdx_comp_curve *r = (const gdx_comp_curve *)rec;
  EXPECT_EQ(r->trans_code[0], 11);
  EXPECT_EQ(r->trans_code[1], 10);
  EXPECT_EQ(r->trans_code[2], 12);
  // Ranges travel with their members, so the last one, 3.0, is now first.
  EXPECT_EQ(r->parm_range[0], 3.0);
  // Each sense is flipped as well as moved: the old last member had 1 and is now first with 0.
  EXPECT_EQ(r->sense[0], 0);
  EXPECT_EQ(r->sense[1], 1);
  mda_UnlockEntity(0, c);
}

TEST_F(XformCurve, CompositeFailingHalfWayIsUnchanged) {
  MDA_PTR a = Arc(0, 0, 0, 1, 0, 1), p = Polyline({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
  MDA_PTR bad = Nurb(2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1});
  // The damage is done after the curve is built: the fourth knot drops to -5 below the zeros
  // before it, so the record is refused when it is used.
  Change<gdx_nurb_curve>(bad, [](gdx_nurb_curve *n) { n->knots[3] = -5; });
  // The two good members come before the damaged one, so any change already made to them would
  // have to be undone or not made before the failure is found.
  MDA_PTR c = Comp({a, p, bad});
  const auto pa = Sample(a), pp = Sample(p);
  const gdx_arc ra = Read<gdx_arc>(a);
  EXPECT_EQ(gdx_ReverseCurve(0, c), GDX_BADDATA);
  EXPECT_EQ(Sample(a), pa);
  EXPECT_EQ(Sample(p), pp);
  EXPECT_EQ(Read<gdx_arc>(a).matrix, nullptr);
  EXPECT_EQ(Read<gdx_arc>(a).start_angle, ra.start_angle);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, c, &rec), 0);
  // The member order must survive too, not just the members themselves.
  EXPECT_EQ(((gdx_comp_curve *)rec)->curves[0], a);
  mda_UnlockEntity(0, c);
}

TEST_F(XformCurve, TrimReversalLeavesItsBaseAndOnePointPolylineAlone) {
  MDA_PTR base = Arc(0, 0, 0, 1, 0, 2);
  // Reversing a trim works on its own fields: the sense goes from 1 to 0 and the limits change
  // places, so t0 becomes 1.5. The base may have other parents and must stay as it is.
  MDA_PTR t = Trim(base, 1, 0.5, 1.5);
  const gdx_arc before = Read<gdx_arc>(base);
  ASSERT_EQ(gdx_ReverseCurve(0, t), 0);
  const gdx_arc after = Read<gdx_arc>(base);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(Read<gdx_trim_curve>(t).sense, 0);
  EXPECT_EQ(Read<gdx_trim_curve>(t).t0, 1.5);
  MDA_PTR one = Polyline({{1, 2, 3}});
  ASSERT_EQ(gdx_ReverseCurve(0, one), 0);
  // Entry 3 is the sample at 0.5 and index 2 its z coordinate. A single point has nothing to
  // reverse, and the call still succeeds.
  EXPECT_EQ(Sample(one)[3][2], 3.0);
  EXPECT_EQ(gdx_ReverseCurve(0, Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {})),
            GDX_ENTITYNOTCURVE);
}

TEST_F(XformCurve, CompositeContinuityReadsReversedMembersInItsDirection) {
  const double tols[3] = {1e-6, 1e-6, 1e-6};
  /* Quarter circle (1,0) -> (0,1), then the line on to (-2, 1): tangent. */
  auto quarter = [&]() { return Arc(0, 0, 0, 1, 0, kPi / 2); };
  // The quarter arrives at (0, 1) heading for -x. A line leaving the same way gives 1, not 2, as
  // its curvature is 0 against 1. A line stored from (-2, 1) to (0, 1) gives the same result with
  // sense 0, because its end is then read as its start. With sense 0 on the other line the curve
  // would have to jump to (-2, 1), which is a gap and gives -1.
  struct Case {
    std::string what;
    MDA_PTR c;
    int want;
  } cases[] = {
      {"tangent joint", Comp({quarter(), Polyline({{0, 1, 0}, {-2, 1, 0}})}), 1},
      {"tangent joint onto a reversed member", Comp({quarter(), Polyline({{-2, 1, 0}, {0, 1, 0}})}, {1, 0}), 1},
      {"reversed member, same points, wrong way round", Comp({quarter(), Polyline({{0, 1, 0}, {-2, 1, 0}})}, {1, 0}), -1},
      {"corner", Comp({quarter(), Polyline({{0, 1, 0}, {0, 3, 0}})}), 0},
      {"gap", Comp({quarter(), Polyline({{0, 1.5, 0}, {0, 3, 0}})}), -1},
      {"two arcs of one circle", Comp({quarter(), Arc(0, 0, 0, 1, kPi / 2, kPi)}), 2},
  };
  for (const Case &k : cases) {
    int order = 7;
    EXPECT_EQ(gdx_GetCurveContinuity(GDX_JOINT_GEOMETRIC, k.c, tols, &order), 0) << k.what;
    EXPECT_EQ(order, k.want) << k.what;
  }
  /* Per joint: one entry per joint, the closing one last. */
  MDA_PTR closed = Comp({quarter(), Polyline({{0, 1, 0}, {0, 0, 0}, {1, 0, 0}})});
  // The codes are dropped so that the array found after the call must have been made by it.
  // Marking the curve closed adds the joint from the last member back to the first.
  Change<gdx_comp_curve>(closed, [](gdx_comp_curve *c) {
    c->closed = 1;
    Drop(c, (void **)&c->trans_code);
  });
  int order = 7;
  ASSERT_EQ(gdx_GetCurveContinuity(0x200, closed, tols, &order), 0);
  EXPECT_EQ(order, 0);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, closed, &rec), 0);
  ASSERT_NE(((gdx_comp_curve *)rec)->trans_code, nullptr);
  EXPECT_EQ(((gdx_comp_curve *)rec)->trans_code[0], 0);
  // The closing joint at (1, 0): the polyline arrives along x and the arc leaves along y, so they
  // share the point and nothing more.
  EXPECT_EQ(((gdx_comp_curve *)rec)->trans_code[1], 0);
  mda_UnlockEntity(0, closed);
}

TEST_F(XformCurve, SweptAndRuledSurfacesMoveWithTheirCurves) {
  // Surfaces are moved in place, so each matrix needs a newly built set.
  auto surfaces = [&]() {
    MDA_PTR rail = Nurb(2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 2, 0, 1, 1, 3, 0, 0, 1});
    return std::vector<std::pair<std::string, MDA_PTR>>{
        {"revolved", Make<gdx_rev_surf>(GDX_REV_SURF, [](gdx_rev_surf *) {}, [&](gdx_rev_surf *r) {
           r->revolve_pnt[0] = 0.5;
           r->revolve_vec[2] = 1;
           r->start_angle = 0.2;
           r->end_angle = 2.5;
           r->gen_curve = rail;
         })},
        {"extruded", Make<gdx_ext_surf>(GDX_EXT_SURF, [](gdx_ext_surf *) {}, [&](gdx_ext_surf *e) {
           e->extrude_vec[1] = 1;
           e->extrude_vec[2] = 0.5;
           e->v_parm = 2;
           e->gen_curve = Arc(0, 0, 0, 1, 0, 2);
         })},
        {"ruled", Make<gdx_ruled_surf>(GDX_RULED_SURF, [](gdx_ruled_surf *) {}, [&](gdx_ruled_surf *r) {
           r->first_curve = Polyline({{0, 0, 0}, {1, 0, 1}, {2, 0, 0}});
           r->second_curve = Arc(1, 3, 1, 1, 0, 3);
         })},
    };
  };
  double turn[12];
  gdx_MatrixFromAngles(0, 0.4, -1.1, 2.0, 1, -2, 3, turn);
  double mirror[12];
  std::copy(turn, turn + 12, mirror);
  // Negating the third column mirrors the rotation and leaves its translation alone.
  for (int r = 0; r < 3; r++) mirror[4 * r + 2] = -mirror[4 * r + 2];
  for (const double *m : {(const double *)turn, (const double *)mirror}) {
    for (auto &[what, sf] : surfaces()) {
      std::vector<std::array<double, 3>> before;
      for (double a : {0.0, 0.3, 1.0})
        for (double b : {0.0, 0.6, 1.0}) {
          double p[3];
          ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, sf, a, b, p), 0) << what;
          before.push_back({p[0], p[1], p[2]});
        }
      double vec[3] = {0, 0, 0};
      if (what == "revolved") {
        // The axis has to be saved here, as the transform overwrites it in the record.
        const gdx_rev_surf r = Read<gdx_rev_surf>(sf);
        std::copy(r.revolve_vec, r.revolve_vec + 3, vec);
      }
      ASSERT_EQ(gdx_TransformSurface(0, sf, m), 0) << what;
      size_t i = 0;
      for (double a : {0.0, 0.3, 1.0})
        for (double b : {0.0, 0.6, 1.0}) {
          double p[3], want[3];
          ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, sf, a, b, p), 0) << what;
          // The loops run in the same order as those that filled the list, which is what lets a
          // running index pair each point with its original.
          gdx_TransformPoints(0, 1, m, before[i++].data(), want);
          EXPECT_LT(Dist({p[0], p[1], p[2]}, want), 1e-12) << what << " at " << a << ", " << b;
        }
      if (what == "revolved") {
        double moved[3];
        gdx_TransformPoints(GDX_XFORM_VECTORS, 1, m, vec, moved);
        // A mirror reverses the sense of a rotation. With the angles unchanged, the axis must
        // point the other way for the surface to keep sweeping through the mirrored points, so it
        // is the moved vector times -1.
        const double sign = m == mirror ? -1.0 : 1.0;
        const gdx_rev_surf r = Read<gdx_rev_surf>(sf);
        for (int c = 0; c < 3; c++) EXPECT_NEAR(r.revolve_vec[c], sign * moved[c], 1e-15);
      }
    }
  }
}

}  // namespace

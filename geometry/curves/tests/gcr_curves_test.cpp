/*
** gcr_curves_test.cpp -- the curve constructors (arcs, ellipses, offset,
** polyline, trim curves, NURB lines), matrices from angles, and the
** deletion of entities with the sub-entities no other parent holds.
*/
#include <cmath>
#include <cstring>
#include <random>

#include "curve_fixture.h"
#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

// The walk callback CountOne() gets no argument but the entity pointer, so the running count has
// to live at file level. Entities() sets it to zero before it starts a walk; without that, counts
// would add up across calls.
int g_count;
int CountOne(MDA_PTR) {
  g_count++;
  return 0;
}

class GcrTest : public CurveTest {
 protected:
  // Counts by walking the whole model. Tests take this number before and after a call, so an
  // entity left behind by a refused constructor shows up as a difference of one or more.
  int Entities() {
    g_count = 0;
    EXPECT_EQ(mda_ForEachEntity(0, model, CountOne), 0);
    return g_count;
  }
  template <typename R>
  R Read(MDA_PTR p) {
    // The record is copied out while it is locked, so the tests can go on reading plain fields
    // after the unlock. Pointers inside the copy still refer to storage outside it, so
    // EllipseParameters, which reads matrix elements, keeps its own lock instead.
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    R r;
    std::memcpy((void *)&r, rec, sizeof r);
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return r;
  }
  /* A stored record whose references are recorded as parents. */
  template <typename R>
  MDA_PTR MakeLinked(DTF dtf, const std::function<void(R *)> &counts,
                     const std::function<void(R *)> &fill) {
    // The flag is what makes the references count as parents. The deletion tests rely on it, since
    // they decide by parent counts what goes and what stays.
    return Make<R>(dtf, counts, fill, MDA_CREATE_BACKPTRS);
  }
  int Parents(MDA_PTR p) {
    // Starts at -1, so an output left unwritten cannot pass for an entity without parents.
    int n = -1;
    EXPECT_EQ(mda_GetParentCount(0, p, &n), 0);
    return n;
  }
  void BackPtrsClean() { EXPECT_EQ(mda_CheckBackPtrs(0, model), 0); }
  // A two-point line on the x axis. Its parameter runs from 0 to 1 whatever its length, so
  // Line2(0, 4) at 0.5 lies at x = 2.
  MDA_PTR Line2(double x0, double x1) {
    const double pts[6] = {x0, 0, 0, x1, 0, 0};
    MDA_PTR p = 0;
    EXPECT_EQ(gcr_Polyline2(0, 0, 2, pts, model, &p), 0);
    return p;
  }
};

TEST_F(GcrTest, ArcLimits) {
  // The rows sit close to the limits: a sweep 2e-7 over a full turn is refused while exactly 2 pi
  // passes, a sweep of 1e-7 is refused as too short, and a radius of 1e-14 is refused like 0.
  struct Case {
    double r, a0, a1;
    MSG_ID want;
  } cases[] = {
      {1, 0, 2 * kPi, 0},
      {1, 0, 2 * kPi + 2e-7, GCR_ARC_ANGLE_DIFF},
      {1, 1, 1 + 1e-7, GCR_ARC_END_ANGLE},
      {1, 2, 1, GCR_ARC_END_ANGLE},
      {0, 0, 1, GCR_ARC_RADIUS},
      {1e-14, 0, 1, GCR_ARC_RADIUS},
      {1, -0.1, 1, GCR_ARC_START_ANGLE},
      {1, 2 * kPi + 0.1, 7, GCR_ARC_START_ANGLE},
      {NAN, 0, 1, GCR_INVALID_ARG},
      {1, 0, INFINITY, GCR_INVALID_ARG},
  };
  for (const Case &c : cases) {
    const int before = Entities();
    // Any value but null will do: finding null after a refusal then proves that the constructor
    // cleared the output itself.
    MDA_PTR p = 77;
    const double centre[2] = {3, 4};
    EXPECT_EQ(gcr_Arc(0, 0, centre, 2, c.r, c.a0, c.a1, nullptr, model, &p), c.want)
        << c.r << " " << c.a0 << " " << c.a1;
    if (c.want) {
      EXPECT_EQ(p, MDA_NULL_PTR);
      EXPECT_EQ(Entities(), before);
    } else {
      gdx_arc a = Read<gdx_arc>(p);
      EXPECT_EQ(a.center[0], 3);
      EXPECT_EQ(a.z_depth, 2);
      EXPECT_EQ(a.end_angle, c.a1);
      EXPECT_EQ(a.matrix, nullptr);
    }
    // Drops the messages a refused row has raised, so that they do not carry over into the next
    // row.
    msg_DiscardPending();
  }
  /* The checks are skipped, the record made all the same. */
  MDA_PTR p = 0;
  EXPECT_EQ(gcr_Arc(GCR_NO_CHECK, 0, nullptr, 0, -1, 5, 1, nullptr, model, &p), 0);
  EXPECT_NE(p, MDA_NULL_PTR);
  // The remaining arguments would be accepted, so the code returned depends on the model number
  // alone.
  EXPECT_EQ(gcr_Arc(0, 0, nullptr, 0, 1, 0, 1, nullptr, model + 1, &p), GCR_INVALID_MODEL);
}

TEST_F(GcrTest, EllipseParameters) {
  // t0, t1 go in and s, e must be stored. The start is brought into one turn from 0, and the end
  // lies after it by at most 2 pi. Thus 7, 2 becomes 0.717, 2. Equal parameters give a full turn,
  // and so does a span above one turn: 0.5, 20 ends at 0.5 + 2 pi, not at 20 reduced by whole
  // turns.
  struct Case {
    double t0, t1, s, e;
  } cases[] = {
      {0, 2 * kPi, 0, 2 * kPi},
      {1, 1, 1, 1 + 2 * kPi},
      {7, 2, 7 - 2 * kPi, 2},
      {-1, 1, 2 * kPi - 1, 1 + 2 * kPi},
      {0.5, 20, 0.5, 0.5 + 2 * kPi},
  };
  // Three rows of four, the translation last in each row. A point (x, y, z) goes to (1 - y, x + 2,
  // z + 3).
  const double m[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  for (const Case &c : cases) {
    MDA_PTR p = 0;
    const double centre[2] = {1, 2};
    ASSERT_EQ(gcr_EllipticalConic(0, 0, centre, 5, 3, 2, c.t0, c.t1, m, model, &p), 0);
    void *rec;
    ASSERT_EQ(mda_LockEntity(0, p, &rec), 0);
    const gdx_conic *e = (const gdx_conic *)rec;
    EXPECT_EQ(e->crvtyp, 2);
    EXPECT_NEAR(e->t0, c.s, 1e-15) << c.t0 << " " << c.t1;
    EXPECT_NEAR(e->t1, c.e, 1e-14) << c.t0 << " " << c.t1;
    // The stored order is first radius, second radius, then centre x, y and depth.
    const double co[5] = {3, 2, 1, 2, 5};
    for (int i = 0; i < 5; i++) EXPECT_EQ(e->coeffs[i], co[i]);
    ASSERT_NE(e->matrix, nullptr);
    for (int i = 0; i < 12; i++) EXPECT_EQ(e->matrix[i], m[i]);
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
    /* It evaluates as the ellipse it says. */
    Derivs d = Eval(p, c.s + 0.3, 0);
    // The first matrix row gives x = 1 - y, and y of the unplaced ellipse is 2 + 2 sin t. The
    // check therefore fails if the matrix is stored but not applied.
    EXPECT_NEAR(d[0][0], 1 - (2 + 2 * std::sin(c.s + 0.3)), 1e-12);
  }
  const int before = Entities();
  // Set once for all three refusals below and non-null at the start, so the null found afterwards
  // was written by them.
  MDA_PTR p = 5;
  EXPECT_EQ(gcr_EllipticalConic(0, 0, nullptr, 0, 0, 1, 0, 1, nullptr, model, &p),
            GCR_ELLIPSE_RADIUS_1);
  EXPECT_EQ(gcr_EllipticalConic(0, 0, nullptr, 0, 1, -1, 0, 1, nullptr, model, &p),
            GCR_ELLIPSE_RADIUS_2);
  EXPECT_EQ(gcr_EllipticalConic(0, 0, nullptr, 0, 1, 1, NAN, 1, nullptr, model, &p),
            GCR_INVALID_ARG);
  EXPECT_EQ(p, MDA_NULL_PTR);
  EXPECT_EQ(Entities(), before);
}

TEST_F(GcrTest, PolylineFlags) {
  // Collinear points fix no single plane, so that row is not planar, yet it lies in z = 0 and gets
  // the z axis as its normal. A last point 5e-4 from the first still counts as closed. nz = -1
  // means that the normal is not compared.
  struct Case {
    std::vector<std::array<double, 3>> pts;
    int planar, xy, closed;
    double nz; /* |normal z| */
  } cases[] = {
      {{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}}, 1, 0, 0, 1},
      {{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {5e-4, 0, 5}}, 1, 0, 1, 1},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, 1, 0, 1},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 1, 0, 1},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}}, 0, 0, 0, -1},
      {{{0, 0, 0}}, 0, 1, 0, 0},
      {{{0, 0, 0}, {1, 1, 1}}, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    const int n = (int)c.pts.size();
    gdx_point *block = nullptr;
    // The block must come from mda_AllocMemory because gcr_Polyline takes it over, on success and
    // on refusal alike. The test does not free it and must not touch it after the call.
    ASSERT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(n * sizeof(gdx_point)), &block), 0);
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++) block[i][k] = c.pts[i][k];
    MDA_PTR p = 0;
    ASSERT_EQ(gcr_Polyline(0, 0, n, block, model, &p), 0);
    gdx_polyline r = Read<gdx_polyline>(p);
    EXPECT_EQ(r.planar, c.planar) << n;
    EXPECT_EQ(r.xy_planar, c.xy) << n;
    EXPECT_EQ(r.closed, c.closed) << n;
    EXPECT_EQ(r.num_of_pnts, n);
    if (c.nz >= 0) {
      // Compared by absolute value, so the test does not fix which way the normal points.
      EXPECT_NEAR(std::fabs(r.plane_normal[2]), c.nz, 1e-12) << n;
    }
  }
  /* Refusals give the block back (the sanitizer sees a leak otherwise). */
  const int made = Entities();
  for (int n : {0, 3}) {
    gdx_point *block = nullptr;
    ASSERT_EQ(mda_AllocMemory(0, nullptr, 2 * sizeof(gdx_point), &block), 0);
    block[0][0] = NAN;
    MDA_PTR p = 9;
    // With n = 0 the block holds a NaN as well, so the row also fixes the order of the checks: the
    // count comes before the coordinates.
    EXPECT_EQ(gcr_Polyline(0, 0, n, block, model, &p), n == 0 ? GCR_POLY_NUM_OF_PNTS : GCR_INVALID_ARG);
    EXPECT_EQ(p, MDA_NULL_PTR);
  }
  const double pts[3] = {NAN, 0, 0};
  MDA_PTR p = 0;
  // gcr_Polyline2 reads a caller's constant array, so nothing is handed over here and an array on
  // the stack will do.
  EXPECT_EQ(gcr_Polyline2(0, 0, 1, pts, model, &p), GCR_INVALID_ARG);
  EXPECT_EQ(gcr_Polyline2(0, 0, 0, pts, model, &p), GCR_POLY_NUM_OF_PNTS);
  EXPECT_EQ(Entities(), made);
}

TEST_F(GcrTest, TrimCurveSnapsAndWarns) {
  MDA_PTR open = Line2(0, 4); /* range 0 .. 1 */
  MDA_PTR circle = 0;
  ASSERT_EQ(gcr_Arc(0, 0, nullptr, 0, 1, 0, 2 * kPi, nullptr, model, &circle), 0);
  MDA_PTR dot = 0;
  const double one[3] = {1, 1, 1};
  ASSERT_EQ(gcr_Polyline2(0, 0, 1, one, model, &dot), 0);
  /* A one-point polyline marked closed: its period is 0, so it counts as
  ** open (adding the period would never bring a parameter in). */
  MDA_PTR closed_dot = Polyline({{1, 1, 1}}, true);
  // Parameters outside an open base move to its nearer end; on the circle they shift by whole
  // turns. Each change adds a warning. For open with 3, -3: t0 becomes 1, t1 becomes 0, and sense
  // 1 turns into 0 to agree with the falling order, three warnings in all. Equal parameters also
  // end with sense 0. On the circle the sense is kept, since either direction reaches t1.
  struct Case {
    MDA_PTR base;
    int sense;
    double t0, t1;
    int want_sense;
    double s0, s1;
    int warnings;
  } cases[] = {
      {open, 1, -0.5, 0.5, 1, 0, 0.5, 1},
      {open, 1, 0.2, 0.7, 1, 0.2, 0.7, 0},
      {open, 0, 0.2, 0.7, 1, 0.2, 0.7, 1},
      {open, 1, 0.7, 0.2, 0, 0.7, 0.2, 1},
      {open, 1, 0.5, 0.5, 0, 0.5, 0.5, 1},
      {open, 1, 3, -3, 0, 1, 0, 3},
      {circle, 1, 1, 7, 1, 1, 7 - 2 * kPi, 1},
      {circle, 0, -1, 1e9, 0, 2 * kPi - 1, std::fmod(1e9, 2 * kPi), 2},
      {dot, 1, 3, 5, 0, 0, 0, 3},
      {closed_dot, 1, -2, 5, 0, 0, 0, 3},
  };
  for (const Case &c : cases) {
    // The level count keeps growing over the rows, so a row is judged by the difference.
    const int before = msg_LevelCount(MSG_WARNING);
    MDA_PTR p = 0;
    ASSERT_EQ(gcr_TrimCurve(0, 0, c.sense, c.t0, c.t1, c.base, model, &p), 0);
    gdx_trim_curve t = Read<gdx_trim_curve>(p);
    EXPECT_EQ(t.sense, c.want_sense) << c.t0 << " " << c.t1;
    EXPECT_NEAR(t.t0, c.s0, 1e-9) << c.t0;
    // The tolerance grows with t1 because taking some 1.6e8 turns off 1e9 loses absolute
    // precision.
    EXPECT_NEAR(t.t1, c.s1, 1e-9 * std::max(1.0, std::fabs(c.t1))) << c.t1;
    EXPECT_EQ(t.curve, c.base);
    EXPECT_EQ(msg_LevelCount(MSG_WARNING) - before, c.warnings) << c.t0 << " " << c.t1;
    // The new trim curve must be recorded as a parent of its base, or the base could be deleted
    // from under it.
    EXPECT_EQ(Parents(c.base) > 0, true);
  }
  MDA_PTR p = 0;
  EXPECT_EQ(gcr_TrimCurve(0, 0, 1, 0, NAN, open, model, &p), GCR_INVALID_ARG);
  BackPtrsClean();
}

TEST_F(GcrTest, OffsetCurveUnitNormalAndBounds) {
  MDA_PTR base = Line2(0, 4);
  // Two normals along z, one much longer and one much shorter than a unit vector. Both must be
  // stored as (0, 0, 1).
  const double n5[3] = {0, 0, 5}, tiny[3] = {0, 0, 1e-9};
  MDA_PTR p = 0;
  // Without bounds the offset takes the whole range of its base, which the stored t0 = 0 and t1 =
  // 1 show.
  ASSERT_EQ(gcr_OffsetCurve(0, 0, nullptr, base, 2, nullptr, n5, model, &p), 0);
  gdx_offset_curve o = Read<gdx_offset_curve>(p);
  EXPECT_EQ(o.plane_normal[2], 1.0);
  EXPECT_EQ(o.t0, 0.0);
  EXPECT_EQ(o.t1, 1.0);
  /* The offset stays at its distance: a longer normal does not scale it. */
  Derivs d = Eval(p, 0.5, 0);
  // The base at 0.5 is (2, 0). Measuring the distance from there accepts an offset to either side
  // but not a scaled one: an unscaled normal of length 5 would give 10 instead of 2.
  EXPECT_NEAR(std::hypot(d[0][0] - 2, d[0][1]), 2.0, 1e-12);
  ASSERT_EQ(gcr_OffsetCurve(0, 0, nullptr, base, 2, nullptr, tiny, model, &p), 0);
  EXPECT_EQ(Read<gdx_offset_curve>(p).plane_normal[2], 1.0);
  // Bounds must lie inside the base range 0 to 1 and must not nearly coincide: a span of 1e-9 is
  // refused although both of its ends are inside.
  struct Case {
    double b0, b1;
    MSG_ID want;
  } cases[] = {{0.2, 0.8, 0}, {-0.1, 0.8, GCR_OFF_CURVE_BOUNDS}, {0.2, 1.1, GCR_OFF_CURVE_BOUNDS},
               {0.5, 0.5 + 1e-9, GCR_OFF_CURVE_BOUNDS}, {0.2, NAN, GCR_INVALID_ARG}};
  for (const Case &c : cases) {
    const double b[2] = {c.b0, c.b1};
    EXPECT_EQ(gcr_OffsetCurve(0, 0, nullptr, base, 1, b, n5, model, &p), c.want) << c.b0;
    msg_DiscardPending();
  }
  /* Continuity: a kinked polyline is not tangent continuous. */
  const double kink[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  MDA_PTR k = 0;
  ASSERT_EQ(gcr_Polyline2(0, 0, 3, kink, model, &k), 0);
  // The calls above pass no tolerances. With them given, the right-angle corner at (1, 0) makes
  // the constructor refuse the base.
  const double tol[3] = {1e-3, 1e-3, 1e-3};
  EXPECT_EQ(gcr_OffsetCurve(0, 0, tol, k, 1, nullptr, n5, model, &p), GCR_OFF_CURVE_TAN_CONT);
  EXPECT_EQ(p, MDA_NULL_PTR);
  BackPtrsClean();
}

// The flag decides what the last argument is: an entity pointer with GCR_NURBLINE_STORE, a pointer
// to a loose record with 0, and that same record, to be filled again, with GCR_NURBLINE_REFILL.
TEST_F(GcrTest, NurbLineNewAndRefilled) {
  const double pts[6] = {1, 2, 0, 4, 6, 0};
  MDA_PTR p = 0;
  ASSERT_EQ(gcr__NurbLine(GCR_NURBLINE_STORE, model, pts, &p), 0);
  // From (1, 2) to (4, 6) over a parameter range of length 1, the middle is (2.5, 4) and the
  // tangent is the plain difference (3, 4).
  Derivs d = Eval(p, 0.5, 1);
  EXPECT_VEC_NEAR(d[0], (std::array<double, 3>{2.5, 4, 0}), 1e-15, "mid point");
  EXPECT_VEC_NEAR(d[1], (std::array<double, 3>{3, 4, 0}), 1e-15, "tangent");
  gdx_nurb_curve c = Read<gdx_nurb_curve>(p);
  EXPECT_EQ(c.type, 8);
  EXPECT_EQ(c.xy_planar, 1);
  gdx_nurb_curve *rec = nullptr;
  ASSERT_EQ(gcr__NurbLine(0, model, pts, &rec), 0);
  ASSERT_NE(rec, nullptr);
  // Control points take four doubles, x, y, z, weight, with the coordinates already multiplied by
  // the weight. Element 7 is the second point's weight.
  rec->ctrl_pts[7] = 2.0;
  rec->ctrl_pts[4] = 8;
  const double at[3] = {7, 8, 9};
  // Refilling with one point puts both control points there and keeps the weights. The second has
  // weight 2, so its x is stored as 14 and its z as 18. As z is 9, the curve is no longer marked
  // xy planar.
  ASSERT_EQ(gcr__NurbLine(GCR_NURBLINE_REFILL, model, at, &rec), 0);
  EXPECT_EQ(rec->ctrl_pts[0], 7);
  EXPECT_EQ(rec->ctrl_pts[4], 14);
  EXPECT_EQ(rec->ctrl_pts[6], 18);
  EXPECT_EQ(rec->xy_planar, 0);
  // The record was never stored in the model, so the caller owns it and has to discard it.
  EXPECT_EQ(gdx_DiscardEntityRecord(0, rec), 0);
}

TEST_F(GcrTest, MatrixFromAngles) {
  double m[12];
  ASSERT_EQ(gdx_MatrixFromAngles(0, 0, 0, 0, 1, 2, 3, m), 0);
  const double id[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  for (int i = 0; i < 12; i++) EXPECT_EQ(m[i], id[i]);
  ASSERT_EQ(gdx_MatrixFromAngles(0, 0, 0, kPi / 2, 5, 0, 0, m), 0);
  const double row0[4] = {0, -1, 0, 5};
  for (int i = 0; i < 4; i++) EXPECT_NEAR(m[i], row0[i], 1e-15);
  // A fixed seed gives the same generator sequence on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> a(-4, 4);
  for (int k = 0; k < 20; k++) {
    const double a1 = a(rng), a2 = a(rng), a3 = a(rng);
    gdx_MatrixFromAngles(0, a1, a2, a3, 0, 0, 0, m);
    EXPECT_NEAR(gdx__MatrixDet(m), 1.0, 1e-14);
    /* Rx(a1) Ry(a2) Rz(a3) applied to z: Rx Ry z. */
    const double z[3] = {0, 0, 1};
    double out[3];
    // Rz leaves the z axis alone, Ry turns it to (sin a2, 0, cos a2), and Rx then gives y = -sin
    // a1 cos a2. The result is free of a3, which would not hold if the three rotations were
    // multiplied in another order.
    gdx_TransformPoints(GDX_XFORM_VECTORS, 1, m, z, out);
    EXPECT_NEAR(out[0], std::sin(a2), 1e-14);
    EXPECT_NEAR(out[1], -std::sin(a1) * std::cos(a2), 1e-14);
  }
  // The identity with z reversed. The determinant must keep its sign, as that is what tells a
  // mirror from a rotation.
  const double mirror[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0};
  EXPECT_EQ(gdx__MatrixDet(mirror), -1.0);
}

TEST_F(GcrTest, DeleteKeepsSharedBase) {
  MDA_PTR base = Line2(0, 1);
  MDA_PTR a = 0, b = 0;
  ASSERT_EQ(gcr_TrimCurve(0, 0, 1, 0.1, 0.5, base, model, &a), 0);
  ASSERT_EQ(gcr_TrimCurve(0, 0, 1, 0.5, 0.9, base, model, &b), 0);
  EXPECT_EQ(Parents(base), 2);
  // Deleting the first trim curve removes its claim on the base, but the second still holds it, so
  // the parent count falls from 2 to 1.
  ASSERT_EQ(gdx_DeleteEntity(0, a), 0);
  EXPECT_FALSE(mda_IsValidPtr(a));
  EXPECT_TRUE(mda_IsValidPtr(base));
  EXPECT_EQ(Parents(base), 1);
  BackPtrsClean();
  /* An entity that still has a parent stays. */
  EXPECT_EQ(gdx_DeleteEntity(0, base), 0);
  EXPECT_TRUE(mda_IsValidPtr(base));
  // The last parent goes and takes the base along, although the base itself was not named in the
  // call.
  ASSERT_EQ(gdx_DeleteEntity(0, b), 0);
  EXPECT_FALSE(mda_IsValidPtr(base));
  EXPECT_EQ(Entities(), 0);
  BackPtrsClean();
  // Deleting a null pointer is accepted and does nothing.
  EXPECT_EQ(gdx_DeleteEntity(0, MDA_NULL_PTR), 0);
}

TEST_F(GcrTest, DeleteOnlyLeavesMembers) {
  MDA_PTR l1 = Line2(0, 1), l2 = Line2(1, 2);
  MDA_PTR comp = MakeLinked<gdx_comp_curve>(
      GDX_COMP_CURVE, [](gdx_comp_curve *c) { c->num_of_curves = 2; },
      [&](gdx_comp_curve *c) {
        c->curves[0] = l1;
        c->curves[1] = l2;
      });
  EXPECT_EQ(Parents(l1), 1);
  // With this flag the members stay although no parent is left to hold them. Their parent records
  // must still be removed, or they would name an entity that no longer exists.
  ASSERT_EQ(gdx_DeleteEntity(GDX_DELETE_ONLY, comp), 0);
  EXPECT_FALSE(mda_IsValidPtr(comp));
  EXPECT_TRUE(mda_IsValidPtr(l1));
  EXPECT_TRUE(mda_IsValidPtr(l2));
  EXPECT_EQ(Parents(l1), 0);
  EXPECT_EQ(Parents(l2), 0);
  BackPtrsClean();
}

TEST_F(GcrTest, DeleteFaceCascades) {
  /* Two faces over one plane sharing an edge: deleting the first takes
  ** its own loop, edges, edge curves and vertices; the shared ones stay. */
  MDA_PTR plane = Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
    p->axis_vec[2] = 1;
    p->ref_vec[0] = 1;
    p->u_parm = p->v_parm = 1;
  });
  auto vertex = [&](double x) {
    return Make<gdx_vertex>(GDX_VERTEX, [](gdx_vertex *) {}, [x](gdx_vertex *v) { v->xyz_loc[0] = x; });
  };
  // Builds three entities: a polyline, an edge curve over it, and the edge. The edge curve also
  // refers to the plane, which thereby gains a further parent.
  auto edge = [&](MDA_PTR v0, MDA_PTR v1) {
    MDA_PTR crv = Line2(0, 1);
    MDA_PTR ec = MakeLinked<gdx_edge_curve>(
        GDX_EDGE_CURVE, [](gdx_edge_curve *e) { e->num_faces = 1; },
        [&](gdx_edge_curve *e) {
          e->mod_curve = crv;
          e->faces[0].surf = plane;
        });
    return MakeLinked<gdx_edge>(GDX_EDGE, [](gdx_edge *) {}, [&](gdx_edge *e) {
      e->start_vertex = v0;
      e->end_vertex = v1;
      e->edge_curve = ec;
      e->sense = 1;
    });
  };
  auto face = [&](const std::vector<MDA_PTR> &edges) {
    MDA_PTR loop = MakeLinked<gdx_loop>(
        GDX_LOOP, [&](gdx_loop *l) { l->num_of_edges = (int)edges.size(); },
        [&](gdx_loop *l) {
          for (size_t i = 0; i < edges.size(); i++) l->edges[i].edge = edges[i];
        });
    return MakeLinked<gdx_face>(GDX_FACE, [](gdx_face *f) { f->num_of_loops = 1; },
                                [&](gdx_face *f) {
                                  f->surf = plane;
                                  f->loops[0].loop = loop;
                                });
  };
  // v0 is held by shared and other, v1 by shared and own, v2 by own alone and v3 by other alone.
  // Only v2 can therefore go with the first face.
  MDA_PTR v0 = vertex(0), v1 = vertex(1), v2 = vertex(2), v3 = vertex(3);
  MDA_PTR shared = edge(v0, v1);
  MDA_PTR own = edge(v1, v2);
  MDA_PTR other = edge(v0, v3);
  MDA_PTR f1 = face({shared, own});
  MDA_PTR f2 = face({shared, other});
  BackPtrsClean();
  // 18 entities at this point: the plane, four vertices, three for each of the three edges, and a
  // loop and a face for each of the two faces. After the first deletion 12 remain.
  const int before = Entities();
  ASSERT_EQ(gdx_DeleteEntity(0, f1), 0);
  BackPtrsClean();
  EXPECT_FALSE(mda_IsValidPtr(f1));
  EXPECT_FALSE(mda_IsValidPtr(own));
  EXPECT_FALSE(mda_IsValidPtr(v2));
  for (MDA_PTR p : {f2, shared, other, v0, v1, v3, plane}) EXPECT_TRUE(mda_IsValidPtr(p)) << p;
  /* face, loop, edge, edge curve, its polyline, one vertex. */
  EXPECT_EQ(Entities(), before - 6);
  // Now nothing shares with the second face, so the plane and all that is left must go too.
  ASSERT_EQ(gdx_DeleteEntity(0, f2), 0);
  BackPtrsClean();
  EXPECT_EQ(Entities(), 0);
}

TEST_F(GcrTest, AllocationFailuresLeaveNothing) {
  MDA_PTR base = Line2(0, 1);
  const double m[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  const double pts[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  const std::function<MSG_ID(MDA_PTR *)> makers[] = {
      [&](MDA_PTR *p) { return gcr_EllipticalConic(0, 0, nullptr, 0, 2, 1, 0, 1, m, model, p); },
      [&](MDA_PTR *p) { return gcr_Arc(0, 0, nullptr, 0, 2, 0, 1, m, model, p); },
      [&](MDA_PTR *p) { return gcr_Polyline2(0, 0, 3, pts, model, p); },
      [&](MDA_PTR *p) { return gcr_TrimCurve(0, 0, 1, 0.2, 0.4, base, model, p); },
      [&](MDA_PTR *p) { return gcr_OffsetCurve(0, 0, nullptr, base, 1, nullptr, nullptr, model, p); },
      [&](MDA_PTR *p) { return gcr__NurbLine(GCR_NURBLINE_STORE, model, pts, p); },
  };
  for (const auto &make : makers)
    for (int k = 1; k <= 4; k++) {
      const int before = Entities();
      MDA_PTR p = 99;
      gdx__fail_countdown = k;
      const MSG_ID st = make(&p);
      // Switched off before the count is taken, so that a failure still pending cannot hit a later
      // call.
      gdx__fail_countdown = -1;
      // Success adds exactly one entity and failure none, whichever allocation failed.
      EXPECT_EQ(Entities(), before + (st == 0)) << k;
      EXPECT_EQ(p == MDA_NULL_PTR, st != 0) << k;
      msg_DiscardPending();
    }
  BackPtrsClean();
}

TEST_F(GcrTest, DiscardUnstoredRecord) {
  /* An unstored trim curve over a stored base: the base goes with it
  ** when nothing else holds it, and stays when something does. */
  MDA_PTR lone = Line2(0, 1), shared = Line2(0, 2);
  MDA_PTR keeper = 0;
  ASSERT_EQ(gcr_TrimCurve(0, 0, 1, 0.1, 0.5, shared, model, &keeper), 0);
  for (MDA_PTR base : {lone, shared}) {
    void *rec = nullptr;
    // The trim curve is a loose record here, and its reference to the base is written by hand.
    // Discarding it has to follow that reference just as deleting a stored entity does.
    ASSERT_EQ(mda_NewRecord(0, model, GDX_TRIM_CURVE, &rec), 0);
    ((gdx_trim_curve *)rec)->curve = base;
    ((gdx_trim_curve *)rec)->t1 = 1;
    ASSERT_EQ(gdx_DiscardEntityRecord(0, rec), 0);
  }
  EXPECT_FALSE(mda_IsValidPtr(lone));
  EXPECT_TRUE(mda_IsValidPtr(shared));
  BackPtrsClean();
}

TEST_F(GcrTest, DeleteRefusesForeignModel) {
  // The pointer is made by hand and belongs to no model of this test, so the call must report an
  // error rather than follow it.
  EXPECT_EQ(gdx_DeleteEntity(0, MDA_MAKE_PTR(15, 3)), GDX_INVALIDMODEL);
  EXPECT_EQ(gdx_DiscardEntityRecord(0, nullptr), 0);
}

}  // namespace

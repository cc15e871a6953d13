/*
** txli_convpoly_test.cpp -- POLYLINE records of every kind, made in
** code, through the polyline and mesh converters: the geometry made is
** evaluated where it can be (ends, joints, corners), and records whose
** counts, indices or vertex lists do not hold are refused with nothing
** left behind.
*/
#include <algorithm>
#include <cmath>
#include <climits>
#include <numbers>

#include "txli_fixture.h"

#include "dxf/dxr.h"
#include "geometry/base/gdx_int.h"
#include "input/txli_conv.h"

namespace {

// Absolute tolerance for values that come out of an evaluation or trigonometry. Coordinates that
// the converters are expected to carry over unchanged are compared exactly, with EXPECT_EQ.
constexpr double kPolyTol = 1e-9;

// One VERTEX as a test writes it; Vertex() turns it into a record. Keep x, y and z as the first
// three doubles in a row: BezierMeshIsOneBezierPatch indexes them from &x.
struct V {
  double x = 0, y = 0, z = 0;
  // Belongs to the segment that starts at this vertex: the tangent of a quarter of the arc's
  // included angle, so 1 is a half circle and 0 a straight line. The sign gives the turning
  // direction.
  double bulge = 0;
  // The tests combine these: 8 a fitted vertex, 16 a frame point, 64 a mesh vertex, 128 a polyface
  // face, and 192 (64 + 128) a polyface point.
  int32_t flags = 0;
  // Corner numbers of a polyface face, counted from 1 over the points. Zero is an unused place,
  // and a negative number marks an invisible edge while its magnitude is still the corner.
  int32_t face[4] = {0, 0, 0, 0};
};

V P(double x, double y, double z = 0, int32_t flags = 0) { return V{x, y, z, 0, flags, {}}; }
V B(double x, double y, double bulge) { return V{x, y, 0, bulge, 0, {}}; }
// Flag 128 without 64 is what tells a face from a polyface point, which carries 192. The location
// stays at the origin.
V Face(int32_t a, int32_t b, int32_t c, int32_t d) { return V{0, 0, 0, 0, 128, {a, b, c, d}}; }

// What a test sets on the POLYLINE record besides its vertices. The defaults give an open polyline
// in the world's xy plane; closed goes with m and closed_n with n in the mesh tests, and fit is
// stored as curve_order.
struct Shape {
  int closed = 0, closed_n = 0, m = 0, n = 0, fit = 0;
  double extrusion[3] = {0, 0, 1};
};

// A global because CountOne() is handed nothing but the entity and has no other place to keep a
// total. Entities() sets it to zero before each walk.
static int g_entities;
int CountOne(MDA_PTR) { return (g_entities++, 0); }

// Keeps the two sides apart: records are made in txli_D.db_model, geometry in model. Counting the
// entities of model therefore shows what a converter left there, however many records a test has
// built.
class TxliConvPoly : public Txli {
protected:
  int model = 0;

  void SetUp() override
  {
    Txli::SetUp();
    BeginDrawing();
    // Read after BeginDrawing(), so the tests use the geometry model that holds once the drawing
    // has been begun.
    model = txli_D.geo_model;
  }

  // Makes the record first and the pointer to it last, when its fields are filled. The checks are
  // EXPECT and not ASSERT because gtest's ASSERT macros return without a value and cannot stand in
  // a function that returns one.
  MDA_PTR Vertex(const V &v)
  {
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT(TXL_FAM_VERTEX, 0), &rec), 0);
    txl_VertexRec *r = (txl_VertexRec *)rec;
    txl_InitEntityHeader(&r->p.eh);
    r->location[0] = v.x;
    r->location[1] = v.y;
    r->location[2] = v.z;
    r->bulge = v.bulge;
    r->flags = v.flags;
    for (int i = 0; i < 4; i++) r->face[i] = v.face[i];
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, rec, &p), 0);
    return p;
  }

  /* A POLYLINE of the family with its vertices; claimed: the vertex count
  ** the record says it holds (-1: as many as given). */
  MDA_PTR Polyline(int family, const std::vector<V> &vs, const Shape &s = {}, int claimed = -1)
  {
    std::vector<MDA_PTR> ptrs;
    // The vertices exist before the POLYLINE, which stores pointers to them in the order given.
    for (const V &v : vs) ptrs.push_back(Vertex(v));
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT(family, 0), &rec), 0);
    txl_PolylineRec *pl = (txl_PolylineRec *)rec;
    txl_InitEntityHeader(&pl->p.eh);
    // Set after the header is initialised, so that the Shape's extrusion is the one that stands.
    for (int i = 0; i < 3; i++) pl->p.eh.extrusion[i] = s.extrusion[i];
    pl->closed = s.closed;
    pl->closed_n = s.closed_n;
    pl->m_count = s.m;
    pl->n_count = s.n;
    pl->curve_order = s.fit;
    // May disagree with the list on purpose: a claim of 400 over four pointers, or of 3 over none,
    // is what VertexListsThatLieAreRefused passes in.
    pl->vertex_count = claimed >= 0 ? claimed : (int32_t)ptrs.size();
    // An empty list allocates nothing, so such a record goes to the converter with no vertex block
    // of its own.
    if (!ptrs.empty()) {
      // Sized by the pointers really given, not by vertex_count, so a false claim is visible as a
      // block shorter than the count says.
      EXPECT_EQ(mda_AllocMemory(0, pl, (uint32_t)(ptrs.size() * sizeof(MDA_PTR)), &pl->vertices), 0);
      memcpy(pl->vertices, ptrs.data(), ptrs.size() * sizeof(MDA_PTR));
    }
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(mda_CreatePointer(0, rec, &p), 0);
    return p;
  }

  // Counts what stands in the geometry model now, the members of a composite curve included:
  // MixedPolylineIsACompositeOfRunsAndArcs expects 4 for three members and their composite.
  int Entities()
  {
    g_entities = 0;
    mda_ForEachEntity(0, model, CountOne);
    return g_entities;
  }

  // Puts the family number in the upper half and drops the member number, which gives the form the
  // GDX_ kind constants have in the comparisons below.
  static int Kind(MDA_PTR g)
  {
    int family = -1, member = -1;
    mda_GetPtrType(g, &family, &member);
    return family << 16;
  }

  /* The curve's point at normalised t. */
  static std::vector<double> At(MDA_PTR curve, double t)
  {
    // Filled with NaN because EXPECT_NEAR fails on NaN: a coordinate the evaluator did not write
    // cannot pass by chance. One element is enough, as no derivatives are asked for.
    gdx_point out[1] = {{NAN, NAN, NAN}};
    EXPECT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, t, 0, out), 0);
    return {out[0][0], out[0][1], out[0][2]};
  }
  // Counterpart of At() for surfaces: both parameters are normalised, so 0 and 1 are the surface's
  // edges whatever its knots are.
  static std::vector<double> SurfAt(MDA_PTR s, double u, double v)
  {
    double p[3] = {NAN, NAN, NAN};
    EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, u, v, p), 0);
    return {p[0], p[1], p[2]};
  }

  // Locks g, hands its record to fn as a T, and unlocks. The cast is unchecked, so the kind should
  // be asserted first. An ASSERT inside fn leaves just the lambda and the unlock still runs, but
  // the calling test goes on as well. Anything needed afterwards has to be copied out inside fn.
  template <typename T, typename Fn>
  static void With(MDA_PTR g, Fn fn)
  {
    void *rec = nullptr;
    // Needs a function returning void. If the lock fails, fn is not called and the test continues
    // with the failure recorded.
    ASSERT_EQ(mda_LockEntity(0, g, &rec), 0);
    fn(*(T *)rec);
    mda_UnlockEntity(0, g);
  }
};

// A macro so that a failure is reported at the line that uses it. The argument is evaluated once
// into a_, which matters as it is usually a curve or surface evaluation.
#define EXPECT_NEAR3(a, x, y, z)                                                                   \
  do {                                                                                             \
    const std::vector<double> a_ = (a);                                                            \
    EXPECT_NEAR(a_[0], (x), kPolyTol);                                                             \
    EXPECT_NEAR(a_[1], (y), kPolyTol);                                                             \
    EXPECT_NEAR(a_[2], (z), kPolyTol);                                                             \
  } while (0)

/* ---- 2-D polylines ---------------------------------------------------------------- */

TEST_F(TxliConvPoly, ClosedPolylineWithoutBulgesIsOnePolylineBackToItsStart)
{
  Shape s;
  s.closed = 1;
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(txli__ConvertPolyline2D(0, Polyline(TXL_FAM_POLYLINE, {P(0, 0), P(4, 0), P(4, 3)}, s),
                                    model, &g),
            0);
  ASSERT_EQ(Kind(g), GDX_POLYLINE);
  With<gdx_polyline>(g, [](const gdx_polyline &p) {
    // Three vertices and the first one repeated. Asserted before points[3] is read, since a
    // shorter array would be read past its end.
    ASSERT_EQ(p.num_of_pnts, 4);
    EXPECT_EQ(p.points[3][0], 0.0);
    EXPECT_EQ(p.points[3][1], 0.0);
    EXPECT_EQ(p.points[2][0], 4.0);
    EXPECT_EQ(p.points[2][1], 3.0);
  });
  // A single run stands alone, with no composite curve around it.
  EXPECT_EQ(Entities(), 1);
}

/* A half circle from (0, 0) to (2, 0): a positive bulge turns
** counter-clockwise (below the chord), a negative one clockwise (above);
** both run from the first vertex to the second. */
TEST_F(TxliConvPoly, BulgeArcsRunFromTheFirstVertexToTheSecond)
{
  // The sagitta is the bulge's magnitude times half the chord. With a chord of 2, bulge 1 puts the
  // middle 1 away from the chord and bulge 0.5 puts it 0.5 away. A positive bulge lies to the
  // right of the direction of travel: below when going along +x, and at x = 1 when going along +y.
  struct Case {
    double bulge;
    double mid_y;
    double x1, y1;  /* the second vertex */
    double mx, my;  /* the arc's middle */
  } cases[] = {
      {1.0, -1.0, 2, 0, 1, -1},
      {-1.0, 1.0, 2, 0, 1, 1},
      /* A quarter of the chord's length as sagitta: bulge 0.5. */
      {0.5, -0.5, 2, 0, 1, -0.5},
      {-0.5, 0.5, 2, 0, 1, 0.5},
      /* A chord along y. */
      {1.0, 0, 0, 2, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bulge);
    MDA_PTR g = MDA_NULL_PTR;
    // The bulge sits on the first vertex. The polyline is open, so there is one segment and the
    // result is a bare arc.
    ASSERT_EQ(txli__ConvertPolyline2D(0, Polyline(TXL_FAM_POLYLINE, {B(0, 0, c.bulge), P(c.x1, c.y1)}),
                                      model, &g),
              0);
    ASSERT_EQ(Kind(g), GDX_ARC);
    // Direction matters here. An arc whose angles increase runs counter-clockwise in its own
    // plane, so a clockwise one made by merely swapping the ends would pass the middle check and
    // fail at both ends.
    EXPECT_NEAR3(At(g, 0.0), 0, 0, 0);
    // The ends are the same for either sign of the bulge; the middle tells which side of the chord
    // the arc is on and how far it swings.
    EXPECT_NEAR3(At(g, 0.5), c.mx, c.my, 0);
    EXPECT_NEAR3(At(g, 1.0), c.x1, c.y1, 0);
  }
}

TEST_F(TxliConvPoly, BulgeCentreAndArcHelpers)
{
  // The z values differ so that the check of c[2] below shows which point the centre takes its
  // height from: the first, 7, not 9 or their mean.
  const double p1[3] = {0, 0, 7}, p2[3] = {2, 0, 9};
  double c[3];
  // A half circle has its centre at the middle of the chord, here (1, 0).
  txli__BulgeCenter(1.0, p1, p2, c);
  EXPECT_NEAR(c[0], 1.0, kPolyTol);
  EXPECT_NEAR(c[1], 0.0, kPolyTol);
  EXPECT_EQ(c[2], 7.0);
  // The centre is off the chord by half the chord times (1 - b * b) / (2 * b): with b = 0.5 and
  // half the chord 1, that is 0.75 / 1 = 0.75. The radius is then 1.25, and 1.25 - 0.75 leaves the
  // sagitta of 0.5.
  txli__BulgeCenter(0.5, p1, p2, c);
  EXPECT_NEAR(c[1], 0.75, kPolyTol);
  // The opposite sign puts the centre on the other side of the chord at the same distance.
  txli__BulgeCenter(-0.5, p1, p2, c);
  EXPECT_NEAR(c[1], -0.75, kPolyTol);

  /* Angles in [0, 2 pi), the end after the start. */
  double ident[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // Start at 270 degrees, end at 0. Brought into [0, 2 pi) the end would be 0, before the start at
  // 1.5 pi, so a full turn is added and 2 pi is expected: a quarter circle and not three quarters.
  const double centre[3] = {0, 0, 0}, s[2] = {0, -1}, e[2] = {1, 0};
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(txli__BulgeArc(0, centre, s, e, ident, MDA_NULL_PTR, model, &g), 0);
  With<gdx_arc>(g, [](const gdx_arc &a) {
    EXPECT_NEAR(a.start_angle, 1.5 * std::numbers::pi, kPolyTol);
    EXPECT_NEAR(a.end_angle, 2.0 * std::numbers::pi, kPolyTol);
    EXPECT_NEAR(a.radius, 1.0, kPolyTol);
  });
  /* Not a geometry model: refused unless the checks are off. */
  g = MDA_NULL_PTR;
  EXPECT_EQ(txli__BulgeArc(0, centre, s, e, ident, MDA_NULL_PTR, txli_D.db_model, &g),
            GCR_INVALID_MODEL);
  EXPECT_EQ(g, MDA_NULL_PTR);
  // The refusal was expected; the messages it left pending are dropped.
  msg_DiscardPending();
}

/* Straight, arc, straight: three members; the straight segments after
** the arc share one. */
TEST_F(TxliConvPoly, MixedPolylineIsACompositeOfRunsAndArcs)
{
  // The segments are straight from (0, 0) to (1, 0), an arc to (3, 0), then straight to (4, 0) and
  // (5, 1). The last two share one polyline of three points, and that is why three members come
  // from four segments.
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(txli__ConvertPolyline2D(
                0, Polyline(TXL_FAM_PLINE_FIT, {P(0, 0), B(1, 0, 1), P(3, 0), P(4, 0), P(5, 1)}),
                model, &g),
            0);
  ASSERT_EQ(Kind(g), GDX_COMP_CURVE);
  std::vector<MDA_PTR> members;
  With<gdx_comp_curve>(g, [&](const gdx_comp_curve &c) {
    // Copied while the record is locked, because the members are looked at one by one after With()
    // has unlocked it.
    members.assign(c.curves, c.curves + c.num_of_curves);
  });
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(Kind(members[0]), GDX_POLYLINE);
  EXPECT_EQ(Kind(members[1]), GDX_ARC);
  EXPECT_EQ(Kind(members[2]), GDX_POLYLINE);
  With<gdx_polyline>(members[2], [](const gdx_polyline &p) { EXPECT_EQ(p.num_of_pnts, 3); });
  // The chord from (1, 0) to (3, 0) with bulge 1 has its centre at (2, 0) and radius 1;
  // counter-clockwise takes the arc below the chord.
  EXPECT_NEAR3(At(members[1], 0.5), 2, -1, 0);
  EXPECT_NEAR3(At(g, 0.0), 0, 0, 0);
  EXPECT_NEAR3(At(g, 1.0), 5, 1, 0);
  // Three members and the composite itself.
  EXPECT_EQ(Entities(), 4);
}

/* The closing segment of a closed polyline takes the last vertex's
** bulge. */
TEST_F(TxliConvPoly, ClosedPolylineClosesWithTheLastBulge)
{
  Shape s;
  s.closed = 1;
  MDA_PTR g = MDA_NULL_PTR;
  // Two vertices give two segments when closed: the straight one to (2, 0) and an arc from there
  // back to (0, 0).
  ASSERT_EQ(txli__ConvertPolyline2D(0, Polyline(TXL_FAM_POLYLINE, {P(0, 0), B(2, 0, 1)}, s), model,
                                    &g),
            0);
  ASSERT_EQ(Kind(g), GDX_COMP_CURVE);
  EXPECT_NEAR3(At(g, 1.0), 0, 0, 0);
  std::vector<MDA_PTR> members;
  With<gdx_comp_curve>(g, [&](const gdx_comp_curve &c) {
    members.assign(c.curves, c.curves + c.num_of_curves);
  });
  ASSERT_EQ(members.size(), 2u);
  // The closing arc travels towards -x, so its right-hand side is up and its middle is (1, 1). Had
  // the arc been built from the first vertex to the last, the middle would be (1, -1).
  EXPECT_NEAR3(At(members[1], 0.5), 1, 1, 0);
}

/* Runs and arcs are placed by the polyline's object coordinate system:
** extrusion (0, 0, -1) mirrors x (and z). */
TEST_F(TxliConvPoly, ObjectCoordinateSystemPlacesRunsAndArcs)
{
  Shape s;
  // DXF's arbitrary axis rule turns this extrusion into the axes x = (-1, 0, 0), y = (0, 1, 0), z
  // = (0, 0, -1), so (1, 2, 5) lands on (-1, 2, -5).
  s.extrusion[2] = -1;
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(txli__ConvertPolyline2D(0, Polyline(TXL_FAM_POLYLINE, {P(1, 2, 5), P(3, 4, 5)}, s),
                                    model, &g),
            0);
  EXPECT_NEAR3(At(g, 0.0), -1, 2, -5);
  EXPECT_NEAR3(At(g, 1.0), -3, 4, -5);
  ASSERT_EQ(txli__ConvertPolyline2D(0, Polyline(TXL_FAM_POLYLINE, {B(0, 0, 1), P(2, 0)}, s), model,
                                    &g),
            0);
  ASSERT_EQ(Kind(g), GDX_ARC);
  EXPECT_NEAR3(At(g, 0.0), 0, 0, 0);
  // In the object system the middle is (1, -1), and mirroring x gives (-1, -1). Seen from the
  // world's +z the same arc now runs clockwise, though its bulge is positive.
  EXPECT_NEAR3(At(g, 0.5), -1, -1, 0);
  EXPECT_NEAR3(At(g, 1.0), -2, 0, 0);
}

// A closed polyline with one vertex is refused too: the way back to the start does not count as a
// second vertex.
TEST_F(TxliConvPoly, PolylinesWithoutTwoVerticesAreRefused)
{
  Shape closed;
  closed.closed = 1;
  const std::vector<std::vector<V>> lists = {{}, {P(1, 1)}};
  for (const auto &vs : lists)
    for (const Shape &s : {Shape{}, closed}) {
      // Any value other than the null pointer would do. It makes the check below show that the
      // converter itself clears the result when it refuses.
      MDA_PTR g = 77;
      EXPECT_EQ(txli__ConvertPolyline2D(0, Polyline(TXL_FAM_POLYLINE, vs, s), model, &g),
                TXLI_TOO_FEW_VERTICES);
      EXPECT_EQ(g, MDA_NULL_PTR);
    }
  EXPECT_EQ(Entities(), 0);
}

/* A segment the constructors refuse (a value that is not finite) drops
** the segments made before it. */
TEST_F(TxliConvPoly, FailedSegmentLeavesNothingBehind)
{
  MDA_PTR g = MDA_NULL_PTR;
  // The straight segment and the arc are sound and come first; the infinite coordinate is in the
  // run after them. The entity count of zero below therefore covers members that were already
  // made. The status itself is not pinned to one code.
  EXPECT_NE(txli__ConvertPolyline2D(
                0, Polyline(TXL_FAM_POLYLINE, {P(0, 0), B(1, 0, 1), P(2, 0), P(INFINITY, 0)}), model,
                &g),
            0);
  EXPECT_EQ(g, MDA_NULL_PTR);
  EXPECT_EQ(Entities(), 0);
  msg_DiscardPending();
}

/* ---- 3-D polylines ---------------------------------------------------------------- */

TEST_F(TxliConvPoly, Polyline3DKeepsItsPointsAndClosesOnRequest)
{
  // One record shape, open and closed: three points in the first case, four in the second.
  for (int closed : {0, 1}) {
    Shape s;
    s.closed = closed;
    /* No object coordinate system: the extrusion is not applied. */
    s.extrusion[2] = -1;
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(txli__ConvertPolyline3D(
                  0, Polyline(TXL_FAM_PLINE_3D, {P(1, 2, 3), P(4, 5, 6), P(7, 8, 10)}, s), model, &g),
              0);
    ASSERT_EQ(Kind(g), GDX_POLYLINE);
    With<gdx_polyline>(g, [&](const gdx_polyline &p) {
      ASSERT_EQ(p.num_of_pnts, 3 + closed);
      EXPECT_EQ(p.points[0][0], 1.0);
      EXPECT_EQ(p.points[2][2], 10.0);
      // The last point tells the two apart: 1 is the start repeated, 7 the third vertex.
      EXPECT_EQ(p.points[p.num_of_pnts - 1][0], closed ? 1.0 : 7.0);
    });
  }
  MDA_PTR g = 77;
  // An empty list has to fail and clear g; which code comes back is left open here.
  EXPECT_NE(txli__ConvertPolyline3D(0, Polyline(TXL_FAM_PLINE_3D, {}), model, &g), 0);
  EXPECT_EQ(g, MDA_NULL_PTR);
  msg_DiscardPending();
}

/* ---- Spline-fit polylines ----------------------------------------------------------- */

/* Frame points (flag 16) only; the fitted vertices (flag 8) are not
** read. */
TEST_F(TxliConvPoly, OpenSplineFitPolylineWithTwoFramePointsRepeatsTheFirst)
{
  Shape s;
  s.fit = 3;
  MDA_PTR g = MDA_NULL_PTR;
  // The vertex at (5, 5) lies between the two frame points, so reading it by mistake would change
  // the control points checked below.
  ASSERT_EQ(txli__ConvertSplineFitPolyline(
                0, Polyline(TXL_FAM_PLINE_SPLINE, {P(1, 1, 0, 16), P(5, 5, 0, 8), P(3, 2, 0, 16)}, s),
                model, &g),
            0);
  ASSERT_EQ(Kind(g), GDX_NURB_CURVE);
  With<gdx_nurb_curve>(g, [](const gdx_nurb_curve &c) {
    // A cubic needs four control points and there are two frame points, so the first one is used
    // three times: (1, 1), (1, 1), (1, 1), (3, 2).
    ASSERT_EQ(c.num_of_ctrl_pts, 4);
    EXPECT_EQ(c.degree, 3);
    const double want[4][2] = {{1, 1}, {1, 1}, {1, 1}, {3, 2}};
    for (int i = 0; i < 4; i++) {
      // Control points are stored as four doubles each, x, y, z and weight, hence the stride of 4
      // and the weight at offset 3.
      EXPECT_EQ(c.ctrl_pts[4 * i], want[i][0]) << i;
      EXPECT_EQ(c.ctrl_pts[4 * i + 1], want[i][1]) << i;
      EXPECT_EQ(c.ctrl_pts[4 * i + 3], 1.0) << i;
    }
  });
  // The repeated start does not move the ends: the curve still begins at the first frame point and
  // ends at the last.
  EXPECT_NEAR3(At(g, 0.0), 1, 1, 0);
  EXPECT_NEAR3(At(g, 1.0), 3, 2, 0);
}

/* Open: from the first frame point to the last.  Closed: back to the
** start after one round, with the same tangent at both ends. */
TEST_F(TxliConvPoly, SplineFitPolylinesOpenAndClosed)
{
  // Five frame points are enough for degree 2 and degree 3, so the repeating of the first point
  // does not come into these cases.
  const std::vector<V> square = {P(0, 0, 0, 16), P(4, 0, 0, 16), P(4, 4, 0, 16), P(0, 4, 0, 16),
                                 P(1, 1, 0, 16)};
  struct Case {
    int fit, closed;
  } cases[] = {{2, 0}, {3, 0}, {2, 1}, {3, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "fit " << k.fit << " closed " << k.closed);
    Shape s;
    s.fit = k.fit;
    s.closed = k.closed;
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(txli__ConvertSplineFitPolyline(0, Polyline(TXL_FAM_PLINE_SPLINE, square, s), model, &g),
              0);
    // Element 0 is the point and element 1 the first derivative, so one derivative needs room for
    // two.
    gdx_point d0[2], d1[2];
    ASSERT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, g, 0.0, 1, d0), 0);
    ASSERT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, g, 1.0, 1, d1), 0);
    if (!k.closed) {
      EXPECT_NEAR3(At(g, 0.0), 0, 0, 0);
      EXPECT_NEAR3(At(g, 1.0), 1, 1, 0);
    } else {
      // No fixed position is asked for, since a closed spline need not pass through its frame
      // points. The start and the end have to agree in position and in first derivative, in length
      // as well as direction.
      for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(d0[0][i], d1[0][i], 1e-9);
        EXPECT_NEAR(d0[1][i], d1[1][i], 1e-9);
      }
    }
  }
}

TEST_F(TxliConvPoly, SplineFitPolylinesTheLibraryCannotTake)
{
  // In the first two rows the degree is fine and frame points are lacking; in the others there are
  // at least two frame points and the degree is at fault. Each row thus has one cause to report.
  struct Case {
    const char *what;
    int fit;
    std::vector<V> vs;
    MSG_ID want;
  } cases[] = {
      {"no frame point", 3, {P(0, 0), P(1, 1)}, TXLI_TOO_FEW_VERTICES},
      {"one frame point", 3, {P(0, 0, 0, 16), P(1, 1)}, TXLI_TOO_FEW_VERTICES},
      {"fit kind 0", 0, {P(0, 0, 0, 16), P(1, 1, 0, 16), P(2, 0, 0, 16)}, GCR_NURB_DEGREE},
      {"negative degree", -1, {P(0, 0, 0, 16), P(1, 1, 0, 16)}, GCR_NURB_DEGREE},
      {"degree 40", 40, {P(0, 0, 0, 16), P(1, 1, 0, 16)}, GDX_MAXDEGEXCEEDED},
      {"huge degree", INT_MAX, {P(0, 0, 0, 16), P(1, 1, 0, 16)}, GDX_MAXDEGEXCEEDED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (int closed : {0, 1}) {
      Shape s;
      s.fit = c.fit;
      s.closed = closed;
      MDA_PTR g = 77;
      // INT_MAX is the row to keep in mind when changing the order of checks: degree + 1 does not
      // fit an int, and repeating the first frame point up to that many would size an array by it.
      // The degree has to be refused before either happens.
      const MSG_ID st =
          txli__ConvertSplineFitPolyline(0, Polyline(TXL_FAM_PLINE_3DBEZIER, c.vs, s), model, &g);
      EXPECT_EQ(st, c.want);
      EXPECT_EQ(g, MDA_NULL_PTR);
    }
  }
  // Counted once after the loop, so an entity left by any of the cases shows up here.
  EXPECT_EQ(Entities(), 0);
  msg_DiscardPending();
}

/* ---- Polygon meshes --------------------------------------------------------------- */

/* M rows of N mesh vertices (flag 64), (i, j) at (10 i + j, j, i). */
std::vector<V> Grid(int m, int n, int32_t flags = 64)
{
  // The coordinates encode the place: the vertex at row 2, column 3 is (23, 3, 2). A swapped or
  // shifted row or column is then visible in the values.
  std::vector<V> vs;
  for (int i = 0; i < m; i++)
    for (int j = 0; j < n; j++) vs.push_back(P(10 * i + j, j, i, flags));
  return vs;
}

TEST_F(TxliConvPoly, PolygonMeshClosedEitherWayRepeatsRowsAndColumns)
{
  // closed adds a row and closed_n a column: 3 x 4 becomes 4 x 4, 3 x 5, or 4 x 5 when both are
  // set.
  struct Case {
    int closed, closed_n, u, v;
  } cases[] = {{0, 0, 3, 4}, {1, 0, 4, 4}, {0, 1, 3, 5}, {1, 1, 4, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.closed << c.closed_n);
    Shape s;
    s.m = 3;
    s.n = 4;
    s.closed = c.closed;
    s.closed_n = c.closed_n;
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(txli__ConvertPolygonMesh(0, Polyline(TXL_FAM_PLINE_MESH, Grid(3, 4), s), model, &g), 0);
    ASSERT_EQ(Kind(g), GDX_RECT_MESH);
    With<gdx_rect_mesh>(g, [&](const gdx_rect_mesh &m) {
      // Asserted before the loops below, which index the mesh by the expected counts.
      ASSERT_EQ(m.num_u_points, c.u);
      ASSERT_EQ(m.num_v_points, c.v);
      for (int i = 0; i < c.u; i++)
        for (int j = 0; j < c.v; j++) {
          // Wraps the added row and column back to the first: i = 3 gives row 0 and j = 4 gives
          // column 0. Where nothing is closed, the remainder changes nothing.
          const int si = i % 3, sj = j % 4;
          EXPECT_EQ(m.mesh_points[i][j][0], 10 * si + sj);
          EXPECT_EQ(m.mesh_points[i][j][2], si);
        }
      /* Closed both ways, the extra corner is point (0, 0). */
      if (c.closed && c.closed_n) {
        for (int k = 0; k < 3; k++)
          EXPECT_EQ(m.mesh_points[c.u - 1][c.v - 1][k], m.mesh_points[0][0][k]);
      }
    });
  }
}

/* Counts and lists that do not hold: refused before any array is sized
** by them. */
TEST_F(TxliConvPoly, MeshCountsTheVerticesDoNotHoldAreRefused)
{
  // 65536 x 65536 is 2^32 and 65536 x 131072 is 2^33; both leave 0 in 32 bits. A product taken in
  // 32 bits would let the four vertices present seem enough, so these rows hold the converters to
  // a wider product or an equivalent check.
  struct Case {
    const char *what;
    int m, n;
    std::vector<V> vs;
    bool frames = true;  /* also too few for 3 x 3 frame points */
  } cases[] = {
      {"list shorter than M x N", 3, 4, Grid(3, 3)},
      {"M negative", -3, 4, Grid(3, 4)},
      {"N zero", 3, 0, Grid(3, 4)},
      {"M x N beyond 32 bits", 65536, 65536, Grid(2, 2)},
      {"M x N wraps to 0 in 32 bits", 65536, 65536 * 2, Grid(2, 2)},
      {"huge M", INT_MAX, 2, Grid(2, 2)},
      /* A row with a vertex that is no mesh vertex would leave a place
      ** of the mesh unset. */
      {"unflagged vertex", 2, 2, {P(0, 0, 0, 64), P(1, 0, 0, 64), P(0, 1, 0, 64), P(1, 1)}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Closing adds one row and one column, so INT_MAX rows would overflow at this step as well if
    // the count were not refused first.
    for (int closed : {0, 1}) {
      Shape s;
      s.m = c.m;
      s.n = c.n;
      s.closed = s.closed_n = closed;
      MDA_PTR g = 77;
      EXPECT_EQ(txli__ConvertPolygonMesh(0, Polyline(TXL_FAM_PLINE_MESH, c.vs, s), model, &g),
                TXLI_TOO_FEW_VERTICES);
      EXPECT_EQ(g, MDA_NULL_PTR);
      // The unflagged case claims 2 x 2, which the nine frame points used below would satisfy, so
      // it says nothing about the other two converters.
      if (!c.frames) continue;
      // A degree the smoothing can take, so that what is refused is the count and not the degree.
      s.fit = 3;
      EXPECT_EQ(txli__ConvertSmoothMesh(0, Polyline(TXL_FAM_PLINE_SMESH, Grid(3, 3, 16), s), model, &g),
                TXLI_TOO_FEW_VERTICES)
          << "smoothed";
      EXPECT_EQ(txli__ConvertBezierMesh(0, Polyline(TXL_FAM_PLINE_BMESH, Grid(3, 3, 16), s), model, &g),
                TXLI_TOO_FEW_VERTICES)
          << "Bezier";
    }
  }
  EXPECT_EQ(Entities(), 0);
}

/* A vertex list that does not hold what the record claims. */
TEST_F(TxliConvPoly, VertexListsThatLieAreRefused)
{
  Shape s;
  s.m = 2;
  s.n = 2;
  MDA_PTR g = 77;
  // The block holds four pointers while the record claims 400.
  EXPECT_EQ(txli__ConvertPolygonMesh(0, Polyline(TXL_FAM_PLINE_MESH, Grid(2, 2), s, 400), model, &g),
            TXLI_TOO_FEW_VERTICES);
  // The count says 3 and there is no list at all.
  EXPECT_EQ(txli__ConvertPolyline3D(0, Polyline(TXL_FAM_PLINE_3D, {}, s, 3), model, &g),
            TXLI_TOO_FEW_VERTICES);
  /* An entry that is not a VERTEX record. */
  MDA_PTR other = Polyline(TXL_FAM_PLINE_3D, {P(5, 5)});
  // A sound polyline at first; its second entry is then pointed at another POLYLINE, so the count
  // and the block agree and the kind of the entry is what is wrong.
  MDA_PTR pl = Polyline(TXL_FAM_PLINE_3D, {P(0, 0), P(1, 1)});
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, pl, &rec), 0);
  ((txl_PolylineRec *)rec)->vertices[1] = other;
  // Unlocked as modified because the record was written to; With() just reads and passes 0.
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, pl);
  EXPECT_EQ(txli__ConvertPolyline3D(0, pl, model, &g), TXLI_TOO_FEW_VERTICES);
  EXPECT_EQ(g, MDA_NULL_PTR);
  EXPECT_EQ(Entities(), 0);
}

/* ---- Polyface meshes -------------------------------------------------------------- */

TEST_F(TxliConvPoly, PolyfaceFacesBecomePolygonsOfTheirIndices)
{
  const std::vector<V> pts = {P(0, 0, 0, 192), P(1, 0, 0, 192), P(1, 1, 0, 192), P(0, 1, 0, 192)};
  // Corner numbers start at 1 in the record and at 0 in the shell, so Face(3, 4, 1, 0) becomes {2,
  // 3, 0}. For negative numbers the magnitude counts: -3 gives 2. A face with its last two places
  // zero gives a polygon of two corners and then an empty one, which makes two polygons from one
  // face.
  struct Case {
    const char *what;
    std::vector<V> faces;
    std::vector<std::vector<int>> polygons;
  } cases[] = {
      {"triangle", {Face(1, 2, 3, 0)}, {{0, 1, 2}}},
      {"quadrilateral", {Face(1, 2, 3, 4)}, {{0, 1, 2, 3}}},
      {"invisible edges", {Face(-1, 2, -3, -4)}, {{0, 1, 2, 3}}},
      {"last two zero", {Face(1, 2, 0, 0)}, {{0, 1}, {}}},
      {"two faces", {Face(1, 2, 3, 0), Face(3, 4, 1, 0)}, {{0, 1, 2}, {2, 3, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<V> vs = pts;
    /* Faces may come between the points; points are gathered first. */
    vs.insert(vs.begin() + 2, c.faces.begin(), c.faces.end());
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(txli__ConvertPolyfaceMesh(0, Polyline(TXL_FAM_PLINE_PFACE, vs), model, &g), 0);
    ASSERT_EQ(Kind(g), GDX_POLY_SHELL);
    With<gdx_poly_shell>(g, [&](const gdx_poly_shell &sh) {
      ASSERT_EQ(sh.num_points, 4);
      EXPECT_EQ(sh.points[2][0], 1.0);
      EXPECT_EQ(sh.points[2][1], 1.0);
      EXPECT_EQ(sh.parms[3][0], 0.0);
      ASSERT_EQ(sh.num_polygons, (int)c.polygons.size());
      for (size_t i = 0; i < c.polygons.size(); i++) {
        const gdx_polygon &pg = sh.polygons[i];
        // Made into a vector so that the number of corners and their order are compared in one
        // step, the empty polygon included.
        EXPECT_EQ(std::vector<int>(pg.polygon_pnts, pg.polygon_pnts + pg.num_polygon_pnts),
                  c.polygons[i])
            << i;
      }
    });
  }
}

TEST_F(TxliConvPoly, PolyfaceIndicesBeyondThePointsAreRefused)
{
  const std::vector<V> pts = {P(0, 0, 0, 192), P(1, 0, 0, 192), P(1, 1, 0, 192)};
  // There are three points, so 4 is the first number too many, with either sign. INT_MIN has no
  // positive counterpart in an int, so taking its magnitude by negation would overflow; INT_MAX
  // checks the other end of the range.
  for (const V &f : {Face(1, 2, 4, 0), Face(1, -4, 3, 0), Face(INT_MIN, 1, 2, 0), Face(INT_MAX, 0, 0, 0)}) {
    std::vector<V> vs = pts;
    vs.push_back(f);
    MDA_PTR g = 77;
    EXPECT_EQ(txli__ConvertPolyfaceMesh(0, Polyline(TXL_FAM_PLINE_PFACE, vs), model, &g),
              TXLI_TOO_FEW_VERTICES);
    EXPECT_EQ(g, MDA_NULL_PTR);
  }
  MDA_PTR g = 77;
  // A face with no points at all: even corner 1 is out of range.
  EXPECT_EQ(txli__ConvertPolyfaceMesh(0, Polyline(TXL_FAM_PLINE_PFACE, {Face(1, 2, 3, 0)}), model, &g),
            TXLI_TOO_FEW_VERTICES);
  EXPECT_EQ(Entities(), 0);
}

/* Many faces: every array is made once at its size. */
TEST_F(TxliConvPoly, LargePolyface)
{
  std::vector<V> vs;
  const int n = 3000;
  // Alternating y makes a zigzag strip, so that three neighbouring points form a real triangle.
  for (int i = 0; i < n; i++) vs.push_back(P(i, i % 2, 0, 192));
  // Numbers start at 1, and the last face is (2998, 2999, 3000): 2998 faces over 3000 points.
  for (int i = 1; i + 2 <= n; i++) vs.push_back(Face(i, i + 1, i + 2, 0));
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(txli__ConvertPolyfaceMesh(0, Polyline(TXL_FAM_PLINE_PFACE, vs), model, &g), 0);
  With<gdx_poly_shell>(g, [&](const gdx_poly_shell &sh) {
    EXPECT_EQ(sh.num_points, n);
    ASSERT_EQ(sh.num_polygons, n - 2);
    // The last polygon, index 2997, ends in corner 3000 of the record, which is index 2999 of the
    // shell.
    EXPECT_EQ(sh.polygons[n - 3].polygon_pnts[2], n - 1);
  });
}

/* ---- Smoothed and Bezier meshes ---------------------------------------------------- */

/* The frame net's corners are the surface's corners (clamped directions);
** a closed direction meets itself. */
TEST_F(TxliConvPoly, SmoothedMeshesOpenAndClosed)
{
  // Covers both degrees, each direction closed alone, and both closed together.
  struct Case {
    int fit, closed, closed_n;
  } cases[] = {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 0, 1}, {3, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fit << c.closed << c.closed_n);
    Shape s;
    s.m = 4;
    s.n = 5;
    s.fit = c.fit;
    s.closed = c.closed;
    s.closed_n = c.closed_n;
    /* Fitted surface vertices (flag 64) are not read. */
    std::vector<V> vs = Grid(4, 5, 16);
    vs.push_back(P(99, 99, 99, 64));
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(txli__ConvertSmoothMesh(0, Polyline(TXL_FAM_PLINE_SMESH, vs, s), model, &g), 0);
    ASSERT_EQ(Kind(g), GDX_NURB_SURF);
    With<gdx_nurb_surf>(g, [&](const gdx_nurb_surf &ns) {
      // The one fit value of the record serves as the degree in both directions.
      EXPECT_EQ(ns.u_degree, c.fit);
      EXPECT_EQ(ns.v_degree, c.fit);
    });
    if (!c.closed && !c.closed_n) {
      /* u runs along i (10 i + j), v along j. */
      EXPECT_NEAR3(SurfAt(g, 0, 0), 0, 0, 0);
      // Row 3, column 0 of the grid is (30, 0, 3). Together with the next line this fixes which
      // parameter follows the rows: with u and v exchanged, the two expected corners would trade
      // places.
      EXPECT_NEAR3(SurfAt(g, 1, 0), 30, 0, 3);
      EXPECT_NEAR3(SurfAt(g, 0, 1), 4, 4, 0);
      EXPECT_NEAR3(SurfAt(g, 1, 1), 34, 4, 3);
    }
    // The seam is compared at three places along it, since corners that meet do not prove that the
    // edges between them do.
    for (double t : {0.0, 0.3, 0.7}) {
      if (c.closed) {
        const auto a = SurfAt(g, 0, t), b = SurfAt(g, 1, t);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], 1e-9);
      }
      if (c.closed_n) {
        const auto a = SurfAt(g, t, 0), b = SurfAt(g, t, 1);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], 1e-9);
      }
    }
  }
}

/* A direction that is not closed needs p + 1 frame rows or columns. */
TEST_F(TxliConvPoly, SmoothedMeshesNeedAnOrderOfPointsWhereOpen)
{
  // Degree 3 needs four rows and columns, so 3 x 4 and 4 x 3 fail when open and are made once the
  // short direction is closed. Degree 2 needs three: 3 x 3 is made, 2 x 3 is not. Closed both
  // ways, even a single point is enough for degree 3.
  struct Case {
    int m, n, fit, closed, closed_n;
    bool made;
  } cases[] = {
      {3, 4, 3, 0, 0, false}, {4, 3, 3, 0, 0, false}, {3, 4, 3, 1, 0, true},
      {4, 3, 3, 0, 1, true},  {3, 3, 2, 0, 0, true},  {2, 3, 2, 0, 0, false},
      {1, 1, 3, 1, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "x" << c.n << " fit " << c.fit << " closed "
                                    << c.closed << c.closed_n);
    Shape s;
    s.m = c.m;
    s.n = c.n;
    s.fit = c.fit;
    s.closed = c.closed;
    s.closed_n = c.closed_n;
    MDA_PTR g = 77;
    const MSG_ID st =
        txli__ConvertSmoothMesh(0, Polyline(TXL_FAM_PLINE_SMESH, Grid(c.m, c.n, 16), s), model, &g);
    if (!c.made) {
      EXPECT_EQ(st, TXLI_TOO_FEW_VERTICES);
      EXPECT_EQ(g, MDA_NULL_PTR);
      continue;
    }
    ASSERT_EQ(st, 0);
    // Not a check of shape: a finite point in the middle shows that the surface made can be
    // evaluated.
    const auto a = SurfAt(g, 0.5, 0.5);
    EXPECT_TRUE(std::isfinite(a[0]));
  }
}

/* A Bezier patch: its point at (u, v) is the Bernstein sum of the net. */
TEST_F(TxliConvPoly, BezierMeshIsOneBezierPatch)
{
  // fit stays 0, because the degrees of a Bezier mesh follow from its counts: 3 rows give degree 2
  // and 4 columns give degree 3.
  Shape s;
  s.m = 3;
  s.n = 4;
  std::vector<V> vs;
  // The remainder makes z uneven, so the net is not flat and a wrong weight or an exchanged row
  // shows in the third coordinate.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) vs.push_back(P(i, j, (i * 7 + j * 3) % 5, 16));
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(txli__ConvertBezierMesh(0, Polyline(TXL_FAM_PLINE_BMESH, vs, s), model, &g), 0);
  // The Bernstein polynomial of degree n. The loop builds the binomial factor, 3 for n = 3 and k =
  // 1, so bern(3, 1, 0.5) is 3 * 0.5 * 0.25 = 0.375. At t = 0 and t = 1 it relies on pow(0, 0)
  // being 1.
  auto bern = [](int n, int k, double t) {
    double c = 1;
    for (int i = 0; i < k; i++) c = c * (n - i) / (i + 1);
    return c * std::pow(t, k) * std::pow(1 - t, n - k);
  };
  for (double u : {0.0, 0.25, 0.6, 1.0})
    for (double v : {0.0, 0.5, 0.9}) {
      // The weights of the 12 net points add up to 1 at any (u, v), so the sum needs no division.
      // Rows go with u and columns with v, as the index 4 * i + j says.
      double want[3] = {0, 0, 0};
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++)
          for (int k = 0; k < 3; k++)
            want[k] += bern(2, i, u) * bern(3, j, v) * (&vs[4 * i + j].x)[k];
      EXPECT_NEAR3(SurfAt(g, u, v), want[0], want[1], want[2]);
    }
}

/* Degrees from the file that the library cannot take are its to refuse;
** nothing is left behind. */
TEST_F(TxliConvPoly, SurfaceDegreesTheLibraryRefuses)
{
  // The Bezier rows reach their degree through M: 32 rows give 31, one row gives 0. The smoothed
  // rows take it from fit.
  struct Case {
    const char *what;
    int family, m, n, fit;
    MSG_ID want;
  } cases[] = {
      {"Bezier M - 1 = 31", TXL_FAM_PLINE_BMESH, 32, 2, 0, GDX_MAXDEGEXCEEDED},
      {"Bezier M = 1", TXL_FAM_PLINE_BMESH, 1, 3, 0, GCR_NURB_U_DEGREE},
      {"smoothed fit 0", TXL_FAM_PLINE_SMESH, 3, 3, 0, GCR_NURB_U_DEGREE},
      {"smoothed fit 40", TXL_FAM_PLINE_SMESH, 3, 3, 40, GDX_MAXDEGEXCEEDED},
      {"smoothed fit -2", TXL_FAM_PLINE_SMESH, 3, 3, -2, GCR_NURB_U_DEGREE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (int closed : {0, 1}) {
      Shape s;
      s.m = c.m;
      s.n = c.n;
      s.fit = c.fit;
      s.closed = s.closed_n = closed;
      // The grid has exactly the claimed M x N frame points, so the count of the list holds and
      // the degree is left as the reason to refuse.
      MDA_PTR g = 77, rec = Polyline(c.family, Grid(c.m, c.n, 16), s);
      const MSG_ID st = c.family == TXL_FAM_PLINE_BMESH ? txli__ConvertBezierMesh(0, rec, model, &g)
                                                        : txli__ConvertSmoothMesh(0, rec, model, &g);
      // The open 3 x 3 mesh with fit 40 also lacks the 41 rows that degree would need, yet
      // GDX_MAXDEGEXCEEDED is expected and not TXLI_TOO_FEW_VERTICES. The degree has to be judged
      // before the points are counted against it.
      EXPECT_EQ(st, c.want);
      EXPECT_EQ(g, MDA_NULL_PTR);
    }
  }
  EXPECT_EQ(Entities(), 0);
  msg_DiscardPending();
}

/* ---- Through the conversion's dispatch --------------------------------------------- */

/* Each polyline kind reaches its converter, and the result is moved by
** the caller's matrix (here x doubled and a shift of 10 in y): a single
** bulge arc becomes an ellipse, meshes and shells move point by point. */
TEST_F(TxliConvPoly, PolylineKindsThroughTheDispatch)
{
  // Three rows of four, the shift in the last column: x becomes 2x, y becomes y + 10, z stays.
  const double matrix[12] = {2, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1, 0};
  Shape mesh;
  mesh.m = 3;
  mesh.n = 4;
  // Takes the 3 x 4 counts from mesh; the Bezier mesh uses mesh itself, which needs no fit.
  Shape smooth = mesh;
  smooth.fit = 2;
  Shape fit;
  fit.fit = 2;
  struct Case {
    const char *what;
    int family;
    std::vector<V> vs;
    Shape s;
    int kind;
    // Expected after the matrix. The last grid point (23, 3, 2), for example, is listed as 46 and
    // 13, and the arc's end (2, 0) as 4 and 10.
    double x0, y0, x1, y1;  /* the ends (curves) or first and last points */
  } cases[] = {
      {"bulge arc", TXL_FAM_POLYLINE, {B(0, 0, 1), P(2, 0)}, {}, GDX_CONIC, 0, 10, 4, 10},
      {"runs and an arc", TXL_FAM_PLINE_FIT, {P(0, 0), B(1, 0, 1), P(3, 0)}, {}, GDX_COMP_CURVE, 0, 10, 6, 10},
      {"3-D polyline", TXL_FAM_PLINE_3D, {P(1, 1, 1), P(2, 2, 2)}, {}, GDX_POLYLINE, 2, 11, 4, 12},
      {"spline fit", TXL_FAM_PLINE_SPLINE, {P(0, 0, 0, 16), P(1, 1, 0, 16), P(3, 0, 0, 16)}, fit,
       GDX_NURB_CURVE, 0, 10, 6, 10},
      {"polygon mesh", TXL_FAM_PLINE_MESH, Grid(3, 4), mesh, GDX_RECT_MESH, 0, 10, 46, 13},
      {"polyface", TXL_FAM_PLINE_PFACE, {P(0, 0, 0, 192), P(1, 0, 0, 192), P(1, 1, 0, 192), Face(1, 2, 3, 0)},
       {}, GDX_POLY_SHELL, 0, 10, 2, 11},
      {"smoothed mesh", TXL_FAM_PLINE_SMESH, Grid(3, 4, 16), smooth, GDX_NURB_SURF, 0, 10, 46, 13},
      {"Bezier mesh", TXL_FAM_PLINE_BMESH, Grid(3, 4, 16), mesh, GDX_NURB_SURF, 0, 10, 46, 13},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(txli_ConvertToGeometry(0, Polyline(c.family, c.vs, c.s), matrix, model, &g), 0);
    // The bulge arc is the case where the kind changes: stretched in x alone, a circle is no
    // longer one, so GDX_CONIC is expected in place of GDX_ARC.
    ASSERT_EQ(Kind(g), c.kind);
    if (GDX_IS_CURVE(c.kind)) {
      // The third value is compared with itself, so x and y are what this checks.
      EXPECT_NEAR3(At(g, 0.0), c.x0, c.y0, At(g, 0.0)[2]);
      EXPECT_NEAR3(At(g, 1.0), c.x1, c.y1, At(g, 1.0)[2]);
    } else if (c.kind == GDX_NURB_SURF) {
      EXPECT_NEAR3(SurfAt(g, 0, 0), c.x0, c.y0, 0);
      // z is untouched by the matrix, so the last row, i = 2, is still at height 2.
      EXPECT_NEAR3(SurfAt(g, 1, 1), c.x1, c.y1, 2);
    } else if (c.kind == GDX_RECT_MESH) {
      With<gdx_rect_mesh>(g, [&](const gdx_rect_mesh &m) {
        EXPECT_EQ(m.mesh_points[0][0][0], c.x0);
        EXPECT_EQ(m.mesh_points[0][0][1], c.y0);
        EXPECT_EQ(m.mesh_points[2][3][0], c.x1);
        EXPECT_EQ(m.mesh_points[2][3][1], c.y1);
      });
    } else {
      // What remains is the polyface. Its third point (1, 1) goes to (2, 11).
      With<gdx_poly_shell>(g, [&](const gdx_poly_shell &sh) {
        EXPECT_EQ(sh.points[0][0], c.x0);
        EXPECT_EQ(sh.points[0][1], c.y0);
        EXPECT_EQ(sh.points[2][0], c.x1);
        EXPECT_EQ(sh.points[2][1], c.y1);
      });
    }
  }
}

/* ---- A file written by python3-ezdxf ----------------------------------------------- */

static std::vector<MDA_PTR> g_polylines;
// Called for what the loader reads; it collects the POLYLINE records in the order they come, which
// is how they are later paired with the entries of the text file. The range test relies on the
// families from TXL_FAM_PLINE_3D to TXL_FAM_PLINE_BMESH being numbered without others between
// them.
MSG_ID KeepPolylines(MDA_PTR ptr, void *)
{
  int family = 0, member = 0;
  mda_GetPtrType(ptr, &family, &member);
  if (family == TXL_FAM_POLYLINE || (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH))
    g_polylines.push_back(ptr);
  return 0;
}

using Pnt = std::array<double, 3>;

/* Distance from q to the chain of points. */
double ToChain(const std::vector<Pnt> &chain, const Pnt &q)
{
  // Stays infinite when the chain has fewer than two points, so an empty or single-point path
  // fails the limits it is compared with.
  double best = INFINITY;
  for (size_t i = 0; i + 1 < chain.size(); i++) {
    double d[3], w[3], l2 = 0, t = 0;
    for (int k = 0; k < 3; k++) {
      d[k] = chain[i + 1][k] - chain[i][k];
      w[k] = q[k] - chain[i][k];
      l2 += d[k] * d[k];
      t += w[k] * d[k];
    }
    // Clamping keeps the nearest point on the segment. For (0, 0, 0) to (2, 0, 0) and q = (3, 1,
    // 0), t is 6 / 4 = 1.5 and becomes 1, which gives the distance to the end, sqrt(2). A segment
    // of no length uses t = 0, its start, and avoids dividing by zero.
    t = l2 > 0 ? std::clamp(t / l2, 0.0, 1.0) : 0.0;
    double e = 0;
    for (int k = 0; k < 3; k++) e += (w[k] - t * d[k]) * (w[k] - t * d[k]);
    best = std::min(best, std::sqrt(e));
  }
  return best;
}

/* python3-ezdxf's version-2000 file, read by the DXF reader and converted
** through the dispatch, against ezdxf's own view of each POLYLINE: the
** curves (bulges, the object coordinate system, closing) run through the
** points of ezdxf's path and nowhere else, from its start to its end; the
** mesh has ezdxf's vertices with its closed direction repeated; the
** polyface's polygons have the corners of ezdxf's faces. */
TEST_F(TxliConvPoly, FileWrittenByEzdxf)
{
  TXLI_NEED_EZDXF();
  // The script gets the test's directory as its argument; the DXF file and the text to compare
  // with are read from there below. The quotes keep paths with spaces whole in the shell.
  const std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) +
                          "/input/tests/ezdxf_polyline.py' '" + root.string() + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  // The list is global and outlives a test, so a repeated run would otherwise find the earlier
  // pointers first.
  g_polylines.clear();
  ASSERT_EQ(txl_LoadDrawingFile(TXL_LOAD_QUIET, txli_D.db_model,
                                (root / "polyline2000.dxf").c_str(), KeepPolylines),
            0);
  // Each entry starts with a letter: C with a count and that many points, M with two counts and
  // the points row by row, F with the number of faces and, for each, its corner count and corner
  // coordinates.
  std::ifstream in(root / "polyline2000.txt");
  auto point = [&] {
    Pnt p{};
    in >> p[0] >> p[1] >> p[2];
    return p;
  };
  size_t index = 0;
  for (std::string kind; in >> kind; index++) {
    SCOPED_TRACE(testing::Message() << "POLYLINE " << index << " (" << kind << ")");
    // Stops before the index is used when the text has more entries than the drawing gave
    // polylines.
    ASSERT_LT(index, g_polylines.size());
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(txli_ConvertToGeometry(0, g_polylines[index], nullptr, model, &g), 0);
    if (kind == "C") {
      size_t n = 0;
      in >> n;
      std::vector<Pnt> judge(n);
      for (Pnt &p : judge) p = point();
      ASSERT_TRUE(GDX_IS_CURVE(Kind(g)));
      std::vector<Pnt> ours;
      /* 6000 steps put the 3-D polyline's corners on the samples. */
      for (int i = 0; i <= 6000; i++) {
        const auto q = At(g, i / 6000.0);
        ours.push_back({q[0], q[1], q[2]});
      }
      // The ends are held to the tight tolerance, since both sides should hit them exactly; the
      // inside of the path is compared more loosely below.
      for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(ours.front()[k], judge.front()[k], kPolyTol);
        EXPECT_NEAR(ours.back()[k], judge.back()[k], kPolyTol);
      }
      // Measured both ways, because one alone is not enough. A curve that covers just part of the
      // path has a small far, and one that strays from it between the points can have a small
      // missed.
      double far = 0, missed = 0;
      for (const Pnt &q : ours) far = std::max(far, ToChain(judge, q));
      for (const Pnt &q : judge) missed = std::max(missed, ToChain(ours, q));
      // Looser than kPolyTol because both sides are chains of straight pieces, and on an arc a
      // chord lies slightly off the curve.
      EXPECT_LT(far, 1e-3);
      EXPECT_LT(missed, 1e-3);
    } else if (kind == "M") {
      int m = 0, n = 0;
      in >> m >> n;
      std::vector<Pnt> judge((size_t)m * n);
      for (Pnt &p : judge) p = point();
      ASSERT_EQ(Kind(g), GDX_RECT_MESH);
      With<gdx_rect_mesh>(g, [&](const gdx_rect_mesh &r) {
        /* Closed in N only. */
        ASSERT_EQ(r.num_u_points, m);
        // One column more than the text holds; in the loop below j % n takes column n back to
        // column 0.
        ASSERT_EQ(r.num_v_points, n + 1);
        for (int i = 0; i < m; i++)
          for (int j = 0; j <= n; j++)
            for (int k = 0; k < 3; k++)
              EXPECT_EQ(r.mesh_points[i][j][k], judge[(size_t)i * n + j % n][k]) << i << "," << j;
      });
    } else {
      ASSERT_EQ(kind, "F");
      size_t faces = 0;
      in >> faces;
      ASSERT_EQ(Kind(g), GDX_POLY_SHELL);
      std::vector<std::vector<Pnt>> judge(faces);
      for (auto &f : judge) {
        size_t c = 0;
        in >> c;
        for (size_t i = 0; i < c; i++) f.push_back(point());
      }
      With<gdx_poly_shell>(g, [&](const gdx_poly_shell &sh) {
        ASSERT_EQ(sh.num_polygons, (int)faces);
        for (size_t f = 0; f < faces; f++) {
          // The text gives corners as coordinates, not numbers, so each corner is looked up
          // through the polygon's index into the shell's points.
          const gdx_polygon &pg = sh.polygons[f];
          ASSERT_EQ(pg.num_polygon_pnts, (int)judge[f].size());
          for (int i = 0; i < pg.num_polygon_pnts; i++)
            for (int k = 0; k < 3; k++)
              EXPECT_EQ(sh.points[pg.polygon_pnts[i]][k], judge[f][i][k]) << f << ": " << i;
        }
      });
    }
  }
  // The loop also ends quietly when the text cannot be read further. The two counts together show
  // that all five polylines were there and that each had its entry.
  EXPECT_EQ(index, 5u);
  EXPECT_EQ(g_polylines.size(), 5u);
}

/* ---- Failures on the way ---------------------------------------------------------- */

/* The geometry library's n-th allocation fails, for every n the
** conversion reaches: the failure comes back, no entity stays behind
** (LeakSanitizer sees to the blocks). */
TEST_F(TxliConvPoly, AFailureAnywhereLeavesNothingBehind)
{
  // Serves two cases: the polyline of runs and arcs, and the spline fit, for which fit = 3 is the
  // degree.
  Shape closed;
  closed.closed = 1;
  closed.fit = 3;
  Shape mesh;
  mesh.m = 3;
  mesh.n = 4;
  mesh.closed = mesh.closed_n = 1;
  Shape smooth = mesh;
  smooth.fit = 2;
  struct Case {
    const char *what;
    txli__Converter convert;
    int family;
    std::vector<V> vs;
    Shape s;
  } cases[] = {
      {"runs and arcs", txli__ConvertPolyline2D, TXL_FAM_POLYLINE,
       {P(0, 0), B(1, 0, 1), B(3, 0, -0.5), P(4, 0), P(5, 1)}, closed},
      {"spline fit", txli__ConvertSplineFitPolyline, TXL_FAM_PLINE_SPLINE,
       {P(0, 0, 0, 16), P(4, 0, 0, 16), P(4, 4, 0, 16)}, closed},
      {"polygon mesh", txli__ConvertPolygonMesh, TXL_FAM_PLINE_MESH, Grid(3, 4), mesh},
      {"polyface", txli__ConvertPolyfaceMesh, TXL_FAM_PLINE_PFACE,
       {P(0, 0, 0, 192), P(1, 0, 0, 192), P(1, 1, 0, 192), Face(1, 2, 3, 0), Face(1, 2, 0, 0)}, {}},
      {"smoothed mesh", txli__ConvertSmoothMesh, TXL_FAM_PLINE_SMESH, Grid(3, 4, 16), smooth},
      {"Bezier mesh", txli__ConvertBezierMesh, TXL_FAM_PLINE_BMESH, Grid(3, 4, 16), mesh},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Built once, while no failure is armed, so the failing allocations fall in the conversion and
    // not in the making of the record.
    const MDA_PTR rec = Polyline(c.family, c.vs, c.s);
    bool made = false;
    int failures = 0;
    // Each round lets the conversion get one allocation further. The limit of 200 ends the loop if
    // it never completes, and EXPECT_TRUE(made) then reports that.
    for (int n = 1; n < 200 && !made; n++) {
      // Taken anew each round, because the geometry from cases that have completed stays in the
      // model and the count does not go back to zero.
      const int before = Entities();
      MDA_PTR g = 77;
      // For a conversion with five allocations, n = 1 to 5 count down to 0 and fail it; n = 6
      // leaves the counter at 1, and the conversion goes through.
      gdx__fail_countdown = n;
      const MSG_ID st = c.convert(0, rec, model, &g);
      // Must be read before the next line resets the counter, or the outcome of the round would be
      // lost.
      made = gdx__fail_countdown != 0;  /* the n-th allocation never came */
      // Disarmed at once, so that counting the entities and building the next case's record run
      // with nothing set to fail.
      gdx__fail_countdown = -1;
      if (made) {
        EXPECT_EQ(st, 0) << n;
        EXPECT_NE(g, MDA_NULL_PTR);
      } else {
        failures++;
        EXPECT_NE(st, 0) << n;
        EXPECT_EQ(g, MDA_NULL_PTR) << n;
        EXPECT_EQ(Entities(), before) << n;
      }
    }
    EXPECT_TRUE(made);
    // Without a single failure the loop would have proved nothing, for instance if the countdown
    // had no effect on this converter.
    EXPECT_GT(failures, 0);
  }
  msg_DiscardPending();
}

}  // namespace

#undef EXPECT_NEAR3

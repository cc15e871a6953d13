/*
** txli_convert_test.cpp -- drawing-database curves and surfaces into
** geometry-library entities: the object coordinate system, arc angles,
** each single-entity kind, thickness, the transformation step and the
** failures, judged by evaluating the geometry made.
*/
#include <cmath>
#include <functional>
#include <numbers>

#include "txli_fixture.h"

#include "geometry/base/gdx_int.h"
#include "input/txli_conv.h"

namespace {

// Builds drawing records, runs them through txli_ConvertToGeometry and compares points of the
// result with positions worked out here. The expected path is the same throughout: a point in the
// record's own coordinates goes through the matrix of txli__OcsMatrix where the kind uses one, and
// then through the caller's matrix. Tests of failures start the output at a made-up value such as
// 777 and count the geometry model's entities before and after, which shows both a stray write and
// a leftover entity. Allocation failures are armed through gdx__fail_countdown, where -1 means
// none.
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

struct V3 {
  double x, y, z;
};

/* m applied to p: rows of rotation/scale and translation. */
V3 Apply(const double m[12], V3 p)
{
  // The twelve numbers are three rows of four, with the translation at indices 3, 7 and 11. For
  // example, kMove takes (1, 0, 0) to (0 + 1, 1 + 2, 0 + 3) = (1, 3, 3).
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// The arguments are expanded once per coordinate, so an At call in p evaluates the curve three
// times. A V3 literal needs parentheses of its own, because the preprocessor splits macro
// arguments at commas inside braces.
#define EXPECT_NEAR3(p, q, tol)             \
  do {                                      \
    EXPECT_NEAR((p).x, (q).x, tol) << #p;   \
    EXPECT_NEAR((p).y, (q).y, tol) << #p;   \
    EXPECT_NEAR((p).z, (q).z, tol) << #p;   \
  } while (0)

// The callback of mda_ForEachEntity gets no context to count in, so the total lives here and
// Entities clears it before each walk.
int counted = 0;
int Count(MDA_PTR) { return ++counted, 0; }

class TxliConvert : public Txli {
protected:
  void SetUp() override
  {
    Txli::SetUp();
    BeginDrawing();
    gdx__fail_countdown = -1;
  }
  void TearDown() override
  {
    // Disarmed before the base class tears down: a test that stops at an ASSERT with the countdown
    // armed would otherwise let it run on into the clean-up.
    gdx__fail_countdown = -1;
    Txli::TearDown();
  }

  int Geo() { return txli_D.geo_model; }

  /* A record of layout T and the given class, filled by fill; extrusion
  ** (0, 0, 1) unless fill changes it. */
  template <typename T>
  MDA_PTR Make(int family, std::function<void(T &)> fill, double thickness = 0.0)
  {
    // The record's member follows the thickness, 1 when there is one and 0 when not, so both the
    // member and the header's thickness field tell the converter the same thing.
    MDA_PTR p = AddEntity(family, "0", 256, "BYLAYER", 0, thickness != 0.0 ? 1 : 0);
    void *d = nullptr;
    // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns a pointer.
    EXPECT_EQ(mda_LockEntity(MDA_LOCK_WRITE, p, &d), 0);
    T &r = *(T *)d;
    // Written before fill runs, so that fill can replace the extrusion, as the builders below do
    // with ext.
    r.p.eh.extrusion[0] = 0.0, r.p.eh.extrusion[1] = 0.0, r.p.eh.extrusion[2] = 1.0;
    r.p.eh.thickness = thickness;
    fill(r);
    EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
    return p;
  }
  MDA_PTR Line(V3 a, V3 b, V3 ext = {0, 0, 1}, double thickness = 0.0)
  {
    return Make<txl_LineRec>(TXL_FAM_LINE, [&](txl_LineRec &r) {
      r.start[0] = a.x, r.start[1] = a.y, r.start[2] = a.z;
      r.end[0] = b.x, r.end[1] = b.y, r.end[2] = b.z;
      r.p.eh.extrusion[0] = ext.x, r.p.eh.extrusion[1] = ext.y, r.p.eh.extrusion[2] = ext.z;
    }, thickness);
  }
  MDA_PTR Point(V3 a, V3 ext = {0, 0, 1}, double thickness = 0.0)
  {
    return Make<txl_PointRec>(TXL_FAM_POINT, [&](txl_PointRec &r) {
      r.location[0] = a.x, r.location[1] = a.y, r.location[2] = a.z;
      r.p.eh.extrusion[0] = ext.x, r.p.eh.extrusion[1] = ext.y, r.p.eh.extrusion[2] = ext.z;
    }, thickness);
  }
  MDA_PTR Circle(V3 c, double radius, V3 ext = {0, 0, 1}, double thickness = 0.0)
  {
    return Make<txl_CircleRec>(TXL_FAM_CIRCLE, [&](txl_CircleRec &r) {
      r.centre[0] = c.x, r.centre[1] = c.y, r.centre[2] = c.z;
      r.radius = radius;
      r.p.eh.extrusion[0] = ext.x, r.p.eh.extrusion[1] = ext.y, r.p.eh.extrusion[2] = ext.z;
    }, thickness);
  }
  MDA_PTR Arc(V3 c, double radius, double start, double end, V3 ext = {0, 0, 1},
              double thickness = 0.0)
  {
    return Make<txl_ArcRec>(TXL_FAM_ARC, [&](txl_ArcRec &r) {
      r.centre[0] = c.x, r.centre[1] = c.y, r.centre[2] = c.z;
      r.radius = radius;
      // Degrees, stored just as given: an end below the start, equal angles, negative ones and NAN
      // all reach the converter unchanged.
      r.start_angle = start;
      r.end_angle = end;
      r.p.eh.extrusion[0] = ext.x, r.p.eh.extrusion[1] = ext.y, r.p.eh.extrusion[2] = ext.z;
    }, thickness);
  }
  // major is a vector from the centre to the end of the major axis, so its length is the first
  // radius, and ratio times that length is the second. t0 and t1 are ellipse parameters in
  // radians, unlike the degrees Arc takes.
  MDA_PTR Ellipse(V3 c, V3 major, double ratio, double t0, double t1, V3 ext = {0, 0, 1})
  {
    return Make<txl_EllipseRec>(TXL_FAM_ELLIPSE, [&](txl_EllipseRec &r) {
      r.centre[0] = c.x, r.centre[1] = c.y, r.centre[2] = c.z;
      r.major[0] = major.x, r.major[1] = major.y, r.major[2] = major.z;
      r.ratio = ratio;
      r.start_param = t0;
      r.end_param = t1;
      r.p.eh.extrusion[0] = ext.x, r.p.eh.extrusion[1] = ext.y, r.p.eh.extrusion[2] = ext.z;
    });
  }

  MDA_PTR Face(const V3 (&c)[4], double thickness = 0.0)
  {
    return Make<txl_SolidRec>(TXL_FAM_3DFACE, [&](txl_SolidRec &r) {
      for (int i = 0; i < 4; i++) r.corner[i][0] = c[i].x, r.corner[i][1] = c[i].y, r.corner[i][2] = c[i].z;
    }, thickness);
  }
  /* A POLYLINE of the family over VERTEX records (location, bulge, flags),
  ** made as the reader makes them: the vertices first. */
  struct Vtx {
    V3 at;
    // Belongs to the segment that starts at this vertex: 0 is a straight segment and 1 a half
    // circle, the tangent of a quarter of the arc's 180 degrees.
    double bulge;
    int32_t flags;
  };
  MDA_PTR Pline(int family, const std::vector<Vtx> &vtx, V3 ext = {0, 0, 1},
                double thickness = 0.0, int m = 0, int n = 0)
  {
    std::vector<MDA_PTR> vertices;
    for (const Vtx &x : vtx) {
      void *d = nullptr;
      EXPECT_EQ(mda_NewRecord(0, txli_D.db_model, TXL_RT(TXL_FAM_VERTEX, 0), &d), 0);
      txl_VertexRec *v = (txl_VertexRec *)d;
      txl_InitEntityHeader(&v->p.eh);
      v->p.eh.inblock = 1;
      v->location[0] = x.at.x, v->location[1] = x.at.y, v->location[2] = x.at.z;
      v->bulge = x.bulge;
      v->flags = x.flags;
      MDA_PTR p = MDA_NULL_PTR;
      EXPECT_EQ(mda_CreatePointer(0, d, &p), 0);
      vertices.push_back(p);
    }
    return Make<txl_PolylineRec>(family, [&](txl_PolylineRec &r) {
      r.m_count = m;
      r.n_count = n;
      r.p.eh.extrusion[0] = ext.x, r.p.eh.extrusion[1] = ext.y, r.p.eh.extrusion[2] = ext.z;
      r.vertex_count = (int32_t)vertices.size();
      // The pointers are copied into memory allocated for the record, because the local vector
      // ends with this call.
      EXPECT_EQ(mda_AllocMemory(0, &r, (uint32_t)(vertices.size() * sizeof(MDA_PTR)), &r.vertices), 0);
      memcpy(r.vertices, vertices.data(), vertices.size() * sizeof(MDA_PTR));
    }, thickness);
  }
  /* A polygon mesh (330) of m x n vertices at (i, j, i j). */
  MDA_PTR Mesh(int m, int n)
  {
    std::vector<Vtx> vtx;
    // The second index runs fastest, so vertex (i, j) is number i * n + j, the order in which the
    // mesh test expects mesh_points[i][j].
    for (int i = 0; i < m; i++)
      for (int j = 0; j < n; j++) vtx.push_back({{(double)i, (double)j, (double)(i * j)}, 0.0, 64});
    return Pline(TXL_FAM_PLINE_MESH, vtx, {0, 0, 1}, 0.0, m, n);
  }

  /* The geometry kind of an entity. */
  int Kind(MDA_PTR g)
  {
    int family = -1, member = -1;
    EXPECT_EQ(mda_GetPtrType(g, &family, &member), 0);
    // The member is replaced by 0, so the result compares equal to constants such as GDX_ARC
    // whatever member the entity has.
    return (int)DTF_MAKE(family, 0);
  }
  /* A curve's point at a normalised parameter. */
  V3 At(MDA_PTR curve, double s)
  {
    // NAN makes a coordinate that the evaluator left unwritten fail every later comparison, where
    // 0 might happen to be right.
    gdx_point p[1] = {{NAN, NAN, NAN}};
    EXPECT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, s, 0, p), 0) << s;
    return {p[0][0], p[0][1], p[0][2]};
  }
  V3 SurfAt(MDA_PTR surface, double u, double v)
  {
    double p[3] = {NAN, NAN, NAN};
    EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, u, v, p), 0);
    return {p[0], p[1], p[2]};
  }
  int Entities()
  {
    counted = 0;
    mda_ForEachEntity(0, Geo(), Count);
    return counted;
  }
  // The status alone does not tell what was made. Status 0 can leave out untouched when the
  // record's kind has no converter, and a failed transformation can still hand back the
  // untransformed entity, so tests check the status and out separately.
  MSG_ID Convert(MDA_PTR record, MDA_PTR *out, const double *matrix = nullptr, int flags = 0)
  {
    return txli_ConvertToGeometry(flags, record, matrix, Geo(), out);
  }
};

const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// A quarter turn about z followed by a move by (1, 2, 3).
const double kMove[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};

/* ---- Object coordinate system -------------------------------------------------------- */

TEST_F(TxliConvert, OcsColumnsFromTheExtrusion)
{
  struct Case {
    V3 n;
    double m[12];
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {{0, 0, 7}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      /* x mirrored: columns (-1, 0, 0), (0, 1, 0), (0, 0, -1). */
      {{0, 0, -1}, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0}},
      /* Zero, and too short to have a direction: the identity. */
      {{0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {{0, 0, 1e-4}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      /* Along x: a = (0, 0, 1) x n = (0, 1, 0), b = n x a = (0, 0, 1). */
      {{1, 0, 0}, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
  };
  for (const Case &c : cases) {
    const double n[3] = {c.n.x, c.n.y, c.n.z};
    double m[12];
    // Shows up an element the function forgets to write, the zero translation at 3, 7 and 11
    // included.
    for (double &v : m) v = NAN;
    EXPECT_EQ(txli__OcsMatrix(n, m), 0);
    for (int i = 0; i < 12; i++) EXPECT_NEAR(m[i], c.m[i], 1e-15) << c.n.x << c.n.y << c.n.z << i;
  }
}

TEST_F(TxliConvert, OcsArbitraryAxisRuleGivesARightHandedFrame)
{
  /* Either side of the 1/64 threshold, and a general direction. */
  for (V3 n : {V3{0.01, 0.0, 1.0}, V3{0.02, 0.0, 1.0}, V3{1, 2, 3}, V3{-0.3, 0.2, -0.9}}) {
    const double e[3] = {n.x, n.y, n.z};
    double m[12];
    txli__OcsMatrix(e, m);
    // The threshold applies to the unit vector. (0.01, 0, 1) stays below 1/64 = 0.015625 and takes
    // its x axis from (0, 1, 0) x n; (0.02, 0, 1) has x = 0.019996 after scaling, is above it and
    // uses (0, 0, 1) x n.
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    /* Third column the unit extrusion; columns orthonormal; det 1. */
    EXPECT_NEAR(m[2], n.x / len, 1e-15);
    EXPECT_NEAR(m[6], n.y / len, 1e-15);
    EXPECT_NEAR(m[10], n.z / len, 1e-15);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        double d = m[i] * m[j] + m[4 + i] * m[4 + j] + m[8 + i] * m[8 + j];
        EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-14);
      }
    // Perpendicular unit columns could still form a mirrored frame with determinant -1; this rules
    // that out.
    double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                 m[2] * (m[4] * m[9] - m[5] * m[8]);
    EXPECT_NEAR(det, 1.0, 1e-14);
    /* Below the threshold the x axis is (0, 1, 0) x n: no y component. */
    if (std::fabs(n.x / len) < 1.0 / 64 && std::fabs(n.y / len) < 1.0 / 64)
      EXPECT_NEAR(m[4], 0.0, 1e-15);
    else
      EXPECT_NEAR(m[8], 0.0, 1e-15);   /* (0, 0, 1) x n: no z component */
  }
}

/* ---- Arc angles ----------------------------------------------------------------------- */

TEST(TxliArcAngles, StartIntoOneTurnEndAfterIt)
{
  // In radians, while the table is in degrees. The pair 10 and 10 - 1e-7 differs by only 1.7e-9
  // radians, well inside tol, and still has to become nearly a full turn and not a sweep of almost
  // nothing.
  const double tol = 1e-7;
  struct Case {
    double start, end;   /* degrees */
    double want_start, want_span;
  } cases[] = {
      {350, 10, 350, 20},        /* across 0 */
      {30, 30, 30, 360},         /* equal: a full circle */
      {0, 360, 0, 360},
      {-90, 90, 270, 180},
      {720 + 45, 90, 45, 45},
      {45, 90 + 3600, 45, 45},
      {10, 10 - 1e-7, 10, 360 - 1e-7},  /* within tol of the start */
      {-1e-9, 90, 360 - 1e-9, 90 + 1e-9},
  };
  for (const Case &c : cases) {
    double s = c.start * kDeg, e = c.end * kDeg;
    EXPECT_EQ(txli__NormalizeArcAngles(&s, &e, tol), 0);
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, 2 * kPi);
    EXPECT_NEAR(s, c.want_start * kDeg, 1e-12) << c.start << " " << c.end;
    // The span is compared because the end may pass a full turn: 350 .. 10 comes back as 350 ..
    // 370, a span of 20.
    EXPECT_NEAR(e - s, c.want_span * kDeg, 1e-12) << c.start << " " << c.end;
  }
}

TEST(TxliArcAngles, HugeAnglesReturnAndNonFiniteStay)
{
  struct Case {
    double s, e;
  } cases[] = {{1e300, 1e300}, {-1e300, 5.0}, {1.0, 1e300}, {1e300, -1e300}, {1e17, 2e17}};
  // Doubles near 1e17 are 16 apart, so taking 2 pi from such a value changes nothing, and reducing
  // it turn by turn would not end. The result need only lie in range here, with a sweep above
  // zero.
  for (const Case &c : cases) {
    double s = c.s, e = c.e;
    EXPECT_EQ(txli__NormalizeArcAngles(&s, &e, 1e-7), 0);
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, 2 * kPi);
    EXPECT_GT(e - s, 0.0);
    EXPECT_LE(e - s, 2 * kPi + 1e-7);
  }
  double s = NAN, e = 1.0;
  // One angle that is not finite leaves both as they were, the finite partner included.
  txli__NormalizeArcAngles(&s, &e, 1e-7);
  EXPECT_TRUE(std::isnan(s));
  EXPECT_EQ(e, 1.0);
  s = 1.0, e = INFINITY;
  txli__NormalizeArcAngles(&s, &e, 1e-7);
  EXPECT_EQ(s, 1.0);
  EXPECT_TRUE(std::isinf(e));
}

TEST(TxliMatrixScales, ColumnLengths)
{
  // The scales are the lengths of the three columns. In the last row the first column is (3, 4,
  // 0), of length 5, and the third is zero; in the first row the translation 5, 6, 7 must not
  // count.
  struct Case {
    double m[12];
    double sx, sy, sz;
  } cases[] = {
      {{2, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}, 2, 1, 1},
      {{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 1, 1, 1},
      {{3, 0, 0, 0, 4, 1, 0, 0, 0, 0, 0, 0}, 5, 1, 0},
  };
  for (const Case &c : cases) {
    double sx, sy, sz;
    EXPECT_EQ(txli__MatrixScales(c.m, &sx, &sy, &sz), 0);
    EXPECT_DOUBLE_EQ(sx, c.sx);
    EXPECT_DOUBLE_EQ(sy, c.sy);
    EXPECT_DOUBLE_EQ(sz, c.sz);
  }
}

/* ---- The single entities ---------------------------------------------------------------- */

TEST_F(TxliConvert, LineKeepsItsWorldPointsWhateverTheExtrusion)
{
  for (V3 ext : {V3{0, 0, 1}, V3{0, 0, -1}, V3{1, 1, 0}}) {
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(Line({1, 2, 3}, {4, -5, 6}, ext), &g), 0);
    EXPECT_EQ(Kind(g), GDX_POLYLINE);
    EXPECT_NEAR3(At(g, 0.0), (V3{1, 2, 3}), 1e-15);
    EXPECT_NEAR3(At(g, 1.0), (V3{4, -5, 6}), 1e-15);
    EXPECT_NEAR3(At(g, 0.5), (V3{2.5, -1.5, 4.5}), 1e-14);
  }
}

TEST_F(TxliConvert, PointMovesThroughTheObjectCoordinateSystem)
{
  struct Case {
    V3 ext, want;
  } cases[] = {
      {{0, 0, 1}, {1, 2, 3}},
      {{0, 0, -1}, {-1, 2, -3}},
      {{0, 0, 0}, {1, 2, 3}},
      {{1, 0, 0}, {3, 1, 2}},   /* columns (0, 1, 0), (0, 0, 1), (1, 0, 0) */
  };
  // For the extrusion (0, 0, -1) the x and z columns are negated, so (1, 2, 3) goes to (-1, 2,
  // -3); a zero extrusion leaves the point where it is.
  for (const Case &c : cases) {
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(Point({1, 2, 3}, c.ext), &g), 0);
    EXPECT_EQ(Kind(g), GDX_POLYLINE);
    void *d = nullptr;
    ASSERT_EQ(mda_LockEntity(0, g, &d), 0);
    const gdx_polyline *pl = (const gdx_polyline *)d;
    ASSERT_EQ(pl->num_of_pnts, 1);
    // Copied out while the lock is held, since pl is not to be used after the unlock.
    V3 p = {pl->points[0][0], pl->points[0][1], pl->points[0][2]};
    mda_UnlockEntity(0, g);
    EXPECT_NEAR3(p, c.want, 1e-15);
  }
}

/* Circles and arcs of centre (1, 2, 3), radius 2, against their points
** computed here: OCS (x, y, z) = centre + r (cos t, sin t, 0) mapped
** through the object coordinate system. */
TEST_F(TxliConvert, CirclesAndArcsUnderTheirObjectCoordinateSystem)
{
  struct Case {
    int family;
    double start, end;        /* degrees, ARC only */
    V3 ext;
    // Where the sweep has to begin and how far it runs, after normalising: -30 .. 30 becomes a
    // start of 330 with a span of 60, and 45 .. 45 a full turn.
    double want_start, want_span;
  } cases[] = {
      {TXL_FAM_CIRCLE, 0, 0, {0, 0, 1}, 0, 360},
      {TXL_FAM_CIRCLE, 0, 0, {0, 0, -1}, 0, 360},
      {TXL_FAM_CIRCLE, 0, 0, {1, 2, 3}, 0, 360},
      {TXL_FAM_ARC, 30, 120, {0, 0, 1}, 30, 90},
      {TXL_FAM_ARC, 350, 10, {0, 0, 1}, 350, 20},
      {TXL_FAM_ARC, 350, 10, {0, 0, -1}, 350, 20},
      {TXL_FAM_ARC, 45, 45, {0, 0, 1}, 45, 360},
      {TXL_FAM_ARC, -30, 30, {0.5, 0, -1}, 330, 60},
  };
  const V3 c0 = {1, 2, 3};
  for (const Case &c : cases) {
    MDA_PTR rec = c.family == TXL_FAM_CIRCLE ? Circle(c0, 2.0, c.ext)
                                             : Arc(c0, 2.0, c.start, c.end, c.ext);
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(rec, &g), 0);
    ASSERT_EQ(Kind(g), GDX_ARC);
    const double n[3] = {c.ext.x, c.ext.y, c.ext.z};
    double ocs[12];
    // The expected frame comes from the function the frame tests above check by themselves, so a
    // fault in it shows there and not here.
    txli__OcsMatrix(n, ocs);
    for (double s : {0.0, 0.25, 0.5, 1.0}) {
      const double t = (c.want_start + s * c.want_span) * kDeg;
      V3 want = Apply(ocs, {c0.x + 2 * std::cos(t), c0.y + 2 * std::sin(t), c0.z});
      EXPECT_NEAR3(At(g, s), want, 1e-13);
    }
  }
}

TEST_F(TxliConvert, EllipseInItsFrame)
{
  struct Case {
    V3 centre, major, ext;
    double ratio, t0, t1;
  } cases[] = {
      {{1, 2, 0}, {3, 0, 0}, {0, 0, 1}, 0.5, 0, 2 * kPi},
      {{1, 2, 5}, {0, 3, 0}, {0, 0, 1}, 0.25, 0.5, 2.0},
      {{1, 2, 3}, {2, 2, 0}, {0, 0, -1}, 0.5, 1.0, 4.0},
      {{-1, 0, 2}, {0, 0, 2}, {1, 0, 0}, 0.75, 0, kPi},
      /* A major axis not quite perpendicular to the extrusion. */
      {{0, 0, 0}, {3, 0, 0.001}, {0, 0, 1}, 0.5, 0, 2 * kPi},
  };
  for (const Case &c : cases) {
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(Ellipse(c.centre, c.major, c.ratio, c.t0, c.t1, c.ext), &g), 0);
    ASSERT_EQ(Kind(g), GDX_CONIC);
    /* P(t) = centre + major cos t + ratio (z x major) sin t. */
    const double el = std::sqrt(c.ext.x * c.ext.x + c.ext.y * c.ext.y + c.ext.z * c.ext.z);
    const V3 z = {c.ext.x / el, c.ext.y / el, c.ext.z / el};
    const V3 m = c.major;
    V3 minor = {z.y * m.z - z.z * m.y, z.z * m.x - z.x * m.z, z.x * m.y - z.y * m.x};
    const double ml = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    const double nl = std::sqrt(minor.x * minor.x + minor.y * minor.y + minor.z * minor.z);
    // z x major is shorter than major when the two are not quite perpendicular: for (3, 0, 0.001)
    // it is 3 against 3.00000017. The minor axis is therefore scaled to a unit vector and then to
    // ratio times the full major length.
    minor = {minor.x / nl * ml * c.ratio, minor.y / nl * ml * c.ratio, minor.z / nl * ml * c.ratio};
    for (double s : {0.0, 0.3, 0.5, 1.0}) {
      const double t = c.t0 + s * (c.t1 - c.t0);
      V3 want = {c.centre.x + m.x * std::cos(t) + minor.x * std::sin(t),
                 c.centre.y + m.y * std::cos(t) + minor.y * std::sin(t),
                 c.centre.z + m.z * std::cos(t) + minor.z * std::sin(t)};
      EXPECT_NEAR3(At(g, s), want, 1e-12);
    }
  }
}

/* Extrusion along the major axis, or none: still an ellipse of the right
** radii through the end of the major axis. */
TEST_F(TxliConvert, EllipseWithoutAUsableExtrusion)
{
  // An extrusion along the major axis has a zero cross product with it, and a zero extrusion has
  // no direction, so neither says which way the minor axis points. The checks below ask only for
  // what is still fixed.
  for (V3 ext : {V3{1, 0, 0}, V3{0, 0, 0}}) {
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(Ellipse({1, 2, 3}, {2, 0, 0}, 0.5, 0, 2 * kPi, ext), &g), 0);
    EXPECT_NEAR3(At(g, 0), (V3{3, 2, 3}), 1e-14);
    V3 q = At(g, 0.25);   /* the end of the minor axis */
    EXPECT_NEAR(q.x, 1.0, 1e-14);
    // The minor axis may lie anywhere in the plane x = 1, so only its length is checked: 2 * 0.5 =
    // 1.
    EXPECT_NEAR(std::hypot(q.y - 2, q.z - 3), 1.0, 1e-14);
  }
}

TEST_F(TxliConvert, DegenerateSingleEntitiesAreRefusedAndLeaveNothing)
{
  // The count covers the geometry model alone, so the drawing records built in the table below do
  // not change it.
  const int before = Entities();
  struct Case {
    MDA_PTR record;
    MSG_ID want;
  } cases[] = {
      {Circle({0, 0, 0}, 0.0), GCR_ARC_RADIUS},
      {Arc({0, 0, 0}, -1.0, 0, 90), GCR_ARC_RADIUS},
      {Arc({0, 0, 0}, 1.0, NAN, 90), GCR_INVALID_ARG},
      {Ellipse({0, 0, 0}, {0, 0, 0}, 0.5, 0, 1), GCR_ELLIPSE_RADIUS_1},
      {Ellipse({0, 0, 0}, {1, 0, 0}, 0.0, 0, 1), GCR_ELLIPSE_RADIUS_2},
      {Line({0, 0, 0}, {INFINITY, 0, 0}), GCR_INVALID_ARG},
  };
  for (const Case &c : cases) {
    MDA_PTR g = 12345;
    EXPECT_EQ(Convert(c.record, &g), c.want);
    EXPECT_EQ(g, 12345u);
    msg_DiscardPending();
  }
  EXPECT_EQ(Entities(), before);
}

TEST_F(TxliConvert, HugeArcAnglesReturn)
{
  MDA_PTR g = MDA_NULL_PTR;
  EXPECT_EQ(Convert(Arc({0, 0, 0}, 1.0, 1e300, -1e300), &g), 0);
  EXPECT_EQ(Kind(g), GDX_ARC);
}

/* ---- What makes nothing ------------------------------------------------------------------ */

TEST_F(TxliConvert, ClassesWithoutAConverterMakeNothing)
{
  const int before = Entities();
  for (int family : {TXL_FAM_TEXT, TXL_FAM_TRACE, TXL_FAM_SOLID, TXL_FAM_INSERT,
                     TXL_FAM_3DLINE, TXL_FAM_DIMENSION, TXL_FAM_MTEXT, TXL_FAM_REGION}) {
    MDA_PTR rec = AddEntity(family, "0");
    MDA_PTR g = 777;
    // A kind without a converter is not an error: the status is 0 and the output stays untouched.
    // A caller has to set the output beforehand to see that nothing was made.
    EXPECT_EQ(Convert(rec, &g, kIdentity), 0) << family;
    EXPECT_EQ(g, 777u) << family;
  }
  EXPECT_EQ(Entities(), before);
}

TEST_F(TxliConvert, ThicknessOfPolylineKindsMakesNothing)
{
  const int before = Entities();
  // Walks the polyline families by number, so it relies on those between the two constants being
  // consecutive.
  for (int family = TXL_FAM_PLINE_3D; family <= TXL_FAM_PLINE_BMESH; family++) {
    MDA_PTR rec = AddEntity(family, "0", 256, "BYLAYER", 0, 1);
    MDA_PTR g = 777;
    EXPECT_EQ(Convert(rec, &g), 0) << family;
    EXPECT_EQ(g, 777u) << family;
  }
  /* A member other than 0 and 1 makes nothing either. */
  MDA_PTR rec = AddEntity(TXL_FAM_POLYLINE, "0", 256, "BYLAYER", 0, TXL_VARIANT_PLINE_INPUT);
  MDA_PTR g = 777;
  EXPECT_EQ(Convert(rec, &g), 0);
  EXPECT_EQ(g, 777u);
  EXPECT_EQ(Entities(), before);
}

TEST_F(TxliConvert, AnInvalidPointerIsReported)
{
  MDA_PTR g = 777;
  EXPECT_NE(Convert(MDA_MAKE_PTR(txli_D.db_model, 99999), &g), 0);
  EXPECT_EQ(g, 777u);
  msg_DiscardPending();
}

/* ---- Thickness ---------------------------------------------------------------------------- */

TEST_F(TxliConvert, ThicknessExtrudesTheCurve)
{
  // The lift is the thickness along the unit extrusion. For the mirrored circle, the start (1 + 2,
  // 0, 0) goes to (-3, 0, 0) in the record's frame and the top lies 3 along (0, 0, -1).
  struct Case {
    const char *what;
    MDA_PTR record;
    V3 base0, base1;   /* the curve at normalised 0 and 1 */
    V3 lift;           /* the top's offset from the base */
  } cases[] = {
      {"line", Line({1, 2, 3}, {4, 5, 3}, {0, 0, 1}, 5.0), {1, 2, 3}, {4, 5, 3}, {0, 0, 5}},
      {"line down", Line({1, 2, 3}, {4, 5, 3}, {0, 0, -1}, 2.0), {1, 2, 3}, {4, 5, 3},
       {0, 0, -2}},
      {"circle", Circle({1, 0, 0}, 2.0, {0, 0, 1}, 3.0), {3, 0, 0}, {3, 0, 0}, {0, 0, 3}},
      {"circle mirrored", Circle({1, 0, 0}, 2.0, {0, 0, -1}, 3.0), {-3, 0, 0}, {-3, 0, 0},
       {0, 0, -3}},
      {"arc", Arc({0, 0, 0}, 1.0, 0, 90, {0, 0, 1}, 1.5), {1, 0, 0}, {0, 1, 0}, {0, 0, 1.5}},
      /* An extrusion that is not of unit length: the height is the
      ** thickness. */
      {"line long extrusion", Line({0, 0, 0}, {1, 0, 0}, {0, 0, 4}, 2.0), {0, 0, 0}, {1, 0, 0},
       {0, 0, 2}},
      /* A negative thickness extrudes the other way, bounded. */
      {"line negative", Line({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, -2.0), {0, 0, 0}, {1, 0, 0},
       {0, 0, -2}},
      {"point", Point({1, 2, 3}, {0, 0, 1}, 4.0), {1, 2, 3}, {1, 2, 3}, {0, 0, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MDA_PTR s = MDA_NULL_PTR;
    ASSERT_EQ(Convert(c.record, &s), 0);
    ASSERT_EQ(Kind(s), GDX_EXT_SURF);
    const V3 top0 = {c.base0.x + c.lift.x, c.base0.y + c.lift.y, c.base0.z + c.lift.z};
    const V3 top1 = {c.base1.x + c.lift.x, c.base1.y + c.lift.y, c.base1.z + c.lift.z};
    // u runs along the curve and v along the extrusion, from the base at 0 to the top at 1. The
    // middle check makes sure that v is linear between them, also when the thickness is negative.
    const V3 mid = {c.base0.x + c.lift.x / 2, c.base0.y + c.lift.y / 2, c.base0.z + c.lift.z / 2};
    EXPECT_NEAR3(SurfAt(s, 0, 0), c.base0, 1e-13);
    EXPECT_NEAR3(SurfAt(s, 1, 0), c.base1, 1e-13);
    EXPECT_NEAR3(SurfAt(s, 0, 1), top0, 1e-13);
    EXPECT_NEAR3(SurfAt(s, 1, 1), top1, 1e-13);
    EXPECT_NEAR3(SurfAt(s, 0, 0.5), mid, 1e-13);
  }
}

TEST_F(TxliConvert, NoThicknessFlagGivesTheCurve)
{
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(Convert(Circle({0, 0, 0}, 1.0, {0, 0, 1}, 3.0), &g, nullptr,
                    TXLI_CONVERT_NO_THICKNESS), 0);
  EXPECT_EQ(Kind(g), GDX_ARC);
}

TEST_F(TxliConvert, AThicknessThatIsNotFiniteLeavesNothing)
{
  const int before = Entities();
  MDA_PTR g = 777;
  EXPECT_EQ(Convert(Line({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, INFINITY), &g), GCR_INVALID_ARG);
  EXPECT_EQ(g, 777u);
  // An extruded surface refers to a base curve of its own, so an unchanged count means that no
  // curve was left without its surface.
  EXPECT_EQ(Entities(), before);
  msg_DiscardPending();
}

/* ---- The transformation step ------------------------------------------------------------- */

TEST_F(TxliConvert, EvenScaleKeepsTheArc)
{
  const double m[12] = {2, 0, 0, 1, 0, 2, 0, -1, 0, 0, 2, 0};
  MDA_PTR g = MDA_NULL_PTR;
  // Equal column lengths let the arc stay an arc with its radius doubled. It starts at (2, 0, 0),
  // which the matrix takes to (5, -1, 0), and ends at (1, 1, 0), which goes to (3, 1, 0).
  ASSERT_EQ(Convert(Arc({1, 0, 0}, 1.0, 0, 90), &g, m), 0);
  ASSERT_EQ(Kind(g), GDX_ARC);
  EXPECT_NEAR3(At(g, 0), Apply(m, {2, 0, 0}), 1e-14);
  EXPECT_NEAR3(At(g, 1), Apply(m, {1, 1, 0}), 1e-14);
}

/* Under an uneven scale a circle or arc becomes an ellipse through the
** points the matrix takes the arc's points to, also when the arc has a
** placement of its own (a mirrored extrusion) or the matrix turns and
** shears. */
TEST_F(TxliConvert, UnevenScaleTurnsArcsIntoEllipses)
{
  // Used for a turn by 30 degrees followed by doubling x. The matrix's first two columns are then
  // no longer perpendicular, so the ellipse's axes are not simply the images of the arc's own
  // axes.
  const double c30 = std::cos(30 * kDeg), s30 = std::sin(30 * kDeg);
  struct Case {
    const char *what;
    int family;
    double start, end;
    V3 ext;
    double m[12];
  } cases[] = {
      {"circle x2", TXL_FAM_CIRCLE, 0, 0, {0, 0, 1}, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {"arc x2", TXL_FAM_ARC, 30, 120, {0, 0, 1}, {2, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}},
      {"arc across 0, y3", TXL_FAM_ARC, 350, 10, {0, 0, 1}, {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0}},
      {"mirrored extrusion", TXL_FAM_ARC, 30, 120, {0, 0, -1},
       {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {"z scaled, placed", TXL_FAM_CIRCLE, 0, 0, {0, 1, 1}, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0}},
      {"scaled after a turn", TXL_FAM_ARC, 0, 200, {0, 0, 1},
       {2 * c30, -2 * s30, 0, 0, s30, c30, 0, 0, 0, 0, 1, 0}},
  };
  const V3 c0 = {1, 2, 3};
  const double r = 1.5;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MDA_PTR rec = c.family == TXL_FAM_CIRCLE ? Circle(c0, r, c.ext)
                                             : Arc(c0, r, c.start, c.end, c.ext);
    const int before = Entities();
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(rec, &g, c.m), 0);
    ASSERT_EQ(Kind(g), GDX_CONIC);
    EXPECT_EQ(Entities(), before + 1);   /* the arc is gone */
    const double n[3] = {c.ext.x, c.ext.y, c.ext.z};
    double ocs[12];
    txli__OcsMatrix(n, ocs);
    double t0 = c.start * kDeg, t1 = c.end * kDeg;
    // The table gives circles 0 and 0 as fillers; a CIRCLE record has no angles and runs a full
    // turn.
    if (c.family == TXL_FAM_CIRCLE) t0 = 0, t1 = 2 * kPi;
    txli__NormalizeArcAngles(&t0, &t1, 1e-7);
    for (double s : {0.0, 0.2, 0.5, 0.9, 1.0}) {
      // The matrix takes r cos t and r sin t to two fixed vectors times cos t and sin t. That is
      // an ellipse whose parameter differs from t by a constant, so equal steps along the arc
      // remain equal steps along the ellipse and both can be compared at the same s.
      const double t = t0 + s * (t1 - t0);
      V3 want = Apply(c.m, Apply(ocs, {c0.x + r * std::cos(t), c0.y + r * std::sin(t), c0.z}));
      EXPECT_NEAR3(At(g, s), want, 1e-12);
    }
  }
}

TEST_F(TxliConvert, CircleUnderXScaleHasRadii2rAndR)
{
  const double m[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(Convert(Circle({0, 0, 0}, 1.5), &g, m), 0);
  ASSERT_EQ(Kind(g), GDX_CONIC);
  void *d = nullptr;
  ASSERT_EQ(mda_LockEntity(0, g, &d), 0);
  const gdx_conic *e = (const gdx_conic *)d;
  EXPECT_EQ(e->crvtyp, 2);
  // The radii are read from the record itself: 1.5 doubled along x gives 3, and 1.5 along y stays.
  EXPECT_NEAR(e->coeffs[0], 3.0, 1e-15);
  EXPECT_NEAR(e->coeffs[1], 1.5, 1e-15);
  mda_UnlockEntity(0, g);
}

TEST_F(TxliConvert, AnArcFlattenedToALineStaysTheResult)
{
  // The y row is zero, so the circle collapses onto the x axis and the ellipse would have a second
  // radius of 0. Making it is refused, and the caller gets that status together with the arc as it
  // was before the matrix.
  const double m[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  MDA_PTR g = MDA_NULL_PTR;
  EXPECT_EQ(Convert(Circle({0, 0, 0}, 1.0), &g, m), GCR_ELLIPSE_RADIUS_2);
  EXPECT_EQ(Kind(g), GDX_ARC);
  msg_DiscardPending();
}

TEST_F(TxliConvert, LinesPointsAndSurfacesFollowTheMatrix)
{
  const double m[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};   /* quarter turn and move */
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(Convert(Line({1, 0, 0}, {2, 1, 0}), &g, m), 0);
  EXPECT_NEAR3(At(g, 0), (V3{10, 21, 30}), 1e-14);
  EXPECT_NEAR3(At(g, 1), (V3{9, 22, 30}), 1e-14);

  ASSERT_EQ(Convert(Ellipse({1, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * kPi), &g, m), 0);
  EXPECT_NEAR3(At(g, 0), (V3{10, 23, 30}), 1e-14);

  ASSERT_EQ(Convert(Line({1, 0, 0}, {2, 0, 0}, {0, 0, 1}, 2.0), &g, m), 0);
  ASSERT_EQ(Kind(g), GDX_EXT_SURF);
  // The corner (2, 0, 2), the line's end lifted by the thickness, goes to (10, 22, 32): the matrix
  // acts on the finished surface, top included.
  EXPECT_NEAR3(SurfAt(g, 1, 1), (V3{10, 22, 32}), 1e-14);

  /* A non-finite matrix is refused. */
  const double bad[12] = {NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_NE(Convert(Line({1, 0, 0}, {2, 1, 0}), &g, bad), 0);
  msg_DiscardPending();
}

/* ---- Failures ------------------------------------------------------------------------------ */

/* Every allocation of the geometry library fails in turn: each conversion
** reports it and leaves no entity and no block behind (the sanitizer
** build's leak check sees the blocks). */
TEST_F(TxliConvert, AllocationFailuresLeaveNothing)
{
  struct Case {
    const char *what;
    // A function and not a record, so that the record is built inside the traced round and before
    // the countdown is armed.
    std::function<MDA_PTR()> make;
    const double *matrix;
  } cases[] = {
      {"line", [&] { return Line({0, 0, 0}, {1, 0, 0}); }, nullptr},
      {"point", [&] { return Point({0, 0, 0}); }, nullptr},
      {"arc", [&] { return Arc({0, 0, 0}, 1, 0, 90, {0, 0, -1}); }, nullptr},
      {"ellipse", [&] { return Ellipse({0, 0, 0}, {1, 0, 0}, 0.5, 0, 1); }, nullptr},
      {"circle thick", [&] { return Circle({0, 0, 0}, 1, {0, 0, 1}, 2.0); }, nullptr},
      {"face moved", [&] { return Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }, kMove},
      {"line thick moved", [&] { return Line({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2.0); }, kMove},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MDA_PTR rec = c.make();
    const int before = Entities();
    for (int n = 1; n <= 4; n++) {
      gdx__fail_countdown = n;
      MDA_PTR g = 777;
      MSG_ID st = Convert(rec, &g, c.matrix);
      const bool failed = gdx__fail_countdown == 0;
      // Disarmed before anything else runs, so the checks below cannot meet the failure meant for
      // the conversion. failed has to be read first, because this overwrites it.
      gdx__fail_countdown = -1;
      msg_DiscardPending();
      if (!failed) break;   /* fewer allocations than n */
      EXPECT_NE(st, 0) << n;
      EXPECT_EQ(g, 777u) << n;
      EXPECT_EQ(Entities(), before) << n;
    }
  }
}

/* ---- Shells and meshes ---------------------------------------------------------------- */

TEST_F(TxliConvert, FaceIsOneQuadrilateralOfItsCorners)
{
  const V3 c[4] = {{0, 0, 0}, {2, 0, 1}, {2, 3, 1}, {0, 3, 0}};
  // A quarter turn about z that also doubles z, so the corner (2, 0, 1) goes to (10, 22, 32). A
  // shell is moved point by point, which is why an uneven scale does not change its kind.
  const double m[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 2, 30};
  struct Case {
    const char *what;
    const double *matrix;
    double thickness;
  } cases[] = {{"as stored", nullptr, 0.0},
               {"moved", m, 0.0},
               /* A shell generates no extruded surface: the face as it is. */
               {"thickness", nullptr, 5.0},
               {"thickness, moved", m, 5.0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(Face(c, k.thickness), &g, k.matrix), 0);
    ASSERT_EQ(Kind(g), GDX_POLY_SHELL);
    void *d = nullptr;
    ASSERT_EQ(mda_LockEntity(0, g, &d), 0);
    const gdx_poly_shell *sh = (const gdx_poly_shell *)d;
    ASSERT_EQ(sh->num_points, 4);
    ASSERT_EQ(sh->num_polygons, 1);
    ASSERT_EQ(sh->polygons[0].num_polygon_pnts, 4);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(sh->polygons[0].polygon_pnts[i], i);
      V3 want = k.matrix ? Apply(k.matrix, c[i]) : c[i];
      EXPECT_NEAR3((V3{sh->points[i][0], sh->points[i][1], sh->points[i][2]}), want, 1e-14);
      // The shell may come without parameters; if it has them, they have to be zero.
      if (sh->parms) {
        EXPECT_EQ(sh->parms[i][0], 0.0);
        EXPECT_EQ(sh->parms[i][1], 0.0);
      }
    }
    mda_UnlockEntity(0, g);
  }
}

TEST_F(TxliConvert, AMatrixThatIsNotFiniteLeavesShellsAsTheyAre)
{
  const V3 c[4] = {{0, 0, 0}, {2, 0, 1}, {2, 3, 1}, {0, 3, 0}};
  const double bad[12] = {1, 0, 0, 0, 0, INFINITY, 0, 0, 0, 0, 1, 0};
  MDA_PTR g = MDA_NULL_PTR;
  // The status reports the matrix, yet the shell is still handed back. Its points are then
  // compared with a tolerance of 0, since not one of them may have been touched before the matrix
  // was refused.
  EXPECT_EQ(Convert(Face(c), &g, bad), GDX_BADDATA);
  msg_DiscardPending();
  ASSERT_EQ(Kind(g), GDX_POLY_SHELL);
  void *d = nullptr;
  ASSERT_EQ(mda_LockEntity(0, g, &d), 0);
  const gdx_poly_shell *sh = (const gdx_poly_shell *)d;
  for (int i = 0; i < 4; i++)
    EXPECT_NEAR3((V3{sh->points[i][0], sh->points[i][1], sh->points[i][2]}), c[i], 0.0);
  mda_UnlockEntity(0, g);
}

TEST_F(TxliConvert, MeshPointsFollowTheMatrix)
{
  // Doubles x, mirrors z and moves by (1, 2, 3): the last vertex (2, 3, 6) goes to (5, 5, -3).
  const double m[12] = {2, 0, 0, 1, 0, 1, 0, 2, 0, 0, -1, 3};
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(Convert(Mesh(3, 4), &g, m), 0);
  ASSERT_EQ(Kind(g), GDX_RECT_MESH);
  void *d = nullptr;
  ASSERT_EQ(mda_LockEntity(0, g, &d), 0);
  const gdx_rect_mesh *mesh = (const gdx_rect_mesh *)d;
  ASSERT_EQ(mesh->num_u_points, 3);
  ASSERT_EQ(mesh->num_v_points, 4);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      const double *p = mesh->mesh_points[i][j];
      EXPECT_NEAR3((V3{p[0], p[1], p[2]}), Apply(m, {(double)i, (double)j, (double)(i * j)}),
                   1e-14);
    }
  mda_UnlockEntity(0, g);
}

/* A 2-D polyline's thickness extrudes it under its object coordinate
** system; a single bulge arc scaled unevenly becomes an ellipse. */
TEST_F(TxliConvert, TwoDimensionalPolylinesThickAndScaled)
{
  MDA_PTR s = MDA_NULL_PTR;
  ASSERT_EQ(Convert(Pline(TXL_FAM_POLYLINE, {{{0, 0, 0}, 0, 0}, {{2, 0, 0}, 0, 0}, {{2, 1, 0}, 0, 0}},
                          {0, 0, -1}, 2.0), &s), 0);
  ASSERT_EQ(Kind(s), GDX_EXT_SURF);
  EXPECT_NEAR3(SurfAt(s, 0, 0), (V3{0, 0, 0}), 1e-14);
  // The downward extrusion mirrors x, so the last vertex (2, 1, 0) lies at (-2, 1, 0) and its top
  // 2 lower.
  EXPECT_NEAR3(SurfAt(s, 1, 0), (V3{-2, 1, 0}), 1e-14);
  EXPECT_NEAR3(SurfAt(s, 1, 1), (V3{-2, 1, -2}), 1e-14);

  const double m[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(Convert(Pline(TXL_FAM_POLYLINE, {{{0, 0, 0}, 1.0, 0}, {{2, 0, 0}, 0, 0}}), &g, m), 0);
  ASSERT_EQ(Kind(g), GDX_CONIC);
  /* The half circle about (1, 0) through (1, -1), x doubled. */
  EXPECT_NEAR3(At(g, 0), (V3{0, 0, 0}), 1e-14);
  EXPECT_NEAR3(At(g, 0.5), (V3{2, -1, 0}), 1e-14);
  EXPECT_NEAR3(At(g, 1), (V3{4, 0, 0}), 1e-14);
}

/* A SPLINE's thickness makes an extruded surface over its NURB curve; a
** quadratic Bezier (0, 0) (1, 2) (2, 0) peaks at (1, 1). */
TEST_F(TxliConvert, SplineThicknessExtrudesItsCurve)
{
  MDA_PTR rec = Make<txl_SplineRec>(TXL_FAM_SPLINE, [&](txl_SplineRec &r) {
    r.degree = 2;
    r.knot_count = 6;
    r.ctrl_count = 3;
    // A failing ASSERT here returns only from the lambda, so the test itself would go on with a
    // half-filled record.
    ASSERT_EQ(mda_AllocMemory(0, &r, 6 * sizeof(double), &r.knots), 0);
    ASSERT_EQ(mda_AllocMemory(0, &r, 3 * sizeof(double[3]), &r.ctrl), 0);
    // Six knots are three control points plus degree 2 plus 1. Three equal knots at each end make
    // the curve start and end on its outer control points.
    const double k[6] = {0, 0, 0, 1, 1, 1}, c[3][3] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    memcpy(r.knots, k, sizeof k);
    memcpy(r.ctrl, c, sizeof c);
  }, 3.0);
  MDA_PTR g = MDA_NULL_PTR;
  ASSERT_EQ(Convert(rec, &g, nullptr, TXLI_CONVERT_NO_THICKNESS), 0);
  ASSERT_EQ(Kind(g), GDX_NURB_CURVE);
  // At the middle the weights are 1/4, 1/2 and 1/4, so the point is (0.5 + 0.5, 1, 0) = (1, 1, 0).
  EXPECT_NEAR3(At(g, 0.5), (V3{1, 1, 0}), 1e-14);
  MDA_PTR s = MDA_NULL_PTR;
  ASSERT_EQ(Convert(rec, &s), 0);
  ASSERT_EQ(Kind(s), GDX_EXT_SURF);
  EXPECT_NEAR3(SurfAt(s, 0.5, 0), (V3{1, 1, 0}), 1e-14);
  EXPECT_NEAR3(SurfAt(s, 0.5, 1), (V3{1, 1, 3}), 1e-14);
  EXPECT_NEAR3(SurfAt(s, 1, 1), (V3{2, 0, 3}), 1e-14);
}

/* Whatever is made carries the drawing record's owner. */
TEST_F(TxliConvert, TheRecordsOwnerOwnsTheGeometry)
{
  const MDA_PTR owner = AddEntity(TXL_FAM_INSERT, "0");
  const double uneven[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  struct Case {
    MDA_PTR record;
    const double *matrix;
    int kind;
  } cases[] = {
      {Line({0, 0, 0}, {1, 0, 0}), nullptr, GDX_POLYLINE},
      {Point({0, 0, 0}), nullptr, GDX_POLYLINE},
      {Arc({0, 0, 0}, 1, 0, 90), nullptr, GDX_ARC},
      {Arc({0, 0, 0}, 1, 0, 90), uneven, GDX_CONIC},
      {Ellipse({0, 0, 0}, {1, 0, 0}, 0.5, 0, 1), nullptr, GDX_CONIC},
      {Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), nullptr, GDX_POLY_SHELL},
      {Circle({0, 0, 0}, 1, {0, 0, 1}, 2.0), nullptr, GDX_EXT_SURF},
  };
  for (const Case &c : cases) {
    void *d = nullptr;
    // The builders take no owner, so it is written afterwards through the prefix that the record
    // layouts have in common.
    ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, c.record, &d), 0);
    ((txl_EntityPrefix *)d)->rh.owner = owner;
    ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, c.record), 0);
    MDA_PTR g = MDA_NULL_PTR;
    ASSERT_EQ(Convert(c.record, &g, c.matrix), 0);
    ASSERT_EQ(Kind(g), c.kind);
    ASSERT_EQ(mda_LockEntity(0, g, &d), 0);
    EXPECT_EQ(((gdx_header *)d)->owner, owner) << c.kind;
    if (c.kind == GDX_EXT_SURF) {
      // The surface's base curve is an entity of its own and has to carry the owner as well. It is
      // locked while the surface is still locked and released first.
      MDA_PTR base = ((gdx_ext_surf *)d)->gen_curve;
      void *b = nullptr;
      ASSERT_EQ(mda_LockEntity(0, base, &b), 0);
      EXPECT_EQ(((gdx_header *)b)->owner, owner);
      mda_UnlockEntity(0, base);
    }
    mda_UnlockEntity(0, g);
  }
}

/* A record that cannot be locked again: each kind reports the lock's
** failure and makes nothing. */
TEST_F(TxliConvert, ALockFailureMakesNothing)
{
  const MDA_PTR records[] = {Line({0, 0, 0}, {1, 0, 0}), Point({0, 0, 0}), Circle({0, 0, 0}, 1),
                             Arc({0, 0, 0}, 1, 0, 90),
                             Ellipse({0, 0, 0}, {1, 0, 0}, 0.5, 0, 1),
                             Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                             Circle({0, 0, 0}, 1, {0, 0, 1}, 2.0)};
  const int before = Entities();
  for (MDA_PTR rec : records) {
    void *d = nullptr;
    // Takes as many locks as one record can have, so the converter's own lock is the one too many.
    // The same number of unlocks below frees the record again.
    for (unsigned i = 0; i < 255; i++) ASSERT_EQ(mda_LockEntity(0, rec, &d), 0);
    MDA_PTR g = 777;
    EXPECT_EQ(Convert(rec, &g), MDA_TOO_MANY_LOCKS);
    EXPECT_EQ(g, 777u);
    for (unsigned i = 0; i < 255; i++) ASSERT_EQ(mda_UnlockEntity(0, rec), 0);
    msg_DiscardPending();
  }
  EXPECT_EQ(Entities(), before);
}

/* The ellipse that cannot be made leaves the arc as the result. */
TEST_F(TxliConvert, AnEllipseThatFailsLeavesTheArc)
{
  const double m[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // Mirrored by its extrusion, so the arc has a placement of its own that must survive a failure
  // in the ellipse step.
  MDA_PTR rec = Arc({0, 0, 0}, 1.0, 0, 90, {0, 0, -1});
  const int before = Entities();
  int made = 0;
  for (int n = 1; n <= 12; n++) {
    gdx__fail_countdown = n;
    MDA_PTR g = 777;
    MSG_ID st = Convert(rec, &g, m);
    const bool failed = gdx__fail_countdown == 0;
    gdx__fail_countdown = -1;
    msg_DiscardPending();
    if (!failed) break;
    EXPECT_NE(st, 0) << n;
    // A changed output means that the failure came after the arc was made, while it was being
    // turned into an ellipse; an unchanged one means that the arc itself failed. Both report an
    // error, but only the first leaves an entity.
    if (g != 777u) {
      /* The arc was made, the ellipse was not. */
      made++;
      EXPECT_EQ(Kind(g), GDX_ARC) << n;
      EXPECT_EQ(Entities(), before + 1) << n;
      // The start (1, 0, 0) mirrored is (-1, 0, 0); with the matrix applied it would be (-2, 0,
      // 0).
      EXPECT_NEAR3(At(g, 0), (V3{-1, 0, 0}), 1e-14);   /* as it was: mirrored, not scaled */
      // Removed so that the next round starts again from the count in before.
      EXPECT_EQ(gdx_DeleteEntity(0, g), 0);
    } else {
      EXPECT_EQ(Entities(), before) << n;
    }
  }
  // Makes sure that at least one round failed in the ellipse step; otherwise the branch this test
  // is about would not have run.
  EXPECT_GT(made, 0);
}

} // namespace

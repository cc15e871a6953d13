/* Vectors, the message set, angles and ranges against closed forms. */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>

#include "mth_test_env.h"

// Checks the registered messages of the MTH set, then vector arithmetic, angles, range reduction
// and sorting, largely through tables of inputs and expected results. Exact comparisons mark
// results that must be free of rounding residue; the others allow a small tolerance. Several calls
// pass one array as both input and output, so those functions must not read an element they have
// already replaced. Refusals come back as a status, and each test states what then happens to the
// output.
static const double PI = std::numbers::pi;

TEST_F(Mth, SetTextsAndNamesAreRegistered) {
  struct {
    MSG_ID id;
    const char *name;
    const char *text;
  } cases[] = {
      {MTH_COLINEARPLANEPNTS, "COLINEARPLANEPNTS",
       " All the plane points are collinear - plane matrix can not be defined\n"},
      {MTH_NOMEMORY, "NOMEMORY", " No more memory available\n"},
      {MTH_SAMEPOINT, "SAMEPOINT", " Point to add to list is the same as a point already in the list\n"},
      {MTH_PARALLELLINES, "PARALLELLINES", " Intersection lines are parallel\n"},
      {MTH_SINGULAREQS, "SINGULAREQS", " A singular system of equations occurred.\n"},
      {MTH_INVALID_RANGE, "INVALID_RANGE", " The given range is either negative or zero\n"},
      {MTH_INVALID_OPT, "INVALID_OPT", " The option is not valid\n"},
      {MTH_MINMAX, "MINMAX", " The minimum value is not smaller than the maximum value\n"},
      {MTH_SINGULAR_MATRIX, "SINGULAR_MATRIX", " The singular matrix found.\n"},
      {MTH_ORIGIN_POINT, "ORIGIN_POINT", " The point is at the origin or on an axis.\n"},
  };
  for (auto &c : cases) {
    int16_t set, num;
    ASSERT_EQ(msg_CheckId(0, c.id, &set, &num), 0) << c.name;
    EXPECT_EQ(set, 11);
    EXPECT_EQ(std::string(msg_GetName(c.id)), std::string("MTH" MSG_FULLNAME_SEP) + c.name);
    char *t = msg_GetTemplate(0, set, num);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, c.text);
    // The template text is an allocated copy that the caller frees.
    std::free(t);
  }
  int16_t set, num;
  // The table above holds ten messages; number 11 must be unknown to the set.
  EXPECT_NE(msg_CheckId(0, MSGSET_ID(MSGSET_MTH, 11), &set, &num), 0);
}

// Static because the handler is a plain function with no other way to reach the test; it outlives
// a test, hence the reset before use.
static int memory_raised;
static void OnMemory(MSG_ID, MSG_ID msg) { memory_raised = msg; }

TEST_F(Mth, NoMemoryCarriesTheMemoryClass) {
  memory_raised = 0;
  msg_SetHandler(EXC_MEMORY, OnMemory);
  msg_Issue(0, MTH_NOMEMORY, MSG_FATAL);
  EXPECT_EQ(memory_raised, MTH_NOMEMORY);
}

TEST_F(Mth, NormalizeSnapsAxesAndRefusesZero) {
  struct {
    // A length of 3e-14 already counts as zero, and a refused vector is copied to the output
    // unchanged, replacing the 9s. In the second case 1e-14 / 5 = 2e-15 is snapped to 0, leaving
    // an exact axis.
    double in[3];
    MSG_ID st;
    double out[3];
  } cases[] = {
      {{0, 3e-14, 0}, MTH_ZEROVECTOR, {0, 3e-14, 0}},
      {{0, 5, 1e-14}, 0, {0, 1, 0}},
      {{-2, 0, 0}, 0, {-1, 0, 0}},
      {{3, 4, 0}, 0, {0.6, 0.8, 0}},
      {{0, 0, 0}, MTH_ZEROVECTOR, {0, 0, 0}},
  };
  for (auto &c : cases) {
    double out[3] = {9, 9, 9};
    EXPECT_EQ(mth_VecNormalize(3, c.in, out), c.st);
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(out[i], c.out[i]) << i;
  }
  double exact[3] = {0, 5, 1e-14};
  mth_VecNormalize(3, exact, exact); /* in place */
  EXPECT_EQ(exact[0], 0.0);
  EXPECT_EQ(exact[1], 1.0);
  EXPECT_EQ(exact[2], 0.0);
}

TEST_F(Mth, ArithmeticMayWriteOverItsInputs) {
  double a[3] = {1, 2, 3}, b[3] = {4, 6, 8};
  // a becomes {5, 8, 11}, so the next call gives 4 - 5 = -1 in a[0].
  mth_VecAdd(3, a, b, a);
  EXPECT_EQ(a[2], 11.0);
  mth_VecBetween(3, a, b, a); /* b - a */
  EXPECT_EQ(a[0], -1.0);
  double c[3] = {1, 0, 0}, d[3] = {0, 1, 0};
  // The last component is c[0]*d[1] - c[1]*d[0] = 1; had c[0] been overwritten by its result 0
  // first, it would come out 0.
  mth_VecCross(c, d, c);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_EQ(c[2], 1.0);
  // The differences are 3, 4 and 12: 9 + 16 + 144 = 169, whose root is 13.
  double o[3] = {1, 1, 1}, q[3] = {4, 5, 13};
  EXPECT_EQ(mth_Distance(3, o, q), 13.0);
  EXPECT_EQ(mth_DistanceSq(3, o, q), 169.0);
  EXPECT_EQ(mth_VecDot(3, o, q), 22.0);
}

TEST_F(Mth, DivideRefusesNearZeroDivisor) {
  double v[2] = {1, 2}, out[2] = {7, 7};
  // The divisor is judged by magnitude: 5e-14 is refused and leaves out untouched, while -2 is
  // accepted.
  EXPECT_EQ(mth_VecDivide(2, v, 5e-14, out), MTH_DIVZERO);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(mth_VecDivide(2, v, -2, out), 0);
  EXPECT_EQ(out[1], -1.0);
}

TEST_F(Mth, CopyCopiesAndSwapExchanges) {
  double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  mth_VecSwap(3, a, b);
  EXPECT_EQ(a[0], 4.0);
  EXPECT_EQ(b[2], 3.0);
  // The destination comes first. Equality alone would hold for a copy in either direction; b[0]
  // still being 1 shows that b was the source.
  mth_VecCopy(3, a, b);
  for (int i = 0; i < 3; i++) EXPECT_EQ(a[i], b[i]);
  EXPECT_EQ(b[0], 1.0); /* the source is left alone */
  int32_t w1[2] = {1, -2}, w2[2] = {3, 4};
  mth_SwapWords(2, w1, w2);
  EXPECT_EQ(w1[1], 4);
  EXPECT_EQ(w2[1], -2);
}

TEST_F(Mth, CosAngleIsClampedAndZeroForZeroVectors) {
  struct {
    double a[2], b[2], cos;
  } cases[] = {
      {{1, 0}, {0, 3}, 0.0},
      {{0.1, 0.1}, {0.3, 0.3}, 1.0},
      {{0.1, 0.1}, {-0.3, -0.3}, -1.0},
      {{1, 0}, {0, 0}, 0.0},
      {{1, 1}, {1, 0}, std::sqrt(0.5)},
  };
  for (auto &c : cases) {
    double r = mth_VecCosAngle(c.a, c.b, 2);
    EXPECT_NEAR(r, c.cos, 1e-15);
    // Rounding can carry the quotient for parallel vectors just past 1, where acos has no real
    // result, so the bound is checked apart from the tolerance.
    EXPECT_LE(std::fabs(r), 1.0);
  }
}

TEST_F(Mth, FirstDiffAndRelativeEquality) {
  double a[3] = {1, 2, 3};
  double b1[3] = {1, 2, 3 + 5e-14}, b2[3] = {1, 2 + 2e-13, 4};
  EXPECT_EQ(mth_VecFirstDiff(3, a, b1), -1);
  // The result is the zero-based index of the first difference beyond tolerance: 2e-13 at index 1
  // counts, 5e-14 does not, and -1 means none.
  EXPECT_EQ(mth_VecFirstDiff(3, a, b2), 1);
  struct {
    // The tolerance scales with the points' size: 0.001 / 1000 = 1e-6 passes 1e-5, but 0.1 / 1000
    // = 1e-4 does not.
    double p[2], q[2], tol;
    int eq;
  } cases[] = {
      {{1000, 0}, {1000.001, 0}, 1e-5, 1},
      {{1000, 0}, {1000.1, 0}, 1e-5, 0},
      {{1e-14, 0}, {-1e-14, 0}, 1e-20, 1}, /* both at the origin */
      {{1e-3, 0}, {-1e-3, 0}, 1e-2, 1},    /* shorter than tol */
      {{1, 0}, {0, 1}, 1e-3, 0},
  };
  for (auto &c : cases) EXPECT_EQ(mth_PointsEqualRel(2, c.p, c.q, c.tol), c.eq);
}

TEST_F(Mth, SinCosIsExactOnTheAxes) {
  struct {
    double angle, s, c;
  } cases[] = {
      {0, 0, 1},        {PI / 2, 1, 0},   {PI, 0, -1},      {3 * PI / 2, -1, 0},
      {2 * PI, 0, 1},   {-PI / 2, -1, 0}, {-PI, 0, -1},     {5 * PI, 0, -1},
  };
  for (auto &c : cases) {
    double s, co;
    // std::sin(PI) is about 1.2e-16, so exact axis values need snapping, also for negative angles
    // and those beyond a full turn.
    mth_SinCos(c.angle, &s, &co);
    EXPECT_EQ(s, c.s) << c.angle;
    EXPECT_EQ(co, c.c) << c.angle;
  }
  double s, co;
  mth_SinCos(PI / 6, &s, &co);
  EXPECT_DOUBLE_EQ(s, 0.5);
  double p[2] = {2, 3};
  mth_Rotate2D(PI / 2, p, p);
  EXPECT_EQ(p[0], -3.0);
  EXPECT_EQ(p[1], 2.0);
}

TEST_F(Mth, Angle2DAtTheQuadrantEdges) {
  struct {
    // Arguments come as y, x, and the result lies in [0, 2 pi), unlike atan2. For y = -1e-300,
    // adding 2 pi to the tiny negative angle would round to 2 pi itself, so 0 is expected.
    double y, x, angle;
  } cases[] = {
      {0, 1, 0},           {1, 0, PI / 2},      {0, -1, PI},
      {-1, 0, 3 * PI / 2}, {0, 0, 0},           {1, 1, PI / 4},
      {1, -1, 3 * PI / 4}, {-1, -1, 5 * PI / 4}, {-1, 1, 7 * PI / 4},
      {-0.0, 1, 0},        {-1e-300, 1, 0},     {-0.0, -1, PI},
  };
  for (auto &c : cases) {
    double a = mth_Angle2D(c.y, c.x);
    EXPECT_DOUBLE_EQ(a, c.angle) << c.y << "," << c.x;
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * PI);
    // -0.0 passes the >= 0 check, so its sign is tested separately.
    EXPECT_FALSE(std::signbit(a));
  }
}

TEST_F(Mth, ReduceToRange) {
  struct {
    // Flag 1 keeps the upper end and excludes the start, so 0 becomes 2 pi; flag 2 keeps the
    // start, so 2 pi becomes 0. In the last case the range 1 to 3 takes 10 to 10 - 4*2 = 2.
    int flags;
    double start, length, in, out;
  } cases[] = {
      {1, 0, 2 * PI, 7.5, 7.5 - 2 * PI},
      {1, 0, 2 * PI, 0, 2 * PI},
      {1, 0, 2 * PI, 2 * PI, 2 * PI},
      {2, 0, 2 * PI, 0, 0},
      {2, 0, 2 * PI, 2 * PI, 0},
      {0, 0, 2 * PI, -PI / 2, 3 * PI / 2},
      {0, 0, 2 * PI, -1e-20, 0}, /* would round to 2 pi */
      {2, -PI, 2 * PI, 3 * PI, -PI},
      {0, 1, 2, 10, 2},
  };
  for (auto &c : cases) {
    double v = c.in;
    EXPECT_EQ(mth_ReduceToRange(c.flags, c.start, c.length, &v), 0);
    EXPECT_NEAR(v, c.out, 1e-15) << c.flags << " " << c.in;
  }
  // A length of 1e-16 is refused like zero or a negative one; the value stays 3 and the refusal is
  // also recorded in msg_LastStatus.
  for (double len : {0.0, 1e-16, -1.0}) {
    double v = 3;
    EXPECT_EQ(mth_ReduceToRange(0, 0, len, &v), MTH_INVALID_RANGE);
    EXPECT_EQ(v, 3.0);
    EXPECT_EQ(msg_LastStatus.id, MTH_INVALID_RANGE);
    EXPECT_EQ(msg_LastStatus.level, MSG_ERROR);
  }
}

TEST_F(Mth, SortDoubles) {
  double a[5] = {3, -1, 2, 2, 0}, b[5] = {3, -1, 2, 2, 0}, c[5] = {3, -1, 2, 2, 0};
  // Flag 1 sorts ascending, 2 descending, and 0 also gives descending order; the repeated 2 must
  // survive.
  mth_SortDoubles(1, 5, a);
  mth_SortDoubles(2, 5, b);
  mth_SortDoubles(0, 5, c);
  double up[5] = {-1, 0, 2, 2, 3}, down[5] = {3, 2, 2, 0, -1};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(a[i], up[i]);
    EXPECT_EQ(b[i], down[i]);
    EXPECT_EQ(c[i], down[i]);
  }
}

/*
** gcr_conversion_test.cpp -- the constructors behind the drawing
** conversion: NURB curves (knot cleaning, weights, refusals), composite
** curves, polygon shells and rectangular point meshes.
*/
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "curve_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

// Drives gcr_NurbCurve, gcr_CompCurve, gcr_PolyShell and gcr_RectMesh as a converter would:
// helpers allocate plain MDA blocks, a constructor takes them, and the stored record is then
// locked through Look or evaluated and compared with expected values. A block handed to a
// constructor is not freed or used again by the test, not even after a refusal, so each call needs
// new ones. The refusal tests compare the number of stored entities before and after, and several
// also make allocations fail one after another. This counter is shared by CountOne and Entities.
int g_count;
// The callback receives nothing but the entity, so the count has to go through the file's counter.
int CountOne(MDA_PTR) {
  g_count++;
  return 0;
}

/* Plain blocks of the caller's kind, as a converter hands them over. */
double *Doubles(const std::vector<double> &v) {
  // The null record makes this a block of its own, attached to nothing, which a constructor can
  // take over.
  double *b = nullptr;
  EXPECT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(v.size() * sizeof(double)), &b), 0);
  std::copy(v.begin(), v.end(), b);
  return b;
}

/* n homogeneous points on a wavy line in z = 0, weight w(i). */
std::vector<double> Wave(int n, const std::function<double(int)> &w = nullptr) {
  // The coordinates are multiplied by the weight: point 2 with weight 2 is stored as (4, 2 sin
  // 1.4, 0, 2). With weight 1 the x of point i is exactly i, so a test can read from a cleaned
  // curve which of the given points it kept.
  std::vector<double> P;
  for (int i = 0; i < n; i++) {
    const double wi = w ? w(i) : 1.0;
    P.insert(P.end(), {wi * i, wi * std::sin(0.7 * i), 0.0, wi});
  }
  return P;
}

// Adds the calls and checks the constructor tests share. Nurb here hides the fixture's function of
// that name: the fixture's stores a record as given, while this one goes through gcr_NurbCurve and
// so through its checks and knot cleaning.
class GcrConv : public CurveTest {
 protected:
  int Entities() {
    // The counter is set back for each count, since the callback only adds to it.
    g_count = 0;
    EXPECT_EQ(mda_ForEachEntity(0, model, CountOne), 0);
    return g_count;
  }
  template <typename R>
  void Look(MDA_PTR p, const std::function<void(const R *)> &look) {
    // The callback sees the record only while it is locked, so it must not keep the address. An
    // ASSERT that fails inside it leaves just the callback, and the unlock below still follows.
    void *rec;
    ASSERT_EQ(mda_LockEntity(0, p, &rec), 0);
    look((const R *)rec);
    ASSERT_EQ(mda_UnlockEntity(0, p), 0);
  }
  MSG_ID Nurb(int flags, int p, const std::vector<double> &knots, const std::vector<double> &ctrl,
              const double *bounds, MDA_PTR *out) {
    // The point count is the number of whole quadruples in ctrl. Null bounds leave the range to
    // the constructor, which takes it from the knots.
    return gcr_NurbCurve(flags, MDA_NULL_PTR, 0, p, (int)ctrl.size() / 4, Doubles(knots), Doubles(ctrl),
                         bounds, model, out);
  }
  using Pt = std::array<double, 3>;
  static Pt Point(MDA_PTR c, double t) {
    // The NaN start makes a failed evaluation show up in the distance too: the point stays NaN,
    // and a comparison of the form distance < tolerance is then false.
    gdx_point d[1] = {{NAN, NAN, NAN}};
    EXPECT_EQ(gdx_EvalCurveDerivs(0, c, t, 0, d), 0) << t;
    return {d[0][0], d[0][1], d[0][2]};
  }
  static double Dist(const Pt &a, const Pt &b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  }
  /* A polyline through the points, stored. */
  MDA_PTR Line(const std::vector<std::array<double, 3>> &pts) {
    // The points go into a block of their own because gcr_Polyline takes it over; a vector's
    // storage could not be handed on.
    gdx_point *b = nullptr;
    EXPECT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(pts.size() * sizeof(gdx_point)), &b), 0);
    for (size_t i = 0; i < pts.size(); i++)
      for (int k = 0; k < 3; k++) b[i][k] = pts[i][k];
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(gcr_Polyline(0, MDA_NULL_PTR, (int)pts.size(), b, model, &p), 0);
    return p;
  }
  static MDA_PTR *Ptrs(const std::vector<MDA_PTR> &v) {
    // As with Doubles, the block is for a constructor to take; a new one is made for each call
    // even when the members are the same.
    MDA_PTR *b = nullptr;
    EXPECT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(v.size() * sizeof(MDA_PTR)), &b), 0);
    std::copy(v.begin(), v.end(), b);
    return b;
  }
};

const double kTols[4] = {1e-3, 1e-7, 1e-4, 1e-3};

/* ------------------------------------------------------------------ */
/* NURB curves.                                                          */

TEST_F(GcrConv, NurbCurveKnotVectors) {
  // Each row gives a knot vector and the one the stored curve must have. Five equal start knots at
  // degree 3 exceed the order 4 by one, so one knot and the first point go: 6 points become 5. An
  // interior run of five first drops to four, losing a point, then to three, where two points
  // merge into their mean: 9 points become 7.
  struct Case {
    std::string what;
    int p;
    std::vector<double> knots;
    // Bounds decide what is clamped. With the triple knot 1 as lower bound, the knots 0 0 0 0 1 1
    // 1 2 3 3 3 3 start anew as 1 1 1 1, and 8 points become 5. A bound of 0.5 that meets no knot
    // changes neither knots nor points and stays as given.
    std::vector<double> bounds; /* empty: from the knots */
    std::vector<double> want;
    // The messages column is the number of error messages the call must issue. Cleaning that
    // changes the curve issues one, even when both multiplicity steps took part, and an unchanged
    // curve none.
    int n_out, periodic, messages;
    double b0, b1;
    // With the unit weights of Wave this is an index. A start at the triple knot 1 expects 3,
    // because the curve passes through point 3 there and points 0 to 2 are dropped.
    double x0 = 0; /* the first control point: that of index x0 given */
  } cases[] = {
      {"clamped", 3, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {0, 0, 0, 0, 1, 1, 1, 1}, 4, 0, 0, 0, 1},
      {"periodic uniform", 3, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7}, {}, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7},
       7, 1, 0, 0, 4},
      {"five equal start knots", 3, {0, 0, 0, 0, 0, 1, 2, 2, 2, 2}, {}, {0, 0, 0, 0, 1, 2, 2, 2, 2}, 5, 0, 1, 0, 2, 1},
      {"interior at the order", 3, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, {}, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, 7,
       0, 1, 0, 2},
      {"interior above the order", 3, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2}, {},
       {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, 7, 0, 1, 0, 2},
      {"interior at the degree", 2, {0, 0, 0, 1, 1, 2, 2, 2}, {}, {0, 0, 0, 1, 1, 2, 2, 2}, 5, 0, 0, 0, 2},
      {"nearly clamped", 3, {-1e-11, 0, 0, 0, 1, 2, 3, 3, 3, 3 + 1e-11}, {}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6,
       0, 1, 0, 3},
      {"one knot before the bound", 3, {-1, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 3}, {-1, 0, 0, 0, 1, 2, 3, 3, 3, 3},
       6, 1, 0, 0, 3},
      {"two knots before the bound", 3, {-2, -1, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 3},
       {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 0, 1, 0, 3, 1},
      {"only degree knots at the start", 3, {0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 3}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
       6, 0, 1, 0, 3},
      {"bounds at an inner knot", 3, {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 3}, {1, 3}, {1, 1, 1, 1, 2, 3, 3, 3, 3}, 5,
       0, 1, 1, 3, 3},
      {"bound that is no knot", 3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0.5, 3}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 0,
       0, 0.5, 3},
  };
  for (const Case &c : cases) {
    // The relation knots = points + degree + 1 solved for the points: 12 knots at degree 3 belong
    // to 8 points.
    const int n = (int)c.knots.size() - c.p - 1;
    // The level count runs on from case to case, so each case looks at the difference from this
    // value.
    const int errors = msg_LevelCount(MSG_ERROR);
    MDA_PTR p = MDA_NULL_PTR;
    ASSERT_EQ(Nurb(0, c.p, c.knots, Wave(n), c.bounds.empty() ? nullptr : c.bounds.data(), &p), 0) << c.what;
    Look<gdx_nurb_curve>(p, [&](const gdx_nurb_curve *r) {
      // Compared exactly, without a tolerance: the nearly clamped case starts with -1e-11 and must
      // come back with true zeros, equal to its bound.
      EXPECT_EQ(std::vector<double>(r->knots, r->knots + r->num_of_knots), c.want) << c.what;
      EXPECT_EQ(r->num_of_ctrl_pts, c.n_out) << c.what;
      EXPECT_EQ(r->num_of_knots, c.n_out + c.p + 1) << c.what;
      EXPECT_EQ(r->order, c.p + 1) << c.what;
      EXPECT_EQ(r->periodic, c.periodic) << c.what;
      EXPECT_EQ(r->bounds[0], c.b0) << c.what;
      EXPECT_EQ(r->bounds[1], c.b1) << c.what;
      EXPECT_EQ(r->xy_planar, 1) << c.what;
      EXPECT_EQ(r->ctrl_pts[0], c.x0) << c.what;
      EXPECT_EQ(gdx__CheckNurbEntry(r), 0) << c.what;
    });
    EXPECT_EQ(msg_LevelCount(MSG_ERROR) - errors, c.messages) << c.what;
    if (c.messages) {
      EXPECT_EQ(msg_LastStatus.id, GCR_ILLEGAL_KNOT_MULT) << c.what;
    }
    // Clears the messages of this case before the next one starts.
    msg_DiscardPending();
  }
}

/* The cleaned curve runs where the curve as given runs, between its
** bounds (the one made under GCR_NO_CHECK keeps the knots as given). */
TEST_F(GcrConv, CleaningKeepsTheShapeBetweenTheBounds) {
  // The last column turns on unequal weights, which shows whether the cleaning works on
  // homogeneous points. With unit weights a slip there would not appear.
  struct Case {
    std::string what;
    int p;
    std::vector<double> knots;
    std::vector<double> bounds;
    bool rational;
  } cases[] = {
      {"cut at an inner knot", 3, {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 3}, {1, 3}, false},
      {"cut, rational", 3, {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 3}, {1, 3}, true},
      {"two knots before the bound", 3, {-2, -1, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 3}, true},
      {"only degree knots at both ends", 2, {0, 0, 1, 2, 3, 4, 4}, {0, 4}, true},
      {"surplus start knots", 3, {0, 0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 2}, true},
  };
  for (const Case &c : cases) {
    const int n = (int)c.knots.size() - c.p - 1;
    // The weights repeat as 1, 1.25 and 1.5. The lambda is wrapped in std::function because the
    // two branches of the conditional need a common type, which a bare lambda and nullptr do not
    // have.
    const auto P = Wave(n, c.rational ? std::function<double(int)>([](int i) { return 1.0 + 0.25 * (i % 3); })
                                      : nullptr);
    MDA_PTR given = MDA_NULL_PTR, cleaned = MDA_NULL_PTR;
    ASSERT_EQ(Nurb(GCR_NO_CHECK, c.p, c.knots, P, c.bounds.data(), &given), 0) << c.what;
    ASSERT_EQ(Nurb(0, c.p, c.knots, P, c.bounds.data(), &cleaned), 0) << c.what;
    msg_DiscardPending();
    /* Where the given curve has a range of its own. */
    const double lo = std::max(c.bounds[0], c.knots[(size_t)c.p]);
    // An end with only degree equal knots begins its own range later than the bound. Degree 2 with
    // knots 0 0 1 2 3 4 4 has 4 points and runs from knots[2] = 1 to knots[4] = 3, so the
    // comparison covers 1 to 3 although the bounds are 0 and 4.
    const double hi = std::min(c.bounds[1], c.knots[(size_t)n]);
    // Seventeen parameters, with k = 0 and k = 16 falling on the two ends, where clamping changes
    // the knots.
    for (int k = 0; k <= 16; k++) {
      const double t = lo + (hi - lo) * k / 16.0;
      EXPECT_LT(Dist(Point(given, t), Point(cleaned, t)), 1e-12) << c.what << " t=" << t;
    }
    Look<gdx_nurb_curve>(cleaned, [&](const gdx_nurb_curve *r) {
      EXPECT_EQ(r->rational, c.rational) << c.what;
      // Agreement of the points alone would also hold for a curve left as it was, so the clamped
      // ends are checked separately.
      EXPECT_EQ(gdx__KnotsClamped(r->knots, r->num_of_knots, r->degree), 1) << c.what;
    });
  }
}

/* Every interior run of five (above the order) loses two copies: both
** multiplicity steps in one pass over 20,000 runs (a step that went back
** over the arrays for each run would not finish). */
TEST_F(GcrConv, ManyBreaksCleanedInOnePass) {
  // The input has 4 + 5 x 20,000 + 4 = 100,008 knots and 100,004 points. Two copies and two points
  // go at every break, which leaves 60,008 knots and 60,004 points.
  const int breaks = 20000;
  std::vector<double> knots(4, 0.0);
  for (int b = 1; b <= breaks; b++) knots.insert(knots.end(), 5, (double)b);
  knots.insert(knots.end(), 4, breaks + 1.0);
  const int n = (int)knots.size() - 4;
  MDA_PTR p = MDA_NULL_PTR;
  ASSERT_EQ(Nurb(0, 3, knots, Wave(n), nullptr, &p), 0);
  msg_DiscardPending();
  Look<gdx_nurb_curve>(p, [&](const gdx_nurb_curve *r) {
    EXPECT_EQ(r->num_of_knots, (int)knots.size() - 2 * breaks);
    EXPECT_EQ(r->num_of_ctrl_pts, n - 2 * breaks);
    // The start keeps its four zeros at 0 to 3, so the first run, cut to the degree, fills 4 to 6
    // and the next begins at 7.
    EXPECT_EQ(r->knots[4], 1.0);
    EXPECT_EQ(r->knots[6], 1.0);
    EXPECT_EQ(r->knots[7], 2.0);
  });
}

TEST_F(GcrConv, NurbCurveWeights) {
  // Seven knots at degree 2 belong to the four points made below.
  const std::vector<double> knots{0, 0, 0, 1, 2, 2, 2};
  struct Case {
    std::string what;
    std::function<double(int)> w;
    int rational;
    // The first is the weight of point 0, the second the product w x of point 1. With 2.0
    // throughout, the common weight is divided out: point 1 goes in with w x = 2 and is stored
    // with 1, and the curve is not rational. In the mixed row, the weight 2 of point 1 stays, and
    // so does its product 2.
    double w0, x1;
  } cases[] = {
      {"all 2.0", [](int) { return 2.0; }, 0, 1.0, 1.0},
      {"all 1.0", [](int) { return 1.0; }, 0, 1.0, 1.0},
      {"mixed", [](int i) { return i == 1 ? 2.0 : 1.0; }, 1, 1.0, 2.0},
  };
  for (const Case &c : cases) {
    MDA_PTR p = MDA_NULL_PTR;
    ASSERT_EQ(Nurb(0, 2, knots, Wave(4, c.w), nullptr, &p), 0) << c.what;
    Look<gdx_nurb_curve>(p, [&](const gdx_nurb_curve *r) {
      EXPECT_EQ(r->rational, c.rational) << c.what;
      EXPECT_EQ(r->ctrl_pts[3], c.w0) << c.what;
      EXPECT_EQ(r->ctrl_pts[4], c.x1) << c.what; /* w x of point 1 */
    });
  }
}

TEST_F(GcrConv, NurbCurveRefusalsLeaveNothing) {
  // Taken before the first refusal and compared after the last, so a single entity left by any of
  // the calls shows up.
  const int before = Entities();
  const std::vector<double> k7{0, 0, 0, 0, 1, 2, 2, 2, 2}; /* degree 3, 5 points */
  // Several rows repeat a refusal under GCR_NO_CHECK: the degree limit, non-positive weights,
  // falling knots and the size of the blocks are still tested there. The rows that claim more
  // points than were given must be refused from the size of the block, before its contents are
  // read that far.
  struct Case {
    std::string what;
    int flags, p;
    std::vector<double> knots, ctrl, bounds;
    // GDX_BADDATA stands for a curve that cannot be clamped at its bounds. With knots 0 0 1 1.5 2
    // 3 3 3 3 and lower bound 0, two knots lie at or before the bound where degree 3 needs three;
    // with upper bound 5 no knot reaches the bound.
    MSG_ID want;
    int claim = 0; /* points claimed, when not those given */
  } cases[] = {
      {"degree 0", 0, 0, {0, 1, 2}, Wave(2), {}, GCR_NURB_DEGREE},
      {"one point", 0, 1, {0, 0, 1}, Wave(1), {}, GCR_NURB_CTRL_PNTS},
      {"points not above the degree", 0, 3, {0, 0, 0, 0, 1, 1, 1}, Wave(3), {}, GCR_NURB_CTRL_PNTS},
      {"degree 31", 0, 31, std::vector<double>(64, 0.0), Wave(32), {}, GDX_MAXDEGEXCEEDED},
      {"degree 40 unchecked", GCR_NO_CHECK, 40, std::vector<double>(82, 0.0), Wave(41), {}, GDX_MAXDEGEXCEEDED},
      {"zero weight", 0, 3, k7, Wave(5, [](int i) { return i == 2 ? 0.0 : 1.0; }), {}, GCR_NURB_WEIGHT_ZERO},
      {"negative weight unchecked", GCR_NO_CHECK, 3, k7, Wave(5, [](int i) { return i ? 1.0 : -1.0; }), {},
       GCR_NURB_WEIGHT_ZERO},
      {"NaN coordinate", 0, 3, k7, Wave(5, [](int i) { return i == 4 ? NAN : 1.0; }), {}, GCR_INVALID_ARG},
      {"huge coordinate", 0, 3, k7, {0, 0, 0, 1, 1, 1, 0, 1, INFINITY, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1}, {},
       GCR_INVALID_ARG},
      {"knots decrease", 0, 3, {0, 0, 0, 0, 2, 1, 2, 2, 2}, Wave(5), {}, GCR_INVALID_ARG},
      {"knots decrease unchecked", GCR_NO_CHECK, 3, {0, 0, 0, 0, 2, 1, 2, 2, 2}, Wave(5), {}, GCR_INVALID_ARG},
      {"NaN knot", 0, 3, {0, 0, 0, 0, NAN, 2, 2, 2, 2}, Wave(5), {}, GCR_INVALID_ARG},
      {"short knot block", 0, 3, {0, 0, 0, 0, 1, 2, 2, 2}, Wave(5), {}, GCR_INVALID_ARG},
      {"short point block", 0, 3, k7, std::vector<double>(18, 1.0), {}, GCR_INVALID_ARG, 5},
      {"ten million points claimed", 0, 3, k7, Wave(5), {}, GCR_INVALID_ARG, 10000000},
      {"ten million points claimed unchecked", GCR_NO_CHECK, 3, k7, Wave(5), {}, GCR_INVALID_ARG, 10000000},
      {"infinite bound", 0, 3, k7, Wave(5), {0, INFINITY}, GCR_INVALID_ARG},
      {"bounds reversed", 0, 3, k7, Wave(5), {2, 0}, GCR_INVALID_ARG},
      {"no range", 0, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, Wave(5), {}, GCR_INVALID_ARG},
      {"two knots before the bound", 0, 3, {0, 0, 1, 1.5, 2, 3, 3, 3, 3}, Wave(5), {0, 3}, GDX_BADDATA},
      {"bound beyond the knots", 0, 3, k7, Wave(5), {0, 5}, GDX_BADDATA},
  };
  for (const Case &c : cases) {
    // A value other than the null pointer, so that the check below proves the constructor cleared
    // the output itself.
    MDA_PTR p = 7;
    const int pending = msg_PendingCount();
    // Integer division drops a remainder: the 18 values of the short block count as 4 points,
    // which is why that row claims 5 separately.
    const int n = (int)c.ctrl.size() / 4;
    double *knots = Doubles(c.knots), *ctrl = Doubles(c.ctrl);
    EXPECT_EQ(gcr_NurbCurve(c.flags, MDA_NULL_PTR, 0, c.p, c.claim ? c.claim : n, knots, ctrl,
                            c.bounds.empty() ? nullptr : c.bounds.data(), model, &p),
              c.want)
        << c.what;
    EXPECT_EQ(p, MDA_NULL_PTR) << c.what;
    if (c.want == GDX_BADDATA) {
      // The message count is compared here because the last status may still be that of an earlier
      // case.
      EXPECT_EQ(msg_PendingCount(), pending) << c.what; /* returned without a message */
    } else {
      EXPECT_EQ(msg_LastStatus.id, c.want) << c.what;
    }
    msg_DiscardPending();
  }
  /* Neither blocks nor a model. */
  MDA_PTR p = 7;
  // The first call has no blocks at all; the second has proper ones, so the model number 0 alone
  // is the cause of its refusal.
  EXPECT_EQ(gcr_NurbCurve(0, MDA_NULL_PTR, 0, 1, 2, nullptr, nullptr, nullptr, model, &p), GCR_INVALID_ARG);
  EXPECT_EQ(gcr_NurbCurve(0, MDA_NULL_PTR, 0, 1, 2, Doubles({0, 0, 1, 1}), Doubles(Wave(2)), nullptr, 0, &p),
            GCR_INVALID_MODEL);
  EXPECT_EQ(p, MDA_NULL_PTR);
  msg_DiscardPending();
  EXPECT_EQ(Entities(), before);
  /* Every allocation failing in turn: a status, nothing left behind. */
  for (int k = 1; k < 16; k++) {
    const int now = Entities();
    // The run of five ones at degree 3 takes the call through both multiplicity steps, so the
    // failures can also strike their work arrays.
    double *knots = Doubles({0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2}), *ctrl = Doubles(Wave(9));
    // Armed only after the input blocks exist, so their allocations are not counted, and set back
    // to -1 right after the call, so the checks are not affected.
    gdx__fail_countdown = k;
    const double b[2] = {0, 2};
    const MSG_ID st = gcr_NurbCurve(0, MDA_NULL_PTR, 0, 3, 9, knots, ctrl, b, model, &p);
    gdx__fail_countdown = -1;
    // One more entity exactly when the call succeeded, none when it failed.
    EXPECT_EQ(Entities(), now + (st == 0)) << k;
    EXPECT_EQ(p == MDA_NULL_PTR, st != 0) << k;
    msg_DiscardPending();
  }
}

TEST_F(GcrConv, NurbCurvePlaneAndClosure) {
  /* A closed quadratic through a square's corners, lifted to z = 2. */
  const std::vector<double> sq{0, 0, 2, 1, 1, 0, 2, 1, 1, 1, 2, 1, 0, 1, 2, 1, 0, 0, 2, 1};
  MDA_PTR p = MDA_NULL_PTR;
  ASSERT_EQ(Nurb(0, 2, {0, 0, 0, 1, 2, 3, 3, 3}, sq, nullptr, &p), 0);
  // The curve lies in the plane z = 2, so it is planar without being xy_planar. The sign of the
  // normal is left open, hence the absolute value.
  Look<gdx_nurb_curve>(p, [](const gdx_nurb_curve *r) {
    EXPECT_EQ(r->closed, 1);
    EXPECT_EQ(r->planar, 1);
    EXPECT_EQ(r->xy_planar, 0);
    EXPECT_NEAR(std::fabs(r->plane_normal[2]), 1.0, 1e-12);
  });
  /* Ends 1e-5 apart: closed within the model tolerance only. */
  auto gap = sq;
  // Index 16 is the x of the fifth and last point, four values per point; the first point stays at
  // x = 0.
  gap[16] = 1e-5;
  // The same points are made twice: by default the gap of 1e-5 counts as closed, and with
  // GCR_NURB_PARM_CLOSED it does not.
  for (auto [flags, closed] : {std::pair{0, 1}, {GCR_NURB_PARM_CLOSED, 0}}) {
    ASSERT_EQ(Nurb(flags, 2, {0, 0, 0, 1, 2, 3, 3, 3}, gap, nullptr, &p), 0);
    Look<gdx_nurb_curve>(p, [&](const gdx_nurb_curve *r) { EXPECT_EQ(r->closed, closed) << flags; });
  }
  /* Made unchecked with fewer points than the order: kept, open, and the
  ** evaluators refuse it. */
  ASSERT_EQ(Nurb(GCR_NO_CHECK, 3, {0, 0, 0, 1, 1, 1}, Wave(2), nullptr, &p), 0);
  // Two points at degree 3 with six knots satisfy the count relation, so the record can be stored,
  // but no span has the four points it needs.
  Look<gdx_nurb_curve>(p, [](const gdx_nurb_curve *r) { EXPECT_EQ(r->closed, 0); });
  gdx_point d[1];
  EXPECT_NE(gdx_EvalCurveDerivs(0, p, 0.5, 0, d), 0);
  msg_DiscardPending();
}

/* ------------------------------------------------------------------ */
/* Composite curves.                                                     */

TEST_F(GcrConv, CompCurveMembersAndFlags) {
  // The two lines meet at (1, 0, 0) in a right angle, so the joint agrees in position but not in
  // direction.
  const MDA_PTR a = Line({{{0, 0, 0}, {1, 0, 0}}}), b = Line({{{1, 0, 0}, {1, 1, 0}}});
  const MDA_PTR square = Line({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}});
  struct Case {
    std::string what;
    int flags;
    std::vector<MDA_PTR> members;
    std::vector<char> sense;
    // Continuity 0 is a joint that meets in position, -1 one that does not. Run backwards, the
    // second line starts at (1, 1, 0) while the first ends at (1, 0, 0), so the corner becomes a
    // gap and the expected value falls to -1.
    int closed, continuity;
    std::vector<int> joints; /* trans_code with flag 1 */
  } cases[] = {
      {"one member", 0, {square}, {}, 1, 0, {}},
      {"a corner", 0, {a, b}, {}, 0, 0, {}},
      {"a corner, per joint", 1, {a, b}, {}, 0, 0, {0, -1}},
      {"the second backwards", 0, {a, b}, {1, 0}, 0, -1, {}},
  };
  for (const Case &c : cases) {
    // Without senses the constructor gets a null pointer, the same as a converter that leaves the
    // array out.
    char *sense = nullptr;
    if (!c.sense.empty()) {
      ASSERT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)c.sense.size(), &sense), 0);
      std::copy(c.sense.begin(), c.sense.end(), sense);
    }
    MDA_PTR p = MDA_NULL_PTR;
    ASSERT_EQ(gcr_CompCurve(c.flags, MDA_NULL_PTR, kTols, (int)c.members.size(), Ptrs(c.members), sense,
                            nullptr, model, &p),
              0)
        << c.what;
    Look<gdx_comp_curve>(p, [&](const gdx_comp_curve *r) {
      EXPECT_EQ(r->num_of_curves, (int)c.members.size()) << c.what;
      EXPECT_EQ(r->closed, c.closed) << c.what;
      EXPECT_EQ(r->continuity, c.continuity) << c.what;
      EXPECT_EQ(r->planar, 1) << c.what;
      EXPECT_EQ(r->xy_planar, 1) << c.what;
      EXPECT_EQ(std::fabs(r->plane_normal[2]), 1.0) << c.what;
      // No ranges were passed, and the constructor must not make up an array for them.
      EXPECT_EQ(r->parm_range, nullptr) << c.what;
      for (size_t i = 0; i < c.joints.size(); i++) EXPECT_EQ(r->trans_code[i], c.joints[i]) << c.what << i;
    });
    /* Runs along its members from start to end. */
    gdx_point d[1];
    // At the normalised parameter 1 the whole composite has been run through, whatever the ranges
    // of its members.
    ASSERT_EQ(gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, p, 1.0, 0, d), 0) << c.what;
    // The square ends where it began. The two lines end at (1, 1, 0), or at (1, 0, 0) when the
    // second is run backwards and finishes at its own start.
    const Pt want = c.members.size() == 1 ? Pt{0, 0, 0} : c.sense.empty() ? Pt{1, 1, 0} : Pt{1, 0, 0};
    EXPECT_LT(Dist({d[0][0], d[0][1], d[0][2]}, want), 1e-12) << c.what;
  }
}

TEST_F(GcrConv, CompCurveRefusalsLeaveNothing) {
  const MDA_PTR a = Line({{{0, 0, 0}, {1, 0, 0}}});
  // A polygon shell stands in for an entity that exists in the model but is not a curve.
  MDA_PTR shell = MDA_NULL_PTR;
  {
    gdx_point *pts = nullptr;
    gdx_polygon *polys = nullptr;
    int32_t *idx = nullptr;
    ASSERT_EQ(mda_AllocMemory(0, nullptr, 3 * sizeof(gdx_point), &pts), 0);
    ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(gdx_polygon), &polys), 0);
    ASSERT_EQ(mda_AllocMemory(0, nullptr, 3 * sizeof(int32_t), &idx), 0);
    // Index 0 and the three points are not written: the test relies on mda_AllocMemory handing out
    // cleared blocks.
    idx[1] = 1;
    idx[2] = 2;
    polys[0] = {3, idx};
    ASSERT_EQ(gcr_PolyShell(0, MDA_NULL_PTR, 3, pts, nullptr, 1, polys, model, &shell), 0);
  }
  // Counted after the line and the shell were stored, since both are meant to stay.
  const int before = Entities();
  struct Case {
    std::string what;
    // The count is separate from the member list so that it can claim more than the block holds.
    // With count 0 the skipped checks change the status from GCR_COMP_CURVE_NUM_CURVES to
    // GCR_INVALID_ARG, but the call is still refused.
    int flags, count;
    std::vector<MDA_PTR> members;
    std::vector<double> ranges;
    const double *tols;
    MSG_ID want;
  } cases[] = {
      {"no member", 0, 0, {a}, {}, kTols, GCR_COMP_CURVE_NUM_CURVES},
      {"no member unchecked", GCR_NO_CHECK, 0, {a}, {}, kTols, GCR_INVALID_ARG},
      {"count beyond the block", 0, 3, {a, a}, {}, kTols, GCR_INVALID_ARG},
      {"NaN range", 0, 1, {a}, {NAN}, kTols, GCR_INVALID_ARG},
      {"short range block", 0, 2, {a, a}, {1.0}, kTols, GCR_INVALID_ARG},
      {"no tolerances", 0, 1, {a}, {}, nullptr, GCR_INVALID_ARG},
      {"a member that is no curve", 0, 2, {a, shell}, {}, kTols, GDX_ENTITYNOTCURVE},
  };
  for (const Case &c : cases) {
    MDA_PTR p = 7;
    EXPECT_EQ(gcr_CompCurve(c.flags, MDA_NULL_PTR, c.tols, c.count, Ptrs(c.members), nullptr,
                            c.ranges.empty() ? nullptr : Doubles(c.ranges), model, &p),
              c.want)
        << c.what;
    EXPECT_EQ(p, MDA_NULL_PTR) << c.what;
    msg_DiscardPending();
  }
  EXPECT_EQ(Entities(), before);
}

/* ------------------------------------------------------------------ */
/* Polygon shells and point meshes.                                      */

class GcrShell : public GcrConv {
 protected:
  // The blocks Build made last. A call to gcr_PolyShell takes them over, so Build has to run again
  // before the next call; the addresses left here are then stale.
  gdx_point *points = nullptr;
  gdx_pair *parms = nullptr;
  gdx_polygon *polygons = nullptr;
  /* Four corners of a face; polygons as index lists. */
  void Build(int np, const std::vector<std::vector<int32_t>> &polys, bool with_parms = true) {
    ASSERT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(np * sizeof(gdx_point)), &points), 0);
    // Point 3 comes out as (1, 1, 1.5), the value StoredAndReadBack looks for.
    for (int i = 0; i < np; i++) {
      points[i][0] = i % 2;
      points[i][1] = i / 2;
      points[i][2] = 0.5 * i;
    }
    parms = nullptr;
    if (with_parms) {
      // The parameters are left as allocated; the check of parms[3][0] against 0.0 rests on the
      // block being cleared.
      ASSERT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(np * sizeof(gdx_pair)), &parms), 0);
    }
    // With no polygon at all, room for one is still allocated, so that the count and not a missing
    // block is the reason for the refusal.
    ASSERT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)((polys.empty() ? 1 : polys.size()) * sizeof(gdx_polygon)),
                              &polygons),
              0);
    for (size_t k = 0; k < polys.size(); k++) {
      // An empty list keeps a null index pointer with count 0, the form in which a converter
      // passes an empty face.
      int32_t *idx = nullptr;
      if (!polys[k].empty()) {
        ASSERT_EQ(mda_AllocMemory(0, nullptr, (uint32_t)(polys[k].size() * sizeof(int32_t)), &idx), 0);
        std::copy(polys[k].begin(), polys[k].end(), idx);
      }
      polygons[k] = {(int32_t)polys[k].size(), idx};
    }
  }
};

TEST_F(GcrShell, StoredAndReadBack) {
  Build(4, {{0, 1, 2, 3}, {2, 1, 0}});
  MDA_PTR p = MDA_NULL_PTR;
  ASSERT_EQ(gcr_PolyShell(0, MDA_NULL_PTR, 4, points, parms, 2, polygons, model, &p), 0);
  Look<gdx_poly_shell>(p, [](const gdx_poly_shell *s) {
    /* A copy goes through the record's block chain: every array hangs on
    ** the record. */
    void *copy = nullptr;
    ASSERT_EQ(gdx__CopyRecord(gdx__RecordModel(s), s, &copy), 0);
    // Both the stored record and its copy go through the same checks, so an array the copy missed
    // would be noticed.
    for (const gdx_poly_shell *r : {s, (const gdx_poly_shell *)copy}) {
      EXPECT_EQ(r->num_points, 4);
      EXPECT_EQ(r->num_polygons, 2);
      EXPECT_EQ(r->points[3][2], 1.5);
      EXPECT_EQ(r->parms[3][0], 0.0);
      EXPECT_EQ(r->polygons[0].num_polygon_pnts, 4);
      EXPECT_EQ(r->polygons[1].num_polygon_pnts, 3);
      EXPECT_EQ(r->polygons[1].polygon_pnts[0], 2);
      EXPECT_EQ(r->polygons[0].polygon_pnts[3], 3);
    }
    // The copy must have index blocks of its own; equal values alone would also come from a shared
    // block.
    EXPECT_NE(((const gdx_poly_shell *)copy)->polygons[1].polygon_pnts, s->polygons[1].polygon_pnts);
    // The copy was never stored in the model, so the test frees it itself.
    gdx__FreeRecord(copy);
  });
  /* Without parameters; an empty polygon (a face closed before its first
  ** index) comes without an index block. */
  Build(3, {{0, 1, 2}, {}}, false);
  ASSERT_EQ(gcr_PolyShell(0, MDA_NULL_PTR, 3, points, nullptr, 2, polygons, model, &p), 0);
  Look<gdx_poly_shell>(p, [](const gdx_poly_shell *s) {
    EXPECT_EQ(s->parms, nullptr);
    EXPECT_EQ(s->polygons[1].num_polygon_pnts, 0);
    EXPECT_EQ(s->polygons[1].polygon_pnts, nullptr);
  });
}

TEST_F(GcrShell, RefusalsLeaveNothing) {
  const int before = Entities();
  struct Case {
    std::string what;
    // The counts passed to the call, apart from what the lists really hold: one row claims 3
    // polygons with a block of 2. Valid indices for 4 points are 0 to 3, so index 4 is the first
    // one refused, with or without the checks.
    int flags, np, npolys;
    std::vector<std::vector<int32_t>> polys;
    MSG_ID want;
  } cases[] = {
      {"no point", 0, 0, 1, {{0}}, GCR_POLY_SHELL_NUM_POINTS},
      {"no polygon", 0, 4, 0, {}, GCR_POLY_SHELL_NUM_POLYGONS},
      {"no polygon unchecked", GCR_NO_CHECK, 4, 0, {}, GCR_INVALID_ARG},
      {"index past the points", 0, 4, 1, {{0, 1, 2, 4}}, GCR_INVALID_ARG},
      {"index past the points unchecked", GCR_NO_CHECK, 4, 1, {{0, 1, 2, 4}}, GCR_INVALID_ARG},
      {"negative index", 0, 4, 2, {{0, 1, 2}, {-1, 0, 1}}, GCR_INVALID_ARG},
      {"more polygons than the block holds", 0, 4, 3, {{0, 1, 2}, {1, 2, 3}}, GCR_INVALID_ARG},
  };
  /* A negative count. */
  Build(4, {{0, 1, 2}, {1, 2, 3}});
  // Set after Build, which takes its counts from list sizes and so cannot produce a negative one.
  polygons[1].num_polygon_pnts = -3;
  MDA_PTR q = 7;
  EXPECT_EQ(gcr_PolyShell(0, MDA_NULL_PTR, 4, points, parms, 2, polygons, model, &q), GCR_INVALID_ARG);
  EXPECT_EQ(q, MDA_NULL_PTR);
  msg_DiscardPending();
  for (const Case &c : cases) {
    // The row without points still gets a block for one, so only the count of 0 is at issue.
    Build(c.np > 0 ? c.np : 1, c.polys);
    MDA_PTR p = 7;
    EXPECT_EQ(gcr_PolyShell(c.flags, MDA_NULL_PTR, c.np, points, parms, c.npolys, polygons, model, &p), c.want)
        << c.what;
    EXPECT_EQ(p, MDA_NULL_PTR) << c.what;
    msg_DiscardPending();
  }
  /* Points that are no numbers; a point block shorter than the count. */
  for (int k = 0; k < 2; k++) {
    // The first round has a NaN among 4 points, the second claims 5 points with a block of 4.
    Build(4, {{0, 1, 2, 3}});
    if (k == 0) points[2][1] = NAN;
    MDA_PTR p = 7;
    EXPECT_EQ(gcr_PolyShell(0, MDA_NULL_PTR, k == 0 ? 4 : 5, points, parms, 1, polygons, model, &p),
              GCR_INVALID_ARG)
        << k;
    msg_DiscardPending();
  }
  EXPECT_EQ(Entities(), before);
  /* Every allocation failing in turn. */
  for (int k = 1; k < 6; k++) {
    const int now = Entities();
    // Build runs before the countdown is set, so the failures fall inside the constructor and not
    // on the input.
    Build(4, {{0, 1, 2, 3}});
    MDA_PTR p = 7;
    gdx__fail_countdown = k;
    const MSG_ID st = gcr_PolyShell(0, MDA_NULL_PTR, 4, points, parms, 1, polygons, model, &p);
    gdx__fail_countdown = -1;
    EXPECT_EQ(Entities(), now + (st == 0)) << k;
    msg_DiscardPending();
  }
}

/* num_u rows of num_v points (x = i, y = j, z = i j), as array blocks. */
gdx_point **MeshPoints(int nu, int nv, int cols = 0) {
  // The block is an array of rows of doubles, and the cast reads three of them as one point. cols
  // replaces the row length: with 8, a row holds two whole points and two spare values, and the
  // loop stops after j = 1 because j = 2 would need index 8.
  double **a = nullptr;
  EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &a, 2, nu, cols ? cols : 3 * nv), 0);
  gdx_point **m = (gdx_point **)a;
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv && 3 * j + 2 < (cols ? cols : 3 * nv); j++) {
      m[i][j][0] = i;
      m[i][j][1] = j;
      m[i][j][2] = i * j;
    }
  return m;
}

gdx_pair **MeshParms(int nu, int nv) {
  // Built like the mesh points, but with two doubles per entry, so a row of nv pairs is 2 nv
  // doubles long.
  double **a = nullptr;
  EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &a, 2, nu, 2 * nv), 0);
  gdx_pair **m = (gdx_pair **)a;
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      m[i][j][0] = 0.5 * i;
      m[i][j][1] = 0.25 * j;
    }
  return m;
}

TEST_F(GcrConv, RectMeshStoredAndReadBack) {
  // The parameters are optional; without them the stored record and its copy must both have a null
  // array.
  for (bool with_parms : {false, true}) {
    MDA_PTR p = MDA_NULL_PTR;
    ASSERT_EQ(gcr_RectMesh(0, MDA_NULL_PTR, 3, 4, MeshPoints(3, 4), with_parms ? MeshParms(3, 4) : nullptr, model,
                           &p),
              0);
    Look<gdx_rect_mesh>(p, [&](const gdx_rect_mesh *m) {
      void *copy = nullptr;
      ASSERT_EQ(gdx__CopyRecord(gdx__RecordModel(m), m, &copy), 0);
      for (const gdx_rect_mesh *r : {m, (const gdx_rect_mesh *)copy}) {
        EXPECT_EQ(r->num_u_points, 3);
        EXPECT_EQ(r->num_v_points, 4);
        // Row 2, column 3 has z = 2 x 3 = 6 and second parameter 0.25 x 3 = 0.75. As no coordinate
        // is symmetric in shape, exchanged rows and columns would be found.
        EXPECT_EQ(r->mesh_points[2][3][2], 6.0);
        EXPECT_EQ(r->mesh_points[1][2][1], 2.0);
        EXPECT_EQ(r->mesh_parms != nullptr, with_parms);
        if (with_parms) {
          EXPECT_EQ(r->mesh_parms[2][3][1], 0.75);
        }
      }
      gdx__FreeRecord(copy);
    });
  }
}

TEST_F(GcrConv, RectMeshRefusalsLeaveNothing) {
  const int before = Entities();
  struct Case {
    std::string what;
    int flags, nu, nv;
    // Functions instead of ready blocks: a block is allocated when its row is reached and goes
    // straight to the constructor, which takes it over.
    std::function<gdx_point **()> pts;
    std::function<gdx_pair **()> parms;
    // The counts must fit the shape of the block and not just its size: 3 rows of 4 points are
    // refused as 4 rows of 3. For 70,000 x 70,000 the product is 4.9e9, more than 32 bits can
    // hold, so it must not be computed in that width.
    MSG_ID want;
  } cases[] = {
      {"no u point", 0, 0, 4, [] { return MeshPoints(1, 4); }, nullptr, GCR_RECT_MESH_NUM_U_POINTS},
      {"no v point", 0, 3, 0, [] { return MeshPoints(3, 1); }, nullptr, GCR_RECT_MESH_NUM_V_POINTS},
      {"negative unchecked", GCR_NO_CHECK, -3, 4, [] { return MeshPoints(3, 4); }, nullptr, GCR_INVALID_ARG},
      {"rows and columns swapped", 0, 4, 3, [] { return MeshPoints(3, 4); }, nullptr, GCR_INVALID_ARG},
      {"rows of two coordinates", 0, 3, 4, [] { return MeshPoints(3, 4, 8); }, nullptr, GCR_INVALID_ARG},
      {"count beyond 32 bits", 0, 70000, 70000, [] { return MeshPoints(2, 2); }, nullptr, GCR_INVALID_ARG},
      {"parms of another shape", 0, 3, 4, [] { return MeshPoints(3, 4); }, [] { return MeshParms(4, 3); },
       GCR_INVALID_ARG},
      {"NaN point", 0, 3, 4,
       [] {
         auto m = MeshPoints(3, 4);
         // One bad coordinate in the middle of the mesh, so a check of the first or last point
         // alone would not see it.
         m[1][1][1] = NAN;
         return m;
       },
       nullptr, GCR_INVALID_ARG},
      {"no points", 0, 3, 4, [] { return (gdx_point **)nullptr; }, nullptr, GCR_INVALID_ARG},
  };
  for (const Case &c : cases) {
    MDA_PTR p = 7;
    // A row without a parameter function has an empty std::function, which tests false and gives a
    // null pointer.
    EXPECT_EQ(gcr_RectMesh(c.flags, MDA_NULL_PTR, c.nu, c.nv, c.pts(), c.parms ? c.parms() : nullptr, model, &p),
              c.want)
        << c.what;
    EXPECT_EQ(p, MDA_NULL_PTR) << c.what;
    msg_DiscardPending();
  }
  EXPECT_EQ(Entities(), before);
  for (int k = 1; k < 6; k++) {
    const int now = Entities();
    MDA_PTR p = 7;
    // Both arrays are made before the countdown starts, so only allocations of the constructor can
    // fail.
    gdx_point **pts = MeshPoints(2, 2);
    gdx_pair **parms = MeshParms(2, 2);
    gdx__fail_countdown = k;
    const MSG_ID st = gcr_RectMesh(0, MDA_NULL_PTR, 2, 2, pts, parms, model, &p);
    gdx__fail_countdown = -1;
    EXPECT_EQ(Entities(), now + (st == 0)) << k;
    msg_DiscardPending();
  }
}

}  // namespace

/*
** gdx_ExtractSubCurve_test.cpp -- pieces of curves between two parameters:
** each piece is its source at the mapped parameters; bad parameters are
** refused at every entry and leave nothing behind.
*/
#include <tuple>

#include "curve_fixture.h"
#include "geometry/curves/gdx_curves.h"

namespace {

// Shared helpers for the tests below: Cut checks the result code of an extraction as it makes it,
// Entities lets a test compare the model before and after, and Kind makes an entity's type
// comparable with one constant.
class SubCurve : public CurveTest {
 protected:
  // The result code is checked here, so a test that expects a refusal must pass it in want. Since
  // out starts as MDA_NULL_PTR, a refused call that leaves it alone returns null.
  MDA_PTR Cut(MDA_PTR c, double t0, double t1, MSG_ID want = 0) {
    MDA_PTR out = MDA_NULL_PTR;
    EXPECT_EQ(gdx_ExtractSubCurve(GDX_FIT_STORE, c, model, t0, t1, 1e-9, &out), want);
    return out;
  }
  // Counts by walking the model, so any entity left behind shows as a difference between two
  // calls.
  int Entities() {
    // Static, because a lambda with no captures can still name it; hence the reset on each call,
    // without which counts would add up.
    static int count;
    count = 0;
    mda_ForEachEntity(0, model, [](MDA_PTR) -> int {
      count++;
      return 0;
    });
    return count;
  }
  DTF Kind(MDA_PTR p) {
    int f, m;
    EXPECT_EQ(mda_GetPtrType(p, &f, &m), 0);
    return DTF_MAKE(f, m);
  }
};

TEST_F(SubCurve, PiecesAreTheirSourceAtMappedParameters) {
  /* Members whose parameter is linear along them, so that the cut maps
  ** parameters one to one. */
  MDA_PTR line = Nurb(1, {0, 0, 1, 1}, {-2, 1, 0, 1, 0, 1, 0, 1});
  // The parameters are the source's own. "trim across the seam" runs 0.8 to 1, then 0 to 0.3, a
  // length of 0.5; cutting it from 0.1 to 0.4 therefore covers base parameters 0.9 to 1 and 0 to
  // 0.2.
  struct Case {
    std::string what;
    MDA_PTR c;
    double t0, t1;
  } cases[] = {
      {"arc", Arc(1, 2, 0.5, 3, 0.2, 4.0), 0.5, 3.0},
      {"ellipse", Conic(2, {2, 1, 0.5, -1, 0.3}, 0.5, 5.0, 0.4), 1.0, 4.5},
      {"NURB", Nurb(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 0, 1, 2, 1, 1, 1, 3, 0, 0, 1, 4, 2, 1, 1}),
       0.1, 0.7},
      {"spline", Spline(3, {0, 1, 2.5}, {{1, 2, 0, 0.1, 0, 1, -1, 0, 2, 0, 0, 0.5},
                                         {3.1, 0, 1, 0, 0, -1, 0, 0.2, 2.5, 0, 0, 0}}),
       0.4, 2.1},
      {"polyline", Polyline({{0, 0, 0}, {1, 0, 0.5}, {1, 2, 1}, {3, 2, 0}}), 1.0, 3.0},
      {"composite across members, one backwards",
       Comp({Arc(0, 0, 0, 1, 0, kPi / 2), line, Nurb(1, {0, 0, 1, 1}, {-2, 1, 0, 1, -2, 3, 0, 1})}, {1, 0, 1}), 0.7,
       3.4},
      {"composite inside a backwards member", Comp({Arc(0, 0, 0, 1, 0, kPi / 2), line}, {1, 0}), 1.9, 2.4},
      {"offset", Offset(Arc(0, 0, 0, 2, 0.3, 2.5), {0, 0, 1}, 0.25, 0.3, 2.5), 0.5, 2.0},
      {"trim, backwards", Trim(Arc(0, 0, 0, 1, 0, 3), 0, 2.5, 0.5), 0.25, 1.5},
      {"trim across the seam", Trim(Nurb(2, {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1},
                                         {1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1, -1, -1, 0, 1, 0, -1, 0, 1, 1, 0, 0, 1}),
                                    1, 0.8, 0.3),
       0.1, 0.4},
  };
  for (const Case &c : cases) {
    // All the sources were built with the array, so this count already holds them and only the cut
    // can change it.
    const int before = Entities();
    MDA_PTR sub = Cut(c.c, c.t0, c.t1);
    ASSERT_NE(sub, MDA_NULL_PTR) << c.what;
    for (double s : {0.0, 0.2, 0.5, 0.77, 1.0}) {
      // The piece may have a parameter range of its own, so it is read normalised, while the
      // source is read at the matching raw parameter. For the arc cut from 0.5 to 3, s = 0.2 is
      // source parameter 0.5 + 0.2 * 2.5 = 1.
      const auto got = Eval(sub, s, 0, GDX_PARM_NORMALISED)[0];
      const auto want = Eval(c.c, c.t0 + s * (c.t1 - c.t0), 0)[0];
      EXPECT_VEC_NEAR(got, want, 1e-9, c.what + " at " + std::to_string(s));
    }
    /* The source is untouched by the cut; deleting the piece leaves the
    ** model as it was. */
    EXPECT_EQ(gdx_DeleteEntity(0, sub), 0) << c.what;
    // Also catches helper entities: the pieces made for the members of a composite must go when
    // the composite is deleted.
    EXPECT_EQ(Entities(), before) << c.what;
  }
}

TEST_F(SubCurve, PolylinePiecesBlendTheirEnds) {
  // Parameters count vertices. 0.5 lies halfway from (0,0,0) to (2,0,0), giving x = 1, and 2 is a
  // vertex itself, so the first piece has one blended point and two original ones.
  MDA_PTR p = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 2, 0}});
  void *rec;
  MDA_PTR a = Cut(p, 0.5, 2);
  ASSERT_EQ(mda_LockEntity(0, a, &rec), 0);
  const gdx_polyline *q = (const gdx_polyline *)rec;
  ASSERT_EQ(q->num_of_pnts, 3);
  EXPECT_EQ(q->points[0][0], 1.0);
  EXPECT_EQ(q->points[2][1], 2.0);
  mda_UnlockEntity(0, a);
  // Here the start is a vertex and the end is blended: a quarter of the way from (2,2,0) to
  // (4,2,0) is x = 2.5. These fractions are exact in binary, so the points are compared with no
  // tolerance.
  MDA_PTR b = Cut(p, 1, 2.25);
  ASSERT_EQ(mda_LockEntity(0, b, &rec), 0);
  q = (const gdx_polyline *)rec;
  ASSERT_EQ(q->num_of_pnts, 3);
  EXPECT_EQ(q->points[0][0], 2.0);
  EXPECT_EQ(q->points[2][0], 2.5);
  mda_UnlockEntity(0, b);
}

TEST_F(SubCurve, CompositePieces) {
  // Each member covers x to x + 1 over knots 0 to 1, so a parameter of the composite is also the x
  // coordinate of its point.
  auto unit = [&](double x) { return Nurb(1, {0, 0, 1, 1}, {x, 0, 0, 1, x + 1, 0, 0, 1}); };
  MDA_PTR m0 = unit(0), m1 = unit(1), m2 = unit(2);
  MDA_PTR c = Comp({m0, m1, m2}, {1, 1, 1}, {1.0, 1.0, 1.0});
  /* Member lengths, as the evaluator reads them. */
  MDA_PTR sub = Cut(c, 0.5, 2.5);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, sub, &rec), 0);
  const gdx_comp_curve *r = (const gdx_comp_curve *)rec;
  ASSERT_EQ(r->num_of_curves, 3);
  // Cutting 0.5 to 2.5 keeps half of the first member, the whole second and half of the third, so
  // the entries are 0.5, 1 and 0.5.
  EXPECT_EQ(r->parm_range[0], 0.5);
  EXPECT_EQ(r->parm_range[1], 1.0);
  EXPECT_EQ(r->parm_range[2], 0.5);
  mda_UnlockEntity(0, sub);
  /* From the end of the first member to the start of the third: the
  ** second alone. */
  MDA_PTR mid = Cut(c, 1.0, 2.0);
  // Both cuts fall on joints. The neighbours would contribute pieces of zero length and must be
  // dropped, which leaves a single member, returned as a plain NURB.
  EXPECT_EQ(Kind(mid), (DTF)GDX_NURB_CURVE);
  EXPECT_VEC_NEAR(Eval(mid, 0, 0)[0], (std::array<double, 3>{1, 0, 0}), 0, "start");
  EXPECT_VEC_NEAR(Eval(mid, 1, 0)[0], (std::array<double, 3>{2, 0, 0}), 0, "end");
  /* Inside one member: that member's piece, not a composite of one. */
  EXPECT_EQ(Kind(Cut(c, 1.25, 1.5)), (DTF)GDX_NURB_CURVE);
  /* A polyline piece runs over its own vertex indices: the composite's
  ** entry follows it, so the piece is walked whole. */
  MDA_PTR pc = Comp({Polyline({{0, 0, 0}, {1, 0, 0}}), Polyline({{1, 0, 0}, {1, 1, 0}})}, {1, 1}, {1.0, 1.0});
  // Each half segment becomes a polyline of two points with parameters 0 to 1, though it took only
  // 0.5 of the source. With an entry of 0.5 the walk would end halfway along the last piece, at
  // (1, 0.25, 0), instead of at (1, 0.5, 0).
  MDA_PTR ps = Cut(pc, 0.5, 1.5);
  EXPECT_VEC_NEAR(Eval(ps, 1, 0, GDX_PARM_NORMALISED)[0], (std::array<double, 3>{1, 0.5, 0}), 1e-15, "end");
  EXPECT_VEC_NEAR(Eval(ps, 0, 0, GDX_PARM_NORMALISED)[0], (std::array<double, 3>{0.5, 0, 0}), 1e-15, "start");
}

TEST_F(SubCurve, BadParametersAreRefusedEverywhere) {
  const double nan = std::nan("");
  MDA_PTR kinds[] = {Arc(0, 0, 0, 1, 0, 2), Conic(2, {2, 1, 0, 0, 0}, 0, 2),
                     Nurb(2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1}),
                     Spline(1, {0, 1}, {{0, 1, 0, 1, 0, 0}}), Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
                     Comp({Polyline({{0, 0, 0}, {1, 0, 0}})}), Offset(Arc(0, 0, 0, 2, 0, 1), {0, 0, 1}, 0.5, 0, 1),
                     Trim(Arc(0, 0, 0, 1, 0, 2), 1, 0.5, 1.5)};
  // Equal, reversed, not a number at either end, infinite, before the start and past the end. The
  // last two lie outside the range of every curve in kinds.
  const std::pair<double, double> bad[] = {{0.5, 0.5}, {0.6, 0.4}, {nan, 0.5}, {0.1, nan},
                                           {0.1, INFINITY}, {-1, 0.5}, {0.1, 100}};
  const int before = Entities();
  for (MDA_PTR c : kinds)
    for (auto [t0, t1] : bad) {
      EXPECT_EQ(Cut(c, t0, t1, GDX_BADSUBPARMS), MDA_NULL_PTR) << Kind(c) << " " << t0 << " " << t1;
      msg_DiscardPending();
    }
  // One comparison after all the refusals is enough: an entity left by any of them would still be
  // counted.
  EXPECT_EQ(Entities(), before);
  MDA_PTR out;
  // The parameters 0 and 1 are in order and finite, so the type of the entity is what has to cause
  // the refusal. The plane is made after the count above and does not disturb it.
  EXPECT_EQ(gdx_ExtractSubCurve(0, Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {}), model, 0, 1,
                                1e-9, &out),
            GDX_INVALIDENTITYTYPE);
}

}  // namespace

namespace {

/* Trim curves as plain curves: each base kind, each sense, across the
** seam or not, traced along the trim. */
TEST_F(SubCurve, TrimCurvesBecomePlainCurvesAlongTheTrim) {
  // A full circle as four rational quadratic quarters. Coordinates are stored multiplied by their
  // weight: (w, w, 0, w) is the corner (1, 1) with weight sqrt(0.5).
  auto circle_nurb = [&]() {
    const double w = std::sqrt(0.5);
    return Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                {1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1, -w, w, 0, w, -1, 0, 0, 1, -w, -w, 0, w, 0, -1, 0, 1, w, -w,
                 0, w, 1, 0, 0, 1},
                true, true);
  };
  // The first point is repeated at the end, so parameters run from 0 to 4, and a trim from 3.5 to
  // 1.5 passes the seam at 4.
  auto square = [&]() { return Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, true); };
  auto unit = [&](double x0, double y0, double x1, double y1) {
    return Nurb(1, {0, 0, 1, 1}, {x0, y0, 0, 1, x1, y1, 0, 1});
  };
  // Each side has knots 0 to 1 whatever its length, so 0.5 is the middle of the first side. The
  // closed flag is set on the finished record, as the trims across the seam need a closed base.
  auto loop = [&]() {
    MDA_PTR c = Comp({unit(0, 0, 2, 0), unit(2, 0, 2, 2), unit(2, 2, 0, 2), unit(0, 2, 0, 0)});
    Change<gdx_comp_curve>(c, [](gdx_comp_curve *r) { r->closed = 1; });
    return c;
  };
  struct Case {
    std::string what;
    // A function rather than a curve, so that each sense gets a fresh base.
    std::function<MDA_PTR()> base;
    double t0, t1;
  } bases[] = {
      {"ellipse", [&] { return Conic(2, {2, 1, 0.5, -1, 0.3}, 0, 2 * kPi, 0.4); }, 1.0, 5.0},
      {"ellipse across the seam", [&] { return Conic(2, {2, 1, 0.5, -1, 0.3}, 0, 2 * kPi, 0.4); }, 5.0, 1.0},
      {"parabola", [&] { return Conic(1, {0.5, -1, 2, 0, 0}, -1, 2); }, -0.5, 1.5},
      {"arc", [&] { return Arc(1, 2, 0.5, 3, 0, 2 * kPi); }, 0.5, 4.0},
      {"arc across the seam", [&] { return Arc(1, 2, 0.5, 3, 0, 2 * kPi); }, 5.0, 1.0},
      {"NURB", circle_nurb, 0.1, 0.7},
      {"NURB across the seam", circle_nurb, 0.8, 0.3},
      {"spline", [&] { return Spline(3, {0, 1, 2.5}, {{1, 2, 0, 0.1, 0, 1, -1, 0, 2, 0, 0, 0.5},
                                                      {3.1, 0, 1, 0, 0, -1, 0, 0.2, 2.5, 0, 0, 0}}); },
       0.4, 2.1},
      {"polyline", square, 0.5, 2.5},
      {"polyline across the seam", square, 3.5, 1.5},
      {"composite", loop, 0.5, 2.5},
      {"composite across the seam", loop, 3.5, 1.5},
      {"offset", [&] { return Offset(Arc(0, 0, 0, 2, 0.3, 2.5), {0, 0, 1}, 0.25, 0.3, 2.5); }, 0.5, 2.0},
  };
  for (const Case &c : bases)
    for (int sense : {1, 0}) {
      double t0 = c.t0, t1 = c.t1;
      /* The other sense walks the same piece the other way. */
      if (!sense) std::swap(t0, t1);
      MDA_PTR base = c.base();
      MDA_PTR trim = Trim(base, sense, t0, t1);
      MDA_PTR plain = MDA_NULL_PTR;
      const std::string what = c.what + (sense ? ", sense 1" : ", sense 0");
      ASSERT_EQ(gdx_ConvertTrimCurve(1, trim, model, &plain), 0) << what;
      EXPECT_NE(Kind(plain), (DTF)GDX_TRIM_CURVE) << what;
      for (double s : {0.0, 0.15, 0.5, 0.8, 1.0}) {
        // The trim itself is the reference, so a plain curve with the right shape but the wrong
        // direction fails too.
        const auto want = Eval(trim, s, 0, GDX_PARM_NORMALISED)[0];
        /* Polyline pieces run by vertex: compare at the ends and the
        ** corners only through their points. */
        const auto got = Eval(plain, s, 0, GDX_PARM_NORMALISED)[0];
        // Inner parameters need not agree here. The square from 0.5 to 2.5 at s = 0.15 is x = 0.8
        // on the trim, but the plain polyline has three segments, the first only half as long, and
        // gives x = 0.725.
        if (c.what.find("polyline") == std::string::npos && c.what.find("composite") == std::string::npos)
          EXPECT_VEC_NEAR(got, want, 1e-9, what + " at " + std::to_string(s));
        else if (s == 0.0 || s == 1.0)
          EXPECT_VEC_NEAR(got, want, 1e-12, what + " at " + std::to_string(s));
      }
      msg_DiscardPending();
    }
}

TEST_F(SubCurve, TrimOfATrimIsATrimOnTheInnerBase) {
  MDA_PTR base = Arc(0, 0, 0, 1, 0, 2 * kPi);
  MDA_PTR inner = Trim(base, 0, 5.0, 2.0); /* 5 down to 2: length 3 */
  for (int sense : {1, 0}) {
    // Inner parameter u is base parameter 5 - u. The outer trim thus runs from 4.5 down to 2.5
    // with sense 1, and from 2.5 up to 4.5 with sense 0.
    MDA_PTR outer = Trim(inner, sense, sense ? 0.5 : 2.5, sense ? 2.5 : 0.5);
    MDA_PTR plain = MDA_NULL_PTR;
    ASSERT_EQ(gdx_ConvertTrimCurve(1, outer, model, &plain), 0);
    ASSERT_EQ(Kind(plain), (DTF)GDX_TRIM_CURVE);
    void *rec;
    ASSERT_EQ(mda_LockEntity(0, plain, &rec), 0);
    // The two senses combine: the inner one is reversed, so a second reversal cancels it and the
    // result runs forwards on the arc.
    EXPECT_EQ(((gdx_trim_curve *)rec)->sense, sense == 0 ? 1 : 0);
    // The result must refer to the arc directly, not to the inner trim.
    EXPECT_EQ(Kind(((gdx_trim_curve *)rec)->curve), (DTF)GDX_ARC);
    mda_UnlockEntity(0, plain);
    for (double s : {0.0, 0.3, 1.0})
      EXPECT_VEC_NEAR(Eval(plain, s, 0, GDX_PARM_NORMALISED)[0], Eval(outer, s, 0, GDX_PARM_NORMALISED)[0], 1e-12,
                      "trim of trim");
  }
}

TEST_F(SubCurve, WithoutStoringNoNewEntitySurvives) {
  MDA_PTR arc = Arc(0, 0, 0, 1, 0, 2 * kPi);
  MDA_PTR nurb = Nurb(2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 1, 1, 3, 1, 0, 1});
  MDA_PTR poly = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  // The two arc cases cross the seam, one in each sense; the NURB and the polyline are walked
  // backwards without crossing it.
  for (auto [base, t0, t1, sense] : {std::tuple{arc, 5.0, 1.0, 1}, std::tuple{arc, 1.0, 5.0, 0},
                                     std::tuple{nurb, 0.8, 0.2, 0}, std::tuple{poly, 1.5, 0.5, 0}}) {
    const int before = Entities();
    void *rec = nullptr;
    ASSERT_EQ(gdx__ConvertTrimCurve(0, base, t0, t1, sense, model, &rec), 0);
    // Checked while the record is still held, so working entities must be gone when the call
    // returns, not only after the record is discarded.
    EXPECT_EQ(Entities(), before);
    gdx_DiscardEntityRecord(0, rec);
  }
  void *rec = nullptr;
  EXPECT_EQ(gdx__ConvertTrimCurve(0, MDA_NULL_PTR, 0, 1, 1, model, &rec), GDX_ENTITYNOTCURVE);
  EXPECT_EQ(gdx__ConvertTrimCurve(0, Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {}), 0, 1, 1,
                                  model, &rec),
            GDX_ENTITYNOTCURVE);
}

}  // namespace

namespace {

TEST_F(SubCurve, TrimAcrossTheSeamIsApproximatedAlongTheTrim) {
  MDA_PTR trim = Trim(Arc(0, 0, 0, 2, 0, 2 * kPi), 1, 5.5, 1.0);
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_ApproxCurveEntity(0, trim), 0);
  const gdx_approx_ws *ws = gdx__approx_top;
  // Requires at least five points, so that the checks in the loop have something to test.
  ASSERT_GT(ws->count, 4);
  for (int i = 0; i < ws->count; i++) {
    const double *p = ws->points[i];
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-12);
    double a = std::atan2(p[1], p[0]);
    // atan2 gives angles from -pi to pi; negative ones are moved up by a full turn, so -0.5
    // becomes about 5.78 and can be compared with the trim's parameters.
    if (a < 0) a += 2 * kPi;
    // The allowed range is split by the seam, hence the "or". Points on the other part of the
    // circle, at angle 3 for instance, would fail both halves.
    EXPECT_TRUE(a >= 5.5 - 1e-9 || a <= 1.0 + 1e-9) << "angle " << a;
  }
  gdx_PopApproxWorkspace();
}

}  // namespace

namespace {

/* A trim on a trim takes its parameters as the plain path does: one that
** is not a number is BADSUBPARMS, never a trim curve reported as made. */
TEST_F(SubCurve, TrimOfATrimRefusesParametersThatAreNotNumbers) {
  MDA_PTR base = Arc(0, 0, 0, 1, 0, 2 * kPi);
  MDA_PTR inner = Trim(base, 1, 1.0, 4.0);
  const double nan = std::nan("");
  // The cast is needed because INFINITY is a float: without it the last pair would have another
  // type, and the braced list could not be deduced.
  for (auto [t0, t1] : {std::pair{nan, 1.0}, std::pair{0.5, nan}, std::pair{0.5, (double)INFINITY}}) {
    // The arc takes the plain path and the inner trim the trim of a trim path; both must give the
    // same answer.
    for (MDA_PTR source : {base, inner}) {
      void *rec = nullptr;
      EXPECT_EQ(gdx__ConvertTrimCurve(0, source, t0, t1, 1, model, &rec), GDX_BADSUBPARMS)
          << (source == base ? "plain base" : "trim of a trim") << " at " << t0 << ", " << t1;
      // A refusal must not hand back a record, not even a partly filled one.
      EXPECT_EQ(rec, nullptr);
      msg_DiscardPending();
    }
  }
}

/* A closed composite cut across its seam is a new open composite: its
** plane and closure are its own, not the source's.  The loop is not
** planar (one corner lifted); the piece across its seam, half of the
** lifted side and the first side, is. */
TEST_F(SubCurve, CompositeCutAcrossItsSeamGetsItsOwnPlaneAndClosure) {
  auto unit = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
    return Nurb(1, {0, 0, 1, 1}, {x0, y0, z0, 1, x1, y1, z1, 1});
  };
  MDA_PTR loop = Comp({unit(0, 0, 0, 2, 0, 0), unit(2, 0, 0, 2, 2, 0), unit(2, 2, 0, 0, 2, 1),
                       unit(0, 2, 1, 0, 0, 0)});
  Change<gdx_comp_curve>(loop, [](gdx_comp_curve *r) { r->closed = 1; });
  {
    void *rec;
    ASSERT_EQ(mda_LockEntity(0, loop, &rec), 0);
    // Makes sure the source is not planar; otherwise the planar flag checked on the piece could
    // simply have been copied from it.
    EXPECT_EQ(((gdx_comp_curve *)rec)->planar, 0);
    mda_UnlockEntity(0, loop);
  }
  // Parameter 3.5 is the middle of the side falling from (0, 2, 1) to the origin, that is (0, 1,
  // 0.5). From there the trim passes the seam and follows the whole first side to (2, 0, 0).
  MDA_PTR trim = Trim(loop, 1, 3.5, 1.0);
  MDA_PTR plain = MDA_NULL_PTR;
  ASSERT_EQ(gdx_ConvertTrimCurve(1, trim, model, &plain), 0);
  ASSERT_EQ(Kind(plain), (DTF)GDX_COMP_CURVE);
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, plain, &rec), 0);
  const gdx_comp_curve *c = (const gdx_comp_curve *)rec;
  EXPECT_EQ(c->closed, 0);
  EXPECT_EQ(c->planar, 1);
  // The piece is flat but its plane is tilted, as it reaches z = 0.5, so it is planar without
  // being planar in xy.
  EXPECT_EQ(c->xy_planar, 0);
  /* The plane of (0, 1, 0.5), (0, 0, 0) and (2, 0, 0). */
  const double n = std::sqrt(5.0);
  // The cross product of (2, 0, 0) and (0, 1, 0.5) is (0, -1, 2), of length sqrt(5). Absolute
  // values are compared because the normal may point to either side.
  EXPECT_NEAR(std::fabs(c->plane_normal[0]), 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(c->plane_normal[1]), 1 / n, 1e-12);
  EXPECT_NEAR(std::fabs(c->plane_normal[2]), 2 / n, 1e-12);
  mda_UnlockEntity(0, plain);
}

}  // namespace

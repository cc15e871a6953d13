/*
** gdx_ReverseSurfaceParms_test.cpp -- turning a surface's u, v or both
** round in place: every kind it takes gives afterwards at (u, v) the
** point it gave at the mirrored parameters, and a second reversal gives
** the surface back; the kinds it refuses, unissued, stay as they were.
*/
#include "geometry/extract/tests/iso_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

namespace {

// The case lambdas below are given a Reverse pointer and call the inherited builders through it.
class Reverse : public IsoTest {};

// make is a function and not a finished surface because reversal changes the record in place: each
// way of turning needs a fresh one.
struct RevCase {
  const char *name;
  std::function<MDA_PTR(Reverse *)> make;
};

/* Normalised sample parameters off the breakpoints and knots of the
** surfaces below, the ends included. */
const std::vector<double> kAt = {0.0, 0.07, 0.19, 0.33, 0.46, 0.58, 0.71, 0.88, 0.97, 1.0};

// Each of the 14 cases is built once for each of the three ways. It is sampled at 10 x 10
// parameters, turned, compared at the mirrored parameters, turned again and compared at the
// original ones.
TEST_F(Reverse, EveryKindMirrorsItsParametersAndTurnsBack) {
  const std::vector<RevCase> cases = {
      {"rational NURB", [](Reverse *t) { return t->NurbSurf(3, 2, 6, 5, [](int i, int j) { return 1 + 0.1 * i + 0.2 * (j % 2); }); }},
      {"spline, several patches each way", [](Reverse *t) { return t->SplineOf(t->NurbSurf(3, 3, 7, 6)); }},
      {"spline of degrees 3 x 1", [](Reverse *t) { return t->SplineOf(t->NurbSurf(3, 1, 6, 4)); }},
      {"revolution, part turn", [](Reverse *t) { return t->Rev(t->Profile(), {0.2, -0.1, 0}, {0.1, 0.2, 1}, 0.3, 2.5); }},
      {"revolution, full turn", [](Reverse *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 0, 2 * kPi); }},
      {"revolution past a full turn", [](Reverse *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 5.5, 7.0); }},
      {"ruled", [](Reverse *t) { return t->Ruled(t->QuarterArc(), t->KinkedRail(), 0); }},
      {"ruled, first rail backwards", [](Reverse *t) { return t->Ruled(t->KinkedRail(), t->QuarterArc(), 1); }},
      {"ruled on one curve, first rail backwards", [](Reverse *t) { const MDA_PTR c = t->Profile(); return t->Ruled(c, c, 1); }},
      {"extrusion", [](Reverse *t) { return t->Ext(t->Profile(), {0.3, 1, 0.2}, 2); }},
      {"plane", [](Reverse *t) { return t->Plane(2, 3); }},
      {"offset of a NURB", [](Reverse *t) { return t->OffsetOf(t->NurbSurf(3, 2, 6, 4), 0.25); }},
      {"trimmed plane", [](Reverse *t) { return t->TrimOf(t->Plane(2, 3), 1, 0, 0.5, 1.5, 2.5, 0.2); }},
      {"trimmed cylinder across the seam", [](Reverse *t) { return t->TrimOf(t->Cylinder(1.5, 4), 1, 1, 5, 1, 0.5, 3); }},
  };
  // The bools repeat the flags in a form the mirroring below can use. Turning both at once is a
  // way of its own, since it goes through a single call.
  const struct {
    int flags;
    bool u, v;
  } ways[] = {{GDX__REVERSE_U, true, false}, {GDX__REVERSE_V, false, true},
              {GDX__REVERSE_U | GDX__REVERSE_V, true, true}};
  for (const auto &c : cases)
    for (const auto &w : ways) {
      SCOPED_TRACE(std::string(c.name) + (w.u ? " u" : "") + (w.v ? " v" : ""));
      const MDA_PTR s = c.make(this);
      // Points are stored with u outermost, so the one for (kAt[i], kAt[j]) is at i * 10 + j. With
      // i = 2 and j = 3 that is number 23, taken at (0.19, 0.33).
      std::vector<V3> before;
      for (double u : kAt)
        for (double v : kAt) before.push_back(SurfPnt(s, u, v, GDX_PARM_NORMALISED));
      // The tolerance grows with the coordinates of the first sample. The leading 1 keeps it from
      // shrinking to nothing when that point is at the origin.
      const double scale = 1 + std::fabs(before[0][0]) + std::fabs(before[0][1]) + std::fabs(before[0][2]);
      ASSERT_EQ(gdx__ReverseSurfaceParms(w.flags, s), 0);
      double worst = 0;
      for (size_t i = 0; i < kAt.size(); i++)
        for (size_t j = 0; j < kAt.size(); j++) {
          // After a u turn the point first taken at (0.19, 0.33) has to be found at (0.81, 0.33).
          // A direction that was not turned keeps its parameter.
          const double u = w.u ? 1 - kAt[i] : kAt[i], v = w.v ? 1 - kAt[j] : kAt[j];
          worst = std::max(worst, Dist(SurfPnt(s, u, v, GDX_PARM_NORMALISED), before[i * kAt.size() + j]));
        }
      EXPECT_LE(worst, 1e-10 * scale);
      // The same flags again have to undo the first turn, so the comparison that follows uses the
      // parameters unmirrored.
      ASSERT_EQ(gdx__ReverseSurfaceParms(w.flags, s), 0);
      worst = 0;
      for (size_t i = 0; i < kAt.size(); i++)
        for (size_t j = 0; j < kAt.size(); j++)
          worst = std::max(worst, Dist(SurfPnt(s, kAt[i], kAt[j], GDX_PARM_NORMALISED), before[i * kAt.size() + j]));
      EXPECT_LE(worst, 1e-10 * scale);
      // Two successful reversals must leave no entity of the model locked.
      EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
    }
}

TEST_F(Reverse, SplineVReversalKeepsEveryPatchsDerivatives) {
  /* The v turn re-expands each patch in v: first derivatives in u and v
  ** at mirrored parameters agree, v's with its sign turned. */
  const MDA_PTR s = SplineOf(NurbSurf(3, 3, 7, 6));
  std::vector<std::array<V3, 2>> before;
  // Returns the first derivatives as a pair, u's first and v's second. Order 1 needs the entries
  // (1, 0) and (0, 1), for which two rows of the table are room enough.
  auto derivs = [&](double u, double v) {
    gdx_point D[GDX_SD_COLS * 2];
    EXPECT_EQ(gdx_EvalSurfaceDerivs(GDX_PARM_NORMALISED, s, u, v, 1, D), 0);
    return std::array<V3, 2>{V3{D[GDX_SD(1, 0)][0], D[GDX_SD(1, 0)][1], D[GDX_SD(1, 0)][2]},
                             V3{D[GDX_SD(0, 1)][0], D[GDX_SD(0, 1)][1], D[GDX_SD(0, 1)][2]}};
  };
  for (double u : kAt)
    for (double v : kAt) before.push_back(derivs(u, v));
  ASSERT_EQ(gdx__ReverseSurfaceParms(GDX__REVERSE_V, s), 0);
  for (size_t i = 0; i < kAt.size(); i++)
    for (size_t j = 1; j + 1 < kAt.size(); j++) {
      const auto d = derivs(kAt[i], 1 - kAt[j]);
      const auto &b = before[i * kAt.size() + j];
      // If T(u, v) = S(u, 1 - v), the chain rule gives Tv(u, v) = -Sv(u, 1 - v), while Tu keeps
      // its sign.
      const V3 neg = {-b[1][0], -b[1][1], -b[1][2]};
      EXPECT_LE(Dist(d[0], b[0]), 1e-9) << kAt[i] << " " << kAt[j];
      EXPECT_LE(Dist(d[1], neg), 1e-9) << kAt[i] << " " << kAt[j];
    }
}

TEST_F(Reverse, RefusedKindsAreUnissuedAndUnchanged) {
  // The status differs by reason: a surface kind that cannot be turned answers
  // GDX_ENTITYNOTSUPPORTED, an entity that is no surface GDX_BADDATA.
  const struct {
    const char *name;
    MDA_PTR s;
    MSG_ID st;
  } cases[] = {
      {"cylinder", Cylinder(1.5, 4), GDX_ENTITYNOTSUPPORTED}, {"cone", Cone(1, 0.4, 3), GDX_ENTITYNOTSUPPORTED},
      {"sphere", Sphere(2), GDX_ENTITYNOTSUPPORTED},          {"torus", Torus(3, 1), GDX_ENTITYNOTSUPPORTED},
      {"a curve", Profile(), GDX_BADDATA},
  };
  for (const auto &c : cases)
    for (int flags : {GDX__REVERSE_U, GDX__REVERSE_V, GDX__REVERSE_U | GDX__REVERSE_V}) {
      SCOPED_TRACE(c.name);
      // The count is taken before the call, so messages already pending do not matter. A refusal
      // is reported by its return value alone.
      const int pending = msg_PendingCount();
      // A curve cannot be evaluated as a surface, so its case gets an empty point that is not
      // compared later.
      const V3 p = c.st == GDX_BADDATA ? V3{} : SurfPnt(c.s, 0.3, 0.6, GDX_PARM_NORMALISED);
      EXPECT_EQ(gdx__ReverseSurfaceParms(flags, c.s), c.st);
      EXPECT_EQ(msg_PendingCount(), pending);
      if (c.st != GDX_BADDATA) {
        // Exact equality is right here: an untouched record evaluated twice at the same parameters
        // gives the same numbers.
        EXPECT_EQ(Dist(SurfPnt(c.s, 0.3, 0.6, GDX_PARM_NORMALISED), p), 0.0);
      }
      // The refusing paths have to give back their locks as well.
      EXPECT_EQ(mda_dbgCountLocked(0, model), 0);
    }
  /* Neither flag: nothing is looked at. */
  EXPECT_EQ(gdx__ReverseSurfaceParms(0, MDA_NULL_PTR), 0);
}

TEST_F(Reverse, RecordsOfTheSimpleKindsAsTheyTurn) {
  /* A full revolution stays (0, 2 pi) with the axis turned; a trimmed
  ** surface's u twice gives its sense and ends back. */
  const MDA_PTR rev = Rev(Profile(), {0, 0, 0}, {0, 0, 1}, 0, 2 * kPi);
  // Turning by 2 pi - v about z is the same as turning by v about -z, since 2 pi is a whole turn.
  // That is why the angles can stay and just the axis changes sign.
  ASSERT_EQ(gdx__ReverseSurfaceParms(GDX__REVERSE_V, rev), 0);
  const gdx_rev_surf r = Read<gdx_rev_surf>(rev);
  EXPECT_EQ(r.start_angle, 0.0);
  EXPECT_EQ(r.end_angle, 2 * kPi);
  EXPECT_EQ(r.revolve_vec[2], -1.0);
  const MDA_PTR trim = TrimOf(Plane(2, 3), 1, 1, 0.5, 1.5, 0.2, 2.5);
  ASSERT_EQ(gdx__ReverseSurfaceParms(GDX__REVERSE_U, trim), 0);
  // t is a copy of the record, so it has to be read again after the second reversal.
  gdx_rect_trim_surf t = Read<gdx_rect_trim_surf>(trim);
  // Turning u flips the sense from 1 to 0 and swaps the ends, so the stretch 0.5 to 1.5 now runs
  // from 1.5 down to 0.5. The ends are swapped and not computed, hence the exact comparisons.
  EXPECT_EQ(t.u_sense, 0);
  EXPECT_EQ(t.u0, 1.5);
  EXPECT_EQ(t.u1, 0.5);
  ASSERT_EQ(gdx__ReverseSurfaceParms(GDX__REVERSE_U, trim), 0);
  t = Read<gdx_rect_trim_surf>(trim);
  EXPECT_EQ(t.u_sense, 1);
  EXPECT_EQ(t.u0, 0.5);
  EXPECT_EQ(t.u1, 1.5);
}

}  // namespace

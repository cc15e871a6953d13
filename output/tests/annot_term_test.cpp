/*
** annot_term_test.cpp -- terminators, arrowheads, trimmed lines and arcs,
** the CIRCLE member and the delta outline, built from points given
** directly (S 1, B 2, A 5).
*/
#include "annot_fixture.h"

#include <set>
#include <string>

namespace {

class Term : public AnnotTest {};

/* Terminator codes at the first end (0, 0) of the segment to (10, 0): the
** records of that end.  The same code at the second end gives the mirror
** image about x = 5. */
struct TermCase {
  int32_t code;
  std::vector<Drawn> records;
};

std::vector<TermCase> TermCases()
{
  const double c = Cos(kH), s = Sin(kH);
  const double w45 = 2.3 * Cos(45), w60c = 2.3 * Cos(60), w60s = 2.3 * Sin(60);
  const double r2 = std::sqrt(2.0);
  return {
      /* Barbs back along the line: towards positive x. */
      {1, {L(kL * c, kL * s, 0, 0), L(0, 0, kL * c, -kL * s)}},
      /* Barbs outside: towards negative x. */
      {2, {L(-kL * c, -kL * s, 0, 0), L(0, 0, -kL * c, kL * s)}},
      {9, {L(w45, w45, 0, 0), L(0, 0, w45, -w45)}},
      {10, {L(-w45, -w45, 0, 0), L(0, 0, -w45, w45)}},
      {11, {L(w60c, w60s, 0, 0), L(0, 0, w60c, -w60s)}},
      {12, {L(-w60c, -w60s, 0, 0), L(0, 0, -w60c, w60s)}},
      {17, {S(kL * c, kL * s, 0, 0, kL * c, -kL * s)}},
      {18, {S(-kL * c, -kL * s, 0, 0, -kL * c, kL * s)}},
      /* Tick: 2 D long through the end at 45 degrees to the line. */
      {13, {L(-r2, -r2, r2, r2)}},
      {15, {L(-r2, -r2, r2, r2)}},
      {3, {C(0, 0, 1)}},
      {14, {C(0, 0, 1)}},
      {0, {}}, {5, {}}, {6, {}}, {7, {}}, {31, {}}, {-1, {}},
  };
}


TEST_F(Term, EveryCodeAtBothEnds)
{
  const double p0[2] = {0, 0}, p1[2] = {10, 0};
  for (const TermCase &c : TermCases()) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    MSG_ID st = -9;
    txlo_MadeRecords.count = 0;
    txlo_SegmentTerminators(p0, p1, c.code, 0, &st);
    ASSERT_EQ(st, 0);
    Expect(Made(), c.records);

    /* At the far end every shape is the first end's turned by 180
    ** degrees about (5, 0). */
    std::vector<Drawn> far;
    for (Drawn r : c.records) {
      for (size_t i = 0; i + 1 < r.v.size(); i += 2) {
        r.v[i] = 10.0 - r.v[i];
        r.v[i + 1] = -r.v[i + 1];
      }
      if (r.family == TXL_FAM_CIRCLE) r.v[2] = 1.0, r.v[1] = 0.0, r.v[0] = 10.0;
      far.push_back(r);
    }
    txlo_MadeRecords.count = 0;
    txlo_SegmentTerminators(p0, p1, 0, c.code, &st);
    ASSERT_EQ(st, 0);
    Expect(Made(), far);
  }
}

TEST_F(Term, DegenerateSegmentGetsNoTerminators)
{
  const double p[2] = {3, 4}, q[2] = {3.001, 4.001};
  for (int32_t code : {1, 2, 3, 13, 17}) {
    MSG_ID st = -9;
    txlo_MadeRecords.count = 0;
    txlo_SegmentTerminators(p, q, code, code, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(txlo_MadeRecords.count, 0) << code;
    txlo_AddTrimmedLine(p, q, code, code, &st);
    EXPECT_EQ(txlo_MadeRecords.count, 0) << code;
  }
}

TEST_F(Term, ArrowheadPointsAlongTheLine)
{
  const double p[2] = {1, 1}, q[2] = {1, 11};
  MSG_ID st = -9;
  txlo_AddArrowhead(p, q, &st);
  ASSERT_EQ(st, 0);
  const double c = Cos(90 + kH), s = Sin(90 + kH), c2 = Cos(90 - kH), s2 = Sin(90 - kH);
  Expect(Made(), {L(1, 1, 1 + kL * c, 1 + kL * s), L(1, 1, 1 + kL * c2, 1 + kL * s2)});
}

struct TrimCase {
  const char *what;
  int32_t code0, code1;
  int32_t linear, layout;
  std::vector<Drawn> records;
};

TEST_F(Term, TrimmedLinePerCode)
{
  const TrimCase cases[] = {
      {"plain ends", 0, 0, 0, 0, {L(0, 0, 10, 0)}},
      {"5 inwards by B, 6 outwards by B", 5, 6, 0, 0, {L(2, 0, 12, 0)}},
      {"13 and 14 outwards by B", 13, 14, 0, 0, {L(-2, 0, 12, 0)}},
      {"outside arrows outwards by A", 2, 18, 0, 0, {L(-5, 0, 15, 0)}},
      {"10, 12 and 32 are outside arrows", 10, 32, 0, 0, {L(-5, 0, 15, 0)}},
      {"arrows inside do not move", 1, 17, 0, 0, {L(0, 0, 10, 0)}},
      {"linear mode, one outside end: its stub only", 2, 1, 1, 3, {L(-5, 0, 0, 0)}},
      {"linear mode, both outside: two stubs", 12, 2, 1, 4, {L(-5, 0, 0, 0), L(15, 0, 10, 0)}},
      {"linear mode, no outside arrow", 5, 0, 1, 3, {L(2, 0, 10, 0)}},
      {"layout 2 is not the stub mode", 2, 2, 1, 2, {L(-5, 0, 15, 0)}},
      {"stub layout outside a linear dimension", 2, 2, 0, 3, {L(-5, 0, 15, 0)}},
  };
  const double p0[2] = {0, 0}, p1[2] = {10, 0};
  for (const TrimCase &c : cases) {
    SCOPED_TRACE(c.what);
    txlo_LinearDimension = c.linear;
    txlo_DimensionLayout = c.layout;
    txlo_MadeRecords.count = 0;
    MSG_ID st = -9;
    txlo_AddTrimmedLine(p0, p1, c.code0, c.code1, &st);
    ASSERT_EQ(st, 0);
    Expect(Made(), c.records);
  }
}

TEST_F(Term, TrimmedArcPerCode)
{
  /* Quarter arc of radius 10 from (10, 0) to (0, 10). */
  const double centre[2] = {0, 0}, p0[2] = {10, 0}, p1[2] = {0, 10};
  const double back = std::atan2(-2.0, 10.0) * 180.0 / std::numbers::pi + 360.0;
  const double in = std::atan2(10.0, 2.0) * 180.0 / std::numbers::pi;
  const double out_a = std::atan2(10.0, -5.0) * 180.0 / std::numbers::pi;
  const TrimCase cases[] = {
      {"plain ends", 0, 0, 0, 0, {A(0, 0, 10, 0, 90)}},
      {"6 back along the tangent, 5 along it", 6, 5, 0, 0, {A(0, 0, 10, back, in)}},
      {"outside arrow at the end by A", 0, 2, 0, 0, {A(0, 0, 10, 0, out_a)}},
  };
  for (const TrimCase &c : cases) {
    SCOPED_TRACE(c.what);
    txlo_MadeRecords.count = 0;
    MSG_ID st = -9;
    txlo_AddTrimmedArc(centre, 10, 0, 90, p0, p1, c.code0, c.code1, &st);
    ASSERT_EQ(st, 0);
    Expect(Made(), c.records, 1e-7);
  }
}

TEST_F(Term, ArcEndTerminatorsFollowTheTangents)
{
  const double centre[2] = {0, 0}, p0[2] = {10, 0}, p1[2] = {0, 10};
  MSG_ID st = -9;
  /* A dot at the start; at the end an arrow whose short segment runs
  ** along the end tangent (towards +x) and whose barbs point along it. */
  txlo_ArcEndTerminators(centre, 10, 0, 90, p0, p1, 3, 1, &st);
  ASSERT_EQ(st, 0);
  const double c = Cos(kH), s = Sin(kH);
  Expect(Made(), {C(10, 0, 1), L(kL * c, 10 + kL * s, 0, 10), L(0, 10, kL * c, 10 - kL * s)});

  txlo_MadeRecords.count = 0;
  txlo_ArcEndTerminators(centre, 10, 0, 90, p0, p1, 7, 4, &st);
  EXPECT_EQ(txlo_MadeRecords.count, 0);
}

/* Every code at an arc's end: codes 2, 3, 6, 10, 12, 13, 14, 15, 18 and
** 32 draw the terminator of a short segment running back against the end
** tangent, codes 0, 1, 5, 9, 11, 17 and 31 of one running along it, as a
** straight segment's end of that code draws it (nothing, for some of
** them); any other code draws nothing.  The arc from 0 to 90 degrees ends at (0, 10), its tangent
** there pointing to +x; B is 2. */
TEST_F(Term, EveryCodeAtAnArcEndTakesItsSide)
{
  const std::set<int32_t> back = {2, 3, 6, 10, 12, 13, 14, 15, 18, 32};
  const std::set<int32_t> along = {0, 1, 5, 9, 11, 17, 31};
  const double centre[2] = {0, 0}, p0[2] = {10, 0}, p1[2] = {0, 10};
  for (int32_t code = 0; code <= 40; code++) {
    SCOPED_TRACE("code " + std::to_string(code));
    MSG_ID st = -9;
    txlo_MadeRecords.count = 0;
    txlo_ArcEndTerminators(centre, 10, 0, 90, p0, p1, 4, code, &st);
    ASSERT_EQ(st, 0);
    const std::vector<Drawn> got = Made();
    std::vector<Drawn> want;
    if (back.count(code) || along.count(code)) {
      const double q[2] = {along.count(code) ? 2.0 : -2.0, 10};
      txlo_MadeRecords.count = 0;
      txlo_SegmentTerminators(p1, q, code, 0, &st);
      ASSERT_EQ(st, 0);
      want = Made();
    }
    Expect(got, want, 1e-12);
  }
}

TEST_F(Term, MemberCircleAndDeltaOutline)
{
  const double c[2] = {3, 4};
  MSG_ID st = -9;
  txlo_AddMemberCircle(c, 2.5, &st);
  ASSERT_EQ(st, 0);
  Expect(Made(), {C(3, 4, 2.5)});

  txlo_MadeRecords.count = 0;
  const double p[2] = {10, 20};
  txlo_AddDeltaOutline(p, 10.0, &st);
  ASSERT_EQ(st, 0);
  const double r = 1.657, k = 0.472, w = 1.69;
  Expect(Made(), {A(10, 20, r, 20, 160), A(10 + w, 20 - r + k, k, 270, 20),
                  A(10 - w, 20 - r + k, k, 160, 270), L(10 + w, 20 - r, 10 - w, 20 - r),
                  L(10 - w + k * Cos(160), 20 - r + k + k * Sin(160), 10 + r * Cos(160), 20 + r * Sin(160)),
                  L(10 + w + k * Cos(20), 20 - r + k + k * Sin(20), 10 + r * Cos(20), 20 + r * Sin(20))},
         1e-12);
}

TEST_F(Term, ViewScaleInSinglePrecision)
{
  float v[3] = {10.0f, 5.0f, 2.0f};
  txlo_Context.apply_view_scale = 0;
  txlo_ApplyViewScaleF(3, v);
  EXPECT_EQ(v[0], 10.0f);
  txlo_Context.apply_view_scale = 1;
  txlo_Context.view.scale = 2.0f;
  txlo_Context.view.inverse = 0.5f;
  txlo_ApplyViewScaleF(3, v);
  EXPECT_EQ(v[0], 5.0f);
  EXPECT_EQ(v[2], 1.0f);
  txlo_Context.apply_view_scale = 0;
  txlo_Context.view.scale = txlo_Context.view.inverse = 1.0f;
}

}  // namespace

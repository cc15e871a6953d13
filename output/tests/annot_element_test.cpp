/*
** annot_element_test.cpp -- the annotation handlers on elements of a
** store: element -> records (kind, points, radii, angles, texts), and
** bad elements reported and skipped while the next one is translated.
*/
#include "annot_fixture.h"

#include <limits>

#include "output/oannot_int.h"

namespace {

class Annot : public AnnotTest {
protected:
  void SetUp() override
  {
    AnnotTest::SetUp();
    txlo_RegisterGeomHandlers();
  }
  /* Attributes at 7 (pen 2), geometry at 15, then the text (when given)
  ** and its 14 parameters: height 2, width 1, pitch 1.5, spacing 3. */
  Buf Element(std::vector<float> geom, const char *text = nullptr, float tx = 0, float ty = 0)
  {
    Buf b;
    b.Attr(7, 0, 2);
    b.I(2, 15);
    long i = 15;
    for (float g : geom) b.R(i++, g);
    if (!text) return b;
    b.I(5, (int32_t)i);
    b.R(i, tx);
    b.R(i + 1, ty);
    b.I(i + 2, 1);
    b.I(i + 3, (int32_t)strlen(text));
    b.T(i + 4, text);
    long p = i + 4 + ((long)strlen(text) + 3) / 4;
    b.I(6, (int32_t)p);
    const float reals[7] = {2, 1, 1.5f, 3, 0, 0, 0};
    for (int k = 0; k < 7; k++) b.R(p + k, reals[k]);
    for (int k = 7; k < 14; k++) b.I(p + k, 0);
    return b;
  }
  MSG_ID Go(txlo_ElementHandler h, int32_t element)
  {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    MSG_ID st = Run(h, element);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return st;
  }
  MSG_ID Dispatch(int32_t element)
  {
    int32_t space = 1, e = element;
    MSG_ID st = -9;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    txlo_DispatchElement(&space, &e, &st);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return st;
  }
  /* The records handed back, without the TEXT records' positions (the
  ** text engine's own business): only their text and rotation count. */
  std::vector<Drawn> Got()
  {
    std::vector<Drawn> all = Handed();
    for (Drawn &d : all)
      if (d.family == TXL_FAM_TEXT) d.v = {d.v[2]};
    return all;
  }
  static Drawn Text(const char *t, double rotation = 0) { return {TXL_FAM_TEXT, {rotation}, t}; }
  static std::vector<Drawn> Barbs(double x, double y, double a)
  {
    return {L(x, y, x + kL * Cos(a + kH), y + kL * Sin(a + kH)),
            L(x, y, x + kL * Cos(a - kH), y + kL * Sin(a - kH))};
  }
  static std::vector<Drawn> Join(std::vector<std::vector<Drawn>> parts)
  {
    std::vector<Drawn> all;
    for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

struct ArrowCase {
  const char *what;
  std::vector<float> geom;
  const char *text;
  float tx;
  std::vector<Drawn> records;
};

TEST_F(Annot, Arrows)
{
  const ArrowCase cases[] = {
      {"shoulder", {0, 0, 10, 10, 20, 10}, nullptr, 0,
       Join({{L(0, 0, 10, 10), L(10, 10, 20, 10)}, Barbs(0, 0, 45)})},
      {"no shoulder within 0.05", {0, 0, 10, 10, 10.04f, 10.04f}, nullptr, 0,
       Join({{L(0, 0, 10, 10)}, Barbs(0, 0, 45)})},
      /* Text left of P3: the shoulder ends where the text does (20 + 4 x
      ** 1.5) when the knee lies further right ... */
      {"text left of P3, knee beyond the text", {0, 0, 30, 10, 20, 10}, "NOTE", 12,
       Join({{L(0, 0, 30, 10), L(30, 10, 26, 10)}, Barbs(0, 0, Cos(0) * 18.434948822922010), {Text("NOTE")}})},
      /* ... else at the knee, which leaves no shoulder. */
      {"text left of P3, knee inside the text", {0, 0, 22, 10, 20, 10}, "NOTE", 12,
       Join({{L(0, 0, 22, 10)}, Barbs(0, 0, std::atan2(10.0, 22.0) * 180 / std::numbers::pi), {Text("NOTE")}})},
      {"text right of P3", {0, 0, 30, 10, 20, 10}, "NOTE", 25,
       Join({{L(0, 0, 30, 10), L(30, 10, 20, 10)}, Barbs(0, 0, 18.434948822922010), {Text("NOTE")}})},
  };
  for (const ArrowCase &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t e = Add(1500, Element(c.geom, c.text, c.tx, 10));
    ASSERT_EQ(Go(txlo_OutArrow, e), 0) << err;
    Expect(Got(), c.records, 1e-5);
  }
}

TEST_F(Annot, MultiArrowOfThree)
{
  Buf b = Element({0, 0, 0, 0, 10, 0, 0, 5, 0, 15, 5, 5, 5, 15});
  b.I(15, 3);
  int32_t e = Add(1502, b);
  ASSERT_EQ(Go(txlo_OutMultiArrow, e), 0) << err;
  Expect(Got(), Join({{L(0, 0, 10, 0)}, Barbs(0, 0, 0), {L(0, 5, 0, 15)}, Barbs(0, 5, 90),
                      {L(5, 5, 5, 15)}, Barbs(5, 5, 90)}),
         1e-9);
}

TEST_F(Annot, BalloonsDeltasAndTextlines)
{
  int32_t balloon = Add(1520, Element({5, 5, 2}, "7", 4.5f, 4.5f));
  ASSERT_EQ(Go(txlo_OutBalloon, balloon), 0) << err;
  Expect(Got(), {C(5, 5, 2), Text("7")});
  int32_t bare = Add(1520, Element({5, 5, 2}));
  ASSERT_EQ(Go(txlo_OutBalloon, bare), 0) << err;
  Expect(Got(), {C(5, 5, 2)});

  /* The delta's size is the model's units per inch (20). */
  int32_t delta = Add(1510, Element({30, 150}, "A", 29, 149));
  ASSERT_EQ(Go(txlo_OutDelta, delta), 0) << err;
  std::vector<Drawn> d = Got();
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0].text, "A");
  const double r = 0.1657 * 20;
  Expect({d[1]}, {A(30, 150, r, 20, 160)});
  for (int i = 1; i <= 6; i++) EXPECT_EQ(d[i].family, i <= 3 ? TXL_FAM_ARC : TXL_FAM_LINE);
  /* The outline's side lines start on the small arcs and end on the big
  ** one at 160 and 20 degrees: the angles are exact. */
  EXPECT_NEAR(d[5].v[2], 30 + r * Cos(160), 1e-12);
  EXPECT_NEAR(d[6].v[3], 150 + r * Sin(20), 1e-12);

  /* Textline: P1, P2, three unused words, P3, P4; the text along P1-P2. */
  int32_t textline = Add(1530, Element({0, 0, 10, 10, 0, 0, 0, 3, 3, 7, 7}, "TL", 5, 5));
  ASSERT_EQ(Go(txlo_OutTextline, textline), 0) << err;
  Expect(Got(), {L(0, 0, 3, 3), L(7, 7, 10, 10), Text("TL", 45)}, 1e-9);
}

/* A balloon of a view drawn at scale 2: its centre and its radius come
** out at half their model size, as every length of the view does. */
TEST_F(Annot, BalloonOfAScaledView)
{
  txlo_Context.apply_view_scale = 1;
  txlo_Context.view.scale = 2.0f;
  txlo_Context.view.inverse = 0.5f;
  int32_t balloon = Add(1520, Element({6, 10, 3}));
  const MSG_ID st = Go(txlo_OutBalloon, balloon);
  txlo_Context.apply_view_scale = 0;
  txlo_Context.view.scale = txlo_Context.view.inverse = 1.0f;
  ASSERT_EQ(st, 0) << err;
  Expect(Got(), {C(3, 5, 1.5)});
}

/* A delta of a view drawn at scale 2: its point comes out at half its
** model place; the outline keeps its size (the model's units per inch). */
TEST_F(Annot, DeltaOfAScaledView)
{
  txlo_Context.apply_view_scale = 1;
  txlo_Context.view.scale = 2.0f;
  txlo_Context.view.inverse = 0.5f;
  int32_t delta = Add(1510, Element({30, 150}));
  const MSG_ID st = Go(txlo_OutDelta, delta);
  txlo_Context.apply_view_scale = 0;
  txlo_Context.view.scale = txlo_Context.view.inverse = 1.0f;
  ASSERT_EQ(st, 0) << err;
  std::vector<Drawn> d = Got();
  ASSERT_EQ(d.size(), 6u);
  Expect({d[0]}, {A(15, 75, 0.1657 * 20, 20, 160)});
}

TEST_F(Annot, CompositeDeltaDispatchesItsMembers)
{
  int32_t member = Out::Line(1, 2, 3, 4);
  Buf b = Element({30, 150}, "B", 29, 149);
  /* Word 6: count 1, the pointer at word 40. */
  b.I(6, 38);
  b.I(38, 1);
  b.I(39, 40);
  b.I(40, member);
  int32_t composite = Add(1511, b);
  ASSERT_EQ(Go(txlo_OutCompositeDelta, composite), 0) << err;
  std::vector<Drawn> d = Got();
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0].text, "B");
  EXPECT_EQ(d[1].family, TXL_FAM_ARC);
  /* The member is translated as an element of its own. */
  int lines = 0, member_lines = 0;
  for (MDA_PTR p : OfType(TXL_RT(TXL_FAM_LINE, 0))) {
    lines++;
    auto l = Rec<txl_LineRec>(p);
    member_lines += l.start[0] == 1 && l.start[1] == 2 && l.end[0] == 3 && l.end[1] == 4;
  }
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(member_lines, 1);
  /* The outline keeps the delta's own header, not the member's. */
  EXPECT_EQ(Read(recs.ptrs[6]).family, TXL_FAM_LINE);
}

TEST_F(Annot, DrawnSymbols)
{
  const double s11 = 5 * Sin(11), c11 = 5 * Cos(11);
  int32_t section = Add(1240, Element({0, 0, 10, 0, 0, 0, 0, 0}));
  ASSERT_EQ(Go(txlo_OutSectionArrow, section), 0) << err;
  Expect(Got(), {S(c11, s11, c11, -s11, 10, 0), L(0, 0, 5, 0)}, 1e-12);

  int32_t rivet = Add(1230, Element({0, 0, 2, 0}));
  ASSERT_EQ(Go(txlo_OutRivet, rivet), 0) << err;
  Expect(Got(), {L(-1, 0, 1, 0), L(0, 1, 0, -1)}, 1e-15);

  const double h = std::sqrt(3.0) / 2;
  Buf outline = Element({0, 0, 1, 0});
  outline.I(19, 0);
  ASSERT_EQ(Go(txlo_OutTriangle, Add(1220, outline)), 0) << err;
  Expect(Got(), {{TXL_FAM_POLYLINE, {1, 0, 0, 1, 0, 0.5, h, 0, 0}, ""}}, 1e-15);
  Buf filled = Element({0, 0, 1, 0});
  filled.I(19, 1);
  ASSERT_EQ(Go(txlo_OutTriangle, Add(1220, filled)), 0) << err;
  Expect(Got(), {S(0, 0, 1, 0, 0.5, h)}, 1e-15);

  /* Fill word 2: reported, no record. */
  Buf other = Element({0, 0, 1, 0});
  other.I(19, 2);
  int32_t bad = Add(1220, other);
  int32_t before = Entities();
  EXPECT_EQ(Dispatch(bad), 0);
  EXPECT_EQ(Entities(), before);
  EXPECT_NE(err.find("Unsupported type.\nMPTR - " + std::to_string(bad) + ", Type - 1220"),
            std::string::npos)
      << err;
}

/* Composite deltas that name themselves, each other, or nest past the
** bound: one message naming the element, no crash, the next element
** translated. */
TEST_F(Annot, CompositeRecursionIsRefused)
{
  auto composite = [&](std::vector<int32_t> members) {
    Buf b = Element({0, 0});
    b.I(6, 20);
    b.I(20, (int32_t)members.size());
    b.I(21, 22);
    for (size_t i = 0; i < members.size(); i++) b.I(22 + (long)i, members[i]);
    return b;
  };
  /* Pointers are given in order: a composite can name itself. */
  int32_t probe = Out::Point(0, 0);
  int32_t self = Add(1511, composite({probe + 1}));
  ASSERT_EQ(self, probe + 1);
  EXPECT_EQ(Dispatch(self), 0);
  EXPECT_EQ(Count(err, "It contains itself"), 1) << err;
  EXPECT_NE(err.find("MPTR - " + std::to_string(self) + ", Type - 1511"), std::string::npos) << err;

  int32_t a = Add(1511, composite({self + 2}));
  int32_t b = Add(1511, composite({a}));
  ASSERT_EQ(b, self + 2);
  EXPECT_EQ(Dispatch(a), 0);
  EXPECT_EQ(Count(err, "It contains itself"), 1) << err;

  /* A chain of 70: the 65th level is refused. */
  int32_t inner = Add(1511, composite({}));
  for (int i = 0; i < 69; i++) inner = Add(1511, composite({inner}));
  EXPECT_EQ(Dispatch(inner), 0);
  EXPECT_EQ(Count(err, "more than 64 levels deep"), 1) << err;

  int32_t line = Out::Line(0, 0, 5, 5);
  EXPECT_EQ(Dispatch(line), 0);
  EXPECT_EQ(err, "");
}

TEST_F(Annot, BadValuesAreReportedAndSkipped)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    int32_t itype;
    std::vector<float> geom;
    const char *reason;
  } cases[] = {
      /* The geometry starts at word 15; the reason follows the element's line. */
      {1500, {0, nan, 10, 10, 20, 10}, "Arrow entity.\nReason - word 16 is not a finite number."},
      {1502, {1, 0, 0, 0, nan, 1}, "Multi-Arrow entity.\nReason - word 19 is not a finite number."},
      {1520, {5, 5, nan}, "Reason - word 17 is not a finite number."},
      {1510, {nan, 0}, "Reason - word 15 is not a finite number."},
      {1530, {0, 0, 10, 10, 0, 0, 0, 3, 3, 7, nan}, "Reason - word 25 is not a finite number."},
      {1230, {0, 0, nan, 0}, "Reason - a value of the geometry is not a finite number."},
      {1240, {0, 0, 10, 0, nan, 0, 0, 0}, "Reason - a value of the geometry is not a finite number."},
      {1220, {nan, 0, 1, 0, 0}, "Reason - a value of the geometry is not a finite number."},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.itype);
    Buf b = Element(c.geom);
    if (c.itype == 1502) b.I(15, 1);
    if (c.itype == 1220) b.I(19, 0);
    int32_t e = Add(c.itype, b);
    int32_t before = Entities();
    EXPECT_EQ(Dispatch(e), 0);
    EXPECT_NE(err.find("Entity not translated - Error accessing ACCESS data.\nMPTR - " +
                       std::to_string(e)),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(Entities(), before);
  }
  /* A text height that is not finite. */
  Buf b = Element({5, 5, 2}, "7", 4, 4);
  b.R(b.w[5], nan);
  int32_t e = Add(1520, b);
  EXPECT_EQ(Dispatch(e), 0);
  EXPECT_NE(err.find("Error accessing ACCESS data.\nMPTR - " + std::to_string(e)), std::string::npos) << err;

  EXPECT_EQ(Dispatch(Out::Line(0, 0, 1, 1)), 0);
  EXPECT_EQ(err, "");
}

/* Lists the store would not take, read as the handlers read them. */
TEST_F(Annot, ListCountsAndOffsetsAreChecked)
{
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, 0);
  std::vector<double> values;
  const int32_t geom = 14;
  for (int32_t count : {1000000, -1, (ZV_MAX_ELEMENT_WORDS - geom) / 4 + 1}) {
    data[geom] = count;
    EXPECT_EQ(txlo__ReadArrowPairs(data.data(), geom, &values), TXLO_ST_ACCESS) << count;
    EXPECT_TRUE(values.empty());
  }
  data[geom] = 2;
  EXPECT_EQ(txlo__ReadArrowPairs(data.data(), geom, &values), 0);
  EXPECT_EQ(values.size(), 8u);

  std::vector<int32_t> members;
  struct {
    int32_t part, count, first;
    MSG_ID status;
    size_t members;
  } lists[] = {
      {0, 0, 0, 0, 0},                                    /* no list */
      {20, 2, 30, 0, 2},
      {20, 0, 0, 0, 0},
      {20, -1, 30, TXLO_ST_ACCESS, 0},
      {20, 1000000, 30, TXLO_ST_ACCESS, 0},
      {20, 5, ZV_MAX_ELEMENT_WORDS - 3, TXLO_ST_ACCESS, 0},  /* pointers past the end */
      {20, 1, 0, TXLO_ST_ACCESS, 0},
      {ZV_MAX_ELEMENT_WORDS, 1, 30, TXLO_ST_ACCESS, 0},       /* part past the end */
  };
  for (auto &l : lists) {
    std::fill(data.begin(), data.end(), 0);
    data[5] = l.part;
    if (l.part > 1 && l.part < ZV_MAX_ELEMENT_WORDS) {
      data[l.part - 1] = l.count;
      data[l.part] = l.first;
    }
    EXPECT_EQ(txlo__ReadMemberList(data.data(), &members), l.status) << l.count << " " << l.first;
    EXPECT_EQ(members.size(), l.members);
  }
}

}  // namespace

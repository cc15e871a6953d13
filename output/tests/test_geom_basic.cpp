/*
** test_geom_basic.cpp -- the point, line, multiline, circle, rectangle
** and dot handlers: element in the store -> records in the drawing
** database, field by field.
*/
#include <cmath>
#include <numbers>

#include "test_geom_fixture.h"

namespace {

/* Element with an attribute block at word 3 and geometry at word 11. */
Buf Element(int32_t style, int32_t pen, float width, std::initializer_list<float> geom)
{
  // The attribute block fills words 3 to 10, so the geometry follows it without a gap. Word 1
  // gives the start of the one and word 2 the start of the other.
  Buf b;
  b.Attr(3, style, pen, "SLD ", "NP  ", width);
  b.I(2, 11);
  long i = 11;
  for (float g : geom) b.R(i++, g);
  return b;
}

class GeomBasic : public Geom {};

TEST_F(GeomBasic, PointTakesStyleAndPenZero)
{
  // Style 7 and pen 5 are given on purpose: the record must show neither.
  int32_t e = Add(100, Element(7, 5, 0.0f, {1.5f, -2.0f}));
  ASSERT_EQ(Run(txlo_OutPoint, e), 0);
  ASSERT_EQ(recs.count, 1);
  auto p = Rec<txl_PointRec>(recs.ptrs[0]);
  EXPECT_EQ(Family(recs.ptrs[0]), TXL_FAM_POINT);
  EXPECT_DOUBLE_EQ(p.location[0], 1.5);
  EXPECT_DOUBLE_EQ(p.location[1], -2.0);
  EXPECT_EQ(p.location[2], 0.0);
  EXPECT_EQ(p.xangle, 0.0);
  char ltype[TXLO_LAYER_LEN];
  int32_t colour = 0;
  // The expected values come from the policy routines with style 0 and pen 0, so this test holds
  // even if the mapping tables change.
  txlo_EntityLineType(0, ltype);
  txlo_EntityColor(0, &colour);
  EXPECT_STREQ(p.p.eh.ltype, ltype);
  EXPECT_EQ(p.p.eh.colour, colour);
  EXPECT_STREQ(p.p.eh.layer, "V1");
}

/* One row per line case: what the drawing database holds afterwards. */
struct LineCase {
  const char *what;
  int32_t style;
  float width;
  int32_t widelines;
  int family;           /* of the one record handed back */
  int32_t entities;     /* records in the drawing database */
};

TEST_F(GeomBasic, LineCases)
{
  // The entities column is compared for LINE rows only. Polyline rows count one header and their
  // vertices instead, which makes 1 + 2 = 3 for the wide line; a break line has no fixed number,
  // hence -1.
  const LineCase cases[] = {
    {"plain line", 0, 0.0f, 1, TXL_FAM_LINE, 1},
    {"width, widelines NO", 0, 0.5f, 0, TXL_FAM_LINE, 1},
    {"width, widelines YES", 0, 0.5f, 1, TXL_FAM_POLYLINE, 3},
    {"break-line style", 40, 0.0f, 0, TXL_FAM_POLYLINE, -1},
    {"break-line style with width", 40, 0.5f, 1, TXL_FAM_POLYLINE, -1},
  };
  for (const LineCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Records of earlier rows stay in the database, so each row counts the difference.
    int32_t before = Entities();
    txl_Options.widelines = c.widelines;
    int32_t e = Add(200, Element(c.style, 1, c.width, {0.0f, 0.0f, 30.0f, 40.0f}));
    ASSERT_EQ(Run(txlo_OutLine, e), 0);
    ASSERT_EQ(recs.count, 1);
    EXPECT_EQ(Family(recs.ptrs[0]), c.family);
    if (c.family == TXL_FAM_LINE) {
      auto l = Rec<txl_LineRec>(recs.ptrs[0]);
      EXPECT_DOUBLE_EQ(l.start[0], 0.0);
      EXPECT_DOUBLE_EQ(l.end[0], 30.0);
      EXPECT_DOUBLE_EQ(l.end[1], 40.0);
      EXPECT_EQ(Entities() - before, c.entities);
      continue;
    }
    auto v = Vertices(recs.ptrs[0]);
    /* The LINE the polyline was made from is not left in the database. */
    EXPECT_EQ(Entities() - before, 1 + (int32_t)v.size());
    // Style 40 decides the shape before the width does: a break line with a width is still a
    // zig-zag, not a wide two-point line.
    if (c.style != 40) {
      ASSERT_EQ(v.size(), 2u);
      EXPECT_DOUBLE_EQ(v[0].start_width, 0.5);
      EXPECT_DOUBLE_EQ(v[1].location[1], 40.0);
      EXPECT_DOUBLE_EQ(Rec<txl_PolylineRec>(recs.ptrs[0]).start_width, 0.5);
    } else {
      // The number of zig-zag points is left open, but the chain must begin and end exactly on the
      // ends of the line.
      ASSERT_GT(v.size(), 2u);
      EXPECT_DOUBLE_EQ(v.front().location[0], 0.0);
      EXPECT_DOUBLE_EQ(v.back().location[0], 30.0);
      EXPECT_DOUBLE_EQ(v.back().location[1], 40.0);
    }
  }
}

TEST_F(GeomBasic, BreakLineOfLengthOneIsThreeUnits)
{
  txl_LineRec line{};
  txl_InitLineRec(&line);
  line.end[0] = 1.0;
  ASSERT_EQ(txlo_SetHandler(200, nullptr), nullptr);
  // A start value other than 0 shows that the routine sets the status itself.
  MSG_ID st = -99;
  txlo_BreakLinePolyline(&line, &recs, &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(recs.count, 1);
  auto v = Vertices(recs.ptrs[0]);
  // Three units of 3.1438 make 9.4314, so a line of length 1 has u of about 0.10603. The straight
  // part then ends at x = 0.15895, and the first zig-zag point lies at about (0.16583, 0.02064).
  double u = 1.0 / 9.4314;
  /* Phase 0 straight: p0 then p0 + 1.4991 u; then the first zig-zag. */
  ASSERT_GE(v.size(), 4u);
  EXPECT_NEAR(v[1].location[0], 1.4991 * u, 1e-12);
  EXPECT_NEAR(v[2].location[0], 1.4991 * u + 0.2595 * u * 0.25, 1e-12);
  EXPECT_NEAR(v[2].location[1], 0.2595 * u * 0.75, 1e-12);
  EXPECT_DOUBLE_EQ(v.back().location[0], 1.0);
  // Without a width the vertices carry -1.0, not 0.
  for (const auto &x : v) EXPECT_EQ(x.start_width, -1.0);
}

TEST_F(GeomBasic, LongBreakLineIsClampedTo101Units)
{
  txl_LineRec line{};
  txl_InitLineRec(&line);
  line.end[0] = 1000.0;
  MSG_ID st = -99;
  txlo_BreakLinePolyline(&line, &recs, &st);
  ASSERT_EQ(st, 0);
  // A long chain may be handed back as several records, so the end point is looked for in the last
  // one.
  ASSERT_GE(recs.count, 1);
  auto v = Vertices(recs.ptrs[0]);
  // With the count held at 101 the units stretch to fill the line: u is 1000 / 317.5238, about
  // 3.149, and the first straight part ends near 4.721.
  double u = 1000.0 / (101 * 3.1438);
  EXPECT_NEAR(v[1].location[0], 1.4991 * u, 1e-9);
  EXPECT_DOUBLE_EQ(Vertices(recs.ptrs[recs.count - 1]).back().location[0], 1000.0);
}

// One circle element by its angles in degrees, and whether it must come out as a CIRCLE or an ARC.
struct CircleCase {
  const char *what;
  double start_deg, end_deg;
  int family;
};

TEST_F(GeomBasic, CircleOrArc)
{
  // A sweep counts as full within a small tolerance: 0.00005 to 359.99995 is 0.0001 degrees short
  // and still a circle. 90 to 450 is full as well, though it does not start at 0.
  const CircleCase cases[] = {
    {"0 to 360", 0.0, 360.0, TXL_FAM_CIRCLE},
    {"90 to 450", 90.0, 450.0, TXL_FAM_CIRCLE},
    {"0.00005 to 359.99995", 0.00005, 359.99995, TXL_FAM_CIRCLE},
    {"0 to 90", 0.0, 90.0, TXL_FAM_ARC},
    {"300 to 30", 300.0, 30.0, TXL_FAM_ARC},
  };
  for (const CircleCase &c : cases) {
    SCOPED_TRACE(c.what);
    // The element holds its angles as radians in single precision and the record holds degrees,
    // which is why the angles are compared to 1e-4 only.
    float s = (float)(c.start_deg * kPi / 180.0), t = (float)(c.end_deg * kPi / 180.0);
    int32_t e = Add(300, Element(0, 2, 0.0f, {5.0f, 6.0f, 2.0f, s, t, 0, 0, 0, 0}));
    ASSERT_EQ(Run(txlo_OutCircle, e), 0);
    ASSERT_EQ(recs.count, 1);
    EXPECT_EQ(Family(recs.ptrs[0]), c.family);
    // Arcs are read as a circle record too, so centre and radius must lie at the same place in
    // both records.
    auto ci = Rec<txl_CircleRec>(recs.ptrs[0]);
    EXPECT_DOUBLE_EQ(ci.centre[0], 5.0);
    EXPECT_DOUBLE_EQ(ci.radius, 2.0);
    if (c.family == TXL_FAM_ARC) {
      auto a = Rec<txl_ArcRec>(recs.ptrs[0]);
      EXPECT_NEAR(a.start_angle, c.start_deg, 1e-4);
      // An arc across 0 keeps its angles as given: 300 to 30 ends at 30, not at 390.
      EXPECT_NEAR(a.end_angle, c.end_deg, 1e-4);
    }
  }
}

TEST_F(GeomBasic, WideArcsAndCircle)
{
  txl_Options.widelines = 1;
  // A bulge is the tangent of a quarter of the sweep. 0 to 90 gives tan(22.5), about 0.414; 270 to
  // 45 sweeps 135 degrees and gives tan(33.75), about 0.668. A full circle is two halves of 180
  // degrees with bulge 1, so it needs a third vertex to come back to the first.
  struct {
    const char *what;
    double s, t;
    size_t vertices;
    double bulge;
    double x0, y0, x1, y1;
  } cases[] = {
    {"0 to 90", 0.0, 90.0, 2, std::tan(kPi / 8), 12.0, 10.0, 10.0, 12.0},
    {"270 to 45, across 0", 270.0, 45.0, 2, std::tan(135.0 * kPi / 180.0 / 4), 10.0, 8.0,
     10.0 + std::sqrt(2.0), 10.0 + std::sqrt(2.0)},
    {"full circle", 0.0, 360.0, 3, 1.0, 12.0, 10.0, 8.0, 10.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t before = Entities();
    float s = (float)(c.s * kPi / 180.0), t = (float)(c.t * kPi / 180.0);
    int32_t e = Add(300, Element(0, 2, 0.5f, {10.0f, 10.0f, 2.0f, s, t, 0, 0, 0, 0}));
    ASSERT_EQ(Run(txlo_OutCircle, e), 0);
    ASSERT_EQ(recs.count, 1);
    ASSERT_EQ(Family(recs.ptrs[0]), TXL_FAM_POLYLINE);
    auto v = Vertices(recs.ptrs[0]);
    ASSERT_EQ(v.size(), c.vertices);
    // Only the polyline and its vertices are added; no arc or circle stays beside them.
    EXPECT_EQ(Entities() - before, 1 + (int32_t)v.size());
    for (const auto &x : v) {
      EXPECT_NEAR(x.bulge, c.bulge, 1e-6);
      EXPECT_DOUBLE_EQ(x.start_width, 0.5);
    }
    // The end points are worked out from single-precision angles, so they cannot match exactly.
    EXPECT_NEAR(v[0].location[0], c.x0, 1e-5);
    EXPECT_NEAR(v[0].location[1], c.y0, 1e-5);
    EXPECT_NEAR(v[1].location[0], c.x1, 1e-5);
    EXPECT_NEAR(v[1].location[1], c.y1, 1e-5);
    if (c.vertices == 3) {
      EXPECT_DOUBLE_EQ(v[2].location[0], v[0].location[0]);
    }
  }
}

/* Rectangle and dot: pen in the third word of part 1. */
Buf Shape(int32_t pen, std::initializer_list<float> geom, int32_t fill, long fill_word)
{
  Buf b;
  b.I(1, 3);
  b.I(3, 0);
  b.I(4, 1);
  b.I(5, pen);
  b.I(2, 11);
  long i = 11;
  for (float g : geom) b.R(i++, g);
  // fill_word counts from the first geometry word: 5 puts the fill mark of a rectangle in word 16,
  // 3 that of a dot in word 14, right after its radius. It is written last and must lie beyond the
  // geometry values.
  b.I(11 + fill_word, fill);
  return b;
}

TEST_F(GeomBasic, Rectangles)
{
  int32_t open = Add(1210, Shape(3, {10.0f, 20.0f, 4.0f, 2.0f}, 0, 5));
  ASSERT_EQ(Run(txlo_OutRectangle, open), 0);
  ASSERT_EQ(recs.count, 1);
  auto pl = Rec<txl_PolylineRec>(recs.ptrs[0]);
  EXPECT_EQ(pl.closed, 1);
  EXPECT_EQ(pl.vertices_follow, 1);
  auto v = Vertices(recs.ptrs[0]);
  // The geometry is centre, width and height: (10, 20) with 4 by 2 spans x from 8 to 12 and y from
  // 19 to 21. The first corner comes again as a fifth vertex although the closed flag is set,
  // unlike a closed multiline.
  const double want[5][2] = {{8, 19}, {12, 19}, {12, 21}, {8, 21}, {8, 19}};
  ASSERT_EQ(v.size(), 5u);
  for (int i = 0; i < 5; i++) {
    EXPECT_DOUBLE_EQ(v[i].location[0], want[i][0]);
    EXPECT_DOUBLE_EQ(v[i].location[1], want[i][1]);
    EXPECT_EQ(v[i].start_width, -1.0);
    EXPECT_STREQ(v[i].p.eh.layer, pl.p.eh.layer);
  }
  int32_t colour = 0;
  txlo_EntityColor(3, &colour);
  EXPECT_EQ(pl.p.eh.colour, colour);

  int32_t filled = Add(1210, Shape(3, {10.0f, 20.0f, 4.0f, 2.0f}, 1, 5));
  ASSERT_EQ(Run(txlo_OutRectangle, filled), 0);
  ASSERT_EQ(recs.count, 1);
  EXPECT_EQ(Family(recs.ptrs[0]), TXL_FAM_SOLID);
  auto s = Rec<txl_SolidRec>(recs.ptrs[0]);
  /* Third corner upper-left, fourth upper-right. */
  const double corner[4][2] = {{8, 19}, {12, 19}, {8, 21}, {12, 21}};
  for (int i = 0; i < 4; i++) {
    EXPECT_DOUBLE_EQ(s.corner[i][0], corner[i][0]);
    EXPECT_DOUBLE_EQ(s.corner[i][1], corner[i][1]);
  }

  int32_t before = Entities();
  // A fill mark other than 0 or 1 is passed over: the status is 0, but no record is made.
  int32_t odd = Add(1210, Shape(3, {10.0f, 20.0f, 4.0f, 2.0f}, 2, 5));
  EXPECT_EQ(Run(txlo_OutRectangle, odd), 0);
  EXPECT_EQ(recs.count, 0);
  EXPECT_EQ(Entities(), before);
}

TEST_F(GeomBasic, Dots)
{
  int32_t open = Add(1200, Shape(4, {3.0f, 4.0f, 2.0f}, 0, 3));
  ASSERT_EQ(Run(txlo_OutDot, open), 0);
  ASSERT_EQ(recs.count, 1);
  EXPECT_EQ(Family(recs.ptrs[0]), TXL_FAM_CIRCLE);
  EXPECT_DOUBLE_EQ(Rec<txl_CircleRec>(recs.ptrs[0]).radius, 2.0);

  int32_t filled = Add(1200, Shape(4, {3.0f, 4.0f, 2.0f}, 1, 3));
  ASSERT_EQ(Run(txlo_OutDot, filled), 0);
  ASSERT_EQ(recs.count, 1);
  auto pl = Rec<txl_PolylineRec>(recs.ptrs[0]);
  EXPECT_EQ(pl.closed, 1);
  // The filled dot is a ring drawn so wide that it closes over its middle. For radius 2 the path
  // runs at radius 1, from x = 4 to x = 2 around the centre 3, and a width of 2 covers everything
  // from the centre to the edge.
  EXPECT_DOUBLE_EQ(pl.start_width, 2.0);
  EXPECT_DOUBLE_EQ(pl.end_width, 2.0);
  auto v = Vertices(recs.ptrs[0]);
  ASSERT_EQ(v.size(), 3u);
  const double xs[3] = {4.0, 2.0, 4.0};
  for (int i = 0; i < 3; i++) {
    EXPECT_DOUBLE_EQ(v[i].location[0], xs[i]);
    EXPECT_DOUBLE_EQ(v[i].location[1], 4.0);
    EXPECT_EQ(v[i].bulge, 1.0);
  }

  int32_t odd = Add(1200, Shape(4, {3.0f, 4.0f, 2.0f}, 7, 3));
  EXPECT_EQ(Run(txlo_OutDot, odd), 0);
  EXPECT_EQ(recs.count, 0);
}

Buf Multi(std::initializer_list<float> xy, float width = 0.0f)
{
  Buf b;
  b.Attr(3, 0, 1, "SLD ", "NP  ", width);
  b.I(2, 11);
  // Word 11 is the number of points, half the values given. Word 12, the fill mark, stays 0 and
  // the pairs start in word 13.
  b.I(11, (int32_t)(xy.size() / 2));
  long i = 13;
  for (float g : xy) b.R(i++, g);
  return b;
}

TEST_F(GeomBasic, Multilines)
{
  int32_t before = Entities();
  int32_t e = Add(210, Multi({1.0f, 1.0f}));
  // Taken after Add, so that only messages from the handler would show. A multiline of a single
  // point is dropped without a record and without a message.
  int32_t pending = msg_PendingCount();
  ASSERT_EQ(Run(txlo_OutMultiline, e), 0);
  EXPECT_EQ(recs.count, 0);
  EXPECT_EQ(Entities(), before);
  EXPECT_EQ(msg_PendingCount(), pending);

  /* Ends within the point tolerance, not the same point: an open chain
  ** with every point it has. */
  ASSERT_EQ(Run(txlo_OutMultiline, Add(210, Multi({0, 0, 5, 0, 5, 5, 0.00005f, 0}))), 0);
  ASSERT_EQ(recs.count, 1);
  auto pl = Rec<txl_PolylineRec>(recs.ptrs[0]);
  EXPECT_EQ(pl.closed, 0);
  EXPECT_EQ(pl.vertex_count, 4);

  /* The last point the first: closed by the flag, the first not again. */
  ASSERT_EQ(Run(txlo_OutMultiline, Add(210, Multi({0, 0, 5, 0, 5, 5, 0, 0}))), 0);
  ASSERT_EQ(recs.count, 1);
  pl = Rec<txl_PolylineRec>(recs.ptrs[0]);
  EXPECT_EQ(pl.closed, 1);
  ASSERT_EQ(pl.vertex_count, 3);
  // The last vertex kept is (5, 5), so it is the repeated end point that was left out and not a
  // corner.
  EXPECT_EQ(Vertices(recs.ptrs[0])[2].location[0], 5.0);
  EXPECT_EQ(Vertices(recs.ptrs[0])[2].location[1], 5.0);

  ASSERT_EQ(Run(txlo_OutMultiline, Add(210, Multi({0, 0, 5, 0, 5, 5}))), 0);
  EXPECT_EQ(Rec<txl_PolylineRec>(recs.ptrs[0]).closed, 0);

  txl_Options.widelines = 1;
  // Two points and a width of 0.25: the width must stand in the polyline header as well as in its
  // vertices.
  ASSERT_EQ(Run(txlo_OutMultiline, Add(210, Multi({0, 0, 5, 0}, 0.25f))), 0);
  auto v = Vertices(recs.ptrs[0]);
  EXPECT_DOUBLE_EQ(v[0].start_width, 0.25);
  EXPECT_DOUBLE_EQ(Rec<txl_PolylineRec>(recs.ptrs[0]).start_width, 0.25);
}

/* A multiline marked filled (word k + 1 = 1), a polygon of 3 or 4 corners
** and the first again, is a SOLID with the corners of the SOLID it was
** read from (crosswise: 1, 2, 4, 3); any other marked one is a polyline. */
TEST_F(GeomBasic, FilledMultilinesAreSolids)
{
  struct Case {
    const char *what;
    std::vector<float> xy;
    std::vector<float> corners;   /* empty: a polyline */
  } cases[] = {
      {"arrowhead", {7, 9, 7.106f, 8.851f, 7.148f, 8.894f, 7, 9}, {7, 9, 7.106f, 8.851f, 7.148f, 8.894f, 7.148f, 8.894f}},
      {"quadrilateral", {0, 0, 4, 0, 5, 3, 1, 3, 0, 0}, {0, 0, 4, 0, 1, 3, 5, 3}},
      {"open", {0, 0, 4, 0, 5, 3}, {}},
      {"five corners", {0, 0, 4, 0, 5, 3, 2, 5, 1, 3, 0, 0}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Buf b;
    b.Attr(3, 0, 1, "SLD ", "NP  ", 0.0f);
    b.I(2, 11);
    b.I(11, (int32_t)(c.xy.size() / 2));
    // The fill mark, which Multi leaves at 0; the element is therefore built by hand here.
    b.I(12, 1);
    for (size_t i = 0; i < c.xy.size(); i++) b.R(13 + (long)i, c.xy[i]);
    ASSERT_EQ(Run(txlo_OutMultiline, Add(210, b)), 0);
    ASSERT_EQ(recs.count, 1);
    int family = 0, member = 0;
    ASSERT_EQ(mda_GetPtrType(recs.ptrs[0], &family, &member), 0);
    if (c.corners.empty()) {
      EXPECT_EQ(family, TXL_FAM_POLYLINE);
      continue;
    }
    ASSERT_EQ(family, TXL_FAM_SOLID);
    auto s = Rec<txl_SolidRec>(recs.ptrs[0]);
    // A SOLID has four corners, so the arrowhead repeats its third, (7.148, 8.894). The
    // quadrilateral swaps its last two: (5, 3) and (1, 3) are stored as (1, 3) and (5, 3).
    // Expected and stored values come from the same floats, so they compare exactly.
    for (int i = 0; i < 4; i++) {
      EXPECT_DOUBLE_EQ(s.corner[i][0], c.corners[2 * i]) << i;
      EXPECT_DOUBLE_EQ(s.corner[i][1], c.corners[2 * i + 1]) << i;
    }
  }
}

TEST_F(GeomBasic, UnknownElementIsAnAccessFailure)
{
  // No element has this pointer; the handler must report the access status and hand back no
  // record.
  EXPECT_EQ(Run(txlo_OutLine, 999999), TXLO_ST_ACCESS);
  EXPECT_EQ(recs.count, 0);
}

}  // namespace

namespace {

TEST_F(GeomBasic, RegisteredHandlersAreDispatched)
{
  txlo_RegisterGeomHandlers();
  const int32_t types[] = {100, 110, 120, 200, 210, 300, 1200, 1210};
  // Looks for a handler on each type before dispatching, so a missing registration is named by its
  // type number.
  for (int32_t t : types) EXPECT_NE(txlo_FindRoute(t)->handler, nullptr) << t;
  int32_t before = Entities();
  int32_t space = 1, e = Add(200, Element(0, 1, 0.0f, {0, 0, 1, 1}));
  MSG_ID st = -1;
  txlo_DispatchElement(&space, &e, &st);
  EXPECT_EQ(st, 0);
  // Dispatching must make exactly one record, the same as calling the line handler directly.
  EXPECT_EQ(Entities(), before + 1);
  EXPECT_EQ(OfType(TXL_RT(TXL_FAM_LINE, 0)).size(), 1u);
  // The handlers are taken out again because the routes are global:
  // BreakLineOfLengthOneIsThreeUnits expects a null result when it clears type 200.
  for (int32_t t : types) txlo_SetHandler(t, nullptr);
}

}  // namespace

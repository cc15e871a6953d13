/*
** Hatch lines of an area fill lie inside its polygons, holes excluded,
** and come in batches of at most 50.
*/
#include "store_fixture.h"

#include <cmath>

namespace {

using Poly = std::vector<std::pair<float, float>>;

/* Area fill as the NDF reader lays it out: polygons from word 25 + P. */
Buf Fill(const std::vector<Poly> &polys, float spacing, float scale, float angle,
         float dash = 0, float gap = 0) {
  Buf b;
  b.I(1, 5);
  b.I(2, 23);
  b.I(4, 13);
  b.I(6, 1);
  b.T(13, "ANSI31  ");
  b.R(18, spacing);
  b.R(19, scale);
  b.R(20, angle);
  b.R(21, dash);
  b.R(22, gap);
  b.I(24, (int32_t)polys.size());
  // The index words of the P polygons come first, from word 25, and the polygon blocks follow.
  // With two polygons the indexes are words 25 and 26 and the first block starts at 27.
  long at = 25 + (long)polys.size();
  for (size_t j = 0; j < polys.size(); j++) {
    b.I(25 + (long)j, (int32_t)at);
    long n = (long)polys[j].size();
    // Counts the words that follow in the block: the vertex count and two coordinates for each
    // vertex. A pentagon at 27 stores 11 there and 5 at 28, its vertices fill 29 to 38, and the
    // next block starts at 39.
    b.I(at, (int32_t)(2 * n + 1));
    b.I(at + 1, (int32_t)n);
    for (long i = 0; i < n; i++) {
      b.R(at + 2 + 2 * i, polys[j][(size_t)i].first);
      b.R(at + 3 + 2 * i, polys[j][(size_t)i].second);
    }
    at += 2 * n + 2;
  }
  return b;
}

// Counts the edges crossed by a ray running right from the point; an odd number means inside. A
// point exactly on an edge may come out either way, so callers keep away from the edges.
bool Inside(const Poly &p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    double xi = p[i].first, yi = p[i].second, xj = p[j].first, yj = p[j].second;
    // The first test is true only when the ends of the edge lie on different sides of y. This
    // skips horizontal edges, so yj - yi is not zero in the division, and counts a vertex shared
    // by two edges properly.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

struct Line {
  double x0, y0, x1, y1;
};

// Asks for batch 1, 2 and so on while the status is ZV_ST_MORE and joins the lines. The number of
// lines and of calls must then agree with the totals that the library reports.
std::vector<Line> AllLines(int32_t el, int32_t *kind, double *dash, double *gap,
                           double *scale, int *batches_seen) {
  std::vector<Line> out;
  double s[ZV_FILL_BATCH][2], e[ZV_FILL_BATCH][2];
  int32_t count = 0, total = 0, batches = 0;
  *batches_seen = 0;
  for (int32_t b = 1;; b++) {
    int16_t st = zvacc_AreaFillLines(1, el, b, kind, dash, gap, scale, &count, s, e,
                                     &total, &batches);
    EXPECT_TRUE(st == 0 || st == ZV_ST_MORE) << st;
    EXPECT_LE(count, ZV_FILL_BATCH);
    (*batches_seen)++;
    for (int i = 0; i < count; i++) out.push_back({s[i][0], s[i][1], e[i][0], e[i][1]});
    if (st != ZV_ST_MORE) break;
  }
  EXPECT_EQ((int32_t)out.size(), total);
  // A fill without lines still takes one call, even if it reports no batches.
  EXPECT_EQ(*batches_seen, std::max(1, (int)batches));
  return out;
}

TEST_F(StoreTest, HatchLinesLieInsideThePolygonAndOutsideItsHole) {
  ASSERT_EQ(Create("FILLS"), 0);
  Poly outer = {{0, 0}, {40, 0}, {40, 30}, {20, 45}, {0, 30}};
  Poly hole = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  struct {
    const char *what;
    std::vector<Poly> polys;
    float angle;
  } cases[] = {
      {"pentagon at 45 degrees", {outer}, 0.7853982f},
      {"pentagon with a hole, horizontal", {outer, hole}, 0},
      {"pentagon with a hole, vertical", {outer, hole}, 1.5707964f},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t el = Add(1600, Fill(c.polys, 0.5f, 1, c.angle));
    int32_t kind;
    double dash, gap, scale;
    int batches = 0;
    std::vector<Line> lines = AllLines(el, &kind, &dash, &gap, &scale, &batches);
    EXPECT_EQ(kind, 0);
    // In the vertical case the width of 40 at a spacing of 0.5 gives about 80 lines, and the hole
    // splits some of them, so more than one batch of 50 is needed.
    EXPECT_GT(lines.size(), 60u);
    EXPECT_GT(batches, 1);
    for (const Line &l : lines) {
      // The samples stop short of both ends, which lie on the outline where Inside is not
      // decisive.
      for (double t : {0.01, 0.25, 0.5, 0.75, 0.99}) {
        double x = l.x0 + t * (l.x1 - l.x0), y = l.y0 + t * (l.y1 - l.y0);
        ASSERT_TRUE(Inside(outer, x, y)) << x << "," << y;
        if (c.polys.size() > 1) {
          ASSERT_FALSE(Inside(hole, x, y)) << x << "," << y;
        }
      }
      /* each line runs at the pattern angle */
      double a = std::atan2(l.y1 - l.y0, l.x1 - l.x0);
      // The remainder by pi treats a line drawn from either end alike: a difference of 180 degrees
      // counts as 0.
      double diff = std::remainder(a - c.angle, M_PI);
      EXPECT_NEAR(diff, 0, 1e-6);
    }
  }
}

TEST_F(StoreTest, HatchSpacingScaleAndDashes) {
  ASSERT_EQ(Create("DASHES"), 0);
  Poly sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int32_t el = Add(1600, Fill({sq}, 1, 2, 0, 3, 1));
  int32_t kind;
  double dash, gap, scale;
  int batches;
  std::vector<Line> lines = AllLines(el, &kind, &dash, &gap, &scale, &batches);
  EXPECT_EQ(kind, 1);
  // Dash and gap come back as stored, not multiplied; the scale of 2 is returned beside them.
  EXPECT_EQ(dash, 3);
  EXPECT_EQ(gap, 1);
  EXPECT_EQ(scale, 2);
  /* spacing 1 x scale 2, anchored at the origin: y = 0, 2, ... 8 (10 is
  ** the top edge, where a line would have no length inside) */
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_NEAR(lines[i].y0, 2.0 * (double)i, 1e-9);
    EXPECT_NEAR(std::fabs(lines[i].x1 - lines[i].x0), 10, 1e-6);
  }
  /* a spacing of zero gives no lines; a hopeless one is refused */
  int32_t none = Add(1600, Fill({sq}, 0, 1, 0));
  EXPECT_TRUE(AllLines(none, &kind, &dash, &gap, &scale, &batches).empty());
  // At this spacing the square of height 10 would need about 100 million lines.
  int32_t dense = Add(1600, Fill({sq}, 1e-7f, 1, 0));
  double s[ZV_FILL_BATCH][2], e[ZV_FILL_BATCH][2];
  int32_t count;
  testing::internal::CaptureStderr();
  EXPECT_EQ(zvacc_AreaFillLines(1, dense, 1, &kind, &dash, &gap, &scale, &count, s, e,
                                nullptr, nullptr),
            ZV_ST_REFUSED);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("spacing"), std::string::npos);
}

} // namespace

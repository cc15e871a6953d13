/*
** txli_geom_test.cpp -- small DXF drawings through the input direction:
** each kind of plain geometric entity and each polyline form against the
** elements filed (item type and words), the rejections and the drawing's
** summary counts, and the element steps on their own.
*/
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "txli_fixture.h"

#include "dxf/dxr.h"
#include "dxf/dxw.h"

namespace {

/* "  0\nKIND\n" and the groups, as a DXF writer spells them. */
std::string Ent(const std::string &kind, const std::vector<std::pair<int, std::string>> &groups,
                const std::string &layer = "0")
{
  std::string s = "  0\n" + kind + "\n  8\n" + layer + "\n";
  for (const auto &g : groups) s += std::to_string(g.first) + "\n" + g.second + "\n";
  return s;
}

std::string Vertex(double x, double y, double bulge = 0.0, double sw = -1, double ew = -1,
                   int flags = 0)
{
  std::vector<std::pair<int, std::string>> g = {{10, Num(x)}, {20, Num(y)}, {30, "0.0"}};
  if (bulge != 0.0) g.push_back({42, Num(bulge)});
  if (sw >= 0) g.push_back({40, Num(sw)});
  if (ew >= 0) g.push_back({41, Num(ew)});
  if (flags) g.push_back({70, std::to_string(flags)});
  return Ent("VERTEX", g);
}

std::string Polyline(const std::vector<std::string> &vertices, int flags = 0, double width = -1,
                     const std::string &extra = "", const std::string &layer = "0")
{
  std::vector<std::pair<int, std::string>> g = {{66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                                                {70, std::to_string(flags)}};
  if (width >= 0) {
    g.push_back({40, Num(width)});
    g.push_back({41, Num(width)});
  }
  std::string s = Ent("POLYLINE", g, layer) + extra;
  for (const std::string &v : vertices) s += v;
  return s + "  0\nSEQEND\n  8\n0\n";
}

class TxliGeom : public TxliFiles {
protected:
  std::string out;

  /* The entities in a version-12 drawing with layers "0" and "OFF"
  ** (frozen), translated; the elements of the filed model. */
  std::vector<GeomEl> Translate(const std::string &entities)
  {
    std::ofstream(root / "in.dxf") << TwoLayerDrawing("AC1009", "", entities);
    return TranslateFile();
  }

  /* root/in.dxf translated: the elements of the filed model. */
  std::vector<GeomEl> TranslateFile()
  {
    out = TranslateScratchFile();
    return FiledElements("DRAWING");
  }

  bool Said(const std::string &what) const { return out.find(what) != std::string::npos; }
};

std::vector<std::pair<int, std::string>> Pts(std::initializer_list<std::pair<int, double>> g)
{
  std::vector<std::pair<int, std::string>> v;
  for (const auto &p : g) v.push_back({p.first, Num(p.second)});
  return v;
}

const auto kFlip = std::vector<std::pair<int, std::string>>{{210, "0.0"}, {220, "0.0"},
                                                            {230, "-1.0"}};

std::vector<std::pair<int, std::string>> operator+(std::vector<std::pair<int, std::string>> a,
                                                   const std::vector<std::pair<int, std::string>> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/* Every kind, with and without the (0, 0, -1) flip: the element's item
** type and its geometry words. */
TEST_F(TxliGeom, EachKindBecomesItsElement)
{
  const double d2r = kPi / 180.0;
  struct Case {
    const char *name;
    std::string dxf;
    int32_t itype;
    std::vector<double> geometry;   /* from the geometry word on */
  } cases[] = {
      {"line", Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 100}, {21, 50}})), 200, {0, 0, 100, 50}},
      /* The points of a LINE, 3DLINE, POINT and 3DFACE are world
      ** coordinates: a (0, 0, -1) extrusion leaves them where they are. */
      {"line under (0, 0, -1)", Ent("LINE", Pts({{10, 1}, {20, 2}, {11, 6}, {21, 7}}) + kFlip), 200,
       {1, 2, 6, 7}},
      {"3dline under (0, 0, -1)",
       Ent("3DLINE", Pts({{10, 1}, {20, 2}, {30, 5}, {11, 6}, {21, 7}}) + kFlip), 200, {1, 2, 6, 7}},
      /* An extrusion near (0, 0, -1), but tilted, places the circle
      ** where its plan view draws it: the ellipse the plan shows, of the
      ** centre's place in the plan (its object coordinate system has
      ** the axes (0, -1, 0) and (-0.995, 0, 0.1) of unit length). */
      {"circle tilted a little, (-0.1, 0, -0.995)",
       Ent("CIRCLE", Pts({{10, 5}, {20, 6}, {40, 2}, {210, -0.1}, {220, 0}, {230, -0.995}})), 400,
       {-5.96992537639919, -5, 4, 3.9799502509327933, -kPi / 2, -2 * kPi, 0}},
      {"circle tilted a little, (0.1, 0, -0.995)",
       Ent("CIRCLE", Pts({{10, 5}, {20, 6}, {40, 2}, {210, 0.1}, {220, 0}, {230, -0.995}})), 400,
       {5.96992537639919, 5, 4, 3.9799502509327933, kPi / 2, -2 * kPi, 0}},
      {"trace flipped", Ent("TRACE", Pts({{10, 0}, {20, 0}, {11, 2}, {21, 0}, {12, 0}, {22, 1},
                                          {13, 2}, {23, 1}}) + kFlip),
       540, {5, 0, 1, 4, 0, 1, 0, -2, 0, 0, 0, 0, 1, -2, 1, -2, 0}},
      {"3dface under (0, 0, -1)",
       Ent("3DFACE", Pts({{10, 1}, {20, 0}, {11, 2}, {21, 0}, {12, 2}, {22, 2}, {13, 2}, {23, 2}}) +
                         kFlip),
       540, {4, 0, 1, 3, 0, 1, 0, 1, 0, 2, 0, 2, 2, 1, 0}},
      {"solid flipped", Ent("SOLID", Pts({{10, 2}, {20, 0}, {11, 0}, {21, 0}, {12, 2}, {22, 1},
                                          {13, 0}, {23, 1}}) + kFlip),
       1210, {-1, 0.5, 2, 1}},
      /* Nor those of a RAY or an XLINE, which have no extrusion. */
      {"ray under (0, 0, -1)", Ent("RAY", Pts({{10, 1}, {20, 1}, {11, 0}, {21, 1}}) + kFlip), 200,
       {1, 1, 1, 10001}},
      {"xline along y under (0, 0, -1)",
       Ent("XLINE", Pts({{10, 500}, {20, 7}, {11, 0}, {21, 1}}) + kFlip), 200,
       {500, -10000, 500, 10000}},
      {"xline slanted under (0, 0, -1)",
       Ent("XLINE", Pts({{10, 500}, {20, 7}, {11, 0.6}, {21, 0.8}}) + kFlip), 200,
       {-5500, -7993, 6500, 8007}},
      {"line just apart", Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 0.00011}, {21, 0}})), 200,
       {0, 0, 0.00011, 0}},
      {"3dline", Ent("3DLINE", Pts({{10, 1}, {20, 1}, {30, 5}, {11, 2}, {21, 3}})), 200,
       {1, 1, 2, 3}},
      {"point", Ent("POINT", Pts({{10, 10}, {20, 11}})), 100, {10, 11}},
      {"point under (0, 0, -1)", Ent("POINT", Pts({{10, 3}, {20, 4}}) + kFlip), 100, {3, 4}},
      {"circle", Ent("CIRCLE", Pts({{10, 5}, {20, 6}, {40, 0.0002}})), 300,
       {5, 6, 0.0002, 0, 2 * kPi}},
      {"circle flipped", Ent("CIRCLE", Pts({{10, 5}, {20, 6}, {40, 2}}) + kFlip), 300,
       {-5, 6, 2, 0, 2 * kPi}},
      {"arc across 0", Ent("ARC", Pts({{10, 0}, {20, 0}, {40, 1}, {50, 350}, {51, 10}})), 300,
       {0, 0, 1, -10 * d2r, 10 * d2r}},
      {"arc", Ent("ARC", Pts({{10, 0}, {20, 0}, {40, 1}, {50, 10}, {51, 350}})), 300,
       {0, 0, 1, 10 * d2r, 350 * d2r}},
      {"arc flipped", Ent("ARC", Pts({{10, 5}, {20, 0}, {40, 1}, {50, 0}, {51, 90}}) + kFlip), 300,
       {-5, 0, 1, kPi / 2, kPi}},
      /* A sweep of nearly 360 degrees is an arc, wherever it starts. */
      {"near-full arc from 0", Ent("ARC", Pts({{10, 0}, {20, 0}, {40, 1}, {50, 0}, {51, 359.99999}})),
       300, {0, 0, 1, 0, 359.99999 * d2r}},
      {"near-full arc from 270",
       Ent("ARC", Pts({{10, 0}, {20, 0}, {40, 1}, {50, 270}, {51, 269.99999}})), 300,
       {0, 0, 1, -90 * d2r, 269.99999 * d2r}},
      {"near-full arc ending at 0", Ent("ARC", Pts({{10, 0}, {20, 0}, {40, 1}, {50, 0.001}, {51, 0}})),
       300, {0, 0, 1, 0.001 * d2r, 2 * kPi}},
      /* Angles stated a whole turn apart: the full circle they draw. */
      {"arc 0 to 360", Ent("ARC", Pts({{10, 1}, {20, 2}, {40, 3}, {50, 0}, {51, 360}})), 300,
       {1, 2, 3, 0, 2 * kPi}},
      {"arc 90 to 450", Ent("ARC", Pts({{10, 1}, {20, 2}, {40, 3}, {50, 90}, {51, 450}})), 300,
       {1, 2, 3, 0, 2 * kPi}},
      {"arc -180 to 180", Ent("ARC", Pts({{10, 1}, {20, 2}, {40, 3}, {50, -180}, {51, 180}})), 300,
       {1, 2, 3, 0, 2 * kPi}},
      {"arc 0 to 360 flipped",
       Ent("ARC", Pts({{10, 1}, {20, 2}, {40, 3}, {50, 0}, {51, 360}}) + kFlip), 300,
       {-1, 2, 3, 0, 2 * kPi}},
      {"ellipse", Ent("ELLIPSE", Pts({{10, 10}, {20, 20}, {11, 3}, {21, 4}, {40, 0.5}, {41, 0},
                                      {42, 2 * kPi}})),
       400, {10, 20, 10, 5, atan2(4.0, 3.0), 0, 2 * kPi}},
      /* An ELLIPSE's centre and major axis are world ones: the extrusion
      ** (0, 0, -1) turns only the sense of its parameter. */
      {"ellipse under (0, 0, -1)",
       Ent("ELLIPSE", Pts({{10, 10}, {20, 20}, {11, 3}, {21, 4}, {40, 0.5}, {41, 0.5}, {42, 1.0}}) +
                          kFlip),
       400, {10, 20, 10, 5, atan2(4.0, 3.0), -1.0, -0.5}},
      {"ray", Ent("RAY", Pts({{10, 1}, {20, 1}, {11, 1}, {21, 0}})), 200, {1, 1, 10001, 1}},
      {"xline along x", Ent("XLINE", Pts({{10, 500}, {20, 7}, {11, 1}, {21, 0}})), 200,
       {-10000, 7, 10000, 7}},
      {"xline slanted", Ent("XLINE", Pts({{10, 500}, {20, 7}, {11, 0.6}, {21, 0.8}})), 200,
       {-5500, -7993, 6500, 8007}},
      {"trace", Ent("TRACE", Pts({{10, 0}, {20, 0}, {11, 2}, {21, 0}, {12, 0}, {22, 1},
                                  {13, 2}, {23, 1}})),
       540, {5, 0, 1, 4, 0, 1, 0, 2, 0, 0, 0, 0, 1, 2, 1, 2, 0}},
      {"solid rectangle", Ent("SOLID", Pts({{10, 0}, {20, 0}, {11, 2}, {21, 0}, {12, 0}, {22, 1},
                                            {13, 2}, {23, 1}})),
       1210, {1, 0.5, 2, 1}},
      {"solid almost a rectangle",
       Ent("SOLID", Pts({{10, 0}, {20, 0}, {11, 2}, {21, 0}, {12, 0}, {22, 1}, {13, 2},
                         {23, 1.0001}})),
       540, {5, 0, 1, 4, 0, 1, 0, 2, 0, 0, 0, 0, 1, 2, 1.0001, 2, 0}},
      {"solid of three corners",
       Ent("SOLID", Pts({{10, 0}, {20, 0}, {11, 2}, {21, 0}, {12, 0}, {22, 3}, {13, 0},
                         {23, 3}})),
       540, {4, 0, 1, 3, 0, 1, 0, 2, 0, 0, 0, 0, 3, 2, 0}},
      {"solid triangle", Ent("SOLID", Pts({{10, 0}, {20, 0}, {11, 4}, {21, 0}, {12, 2},
                                           {22, 2 * std::sqrt(3.0)}, {13, 2},
                                           {23, 2 * std::sqrt(3.0)}})),
       1220, {0, 0, 4, 0}},
      {"solid triangle across 0 degrees",
       Ent("SOLID", Pts({{10, 0}, {20, 0}, {11, 2 * std::sqrt(3.0)}, {21, -2},
                         {12, 2 * std::sqrt(3.0)}, {22, 2}, {13, 2 * std::sqrt(3.0)}, {23, 2}})),
       1220, {0, 0, 4, -kPi / 6}},
      /* As the output writes one: vertex (10, 5), side 3 at 25 degrees,
      ** corners rounded to six decimals (sides equal only within them). */
      {"solid triangle with rounded corners",
       Ent("SOLID", Pts({{10, 10}, {20, 5}, {11, 12.718923}, {21, 6.267855}, {12, 10.261467},
                         {22, 7.988584}, {13, 10.261467}, {23, 7.988584}})),
       1220, {10, 5, 3, 25 * kPi / 180}},
      {"3dface corners 3 and 4 equal",
       Ent("3DFACE", Pts({{10, 0}, {20, 0}, {11, 2}, {21, 0}, {12, 2}, {22, 2}, {13, 2},
                          {23, 2}})),
       540, {4, 0, 1, 3, 0, 1, 0, 0, 0, 2, 0, 2, 2, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GeomEl> els = Translate(c.dxf);
    ASSERT_EQ(els.size(), 1u) << out;
    EXPECT_EQ(els[0].itype, c.itype);
    for (size_t k = 0; k < c.geometry.size(); k++)
      EXPECT_NEAR(els[0].G((int)k), c.geometry[k], 1e-5 * std::max(1.0, fabs(c.geometry[k])))
          << "geometry word " << k;
  }
}

/* The fill words of the recognised solids and the attribute words. */
TEST_F(TxliGeom, FilledSolidsAndAttributeWords)
{
  std::vector<GeomEl> els = Translate(
      Ent("SOLID", Pts({{62, 1}, {10, 0}, {20, 0}, {11, 2}, {21, 0}, {12, 0}, {22, 1}, {13, 2},
                        {23, 1}})) +
      Ent("LINE", std::vector<std::pair<int, std::string>>{{6, "ZVLT_DSH3"}} +
                      Pts({{62, 1}, {10, 0}, {20, 0}, {11, 1}, {21, 0}})));
  ASSERT_EQ(els.size(), 2u) << out;
  /* Rectangle: centre, width, height, 0, fill 1. */
  EXPECT_EQ(els[0].I(1), 6);
  EXPECT_EQ(els[0].I(2), 14);
  EXPECT_EQ(els[0].I(18), 0);
  EXPECT_EQ(els[0].I(19), 1);
  EXPECT_EQ(els[0].I(8), txli_ColourMap[1]);
  /* The line: code of the named line type, style "SLD ". */
  EXPECT_EQ(els[1].I(6), 103);
  EXPECT_EQ(els[1].w[8], "\"SLD \"");
}

/* Rejections: each reported, and each kind and reason told once at the
** drawing's end with the drawing file, the count and the line of the
** first (so that what a damaged record became is never lost unsaid). */
TEST_F(TxliGeom, DegenerateEntitiesAreRejectedAndCounted)
{
  std::vector<GeomEl> els = Translate(
      Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 0.0001}, {21, 0}})) +
      Ent("LINE", Pts({{10, 0}, {20, 0}, {30, 0}, {11, 0.00005}, {21, 0}, {31, 5}})) +
      Ent("RAY", Pts({{10, 1}, {20, 1}, {11, 0}, {21, 0}, {31, 1}})) +
      Ent("XLINE", Pts({{10, 1}, {20, 1}, {11, 0.00001}, {21, 0}})) +
      Ent("CIRCLE", Pts({{10, 1}, {20, 1}, {40, 0.0001}})) +
      Ent("ARC", Pts({{10, 1}, {20, 1}, {40, 0}, {50, 0}, {51, 90}})) +
      Ent("ARC", Pts({{10, 1}, {20, 1}, {40, 1}, {50, 45}, {51, 45.005}})) +
      Ent("ARC", Pts({{10, 1}, {20, 1}, {40, 1}, {50, 359.999}, {51, 0.005}})) +
      Ent("ARC", Pts({{10, 1}, {20, 1}, {40, 1}, {50, 0}, {51, 0}})) +
      Ent("ARC", Pts({{10, 1}, {20, 1}, {40, 1}, {50, 360}, {51, 360.005}})) +
      Ent("SOLID", Pts({{10, 1}, {20, 1}, {11, 1}, {21, 1}, {12, 1}, {22, 1}, {13, 1}, {23, 1}})) +
      Ent("LINE", Pts({{10, 1e300}, {20, 0}, {11, 1}, {21, 0}})) +
      Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 1}, {21, 1}})));
  ASSERT_EQ(els.size(), 1u) << out;
  std::string flat = out;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  const std::string file = (root / "in.dxf").string();
  const std::pair<const char *, const char *> told[] = {
      {"2 Line", "their end points coincide"},
      {"1 Ray", "their directions have no length"},
      {"1 Xline", "their directions have no length"},
      {"1 Circle", "their radii are 0"},
      {"1 Arc", "their radii are 0"},
      {"4 Arc", "their start and end angles are equal"},
      {"1 Solid", "their corners coincide"},
      {"1 Line", "a value does not fit a single-precision real"},
  };
  for (const auto &[kind, why] : told)
    EXPECT_NE(flat.find(std::string(" ") + kind + " entities of the drawing file " + file +
                        " were not translated -- " + why + " (the first: line "),
              std::string::npos)
        << kind << " " << why << "\n" << out;
  EXPECT_TRUE(Said("Arc entity not translated -- the start and end angle are equivalent.")) << out;
  EXPECT_TRUE(Said("Solid entity not translated -- all four points are coincident.")) << out;
  EXPECT_TRUE(Said("does not fit a single-precision real")) << out;
}

/* A CIRCLE or ARC of negative radius is refused: a warning naming the
** drawing file, the entity's handle and the radius, and the count among
** the drawing's changes; angles of many turns are reduced to one, as any
** angle is, so the ARC of 1e20 degrees is the one of its reduced angles. */
TEST_F(TxliGeom, NegativeRadiiRefusedAndManyTurnsReduced)
{
  const double turn = std::fmod(1e20, 360.0);
  std::vector<GeomEl> els = Translate(
      Ent("CIRCLE", std::vector<std::pair<int, std::string>>{{5, "2A"}} +
                        Pts({{10, 1}, {20, 1}, {40, -2.5}})) +
      Ent("ARC", std::vector<std::pair<int, std::string>>{{5, "2B"}} +
                     Pts({{10, 1}, {20, 1}, {40, -0.75}, {50, 0}, {51, 90}})) +
      Ent("ARC", Pts({{10, 4}, {20, 4}, {40, 2}, {50, 1e20}, {51, -1e20}})) +
      Ent("ARC", Pts({{10, 4}, {20, 4}, {40, 2}, {50, turn}, {51, -turn}})) +
      Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 1}, {21, 1}})));
  ASSERT_EQ(els.size(), 3u) << out;
  EXPECT_EQ(els[0].itype, 300);
  EXPECT_EQ(els[0].w, els[1].w);
  EXPECT_LE(std::fabs(els[0].G(3)), (float)kPi);
  EXPECT_EQ(els[2].itype, 200);
  EXPECT_TRUE(Said("Circle entity not translated -- its radius -2.5 is negative (drawing file ")) << out;
  EXPECT_TRUE(Said("Arc entity not translated -- its radius -0.75 is negative (drawing file ")) << out;
  EXPECT_TRUE(Said("in.dxf). Handle - 2A")) << out;
  EXPECT_TRUE(Said("in.dxf). Handle - 2B")) << out;
  EXPECT_TRUE(Said("2 CIRCLE or ARC entities with a negative radius were left out")) << out;
}

/* Untrusted drawings: an unknown kind between two lines, an entity on a
** layer no LAYER entry names, polylines of 0 and 1 vertices, one on a
** frozen layer under "NO". */
TEST_F(TxliGeom, UntrustedDrawingsGiveReportedSkips)
{
  SetOption(txl_Options.frozenlayers, "NO");
  std::vector<GeomEl> els = Translate(
      Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 1}, {21, 0}})) +
      Ent("WIDGET", Pts({{10, 0}, {20, 0}})) +
      Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 2}, {21, 0}}), "NOWHERE") +
      Polyline({}) + Polyline({Vertex(1, 1)}, 0, -1, "  5\n2F\n") +
      Polyline({Vertex(1e300, 0), Vertex(1, 1)}) +
      Polyline({Vertex(0, 0, 0.5), Vertex(1e300, 1)}) +
      Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 3}, {21, 0}}), "OFF"));
  ASSERT_EQ(els.size(), 2u) << out;
  EXPECT_NEAR(els[0].G(2), 1.0, 1e-6);
  EXPECT_NEAR(els[1].G(2), 2.0, 1e-6);
  // A polyline without its vertices is named by its drawing file, its line
  // and its handle.
  EXPECT_TRUE(SaidWhateverTheBreaks(
      out, "Polyline entity not translated -- the polyline has fewer than two vertices (drawing file "))
      << out;
  EXPECT_TRUE(SaidWhateverTheBreaks(out, "in.dxf, the POLYLINE at line ")) << out;
  EXPECT_TRUE(SaidWhateverTheBreaks(out, "Handle - 2F")) << out;
  EXPECT_TRUE(Said("Polyline entity not translated -- the value 1e+300 does not fit")) << out;
  EXPECT_TRUE(Said("Arc entity not translated --")) << out;
}

/* A POLYLINE that draws nothing (its vertices on one point, or none that
** its curve passes through) is told with the drawing file, its line and
** its handle, and counted in the drawing's summary, as one of a single
** vertex is. */
TEST_F(TxliGeom, PolylinesThatDrawNothingAreToldAndCounted)
{
  const std::string coincide = "the polyline's vertices coincide";
  const std::string framed =
      "the polyline has fewer than two vertices that are not frame control points";
  struct Case {
    const char *name;
    std::string dxf;
    std::string why, counted;
  } cases[] = {
      {"open, two vertices", Polyline({Vertex(1, 2), Vertex(1, 2)}, 0, -1, "  5\n3A\n"), coincide,
       "their vertices coincide"},
      {"open, three vertices", Polyline({Vertex(1, 2), Vertex(1, 2), Vertex(1.00001, 2)}, 0, -1,
                                        "  5\n3A\n"),
       coincide, "their vertices coincide"},
      {"closed, two vertices", Polyline({Vertex(1, 2), Vertex(1, 2)}, 1, -1, "  5\n3A\n"), coincide,
       "their vertices coincide"},
      {"closed, three vertices",
       Polyline({Vertex(1, 2), Vertex(1, 2), Vertex(1, 2)}, 1, -1, "  5\n3A\n"), coincide,
       "their vertices coincide"},
      {"3-D, two vertices",
       Polyline({Vertex(1, 2, 0, -1, -1, 32), Vertex(1, 2, 0, -1, -1, 32)}, 8, -1, "  5\n3A\n"),
       coincide, "their vertices coincide"},
      {"with a bulge: as segments", Polyline({Vertex(1, 2, 0.5), Vertex(1, 2)}, 0, -1, "  5\n3A\n"),
       coincide, "their vertices coincide"},
      {"spline-fit, frame control points only",
       Polyline({Vertex(0, 0, 0, -1, -1, 16), Vertex(5, 0, 0, -1, -1, 16),
                 Vertex(5, 5, 0, -1, -1, 16)},
                4, -1, "  5\n3A\n"),
       framed, "they have fewer than two vertices that are not frame control points"},
  };
  const std::string file = (root / "in.dxf").string();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GeomEl> els =
        Translate(c.dxf + Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 1}, {21, 1}})));
    ASSERT_EQ(els.size(), 1u) << out;
    EXPECT_EQ(els[0].itype, 200);
    EXPECT_TRUE(SaidWhateverTheBreaks(out, "Polyline entity not translated -- " + c.why +
                                               " (drawing file " + file + ", the POLYLINE at line "))
        << out;
    EXPECT_TRUE(SaidWhateverTheBreaks(out, "Handle - 3A")) << out;
    EXPECT_TRUE(SaidWhateverTheBreaks(out, "1 Polyline entities of the drawing file " + file +
                                               " were not translated -- " + c.counted +
                                               " (the first: handle 3A)"))
        << out;
  }
}

/* Polylines: dot, multilines of at most 200 points, segments, closing,
** mesh refusal. */
TEST_F(TxliGeom, PolylineForms)
{
  /* The dot as the output direction writes a filled one: two half
  ** circles r apart, r wide. */
  std::vector<GeomEl> els = Translate(
      Polyline({Vertex(5.5, 95, 1), Vertex(4.5, 95, 1), Vertex(5.5, 95, 1)}, 1, 1.0));
  ASSERT_EQ(els.size(), 1u) << out;
  EXPECT_EQ(els[0].itype, 1200);
  EXPECT_NEAR(els[0].G(0), 5.0, 1e-6);
  EXPECT_NEAR(els[0].G(1), 95.0, 1e-6);
  EXPECT_NEAR(els[0].G(2), 1.0, 1e-6);
  EXPECT_EQ(els[0].I(els[0].I(2) + 3), 1);
  /* Without width: a circle's dot of radius dx / 2. */
  els = Translate(Polyline({Vertex(6, 0, -1), Vertex(2, 0, -1), Vertex(6, 0, -1)}));
  ASSERT_EQ(els.size(), 1u) << out;
  EXPECT_EQ(els[0].itype, 1200);
  EXPECT_NEAR(els[0].G(2), 2.0, 1e-6);
  EXPECT_EQ(els[0].I(els[0].I(2) + 3), 0);

  /* 450 straight vertices: 200, 200 and 52 points, each later one from
  ** the last point of the one before. */
  std::vector<std::string> vs;
  for (int i = 0; i < 450; i++) vs.push_back(Vertex(i, i % 2));
  els = Translate(Polyline(vs));
  ASSERT_EQ(els.size(), 3u) << out;
  const int counts[3] = {200, 200, 52};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(els[k].itype, 210);
    EXPECT_EQ(els[k].G(0), counts[k]);
    EXPECT_EQ(els[k].I(els[k].I(2) + 1), 0);
  }
  EXPECT_NEAR(els[1].G(2), 199.0, 1e-6);

  /* Three vertices: one multiline; with polyline YES two lines. */
  const std::vector<std::string> three = {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)};
  els = Translate(Polyline(three));
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].itype, 210);
  SetOption(txl_Options.polyline, "YES");
  els = Translate(Polyline(three));
  ASSERT_EQ(els.size(), 2u);
  EXPECT_EQ(els[0].itype, 200);
  EXPECT_EQ(els[1].itype, 200);
  SetOption(txl_Options.polyline, "NO");

  /* A bulge of 1 from (0, 0) to (2, 0): the half circle below the chord,
  ** counter-clockwise from the first point; -1 the one above. */
  for (double b : {1.0, -1.0}) {
    els = Translate(Polyline({Vertex(0, 0, b), Vertex(2, 0)}));
    ASSERT_EQ(els.size(), 1u) << out;
    EXPECT_EQ(els[0].itype, 300);
    EXPECT_NEAR(els[0].G(0), 1.0, 1e-6);
    EXPECT_NEAR(els[0].G(2), 1.0, 1e-6);
    const double mid = (els[0].G(3) + els[0].G(4)) / 2.0;
    EXPECT_NEAR(sin(mid), b > 0 ? -1.0 : 1.0, 1e-5) << b;
  }

  /* Vertex widths make segments; under STYLE1 each line carries its
  ** width. */
  SetOption(txl_Options.polylinewid, "STYLE1");
  els = Translate(Polyline({Vertex(0, 0, 0, 0.5, 0.5), Vertex(1, 0, 0, 0.6, 0.6), Vertex(2, 0)},
                           0, 0.5));
  ASSERT_EQ(els.size(), 2u) << out;
  EXPECT_NEAR(els[0].R(12), 0.5, 1e-6);
  EXPECT_NEAR(els[1].R(12), 0.6, 1e-6);
  /* Equal to the default start width: one multiline. */
  els = Translate(Polyline({Vertex(0, 0, 0, 0.5, 0.5), Vertex(1, 0, 0, 0.5, 0.5), Vertex(2, 0)},
                           0, 0.5));
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].itype, 210);
  SetOption(txl_Options.polylinewid, "NONE");

  /* Closing: the first vertex again; not when it ends at its start;
  ** frame control points of a closed polyline dropped. */
  els = Translate(Polyline({Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)}, 1));
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].G(0), 4);
  els = Translate(Polyline({Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 0)}, 1));
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].G(0), 4);
  /* A last vertex on the first's x (or y) alone is another point. */
  els = Translate(Polyline({Vertex(0, 0), Vertex(10, 0), Vertex(10, 10), Vertex(0, 10)}, 1));
  ASSERT_EQ(els.size(), 1u);
  ASSERT_EQ(els[0].G(0), 5);
  EXPECT_EQ(els[0].G(10), 0.0);
  EXPECT_EQ(els[0].G(11), 0.0);
  els = Translate(
      Polyline({Vertex(0, 0), Vertex(5, 5, 0, -1, -1, 16), Vertex(1, 0), Vertex(1, 1)}, 1));
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].G(0), 4);
  EXPECT_NEAR(els[0].G(4), 1.0, 1e-6);
  /* A last vertex only near the first (within the tolerance): a closed
  ** polyline keeps it and ends on its first point again, so it stays
  ** closed; an open one keeps it and stays open. */
  const std::vector<std::string> near = {Vertex(0, 0), Vertex(10, 0), Vertex(10, 10),
                                         Vertex(0, 10), Vertex(0.00005, 0.00003)};
  for (int closed : {1, 0}) {
    SCOPED_TRACE(closed ? "closed, ends near" : "open, ends near");
    els = Translate(Polyline(near, closed));
    ASSERT_EQ(els.size(), 1u) << out;
    const int n = closed ? 6 : 5;
    ASSERT_EQ(els[0].G(0), n);
    EXPECT_FLOAT_EQ((float)els[0].G(2 + 2 * 4), 0.00005f);
    EXPECT_FLOAT_EQ((float)els[0].G(3 + 2 * 4), 0.00003f);
    const bool ends_same = els[0].G(2) == els[0].G(2 * n) && els[0].G(3) == els[0].G(2 * n + 1);
    EXPECT_EQ(ends_same, closed == 1);
  }

  /* Meshes are reported, named by their handle. */
  els = Translate(Polyline({Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1)}, 16,
                           -1, " 71\n2\n 72\n2\n  5\n2A\n"));
  EXPECT_TRUE(els.empty());
  EXPECT_TRUE(Said("Polyline entity not translated -- mesh option is not supported. Handle - 2A"))
      << out;
}

/* A polyline of 100,000 vertices: multilines of 200 points, no more. */
TEST_F(TxliGeom, LongPolyline)
{
  std::vector<std::string> vs;
  for (int i = 0; i < 100000; i++) vs.push_back(Vertex(i * 0.01, (i % 7) * 0.01));
  std::vector<GeomEl> els = Translate(Polyline(vs));
  ASSERT_EQ(els.size(), 503u) << out;
  for (const GeomEl &e : els) EXPECT_LE(e.G(0), 200);
}

/* An arc under unequal scales: the multiline's points lie on the true
** ellipse and span the placed arc. */
TEST_F(TxliGeom, ArcUnderUnequalScalesFollowsTheEllipse)
{
  BeginDrawing();
  int32_t space = 1, element = 0;
  MSG_ID st = 1;
  txli_OpenModel(Padded("DRAWING").c_str(), 1, &space, &element, &st);
  ASSERT_EQ(st, 0);
  txli_Placement.transform = 1;
  txli_Placement.scale_x = 1.0f;
  txli_Placement.scale_y = 2.0f;
  const double m[12] = {1, 0, 0, 100, 0, 1, 0, 50, 0, 0, 1, 0};
  memcpy(txli_Placement.matrix, m, sizeof m);
  txl_EntityHeader eh;
  txl_InitEntityHeader(&eh);
  strcpy(eh.layer, "0");
  txli_ArcAsMultiline(0, 0, 10, 0, 360, &eh, 1, TXL_RT(TXL_FAM_CIRCLE, 0), space, &element, &st);
  EXPECT_EQ(st, 0);
  txli_ArcAsMultiline(0, 0, 10, 0, 90, &eh, 1, TXL_RT(TXL_FAM_ARC, 0), space, &element, &st);
  /* A sliver of an arc is its chord; a point-like one is refused. */
  txli_ArcAsMultiline(0, 0, 10, 0, 0.01, &eh, 1, TXL_RT(TXL_FAM_ARC, 0), space, &element, &st);
  StartCapture();
  txli_ArcAsMultiline(0, 0, 0.00001, 0, 0.01, &eh, 1, TXL_RT(TXL_FAM_ARC, 0), space, &element,
                      &st);
  std::string said = StopCapture();
  EXPECT_NE(said.find("the start and end angle are equivalent"), std::string::npos) << said;
  /* A start of 10^15 turns is the start of none. */
  txli_ArcAsMultiline(0, 0, 10, 3.6e17, 90, &eh, 1, TXL_RT(TXL_FAM_ARC, 0), space, &element, &st);
  txli_Placement.transform = 0;
  txli_FileModel(Padded("DRAWING").c_str(), &space, element, &st);
  std::vector<GeomEl> els = FiledElements("DRAWING");
  ASSERT_EQ(els.size(), 4u);
  EXPECT_EQ(els[3].w, els[1].w);
  els.pop_back();
  for (const GeomEl &e : els) {
    EXPECT_EQ(e.itype, 210);
    for (int i = 0; i < e.G(0); i++) {
      const double x = e.G(2 + 2 * i) - 100, y = e.G(3 + 2 * i) - 50;
      EXPECT_NEAR(x * x / 100.0 + y * y / 400.0, 1.0, 1e-5);
    }
  }
  EXPECT_LE(els[0].G(0), 200);
  EXPECT_GE(els[0].G(0), 100);
  EXPECT_NEAR(els[0].G(2), 110, 1e-4);
  EXPECT_NEAR(els[0].G(2 + 2 * (els[0].I(els[0].I(2)) - 1)), 110, 1e-4);
  const int n1 = els[1].I(els[1].I(2));
  EXPECT_NEAR(els[1].G(2 + 2 * (n1 - 1)), 100, 1e-4);
  EXPECT_NEAR(els[1].G(3 + 2 * (n1 - 1)), 70, 1e-4);
  EXPECT_EQ(els[2].G(0), 2);
}

/* python3-ezdxf's version-12 and 2000 files: every kind it writes that
** the readers read becomes its element; the LWPOLYLINE is reported. */
TEST_F(TxliGeom, FilesWrittenByEzdxf)
{
  TXLI_NEED_EZDXF();
  const std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) +
                          "/input/tests/ezdxf_geom.py' '" + root.string() + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  const std::multiset<int32_t> common = {200, 300, 300, 100, 1210, 540, 210, 210};
  struct Case {
    const char *file;
    std::multiset<int32_t> extra;
  } cases[] = {{"geom12.dxf", {}}, {"geom2000.dxf", {400, 200, 200}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    fs::copy_file(root / c.file, root / "in.dxf", fs::copy_options::overwrite_existing);
    std::vector<GeomEl> els = TranslateFile();
    std::multiset<int32_t> got, want = common;
    want.insert(c.extra.begin(), c.extra.end());
    for (const GeomEl &e : els) got.insert(e.itype);
    EXPECT_EQ(got, want) << out;
    for (const GeomEl &e : els)
      if (e.itype == 210 && e.G(0) == 5) {
        EXPECT_NEAR(e.G(2), e.G(10), 1e-6);   /* closed */
      }
  }
  EXPECT_TRUE(SaidWhateverTheBreaks(out, "Entities LWPOLYLINE of the DXF file in.dxf (the first at line"))
      << out;
}

/* python3-ezdxf's drawing of a LINE, POINT, 3DFACE, CIRCLE, ARC and SOLID
** under the extrusion (0, 0, -1): each is filed where ezdxf places it in
** the world (the first point of each; a SOLID's centre), so the world
** points of the first three stay and the others are mirrored. */
TEST_F(TxliGeom, ExtrusionDownPlacesAsEzdxfDoes)
{
  TXLI_NEED_EZDXF();
  const std::string cmd = "/usr/bin/python3 '" + std::string(ZV_SOURCE_DIR) +
                          "/input/tests/ezdxf_extrusion.py' '" + root.string() + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  struct Kind {
    const char *name;
    int32_t itype;
    int x_word;   /* the geometry word of the first point's x; -1: the
                  ** middle of the line's two points (an XLINE's) */
  };
  const std::vector<Kind> r12 = {{"LINE", 200, 0},   {"POINT", 100, 0}, {"3DFACE", 540, 7},
                                 {"CIRCLE", 300, 0}, {"ARC", 300, 0},   {"SOLID", 1210, 0}};
  const std::vector<Kind> r2000 = {{"RAY", 200, 0}, {"XLINE", 200, -1}};
  for (const auto &[drawing, kinds] :
       {std::make_pair("extrusion12", r12), std::make_pair("extrusion2000", r2000)}) {
    SCOPED_TRACE(drawing);
    fs::copy_file(root / (std::string(drawing) + ".dxf"), root / "in.dxf",
                  fs::copy_options::overwrite_existing);
    std::vector<GeomEl> els = TranslateFile();
    std::ifstream judged(root / (std::string(drawing) + ".txt"));
    ASSERT_EQ(els.size(), kinds.size()) << out;
    for (size_t i = 0; i < els.size(); i++) {
      std::string kind;
      double x = NAN, y = NAN;
      ASSERT_TRUE(judged >> kind >> x >> y);
      SCOPED_TRACE(kind);
      EXPECT_EQ(kind, kinds[i].name);
      EXPECT_EQ(els[i].itype, kinds[i].itype);
      const int w = kinds[i].x_word;
      /* An XLINE's two points stand 10,000 units either side of its
      ** point, where single precision holds a thousandth. */
      const double at_x = w < 0 ? (els[i].G(0) + els[i].G(2)) / 2 : els[i].G(w);
      const double at_y = w < 0 ? (els[i].G(1) + els[i].G(3)) / 2 : els[i].G(w + 1);
      EXPECT_NEAR(at_x, x, w < 0 ? 1e-3 : 1e-6);
      EXPECT_NEAR(at_y, y, w < 0 ? 1e-3 : 1e-6);
    }
  }
}

/* Inside an exploded insert: an ELLIPSE is placed (a mirror turns its
** sweep), an ARC of radius 0 is rejected and counted before any step is
** taken from it, a CIRCLE becomes a multiline of placed points. */
TEST_F(TxliGeom, PlacedEllipseArcAndCircle)
{
  BeginDrawing();
  MDA_PTR ellipse = AddEntity(TXL_FAM_ELLIPSE, "0");
  MDA_PTR arc = AddEntity(TXL_FAM_ARC, "0");
  MDA_PTR circle = AddEntity(TXL_FAM_CIRCLE, "0");
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, ellipse, &rec), 0);
  auto *e = (txl_EllipseRec *)rec;
  e->centre[0] = 1;
  e->major[0] = 3;
  e->ratio = 0.5;
  e->start_param = 0;
  e->end_param = kPi / 2;
  mda_UnlockEntity(0, ellipse);
  ASSERT_EQ(mda_LockEntity(0, arc, &rec), 0);
  ((txl_ArcRec *)rec)->radius = 0.0;
  ((txl_ArcRec *)rec)->end_angle = 90.0;
  mda_UnlockEntity(0, arc);
  ASSERT_EQ(mda_LockEntity(0, circle, &rec), 0);
  ((txl_CircleRec *)rec)->radius = 2.0;
  mda_UnlockEntity(0, circle);

  int32_t space = 1, element = 0;
  MSG_ID st = 1;
  txli_OpenModel(Padded("DRAWING").c_str(), 1, &space, &element, &st);
  ASSERT_EQ(st, 0);
  /* Mirrored in x, moved by (10, 0). */
  txli_Placement.transform = 1;
  txli_Placement.scale_x = -1.0f;
  txli_Placement.scale_y = 1.0f;
  const double m[12] = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0};
  memcpy(txli_Placement.matrix, m, sizeof m);
  const int32_t radii = msg_MessageCount(TXLI_RADIUS_ZERO);
  txli_HandleEllipse(ellipse, &space, &element, &st);
  EXPECT_EQ(st, 0);
  txli_HandleArc(arc, &space, &element, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(msg_MessageCount(TXLI_RADIUS_ZERO), radii + 1);
  txli_HandleCircle(circle, &space, &element, &st);
  EXPECT_EQ(st, 0);
  txli_Placement.transform = 0;
  txli_FileModel(Padded("DRAWING").c_str(), &space, element, &st);
  std::vector<GeomEl> els = FiledElements("DRAWING");
  ASSERT_EQ(els.size(), 2u);
  EXPECT_EQ(els[0].itype, 400);
  const double want[] = {9, 0, 6, 3, kPi, -kPi / 2, 0};
  for (int k = 0; k < 7; k++) EXPECT_NEAR(els[0].G(k), want[k], 1e-5) << k;
  /* The ends: the placed images of parameters pi/2 and 0. */
  EXPECT_NEAR(els[0].G(7), 9, 1e-5);
  EXPECT_NEAR(els[0].G(8), 1.5, 1e-5);
  EXPECT_NEAR(els[0].G(9), 6, 1e-5);
  EXPECT_NEAR(els[0].G(10), 0, 1e-5);
  EXPECT_EQ(els[1].itype, 210);
  for (int i = 0; i < els[1].G(0); i++)
    EXPECT_NEAR(std::hypot(els[1].G(2 + 2 * i) - 10, els[1].G(3 + 2 * i)), 2.0, 1e-5);
}

/* A polyline on a frozen layer under NOSHOW: its multiline, and its
** segments made through scratch records, are hidden like the polyline. */
TEST_F(TxliGeom, FrozenPolylineElementsAreHidden)
{
  const std::vector<std::string> three = {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)};
  std::vector<GeomEl> els = Translate(Ent("LINE", Pts({{10, 0}, {20, 0}, {11, 1}, {21, 0}})) +
                                  Polyline(three, 0, -1, "", "OFF"));
  ASSERT_EQ(els.size(), 2u) << out;
  EXPECT_EQ(els[0].shown, 1);
  EXPECT_EQ(els[1].itype, 210);
  EXPECT_EQ(els[1].shown, 0);
  SetOption(txl_Options.polyline, "YES");
  els = Translate(Polyline(three, 0, -1, "", "OFF"));
  ASSERT_EQ(els.size(), 2u) << out;
  for (const GeomEl &e : els) {
    EXPECT_EQ(e.itype, 200);
    EXPECT_EQ(e.shown, 0);
  }
}

TEST(TxliSteps, CubicSegment)
{
  const double c[12] = {1, 2, 3, 4, 0, 1, 0, 0, 5, 0, 0, 1};
  double p[3], q[3], d0[3], d1[3];
  struct Case {
    double t;
    double qx, dx;
  } cases[] = {{1.0, 10, 20}, {0.5, 1 + 1 + 0.75 + 0.5, 2 + 3 + 3}, {2.0, 1 + 4 + 12 + 32, 2 + 12 + 48}};
  for (const Case &k : cases) {
    txli_EvalCubicSegment(c, k.t, p, q, d0, d1);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(d0[0], 2);
    EXPECT_DOUBLE_EQ(q[0], k.qx);
    EXPECT_DOUBLE_EQ(d1[0], k.dx);
    EXPECT_DOUBLE_EQ(q[1], k.t);
    EXPECT_DOUBLE_EQ(q[2], 5 + k.t * k.t * k.t);
  }
}

TEST(TxliSteps, Outlines)
{
  const double corners[4][2] = {{0, 0}, {2, 0}, {0, 1}, {0, 1}};
  double pts[5][2];
  int32_t n = 0;
  txli_SolidOutline(corners, &n, pts);
  ASSERT_EQ(n, 4);
  const double solid[4][2] = {{2, 0}, {0, 0}, {0, 1}, {2, 0}};
  for (int i = 0; i < 4; i++) EXPECT_EQ(pts[i][0], solid[i][0]);
  txli_FaceOutline(corners, &n, pts);
  ASSERT_EQ(n, 4);
  const double same[4][2] = {{1, 1}, {1, 1}, {1, 1.0001}, {1, 1}};
  txli_FaceOutline(same, &n, pts);
  EXPECT_EQ(n, 1);
}

}  // namespace

/* An entity met twice (a block's contents walked for a detail and again
** for an exploding insert) gives the same element both times: the flip of
** a (0, 0, -1) extrusion (of a TRACE's corners; never of a LINE's world
** points) is made on what the handler reads, never left in the record. */
TEST_F(TxliGeom, FlippedEntitiesMetTwiceGiveTheSameElement)
{
  BeginDrawing();
  MDA_PTR line = AddEntity(TXL_FAM_LINE, "0");
  MDA_PTR line3 = AddEntity(TXL_FAM_3DLINE, "0");
  MDA_PTR face = AddEntity(TXL_FAM_TRACE, "0");
  void *rec = nullptr;
  for (MDA_PTR p : {line, line3}) {
    ASSERT_EQ(mda_LockEntity(0, p, &rec), 0);
    auto *l = (txl_LineRec *)rec;
    l->p.eh.extrusion[0] = l->p.eh.extrusion[1] = 0.0;
    l->p.eh.extrusion[2] = -1.0;
    l->start[0] = 1;
    l->start[1] = 2;
    l->end[0] = 3;
    l->end[1] = 4;
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p);
  }
  ASSERT_EQ(mda_LockEntity(0, face, &rec), 0);
  auto *f = (txl_SolidRec *)rec;
  f->p.eh.extrusion[2] = -1.0;
  const double corners[4][2] = {{1, 0}, {2, 0}, {2, 2}, {1, 2}};
  for (int i = 0; i < 4; i++) f->corner[i][0] = corners[i][0], f->corner[i][1] = corners[i][1];
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, face);

  int32_t space = 1, element = 0;
  MSG_ID st = 1;
  txli_OpenModel(Padded("DRAWING").c_str(), 1, &space, &element, &st);
  ASSERT_EQ(st, 0);
  for (int round = 0; round < 2; round++) {
    txli_HandleLine(line, &space, &element, &st);
    EXPECT_EQ(st, 0);
    txli_Handle3dLine(line3, &space, &element, &st);
    EXPECT_EQ(st, 0);
    txli_HandleTrace(face, &space, &element, &st);
    EXPECT_EQ(st, 0);
  }
  txli_FileModel(Padded("DRAWING").c_str(), &space, element, &st);
  std::vector<GeomEl> els = FiledElements("DRAWING");
  ASSERT_EQ(els.size(), 6u);
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(els[i].itype, els[i + 3].itype);
    EXPECT_EQ(els[i].w, els[i + 3].w);
  }
  EXPECT_NEAR(els[0].G(0), 1, 1e-9);    /* a line's points are world points: never flipped */
  EXPECT_LT(els[2].G(7), 0.0);          /* the trace's corners, flipped once */
}

/* A 2-D polyline under a (0, 0, -1) extrusion is read as filed each time
** it is met: the flip of its elevation point is made on what the handler
** reads, never left in the record. */
TEST_F(TxliGeom, FlippedPolylineKeepsItsRecordAsFiled)
{
  BeginDrawing();
  MDA_PTR vertices[2] = {MDA_NULL_PTR, MDA_NULL_PTR};
  for (int i = 0; i < 2; i++) {
    vertices[i] = AddEntity(TXL_FAM_VERTEX, "0");
    void *rec = nullptr;
    ASSERT_EQ(mda_LockEntity(0, vertices[i], &rec), 0);
    ((txl_VertexRec *)rec)->location[0] = i;
    mda_UnlockEntity(MDA_UNLOCK_MODIFIED, vertices[i]);
  }
  MDA_PTR pline = AddEntity(TXL_FAM_POLYLINE, "0");
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, pline, &rec), 0);
  auto *pl = (txl_PolylineRec *)rec;
  pl->p.eh.extrusion[0] = pl->p.eh.extrusion[1] = 0.0;
  pl->p.eh.extrusion[2] = -1.0;
  pl->elev_point[0] = 3.0;
  pl->elev_point[2] = 5.0;
  ASSERT_EQ(mda_AllocMemory(0, pl, 2 * sizeof(MDA_PTR), (char **)&pl->vertices), 0);
  pl->vertices[0] = vertices[0];
  pl->vertices[1] = vertices[1];
  pl->vertex_count = 2;
  mda_UnlockEntity(MDA_UNLOCK_MODIFIED, pline);

  int32_t space = 1, element = 0;
  MSG_ID st = 1;
  txli_OpenModel(Padded("DRAWING").c_str(), 1, &space, &element, &st);
  ASSERT_EQ(st, 0);
  for (int round = 0; round < 2; round++) {
    txli_HandlePolyline(pline, &space, &element, &st);
    EXPECT_EQ(st, 0);
  }
  ASSERT_EQ(mda_LockEntity(0, pline, &rec), 0);
  EXPECT_EQ(((txl_PolylineRec *)rec)->elev_point[0], 3.0);
  EXPECT_EQ(((txl_PolylineRec *)rec)->elev_point[2], 5.0);
  mda_UnlockEntity(0, pline);
  txli_FileModel(Padded("DRAWING").c_str(), &space, element, &st);
  std::vector<GeomEl> els = FiledElements("DRAWING");
  ASSERT_EQ(els.size(), 2u);
  EXPECT_EQ(els[0].w, els[1].w);
}

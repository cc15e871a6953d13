// What the writers put into a file: handles and their references, the
// seed, long files and 32-bit counts, texts with line ends, non-finite
// reals, kept handles, and the groups each writer chooses by its values.
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "dxw_fixture.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

struct DxwContent : DxwDb {};

// The writer numbers every save from 11: saving twice gives the same
// bytes, and the version-13 defaults are added once.
TEST_F(DxwContent, TwoSavesNumberAlike)
{
  for (int v : {12, 13}) {
    Make(v);
    BasicTables();
    const double a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
    Line(a, b);
    std::string one, two;
    ASSERT_EQ(Save("a.dxf", &one), 0);
    ASSERT_EQ(Save("b.dxf", &two), 0);
    EXPECT_TRUE(one == two) << v;
    dxw_ExpectGoodFile(Path("b.dxf"), two);
    mda_DeleteModel(0, model);
  }
}

// A STYLE entry keeps one handle whichever asks first: its own group 5,
// a DIMSTYLE's 340 by key, or a line-type element's 340 by pointer.
TEST_F(DxwContent, StyleHandlesAgree)
{
  Make(13);
  MDA_PTR style = StyleEntry("ROMANS", 7, "romans");
  MDA_PTR dp;
  txl_DimstyleEntry *d = (txl_DimstyleEntry *)New(TXL_RT_ENTRY(TXL_TBL_DIMSTYLE), &dp);
  strcpy(d->p.name, "DIM1");
  d->style_key = 7;
  Done(dp);
  MDA_PTR lp;
  txl_LtypeEntry *l = (txl_LtypeEntry *)New(TXL_RT_ENTRY(TXL_TBL_LTYPE), &lp);
  strcpy(l->p.name, "DASHTEXT");
  l->alignment = 'A';
  l->dash_count = 1;
  mda_AllocMemory(0, l, sizeof(double), &l->dash_lengths);
  l->dash_lengths[0] = 1.5;
  mda_AllocMemory(0, l, sizeof(int32_t), &l->dash_kinds);
  l->dash_kinds[0] = 1;
  l->complex_count = 1;
  mda_AllocMemory(0, l, sizeof(txl_LtypeElement), &l->complex);
  l->complex[0].style = style;
  l->complex[0].scale = 1.0;
  Done(lp);
  // The DIMSTYLE and LTYPE tables come before the STYLE table.
  Table(TXL_TBL_DIMSTYLE, {dp});
  Table(TXL_TBL_LTYPE, {lp, LtypeEntry("CONTINUOUS", "Solid line")});
  Table(TXL_TBL_LAYER, {LayerEntry("0", 7, "CONTINUOUS")});
  Table(TXL_TBL_STYLE, {style});
  std::string text;
  ASSERT_EQ(Save("s.dxf", &text), 0);
  dxw_ExpectGoodFile(Path("s.dxf"), text);
  std::string h = dxw_GroupOf(text, "STYLE", 5);
  ASSERT_NE(h, "");
  EXPECT_EQ(dxw_GroupOf(text, "DIMSTYLE", 340), h);
  EXPECT_EQ(dxw_GroupOf(text, "LTYPE", 340), h);
  EXPECT_NE(dxw_GroupOf(text, "DIMSTYLE", 105), "");
}

// References to records that are never written draw handles of their
// own; the seed is raised above them.  Kept handle texts raise it too.
TEST_F(DxwContent, SeedAboveEveryHandle)
{
  Make(12);
  BasicTables();
  MDA_PTR p;
  txl_PointRec *pt = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0), &p);
  txl_XDataItem *items = XData(pt, &pt->p.xdata, 40);
  for (int i = 0; i < 40; i++) {
    items[i].code = 1005;
    items[i].kind = TXL_XD_HANDLE;
    items[i].value.ptr = MDA_MAKE_PTR(model, 3000 + i);
  }
  Done(p);
  std::string text;
  ASSERT_EQ(Save("seed.dxf", &text), 0);
  auto g = dxw_Groups(text);
  long s = -1, top = 0;
  for (size_t i = 0; i + 1 < g.size(); i++) {
    if (g[i].second == "$HANDSEED") {
      s = strtol(g[i + 1].second.c_str(), nullptr, 16);
      i++;
    } else if (g[i].first == 5 || g[i].first == 1005) {
      top = std::max(top, strtol(g[i].second.c_str(), nullptr, 16));
    }
  }
  EXPECT_GT(top, 40);
  EXPECT_GT(s, top);
}

// A version-12 save numbers records without a map until a reference
// turns up; references to records written before and after it agree
// with their group 5, and the numbering is the writing order, a record
// referenced before it is written keeping the handle the reference gave.
TEST_F(DxwContent, ReferencesAgreeWithHandlesInEitherVersion)
{
  for (int v : {12, 13}) {
    SCOPED_TRACE(v);
    Make(v);
    BasicTables();
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
    MDA_PTR first = Line(a, b);
    MDA_PTR p;
    txl_PointRec *pt = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0), &p);
    txl_XDataItem *items = XData(pt, &pt->p.xdata, 2);
    MDA_PTR later = MDA_MAKE_PTR(model, MDA_PTR_NUMBER(p) + 1);
    const MDA_PTR refs[2] = {first, later};
    for (int i = 0; i < 2; i++) {
      items[i].code = 1005;
      items[i].kind = TXL_XD_HANDLE;
      items[i].value.ptr = refs[i];
    }
    Done(p);
    ASSERT_EQ(Line(b, a), later);
    Line(a, b);
    std::string text;
    ASSERT_EQ(Save("refs.dxf", &text), 0);
    dxw_ExpectGoodFile(Path("refs.dxf"), text);
    std::vector<std::string> refd;
    for (const auto &g : dxw_Groups(text))
      if (g.first == 1005) refd.push_back(g.second);
    ASSERT_EQ(refd.size(), 2u);
    EXPECT_EQ(refd[0], dxw_GroupOf(text, "LINE", 5, 0));
    EXPECT_EQ(refd[1], dxw_GroupOf(text, "LINE", 5, 1));
    if (v == 12) {
      EXPECT_EQ(dxw_GroupOf(text, "LINE", 5, 0), "     B");
      EXPECT_EQ(dxw_GroupOf(text, "POINT", 5), "     C");
      EXPECT_EQ(dxw_GroupOf(text, "LINE", 5, 1), "     D");
      EXPECT_EQ(dxw_GroupOf(text, "LINE", 5, 2), "     E");
    }
    mda_DeleteModel(0, model);
  }
}

TEST_F(DxwContent, KeptHandles)
{
  Make(12);
  BasicTables();
  MDA_PTR v, p;
  txl_VertexRec *vr = (txl_VertexRec *)New(TXL_RT(TXL_FAM_VERTEX, 0), &v);
  strcpy(vr->p.handle, "2A");
  vr->start_width = vr->end_width = -1.0;
  Done(v);
  txl_PolylineRec *pl = (txl_PolylineRec *)New(TXL_RT(TXL_FAM_POLYLINE, 0), &p);
  strcpy(pl->p.handle, "FFFF");
  pl->vertex_count = 1;
  mda_AllocMemory(0, pl, sizeof(MDA_PTR), &pl->vertices);
  mda_SetPtrField(p, v, &pl->vertices[0]);
  Done(p);
  const double a[3] = {0, 0, 0};
  Line(a, a);  // no stored handle: no group 5
  std::string text;
  ASSERT_EQ(Save("kept.dxf", &text, TXL_SAVE_OVERWRITE | TXL_SAVE_KEEP_HANDLES), 0);
  dxw_ExpectGoodFile(Path("kept.dxf"), text);
  EXPECT_EQ(dxw_GroupOf(text, "POLYLINE", 5), "FFFF");
  EXPECT_EQ(dxw_GroupOf(text, "VERTEX", 5), "2A");
  EXPECT_EQ(dxw_GroupOf(text, "SEQEND", 5), "");
  EXPECT_EQ(dxw_GroupOf(text, "LINE", 5), "");
}

// A kept handle far above the counted seed needs more digits than the
// $HANDSEED line reserved: the line is widened, the rest of the file moves
// back intact, and the seed is above every handle.
TEST_F(DxwContent, SeedWiderThanItsLine)
{
  Make(12);
  BasicTables();
  MDA_PTR p;
  txl_PointRec *pt = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0), &p);
  strcpy(pt->p.handle, "7FFFFFF0");
  Done(p);
  // Enough lines that the widening moves more than one buffer.
  for (int i = 0; i < 3000; i++) {
    const double a[3] = {(double)i, 0, 0}, b[3] = {(double)i, 1, 0};
    Line(a, b);
  }
  std::string text;
  ASSERT_EQ(Save("wide.dxf", &text, TXL_SAVE_OVERWRITE | TXL_SAVE_KEEP_HANDLES), 0);
  dxw_ExpectGoodFile(Path("wide.dxf"), text);
  auto g = dxw_Groups(text);
  std::string seed;
  for (size_t i = 0; i + 1 < g.size(); i++)
    if (g[i].second == "$HANDSEED") seed = g[i + 1].second;
  EXPECT_EQ(seed, "7FFFFFF1");
  EXPECT_EQ(dxw_Count(text, "\r\nLINE\r\n"), 3000);
  EXPECT_EQ(dxw_GroupOf(text, "POINT", 5), "7FFFFFF0");
}

// More than one buffer of output, and a polyline of more vertices than a
// 16-bit count holds.
TEST_F(DxwContent, LongFileAndLargeCounts)
{
  Make(12);
  BasicTables();
  const int n = 40000;
  std::vector<MDA_PTR> v(n);
  for (int i = 0; i < n; i++) {
    txl_VertexRec *vr = (txl_VertexRec *)New(TXL_RT(TXL_FAM_VERTEX, 0), &v[i]);
    vr->location[0] = i;
    vr->start_width = vr->end_width = -1.0;
    Done(v[i]);
  }
  MDA_PTR p;
  txl_PolylineRec *pl = (txl_PolylineRec *)New(TXL_RT(TXL_FAM_POLYLINE, 0), &p);
  pl->vertex_count = n;
  pl->vertices_follow = 1;
  mda_AllocMemory(0, pl, n * sizeof(MDA_PTR), &pl->vertices);
  for (int i = 0; i < n; i++) mda_SetPtrField(p, v[i], &pl->vertices[i]);
  Done(p);
  std::string text;
  ASSERT_EQ(Save("long.dxf", &text), 0);
  EXPECT_GT(dxf_LastSaveStats.flushes, 10);
  EXPECT_EQ((int64_t)text.size(), dxf_LastSaveStats.bytes);
  EXPECT_EQ(dxw_Count(text, "\r\nVERTEX\r\n"), n);
  EXPECT_EQ(dxw_CheckFile(text), "");
}

// Line ends inside a text and non-finite reals never break the file.
TEST_F(DxwContent, HostileValues)
{
  Make(13);
  BasicTables();
  MDA_PTR p;
  txl_TextRec *t = (txl_TextRec *)New(TXL_RT(TXL_FAM_TEXT, 0), &p);
  Str(t, &t->value, "two\r\nlines\nand\x02%%d");
  t->height = std::numeric_limits<double>::quiet_NaN();
  t->width = 1.0;
  strcpy(t->style, "STANDARD");
  t->insert[0] = std::numeric_limits<double>::infinity();
  Done(p);
  std::string text;
  ASSERT_EQ(Save("hostile.dxf", &text), 0);
  dxw_ExpectGoodFile(Path("hostile.dxf"), text);
  EXPECT_EQ(dxw_GroupOf(text, "TEXT", 1), "two  lines and\x02%%d");
  EXPECT_EQ(dxw_GroupOf(text, "TEXT", 40), "0.0");
  EXPECT_EQ(dxw_GroupOf(text, "TEXT", 10), "0.0");
}

// The groups each writer chooses by its values, version 12.
TEST_F(DxwContent, WritersChooseTheirGroups)
{
  Make(12);
  BasicTables();
  MDA_PTR p;
  struct Kind { int family; int closed, closed_n, gen, order; const char *flags, *curve; };
  const Kind kinds[] = {
      {TXL_FAM_POLYLINE, 0, 0, 0, 0, "", ""},
      {TXL_FAM_PLINE_3D, 1, 0, 0, 0, "     9", ""},
      {TXL_FAM_PLINE_MESH, 1, 1, 1, 0, "   177", ""},
      {TXL_FAM_PLINE_SPLINE, 0, 0, 0, 2, "     4", "     5"},
      {TXL_FAM_PLINE_SPLINE, 0, 0, 0, 3, "     4", "     6"},
      {TXL_FAM_PLINE_BMESH, 0, 0, 0, 0, "    16", "     8"},
  };
  for (const Kind &k : kinds) {
    txl_PolylineRec *pl = (txl_PolylineRec *)New(TXL_RT(k.family, 1), &p);
    pl->closed = k.closed;
    pl->closed_n = k.closed_n;
    pl->ltype_gen = k.gen;
    pl->curve_order = k.order;
    pl->m_density = k.family == TXL_FAM_PLINE_MESH ? 3 : 0;
    Done(p);
  }
  struct Dim { int type; std::vector<int> points; };
  const Dim dims[] = {{70, {13, 14}}, {134, {13, 14}}, {3, {15}}, {2, {13, 14, 15, 16}}, {38, {}}};
  for (const Dim &d : dims) {
    txl_DimensionRec *r = (txl_DimensionRec *)New(TXL_RT(TXL_FAM_DIMENSION, 0), &p);
    r->type = d.type;
    Done(p);
  }
  txl_VportEntry *unused = nullptr;
  (void)unused;
  std::string text;
  ASSERT_EQ(Save("groups.dxf", &text), 0);
  for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; i++) {
    EXPECT_EQ(dxw_GroupOf(text, "POLYLINE", 70, (int)i), kinds[i].flags) << i;
    EXPECT_EQ(dxw_GroupOf(text, "POLYLINE", 75, (int)i), kinds[i].curve) << i;
  }
  std::vector<int> mesh = dxw_CodesOf(text, "POLYLINE", 2);
  EXPECT_NE(std::find(mesh.begin(), mesh.end(), 74), mesh.end());  // with 73, also when 0
  EXPECT_EQ(dxw_GroupOf(text, "SEQEND", 8), "");                        // no vertices: no SEQEND
  for (size_t i = 0; i < sizeof dims / sizeof dims[0]; i++) {
    std::vector<int> codes = dxw_CodesOf(text, "DIMENSION", (int)i), got;
    for (int c : codes)
      if (c >= 13 && c <= 16) got.push_back(c);
    EXPECT_EQ(got, dims[i].points) << dims[i].type;
  }
}

}  // namespace

namespace {

struct DxwDimension13 : DxwDb {};

// Version 13 writes a dimension's own groups, its extrusion among them,
// then the subclass marker of its kind and the kind's points (a rotated
// one closed by its own marker), as the published format has them: a
// reader that goes by subclass (ezdxf here) finds every point where the
// record put it.  A kind of no marker (38) writes neither marker nor
// points.
TEST_F(DxwDimension13, EachKindWritesItsMarkerBeforeItsPoints)
{
  Make(13);
  BasicTables();
  struct Kind { int type; const char *groups; };
  const Kind kinds[] = {
      {0, "210 AcDbAlignedDimension 13 14 50 AcDbRotatedDimension"},
      {1, "210 AcDbAlignedDimension 13 14"},
      {2, "210 AcDb2LineAngularDimension 13 14 15 16"},
      {3, "210 AcDbDiametricDimension 15 40"},
      {4, "210 AcDbRadialDimension 15 40"},
      {5, "210 AcDb3PointAngularDimension 13 14 15"},
      {70, "210 AcDbOrdinateDimension 13 14"},
      {6, "210 AcDbOrdinateDimension 13 14"},
      {38, "210"},
  };
  MDA_PTR p;
  for (const Kind &k : kinds) {
    txl_DimensionRec *r = (txl_DimensionRec *)New(TXL_RT(TXL_FAM_DIMENSION, 0), &p);
    r->type = k.type;
    const double base = 10.0 * (double)(&k - kinds);
    double *points[] = {r->defpoint, r->point13, r->point14, r->point15, r->point16};
    for (int i = 0; i < 5; i++) points[i][0] = base + i, points[i][1] = i + 0.5;
    r->leader_length = k.type == 3 || k.type == 4 ? 2.0 : 0.0;
    r->angle = k.type == 0 ? 30.0 : 0.0;
    r->p.eh.extrusion[0] = 0.6, r->p.eh.extrusion[2] = 0.8;
    Done(p);
  }
  std::string text;
  ASSERT_EQ(Save("dims13.dxf", &text), 0);
  // The groups after the dimension's marker, of the codes that tell.
  std::vector<std::string> seen;
  bool in = false, own = false;
  std::string line;
  for (const auto &[code, value] : dxw_Groups(text)) {
    if (code == 0) {
      if (in) seen.push_back(line);
      in = value == "DIMENSION", own = false, line.clear();
      continue;
    }
    if (!in) continue;
    if (code == 100 && value == "AcDbDimension") own = true;
    else if (own && (code == 100 || code == 210 || code == 40 || code == 50 || (code >= 13 && code <= 16)))
      line += (line.empty() ? "" : " ") + (code == 100 ? value : std::to_string(code));
  }
  ASSERT_EQ(seen.size(), sizeof kinds / sizeof kinds[0]);
  for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(seen[i], kinds[i].groups) << kinds[i].type;
  if (system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) {
    if (getenv("CI")) FAIL() << "python3-ezdxf is not installed (CI)";
    GTEST_SKIP() << "python3-ezdxf is not installed";
  }
  // ezdxf reads each point of each kind as written.
  const std::string cmd =
      "/usr/bin/python3 -c 'import sys, ezdxf\n"
      "for e in ezdxf.readfile(sys.argv[1]).modelspace().query(\"DIMENSION\"):\n"
      "    print(e.dxf.dimtype, *[\"%g,%g\" % (v.x, v.y) if v is not None else \"-\" for v in\n"
      "        (e.dxf.get(n) for n in (\"defpoint\", \"defpoint2\", \"defpoint3\", \"defpoint4\", \"defpoint5\"))])' '" +
      Path("dims13.dxf") + "'";
  FILE *f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(f), 0) << out;
  EXPECT_EQ(out,
            "0 0,0.5 1,1.5 2,2.5 - -\n"
            "1 10,0.5 11,1.5 12,2.5 - -\n"
            "2 20,0.5 21,1.5 22,2.5 23,3.5 24,4.5\n"
            "3 30,0.5 - - 33,3.5 -\n"
            "4 40,0.5 - - 43,3.5 -\n"
            "5 50,0.5 51,1.5 52,2.5 53,3.5 -\n"
            "70 60,0.5 61,1.5 62,2.5 - -\n"
            "6 70,0.5 71,1.5 72,2.5 - -\n"
            "38 80,0.5 - - - -\n");
}

}  // namespace

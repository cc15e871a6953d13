// Groups the writers leave out or add by their values, in version 13:
// the common groups, VERTEX markers, VPORT 68/69, TEXT and INSERT with
// defaults, ATTRIB justification, VIEWPORT braces, extended data.
#include <cstring>

#include "dxw_fixture.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

// Each test fills a fresh version-13 drawing, saves it and checks which group codes come out and
// in what order. SetUp makes the model, so a test adds tables and entities and then saves.
// SaveChecked saves, runs the fixture's file check and returns the text for closer checks; it uses
// EXPECT because ASSERT cannot stand in a function that returns a value, so a failed save is
// recorded and the test runs on.
struct DxwEdge : DxwDb {
  void SetUp() override
  {
    DxwDb::SetUp();
    Make(13);
  }
  std::string SaveChecked(const char *name)
  {
    std::string text;
    EXPECT_EQ(Save(name, &text), 0);
    dxw_ExpectGoodFile(Path(name), text);
    return text;
  }
};

using Codes = std::vector<int>;

TEST_F(DxwEdge, DefaultsLeaveGroupsOut)
{
  // The second style gives the second TEXT a name other than STANDARD, which is what brings out
  // its group 7.
  Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", "Solid line")});
  Table(TXL_TBL_LAYER, {LayerEntry("0", 7, "CONTINUOUS")});
  Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt"), StyleEntry("STANDARD2", 2, "txt")});
  MDA_PTR p;
  txl_BlockRec *b = (txl_BlockRec *)New(TXL_RT_BLOCK, &p);
  strcpy(b->name, "B1");
  Done(p);
  txl_TextRec *t = (txl_TextRec *)New(TXL_RT(TXL_FAM_TEXT, 0), &p);
  Str(t, &t->value, "");
  t->width = 1.0;
  // Negative zero compares equal to 0.0, so the rotation must count as the default and group 50
  // stay out. The POINT's xangle below tests the same.
  t->rotation = -0.0;
  strcpy(t->style, "STANDARD");
  Done(p);
  txl_TextRec *t2 = (txl_TextRec *)New(TXL_RT(TXL_FAM_TEXT, 0), &p);
  Str(t2, &t2->value, "x");
  t2->width = 1.0;
  strcpy(t2->style, "STANDARD2");
  // A vertical justification alone is enough to add the second point 11, 21, 31 and group 73;
  // group 72 is not among the expected codes.
  t2->vjust = 2;
  Done(p);
  txl_InsertRec *in = (txl_InsertRec *)New(TXL_RT(TXL_FAM_INSERT, 0), &p);
  strcpy(in->block, "B1");
  // Scales and counts of 1 are an INSERT's defaults, so 41 to 43, 70 and 71 stay out.
  in->xscale = in->yscale = in->zscale = 1.0;
  in->columns = in->rows = 1;
  Done(p);
  txl_PointRec *pt = (txl_PointRec *)New(TXL_RT(TXL_FAM_POINT, 0), &p);
  pt->xangle = -0.0;
  Done(p);
  std::string text = SaveChecked("defaults.dxf");
  EXPECT_EQ(dxw_CodesOf(text, "TEXT"), (Codes{5, 100, 8, 100, 10, 20, 30, 40, 1}));
  EXPECT_EQ(dxw_CodesOf(text, "TEXT", 1),
            (Codes{5, 100, 8, 100, 10, 20, 30, 40, 1, 7, 11, 21, 31, 73}));
  EXPECT_EQ(dxw_CodesOf(text, "INSERT"), (Codes{5, 100, 8, 100, 2, 10, 20, 30}));
  EXPECT_EQ(dxw_CodesOf(text, "POINT"), (Codes{5, 100, 8, 100, 10, 20, 30}));
}

// The flags choose the third subclass marker: 192 is 128 + 64 and gives the mesh marker, while 128
// without 64 gives the face record. A width of -1.0 leaves group 40 out, but 0.0 is a real width
// and is written. Group 42 is expected in each case.
TEST_F(DxwEdge, VertexMarkersAndWidths)
{
  BasicTables();
  struct Case { int32_t flags; double width; const char *second; } cases[] = {
      {192, -1.0, "AcDbPolygonMeshVertex"}, {32, -1.0, "AcDb3dPolylineVertex"},
      {128, 0.0, "AcDbFaceRecord"}, {0, -1.0, ""}, {1, 0.0, ""},
  };
  const int n = (int)(sizeof cases / sizeof cases[0]);
  MDA_PTR v[n], p;
  for (int i = 0; i < n; i++) {
    txl_VertexRec *r = (txl_VertexRec *)New(TXL_RT(TXL_FAM_VERTEX, 0), &v[i]);
    r->flags = cases[i].flags;
    r->start_width = r->end_width = cases[i].width;
    Done(v[i]);
  }
  txl_PolylineRec *pl = (txl_PolylineRec *)New(TXL_RT(TXL_FAM_POLYLINE, 0), &p);
  pl->vertex_count = n;
  pl->vertices_follow = 1;
  mda_AllocMemory(0, pl, n * sizeof(MDA_PTR), &pl->vertices);
  for (int i = 0; i < n; i++) mda_SetPtrField(p, v[i], &pl->vertices[i]);
  Done(p);
  std::string text;
  ASSERT_EQ(Save("vertex.dxf", &text), 0);
  auto g = dxw_Groups(text);
  // Counts VERTEX entities in file order, which matches the order of cases because the polyline
  // lists its vertices that way. The check after the loop shows that none was lost.
  int k = -1;
  for (size_t i = 0; i < g.size(); i++) {
    if (g[i] != std::make_pair(0, std::string("VERTEX"))) continue;
    k++;
    std::vector<std::string> markers;
    bool has40 = false, has42 = false;
    // The next group 0 starts another entity, so the scan ends there.
    for (size_t j = i + 1; j < g.size() && g[j].first != 0; j++) {
      if (g[j].first == 100) markers.push_back(g[j].second);
      has40 |= g[j].first == 40;
      has42 |= g[j].first == 42;
    }
    std::vector<std::string> want = {"AcDbEntity", "AcDbVertex"};
    if (*cases[k].second) want.push_back(cases[k].second);
    EXPECT_EQ(markers, want) << k;
    EXPECT_EQ(has40, cases[k].width == 0.0) << k;
    EXPECT_TRUE(has42) << k;
  }
  EXPECT_EQ(k, n - 1);
}

TEST_F(DxwEdge, ViewportsAndTheirData)
{
  BasicTables();
  MDA_PTR e0, e1, p;
  txl_VportEntry *v = (txl_VportEntry *)New(TXL_RT_ENTRY(TXL_TBL_VPORT), &e0);
  strcpy(v->p.name, "*ACTIVE");
  v->aspect = 1.5;
  v->height = 1.0;
  v->direction[2] = 1.0;
  Done(e0);
  txl_VportEntry *w = (txl_VportEntry *)New(TXL_RT_ENTRY(TXL_TBL_VPORT), &e1);
  strcpy(w->p.name, "SECOND");
  w->id = 1;
  w->height = 1.0;
  w->aspect = 1.0;
  w->direction[2] = 1.0;
  Done(e1);
  Table(TXL_TBL_VPORT, {e0, e1});
  txl_ViewportRec *vp = (txl_ViewportRec *)New(TXL_RT(TXL_FAM_VIEWPORT, 0), &p);
  vp->width = vp->height = 10;
  vp->id = 2;
  vp->p.eh.paperspace = 1;
  Done(p);
  std::string text = SaveChecked("vport.dxf");
  Codes a = dxw_CodesOf(text, "VPORT"), b = dxw_CodesOf(text, "VPORT", 1);
  // The first entry's id was not set, so neither group appears; the second has id 1 and gets 69
  // alone.
  EXPECT_EQ(std::count(a.begin(), a.end(), 68) + std::count(a.begin(), a.end(), 69), 0);
  EXPECT_EQ(std::count(b.begin(), b.end(), 69), 1);
  EXPECT_EQ(std::count(b.begin(), b.end(), 68), 0);
  // An empty inner list closes directly before the brace of the list around it.
  EXPECT_NE(text.find("1002\r\n{\r\n1002\r\n}\r\n1002\r\n}\r\n"), std::string::npos);
}

// An item of a code the writer has no value kind for is reported and left
// out; the application's other items are written.
TEST_F(DxwEdge, ExtendedDataWithAnUnknownCode)
{
  BasicTables();
  MDA_PTR p;
  txl_CircleRec *c = (txl_CircleRec *)New(TXL_RT(TXL_FAM_CIRCLE, 0), &p);
  c->radius = 1;
  txl_XDataItem *items = XData(c, &c->p.xdata, 3);
  items[0].code = 1070, items[0].value.i = 5;
  // The bad item stands between two good ones, so the test also shows that writing goes on after
  // it.
  items[1].code = 1001, items[1].value.i = 6;
  items[2].code = 1040, items[2].value.r[0] = 2.5;
  Done(p);
  // The error count is taken before the save, so that only the errors it adds are judged.
  int32_t before = msg_LevelCount(MSG_ERROR);
  std::string text = SaveChecked("xdata.dxf");
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), before + 1);
  EXPECT_NE(text.find("1001\r\nACAD\r\n1070\r\n     5\r\n1040\r\n2.5\r\n"), std::string::npos);
}

}  // namespace

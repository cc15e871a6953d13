/*
** test_geom_records.cpp -- the POLYLINE, VERTEX, ARC and SOLID record
** builders.
*/
#include "test_geom_fixture.h"

namespace {

// Calls the record builders directly, with no store element behind them, and reads the results
// back as copies from the drawing database. The polyline and vertex builders take their attributes
// as an argument and return a pointer. The solid and arc builders have no such arguments: the test
// sets layer, line type and colour in globals and finds the new records in txlo_MadeRecords.
class GeomRecords : public Geom {};

txlo_Attributes Attrs(double width)
{
  txlo_Attributes a{};
  a.line_style = 0;
  a.pen = 2;
  a.width = width;
  return a;
}

TEST_F(GeomRecords, PolylineOfThreePoints)
{
  const double pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  MDA_PTR pl = MDA_NULL_PTR;
  ASSERT_EQ(txlo_CreatePolyline(0, MDA_NULL_PTR, 0, 3, pts, db, Attrs(0.75), &pl), 0);
  auto p = Rec<txl_PolylineRec>(pl);
  EXPECT_EQ(p.vertices_follow, 1);
  EXPECT_EQ(p.m_count, 3);
  EXPECT_EQ(p.vertex_count, 3);
  EXPECT_EQ(p.start_width, 0.75);
  // The expected colour comes from the same pen mapping, so this checks that pen 2 reaches the
  // polyline and its vertices, not which colour it maps to.
  int32_t colour = 0;
  txlo_EntityColor(2, &colour);
  EXPECT_EQ(p.p.eh.colour, colour);
  auto v = Vertices(pl);
  ASSERT_EQ(v.size(), 3u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(v[i].location[0], pts[i][0]);
    EXPECT_EQ(v[i].location[1], pts[i][1]);
    EXPECT_EQ(v[i].start_width, 0.75);
    EXPECT_EQ(v[i].end_width, 0.75);
    EXPECT_EQ(v[i].bulge, 0.0);
    EXPECT_EQ(v[i].p.eh.colour, colour);
  }
}

TEST_F(GeomRecords, VertexMeshIndicesCountFromOne)
{
  // Each index goes up by one: 0, 1, 2, 0 is stored as 1, 2, 3, 1.
  const int32_t mesh[4] = {0, 1, 2, 0};
  const double at[3] = {1, 2, 3};
  MDA_PTR v = MDA_NULL_PTR;
  ASSERT_EQ(txlo_CreateVertex(0, MDA_NULL_PTR, at, 0.5, 128, mesh, db, Attrs(0.0), &v), 0);
  auto r = Rec<txl_VertexRec>(v);
  EXPECT_EQ(r.face[0], 1);
  EXPECT_EQ(r.face[1], 2);
  EXPECT_EQ(r.face[2], 3);
  EXPECT_EQ(r.face[3], 1);
  EXPECT_EQ(r.flags, 128);
  EXPECT_EQ(r.bulge, 0.5);
  EXPECT_EQ(r.location[2], 3.0);
}

TEST_F(GeomRecords, AppendVertexBeyondTheEndLeavesGapsNull)
{
  const double pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  MDA_PTR pl = MDA_NULL_PTR;
  ASSERT_EQ(txlo_CreatePolyline(0, MDA_NULL_PTR, 0, 3, pts, db, Attrs(0.0), &pl), 0);
  void *data = nullptr;
  // The append works on the record itself, so the polyline stays locked for writing until its new
  // vertex array has been read.
  ASSERT_EQ(mda_LockEntity(MDA_LOCK_WRITE, pl, &data), 0);
  txl_PolylineRec *p = (txl_PolylineRec *)data;
  const double at[3] = {5, 5, 0};
  MSG_ID st = 0;
  // Index 5 counts from zero. With three vertices present the count becomes 6, and slots 3 and 4
  // are left null.
  txlo_AppendVertex(at, 0.2, 0.3, 0, 0.0, 5, p, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(p->vertex_count, 6);
  EXPECT_TRUE(MDA_PTR_IS_NULL(p->vertices[3]));
  EXPECT_TRUE(MDA_PTR_IS_NULL(p->vertices[4]));
  MDA_PTR last = p->vertices[5];
  ASSERT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, pl), 0);
  auto v = Rec<txl_VertexRec>(last);
  EXPECT_EQ(v.location[0], 5.0);
  EXPECT_EQ(v.start_width, 0.2);
  EXPECT_EQ(v.bulge, 0.3);
}

TEST_F(GeomRecords, ArrowSolidAndArc)
{
  strcpy(txlo_HeaderLayer, "DIMS");
  strcpy(txlo_HeaderLineType, "CONTINUOUS");
  txlo_HeaderColour = 3;
  // The list is global, and the reads of entries 0 and 1 below need it to start empty.
  txlo_MadeRecords.count = 0;
  // The heights 9 here and 4 in the arc's centre must come out as 0. The fourth corner repeats the
  // third, which makes the solid a triangle.
  const double tri[3][3] = {{0, 0, 9}, {1, 0, 9}, {0.5, 1, 9}};
  MSG_ID st = -1;
  txlo_AddSolidRecord(tri, &st);
  ASSERT_EQ(st, 0);
  const double c[3] = {2, 3, 4};
  txlo_AddArcRecord(c, 1.5, 10.0, 80.0, &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(txlo_MadeRecords.count, 2);
  auto s = Rec<txl_SolidRec>(txlo_MadeRecords.ptrs[0]);
  EXPECT_EQ(s.corner[3][0], s.corner[2][0]);
  EXPECT_EQ(s.corner[3][1], s.corner[2][1]);
  for (int i = 0; i < 4; i++) EXPECT_EQ(s.corner[i][2], 0.0);
  EXPECT_STREQ(s.p.eh.layer, "DIMS");
  EXPECT_EQ(s.p.eh.colour, 3);
  auto a = Rec<txl_ArcRec>(txlo_MadeRecords.ptrs[1]);
  EXPECT_EQ(a.centre[0], 2.0);
  EXPECT_EQ(a.centre[2], 0.0);
  EXPECT_EQ(a.radius, 1.5);
  EXPECT_EQ(a.end_angle, 80.0);
}

TEST_F(GeomRecords, Defaults)
{
  txl_PolylineRec p;
  // Filled with a non-zero pattern, so a field that the initialiser forgets cannot pass as zero by
  // chance.
  memset(&p, 0x5a, sizeof p);
  txlo_InitPolylineFields(&p);
  EXPECT_EQ(p.vertices_follow, 1);
  EXPECT_EQ(p.vertex_count, 0);
  EXPECT_EQ(p.vertices, nullptr);
  EXPECT_EQ(p.start_width, 0.0);
  txl_VertexRec v;
  memset(&v, 0x5a, sizeof v);
  txlo_InitVertexFields(&v);
  // Vertex widths start at -1.0, unlike the polyline's 0.0, so an untouched width differs from a
  // width of zero.
  EXPECT_EQ(v.start_width, -1.0);
  EXPECT_EQ(v.end_width, -1.0);
  EXPECT_EQ(v.bulge, 0.0);
  EXPECT_EQ(v.flags, 0);
}

}  // namespace

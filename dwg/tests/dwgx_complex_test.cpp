// Entities with sub-entities or references: INSERT and its attributes,
// POLYLINE of every kind and its vertices, block definitions (nested,
// anonymous), DIMENSION, VIEWPORT and its view settings.
#include <cmath>
#include <cstring>

#include "dwgx_fixture.h"

namespace {

// Checks, by building a small drawing database in memory and reading back what is written from it,
// how compound entities come out. Each test calls MakeDwg and BasicTables, makes its records, runs
// Begin once, and only then reads ModelSpace, PaperSpace or Blocks. Children are made before their
// owner, because the owner's record holds their MDA_PTRs. HandleOf ties a source record to the
// entity written for it, so the tests compare identity as well as kind and order. Records left out
// or names not found show up as message counts rather than as a failing Begin.
const double kY[3] = {0, 1, 0}, kXY[3] = {1, 1, 0};

struct DwgxComplex : DwgxDb {
  // The inblock mark keeps the attribute from counting as a top-level entity; it is reached
  // through the attribs array of the INSERT that owns it. The paper flag is the attribute's own
  // and may differ from the INSERT's.
  MDA_PTR Attrib(const char *tag, const char *value, int paper = 0)
  {
    MDA_PTR p;
    txl_AttribRec *r = (txl_AttribRec *)New(TXL_RT(TXL_FAM_ATTRIB, 0), &p);
    Str(r, &r->tag, tag);
    Str(r, &r->value, value);
    r->p.eh.inblock = TXL_INBLOCK;
    r->p.eh.paperspace = paper;
    Done(p);
    return p;
  }
  MDA_PTR Insert(const char *block, const std::vector<MDA_PTR> &attribs, int paper = 0)
  {
    MDA_PTR p;
    txl_InsertRec *r = (txl_InsertRec *)New(TXL_RT(TXL_FAM_INSERT, 0), &p);
    Name(r->block, block);
    r->insert[0] = 10;
    r->xscale = r->yscale = r->zscale = 2;
    // A negative angle on purpose: -90 degrees is reduced to 270, which reads back as 270 / 180 *
    // pi = 1.5 pi.
    r->rotation = -90;
    r->p.eh.paperspace = paper;
    r->attribs_follow = 1;   // what the array says counts
    r->attrib_count = (int32_t)attribs.size();
    if (!attribs.empty()) {
      // The pointer array is allocated against the record r, with room for one MDA_PTR per
      // attribute, and 0 means success. EXPECT is used because gtest's ASSERT macros need a
      // function returning void, and this one returns the new record.
      EXPECT_EQ(mda_AllocMemory(0, r, (uint32_t)(attribs.size() * sizeof(MDA_PTR)), &r->attribs), 0);
      for (size_t i = 0; i < attribs.size(); i++) r->attribs[i] = attribs[i];
    }
    Done(p);
    return p;
  }
  // Fills the same curve and face values whatever the flags are, so a test can see which of them
  // the flags let through. A width of -1 stands for none given, and the tangent is in degrees. The
  // default inblock of 1 makes the vertex a part of its polyline.
  MDA_PTR Vertex(double x, double width, int flags = 0, int inblock = 1)
  {
    MDA_PTR p;
    txl_VertexRec *r = (txl_VertexRec *)New(TXL_RT(TXL_FAM_VERTEX, 0), &p);
    r->location[0] = x;
    r->start_width = width;
    r->end_width = -1;
    r->bulge = 0.5;
    r->flags = flags;
    r->tangent = 90;
    r->face[0] = 1;
    r->face[1] = -2;
    r->face[2] = 3;
    r->p.eh.inblock = (uint8_t)inblock;
    Done(p);
    return p;
  }
  // Gives each family the same counts, densities, elevation and width, so differences between the
  // written kinds come from the family and the curve order alone. The vertices are written in the
  // order of the array.
  MDA_PTR Polyline(int family, const std::vector<MDA_PTR> &vertices, int order = 3)
  {
    MDA_PTR p;
    txl_PolylineRec *r = (txl_PolylineRec *)New(TXL_RT(family, 0), &p);
    r->elev_point[2] = 4;
    r->start_width = 0.5;
    r->m_count = 2;
    r->n_count = 3;
    r->m_density = 6;
    r->n_density = 7;
    r->curve_order = order;
    r->vertex_count = (int32_t)vertices.size();
    if (!vertices.empty()) {
      EXPECT_EQ(mda_AllocMemory(0, r, (uint32_t)(vertices.size() * sizeof(MDA_PTR)), &r->vertices), 0);
      for (size_t i = 0; i < vertices.size(); i++) r->vertices[i] = vertices[i];
    }
    Done(p);
    return p;
  }
};

TEST_F(DwgxComplex, InsertsWithAndWithoutAttributes)
{
  MakeDwg(12);
  BasicTables();
  MDA_PTR b = Block("BOLT", {Line(kO, kX)});
  MDA_PTR plain = Insert("BOLT", {});
  MDA_PTR a1 = Attrib("SIZE", "M8"), a2 = Attrib("LEN", "40");
  MDA_PTR with = Insert("BOLT", {a1, a2});
  MDA_PTR paper_a = Attrib("P", "1", 0);   // its INSERT's space counts
  MDA_PTR paper = Insert("BOLT", {paper_a}, 1);
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> model = ModelSpace(), ps = PaperSpace();
  // The first INSERT has no attributes and so no SEQEND; the second is followed by its two ATTRIBs
  // in array order and one SEQEND. The third INSERT and its attribute must not appear here,
  // although that attribute's own flag says model space.
  ASSERT_EQ(Kinds(model),
            (std::vector<int>{DWG_INSERT, DWG_INSERT, DWG_ATTRIB, DWG_ATTRIB, DWG_SEQEND}));
  EXPECT_TRUE(SameHandle(model[0].h.handle, HandleOf(plain)));
  // The record was filled with attribs_follow = 1 but an attrib_count of 0, and the count wins.
  EXPECT_EQ(model[0].d.insert.attribs_follow, 0);
  EXPECT_TRUE(SameHandle(model[0].d.insert.block, HandleOf(b)));
  EXPECT_EQ(model[0].d.insert.x_scale, 2);
  EXPECT_EQ(model[0].d.insert.rotation, 1.5 * M_PI);
  // Insert() sets neither count, so a plain insert must come out as an array of one by one.
  EXPECT_EQ(model[0].d.insert.columns, 1);
  EXPECT_EQ(model[0].d.insert.rows, 1);
  EXPECT_TRUE(SameHandle(model[1].h.handle, HandleOf(with)));
  EXPECT_EQ(model[1].d.insert.attribs_follow, 1);
  EXPECT_TRUE(SameHandle(model[2].h.handle, HandleOf(a1)));
  EXPECT_STREQ(model[2].d.attrib.tag, "SIZE");
  EXPECT_STREQ(model[2].d.attrib.value, "M8");
  EXPECT_TRUE(SameHandle(model[3].h.handle, HandleOf(a2)));
  ASSERT_EQ(Kinds(ps), (std::vector<int>{DWG_INSERT, DWG_ATTRIB, DWG_SEQEND}));
  EXPECT_TRUE(SameHandle(ps[0].h.handle, HandleOf(paper)));
  EXPECT_EQ(ps[2].h.flags & DWG_ENT_PAPER_SPACE, DWG_ENT_PAPER_SPACE);
  EXPECT_EQ(msg_MessageCount(DWGW_ATTRIB_ALONE), 0);
}

TEST_F(DwgxComplex, AnInsertOfNoBlockIsLeftOutAndReported)
{
  MakeDwg(12);
  BasicTables();
  Insert("NOWHERE", {});
  // A sound entity made after the bad INSERT shows that leaving one out neither fails Begin nor
  // stops what follows.
  Line(kO, kXY);
  ASSERT_EQ(Begin(), 0);
  EXPECT_EQ(Kinds(ModelSpace()), (std::vector<int>{DWG_LINE}));
  EXPECT_EQ(msg_MessageCount(DWGW_NO_BLOCK), 1);
}

TEST_F(DwgxComplex, PolylinesOfEveryKind)
{
  MakeDwg(12);
  BasicTables();
  // Each row gives a family and curve order, then the flags and curve type expected for them. The
  // order picks the type within one family: TXL_FAM_PLINE_SPLINE of order 2 gives 5 and of order 3
  // gives 6, both with flags 4.
  const struct { int family, order, flags, type; } cases[] = {
    {TXL_FAM_POLYLINE, 3, 0, 0},         {TXL_FAM_PLINE_3D, 3, 8, 0},
    {TXL_FAM_PLINE_FIT, 3, 2, 0},        {TXL_FAM_PLINE_SPLINE, 2, 4, 5},
    {TXL_FAM_PLINE_SPLINE, 3, 4, 6},     {TXL_FAM_PLINE_3DSPLINE, 2, 8, 5},
    {TXL_FAM_PLINE_3DBEZIER, 3, 8, 8},   {TXL_FAM_PLINE_MESH, 3, 16, 0},
    {TXL_FAM_PLINE_PFACE, 3, 64, 0},     {TXL_FAM_PLINE_SMESH, 2, 16, 5},
    {TXL_FAM_PLINE_BMESH, 3, 16, 8},
  };
  // One vertex each, so a case is written as exactly three entities: POLYLINE, VERTEX, SEQEND. The
  // 3 * i indexing below rests on this.
  for (const auto &c : cases) Polyline(c.family, {Vertex(1, 2)}, c.order);
  // Closed in both directions with line-type generation; then one of a
  // thickness (member 1), which keeps its kind's flags.
  MDA_PTR closed = Polyline(TXL_FAM_PLINE_MESH, {});
  {
    txl_PolylineRec *r;
    // Polyline() has already finished this record with Done, so it is locked again to be changed
    // and needs a second Done.
    ASSERT_EQ(mda_LockEntity(0, closed, (void **)&r), 0);
    // These three add 1, 32 and 128 to the 16 that a mesh has by its kind, giving the 177 expected
    // below.
    r->closed = r->closed_n = r->ltype_gen = 1;
    Done(closed);
  }
  MDA_PTR thick;
  txl_PolylineRec *r = (txl_PolylineRec *)New(TXL_RT(TXL_FAM_PLINE_FIT, 1), &thick);
  r->p.eh.thickness = 2;
  Done(thick);
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> got = ModelSpace();
  size_t n = sizeof cases / sizeof cases[0];
  // The 11 cases give 33 entities, and the closed and the thick polyline add a POLYLINE and a
  // SEQEND each: 37 in all. It must be an ASSERT, since the checks below index got by these
  // positions.
  ASSERT_EQ(got.size(), 3 * n + 2 + 2);
  for (size_t i = 0; i < n; i++) {
    SCOPED_TRACE(cases[i].family);
    const DwgEntity &p = got[3 * i], &v = got[3 * i + 1];
    ASSERT_EQ(p.h.kind, DWG_POLYLINE);
    EXPECT_EQ(p.d.polyline.flags, cases[i].flags);
    EXPECT_EQ(p.d.polyline.curve_type, cases[i].type);
    EXPECT_EQ(p.d.polyline.elevation, 4);
    EXPECT_EQ(p.d.polyline.start_width, 0.5);
    EXPECT_EQ(p.d.polyline.m_count, 2);
    EXPECT_EQ(p.d.polyline.n_count, 3);
    EXPECT_EQ(p.d.polyline.m_density, 6);
    EXPECT_EQ(p.d.polyline.n_density, 7);
    ASSERT_EQ(v.h.kind, DWG_VERTEX);
    EXPECT_EQ(v.d.vertex.location[0], 1);
    EXPECT_EQ(v.d.vertex.start_width, 2);
    EXPECT_EQ(v.d.vertex.start_width_present, 1);
    EXPECT_EQ(v.d.vertex.end_width, 0);   // -1: none given
    EXPECT_EQ(v.d.vertex.end_width_present, 0);
    EXPECT_EQ(v.d.vertex.bulge, 0.5);
    EXPECT_EQ(v.d.vertex.tangent, M_PI / 2);
    EXPECT_EQ(got[3 * i + 2].h.kind, DWG_SEQEND);
  }
  // No vertices: still closed by a SEQEND.
  EXPECT_EQ(got[3 * n].d.polyline.flags, 16 + 1 + 32 + 128);
  EXPECT_EQ(got[3 * n + 1].h.kind, DWG_SEQEND);
  EXPECT_EQ(got[3 * n + 2].d.polyline.flags, 2);
  EXPECT_EQ(got[3 * n + 2].h.thickness, 2);
}

TEST_F(DwgxComplex, PolyfaceFaceRecordsKeepTheirIndexes)
{
  MakeDwg(12);
  BasicTables();
  // Both vertices carry the same face indexes 1, -2, 3; only the flags differ. The corner, 64 +
  // 128, must report no face indexes, while the face record, 128 alone, must report three and keep
  // the minus sign.
  MDA_PTR corner = Vertex(1, -1, 64 + 128), face = Vertex(0, -1, 128);
  Polyline(TXL_FAM_PLINE_PFACE, {corner, face});
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> got = ModelSpace();
  ASSERT_EQ(Kinds(got), (std::vector<int>{DWG_POLYLINE, DWG_VERTEX, DWG_VERTEX, DWG_SEQEND}));
  EXPECT_EQ(got[1].d.vertex.face_count, 0);
  EXPECT_EQ(got[2].d.vertex.face_count, 3);
  EXPECT_EQ(got[2].d.vertex.faces[0], 1);
  EXPECT_EQ(got[2].d.vertex.faces[1], -2);
  EXPECT_EQ(got[2].d.vertex.faces[2], 3);
}

TEST_F(DwgxComplex, NestedAndAnonymousBlocks)
{
  MakeDwg(12);
  BasicTables();
  MDA_PTR line = Line(kO, kX);
  MDA_PTR inner = Block("INNER", {line});
  MDA_PTR nested_insert = Insert("INNER", {});
  MDA_PTR attdef;
  txl_AttdefRec *ad = (txl_AttdefRec *)New(TXL_RT(TXL_FAM_ATTDEF, 0), &attdef);
  Str(ad, &ad->tag, "T");
  Done(attdef);
  MDA_PTR outer = Block("OUTER", {nested_insert}, {attdef}, 2);
  MDA_PTR dimline = Line(kO, kY);
  MDA_PTR anon = Block("*D1", {dimline}, {}, 1);
  MDA_PTR top = Insert("OUTER", {});
  ASSERT_EQ(Begin(), 0);
  std::vector<dwg_BlockRecord> blocks = Blocks();
  ASSERT_EQ(blocks.size(), 5u);   // the three, then the two space blocks
  const char *names[] = {"INNER", "OUTER", "*D1"};
  const MDA_PTR ptrs[] = {inner, outer, anon};
  const int flags[] = {0, 2, 1};
  // The blocks are expected in the order they were made, each with the flags given as the last
  // argument of Block(), or 0 where none was given.
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(blocks[i].name, names[i]);
    EXPECT_EQ(blocks[i].flags, flags[i]);
    EXPECT_TRUE(SameHandle(blocks[i].handle, HandleOf(ptrs[i])));
  }
  std::vector<DwgEntity> in = BlockEntities(blocks[0].handle);
  ASSERT_EQ(Kinds(in), (std::vector<int>{DWG_BLOCK, DWG_LINE, DWG_ENDBLK}));
  EXPECT_STREQ(in[0].d.block.name, "INNER");
  // The block record takes the source definition's handle, so the BLOCK entity that opens its
  // contents needs one of its own. References such as the nested INSERT's name the record, not
  // that entity.
  EXPECT_FALSE(SameHandle(in[0].h.handle, blocks[0].handle));
  EXPECT_TRUE(SameHandle(in[1].h.handle, HandleOf(line)));
  std::vector<DwgEntity> out = BlockEntities(blocks[1].handle);
  // The attribute definitions, passed to Block() as a separate list, come before the block's other
  // members.
  ASSERT_EQ(Kinds(out), (std::vector<int>{DWG_BLOCK, DWG_ATTDEF, DWG_INSERT, DWG_ENDBLK}));
  EXPECT_TRUE(SameHandle(out[2].h.handle, HandleOf(nested_insert)));
  EXPECT_TRUE(SameHandle(out[2].d.insert.block, blocks[0].handle));
  // The insert inside a block is written there only; the top-level one is
  // the model space's only entity.
  std::vector<DwgEntity> model = ModelSpace();
  ASSERT_EQ(Kinds(model), (std::vector<int>{DWG_INSERT}));
  EXPECT_TRUE(SameHandle(model[0].h.handle, HandleOf(top)));
  EXPECT_EQ(Kinds(BlockEntities(blocks[2].handle)),
            (std::vector<int>{DWG_BLOCK, DWG_LINE, DWG_ENDBLK}));
  EXPECT_EQ(msg_MessageCount(DWGW_NO_ENTITIES), 0);
}

// A block's members are written in the block only, even when their flag
// says top level (the output side attaches a symbol's ATTDEF so): written
// at the top level first, they would be missing from the block.
TEST_F(DwgxComplex, MembersFlaggedTopLevelStayInTheirBlock)
{
  MakeDwg(12);
  BasicTables();
  MDA_PTR attdef;
  txl_AttdefRec *ad = (txl_AttdefRec *)New(TXL_RT(TXL_FAM_ATTDEF, 0), &attdef);
  Str(ad, &ad->tag, "T");
  Done(attdef);
  MDA_PTR member = Line(kO, kX);
  MDA_PTR top = Line(kO, kY);
  Block("SYM", {member}, {attdef}, 2);
  for (MDA_PTR p : {attdef, member}) {
    // ATTDEF and LINE records begin with the same prefix, so one pointer type serves to change
    // either. The flag is cleared only after Block() has taken the records in, so the block lists
    // them while they claim to be top level.
    txl_EntityPrefix *e;
    ASSERT_EQ(mda_LockEntity(0, p, (void **)&e), 0);
    e->eh.inblock = 0;
    Done(p);
  }
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> model = ModelSpace();
  ASSERT_EQ(Kinds(model), (std::vector<int>{DWG_LINE}));
  EXPECT_TRUE(SameHandle(model[0].h.handle, HandleOf(top)));
  std::vector<DwgEntity> in = BlockEntities(Blocks()[0].handle);
  ASSERT_EQ(Kinds(in), (std::vector<int>{DWG_BLOCK, DWG_ATTDEF, DWG_LINE, DWG_ENDBLK}));
  EXPECT_TRUE(SameHandle(in[1].h.handle, HandleOf(attdef)));
  EXPECT_TRUE(SameHandle(in[2].h.handle, HandleOf(member)));
}

TEST_F(DwgxComplex, DimensionsByBlockNameAndStyle)
{
  MakeDwg(12);
  BasicTables();
  MDA_PTR anon = Block("*D2", {Line(kO, kY)}, {}, 1);
  MDA_PTR p;
  txl_DimensionRec *d = (txl_DimensionRec *)New(TXL_RT(TXL_FAM_DIMENSION, 0), &p);
  Name(d->block, "*D2");
  // No such style is in the tables; the dimension is expected to fall back to the style the
  // drawing header names.
  Name(d->style, "NONE_SUCH");
  d->defpoint[0] = 1;
  d->text_mid[0] = 2;
  d->text_mid[1] = 3;
  d->text_mid[2] = 4;
  d->type = 1;
  Str(d, &d->text, "<>mm");
  d->point13[0] = 13;
  d->point14[0] = 14;
  d->point15[0] = 15;
  d->point16[0] = 16;
  d->leader_length = 5;
  d->angle = 30;
  d->horiz_dir = -90;
  // Two full turns, which must reduce to exactly 0.
  d->oblique = 720;
  d->text_rotation = 1;
  Done(p);
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> got = ModelSpace();
  // One entity only: the line in *D2 belongs to its block and must not show up beside the
  // dimension.
  ASSERT_EQ(got.size(), 1u);
  const dwg_DimensionData &x = got[0].d.dimension;
  EXPECT_TRUE(SameHandle(x.block, HandleOf(anon)));
  EXPECT_TRUE(SameHandle(x.dimstyle, dwgx_Save.header->dimstyle));
  EXPECT_EQ(x.point10[0], 1);
  EXPECT_EQ(x.text_x, 2);
  EXPECT_EQ(x.text_y, 3);
  EXPECT_EQ(x.clone_present, 0);
  EXPECT_EQ(x.type, 1);
  EXPECT_STREQ(x.text, "<>mm");
  EXPECT_EQ(x.arc_point[0], 16);
  EXPECT_EQ(x.point13[0], 13);
  EXPECT_EQ(x.point14[0], 14);
  EXPECT_EQ(x.point15[0], 15);
  EXPECT_EQ(x.leader_length, 5);
  // Exact degrees to radians, reduced into one turn.
  EXPECT_EQ(x.rotation, 30.0 / 180 * M_PI);
  EXPECT_EQ(x.horizontal, 1.5 * M_PI);
  EXPECT_EQ(x.oblique, 0);
  EXPECT_EQ(x.text_rotation, 1.0 / 180 * M_PI);
}

TEST_F(DwgxComplex, ViewportSettingsLeadItsOwnExtendedData)
{
  MakeDwg(12);
  BasicTables();
  // Only one of the two names frozen below gets a layer, so one can be resolved to a handle and
  // the other cannot.
  Table(TXL_TBL_LAYER, {LayerEntry("FROZEN", 1, "CONTINUOUS")});
  MDA_PTR p;
  txl_ViewportRec *v = (txl_ViewportRec *)New(TXL_RT(TXL_FAM_VIEWPORT, 0), &p);
  v->p.eh.paperspace = 1;
  v->centre[0] = 5;
  v->width = 10;
  v->height = 8;
  v->id = 2;
  v->status = 1;
  v->data_version = 16;
  v->target[0] = 1;
  v->direction[2] = 1;
  v->twist = 0.25;
  v->view_height = 9;
  v->lens = 50;
  v->circle_zoom = 100;
  v->snap_angle = 90;
  v->grid_spacing[1] = 0.5;
  v->hidden_in_plot = 1;
  v->frozen_count = 2;
  ASSERT_EQ(mda_AllocMemory(0, v, 2 * TXL_NAME_LEN, &v->frozen), 0);
  strcpy(v->frozen[0], "FROZEN");
  strcpy(v->frozen[1], "GONE");
  txl_XDataItem *it = XData(v, &v->p.xdata, 1);
  it[0].code = 1070;
  it[0].kind = TXL_XD_INT;
  it[0].value.i = 77;
  Done(p);
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> ps = PaperSpace();
  ASSERT_EQ(ps.size(), 1u);
  const dwg_ViewportData &x = ps[0].d.viewport;
  EXPECT_EQ(x.centre[0], 5);
  EXPECT_EQ(x.width, 10);
  EXPECT_EQ(x.height, 8);
  EXPECT_EQ(x.id, 2);
  EXPECT_EQ(x.status, 1);
  std::vector<dwg_XdataItem> items = Xdata(ps[0].h.xdata);
  std::vector<int> codes;
  for (const auto &i : items) codes.push_back(i.code);
  // The viewport's settings come first, under the ACAD application; the last two codes, 1001 and
  // 1070, are the item given by the test itself. There is a single 1003 although two layers were
  // listed, because GONE has no layer to name.
  const std::vector<int> want = {1001, 1000, 1002, 1070, 1010, 1010, 1040, 1040, 1040, 1040, 1040,
                                 1040, 1040, 1070, 1070, 1070, 1070, 1070, 1070, 1070, 1070, 1040,
                                 1040, 1040, 1040, 1040, 1040, 1040, 1070, 1002, 1003, 1002, 1002,
                                 1001, 1070};
  // The checks below pick items by position, up to 34, so the whole sequence has to match first.
  ASSERT_EQ(codes, want);
  dwg_Handle acad, frozen;
  ASSERT_TRUE(dwg_AppidFind(dwgx_Save.slot, "ACAD", &acad) &&
              dwg_LayerFind(dwgx_Save.slot, "FROZEN", &frozen));
  // The application is held as an 8-byte handle, not as its name; the frozen layer at item 30 is
  // held the same way.
  EXPECT_EQ(memcmp(items[0].value, acad.b, 8), 0);
  EXPECT_STREQ((const char *)items[1].value, "MVIEW");
  EXPECT_EQ(items[2].value[0], '{');
  int16_t s;
  memcpy(&s, items[3].value, 2);
  EXPECT_EQ(s, 16);
  double d[3];
  memcpy(d, items[4].value, 24);
  EXPECT_EQ(d[0], 1);
  memcpy(d, items[6].value, 8);
  // The twist comes through as it was given, while the snap angle at item 21 is turned from
  // degrees into radians.
  EXPECT_EQ(d[0], 0.25);
  memcpy(d, items[21].value, 8);
  EXPECT_EQ(d[0], M_PI / 2);   // the snap angle in radians
  memcpy(d, items[27].value, 8);
  EXPECT_EQ(d[0], 0.5);
  EXPECT_EQ(memcmp(items[30].value, frozen.b, 8), 0);
  EXPECT_EQ(items[31].value[0], '}');
  EXPECT_EQ(items[32].value[0], '}');
  memcpy(&s, items[34].value, 2);
  EXPECT_EQ(s, 77);
  EXPECT_EQ(msg_MessageCount(DWGW_NO_SUCH_NAME), 1);   // GONE
}

}  // namespace

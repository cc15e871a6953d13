// Saving drawing databases built in the test: golden files of version 12
// and 13, the save hook's checks, failures that keep the old file, handles
// and the seed, long saves and 32-bit counts.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>

#include "dxw_fixture.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

// Builds one drawing in memory and saves it as version 12 and as version 13, comparing each text
// with its golden file and counting or searching for records that tell the versions apart. Make
// has to run before Sample, since it creates the database that Sample fills. Within Sample,
// records that others point to are made first, so their pointers exist when the owner's list is
// filled. Any change to Sample alters both golden files and the counts in the version 12 test.
struct DxwSave : DxwDb {
  // A small drawing with one of each common kind of entity, a block with
  // an attribute definition and an INSERT of it with two attributes.
  void Sample()
  {
    Table(TXL_TBL_LTYPE, {LtypeEntry("CONTINUOUS", "Solid line")});
    // The checker wants every referenced layer and line type defined, so WALLS must be here for
    // the first line, and CONTINUOUS above for both layers.
    Table(TXL_TBL_LAYER, {LayerEntry("0", 7, "CONTINUOUS"), LayerEntry("WALLS", 1, "CONTINUOUS")});
    Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt")});
    const double a[3] = {0, 0, 0}, b[3] = {100, 50.5, 0};
    Line(a, b, "WALLS");
    MDA_PTR p;
    txl_CircleRec *c = (txl_CircleRec *)New(TXL_RT(TXL_FAM_CIRCLE, 0), &p);
    c->centre[0] = 10;
    c->radius = 2.5;
    c->p.eh.colour = 3;
    Done(p);
    txl_ArcRec *arc = (txl_ArcRec *)New(TXL_RT(TXL_FAM_ARC, 1), &p);
    // A value with no finite decimal form puts rounding into the golden text: the writer gives
    // 0.333333333333333, fifteen digits.
    arc->radius = 1.0 / 3;
    arc->start_angle = 45;
    arc->end_angle = 180;
    arc->p.eh.thickness = 2;
    Done(p);
    txl_TextRec *t = (txl_TextRec *)New(TXL_RT(TXL_FAM_TEXT, 0), &p);
    t->height = 3.5;
    Str(t, &t->value, "Kavro 1.0");
    t->width = 1.0;
    strcpy(t->style, "STANDARD");
    t->vjust = 2;
    t->align[0] = 7;
    Done(p);
    txl_SolidRec *s = (txl_SolidRec *)New(TXL_RT(TXL_FAM_SOLID, 0), &p);
    // The corners are (0,0), (1,1), (2,4) and (3,9), all different, so a swapped corner shows in
    // the golden file.
    for (int i = 0; i < 4; i++) s->corner[i][0] = i, s->corner[i][1] = i * i;
    Done(p);
    // A polyline of three vertices.
    MDA_PTR v[3];
    for (int i = 0; i < 3; i++) {
      txl_VertexRec *vr = (txl_VertexRec *)New(TXL_RT(TXL_FAM_VERTEX, 0), &v[i]);
      vr->location[0] = i * 10.0;
      vr->start_width = vr->end_width = -1.0;
      vr->p.eh.inblock = 1;
      Done(v[i]);
    }
    txl_PolylineRec *pl = (txl_PolylineRec *)New(TXL_RT(TXL_FAM_PLINE_3D, 0), &p);
    pl->vertices_follow = 1;
    pl->closed = 1;
    pl->vertex_count = 3;
    // The array hangs on the polyline and must exist before pointers are stored in its elements.
    // Its size, vertex_count and the loop's bound have to agree.
    mda_AllocMemory(0, pl, 3 * sizeof(MDA_PTR), &pl->vertices);
    for (int i = 0; i < 3; i++) mda_SetPtrField(p, v[i], &pl->vertices[i]);
    Done(p);
    // A block with a line and an attribute definition; an INSERT with two
    // attributes.
    const double c0[3] = {0, 0, 0}, c1[3] = {1, 1, 0};
    // The block's entity list, filled below, is the only tie Sample makes between this line and
    // SYM1.
    MDA_PTR member = Line(c0, c1);
    MDA_PTR def;
    txl_AttdefRec *ad = (txl_AttdefRec *)New(TXL_RT(TXL_FAM_ATTDEF, 0), &def);
    ad->height = 2;
    Str(ad, &ad->default_value, "?");
    Str(ad, &ad->prompt, "Enter data");
    Str(ad, &ad->tag, "ZUA_000001");
    ad->flags = 5;
    ad->width = 1.0;
    strcpy(ad->style, "STANDARD");
    Done(def);
    MDA_PTR bp;
    txl_BlockRec *blk = (txl_BlockRec *)New(TXL_RT_BLOCK, &bp);
    strcpy(blk->name, "SYM1");
    blk->entity_count = 1;
    mda_AllocMemory(0, blk, sizeof(MDA_PTR), &blk->entities);
    mda_SetPtrField(bp, member, &blk->entities[0]);
    blk->attdef_count = 1;
    mda_AllocMemory(0, blk, sizeof(MDA_PTR), &blk->attdefs);
    mda_SetPtrField(bp, def, &blk->attdefs[0]);
    Done(bp);
    MDA_PTR at[2];
    for (int i = 0; i < 2; i++) {
      txl_AttribRec *ar = (txl_AttribRec *)New(TXL_RT(TXL_FAM_ATTRIB, 0), &at[i]);
      ar->height = 2;
      Str(ar, &ar->value, i ? "second" : "first");
      Str(ar, &ar->tag, i ? "B" : "A");
      ar->xscale = 1.0;
      strcpy(ar->style, "STANDARD");
      Done(at[i]);
    }
    txl_InsertRec *in = (txl_InsertRec *)New(TXL_RT(TXL_FAM_INSERT, 0), &p);
    // An INSERT names its block by text, not by pointer, so this must match blk->name.
    strcpy(in->block, "SYM1");
    in->insert[0] = 50;
    in->xscale = in->yscale = in->zscale = 2.0;
    in->columns = in->rows = 1;
    in->attribs_follow = 1;
    in->attrib_count = 2;
    mda_AllocMemory(0, in, 2 * sizeof(MDA_PTR), &in->attribs);
    for (int i = 0; i < 2; i++) mda_SetPtrField(p, at[i], &in->attribs[i]);
    Done(p);
  }
};

TEST_F(DxwSave, Version12Golden)
{
  Make(12);
  Sample();
  std::string text;
  ASSERT_EQ(Save("v12.dxf", &text), 0);
  dxw_ExpectGoodFile(Path("v12.dxf"), text);
  // A golden match proves only that the bytes are unchanged. With DXW_UPDATE_GOLDEN set the text
  // becomes the expectation, which makes the rule check above the real test.
  Golden("v12.dxf", text);
  // Subclass markers and the CLASSES section came with release 13, so a version 12 file must have
  // neither.
  EXPECT_EQ(text.find("AcDb"), std::string::npos);
  EXPECT_EQ(text.find("CLASSES"), std::string::npos);
  EXPECT_EQ(dxw_Count(text, "\r\nVERTEX\r\n"), 3);
  EXPECT_EQ(dxw_Count(text, "\r\nATTRIB\r\n"), 2);
  // One SEQEND ends the polyline's three vertices, the other the INSERT's two attributes.
  EXPECT_EQ(dxw_Count(text, "\r\nSEQEND\r\n"), 2);
  // The block's line is written inside the block only.
  EXPECT_EQ(dxw_Count(text, "\r\nLINE\r\n"), 2);
}

TEST_F(DxwSave, Version13Golden)
{
  Make(13);
  Sample();
  std::string text;
  ASSERT_EQ(Save("v13.dxf", &text), 0);
  dxw_ExpectGoodFile(Path("v13.dxf"), text);
  Golden("v13.dxf", text);
  // Sample creates none of these names, so finding them shows that the save added them.
  for (const char *s : {"*Model_Space", "*Paper_Space", "ACAD_GROUP", "ACAD_MLINESTYLE",
                        "DIMSTYLE", "*ACTIVE", "BYBLOCK"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

}  // namespace

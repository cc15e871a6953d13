// The table writers: the library's standard records taken over by name or
// by the first entry, the others added; the fields of each table; the
// header's current references.
#include <cmath>
#include <cstring>

#include "dwgx_fixture.h"

namespace {

struct DwgxTables : DwgxDb {
  template <class E> MDA_PTR Entry(int kind, const char *name, void (*fill)(E *) = nullptr)
  {
    MDA_PTR p;
    E *e = (E *)New(TXL_RT_ENTRY(kind), &p);
    strcpy(e->p.name, name);
    if (fill) fill(e);
    Done(p);
    return p;
  }
};

template <class R> std::vector<std::string> Names(const std::vector<R> &records)
{
  std::vector<std::string> out;
  for (const R &r : records) out.push_back(r.name);
  return out;
}

TEST_F(DwgxTables, StandardLayersAndLineTypesAreTakenOverByNameOnly)
{
  MakeDwg(12);
  // Neither table is led by its standard entry; one line type differs
  // from a standard name in its letter case only.
  MDA_PTR walls = LayerEntry("WALLS", 3, "DASHED"), zero = LayerEntry("0", 5, "CONTINUOUS");
  Table(TXL_TBL_LAYER, {walls, zero});
  MDA_PTR dashed = LtypeEntry("DASHED", "Dashed __ __"), bylayer = LtypeEntry("ByLayer", "");
  MDA_PTR continuous = LtypeEntry("CONTINUOUS", "");
  Table(TXL_TBL_LTYPE, {dashed, bylayer, continuous});
  ASSERT_EQ(Begin(), 0);
  std::vector<dwg_LayerRecord> layers = Layers();
  ASSERT_EQ(Names(layers), (std::vector<std::string>{"0", "WALLS"}));
  EXPECT_EQ(layers[0].colour, 5);   // the library's standard layer, updated
  EXPECT_EQ(layers[1].colour, 3);
  EXPECT_TRUE(SameHandle(layers[0].handle, HandleOf(zero)));
  EXPECT_TRUE(SameHandle(layers[1].handle, HandleOf(walls)));
  std::vector<dwg_LtypeRecord> ltypes = Ltypes();
  ASSERT_EQ(Names(ltypes),
            (std::vector<std::string>{"CONTINUOUS", "DASHED", "ByLayer", "BYBLOCK", "BYLAYER"}));
  EXPECT_TRUE(SameHandle(ltypes[0].handle, HandleOf(continuous)));
  EXPECT_STREQ(ltypes[0].description, "Solid line");
  EXPECT_STREQ(ltypes[1].description, "Dashed __ __");
  EXPECT_STREQ(ltypes[2].description, "");   // only CONTINUOUS gets a description
  EXPECT_TRUE(SameHandle(layers[1].linetype, HandleOf(dashed)));
  EXPECT_TRUE(SameHandle(layers[0].linetype, HandleOf(continuous)));
  // The header's current layer and line type: those its own header names
  // (the defaults "0" and BYLAYER, found as the drawing's "ByLayer", as
  // any reference by name would).
  EXPECT_TRUE(SameHandle(dwgx_Save.header->clayer, layers[0].handle));
  EXPECT_TRUE(SameHandle(dwgx_Save.header->celtype, ltypes[2].handle));
  // No duplicate handle anywhere: the index took every record.
  EXPECT_EQ(msg_MessageCount(DWGW_LIBRARY_ERROR), 0);
}

TEST_F(DwgxTables, FirstEntriesTakeOverBeforeAnyReferenceIsMade)
{
  MakeDwg(13);
  // A complex line type names the text style that STYLE lists first; the
  // line types are written before the styles.
  MDA_PTR romans = StyleEntry("ROMANS", 7, "romans"), standard = StyleEntry("STANDARD", 1, "txt");
  MDA_PTR lt;
  txl_LtypeEntry *l = (txl_LtypeEntry *)New(TXL_RT_ENTRY(TXL_TBL_LTYPE), &lt);
  strcpy(l->p.name, "GAS");
  l->dash_count = 2;
  ASSERT_EQ(mda_AllocMemory(0, l, 2 * sizeof(double), &l->dash_lengths), 0);
  ASSERT_EQ(mda_AllocMemory(0, l, 2 * sizeof(int32_t), &l->dash_kinds), 0);
  ASSERT_EQ(mda_AllocMemory(0, l, sizeof(txl_LtypeElement), &l->complex), 0);
  l->dash_lengths[0] = 0.5;
  l->dash_lengths[1] = -0.2;
  l->dash_kinds[0] = 0;
  l->dash_kinds[1] = 1;
  l->complex_count = 1;
  l->complex[0].type = 2;
  l->complex[0].style = romans;
  l->complex[0].scale = 0.1;
  l->complex[0].rotation = 1.5;   // radians, as DXF keeps it
  l->complex[0].xoffset = -0.1;
  strcpy(l->complex[0].text, "GAS");
  l->pattern_length = 0.7;
  Done(lt);
  Table(TXL_TBL_LTYPE, {lt});
  Table(TXL_TBL_STYLE, {romans, standard});
  ASSERT_EQ(Begin(), 0);
  std::vector<dwg_StyleRecord> styles = Styles();
  ASSERT_EQ(Names(styles), (std::vector<std::string>{"ROMANS", "STANDARD"}));
  EXPECT_STREQ(styles[0].font, "romans");
  std::vector<dwg_LtypeRecord> ltypes = Ltypes();
  ASSERT_EQ(ltypes.size(), 4u);
  const dwg_LtypeRecord &gas = ltypes[1];
  EXPECT_STREQ(gas.name, "GAS");
  EXPECT_EQ(gas.element_count, 2);
  EXPECT_EQ(gas.pattern_length, 0.7);
  EXPECT_EQ(gas.elements[0].length, 0.5);
  EXPECT_EQ(gas.elements[0].shape_flags, 0);
  EXPECT_EQ(gas.elements[1].shape_flags, 2);
  EXPECT_EQ(gas.elements[1].scale, 0.1);
  EXPECT_EQ(gas.elements[1].rotation, 1.5);
  EXPECT_EQ(gas.elements[1].x_offset, -0.1);
  EXPECT_STREQ(gas.text_area + 1, "GAS");
  // The style the line type names is the record written as ROMANS: the
  // library's first STYLE record, updated.
  EXPECT_TRUE(SameHandle(gas.elements[1].style, styles[0].handle));
  // The header names STANDARD as its current text style.
  EXPECT_TRUE(SameHandle(dwgx_Save.header->textstyle, styles[1].handle));
}

TEST_F(DwgxTables, FieldsOfEachTable)
{
  MakeDwg(13);
  // The second style: oblique -15, heights, generation, big font.
  MDA_PTR slant = StyleEntry("SLANT", 4, "simplex");
  txl_StyleEntry *s;
  ASSERT_EQ(mda_LockEntity(0, slant, (void **)&s), 0);
  s->oblique = -15;
  s->height = 2.5;
  s->generation = 4;
  strcpy(s->bigfont, "bigfont");
  s->flags = 4;
  Done(slant);
  Table(TXL_TBL_STYLE, {StyleEntry("STANDARD", 1, "txt"), slant});
  Table(TXL_TBL_VIEW, {Entry<txl_ViewEntry>(TXL_TBL_VIEW, "TOP", [](txl_ViewEntry *v) {
          v->height = 10;
          v->width = 20;
          v->centre[0] = 1;
          v->direction[2] = 1;
          v->twist = 90;
          v->view_mode = 5;
          v->lens = 35;
        })});
  Table(TXL_TBL_UCS, {Entry<txl_UcsEntry>(TXL_TBL_UCS, "TILTED", [](txl_UcsEntry *u) {
          u->origin[0] = 1;
          u->xaxis[1] = 1;
          u->yaxis[0] = -1;
        })});
  Table(TXL_TBL_VPORT, {Entry<txl_VportEntry>(TXL_TBL_VPORT, "*ACTIVE", [](txl_VportEntry *v) {
          v->upper_right[0] = v->upper_right[1] = 1;
          v->centre[0] = 50;
          v->height = 100;
          v->aspect = 1.5;
          v->snap_angle = -90;
          v->twist = 45;
          v->circle_zoom = 1000;
          v->snap = 1;
          v->grid = 1;
          v->snap_isopair = 2;
        })});
  Table(TXL_TBL_APPID, {Entry<txl_AppidEntry>(TXL_TBL_APPID, "MYAPP"),
                        Entry<txl_AppidEntry>(TXL_TBL_APPID, "ACAD")});
  Table(TXL_TBL_DIMSTYLE, {Entry<txl_DimstyleEntry>(TXL_TBL_DIMSTYLE, "ISO", [](txl_DimstyleEntry *d) {
          strcpy(d->dimpost, "<> mm and then some more text");
          strcpy(d->dimapost, "[] inch");
          strcpy(d->dimblk, "DOT");
          d->dimscale = 2;
          d->dimasz = 3.5;
          d->dimtxt = 2.5;
          d->dimgap = 0.625;
          d->dimtad = 1;
          d->dimtih = 0;
          d->dimclrd = 3;
          d->dimunit = 2;
          d->dimdec = 3;
          d->dimfit = 5;
          d->dimupt = 1;
          d->style_key = 4;
        })});
  MDA_PTR layer = LayerEntry("LOST_LTYPE", -7, "NO_SUCH");
  Table(TXL_TBL_LAYER, {layer});
  ASSERT_EQ(Begin(), 0);
  std::vector<dwg_StyleRecord> styles = Styles();
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_NEAR(styles[1].oblique, 345 * M_PI / 180, 1e-15);
  EXPECT_EQ(styles[1].fixed_height, 2.5);
  EXPECT_EQ(styles[1].generation, 4);
  EXPECT_STREQ(styles[1].bigfont, "bigfont");
  EXPECT_EQ(styles[1].flags, 4);
  std::vector<dwg_ViewRecord> views = Views();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_STREQ(views[0].name, "TOP");
  EXPECT_EQ(views[0].height, 10);
  EXPECT_EQ(views[0].width, 20);
  EXPECT_EQ(views[0].twist, M_PI / 2);
  EXPECT_EQ(views[0].view_mode, 5);
  EXPECT_EQ(views[0].lens_length, 35);
  std::vector<dwg_UcsRecord> ucss = Ucss();
  ASSERT_EQ(ucss.size(), 1u);
  EXPECT_EQ(ucss[0].origin[0], 1);
  EXPECT_EQ(ucss[0].x_axis[1], 1);
  EXPECT_EQ(ucss[0].y_axis[0], -1);
  EXPECT_TRUE(SameHandle(dwgx_Save.header->ucsname, ucss[0].handle));
  std::vector<dwg_VportRecord> vports = Vports();
  ASSERT_EQ(vports.size(), 1u);   // the library's *ACTIVE, updated
  EXPECT_EQ(vports[0].centre[0], 50);
  EXPECT_EQ(vports[0].height, 100);
  EXPECT_EQ(vports[0].aspect, 1.5);
  EXPECT_EQ(vports[0].snap_rotation, 1.5 * M_PI);
  EXPECT_EQ(vports[0].twist, M_PI / 4);   // DXF's degrees in radians
  EXPECT_EQ(vports[0].circle_zoom, 1000);
  EXPECT_EQ(vports[0].snap_on, 1);
  EXPECT_EQ(vports[0].grid_on, 1);
  EXPECT_EQ(vports[0].snap_isopair, 2);
  EXPECT_EQ(Names(Appids()), (std::vector<std::string>{"MYAPP", "ACAD"}));
  std::vector<dwg_DimstyleRecord> dims = Dimstyles();
  ASSERT_EQ(dims.size(), 1u);
  const dwg_DimstyleRecord &d = dims[0];
  EXPECT_STREQ(d.name, "ISO");
  EXPECT_STREQ(d.dimpost, "<> mm and then some mo");   // 22 characters kept
  EXPECT_STREQ(d.dimapost, "[] inch");
  EXPECT_STREQ(d.dimblk, "DOT");
  EXPECT_EQ(d.dimscale, 2);
  EXPECT_EQ(d.dimasz, 3.5);
  EXPECT_EQ(d.dimtxt, 2.5);
  EXPECT_EQ(d.dimgap, 0.625);
  EXPECT_EQ(d.dimtad, 1);
  EXPECT_EQ(d.dimtih, 0);
  EXPECT_EQ(d.dimclrd, 3);
  EXPECT_EQ(d.dimunit, 2);
  EXPECT_EQ(d.dimdec, 3);
  EXPECT_EQ(d.dimfit, 5);
  EXPECT_EQ(d.dimupt, 1);
  EXPECT_TRUE(SameHandle(d.dimtxsty, styles[1].handle));   // style key 4
  // The header's own names: DIMTXSTY STANDARD; its DIMSTYLE STANDARD is
  // missing (reported), so the first dimension style stays current.
  EXPECT_TRUE(SameHandle(dwgx_Save.header->dimtxsty, styles[0].handle));
  EXPECT_TRUE(SameHandle(dwgx_Save.header->dimstyle, d.handle));
  std::vector<dwg_LayerRecord> layers = Layers();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[1].colour, -7);
  // A layer's missing line type: the first line type (a layer cannot
  // take BYLAYER, the header's current one).
  EXPECT_TRUE(SameHandle(layers[1].linetype, Ltypes()[0].handle));
  EXPECT_EQ(msg_MessageCount(DWGW_TEXT_CUT), 1);
  EXPECT_EQ(msg_MessageCount(DWGW_NO_SUCH_NAME), 2);   // NO_SUCH, dimension style STANDARD
}

TEST_F(DwgxTables, WithoutTablesTheHeaderGetsTheLibrarysFirstRecords)
{
  MakeDwg(12);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  Line(a, b);
  ASSERT_EQ(Begin(), 0);
  dwg_Handle h;
  ASSERT_EQ(dwg_LayerFind(dwgx_Save.slot, "0", &h), 1);
  EXPECT_TRUE(SameHandle(dwgx_Save.header->clayer, h));
  ASSERT_EQ(dwg_LtypeFind(dwgx_Save.slot, "BYLAYER", &h), 1);   // the header's default
  EXPECT_TRUE(SameHandle(dwgx_Save.header->celtype, h));
  ASSERT_EQ(dwg_StyleFind(dwgx_Save.slot, "STANDARD", &h), 1);
  EXPECT_TRUE(SameHandle(dwgx_Save.header->textstyle, h));
  ASSERT_EQ(dwg_DimstyleFind(dwgx_Save.slot, "STANDARD", &h), 1);
  EXPECT_TRUE(SameHandle(dwgx_Save.header->dimstyle, h));
  EXPECT_EQ(Ltypes().size(), 3u);
  EXPECT_EQ(Layers().size(), 1u);
}

TEST_F(DwgxTables, LongLineTypesKeepFifteenDashes)
{
  MakeDwg(12);
  MDA_PTR lt;
  txl_LtypeEntry *l = (txl_LtypeEntry *)New(TXL_RT_ENTRY(TXL_TBL_LTYPE), &lt);
  strcpy(l->p.name, "MANY");
  l->dash_count = 20;
  ASSERT_EQ(mda_AllocMemory(0, l, 20 * sizeof(double), &l->dash_lengths), 0);
  for (int i = 0; i < 20; i++) l->dash_lengths[i] = i + 1;
  Done(lt);
  Table(TXL_TBL_LTYPE, {lt});
  ASSERT_EQ(Begin(), 0);
  std::vector<dwg_LtypeRecord> ltypes = Ltypes();
  ASSERT_EQ(ltypes.size(), 4u);
  EXPECT_EQ(ltypes[1].element_count, 15);
  EXPECT_EQ(ltypes[1].elements[14].length, 15);
  EXPECT_EQ(msg_MessageCount(DWGW_DASHES_CUT), 1);
}

}  // namespace

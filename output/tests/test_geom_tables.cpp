/*
** test_geom_tables.cpp -- the default tables (line types, layers under
** each layering method, text styles, viewport) and the header extents of
** a chain.
*/
#include <cmath>
#include <string>

#include "test_geom_fixture.h"

namespace {

// Builds the default tables into a drawing database and reads their entries back in table order.
// The builders get their input from globals, namely the layer name set, the options and the output
// context, so a test fills these before it calls one. The reader expects exactly one table of a
// kind; a test that builds the same kind again first replaces the database or deletes the old
// table. The last test runs the chain's extents through to the header record.
class GeomTables : public Geom {
protected:
  // Keys are zero-filled buffers of the full layer length, so no stray bytes follow the name.
  // Longer names are cut to leave room for the terminator.
  void Layers(std::initializer_list<const char *> names)
  {
    for (const char *n : names) {
      char key[TXLO_LAYER_LEN] = {0};
      strncpy(key, n, TXLO_LAYER_LEN - 1);
      otm_InsertFind(0, txlo_LayerNames, key);
    }
  }
  // Fill the map from index 0 upwards: the count becomes i + 1, so a later call with a lower index
  // would hide the entries above it.
  void Map(int i, const char *zvattr, const char *layer)
  {
    strcpy(txl_Options.layer_map[i].zvattr, zvattr);
    strcpy(txl_Options.layer_map[i].layername, layer);
    txl_Options.layer_map_count = i + 1;
  }
};

TEST_F(GeomTables, TwentyTwoLineTypes)
{
  MSG_ID st = -1;
  txlo_BuildLtypeTable(&st);
  ASSERT_EQ(st, 0);
  auto t = Table<txl_LtypeEntry>(TXL_TBL_LTYPE);
  ASSERT_EQ(t.size(), 22u);
  const char *names[22] = {"CONTINUOUS", "DASHED", "ZVLT_DSH1", "ZVLT_DSH2", "ZVLT_DSH3",
                           "ZVLT_DSH4", "ZVLT_DSH5", "ZVLT_DSH6", "CENTER", "ZVLT_CL1",
                           "ZVLT_CL2", "ZVLT_CL3", "ZVLT_CL4", "ZVLT_CL5", "PHANTOM",
                           "ZVLT_PL1", "ZVLT_PL2", "ZVLT_PL3", "ZVLT_SBK1", "ZVLT_SBK2",
                           "ZVLT_STCH", "ZVLT_MTCH"};
  // The solid line has no elements; every other type has an even number of them.
  const int counts[22] = {0, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 8, 8, 2, 6};
  for (int i = 0; i < 22; i++) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(t[i].p.name, names[i]);
    EXPECT_EQ(t[i].flags, 64);
    EXPECT_EQ(t[i].alignment, 'A');
    EXPECT_EQ(t[i].dash_count, counts[i]);
    double sum = 0;
    // Gaps are stored as negative lengths, hence the absolute values: 0.0 and -0.25 give a pattern
    // of 0.25.
    for (int k = 0; k < t[i].dash_count; k++) sum += std::fabs(t[i].dash_lengths[k]);
    /* Group 40 always equals the elements that follow it. */
    EXPECT_NEAR(t[i].pattern_length, sum, 1e-12);
  }
  EXPECT_STREQ(t[0].description, "Style 1 Solid Line");
  EXPECT_EQ(t[0].dash_lengths, nullptr);
  EXPECT_EQ(t[0].pattern_length, 0.0);
  EXPECT_EQ(t[20].dash_lengths[0], 0.0);
  EXPECT_EQ(t[20].dash_lengths[1], -0.25);
  EXPECT_EQ(t[1].pattern_length, 0.3);
  EXPECT_NEAR(t[10].pattern_length, 1.24, 1e-12);
  EXPECT_NEAR(t[18].pattern_length, 3.42, 1e-12);
  EXPECT_NEAR(t[19].pattern_length, 5.15, 1e-12);
  EXPECT_NEAR(t[21].pattern_length, 2.72, 1e-12);
  EXPECT_STREQ(t[18].description, "Style 2 Set Back Line 1");

  /* Every line type an entity can be given is defined by the table. */
  for (int32_t style = 0; style < TXLO_LINESTYLES; style++) {
    char ltype[TXLO_LAYER_LEN];
    txlo_EntityLineType(style, ltype);
    bool found = false;
    for (const auto &e : t) found = found || strcmp(e.p.name, ltype) == 0;
    // A style whose name is not in the table would leave entities with a line type that the
    // drawing does not define.
    EXPECT_TRUE(found) << "line style " << style << " names " << ltype;
  }
}

TEST_F(GeomTables, LayerTableByMethod)
{
  /* A line-style keyword that names a line type other than CONTINUOUS. */
  int style = -1;
  char ltype[TXLO_LAYER_LEN];
  // The loop stops as soon as style is set, before ltype is written again, so ltype still holds
  // the name that belongs to the style found.
  for (int i = 1; i < TXLO_LINESTYLES && style < 0; i++) {
    txlo_EntityLineType(i, ltype);
    if (txlo_LineStyleKeywords[i][0] && strcmp(ltype, "CONTINUOUS") != 0) style = i;
  }
  ASSERT_GE(style, 0);
  int32_t pen5 = 0;
  txlo_EntityColor(5, &pen5);

  // Each method changes one thing against the plain CONTINUOUS and 7: line type moves A's line
  // type, colour moves B's colour, overlay moves A's colour. With colorwhite set the overlay
  // colour gives way to 7 again.
  struct {
    const char *what;
    int32_t method;
    int32_t colorwhite;
    const char *a_ltype;
    int32_t a_colour;
    int32_t b_colour;
  } cases[] = {
    {"BYVIEW", TXL_LAYER_BYVIEW, 0, "CONTINUOUS", 7, 7},
    {"BYLINETYPE", TXL_LAYER_BYLINETYPE, 0, ltype, 7, 7},
    {"BYCOLOR", TXL_LAYER_BYCOLOR, 0, "CONTINUOUS", 7, pen5},
    {"BYOVERLAY", TXL_LAYER_BYOVERLAY, 0, "CONTINUOUS", txlo_ColourMap[3], 7},
    {"BYOVERLAY, all white", TXL_LAYER_BYOVERLAY, 1, "CONTINUOUS", 7, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh database, since a second layer table in the old one would break the
    // reader. The new number goes into db, so TearDown deletes the last one.
    mda_DeleteModel(0, db);
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    o.ddf = txl_DrawingDdf;
    ASSERT_EQ(mda_CreateModel(0, &o, &db), 0);
    mda_SetCurrentModel(db);
    MSG_ID ist = 0;
    // Building the table uses up the name set, so each round needs a new one before Layers can
    // insert into it.
    txlo_InitOutputTables(&ist);
    // B goes in first, but the table must list 0, A, B.
    Layers({"B", "A"});
    txl_Options.layer_method = c.method;
    txl_Options.colorwhite = c.colorwhite;
    txl_Options.layer_map_count = 0;
    if (c.method == TXL_LAYER_BYLINETYPE) {
      // An unknown keyword must leave B at CONTINUOUS rather than fail the build.
      Map(0, "NOSUCHSTYLE", "B");
      Map(1, txlo_LineStyleKeywords[style], "A");
    }
    if (c.method == TXL_LAYER_BYCOLOR) Map(0, "5", "B");
    // Set for every case, not just BYOVERLAY, so the other methods are also shown to ignore the
    // overlay colours.
    txlo_Context.overlay_count = 1;
    strcpy(txlo_Context.overlay_layers[0], "A");
    txlo_Context.overlay_colours[0] = 3;
    MSG_ID st = -1;
    txlo_BuildLayerTable(&st);
    ASSERT_EQ(st, 0);
    auto t = Table<txl_LayerEntry>(TXL_TBL_LAYER);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_STREQ(t[0].p.name, "0");
    EXPECT_STREQ(t[0].ltype, "CONTINUOUS");
    EXPECT_EQ(t[0].colour, 7);
    EXPECT_STREQ(t[1].p.name, "A");
    EXPECT_STREQ(t[1].ltype, c.a_ltype);
    EXPECT_EQ(t[1].colour, c.a_colour);
    EXPECT_STREQ(t[2].p.name, "B");
    EXPECT_STREQ(t[2].ltype, "CONTINUOUS");
    EXPECT_EQ(t[2].colour, c.b_colour);
    /* TOLAYERS: the set has been used up. */
    EXPECT_EQ(txlo_LayerNames, nullptr);
  }
}

TEST_F(GeomTables, LayerTableWithoutNamesAndInFileMode)
{
  MSG_ID st = -1;
  txl_Options.layertarget = 1;
  Layers({"WALLS"});
  txlo_BuildLayerTable(&st);
  ASSERT_EQ(st, 0);
  auto t = Table<txl_LayerEntry>(TXL_TBL_LAYER);
  ASSERT_EQ(t.size(), 2u);
  /* TOFILES keeps the set for the layer files. */
  ASSERT_NE(txlo_LayerNames, nullptr);
  // Layer 0 is in the table but was not added to the set, which still holds just WALLS.
  EXPECT_EQ(txlo_LayerNames->count, 1);

  // Drops the name set, so the second build has no names at all and must still produce layer 0.
  txlo_FreeOutputTables();
  mda_DeleteModel(0, db);
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  o.ddf = txl_DrawingDdf;
  ASSERT_EQ(mda_CreateModel(0, &o, &db), 0);
  mda_SetCurrentModel(db);
  txlo_BuildLayerTable(&st);
  auto only = Table<txl_LayerEntry>(TXL_TBL_LAYER);
  ASSERT_EQ(only.size(), 1u);
  EXPECT_STREQ(only[0].p.name, "0");
}

TEST_F(GeomTables, OneLayerTable)
{
  // This variant takes its one name from the current layer; no name set is filled here.
  strcpy(txlo_CurrentLayer, "ROOF");
  MSG_ID st = -1;
  txlo_BuildLayerTableOneLayer(&st);
  ASSERT_EQ(st, 0);
  auto t = Table<txl_LayerEntry>(TXL_TBL_LAYER);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_STREQ(t[0].p.name, "0");
  EXPECT_STREQ(t[1].p.name, "ROOF");
  EXPECT_EQ(t[1].colour, 7);
}

TEST_F(GeomTables, StyleTables)
{
  // Upper and lower case matter in the font column: STANDARD gets MONOTXT unless a custom font is
  // set, while a custom style keeps the option's own spelling. GEOTOL gets gdt only for version 13
  // with DXF, and iges1003 in the other two cases.
  struct {
    const char *what;
    const char *style;
    const char *font;       /* as the option check leaves it */
    int32_t font_custom;
    int32_t geotol;
    int32_t version;
    const char *type;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
    {"defaults", "STANDARD", "monotxt", 0, 0, 12, "DXF", {{"STANDARD", "MONOTXT"}}},
    {"font MONOTXT", "STANDARD", "MONOTXT", 0, 0, 12, "DXF", {{"STANDARD", "MONOTXT"}}},
    {"own font", "STANDARD", "ROMANS", 1, 0, 12, "DXF", {{"STANDARD", "ROMANS"}}},
    {"own style, no font", "MYSTYLE", "monotxt", 0, 0, 12, "DXF",
     {{"STANDARD", "MONOTXT"}, {"MYSTYLE", "monotxt"}}},
    {"geotol, version 12", "STANDARD", "monotxt", 0, 1, 12, "DXF",
     {{"STANDARD", "MONOTXT"}, {"GEOTOL", "iges1003"}}},
    {"geotol, version 13 DXF", "STANDARD", "monotxt", 0, 1, 13, "DXF",
     {{"STANDARD", "MONOTXT"}, {"GEOTOL", "gdt"}}},
    {"geotol, version 13 DWG", "STANDARD", "monotxt", 0, 1, 13, "DWG",
     {{"STANDARD", "MONOTXT"}, {"GEOTOL", "iges1003"}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The pointers are collected before the first deletion, so the walk over the database is not
    // disturbed.
    for (MDA_PTR p : OfType(TXL_RT_TABLE(TXL_TBL_STYLE))) mda_DeleteEntity(0, p);
    strcpy(txl_Options.textstyle, c.style);
    txl_Options.textstyle_custom = strcmp(c.style, "STANDARD") != 0;
    free(txl_Options.textfont);
    txl_Options.textfont = strdup(c.font);
    txl_Options.textfont_custom = c.font_custom;
    txl_Options.file_version = c.version;
    // Four bytes: the three letters and the terminator.
    memcpy(txl_Options.file_type, c.type, 4);
    txlo_Context.view.geotol_text = c.geotol;
    MSG_ID st = -1;
    txlo_BuildStyleTable(&st);
    ASSERT_EQ(st, 0);
    auto t = Table<txl_StyleEntry>(TXL_TBL_STYLE);
    ASSERT_EQ(t.size(), c.entries.size());
    for (size_t i = 0; i < t.size(); i++) {
      EXPECT_EQ(std::string(t[i].p.name), c.entries[i].first);
      EXPECT_EQ(std::string(t[i].font), c.entries[i].second);
      EXPECT_EQ(t[i].key, (int32_t)i);
      EXPECT_EQ(t[i].width, 1.0);
      EXPECT_DOUBLE_EQ(t[i].last_height, 0.164063);
      // GEOTOL text is drawn at four fifths of the text size, about 0.13125 here, while its last
      // height keeps the full size.
      EXPECT_DOUBLE_EQ(t[i].height, c.entries[i].first == "GEOTOL" ? 0.8 * 0.164063 : 0.164063);
    }
  }
}

TEST_F(GeomTables, ViewportTable)
{
  // A scale other than 1 shows which values follow the units: 6.35 is 0.25 times 25.4, and 508 is
  // 20 times 25.4.
  txlo_Context.upi = 25.4;
  MSG_ID st = -1;
  txlo_BuildVportTable(&st);
  ASSERT_EQ(st, 0);
  auto t = Table<txl_VportEntry>(TXL_TBL_VPORT);
  ASSERT_EQ(t.size(), 1u);
  const txl_VportEntry &v = t[0];
  EXPECT_STREQ(v.p.name, "*ACTIVE");
  EXPECT_EQ(v.upper_right[0], 1.0);
  EXPECT_DOUBLE_EQ(v.snap_spacing[0], 6.35);
  EXPECT_DOUBLE_EQ(v.grid_spacing[1], 6.35);
  EXPECT_DOUBLE_EQ(v.height, 508.0);
  EXPECT_EQ(v.direction[2], 1.0);
  EXPECT_EQ(v.aspect, 1.604229);
  EXPECT_EQ(v.lens, 50.0);
  EXPECT_EQ(v.circle_zoom, 100);
  EXPECT_EQ(v.fast_zoom, 1);
  EXPECT_EQ(v.ucs_icon, 1);
  EXPECT_EQ(v.snap + v.grid + v.snap_style + v.snap_isopair + v.status + v.id, 0);
}

TEST_F(GeomTables, ExtentsAreTheUnionOfTheChain)
{
  // The extents are written to the current drawing header, so one has to exist first.
  MakeHeader();
  txlo_ResetChainExtents();
  /* Without a noted model the model read last gives the extents. */
  txlo_Context.ext_min[0] = txlo_Context.ext_min[1] = -1000.0;
  txlo_Context.ext_max[0] = txlo_Context.ext_max[1] = 1000.0;
  MSG_ID st = -1;
  txlo_SetHeaderExtents(&st);
  ASSERT_EQ(st, 0);
  auto h = Rec<txl_DrawingHeader>(header_block.header);
  EXPECT_EQ(h.extmin[0], -1000.0);
  EXPECT_EQ(h.extmax[1], 1000.0);

  // Each row is lower x, lower y, upper x, upper y. The result mixes rows: -5 and 30 come from the
  // second, -7 and 40 from the third. The -1000 and 1000 used above were never noted, so they must
  // not enter the union.
  const double models[3][4] = {{0, 0, 10, 10}, {-5, 2, 3, 30}, {1, -7, 40, 4}};
  for (const auto &m : models) {
    txlo_Context.ext_min[0] = m[0];
    txlo_Context.ext_min[1] = m[1];
    txlo_Context.ext_max[0] = m[2];
    txlo_Context.ext_max[1] = m[3];
    txlo_NoteChainExtents();
  }
  txlo_SetHeaderExtents(&st);
  ASSERT_EQ(st, 0);
  h = Rec<txl_DrawingHeader>(header_block.header);
  EXPECT_EQ(h.extmin[0], -5.0);
  EXPECT_EQ(h.extmin[1], -7.0);
  EXPECT_EQ(h.extmax[0], 40.0);
  EXPECT_EQ(h.extmax[1], 30.0);
  EXPECT_EQ(h.extmin[2], 0.0);
}

}  // namespace

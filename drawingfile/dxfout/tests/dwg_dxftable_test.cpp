// Table heads and records by version code: the groups of each table kind
// in their order, handles and subclass markers of release 13, angles in
// degrees, line-type elements and their texts read within the text area.
#include "dwgy.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Has the library write one table head or one record, splits the output into pairs of group code
// and text, and compares them with a list in exact order. The tests fill the shared record r and
// name the table kind, which must match the member they filled. Values are compared as text, so
// the padding of integers and the ".0" of whole reals are part of what is checked. Writing the
// same record under several version codes shows which groups a later form adds.
class DxfTable : public DxfOut {
 protected:
  // Starts zeroed for each test, so fields a test does not set are written as zero or empty.
  dwg_TableRecord r = {};
  // r is written as it stands at the call, so a test can change a field and call again.
  Pairs Record(int16_t version, int table) {
    return Groups(Written(version, 1, [&](dwg_Slot s) { return dwg_DxfWriteTableRecord(s, table, &r); }));
  }
};

TEST_F(DxfTable, HeadsByVersionCode) {
  EXPECT_EQ(Groups(Written(4, 1, [](dwg_Slot s) { return dwg_DxfBeginTable(s, DWG_OT_LAYER, 3); })),
            (Pairs{{0, "TABLE"}, {2, "LAYER"}, {70, "     3"}}));
  // The count goes into a 16-bit group, so 70000 is written as the largest value it holds, 32767.
  EXPECT_EQ(Groups(Written(4, 1, [](dwg_Slot s) { return dwg_DxfBeginTable(s, DWG_OT_LTYPE, 70000); })),
            (Pairs{{0, "TABLE"}, {2, "LTYPE"}, {70, " 32767"}}));
  EXPECT_EQ(Groups(Written(5, 1,
                           [](dwg_Slot s) {
                             // The release-13 head takes its group 5 from this control handle, so
                             // it must be set before the table is begun.
                             dwg_SideRecords[s]->controls[DWG_OT_STYLE] = dwg_HandleMake(0x3);
                             return dwg_DxfBeginTable(s, DWG_OT_STYLE, 1);
                           })),
            (Pairs{{0, "TABLE"}, {2, "STYLE"}, {5, "3"}, {100, "AcDbSymbolTable"}, {70, "     1"}}));
  EXPECT_EQ(Groups(Written(5, 1, [](dwg_Slot s) { return dwg_DxfBeginTable(s, DWG_OT_BLOCK, 2); }))[1],
            std::make_pair(2, std::string("BLOCK_RECORD")));
}

TEST_F(DxfTable, RecordsOfEachKind) {
  strcpy(r.layer.name, "WALLS");
  r.layer.flags = 4;
  r.layer.colour = -3;
  r.layer.handle = dwg_HandleMake(0x1F);
  // The layer's line type is written by name, and the name comes from the shared references and
  // not from r, so it has to be in place before Record is called.
  strcpy(dwg_Refs()->ltype_name, "DASHED");
  EXPECT_EQ(Record(4, DWG_OT_LAYER),
            (Pairs{{0, "LAYER"}, {2, "WALLS"}, {70, "     4"}, {62, "    -3"}, {6, "DASHED"}}));
  // The same record gains its handle and two subclass markers ahead of the name; the groups after
  // them stay as at code 4.
  EXPECT_EQ(Record(5, DWG_OT_LAYER),
            (Pairs{{0, "LAYER"}, {5, "1F"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
                   {2, "WALLS"}, {70, "     4"}, {62, "    -3"}, {6, "DASHED"}}));

  // Clearing the whole record keeps values of the previous kind out of this one.
  r = {};
  strcpy(r.style.name, "NOTES");
  r.style.fixed_height = 2.5;
  r.style.width_factor = 1;
  r.style.oblique = 0.2617993877991494;   // 15 degrees
  r.style.generation = 2;
  r.style.last_height = 0.2;
  strcpy(r.style.font, "romans.shx");
  // The last group, 4, is written even though its text is empty.
  EXPECT_EQ(Record(4, DWG_OT_STYLE),
            (Pairs{{0, "STYLE"}, {2, "NOTES"}, {70, "     0"}, {40, "2.5"}, {41, "1.0"}, {50, "15.0"},
                   {71, "     2"}, {42, "0.2"}, {3, "romans.shx"}, {4, ""}}));

  r = {};
  strcpy(r.view.name, "V1");
  r.view.height = 10;
  r.view.centre[0] = 1;
  r.view.width = 20;
  r.view.direction[2] = 1;
  // A quarter turn in radians, expected as 90.0 in group 50.
  r.view.twist = 1.5707963267948966;
  r.view.view_mode = 1;
  Pairs early = {{0, "VIEW"}, {2, "V1"}, {70, "     0"}, {40, "10.0"}, {10, "1.0"}, {20, "0.0"},
                 {41, "20.0"}, {11, "0.0"}, {21, "0.0"}, {31, "1.0"}};
  EXPECT_EQ(Record(2, DWG_OT_VIEW), early);
  // Code 3 keeps all the groups of code 2 in their order and appends its own, so the longer list
  // is built from the shorter.
  Pairs later = early;
  for (const auto &g : Pairs{{12, "0.0"}, {22, "0.0"}, {32, "0.0"}, {42, "0.0"}, {43, "0.0"}, {44, "0.0"},
                             {50, "90.0"}, {71, "     1"}})
    later.push_back(g);
  EXPECT_EQ(Record(3, DWG_OT_VIEW), later);

  r = {};
  strcpy(r.ucs.name, "U1");
  r.ucs.origin[0] = 0.1;
  r.ucs.x_axis[0] = 1;
  // A third needs sixteen digits while the 0.1 above stays short: reals are not cut to a fixed
  // number of places here.
  r.ucs.y_axis[1] = 1.0 / 3;
  EXPECT_EQ(Record(4, DWG_OT_UCS),
            (Pairs{{0, "UCS"}, {2, "U1"}, {70, "     0"}, {10, "0.1"}, {20, "0.0"}, {30, "0.0"},
                   {11, "1.0"}, {21, "0.0"}, {31, "0.0"}, {12, "0.0"}, {22, "0.3333333333333333"},
                   {32, "0.0"}}));

  r = {};
  strcpy(r.appid.name, "ACAD");
  EXPECT_EQ(Record(4, DWG_OT_APPID), (Pairs{{0, "APPID"}, {2, "ACAD"}, {70, "     0"}}));
}

TEST_F(DxfTable, ADimensionStyleOfRelease13CarriesItsTextStyle) {
  strcpy(r.dimstyle.name, "DIMS");
  r.dimstyle.handle = dwg_HandleMake(0x2A);
  r.dimstyle.dimtxsty = dwg_HandleMake(0x11);
  r.dimstyle.dimscale = 2;
  r.dimstyle.dimclrt = 7;
  r.dimstyle.dimupt = 1;
  Pairs v4 = Record(4, DWG_OT_DIMSTYLE);
  Pairs v5 = Record(5, DWG_OT_DIMSTYLE);
  // 42 groups: the opening one, seven more, and two runs of 17. The first real therefore stands at
  // index 8, and it is the scale of 2.
  ASSERT_EQ(v4.size(), 1u + 7 + 17 + 17);
  EXPECT_EQ(v4[8], std::make_pair(40, std::string("2.0")));
  EXPECT_EQ(v4.back(), std::make_pair(178, std::string("     7")));
  // Code 5 adds 19 groups: three near the front for the handle and markers, then five, the text
  // style and ten more at the end. The text style thus falls at index 42 + 3 + 5 = 50.
  ASSERT_EQ(v5.size(), v4.size() + 3 + 5 + 1 + 10);
  // The handle goes in group 105 because group 5 of a DIMSTYLE is taken by a block name.
  EXPECT_EQ(v5[1], std::make_pair(105, std::string("2A")));
  EXPECT_EQ(v5[3], std::make_pair(100, std::string("AcDbDimStyleTableRecord")));
  EXPECT_EQ(v5[v4.size() + 3 + 5], std::make_pair(340, std::string("11")));
  EXPECT_EQ(v5.back(), std::make_pair(288, std::string("     1")));
}

TEST_F(DxfTable, LineTypeElementsAndTheirTexts) {
  dwg_LtypeRecord &t = r.ltype;
  strcpy(t.name, "GAS");
  strcpy(t.description, "gas line");
  // Written as its character code, hence the 65 in group 72.
  t.alignment = 'A';
  t.element_count = 3;
  // The sum of the element lengths without their signs: 1 + 0.25 + 0.25.
  t.pattern_length = 1.5;
  t.elements[0].length = 1;
  t.elements[1].length = -0.25;
  t.elements[1].shape_flags = 2;
  t.elements[1].scale = 0.1;
  t.elements[1].rotation = 0.5;   // written as stored
  t.elements[2].length = -0.25;
  t.elements[2].shape_flags = 2;
  // Two texts in the area, the second running to its very end.
  memcpy(t.text_area + 1, "GAS", 4);
  // GAS and its NUL fill bytes 1 to 4, so this text starts at 5. No NUL follows it, and the writer
  // must stop at the end of the area.
  memset(t.text_area + 5, 'x', sizeof t.text_area - 5);
  // Before release 13 an element is just its length in group 49; flags, scale, rotation and texts
  // are left out.
  Pairs v4 = Record(4, DWG_OT_LTYPE);
  EXPECT_EQ(v4, (Pairs{{0, "LTYPE"}, {2, "GAS"}, {70, "     0"}, {3, "gas line"}, {72, "    65"},
                       {73, "     3"}, {40, "1.5"}, {49, "1.0"}, {49, "-0.25"}, {49, "-0.25"}}));
  Pairs v5 = Record(5, DWG_OT_LTYPE);
  Pairs texts;
  for (const auto &g : v5)
    if (g.first == 9) texts.push_back(g);
  EXPECT_EQ(texts, (Pairs{{9, ""}, {9, "GAS"}, {9, ""}, {9, std::string(sizeof t.text_area - 5, 'x')}}));
  // Only one element has this rotation. Turned into degrees like a style's oblique angle it would
  // read about 28.65, and the count would be 0.
  int rotations = 0;
  for (const auto &g : v5)
    if (g.first == 50) rotations += g.second == "0.5";
  EXPECT_EQ(rotations, 1);
  // An element count beyond the record's elements is bounded.
  t.element_count = 400;
  // Index 5 is group 73, the element count, which stops at 15.
  EXPECT_EQ(Record(4, DWG_OT_LTYPE)[5], std::make_pair(73, std::string("    15")));
}

}  // namespace

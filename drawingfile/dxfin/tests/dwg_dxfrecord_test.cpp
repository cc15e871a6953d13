// Table records through their field descriptors, and extended data packed
// in the pre-R13 item layout, with the bounds the reader keeps.
#include <cmath>

#include "dwgx.h"
#include "drawingfile/dxfin/dwg_dxfin_int.h"

namespace {

// Adds nothing to DxfIn: each test writes its own bytes with Open and then reads them back through
// the same slot, so a second Open in one test starts again on a fresh file.
class DxfRecord : public DxfIn {};

TEST_F(DxfRecord, EveryDescriptorListIsSortedAndInsideItsRecord) {
  const struct {
    const dwg_DxfFieldDescriptor *list;
    int16_t count;
    size_t size;
  } lists[] = {
      {dwg_DxfTableFields[DWG_DXF_TABLE_LAYER], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_LAYER], sizeof(dwg_LayerRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_STYLE], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_STYLE], sizeof(dwg_StyleRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_VIEW], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_VIEW], sizeof(dwg_ViewRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_UCS], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_UCS], sizeof(dwg_UcsRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_VPORT], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_VPORT], sizeof(dwg_VportRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_APPID], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_APPID], sizeof(dwg_AppidRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_DIMSTYLE], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_DIMSTYLE], sizeof(dwg_DimstyleRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_BLOCK_RECORD], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_BLOCK_RECORD], sizeof(dwg_BlockRecord)},
      {dwg_DxfTableFields[DWG_DXF_TABLE_LTYPE], dwg_DxfTableFieldCounts[DWG_DXF_TABLE_LTYPE], sizeof(dwg_LtypeRecord)},
  };
  // Each neighbouring pair has to compare as exactly -1, so a duplicate key fails as well as one
  // out of order.
  auto check = [](const dwg_DxfFieldDescriptor *list, int16_t count, size_t size) {
    static const int width[] = {1, 2, 8, 8, 0, 0, 8, 4, 8};
    for (int16_t i = 0; i < count; i++) {
      const dwg_DxfFieldDescriptor &d = list[i];
      if (i > 0) {
        EXPECT_EQ(dwg__DxfKeyCompare(&list[i - 1], &d), -1) << d.code;
      }
      // Text fields reach from their offset over their size; the others reach over index + 1
      // elements of the type's width. An 8-byte type at offset 16 with index 2 ends at 16 + 3 * 8
      // = 40. A negative index counts as no element, so only the offset is checked.
      size_t end = d.type == DWG_DXF_TEXT || d.type == DWG_DXF_ESCAPED
                       ? (size_t)d.offset + d.size
                       : (size_t)d.offset + (size_t)(d.index < 0 ? 0 : d.index + 1) * width[d.type];
      EXPECT_LE(end, size) << "code " << d.code;
    }
  };
  for (const auto &l : lists) check(l.list, l.count, l.size);
  for (int k = 0; k < 36; k++) check(dwg_DxfEntityFields[k], dwg_DxfEntityFieldCounts[k], sizeof(dwg_EntityData));
  // This list has one entry per 8-byte real and is ordered by kind. Unlike the field lists it may
  // hold equal neighbours, so the order check is "not greater" and not "less".
  for (int16_t i = 0; i < dwg_DxfElevationCount; i++) {
    EXPECT_LE(dwg_DxfElevations[i].offset + 8u * (dwg_DxfElevations[i].index + 1), sizeof(dwg_EntityData));
    if (i > 0) {
      EXPECT_LE(dwg_DxfElevations[i - 1].kind, dwg_DxfElevations[i].kind);
    }
  }
}

TEST_F(DxfRecord, ALayerEndsAtItsNextGroupZero) {
  Open("0\nLAYER\n2\nWALLS\n5\n1F\n62\n-3\n70\n5\n6\nDASHED\n999\nnote\n0\nLAYER\n");
  dwg_LayerRecord layer{};
  // Starts at a value the reader does not give, so the 0 expected below shows that the flag is
  // written even when the record has no extended data.
  uint8_t has_xdata = 9;
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_LAYER, &layer, &has_xdata), 1);
  EXPECT_STREQ(layer.name, "WALLS");
  EXPECT_EQ(dwg_HandleValue(&layer.handle), 0x1Fu);
  EXPECT_EQ(layer.colour, -3);
  EXPECT_EQ(layer.flags, 5);
  // The linetype's name does not go into the record: it is left in the shared state, where the
  // next record read may replace it.
  EXPECT_STREQ(dwg_State->names.table_linetype, "DASHED");
  EXPECT_EQ(has_xdata, 0);
  // The group 0 that ended the record must still be there to read, because it opens the next one.
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().code, 0);
  EXPECT_EQ(Text(), "LAYER");
}

TEST_F(DxfRecord, AnotherTablesNameGivesZeroBehindIt) {
  Open("0\nSTYLE\n2\nS\n0\nENDTAB\n");
  dwg_LayerRecord layer{};
  uint8_t x;
  EXPECT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_LAYER, &layer, &x), 0);
  // The name group is used up although the kind did not match, so a caller that wants to try
  // another table kind has to seek back first.
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().code, 2);
  // A file that ends inside a record: 0 with 205.
  Open("0\nLAYER\n2\nCUT\n70\n");
  // Cleared so that the code checked below can come only from this read.
  dwg__ClearError();
  EXPECT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_LAYER, &layer, &x), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
}

TEST_F(DxfRecord, StyleAnglesDimstyleNamesAndLtypeDashes) {
  Open("0\nSTYLE\n2\nROMAN\n50\n180\n41\n0.8\n3\nromans.shx\n71\n4\n"
       "0\nDIMSTYLE\n2\nISO\n105\n2B\n5\nARROW\n3\n<> mm\n40\n2.5\n176\n3\n287\n258\n340\n11\n"
       "0\nLTYPE\n2\nDASHED\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n");
  dwg_StyleRecord style{};
  uint8_t x;
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_STYLE, &style, &x), 1);
  EXPECT_STREQ(style.name, "ROMAN");
  // The factor is not the nearest double to pi/180, and the product has to match it exactly. Over
  // 180 degrees the difference is about 7e-15, which the looser check against M_PI lets through.
  EXPECT_EQ(style.oblique, 180 * 0.017453292519943334);
  EXPECT_NEAR(style.oblique, M_PI, 1e-13);
  EXPECT_EQ(style.width_factor, 0.8);
  EXPECT_STREQ(style.font, "romans.shx");
  EXPECT_EQ(style.generation, 4);
  dwg_DimstyleRecord dim{};
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_DIMSTYLE, &dim, &x), 1);
  // In a DIMSTYLE the handle comes from group 105, while group 5 is a text and fills dimblk; in
  // the LAYER test above group 5 is the handle.
  EXPECT_EQ(dwg_HandleValue(&dim.handle), 0x2Bu);
  EXPECT_STREQ(dim.dimblk, "ARROW");
  EXPECT_STREQ(dim.dimpost, "<> mm");
  EXPECT_EQ(dim.dimscale, 2.5);
  EXPECT_EQ(dim.dimclrd, 3);
  // 258 is 0x0102, so keeping one byte of it leaves 2.
  EXPECT_EQ(dim.dimfit, 2);  // the low byte
  EXPECT_EQ(dwg_HandleValue(&dim.dimtxsty), 0x11u);
  dwg_LtypeRecord lt{};
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_LTYPE, &lt, &x), 1);
  // Group 72 holds the character's code as a number: 65 is 'A'.
  EXPECT_EQ(lt.alignment, 'A');
  EXPECT_EQ(lt.element_count, 2);
  EXPECT_EQ(lt.pattern_length, 0.75);
  dwg_DxfReadGroup(slot);  // the dashes are the caller's
  EXPECT_EQ(Group().code, 49);
  EXPECT_EQ(Group().real, 0.5);
}

TEST_F(DxfRecord, TextsAreCutToTheirFields) {
  Open("0\nAPPID\n2\n" + std::string(40, 'N') + "\n0\nENDTAB\n");
  dwg_AppidRecord app{};
  uint8_t x;
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_APPID, &app, &x), 1);
  // Building the string from app.name stops at the first zero byte, so equality also needs a
  // terminator behind the 32nd character.
  EXPECT_EQ(std::string(app.name), std::string(32, 'N'));
  EXPECT_TRUE(Noticed(DWG_NOTICE_DXF_CUT));
}

TEST_F(DxfRecord, NextHandleTakesTheFollowingGroupAndDropsOneMore) {
  Open("330\n2C\n102\n}\n8\nNEXT\n");
  dwg_Handle place{};
  dwg_DxfFieldDescriptor d{102, 0, DWG_DXF_NEXT_HANDLE, 0, 8};
  // Set by hand as if group 102 had just been read; the file stands at the 330 behind it. Storing
  // takes the 330 as the handle and drops the second 102, so the next read gives group 8.
  dwg_State->group.code = 102;
  dwg__DxfStoreField(slot, &d, &place, 0);
  EXPECT_EQ(dwg_HandleValue(&place), 0x2Cu);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "NEXT");
}

// Extended data, ASCII and binary: the bytes of the pre-R13 items.
TEST_F(DxfRecord, ExtendedDataItems) {
  // An item opens with its code less 1000: 1001 gives 01, 1070 gives 46 hex, 1010 gives 0A. The
  // explicit length of 12 keeps the zero byte of the short, and the split literal keeps the A of
  // APPNAME out of the hex escape.
  std::string expected = std::string("\x01\x07" "APPNAME" "\x46\x05\x00", 12) + "\x0A" + LePoint(1, 2, 3);
  Open("0\nAPPID\n2\nA\n1001\nAPPNAME\n1070\n5\n1010\n1.0\n1020\n2.0\n1030\n3.0\n0\nENDTAB\n");
  dwg_AppidRecord app{};
  uint8_t has_xdata = 0;
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_APPID, &app, &has_xdata), 1);
  EXPECT_EQ(has_xdata, 1);
  EXPECT_EQ(Xdata(), expected);

  // Version 4 writes one-byte codes, so 1001 goes out as the escape FF followed by E9 03. The
  // items must come out the same as from the ASCII form.
  DxfBin bin(4);
  bin.T(0, "APPID").T(2, "A").T(1001, "APPNAME").S(1070, 5).P(1010, 1, 2, 3).T(0, "ENDTAB");
  OpenBinary(bin);
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_APPID, &app, &has_xdata), 1);
  EXPECT_EQ(Xdata(), expected);

  // Handles are stored as eight bytes with the highest first, longs and reals with the lowest
  // first. A missing coordinate becomes 0, and the group that broke off the point is still read as
  // an item of its own, as the 1040 shows.
  const struct {
    const char *name;
    std::string groups;
    std::string bytes;
  } cases[] = {
      {"open brace", "1002\n{\n", std::string("\x02\x00", 2)},
      {"close brace", "1002\n}\n", "\x02\x01"},
      {"text", "1000\nhi\n", std::string("\x00\x02hi", 4)},
      {"hex chunk", "1004\n0aFF\n", "\x04\x02\x0A\xFF"},
      {"handle", "1005\n1A2\n", std::string("\x05\x00\x00\x00\x00\x00\x00\x01\xA2", 9)},
      {"real", "1040\n0.5\n", "\x28" + LeReal(0.5)},
      {"long", "1071\n-2\n", "\x47\xFE\xFF\xFF\xFF"},
      {"a code without an item", "1006\nx\n", ""},
      {"a point without z", "1011\n4\n1021\n5\n8\nL\n", "\x0B" + LePoint(4, 5, 0)},
      {"a point whose y is missing", "1012\n7\n1040\n0.5\n", "\x0C" + LePoint(7, 0, 0) + "\x28" + LeReal(0.5)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The notice list is static and outlives a case, so an earlier point's notice would count for
    // the later ones.
    Notices().clear();
    Open("0\nAPPID\n2\nA\n" + c.groups + "0\nENDTAB\n");
    ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_APPID, &app, &has_xdata), 1);
    EXPECT_EQ(Xdata(), c.bytes);
    // The case's name decides what is expected: a name containing "point" must give the notice, so
    // choose names of new cases with that in mind.
    EXPECT_EQ(Noticed(DWG_NOTICE_DXF_POINT), std::string(c.name).find("point") != std::string::npos);
  }
}

TEST_F(DxfRecord, ExtendedDataBounds) {
  dwg_AppidRecord app{};
  uint8_t x;
  // A text of 300 characters keeps 255 of them behind a length of 255.
  Open("0\nAPPID\n2\nA\n1000\n" + std::string(300, 't') + "\n0\nENDTAB\n");
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_APPID, &app, &x), 1);
  EXPECT_EQ(Xdata(), std::string("\x00\xFF", 2) + std::string(255, 't'));
  EXPECT_TRUE(Noticed(DWG_NOTICE_DXF_XDATA));
  // A chunk of 300 bytes cannot be told by its length byte: left out.
  Open("0\nAPPID\n2\nA\n1004\n" + std::string(600, 'A') + "\n1070\n1\n0\nENDTAB\n");
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_APPID, &app, &x), 1);
  // Only the chunk is lost; the 1070 behind it is still stored.
  EXPECT_EQ(Xdata(), std::string("\x46\x01\x00", 3));
  // More items than the buffer holds: it fills, the rest is dropped.
  std::string many = "0\nAPPID\n2\nA\n";
  for (int i = 0; i < 100; i++) many += "1000\n" + std::string(250, 'm') + "\n";
  many += "1070\n1\n0\nENDTAB\n";
  Open(many);
  ASSERT_EQ(dwg_DxfReadTableRecord(slot, DWG_DXF_TABLE_APPID, &app, &x), 1);
  // Each text takes 2 + 250 = 252 bytes, so 65 of them fill 16380. The exact length shows that no
  // text is stored in part, and that the small 1070 at the end is not added after the first text
  // that did not fit.
  EXPECT_EQ(dwg_State->xdata_length, 65 * 252);
  EXPECT_LE(dwg_State->xdata_length, DWG_WORK_SMALL);
}

}  // namespace

// Table references on output: the index and name resolvers with their
// caches and the places of a save, the header's and an entity's
// references, extended-data references.
#include "dwgd.h"

#include <string>
#include <vector>

namespace {

class DwgRefs : public DwgdDrawing {
 protected:
  dwg_Handle AddLayer(const char *name) { return DwgdBuilder(slot).Layer(name, 7); }
  dwg_Handle AddBlock(const char *name) { return DwgdBuilder(slot).Block(name); }
  std::string LayerName(const dwg_Handle &h) {
    char name[DWG_NAME_SIZE] = "?";
    return dwg_LayerNameOf(slot, &h, name) ? name : "<none>";
  }
};

TEST_F(DwgRefs, IndexesAndNamesOfEveryTableWithAndWithoutTheSavesMaps) {
  dwg_Handle a = AddLayer("A"), b = AddLayer("B");
  std::vector<dwg_Handle> blocks;
  for (int i = 0; i < 8; i++) blocks.push_back(AddBlock(i == 7 ? "*DIMENSION" : "BLK"));
  dwg_Handle standard;
  ASSERT_EQ(dwg_DimstyleFind(slot, "STANDARD", &standard), 1);
  dwg_Handle missing = dwg_HandleMake(0xFFFF);
  // Both ways of finding a place answer the same, the caches cleared
  // between the rounds.
  for (int maps : {0, 1}) {
    SCOPED_TRACE(maps ? "maps" : "walk");
    dwg_ResetTableRefCaches(slot);
    if (maps) {
      ASSERT_EQ(dwg_BeginRefMaps(slot), 1);
    }
    uint16_t index = 0;
    EXPECT_EQ(dwg_LayerIndexOf(slot, &a, &index), 1);
    EXPECT_EQ(index, 1);   // layer "0" comes first
    EXPECT_EQ(dwg_LayerIndexOf(slot, &b, &index), 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(dwg_LayerIndexOf(slot, &missing, &index), 0);
    EXPECT_EQ(dwg_ErrorCode, 67);
    EXPECT_EQ(dwg_BlockIndexOf(slot, &blocks[7], &index), 1);
    EXPECT_EQ(index, 7);
    char name[DWG_NAME_SIZE];
    // An anonymous block keeps its first two characters and takes its place.
    EXPECT_EQ(dwg_BlockNameOf(slot, &blocks[7], name), 1);
    EXPECT_STREQ(name, "*D7");
    // The space blocks at the end are not searched.
    EXPECT_EQ(dwg_BlockIndexOf(slot, &dwg_SideRecords[slot]->model_space, &index), 0);
    EXPECT_EQ(dwg_ErrorCode, 76);
    EXPECT_EQ(dwg_DimstyleIndexOf(slot, &dwg_State->no_reference, &index), 1);
    EXPECT_EQ(index, 65535);
    EXPECT_EQ(dwg_DimstyleNameOf(slot, &dwg_State->no_reference, name), 1);
    EXPECT_STREQ(name, DWG_NO_STYLE_NAME);
    EXPECT_EQ(dwg_DimstyleIndexOf(slot, &standard, &index), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(dwg_LtypeIndexOf(slot, &dwg_SideRecords[slot]->byblock, &index), 1);
    EXPECT_EQ(index, 32766);
    EXPECT_EQ(dwg_LtypeIndexOf(slot, &dwg_SideRecords[slot]->bylayer, &index), 1);
    EXPECT_EQ(index, 32767);
    EXPECT_EQ(dwg_LtypeNameOf(slot, &dwg_SideRecords[slot]->bylayer, name), 1);
    EXPECT_STREQ(name, "BYLAYER");
    dwg_EndRefMaps(slot);
  }
}

TEST_F(DwgRefs, TheCachesAnswerOnlyWhatTheyHoldAndForgetChangedTables) {
  dwg_Handle a = AddLayer("A");
  uint16_t index;
  ASSERT_EQ(dwg_LayerIndexOf(slot, &a, &index), 1);
  // A repeated lookup is answered by the cache: a cache entry changed
  // behind the resolver's back shows.
  dwg_Context(slot)->ref_cache[0].index = 9;
  EXPECT_EQ(dwg_LayerIndexOf(slot, &a, &index), 1);
  EXPECT_EQ(index, 9);
  // An index lookup leaves no name behind for the same handle.
  EXPECT_EQ(LayerName(a), "A");
  // An update or a delete of a record of the table clears its cache.
  dwg_LayerRecord r;
  ASSERT_EQ(dwg_LayerGet(slot, &a, &r), 1);
  snprintf(r.name, sizeof r.name, "RENAMED");
  ASSERT_EQ(dwg_LayerUpdate(slot, &r), 1);
  EXPECT_EQ(LayerName(a), "RENAMED");
  EXPECT_EQ(dwg_LayerIndexOf(slot, &a, &index), 1);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(dwg_LayerDelete(slot, &a), 1);
  EXPECT_EQ(LayerName(a), "<none>");
  EXPECT_EQ(dwg_ErrorCode, 67);
}

TEST_F(DwgRefs, ALineTypeBehindBothReservedOnesIsTwoLower) {
  dwg_LtypeRecord r;
  dwg_LtypeDefaults(&r);
  snprintf(r.name, sizeof r.name, "LATE");
  dwg_NextHandle(slot, &r.handle);
  // Placed behind BYBLOCK and BYLAYER, which dwg_LtypeAdd never does.
  ASSERT_NE(dwg__AddRecord(slot, &dwg__Tables[DWG_LIST_LTYPE], &r, DWG_AT_TAIL, nullptr), nullptr);
  dwg_FindReservedLtypes(slot);
  // CONTINUOUS, BYBLOCK, BYLAYER, LATE.
  EXPECT_EQ(dwg_Context(slot)->reserved_ltypes[0], 1);
  EXPECT_EQ(dwg_Context(slot)->reserved_ltypes[1], 2);
  uint16_t index;
  ASSERT_EQ(dwg_LtypeIndexOf(slot, &r.handle, &index), 1);
  EXPECT_EQ(dwg_LtypeCount(slot), 4u);
  EXPECT_EQ(index, 1);   // place 3 less the two reserved ones
}

TEST_F(DwgRefs, HeaderReferencesFailWithTheirOwnCodes) {
  dwg_HeaderRecord good;
  ASSERT_EQ(dwg_GetHeader(slot, &good), 1);
  ASSERT_EQ(dwg_ResolveHeaderIndexes(slot, &good), 1);
  const uint16_t *x = dwg_Refs()->header;
  EXPECT_EQ(x[DWG_REF_LAYER], 0);
  EXPECT_EQ(x[DWG_REF_UCS], 65535);
  EXPECT_EQ(x[DWG_REF_PUCS], 65535);
  ASSERT_EQ(dwg_ResolveHeaderNames(slot, &good), 1);
  EXPECT_STREQ(dwg_Refs()->header_names[DWG_REFN_LAYER], "0");
  EXPECT_STREQ(dwg_Refs()->header_names[DWG_REFN_TEXTSTYLE], "STANDARD");
  EXPECT_STREQ(dwg_Refs()->header_names[DWG_REFN_UCS], "");
  EXPECT_STREQ(dwg_Refs()->header_names[DWG_REFN_CMLSTYLE], "STANDARD");

  const dwg_Handle bad = dwg_HandleMake(0xABCDEF);
  struct Case {
    dwg_Handle dwg_HeaderRecord::*field;
    int32_t index_code, name_code;
  };
  const Case cases[] = {
      {&dwg_HeaderRecord::clayer, 60, 60},   {&dwg_HeaderRecord::celtype, 61, 61},
      {&dwg_HeaderRecord::dimstyle, 62, 62}, {&dwg_HeaderRecord::ucsname, 63, 63},
      {&dwg_HeaderRecord::pucsname, 64, 64}, {&dwg_HeaderRecord::textstyle, 65, 65},
      {&dwg_HeaderRecord::dimtxsty, 0, 66},  {&dwg_HeaderRecord::cmlstyle, 0, 128},
  };
  for (const Case &c : cases) {
    dwg_HeaderRecord h = good;
    h.*c.field = bad;
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_ResolveHeaderIndexes(slot, &h), c.index_code ? 0 : 1);
    EXPECT_EQ(dwg_ErrorCode, c.index_code);
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_ResolveHeaderNames(slot, &h), 0);
    EXPECT_EQ(dwg_ErrorCode, c.name_code);
  }
}

TEST_F(DwgRefs, EntityReferencesAndExtendedDataReferences) {
  dwg_Handle door = AddBlock("DOOR");
  dwg_EntityHeader h;
  dwg_EntityData d;
  memset(&h, 0, sizeof h);
  h.kind = DWG_INSERT;
  dwg_ResetEntity(slot, &h, &d);
  d.insert.block = door;
  ASSERT_EQ(dwg_ResolveEntityIndexes(slot, &h, &d), 1);
  EXPECT_EQ(dwg_Refs()->block, 0);
  EXPECT_EQ(dwg_Refs()->ltype, 32767);
  ASSERT_EQ(dwg_ResolveEntityNames(slot, &h, &d), 1);
  EXPECT_STREQ(dwg_Refs()->block_name, "DOOR");
  EXPECT_STREQ(dwg_Refs()->layer_name, "0");
  d.insert.block = dwg_HandleMake(0x7777);
  EXPECT_EQ(dwg_ResolveEntityIndexes(slot, &h, &d), 0);
  EXPECT_EQ(dwg_ErrorCode, 76);

  // A DIMENSION without a style is "*UNNAMED" before release 13 and the
  // default style's name from it on.
  h.kind = DWG_DIMENSION;
  dwg_ResetEntity(slot, &h, &d);
  d.dimension.block = door;
  d.dimension.dimstyle = dwg_State->no_reference;
  for (int16_t version : {4, 5}) {
    dwg_Context(slot)->version = version;
    ASSERT_EQ(dwg_ResolveEntityNames(slot, &h, &d), 1);
    EXPECT_STREQ(dwg_Refs()->dimstyle_name, version == 4 ? "*UNNAMED" : "STANDARD");
  }

  // A SHAPE whose shape file cannot be found loses its shape number, and
  // the kind filter then refuses it for every version.
  h.kind = DWG_SHAPE;
  dwg_ResetEntity(slot, &h, &d);
  ASSERT_EQ(dwg_StyleFind(slot, "STANDARD", &d.shape.style), 1);
  d.shape.number = 7;
  ASSERT_EQ(dwg_ResolveEntityNames(slot, &h, &d), 1);
  EXPECT_EQ(d.shape.number, 255);

  dwg_XdataItem item;
  memset(&item, 0, sizeof item);
  dwg_Handle acad;
  ASSERT_EQ(dwg_AppidFind(slot, "ACAD", &acad), 1);
  item.code = 1001;
  memcpy(item.value, acad.b, 8);
  EXPECT_EQ(dwg_ResolveXdataIndex(slot, &item), 1);
  EXPECT_EQ(dwg_Refs()->xdata_appid, 0);
  item.code = 1003;
  EXPECT_EQ(dwg_ResolveXdataIndex(slot, &item), 0);
  EXPECT_EQ(dwg_ErrorCode, 73);
  item.code = 1001;
  memset(item.value, 0x11, 8);
  EXPECT_EQ(dwg_ResolveXdataIndex(slot, &item), 0);
  EXPECT_EQ(dwg_ErrorCode, 72);
  item.code = 1070;
  EXPECT_EQ(dwg_ResolveXdataIndex(slot, &item), 1);
}

}  // namespace

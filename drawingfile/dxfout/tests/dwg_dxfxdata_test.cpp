// An entity's extended data as DXF groups: applications and layers by
// name, braces as texts, chunks and handles as hexadecimal text (binary:
// a length byte and the bytes), points with their z; items of no
// application, or of one no record has, left out with one notice.
#include "drawingfile/drawing/tests/dwgd.h"
#include "dwgy.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

class DxfXdata : public DxfOut {
 protected:
  static std::vector<int16_t> &Notices() {
    static std::vector<int16_t> n;
    return n;
  }
  static void Hook(int16_t notice) { Notices().push_back(notice); }
  dwg_Slot drawing = 0;
  void SetUp() override {
    DxfOut::SetUp();
    drawing = dwg_NewDrawing();
    ASSERT_NE(drawing, 0);
    Notices().clear();
    dwg_SetNoticeHook(Hook);
  }
  void TearDown() override {
    dwg_CloseDrawing(drawing);
    DxfOut::TearDown();
  }
  std::string Items(const std::vector<dwg_XdataItem> &items, uint8_t kind) {
    dwg_StreamData *x = DwgdBuilder::Xdata(items);
    std::string bytes = Written(4, kind, [&](dwg_Slot s) {
      dwg_Output(s)->drawing = drawing;
      return dwg__DxfWriteXdata(s, x);
    });
    dwg_StreamDataFree(x);
    return bytes;
  }
};

TEST_F(DxfXdata, ItemsByCode) {
  dwg_Handle acad, layer0;
  ASSERT_EQ(dwg_AppidFind(drawing, "ACAD", &acad), 1);
  ASSERT_EQ(dwg_LayerFind(drawing, "0", &layer0), 1);
  dwg_XdataItem chunk = DwgdBuilder::Item(1004);
  chunk.length = 2;
  chunk.value[0] = 0x01;
  chunk.value[1] = 0xAB;
  const double p[3] = {1, 2, 0};
  dwg_XdataItem point = DwgdBuilder::Item(1010);
  memcpy(point.value, p, sizeof p);
  std::vector<dwg_XdataItem> items = {
      DwgdBuilder::TextItem(1000, "before any application"),
      DwgdBuilder::HandleItem(1001, acad),
      DwgdBuilder::TextItem(1000, "a^b"),
      DwgdBuilder::TextItem(1002, "{"),
      DwgdBuilder::ValueItem<int16_t>(1070, -7),
      DwgdBuilder::ValueItem<int32_t>(1071, 70000),
      DwgdBuilder::ValueItem<double>(1040, 0.25),
      DwgdBuilder::HandleItem(1003, layer0),
      DwgdBuilder::HandleItem(1005, dwg_HandleMake(0x1A2)),
      chunk,
      point,
      DwgdBuilder::TextItem(1002, "}"),
      DwgdBuilder::HandleItem(1001, dwg_HandleMake(0x7777)),   // no such application
      DwgdBuilder::TextItem(1000, "its item"),
  };
  EXPECT_EQ(Groups(Items(items, 1)),
            (Pairs{{1001, "ACAD"}, {1000, "a^b"}, {1002, "{"}, {1070, "    -7"}, {1071, "70000"},
                   {1040, "0.25"}, {1003, "0"}, {1005, "1A2"}, {1004, "01AB"}, {1010, "1.0"}, {1020, "2.0"},
                   {1030, "0.0"}, {1002, "}"}}));
  EXPECT_EQ(Notices(), (std::vector<int16_t>{DWG_NOTICE_XDATA_ITEM}));
  // Binary: a chunk is its length byte and its bytes.
  std::string b = Items({DwgdBuilder::HandleItem(1001, acad), chunk}, 2);
  EXPECT_EQ(b, std::string("\xFF\xE9\x03" "ACAD\0" "\xFF\xEC\x03\x02\x01\xAB", 14));
}

}  // namespace

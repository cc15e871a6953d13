// Extended data of every group code handed to the library as items.
#include <cstring>

#include "dwgx_fixture.h"

namespace {

struct DwgxXdata : DwgxDb {};

// One LINE gets the data of two applications. After Begin, the library's items are read back and
// compared in order, so dropped and merged items show up as shifts in the list of codes.
TEST_F(DwgxXdata, EveryGroupCode)
{
  MakeDwg(12);
  BasicTables();
  Table(TXL_TBL_LAYER, {LayerEntry("WALLS", 1, "CONTINUOUS")});
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  // Made before the LINE with the data, so it comes first in model space, and its handle is what
  // item 5 must turn into.
  MDA_PTR target = Line(a, b);
  MDA_PTR p;
  txl_LineRec *r = (txl_LineRec *)New(TXL_RT(TXL_FAM_LINE, 0), &p);
  txl_ExtendedData *xd = &r->p.xdata;
  xd->count = 2;
  ASSERT_EQ(mda_AllocMemory(0, r, 2 * sizeof(txl_XDataApp), &xd->apps), 0);
  strcpy(xd->apps[0].name, "MYAPP");   // no APPID entry: registered by the save
  strcpy(xd->apps[1].name, "ACAD");
  // Must be one more than the highest index filled below (18): the writes through it[i] check no
  // bounds.
  const int n = 19;
  xd->apps[0].count = n;
  ASSERT_EQ(mda_AllocMemory(0, r, n * sizeof(txl_XDataItem), &xd->apps[0].items), 0);
  txl_XDataItem *it = xd->apps[0].items;
  std::string long_text(300, 'x');
  auto text = [&](int i, int code, const char *value) {
    it[i].code = code;
    it[i].kind = TXL_XD_TEXT;
    Str(r, &it[i].value.text, value);
  };
  auto real = [&](int i, int code, double v) {
    it[i].code = code;
    it[i].kind = TXL_XD_REAL;
    it[i].value.r[0] = v;
  };
  text(0, 1000, long_text.c_str());
  text(1, 1002, "{");
  text(2, 1003, "WALLS");
  text(3, 1003, "NOPE");              // no such layer: left out
  // Text on this side, bytes in the drawing: six hex digits become an item of length 3.
  text(4, 1004, "0A0BFF");
  it[5].code = 1005;
  it[5].kind = TXL_XD_HANDLE;
  it[5].value.ptr = target;
  // X, y and z arrive as three items under 1010, 1020 and 1030, and leave as a single 1010 item of
  // 24 bytes.
  real(6, 1010, 1.5);
  real(7, 1020, 2.5);
  real(8, 1030, 3.5);
  real(9, 1011, 4);                   // a point of one item
  it[9].value.r[1] = 5;
  it[9].value.r[2] = 6;
  real(10, 1032, 7);                  // a coordinate without its point
  real(11, 1041, 0.25);
  it[12].code = 1070;
  it[12].kind = TXL_XD_INT;
  it[12].value.i = -12;
  it[13].code = 1071;
  it[13].kind = TXL_XD_INT;
  it[13].value.i = 100000;
  it[14].code = 1099;                 // no such code
  it[14].kind = TXL_XD_INT;
  text(15, 1002, "}");
  it[16].code = 1005;                 // names no record: eight zero bytes
  it[16].kind = TXL_XD_HANDLE;
  // Unlike the unknown layer name, a null reference doesn't drop the item; a 1005 is still
  // written.
  it[16].value.ptr = MDA_NULL_PTR;
  for (int i : {17, 18}) {            // past the 16 bits of the file: clamped
    it[i].code = 1070;
    it[i].kind = TXL_XD_INT;
  }
  it[17].value.i = 40000;
  it[18].value.i = -70000;
  xd->apps[1].count = 1;
  ASSERT_EQ(mda_AllocMemory(0, r, sizeof(txl_XDataItem), &xd->apps[1].items), 0);
  xd->apps[1].items[0].code = 1000;
  xd->apps[1].items[0].kind = TXL_XD_TEXT;
  Str(r, &xd->apps[1].items[0].value.text, "second");
  Done(p);
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> model = ModelSpace();
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(model[0].h.xdata, nullptr);
  std::vector<dwg_XdataItem> items = Xdata(model[1].h.xdata);
  std::vector<int> codes;
  for (const auto &i : items) codes.push_back(i.code);
  // Of the 19 items, NOPE, 1032 and 1099 are dropped, and 1020 and 1030 are folded into 1010,
  // which leaves 14. The second application's text and one leading 1001 for each application make
  // 17.
  ASSERT_EQ(codes, (std::vector<int>{1001, 1000, 1002, 1003, 1004, 1005, 1010, 1011, 1041, 1070,
                                     1071, 1002, 1005, 1070, 1070, 1001, 1000}));
  dwg_Handle myapp, walls, acad;
  dwg_Slot s = dwgx_Save.slot;
  // Asserted, not expected, because the comparisons below read the handles these calls fill in.
  // Finding MYAPP also shows that the save registered it.
  ASSERT_TRUE(dwg_AppidFind(s, "MYAPP", &myapp) && dwg_LayerFind(s, "WALLS", &walls) &&
              dwg_AppidFind(s, "ACAD", &acad));
  // The library's item holds the eight bytes of the APPID record's handle, not the application's
  // name; 1003 does the same for a layer.
  EXPECT_EQ(memcmp(items[0].value, myapp.b, 8), 0);
  EXPECT_EQ(std::string((const char *)items[1].value), std::string(255, 'x'));
  EXPECT_EQ(items[2].value[0], '{');
  EXPECT_EQ(memcmp(items[3].value, walls.b, 8), 0);
  EXPECT_EQ(items[4].length, 3);
  EXPECT_EQ(std::string((const char *)items[4].value, 3), std::string("\x0A\x0B\xFF", 3));
  dwg_Handle h = HandleOf(target);
  EXPECT_EQ(memcmp(items[5].value, h.b, 8), 0);
  // The values are plain bytes, so numbers are copied out instead of read through a cast pointer,
  // which would need alignment.
  double d[3];
  memcpy(d, items[6].value, 24);
  EXPECT_EQ(d[0], 1.5);
  EXPECT_EQ(d[1], 2.5);
  EXPECT_EQ(d[2], 3.5);
  memcpy(d, items[7].value, 24);
  EXPECT_EQ(d[0], 4);
  EXPECT_EQ(d[1], 5);
  EXPECT_EQ(d[2], 6);
  memcpy(d, items[8].value, 8);
  EXPECT_EQ(d[0], 0.25);
  int16_t s16;
  memcpy(&s16, items[9].value, 2);
  EXPECT_EQ(s16, -12);
  int32_t s32;
  memcpy(&s32, items[10].value, 4);
  EXPECT_EQ(s32, 100000);
  EXPECT_EQ(items[11].value[0], '}');
  const uint8_t zeros[8] = {};
  EXPECT_EQ(memcmp(items[12].value, zeros, 8), 0);
  memcpy(&s16, items[13].value, 2);
  EXPECT_EQ(s16, 32767);
  memcpy(&s16, items[14].value, 2);
  EXPECT_EQ(s16, -32768);
  EXPECT_EQ(memcmp(items[15].value, acad.b, 8), 0);
  EXPECT_STREQ((const char *)items[16].value, "second");
  EXPECT_EQ(msg_MessageCount(DWGW_TEXT_CUT), 1);
  EXPECT_EQ(msg_MessageCount(DWGW_NO_SUCH_NAME), 1);
  // The 1032 without its point and the unknown 1099. NOPE is counted as a missing name instead.
  EXPECT_EQ(msg_MessageCount(DWGW_XDATA_SKIPPED), 2);
  EXPECT_EQ(msg_MessageCount(DWGW_VALUE_CLAMPED), 2);
}

// What the library itself leaves out of the file it writes reaches the
// user as one warning a kind a save: two LINEs whose extended data pass a
// record's 16-bit length are both left out, with one warning.
TEST_F(DwgxXdata, WhatTheLibraryLeavesOutIsReportedOnce)
{
  MakeDwg(12);
  BasicTables();
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  Line(a, b);
  const std::string text(250, 't');
  for (int k = 0; k < 2; k++) {
    MDA_PTR p;
    txl_LineRec *r = (txl_LineRec *)New(TXL_RT(TXL_FAM_LINE, 0), &p);
    txl_ExtendedData *xd = &r->p.xdata;
    xd->count = 1;
    ASSERT_EQ(mda_AllocMemory(0, r, sizeof(txl_XDataApp), &xd->apps), 0);
    strcpy(xd->apps[0].name, "BULK");
    const int n = 300;   // about 76 000 bytes
    xd->apps[0].count = n;
    ASSERT_EQ(mda_AllocMemory(0, r, n * sizeof(txl_XDataItem), &xd->apps[0].items), 0);
    for (int i = 0; i < n; i++) {
      xd->apps[0].items[i].code = 1000;
      xd->apps[0].items[i].kind = TXL_XD_TEXT;
      Str(r, &xd->apps[0].items[i].value.text, text.c_str());
    }
    Done(p);
  }
  // Clears what building the drawing may have counted, so the figures below belong to the save
  // alone.
  msg_ResetCounts();
  std::string path = Path("bulk.dwg");
  ASSERT_EQ(dwgx_WriteFile(0, path.c_str(), 0), 0);
  EXPECT_EQ(msg_MessageCount(DWGW_LIBRARY_NOTICE), 1);
  EXPECT_EQ(msg_MessageCount(DWGW_LIBRARY_ERROR), 0);
  std::string file = dxw_ReadFile(path);
  EXPECT_EQ(file.substr(0, 6), "AC1009");
  // Each of the two carries 300 x 250 = 75000 bytes of text, so even one of them would push the
  // file past this limit.
  EXPECT_LT(file.size(), 60000u);   // neither LINE is in it
}

}  // namespace

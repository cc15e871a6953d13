// Output slots, the emitters, packed extended data, the entity-kind
// filter and what the save driver refuses before it writes.
#include "dwgd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The explicit length keeps zero bytes inside the string, so packed data with zeros compares in
// full and not just up to the first one.
std::string Bytes(const uint8_t *p, size_t n) { return std::string((const char *)p, n); }

// The files of a folder, by name.
class DwgOutput : public DwgtLib {
 protected:
  // The folder the outputs go to. The tests count its files to see that no temporary stays behind.
  DwgtScratch scratch;
};

TEST_F(DwgOutput, EmittersWriteLittleEndianAndNeverPastTheirEnd) {
  uint8_t buf[16];
  memset(buf, 0xEE, sizeof buf);
  // The emitters are told of 12 of the 16 bytes. The last four keep their EE and would show a
  // write past the end.
  dwg_SetWriteCursor(buf, 12);
  dwg_EmitShort(0x1234);
  dwg_EmitText("ABC");
  // The short gives 34 12 and the text gives its length 03 00, the letters and a NUL. The literal
  // is split because "\x00ABC" would be read as one long hex escape.
  EXPECT_EQ(Bytes(buf, 8), std::string("\x34\x12\x03\x00" "ABC\0", 8));
  EXPECT_EQ(dwg_State->write_cursor, buf + 7);   // the NUL is not counted
  // The length 00 00 starts at byte 7, over the NUL of "ABC". Its own NUL lands uncounted at byte
  // 9, which is the zero found there after the refused long.
  dwg_EmitText("");
  EXPECT_EQ(Bytes(buf + 7, 2), std::string("\0\0", 2));
  dwg_EmitLong(0xA1B2C3D4u);   // 3 bytes are left: nothing is written
  EXPECT_EQ(Bytes(buf + 9, 4), std::string("\0\xEE\xEE\xEE", 4));
  EXPECT_EQ(dwg_State->write_overflow, 1);
  EXPECT_EQ(dwg_State->write_cursor, buf + 9);
  const double p[3] = {1.0, -2.0, 0.5};
  dwg_SetWriteCursor(buf, 16);
  dwg_EmitPoint3d(p);   // 24 bytes: nothing of it fits
  EXPECT_EQ(dwg_State->write_cursor, buf);
  // The refused 3D point left the cursor in place, and these 16 bytes fit exactly. A smaller value
  // is thus still written after an overflow, so a caller has to look at `write_overflow` and not
  // at the last emit.
  dwg_EmitPoint2d(p);
  double back[2];
  memcpy(back, buf, 16);
  EXPECT_EQ(back[0], 1.0);
  EXPECT_EQ(back[1], -2.0);
  // The cursor lives in shared state and must not go on pointing into `buf`, which ends with this
  // test.
  dwg_SetWriteCursor(nullptr, 0);
}

TEST_F(DwgOutput, SlotsTakeTheirVersionsValuesAndGiveEverythingBack) {
  std::string path = scratch.Path("a.dwg");
  dwg_Slot three = dwg_OpenOutput(path.c_str(), 3, 0);
  // Both slots name the same target and stay open together, which works because each has its own
  // temporary.
  dwg_Slot four = dwg_OpenOutput(path.c_str(), 4, 2);
  ASSERT_NE(three, 0);
  ASSERT_NE(four, 0);
  EXPECT_EQ(dwg_Output(three)->special[0], 255);
  EXPECT_EQ(dwg_Output(three)->special[1], 256);
  EXPECT_EQ(dwg_Output(four)->special[0], 32766);
  EXPECT_EQ(dwg_Output(four)->special[1], 32767);
  EXPECT_EQ(dwg_Output(four)->dxf_flag, 1);
  EXPECT_EQ(dwg_Output(four)->file_kind, 2);
  dwg_HeaderRecord h;
  dwg_HeaderDefaults(&h);
  dwg_SetOutputVersion(four, 4, &h);
  EXPECT_STREQ((const char *)h.head, "AC1009");
  EXPECT_EQ(dwg_Output(four)->settings[DWG_OT_VX], 43);
  dwg_SetOutputVersion(three, 5, &h);
  EXPECT_STREQ((const char *)h.head, "AC1012");
  // Each slot writes a temporary beside the target; closing without
  // keeping removes it, and nothing reaches the target.
  EXPECT_EQ(scratch.Files().size(), 2u);
  EXPECT_EQ(dwg_CloseOutput(three, 0), 1);
  EXPECT_EQ(dwg_CloseOutput(four, 0), 1);
  EXPECT_TRUE(scratch.Files().empty());
  EXPECT_EQ(dwg_Context(three), nullptr);
}

TEST_F(DwgOutput, NoFreeSlotNoFolderOrATargetThatIsNoFileCreateNothing) {
  std::vector<dwg_Slot> taken;
  // Zero means that no slot is left. The loop takes the free ones, 59 in all, so the opening below
  // has to fail for that reason.
  for (dwg_Slot s; (s = dwg__AllocSlot()) != 0;) taken.push_back(s);
  EXPECT_EQ(taken.size(), 59u);
  EXPECT_EQ(dwg_OpenOutput(scratch.Path("a.dwg").c_str(), 4, 0), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_SLOT);
  for (dwg_Slot s : taken) dwg_CloseDrawing(s);
  EXPECT_EQ(dwg_ErrorSystem, 0);
  // The system's reason goes with a failed system call, and only with one.
  EXPECT_EQ(dwg_OpenOutput(scratch.Path("missing/a.dwg").c_str(), 4, 0), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_OPEN);
  EXPECT_EQ(dwg_ErrorSystem, ENOENT);
  std::filesystem::create_directory(scratch.Path("dir.dwg"));
  // The folder is turned down without a system error, unlike the missing path above that reports
  // ENOENT. The link is refused too, although the "a.dwg" it points to does not exist.
  EXPECT_EQ(dwg_OpenOutput(scratch.Path("dir.dwg").c_str(), 4, 0), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_OPEN);
  EXPECT_EQ(dwg_ErrorSystem, 0);
  ASSERT_EQ(symlink("a.dwg", scratch.Path("link.dwg").c_str()), 0);
  EXPECT_EQ(dwg_OpenOutput(scratch.Path("link.dwg").c_str(), 4, 0), 0);
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"dir.dwg", "link.dwg"}));
  // A failed allocation gives back what the opening took.
  for (int n = 1; n <= 17; n++) {
    dwg__FailAllocation(n);
    dwg_Slot s = dwg_OpenOutput(scratch.Path("b.dwg").c_str(), 4, 0);
    dwg__FailAllocation(0);
    if (s) dwg_CloseOutput(s, 0);
    EXPECT_EQ(scratch.Files().size(), 2u) << n;
  }
}

TEST_F(DwgOutput, ExtendedDataPacksByFileKindAndVersion) {
  dwg_OutputRefs *r = dwg_Refs();
  ASSERT_NE(r, nullptr);
  // Both forms of the application and the layer are set, number and name, because the packed form
  // uses one or the other depending on file kind and version.
  r->xdata_appid = 0x0102;
  r->xdata_layer = 0x0304;
  snprintf(r->xdata_appid_name, sizeof r->xdata_appid_name, "APP");
  snprintf(r->xdata_layer_name, sizeof r->xdata_layer_name, "WALL");
  auto item = [](uint16_t code, const std::string &value, uint16_t length = 0) {
    dwg_XdataItem i;
    memset(&i, 0, sizeof i);
    i.code = code;
    i.length = length;
    memcpy(i.value, value.data(), value.size());
    return i;
  };
  const double d = 1.5, p[3] = {1, 2, 3};
  const int16_t w = -2;
  const int32_t l = 70000;
  std::string dbytes((const char *)&d, 8), pbytes((const char *)p, 24);
  std::string handle("\0\0\0\0\0\0\x12\x34", 8);
  struct Case {
    int16_t version;
    uint8_t kind;
    dwg_XdataItem item;
    std::string packed;
  };
  // The first byte is the group code less 1000: 1070 gives 70, the letter F, and 1041 gives 41,
  // the closing bracket. Numbers follow low byte first, so -2 is FE FF and 70000, or 0x11170, is
  // 70 11 01 00. A layer is 04 03 in version 4, the eight handle bytes in version 5, and its name
  // with a length in kind 1.
  const Case cases[] = {
      {4, 0, item(1000, "hi"), std::string("\x00\x02hi", 4)},
      {5, 0, item(1000, "hi"), std::string("\x00\x02\x00\x0Chi", 6)},
      {5, 1, item(1000, "hi"), std::string("\x00\x02hi", 4)},
      {4, 0, item(1001, handle), std::string("\x01\x02\x01", 3)},
      {4, 1, item(1001, handle), std::string("\x01\x03" "APP", 5)},
      {4, 0, item(1002, "{"), std::string("\x02\x00", 2)},
      {4, 0, item(1002, "}"), std::string("\x02\x01", 2)},
      {4, 0, item(1003, handle), std::string("\x03\x04\x03", 3)},
      {5, 0, item(1003, handle), "\x03" + handle},
      {5, 1, item(1003, handle), std::string("\x03\x04WALL", 6)},
      {4, 0, item(1004, std::string("\x01\x00\x02", 3), 3), std::string("\x04\x03\x01\x00\x02", 5)},
      {4, 0, item(1005, handle), "\x05" + handle},
      {4, 0, item(1011, pbytes), "\x0B" + pbytes},
      {4, 0, item(1041, dbytes), ")" + dbytes},
      {4, 0, item(1070, std::string((const char *)&w, 2)), std::string("F\xFE\xFF", 3)},
      {4, 0, item(1071, std::string((const char *)&l, 4)), std::string("G\x70\x11\x01\x00", 5)},
      {4, 0, item(1030, "x"), ""},   // no file form knows the group
  };
  for (const Case &c : cases) {
    dwg_Slot out = dwg_OpenOutput(scratch.Path("x.dwg").c_str(), c.version, c.kind);
    ASSERT_NE(out, 0);
    // The packed bytes collect in shared state, so without the reset an item would be appended to
    // the one of the case before. The unknown group 1030 also returns 1, but adds nothing.
    dwg__XdataPackReset();
    EXPECT_EQ(dwg__XdataPackItem(out, &c.item), 1);
    EXPECT_EQ(Bytes(dwg_State->pack, dwg_State->pack_length), c.packed)
        << c.item.code << " version " << c.version << " kind " << (int)c.kind;
    dwg_CloseOutput(out, 0);
  }
  // The buffer grows: 300 items of 255 bytes each.
  dwg_Slot out = dwg_OpenOutput(scratch.Path("x.dwg").c_str(), 4, 0);
  dwg__XdataPackReset();
  dwg_XdataItem big = item(1004, std::string(255, 'z'), 255);
  for (int i = 0; i < 300; i++) ASSERT_EQ(dwg__XdataPackItem(out, &big), 1);
  // An item takes 257 bytes: the code, the length and 255 bytes of data. The total of 77100 is
  // more than 16 bits can count.
  EXPECT_EQ(dwg_State->pack_length, 300u * 257);
  EXPECT_EQ(dwg_State->pack[300 * 257 - 1], 'z');
  dwg_CloseOutput(out, 0);
}

TEST_F(DwgOutput, TheKindFilterByVersion) {
  dwg_EntityHeader h;
  dwg_EntityData d;
  memset(&h, 0, sizeof h);
  memset(&d, 0, sizeof d);
  struct Case {
    dwg_EntityKind kind;
    const char *allowed;   // versions 0..5
  };
  const Case cases[] = {
      {DWG_LINE, "111111"},     {DWG_MTEXT, "000001"},   {DWG_ELLIPSE, "000001"},
      {DWG_VIEWPORT, "000011"}, {DWG_3DFACE, "011111"},  {DWG_3DLINE, "011111"},
      {DWG_DIMENSION, "011111"}, {DWG_CLASS_ENTITY, "000001"}, {600, "000001"},
  };
  for (const Case &c : cases)
    for (int16_t v = 0; v <= 5; v++) {
      dwg_Slot out = dwg_OpenOutput(scratch.Path("x.dwg").c_str(), v, 0);
      h.kind = c.kind;
      // The character at position v is the expected answer for version v: "000011" for a viewport
      // means refused up to 3 and allowed from 4.
      EXPECT_EQ(dwg_EntityAllowed(&h, &d, out), c.allowed[v] - '0') << c.kind << " at " << v;
      // A SHAPE without its shape never; a face record from release 11.
      h.kind = DWG_SHAPE;
      d.shape.number = 255;
      EXPECT_EQ(dwg_EntityAllowed(&h, &d, out), 0);
      d.shape.number = 3;
      EXPECT_EQ(dwg_EntityAllowed(&h, &d, out), 1);
      h.kind = DWG_VERTEX;
      d.vertex.face_count = 3;
      EXPECT_EQ(dwg_EntityAllowed(&h, &d, out), v >= 4);
      // The shape number and face count set above must not reach the check of the next version or
      // kind.
      memset(&d, 0, sizeof d);
      dwg_CloseOutput(out, 0);
    }
}

TEST_F(DwgOutput, TheSaveRefusesWhatThisBuildCannotWriteBeforeItCreatesAFile) {
  dwg_Slot slot = dwg_NewDrawing();
  ASSERT_NE(slot, 0);
  std::string path = scratch.Path("a.dwg");
  struct Case {
    uint8_t dxf;
    int16_t version;
  };
  // The versions on both sides of 0 to 5 are refused, as is the `dxf` value 3 even with version 4,
  // which is otherwise accepted.
  for (Case c : {Case{3, 4}, Case{1, 6}, Case{2, -1}, Case{0, -1}, Case{0, 6}}) {
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), c.dxf, c.version, 0, 6, 1, 1), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NOT_BUILT);
  }
  // The test has opened one drawing, and slot 59 is not it, so the save finds no header there.
  EXPECT_EQ(dwg_SaveDrawing(59, path.c_str(), 0, 4, 0, 6, 1, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_HEADER);
  // Each of the five work records failing in turn.
  for (int n = 1; n <= 5; n++) {
    dwg__FailAllocation(n);
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, 4, 0, 6, 1, 1), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WORK_RECORDS);
  }
  // The hook is switched off before the drawing is closed, so it cannot fail an allocation outside
  // the saves under test.
  dwg__FailAllocation(0);
  EXPECT_TRUE(scratch.Files().empty());
  dwg_CloseDrawing(slot);
}

}  // namespace

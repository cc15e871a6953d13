// The DXF group reader: codes and values of both forms, comments, handles,
// line ends, caret escapes, points and chunk runs, and the bounds it keeps
// on lines, texts, handles and chunks that a file makes too long.
#include "dwgx.h"

namespace {

class DxfGroup : public DxfIn {};

// Each case: a file, its form, and the first group it gives.
struct GroupCase {
  const char *name;
  std::string bytes;
  int kind;
  int version;
  int code;
  std::string text;
};

TEST_F(DxfGroup, FirstGroupOfEachForm) {
  const GroupCase cases[] = {
      {"ascii comment skipped", "999\nnote\n0\nLINE\n", 1, 4, 0, "LINE"},
      {"two comments skipped", "999\na\n999\nb\n8\nWALLS\n", 1, 4, 8, "WALLS"},
      {"right-aligned code", "  8\nWALLS\n", 1, 4, 8, "WALLS"},
      {"CR LF ends a line", "8\r\nWALLS\r\n0\r\n", 1, 4, 8, "WALLS"},
      {"LF ends a line", "8\nWALLS\n0\n", 1, 4, 8, "WALLS"},
      {"a tab cuts the value", "1\nA\tB\n", 1, 4, 1, "A"},
      {"a code that is no number", "x\nvalue\n", 1, 4, 0, "value"},
      {"binary FF E9 03 is 1001", std::string("\xFF\xE9\x03" "APP\0", 7), 2, 4, 1001, "APP"},
      {"binary 0A is 10", std::string("\x0A") + LeReal(2.5), 2, 4, 10, ""},
      {"binary 0A 00 is 10", std::string("\x0A\x00", 2) + LeReal(2.5), 2, 5, 10, ""},
      {"binary comment skipped", std::string("\xFF\xE7\x03" "c\0" "\x08" "L1\0", 9), 2, 4, 8, "L1"},
  };
  for (const GroupCase &c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.bytes, c.kind, c.version);
    dwg_DxfReadGroup(slot);
    EXPECT_EQ(Group().code, c.code);
    if (c.code == 10)
      EXPECT_EQ(Group().real, 2.5);
    else
      EXPECT_EQ(Text(), c.text);
  }
}

TEST_F(DxfGroup, ValuesByTheCodesType) {
  Open("10\n1.5e3\n62\n256\n90\n-70000\n5\n2A\n330\nABC\n1071\n123456\n1070\n-3\n");
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().real, 1500.0);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().value16, 256);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().value32, -70000);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(dwg_HandleValue(&Group().handle), 0x2Au);
  dwg_DxfReadGroup(slot);
  const uint8_t abc[8] = {0, 0, 0, 0, 0, 0, 0x0A, 0xBC};
  EXPECT_EQ(memcmp(Group().handle.b, abc, 8), 0);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().value32, 123456);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().value16, -3);

  DxfBin bin(5);
  bin.R(40, -0.25).S(70, -2).L(91, 1 << 20).T(5, "FF").T(1, "text").Chunk(310, "\x01\xAB");
  OpenBinary(bin);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().real, -0.25);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().value16, -2);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().value32, 1 << 20);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(dwg_HandleValue(&Group().handle), 0xFFu);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "text");
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "01AB");
}

// The reader's bounds, each shown by the group behind the long one: the
// file stays in step.
TEST_F(DxfGroup, OverlongLinesTextsAndHandles) {
  std::string line(70000, 'x');
  Open("1\n" + line + "\n8\nNEXT\n");
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text().size(), (size_t)DWG_WORK_LARGE - 1);
  EXPECT_TRUE(Noticed(DWG_NOTICE_DXF_CUT));
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().code, 8);
  EXPECT_EQ(Text(), "NEXT");

  // A line that just fits is whole and gives no notice.
  Notices().clear();
  Open("1\n" + std::string(DWG_WORK_LARGE - 1, 'y') + "\r\n8\nNEXT\n");
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text().size(), (size_t)DWG_WORK_LARGE - 1);
  EXPECT_FALSE(Noticed(DWG_NOTICE_DXF_CUT));
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "NEXT");

  // 300 hexadecimal digits: refused, never cut into another handle.
  Open("5\n" + std::string(300, 'F') + "\n8\nNEXT\n");
  dwg_DxfReadGroup(slot);
  EXPECT_TRUE(Group().handle_refused);
  EXPECT_TRUE(dwg_HandleIsNull(&Group().handle));
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "NEXT");

  // A binary text without its NUL for 70000 bytes.
  DxfBin bin(4);
  bin.T(1, std::string(70000, 'z')).T(8, "NEXT");
  OpenBinary(bin);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text().size(), (size_t)DWG_WORK_LARGE - 1);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "NEXT");
}

TEST_F(DxfGroup, BinaryChunkLengthsCountToTwoHundredFiftyFive) {
  // A length byte of FD is 253 bytes, not -3.
  std::string bytes(253, '\x5A');
  DxfBin bin(4);
  bin.Chunk(1004, bytes).T(8, "NEXT");
  OpenBinary(bin);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().code, 1004);
  EXPECT_EQ(Group().chunk_length, 253);
  EXPECT_EQ(std::string(dwg_DxfText(), 253), bytes);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "NEXT");
  // Cut short by the end of the file: the end flag tells.
  Open(kBinarySentinel + std::string("\xFF\xEC\x03\xFD\x01\x02", 6), 2, 4, 22);
  dwg_DxfReadGroup(slot);
  EXPECT_TRUE(AtEnd());
}

TEST_F(DxfGroup, UnescapeTable) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"A^JB", "A\nB"},
      {"^ ", "^"},
      {"x^ y", "x^y"},
      {"\x82^", "\x82^"},          // the second byte of a double-byte character
      {"a\x82^J", "a\x82\n"},      // not at an odd place: an escape
      {"end^", "end^"},            // a last caret stays
      {"plain", "plain"},
  };
  for (const auto &c : cases) {
    char out[32];
    char *end = dwg_DxfUnescape(out, c.in.c_str());
    EXPECT_EQ(std::string(out), c.out) << c.in;
    EXPECT_EQ(end, out + c.out.size());
  }
  char field[4];
  EXPECT_EQ(dwg__DxfUnescapeField(field, sizeof field, "ab^Jcd"), 0);
  EXPECT_STREQ(field, "ab\n");
}

TEST_F(DxfGroup, PointAndChunkRuns) {
  Open("10\n1.0\n20\n2.0\n30\n3.0\n310\n0102\n310\nABC\n310\n" + std::string(600, 'E') + "\n94\n0\n");
  double p[3];
  dwg_DxfReadPoint3d(slot, p);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 2.0);
  EXPECT_EQ(p[2], 3.0);
  dwg_StreamData *block = nullptr;
  ASSERT_EQ(dwg_DxfReadChunks(slot, &block), 1);
  std::string expected = std::string("\x01\x02\x0A\xBC", 4) + std::string(300, '\xEE');
  EXPECT_EQ(Bytes(block), expected);
  dwg_StreamDataFree(block);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().code, 94);

  DxfBin bin(5);
  bin.Chunk(310, "ab").Chunk(310, "c").L(94, 0);
  OpenBinary(bin);
  ASSERT_EQ(dwg_DxfReadChunks(slot, &block), 1);
  EXPECT_EQ(Bytes(block), "abc");
  dwg_StreamDataFree(block);
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Group().code, 94);
}

TEST_F(DxfGroup, TheEndOfTheFileSetsTheEndFlag) {
  Open("0\nEOF\n");
  dwg_DxfReadGroup(slot);
  EXPECT_EQ(Text(), "EOF");
  EXPECT_FALSE(AtEnd());
  dwg_DxfReadGroup(slot);
  EXPECT_TRUE(AtEnd());
  EXPECT_EQ(Text(), "");
  // Comments at the end of a file end the reading too.
  Open("999\nlast words\n");
  dwg_DxfReadGroup(slot);
  dwg_DxfReadGroup(slot);
  EXPECT_TRUE(AtEnd());
}

}  // namespace

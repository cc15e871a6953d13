// The values the pre-R13 readers take at the record read cursor, which
// stops at its record's end, and the raw values read from a file at its
// position, with the copy of a stretch of the file into a stream.
#include <cmath>
#include <cstring>

#include "dwgt_read.h"

namespace {

class DwgTake : public DwgtLib {};

std::string Bytes(double d) {
  std::string s(8, '\0');
  memcpy(&s[0], &d, 8);
  return s;
}

TEST_F(DwgTake, DoublesWithoutAnExponentReadAsPositiveZero) {
  double subnormal = std::nextafter(0.0, 1.0), negative_zero = -0.0, tiny_negative = -std::nextafter(0.0, 1.0);
  struct Case {
    double stored, read;
  } cases[] = {{1.0, 1.0}, {-2.5, -2.5}, {subnormal, 0.0}, {negative_zero, 0.0}, {tiny_negative, 0.0},
               {1e-300, 1e-300}};
  for (const Case &c : cases) {
    std::string b;
    for (int i = 0; i < 6; i++) b += Bytes(c.stored);
    dwg_SetReadCursor((const uint8_t *)b.data(), (uint32_t)b.size());
    double v = dwg_TakeDouble(), p2[2], p3[3];
    dwg_TakePoint2d(p2);
    dwg_TakePoint3d(p3);
    for (double x : {v, p2[0], p2[1], p3[0], p3[1], p3[2]}) {
      EXPECT_EQ(x, c.read) << c.stored;
      EXPECT_FALSE(std::signbit(x) && x == 0.0) << c.stored;
    }
    EXPECT_EQ(dwg_State->read_overflow, 0);
    EXPECT_EQ(dwg_State->read_cursor, (const uint8_t *)b.data() + 48);
  }
}

TEST_F(DwgTake, TextsAndTheRecordsEnd) {
  char out[8];
  struct Case {
    const char *what;
    std::string bytes;
    uint32_t size;                          // of out
    const char *text;
    int16_t result;
    uint8_t overflow;
    uint32_t used;                          // bytes the cursor moved
  } cases[] = {
      {"ABC", std::string("\x03\x00" "ABC", 5), 8, "ABC", 1, 0, 5},
      {"an empty text", std::string("\x00\x00", 2), 8, "", 1, 0, 2},
      {"a text past the record's end", std::string("\x09\x00" "ABC", 5), 8, "", 0, 1, 5},
      {"a length cut by the end", std::string("\x03", 1), 8, "", 0, 1, 1},
      {"a text longer than its field", std::string("\x0A\x00" "ABCDEFGHIJ", 12), 8, "ABCDEFG", 1, 0, 12},
  };
  for (const Case &c : cases) {
    memset(out, 'x', sizeof out);
    dwg_SetReadCursor((const uint8_t *)c.bytes.data(), (uint32_t)c.bytes.size());
    EXPECT_EQ(dwg_TakeText(out, c.size), c.result) << c.what;
    EXPECT_STREQ(out, c.text) << c.what;
    EXPECT_EQ(dwg_State->read_overflow, c.overflow) << c.what;
    EXPECT_EQ(dwg_State->read_cursor - (const uint8_t *)c.bytes.data(), (long)c.used) << c.what;
  }
  // Past the end every take gives 0 and moves nothing.
  std::string b = "\x01\x02\x03";
  dwg_SetReadCursor((const uint8_t *)b.data(), 3);
  EXPECT_EQ(dwg__TakeShort(), 0x0201);
  EXPECT_EQ(dwg__TakeLong(), 0u);
  EXPECT_EQ(dwg_TakeDouble(), 0.0);
  EXPECT_EQ(dwg_State->read_overflow, 1);
  EXPECT_EQ(dwg_State->read_cursor, (const uint8_t *)b.data() + 3);
}

TEST_F(DwgTake, RawValuesAndCopiesFromTheFile) {
  DwgtScratch scratch;
  double subnormal = std::nextafter(0.0, 1.0);
  std::string file = std::string("\x34\x12\x78\x56\x34\x12", 6) + Bytes(-1.5) + Bytes(subnormal);
  std::string big(20000, '\0');
  for (size_t i = 0; i < big.size(); i++) big[i] = (char)(i * 7 + i / 256);
  file += big;
  DwgtFileSlot f(scratch.Write("raw.dwg", file));
  ASSERT_NE(f.ctx()->file, nullptr);
  EXPECT_EQ(dwg__FileRawShort(f.slot), 0x1234);
  EXPECT_EQ(dwg__FileRawLong(f.slot), 0x12345678);
  EXPECT_EQ(dwg__FileRawDouble(f.slot), -1.5);
  EXPECT_EQ(dwg__FileRawDouble(f.slot), 0.0) << "no exponent: 0";
  EXPECT_EQ(dwg__FileByte(f.ctx()->file), (uint8_t)big[0]);
  dwg__FileSkip(f.ctx()->file, 9999);
  EXPECT_EQ(dwg__FileByte(f.ctx()->file), (uint8_t)big[10000]);
  // Copies in pieces: a stretch longer than a piece, an empty one, one
  // that passes the end of the file.
  struct Case {
    int32_t offset, length;
    int16_t result;
    std::string bytes;
  } cases[] = {{22, 20000, 1, big}, {22, 0, 1, ""}, {22 + 19990, 11, 0, ""}, {-1, 5, 0, ""}};
  for (const Case &c : cases) {
    dwg_StreamData *block = dwg_StreamDataNew();
    EXPECT_EQ(dwg__FileCopyToStream(f.slot, block, c.offset, c.length), c.result) << c.offset << " " << c.length;
    EXPECT_EQ(DwgtStreamBytes(block), c.bytes) << c.offset << " " << c.length;
    if (!c.result) {
      EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
    }
    dwg_StreamDataFree(block);
  }
  // At the end of the file the raw readers give 0 with the end flag set.
  dwg_FileSeek(f.ctx()->file, (int32_t)file.size() - 1, 0);
  EXPECT_EQ(dwg__FileRawLong(f.slot), 0);
  EXPECT_EQ(f.ctx()->file->eof, 1);
}

}  // namespace

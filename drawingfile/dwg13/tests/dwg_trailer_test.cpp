// The sections behind the trailing block: the second file header decoded
// by the library's bit reader field by field, the preview-image section
// with and without its images, the stream copy, and files that fail.
#include "dwgw.h"

namespace {

class DwgTrailer : public DwgwOut {
 protected:
  dwg_StreamData *streams[2] = {};
  void TearDown() override {
    for (dwg_StreamData *s : streams) dwg_StreamDataFree(s);
    DwgwOut::TearDown();
  }
  static dwg_StreamData *Stream(const std::string &bytes) {
    dwg_StreamData *block = dwg_StreamDataNew();
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    for (size_t at = 0; at < bytes.size(); at += 30000)
      dwg_StreamWrite(s, bytes.data() + at, (int16_t)std::min<size_t>(30000, bytes.size() - at));
    dwg_StreamCloseWrite(s);
    return block;
  }
  void FillSaveState() {
    dwg_R13Save *r = Save();
    r->second_values[0] = 0x11111111;
    r->second_values[1] = 0x22222222;
    r->locators[DWG_LOCATOR_HEADER] = {79, 1000};
    r->locators[DWG_LOCATOR_CLASSES] = {1079, 50};
    r->locators[DWG_LOCATOR_MAP] = {5000, 600};
    r->locators[DWG_LOCATOR_TRAILER] = {5600, 53};
    for (int i = 0; i < DWG_R13_HANDLES; i++) r->handles[i] = dwg_HandleMake(0x10 + i);
    r->handles[DWG_R13_NAMED_DICT] = dwg_HandleMake(0x300);
  }
  int16_t WriteSecond() {
    dwg_Handle c0 = {}, c13 = dwg_HandleMake(0x1234), c12 = dwg_HandleMake(0xABCDEF);
    return dwg_WriteSecondHeader(out, &c0, &c13, &c12);
  }
};

std::string Sentinel(const uint8_t *s) { return std::string((const char *)s, 16); }

TEST_F(DwgTrailer, TheSecondHeaderFieldByField) {
  FillSaveState();
  dwg_FileWriteBytes(out, "0123456789", 10);
  ASSERT_EQ(WriteSecond(), 1);
  std::string f = Bytes();
  ASSERT_GE(f.size(), 10u + 16 + 4);
  EXPECT_EQ(f.substr(10, 16), Sentinel(dwg__SecondHeaderBegin));
  uint32_t size = DwgtGet4(f, 26);
  uint32_t n = size - 6;  // the bit-coded bytes
  ASSERT_EQ(f.size(), 10u + 16 + 4 + n + 2 + 16);
  EXPECT_EQ(dwg_Crc16(0xC0C1, f.data() + 26, 4 + n), DwgtGet2(f, 30 + n));
  EXPECT_EQ(f.substr(32 + n), Sentinel(dwg__SecondHeaderEnd));
  // The body, read back.
  dwg_StreamData *body = Stream(f.substr(30, n));
  streams[0] = body;
  ASSERT_EQ(dwg_BitsFromStream(in, body), 1);
  EXPECT_EQ(dwg_BitsReadRawLong(), 10u) << "the offset of the sentinel";
  for (int bit : {0, 1, 0, 0, 0, 0}) EXPECT_EQ(dwg_BitsReadBit(), bit);
  uint8_t fixed[16];
  dwg_BitsReadBytes(fixed, 16);
  EXPECT_EQ(std::string((char *)fixed, 16), std::string("AC1012\0\0\0\0\0\0\0\0\0\0", 16));
  for (int i = 0; i < 6; i++) EXPECT_EQ(dwg_BitsReadBit(), 0);
  EXPECT_EQ(dwg_BitsReadRawLong(), 0x11111111u);
  EXPECT_EQ(dwg_BitsReadRawLong(), 0x22222222u);
  uint32_t locators[3][2] = {{79, 1000}, {1079, 50}, {5000, 600}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(dwg_BitsReadRawChar(), i + 1);
    EXPECT_EQ(dwg_BitsReadRawLong(), locators[i][0]);
    EXPECT_EQ(dwg_BitsReadRawLong(), locators[i][1]);
  }
  EXPECT_EQ(dwg_BitsReadRawChar(), 67);
  EXPECT_EQ(dwg_BitsReadShort(), 0);
  uint64_t want[14] = {0};
  for (int i = 1; i <= 10; i++) want[i] = 0x10 + i - 1;
  want[11] = 0x300, want[12] = 0xABCDEF, want[13] = 0x1234;
  for (int code = 0; code < 14; code++) {
    uint8_t len = dwg_BitsReadRawChar();
    EXPECT_EQ(dwg_BitsReadRawChar(), code);
    uint8_t b[8] = {};
    ASSERT_LE(len, 8);
    dwg_BitsReadBytes(b, len);
    uint64_t v = 0;
    for (int i = 0; i < len; i++) v = v << 8 | b[i];
    EXPECT_EQ(v, want[code]) << "record " << code;
    dwg_Handle h = dwg_HandleMake(want[code]);
    EXPECT_EQ(len, dwg_HandleLength(&h));
  }
  EXPECT_EQ(dwg_BitsFailed(), 0);
  EXPECT_LT((uint64_t)n * 8 - Ctx(in)->bits.bit, 8u) << "nothing but padding behind";
}

TEST_F(DwgTrailer, TheImageSectionWithAndWithoutImages) {
  std::string bmp(70000, '\0'), wmf = "wmf bytes";
  for (size_t i = 0; i < bmp.size(); i++) bmp[i] = (char)(i * 7);
  streams[0] = Stream(bmp);
  streams[1] = Stream(wmf);
  Ctx(in)->drawing_streams[0] = streams[0];
  Ctx(in)->drawing_streams[1] = streams[1];
  for (uint8_t flags = 0; flags < 4; flags++) {
    SCOPED_TRACE((int)flags);
    Truncate();
    Ctx(in)->image_flags = flags;
    dwg_FileWriteBytes(out, "head", 4);
    ASSERT_EQ(dwg_WriteImageSection(in, out), 1);
    long end = Tell();
    dwg_FileWriteBytes(out, "next", 4);  // the file stands at the end
    std::string f = Bytes();
    EXPECT_EQ(Save()->image_seeker, 4u);
    EXPECT_EQ(f.substr(4, 16), Sentinel(dwg__ImageBegin));
    EXPECT_EQ(DwgtGet4(f, 20), (uint32_t)(end - 20 - 4)) << "from the size field to the end, less 4";
    std::vector<std::pair<int, std::string>> want = {{1, std::string(80, '\0')}};
    if (flags & 1) want.push_back({2, bmp});
    if (flags & 2) want.push_back({3, wmf});
    ASSERT_EQ((uint8_t)f[24], want.size());
    size_t data = 25 + 9 * want.size();
    for (size_t i = 0; i < want.size(); i++) {
      size_t e = 25 + 9 * i;
      EXPECT_EQ((uint8_t)f[e], want[i].first);
      EXPECT_EQ(DwgtGet4(f, e + 1), data) << "entry " << i << " starts at its data";
      EXPECT_EQ(DwgtGet4(f, e + 5), want[i].second.size());
      EXPECT_EQ(f.substr(data, want[i].second.size()), want[i].second);
      data += want[i].second.size();
    }
    EXPECT_EQ(f.substr(data, 16), Sentinel(dwg__ImageEnd));
    EXPECT_EQ((long)data + 16, end);
    EXPECT_EQ(f.substr(end), "next");
  }
  Ctx(in)->drawing_streams[0] = Ctx(in)->drawing_streams[1] = nullptr;
}

TEST_F(DwgTrailer, AStreamThatRunsDryOrAFileThatFails) {
  streams[0] = Stream("12345");
  FILE *f = Ctx(out)->output;
  EXPECT_EQ(dwg_CopyStreamToFile(streams[0], f, 5), 1);
  EXPECT_EQ(dwg_CopyStreamToFile(streams[0], f, 0), 1);
  EXPECT_EQ(dwg_CopyStreamToFile(streams[0], f, 6), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  EXPECT_EQ(dwg_CopyStreamToFile(nullptr, f, 1), 0);
  Budget(Tell() + 2);
  EXPECT_EQ(dwg_CopyStreamToFile(streams[0], f, 5), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
}

TEST_F(DwgTrailer, FailedWritesFailBothSections) {
  FillSaveState();
  std::string bmp(20000, 'b');
  streams[0] = Stream(bmp);
  Ctx(in)->drawing_streams[0] = streams[0];
  Ctx(in)->image_flags = 1;
  for (long cut : {0L, 10L, 16L, 19L, 25L, 100L, 20100L, 20130L}) {
    SCOPED_TRACE(cut);
    Truncate();
    Budget(cut);
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_WriteImageSection(in, out), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
  }
  Truncate();
  ASSERT_EQ(WriteSecond(), 1);
  long size = Tell();
  for (long cut : {0L, 15L, 16L, 20L, 60L, size - 17, size - 1}) {
    SCOPED_TRACE(cut);
    Truncate();
    Budget(cut);
    dwg_ErrorCode = 0;
    EXPECT_EQ(WriteSecond(), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
  }
  Ctx(in)->drawing_streams[0] = nullptr;
}

}  // namespace

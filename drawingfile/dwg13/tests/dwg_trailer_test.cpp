// The sections behind the trailing block: the second file header walked
// as a reader of the published layout walks it, the preview-image section
// with and without its images, the stream copy, and files that fail.
#include "drawingfile/dwg13/dwg13_int.h"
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
    r->codepage = 30;
    r->image_seeker = 0x12345;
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

// The second header walked as a reader of the published release-13 layout
// walks it, from its sentinel at S: the offset S, the fixed bytes, the
// head's bytes, code page and locators, the 14 handle records, and the
// check value where that walk ends, the end sentinel behind it.
TEST_F(DwgTrailer, TheSecondHeaderInThePublishedLayout) {
  FillSaveState();
  uint8_t bytes[63];
  dwg__R13MakeHead(Save(), Save()->codepage, bytes);
  const std::string head((const char *)bytes, 63);
  // Offsets of each width of the offset's bit code.
  for (uint32_t s : {0u, 10u, 300u, 70000u}) {
    SCOPED_TRACE(s);
    Truncate();
    dwg_FileWriteBytes(out, std::string(s, 'x').data(), (int32_t)s);
    ASSERT_EQ(WriteSecond(), 1);
    std::string f = Bytes();
    EXPECT_EQ(f.substr(s, 16), Sentinel(dwg__SecondHeaderBegin));
    SecondHeader h = WalkSecondHeader(f, s);
    ASSERT_FALSE(h.failed);
    EXPECT_EQ(h.offset, s) << "the offset of the sentinel";
    EXPECT_EQ(h.fixed, std::string("AC1012\0\0\0\0\0", 11));
    EXPECT_EQ(h.fixed, head.substr(0, 11));
    EXPECT_EQ(h.head0b, (uint8_t)head[0x0B]);
    EXPECT_EQ(h.head0c, (uint8_t)head[0x0C]);
    EXPECT_EQ(h.head11, DwgtGet2(head, 0x11));
    EXPECT_EQ(h.codepage, 30) << "the code page";
    EXPECT_EQ(h.codepage, DwgtGet2(head, 0x13));
    // The head's locators, which hold the save state's.
    ASSERT_EQ(h.locators.size(), DwgtGet4(head, 21));
    for (size_t i = 0; i < h.locators.size(); i++) {
      size_t at = 21 + 4 + 9 * i;
      EXPECT_EQ(h.locators[i], (std::vector<uint32_t>{(uint8_t)head[at], DwgtGet4(head, at + 1), DwgtGet4(head, at + 5)}))
          << "locator " << i;
      EXPECT_EQ((uint8_t)head[at], i);
    }
    EXPECT_EQ(h.locators.at(2), (std::vector<uint32_t>{2, 5000, 600}));
    std::vector<std::pair<int, uint64_t>> want = {{0, 0}};
    for (int i = 1; i <= 10; i++) want.push_back({i, 0x10 + i - 1});
    want.insert(want.end(), {{11, 0x300}, {12, 0xABCDEF}, {13, 0x1234}});
    EXPECT_EQ(h.handles, want);
    EXPECT_TRUE(h.short_handles);
    // The check value on the next byte boundary, the end sentinel behind
    // it, the size counting from its field through the check value.
    EXPECT_TRUE(h.padding_zero);
    EXPECT_EQ(h.check, h.want_check);
    ASSERT_EQ(f.size(), h.end + 2 + 16);
    EXPECT_EQ(f.substr(h.end + 2), Sentinel(dwg__SecondHeaderEnd));
    EXPECT_EQ(h.size, h.end + 2 - (s + 16));
  }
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

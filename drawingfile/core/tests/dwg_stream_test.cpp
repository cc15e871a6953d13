// Memory streams: random writes, reads, seeks and patches against a byte
// vector across 4096-byte pages; the page layout; typed and extended-data
// items round trip; the record parts without a stream; graphics records;
// loading a block into the bit reader.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dwgt.h"

namespace {

// Checks the memory streams by writing bytes into a block, closing the writer, then opening the
// same block for reading and comparing what comes back. A block outlives its streams: its pages,
// length and contents are examined between or after them, and it is freed last. The typed items,
// extended data, graphics records and bit reader tests build on the same write, close, reopen
// cycle. The base fixture starts the library before a test and afterwards compares the count of
// live blocks, so a stream or block left unreleased fails the test.
class DwgStream : public DwgtLib {};

// Gives the payload bytes of the pages in list order. A node's size counts its link fields too, so
// these are subtracted. A block without a page list gives an empty vector, which is what the
// writes of 0 and -5 bytes expect.
std::vector<uint32_t> NodeSizes(const dwg_StreamData *block) {
  std::vector<uint32_t> sizes;
  if (block->pages)
    for (dwg_ListNode *n = block->pages->first; n; n = n->next) sizes.push_back(n->size - sizeof(dwg_ListNode));
  return sizes;
}

TEST_F(DwgStream, PagesOfAWrittenBlock) {
  // The last page is cut to what it holds: 100 + 4000 = 4100 bytes give 4096 and 4, and 2 * 32767
  // = 65534 bytes give fifteen full pages (61440) and one of 4094. An exact 4096 must not leave an
  // empty second page.
  struct Case { std::vector<int> writes; std::vector<uint32_t> pages; } cases[] = {
      {{4096}, {4096}}, {{4097}, {4096, 1}}, {{0}, {}}, {{-5}, {}}, {{100, 4000}, {4096, 4}},
      {{32767, 32767}, {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4094}},
  };
  for (const Case &c : cases) {
    dwg_StreamData *block = dwg_StreamDataNew();
    ASSERT_EQ(block->tag, DWG_STREAM_TAG);
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    // 32767 is the largest count an int16_t can pass, so one buffer serves all the cases.
    std::vector<uint8_t> bytes(32767, 0x5A);
    int32_t total = 0;
    for (int n : c.writes) {
      EXPECT_EQ(dwg_StreamWrite(s, bytes.data(), (int16_t)n), 1);
      // A zero or negative count still returns 1 but adds nothing to the length.
      total += n > 0 ? n : 0;
    }
    EXPECT_EQ(dwg_StreamLength(s), total);
    EXPECT_EQ(dwg_StreamCloseWrite(s), 1);
    // The open stream and the closed block must report the same length, although closing trims the
    // last page.
    EXPECT_EQ(dwg_StreamDataLength(block), total);
    EXPECT_EQ(NodeSizes(block), c.pages);
    dwg_StreamDataFree(block);
  }
  // Byte by byte gives the same pages as one write.
  dwg_StreamData *a = dwg_StreamDataNew(), *b = dwg_StreamDataNew();
  dwg_Stream *sa = dwg_StreamOpenWrite(a), *sb = dwg_StreamOpenWrite(b);
  std::string text(4096, 'q');
  for (char ch : text) dwg_StreamPutByte(sa, (uint8_t)ch);
  dwg_StreamWrite(sb, text.data(), 4096);
  dwg_StreamCloseWrite(sa);
  dwg_StreamCloseWrite(sb);
  EXPECT_EQ(NodeSizes(a), NodeSizes(b));
  EXPECT_EQ(NodeSizes(a), std::vector<uint32_t>({4096}));
  // An empty block reads nothing at once; a seek to the total is allowed
  // and the next read gives 0.
  dwg_StreamData *empty = dwg_StreamDataNew();
  dwg_Stream *r = dwg_StreamOpenRead(empty);
  uint8_t byte;
  // No page was ever written here, so the reader has to cope with a block that has none.
  EXPECT_EQ(dwg_StreamGetByte(r, &byte), 0);
  dwg_StreamClose(r);
  r = dwg_StreamOpenRead(a);
  EXPECT_EQ(dwg_StreamSeek(r, 4096), 1);
  EXPECT_EQ(dwg_StreamGetByte(r, &byte), 0);
  // The refused seek leaves the position at 4096. That is the start of a page, where a byte cannot
  // be put back, as the next check shows.
  EXPECT_EQ(dwg_StreamSeek(r, 4097), 0);
  EXPECT_EQ(dwg_StreamUngetByte(r, 'x'), 0) << "position 0 of a page";
  dwg_StreamClose(r);
  // Writing a block again gives its old pages back.
  int64_t live = dwg__LiveBlocks();
  // The live count was taken with the readers closed and one page in the block. Opening for
  // writing drops that page and two bytes need one new page, so the count must come out equal.
  sa = dwg_StreamOpenWrite(a);
  dwg_StreamWrite(sa, "xy", 2);
  dwg_StreamCloseWrite(sa);
  EXPECT_EQ(dwg__LiveBlocks(), live) << "one page node for another";
  EXPECT_EQ(dwg_StreamDataLength(a), 2);
  for (dwg_StreamData *d : {a, b, empty}) dwg_StreamDataFree(d);
  EXPECT_EQ(dwg_StreamDataFree(nullptr), 0);
}

// Runs the same random operations on a stream and on a plain vector, and compares results, bytes
// and position after each step. The fixed seed makes a failing round repeatable.
TEST_F(DwgStream, AgreesWithAByteVector) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; round++) {
    std::vector<uint8_t> model;
    dwg_StreamData *block = dwg_StreamDataNew();
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    // May be 0, so empty blocks go through the patches and reads below as well.
    int writes = (int)(rng() % 40);
    for (int i = 0; i < writes; i++) {
      if (rng() % 3 == 0) {
        uint8_t b = (uint8_t)rng();
        ASSERT_EQ(dwg_StreamPutByte(s, b), 1);
        model.push_back(b);
      } else {
        // Up to 8999 bytes, enough to run over two page boundaries and still fit the int16_t
        // count. An empty chunk must also return 1.
        std::vector<uint8_t> chunk(rng() % 9000);
        for (auto &c : chunk) c = (uint8_t)rng();
        ASSERT_EQ(dwg_StreamWrite(s, chunk.data(), (int16_t)chunk.size()), 1);
        model.insert(model.end(), chunk.begin(), chunk.end());
      }
    }
    ASSERT_EQ(dwg_StreamCloseWrite(s), 1);
    ASSERT_EQ(dwg_StreamDataLength(block), (int32_t)model.size());
    // Patches of the closed block, some across pages, some refused.
    for (int i = 0; i < 10; i++) {
      // Reaches up to 9 past the end, so some patches start outside the block. With an empty model
      // just an empty patch at 0 succeeds.
      int32_t at = model.empty() ? 0 : (int32_t)(rng() % (model.size() + 10));
      std::vector<uint8_t> patch(rng() % 5000);
      for (auto &c : patch) c = (uint8_t)rng();
      // A patch is taken whole or not at all. A refused one leaves the model as it was, so bytes
      // written before a refusal would show up in the reads below.
      int ok = (size_t)at + patch.size() <= model.size();
      ASSERT_EQ(dwg_StreamDataPatch(block, at, patch.data(), (int16_t)patch.size()), ok);
      if (ok) std::copy(patch.begin(), patch.end(), model.begin() + at);
    }
    dwg_Stream *r = dwg_StreamOpenRead(block);
    size_t pos = 0;
    for (int i = 0; i < 200; i++) {
      // Kind 3 does nothing but check the position again.
      int kind = (int)(rng() % 4);
      if (kind == 0) {
        // The largest value is size + 1, the first position a seek must refuse; the position then
        // stays where it was.
        int32_t to = (int32_t)(rng() % (model.size() + 2));
        ASSERT_EQ(dwg_StreamSeek(r, to), to <= (int32_t)model.size());
        if (to <= (int32_t)model.size()) pos = (size_t)to;
      } else if (kind == 1) {
        int16_t n = (int16_t)(rng() % 6000);
        std::vector<uint8_t> got(n, 0xEE);
        int16_t ok = dwg_StreamRead(r, got.data(), n);
        size_t have = std::min<size_t>(n, model.size() - pos);
        // A short read returns 0 but still delivers what is left and moves to the end. With 100
        // bytes, position 90 and n = 30, it gives 10 bytes and 20 zeros, and the position becomes
        // 100. At the end the result is 0 even for n = 0.
        ASSERT_EQ(ok, pos < model.size() && have == (size_t)n ? 1 : 0);
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + have, model.begin() + pos));
        if (pos < model.size()) {  // what the stream lacks reads as zeros
          ASSERT_TRUE(std::all_of(got.begin() + have, got.end(), [](uint8_t c) { return c == 0; }));
        }
        pos += have;
      } else if (kind == 2) {
        uint8_t b = 0;
        int16_t ok = dwg_StreamGetByte(r, &b);
        ASSERT_EQ(ok, pos < model.size());
        if (ok) {
          ASSERT_EQ(b, model[pos]);
          pos++;
          // Putting back may be refused at a page start, so the model steps back just when the
          // stream did.
          if (rng() % 2 && dwg_StreamUngetByte(r, b)) pos--;
        }
      }
      ASSERT_EQ(dwg_StreamTell(r), (int32_t)pos);
    }
    dwg_StreamClose(r);
    dwg_StreamDataFree(block);
  }
}

TEST_F(DwgStream, TypedItemsRoundTrip) {
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  const double point[3] = {1.5, -2.25, 1e300};
  dwg_StreamWriteLong(s, -123456789);
  dwg_StreamWriteShort(s, -2);
  // Negative zero compares equal to 0.0, so the sign bit is checked separately on reading.
  dwg_StreamWriteReal(s, -0.0);
  dwg_StreamWritePoint(s, point);
  dwg_StreamWriteCountedText(s, "counted");
  dwg_StreamWriteCountedText(s, "");
  dwg_StreamWriteCountedText(s, "too long for its buffer");
  dwg_StreamWriteLong(s, 77);
  dwg_StreamCloseWrite(s);
  // A counted text takes a 2-byte count and its characters, without a NUL: 2 + 7 = 9, 2 for the
  // empty one, and 2 + 23 = 25.
  EXPECT_EQ(dwg_StreamDataLength(block), 4 + 2 + 8 + 24 + 9 + 2 + 25 + 4);
  s = dwg_StreamOpenRead(block);
  int32_t l;
  int16_t h;
  double d, p[3];
  // Room for 9 characters and the NUL: "counted" fits, the text of 23 characters does not.
  char text[10];
  EXPECT_EQ(dwg_StreamReadLong(s, &l), 1);
  EXPECT_EQ(l, -123456789);
  EXPECT_EQ(dwg_StreamReadShort(s, &h), 1);
  EXPECT_EQ(h, -2);
  EXPECT_EQ(dwg_StreamReadReal(s, &d), 1);
  EXPECT_TRUE(std::signbit(d) && d == 0.0);
  EXPECT_EQ(dwg_StreamReadPoint(s, p), 1);
  EXPECT_EQ(std::vector<double>(p, p + 3), std::vector<double>(point, point + 3));
  EXPECT_EQ(dwg_StreamReadCountedText(s, text, sizeof text), 1);
  EXPECT_STREQ(text, "counted");
  EXPECT_EQ(dwg_StreamReadCountedText(s, text, sizeof text), 1);
  EXPECT_STREQ(text, "");
  dwg_ErrorCode = 0;
  // The text is refused, yet its 23 characters are passed over, so the next read finds the long
  // 77.
  EXPECT_EQ(dwg_StreamReadCountedText(s, text, sizeof text), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  EXPECT_EQ(dwg_StreamReadLong(s, &l), 1) << "the stream stays in step";
  EXPECT_EQ(l, 77);
  EXPECT_EQ(dwg_StreamReadLong(s, &l), 0);
  EXPECT_EQ(l, 0) << "a reader clears its value when nothing is left";
  dwg_StreamClose(s);
  dwg_StreamDataFree(block);
}

// Builds an item with a recognisable pattern in the reserved bytes and zeros in the rest of the
// value. The copy is unchecked, so n must not exceed the value field. The length matters for code
// 1004; the other cases leave it 0.
dwg_XdataItem Item(uint16_t code, const void *value, size_t n, uint16_t length = 0) {
  dwg_XdataItem it = {};
  it.code = code;
  it.length = length;
  memcpy(it.reserved, "\x01\x02\x03\x04", 4);
  memcpy(it.value, value, n);
  return it;
}

TEST_F(DwgStream, ExtendedDataItemsRoundTrip) {
  double pt[3] = {1, 2, 3}, real = 2.5;
  int16_t word = -7;
  int32_t lng = 123456;
  // Stored size is an 8-byte head plus the value. Text of code 1000 drops its NUL, so "ABC" takes
  // 8 + 3 = 11 bytes, and 255 characters are the most that fit with the NUL in 256. Code 1004
  // takes its size from the length field, and it alone gets a length back.
  struct Case { dwg_XdataItem item; int32_t bytes; uint16_t length_back; } cases[] = {
      {Item(1000, "ABC", 4), 11, 0},
      {Item(1000, std::string(255, 't').c_str(), 256), 8 + 255, 0},
      {Item(1001, "\0\0\0\0\0\0\0\x12", 8), 16, 0},
      {Item(1002, "\x01", 1), 9, 0},
      {Item(1003, "\0\0\0\0\0\0\x01\x02", 8), 16, 0},
      {Item(1004, "\xDE\xAD\xBE", 3, 3), 11, 3},
      {Item(1004, std::string(256, 'b').data(), 256, 256), 8 + 256, 256},
      {Item(1005, "\0\0\0\0\0\0\0\x7F", 8), 16, 0},
      {Item(1010, pt, 24), 32, 0},
      {Item(1013, pt, 24), 32, 0},
      {Item(1040, &real, 8), 16, 0},
      {Item(1042, &real, 8), 16, 0},
      {Item(1070, &word, 2), 10, 0},
      {Item(1071, &lng, 4), 12, 0},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.item.code);
    dwg_StreamData *block = dwg_StreamDataNew();
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    dwg_XdataItem item = c.item;
    ASSERT_EQ(dwg_WriteXdataItem(s, &item), 1);
    dwg_StreamCloseWrite(s);
    EXPECT_EQ(dwg_StreamDataLength(block), c.bytes);
    s = dwg_StreamOpenRead(block);
    dwg_XdataItem back;
    // Filled with junk so that a field the reader fails to set is noticed: the length must become
    // 0, and a text must get its NUL from the reader.
    memset(&back, 0x55, sizeof back);
    ASSERT_EQ(dwg_ReadXdataItem(s, &back), 1);
    EXPECT_EQ(back.code, c.item.code);
    EXPECT_EQ(back.length, c.length_back);
    EXPECT_EQ(memcmp(back.reserved, "\x01\x02\x03\x04", 4), 0);
    // Compares the stored value bytes alone; what lies behind them in the item is not part of the
    // contract, except the NUL of a text.
    EXPECT_EQ(memcmp(back.value, c.item.value, (size_t)c.bytes - 8), 0);
    if (c.item.code == 1000) {
      EXPECT_EQ(back.value[c.bytes - 8], 0);
    }
    EXPECT_EQ(dwg_ReadXdataItem(s, &back), 0) << "no second item";
    dwg_StreamClose(s);
    dwg_StreamDataFree(block);
  }
}

// Values an item cannot hold back are refused on writing; a stored value
// longer than the item's room is refused on reading.
TEST_F(DwgStream, ExtendedDataThatDoesNotFitIsRefused) {
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  // 256 characters with no NUL among them, one more than a text may have.
  dwg_XdataItem full = Item(1000, std::string(256, 'x').data(), 256);
  dwg_XdataItem big = Item(1004, "", 0, 257);
  dwg_ErrorCode = 0;
  EXPECT_EQ(dwg_WriteXdataItem(s, &full), 0);
  EXPECT_EQ(dwg_WriteXdataItem(s, &big), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  // Both refusals must come before the head goes out, or the hand-made items below would start at
  // the wrong place.
  EXPECT_EQ(dwg_StreamLength(s), 0) << "nothing written";
  // Hand-made heads: 1000 with 256 bytes (no room for the NUL), 1004 with
  // 300, then a good item that must still be read.
  std::string raw;
  // Lays out an item as the stream stores it: code, value size, four reserved bytes, then n value
  // bytes. The numbers are copied from memory in the machine's own byte order.
  auto head = [&](uint16_t code, uint16_t n) {
    raw += std::string((const char *)&code, 2) + std::string((const char *)&n, 2) + "rsvd";
    raw += std::string(n, 'v');
  };
  head(1000, 256);
  head(1004, 300);
  head(1070, 2);
  dwg_StreamWrite(s, raw.data(), (int16_t)raw.size());
  dwg_StreamCloseWrite(s);
  s = dwg_StreamOpenRead(block);
  dwg_XdataItem item;
  for (int i = 0; i < 2; i++) {
    // Reset for each item, so that the second refusal has to set the code itself. Both must also
    // skip their values, 256 and 300 bytes, for the item of code 1070 to be found.
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_ReadXdataItem(s, &item), 0) << i;
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  }
  EXPECT_EQ(dwg_ReadXdataItem(s, &item), 1);
  EXPECT_EQ(item.code, 1070);
  dwg_StreamClose(s);
  dwg_StreamDataFree(block);
}

TEST_F(DwgStream, RecordPartsNeedAStream) {
  double v[3];
  int16_t n = 0;
  // The parts share one signature for reading and one for writing, so the null-stream check can
  // run over tables of functions.
  typedef int16_t (*Reader)(dwg_Stream *, double *);
  typedef int16_t (*Writer)(dwg_Stream *, const double *);
  Reader readers[] = {dwg_ReadLeaderPoint, dwg_ReadSplineControlPoint, dwg_ReadSplineFitPoint,
                      dwg_ReadSplineKnot, dwg_ReadSplineWeight, dwg_ReadMlineSegParam,
                      dwg_ReadMlineFillParam, dwg_ReadPoint};
  Writer writers[] = {dwg_WriteLeaderPoint, dwg_WriteSplineControlPoint, dwg_WriteSplineFitPoint,
                      dwg_WriteSplineKnot, dwg_WriteSplineWeight, dwg_WriteMlineSegParam,
                      dwg_WriteMlineFillParam};
  for (Reader r : readers) {
    dwg_ErrorCode = 0;
    EXPECT_EQ(r(nullptr, v), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_READ_STREAM);
  }
  for (Writer w : writers) {
    dwg_ErrorCode = 0;
    EXPECT_EQ(w(nullptr, v), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_WRITE_STREAM);
  }
  struct { int16_t r; int32_t code; } others[] = {
      {dwg_ReadMlineSegCount(nullptr, &n), 162}, {dwg_ReadMlineFillCount(nullptr, &n), 162},
      {dwg_SkipReal(nullptr), 162},              {dwg_WriteMlineSegCount(nullptr, &n), 163},
      {dwg_WriteMlineFillCount(nullptr, &n), 163}, {dwg_WriteMlineStyleElement(nullptr, v), 163},
      {dwg_WriteText(nullptr, "x"), 163},        {dwg_WriteTextLine(nullptr, "x"), 163},
  };
  for (auto &o : others) EXPECT_EQ(o.r, 0);
  // The parts on a stream: a spline's knots and points, a text line.
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  double p[3] = {1, 2, 3}, k = 0.5;
  int16_t c = 4;
  // The chain stops at the first write that fails, and a single 1 stands for all four having
  // succeeded.
  EXPECT_EQ(dwg_WriteSplineControlPoint(s, p) && dwg_WriteSplineKnot(s, &k) && dwg_WriteMlineSegCount(s, &c) &&
                dwg_WriteTextLine(s, "solid"),
            1);
  dwg_StreamCloseWrite(s);
  // A point of 24 bytes, a knot of 8, a count of 2, and "solid" with CR and LF, which has neither
  // count nor NUL.
  EXPECT_EQ(dwg_StreamDataLength(block), 24 + 8 + 2 + 7);
  s = dwg_StreamOpenRead(block);
  double q[3], kk;
  int16_t cc;
  // Zeroed and one byte larger than the 7 read, which gives the line its terminating NUL.
  char line[8] = {};
  EXPECT_EQ(dwg_ReadSplineControlPoint(s, q), 1);
  EXPECT_EQ(q[2], 3.0);
  EXPECT_EQ(dwg_ReadSplineKnot(s, &kk), 1);
  EXPECT_EQ(kk, 0.5);
  EXPECT_EQ(dwg_ReadMlineSegCount(s, &cc), 1);
  EXPECT_EQ(cc, 4);
  EXPECT_EQ(dwg_StreamRead(s, line, 7), 1);
  EXPECT_STREQ(line, "solid\r\n");
  dwg_StreamClose(s);
  dwg_StreamDataFree(block);
}

// A stream holding the given bytes, open for reading.
dwg_Stream *ReadStream(dwg_StreamData **block, const std::string &bytes) {
  *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(*block);
  // The count is an int16_t, so bytes may hold at most 32767.
  dwg_StreamWrite(s, bytes.data(), (int16_t)bytes.size());
  dwg_StreamCloseWrite(s);
  // The caller closes this stream first and then frees the block handed out through the pointer.
  return dwg_StreamOpenRead(*block);
}

// These copy the value's memory, so the bytes are little-endian on a little-endian machine. The
// explicit length keeps zero bytes in the string.
std::string Le32(int32_t v) { return std::string((const char *)&v, 4); }
std::string Le64(double v) { return std::string((const char *)&v, 8); }

TEST_F(DwgStream, PaddedTextsAndGraphicsRecords) {
  // A text ends at its NUL and is filled up to a multiple of 4 bytes: "AB" uses 4, "ABCD" uses 8,
  // whatever the filler holds. In the last case the buffer of 4 keeps "ABC" and the NUL, yet all 8
  // bytes are consumed.
  struct Case { std::string bytes; const char *text; int32_t used; uint32_t size; } cases[] = {
      {std::string("AB\0?", 4) + "next", "AB", 4, 16},
      {std::string("ABC\0", 4) + "next", "ABC", 4, 16},
      {std::string("ABCD\0???", 8) + "next", "ABCD", 8, 16},
      {std::string("ABCDEFG\0", 8) + "next", "ABC", 8, 4},  // cut at the buffer
  };
  for (const Case &c : cases) {
    dwg_StreamData *block;
    dwg_Stream *s = ReadStream(&block, c.bytes);
    char out[20];
    memset(out, '#', sizeof out);
    EXPECT_EQ(dwg_ReadPaddedText(s, out, c.size), 1);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(dwg_StreamTell(s), c.used);
    // The buffer was filled with '#', so the byte just behind the given size shows whether the
    // reader wrote too far.
    EXPECT_EQ(out[c.size], '#') << "nothing past the buffer";
    dwg_StreamClose(s);
    dwg_StreamDataFree(block);
  }
  // Kind 18 holding -2, kind 11 with its flag, an unknown kind.
  std::string p3 = Le64(1) + Le64(2) + Le64(3);
  // The record gathers values by type, not by stream order: three points precede the first text,
  // and the fourth comes after the reals and lands in points[3]. The leading word is 0 here, and
  // the record must still be read whole.
  std::string kind11 = Le32(0) + Le32(11) + p3 + p3 + p3 + std::string("T\0\0\0", 4) + Le32(5) + Le32(9) +
                       Le64(0.5) + Le64(1.5) + Le64(2.5) + p3 + Le32(0) + std::string("UV\0\0", 4) + Le32(0);
  std::string bytes = Le32(8) + Le32(18) + Le32(-2) + kind11 + Le32(8) + Le32(99) + Le32(8) + Le32(18) + Le32(-1);
  dwg_StreamData *block;
  dwg_Stream *s = ReadStream(&block, bytes);
  dwg_GraphicsRecord r;
  ASSERT_EQ(dwg_ReadGraphicsRecord(s, &r), 1);
  EXPECT_EQ(r.kind, 18);
  // The negative value comes back increased by 32768: -2 gives 32766, and the -1 in the last
  // record gives 32767.
  EXPECT_EQ(r.longs[0], 32766);
  ASSERT_EQ(dwg_ReadGraphicsRecord(s, &r), 1);
  EXPECT_EQ(r.kind, 11);
  EXPECT_STREQ(r.texts[0], "T");
  EXPECT_STREQ(r.texts[1], "UV");
  EXPECT_EQ(r.longs[0], 5);
  EXPECT_EQ(r.flag, 1);
  EXPECT_EQ(r.reals[2], 2.5);
  EXPECT_EQ(r.points[3][2], 3.0);
  ASSERT_EQ(dwg_ReadGraphicsRecord(s, &r), 1);
  // An unknown kind counts as a successful read, and the stream must stand at the next record
  // afterwards.
  EXPECT_EQ(r.kind, 99);
  ASSERT_EQ(dwg_ReadGraphicsRecord(s, &r), 1);
  EXPECT_EQ(r.longs[0], 32767);
  EXPECT_EQ(dwg_ReadGraphicsRecord(s, &r), 0) << "nothing left";
  dwg_StreamClose(s);
  dwg_StreamDataFree(block);
  // Shorts: an odd count reads one more and drops it.
  s = ReadStream(&block, std::string("\x01\x00\x02\x00\x03\x00\x09\x00\x04\x00", 10));
  int16_t shorts[3];
  EXPECT_EQ(dwg_GfxReadShorts(s, shorts, 3), 1);
  EXPECT_EQ(shorts[2], 3);
  // Three shorts take 6 bytes, but the fourth is consumed too, which leaves the position at 8 with
  // one short unread.
  EXPECT_EQ(dwg_StreamTell(s), 8);
  dwg_StreamClose(s);
  dwg_StreamDataFree(block);
}

TEST_F(DwgStream, BlocksIntoTheBitReader) {
  dwg_Slot slot = DwgtOpenSlot();
  dwg_ErrorCode = 0;
  EXPECT_EQ(dwg_BitsFromStream(slot, nullptr), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_READ_STREAM);
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  // One byte more than the bit reader takes; the limit is 65504.
  std::vector<uint8_t> bytes(65505);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)(i * 7);
  // Written in three pieces because one call can take no more than 32767 bytes.
  dwg_StreamWrite(s, bytes.data(), 30000);
  dwg_StreamWrite(s, bytes.data() + 30000, 30000);
  dwg_StreamWrite(s, bytes.data() + 60000, 5505);
  dwg_StreamCloseWrite(s);
  EXPECT_EQ(dwg_BitsFromStream(slot, block), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_BITS_TOO_LONG);
  // Opening the block for writing again replaces its contents, now with exactly the 65504 bytes
  // allowed.
  s = dwg_StreamOpenWrite(block);
  dwg_StreamWrite(s, bytes.data(), 30000);
  dwg_StreamWrite(s, bytes.data() + 30000, 30000);
  dwg_StreamWrite(s, bytes.data() + 60000, 5504);
  dwg_StreamCloseWrite(s);
  ASSERT_EQ(dwg_BitsFromStream(slot, block), 1);
  dwg_BitState *b = &dwg_Context(slot)->bits;
  // A successful load also makes the slot's bit state the current one.
  EXPECT_EQ(dwg_State->bits, b);
  EXPECT_EQ(b->object_size, 65504u);
  EXPECT_EQ(memcmp(b->data, bytes.data(), 65504), 0);
  dwg_StreamDataFree(block);
  // The current bit state lies inside the drawing context that closing the slot frees, so the
  // pointer is cleared first and cannot dangle.
  dwg_State->bits = nullptr;
  DwgtCloseSlot(slot);
}

}  // namespace

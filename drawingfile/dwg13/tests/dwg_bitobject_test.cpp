// Objects of the release-13 bit writer read back by the library's reader:
// random sequences of every value code in objects of 10 to 200,000 bytes
// (one and two size units, the output buffer's end at every bit
// position), their sizes, sizes in bits and check values; extended and
// graphics data; and objects whose chunk list or file fails.
#include <random>

#include "dwgw.h"

namespace {

enum OpKind { B, BS, BL, BD, RC, RL, RD, TV, H, REL, BYTES, P3, KINDS };

struct Op {
  OpKind kind;
  uint64_t a = 0, b = 0;
  double d[3] = {};
  uint8_t code = 0;
  std::string text;
};

Op Of(OpKind kind, uint64_t a = 0) {
  Op o;
  o.kind = kind;
  o.a = a;
  return o;
}

uint64_t Bits(double d) {
  uint64_t u;
  memcpy(&u, &d, 8);
  return u;
}

// What the reader gives for a BD: zero and subnormals of either sign as
// +0.0, everything else as written.
uint64_t BdRead(double d) { return dwg_IsTinyReal(&d) ? 0 : Bits(d); }

class DwgBitObject : public DwgwOut {
 protected:
  std::mt19937_64 rng{13};

  double RandomDouble() {
    switch (rng() % 8) {
    case 0: return 0.0;
    case 1: return -0.0;
    case 2: return 1.0;
    case 3: { uint64_t u = rng() & 0x800FFFFFFFFFFFFFull; double d; memcpy(&d, &u, 8); return d; }  // subnormal
    case 4: return (double)(int64_t)(rng() % 2000001) - 1000000.0;
    default: { uint64_t u = rng(); double d; memcpy(&d, &u, 8); return d; }
    }
  }
  uint64_t RandomHandle() {
    uint64_t v = rng();
    return v >> (rng() % 65 == 64 ? 63 : rng() % 64);
  }
  Op RandomOp() {
    Op o;
    o.kind = (OpKind)(rng() % KINDS);
    switch (o.kind) {
    case B: o.a = rng() & 1; break;
    case BS: o.a = rng() % 4 == 0 ? (uint64_t)(rng() % 3) * 128 : rng() & 0xFFFF; break;
    case BL: o.a = rng() % 3 == 0 ? rng() % 300 : rng() & 0xFFFFFFFF; break;
    case RC: o.a = rng() & 0xFF; break;
    case RL: o.a = rng() & 0xFFFFFFFF; break;
    case BD: case RD: o.d[0] = RandomDouble(); break;
    case P3: for (double &d : o.d) d = RandomDouble(); break;
    case TV: o.text.assign(rng() % 20 == 0 ? rng() % 3000 : rng() % 40, 'a'); for (char &c : o.text) c = (char)(1 + rng() % 255); break;
    case H: o.a = RandomHandle(), o.code = (uint8_t)((rng() % 16) << 4); break;
    case REL: o.a = RandomHandle(), o.b = rng() % 3 == 0 ? o.a + rng() % 5 - 2 : RandomHandle(), o.code = (uint8_t)((2 + rng() % 4) << 4); break;
    case BYTES: o.text.assign(rng() % 10 == 0 ? rng() % 5000 : rng() % 12, '\0'); for (char &c : o.text) c = (char)rng(); break;
    default: break;
    }
    return o;
  }
  static void Write(const Op &o) {
    dwg_Handle x = dwg_HandleMake(o.a), y = dwg_HandleMake(o.b);
    switch (o.kind) {
    case B: dwg_BitsWriteBit((uint8_t)o.a); break;
    case BS: dwg_BitsWriteShort((uint16_t)o.a); break;
    case BL: dwg_BitsWriteLong((uint32_t)o.a); break;
    case BD: dwg_BitsWriteDouble(o.d[0]); break;
    case RC: dwg_BitsWriteByte((uint8_t)o.a); break;
    case RL: dwg_BitsWriteRawLong((uint32_t)o.a); break;
    case RD: dwg_BitsWriteRawDouble(o.d[0]); break;
    case P3: dwg_BitsWritePoint3(o.d); break;
    case TV: dwg_BitsWriteText(o.text.c_str()); break;
    case H: dwg_BitsWriteHandle(&x, o.code); break;
    case REL: dwg_BitsWriteRelativeHandle(&x, &y, o.code); break;
    case BYTES: dwg_BitsWriteBytes(o.text.data(), (int32_t)o.text.size()); break;
    default: break;
    }
  }
  // Reads the op back and checks it: false at the first difference.
  static bool ReadAndCheck(const Op &o) {
    dwg_Handle got, y = dwg_HandleMake(o.b);
    double d[3];
    switch (o.kind) {
    case B: return dwg_BitsReadBit() == o.a;
    case BS: return dwg_BitsReadShort() == o.a;
    case BL: return dwg_BitsReadLong() == o.a;
    case RC: return dwg_BitsReadRawChar() == o.a;
    case RL: return dwg_BitsReadRawLong() == o.a;
    case BD: dwg_BitsReadDouble(d); return Bits(d[0]) == BdRead(o.d[0]);
    case RD: dwg_BitsReadRawDouble(d); return Bits(d[0]) == Bits(o.d[0]);
    case P3:
      dwg_BitsReadPoint3(d);
      for (int i = 0; i < 3; i++) if (Bits(d[i]) != BdRead(o.d[i])) return false;
      return true;
    case TV: {
      std::vector<char> t(o.text.size() + 1);
      return dwg_BitsReadText(t.data(), (uint32_t)t.size()) == 1 && o.text == t.data();
    }
    case H: {
      uint8_t n = dwg_BitsReadHandle(&got);
      return dwg_HandleValue(&got) == o.a && n == dwg_HandleLength(&got);
    }
    case REL:
      dwg_BitsReadRelHandle(&y, &got);
      return dwg_HandleValue(&got) == (o.a == o.b ? 0 : o.a);
    case BYTES: {
      std::string b(o.text.size(), '\0');
      if (!b.empty()) dwg_BitsReadBytes(b.data(), (uint16_t)b.size());
      return b == o.text;
    }
    default: return false;
    }
  }

};

// Writes ops with the handle mark before ops[mark_at].
void WriteOps(dwg_Slot out, const std::vector<Op> &ops, size_t mark_at,
              void (*write)(const Op &)) {
  for (size_t i = 0; i < ops.size(); i++) {
    if (i == mark_at) dwg_BitsMarkHandles(out);
    write(ops[i]);
  }
  if (mark_at >= ops.size()) dwg_BitsMarkHandles(out);
}

TEST_F(DwgBitObject, RandomValuesReadBackFromObjectsOfEverySize) {
  std::vector<uint32_t> targets = {10, 100, 2000, 16383, 16384, 16385, 32766, 32767, 32768, 40000,
                                   65535, 65536, 100000, 200000};
  for (int i = 0; i < 12; i++) targets.push_back(10 + (uint32_t)(rng() % 60000));
  struct Obj { int32_t offset; uint16_t type; uint64_t handle; std::vector<Op> ops; size_t mark_at; };
  std::vector<Obj> objs;
  int skew = 0;
  for (uint32_t target : targets) {
    Obj o;
    o.offset = (int32_t)Tell();
    o.type = (uint16_t)(500 + rng() % 100);
    o.handle = 1 + rng() % 100000;
    // The ops first (the size a target needs is known only by writing):
    // generated against a scratch section, then written as the object.
    ASSERT_EQ(dwg_BitsBeginSection(out, 0), 1);
    for (int k = 0; k < skew % 8; k++) o.ops.push_back(Of(B, 1));
    while (dwg_BitsSize(out) < target) {
      o.ops.push_back(RandomOp());
      Write(o.ops.back());
    }
    skew++;
    o.mark_at = rng() % (o.ops.size() + 1);
    dwg_Handle h = dwg_HandleMake(o.handle);
    ASSERT_EQ(dwg_BitsBeginObject(out, o.type, &h, 0, nullptr, nullptr, 0), 1);
    dwg_BitsWriteShort(0);
    WriteOps(out, o.ops, o.mark_at, Write);
    ASSERT_EQ(dwg_BitsEndObject(out), 1) << target;
    objs.push_back(std::move(o));
  }
  Reopen();
  for (const Obj &o : objs) {
    SCOPED_TRACE("object at " + std::to_string(o.offset) + " with " + std::to_string(o.ops.size()) + " values");
    // Frame: the size in one or two units, the check value over the size
    // and the data.
    uint32_t u0 = DwgtGet2(written, o.offset), s, head = 2;
    if (u0 & 0x8000) {
      s = (u0 & 0x7FFF) + 0x8000u * DwgtGet2(written, o.offset + 2);
      head = 4;
    } else {
      s = u0;
    }
    ASSERT_LE(o.offset + head + s + 2, written.size());
    EXPECT_EQ(dwg_Crc16(0xC0C1, written.data() + o.offset, head + s),
              DwgtGet2(written, o.offset + head + s));
    dwg_Handle h;
    ASSERT_EQ(ReadFrame(o.offset, &h), o.type);
    EXPECT_EQ(dwg_HandleValue(&h), o.handle);
    EXPECT_EQ(dwg_FileTell(Ctx(in)->file), (int32_t)(o.offset + head + s + 2)) << "the next object";
    uint64_t mark = 0;
    for (size_t i = 0; i < o.ops.size(); i++) {
      if (i == o.mark_at) mark = ReaderBits();
      ASSERT_TRUE(ReadAndCheck(o.ops[i])) << "value " << i << " of kind " << o.ops[i].kind;
    }
    if (o.mark_at == o.ops.size()) mark = ReaderBits();
    EXPECT_EQ(Ctx(in)->bits.size_bits, mark) << "the size in bits is the handle area's start";
    EXPECT_EQ(dwg_BitsFailed(), 0);
    // Nothing but the last byte's padding is left.
    EXPECT_LT((uint64_t)s * 8 - ReaderBits(), 8u);
  }
}

// Objects of exact sizes: one size unit up to 32767 bytes, two from
// 32768 on; an object ending on a byte boundary counts that byte only.
TEST_F(DwgBitObject, SizeUnitsAtTheirBoundaries) {
  struct Case { uint32_t size; std::string units; } cases[] = {
      {10, std::string("\x0A\x00", 2)},
      {32767, std::string("\xFF\x7F", 2)},
      {32768, std::string("\x00\x80\x01\x00", 4)},
      {32769, std::string("\x01\x80\x01\x00", 4)},
      {65536, std::string("\x00\x80\x02\x00", 4)},
      {100000, std::string("\xA0\x86\x03\x00", 4)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    int32_t at = (int32_t)Tell();
    dwg_Handle h = dwg_HandleMake(0x42);
    ASSERT_EQ(dwg_BitsBeginObject(out, 77, &h, 0, nullptr, nullptr, 0), 1);
    dwg_BitsWriteShort(0);
    dwg_BitsMarkHandles(out);
    std::string fill(c.size - dwg_BitsSize(out), 'f');
    dwg_BitsWriteBytes(fill.data(), (int32_t)fill.size());
    ASSERT_EQ(dwg_BitsSize(out), c.size);
    ASSERT_EQ(dwg_BitsEndObject(out), 1);
    Reopen();
    EXPECT_EQ(written.substr(at, c.units.size()), c.units);
    EXPECT_EQ((size_t)Tell(), at + c.units.size() + c.size + 2);
    dwg_Handle got;
    EXPECT_EQ(ReadFrame(at, &got), 77);
    EXPECT_EQ(Ctx(in)->bits.object_size, c.size);
  }
}

// A raw run that crosses the output buffer's end, begun at every bit
// position of a byte, and a value of every kind across it.
TEST_F(DwgBitObject, TheBufferEndFallsAtEveryBitPosition) {
  std::vector<std::pair<int32_t, std::vector<Op>>> objs;
  for (int kind = 0; kind < KINDS; kind++) {
    for (int skew = 0; skew < 8; skew++) {
      std::vector<Op> ops;
      int32_t at = (int32_t)Tell();
      dwg_Handle h = dwg_HandleMake(1 + kind * 8 + skew);
      ASSERT_EQ(dwg_BitsBeginObject(out, 500, &h, 0, nullptr, nullptr, 0), 1);
      dwg_BitsWriteShort(0);
      for (int k = 0; k < skew; k++) ops.push_back(Of(B, (uint64_t)(k & 1)));
      // Fill up to 40 bytes before the end of the first buffer.
      Op fill = Of(BYTES);
      uint32_t used = dwg_BitsSize(out);
      fill.text.assign(DWG_BITS_BUFFER - 40 - used, '\x5A');
      ops.push_back(fill);
      for (int k = 0; k < 60; k++) {
        Op o = RandomOp();
        while (o.kind != (OpKind)kind) o = RandomOp();
        if (o.kind == BYTES) o.text.resize(7 + k);
        if (o.kind == TV) o.text.assign(7 + k, (char)(0x41 + k));
        ops.push_back(o);
      }
      WriteOps(out, ops, ops.size(), Write);
      ASSERT_EQ(dwg_BitsEndObject(out), 1);
      objs.push_back({at, ops});
    }
  }
  Reopen();
  for (auto &o : objs) {
    dwg_Handle h;
    ASSERT_GT(ReadFrame(o.first, &h), 0);
    for (size_t i = 0; i < o.second.size(); i++)
      ASSERT_TRUE(ReadAndCheck(o.second[i])) << "object " << dwg_HandleValue(&h) << " value " << i;
    EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
  }
}

// Extended data: two applications with an item of every kind, read back
// in the release-13 form; items of no application and blocks too large for
// a reader are left out with a notice.
class DwgBitXdata : public DwgBitObject {
 protected:
  static std::vector<int16_t> notices;
  static void Notice(int16_t n) { notices.push_back(n); }
  dwg_StreamData *xdata = nullptr;
  void TearDown() override {
    dwg_StreamDataFree(xdata);
    DwgBitObject::TearDown();
  }
  void Item(dwg_Stream *s, uint16_t code, const void *value, uint16_t length) {
    dwg_XdataItem it = {};
    it.code = code;
    it.length = length;
    memcpy(it.value, value, length);
    ASSERT_EQ(dwg_WriteXdataItem(s, &it), 1);
  }
  void App(dwg_Stream *s, uint64_t handle) {
    dwg_Handle h = dwg_HandleMake(handle);
    Item(s, 1001, h.b, 8);
  }
  // The object's extended data as the reader leaves it in work buffer 1.
  std::string WriteAndRead() {
    int32_t at = (int32_t)Tell();
    dwg_Handle h = dwg_HandleMake(0x77);
    EXPECT_EQ(dwg_BitsBeginObject(out, 70, &h, 0, xdata, nullptr, 0), 1);
    dwg_BitsWriteShort(0);
    dwg_BitsWriteText("after");
    dwg_BitsMarkHandles(out);
    EXPECT_EQ(dwg_BitsEndObject(out), 1);
    Reopen();
    uint8_t has = 0;
    dwg_Handle got;
    EXPECT_EQ(ReadFrame(at, &got, &has), 70);
    char t[8];
    EXPECT_EQ(dwg_BitsReadText(t, sizeof t), 1);
    EXPECT_STREQ(t, "after");
    return has ? std::string((char *)dwg_State->work1, dwg_State->xdata_length) : std::string();
  }
};
std::vector<int16_t> DwgBitXdata::notices;

TEST_F(DwgBitXdata, EveryItemInItsReleaseThirteenForm) {
  notices.clear();
  dwg_SetNoticeHook(Notice);
  xdata = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(xdata);
  double p[3] = {1.5, -2.0, 0.25}, r = 3.75;
  int16_t i16 = -2;
  int32_t i32 = 70000;
  dwg_Handle layer = dwg_HandleMake(0x1F), ref = dwg_HandleMake(0xABCD);
  App(s, 0x12);
  Item(s, 1000, "hi", 3);
  Item(s, 1002, "{", 1);
  Item(s, 1070, &i16, 2);
  Item(s, 1002, "}", 1);
  Item(s, 1003, layer.b, 8);
  Item(s, 1004, "\x01\x02\x03", 3);
  App(s, 0x1234);
  Item(s, 1005, ref.b, 8);
  Item(s, 1010, p, 24);
  Item(s, 1040, &r, 8);
  Item(s, 1071, &i32, 4);
  App(s, 0x99);  // an application with no items writes nothing
  ASSERT_EQ(dwg_StreamCloseWrite(s), 1);
  std::string got = WriteAndRead();
  auto le = [](uint64_t v, int n) { std::string b; for (int i = 0; i < n; i++) b += (char)(v >> (8 * i)); return b; };
  auto dbl = [&](double d) { return le(Bits(d), 8); };
  std::string a = std::string("\x00\x02\x00\x0Chi", 6) + std::string("\x02\x00", 2) + "\x46" + le((uint16_t)-2, 2) +
                  std::string("\x02\x01", 2) + std::string("\x03", 1) + std::string((char *)layer.b, 8) +
                  std::string("\x04\x03\x01\x02\x03", 5);
  std::string b = std::string("\x05", 1) + std::string((char *)ref.b, 8) + "\x0A" + dbl(1.5) + dbl(-2.0) +
                  dbl(0.25) + "\x28" + dbl(3.75) + "\x47" + le(70000, 4);
  std::string want = le(a.size(), 2) + "\x51\x12" + a + le(b.size(), 2) + "\x52\x12\x34" + b + std::string("\x00\x00", 2);
  EXPECT_EQ(got, want);
  EXPECT_TRUE(notices.empty());
}

TEST_F(DwgBitXdata, WhatNoReaderCanTakeIsLeftOutWithANotice) {
  notices.clear();
  dwg_SetNoticeHook(Notice);
  xdata = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(xdata);
  Item(s, 1000, "lost", 5);  // before any application
  App(s, 0x10);
  Item(s, 1070, "\x05\x00", 2);
  std::string big(250, 'x');
  App(s, 0x11);  // 80 texts of 254 bytes: more than a reader's buffer
  for (int i = 0; i < 80; i++) Item(s, 1000, big.c_str(), 251);
  App(s, 0x12);
  Item(s, 1071, "\x01\x00\x00\x00", 4);
  ASSERT_EQ(dwg_StreamCloseWrite(s), 1);
  std::string got = WriteAndRead();
  std::string want = std::string("\x03\x00\x51\x10\x46\x05\x00", 7) + std::string("\x05\x00\x51\x12\x47\x01\x00\x00\x00", 9) +
                     std::string("\x00\x00", 2);
  EXPECT_EQ(got, want);
  EXPECT_EQ(notices, std::vector<int16_t>{DWG_NOTICE_XDATA_DROPPED}) << "one notice for the object";
  // No stream: BS 0 alone.
  dwg_StreamDataFree(xdata);
  xdata = nullptr;
  EXPECT_EQ(WriteAndRead(), "");
}

// Graphics: the head replaced by the total and the record count.
TEST_F(DwgBitObject, GraphicsDataOfAnEntity) {
  std::string data = std::string(8, 'h');
  for (uint32_t len : {12u, 4u, 300u}) data += std::string((char *)&len, 4) + std::string(len - 4, (char)len);
  dwg_StreamData *g = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(g);
  dwg_StreamWrite(s, data.data(), (int16_t)data.size());
  dwg_StreamCloseWrite(s);
  int32_t at = (int32_t)Tell();
  dwg_Handle h = dwg_HandleMake(5);
  ASSERT_EQ(dwg_BitsBeginObject(out, 19, &h, 0x00, nullptr, g, 1), 1);
  dwg_BitsWriteByte(0xEE);
  dwg_BitsMarkHandles(out);
  ASSERT_EQ(dwg_BitsEndObject(out), 1);
  dwg_StreamDataFree(g);
  Reopen();
  dwg_FileSeek(Ctx(in)->file, at, 0);
  uint8_t has = 0;
  dwg_StreamData *read = nullptr;
  ASSERT_EQ(dwg_ReadObjectHeader(in, &h, &has, 1, &read), 19);
  ASSERT_NE(read, nullptr);
  std::string back(dwg_StreamDataLength(read), '\0');
  dwg_Stream *r = dwg_StreamOpenRead(read);
  dwg_StreamRead(r, back.data(), (int16_t)back.size());
  dwg_StreamClose(r);
  dwg_StreamDataFree(read);
  uint32_t total = (uint32_t)data.size(), records = 3;
  EXPECT_EQ(back, std::string((char *)&total, 4) + std::string((char *)&records, 4) + data.substr(8));
  EXPECT_EQ(dwg_BitsReadRawChar(), 0xEE);
  EXPECT_EQ(Ctx(in)->bits.size_bits, ReaderBits());
}

// A full buffer the chunk list refuses fails the object at its end (146),
// and nothing of it reaches the file.
TEST_F(DwgBitObject, ARefusedBufferFailsTheObject) {
  for (int nth = 1; nth <= 3; nth++) {
    SCOPED_TRACE(nth);
    long at = Tell();
    dwg_Handle h = dwg_HandleMake(9);
    ASSERT_EQ(dwg_BitsBeginObject(out, 500, &h, 0, nullptr, nullptr, 0), 1);
    dwg__FailAllocation(nth);
    std::string fill(50000, 'z');
    dwg_BitsWriteBit(1);
    int16_t rc = dwg_BitsWriteBytes(fill.data(), (int32_t)fill.size());
    dwg_BitsMarkHandles(out);
    EXPECT_EQ(rc, nth <= 3 ? -1 : 1);
    EXPECT_EQ(dwg_BitsEndObject(out), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_CHUNK_LIST);
    EXPECT_EQ(Tell(), at);
    dwg__FailAllocation(0);
  }
  // The writer is clean for the next object.
  dwg_Handle h = dwg_HandleMake(10);
  ASSERT_EQ(dwg_BitsBeginObject(out, 501, &h, 0, nullptr, nullptr, 0), 1);
  dwg_BitsWriteShort(0);
  dwg_BitsMarkHandles(out);
  ASSERT_EQ(dwg_BitsEndObject(out), 1);
}

// A file that fails after any number of bytes: the object's end gives 0
// with 210 and the offset, never 1.
TEST_F(DwgBitObject, AFailedWriteFailsTheObject) {
  const uint32_t size = 40000;  // two size units, three buffers
  auto write = [&]() {
    dwg_Handle h = dwg_HandleMake(0x10);
    if (!dwg_BitsBeginObject(out, 500, &h, 0, nullptr, nullptr, 0)) return (int16_t)-1;
    dwg_BitsWriteShort(0);
    dwg_BitsMarkHandles(out);
    std::string fill(size - dwg_BitsSize(out), 'w');
    dwg_BitsWriteBytes(fill.data(), (int32_t)fill.size());
    return dwg_BitsEndObject(out);
  };
  for (long budget : {0L, 1L, 2L, 3L, 4L, 5L, 16000L, 16389L, 40003L, 40004L, 40005L}) {
    SCOPED_TRACE(budget);
    Truncate();
    Budget(budget);
    dwg_ErrorCode = 0;
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
    EXPECT_GE(dwg_ErrorOffset, 0);
    EXPECT_LE(dwg_ErrorOffset, budget);
  }
  Truncate();
  Budget(4 + size + 2);
  EXPECT_EQ(write(), 1) << "exactly enough room";
}

}  // namespace

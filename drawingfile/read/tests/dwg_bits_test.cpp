// The release-13 bit reader: every value code from hand-built bit strings,
// relative handles of every code, objects of one and two size units whose
// values cross the chunks, extended and graphics data, and damaged objects
// that fail with 205 and the offset of the failing read.
#include <functional>
#include <random>

#include "dwgt_bits.h"

namespace {

// Fixture for the bit reader tests. The reader functions take no slot, so they work on whatever
// the last Load or the last object header read set up. A test may call Load as often as it likes,
// and each call starts the reader again at bit 0 with its failure cleared.
class DwgBits : public DwgtLib {
 protected:
  DwgtScratch scratch;
  dwg_Slot slot = 0;
  // Owned by the fixture and replaced by each Load. It stays null in tests that read objects from
  // a file, and TearDown passes it on as it is.
  dwg_StreamData *block = nullptr;
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgtOpenSlot();
  }
  void TearDown() override {
    dwg_StreamDataFree(block);
    // Cleared before the slot is closed, so the library state does not carry the reader of a
    // closed slot into the next test.
    dwg_State->bits = nullptr;
    DwgtCloseSlot(slot);
    DwgtLib::TearDown();
  }
  // The written bits in the bit reader, as an object's data from memory.
  void Load(const DwgtBits &w) {
    dwg_StreamDataFree(block);
    block = dwg_StreamDataNew();
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    // The length goes in as int16_t, so bits loaded this way must stay within 32767 bytes. Larger
    // objects are read through DwgtObjectFile instead.
    dwg_StreamWrite(s, w.bytes.data(), (int16_t)w.bytes.size());
    dwg_StreamCloseWrite(s);
    ASSERT_EQ(dwg_BitsFromStream(slot, block), 1);
  }
  // Bits consumed since the start of the loaded data, counting those skipped.
  uint64_t BitsRead() { return dwg_Context(slot)->bits.bit; }
};

// One row of the table: write appends the value at the writer's current bit, and read must consume
// exactly those bits when the reader stands at the same place.
struct Code {
  const char *what;
  std::function<void(DwgtBits &)> write;
  std::function<void()> read;  // checks the value read
  int bits;                    // the bits the value takes, -1: not checked
};

TEST_F(DwgBits, EveryValueCode) {
  double nan_free = -2.5;
  // The widths follow from the two-bit prefix. A BS is 2 bits for 0 or 256, 2 + 8 = 10 for 255 and
  // 2 + 16 = 18 for 257; a BL of -1 is 2 + 32 = 34 and a BD of -2.5 is 2 + 64 = 66. The unused
  // prefix 11 reads as 0 for BL and BD, while for BS it means 256. A TV is a BS length and its
  // bytes, so "hello" takes 10 + 40 = 50.
  const Code codes[] = {
      {"B 1", [](DwgtBits &w) { w.Bit(1); }, [] { EXPECT_EQ(dwg_BitsReadBit(), 1); }, 1},
      {"BS 0", [](DwgtBits &w) { w.BS(0); }, [] { EXPECT_EQ(dwg_BitsReadShort(), 0); }, 2},
      {"BS 256", [](DwgtBits &w) { w.BS(256); }, [] { EXPECT_EQ(dwg_BitsReadShort(), 256); }, 2},
      {"BS 255", [](DwgtBits &w) { w.BS(255); }, [] { EXPECT_EQ(dwg_BitsReadShort(), 255); }, 10},
      {"BS 257", [](DwgtBits &w) { w.BS(257); }, [] { EXPECT_EQ(dwg_BitsReadShort(), 257); }, 18},
      {"BS 65535", [](DwgtBits &w) { w.BS(65535); }, [] { EXPECT_EQ(dwg_BitsReadShort(), 65535); }, 18},
      {"BS prefix 10", [](DwgtBits &w) { w.Bits(2, 2); }, [] { EXPECT_EQ(dwg_BitsReadShort(), 0); }, 2},
      {"BS prefix 11", [](DwgtBits &w) { w.Bits(3, 2); }, [] { EXPECT_EQ(dwg_BitsReadShort(), 256); }, 2},
      {"BL 0", [](DwgtBits &w) { w.BL(0); }, [] { EXPECT_EQ(dwg_BitsReadLong(), 0u); }, 2},
      {"BL prefix 11", [](DwgtBits &w) { w.Bits(3, 2); }, [] { EXPECT_EQ(dwg_BitsReadLong(), 0u); }, 2},
      {"BL 200", [](DwgtBits &w) { w.BL(200); }, [] { EXPECT_EQ(dwg_BitsReadLong(), 200u); }, 10},
      {"BL -1", [](DwgtBits &w) { w.BL(0xFFFFFFFF); },
       [] {
         // The value comes back both as the result and through the pointer, and both must be the
         // unsigned 0xFFFFFFFF.
         uint32_t v = 0;
         EXPECT_EQ(dwg_BitsReadLongTo(&v), 0xFFFFFFFFu);
         EXPECT_EQ(v, 0xFFFFFFFFu);
       },
       34},
      {"BD 0.0", [](DwgtBits &w) { w.BD(0.0); },
       [] { double d = 9; dwg_BitsReadDouble(&d); EXPECT_EQ(d, 0.0); }, 2},
      {"BD prefix 11", [](DwgtBits &w) { w.Bits(3, 2); },
       [] { double d = 9; dwg_BitsReadDouble(&d); EXPECT_EQ(d, 0.0); }, 2},
      {"BD 1.0", [](DwgtBits &w) { w.BD(1.0); },
       [] { double d = 9; dwg_BitsReadDouble(&d); EXPECT_EQ(d, 1.0); }, 2},
      {"BD -2.5", [&](DwgtBits &w) { w.BD(nan_free); },
       [] { double d = 9; dwg_BitsReadDouble(&d); EXPECT_EQ(d, -2.5); }, 66},
      {"BD -0.0 reads +0.0", [](DwgtBits &w) { w.BD(-0.0); },
       [] { double d = 9; dwg_BitsReadDouble(&d); EXPECT_EQ(d, 0.0); EXPECT_FALSE(std::signbit(d)); }, 66},
      {"BD subnormal reads 0.0", [](DwgtBits &w) { w.BD(4.9e-324); },
       [] { double d = 9; dwg_BitsReadDouble(&d); EXPECT_EQ(d, 0.0); }, 66},
      {"RD keeps -0.0", [](DwgtBits &w) { w.RD(-0.0); },
       [] { double d = 9; dwg_BitsReadRawDouble(&d); EXPECT_TRUE(std::signbit(d)); }, 64},
      {"3BD", [](DwgtBits &w) { w.BD(1.0), w.BD(0.0), w.BD(7.25); },
       [] {
         // 1.0 and 0.0 are prefixes alone and 7.25 is written out: 2 + 2 + 66 = 70 bits.
         double p[3];
         dwg_BitsReadPoint3(p);
         EXPECT_EQ(p[0], 1.0);
         EXPECT_EQ(p[1], 0.0);
         EXPECT_EQ(p[2], 7.25);
       },
       70},
      {"RC RS RL", [](DwgtBits &w) { w.RC(0xA5), w.RS(0xBEEF), w.RL(0xDEADBEEF); },
       [] {
         EXPECT_EQ(dwg_BitsReadRawChar(), 0xA5);
         EXPECT_EQ(dwg_BitsReadRawShort(), 0xBEEF);
         EXPECT_EQ(dwg_BitsReadRawLong(), 0xDEADBEEFu);
       },
       56},
      {"TV", [](DwgtBits &w) { w.TV("hello"); },
       [] { char t[6] = "xxxxx"; EXPECT_EQ(dwg_BitsReadText(t, 6), 1); EXPECT_STREQ(t, "hello"); }, 50},
      {"TV empty", [](DwgtBits &w) { w.TV(""); },
       [] { char t[2] = "x"; EXPECT_EQ(dwg_BitsReadText(t, 2), 1); EXPECT_STREQ(t, ""); }, 2},
      {"H", [](DwgtBits &w) { w.H(3, 0x1234); },
       [] {
         dwg_Handle h;
         // The result is the number of value bytes, here 2 for 0x1234. The head byte in front of
         // them makes up the 24 bits.
         EXPECT_EQ(dwg_BitsReadHandle(&h), 2);
         EXPECT_EQ(dwg_HandleValue(&h), 0x1234u);
       },
       24},
      {"H with no bytes", [](DwgtBits &w) { w.HN(5, 0, 0); },
       [] {
         // Both members start with values the read must replace: no bytes means a null handle, yet
         // the code is still stored.
         dwg_HandleRef r = {dwg_HandleMake(9), 77};
         EXPECT_EQ(dwg_BitsReadHandleRef(&r), 0);
         EXPECT_TRUE(dwg_HandleIsNull(&r.handle));
         EXPECT_EQ(r.code, 3) << "code 5 is kept as 3";
       },
       8},
      {"H codes 2-6 kept as 0-4", [](DwgtBits &w) { for (int c = 2; c <= 7; c++) w.H(c, 1); },
       [] {
         for (int c = 2; c <= 7; c++) {
           // 99 shows whether the code was stored. Codes 2 to 6 come back as 0 to 4, and code 7
           // leaves the member as it was. Six handles of 8 + 8 bits make the 96.
           dwg_HandleRef r = {{}, 99};
           dwg_BitsReadHandleRef(&r);
           EXPECT_EQ(r.code, c <= 6 ? c - 2 : 99) << c;
         }
       },
       96},
      {"16 raw bytes", [](DwgtBits &w) { for (int i = 0; i < 16; i++) w.RC((uint8_t)i); },
       [] {
         uint8_t b[16];
         dwg_BitsRead16Bytes(b);
         for (int i = 0; i < 16; i++) EXPECT_EQ(b[i], i);
       },
       128},
  };
  // Each code read on every bit alignment, and at the very end of the
  // data: one bit more fails.
  for (const Code &c : codes) {
    for (int skew = 0; skew < 8; skew++) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(skew) + " bits in");
      DwgtBits w;
      // The bits in front are not all zero, so a reader that started at the wrong bit would pick
      // them up. A skew of 0 writes nothing.
      w.Bits(0x55, skew);
      c.write(w);
      // Taken before loading, because the data is loaded in whole bytes and the rest of the last
      // byte is padding.
      uint64_t end = w.bits;
      Load(w);
      dwg_BitsSkipBits(skew);
      c.read();
      EXPECT_EQ(dwg_BitsFailed(), 0);
      if (c.bits >= 0) {
        // The table's width is a number independent of the writer. The check against end below
        // would still pass if writer and reader shared the same wrong width.
        EXPECT_EQ(BitsRead(), (uint64_t)skew + c.bits);
      }
      EXPECT_EQ(BitsRead(), end);
      // Steps over the padding to the last bit of the data. BS 255 after 3 bits ends at bit 13, so
      // 16 - 13 = 3 bits are skipped and the next read has nothing left.
      dwg_BitsSkipBits((int32_t)(w.bytes.size() * 8 - end));
      EXPECT_EQ(dwg_BitsFailed(), 0);
      // The error code is global; clearing it shows that the read below is what sets it.
      dwg_ErrorCode = 0;
      EXPECT_EQ(dwg_BitsReadBit(), 0);
      EXPECT_EQ(dwg_BitsFailed(), 1);
      EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
      EXPECT_EQ(dwg_ErrorOffset, -1) << "bits from memory have no file offset";
    }
  }
}

// Relative handles against a base, every code with 0, 1 and 2 bytes.
TEST_F(DwgBits, RelativeHandlesOfEveryCode) {
  const uint64_t base = 0x1000, value = 0x34, value2 = 0x1234;
  for (int code = 0; code < 16; code++) {
    for (int n = 0; n <= 2; n++) {
      uint64_t v = n == 0 ? 0 : n == 1 ? value : value2;
      uint64_t want;
      // For example, one byte 0x34 on base 0x1000 gives 0x34 for code 4 and 0x1034 for code 6.
      // Code 12 with 0x1234 goes below zero and wraps to 0xFFFFFFFFFFFFFDCC. Without bytes, code 6
      // gives 0x1001 and code 8 gives 0x0FFF.
      if (code >= 2 && code <= 5) want = v;  // absolute; no bytes: null
      else if (n == 0) want = code < 8 ? base + 1 : base - 1;
      else if (code == 12) want = base - v;
      else want = base + v;
      DwgtBits w;
      // HN takes the byte count from the caller, which allows a head byte with no value behind it.
      w.HN(code, n, v);
      Load(w);
      dwg_Handle b = dwg_HandleMake(base), out = dwg_HandleMake(777);
      dwg_BitsReadRelHandle(&b, &out);
      EXPECT_EQ(dwg_HandleValue(&out), want) << "code " << code << ", " << n << " bytes";
    }
  }
  // The writer's forms: 0x40, 0x30, 0x50 alone are the null handle, 0x60
  // and 0x80 one up and one down; sums wrap in 8 bytes.
  struct Case { uint8_t head; uint64_t base, want; } cases[] = {
      {0x40, 5, 0}, {0x30, 5, 0}, {0x50, 5, 0}, {0x60, 5, 6}, {0x80, 5, 4},
      {0x60, UINT64_MAX, 0}, {0x80, 0, UINT64_MAX},
  };
  for (const Case &c : cases) {
    DwgtBits w;
    w.RC(c.head);
    Load(w);
    dwg_Handle b = dwg_HandleMake(c.base), out;
    dwg_BitsReadRelHandle(&b, &out);
    EXPECT_EQ(dwg_HandleValue(&out), c.want) << std::hex << (int)c.head;
  }
  // Three references: the first to the caller, two into the cursor.
  DwgtBits w;
  // All three are resolved against the same base 0x10 and not against each other: one up is 0x11,
  // 0x22 is absolute, and one down is 0x0F and not 0x21.
  w.RC(0x60), w.HN(4, 1, 0x22), w.RC(0x80);
  Load(w);
  dwg_Handle b = dwg_HandleMake(0x10), first;
  dwg_BitsReadHandles3(&b, &first);
  EXPECT_EQ(dwg_HandleValue(&first), 0x11u);
  EXPECT_EQ(dwg_HandleValue(&dwg_Context(slot)->bits.handles[0]), 0x22u);
  EXPECT_EQ(dwg_HandleValue(&dwg_Context(slot)->bits.handles[1]), 0x0Fu);
  // Counting: two handles read, then each null one lowers the count.
  DwgtBits c;
  // These two are read before the counting begins. Were they counted, the four handles looked at
  // would be 1, 2, 5 and 0 and the result 3; the right four are 5, 0, 7 and 0, which leave 2.
  c.H(4, 1), c.H(4, 2);
  for (uint64_t h : {5, 0, 7, 0}) c.H(4, h);
  Load(c);
  uint32_t count = 4;
  dwg_BitsCountHandles(&count);
  EXPECT_EQ(count, 2u);
}

// A value of each kind, chosen at random, with what it reads back as.
struct Value {
  int kind;
  uint64_t u;
  double d;
};

// The kinds must match ExpectValue case for case, and u must already fit the kind, since it is
// cast down here but compared in full there.
void WriteValue(DwgtBits &w, const Value &v) {
  switch (v.kind) {
  case 0: w.Bit((int)v.u); break;
  case 1: w.BS((uint16_t)v.u); break;
  case 2: w.BL((uint32_t)v.u); break;
  case 3: w.BD(v.d); break;
  case 4: w.RC((uint8_t)v.u); break;
  case 5: w.RL((uint32_t)v.u); break;
  case 6: w.H(4, v.u); break;
  case 7: for (int i = 0; i < 40; i++) w.RC((uint8_t)(v.u + i)); break;
  }
}

// A failed ASSERT returns from this function alone, so the caller has to look at HasFatalFailure
// before it goes on.
void ExpectValue(const Value &v, size_t i) {
  switch (v.kind) {
  case 0: ASSERT_EQ(dwg_BitsReadBit(), v.u) << i; break;
  case 1: ASSERT_EQ(dwg_BitsReadShort(), v.u) << i; break;
  case 2: ASSERT_EQ(dwg_BitsReadLong(), v.u) << i; break;
  case 3: {
    double d;
    dwg_BitsReadDouble(&d);
    ASSERT_EQ(d, v.d) << i;
    break;
  }
  case 4: ASSERT_EQ(dwg_BitsReadRawChar(), v.u) << i; break;
  case 5: ASSERT_EQ(dwg_BitsReadRawLong(), v.u) << i; break;
  case 6: {
    dwg_Handle h;
    dwg_BitsReadHandle(&h);
    ASSERT_EQ(dwg_HandleValue(&h), v.u) << i;
    break;
  }
  case 7: {
    uint8_t b[40];
    dwg_BitsReadBytes(b, 40);
    for (int k = 0; k < 40; k++) ASSERT_EQ(b[k], (uint8_t)(v.u + k)) << i;
    break;
  }
  }
}

// Writes until the writer holds at least the wanted bytes. The last value may run over by up to 39
// bytes, when 40 raw bytes start just below the limit, and the caller must leave room for that.
std::vector<Value> RandomValues(std::mt19937_64 &rng, size_t bytes, DwgtBits &w) {
  std::vector<Value> values;
  while (w.bytes.size() < bytes) {
    // The doubles are eighths below 12500, which a double holds exactly, so they can be compared
    // with ==.
    Value v = {(int)(rng() % 8), rng(), (double)(int64_t)(rng() % 100000) / 8.0};
    if (v.kind == 0) v.u &= 1;
    // About half the shorts are cut to a byte, so that the 8-bit form turns up as often as the
    // 16-bit one.
    if (v.kind == 1) v.u &= rng() % 2 ? 0xFF : 0xFFFF;
    if (v.kind == 2 || v.kind == 5) v.u &= 0xFFFFFFFF;
    if (v.kind == 4) v.u &= 0xFF;
    // A shift of 0 to 63 spreads the handles over value lengths from one byte to eight.
    if (v.kind == 6) v.u >>= rng() % 64;
    WriteValue(w, v);
    values.push_back(v);
  }
  return values;
}

// Objects of one and two size units; their values cross every chunk.
TEST_F(DwgBits, ObjectsOfOneAndTwoUnits) {
  // A fixed seed makes a failing sequence come back on the next run.
  std::mt19937_64 rng(11);
  // 32767 is the last size that fits one unit and 32768 the first that needs two; 12 leaves room
  // for the header alone.
  for (size_t size : {12u, 100u, 32767u, 32768u, 40000u, 65535u, 100000u, 200000u}) {
    SCOPED_TRACE(size);
    DwgtBits w;
    w.BS(0x1F3);     // type
    w.H(0, 0xABCD);  // handle
    w.BS(0);         // no extended data
    w.RL(0x12345);   // size in bits
    w.BS(3);         // reactors
    // For size 12 the unsigned subtraction wraps to a huge number, which the comparison catches,
    // and no values are written. The header's 86 bits fit in 12 bytes. For the others the 50 bytes
    // held back cover the overrun of the last value.
    std::vector<Value> values = RandomValues(rng, size - 50 > size ? 0 : size - 50, w);
    // w.bits still counts the bits really written, and the positions below are worked out from it.
    w.bytes.resize(size, '\0');  // the tail is padding
    DwgtBits next;
    next.BS(256), next.H(0, 0xABCE), next.BS(0), next.RL(0), next.BS(0);
    DwgtObjectFile f;
    f.Build({{0xABCD, w.bytes}, {0xABCE, next.bytes}});
    ASSERT_TRUE(f.Open(scratch, slot, f.bytes, f.map_offset));
    dwg_Handle h;
    uint8_t xd = 9;
    ASSERT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 0, nullptr), 0x1F3);
    EXPECT_EQ(dwg_HandleValue(&h), 0xABCDu);
    EXPECT_EQ(xd, 0);
    dwg_BitState *b = &dwg_Context(slot)->bits;
    EXPECT_EQ(b->size_bits, 0x12345u);
    EXPECT_EQ(b->reactors, 3);
    EXPECT_EQ(b->object_size, size);
    EXPECT_EQ(b->two_units, size >= 32768);
    // The file already stands at the next object.
    EXPECT_EQ(dwg_FileTell(dwg_Context(slot)->file), f.offsets[1]);
    for (size_t i = 0; i < values.size(); i++) {
      ExpectValue(values[i], i);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(dwg_BitsFailed(), 0);
    // This comes to w.bits / 8, the byte that holds the next bit. With 86 bits it is 85 / 8 = 10,
    // and with 88 bits it is 87 / 8 + 1 = 11.
    uint64_t at = f.offsets[0] + (size >= 32768 ? 4 : 2) + (w.bits - 1) / 8 + ((w.bits % 8) == 0);
    EXPECT_EQ(dwg_BitsPosition(), (uint32_t)at) << "the size's bytes counted";
    // Past the object's end: 205 at the end of its data.
    dwg_BitsSkipBytes((int32_t)(size - (w.bits + 7) / 8));
    dwg_BitsSkipBits((int32_t)((8 - w.bits % 8) % 8));
    EXPECT_EQ(dwg_BitsFailed(), 0);
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_BitsReadRawChar(), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
    EXPECT_EQ(dwg_ErrorOffset, f.offsets[0] + (size >= 32768 ? 4 : 2) + (int64_t)size);
    // The next object reads on from where the file stands.
    ASSERT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 0, nullptr), 256);
    EXPECT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 0, nullptr), 0) << "the map's offset ends the objects";
  }
}

TEST_F(DwgBits, ExtendedDataGraphicsAndPassedOverObjects) {
  DwgtBits zero;  // type 0: passed over
  zero.BS(0), zero.H(0, 1), zero.BS(0), zero.RL(0), zero.BS(0);
  DwgtBits ent;
  ent.BS(19), ent.H(0, 0x2A);
  // Each application is a BS length, its handle and that many bytes. The length does not count the
  // handle, and a length of 0 ends the list.
  ent.BS(3), ent.H(5, 0x12), ent.RC('a'), ent.RC('b'), ent.RC('c');  // one application
  ent.BS(1), ent.H(5, 0x13), ent.RC('z');                           // another
  ent.BS(0);
  ent.Bit(1), ent.RL(600);  // graphics: 600 bytes
  for (int i = 0; i < 600; i++) ent.RC((uint8_t)i);
  ent.RL(999);
  ent.BD(4.5);
  DwgtObjectFile f;
  f.Build({{1, zero.bytes}, {0x2A, ent.bytes}});
  ASSERT_TRUE(f.Open(scratch, slot, f.bytes, f.map_offset));
  dwg_Handle h;
  uint8_t xd = 0;
  dwg_StreamData *g = nullptr;
  // The object of type 0 in front is skipped within this one call. The 1 asks for an entity's
  // header, which has the graphics bit and no reactor count.
  ASSERT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 1, &g), 19) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  EXPECT_EQ(dwg_HandleValue(&h), 0x2Au);
  EXPECT_EQ(xd, 1);
  // The extended data is kept byte-aligned: the length in two bytes, low byte first, the handle as
  // 0x51 and its value, then the data. The closing zero length is stored and counted too, which
  // makes 7 + 5 + 2 = 14 bytes.
  const uint8_t want[] = {3, 0, 0x51, 0x12, 'a', 'b', 'c', 1, 0, 0x51, 0x13, 'z', 0, 0};
  ASSERT_EQ(dwg_State->xdata_length, sizeof want);
  EXPECT_EQ(memcmp(dwg_State->work1, want, sizeof want), 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(dwg_StreamDataLength(g), 600);
  dwg_Stream *s = dwg_StreamOpenRead(g);
  uint8_t bytes[600];
  dwg_StreamRead(s, bytes, 600);
  for (int i = 0; i < 600; i++) ASSERT_EQ(bytes[i], (uint8_t)i);
  dwg_StreamClose(s);
  // The graphics block belongs to the caller once the header has been read.
  dwg_StreamDataFree(g);
  EXPECT_EQ(dwg_Context(slot)->bits.size_bits, 999u);
  EXPECT_EQ(dwg_Context(slot)->bits.reactors, 0) << "no reactor count for an entity";
  double d;
  dwg_BitsReadDouble(&d);
  EXPECT_EQ(d, 4.5);
  // Without a place for the graphics they are read past.
  dwg_FileSeek(dwg_Context(slot)->file, f.offsets[1], 0);
  ASSERT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 1, nullptr), 19);
  dwg_BitsReadDouble(&d);
  EXPECT_EQ(d, 4.5);
}

// Damaged objects: each read fails with 205 at the offset of the read
// that failed, and nothing is read or written past a buffer.
TEST_F(DwgBits, DamagedObjectsFailWithTheirOffset) {
  // BS(77) takes 10 bits and the handle 16, so the head ends at bit 26, in byte 3 behind the two
  // size bytes. A long extended data length adds 18 bits, and bit 44 lies in byte 5. That is where
  // the 2 + 3 and 2 + 5 below come from.
  auto head = [](DwgtBits &w) { w.BS(77), w.H(0, 0x55); };
  struct Case {
    const char *what;
    // DwgtObject puts the size in front. The rows that test the size write it by hand: a first
    // unit with its top bit set calls for a second, and 0x7FFF there stands for 0x7FFF * 32768 =
    // 1073709056 bytes.
    std::function<std::string()> object;  // the whole object, framed
    int64_t offset;                       // from the object's start
  } cases[] = {
      {"an H count of 9", [&] { DwgtBits w; w.BS(77), w.RC(0x09); return DwgtObject(w.bytes + std::string(20, '\0')); }, 2 + 1},
      {"an H count of 15", [&] { DwgtBits w; w.BS(77), w.RC(0x4F); return DwgtObject(w.bytes + std::string(20, '\0')); }, 2 + 1},
      {"a size of 1 GiB", [&] { return std::string("\x00\x80\xFF\x7F", 4) + std::string(64, '\0'); }, 0},
      {"a two-unit size of no chunks", [&] { return std::string("\x10\x80\x00\x00", 4) + std::string(64, '\0'); }, 0},
      {"a size beyond the file", [&] { return std::string("\x00\x01", 2) + std::string(100, '\0'); }, 0},
      {"extended data of 65535 bytes",
       [&] { DwgtBits w; head(w); w.BS(65535), w.H(5, 1); return DwgtObject(w.bytes + std::string(40, '\0')); }, 2 + 5},
      {"extended data past the object",
       [&] { DwgtBits w; head(w); w.BS(300), w.H(5, 1); return DwgtObject(w.bytes + std::string(40, '\0')); }, 2 + 5},
      {"an entity's graphics past the object",
       [&] { DwgtBits w; head(w); w.BS(0), w.Bit(1), w.RL(5000); return DwgtObject(w.bytes + std::string(8, '\0')); }, 2 + 3},
      {"an object too short for its frame", [&] { DwgtBits w; head(w); return DwgtObject(w.bytes); }, 2 + 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The 16 bytes in front keep the object away from offset 0, so an offset counted from the
    // object instead of the file would show.
    std::string file = std::string(16, 'h') + c.object();
    ASSERT_TRUE(DwgtObjectFile().Open(scratch, slot, file, (int32_t)file.size()));
    dwg_FileSeek(dwg_Context(slot)->file, 16, 0);
    dwg_Handle h;
    uint8_t xd;
    dwg_StreamData *g = nullptr;
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 1, &g), -1);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
    EXPECT_EQ(dwg_ErrorOffset, 16 + c.offset);
    EXPECT_EQ(g, nullptr);
    // Since reads after a failure give 0, a caller can read a run of fields and check for failure
    // once at the end.
    EXPECT_EQ(dwg_BitsReadLong(), 0u) << "a failed object reads 0";
  }
  // A TV longer than the caller's room or than the object.
  DwgtBits w;
  w.TV("abcdef"), w.BS(500);
  Load(w);
  char t[4] = "xyz";
  dwg_ErrorCode = 0;
  EXPECT_EQ(dwg_BitsReadText(t, 4), 0);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  Load(w);
  // The text took 10 + 48 = 58 bits, so the reader now stands at BS(500) and takes it for a text's
  // length. The buffer has room for 500, which leaves the object's end as the reason to fail.
  dwg_BitsSkipBits(58);
  char big[600];
  EXPECT_EQ(dwg_BitsReadText(big, sizeof big), 0) << "500 bytes the object does not have";
  // Skips that go back or past the end.
  Load(w);
  // A step back counts as a failure; the reader does not rewind.
  dwg_BitsSkipBits(-1);
  EXPECT_EQ(dwg_BitsFailed(), 1);
  Load(w);
  dwg_BitsSkipBytes(1000);
  EXPECT_EQ(dwg_BitsFailed(), 1);
}

// A small object cut at every byte: each cut fails with 205 at the
// object's start and reads nothing beyond the file.
TEST_F(DwgBits, AnObjectCutAtEveryByte) {
  DwgtBits w;
  w.BS(50), w.H(0, 0x77), w.BS(2), w.H(5, 3), w.RC(1), w.RC(2), w.BS(0), w.RL(40), w.BS(1);
  w.TV("some text"), w.BD(3.25);
  std::string whole = std::string(16, 'h') + DwgtObject(w.bytes);
  for (size_t cut = 16; cut < whole.size(); cut++) {
    if (cut == 16) continue;  // an empty tail: the page cache opens the head
    std::string file = whole.substr(0, cut);
    // The map's offset stays at the end of the whole file, so the cut object still lies in front
    // of it and has to be reported as damaged, not taken for the end of the objects.
    ASSERT_TRUE(DwgtObjectFile().Open(scratch, slot, file, (int32_t)whole.size()));
    dwg_FileSeek(dwg_Context(slot)->file, 16, 0);
    dwg_Handle h;
    uint8_t xd;
    dwg_ErrorCode = 0;
    ASSERT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 0, nullptr), -1) << cut;
    ASSERT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
    ASSERT_EQ(dwg_ErrorOffset, 16) << cut;
  }
  // The uncut object must read to its text, which shows that the cuts alone made the reads above
  // fail.
  ASSERT_TRUE(DwgtObjectFile().Open(scratch, slot, whole, (int32_t)whole.size()));
  dwg_FileSeek(dwg_Context(slot)->file, 16, 0);
  dwg_Handle h;
  uint8_t xd;
  EXPECT_EQ(dwg_ReadObjectHeader(slot, &h, &xd, 0, nullptr), 50);
  char t[16];
  EXPECT_EQ(dwg_BitsReadText(t, sizeof t), 1);
  EXPECT_STREQ(t, "some text");
}

TEST_F(DwgBits, FieldReadersAndCopiesIntoStreams) {
  DwgtBits w;
  // The order of these writes must match the order of the fields table, as each reader picks up
  // where the one before stopped.
  w.RC(7), w.TV("ab"), w.TV("cd"), w.H(3, 0x99), w.H(4, 0x98), w.BS(300), w.BL(70000), w.Bit(1), w.BD(2.0);
  for (int i = 0; i < 16; i++) w.RC((uint8_t)i);
  w.BD(1.0), w.BD(0.0), w.BD(-1.0), w.RC(1), w.RC(2), w.RC(3);
  for (int i = 0; i < 300; i++) w.RC((uint8_t)(i * 3));
  Load(w);
  uint8_t rc, b, raw16[16], raw3[3];
  char tv[3];
  uint8_t counted[4];
  dwg_Handle h;
  dwg_HandleRef ref = {};
  uint16_t bs;
  uint32_t bl;
  double bd, p[3];
  // The size is the room at place. The plain text needs its NUL, 2 + 1 = 3 bytes, while the
  // counted text has a two-byte length and no NUL, 2 + 2 = 4. DWG_FIELD_NONE reads nothing and
  // succeeds with a null place.
  struct { int kind; void *place; uint32_t size; } fields[] = {
      {DWG_FIELD_NONE, nullptr, 0}, {DWG_FIELD_RC, &rc, 1},       {DWG_FIELD_TV, tv, 3},
      {DWG_FIELD_TV_COUNTED, counted, 4}, {DWG_FIELD_H, &h, 8},   {DWG_FIELD_HREF, &ref, 9},
      {DWG_FIELD_BS, &bs, 2},       {DWG_FIELD_BL, &bl, 4},       {DWG_FIELD_B, &b, 1},
      {DWG_FIELD_BD, &bd, 8},       {DWG_FIELD_RAW16, raw16, 16}, {DWG_FIELD_3BD, p, 24},
      {DWG_FIELD_RAW, raw3, 3},
  };
  for (auto &f : fields) EXPECT_EQ(dwg_FieldReaders[f.kind](f.place, f.size), 1) << f.kind;
  EXPECT_EQ(rc, 7);
  EXPECT_STREQ(tv, "ab");
  EXPECT_EQ(std::string((char *)counted, 4), std::string("\x02\x00" "cd", 4));
  EXPECT_EQ(dwg_HandleValue(&h), 0x99u);
  EXPECT_EQ(dwg_HandleValue(&ref.handle), 0x98u);
  EXPECT_EQ(ref.code, 2);
  EXPECT_EQ(bs, 300);
  EXPECT_EQ(bl, 70000u);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(bd, 2.0);
  EXPECT_EQ(raw16[15], 15);
  EXPECT_EQ(p[2], -1.0);
  EXPECT_EQ(raw3[2], 3);
  dwg_StreamData *copy = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(copy);
  // The fields before took 433 bits, so the copy starts one bit into a byte and has to shift all
  // 300 bytes. Afterwards 7 bits of padding remain, too few for the one more byte asked for next.
  EXPECT_EQ(dwg_StreamCopyFromBits(s, 300), 1);
  EXPECT_EQ(dwg_StreamCopyFromBits(s, 1), 0) << "nothing left";
  dwg_StreamCloseWrite(s);
  EXPECT_EQ(dwg_StreamDataLength(copy), 300);
  s = dwg_StreamOpenRead(copy);
  uint8_t back[300];
  dwg_StreamRead(s, back, 300);
  for (int i = 0; i < 300; i++) EXPECT_EQ(back[i], (uint8_t)(i * 3));
  dwg_StreamClose(s);
  dwg_StreamDataFree(copy);
  // A text too long for its field fails the object.
  DwgtBits t;
  // Two bytes of length and three of text need 5 bytes, one more than the field has.
  t.TV("abc");
  Load(t);
  EXPECT_EQ(dwg_FieldReaders[DWG_FIELD_TV_COUNTED](counted, 4), 0);
}

}  // namespace

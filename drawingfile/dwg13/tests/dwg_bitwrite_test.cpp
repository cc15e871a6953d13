// The release-13 bit writer's values: each code's bits against an
// independent encoder (bit counts as documented), relative handles read
// back by the library's reader against random bases, the modular numbers
// against independent decoders, the check value and the raw file writes.
#include <cmath>
#include <functional>
#include <random>

#include "dwgw.h"

namespace {

// Fixture for the writer tests. Same sends one value through the library and through DwgtBits, so
// a table row only has to supply both calls and its size in bits. The slot's section is opened and
// taken within each call, so each case starts from an empty section.
class DwgBitWrite : public DwgwOut {
 protected:
  // Writes with the library's writer (after skew bits) and with the test's
  // encoder; the bit counts and bytes must agree.
  void Same(const char *what, int skew, const std::function<void()> &write,
            const std::function<void(DwgtBits &)> &expect, int bits) {
    SCOPED_TRACE(std::string(what) + ", " + std::to_string(skew) + " bits in");
    // A failed ASSERT leaves only this function, not the calling test, so a loop over cases goes
    // on with the next one.
    ASSERT_EQ(dwg_BitsBeginSection(out, 0), 1);
    for (int i = 0; i < skew; i++) dwg_BitsWriteBit(i & 1);
    write();
    const dwg_BitWriter &bw = Save()->writer;
    // The byte comparison below cannot see a trailing zero bit too many or too few when it falls
    // in the last byte's padding, so the exact position is checked too: full buffers in bits plus
    // the bit reached in the current one.
    EXPECT_EQ((uint64_t)bw.buffers * DWG_BITS_BUFFER * 8 + bw.bit, (uint64_t)(skew + bits));
    uint8_t *got;
    uint32_t n;
    // The taken bytes belong to the caller. The comparison after this is an EXPECT, so a mismatch
    // still reaches dwg_Free.
    ASSERT_EQ(dwg_BitsTakeSection(out, &got, &n), 1);
    DwgtBits w;
    for (int i = 0; i < skew; i++) w.Bit(i & 1);
    expect(w);
    EXPECT_EQ(std::string((char *)got, n), w.bytes);
    dwg_Free(got);
  }
};

TEST_F(DwgBitWrite, EveryCodeTakesItsDocumentedBits) {
  dwg_Handle h1234 = dwg_HandleMake(0x1234), null = {};
  dwg_Handle base = dwg_HandleMake(0x1000), up = dwg_HandleMake(0x1001), down = dwg_HandleMake(0xFFF);
  // The negative zero makes 2BD cost 66 + 66 = 132 bits, while 1.0 and 0.0 in p3 have two-bit
  // forms: 2 + 2 + 66 = 70.
  double p3[3] = {1.0, 0.0, -2.5}, p2[2] = {0.5, -0.0};
  // The bit counts are written by hand, so an error shared by both encoders still shows. A short
  // is a 2-bit code plus 0, 8 or 16 bits: 256 takes 2, 255 takes 10, 257 takes 18. A long has no
  // short form for 256 and takes 34. Negative zero equals 0.0 in a plain comparison, yet must keep
  // its sign and be written in full. Relative handles one above or below their base shrink to the
  // single bytes 0x60 and 0x80.
  struct Case {
    const char *what;
    std::function<void()> write;
    std::function<void(DwgtBits &)> expect;
    int bits;
  } cases[] = {
      {"B 1", [] { dwg_BitsWriteBit(7); }, [](DwgtBits &w) { w.Bit(1); }, 1},
      {"BS 0", [] { dwg_BitsWriteShort(0); }, [](DwgtBits &w) { w.BS(0); }, 2},
      {"BS 256", [] { dwg_BitsWriteShort(256); }, [](DwgtBits &w) { w.BS(256); }, 2},
      {"BS 255", [] { dwg_BitsWriteShort(255); }, [](DwgtBits &w) { w.BS(255); }, 10},
      {"BS 257", [] { dwg_BitsWriteShort(257); }, [](DwgtBits &w) { w.BS(257); }, 18},
      {"BS 65535", [] { dwg_BitsWriteShort(65535); }, [](DwgtBits &w) { w.BS(65535); }, 18},
      {"BL 0", [] { dwg_BitsWriteLong(0); }, [](DwgtBits &w) { w.BL(0); }, 2},
      {"BL 255", [] { dwg_BitsWriteLong(255); }, [](DwgtBits &w) { w.BL(255); }, 10},
      {"BL 256", [] { dwg_BitsWriteLong(256); }, [](DwgtBits &w) { w.BL(256); }, 34},
      {"BL -1", [] { dwg_BitsWriteLong((uint32_t)-1); }, [](DwgtBits &w) { w.BL(0xFFFFFFFF); }, 34},
      {"BL -300", [] { dwg_BitsWriteLong((uint32_t)-300); }, [](DwgtBits &w) { w.BL((uint32_t)-300); }, 34},
      {"BD 0.0", [] { dwg_BitsWriteDouble(0.0); }, [](DwgtBits &w) { w.BD(0.0); }, 2},
      {"BD 1.0", [] { dwg_BitsWriteDouble(1.0); }, [](DwgtBits &w) { w.BD(1.0); }, 2},
      {"BD -0.0", [] { dwg_BitsWriteDouble(-0.0); }, [](DwgtBits &w) { w.Bits(0, 2), w.RD(-0.0); }, 66},
      {"BD -1.0", [] { dwg_BitsWriteDouble(-1.0); }, [](DwgtBits &w) { w.BD(-1.0); }, 66},
      {"BD subnormal", [] { dwg_BitsWriteDouble(4.9e-324); }, [](DwgtBits &w) { w.Bits(0, 2), w.RD(4.9e-324); }, 66},
      {"RC", [] { dwg_BitsWriteByte(0xA5); }, [](DwgtBits &w) { w.RC(0xA5); }, 8},
      {"RL", [] { dwg_BitsWriteRawLong(0xDEADBEEF); }, [](DwgtBits &w) { w.RL(0xDEADBEEF); }, 32},
      {"RD", [] { dwg_BitsWriteRawDouble(-2.75); }, [](DwgtBits &w) { w.RD(-2.75); }, 64},
      {"3BD", [&] { dwg_BitsWritePoint3(p3); }, [](DwgtBits &w) { w.BD(1.0), w.BD(0.0), w.BD(-2.5); }, 70},
      {"2BD", [&] { dwg_BitsWritePoint2(p2); }, [](DwgtBits &w) { w.BD(0.5), w.Bits(0, 2), w.RD(-0.0); }, 132},
      {"2RD", [&] { dwg_BitsWriteRawPoint2(p2); }, [](DwgtBits &w) { w.RD(0.5), w.RD(-0.0); }, 128},
      {"TV", [] { dwg_BitsWriteText("hello"); }, [](DwgtBits &w) { w.TV("hello"); }, 50},
      {"TV empty", [] { dwg_BitsWriteText(""); }, [](DwgtBits &w) { w.TV(""); }, 2},
      {"4 raw bytes", [] { dwg_BitsWriteBytes("\x01\x80\xFF\x7E", 4); },
       [](DwgtBits &w) { w.RC(1), w.RC(0x80), w.RC(0xFF), w.RC(0x7E); }, 32},
      {"no raw bytes", [] { dwg_BitsWriteBytes("x", 0); dwg_BitsWriteBytes("x", -3); }, [](DwgtBits &) {}, 0},
      {"H code 3", [&] { dwg_BitsWriteHandle(&h1234, 0x30); }, [](DwgtBits &w) { w.H(3, 0x1234); }, 24},
      {"H null", [&] { dwg_BitsWriteHandle(&null, 0x50); }, [](DwgtBits &w) { w.RC(0x50); }, 8},
      {"relative, equal", [&] { dwg_BitsWriteRelativeHandle(&base, &base, 0x30); }, [](DwgtBits &w) { w.RC(0x30); }, 8},
      {"relative, base + 1", [&] { dwg_BitsWriteRelativeHandle(&up, &base, 0x30); }, [](DwgtBits &w) { w.RC(0x60); }, 8},
      {"relative, base - 1", [&] { dwg_BitsWriteRelativeHandle(&down, &base, 0x30); }, [](DwgtBits &w) { w.RC(0x80); }, 8},
      {"relative, null target", [&] { dwg_BitsWriteRelativeHandle(&null, &base, 0x20); }, [](DwgtBits &w) { w.RC(0x40); }, 8},
  };
  // Eight skews start each code at each bit position of a byte, so codes that straddle byte
  // boundaries are covered.
  for (const Case &c : cases)
    for (int skew = 0; skew < 8; skew++) Same(c.what, skew, c.write, c.expect, c.bits);
}

TEST_F(DwgBitWrite, HandleReferencesCarryTheirKindAsCode) {
  for (int kind = 0; kind <= 6; kind++) {
    // The value 0xAB fits one byte, so the size is 8 + 8 = 16 bits whatever the code.
    dwg_HandleRef r = {dwg_HandleMake(0xAB), (uint8_t)kind};
    // Kinds 0 to 4 become codes 2 to 6; kinds 5 and 6 fall outside that range and are written with
    // code 0.
    int code = kind <= 4 ? kind + 2 : 0;
    Same("handle reference", 3, [&] { dwg_BitsWriteHandleRef(&r); }, [&](DwgtBits &w) { w.H(code, 0xAB); }, 16);
  }
}

TEST_F(DwgBitWrite, ATextLongerThanItsLengthCanSayIsCut) {
  // The length is a 16-bit short, so the text must be cut to 65535 characters. Merely dropping the
  // high bits would announce 70000 - 65536 = 4464. The length 65535 itself needs the full 18-bit
  // form.
  std::string t(70000, 'q');
  Same("TV of 70000", 0, [&] { dwg_BitsWriteText(t.c_str()); },
       [&](DwgtBits &w) { w.TV(t.substr(0, 65535)); }, 18 + 65535 * 8);
}

// Every target against random bases, read back by the library's reader.
TEST_F(DwgBitWrite, RelativeHandlesReadBackAgainstRandomBases) {
  // A fixed seed gives the same references on each run, so a failure can be repeated.
  std::mt19937_64 rng(59);
  // Mixes small values, full 64-bit ones, values of varied bit length and ones at the very top, so
  // that offsets of many byte lengths come up in both directions.
  auto pick = [&]() -> uint64_t {
    switch (rng() % 6) {
    case 0: return rng() % 300;
    case 1: return rng();
    case 2: return rng() >> (rng() % 64);
    case 3: return UINT64_MAX - rng() % 3;
    default: return rng() % 100000;
    }
  };
  struct Ref { uint64_t target, base; uint8_t code; };
  // Fixed cases for null on either side, the widest distances both ways, a step of 1 from 0x7F to
  // 0x80, and a distance of 0x80 downwards.
  std::vector<Ref> refs = {{0, 0, 0x30}, {0, 1, 0x20}, {1, 0, 0x20}, {UINT64_MAX, 0, 0x20},
                           {0, UINT64_MAX, 0x20}, {0x80, 0x7F, 0x40}, {0x7F, 0xFF, 0x40}, {5, 5, 0x50}};
  for (int i = 0; i < 3000; i++) {
    uint64_t b = pick();
    // One target in four lies within 3 of its base, where the equal and one-off forms apply. The
    // arithmetic is unsigned and wraps: base 0 with an offset of -1 gives UINT64_MAX.
    uint64_t t = rng() % 4 == 0 ? b + (int64_t)(rng() % 7) - 3 : pick();
    // The code sits in the high four bits: 2 to 5 become 0x20 to 0x50.
    refs.push_back({t, b, (uint8_t)((2 + rng() % 4) << 4)});
  }
  ASSERT_EQ(dwg_BitsBeginSection(out, 0), 1);
  // The references share one section without separators, so reading one at the wrong length would
  // also shift those behind it.
  for (const Ref &r : refs) {
    dwg_Handle t = dwg_HandleMake(r.target), b = dwg_HandleMake(r.base);
    dwg_BitsWriteRelativeHandle(&t, &b, r.code);
  }
  uint8_t *bytes;
  uint32_t n;
  ASSERT_EQ(dwg_BitsTakeSection(out, &bytes, &n), 1);
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  // The length passes through int16_t. The 3008 references take at most nine bytes each, 27072 in
  // all, which fits; at that size more than 3640 of them might not.
  dwg_StreamWrite(s, bytes, (int16_t)n);
  dwg_StreamCloseWrite(s);
  dwg_Free(bytes);
  ASSERT_EQ(dwg_BitsFromStream(in, block), 1);
  // The reader needs the same base, in the same order, as each reference was written with.
  for (const Ref &r : refs) {
    dwg_Handle b = dwg_HandleMake(r.base), got;
    dwg_BitsReadRelHandle(&b, &got);
    // A target equal to its base, written with codes 2-5, reads as null.
    uint64_t want = r.target == r.base ? 0 : r.target;
    ASSERT_EQ(dwg_HandleValue(&got), want) << std::hex << r.target << " against " << r.base;
  }
  EXPECT_EQ(dwg_BitsFailed(), 0);
  dwg_StreamDataFree(block);
}

// Independent decoders of the map's modular numbers.
uint64_t Unmodular(const uint8_t *p, uint16_t n) {
  uint64_t v = 0;
  for (uint16_t i = 0; i < n; i++) v |= (uint64_t)(p[i] & 0x7F) << (7 * i);
  return v;
}
// The last byte carries six value bits and the sign in 0x40, so n must be at least 1. For example,
// 0xC0 0x40 gives 64 from the first byte, nothing from the second, and the sign makes it -64.
int64_t UnmodularSigned(const uint8_t *p, uint16_t n) {
  uint64_t v = 0;
  for (uint16_t i = 0; i + 1 < n; i++) v |= (uint64_t)(p[i] & 0x7F) << (7 * i);
  v |= (uint64_t)(p[n - 1] & 0x3F) << (7 * (n - 1));
  return p[n - 1] & 0x40 ? -(int64_t)v : (int64_t)v;
}

TEST_F(DwgBitWrite, ModularNumbersAtTheirBoundaries) {
  // The length changes at 128 and 16384. UINT64_MAX takes ten bytes, nine of seven bits and one
  // holding the last bit.
  for (uint64_t v : std::vector<uint64_t>{0, 1, 127, 128, 16383, 16384, 0x7FFFFFFF, 0x80000000,
                                          UINT64_MAX >> 1, UINT64_MAX}) {
    uint8_t b[16];
    uint16_t n = 0;
    dwg_Handle h = dwg_HandleMake(v);
    EXPECT_EQ(dwg_ModularCharFromHandle(b, &h, &n), 1);
    std::string want;
    DwgtModular(want, v);
    EXPECT_EQ(std::string((char *)b, n), want) << v;
    EXPECT_EQ(Unmodular(b, n), v);
    EXPECT_LE(n, 10);
    // The high bit means that another byte follows, so it is set on each byte but the last.
    for (uint16_t i = 0; i < n; i++) EXPECT_EQ((b[i] & 0x80) != 0, i + 1 < n) << v << " byte " << i;
  }
  // With the sign in the last byte the length changes at 64 and 8192 instead. INT32_MIN has no
  // positive counterpart in 32 bits, so the values are held and compared as int64_t.
  for (int64_t v : std::vector<int64_t>{0, 1, -1, 63, -63, 64, -64, 127, 128, -128, 8191, 8192,
                                        INT32_MAX, INT32_MIN, (int64_t)INT32_MIN + 1}) {
    uint8_t b[8];
    uint16_t n = 0;
    EXPECT_EQ(dwg_ModularCharFromLong(b, (int32_t)v, &n), 1);
    EXPECT_EQ(UnmodularSigned(b, n), v) << v;
    EXPECT_LE(n, 5) << v;
    std::string want;
    DwgtModularSigned(want, v);
    EXPECT_EQ(std::string((char *)b, n), want) << v;
  }
}

TEST(DwgCheckValue, PublishedValuesAndTheStamp) {
  // The reflected CRC-16 of polynomial 0x8005 over "123456789".
  EXPECT_EQ(dwg_Crc16(0, "123456789", 9), 0xBB3D);
  // Empty input returns the seed unchanged.
  EXPECT_EQ(dwg_Crc16(0xC0C1, "", 0), 0xC0C1);
  // Seeds chain: one run over two pieces is the run over the whole.
  EXPECT_EQ(dwg_Crc16(dwg_Crc16(0xC0C1, "12345", 5), "6789", 4), dwg_Crc16(0xC0C1, "123456789", 9));
  // Two bytes of 0xEE hold the place of the stamp, so that the test sees them overwritten.
  uint8_t block[11] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xEE, 0xEE};
  dwg_CrcStamp(block, 11, 0x8101);
  // The length 11 includes the stamp, but the check covers only the nine bytes before it. The mask
  // is applied by exclusive or: 0xBB3D ^ 0x8101 = 0x3A3C, stored as 0x3C, 0x3A.
  EXPECT_EQ(block[9] | block[10] << 8, 0xBB3D ^ 0x8101);
}

TEST_F(DwgBitWrite, RawFileWritesAreLowByteFirstAndChecked) {
  ASSERT_EQ(dwg_FileWrite2(out, 0x1234), 1);
  ASSERT_EQ(dwg_FileWrite4(out, 0xA1B2C3D4), 1);
  // The eight-byte write takes two halves. The first argument goes out first, each half low byte
  // first.
  ASSERT_EQ(dwg_FileWrite8(out, 0x01020304, 0x05060708), 1);
  EXPECT_EQ(Bytes(), std::string("\x34\x12\xD4\xC3\xB2\xA1\x04\x03\x02\x01\x08\x07\x06\x05", 14));
  // The 14 bytes already written leave room for 3 more, one short of the next write.
  Budget(14 + 3);
  EXPECT_EQ(dwg_FileWrite4(out, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
  // The offset reported is where the failed write began, not where the room ran out.
  EXPECT_EQ(dwg_ErrorOffset, 14);
  EXPECT_EQ(dwg_FileWrite2(99, 1), 0) << "no such slot";
}

}  // namespace

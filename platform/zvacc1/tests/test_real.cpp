/*
** The filer's text of a real is std::to_chars's shortest text, byte for
** byte: at the edges of every binade, the powers of ten, whole numbers
** past 2^24 (written exactly), the smallest and largest reals, and a
** fixed-seed sample of every bit pattern.
*/
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "platform/zvacc1/zvacc1_int.h"

namespace {

// zvacc__ShortestFloat returns the number of characters it wrote, and the string takes exactly
// that many, so the buffer needs no closing zero.
std::string Ours(float f) {
  char buf[64];
  return std::string(buf, zvacc__ShortestFloat(buf, f));
}

std::string Library(float f) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
}

float FromBits(uint32_t b) {
  float f;
  memcpy(&f, &b, 4);
  return f;
}

TEST(ShortestReal, EdgesAndKnownTexts) {
  struct Case {
    float f;
    const char *text;
  } cases[] = {
      {1.0f, "1"},           {0.1f, "0.1"},          {-2.5f, "-2.5"},
      {1e7f, "1e+07"},       {16777216.0f, "16777216"}, {33871888.0f, "33871888"},
      {1e-5f, "1e-05"},      {0.0001f, "1e-04"}, {0.001f, "0.001"},    {3.4028235e38f, "3.4028235e+38"},
      {1.17549435e-38f, "1.1754944e-38"}, {FromBits(1), "1e-45"}, {123456.79f, "123456.79"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Ours(c.f), c.text) << c.text;
    EXPECT_EQ(Ours(c.f), Library(c.f)) << c.text;
  }
  // Exponent 255, infinity and NaN, is left out. The fractions are the two ends and the middle of
  // each binade; exponent 0 covers the denormals, and with fraction 0 both zeros.
  for (uint32_t e = 0; e < 255; e++)
    for (uint32_t s : {0u, 1u, 2u, 0x3FFFFFu, 0x400000u, 0x7FFFFEu, 0x7FFFFFu}) {
      const float f = FromBits(e << 23 | s);
      ASSERT_EQ(Ours(f), Library(f)) << std::hex << (e << 23 | s);
      ASSERT_EQ(Ours(-f), Library(-f)) << std::hex << (e << 23 | s);
    }
  // 1e-45 rounds to the smallest denormal, so its neighbour towards 0 is 0 itself; 1e38 still lies
  // below the largest float.
  for (int k = -45; k <= 38; k++) {
    const float f = (float)std::pow(10.0, k);
    ASSERT_EQ(Ours(f), Library(f)) << k;
    ASSERT_EQ(Ours(std::nextafter(f, 0.0f)), Library(std::nextafter(f, 0.0f))) << k;
    ASSERT_EQ(Ours(std::nextafter(f, INFINITY)), Library(std::nextafter(f, INFINITY))) << k;
  }
  // An even i in this range is an exact float, but the product passes 2^25, where floats lie 4
  // apart: 3 * 16777218 = 50331654 becomes 50331656.
  for (int64_t i = 16777216; i < 16777216 + 40000; i += 2) {
    const float f = (float)i * 3.0f;
    ASSERT_EQ(Ours(f), Library(f)) << i;
  }
}

TEST(ShortestReal, SampleOfEveryBitPattern) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < 300000; i++) {
    const float f = FromBits((uint32_t)rng());
    // Infinities stay in the sample; NaNs are passed over.
    if (std::isnan(f)) continue;
    uint32_t bits;
    memcpy(&bits, &f, 4);
    ASSERT_EQ(Ours(f), Library(f)) << std::hex << bits;
  }
}

}  // namespace

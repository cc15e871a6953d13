// The text codec: every byte both ways against the C library's own code
// page 850 conversion (iconv) with the listed exceptions, the combination
// tables, double-byte texts with their ESC shifts, and decoding that stops
// at the end of its input.
#include "ndf/ndf_text.h"
#include "ndf_fixture.h"

#include <iconv.h>

namespace {

// One byte through iconv, or -1 when it has no counterpart.
int Iconv(const char *to, const char *from, unsigned char b) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return -2;
  char in[1] = {(char)b}, out[8];
  char *ip = in, *op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == (size_t)-1 || op - out != 1 ? -1 : (unsigned char)out[0];
}

unsigned char ToNdf(unsigned char b) {
  char out;
  ndf_ConvertTextToNdf(&out, (const char *)&b, 1);
  return (unsigned char)out;
}

unsigned char FromNdf(unsigned char b) {
  char out;
  ndf_ConvertTextFromNdf(&out, (const char *)&b, 1);
  return (unsigned char)out;
}

TEST(NdfText, EveryByteTowardsTheFile) {
  if (Iconv("CP850", "ISO-8859-1", 'A') < 0) GTEST_SKIP() << "iconv has no CP850 here";
  for (int b = 0; b < 256; b++) {
    int want = Iconv("CP850", "ISO-8859-1", (unsigned char)b);
    if (want < 0 || (b >= 0x80 && b <= 0x9F)) want = 0xA8;
    for (int x : {0xA0, 0xA1, 0xA5, 0xAD, 0xB0, 0xB8, 0xF7})
      if (b == x) want = 0xA8;
    if (b == 0xAF) want = 0xF0;
    if (b == 0xB7) want = 0xF8;
    EXPECT_EQ(ToNdf((unsigned char)b), want) << std::hex << b;
  }
}

TEST(NdfText, EveryByteFromTheFile) {
  if (Iconv("ISO-8859-1", "CP850", 'A') < 0) GTEST_SKIP() << "iconv has no CP850 here";
  // The table of single characters: ASCII look-alikes.
  const std::map<int, int> singles = {{0x9F, 'f'}, {0xD5, 'i'}, {0xF2, '_'}, {0xB3, '|'},
                                      {0xBA, '|'}, {0xC4, '-'}, {0xCD, '='}, {0xC5, '+'},
                                      {0xCE, '+'}, {0xDA, '+'}, {0xBF, '+'}, {0xC0, '+'},
                                      {0xD9, '+'}, {0xC3, '+'}, {0xB4, '+'}};
  for (int b = 0; b < 256; b++) {
    int want = Iconv("ISO-8859-1", "CP850", (unsigned char)b);
    if (want < 0 || (want >= 0x80 && want < 0xA0)) want = 0xBF;
    for (int x : {0xAD, 0xBE, 0xEE, 0xF6, 0xF7, 0xFA, 0xFF})
      if (b == x) want = 0xBF;
    if (b == 0xF0) want = 0xAF;
    if (b == 0xF8) want = 0xB7;
    auto s = singles.find(b);
    if (s != singles.end()) {
      EXPECT_EQ(want, 0xBF) << "a single entry replaces a faithful byte: " << std::hex << b;
      want = s->second;
    }
    EXPECT_EQ(FromNdf((unsigned char)b), want) << std::hex << b;
  }
  // Every byte that goes to the file as itself comes back.
  for (int b = 0; b < 256; b++) {
    if (ToNdf((unsigned char)b) != 0xA8) {
      EXPECT_EQ(FromNdf(ToNdf((unsigned char)b)), b) << b;
    }
  }
}

TEST(NdfText, PairsThatWouldBreakTheFileBecomeBlanks) {
  const std::string in = "a\x1b\x1b" "b\r\nc\n\rd\x1b" "e\re";
  std::string out;
  long n = (long)in.size();
  ASSERT_EQ(ndf_EncodeText(&out, in.data(), &n, 1), 0);
  EXPECT_EQ(n, 14);
  EXPECT_EQ(out, "a  b  c  d\x1b" "e\re");   // a lone CR is the line writer's
  // A lone ESC stays and decodes as itself.
  std::string back;
  int mode = 0;
  ASSERT_EQ(ndf_DecodeText(out.data(), n, &back, &mode), 0);
  EXPECT_EQ(back, out);
  EXPECT_EQ(mode, 1);
}

std::string Encode(const std::string &text, int mode, int *result = nullptr) {
  std::string out;
  long n = (long)text.size();
  int r = ndf_EncodeText(&out, text.data(), &n, mode);
  if (result) *result = r;
  EXPECT_EQ((size_t)n, out.size());
  return out;
}

TEST(NdfText, DoubleByteTextWithShifts) {
  // Lead 0x82 for two characters, then lead 0x83: one shift each.
  std::string text = std::string("\x82\x60\x82\xA0\x83\x41", 6);
  std::string file = Encode(text, 2);
  // ESC ESC, lead 0x82 as (2+32, 8+32); 0x60 as (0+32, 6+32); 0xA0 goes to
  // the file as 0xA8 (no counterpart): (8+32, 10+32).
  EXPECT_EQ(file, std::string("\x1b\x1b\x22\x28\x20\x26\x28\x2a\x1b\x1b\x23\x28\x21\x24", 14));
  for (char c : file) EXPECT_TRUE(c == 27 || (c >= 32 && c <= 47));
  std::string back;
  int mode = 0;
  ASSERT_EQ(ndf_DecodeText(file.data(), (long)file.size(), &back, &mode), 0);
  EXPECT_EQ(mode, 2);
  // 0xA0 came back as what 0xA8 is in code page 850, an inverted question mark.
  EXPECT_EQ(back, std::string("\x82\x60\x82\xBF\x83\x41", 6));
  // Every second byte that the tables carry goes there and back.
  for (int b = 0; b < 256; b++) {
    if (ToNdf((unsigned char)b) == 0xA8) continue;
    std::string t = {(char)0x91, (char)b};
    std::string f = Encode(t, 2);
    ASSERT_EQ(ndf_DecodeText(f.data(), (long)f.size(), &back, &mode), 0);
    EXPECT_EQ(back, t) << b;
  }
  // Any byte mode other than 1 is double-byte; an odd length is refused.
  int r = 0;
  EXPECT_EQ(Encode(std::string("\x82\x60\x82", 3), 3, &r), "\x1b\x1b\x22\x28\x20\x26");
  EXPECT_EQ(r, 1);
}

TEST(NdfText, TextSwitchingToDoubleByteMidway) {
  std::string file = std::string("AB\x1b\x1b\x22\x28\x20\x26", 8);
  std::string back;
  int mode = 0;
  ASSERT_EQ(ndf_DecodeText(file.data(), (long)file.size(), &back, &mode), 0);
  EXPECT_EQ(back, std::string("AB\x82\x60", 4));
  EXPECT_EQ(mode, 2);
}

TEST_F(NdfTest, DecodingStopsAtTheEndOfItsInput) {
  ndf_Ndf.name = "bad.ndf";
  ndf_Ndf.line = 12;
  struct Case {
    std::string file;
    const char *why;
  };
  const Case cases[] = {
      {std::string("A\x1b\x1b\x22", 4), "text shift (ESC ESC) cut short"},
      {std::string("\x1b\x1b", 2), "text shift (ESC ESC) cut short"},
      {std::string("\x1b\x1b\x22\x28\x20", 5), "double-byte text character cut short"},
      {std::string("\x1b\x1b\x22\x28\x20\x60", 6), "double-byte text character out of range"},
      {std::string("\x1b\x1b\x22\x7f\x20\x26", 6), "text shift (ESC ESC) with a bad lead byte"},
  };
  for (const Case &c : cases) {
    // The input is copied to a buffer of exactly its size, so reading past
    // it would be caught by the sanitizer.
    std::vector<char> exact(c.file.begin(), c.file.end());
    std::string back;
    int mode = 0;
    StartMessages();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ndf_DecodeText(exact.data(), (long)exact.size(), &back, &mode), 1) << c.why;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Messages(), std::string("ERROR (050010):\n         NDF format error: ") + c.why +
                              "\n         File bad.ndf, line 12\n");
  }
}

}  // namespace

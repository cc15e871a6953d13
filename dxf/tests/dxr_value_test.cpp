// Group and value reading: one table of value lines with the value each
// gives or the message that refuses it, read from files with LF and with
// CR LF line ends; line numbers around blank lines and push-back; texts
// at and beyond their 257 characters; keyword comparison.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "dxr_fixture.h"
#include "toolkit/msg/msg.h"

namespace {

struct ValueCase {
  const char *line;
  int kind;
  MSG_ID err;          // 0: the value below
  double real;         // DXR_REAL
  int64_t integer;     // DXR_INT, DXR_HEX, DXR_BYTE; whole of DXR_DECIMAL
  int64_t fraction;    // DXR_DECIMAL
};

const double kInf = std::numeric_limits<double>::infinity();

const ValueCase kValueCases[] = {
  // Integers: blanks around, signs; anything else after the digits
  // refuses the line.
  {"10", DXR_INT, 0, 0, 10, 0},
  {"   10   ", DXR_INT, 0, 0, 10, 0},
  {"\t10\t", DXR_INT, 0, 0, 10, 0},
  {"+10", DXR_INT, 0, 0, 10, 0},
  {"-5", DXR_INT, 0, 0, -5, 0},
  {"12abc", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"5xyz", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"7l0", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"1e999", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"1.0", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"1 2", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"- 5", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"-", DXR_INT, 0, 0, 0, 0},
  {"abc", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {".5", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"2147483647", DXR_INT, 0, 0, 2147483647, 0},
  {"-2147483648", DXR_INT, 0, 0, -2147483648LL, 0},
  {"2147483648", DXR_INT, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"-2147483649", DXR_INT, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"0x650004", DXR_INT, DXR_BAD_INTEGER, 0, 0, 0},
  {"99999999999999999999", DXR_INT, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"300", DXR_BYTE, 0, 0, 44, 0},
  {"-1", DXR_BYTE, 0, 0, 255, 0},
  {"1A", DXR_HEX, 0, 0, 26, 0},
  {"ff", DXR_HEX, 0, 0, 255, 0},
  {"-10", DXR_HEX, 0, 0, -16, 0},
  {"7FFFFFFF", DXR_HEX, 0, 0, 2147483647, 0},
  {"80000000", DXR_HEX, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"g1", DXR_HEX, DXR_BAD_INTEGER, 0, 0, 0},
  {"1g", DXR_HEX, DXR_BAD_INTEGER, 0, 0, 0},
  {"1A  ", DXR_HEX, 0, 0, 26, 0},
  // Reals: the grammar's forms, correct rounding, range.
  {"1.5E3", DXR_REAL, 0, 1500, 0, 0},
  {"1.5e+3", DXR_REAL, 0, 1500, 0, 0},
  {"1.5D3", DXR_REAL, 0, 1500, 0, 0},
  {"15d-1", DXR_REAL, 0, 1.5, 0, 0},
  {"1500", DXR_REAL, 0, 1500, 0, 0},
  {".5", DXR_REAL, 0, 0.5, 0, 0},
  {"-.5", DXR_REAL, 0, -0.5, 0, 0},
  {"5.", DXR_REAL, 0, 5, 0, 0},
  {"+2.25", DXR_REAL, 0, 2.25, 0, 0},
  {"  3.25  ", DXR_REAL, 0, 3.25, 0, 0},
  {"  3.25  junk", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"2.0abc", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"1.5E3x", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"1.#INF", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"-inf", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"1.5.2", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"0.1", DXR_REAL, 0, 0.1, 0, 0},
  {"1.0E20", DXR_REAL, 0, 1e20, 0, 0},
  {"9007199254740993", DXR_REAL, 0, 9007199254740992.0, 0, 0},
  {"2.2250738585072011e-308", DXR_REAL, 0, 2.2250738585072011e-308, 0, 0},
  {"123456789012345678901234567890", DXR_REAL, 0, 1.2345678901234568e29, 0, 0},
  {"0.000000000000000000000000000001e30", DXR_REAL, 0, 1.0, 0, 0},
  {"1.7976931348623157e308", DXR_REAL, 0, 1.7976931348623157e308, 0, 0},
  {"4.9e-324", DXR_REAL, 0, 4.9e-324, 0, 0},
  {"1e-400", DXR_REAL, 0, 0.0, 0, 0},
  {"1e-70000", DXR_REAL, 0, 0.0, 0, 0},
  {"1.7976931348623159e308", DXR_REAL, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"1e400", DXR_REAL, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"1e70000", DXR_REAL, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"1e99999", DXR_REAL, DXR_OUT_OF_RANGE, 0, 0, 0},
  {"-", DXR_REAL, 0, -0.0, 0, 0},
  {"+", DXR_REAL, 0, 0.0, 0, 0},
  {"0.0", DXR_REAL, 0, 0.0, 0, 0},
  {"1E", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"1E ", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"1E+", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"1E- 3", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"x1", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  {"1,5", DXR_REAL, DXR_BAD_REAL, 0, 0, 0},
  // Two-part decimals: the fraction in units of 1e-9; any other form of a
  // real split at its point; a real the parts cannot hold whole -1.
  {"12.034", DXR_DECIMAL, 0, 0, 12, 34000000},
  {"12.34", DXR_DECIMAL, 0, 0, 12, 340000000},
  {"2459000.1234567891234", DXR_DECIMAL, 0, 0, 2459000, 123456789},
  {".5", DXR_DECIMAL, 0, 0, 0, 500000000},
  {"7.", DXR_DECIMAL, 0, 0, 7, 0},
  {"7.5 ", DXR_DECIMAL, 0, 0, 7, 500000000},
  {"7.5x", DXR_DECIMAL, DXR_BAD_DECIMAL, 0, 0, 0},
  {"x", DXR_DECIMAL, DXR_BAD_DECIMAL, 0, 0, 0},
  {"12", DXR_DECIMAL, 0, 0, 12, 0},
  {"1.2034e1", DXR_DECIMAL, 0, 0, 12, 34000000},
  {"+12.5", DXR_DECIMAL, 0, 0, 12, 500000000},
  {"-1.5", DXR_DECIMAL, 0, 0, -1, 0},
  {"2147483647.5", DXR_DECIMAL, 0, 0, 2147483647, 500000000},
  {"2147483648.5", DXR_DECIMAL, 0, 0, -1, 0},
  {"99999999999.5", DXR_DECIMAL, 0, 0, -1, 0},
  // Kinds that are not values.
  {"1", 4, DXR_BAD_VALUE_KIND, 0, 0, 0},
  {"1", 9, DXR_BAD_VALUE_KIND, 0, 0, 0},
  {"1", 19, DXR_BAD_VALUE_KIND, 0, 0, 0},
  {"1", 22, DXR_BAD_VALUE_KIND, 0, 0, 0},
  {"1", 1, DXR_BAD_VALUE_KIND, 0, 0, 0},
};

// The line ends a file may have: LF, CR LF, CR alone.
struct ValueRead : DxrTest, ::testing::WithParamInterface<const char *> {};

TEST_P(ValueRead, TableOfValueLines) {
  const char *eol = GetParam();
  for (const ValueCase &c : kValueCases) {
    SCOPED_TRACE(std::string("value '") + c.line + "' kind " + std::to_string(c.kind));
    std::string path = Write("v.dxf", std::string("  1\n") + c.line + "\n  0\nEOF\n", eol);
    ASSERT_EQ(dxf__BeginRead(0, path.c_str(), nullptr, nullptr), 0);
    int32_t code = -1;
    ASSERT_EQ(dxf__ReadValue(DXR_INT, &code), 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(dxf_In.line, 1);
    union {
      int32_t i;
      uint8_t b;
      double r;
      dxf_Decimal d;
      char t[DXR_TEXT_MAX + 1];
    } v;
    memset(&v, 0x5a, sizeof v);
    testing::internal::CaptureStderr();
    MSG_ID st = dxf__ReadValue(c.kind, &v);
    std::string err = dxr_Captured();
    EXPECT_EQ(st, c.err) << err;
    if (c.err) {
      EXPECT_NE(err.find(msg_GetName(c.err)), std::string::npos) << err;
      // The message names the line of the value; a value refused names the
      // file and shows the line.
      bool kind_refused = c.kind == 4 || c.kind == 9 || c.kind == 19 || c.kind == 22 || c.kind == 1;
      EXPECT_NE(err.find(kind_refused ? "line 1" : "line 2"), std::string::npos) << err;
      if (!kind_refused) {
        std::string shown = c.line;
        shown.erase(0, shown.find_first_not_of(" \t"));
        shown.erase(shown.find_last_not_of(" \t") + 1);
        EXPECT_TRUE(dxr_Has(err, "The DXF file v.dxf holds at line 2")) << err;
        EXPECT_TRUE(dxr_Has(err, "'" + shown + "'")) << err;
      }
    } else {
      switch (c.kind) {
      case DXR_INT:
      case DXR_HEX: EXPECT_EQ(v.i, c.integer); break;
      case DXR_BYTE: EXPECT_EQ(v.b, c.integer); break;
      case DXR_REAL:
        EXPECT_EQ(v.r, c.real);
        EXPECT_EQ(std::signbit(v.r), std::signbit(c.real));
        EXPECT_NE(std::fabs(v.r), kInf);
        break;
      case DXR_DECIMAL:
        EXPECT_EQ(v.d.whole, c.integer);
        EXPECT_EQ(v.d.fraction, c.fraction);
        break;
      }
      // The next group is read from the line after the value.
      ASSERT_EQ(dxf__ReadValue(DXR_INT, &code), 0);
      EXPECT_EQ(code, 0);
      EXPECT_EQ(dxf_In.line, 3);
      EXPECT_EQ(dxf__NextLine(), 0);
      EXPECT_TRUE(dxf__WordIs("EOF"));
    }
    dxf__EndRead();
  }
}

TEST_P(ValueRead, LineNumbersAroundBlankLinesAndPushBack) {
  const char *eol = GetParam();
  // Blank lines before a number are passed over and counted; a blank line
  // where a text is expected is the (empty) text.
  std::string path = Write("b.dxf", "10\n1.5\n\n\n20\n  2.5\n1\n\n21\n  keep blanks\n0\nEOF", eol);
  ASSERT_EQ(dxf__BeginRead(0, path.c_str(), nullptr, nullptr), 0);
  int32_t code;
  double r;
  char t[DXR_TEXT_MAX + 1];
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  EXPECT_EQ(code, 10);
  ASSERT_EQ(dxf__ReadReal(&r), 0);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(dxf_In.line, 2);
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  EXPECT_EQ(code, 20);
  EXPECT_EQ(dxf_In.line, 5);
  // Pushed back: the line number is the one before the code was read.
  ASSERT_EQ(dxf__PushBackGroup(), 0);
  EXPECT_EQ(dxf_In.line, 2);
  // Only one group can be pushed back.
  testing::internal::CaptureStderr();
  EXPECT_EQ(dxf__PushBackGroup(), DXR_NO_PUSH_BACK);
  dxr_Captured();
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  EXPECT_EQ(code, 20);
  EXPECT_EQ(dxf_In.line, 5);
  ASSERT_EQ(dxf__ReadReal(&r), 0);
  EXPECT_EQ(r, 2.5);
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  EXPECT_EQ(code, 1);
  ASSERT_EQ(dxf__ReadValue(DXR_TEXT, t), 0);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(dxf_In.line, 8);
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  EXPECT_EQ(code, 21);
  // Pushed back after an empty value line: that line's number again.
  ASSERT_EQ(dxf__PushBackGroup(), 0);
  EXPECT_EQ(dxf_In.line, 8);
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  EXPECT_EQ(code, 21);
  EXPECT_EQ(dxf_In.line, 9);
  ASSERT_EQ(dxf__ReadValue(DXR_TEXT, t), 0);
  EXPECT_STREQ(t, "  keep blanks");
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  ASSERT_EQ(dxf__NextLine(), 0);
  EXPECT_TRUE(dxf__WordIs("EOF"));
  EXPECT_EQ(dxf_In.line, 12);
  dxf__EndRead();
}

TEST_P(ValueRead, TextsOf257And258Characters) {
  const char *eol = GetParam();
  std::string t257(257, 'a'), t258 = std::string(257, 'b') + "c";
  std::string path = Write("t.dxf", "1\n" + t257 + "\n1\n" + t258 + "\n0\nEOF\n", eol);
  for (int quiet = 0; quiet < 2; quiet++) {
    ASSERT_EQ(dxf__BeginRead(quiet ? DXF_READ_QUIET : 0, path.c_str(), nullptr, nullptr), 0);
    int32_t code;
    char t[DXR_TEXT_MAX + 1];
    testing::internal::CaptureStderr();
    ASSERT_EQ(dxf__ReadCode(&code), 0);
    ASSERT_EQ(dxf__ReadValue(DXR_TEXT, t), 0);
    EXPECT_EQ(std::string(t), t257);
    std::string err = dxr_Captured();
    EXPECT_EQ(err, "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(dxf__ReadCode(&code), 0);
    ASSERT_EQ(dxf__ReadValue(DXR_TEXT, t), 0);
    err = dxr_Captured();
    EXPECT_EQ(std::string(t), std::string(257, 'b'));
    // Cut with the warning when warnings are on; counted either way.
    EXPECT_EQ(err.find("DXR-VALUE_CUT") != std::string::npos, quiet == 0) << err;
    if (!quiet) {
      EXPECT_NE(err.find("line 4"), std::string::npos) << err;
    }
    EXPECT_EQ(dxf_In.stats.cut, 1);
    EXPECT_EQ(dxf_In.stats.first_cut_line, 4);
    // The rest of the line is passed over: the next group reads well.
    ASSERT_EQ(dxf__ReadCode(&code), 0);
    EXPECT_EQ(code, 0);
    dxf__EndRead();
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ValueRead, ::testing::Values("\n", "\r\n", "\r"),
                         [](const auto &info) {
                           return std::string(info.param) == "\n" ? "LF" : std::string(info.param) == "\r" ? "CR" : "CRLF";
                         });

// Group code lines: every code of the published value-type table reads;
// one that no release defines, or a line that is no integer, is refused
// with the file, the line and what it holds.
TEST_F(DxrTest, GroupCodesNoReleaseDefinesAreRefused) {
  const struct {
    const char *line;
    MSG_ID err;
  } cases[] = {
      {"0", 0},       {"  5", 0},     {"+8  ", 0},    {"-5", 0},      {"-1", 0},
      {"79", 0},      {"90", 0},      {"101", 0},     {"102", 0},     {"105", 0},
      {"110", 0},     {"149", 0},     {"160", 0},     {"179", 0},     {"210", 0},
      {"239", 0},     {"270", 0},     {"330", 0},     {"481", 0},     {"1000", 0},
      {"1071", 0},
      {"-6", DXR_UNKNOWN_CODE},   {"80", DXR_UNKNOWN_CODE},   {"89", DXR_UNKNOWN_CODE},
      {"103", DXR_UNKNOWN_CODE},  {"104", DXR_UNKNOWN_CODE},  {"106", DXR_UNKNOWN_CODE},
      {"150", DXR_UNKNOWN_CODE},  {"159", DXR_UNKNOWN_CODE},  {"180", DXR_UNKNOWN_CODE},
      {"209", DXR_UNKNOWN_CODE},  {"240", DXR_UNKNOWN_CODE},  {"269", DXR_UNKNOWN_CODE},
      {"482", DXR_UNKNOWN_CODE},  {"998", DXR_UNKNOWN_CODE},  {"1072", DXR_UNKNOWN_CODE},
      {"2147483647", DXR_UNKNOWN_CODE}, {"-2147483648", DXR_UNKNOWN_CODE},
      {"1e999", DXR_BAD_INTEGER}, {"7l0", DXR_BAD_INTEGER},   {"0 0", DXR_BAD_INTEGER},
      {"LINE", DXR_BAD_INTEGER},  {"99999999999", DXR_OUT_OF_RANGE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("code line '") + c.line + "'");
    std::string path = Write("c.dxf", std::string("999\nnote\n") + c.line + "\nvalue\n  0\nEOF\n");
    ASSERT_EQ(dxf__BeginRead(0, path.c_str(), nullptr, nullptr), 0);
    int32_t code = -99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dxf__ReadCode(&code), c.err);
    std::string err = dxr_Captured();
    if (c.err) {
      std::string shown = c.line;
      EXPECT_TRUE(dxr_Has(err, msg_GetName(c.err))) << err;
      EXPECT_TRUE(dxr_Has(err, "The DXF file c.dxf holds at line 3")) << err;
      EXPECT_TRUE(dxr_Has(err, "'" + shown + "'")) << err;
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(code, atoi(c.line));
      EXPECT_EQ(dxf_In.line, 3);
    }
    dxf__EndRead();
  }
}

TEST_F(DxrTest, PointerValueAndKeywords) {
  std::string path = Write("k.dxf", "0\n  section  \n0\nSECTIONS\n0\nARC_DIMENSION\n0\nEOF");
  ASSERT_EQ(dxf__BeginRead(0, path.c_str(), nullptr, nullptr), 0);
  int32_t code;
  const char *p = nullptr;
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  ASSERT_EQ(dxf__ReadValue(DXR_POINTER, &p), 0);
  EXPECT_STREQ(p, "  section  ");
  // Keywords compare whole, in any case, blanks around them dropped.
  EXPECT_TRUE(dxf__WordIs("SECTION"));
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  ASSERT_EQ(dxf__NextLine(), 0);
  EXPECT_FALSE(dxf__WordIs("SECTION"));
  EXPECT_EQ(dxf__PrefixEqual("SECTIONS", "SECTION", 7), 0);
  ASSERT_EQ(dxf__ReadCode(&code), 0);
  ASSERT_EQ(dxf__NextLine(), 0);
  EXPECT_FALSE(dxf__WordIs("ARC"));
  EXPECT_EQ(dxf__FindEntityKind(), nullptr);
  EXPECT_EQ(dxf__PrefixEqual("arc", "ARC", 3), 0);
  EXPECT_EQ(dxf__PrefixEqual("arb", "ARC", 3), -1);
  EXPECT_EQ(dxf__PrefixEqual("ARB", "ARC", 3), 1);
  dxf__EndRead();
}

}  // namespace

namespace {

// Short decimals take a shorter road than long ones and exponents: every
// road gives the correctly rounded double, as strtod does.
TEST_F(DxrTest, RealsOfEveryLengthRoundAsStrtod) {
  std::mt19937_64 rng(32);
  std::vector<std::string> values = {"0.1", "0.3", "123456789012345", "1234567890.12345",
                                     "0.000000000000001", "-9007199254740993", "9007199254740993.0",
                                     "1.7976931348623157", "4.35", "-0.0000001"};
  for (int i = 0; i < 20000; i++) {
    int digits = 1 + (int)(rng() % 20), point = (int)(rng() % (digits + 1));
    std::string v = rng() % 2 ? "-" : "";
    for (int k = 0; k < digits; k++) {
      if (k == point) v += '.';
      v += (char)('0' + rng() % 10);
    }
    values.push_back(v);
  }
  std::string text;
  for (const std::string &v : values) text += v + "\n";
  std::string path = Write("reals.txt", text);
  ASSERT_EQ(dxf__BeginRead(DXF_READ_QUIET, path.c_str(), nullptr, nullptr), 0);
  for (const std::string &v : values) {
    double got = 0;
    ASSERT_EQ(dxf__ReadReal(&got), 0) << v;
    double want = strtod(v.c_str(), nullptr);
    EXPECT_EQ(memcmp(&got, &want, sizeof got), 0) << v << ": " << got << " against " << want;
  }
  dxf__EndRead();
}

}  // namespace

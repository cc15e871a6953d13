// Value lines: group codes, integers, handles, reals, dates and texts as
// bytes in a file, the buffer's flushes, and a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>

#include "dxf/dxw_int.h"
#include "toolkit/msg/msg.h"

namespace {

struct DxwValue : ::testing::Test {
  std::string path;
  int fd = -1;
  void SetUp() override {
    msg_Init();
    ASSERT_EQ(dxf_RegisterWriterSet(0), 0);
    char name[] = "/tmp/dxw_value_XXXXXX";
    fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    path = name;
    ASSERT_EQ(dxf__BeginOutput(fd), 0);
  }
  void TearDown() override {
    dxf__EndOutput();
    if (fd >= 0) close(fd);
    unlink(path.c_str());
    msg_Shutdown();
  }
  // Everything written so far, the buffer flushed.
  std::string Bytes() {
    EXPECT_EQ(dxf__FlushOutput(), 0);
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    char b[65536];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    fclose(f);
    return s;
  }
};

std::string Real(double v) {
  char out[40];
  int n = dxf__FormatReal(v, out);
  return std::string(out, (size_t)n);
}

TEST_F(DxwValue, GroupCodes) {
  for (int c : {0, 5, 8, 70, 999, 1000, 1071}) ASSERT_EQ(dxf__PutGroupCode(c), 0);
  EXPECT_EQ(Bytes(), "  0\r\n  5\r\n  8\r\n 70\r\n999\r\n1000\r\n1071\r\n");
  EXPECT_EQ(dxf__PutGroupCode(-1), DXW_BAD_CODE);
  EXPECT_EQ(Bytes().size(), 37u);
}

// Every code line against the integer layout (three columns below 1000,
// no blanks from there), also where the buffer has too little room left
// for the code and its line end together.
TEST_F(DxwValue, EveryGroupCodeLine) {
  std::string expect;
  for (int c = 0; c <= 1100; c++) {
    char line[16];
    snprintf(line, sizeof line, c < 1000 ? "%3d\r\n" : "%d\r\n", c);
    expect += line;
    ASSERT_EQ(dxf__PutGroupCode(c), 0);
  }
  for (int left = 1; left <= 6; left++) {
    if (dxf_Out.end - dxf_Out.cursor < 16) {
      ASSERT_EQ(dxf__FlushOutput(), 0);
    }
    std::string fill((size_t)(dxf_Out.end - dxf_Out.cursor) - left - 2, 'f');
    ASSERT_EQ(dxf__PutString(fill.c_str()), 0);
    ASSERT_EQ(dxf_Out.end - dxf_Out.cursor, left);
    ASSERT_EQ(dxf__PutGroupCode(10 * left), 0);
    char line[16];
    snprintf(line, sizeof line, "%3d\r\n", 10 * left);
    expect += fill + "\r\n" + line;
  }
  EXPECT_EQ(Bytes(), expect);
}

TEST_F(DxwValue, IntegersAndHandles) {
  struct { int32_t v; const char *dec; const char *hex; } cases[] = {
      {0, "     0", "     0"},
      {-5, "    -5", "    -5"},
      {11, "    11", "     B"},
      {255, "   255", "    FF"},
      {123456, "123456", " 1E240"},
      {-123456, "-123456", "-1E240"},
      {0x1234567, "19088743", "1234567"},
      {INT32_MIN, "-2147483648", "-80000000"},
  };
  for (auto &c : cases) {
    char out[16];
    dxf__FormatInt(c.v, 10, out);
    EXPECT_STREQ(out, c.dec);
    dxf__FormatInt(c.v, 16, out);
    EXPECT_STREQ(out, c.hex);
  }
  ASSERT_EQ(dxf__PutInt(-5), 0);
  ASSERT_EQ(dxf__PutHex(11), 0);
  EXPECT_EQ(Bytes(), "    -5\r\n     B\r\n");
}

TEST_F(DxwValue, RealLayouts) {
  struct { double v; const char *text; } cases[] = {
      {1, "1.0"}, {0.5, "0.5"}, {-2.25, "-2.25"}, {100, "100.0"}, {45, "45.0"},
      {0.07, "0.07"}, {1234567.125, "1234567.125"}, {12345678, "12345678.0"},
      {1e8, "100000000.0"}, {1e13, "10000000000000.0"}, {1e14, "1.0E14"},
      {1e20, "1.0E20"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"},
      {M_PI, "3.14159265358979"}, {0.001, "0.001"}, {1e-15, "0.000000000000001"},
      {1.5e-15, "1.5E-15"}, {1e-16, "1.0E-16"},
      {99999999999999.0, "99999999999999.1"},
      {-0.0, "0.0"}, {0.0, "0.0"}, {1.785461, "1.785461"}, {25.4, "25.4"},
      // The scaling by repeated products shows in the last digit here.
      {DBL_MAX, "1.79769313486235E308"}, {1e-307, "9.99999999999999E-308"},
  };
  for (auto &c : cases) EXPECT_EQ(Real(c.v), c.text) << c.text;
}

// The rounding that carries into the next power of ten decides the
// leading zero after the carry, not before it.
TEST_F(DxwValue, RealCarryToOne) {
  EXPECT_EQ(Real(std::nextafter(1.0, 0.0)), "1.0");
  EXPECT_EQ(Real(-std::nextafter(1.0, 0.0)), "-1.0");
  EXPECT_EQ(Real(std::nextafter(10.0, 0.0)), "10.0");
}

// NaN, infinities and values below 1E-307 are reported and written 0.0;
// each call terminates.
TEST_F(DxwValue, RealNonFiniteAndUnderflow) {
  struct { double v; MSG_ID id; } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), DXW_NOT_FINITE},
      {std::numeric_limits<double>::infinity(), DXW_NOT_FINITE},
      {-std::numeric_limits<double>::infinity(), DXW_NOT_FINITE},
      {std::numeric_limits<double>::denorm_min(), DXW_EXP_TOO_SMALL},
      {-1e-308, DXW_EXP_TOO_SMALL},
  };
  for (auto &c : cases) {
    int32_t before = msg_LevelCount(MSG_ERROR);
    EXPECT_EQ(Real(c.v), "0.0");
    EXPECT_EQ(msg_LevelCount(MSG_ERROR), before + 1);
  }
  ASSERT_EQ(dxf__PutReal(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Bytes(), "0.0\r\n");
}

TEST_F(DxwValue, Dates) {
  txl_Date d = {2450568, 500000000, {0, 0}};
  ASSERT_EQ(dxf__PutJulianDate(&d), 0);
  d = {0, 7, {0, 0}};
  ASSERT_EQ(dxf__PutJulianDate(&d), 0);
  EXPECT_EQ(Bytes(), "2450568.500000000\r\n0.000000007\r\n");
}

// A CR or LF inside a value becomes a blank; other control bytes stay.
TEST_F(DxwValue, TextsKeepTheLineStructure) {
  ASSERT_EQ(dxf__PutString("a\r\nb\nc\x02%d"), 0);
  ASSERT_EQ(dxf__PutString(""), 0);
  EXPECT_EQ(Bytes(), "a  b c\x02%d\r\n\r\n");
}

// A text longer than the buffer is written whole, in pieces.
TEST_F(DxwValue, TextLongerThanTheBuffer) {
  std::string big(150000, 'x');
  ASSERT_EQ(dxf__PutString("head"), 0);
  ASSERT_EQ(dxf__PutString(big.c_str()), 0);
  EXPECT_EQ(Bytes(), "head\r\n" + big + "\r\n");
}

// A value that exactly fills the free space is written without a flush;
// its CR LF flushes first.  No text is split across two writes.
TEST_F(DxwValue, FlushBoundaries) {
  std::string fill(DXF_BUFFER_SIZE - 10, 'a');
  ASSERT_EQ(dxf__PutString(fill.c_str()), 0);   // leaves 8 bytes
  ASSERT_EQ(dxf__PutString("12345678"), 0);
  EXPECT_EQ(dxf_Out.flushes, 1);
  EXPECT_EQ(dxf_Out.cursor - dxf_Out.buffer, 2);
  ASSERT_EQ(dxf__PutString(std::string(DXF_BUFFER_SIZE - 4, 'b').c_str()), 0);
  EXPECT_EQ(dxf_Out.flushes, 1);  // 2 + 63996 + 2: the buffer is exactly full
  EXPECT_EQ(dxf_Out.cursor, dxf_Out.end);
  ASSERT_EQ(dxf__PutString("c"), 0);  // no byte free: flush before it
  EXPECT_EQ(dxf_Out.flushes, 2);
  ASSERT_EQ(dxf__PutString("dd"), 0);
  std::string expect = fill + "\r\n12345678\r\n" + std::string(DXF_BUFFER_SIZE - 4, 'b') +
                       "\r\nc\r\ndd\r\n";
  EXPECT_EQ(Bytes(), expect);
}

// A write that fails fails the line with DXW 7 reported.  The failing
// file is a pipe whose reader is gone (never a device node: the tests run
// as root and must not touch one).
TEST_F(DxwValue, FailedWriteFailsTheLine) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  int full = ends[1];
  dxf_Out.fd = full;
  std::string fill(DXF_BUFFER_SIZE - 2, 'a');
  ASSERT_EQ(dxf__PutString(fill.c_str()), 0);
  int32_t before = msg_LevelCount(MSG_ERROR);
  EXPECT_EQ(dxf__PutString("more"), DXW_LINE_FAILED);
  // The writer's message and the line with the path and the system's reason.
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), before + 2);
  EXPECT_EQ(dxf__FlushOutput(), DXW_WRITE_FAILED);
  close(full);
  sigaction(SIGPIPE, &old, nullptr);
  dxf_Out.fd = fd;
  dxf_Out.cursor = dxf_Out.buffer;
}

}  // namespace

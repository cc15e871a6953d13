// The NDF line layer: reals and integers in their columns against the C
// library's own formatting, record formats R1-R6, text lines, writing and
// reading lines (line ends, limits, errors), numbers from lines, and the
// NDF file replaced only when complete.
#include "ndf_fixture.h"

#include <cfloat>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/tmpfile/zvtmp.h"

namespace {

std::string Printf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char buf[512];
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string Real(double v, int precision) {
  char buf[64];
  int n = ndf_FormatReal(buf, v, precision);
  EXPECT_EQ((size_t)n, strlen(buf));
  return buf;
}

TEST(NdfLine, RealsAreTheBytesOfPrintf) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 25.4, 1.0 / 3, 2.0 / 3, 1e-300, 1e300,
                                DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 9.9999995, 9.99999949999,
                                0.5, 1.25, 2.5e-7, 123456.5, 1234567.5, 0.000001, 99999999.0,
                                HUGE_VAL, -HUGE_VAL, NAN, -NAN, 3.14159265358979};
  std::mt19937_64 rng(39);
  for (int i = 0; i < 20000; i++) {
    uint64_t bits = rng();
    double d;
    memcpy(&d, &bits, 8);
    values.push_back(d);
    // Decimal-looking values, with ties at the rounding digit.
    values.push_back((double)(rng() % 2000001) / 8.0 - 125000.0);
    values.push_back(std::ldexp((double)(rng() % 100000), (int)(rng() % 80) - 40));
  }
  for (int precision : {0, 1, 6, 14, 15, 17, 20}) {
    for (double v : values) {
      std::string want = Printf("%22.*E", precision, v);
      ASSERT_EQ(Real(v, precision), want) << precision << " " << v;
    }
  }
  EXPECT_EQ(Real(-0.0, 6), "         -0.000000E+00");
  EXPECT_EQ(Real(1e100, 15), "1.000000000000000E+100");
}

TEST(NdfLine, RecordFormatsR1ToR6) {
  const double v[6] = {10.0, -2.5, 1e-5, 123456789.0, -0.0, 0.3333333333};
  // One golden string, written out.
  ndf_Line l;
  ndf_Settings.precision = 6;
  ndf_FormatRecord(&l, "POINT", 2, v);
  EXPECT_STREQ(l.text, "POINT               1.000000E+01          -2.500000E+00");
  for (int n = 1; n <= 6; n++) {
    for (const char *kw : {"LINE", "", "LIN_SPLINE", "TOOLONGKEYWORD"}) {
      ndf_FormatRecord(&l, kw, n, v);
      const char *f = ndf_RecordFormats[n];
      int p = 6;
      std::string want;
      switch (n) {
        case 1: want = Printf(f, kw, p, v[0]); break;
        case 2: want = Printf(f, kw, p, v[0], p, v[1]); break;
        case 3: want = Printf(f, kw, p, v[0], p, v[1], p, v[2]); break;
        case 4: want = Printf(f, kw, p, v[0], p, v[1], p, v[2], p, v[3]); break;
        case 5: want = Printf(f, kw, p, v[0], p, v[1], p, v[2], p, v[3], p, v[4]); break;
        default: want = Printf(f, kw, p, v[0], p, v[1], p, v[2], p, v[3], p, v[4], p, v[5]); break;
      }
      EXPECT_EQ(std::string(l.text, (size_t)l.len), want) << n << kw;
      EXPECT_FALSE(l.overflow);
    }
  }
}

TEST(NdfLine, IntegerAndTextFields) {
  ndf_Line l;
  for (long v : {0L, 7L, -1L, 99999L, 100000L, -9999L, -10000L, (long)INT32_MAX, (long)INT32_MIN}) {
    ndf_LineStart(&l);
    ndf_PutInt(&l, v, 5);
    EXPECT_EQ(std::string(l.text), Printf("%5ld", v));
    ndf_LineStart(&l);
    ndf_PutInt(&l, v, 3);
    EXPECT_EQ(std::string(l.text), Printf("%3ld", v));
  }
  // "DIMENSION %5d%5d%5d%5d%5d", "*DWGNAM(%3d):  %s", "%20.20s%50.50s", "%-16.16s".
  ndf_LineStart(&l);
  ndf_PutKeyword(&l, "DIMENSION");
  for (long v : {1L, 2L, 999L, -3L, 12345L}) ndf_PutInt(&l, v, 5);
  EXPECT_STREQ(l.text, "DIMENSION     1    2  999   -3 12345");
  ndf_LineStart(&l);
  ndf_PutString(&l, "SAMPLE", 6, 20, 0);
  ndf_PutString(&l, "A TEXT LONGER THAN ITS FIELD IS CUT", 35, 10, 0);
  ndf_PutString(&l, "AB", 2, 16, 1);
  ndf_PutChar(&l, '|');
  EXPECT_STREQ(l.text, Printf("%20.20s%10.10s%-16.16s|", "SAMPLE",
                              "A TEXT LONGER THAN ITS FIELD IS CUT", "AB").c_str());
  // A line never grows past its limit; the overflow is marked.
  ndf_LineStart(&l);
  for (int i = 0; i < 10; i++) ndf_PutReal(&l, 1.0, 6);
  EXPECT_EQ(l.len, NDF_LINE_MAX);
  EXPECT_TRUE(l.overflow);
}

// Integers written one after the other, after each thing a record puts
// before an integer (the keyword field, a continuation line's blanks, a
// real, a real and a blank, a text field), read back as the words of the
// line as the reader takes them: each value as written.  A value that
// leaves a blank in its 5 columns keeps the bytes of "%5ld".
TEST(NdfLine, EveryIntegerReadsBackAsWritten) {
  struct Case {
    const char *name;
    std::function<void(ndf_Line *)> before;
    std::vector<long> values;
  };
  const std::vector<long> wide = {0, -1000, -9999, 10000, 12345, 65536, 99999, 100000, INT32_MAX,
                                  INT32_MIN, 7, -9999, 712345, 5};
  const std::vector<Case> cases = {
      {"AfterAKeyword", [](ndf_Line *l) { ndf_PutKeyword(l, "SYMBOL"); }, wide},
      {"AfterAKeywordFillingItsField", [](ndf_Line *l) { ndf_PutKeyword(l, "LIN_SPLINE"); }, wide},
      {"OnAContinuationLine", [](ndf_Line *l) { ndf_PutKeyword(l, ""); }, wide},
      {"AfterAReal",
       [](ndf_Line *l) {
         ndf_PutKeyword(l, "SPLINE");
         ndf_PutReal(l, -1.5e-30, 6);
       },
       wide},
      {"AfterARealAndABlank",
       [](ndf_Line *l) {
         ndf_PutKeyword(l, "");
         ndf_PutReal(l, 2.0, 6);
         ndf_PutChar(l, ' ');
       },
       wide},
      {"AfterATextField",
       [](ndf_Line *l) {
         ndf_PutKeyword(l, "AREAFILL");
         ndf_PutString(l, "ANSI31XY", 8, 8, 1);
       },
       {-9999, INT32_MAX}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ndf_Line l;
    ndf_LineStart(&l);
    c.before(&l);
    const int start = l.len;
    for (long v : c.values) ndf_PutInt(&l, v, 5);
    ASSERT_FALSE(l.overflow);
    ndf_Scan s;
    ndf_ScanStart(&s, l.text + start, (size_t)(l.len - start));
    std::vector<long> back;
    for (long got = 0; ndf_ScanLong(&s, &got) == 0;) back.push_back(got);
    EXPECT_EQ(back, c.values) << l.text;
  }
  // Values of at most four characters: the bytes of "%5ld" as before.
  ndf_Line l;
  ndf_LineStart(&l);
  ndf_PutKeyword(&l, "");
  for (long v : {0L, 9999L, -999L, 1L}) ndf_PutInt(&l, v, 5);
  EXPECT_STREQ(l.text, "              0 9999 -999    1");
}

// ---- writing and reading lines through the NDF file --------------------------

class LineFileTest : public NdfTest {
 protected:
  void OpenForWriting() {
    ndf_Ndf.fp = fopen(Path("out.ndf").c_str(), "w");
    ndf_Ndf.name = "out.ndf";
    ndf_Ndf.writing = 0;      // a plain file: closing just closes it
    ndf_Ndf.line = 0;
  }
  void OpenForReading(const std::string &text) {
    WriteAll(Path("in.ndf"), text);
    ndf_Ndf.fp = fopen(Path("in.ndf").c_str(), "r");
    ndf_Ndf.name = "in.ndf";
    ndf_Ndf.writing = 0;
    ndf_Ndf.line = 0;
  }
  std::string Written() {
    ndf_CloseNeutralFile();
    return ReadAll(Path("out.ndf"));
  }
};

TEST_F(LineFileTest, TextLinesOf120Characters) {
  struct Case {
    long length;
    std::vector<long> lines;    // characters on each text line
  };
  const Case cases[] = {{0, {0}}, {1, {1}}, {120, {120, 0}}, {240, {120, 120, 0}},
                        {241, {120, 120, 1}}, {250, {120, 120, 10}}};
  std::string text;
  for (int i = 0; i < 300; i++) text += (char)('a' + i % 26);
  for (const Case &c : cases) {
    OpenForWriting();
    ASSERT_EQ(ndf_WriteTextLines(text.c_str(), c.length), 0);
    std::string want;
    long at = 0;
    for (long n : c.lines) {
      want += std::string(10, ' ') + text.substr((size_t)at, (size_t)n) + "\n";
      at += n;
    }
    EXPECT_EQ(Written(), want) << c.length;
  }
}

TEST_F(LineFileTest, WrittenLinesStayOneLineAndWithinTheLimit) {
  OpenForWriting();
  ndf_LineStart(&ndf_OutLine);
  ndf_PutKeyword(&ndf_OutLine, "TEXT");
  ndf_PutBytes(&ndf_OutLine, "a\nb\rc\0d", 7);
  ASSERT_EQ(ndf_WriteRecordLine(), 0);
  const double v[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(ndf_WriteReals("LINE", 4, v), 0);
  EXPECT_EQ(ndf_Ndf.line, 2);
  // A line past the limit is refused, not cut.
  ndf_LineStart(&ndf_OutLine);
  ndf_PutBytes(&ndf_OutLine, std::string(NDF_LINE_MAX + 1, 'x').data(), NDF_LINE_MAX + 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ndf_WriteRecordLine(), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "Fatal internal error: 107010")) << Messages();
  EXPECT_EQ(Written(), "TEXT      a b c d\n" + Printf(ndf_RecordFormats[4], "LINE", 6, 1.0, 6, 2.0, 6, 3.0, 6, 4.0) + "\n");
}

TEST_F(LineFileTest, FailedWriteIsReported) {
  WriteAll(Path("ro.ndf"), "");
  ndf_Ndf.fp = fopen(Path("ro.ndf").c_str(), "r");      // writing to it fails
  ndf_Ndf.writing = 0;
  ndf_LineStart(&ndf_OutLine);
  ndf_PutKeyword(&ndf_OutLine, "END");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ndf_WriteRecordLine(), 1);
  EXPECT_EQ(ndf_WriteTextLines("abc", 3), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "ERROR (020007):\n         Cannot write to NDF file\n"));
}

TEST_F(LineFileTest, ReadingLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;   // as read, then the end (or an error)
    int last;                         // result after the lines: 1 end, 2 error
  };
  std::string full(NDF_LINE_MAX, 'x'), over(NDF_LINE_MAX + 1, 'y');
  const Case cases[] = {
      {"ZELVAR\nEND\n", {"ZELVAR", "END"}, 1},
      {"a\r\nb\r\n", {"a", "b"}, 1},
      {"END", {"END"}, 1},                              // no last line end: nothing lost
      {"LINE      1.0     \n  \n\n", {"LINE      1.0 ", " ", ""}, 1},
      {full + "\r\n" + full + "\nz\n", {full, full, "z"}, 1},
      {over + "\nNEXT\n", {}, 2},                       // too long: an error, then NEXT
      {std::string("A\0B\nC\n", 6), {}, 2},
      {"", {}, 1},
      {full + "\r", {full}, 1},                          // a full line, CR, no LF
      {std::string("AB\0", 3), {}, 2},                    // a zero byte last, no LF
      {std::string(NDF_LINE_MAX + 2, 'w') + "\nOK\n", {}, 2},
      {std::string(NDF_LINE_MAX + 2, 'w'), {}, 2},
      {std::string(NDF_LINE_MAX + 3, 'w') + "\n", {}, 2},
      {std::string(1000, 'w') + "\n", {}, 2},
  };
  for (const Case &c : cases) {
    OpenForReading(c.text);
    StartMessages();
    testing::internal::CaptureStdout();
    for (const std::string &want : c.lines) {
      ASSERT_EQ(ndf_ReadRecordLine(), 0);
      EXPECT_EQ(std::string(ndf_CurrentLine, (size_t)ndf_CurrentLength), want);
      EXPECT_EQ(strlen(ndf_CurrentLine), (size_t)ndf_CurrentLength);
    }
    EXPECT_EQ(ndf_ReadRecordLine(), c.last);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ndf_Ndf.line, (long)c.lines.size() + (c.last == 2 ? 1 : 0));
    std::string m = Messages();
    if (c.last == 1) {
      EXPECT_TRUE(Has(m, "ERROR (020008):\n         Unexpected end of NDF file\n")) << m;
    }
    ndf_CloseNeutralFile();
  }
  // After the error the whole long line is gone; the next line is next.
  OpenForReading(over + "\nNEXT\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ndf_ReadRecordLine(), 2);
  EXPECT_EQ(ndf_ReadRecordLine(), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(ndf_CurrentLine, "NEXT");
  EXPECT_EQ(ndf_Ndf.line, 2);
  EXPECT_TRUE(Has(Messages(), "ERROR (050010):\n         NDF format error: line longer than 199 characters\n"
                              "         File in.ndf, line 1\n")) << Messages();
  ndf_CloseNeutralFile();
  // A zero byte far into a long line is still what is reported, and the
  // line after it is read whole.
  OpenForReading(std::string(300, 'v') + std::string("\0", 1) + "v\nNEXT\n");
  StartMessages();
  testing::internal::CaptureStdout();
  EXPECT_EQ(ndf_ReadRecordLine(), 2);
  EXPECT_EQ(ndf_ReadRecordLine(), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(ndf_CurrentLine, "NEXT");
  EXPECT_TRUE(Has(Messages(), "NDF format error: NUL byte in the line\n")) << Messages();
}

TEST_F(LineFileTest, ComingBackToANotedLine) {
  OpenForReading("ONE\nTWO\nTHREE\n");
  ASSERT_EQ(ndf_ReadRecordLine(), 0);
  ndf_LinePos at = ndf_NoteLine();
  ASSERT_EQ(ndf_ReadRecordLine(), 0);
  ASSERT_EQ(ndf_ReadRecordLine(), 0);
  EXPECT_STREQ(ndf_CurrentLine, "THREE");
  ASSERT_EQ(ndf_ReturnToLine(at), 0);
  EXPECT_EQ(ndf_Ndf.line, 1);
  ASSERT_EQ(ndf_ReadRecordLine(), 0);
  EXPECT_STREQ(ndf_CurrentLine, "TWO");
  EXPECT_EQ(ndf_Ndf.line, 2);
}

TEST(NdfLine, NumbersFromLines) {
  const char *line = "LINE        1.500000E+01 -2.5E-03\t+7  x 1e999 nan 12 -2147483648 2147483648";
  ndf_Scan s;
  ndf_ScanStart(&s, line + 10, strlen(line) - 10);
  double d;
  long i;
  ASSERT_EQ(ndf_ScanReal(&s, &d), 0);
  EXPECT_EQ(d, 15.0);
  ASSERT_EQ(ndf_ScanReal(&s, &d), 0);
  EXPECT_EQ(d, -2.5e-3);
  ASSERT_EQ(ndf_ScanReal(&s, &d), 0);
  EXPECT_EQ(d, 7.0);
  EXPECT_EQ(ndf_ScanReal(&s, &d), 2);    // x
  EXPECT_EQ(ndf_ScanReal(&s, &d), 2);    // beyond a double
  EXPECT_EQ(ndf_ScanReal(&s, &d), 2);    // nan
  ASSERT_EQ(ndf_ScanLong(&s, &i), 0);
  EXPECT_EQ(i, 12);
  ASSERT_EQ(ndf_ScanLong(&s, &i), 0);
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_EQ(ndf_ScanLong(&s, &i), 2);    // beyond 32 bits
  EXPECT_EQ(ndf_ScanLong(&s, &i), 1);    // the end
  ndf_ScanStart(&s, "1.5", 3);
  EXPECT_EQ(ndf_ScanLong(&s, &i), 2);
  // Fixed fields: integers written "%5ld%5ld" with no blank between them.
  const char *attr = "              1  25512345    0";
  const long want[4] = {1, 255, 12345, 0};
  for (int k = 0; k < 4; k++) {
    ASSERT_EQ(ndf_FieldLong(attr, strlen(attr), 11 + 5 * k, 5, &i), 0) << k;
    EXPECT_EQ(i, want[k]);
  }
  EXPECT_EQ(ndf_FieldLong(attr, strlen(attr), 31, 5, &i), 1);   // beyond the line
  EXPECT_EQ(ndf_FieldLong("   1 2", 6, 1, 6, &i), 2);            // two numbers
  EXPECT_EQ(ndf_FieldLong("     ", 5, 1, 5, &i), 1);             // blank
}

// ---- the NDF file of the run ----------------------------------------------------

TEST_F(NdfTest, NdfFileReplacedOnlyWhenComplete) {
  WriteAll(Path("old.ndf"), "OLD\n");
  chmod(Path("old.ndf").c_str(), 0640);
  // Incomplete: the old file stays, no temporary is left.
  ASSERT_EQ(ndf_OpenNeutralFile(2, "old.ndf", 1), 0);
  std::string temp = ndf_Ndf.path;
  const std::string prefix = "old.ndf.zvtmp." + std::to_string((long)getpid()) + ".";
  EXPECT_EQ(temp.compare(0, prefix.size(), prefix), 0) << temp;
  const double v[2] = {1, 2};
  ASSERT_EQ(ndf_WriteReals("POINT", 2, v), 0);
  ndf_CloseNeutralFile();
  EXPECT_EQ(ReadAll(Path("old.ndf")), "OLD\n");
  EXPECT_NE(access(Path(temp).c_str(), F_OK), 0);
  EXPECT_EQ(ndf_Run.failed, 0);
  // Complete: the new file replaces it, with the old permissions.
  ASSERT_EQ(ndf_OpenNeutralFile(2, "old.ndf", 1), 0);
  ASSERT_EQ(ndf_WriteReals("POINT", 2, v), 0);
  ndf_Ndf.complete = 1;
  ndf_CloseNeutralFile();
  EXPECT_EQ(ReadAll(Path("old.ndf")), Printf(ndf_RecordFormats[2], "POINT", 6, 1.0, 6, 2.0) + "\n");
  EXPECT_NE(access(Path(temp).c_str(), F_OK), 0);
  struct stat st;
  ASSERT_EQ(stat(Path("old.ndf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Messages(), "");
}

TEST_F(NdfTest, NdfFileOpenRefusals) {
  WriteAll(Path("there.ndf"), "KEEP\n");
  chmod(Path("there.ndf").c_str(), 0);     // unreadable: it exists all the same
  mkdir(Path("folder.ndf").c_str(), 0755);
  mkfifo(Path("fifo.ndf").c_str(), 0600);
  WriteAll(Path("huge.ndf"), "");
  ASSERT_EQ(truncate(Path("huge.ndf").c_str(), NDF_FILE_LIMIT + 1), 0);   // sparse
  struct Case {
    int16_t direction;
    const char *name;
    int overwrite;
    const char *message;
  };
  const Case cases[] = {
      {2, "there.ndf", 0, "ERROR (020011):\n         Cannot create Neutral data file !\n"
                          "         The file there.ndf already exists\n"},
      {2, "folder.ndf", 1, "ERROR (020004):\n         Cannot create Neutral data file !\n"
                           "         The file folder.ndf cannot be created.\n"},
      {2, "there.ndf/dir.ndf", 1, "The file there.ndf/dir.ndf cannot be created.\n"},
      {1, "missing.ndf", 0, "ERROR (020003):\n         Neutral data file not found !\n"
                            "         The file missing.ndf cannot be opened.\n"},
      {1, "folder.ndf", 0, "The file folder.ndf cannot be opened.\n"},
      // Never a blocking open, never an endless read.
      {1, "fifo.ndf", 0, "fifo.ndf: not a regular file (a FIFO); it is not read\n"},
      {1, "huge.ndf", 0, "huge.ndf: larger than 2147483647 bytes, the most an NDF file may hold"},
  };
  for (const Case &c : cases) {
    StartMessages();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ndf_OpenNeutralFile(c.direction, c.name, c.overwrite), 1) << c.name;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ndf_Ndf.fp, nullptr);
    EXPECT_TRUE(Has(Messages(), c.message)) << Messages();
  }
  chmod(Path("there.ndf").c_str(), 0644);
  EXPECT_EQ(ReadAll(Path("there.ndf")), "KEEP\n");
}

TEST_F(NdfTest, FailedReplacementKeepsTheOldFileAndFailsTheRun) {
  // The target became a folder while the file was written: the rename
  // fails, the temporary goes, the run fails.
  ASSERT_EQ(ndf_OpenNeutralFile(2, "late.ndf", 1), 0);
  mkdir(Path("late.ndf").c_str(), 0755);
  WriteAll(Path("late.ndf/inside"), "x");
  ndf_Ndf.complete = 1;
  testing::internal::CaptureStdout();
  ndf_CloseNeutralFile();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "The file late.ndf cannot be created.")) << Messages();
  EXPECT_EQ(ndf_Run.failed, 1);
  for (auto &e : std::filesystem::directory_iterator(dir))
    EXPECT_FALSE(Has(e.path().filename().string(), ".zvtmp.")) << e.path();
}

// A temporary that a killed run left beside the NDF file goes when the next
// run opens an NDF file there; one of a live process stays.
TEST_F(NdfTest, TemporariesOfKilledRunsGoWithTheNextOpen) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  char host[64];
  zvtmp_HostTag(host);
  const std::string dead = "out.ndf.zvtmp." + std::to_string(child) + "." + host + ".Ab12Cd";
  const std::string live = "out.ndf.zvtmp." + std::to_string(getppid()) + "." + host + ".Ab12Cd";
  WriteAll(Path(dead), "HALF");
  WriteAll(Path(live), "BUSY");
  for (int16_t direction : {2, 1}) {
    WriteAll(Path(dead), "HALF");
    ASSERT_EQ(ndf_OpenNeutralFile(direction, Path("out.ndf"), 1), direction == 2 ? 0 : 1);
    ndf_CloseNeutralFile();
    EXPECT_NE(access(Path(dead).c_str(), F_OK), 0) << direction;
    EXPECT_EQ(access(Path(live).c_str(), F_OK), 0) << direction;
  }
}

}  // namespace

// Handles, their hexadecimal form, dates against std::chrono, the vector
// angle against atan2, the horizontal test, the run counter, progress and
// the default find-file hook.
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <sys/stat.h>

#include "dwgt.h"

namespace {

dwg_Handle H(uint64_t v) { return dwg_HandleMake(v); }

TEST(DwgHandle, IncrementCarriesAndWraps) {
  struct Case { uint64_t in, out; } cases[] = {
      {0, 1}, {0xFF, 0x100}, {0xFFFF, 0x10000}, {0x00FFFFFFFFFFFFFFull, 0x0100000000000000ull},
      {UINT64_MAX, 0}, {0x1234, 0x1235},
  };
  for (const Case &c : cases) {
    // The expected values are plain 64-bit additions of one: 0x00FFFFFFFFFFFFFF carries through
    // seven bytes into the top one, and UINT64_MAX wraps to 0.
    dwg_Handle h = H(c.in);
    dwg_HandleIncrement(&h);
    EXPECT_EQ(dwg_HandleValue(&h), c.out) << c.in;
  }
  // The bytes are set and compared directly, because a value that goes in through dwg_HandleMake
  // and out through dwg_HandleValue would not show in which order they are stored.
  dwg_Handle bytes = {{0, 0, 0, 0, 0, 0, 0, 0xFF}};
  dwg_HandleIncrement(&bytes);
  const uint8_t want[8] = {0, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(memcmp(bytes.b, want, 8), 0) << "big-endian: byte 7 least significant";
}

TEST(DwgHandle, CompareLengthAddNegate) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 2000; i++) {
    // The shift by 0 to 63 bits gives handles of very different lengths, so that short ones and
    // carries through many bytes both come up.
    uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
    dwg_Handle ha = H(a), hb = H(b), sum;
    // The result must be exactly -1, 0 or 1, not just of the right sign.
    EXPECT_EQ(dwg_HandleCompare(&ha, &hb), (a > b) - (a < b));
    dwg_HandleAdd(&ha, &hb, &sum);
    // Unsigned addition wraps at 64 bits, so a carry out of the top byte has to be dropped.
    EXPECT_EQ(dwg_HandleValue(&sum), a + b);
    dwg_HandleNegate(&ha);
    // Negation is the two's complement: 0 stays 0, and 1 becomes UINT64_MAX.
    EXPECT_EQ(dwg_HandleValue(&ha), 0 - a);
  }
  // The length is the number of bytes left without leading zeros. 0x100 needs 2, 1 << 32 is a
  // 33-bit number and needs 5, and zero has length 0.
  struct Len { uint64_t v; int n; } lens[] = {{0, 0}, {5, 1}, {0xFF, 1}, {0x100, 2}, {0xFFFFFF, 3},
                                             {1ull << 32, 5}, {UINT64_MAX, 8}};
  for (const Len &l : lens) {
    dwg_Handle h = H(l.v);
    EXPECT_EQ(dwg_HandleLength(&h), l.n) << l.v;
  }
}

TEST(DwgHandle, HexBothWays) {
  struct Case { uint64_t v; const char *hex; } cases[] = {
      {0, "0"}, {0xABC, "ABC"}, {0x5, "5"}, {0x10, "10"}, {0x100, "100"}, {0x1A0B, "1A0B"},
      {0x0102030405060708ull, "102030405060708"}, {UINT64_MAX, "FFFFFFFFFFFFFFFF"},
  };
  for (const Case &c : cases) {
    char out[DWG_HEX_SIZE];
    dwg_Handle h = H(c.v);
    dwg_HandleToHex(&h, out);
    EXPECT_STREQ(out, c.hex);
    // 77 is none of the expected values, so a conversion that reports success without writing the
    // handle is noticed.
    dwg_Handle back = H(77);
    ASSERT_EQ(dwg_HexToHandle(c.hex, &back), 1);
    EXPECT_EQ(dwg_HandleValue(&back), c.v) << c.hex;
  }
  // The digits are counted with their leading zeros, so a text of more than 16 is refused even
  // when its value would fit. An empty text reads as zero, and a character that is no hex digit
  // counts as 0, which makes "G1" 0x01.
  struct Read { const char *hex; int ok; uint64_t v; } reads[] = {
      {"abc", 1, 0xABC}, {"0ABC", 1, 0xABC}, {"", 1, 0}, {"00000000000000001", 0, 0},
      {"FFFFFFFFFFFFFFFFF", 0, 0}, {"fFfF", 1, 0xFFFF}, {"G1", 1, 0x01},
  };
  for (const Read &r : reads) {
    dwg_Handle h = H(77);
    EXPECT_EQ(dwg_HexToHandle(r.hex, &h), r.ok) << r.hex;
    // A refused text must leave the handle as it was, here at 77.
    EXPECT_EQ(dwg_HandleValue(&h), r.ok ? r.v : 77u) << r.hex;
  }
  // The caller's text is not changed, odd or not.
  char text[] = "ABC";
  uint8_t bytes[4];
  int16_t n = 0;
  dwg_HexToBytes(text, bytes, &n);
  EXPECT_STREQ(text, "ABC");
  // With an odd number of digits the first one gets a byte to itself: "ABC" becomes 0x0A, 0xBC and
  // not 0xAB, 0xC0.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xBC);
  char out[16];
  const uint8_t raw[3] = {0x00, 0x0F, 0xA0};
  // Unlike dwg_HandleToHex, this keeps leading zeros: each byte gives two digits.
  dwg_BytesToHex(raw, 3, out);
  EXPECT_STREQ(out, "000FA0");
  // With no bytes the terminator must still be written, or the text of the call before would
  // remain in out.
  dwg_BytesToHex(raw, 0, out);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(dwg_HexDigitValue('f'), 15);
  // The 0 for a wrong character is the same as for '0', so a caller cannot tell the two apart by
  // this value.
  EXPECT_EQ(dwg_HexDigitValue('g'), 0);
}

TEST(DwgDate, JulianDaysOfEveryDayFrom1800To2200) {
  using namespace std::chrono;
  const int32_t unix_epoch_jd = 2440588;  // 1 January 1970
  // The span includes 1800, 1900, 2100 and 2200, which are no leap years although divisible by
  // four, and 2000, which is one.
  for (sys_days d = sys_days(year(1800) / 1 / 1); d <= sys_days(year(2200) / 12 / 31); d += days(1)) {
    year_month_day ymd(d);
    // sys_days counts from 1 January 1970, so adding that day's Julian number gives the expected
    // one. 1 January 1990 is 7305 days later: 2440588 + 7305 = 2447893.
    int32_t want = (int32_t)d.time_since_epoch().count() + unix_epoch_jd;
    int16_t day = (int16_t)(unsigned)ymd.day(), month = (int16_t)(unsigned)ymd.month(),
            yr = (int16_t)(int)ymd.year();
    // ASSERT ends the test at the first wrong day; EXPECT could report some 146,000 of them.
    ASSERT_EQ(dwg_DateToJulian(day, month, yr), want) << yr << "-" << month << "-" << day;
    int16_t od, om, oy;
    dwg_JulianToDate(want, &od, &om, &oy);
    ASSERT_EQ(od, day);
    ASSERT_EQ(om, month);
    ASSERT_EQ(oy, yr);
  }
  EXPECT_EQ(dwg_DateToJulian(1, 1, 1990), 2447893);
}

TEST(DwgDate, PairsAndClockTimes) {
  // Times are rounded to the nearest second: 1499 ms gives 1 and 1500 ms gives 2. 86399999 ms
  // rounds up to 86400 s and comes out as 24:00:00, with no carry into a day.
  struct Ms { int32_t ms; int16_t h, m, s; } times[] = {
      {1500, 0, 0, 2}, {3600000, 1, 0, 0}, {1499, 0, 0, 1}, {86399999, 24, 0, 0}, {0, 0, 0, 0},
      {45296000, 12, 34, 56},
  };
  for (const Ms &t : times) {
    int16_t h, m, s;
    dwg_MillisecondsToTime(t.ms, &h, &m, &s);
    // The three parts are compared as one number, 12:34:56 as 123456.
    EXPECT_EQ(h * 10000 + m * 100 + s, t.h * 10000 + t.m * 100 + t.s) << t.ms;
  }
  int16_t d, mo, y, h, mi, s;
  // A pair of zeros reads as midnight on 1 January 1990, yet a calendar date of zeros is written
  // as a pair of zeros. The two calls are therefore not inverse to each other for an unset date.
  dwg_DatePair unset = {0, 0};
  dwg_DatePairToCalendar(&unset, &d, &mo, &y, &h, &mi, &s);
  EXPECT_EQ(std::vector<int>({d, mo, y, h, mi, s}), std::vector<int>({1, 1, 1990, 0, 0, 0}));
  // Starting from 7 shows that both fields are really set to zero.
  dwg_DatePair pair = {7, 7};
  dwg_CalendarToDatePair(0, 0, 0, 0, 0, 0, &pair);
  EXPECT_EQ(pair.day, 0);
  EXPECT_EQ(pair.ms, 0);
  dwg_CalendarToDatePair(24, 12, 2026, 12, 34, 56, &pair);
  EXPECT_EQ(pair.ms, 45296000);
  dwg_DatePairToCalendar(&pair, &d, &mo, &y, &h, &mi, &s);
  EXPECT_EQ(std::vector<int>({d, mo, y, h, mi, s}), std::vector<int>({24, 12, 2026, 12, 34, 56}));
  dwg_ElapsedToDatePair(3, 1, 2, 3, &pair);
  EXPECT_EQ(pair.day, 3);
  // 1:02:03 is 3600 + 120 + 3 = 3723 seconds.
  EXPECT_EQ(pair.ms, 3723000);
  int16_t days;
  dwg_DatePairToElapsed(&pair, &days, &h, &mi, &s);
  EXPECT_EQ(std::vector<int>({days, h, mi, s}), std::vector<int>({3, 1, 2, 3}));
  // Read as a duration, the same zero pair means no time at all and not a date in 1990.
  dwg_DatePairToElapsed(&unset, &days, &h, &mi, &s);
  EXPECT_EQ(std::vector<int>({days, h, mi, s}), std::vector<int>({0, 0, 0, 0}));
  dwg_ElapsedToDatePair(0, 0, 0, 0, &pair);
  EXPECT_EQ(pair.day | pair.ms, 0);
}

TEST(DwgUtil, VectorAngleAgreesWithAtan2) {
  const double pi = std::numbers::pi;
  std::mt19937_64 rng(6);
  std::uniform_real_distribution<double> u(-1e3, 1e3);
  for (int i = 0; i < 100000; i++) {
    double v[2] = {u(rng), u(rng)};
    // Random numbers would hardly ever give a y of exactly zero, so every seventh vector is laid
    // on the x axis.
    if (i % 7 == 0) v[1] = 0.0;
    double want = atan2(v[1], v[0]);
    // atan2 gives +pi for a positive zero y and a negative x, while the range expected here
    // excludes +pi.
    if (v[1] == 0.0 && v[0] < 0) want = -pi;  // [-pi, pi): (-1, 0) is -pi
    ASSERT_NEAR(dwg_VectorAngle(v), want, 1e-14) << v[0] << ", " << v[1];
  }
  // The third number is the expected angle. A zero vector gives pi / 2 whatever the sign of its
  // zeros, where atan2(0, 0) would give 0. A y of 1e-300 is not zero, so the angle stays at +pi.
  double special[][3] = {{0, 0, pi / 2}, {-0.0, 0, pi / 2}, {0, -1, -pi / 2}, {0, 5, pi / 2},
                         {-1, 0, -pi},   {-1, -0.0, -pi},   {1, 0, 0},        {-1, 1e-300, pi}};
  for (auto &s : special) EXPECT_NEAR(dwg_VectorAngle(s), s[2], 1e-14) << s[0] << ", " << s[1];
}

TEST(DwgUtil, HorizontalWithinFifteenDegrees) {
  const double deg = std::numbers::pi / 180;
  // Both directions along the x axis count as horizontal, with the limit included: 165 degrees is
  // 15 away from 180 and passes, 164.9999 does not.
  struct Case { double degrees; int off; } cases[] = {
      {0, 0}, {15, 0}, {-15, 0}, {15.0001, 1}, {-15.0001, 1}, {90, 1}, {164.9999, 1},
      {165, 0}, {-165, 0}, {180, 0}, {170, 0}, {45, 1}, {-100, 1},
  };
  for (const Case &c : cases) {
    // The two ends differ in z, by 9, even for the horizontal cases, so z must not affect the
    // result.
    double a[3] = {2, 3, 9}, b[3] = {2 + 10 * cos(c.degrees * deg), 3 + 10 * sin(c.degrees * deg), 0};
    EXPECT_EQ(dwg_IsOffHorizontal(a, b), c.off) << c.degrees;
  }
}

TEST(DwgUtil, TinyReals) {
  // The second number is the expected result. The limit lies between 2.2e-308 and 2.3e-308, where
  // normal doubles begin; -1e300 shows that a large negative number is not taken for a small one.
  double cases[][2] = {{0.0, 1}, {-0.0, 1}, {4.9e-324, 1}, {2.2e-308, 1}, {2.3e-308, 0}, {1.0, 0}, {-1e300, 0}};
  for (auto &c : cases) EXPECT_EQ(dwg_IsTinyReal(&c[0]), c[1]) << c[0];
}

TEST(DwgUtil, RunCounter) {
  // A run is a count followed by that many entries. A negative count is skipped by its magnitude
  // and adds to the total but not to the heads: in {-2, 5, 6, 1, 4} only the 1 is a head, and the
  // total is 2 + 1. Runs are cut at the end of the list, which also bounds INT32_MIN, whose
  // magnitude does not fit in 32 bits.
  struct Case { std::vector<int32_t> list; int32_t heads, total; } cases[] = {
      {{}, 0, 0},
      {{2, 7, 8, 1, 9}, 2, 3},
      {{0, 0, 3, 1, 2, 3}, 3, 3},
      {{-2, 5, 6, 1, 4}, 1, 3},
      {{5, 1, 2}, 1, 2},                // a run longer than the list
      {{INT32_MIN, 1}, 0, 1},
  };
  for (const Case &c : cases) {
    // The -1 shows that both results are written for an empty list too, whose data pointer may be
    // null.
    int32_t heads = -1, total = -1;
    dwg_CountRuns(c.list.data(), (int16_t)c.list.size(), &heads, &total);
    EXPECT_EQ(heads, c.heads);
    EXPECT_EQ(total, c.total);
  }
}

int16_t g_progress = -1000;
void Progress(int16_t p) { g_progress = p; }

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the started
// library have a suite name of their own.
class DwgUtilLib : public DwgtLib {};

TEST_F(DwgUtilLib, ProgressIsCappedAtOneHundred) {
  dwg_SetProgress(50);  // no hook: nothing
  EXPECT_EQ(g_progress, -1000);
  dwg_SetProgressHook(Progress);
  // Only the upper end is limited; negative values reach the hook unchanged.
  struct Case { int16_t in, out; } cases[] = {{150, 100}, {100, 100}, {0, 0}, {-5, -5}, {42, 42}};
  for (const Case &c : cases) {
    dwg_SetProgress(c.in);
    EXPECT_EQ(g_progress, c.out);
  }
}

TEST_F(DwgUtilLib, NextHandlesAndVersionAccessors) {
  dwg_Slot s = DwgtOpenSlot();
  dwg_DrawingContext *ctx = dwg_Context(s);
  // The stored handle is given out first and incremented afterwards, so 0xFF comes before 0x100.
  ctx->next_handle = H(0xFF);
  dwg_Handle h;
  dwg_NextHandle(s, &h);
  EXPECT_EQ(dwg_HandleValue(&h), 0xFFu);
  dwg_NextHandle(s, &h);
  EXPECT_EQ(dwg_HandleValue(&h), 0x100u);
  // h still holds 0x100 here, so slot 0 has to overwrite it with the null handle.
  dwg_NextHandle(0, &h);
  EXPECT_TRUE(dwg_HandleIsNull(&h));
  ctx->version = 4;
  ctx->file_kind = 2;
  EXPECT_EQ(dwg_GetVersion(s), 4);
  EXPECT_EQ(dwg_GetFileMode(s), 2);
  EXPECT_EQ(dwg_VersionNeedsFlag(s, 0), 0);
  EXPECT_EQ(dwg_VersionNeedsFlag(s, 1), 1);
  EXPECT_EQ(dwg_HasVersionCount(s), 0);
  // The count matters only together with the version: a count of 3 gives 1 for version 4 and 0 for
  // version 3.
  ctx->version_count = 3;
  EXPECT_EQ(dwg_HasVersionCount(s), 1);
  ctx->version = 3;
  EXPECT_EQ(dwg_VersionNeedsFlag(s, 0), 1);
  EXPECT_EQ(dwg_HasVersionCount(s), 0);
  EXPECT_EQ(dwg_GetVersion(58), -1);
  DwgtCloseSlot(s);
}

// The default find-file hook over a scratch folder and KAVRO_DWG_PATH.
TEST(DwgFindFile, SearchesThePathVariable) {
  DwgtScratch scratch;
  ASSERT_EQ(mkdir(scratch.Path("one").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(scratch.Path("two").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(scratch.Path("two/dir.shx").c_str(), 0700), 0);
  scratch.Write("two/font.shx", "x");
  scratch.Write("one/dir.shx", "x");
  // The current folder belongs to the whole process, so it has to be put back for the tests that
  // follow.
  std::string saved_cwd = std::filesystem::current_path();
  std::filesystem::current_path(scratch.dir);
  // Folders are separated by ';'. The second one ends in '/' to show that no second separator is
  // added when the name is joined to it.
  setenv(DWG_PATH_VARIABLE, (scratch.Path("one") + ";" + scratch.Path("two") + "/").c_str(), 1);
  // A name that is not found comes back as the result together with the 0. Names with a folder in
  // them are tried only relative to the current folder, which is why the test moves into the
  // scratch folder.
  struct Case { const char *name; int found; std::string out; } cases[] = {
      {"font.shx", 1, scratch.Path("two") + "/font.shx"},  // no second separator
      {"dir.shx", 1, scratch.Path("one") + "/dir.shx"},    // a folder is no file
      {"missing.shx", 0, "missing.shx"},
      {"c:font.shx", 0, "c:font.shx"},                     // a drive: no search
      {"two\\font.shx", 1, "two/font.shx"},                // '\' becomes '/'
      {"two/missing", 0, "two/missing"},
  };
  for (const Case &c : cases) {
    char name[64], out[DWG_FIND_PATH_SIZE];
    strcpy(name, c.name);
    EXPECT_EQ(dwg_FindFileDefault(name, out), c.found) << c.name;
    EXPECT_EQ(std::string(out), c.out) << c.name;
  }
  // In the current folder: found there, not searched.
  scratch.Write("font.shx", "y");
  char name[] = "font.shx", out[DWG_FIND_PATH_SIZE];
  EXPECT_EQ(dwg_FindFileDefault(name, out), 1);
  EXPECT_STREQ(out, "font.shx");
  // A name too long for the result is cut, never written past.
  std::string longname(400, 'n');
  // The eight extra bytes keep their '#' unless the function writes past the size it may use.
  char buffer[DWG_FIND_PATH_SIZE + 8];
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(dwg_FindFileDefault(longname.data(), buffer), 0);
  EXPECT_EQ(strlen(buffer), (size_t)DWG_FIND_PATH_SIZE - 1);
  EXPECT_EQ(buffer[DWG_FIND_PATH_SIZE], '#');
  // Without the variable only the current folder is left to look in.
  unsetenv(DWG_PATH_VARIABLE);
  char name2[] = "missing.shx";
  EXPECT_EQ(dwg_FindFileDefault(name2, out), 0);
  std::filesystem::current_path(saved_cwd);
}

}  // namespace

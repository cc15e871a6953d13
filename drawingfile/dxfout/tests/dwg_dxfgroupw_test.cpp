// The DXF group writers, byte for byte: codes of both forms, the real
// formats with their zero threshold, trimming and exponents, caret
// escapes, angles in degrees, dates, and the number format's options.
#include <cmath>

#include "dwgy.h"

namespace {

// Calls the group writers one by one and compares their output with exact bytes. A table case
// wraps one writer call in a function of the slot, and Written runs it on an output of the case's
// version code and kind, 1 for ASCII and 2 for binary. The remaining tests trim exponents in a
// plain buffer, change the number format and call the writers without a file. That format is held
// in dwg_State, so a setting stays in force for later real groups until the next
// dwg_DxfSetNumberFormat.
class DxfGroupWrite : public DxfOut {};

// For kind 1, bytes holds plain line feeds that the loop turns into CR LF; for kind 2 it is
// compared as it stands.
struct WriteCase {
  const char *name;
  int16_t version;
  uint8_t kind;
  std::function<int16_t(dwg_Slot)> write;
  std::string bytes;
};

// Copies the double as it lies in memory, so the result is little-endian only on a little-endian
// host.
std::string Le8(double v) {
  char b[8];
  memcpy(b, &v, 8);
  return std::string(b, 8);
}

const double kHalfPi = 1.5707963267948966;

TEST_F(DxfGroupWrite, GroupsOfEachForm) {
  auto real = [](int16_t code, double v) {
    // Captures by value because the returned function outlives this call; &v then points at the
    // copy it carries.
    return [=](dwg_Slot s) { return dwg_DxfWriteDoubleGroup(s, code, &v); };
  };
  auto full = [](int16_t code, double v) {
    return [=](dwg_Slot s) { return dwg_DxfWriteFullDoubleGroup(s, code, &v); };
  };
  // With six places, 3e-7 lies under the threshold of 5e-7 and gives "0.0", while 6e-7 rounds up
  // to 0.000001. ASCII codes are padded to three characters and 16-bit values to six, but 32-bit
  // values are not padded. In binary, 1000 is 0x3E8, so it is FF E8 03 at version code 4 and E8 03
  // at 5; 255 needs the escape too, as its single byte would be taken for the escape mark.
  const WriteCase cases[] = {
      {"text", 4, 1, [](dwg_Slot s) { return dwg_DxfWriteGroup(s, 0, "LINE"); }, "  0\nLINE\n"},
      {"16-bit", 4, 1, [](dwg_Slot s) { return dwg_DxfWriteShortGroup(s, 70, -5); }, " 70\n    -5\n"},
      {"byte widened with its sign", 4, 1, [](dwg_Slot s) { return dwg_DxfWriteByteGroup(s, 280, -1); },
       "280\n    -1\n"},
      {"32-bit", 4, 1, [](dwg_Slot s) { return dwg_DxfWriteLongGroup(s, 90, 70000); }, " 90\n70000\n"},
      {"3e-7 is the zero text", 4, 1, real(40, 3e-7), " 40\n0.0\n"},
      {"-3e-7 is the zero text", 4, 1, real(40, -3e-7), " 40\n0.0\n"},
      {"6e-7 is a number", 4, 1, real(40, 6e-7), " 40\n0.000001\n"},
      {"negative zero", 4, 1, real(40, -0.0), " 40\n0.0\n"},
      {"subnormal", 4, 1, real(40, 5e-324), " 40\n0.0\n"},
      {"1.5 trimmed", 4, 1, real(40, 1.5), " 40\n1.5\n"},
      {"2.0 keeps a digit", 4, 1, real(40, 2.0), " 40\n2.0\n"},
      {"100.0 keeps a digit", 4, 1, real(40, 100.0), " 40\n100.0\n"},
      {"-2.25", 4, 1, real(10, -2.25), " 10\n-2.25\n"},
      {"1e16 takes the exponent", 4, 1, real(40, 1e16), " 40\n1.000000E+16\n"},
      {"1e100 keeps its exponent", 4, 1, real(40, 1e100), " 40\n1.000000E+100\n"},
      {"full precision 0.1", 4, 1, full(10, 0.1), " 10\n0.1\n"},
      {"full precision 1/3", 4, 1, full(10, 1.0 / 3), " 10\n0.3333333333333333\n"},
      {"full precision has no zero threshold", 4, 1, full(10, 3e-7), " 10\n0.0000003\n"},
      {"caret escapes", 4, 1, [](dwg_Slot s) { return dwg_DxfWriteStringGroup(s, 1, "A\nB x^y"); },
       "  1\nA^JB x^ y\n"},
      {"bytes above 127 as they are", 4, 1,
       [](dwg_Slot s) { return dwg_DxfWriteStringGroup(s, 1, "\xE9t\xE9"); }, "  1\n\xE9t\xE9\n"},
      {"angle in degrees", 4, 1, [](dwg_Slot s) { return dwg_DxfWriteAngleVar(s, "$ANGBASE", &kHalfPi); },
       "  9\n$ANGBASE\n 50\n90.0\n"},
      {"flag variable", 4, 1, [](dwg_Slot s) { return dwg_DxfWriteFlagVar(s, "$ORTHOMODE", 1); },
       "  9\n$ORTHOMODE\n 70\n     1\n"},
      {"2-D point variable", 4, 1,
       [](dwg_Slot s) {
         // The second coordinate takes the first one's code plus 10, so a start of 10 gives 10 and
         // 20.
         const double p[2] = {1, 2.5};
         return dwg_DxfWritePoint2dVar(s, "$LIMMAX", 10, p);
       },
       "  9\n$LIMMAX\n 10\n1.0\n 20\n2.5\n"},
      {"full-precision 3-D point variable", 4, 1,
       [](dwg_Slot s) {
         const double p[3] = {0.1, 0, -1};
         return dwg_DxfWriteFullPoint3dVar(s, "$UCSORG", 10, p);
       },
       "  9\n$UCSORG\n 10\n0.1\n 20\n0.0\n 30\n-1.0\n"},
      {"half a day", 4, 1,
       [](dwg_Slot s) {
         // A day number and the milliseconds of the day: 43200000 of 86400000 is 0.5. The last
         // argument is the number of decimals, and their trailing zeros stay, unlike those of a
         // real group.
         const int32_t d[2] = {2450000, 43200000};
         return dwg_DxfWriteDateVar(s, "$TDCREATE", d, 9);
       },
       "  9\n$TDCREATE\n 40\n2450000.500000000\n"},
      {"elapsed time", 4, 1,
       [](dwg_Slot s) {
         // 21600000 of 86400000 milliseconds is 0.25, written here with ten decimals.
         const int32_t d[2] = {0, 21600000};
         return dwg_DxfWriteDateVar(s, "$TDINDWG", d, 10);
       },
       "  9\n$TDINDWG\n 40\n0.2500000000\n"},
      // Binary: one-byte codes below version code 5 with the 255 escape,
      // two bytes from 5 on; values little-endian.
      {"binary code 10 at 4", 4, 2, real(10, 2.5), "\x0A" + Le8(2.5)},
      {"binary code 10 at 5", 5, 2, real(10, 2.5), std::string("\x0A\x00", 2) + Le8(2.5)},
      {"binary code 1000 at 4", 4, 2, [](dwg_Slot s) { return dwg_DxfWriteGroup(s, 1000, "x"); },
       std::string("\xFF\xE8\x03x\0", 5)},
      {"binary code 1000 at 5", 5, 2, [](dwg_Slot s) { return dwg_DxfWriteGroup(s, 1000, "x"); },
       std::string("\xE8\x03x\0", 4)},
      {"binary code 255 escaped", 4, 2, [](dwg_Slot s) { return dwg_DxfWriteShortGroup(s, 255, 1); },
       std::string("\xFF\xFF\x00\x01\x00", 5)},
      {"binary negative zero as given", 4, 2, real(40, -0.0), "\x28" + Le8(-0.0)},
      {"binary 3e-7 as given", 4, 2, real(40, 3e-7), "\x28" + Le8(3e-7)},
      {"binary byte widened", 4, 2, [](dwg_Slot s) { return dwg_DxfWriteByteGroup(s, 70, -2); },
       std::string("\x46\xFE\xFF", 3)},
      {"binary 32-bit", 5, 2, [](dwg_Slot s) { return dwg_DxfWriteLongGroup(s, 90, -2); },
       std::string("\x5A\x00\xFE\xFF\xFF\xFF", 6)},
      {"binary caret escapes", 4, 2, [](dwg_Slot s) { return dwg_DxfWriteStringGroup(s, 1, "A\nB^"); },
       std::string("\x01" "A^JB^ \0", 8)},
      {"binary date as a real", 4, 2,
       [](dwg_Slot s) {
         const int32_t d[2] = {2450000, 43200000};
         // The binary form holds the whole double, so the 9 decimals asked for leave no trace in
         // the expected bytes.
         return dwg_DxfWriteDateVar(s, "$TDCREATE", d, 9);
       },
       std::string("\x09$TDCREATE\0\x28", 12) + Le8(2450000.5)},
  };
  for (const WriteCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Only ASCII text goes through CrLf; in a binary case a 0x0A byte can be a group code, as in
    // the code 10 cases, and must stay single.
    EXPECT_EQ(Written(c.version, c.kind, c.write), c.kind == 1 ? CrLf(c.bytes) : c.bytes);
  }
}

TEST_F(DxfGroupWrite, ExponentsOfThreeDigitsLoseTheirLeadingZero) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"1.000000E+016", "1.000000E+16"},
      {"-2.500000E+020", "-2.500000E+20"},
      {"1.000000E+16", "1.000000E+16"},
      {"1.000000E+116", "1.000000E+116"},
      {"12.5", "12.5"},
  };
  for (const auto &c : cases) {
    char text[32];
    // The trimming works in place, so the constant text is first copied into a buffer that may be
    // changed.
    snprintf(text, sizeof text, "%s", c.in);
    dwg__DxfTrimExponent(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST_F(DxfGroupWrite, TheNumberFormatOfASave) {
  // Six places give the start-up format exactly.
  dwg_DxfSetNumberFormat(0, 6, 0);
  // Half a unit of the sixth decimal. The comparison is exact, so the threshold must come out as
  // the very double that the literal 5e-7 gives.
  EXPECT_EQ(dwg_State->dxf_number.zero_threshold, 5e-7);
  EXPECT_STREQ(dwg_State->dxf_number.fixed_format, "%.6f");
  const struct {
    const char *name;
    int16_t negative_zero, places;
    double value;
    const char *text;
  } cases[] = {
      {"three places, below the threshold", 0, 3, 0.0004, "0.0"},
      {"three places, above it", 0, 3, 0.0006, "0.001"},
      {"three places, trimmed", 0, 3, 1.25, "1.25"},
      {"the negative-zero option keeps a minus", 1, 6, -3e-7, "-0.0"},
      {"but not on a positive value", 1, 6, 3e-7, "0.0"},
      {"no places", 0, 0, 2.0, "2"},
      {"places beyond 16 are 16", 0, 40, 0.5, "0.5"},
  };
  // With three places 0.0004 falls to "0.0" and 0.0006 rounds up to "0.001". With none, 2.0 loses
  // its point as well and becomes "2". A request for 40 places still writes 0.5, since the
  // trailing zeros are trimmed.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    dwg_DxfSetNumberFormat(c.negative_zero, c.places, 1);
    EXPECT_EQ(dwg_State->dxf_number.force_z, 1);
    double v = c.value;
    EXPECT_EQ(Written(4, 1, [&](dwg_Slot s) { return dwg_DxfWriteDoubleGroup(s, 40, &v); }),
              CrLf(std::string(" 40\n") + c.text + "\n"));
  }
  // Goes back to six places and shows that force_z follows the latest call instead of staying on.
  dwg_DxfSetNumberFormat(0, 6, 0);
  EXPECT_EQ(dwg_State->dxf_number.force_z, 0);
}

TEST_F(DxfGroupWrite, ASlotWithoutAFileWritesNothing) {
  // This slot is open but has no output behind it; each writer must return 0 for it, as must
  // dwg_DxfWriteGroup for slot 0.
  dwg_Slot bare = DwgtOpenSlot();
  ASSERT_NE(bare, 0);
  double v = 1;
  EXPECT_EQ(dwg_DxfWriteGroup(bare, 0, "LINE"), 0);
  EXPECT_EQ(dwg_DxfWriteDoubleGroup(bare, 10, &v), 0);
  EXPECT_EQ(dwg_DxfWriteStringGroup(bare, 1, "x"), 0);
  EXPECT_EQ(dwg__DxfWriteCode(bare, 10), 0);
  EXPECT_EQ(dwg_DxfWriteGroup(0, 0, "LINE"), 0);
  DwgtCloseSlot(bare);
}

}  // namespace

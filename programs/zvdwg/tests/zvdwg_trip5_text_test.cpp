// Texts through the five formats, twice (zvdwg_trip5.h): a text's own
// backslashes, "\U+XXXX" of a character the drawing's code page has not,
// numeric "%%nnn" codes of Kavro's special characters, a TEXT of one blank
// and a small text whose placement rounds, in an R12 drawing; an MTEXT with
// inline formatting codes in an R2000 drawing.  Each comes back drawing what
// the original drew (the stated changes aside), its texts filed as the
// characters they were, and a second trip files what the first did.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

using trip5::Case;
using trip5::Texts;
using trip5::kEveryFormat;

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

const Case kBackslashes = {
    "TextBackslashes", "R12",
    "msp.add_text(r'C:\\TEMP\\A', dxfattribs={'height': 1.0}).set_placement((0, 0))\n"
    "msp.add_text(r'50\\% done', dxfattribs={'height': 1.0}).set_placement((0, 2))\n"
    "msp.add_text(r'\\U+0414\\U+0430', dxfattribs={'height': 1.0}).set_placement((0, 4))\n"
    "msp.add_text('A%%033B%%123C%%036D', dxfattribs={'height': 1.0}).set_placement((0, 6))\n"
    "msp.add_text(' ', dxfattribs={'height': 1.0}).set_placement((0, 8))\n"
    "msp.add_text('TAG', dxfattribs={'height': 0.18}).set_placement((0.167, 10.3))\n",
    {}, {},
    {{kEveryFormat, 'O', "TEXT", 1, "a TEXT of one blank draws nothing and is not written"},
     {kEveryFormat, 'O', "TEXT", 1, "the numeric codes %%033, %%123, %%036 are written as the "
                                     "characters they name ..."},
     {kEveryFormat, 'B', "TEXT", 1, "... 'A!B{C$D'"}}};

const Case kMtext = {
    "TextMtextCodes", "R2000",
    "msp.add_mtext(r'{\\fArial|b1;BOLD} \\LUNDER\\l \\C1;RED \\H2x;BIG\\PSECOND LINE\\P%%c10',\n"
    "              dxfattribs={'insert': (0, 20), 'char_height': 1.0})\n",
    {}, {},
    {{kEveryFormat, 'O', "MTEXT", 1, "an MTEXT comes back as a TEXT per line and run, its "
                                      "formatting dropped but underline and overline ..."},
     {kEveryFormat, 'B', "TEXT", 5, "... BOLD, UNDER, ' RED BIG', SECOND LINE, %%C10 ..."},
     {kEveryFormat, 'B', "LINE", 1, "... and the underline drawn as a LINE"}}};

// Texts turned half a turn, given as 180, -180 and 540 degrees, near the
// origin and far from it: the store keeps each angle in -180..180, which a
// neutral file's seven digits of pi do not hold; the first trip settles
// it, and the second files it again bit for bit.
const Case kHalfTurn = {
    "TextHalfTurn", "R12",
    "for i, a in enumerate((180, -180, 540)):\n"
    "    for x, y in ((0, 0), (3000.25, -2200.5)):\n"
    "        msp.add_text('T%d' % i, dxfattribs={'height': 1.0, 'rotation': a}).set_placement((x + 10 * i, y))\n",
    {}, {}, {}};

class ZvdwgTrip5Text : public ::testing::TestWithParam<trip5::Row> {};

TEST_P(ZvdwgTrip5Text, TextsComeBackAsTheyWereWritten) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const trip5::Row &row = GetParam();
  trip5::Outcome o = trip5::Run(row.c, row.f);
  if (HasFailure()) return;
  if (std::string(row.c.name) == kBackslashes.name) {
    // Filed as Kavro text: a backslash and the special characters escaped,
    // the numeric codes' characters as typed ones.
    const std::vector<std::string> filed = {"C:\\\\TEMP\\\\A", "50\\\\% done",
                                            "\\\\U+0414\\\\U+0430", "A\\!B\\{C\\$D", "TAG"};
    std::vector<std::string> first = filed;
    first.push_back(" ");
    EXPECT_EQ(Texts(o.m0), Sorted(first));
    // The blank TEXT is never written to a drawing file; a neutral file
    // carries it every time.
    EXPECT_EQ(Texts(o.m1), Sorted(row.f == trip5::Format::Ndf ? first : filed));
  } else if (std::string(row.c.name) == kMtext.name) {
    // A line of the MTEXT, a text element with its underline codes, comes
    // back from a drawing file as a text per run; a neutral file carries
    // it whole.
    const std::vector<std::string> lines = {"BOLD \x04UNDER\x05 RED BIG", "SECOND LINE", "\xED" "10"};
    EXPECT_EQ(Texts(o.m0), Sorted(lines));
    EXPECT_EQ(Texts(o.m1), row.f == trip5::Format::Ndf
                               ? Sorted(lines)
                               : Sorted({"BOLD", "UNDER", " RED BIG", "SECOND LINE", "\xED" "10"}));
    trip5::ExpectOnce(o.runs.front(), "3 MTEXT formatting codes a Kavro text cannot carry");
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Text,
                         ::testing::ValuesIn(trip5::Table({kBackslashes, kMtext, kHalfTurn})),
                         trip5::TableName);

}  // namespace

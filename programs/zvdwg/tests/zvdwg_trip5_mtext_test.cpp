// Texts that must come back where and as they were, through the five
// formats, twice (zvdwg_trip5.h): percent signs typed before a code letter
// ("%%%" is a percent sign, "%%037" too), which stay percent signs and do
// not become the code; and MTEXTs of every attachment point, turned ones
// and ones of other line spacing factors, whose lines come back where
// ezdxf's MTEXT explode lays them out.
// Each comes back as ezdxf draws the original, and a second trip files
// what the first did.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

using trip5::Case;
using trip5::Texts;

// A percent sign before what would make a "%%" code with it: drawn as
// typed, filed as the characters drawn, written so that it reads back so.
const Case kPercent = {
    "PercentSigns", "R12",
    "msp.add_text('L%%%%P', dxfattribs={'height': 1.0}).set_placement((0, 0))\n"
    "msp.add_text('%%%%%%c', dxfattribs={'height': 1.0}).set_placement((0, 2))\n"
    "msp.add_text('%%037%%037u', dxfattribs={'height': 1.0}).set_placement((0, 4))\n"
    "msp.add_text('50%%% done', dxfattribs={'height': 1.0}).set_placement((0, 6))\n",
    {}, {}, {}, false, "drawn-text"};

// "ABC\PDEF" 2.5 high at each attachment point, 60 apart in x and 40 in
// y; one turned 30 degrees by its rotation alone, one whose direction
// (90 degrees) overrides its rotation.
const Case kAttachments = {
    "MtextAttachments", "R2000",
    "for a in range(1, 10):\n"
    "    x, y = 10 + 60 * ((a - 1) % 3), 10 - 40 * ((a - 1) // 3)\n"
    "    msp.add_mtext(r'ABC\\PDEF', dxfattribs={'insert': (x, y), 'char_height': 2.5,\n"
    "                                           'attachment_point': a})\n"
    "msp.add_mtext(r'ABC\\PDEF', dxfattribs={'insert': (10, -140), 'char_height': 2.5,\n"
    "                                       'attachment_point': 1, 'rotation': 30})\n"
    "m = msp.add_mtext(r'ABC\\PDEF', dxfattribs={'insert': (70, -140), 'char_height': 2.5,\n"
    "                                           'attachment_point': 5, 'rotation': 30})\n"
    "m.dxf.text_direction = (0, 1, 0)\n",
    {}, {}, {}, false, "mtext-lines"};

// Line spacing factors: two lines 1 high at factor 2 and 1.5 high at 1.5,
// three lines 1 high at factor 1 and 1.5 high at 0.8.  The lines stand
// 5/3 of the height times the factor apart, as ezdxf lays them out with
// its pitch of 1.667: the judge's 1e-3 holds that rounding over one pitch
// of the large factors and two of the small ones (the input's own tests
// hold three lines of every factor to 5/3).
const Case kLineSpacing = {
    "MtextLineSpacing", "R2000",
    "for i, (h, f, t) in enumerate([(1.0, 2.0, r'ABC\\PDEF'), (1.0, 1.0, r'ABC\\PDEF\\PGHI'),\n"
    "                               (1.5, 1.5, r'ABC\\PDEF'), (1.5, 0.8, r'ABC\\PDEF\\PGHI')]):\n"
    "    msp.add_mtext(t, dxfattribs={'insert': (10 + 30 * i, 10), 'char_height': h,\n"
    "                  'attachment_point': 1, 'line_spacing_factor': f})\n",
    {}, {}, {}, false, "mtext-lines"};

class ZvdwgTrip5Mtext : public ::testing::TestWithParam<trip5::Row> {};

TEST_P(ZvdwgTrip5Mtext, TextsComeBackWhereAndAsTheyWere) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const trip5::Row &row = GetParam();
  trip5::Outcome o = trip5::Run(row.c, row.f);
  if (HasFailure()) return;
  std::vector<std::string> filed;
  if (std::string(row.c.name) == kPercent.name) {
    filed = {"%%c", "%%u", "50% done", "L%%P"};
  } else if (std::string(row.c.name) == kLineSpacing.name) {
    filed = {"ABC", "DEF", "ABC", "DEF", "GHI", "ABC", "DEF", "ABC", "DEF", "GHI"};
  } else {
    for (int i = 0; i < 11; i++) {
      filed.push_back("ABC");
      filed.push_back("DEF");
    }
  }
  std::sort(filed.begin(), filed.end());
  EXPECT_EQ(Texts(o.m0), filed);
  EXPECT_EQ(Texts(o.m1), filed);
  EXPECT_EQ(Texts(o.m2), filed);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Mtext,
                         ::testing::ValuesIn(trip5::Table({kPercent, kAttachments, kLineSpacing})),
                         trip5::TableName);

}  // namespace

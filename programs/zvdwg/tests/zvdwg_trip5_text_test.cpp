// Texts through the five formats, twice (zvdwg_trip5.h): a text's own
// backslashes, "\U+XXXX" of a character the drawing's code page has not,
// numeric "%%nnn" codes of Kavro's special characters, a TEXT of one blank
// and a small text whose placement rounds, in an R12 drawing; an MTEXT with
// inline formatting codes in an R2000 drawing; an INSERT's ATTRIBs of every
// alignment beside TEXTs of the same.  Each comes back drawing what the
// original drew (the stated changes aside), its texts filed as the
// characters they were, and a second trip files what the first did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

// An INSERT's ATTRIBs of each of the 15 alignments (groups 72 and 74),
// each beside a TEXT of the same alignment (72 and 73) and place: each
// attribute's text is filed as its TEXT twin is (at the same point, with
// the same sizes, turn and codes), on the way in and on the way back.  The
// output direction writes the attribute's text as a TEXT left-aligned where
// its layout starts it (the attribute itself a hidden ATTRIB on the
// insert), which the judge finds where the original's group 10 is only for
// those placed by their first point.  Before, an ATTRIB aligned at the
// bottom, middle or top was filed on the baseline rules by its 72 alone.
const Case kAttributeAlignments = {
    "AttributeAlignments", "R12",
    "from ezdxf.enums import TextEntityAlignment as A\n"
    "b = doc.blocks.new(name='B')\n"
    "b.add_point((0, 0))\n"
    "b.add_attdef('TAG', (0, 0), dxfattribs={'height': 1})\n"
    "ins = msp.add_blockref('B', (0, 0))\n"
    "for k, al in enumerate(A):\n"
    "    at, to, d = (0, 3 * k), (4, 3 * k), {'height': 1, 'rotation': 30}\n"
    "    msp.add_text('T%02d' % k, dxfattribs=d).set_placement(at, to, align=al)\n"
    "    ins.add_attrib('TAG', 'A%02d' % k, at, dxfattribs=d).set_placement(at, to, align=al)\n",
    {}, {},
    {{kEveryFormat, 'O', "TEXT", 24, "a text aligned but by its first point is drawn away from its "
                                      "group 10 point ..."},
     {kEveryFormat, 'B', "TEXT", 24, "... and comes back left-aligned where its layout starts it"}},
    false, "",
    [](const trip5::Trip &, trip5::Format, const trip5::Outcome &o) {
      for (const kvm::Filed *f : {&o.m0, &o.m1}) {
        SCOPED_TRACE(f == &o.m0 ? "read in" : "read back");
        std::map<std::string, const kvm::Element *> texts;
        for (const kvm::Element &e : f->m.elements)
          if (e.itype == 1400) texts[e.Text(e.Word(5) + 4, e.Word(e.Word(5) + 3))] = &e;
        ASSERT_EQ(texts.size(), 30u);
        for (int k = 0; k < 15; k++) {
          char a[8], t[8];
          snprintf(a, sizeof a, "A%02d", k);
          snprintf(t, sizeof t, "T%02d", k);
          SCOPED_TRACE(std::string(a) + " against " + t);
          ASSERT_TRUE(texts.count(a) && texts.count(t)) << "not filed";
          const kvm::Element &x = *texts[a], &y = *texts[t];
          /* The point, and the sizes, turn and codes after the text. */
          EXPECT_EQ(x.Real(10), y.Real(10));
          EXPECT_EQ(x.Real(11), y.Real(11));
          ASSERT_EQ(x.Word(6), y.Word(6));
          for (long i = x.Word(6); i < x.Word(6) + 14; i++) EXPECT_EQ(x.Word(i), y.Word(i)) << "word " << i;
        }
      }
    }};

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
                         ::testing::ValuesIn(trip5::Table({kBackslashes, kMtext, kHalfTurn, kAttributeAlignments})),
                         trip5::TableName);

}  // namespace

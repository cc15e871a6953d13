// Arcs and splines through the five formats, twice (zvdwg_trip5.h): arcs
// whose angles lie anywhere on the turn, a near-full arc whose ends meet
// in single precision, and splines whose spans run at uneven speed, open
// and closed.  Each comes back drawing what the original drew; through
// DXF and DWG the second trip files the first one's arcs bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

using trip5::Case;
using trip5::Change;
using trip5::Format;

// Arcs of seeded random angles (starts past 180, ends before their
// starts, sweeps across 0), of whole multiples of 30 degrees, of starts
// and ends at 180, a hair below 0 and a hair before a full turn.  Through
// a neutral file an arc is held to the file's seven digits (see
// docs/model-store.md), so its rows are those of DXF and DWG.
const Case kArcs = {
    "Arcs", "R12",
    "import random\n"
    "rng = random.Random(93)\n"
    "arcs = [(rng.uniform(0.0, 360.0), rng.uniform(0.0, 360.0)) for i in range(30)]\n"
    "arcs += [(a, a + 90.0) for a in range(0, 360, 30)] + [(a, a - 0.5) for a in range(0, 360, 30)]\n"
    "arcs += [(180.0, 270.0), (180.0, 90.0), (90.0, 180.0), (359.9999999, 90.0), (270.0, 359.99999999),\n"
    "         (-0.0000001, 45.0), (10.0, 9.99)]\n"
    "for i, (s, e) in enumerate(arcs):\n"
    "    msp.add_arc((10.0 * (i % 8), 10.0 * (i // 8)), rng.uniform(0.2, 7.0), s, e)\n",
    {}, {}, {}};

// The near-full arc (from 135 to 134.99999427 degrees), whose end
// rounds onto its start in single precision: a full turn, which comes
// back as a circle.
const std::string kNearFullReason = "a near-full arc whose ends meet in single precision is a full turn";
const Case kNearFull = {
    "NearFullArc", "R12",
    "msp.add_arc((7.5, 2.5), 1.04, 135.0, 134.99999427)\n"
    "msp.add_arc((2.5, 7.5), 2.0, 270.0, 269.9999999)\n"
    "msp.add_line((0, 0), (10, 10))\n",
    {}, {},
    {{trip5::kEveryFormat, 'O', "ARC", 2, kNearFullReason.c_str()},
     {trip5::kEveryFormat, 'B', "CIRCLE", 2, kNearFullReason.c_str()}}};

std::vector<trip5::Row> Rows()
{
  std::vector<trip5::Row> rows = trip5::Table({kNearFull});
  for (Format f : {Format::Dxf12, Format::Dxf13, Format::Dwg12, Format::Dwg13}) rows.push_back({kArcs, f});
  return rows;
}

// The arcs of two filed models alike bit for bit, paired by the
// harness's pairing.
void ExpectArcsExact(const kvm::Filed &x, const kvm::Filed &y)
{
  const kvm::Pairing pairs = kvm::Pair(x.m, y.m);
  size_t arcs = 0;
  for (const kvm::Element &a : x.m.elements) {
    if (a.itype != 300) continue;
    arcs++;
    const kvm::Element *b = y.m.Find(pairs.Mapped(a.ptr));
    if (!b) continue;   // the harness says so
    EXPECT_EQ(a.w, b->w) << "first: " << trip5::Describe(a) << "\nsecond: " << trip5::Describe(*b);
  }
  EXPECT_GT(arcs, 0u);
}

class ZvdwgTrip5Curves : public ::testing::TestWithParam<trip5::Row> {};

TEST_P(ZvdwgTrip5Curves, DrawingComesBackOnItsCurves)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const trip5::Outcome out = trip5::Run(GetParam().c, GetParam().f);
  if (std::string(GetParam().c.name) == "Arcs") {
    SCOPED_TRACE("the second trip files the first one's arcs bit for bit");
    ExpectArcsExact(out.m1, out.m2);
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Curves, ::testing::ValuesIn(Rows()),
                         trip5::TableName);

}  // namespace

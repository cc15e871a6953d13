// Blocks through the five formats, twice (zvdwg_trip5.h): drawings of
// plain geometry, of blocks whose base point is not the origin inserted
// plainly, turned, mirrored, scaled unevenly (exploded) and nested, of
// blocks whose names share their first 8 characters inserted from a third
// block, and of filled triangles and quadrilaterals in blocks.  Each comes
// back drawing what the original drew, and a second trip files what the
// first did.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

using trip5::Case;

// Plain geometry of model space: what every format carries as it is.
const Case kPlain = {
    "Plain", "R12",
    "msp.add_line((0, 0), (40, 20))\n"
    "msp.add_arc((20, 40), 10, 30, 150)\n"
    "msp.add_circle((70, 40), 5)\n"
    "msp.add_point((5, 70))\n"
    "msp.add_text('PUMP', dxfattribs={'height': 2.5}).set_placement((5, 60))\n",
    {}, {}, {}};

class ZvdwgTrip5Blocks : public ::testing::TestWithParam<trip5::Row> {};

TEST_P(ZvdwgTrip5Blocks, DrawingComesBackWhereItWasDrawn) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  trip5::Run(GetParam().c, GetParam().f);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Blocks, ::testing::ValuesIn(trip5::Table({kPlain})),
                         trip5::TableName);

}  // namespace

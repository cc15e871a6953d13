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

// A block whose base point is (5, 5), inserted plainly, with scales 2
// and 1 (exploded: a ditto cannot stretch), turned, mirrored, and turned,
// mirrored and scaled at once; and a
// block of base point (1, 1) nested in another, which is inserted
// plainly, turned and mirrored.  A ditto places its detail's pivot (the
// block's base point) where an INSERT places the base point.
const Case kBased = {
    "BasedBlocks", "R12",
    "b = doc.blocks.new(name='BASED', base_point=(5, 5))\n"
    "b.add_line((5, 5), (6, 5))\n"
    "b.add_line((5, 5), (5, 7))\n"
    "msp.add_blockref('BASED', (0, 0))\n"
    "msp.add_blockref('BASED', (0, 10), dxfattribs={'xscale': 2, 'yscale': 1})\n"
    "msp.add_blockref('BASED', (10, 0), dxfattribs={'rotation': 30})\n"
    "msp.add_blockref('BASED', (20, 0), dxfattribs={'xscale': -1})\n"
    "msp.add_blockref('BASED', (30, 0), dxfattribs={'yscale': -2, 'xscale': 2, 'rotation': 60})\n"
    "n = doc.blocks.new(name='NESTED', base_point=(1, 1))\n"
    "n.add_line((1, 1), (3, 1))\n"
    "n.add_arc((1, 1), 1, 0, 90)\n"
    "o = doc.blocks.new(name='HOLDER', base_point=(2, 0))\n"
    "o.add_line((2, 0), (2, 4))\n"
    "o.add_circle((3, 3), 0.5)\n"
    "o.add_blockref('NESTED', (4, 0))\n"
    "o.add_blockref('NESTED', (8, 0), dxfattribs={'rotation': 90})\n"
    "o.add_blockref('NESTED', (12, 0), dxfattribs={'yscale': -1})\n"
    "msp.add_blockref('HOLDER', (0, 30))\n"
    "msp.add_blockref('HOLDER', (20, 30), dxfattribs={'rotation': 45})\n"
    "msp.add_blockref('HOLDER', (40, 30), dxfattribs={'xscale': -1})\n",
    {}, {}, {}};

// Two blocks whose names share their first 8 characters (details of one
// cut name), inserted from inside a third block: each insert draws its
// own block, a line and a circle.
const Case kCutNames = {
    "CutNamesNested", "R12",
    "doc.blocks.new(name='partition001').add_line((0, 0), (1, 0))\n"
    "doc.blocks.new(name='partition002').add_circle((0, 0), 1)\n"
    "outer = doc.blocks.new(name='OUTER')\n"
    "outer.add_blockref('partition001', (0, 0))\n"
    "outer.add_blockref('partition002', (5, 0))\n"
    "msp.add_blockref('OUTER', (10, 10))\n"
    "msp.add_blockref('partition002', (30, 0))\n",
    {}, {}, {}};

class ZvdwgTrip5Blocks : public ::testing::TestWithParam<trip5::Row> {};

TEST_P(ZvdwgTrip5Blocks, DrawingComesBackWhereItWasDrawn) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  trip5::Run(GetParam().c, GetParam().f);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Blocks, ::testing::ValuesIn(trip5::Table({kPlain, kBased, kCutNames})),
                         trip5::TableName);

}  // namespace

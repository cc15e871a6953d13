// One entity as DXF groups, by version code: the z rules of points, the
// elevation of the early forms, justification, attribute options, angles
// in degrees (a SHAPE's oblique angle too), handles and paper space.
#include <cmath>

#include "dwgy.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Writes one entity at a time through dwg_DxfWriteEntity and compares the resulting text groups
// with literal lists. A test fills the fixture's h and d, and Groups_ writes them to an ASCII
// output of the given version code and returns what follows the first two groups. The main test is
// a table whose cases set h and d through a function, and the loop puts both back to a known state
// before each case. The other tests cover the handle switch and the kinds that must leave the
// output empty.
class DxfEntity : public DxfEntityOut {
 protected:
  // The groups of the entity after its common ones (0 and 8).
  Pairs Groups_(int16_t v, uint8_t handling = 0) {
    // The handling flag belongs to the output, which is reached through the slot, so it is set
    // inside the callback just before the entity is written.
    Pairs g = Groups(Written(v, 1, [&](dwg_Slot s) {
      dwg_Output(s)->handling = handling;
      return dwg_DxfWriteEntity(s, &h, &d);
    }));
    EXPECT_GE(g.size(), 2u);
    // EXPECT_GE reports a short list but lets the function go on, so the size is tested again:
    // erasing two groups from a shorter list would run past its end.
    if (g.size() >= 2) g.erase(g.begin(), g.begin() + 2);
    return g;
  }
};

void Set3(double *p, double x, double y, double z) {
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

TEST_F(DxfEntity, GroupsByKindAndVersion) {
  struct Case {
    const char *name;
    int16_t version;
    std::function<void(dwg_EntityHeader &, dwg_EntityData &)> make;
    Pairs groups;
  };
  // An ATTRIB aligned vertically, written at codes 3 and 4.
  auto attrib = [](dwg_EntityHeader &h, dwg_EntityData &d) {
    h.kind = DWG_ATTRIB;
    d.attrib.options.height = 1;
    // With a width factor of 1 the expected groups hold no 41.
    d.attrib.options.width_factor = 1;
    // A vertical alignment alone brings in the alignment point 11/21 at both codes; only the 74
    // depends on the version.
    d.attrib.options.valign = 1;
    strcpy(d.attrib.tag, "T");
    strcpy(d.attrib.value, "v");
  };
  const Case cases[] = {
      {"a LINE rising to z 5 writes both z", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_LINE;
         // The start keeps z 0, yet 30 is expected beside 31: one z other than zero is enough for
         // both ends to write theirs.
         Set3(d.line.end, 1, 1, 5);
       },
       {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "1.0"}, {31, "5.0"}}},
      {"a flat LINE writes no z", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_LINE;
         Set3(d.line.end, 1, 1, 0);
       },
       {{10, "0.0"}, {20, "0.0"}, {11, "1.0"}, {21, "1.0"}}},
      {"the early form gives z as the elevation", 2,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_LINE;
         Set3(d.line.start, 0, 0, 2);
         // Both ends share z 2, which goes once into group 38 ahead of the points; neither 30 nor
         // 31 follows.
         Set3(d.line.end, 1, 1, 2);
       },
       {{38, "2.0"}, {10, "0.0"}, {20, "0.0"}, {11, "1.0"}, {21, "1.0"}}},
      {"a POINT at code 2 has no 50", 2,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_POINT;
         // The angle is not zero, so a missing 50 can only come from the version code.
         d.point.x_angle = 1;
       },
       {{10, "0.0"}, {20, "0.0"}}},
      {"a POINT at code 4 has its 50 in degrees", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_POINT;
         d.point.x_angle = M_PI;
       },
       {{10, "0.0"}, {20, "0.0"}, {50, "180.0"}}},
      {"TEXT aligned vertically only", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_TEXT;
         d.text.options.height = 2.5;
         d.text.options.width_factor = 1;
         d.text.options.valign = 2;
         // Only x is set, but the point is written as a pair, 11 with 3.0 and 21 with 0.0. The
         // horizontal alignment stays 0 and gives no 72.
         d.text.options.align_x = 3;
         strcpy(d.text.text, "A^B");
       },
       {{10, "0.0"}, {20, "0.0"}, {40, "2.5"}, {1, "A^ B"}, {11, "3.0"}, {21, "0.0"}, {73, "     2"}}},
      {"TEXT at code 3 writes no 73", 3,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_TEXT;
         d.text.options.height = 1;
         d.text.options.width_factor = 1;
         d.text.options.valign = 2;
       },
       {{10, "0.0"}, {20, "0.0"}, {40, "1.0"}, {1, ""}, {11, "0.0"}, {21, "0.0"}}},
      {"ATTRIB at code 3 writes no 74", 3,
       attrib,
       {{10, "0.0"}, {20, "0.0"}, {40, "1.0"}, {1, "v"}, {2, "T"}, {70, "     0"}, {11, "0.0"}, {21, "0.0"}}},
      {"ATTRIB at code 4 writes 74 in its options", 4,
       attrib,
       {{10, "0.0"}, {20, "0.0"}, {40, "1.0"}, {1, "v"}, {2, "T"}, {70, "     0"}, {11, "0.0"}, {21, "0.0"},
        {74, "     1"}}},
      {"SHAPE's oblique angle in degrees", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_SHAPE;
         d.shape.size = 1;
         d.shape.x_scale = 1;
         d.shape.oblique = M_PI / 12;
       },
       {{10, "0.0"}, {20, "0.0"}, {40, "1.0"}, {2, "BOX"}, {51, "15.0"}}},
      {"ARC with its extrusion behind 51", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_ARC;
         h.flags = DWG_ENT_EXTRUSION;
         Set3(h.extrusion, 0, 0, -1);
         d.arc.radius = 2;
         // The start angle is left at 0 and still appears as 50 "0.0", whereas an INSERT with
         // rotation 0 writes no 50.
         d.arc.end = M_PI / 2;
       },
       {{10, "0.0"}, {20, "0.0"}, {40, "2.0"}, {50, "0.0"}, {51, "90.0"}, {210, "0.0"}, {220, "0.0"},
        {230, "-1.0"}}},
      {"INSERT of one row and column", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_INSERT;
         d.insert.x_scale = d.insert.y_scale = d.insert.z_scale = 1;
         // Unit scales and single counts are left out, so only the name, the point and the
         // rotation remain.
         d.insert.rows = d.insert.columns = 1;
         d.insert.rotation = M_PI / 2;
       },
       {{2, "DOOR"}, {10, "0.0"}, {20, "0.0"}, {50, "90.0"}}},
      {"INSERT of two rows", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_INSERT;
         d.insert.attribs_follow = 1;
         d.insert.x_scale = d.insert.y_scale = d.insert.z_scale = 1;
         d.insert.rows = 2;
         // One column writes no 70 and no 44, while two rows give 71 and their spacing in 45.
         d.insert.columns = 1;
         d.insert.row_spacing = 4;
       },
       {{66, "     1"}, {2, "DOOR"}, {10, "0.0"}, {20, "0.0"}, {71, "     2"}, {45, "4.0"}}},
      {"a face record of a mesh", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_VERTEX;
         d.vertex.flags = 128;
         d.vertex.face_count = 3;
         d.vertex.faces[0] = 1;
         d.vertex.faces[1] = -2;
         d.vertex.faces[2] = 3;
       },
       {{10, "0.0"}, {20, "0.0"}, {70, "   128"}, {71, "     1"}, {72, "    -2"}, {73, "     3"}}},
      {"3DFACE with an invisible edge", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_3DFACE;
         // Only the low bits reach group 70: 0x105 loses its 0x100 and is written as 5. The
         // corners are all at z 0 and still write 30 to 33, unlike a flat LINE.
         d.face.invisible = 0x105;
       },
       {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "0.0"}, {21, "0.0"}, {31, "0.0"}, {12, "0.0"},
        {22, "0.0"}, {32, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {70, "     5"}}},
      {"line type, colour, thickness, paper space", 4,
       [](dwg_EntityHeader &h, dwg_EntityData &) {
         h.kind = DWG_CIRCLE;
         h.colour = 1;
         h.thickness = 0.5;
         h.flags = DWG_ENT_PAPER_SPACE;
         strcpy(dwg_Refs()->ltype_name, "DASHED");
       },
       {{6, "DASHED"}, {62, "     1"}, {39, "0.5"}, {67, "     1"}, {10, "0.0"}, {20, "0.0"}, {40, "0.0"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    h = {};
    // A zeroed header would hold colour 0, so 256 is set, which writes no 62.
    h.colour = 256;
    d = {};
    // The line type name lies outside h and d, so clearing those two does not undo what a case
    // copied there.
    strcpy(dwg_Refs()->ltype_name, "BYLAYER");
    c.make(h, d);
    EXPECT_EQ(Groups_(c.version), c.groups);
  }
}

TEST_F(DxfEntity, HandlesWhenTheHeaderTurnsThemOn) {
  h.kind = DWG_POINT;
  h.handle = dwg_HandleMake(0x2C);
  EXPECT_EQ(Groups_(4, 1), (Pairs{{5, "2C"}, {10, "0.0"}, {20, "0.0"}}));
  EXPECT_EQ(Groups_(4, 0), (Pairs{{10, "0.0"}, {20, "0.0"}}));
  // The switch alone is not enough: at code 2 the handle is left out even with handling on.
  EXPECT_EQ(Groups_(2, 1), (Pairs{{10, "0.0"}, {20, "0.0"}}));
}

TEST_F(DxfEntity, KindsTheVersionCannotHoldWriteNothing) {
  const struct {
    dwg_EntityKind kind;
    int16_t version;
  } cases[] = {{DWG_3DFACE, 0}, {DWG_VIEWPORT, 3}, {DWG_MTEXT, 4}, {DWG_ELLIPSE, 4}, {600, 4}, {18, 4}};
  for (const auto &c : cases) {
    h.kind = c.kind;
    std::string path = scratch.Path("k.dxf");
    // Opens its own output instead of using Groups_, because the return value and the file
    // position are what count here.
    dwg_Slot out = dwg_OpenOutput(path.c_str(), c.version, 1);
    ASSERT_NE(out, 0);
    EXPECT_EQ(dwg_DxfWriteEntity(out, &h, &d), 0) << c.kind;
    // ftell also counts bytes still in the stream's buffer, so 0 means that not even the common
    // groups were started.
    EXPECT_EQ(ftell(dwg_Context(out)->output), 0) << c.kind;
    dwg_CloseOutput(out, 0);
  }
}

}  // namespace

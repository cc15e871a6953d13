// One entity as release-13 DXF groups (version code 5): subclass markers
// and where they split an entity's groups, the kinds only release 13
// holds, text in pieces, mirrored modeler lines, class entities.
#include "dwgr13.h"
#include "dwgy.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Fixture for writing one entity at version code 5 and reading the result back as pairs of code
// and text, so a test checks values and order together. Numbers are compared as text, padding
// included: a 16-bit 2 reads "     2".
class DxfEntity13 : public DxfEntityOut {
 protected:
  void SetUp() override {
    DxfEntityOut::SetUp();
    // Set after the base SetUp; the expected groups rely on both values, the handle as "2A" in
    // group 5 and the name as "STANDARD" in group 3.
    h.handle = dwg_HandleMake(0x2A);
    strcpy(dwg_Refs()->dimstyle_name, "STANDARD");
  }
  void TearDown() override {
    // Tests hang streams on the entity data, so these are released before the base fixture is
    // taken down.
    dwg_FreeEntityStreams(&h, &d);
    DxfEntityOut::TearDown();
  }
  // Every group of the entity.
  Pairs All(uint8_t kind = 1) {
    std::string bytes = Written(5, kind, [&](dwg_Slot s) { return dwg_DxfWriteEntity(s, &h, &d); });
    return Groups(bytes);
  }
  // The groups after the common ones (0, 5, 100, 8).
  Pairs Own() {
    Pairs g = All();
    // EXPECT_GE does not stop the function, so the size is tested again before the erase. Dropping
    // exactly four groups is right only for an entity without paper space, colour or invisibility,
    // which add common groups of their own.
    EXPECT_GE(g.size(), 4u);
    if (g.size() >= 4) g.erase(g.begin(), g.begin() + 4);
    return g;
  }
};

TEST_F(DxfEntity13, MarkersSplitTheGroupsOfEachKind) {
  struct Case {
    const char *name;
    std::function<void(dwg_EntityHeader &, dwg_EntityData &)> make;
    Pairs groups;
  };
  // Each case fills in a freshly reset entity and lists all its groups after the common ones, so a
  // group that should be left out is checked as well.
  const Case cases[] = {
      {"one INSERT: a block reference without 70 or 71",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_INSERT;
         d.insert.x_scale = d.insert.y_scale = d.insert.z_scale = 1;
         d.insert.rows = d.insert.columns = 1;
       },
       {{100, "AcDbBlockReference"}, {2, "DOOR"}, {10, "0.0"}, {20, "0.0"}}},
      {"two rows: a multiple insert, z scale before the rotation",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         // A second row is enough to change the marker. Scales of 1 and the single column leave no
         // group, while z scale 2 gives 43, a rotation of pi/2 gives 90 degrees, and the rows and
         // their spacing give 71 and 45.
         h.kind = DWG_INSERT;
         d.insert.x_scale = d.insert.y_scale = 1;
         d.insert.z_scale = 2;
         d.insert.rotation = M_PI / 2;
         d.insert.rows = 2;
         d.insert.columns = 1;
         d.insert.row_spacing = 3;
       },
       {{100, "AcDbMInsertBlock"}, {2, "DOOR"}, {10, "0.0"}, {20, "0.0"}, {43, "2.0"}, {50, "90.0"},
        {71, "     2"}, {45, "3.0"}}},
      {"a TEXT aligned vertically: 73 behind its second marker",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_TEXT;
         d.text.options.height = 1;
         d.text.options.width_factor = 1;
         d.text.options.valign = 2;
         d.text.options.align_x = 4;
         strcpy(d.text.text, "t");
       },
       {{100, "AcDbText"}, {10, "0.0"}, {20, "0.0"}, {40, "1.0"}, {1, "t"}, {11, "4.0"}, {21, "0.0"},
        {100, "AcDbText"}, {73, "     2"}}},
      {"an ATTRIB: tag, flags, field length and 74 in the attribute's part",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         // The same valign that a TEXT writes as 73 goes to 74 here, since 73 holds the field
         // length of 5.
         h.kind = DWG_ATTRIB;
         d.attrib.options.height = 1;
         d.attrib.options.width_factor = 1;
         d.attrib.options.valign = 1;
         d.attrib.field_length = 5;
         strcpy(d.attrib.tag, "T");
         strcpy(d.attrib.value, "v");
       },
       {{100, "AcDbText"}, {10, "0.0"}, {20, "0.0"}, {40, "1.0"}, {1, "v"}, {11, "0.0"}, {21, "0.0"},
        {100, "AcDbAttribute"}, {2, "T"}, {70, "     0"}, {73, "     5"}, {74, "     1"}}},
      {"an ARC's extrusion between the circle and the arc markers",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         // The extrusion belongs to the circle's part, so 210 to 230 must come before the AcDbArc
         // marker; the end angle of pi is written as 180.
         h.kind = DWG_ARC;
         h.flags = DWG_ENT_EXTRUSION;
         DwgoSet3(h.extrusion, 0, 0, -1);
         d.arc.radius = 2;
         d.arc.end = M_PI;
       },
       {{100, "AcDbCircle"}, {10, "0.0"}, {20, "0.0"}, {40, "2.0"}, {210, "0.0"}, {220, "0.0"}, {230, "-1.0"},
        {100, "AcDbArc"}, {50, "0.0"}, {51, "180.0"}}},
      {"a polygon mesh has its own marker",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_POLYLINE;
         d.polyline.flags = 16;
         d.polyline.m_count = d.polyline.n_count = 2;
       },
       {{100, "AcDbPolygonMesh"}, {66, "     1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "    16"},
        {71, "     2"}, {72, "     2"}}},
      {"and so has its vertex",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_VERTEX;
         d.vertex.flags = 64;
       },
       {{100, "AcDbVertex"}, {100, "AcDbPolygonMeshVertex"}, {10, "0.0"}, {20, "0.0"}, {70, "    64"}}},
      {"a face record: its marker only, then its indexes",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         // Two of the face's indexes are in use, so only 71 and 72 appear, and the minus sign of
         // -2 is kept.
         h.kind = DWG_VERTEX;
         d.vertex.flags = 128;
         d.vertex.face_count = 2;
         d.vertex.faces[0] = 1;
         d.vertex.faces[1] = -2;
       },
       {{100, "AcDbFaceRecord"}, {10, "0.0"}, {20, "0.0"}, {70, "   128"}, {71, "     1"}, {72, "    -2"}}},
      {"a rotated dimension closes with its marker",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_DIMENSION;
         DwgoSet3(d.dimension.point13, 1, 0, 0);
         DwgoSet3(d.dimension.point14, 2, 0, 0);
       },
       {{100, "AcDbDimension"}, {2, "DOOR"}, {10, "0.0"}, {20, "0.0"}, {11, "0.0"}, {21, "0.0"}, {31, "0.0"},
        {3, "STANDARD"}, {100, "AcDbAlignedDimension"}, {13, "1.0"}, {23, "0.0"}, {14, "2.0"}, {24, "0.0"},
        {100, "AcDbRotatedDimension"}}},
      {"modeler lines mirrored, a space kept",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         // Each character c but the space becomes 159 - c: 'a' is 97 and gives 62, '>', while '~'
         // is 126 and gives 33, '!'. Each line feed ends one group 1.
         h.kind = DWG_REGION;
         d.modeler.data = DwgrStream("abc def\n~!\n");
       },
       {{100, "AcDbModelerGeometry"}, {70, "     1"}, {1, ">=< ;:9"}, {1, "!~"}}},
      {"a LEADER's count is the points its stream holds",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         // The count says 5 but the stream holds two points, so group 76 must say 2 and two sets
         // of 10, 20 and 30 follow.
         h.kind = DWG_LEADER;
         d.leader.vertex_count = 5;
         d.leader.data = DwgrStream(DwgrBytes().P(1, 2, 0).P(3, 4, 0).b);
         DwgoSet3(d.leader.horizontal, 1, 0, 0);
       },
       {{100, "AcDbLeader"}, {3, "STANDARD"}, {71, "     0"}, {72, "     0"}, {73, "     0"}, {40, "0.0"},
        {41, "0.0"}, {76, "     2"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {10, "3.0"}, {20, "4.0"},
        {30, "0.0"}, {77, "     0"}, {211, "1.0"}, {221, "0.0"}, {231, "0.0"}}},
      {"a TOLERANCE's line feed written as ^J",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         h.kind = DWG_TOLERANCE;
         strcpy(d.tolerance.text, "a\nb");
         DwgoSet3(d.tolerance.x_dir, 1, 0, 0);
       },
       {{100, "AcDbFcf"}, {3, "STANDARD"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {1, "a^Jb"}, {11, "1.0"},
        {21, "0.0"}, {31, "0.0"}}},
      {"a proxy entity: references of kinds 1-4 only",
       [](dwg_EntityHeader &h, dwg_EntityData &d) {
         // Of the three references the one of kind 0 is dropped; kind 4 comes out as group 360 and
         // kind 1 as 330, in stream order, with 94 closing the list.
         h.kind = 501;
         d.klass.class_number = 501;
         d.klass.data_bits = 8;
         d.klass.data = DwgrStream("\x7F");
         d.klass.ref_count = 3;
         d.klass.refs = DwgrStream(DwgrBytes().H(0x10, 0).H(0x11, 4).H(0x12, 1).b);
       },
       {{100, "AcDbProxyEntity"}, {90, "498"}, {91, "501"}, {92, "0"}, {93, "8"}, {310, "7F"}, {360, "11"},
        {330, "12"}, {94, "0"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The streams of the case before are freed first, while the entity still holds them. SetUp
    // runs once per test and not per case, so the handle is set again after Reset.
    dwg_FreeEntityStreams(&h, &d);
    Reset();
    h.handle = dwg_HandleMake(0x2A);
    c.make(h, d);
    EXPECT_EQ(Own(), c.groups);
  }
}

TEST_F(DxfEntity13, TheCommonGroupsCarryHandlePaperSpaceAndVisibility) {
  h.kind = DWG_POINT;
  h.flags = DWG_ENT_PAPER_SPACE | DWG_ENT_INVISIBLE;
  h.colour = 3;
  h.thickness = 0.5;
  // Compares with All, since these flags and the colour add common groups that Own would not
  // strip. Group 67 stands before the layer, 62 and 60 after it, and the thickness comes last,
  // after the point.
  EXPECT_EQ(All(), (Pairs{{0, "POINT"}, {5, "2A"}, {100, "AcDbEntity"}, {67, "     1"}, {8, "0"}, {62, "     3"},
                          {60, "     1"}, {100, "AcDbPoint"}, {10, "0.0"}, {20, "0.0"}, {39, "0.5"}}));
}

// A long text is split into groups 3 of 250 characters with the rest in a closing group 1: 600
// characters give 250, 250 and 100.
TEST_F(DxfEntity13, AnMtextIsWrittenInPiecesOfAtMost250Characters) {
  h.kind = DWG_MTEXT;
  DwgoSet3(d.mtext.x_dir, 1, 0, 0);
  const std::string text = DwgrLongText(600);
  struct Case {
    const char *name;
    std::string stream;
    const char *inline_text;
    std::vector<std::pair<int, size_t>> texts;  // code and length
  };
  const Case cases[] = {
      {"600 characters in the stream", text, "", {{3, 250}, {3, 250}, {1, 100}}},
      {"held inline, one group 1", "", "abc", {{1, 3}}},
      {"line feeds left out", "", "a\nb", {{1, 2}}},
      {"an empty stream writes no text", std::string(), nullptr, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    dwg_FreeEntityStreams(&h, &d);
    // There is no Reset between these cases, so the inline text of the last one is cleared by
    // hand; the kind and direction set above stay.
    memset(d.mtext.text, 0, sizeof d.mtext.text);
    if (c.inline_text) {
      if (!c.stream.empty()) d.mtext.data = DwgrStream(c.stream);
      strcpy(d.mtext.text, c.inline_text);
    } else {
      // Reached when inline_text is null: the entity then has a stream attached while its inline
      // text stays zeroed.
      d.mtext.data = DwgrStream("");
    }
    std::vector<std::pair<int, size_t>> texts;
    std::string joined;
    for (const auto &[code, value] : All())
      if (code == 1 || code == 3) {
        // Only groups 1 and 3 are gathered, by code and length; joining the values shows whether
        // characters were lost or doubled where two pieces meet.
        texts.emplace_back(code, value.size());
        joined += value;
      }
    EXPECT_EQ(texts, c.texts);
    // Only a text given as a stream has to come back unchanged; the inline case with a line feed
    // loses that character, so its length alone is checked.
    if (!c.stream.empty()) {
      EXPECT_EQ(joined, c.stream);
    }
  }
}

}  // namespace

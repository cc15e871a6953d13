// The DXF entity reader: common groups and defaults, the lists each kind
// carries in its streams with their declared counts, names, elevation,
// opaque entities, unknown names, the section's bounds and the end of the
// file inside an entity.
#include <cmath>

#include "dwgx.h"

namespace {

// Gives the entity reader small files written out in each test and checks the header, the data,
// the names in dwg_State and the stream bytes. Open puts a file in place, and each Read takes one
// entity into the shared h and d. Read first gives back the streams of the entity before, so their
// bytes must be checked before the next call. TearDown frees the last ones before the base class
// cleans up.
class DxfEntity : public DxfIn {
 protected:
  dwg_EntityHeader h{};
  dwg_EntityData d{};
  uint8_t has_xdata = 0;
  void TearDown() override {
    dwg_FreeEntityStreams(&h, &d);
    DxfIn::TearDown();
  }
  int16_t Read() {
    dwg_FreeEntityStreams(&h, &d);
    return dwg_DxfReadEntity(slot, &h, &d, &has_xdata);
  }
  // Names that an entity refers to are held in the state, not in h or d, so they are those of the
  // latest entity read.
  const dwg_DxfNames &Names() { return dwg_State->names; }
};

TEST_F(DxfEntity, ALineAndItsDefaults) {
  Open("0\nLINE\n8\nWALLS\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, DWG_LINE);
  // The file gives no colour, scale or extrusion: 256 is by layer, and the default direction 0, 0,
  // 1 leaves the extrusion flag clear.
  EXPECT_EQ(h.colour, 256);
  EXPECT_EQ(h.ltscale, 1.0);
  EXPECT_EQ(h.extrusion[2], 1.0);
  EXPECT_EQ(h.flags & DWG_ENT_EXTRUSION, 0);
  EXPECT_STREQ(Names().layer, "WALLS");
  EXPECT_STREQ(Names().linetype, "BYLAYER");
  EXPECT_EQ(d.line.start[2], 3.0);
  EXPECT_EQ(d.line.end[1], 5.0);
  EXPECT_EQ(Read(), 0);  // the section's end
}

TEST_F(DxfEntity, CommonGroups) {
  // An extrusion equal to the default sets no flag, while z = -1 does. In the last row a later 67
  // of 0 takes the paper space flag back.
  const struct {
    const char *groups;
    int16_t colour;
    uint8_t flags;
  } cases[] = {
      {"62\n256\n", 256, 0},        // by layer stays by layer
      {"62\n0\n", 0, 0},            // by block
      {"62\n-5\n", -5, 0},          // a layer that is off
      {"210\n0\n220\n0\n230\n1\n", 256, 0},
      {"210\n0\n220\n0\n230\n-1\n", 256, DWG_ENT_EXTRUSION},
      {"67\n1\n60\n1\n", 256, DWG_ENT_PAPER_SPACE | DWG_ENT_INVISIBLE},
      {"67\n1\n67\n0\n", 256, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.groups);
    // The same groups follow each case, so a case that put the reader out of step would also fail
    // the handle, linetype, thickness and scale checks.
    Open(std::string("0\nPOINT\n") + c.groups + "5\nA1\n6\nDASHED\n39\n2\n48\n0.5\n0\nEOF\n");
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(h.colour, c.colour);
    EXPECT_EQ(h.flags, c.flags);
    EXPECT_EQ(dwg_HandleValue(&h.handle), 0xA1u);
    EXPECT_STREQ(Names().linetype, "DASHED");
    EXPECT_EQ(h.thickness, 2.0);
    EXPECT_EQ(h.ltscale, 0.5);
  }
}

TEST_F(DxfEntity, UnknownNamesAreSkippedInTheSameCall) {
  // The skipped HATCH has a layer called LINE: only a group 0 may start an entity, so that text
  // must not be taken for one.
  Open("0\nWIPEOUT\n8\n0\n10\n1\n0\nHATCH\n2\nX\n8\nLINE\n0\nCIRCLE\n40\n2.5\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, DWG_CIRCLE);
  EXPECT_EQ(d.circle.radius, 2.5);
  EXPECT_EQ(Read(), 0);
}

TEST_F(DxfEntity, TheSectionsBoundsAndTheFilesEnd) {
  Open("0\nPOINT\n10\n1\n0\nPOINT\n10\n2\n0\nENDSEC\n");
  // Bound at the second POINT: one entity, then 0 without reading.
  Ctx()->entities_end = 13;
  ASSERT_EQ(Read(), 1);
  // The first POINT takes 2 + 6 + 3 + 2 = 13 bytes. The group 0 that ended it was read and put
  // back, so the offset is that of the second POINT.
  EXPECT_EQ(Tell(), 13);
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Tell(), 13);
  // Rewound and unbound, both come.
  dwg_DxfRewindEntities(slot);
  Ctx()->entities_unbound = 1;
  ASSERT_EQ(Read(), 1);
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(d.point.location[0], 2.0);
  // A file that ends inside an entity: 0, 205, and no stream kept.
  Open("0\nSPLINE\n73\n1\n10\n1\n20\n2\n30\n3\n");
  // Cleared so that the code checked below can only come from this read.
  dwg__ClearError();
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
}

TEST_F(DxfEntity, SplineStreamInTheLoadLayout) {
  // Rational: each control point followed by its weight.
  Open("0\nSPLINE\n70\n4\n71\n3\n72\n2\n73\n2\n74\n1\n40\n0\n40\n1\n"
       "10\n1\n20\n2\n30\n3\n41\n0.5\n10\n4\n20\n5\n30\n6\n41\n2\n11\n7\n21\n8\n31\n9\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(d.spline.degree, 3);
  EXPECT_EQ(d.spline.knot_count, 2);
  EXPECT_EQ(d.spline.control_count, 2);
  EXPECT_EQ(d.spline.fit_count, 1);
  // Knots come first, then each control point with its weight, then the fit points.
  EXPECT_EQ(Bytes(d.spline.data), LeReal(0) + LeReal(1) + LePoint(1, 2, 3) + LeReal(0.5) +
                                      LePoint(4, 5, 6) + LeReal(2) + LePoint(7, 8, 9));
  EXPECT_TRUE(Notices().empty());
}

// Declared counts bound what is taken, while the codes come; the count
// becomes what was read.
TEST_F(DxfEntity, DeclaredCountsAgainstTheGroups) {
  // A million does not fit the 16-bit count, yet the result is the 2 knots that came. Knots ahead
  // of their count are dropped, since nothing is declared yet, and a missing weight is filled with
  // 1.
  const struct {
    const char *name;
    std::string text;
    uint16_t knots, controls;
    std::string bytes;
  } cases[] = {
      {"a million knots claimed", "72\n1000000\n40\n0\n40\n1\n", 2, 0, LeReal(0) + LeReal(1)},
      {"fewer knots claimed than come", "72\n1\n40\n0\n40\n1\n", 1, 0, LeReal(0)},
      {"knots before their count", "40\n0\n72\n1\n", 0, 0, ""},
      {"a weight missing", "70\n4\n73\n1\n10\n1\n20\n2\n30\n3\n", 0, 1, LePoint(1, 2, 3) + LeReal(1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A notice left from the case before would satisfy the check below.
    Notices().clear();
    Open("0\nSPLINE\n" + c.text + "0\nENDSEC\n");
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(d.spline.knot_count, c.knots);
    EXPECT_EQ(d.spline.control_count, c.controls);
    EXPECT_EQ(Bytes(d.spline.data), c.bytes);
    EXPECT_TRUE(Noticed(DWG_NOTICE_DXF_COUNT));
    // Reaching the section's end shows that surplus groups were passed over and the file stayed in
    // step.
    EXPECT_EQ(Read(), 0);
  }
}

TEST_F(DxfEntity, LeaderPointsAndMlineVertices) {
  Open("0\nLEADER\n3\nISO\n76\n3\n10\n1\n20\n1\n30\n0\n10\n2\n20\n2\n30\n0\n77\n5\n"
       "0\nMLINE\n2\nSTD\n72\n2\n73\n2\n10\n0\n20\n0\n30\n0\n"
       "11\n0\n21\n0\n31\n0\n12\n1\n22\n0\n32\n0\n13\n0\n23\n1\n33\n0\n"
       "74\n2\n41\n0\n41\n0.5\n75\n0\n74\n1\n41\n-0.5\n75\n1\n42\n0.25\n"
       "11\n5\n21\n0\n31\n0\n12\n1\n22\n0\n32\n0\n13\n0\n23\n1\n33\n0\n"
       "74\n1\n41\n0\n75\n0\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, DWG_LEADER);
  EXPECT_EQ(d.leader.vertex_count, 2);  // 3 claimed, 2 came
  EXPECT_EQ(d.leader.colour, 5);
  EXPECT_STREQ(Names().dimstyle, "ISO");
  EXPECT_EQ(Bytes(d.leader.data), LePoint(1, 1, 0) + LePoint(2, 2, 0));
  EXPECT_TRUE(Noticed(DWG_NOTICE_DXF_COUNT));
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, DWG_MLINE);
  EXPECT_STREQ(Names().mlinestyle, "STD");
  EXPECT_EQ(d.mline.vertex_count, 2);
  // The second vertex has one element: one element a vertex is kept.
  EXPECT_EQ(d.mline.element_count, 1);
  std::string dirs = LePoint(1, 0, 0) + LePoint(0, 1, 0);
  // An element is a 16-bit count and its 41 values, then a 16-bit count and its 42 values. The
  // first vertex's second element, with its 42 of 0.25, is left out. The lengths are given because
  // the literals hold zero bytes.
  std::string one = std::string("\x02\x00", 2) + LeReal(0) + LeReal(0.5) + std::string("\x00\x00", 2);
  std::string two = std::string("\x01\x00", 2) + LeReal(0) + std::string("\x00\x00", 2);
  EXPECT_EQ(Bytes(d.mline.data), LePoint(0, 0, 0) + dirs + one + LePoint(5, 0, 0) + dirs + two);
}

TEST_F(DxfEntity, TextsNamesAndModelerLines) {
  Open("0\nMTEXT\n7\nROMAN\n3\nfirst ^J\n3\nsecond \n1\nlast\n"
       "0\nMTEXT\n1\n" + std::string(1100, 'm') + "\n"
       "0\n3DSOLID\n70\n1\n1\nABC\n1\n~ x\n"
       "0\nINSERT\n2\n" + std::string(40, 'B') + "\n"
       "0\nTEXT\n1\na^ b\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_STREQ(Names().text_style, "ROMAN");
  EXPECT_EQ(d.mtext.reserved[0], 1.0);
  // Pieces under code 3 are joined with the last one under code 1 in a stream, and the text field
  // stays empty. The 1100 characters that follow come under code 1 alone, so they go to the field
  // and are cut there.
  EXPECT_EQ(Bytes(d.mtext.data), "first \nsecond last");
  EXPECT_STREQ(d.mtext.text, "");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(strlen(d.mtext.text), (size_t)DWG_TEXT_SIZE - 1);
  EXPECT_EQ(d.mtext.data, nullptr);
  EXPECT_TRUE(Noticed(DWG_NOTICE_DXF_CUT));
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, DWG_3DSOLID);
  // Each character becomes 159 less its own code, so A (65) is 5E (94) and x (120) is 27 (39). A
  // space stays as it is, and each line gains CR LF.
  EXPECT_EQ(Bytes(d.modeler.data), "\x5E\x5D\x5C\r\n\x21 \x27\r\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(std::string(Names().block), std::string(32, 'B'));
  EXPECT_EQ(d.insert.x_scale, 1.0);
  EXPECT_EQ(d.insert.columns, 1);
  ASSERT_EQ(Read(), 1);
  EXPECT_STREQ(d.text.text, "a^b");
  EXPECT_STREQ(Names().text_style, "STANDARD");
  EXPECT_EQ(d.text.options.width_factor, 1.0);
}

TEST_F(DxfEntity, ElevationVertexFacesAndDimensionPoints) {
  Open("0\nCIRCLE\n38\n4.5\n10\n1\n20\n2\n40\n1\n"
       "0\nVERTEX\n10\n0\n20\n0\n70\n128\n71\n1\n72\n2\n73\n3\n74\n4\n71\n5\n40\n0\n"
       "0\nDIMENSION\n2\n*D1\n3\nISO\n10\n1\n20\n2\n30\n0\n31\n7\n38\n2.5\n"
       "0\nDIMENSION\n12\n1\n22\n1\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  // The circle has no 30, so its z is the elevation from group 38.
  EXPECT_EQ(d.circle.centre[2], 4.5);
  EXPECT_EQ(dwg_State->current_elevation, 4.5);
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(d.vertex.face_count, 4);  // a fifth index never passes 4
  // The second 71 overwrites the first index, 1, with 5.
  EXPECT_EQ(d.vertex.faces[0], 5);
  EXPECT_EQ(d.vertex.faces[3], 4);
  // The file gives 40 as 0 and no 41: presence counts, not the value.
  EXPECT_EQ(d.vertex.start_width_present, 1);
  EXPECT_EQ(d.vertex.end_width_present, 0);
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(d.dimension.point10[2], 2.5);  // 31, then the elevation
  EXPECT_EQ(d.dimension.clone_present, 0);
  EXPECT_EQ(d.dimension.clone_insert[2], 2.5);  // all zero: the elevation field's z
  EXPECT_STREQ(Names().block, "*D1");
  EXPECT_STREQ(Names().dimstyle, "ISO");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(d.dimension.clone_present, 1);
  EXPECT_EQ(d.dimension.clone_insert[0], 1.0);
}

TEST_F(DxfEntity, OpaqueEntities) {
  Open("0\nACAD_PROXY_ENTITY\n5\n3F\n90\n498\n91\n501\n92\n4\n310\nDEADBEEF\n93\n16\n310\n0102\n"
       "330\n1A\n340\n1B\n94\n0\n"
       "0\nOLE2FRAME\n70\n2\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n90\n3\n310\nAABBCC\n1\nOLE\n"
       "0\nOLEFRAME\n70\n1\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, 501);
  EXPECT_EQ(d.klass.sub_kind, 0);
  EXPECT_EQ(d.klass.reserved, 498);
  EXPECT_EQ(d.klass.class_number, 501);
  EXPECT_EQ(Bytes(d.klass.graphics), "\xDE\xAD\xBE\xEF");
  EXPECT_EQ(d.klass.data_bits, 16u);
  EXPECT_EQ(Bytes(d.klass.data), "\x01\x02");
  EXPECT_EQ(d.klass.ref_count, 2u);
  // Each reference is an 8-byte handle, highest byte first, and one byte for its code: 1 for 330,
  // 2 for 340. Two of them make 18 bytes.
  EXPECT_EQ(Bytes(d.klass.refs), std::string("\0\0\0\0\0\0\0\x1A\x01\0\0\0\0\0\0\0\x1B\x02", 18));
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, DWG_CLASS_ENTITY);
  EXPECT_EQ(d.klass.sub_kind, 2);
  // The first number, 0x40, is the whole length of 64: 16 bytes of numbers and two points of 24.
  // 0x38 is 56, the part from the ninth byte on.
  EXPECT_EQ(Bytes(d.klass.graphics),
            std::string("\x40\0\0\0\x01\0\0\0\x38\0\0\0\x0C\0\0\0", 16) + LePoint(1, 2, 0) + LePoint(3, 4, 0));
  EXPECT_EQ(d.klass.ole_length, 3u);
  EXPECT_EQ(Bytes(d.klass.ole), "\xAA\xBB\xCC");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(d.klass.sub_kind, 1);
  // Without points only eight bytes are left, and the leading number is their own length.
  EXPECT_EQ(Bytes(d.klass.graphics), std::string("\x08\0\0\0\0\0\0\0", 8));
  // A proxy whose class number is no class keeps the opaque kind.
  Open("0\nACAD_PROXY_ENTITY\n91\n1\n0\nENDSEC\n");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(h.kind, DWG_CLASS_ENTITY);
}

TEST_F(DxfEntity, ExtendedDataOfAnEntity) {
  DxfBin bin(5);
  bin.T(0, "LINE").T(8, "0").P(10, 0, 0, 0).P(11, 1, 1, 0).T(1001, "APPNAME").S(1070, 5).P(1010, 1, 2, 3).T(0, "ENDSEC");
  OpenBinary(bin);
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(has_xdata, 1);
  // The name's literal is split off because its A would otherwise be read as a further hexadecimal
  // digit of \x07.
  EXPECT_EQ(Xdata(), std::string("\x01\x07" "APPNAME" "\x46\x05\x00", 12) + "\x0A" + LePoint(1, 2, 3));
  EXPECT_EQ(d.line.end[0], 1.0);
  EXPECT_EQ(Read(), 0);
}

TEST_F(DxfEntity, BlockNames) {
  Open("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nPART\n5\n2E\n70\n0\n0\nLINE\n8\n0\n0\nENDBLK\n"
       "0\nBLOCK\n2\n" + std::string(40, 'L') + "\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n");
  Ctx()->block_data = 19;  // behind "0 SECTION 2 BLOCKS"
  ASSERT_EQ(dwg__SeekBlockData(slot), 1);
  dwg_BlockRecord b;
  // Filled with a pattern so that the null handle of the second block, which has no group 5, must
  // have been written by the reader.
  memset(&b, 0x55, sizeof b);
  ASSERT_EQ(dwg__ReadBlockName(slot, &b), 1);
  EXPECT_STREQ(b.name, "PART");
  EXPECT_EQ(dwg_HandleValue(&b.handle), 0x2Eu);
  ASSERT_EQ(dwg__ReadBlockName(slot, &b), 1);
  EXPECT_EQ(std::string(b.name), std::string(32, 'L'));
  EXPECT_TRUE(dwg_HandleIsNull(&b.handle));
  EXPECT_EQ(dwg__ReadBlockName(slot, &b), 0);
}

}  // namespace

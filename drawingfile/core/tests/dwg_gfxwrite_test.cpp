// Graphics records written into a stream: their lengths and bytes, the
// records the reader reads back, and the records and streams refused.
#include <cstring>
#include <vector>

#include "dwgt.h"

namespace {

// Writes graphics records into an in-memory stream and checks their sizes, their bytes and what
// the reader makes of them. SetUp opens a write stream on a new block; a test fills a
// dwg_GraphicsPrimitive, writes it and calls Done, which closes the stream and returns the block's
// bytes. Writing again after Done needs Fresh, which swaps in a new block and stream. The block
// outlives Done, so a test can reopen it for reading.
class GfxWrite : public DwgtLib {
 protected:
  dwg_StreamData *block = nullptr;
  dwg_Stream *s = nullptr;
  void SetUp() override {
    DwgtLib::SetUp();
    block = dwg_StreamDataNew();
    s = dwg_StreamOpenWrite(block);
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override {
    // The stream goes before the block it writes to, and both before the library shuts down.
    if (s) dwg_StreamClose(s);
    dwg_StreamDataFree(block);
    DwgtLib::TearDown();
  }
  // Closes the stream and gives its bytes.
  // A new empty block with a stream open on it.
  void Fresh() {
    if (s) dwg_StreamClose(s);
    dwg_StreamDataFree(block);
    block = dwg_StreamDataNew();
    s = dwg_StreamOpenWrite(block);
  }
  std::string Done() {
    dwg_StreamCloseWrite(s);
    // Keeps TearDown and Fresh from closing the stream a second time.
    s = nullptr;
    std::string out;
    dwg_Stream *r = dwg_StreamOpenRead(block);
    uint8_t c;
    while (dwg_StreamGetByte(r, &c)) out += (char)c;
    dwg_StreamClose(r);
    return out;
  }
  static uint32_t Le4(const std::string &b, size_t at) {
    // The uint8_t casts stop a byte such as 0xFF from sign-extending, and the top byte is widened
    // so that its shift cannot reach an int's sign bit.
    return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
  }
};

TEST_F(GfxWrite, RecordLengthsAndFirstBytes) {
  static const double pts[2][3] = {{0, 0, 0}, {1, 1, 0}};
  const struct {
    int32_t type;
    // Whole record in bytes, its own length and type fields included: a circle is 8 + 24 + 8 + 24
    // = 64.
    uint32_t length;
  } cases[] = {
      {DWG_PRIM_CIRCLE, 64}, {DWG_PRIM_CIRCLE3, 80}, {DWG_PRIM_ARC, 100}, {DWG_PRIM_ARC3, 84},
      {DWG_PRIM_POLYLINE, 12 + 48}, {DWG_PRIM_POLYGON, 12 + 48}, {DWG_PRIM_XLINE, 56},
      {DWG_PRIM_RAY, 56}, {DWG_PRIM_COLOUR, 12}, {DWG_PRIM_LAYER, 12}, {DWG_PRIM_LINETYPE, 12},
      {DWG_PRIM_MARKER, 12}, {DWG_PRIM_FILL, 12}, {DWG_PRIM_TEXT, 108}, {DWG_PRIM_TEXT2, 148 + 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    Fresh();
    dwg_GraphicsPrimitive r{};
    r.type = c.type;
    // Set for all types, though just some use them: two points add 48 bytes, and "AB" is padded to
    // 4.
    r.count = 2;
    r.points = pts;
    r.text = "AB";
    ASSERT_EQ(dwg_WriteGraphicsPrimitive(s, &r), 1);
    std::string b = Done();
    ASSERT_EQ(b.size(), c.length);
    EXPECT_EQ(Le4(b, 0), c.length);
    EXPECT_EQ(Le4(b, 4), (uint32_t)c.type);
    EXPECT_EQ(b.size() % 4, 0u);
  }
}

TEST_F(GfxWrite, CircleTextAndLinetypeBytes) {
  dwg_GraphicsPrimitive c{};
  c.type = DWG_PRIM_CIRCLE;
  c.point[0][0] = 1;
  c.real[0] = 2;
  c.point[1][2] = 1;
  ASSERT_EQ(dwg_WriteGraphicsPrimitive(s, &c), 1);  // a fresh stream takes it
  dwg_GraphicsPrimitive t{};
  t.type = DWG_PRIM_TEXT;
  t.text = "AB";
  t.real[0] = 0.5;
  ASSERT_EQ(dwg_WriteGraphicsPrimitive(s, &t), 1);
  dwg_GraphicsPrimitive l{};
  l.type = DWG_PRIM_LINETYPE;
  l.value = DWG_LTYPE_INDEX_BYLAYER;
  ASSERT_EQ(dwg_WriteGraphicsPrimitive(s, &l), 1);
  l.value = DWG_LTYPE_INDEX_BYBLOCK;
  ASSERT_EQ(dwg_WriteGraphicsPrimitive(s, &l), 1);
  dwg_GraphicsPrimitive none{};
  // A type the writer has no record for is accepted but adds nothing; the total below has no share
  // for it.
  none.type = 15;
  ASSERT_EQ(dwg_WriteGraphicsPrimitive(s, &none), 1);
  std::string b = Done();
  ASSERT_EQ(b.size(), 64u + 108u + 12u + 12u);
  EXPECT_EQ(b.substr(0, 8), std::string("\x40\0\0\0\x02\0\0\0", 8));
  EXPECT_EQ(b.substr(64, 4), std::string("\x6C\0\0\0", 4));
  EXPECT_EQ(b.substr(64 + 104, 4), std::string("\x41\x42\0\0", 4));
  // The first linetype record starts at 172 with its value 8 bytes in: by layer is stored as -1,
  // by block as -2.
  EXPECT_EQ(Le4(b, 64 + 108 + 8), 0xFFFFFFFFu);
  EXPECT_EQ(Le4(b, 64 + 108 + 20), 0xFFFFFFFEu);
  // The library's reader gives the records back.
  dwg_Stream *r = dwg_StreamOpenRead(block);
  dwg_GraphicsRecord rec;
  ASSERT_EQ(dwg_ReadGraphicsRecord(r, &rec), 1);
  EXPECT_EQ(rec.kind, 2);
  EXPECT_EQ(rec.points[0][0], 1.0);
  EXPECT_EQ(rec.reals[0], 2.0);
  EXPECT_EQ(rec.points[1][2], 1.0);
  ASSERT_EQ(dwg_ReadGraphicsRecord(r, &rec), 1);
  EXPECT_STREQ(rec.texts[0], "AB");
  EXPECT_EQ(rec.reals[0], 0.5);
  ASSERT_EQ(dwg_ReadGraphicsRecord(r, &rec), 1);
  // The reader does not hand back the stored -1 but turns it into 32767.
  EXPECT_EQ(rec.longs[0], 32767);
  dwg_StreamClose(r);
}

TEST_F(GfxWrite, ArraysMeshAndShell) {
  const int16_t colours[3] = {1, 2, 3};
  ASSERT_EQ(dwg__GfxWriteShorts(s, 3, colours), 1);
  const int32_t longs[2] = {-1, 7};
  ASSERT_EQ(dwg__GfxWriteLongs(s, 2, longs), 1);
  ASSERT_EQ(dwg__GfxWriteZero8(s), 1);
  // Three shorts take 6 bytes and are padded to 8, so the longs start on a multiple of 4.
  EXPECT_EQ(Done(), std::string("\x01\0\x02\0\x03\0\0\0\xFF\xFF\xFF\xFF\x07\0\0\0\0\0\0\0\0\0\0\0", 24));

  const double grid[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const struct {
    const char *name;
    int32_t type, count, count2;
    std::vector<int32_t> faces;
    uint32_t edge_flags, face_flags, vertex_flags;
    // A mesh or shell has 28 fixed bytes plus 24 per vertex, 124 for four. The shell adds its 9
    // list entries (36), 7 edge colours padded from 14 to 16, and one 4-byte face value.
    uint32_t length;
  } cases[] = {
      {"2 x 2 mesh, no flags", DWG_PRIM_MESH, 2, 2, {}, 0, 0, 0, 124},
      // 4 edges of 16-bit colours (8 bytes), 1 face of markers (4), 4 vertex normals (96) and the orientation (4)
      {"2 x 2 mesh, colours, markers, normals", DWG_PRIM_MESH, 2, 2, {}, 1, 32, 128 | 1024, 124 + 8 + 4 + 96 + 4},
      // a square and a hole of 3: 7 edges, one face
      {"shell with a hole", DWG_PRIM_SHELL, 4, 9, {4, 0, 1, 3, 2, -3, 0, 1, 2}, 1, 64, 0, 28 + 96 + 36 + 16 + 4},
  };
  static const int16_t shorts[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  static const int32_t ints[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    dwg_GraphicsPrimitive r{};
    r.type = c.type;
    r.count = c.count;
    r.count2 = c.count2;
    r.points = grid;
    r.face_list = c.faces.data();
    r.edges = {c.edge_flags, shorts, shorts, shorts, ints, ints, grid, 0};
    r.faces = {c.face_flags, shorts, shorts, shorts, ints, ints, grid, 0};
    // The vertex flags ask for normals and orientation at most, so the other arrays may be null.
    r.vertices = {c.vertex_flags, nullptr, nullptr, nullptr, nullptr, nullptr, grid, 9};
    ASSERT_EQ(dwg_WriteGraphicsPrimitive(s, &r), 1);
    std::string b = Done();
    EXPECT_EQ(b.size(), c.length);
    EXPECT_EQ(Le4(b, 0), c.length);
  }
}

TEST_F(GfxWrite, RefusedRecordsAndStreams) {
  int64_t faces, edges;
  // The face claims 4 vertices but 2 entries follow.
  const int32_t runs_past[3] = {4, 0, 1};
  EXPECT_EQ(dwg__ShellCounts(runs_past, 3, &faces, &edges), 0);
  // -0 is plain 0 for an integer: a face without edges, which still counts as the second face.
  const int32_t ok[5] = {3, 0, 1, 2, -0};
  EXPECT_EQ(dwg__ShellCounts(ok, 5, &faces, &edges), 1);
  EXPECT_EQ(faces, 2);
  EXPECT_EQ(edges, 3);

  const double pts[1][3] = {{0, 0, 0}};
  dwg_GraphicsPrimitive bad{};
  bad.type = DWG_PRIM_SHELL;
  bad.count = 1;
  bad.count2 = 3;
  bad.points = pts;
  bad.face_list = runs_past;
  EXPECT_EQ(dwg_WriteGraphicsPrimitive(s, &bad), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  dwg_GraphicsPrimitive big{};
  big.type = DWG_PRIM_MESH;
  // 50000 x 50000 is 2.5 billion vertices, beyond int32_t. The points array holds one, so the
  // refusal must come before any point is read.
  big.count = 50000;
  big.count2 = 50000;
  big.points = pts;
  EXPECT_EQ(dwg_WriteGraphicsPrimitive(s, &big), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_TOO_LARGE);
  dwg_GraphicsPrimitive missing{};
  missing.type = DWG_PRIM_MESH;
  missing.count = missing.count2 = 2;
  missing.points = nullptr;
  EXPECT_EQ(dwg_WriteGraphicsPrimitive(s, &missing), 0);
  missing.points = (const double(*)[3])pts;
  missing.count = missing.count2 = 1;
  missing.faces.flags = 1;  // a 1 x 1 mesh has no face: nothing is missing
  EXPECT_EQ(dwg_WriteGraphicsPrimitive(s, &missing), 1);
  std::string b = Done();
  // The one accepted record is 28 bytes and a single vertex; a refusal has to come before the
  // first byte is written.
  EXPECT_EQ(b.size(), 28u + 24u + 0u);  // the refused records wrote nothing

  // A null stream and a stream open for reading are refused.
  dwg_GraphicsPrimitive c{};
  c.type = DWG_PRIM_CIRCLE;
  dwg__ClearError();
  EXPECT_EQ(dwg_WriteGraphicsPrimitive(nullptr, &c), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_WRITE_STREAM);
  dwg_Stream *r = dwg_StreamOpenRead(block);
  // Cleared again because both refusals give the same code, and the first would hide a missing
  // second.
  dwg__ClearError();
  EXPECT_EQ(dwg_WriteGraphicsPrimitive(r, &c), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_NO_WRITE_STREAM);
  dwg_StreamClose(r);
  EXPECT_EQ(dwg__GfxWritePoint(nullptr, pts[0]), 0);
}

// A write that fails anywhere in a mesh, its arrays included, fails the
// record: a record reported written is whole.
TEST_F(GfxWrite, AFailedWriteFailsTheRecord) {
  std::vector<double> grid(3 * 2 * 600, 0.5);
  // A 2 x 600 mesh has 2 * 599 + 600 = 1798 edges.
  std::vector<int16_t> shorts(1798, 1);
  std::vector<int32_t> ints(1798, 2);
  dwg_GraphicsPrimitive r{};
  r.type = DWG_PRIM_MESH;
  r.count = 2;
  r.count2 = 600;
  r.points = (const double(*)[3])grid.data();
  r.edges.flags = 1 | 32;
  r.edges.colours = shorts.data();
  r.edges.markers = ints.data();
  const uint32_t length = 28 + 24 * 1200 + 3596 + 4 * 1798;
  int failed = 0;
  for (int n = 1; n <= 16; n++) {
    SCOPED_TRACE(n);
    Fresh();
    // Armed after Fresh, so that the allocations of the new block and stream are not the ones that
    // fail.
    dwg__FailAllocation(n);
    int16_t rc = dwg_WriteGraphicsPrimitive(s, &r);
    int16_t pending = dwg__AllocFailPending();
    // Disarmed before Done, whose read stream could otherwise take a failure the write never
    // reached.
    dwg__FailAllocation(0);
    if (rc == 1) {
      EXPECT_EQ(Done().size(), length);
    } else {
      failed++;
      // Zero means the planned failure did happen, so the record was not refused for another
      // reason.
      EXPECT_EQ(pending, 0);
    }
  }
  EXPECT_GE(failed, 9);  // the record takes 9 pages: each one's failure is seen
}

}  // namespace

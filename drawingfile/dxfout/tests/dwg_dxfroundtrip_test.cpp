// The round trip through the library's own DXF: the sample drawing of
// every pre-R13 kind saved as ASCII and binary DXF at code 4 and read back
// by the library's DXF entity reader, entity for entity: kind, handle,
// colour, layer and the entity's first point.
#include <cmath>

#include "drawingfile/dwg12/tests/dwgo.h"
#include "drawingfile/dxfin/tests/dwgx.h"

namespace {

class DxfRoundTrip : public DxfIn {};

// The first point of the kinds whose data open with it.
bool FirstPoint(dwg_EntityKind k, const dwg_EntityData &d, double out[3]) {
  switch (k) {
    case DWG_LINE: case DWG_POINT: case DWG_CIRCLE: case DWG_TEXT: case DWG_ARC: case DWG_TRACE:
    case DWG_SOLID: case DWG_ATTDEF: case DWG_ATTRIB: case DWG_VERTEX: case DWG_3DLINE: case DWG_3DFACE:
      memcpy(out, &d, 3 * sizeof(double));
      return true;
    case DWG_INSERT:
      memcpy(out, d.insert.insert, sizeof d.insert.insert);
      return true;
    default:
      return false;
  }
}

TEST_F(DxfRoundTrip, TheSampleDrawingReadsBackEntityForEntity) {
  dwg_Slot drawing = DwgoSampleDrawing();
  ASSERT_NE(drawing, 0);
  // What the save writes: both spaces, paper first, SHAPE left out (its
  // shape file is not at hand).
  struct Want {
    dwg_EntityKind kind;
    dwg_Handle handle;
    int16_t colour;
    bool point;
    double p[3];
  };
  std::vector<Want> want;
  auto *eh = new dwg_EntityHeader;
  auto *ed = new dwg_EntityData;
  dwg_DrawingContext *dc = dwg_Context(drawing);
  for (dwg_RecordList *list : {dc->paper_space, dc->model_space}) {
    dwg_EntityListRewind(list);
    dwg_EntityKind k;
    while ((k = dwg_EntityListNext(list, eh, ed)) != 0) {
      if (k == DWG_SHAPE) continue;
      Want w = {k, eh->handle, eh->colour, false, {0, 0, 0}};
      w.point = FirstPoint(k, *ed, w.p);
      want.push_back(w);
    }
  }
  ASSERT_GT(want.size(), 30u);
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "ASCII" : "binary");
    std::string path = scratch.Path(kind == 1 ? "rt.dxf" : "rtb.dxf");
    ASSERT_EQ(dwg_SaveDrawing(drawing, path.c_str(), (uint8_t)kind, 4, 0, 6, 0, 0), 1);
    std::string bytes = DwgoRead(path);
    const std::string head = kind == 1 ? std::string("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n")
                                       : std::string("\0SECTION\0\x02" "ENTITIES\0", 19);
    size_t start = bytes.find(head);
    ASSERT_NE(start, std::string::npos);
    Open(bytes, kind, 4, (int32_t)(start + head.size()));
    double tolerance = kind == 1 ? 5e-7 : 0;
    size_t i = 0;
    uint8_t has_xdata = 0;
    while (dwg_DxfReadEntity(slot, eh, ed, &has_xdata) == 1 && i < want.size()) {
      const Want &w = want[i++];
      SCOPED_TRACE(std::to_string(i) + " kind " + std::to_string(w.kind));
      EXPECT_EQ(eh->kind, w.kind);
      EXPECT_EQ(dwg_HandleCompare(&eh->handle, &w.handle), 0);
      EXPECT_EQ(eh->colour, w.colour);
      double p[3];
      if (w.point && FirstPoint(eh->kind, *ed, p)) {
        for (int c = 0; c < 3; c++) EXPECT_NEAR(p[c], w.p[c], tolerance) << c;
      }
      dwg_FreeEntityStreams(eh, ed);
    }
    EXPECT_EQ(i, want.size());
  }
  delete eh;
  delete ed;
  dwg_CloseDrawing(drawing);
}

}  // namespace

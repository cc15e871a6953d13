// The round trip through the library's own DXF: the sample drawing of
// every pre-R13 kind saved as ASCII and binary DXF at code 4, and the
// sample of every kind at code 5, read back by the library's DXF entity
// reader, entity for entity: kind, handle, colour, layer, the entity's
// first point and, at code 5, the values and streams of the kinds only
// release 13 holds and the extended data byte for byte.
#include <cmath>

#include "drawingfile/dxfin/tests/dwgx.h"
#include "dwgr13.h"

namespace {

// Walks the drawing's own entity lists to collect what is expected, saves the drawing through
// dwg_SaveDrawing, finds the ENTITIES head in the saved bytes and has the reader start just past
// it. Entities are matched by position alone, so the collecting loop must visit the spaces in the
// order the save writes them and skip what the save skips. Binary files must give back equal
// reals, while ASCII files are allowed a rounding error. One header and one data record are reused
// for each read, so an entity is compared and its streams released before the next read.
class DxfRoundTrip : public DxfIn {};

// The first point of the kinds whose data open with it.
bool FirstPoint(dwg_EntityKind k, const dwg_EntityData &d, double out[3]) {
  // A kind may stand in the first group only if its three coordinates are the first 24 bytes of
  // its data, because the copy goes by position and not by field name.
  switch (k) {
    case DWG_LINE: case DWG_POINT: case DWG_CIRCLE: case DWG_TEXT: case DWG_ARC: case DWG_TRACE:
    case DWG_SOLID: case DWG_ATTDEF: case DWG_ATTRIB: case DWG_VERTEX: case DWG_3DLINE: case DWG_3DFACE:
      memcpy(out, &d, 3 * sizeof(double));
      return true;
    case DWG_INSERT:
      memcpy(out, d.insert.insert, sizeof d.insert.insert);
      return true;
    default:
      // out is left unset here, so callers must test the result before they use the point.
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
  // This pair serves the walk of the lists and then both read loops, which is why Want keeps
  // copies of the values it needs.
  auto *eh = new dwg_EntityHeader;
  auto *ed = new dwg_EntityData;
  dwg_DrawingContext *dc = dwg_Context(drawing);
  for (dwg_RecordList *list : {dc->paper_space, dc->model_space}) {
    // The walk below runs until the list returns kind 0, so each list is set back to its start
    // first.
    dwg_EntityListRewind(list);
    dwg_EntityKind k;
    while ((k = dwg_EntityListNext(list, eh, ed)) != 0) {
      if (k == DWG_SHAPE) continue;
      Want w = {k, eh->handle, eh->colour, false, {0, 0, 0}};
      w.point = FirstPoint(k, *ed, w.p);
      want.push_back(w);
    }
  }
  // With an empty list the read loop would compare nothing and the final count check would still
  // hold, 0 against 0.
  ASSERT_GT(want.size(), 30u);
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "ASCII" : "binary");
    std::string path = scratch.Path(kind == 1 ? "rt.dxf" : "rtb.dxf");
    ASSERT_EQ(dwg_SaveDrawing(drawing, path.c_str(), (uint8_t)kind, 4, 0, 6, 0, 0), 1);
    std::string bytes = DwgoRead(path);
    // The binary head holds NUL bytes, so its length is given: 1 + 7 + 1 for SECTION and 1 + 8 + 1
    // for ENTITIES make 19. The literal is split after \x02 because the E that follows is a hex
    // digit and would be taken into the escape.
    const std::string head = kind == 1 ? std::string("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n")
                                       : std::string("\0SECTION\0\x02" "ENTITIES\0", 19);
    size_t start = bytes.find(head);
    ASSERT_NE(start, std::string::npos);
    Open(bytes, kind, 4, (int32_t)(start + head.size()));
    // 5e-7 is half a unit in the sixth decimal place, the most that rounding to six places can
    // move a value. Binary reals get no allowance.
    double tolerance = kind == 1 ? 5e-7 : 0;
    size_t i = 0;
    uint8_t has_xdata = 0;
    while (dwg_DxfReadEntity(slot, eh, ed, &has_xdata) == 1 && i < want.size()) {
      const Want &w = want[i++];
      // i has already moved on, so the trace counts entities from 1.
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
    // A reader that stops early leaves i short of the expected count, which the checks inside the
    // loop cannot show.
    EXPECT_EQ(i, want.size());
  }
  delete eh;
  delete ed;
  dwg_CloseDrawing(drawing);
}

// Every text line of modeler data, whatever ends it.
std::vector<std::string> Lines(const std::string &text) {
  // Carriage returns are dropped and a line feed closes a line, so "a\r\nb" and "a\nb\n" both give
  // a and b. Empty lines in between are kept.
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line feed still counts, while text that ends in one adds no empty line.
  if (!line.empty()) out.push_back(line);
  return out;
}

// The extended data the DXF reader gives for the sample's items (a code
// byte, the value; names as a length byte and the name).
std::string Packed(const std::string &app, const std::vector<std::string> &items) {
  // For KAVRO this gives the bytes 01 05 and the five letters, followed by the items as they are.
  // The length is a single byte, so names must stay short.
  std::string out = std::string("\x01", 1) + (char)app.size() + app;
  for (const std::string &i : items) out += i;
  return out;
}
// The code byte is the group code less 1000: Name(1003, "NOTES") gives 03 05 and the five letters.
std::string Name(int code, const std::string &text) { return std::string(1, (char)(code - 1000)) + (char)text.size() + text; }
std::string Real(int code, double v) { return std::string(1, (char)(code - 1000)) + LeReal(v); }

// Compares an entity read back with the one in the drawing, field by field. The test sets tol and
// exact for each file before it calls Compare; left at 0, both demand equal values.
class DxfRoundTrip13 : public DxfIn {
 protected:
  double tol = 0;       // a real written with the number format's places
  double exact = 0;     // a real written with full precision
  void Near(double got, double want, double t, const char *what) {
    // The allowance grows with the size of the value: at t = 5e-7 a wanted 1000 may be off by
    // about 5e-4, a wanted 0 by 5e-7. A t of 0 asks for equality.
    EXPECT_NEAR(got, want, t * (1 + fabs(want))) << what;
  }
  void Near3(const double *got, const double *want, double t, const char *what) {
    for (int i = 0; i < 3; i++) Near(got[i], want[i], t, what);
  }
  // The values of the release-13 kinds and of the class entities.
  void Compare(const dwg_EntityHeader &h, const dwg_EntityData &got, const dwg_EntityData &want) {
    // The kind decides which member of both data records is read, so the caller must first make
    // sure that the two kinds agree.
    switch (h.kind) {
      case DWG_ELLIPSE:
        Near3(got.ellipse.centre, want.ellipse.centre, tol, "centre");
        // The axis and the two parameters are held to exact, so even the ASCII file must carry
        // them with nearly all their digits, unlike the centre.
        Near3(got.ellipse.major, want.ellipse.major, exact, "major axis");
        Near(got.ellipse.ratio, want.ellipse.ratio, tol, "ratio");
        Near(got.ellipse.start, want.ellipse.start, exact, "start");
        Near(got.ellipse.end, want.ellipse.end, exact, "end");
        break;
      case DWG_SPLINE:
        EXPECT_EQ(got.spline.flags, want.spline.flags);
        EXPECT_EQ(got.spline.degree, want.spline.degree);
        EXPECT_EQ(got.spline.knot_count, want.spline.knot_count);
        EXPECT_EQ(got.spline.control_count, want.spline.control_count);
        EXPECT_EQ(got.spline.fit_count, want.spline.fit_count);
        Near3(got.spline.start_tangent, want.spline.start_tangent, exact, "start tangent");
        // Streams are compared byte for byte with no tolerance, so in ASCII too the reals inside
        // them must come back unchanged.
        EXPECT_EQ(Bytes(got.spline.data), Bytes(want.spline.data));
        break;
      case DWG_RAY:
      case DWG_XLINE:
        Near3(got.ray.base, want.ray.base, tol, "base");
        Near3(got.ray.direction, want.ray.direction, exact, "direction");
        break;
      case DWG_MTEXT:
        EXPECT_STREQ(got.mtext.text, want.mtext.text);
        EXPECT_EQ(Bytes(got.mtext.data), Bytes(want.mtext.data));
        EXPECT_EQ(got.mtext.attachment, want.mtext.attachment);
        Near(got.mtext.width, want.mtext.width, tol, "width");
        break;
      case DWG_LEADER:
        EXPECT_EQ(got.leader.vertex_count, want.leader.vertex_count);
        EXPECT_EQ(Bytes(got.leader.data), Bytes(want.leader.data));
        EXPECT_EQ(got.leader.arrowhead, want.leader.arrowhead);
        Near(got.leader.text_height, want.leader.text_height, tol, "text height");
        Near3(got.leader.horizontal, want.leader.horizontal, exact, "horizontal");
        break;
      case DWG_TOLERANCE:
        EXPECT_STREQ(got.tolerance.text, want.tolerance.text);
        Near3(got.tolerance.insert, want.tolerance.insert, tol, "insertion");
        break;
      case DWG_MLINE:
        EXPECT_EQ(got.mline.vertex_count, want.mline.vertex_count);
        EXPECT_EQ(got.mline.element_count, want.mline.element_count);
        EXPECT_EQ(Bytes(got.mline.data), Bytes(want.mline.data));
        // The style name is not in the entity data but in the shared reader state, so it has to be
        // checked before another entity is read.
        EXPECT_STREQ(dwg_State->names.mlinestyle, "STANDARD");
        break;
      case DWG_REGION:
      case DWG_3DSOLID:
      case DWG_BODY:
        // Compared as lines because the line ends may differ between the two sides while the text
        // must not.
        EXPECT_EQ(Lines(Bytes(got.modeler.data)), Lines(Bytes(want.modeler.data)));
        break;
      case DWG_ARC:
        // Through degrees and back.
        Near(got.arc.start, want.arc.start, tol ? tol : 1e-12, "start angle");
        // tol is 0 for binary, yet turning radians into degrees and back can change the last bits,
        // so 1e-12 stands in for it.
        Near(got.arc.end, want.arc.end, tol ? tol : 1e-12, "end angle");
        break;
      default:
        // Older kinds without a case above have no further values compared here; the test itself
        // checks their first point where they have one.
        if (h.kind < DWG_CLASS_ENTITY) break;
        EXPECT_EQ(got.klass.sub_kind, want.klass.sub_kind);
        EXPECT_EQ(Bytes(got.klass.graphics), Bytes(want.klass.graphics));
        // Sub-kind 0 is compared by its data and references, the others by their OLE stream.
        if (want.klass.sub_kind == 0) {
          EXPECT_EQ(got.klass.data_bits, want.klass.data_bits);
          EXPECT_EQ(Bytes(got.klass.data), Bytes(want.klass.data));
          EXPECT_EQ(Bytes(got.klass.refs), Bytes(want.klass.refs));
        } else {
          EXPECT_EQ(got.klass.ole_length, want.klass.ole_length);
          EXPECT_EQ(Bytes(got.klass.ole), Bytes(want.klass.ole));
        }
        break;
    }
  }
};

TEST_F(DxfRoundTrip13, TheRelease13SampleReadsBackElementForElement) {
  dwg_Slot drawing = DwgrSampleDrawing();
  ASSERT_NE(drawing, 0);
  struct Want {
    dwg_EntityHeader h;
    dwg_EntityData d;
    std::string layer;
  };
  std::vector<Want> want;
  auto *w = new Want;
  dwg_DrawingContext *dc = dwg_Context(drawing);
  for (dwg_RecordList *list : {dc->paper_space, dc->model_space}) {
    dwg_EntityListRewind(list);
    dwg_EntityKind k;
    while ((k = dwg_EntityListNext(list, &w->h, &w->d)) != 0) {
      if (k == DWG_SHAPE) continue;
      char layer[DWG_NAME_SIZE];
      // The header holds the layer as a handle, while the reader reports a name, so the name is
      // looked up here for the later comparison.
      ASSERT_EQ(dwg_LayerNameOf(drawing, &w->h.layer, layer), 1);
      w->layer = layer;
      want.push_back(*w);
    }
  }
  delete w;
  ASSERT_GT(want.size(), 60u);
  dwg_Handle walls;
  // The handle is needed because the 1005 item below carries its eight bytes.
  dwg_LayerFind(drawing, "WALLS", &walls);
  // The item starting with 46 is code 1070, followed by 42 as a 16-bit integer, low byte first.
  const std::string line_xdata =
      Packed("KAVRO", {Name(1000, "wall"), std::string("\x46\x2A\x00", 3), Real(1040, 2.5), Name(1003, "NOTES")});
  std::string point_xdata = Packed("KAVRO", {Name(1000, "text"), std::string("\x02\x00", 2), Name(1003, "WALLS"),
                                             std::string("\x04\x03\x01\x02\x03", 5),
                                             std::string("\x05", 1) + std::string((const char *)walls.b, 8)});
  for (int code : {1010, 1011, 1012, 1013}) point_xdata += std::string(1, (char)(code - 1000)) + LePoint(1.5, 2.5, 3.5);
  // Each code gets its own value, 130, 130.125 and 130.25, so swapped items would show. Eighths
  // are exact both in binary and in a few decimals.
  for (int code : {1040, 1041, 1042}) point_xdata += Real(code, code / 8.0);
  // Code 1070 holds -7 and code 1071 holds 70000, a number that needs more than 16 bits.
  point_xdata += std::string("\x46\xF9\xFF", 3) + std::string("\x47\x70\x11\x01\x00", 5) + std::string("\x02\x01", 2);

  auto *eh = new dwg_EntityHeader;
  auto *ed = new dwg_EntityData;
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "ASCII" : "binary");
    tol = kind == 1 ? 5e-7 : 0;
    exact = kind == 1 ? 1e-15 : 0;
    std::string path = scratch.Path(kind == 1 ? "rt13.dxf" : "rt13b.dxf");
    ASSERT_EQ(dwg_SaveDrawing(drawing, path.c_str(), (uint8_t)kind, 5, 0, 6, 0, 0), 1) << dwg_ErrorCode;
    std::string bytes = DwgoRead(path);
    // At code 5 a binary group code takes two bytes instead of one, so this head is two bytes
    // longer than the one at code 4.
    const std::string head = kind == 1 ? std::string("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n")
                                       : std::string("\0\0SECTION\0\x02\0ENTITIES\0", 21);
    size_t start = bytes.find(head);
    ASSERT_NE(start, std::string::npos);
    Open(bytes, kind, 5, (int32_t)(start + head.size()));
    size_t i = 0, xdata = 0;
    uint8_t has_xdata = 0;
    while (dwg_DxfReadEntity(slot, eh, ed, &has_xdata) == 1 && i < want.size()) {
      const Want &x = want[i++];
      SCOPED_TRACE(std::to_string(i) + " kind " + std::to_string(x.h.kind));
      EXPECT_EQ(eh->kind, x.h.kind);
      EXPECT_EQ(dwg_HandleCompare(&eh->handle, &x.h.handle), 0);
      EXPECT_EQ(eh->colour, x.h.colour);
      // Only the paper-space bit is compared; the other flags may differ.
      EXPECT_EQ(eh->flags & DWG_ENT_PAPER_SPACE, x.h.flags & DWG_ENT_PAPER_SPACE);
      EXPECT_EQ(dwg_State->names.layer, x.layer);
      double p[3], q[3];
      // Both calls must succeed before p and q are compared, since a kind without a first point
      // leaves them unset.
      if (FirstPoint(eh->kind, *ed, p) && FirstPoint(x.h.kind, x.d, q)) Near3(p, q, tol, "first point");
      if (eh->kind == x.h.kind) Compare(*eh, *ed, x.d);
      if (has_xdata) {
        xdata++;
        EXPECT_EQ(Xdata(), x.h.kind == DWG_LINE ? line_xdata : point_xdata);
      }
      dwg_FreeEntityStreams(eh, ed);
    }
    EXPECT_EQ(i, want.size());
    // Without this count a reader that lost the extended data would simply skip the check above
    // and pass.
    EXPECT_EQ(xdata, 2u);
  }
  delete eh;
  delete ed;
  dwg_CloseDrawing(drawing);
}

}  // namespace

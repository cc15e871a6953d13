// Test support for the pre-R13 writer: drawings built through the
// library's interface, saved into a scratch folder, the bytes of the file
// read back, and the outside DWG judge.
#ifndef ZV_DRAWINGFILE_DWG12_TESTS_DWGO_H
#define ZV_DRAWINGFILE_DWG12_TESTS_DWGO_H

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "drawingfile/drawing/tests/dwgd.h"
#include "drawingfile/dwg12/dwg12_int.h"

inline std::string DwgoRead(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline double DwgoGetD(const std::string &s, size_t at) {
  double d;
  memcpy(&d, s.data() + at, 8);
  return d;
}

inline void DwgoSet3(double *p, double x, double y, double z) {
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

// The sample drawing: every entity kind the pre-R13 form carries, with the
// tables and blocks they name.  Returns the drawing's slot.
inline dwg_Slot DwgoSampleDrawing() {
  dwg_Slot slot = dwg_NewDrawing();
  if (!slot) return 0;
  DwgdBuilder b(slot);
  dwg_Handle dashed = b.Ltype("DASHED", {0.5, -0.25});
  dwg_Handle center = b.Ltype("CENTER", {1.25, -0.25, 0.25, -0.25});
  dwg_Handle walls = b.Layer("WALLS", 1, &dashed);
  dwg_Handle notes = b.Layer("NOTES", 5);
  dwg_Handle axes = b.Layer("AXES", 3, &center);
  dwg_Handle romans = b.Style("ROMANS", "romans");
  dwg_Handle shapes = b.Style("", "ltypeshp", 1);
  dwg_Handle kavro = b.Appid("KAVRO");

  // A named block with an attribute definition, an anonymous block for
  // the dimensions.
  dwg_Handle door = b.Block("DOOR");
  dwg_RecordList *dl = dwg_FindBlockEntities(slot, &door);
  b.Begin(DWG_BLOCK);
  snprintf(b.ed.block.name, sizeof b.ed.block.name, "DOOR");
  b.Add(dl);
  b.Begin(DWG_LINE);
  DwgoSet3(b.ed.line.end, 0, 2, 0);
  b.Add(dl);
  b.Begin(DWG_ARC);
  b.ed.arc.radius = 1;
  b.ed.arc.end = M_PI / 2;
  b.Add(dl);
  b.Begin(DWG_ATTDEF);
  DwgoSet3(b.ed.attdef.insert, 0.2, 0.5, 0);
  b.ed.attdef.options.height = 0.2;
  snprintf(b.ed.attdef.tag, sizeof b.ed.attdef.tag, "WIDTH");
  snprintf(b.ed.attdef.prompt, sizeof b.ed.attdef.prompt, "Door width");
  snprintf(b.ed.attdef.value, sizeof b.ed.attdef.value, "900");
  b.Add(dl);
  b.Begin(DWG_ENDBLK);
  b.Add(dl);

  dwg_Handle dimblock = b.Block("*D1");
  dwg_RecordList *dimlist = dwg_FindBlockEntities(slot, &dimblock);
  b.Begin(DWG_BLOCK);
  snprintf(b.ed.block.name, sizeof b.ed.block.name, "*D1");
  b.Add(dimlist);
  b.Begin(DWG_LINE);
  DwgoSet3(b.ed.line.end, 10, 0, 0);
  b.Add(dimlist);
  b.Begin(DWG_ENDBLK);
  b.Add(dimlist);

  dwg_RecordList *model = b.Model();
  b.Begin(DWG_LINE);
  b.eh.layer = walls;
  DwgoSet3(b.ed.line.start, 1, 2, 0);
  DwgoSet3(b.ed.line.end, 4, 6, 0);
  b.eh.xdata = DwgdBuilder::Xdata({DwgdBuilder::HandleItem(1001, kavro),
                                   DwgdBuilder::TextItem(1000, "wall"),
                                   DwgdBuilder::ValueItem<int16_t>(1070, 42),
                                   DwgdBuilder::ValueItem<double>(1040, 2.5),
                                   DwgdBuilder::HandleItem(1003, notes)});
  b.Add(model);
  b.Begin(DWG_LINE);
  b.eh.colour = 2;
  b.eh.thickness = 0.5;
  DwgoSet3(b.ed.line.start, 0, 0, 1);
  DwgoSet3(b.ed.line.end, 3, 0, 5);
  b.Add(model);
  b.Begin(DWG_POINT);
  DwgoSet3(b.ed.point.location, 5, 5, 0);
  b.Add(model);
  b.Begin(DWG_CIRCLE);
  b.eh.layer = axes;
  b.eh.linetype = center;
  DwgoSet3(b.ed.circle.centre, 2, 2, 0);
  b.ed.circle.radius = 1.5;
  b.Add(model);
  b.Begin(DWG_SHAPE);
  b.ed.shape.style = shapes;
  b.ed.shape.number = 132;
  DwgoSet3(b.ed.shape.insert, 7, 1, 0);
  b.ed.shape.size = 0.5;
  b.Add(model);
  // TEXT with each horizontal and vertical justification.
  const uint8_t just[][2] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {0, 1}, {1, 2}, {2, 3}};
  for (size_t i = 0; i < sizeof just / sizeof just[0]; i++) {
    b.Begin(DWG_TEXT);
    b.eh.layer = notes;
    DwgoSet3(b.ed.text.insert, 0, 10 + (double)i, 0);
    b.ed.text.options.height = 0.25;
    b.ed.text.options.halign = just[i][0];
    b.ed.text.options.valign = just[i][1];
    if (just[i][0] || just[i][1]) {
      b.ed.text.options.align_x = 4;
      b.ed.text.options.align_y = 10 + (double)i;
    }
    if (i == 3) b.ed.text.options.style = romans;
    if (i == 4) b.ed.text.options.rotation = M_PI / 6;
    snprintf(b.ed.text.text, sizeof b.ed.text.text, "Text %zu", i);
    b.Add(model);
  }
  b.Begin(DWG_ARC);
  DwgoSet3(b.ed.arc.centre, 8, 8, 0);
  b.ed.arc.radius = 2;
  b.ed.arc.start = 0.25;
  b.ed.arc.end = 2.5;
  b.Add(model);
  for (dwg_EntityKind kind : {DWG_TRACE, DWG_SOLID}) {
    b.Begin(kind);
    DwgoSet3(b.ed.trace.corners[0], 0, 20, 0);
    DwgoSet3(b.ed.trace.corners[1], 1, 20, 0);
    DwgoSet3(b.ed.trace.corners[2], 0, 21, 0);
    DwgoSet3(b.ed.trace.corners[3], 1, 21.5, 0);
    b.Add(model);
  }
  b.Begin(DWG_3DLINE);
  DwgoSet3(b.ed.line.start, 0, 0, 0);
  DwgoSet3(b.ed.line.end, 1, 1, 1);
  b.Add(model);
  b.Begin(DWG_3DFACE);
  DwgoSet3(b.ed.face.corners[0], 0, 0, 0);
  DwgoSet3(b.ed.face.corners[1], 2, 0, 1);
  DwgoSet3(b.ed.face.corners[2], 2, 2, 1);
  DwgoSet3(b.ed.face.corners[3], 0, 2, 0);
  b.ed.face.invisible = 2;
  b.Add(model);
  // Polylines: 2-D with widths and a bulge, 3-D, a 2 x 2 mesh, a face
  // mesh of one face.
  struct Poly {
    uint16_t flags, m, n;
    std::vector<std::vector<double>> vertices;
  };
  const Poly polys[] = {
      {1, 0, 0, {{0, 30, 0}, {5, 30, 0}, {5, 35, 0}}},
      {8, 0, 0, {{0, 40, 0}, {5, 40, 2}, {5, 45, 4}}},
      {16, 2, 2, {{0, 50, 0}, {1, 50, 1}, {0, 51, 1}, {1, 51, 0}}},
      {64, 3, 1, {{0, 60, 0}, {1, 60, 0}, {0, 61, 1}}},
  };
  for (const Poly &p : polys) {
    b.Begin(DWG_POLYLINE);
    b.ed.polyline.flags = p.flags;
    b.ed.polyline.m_count = p.m;
    b.ed.polyline.n_count = p.n;
    if (p.flags == 1) b.ed.polyline.start_width = b.ed.polyline.end_width = 0.1;
    b.Add(model);
    for (size_t i = 0; i < p.vertices.size(); i++) {
      b.Begin(DWG_VERTEX);
      DwgoSet3(b.ed.vertex.location, p.vertices[i][0], p.vertices[i][1], p.vertices[i][2]);
      b.ed.vertex.flags = p.flags & 8 ? 32 : p.flags & 16 ? 64 : p.flags & 64 ? 192 : 0;
      if (p.flags == 1 && i == 0) b.ed.vertex.bulge = 0.5;
      b.Add(model);
    }
    if (p.flags & 64) {
      b.Begin(DWG_VERTEX);
      b.ed.vertex.flags = 128;
      b.ed.vertex.face_count = 3;
      b.ed.vertex.faces[0] = 1;
      b.ed.vertex.faces[1] = 2;
      b.ed.vertex.faces[2] = 3;
      b.Add(model);
    }
    b.Begin(DWG_SEQEND);
    b.Add(model);
  }
  // An INSERT with its attribute, and a multiple insert.
  b.Begin(DWG_INSERT);
  b.ed.insert.block = door;
  b.ed.insert.attribs_follow = 1;
  DwgoSet3(b.ed.insert.insert, 20, 0, 0);
  b.ed.insert.rotation = M_PI / 2;
  b.Add(model);
  b.Begin(DWG_ATTRIB);
  DwgoSet3(b.ed.attrib.insert, 20.2, 0.5, 0);
  b.ed.attrib.options.height = 0.2;
  snprintf(b.ed.attrib.tag, sizeof b.ed.attrib.tag, "WIDTH");
  snprintf(b.ed.attrib.value, sizeof b.ed.attrib.value, "800");
  b.Add(model);
  b.Begin(DWG_SEQEND);
  b.Add(model);
  b.Begin(DWG_INSERT);
  b.ed.insert.block = door;
  DwgoSet3(b.ed.insert.insert, 30, 0, 0);
  b.ed.insert.rows = 2;
  b.ed.insert.columns = 3;
  b.ed.insert.row_spacing = 3;
  b.ed.insert.column_spacing = 2;
  b.Add(model);
  // One dimension of each type.
  for (uint8_t type = 0; type <= 6; type++) {
    b.Begin(DWG_DIMENSION);
    b.ed.dimension.block = dimblock;
    b.ed.dimension.dimstyle = dwg_State->no_reference;
    if (type % 2) {
      dwg_Handle standard;
      dwg_DimstyleFind(slot, "STANDARD", &standard);
      b.ed.dimension.dimstyle = standard;
    }
    b.ed.dimension.type = type;
    DwgoSet3(b.ed.dimension.point10, 0, 70 + type, 0);
    DwgoSet3(b.ed.dimension.point13, 0, 71 + type, 0);
    DwgoSet3(b.ed.dimension.point14, 10, 71 + type, 0);
    DwgoSet3(b.ed.dimension.point15, 5, 72 + type, 0);
    DwgoSet3(b.ed.dimension.arc_point, 5, 73 + type, 0);
    b.ed.dimension.text_x = 5;
    b.ed.dimension.text_y = 70 + type;
    if (type == 0) snprintf(b.ed.dimension.text, sizeof b.ed.dimension.text, "<> mm");
    b.Add(model);
  }
  // Paper space: its own viewport and one more.
  dwg_RecordList *paper = b.Paper();
  for (uint16_t id = 1; id <= 2; id++) {
    b.Begin(DWG_VIEWPORT);
    b.eh.flags |= DWG_ENT_PAPER_SPACE;
    DwgoSet3(b.ed.viewport.centre, 5.0 * id, 4, 0);
    b.ed.viewport.width = 10;
    b.ed.viewport.height = 8;
    b.ed.viewport.id = id;
    b.ed.viewport.status = (int16_t)id;
    b.Add(paper);
  }
  b.Begin(DWG_LINE);
  b.eh.flags |= DWG_ENT_PAPER_SPACE;
  DwgoSet3(b.ed.line.end, 10, 8, 0);
  b.Add(paper);
  return slot;
}

// The outside DWG judge: what it prints of a file in a mode (--summary,
// --entities), or "" with missing set when the judge is not installed.
inline std::string DwgoJudge(const std::string &path, bool *missing, const char *mode = "--summary") {
  std::string script = std::string(ZV_SOURCE_DIR) + "/scripts/judges/dwg_judge.mjs";
  std::string cmd = "node '" + script + "' " + mode + " '" + path + "' 2>&1";
  int rc = 0;
  std::string out = DwgtRun(cmd, &rc);
  *missing = rc == -1 || WEXITSTATUS(rc) == 4 || WEXITSTATUS(rc) == 127;
  return out;
}


// Saves the drawing at a version code with each allocation of the save
// failing in turn: a save that fails leaves nothing in the folder, one
// that does without the block writes the file whole.  How many failed.
inline int DwgoSaveFailingEachAllocation(dwg_Slot slot, const DwgtScratch &scratch, int16_t version) {
  std::string target = scratch.Path("x.dwg");
  EXPECT_EQ(dwg_SaveDrawing(slot, target.c_str(), 0, version, 0, 6, 1, 1), 1);
  std::string whole = DwgoRead(target);
  std::filesystem::remove(target);
  int failures = 0;
  for (int n = 1; n < 400; n++) {
    dwg__FailAllocation(n);
    int16_t ok = dwg_SaveDrawing(slot, target.c_str(), 0, version, 0, 6, 1, 1);
    bool pending = dwg__AllocFailPending();
    dwg__FailAllocation(0);
    if (pending) break;  // the save took fewer than n blocks
    if (ok) {
      EXPECT_TRUE(DwgoRead(target) == whole) << n;
      std::filesystem::remove(target);
      continue;
    }
    failures++;
    EXPECT_NE(dwg_ErrorCode, 0) << n;
    EXPECT_TRUE(scratch.Files().empty()) << n;
  }
  return failures;
}

// One entity record of a file: its place, kind, flags, options and bytes.
struct DwgoRecord {
  uint32_t at;
  uint8_t kind, flags;
  uint16_t options;
  std::string bytes;
};

// The entity records from start to end, by their length fields.
inline std::vector<DwgoRecord> DwgoRecords(const std::string &file, uint32_t start, uint32_t end) {
  std::vector<DwgoRecord> out;
  for (uint32_t at = start; at + 8 <= end && at + 8 <= file.size();) {
    uint16_t length = DwgtGet2(file, at + 2);
    if (length < 8 || at + length > file.size()) break;
    out.push_back({at, (uint8_t)file[at], (uint8_t)file[at + 1], DwgtGet2(file, at + 6),
                   file.substr(at, length)});
    at += length;
  }
  return out;
}

// The sections of a file by its header block.
struct DwgoLayout {
  uint32_t entities_start, entities_end, blocks_start, blocks_size, closing;
  struct Table {
    uint16_t size;
    uint32_t count, first;
  };
  Table Entry(const std::string &file, uint32_t at) const {
    return {DwgtGet2(file, at), DwgtGet4(file, at + 2), DwgtGet4(file, at + 6)};
  }
};
inline DwgoLayout DwgoLayoutOf(const std::string &file) {
  return {DwgtGet4(file, 0x14), DwgtGet4(file, 0x18), DwgtGet4(file, 0x1C), DwgtGet4(file, 0x20),
          DwgtGet4(file, 0x24)};
}

// The slot's drawing with handles on or off.
inline void DwgoHandling(dwg_Slot slot, int16_t on) {
  dwg_HeaderRecord h;
  dwg_GetHeader(slot, &h);
  h.handling = on;
  dwg_SetHeader(slot, &h);
}

#endif

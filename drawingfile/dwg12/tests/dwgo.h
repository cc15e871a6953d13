// Test support for the pre-R13 writer: drawings built through the
// library's interface, saved into a scratch folder, the bytes of the file
// read back, and the outside DWG judge.
#ifndef ZV_DRAWINGFILE_DWG12_TESTS_DWGO_H
#define ZV_DRAWINGFILE_DWG12_TESTS_DWGO_H

#include <sys/wait.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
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

// The outside DWG judge started in the background on files in a mode
// (--summary, --entities, --types, or --header and its names), stopped
// after `seconds` when given (it prints nothing then); Finish takes what
// it prints, or "" with missing set when the judge is not installed.
struct DwgoJudgeRun {
  FILE *pipe = nullptr;
  DwgoJudgeRun(const std::string &mode, const std::vector<std::string> &paths, int seconds = 0) {
    std::string cmd = seconds > 0 ? "timeout -k 5 " + std::to_string(seconds) + " " : "";
    cmd += "node '" + std::string(ZV_SOURCE_DIR) + "/scripts/judges/dwg_judge.mjs' " + mode;
    for (const std::string &p : paths) cmd += " '" + p + "'";
    pipe = popen((cmd + " 2>&1").c_str(), "r");
  }
  DwgoJudgeRun(const DwgoJudgeRun &) = delete;
  DwgoJudgeRun &operator=(const DwgoJudgeRun &) = delete;
  ~DwgoJudgeRun() {
    if (pipe) pclose(pipe);
  }
  std::string Finish(bool *missing) {
    std::string out;
    char buf[4096];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    int rc = pipe ? pclose(pipe) : -1;
    pipe = nullptr;
    *missing = rc == -1 || WEXITSTATUS(rc) == 4 || WEXITSTATUS(rc) == 127;
    return *missing ? "" : out;
  }
};

// What the judge prints of a file in a mode, as DwgoJudgeRun.
inline std::string DwgoJudge(const std::string &path, bool *missing, const char *mode = "--summary") {
  return DwgoJudgeRun(mode, {path}).Finish(missing);
}

// Skips the test visibly when the judge is missing (fails it under CI).
#define DWGO_NEED_JUDGE(missing)                                              \
  do {                                                                        \
    if (missing) {                                                            \
      if (getenv("CI")) FAIL() << "the DWG judge is not installed";           \
      GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";     \
    }                                                                         \
  } while (0)

// The lines of the judge's output, as a set.
inline std::set<std::string> DwgoLines(const std::string &text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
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

// ---- Header variables, each of a value of its own ---------------------------

// One header variable as the judge names it: its field of the header
// record, its kind (S short, C byte, K colour number, D double, 2 and 3
// points, T text, J date pair, H reference) and the writers that write
// it: DWGO_OLD the pre-R13 writer at code 4, DWGO_R13 the release-13
// writer, DWGO_BIT the release-13 writer as an on/off bit.
enum { DWGO_OLD = 1, DWGO_R13 = 2, DWGO_BIT = 4 };
struct DwgoVar {
  const char *name;
  char kind;
  size_t offset;
  uint8_t writers;
};

#define DWGO_V(n, k, f, w) {n, k, offsetof(dwg_HeaderRecord, f), w}
inline const std::vector<DwgoVar> &DwgoVars() {
  const uint8_t both = DWGO_OLD | DWGO_R13, bits = DWGO_OLD | DWGO_R13 | DWGO_BIT, r13 = DWGO_R13,
                old = DWGO_OLD;
  static const std::vector<DwgoVar> vars = {
      DWGO_V("INSBASE", '3', insbase, both),     DWGO_V("PLINEGEN", 'S', plinegen, bits),
      DWGO_V("EXTMIN", '3', extmin, both),       DWGO_V("EXTMAX", '3', extmax, both),
      DWGO_V("LIMMIN", '2', limmin, both),       DWGO_V("LIMMAX", '2', limmax, both),
      DWGO_V("VIEWCTR", '3', viewctr, old),      DWGO_V("VIEWSIZE", 'D', viewsize, old),
      DWGO_V("SNAPMODE", 'S', snapmode, old),    DWGO_V("SNAPUNIT", '2', snapunit, old),
      DWGO_V("SNAPBASE", '2', snapbase, old),    DWGO_V("SNAPANG", 'D', snapang, old),
      DWGO_V("SNAPSTYLE", 'S', snapstyle, old),  DWGO_V("SNAPISOPAIR", 'S', snapisopair, old),
      DWGO_V("GRIDMODE", 'S', gridmode, old),    DWGO_V("GRIDUNIT", '2', gridunit, old),
      DWGO_V("ORTHOMODE", 'S', orthomode, bits), DWGO_V("REGENMODE", 'S', regenmode, bits),
      DWGO_V("FILLMODE", 'S', fillmode, bits),   DWGO_V("QTEXTMODE", 'S', qtextmode, bits),
      DWGO_V("DRAGMODE", 'S', dragmode, both),   DWGO_V("LTSCALE", 'D', ltscale, both),
      DWGO_V("TEXTSIZE", 'D', textsize, both),   DWGO_V("TRACEWID", 'D', tracewid, both),
      DWGO_V("PSLTSCALE", 'S', psltscale, bits), DWGO_V("TREEDEPTH", 'S', treedepth, both),
      DWGO_V("LUNITS", 'S', lunits, both),       DWGO_V("LUPREC", 'S', luprec, both),
      DWGO_V("AXISMODE", 'S', axismode, old),    DWGO_V("AXISUNIT", '2', axisunit, old),
      DWGO_V("SKETCHINC", 'D', sketchinc, both), DWGO_V("FILLETRAD", 'D', filletrad, both),
      DWGO_V("AUNITS", 'S', aunits, both),       DWGO_V("AUPREC", 'S', auprec, both),
      DWGO_V("OSMODE", 'S', osmode, both),       DWGO_V("ATTMODE", 'S', attmode, both),
      DWGO_V("MENU", 'T', menu, both),           DWGO_V("DIMSCALE", 'D', dimscale, both),
      DWGO_V("DIMASZ", 'D', dimasz, both),       DWGO_V("DIMEXO", 'D', dimexo, both),
      DWGO_V("DIMDLI", 'D', dimdli, both),       DWGO_V("DIMEXE", 'D', dimexe, both),
      DWGO_V("DIMTP", 'D', dimtp, both),         DWGO_V("DIMTM", 'D', dimtm, both),
      DWGO_V("DIMTXT", 'D', dimtxt, both),       DWGO_V("DIMCEN", 'D', dimcen, both),
      DWGO_V("DIMTSZ", 'D', dimtsz, both),       DWGO_V("DIMTOL", 'C', dimtol, bits),
      DWGO_V("DIMLIM", 'C', dimlim, bits),       DWGO_V("DIMTIH", 'C', dimtih, bits),
      DWGO_V("DIMTOH", 'C', dimtoh, bits),       DWGO_V("DIMSE1", 'C', dimse1, bits),
      DWGO_V("DIMSE2", 'C', dimse2, bits),       DWGO_V("DIMTAD", 'C', dimtad, both),
      DWGO_V("LIMCHECK", 'S', limcheck, bits),   DWGO_V("ELEVATION", 'D', elevation, both),
      DWGO_V("THICKNESS", 'D', thickness, both), DWGO_V("VIEWDIR", '3', view_dir, old),
      DWGO_V("BLIPMODE", 'S', blipmode, bits),   DWGO_V("DIMZIN", 'C', dimzin, both),
      DWGO_V("DIMRND", 'D', dimrnd, both),       DWGO_V("DIMDLE", 'D', dimdle, both),
      DWGO_V("DIMBLK_T", 'T', dimblk, both),       DWGO_V("COORDS", 'S', coords, both),
      DWGO_V("CECOLOR", 'K', cecolor, both),     DWGO_V("TDCREATE", 'J', tdcreate, both),
      DWGO_V("TDUPDATE", 'J', tdupdate, both),   DWGO_V("TDINDWG", 'J', tdindwg, both),
      DWGO_V("TDUSRTIMER", 'J', tdusrtimer, both), DWGO_V("USRTIMER", 'S', usrtimer, bits),
      DWGO_V("FASTZOOM", 'S', early_setting, old), DWGO_V("SKPOLY", 'S', skpoly, bits),
      DWGO_V("ANGBASE", 'D', angbase, both),     DWGO_V("ANGDIR", 'S', angdir, bits),
      DWGO_V("PDMODE", 'S', pdmode, both),       DWGO_V("PDSIZE", 'D', pdsize, both),
      DWGO_V("PLINEWID", 'D', plinewid, both),   DWGO_V("USERI1", 'S', useri1, both),
      DWGO_V("USERI2", 'S', useri2, both),       DWGO_V("USERI3", 'S', useri3, both),
      DWGO_V("USERI4", 'S', useri4, both),       DWGO_V("USERI5", 'S', useri5, both),
      DWGO_V("USERR1", 'D', userr1, both),       DWGO_V("USERR2", 'D', userr2, both),
      DWGO_V("USERR3", 'D', userr3, both),       DWGO_V("USERR4", 'D', userr4, both),
      DWGO_V("USERR5", 'D', userr5, both),       DWGO_V("DIMALT", 'C', dimalt, bits),
      DWGO_V("DIMALTD", 'C', dimaltd, both),     DWGO_V("DIMASO", 'C', dimaso, bits),
      DWGO_V("DIMSHO", 'C', dimsho, bits),       DWGO_V("DIMPOST", 'T', dimpost, both),
      DWGO_V("DIMAPOST", 'T', dimapost, both),   DWGO_V("DIMALTF", 'D', dimaltf, both),
      DWGO_V("DIMLFAC", 'D', dimlfac, both),     DWGO_V("SPLINESEGS", 'S', splinesegs, both),
      DWGO_V("SPLFRAME", 'S', splframe, bits),   DWGO_V("ATTREQ", 'S', attreq, bits),
      DWGO_V("ATTDIA", 'S', attdia, bits),       DWGO_V("CHAMFERA", 'D', chamfera, both),
      DWGO_V("CHAMFERB", 'D', chamferb, both),   DWGO_V("MIRRTEXT", 'S', mirrtext, bits),
      DWGO_V("UCSORG", '3', ucsorg, both),       DWGO_V("UCSXDIR", '3', ucsxdir, both),
      DWGO_V("UCSYDIR", '3', ucsydir, both),     DWGO_V("TARGET", '3', view_target, old),
      DWGO_V("LENSLENGTH", 'D', lens_length, old), DWGO_V("VIEWTWIST", 'D', view_twist, old),
      DWGO_V("FRONTZ", 'D', front_clip, old),    DWGO_V("BACKZ", 'D', back_clip, old),
      DWGO_V("DIMTOFL", 'C', dimtofl, bits),     DWGO_V("DIMBLK1_T", 'T', dimblk1, both),
      DWGO_V("DIMBLK2_T", 'T', dimblk2, both),     DWGO_V("DIMSAH", 'C', dimsah, bits),
      DWGO_V("DIMTIX", 'C', dimtix, bits),       DWGO_V("DIMSOXD", 'C', dimsoxd, bits),
      DWGO_V("DIMTVP", 'D', dimtvp, both),       DWGO_V("SURFU", 'S', surfu, both),
      DWGO_V("SURFV", 'S', surfv, both),         DWGO_V("SURFTYPE", 'S', surftype, both),
      DWGO_V("SURFTAB1", 'S', surftab1, both),   DWGO_V("SURFTAB2", 'S', surftab2, both),
      DWGO_V("FLATLAND", 'S', v3_setting, old),  DWGO_V("SPLINETYPE", 'S', splinetype, both),
      DWGO_V("WORLDVIEW", 'S', worldview, bits), DWGO_V("DIMCLRD", 'K', dimclrd, both),
      DWGO_V("DIMCLRE", 'K', dimclre, both),     DWGO_V("DIMCLRT", 'K', dimclrt, both),
      DWGO_V("SHADEDGE", 'S', shadedge, both),   DWGO_V("SHADEDIF", 'S', shadedif, both),
      DWGO_V("UNITMODE", 'S', unitmode, both),   DWGO_V("DIMTFAC", 'D', dimtfac, both),
      DWGO_V("PUCSORG", '3', pucsorg, both),     DWGO_V("PUCSXDIR", '3', pucsxdir, both),
      DWGO_V("PUCSYDIR", '3', pucsydir, both),   DWGO_V("TILEMODE", 'S', tilemode, bits),
      DWGO_V("PLIMCHECK", 'S', plimcheck, bits), DWGO_V("PEXTMIN", '3', pextmin, both),
      DWGO_V("PEXTMAX", '3', pextmax, both),     DWGO_V("PLIMMIN", '2', plimmin, both),
      DWGO_V("PLIMMAX", '2', plimmax, both),     DWGO_V("PINSBASE", '3', pinsbase, both),
      DWGO_V("MAXACTVP", 'S', maxactvp, both),   DWGO_V("DIMGAP", 'D', dimgap, both),
      DWGO_V("PELEVATION", 'D', pelevation, both), DWGO_V("VISRETAIN", 'S', visretain, bits),
      DWGO_V("DELOBJ", 'C', delobj, r13 | DWGO_BIT), DWGO_V("DISPSILH", 'C', dispsilh, r13 | DWGO_BIT),
      DWGO_V("PICKSTYLE", 'C', pickstyle, r13),  DWGO_V("CMLJUST", 'S', cmljust, r13),
      DWGO_V("CELTSCALE", 'D', celtscale, r13),  DWGO_V("CHAMFERC", 'D', chamferc, r13),
      DWGO_V("CHAMFERD", 'D', chamferd, r13),    DWGO_V("CMLSCALE", 'D', cmlscale, r13),
      DWGO_V("DIMSD1", 'C', dimsd1, r13 | DWGO_BIT), DWGO_V("DIMSD2", 'C', dimsd2, r13 | DWGO_BIT),
      DWGO_V("DIMTOLJ", 'C', dimtolj, r13),      DWGO_V("DIMJUST", 'C', dimjust, r13),
      DWGO_V("DIMFIT", 'C', dimfit, r13),        DWGO_V("DIMUPT", 'C', dimupt, r13 | DWGO_BIT),
      DWGO_V("DIMTZIN", 'C', dimtzin, r13),      DWGO_V("DIMALTZ", 'C', dimaltz, r13),
      DWGO_V("DIMALTTZ", 'C', dimalttz, r13),    DWGO_V("DIMUNIT", 'S', dimunit, r13),
      DWGO_V("DIMAUNIT", 'S', dimaunit, r13),    DWGO_V("DIMDEC", 'S', dimdec, r13),
      DWGO_V("DIMTDEC", 'S', dimtdec, r13),      DWGO_V("DIMALTU", 'S', dimaltu, r13),
      DWGO_V("DIMALTTD", 'S', dimalttd, r13),    DWGO_V("CLAYER", 'H', clayer, both),
      DWGO_V("TEXTSTYLE", 'H', textstyle, both), DWGO_V("CELTYPE", 'H', celtype, both),
      DWGO_V("DIMSTYLE", 'H', dimstyle, both),   DWGO_V("DIMTXSTY", 'H', dimtxsty, r13),
      DWGO_V("CMLSTYLE", 'H', cmlstyle, r13),    DWGO_V("UCSNAME", 'H', ucsname, both),
      DWGO_V("PUCSNAME", 'H', pucsname, both),
  };
  return vars;
}
#undef DWGO_V

// The value variable i holds in drawing d of the header test, as the
// numbers (coordinates; a date as its day and milliseconds) or the text
// it is written with.  Each is unlike every other variable's in the same
// drawing; an on/off bit of the release-13 writer holds bit d of a number
// of the variable's own, so that no two bits agree in all drawings.  local
// numbers the variable among the bits, or among the integers, which stay
// below 128 (the judge reads the pre-R13 switches as bytes) but for the
// release-13 writer's shorts.
struct DwgoValue {
  std::vector<double> numbers;
  std::string text;
};
inline DwgoValue DwgoVarValue(size_t i, int d, bool bit, size_t local, bool r13) {
  const DwgoVar &v = DwgoVars()[i];
  DwgoValue x;
  double base = 1000.0 * (d + 1) + (double)i;
  switch (v.kind) {
    case 'S': case 'C': case 'K':
      if (bit) x.numbers = {(double)((local + 1) >> d & 1)};
      else if (r13 && v.kind == 'S') x.numbers = {2000.0 + 37.0 * (double)i + d};
      else x.numbers = {(double)(local + 1 + d)};
      break;
    case 'D': x.numbers = {base + 0.5}; break;
    case '2': x.numbers = {base + 0.25, base + 0.5}; break;
    case '3': x.numbers = {base + 0.25, base + 0.5, base + 0.75}; break;
    case 'J': x.numbers = {2450000.0 + (double)i + 100.0 * d, 1000.0 * (double)(i + 1) + d}; break;
    case 'T': x.text = "v" + std::to_string(i) + "d" + std::to_string(d); break;
    default: break;
  }
  return x;
}

// Sets variable i of the header to a value (references are left).
inline void DwgoVarSet(dwg_HeaderRecord *h, size_t i, const DwgoValue &x) {
  const DwgoVar &v = DwgoVars()[i];
  char *at = (char *)h + v.offset;
  switch (v.kind) {
    case 'S': case 'K': {
      int16_t n = (int16_t)x.numbers[0];
      memcpy(at, &n, 2);
      break;
    }
    case 'C': *(int8_t *)at = (int8_t)x.numbers[0]; break;
    case 'D': case '2': case '3': memcpy(at, x.numbers.data(), 8 * x.numbers.size()); break;
    case 'J': {
      dwg_DatePair p = {(int32_t)x.numbers[0], (int32_t)x.numbers[1]};
      memcpy(at, &p, sizeof p);
      break;
    }
    case 'T': snprintf(at, 16, "%s", x.text.c_str()); break;
    default: break;
  }
}

// The value of variable i as the header record holds it.
inline DwgoValue DwgoVarGet(const dwg_HeaderRecord *h, size_t i) {
  const DwgoVar &v = DwgoVars()[i];
  const char *at = (const char *)h + v.offset;
  DwgoValue x;
  switch (v.kind) {
    case 'S': case 'K': {
      int16_t n;
      memcpy(&n, at, 2);
      x.numbers = {(double)n};
      break;
    }
    case 'C': x.numbers = {(double)*(const int8_t *)at}; break;
    case 'D': case '2': case '3': {
      size_t n = v.kind == 'D' ? 1 : v.kind - '0';
      x.numbers.resize(n);
      memcpy(x.numbers.data(), at, 8 * n);
      break;
    }
    case 'J': {
      dwg_DatePair p;
      memcpy(&p, at, sizeof p);
      x.numbers = {(double)p.day, (double)p.ms};
      break;
    }
    case 'T': x.text.assign(at, strnlen(at, 16)); break;
    default: break;
  }
  return x;
}

// The name of the record a reference of the header names, "" for none.
inline std::string DwgoRefName(dwg_Slot slot, const std::string &var, const dwg_Handle &h) {
  if (var == "CLAYER") {
    dwg_LayerRecord r;
    return dwg_LayerGet(slot, &h, &r) ? r.name : "";
  }
  if (var == "TEXTSTYLE" || var == "DIMTXSTY") {
    dwg_StyleRecord r;
    return dwg_StyleGet(slot, &h, &r) ? r.name : "";
  }
  if (var == "CELTYPE") {
    dwg_LtypeRecord r;
    return dwg_LtypeGet(slot, &h, &r) ? r.name : "";
  }
  if (var == "DIMSTYLE") {
    dwg_DimstyleRecord r;
    return dwg_DimstyleGet(slot, &h, &r) ? r.name : "";
  }
  if (var == "UCSNAME" || var == "PUCSNAME") {
    dwg_UcsRecord r;
    return dwg_UcsGet(slot, &h, &r) ? r.name : "";
  }
  dwg_MlineStyleRecord r;
  return var == "CMLSTYLE" && dwg_MlineStyleGet(slot, &h, &r) ? r.name : "";
}

// Six drawings saved at a version code (4 or 5), every header variable
// the writer writes holding a value unlike the others' (the references
// naming records of their own), read back by the judge and compared by
// name; a variable the judge gives no value of (it reads some signed
// shorts and the pre-R13 references as nothing), or one of unread (which
// it gives a value of without reading it), is compared through the
// library's own open instead, and those are listed in *unjudged.  Skips
// nothing itself: *missing is set when the judge is not installed.
inline void DwgoCheckHeaderVariables(const DwgtScratch &scratch, int16_t version,
                                     const std::set<std::string> &unread, bool *missing,
                                     std::set<std::string> *unjudged) {
  const uint8_t writer = version == DWG_VERSION_R13 ? DWGO_R13 : DWGO_OLD;
  const std::vector<DwgoVar> &vars = DwgoVars();
  dwg_Slot slot = dwg_NewDrawing();
  ASSERT_NE(slot, 0);
  DwgdBuilder b(slot);
  std::map<std::string, dwg_Handle> refs = {
      {"CLAYER", b.Layer("HL", 3)},         {"TEXTSTYLE", b.Style("HS1", "txt")},
      {"DIMTXSTY", b.Style("HS2", "simplex")}, {"CELTYPE", b.Ltype("HLT", {0.5, -0.25})}};
  std::map<std::string, std::string> ref_names = {
      {"CLAYER", "HL"}, {"TEXTSTYLE", "HS1"}, {"DIMTXSTY", "HS2"}, {"CELTYPE", "HLT"},
      {"DIMSTYLE", "HD"}, {"UCSNAME", "HU1"}, {"PUCSNAME", "HU2"}};
  dwg_DimstyleRecord ds;
  dwg_DimstyleDefaults(slot, &ds);
  snprintf(ds.name, sizeof ds.name, "HD");
  ds.handle = b.Next();
  ASSERT_EQ(dwg_DimstyleAdd(slot, &ds), 1);
  refs["DIMSTYLE"] = ds.handle;
  for (const char *name : {"HU1", "HU2"}) {
    dwg_UcsRecord u;
    dwg_UcsDefaults(&u);
    snprintf(u.name, sizeof u.name, "%s", name);
    u.handle = b.Next();
    ASSERT_EQ(dwg_UcsAdd(slot, &u), 1);
    refs[name == std::string("HU1") ? "UCSNAME" : "PUCSNAME"] = u.handle;
  }
  dwg_TableRecord r;
  dwg_ObjectRewind(slot);
  for (uint32_t kind; (kind = dwg_ObjectKind(slot)) != 0;) {
    if (kind == DWG_OBJ_MLINESTYLE) {
      dwg_MlineStyleNext(slot, &r.mlinestyle);
      refs["CMLSTYLE"] = r.mlinestyle.handle;
      ref_names["CMLSTYLE"] = r.mlinestyle.name;
      break;
    }
    if (kind == DWG_OBJ_DICTIONARY) dwg_DictionaryNext(slot, &r.dictionary);
    else if (kind == DWG_OBJ_GROUP) dwg_GroupNext(slot, &r.group);
    else dwg_OtherObjectNext(slot, &r.other);
  }
  // The variables of this writer; the bits, and the bytes and colours,
  // numbered apart.
  std::vector<size_t> mine;
  std::set<size_t> bits;
  std::map<size_t, size_t> local;
  size_t counts[2] = {0, 0};
  for (size_t i = 0; i < vars.size(); i++) {
    if (!(vars[i].writers & writer)) continue;
    mine.push_back(i);
    if (writer == DWGO_R13 && (vars[i].writers & DWGO_BIT)) {
      bits.insert(i);
      local[i] = counts[0]++;
    } else if (strchr("SCK", vars[i].kind)) {
      local[i] = counts[1]++;
    }
  }
  ASSERT_LT(counts[0], 64u);
  ASSERT_LT(counts[1], 120u);
  auto value = [&](size_t i, int d) {
    return DwgoVarValue(i, d, bits.count(i), local.count(i) ? local[i] : 0, writer == DWGO_R13);
  };
  const int drawings = 6;
  std::vector<std::string> paths;
  for (int d = 0; d < drawings; d++) {
    dwg_HeaderRecord h;
    ASSERT_EQ(dwg_GetHeader(slot, &h), 1);
    for (size_t i : mine) {
      if (vars[i].kind == 'H') memcpy((char *)&h + vars[i].offset, &refs.at(vars[i].name), sizeof(dwg_Handle));
      else DwgoVarSet(&h, i, value(i, d));
    }
    ASSERT_EQ(dwg_SetHeader(slot, &h), 1);
    paths.push_back(scratch.Path("header" + std::to_string(d) + ".dwg"));
    ASSERT_EQ(dwg_SaveDrawing(slot, paths.back().c_str(), 0, version, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  }
  dwg_CloseDrawing(slot);
  // The judge over all six in one run.
  std::string names;
  for (size_t i : mine) names += (names.empty() ? "" : ",") + std::string(vars[i].name);
  std::string out = DwgoJudgeRun("--header " + names, paths).Finish(missing);
  if (*missing) return;
  std::vector<std::map<std::string, std::string>> judged;
  std::vector<std::string> status;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("file ", 0) == 0) judged.emplace_back(), status.emplace_back();
    if (judged.empty()) continue;
    if (line.rfind("status ", 0) == 0) status.back() = line;
    if (line.rfind("header ", 0) != 0) continue;
    size_t sp = line.find(' ', 7);
    judged.back()[line.substr(7, sp - 7)] = sp == std::string::npos ? "" : line.substr(sp + 1);
  }
  ASSERT_EQ(judged.size(), paths.size()) << out;
  ASSERT_NE(dwg_InitDwgReaders(), nullptr);
  for (int d = 0; d < drawings; d++) {
    SCOPED_TRACE("drawing " + std::to_string(d));
    EXPECT_EQ(status[d], "status ok");
    dwg_Slot opened = dwg_OpenDrawing(paths[d].c_str(), 1);
    ASSERT_NE(opened, 0) << dwg_ErrorCode;
    dwg_HeaderRecord got;
    ASSERT_EQ(dwg_GetHeader(opened, &got), 1);
    for (size_t i : mine) {
      const DwgoVar &v = vars[i];
      SCOPED_TRACE(v.name);
      const std::string &text = judged[d][v.name];
      if (text == "?" || text == "!" || unread.count(v.name)) {
        // The judge gives no value: the library's own open must.
        unjudged->insert(v.name);
        if (v.kind == 'H') {
          dwg_Handle h;
          memcpy(&h, (const char *)&got + v.offset, sizeof h);
          EXPECT_EQ(DwgoRefName(opened, v.name, h), ref_names.at(v.name));
        } else {
          DwgoValue want = value(i, d);
          DwgoValue have = DwgoVarGet(&got, i);
          EXPECT_EQ(have.numbers, want.numbers);
          EXPECT_EQ(have.text, want.text);
        }
        continue;
      }
      if (v.kind == 'H') {
        char hex[24];
        snprintf(hex, sizeof hex, "#%llX", (unsigned long long)dwg_HandleValue(&refs.at(v.name)));
        EXPECT_EQ(text, hex);
        continue;
      }
      DwgoValue want = value(i, d);
      if (v.kind == 'T') {
        EXPECT_EQ(text, want.text);
        continue;
      }
      std::vector<double> numbers;
      std::istringstream words(text);
      for (std::string w; words >> w;) numbers.push_back(strtod(w.c_str(), nullptr));
      if (v.kind == 'J') {
        // The judge gives a date as one number: the day, and behind the
        // point the milliseconds over 10^8.
        ASSERT_EQ(numbers.size(), 1u) << text;
        double day = std::floor(numbers[0]);
        EXPECT_EQ(std::vector<double>({day, std::round((numbers[0] - day) * 1e8)}), want.numbers) << text;
        continue;
      }
      EXPECT_EQ(numbers, want.numbers) << text;
    }
    dwg_CloseDrawing(opened);
  }
}

#endif

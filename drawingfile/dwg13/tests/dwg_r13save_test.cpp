// Drawings saved as release-13 DWG files through the save driver: the
// sample drawing with every kind the form carries, its expected file,
// what the outside DWG judge reads of it, and saves that fail part-way.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "bench/dwglib/dwglib_drawing.h"
#include "drawingfile/dwg13/tests/dwgw_sample.h"

namespace {

class DwgR13Save : public DwgtLib {
 protected:
  DwgtScratch scratch;
  std::vector<int16_t> notices;
  static DwgR13Save *current;
  static void Notice(int16_t n) { current->notices.push_back(n); }
  void SetUp() override {
    DwgtLib::SetUp();
    current = this;
    dwg_SetNoticeHook(Notice);
  }
  void TearDown() override {
    dwg_SetNoticeHook(nullptr);
    DwgtLib::TearDown();
  }
  std::string Save(dwg_Slot slot, const std::string &name = "out.dwg") {
    std::string path = scratch.Path(name);
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, 5, 0, 6, 1, 1), 1)
        << dwg_ErrorCode << " " << dwg_ErrorMessage((int16_t)dwg_ErrorCode);
    return DwgoRead(path);
  }
};
DwgR13Save *DwgR13Save::current = nullptr;

std::string FixturePath() { return std::string(ZV_SOURCE_DIR) + "/drawingfile/dwg13/tests/fixtures/sample-ac1012.dwg"; }

TEST_F(DwgR13Save, TheSampleDrawingIsWrittenAsTheExpectedFile) {
  dwg_Slot slot = DwgR13Sample();
  ASSERT_NE(slot, 0);
  dwg_Handle next = dwg_Context(slot)->next_handle;
  std::string first = Save(slot);
  // The save leaves the drawing as it was: saved again, the same bytes.
  EXPECT_EQ(dwg_HandleValue(&dwg_Context(slot)->next_handle), dwg_HandleValue(&next));
  EXPECT_TRUE(Save(slot, "again.dwg") == first);
  dwg_CloseDrawing(slot);
  if (getenv("DWGO_WRITE_FIXTURES")) {
    std::ofstream(FixturePath(), std::ios::binary) << first;
    return;
  }
  std::string expected = DwgoRead(FixturePath());
  ASSERT_FALSE(expected.empty()) << FixturePath();
  EXPECT_TRUE(first == expected) << "the file differs from " << FixturePath();
}

// One entity of a list as the test compares it: its kind (a 3DLINE is
// written as a LINE, the form having no other), handle, layer, colour and
// the first values of its kind (points, radius, a text).
struct Ent {
  dwg_EntityKind kind;
  uint64_t handle, layer;
  int16_t colour;
  std::vector<double> values;
  std::string text;
  bool operator==(const Ent &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Ent &e) {
  o << "{kind " << e.kind << " handle " << std::hex << e.handle << std::dec << " layer " << e.layer << " colour "
    << e.colour << " text '" << e.text << "' values";
  for (double v : e.values) o << " " << v;
  return o << "}";
}

std::vector<Ent> Entities(dwg_RecordList *list) {
  std::vector<Ent> out;
  if (!list) return out;
  dwg_EntityHeader h;
  dwg_EntityData d;
  dwg_EntityListRewind(list);
  for (dwg_EntityKind k; (k = dwg_EntityListNext(list, &h, &d)) != 0;) {
    Ent e{k == DWG_3DLINE ? (dwg_EntityKind)DWG_LINE : k, dwg_HandleValue(&h.handle), dwg_HandleValue(&h.layer),
          h.colour, {}, {}};
    auto put = [&e](const double *v, int n) { e.values.insert(e.values.end(), v, v + n); };
    switch (k) {
    case DWG_LINE: case DWG_3DLINE: put(d.line.start, 3), put(d.line.end, 3); break;
    case DWG_CIRCLE: put(d.circle.centre, 3), put(&d.circle.radius, 1); break;
    case DWG_ARC: put(d.arc.centre, 3), put(&d.arc.radius, 1), put(&d.arc.start, 1), put(&d.arc.end, 1); break;
    case DWG_VERTEX: put(d.vertex.location, 3); break;
    case DWG_INSERT: put(d.insert.insert, 3), put(&d.insert.x_scale, 1); break;
    case DWG_TEXT: put(d.text.insert, 3), e.text = d.text.text; break;
    default: break;
    }
    out.push_back(e);
  }
  return out;
}

// The names of a table's records, in list order.
template <typename R>
std::vector<std::string> TableNames(dwg_Slot s, int16_t (*rewind)(dwg_Slot), int16_t (*next)(dwg_Slot, R *)) {
  std::vector<std::string> out;
  R r;
  rewind(s);
  while (next(s, &r)) out.push_back(r.name);
  return out;
}

// Everything of a drawing the test compares: header values, the tables'
// names and the entities of model space, paper space and every block.
struct Whole {
  dwg_HeaderRecord header;
  std::vector<std::string> layers, ltypes, styles, dimstyles, appids, blocks;
  std::vector<Ent> model, paper;
  std::vector<std::pair<std::string, std::vector<Ent>>> block_entities;  // in list order
};

Whole WholeOf(dwg_Slot s) {
  Whole w;
  dwg_GetHeader(s, &w.header);
  w.layers = TableNames<dwg_LayerRecord>(s, dwg_LayerRewind, dwg_LayerNext);
  w.ltypes = TableNames<dwg_LtypeRecord>(s, dwg_LtypeRewind, dwg_LtypeNext);
  w.styles = TableNames<dwg_StyleRecord>(s, dwg_StyleRewind, dwg_StyleNext);
  w.dimstyles = TableNames<dwg_DimstyleRecord>(s, dwg_DimstyleRewind, dwg_DimstyleNext);
  w.appids = TableNames<dwg_AppidRecord>(s, dwg_AppidRewind, dwg_AppidNext);
  w.model = Entities(dwg_Context(s)->model_space);
  w.paper = Entities(dwg_Context(s)->paper_space);
  dwg_BlockRecord b;
  dwg_BlockRewind(s);
  while (dwg_BlockNext(s, &b)) {
    w.blocks.push_back(b.name);
    if (b.entities != dwg_Context(s)->model_space && b.entities != dwg_Context(s)->paper_space)
      w.block_entities.push_back({b.name, Entities(b.entities)});
  }
  return w;
}

// The library reads back the file its writer makes: the header variables
// as the drawing held them, every table entry, and every entity of model
// space, paper space and the blocks, in list order (each POLYLINE with all
// its vertices).
TEST_F(DwgR13Save, TheExpectedFileOpensWithTheDrawingsHeaderAndEntities) {
  dwg_Slot sample = DwgR13Sample();
  ASSERT_NE(sample, 0);
  Whole want = WholeOf(sample);
  dwg_CloseDrawing(sample);

  ASSERT_NE(dwg_InitDwgReaders(), nullptr);
  dwg_Slot s = dwg_OpenDrawing(FixturePath().c_str(), 1);
  ASSERT_NE(s, 0) << "error " << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  Whole got = WholeOf(s);
  dwg_CloseDrawing(s);
  const dwg_HeaderRecord &g = got.header, &h = want.header;
  EXPECT_EQ(g.ltscale, h.ltscale);
  EXPECT_EQ(g.textsize, h.textsize);
  EXPECT_EQ(g.lunits, h.lunits);
  EXPECT_EQ(g.luprec, h.luprec);
  EXPECT_EQ(g.fillmode, h.fillmode);
  EXPECT_EQ(g.dimscale, h.dimscale);
  EXPECT_EQ(g.dimclrt, h.dimclrt);
  EXPECT_STREQ(g.menu, h.menu);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(g.extmax[i], h.extmax[i]);
    EXPECT_EQ(g.insbase[i], h.insbase[i]);
  }
  EXPECT_EQ(g.tdcreate.day, h.tdcreate.day);
  EXPECT_EQ(dwg_HandleValue(&g.clayer), dwg_HandleValue(&h.clayer));
  EXPECT_EQ(got.layers, want.layers);
  EXPECT_EQ(got.ltypes, want.ltypes);
  EXPECT_EQ(got.styles, want.styles);
  EXPECT_EQ(got.dimstyles, want.dimstyles);
  EXPECT_EQ(got.appids, want.appids);
  EXPECT_EQ(got.blocks.size(), want.blocks.size());
  ASSERT_FALSE(want.model.empty());
  ASSERT_FALSE(want.paper.empty());
  ASSERT_FALSE(want.block_entities.empty());
  EXPECT_EQ(got.model, want.model);
  EXPECT_EQ(got.paper, want.paper);
  ASSERT_EQ(got.block_entities.size(), want.block_entities.size());
  for (size_t i = 0; i < want.block_entities.size(); i++) {
    const std::string &name = want.block_entities[i].first;
    // An anonymous block is written under a new number and read back
    // under its prefix.
    if (name[0] == '*') EXPECT_EQ(got.block_entities[i].first.substr(0, 1), "*") << name;
    else EXPECT_EQ(got.block_entities[i].first, name);
    EXPECT_EQ(got.block_entities[i].second, want.block_entities[i].second) << name;
  }
}

// ---- What the outside judge reads ------------------------------------------

// One entity as the judge gives it: its type, the block it stands in and
// its values by name.
struct Judged {
  std::string type, block;
  std::map<std::string, std::string> v;
};

// The judge's entities of a file by handle (upper-case hexadecimal), and
// its status line; missing when the judge is not installed.
std::map<std::string, Judged> JudgeEntities(const std::string &path, std::string *status, bool *missing) {
  std::map<std::string, Judged> out;
  std::string text = DwgoJudge(path, missing, "--entities");
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("status ", 0) == 0) *status = line;
    if (line.rfind("entity ", 0) != 0) continue;
    std::istringstream words(line);
    std::string word, handle, key;
    Judged j;
    words >> word >> handle >> j.type;
    // A word KEY=VALUE opens a value; other words continue the last one.
    while (words >> word) {
      size_t eq = word.find('=');
      bool opens = eq != std::string::npos && eq > 0 &&
                   word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.") == eq;
      if (opens) {
        key = word.substr(0, eq);
        j.v[key] = word.substr(eq + 1);
      } else if (!key.empty()) {
        j.v[key] += " " + word;
      }
    }
    j.block = j.v["block"];
    out[handle] = j;
  }
  return out;
}

std::string Hex(const dwg_Handle &h) {
  char t[24];
  snprintf(t, sizeof t, "%llX", (unsigned long long)dwg_HandleValue(&h));
  return t;
}

std::string StreamBytes(dwg_StreamData *block) {
  int32_t n = dwg_StreamDataLength(block);
  std::string b((size_t)(n > 0 ? n : 0), '\0');
  if (n <= 0) return b;
  dwg_Stream *s = dwg_StreamOpenRead(block);
  for (int32_t at = 0; at < n; at += 16384) dwg_StreamRead(s, &b[(size_t)at], (int16_t)std::min(16384, n - at));
  dwg_StreamClose(s);
  return b;
}

// The values an entity must come back with: names of the judge and the
// numbers or texts the library holds.
struct Expect {
  std::string type;                 // empty: the judge gives no entity of the kind
  std::vector<std::pair<std::string, double>> num;
  std::vector<std::pair<std::string, std::string>> text;
  void P(const std::string &k, const double *p, int n = 3) {
    const char *axes[3] = {".x", ".y", ".z"};
    for (int i = 0; i < n; i++) num.push_back({k + axes[i], p[i]});
  }
  void N(const std::string &k, double v) { num.push_back({k, v}); }
  void T(const std::string &k, const std::string &v) { text.push_back({k, v}); }
};

Expect Expected(const dwg_EntityHeader &h, const dwg_EntityData &d) {
  Expect e;
  switch (h.kind) {
  case DWG_LINE: case DWG_3DLINE:
    e.type = "LINE";
    e.P("startPoint", d.line.start);
    e.P("endPoint", d.line.end);
    break;
  case DWG_POINT: e.type = "POINT"; e.P("position", d.point.location); break;
  case DWG_CIRCLE:
    e.type = "CIRCLE";
    e.P("center", d.circle.centre);
    e.N("radius", d.circle.radius);
    break;
  case DWG_ARC:
    e.type = "ARC";
    e.P("center", d.arc.centre);
    e.N("radius", d.arc.radius);
    e.N("startAngle", d.arc.start);
    e.N("endAngle", d.arc.end);
    break;
  case DWG_SHAPE:
    e.type = "SHAPE";
    e.P("insertionPoint", d.shape.insert);
    e.N("size", d.shape.size);
    e.N("shapeNumber", d.shape.number);
    break;
  case DWG_TEXT:
    e.type = "TEXT";
    e.T("text", d.text.text);
    e.P("startPoint", d.text.insert, 2);
    e.N("textHeight", d.text.options.height);
    e.N("rotation", d.text.options.rotation);
    e.N("halign", d.text.options.halign);
    e.N("valign", d.text.options.valign);
    e.N("endPoint.x", d.text.options.align_x);
    e.N("endPoint.y", d.text.options.align_y);
    break;
  case DWG_SOLID:
    e.type = "SOLID";
    for (int i = 0; i < 4; i++) e.P("corner" + std::to_string(i + 1), d.trace.corners[i], 2);
    break;
  case DWG_3DFACE:
    e.type = "3DFACE";
    for (int i = 0; i < 4; i++) e.P("corner" + std::to_string(i + 1), d.face.corners[i]);
    e.N("flag", d.face.invisible);
    break;
  case DWG_POLYLINE:
    // The judge gives the 2-D and 3-D forms (their vertices with them) and
    // lists no polygon or face mesh: the library's own open reads those
    // back (TheExpectedFileOpensWithTheDrawingsHeaderAndEntities).
    if (d.polyline.flags & (16 | 64)) break;
    e.type = d.polyline.flags & 8 ? "POLYLINE3D" : "POLYLINE2D";
    e.N("flag", d.polyline.flags & ~8);
    break;
  case DWG_INSERT:
    if (d.insert.rows > 1 || d.insert.columns > 1) break;  // MINSERT
    e.type = "INSERT";
    e.P("insertionPoint", d.insert.insert);
    e.N("xScale", d.insert.x_scale);
    e.N("rotation", d.insert.rotation);
    break;
  case DWG_ATTRIB:
    e.type = "ATTRIB";
    e.T("text.text", d.attrib.value);
    e.T("tag", d.attrib.tag);
    e.P("text.startPoint", d.attrib.insert, 2);
    break;
  case DWG_ATTDEF:
    e.type = "ATTDEF";
    e.T("tag", d.attdef.tag);
    e.T("prompt", d.attdef.prompt);
    e.P("text.startPoint", d.attdef.insert, 2);
    break;
  case DWG_DIMENSION:
    e.type = "DIMENSION";
    e.P("definitionPoint", d.dimension.point10);
    e.N("textPoint.x", d.dimension.text_x);
    e.N("textPoint.y", d.dimension.text_y);
    e.T("text", d.dimension.text);
    break;
  case DWG_VIEWPORT:
    e.type = "VIEWPORT";
    e.P("viewportCenter", d.viewport.centre);
    e.N("width", d.viewport.width);
    e.N("height", d.viewport.height);
    break;
  case DWG_ELLIPSE:
    e.type = "ELLIPSE";
    e.P("center", d.ellipse.centre);
    e.P("majorAxisEndPoint", d.ellipse.major);
    e.N("axisRatio", d.ellipse.ratio);
    e.N("startAngle", d.ellipse.start);
    e.N("endAngle", d.ellipse.end);
    break;
  case DWG_SPLINE: {
    e.type = "SPLINE";
    e.N("degree", d.spline.degree);
    std::string b = StreamBytes(d.spline.data);
    const double *v = (const double *)b.data();
    size_t at = 0;
    for (int i = 0; i < d.spline.knot_count; i++) e.N("knots." + std::to_string(i), v[at++]);
    for (int i = 0; i < d.spline.control_count; i++) {
      e.P("controlPoints." + std::to_string(i), v + at);
      at += 3;
      if (d.spline.flags & 4) e.N("weights." + std::to_string(i), v[at++]);
    }
    for (int i = 0; i < d.spline.fit_count; i++, at += 3) e.P("fitPoints." + std::to_string(i), v + at);
    break;
  }
  case DWG_RAY: case DWG_XLINE:
    e.type = h.kind == DWG_RAY ? "RAY" : "XLINE";
    e.P("firstPoint", d.ray.base);
    e.P("unitDirection", d.ray.direction);
    break;
  case DWG_MTEXT:
    e.type = "MTEXT";
    e.P("insertionPoint", d.mtext.insert);
    e.N("textHeight", d.mtext.height);
    e.N("rectWidth", d.mtext.width);
    e.T("text", d.mtext.data ? StreamBytes(d.mtext.data) : std::string(d.mtext.text));
    break;
  case DWG_LEADER: {
    e.type = "LEADER";
    e.N("numberOfVertices", d.leader.vertex_count);
    std::string b = StreamBytes(d.leader.data);
    for (int i = 0; i < d.leader.vertex_count; i++)
      e.P("vertices." + std::to_string(i), (const double *)b.data() + 3 * i);
    break;
  }
  case DWG_TOLERANCE:
    e.type = "TOLERANCE";
    e.P("insertionPoint", d.tolerance.insert);
    e.T("text", d.tolerance.text);
    break;
  case DWG_MLINE: {
    e.type = "MLINE";
    e.N("numberOfVertices", d.mline.vertex_count);
    e.N("numberOfLines", d.mline.element_count);
    // The sample's vertices: three points, then two parameters of each
    // line's segments and none of its fill.
    std::string b = StreamBytes(d.mline.data);
    size_t step = 72 + d.mline.element_count * (2 + 16 + 2);
    for (int i = 0; i < d.mline.vertex_count; i++)
      e.P("vertices." + std::to_string(i) + ".vertex", (const double *)(b.data() + step * i));
    break;
  }
  case DWG_3DSOLID: e.type = "3DSOLID"; break;
  // The judge lists no TRACE (the library's own open reads it back, as
  // above), no REGION and no entity of the sample's class; BLOCK, ENDBLK,
  // VERTEX and SEQEND go with their owners.
  default: break;
  }
  return e;
}

// Status bits the judge may give for the sample drawing, each for a limit
// of its own (never a check value or a section of ours, bit 1):
//  4   an entity of a class it does not know (the sample's own class);
//  64  the modeler data of REGION and 3DSOLID, which it does not take
//      in the form the library writes.
const int kAllowedFlags = 4 | 64;

// The judge's status bits (255 when it could not read the file).
int Flags(const std::string &status) {
  if (status == "status ok") return 0;
  return status.rfind("status flags ", 0) == 0 ? std::stoi(status.substr(13)) : 255;
}

// The judge's "handles SEED TOP" line: the file's seed and its highest
// object handle ({0, 0} without the line).
std::pair<uint64_t, uint64_t> JudgedHandles(const std::set<std::string> &lines) {
  for (const std::string &l : lines)
    if (l.rfind("handles ", 0) == 0) {
      std::istringstream in(l.substr(8));
      std::string seed, top;
      in >> seed >> top;
      if (seed.empty() || seed == "?" || top.empty()) return {0, 0};
      return {std::stoull(seed, nullptr, 16), std::stoull(top, nullptr, 16)};
    }
  return {0, 0};
}

TEST_F(DwgR13Save, TheOutsideJudgeReadsEveryEntityTableAndBlock) {
  dwg_Slot slot = DwgR13Sample();
  ASSERT_NE(slot, 0);
  std::string file = Save(slot);
  std::string path = scratch.Path("out.dwg");
  std::string status;
  bool missing = false;
  std::map<std::string, Judged> got = JudgeEntities(path, &status, &missing);
  if (missing) {
    dwg_CloseDrawing(slot);
    if (getenv("CI")) FAIL() << "the DWG judge is not installed";
    GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";
  }
  EXPECT_EQ(Flags(status) & ~kAllowedFlags, 0) << status;

  const dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg_EntityHeader h;
  dwg_EntityData d;
  dwg_BlockRecord block;
  int checked = 0;
  std::set<std::string> types;
  std::string owner;
  dwg_BlockRewind(slot);
  while (dwg_BlockNext(slot, &block)) {
    bool anonymous = block.name[0] == '*' && block.entities != dwg_Context(slot)->model_space &&
                     block.entities != dwg_Context(slot)->paper_space;
    dwg_EntityListRewind(block.entities);
    while (dwg_EntityListNext(block.entities, &h, &d)) {
      Expect e = Expected(h, d);
      if (e.type.empty()) continue;
      SCOPED_TRACE(e.type + " " + Hex(h.handle));
      auto it = got.find(Hex(h.handle));
      ASSERT_NE(it, got.end());
      const Judged &j = it->second;
      EXPECT_EQ(j.type, e.type);
      // An attribute is its INSERT's; an anonymous block is renumbered.
      if (h.kind == DWG_INSERT) owner = Hex(h.handle);
      if (h.kind == DWG_ATTRIB) EXPECT_EQ(j.v.at("ownerBlockRecordSoftId"), owner);
      else if (anonymous) EXPECT_EQ(j.block.substr(0, 2), "*U");
      else EXPECT_EQ(j.block, block.name);
      dwg_LayerRecord layer;
      ASSERT_EQ(dwg_LayerGet(slot, &h.layer, &layer), 1);
      EXPECT_EQ(j.v.at("layer"), layer.name);
      dwg_LtypeRecord ltype;
      std::string lt = dwg_HandleCompare(&h.linetype, &side->bylayer) == 0 ? ""
                       : dwg_LtypeGet(slot, &h.linetype, &ltype) ? ltype.name : "?";
      EXPECT_EQ(j.v.at("lineType"), lt);
      for (auto &[k, want] : e.num) {
        auto v = j.v.find(k);
        ASSERT_NE(v, j.v.end()) << k;
        EXPECT_NEAR(std::stod(v->second), want, 1e-9) << k;
      }
      for (auto &[k, want] : e.text) {
        auto v = j.v.find(k);
        ASSERT_NE(v, j.v.end()) << k;
        EXPECT_EQ(v->second, want) << k;
      }
      checked++;
      types.insert(e.type);
    }
  }
  EXPECT_EQ(types.size(), 24u);
  // Every table entry, every block with its entities, the header
  // variables the sample sets.
  std::string summary = DwgoJudge(path, &missing);
  std::set<std::string> lines;
  std::istringstream in(summary);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  auto [seed, top] = JudgedHandles(lines);
  EXPECT_GT(seed, top) << std::hex << "HANDSEED " << seed << ", the highest handle " << top;
  for (const char *fact :
       {"version AC1012", "table LAYER 0", "table LAYER WALLS", "table LAYER NOTES", "table LAYER AXES",
        "table LTYPE BYBLOCK", "table LTYPE BYLAYER", "table LTYPE CONTINUOUS", "table LTYPE DASHED",
        "table LTYPE CENTER", "table STYLE STANDARD", "table STYLE ROMANS", "table APPID ACAD",
        "table APPID KAVRO", "table DIMSTYLE STANDARD", "table VPORT *ACTIVE", "table BLOCK_RECORD *MODEL_SPACE",
        "table BLOCK_RECORD *PAPER_SPACE", "table BLOCK_RECORD DOOR", "table BLOCK_RECORD *U1", "block DOOR 3",
        "block *U1 1", "block *PAPER_SPACE 3", "header LTSCALE 2.5", "header TEXTSIZE 0.35",
        "header INSBASE 1 2 3", "header LIMMAX 420 297", "header ORTHOMODE 1", "header PDMODE 3",
        "header LUNITS 4", "header DIMSCALE 2", "header CLAYER WALLS", "header MENU kavro"})
    EXPECT_TRUE(lines.count(fact)) << fact;
  EXPECT_GE(checked, 45);
  dwg_CloseDrawing(slot);
}

// A drawing of n blocks, half of them anonymous (named as other programs
// name them: *X, *D and *U with a number), each with one entity (a LINE
// in a named block, a CIRCLE in an anonymous one) and inserted once in
// model space.
dwg_Slot BlocksDrawing(int n) {
  dwg_Slot slot = dwg_NewDrawing();
  if (!slot) return 0;
  DwgdBuilder b(slot);
  const char *prefixes[3] = {"*X", "*D", "*U"};
  for (int i = 0; i < n; i++) {
    char name[32];
    bool anonymous = i % 2 == 1;
    if (anonymous) snprintf(name, sizeof name, "%s%d", prefixes[i / 2 % 3], i / 2 + 1);
    else snprintf(name, sizeof name, "B%04d", i / 2);
    dwg_Handle h = b.Block(name);
    dwg_RecordList *list = dwg_FindBlockEntities(slot, &h);
    b.Begin(DWG_BLOCK);
    snprintf(b.ed.block.name, sizeof b.ed.block.name, "%s", name);
    b.Add(list);
    b.Begin(anonymous ? DWG_CIRCLE : DWG_LINE);
    if (anonymous) b.ed.circle.radius = 1 + i;
    else b.ed.line.end[0] = 1 + i;
    b.Add(list);
    b.Begin(DWG_ENDBLK);
    b.Add(list);
    b.Begin(DWG_INSERT);
    b.ed.insert.block = h;
    b.ed.insert.insert[0] = i;
    b.ed.insert.x_scale = b.ed.insert.y_scale = b.ed.insert.z_scale = 1;
    b.Add(b.Model());
  }
  return slot;
}

// Drawings as large as callers make them, each read whole by the judge:
// no status flag (no check value of ours among them), as many objects of
// each kind as were written, every block apart (an anonymous block under
// its *U name: its record is written under the name's first two
// characters, which neither the judge nor the library's open merges),
// and HANDSEED above the highest handle the judge reads.  The judge reads
// each file while the next is made.
TEST_F(DwgR13Save, LargeDrawingsAreReadWholeByTheJudge) {
  struct Case {
    const char *what;
    dwg_Slot (*make)();
    const char *mode;                 // the judge's
    std::vector<std::string> facts;   // lines of its output
  } cases[] = {
      {"100,000 entities with handles of the caller's", [] { return DwglibDrawing(100000); }, "--types",
       {"type LINE 25000", "type CIRCLE 25000", "type ARC 25000", "type TEXT 25000", "type BLOCK_HEADER 2"}},
      {"1,000 blocks, 500 of them anonymous", [] { return BlocksDrawing(1000); }, "--summary",
       {"count INSERT 1000", "block *MODEL_SPACE 1000", "block *PAPER_SPACE 0"}},
  };
  for (int i = 0; i < 500; i++) {
    cases[1].facts.push_back("block B" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + " 1");
    cases[1].facts.push_back("block *U" + std::to_string(i + 1) + " 1");
  }
  std::vector<std::unique_ptr<DwgoJudgeRun>> runs;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dwg_Slot slot = c.make();
    ASSERT_NE(slot, 0);
    std::string name = "large" + std::to_string(runs.size()) + ".dwg";
    Save(slot, name);
    dwg_CloseDrawing(slot);
    runs.push_back(std::make_unique<DwgoJudgeRun>(c.mode, std::vector<std::string>{scratch.Path(name)}));
  }
  for (size_t k = 0; k < runs.size(); k++) {
    const Case &c = cases[k];
    SCOPED_TRACE(c.what);
    bool missing = false;
    std::string out = runs[k]->Finish(&missing);
    DWGO_NEED_JUDGE(missing);
    std::set<std::string> lines = DwgoLines(out);
    EXPECT_TRUE(lines.count("status ok")) << out.substr(0, out.find('\n'));
    for (const std::string &fact : c.facts) EXPECT_TRUE(lines.count(fact)) << fact;
    auto blocks = [](const auto &texts) {
      return std::count_if(texts.begin(), texts.end(), [](const std::string &l) { return l.rfind("block ", 0) == 0; });
    };
    EXPECT_EQ(blocks(lines), blocks(c.facts)) << "no other block";
    auto [seed, top] = JudgedHandles(lines);
    EXPECT_GT(top, 0u);
    EXPECT_GT(seed, top) << std::hex << "HANDSEED " << seed << ", the highest handle " << top;
  }
}

// Every header variable of the header-variables section, each of a value
// of its own in six drawings (each on/off bit on in a pattern of its
// own), comes back from the judge under its name; the judge gives the
// user integers and TREEDEPTH no value, so the library's own open answers
// for them.
TEST_F(DwgR13Save, TheJudgeReadsEveryHeaderVariableUnderItsName) {
  bool missing = false;
  std::set<std::string> unjudged;
  DwgoCheckHeaderVariables(scratch, 5, {}, &missing, &unjudged);
  DWGO_NEED_JUDGE(missing);
  EXPECT_EQ(unjudged, (std::set<std::string>{"TREEDEPTH", "USERI1", "USERI2", "USERI3", "USERI4", "USERI5"}));
}

// ---- Saves that fail -------------------------------------------------------

class DwgR13SaveFails : public DwgR13Save {
 protected:
  rlimit saved = {};
  void SetUp() override {
    DwgR13Save::SetUp();
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &saved);
    DwgR13Save::TearDown();
  }
  // The save fails with the code; the old target stays, nothing else.
  void ExpectFailed(dwg_Slot slot, const std::string &target, int32_t code) {
    EXPECT_EQ(dwg_SaveDrawing(slot, target.c_str(), 0, 5, 0, 6, 1, 1), 0);
    EXPECT_EQ(dwg_ErrorCode, code);
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"old.dwg"}));
    EXPECT_EQ(DwgoRead(target), "the old file");
  }
};

TEST_F(DwgR13SaveFails, AWriteFailingAnywhereLeavesTheOldTargetAndNoTemporary) {
  dwg_Slot slot = DwgR13Sample();
  ASSERT_NE(slot, 0);
  std::string whole = Save(slot, "whole.dwg");
  std::filesystem::remove(scratch.Path("whole.dwg"));
  ASSERT_GT(whole.size(), 1000u);
  std::string target = scratch.Write("old.dwg", "the old file");
  // Limits inside the head, at and around every section's start, inside
  // the object data and the map, and just short of the end.
  std::vector<long> limits = {10, 63, 70};
  for (int l = 0; l < 4; l++) {
    long at = (long)DwgtGet4(whole, 21 + 4 + 9 * l + 1);
    for (long d : {-1L, 0L, 1L, 17L}) limits.push_back(at + d);
  }
  uint32_t objects = DwgtGet4(whole, DwgtGet4(whole, 21 + 4 + 27 + 1) + 16);
  for (long at : {(long)objects, (long)objects + 1000, (long)whole.size() / 2, (long)whole.size() - 1})
    limits.push_back(at);
  for (long limit : limits) {
    SCOPED_TRACE(limit);
    rlimit r = saved;
    r.rlim_cur = (rlim_t)limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    ExpectFailed(slot, target, DWG_ERR_WRITE);
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  dwg_CloseDrawing(slot);
}

TEST_F(DwgR13SaveFails, AnUnframedBlockOrAWriterThatFailsStopsTheSave) {
  std::string target = scratch.Write("old.dwg", "the old file");
  struct Case {
    const char *what;
    std::vector<dwg_EntityKind> kinds;  // a block's list
    int32_t code;
  } cases[] = {
      {"no ENDBLK", {DWG_BLOCK, DWG_LINE}, DWG_ERR_BLOCK_FRAME},
      {"no BLOCK first", {DWG_LINE, DWG_BLOCK, DWG_ENDBLK}, DWG_ERR_BLOCK_FRAME},
      {"a second BLOCK inside", {DWG_BLOCK, DWG_LINE, DWG_BLOCK, DWG_ENDBLK}, DWG_ERR_BLOCK_FRAME},
      {"an ENDBLK inside", {DWG_BLOCK, DWG_ENDBLK, DWG_LINE, DWG_ENDBLK}, DWG_ERR_BLOCK_FRAME},
      {"empty", {}, DWG_ERR_BLOCK_FRAME},
      {"a LEADER of a style that is not there", {DWG_BLOCK, DWG_LEADER, DWG_ENDBLK}, DWG_ERR_NO_DIMSTYLE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dwg_Slot slot = dwg_NewDrawing();
    ASSERT_NE(slot, 0);
    DwgdBuilder b(slot);
    dwg_Handle h = b.Block("B");
    dwg_RecordList *list = dwg_FindBlockEntities(slot, &h);
    for (dwg_EntityKind kind : c.kinds) {
      b.Begin(kind);
      if (kind == DWG_BLOCK) snprintf(b.ed.block.name, sizeof b.ed.block.name, "B");
      if (kind == DWG_LEADER) b.ed.leader.dimstyle = dwg_HandleMake(0x7777);
      b.Add(list);
    }
    ExpectFailed(slot, target, c.code);
    dwg_CloseDrawing(slot);
  }
}

TEST_F(DwgR13SaveFails, EveryAllocationOfASaveFailingInTurnLeavesNothingBehind) {
  dwg_Slot slot = DwgR13Sample();
  ASSERT_NE(slot, 0);
  EXPECT_GT(DwgoSaveFailingEachAllocation(slot, scratch, 5), 10);
  dwg_CloseDrawing(slot);
}

TEST_F(DwgR13Save, ATextLongerThanATextValueHoldsIsCutWithOneNotice) {
  dwg_Slot slot = dwg_NewDrawing();
  ASSERT_NE(slot, 0);
  DwgdBuilder b(slot);
  b.Begin(DWG_MTEXT);
  b.ed.mtext.height = 1;
  b.ed.mtext.data = StreamOf(LongText(70000));
  dwg_Handle mtext = b.eh.handle;
  b.Add(b.Model());
  std::string file = Save(slot);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), DWG_NOTICE_TEXT_CUT), 1);
  dwg_CloseDrawing(slot);
  // The text written is its first 65535 bytes.
  std::string status;
  bool missing = false;
  std::map<std::string, Judged> got = JudgeEntities(scratch.Path("out.dwg"), &status, &missing);
  if (missing) {
    if (getenv("CI")) FAIL() << "the DWG judge is not installed";
    GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";
  }
  ASSERT_TRUE(got.count(Hex(mtext)));
  const std::string &text = got[Hex(mtext)].v["text"];
  EXPECT_EQ(text.size(), 65535u);
  EXPECT_TRUE(text == LongText(65535)) << text.substr(0, 80) << " ... " << text.substr(text.size() > 80 ? text.size() - 80 : 0);
}

TEST_F(DwgR13Save, EntitiesWhoseStreamsAreShortArePassedOverWithANotice) {
  dwg_Slot slot = dwg_NewDrawing();
  ASSERT_NE(slot, 0);
  DwgdBuilder b(slot);
  dwg_Handle standard = {};
  dwg_DimstyleFind(slot, "STANDARD", &standard);
  Packed three;
  three.P(0, 0, 0).P(1, 1, 0).P(2, 0, 0);
  struct Case {
    const char *what;
    dwg_EntityKind kind;
    void (*set)(dwg_EntityData &, const std::string &);
    int16_t notice;
  } cases[] = {
      {"SPLINE knots beyond the stream", DWG_SPLINE,
       [](dwg_EntityData &d, const std::string &s) {
         d.spline.degree = 1;
         d.spline.knot_count = 9;  // 72 bytes of knots alone
         d.spline.control_count = 2;
         d.spline.data = StreamOf(s);
       },
       DWG_NOTICE_ENTITY_SHORT},
      {"SPLINE fit points beyond the stream", DWG_SPLINE,
       [](dwg_EntityData &d, const std::string &s) {
         d.spline.degree = 3;
         d.spline.fit_count = 4;
         d.spline.data = StreamOf(s);
       },
       DWG_NOTICE_ENTITY_SHORT},
      {"LEADER points beyond the stream", DWG_LEADER,
       [](dwg_EntityData &d, const std::string &s) {
         d.leader.vertex_count = 4;
         d.leader.data = StreamOf(s);
       },
       DWG_NOTICE_ENTITY_SHORT},
      {"MLINE vertices beyond the stream", DWG_MLINE,
       [](dwg_EntityData &d, const std::string &s) {
         d.mline.vertex_count = 2;
         d.mline.element_count = 1;
         d.mline.data = StreamOf(s);
       },
       DWG_NOTICE_ENTITY_SHORT},
      {"class entity data beyond the stream", (dwg_EntityKind)500,
       [](dwg_EntityData &d, const std::string &) {
         d.klass.data_bits = 80;
         d.klass.data = StreamOf("short");
       },
       DWG_NOTICE_ENTITY_SHORT},
      {"REGION without data", DWG_REGION, [](dwg_EntityData &, const std::string &) {},
       DWG_NOTICE_MODELER_PASSED},
  };
  // Each between two lines that link around it.
  std::vector<dwg_Handle> lines, passed;
  for (const Case &c : cases) {
    b.Begin(DWG_LINE);
    lines.push_back(b.eh.handle);
    b.Add(b.Model());
    b.Begin(c.kind);
    if (c.kind == DWG_LEADER) b.ed.leader.dimstyle = standard;
    c.set(b.ed, three.b);
    passed.push_back(b.eh.handle);
    b.Add(b.Model());
  }
  b.Begin(DWG_LINE);
  lines.push_back(b.eh.handle);
  b.Add(b.Model());
  notices.clear();
  Save(slot);
  dwg_CloseDrawing(slot);
  for (const Case &c : cases)
    EXPECT_GE(std::count(notices.begin(), notices.end(), c.notice), 1) << c.what;
  std::string status;
  bool missing = false;
  std::map<std::string, Judged> got = JudgeEntities(scratch.Path("out.dwg"), &status, &missing);
  if (missing) {
    if (getenv("CI")) FAIL() << "the DWG judge is not installed";
    GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";
  }
  EXPECT_EQ(Flags(status), 0) << status;
  for (const dwg_Handle &h : passed) EXPECT_EQ(got.count(Hex(h)), 0u) << Hex(h);
  for (const dwg_Handle &h : lines) EXPECT_EQ(got.count(Hex(h)), 1u) << Hex(h);
}

}  // namespace

// Test support for round trips of whole drawings: every entity of a
// drawing's lists written out as one line of text, field by field, with
// the records it names by table and name instead of by handle.  Two
// drawings that hold the same entities give the same lines whatever
// handles their tables took; a line that differs names the field.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_TRIP_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_TRIP_H

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drawingfile/drawing/tests/dwgd.h"

// Walks a drawing's entity lists and compares the resulting text line by line. DwgtTripDrawing
// finds the lists of both spaces and the other blocks, and hands each to DwgtTripLines, which
// reads it entity by entity. One DwgtTripLine serves a whole list: Entity starts its string
// afresh, the small helpers append to it, and the result is copied out before the next entity.
// References are looked up in the tables of the slot, so the slot must be that of the drawing the
// entities belong to. DwgtExpectSameLines then matches two such results by position, and
// DwgtTableNames gives the named tables in a similar form.
struct DwgtTripLine {
  dwg_Slot slot;
  bool handles;                     // entity handles are compared too
  bool short_anonymous;             // anonymous blocks by their two-character prefix
  // The line being built. The helpers only append to it, so a caller that skips Entity must clear
  // it first.
  std::string out;

  // Integers and flags pass through double as well. Seventeen significant digits tell any two
  // different finite doubles apart, so 0.1 prints as 0.10000000000000001 and a change in the last
  // bit shows. Zero and minus zero give different text though they compare equal as numbers.
  void Num(const char *name, double v) {
    char b[64];
    snprintf(b, sizeof b, " %s=%.17g", name, v);
    out += b;
  }
  // Reads exactly three doubles from p. Each takes at most 24 characters in this format, which
  // leaves room in the buffer for a label of up to 49; a longer one would cut the line's text
  // short.
  void Pt(const char *name, const double *p) {
    char b[128];
    snprintf(b, sizeof b, " %s=(%.17g,%.17g,%.17g)", name, p[0], p[1], p[2]);
    out += b;
  }
  // Stops at the terminator or at the field's size, whichever comes first, so a field filled to
  // its last byte is not read past its end. What follows the terminator does not count as a
  // difference.
  void Text(const char *name, const char *t, size_t size) {
    out += std::string(" ") + name + "=\"" + std::string(t, strnlen(t, size)) + "\"";
  }
  // A reference: the table and the name of the record it names, "null",
  // or the bare handle when no table holds it.
  void Ref(const char *name, const dwg_Handle &h) {
    out += std::string(" ") + name + "=" + RefName(h);
  }
  // Tries the tables in a fixed order and the first that knows the handle gives the prefix. The
  // prefix keeps a layer and a line type of the same name apart.
  std::string RefName(const dwg_Handle &h) {
    if (dwg_HandleIsNull(&h)) return "null";
    const dwg_SideRecord *side = dwg_SideRecords[slot];
    // dwg_HandleCompare gives 0 for equal handles, hence the negation. These two handles come from
    // the side record and are settled before any table is asked.
    if (!dwg_HandleCompare(&h, &side->bylayer)) return "ltype:BYLAYER";
    if (!dwg_HandleCompare(&h, &side->byblock)) return "ltype:BYBLOCK";
    dwg_LayerRecord la;
    if (dwg_LayerGet(slot, &h, &la)) return std::string("layer:") + la.name;
    dwg_LtypeRecord lt;
    if (dwg_LtypeGet(slot, &h, &lt)) return std::string("ltype:") + lt.name;
    dwg_StyleRecord st;
    // The font goes in beside the name, so styles that share a name but not a font still give
    // different text.
    if (dwg_StyleGet(slot, &h, &st)) return std::string("style:") + st.name + "/" + st.font;
    dwg_BlockRecord bl;
    if (dwg_BlockGet(slot, &h, &bl)) return std::string("block:") + BlockName(bl.name);
    dwg_DimstyleRecord ds;
    if (dwg_DimstyleGet(slot, &h, &ds)) return std::string("dimstyle:") + ds.name;
    dwg_AppidRecord ap;
    if (dwg_AppidGet(slot, &h, &ap)) return std::string("appid:") + ap.name;
    dwg_MlineStyleRecord ml;
    if (dwg_MlineStyleGet(slot, &h, &ml)) return std::string("mlinestyle:") + ml.name;
    // This text depends on the handle's number, so here two drawings agree only if both use the
    // same value.
    return "handle:" + std::to_string(dwg_HandleValue(&h));
  }
  std::string BlockName(const char *name) const {
    std::string n = name;
    // With the flag set, "*D12" and "*D7" both become "*D", so a renumbered anonymous block is no
    // difference. The two space names are kept whole because they also begin with an asterisk; the
    // match is exact, including case.
    if (short_anonymous && n.size() > 2 && n[0] == '*' && n != "*MODEL_SPACE" && n != "*PAPER_SPACE") n.resize(2);
    return n;
  }
  void Bytes(const uint8_t *v, size_t n) {
    char b[4];
    for (size_t i = 0; i < n; i++) {
      // Two digits with a leading zero, so 10 gives "0a" and byte boundaries stay readable; the
      // fourth place in the buffer is spare after the terminator.
      snprintf(b, sizeof b, "%02x", v[i]);
      out += b;
    }
  }
  // A stream's bytes in hex.
  void Stream(const char *name, dwg_StreamData *block) {
    out += std::string(" ") + name + "=";
    // A null block prints "none", while a stream that is there but has no bytes prints nothing
    // after the equals sign, so the two cases differ.
    if (!block) {
      out += "none";
      return;
    }
    dwg_Stream *s = dwg_StreamOpenRead(block);
    uint8_t c;
    while (s && dwg_StreamGetByte(s, &c)) Bytes(&c, 1);
    if (s) dwg_StreamClose(s);
  }
  // Extended data item by item; the references of 1001 (application) and
  // 1003 (layer) by name, texts as texts, the rest as bytes.
  void Xdata(dwg_StreamData *block) {
    // An entity without extended data adds nothing to its line.
    if (!block) return;
    dwg_Stream *s = dwg_StreamOpenRead(block);
    dwg_XdataItem item;
    while (s && dwg_ReadXdataItem(s, &item)) {
      out += " x" + std::to_string(item.code) + "=";
      if (item.code == 1001 || item.code == 1003) {
        dwg_Handle h;
        // The value is a plain byte array, so the handle's eight bytes are copied out before
        // RefName can look them up.
        memcpy(h.b, item.value, 8);
        out += RefName(h);
      } else if (item.code == 1000) {
        out += "\"" + std::string((const char *)item.value, strnlen((const char *)item.value, sizeof item.value)) + "\"";
      } else if (item.code == 1002) {
        // A control item is a single character, the opening or closing brace, and is written as it
        // stands.
        out += (char)item.value[0];
      } else {
        // The value's bytes by the group code's size (1004: its length).
        size_t n = item.code == 1005 || (item.code >= 1040 && item.code <= 1042) ? 8
                   : item.code >= 1010 && item.code <= 1013                        ? 24
                   : item.code == 1070                                             ? 2
                   : item.code == 1071                                             ? 4
                                                                                   : item.length;
        // Holds the count to the array's size, since the length comes from the item itself.
        Bytes(item.value, n < sizeof item.value ? n : sizeof item.value);
      }
    }
    if (s) dwg_StreamClose(s);
  }
  // Shared by text, attribute definitions and attributes, so a field added here shows in the lines
  // of all three.
  void Options(const dwg_TextOptions &o) {
    Num("height", o.height), Num("rotation", o.rotation), Num("width", o.width_factor);
    Num("oblique", o.oblique), Num("generation", o.generation), Num("halign", o.halign);
    Num("valign", o.valign), Num("align_x", o.align_x), Num("align_y", o.align_y);
    Ref("style", o.style);
  }

  void Entity(const dwg_EntityHeader &h, const dwg_EntityData &d) {
    // Assigns where the helpers append: this drops the previous entity's line. The fields common
    // to all kinds come next, then the extended data, then those of the kind.
    out = "kind=" + std::to_string(h.kind);
    if (handles) out += " handle=" + std::to_string(dwg_HandleValue(&h.handle));
    Ref("layer", h.layer), Ref("ltype", h.linetype), Num("thickness", h.thickness), Num("colour", h.colour);
    Pt("extrusion", h.extrusion), Num("ltscale", h.ltscale), Num("flags", h.flags);
    Xdata(h.xdata);
    // The kind decides which member of the data is read; the others are not touched.
    switch (h.kind) {
      case DWG_LINE: case DWG_3DLINE:
        Pt("start", d.line.start), Pt("end", d.line.end);
        break;
      case DWG_POINT:
        Pt("at", d.point.location), Num("x_angle", d.point.x_angle);
        break;
      case DWG_CIRCLE:
        Pt("centre", d.circle.centre), Num("radius", d.circle.radius);
        break;
      case DWG_SHAPE:
        Pt("insert", d.shape.insert), Num("size", d.shape.size), Num("number", d.shape.number);
        Num("rotation", d.shape.rotation), Num("x_scale", d.shape.x_scale), Num("oblique", d.shape.oblique);
        Ref("style", d.shape.style);
        break;
      case DWG_ELLIPSE:
        Pt("centre", d.ellipse.centre), Pt("major", d.ellipse.major), Num("ratio", d.ellipse.ratio);
        Num("start", d.ellipse.start), Num("end", d.ellipse.end);
        break;
      case DWG_SPLINE:
        Num("degree", d.spline.degree), Num("flags", d.spline.flags), Num("knots", d.spline.knot_count);
        Num("controls", d.spline.control_count), Num("fits", d.spline.fit_count);
        Num("knot_tol", d.spline.knot_tolerance), Num("control_tol", d.spline.control_tolerance);
        Num("fit_tol", d.spline.fit_tolerance), Pt("start_tan", d.spline.start_tangent);
        Pt("end_tan", d.spline.end_tangent), Stream("data", d.spline.data);
        break;
      case DWG_TEXT:
        Pt("insert", d.text.insert), Options(d.text.options), Text("text", d.text.text, sizeof d.text.text);
        break;
      case DWG_ARC:
        Pt("centre", d.arc.centre), Num("radius", d.arc.radius), Num("start", d.arc.start), Num("end", d.arc.end);
        break;
      case DWG_TRACE: case DWG_SOLID:
        // The corners share one label, so their order in the line is what tells them apart.
        for (const double *c : d.trace.corners) Pt("corner", c);
        break;
      case DWG_REGION: case DWG_3DSOLID: case DWG_BODY:
        Stream("data", d.modeler.data), Num("trailing", d.modeler.trailing);
        break;
      case DWG_BLOCK:
        Pt("base", d.block.base), Text("name", d.block.name, sizeof d.block.name);
        Text("path", d.block.path, sizeof d.block.path);
        break;
      case DWG_INSERT:
        Num("attribs", d.insert.attribs_follow), Pt("insert", d.insert.insert), Num("xs", d.insert.x_scale);
        Num("ys", d.insert.y_scale), Num("zs", d.insert.z_scale), Num("rotation", d.insert.rotation);
        Num("row_spacing", d.insert.row_spacing), Num("column_spacing", d.insert.column_spacing);
        Num("rows", d.insert.rows), Num("columns", d.insert.columns), Ref("block", d.insert.block);
        break;
      case DWG_ATTDEF:
        Pt("insert", d.attdef.insert), Num("flags", d.attdef.flags), Num("field_length", d.attdef.field_length);
        Options(d.attdef.options), Text("prompt", d.attdef.prompt, sizeof d.attdef.prompt);
        Text("tag", d.attdef.tag, sizeof d.attdef.tag), Text("value", d.attdef.value, sizeof d.attdef.value);
        break;
      case DWG_ATTRIB:
        Pt("insert", d.attrib.insert), Num("flags", d.attrib.flags), Num("field_length", d.attrib.field_length);
        Options(d.attrib.options), Text("tag", d.attrib.tag, sizeof d.attrib.tag);
        Text("value", d.attrib.value, sizeof d.attrib.value);
        break;
      case DWG_POLYLINE:
        Num("elevation", d.polyline.elevation), Num("start_width", d.polyline.start_width);
        Num("end_width", d.polyline.end_width), Num("curve", d.polyline.curve_type);
        Num("m_density", d.polyline.m_density), Num("n_density", d.polyline.n_density);
        Num("m", d.polyline.m_count), Num("n", d.polyline.n_count), Num("flags", d.polyline.flags);
        break;
      case DWG_VERTEX:
        Pt("at", d.vertex.location), Num("flags", d.vertex.flags), Num("start_width", d.vertex.start_width);
        Num("end_width", d.vertex.end_width), Num("bulge", d.vertex.bulge), Num("tangent", d.vertex.tangent);
        Num("faces", d.vertex.face_count);
        // The stored count is printed as it is, but at most four values follow: a count of 3 gives
        // three, a count of 9 still gives four.
        for (int i = 0; i < d.vertex.face_count && i < 4; i++) Num("face", d.vertex.faces[i]);
        break;
      case DWG_3DFACE:
        for (const double *c : d.face.corners) Pt("corner", c);
        Num("invisible", d.face.invisible);
        break;
      case DWG_DIMENSION:
        Num("type", d.dimension.type), Pt("p10", d.dimension.point10), Pt("p13", d.dimension.point13);
        // The labels follow the DXF group codes of a dimension, which is why arc_point appears as
        // p16 and clone_insert as p12.
        Pt("p14", d.dimension.point14), Pt("p15", d.dimension.point15), Pt("p16", d.dimension.arc_point);
        Num("clone", d.dimension.clone_present), Pt("p12", d.dimension.clone_insert);
        Num("leader", d.dimension.leader_length), Num("rotation", d.dimension.rotation);
        Num("text_rotation", d.dimension.text_rotation), Num("oblique", d.dimension.oblique);
        Num("text_x", d.dimension.text_x), Num("text_y", d.dimension.text_y);
        // The block name passes through BlockName, so with short_anonymous set the number of a
        // dimension's anonymous block is not compared.
        Num("horizontal", d.dimension.horizontal), Ref("block", d.dimension.block);
        Ref("dimstyle", d.dimension.dimstyle), Text("text", d.dimension.text, sizeof d.dimension.text);
        break;
      case DWG_VIEWPORT:
        Pt("centre", d.viewport.centre), Num("width", d.viewport.width), Num("height", d.viewport.height);
        Num("id", d.viewport.id), Num("status", d.viewport.status);
        break;
      case DWG_RAY: case DWG_XLINE:
        Pt("base", d.ray.base), Pt("direction", d.ray.direction);
        break;
      case DWG_MTEXT:
        Pt("insert", d.mtext.insert), Pt("x_dir", d.mtext.x_dir), Num("height", d.mtext.height);
        Num("width", d.mtext.width), Num("attachment", d.mtext.attachment), Num("direction", d.mtext.direction);
        Ref("style", d.mtext.style), Stream("data", d.mtext.data), Text("text", d.mtext.text, sizeof d.mtext.text);
        break;
      case DWG_LEADER:
        Num("vertices", d.leader.vertex_count), Num("path", d.leader.path_type);
        Num("creation", d.leader.creation), Num("arrowhead", d.leader.arrowhead), Num("colour", d.leader.colour);
        Num("text_height", d.leader.text_height), Num("text_width", d.leader.text_width);
        Pt("horizontal", d.leader.horizontal), Ref("dimstyle", d.leader.dimstyle), Stream("data", d.leader.data);
        break;
      case DWG_TOLERANCE:
        Pt("insert", d.tolerance.insert), Pt("x_dir", d.tolerance.x_dir), Ref("dimstyle", d.tolerance.dimstyle);
        Text("text", d.tolerance.text, sizeof d.tolerance.text);
        break;
      case DWG_MLINE:
        Num("scale", d.mline.scale), Num("justification", d.mline.justification), Num("flags", d.mline.flags);
        Num("elements", d.mline.element_count), Num("vertices", d.mline.vertex_count);
        Pt("start", d.mline.start), Ref("style", d.mline.style), Stream("data", d.mline.data);
        break;
      case DWG_CLASS_ENTITY:
        Num("sub_kind", d.klass.sub_kind), Num("class", d.klass.class_number), Num("bits", d.klass.data_bits);
        // The label "refs" appears twice: first the count, then the stream's bytes. Those bytes do
        // not go through RefName, so they are compared as stored.
        Num("refs", d.klass.ref_count), Stream("data", d.klass.data), Stream("refs", d.klass.refs);
        Num("ole_length", d.klass.ole_length), Stream("ole", d.klass.ole);
        break;
      // A kind without a case gives only the common fields and extended data. A new kind needs its
      // own case before its fields are compared.
      default:
        break;
    }
  }
};

// How the lines are made: entity handles compared or not, anonymous
// blocks named by their prefix, and a change made to each entity before
// its line is made (what a file form is known to give back otherwise).
struct DwgtTripOptions {
  bool handles = true;
  bool short_anonymous = false;
  // Works on the header and data just read, ahead of printing, and may change both. Left empty,
  // the entities are printed as read.
  std::function<void(dwg_Slot, dwg_EntityHeader &, dwg_EntityData &)> expect;
};

// The lines of a list's entities, in list order.
inline std::vector<std::string> DwgtTripLines(dwg_Slot slot, dwg_RecordList *list, const DwgtTripOptions &o) {
  std::vector<std::string> lines;
  // One pair is refilled for each entity and freed after the loop.
  auto *h = new dwg_EntityHeader;
  auto *d = new dwg_EntityData;
  // Filled by position, so the order of DwgtTripLine's fields must match this list.
  DwgtTripLine line{slot, o.handles, o.short_anonymous, ""};
  // The list keeps its own reading position, so it is set to the start first. An expect function
  // must not move through the same list while this loop runs.
  dwg_EntityListRewind(list);
  while (dwg_EntityListNext(list, h, d)) {
    // Calling an empty std::function throws, hence the test.
    if (o.expect) o.expect(slot, *h, *d);
    line.Entity(*h, *d);
    lines.push_back(line.out);
  }
  delete h;
  delete d;
  return lines;
}

// The lines of the two spaces and of every block by its name, each list
// headed by a line naming it.
inline std::vector<std::string> DwgtTripDrawing(dwg_Slot slot, const DwgtTripOptions &o = {}) {
  std::vector<std::string> all;
  // Used only for BlockName, so that headings shorten anonymous names the same way as references
  // do.
  DwgtTripLine names{slot, o.handles, o.short_anonymous, ""};
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  for (const dwg_Handle *space : {&side->model_space, &side->paper_space}) {
    // The loop runs over pointers to the side record's own handles, so comparing addresses is
    // enough to choose the heading.
    all.push_back(space == &side->model_space ? "== model space" : "== paper space");
    std::vector<std::string> l = DwgtTripLines(slot, dwg_FindBlockEntities(slot, space), o);
    all.insert(all.end(), l.begin(), l.end());
  }
  dwg_BlockRecord b;
  // Names and handles are gathered first, so the walk through the block table is over before any
  // block's entities are read.
  std::vector<std::pair<std::string, dwg_Handle>> blocks;
  dwg_BlockRewind(slot);
  // A nonzero comparison means a different handle. Both spaces are left out because their lines
  // have already been written above.
  while (dwg_BlockNext(slot, &b))
    if (dwg_HandleCompare(&b.handle, &side->model_space) && dwg_HandleCompare(&b.handle, &side->paper_space))
      blocks.push_back({b.name, b.handle});
  // Blocks keep their table order, so the same blocks in another order count as a difference.
  for (const auto &[name, h] : blocks) {
    all.push_back("== block " + names.BlockName(name.c_str()));
    std::vector<std::string> l = DwgtTripLines(slot, dwg_FindBlockEntities(slot, &h), o);
    all.insert(all.end(), l.begin(), l.end());
  }
  return all;
}

// Lines that differ, a few of them named.
inline void DwgtExpectSameLines(const std::vector<std::string> &want, const std::vector<std::string> &got) {
  // A wrong count does not stop the test, so the differing lines are still shown. Lines are paired
  // by index: if the third of ten is missing, each later pair may differ too, and the limit of
  // five keeps the output short.
  EXPECT_EQ(want.size(), got.size());
  int shown = 0;
  for (size_t i = 0; i < want.size() && i < got.size() && shown < 5; i++)
    if (want[i] != got[i]) {
      // The index counts from 0 and includes the heading lines. The first argument is labelled as
      // saved and the second as opened, so callers must keep that order.
      ADD_FAILURE() << "line " << i << "\n saved:  " << want[i] << "\n opened: " << got[i];
      shown++;
    }
}

// The names of the named tables' records, each as "TABLE name", in list
// order: line types, layers, styles, applications, dimension styles.
inline std::vector<std::string> DwgtTableNames(dwg_Slot slot) {
  std::vector<std::string> out;
  // The table's name in front keeps equal names from different tables apart, as in "LTYPE A" and
  // "LAYER A".
  auto add = [&out](const char *table, const std::vector<std::string> &names) {
    for (const std::string &n : names) out.push_back(std::string(table) + " " + n);
  };
  // Blocks are not listed here; their names appear in the headings DwgtTripDrawing writes.
  add("LTYPE", Names<dwg_LtypeRecord>(slot, dwg_LtypeRewind, dwg_LtypeNext));
  add("LAYER", Names<dwg_LayerRecord>(slot, dwg_LayerRewind, dwg_LayerNext));
  add("STYLE", Names<dwg_StyleRecord>(slot, dwg_StyleRewind, dwg_StyleNext));
  add("APPID", Names<dwg_AppidRecord>(slot, dwg_AppidRewind, dwg_AppidNext));
  add("DIMSTYLE", Names<dwg_DimstyleRecord>(slot, dwg_DimstyleRewind, dwg_DimstyleNext));
  return out;
}

#endif

// Test support for release-13 saves: the sample drawing of the older
// forms with every kind only the release-13 form carries, and the helpers
// that fill entity streams.  The save's tests and the open's round trip
// both start from it.
#ifndef ZV_DRAWINGFILE_DWG13_TESTS_DWGW_SAMPLE_H
#define ZV_DRAWINGFILE_DWG13_TESTS_DWGW_SAMPLE_H

#include <algorithm>
#include <string>

#include "drawingfile/dwg12/tests/dwgo.h"
#include "drawingfile/dwg12/tests/dwgo_bytes.h"

// The stream helpers under the names these tests use.
using Packed = DwgoBytes;
// Takes a std::string, so the length travels with the bytes. A string literal passed here stops at
// its first zero byte; bytes that may hold zeros must come from a Packed or from a string built
// with a length.
inline dwg_StreamData *StreamOf(const std::string &s) { return DwgoStream(s); }

// Joins numbered words until there are at least n characters, then cuts to exactly n; 0 gives an
// empty string. For 300, word0 to word43 make 298 characters, so word44 is added and cut, and the
// text ends in "wo". The numbers keep the pieces distinct, so a lost or swapped piece shows in a
// comparison.
inline std::string LongText(size_t n) {
  std::string t;
  for (int i = 0; t.size() < n; i++) t += "word" + std::to_string(i) + ",";
  return t.substr(0, n);
}

// The sample drawing of the older forms with the kinds only the release-13
// form carries, a class and its proxy entity, extended data of every group
// code, and a GROUP.
inline dwg_Slot DwgR13Sample() {
  dwg_Slot slot = DwgoSampleDrawing();
  // Slot 0 means that the older sample could not be made; it is handed on, so callers must test
  // for it.
  if (!slot) return 0;
  DwgdBuilder b(slot);
  dwg_RecordList *m = b.Model();
  dwg_Handle standard = {}, mlinestyle = {};
  dwg_DimstyleFind(slot, "STANDARD", &standard);
  dwg_TableRecord r;
  // The walk looks for the first MLINESTYLE, whose handle the MLINE below needs. The kind is only
  // a peek: each branch reads the object with the call for its kind to move past it. If none is
  // found, mlinestyle stays zero.
  dwg_ObjectRewind(slot);
  for (uint32_t kind; (kind = dwg_ObjectKind(slot)) != 0;) {
    if (kind == DWG_OBJ_MLINESTYLE) {
      dwg_MlineStyleNext(slot, &r.mlinestyle);
      mlinestyle = r.mlinestyle.handle;
      break;
    }
    if (kind == DWG_OBJ_DICTIONARY) dwg_DictionaryNext(slot, &r.dictionary);
    else if (kind == DWG_OBJ_GROUP) dwg_GroupNext(slot, &r.group);
    else dwg_OtherObjectNext(slot, &r.other);
  }
  dwg_Handle walls;
  dwg_LayerFind(slot, "WALLS", &walls);

  // Each entity below takes the same three steps: Begin with its kind, fill b.ed and b.eh, then
  // Add to the model list.
  b.Begin(DWG_ELLIPSE);
  DwgoSet3(b.ed.ellipse.centre, 1, 2, 0);
  DwgoSet3(b.ed.ellipse.major, 3, 0, 0);
  b.ed.ellipse.ratio = 0.5;
  b.ed.ellipse.start = 0.5;
  b.ed.ellipse.end = 4.25;
  b.eh.layer = walls;
  b.Add(m);
  // SPLINE in control form, rational, and fit form.
  Packed knots;
  // A cubic spline with 4 control points needs 4 + 3 + 1 = 8 knots, which is the knot_count set
  // below.
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) knots.D(k);
  // The two control forms start as copies of the knots, so knots come before points in their
  // streams; fit starts empty and holds points alone.
  Packed plain = knots, rational = knots, fit;
  for (int i = 0; i < 4; i++) plain.P(i, i * i, 0);
  // Each point is followed by its weight: 1, 1.25, 1.5 and 1.75.
  for (int i = 0; i < 4; i++) rational.P(i, 2 * i, 1).D(1 + i * 0.25);
  for (int i = 0; i < 3; i++) fit.P(i, 1 - i, 0.5);
  const std::string *splines[3] = {&plain.b, &rational.b, &fit.b};
  for (int i = 0; i < 3; i++) {
    b.Begin(DWG_SPLINE);
    b.ed.spline.degree = 3;
    b.ed.spline.knot_tolerance = b.ed.spline.control_tolerance = 1e-10;
    b.ed.spline.fit_tolerance = 1e-10;
    if (i < 2) {
      // Flag 4 marks the rational spline, the one whose stream carries weights.
      b.ed.spline.flags = i == 1 ? 4 : 0;
      b.ed.spline.knot_count = 8;
      b.ed.spline.control_count = 4;
    } else {
      b.ed.spline.fit_count = 3;
      DwgoSet3(b.ed.spline.start_tangent, 1, 0, 0);
      DwgoSet3(b.ed.spline.end_tangent, 0, 1, 0);
    }
    b.ed.spline.data = StreamOf(*splines[i]);
    b.Add(m);
  }
  for (dwg_EntityKind kind : {DWG_RAY, DWG_XLINE}) {
    b.Begin(kind);
    DwgoSet3(b.ed.ray.base, kind == DWG_RAY ? 1 : -1, 1, 0);
    // A unit vector, as 0.36 + 0.64 = 1.
    DwgoSet3(b.ed.ray.direction, 0.6, 0.8, 0);
    b.Add(m);
  }
  // MTEXT: short (its own field) and over 256 bytes (its stream).
  for (int i = 0; i < 2; i++) {
    b.Begin(DWG_MTEXT);
    DwgoSet3(b.ed.mtext.insert, 0, 5 + 3 * i, 0);
    DwgoSet3(b.ed.mtext.x_dir, 1, 0, 0);
    b.ed.mtext.height = 0.25;
    b.ed.mtext.width = 8 + 12 * i;
    b.ed.mtext.attachment = 1;
    b.ed.mtext.direction = 1;
    if (i == 0) snprintf(b.ed.mtext.text, sizeof b.ed.mtext.text, "short\\Pnote");
    else b.ed.mtext.data = StreamOf(LongText(300));
    b.Add(m);
  }
  Packed leader;
  leader.P(0, 0, 0).P(2, 2, 0).P(4, 2, 0);
  b.Begin(DWG_LEADER);
  // Must agree with the three points packed into the stream above.
  b.ed.leader.vertex_count = 3;
  b.ed.leader.arrowhead = 1;
  DwgoSet3(b.ed.leader.horizontal, 1, 0, 0);
  b.ed.leader.dimstyle = standard;
  b.ed.leader.data = StreamOf(leader.b);
  b.Add(m);
  b.Begin(DWG_TOLERANCE);
  DwgoSet3(b.ed.tolerance.insert, 5, 5, 0);
  DwgoSet3(b.ed.tolerance.x_dir, 1, 0, 0);
  double height = 0.2;
  // The height goes in as the raw eight bytes of a double.
  memcpy(b.ed.tolerance.reserved, &height, 8);
  b.ed.tolerance.dimstyle = standard;
  // snprintf halves the percent signs: four here leave two in the stored text.
  snprintf(b.ed.tolerance.text, sizeof b.ed.tolerance.text, "{\\Fgdt;j}%%%%v0.1");
  b.Add(m);
  Packed mline;
  for (int v = 0; v < 3; v++) {
    // Each vertex is a position, a direction along the line and a mitre direction. Then each of
    // the two elements gives a count of 2, its two values, and a zero count with nothing after it.
    // The loop bounds must match vertex_count 3 and element_count 2.
    mline.P(v * 2, 0, 0).P(1, 0, 0).P(0, 1, 0);
    for (int e = 0; e < 2; e++) mline.S(2).D(0).D(v * 2.0).S(0);
  }
  b.Begin(DWG_MLINE);
  b.ed.mline.scale = 1;
  b.ed.mline.element_count = 2;
  b.ed.mline.vertex_count = 3;
  b.ed.mline.style = mlinestyle;
  b.ed.mline.data = StreamOf(mline.b);
  b.Add(m);
  for (dwg_EntityKind kind : {DWG_REGION, DWG_3DSOLID}) {
    b.Begin(kind);
    b.ed.modeler.data = StreamOf("400 0 1 0\nbody $-1 $1 $-1 $-1 #\nEnd-of-ACIS-data\n");
    b.Add(m);
  }
  // A class of entities and one entity of it, kept whole.
  dwg_ClassRecord k;
  // Cleared first, so that the fields not set below are zero.
  memset(&k, 0, sizeof k);
  k.number = 500;
  snprintf(k.dxf_name, sizeof k.dxf_name, "KAVRO_MARK");
  snprintf(k.class_name, sizeof k.class_name, "KvMark");
  snprintf(k.app_name, sizeof k.app_name, "Kavro");
  k.was_proxy = 1;
  k.item_class_id = DWG_ITEM_CLASS_ENTITY;
  EXPECT_EQ(dwg_ClassAdd(slot, &k), 1);
  // The entity's kind is the class number, so the class is added first.
  b.Begin((dwg_EntityKind)500);
  // 20 bits fill two bytes and the upper half of the third; the low four bits of 0x50 are padding.
  b.ed.klass.data_bits = 20;
  b.ed.klass.data = StreamOf("\x12\x34\x50");
  b.Add(m);
  // Extended data of every group code on a POINT.
  dwg_Handle kavro;
  dwg_AppidFind(slot, "KAVRO", &kavro);
  b.Begin(DWG_POINT);
  DwgoSet3(b.ed.point.location, 9, 9, 0);
  dwg_XdataItem chunk = DwgdBuilder::Item(1004);
  chunk.length = 3;
  memcpy(chunk.value, "\x01\x02\x03", 3);
  dwg_XdataItem point = DwgdBuilder::Item(1010);
  const double p3[3] = {1.5, 2.5, 3.5};
  memcpy(point.value, p3, sizeof p3);
  // The application's item (1001) leads the list, and the "{" opened here is closed by the "}"
  // pushed last.
  std::vector<dwg_XdataItem> items = {DwgdBuilder::HandleItem(1001, kavro), DwgdBuilder::TextItem(1000, "text"),
                                      DwgdBuilder::TextItem(1002, "{"), DwgdBuilder::HandleItem(1003, walls),
                                      chunk, DwgdBuilder::HandleItem(1005, walls), point};
  for (uint16_t code : {1011, 1012, 1013}) {
    point.code = code;
    items.push_back(point);
  }
  // Dividing by 8 gives 130, 130.125 and 130.25, which a double holds exactly.
  for (uint16_t code : {1040, 1041, 1042}) items.push_back(DwgdBuilder::ValueItem<double>(code, code / 8.0));
  items.push_back(DwgdBuilder::ValueItem<int16_t>(1070, -7));
  // 70000 does not fit in 16 bits, so a value cut short would show.
  items.push_back(DwgdBuilder::ValueItem<int32_t>(1071, 70000));
  items.push_back(DwgdBuilder::TextItem(1002, "}"));
  b.eh.xdata = DwgdBuilder::Xdata(items);
  b.Add(m);
  // A GROUP of two entities.
  dwg_GroupRecord g;
  memset(&g, 0, sizeof g);
  snprintf(g.description, sizeof g.description, "walls");
  g.selectable = 1;
  g.handle = b.Next();
  g.member_count = 2;
  Packed members;
  dwg_Handle h1 = dwg_HandleMake(0x31), h2 = dwg_HandleMake(0x32);
  // Two handles of eight bytes each, to agree with member_count 2.
  members.b.append((const char *)h1.b, 8).append((const char *)h2.b, 8);
  g.members = StreamOf(members.b);
  EXPECT_EQ(dwg_GroupAdd(slot, &g), 1);
  // Header variables of the test's own.
  dwg_HeaderRecord hr;
  // The whole header is read, changed and set again, so the variables not named here keep their
  // values.
  dwg_GetHeader(slot, &hr);
  hr.ltscale = 2.5;
  hr.textsize = 0.35;
  DwgoSet3(hr.insbase, 1, 2, 3);
  hr.limmax[0] = 420;
  hr.limmax[1] = 297;
  hr.orthomode = 1;
  hr.pdmode = 3;
  hr.lunits = 4;
  hr.dimscale = 2;
  hr.clayer = walls;
  snprintf(hr.menu, sizeof hr.menu, "kavro");
  EXPECT_EQ(dwg_SetHeader(slot, &hr), 1);
  return slot;
}

#endif

// Test support for release-13 DXF: the sample drawing of the older forms
// with every kind only release 13 holds (a text of 600 characters in its
// long-text stream among them), a proxy entity and an OLE2 frame, a GROUP,
// a proxy object and an object of free items with their classes.
#ifndef ZV_DRAWINGFILE_DXFOUT_TESTS_DWGR13_H
#define ZV_DRAWINGFILE_DXFOUT_TESTS_DWGR13_H

#include <algorithm>

#include "drawingfile/dwg12/tests/dwgo.h"
#include "drawingfile/dwg12/tests/dwgo_bytes.h"

// The stream helpers under the names these tests use.
using DwgrBytes = DwgoBytes;
// The bytes come as a std::string, so a plain literal ends at its first zero byte; data that may
// hold zeros must be given with an explicit length, as the OLE2 head below is.
inline dwg_StreamData *DwgrStream(const std::string &s) { return DwgoStream(s); }

// A text of n characters without line feeds: words and their numbers.
inline std::string DwgrLongText(size_t n) {
  // Whole words are added until n is reached, then the text is cut to exactly n, so the last word
  // may be partial: for 600, word0 to word86 with their spaces take 599 characters and the last
  // one is the "w" of word87.
  std::string t;
  for (int i = 0; t.size() < n; i++) t += "word" + std::to_string(i) + " ";
  return t.substr(0, n);
}

inline dwg_ClassRecord DwgrClass(int16_t number, const char *dxf, const char *name, int16_t item) {
  dwg_ClassRecord k;
  // Clearing first leaves every field not set below at zero; snprintf then cuts a name too long
  // for its field and still ends it.
  memset(&k, 0, sizeof k);
  k.number = number;
  snprintf(k.dxf_name, sizeof k.dxf_name, "%s", dxf);
  snprintf(k.class_name, sizeof k.class_name, "%s", name);
  snprintf(k.app_name, sizeof k.app_name, "Kavro");
  k.was_proxy = 1;
  k.item_class_id = item;
  return k;
}

// The modeler lines of the sample's REGION and solids.
inline const char *DwgrModelerText() { return "400 0 1 0\nbody $-1 $1 $-1 $-1 #\nEnd-of-ACIS-data\n"; }

// Extends the older sample in place and returns its slot, or 0 when that sample could not be made.
// Counts stored in a record must match what is put into its stream, and a class is added ahead of
// the records that use its number.
inline dwg_Slot DwgrSampleDrawing() {
  dwg_Slot slot = DwgoSampleDrawing();
  if (!slot) return 0;
  DwgdBuilder b(slot);
  dwg_RecordList *m = b.Model();
  dwg_Handle standard = {}, mlinestyle = {};
  dwg_DimstyleFind(slot, "STANDARD", &standard);
  dwg_TableRecord r;
  dwg_ObjectRewind(slot);
  // The walk moves on only through the Next call that fits the kind, so objects ahead of the first
  // MLINESTYLE are read and dropped. With no such style the handle stays null.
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
  dwg_Handle walls, kavro;
  dwg_LayerFind(slot, "WALLS", &walls);
  dwg_AppidFind(slot, "KAVRO", &kavro);

  b.Begin(DWG_ELLIPSE);
  DwgoSet3(b.ed.ellipse.centre, 1, 2, 0);
  DwgoSet3(b.ed.ellipse.major, 3, 0, 0);
  // The minor axis is 0.5 * 3 = 1.5 long, and the parameters span 3.75, less than a full turn, so
  // this is an open arc.
  b.ed.ellipse.ratio = 0.5;
  b.ed.ellipse.start = 0.5;
  b.ed.ellipse.end = 4.25;
  b.eh.layer = walls;
  b.eh.colour = 4;
  b.Add(m);
  // SPLINE in control form, rational, and in fit form.
  DwgrBytes knots;
  // Eight knots fit degree 3 with four control points (4 + 3 + 1); the fourfold ends clamp the
  // curve to its end points.
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) knots.D(k);
  DwgrBytes plain = knots, rational = knots, fit;
  for (int i = 0; i < 4; i++) plain.P(i, i * i, 0);
  // Each control point is followed directly by its weight: 1, 1.25, 1.5 and 1.75.
  for (int i = 0; i < 4; i++) rational.P(i, 2 * i, 1).D(1 + i * 0.25);
  for (int i = 0; i < 3; i++) fit.P(i, 1 - i, 0.5);
  const std::string *splines[3] = {&plain.b, &rational.b, &fit.b};
  for (int i = 0; i < 3; i++) {
    b.Begin(DWG_SPLINE);
    b.ed.spline.degree = 3;
    b.ed.spline.knot_tolerance = b.ed.spline.control_tolerance = 1e-10;
    b.ed.spline.fit_tolerance = 1e-10;
    if (i < 2) {
      // Bit 4 marks the rational spline and must go with the stream that has weights, which is
      // index 1.
      b.ed.spline.flags = i == 1 ? 4 : 0;
      b.ed.spline.knot_count = 8;
      b.ed.spline.control_count = 4;
    } else {
      b.ed.spline.fit_count = 3;
      DwgoSet3(b.ed.spline.start_tangent, 1, 0, 0);
      DwgoSet3(b.ed.spline.end_tangent, 0, 1, 0);
    }
    b.ed.spline.data = DwgrStream(*splines[i]);
    b.Add(m);
  }
  for (dwg_EntityKind kind : {DWG_RAY, DWG_XLINE}) {
    b.Begin(kind);
    DwgoSet3(b.ed.ray.base, kind == DWG_RAY ? 1 : -1, 1, 0);
    // A unit vector, as 0.36 + 0.64 = 1.
    DwgoSet3(b.ed.ray.direction, 0.6, 0.8, 0);
    b.Add(m);
  }
  // MTEXT: short (its own field) and of 600 characters (its stream).
  for (int i = 0; i < 2; i++) {
    b.Begin(DWG_MTEXT);
    DwgoSet3(b.ed.mtext.insert, 0, 5 + 3 * i, 0);
    DwgoSet3(b.ed.mtext.x_dir, 1, 0, 0);
    b.ed.mtext.height = 0.25;
    b.ed.mtext.width = 8 + 12 * i;
    b.ed.mtext.attachment = 1;
    b.ed.mtext.direction = 1;
    // The stored text has a single backslash: \P is the paragraph break of MTEXT.
    if (i == 0) snprintf(b.ed.mtext.text, sizeof b.ed.mtext.text, "short\\Pnote");
    else b.ed.mtext.data = DwgrStream(DwgrLongText(600));
    b.Add(m);
  }
  DwgrBytes leader;
  leader.P(0, 0, 0).P(2, 2, 0).P(4, 2, 0);
  b.Begin(DWG_LEADER);
  // Matches the three points written to the stream above.
  b.ed.leader.vertex_count = 3;
  b.ed.leader.arrowhead = 1;
  b.ed.leader.text_height = 0.18;
  DwgoSet3(b.ed.leader.horizontal, 1, 0, 0);
  b.ed.leader.dimstyle = standard;
  b.ed.leader.data = DwgrStream(leader.b);
  b.Add(m);
  b.Begin(DWG_TOLERANCE);
  DwgoSet3(b.ed.tolerance.insert, 5, 5, 0);
  DwgoSet3(b.ed.tolerance.x_dir, 1, 0, 0);
  b.ed.tolerance.dimstyle = standard;
  // snprintf halves the percent signs, so the stored text is {\Fgdt;j}%%v0.1.
  snprintf(b.ed.tolerance.text, sizeof b.ed.tolerance.text, "{\\Fgdt;j}%%%%v0.1");
  b.Add(m);
  DwgrBytes mline;
  for (int v = 0; v < 3; v++) {
    // Per vertex: its position (x = 0, 2, 4), the segment direction and the miter direction, then
    // the parameters of each element.
    mline.P(v * 2, 0, 0).P(1, 0, 0).P(0, 1, 0);
    // A count of two, the two numbers, and a zero count of fill parameters; the second number
    // grows with the vertex: 0, 2, 4.
    for (int e = 0; e < 2; e++) mline.S(2).D(0).D(v * 2.0).S(0);
  }
  b.Begin(DWG_MLINE);
  b.ed.mline.scale = 1;
  b.ed.mline.element_count = 2;
  b.ed.mline.vertex_count = 3;
  b.ed.mline.style = mlinestyle;
  b.ed.mline.data = DwgrStream(mline.b);
  b.Add(m);
  for (dwg_EntityKind kind : {DWG_REGION, DWG_3DSOLID, DWG_BODY}) {
    b.Begin(kind);
    b.ed.modeler.data = DwgrStream(DwgrModelerText());
    b.Add(m);
  }
  // A class of entities and one proxy entity of it with graphics, data and
  // references; an OLE2 frame.
  dwg_ClassRecord k = DwgrClass(500, "KAVRO_MARK", "KvMark", DWG_ITEM_CLASS_ENTITY);
  dwg_ClassAdd(slot, &k);
  // An entity of a class has the class number itself as its kind.
  b.Begin((dwg_EntityKind)500);
  b.ed.klass.class_number = 500;
  // Only 20 of the 24 bits in the three bytes count; the low half of the last byte, 0x50, is zero
  // padding.
  b.ed.klass.data_bits = 20;
  b.ed.klass.data = DwgrStream("\x12\x34\x50");
  b.ed.klass.graphics = DwgrStream(std::string(200, '\x5A'));
  b.ed.klass.ref_count = 2;
  b.ed.klass.refs = DwgrStream(DwgrBytes().H(0x31, 1).H(0x32, 2).b);
  b.Add(m);
  b.Begin((dwg_EntityKind)500);
  b.ed.klass.sub_kind = 2;
  // The length of 16 keeps any zero bytes of the head; two corner points follow it.
  b.ed.klass.graphics = DwgrStream(std::string((const char *)dwg__OpaqueGraphicsHead2, 16) +
                                   DwgrBytes().P(1, 9, 0).P(6, 4, 0).b);
  b.ed.klass.ole_length = 40;
  b.ed.klass.ole = DwgrStream(std::string(40, '\x07'));
  b.Add(m);
  // Extended data of every group code on a POINT.
  b.Begin(DWG_POINT);
  DwgoSet3(b.ed.point.location, 9, 9, 0);
  dwg_XdataItem chunk = DwgdBuilder::Item(1004);
  chunk.length = 3;
  memcpy(chunk.value, "\x01\x02\x03", 3);
  dwg_XdataItem point = DwgdBuilder::Item(1010);
  const double p3[3] = {1.5, 2.5, 3.5};
  memcpy(point.value, p3, sizeof p3);
  // The application comes first because items belong to the 1001 before them, and an item ahead of
  // any application is left out of the DXF.
  std::vector<dwg_XdataItem> items = {DwgdBuilder::HandleItem(1001, kavro), DwgdBuilder::TextItem(1000, "text"),
                                      DwgdBuilder::TextItem(1002, "{"), DwgdBuilder::HandleItem(1003, walls),
                                      chunk, DwgdBuilder::HandleItem(1005, walls), point};
  for (uint16_t code : {1011, 1012, 1013}) {
    // One item serves all the point codes, since push_back stores a copy each time.
    point.code = code;
    items.push_back(point);
  }
  // The values are 130, 130.125 and 130.25: distinct per code and exact in binary, so they compare
  // without rounding.
  for (uint16_t code : {1040, 1041, 1042}) items.push_back(DwgdBuilder::ValueItem<double>(code, code / 8.0));
  items.push_back(DwgdBuilder::ValueItem<int16_t>(1070, -7));
  // Too large for 16 bits, so a reader or writer that narrows 1071 shows up.
  items.push_back(DwgdBuilder::ValueItem<int32_t>(1071, 70000));
  items.push_back(DwgdBuilder::TextItem(1002, "}"));
  b.eh.xdata = DwgdBuilder::Xdata(items);
  b.Add(m);
  // A GROUP of two entities, a proxy object and an object of free items.
  dwg_GroupRecord g;
  memset(&g, 0, sizeof g);
  snprintf(g.description, sizeof g.description, "walls");
  g.selectable = 1;
  g.handle = b.Next();
  g.member_count = 2;
  dwg_Handle first_line = {}, second_line = {};
  {
    // (The streams given back are the list's own.)
    dwg_EntityListRewind(m);
    dwg_EntityHeader eh;
    dwg_EntityData ed;
    while (dwg_EntityListNext(m, &eh, &ed)) {
      // A null handle means "not found yet", so the first two LINEs of the model space are taken
      // in list order and later ones are ignored.
      if (eh.kind == DWG_LINE && !dwg_HandleValue(&first_line)) first_line = eh.handle;
      else if (eh.kind == DWG_LINE && !dwg_HandleValue(&second_line)) second_line = eh.handle;
    }
  }
  g.members = DwgrStream(DwgrBytes().H(dwg_HandleValue(&first_line)).H(dwg_HandleValue(&second_line)).b);
  dwg_GroupAdd(slot, &g);
  dwg_ClassRecord po = DwgrClass(501, "KAVRO_DATA", "KvData", DWG_ITEM_CLASS_ENTITY + 1);
  dwg_ClassRecord xr = DwgrClass(502, "KAVRO_ITEMS", "KvItems", DWG_ITEM_CLASS_ENTITY + 1);
  dwg_ClassAdd(slot, &po);
  dwg_ClassAdd(slot, &xr);
  dwg_OtherObjectRecord o;
  memset(&o, 0, sizeof o);
  o.form = 0;
  o.handle = b.Next();
  o.class_id = 501;
  // Here the bits fill the three bytes exactly, unlike the proxy entity's 20.
  o.data_bits = 24;
  o.data = DwgrStream("\xAB\xCD\xEF");
  dwg_OtherObjectAdd(slot, &o);
  // Clearing again keeps the first object's data pointer and bit count out of the second record.
  memset(&o, 0, sizeof o);
  o.form = 1;
  o.handle = b.Next();
  o.class_id = 502;
  dwg_ObjectItem item;
  memset(&item, 0, sizeof item);
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *w = dwg_StreamOpenWrite(block);
  item.code = 1;
  snprintf((char *)item.value, sizeof item.value, "kept");
  dwg_WriteObjectItem(w, &item);
  // The item is reused, so each value overwrites only its own leading bytes: two for code 70,
  // eight for code 40.
  item.code = 70;
  int16_t seven = 7;
  memcpy(item.value, &seven, 2);
  dwg_WriteObjectItem(w, &item);
  item.code = 40;
  double half = 0.5;
  memcpy(item.value, &half, 8);
  dwg_WriteObjectItem(w, &item);
  // The writer is closed before the block is handed to the record.
  dwg_StreamCloseWrite(w);
  o.data = block;
  dwg_OtherObjectAdd(slot, &o);
  return slot;
}

#endif

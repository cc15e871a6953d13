/*
** dwg_dxfentity13.cpp -- the kinds only the release-13 form holds, as
** DXF groups: ellipse, spline, modeler data, ray and construction line,
** multiline text, leader, tolerance frame, multiline, and the class
** entities (proxy entity, OLE frames) kept as opaque data; and the text
** and chunk writers they use.
*/
#include <cstring>
#include <string>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

namespace {

typedef dwg__DxfEnt Ent;

int16_t Real(const Ent &e, int16_t code, double value) { return dwg_DxfWriteDoubleGroup(e.out, code, &value); }
int16_t Exact(const Ent &e, int16_t code, double value) { return dwg_DxfWriteFullDoubleGroup(e.out, code, &value); }
int16_t Short(const Ent &e, int16_t code, int16_t value) { return dwg_DxfWriteShortGroup(e.out, code, value); }
int16_t Long(const Ent &e, int16_t code, int32_t value) { return dwg_DxfWriteLongGroup(e.out, code, value); }
int16_t PointZ(const Ent &e, const double *p, int16_t code) { return dwg__DxfEntPointZ(&e, p, code); }
int16_t Exact3(const Ent &e, const double *p, int16_t code) { return dwg_DxfWriteFullPoint3d(e.out, code, p); }
int16_t Marker(const Ent &e, int marker) { return dwg__DxfEntMarker(&e, marker); }
int16_t Extrusion(const Ent &e, const dwg_EntityHeader *h) { return dwg__DxfEntExtrusion(&e, h); }

bool Zero3(const double *p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

/* A stream opened for reading that is closed on every way out; a null
** block reads as an empty stream. */
struct Reader {
  dwg_Stream *s;
  explicit Reader(dwg_StreamData *block) : s(block ? dwg_StreamOpenRead(block) : nullptr) {}
  ~Reader() {
    if (s) dwg_StreamClose(s);
  }
  int32_t Left() const { return s ? dwg_StreamLength(s) - dwg_StreamTell(s) : 0; }
  bool Reals(double *out, int n) { return s && dwg_StreamRead(s, out, (int16_t)(n * sizeof(double))) == 1; }
};

int16_t Spline(const Ent &e, const dwg_EntityHeader *h, const dwg_SplineData *p)
{
  if (!(Marker(e, DWG__DXFM_SPLINE) && Extrusion(e, h) && Short(e, 70, (int16_t)p->flags) &&
        Short(e, 71, (int16_t)p->degree) && Short(e, 72, (int16_t)p->knot_count) &&
        Short(e, 73, (int16_t)p->control_count) && Short(e, 74, (int16_t)p->fit_count)))
    return 0;
  if (p->knot_count && !Real(e, 42, p->knot_tolerance)) return 0;
  if (p->control_count && !Real(e, 43, p->control_tolerance)) return 0;
  if (p->fit_count && !Real(e, 44, p->fit_tolerance)) return 0;
  if (!Zero3(p->start_tangent) && !Exact3(e, p->start_tangent, 12)) return 0;
  if (!Zero3(p->end_tangent) && !Exact3(e, p->end_tangent, 13)) return 0;
  /* What the stream lacks ends its list; the counts written above are the
  ** record's. */
  Reader r(p->data);
  double v[4];
  for (uint16_t i = 0; i < p->knot_count && r.Reals(v, 1); i++)
    if (!Exact(e, 40, v[0])) return 0;
  bool rational = p->flags & 4;
  for (uint16_t i = 0; i < p->control_count && r.Reals(v, rational ? 4 : 3); i++)
    if (!Exact3(e, v, 10) || (rational && !Exact(e, 41, v[3]))) return 0;
  for (uint16_t i = 0; i < p->fit_count && r.Reals(v, 3); i++)
    if (!Exact3(e, v, 11)) return 0;
  return 1;
}

/* Each text line of the modeler data, mirrored, as a group 1. */
int16_t Modeler(const Ent &e, const dwg_ModelerData *m)
{
  if (!Marker(e, DWG__DXFM_MODELER) || !Short(e, 70, 1)) return 0;
  Reader r(m->data);
  if (!r.s) return 1;
  std::string line(32768, '\0');
  while (dwg_ReadTextLine(r.s, line.data(), (uint32_t)line.size()))
    if (!dwg_DxfWriteMirroredText(e.out, line.data())) return 0;
  return 1;
}

/* The text of an MTEXT: inline as one group 1, or its long-text stream in
** pieces of at most 250 bytes, each a group 3 and the last a group 1. */
int16_t MtextText(const Ent &e, const dwg_MtextData *m)
{
  if (!m->data) return dwg_DxfWriteTextNoLf(e.out, m->text, 0);
  Reader r(m->data);
  char piece[251];
  while (r.Left() > 0) {
    int32_t n = r.Left() < 250 ? r.Left() : 250;
    if (dwg_StreamRead(r.s, piece, (int16_t)n) != 1) break;
    piece[n] = '\0';
    if (!dwg_DxfWriteTextNoLf(e.out, piece, r.Left() > 0 ? 1 : 0)) return 0;
  }
  return 1;
}

int16_t Mtext(const Ent &e, const dwg_EntityHeader *h, const dwg_MtextData *m)
{
  static const double x_axis[3] = {1, 0, 0};
  const char *style = dwg_Refs()->style_name;
  return Marker(e, DWG__DXFM_MTEXT) && PointZ(e, m->insert, 10) && Real(e, 40, m->height) &&
         Real(e, 41, m->width) && Short(e, 71, m->attachment) && Short(e, 72, m->direction) &&
         MtextText(e, m) &&
         (!style[0] || strcmp(style, dwg__DxfDefaultStyle) == 0 || dwg_DxfWriteGroup(e.out, 7, style)) &&
         Extrusion(e, h) && (memcmp(m->x_dir, x_axis, sizeof x_axis) == 0 || PointZ(e, m->x_dir, 11));
}

int16_t Leader(const Ent &e, const dwg_EntityHeader *h, const dwg_LeaderData *l)
{
  if (!(Marker(e, DWG__DXFM_LEADER) && dwg_DxfWriteGroup(e.out, 3, dwg_Refs()->dimstyle_name) &&
        Short(e, 71, (int16_t)l->arrowhead) && Short(e, 72, l->path_type) && Short(e, 73, l->creation) &&
        Real(e, 40, l->text_height) && Real(e, 41, l->text_width)))
    return 0;
  /* The count written is the points the stream holds, at most the
  ** record's, so that a reader takes every point that follows. */
  Reader r(l->data);
  int32_t held = r.Left() / 24;
  uint16_t n = (int32_t)l->vertex_count < held ? l->vertex_count : (uint16_t)held;
  if (!Short(e, 76, (int16_t)n)) return 0;
  double p[3];
  for (uint16_t i = 0; i < n && r.Reals(p, 3); i++)
    if (!PointZ(e, p, 10)) return 0;
  return Short(e, 77, (int16_t)l->colour) && Exact3(e, l->horizontal, 211) && Extrusion(e, h);
}

int16_t Tolerance(const Ent &e, const dwg_EntityHeader *h, const dwg_ToleranceData *t)
{
  /* Line feeds become ^J; the text is written as it then stands. */
  std::string text;
  for (size_t i = 0; i < sizeof t->text && t->text[i]; i++) {
    if (t->text[i] == '\n') text += "^J";
    else text += t->text[i];
  }
  return Marker(e, DWG__DXFM_TOLERANCE) && dwg_DxfWriteGroup(e.out, 3, dwg_Refs()->dimstyle_name) &&
         PointZ(e, t->insert, 10) && dwg_DxfWriteGroup(e.out, 1, text.c_str()) && Extrusion(e, h) &&
         PointZ(e, t->x_dir, 11);
}

int16_t Mline(const Ent &e, const dwg_EntityHeader *h, const dwg_MlineData *m)
{
  if (!(Marker(e, DWG__DXFM_MLINE) && dwg_DxfWriteGroup(e.out, 2, dwg_Refs()->mlinestyle_name) &&
        dwg_DxfWriteHandleGroup(e.out, 340, &m->style) && Real(e, 40, m->scale) &&
        Short(e, 70, (int16_t)m->justification) && Short(e, 71, (int16_t)m->flags) &&
        Short(e, 72, (int16_t)m->vertex_count) && Short(e, 73, (int16_t)m->element_count) &&
        PointZ(e, m->start, 10)))
    return 0;
  /* The extrusion always, whether or not the header has one. */
  dwg_EntityHeader forced = *h;
  forced.flags |= DWG_ENT_EXTRUSION;
  if (!Extrusion(e, &forced)) return 0;
  Reader r(m->data);
  for (uint16_t v = 0; v < m->vertex_count; v++) {
    double p[9];
    if (!r.Reals(p, 9)) break;
    if (!PointZ(e, p, 11) || !PointZ(e, p + 3, 12) || !PointZ(e, p + 6, 13)) return 0;
    for (uint16_t k = 0; k < m->element_count; k++) {
      /* Each element: its segment parameters (74, 41 each), then its
      ** area-fill parameters (75, 42 each). */
      for (int16_t code : {74, 75}) {
        int16_t count = 0;
        if (!r.s || dwg_StreamRead(r.s, &count, 2) != 1 || count < 0) return 1;
        if (!Short(e, code, count)) return 0;
        for (int16_t i = 0; i < count; i++) {
          double d;
          if (!r.Reals(&d, 1)) return 1;
          if (!Real(e, (int16_t)(code == 74 ? 41 : 42), d)) return 0;
        }
      }
    }
  }
  return 1;
}

int16_t ClassEntity(const Ent &e, const dwg_ClassEntityData *c)
{
  if (c->sub_kind == 0) {
    int32_t graphics = c->graphics ? dwg_StreamDataLength(c->graphics) : 0;
    if (!(Marker(e, DWG__DXFM_PROXY_ENTITY) && Long(e, 90, DWG_ITEM_CLASS_ENTITY) &&
          Long(e, 91, c->class_number) && Long(e, 92, graphics)))
      return 0;
    if (c->graphics && !dwg_DxfWriteBinaryChunks(c->graphics, e.out, 310, 127)) return 0;
    if (!Long(e, 93, (int32_t)c->data_bits)) return 0;
    if (c->data && !dwg_DxfWriteBinaryChunks(c->data, e.out, 310, 127)) return 0;
    if (c->refs && !dwg_DxfWriteHandleList(c->refs, c->ref_count, e.out)) return 0;
    return Long(e, 94, 0);
  }
  if (!Marker(e, c->sub_kind == 1 ? DWG__DXFM_OLE_FRAME : DWG__DXFM_OLE2_FRAME) ||
      !Short(e, 70, (int16_t)c->sub_kind))
    return 0;
  if (c->sub_kind == 2) {
    /* The frame's two corners follow the graphics stream's 16-byte head. */
    Reader r(c->graphics);
    double head[2], corners[6] = {};
    if (r.Reals(head, 2)) r.Reals(corners, 6);
    if (!(PointZ(e, corners, 10) && PointZ(e, corners + 3, 11) && Short(e, 71, 2) && Short(e, 72, 0)))
      return 0;
  }
  if (!Long(e, 90, (int32_t)c->ole_length)) return 0;
  if (c->ole && !dwg_DxfWriteBinaryChunks(c->ole, e.out, 310, 32)) return 0;
  return dwg_DxfWriteGroup(e.out, 1, dwg__DxfOleEnd);
}

}  // namespace

int16_t dwg__DxfWriteR13Kind(const dwg__DxfEnt *e, const dwg_EntityHeader *h, const dwg_EntityData *d)
{
  switch (h->kind) {
    case DWG_ELLIPSE: {
      const dwg_EllipseData *p = &d->ellipse;
      return Marker(*e, DWG__DXFM_ELLIPSE) && PointZ(*e, p->centre, 10) && Exact3(*e, p->major, 11) &&
             Extrusion(*e, h) && Real(*e, 40, p->ratio) && Exact(*e, 41, p->start) && Exact(*e, 42, p->end);
    }
    case DWG_SPLINE:
      return Spline(*e, h, &d->spline);
    case DWG_REGION: case DWG_3DSOLID: case DWG_BODY:
      return Modeler(*e, &d->modeler);
    case DWG_RAY: case DWG_XLINE:
      return Marker(*e, h->kind == DWG_RAY ? DWG__DXFM_RAY : DWG__DXFM_XLINE) &&
             PointZ(*e, d->ray.base, 10) && Exact3(*e, d->ray.direction, 11);
    case DWG_MTEXT:
      return Mtext(*e, h, &d->mtext);
    case DWG_LEADER:
      return Leader(*e, h, &d->leader);
    case DWG_TOLERANCE:
      return Tolerance(*e, h, &d->tolerance);
    case DWG_MLINE:
      return Mline(*e, h, &d->mline);
    default:
      return h->kind >= DWG_CLASS_ENTITY ? ClassEntity(*e, &d->klass) : 1;
  }
}

int16_t dwg_DxfWriteMirroredText(dwg_Slot out, char *text)
{
  for (char *c = text; *c; c++) {
    int8_t b = (int8_t)*c;
    if (b >= 0x21 && b <= 0x7E) *c = (char)(0x9F - b);
  }
  return dwg_DxfWriteStringGroup(out, 1, text);
}

int16_t dwg_DxfWriteTextNoLf(dwg_Slot out, const char *text, uint8_t flag)
{
  /* Any length: the copy is as long as the text. */
  std::string copy;
  for (const char *c = text; *c; c++)
    if (*c != '\n') copy += *c;
  return dwg_DxfWriteStringGroup(out, flag >= 1 ? 3 : 1, copy.c_str());
}

int16_t dwg_DxfWriteBinaryChunks(dwg_StreamData *block, dwg_Slot out, int16_t code, int16_t chunk)
{
  if (chunk < 1 || chunk > 255) return 0;
  Reader r(block);
  uint8_t bytes[255];
  while (r.Left() > 0) {
    int16_t n = (int16_t)(r.Left() < chunk ? r.Left() : chunk);
    if (dwg_StreamRead(r.s, bytes, n) != 1) return 0;
    if (!dwg__DxfWriteChunk(out, code, bytes, (uint16_t)n)) return 0;
  }
  return 1;
}

int16_t dwg_DxfWriteHandleList(dwg_StreamData *block, uint32_t count, dwg_Slot out)
{
  Reader r(block);
  dwg_HandleRef ref;
  /* Kinds 1-4 are the soft and hard pointers and owners (330-360); a
  ** reference of another kind has no group and is passed over. */
  for (uint32_t i = 0; i < count && r.Left() >= 9 && dwg_ReadHandleRef(r.s, &ref); i++)
    if (ref.code >= 1 && ref.code <= 4 &&
        !dwg_DxfWriteHandleGroup(out, (int16_t)((ref.code + 32) * 10), &ref.handle))
      return 0;
  return 1;
}

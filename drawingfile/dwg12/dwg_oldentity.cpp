/*
** dwg_oldentity.cpp -- the entity records of a pre-R13 DWG file.  A
** record carries only what differs from the defaults: the common values
** are announced by bits of its flags byte, the optional values of its
** kind by bits of its options word; both are filled in when the body is
** done, with the length and, at code 4, the CRC.
*/
#include <cstring>

#include "drawingfile/dwg12/dwg12_int.h"

/* The record being built: the entity, the output, and the two words of
** bits its values set. */
typedef struct dwg__Rec {
  const dwg_EntityHeader *h;
  const dwg_EntityData *d;
  const dwg_OutputState *o;
  const dwg_OutputRefs *r;
  // The output's version code from dwg__OldVersion, -1 when the slot has no context. The bodies
  // branch on it: below 3 points are mostly x and y, at 3 and 4 some carry z and the extrusion may
  // follow.
  int16_t v;
  // Bit 1 announces a colour, 2 a linetype, 4 an elevation, 8 a thickness, 32 a handle, 64 the
  // space and extended data byte, 128 attributes that follow. For LINE, 3DLINE, POINT and 3DFACE
  // at codes 3 and 4, bit 4 has the opposite sense: z was left out.
  uint8_t flags;
  // What a bit means depends on the kind: 1 is the extrusion of a CIRCLE but the rotation of a
  // SHAPE.
  uint16_t options;
} dwg__Rec;

/* ---- The shared writers of the bodies ------------------------------------- */

static void dwg__OptDouble(dwg__Rec *e, double value, uint16_t bit)
{
  // The value and its bit go together: a value without its bit, or a bit without its value, would
  // shift everything read after it. The order of the calls is therefore the order of the record
  // and must not change.
  if (value == 0.0) return;
  dwg_EmitDouble(value);
  e->options |= bit;
}

/* A value written unless it is its default. */
static void dwg__OptDoubleNot(dwg__Rec *e, double value, double dflt, uint16_t bit)
{
  if (value == dflt) return;
  dwg_EmitDouble(value);
  e->options |= bit;
}

static void dwg__OptWord(dwg__Rec *e, uint16_t value, uint16_t bit)
{
  if (value == 0) return;
  dwg_EmitShort(value);
  e->options |= bit;
}

static void dwg__OptByte(dwg__Rec *e, uint8_t value, uint16_t bit)
{
  if (value == 0) return;
  dwg__EmitByte(value);
  e->options |= bit;
}

/* x and y, then z with the bit when it is not 0. */
static void dwg__PointOptZ(dwg__Rec *e, const double *p, uint16_t bit)
{
  dwg_EmitPoint2d(p);
  dwg__OptDouble(e, p[2], bit);
}

/* x and y, and z for codes 3 and 4. */
static void dwg__Point(const dwg__Rec *e, const double *p)
{
  if (e->v >= 3) dwg_EmitPoint3d(p);
  else dwg_EmitPoint2d(p);
}

/* The extrusion, for codes 3 and 4 when the entity has one. */
static void dwg__Extrusion(dwg__Rec *e, uint16_t bit)
{
  // An extrusion the entity does not flag leaves no trace, neither bytes nor bit.
  if (e->v < 3 || !(e->h->flags & DWG_ENT_EXTRUSION)) return;
  dwg_EmitPoint3d(e->h->extrusion);
  e->options |= bit;
}

/* The text options of TEXT, ATTDEF and ATTRIB from base bit b. */
static void dwg__TextOptions(dwg__Rec *e, const dwg_TextOptions *t, uint16_t b)
{
  // The bits are multiples of b, so one routine serves two layouts. TEXT passes 1 and gets
  // rotation 1, width factor 2, up to vertical alignment 256; ATTDEF and ATTRIB pass 2, which
  // moves each up one place (2, 4, up to 512) and leaves bit 1 free.
  dwg__OptDouble(e, t->rotation, b);
  dwg__OptDoubleNot(e, t->width_factor, 1.0, (uint16_t)(2 * b));
  dwg__OptDouble(e, t->oblique, (uint16_t)(4 * b));
  dwg__OptByte(e, e->r->style, (uint16_t)(8 * b));
  dwg__OptByte(e, t->generation, (uint16_t)(16 * b));
  dwg__OptByte(e, t->halign, (uint16_t)(32 * b));
  // The alignment point goes out even at 0,0 once an alignment is set, since the alignment needs
  // its point. The vertical one counts at code 4 alone, where it is also written.
  if (t->align_x != 0.0 || t->align_y != 0.0 || t->halign != 0 || (e->v == 4 && t->valign != 0)) {
    const double p[2] = {t->align_x, t->align_y};
    dwg_EmitPoint2d(p);
    e->options |= (uint16_t)(64 * b);
  }
  dwg__Extrusion(e, (uint16_t)(128 * b));
  if (e->v == 4) dwg__OptByte(e, t->valign, (uint16_t)(256 * b));
}

/* ---- The bodies -------------------------------------------------------------- */

/* LINE and 3DLINE at codes 3 and 4: the z values unless both are 0. */
static void dwg__LineBody(dwg__Rec *e, const dwg_LineData *l)
{
  // One z that is not 0 brings out both: with start z 0 and end z 5 the record holds 0 and 5, and
  // flag 4 stays clear.
  int flat = e->v >= 3 && l->start[2] == 0.0 && l->end[2] == 0.0;
  if (flat) e->flags |= 4;
  dwg_EmitPoint2d(l->start);
  if (e->v >= 3 && !flat) dwg_EmitDouble(l->start[2]);
  dwg_EmitPoint2d(l->end);
  if (e->v >= 3 && !flat) dwg_EmitDouble(l->end[2]);
  dwg__Extrusion(e, 1);
}

static void dwg__DimensionBody(dwg__Rec *e, const dwg_DimensionData *m)
{
  // The block is given by its index in the block table, taken from the resolved references and not
  // from the entity data.
  dwg_EmitShort(e->r->block);
  dwg__Point(e, m->point10);
  const double text[2] = {m->text_x, m->text_y};
  dwg_EmitPoint2d(text);
  if (m->clone_present) {
    dwg_EmitPoint2d(m->clone_insert);
    e->options |= 1;
  }
  // A type of 0, the rotated dimension, is the default and leaves no byte.
  dwg__OptByte(e, m->type, 2);
  if (m->text[0]) {
    dwg_EmitText(m->text);
    e->options |= 4;
  }
  // The low three bits choose the points to write; higher bits do not affect the choice but stay
  // in the type byte. A type of 132 (128 + 4) is written whole and handled as 4, a radius.
  switch (m->type & 7) {
    case 6:   /* ordinate */
      // Below code 4 an ordinate dimension gets none of the definition points; from code 4 it
      // shares the two points of the linear kinds.
      if (e->v < 4) break;
      /* fall through */
    case 0:   /* rotated */
    case 1:   /* aligned */
      dwg__Point(e, m->point13);
      dwg__Point(e, m->point14);
      // The points are written without a test for 0, so their bits are set without one too.
      e->options |= 8 | 16;
      break;
    case 5:   /* angular by three points */
      if (e->v < 4) break;
      /* fall through */
    case 2:   /* angular */
      dwg__Point(e, m->point13);
      dwg__Point(e, m->point14);
      dwg__Point(e, m->point15);
      dwg_EmitPoint2d(m->arc_point);
      e->options |= 8 | 16 | 32 | 64;
      break;
    case 3:   /* diameter */
    case 4:   /* radius */
      dwg__Point(e, m->point15);
      e->options |= 32;
      break;
    default:
      break;
  }
  dwg__OptDouble(e, m->leader_length, 128);
  dwg__OptDouble(e, m->rotation, 256);
  // Oblique angle, text rotation and dimension style exist at code 4 alone. They sit between the
  // shared values in rising order of their bits, so the two branches cannot simply be merged into
  // one run.
  if (e->v == 3) {
    dwg__OptDouble(e, m->horizontal, 8192);
    dwg__Extrusion(e, 16384);
  } else if (e->v == 4) {
    dwg__OptDouble(e, m->oblique, 512);
    dwg__OptDouble(e, m->text_rotation, 1024);
    dwg__OptDouble(e, m->horizontal, 8192);
    dwg__Extrusion(e, 16384);
    // 65535 stands for no style; index 0 is a real one and is written.
    if (e->r->dimstyle < 65535) {
      dwg_EmitShort(e->r->dimstyle);
      e->options |= 32768;
    }
  }
}

static void dwg__VertexBody(dwg__Rec *e, const dwg_VertexData *x)
{
  // A face record of a mesh carries vertex numbers in place of a location; below code 4 such a
  // vertex is written as a plain one.
  int face = e->v == 4 && x->face_count > 0;
  if (!face) dwg_EmitPoint2d(x->location);
  // Presence is tested, not the value, so that a width of 0 set on purpose is kept apart from one
  // not given.
  if (x->start_width_present) {
    dwg_EmitDouble(x->start_width);
    e->options |= 1;
  }
  if (x->end_width_present) {
    dwg_EmitDouble(x->end_width);
    e->options |= 2;
  }
  dwg__OptDouble(e, x->bulge, 4);
  // The flags are cut to their low byte before the test for 0.
  dwg__OptByte(e, (uint8_t)x->flags, 8);
  dwg__OptDouble(e, x->tangent, 16);
  if (face) {
    // This bit tells a reader how to take bit 32 and those above it: here 32, 64, 128 and 256
    // announce the face's vertex numbers, while on a plain vertex 32 is the extrusion.
    e->options |= 16384;
    // At most four numbers fit the bits: a count of 3 sets 32, 64 and 128, and a count of 7 is cut
    // to 4.
    uint16_t n = x->face_count > 4 ? 4 : x->face_count;
    for (uint16_t i = 0; i < n; i++) {
      dwg_EmitShort((uint16_t)x->faces[i]);
      e->options |= (uint16_t)(32 << i);
    }
  } else {
    dwg__Extrusion(e, 32);
  }
}

static void dwg__FaceBody(dwg__Rec *e, const dwg_FaceData *f)
{
  if (e->v >= 3) {
    int flat = 1;
    // A single corner with z other than 0 makes all four corners carry theirs.
    for (const auto &c : f->corners) flat &= c[2] == 0.0;
    if (flat) e->flags |= 4;
    for (const auto &c : f->corners) {
      dwg_EmitPoint2d(c);
      if (!flat) dwg_EmitDouble(c[2]);
    }
    dwg__OptWord(e, f->invisible, 1);
    return;
  }
  // Below code 3 each corner decides for itself: bits 1, 2, 4 and 8 announce the z of corners 0 to
  // 3.
  for (int i = 0; i < 4; i++) dwg__PointOptZ(e, f->corners[i], (uint16_t)(1 << i));
}

/* The position of this record for the SEQEND of its complex entity:
** inside the block entities relative to their start. */
static void dwg__OpenComplex(dwg_OutputState *o, uint32_t at)
{
  // The state lives in the output, not in the record, because the SEQEND comes in a later call.
  // There is one place for it, so a second opening replaces the first.
  o->complex_open = 1;
  // For a record at 5000 with the block entities starting at 3000, 2000 is kept.
  o->complex_position = o->in_blocks ? at - o->blocks_start : at;
}

static void dwg__Body(dwg__Rec *e, dwg_OutputState *o, uint32_t at)
{
  const dwg_EntityData *d = e->d;
  switch (e->h->kind) {
    case DWG_LINE:
      if (e->v >= 3) dwg__LineBody(e, &d->line);
      else {
        // No z is written here: at these codes dwg__Elevation has already put the start point's z
        // in the head.
        dwg_EmitPoint2d(d->line.start);
        dwg_EmitPoint2d(d->line.end);
      }
      break;
    case DWG_POINT:
      dwg_EmitPoint2d(d->point.location);
      if (e->v >= 3) {
        if (d->point.location[2] != 0.0) dwg_EmitDouble(d->point.location[2]);
        else e->flags |= 4;
        // The extrusion comes before the angle, in the order of their bits.
        dwg__Extrusion(e, 1);
        dwg__OptDouble(e, d->point.x_angle, 2);
      }
      break;
    case DWG_CIRCLE:
      dwg_EmitPoint2d(d->circle.centre);
      dwg_EmitDouble(d->circle.radius);
      dwg__Extrusion(e, 1);
      break;
    case DWG_SHAPE:
      dwg_EmitPoint2d(d->shape.insert);
      dwg_EmitDouble(d->shape.size);
      dwg__EmitByte(d->shape.number);
      dwg__OptDouble(e, d->shape.rotation, 1);
      dwg__EmitByte(e->r->style);
      // The style byte is written even when 0, unlike in the text kinds, so the bit is set without
      // a test.
      e->options |= 2;
      dwg__OptDoubleNot(e, d->shape.x_scale, 1.0, 4);
      dwg__OptDouble(e, d->shape.oblique, 8);
      dwg__Extrusion(e, 16);
      break;
    case DWG_TEXT:
      dwg_EmitPoint2d(d->text.insert);
      dwg_EmitDouble(d->text.options.height);
      dwg_EmitText(d->text.text);
      dwg__TextOptions(e, &d->text.options, 1);
      break;
    case DWG_ARC:
      dwg_EmitPoint2d(d->arc.centre);
      dwg_EmitDouble(d->arc.radius);
      dwg_EmitDouble(d->arc.start);
      dwg_EmitDouble(d->arc.end);
      dwg__Extrusion(e, 1);
      break;
    case DWG_TRACE:
    case DWG_SOLID:
      for (const auto &c : d->trace.corners) dwg_EmitPoint2d(c);
      dwg__Extrusion(e, 1);
      break;
    case DWG_BLOCK:
      dwg_EmitPoint2d(d->block.base);
      if (e->v == 4 && d->block.path[0]) {
        dwg_EmitText(d->block.path);
        e->options |= 2;
      }
      if (d->block.name[0]) {
        // The name may fill its array with no NUL at the end; the copy has one byte more, so that
        // the text ends in any case.
        char name[sizeof d->block.name + 1];
        memcpy(name, d->block.name, sizeof d->block.name);
        name[sizeof d->block.name] = '\0';
        dwg_EmitText(name);
        e->options |= 4;
      }
      break;
    case DWG_INSERT: {
      const dwg_InsertData *n = &d->insert;
      dwg_EmitShort(e->r->block);
      dwg_EmitPoint2d(n->insert);
      // The attributes that follow are closed by a SEQEND, which needs the position of this
      // record.
      if (n->attribs_follow) {
        e->flags |= 128;
        dwg__OpenComplex(o, at);
      }
      dwg__OptDoubleNot(e, n->x_scale, 1.0, 1);
      dwg__OptDoubleNot(e, n->y_scale, 1.0, 2);
      dwg__OptDouble(e, n->rotation, 4);
      dwg__OptDoubleNot(e, n->z_scale, 1.0, 8);
      // The default is 1, so a count of 0 is written like any other.
      if (n->columns != 1) {
        dwg_EmitShort(n->columns);
        e->options |= 16;
      }
      if (n->rows != 1) {
        dwg_EmitShort(n->rows);
        e->options |= 32;
      }
      dwg__OptDouble(e, n->column_spacing, 64);
      dwg__OptDouble(e, n->row_spacing, 128);
      dwg__Extrusion(e, 256);
      break;
    }
    case DWG_ATTDEF: {
      const dwg_AttdefData *a = &d->attdef;
      dwg_EmitPoint2d(a->insert);
      dwg_EmitDouble(a->options.height);
      dwg_EmitText(a->value);
      dwg_EmitText(a->prompt);
      dwg_EmitText(a->tag);
      dwg__EmitByte(a->flags);
      dwg__TextOptions(e, &a->options, 2);
      break;
    }
    case DWG_ATTRIB: {
      const dwg_AttribData *a = &d->attrib;
      dwg_EmitPoint2d(a->insert);
      dwg_EmitDouble(a->options.height);
      dwg_EmitText(a->value);
      dwg_EmitText(a->tag);
      dwg__EmitByte(a->flags);
      // Takes bit 1, which the base of 2 passed to dwg__TextOptions below leaves free.
      dwg__OptByte(e, (uint8_t)a->field_length, 1);
      dwg__TextOptions(e, &a->options, 2);
      break;
    }
    case DWG_SEQEND:
      // A SEQEND with no open entity, such as one whose opener was left out as too long, is
      // written without a position.
      if (o->complex_open) {
        dwg_EmitLong(o->complex_position);
        o->complex_open = 0;
      }
      break;
    case DWG_POLYLINE: {
      const dwg_PolylineData *p = &d->polyline;
      dwg__OptByte(e, (uint8_t)p->flags, 1);
      // Each polyline opens a complex entity, with no test for vertices. This emits nothing, so
      // its place between the values does not affect the record.
      dwg__OpenComplex(o, at);
      dwg__OptDouble(e, p->start_width, 2);
      dwg__OptDouble(e, p->end_width, 4);
      if (e->v >= 3) {
        dwg__Extrusion(e, 8);
        dwg__OptWord(e, p->m_count, 16);
        dwg__OptWord(e, p->n_count, 32);
        dwg__OptWord(e, p->m_density, 64);
        dwg__OptWord(e, p->n_density, 128);
        dwg__OptWord(e, p->curve_type, 256);
      }
      break;
    }
    case DWG_VERTEX:
      dwg__VertexBody(e, &d->vertex);
      break;
    case DWG_3DLINE:
      if (e->v >= 3) dwg__LineBody(e, &d->line);
      else if (e->v > 0) {
        dwg__PointOptZ(e, d->line.start, 1);
        dwg__PointOptZ(e, d->line.end, 2);
      }
      break;
    case DWG_3DFACE:
      if (e->v > 0) dwg__FaceBody(e, &d->face);
      break;
    case DWG_DIMENSION:
      if (e->v > 0) dwg__DimensionBody(e, &d->dimension);
      break;
    case DWG_VIEWPORT:
      if (e->v == 4) {
        dwg_EmitPoint3d(d->viewport.centre);
        dwg_EmitDouble(d->viewport.width);
        dwg_EmitDouble(d->viewport.height);
        // Counts up once for each viewport written, across calls; dwg_DwgWriteEntity takes the
        // number before the body for its own list.
        dwg_EmitShort(dwg_State->viewport_number++);
      }
      break;
    default:
      break;   /* ENDBLK, and kinds without a body: the head only */
  }
}

/* ---- The head ---------------------------------------------------------------- */

/* The z that stands for the entity's plane, and whether the kind has one. */
static int dwg__PlaneZ(const dwg_EntityHeader *h, const dwg_EntityData *d, double *z)
{
  switch (h->kind) {
    // A 3DLINE reports no plane, because its body writes the z of both ends; its z is set but not
    // used as an elevation.
    case DWG_LINE: case DWG_3DLINE: *z = d->line.start[2]; return h->kind == DWG_LINE;
    case DWG_POINT: *z = d->point.location[2]; return 1;
    case DWG_CIRCLE: *z = d->circle.centre[2]; return 1;
    case DWG_SHAPE: *z = d->shape.insert[2]; return 1;
    case DWG_TEXT: *z = d->text.insert[2]; return 1;
    case DWG_ARC: *z = d->arc.centre[2]; return 1;
    case DWG_TRACE: case DWG_SOLID: *z = d->trace.corners[0][2]; return 1;
    case DWG_BLOCK: *z = d->block.base[2]; return 1;
    case DWG_ATTDEF: *z = d->attdef.insert[2]; return 1;
    case DWG_ATTRIB: *z = d->attrib.insert[2]; return 1;
    case DWG_VERTEX: *z = d->vertex.location[2]; return 1;
    case DWG_INSERT: *z = d->insert.insert[2]; return 1;
    case DWG_POLYLINE: *z = d->polyline.elevation; return 1;
    case DWG_DIMENSION: *z = d->dimension.elevation; return 1;
    // z is set here as well, so that the caller does not read an uninitialised value.
    default: *z = 0.0; return 0;
  }
}

static void dwg__Elevation(dwg__Rec *e)
{
  double z;
  int has = dwg__PlaneZ(e->h, e->d, &z);
  dwg_EntityKind k = e->h->kind;
  if (e->v >= 3) {
    /* Their points carry z at these codes. */
    if (k == DWG_LINE || k == DWG_POINT || k == DWG_3DLINE || k == DWG_3DFACE) return;
    // A block's z is written at codes 3 and 4 even when it is 0; below that it follows the common
    // rule.
    if (k == DWG_BLOCK) {
      dwg_EmitDouble(z);
      e->flags |= 4;
      return;
    }
  }
  if (has && z != 0.0) {
    dwg_EmitDouble(z);
    e->flags |= 4;
  }
}

/* The handle's significant bytes, most significant first. */
static void dwg__Handle(const dwg_Handle *h)
{
  // The bytes are stored with the most significant first, so the significant ones stand at the end
  // of the eight: with a length of 2, the byte 2 is followed by b[6] and b[7].
  uint8_t n = dwg_HandleLength(h);
  dwg__EmitByte(n);
  dwg__EmitBytes(h->b + 8 - n, n);
}

/* The longest body a record can have besides its extended data and its
** texts: well above the 64 doubles of the longest kind. */
#define DWG__BODY_ROOM 1024

// Builds the whole record in the output's buffer and writes it in one go at the end, so an error
// while building leaves no partial record in the file. The references and the packed extended data
// must be set for this entity before the call. The handle, complex entity and viewport state of
// the output change on the way.
int16_t dwg_DwgWriteEntity(dwg_Slot out, const dwg_EntityHeader *h, const dwg_EntityData *d)
{
  dwg_OutputState *o = dwg_Output(out);
  dwg__Rec e = {h, d, o, dwg_Refs(), dwg__OldVersion(out), 0, 0};
  uint32_t xdata = e.v == 4 ? dwg_State->pack_length : 0;
  // Three texts are the most a kind writes: the value, prompt and tag of an ATTDEF.
  uint32_t room = DWG__BODY_ROOM + 3 * DWG_TEXT_SIZE + xdata;
  uint8_t *buf = dwg__OldRecordRoom(o, room);
  if (!buf) return 0;
  uint32_t at;
  // Taken before building, since the body and the viewport list both need the place where the
  // record will start.
  if (!dwg__OldTell(out, &at)) return 0;
  dwg_SetWriteCursor(buf, room);
  // The fixed head takes 8 bytes: kind at 0, flags at 1, length at 2, layer at 4, options at 6.
  // The patches below rely on these offsets.
  dwg__EmitByte((uint8_t)h->kind);
  dwg__EmitByte(0);        /* flags, filled in last */
  dwg_EmitShort(0);        /* length */
  dwg_EmitShort(e.r->layer);
  dwg_EmitShort(0);        /* options */
  int paper = (h->flags & DWG_ENT_PAPER_SPACE) != 0;
  if (e.v == 4 && (paper || xdata)) {
    e.flags |= 64;
    // 2 for extended data, 4 for paper space, 6 for both.
    dwg__EmitByte((uint8_t)((xdata ? 2 : 0) + (paper ? 4 : 0)));
    if (xdata) {
      // Extended data too long for this word also makes the record longer than 0xFFFF, so the cut
      // length does not reach the file.
      dwg_EmitShort((uint16_t)xdata);
      dwg__EmitBytes(dwg_State->pack, xdata);
    }
  }
  // 256 is the colour by layer, the default, and would not fit the byte.
  if (h->colour != 256) {
    dwg__EmitByte((uint8_t)h->colour);
    e.flags |= 1;
  }
  if (e.r->ltype != DWG_LTYPE_INDEX_BYLAYER) {
    // By block is an internal marker, not a table index; the output keeps the index to write for
    // it.
    uint16_t ltype = e.r->ltype == DWG_LTYPE_INDEX_BYBLOCK ? (uint16_t)o->special[0] : e.r->ltype;
    if (e.v == 4) dwg_EmitShort(ltype);
    else dwg__EmitByte((uint8_t)ltype);
    e.flags |= 2;
  }
  dwg__Elevation(&e);
  if (h->thickness != 0.0) {
    dwg_EmitDouble(h->thickness);
    e.flags |= 8;
  }
  // At code 3 entities inside the block section go without handles; at code 4 they have them.
  if (o->handling && (e.v == 4 || (e.v == 3 && !o->in_blocks))) {
    dwg__Handle(&h->handle);
    e.flags |= 32;
    // top_handle stays one above the highest handle written. With a top of 20 hex, a handle of 2F
    // moves it to 30 and one of 20 moves it to 21; a lower one changes nothing.
    if (dwg_HandleCompare(&h->handle, &o->top_handle) >= 0) {
      o->top_handle = h->handle;
      dwg_HandleIncrement(&o->top_handle);
    }
  }
  if (e.v == 4 && paper) {
    dwg_EmitShort(1);
    e.flags |= 64;
  }
  // Read before the body, which counts it up: if the body writes 3, the state holds 4 afterwards
  // and the list below still needs 3.
  uint16_t number = dwg_State->viewport_number;
  dwg__Body(&e, o, at);
  // The two bytes of the CRC are counted before they exist: 60 bytes emitted at code 4 give a
  // length of 62, with the CRC at offsets 60 and 61.
  uint32_t length = (uint32_t)(dwg_State->write_cursor - buf) + (e.v == 4 ? 2 : 0);
  int16_t overflow = dwg_State->write_overflow;
  // Comes after the length and the overflow have been taken from the state. With no cursor, a
  // stray emit is refused and does not write into this buffer.
  dwg_SetWriteCursor(nullptr, 0);
  if (overflow) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  /* A record its 16-bit length cannot hold is left out; a complex entity
  ** it would have opened stays closed. */
  if (length > 0xFFFF) {
    // Otherwise the later SEQEND would point at a record that is not in the file.
    if (h->kind == DWG_INSERT || h->kind == DWG_POLYLINE) o->complex_open = 0;
    dwg_Notice(DWG_NOTICE_TOO_LONG);
    // Leaving a record out is not a failure: the save goes on.
    return 1;
  }
  buf[1] = e.flags;
  buf[2] = (uint8_t)length;
  buf[3] = (uint8_t)(length >> 8);
  buf[6] = (uint8_t)e.options;
  buf[7] = (uint8_t)(e.options >> 8);
  if (e.v == 4) {
    // Must follow the patches above, since it covers flags, length and options too; its own two
    // bytes are excluded.
    uint16_t crc = dwg_Crc16(0xC0C1, buf, length - 2);
    buf[length - 2] = (uint8_t)crc;
    buf[length - 1] = (uint8_t)(crc >> 8);
  }
  if (h->kind == DWG_VIEWPORT && e.v == 4) {
    if (o->viewport_count == o->viewport_room) {
      // The room goes 16, 32, 64 and so on. The old list is freed after the copy, so a failed
      // allocation leaves it intact.
      uint32_t grown = o->viewport_room ? 2 * o->viewport_room : 16;
      auto *list = (dwg_ViewportWritten *)dwg_Alloc(grown * (uint32_t)sizeof(dwg_ViewportWritten));
      if (!list) {
        dwg__Fail(DWG_ERR_MEMORY, -1);
        return 0;
      }
      if (o->viewport_count) memcpy(list, o->viewports, o->viewport_count * sizeof *list);
      dwg_Free(o->viewports);
      o->viewports = list;
      o->viewport_room = grown;
    }
    // Keeps handle, file position and number of each viewport in the order they were written.
    o->viewports[o->viewport_count++] = dwg_ViewportWritten{h->handle, at, number};
  }
  return dwg__OldWrite(out, buf, length);
}

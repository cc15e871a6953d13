/*
** dwg_kinds13.cpp -- the kind readers of release-13 entities: one reader
** per object type, each reading the kind's fields in file order, then the
** common handle data, then the handles of its own; and the table of
** object types to library kinds.
**
** Counts from the file (knots, control and fit points, MLINE vertices and
** lines, LEADER points, modeller blocks, text and class data lengths)
** are checked against the bits left in the object, which every counted
** item needs at least some of, and against the width of the field they
** go to: a count that cannot be refuses the entity instead of reading on.
*/
#include <cmath>
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

// Size of the stack buffer that dwg__BytesToStream fills over and over: a run of 1300 bytes goes
// through as 512, 512 and 276. It must stay at 32767 or less, as each piece's size is cast to
// int16_t for the stream write.
#define DWG__PIECE 512

// None of these reads is told where to read: the bit position is shared state that each call moves
// on. The order of the calls in a reader is therefore the file's field order, and swapping two of
// them misreads all that follows.
static void dwg__BD(double *out) { dwg_BitsReadDouble(out); }
static void dwg__3BD(double out[3]) { dwg_BitsReadPoint3(out); }
static void dwg__2RD(double out[2])
{
  dwg_BitsReadRawDouble(&out[0]);
  dwg_BitsReadRawDouble(&out[1]);
}
// The readers run through their fields without testing each one and ask here at the end. Loops
// over counted items also ask before each item, so that a failed object stops them early.
static int16_t dwg__Ok(dwg__Entity13 *e) { return !e->bits->failed; }

/* A reference behind the common handle data: against the entity's own
** handle, as the published format allows for any reference. */
static void dwg__Ref(dwg__Entity13 *e, dwg_Handle *out) { dwg_BitsReadRefHandle(&e->header->handle, out); }

/* A count from the file of items of at least min_bits each, to a field of
** at most max: 1, or 0 with the object failed at the count. */
static int16_t dwg__CountFits(dwg__Entity13 *e, uint64_t count, uint32_t min_bits, uint32_t max)
{
  // After an earlier failure the count itself means nothing, so it is refused without being looked
  // at.
  if (e->bits->failed) return 0;
  // The range test comes first and the product is taken in 64 bits, so it cannot wrap. 1000 items
  // of 6 bits need 6000 bits and are refused when 5000 are left; a min_bits of 0 leaves the range
  // test alone.
  if (count > max || count * min_bits > dwg__BitsLeft(e->bits)) return dwg__BitsFail(e->bits);
  return 1;
}

/* length bytes of the object into s, in pieces, each byte through map
** when there is one. */
static void dwg__BytesToStream(dwg__Entity13 *e, dwg_Stream *s, uint32_t length, uint8_t (*map)(uint8_t))
{
  uint8_t piece[DWG__PIECE];
  for (uint32_t done = 0; done < length && dwg__Ok(e);) {
    uint16_t n = (uint16_t)(length - done < DWG__PIECE ? length - done : DWG__PIECE);
    dwg_BitsReadBytes(piece, n);
    if (map)
      for (uint16_t i = 0; i < n; i++) piece[i] = map(piece[i]);
    dwg_StreamWrite(s, piece, (int16_t)n);
    done += n;
  }
}

/* Text, ATTRIB and ATTDEF share their options in the middle. */
static void dwg__TextCommon(dwg__Entity13 *e, dwg_TextOptions *o)
{
  o->generation = o->halign = 0;
  // The alignment point is two raw doubles, while the reals behind it go through dwg__BD, which
  // has another encoding; the two kinds of read cannot be exchanged.
  dwg__2RD(&o->align_x);
  // Extrusion and thickness go to the entity's header and not to the text options, as they do in
  // the other readers that have them.
  dwg__3BD(e->header->extrusion);
  dwg__BD(&e->header->thickness);
  dwg__BD(&o->oblique);
  dwg__BD(&o->rotation);
  dwg__BD(&o->height);
  dwg__BD(&o->width_factor);
}

/* The elevation, then the 2-D insertion point under it. */
static void dwg__ElevatedPoint(double p[3])
{
  // The file gives z before x and y. The values 5, 1, 2 become the point (1, 2, 5), since the
  // second read fills p[0] and p[1] only.
  dwg__BD(&p[2]);
  dwg__2RD(p);
}

// Called after the text value, behind which these three stand. Each is a short in the file and a
// byte in the record, so only the low eight bits are kept.
static void dwg__Alignments(dwg_TextOptions *o)
{
  o->generation = (uint8_t)dwg_BitsReadShort();
  o->halign = (uint8_t)dwg_BitsReadShort();
  o->valign = (uint8_t)dwg_BitsReadShort();
}

// The pattern of the readers with references of their own: the result of dwg__ReadEntityHandles is
// not returned at once, because a reference is still to be read behind it. The closing dwg__Ok
// covers both.
static int16_t dwg__ReadText(dwg__Entity13 *e)
{
  dwg_TextData *t = &e->data->text;
  dwg__ElevatedPoint(t->insert);
  dwg__TextCommon(e, &t->options);
  dwg__ReadTextCut(t->text, sizeof t->text);
  dwg__Alignments(&t->options);
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &t->options.style);
  return dwg__Ok(e);
}

static int16_t dwg__ReadAttrib(dwg__Entity13 *e)
{
  dwg_AttribData *a = &e->data->attrib;
  dwg__ElevatedPoint(a->insert);
  dwg__TextCommon(e, &a->options);
  dwg__ReadTextCut(a->value, sizeof a->value);
  dwg__Alignments(&a->options);
  dwg__ReadTextCut(a->tag, sizeof a->tag);
  // The read has to stay although its value is dropped: without it the flags would be taken from
  // the wrong bits.
  dwg_BitsReadShort();  /* the field length: not kept for an ATTRIB */
  a->flags = dwg_BitsReadRawChar();
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &a->options.style);
  return dwg__Ok(e);
}

// Laid out as an ATTRIB up to the flags, but the field length is kept and a prompt follows.
static int16_t dwg__ReadAttdef(dwg__Entity13 *e)
{
  dwg_AttdefData *a = &e->data->attdef;
  dwg__ElevatedPoint(a->insert);
  dwg__TextCommon(e, &a->options);
  dwg__ReadTextCut(a->value, sizeof a->value);
  dwg__Alignments(&a->options);
  dwg__ReadTextCut(a->tag, sizeof a->tag);
  a->field_length = dwg_BitsReadShort();
  a->flags = dwg_BitsReadRawChar();
  dwg__ReadTextCut(a->prompt, sizeof a->prompt);
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &a->options.style);
  return dwg__Ok(e);
}

static int16_t dwg__ReadBlock(dwg__Entity13 *e)
{
  dwg_BlockData *b = &e->data->block;
  // Of "*U12" the cut below leaves "*U"; a lone "*" stays as it is, and a name without the star is
  // not shortened.
  dwg__ReadTextCut(b->name, sizeof b->name);
  /* An anonymous block keeps its two-character prefix ("*U", "*D"). */
  if (b->name[0] == '*' && b->name[1] != '\0') b->name[2] = '\0';
  dwg__ReadEntityHandles(e);
  /* The base point and path stand in the block's header object, whose
  ** reader (or the caller of the block-entities entry) leaves them in the
  ** library state. */
  memcpy(b->base, dwg_State->block_base, sizeof b->base);
  memcpy(b->path, dwg_State->block_path, sizeof b->path);
  // A path that fills the whole field would come over without its terminator, so the last byte is
  // forced to zero.
  b->path[sizeof b->path - 1] = '\0';
  return dwg__Ok(e);
}

/* ENDBLK, SEQEND: the handle data alone. */
static int16_t dwg__ReadBare(dwg__Entity13 *e) { return dwg__ReadEntityHandles(e); }

/* The three sub-entity handles of a complex entity. */
static void dwg__ReadSubs(dwg__Entity13 *e)
{
  for (dwg_Handle &h : e->subs) dwg__Ref(e, &h);
  // Set even if one of the references failed; the callers end with dwg__Ok, which refuses the
  // entity in that case.
  e->has_subs = 1;
}

// A scale of zero, or nearly so, becomes 1. The test is on the absolute value, so a mirroring
// scale keeps its sign: -2 stays -2, while -1e-13 becomes 1.
static double dwg__Scale(double s) { return std::fabs(s) < 1e-12 ? 1.0 : s; }

static int16_t dwg__ReadInsert(dwg__Entity13 *e)
{
  dwg_InsertData *in = &e->data->insert;
  dwg__3BD(in->insert);
  dwg__BD(&in->x_scale);
  dwg__BD(&in->y_scale);
  dwg__BD(&in->z_scale);
  in->x_scale = dwg__Scale(in->x_scale);
  in->y_scale = dwg__Scale(in->y_scale);
  in->z_scale = dwg__Scale(in->z_scale);
  dwg__BD(&in->rotation);
  dwg__3BD(e->header->extrusion);
  in->attribs_follow = dwg_BitsReadBit();
  // A plain INSERT stores no grid, so it stands as one row by one column.
  in->rows = in->columns = 1;
  // Type 8 alone stores the grid, columns before rows. A count of 0 is taken as 1, so that the
  // grid has at least one cell.
  if (e->type == 8) {
    in->columns = dwg_BitsReadShort();
    in->rows = dwg_BitsReadShort();
    if (in->columns == 0) in->columns = 1;
    if (in->rows == 0) in->rows = 1;
    dwg__BD(&in->column_spacing);
    dwg__BD(&in->row_spacing);
  }
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &in->block);
  // The sub-entity handles are in the file only when the bit was set, and they come behind the
  // block reference. Reading them without the bit would take whatever follows for handles.
  if (in->attribs_follow) dwg__ReadSubs(e);
  return dwg__Ok(e);
}

static int16_t dwg__ReadVertex2d(dwg__Entity13 *e)
{
  dwg_VertexData *v = &e->data->vertex;
  const dwg_EntityWalk *w = &e->ctx->walk;
  v->flags = dwg_BitsReadRawChar();
  dwg__3BD(v->location);
  dwg__BD(&v->start_width);
  // With -0.5 both widths become 0.5 and the file holds no end width, so the next real is already
  // the bulge.
  if (v->start_width < 0) {
    /* A negative start width stands for both widths. */
    v->start_width = v->end_width = std::fabs(v->start_width);
  } else {
    dwg__BD(&v->end_width);
  }
  dwg__BD(&v->bulge);
  dwg__BD(&v->tangent);
  // An exact comparison with the widths of the POLYLINE read last: where that has 0.5, a vertex of
  // 0.5 counts as having no width of its own and one of 0.25 as having one.
  v->start_width_present = v->start_width != w->poly_start_width;
  v->end_width_present = v->end_width != w->poly_end_width;
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadVertex3d(dwg__Entity13 *e)
{
  dwg_VertexData *v = &e->data->vertex;
  v->flags = dwg_BitsReadRawChar();
  dwg__3BD(v->location);
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadFaceRecord(dwg__Entity13 *e)
{
  dwg_VertexData *v = &e->data->vertex;
  for (int16_t &f : v->faces) {
    // The cast brings back the sign of an index: 65533 is -3. Negative indices count as used, so
    // 1, 2, -3, 0 gives a face_count of 3. The count is only added to, so the record must come in
    // with it at zero.
    f = (int16_t)dwg_BitsReadShort();
    if (f != 0) v->face_count++;
  }
  // A face record has no flags field in the file; its object type alone says what it is, and 128
  // is the DXF vertex flag for it.
  v->flags = 128;
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadPolyline2d(dwg__Entity13 *e)
{
  dwg_PolylineData *p = &e->data->polyline;
  p->flags = dwg_BitsReadShort();
  p->curve_type = dwg_BitsReadShort();
  dwg__BD(&p->start_width);
  dwg__BD(&p->end_width);
  dwg__BD(&e->header->thickness);
  dwg__BD(&p->elevation);
  dwg__3BD(e->header->extrusion);
  // Left for dwg__ReadVertex2d, which compares each vertex with them. The POLYLINE therefore has
  // to be read before its vertices, and no other 2-D POLYLINE in between.
  e->ctx->walk.poly_start_width = p->start_width;
  e->ctx->walk.poly_end_width = p->end_width;
  dwg__ReadEntityHandles(e);
  dwg__ReadSubs(e);
  return dwg__Ok(e);
}

static int16_t dwg__ReadPolyline3d(dwg__Entity13 *e)
{
  dwg_PolylineData *p = &e->data->polyline;
  dwg_BitsSkipBits(8);
  // Bit 8 marks a 3-D polyline in DXF group 70. The file does not need it, as the object type says
  // so, and it is added here: a stored 1 (closed) becomes 9.
  p->flags = (uint16_t)(dwg_BitsReadRawChar() | 8);
  dwg__ReadEntityHandles(e);
  dwg__ReadSubs(e);
  return dwg__Ok(e);
}

static int16_t dwg__ReadPolyface(dwg__Entity13 *e)
{
  dwg_PolylineData *p = &e->data->polyline;
  // 64 is the DXF flag of a polyface mesh. No flags are read for this type, so the value is set
  // outright.
  p->flags = 64;
  p->m_count = dwg_BitsReadShort();
  p->n_count = dwg_BitsReadShort();
  dwg__ReadEntityHandles(e);
  dwg__ReadSubs(e);
  return dwg__Ok(e);
}

static int16_t dwg__ReadMesh(dwg__Entity13 *e)
{
  dwg_PolylineData *p = &e->data->polyline;
  // Here the flags are taken as the file has them, with no bit added for the type.
  p->flags = dwg_BitsReadShort();
  p->curve_type = dwg_BitsReadShort();
  p->m_count = dwg_BitsReadShort();
  p->n_count = dwg_BitsReadShort();
  p->m_density = dwg_BitsReadShort();
  p->n_density = dwg_BitsReadShort();
  dwg__ReadEntityHandles(e);
  dwg__ReadSubs(e);
  return dwg__Ok(e);
}

static int16_t dwg__ReadArc(dwg__Entity13 *e)
{
  dwg_ArcData *a = &e->data->arc;
  dwg__3BD(a->centre);
  dwg__BD(&a->radius);
  dwg__BD(&e->header->thickness);
  dwg__3BD(e->header->extrusion);
  dwg__BD(&a->start);
  dwg__BD(&a->end);
  // With no reference of its own behind the common handle data, the reader can return that call's
  // result directly.
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadCircle(dwg__Entity13 *e)
{
  dwg_CircleData *c = &e->data->circle;
  dwg__3BD(c->centre);
  dwg__BD(&c->radius);
  dwg__BD(&e->header->thickness);
  dwg__3BD(e->header->extrusion);
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadLine(dwg__Entity13 *e)
{
  dwg_LineData *l = &e->data->line;
  dwg__3BD(l->start);
  dwg__3BD(l->end);
  dwg__BD(&e->header->thickness);
  dwg__3BD(e->header->extrusion);
  return dwg__ReadEntityHandles(e);
}

/* The dimension kind of each type, 20-26: the value of DXF group 70. */
static const uint8_t dwg__DimKinds[7] = {6, 0, 1, 5, 2, 4, 3};

static int16_t dwg__ReadDimension(dwg__Entity13 *e)
{
  dwg_DimensionData *d = &e->data->dimension;
  double text[2], elevation;
  dwg__3BD(e->header->extrusion);
  dwg__2RD(text);
  d->text_x = text[0];
  d->text_y = text[1];
  // Also kept in a local, because the points stored with x and y alone, the clone insertion and
  // the arc point of type 24, take it as their z.
  dwg__BD(&elevation);
  d->elevation = elevation;
  dwg_BitsSkipBits(7);
  // The bit works in reverse: clear sets 128, the DXF mark for text at a place the user chose, and
  // set gives 0. This assigns the type, so it must come before the flags and kind that are or-ed
  // in below.
  d->type = dwg_BitsReadBit() ? 0 : 128;
  dwg__ReadTextCut(d->text, sizeof d->text);
  dwg__BD(&d->text_rotation);
  dwg__BD(&d->horizontal);
  double dropped;
  // Read one by one and not skipped by a fixed number of bits, because the length of such a real
  // depends on its value.
  for (int i = 0; i < 4; i++) dwg__BD(&dropped);  /* insertion scales and rotation */
  dwg__2RD(d->clone_insert);
  d->clone_insert[2] = elevation;
  // Only x and y decide. A point at (0, 0) counts as absent even when the elevation copied into
  // its z is not zero.
  d->clone_present = d->clone_insert[0] != 0.0 || d->clone_insert[1] != 0.0;
  // Type 23 takes entry 3, which is 5, and with 128 already set the result is 133. The index stays
  // inside the seven entries because dwg__Types sends only types 20 to 26 to this reader.
  d->type |= dwg__DimKinds[e->type - 20];
  switch (e->type) {
  case 20:
    dwg__3BD(d->point10);
    dwg__3BD(d->point13);
    dwg__3BD(d->point14);
    // Only the lowest bit of the byte counts; 64 is the DXF flag of an ordinate dimension that
    // measures x.
    if (dwg_BitsReadRawChar() & 1) d->type |= 64;
    break;
  case 21:
  case 22:
    dwg__3BD(d->point13);
    dwg__3BD(d->point14);
    dwg__3BD(d->point10);
    dwg__BD(&d->oblique);
    // Types 21 and 22 share their layout up to here, but only 21 stores a rotation. Reading one
    // for 22 would take the bits of what follows.
    if (e->type == 21) dwg__BD(&d->rotation);
    break;
  case 23:
    dwg__3BD(d->point10);
    dwg__3BD(d->point13);
    dwg__3BD(d->point14);
    dwg__3BD(d->point15);
    break;
  case 24:
    dwg__2RD(d->arc_point);
    d->arc_point[2] = elevation;
    dwg__3BD(d->point13);
    dwg__3BD(d->point14);
    dwg__3BD(d->point15);
    dwg__3BD(d->point10);
    break;
  case 25:
    dwg__3BD(d->point10);
    dwg__3BD(d->point15);
    dwg__BD(&d->leader_length);
    break;
  // Type 26 has the fields of type 25 with its two points in the other order.
  default:
    dwg__3BD(d->point15);
    dwg__3BD(d->point10);
    dwg__BD(&d->leader_length);
    break;
  }
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &d->dimstyle);
  dwg__Ref(e, &d->block);
  return dwg__Ok(e);
}

static int16_t dwg__ReadPoint(dwg__Entity13 *e)
{
  dwg_PointData *p = &e->data->point;
  dwg__3BD(p->location);
  dwg__BD(&e->header->thickness);
  dwg__3BD(e->header->extrusion);
  dwg__BD(&p->x_angle);
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__Read3dFace(dwg__Entity13 *e)
{
  dwg_FaceData *f = &e->data->face;
  for (auto &c : f->corners) dwg__3BD(c);
  f->invisible = dwg_BitsReadShort();
  return dwg__ReadEntityHandles(e);
}

/* SOLID and TRACE. */
static int16_t dwg__ReadSolid(dwg__Entity13 *e)
{
  dwg_TraceData *t = &e->data->trace;
  double elevation;
  dwg__BD(&e->header->thickness);
  dwg__BD(&elevation);
  // The file holds one elevation for the whole entity, so the corners all get the same z.
  for (auto &c : t->corners) {
    dwg__2RD(c);
    c[2] = elevation;
  }
  dwg__3BD(e->header->extrusion);
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadShape(dwg__Entity13 *e)
{
  dwg_ShapeData *s = &e->data->shape;
  dwg__3BD(s->insert);
  dwg__BD(&s->size);
  dwg__BD(&s->rotation);
  dwg__BD(&s->x_scale);
  dwg__BD(&s->oblique);
  dwg__BD(&e->header->thickness);
  s->number = (uint8_t)dwg_BitsReadShort();
  dwg__3BD(e->header->extrusion);
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &s->style);
  return dwg__Ok(e);
}

static int16_t dwg__ReadViewport(dwg__Entity13 *e)
{
  dwg_ViewportData *v = &e->data->viewport;
  v->lead = 1;  /* as a reset entity has them */
  v->reserved_word = 65535;
  v->id = 0;
  dwg__3BD(v->centre);
  dwg__BD(&v->width);
  dwg__BD(&v->height);
  dwg__ReadEntityHandles(e);
  dwg_Handle dropped;
  // The record has no field for this reference; it is read and let go, still ahead of the closing
  // check.
  dwg__Ref(e, &dropped);
  return dwg__Ok(e);
}

static int16_t dwg__ReadEllipse(dwg__Entity13 *e)
{
  dwg_EllipseData *el = &e->data->ellipse;
  dwg__3BD(el->centre);
  dwg__3BD(el->major);
  dwg__3BD(e->header->extrusion);
  dwg__BD(&el->ratio);
  dwg__BD(&el->start);
  dwg__BD(&el->end);
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadSpline(dwg__Entity13 *e)
{
  dwg_SplineData *sp = &e->data->spline;
  uint16_t scenario = dwg_BitsReadShort();
  sp->degree = dwg_BitsReadShort();
  uint32_t knots = 0, controls = 0, fits = 0;
  int rational = 0;
  // Scenario 2 describes the curve by fit points, scenario 1 by knots and control points. Any
  // other value reads nothing more here: the three counts stay 0 and no data stream is made.
  if (scenario == 2) {
    dwg__BD(&sp->fit_tolerance);
    dwg__3BD(sp->start_tangent);
    dwg__3BD(sp->end_tangent);
    fits = dwg_BitsReadLong();
  } else if (scenario == 1) {
    rational = dwg_BitsReadBit();
    // The flags follow DXF group 70: 4 rational, 1 closed, 2 periodic. They are or-ed in, so the
    // record must come in with its flags cleared.
    if (rational) sp->flags |= 4;
    if (dwg_BitsReadBit()) sp->flags |= 1;
    if (dwg_BitsReadBit()) sp->flags |= 2;
    dwg__BD(&sp->knot_tolerance);
    dwg__BD(&sp->control_tolerance);
    knots = dwg_BitsReadLong();
    controls = dwg_BitsReadLong();
    dwg_BitsSkipBits(1);
  }
  /* Each knot takes 2 bits or more, each point 6, a weight 2 more; the
  ** counts go to 16-bit fields. */
  uint64_t need = (uint64_t)knots * 2 + (uint64_t)controls * (rational ? 8 : 6) + (uint64_t)fits * 6;
  // The first three calls pass 0 bits and test the range only. The last tests the sum, since
  // counts that would each fit alone may not fit together: 8 knots and 4 weighted control points
  // need 16 + 32 = 48 bits.
  if (!dwg__CountFits(e, knots, 0, INT16_MAX) || !dwg__CountFits(e, controls, 0, INT16_MAX) ||
      !dwg__CountFits(e, fits, 0, INT16_MAX) || !dwg__CountFits(e, need, 1, UINT32_MAX))
    return 0;
  sp->knot_count = (uint16_t)knots;
  sp->control_count = (uint16_t)controls;
  sp->fit_count = (uint16_t)fits;
  if (knots + controls + fits > 0) {
    dwg_Stream *s = dwg__NewEntityStream(&sp->data);
    if (!s) return 0;
    // The stream holds the knots, then the control points, each followed by its weight if
    // rational, then the fit points. Nothing in it marks the borders; the three counts in the
    // record do.
    for (uint32_t i = 0; i < knots && dwg__Ok(e); i++) {
      double k;
      dwg__BD(&k);
      dwg_WriteSplineKnot(s, &k);
    }
    for (uint32_t i = 0; i < controls && dwg__Ok(e); i++) {
      double p[3], wgt;
      dwg__3BD(p);
      dwg_WriteSplineControlPoint(s, p);
      if (rational) {
        dwg__BD(&wgt);
        dwg_WriteSplineWeight(s, &wgt);
      }
    }
    double first[3] = {0, 0, 0}, last[3] = {0, 0, 0};
    // The loop leaves the final fit point in last, while first keeps the one of the first round,
    // for the closing test below.
    for (uint32_t i = 0; i < fits && dwg__Ok(e); i++) {
      dwg__3BD(last);
      if (i == 0) memcpy(first, last, sizeof first);
      dwg_WriteSplineFitPoint(s, last);
    }
    // A loop that stopped at a failure also comes through here, so the stream is ended either way;
    // the failure itself is returned at the end.
    if (!dwg__EndEntityStream(s, &sp->data)) return 0;
    const double *t0 = sp->start_tangent, *t1 = sp->end_tangent;
    int tangent = t0[0] != 0 || t0[1] != 0 || t0[2] != 0 || t1[0] != 0 || t1[1] != 0 || t1[2] != 0;
    // Fit points that return to their start make the spline closed if a tangent is given: (0,0,0),
    // (5,0,0), (0,0,0) with start tangent (1,0,0) sets bit 1. The points are compared byte for
    // byte, with no tolerance.
    if (fits > 0 && memcmp(first, last, sizeof first) == 0 && tangent) sp->flags |= 1;
  }
  dwg__ReadEntityHandles(e);
  return dwg__Ok(e);
}

/* Modeller bytes are stored with 33..126 mirrored (c -> 159 - c). */
static uint8_t dwg__Unmirror(uint8_t c) { return c >= 33 && c <= 126 ? (uint8_t)(159 - c) : c; }

/* REGION, 3DSOLID, BODY. */
static int16_t dwg__ReadModeler(dwg__Entity13 *e)
{
  dwg_ModelerData *m = &e->data->modeler;
  m->trailing = 1;
  dwg_Stream *s = nullptr;
  int ended_by_point = 0;
  for (;;) {
    // Selector 64 opens a group of counted byte runs, after which another selector is read; 256
    // ends the data with the point. Any other value, 0 among them, ends the loop and leaves the
    // point to be read after it.
    uint16_t selector = dwg_BitsReadShort();
    if (!dwg__Ok(e) || (selector != 64 && selector != 256)) break;
    if (selector == 256) {
      /* The point, then data the record has no place for: passed over. */
      dwg__3BD(m->reserved);
      // Brings the reader to where dwg__ReadEntityHandles has to start. The mark set next keeps
      // the point from being read a second time below.
      dwg__SeekHandleData(e);
      ended_by_point = 1;
      break;
    }
    double dropped;
    dwg__BD(&dropped);
    // The stream is opened at the first group and kept for the later ones, so their bytes end up
    // joined in one piece of data.
    if (!s && !m->data && !(s = dwg__NewEntityStream(&m->data))) break;
    for (;;) {
      int32_t length = (int32_t)dwg_BitsReadLong();
      if (length == 0 || !dwg__Ok(e)) break;
      // A negative length brings no bytes with it and the next length is read; only 0 or a failure
      // ends the group.
      if (length < 0) continue;
      // This break leaves the inner loop only. The object is marked failed by then, which ends the
      // outer loop at its next selector.
      if (!dwg__CountFits(e, (uint32_t)length, 8, INT32_MAX)) break;
      // The mirroring is undone on the way into the stream: 65 becomes 94, while a space (32) and
      // a line feed (10) pass unchanged.
      dwg__BytesToStream(e, s, (uint32_t)length, dwg__Unmirror);
    }
  }
  // The stream is ended before the failure test, so that a failed object does not leave it open.
  if (s && !dwg__EndEntityStream(s, &m->data)) return 0;
  if (!dwg__Ok(e)) return 0;
  if (!ended_by_point) dwg__3BD(m->reserved);
  return dwg__ReadEntityHandles(e);
}

/* RAY, XLINE. */
static int16_t dwg__ReadRay(dwg__Entity13 *e)
{
  dwg_RayData *r = &e->data->ray;
  dwg__3BD(r->base);
  dwg__3BD(r->direction);
  return dwg__ReadEntityHandles(e);
}

static int16_t dwg__ReadMtext(dwg__Entity13 *e)
{
  dwg_MtextData *t = &e->data->mtext;
  dwg__3BD(t->insert);
  dwg__3BD(e->header->extrusion);
  dwg__3BD(t->x_dir);
  dwg__BD(&t->width);
  dwg__BD(&t->height);
  t->attachment = (uint8_t)dwg_BitsReadShort();
  t->direction = (uint8_t)dwg_BitsReadShort();
  dwg__BD(&t->reserved[0]);  /* the extents */
  dwg__BD(&t->reserved[1]);
  uint16_t length = dwg_BitsReadShort();
  if (!dwg__CountFits(e, length, 8, UINT16_MAX)) return 0;
  // The text field takes up to 255 bytes and the terminator, and so has to hold 256. A text of 256
  // bytes or more goes to a stream instead and leaves the field alone.
  if (length < 256) {
    dwg_BitsReadBytes(t->text, length);
    t->text[length] = '\0';
  } else {
    dwg_Stream *s = dwg__NewEntityStream(&t->data);
    if (!s) return 0;
    dwg__BytesToStream(e, s, length, nullptr);
    if (!dwg__EndEntityStream(s, &t->data)) return 0;
  }
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &t->style);
  return dwg__Ok(e);
}

static int16_t dwg__ReadLeader(dwg__Entity13 *e)
{
  dwg_LeaderData *l = &e->data->leader;
  dwg_BitsSkipBits(1);
  // Kept in a local at full width because the hook line test after the vertices needs it again,
  // and the record holds only its low byte.
  uint16_t annotation = dwg_BitsReadShort();
  l->creation = (uint8_t)annotation;
  l->path_type = (uint8_t)dwg_BitsReadShort();
  uint32_t count = dwg_BitsReadLong();
  // A vertex is three reals of at least 2 bits each, hence 6.
  if (!dwg__CountFits(e, count, 6, INT16_MAX)) return 0;
  l->vertex_count = (uint16_t)count;
  double before[3] = {0, 0, 0}, last[3] = {0, 0, 0};
  if (count > 0) {
    dwg_Stream *s = dwg__NewEntityStream(&l->data);
    if (!s) return 0;
    for (uint32_t i = 0; i < count && dwg__Ok(e); i++) {
      // before trails last by one vertex, so after A, B, C the two hold B and C, the ends of the
      // last segment. With a single vertex before is still the zero start value, which is why the
      // test below asks for two.
      memcpy(before, last, sizeof last);
      dwg__3BD(last);
      dwg_WriteLeaderPoint(s, last);
    }
    if (!dwg__EndEntityStream(s, &l->data)) return 0;
  }
  /* Text and tolerance annotations hook onto a last segment that is not
  ** horizontal. */
  l->reserved2 = (annotation <= 1 && count >= 2) ? dwg_IsOffHorizontal(before, last) : 0;
  double p[3], dropped;
  dwg__3BD(p);  /* the end point's projection */
  dwg__3BD(e->header->extrusion);
  dwg__3BD(l->horizontal);
  dwg__3BD(p);  /* the offset */
  dwg__BD(&dropped);
  dwg__BD(&l->text_height);
  dwg__BD(&l->text_width);
  l->reserved1 = dwg_BitsReadBit();  /* the hook line on the x direction */
  l->arrowhead = dwg_BitsReadBit();
  // The values up to the colour that are not stored have no field in the record; they are read to
  // arrive at the colour's bits.
  dwg_BitsReadShort();
  dwg__BD(&dropped);
  dwg_BitsSkipBits(2);
  dwg_BitsReadShort();
  l->colour = dwg_BitsReadShort();
  dwg_BitsSkipBits(2);
  dwg__ReadEntityHandles(e);
  dwg_Handle annotation_handle;
  // The annotation's reference stands ahead of the dimension style's and must be taken first,
  // although it is not kept.
  dwg__Ref(e, &annotation_handle);
  dwg__Ref(e, &l->dimstyle);
  return dwg__Ok(e);
}

static int16_t dwg__ReadTolerance(dwg__Entity13 *e)
{
  dwg_ToleranceData *t = &e->data->tolerance;
  double height, dropped;
  dwg_BitsReadShort();
  dwg__BD(&height);
  // Copied as bytes, so the type of the field does not matter; it needs room for a whole double.
  memcpy(t->reserved, &height, sizeof height);  /* the record's real: the text height */
  dwg__BD(&dropped);                            /* the dimension gap */
  dwg__3BD(t->insert);
  dwg__3BD(t->x_dir);
  dwg__3BD(e->header->extrusion);
  dwg__ReadTextCut(t->text, sizeof t->text);
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &t->dimstyle);
  return dwg__Ok(e);
}

static int16_t dwg__ReadMline(dwg__Entity13 *e)
{
  dwg_MlineData *m = &e->data->mline;
  dwg__BD(&m->scale);
  m->justification = dwg_BitsReadRawChar();
  dwg__3BD(m->start);
  dwg__3BD(e->header->extrusion);
  m->flags = dwg_BitsReadShort();
  uint8_t lines = dwg_BitsReadRawChar();
  // The check below counts nine reals of 2 bits for the vertex's points and two counts of 2 bits
  // for each line: with 3 lines a vertex needs at least 18 + 12 = 30 bits.
  uint16_t vertices = dwg_BitsReadShort();
  /* A vertex takes 18 bits or more, and each of its lines 4. */
  if (!dwg__CountFits(e, vertices, 18 + 4u * lines, INT16_MAX)) return 0;
  m->element_count = lines;
  m->vertex_count = vertices;
  if (vertices > 0) {
    dwg_Stream *s = dwg__NewEntityStream(&m->data);
    if (!s) return 0;
    for (uint16_t v = 0; v < vertices && dwg__Ok(e); v++) {
      double vertex[3][3];
      for (auto &p : vertex) dwg__3BD(p);
      dwg_WriteMlineVertex(s, vertex);
      for (uint8_t l = 0; l < lines && dwg__Ok(e); l++) {
        // Each line has two counted lists, first the segment parameters, then the fill parameters.
        // Each goes to the stream as its count followed by its values.
        for (int part = 0; part < 2; part++) {
          int16_t n = (int16_t)dwg_BitsReadShort();
          // Taken as unsigned, a negative count turns into one above INT16_MAX: -1 is 65535 and is
          // refused. The break leaves this loop only, and the failure it marks ends the two outer
          // ones.
          if (!dwg__CountFits(e, (uint16_t)n, 2, INT16_MAX)) break;
          if (part == 0) dwg_WriteMlineSegCount(s, &n);
          else dwg_WriteMlineFillCount(s, &n);
          for (int16_t i = 0; i < n && dwg__Ok(e); i++) {
            double value;
            dwg__BD(&value);
            if (part == 0) dwg_WriteMlineSegParam(s, &value);
            else dwg_WriteMlineFillParam(s, &value);
          }
        }
      }
    }
    if (!dwg__EndEntityStream(s, &m->data)) return 0;
  }
  if (!dwg__Ok(e)) return 0;
  dwg__ReadEntityHandles(e);
  dwg__Ref(e, &m->style);
  return dwg__Ok(e);
}

/* A class-defined entity.  One of the binary entity class the class pass
** noted holds a flags word (kept as the sub-kind) and a counted run of
** bytes; any other is kept as its data bits.  Both keep the handles behind
** the common ones whole, for the writer to give back. */
static int16_t dwg__ReadClassEntity(dwg__Entity13 *e)
{
  dwg_ClassEntityData *c = &e->data->klass;
  c->class_number = (int16_t)e->type;
  uint16_t binary = e->ctx->read.class_entity;
  // A noted class of 0 means that there is none, so it must not be matched against the type.
  if (binary != 0 && e->type == binary) {
    c->sub_kind = dwg_BitsReadShort();
    uint32_t length = dwg_BitsReadLong();
    // The limit of UINT32_MAX / 8, which is 536870911 bytes, keeps the length times 8 below within
    // 32 bits.
    if (!dwg__CountFits(e, length, 8, UINT32_MAX / 8)) return 0;
    if (length > 0) {
      dwg_Stream *s = dwg__NewEntityStream(&c->data);
      if (!s) return 0;
      dwg__BytesToStream(e, s, length, nullptr);
      if (!dwg__EndEntityStream(s, &c->data)) return 0;
    }
    // dwg__BytesToStream returns nothing, so a run cut short shows only here.
    if (!dwg__Ok(e)) return 0;
    c->data_bits = length * 8;
  } else if (!dwg__CopyObjectBits(&c->data, &c->data_bits)) {
    return 0;
  }
  // The common handles have to be read in full first: the copy takes the references that stand
  // behind them.
  if (!dwg__ReadEntityHandles(e)) return 0;
  return dwg__CopyHandleRefs(&c->refs, &c->ref_count);
}

/* The type table: reader and kind of each object type 1-47. */
typedef struct dwg__TypeEntry {
  // Null for a type that has no reader.
  dwg__KindReader13 read;
  dwg_EntityKind kind;
} dwg__TypeEntry;

// Indexed by the object type itself, so an entry must not be moved or left out. The entries
// without a reader (0, 9, 42 and 43) give their own number as the kind.
static const dwg__TypeEntry dwg__Types[48] = {
    {nullptr, 0},
    {dwg__ReadText, DWG_TEXT},            /* 1 */
    {dwg__ReadAttrib, DWG_ATTRIB},
    {dwg__ReadAttdef, DWG_ATTDEF},
    {dwg__ReadBlock, DWG_BLOCK},
    {dwg__ReadBare, DWG_ENDBLK},          /* 5 */
    {dwg__ReadBare, DWG_SEQEND},
    {dwg__ReadInsert, DWG_INSERT},
    {dwg__ReadInsert, DWG_INSERT},        /* MINSERT */
    {nullptr, 9},
    {dwg__ReadVertex2d, DWG_VERTEX},      /* 10 */
    {dwg__ReadVertex3d, DWG_VERTEX},
    {dwg__ReadVertex3d, DWG_VERTEX},      /* mesh */
    {dwg__ReadVertex3d, DWG_VERTEX},      /* polyface */
    {dwg__ReadFaceRecord, DWG_VERTEX},
    {dwg__ReadPolyline2d, DWG_POLYLINE},  /* 15 */
    {dwg__ReadPolyline3d, DWG_POLYLINE},
    {dwg__ReadArc, DWG_ARC},
    {dwg__ReadCircle, DWG_CIRCLE},
    {dwg__ReadLine, DWG_LINE},
    {dwg__ReadDimension, DWG_DIMENSION},  /* 20 ordinate */
    {dwg__ReadDimension, DWG_DIMENSION},
    {dwg__ReadDimension, DWG_DIMENSION},
    {dwg__ReadDimension, DWG_DIMENSION},
    {dwg__ReadDimension, DWG_DIMENSION},
    {dwg__ReadDimension, DWG_DIMENSION},  /* 25 */
    {dwg__ReadDimension, DWG_DIMENSION},
    {dwg__ReadPoint, DWG_POINT},
    {dwg__Read3dFace, DWG_3DFACE},
    {dwg__ReadPolyface, DWG_POLYLINE},
    {dwg__ReadMesh, DWG_POLYLINE},        /* 30 */
    {dwg__ReadSolid, DWG_SOLID},
    {dwg__ReadSolid, DWG_TRACE},
    {dwg__ReadShape, DWG_SHAPE},
    {dwg__ReadViewport, DWG_VIEWPORT},
    {dwg__ReadEllipse, DWG_ELLIPSE},      /* 35 */
    {dwg__ReadSpline, DWG_SPLINE},
    {dwg__ReadModeler, DWG_REGION},
    {dwg__ReadModeler, DWG_3DSOLID},
    {dwg__ReadModeler, DWG_BODY},
    {dwg__ReadRay, DWG_RAY},              /* 40 */
    {dwg__ReadRay, DWG_XLINE},
    {nullptr, 42},
    {nullptr, 43},
    {dwg__ReadMtext, DWG_MTEXT},
    {dwg__ReadLeader, DWG_LEADER},        /* 45 */
    {dwg__ReadTolerance, DWG_TOLERANCE},
    {dwg__ReadMline, DWG_MLINE},
};

// Callers have to be ready for null, which comes back for the gaps in the table and for types from
// 48 up to the first class-defined one.
dwg__KindReader13 dwg__KindReader(uint16_t type)
{
  if (type >= DWG_CLASS_ENTITY) return dwg__ReadClassEntity;
  return type < 48 ? dwg__Types[type].read : nullptr;
}

// From 48 on the type is its own kind, class-defined entities included: 500 gives 500.
dwg_EntityKind dwg__KindOfType(uint16_t type) { return type < 48 ? dwg__Types[type].kind : type; }

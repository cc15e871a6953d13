/*
** dwg_entityold.cpp -- the entities of the older DWG forms (version codes
** 0 to 4): variable-length records one behind the other in the entities,
** extra-entities and block-entities sections, each a head, common fields
** chosen by its flags byte and kind fields chosen by its optional-field
** mask, taken from the record through the bounded read cursor.
**
** Every record's length is known before anything is taken from it, so a
** record that cannot be returned (erased, of a type without a reader, or
** damaged inside) is passed over by its length and the pass goes on.  A
** jump must land inside a section and jumps may not follow each other for
** ever; a record too short for its own head or reaching past its section,
** and a byte 0xFF where a record should begin before the end of the
** entities the head names, end the pass with 205: every record behind
** such a one would be lost.
**
** A block's entities run from the BLOCK entity its BLOCK table record's
** offset names to its ENDBLK, all in the block section: a pass that meets
** anything else first -- an end marker, the next block's BLOCK, the
** section's end -- ends with 212 (215 when the data do not begin with a
** BLOCK): the block would lose its entities in silence.  The BLOCK's
** name is not held against the record's: it is the block's second name,
** which a writer may set apart (the project's own does, for blocks whose
** names it had to make unique).
**
** A record whose check value disagrees (version code 4) is told once its
** fate is known: read as it stands, or left out with its kind.  A record
** whose stated length runs past its own fields over the records behind
** it (at code 4 its check value stands where its fields end; before, the
** bytes behind its fields are whole records), erased or not, ends the
** pass with 223: the records it swallowed would be lost.  A type byte of
** a kind no release has, and a record outside the run it belongs to (a
** VERTEX behind its SEQEND), are left out and told.
*/
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__OLD_HEAD 8              /* type, flags, length, layer, mask */
#define DWG__JUMPS_IN_A_ROW 16       /* jumps that may follow each other */
#define DWG__JUMPS_A_PASS 4096       /* jumps of one pass */
#define DWG__NO_KIND 128             /* the result for a passed-over type 0 */

static dwg_EntityWalk *dwg__Walk(dwg_Slot slot) { return &dwg_Context(slot)->walk; }

static int dwg__Bit(const dwg_EntityWalk *w, int bit) { return (w->old_mask >> bit) & 1; }

/* A 2-D point of the record, its z the current elevation. */
static void dwg__Take2(double p[3])
{
  dwg_TakePoint2d(p);
  p[2] = dwg_State->current_elevation;
}

void dwg__ReadExtrusionOld(dwg_EntityHeader *header)
{
  dwg_TakePoint3d(header->extrusion);
  const double *e = header->extrusion;
  if (e[0] != 0.0 || e[1] != 0.0 || e[2] != 1.0) header->flags |= DWG_ENT_EXTRUSION;
}

/* The kind reader's view of one record. */
typedef struct dwg__Old {
  dwg_EntityWalk *w;
  dwg_EntityHeader *h;
  int16_t v;                         /* the version code */
} dwg__Old;

/* The extrusion on a mask bit, from version code 3. */
static void dwg__ExtOn(const dwg__Old *r, int bit)
{
  if (r->v >= 3 && dwg__Bit(r->w, bit)) dwg__ReadExtrusionOld(r->h);
}

/* A double on a mask bit; the field keeps its value without it. */
static void dwg__DoubleOn(const dwg__Old *r, int bit, double *out)
{
  if (dwg__Bit(r->w, bit)) *out = dwg_TakeDouble();
}

/* A point's z from version code 3 when the record has no elevation. */
static void dwg__ZUnlessElevated(const dwg__Old *r, double *z)
{
  if (r->v >= 3 && !(r->w->old_flags & 4)) *z = dwg_TakeDouble();
}

/* x and y, then from version code 3 the z. */
static void dwg__PointZ(const dwg__Old *r, double p[3])
{
  dwg__Take2(p);
  if (r->v >= 3) p[2] = dwg_TakeDouble();
}

void dwg__ReadTextFieldsOld(dwg_EntityHeader *header, dwg_TextOptions *o, uint32_t b)
{
  dwg_EntityWalk *w = dwg__Walk(dwg_State->read_slot);
  int16_t v = dwg_Context(dwg_State->read_slot)->version;
  o->rotation = 0.0;
  o->width_factor = 1.0;
  o->oblique = 0.0;
  o->style = dwg_Handle{};
  o->generation = o->halign = o->valign = 0;
  uint32_t m = w->old_mask;
  if (m & b) o->rotation = dwg_TakeDouble();
  if (m & 2 * b) o->width_factor = dwg_TakeDouble();
  if (m & 4 * b) o->oblique = dwg_TakeDouble();
  if (m & 8 * b) o->style = dwg_HandleMake(dwg__TakeByte());
  if (m & 16 * b) o->generation = dwg__TakeByte();
  if (m & 32 * b) o->halign = dwg__TakeByte();
  if (m & 64 * b) {
    double p[2];
    dwg_TakePoint2d(p);
    o->align_x = p[0];
    o->align_y = p[1];
  }
  if (v >= 3 && (m & 128 * b)) dwg__ReadExtrusionOld(header);
  if (v >= 4 && (m & 256 * b)) o->valign = dwg__TakeByte();
}

/* A counted text into a field of size bytes (cut and counted when longer). */
static void dwg__Text(char *out, uint32_t size) { dwg_TakeText(out, size); }

static void dwg__Dimension(const dwg__Old *r, dwg_DimensionData *dm)
{
  dm->block = dwg_HandleMake(dwg__TakeShort());
  dwg__PointZ(r, dm->point10);
  double text[2];
  dwg_TakePoint2d(text);
  dm->text_x = text[0];
  dm->text_y = text[1];
  if (dwg__Bit(r->w, 0)) {
    dwg__Take2(dm->clone_insert);
    dm->clone_present = 1;
  }
  if (dwg__Bit(r->w, 1)) dm->type = dwg__TakeByte();
  if (dwg__Bit(r->w, 2)) dwg__Text(dm->text, sizeof dm->text);
  double *points[3] = {dm->point13, dm->point14, dm->point15};
  for (int i = 0; i < 3; i++)
    if (dwg__Bit(r->w, 3 + i)) dwg__PointZ(r, points[i]);
  if (dwg__Bit(r->w, 6)) dwg__Take2(dm->arc_point);
  dwg__DoubleOn(r, 7, &dm->leader_length);
  dwg__DoubleOn(r, 8, &dm->rotation);
  if (r->v >= 4) {
    dwg__DoubleOn(r, 9, &dm->oblique);
    dwg__DoubleOn(r, 10, &dm->text_rotation);
    double dropped = 0.0;
    dwg__DoubleOn(r, 11, &dropped);
    dwg__DoubleOn(r, 12, &dropped);
  }
  if (r->v >= 3) {
    dwg__DoubleOn(r, 13, &dm->horizontal);
    dwg__ExtOn(r, 14);
  }
  if (r->v >= 4 && dwg__Bit(r->w, 15)) dm->dimstyle = dwg_HandleMake(dwg__TakeShort());
  dm->elevation = dwg_State->current_elevation;
}

static void dwg__Insert(const dwg__Old *r, dwg_InsertData *in)
{
  in->block = dwg_HandleMake(dwg__TakeShort());
  dwg__Take2(in->insert);
  in->x_scale = in->y_scale = in->z_scale = 1.0;
  in->rows = in->columns = 1;
  if (r->w->old_flags & 128) {
    in->attribs_follow = 1;
    r->w->subs_follow = DWG_INSERT;
  }
  dwg__DoubleOn(r, 0, &in->x_scale);
  dwg__DoubleOn(r, 1, &in->y_scale);
  dwg__DoubleOn(r, 2, &in->rotation);
  dwg__DoubleOn(r, 3, &in->z_scale);
  if (dwg__Bit(r->w, 4)) in->columns = dwg__TakeShort();
  if (dwg__Bit(r->w, 5)) in->rows = dwg__TakeShort();
  dwg__DoubleOn(r, 6, &in->column_spacing);
  dwg__DoubleOn(r, 7, &in->row_spacing);
  for (double *s : {&in->x_scale, &in->y_scale, &in->z_scale})
    if (*s > -1e-12 && *s < 1e-12) *s = 1.0;
  dwg__ExtOn(r, 8);
}

static void dwg__Vertex(const dwg__Old *r, dwg_VertexData *x)
{
  int face = r->v >= 4 && dwg__Bit(r->w, 14);
  if (!face) dwg__Take2(x->location);
  if (dwg__Bit(r->w, 0)) {
    x->start_width = dwg_TakeDouble();
    x->start_width_present = 1;
  }
  if (dwg__Bit(r->w, 1)) {
    x->end_width = dwg_TakeDouble();
    x->end_width_present = 1;
  }
  dwg__DoubleOn(r, 2, &x->bulge);
  if (dwg__Bit(r->w, 3)) x->flags = dwg__TakeByte();
  dwg__DoubleOn(r, 4, &x->tangent);
  if (face) {
    for (int i = 0; i < 4; i++)
      if (dwg__Bit(r->w, 5 + i)) x->faces[x->face_count++] = (int16_t)dwg__TakeShort();
  } else {
    dwg__ExtOn(r, 5);
  }
}

/* LINE, and 3DLINE from version code 3: z values unless elevated. */
static void dwg__Line(const dwg__Old *r, dwg_LineData *l)
{
  dwg__Take2(l->start);
  dwg__ZUnlessElevated(r, &l->start[2]);
  dwg__Take2(l->end);
  dwg__ZUnlessElevated(r, &l->end[2]);
  dwg__ExtOn(r, 0);
}

int16_t dwg__ReadEntityBodyOld(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *d)
{
  dwg_EntityWalk *w = dwg__Walk(slot);
  dwg__Old r = {w, header, dwg_Context(slot)->version};
  switch (w->old_type) {
    case DWG_LINE:
      dwg__Line(&r, &d->line);
      return 1;
    case DWG_POINT:
      dwg__Take2(d->point.location);
      dwg__ZUnlessElevated(&r, &d->point.location[2]);
      dwg__ExtOn(&r, 0);
      dwg__DoubleOn(&r, 1, &d->point.x_angle);
      return 1;
    case DWG_CIRCLE:
      dwg__Take2(d->circle.centre);
      d->circle.radius = dwg_TakeDouble();
      dwg__ExtOn(&r, 0);
      return 1;
    case DWG_SHAPE:
      dwg__Take2(d->shape.insert);
      d->shape.size = dwg_TakeDouble();
      d->shape.number = dwg__TakeByte();
      dwg__DoubleOn(&r, 0, &d->shape.rotation);
      d->shape.style = dwg_HandleMake(dwg__TakeByte());
      d->shape.x_scale = 1.0;
      dwg__DoubleOn(&r, 2, &d->shape.x_scale);
      dwg__DoubleOn(&r, 3, &d->shape.oblique);
      dwg__ExtOn(&r, 4);
      return 1;
    case DWG_TEXT:
      dwg__Take2(d->text.insert);
      d->text.options.height = dwg_TakeDouble();
      dwg__Text(d->text.text, sizeof d->text.text);
      dwg__ReadTextFieldsOld(header, &d->text.options, 1);
      return 1;
    case DWG_ARC:
      dwg__Take2(d->arc.centre);
      d->arc.radius = dwg_TakeDouble();
      d->arc.start = dwg_TakeDouble();
      d->arc.end = dwg_TakeDouble();
      dwg__ExtOn(&r, 0);
      return 1;
    case DWG_TRACE:
    case DWG_SOLID:
      for (auto &c : d->trace.corners) dwg__Take2(c);
      dwg__ExtOn(&r, 0);
      return 1;
    case DWG_BLOCK:
      /* The path and the name stand last: read whenever their bits say
      ** so, whatever the version, since nothing follows them. */
      dwg__Take2(d->block.base);
      if (r.v >= 3 && dwg__Bit(w, 0)) dwg_TakeDouble();
      if (dwg__Bit(w, 1)) dwg__Text(d->block.path, sizeof d->block.path);
      if (dwg__Bit(w, 2)) dwg__Text(d->block.name, sizeof d->block.name);
      return 1;
    case DWG_ENDBLK:
      return 1;
    case DWG_INSERT:
      dwg__Insert(&r, &d->insert);
      return 1;
    case DWG_ATTDEF: {
      dwg_AttdefData *a = &d->attdef;
      dwg__Take2(a->insert);
      a->options.height = dwg_TakeDouble();
      dwg__Text(a->value, sizeof a->value);
      dwg__Text(a->prompt, sizeof a->prompt);
      dwg__Text(a->tag, sizeof a->tag);
      a->flags = dwg__TakeByte();
      if (dwg__Bit(w, 0)) a->field_length = dwg__TakeByte();
      dwg__ReadTextFieldsOld(header, &a->options, 2);
      return 1;
    }
    case DWG_ATTRIB: {
      dwg_AttribData *a = &d->attrib;
      dwg__Take2(a->insert);
      a->options.height = dwg_TakeDouble();
      dwg__Text(a->value, sizeof a->value);
      dwg__Text(a->tag, sizeof a->tag);
      a->flags = dwg__TakeByte();
      if (dwg__Bit(w, 0)) a->field_length = dwg__TakeByte();
      dwg__ReadTextFieldsOld(header, &a->options, 2);
      return 1;
    }
    case DWG_SEQEND:
      if (w->subs_follow) dwg__TakeLong();
      w->subs_follow = 0;
      return 1;
    case DWG_POLYLINE: {
      dwg_PolylineData *p = &d->polyline;
      w->subs_follow = DWG_POLYLINE;
      if (dwg__Bit(w, 0)) p->flags = dwg__TakeByte();
      dwg__DoubleOn(&r, 1, &p->start_width);
      dwg__DoubleOn(&r, 2, &p->end_width);
      if (r.v >= 3) {
        dwg__ExtOn(&r, 3);
        uint16_t *words[5] = {&p->m_count, &p->n_count, &p->m_density, &p->n_density, &p->curve_type};
        for (int i = 0; i < 5; i++)
          if (dwg__Bit(w, 4 + i)) *words[i] = dwg__TakeShort();
      }
      p->elevation = dwg_State->current_elevation;
      return 1;
    }
    case DWG_VERTEX:
      dwg__Vertex(&r, &d->vertex);
      return 1;
    case DWG_3DLINE:
      if (r.v >= 3) {
        dwg__Line(&r, &d->line);
      } else {
        dwg__Take2(d->line.start);
        dwg__DoubleOn(&r, 0, &d->line.start[2]);
        dwg__Take2(d->line.end);
        dwg__DoubleOn(&r, 1, &d->line.end[2]);
      }
      return 1;
    case DWG_3DFACE:
      for (int i = 0; i < 4; i++) {
        double *c = d->face.corners[i];
        dwg__Take2(c);
        if (r.v >= 3)
          dwg__ZUnlessElevated(&r, &c[2]);
        else
          dwg__DoubleOn(&r, i, &c[2]);
      }
      if (r.v >= 3 && dwg__Bit(w, 0)) d->face.invisible = dwg__TakeShort();
      return 1;
    case DWG_DIMENSION:
      dwg__Dimension(&r, &d->dimension);
      return 1;
    case DWG_VIEWPORT:
      d->viewport.lead = 1;
      d->viewport.reserved_word = 65535;
      dwg_TakePoint3d(d->viewport.centre);
      d->viewport.width = dwg_TakeDouble();
      d->viewport.height = dwg_TakeDouble();
      d->viewport.id = dwg__TakeShort();
      return 1;
    default:
      return 0;
  }
}

/* Whether a record type has a reader (the jump aside). */
static int dwg__OldTypeRead(uint8_t type)
{
  return type >= 1 && type <= 24 && type != 5 && type != 6 && type != 10 && type != 18;
}

/* Where a jump leads: 1 with the target inside a section of the pass,
** else 0. */
static int dwg__JumpTarget(const dwg_DrawingContext *ctx, uint32_t address, uint32_t *target)
{
  const dwg_ReadState *rs = &ctx->read;
  uint64_t t = address & 0x3FFFFFF;
  uint64_t lo, hi;
  uint64_t extra_end = (uint64_t)rs->extra_start + rs->extra_size;
  if (ctx->walk.block_mode) {
    t += rs->blocks_start;
    lo = rs->blocks_start;
    hi = (uint64_t)rs->blocks_start + rs->blocks_size;
  } else if (address & 0x80000000u) {
    t += rs->extra_start;
    lo = rs->extra_start;
    hi = extra_end;
  } else if (t >= rs->extra_start && t < extra_end) {
    lo = rs->extra_start;
    hi = extra_end;
  } else {
    lo = rs->entities_start;
    hi = rs->entities_end;
  }
  if (t < lo || t >= hi) return 0;
  *target = (uint32_t)t;
  return 1;
}

/* The end of the section that holds file position pos: the block
** section in a block's pass, else the extra-entities section or the
** entities section. */
static uint64_t dwg__SectionEnd(const dwg_DrawingContext *ctx, uint32_t pos)
{
  const dwg_ReadState *rs = &ctx->read;
  uint64_t extra_end = (uint64_t)rs->extra_start + rs->extra_size;
  if (ctx->walk.block_mode) return (uint64_t)rs->blocks_start + rs->blocks_size;
  if (pos >= rs->entities_end && pos >= rs->extra_start && pos < extra_end) return extra_end;
  return rs->entities_end;
}

/* Whether the pass is over at file position pos. */
static int dwg__OldPassEnds(const dwg_DrawingContext *ctx, uint32_t pos)
{
  const dwg_ReadState *rs = &ctx->read;
  if (ctx->walk.block_mode) return pos >= (uint64_t)rs->blocks_start + rs->blocks_size;
  if (pos < rs->entities_end) return 0;
  return pos < rs->extra_start || pos >= (uint64_t)rs->extra_start + rs->extra_size;
}

/* Ends the pass with code (205 when not told) at the place: 0. */
static dwg_EntityKind dwg__OldDamaged(dwg_EntityWalk *w, int64_t at, int32_t code = DWG_ERR_DAMAGED)
{
  dwg__Fail(code, at);
  w->old_ended = 1;
  return 0;
}

/* The check value of the record just taken (version code 4) were its
** length the one given and its body n bytes: from 0xC0C1 over all its
** bytes but the last two, which hold it.  The pieces are the head, the
** layer and mask, the extra flags byte, the extended data with its
** length, and the body in work buffer 4. */
static uint16_t dwg__RecordCheck(const dwg_EntityWalk *w, uint16_t length, uint32_t n)
{
  const uint8_t head[8] = {w->old_type,           w->old_flags,           (uint8_t)length,
                           (uint8_t)(length >> 8), (uint8_t)w->old_layer,  (uint8_t)(w->old_layer >> 8),
                           (uint8_t)w->old_mask,   (uint8_t)(w->old_mask >> 8)};
  uint16_t v = dwg_Crc16(0xC0C1, head, sizeof head);
  if (w->old_flags & 64) v = dwg_Crc16(v, &w->old_extra, 1);
  if (w->old_extra & 2) {
    uint8_t x[2] = {(uint8_t)dwg_State->xdata_length, (uint8_t)(dwg_State->xdata_length >> 8)};
    v = dwg_Crc16(v, x, 2);
    v = dwg_Crc16(v, dwg_State->work1, dwg_State->xdata_length);
  }
  return dwg_Crc16(v, dwg_State->work4, n);
}

/* Whether the check value at body offset at is that of the record's
** bytes before it, with its length given. */
static bool dwg__CheckStandsAt(const dwg_EntityWalk *w, uint16_t length, uint32_t at)
{
  const uint8_t *body = dwg_State->work4;
  return dwg__RecordCheck(w, length, at) == (uint16_t)(body[at] | body[at + 1] << 8);
}

/* Whether the bytes from..to of the body are whole records, one behind
** the other, each of a type some release has. */
static bool dwg__WholeRecords(const uint8_t *body, uint32_t from, uint32_t to)
{
  uint32_t at = from;
  while (at + DWG__OLD_HEAD <= to) {
    uint8_t type = body[at] & 0x7F;
    uint16_t length = (uint16_t)(body[at + 2] | body[at + 3] << 8);
    if (type < 1 || type > DWG_VIEWPORT || length < DWG__OLD_HEAD || length > to - at) return false;
    at += length;
  }
  return at == to && to > from;
}

/* Whether the record just read runs past its own data, over the records
** behind it (its length made larger): from version code 4 its check
** value, which disagrees, stands where its fields end (as the check value
** of a record of that length); before, the bytes behind its fields are
** whole records. */
static bool dwg__RunsPastItsData(const dwg_DrawingContext *ctx)
{
  const dwg_EntityWalk *w = &ctx->walk;
  const uint8_t *body = dwg_State->work4;
  uint32_t taken = (uint32_t)(dwg_State->read_cursor - body), left = (uint32_t)(dwg_State->read_end - body);
  if (ctx->version < 4) return dwg__WholeRecords(body, taken, left);
  if (!w->old_check_bad || taken + 2 >= left) return false;
  return dwg__CheckStandsAt(w, (uint16_t)(w->old_length - (left - taken - 2)), taken);
}

/* Whether the fields of the record just read end where its check value
** begins (from version code 4; before, a record has none). */
static bool dwg__EndsAtItsCheck(const dwg_DrawingContext *ctx)
{
  const uint8_t *body = dwg_State->work4;
  uint32_t taken = (uint32_t)(dwg_State->read_cursor - body), left = (uint32_t)(dwg_State->read_end - body);
  return ctx->version < 4 || taken + 2 == left;
}

int16_t dwg__ReadEntityHeadOld(dwg_Slot slot, dwg_EntityHeader *header, uint8_t *has_xdata)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  dwg_FileEntry *f = ctx->file;
  int in_a_row = 0;
  *has_xdata = 0;
  uint8_t head[4];
  w->old_check_bad = 0;
  for (;;) {
    int32_t tell = dwg_FileTell(f);
    /* A block's entities end with its ENDBLK, never with the section. */
    if (tell >= 0 && w->block_mode && dwg__OldPassEnds(ctx, (uint32_t)tell))
      return dwg__OldDamaged(w, tell, DWG_ERR_BLOCK_CUT);
    if (tell < 0 || dwg__OldPassEnds(ctx, (uint32_t)tell)) return 0;
    uint32_t pos = (uint32_t)tell;
    dwg_FileRead(head, 1, 1, f);
    if (f->eof) return dwg__OldDamaged(w, pos);
    /* The end marker stands at the end of the entities the head names;
    ** before it, a byte 0xFF where a record should begin is damage, and
    ** so it is anywhere in a block, which ends with its ENDBLK. */
    if (head[0] == 0xFF) {
      const dwg_ReadState *rs = &ctx->read;
      if (w->block_mode) return dwg__OldDamaged(w, pos, DWG_ERR_BLOCK_CUT);
      if (pos >= rs->entities_start && pos < rs->entities_end) return dwg__OldDamaged(w, pos);
      return -1;
    }
    dwg_FileRead(head + 1, 1, 3, f);
    if (f->eof) return dwg__OldDamaged(w, pos);
    w->old_type = head[0];
    w->old_flags = head[1];
    w->old_length = (uint16_t)(head[2] | head[3] << 8);
    w->old_position = pos;
    if ((head[0] & 0x7F) != 18) break;
    /* A jump: its address, then on to the target. */
    uint8_t a[4];
    dwg_FileRead(a, 1, 4, f);
    uint32_t address = a[0] | a[1] << 8 | a[2] << 16 | (uint32_t)a[3] << 24;
    uint32_t target;
    if (f->eof || ++in_a_row > DWG__JUMPS_IN_A_ROW || ++w->old_jumps > DWG__JUMPS_A_PASS ||
        !dwg__JumpTarget(ctx, address, &target))
      return dwg__OldDamaged(w, pos);
    dwg_FileSeek(f, (int32_t)target, 0);
  }
  uint32_t pos = w->old_position;
  /* From version code 4 every record closes with its check value. */
  if (w->old_length < DWG__OLD_HEAD + (ctx->version >= 4 ? 2 : 0)) return dwg__OldDamaged(w, pos);
  /* The next record, whatever becomes of this one; a record reaching
  ** past its section would end the pass early with all behind it. */
  if ((uint64_t)pos + w->old_length > dwg__SectionEnd(ctx, pos)) return dwg__OldDamaged(w, pos);
  w->old_next = pos + w->old_length;
  uint8_t rest[4];
  dwg_FileRead(rest, 1, 4, f);
  if (f->eof) return dwg__OldDamaged(w, pos);
  uint16_t layer = (uint16_t)(rest[0] | rest[1] << 8);
  w->old_mask = (uint16_t)(rest[2] | rest[3] << 8);
  int32_t left = w->old_length - DWG__OLD_HEAD;
  w->old_extra = 0;
  if (w->old_flags & 64) {
    w->old_extra = (uint8_t)dwg_FileGetc(f);
    left--;
  }
  if (w->old_extra & 2) {
    uint16_t n = dwg__FileRawShort(slot);
    left -= 2 + n;
    if (left < 0 || n > DWG_WORK_SMALL) return 2;
    dwg_FileRead(dwg_State->work1, 1, n, f);
    dwg_State->xdata_length = n;
    *has_xdata = 1;
  }
  if (left < 0 || left > DWG_WORK_LARGE) return 2;
  dwg_FileRead(dwg_State->work4, 1, left, f);
  if (f->eof) return dwg__OldDamaged(w, pos);
  w->old_layer = layer;
  if (ctx->version >= 4 && left >= 2)
    w->old_check_bad = !dwg__CheckStandsAt(w, w->old_length, (uint32_t)left - 2);
  dwg_SetReadCursor(dwg_State->work4, (uint32_t)left);
  dwg_State->read_slot = slot;

  /* The defaults, then the common fields the flags announce. */
  memset(header, 0, sizeof *header);
  header->kind = w->old_type & 0x7F;
  header->colour = 256;
  header->ltscale = 1.0;
  header->extrusion[2] = 1.0;
  header->layer = dwg_HandleMake(layer);
  dwg_State->current_elevation = 0.0;
  int16_t v = ctx->version;
  uint16_t linetype = DWG_LTYPE_INDEX_BYLAYER;
  if (w->old_flags & 1) header->colour = dwg__TakeByte();
  if (w->old_flags & 2) {
    if (v >= 4) {
      linetype = dwg__TakeShort();
    } else {
      linetype = dwg__TakeByte();
      if (linetype == 255) linetype = DWG_LTYPE_INDEX_BYBLOCK;
    }
  }
  header->linetype = dwg_HandleMake(linetype);
  uint8_t t = w->old_type & 0x7F;    /* an erased record's fields are its kind's */
  int carries_z = t == DWG_LINE || t == DWG_POINT || t == DWG_3DLINE || t == DWG_3DFACE;
  if ((w->old_flags & 4) && (v < 3 || !carries_z)) dwg_State->current_elevation = dwg_TakeDouble();
  if (w->old_flags & 8) header->thickness = dwg_TakeDouble();
  if ((w->old_flags & 32) && (v >= 4 || (v == 3 && !w->block_mode))) {
    uint8_t n = dwg__TakeByte();
    if (n > 8) return 2;
    dwg__TakeBytes(header->handle.b + 8 - n, n);
  }
  if (v >= 4 && (w->old_extra & 4) && (dwg__TakeShort() & 1)) header->flags |= DWG_ENT_PAPER_SPACE;
  return dwg_State->read_overflow ? 2 : 1;
}

/* The viewport-entity record whose entity stands at pos: its number, -1
** when none names it.  The file comes back to where it was. */
static int16_t dwg__ViewportNumber(dwg_Slot slot, uint32_t pos)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  int32_t back = dwg_FileTell(ctx->file);
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  int16_t number = -1;
  uint32_t count = ctx->read.tables[DWG_OT_VX].count;
  /* The records are read for good by their own phase, which tells. */
  ctx->read.quiet++;
  if (dwg_BeginVportEntities(slot)) {
    dwg_VportEntityRecord v;
    for (uint32_t i = 0; i < count && dwg_ReadVportEntity(slot, &v); i++)
      if (!v.skip && v.entity_offset == pos) {
        number = v.number;
        break;
      }
  }
  ctx->read.quiet--;
  /* The scan only answers; it fails nothing. */
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  dwg_FileSeek(ctx->file, back, 0);
  return number;
}

/* Passes the record over: the walk's mark, the notice, and (refused) 205
** at the record; the file stands at the next record.  A record whose
** check value disagrees is told as left out, with its kind, whatever
** passed it over (an erased one too: the mark may be the damage). */
static dwg_EntityKind dwg__PassOver(dwg_DrawingContext *ctx, dwg_EntityHeader *header,
                                    dwg_EntityData *data, uint8_t *has_xdata, int16_t notice,
                                    const dwg_Handle *handle = nullptr)
{
  dwg_EntityWalk *w = &ctx->walk;
  dwg_FreeEntityStreams(header, data);
  *has_xdata = 0;
  uint8_t type = w->old_type & 0x7F;
  if (w->old_check_bad) notice = DWG_NOTICE_CHECK_LEFT_OUT;
  if (notice) {
    /* Kinds by the type byte: a type no release has is told as such. */
    uint16_t kind = type >= 1 && type <= DWG_VIEWPORT ? type : (uint16_t)(DWG_NOTICE_KIND_TYPE + type);
    bool kinded = notice == DWG_NOTICE_CHECK_LEFT_OUT || notice == DWG_NOTICE_ENTITY_NO_KIND ||
                  notice == DWG_NOTICE_ENTITY_OUT_OF_PLACE || notice == DWG_NOTICE_FIELDS_ASTRAY;
    dwg__Fail(DWG_ERR_DAMAGED, w->old_position);
    dwg__ReadNotice(ctx, notice, handle && !dwg_HandleIsNull(handle) ? handle : nullptr, w->old_position,
                    kinded ? kind : 0);
  }
  w->passed_over = 1;
  dwg_FileSeek(ctx->file, (int32_t)w->old_next, 0);
  header->kind = type;
  return type ? type : DWG__NO_KIND;
}

/* Whether the erased record just read (its body at the read cursor) runs
** past its fields over the records behind it: its fields are read as its
** kind's, and nothing of the walk changes (a text cut is not told). */
static bool dwg__ErasedRunsOver(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  uint8_t type = w->old_type, subs = w->subs_follow;
  uint32_t cuts = ctx->read.cuts;
  ctx->read.quiet++;
  w->old_type = type & 0x7F;
  dwg__ReadEntityBodyOld(slot, header, data);
  w->old_type = type;
  w->subs_follow = subs;
  ctx->read.quiet--;
  ctx->read.cuts = cuts;
  return !dwg_State->read_overflow && dwg__RunsPastItsData(ctx);
}

/* Whether a record of the type may stand where the walk is: a VERTEX
** among a POLYLINE's, an ATTRIB among an INSERT's, a SEQEND behind
** either, BLOCK and ENDBLK in a block. */
static int dwg__OldPlaceFits(const dwg_EntityWalk *w, uint8_t type)
{
  switch (type) {
    case DWG_VERTEX: return w->subs_follow == DWG_POLYLINE;
    case DWG_ATTRIB: return w->subs_follow == DWG_INSERT;
    case DWG_SEQEND: return w->subs_follow != 0;
    case DWG_BLOCK:
    case DWG_ENDBLK: return w->block_mode;
    default: return 1;
  }
}

/* Whether a record of the type carries on the run of the POLYLINE or
** INSERT being read: its VERTEXes or ATTRIBs, or the SEQEND that ends it. */
static int dwg__InTheRun(const dwg_EntityWalk *w, uint8_t type)
{
  return type == DWG_SEQEND || type == (w->subs_follow == DWG_POLYLINE ? DWG_VERTEX : DWG_ATTRIB);
}

dwg_EntityKind dwg__ReadEntityOld(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                  uint8_t *has_xdata)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  *has_xdata = 0;
  if (w->old_ended) return 0;
  memset(data, 0, sizeof *data);
  int16_t head = dwg__ReadEntityHeadOld(slot, header, has_xdata);
  if (head <= 0) {
    w->old_ended = 1;
    return 0;
  }
  /* A block's data begin with its BLOCK entity, and the next one ends
  ** them only after their ENDBLK. */
  int first = w->block_mode && w->old_records++ == 0;
  if (first && (head == 2 || w->old_type != DWG_BLOCK))
    return dwg__OldDamaged(w, w->block_record_at, DWG_ERR_BLOCK_OTHER);
  if (w->block_mode && !first && w->old_type == DWG_BLOCK)
    return dwg__OldDamaged(w, w->old_position, DWG_ERR_BLOCK_CUT);
  if (head == 2) {
    memset(header, 0, sizeof *header);
    return dwg__PassOver(ctx, header, data, has_xdata, DWG_NOTICE_ENTITY_REFUSED);
  }
  /* A type no release has is a damaged type byte, even under the erased
  ** mark, which the damage may have set: the record is lost, and told. */
  uint8_t type = w->old_type & 0x7F;
  if (type == 0 || type > DWG_VIEWPORT)
    return dwg__PassOver(ctx, header, data, has_xdata, DWG_NOTICE_ENTITY_NO_KIND);
  if (w->old_type & 0x80) {
    /* An erased record is passed over by its length: one that runs past
    ** its fields over the records behind it would lose them. */
    if (dwg__OldTypeRead(type) && dwg__ErasedRunsOver(slot, header, data)) {
      dwg_FreeEntityStreams(header, data);
      return dwg__OldDamaged(w, w->old_position, DWG_ERR_RECORD_LENGTH);
    }
    return dwg__PassOver(ctx, header, data, has_xdata, 0);
  }
  if (!dwg__OldTypeRead(w->old_type))
    return dwg__PassOver(ctx, header, data, has_xdata, DWG_NOTICE_ENTITY_NO_READER);
  /* A record of a kind that cannot stand here -- a VERTEX outside any
  ** POLYLINE, an ATTRIB outside any INSERT, a SEQEND behind neither, a
  ** BLOCK or ENDBLK outside a block (two records swapped, say) -- would be
  ** lost on the way to the drawing: it is left out here, and told (as its
  ** check value's when that disagrees). */
  /* A run ends at the first record of another kind: an ATTRIB or VERTEX
  ** behind it (a record moved into the run) is none of the run's. */
  if (w->subs_follow && !dwg__InTheRun(w, w->old_type)) w->subs_follow = 0;
  if (!dwg__OldPlaceFits(w, w->old_type))
    return dwg__PassOver(ctx, header, data, has_xdata, DWG_NOTICE_ENTITY_OUT_OF_PLACE);
  dwg__ReadEntityBodyOld(slot, header, data);
  if (dwg_State->read_overflow)
    return dwg__PassOver(ctx, header, data, has_xdata, DWG_NOTICE_ENTITY_REFUSED);
  /* The records a record's length swallows would be lost with no word. */
  if (dwg__RunsPastItsData(ctx)) {
    dwg_FreeEntityStreams(header, data);
    return dwg__OldDamaged(w, w->old_position, DWG_ERR_RECORD_LENGTH);
  }
  /* From version code 4 the check value stands where the fields end:
  ** fields that end elsewhere are another kind's, or laid out by other
  ** flags (a type or flags byte changed and the check value made anew),
  ** and the record read from them would be none the file holds. */
  if (!dwg__EndsAtItsCheck(ctx)) {
    dwg_Handle handle = header->handle;
    return dwg__PassOver(ctx, header, data, has_xdata, DWG_NOTICE_FIELDS_ASTRAY, &handle);
  }
  dwg_SetReadCursor(nullptr, 0);
  if (w->old_check_bad) dwg__ReadNotice(ctx, DWG_NOTICE_CHECK_OBJECT, nullptr, w->old_position, header->kind);
  if (w->old_type == DWG_VIEWPORT) data->viewport.status = dwg__ViewportNumber(slot, w->old_position);
  dwg_FileSeek(ctx->file, (int32_t)w->old_next, 0);
  /* A block's entities end with its ENDBLK. */
  if (w->old_type == DWG_ENDBLK && w->block_mode) w->old_ended = w->old_endblk = 1;
  return header->kind;
}

/* What every pass starts with, at file offset at. */
static int16_t dwg__StartOld(dwg_Slot slot, uint32_t at, uint8_t block_mode)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  w->switched = block_mode;
  w->block_mode = block_mode;
  w->complex = w->passed_over = 0;
  w->subs_follow = 0;
  w->old_jumps = 0;
  w->old_ended = 0;
  w->old_records = 0;
  w->old_endblk = 0;
  w->old_check_bad = 0;
  if (dwg_FileSeek(ctx->file, (int32_t)at, 0) != 0) w->old_ended = 1;
  return 1;
}

int16_t dwg__BeginEntitiesOld(dwg_Slot slot)
{
  return dwg__StartOld(slot, dwg_Context(slot)->read.entities_start, 0);
}

int16_t dwg__BeginBlockEntitiesOld(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  /* Data outside the block section would give the block no entity. */
  if (w->block_offset >= ctx->read.blocks_size) {
    dwg__Fail(DWG_ERR_BLOCK_OUTSIDE, w->block_record_at);
    return 0;
  }
  return dwg__StartOld(slot, ctx->read.blocks_start + w->block_offset, 1);
}

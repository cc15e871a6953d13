/*
** dwg_entstreams.cpp -- the writers of the entity types that keep part of
** their data in streams: SPLINE, the modeler entities, MTEXT, LEADER,
** TOLERANCE, MLINE and the class-defined entities; and the test of an
** entity's counts against its streams.
**
** A stream is read whole before the object begins, and its counts are
** checked against what it holds: an entity whose stream is short is
** passed over by the save (dwg_R13Writable), never written with bytes
** that are not its own.
*/
#include <cstring>
#include <vector>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__MODELER_BLOCK 4096
#define DWG__TV_MOST 65535

typedef std::vector<uint8_t> dwg__Bytes;

/* The bytes of a stream (at most most of them): 1, or 0 with 7. */
static int16_t dwg__LoadStream(dwg_StreamData *block, dwg__Bytes &out, int32_t most = INT32_MAX)
{
  out.clear();
  int32_t n = dwg_StreamDataLength(block);
  if (n > most) n = most;
  if (n <= 0) return 1;
  dwg_Stream *s = dwg_StreamOpenRead(block);
  if (!s) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  out.resize((size_t)n);
  int32_t at = 0;
  while (at < n) {
    int16_t piece = n - at > 16384 ? 16384 : (int16_t)(n - at);
    if (!dwg_StreamRead(s, out.data() + at, piece)) break;  /* ran dry */
    at += piece;
  }
  dwg_StreamClose(s);
  out.resize((size_t)at);
  return 1;
}

/* Little-endian values of the stream items. */
static double dwg__F64(const uint8_t *p)
{
  uint64_t u = 0;
  for (int i = 7; i >= 0; i--) u = u << 8 | p[i];
  double d;
  memcpy(&d, &u, 8);
  return d;
}
static int16_t dwg__I16(const uint8_t *p) { return (int16_t)(p[0] | p[1] << 8); }

static void dwg__Point3At(const uint8_t *p)
{
  const double point[3] = {dwg__F64(p), dwg__F64(p + 8), dwg__F64(p + 16)};
  dwg_BitsWritePoint3(point);
}

/* ---- Counts against streams ------------------------------------------------------ */

/* The bytes a SPLINE's stream must hold. */
static uint64_t dwg__SplineBytes(const dwg_SplineData *s)
{
  uint64_t control = s->flags & 4 ? 32 : 24;
  return (uint64_t)s->knot_count * 8 + (uint64_t)s->control_count * control + (uint64_t)s->fit_count * 24;
}

/* Walks an MLINE's vertex stream: each vertex three points, then per line
** a count and its segment parameters, a count and its fill parameters.
** 1 when the bytes hold every vertex and count; visit (when given) sees
** each part in order. */
template <class Visit>
static bool dwg__MlineWalk(const dwg_MlineData *m, const dwg__Bytes &b, Visit visit)
{
  size_t at = 0, n = b.size();
  for (uint32_t v = 0; v < m->vertex_count; v++) {
    if (n - at < 72) return false;
    visit(0, &b[at], 0);
    at += 72;
    for (uint32_t l = 0; l < m->element_count; l++) {
      for (int part = 1; part <= 2; part++) {
        if (n - at < 2) return false;
        int16_t count = dwg__I16(&b[at]);
        at += 2;
        if (count < 0 || (size_t)count * 8 > n - at) return false;
        visit(part, &b[at], count);
        at += (size_t)count * 8;
      }
    }
  }
  return true;
}

int16_t dwg__CountsFit(uint16_t kind, const dwg_EntityData *data)
{
  switch (kind) {
  case DWG_SPLINE:
    return dwg__SplineBytes(&data->spline) <= (uint64_t)dwg_StreamDataLength(data->spline.data);
  case DWG_LEADER:
    return (uint64_t)data->leader.vertex_count * 24 <= (uint64_t)dwg_StreamDataLength(data->leader.data);
  case DWG_MLINE: {
    const dwg_MlineData *m = &data->mline;
    if (m->vertex_count == 0) return 1;
    /* A stream that cannot be read now is not called short: its writer
    ** fails the save when it cannot read it either. */
    dwg__Bytes b;
    if (!dwg__LoadStream(m->data, b)) return 1;
    return dwg__MlineWalk(m, b, [](int, const uint8_t *, int16_t) {});
  }
  default:
    if (kind < DWG_CLASS_ENTITY) return 1;
    const dwg_ClassEntityData *c = &data->klass;
    uint64_t bytes = ((uint64_t)c->data_bits + 7) / 8;
    return bytes <= (uint64_t)dwg_StreamDataLength(c->data) &&
           (uint64_t)c->ref_count * 9 <= (uint64_t)dwg_StreamDataLength(c->refs);
  }
}

/* ---- Writers ----------------------------------------------------------------------- */

static void dwg__Handles(dwg_Slot output, const dwg_EntityHeader *header, uint16_t mode)
{
  dwg_BitsMarkHandles(output);
  dwg_WriteEntityHandles(output, header, mode);
}

int16_t dwg_WriteSplineEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                              uint16_t mode)
{
  const dwg_SplineData *s = &data->spline;
  dwg__Bytes b;
  if (!dwg__LoadStream(s->data, b)) return 0;
  if (dwg__SplineBytes(s) > b.size()) return dwg__Refuse();
  bool rational = s->flags & 4;
  size_t control = rational ? 32 : 24;
  if (s->fit_count > 0) {
    dwg_BitsWriteShort(2);
    dwg_BitsWriteShort(s->degree);
    dwg_BitsWriteDouble(s->fit_tolerance);
    dwg_BitsWritePoint3(s->start_tangent);
    dwg_BitsWritePoint3(s->end_tangent);
    dwg_BitsWriteLong(s->fit_count);
    size_t at = (size_t)s->knot_count * 8 + (size_t)s->control_count * control;
    for (uint32_t i = 0; i < s->fit_count; i++, at += 24) dwg__Point3At(&b[at]);
  } else {
    dwg_BitsWriteShort(1);
    dwg_BitsWriteShort(s->degree);
    dwg_BitsWriteBit(rational);
    dwg_BitsWriteBit(s->flags & 1);
    dwg_BitsWriteBit(s->flags & 2);
    dwg_BitsWriteDouble(s->knot_tolerance);
    dwg_BitsWriteDouble(s->control_tolerance);
    dwg_BitsWriteLong(s->knot_count);
    dwg_BitsWriteLong(s->control_count);
    dwg_BitsWriteBit(rational);
    size_t at = 0;
    for (uint32_t i = 0; i < s->knot_count; i++, at += 8) dwg_BitsWriteDouble(dwg__F64(&b[at]));
    for (uint32_t i = 0; i < s->control_count; i++, at += control) {
      dwg__Point3At(&b[at]);
      if (rational) dwg_BitsWriteDouble(dwg__F64(&b[at + 24]));
    }
  }
  dwg__Handles(output, header, mode);
  return 1;
}

void dwg_WriteModelerBits(const dwg_ModelerData *m)
{
  dwg_BitsWriteBit(1);
  dwg_BitsWriteBit(m->trailing != 0);
}

int16_t dwg_WriteModelerEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                               uint16_t mode)
{
  const dwg_ModelerData *m = &data->modeler;
  if (dwg_StreamDataLength(m->data) > 0) {
    dwg_Stream *s = dwg_StreamOpenRead(m->data);
    if (!s) {
      dwg__Fail(DWG_ERR_MEMORY, -1);
      return 0;
    }
    dwg_BitsWriteShort(64);
    dwg_BitsWriteDouble(1.0);
    /* Blocks of the data, each byte from 33 to 126 written as 159 minus
    ** it. */
    uint8_t *block = dwg_State->work4;
    for (int32_t left = dwg_StreamDataLength(m->data); left > 0;) {
      int16_t n = left < DWG__MODELER_BLOCK ? (int16_t)left : DWG__MODELER_BLOCK;
      if (!dwg_StreamRead(s, block, n)) break;  /* ran dry: what it held is written */
      left -= n;
      for (int16_t i = 0; i < n; i++)
        if (block[i] >= 33 && block[i] <= 126) block[i] = (uint8_t)(159 - block[i]);
      dwg_BitsWriteLong((uint32_t)n);
      dwg_BitsWriteBytes(block, n);
    }
    dwg_StreamClose(s);
    dwg_BitsWriteShort(0);
  } else {
    dwg_BitsWriteShort(256);
  }
  dwg_WriteModelerBits(m);
  dwg_BitsWritePoint3(m->reserved);
  dwg__Handles(output, header, mode);
  return 1;
}

int16_t dwg_WriteMtextEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                             uint16_t mode)
{
  const dwg_MtextData *t = &data->mtext;
  dwg_BitsWritePoint3(t->insert);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWritePoint3(t->x_dir);
  dwg_BitsWriteDouble(t->width);
  dwg_BitsWriteDouble(t->height);
  dwg_BitsWriteShort(t->attachment);
  dwg_BitsWriteShort(t->direction);
  dwg_BitsWriteDouble(t->reserved[0]);
  dwg_BitsWriteDouble(t->reserved[1]);
  if (dwg_StreamDataLength(t->data) > 0) {
    /* The text from its stream; what a TV cannot hold is cut. */
    if (dwg_StreamDataLength(t->data) > DWG__TV_MOST) dwg_Notice(DWG_NOTICE_TEXT_CUT);
    dwg__Bytes b;
    if (!dwg__LoadStream(t->data, b, DWG__TV_MOST)) return 0;
    dwg_BitsWriteShort((uint16_t)b.size());
    dwg_BitsWriteBytes(b.data(), (int32_t)b.size());
  } else {
    dwg__BitsWriteField(t->text, sizeof t->text);
  }
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&t->style, 0x50);
  return 1;
}

/* The dimension style an entity names, from the drawing saved: 1, or 0
** with 174. */
static int16_t dwg__Dimstyle(dwg_Slot output, const dwg_Handle *handle, dwg_DimstyleRecord *out)
{
  dwg_R13Save *save = dwg__Save(output);
  if (save && dwg_DimstyleGet(save->drawing, handle, out)) return 1;
  dwg__Fail(DWG_ERR_NO_DIMSTYLE, -1);
  return 0;
}

int16_t dwg_WriteLeaderEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                              uint16_t mode)
{
  const dwg_LeaderData *l = &data->leader;
  dwg_DimstyleRecord style;
  if (!dwg__Dimstyle(output, &l->dimstyle, &style)) return 0;
  dwg__Bytes b;
  if (!dwg__LoadStream(l->data, b)) return 0;
  if ((size_t)l->vertex_count * 24 > b.size()) return dwg__Refuse();
  dwg_BitsWriteBit(0);
  dwg_BitsWriteShort(l->creation);
  dwg_BitsWriteShort(l->path_type);
  dwg_BitsWriteLong(l->vertex_count);
  for (uint32_t i = 0; i < l->vertex_count; i++) dwg__Point3At(&b[24 * i]);
  /* The origin is the end point; the offset none. */
  static const double zero[3] = {0, 0, 0};
  if (l->vertex_count > 0) dwg__Point3At(&b[24 * (l->vertex_count - 1)]);
  else dwg_BitsWritePoint3(zero);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWritePoint3(l->horizontal);
  dwg_BitsWritePoint3(zero);
  dwg_BitsWriteDouble(style.dimgap);
  dwg_BitsWriteDouble(l->text_height);
  dwg_BitsWriteDouble(l->text_width);
  dwg_BitsWriteBit(l->reserved1);
  dwg_BitsWriteBit(l->arrowhead != 0);
  dwg_BitsWriteShort(l->arrowhead ? 7 : 0);
  dwg_BitsWriteDouble(style.dimasz);
  dwg_BitsWriteBit(0);
  dwg_BitsWriteBit(0);
  dwg_BitsWriteShort(0);
  dwg_BitsWriteShort(l->colour);
  dwg_BitsWriteBit(0);
  dwg_BitsWriteBit(0);
  dwg__Handles(output, header, mode);
  static const dwg_Handle none = {};
  dwg_BitsWriteHandle(&none, 0x50);  /* no annotation */
  dwg_BitsWriteHandle(&l->dimstyle, 0x50);
  return 1;
}

int16_t dwg_WriteToleranceEntity(dwg_Slot output, const dwg_EntityHeader *header,
                                 const dwg_EntityData *data, uint16_t mode)
{
  const dwg_ToleranceData *t = &data->tolerance;
  dwg_DimstyleRecord style;
  if (!dwg__Dimstyle(output, &t->dimstyle, &style)) return 0;
  double height;
  memcpy(&height, t->reserved, sizeof height);
  dwg_BitsWriteShort(0);
  dwg_BitsWriteDouble(height);
  dwg_BitsWriteDouble(style.dimgap);
  dwg_BitsWritePoint3(t->insert);
  dwg_BitsWritePoint3(t->x_dir);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg__BitsWriteField(t->text, sizeof t->text);
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&t->dimstyle, 0x50);
  return 1;
}

int16_t dwg_WriteMlineEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                             uint16_t mode)
{
  const dwg_MlineData *m = &data->mline;
  dwg__Bytes b;
  if (m->vertex_count > 0 && !dwg__LoadStream(m->data, b)) return 0;
  auto none = [](int, const uint8_t *, int16_t) {};
  if (!dwg__MlineWalk(m, b, none)) return dwg__Refuse();
  dwg_BitsWriteDouble(m->scale);
  dwg_BitsWriteByte((uint8_t)m->justification);
  dwg_BitsWritePoint3(m->start);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWriteShort(m->flags);
  dwg_BitsWriteByte((uint8_t)m->element_count);
  dwg_BitsWriteShort(m->vertex_count);
  dwg__MlineWalk(m, b, [](int part, const uint8_t *p, int16_t count) {
    if (part == 0) {
      for (int i = 0; i < 3; i++) dwg__Point3At(p + 24 * i);
      return;
    }
    dwg_BitsWriteShort((uint16_t)count);
    for (int16_t i = 0; i < count; i++) dwg_BitsWriteDouble(dwg__F64(p + 8 * i));
  });
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&m->style, 0x50);
  return 1;
}

int16_t dwg_WriteClassEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                             uint16_t mode)
{
  const dwg_ClassEntityData *c = &data->klass;
  uint32_t bytes = (uint32_t)(((uint64_t)c->data_bits + 7) / 8);
  dwg__Bytes b;
  std::vector<dwg_HandleRef> refs;
  if (!dwg__LoadStream(c->data, b, (int32_t)(bytes < INT32_MAX ? bytes : INT32_MAX))) return 0;
  if (b.size() < bytes || (uint64_t)c->ref_count * 9 > (uint64_t)dwg_StreamDataLength(c->refs))
    return dwg__Refuse();
  if (c->ref_count > 0) {
    dwg_Stream *s = dwg_StreamOpenRead(c->refs);
    if (!s) {
      dwg__Fail(DWG_ERR_MEMORY, -1);
      return 0;
    }
    refs.resize(c->ref_count);
    for (dwg_HandleRef &r : refs) dwg_ReadHandleRef(s, &r);
    dwg_StreamClose(s);
  }
  /* An entity of a binary class (OLEFRAME, OLE2FRAME) is a flags word and
  ** a counted run of bytes; any other class's data go out as the bits the
  ** entity keeps, as the reader keeps them: a frame around them would grow
  ** the entity on every save and reopen. */
  const dwg_R13Save *save = dwg_Context(output) ? dwg_Context(output)->r13 : nullptr;
  bool binary = save && header->kind != 0 &&
                (header->kind == save->binary_classes[0] || header->kind == save->binary_classes[1]);
  uint32_t whole = binary ? bytes : c->data_bits / 8;
  if (binary) {
    dwg_BitsWriteShort(c->sub_kind);
    dwg_BitsWriteLong(bytes);
  }
  for (uint32_t at = 0; at < whole; at += DWG__MODELER_BLOCK)
    dwg_BitsWriteBytes(&b[at], (int32_t)(whole - at < DWG__MODELER_BLOCK ? whole - at : DWG__MODELER_BLOCK));
  if (!binary)
    for (uint32_t bit = 0; bit < c->data_bits % 8; bit++) dwg_BitsWriteBit((uint8_t)((b[whole] >> (7 - bit)) & 1));
  dwg__Handles(output, header, mode);
  for (const dwg_HandleRef &r : refs) dwg_BitsWriteHandleRef(&r);
  return 1;
}

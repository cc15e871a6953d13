/*
** dwg_entkinds.cpp -- the writers of the entity types whose fields stand
** in the entity data itself: texts and attributes, blocks, inserts,
** vertices and polylines, the curves, dimensions, faces, shapes and
** viewports.  Each writes its fields, marks the handle area, writes the
** common handle data and then its own handles.
*/
#include <cstring>
#include <initializer_list>

#include "drawingfile/dwg13/dwg13_int.h"

/* The handle area: the mark and the common handle data. */
static void dwg__Handles(dwg_Slot output, const dwg_EntityHeader *header, uint16_t mode)
{
  // An entity's data fields have to be finished before this mark, and its own handles may follow
  // only after this function returns. Both go into one bit stream, so the order of calls alone
  // decides where a value lands.
  dwg_BitsMarkHandles(output);
  dwg_WriteEntityHandles(output, header, mode);
}

/* A writer whose fields are written by fields() and that has no handles
** of its own. */
#define DWG__PLAIN(name, body)                                                                 \
  int16_t name(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,    \
               uint16_t mode)                                                                  \
  {                                                                                            \
    (void)data;                                                                                \
    body;                                                                                      \
    dwg__Handles(output, header, mode);                                                        \
    return 1;                                                                                  \
  }

/* ---- Texts ------------------------------------------------------------------------- */

/* What TEXT, ATTRIB and ATTDEF share up to their vertical alignment. */
static void dwg__TextBody(const dwg_EntityHeader *header, const double insert[3],
                          const dwg_TextOptions *o, const char *text, size_t size)
{
  // The z goes first and bit-coded: 0.0 takes two bits, 2.5 takes 2 + 64. The x and y follow as
  // raw doubles of 64 bits each, whatever their value.
  dwg_BitsWriteDouble(insert[2]);
  dwg_BitsWriteRawPoint2(insert);
  dwg_WriteTextGeometry(header, o);
  dwg__BitsWriteField(text, size);
  // These three are bit-coded shorts, so a text with default zeros spends two bits on each, while
  // a value from 1 to 255 takes ten.
  dwg_BitsWriteShort(o->generation);
  dwg_BitsWriteShort(o->halign);
  dwg_BitsWriteShort(o->valign);
}

// The results of the single writes are dropped here, as in the writers below. A full buffer that
// the chunk list does not take sets the writer's refused mark, so the 1 returned means that the
// fields were gone through, not that they were stored.
int16_t dwg_WriteTextEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                            uint16_t mode)
{
  const dwg_TextData *t = &data->text;
  dwg__TextBody(header, t->insert, &t->options, t->text, sizeof t->text);
  dwg__Handles(output, header, mode);
  // The high four bits of the first byte carry the code and the low four the handle's length: a
  // one-byte handle 1F goes out as 51 1F. It stands behind the common handles, where its position
  // identifies it.
  dwg_BitsWriteHandle(&t->options.style, 0x50);
  return 1;
}

// Follows the text body with the tag, a short and the flags. The attribute's value takes the place
// that the string has in a TEXT, so it comes before the tag.
int16_t dwg_WriteAttribEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                              uint16_t mode)
{
  const dwg_AttribData *a = &data->attrib;
  dwg__TextBody(header, a->insert, &a->options, a->value, sizeof a->value);
  dwg__BitsWriteField(a->tag, sizeof a->tag);
  // A zero, two bits long, stands where dwg_WriteAttdefEntity writes its field length; leaving it
  // out would shift the flags and what follows.
  dwg_BitsWriteShort(0);
  dwg_BitsWriteByte(a->flags);
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&a->options.style, 0x50);
  return 1;
}

// Has the same layout as an attribute, but with the real field length and with the prompt added
// behind the flags.
int16_t dwg_WriteAttdefEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                              uint16_t mode)
{
  const dwg_AttdefData *a = &data->attdef;
  dwg__TextBody(header, a->insert, &a->options, a->value, sizeof a->value);
  dwg__BitsWriteField(a->tag, sizeof a->tag);
  dwg_BitsWriteShort(a->field_length);
  dwg_BitsWriteByte(a->flags);
  dwg__BitsWriteField(a->prompt, sizeof a->prompt);
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&a->options.style, 0x50);
  return 1;
}

/* ---- Blocks and inserts ---------------------------------------------------------- */

DWG__PLAIN(dwg_WriteBlockEntity, dwg__BitsWriteField(data->block.name, sizeof data->block.name))
DWG__PLAIN(dwg_WriteEndblkEntity, )
DWG__PLAIN(dwg_WriteSeqendEntity, )

/* The handles of an insert: its block, and with attributes the ends of
** the attributes that the preparation found. */
static void dwg__InsertHandles(dwg_Slot output, const dwg_EntityHeader *header, const dwg_InsertData *in,
                               uint16_t mode)
{
  // The attribute ends read below were stored by dwg_PrepareEntityR13 for object types 7 and 8. It
  // has to run for this same insert first, or the handles of an earlier insert would be written.
  dwg_R13Save *save = dwg__Save(output);
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&in->block, 0x50);
  // Without attributes the three handles are left out altogether rather than written as null.
  if (!in->attribs_follow) return;
  // First and last go out under code 4 and the SEQEND under code 3, the same codes as for a
  // polyline's vertices.
  dwg_BitsWriteHandle(&save->attrib_first, 0x40);
  dwg_BitsWriteHandle(&save->attrib_last, 0x40);
  dwg_BitsWriteHandle(&save->attrib_seqend, 0x30);
}

// Serves the insert of one column and one row, which dwg_R13ObjectType makes type 7; other counts
// give type 8, which has the array fields of the next writer.
int16_t dwg_WriteInsertEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                              uint16_t mode)
{
  dwg_WriteInsertGeometry(header, &data->insert);
  dwg__InsertHandles(output, header, &data->insert, mode);
  return 1;
}

int16_t dwg_WriteMinsertEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                               uint16_t mode)
{
  const dwg_InsertData *in = &data->insert;
  dwg_WriteInsertGeometry(header, in);
  // A count of 1 is stored as 0: an array of 1 column and 3 rows writes 0 and then 3.
  dwg_BitsWriteShort(in->columns == 1 ? 0 : in->columns);
  dwg_BitsWriteShort(in->rows == 1 ? 0 : in->rows);
  dwg_BitsWriteDouble(in->column_spacing);
  dwg_BitsWriteDouble(in->row_spacing);
  dwg__InsertHandles(output, header, in, mode);
  return 1;
}

/* ---- Vertices and polylines ------------------------------------------------------ */

int16_t dwg_WriteVertex2dEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                                uint16_t mode)
{
  const dwg_VertexData *v = &data->vertex;
  const dwg_R13Save *save = dwg__Save(output);
  // A vertex without a width of its own takes the one its polyline left in poly_widths, so
  // dwg_WritePolyline2dEntity must have run for the head before its vertices are written.
  double start = v->start_width_present ? v->start_width : save->poly_widths[0];
  double end = v->end_width_present ? v->end_width : save->poly_widths[1];
  dwg_BitsWriteByte((uint8_t)v->flags);
  dwg_BitsWriteDouble(v->location[0]);
  dwg_BitsWriteDouble(v->location[1]);
  // The vertex's own z is not used; the height of a 2-D polyline is the elevation written with its
  // head.
  dwg_BitsWriteDouble(0.0);
  // Equal widths are written once, with the sign turned to tell that no second one follows: 0.5
  // and 0.5 give just -0.5, while 0.25 and 0.5 give both. Two zeros take the other branch, since a
  // negated zero has no usable sign and would be written in full by dwg_BitsWriteDouble; as plain
  // zeros they take four bits together.
  if (start == end && start != 0.0) {
    dwg_BitsWriteDouble(-start);
  } else {
    dwg_BitsWriteDouble(start);
    dwg_BitsWriteDouble(end);
  }
  dwg_BitsWriteDouble(v->bulge);
  dwg_BitsWriteDouble(v->tangent);
  dwg__Handles(output, header, mode);
  return 1;
}

/* 3-D, mesh and face-mesh vertices. */
static void dwg__Vertex3d(const dwg_VertexData *v)
{
  // The flags shrink to their low byte, which still holds the bits 32, 64 and 128 by which
  // dwg_R13ObjectType tells these forms apart.
  dwg_BitsWriteByte((uint8_t)v->flags);
  dwg_BitsWritePoint3(v->location);
}
// The three forms share one layout and differ in their object type: flag 32 gives 11, flag 64
// alone gives 12, and 64 with 128 gives 13.
DWG__PLAIN(dwg_WriteVertex3dEntity, dwg__Vertex3d(&data->vertex))
DWG__PLAIN(dwg_WriteVertexMeshEntity, dwg__Vertex3d(&data->vertex))
DWG__PLAIN(dwg_WriteVertexPfaceEntity, dwg__Vertex3d(&data->vertex))

static void dwg__FaceRecord(const dwg_VertexData *v)
{
  // Four indexes are written whatever the count, with 0 for the absent ones: a face_count of 3
  // gives three indexes and a 0. The cast keeps the bits of a negative index, so -2 goes out as
  // FFFE.
  for (uint16_t i = 0; i < 4; i++) dwg_BitsWriteShort(i < v->face_count ? (uint16_t)v->faces[i] : 0);
}
// A vertex with a nonzero face_count gets type 14 before its flags are looked at. Neither its
// flags nor its location is written.
DWG__PLAIN(dwg_WriteVertexFaceEntity, dwg__FaceRecord(&data->vertex))

/* The handles of a polyline: its vertices' ends and its SEQEND. */
static int16_t dwg__PolylineHandles(dwg_Slot output, const dwg_EntityHeader *header, uint16_t mode)
{
  // The vertices stand behind the head in the list, so their ends are found ahead of time by
  // dwg_PrepareEntityR13, which must have run for this polyline.
  dwg_R13Save *save = dwg__Save(output);
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&save->vertex_first, 0x40);
  dwg_BitsWriteHandle(&save->vertex_last, 0x40);
  dwg_BitsWriteHandle(&save->vertex_seqend, 0x30);
  return 1;
}

int16_t dwg_WritePolyline2dEntity(dwg_Slot output, const dwg_EntityHeader *header,
                                  const dwg_EntityData *data, uint16_t mode)
{
  const dwg_PolylineData *p = &data->polyline;
  dwg_R13Save *save = dwg__Save(output);
  // Kept for the vertices that follow, which fall back on these widths; the values stay until the
  // next 2-D polyline replaces them.
  save->poly_widths[0] = p->start_width;
  save->poly_widths[1] = p->end_width;
  dwg_BitsWriteShort(p->flags);
  dwg_BitsWriteShort(p->curve_type);
  dwg_BitsWriteDouble(p->start_width);
  dwg_BitsWriteDouble(p->end_width);
  dwg_BitsWriteDouble(header->thickness);
  dwg_BitsWriteDouble(p->elevation);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  return dwg__PolylineHandles(output, header, mode);
}

int16_t dwg_WritePolyline3dEntity(dwg_Slot output, const dwg_EntityHeader *header,
                                  const dwg_EntityData *data, uint16_t mode)
{
  dwg_BitsWriteByte(0);  /* spline flags */
  // Flag 8 is what selected type 16, so the object type already tells it and the bit is cleared:
  // flags 9 are written as 1.
  dwg_BitsWriteByte((uint8_t)(data->polyline.flags & ~8));
  return dwg__PolylineHandles(output, header, mode);
}

int16_t dwg_WritePolylinePfaceEntity(dwg_Slot output, const dwg_EntityHeader *header,
                                     const dwg_EntityData *data, uint16_t mode)
{
  dwg_BitsWriteShort(data->polyline.m_count);
  dwg_BitsWriteShort(data->polyline.n_count);
  return dwg__PolylineHandles(output, header, mode);
}

int16_t dwg_WritePolylineMeshEntity(dwg_Slot output, const dwg_EntityHeader *header,
                                    const dwg_EntityData *data, uint16_t mode)
{
  const dwg_PolylineData *p = &data->polyline;
  // The list's order is the order in the object. Its members must keep one common type, or the
  // braced list no longer compiles.
  for (uint16_t v : {p->flags, p->curve_type, p->m_count, p->n_count, p->m_density, p->n_density})
    dwg_BitsWriteShort(v);
  return dwg__PolylineHandles(output, header, mode);
}

/* ---- Curves, points, faces ------------------------------------------------------- */

static void dwg__Arc(const dwg_EntityHeader *header, const dwg_ArcData *a)
{
  // The same fields as a circle up to the extrusion, with the two angles behind them.
  dwg_BitsWritePoint3(a->centre);
  dwg_BitsWriteDouble(a->radius);
  dwg_BitsWriteDouble(header->thickness);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWriteDouble(a->start);
  dwg_BitsWriteDouble(a->end);
}
DWG__PLAIN(dwg_WriteArcEntity, dwg__Arc(header, &data->arc))

static void dwg__Circle(const dwg_EntityHeader *header, const dwg_CircleData *c)
{
  dwg_BitsWritePoint3(c->centre);
  dwg_BitsWriteDouble(c->radius);
  dwg_BitsWriteDouble(header->thickness);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
}
DWG__PLAIN(dwg_WriteCircleEntity, dwg__Circle(header, &data->circle))

static void dwg__Line(const dwg_EntityHeader *header, const dwg_LineData *l)
{
  // A DWG_3DLINE gets object type 19 as well, so it shares this layout.
  dwg_BitsWritePoint3(l->start);
  dwg_BitsWritePoint3(l->end);
  dwg_BitsWriteDouble(header->thickness);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
}
DWG__PLAIN(dwg_WriteLineEntity, dwg__Line(header, &data->line))

static void dwg__Point(const dwg_EntityHeader *header, const dwg_PointData *p)
{
  dwg_BitsWritePoint3(p->location);
  dwg_BitsWriteDouble(header->thickness);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWriteDouble(p->x_angle);
}
DWG__PLAIN(dwg_WritePointEntity, dwg__Point(header, &data->point))

static void dwg__Face(const dwg_FaceData *f)
{
  // A corner is written with its own z, unlike those of a SOLID, so the face need not be flat.
  for (const double *c : f->corners) dwg_BitsWritePoint3(c);
  dwg_BitsWriteShort(f->invisible);
}
DWG__PLAIN(dwg_Write3dFaceEntity, dwg__Face(&data->face))

/* SOLID and TRACE: the corners in the plane of the first one's z. */
static void dwg__Solid(const dwg_EntityHeader *header, const dwg_TraceData *t)
{
  dwg_BitsWriteDouble(header->thickness);
  // One z stands for the whole figure: corners at heights 5, 5 and 7 are written with 5, and the 7
  // is dropped.
  dwg_BitsWriteDouble(t->corners[0][2]);
  for (const double *c : t->corners) dwg_BitsWriteRawPoint2(c);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
}
// Both kinds share the body; types 31 and 32 keep them apart.
DWG__PLAIN(dwg_WriteSolidEntity, dwg__Solid(header, &data->trace))
DWG__PLAIN(dwg_WriteTraceEntity, dwg__Solid(header, &data->trace))

static void dwg__Ellipse(const dwg_EntityHeader *header, const dwg_EllipseData *e)
{
  dwg_BitsWritePoint3(e->centre);
  dwg_BitsWritePoint3(e->major);
  // The extrusion comes before the ratio and the angles here, and the header's thickness is not
  // written.
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWriteDouble(e->ratio);
  dwg_BitsWriteDouble(e->start);
  dwg_BitsWriteDouble(e->end);
}
DWG__PLAIN(dwg_WriteEllipseEntity, dwg__Ellipse(header, &data->ellipse))

static void dwg__Ray(const dwg_RayData *r)
{
  dwg_BitsWritePoint3(r->base);
  dwg_BitsWritePoint3(r->direction);
}
// Base and direction serve both kinds; the object type, 40 or 41, tells a ray from an xline.
DWG__PLAIN(dwg_WriteRayEntity, dwg__Ray(&data->ray))
DWG__PLAIN(dwg_WriteXlineEntity, dwg__Ray(&data->ray))

int16_t dwg_WriteShapeEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                             uint16_t mode)
{
  const dwg_ShapeData *s = &data->shape;
  dwg_BitsWritePoint3(s->insert);
  dwg_BitsWriteDouble(s->size);
  dwg_BitsWriteDouble(s->rotation);
  dwg_BitsWriteDouble(s->x_scale);
  dwg_BitsWriteDouble(s->oblique);
  dwg_BitsWriteDouble(header->thickness);
  // The shape is named by a number, so the style handle at the end has to go with it.
  dwg_BitsWriteShort(s->number);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&s->style, 0x50);
  return 1;
}

int16_t dwg_WriteViewportEntity(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                                uint16_t mode)
{
  dwg_R13Save *save = dwg__Save(output);
  dwg_Handle vpenthdr = {};
  // The first pair is left out of the search, hence the start at viewports + 1 and the length
  // viewport_count - 1. The test for more than one keeps that length above zero; with fewer,
  // vpenthdr stays null.
  if (save->viewports && save->viewport_count > 1)
    dwg_FindHandlePair(&header->handle, save->viewports + 1, &vpenthdr, save->viewport_count - 1);
  // Tested before the first field is written, so a viewport without a partner handle ends here
  // with an error and adds no fields to the object.
  if (dwg_HandleIsNull(&vpenthdr)) {
    dwg__Fail(DWG_ERR_NO_VPENTHDR, -1);
    return 0;
  }
  const dwg_ViewportData *v = &data->viewport;
  dwg_BitsWritePoint3(v->centre);
  dwg_BitsWriteDouble(v->width);
  dwg_BitsWriteDouble(v->height);
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&vpenthdr, 0x50);
  return 1;
}

/* ---- Dimensions ---------------------------------------------------------------------- */

/* A dimension: the common part, the type's points, then its style and
** block. */
template <class Points>
static int16_t dwg__Dimension(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,
                              uint16_t mode, Points points)
{
  // The callback may write data fields only: it runs between the common part and the handle mark,
  // and a handle written there would land among the data.
  const dwg_DimensionData *d = &data->dimension;
  dwg_WriteDimensionCommon(header, d);
  points(d);
  dwg__Handles(output, header, mode);
  dwg_BitsWriteHandle(&d->dimstyle, 0x50);
  dwg_BitsWriteHandle(&d->block, 0x50);
  return 1;
}

// The body may use d and nothing else of the writer, since the lambda captures nothing. A comma
// outside parentheses would split the macro's argument, as braces do not protect it.
#define DWG__DIMENSION(name, body)                                                                   \
  int16_t name(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data,          \
               uint16_t mode)                                                                        \
  {                                                                                                  \
    return dwg__Dimension(output, header, data, mode, [](const dwg_DimensionData *d) { body; });     \
  }

// The point order belongs to each type and differs between them: radius writes 10 then 15,
// diameter 15 then 10. The last byte here carries flag 64 of the type: 70 is 64 + 6, so its low
// three bits select object type 20 and the byte is 1; a plain 6 writes 0.
DWG__DIMENSION(dwg_WriteDimOrdinateEntity, {
  dwg_BitsWritePoint3(d->point10);
  dwg_BitsWritePoint3(d->point13);
  dwg_BitsWritePoint3(d->point14);
  dwg_BitsWriteByte(d->type & 64 ? 1 : 0);
})
DWG__DIMENSION(dwg_WriteDimLinearEntity, {
  dwg_BitsWritePoint3(d->point13);
  dwg_BitsWritePoint3(d->point14);
  dwg_BitsWritePoint3(d->point10);
  dwg_BitsWriteDouble(d->oblique);
  dwg_BitsWriteDouble(d->rotation);
})
DWG__DIMENSION(dwg_WriteDimAlignedEntity, {
  dwg_BitsWritePoint3(d->point13);
  dwg_BitsWritePoint3(d->point14);
  dwg_BitsWritePoint3(d->point10);
  dwg_BitsWriteDouble(d->oblique);
})
DWG__DIMENSION(dwg_WriteDimAng3ptEntity, {
  dwg_BitsWritePoint3(d->point10);
  dwg_BitsWritePoint3(d->point13);
  dwg_BitsWritePoint3(d->point14);
  dwg_BitsWritePoint3(d->point15);
})
DWG__DIMENSION(dwg_WriteDimAng2lnEntity, {
  dwg_BitsWriteRawPoint2(d->arc_point);
  dwg_BitsWritePoint3(d->point13);
  dwg_BitsWritePoint3(d->point14);
  dwg_BitsWritePoint3(d->point15);
  dwg_BitsWritePoint3(d->point10);
})
DWG__DIMENSION(dwg_WriteDimRadiusEntity, {
  dwg_BitsWritePoint3(d->point10);
  dwg_BitsWritePoint3(d->point15);
  dwg_BitsWriteDouble(d->leader_length);
})
DWG__DIMENSION(dwg_WriteDimDiameterEntity, {
  dwg_BitsWritePoint3(d->point15);
  dwg_BitsWritePoint3(d->point10);
  dwg_BitsWriteDouble(d->leader_length);
})

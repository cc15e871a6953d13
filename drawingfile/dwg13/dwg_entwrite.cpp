/*
** dwg_entwrite.cpp -- entities as release-13 objects: the frame and the
** common entity data every entity carries, the common handle data, the
** parts several kinds share, the writer of each object type, and the test
** that tells an entity the writers pass over.
*/
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

// The result points either into the header or at a static array, so it is never null and the
// caller must not free it. The first kind lives only as long as the header does.
const double *dwg__Extrusion(const dwg_EntityHeader *header)
{
  static const double up[3] = {0.0, 0.0, 1.0};
  return header->flags & DWG_ENT_EXTRUSION ? header->extrusion : up;
}

/* ---- What is passed over ------------------------------------------------------- */

/* The 1-based kind test of the modeler entities. */
static bool dwg__IsModeler(uint16_t kind)
{
  return kind == DWG_REGION || kind == DWG_3DSOLID || kind == DWG_BODY;
}

// The tests run in order and the first that holds gives the reason, so at most one notice goes out
// per entity. The return value is the same whether or not notice is set. The count test stands
// last because for an MLINE it loads and walks the whole vertex stream.
int16_t dwg_R13Writable(const dwg_EntityHeader *header, const dwg_EntityData *data, int16_t notice)
{
  uint16_t kind = header->kind;
  int16_t why = 0;
  if (dwg_R13ObjectType(kind, data) == 0) {
    why = DWG_NOTICE_NO_R13_TYPE;
  } else if (kind == DWG_SHAPE && data->shape.number == 255) {
    why = DWG_NOTICE_SHAPE_UNRESOLVED;
  } else if (dwg__IsModeler(kind) && dwg_StreamDataLength(data->modeler.data) == 0 &&
             !data->modeler.trailing) {
    why = DWG_NOTICE_MODELER_PASSED;
  } else if (!dwg__CountsFit(kind, data)) {
    // For example, a SPLINE with flags 0, 8 knots, 4 control points and no fit points needs 8 * 8
    // + 4 * 24 = 160 bytes; a stream of 159 ends here.
    why = DWG_NOTICE_ENTITY_SHORT;
  }
  if (why && notice) dwg_Notice(why);
  return why == 0;
}

/* ---- Common data ----------------------------------------------------------------- */

void dwg_WriteEntityHandles(dwg_Slot output, const dwg_EntityHeader *header, uint16_t mode)
{
  // Relies on bylayer_ltype and no_links as dwg__EntityBegin set them for this same entity. The
  // handles left out here must match the bits already written there, or a reader would take one
  // handle for another.
  dwg_R13Save *save = dwg__Save(output);
  if (!save) return;
  dwg_BitWriter *w = &save->writer;
  const dwg_Handle *own = &header->handle;
  // The owner goes out only when both low mode bits are 0, the same two bits that open the common
  // data.
  if ((mode & 3) == 0) dwg_BitsWriteRelativeHandle(&w->owner, own, 0x30);
  dwg_BitsWriteRelativeHandle(own, &w->current, 0x30);
  dwg_BitsWriteHandle(&header->layer, 0x50);
  if (!w->bylayer_ltype) dwg_BitsWriteHandle(&header->linetype, 0x50);
  if (!w->no_links) {
    // At either end of the chain the neighbour is null, and the entity's own handle takes its
    // place.
    dwg_Handle previous = dwg_HandleIsNull(&w->previous) ? *own : w->previous;
    dwg_Handle next = dwg_HandleIsNull(&w->next) ? *own : w->next;
    dwg_BitsWriteRelativeHandle(&previous, own, 0x40);
    dwg_BitsWriteRelativeHandle(&next, own, 0x40);
  }
}

/* 1 when b - a is 1 (as 8-byte handles). */
static bool dwg__Follows(const dwg_Handle *a, const dwg_Handle *b)
{
  // The order counts: 0x2A then 0x2B gives 1, while equal or falling handles do not.
  return dwg_HandleValue(b) - dwg_HandleValue(a) == 1;
}

/* The frame and the common entity data. */
static int16_t dwg__EntityBegin(dwg_Slot output, dwg_R13Save *save, const dwg_EntityHeader *header,
                                const dwg_EntityData *data, uint16_t mode)
{
  uint16_t type = header->kind;
  // The klass part is read only for class-defined kinds; the others have no graphics stream to
  // pass on.
  dwg_StreamData *graphics = type >= DWG_CLASS_ENTITY ? data->klass.graphics : nullptr;
  if (!dwg_BitsBeginObject(output, type, &header->handle, 0, header->xdata, graphics, 1)) return 0;
  dwg_BitWriter *w = &save->writer;
  dwg_BitsWriteBit(mode & 2);
  dwg_BitsWriteBit(mode & 1);
  dwg_BitsWriteShort(0);  /* no reactors */
  w->bylayer_ltype = dwg_HandleCompare(&header->linetype, &save->handles[DWG_R13_BYLAYER]) == 0;
  dwg_BitsWriteBit(w->bylayer_ltype);
  // Both neighbours must be adjacent. With previous 0x2A, own 0x2B and next 0x2C the bit is 1 and
  // no links are written; with next 0x2E it is 0 and both are.
  w->no_links = dwg__Follows(&w->previous, &header->handle) && dwg__Follows(&header->handle, &w->next);
  dwg_BitsWriteBit(w->no_links);
  dwg_BitsWriteShort((uint16_t)header->colour);
  dwg_BitsWriteDouble(header->ltscale);
  dwg_BitsWriteShort(header->flags & DWG_ENT_INVISIBLE ? 1 : 0);
  return 1;
}

// Returns 1 both for an entity written and for one passed over, so the caller must look at
// passed_over to tell them apart; 0 is a failure.
int16_t dwg_WriteEntityR13(dwg_Slot output, dwg_EntityHeader *header, dwg_EntityData *data,
                           uint16_t mode, uint8_t *passed_over)
{
  *passed_over = 0;
  dwg_R13Save *save = dwg__Save(output);
  if (!save) return dwg__Refuse();
  uint16_t type = header->kind;
  // Types 37 to 39 are the modeler rows of the writer table. The test comes before the object
  // begins, so a passed-over entity leaves no frame behind.
  if (type >= 37 && type <= 39 && dwg_StreamDataLength(data->modeler.data) == 0 && !data->modeler.trailing) {
    *passed_over = 1;
    dwg_Notice(DWG_NOTICE_MODELER_PASSED);
    return 1;
  }
  // Looked up before the frame is opened, so a type with no writer is refused with nothing begun.
  dwg_EntityWriter writer = dwg_EntityWriterOf(type);
  if (!writer) return dwg__Refuse();
  mode &= 0x7FFF;
  if (!dwg__EntityBegin(output, save, header, data, mode)) return 0;
  // A writer can still fail once the frame is open, as when a LEADER's dimension style is not
  // found. The part already gathered is then dropped and the counters cleared, so that it does not
  // run into the next object.
  if (!writer(output, header, data, mode)) {
    dwg_ListFreeNodes(save->writer.chunks);
    save->writer.buffers = 0;
    save->writer.bit = 0;
    return 0;
  }
  return dwg__ObjectEnd(output, &header->handle);
}

/* ---- Shared parts ----------------------------------------------------------------- */

void dwg_WriteTextGeometry(const dwg_EntityHeader *header, const dwg_TextOptions *o)
{
  // Starts at the alignment point; the insertion point and the string are not written here.
  const double align[2] = {o->align_x, o->align_y};
  dwg_BitsWriteRawPoint2(align);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWriteDouble(header->thickness);
  dwg_BitsWriteDouble(o->oblique);
  dwg_BitsWriteDouble(o->rotation);
  dwg_BitsWriteDouble(o->height);
  dwg_BitsWriteDouble(o->width_factor);
}

void dwg_WriteInsertGeometry(const dwg_EntityHeader *header, const dwg_InsertData *in)
{
  dwg_BitsWritePoint3(in->insert);
  dwg_BitsWriteDouble(in->x_scale);
  dwg_BitsWriteDouble(in->y_scale);
  dwg_BitsWriteDouble(in->z_scale);
  dwg_BitsWriteDouble(in->rotation);
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  dwg_BitsWriteBit(in->attribs_follow != 0);
}

void dwg_WriteDimensionCommon(const dwg_EntityHeader *header, const dwg_DimensionData *d)
{
  dwg_BitsWritePoint3(dwg__Extrusion(header));
  const double text[2] = {d->text_x, d->text_y};
  dwg_BitsWriteRawPoint2(text);
  dwg_BitsWriteDouble(d->elevation);
  // Bit 0 is the inverse of the 128 flag and bit 1 is set either way: type 129 gives 2, type 1
  // gives 3.
  dwg_BitsWriteByte(d->type & 128 ? 2 : 3);
  dwg__BitsWriteField(d->text, sizeof d->text);
  dwg_BitsWriteDouble(d->text_rotation);
  dwg_BitsWriteDouble(d->horizontal);
  for (int i = 0; i < 3; i++) dwg_BitsWriteDouble(1.0);  /* insertion scale */
  dwg_BitsWriteDouble(0.0);                               /* insertion rotation */
  dwg_BitsWriteRawPoint2(d->clone_insert);
}

/* ---- The writer of each type ----------------------------------------------------- */

static const dwg_EntityWriter dwg__Writers[48] = {
    nullptr,
    dwg_WriteTextEntity,          /* 1 */
    dwg_WriteAttribEntity,
    dwg_WriteAttdefEntity,
    dwg_WriteBlockEntity,
    dwg_WriteEndblkEntity,        /* 5 */
    dwg_WriteSeqendEntity,
    dwg_WriteInsertEntity,
    dwg_WriteMinsertEntity,
    nullptr,
    dwg_WriteVertex2dEntity,      /* 10 */
    dwg_WriteVertex3dEntity,
    dwg_WriteVertexMeshEntity,
    dwg_WriteVertexPfaceEntity,
    dwg_WriteVertexFaceEntity,
    dwg_WritePolyline2dEntity,    /* 15 */
    dwg_WritePolyline3dEntity,
    dwg_WriteArcEntity,
    dwg_WriteCircleEntity,
    dwg_WriteLineEntity,
    dwg_WriteDimOrdinateEntity,   /* 20 */
    dwg_WriteDimLinearEntity,
    dwg_WriteDimAlignedEntity,
    dwg_WriteDimAng3ptEntity,
    dwg_WriteDimAng2lnEntity,
    dwg_WriteDimRadiusEntity,     /* 25 */
    dwg_WriteDimDiameterEntity,
    dwg_WritePointEntity,
    dwg_Write3dFaceEntity,
    dwg_WritePolylinePfaceEntity,
    dwg_WritePolylineMeshEntity,  /* 30 */
    dwg_WriteSolidEntity,
    dwg_WriteTraceEntity,
    dwg_WriteShapeEntity,
    dwg_WriteViewportEntity,
    dwg_WriteEllipseEntity,       /* 35 */
    dwg_WriteSplineEntity,
    dwg_WriteModelerEntity,
    dwg_WriteModelerEntity,
    dwg_WriteModelerEntity,
    dwg_WriteRayEntity,           /* 40 */
    dwg_WriteXlineEntity,
    nullptr,
    nullptr,
    dwg_WriteMtextEntity,
    dwg_WriteLeaderEntity,        /* 45 */
    dwg_WriteToleranceEntity,
    dwg_WriteMlineEntity,
};

dwg_EntityWriter dwg_EntityWriterOf(uint16_t type)
{
  if (type >= DWG_CLASS_ENTITY) return dwg_WriteClassEntity;
  // The type is the index, so the table's rows must keep their places. Null comes back for 0, 9,
  // 42 and 43, and for numbers from 48 up to the class range; callers must test for it.
  return type < 48 ? dwg__Writers[type] : nullptr;
}

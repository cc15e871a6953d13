/*
** dwg_entity.cpp -- the entity buffers' defaults: the text options of
** TEXT, ATTDEF and ATTRIB, and the reset of both buffers between the
** entities that the exchange hands over.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

/* The own handle of the first record of a table, read through the
** family's rewind and next (which leave the cursor behind it). */
static dwg_Handle dwg__First(dwg_Slot slot, int list)
{
  // Stays all zero when the slot has no such list or the list is empty, so callers store the
  // result without a check.
  dwg_Handle h{};
  const dwg__TableInfo *t = &dwg__Tables[list];
  dwg_RecordList *l = dwg__List(slot, list);
  if (!l) return h;
  // This moves the table's own cursor, so a caller in the middle of a walk over the same table
  // loses its place. Resetting an entity does this to the layers, and to the text or dimension
  // styles where the kind needs one.
  dwg_ListRewind(l);
  dwg_ListNode *node = dwg_ListCurrent(l);
  if (!node) return h;
  memcpy(&h, (uint8_t *)DWG__RECORD(node) + t->handle, sizeof h);
  dwg_ListAdvance(l);
  return h;
}

void dwg_InitTextOptions(dwg_Slot slot, dwg_TextOptions *o)
{
  // The clear has to come first, since it would wipe the three members set below.
  memset(o, 0, sizeof *o);
  o->height = 1.0;
  o->width_factor = 1.0;
  o->style = dwg__First(slot, DWG_LIST_STYLE);
}

/* The own handle of the first MLINESTYLE object, zero when none. */
static dwg_Handle dwg__FirstMlineStyle(dwg_Slot slot)
{
  // Walks along the links without rewinding or advancing the list, unlike dwg__First.
  for (dwg_ListNode *n = dwg_ListFirst(dwg__List(slot, DWG_LIST_OBJECTS)); n; n = n->next) {
    auto *object = (dwg__ObjectNode *)n;
    if (object->kind == DWG_OBJ_MLINESTYLE) return object->u.mlinestyle.handle;
  }
  return dwg_Handle{};
}

static void dwg__Set3(double *p, double x, double y, double z)
{
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

// The caller sets header->kind before the call: it is the one header field that survives, and it
// picks the defaults the data gets. An xdata pointer still in the header is dropped, not freed.
void dwg_ResetEntity(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data)
{
  dwg_EntityKind kind = header->kind;
  memset(header, 0, sizeof *header);
  header->kind = kind;
  // Colour 256 and a line-type scale of 1.0 are the values the packed form leaves out, so an
  // entity kept at these defaults stores neither.
  header->colour = 256;
  header->extrusion[2] = 1.0;
  header->ltscale = 1.0;
  if (dwg_State) dwg_State->current_elevation = 0.0;
  header->layer = dwg__First(slot, DWG_LIST_LAYER);
  if (dwg_SideRecords && slot > 0 && slot < DWG_SLOTS && dwg_SideRecords[slot])
    header->linetype = dwg_SideRecords[slot]->bylayer;

  switch (kind) {
    // The header is complete by now; for the kinds that return here the data buffer keeps what it
    // held.
    case DWG_ENDBLK:
    case DWG_SEQEND:
    case 18:
      return;
    default:
      if (kind >= 32 && kind <= 34) return;
      if (kind >= 36 && kind < DWG_CLASS_ENTITY) return;
      break;
  }
  if (kind >= DWG_CLASS_ENTITY) {
    // data_bits outlives the clear, which covers the klass member alone and not the whole buffer.
    uint32_t bits = data->klass.data_bits;
    memset(&data->klass, 0, sizeof data->klass);
    data->klass.data_bits = bits;
    return;
  }
  memset(data, 0, sizeof *data);
  switch (kind) {
    case DWG_CIRCLE:
      data->circle.radius = 1.0;
      break;
    case DWG_SHAPE:
      data->shape.size = 1.0;
      data->shape.x_scale = 1.0;
      break;
    case DWG_ELLIPSE:
      data->ellipse.ratio = 1.0;
      data->ellipse.end = 2 * DWG_PI;
      break;
    case DWG_SPLINE:
      data->spline.degree = 3;
      data->spline.knot_tolerance = data->spline.control_tolerance = data->spline.fit_tolerance = 1e-06;
      break;
    case DWG_TEXT:
      dwg_InitTextOptions(slot, &data->text.options);
      break;
    case DWG_ARC:
      data->arc.radius = 1.0;
      data->arc.end = 2 * DWG_PI;
      break;
    case DWG_TRACE:
    case DWG_SOLID:
      // Corner 0 stays at the origin from the clear, giving a unit square in the order (0,0),
      // (0,1), (1,0), (1,1): the corners run in a zigzag, not around the outline.
      dwg__Set3(data->trace.corners[1], 0, 1, 0);
      dwg__Set3(data->trace.corners[2], 1, 0, 0);
      dwg__Set3(data->trace.corners[3], 1, 1, 0);
      break;
    case DWG_INSERT:
      data->insert.x_scale = data->insert.y_scale = data->insert.z_scale = 1.0;
      data->insert.rows = data->insert.columns = 1;
      break;
    case DWG_ATTDEF:
      dwg_InitTextOptions(slot, &data->attdef.options);
      break;
    case DWG_ATTRIB:
      dwg_InitTextOptions(slot, &data->attrib.options);
      break;
    case DWG_VIEWPORT:
      data->viewport.lead = 1;
      data->viewport.reserved_word = 65535;
      break;
    case DWG_RAY:
    case DWG_XLINE:
      dwg__Set3(data->ray.direction, 1, 0, 0);
      break;
    case DWG_MTEXT:
      dwg__Set3(data->mtext.x_dir, 1, 0, 0);
      data->mtext.attachment = 1;
      data->mtext.direction = 1;
      data->mtext.style = dwg__First(slot, DWG_LIST_STYLE);
      break;
    case DWG_LEADER:
      data->leader.reserved2 = 1;
      data->leader.path_type = 1;
      data->leader.colour = 256;
      dwg__Set3(data->leader.horizontal, 1, 0, 0);
      data->leader.dimstyle = dwg__First(slot, DWG_LIST_DIMSTYLE);
      break;
    case DWG_TOLERANCE:
      dwg__Set3(data->tolerance.x_dir, 1, 0, 0);
      data->tolerance.dimstyle = dwg__First(slot, DWG_LIST_DIMSTYLE);
      break;
    case DWG_MLINE:
      data->mline.scale = 1.0;
      data->mline.style = dwg__FirstMlineStyle(slot);
      break;
    default:
      break;
  }
}

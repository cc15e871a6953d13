/*
** dwgx_entities.cpp -- the frame every entity writer shares, and the
** writers of the simple entities: LINE, POINT, CIRCLE, ARC, TRACE, SOLID,
** 3DLINE, 3DFACE, TEXT, SHAPE, ATTDEF and ATTRIB.
**
** A writer locks its record, fills the library's entity buffers (reset to
** the defaults of the kind first, so no field keeps what the entity before
** left there), hands them over and unlocks the record.
*/
#include <cstring>

#include "dwg/dwgx_int.h"

static int dwgx__Written(MDA_PTR ptr)
{
  uint32_t v = 0;
  if (mda__PtrMapGet(dwgx_Save.written, ptr, &v) != 0) {
    msg_DiscardPending();
    return 0;
  }
  return (v & DWGX_WRITTEN) != 0;
}

MSG_ID dwgx__BeginEntity(MDA_PTR ptr, dwg_EntityKind kind, int dispatched, void **record,
                         int *skip)
{
  *skip = 0;
  *record = nullptr;
  MSG_ID st = mda_LockEntity(0, ptr, record);
  if (st) {
    *record = nullptr;
    return st;
  }
  const txl_EntityPrefix *p = (const txl_EntityPrefix *)*record;
  /* Written only through its owner (a block, an INSERT, a POLYLINE), or
  ** handed over already (an INSERT of a block met again at the inserts). */
  if ((dispatched && p->eh.inblock && !dwgx_Save.in_block) || dwgx__Written(ptr)) {
    *skip = 1;
    return 0;
  }
  dwgx_Save.ent->kind = kind;
  dwg_ResetEntity(dwgx_Save.slot, dwgx_Save.ent, dwgx_Save.data);
  st = dwgx__SetCommonProps(&p->eh);
  if (!st) st = dwgx__SetExtrusion(&p->eh);
  return st;
}

MSG_ID dwgx__EndEntity(MDA_PTR ptr, MSG_ID status)
{
  if (mda_UnlockEntity(0, ptr) != 0) {
    MSG_ID st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
    if (!status) status = st;
  }
  return status;
}

MSG_ID dwgx__WriteFilled(MDA_PTR ptr, dwg_EntityKind kind, int dispatched, dwgx_Fill fill)
{
  void *r;
  int skip;
  MSG_ID st = dwgx__BeginEntity(ptr, kind, dispatched, &r, &skip);
  if (!r) return st;
  if (!st && !skip) {
    st = fill(r, dwgx_Save.data);
    if (st) dwg_FreeEntityStreams(dwgx_Save.ent, dwgx_Save.data);
    else st = dwgx__CommitEntity(ptr);
  }
  return dwgx__EndEntity(ptr, st);
}

static void dwgx__Copy3(double *to, const double *from) { memcpy(to, from, 3 * sizeof(double)); }

static MSG_ID dwgx__FillLine(const void *r, dwg_EntityData *d)
{
  const txl_LineRec *t = (const txl_LineRec *)r;
  dwgx__Copy3(d->line.start, t->start);
  dwgx__Copy3(d->line.end, t->end);
  return 0;
}

static MSG_ID dwgx__FillPoint(const void *r, dwg_EntityData *d)
{
  const txl_PointRec *t = (const txl_PointRec *)r;
  dwgx__Copy3(d->point.location, t->location);
  d->point.x_angle = dwgx__Radians(t->xangle);
  return 0;
}

static MSG_ID dwgx__FillCircle(const void *r, dwg_EntityData *d)
{
  const txl_CircleRec *t = (const txl_CircleRec *)r;
  dwgx__Copy3(d->circle.centre, t->centre);
  d->circle.radius = t->radius;
  return 0;
}

static MSG_ID dwgx__FillArc(const void *r, dwg_EntityData *d)
{
  const txl_ArcRec *t = (const txl_ArcRec *)r;
  dwgx__Copy3(d->arc.centre, t->centre);
  d->arc.radius = t->radius;
  d->arc.start = dwgx__Radians(t->start_angle);
  d->arc.end = dwgx__ArcEnd(t->start_angle, t->end_angle);
  return 0;
}

static MSG_ID dwgx__FillCorners(const void *r, dwg_EntityData *d)
{
  memcpy(d->trace.corners, ((const txl_SolidRec *)r)->corner, sizeof d->trace.corners);
  return 0;
}

static MSG_ID dwgx__FillFace(const void *r, dwg_EntityData *d)
{
  const txl_SolidRec *t = (const txl_SolidRec *)r;
  memcpy(d->face.corners, t->corner, sizeof d->face.corners);
  d->face.invisible = (uint16_t)t->edge_flags;
  return 0;
}

DWGX_FILLED(dwgx__WriteLine, DWG_LINE, dwgx__FillLine)
DWGX_FILLED(dwgx__Write3dLine, DWG_3DLINE, dwgx__FillLine)
DWGX_FILLED(dwgx__WritePoint, DWG_POINT, dwgx__FillPoint)
DWGX_FILLED(dwgx__WriteCircle, DWG_CIRCLE, dwgx__FillCircle)
DWGX_FILLED(dwgx__WriteArc, DWG_ARC, dwgx__FillArc)
DWGX_FILLED(dwgx__WriteTrace, DWG_TRACE, dwgx__FillCorners)
DWGX_FILLED(dwgx__WriteSolid, DWG_SOLID, dwgx__FillCorners)
DWGX_FILLED(dwgx__Write3dFace, DWG_3DFACE, dwgx__FillFace)

/* ---- Texts ---------------------------------------------------------------- */

/* The text style a record names into *style; without one (or when none
** of that name exists) the header's current style when current is set,
** else the library's default stays. */
static MSG_ID dwgx__TextStyle(const char *name, dwg_Handle *style, int current)
{
  int found;
  const char *instead = current ? "the current text style is used instead"
                                : "the first text style is used instead";
  MSG_ID st = dwgx__RefHandle(DWGX_NAME_STYLE, MDA_NULL_PTR, name, TXL_NAME_LEN, style, &found,
                              instead);
  if (!st && !found && current) *style = dwgx_Save.header->textstyle;
  return st;
}

/* The text options shared by TEXT, ATTDEF and ATTRIB. */
static void dwgx__Options(dwg_TextOptions *o, double height, double rotation, double width,
                          double oblique, int32_t generation, int32_t halign, int32_t valign,
                          const double align[3])
{
  o->height = height;
  o->rotation = dwgx__Radians(rotation);
  o->width_factor = width;
  o->oblique = dwgx__Radians(oblique);
  o->generation = (uint8_t)generation;
  o->halign = (uint8_t)halign;
  o->valign = (uint8_t)valign;
  o->align_x = align[0];
  o->align_y = align[1];
}

static MSG_ID dwgx__FillText(const void *r, dwg_EntityData *d)
{
  const txl_TextRec *t = (const txl_TextRec *)r;
  dwg_TextData *x = &d->text;
  dwgx__Copy3(x->insert, t->insert);
  dwgx__Options(&x->options, t->height, t->rotation, t->width, t->oblique, t->generation,
                t->hjust, t->vjust, t->align);
  dwgx__CopyText(x->text, sizeof x->text, t->value, "TEXT");
  return dwgx__TextStyle(t->style, &x->options.style, 1);
}

static MSG_ID dwgx__FillAttdef(const void *r, dwg_EntityData *d)
{
  const txl_AttdefRec *t = (const txl_AttdefRec *)r;
  dwg_AttdefData *x = &d->attdef;
  dwgx__Copy3(x->insert, t->insert);
  x->flags = (uint8_t)t->flags;
  x->field_length = (uint16_t)t->field_length;
  dwgx__Options(&x->options, t->height, t->rotation, t->width, t->oblique, t->generation,
                t->hjust, t->vjust, t->align);
  dwgx__CopyText(x->prompt, sizeof x->prompt, t->prompt, "ATTDEF prompt");
  dwgx__CopyText(x->tag, sizeof x->tag, t->tag, "ATTDEF tag");
  dwgx__CopyText(x->value, sizeof x->value, t->default_value, "ATTDEF default value");
  return dwgx__TextStyle(t->style, &x->options.style, 0);
}

static MSG_ID dwgx__FillAttrib(const void *r, dwg_EntityData *d)
{
  const txl_AttribRec *t = (const txl_AttribRec *)r;
  dwg_AttribData *x = &d->attrib;
  dwgx__Copy3(x->insert, t->insert);
  x->flags = (uint8_t)t->flags;
  x->field_length = (uint16_t)t->field_length;
  dwgx__Options(&x->options, t->height, t->rotation, t->xscale, t->oblique, t->generation,
                t->hjust, t->vjust, t->align);
  dwgx__CopyText(x->tag, sizeof x->tag, t->tag, "ATTRIB tag");
  dwgx__CopyText(x->value, sizeof x->value, t->value, "ATTRIB value");
  return dwgx__TextStyle(t->style, &x->options.style, 0);
}

DWGX_FILLED(dwgx__WriteText, DWG_TEXT, dwgx__FillText)
DWGX_FILLED(dwgx__WriteAttdef, DWG_ATTDEF, dwgx__FillAttdef)
/* Called by its INSERT only, which writes it whatever its flag byte. */
MSG_ID dwgx__WriteAttrib(MDA_PTR ptr)
{
  return dwgx__WriteFilled(ptr, DWG_ATTRIB, 0, dwgx__FillAttrib);
}

/* A SHAPE names its shape; the drawing's shape files (of its text styles
** flagged as shape files) give the style and number that DWG keeps. */
MSG_ID dwgx__WriteShape(MDA_PTR ptr)
{
  void *r;
  int skip;
  MSG_ID st = dwgx__BeginEntity(ptr, DWG_SHAPE, 1, &r, &skip);
  if (!r) return st;
  if (!st && !skip) {
    const txl_ShapeRec *t = (const txl_ShapeRec *)r;
    dwg_ShapeData *x = &dwgx_Save.data->shape;
    char name[TXL_NAME_LEN + 1];
    snprintf(name, sizeof name, "%.*s", TXL_NAME_LEN, t->name);
    int32_t code = dwg_ErrorCode;
    int16_t found = name[0] ? dwg_ShapeByName(dwgx_Save.slot, name, &x->style, &x->number) : 0;
    dwg_ErrorCode = code;
    if (!found) {
      dwgx__Post(MSG_WARNING, DWGW_NO_SHAPE, (unsigned)ptr, name);
    } else {
      dwgx__Copy3(x->insert, t->insert);
      x->size = t->size;
      x->rotation = dwgx__Radians(t->rotation);
      x->x_scale = t->xscale;
      x->oblique = dwgx__Radians(t->oblique);
      st = dwgx__CommitEntity(ptr);
    }
  }
  return dwgx__EndEntity(ptr, st);
}

/* ---- Streams of the entities' variable parts ---------------------------- */

MSG_ID dwgx__OpenStream(dwg_StreamData **block, dwg_Stream **s)
{
  *block = dwg_StreamDataNew();
  *s = *block ? dwg_StreamOpenWrite(*block) : nullptr;
  if (*s) return 0;
  dwgx__CheckLibrary();
  if (*block) dwg_StreamDataFree(*block);
  *block = nullptr;
  return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, dwgx_Save.path);
}

MSG_ID dwgx__CloseStream(dwg_StreamData **block, dwg_Stream *s, int ok)
{
  if (!dwg_StreamCloseWrite(s)) {
    dwg_StreamClose(s);
    ok = 0;
  }
  if (ok) return 0;
  MSG_ID st = dwgx__Post(MSG_ERROR, DWGW_LIBRARY_ERROR, dwg_ErrorMessage((int16_t)dwg_ErrorCode));
  dwg_ErrorCode = 0;
  dwg_StreamDataFree(*block);
  *block = nullptr;
  return st;
}

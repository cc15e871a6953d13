/*
** dwgx_rent.h -- what the entity converters of a DWG load share: angle
** units, names and texts copied from the library into the database's
** fields, the names of the style records an entity refers to, and the
** refusal of an entity whose data are shorter than its counts.
**
** Decisions taken here, once:
**  - Records are filled as the DXF reader fills them, so the input
**    direction reads a DWG-loaded drawing as it reads a DXF one: angles in
**    degrees (value / pi * 180, exact for halves and quarters of a turn),
**    style references by the name of the STYLE, DIMSTYLE or MLINESTYLE
**    record the handle names ("STANDARD" when the drawing has none), long
**    texts in blocks of their own length hung on the record.
**  - A library name longer than the database's field (31 characters) is
**    cut with a DWGR_TEXT_CUT warning that names the file, the entity and
**    the text.
**  - An entity whose data stream ends before the values its counts
**    announce (SPLINE, LEADER, MLINE) is left out with DWGR_DATA_SHORT
**    (printed): its record is freed, the converter gives a null pointer
**    and 0, and the load goes on.
*/
#ifndef ZV_DWG_DWGX_RENT_H
#define ZV_DWG_DWGX_RENT_H

#include <cstddef>
#include <cstdint>

#include "dwg/dwgx_read.h"

/* Published fixed texts of the entity converters (dwgx_consts.cpp). */
extern const char dwgx__StandardStyle[];     /* the default text style name */
extern const char dwgx__ShapeNumberFormat[]; /* a shape known by number only */
extern const char dwgx__SolidSuffix[];       /* ends a 3DSOLID's last data line */

void dwgx__StyleName(const dwg_Handle *style, char *field);

/* Radians to degrees (the save side's inverse, dwgx_values.cpp). */
double dwgx__Degrees(double radians);

inline void dwgx__Copy3(double *to, const double *from)
{
  for (int i = 0; i < 3; i++) to[i] = from[i];
}

/* The text options TEXT, ATTDEF and ATTRIB share, into a record that names
** them as the DXF reader does (its width factor aside, whose field names
** differ): height, rotation and oblique angle in degrees, generation and
** justifications sign-extended, alignment point, the style's name. */
template <class R> void dwgx__TextOptions(R *t, const dwg_TextOptions *o)
{
  t->height = o->height;
  t->rotation = dwgx__Degrees(o->rotation);
  t->oblique = dwgx__Degrees(o->oblique);
  t->generation = (int8_t)o->generation;
  t->hjust = (int8_t)o->halign;
  t->vjust = (int8_t)o->valign;
  t->align[0] = o->align_x;
  t->align[1] = o->align_y;
  dwgx__StyleName(&o->style, t->style);
}

/* The library's entity kind as its DXF name ("LINE" ...), for messages. */
const char *dwgx__KindName(dwg_EntityKind kind);

/* A library text of at most size bytes hung on the record as a block of
** its own length and NUL; empty_null: an empty text leaves *field null.
** 0 or the entity database's failure. */
MSG_ID dwgx__HangText(void *record, char **field, const char *text, size_t size,
                      int empty_null);

/* The name of the record a handle names, into a database name field: the
** STYLE (text styles), DIMSTYLE or MLINESTYLE record; dflt when the
** drawing has none.  The library's walk over its lists is left where it
** was. */
void dwgx__StyleName(const dwg_Handle *style, char *field);
void dwgx__DimstyleName(const dwg_Handle *dimstyle, char *field, const char *dflt);
void dwgx__MlineStyleName(const dwg_Handle *style, char *field);
/* The name of the BLOCK record of a handle (empty when there is none),
** the BLOCK walk left where it was. */
void dwgx__BlockName(const dwg_Handle *block, char *field);

/* The name of shape number in the shape file of a text style, else the
** number through dwgx__ShapeNumberFormat, into a database name field. */
void dwgx__ShapeName(const dwg_Handle *style, uint8_t number, char *field);

/* Reports an entity left out: DWGR_DATA_SHORT (printed) naming the file,
** the entity, the bytes its counts call for (what they are) and the bytes
** its data hold.  Sets *refused. */
void dwgx__RefuseShort(const char *what, long needed, long held, int *refused);

/* The frame of a converter: the record of family with its common part
** and extended data, fill (its failure frees the record; a refusal frees
** it and gives 0 with *out null), then the thickness rule (unless
** no_thickness), the entry under the entity's handle and the hand-over. */
typedef MSG_ID (*dwgx_EntityFill)(void *record, const dwg_EntityData *data, int *refused);
MSG_ID dwgx__ConvertWith(int family, int no_thickness, dwgx_EntityFill fill, MDA_PTR *out);

/* A block of bytes hung on the record at *field, copied from data (none
** for 0 bytes).  0 or the entity database's failure. */
MSG_ID dwgx__HangArray(void *record, void *field, const void *data, size_t bytes);

#endif

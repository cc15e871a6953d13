/*
** dxr_v13items.h -- internals: the readers of the items only version-13
** files hold (the later entities, ATTDEF and VIEWPORT, the STYLE, VPORT,
** VIEW, UCS, DIMSTYLE, APPID and BLOCK_RECORD tables, the OBJECTS
** section's dictionaries, groups and multiline styles), as the kind
** tables of dxr_kinds.cpp name them.
**
** Decisions taken here, once:
**  - Counts in the file are hints.  Every list (SPLINE knots, control and
**    fit points, LEADER vertices, MLINE vertices, elements and
**    parameters, MTEXT pieces, modeler data, frozen layers, handle
**    references, dictionary entries) grows as its values come, doubling,
**    so memory follows the file.  A count group read after some of its
**    values starts its list again, as a repeated count does.
**  - The stored counts are the numbers of values read: SPLINE knots,
**    control and fit points, LEADER and MLINE vertices, MTEXT pieces,
**    modeler records and pieces, references and entries.  An MLINE's
**    number of elements (73) and an element's numbers of parameters (74,
**    75) are kept as given, the lists padded with zeros, when the padding
**    costs no more than the values read (plus a little); a larger one is
**    cut to the values read, so no count ever exceeds its list and a huge
**    count costs nothing.
**  - An MLINE vertex made while the number of elements was not known has
**    no element list (its pointer is null); the 74, 75, 41 and 42 groups
**    that would go into it are read and dropped.  Groups before the one
**    that opens their point, vertex, element or data record (SPLINE 20,
**    30, 41 before the first 10 and 21, 31 before the first 11; LEADER
**    20, 30 before 10; MLINE vertex groups before 11; REGION family 3
**    before 1) are read and dropped.
**  - A VIEWPORT whose frozen-layer list cannot be made or grown ends
**    with DXR_NO_MEMORY; the entity is not inserted.
**  - The default line-type name of an MLINESTYLE element is the readers'
**    one default line type ("BYLAYER"); MTEXT, ATTDEF, TOLERANCE and
**    LEADER take the default style name ("STANDARD").
**  - A reference whose handle text is longer than 31 characters is
**    refused (DXR_HANDLE_TOO_LONG, file and line) and not stored.
**  - Contexts: a record's failure shows its start line (context E), a
**    reference's the line of the last reference read (context R).
**  - Style numbers come from the read's handle-number registry: a STYLE
**    entry's from its handle, a DIMSTYLE entry's from its group 340; a
**    STYLE entry without a handle takes the count of the table-level
**    groups read so far (entry k of a plain table gets k).
**  - DIMSTYLE reports the fields of groups 270 to 340 only when the
**    drawing's version, as the HEADER read so far set it, is 13 (13 when
**    no HEADER came before).
*/
#ifndef ZV_DXF_DXR_V13ITEMS_H
#define ZV_DXF_DXR_V13ITEMS_H

#include "dxf/dxr_items.h"

/* Entities. */
MSG_ID dxf__ReadEllipse(MDA_PTR *out);
MSG_ID dxf__ReadRay(MDA_PTR *out);
MSG_ID dxf__ReadXline(MDA_PTR *out);
MSG_ID dxf__ReadOleFrame(MDA_PTR *out);
MSG_ID dxf__ReadTolerance(MDA_PTR *out);
MSG_ID dxf__ReadAttdef(MDA_PTR *out);
MSG_ID dxf__ReadMtext(MDA_PTR *out);
MSG_ID dxf__ReadLeader(MDA_PTR *out);
MSG_ID dxf__ReadSpline(MDA_PTR *out);
MSG_ID dxf__ReadMline(MDA_PTR *out);
MSG_ID dxf__ReadRegion(MDA_PTR *out);
MSG_ID dxf__ReadBody(MDA_PTR *out);
MSG_ID dxf__Read3dSolid(MDA_PTR *out);
MSG_ID dxf__ReadViewport(MDA_PTR *out);

/* Tables. */
MSG_ID dxf__ReadStyleTable(void);
MSG_ID dxf__ReadVportTable(void);
MSG_ID dxf__ReadViewTable(void);
MSG_ID dxf__ReadUcsTable(void);
MSG_ID dxf__ReadDimstyleTable(void);
MSG_ID dxf__ReadAppidTable(void);
MSG_ID dxf__ReadBlockRecordTable(void);

/* Objects. */
MSG_ID dxf__ReadRootDictionary(void);
MSG_ID dxf__ReadDictionary(void);
MSG_ID dxf__ReadGroup(void);
MSG_ID dxf__ReadMlineStyle(void);

/* Hang a copy of bytes on the record at the field (null for 0 bytes). */
MSG_ID dxf__PutArray(void *record, void *field, const void *data, size_t bytes);

#endif

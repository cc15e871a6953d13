/*
** ndf_writer.h -- the NDF writer: models of the model store into a
** neutral data file (the output direction of zvndf).
**
** ndf_WriteNeutralFile writes "ZELVAR", the version line and one
** "*DWGNAM" line per translation-list line, then for every model that
** opens its FILENAME, ZVFILENAME and UNIT lines, all its details, all its
** views, and finally "END".  A detail or view is walked twice: every
** element but the dimensions is written in the first pass, the dimensions
** (their pointers noted in the pointer file, the journal directory's
** "ptrfile") in the second, in the order of the element list.  Each
** element goes through ndf_WriteElement: the record writer of its item
** type (a table), the attribute line, its ATTRIBUTE pairs, and the work
** list through which exploded symbols, dimensions and composite elements
** hand their members back.
**
** Decisions taken here:
**  - The file.  Every line goes through the line layer's checked writer,
**    header lines included.  The first line that cannot be written
**    (020007) ends the writing: the file can no longer be complete, so
**    no further model is read and the old NDF file is kept.  `complete`
**    is set only after "END" was written.
**  - A model that ends midway (pointer file not created or not written,
**    an element that cannot be read, a detail or view that cannot be
**    selected or read) is taken out of the file again: the file goes back
**    to where the model's FILENAME line began, 040002 names the model, and
**    the run exits 1.  Like a model that does not open, it is then absent
**    and its "*DWGNAM" line stays; the file holds no half-written model.
**    So is a model that holds elements of which none reached the file
**    (040004): its header lines alone would read back as an empty model.
**  - A run in which no model reached the file (each failed to open or
**    was taken out again) does not complete it (040005, exit 1): a file
**    of that name is kept as it was, none is made.
**  - The model level.  Elements of no view or detail that no other element
**    reaches (a model filed by zvdwg's input direction keeps all of its
**    elements there) are written as one more view after the model's
**    views, untransformed and named "  " (view 0, the principal view,
**    when the model has no view), so every element of a model reaches the
**    file; nothing is written for a model level without elements of its
**    own.
**  - The element list of a detail or view is taken in full before its
**    first element is written, so the copies that explosion adds to the
**    open model are never walked as elements of their own.  The copies
**    are deleted once their detail or view is written (the model is never
**    filed), so explosion never fills the model up to its element limit.
**  - Explosion.  The work list and the symbol stacks grow as needed.  A
**    group's members are written in the order the symbol's definition or
**    the element's member lists give them (the stack and the work list are
**    filled last first), every one of them: the member lists are read
**    from the element's own words, which the store's member query would
**    cut at ZV_QMEM_MAX, and the copies join every set of the element,
**    taken batch after batch.  A symbol met among exploded members gets a stack
**    of its own, drained before the outer symbol's remaining members,
**    which still follow.
**    Every work-list entry carries its explosion depth; an element that
**    would explode deeper than NDF_EXPLODE_DEPTH_MAX levels is written
**    without its members and reported (040111), so a composite that
**    contains itself ends.  One "ENDEXP    " closes each top-level group.
**    A symbol whose explosion fails (040110) or is too deep still gets its
**    attribute line (explosion mark 0): the reader reads one after every
**    SYMBOL record.  `ZV_butr2d` direction 2 (model to view) is the
**    explosion's mapping "into the view".
**  - Attribute lines.  Item type 130 writes nothing (mask 0).  A colour
**    word outside the conversion tables gives CATIA colour 0 and, by
**    colour, thickness 1.  A line style name that is none of the 19 is
**    taken as style 0: line type and thickness from the line-type code.
**    The 1540 and 1550 writers write their own attribute lines (mask 1,
**    the fields as they stand) after each record.
**  - ATTRIBUTE pairs: a text longer than NDF_ATTRIBUTE_TEXT_MAX (189, the
**    reader's 199-character line less its 10 blanks) is cut to that
**    length with a warning naming the element (040220); the pair's length
**    field gives the cut length.  Number 32766 is never written.
**  - Numbers.  Divisions by the current scale (SYMBOL scale, end-condition
**    sizes, the conic's s) go through ndf_SafeReciprocal; a value that is
**    still not finite is reported (040510, once per element or header
**    line) and written as 0.0.
**  - Text.  TEXT angles are radians as the store keeps them; an angle
**    within 0.00001 of 2 pi or -2 pi is written as 0.  A DELTA whose
**    encoded text would not fit its line is cut to whole characters that
**    do (040310).
**  - DITTO.  The referenced detail's direction comes from its reference
**    points (items 110 and 120 at the top level of the detail; exploded
**    members never set them).  For a detail not written yet it is found
**    by walking that detail's elements, so a ditto may reference a later
**    detail and still agree with the detail's ENDDET line.
**  - Dimensions follow the store's one dimension layout
**    (docs/model-store.md), k = word 2, d = word 4, e = word 5, f = word 6:
**      header field 4 = W[k] (text stored in the element), g = W[k+2];
**      linear:  line 2 W[k+8], W[k+3] (t4 with its stored sign);
**               line 3 W[k+4]..W[k+7]; line 4 the direction of the
**               angle word W[k+9] (cos, sin; less pi/2 for 1302), the
**               kind that of the item type (1300-1303: 1-4);
**      angular: line 2 W[k+11], W[k+4]; line 3 W[k+5]..W[k+8];
**               line 4 W[k+9], W[k+10];
**      radial:  line 2 W[k+9], W[k+8] (the measured value, a real);
**               line 4 centre W[k+5], W[k+6] and W[k+7].
**    The part lists of word 4 give the dimension-line elements (list 1),
**    the extension elements (first of lists 2 and 3) and the text element
**    (first of list 5).  Line 4 and the kind of a linear dimension come
**    from its own words, not from the first point of its dimension line
**    (which the reader would take for a direction, and which made a
**    horizontal dimension whose line does not begin at x = 0 come back
**    parallel): what the reader stores is written back.  A dimension without a
**    text element takes the text parameters ZV_gettp1 answers for the
**    dimension itself (the model's defaults).  g other than 0 gives line 2
**    its four-value form (the reader takes four values whenever header
**    field 5 is not 0).  ENDDIM is the six characters "ENDDIM".
**  - End conditions: condition 1 is the first value ZV_getend gives for
**    the first extension element, condition 2 the first for the second;
**    conditions 3 and 4 are both values of the dimension-line element
**    (condition 4 from the second dimension-line element when there are
**    two).  A part the dimension does not have gives the default (0, or 1
**    for the dimension line) without a message; a part whose query fails
**    gives it after 040010.
**  - Radial dimension with two or more dimension lines: its line-3 points
**    are the first points of the first two dimension-line elements; with
**    one (or when they cannot be read) the centre +- (cos a, sin a), a =
**    W[k+10].
**  - Dimension texts: the separators (byte 0xFF in single-byte text, a
**    character whose second byte is 0xFF in double-byte text) are found
**    in the stored text, before the character-set conversion, which
**    would turn 0xFF into 0x98; the text is then encoded without them.
**    A dimension whose own text block holds no character (a record whose
**    header field 4 was 0 gave the text the drawing shows, its measured
**    value, which the reader files as the text element alone) is written
**    with the text of its text element, so that the next trip shows it
**    again; a radius's "R " or a diameter's sign and blank at its head is
**    its first part, the kind's usual prefix, as the reader takes it.
**  - Drawn end conditions, u = unit x SafeReciprocal(current scale):
**    codes 17 and 18 draw their third line across the two barb ends
**    (a closed arrowhead); code 13 is one line through the end point at
**    45 degrees to the direction, 4 u long and centred on it; code 15 two
**    such lines (at +45 and -45 degrees).  At an arc end with code 6, 13
**    or 14 a LINE of 4 u continues the arc along its tangent (start angle
**    - pi/2 at the start, end angle + pi/2 at the end) and the end mark is
**    drawn at its far end; the ARC record keeps the arc's own points.  At
**    an arc end with code 5 the arc is set back along itself by 4 u (at
**    most half its sweep) and nothing else is drawn there.
**  - A plain spline's header (mode 1) ends with the real 0.0.
**  - LIN_SPLINE trim words outside the point list (first segment below 1,
**    last below the first or not below the point count) write the whole
**    polyline, with a warning (040022).
**  - The detail list holds ZV_MAX_DETAILS entries, the store's own limit.
*/
#ifndef ZV_NDF_WRITER_NDF_WRITER_H
#define ZV_NDF_WRITER_NDF_WRITER_H

#include <cstdint>
#include <string>

#define NDF_EXPLODE_DEPTH_MAX 16      /* levels of nested explosion */
#define NDF_ATTRIBUTE_TEXT_MAX 189    /* characters of an ATTRIBUTE text */
#define NDF_INTERNAL_ATTRIBUTE 32766  /* the translator's own marks */
#define NDF_STACK_STEP 1024           /* stack entries added at a time */
#define NDF_STACK_SLOTS 100           /* stack slots at the start */

/* ---- the file, details and views ------------------------------------------ */

/* Writes the models of the open translation list (ndf_Run.list) to the
** open NDF file (ndf_Ndf); sets ndf_Ndf.complete when the whole file is
** written, reports its own failures and calls ndf_NoteFailure for a model
** it skips or cannot write completely. */
void ndf_WriteNeutralFile(void);

/* Writes every detail and view of the model open in space 2: 0, or 1
** after a failure that ends the model (reported). */
int ndf_WriteViews(void);

/* ---- elements ---------------------------------------------------------------- */

/* Writes the elements on the work list (ndf_Writer.work) with the view
** values {origin x, origin y, angle, scale} and the container (-n detail
** n, n view n): 0 when the list is drained, 1 when an element could not
** be read (010001) or a line could not be written. */
int ndf_WriteElement(const float view[4], int32_t container);

/* The attribute line of an element by the mask bits (0 write the line,
** 1 colour, 2 layer, 3 show, 4 line type, 5 thickness): 0, or 1 when the
** line could not be written. */
int ndf_WriteLayerRecord(int32_t element, int mask);

/* A record writer: element, item type, the attribute mask it sets, the
** view values and the container.  0, or 1 after a failure (reported). */
typedef int (*ndf_RecordWriter)(int32_t element, int32_t itype, int *mask,
                                const float view[4], int32_t container);

/* The writer of an item type, or null for one that is reported (040020);
** *dropped is 1 for the item types written as nothing, *grouped for those
** written only inside an exploded group (1540, 1550, 1560). */
ndf_RecordWriter ndf_FindRecordWriter(int32_t itype, int *dropped, int *grouped);

/* Symbol explosion: the copies of the instance's members, placed, on a
** new stack (*slot): 0, or 1 on failure (copies deleted, no stack). */
int ndf_ExplodeSymbol(int32_t symbol, int32_t container, const float view[4], int *slot);
/* Element explosion: its members (or copies of them) on the work list:
** 0, or 1 on failure. */
int ndf_ExplodeElement(int32_t element, int32_t container, const float view[4]);

/* ---- stacks of element pointers ------------------------------------------- */

int ndf_StackCreate(int *slot);                 /* 0, or 1 without memory */
int ndf_StackPeek(int slot, long *value);       /* 1: empty slot or stack */
int ndf_StackPop(int slot, long *value);
int ndf_StackPush(int slot, long value);        /* 1: empty slot, no memory */
int ndf_StackDelete(int slot);                  /* 1: empty slot */
int ndf__StackFreeSlot(void);                   /* lowest empty slot or -1 */
/* For the tests: entries and capacity of a stack (1 for an empty slot). */
int ndf_StackInfo(int slot, long *count, long *capacity);

/* ---- record writers (the dispatch table's entries) ------------------------ */

int ndf_WriteLineRecord(double x1, double y1, double x2, double y2);
int ndf_WriteCircleRecord(double cx, double cy, double r);
int ndf_WriteArcRecord(double cx, double cy, double xs, double ys, double xe, double ye);

int ndf_WritePoint(int32_t, int32_t, int *, const float *, int32_t);        /* 100-130 */
int ndf_WriteLine(int32_t, int32_t, int *, const float *, int32_t);         /* 200 */
int ndf_WriteMultiline(int32_t, int32_t, int *, const float *, int32_t);    /* 210 */
int ndf_WriteCircle(int32_t, int32_t, int *, const float *, int32_t);       /* 300 */
int ndf_WriteEllipse(int32_t, int32_t, int *, const float *, int32_t);      /* 400 */
int ndf_WriteSpline(int32_t, int32_t, int *, const float *, int32_t);       /* 500, 510 */
int ndf_WriteLinSpline(int32_t, int32_t, int *, const float *, int32_t);    /* 540 */
int ndf_WriteConic(int32_t, int32_t, int *, const float *, int32_t);        /* 550 */
int ndf_WriteAxis(int32_t, int32_t, int *, const float *, int32_t);         /* 950 */
int ndf_WriteDitto(int32_t, int32_t, int *, const float *, int32_t);        /* 1050 */
int ndf_WriteSymbol(int32_t, int32_t, int *, const float *, int32_t);       /* 1060, 1061 */
int ndf_WriteDot(int32_t, int32_t, int *, const float *, int32_t);          /* 1200 */
int ndf_WriteRectangle(int32_t, int32_t, int *, const float *, int32_t);    /* 1210 */
int ndf_WriteTriangle(int32_t, int32_t, int *, const float *, int32_t);     /* 1220 */
int ndf_WriteRivet(int32_t, int32_t, int *, const float *, int32_t);        /* 1230 */
int ndf_WriteSectionArrow(int32_t, int32_t, int *, const float *, int32_t); /* 1240 */
int ndf_WriteText(int32_t, int32_t, int *, const float *, int32_t);         /* 1400, 1404, 1560 */
int ndf_WriteNote(int32_t, int32_t, int *, const float *, int32_t);         /* 1500, 1501 */
int ndf_WriteMultiArrow(int32_t, int32_t, int *, const float *, int32_t);   /* 1502 */
int ndf_WriteDelta(int32_t, int32_t, int *, const float *, int32_t);        /* 1510 */
int ndf_WriteAreafill(int32_t, int32_t, int *, const float *, int32_t);     /* 1600 */
int ndf_WriteLinearDimension(int32_t, int32_t, int *, const float *, int32_t);  /* 1300-1303 */
int ndf_WriteAngleDimension(int32_t, int32_t, int *, const float *, int32_t);   /* 1304 */
int ndf_WriteRadialDimension(int32_t, int32_t, int *, const float *, int32_t);  /* 1305, 1306 */
int ndf_WriteSpecialDimension(int32_t, int32_t, int *, const float *, int32_t); /* 1307-1326 */
int ndf_WriteEndLine(int32_t, int32_t, int *, const float *, int32_t);      /* 1540 */
int ndf_WriteEndArc(int32_t, int32_t, int *, const float *, int32_t);       /* 1550 */
/* Item types 1328-1330, 1511, 1520, 1521 and 1530: their members, no
** record. */
int ndf_WriteComposite(int32_t, int32_t, int *, const float *, int32_t);

/* The conic in `conic` (element data of item type 550) as a 21-point
** spline made in the model: *spline, and its element data in `words`
** (ZV_MAX_ELEMENT_WORDS words).  0, or 1 after 040410. */
int ndf_SampleSpline(const int32_t *conic, int32_t *spline, int32_t *words);

/* The text of a dimension (count bytes of a code set) encoded without its
** separators: *total its length, *first and *third the lengths of its
** first part and of the part after the second separator. */
void ndf_SplitDimensionText(const char *chars, long count, long code_set, std::string *out,
                            long *total, long *first, long *third);

/* One drawn end condition at (x, y) pointing along `direction` (radians):
** records, each followed by its attribute line (mask 1).  0, or 1 when a
** line could not be written. */
int ndf_WriteEndCondition(double x, double y, double direction, long code);

#endif

/*
** txlo_geom.h -- the output direction's plain geometry and the end of a
** chain: the point, line, multiline, circle, rectangle and dot handlers,
** the POLYLINE/VERTEX/ARC/SOLID record builders, the wide-line, wide-arc,
** wide-circle and break-line polylines, the default tables (line types,
** layers, text styles, viewport), the format-and-save of a chain and the
** split of a drawing database into one file per layer.
**
** Every routine that takes a status word sets it to 0 on entry and leaves
** 0 or a code as txlo.h lists them.
**
** Decisions taken here, once:
**  - A line with a width (widelines YES) in the break-line style 40
**    becomes the break-line polyline only; the LINE it was made from is
**    freed exactly once, whichever writer ran (and also when the writer
**    failed, so nothing is left unowned).
**  - Angles convert between radians and degrees with the exact pi.
**  - A wide arc whose end angle lies below its start angle (it crosses 0
**    degrees) has its sweep taken into (0, 360] degrees, so the bulge
**    draws the arc the ARC record means.
**  - The four line types whose listed pattern length differs from their
**    elements (ZVLT_CL2, ZVLT_SBK1, ZVLT_SBK2, ZVLT_MTCH) carry the sum of
**    the absolute element lengths in group 40, like every other row.
**  - $EXTMIN and $EXTMAX are the union of the extents of every model of
**    the chain that was noted with txlo_NoteChainExtents; when none was
**    noted, the extents of the model read last are used.
**  - txlo_FormatAndSave leaves the save hook's status in the status word.
**    In TOFILES mode every layer file whose save failed (or that could not
**    be written because it exists and overwrite is NO) is counted; the
**    split then reports the count (TXLO 53's sibling: a plain printed
**    line) and leaves TXLO_ST_REPORTED.
**  - A layer drawing is empty when no entity was copied into it; it is
**    then announced by TXLO 53 and not written.  The layer file name is
**    lower-cased after the directory part, which keeps its case.
**  - Membership in the independent-entities list is tested through the
**    list's link map, in constant time.
**  - Block copies into a layer drawing mark the block name before they
**    recurse, so a block that inserts itself (directly or not) is copied
**    once; nesting deeper than TXLO_MAX_BLOCK_DEPTH is refused with
**    TXLO_ST_REPORTED after a message.
**  - txlo_AppendPointVertex reports a failure at level fatal and returns
**    TXLO_ST_DATABASE (it returns a status word rather than nothing).
**  - Curves (ellipses, splines, offset splines, linear splines, conics):
**    element data that cannot make a curve -- span numbers outside
**    1 <= first <= last <= span count - 1 (spans join consecutive span
**    records), segment numbers outside 1 <= f, f - 1 <= l <= n - 1, a
**    conic with s3 = 0, a weight k = 0, a weight that is not positive on
**    the kept part or a cut outside 0 <= t1 <= t2 <= 1, values that are
**    not finite -- is status 10 (reported by the dispatcher, skipped).
**  - A conic's parameters t1 and t2 are not scaled: only its points,
**    tangents and shape values are lengths.
**  - The geometry library's failures (a degenerate ellipse refused by
**    gcr_EllipticalConic, a constructor of the offset writer) print its
**    message and hand its status on, which the dispatcher reports as not
**    translated (TXLO 28); a failed approximation prints its message and
**    TXLO 33 and leaves status 99.  The offset-spline writer reports every
**    such failure too.
**  - Every scratch geometry entity is deleted before the handler returns
**    (the offset curve through gdx_DeleteEntity, which takes its base
**    along); every result of gdx_LinearApprox is written, deleted, and
**    its array freed.
**  - txlo_ApproxPolylineOut closes the POLYLINE when the first and last
**    point agree within the point tolerance in x and y, by its flag
**    alone: the last point, the first again, is not written (the input
**    appends it to a closed POLYLINE).  Its vertices carry the attribute
**    width, as txlo_CreatePolyline gives them.
**  - A chain of more than TXLO_CHAIN_POINTS points goes out as open
**    POLYLINEs of at most that many, as the input files it.
**  - txlo_OutMultiline closes a POLYLINE only when the multiline's last
**    point is its first, the very same point (as the input files a closed
**    POLYLINE), and closes it by its flag alone, the last point left out;
**    ends that only lie within the point tolerance stay an open chain.
**  - txlo_OffsetCurveToPolylines appends every POLYLINE it makes to the
**    handler's record list (its count and last pointer are the list's).
**  - The offset spline over a spline takes the copy of the base's data
**    block that the block at word 4 names (its second word), as the model
**    store keeps it; no copy is status 10.
*/
#ifndef ZV_SRC_OUTPUT_TXLO_GEOM_H
#define ZV_SRC_OUTPUT_TXLO_GEOM_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "output/txlo.h"
#include "toolkit/mda/mda_types.h"

struct MDA_ENTLIST;
struct OTM_TREE;

/* ---- Element handlers (the dispatcher's signature) ---------------------- */
void txlo_OutPoint(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutLine(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutMultiline(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutCircle(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutRectangle(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutDot(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
/* Enters the six handlers above into the dispatch table (item types 100,
** 110, 120, 200, 210, 300, 1200, 1210). */
void txlo_RegisterGeomHandlers(void);

/* ---- Curve handlers ------------------------------------------------------ */
void txlo_OutEllipse(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutSpline(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutOffsetSpline(int32_t *space, int32_t *element, txlo_Records *records,
                          MSG_ID *status);
void txlo_OutLinearSpline(int32_t *space, int32_t *element, txlo_Records *records,
                          MSG_ID *status);
void txlo_OutConic(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
/* Enters the five curve handlers (item types 400, 500, 510, 540, 550). */
void txlo_RegisterCurveHandlers(void);
/* The offset spline `element` over a 2D ellipse or conic base as
** polylines appended to list; a base of another kind makes nothing
** (status 0).  Statuses as the handlers'. */
void txlo_OffsetCurveToPolylines(int32_t space, int32_t element, txlo_Records *list,
                                 MSG_ID *status);
/* A geometry polyline as POLYLINEs of the drawing database `model`
** (txlo_CreatePolyline with the attributes), each appended to records:
** one, or pieces of TXLO_CHAIN_POINTS; fewer than two points make none.
** 0 or the failing step's status (printed). */
MSG_ID txlo_ApproxPolylineOut(int32_t flags, MDA_PTR polyline, int model, txlo_Attributes attr,
                              txlo_Records *records);

/* ---- POLYLINE / VERTEX defaults and the polyline writers ---------------- */
/* The most vertices a POLYLINE of the output holds.  The input files a
** longer POLYLINE as multilines of this many points, each starting at the
** last point of the one before, and writes each back as a POLYLINE: so a
** longer chain goes out as those very pieces on the first trip already,
** and every trip writes and files the same. */
#define TXLO_CHAIN_POINTS 200
/* The number of points of the piece that starts at point `first` of a
** chain of n points (first < n); the next piece starts at its last point. */
int32_t txlo_ChainPiece(int32_t n, int32_t first);
void txlo_InitPolylineFields(txl_PolylineRec *rec);
void txlo_InitVertexFields(txl_VertexRec *rec);
/* Source record not freed here; on success one POLYLINE pointer is
** appended to list.  Status 0, 1 (wide writers) or 20 (break line), the
** failure printed at level fatal. */
void txlo_WideLinePolyline(const txl_LineRec *line, txlo_Records *list, double width,
                           MSG_ID *status);
void txlo_WideArcPolyline(const txl_ArcRec *arc, txlo_Records *list, double width,
                          MSG_ID *status);
void txlo_WideCirclePolyline(const txl_CircleRec *circle, txlo_Records *list, double width,
                             MSG_ID *status);
void txlo_BreakLinePolyline(const txl_LineRec *line, txlo_Records *list, MSG_ID *status);

/* ---- Record builders ------------------------------------------------------ */
/* The polyline attributes is the element's attribute record: line style (line
** type and layer), pen (colour and layer) and width. */
MSG_ID txlo_CreatePolyline(int32_t flags, MDA_PTR owner, int32_t pline_flags, int32_t n,
                           const double (*points)[3], int model, txlo_Attributes attr,
                           MDA_PTR *out);
MSG_ID txlo_CreateVertex(int32_t flags, MDA_PTR owner, const double *location, double bulge,
                         int32_t vertex_flags, const int32_t *mesh, int model,
                         txlo_Attributes attr, MDA_PTR *out);
void txlo_AppendVertex(const double point[3], double width, double bulge, int32_t vertex_flags,
                       double tangent, int32_t slot, txl_PolylineRec *pline, MSG_ID *status);
/* 0, or TXLO_ST_DATABASE after a fatal message. */
MSG_ID txlo_AppendPointVertex(double x, double y, int32_t *capacity, txl_PolylineRec *pline);
void txlo_AddArcRecord(const double centre[3], double radius, double start, double end,
                       MSG_ID *status);
void txlo_AddSolidRecord(const double corners[3][3], MSG_ID *status);

/* ---- Default tables ------------------------------------------------------- */
#define TXLO_LTYPE_COUNT 22
void txlo_BuildLtypeTable(MSG_ID *status);
void txlo_BuildLayerTable(MSG_ID *status);
void txlo_BuildLayerTableOneLayer(MSG_ID *status);
void txlo_BuildStyleTable(MSG_ID *status);
void txlo_BuildVportTable(MSG_ID *status);

/* ---- End of a chain --------------------------------------------------------- */
/* Forget the noted extents (start of a chain). */
void txlo_ResetChainExtents(void);
/* Adds the extents of the model just read (txlo_Context.ext_min/ext_max)
** to the chain's union. */
void txlo_NoteChainExtents(void);
/* Writes the chain's extents into the current drawing header. */
void txlo_SetHeaderExtents(MSG_ID *status);
/* TOLAYERS: tables, extents, save (through txlo_SaveDrawing). */
void txlo_FormatAndSave(MSG_ID *status);
/* TOFILES: one drawing per layer of the layer-name set. */
void txlo_SplitByLayer(const void *last_entry, MSG_ID *status);
/* Builds the layer file name of layer number from the output path. */
void txlo_LayerFileName(const char *path, int32_t number, const char *file_type,
                        char out[TXLO_PATH_MAX]);
/* Saves a per-layer model; returns (and leaves) the save's status. */
MSG_ID txlo_WriteLayerFile(int32_t number, int model, MSG_ID *status);
/* Number of layer files of the last split whose save failed. */
extern int32_t txlo_FailedLayerFiles;

/* ---- Per-layer extraction and copy ------------------------------------------ */
#define TXLO_MAX_BLOCK_DEPTH 64
extern MDA_ENTLIST *txlo_AllRecords;
extern MDA_ENTLIST *txlo_IndependentRecords;
extern char txlo_CurrentLayer[TXLO_LAYER_LEN + 1];
extern OTM_TREE *txlo_CopiedBlocks;
/* The source drawing database's model number (the chain's). */
extern int txlo_SourceModel;
/* Entities copied into the current layer drawing (top level). */
extern int32_t txlo_LayerCopies;

int txlo_SortRecord(MDA_PTR ptr);
MSG_ID txlo_DropOwnedRecords(MDA_PTR ptr, MSG_ID *status);
int txlo_CopyLayerEntity(MDA_PTR ptr);
void txlo_CopyToLayerModel(MDA_PTR source, DTF type, MDA_PTR *copy, MSG_ID *status);

#endif

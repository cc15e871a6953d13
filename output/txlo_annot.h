/*
** txlo_annot.h -- annotation elements of the output direction: arrows,
** multi-arrows, balloons, deltas and composite deltas, textlines, the
** drawn symbols (section arrow, rivet, triangle), and the builders that
** dimensions, symbols and these handlers share: terminators at the ends
** of lines and arcs, lines and arcs trimmed to suit them, the CIRCLE
** member, the delta outline, the fillers of DIMENSION records and the
** attachment of ATTRIB and ATTDEF records.
**
** Points handed to the builders are (x, y) in drafting units, already
** view-scaled; the builders convert x and y (and radii) to output units
** when they make a record.  Angles are degrees unless said otherwise.
** Every record a builder makes joins the made-records list (txlo.h) with
** the current-header set (layer, line type, colour); a builder that
** cannot make a record prints the failure at level fatal and leaves
** status 20.
**
** Decisions taken here, once:
**  - Terminator sizes come from the model environment: A is
**    txlo_Context.arrow_length, B arrow_size, S term_size (D = 2 S and the
**    arrow lengths 2.26 S and 2.3 S are its derived values).  Two points
**    are one point when they differ by no more than the model's point
**    tolerance.
**  - In linear-dimension mode (the linear-dimension flag 1 and layout
**    code 3 or 4) every end with an outside arrow keeps its own stub: with
**    outside arrows at both ends, two LINEs, each from a moved end point
**    to that end's unmoved position, and nothing between the unmoved
**    points.
**  - Radii of the CIRCLE member and of the trimmed arc and delta arcs are
**    converted to output units like their centres.
**  - The DIMENSION fillers read the geometry words of each kind as the
**    model store keeps them (docs/model-store.md): linear P1 k+4, P2 k+6;
**    angular P1 k+5, P2 k+7, leg angles k+9, k+10; radial centre k+5,
**    radius k+7, leader angle k+9; ordinate value w k+5, point k+6.
**    Values that are not finite, or a part that does not lie inside the
**    element, leave the points at 0 (a filler has no status).  A linear
**    dimension that collected no first (second) annotation point uses P1
**    (P2) for it; an ordinate dimension without one uses its point.
**  - An aligned dimension whose measured points share x has the rotation
**    90 degrees (0 when the two points coincide).
**  - The section arrow's words are read as the model store keeps them:
**    length k+2, direction k+4, start point k+6 and k+7.
**  - A triangle whose fill word is neither 0 nor 1 is not translated: it
**    is reported as an unsupported kind (TXLO 30, with its pointer and
**    item type) and makes no record.
**  - A composite delta dispatches its subordinate elements through the
**    dispatcher inside the composite guard (txlo_EnterComposite): an
**    element that is already being translated further up, or that would
**    nest deeper than TXLO_MAX_BLOCK_DEPTH levels, is skipped with
**    TXLO 46 naming it.  The subordinate list's count and offset are
**    checked against the element (status 10 when they do not fit).
**  - Counts, offsets and coordinates read from an element are checked:
**    a multi-arrow count that does not fit the element, a text part past
**    its end or a value that is not finite is status 10 (the dispatcher
**    reports it and goes on with the next element).
**  - An ATTDEF's default value is looked up in a set of the values kept
**    beside each attribute block (read again from the block when its
**    ATTDEF count differs from the set's), so a symbol placed many times
**    costs no search through its growing ATTDEF list.
**  - Exact pi everywhere angles are converted, also for the delta's 20
**    and 160 degrees.
*/
#ifndef ZV_OUTPUT_TXLO_ANNOT_H
#define ZV_OUTPUT_TXLO_ANNOT_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "output/txlo.h"

/* ---- Element handlers (the dispatcher's signature) ---------------------- */
void txlo_OutTextline(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutBalloon(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutDelta(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutCompositeDelta(int32_t *space, int32_t *element, txlo_Records *records,
                            MSG_ID *status);
void txlo_OutArrow(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutMultiArrow(int32_t *space, int32_t *element, txlo_Records *records,
                        MSG_ID *status);
void txlo_OutSectionArrow(int32_t *space, int32_t *element, txlo_Records *records,
                          MSG_ID *status);
void txlo_OutRivet(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutTriangle(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
/* Enters the handlers above into the dispatch table (1220, 1230, 1240,
** 1500, 1501, 1502, 1510, 1511, 1520, 1521, 1530). */
void txlo_RegisterAnnotationHandlers(void);

/* ---- Shared state of dimensions, symbols and dittos ------------------------ */
/* The INSERT that receives ATTRIB records and the BLOCK that receives
** ATTDEF records; null outside a symbol or ditto. */
extern MDA_PTR txlo_CurrentInsert;
extern MDA_PTR txlo_AttributeBlock;
/* The dimension in hand: linear-dimension flag (1 for 1300-1303) and its
** layout code. */
extern int32_t txlo_LinearDimension;
extern int32_t txlo_DimensionLayout;

/* Nesting guard of composite elements: 0 and entered, or TXLO_ST_DROPPED
** after TXLO 46 (the element is skipped).  Every entry is left once. */
MSG_ID txlo_EnterComposite(int32_t element, int32_t itype);
void txlo_LeaveComposite(void);

/* ---- Terminators and trimmed lines and arcs ------------------------------- */
/* The terminators of both ends of the segment p0-p1 by their codes; none
** for a degenerate segment. */
void txlo_SegmentTerminators(const double p0[2], const double p1[2], int32_t code0,
                             int32_t code1, MSG_ID *status);
/* One open arrow at p: two LINEs of 2.26 S at +-11.73 degrees about the
** direction from p to q. */
void txlo_AddArrowhead(const double p[2], const double q[2], MSG_ID *status);
void txlo_ArcEndTerminators(const double centre[2], double radius, double start, double end,
                            const double p0[2], const double p1[2], int32_t code0,
                            int32_t code1, MSG_ID *status);
void txlo_AddTrimmedLine(const double p0[2], const double p1[2], int32_t code0, int32_t code1,
                         MSG_ID *status);
void txlo_AddTrimmedArc(const double centre[2], double radius, double start, double end,
                        const double p0[2], const double p1[2], int32_t code0, int32_t code1,
                        MSG_ID *status);
void txlo_AddMemberCircle(const double centre[2], double radius, MSG_ID *status);
/* The delta symbol of size `size` about point. */
void txlo_AddDeltaOutline(const double point[2], double size, MSG_ID *status);
/* The view scale on single-precision values. */
void txlo_ApplyViewScaleF(int32_t n, float *values);

/* ---- DIMENSION fillers ------------------------------------------------------ */
/* data: the dimension element's words (0-based, ZV_MAX_ELEMENT_WORDS). */
void txlo_FillOrdinateDim(int32_t space, int32_t element, const int32_t *data,
                          txl_DimensionRec *rec);
void txlo_FillDiameterDim(int32_t space, int32_t element, const int32_t *data,
                          txl_DimensionRec *rec);
void txlo_FillRadiusDim(int32_t space, int32_t element, const int32_t *data,
                        txl_DimensionRec *rec);
void txlo_FillAngularDim(int32_t space, int32_t element, const int32_t *data,
                         txl_DimensionRec *rec);
void txlo_FillLinearDim(int32_t space, int32_t element, const int32_t *data,
                        txl_DimensionRec *rec);

/* ---- Attachments ------------------------------------------------------------ */
/* An ATTRIB to the current insert (its attributes-follow flag becomes 1),
** an ATTDEF to the attribute block unless one of its ATTDEFs has the same
** default value.  *attached 1 when kept.  An INSERT's ATTRIB list grows in
** steps of 50, a block's ATTDEF list doubles when full (txlo_PointerSlots:
** a block may get one for each of many instances).  Status 0 or 20
** (printed).  A block given an ATTDEF stays locked, in memory, until
** txlo_ReleaseAttdefBlocks: the translation of each model ends with it. */
void txlo_AttachAttrib(MDA_PTR attrib, int32_t *attached, MSG_ID *status);
void txlo_AttachAttdef(txl_AttdefRec *attdef, MDA_PTR ptr, int32_t *attached, MSG_ID *status);
/* Stores the blocks given ATTDEFs and lets them go.  Status 0 or 20
** (printed). */
void txlo_ReleaseAttdefBlocks(MSG_ID *status);
/* Entries a record's pointer array holds for count pointers: 50, then
** doubled. */
int64_t txlo_PointerSlots(int64_t count);

#endif

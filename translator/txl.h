/*
** txl.h -- the translator's message sets and the record utilities that
** the output and input directions share: record-buffer initialisers, the
** block lookup by name, the unit-factor table, small text operations,
** plane angles and polar points, rational cubic and Bezier spans, and the
** chord approximation of runs of offset spans.
**
** The option record and the option checks are in translator/txl_options.h.
**
** Decisions taken here, once:
**  - Pi is exact (std::numbers::pi) in every angle: degrees and radians
**    convert by 180 / pi and pi / 180 in full precision.
**  - The three sets hold every message number the translator has; a text
**    that no part of the translator issues reads "<set>-<name>: reserved".
**    TXLC 132..139 are named MSGID209..MSGID216, following the numbering
**    of their neighbours.  TXLC 105 is the one-line trademark notice.
**  - txl_FindBlockByName answers "not found" one way for every caller:
**    status 0 and a null pointer.  Status -1 is a failing walk, lock or
**    unlock (that failure stays issued by the entity database).
**  - The record initialisers work on the record layouts of drawingdb/ddb.h
**    (the superset layouts): they clear the common entity header
**    (txl_InitEntityHeader) and zero every field after the entity prefix.
**    A memory block already hung on the record (a block's entity list, the
**    vertices, the attribute list) stays hung; only its count is zeroed,
**    so nothing is orphaned.  The handle, the start line and the extended
**    data of the prefix belong to the database and the readers; they are
**    left alone.
**  - Guards (status TXL_DEGENERATE, a status and not a message): a zero
**    weight in txl_EvalRationalCubic, a zero b or a zero weight k in
**    txl_HermiteToBezier.  The outputs are not written then.
**  - The ratio a / b of txl_HermiteToBezier has no meaning beyond the
**    weight it gives the two inner control points: k = (a / b) / 3 + 1.
**  - txl_BezierSegmentCount answers TXL_MAX_SEGMENTS for a non-positive or
**    non-finite tolerance, a zero weight, or a count beyond that bound.
**  - txl_ApproxSpans with a non-positive or non-finite tolerance returns
**    result 1 (the tolerance cannot be met) and stores nothing.
**  - The unit-factor table holds the true ratio of every pair of unit
**    codes 1..13; rows and columns 0 and 14 (no unit) hold 1.0.  Unit
**    indices outside 0..14 leave txl_ScaleToUnits' values unchanged.
*/
#ifndef ZV_TRANSLATOR_TXL_H
#define ZV_TRANSLATOR_TXL_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msg.h"

struct MDA_ENTLIST;

/* ---- Message sets --------------------------------------------------- */
#define TXLC_ID(n) MSGSET_ID(MSGSET_TXLC, n)
#define TXLI_ID(n) MSGSET_ID(MSGSET_TXLI, n)
#define TXLO_ID(n) MSGSET_ID(MSGSET_TXLO, n)
#define TXLC_COUNT 145
#define TXLI_COUNT 73
#define TXLO_COUNT 57

/* A status handed up by a callee has lost the arguments its maker issued
** it with.  txl_CloseStatus ends a step with a status other than 0 and 1:
** a status whose text takes no arguments is issued again at level fatal
** (printed at once with print_now), since its maker may have returned it
** without issuing it; one whose text takes arguments was issued by its
** maker with them and is not issued again.  The status becomes 1.
** txl_StatusName names a status in a message of the caller's own: the
** message's full name, or "status 0x..." for a bare status code. */
void txl_CloseStatus(MSG_ID *status, int print_now);
const char *txl_StatusName(MSG_ID status, char buffer[80]);

/* TXLC messages of the configuration, options and layer maps. */
#define TXLC_READ_ERROR          TXLC_ID(3)    /* (file kind) */
#define TXLC_OPEN_ERROR          TXLC_ID(4)    /* (file) */
#define TXLC_ALL_WHITE           TXLC_ID(21)
#define TXLC_BAD_LINETYPE_MAP    TXLC_ID(38)
#define TXLC_BAD_COLOR_MAP       TXLC_ID(40)
#define TXLC_PARSING_CONFIG      TXLC_ID(74)   /* (file) */
#define TXLC_BAD_BLOCKNAME       TXLC_ID(79)
#define TXLC_BAD_COLORWHITE      TXLC_ID(80)
#define TXLC_BAD_LAYER           TXLC_ID(81)
#define TXLC_LONG_LAYERNAME      TXLC_ID(83)
#define TXLC_BAD_FILL            TXLC_ID(84)
#define TXLC_BAD_LINAPP          TXLC_ID(82)  /* MSGID157 */
#define TXLC_BAD_NOSHOW          TXLC_ID(85)
#define TXLC_BAD_POINTS          TXLC_ID(86)
#define TXLC_LONG_TEXTSTYLE      TXLC_ID(87)
#define TXLC_BAD_TEXTFONT        TXLC_ID(88)
#define TXLC_BAD_BYLAYER         TXLC_ID(89)
#define TXLC_BAD_DIMEXPLODE      TXLC_ID(90)
#define TXLC_BAD_POLYLINE        TXLC_ID(91)
#define TXLC_BAD_POLYLINEWID     TXLC_ID(92)
#define TXLC_EMPTY_LINETYPE_MAP  TXLC_ID(98)
#define TXLC_EMPTY_COLOR_MAP     TXLC_ID(99)
#define TXLC_NOTICE              TXLC_ID(105)
#define TXLC_TOO_MANY_MAPPINGS   TXLC_ID(123)  /* (limit) */
#define TXLC_BAD_RNDTEXT         TXLC_ID(124)
#define TXLC_BAD_ZVATTR          TXLC_ID(125)
#define TXLC_BAD_CREATEDIM       TXLC_ID(126)
#define TXLC_BAD_LAYERTARGET     TXLC_ID(131)
#define TXLC_BAD_FILE_VERSION    TXLC_ID(141)
#define TXLC_BAD_GEOTOL          TXLC_ID(142)
#define TXLC_BAD_VIEW_SCALE      TXLC_ID(143)
#define TXLC_BAD_UNUSED_BLKS     TXLC_ID(144)
#define TXLC_BAD_TEXTSCALE       TXLC_ID(145)  /* a negative text factor */

extern const MSG_SET txl_TXLCSet;
extern const MSG_SET txl_TXLISet;
extern const MSG_SET txl_TXLOSet;

/* Enters TXLC, TXLI and TXLO into the set table (replacing what their
** slots held), sets the printer layout {left, 0, 0, 80} and lifts the five
** level limits.  The status is always left at 0. */
void txl_RegisterMessageSets(MSG_ID *status);

/* A status, not a message: degenerate geometry refused by a guard. */
#define TXL_DEGENERATE MSGSET_ID(MSGSET_TXLC, 0xFFFF)

/* ---- Record-buffer initialisers ---------------------------------------- */
void txl_InitLineRec(txl_LineRec *rec);
void txl_InitPointRec(txl_PointRec *rec);
void txl_InitCircleRec(txl_CircleRec *rec);
void txl_InitArcRec(txl_ArcRec *rec);
void txl_InitSolidRec(txl_SolidRec *rec);
void txl_InitInsertRec(txl_InsertRec *rec);
void txl_InitPolylineRec(txl_PolylineRec *rec);
void txl_InitVertexRec(txl_VertexRec *rec);
void txl_InitBlockRec(txl_BlockRec *rec);
/* Also hangs a 257-byte text block on the record (an empty text); a block
** already there is kept and emptied.  0 or the allocation's failure. */
MSG_ID txl_InitDimensionRec(txl_DimensionRec *rec);
#define TXL_DIM_TEXT_BYTES 257

/* The BLOCK record of the name (exact, case-sensitive) among the entities
** of type `type` of the list; the list's walk of that type is rewound
** first.  Found: *out its pointer, status 0.  Not found: *out null,
** status 0.  A failing walk, lock or unlock: *out null, status -1. */
void txl_FindBlockByName(MDA_ENTLIST *list, int type, const char *name,
                         MDA_PTR *out, MSG_ID *status);

/* ---- Text helpers ------------------------------------------------------- */
void txl_UpperCase(char *text);                    /* a-z only, in place */
void txl_ReplaceChar(char *text, char from, char to);  /* first one only */
void txl_FillPairs(int32_t n, int32_t a, int32_t b, int32_t *pairs);
/* "%<width>d" placed by txl_JustifyField with the same width, mode and
** trim into out (width characters, no terminator).  A width outside
** 0..TXL_JUSTIFY_MAX is refused with TXU_BAD_WIDTH (out untouched).  The
** status is also stored through status. */
MSG_ID txl_FormatIntField(int32_t value, int32_t width, int32_t mode,
                          int32_t trim, char *out, MSG_ID *status);

/* ---- Colours and what a drawing changes ---------------------------------
** The colour tables of both directions (txl_colours.cpp): a DXF colour
** that a Kavro colour is written as comes back as that Kavro colour, or
** as one of them where several are written alike (the lowest but for
** seven DXF colours, txl_colours.cpp names them). */
#define TXL_KAVRO_COLOURS 121
#define TXL_DXF_COLOURS   256
extern const int32_t txl_DxfColourOf[TXL_KAVRO_COLOURS];
extern const int32_t txl_KavroColourOf[TXL_DXF_COLOURS];
/* Kavro colour -> DXF colour, 7 outside 0..120; DXF colour -> Kavro
** colour, 0 outside 1..255. */
int32_t txl_DxfColour(int32_t kavro);
int32_t txl_KavroColour(int32_t dxf);

/* What a drawing loses or changes, counted by kind (the text completes
** "<count> ...") and reported once per kind with its count: each kind
** with message id (arguments count, text) at level warning, in the order
** of the texts; the counts are then forgotten. */
void txl_CountChange(const char *what);
/* The same with the text formatted (printf) from format and the values;
** at most 255 characters of it are kept. */
void txl_CountChangeOf(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* A colour that changes on its way, counted under the kind text and
** reported in one warning per kind that lists every such colour with its
** count, the colour it is written as (via) and the one it comes back as. */
void txl_CountColourChange(const char *what, int32_t colour, int32_t via, int32_t back);
void txl_ReportChanges(MSG_ID id, int32_t flags);
void txl_ForgetChanges(void);

/* ---- Units -------------------------------------------------------------- */
#define TXL_UNIT_NONE        0
#define TXL_UNIT_MICROINCH   1
#define TXL_UNIT_TENTHMIL    2   /* ten-thousandth of an inch */
#define TXL_UNIT_MIL         3
#define TXL_UNIT_INCH        4
#define TXL_UNIT_FOOT        5
#define TXL_UNIT_YARD        6
#define TXL_UNIT_MILE        7
#define TXL_UNIT_HUNDREDTHMICRON 8   /* hundred-thousandth of a millimetre */
#define TXL_UNIT_MICRON      9
#define TXL_UNIT_MM          10
#define TXL_UNIT_CM          11
#define TXL_UNIT_METRE       12
#define TXL_UNIT_KM          13
#define TXL_UNIT_COUNT       15

/* Entry [s][t] converts a length in unit s to unit t. */
extern double txl_UnitTable[TXL_UNIT_COUNT][TXL_UNIT_COUNT];
extern int32_t txl_SourceUnit;   /* row used by txl_ScaleToUnits */
extern int32_t txl_TargetUnit;   /* column used by txl_ScaleToUnits */

/* Fills the table; the status is set to 0. */
void txlo_InitUnitTable(MSG_ID *status);
/* Multiplies n values by the entry [txl_SourceUnit][txl_TargetUnit]. */
void txl_ScaleToUnits(int32_t n, double *values);
/* 1 when |a[i] - b[i]| > tol for some i, else 0. */
int txl_DiffersBeyondTol(double tol, int32_t n, const double *a, const double *b);

/* ---- Angles -------------------------------------------------------------- */
/* out = origin + distance (cos a, sin a), a = fmod(angle, 360) degrees;
** returns out. */
double *txl_PolarPoint(const double origin[2], double angle, double distance,
                       double out[2]);
/* Direction of p0 to p1 in degrees [0, 360) and radians. */
void txl_LineAngle(const double p0[2], const double p1[2], double *degrees,
                   double *radians, double tol);

/* ---- Rational cubics and Bezier spans --------------------------------------
** A control point is homogeneous (x, y, w); a power-basis cubic is four
** rows (x, y, w) for t^3, t^2, t and 1. */
typedef double txl_Hpoint[3];

/* (x / w, y / w) at t.  0, or TXL_DEGENERATE when w is 0 there. */
MSG_ID txl_EvalRationalCubic(double t, const double coef[12], double out[2]);
void txl_BezierToPowerBasis(const txl_Hpoint ctrl[4], double coef[12]);
/* de Casteljau at t; first and second may not alias src. */
void txl_SplitBezier(const txl_Hpoint src[4], double t, txl_Hpoint first[4],
                     txl_Hpoint second[4]);

/* End data of a Hermite span, as the output direction lays it out. */
typedef struct txl_HermiteEnds {
  double start[2];
  double start_tangent[2];
  double spare1;             /* not read */
  double a, b;               /* k = (a / b) / 3 + 1 */
  double spare2;             /* not read */
  double end_tangent[2];
  double end[2];
} txl_HermiteEnds;
/* P0 = (S, 1), P1 = (k S + Ts / 3, k), P2 = (k E - Te / 3, k), P3 = (E, 1).
** 0, or TXL_DEGENERATE for b = 0 or k = 0. */
MSG_ID txl_HermiteToBezier(const txl_HermiteEnds *ends, txl_Hpoint ctrl[4]);

#define TXL_MAX_SEGMENTS 65536
/* Chords that keep the span within tol: 1 .. TXL_MAX_SEGMENTS. */
int32_t txl_BezierSegmentCount(const txl_Hpoint ctrl[4], double tol);

/* ---- Offset spans and their chords ----------------------------------------
** Span i runs from node i to node i + 1 (Hermite, tangents of span i
** scaled by node i's length). */
typedef struct txl_SpanNode {
  double x, y;
  double tx, ty;
  double length;
} txl_SpanNode;

/* The point at t of span i, moved by offset along the unit normal
** (-T.y, T.x) of the blended tangent T. */
void txl_EvalOffsetSpan(const txl_SpanNode *nodes, int32_t span, double t,
                        double offset, double out[2]);
void txl_MidPoint(const double a[2], const double b[2], double out[2]);
double txl_DistSquared(const double a[2], const double b[2]);

/* Chords of spans first..last (start and end parameters, when given, cut
** the first and the last span) within tol, offset by offset, into points
** (at most max of them); *count points stored.  *result 0 within tol, -1
** within a coarser tolerance (the buffer was too small for tol), 1 not
** possible. */
void txl_ApproxSpans(double tol, double offset, int32_t first, int32_t last,
                     const double *t_start, const double *t_end,
                     const txl_SpanNode *nodes, double (*points)[2],
                     int32_t max, int32_t *count, int32_t *result);

#endif

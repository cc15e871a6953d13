/*
** txlo_blocks.h -- the output direction's blocks and inserts: detail
** blocks and dittos, symbols with their user attributes, dimensions with
** their annotation lines and arcs, and area fills.  Each makes a BLOCK of
** the records of its parts and an INSERT (or a DIMENSION) that places it;
** while a block is built it is the current block, and the dispatcher moves
** into it every record a nested element makes.
**
** Element data is read as the model store keeps it (docs/model-store.md):
** a ditto's placement is its word-2 block and its detail word 4; a user
** attribute's number is the second word of its word-4 block and its text
** the word-5 text block; a symbol's placement is word 2, its table and
** number word 4, its variable texts word 5.
**
** Decisions taken here, once:
**  - Number fields of block names and tags ("SYMTB007-012", "*ANSI31_001",
**    "ZUA_000123") keep their width while the number fits and widen to
**    the whole number when it does not (txlo_NumberField), so two numbers
**    never share a name.
**  - Detail block names are unique in a drawing: a detail whose name is
**    already a block of the drawing (an equal detail name in an earlier
**    model of the chain) gets the model counter and "_" in front, and when
**    that is taken too (details of one model that share a name) the next
**    free number of that name ("001_NAME", "002_NAME", ...); every
**    detail of a model is named before the first is written, and a ditto
**    places the block its own model's detail is written under, also from
**    inside a detail written before that one.
**  - Blocks are found by name through an index kept beside the drawing's
**    block list (constant time per lookup); it is emptied when a chain
**    starts (txlo_ForgetBlocks).
**  - A block's member array starts with 50 entries and doubles when it is
**    full (60 members: 100 entries), so a block of many members (a fill
**    of 200 000 hatch lines) is built in linear time.  The array is not
**    written to any file; only its members and their count are.
**  - Symbols and dimensions nest through the dispatcher.  An element that
**    is already being translated further up (a symbol or dimension that
**    contains itself in a hand-edited store), or that would nest deeper
**    than TXLO_MAX_NESTING levels, is skipped with TXLO 46 naming it.
**    So is an instance of a symbol met among the members of that same
**    symbol's block, and a ditto that would close a loop of detail blocks
**    (a ditto of the detail it lies in, or of a detail that places that
**    one, directly or not): the blocks would insert each other.
**  - A symbol with variable text makes a table of its own: it keeps the
**    enclosing symbol's table and next index and gives them back when it
**    is done.  A symbol without variable text leaves the current table.
**  - Cut with TXLO 45 naming the element: attribute texts after 255
**    characters, variable texts after 1024 bytes, attribute lists after
**    ZV_MAX_ATTRIBUTES entries; counts that reach past the element's words
**    are status 10 (reported by the dispatcher, the element skipped).
**  - The captured dimension text is cleared when each dimension starts and
**    ends, so no kind passes its text on to the next dimension.  The
**    capture is on while a dimension's lists are translated.
**  - A dashed hatch line whose dash + gap is not positive is drawn solid.
**  - The area-fill call's two further outs (total lines and batches) are
**    not used.
**  - Members of kinds without output inside a symbol, detail or dimension
**    are reported as unsupported and left out; the block is still written.
**  - Angles convert with the exact pi.
*/
#ifndef ZV_OUTPUT_TXLO_BLOCKS_H
#define ZV_OUTPUT_TXLO_BLOCKS_H

#include <cstdint>

#include "output/txlo.h"
#include "output/txlo_annot.h"
#include "output/txlo_geom.h"

#define TXLO_MAX_NESTING      TXLO_MAX_BLOCK_DEPTH   /* 64 */
#define TXLO_ATTR_TEXT_MAX    255
#define TXLO_BLOCK_SLOTS      50    /* first size of a block's pointer arrays */

/* ---- State ------------------------------------------------------------- */
/* The current insert, attribute block, dimension flags and the composite
** guard are declared with the annotation builders (output/txlo_annot.h)
** and defined here. */
/* Running number of the "*D" blocks of the run (never reset). */
extern int32_t txlo_DimensionBlocks;

/* ---- Element handlers (the dispatcher's signature) ---------------------- */
void txlo_OutDitto(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutSymbol(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutUserAttribute(int32_t *space, int32_t *element, txlo_Records *records,
                           MSG_ID *status);
void txlo_OutDimension(int32_t *space, int32_t *element, txlo_Records *records,
                       MSG_ID *status);
void txlo_OutAnnotationLine(int32_t *space, int32_t *element, txlo_Records *records,
                            MSG_ID *status);
void txlo_OutAnnotationArc(int32_t *space, int32_t *element, txlo_Records *records,
                           MSG_ID *status);
void txlo_OutAreaFill(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
/* Enters the handlers above into the dispatch table. */
void txlo_RegisterBlockHandlers(void);

/* ---- Blocks ---------------------------------------------------------------- */
/* Empties the block-name index (a new drawing database). */
void txlo_ForgetBlocks(void);
/* The BLOCK of the name in the current drawing, or null. */
MDA_PTR txlo_FindBlock(const char *name);
/* A name no block of the drawing has or is kept for yet: name itself
** when it is free, else the model counter and "_" in front, else the
** first free number of that name's own ("001_", "002_", ...) in front;
** cut to 31 characters. */
void txlo_FreeBlockName(char name[TXLO_LAYER_LEN]);
/* The name is taken for a block made later: txlo_FreeBlockName gives it
** to no other (until the drawing's blocks are forgotten). */
void txlo_ReserveBlockName(const char *name);
/* A BLOCK record named name with flags, header from line style and pen,
** base point 0, both pointer arrays of `slots` entries (no ATTDEF array
** when attdef_slots is 0); given its pointer, added to the block list and
** the index.  0 or 20 (printed). */
MSG_ID txlo_NewBlock(const char *name, int32_t flags, int32_t line_style, int32_t pen,
                     int32_t attdef_slots, MDA_PTR *out);
/* A new INSERT of block `name` at the origin with scale 1 and the header
** of the current-header set (record not yet given a pointer).  0 or 20. */
MSG_ID txlo_NewInsert(const char *name, txl_InsertRec **out);
/* The decimal form of value, '0'-filled on the left to width characters;
** a longer form is kept whole.  out holds at least 16 bytes. */
void txlo_NumberField(int32_t value, int32_t width, char *out);

#endif

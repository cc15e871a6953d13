/*
** dwg_readers.cpp -- the DWG reading-callback table as data: the reader
** of each entry the open calls, by entry number.  Entry 0 and the empty
** entries 5 and 29 hold nothing.
*/
#include "drawingfile/read/dwg_read_int.h"

// Builds a constant table that lets a reader be picked by number instead of by name. The readers
// sit behind one common pointer type, so the table itself carries no record of their parameters or
// results. E does that conversion with reinterpret_cast, which compiles for a function of any
// signature; a pointer taken from the table must be cast back to the function's own type before it
// is called.
#define E(f) reinterpret_cast<dwg_AnyFunc>(f)

// Position alone ties a reader to its number, and the numbers at the right are only comments: a
// line added or dropped in the middle shifts every later entry without a compile error. Surplus
// entries fail to compile, while missing ones at the end become null.
const dwg_AnyFunc dwg_DwgReaders[DWG_CALLBACKS] = {
    nullptr,                        /*  0 */
    E(dwg_ReadNextObjectKind),      /*  1 peek at the next object's kind */
    E(dwg_ReadDictionary),          /*  2 */
    E(dwg_ReadOtherObject),         /*  3 */
    E(dwg_ReadBlock),               /*  4 */
    nullptr,                        /*  5 */
    E(dwg_ReadClass),               /*  6 */
    E(dwg_ReadDimstyle),            /*  7 */
    E(dwg_ReadNextEntity),          /*  8 */
    E(dwg_ReadGroup),               /*  9 */
    E(dwg_ReadFileHead),            /* 10 */
    E(dwg_ReadLayer),               /* 11 */
    E(dwg_ReadLtype),               /* 12 */
    E(dwg_ReadMlineStyle),          /* 13 */
    E(dwg_ReadAppid),               /* 14 */
    E(dwg_ReadStyle),               /* 15 */
    E(dwg_ReadUcs),                 /* 16 */
    E(dwg_ReadView),                /* 17 */
    E(dwg_ReadVport),               /* 18 */
    E(dwg_ReadVportEntity),         /* 19 */
    E(dwg_BeginBlockEntities),      /* 20 */
    E(dwg_BeginBlocks),             /* 21 */
    E(dwg_BeginClasses),            /* 22 */
    E(dwg_StartDimstyleTable),      /* 23 */
    E(dwg_BeginEntities),           /* 24 */
    E(dwg_StartLayerTable),         /* 25 */
    E(dwg_StartLtypeTable),         /* 26 */
    E(dwg_SeekNotedOffset),         /* 27 */
    E(dwg_StartObjects),            /* 28 */
    nullptr,                        /* 29 */
    E(dwg_StartAppidTable),         /* 30 */
    E(dwg_StartStyleTable),         /* 31 */
    E(dwg_StartUcsTable),           /* 32 */
    E(dwg_StartViewTable),          /* 33 */
    E(dwg_BeginVportEntities),      /* 34 */
    E(dwg_StartVportTable),         /* 35 */
};

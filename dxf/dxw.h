/*
** dxw.h -- the DXF writer: saves a drawing database as an ASCII DXF file
** of version 12 or 13 (CR LF line ends, the writer's own number layouts).
**
** The drawing database's save hook is txl_SaveDrawingFile; the output
** direction installs it with txl_SetDrawingFileOps and calls it through
** the model.  dxf_WriteFile owns one save from start to end.
**
** Decisions taken here, once:
**  - The save writes into a temporary file in the target's directory and
**    renames it over the target only when every section, the final flush
**    and the close succeeded.  A failed save removes the temporary file,
**    never touches an existing target, and returns the failure (the id of
**    the message that reported it, or DXW_LINE_FAILED) -- not the message
**    system's last status, which a printed failure leaves at 0.  A save
**    that completes returns 0, also when it reported records it left out
**    (DXW 10, 11, 12, 16, 20): those are written as warnings of content,
**    the file is still complete.
**  - The temporary is "<path>.zvtmp.<pid>.<host>.XXXXXX" (toolkit/tk/tk.h),
**    recorded in the run's list of temporaries, so that a file-I/O
**    failure that ends the process removes it, and a later run removes
**    it when this process was killed.
**  - Only a regular file is replaced: a directory, FIFO, device, socket or
**    symbolic link at the path is refused with DXW 26 before anything is
**    written, and checked again just before the rename.
**  - Without flag 4 the existing-file test (txl_FileExists, never an open)
**    is made before the write, and again when the file is complete: the
**    temporary then takes the name only if it is still free (a rename that
**    never replaces, or a hard link), so two saves to one new name give
**    one file and one DDH_FILE_EXISTS.
**  - Every model number 1 to 16 with a model in use is accepted.
**  - The open, every write of the buffer and the close are checked: a
**    failed open is DXW 5, a short or failed write DXW 7, a failed close
**    DXW 6; each fails the save.
**  - A real that is not a finite number is reported (DXW 22) and written
**    as 0.0; a magnitude below 1E-307 (underflow) is reported once
**    (DXW 19) and written as 0.0; a value whose rounding carries to the
**    next power of ten is written with the carried exponent ("1.0", never
**    "01.0").
**  - A CR or LF inside a text value is written as a blank, so a value
**    never breaks the code/value line structure (texts end at their NUL).
**    Other control bytes stay: the text mapping writes some on purpose.
**    A text longer than the 64000-byte buffer is written in pieces, each
**    through a full buffer; the line stays whole in the file.
**  - The record-handle and key-handle maps are hash maps; each record and
**    each text-style key keeps one handle for the whole save.
**  - A table entry's handle is remembered under the entry's pointer, so a
**    reference to the entry (an LTYPE element's text style, group 340)
**    gets the entry's own handle.  STYLE entries take theirs by the
**    style's key, and a pointer reference to a STYLE entry (the LTYPE
**    element's 340) reads the entry's key and takes the same handle, so
**    the key map and the record map always agree.
**  - Objects with reactors also write their owner (group 330 outside the
**    reactor brackets, the first reactor): version-13 readers take the
**    owner from there and would otherwise re-own the objects.
**  - The space BLOCK records made for version 13 keep the extrusion
**    (0, 0, 1): a zero extrusion vector is not a direction.
**  - $HANDSEED is above every handle in the file.  The HEADER section
**    writes the counted seed (the number of handle-carrying lines the
**    file will hold, plus one) and remembers where its value line lies;
**    after the last section the seed is raised to the next free handle
**    (and above every kept handle text) when that is higher, and the
**    value line is rewritten in place in the temporary file.  A counted
**    seed of six or more hexadecimal digits is written right-justified
**    in eight columns; a raised value with more digits than the line
**    holds widens it (the rest of the file moves back), so $HANDSEED is
**    above every handle whatever the count.
**  - The DWG branch of the hook reports DDH_NOT_AVAILABLE ("DWG output")
**    and returns it.
**  - The version-13-only entity types (ELLIPSE to REGION) are written in
**    version-13 files, each with its subclass marker whatever the version
**    (dxw_ent13*.cpp).  A version-12 file reports each of them as DXW 20
**    and leaves it out, inside a block too -- the ELLIPSE as well: leaving
**    it out without a word would lose it unseen.
**  - Arrays are read only through their counts: a count that is negative,
**    or positive while its array is missing, is reported (DXW 24) and
**    written as 0 with no items; the counts written are the ones the
**    loops use.  An MLINE vertex without its element array writes each
**    element empty (74 0, 75 0), so that every vertex keeps the element
**    count of group 73.  A SPLINE is written with weights when any of its
**    control points' weights differs from 1.0 (one that is not a number
**    does); its flags are written as stored.
**  - Fixed-size fields (names, the entity header's layer and line type,
**    handle texts, MTEXT's 256-byte chunks) are written up to their NUL
**    and never past their size.
**  - With kept handles every handle reference (330, 340, 350, 360, 1005)
**    names the handle text the referenced record keeps, which its own
**    group 5 shows; a DIMSTYLE names its text style through the STYLE
**    entry of its key; a record without a handle text is numbered as in
**    a save without kept handles.  A LEADER's or MLINE's reference to a
**    record without a handle text writes no 340, and one that cannot be
**    locked ends the save (DXW 13).
**  - Without kept handles a 340 never names a handle the file does not
**    hold: a LEADER whose reference names no record of the drawing being
**    saved is written without it (DXW 25); an MLINE whose reference is not
**    a multiline style of the drawing names the style its group 2 names
**    (compared without case), else "STANDARD", and without either is
**    written without 340 (DXW 25).
**  - With kept handles, SEQEND and ENDBLK lines carry no handle: the
**    owner's handle text again would give two records one handle.
**  - A drawing header block of the model is found through the model's
**    user block (the drawing-database hooks put it there); when that is
**    null, txl_CurrentDrawingHeader is used.  None at all: DDH 7.
*/
#ifndef ZV_DXF_DXW_H
#define ZV_DXF_DXW_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "toolkit/msg/msgsets.h"

#define DXW_ID(n) MSGSET_ID(MSGSET_DXW, n)
#define DXW_NO_BUFFER       DXW_ID(1)   /* no memory for the output buffer */
#define DXW_OPEN_FAILED     DXW_ID(5)   /* (path) */
#define DXW_CLOSE_FAILED    DXW_ID(6)   /* (path) */
#define DXW_WRITE_FAILED    DXW_ID(7)   /* (path) */
#define DXW_BAD_CODE        DXW_ID(8)   /* (code) negative group code */
#define DXW_NO_TABLES       DXW_ID(10)
#define DXW_NO_ENTITIES     DXW_ID(11)
#define DXW_NO_WRITER       DXW_ID(12)  /* (class, member) */
#define DXW_LOCK_FAILED     DXW_ID(13)  /* (pointer, class, member) */
#define DXW_SORT_FAILED     DXW_ID(14)  /* (pointer, class, member) */
#define DXW_NOT_OWNED       DXW_ID(15)  /* (pointer, class, member) */
#define DXW_BAD_XDATA_CODE  DXW_ID(16)  /* (code) */
#define DXW_NO_SORT_LIST    DXW_ID(17)
#define DXW_EXP_TOO_BIG     DXW_ID(18)
#define DXW_EXP_TOO_SMALL   DXW_ID(19)
#define DXW_V13_ONLY        DXW_ID(20)  /* (pointer, class, member) */
#define DXW_NO_HANDLE_MAP   DXW_ID(21)
#define DXW_NOT_FINITE      DXW_ID(22)  /* a real that is NaN or infinite */
#define DXW_RENAME_FAILED   DXW_ID(23)  /* (temporary path, path) */
#define DXW_BAD_COUNT       DXW_ID(24)  /* (pointer, class, member, what, count) */
#define DXW_NO_REFERENCE    DXW_ID(25)  /* (pointer, class, member) */
#define DXW_NOT_REGULAR     DXW_ID(26)  /* (path, what stands there) */
#define DXW_SYSTEM_REASON   DXW_ID(27)  /* EXC_FILEIO (full path, the system's reason) */
#define DXW_LINE_FAILED     0x66ffff    /* a line could not be appended */

/* Save-hook results (returned, not issued). */
#define DXW_SAVE_EXISTS     DDH_FILE_EXISTS  /* no overwrite flag */
#define DXW_SAVE_EMPTY      DDH_MODEL_EMPTY  /* no record */
#define DXW_SAVE_NOT_OPEN   DDH_MODEL_NOT_OPEN  /* no such model */

/* txl_SaveDrawingFile flags. */
#define TXL_SAVE_OVERWRITE    0x4
#define TXL_SAVE_KEEP_HANDLES 0x20

/* The save hook (a txl_SaveHook): flags above; extra is not used by the
** DXF save (the DWG save takes it).  0 or the failure. */
MSG_ID txl_SaveDrawingFile(uint32_t flags, int model, const char *path, int32_t extra);

/* dxf_WriteFile flags. */
#define DXF_WRITE_KEEP_HANDLES 0x1   /* write the handle texts stored in the records */
#define DXF_WRITE_NO_REPLACE   0x2   /* take the name only while it is free */

/* Save the current model as DXF under path.  0 or the failure;
** DXW_SAVE_EXISTS (returned, not issued) when DXF_WRITE_NO_REPLACE is
** given and the name was taken when the file was complete. */
MSG_ID dxf_WriteFile(int32_t flags, const char *path);

/* Register the DXW message set; 0 or the message system's refusal. */
MSG_ID dxf_RegisterWriterSet(int32_t flags);

/* Statistics of the last save (for benchmarks and reports). */
typedef struct dxf_SaveStats {
  int64_t bytes;          /* bytes written to the file */
  int64_t records;        /* records sorted */
  int32_t flushes;        /* writes of the buffer */
} dxf_SaveStats;
extern dxf_SaveStats dxf_LastSaveStats;

#endif

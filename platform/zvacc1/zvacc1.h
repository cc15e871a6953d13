/*
** zvacc1.h -- the Kavro model-access library: start-up, connection,
** models, details, views, element walk, element data and the queries
** that both translators make of the model store.
**
** Every operation returns a 16-bit status: 0 for success, otherwise one
** of the ZV_ST_* codes below.  Operations named ZV_bu* (and the zvacc_
** operations that say so) take a caller-chosen call-site code last; the
** library only shows it in its trace.
**
** The store lives on disk (see docs/model-store.md): a root folder, then
** drive, group and user folders, then one text file per model.  The root
** is $KAVRO_STORE, else "kavro-store" in the working directory at
** IUE_batch_init; it is made absolute when ZV_bubegn opens the connection.
**
** Decisions taken where the callers leave the form open:
**  - Integer arguments are 32-bit; model space is 1 (zvdwg) or 2 (zvndf),
**    each space holds one open model at a time.
**  - Names are fixed-width fields (drive 1, group 4, user 6, model 20):
**    at most that many characters are read, up to a NUL, and trailing
**    blanks are dropped.  A name that is empty, is "." or "..", or holds
**    '/', '\\', a control character or a byte above 126 is refused.
**  - Element data is an array of 32-bit words numbered from 1 (index 0
**    of a C array is word 1).  Reals are single precision, one word each.
**    Word 1 is the 1-based start of the attribute block, word 2 the start
**    of the geometry, words 3 to 9 further blocks by item type; a value
**    of 0 or 1 means "no block".  ZV_buadd derives the element's extent
**    from those words (docs/model-store.md lists the rule per item type)
**    and refuses the buffer (ZV_ST_REFUSED) when a block lies outside
**    ZV_MAX_ELEMENT_WORDS, a count lies below its item type's minimum
**    (a list of points, arrows or polygons holds one at least) or the
**    item type is unknown.
**  - Every element buffer handed to ZV_buget must hold
**    ZV_MAX_ELEMENT_WORDS words; ZV_buget zero-fills beyond the element.
**  - Element pointers are at least 2; 1 starts a walk and 0 ends it.
**  - Subparts (ZV_bucds): 0 or 1000 the whole model, -n detail n, n > 0
**    view n.  Elements added while the whole model is current belong to
**    no view or detail (the model level); a whole-model walk visits every
**    element.  ZV_MODEL_LEVEL (2000) selects the model level's own
**    drawing elements for a walk: those of no view or detail that no
**    other element reaches (a symbol's members, a composite delta's
**    subordinates, a dimension's parts and an element's attributes are
**    reached through their owner) and that draw something (sets and
**    overlay members describe the model and are left out).  Elements
**    added while it is current go to the model level.
**  - Angles are stored in radians.  The element creators and ZV_chgtp1
**    take degrees, ZV_sym radians; ZV_gettp1 answers radians.
**  - ZV_butr2d: direction 1 maps a point from a view to the model, 2 from
**    the model to a view.
**  - Set membership is a relation beside the elements, not words of the
**    set element; symbol members are symbol-local elements of the model
**    level that every instance of the symbol shares.
**  - Each item type's layout (docs/model-store.md) is the one the
**    creators write, ZV_move and ZV_bumirr transform, and the checks of
**    ZV_buadd and of model files hold every element to.
*/
#ifndef ZV_PLATFORM_ZVACC1_H
#define ZV_PLATFORM_ZVACC1_H

#include <cstdint>

/* Statuses.  Names follow what the callers act on. */
#define ZV_ST_OK          0
#define ZV_ST_MORE        4   /* walk ended, list empty, or more batches follow */
#define ZV_ST_TOOLARGE    5   /* model holds more elements than the space's limit */
#define ZV_ST_FULL        6   /* element limit reached: nothing added */
#define ZV_ST_NOTPARENT   7   /* model has no overlay members */
#define ZV_ST_NOSYMBOL    7   /* ZV_busymo: symbol not in its library table */
#define ZV_ST_REFUSED     8   /* element buffer refused: nothing added */
#define ZV_ST_NOTABLE     8   /* ZV_busymo: no such library table */
#define ZV_ST_EXISTS     10   /* model is stored already */
#define ZV_ST_DISKFULL   11   /* no space left on the device */
#define ZV_ST_NOGROUP    13   /* group folder not found */
#define ZV_ST_NOUSER     14   /* user folder not found (filing) */
#define ZV_ST_IOERR      16   /* read or write failed */
#define ZV_ST_NOTFOUND   18   /* model not stored */
#define ZV_ST_READONLY   20   /* stored model or its folder is write protected */
#define ZV_ST_PASSWORD   23   /* model carries a password */
#define ZV_ST_INVALID    24   /* bad name, damaged model file, bad argument */
#define ZV_ST_NODRIVE    25   /* no drive selected or drive folder missing */
#define ZV_ST_QUOTA      26   /* disk quota exhausted ("disk full" to the user) */
#define ZV_ST_GROUPLOCK  27   /* group folder carries a ".locked" mark */
#define ZV_ST_LOGIN      28   /* ZV_usrid2: login refused for the group and user */
#define ZV_ST_LOCKED     30   /* another writer holds the model's lock */
#define ZV_ST_PARENT1    31   /* parent model opened for editing in space 1 */
#define ZV_ST_RENAME     70   /* the finished file could not replace the old */
#define ZV_ST_GRPDENIED  71   /* group folder not accessible */
#define ZV_ST_USRDENIED  72   /* user folder not writable */
#define ZV_ST_FSDENIED   73   /* file system refuses writing (read-only mount) */
#define ZV_ST_NOMEMORY  200   /* not enough memory to hold the model */

/* Limits every caller's buffers follow. */
#define ZV_MODEL_LEVEL       2000  /* ZV_bucds: the model level's own elements */
#define ZV_MAX_ELEMENT_WORDS 4096  /* element data buffers (ZV_buget, ZV_buadd) */
#define ZV_MAX_DETAILS       1000  /* ZV_budrct detail lists */
#define ZV_MAX_VIEWS          256  /* ZV_budrct view lists */
#define ZV_MAX_OVERLAYS       200  /* parent query lists */
#define ZV_QSYM_BATCH        1000  /* members per ZV_qsym1 batch */
#define ZV_MAX_ATTRIBUTES     128  /* attribute pairs per element (ZV_bugatr) */
#define ZV_ENV_WORDS           16  /* environment block (ZV_buenvr) */
#define ZV_DIMS_WORDS          32  /* each dimension-default block (ZV_budims) */
#define ZV_FILL_BATCH          50  /* hatch lines per area-fill batch */
#define ZV_DEFAULT_ELEMENT_LIMIT 200000
#define ZV_SET_BATCH         100  /* sets per ZV_gset / ZV_buqset batch */
#define ZV_SET_NAME_MAX       80  /* characters of a set name (ZV_setinf) */
#define ZV_QMEM_MAX         1000  /* members per ZV_qmem answer */
#define ZV_ATTR_TEXT_MAX     256  /* bytes of attribute text (ZV_atrinf) */
#define ZV_TEXT_PARAMS        14  /* words of a text parameter block */
/* Files the library reads: regular files only, of at most this size (a
** larger model file opens with 5).  A lock file is never read: whether a
** lock is held is asked of the system. */
#define ZV_MODEL_FILE_LIMIT  ((int64_t)1 << 30)   /* 1 GiB */

/* Argument block filled by main before IUE_set_parm. */
typedef struct zvacc_ArgBlock {
  uint16_t argc;
  char **argv;
} zvacc_ArgBlock;
extern zvacc_ArgBlock ACCARG;

/* ---- start-up and connection ------------------------------------------ */

/* Captures the working directory (the default store root) and the element
** limit from $KAVRO_MAX_ELEMENTS; $KAVRO_FAULT "OPERATION=STATUS" injects
** that fault (zvacc_InjectFault) for the tests of whole programs.
** Always 0. */
int16_t IUE_batch_init(void);
/* Records the program path for messages.  Always 0. */
int16_t IUE_set_parm(const char *program_path);
/* Opens the connection.  mode 10 (output) or 0 (input); request {31,1,1}
** or {31,0,1}; reply[0] = 31, reply[1] = 1 (filing allowed).  25 when the
** root exists but is not a folder. */
int16_t ZV_bubegn(int32_t mode, const int32_t request[3], int32_t reply[2],
                  int32_t code);
/* Sets the connection mode; block[0] 1 copies the call trace to stderr
** when $KVDEDBG is above 0 (zvdwg always passes 1). */
int16_t ZV_bumode(int32_t one, const int32_t block[3], int32_t code);
/* Closes the connection: open models are dropped unfiled, locks released.
** Called as (1, 1) and (1, 999). */
int16_t ZV_buend(int32_t one, int32_t code);

/* ---- models ----------------------------------------------------------- */

/* Selects the drive folder (one character).  25 when it does not exist. */
int16_t ZV_budriv(int32_t one, int32_t space, const char *drive, int32_t code);
/* Selects the symbol drive (folder holding the symbol library). */
int16_t ZV_symdrv(int32_t one, const char *drive);
/* Opens a model in a space.  mode 1 creates an empty model (10 when it is
** stored already) and takes its lock; mode 2 opens a stored model for
** reading; mode 3 opens a stored model for editing and takes its lock;
** mode 4 creates an empty model under the name whether or not one is
** stored, and takes its lock: a stored model of that name stays as it is
** until ZV_bufile in mode 4 replaces it, so a translation that fails
** before filing leaves it untouched.  A file at the model's name that is
** one of the run's own (platform/write/zvwrite.h: a drawing the run
** reads, its configuration, its list, by any name) is never filed over:
** mode 4 answers 20 at once, and so does ZV_bufile, after a report
** naming the file.
** Statuses 5, 10, 13, 16, 18, 20, 23, 24, 25, 30, 31, 200. */
int16_t ZV_buopen(int32_t mode, int32_t space, const char *group,
                  const char *user, const char *name, int32_t code);
/* Deletes a stored model.  13, 18, and 20/30 (above 18: write protected). */
int16_t ZV_buddwg(int32_t one, const char *group, const char *user,
                  const char *name, int32_t code);
/* Files the open model of a space under the given name, atomically.
** mode 4 replaces a stored model, mode 3 answers 10 instead.  Statuses
** 10, 11, 13, 14, 16, 20, 23-27, 30, 70-73. */
int16_t ZV_bufile(int32_t mode, int32_t space, const char *group,
                  const char *user, const char *name, int32_t code);
/* Filings of one translation, all or none.  After zvacc_HoldFilings a
** successful ZV_bufile has written the whole model to its temporary beside
** the stored one and holds the model's lock, but replaces nothing yet;
** zvacc_CommitFilings then replaces the stored models by their held
** temporaries in filing order, zvacc_DropFilings removes the temporaries
** and leaves every stored model as it was.  Either ends the holding and
** lets the locks go; so does ZV_buend, which drops what is still held.
** The commit answers 0, or the status of the first replacement that
** failed (its model name, at most 20 characters, into failed when given):
** the filings after it are dropped. */
void zvacc_HoldFilings(void);
int16_t zvacc_CommitFilings(char failed[21]);
void zvacc_DropFilings(void);
/* After a failed ZV_buopen, ZV_bufile or zvacc_CommitFilings: the
** system's reason (an errno value) why the model file, or the lock file
** beside it, could not be written or replaced, and in *path (when given)
** the model file's path (the lock file's when the lock failed), absolute
** as the store root is; 0 and "" when the failure had no system reason
** (or none occurred).  Kept until the next open, filing or commit
** begins. */
int zvacc_LastFileError(const char **path);
/* Sets (mode 2) or reads (mode 1) the model's descriptive text.  The set
** form reads up to a NUL, 72 characters at most (control characters
** become blanks, trailing blanks are dropped); the read form writes up to
** 72 characters and a NUL (a buffer of 73). */
int16_t ZV_budtxt(int32_t mode, int32_t space, char *text, int32_t code);

/* ---- details, views, subparts, walks ------------------------------------ */

/* Lists: selector 3 details (as -n; 4 when there are none), 1 view
** numbers, 2 view ids (each word holds the two name characters followed
** by two blanks, in memory order). */
int16_t ZV_budrct(int32_t selector, int32_t space, int32_t *count,
                  int32_t *list, int32_t code);
/* Subpart.  selector 1 makes *subpart current (0/1000 whole model, -n
** detail, n view, ZV_MODEL_LEVEL the model level's own elements; 4 when
** it does not exist); with call-site code 444 it
** returns to the subpart kept by the last selector-2 call instead.
** selector 2 keeps the current subpart and writes it to *subpart and *out. */
int16_t ZV_bucds(int32_t selector, int32_t space, int32_t one,
                 int32_t *subpart, int32_t *out, int32_t code);
/* Starts a new detail and makes it current; *number = *out = -n.
** 4 when the model already holds ZV_MAX_DETAILS details. */
int16_t ZV_bubdtl(int32_t one, int32_t space, int32_t *number, int32_t *out,
                  int32_t code);
/* Removes detail n (given as -n or n) with its elements: a detail begun
** that could not be finished (the model filled) is not filed half made.
** The subpart becomes the model level when it was that detail.  4 when
** it does not exist. */
int16_t ZV_bufdtl(int32_t space, int32_t detail, int32_t code);
/* What the open model of a space holds at one moment (zvacc_MarkModel),
** for taking back what is added after it (zvacc_TakeBack): a caller that
** adds several elements for one thing and meets the element limit halfway
** removes them all, so that the model holds the thing whole or not at
** all.  The fields are the library's own. */
typedef struct zvacc_Mark {
  uint64_t model;                  /* the model marked */
  uint32_t elements;               /* elements it had taken, deleted ones too */
  int32_t next;                    /* the pointer its next element was to take */
  int32_t detail;                  /* its highest detail number (0: none) */
  int32_t subpart, level;          /* the current subpart (level: ZV_MODEL_LEVEL) */
  int32_t dims[2][ZV_DIMS_WORDS];  /* its dimension defaults */
} zvacc_Mark;
/* Marks the open model of a space.  24 when the space has none. */
int16_t zvacc_MarkModel(int32_t space, zvacc_Mark *mark);
/* Takes back what was added to the model since the mark: every element
** added since, with its attributes, set memberships and symbol members
** (a symbol definition copied since goes with its members; an older
** instance that took them waits for its symbol again, as it did before);
** the details begun since, with their names; and the current subpart and
** dimension defaults of the mark come back.  Elements older than the mark
** keep what was done to them since (their words, show state and sets).
** Pointers handed out since are not handed out again.  24 when the
** space's open model is not the one marked, or is open for reading. */
int16_t zvacc_TakeBack(int32_t space, const zvacc_Mark *mark, int32_t code);
/* Detail name: at most 8 characters, NUL-terminated (buffer of 9).  The
** detail is given as -n or n. */
int16_t ZV_gdtlnm(int32_t space, int32_t detail, char name[9]);
int16_t ZV_adtlnm(int32_t space, int32_t detail, const char *name);
/* View.  mode 1 reads view `view`: id (two characters, no NUL), *word =
** the view number, values = {x, y, angle in radians, scale}, matrix = 16
** values.  mode 2 defines view `view` (>= 1) from id, values and matrix,
** replacing one of that number, and makes it current; mode 3 does the same
** for the principal view, taking the lowest free number when `view` is 0. */
int16_t ZV_buview(int32_t mode, int32_t space, int32_t view, char *id,
                  int32_t *word, float values[4], float matrix[16],
                  int32_t code);
/* Walk of the current subpart in the order elements were added: current
** 1 gives the first element; 4 and *next = 0 at the end.  Code 9898 is
** used for details; the subpart decides what is walked. */
int16_t ZV_bunext(int32_t one, int32_t space, int32_t current, int32_t *next,
                  int32_t code);

/* ---- elements --------------------------------------------------------- */

/* Reads an element: *itype = its item type, data = its words (zero-filled
** to ZV_MAX_ELEMENT_WORDS).  24 for an unknown pointer. */
int16_t ZV_buget(int32_t mode, int32_t space, int32_t element, int32_t *itype,
                 int32_t *data, int32_t code);
/* A buffer of ZV_MAX_ELEMENT_WORDS words, the same for every call, for
** callers that read elements one at a time: only ZV_buget writes it (its
** callers only read it), so ZV_buget keeps the zero fill beyond the
** element by clearing only as far as the longest element the buffer held
** before, not all of it. */
int32_t *zvacc_ElementBuffer(void);
/* Makes a caller's buffer of ZV_MAX_ELEMENT_WORDS words one that ZV_buget
** treats as it treats zvacc_ElementBuffer(): the caller promises that only
** ZV_buget writes it (the caller only reads it) until it is unregistered,
** and ZV_buget then clears it beyond the element only as far as the
** longest element it held before.  Registering clears the buffer whole;
** registering it again changes nothing.  A buffer that is freed must be
** unregistered first.  Unregistered buffers are cleared whole beyond the
** element, as before. */
void zvacc_RegisterElementBuffer(int32_t *data);
void zvacc_UnregisterElementBuffer(int32_t *data);
/* Adds an element of item type to the current subpart.  6 when the
** element limit is reached, 8 when the buffer is refused (a message names
** the model file).  An attribute (1100) is linked to its owner; an
** old-form set buffer (word 5: count, members) gives its members to the
** set relation and is stored without them; a symbol instance (1060, 1061)
** takes the members of its symbol's definition when the model holds one.
** A ditto (1050) added to a detail that it places, directly or through
** the dittos of other details, answers 24 (a message names the details):
** the details would place each other without end. */
int16_t ZV_buadd(int32_t one, int32_t space, int32_t itype,
                 const int32_t *data, int32_t *element, int32_t code);
/* Deletes an element (and its links); *element becomes 0. */
int16_t ZV_budel(int32_t one, int32_t space, int32_t *element, int32_t code);
/* Item type of an element, -1 for an unknown pointer. */
int16_t ZV_biityp(int32_t space, int32_t element);
/* Show state: 1 shown, 0 hidden (also for an unknown pointer). */
int16_t ZV_bisho(int32_t space, int32_t element);
/* Show state change: mode 2 hides, mode 1 shows. */
int16_t ZV_busho(int32_t mode, int32_t space, int32_t element, int32_t code);
/* Text parameters of a text-carrying element: height, width, character
** pitch, line spacing, rotation (radians), slant (radians).  Elements
** without their own parameter block (word 6) answer the model's defaults
** (environment words 3-8). */
int16_t ZV_gettp1(int32_t space, int32_t element, double *height,
                  double *width, double *pitch, double *spacing,
                  double *rotation, double *slant);
/* Members of a symbol instance in batches of ZV_QSYM_BATCH (batch from
** 1): 4 when more batches follow, 0 for the last one. */
int16_t ZV_qsym1(int32_t space, int32_t symbol, int32_t batch, int32_t *count,
                 int32_t *members);
/* Attributes of an element as pairs {attribute number, attribute element}
** (at most ZV_MAX_ATTRIBUTES pairs); 4 when there are none. */
int16_t ZV_bugatr(int32_t mode, int32_t space, int32_t element, int32_t *count,
                  int32_t *pairs, int32_t code);

/* ---- environment -------------------------------------------------------- */

/* Environment block of ZV_ENV_WORDS words: word 1 units per inch (real),
** word 2 units code, words 3-8 default text parameters (reals), the rest
** kept as given.  mode 1 reads (every code, 254 and 123123 included),
** mode 2 sets words 1 and 2. */
int16_t ZV_buenvr(int32_t mode, int32_t space, int32_t *block, int32_t code);
/* Dimension defaults of the open model of the current space: two blocks
** of ZV_DIMS_WORDS words, whose first six words are the 1-based indices
** of its fields.  mode 1 and 2 query, 3 sets (refused with 8 when the
** index words differ), 4 resets to the built-in defaults. */
int16_t ZV_budims(int32_t mode, int32_t *first, int32_t *second, int32_t code);
/* The environment block call made before dimension defaults are used:
** block[0] must be 2; 25 without a connection. */
int16_t zvacc_PreDimensionQuery(int32_t mode, int32_t *block, int32_t code);
/* Model extents as stored: 4 when the model has none. */
int16_t zvacc_ModelExtents(int32_t mode, int32_t space, double *max_x,
                           double *max_y, double *min_x, double *min_y);

/* ---- parents and overlays ----------------------------------------------- */

/* Is the stored model a parent?  0 with the member count, member numbers
** and names (20 characters each, blank-padded, no NUL), 7 when not. */
int16_t zvacc_ParentQuery(const char *drive, const char *group,
                          const char *user, const char *name, int32_t *count,
                          int32_t *list, char *names);
/* The open parent's overlay set: *handle (in 1) receives its handle. */
int16_t zvacc_OverlaySetLookup(int32_t space, int32_t itype, int32_t *handle);
/* Opens overlay member k (from 1) of the parent for reading: name slot
** (20 characters + NUL), out[5] = {k, visible, display index, colour,
** element count}.  5 when the member is too large. */
int16_t zvacc_OpenOverlayMember(int32_t space, int32_t handle, int32_t k,
                                char name[21], int32_t out[5]);
/* Makes member *k the current model of the space (0 returns to the parent). */
int16_t zvacc_SelectOverlayMember(int32_t mode, int32_t space, int32_t *k);
/* Records overlay k of the open (parent) model and adds its item type
** 1080 element; constant arguments are kept as given. */
int16_t zvacc_AttachOverlay(int32_t space, int32_t k, const char *name,
                            int32_t visible, int32_t a5, int32_t a6,
                            int32_t display, int32_t a8, int32_t *element);

/* ---- area fill ---------------------------------------------------------- */

/* Hatch lines of an area fill (item type 1600), batch from 1: kind 1
** dashed else solid, dash and gap lengths, pattern scale, count (at most
** ZV_FILL_BATCH) and the start and end points (x, y pairs).  total and
** batches receive the whole line count and the batch count.  0 for the
** last batch, 4 when more follow. */
int16_t zvacc_AreaFillLines(int32_t space, int32_t element, int32_t batch,
                            int32_t *kind, double *dash, double *gap,
                            double *scale, int32_t *count,
                            double starts[][2], double ends[][2],
                            int32_t *total, int32_t *batches);

/* ---- current settings ------------------------------------------------------
** The element creators below give every element the attribute block of
** the current settings: line-type code, 1, colour, line style (four
** characters), 2, pen "NP  ", width 0.0, second width 0.0.  The settings
** belong to a space and start as colour 0, style 0 ("SLD "), line type 0
** (code 0) when the connection opens (ZV_bubegn); opening a model keeps
** them.  A value out of range is refused with 24 and changes nothing. */

/* Colour code 0-255 of the elements made next. */
int16_t ZV_scol(int32_t space, int32_t colour);
/* Line style by number 0-18: "SLD ", "DSH1" .. "DSH6", "PL1 " .. "PL3 ",
** "CL1 " .. "CL5 ", "SBK1", "SBK2", "MTCH", "STCH". */
int16_t ZV_sstl2(int32_t space, int32_t style);
/* Line type by index 0-8, stored as its code: 0, 1, 2, 10, 11, 21, 31,
** 100, 40. */
int16_t ZV_styp(int32_t space, int32_t index);
/* Text settings of the texts made next (words 9, 10, 11 and 8 of their
** parameter block, see docs/model-store.md): horizontal alignment,
** vertical alignment, line justification, field count; each 0 or more.
** The call names no space: the settings serve both. */
int16_t ZV_stp2(int32_t horizontal, int32_t vertical, int32_t justification,
                int32_t fields);
/* Current axis system: 0 the model's own axes, or an axis element (item
** type 950) of the open model.  The creators always take the coordinates
** of the current subpart as given; the choice is only kept. */
int16_t ZV_chgax(int32_t space, int32_t axis);
/* Colour settings: mode 1 reads values = {colour, line style number},
** mode 2 sets both (as ZV_scol and ZV_sstl2).  The third argument is 1. */
int16_t ZV_bucolr(int32_t mode, int32_t space, int32_t one, int32_t values[2],
                  int32_t code);

/* ---- element creators --------------------------------------------------------
** Model space first, coordinates and sizes as doubles (stored as single
** precision), angles in DEGREES (stored in radians), the new element's
** pointer last.  Each adds one element to the current subpart with the
** current settings, laid out as docs/model-store.md gives its item type
** (attribute block at word 7, geometry at word 15).  Statuses: 0; 6 the
** element limit is reached; 8 refused, nothing stored (a count below the
** item type's minimum, an element past ZV_MAX_ELEMENT_WORDS, a value that
** is not a finite single-precision number, a size below 0), with a
** message naming the model file; 24 no model or a bad argument.  The
** element is then the same words that ZV_buadd of them would store. */

int16_t ZV_pt(int32_t space, double x, double y, int32_t *element);           /* 100 */
int16_t ZV_ln(int32_t space, double x1, double y1, double x2, double y2,
              int32_t *element);                                              /* 200 */
/* Circle or arc: centre, radius, start and end angle (a circle runs from 0
** to 360); the start and end points are computed. */
int16_t ZV_crc(int32_t space, double cx, double cy, double r, double start,
               double end, int32_t *element);                                 /* 300 */
/* Ellipse: centre, the two axis lengths as given (the semi-axes are their
** halves), rotation, start and end eccentric angle; the end points are
** computed. */
int16_t ZV_elp(int32_t space, double cx, double cy, double major, double minor,
               double rotation, double start, double end, int32_t *element);  /* 400 */
/* Spline through n points (2 or more) with their unit tangents. */
int16_t ZV_sp2(int32_t space, int32_t n, const double *x, const double *y,
               const double *tx, const double *ty, int32_t *element);         /* 500 */
/* Offset spline of a base curve (a spline, offset spline, conic or ellipse
** of the model): side point and distance.  The distance is stored with
** its sign; when the side point lies clearly to the left of the base's
** start tangent it is made positive, clearly to the right negative, and
** kept as given when the point lies on that tangent's line. */
int16_t ZV_offst(int32_t space, int32_t base, double sx, double sy,
                 double distance, int32_t *element);                          /* 510 */
/* Linear spline and multiline through n points (2 or more). */
int16_t ZV_lsp(int32_t space, int32_t n, const double *x, const double *y,
               int32_t *element);                                             /* 540 */
int16_t ZV_mln(int32_t space, int32_t n, const double *x, const double *y,
               int32_t *element);                                             /* 210 */
/* Dot: position, radius, kind (0 circle, 1 filled disc). */
int16_t ZV_dot(int32_t space, double x, double y, double size, int32_t kind,
               int32_t *element);                                             /* 1200 */
/* Rectangle: centre, width, height, kind (0 outline, 1 filled). */
int16_t ZV_rct(int32_t space, double cx, double cy, double width, double height,
               int32_t kind, int32_t *element);                               /* 1210 */
/* Triangle: vertex, side length, direction of its second vertex, kind
** (0 outline, 1 filled). */
int16_t ZV_tri(int32_t space, double x, double y, double size, double angle,
               int32_t kind, int32_t *element);                               /* 1220 */
/* Rivet: position, size, direction. */
int16_t ZV_rvt(int32_t space, double x, double y, double size, double angle,
               int32_t *element);                                             /* 1230 */
/* Section arrow: start point, direction, length. */
int16_t ZV_sct(int32_t space, double x, double y, double angle, double length,
               int32_t *element);                                             /* 1240 */
/* Arrow (item type 1500): the second argument is 1; tip P0, second point
** K and third point E of the stored arrow; with length > 0 a text of
** `length` bytes (flag 0 single-byte, 1 two bytes a character) placed at E,
** with the current text parameters.  An arrow whose K and E are equal has
** no second leader line. */
int16_t ZV_arw(int32_t space, int32_t one, double tx, double ty, double kx,
               double ky, double ex, double ey, int32_t flag, int32_t length,
               const char *text, int32_t *element);                           /* 1500 */
/* Delta: position, code (0 single-byte, 1 two bytes a character), text of
** `length` bytes placed at the position. */
int16_t ZV_dlt(int32_t space, double x, double y, int32_t code, int32_t length,
               const char *text, int32_t *element);                           /* 1510 */
/* Ditto of detail n (given as n or -n, stored as -n; it must exist, and
** the current subpart may be neither that detail nor one it places through
** dittos, as for ZV_buadd): position, direction, scale, pattern word,
** mirror flag. */
int16_t ZV_dit(int32_t space, int32_t detail, double x, double y, double angle,
               double scale, int32_t pattern, int32_t mirror, int32_t *element); /* 1050 */
/* Text: position, code (0 single-byte, 1 two bytes a character), `length`
** bytes of text; parameters from the model's text defaults
** (environment words 3-6), rotation and slant 0, and the text settings. */
int16_t ZV_txt(int32_t space, double x, double y, int32_t code, int32_t length,
               const char *text, int32_t *element);                          /* 1400 */
/* Symbol instance (item type 1060) of symbol `number` of library table
** `table` (0-999, number 1 or more): position, angle in RADIANS, scale,
** a word kept as given, mirror flag, out.  Ten arguments.  0 when the
** model holds the symbol's definition (the instance shares its members,
** ZV_qsym1); 4 when it does not: the instance is made without members and
** ZV_busymo completes it. */
int16_t ZV_sym(int32_t space, int32_t table, int32_t number, double x, double y,
               double angle, double scale, int32_t word, int32_t mirror,
               int32_t *element);
/* Copies symbol `number` of table `table` from the symbol library (the
** symbol drive; without one the selected drive when it holds a library,
** else the first drive of the store that does: group SYMB, user SYMLIB, model
** TABLE_nnn, the symbol being detail `number`) into the model as
** symbol-local member elements of the model level, with the library
** symbols it places, and gives them to every instance of the symbol that
** has none: 0.  7 the symbol is not in its table (or a symbol it places is
** not in its own), 8 no such table, 24 a damaged table (message with file
** and line) or a symbol that contains itself, directly or through others;
** 6 the element limit.  Nothing is stored unless 0.  First argument 1. */
int16_t ZV_busymo(int32_t one, int32_t space, int32_t table, int32_t number,
                  int32_t code);

/* ---- sets --------------------------------------------------------------------
** A set is an element of item type 1000 (its name and group in its words);
** its members are a relation beside the elements, filed as SET lines.  An
** old-form set buffer of ZV_buadd (word 5 naming a count and the members)
** gives its members to the relation, and the stored set drops those words. */

/* Adds elements to a set; an element already in it stays in it once.
** 24 when the set or an element is not in the model (nothing added). */
int16_t ZV_aset(int32_t space, int32_t set, int32_t count, const int32_t *elements);
/* Sets of an element, the first ZV_SET_BATCH (4 when it is in more). */
int16_t ZV_buqset(int32_t one, int32_t space, int32_t element, int32_t *count,
                  int32_t *sets, int32_t code);
/* Sets of an element in batches of ZV_SET_BATCH, batch from 1: 4 when more
** batches follow, 0 for the last one. */
int16_t ZV_gset(int32_t space, int32_t element, int32_t batch, int32_t *count,
                int32_t *sets);
/* A set's values = {member count, name length} and its name (trailing
** blanks dropped, at most ZV_SET_NAME_MAX characters and a NUL). */
int16_t ZV_setinf(int32_t space, int32_t set, int32_t values[2], char *name);
/* Members of a composite element, at most ZV_QMEM_MAX: a set's members, a
** composite delta's (1511) subordinate list, a dimension's five lists in
** order.  Other elements have none (count 0).  4 when there are more than
** ZV_QMEM_MAX (the first ones are given). */
int16_t ZV_qmem(int32_t space, int32_t element, int32_t *count, int32_t *members);

/* ---- edits and queries -------------------------------------------------------- */

/* Replaces the text of an element that carries one (word 5): mode 1 one
** byte a character, mode 11 two; itype must be the element's; `length`
** bytes, kept as given (0xFF separates a dimension's prefix, value and
** suffix).  *out receives the element's pointer, which does not change.
** 8 when the element would pass ZV_MAX_ELEMENT_WORDS. */
int16_t ZV_buedit(int32_t mode, int32_t space, int32_t element, int32_t itype,
                  int32_t length, const char *text, int32_t *out, int32_t code);
/* Text parameters in the order ZV_gettp1 answers them, rotation and slant
** in DEGREES (stored in radians).  Texts (1400, 1404, 1560) and arrows,
** deltas, balloons and textlines (1500, 1501, 1510, 1520, 1521, 1530; these
** get a parameter block when they have none). */
int16_t ZV_chgtp1(int32_t space, int32_t element, double height, double width,
                  double pitch, double spacing, double rotation, double slant);
/* A text's parameter words 13 and 14 (p+12 and p+13 of the block word 6
** names), which the store keeps as given and no creator sets: written in
** place, the element keeping its pointer and its place.  24 when the
** element takes no text parameters or its block does not hold them
** (ZV_chgtp1 gives it one). */
int16_t zvacc_SetTextWords(int32_t space, int32_t element, int32_t w13, int32_t w14);
/* End conditions of an annotation line or arc (1540, 1550): the words
** b+2 and b+3 of the block b that word 4 names. */
int16_t ZV_getend(int32_t space, int32_t element, int32_t *first, int32_t *second);
/* A user attribute (1100): its number, bytes per character, text length
** and text (at most ZV_ATTR_TEXT_MAX bytes and a NUL; *length is the
** number of bytes given). */
int16_t ZV_atrinf(int32_t space, int32_t attribute, int32_t *number,
                  int32_t *bytes, int32_t *length, char *text);
/* Login check for a group and user of the selected drive against the
** group's login file ".logins" (docs/model-store.md): 0 when it lets the
** login use them or when the group has no such file; 28 refused; 13 no
** group; 24 a damaged login file (message with file and line). */
int16_t ZV_usrid2(const char *login, const char *password, const char *group,
                  const char *user);
/* Moves, turns (degrees, about the origin) and scales (above 0) elements:
** p' = (x, y) + scale R(angle) p, each item type by its layout.  0; 4 done,
** but a rectangle turned by other than a quarter turn stays upright; 8
** when an element's item type has no documented layout (nothing moved);
** 24 a bad argument or element.  Text sizes do not follow the scale. */
int16_t ZV_move(int32_t space, int32_t count, const int32_t *elements, double x,
                double y, double angle, double scale);
/* Mirrored copies (mode 3) of elements about the line through axis =
** {x1, y1, x2, y2}; the third argument is 0.  The copies are new elements
** of the current subpart; mirrored[i] receives the copy of elements[i].
** Statuses as ZV_move, and 6 when the copies would pass the limit. */
int16_t ZV_bumirr(int32_t mode, int32_t space, int32_t zero, const double axis[4],
                  int32_t count, const int32_t *elements, int32_t *mirrored,
                  int32_t code);
/* Point between a view and the model: direction 1 view to model, 2 model
** to view, with the view's origin O, angle a and scale s (ZV_buview):
** view = O + s R(a) model.  A view of 0 or less (the whole model or a
** detail) maps a point to itself; 24 for a view that does not exist or has
** scale 0. */
int16_t ZV_butr2d(int32_t direction, int32_t space, int32_t view,
                  const double in[2], double out[2], int32_t code);

/* ---- messages, limits, tests ---------------------------------------------- */

/* The library's one way to speak.  A report is a reason (why a call
** answers a failing status: the file, folder or name concerned and what
** is wrong with it) or a notice (something the library did or passed
** over; the call goes on).  FILE may be null, LINE 0 when there is none.
** The program's hook receives each report's kind and its line "FILE:LINE:
** TEXT" (or "FILE: TEXT", or "TEXT"); without a hook (null, the start) the
** line goes to standard error after "zvacc1: ".  A program installs its message system's
** hook once its messages can be issued and removes it before they no
** longer can; a report made while the hook runs goes to standard error. */
#define ZV_REPORT_REASON 1
#define ZV_REPORT_NOTICE 2
typedef void (*zvacc_ReportHook)(int kind, const char *line);
zvacc_ReportHook zvacc_SetReportHook(zvacc_ReportHook hook);
void zvacc_Report(const char *file, long line, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void zvacc_Notice(const char *file, long line, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
/* Element limit of a space (status 6 on add, 5 on open beyond it). */
void zvacc_SetElementLimit(int32_t space, int32_t limit);
/* Test hook: the next call of the named operation returns status without
** doing anything.  A null name clears every pending fault. */
void zvacc_InjectFault(const char *operation, int16_t status);
/* Test hook: call trace, one line per call "NAME arg arg ...". */
void zvacc_TraceEnable(int on);
const char *zvacc_TraceText(void);
void zvacc_TraceClear(void);
/* Writes the trace and then tail into path, as a program does when it
** ends: by the rule every file of the run is written by (never over one
** of the run's files -- a drawing, the log, a kept SPLINE dump -- nor the
** store's), and a trace that is not written, or not whole (a full disk),
** is said on standard error, "PROGRAM: the trace PATH is not written
** [whole]: WHY". */
void zvacc_WriteTrace(const char *program, const char *path, const char *tail);

#endif

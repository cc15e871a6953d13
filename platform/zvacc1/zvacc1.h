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
**    ZV_MAX_ELEMENT_WORDS or the item type is unknown.
**  - Every element buffer handed to ZV_buget must hold
**    ZV_MAX_ELEMENT_WORDS words; ZV_buget zero-fills beyond the element.
**  - Element pointers are at least 2; 1 starts a walk and 0 ends it.
**  - Subparts (ZV_bucds): 0 or 1000 the whole model, -n detail n, n > 0
**    view n.  Elements added while the whole model is current belong to
**    no view or detail; a whole-model walk visits every element.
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
#define ZV_ST_REFUSED     8   /* element buffer refused: nothing added */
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
#define ZV_ST_LOCKED     30   /* another writer holds the model's lock */
#define ZV_ST_PARENT1    31   /* parent model opened for editing in space 1 */
#define ZV_ST_RENAME     70   /* the finished file could not replace the old */
#define ZV_ST_GRPDENIED  71   /* group folder not accessible */
#define ZV_ST_USRDENIED  72   /* user folder not writable */
#define ZV_ST_FSDENIED   73   /* file system refuses writing (read-only mount) */
#define ZV_ST_NOMEMORY  200   /* not enough memory to hold the model */

/* Limits every caller's buffers follow. */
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

/* Argument block filled by main before IUE_set_parm. */
typedef struct zvacc_ArgBlock {
  uint16_t argc;
  char **argv;
} zvacc_ArgBlock;
extern zvacc_ArgBlock ACCARG;

/* ---- start-up and connection ------------------------------------------ */

/* Captures the working directory (the default store root) and the element
** limit from $KAVRO_MAX_ELEMENTS.  Always 0. */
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
** reading; mode 3 opens a stored model for editing and takes its lock.
** Statuses 5, 10, 13, 16, 18, 23, 24, 25, 30, 31, 200. */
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
** detail, n view; 4 when it does not exist); with call-site code 444 it
** returns to the subpart kept by the last selector-2 call instead.
** selector 2 keeps the current subpart and writes it to *subpart and *out. */
int16_t ZV_bucds(int32_t selector, int32_t space, int32_t one,
                 int32_t *subpart, int32_t *out, int32_t code);
/* Starts a new detail and makes it current; *number = *out = -n.
** 4 when the model already holds ZV_MAX_DETAILS details. */
int16_t ZV_bubdtl(int32_t one, int32_t space, int32_t *number, int32_t *out,
                  int32_t code);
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
/* Adds an element of item type to the current subpart.  6 when the
** element limit is reached, 8 when the buffer is refused. */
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

/* ---- messages, limits, tests ---------------------------------------------- */

/* The library's one way to speak: "zvacc1: FILE:LINE: TEXT" on stderr
** (FILE may be null, LINE 0 when there is none). */
void zvacc_Report(const char *file, long line, const char *fmt, ...)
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

#endif

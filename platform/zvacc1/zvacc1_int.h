/*
** zvacc1_int.h -- internals of the model-access library: the in-memory
** model, the model spaces, the connection, and the workers shared by the
** library's source files.
*/
#ifndef ZV_PLATFORM_ZVACC1_INT_H
#define ZV_PLATFORM_ZVACC1_INT_H

#include "platform/heap/zvheap.h"
#include "platform/zvacc1/zvacc1.h"

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/* One element: its words live in the model's word pool. */
struct zvacc_Elem {
  int32_t ptr = 0;
  int32_t itype = 0;
  int32_t subpart = 0;  /* 0 model level, -n detail, n view */
  int32_t show = 1;     /* 1 shown, 0 hidden */
  bool deleted = false;
  uint32_t off = 0;     /* first word in the pool */
  uint32_t len = 0;     /* word count */
  int32_t next_in_sub = -1; /* slot of the next element of the same subpart */
  int32_t set_link = -1;    /* first of its set memberships (zvacc_Model::links) */
};

/* The model's word pool: the words of every element, in chunks of a fixed
** size that are never moved, so a model that grows copies no words it
** holds (a vector doubling from empty copied the whole pool at each step,
** most of the cost of adding a large model's elements).  An element's
** words lie in one chunk: an offset names its chunk and its place there.
** Words are added at the end only: Room(n) readies n words of room in one
** chunk (a new chunk when the last has less; the rest of it stays unused),
** then push_back fills them and resize(off) takes them back, but never to
** before the Room call. */
struct zvacc_Pool {
  static constexpr uint32_t kChunkBits = 18;
  static constexpr uint32_t kChunk = 1u << kChunkBits;
  static_assert(kChunk > ZV_MAX_ELEMENT_WORDS, "an element must fit one chunk");

  uint32_t size() const { return end; }
  int32_t *data(uint32_t off) { return chunks[off >> kChunkBits].get() + (off & (kChunk - 1)); }
  const int32_t *data(uint32_t off) const {
    return chunks[off >> kChunkBits].get() + (off & (kChunk - 1));
  }
  /* Room for n words in one chunk (n at most kChunk, else bad_alloc). */
  void Room(size_t n) {
    if (n > kChunk) throw std::bad_alloc();
    if ((uint64_t)chunks.size() * kChunk - end >= n) return;
    if ((uint64_t)(chunks.size() + 1) * kChunk > UINT32_MAX) throw std::bad_alloc();
    chunks.emplace_back(new int32_t[kChunk]);
    zvheap_MarkGrowth();   /* the chunk's pages in huge pages, in a program that asked */
    end = (uint32_t)((chunks.size() - 1) * kChunk);
  }
  void push_back(int32_t v) { *data(end++) = v; }
  void resize(uint32_t off) { end = off; }
  /* The n words at the end, in one chunk; their offset. */
  uint32_t Append(const int32_t *w, size_t n) {
    Room(n);
    uint32_t off = end;
    if (n) memcpy(data(off), w, n * sizeof *w);
    end += (uint32_t)n;
    return off;
  }

 private:
  std::vector<std::unique_ptr<int32_t[]>> chunks;
  uint32_t end = 0;
};

struct zvacc_Detail {
  int32_t n = 0;        /* page number, > 0 */
  std::string name;     /* at most 8 characters */
};

struct zvacc_View {
  int32_t n = 0;
  char id[2] = {' ', ' '};
  float values[4] = {0, 0, 0, 1};  /* x, y, angle, scale */
  float matrix[16] = {};
};

struct zvacc_Overlay {
  int32_t k = 0;
  std::string name;     /* member model name, no trailing blanks */
  int32_t visible = 1;
  int32_t display = 0;
  int32_t colour = 0;
};

struct zvacc_AttrLink {
  int32_t number = 0;
  int32_t attr = 0;     /* pointer of the item type 1100 element */
};

struct zvacc_SubList {
  int32_t first = -1, last = -1;
};

/* One membership of an element in a set, chained per element. */
struct zvacc_SetLink {
  int32_t set = 0;      /* pointer of the set element (item type 1000) */
  int32_t next = -1;    /* next membership of the same element */
};

/* Members of one set, in the order they were added; deleted elements are
** skipped wherever the list is read. */
struct zvacc_SetRel {
  std::vector<int32_t> members;
  int32_t live = 0;     /* members not deleted */
};

/* Element pointer -> slot.  Pointers are handed out in turn, so most
** models number their elements densely from 2: those pointers index a
** plain array; a pointer far beyond the elements held (a model file may
** name any pointer) goes to a hash map instead, so the array never grows
** past a few times the element count, whatever the pointers. */
struct zvacc_SlotIndex {
  std::vector<int32_t> dense;                    /* -1: no element */
  std::unordered_map<int32_t, int32_t> sparse;
  size_t count = 0;

  int32_t Find(int32_t ptr) const {
    if (ptr >= 0 && (size_t)ptr < dense.size()) return dense[(size_t)ptr];
    if (sparse.empty()) return -1;
    auto it = sparse.find(ptr);
    return it == sparse.end() ? -1 : it->second;
  }
  bool Has(int32_t ptr) const { return Find(ptr) >= 0; }
  /* ptr must not be in the index yet. */
  void Put(int32_t ptr, int32_t slot);
  void Reserve(size_t elements);
};

/* The details that dittos place (zvacc1_dittos.cpp): how many live
** dittos of each detail lie in each detail, by either end of the pair,
** and a rank for each detail of a pair such that every pair runs from a
** lower rank to a higher one, which answers most new pairs at once.
** The ranks are made again when a pair came that runs the other way
** without the check (a model file's), and are none while the pairs hold
** a loop (a model file may). */
struct zvacc_Dittos {
  std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> placed; /* in -> of -> count */
  std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> placed_by; /* of -> in -> count */
  std::unordered_map<int32_t, int64_t> rank;
  int64_t low = 0, high = 0;        /* the lowest and highest rank given */
  enum { kStale, kRanked, kLooped } state = kStale;
};

/* A symbol of the library: table and symbol number. */
typedef std::pair<int32_t, int32_t> zvacc_SymKey;

struct zvacc_Model {
  uint64_t serial = 0;               /* tells models apart for caches */
  std::string name;
  std::string description;
  std::string password;
  int32_t env[ZV_ENV_WORDS] = {};
  int32_t dims1[ZV_DIMS_WORDS] = {};
  int32_t dims2[ZV_DIMS_WORDS] = {};
  bool has_extents = false;
  double ext[4] = {0, 0, 0, 0};   /* min x, min y, max x, max y */
  std::vector<zvacc_Detail> details;
  /* The highest number in details (0: none), kept as details come and
  ** sought again only when it goes: a mark is taken before every record
  ** of a drawing, and a model may hold a thousand details. */
  int32_t top_detail = 0;
  /* Where each detail stands in details, by its number: kept as details
  ** come and made again when one goes (those behind it move up), so that
  ** finding a detail costs the same whatever the model holds (a drawing
  ** of a thousand blocks looks one up for each record that places one). */
  std::unordered_map<int32_t, uint32_t> detail_at;
  std::vector<zvacc_View> views;
  std::vector<zvacc_Overlay> overlays;
  std::map<int32_t, std::vector<int32_t>> members;     /* symbol -> members */
  std::map<int32_t, std::vector<zvacc_AttrLink>> attrs; /* owner -> attributes */
  std::deque<zvacc_Elem> elems;   /* in the order added; never moved as it grows */
  zvacc_SlotIndex slot_of;                             /* pointer -> slot */
  std::map<int32_t, zvacc_SubList> subs;               /* subpart -> list */
  zvacc_Pool pool;
  int32_t live = 0;                                    /* elements not deleted */
  int32_t next_ptr = 2;
  /* Set relation (item type 1000 elements and their members). */
  std::map<int32_t, zvacc_SetRel> sets;                /* set -> members */
  std::vector<zvacc_SetLink> links;                    /* per-element chains */
  /* Symbol definitions: the members that instances of a library symbol
  ** share, and the instances still waiting for theirs (ZV_busymo). */
  std::map<zvacc_SymKey, std::vector<int32_t>> symdefs;
  std::map<zvacc_SymKey, std::vector<int32_t>> pending;
  std::map<int32_t, long> member_lines;                /* while loading only */
  zvacc_Dittos dittos;
};

/* One model space: a model open for reading or writing, the overlay
** members opened from it, and the walk state. */
struct zvacc_Space {
  std::unique_ptr<zvacc_Model> model;
  std::vector<std::unique_ptr<zvacc_Model>> overlay_models; /* by k - 1 */
  zvacc_Model *current = nullptr;   /* model or one of its members */
  std::string dir;                  /* user folder of the open model */
  std::string locked_path;          /* lock file held, empty if none */
  bool writable = false;
  int32_t subpart = 0;
  int32_t kept_subpart = 0;
  /* ZV_MODEL_LEVEL selected (subpart is then 0): walks visit the model
  ** level's own elements; own_reached marks, by slot, the elements other
  ** elements reach, found at the start of each walk. */
  bool own_level = false;
  std::vector<char> own_reached;
  int32_t limit = ZV_DEFAULT_ELEMENT_LIMIT;
  /* Current settings: the attributes the element creators give. */
  int32_t colour = 0;
  int32_t style = 0;                /* line style number, 0-18 */
  int32_t ltype = 0;                /* line-type index, 0-8 */
  int32_t axis = 0;                 /* ZV_chgax: 0 or an axis element */
};

/* Text settings of ZV_stp2 (which names no space: they serve both). */
struct zvacc_TextSettings {
  int32_t fields = 0, horizontal = 0, vertical = 0, justification = 0;
};

struct zvacc_Conn {
  bool open = false;
  std::string root;          /* absolute once the connection is open */
  std::string start_dir;     /* working directory at IUE_batch_init */
  std::string program;
  char drive = 0;
  char symdrive = 0;
  bool trace_stderr = false;
  zvacc_Space spaces[3];     /* index 1 and 2 */
  zvacc_TextSettings text;
};

extern zvacc_Conn zvacc__conn;

/* Trace and fault injection at every public entry: returns -1 to go on,
** or the injected status. */
int zvacc__Enter(const char *op, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

/* Names and paths. */
bool zvacc__FieldName(const char *field, size_t width, std::string *out);
int16_t zvacc__UserDir(const char *group, const char *user, bool filing,
                       std::string *dir);
std::string zvacc__ModelPath(const std::string &dir, const std::string &name);
/* Removes, once per process and folder, the temporaries and locks that
** killed runs left in a user folder. */
void zvacc__SweepFolder(const std::string &dir);

/* Spaces and models. */
zvacc_Space *zvacc__Space(int32_t space);
zvacc_Model *zvacc__Current(int32_t space);
void zvacc__CloseSpace(zvacc_Space *sp);
void zvacc__InitModel(zvacc_Model *m);
zvacc_Elem *zvacc__Find(zvacc_Model *m, int32_t ptr);
int16_t zvacc__AddElem(zvacc_Model *m, int32_t ptr, int32_t itype,
                       int32_t subpart, int32_t show, const int32_t *words,
                       uint32_t len);
/* The same for words already at the end of the pool, from word off on. */
int16_t zvacc__AddPooledElem(zvacc_Model *m, int32_t ptr, int32_t itype,
                             int32_t subpart, int32_t show, uint32_t off);
const int32_t *zvacc__Words(const zvacc_Model *m, const zvacc_Elem &e);

/* The shortest text of a real that reads back to its bits, as
** std::to_chars(float) writes it, at p, which must have room for 40
** characters; the end. */
char *zvacc__ShortestFloat(char *p, float f);

/* Element extent by item type; false with a reason when refused. */
bool zvacc__Extent(int32_t itype, const int32_t *w, uint32_t limit,
                   uint32_t *extent, std::string *why);
/* The same for the len words at w, as if zeros followed them up to limit
** (a model file's element, read without a copy into a full buffer). */
bool zvacc__ExtentOf(int32_t itype, const int32_t *w, uint32_t len, uint32_t limit,
                     uint32_t *extent, std::string *why);

/* Store file format. */
/* Reads a file the library needs whole: only a regular file (opened
** non-blocking, checked with fstat) of at most limit bytes.  0, 18 (no such
** file), 16 (open or read failed), 24 (not a regular file), 5 (over the
** limit) or 200; every failure but 200 is reported with the file's name.
** The By form hands the text to take as it comes, in pieces of a megabyte
** appended to *buf (take may erase what it used; false ends the reading),
** and once more at the end of the file (second argument true). */
int16_t zvacc__ReadRegularFile(const std::string &path, int64_t limit, std::string *text);
int16_t zvacc__ReadRegularFileBy(const std::string &path, int64_t limit, std::string *buf,
                                 const std::function<bool(std::string &, bool)> &take);
int16_t zvacc__LoadModel(const std::string &path, zvacc_Model *m,
                         bool header_only);
/* Writes the model whole to a new temporary beside its file (*tmp): 0 or
** the write failure, with the temporary removed. */
int16_t zvacc__WriteModelTemp(const std::string &path, const zvacc_Model &m,
                              std::string *tmp);
/* Renames a written temporary over the model file: 0, or ZV_ST_RENAME with
** the temporary removed. */
int16_t zvacc__ReplaceModel(const std::string &tmp, const std::string &path);
/* Forgets the last model file failure (zvacc_LastFileError): each filing
** and each commit begins with it. */
void zvacc__ClearFileError(void);
/* A file the store could not write: reports it, keeps err and the model
** file's path (or the file's own) for zvacc_LastFileError, and answers
** the status of err (11 a full disk, 26 a quota, 72 denied, 73 a
** read-only file system, 200 memory, else 16). */
int16_t zvacc__WriteError(int err, const std::string &path, const std::string &model);
int16_t zvacc__SaveModel(const std::string &dir, const std::string &name,
                         const zvacc_Model &m);
std::string zvacc__FormatModel(const zvacc_Model &m);
/* The same text, handed to flush in pieces (flush writes and empties the
** text; false stops the formatting).  False when flush said so. */
bool zvacc__FormatModelTo(const zvacc_Model &m, std::string &o,
                          const std::function<bool(std::string &)> &flush);
int16_t zvacc__ParseModel(const std::string &path, const std::string &text,
                          zvacc_Model *m, bool header_only);

/* Locks (zvacc1_lock.cpp): 0, 30 when another process holds the model,
** or the status of the system's refusal to make the lock file (its path
** and reason kept for zvacc_LastFileError). */
int16_t zvacc__Lock(const std::string &model_path);
void zvacc__Unlock(const std::string &model_path);
bool zvacc__LockedByOther(const std::string &model_path);
/* Removes a lock file nobody holds (a leftover of a killed run). */
void zvacc__RemoveLeftLock(const std::string &lock);

/* Extents from the elements' geometry (kept when nothing has any). */
void zvacc__ComputeExtents(zvacc_Model *m);

/* Symbol members kept by the model: a MEMBERS line of a model file
** (appended to the symbol's list; line for messages). */
void zvacc__LinkMembers(zvacc_Model *m, int32_t symbol,
                        const std::vector<int32_t> &members, long line);

/* ---- the creation side (zvacc1_add.cpp and the files beside it) ---- */

/* Path of the model current in a space, for messages ("" when none). */
std::string zvacc__ModelFile(int32_t space);
/* Adds an element as ZV_buadd does (checks, attribute owner, set members
** of an old-form set buffer, symbol members from the model's definition)
** to the given subpart; *element receives the new pointer. */
int16_t zvacc__AddElement(int32_t space, int32_t itype, const int32_t *data,
                          int32_t subpart, int32_t show, int32_t *element);
/* Deletes an element and forgets its links (attributes, members, sets). */
void zvacc__DeleteElem(zvacc_Model *m, zvacc_Elem *e);
/* zvacc__DeleteElem but for the links of the owners whose attribute the
** element is: a caller deleting many elements drops those in one pass
** over the owners. */
void zvacc__DropElem(zvacc_Model *m, zvacc_Elem *e);
/* Replaces an element's words (the element may grow). */
void zvacc__SetWords(zvacc_Model *m, zvacc_Elem *e, const std::vector<int32_t> &w);
/* Sets: membership (false when the element is in the set already). */
bool zvacc__AddMember(zvacc_Model *m, int32_t set, int32_t element);
void zvacc__ForgetRelations(zvacc_Model *m, zvacc_Elem *e);
/* Members of an old-form set buffer (word 5: count, members): false with
** a reason when one is not an element of the model. */
bool zvacc__OldSetMembers(zvacc_Model *m, const int32_t *w, uint32_t len,
                          std::vector<int32_t> *members, std::string *why);
/* The same words without the old-form member list, and their extent. */
void zvacc__DropOldSetMembers(std::vector<int32_t> *w);
/* A SET line of a model file; false with a reason. */
bool zvacc__ParseSetMembers(zvacc_Model *m, int32_t set,
                            const std::vector<int32_t> &members, std::string *why);
/* MEMBERS and SET lines of a model file. */
void zvacc__FormatRelations(std::string &o, const zvacc_Model &m);
/* After a whole model file was read: old-form sets into the relation,
** symbol definitions, and the check that no symbol contains itself.
** lines[i] is the line of the element in slot i. */
int16_t zvacc__FinishLoad(const std::string &path, zvacc_Model *m,
                          const std::vector<uint32_t> &lines);
/* Dimension-default block: every index word in range (false with a
** reason). */
bool zvacc__DimsIndexOk(const int32_t *block, std::string *why);
/* Symbol instance (item types 1060, 1061): its table and number. */
bool zvacc__SymbolKey(const zvacc_Model *m, const zvacc_Elem &e, zvacc_SymKey *key);
/* Gives a new instance the members of its symbol's definition, or keeps
** it waiting for ZV_busymo; true when it has members. */
bool zvacc__LinkInstance(zvacc_Model *m, int32_t instance);
/* An instance that lies among its own members (0 when there is none). */
int32_t zvacc__SymbolCycle(const zvacc_Model *m);
/* Batch `batch` (from 1) of `size` entries of a list: 4 when more follow. */
int16_t zvacc__Batch(const std::vector<int32_t> &all, int32_t batch, size_t size,
                     int32_t *count, int32_t *out);
/* The elements a composite element names in its words: a composite
** delta's (1511) subordinate list, a dimension's five part lists in
** order; none for other item types. */
void zvacc__CompositeMembers(const zvacc_Model *m, const zvacc_Elem &e, std::vector<int32_t> *out);
/* Members of a symbol instance that are still elements of the model. */
std::vector<int32_t> zvacc__LiveMembers(const zvacc_Model *m, int32_t instance);

/* The model's details (zvacc1_model.cpp).  Find: the detail of a number,
** either sign (null when the model has none of it).  Add: a new detail at
** the end, its number not held yet (on bad_alloc the model is as it was).
** Gone: after details were taken out of the list and their numbers out of
** detail_at, the highest number sought again and the others placed. */
zvacc_Detail *zvacc__FindDetail(zvacc_Model *m, int32_t detail);
void zvacc__AddDetail(zvacc_Model *m, const zvacc_Detail &d);
void zvacc__DetailsGone(zvacc_Model *m);

/* Dittos (zvacc1_dittos.cpp).  The detail a ditto's words place (a
** positive number), 0 when they name none. */
int32_t zvacc__DittoDetail(const int32_t *w, uint32_t len);
/* Counts a live ditto that lies in a detail into the model's pairs of
** details (delta 1 when it comes or gets its words, -1 before it goes or
** changes them); other elements are passed over. */
void zvacc__CountDitto(zvacc_Model *m, const zvacc_Elem &e, int delta);
/* A ditto about to be added to a subpart: 0, or 24 with the reason
** reported when it lies in a detail that it places, directly or through
** the dittos of other details. */
int16_t zvacc__CheckDitto(int32_t space, int32_t subpart, const int32_t *w, uint32_t len);

/* Item types whose word 6 may name a text parameter block. */
bool zvacc__TakesTextParams(int32_t itype);

/* Current settings: the attribute block at word `at` (1-based), and the
** defaults every new connection starts from. */
void zvacc__AttrBlock(int32_t space, int32_t *w, long at);
void zvacc__ResetSettings(void);

/* Words of an element a creator makes, numbered from 1, in a buffer of
** ZV_MAX_ELEMENT_WORDS words that is zero beyond what was written (buffers
** are reused: a creator does not clear 16 KB per element).  A value that
** cannot be stored (not finite, beyond single precision, past the largest
** element) marks the whole element refused. */
struct zvacc_Words {
  int32_t *w;
  long used = 0;
  std::string bad;
  zvacc_Words();
  ~zvacc_Words();
  zvacc_Words(const zvacc_Words &) = delete;
  zvacc_Words &operator=(const zvacc_Words &) = delete;
  void I(long i, int32_t v);
  void R(long i, double v);
  /* Text block at `at`: x, y, bytes per character, length, the bytes;
  ** returns the word after it. */
  long Text(long at, double x, double y, int32_t bytes, int32_t length,
            const char *text);
  void Refuse(const std::string &why) {
    if (bad.empty()) bad = why;
  }
};
/* Adds the words as item type itype to the current subpart (creators). */
int16_t zvacc__Make(int32_t space, int32_t itype, zvacc_Words &b, int32_t *element);
/* Text parameter block (ZV_TEXT_PARAMS words) of a new text at `at`:
** the model's text defaults and the text settings. */
void zvacc__TextParams(int32_t space, zvacc_Words &b, long at);

#endif

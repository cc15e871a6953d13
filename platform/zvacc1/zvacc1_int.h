/*
** zvacc1_int.h -- internals of the model-access library: the in-memory
** model, the model spaces, the connection, and the workers shared by the
** library's source files.
*/
#ifndef ZV_PLATFORM_ZVACC1_INT_H
#define ZV_PLATFORM_ZVACC1_INT_H

#include "platform/zvacc1/zvacc1.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
  std::vector<zvacc_View> views;
  std::vector<zvacc_Overlay> overlays;
  std::map<int32_t, std::vector<int32_t>> members;     /* symbol -> members */
  std::map<int32_t, std::vector<zvacc_AttrLink>> attrs; /* owner -> attributes */
  std::vector<zvacc_Elem> elems;                       /* in the order added */
  std::unordered_map<int32_t, int32_t> slot_of;        /* pointer -> slot */
  std::map<int32_t, zvacc_SubList> subs;               /* subpart -> list */
  std::vector<int32_t> pool;
  int32_t live = 0;                                    /* elements not deleted */
  int32_t next_ptr = 2;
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
  int32_t limit = ZV_DEFAULT_ELEMENT_LIMIT;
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

/* Spaces and models. */
zvacc_Space *zvacc__Space(int32_t space);
zvacc_Model *zvacc__Current(int32_t space);
void zvacc__CloseSpace(zvacc_Space *sp);
void zvacc__InitModel(zvacc_Model *m);
zvacc_Elem *zvacc__Find(zvacc_Model *m, int32_t ptr);
int16_t zvacc__AddElem(zvacc_Model *m, int32_t ptr, int32_t itype,
                       int32_t subpart, int32_t show, const int32_t *words,
                       uint32_t len);
const int32_t *zvacc__Words(const zvacc_Model *m, const zvacc_Elem &e);

/* Element extent by item type; false with a reason when refused. */
bool zvacc__Extent(int32_t itype, const int32_t *w, uint32_t limit,
                   uint32_t *extent, std::string *why);

/* Store file format. */
int16_t zvacc__LoadModel(const std::string &path, zvacc_Model *m,
                         bool header_only);
int16_t zvacc__SaveModel(const std::string &dir, const std::string &name,
                         const zvacc_Model &m);
std::string zvacc__FormatModel(const zvacc_Model &m);
int16_t zvacc__ParseModel(const std::string &path, const std::string &text,
                          zvacc_Model *m, bool header_only);

/* Locks: 0, or 30 when another writer holds the model. */
int16_t zvacc__Lock(const std::string &model_path);
void zvacc__Unlock(const std::string &model_path);
bool zvacc__LockedByOther(const std::string &model_path);

/* Extents from the elements' geometry (kept when nothing has any). */
void zvacc__ComputeExtents(zvacc_Model *m);

/* Symbol members and attribute links kept by the model. */
void zvacc__LinkMembers(zvacc_Model *m, int32_t symbol,
                        const std::vector<int32_t> &members);

#endif

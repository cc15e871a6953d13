/*
** zvacc1_model.cpp -- model spaces and the open model: open, file and
** delete models, element add, read, walk, delete and show state.
*/
#include "platform/zvacc1/zvacc1_int.h"
#include "platform/tmpfile/zvtmp.h"
#include "platform/write/zvwrite.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

/* ---- spaces and the in-memory model ------------------------------------- */

zvacc_Space *zvacc__Space(int32_t space) {
  // Spaces are numbered 1 and 2 and index the array directly, so entry 0 is never handed out here.
  if (space < 1 || space > 2) return nullptr;
  return &zvacc__conn.spaces[space];
}

// Null covers three cases: a space number other than 1 or 2, a connection that is not open, and a
// space without a model. A caller that finds a model here may therefore use zvacc__Space(space)
// without testing it again, as ZV_bunext does.
zvacc_Model *zvacc__Current(int32_t space) {
  zvacc_Space *sp = zvacc__Space(space);
  if (!sp || !zvacc__conn.open) return nullptr;
  return sp->current;
}

// An empty locked_path means that the space owns no lock. That is so for a model opened to read,
// and for one whose lock passed to a held filing. The space's element limit is not reset, and
// closing an empty space does no harm.
void zvacc__CloseSpace(zvacc_Space *sp) {
  if (!sp->locked_path.empty()) zvacc__Unlock(sp->locked_path);
  sp->locked_path.clear();
  sp->model.reset();
  sp->overlay_models.clear();
  sp->current = nullptr;
  sp->dir.clear();
  sp->writable = false;
  sp->subpart = sp->kept_subpart = 0;
  sp->own_level = false;
}

/* Built-in defaults of a new model: inches (25.4 units per inch, units
** code 11), text 0.125 inch high, and the dimension-default blocks with
** their field indices. */
void zvacc__InitModel(zvacc_Model *m) {
  // Counts through the whole process, from 1. zvacc_MarkModel stores the number and zvacc_TakeBack
  // compares it, so a mark is not applied to a model with another serial.
  static uint64_t serial = 0;
  m->serial = ++serial;
  // The blocks are arrays of int32_t, so a real is stored by its bit pattern and not converted:
  // 1.0f becomes 0x3F800000, not 1.
  auto real = [](float f) {
    int32_t v;
    memcpy(&v, &f, 4);
    return v;
  };
  std::fill(std::begin(m->env), std::end(m->env), 0);
  float upi = 25.4f;
  m->env[0] = real(upi);
  m->env[1] = 11;
  // In units these are 3.175, 2.54, 3.175, 5.08 and two zeros; they go to env[2] to env[7].
  float tp[6] = {upi * 0.125f, upi * 0.1f, upi * 0.125f, upi * 0.2f, 0, 0};
  for (int i = 0; i < 6; i++) m->env[2 + i] = real(tp[i]);
  // Each index counts words from 1, while the arrays count from 0. The six indices fill dims1[0]
  // to dims1[5], and index 7 is the word right after them, dims1[6]. dims2 gets the indices and
  // otherwise stays zero.
  static const int32_t idx[6] = {7, 9, 15, 18, 22, 24};
  std::fill(std::begin(m->dims1), std::end(m->dims1), 0);
  std::fill(std::begin(m->dims2), std::end(m->dims2), 0);
  for (int i = 0; i < 6; i++) m->dims1[i] = m->dims2[i] = idx[i];
  // idx[1] is 9, so this line and the next two set dims1[8], dims1[9] and dims1[13]. In the same
  // way the decimals land in dims1[15] and the text height in dims1[21].
  m->dims1[idx[1] - 1] = 1;           /* arrowheads */
  m->dims1[idx[1]] = 1;
  m->dims1[idx[1] + 4] = real(upi * 0.125f);
  m->dims1[idx[2]] = 2;               /* decimals */
  m->dims1[idx[4] - 1] = real(upi * 0.125f); /* text height */
}

// A null model, an unknown pointer and a deleted element all give null, so callers can pass the
// result of zvacc__Current straight in. The result points into m->elems; look it up again after
// that container has changed.
zvacc_Elem *zvacc__Find(zvacc_Model *m, int32_t ptr) {
  if (!m) return nullptr;
  int32_t slot = m->slot_of.Find(ptr);
  if (slot < 0) return nullptr;
  zvacc_Elem *e = &m->elems[(size_t)slot];
  return e->deleted ? nullptr : e;
}

/* The array covers pointers up to twice the elements held and a little
** more; it doubles as it grows, taking over the hashed pointers it then
** covers, so each pointer moves at most once per doubling. */
void zvacc_SlotIndex::Put(int32_t ptr, int32_t slot) {
  // Counted before the test below, so the new element widens the range it is judged by. With one
  // element the array may cover pointers below 1026, so pointer 1500 is hashed. At the 300th
  // element the bound is 1624: pointer 1501 then grows the array to 2048 entries and 1500 moves
  // into it. The count rises on each call, which is why zvacc__AddPooledElem refuses a known
  // pointer first.
  count++;
  if (ptr >= 0 && (size_t)ptr >= dense.size() && (size_t)ptr < 2 * count + 1024) {
    size_t n = std::max({(size_t)ptr + 1, 2 * dense.size(), (size_t)1024});
    dense.resize(n, -1);
    for (auto it = sparse.begin(); it != sparse.end();) {
      if (it->first >= 0 && (size_t)it->first < n) {
        dense[(size_t)it->first] = it->second;
        it = sparse.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Negative pointers and those too far above the count end up hashed; -1 in the array marks a
  // pointer that has no slot.
  if (ptr >= 0 && (size_t)ptr < dense.size()) dense[(size_t)ptr] = slot;
  else sparse[ptr] = slot;
}

// Element pointers start at 2, so n elements numbered without gaps reach n + 1 and need n + 2
// entries. Unlike Put, this does not move hashed pointers into the array, so call it before the
// first Put.
void zvacc_SlotIndex::Reserve(size_t elements) {
  if (dense.size() < elements + 2) dense.resize(elements + 2, -1);
}

const int32_t *zvacc__Words(const zvacc_Model *m, const zvacc_Elem &e) {
  return m->pool.data(e.off);
}

int16_t zvacc__AddElem(zvacc_Model *m, int32_t ptr, int32_t itype,
                       int32_t subpart, int32_t show, const int32_t *words,
                       uint32_t len) {
  // Tested before the words are appended, though zvacc__AddPooledElem tests it again: a refused
  // element must not leave its words in the pool.
  if (ptr < 2 || m->slot_of.Has(ptr)) return ZV_ST_INVALID;
  uint32_t off = m->pool.Append(words, len);
  return zvacc__AddPooledElem(m, ptr, itype, subpart, show, off);
}

// Makes an element of words already in the pool. Its length is not passed but taken as everything
// from off to the pool's end, so the words must be the last ones appended: off 100 in a pool of
// 112 words gives 12. Pointers 0 and 1 are refused because ZV_bunext uses 0 for "no element" and 1
// for "start the walk".
int16_t zvacc__AddPooledElem(zvacc_Model *m, int32_t ptr, int32_t itype,
                             int32_t subpart, int32_t show, uint32_t off) {
  if (ptr < 2 || m->slot_of.Has(ptr) || off > m->pool.size()) return ZV_ST_INVALID;
  zvacc_Elem e;
  e.ptr = ptr;
  e.itype = itype;
  e.subpart = subpart;
  e.show = show ? 1 : 0;
  e.off = off;
  e.len = (uint32_t)(m->pool.size() - off);
  // The new element's index, taken before it is appended. The lists of a subpart link elements by
  // this slot and not by pointer, and the slot of a deleted element is kept, so the links stay
  // valid.
  int32_t slot = (int32_t)m->elems.size();
  m->elems.push_back(e);
  m->slot_of.Put(ptr, slot);
  zvacc__CountDitto(m, m->elems.back(), 1);
  // Appended at the tail, so walking a subpart meets its elements in the order they were added. A
  // last of -1 marks an empty list.
  zvacc_SubList &l = m->subs[subpart];
  if (l.last >= 0) m->elems[l.last].next_in_sub = slot;
  else l.first = slot;
  l.last = slot;
  m->live++;
  /* The largest pointer leaves none to hand out: adding is then refused
  ** as full instead of the counter wrapping round. */
  if (ptr >= m->next_ptr) m->next_ptr = ptr == INT32_MAX ? INT32_MAX : ptr + 1;
  return 0;
}

/* ---- open, file, delete ---------------------------------------------------- */

/* Filings held until the commit (zvacc_HoldFilings): the written
** temporary, the model file it replaces, the model's name, and whether the
** held filing owns the model's lock. */
struct zvacc_HeldFiling {
  std::string tmp, path, name;
  bool lock;
};
// While set, ZV_bufile writes only temporaries and queues them in g_held; the model files change
// in zvacc_CommitFilings.
static bool g_holding = false;
static std::vector<zvacc_HeldFiling> g_held;

// Follows links and accepts a file of any kind. A path that cannot be examined, for instance for
// want of permission, also counts as absent.
static bool FileExists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

/* A model is filed under its name only when the file there is none the
** run reads or writes under another role (the rule every writer opens its
** file by, platform/write/zvwrite.h): a drawing, a configuration or a
** list that lies at the model's name, whatever name the run gives it (a
** link or another name of it), would be lost to the model.  0, or
** ZV_ST_READONLY after a report naming the file. */
static int16_t zvacc__MayFile(const std::string &path) {
  zvwrite_Refusal r;
  if (!zvwrite_Clash(path.c_str(), ZVWRITE_NONE, ZVWRITE_STORE, &r)) return 0;
  zvacc_Report(path.c_str(), 0, "it is %s, %s, which the run does not write over", r.role, r.other);
  return ZV_ST_READONLY;
}

// Mode 1 starts a new model and refuses a name that exists; mode 4 starts an empty one that may
// replace a file. Mode 2 loads a model to read, without taking its lock, and mode 3 loads one to
// change, under its lock. Modes 1 and 4 write no model file here: it appears when ZV_bufile files
// it.
int16_t ZV_buopen(int32_t mode, int32_t space, const char *group,
                  const char *user, const char *name, int32_t code) {
  int st = zvacc__Enter("ZV_buopen", "%d %d %.4s %.6s %.20s %d", mode, space,
                        group ? group : "", user ? user : "",
                        name ? name : "", code);
  // A result of 0 or more from zvacc__Enter is the call's answer and ends it at once; only a
  // negative one lets the work go on. The other entry points follow the same rule.
  if (st >= 0) return (int16_t)st;
  zvacc__ClearFileError();
  zvacc_Space *sp = zvacc__Space(space);
  if (!sp || mode < 1 || mode > 4) return ZV_ST_INVALID;
  std::string dir, nm;
  int16_t s = zvacc__UserDir(group, user, false, &dir);
  if (s) return s;
  if (!zvacc__FieldName(name, 20, &nm)) {
    zvacc_Report(dir.c_str(), 0, "model name refused");
    return ZV_ST_INVALID;
  }
  /* Opening ends the work on the space's previous model, filed or not. */
  zvacc__CloseSpace(sp);
  // A refusal above leaves the space's earlier model open, but a failure from here on leaves the
  // space empty.
  std::string path = zvacc__ModelPath(dir, nm);
  try {
    auto m = std::make_unique<zvacc_Model>();
    if (mode == 1 || mode == 4) {
      /* A replacement is refused at once, before anything is translated; a
      ** new name is asked when it is filed. */
      if (mode == 4 && (s = zvacc__MayFile(path))) return s;
      // The lock comes before the test for the file, so that another process that takes the lock
      // cannot file a model of this name in between. locked_path is not set yet, so the refusal
      // below must unlock by itself.
      if ((s = zvacc__Lock(path))) return s;
      if (mode == 1 && FileExists(path)) {
        zvacc__Unlock(path);
        return ZV_ST_EXISTS;
      }
      zvacc__InitModel(m.get());
      m->name = nm;
      sp->locked_path = path;
    } else {
      if (!FileExists(path)) return ZV_ST_NOTFOUND;
      if (mode == 3) {
        if ((s = zvacc__Lock(path))) return s;
        // Recorded as soon as the lock is taken: zvacc__CloseSpace, which each failure below goes
        // through, releases the lock by this path.
        sp->locked_path = path;
      } else if (zvacc__LockedByOther(path)) {
        return ZV_ST_LOCKED;
      }
      // Each test runs only while s is still 0, so the first reason found is the one returned. A
      // model with a password is not opened, and one with overlays is not opened for change in
      // space 1.
      s = zvacc__LoadModel(path, m.get(), false);
      if (!s && !m->password.empty()) s = ZV_ST_PASSWORD;
      if (!s && m->live > sp->limit) {
        zvacc_Report(path.c_str(), 0, "%d elements, more than the limit of %d",
                     m->live, sp->limit);
        s = ZV_ST_TOOLARGE;
      }
      if (!s && mode == 3 && space == 1 && !m->overlays.empty()) s = ZV_ST_PARENT1;
      if (s) {
        zvacc__CloseSpace(sp);
        return s;
      }
      m->name = nm;
    }
    sp->model = std::move(m);
  } catch (const std::bad_alloc &) {
    zvacc__CloseSpace(sp);
    return ZV_ST_NOMEMORY;
  }
  sp->current = sp->model.get();
  sp->dir = dir;
  sp->writable = mode != 2;
  sp->subpart = sp->kept_subpart = 0;
  sp->own_level = false;
  return 0;
}

// Files the space's model under the given name, which need not be the one it was opened by. Mode 3
// refuses a name that exists, mode 4 replaces it. The lock of the target may belong to the space,
// to an earlier filing of the held group, or to this call alone, and only in the last case does
// this call release it.
int16_t ZV_bufile(int32_t mode, int32_t space, const char *group,
                  const char *user, const char *name, int32_t code) {
  int st = zvacc__Enter("ZV_bufile", "%d %d %.4s %.6s %.20s %d", mode, space,
                        group ? group : "", user ? user : "",
                        name ? name : "", code);
  if (st >= 0) return (int16_t)st;
  zvacc__ClearFileError();
  zvacc_Space *sp = zvacc__Space(space);
  if (!sp || !sp->model || (mode != 3 && mode != 4)) return ZV_ST_INVALID;
  std::string dir, nm;
  int16_t s = zvacc__UserDir(group, user, true, &dir);
  if (s) return s;
  if (!zvacc__FieldName(name, 20, &nm)) {
    zvacc_Report(dir.c_str(), 0, "model name refused");
    return ZV_ST_INVALID;
  }
  // Drops the last part of the path, leaving the group's folder: "/x/GRP/USER" gives "/x/GRP". A
  // file ".locked" there stops filing by merely existing; its content is not read.
  std::string gdir = dir.substr(0, dir.rfind('/'));
  if (FileExists(gdir + "/.locked")) return ZV_ST_GROUPLOCK;
  if (access(gdir.c_str(), X_OK) != 0) return ZV_ST_GRPDENIED;
  std::string path = zvacc__ModelPath(dir, nm);
  if ((s = zvacc__MayFile(path))) return s;
  bool own = path == sp->locked_path;
  /* A name filed before in the same held group: its lock is held. */
  bool held = false;
  for (const zvacc_HeldFiling &h : g_held)
    held = held || h.path == path;
  // zvacc__Lock answers "locked" even for a lock this process already holds, so it must not be
  // asked when the space or a held filing has it. A model open for change in the other space is
  // refused by that same answer.
  if (!own && !held && (s = zvacc__Lock(path))) return s;
  // Looked at only under the lock. From here a refusal is kept in s and not returned at once, so
  // that a lock taken just above is released on the way out.
  if (FileExists(path)) {
    if (mode == 3) s = ZV_ST_EXISTS;
    else if (access(path.c_str(), W_OK) != 0) s = ZV_ST_READONLY;
    else {
      // Loaded only to learn whether the existing model has a password. A file that cannot be
      // loaded raises no objection and may be replaced.
      zvacc_Model head;
      if (zvacc__LoadModel(path, &head, true) == 0 && !head.password.empty())
        s = ZV_ST_PASSWORD;
    }
  }
  if (!s) zvacc__ComputeExtents(sp->model.get());
  if (!s && g_holding) {
    std::string tmp;
    s = zvacc__WriteModelTemp(path, *sp->model, &tmp);
    if (!s) {
      try {
        /* The lock goes with the held filing: the space lets it go no
        ** more when it opens its next model. */
        g_held.push_back({tmp, path, nm, !held});
      } catch (const std::bad_alloc &) {
        unlink(tmp.c_str());
        s = ZV_ST_NOMEMORY;
      }
      // The space stops being the owner only after the entry is safely queued. Later filings of
      // this name find the lock through g_held or, once the group has ended, take it afresh.
      if (!s && own) sp->locked_path.clear();
    }
    // A failed filing gives back only a lock that this call took. After a success the lock stays
    // until zvacc__EndHolding.
    if (s && !own && !held) zvacc__Unlock(path);
    return s;
  }
  if (!s) s = zvacc__SaveModel(dir, nm, *sp->model);
  if (!own && !held) zvacc__Unlock(path);
  return s;
}

/* ---- held filings ------------------------------------------------------ */

void zvacc_HoldFilings(void) {
  // A group still held is dropped first, with its temporaries and locks, so the new one starts
  // empty.
  zvacc_DropFilings();
  g_holding = true;
}

/* Ends the holding: each held temporary replaces its model (commit) or is
** removed; the locks go. */
static int16_t zvacc__EndHolding(bool commit, char failed[21]) {
  int16_t result = 0;
  // Goes in the order of filing and stops replacing at the first failure, without undoing what was
  // done. If the second of three fails, the first model stays replaced, the second's name goes
  // into failed, and the third's temporary is removed. Locks are released in each of these cases.
  for (const zvacc_HeldFiling &h : g_held) {
    if (commit && result == 0) {
      result = zvacc__ReplaceModel(h.tmp, h.path);
      // 21 bytes hold a name of 20 characters and its NUL.
      if (result && failed) snprintf(failed, 21, "%s", h.name.c_str());
    } else {
      unlink(h.tmp.c_str());
      zvtmp_Forget(h.tmp.c_str());
    }
    if (h.lock) zvacc__Unlock(h.path);
  }
  g_held.clear();
  g_holding = false;
  return result;
}

// Returns 0 with an empty failed when all replacements succeed, and also when nothing was held.
int16_t zvacc_CommitFilings(char failed[21]) {
  if (failed) failed[0] = '\0';
  zvacc__ClearFileError();
  return zvacc__EndHolding(true, failed);
}

void zvacc_DropFilings(void) { zvacc__EndHolding(false, nullptr); }

int16_t ZV_buddwg(int32_t one, const char *group, const char *user,
                  const char *name, int32_t code) {
  int st = zvacc__Enter("ZV_buddwg", "%d %.4s %.6s %.20s %d", one,
                        group ? group : "", user ? user : "",
                        name ? name : "", code);
  if (st >= 0) return (int16_t)st;
  std::string dir, nm;
  int16_t s = zvacc__UserDir(group, user, false, &dir);
  if (s) return s;
  if (!zvacc__FieldName(name, 20, &nm)) {
    zvacc_Report(dir.c_str(), 0, "model name refused");
    return ZV_ST_INVALID;
  }
  std::string path = zvacc__ModelPath(dir, nm);
  if (!FileExists(path)) return ZV_ST_NOTFOUND;
  /* Never delete a model that a writer, here or elsewhere, holds open. */
  if ((s = zvacc__Lock(path))) return s;
  // Removing a file needs write permission on its folder, not on the file. The test of the file
  // itself is what protects a model marked read-only, since unlink would not look at that.
  if (access(path.c_str(), W_OK) != 0 || access(dir.c_str(), W_OK) != 0)
    s = ZV_ST_READONLY;
  else if (unlink(path.c_str()) != 0)
    s = ZV_ST_READONLY;
  zvacc__Unlock(path);
  return s;
}

int16_t ZV_budtxt(int32_t mode, int32_t space, char *text, int32_t code) {
  int st = zvacc__Enter("ZV_budtxt", "%d %d %d", mode, space, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !text) return ZV_ST_INVALID;
  // Mode 1 copies the description out, and text then needs room for 73 bytes. Any other mode
  // stores text as the new description.
  if (mode == 1) {
    size_t n = std::min<size_t>(m->description.size(), 72);
    memcpy(text, m->description.data(), n);
    text[n] = 0;
    return 0;
  }
  std::string d;
  // Reads up to 72 characters or to the NUL. Control characters turn into blanks before the
  // trailing blanks are dropped, so "AB" followed by a tab and a newline is kept as "AB".
  for (size_t i = 0; i < 72 && text[i]; i++) {
    unsigned char c = (unsigned char)text[i];
    d += (c < 0x20 || c == 0x7f) ? ' ' : (char)c;
  }
  while (!d.empty() && d.back() == ' ') d.pop_back();
  m->description = d;
  return 0;
}

/* ---- elements --------------------------------------------------------- */

int16_t ZV_buadd(int32_t one, int32_t space, int32_t itype,
                 const int32_t *data, int32_t *element, int32_t code) {
  int st = zvacc__Enter("ZV_buadd", "%d %d %d %d", one, space, itype, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  if (!sp) return ZV_ST_INVALID;
  // The element goes into the subpart selected by ZV_bucds, ZV_bubdtl or ZV_buview, 0 being the
  // model level, and starts out shown.
  return zvacc__AddElement(space, itype, data, sp->subpart, 1, element);
}

/* The buffer of zvacc_ElementBuffer, zero at start, and the buffers
** callers registered, each with how many words from its start may be
** non-zero.  The table is short (a handful of handlers' buffers), so a
** linear search costs less than any clear. */
static int32_t zvacc__elem_buffer[ZV_MAX_ELEMENT_WORDS];
struct zvacc_KnownBuffer {
  int32_t *data;
  size_t used;
};
// Entry 0 is the module's own buffer and stays for good; zvacc_UnregisterElementBuffer starts its
// search at 1 for that reason.
static std::vector<zvacc_KnownBuffer> zvacc__known = {{zvacc__elem_buffer, 0}};

int32_t *zvacc_ElementBuffer(void) { return zvacc__elem_buffer; }

void zvacc_RegisterElementBuffer(int32_t *data) {
  if (!data) return;
  // A buffer registered twice keeps its one entry. A second would never be reached by the search,
  // and clearing the buffer again would wipe the element in it.
  for (auto &k : zvacc__known)
    if (k.data == data) return;
  // Makes the count of 0 stored below true. The buffer must therefore have room for
  // ZV_MAX_ELEMENT_WORDS words, whatever the size of the elements read into it.
  memset(data, 0, ZV_MAX_ELEMENT_WORDS * sizeof(int32_t));
  zvacc__known.push_back({data, 0});
}

// Buffers are recognised by address alone, so unregister one before its memory is freed. Otherwise
// another buffer at the same address would be matched with the old count and not cleared far
// enough.
void zvacc_UnregisterElementBuffer(int32_t *data) {
  for (size_t i = 1; i < zvacc__known.size(); i++)
    if (zvacc__known[i].data == data) {
      zvacc__known.erase(zvacc__known.begin() + (long)i);
      return;
    }
}

// Copies an element's words and leaves zeros after them up to ZV_MAX_ELEMENT_WORDS, so a handler
// can read past a short element. data must have room for that many words.
int16_t ZV_buget(int32_t mode, int32_t space, int32_t element, int32_t *itype,
                 int32_t *data, int32_t code) {
  int st = zvacc__Enter("ZV_buget", "%d %d %d %d", mode, space, element, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || !data) return ZV_ST_INVALID;
  if (e->len > ZV_MAX_ELEMENT_WORDS) return ZV_ST_TOOLARGE;
  memcpy(data, zvacc__Words(m, *e), e->len * sizeof(int32_t));
  // A buffer that is not registered may hold anything, so all of it after the element is cleared.
  size_t dirty = ZV_MAX_ELEMENT_WORDS;
  for (auto &k : zvacc__known)
    if (k.data == data) {
      // Only what the last read left behind needs clearing. After 40 words, an element of 12
      // clears words 12 to 39; an element of 30 read next clears nothing, since words 12 to 29 are
      // overwritten and the rest are zero already. This holds only while callers write nothing
      // past the used words of a registered buffer.
      dirty = std::max(k.used, (size_t)e->len);
      k.used = e->len;
      break;
    }
  memset(data + e->len, 0, (dirty - e->len) * sizeof(int32_t));
  if (itype) *itype = e->itype;
  return 0;
}

// On success the caller's pointer is set to 0, so it cannot be used again by mistake; on a refusal
// it is left alone.
int16_t ZV_budel(int32_t one, int32_t space, int32_t *element, int32_t code) {
  int st = zvacc__Enter("ZV_budel", "%d %d %d %d", one, space,
                        element ? *element : 0, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = element ? zvacc__Find(m, *element) : nullptr;
  if (!e) return ZV_ST_INVALID;
  zvacc__DeleteElem(m, e);
  *element = 0;
  return 0;
}

int16_t ZV_biityp(int32_t space, int32_t element) {
  int st = zvacc__Enter("ZV_biityp", "%d %d", space, element);
  if (st >= 0) return (int16_t)st;
  zvacc_Elem *e = zvacc__Find(zvacc__Current(space), element);
  return e ? (int16_t)e->itype : (int16_t)-1;
}

int16_t ZV_bisho(int32_t space, int32_t element) {
  int st = zvacc__Enter("ZV_bisho", "%d %d", space, element);
  if (st >= 0) return (int16_t)st;
  zvacc_Elem *e = zvacc__Find(zvacc__Current(space), element);
  // A hidden element and a missing one both answer 0; ZV_biityp tells them apart, giving -1 for a
  // missing one.
  return e ? (int16_t)e->show : (int16_t)0;
}

int16_t ZV_busho(int32_t mode, int32_t space, int32_t element, int32_t code) {
  int st = zvacc__Enter("ZV_busho", "%d %d %d %d", mode, space, element, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Elem *e = zvacc__Find(zvacc__Current(space), element);
  if (!e || (mode != 1 && mode != 2)) return ZV_ST_INVALID;
  e->show = mode == 1 ? 1 : 0;
  return 0;
}

/* ---- walk --------------------------------------------------------------- */

static bool InSubpart(const zvacc_Elem &e, int32_t sub) {
  // Subpart 0 as the filter lets through the elements of all subparts, not only those of the model
  // level.
  return !e.deleted && (sub == 0 || e.subpart == sub);
}

/* Marks, by slot, every element another live element reaches: the
** members of the model's symbol definitions and of its instances, the
** attributes of its elements, the subordinates of its composite deltas
** and the parts of its dimensions. */
static void MarkReached(const zvacc_Model *m, std::vector<char> *reached) {
  reached->assign(m->elems.size(), 0);
  auto mark = [&](int32_t ptr) {
    int32_t slot = m->slot_of.Find(ptr);
    if (slot >= 0) (*reached)[(size_t)slot] = 1;
  };
  auto live = [&](int32_t ptr) {
    int32_t slot = m->slot_of.Find(ptr);
    return slot >= 0 && !m->elems[(size_t)slot].deleted;
  };
  // Symbol definitions mark their members unconditionally, while instances and attribute owners do
  // so only if they are live: what a deleted element pointed to counts as free again. Marking a
  // deleted member does no harm, as OwnElement drops it anyway.
  for (const auto &d : m->symdefs)
    for (int32_t p : d.second) mark(p);
  for (const auto &i : m->members)
    if (live(i.first))
      for (int32_t p : i.second) mark(p);
  for (const auto &a : m->attrs)
    if (live(a.first))
      for (const zvacc_AttrLink &l : a.second) mark(l.attr);
  std::vector<int32_t> parts;
  for (const zvacc_Elem &e : m->elems) {
    if (e.deleted || !(e.itype == 1511 || (e.itype >= 1300 && e.itype <= 1327))) continue;
    parts.clear();
    zvacc__CompositeMembers(m, e, &parts);
    for (int32_t p : parts) mark(p);
  }
}

/* An element of the model level's own walk (ZV_MODEL_LEVEL). */
static bool OwnElement(const zvacc_Space *sp, const zvacc_Elem &e, int32_t slot) {
  // Elements added after the marks were made have slots beyond own_reached and count as not
  // reached.
  return !e.deleted && e.subpart == 0 && e.itype != 1000 && e.itype != 1080 &&
         !((size_t)slot < sp->own_reached.size() && sp->own_reached[(size_t)slot]);
}

// One step of a walk: current 1 asks for the first element, any other value for the one after it.
// The end gives ZV_ST_MORE with *next 0. The walk covers the selected subpart. At subpart 0 it
// covers the elements of all subparts, or with own_level only those of the model level that no
// other element reaches.
int16_t ZV_bunext(int32_t one, int32_t space, int32_t current, int32_t *next,
                  int32_t code) {
  int st = zvacc__Enter("ZV_bunext", "%d %d %d %d", one, space, current, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !next) return ZV_ST_INVALID;
  *next = 0;
  int32_t sub = sp->subpart;
  if (sp->own_level && sub == 0) {
    int32_t slot = 0;
    if (current == 1) {
      // Marking goes through the whole model, so it is done once, at the start. Later steps use
      // the same marks, and a walk of this kind must begin with current 1 after the model has
      // changed.
      MarkReached(m, &sp->own_reached);
    } else {
      slot = m->slot_of.Find(current);
      if (slot < 0) return ZV_ST_INVALID;
      slot++;
    }
    while (slot < (int32_t)m->elems.size() && !OwnElement(sp, m->elems[(size_t)slot], slot)) slot++;
    if (slot >= (int32_t)m->elems.size()) return ZV_ST_MORE;
    *next = m->elems[(size_t)slot].ptr;
    return 0;
  }
  int32_t slot;
  if (current == 1) {
    // Subpart 0 goes through the slots in order; any other follows its own list, where a slot of
    // -1 means the end or a subpart without elements.
    if (sub == 0) slot = m->elems.empty() ? -1 : 0;
    else {
      auto it = m->subs.find(sub);
      slot = it == m->subs.end() ? -1 : it->second.first;
    }
  } else {
    // Asks the index and not zvacc__Find, which would reject an element deleted since the last
    // step.
    int32_t at = m->slot_of.Find(current);
    if (at < 0) return ZV_ST_INVALID;
    const zvacc_Elem &c = m->elems[(size_t)at];
    // An element of another subpart is refused, because its link would lead the walk along that
    // subpart's list.
    if (sub != 0 && c.subpart != sub) return ZV_ST_INVALID;
    slot = sub == 0 ? at + 1 : c.next_in_sub;
  }
  /* Deleted elements keep their links, so a walk survives deletes. */
  while (slot >= 0 && slot < (int32_t)m->elems.size() &&
         !InSubpart(m->elems[slot], sub))
    slot = sub == 0 ? slot + 1 : m->elems[slot].next_in_sub;
  if (slot < 0 || slot >= (int32_t)m->elems.size()) return ZV_ST_MORE;
  *next = m->elems[slot].ptr;
  return 0;
}

/* ---- details, views, subparts ------------------------------------------- */

zvacc_Detail *zvacc__FindDetail(zvacc_Model *m, int32_t detail) {
  /* Negated wide: the least int32_t names no detail, and must not wrap. */
  const int64_t n = detail < 0 ? -(int64_t)detail : detail;
  // Either sign names the same detail: 3 and -3 both look up number 3. 0 names none, and neither
  // does the least int32_t, which becomes 2147483648.
  if (n < 1 || n > INT32_MAX) return nullptr;
  auto at = m->detail_at.find((int32_t)n);
  return at == m->detail_at.end() ? nullptr : &m->details[at->second];
}

void zvacc__AddDetail(zvacc_Model *m, const zvacc_Detail &d) {
  // The index entry is made first and taken back if the detail cannot be stored, so the index
  // never names a detail that is not there. d.n must be new to the model: emplace would keep an
  // older entry for it.
  auto at = m->detail_at.emplace(d.n, (uint32_t)m->details.size()).first;
  try {
    m->details.push_back(d);
  } catch (...) {
    m->detail_at.erase(at);
    throw;
  }
  m->top_detail = std::max(m->top_detail, d.n);
}

/* The numbers of the details that went left the index with them (an
** erase, which takes no memory): the others are only placed again. */
void zvacc__DetailsGone(zvacc_Model *m) {
  // Positions shift when a detail is erased: with details 1, 2 and 3, erasing 2 moves 3 from
  // position 2 to 1. Each detail left must still have its index entry, since the result of find is
  // used unchecked. The highest number may fall, so the number of a deleted last detail can be
  // given out again.
  m->top_detail = 0;
  for (size_t i = 0; i < m->details.size(); i++) {
    m->detail_at.find(m->details[i].n)->second = (uint32_t)i;
    m->top_detail = std::max(m->top_detail, m->details[i].n);
  }
}

static zvacc_View *FindView(zvacc_Model *m, int32_t n) {
  for (auto &v : m->views)
    if (v.n == n) return &v;
  return nullptr;
}

// Selector 3 lists the details by their negated numbers, 1 the view numbers, 2 the view ids. list
// carries no length, so the caller must provide room for every detail or view of the model. A
// model without details gives ZV_ST_MORE, one without views gives 0 with a count of 0.
int16_t ZV_budrct(int32_t selector, int32_t space, int32_t *count,
                  int32_t *list, int32_t code) {
  int st = zvacc__Enter("ZV_budrct", "%d %d %d", selector, space, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !count || !list) return ZV_ST_INVALID;
  *count = 0;
  if (selector == 3) {
    for (auto &d : m->details) list[(*count)++] = -d.n;
    return *count ? 0 : ZV_ST_MORE;
  }
  if (selector != 1 && selector != 2) return ZV_ST_INVALID;
  for (auto &v : m->views) {
    if (selector == 1) list[*count] = v.n;
    else {
      // An id fills one word as four characters, its two followed by two blanks.
      char id[4] = {v.id[0], v.id[1], ' ', ' '};
      memcpy(&list[*count], id, 4);
    }
    (*count)++;
  }
  return 0;
}

int16_t ZV_bucds(int32_t selector, int32_t space, int32_t one,
                 int32_t *subpart, int32_t *out, int32_t code) {
  int st = zvacc__Enter("ZV_bucds", "%d %d %d %d %d", selector, space, one,
                        subpart ? *subpart : 0, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !subpart) return ZV_ST_INVALID;
  if (selector == 2) {
    // The level's own walk also has subpart 0, so it is reported by its own value; giving that
    // value back selects the same kind of walk again. The value is remembered in the space as
    // well.
    sp->kept_subpart = sp->own_level && sp->subpart == 0 ? ZV_MODEL_LEVEL : sp->subpart;
    *subpart = sp->kept_subpart;
    if (out) *out = sp->kept_subpart;
    return 0;
  }
  if (selector != 1) return ZV_ST_INVALID;
  // Code 444 goes back to the subpart last remembered by selector 2 and ignores *subpart.
  int32_t s = code == 444 ? sp->kept_subpart : *subpart;
  const bool own = s == ZV_MODEL_LEVEL;
  // 1000 and ZV_MODEL_LEVEL both select subpart 0; only the second limits the walk to the level's
  // own elements.
  if (s == 1000 || own) s = 0;
  // Negative numbers are details and positive ones views. An unknown one is refused before
  // anything is set, so the earlier selection stays, also when a remembered detail has been
  // deleted meanwhile.
  if (s < 0 && !zvacc__FindDetail(m, s)) return ZV_ST_MORE;
  if (s > 0 && !FindView(m, s)) return ZV_ST_MORE;
  sp->subpart = s;
  sp->own_level = own;
  if (out) *out = own ? ZV_MODEL_LEVEL : s;
  return 0;
}

int16_t ZV_bubdtl(int32_t one, int32_t space, int32_t *number, int32_t *out,
                  int32_t code) {
  int st = zvacc__Enter("ZV_bubdtl", "%d %d %d", one, space, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !number) return ZV_ST_INVALID;
  if (m->details.size() >= ZV_MAX_DETAILS) return ZV_ST_MORE;
  // One above the highest, so gaps are not filled: details 1, 2 and 5 are followed by 6.
  const int32_t n = m->top_detail + 1;
  try {
    zvacc__AddDetail(m, {n, ""});
  } catch (const std::bad_alloc &) {
    return ZV_ST_NOMEMORY;
  }
  // The new detail is selected at once, so elements added next go into it.
  sp->subpart = -n;
  *number = -n;
  if (out) *out = -n;
  return 0;
}

int16_t ZV_bufdtl(int32_t space, int32_t detail, int32_t code) {
  int st = zvacc__Enter("ZV_bufdtl", "%d %d %d", space, detail, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !zvacc__FindDetail(m, detail)) return ZV_ST_MORE;
  // Cannot overflow: zvacc__FindDetail has already refused the least int32_t.
  const int32_t n = detail < 0 ? -detail : detail;
  auto list = m->subs.find(-n);
  if (list != m->subs.end()) {
    // The link is read after the element is deleted, which works because a deleted element keeps
    // its slot and its link.
    for (int32_t slot = list->second.first; slot >= 0; slot = m->elems[(size_t)slot].next_in_sub)
      if (!m->elems[(size_t)slot].deleted) zvacc__DeleteElem(m, &m->elems[(size_t)slot]);
    m->subs.erase(list);
  }
  // The position must be read from the index entry before that entry goes, and both must be gone
  // before zvacc__DetailsGone places the rest.
  auto at = m->detail_at.find(n);
  m->details.erase(m->details.begin() + at->second);
  m->detail_at.erase(at);
  zvacc__DetailsGone(m);
  // A space must not stay on a detail that no longer exists; it falls back to the model level.
  if (sp && sp->subpart == -n) sp->subpart = 0;
  return 0;
}

int16_t ZV_gdtlnm(int32_t space, int32_t detail, char name[9]) {
  int st = zvacc__Enter("ZV_gdtlnm", "%d %d", space, detail);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Detail *d = m ? zvacc__FindDetail(m, detail) : nullptr;
  if (!d || !name) return ZV_ST_INVALID;
  // Clearing all 9 bytes ends the name with a NUL whatever its length and leaves no old characters
  // behind it.
  memset(name, 0, 9);
  memcpy(name, d->name.data(), std::min<size_t>(8, d->name.size()));
  return 0;
}

int16_t ZV_adtlnm(int32_t space, int32_t detail, const char *name) {
  int st = zvacc__Enter("ZV_adtlnm", "%d %d %.8s", space, detail, name ? name : "");
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Detail *d = m ? zvacc__FindDetail(m, detail) : nullptr;
  if (!d || !name) return ZV_ST_INVALID;
  std::string s;
  for (size_t i = 0; i < 8 && name[i]; i++) {
    unsigned char c = (unsigned char)name[i];
    // One bad character refuses the whole name. The detail is changed only at the end, so it then
    // keeps its old name.
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return ZV_ST_INVALID;
    s += (char)c;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  d->name = s;
  return 0;
}

// Mode 1 reads a view, with null for any output not wanted. Modes 2 and 3 write one, making it if
// it is missing, and select it as the subpart; they differ only in that mode 3 accepts view 0 and
// picks a number itself.
int16_t ZV_buview(int32_t mode, int32_t space, int32_t view, char *id,
                  int32_t *word, float values[4], float matrix[16],
                  int32_t code) {
  int st = zvacc__Enter("ZV_buview", "%d %d %d %d", mode, space, view, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m) return ZV_ST_INVALID;
  if (mode == 1) {
    zvacc_View *v = FindView(m, view);
    if (!v) return ZV_ST_MORE;
    if (id) memcpy(id, v->id, 2);
    if (word) *word = v->n;
    if (values) memcpy(values, v->values, sizeof v->values);
    if (matrix) memcpy(matrix, v->matrix, sizeof v->matrix);
    return 0;
  }
  if (mode != 2 && mode != 3) return ZV_ST_INVALID;
  if (!values || view < 0 || (mode == 2 && view == 0)) return ZV_ST_INVALID;
  if (view == 0) {
    // Takes the lowest free number, so gaps are filled here: views 1, 2 and 4 give 3.
    view = 1;
    while (FindView(m, view)) view++;
  }
  zvacc_View *v = FindView(m, view);
  if (!v) {
    if (m->views.size() >= ZV_MAX_VIEWS) return ZV_ST_FULL;
    m->views.push_back({});
    v = &m->views.back();
    v->n = view;
  }
  // A null or empty id becomes two blanks, and the second character is read only if the first is
  // not the NUL. Characters not allowed in an id turn into blanks here, where ZV_adtlnm would
  // refuse the name.
  char raw[2] = {id ? id[0] : ' ', (id && id[0]) ? id[1] : ' '};
  for (int i = 0; i < 2; i++) {
    unsigned char c = (unsigned char)raw[i];
    v->id[i] = (c < 0x20 || c > 0x7e || c == '"' || c == '\\') ? ' ' : (char)c;
  }
  memcpy(v->values, values, sizeof v->values);
  // Without a matrix the view gets zeros, even if it had a matrix before.
  if (matrix) memcpy(v->matrix, matrix, sizeof v->matrix);
  else std::fill(std::begin(v->matrix), std::end(v->matrix), 0.0f);
  if (word) *word = view;
  sp->subpart = view;
  return 0;
}

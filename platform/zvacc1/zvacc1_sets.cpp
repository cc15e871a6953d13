/*
** zvacc1_sets.cpp -- sets: a set is an element of item type 1000 that
** carries its name; its members are a relation kept beside the elements
** (a list per set, a chain of memberships per element), so that a set of
** every element of a large model never meets the largest element.  Also
** the MEMBERS and SET lines of a model file and what is settled once a
** whole file has been read.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

/* ---- the relation ------------------------------------------------------- */

static bool IsSet(zvacc_Model *m, int32_t ptr) {
  zvacc_Elem *e = zvacc__Find(m, ptr);
  return e && e->itype == 1000;
}

// Records one membership from both sides: a link at the head of the element's chain and an entry
// in the set's member list, with the live count. It answers false for an unknown element or one
// already in the set. It doesn't check that set is a set element or differs from the element, so
// callers test that first.
bool zvacc__AddMember(zvacc_Model *m, int32_t set, int32_t element) {
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e) return false;
  // The duplicate test walks the element's own chain, so its cost grows with the sets this element
  // is in, not with the size of the set.
  for (int32_t l = e->set_link; l >= 0; l = m->links[(size_t)l].next)
    if (m->links[(size_t)l].set == set) return false;
  // The new link takes the old head as its next before the head moves. With 5 links and a head of
  // 2, link 5 becomes {set, 2} and the head 5. Links are indexes, which stay valid when the vector
  // reallocates.
  m->links.push_back({set, e->set_link});
  e->set_link = (int32_t)m->links.size() - 1;
  zvacc_SetRel &r = m->sets[set];
  r.members.push_back(element);
  r.live++;
  return true;
}

/* A deleted element leaves every set it was in; a deleted set's members
** keep a link to it that the queries skip (pointers are never reused). */
void zvacc__ForgetRelations(zvacc_Model *m, zvacc_Elem *e) {
  // Only the live counts go down here; the member lists still hold the deleted pointer. Readers of
  // a list must therefore test each entry, and members.size() may exceed live.
  for (int32_t l = e->set_link; l >= 0; l = m->links[(size_t)l].next) {
    // Looked up with find, since a subscript would bring back an entry for a set that was deleted
    // earlier.
    auto it = m->sets.find(m->links[(size_t)l].set);
    if (it != m->sets.end()) it->second.live--;
  }
  if (e->itype == 1000) m->sets.erase(e->ptr);
}

/* Live sets of an element, in the order it joined them. */
static std::vector<int32_t> SetsOf(zvacc_Model *m, const zvacc_Elem &e) {
  std::vector<int32_t> out;
  for (int32_t l = e.set_link; l >= 0; l = m->links[(size_t)l].next)
    if (IsSet(m, m->links[(size_t)l].set)) out.push_back(m->links[(size_t)l].set);
  // New links go in at the head of the chain, so the walk gives the newest set first.
  std::reverse(out.begin(), out.end());
  return out;
}

// Reads the member list a set carries in its own words. Word 5 holds the 1-based position of a
// count, and the pointers follow it: with w[4] = 12 and w[11] = 3 they are w[12] to w[14]. A
// position of 1 or less, or past len, means no list and is no error. The caller must have checked
// that there are at least five words.
bool zvacc__OldSetMembers(zvacc_Model *m, const int32_t *w, uint32_t len,
                          std::vector<int32_t> *members, std::string *why) {
  members->clear();
  int32_t l = w[4];
  if (l <= 1 || (uint32_t)l > len) return true;
  int32_t n = w[l - 1];
  char buf[96];
  for (int32_t i = 0; i < n; i++) {
    int32_t p = w[l + i];
    if (!zvacc__Find(m, p)) {
      snprintf(buf, sizeof buf, "member %d (word %d) is not an element of the model",
               p, l + 1 + i);
      *why = buf;
      return false;
    }
    members->push_back(p);
  }
  return true;
}

void zvacc__DropOldSetMembers(std::vector<int32_t> *w) {
  int32_t l = (*w)[4];
  if (l <= 1 || (size_t)l > w->size()) return;
  // A negative count is taken as 0, so only the count word itself is cleared.
  size_t n = (size_t)std::max((*w)[(size_t)l - 1], 0);
  for (size_t i = (size_t)l - 1; i < (size_t)l + n && i < w->size(); i++) (*w)[i] = 0;
  (*w)[4] = 0;
}

// Joins the members of one SET line. Repeated lines for a set add to it, which the lists split by
// PutList rely on, and a pointer given twice is quietly skipped by zvacc__AddMember.
bool zvacc__ParseSetMembers(zvacc_Model *m, int32_t set,
                            const std::vector<int32_t> &members, std::string *why) {
  char buf[96];
  if (!IsSet(m, set)) {
    snprintf(buf, sizeof buf, "SET names %d, which is not a set element", set);
    *why = buf;
    return false;
  }
  // The whole list is checked before the first join, so a refused line leaves the relation as it
  // was.
  for (int32_t p : members)
    if (p == set || !zvacc__Find(m, p)) {
      snprintf(buf, sizeof buf, "SET lists %d, which is not a member it can have", p);
      *why = buf;
      return false;
    }
  for (int32_t p : members) zvacc__AddMember(m, set, p);
  return true;
}

/* ---- operations --------------------------------------------------------- */

int16_t ZV_aset(int32_t space, int32_t set, int32_t count, const int32_t *elements) {
  // A status of 0 or more from zvacc__Enter is already the answer of the call; only a negative one
  // lets the work go on. The other entry points follow the same pattern.
  int st = zvacc__Enter("ZV_aset", "%d %d %d", space, set, count);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  if (!m || !IsSet(m, set) || count < 0 || (count > 0 && !elements))
    return ZV_ST_INVALID;
  for (int32_t i = 0; i < count; i++)
    if (elements[i] == set || !zvacc__Find(m, elements[i])) {
      zvacc_Report(zvacc__ModelFile(space).c_str(), 0,
                   "element %d cannot join set %d", elements[i], set);
      return ZV_ST_INVALID;
    }
  try {
    /* Room for the new members, growing geometrically: sets filled a few
    ** members at a time would otherwise be copied whole at every call. */
    auto room = [count](auto &v) {
      // With capacity 100, 98 entries and 5 to add, 103 does not fit, so the larger of 103 and 200
      // is reserved.
      if (v.capacity() < v.size() + (size_t)count)
        v.reserve(std::max(v.size() + (size_t)count, 2 * v.capacity()));
    };
    // Both lists get their room before the loop, so running out of memory is met before any
    // element has joined and the set is never left half filled.
    room(m->links);
    room(m->sets[set].members);
    for (int32_t i = 0; i < count; i++) zvacc__AddMember(m, set, elements[i]);
  } catch (const std::bad_alloc &) {
    return ZV_ST_NOMEMORY;
  }
  return 0;
}

static int16_t SetBatch(int32_t space, int32_t element, int32_t batch,
                        int32_t *count, int32_t *sets) {
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || !count || !sets || batch < 1) return ZV_ST_INVALID;
  // The list is built anew for each batch, so deleting a set between two calls shifts the entries
  // of later batches.
  return zvacc__Batch(SetsOf(m, *e), batch, ZV_SET_BATCH, count, sets);
}

// Copies one batch, counted from 1, into out, which needs room for size entries. With 25 entries
// and size 10, batch 2 copies 10 and answers ZV_ST_MORE, batch 3 copies 5 and answers 0, and batch
// 4 gives a count of 0, also with status 0.
int16_t zvacc__Batch(const std::vector<int32_t> &all, int32_t batch, size_t size,
                     int32_t *count, int32_t *out) {
  size_t from = (size_t)(batch - 1) * size;
  *count = 0;
  if (from >= all.size()) return 0;
  size_t n = std::min(size, all.size() - from);
  std::copy(all.begin() + (long)from, all.begin() + (long)(from + n), out);
  *count = (int32_t)n;
  return from + n < all.size() ? ZV_ST_MORE : 0;
}

// Gives the first batch only; after ZV_ST_MORE the caller goes on with ZV_gset from batch 2.
int16_t ZV_buqset(int32_t one, int32_t space, int32_t element, int32_t *count,
                  int32_t *sets, int32_t code) {
  int st = zvacc__Enter("ZV_buqset", "%d %d %d %d", one, space, element, code);
  if (st >= 0) return (int16_t)st;
  return SetBatch(space, element, 1, count, sets);
}

int16_t ZV_gset(int32_t space, int32_t element, int32_t batch, int32_t *count,
                int32_t *sets) {
  int st = zvacc__Enter("ZV_gset", "%d %d %d", space, element, batch);
  if (st >= 0) return (int16_t)st;
  return SetBatch(space, element, batch, count, sets);
}

int16_t ZV_setinf(int32_t space, int32_t set, int32_t values[2], char *name) {
  int st = zvacc__Enter("ZV_setinf", "%d %d", space, set);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, set);
  if (!e || e->itype != 1000 || !values || !name) return ZV_ST_INVALID;
  const int32_t *w = zvacc__Words(m, *e);
  size_t n = 0;
  if (e->len >= 10) n = (size_t)std::clamp(w[9], 0, ZV_SET_NAME_MAX);
  // The stored length is also held to the words present: an element of 14 words has 4 after word
  // 10, so at most 16 bytes are read. Testing len > 10 first keeps the unsigned subtraction from
  // wrapping.
  n = std::min(n, (size_t)(e->len > 10 ? (e->len - 10) * 4 : 0));
  const char *text = (const char *)(w + 10);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == 0)) n--;
  memcpy(name, text, n);
  name[n] = 0;
  auto it = m->sets.find(set);
  values[0] = it == m->sets.end() ? 0 : it->second.live;
  values[1] = (int32_t)n;
  return 0;
}

// Collects the pointers an element of type 1511 or 1300 to 1327 holds in its own words; other
// types add nothing. The pointers are passed on as found, without testing that their elements
// exist.
void zvacc__CompositeMembers(const zvacc_Model *m, const zvacc_Elem &e, std::vector<int32_t> *out) {
  const int32_t *w = zvacc__Words(m, e);
  long len = (long)e.len;
  /* A (count, index) pair at word `at` naming pointers inside the element. */
  auto list = [&](long at) {
    if (at < 1 || at + 1 > len) return;
    long n = w[at - 1], p = w[at];
    // With at = 8, w[7] = 3 and w[8] = 20, words 20 to 22 are taken; in an element of 21 words the
    // list stops after two.
    for (long i = 0; i < n && p >= 1 && p + i <= len; i++) out->push_back(w[p + i - 1]);
  };
  if (e.itype == 1511) {
    if (len >= 6 && w[5] > 1) list(w[5]);
  } else if (e.itype >= 1300 && e.itype <= 1327) {
    long d = len >= 4 ? w[3] : 0;
    // Five pairs lie at every second word from d + 2: for d = 20, words 22, 24, 26, 28 and 30.
    if (d > 1)
      for (int i = 0; i < 5; i++) list(d + 2 + 2 * i);
  }
}

int16_t ZV_qmem(int32_t space, int32_t element, int32_t *count, int32_t *members) {
  int st = zvacc__Enter("ZV_qmem", "%d %d", space, element);
  if (st >= 0) return (int16_t)st;
  zvacc_Model *m = zvacc__Current(space);
  zvacc_Elem *e = zvacc__Find(m, element);
  if (!e || !count || !members) return ZV_ST_INVALID;
  std::vector<int32_t> all;
  if (e->itype == 1000) {
    auto it = m->sets.find(element);
    if (it != m->sets.end())
      for (int32_t p : it->second.members)
        if (zvacc__Find(m, p)) all.push_back(p);
  } else {
    zvacc__CompositeMembers(m, *e, &all);
  }
  // There is no batch argument, so ZV_ST_MORE here only tells that the list was cut at
  // ZV_QMEM_MAX.
  size_t n = std::min<size_t>(all.size(), ZV_QMEM_MAX);
  std::copy(all.begin(), all.begin() + (long)n, members);
  *count = (int32_t)n;
  return all.size() > n ? ZV_ST_MORE : 0;
}

/* ---- model files -------------------------------------------------------- */

/* Long lists are written 1000 to a line; lines of one list append. */
static void PutList(std::string &o, const char *key, int32_t owner,
                    const std::vector<int32_t> &list) {
  char buf[32];
  size_t i = 0;
  // The body runs at least once, so an empty list still writes its key and owner. A list of 2500
  // gives lines of 1000, 1000 and 500.
  do {
    snprintf(buf, sizeof buf, "%s %d :", key, owner);
    o += buf;
    for (size_t n = 0; n < 1000 && i < list.size(); n++, i++) {
      snprintf(buf, sizeof buf, " %d", list[i]);
      o += buf;
    }
    o += '\n';
  } while (i < list.size());
}

static bool Live(const zvacc_Model &m, int32_t ptr) {
  int32_t slot = m.slot_of.Find(ptr);
  return slot >= 0 && !m.elems[(size_t)slot].deleted;
}

// Must follow the ELEMENT lines, because the reader refuses a relation naming an element it has
// not yet read. Deleted members are left out for the same reason.
void zvacc__FormatRelations(std::string &o, const zvacc_Model &m) {
  for (auto &s : m.members)
    if (Live(m, s.first)) PutList(o, "MEMBERS", s.first, zvacc__LiveMembers(&m, s.first));
  for (auto &s : m.sets) {
    if (!Live(m, s.first)) continue;
    std::vector<int32_t> live;
    live.reserve((size_t)std::max(s.second.live, 0));
    for (int32_t p : s.second.members)
      if (Live(m, p)) live.push_back(p);
    // An empty set needs no line: zvacc__FinishLoad makes a relation for every set element.
    if (!live.empty()) PutList(o, "SET", s.first, live);
  }
}

int16_t zvacc__FinishLoad(const std::string &path, zvacc_Model *m,
                          const std::vector<uint32_t> &lines) {
  std::string why;
  std::vector<int32_t> members;
  for (size_t slot = 0; slot < m->elems.size(); slot++) {
    zvacc_Elem &e = m->elems[slot];
    if (e.itype == 1000) {
      // The bare subscript creates the relation, so a set without members has an entry too.
      m->sets[e.ptr];
      const int32_t *w = zvacc__Words(m, e);
      if (e.len < 5 || w[4] <= 1) continue;
      long line = slot < lines.size() ? (long)lines[slot] : 0;
      if (!zvacc__OldSetMembers(m, w, e.len, &members, &why)) {
        zvacc_Report(path.c_str(), line, "set %d: %s", e.ptr, why.c_str());
        return ZV_ST_INVALID;
      }
      // zvacc__OldSetMembers lets the set's own pointer through, so it is refused here before any
      // member joins.
      for (int32_t p : members)
        if (p == e.ptr) {
          zvacc_Report(path.c_str(), line, "set %d lists itself as a member", e.ptr);
          return ZV_ST_INVALID;
        }
      for (int32_t p : members) zvacc__AddMember(m, e.ptr, p);
      // Once the members are in the relation, the list is cleared in a copy of the words and the
      // element is resized to the extent measured afterwards. A later save then writes the members
      // as SET lines only.
      std::vector<int32_t> words(w, w + e.len);
      zvacc__DropOldSetMembers(&words);
      uint32_t ext = e.len;
      zvacc__Extent(1000, words.data(), (uint32_t)words.size(), &ext, &why);
      words.resize(ext);
      zvacc__SetWords(m, &e, words);
    } else if (e.itype == 1060 || e.itype == 1061) {
      zvacc_SymKey key;
      if (!zvacc__SymbolKey(m, e, &key)) continue;
      auto it = m->members.find(e.ptr);
      // An instance without a MEMBERS line waits in pending under its key. Of those that have one,
      // the first in slot order becomes the definition for the key, and later ones do not replace
      // it.
      if (it == m->members.end()) m->pending[key].push_back(e.ptr);
      else if (!m->symdefs.count(key)) m->symdefs[key] = it->second;
    }
  }
  // 0 can stand for no cycle because the reader refuses element pointers below 2.
  int32_t loop = zvacc__SymbolCycle(m);
  if (loop) {
    auto it = m->member_lines.find(loop);
    zvacc_Report(path.c_str(), it == m->member_lines.end() ? 0 : it->second,
                 "symbol instance %d lies among its own members", loop);
    return ZV_ST_INVALID;
  }
  m->member_lines.clear();
  return 0;
}

bool zvacc__DimsIndexOk(const int32_t *block, std::string *why) {
  /* How far past each index word the callers read and write: the two
  ** text positions, the arrowheads with their flags and size (six words),
  ** the decimals (three), one word, the text height, and the input
  ** direction's dimension default word, three after the sixth index. */
  static const int reach[6] = {1, 5, 2, 0, 0, 3};
  for (int i = 0; i < 6; i++) {
    int32_t p = block[i];
    // Words 1 to 6 are the indexes themselves, so a target starts at 7 or later. With blocks of 32
    // words, the second index reaches 5 further and may be 7 to 27.
    if (p < 7 || p + reach[i] > ZV_DIMS_WORDS) {
      char buf[96];
      snprintf(buf, sizeof buf, "dimension default index word %d (%d) outside words 7-%d",
               i + 1, p, ZV_DIMS_WORDS - reach[i]);
      *why = buf;
      return false;
    }
  }
  return true;
}

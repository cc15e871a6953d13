/*
** zvacc1_symbols.cpp -- symbol instances and their members.  The members
** of a library symbol are symbol-local elements of the model level (drawn
** around the insertion point (0, 0)); every instance of the symbol shares
** them.  ZV_busymo copies a symbol, and the library symbols it places,
** from the symbol library into the model, refusing one that contains
** itself, so that nothing that walks members recurses without end.
*/
#include "platform/zvacc1/zvacc1_int.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unordered_map>

/* ---- definitions and instances ------------------------------------------- */

bool zvacc__SymbolKey(const zvacc_Model *m, const zvacc_Elem &e, zvacc_SymKey *key) {
  if (e.itype != 1060 && e.itype != 1061) return false;
  const int32_t *w = zvacc__Words(m, e);
  int32_t b = e.len >= 4 ? w[3] : 0;
  if (b <= 1 || (uint32_t)b + 1 > e.len) return false;
  *key = {w[b - 1], w[b]};
  return true;
}

static bool Live(const zvacc_Model *m, int32_t ptr) {
  int32_t slot = m->slot_of.Find(ptr);
  return slot >= 0 && !m->elems[(size_t)slot].deleted;
}

static std::vector<int32_t> LiveOnly(const zvacc_Model *m, const std::vector<int32_t> &v) {
  std::vector<int32_t> out;
  out.reserve(v.size());
  for (int32_t p : v)
    if (Live(m, p)) out.push_back(p);
  return out;
}

std::vector<int32_t> zvacc__LiveMembers(const zvacc_Model *m, int32_t instance) {
  auto it = m->members.find(instance);
  if (it == m->members.end()) return {};
  return LiveOnly(m, it->second);
}

bool zvacc__LinkInstance(zvacc_Model *m, int32_t instance) {
  zvacc_Elem *e = zvacc__Find(m, instance);
  zvacc_SymKey key;
  if (!e || !zvacc__SymbolKey(m, *e, &key)) return false;
  auto it = m->symdefs.find(key);
  if (it == m->symdefs.end()) {
    m->pending[key].push_back(instance);
    return false;
  }
  m->members[instance] = LiveOnly(m, it->second);
  return true;
}

void zvacc__LinkMembers(zvacc_Model *m, int32_t symbol,
                        const std::vector<int32_t> &members, long line) {
  auto &v = m->members[symbol];
  v.insert(v.end(), members.begin(), members.end());
  m->member_lines.emplace(symbol, line);
}

int32_t zvacc__SymbolCycle(const zvacc_Model *m) {
  struct Frame {
    int32_t inst;
    size_t i;
  };
  std::unordered_map<int32_t, char> colour; /* 1 on the path, 2 done */
  std::vector<Frame> path;
  for (auto &kv : m->members) {
    if (colour[kv.first]) continue;
    colour[kv.first] = 1;
    path.push_back({kv.first, 0});
    while (!path.empty()) {
      const std::vector<int32_t> &list = m->members.find(path.back().inst)->second;
      if (path.back().i >= list.size()) {
        colour[path.back().inst] = 2;
        path.pop_back();
        continue;
      }
      int32_t child = list[path.back().i++];
      if (!m->members.count(child) || !Live(m, child)) continue;
      char &c = colour[child];
      if (c == 1) return child;
      if (c == 0) {
        c = 1;
        path.push_back({child, 0});
      }
    }
  }
  return 0;
}

/* ---- copying from the library -------------------------------------------- */

/* Words of an element that hold element pointers (0-based indices):
** an attribute's owners, an offset spline's base, a composite delta's
** subordinates, a dimension's parts. */
static std::vector<size_t> PointerWords(int32_t itype, const int32_t *w, long len) {
  std::vector<size_t> out;
  auto list = [&](long n, long p) { /* n pointers from word p */
    for (long i = 0; i < n && p >= 1 && p + i <= len; i++) out.push_back((size_t)(p + i - 1));
  };
  auto word = [&](long i) { return i >= 1 && i <= len ? (long)w[i - 1] : 0L; };
  if (itype == 1100) {
    long l = word(word(4));
    if (word(4) > 1 && l > 1) list(word(l), l + 1);
  } else if (itype == 510) {
    if (word(2) > 1) list(1, word(2) + 1);
  } else if (itype == 1511) {
    long l = word(6);
    if (l > 1) list(word(l), word(l + 1));
  } else if (itype >= 1300 && itype <= 1327) {
    long d = word(4);
    for (int i = 0; d > 1 && i < 5; i++) list(word(d + 2 + 2 * i), word(d + 3 + 2 * i));
  }
  return out;
}

namespace {

/* One busymo call: the library tables read so far and the symbols met. */
struct Library {
  std::string dir;  /* user folder of the library */
  std::map<int32_t, std::unique_ptr<zvacc_Model>> tables;
  std::map<zvacc_SymKey, int> state; /* 1 being read, 2 ready */
  std::vector<zvacc_SymKey> order;   /* ready symbols, placed ones first */
  std::map<zvacc_SymKey, std::vector<const zvacc_Elem *>> elems;
};

std::string TablePath(const Library &lib, int32_t table) {
  char name[16];
  snprintf(name, sizeof name, "TABLE_%03d", table);
  return zvacc__ModelPath(lib.dir, name);
}

int16_t Read(Library &lib, const zvacc_Model *target, zvacc_SymKey key) {
  lib.state[key] = 1;
  std::string path = TablePath(lib, key.first);
  auto &t = lib.tables[key.first];
  if (!t) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      zvacc_Report(path.c_str(), 0, "no symbol table %03d in the library", key.first);
      return ZV_ST_NOTABLE;
    }
    t = std::make_unique<zvacc_Model>();
    int16_t s = zvacc__LoadModel(path, t.get(), false);
    if (s) return s == ZV_ST_NOTFOUND ? ZV_ST_NOTABLE : s;
  }
  /* A symbol is a detail of its table by its number (a positive one). */
  if (key.second < 1 || !zvacc__FindDetail(t.get(), key.second)) {
    zvacc_Report(path.c_str(), 0, "symbol %d is not in table %03d", key.second, key.first);
    return ZV_ST_NOSYMBOL;
  }
  std::vector<const zvacc_Elem *> &list = lib.elems[key];
  auto sub = t->subs.find(-key.second);
  for (int32_t slot = sub == t->subs.end() ? -1 : sub->second.first; slot >= 0;
       slot = t->elems[(size_t)slot].next_in_sub) {
    const zvacc_Elem &e = t->elems[(size_t)slot];
    if (e.deleted) continue;
    if (e.itype == 1050) {
      zvacc_Report(path.c_str(), 0,
                   "symbol %d holds a ditto (element %d), which a model cannot take over",
                   key.second, e.ptr);
      return ZV_ST_INVALID;
    }
    list.push_back(&e);
    zvacc_SymKey inner;
    if (!zvacc__SymbolKey(t.get(), e, &inner) || target->symdefs.count(inner)) continue;
    int &st = lib.state[inner];
    if (st == 1) {
      zvacc_Report(path.c_str(), 0,
                   "symbol %03d/%d contains itself (through symbol %03d/%d): refused",
                   inner.first, inner.second, key.first, key.second);
      return ZV_ST_INVALID;
    }
    if (st == 0) {
      int16_t s = Read(lib, target, inner);
      if (s) return s;
    }
  }
  lib.state[key] = 2;
  lib.order.push_back(key);
  return 0;
}

} // namespace

static bool IsFolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/* The drive of the symbol library when no symbol drive was chosen: the
** selected drive when it holds the library, else the first drive of the
** store (in name order) that does, so a library kept on a drive of its
** own is found whatever drive the models are on.  The selected drive
** when no drive holds one (its reads then answer 8). */
static char LibraryDrive(const zvacc_Conn &c) {
  if (!c.drive || IsFolder(c.root + "/" + std::string(1, c.drive) + "/SYMB/SYMLIB")) return c.drive;
  std::vector<char> drives;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(c.root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127) drives.push_back(name[0]);
  }
  std::sort(drives.begin(), drives.end());
  for (char d : drives)
    if (IsFolder(c.root + "/" + std::string(1, d) + "/SYMB/SYMLIB")) return d;
  return c.drive;
}

int16_t ZV_busymo(int32_t one, int32_t space, int32_t table, int32_t number,
                  int32_t code) {
  int st = zvacc__Enter("ZV_busymo", "%d %d %d %d %d", one, space, table, number, code);
  if (st >= 0) return (int16_t)st;
  zvacc_Space *sp = zvacc__Space(space);
  zvacc_Model *m = zvacc__Current(space);
  if (!m || table < 0 || table > 999 || number < 1) return ZV_ST_INVALID;
  zvacc_Conn &c = zvacc__conn;
  char drive = c.symdrive ? c.symdrive : LibraryDrive(c);
  if (!drive) return ZV_ST_NODRIVE;
  zvacc_SymKey key{table, number};
  std::vector<int32_t> added, linked;
  std::vector<zvacc_SymKey> defined;
  try {
    Library lib;
    lib.dir = c.root + "/" + std::string(1, drive) + "/SYMB/SYMLIB";
    if (!m->symdefs.count(key)) {
      int16_t s = Read(lib, m, key);
      if (s) return s;
    }
    size_t total = 0;
    for (auto &k : lib.order) total += lib.elems[k].size();
    if ((size_t)m->live + total > (size_t)sp->limit) return ZV_ST_FULL;
    int16_t s = 0;
    std::vector<int32_t> words(ZV_MAX_ELEMENT_WORDS);
    for (auto &k : lib.order) {
      const zvacc_Model *t = lib.tables[k.first].get();
      const std::vector<const zvacc_Elem *> &src = lib.elems[k];
      /* Attributes after the elements they name, so their owners exist;
      ** pointers are known before anything is added. */
      std::vector<const zvacc_Elem *> seq;
      for (const zvacc_Elem *e : src)
        if (e->itype != 1100) seq.push_back(e);
      for (const zvacc_Elem *e : src)
        if (e->itype == 1100) seq.push_back(e);
      std::unordered_map<int32_t, int32_t> to;
      for (size_t i = 0; i < seq.size(); i++) to[seq[i]->ptr] = m->next_ptr + (int32_t)i;
      for (const zvacc_Elem *e : seq) {
        std::fill(words.begin(), words.end(), 0);
        std::copy(zvacc__Words(t, *e), zvacc__Words(t, *e) + e->len, words.begin());
        for (size_t i : PointerWords(e->itype, words.data(), (long)e->len)) {
          auto it = to.find(words[i]);
          words[i] = it == to.end() ? 0 : it->second;
        }
        int32_t ptr = 0;
        s = zvacc__AddElement(space, e->itype, words.data(), 0, e->show, &ptr);
        if (s) break;
        added.push_back(ptr);
      }
      if (s) break;
      std::vector<int32_t> members;
      for (const zvacc_Elem *e : src) members.push_back(to[e->ptr]);
      m->symdefs[k] = members;
      defined.push_back(k);
    }
    if (!s) {
      /* Every instance still waiting for one of these symbols. */
      for (auto &k : defined.empty() ? std::vector<zvacc_SymKey>{key} : defined) {
        auto pit = m->pending.find(k);
        if (pit == m->pending.end()) continue;
        for (int32_t p : pit->second)
          if (Live(m, p) && !m->members.count(p)) {
            m->members[p] = LiveOnly(m, m->symdefs[k]);
            linked.push_back(p);
          }
      }
      if (int32_t loop = zvacc__SymbolCycle(m)) {
        zvacc_Report(zvacc__ModelFile(space).c_str(), 0,
                     "symbol %03d/%d would contain itself through instance %d: refused",
                     table, number, loop);
        s = ZV_ST_INVALID;
      }
    }
    if (s) {
      for (int32_t p : linked) m->members.erase(p);
      for (auto &k : defined) m->symdefs.erase(k);
      for (int32_t p : added)
        if (zvacc_Elem *e = zvacc__Find(m, p)) zvacc__DeleteElem(m, e);
      return s;
    }
    for (int32_t p : linked) {
      zvacc_SymKey k;
      zvacc__SymbolKey(m, *zvacc__Find(m, p), &k);
      auto &v = m->pending[k];
      v.erase(std::remove(v.begin(), v.end(), p), v.end());
      if (v.empty()) m->pending.erase(k);
    }
  } catch (const std::bad_alloc &) {
    for (int32_t p : linked) m->members.erase(p);
    for (auto &k : defined) m->symdefs.erase(k);
    for (int32_t p : added)
      if (zvacc_Elem *e = zvacc__Find(m, p)) zvacc__DeleteElem(m, e);
    return ZV_ST_NOMEMORY;
  }
  return 0;
}

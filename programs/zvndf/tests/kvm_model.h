/*
** kvm_model.h -- a model file of the store read back for the tests: its
** details, views, elements (item type, subpart, show state, words), sets,
** symbol members and attributes, and the blocks of an element's words;
** and two models' elements paired word for word, for the round trips.
*/
#ifndef ZV_PROGRAMS_ZVNDF_TESTS_KVM_MODEL_H
#define ZV_PROGRAMS_ZVNDF_TESTS_KVM_MODEL_H

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kvm {

struct Element {
  long ptr = 0, itype = 0, subpart = 0, show = 1;
  std::vector<int32_t> w;            /* word i is w[i - 1] */
  int32_t Word(long i) const { return i >= 1 && i <= (long)w.size() ? w[(size_t)i - 1] : 0; }
  double Real(long i) const {
    int32_t v = Word(i);
    float f;
    memcpy(&f, &v, 4);
    return f;
  }
  std::string Text(long i, long n) const {
    std::string s;
    for (long b = 0; b < n; b++) {
      int32_t v = Word(i + b / 4);
      s.push_back((char)((uint32_t)v >> (8 * (b % 4))));
    }
    return s;
  }
};

struct View {
  long n = 0;
  std::string id;
  double values[4] = {0, 0, 0, 0};
};

struct Model {
  std::string description;
  std::map<long, std::string> details;          /* number -> name */
  std::vector<View> views;
  std::vector<Element> elements;
  std::map<long, std::vector<long>> sets;        /* set -> members */
  std::vector<long> attributes[3];               /* owner, number, element */
  const Element *Find(long ptr) const {
    for (const Element &e : elements)
      if (e.ptr == ptr) return &e;
    return nullptr;
  }
};

/* Words after ":" of an ELEMENT line: integers, reals (single precision)
** and quoted texts, four characters a word. */
inline void Words(std::istringstream &in, std::vector<int32_t> *w) {
  std::string tok;
  while (in >> std::ws, !in.eof()) {
    if (in.peek() == '"') {
      in.get();
      std::string t;
      std::getline(in, t, '"');
      for (size_t i = 0; i < t.size(); i += 4) {
        char b[4] = {0, 0, 0, 0};
        memcpy(b, t.data() + i, t.size() - i < 4 ? t.size() - i : 4);
        int32_t v;
        memcpy(&v, b, 4);
        w->push_back(v);
      }
      continue;
    }
    in >> tok;
    if (tok.find_first_of(".eE") != std::string::npos) {
      float f = strtof(tok.c_str(), nullptr);
      int32_t v;
      memcpy(&v, &f, 4);
      w->push_back(v);
    } else {
      w->push_back((int32_t)strtoll(tok.c_str(), nullptr, 10));
    }
  }
}

inline std::string Quoted(std::istringstream &in) {
  in >> std::ws;
  if (in.peek() != '"') return "";
  in.get();
  std::string t;
  std::getline(in, t, '"');
  return t;
}

inline Model Parse(const std::string &text) {
  Model m;
  std::istringstream file(text);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "DESCRIPTION") {
      m.description = Quoted(in);
    } else if (key == "DETAIL") {
      long n;
      in >> n;
      m.details[n] = Quoted(in);
    } else if (key == "VIEW") {
      View v;
      in >> v.n;
      v.id = Quoted(in);
      for (double &x : v.values) in >> x;
      m.views.push_back(v);
    } else if (key == "ELEMENT") {
      Element e;
      std::string colon;
      in >> e.ptr >> e.itype >> e.subpart >> e.show >> colon;
      Words(in, &e.w);
      m.elements.push_back(e);
    } else if (key == "SET") {
      long set;
      std::string colon;
      in >> set >> colon;
      long p;
      while (in >> p) m.sets[set].push_back(p);
    } else if (key == "ATTRIBUTE") {
      long o, n, a;
      in >> o >> n >> a;
      m.attributes[0].push_back(o);
      m.attributes[1].push_back(n);
      m.attributes[2].push_back(a);
    }
  }
  return m;
}

/* Per ditto of a model, its x and the name of the detail it places ("?"
** for a detail the model does not hold), sorted. */
inline std::vector<std::pair<long, std::string>> Placed(const Model &m) {
  std::vector<std::pair<long, std::string>> out;
  for (const Element &e : m.elements) {
    if (e.itype != 1050) continue;
    const long detail = -e.Word(e.Word(4));
    auto name = m.details.find(detail);
    out.emplace_back(std::lround(e.Real(e.Word(2))), name == m.details.end() ? "?" : name->second);
  }
  std::sort(out.begin(), out.end());
  return out;
}

/* A word read as a real: a normal number or zero (a small integer is
** neither, so integers never pass for reals). */
inline bool AsReal(int32_t w, float *f) {
  memcpy(f, &w, 4);
  return *f == 0 || std::fpclassify(*f) == FP_NORMAL;
}

/* Two elements alike word for word: equal words, reals within single
** precision (or within `tolerance` of each other, where a format keeps
** fewer digits; bit for bit when `tolerance` is kExact), or pointers to
** elements of their models (kept in *pointers, to be checked against the
** pairing of the elements they point to). */
constexpr float kExact = -1;
inline bool Alike(const Element &a, const Element &b, const std::set<long> &a_ptrs,
                  const std::set<long> &b_ptrs, std::vector<std::pair<long, long>> *pointers,
                  float tolerance = 0) {
  if (a.itype != b.itype || a.subpart != b.subpart || a.show != b.show || a.w.size() != b.w.size())
    return false;
  std::vector<std::pair<long, long>> found;
  for (size_t i = 0; i < a.w.size(); i++) {
    if (a.w[i] == b.w[i]) continue;
    float x, y;
    if (tolerance >= 0 && AsReal(a.w[i], &x) && AsReal(b.w[i], &y) &&
        std::fabs(x - y) <= std::max(tolerance, 4 * FLT_EPSILON * std::max(1.0f, std::fabs(x))))
      continue;
    if (a_ptrs.count(a.w[i]) && b_ptrs.count(b.w[i])) {
      found.push_back({a.w[i], b.w[i]});
      continue;
    }
    return false;
  }
  pointers->insert(pointers->end(), found.begin(), found.end());
  return true;
}

/* The elements of model x paired with alike ones of model y, in any
** order: each x element's pointer -> its y element's (absent when none
** is alike); *unpaired the y elements left over; *pointers the pointer
** words met, (x pointer, y pointer), which the pairing must map alike. */
struct Pairing {
  std::map<long, long> to_y;
  std::vector<const Element *> lost, unpaired;
  std::vector<std::pair<long, long>> pointers;
  long Mapped(long p) const {
    auto it = to_y.find(p);
    return it == to_y.end() ? -1 : it->second;
  }
};

inline Pairing Pair(const Model &x, const Model &y, float tolerance = 0) {
  Pairing r;
  std::set<long> x_ptrs, y_ptrs;
  for (const Element &e : x.elements) x_ptrs.insert(e.ptr);
  for (const Element &e : y.elements) y_ptrs.insert(e.ptr);
  std::vector<bool> used(y.elements.size(), false);
  for (const Element &a : x.elements) {
    size_t i = 0;
    while (i < used.size() && (used[i] || !Alike(a, y.elements[i], x_ptrs, y_ptrs, &r.pointers, tolerance))) i++;
    if (i == used.size()) {
      r.lost.push_back(&a);
      continue;
    }
    used[i] = true;
    r.to_y[a.ptr] = y.elements[i].ptr;
  }
  for (size_t i = 0; i < used.size(); i++)
    if (!used[i]) r.unpaired.push_back(&y.elements[i]);
  return r;
}

/* A model's user attributes as (owner, number, attribute element), its
** pointers mapped by `map` (identity when null). */
template <class Map>
std::multiset<std::tuple<long, long, long>> Attributes(const Model &m, Map map) {
  std::multiset<std::tuple<long, long, long>> out;
  for (size_t i = 0; i < m.attributes[0].size(); i++)
    out.insert({map(m.attributes[0][i]), m.attributes[1][i], map(m.attributes[2][i])});
  return out;
}

/* Lists of pointers (sets, symbol members) with their pointers mapped,
** and their keys too when the keys are elements. */
template <class Map>
std::map<long, std::vector<long>> MappedLists(const std::map<long, std::vector<long>> &lists, Map map,
                                              bool keys_are_elements) {
  std::map<long, std::vector<long>> out;
  for (const auto &[k, list] : lists) {
    std::vector<long> &v = out[keys_are_elements ? map(k) : k];
    for (long p : list) v.push_back(map(p));
  }
  return out;
}

/* One filed model as a comparison takes it: its elements, attributes and
** sets (Model), its symbols' members, the number of its overlays (their
** lines name other models), and every other line as it stands. */
struct Filed {
  Model m;
  std::map<long, std::vector<long>> members;
  size_t overlays = 0;
  std::vector<std::string> other;
};

inline Filed ParseFiled(const std::string &text) {
  Filed f;
  f.m = Parse(text);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, colon;
    words >> key;
    if (key == "ELEMENT" || key == "ATTRIBUTE" || key == "SET") continue;
    if (key == "OVERLAY") {
      f.overlays++;
    } else if (key == "MEMBERS") {
      long owner = 0;
      words >> owner >> colon;
      for (long p; words >> p;) f.members[owner].push_back(p);
    } else {
      f.other.push_back(line);
    }
  }
  return f;
}

}  // namespace kvm

#endif

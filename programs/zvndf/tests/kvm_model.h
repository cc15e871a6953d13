/*
** kvm_model.h -- a model file of the store read back for the tests: its
** details, views, elements (item type, subpart, show state, words), sets,
** symbol members and attributes, and the blocks of an element's words.
*/
#ifndef ZV_PROGRAMS_ZVNDF_TESTS_KVM_MODEL_H
#define ZV_PROGRAMS_ZVNDF_TESTS_KVM_MODEL_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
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

}  // namespace kvm

#endif

/*
** msg_catalogue.h -- checks of message sets by what a set must do, not by
** its size, for the tests of every module that registers one:
**  - msgt_SetFaults: every entry of a registered set has a name of its
**    own and a text whose marker and directives the message system can
**    fill, and no two entries share a text;
**  - msgt_ReadSources: the program sources of the tree (tests and
**    benchmarks left out), comments removed, and the message ids they
**    define and name (MSGSET_ID(MSGSET_X, n), a maker such as TXLC_ID(n),
**    a name #defined as either);
**  - msgt_IdFaults: every id the sources name is a message of its set;
**  - msgt_CallFaults: every call that posts a message of the sets
**    (msg_Issue, msg_IssuePrint, msg_Print, msg_Format and the modules'
**    own variadic posters) gives it as many arguments as its template
**    reads, none of a plainly other kind (a quoted text for a number, a
**    number for a text or a real).
** Each answers a list of faults, one line each, empty when all is well.
*/
#ifndef ZV_TOOLKIT_MSG_TESTS_MSG_CATALOGUE_H
#define ZV_TOOLKIT_MSG_TESTS_MSG_CATALOGUE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/msg/msg.h"

/* ---- Templates ------------------------------------------------------------ */

/* The kind of argument a directive reads: 'i' int (or a 32-bit record
** pointer or type word of a placeholder), 'l' long, 'L' long long, 'z'
** size, 'f' double, 'F' long double, 's' text, 'p' pointer. */
struct msgt_Reads {
  std::vector<char> kinds;   /* in argument order */
  std::string fault;         /* why the template cannot be filled, or "" */
};

/* The formatters a placeholder template may name (msg.h). */
inline bool msgt__KnownFormatter(const std::string &name) {
  static const char *const names[] = {MSG_PH_PTR,     MSG_PH_PTR2, MSG_PH_DTF,     MSG_PH_TF,
                                      MSG_PH_DATE,    MSG_PH_TIME, MSG_PH_SUMMARY, MSG_PH_ELAPSED,
                                      MSG_PH_CPU,     MSG_PH_ENTITIES, MSG_PH_ORIGIN};
  for (const char *n : names)
    if (name == n) return true;
  return false;
}

/* The arguments a stored template (marker first) reads, as the message
** system fills it: a ' ' template through printf, a '+' one (or any with
** placeholders forced) through the placeholder filler. */
inline msgt_Reads msgt_TemplateReads(const std::string &tmpl, bool placeholders = false) {
  msgt_Reads r;
  if (tmpl.empty() || (tmpl[0] != ' ' && tmpl[0] != '+')) {
    r.fault = "its text has no marker (' ' or '+')";
    return r;
  }
  const bool plus = tmpl[0] == '+' || placeholders;
  const std::string t = tmpl.substr(1);
  std::map<int, char> numbered;       /* "n$" directives: argument -> kind */
  int plain = 0;
  for (size_t i = 0; i < t.size(); i++) {
    if (t[i] != '%') continue;
    size_t p = i + 1;
    if (p < t.size() && t[p] == '%') {
      i = p;
      continue;
    }
    int argno = 0;
    size_t q = p;
    while (q < t.size() && isdigit((unsigned char)t[q])) q++;
    if (q > p && q < t.size() && t[q] == '$') {
      argno = atoi(t.c_str() + p);
      p = q + 1;
    }
    const size_t flags = p;
    while (p < t.size() && strchr("+-# 0'", t[p])) p++;
    const std::string flagset = t.substr(flags, p - flags);
    std::vector<char> stars;
    if (p < t.size() && t[p] == '*') stars.push_back('i'), p++;
    while (p < t.size() && isdigit((unsigned char)t[p])) p++;
    if (p < t.size() && t[p] == '.') {
      p++;
      if (p < t.size() && t[p] == '*') stars.push_back('i'), p++;
      while (p < t.size() && isdigit((unsigned char)t[p])) p++;
    }
    std::string size;
    while (p < t.size() && strchr("hlLqjzt", t[p]) && size.size() < 2) size += t[p++];
    char kind = 0;
    if (p < t.size() && t[p] == '<' && plus) {
      size_t e = t.find('>', p);
      if (e == std::string::npos) {
        r.fault = "a placeholder \"%<\" that is never closed";
        return r;
      }
      const std::string name = t.substr(p + 1, e - p - 1);
      if (!msgt__KnownFormatter(name)) {
        r.fault = "the placeholder %<" + name + "> that no formatter fills";
        return r;
      }
      /* A record pointer or a type word is a 32-bit value, a type name a
      ** pointer; the clock, the counts and the entities read nothing. */
      kind = name == MSG_PH_DTF ? 'p'
           : name == MSG_PH_PTR || name == MSG_PH_PTR2 || name == MSG_PH_TF || name == MSG_PH_ORIGIN ? 'i' : '-';
      p = e;
    } else if (p < t.size() && strchr("diouxXc", t[p])) {
      kind = size == "l" ? 'l' : size == "ll" || size == "L" || size == "q" ? 'L'
           : size == "z" || size == "j" || size == "t" ? 'z' : 'i';
    } else if (p < t.size() && strchr("eEfFgGaA", t[p])) {
      kind = size == "L" ? 'F' : 'f';
    } else if (p < t.size() && t[p] == 's') {
      kind = 's';
    } else if (p < t.size() && t[p] == 'p') {
      kind = 'p';
    } else if (p < t.size() && t[p] == 'n') {
      r.fault = "a %n directive, which would write into the caller's memory";
      return r;
    } else {
      r.fault = "a '%' at column " + std::to_string(i + 1) + " that starts no conversion (\"" +
                t.substr(i, 6) + "\")";
      return r;
    }
    /* A flag of numbers before a text, a character or a pointer is no
    ** printf directive ("100% sure" reads a text). */
    if ((kind == 's' || t[p] == 'c' || (kind == 'p' && t[p] != '>')) &&
        flagset.find_first_not_of('-') != std::string::npos) {
      r.fault = "\"%" + t.substr(flags, p + 1 - flags) + "\" at column " + std::to_string(i + 1) +
                ": a flag of numbers before a text (a '%' meant as a sign?)";
      return r;
    }
    i = p;
    if (argno) {
      if (!stars.empty()) {
        r.fault = "a numbered directive with a width or precision from the arguments";
        return r;
      }
      auto [at, fresh] = numbered.emplace(argno, kind);
      if (!fresh && at->second != kind) {
        r.fault = "argument " + std::to_string(argno) + " read with two conversions";
        return r;
      }
    } else {
      plain++;
      r.kinds.insert(r.kinds.end(), stars.begin(), stars.end());
      if (kind != '-') r.kinds.push_back(kind);
    }
  }
  if (!numbered.empty()) {
    if (plain) {
      r.fault = "numbered and unnumbered directives mixed";
      return r;
    }
    int k = 1;
    for (const auto &[argno, kind] : numbered) {
      if (argno != k++) {
        r.fault = "argument numbers with a gap before " + std::to_string(argno);
        return r;
      }
      if (kind != '-') r.kinds.push_back(kind);
    }
  }
  return r;
}

/* ---- Sets ----------------------------------------------------------------- */

/* The number of messages a registered set holds (0 for an empty slot). */
inline int msgt_SetCount(int set) {
  int n = 0;
  while (n < 0x7FFF && msg_CheckId(0, MSGSET_ID(set, n + 1), nullptr, nullptr) == 0) n++;
  return n;
}

inline std::string msgt_Template(int set, int num) {
  char *t = msg_GetTemplate(0, set, num);
  std::string s = t ? t : "";
  free(t);
  return s;
}

/* A template whose text is only a blank: an entry that names something
** (a parameter) and prints nothing of its own. */
inline bool msgt_IsBlank(const std::string &tmpl) { return tmpl == " " || tmpl == "+"; }

/* What is wrong with a registered set: a full name that is not the set's
** name, "-" and a name of its own; a text that is missing, has no marker
** or cannot be filled; two entries with one text (blank texts aside;
** given the ids the code posts, only where it posts one of the two). */
inline std::vector<std::string> msgt_SetFaults(int set, const std::set<MSG_ID> *posted = nullptr) {
  std::vector<std::string> faults;
  const int count = msgt_SetCount(set);
  if (count == 0) return {"set " + std::to_string(set) + " is not registered or holds nothing"};
  std::map<std::string, int> names, texts;
  std::string setname;
  for (int n = 1; n <= count; n++) {
    const std::string full = msg_GetName(MSGSET_ID(set, n));
    const std::string where = "set " + std::to_string(set) + " message " + std::to_string(n) +
                              " (" + full + "): ";
    const size_t dash = full.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == full.size()) {
      faults.push_back(where + "its full name is not SET-NAME");
      continue;
    }
    if (setname.empty()) setname = full.substr(0, dash);
    if (full.substr(0, dash) != setname)
      faults.push_back(where + "its set name is not " + setname);
    if (!names.emplace(full, n).second)
      faults.push_back(where + "its name is also message " + std::to_string(names[full]) + "'s");
    char *raw = msg_GetTemplate(0, set, n);
    if (!raw) {
      faults.push_back(where + "no text");
      continue;
    }
    const std::string tmpl = raw;
    free(raw);
    msgt_Reads reads = msgt_TemplateReads(tmpl);
    if (!reads.fault.empty()) faults.push_back(where + reads.fault);
    if (msgt_IsBlank(tmpl)) continue;
    auto [first, fresh] = texts.emplace(tmpl.substr(1), n);
    if (!fresh && (!posted || posted->count(MSGSET_ID(set, n)) || posted->count(MSGSET_ID(set, first->second))))
      faults.push_back(where + "its text is also message " + std::to_string(first->second) + "'s");
  }
  return faults;
}

/* ---- Sources -------------------------------------------------------------- */

struct msgt_Id {
  int set = -1, num = -1;
  bool operator<(const msgt_Id &o) const { return set != o.set ? set < o.set : num < o.num; }
};

struct msgt_Mention {
  msgt_Id id;
  std::string where;   /* file:line */
  std::string text;    /* what names it */
};

struct msgt_Sources {
  /* Each file's text with its comments blanked (strings kept), by path
  ** below the source root. */
  std::map<std::string, std::string> files;
  std::map<std::string, int> sets;                 /* MSGSET_X -> number */
  std::map<std::string, int> makers;               /* TXLC_ID -> set */
  std::map<std::string, msgt_Id> names;            /* TXLC_BAD_FILL -> id */
  std::vector<std::string> conflicts;              /* one name, two ids */
  std::vector<msgt_Mention> defined, named;        /* in #defines; in code */
};

/* The text with comments made blanks (line breaks kept), literals kept. */
inline std::string msgt__Uncomment(const std::string &s) {
  std::string out = s;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i];
      for (i++; i < s.size() && s[i] != q && s[i] != '\n'; i++)
        if (s[i] == '\\') i++;
    } else if (s.compare(i, 2, "//") == 0) {
      for (; i < s.size() && s[i] != '\n'; i++) out[i] = ' ';
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      e = e == std::string::npos ? s.size() : e + 2;
      for (; i < e; i++)
        if (out[i] != '\n') out[i] = ' ';
      i--;
    }
  }
  return out;
}

inline int msgt__Line(const std::string &text, size_t at) {
  return 1 + (int)std::count(text.begin(), text.begin() + (long)std::min(at, text.size()), '\n');
}

inline bool msgt__IdentChar(char c) { return isalnum((unsigned char)c) || c == '_'; }

inline std::string msgt__Trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

/* A whole number in C (decimal or hex, suffixes allowed), or -1. */
inline long msgt__Number(const std::string &s) {
  std::string t = msgt__Trim(s);
  while (!t.empty() && strchr("uUlL", t.back())) t.pop_back();
  if (t.empty() || !isdigit((unsigned char)t[0])) return -1;
  char *end = nullptr;
  long v = strtol(t.c_str(), &end, 0);
  return *end ? -1 : v;
}

/* Splits the arguments of a call whose '(' is at open: the text of each
** top-level argument; *close the index of the ')' (npos when unbalanced). */
inline std::vector<std::string> msgt__Arguments(const std::string &s, size_t open, size_t *close) {
  std::vector<std::string> args;
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open; i < s.size(); i++) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      for (i++; i < s.size() && s[i] != c; i++)
        if (s[i] == '\\') i++;
    } else if (c == '(' || c == '[' || c == '{') {
      depth++;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        std::string last = msgt__Trim(s.substr(start, i - start));
        if (!last.empty() || !args.empty()) args.push_back(last);
        *close = i;
        return args;
      }
    } else if (c == ',' && depth == 1) {
      args.push_back(msgt__Trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  *close = std::string::npos;
  return args;
}

/* The id an expression names: "MSGSET_ID(MSGSET_X, n)", "MAKER(n)" or a
** name #defined as an id, in parentheses or not. */
inline bool msgt_Resolve(const msgt_Sources &src, std::string e, msgt_Id *id) {
  e = msgt__Trim(e);
  while (e.size() > 2 && e.front() == '(' && e.back() == ')') {
    size_t close;
    msgt__Arguments(e, 0, &close);
    if (close != e.size() - 1) break;
    e = msgt__Trim(e.substr(1, e.size() - 2));
  }
  size_t open = e.find('(');
  if (open == std::string::npos) {
    auto it = src.names.find(e);
    if (it == src.names.end()) return false;
    *id = it->second;
    return true;
  }
  const std::string head = msgt__Trim(e.substr(0, open));
  size_t close;
  std::vector<std::string> a = msgt__Arguments(e, open, &close);
  if (close != e.size() - 1) return false;
  if (head == "MSGSET_ID" && a.size() == 2) {
    auto s = src.sets.find(a[0]);
    long set = s != src.sets.end() ? s->second : msgt__Number(a[0]);
    long num = msgt__Number(a[1]);
    if (set < 0 || num < 0) return false;
    *id = {(int)set, (int)num};
    return true;
  }
  auto m = src.makers.find(head);
  if (m == src.makers.end() || a.size() != 1) return false;
  long num = msgt__Number(a[0]);
  if (num < 0) return false;
  *id = {m->second, (int)num};
  return true;
}

/* The program sources below root: every .cpp and .h outside tests/,
** bench/, build folders and the judges' packages. */
inline msgt_Sources msgt_ReadSources(const std::string &root) {
  namespace fs = std::filesystem;
  msgt_Sources src;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      if (name == "tests" || name == "bench" || name == "node_modules" || name[0] == '.' ||
          name.rfind("build", 0) == 0 || name == "examples" || name == "docs")
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    src.files[fs::relative(it->path(), root).string()] = msgt__Uncomment(ss.str());
  }
  /* The #defines, continuation lines joined: set numbers and id makers
  ** first, then the names, until no alias is left to resolve. */
  struct Define {
    std::string name, value, where;
  };
  std::vector<Define> defines;
  for (const auto &[path, text] : src.files) {
    size_t counted = 0;
    int line_no = 1;
    for (size_t at = text.find("#define"); at != std::string::npos; at = text.find("#define", at + 1)) {
      line_no += (int)std::count(text.begin() + (long)counted, text.begin() + (long)at, '\n');
      counted = at;
      size_t end = at;
      while ((end = text.find('\n', end)) != std::string::npos && end > 0 && text[end - 1] == '\\') end++;
      std::string line = text.substr(at + 7, (end == std::string::npos ? text.size() : end) - at - 7);
      for (char &c : line)
        if (c == '\\' || c == '\n') c = ' ';
      line = msgt__Trim(line);
      size_t n = 0;
      while (n < line.size() && msgt__IdentChar(line[n])) n++;
      const std::string where = path + ":" + std::to_string(line_no);
      if (n < line.size() && line[n] == '(') {
        /* A maker: NAME(n) MSGSET_ID(set, n). */
        size_t close = line.find(')', n);
        std::string body = msgt__Trim(line.substr(close + 1));
        size_t open = body.find('(');
        if (body.rfind("MSGSET_ID", 0) == 0 && open != std::string::npos) {
          size_t bclose;
          std::vector<std::string> a = msgt__Arguments(body, open, &bclose);
          if (a.size() == 2) defines.push_back({line.substr(0, n) + "()", a[0], where});
        }
        continue;
      }
      defines.push_back({line.substr(0, n), msgt__Trim(line.substr(n)), where});
    }
  }
  for (const Define &d : defines)
    if (d.name.rfind("MSGSET_", 0) == 0 && msgt__Number(d.value) >= 0) src.sets[d.name] = (int)msgt__Number(d.value);
  for (const Define &d : defines)
    if (d.name.size() > 2 && d.name.compare(d.name.size() - 2, 2, "()") == 0) {
      auto s = src.sets.find(d.value);
      long set = s != src.sets.end() ? s->second : msgt__Number(d.value);
      if (set >= 0) src.makers[d.name.substr(0, d.name.size() - 2)] = (int)set;
    }
  std::set<std::string> settled;
  for (bool more = true; more;) {
    more = false;
    for (const Define &d : defines) {
      if (d.name.empty() || d.name.back() == ')' || src.sets.count(d.name)) continue;
      msgt_Id id;
      if (!msgt_Resolve(src, d.value, &id)) continue;
      const std::string key = d.name + "@" + d.where;
      if (!settled.insert(key).second) continue;
      more = true;
      auto [at, fresh] = src.names.emplace(d.name, id);
      if (!fresh && (at->second.set != id.set || at->second.num != id.num))
        src.conflicts.push_back(d.where + ": " + d.name + " is defined as another id than elsewhere");
      src.defined.push_back({id, d.where, d.name});
    }
  }
  /* Ids named in code: a defined name, a maker or MSGSET_ID with a
  ** number, outside the #define lines.  (Every such name begins with a
  ** capital: other words are passed over unlooked.) */
  for (const auto &[path, text] : src.files) {
    int line = 1;
    bool line_start = true, in_define = false, continued = false;
    for (size_t i = 0; i < text.size();) {
      if (line_start) {
        size_t b = text.find_first_not_of(" \t", i);
        in_define = continued || (b != std::string::npos && text[b] == '#');
        line_start = false;
      }
      const char c = text[i];
      if (c == '\n') {
        continued = i > 0 && text[i - 1] == '\\';
        line++;
        line_start = true;
        i++;
        continue;
      }
      if (c == '"' || c == '\'') {
        for (i++; i < text.size() && text[i] != c && text[i] != '\n'; i++)
          if (text[i] == '\\') i++;
        if (i < text.size() && text[i] == c) i++;
        continue;
      }
      if (!msgt__IdentChar(c)) {
        i++;
        continue;
      }
      size_t e = i;
      while (e < text.size() && msgt__IdentChar(text[e])) e++;
      if (!in_define && isupper((unsigned char)c)) {
        const std::string word = text.substr(i, e - i);
        std::string expr;
        if (e < text.size() && text[e] == '(' && (word == "MSGSET_ID" || src.makers.count(word))) {
          size_t close;
          msgt__Arguments(text, e, &close);
          if (close != std::string::npos) expr = text.substr(i, close + 1 - i);
        } else if (src.names.count(word)) {
          expr = word;
        }
        msgt_Id id;
        if (!expr.empty() && msgt_Resolve(src, expr, &id))
          src.named.push_back({id, path + ":" + std::to_string(line), expr});
      }
      i = e;
    }
  }
  return src;
}

/* Ids the sources define or name that are no message of their set, for
** the sets listed (registered by the caller); statuses names those
** defined in a set's numbers on purpose as a status that is never
** posted. */
inline std::vector<std::string> msgt_IdFaults(const msgt_Sources &src, const std::set<int> &sets,
                                              const std::set<std::string> &statuses = {}) {
  std::vector<std::string> faults;
  for (const std::vector<msgt_Mention> *list : {&src.defined, &src.named})
    for (const msgt_Mention &m : *list) {
      if (!sets.count(m.id.set) || statuses.count(m.text)) continue;
      if (msg_CheckId(0, MSGSET_ID(m.id.set, m.id.num), nullptr, nullptr) != 0)
        faults.push_back(m.where + ": " + m.text + " is message " + std::to_string(m.id.num) +
                         " of set " + std::to_string(m.id.set) + ", which holds " +
                         std::to_string(msgt_SetCount(m.id.set)));
    }
  for (const std::string &c : src.conflicts) faults.push_back(c);
  return faults;
}

/* ---- Calls ---------------------------------------------------------------- */

/* The kind of a plain argument expression, or 0 when it takes a
** compiler to tell: 's' a quoted text or a string's c_str(), 'i' a whole
** number, 'f' a real number, 'n' a null pointer, or the kind of a cast. */
inline char msgt__PlainKind(const std::string &arg) {
  std::string a = msgt__Trim(arg);
  if (a.empty()) return 0;
  if (a[0] == '"') return 's';
  if (a.size() > 8 && (a.compare(a.size() - 8, 8, ".c_str()") == 0 || a.compare(a.size() - 8, 8, "->c_str()") == 0))
    return 's';
  if (a == "nullptr" || a == "NULL") return 'n';
  if (a.rfind("sizeof", 0) == 0) return 'z';
  static const struct {
    const char *cast;
    char kind;
  } casts[] = {{"(int)", 'i'},     {"(int32_t)", 'i'}, {"(unsigned)", 'i'}, {"(uint32_t)", 'i'},
               {"(long)", 'l'},    {"(double)", 'f'},  {"(char *)", 's'},   {"(const char *)", 's'},
               {"(void *)", 'p'},  {"(size_t)", 'z'}, {"(long long)", 'L'}, {"(int16_t)", 'i'}};
  for (const auto &c : casts)
    if (a.rfind(c.cast, 0) == 0) return c.kind;
  std::string n = a[0] == '-' || a[0] == '+' ? a.substr(1) : a;
  if (n.empty() || !(isdigit((unsigned char)n[0]) || (n[0] == '.' && n.size() > 1 && isdigit((unsigned char)n[1]))))
    return 0;
  for (char c : n)
    if (!isalnum((unsigned char)c) && c != '.' && c != '\'') return 0;
  const bool hex = n.size() > 1 && n[0] == '0' && (n[1] == 'x' || n[1] == 'X');
  if (!hex && n.find_first_of(".eE") != std::string::npos) return 'f';
  const std::string suffix = n.substr(n.find_last_not_of("uUlL") + 1);
  const long longs = std::count_if(suffix.begin(), suffix.end(), [](char c) { return c == 'l' || c == 'L'; });
  return longs == 0 ? 'i' : longs == 1 ? 'l' : 'L';
}

/* Whether an argument of plain kind have can stand for a read of kind
** want. */
inline bool msgt__KindFits(char have, char want) {
  if (have == 0) return true;
  if (want == 's') return have == 's';
  if (want == 'p') return have == 'p' || have == 's' || have == 'n';
  return have == want;
}

/* The posting calls: the index of the id among the arguments, of the
** first message argument, and of the flags (-1 none; flags may bring an
** option list with MSG_F_OPTIONS). */
struct msgt__Poster {
  const char *name;
  int id, first, flags;
};

/* Calls of the posters whose id resolves to a message of the sets, each
** checked against its template; a call whose id or flags take a compiler
** to tell, or whose arguments come from a va_list, is passed over. */
inline std::vector<std::string> msgt_CallFaults(const msgt_Sources &src, const std::set<int> &sets,
                                                int *checked = nullptr) {
  static const msgt__Poster posters[] = {
      {"msg_Issue", 1, 3, 0},  {"msg_IssuePrint", 1, 3, 0}, {"msg_Print", 1, 2, 0},
      {"msg_Format", 1, 3, 0}, {"dwgx__Post", 1, 2, -1},    {"cfg_Error", 1, 2, -1},
      {"mda__Dump", 0, 1, -1}, {"mda__Error", 0, 1, -1},    {"mda__Warn", 0, 1, -1},
  };
  std::vector<std::string> faults;
  int n = 0;
  for (const auto &[path, text] : src.files)
    for (const msgt__Poster &p : posters) {
      const std::string call = std::string(p.name) + "(";
      for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        if (at > 0 && (msgt__IdentChar(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == '>')) continue;
        size_t close;
        std::vector<std::string> a = msgt__Arguments(text, at + call.size() - 1, &close);
        if (close == std::string::npos || (int)a.size() <= p.id) continue;
        /* A ternary id: both of its ids are checked. */
        std::vector<std::string> ids;
        std::string e = a[(size_t)p.id];
        size_t q = e.find('?'), colon = e.rfind(':');
        if (q != std::string::npos && colon != std::string::npos && colon > q && e.find("::") == std::string::npos)
          ids = {e.substr(q + 1, colon - q - 1), e.substr(colon + 1)};
        else
          ids = {e};
        std::vector<std::string> args(a.begin() + std::min((size_t)p.first, a.size()), a.end());
        bool asis = false, placeholder = false, skip = false;
        if (p.flags >= 0) {
          /* Flags of MSG_F_* names and 0 only; an option list walked to
          ** MSG_OPT_END. */
          const std::string &f = a[(size_t)p.flags];
          std::string word;
          for (size_t i = 0; i <= f.size(); i++) {
            if (i < f.size() && msgt__IdentChar(f[i])) {
              word += f[i];
              continue;
            }
            if (!word.empty() && word != "0" && word.rfind("MSG_F_", 0) != 0) skip = true;
            asis |= word == "MSG_F_ASIS";
            placeholder |= word == "MSG_F_PLACEHOLDER";
            word.clear();
          }
          if (f.find("MSG_F_OPTIONS") != std::string::npos) {
            size_t k = 0;
            for (;;) {
              if (k >= args.size()) {
                skip = true;
                break;
              }
              const std::string &tag = args[k];
              if (tag == "MSG_OPT_END") {
                args.erase(args.begin(), args.begin() + (long)k + 1);
                break;
              }
              const int values = tag == "MSG_OPT_WHERE" ? 2 : tag == "MSG_OPT_TEXT" || tag == "MSG_OPT_STREAM" ? 1 : -1;
              if (values < 0) {     /* MSG_OPT_VALIST, or a tag in a variable */
                skip = true;
                break;
              }
              k += 1 + (size_t)values;
            }
          }
        }
        if (skip) continue;
        for (const std::string &one : ids) {
          msgt_Id id;
          if (!msgt_Resolve(src, one, &id) || !sets.count(id.set)) continue;
          const std::string where = path + ":" + std::to_string(msgt__Line(text, at)) + ": " + p.name +
                                    " of " + msgt__Trim(one) + ": ";
          if (msg_CheckId(0, MSGSET_ID(id.set, id.num), nullptr, nullptr) != 0) {
            faults.push_back(where + "no message of its set");
            continue;
          }
          n++;
          msgt_Reads reads = msgt_TemplateReads(msgt_Template(id.set, id.num), placeholder);
          if (asis) reads.kinds.clear();
          if (!reads.fault.empty()) continue;       /* msgt_SetFaults names it */
          if (reads.kinds.size() != args.size()) {
            faults.push_back(where + "its template reads " + std::to_string(reads.kinds.size()) +
                             " arguments, the call gives " + std::to_string(args.size()));
            continue;
          }
          for (size_t k = 0; k < args.size(); k++)
            if (!msgt__KindFits(msgt__PlainKind(args[k]), reads.kinds[k]))
              faults.push_back(where + "argument " + std::to_string(k + 1) + " (" + args[k] +
                               ") is not what its directive reads ('" + reads.kinds[k] + "')");
        }
      }
    }
  if (checked) *checked = n;
  return faults;
}

/* The lines of a list of faults, for a test's failure message. */
inline std::string msgt_Lines(const std::vector<std::string> &faults) {
  std::string s;
  for (const std::string &f : faults) s += f + "\n";
  return s;
}

#endif

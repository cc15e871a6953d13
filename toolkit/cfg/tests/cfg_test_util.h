// Helpers of the configuration reader's tests: temporary files, the parse
// shown as text, and the CFG messages printed, with their lines and carets.
#ifndef CFG_TEST_UTIL_H
#define CFG_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "toolkit/cfg/cfg_int.h"

namespace cfgtest {

// A file holding text, removed again at the end of the test.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string &text) {
    char name[] = "/tmp/cfgtestXXXXXX";
    int fd = mkstemp(name);
    path = name;
    if (fd >= 0) {
      (void)!write(fd, text.data(), text.size());
      close(fd);
    }
  }
  ~TempFile() { unlink(path.c_str()); }
};

// The parse as "section:key=values;" with I<int>, D<double>, S"<text>",
// { } for groups and E for an empty item; sections by name, the default
// section shown as "-" while still pending.
inline std::string DumpParse() {
  std::string out;
  if (!cfg__P)
    return "(none)";
  for (auto &[name, sec] : cfg__P->sections) {
    for (auto &[key, par] : sec.params) {
      out += (name.empty() ? std::string("-") : name) + ":" + key + "=";
      for (size_t i = 0; i < par.values.size(); i++) {
        const CfgValue &v = par.values[i];
        if (i)
          out += ",";
        char buf[64];
        switch (v.kind) {
        case CFG_V_INT: out += "I" + std::to_string(v.i); break;
        case CFG_V_DOUBLE: snprintf(buf, sizeof buf, "D%.17g", v.d); out += buf; break;
        case CFG_V_STRING: out += "S\"" + v.s + "\""; break;
        case CFG_V_GROUP: out += "{"; break;
        case CFG_V_ENDGRP: out += "}"; break;
        case CFG_V_EMPTY: out += "E"; break;
        default: out += "?"; break;
        }
      }
      out += ";";
    }
  }
  return out;
}

// Summarises printed messages: each CFG message as its name ("w:" before
// the name of a warning), an echo as "@<line>:<caret column>" where the
// column is counted in the echoed line (0 = its first character).
// Anything else printed is dropped.
inline std::string Summarise(const std::string &err) {
  std::string out;
  size_t p = 0;
  while (p < err.size()) {
    size_t e = err.find('\n', p);
    if (e == std::string::npos)
      e = err.size();
    std::string line = err.substr(p, e - p);
    p = e + 1;
    const std::string error = "*** Error (CFG-", warning = "*** Warning (CFG-";
    const bool warned = line.rfind(warning, 0) == 0;
    if (warned || line.rfind(error, 0) == 0) {
      const std::string &head = warned ? warning : error;
      std::string name = line.substr(head.size(), line.find(')') - head.size());
      if (name == "_ERROR_RECORD" || name == "_WARNING_RECORD") {
        // "Syntax Error: Line #N <word>", the line in backticks (wrapped
        // when long), then "  <blanks>^".
        size_t e1 = err.find('\n', p);
        std::string rec = err.substr(p, e1 - p);
        long ln = atol(rec.c_str() + rec.find('#') + 1);
        size_t q = e1 + 1;
        long col = -99;
        while (q < err.size()) {
          size_t eq = err.find('\n', q);
          std::string l = err.substr(q, eq - q);
          q = eq + 1;
          if (l.find_first_not_of(' ') != std::string::npos &&
              l[l.find_first_not_of(' ')] == '^' && l.back() == '^') {
            col = (long)l.size() - 1 - 2;
            break;
          }
        }
        out += "@" + std::to_string(ln) + ":" + std::to_string(col) + " ";
        p = q;
      } else {
        out += (warned ? "w:" : "") + name + " ";
      }
    }
  }
  if (!out.empty())
    out.pop_back();
  return out;
}

}  // namespace cfgtest

#endif

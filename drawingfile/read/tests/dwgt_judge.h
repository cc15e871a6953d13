// Test support for the DWG readers' outside checks: the DWG judge (run
// under node as a black box, its summary lines parsed), the DWG files of
// other programs beside the checkout, and the printed messages the loads
// of them are checked against.  A missing judge or folder skips the test
// visibly, and fails it when the environment variable CI is set.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_JUDGE_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_JUDGE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

struct DwgtJudge {
  bool missing = false;
  int status = -1;                          // the judge's exit status
  std::vector<std::string> lines;
  // The entry names of one table ("LAYER" ...), in the judge's order.
  std::vector<std::string> Table(const std::string &name) const {
    std::vector<std::string> out;
    std::string head = "table " + name + " ";
    for (const std::string &l : lines)
      if (l.rfind(head, 0) == 0) out.push_back(l.substr(head.size()));
    return out;
  }
  // "WORD NAME N" lines ("object", "count", "block") as NAME -> N.
  std::map<std::string, int> Counted(const std::string &word) const {
    std::map<std::string, int> out;
    for (const std::string &l : lines) {
      std::istringstream in(l);
      std::string w, name;
      int n = 0;
      if (in >> w >> name >> n && w == word) out[name] = n;
    }
    return out;
  }
  // "object TYPE N" lines as TYPE -> N.
  std::map<std::string, int> Objects() const { return Counted("object"); }
  // The value text of "header NAME VALUE", "" when absent.
  std::string Header(const std::string &name) const {
    std::string head = "header " + name + " ";
    for (const std::string &l : lines)
      if (l.rfind(head, 0) == 0) return l.substr(head.size());
    return "";
  }
};

// Runs the judge once over the files: each file's summary, in order.
inline std::vector<DwgtJudge> DwgtRunJudges(const std::vector<std::string> &paths) {
  std::vector<DwgtJudge> out(paths.size());
  std::string script = std::string(ZV_SOURCE_DIR) + "/scripts/judges/dwg_judge.mjs";
  std::string cmd = "node '" + script + "' --summary";
  for (const std::string &p : paths) cmd += " '" + p + "'";
  cmd += paths.size() == 1 ? " 2>/dev/null; echo \"exit $?\"" : " 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  std::string text;
  char line[4096];
  while (p && fgets(line, sizeof line, p)) text += line;
  int rc = p ? pclose(p) : -1;
  int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  bool missing = !p || status == 4 || status == 127 || text.rfind("status missing", 0) == 0;
  std::istringstream in(text);
  size_t at = paths.size() == 1 ? 0 : (size_t)-1;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("file ", 0) == 0) {
      at = at + 1;
      continue;
    }
    if (at >= out.size()) continue;
    if (l.rfind("exit ", 0) == 0)
      out[at].status = atoi(l.c_str() + 5);
    else
      out[at].lines.push_back(l);
  }
  for (DwgtJudge &j : out) {
    j.missing = missing;
    if (missing) j.lines.clear();
  }
  return out;
}

inline DwgtJudge DwgtRunJudge(const std::string &path) { return DwgtRunJudges({path})[0]; }

// Skips (or fails under CI) when the judge is not installed.
#define DWGT_NEED_JUDGE(j)                                                   \
  do {                                                                       \
    if ((j).missing) {                                                       \
      if (getenv("CI")) FAIL() << "the DWG judge is missing under CI";       \
      GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";    \
    }                                                                        \
  } while (0)

// Printed messages with blanks for line breaks and runs of blanks as one
// (the printer wraps its lines at 80 characters).
inline std::string DwgtFlat(const std::string &text) {
  std::string t;
  for (char c : text) {
    char d = c == '\n' ? ' ' : c;
    if (!(d == ' ' && !t.empty() && t.back() == ' ')) t += d;
  }
  return t;
}

// The folder of DWG files written by other programs: ZV_DWG_SAMPLES, or
// the fixtures kept in the checkout beside this header (samples/, with
// their origin in samples/README.md); "" when neither is a folder.
inline std::string DwgtSamplesDir() {
  namespace fs = std::filesystem;
  if (const char *env = getenv("ZV_DWG_SAMPLES"); env && *env) return fs::is_directory(env) ? env : "";
  std::string dir = std::string(ZV_SOURCE_DIR) + "/drawingfile/read/tests/samples";
  return fs::is_directory(dir) ? dir : "";
}

// The DWG files of the sample folder, sorted.
inline std::vector<std::string> DwgtSampleFiles(const std::string &dir) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    if (ext == ".dwg" || ext == ".DWG") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

#define DWGT_NEED_SAMPLES(dir)                                                          \
  do {                                                                                  \
    if ((dir).empty()) {                                                                \
      if (getenv("CI")) FAIL() << "the DWG sample folder is missing under CI";          \
      GTEST_SKIP() << "no DWG sample folder (ZV_DWG_SAMPLES or drawingfile/read/tests/samples)"; \
    }                                                                                   \
  } while (0)

#endif

// The round trips of the end-to-end tests: a scratch folder with a copy of
// the sample store and runs of zvdwg (and zvdwg's own comparison of two
// filed models), and on top of it the five-format trip: a drawing ezdxf
// makes in the test, read in, written as DXF 12, DXF 13, DWG 12, DWG 13 or
// a neutral file and read back, judged by ezdxf against the original, and
// written and read a second time, which must file what the first did.
#ifndef ZV_PROGRAMS_ZVDWG_TESTS_ZVDWG_TRIP5_H
#define ZV_PROGRAMS_ZVDWG_TESTS_ZVDWG_TRIP5_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxw_ent13_fixture.h"
#include "programs/zvndf/tests/kvm_model.h"
#include "zvdwg_run.h"

namespace trip5 {

// A model of the store (under a user of project PROJ, DEMO unless
// given) and a file of the drawing folder.
struct Entry {
  std::string model, file, user = "DEMO";
};

// A scratch folder with a copy of the sample store (removed when the test
// passed), and runs of the program on one drawing list there.
struct Trip {
  std::string dir;
  explicit Trip(const char *what);
  ~Trip();
  // zvdwg on a list of the entries, in the direction, with the
  // configuration text.
  ZvdwgOutcome Run(const std::string &direction, const std::vector<Entry> &entries,
                   const std::string &config, const std::string &file_type = "DXF") const;
  // zvndf on one entry ("input": file -> model, "output": model -> file,
  // the file in the folder itself) with the configuration text.
  ZvdwgOutcome RunNdf(const std::string &direction, const Entry &entry, const std::string &config);
  kvm::Model Model(const std::string &name) const;
  std::string Dxf(const std::string &name) const { return dir + "/zelvar/dxf/" + name; }
};

template <class K, class V> std::string Show(const std::map<K, V> &m) {
  std::ostringstream o;
  for (const auto &[k, v] : m) o << "[" << k << "] " << v << "\n";
  return o.str();
}

size_t CountOf(const std::string &text, const std::string &what);
// The message text stands once in the run's messages (line breaks of the
// printer made blanks).
void ExpectOnce(const std::string &messages, const std::string &what);

// A python3-ezdxf script run in the trip's folder with its arguments;
// what it prints (a failing script fails the test).
std::string Ezdxf(const Trip &t, const std::string &script, const std::string &args);

// The models one INPUT entry filed: the suffix after the entry's name
// ("" for the first layer's, "          001" ..., "          par") -> path.
std::map<std::string, std::string> FiledOf(const Trip &t, const std::string &model);
kvm::Filed ReadFiled(const std::string &path);
std::string Describe(const kvm::Element &e);
// The strings of a filed model's text elements, sorted.
std::vector<std::string> Texts(const kvm::Filed &f);

// Two filed models alike: the same elements (item type, subpart, show
// state and every word, reals within single precision), the same user
// attributes on the same elements, the same symbol members and sets, the
// same details, views and model settings.  `listed` may make a pair of
// other lines (split into words) alike where a caller states a known
// difference; reals may differ by `tolerance` where a format keeps fewer
// digits, and not at all with kvm::kExact.  The number of elements
// compared.
typedef std::function<void(std::vector<std::string> &x, std::vector<std::string> &w)> ListedLines;
size_t ExpectSameFiled(const kvm::Filed &x, const kvm::Filed &w, const ListedLines &listed = nullptr,
                       float tolerance = 0);

// ---- The five-format trip --------------------------------------------------------------------

enum class Format { Dxf12, Dxf13, Dwg12, Dwg13, Ndf };
extern const Format kFormats[5];
const char *FormatName(Format f);
unsigned Bit(Format f);
constexpr unsigned kEveryFormat = 31;

// A primitive a trip may change, by design or by a known limit: the
// formats it holds for, the side it is left over on ('O' only in the
// original, 'B' only in what came back), its kind as the judge names it
// (LINE, ARC, CIRCLE, POINT, SOLID, FACE, TEXT, MTEXT, or another entity
// kind), how many (-1 any number) and why.
struct Change {
  unsigned formats;
  char side;
  std::string kind;
  int count;
  const char *reason;
};

struct Outcome;

// One drawing and how it goes through: the ezdxf script body (doc and msp
// given), the version ezdxf writes (R12, R2000), keys of the sample's
// input and output sections the case sets (key -> value as written, with
// its quotes), the changes it states, whether a run may leave a record
// out ("not translated"), and the judge's options (ezdxf_explode.py
// compare: "mtext-lines", "drawn-text", blank-separated).
struct Case {
  const char *name;
  const char *version;
  std::string body;
  std::vector<std::pair<std::string, std::string>> input, output;
  std::vector<Change> changes;
  bool not_translated = false;
  const char *judge = "";
  // Checks of the case's own, run after both trips while the trip's
  // folder holds the files written (f1 and f2 with the format's
  // extension, judged.dxf after a DWG or neutral file) and the models.
  std::function<void(const Trip &t, Format f, const Outcome &o)> inspect = nullptr;
};

// What a case's trip through one format gave: each run's messages
// (standard output and error, in order, headed by what it did), the
// drawing's size and what the judge left over after the stated changes,
// and the models.
struct Outcome {
  std::vector<std::string> runs;
  std::string messages;                 // all runs' messages
  double size = 1;
  std::vector<std::string> only_original, only_back;
  kvm::Filed m0, m1, m2;
};

// The sample configuration (examples/sample.cfg) with the case's keys
// set, for the format written (its file_version).
std::string Config(const Case &c, Format f);
// The trip: checks every run's exit code, no "not translated" unless
// stated, the judge's verdict and the second trip; returns what it saw.
// A test calls it after `if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");`
// so that a row skips visibly where the judge is missing.
// The second trip's reals are compared within single precision, through
// a neutral file bit for bit: what the first trip read from the file's
// seven digits, the second reads again.
Outcome Run(const Case &c, Format f);

// A row of a test file's table: a case and a format; the cases x the
// five formats, for INSTANTIATE_TEST_SUITE_P, named CASE_FORMAT.
struct Row {
  Case c;
  Format f;
};
std::vector<Row> Table(const std::vector<Case> &cases);
std::string TableName(const ::testing::TestParamInfo<Row> &info);
void PrintTo(const Row &row, std::ostream *out);

}  // namespace trip5

#endif

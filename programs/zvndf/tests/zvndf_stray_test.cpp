// A stray line in the bundled NDF files, read over the models the store
// holds: the sample input (examples/ndf/input.ndf) over a stored NDFDEMO
// of 43 elements, and the file zvndf writes of the sample store's SAMPLE
// and PARENT over those two.  A header line inside a model, a second UNIT,
// a line among a symbol's members: the run fails naming the file, the line
// and what is wrong, and the stored model stays byte for byte.  An ENDEXP
// moved below the next record is said with its line, and filed.
#include "zvndf_run.h"

#include "kvm_model.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace zvndf_stray {

using namespace zvndf_test;

const char *const kUser = "store/A/PROJ/DEMO/";

std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The index of the first line at or after `from` that begins with `key`.
size_t Find(const std::vector<std::string> &lines, const std::string &key, size_t from = 0) {
  while (from < lines.size() && lines[from].compare(0, key.size(), key) != 0) from++;
  return from;
}

struct StrayCase {
  const char *name;
  bool written;   // zvndf's file of SAMPLE and PARENT, else the sample input
  // Damages the file's lines; returns the line (1-based) the run names.
  std::function<long(std::vector<std::string> &)> damage;
  const char *says;   // in merla.err, with that line ({symbol}: the SYMBOL's);
                      // null: no line is stray, the file is read as the sample
  int code = 1;       // 0: said, and the model filed
  bool kept = true;   // with code 1: the stored model stays (else the line
                      // stands in no model, which is filed)
};
std::ostream &operator<<(std::ostream &o, const StrayCase &c) { return o << c.name; }

// Puts a line after line `after` (1-based) of the sample input; the line
// it becomes.
std::function<long(std::vector<std::string> &)> After(long after, const std::string &line) {
  return [=](std::vector<std::string> &v) {
    v.insert(v.begin() + after, line);
    return after + 1;
  };
}

// The same in zvndf's file, between the SYMBOL record and its ATTRIBUTE.
std::function<long(std::vector<std::string> &)> BeforeTheAttribute(const std::string &line) {
  return [=](std::vector<std::string> &v) {
    const size_t at = Find(v, "ATTRIBUTE", Find(v, "SYMBOL"));
    v.insert(v.begin() + (long)at, line);
    return (long)at + 1;
  };
}

const StrayCase kCases[] = {
    {"ZvfilenameAfterItsOwn", false, After(5, "ZVFILENAMEXTRA"),
     "NDF format error: model XTRA is named by no *DWGNAM line of the file's head"},
    {"ZvfilenameInTheDetail", false, After(7, "ZVFILENAMEXTRA"),
     "NDF format error: a ZVFILENAME inside the DETAIL of line 7, before its ENDDET"},
    {"ZvfilenameBetweenTheDetailAndTheView", false, After(15, "ZVFILENAMEXTRA"),
     "NDF format error: model XTRA is named by no *DWGNAM line of the file's head"},
    {"ItsOwnZvfilenameTwice", false, After(5, "ZVFILENAME             NDFDEMO"),
     "NDF format error: model NDFDEMO is met 2 times, the file's head names it 1 time"},
    {"FilenameInTheDetail", false, After(7, "FILENAME  XTRA"),
     "NDF format error: a FILENAME inside the DETAIL of line 7, before its ENDDET"},
    // Named at the line that shows no ZVFILENAME follows, the FILENAME's
    // own line in the text.
    {"FilenameBetweenTheDetailAndTheView", false,
     [](std::vector<std::string> &v) { return After(15, "FILENAME  XTRA")(v) + 1; },
     "NDF format error: the FILENAME of line 16 has no ZVFILENAME and names no further model of the "
     "file's head"},
    {"UnitOfAnotherScale", false, After(15, "UNIT                2.540000E+01"),
     "NDF format error: a second UNIT in the model, its first on line 6"},
    {"ZelvarInTheDetail", false, After(9, "ZELVAR"), "NDF format error: a ZELVAR line after the file's first line"},
    {"ZelvarTwiceAtTheHead", false, After(1, "ZELVAR"), "NDF format error: a ZELVAR line after the file's first line",
     1, false},
    // What is not stray: a head without *DWGNAM lines (a file cut by hand,
    // or another system's writer), with CATIA as its system line, and blank
    // lines before the system line.
    {"NoDrawingNameLines", false,
     [](std::vector<std::string> &v) {
       v.erase(v.begin() + 2);
       return 0L;
     },
     nullptr, 0},
    {"NoDrawingNameLinesUnderCatia", false,
     [](std::vector<std::string> &v) {
       v.erase(v.begin() + 2);
       v[0] = "CATIA";
       return 0L;
     },
     nullptr, 0},
    {"BlankLinesFirst", false,
     [](std::vector<std::string> &v) {
       v.insert(v.begin(), {"", "   "});
       return 0L;
     },
     nullptr, 0},
    {"FilenameTwiceInTheHead", false, After(4, "FILENAME  NDFDEMO"),
     "NDF format error: a second FILENAME line in the model's head, its first on line 4"},
    // The detail (lines 7-15) copied after itself under another name, its
    // number left as it was.
    {"DetailNumberTwice", false,
     [](std::vector<std::string> &v) {
       std::vector<std::string> copy(v.begin() + 6, v.begin() + 15);
       copy.back() = "              2 SECOND";
       v.insert(v.begin() + 15, copy.begin(), copy.end());
       return 16L;
     },
     "NDF format error: DETAIL 1 is given twice in the model, first on line 7"},
    // The view (lines 16-36) copied after itself under another name, its
    // number left as it was.
    {"ViewNumberTwice", false,
     [](std::vector<std::string> &v) {
       std::vector<std::string> copy(v.begin() + 15, v.begin() + 36);
       copy[19] = "ENDVIEW       0 B";
       v.insert(v.begin() + 36, copy.begin(), copy.end());
       return 37L;
     },
     "NDF format error: VIEW 0 is given twice in the model, first on line 16"},
    {"UnitBeforeTheSymbolsAttribute", true, BeforeTheAttribute("UNIT                1.000000E+00"),
     "NDF format error: a UNIT line among the exploded members of the SYMBOL of line {symbol}, before their ENDEXP"},
    {"ZelvarBeforeTheSymbolsAttribute", true, BeforeTheAttribute("ZELVAR"),
     "NDF format error: a ZELVAR line among the exploded members of the SYMBOL of line {symbol}, before their ENDEXP"},
    {"SymbolDoubled", true,
     [](std::vector<std::string> &v) {
       const size_t symbol = Find(v, "SYMBOL"), attribute = Find(v, "ATTRIBUTE", symbol);
       std::vector<std::string> record(v.begin() + (long)symbol, v.begin() + (long)attribute);
       v.insert(v.begin() + (long)attribute, record.begin(), record.end());
       return (long)(attribute + record.size()) + 1;
     },
     "NDF format error: an ATTRIBUTE line among the exploded members of the SYMBOL of line {symbol}, before their "
     "ENDEXP"},
    {"EndexpBelowTheNextDitto", true,
     [](std::vector<std::string> &v) {
       const size_t endexp = Find(v, "ENDEXP"), next = Find(v, "AREAFILL", endexp);
       v.insert(v.begin() + (long)next, v[endexp]);
       v.erase(v.begin() + (long)endexp);
       return (long)next;
     },
     "WARNING (050024):\n         The exploded members of the SYMBOL of line {symbol} differ from its library symbol's:\n"
     "         3 element records in the file, 2 in the library; the library's are filed",
     0},
};

// A scratch copy of the sample store, and parameter files over it.
class ZvndfSampleStore : public Zvndf {
 protected:
  void SetUp() override {
    Zvndf::SetUp();
    fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
    store_ = Path("store");
  }
  std::map<std::string, const char *> Env() { return {{"KAVRO_STORE", store_.c_str()}}; }
  void Par(const std::string &dir, const std::vector<std::string> &models, const std::string &ndf) {
    std::string p = "dir = \"" + dir + "\";\nconfig_file_name = \"" ZV_SOURCE_DIR
                    "/examples/docs/ndf.cfg\";\nlogfile = \"run.log\";\noverwrite = \"YES\";\ntrans_list = ";
    for (size_t i = 0; i < models.size(); i++)
      p += std::string(i ? ",\n  " : "") + "\"A\" \"PROJ\" \"DEMO\" \"" + models[i] + "\" \"" + ndf + "\"";
    WriteFile(Path("run.par"), p + ";\n");
  }
  std::string store_;
};

class ZvndfStray : public ZvndfSampleStore, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(ZvndfStray, FailsNamingTheLineAndKeepsTheStoredModel) {
  const StrayCase &c = GetParam();
  std::vector<std::string> models = {"NDFDEMO"};
  std::string text;
  if (c.written) {
    models = {"SAMPLE", "PARENT"};
    Par("output", models, "written.ndf");
    Outcome w = Run({"run.par"}, Env());
    ASSERT_EQ(w.code, 0) << w.merla;
    text = ReadFile(Path("written.ndf"));
  } else {
    // A stored NDFDEMO of 43 elements, which the file's would replace.
    fs::copy_file(Path(std::string(kUser) + "SAMPLE.kvm"), Path(std::string(kUser) + "NDFDEMO.kvm"));
    text = ReadFile(ZV_SOURCE_DIR "/examples/ndf/input.ndf");
  }
  std::vector<std::string> lines = LinesOf(text);
  const long line = c.damage(lines);
  std::string damaged;
  for (const std::string &l : lines) damaged += l + "\n";
  WriteFile(Path("in.ndf"), damaged);
  std::map<std::string, std::string> before;
  for (const std::string &m : models) before[m] = ReadFile(Path(std::string(kUser) + m + ".kvm"));

  Par("input", models, "in.ndf");
  if (!c.says) {
    // Read as the sample is read: the same model filed, no word.
    const std::string stored = Path(std::string(kUser) + models.front() + ".kvm");
    Outcome r = Run({"run.par"}, Env());
    EXPECT_EQ(r.code, 0) << r.merla;
    EXPECT_FALSE(Has(r.merla, "ERROR") || Has(r.merla, "WARNING")) << r.merla;
    const std::string filed = ReadFile(stored);
    EXPECT_NE(filed, before[models.front()]);
    WriteFile(Path("in.ndf"), text);
    Outcome s = Run({"run.par"}, Env());
    EXPECT_EQ(s.code, 0) << s.merla;
    EXPECT_EQ(filed, ReadFile(stored));
    return;
  }
  Outcome r = Run({"run.par"}, Env());
  EXPECT_EQ(r.code, c.code) << r.merla;
  std::string says = c.says;
  if (size_t at = says.find("{symbol}"); at != std::string::npos)
    says.replace(at, 8, std::to_string(Find(lines, "SYMBOL") + 1));
  EXPECT_TRUE(Has(r.merla, says + "\n")) << says << "\n" << r.merla;
  EXPECT_TRUE(Has(r.merla, "File in.ndf, line " + std::to_string(line) + "\n") ||
              Has(r.merla, "NDF file in.ndf, line " + std::to_string(line) + "\n"))
      << line << "\n" << r.merla;
  // The model the stray line stands in: kept when the run fails.
  const std::string &model = models.front();
  if (c.code == 1 && c.kept) {
    EXPECT_TRUE(Has(r.merla, "Model " + model + " not filed !")) << r.merla;
    EXPECT_EQ(ReadFile(Path(std::string(kUser) + model + ".kvm")), before[model]);
  } else {
    EXPECT_NE(ReadFile(Path(std::string(kUser) + model + ".kvm")), before[model]);
  }
  for (auto &e : fs::directory_iterator(Path(kUser))) {
    const std::string n = e.path().filename().string();
    EXPECT_FALSE(Has(n, ".lock") || Has(n, ".zvtmp.") || Has(n, "NDF$")) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ZvndfStray, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StrayCase> &i) { return std::string(i.param.name); });

// Detail and view numbers are the model's own: a second model of the file
// that gives DETAIL 1 and VIEW 0 again, as every model may, is filed as
// the first is, and nothing is said.
TEST_F(ZvndfSampleStore, TwoModelsOfAFileEachWithDetailOneAreBothFiled) {
  std::vector<std::string> lines = LinesOf(ReadFile(ZV_SOURCE_DIR "/examples/ndf/input.ndf"));
  // The model (from its FILENAME up to its END) again, as NDFTWO.
  const size_t from = Find(lines, "FILENAME");
  const size_t end = (size_t)(std::find(lines.begin(), lines.end(), "END") - lines.begin());
  ASSERT_LT(end, lines.size());
  std::vector<std::string> second(lines.begin() + (long)from, lines.begin() + (long)end + 1);
  second[0] = "FILENAME               NDFTWO";
  second[1] = "ZVFILENAME             NDFTWO";
  ASSERT_EQ(Find(second, "DETAIL        1"), 3u);
  lines.insert(lines.end(), second.begin(), second.end());
  lines.insert(lines.begin() + 3, "*DWGNAM(  2):  NDFTWO");
  std::string text;
  for (const std::string &l : lines) text += l + "\n";
  WriteFile(Path("in.ndf"), text);
  Par("input", {"NDFDEMO", "NDFTWO"}, "in.ndf");
  Outcome r = Run({"run.par"}, Env());
  EXPECT_EQ(r.code, 0) << r.merla;
  EXPECT_FALSE(Has(r.merla, "ERROR") || Has(r.merla, "WARNING")) << r.merla;
  const std::string one = ReadFile(Path(std::string(kUser) + "NDFDEMO.kvm"));
  const std::string two = ReadFile(Path(std::string(kUser) + "NDFTWO.kvm"));
  for (const std::string *m : {&one, &two}) {
    kvm::Model model = kvm::Parse(*m);
    EXPECT_EQ(model.details.at(1), "BRACKET");
  }
  EXPECT_EQ(kvm::Parse(one).elements.size(), kvm::Parse(two).elements.size());
}

// ---- views and details the store cannot make ------------------------------------------

// The sample input with a view or detail the store cannot make, read over
// a stored NDFDEMO of 43 elements.  Its records are passed over, said with
// the line; a model none of whose records made an element is not filed
// over the stored one, and a model filed without a view or detail fails
// the run, its message naming the file and the line.
struct SkipCase {
  const char *name;
  std::vector<std::pair<long, std::string>> lines;   // line (1-based) -> its text
  std::vector<std::pair<std::string, long>> says;    // a message and the line it names
  bool filed;                                        // filed short, else kept
  const char *fault = nullptr;                       // $KAVRO_FAULT of the run
};
std::ostream &operator<<(std::ostream &o, const SkipCase &c) { return o << c.name; }

const std::string kDetail9999 = "DETAIL     9999    1";
const std::string kView9999 = "VIEW       9999 A     2    0";
const std::string kViewMinus1 = "VIEW         -1 A     2    0";

const SkipCase kSkipCases[] = {
    {"DetailAndView",
     {{7, kDetail9999}, {16, kView9999}},
     {{"DETAIL 9999 cannot be selected: its records are skipped", 7},
      {"Illegal VIEW number: 9999\n         View skipped !", 16},
      {"None of the 7 element records of model NDFDEMO made an element", 5}},
     false},
    {"DetailAndViewOfNegativeNumber",
     {{7, kDetail9999}, {16, kViewMinus1}},
     {{"Illegal VIEW number: -1\n         View skipped !", 16},
      {"None of the 7 element records of model NDFDEMO made an element", 5}},
     false},
    {"View", {{16, kView9999}}, {{"Illegal VIEW number: 9999\n         View skipped !", 16}}, true},
    {"Detail", {{7, kDetail9999}}, {{"DETAIL 9999 cannot be selected: its records are skipped", 7}}, true},
    {"ViewTheStoreCannotMake", {}, {{"Unable to create VIEW, return code: 6\n         View skipped !", 16}}, true,
     "ZV_buview=6"},
};

class ZvndfSkipped : public ZvndfSampleStore, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(ZvndfSkipped, NeverEmptiesTheStoredModelNorFilesItShortInSilence) {
  const SkipCase &c = GetParam();
  const std::string stored = Path(std::string(kUser) + "NDFDEMO.kvm");
  const std::string sample = ReadFile(ZV_SOURCE_DIR "/examples/ndf/input.ndf");
  Par("input", {"NDFDEMO"}, "in.ndf");
  // The sample itself, for the elements it files.
  WriteFile(Path("in.ndf"), sample);
  Outcome whole = Run({"run.par"}, Env());
  ASSERT_EQ(whole.code, 0) << whole.merla;
  const size_t all = kvm::Parse(ReadFile(stored)).elements.size();

  fs::copy_file(Path(std::string(kUser) + "SAMPLE.kvm"), stored, fs::copy_options::overwrite_existing);
  const std::string before = ReadFile(stored);
  std::vector<std::string> lines = LinesOf(sample);
  for (const auto &[at, text] : c.lines) lines[(size_t)at - 1] = text;
  std::string damaged;
  for (const std::string &l : lines) damaged += l + "\n";
  WriteFile(Path("in.ndf"), damaged);
  std::map<std::string, const char *> env = Env();
  if (c.fault) env["KAVRO_FAULT"] = c.fault;
  Outcome r = Run({"run.par"}, env);
  EXPECT_EQ(r.code, 1) << r.merla;
  for (const auto &[says, line] : c.says)
    EXPECT_TRUE(Has(r.merla, says + "\n         NDF file in.ndf, line " + std::to_string(line) + "\n"))
        << says << "\n" << r.merla;
  const std::string after = ReadFile(stored);
  if (c.filed) {
    const size_t filed = kvm::Parse(after).elements.size();
    EXPECT_GT(filed, 0u);
    EXPECT_LT(filed, all);
    EXPECT_TRUE(Has(r.merla, "Filing model      NDFDEMO")) << r.merla;
  } else {
    EXPECT_EQ(after, before);
    EXPECT_TRUE(Has(r.merla, "Model NDFDEMO not filed !")) << r.merla;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ZvndfSkipped, ::testing::ValuesIn(kSkipCases),
                         [](const ::testing::TestParamInfo<SkipCase> &i) { return std::string(i.param.name); });

}  // namespace zvndf_stray

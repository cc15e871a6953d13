// The round trips of the end-to-end tests (zvdwg_trip5.h): the scratch
// folder and its runs, the comparison of two filed models, and the
// five-format trip of a drawing ezdxf makes.
#include "zvdwg_trip5.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace trip5 {

// The copy and the folder making throw on failure, so a trip that exists has a whole store of its
// own, and its runs leave the sample store as it was.
Trip::Trip(const char *what) {
  dir = zvdwg_ScratchDir(what);
  fs::copy(ZV_SOURCE_DIR "/examples/store", dir + "/store", fs::copy_options::recursive);
  fs::create_directories(dir + "/zelvar/dxf");
}

// HasFailure covers the whole current test, so a failure recorded before this trip began also
// keeps its folder for inspection.
Trip::~Trip() {
  if (!::testing::Test::HasFailure()) zvdwg_RemoveTree(dir);
}

// Each run writes cfg.txt and list.txt afresh under the same names, so the runs of one Trip must
// follow one another. The program's exit code is handed back unchecked, for the caller to judge.
ZvdwgOutcome Trip::Run(const std::string &direction, const std::vector<Entry> &entries,
                       const std::string &config, const std::string &file_type) const {
  zvdwg_WriteFile(dir + "/cfg.txt", config);
  std::string list = "config_file:\n  config_file_name = \"cfg.txt\";\n"
                     "direction_trans:\n  dir = \"" + direction + "\";\n  overwrite = \"YES\";\n"
                     "  file_type = \"" + file_type + "\";\ntranslations:\n  trans_list = ";
  // The separator goes before every entry but the first. Two entries give {...}, a comma and an
  // indented {...}, and the semicolon that ends the list is added when the file is written.
  for (size_t i = 0; i < entries.size(); i++)
    list += std::string(i ? ",\n    " : "") + "{\"A\", \"PROJ\", \"" + entries[i].user + "\", \"" +
            entries[i].model + "\", \"" + entries[i].file + "\"}";
  zvdwg_WriteFile(dir + "/list.txt", list + ";\n");
  ZvdwgRun r;
  r.dir = dir;
  r.args = {"list.txt"};
  r.store = dir + "/store";
  return zvdwg_Run(r);
}

// Counterpart of Run for the neutral file program, with one entry a run. In a build without that
// program the test fails here and the caller gets a default outcome.
ZvdwgOutcome Trip::RunNdf(const std::string &direction, const Entry &entry, const std::string &config) {
  ZvdwgOutcome o;
#ifdef ZVNDF_PROGRAM
  zvdwg_WriteFile(dir + "/ndf.cfg", config);
  zvdwg_WriteFile(dir + "/ndf.par", "dir = \"" + direction + "\";\nconfig_file_name = \"ndf.cfg\";\n"
                                    "logfile = \"ndf.log\";\noverwrite = \"YES\";\ntrans_list = \"A\" "
                                    "\"PROJ\" \"" + entry.user + "\" \"" + entry.model + "\" \"" +
                                    entry.file + "\";\n");
  fs::create_directories(dir + "/journal");
  // An entry may name a user other than DEMO, and the folder is made for it first. A folder that
  // exists already is left as it is.
  fs::create_directories(dir + "/store/A/PROJ/" + entry.user);
  // The shell changes into the scratch folder first, so the store, the journal and the output
  // files are given relative to it. A run cut off by timeout shows as exit code 124, not as
  // timed_out.
  const std::string cmd = "cd '" + dir + "' && KAVRO_STORE=store KAVRO_JOURNAL=journal timeout 300 '" +
                          ZVNDF_PROGRAM + "' ndf.par > ndf.out 2> ndf.err";
  const int status = system(cmd.c_str());
  // A shell ended by a signal, or one that could not be started, has no exit code of its own and
  // counts as -1.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = zvdwg_ReadFile(dir + "/ndf.out");
  o.err = zvdwg_ReadFile(dir + "/ndf.err");
#else
  (void)direction, (void)entry, (void)config;
  ADD_FAILURE() << "zvndf is not built";
#endif
  return o;
}

// Looks under user DEMO alone; a model filed for another user has to be read by its full path, as
// the five-format Run does.
kvm::Model Trip::Model(const std::string &name) const {
  return kvm::Parse(zvdwg_ReadFile(dir + "/store/A/PROJ/DEMO/" + name + ".kvm"));
}

// The search resumes one character further on, so overlapping finds count: "aa" is in "aaa" twice.
size_t CountOf(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Only the messages are flattened, so the text looked for must be given in its flattened form.
void ExpectOnce(const std::string &messages, const std::string &what) {
  EXPECT_EQ(CountOf(zvdwg_Flat(messages), what), 1u) << what << "\n" << messages;
}

// The script gets its imports in front and need not repeat them. The arguments reach the shell
// unquoted, so blanks part them. A failed script fails the test, but its output is still returned.
std::string Ezdxf(const Trip &t, const std::string &script, const std::string &args) {
  zvdwg_WriteFile(t.dir + "/script.py", "import sys, ezdxf\n" + script);
  std::string cmd = "cd '" + t.dir + "' && /usr/bin/python3 script.py " + args + " > ezdxf.out 2>&1";
  int rc = system(cmd.c_str());
  std::string out = zvdwg_ReadFile(t.dir + "/ezdxf.out");
  EXPECT_EQ(rc, 0) << out;
  return out;
}

// Keys are what follows the model's name. For M1, "M1.kvm" gives the empty key and "M1 A.kvm"
// gives " A", blank included. "M10.kvm" is passed over because a 0 follows the name, and so is
// "M1.kvm.lock", whose stem still has a dot there.
std::map<std::string, std::string> FiledOf(const Trip &t, const std::string &model) {
  std::map<std::string, std::string> out;
  for (const auto &e : fs::directory_iterator(t.dir + "/store/A/PROJ/DEMO")) {
    std::string name = e.path().stem().string();
    if (name.compare(0, model.size(), model) == 0 && (name.size() == model.size() || name[model.size()] == ' '))
      out[name.substr(model.size())] = e.path().string();
  }
  return out;
}

kvm::Filed ReadFiled(const std::string &path) { return kvm::ParseFiled(zvdwg_ReadFile(path)); }

std::string Describe(const kvm::Element &e) {
  std::ostringstream o;
  o << "element " << e.ptr << " type " << e.itype << " subpart " << e.subpart << ":";
  for (int32_t w : e.w) o << " " << w;
  return o.str();
}

std::vector<std::string> Texts(const kvm::Filed &f) {
  std::vector<std::string> out;
  for (const kvm::Element &e : f.m.elements)
    if (e.itype == 1400) {
      // Word 5 says where the text's block starts; the length is three words on and the characters
      // start after it. With 10 in word 5, the length is word 13 and the text starts at 14.
      const int32_t at = e.Word(5);
      out.push_back(e.Text(at + 4, e.Word(at + 3)));
    }
  // Sorting makes the result independent of the order of the elements; equal texts all stay.
  std::sort(out.begin(), out.end());
  return out;
}

// Element pointers differ between two filings of the same drawing, so the elements are paired
// first and everything in x that names an element is translated to w's pointers before it is
// compared. Returns x's element count, or 0 when the other records differ in number, so a caller
// that wants more than 0 also rejects an empty model.
size_t ExpectSameFiled(const kvm::Filed &x, const kvm::Filed &w, const ListedLines &listed, float tolerance) {
  EXPECT_EQ(x.overlays, w.overlays);
  EXPECT_EQ(x.other.size(), w.other.size());
  if (x.other.size() != w.other.size()) return 0;
  for (size_t i = 0; i < x.other.size(); i++) {
    if (x.other[i] == w.other[i]) continue;
    std::istringstream a(x.other[i]), b(w.other[i]);
    std::vector<std::string> at, bt;
    for (std::string s; a >> s;) at.push_back(s);
    for (std::string s; b >> s;) bt.push_back(s);
    // The callback sees only line pairs that differ, split into words, and runs before the
    // comparison. Lines that differ in spacing alone are equal by then.
    if (listed) listed(at, bt);
    EXPECT_EQ(at, bt) << "first: " << x.other[i] << "\nsecond: " << w.other[i];
  }
  const kvm::Pairing pairs = kvm::Pair(x.m, w.m, tolerance);
  for (const kvm::Element *e : pairs.lost) ADD_FAILURE() << "only in the first: " << Describe(*e);
  for (const kvm::Element *e : pairs.unpaired) ADD_FAILURE() << "only in the second: " << Describe(*e);
  auto mapped = [&](long p) { return pairs.Mapped(p); };
  for (const auto &[a, b] : pairs.pointers) EXPECT_EQ(mapped(a), b) << "a word points to " << a;
  // User attributes: owner, number, attribute element.
  auto same = [](long p) { return p; };
  // If element 40 of x pairs with 52 of w, an attribute owned by 40 must turn up in w owned by 52.
  // The second model's own pointers stay as they are.
  EXPECT_EQ(kvm::Attributes(w.m, same), kvm::Attributes(x.m, mapped));
  EXPECT_EQ(w.members, kvm::MappedLists(x.members, mapped, true));
  EXPECT_EQ(w.m.sets, kvm::MappedLists(x.m.sets, mapped, false));
  return x.m.elements.size();
}

// ---- The five-format trip --------------------------------------------------------------------

const Format kFormats[5] = {Format::Dxf12, Format::Dxf13, Format::Dwg12, Format::Dwg13, Format::Ndf};

const char *FormatName(Format f) {
  switch (f) {
    case Format::Dxf12: return "Dxf12";
    case Format::Dxf13: return "Dxf13";
    case Format::Dwg12: return "Dwg12";
    case Format::Dwg13: return "Dwg13";
    case Format::Ndf: return "Ndf";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

// One bit for each format lets a stated change name several formats in one mask.
unsigned Bit(Format f) { return 1u << (unsigned)f; }

namespace {

// The section's key set to value: its line replaced, or a line added at
// the section's head.
void SetKey(std::string *cfg, const std::string &section, const std::string &key, const std::string &value) {
  // The heading is searched with the line feed before it, so a section on the very first line is
  // not found. The 3 added below counts that line feed, the colon and the one after it, which puts
  // body at the section's first line.
  const size_t head = cfg->find("\n" + section + ":\n");
  EXPECT_NE(head, std::string::npos) << section;
  if (head == std::string::npos) return;
  const size_t body = head + section.size() + 3;
  size_t end = cfg->find("\n\n", body);
  if (end == std::string::npos) end = cfg->size();
  const std::string line = "  " + key + " = " + value + ";\n";
  // The same key may stand in a later section, so a find past the blank line that ends this one
  // does not count and the line is added instead. The match needs the exact indent and the blanks
  // around the equals sign.
  const size_t at = cfg->find("  " + key + " = ", body);
  if (at != std::string::npos && at < end)
    cfg->replace(at, cfg->find('\n', at) + 1 - at, line);
  else
    cfg->insert(body, line);
}

// A run done: its exit code 0, no record left out unless the case says
// so; its messages kept under a heading.
bool Ran(const Case &c, const std::string &what, const ZvdwgOutcome &o, Outcome *out) {
  // The messages are kept before anything is checked, so a failed run's are there too. Only the
  // exit code decides the result: a record left out fails the test but lets the trip go on.
  const std::string messages = o.out + o.err;
  out->runs.push_back("==== " + what + "\n" + messages);
  out->messages += out->runs.back();
  EXPECT_EQ(o.code, 0) << what << "\n" << messages;
  if (!c.not_translated) {
    EXPECT_EQ(messages.find("not translated"), std::string::npos) << what << "\n" << messages;
  }
  return o.code == 0;
}

// The judge's lines "only-original KIND ..." and "only-back KIND ...",
// less the case's stated changes for the format.
void Judge(const Trip &t, const Case &c, Format f, const std::string &back, Outcome *out) {
  const std::string cmd = "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_explode.py' compare '" +
                          t.Dxf("original.dxf") + "' '" + back + "' " + c.judge + " > '" + t.dir +
                          "/judge.out' 2>&1";
  const int rc = system(cmd.c_str());
  const std::string raw = zvdwg_ReadFile(t.dir + "/judge.out");
  ASSERT_EQ(rc, 0) << raw;
  std::map<std::pair<char, std::string>, int> left;   // per stated change: how many it may take
  // Counts for the same side and kind add up, so 2 and 1 allow 3 lines; a negative count is stored
  // as -1 and takes any number.
  for (const Change &s : c.changes)
    if (s.formats & Bit(f)) left[{s.side, s.kind}] = s.count < 0 ? -1 : left[{s.side, s.kind}] + s.count;
  std::map<std::pair<char, std::string>, int> taken;
  std::istringstream in(raw);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string side, kind;
    words >> side >> kind;
    if (side == "size") out->size = std::stod(kind);
    if (side != "only-original" && side != "only-back") continue;
    const std::pair<char, std::string> key{side == "only-original" ? 'O' : 'B', kind};
    auto it = left.find(key);
    // With 2 allowed, the first two lines of that kind are taken and the third falls through to
    // the differences.
    if (it != left.end() && (it->second < 0 || taken[key] < it->second)) {
      taken[key]++;
      continue;
    }
    (key.first == 'O' ? out->only_original : out->only_back).push_back(line.substr(side.size() + 1));
  }
  // A change stated with its count happens as stated.
  for (const auto &[key, n] : left)
    if (n >= 0) {
      // Lines beyond n were never taken, so this fails only when too few came: 3 stated and 2
      // found.
      EXPECT_EQ(taken[key], n) << "stated change " << key.first << " " << key.second << "\n" << raw;
    }
  EXPECT_TRUE(out->only_original.empty() && out->only_back.empty())
      << "the drawing that came back differs from the original's:\n" << raw;
}

}  // namespace

std::string Config(const Case &c, Format f) {
  std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  for (const auto &[key, value] : c.input) SetKey(&cfg, "input", key, value);
  for (const auto &[key, value] : c.output) SetKey(&cfg, "output", key, value);
  // Set last, so the format decides the version even where the case's output keys name one. The
  // neutral format gets 12 like the others that are not 13.
  SetKey(&cfg, "output", "file_version", f == Format::Dxf13 || f == Format::Dwg13 ? "\"13\"" : "\"12\"");
  return cfg;
}

// The original is filed as M0, written to f1 and filed again, then written to f2 and filed a third
// time. The drawing is judged against the original after the first trip, and the second trip must
// file the same model as the first. A run with a bad exit code ends it early, with the filed
// models left unread.
Outcome Run(const Case &c, Format f) {
  Outcome out;
  Trip t("trip5");
  zvdwg_WriteFile(t.dir + "/body.py", c.body);
  const std::string write = "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_explode.py' write " +
                            std::string(c.version) + " '" + t.Dxf("original.dxf") + "' '" + t.dir +
                            "/body.py' > '" + t.dir + "/write.out' 2>&1";
  EXPECT_EQ(system(write.c_str()), 0) << zvdwg_ReadFile(t.dir + "/write.out");
  if (::testing::Test::HasFailure()) return out;
  const std::string cfg = Config(c, f), dxf12 = Config(c, Format::Dxf12);
  const bool ndf = f == Format::Ndf, dwg = f == Format::Dwg12 || f == Format::Dwg13;
  const std::string type = dwg ? "DWG" : "DXF", ext = ndf ? ".ndf" : dwg ? ".dwg" : ".dxf";
  const std::string ndf_cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/ndf/sample.cfg");
  // The model of each trip: through zvdwg M1 and M2 under the sample's
  // user; a neutral file names the model it holds, which is filed under
  // a user of each trip's own.
  const Entry m0{"M0", "original.dxf"};
  // The file names are filled in by the loop. Both neutral trips file a model named M0, and the
  // users NDF1 and NDF2 keep them apart from each other and from the first.
  const Entry m[3] = {{"M0", ""}, ndf ? Entry{"M0", "", "NDF1"} : Entry{"M1", ""},
                      ndf ? Entry{"M0", "", "NDF2"} : Entry{"M2", ""}};
  if (!Ran(c, "INPUT original.dxf", t.Run("INPUT", {m0}, cfg), &out)) return out;
  for (int trip = 1; trip <= 2; trip++) {
    const std::string file = "f" + std::to_string(trip) + ext;
    // Trip 1 goes from m[0] to m[1] through f1, trip 2 from m[1] to m[2] through f2, so the second
    // starts from what the first filed.
    Entry from = m[trip - 1], to = m[trip];
    from.file = to.file = file;
    if (ndf) {
      if (!Ran(c, "zvndf output " + file, t.RunNdf("output", from, ndf_cfg), &out)) return out;
      if (!Ran(c, "zvndf input " + file, t.RunNdf("input", to, ndf_cfg), &out)) return out;
    } else {
      if (!Ran(c, "OUTPUT " + file, t.Run("OUTPUT", {from}, cfg, type), &out)) return out;
      if (!Ran(c, "INPUT " + file, t.Run("INPUT", {to}, cfg, type), &out)) return out;
    }
    if (trip == 1) {
      // The first trip's drawing: the file itself, or the model it gave
      // written as DXF 12.
      std::string judged = t.Dxf(file);
      // The judge compares DXF drawings, so a DWG or neutral file is judged through the model it
      // was filed as. That model is written with the DXF 12 settings even when the trip is version
      // 13.
      if (ndf || dwg) {
        Entry j = to;
        j.file = "judged.dxf";
        if (!Ran(c, "OUTPUT judged.dxf", t.Run("OUTPUT", {j}, dxf12), &out)) return out;
        judged = t.Dxf("judged.dxf");
      }
      Judge(t, c, f, judged, &out);
    }
  }
  auto filed = [&](const Entry &e) {
    return ReadFiled(t.dir + "/store/A/PROJ/" + e.user + "/" + e.model + ".kvm");
  };
  out.m0 = filed(m[0]);
  out.m1 = filed(m[1]);
  out.m2 = filed(m[2]);
  {
    SCOPED_TRACE("the second trip files what the first did");
    EXPECT_GT(ExpectSameFiled(out.m1, out.m2, nullptr, ndf ? kvm::kExact : 0.0f), 0u);
  }
  // Called while the trip is still in scope, so the case can read its folder and store; both may
  // be gone once this function returns.
  if (c.inspect) c.inspect(t, f, out);
  return out;
}

std::vector<Row> Table(const std::vector<Case> &cases) {
  std::vector<Row> rows;
  for (const Case &c : cases)
    for (Format f : kFormats) rows.push_back({c, f});
  return rows;
}

// GoogleTest takes only letters, digits and underscores here and wants each name once, so case
// names must be unique and keep to those characters.
std::string TableName(const ::testing::TestParamInfo<Row> &info) {
  return std::string(info.param.c.name) + "_" + FormatName(info.param.f);
}

void PrintTo(const Row &row, std::ostream *out) { *out << row.c.name << " through " << FormatName(row.f); }

}  // namespace trip5

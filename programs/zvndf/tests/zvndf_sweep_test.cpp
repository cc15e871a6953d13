// Damaged neutral files against their undamaged seed, each read over
// stored models: every structure line of a seed (the lines that open and
// close models, details, views, dimensions and exploded groups) deleted,
// doubled, replaced by END or preceded by END; a stray header line (a
// ZVFILENAME, FILENAME, UNIT, ZELVAR or *DWGNAM line) put at every record
// boundary of a model; and the records of exploded groups (SYMBOL,
// ATTRIBUTE, ENDEXP) doubled and moved one record down or up; views and
// details the store cannot make (each, and every one of a model), detail
// numbers given twice in a model and a model's head lines given twice.  A
// run may fail, or file what the seed files, or file something else (other
// elements, another description) only with a message that names the file
// and the line; it never files an empty model over a stored one, and a
// model it does not file stays as it was.
#include "zvndf_run.h"

#include "kvm_model.h"

#include <cstring>
#include <iostream>
#include <set>

namespace {

using namespace zvndf_test;

std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::string Keyword(const std::string &line) {
  std::string k = line.substr(0, std::min<size_t>(10, line.size()));
  while (!k.empty() && k.back() == ' ') k.pop_back();
  return k;
}

bool IsStructure(const std::string &line) {
  static const std::set<std::string> keys = {"FILENAME", "ZVFILENAME", "UNIT",   "DETAIL", "ENDDET",
                                             "VIEW",     "ENDVIEW",    "END",    "ENDEXP", "ENDDIM"};
  return keys.count(Keyword(line)) > 0;
}

struct Damaged {
  std::string name;
  std::vector<std::string> lines;
};

// Each structure line deleted (and with its continuation lines, when it
// has any), doubled, replaced by END, and preceded by END.
std::vector<Damaged> Damages(const std::vector<std::string> &seed) {
  std::vector<Damaged> out;
  for (size_t i = 0; i < seed.size(); i++) {
    if (!IsStructure(seed[i])) continue;
    size_t cont = 0;
    while (i + 1 + cont < seed.size() && Keyword(seed[i + 1 + cont]).empty()) cont++;
    const std::string at = "line " + std::to_string(i + 1) + " (" + Keyword(seed[i]) + ")";
    auto with = [&](const std::string &what, size_t from, size_t to, std::vector<std::string> put) {
      std::vector<std::string> v(seed.begin(), seed.begin() + (long)from);
      v.insert(v.end(), put.begin(), put.end());
      v.insert(v.end(), seed.begin() + (long)to, seed.end());
      out.push_back({what + " " + at, v});
    };
    with("deleted", i, i + 1, {});
    if (cont) with("deleted with its continuation lines", i, i + 1 + cont, {});
    with("doubled", i, i + 1, {seed[i], seed[i]});
    if (Keyword(seed[i]) != "END") with("replaced by END", i, i + 1, {"END"});
    with("END before", i, i, {"END"});
  }
  return out;
}

const char kStored[] =
    "KAVRO-MODEL 1\nDESCRIPTION \"STORED BEFORE THE RUN\"\n"
    "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
    "ELEMENT 2 100 0 1 : 3 11 0 1 1 \"SLD \" 2 \"NP  \" 0.25 0 7.0 7.0\n"
    "END\n";

class ZvndfSweep : public Zvndf {
 protected:
  // A run's folder: a store whose listed models hold kStored, the
  // configuration, the parameter file and the NDF file.
  std::string Prepare(const std::string &name, const std::vector<std::string> &models,
                      const std::vector<std::string> &ndf, const char *library) {
    const std::string at = Path(name);
    std::string cmd = "mkdir -p '" + at + "/journal' && cp -R '" ZV_SOURCE_DIR "/examples/store' '" + at +
                      "/store' && rm -f '" + at + "/store/A/PROJ/DEMO/'*.kvm && cp '" ZV_SOURCE_DIR
                      "/examples/docs/ndf.cfg' '" + at + "/run.cfg'";
    if (library)
      cmd += std::string(" && cp '" ZV_SOURCE_DIR "/") + library + "' '" + at + "/store/S/SYMB/SYMLIB/TABLE_003.kvm'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    std::string par = "dir = \"input\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"run.log\";\n"
                      "overwrite = \"YES\";\ntrans_list = ";
    for (size_t i = 0; i < models.size(); i++) {
      WriteFile(at + "/store/A/PROJ/DEMO/" + models[i] + ".kvm", kStored);
      par += std::string(i ? ",\n  " : "") + "\"A\" \"PROJ\" \"DEMO\" \"" + models[i] + "\" \"in.ndf\"";
    }
    WriteFile(at + "/run.par", par + ";\n");
    std::string text;
    for (const std::string &l : ndf) text += l + "\n";
    WriteFile(at + "/in.ndf", text);
    return at;
  }
  std::string Model(const std::string &folder, const std::string &model) {
    return ReadFile(folder + "/store/A/PROJ/DEMO/" + model + ".kvm");
  }
};

// The ids of the errors and warnings a run printed, with their counts.
std::map<std::string, int> Said(const std::string &merla) {
  std::map<std::string, int> ids;
  for (const std::string &l : LinesOf(merla))
    for (const char *head : {"ERROR (", "WARNING ("})
      if (l.rfind(head, 0) == 0) ids[l.substr(strlen(head), 6)]++;
  return ids;
}

// Whether the damaged run said what the seed's run did not, naming the
// file and a line: a message of its own, or one more of a kind.
bool SaidMore(const std::string &merla, const std::map<std::string, int> &seed) {
  if (!Has(merla, "NDF file in.ndf, line ") && !Has(merla, "File in.ndf, line ")) return false;
  for (const auto &[id, n] : Said(merla)) {
    auto it = seed.find(id);
    if (it == seed.end() || n > it->second) return true;
  }
  return false;
}

// What is wrong with a damaged run, model by model: empty when nothing.
std::string Judge(const Outcome &r, const std::string &folder_model_text, const kvm::Model &seed,
                  const std::string &model, bool named) {
  if (r.code != 0 && r.code != 1) return "exit code " + std::to_string(r.code);
  if (Has(r.err, "Sanitizer") || Has(r.err, "runtime error")) return "a sanitizer report";
  if (folder_model_text == kStored) {
    // Not filed: the run fails, and says so for the model.
    if (r.code != 1) return "not filed with exit 0";
    if (!Has(r.merla, "Model " + model + " ")) return "not filed, and the model is not named";
    return "";
  }
  const kvm::Model got = kvm::Parse(folder_model_text);
  if (got.elements.empty() && !seed.elements.empty()) return "an empty model filed over the stored one";
  const kvm::Pairing p = kvm::Pair(seed, got);
  if ((!p.lost.empty() || !p.unpaired.empty()) && !named)
    return std::to_string(p.lost.size()) + " elements lost, " + std::to_string(p.unpaired.size()) +
           " others filed, and no message names the file and the line";
  if (got.description != seed.description && !named)
    return "the description \"" + got.description + "\" filed for \"" + seed.description +
           "\", and no message names the file and the line";
  return "";
}

struct Seed {
  const char *name;
  const char *file;                      // under the source tree; null: the
                                         // sample store's models as zvndf writes them
  std::vector<std::string> models;       // the listed models the file holds
  const char *library = nullptr;         // the symbol table 3 the file was
                                         // written with, when not the sample store's
};
std::ostream &operator<<(std::ostream &o, const Seed &s) { return o << s.name; }

// Record boundaries of the seed's models where a stray line may stand,
// each with its kind: the line a stray is put before (a line that begins
// a record, from the first after a ZVFILENAME to the model's END) and
// where it stands.
struct Boundary {
  size_t at;
  std::string kind;
};

// Lines that begin a record: a keyword (an ENDDIM closes its DIMENSION's
// lines, before their attribute line).
bool BeginsRecord(const std::string &line) {
  const std::string k = Keyword(line);
  return !k.empty() && k != "ENDDIM";
}

// The explode mark of an attribute line (six whole numbers), else 0.
long Mark(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.size() != 6) return 0;
  for (const std::string &w : words)
    if (w.find_first_not_of("-0123456789") != std::string::npos) return 0;
  return std::stol(words[5]);
}

std::vector<Boundary> Boundaries(const std::vector<std::string> &seed) {
  std::vector<Boundary> out;
  bool model = false, group = false;
  std::string block = "after the model's header lines";
  for (size_t i = 0; i < seed.size(); i++) {
    if (!BeginsRecord(seed[i])) continue;
    const std::string k = Keyword(seed[i]);
    const bool ends = k == "FILENAME" || k == "ZVFILENAME" || k == "END";
    if (model) out.push_back({i, ends ? "at the model's end" : group ? "among a group's members" : block});
    if (k == "ZVFILENAME") {
      model = true;
      block = "after the model's header lines";
    } else if (k == "END") {
      model = false;
    } else if (k == "DETAIL" || k == "VIEW") {
      block = k == "VIEW" ? "in a view" : "in a detail";
    } else if (k == "ENDDET" || k == "ENDVIEW") {
      block = "between views and details";
    } else if (k == "ENDEXP") {
      group = false;
    }
    // A record whose attribute line marks exploded members opens a group.
    size_t last = i;
    while (last + 1 < seed.size() && !BeginsRecord(seed[last + 1])) last++;
    if ((k == "SYMBOL" || k == "DIMENSION") && Mark(seed[last]) != 0) group = true;
  }
  return out;
}

// A stray header line at every record boundary of the seed's models: the
// strays taken in turn at the boundaries of each kind, and every stray at
// the first boundary of a kind that has fewer boundaries than strays, so
// that each kind of boundary meets each stray.
std::vector<Damaged> Strays(const std::vector<std::string> &seed) {
  static const char *const strays[] = {"ZVFILENAMEXTRA", "FILENAME  XTRA", "UNIT                2.540000E+01",
                                       "ZELVAR", "*DWGNAM(  9):  XTRA"};
  const size_t n = sizeof strays / sizeof strays[0];
  const std::vector<Boundary> at = Boundaries(seed);
  std::map<std::string, size_t> kinds, turn;
  for (const Boundary &b : at) kinds[b.kind]++;
  std::vector<Damaged> out;
  for (const Boundary &b : at) {
    const size_t t = turn[b.kind]++;
    for (size_t j = 0; j < n; j++) {
      if (!(t % n == j || (t == 0 && kinds[b.kind] < n && j >= kinds[b.kind]))) continue;
      std::vector<std::string> v(seed.begin(), seed.begin() + (long)b.at);
      v.push_back(strays[j]);
      v.insert(v.end(), seed.begin() + (long)b.at, seed.end());
      out.push_back({std::string(strays[j]) + " before line " + std::to_string(b.at + 1) + ", " + b.kind, v});
    }
  }
  return out;
}

// The records of exploded groups -- a SYMBOL, an ATTRIBUTE pair, an
// ENDEXP -- each with its lines doubled, moved below the next record and
// above the record before.
std::vector<Damaged> GroupRecords(const std::vector<std::string> &seed) {
  std::vector<std::pair<size_t, size_t>> records;   // first line, end
  for (size_t i = 0; i < seed.size(); i++) {
    if (!BeginsRecord(seed[i])) continue;
    size_t end = i + 1;
    while (end < seed.size() && !BeginsRecord(seed[end])) end++;
    records.push_back({i, end});
  }
  std::vector<Damaged> out;
  auto lines = [&](size_t r) {
    return std::vector<std::string>(seed.begin() + (long)records[r].first, seed.begin() + (long)records[r].second);
  };
  for (size_t r = 0; r < records.size(); r++) {
    const std::string k = Keyword(seed[records[r].first]);
    if (k != "SYMBOL" && k != "ATTRIBUTE" && k != "ENDEXP") continue;
    const std::string at = k + " of line " + std::to_string(records[r].first + 1);
    // The seed with records [a, b) replaced by `put`.
    auto with = [&](const std::string &what, size_t a, size_t b, std::vector<std::vector<std::string>> put) {
      std::vector<std::string> v(seed.begin(), seed.begin() + (long)records[a].first);
      for (const auto &p : put) v.insert(v.end(), p.begin(), p.end());
      v.insert(v.end(), seed.begin() + (long)records[b - 1].second, seed.end());
      out.push_back({what + " " + at, v});
    };
    with("doubled", r, r + 1, {lines(r), lines(r)});
    if (r + 1 < records.size()) with("moved below the next record", r, r + 2, {lines(r + 1), lines(r)});
    if (r > 0) with("moved above the record before", r - 1, r + 1, {lines(r), lines(r - 1)});
  }
  return out;
}

// The models of a seed: the line of each ZVFILENAME and the end of its
// records (the next model's FILENAME or ZVFILENAME, or END).
std::vector<std::pair<size_t, size_t>> ModelsOf(const std::vector<std::string> &seed) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < seed.size(); i++) {
    if (Keyword(seed[i]) != "ZVFILENAME") continue;
    size_t end = i + 1;
    while (end < seed.size() && Keyword(seed[end]) != "FILENAME" && Keyword(seed[end]) != "ZVFILENAME" &&
           Keyword(seed[end]) != "END")
      end++;
    out.push_back({i, end});
  }
  return out;
}

// A VIEW or DETAIL line with another number (columns 11-15).
std::string Numbered(const std::string &line, long n) {
  char field[8];
  snprintf(field, sizeof field, "%5ld", n);
  std::string l = line;
  l.resize(std::max<size_t>(l.size(), 15), ' ');
  return l.replace(10, 5, field);
}

// Views and details the store cannot make: each VIEW and DETAIL numbered
// 9999, and every one of a model at once.  Detail numbers given twice:
// each detail after a model's first numbered as the first, and each
// detail copied after itself under another name.  A model's head lines
// given twice: a second FILENAME with the model's name alone, a second
// ZELVAR at the head.
std::vector<Damaged> Blocks(const std::vector<std::string> &seed) {
  std::vector<Damaged> out;
  auto block = [](const std::string &line) { return Keyword(line) == "VIEW" || Keyword(line) == "DETAIL"; };
  for (size_t i = 0; i < seed.size(); i++)
    if (block(seed[i])) {
      std::vector<std::string> v = seed;
      v[i] = Numbered(v[i], 9999);
      out.push_back({Keyword(seed[i]) + " of line " + std::to_string(i + 1) + " numbered 9999", v});
    }
  for (const auto &[model, end] : ModelsOf(seed)) {
    const std::string at = "the model of line " + std::to_string(model + 1);
    std::vector<std::string> all = seed;
    bool any = false;
    for (size_t i = model; i < end; i++)
      if (block(all[i])) all[i] = Numbered(all[i], 9999), any = true;
    if (any) out.push_back({"every view and detail of " + at + " numbered 9999", all});
    long first = 0;
    for (size_t i = model; i < end; i++) {
      if (Keyword(seed[i]) != "DETAIL") continue;
      const long n = std::stol(seed[i].substr(10, 5));
      if (!first) {
        first = n;
      } else {
        std::vector<std::string> v = seed;
        v[i] = Numbered(v[i], first);
        out.push_back({"DETAIL of line " + std::to_string(i + 1) + " numbered as " + at + "'s first", v});
      }
      size_t enddet = i;
      while (enddet < end && Keyword(seed[enddet]) != "ENDDET") enddet++;
      if (enddet + 1 >= end) continue;
      std::vector<std::string> copy(seed.begin() + (long)i, seed.begin() + (long)enddet + 2);
      copy.back() = Numbered(copy.back(), n).substr(0, 16) + "SECOND";
      std::vector<std::string> v = seed;
      v.insert(v.begin() + (long)enddet + 2, copy.begin(), copy.end());
      out.push_back({"DETAIL of line " + std::to_string(i + 1) + " copied after itself", v});
    }
    if (model > 0 && Keyword(seed[model - 1]) == "FILENAME") {
      std::vector<std::string> v = seed;
      v.insert(v.begin() + (long)model, "FILENAME  " + seed[model].substr(10));
      out.push_back({"a second FILENAME of " + at + ", its name alone", v});
    }
  }
  std::vector<std::string> v = seed;
  v.insert(v.begin() + 1, v[0]);
  out.push_back({"the system line twice", v});
  return out;
}

class ZvndfSweepSeed : public ZvndfSweep, public ::testing::WithParamInterface<Seed> {
 protected:
  // Reads the seed (written first when it is zvndf's own output) and each
  // damaged file the damages make of it, four runs at a time, and judges
  // every run against the seed's: the runs and the silent ones.
  std::pair<size_t, size_t> Sweep(const char *what,
                                  std::vector<Damaged> (*damage)(const std::vector<std::string> &)) {
    const Seed &s = GetParam();
    std::string seed_file = s.file ? std::string(ZV_SOURCE_DIR "/") + s.file : Path("written.ndf");
    if (!s.file) {
      std::string par = "dir = \"output\";\nconfig_file_name = \"" ZV_SOURCE_DIR
                        "/examples/docs/ndf.cfg\";\nlogfile = \"out.log\";\ntrans_list = ";
      for (size_t i = 0; i < s.models.size(); i++)
        par += std::string(i ? ",\n  " : "") + "\"A\" \"PROJ\" \"DEMO\" \"" + s.models[i] + "\" \"written.ndf\"";
      WriteFile(Path("out.par"), par + ";\n");
      Outcome r = Run({"out.par"});
      EXPECT_EQ(r.code, 0) << r.merla;
    }
    const std::vector<std::string> seed_lines = LinesOf(ReadFile(seed_file));
    EXPECT_FALSE(seed_lines.empty());

    // The seed itself: every model filed, exit 0.
    std::map<std::string, kvm::Model> seed;
    std::map<std::string, int> seed_said;
    {
      const std::string at = Prepare("seed", s.models, seed_lines, s.library);
      Outcome r = Wait(Start({"run.par"}, {{"KAVRO_STORE", "store"}}, 0, false, at), 60, at);
      EXPECT_EQ(r.code, 0) << r.merla;
      seed_said = Said(r.merla);
      for (const std::string &m : s.models) {
        const std::string text = Model(at, m);
        EXPECT_NE(text, kStored) << m;
        seed[m] = kvm::Parse(text);
      }
    }
    if (HasFailure()) return {0, 0};

    const std::vector<Damaged> damages = damage(seed_lines);
    const size_t batch = 4;
    size_t runs = 0, silent = 0;
    for (size_t first = 0; first < damages.size(); first += batch) {
      std::vector<std::pair<pid_t, std::string>> started;
      for (size_t i = first; i < damages.size() && i < first + batch; i++) {
        const std::string at = Prepare("run" + std::to_string(i - first), s.models, damages[i].lines, s.library);
        started.push_back({Start({"run.par"}, {{"KAVRO_STORE", "store"}}, 0, false, at), at});
      }
      for (size_t j = 0; j < started.size(); j++) {
        const Damaged &d = damages[first + j];
        const std::string &at = started[j].second;
        Outcome r = Wait(started[j].first, 60, at);
        runs++;
        bool ok = true;
        for (const std::string &m : s.models) {
          const std::string fault = Judge(r, Model(at, m), seed[m], m, SaidMore(r.merla, seed_said));
          if (fault.empty()) continue;
          ok = false;
          ADD_FAILURE() << s.name << ", " << d.name << ", model " << m << ": " << fault << "\n" << r.merla;
        }
        silent += !ok;
        std::string cmd = "rm -rf '" + at + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
      }
    }
    std::cout << "[ sweep    ] " << s.name << ", " << what << ": " << runs << " damaged files read, " << silent
              << " filed less or other than their seed without a word\n";
    return {runs, silent};
  }
};

TEST_P(ZvndfSweepSeed, DamagedStructureLinesAreNeverFiledInSilence) {
  const auto [runs, silent] = Sweep("structure lines", Damages);
  EXPECT_GT(runs, 20u);
  EXPECT_EQ(silent, 0u);
}

TEST_P(ZvndfSweepSeed, StrayHeaderLinesAreNeverFiledInSilence) {
  const auto [runs, silent] = Sweep("stray header lines", Strays);
  EXPECT_GT(runs, 10u);
  EXPECT_EQ(silent, 0u);
}

TEST_P(ZvndfSweepSeed, ViewsDetailsAndHeadLinesTheStoreCannotTakeAreNeverFiledInSilence) {
  const auto [runs, silent] = Sweep("views, details and head lines", Blocks);
  EXPECT_GT(runs, 4u);
  EXPECT_EQ(silent, 0u);
}

// The seeds that hold exploded groups, each read with the symbol library
// it was written with (the sweeps above read the golden file with the
// sample's, which lacks symbol 18: its members are read as records).
class ZvndfSweepGroups : public ZvndfSweepSeed {};

TEST_P(ZvndfSweepGroups, DoubledAndMovedGroupRecordsAreNeverFiledInSilence) {
  const auto [runs, silent] = Sweep("group records doubled and moved", GroupRecords);
  EXPECT_GT(runs, 5u);
  EXPECT_EQ(silent, 0u);
}

const Seed kSampleSeed{"Sample", "examples/ndf/input.ndf", {"NDFDEMO"}};
const Seed kGoldenSeed{"Golden", "programs/zvndf/tests/golden/golden.ndf", {"GOLDEN", "EMPTY", "ABCDEFGHIJKLMNOP$Q"}};
const Seed kGoldenOwnLibrarySeed{"Golden", "programs/zvndf/tests/golden/golden.ndf",
                                 {"GOLDEN", "EMPTY", "ABCDEFGHIJKLMNOP$Q"},
                                 "programs/zvndf/tests/golden/symlib/TABLE_003.kvm"};
const Seed kWrittenSeed{"Written", nullptr, {"SAMPLE", "PARENT"}};

std::string SeedName(const ::testing::TestParamInfo<Seed> &i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Seeds, ZvndfSweepSeed, ::testing::Values(kSampleSeed, kGoldenSeed, kWrittenSeed), SeedName);
INSTANTIATE_TEST_SUITE_P(Seeds, ZvndfSweepGroups, ::testing::Values(kGoldenOwnLibrarySeed, kWrittenSeed), SeedName);

}  // namespace

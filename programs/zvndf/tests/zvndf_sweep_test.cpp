// Damaged neutral files against their undamaged seed: every structure
// line of a seed (the lines that open and close models, details, views,
// dimensions and exploded groups) deleted, doubled, replaced by END or
// preceded by END, each damaged file read over stored models.  A run may
// fail, or file what the seed files, or file something else only with a
// message that names the file and the line; it never files an empty model
// over a stored one, and a model it does not file stays as it was.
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
                      const std::vector<std::string> &ndf) {
    const std::string at = Path(name);
    std::string cmd = "mkdir -p '" + at + "/journal' && cp -R '" ZV_SOURCE_DIR "/examples/store' '" + at +
                      "/store' && rm -f '" + at + "/store/A/PROJ/DEMO/'*.kvm && cp '" ZV_SOURCE_DIR
                      "/examples/docs/ndf.cfg' '" + at + "/run.cfg'";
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
  return "";
}

struct Seed {
  const char *name;
  const char *file;                      // under the source tree; null: the
                                         // sample store's models as zvndf writes them
  std::vector<std::string> models;       // the listed models the file holds
};
std::ostream &operator<<(std::ostream &o, const Seed &s) { return o << s.name; }

class ZvndfSweepSeed : public ZvndfSweep, public ::testing::WithParamInterface<Seed> {};

TEST_P(ZvndfSweepSeed, DamagedStructureLinesAreNeverFiledInSilence) {
  const Seed &s = GetParam();
  std::string seed_file = s.file ? std::string(ZV_SOURCE_DIR "/") + s.file : Path("written.ndf");
  if (!s.file) {
    std::string par = "dir = \"output\";\nconfig_file_name = \"" ZV_SOURCE_DIR
                      "/examples/docs/ndf.cfg\";\nlogfile = \"out.log\";\ntrans_list = ";
    for (size_t i = 0; i < s.models.size(); i++)
      par += std::string(i ? ",\n  " : "") + "\"A\" \"PROJ\" \"DEMO\" \"" + s.models[i] + "\" \"written.ndf\"";
    WriteFile(Path("out.par"), par + ";\n");
    Outcome r = Run({"out.par"});
    ASSERT_EQ(r.code, 0) << r.merla;
  }
  const std::vector<std::string> seed_lines = LinesOf(ReadFile(seed_file));
  ASSERT_FALSE(seed_lines.empty());

  // The seed itself: every model filed, exit 0.
  std::map<std::string, kvm::Model> seed;
  std::map<std::string, int> seed_said;
  {
    const std::string at = Prepare("seed", s.models, seed_lines);
    Outcome r = Wait(Start({"run.par"}, {{"KAVRO_STORE", "store"}}, 0, false, at), 60, at);
    ASSERT_EQ(r.code, 0) << r.merla;
    seed_said = Said(r.merla);
    for (const std::string &m : s.models) {
      const std::string text = Model(at, m);
      ASSERT_NE(text, kStored) << m;
      seed[m] = kvm::Parse(text);
    }
  }

  const std::vector<Damaged> damages = Damages(seed_lines);
  const size_t batch = 4;
  size_t runs = 0, silent = 0;
  for (size_t first = 0; first < damages.size(); first += batch) {
    std::vector<std::pair<pid_t, std::string>> started;
    for (size_t i = first; i < damages.size() && i < first + batch; i++) {
      const std::string at = Prepare("run" + std::to_string(i - first), s.models, damages[i].lines);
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
  std::cout << "[ sweep    ] " << s.name << ": " << runs << " damaged files read, " << silent
            << " filed less or other than their seed without a word\n";
  EXPECT_GT(runs, 20u);
  EXPECT_EQ(silent, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, ZvndfSweepSeed,
    ::testing::Values(Seed{"Sample", "examples/ndf/input.ndf", {"NDFDEMO"}},
                      Seed{"Golden", "programs/zvndf/tests/golden/golden.ndf",
                           {"GOLDEN", "EMPTY", "ABCDEFGHIJKLMNOP$Q"}},
                      Seed{"Written", nullptr, {"SAMPLE", "PARENT"}}),
    [](const ::testing::TestParamInfo<Seed> &i) { return std::string(i.param.name); });

}  // namespace

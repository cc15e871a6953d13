// zvdwg reading DWG files through an INPUT list (file_type "DWG"): the
// project's own DWG files load; a missing, later-release or cut file is
// reported once, naming the file (and the byte offset where the library
// read one), ends its entry with exit code 1 and files nothing, and the
// entries after it still translate; a DXF file named .dwg loads as DXF.
// Damaged copies of the project's DWG files each load or end that way,
// never with a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "drawingfile/read/tests/dwgt_judge.h"
#include "dwg/dwgx_read.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

// Until the entity converters are built a drawing loads without entities,
// and its entry ends with nothing to file.
bool EntitiesConvert() { return dwgx__ConverterOf(DWG_LINE) != nullptr; }

const char *const kUser = "store/A/PROJ/DEMO/";
const char *const kR12 = ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-ac1009.dwg";
const char *const kR13 = ZV_SOURCE_DIR "/drawingfile/dwg13/tests/fixtures/sample-ac1012.dwg";

size_t Count(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

struct Scratch {
  std::string root;
  Scratch()
  {
    root = zvdwg_StoreScratch("dwgin");
  }
  ~Scratch() { zvdwg_RemoveTree(root); }
  std::string Path(const std::string &p) const { return root + "/" + p; }
  std::string Run(const std::string &p) const { return root + "/run/" + p; }
  std::string Dwg(const std::string &n) const { return Run("zelvar/dxf/" + n); }
  std::string Model(const std::string &n) const { return Path(std::string(kUser) + n); }
  // An INPUT list of DWG files: (model, file) pairs.
  void List(const std::vector<std::pair<std::string, std::string>> &entries) const
  {
    std::string list = "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                       "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"run.log\";\n"
                       "  overwrite = \"YES\";\n  file_type = \"DWG\";\ntranslations:\n  trans_list = ";
    for (size_t i = 0; i < entries.size(); i++)
      list += std::string(i ? ",\n    " : "") + "{\"A\", \"PROJ\", \"DEMO\", \"" + entries[i].first +
              "\", \"" + entries[i].second + "\"}";
    zvdwg_WriteFile(Run("list.lst"), list + ";\n");
    zvdwg_WriteFile(Run("cfg.cfg"), "input:\n  bylayer = \"NO\";\n");
  }
  ZvdwgRun Runner() const { return zvdwg_ScratchRun(root); }
  bool Filed(const std::string &model) const { return fs::exists(Model(model + ".kvm")); }
};

TEST(ZvdwgDwgIn, TheProjectsDwgFilesLoad)
{
  Scratch s;
  fs::copy_file(kR12, s.Dwg("r12.dwg"));
  fs::copy_file(kR13, s.Dwg("r13.dwg"));
  s.List({{"DWG12", "r12.dwg"}, {"DWG13", "r13.dwg"}});
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 60);
  EXPECT_FALSE(r.timed_out);
  std::string all = zvdwg_Flat(r.out + r.err);
  if (EntitiesConvert())
    EXPECT_EQ(r.code, 0) << all;
  else
    EXPECT_EQ(Count(all, "No entities found in the DWG file."), 2u) << all;
  for (const char *no : {"cannot be read", "DWGR-LIBRARY_ERROR", "DWGR-ATTRIB_OUTSIDE_INSERT"})
    EXPECT_EQ(all.find(no), std::string::npos) << no << "\n" << all;
  // What has no converter yet is reported once per kind and drawing.
  EXPECT_LE(Count(all, "LAYER table entries"), 2u) << all;
}

// Each bad entry: one message naming the file, exit 1, nothing filed;
// the entries after it translate.
TEST(ZvdwgDwgIn, BadFilesAreReportedOnceAndTheRestTranslates)
{
  Scratch s;
  std::string r13 = zvdwg_ReadFile(kR13), r12 = zvdwg_ReadFile(kR12);
  ASSERT_GT(r13.size(), 2000u);
  ASSERT_GT(r12.size(), 2000u);
  std::string later = r13;
  later.replace(0, 6, "AC1015");
  zvdwg_WriteFile(s.Dwg("later.dwg"), later);
  zvdwg_WriteFile(s.Dwg("cut13.dwg"), r13.substr(0, r13.size() / 2));
  zvdwg_WriteFile(s.Dwg("cut12.dwg"), r12.substr(0, r12.size() / 2));
  fs::copy_file(kR13, s.Dwg("good.dwg"));
  // A DXF file under a DWG name: the content decides.
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", s.Dwg("dxf.dwg"));
  s.List({{"MISSING", "missing.dwg"},
          {"LATER", "later.dwg"},
          {"CUT13", "cut13.dwg"},
          {"CUT12", "cut12.dwg"},
          {"GOOD", "good.dwg"},
          {"DXFNAMED", "dxf.dwg"}});
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 60);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  std::string err = zvdwg_Flat(r.err);
  EXPECT_EQ(Count(err, "zelvar/dxf/missing.dwg"), 1u) << err;
  // The list's file_type names the direction's format; the content decides
  // how a file is read, and the progress line says which.
  std::string out = zvdwg_Flat(r.out);
  EXPECT_EQ(Count(out, "The drawing file zelvar/dxf/good.dwg is read as DWG ..."), 1u) << out;
  EXPECT_EQ(Count(out, "The drawing file zelvar/dxf/dxf.dwg is read as DXF ..."), 1u) << out;
  struct Bad {
    const char *file;
    bool offset;
  } bad[] = {{"later.dwg", true}, {"cut13.dwg", true}, {"cut12.dwg", true}};
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.file);
    std::string says = std::string("The DWG file zelvar/dxf/") + b.file + " cannot be read: ";
    size_t at = err.find(says);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(Count(err, says), 1u) << err;
    // Headed by the drawing's name, as the list gives it.
    const std::string heading = std::string("--- Drawing file ") + b.file + " ---";
    EXPECT_EQ(Count(err, heading), 1u) << err;
    EXPECT_LT(err.find(heading), at) << err;
    std::string line = err.substr(at, err.find(").", at) - at);
    EXPECT_EQ(line.find("at byte ") != std::string::npos, b.offset) << line;
  }
  EXPECT_NE(err.find("its version mark AC1015 is that of release 2000, later than the releases read (AC1002, "
                     "release 2.5, to AC1012, release 13) (at byte 0)"),
            std::string::npos)
      << err;
  for (const char *model : {"MISSING", "LATER", "CUT13", "CUT12"}) EXPECT_FALSE(s.Filed(model)) << model;
  EXPECT_EQ(s.Filed("GOOD"), EntitiesConvert()) << err;
  EXPECT_TRUE(s.Filed("DXFNAMED")) << err;
  EXPECT_EQ(Count(err, EntitiesConvert() ? "4 of the 6 translations" : "5 of the 6 translations"), 1u)
      << err;
}

// Crafted damage through the program: a record of a type without a reader
// and an unreadable release-13 object are read round, told with the file
// and their place; a record reaching past its section, a version mark its
// head contradicts, a release not read and an empty file each end their
// entry with the file, the reason and the place; the rest translates.
TEST(ZvdwgDwgIn, CraftedDamageIsToldWithFileReasonAndPlace)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  Scratch s;
  std::string r10 = zvdwg_ReadFile(dir + "/r10__entities.dwg"), r12 = zvdwg_ReadFile(kR12),
              r13 = zvdwg_ReadFile(kR13);
  ASSERT_GT(r10.size(), 0x600u);
  std::string trace5 = r10, length = r10, ac1002 = r12, ac210 = r13, object = r13;
  trace5[0x5D8] = 5;                               // the TRACE record's type
  length[0x5DA] = length[0x5DB] = (char)0xFF;      // and its length
  ac1002.replace(0, 6, "AC1002");
  ac210.replace(0, 6, "AC2.10");
  // Model space's second LINE (handle 32, at byte 1588): a size of 2^30.
  object.replace(1588, 4, std::string("\xFF\xFF\xFF\x3F", 4));
  const std::pair<const char *, std::string *> files[] = {
      {"trace5.dwg", &trace5}, {"length.dwg", &length}, {"ac1002.dwg", &ac1002}, {"ac210.dwg", &ac210},
      {"object.dwg", &object}};
  for (const auto &[name, bytes] : files) zvdwg_WriteFile(s.Dwg(name), *bytes);
  zvdwg_WriteFile(s.Dwg("empty.dwg"), "");
  s.List({{"TRACE5", "trace5.dwg"},
          {"LENGTH", "length.dwg"},
          {"AC1002", "ac1002.dwg"},
          {"AC210", "ac210.dwg"},
          {"EMPTY", "empty.dwg"},
          {"OBJECT", "object.dwg"}});
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  std::string err = zvdwg_Flat(r.err);
  const char *const says[] = {
      "DWG file zelvar/dxf/trace5.dwg: an entity of a type the drawing-file library does not read is passed over "
      "(at byte 1496).",
      "The DWG file zelvar/dxf/length.dwg cannot be read: reading the entity section failed: the file's data are "
      "damaged or inconsistent (at byte 1496).",
      "The DWG file zelvar/dxf/ac1002.dwg cannot be read: its version mark AC1002 (release 2.5) contradicts its "
      "head",
      "The DWG file zelvar/dxf/ac210.dwg cannot be read: a DWG file of release 2.10 (version mark AC2.10), older "
      "than the releases read",
      "empty.dwg' is empty",
      "DWG file zelvar/dxf/object.dwg: an object cannot be read (its size or frame is damaged) (handle 32, at "
      "byte 1588).",
  };
  for (const char *t : says) EXPECT_EQ(Count(err, t), 1u) << t << "\n" << err;
  EXPECT_NE(err.find("*** Error (DXR-EMPTY_FILE) ***"), std::string::npos) << err;
  for (const char *model : {"LENGTH", "AC1002", "AC210", "EMPTY"}) EXPECT_FALSE(s.Filed(model)) << model;
  for (const char *model : {"TRACE5", "OBJECT"}) EXPECT_TRUE(s.Filed(model)) << model;
  EXPECT_EQ(Count(err, "4 of the 6 translations"), 1u) << err;
}

// A drawing read with the wrong layout yields nothing: zvdwg's own
// release-12 parent drawing with an older version mark (AC1002 to AC1004)
// read into a model the store holds fails its entry, and the stored model
// is kept byte for byte -- never replaced by an empty one.
TEST(ZvdwgDwgIn, ADrawingThatYieldsNothingKeepsTheStoredModel)
{
  Scratch s;
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", s.Run("out.cfg"));
  zvdwg_WriteFile(s.Run("out.lst"), "config_file:\n  config_file_name = \"out.cfg\";\n"
                                    "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
                                    "  file_type = \"DWG\";\ntranslations:\n"
                                    "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"PARENT\", \"parent.dwg\"};\n");
  ZvdwgRun out = s.Runner();
  out.args = {"out.lst"};
  ASSERT_EQ(zvdwg_Run(out, 60).code, 0);
  std::string parent = zvdwg_ReadFile(s.Dwg("parent.dwg"));
  ASSERT_EQ(parent.substr(0, 6), "AC1009");
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char *mark : {"AC1002", "AC1003", "AC1004"}) {
    std::string name = std::string(mark) + ".dwg";
    zvdwg_WriteFile(s.Dwg(name), mark + parent.substr(6));
    fs::copy_file(s.Model("SAMPLE.kvm"), s.Model(std::string("K") + mark + ".kvm"));
    entries.push_back({std::string("K") + mark, name});
  }
  s.List(entries);
  std::string stored = zvdwg_ReadFile(s.Model("SAMPLE.kvm"));
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 60);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  std::string err = zvdwg_Flat(r.err);
  for (const auto &[model, file] : entries) {
    EXPECT_NE(err.find("zelvar/dxf/" + file), std::string::npos) << file << "\n" << err;
    EXPECT_TRUE(zvdwg_ReadFile(s.Model(model + ".kvm")) == stored) << model << " was replaced";
  }
  EXPECT_NE(err.find("3 of the 3 translations"), std::string::npos) << err;
}

// Damaged copies of the project's DWG files: each run ends (exit 0 or 1,
// never a signal), in time, and a failure names the file.
TEST(ZvdwgDwgIn, DamagedCopiesNeverCrashOrHang)
{
  Scratch s;
  std::vector<std::string> sources = {
      zvdwg_ReadFile(kR12), zvdwg_ReadFile(kR13),
      zvdwg_ReadFile(ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-ac1004.dwg"),
      zvdwg_ReadFile(ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-ac1006.dwg")};
  std::mt19937 rng(75);
  const int kRuns = 12, kPerRun = 25;   // 300 damaged copies, 25 entries a run
  for (int run = 0; run < kRuns; run++) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < kPerRun; i++) {
      std::string text = sources[(size_t)(run * kPerRun + i) % sources.size()];
      // Bytes changed past the version mark, or the file cut, or both.
      int how = (int)(rng() % 3);
      if (how != 1) {
        int n = 1 + (int)(rng() % 8);
        for (int k = 0; k < n; k++) text[6 + rng() % (text.size() - 6)] = (char)(rng() & 0xFF);
      }
      if (how != 0) text.resize(6 + rng() % (text.size() - 6));
      std::string name = "m" + std::to_string(run) + "_" + std::to_string(i) + ".dwg";
      zvdwg_WriteFile(s.Dwg(name), text);
      entries.push_back({"M" + std::to_string(i), name});
    }
    s.List(entries);
    ZvdwgOutcome r = zvdwg_Run(s.Runner(), 120);
    ASSERT_FALSE(r.timed_out) << "run " << run << " hung";
    ASSERT_TRUE(r.code == 0 || r.code == 1) << "run " << run << " ended with " << r.code << "\n"
                                            << r.err.substr(0, 4000);
    // The sanitizers end a run with code 1 too: they must not have spoken.
    for (const char *fault : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
      ASSERT_EQ(r.err.find(fault), std::string::npos) << "run " << run << "\n" << r.err.substr(0, 8000);
  }
}

}  // namespace

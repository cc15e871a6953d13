// zvdwg reading DWG files through an INPUT list (file_type "DWG"): the
// project's own DWG files load; a missing, later-release or cut file is
// reported once, naming the file (and the byte offset where the library
// read one), ends its entry with exit code 1 and files nothing, and the
// entries after it still translate; a DXF file named .dwg loads as DXF.
// Damaged copies of the project's DWG files each load or end that way,
// never with a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "drawingfile/read/tests/dwgt_judge.h"
#include "drawingfile/read/tests/dwgt_objects.h"
#include "dwg/dwgx_read.h"
#include "dxw_ent13_fixture.h"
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
  // An OUTPUT run of one model of the store to a DWG file of run/zelvar/dxf/
  // with the configuration text given.
  ZvdwgOutcome Output(const std::string &config, const std::string &model, const std::string &file) const
  {
    zvdwg_WriteFile(Run("out.cfg"), config);
    zvdwg_WriteFile(Run("out.lst"), "config_file:\n  config_file_name = \"out.cfg\";\n"
                                    "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
                                    "  file_type = \"DWG\";\ntranslations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" +
                                        model + "\", \"" + file + "\"};\n");
    ZvdwgRun out = Runner();
    out.args = {"out.lst"};
    return zvdwg_Run(out, 60);
  }
  // Runs the entries given, then each damaged copy (model, file, bytes)
  // read over a copy of the store's SAMPLE model under its own name.
  ZvdwgOutcome ReadOverSample(std::vector<std::pair<std::string, std::string>> entries,
                              const std::vector<std::tuple<std::string, std::string, const std::string *>> &copies) const
  {
    for (const auto &[model, file, bytes] : copies) {
      zvdwg_WriteFile(Dwg(file), *bytes);
      fs::copy_file(Model("SAMPLE.kvm"), Model(model + ".kvm"));
      entries.push_back({model, file});
    }
    List(entries);
    return zvdwg_Run(Runner(), 60);
  }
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
    EXPECT_EQ(Count(all, "No entities found in the DWG file"), 2u) << all;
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
  ASSERT_EQ(s.Output(zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"), "PARENT", "parent.dwg").code, 0);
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

// Hostile DWG files, each with the message it must print: a file cut
// short says so, with its size and what its head calls for; a drawing
// without entities names its file under the message's id.  Each entry
// fails and files nothing.
TEST(ZvdwgDwgIn, HostileDwgFilesSayWhatIsWrong)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  Scratch s;
  const std::string r12 = zvdwg_ReadFile(kR12), r13 = zvdwg_ReadFile(kR13);
  ASSERT_GT(r13.size(), 1000u);
  // What the release-13 head calls for: the farthest end of the three
  // sections its locators name.
  auto le = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | (uint8_t)r13[at + i];
    return v;
  };
  uint32_t r13_extent = 0;
  for (int i = 0; i < 3; i++) r13_extent = std::max(r13_extent, le(26 + 9 * i) + le(30 + 9 * i));
  struct Case {
    const char *file;
    std::string bytes;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"cut12a.dwg", r12.substr(0, 24),
       "The DWG file zelvar/dxf/cut12a.dwg cannot be read: the file is cut short: it holds 24 bytes, and its head "
       "calls for at least 879 (at byte 24)."},
      {"cut12b.dwg", r12.substr(0, 500),
       "The DWG file zelvar/dxf/cut12b.dwg cannot be read: the file is cut short: it holds 500 bytes, and its head "
       "calls for at least 879 (at byte 500)."},
      {"cut13a.dwg", r13.substr(0, 24),
       "The DWG file zelvar/dxf/cut13a.dwg cannot be read: the file is cut short: it holds 24 bytes, and its head "
       "calls for at least 70 (at byte 24)."},
      {"cut13b.dwg", r13.substr(0, 100),
       "The DWG file zelvar/dxf/cut13b.dwg cannot be read: the file is cut short: it holds 100 bytes, and its head "
       "calls for at least " + std::to_string(r13_extent) + " (at byte 26)."},
      {"blank.dwg", zvdwg_ReadFile(dir + "/blank__BLANK.DWG"),
       "*** Error (TXLI-MSGID56) *** No entities found in the DWG file zelvar/dxf/blank.dwg."},
  };
  std::vector<std::pair<std::string, std::string>> entries;
  for (size_t i = 0; i < cases.size(); i++) {
    ASSERT_FALSE(cases[i].bytes.empty()) << cases[i].file;
    zvdwg_WriteFile(s.Dwg(cases[i].file), cases[i].bytes);
    entries.push_back({"HOSTILE" + std::to_string(i), cases[i].file});
  }
  s.List(entries);
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 60);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  std::string all = zvdwg_Flat(r.out + r.err);
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_EQ(Count(all, cases[i].says), 1u) << cases[i].says << "\n" << all;
    EXPECT_FALSE(s.Filed(entries[i].first));
  }
  EXPECT_EQ(all.find("the file header cannot be read"), std::string::npos) << all;
  EXPECT_EQ(Count(all, "5 of the 5 translations"), 1u) << all;
}

// The kinds of release 13 beyond the simple ones, from the project's
// release-13 DWG (RAY, XLINE, TOLERANCE, 3DSOLID) and from a release-2000
// DXF that python3-ezdxf writes (RAY, XLINE, 3DSOLID, BODY, REGION),
// through INPUT and OUTPUT twice: each RAY and XLINE comes back as its
// line, the TOLERANCE as its text, and each kind no KAVRO element holds is
// reported once per drawing with its count -- nothing is passed over in
// silence.
TEST(ZvdwgDwgIn, EveryKindIsFiledOrReportedWithItsCount)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Scratch s;
  fs::copy_file(kR13, s.Dwg("r13.dwg"));
  const std::string script =
      "import ezdxf, sys\n"
      "doc = ezdxf.new('R2000')\n"
      "msp = doc.modelspace()\n"
      "msp.add_ray((1, 1, 0), (0.6, 0.8, 0))\n"
      "msp.add_xline((-1, 1, 0), (0.6, 0.8, 0))\n"
      "sat = ['400 0 1 0', '16 ACIS 7.0 NT 24 Tue Jan 01 00:00:00 2000', '1 9.9999999999999995e-07 1e-10',\n"
      "       'body $-1 -1 $-1 $1 $-1 $-1 #', 'End-of-ACIS-data']\n"
      "for kind in ('3DSOLID', 'BODY', 'REGION'):\n"
      "    msp.new_entity(kind, {}).sat = sat\n"
      "msp.add_line((0, 0), (5, 5))\n"
      "doc.saveas(sys.argv[1])\n";
  zvdwg_WriteFile(s.Run("make.py"), script);
  ASSERT_EQ(system(("/usr/bin/python3 '" + s.Run("make.py") + "' '" + s.Dwg("r2000.dxf") + "'").c_str()), 0);
  auto list = [&](const char *dir, const char *type, const std::vector<std::pair<std::string, std::string>> &e) {
    std::string text = std::string("config_file:\n  config_file_name = \"cfg.cfg\";\ndirection_trans:\n  dir = \"") +
                       dir + "\";\n  overwrite = \"YES\";\n  file_type = \"" + type + "\";\ntranslations:\n  trans_list = ";
    for (size_t i = 0; i < e.size(); i++)
      text += std::string(i ? ",\n    " : "") + "{\"A\", \"PROJ\", \"DEMO\", \"" + e[i].first + "\", \"" +
              e[i].second + "\"}";
    zvdwg_WriteFile(s.Run("list.lst"), text + ";\n");
  };
  zvdwg_WriteFile(s.Run("cfg.cfg"), "input:\n  bylayer = \"NO\";\noutput:\n  file_version = \"13\";\n");
  // The lines each drawing's RAY and XLINE become, as the DXF written
  // gives them (start and end), and the kinds reported.
  const char *const lines[] = {" 10\n1.0\n 20\n1.0\n 30\n0.0\n 11\n6001.0\n 21\n8001.0\n",
                               " 10\n-6001.0\n 20\n-7999.0\n 30\n0.0\n 11\n5999.0\n 21\n8001.0\n"};
  const char *const reported[] = {"1 3D Solid entities were not translated -- no KAVRO element holds them",
                                  "1 Body entities were not translated -- no KAVRO element holds them",
                                  "1 Region entities were not translated -- no KAVRO element holds them"};
  std::string in13 = "r13.dwg", in20 = "r2000.dxf";
  for (int pass = 1; pass <= 2; pass++) {
    SCOPED_TRACE(pass);
    list("INPUT", "DWG", {{"M13", in13}, {"M20", in20}});
    ZvdwgOutcome r = zvdwg_Run(s.Runner(), 120);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string err = zvdwg_Flat(r.err);
    // The release-13 DWG holds a 3DSOLID and a REGION; the ezdxf drawing
    // one of each kind.  The second pass reads back what the first wrote,
    // which holds none.
    EXPECT_EQ(Count(err, reported[0]), pass == 1 ? 2u : 0u) << err;
    EXPECT_EQ(Count(err, reported[1]), pass == 1 ? 1u : 0u) << err;
    EXPECT_EQ(Count(err, reported[2]), pass == 1 ? 2u : 0u) << err;
    list("OUTPUT", "DXF", {{"M13", "o13.dxf"}, {"M20", "o20.dxf"}});
    r = zvdwg_Run(s.Runner(), 120);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // The lines without their CRs.
    auto lf = [](std::string t) {
      t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
      return t;
    };
    const std::string o13 = lf(zvdwg_ReadFile(s.Dwg("o13.dxf"))), o20 = lf(zvdwg_ReadFile(s.Dwg("o20.dxf")));
    for (const char *l : lines) {
      EXPECT_EQ(Count(o13, l), 1u) << l;
      EXPECT_EQ(Count(o20, l), 1u) << l;
    }
    // The TOLERANCE's value text.
    EXPECT_NE(o13.find("\n  1\n0.1\n"), std::string::npos);
    fs::copy_file(s.Dwg("o13.dxf"), s.Dwg("i13.dxf"), fs::copy_options::overwrite_existing);
    fs::copy_file(s.Dwg("o20.dxf"), s.Dwg("i20.dxf"), fs::copy_options::overwrite_existing);
    in13 = "i13.dxf", in20 = "i20.dxf";
  }
}

uint32_t Le32(const std::string &b, size_t at)
{
  return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}

// The sample store's release-12 drawing (examples/sample-dwg.lst) damaged
// in its block section and BLOCK table, each copy read over a model the
// store holds: a block that cannot be read whole fails the entry with the
// file, the reason and the byte, and the stored model stays as it was; a
// damaged entity record passed over is told as left out and the rest is
// filed.
TEST(ZvdwgDwgIn, ADamagedBlockFailsItsEntryAndKeepsTheStoredModel)
{
  Scratch s;
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", s.Run("sample.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample-dwg.lst", s.Run("sample-dwg.lst"));
  ZvdwgRun out = s.Runner();
  out.args = {"sample-dwg.lst"};
  ASSERT_EQ(zvdwg_Run(out, 60).code, 0);
  const std::string good = zvdwg_ReadFile(s.Dwg("sample.dwg"));
  ASSERT_EQ(good.substr(0, 6), "AC1009");
  // The block section and the BLOCK table (record size, first record).
  const uint32_t blocks = Le32(good, 28), second = blocks + (uint8_t)good[blocks + 2];
  const uint32_t size = (uint8_t)good[44] | (uint8_t)good[45] << 8, table = Le32(good, 50);
  ASSERT_EQ(good[blocks], 12) << "a BLOCK first";
  ASSERT_EQ(good[table + size + 1], '*') << "the second record names an anonymous block";
  const uint32_t first_line = Le32(good, 20) + (uint8_t)good[Le32(good, 20) + 2];
  ASSERT_EQ(good[first_line], 1) << "a LINE second in the entity section";
  std::string ff = good, far = good, same = good, erased = good;
  ff[second] = (char)0xFF;
  far[table + size + 35 + 3] = (char)0xFF;
  same.replace(table + 35, 4, good.substr(table + size + 35, 4));
  erased[first_line] = (char)(erased[first_line] | 0x80);
  const std::string failed = "cannot be read: reading the entities of the blocks failed: ";
  struct Damaged {
    const char *model, *file;
    const std::string *bytes;
    std::string says;
  } damaged[] = {
      {"BLKFF", "ff.dwg", &ff,
       failed + "a block's entities end before its ENDBLK: an end marker, the next block's BLOCK entity or the end "
                "of the block section comes first (at byte " + std::to_string(second) + ")."},
      {"BLKFAR", "far.dwg", &far,
       failed + "the block data a BLOCK table record names lie outside the block section (at byte " +
           std::to_string(table + size) + ")."},
      {"BLKSAME", "same.dwg", &same,
       failed + "two BLOCK table records name the same block data (at byte " + std::to_string(table + size) + ")."},
      {"ERASED", "erased.dwg", &erased,
       "the check value of the LINE record disagrees with its data; it is left out (at byte " +
           std::to_string(first_line) + ")."},
  };
  std::vector<std::tuple<std::string, std::string, const std::string *>> copies;
  for (const Damaged &d : damaged) copies.push_back({d.model, d.file, d.bytes});
  const std::string stored = zvdwg_ReadFile(s.Model("SAMPLE.kvm"));
  ZvdwgOutcome r = s.ReadOverSample({{"GOOD", "sample.dwg"}}, copies);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  std::string err = zvdwg_Flat(r.err);
  for (const Damaged &d : damaged) {
    SCOPED_TRACE(d.file);
    EXPECT_EQ(Count(err, std::string("zelvar/dxf/") + d.file + ": " + d.says) +
                  Count(err, std::string("The DWG file zelvar/dxf/") + d.file + " " + d.says),
              1u)
        << err;
  }
  for (const char *model : {"BLKFF", "BLKFAR", "BLKSAME"})
    EXPECT_TRUE(zvdwg_ReadFile(s.Model(std::string(model) + ".kvm")) == stored) << model << " was replaced";
  // The rest of the drawing is filed: one LINE fewer than the drawing.
  size_t whole = Count(zvdwg_ReadFile(s.Model("GOOD.kvm")), "\nELEMENT ");
  EXPECT_GT(whole, 100u);
  EXPECT_EQ(Count(zvdwg_ReadFile(s.Model("ERASED.kvm")), "\nELEMENT "), whole - 1);
  EXPECT_NE(err.find("3 of the 5 translations"), std::string::npos) << err;
}

// An OUTPUT run of models of the scratch store to DWG files, with the
// file version given: its exit code.
int WriteDwg(const Scratch &s, const std::vector<std::pair<std::string, std::string>> &entries, const char *version)
{
  std::string list = "config_file:\n  config_file_name = \"out.cfg\";\n"
                     "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n  file_type = \"DWG\";\n"
                     "translations:\n  trans_list = ";
  for (size_t i = 0; i < entries.size(); i++)
    list += std::string(i ? ",\n    " : "") + "{\"A\", \"PROJ\", \"DEMO\", \"" + entries[i].first + "\", \"" +
            entries[i].second + "\"}";
  zvdwg_WriteFile(s.Run("out.lst"), list + ";\n");
  zvdwg_WriteFile(s.Run("out.cfg"), std::string("output:\n  file_version = \"") + version + "\";\n");
  ZvdwgRun out = s.Runner();
  out.args = {"out.lst"};
  return zvdwg_Run(out, 60).code;
}

// The records of an older DWG file's section from lo up to hi, as their
// lengths chain them: where each begins.
std::vector<uint32_t> OldRecordsOf(const std::string &b, uint32_t lo, uint32_t hi)
{
  std::vector<uint32_t> out;
  for (uint32_t p = lo; p + 4 <= hi && (uint8_t)b[p] != 0xFF; p += (uint8_t)b[p + 2] | (uint8_t)b[p + 3] << 8) {
    out.push_back(p);
    if (((uint8_t)b[p + 2] | (uint8_t)b[p + 3] << 8) < 8) break;
  }
  return out;
}

// Damage of the older forms read in over models the store holds: a head
// whose extras start inside the blocks (release 9), a BLOCK table record
// erased and another given its data (release 10), a LINE of a block whose
// length swallows the record behind it (release 12, zvdwg's own file of
// SAMPLE).  Each entry fails with the file, the cause and the byte, the
// stored model stays as it was byte for byte, and the rest translates.
TEST(ZvdwgDwgIn, OlderDamageFailsItsEntryAndKeepsTheStoredModel)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  Scratch s;
  ASSERT_EQ(WriteDwg(s, {{"SAMPLE", "sample.dwg"}}, "12"), 0);
  const std::string sample = zvdwg_ReadFile(s.Dwg("sample.dwg"));
  std::string head9 = zvdwg_ReadFile(dir + "/r9__entities.dwg"), blocks10 = zvdwg_ReadFile(dir + "/r10__entities.dwg");
  ASSERT_EQ((uint8_t)head9[36], 0x83);
  head9[36] = 0x5B;
  // BLOCK2's table record (at 2478) erased, BLOCK1's (at 2441) given its
  // data offset (35 bytes into each record of 37).
  ASSERT_EQ(blocks10.substr(2478 + 1, 6), "BLOCK2");
  blocks10[2478] = (char)(blocks10[2478] | 0x80);
  blocks10.replace(2441 + 33, 4, blocks10.substr(2478 + 33, 4));
  // The first LINE of the block section of 48 bytes: its length doubled
  // swallows the record behind it.
  const uint32_t bs = Le32(sample, 28), be = bs + (Le32(sample, 32) & 0x3FFFFFFF);
  uint32_t line = 0;
  for (uint32_t r : OldRecordsOf(sample, bs, be))
    if (!line && sample[r] == 1 && (uint8_t)sample[r + 2] == 0x30 && sample[r + 3] == 0 && r + 0x60 <= be) line = r;
  ASSERT_NE(line, 0u);
  std::string length12 = sample;
  length12[line + 2] = 0x60;
  const std::pair<const char *, std::string *> files[] = {
      {"head9.dwg", &head9}, {"blocks10.dwg", &blocks10}, {"length12.dwg", &length12}};
  std::vector<std::pair<std::string, std::string>> entries = {{"GOOD", "sample.dwg"}};
  for (const auto &[name, bytes] : files) {
    zvdwg_WriteFile(s.Dwg(name), *bytes);
    std::string model = std::string("K") + name;
    model = model.substr(0, model.find('.'));
    fs::copy_file(s.Model("SAMPLE.kvm"), s.Model(model + ".kvm"));
    entries.push_back({model, name});
  }
  s.List(entries);
  const std::string stored = zvdwg_ReadFile(s.Model("SAMPLE.kvm"));
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 120);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  const std::string err = zvdwg_Flat(r.err);
  const std::string says[] = {
      "The DWG file zelvar/dxf/head9.dwg cannot be read: the file header cannot be read: the sections and tables the "
      "file head places do not fit each other: the extra entities section (bytes 3419 up to 3436, given at bytes 36 "
      "and 40 of the head) begins inside the block section (bytes 2870 up to 3459) (at byte 36).",
      "The DWG file zelvar/dxf/blocks10.dwg cannot be read: reading the entity section failed: an INSERT or "
      "DIMENSION names a block that no BLOCK table record holds: the INSERT at byte 1898 names the block of index 1 "
      "of the BLOCK table, whose record (at byte 2478) is marked erased (at byte 1898).",
      "The DWG file zelvar/dxf/length12.dwg cannot be read: reading the entities of the blocks failed: an entity "
      "record's stated length runs past its own data, over the records behind it (at byte " +
          std::to_string(line) + ").",
  };
  for (const std::string &t : says) EXPECT_EQ(Count(err, t), 1u) << t << "\n" << err;
  EXPECT_EQ(err.find("is not defined in the drawing"), std::string::npos) << err;
  for (size_t i = 1; i < entries.size(); i++)
    EXPECT_TRUE(zvdwg_ReadFile(s.Model(entries[i].first + ".kvm")) == stored) << entries[i].first << " was replaced";
  EXPECT_TRUE(s.Filed("GOOD"));
  EXPECT_EQ(Count(err, "3 of the 4 translations"), 1u) << err;
}

// What the reader or the input leaves out of a drawing that is read is
// named with its count and its place, never lost in silence: a DWG 12 of
// 60 LINEs whose first 55 LINE records are given the type bytes 30 to 84
// names each record left out, one kind of notice each (past any bound on
// their kinds); a LINE of it whose end is set to its start is read as it
// stands and then left out by the input, which names the drawing file,
// the count and the LINE's handle; a release-13 file's LINE shorter than
// the translation's tolerance likewise.
TEST(ZvdwgDwgIn, EveryEntityLeftOutIsNamedWithItsCountAndPlace)
{
  Scratch s;
  zvdwg_WriteFile(s.Model("LINES60.kvm"), zvdwg_LinesModel(60));
  std::string tiny = zvdwg_LinesModel(2);
  const std::string second = "ELEMENT 3 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0 0 1 0 1.5 0.5\n";
  ASSERT_NE(tiny.find(second), std::string::npos);
  tiny.replace(tiny.find(second), second.size(),
               "ELEMENT 3 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0 0 1.0 0.0 1.000001 0.000001\n");
  zvdwg_WriteFile(s.Model("TINY.kvm"), tiny);
  ASSERT_EQ(WriteDwg(s, {{"LINES60", "lines60.dwg"}}, "12"), 0);
  ASSERT_EQ(WriteDwg(s, {{"TINY", "tiny13.dwg"}}, "13"), 0);
  const std::string lines60 = zvdwg_ReadFile(s.Dwg("lines60.dwg"));
  ASSERT_EQ(lines60.substr(0, 6), "AC1009");
  std::vector<uint32_t> lines;
  for (uint32_t r : OldRecordsOf(lines60, Le32(lines60, 20), Le32(lines60, 24)))
    if (lines60[r] == 1) lines.push_back(r);
  ASSERT_EQ(lines.size(), 60u);
  std::string kinds = lines60, flat = lines60;
  for (int i = 0; i < 55; i++) kinds[lines[(size_t)i]] = (char)(30 + i);
  // The last LINE: its fields behind its head, colour, line type,
  // thickness and handle; its end (x, y, and z unless the elevation flag
  // stands) set to its start.
  const uint32_t last = lines.back();
  const uint8_t flags = (uint8_t)flat[last + 1];
  ASSERT_EQ(flags & 64, 0) << "no extra flags";
  const uint32_t point = flags & 4 ? 16 : 24;
  uint32_t at = last + 8 + (flags & 1 ? 1 : 0) + (flags & 2 ? 2 : 0) + (flags & 8 ? 8 : 0);
  std::string handle;
  if (flags & 32) {
    char hex[8];
    for (int i = 0; i < (uint8_t)flat[at]; i++) {
      snprintf(hex, sizeof hex, handle.empty() ? "%X" : "%02X", (uint8_t)flat[at + 1 + i]);
      handle += hex;
    }
    at += 1 + (uint8_t)flat[at];
  }
  flat.replace(at + point, point, flat.substr(at, point));
  zvdwg_WriteFile(s.Dwg("kinds.dwg"), kinds);
  zvdwg_WriteFile(s.Dwg("flat.dwg"), flat);
  s.List({{"KINDS", "kinds.dwg"}, {"FLAT", "flat.dwg"}, {"TINY13", "tiny13.dwg"}});
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 120);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  const std::string err = zvdwg_Flat(r.err);
  for (int i = 0; i < 55; i++) {
    const std::string t = "DWG file zelvar/dxf/kinds.dwg: the check value of the record of type " +
                          std::to_string(30 + i) + " disagrees with its data; it is left out (at byte " +
                          std::to_string(lines[(size_t)i]) + ").";
    EXPECT_EQ(Count(err, t), 1u) << t << "\n" << err;
  }
  EXPECT_EQ(Count(zvdwg_ReadFile(s.Model("KINDS.kvm")), "\nELEMENT "), 5u);
  EXPECT_EQ(Count(err, "DWG file zelvar/dxf/flat.dwg: the check value of the LINE record disagrees with its data; it "
                       "is read as it stands (at byte " + std::to_string(last) + ")."),
            1u)
      << err;
  EXPECT_EQ(Count(err, "1 Line entities of the drawing file zelvar/dxf/flat.dwg were not translated -- their end "
                       "points coincide (the first: handle " + handle + ")."),
            1u)
      << err;
  EXPECT_EQ(Count(zvdwg_ReadFile(s.Model("FLAT.kvm")), "\nELEMENT "), 59u);
  EXPECT_EQ(Count(err, "1 Line entities of the drawing file zelvar/dxf/tiny13.dwg were not translated -- their end "
                       "points coincide (the first: handle "),
            1u)
      << err;
  EXPECT_EQ(Count(zvdwg_ReadFile(s.Model("TINY13.kvm")), "\nELEMENT "), 1u);
}

// The sample store's SAMPLE drawing written as DWG 13 by zvdwg, in a run
// of the store's copy: the file's path.
std::string WriteSample13(const Scratch &s)
{
  std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  const std::string twelve = "file_version = \"12\"";
  size_t at = cfg.find(twelve);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) cfg.replace(at, twelve.size(), "file_version = \"13\"");
  ZvdwgOutcome r = s.Output(cfg, "SAMPLE", "sample13.dwg");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  return s.Dwg("sample13.dwg");
}

std::string HexOf(uint64_t h)
{
  char t[24];
  snprintf(t, sizeof t, "%llX", (unsigned long long)h);
  return t;
}

// zvdwg's DWG 13 of the sample store's SAMPLE drawing with objects where
// the object map places others, each read over a model the store holds:
// two neighbouring LINEs of a block swapped whole (each keeps its size and
// check value), two neighbouring VERTEXes of its multiline of 53 points
// swapped, a block LINE copied over the next.  Each entry fails with the
// file, the handles and the bytes, and the stored model stays as it was,
// byte for byte.  And a block LINE with three bytes of its fields cleared,
// so that they run into its handle data: left out and told with its
// handle and byte, the rest filed; a VERTEX of the multiline with its type
// made a LAYER's, left out with the vertices behind it, each told.  The
// objects are found through the object map, in file order, and the blocks
// the library files them in.
TEST(ZvdwgDwgIn, ObjectsWhereTheMapPlacesOthersFailTheEntryAndKeepTheStoredModel)
{
  Scratch s;
  const std::string path = WriteSample13(s);
  const std::string good = zvdwg_ReadFile(path);
  ASSERT_EQ(good.substr(0, 6), "AC1012");
  std::vector<DwgtMapObject> o = DwgtR13Objects(path);
  ASSERT_GT(o.size(), 100u);
  std::vector<size_t> lines;   // the LINEs of blocks
  size_t run_at = 0, run = 0;  // the longest run of 2-D VERTEXes
  for (size_t i = 0; i < o.size(); i++) {
    if (o[i].in_block && o[i].type == 19) lines.push_back(i);
    size_t n = 0;
    while (i + n < o.size() && o[i + n].type == 10) n++;
    if (n > run) run = n, run_at = i;
  }
  ASSERT_GE(lines.size(), 2u);
  const size_t line = lines[0], last = lines.back();
  ASSERT_EQ(o[line + 1].type, 19) << "a block's first two entities are LINEs";
  ASSERT_EQ(o[line].end, o[line + 1].offset);
  ASSERT_EQ(run, 53u) << "the sample's multiline of 53 points";
  const size_t vertex = run_at + run / 2;
  auto bytes_of = [&](const DwgtMapObject &x) { return good.substr(x.offset, x.end - x.offset); };
  auto swapped = [&](size_t i) {
    return good.substr(0, o[i].offset) + bytes_of(o[i + 1]) + bytes_of(o[i]) + good.substr(o[i + 1].end);
  };
  std::string copied = good, cleared = good, retyped = good;
  copied.replace(o[line + 1].offset, o[line].end - o[line].offset, bytes_of(o[line]));
  // The VERTEX's type number (its 8-bit form behind the size) made that of
  // a LAYER: its run breaks there.
  const uint32_t type_at = o[vertex].offset + 2;
  ASSERT_EQ((uint8_t)good[type_at] >> 6, 1);
  retyped[type_at] = (char)(((uint8_t)good[type_at] & 0xC0) | 51 >> 2);
  retyped[type_at + 1] = (char)(((uint8_t)good[type_at + 1] & 0x3F) | (51 & 3) << 6);
  const size_t lost = run_at + run - vertex - 1;
  // Three bytes into the LINE's start point: its doubles read from there
  // on take longer codes and run into the handle data.
  for (int i = 6; i < 9; i++) cleared[o[last].offset + i] = 0;
  // The first one's place holds the second, which the map places
  // elsewhere (the two stand in handle order).
  auto says_swapped = [&](size_t i) {
    EXPECT_LT(o[i].handle, o[i + 1].handle);
    return "The DWG file zelvar/dxf/%s cannot be read: an object stands where the object map places another: the "
           "object here is handle " +
           HexOf(o[i + 1].handle) + ", where the object map places handle " + HexOf(o[i].handle) +
           "; the map places handle " + HexOf(o[i + 1].handle) + " at byte " + std::to_string(o[i + 1].offset) +
           " (at byte " + std::to_string(o[i].offset) + ").";
  };
  struct Damaged {
    const char *model, *file;
    std::string bytes, says;
    bool fails;
  } damaged[] = {
      {"LINES", "lines.dwg", swapped(line), says_swapped(line), true},
      {"VERTICES", "vertices.dwg", swapped(vertex), says_swapped(vertex), true},
      {"COPIED", "copied.dwg", copied,
       "The DWG file zelvar/dxf/%s cannot be read: an object stands where the object map places another: the "
       "object of handle " + HexOf(o[line].handle) + " stands twice, at byte " + std::to_string(o[line].offset) +
           " and here, where the object map places handle " + HexOf(o[line + 1].handle) + " (at byte " +
           std::to_string(o[line + 1].offset) + ").",
       true},
      {"CLEARED", "cleared.dwg", cleared,
       "DWG file zelvar/dxf/%s: the check value of the LINE record disagrees with its data; it is left out (handle " +
           HexOf(o[last].handle) + ", at byte " + std::to_string(o[last].offset) + ").",
       false},
      {"RETYPED", "retyped.dwg", retyped,
       "DWG file zelvar/dxf/%s: " + std::to_string(lost) +
           " VERTEX records are left out: the broken chains of their owners no longer reach them (the first: "
           "handle " + HexOf(o[vertex + 1].handle) + ", at byte " + std::to_string(o[vertex + 1].offset) + ").",
       false},
  };
  std::vector<std::tuple<std::string, std::string, const std::string *>> copies;
  for (const Damaged &d : damaged) copies.push_back({d.model, d.file, &d.bytes});
  const std::string stored = zvdwg_ReadFile(s.Model("SAMPLE.kvm"));
  ZvdwgOutcome r = s.ReadOverSample({{"GOOD", "sample13.dwg"}}, copies);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  std::string err = zvdwg_Flat(r.err);
  for (const Damaged &d : damaged) {
    SCOPED_TRACE(d.file);
    std::string says = d.says;
    says.replace(says.find("%s"), 2, d.file);
    EXPECT_EQ(Count(err, says), 1u) << says << "\n" << err;
    std::string model = zvdwg_ReadFile(s.Model(std::string(d.model) + ".kvm"));
    if (d.fails) {
      EXPECT_TRUE(model == stored) << d.model << " was replaced";
      continue;
    }
    // The rest of the drawing is filed: the LINE's element left out, the
    // multiline shorter.
    const std::string whole = zvdwg_ReadFile(s.Model("GOOD.kvm"));
    EXPECT_GT(Count(whole, "\nELEMENT "), 100u);
    EXPECT_EQ(Count(model, "\nELEMENT "), Count(whole, "\nELEMENT ") - (std::string(d.model) == "CLEARED"));
  }
  // The VERTEX itself is left out by its check value.
  EXPECT_EQ(Count(err, "DWG file zelvar/dxf/retyped.dwg: the check value of an object disagrees with its data; it "
                       "is left out (handle " + HexOf(o[vertex].handle) + ", at byte " +
                       std::to_string(o[vertex].offset) + ")."),
            1u)
      << err;
  EXPECT_NE(err.find("3 of the 6 translations"), std::string::npos) << err;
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

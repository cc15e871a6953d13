// The output direction of zvndf end to end: the golden NDF file written
// from a fixture store (details, views, a clip frame, nested exploded
// symbols, every dimension kind after the other elements, a model that
// does not open, a model without details or views, a "$" model name)
// compared byte for byte, the sample, and failures with their messages and
// exit codes.  Every NDF file the runs write goes through the NDF checker.
// Set ZVNDF_UPDATE_GOLDEN=1 to rewrite the golden files.
#include "programs/tests/full_folder.h"
#include "zvndf_run.h"

#include "ndf/tests/ndf_check.h"

namespace {

using namespace zvndf_test;

const std::string kGolden = ZV_SOURCE_DIR "/programs/zvndf/tests/golden";

class ZvndfWriter : public Zvndf {
 protected:
  /* The golden store and run files in the test's folder. */
  void CopyGolden() {
    std::string cmd = "cp -R '" + kGolden + "/store' '" + kGolden + "/golden.par' '" + kGolden +
                      "/golden.cfg' '" + dir + "/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::map<std::string, const char *> Store() {
    store_ = dir + "/store";
    return {{"KAVRO_STORE", store_.c_str()}};
  }
  /* A parameter file over the golden configuration for these models. */
  void Models(const std::vector<std::string> &models) {
    std::string p = "dir = \"output\";\nconfig_file_name = \"golden.cfg\";\nlogfile = \"golden.log\";\n"
                    "overwrite = \"YES\";\ntrans_list = ";
    for (size_t i = 0; i < models.size(); i++)
      p += std::string(i ? ",\n  " : "") + "\"A\" \"PROJ\" \"DEMO\" \"" + models[i] + "\" \"golden.ndf\"";
    WriteFile(Path("golden.par"), p + ";\n");
  }
  void Model(const std::string &name, const std::string &body) {
    WriteFile(Path("store/A/PROJ/DEMO/" + name + ".kvm"),
              "KAVRO-MODEL 1\nDESCRIPTION \"" + name + "\"\n"
              "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n" + body + "END\n");
  }
  static void ExpectSound(const std::string &ndf) {
    ndfcheck::Summary s;
    std::vector<std::string> problems = ndfcheck::Check(ndf, &s);
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  std::string store_;
};

TEST_F(ZvndfWriter, GoldenFile) {
  CopyGolden();
  Outcome r = Run({"golden.par"}, Store());
  // MISSING is not in the store: reported, skipped, the run exits 1; the
  // other models are written and the file is complete.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "ERROR (020050):\n         Unable to open model: MISSING !\n"
                           "         in Group PROJ, User DEMO\n"));
  std::string ndf = ReadFile(Path("golden.ndf"));
  if (getenv("ZVNDF_UPDATE_GOLDEN")) {
    WriteFile(kGolden + "/golden.ndf", ndf);
    WriteFile(kGolden + "/golden.err", r.merla);
  }
  EXPECT_EQ(ndf, ReadFile(kGolden + "/golden.ndf"));
  EXPECT_EQ(r.merla, ReadFile(kGolden + "/golden.err"));
  EXPECT_EQ(r.err, "");
  ExpectSound(ndf);
  ndfcheck::Summary s;
  ndfcheck::Check(ndf, &s);
  EXPECT_EQ(s.models, 3);
  EXPECT_EQ(s.details, 2);
  EXPECT_EQ(s.views, 3);
  EXPECT_EQ(s.groups, 4);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_NE(access(Path("journal/ptrfile").c_str(), F_OK), 0);
}

TEST_F(ZvndfWriter, SampleModelsToNdf) {
  std::string cmd = "cp -R '" ZV_SOURCE_DIR "/examples/store' '" ZV_SOURCE_DIR "/examples/ndf/output.par' '" +
                    std::string(ZV_SOURCE_DIR) + "/examples/ndf/sample.cfg' '" + dir + "/'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  Outcome r = Run({"output.par"}, Store());
  EXPECT_EQ(r.code, 0) << r.merla;
  std::string ndf = ReadFile(Path("sample.ndf"));
  EXPECT_TRUE(Has(ndf, "\nFILENAME  SAMPLE              ")) << ndf.substr(0, 400);
  EXPECT_TRUE(Has(ndf, "\nFILENAME  PARENT              "));
  // SAMPLE's description is longer than the line's 50 characters: cut,
  // and said with the line written.
  EXPECT_TRUE(Has(r.merla, "WARNING (050028):\n         The description of model SAMPLE is cut to 50 characters: its "
                           "FILENAME field holds no more\n         NDF file sample.ndf, line 5\n"))
      << r.merla;
  EXPECT_TRUE(Has(ndf, "\nFILENAME  SAMPLE              SAMPLE MODEL: EVERY ITEM TYPE, TWO VIEWS AND A DET\n"));
  ExpectSound(ndf);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ZvndfWriter, WriteFailingMidwayKeepsTheOldFile) {
  CopyGolden();
  WriteFile(Path("golden.ndf"), "OLD NDF\n");
  // The NDF file may not grow past 8000 bytes: the write fails part-way.
  Outcome r = Run({"golden.par"}, Store(), 8000);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "ERROR (020007):\n         Cannot write to NDF file\n")) << r.merla;
  EXPECT_EQ(ReadFile(Path("golden.ndf")), "OLD NDF\n");
  EXPECT_TRUE(Leftovers().empty());
  // Reported once: no further model is written after the failure.
  EXPECT_EQ(r.merla.find("020007"), r.merla.rfind("020007"));
  EXPECT_FALSE(Has(r.merla, "Processing model: A PROJ DEMO   EMPTY"));
}

TEST_F(ZvndfWriter, PointerFileThatCannotBeCreatedEndsItsModelOnly) {
  CopyGolden();
  Models({"GOLDEN", "EMPTY"});
  // The pointer file is made under a fresh name beside the translation
  // list: a journal folder that takes the list and no other file.
  const std::string journal = Path("journal");
  in_child = [journal] { return zv_test_OneFileFolder(journal); };
  Outcome r = Run({"golden.par"}, Store());
  if (r.code == kSetUpRefused) {
    if (getenv("CI")) FAIL() << "no file system can be mounted here";
    GTEST_SKIP() << "no file system can be mounted here";
  }
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "ERROR (020006):\n         " + dir + "/journal/ptrfile: File cannot be created.\n"))
      << r.merla;
  EXPECT_TRUE(Has(r.merla, "ERROR (040002):\n         Model GOLDEN not written completely, left out of the "
                           "NDF file\n"));
  // GOLDEN is taken out again (its header and first DETAIL line were
  // written); EMPTY, which needs no pointer file, follows.
  std::string ndf = ReadFile(Path("golden.ndf"));
  EXPECT_EQ(ndf, "ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  GOLDEN              \n"
                 "*DWGNAM(  2):  EMPTY               \n"
                 "FILENAME  EMPTY                                                            EMPTY\n"
                 "ZVFILENAMEEMPTY               \nUNIT                3.937008E-02\nEND\n");
  ExpectSound(ndf);
  EXPECT_TRUE(Leftovers().empty());
}

// A pointer file that cannot be written (a journal folder whose one page
// the translation list takes: the dimensions' pointers find no room) is
// named with the system's reason, and its model is left out.
TEST_F(ZvndfWriter, PointerFileThatCannotBeWrittenIsToldWithItsReason) {
  CopyGolden();
  Models({"GOLDEN"});
  const std::string journal = Path("journal");
  in_child = [journal] { return zv_test_MountOver(journal, "size=4k"); };
  Outcome r = Run({"golden.par"}, Store());
  if (r.code == kSetUpRefused) {
    if (getenv("CI")) FAIL() << "no file system can be mounted here";
    GTEST_SKIP() << "no file system can be mounted here";
  }
  EXPECT_EQ(r.code, 1);
  const size_t at = r.merla.find("ERROR (020012):\n         Unable to write to file: " + dir +
                                 "/journal/ptrfile");
  ASSERT_NE(at, std::string::npos) << r.merla;
  EXPECT_NE(r.merla.find("/journal/ptrfile", at + 40), std::string::npos) << r.merla;
  EXPECT_NE(r.merla.find(": No space left on device\n", at), std::string::npos) << r.merla;
  EXPECT_TRUE(Has(r.merla, "ERROR (040002):\n         Model GOLDEN not written completely"))
      << r.merla;
  EXPECT_TRUE(Leftovers().empty());
}

const char kHead[] =
    "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n";
const char kScaleZero[] =
    "VIEW 1 \"A \" 10.0 0.0 0 0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n";
const char kSymbolMembers[] =
    "ELEMENT 40 200 0 1 : 3 11 0 1 6 \"SLD \" 2 \"NP  \" 0.25 0 -5.0 0.0 5.0 0.0\n";

TEST_F(ZvndfWriter, HostileModelsGiveMessagesAndSoundLines) {
  CopyGolden();
  // A symbol among its own members: the store refuses the model.
  Model("CYCLE", std::string(kHead) +
                     "ELEMENT 2 1060 1 1 : 7 15 0 21 0 0 0 1 5 \"SLD \" 2 \"NP  \" 0.25 0 0.0 0.0 0 1.0 0 0 3 17\n"
                     "MEMBERS 2 : 2\n");
  // A composite delta that lists itself, then a line.
  Model("SELFREF", std::string(kHead) +
                       "ELEMENT 2 1511 1 1 : 7 15 0 0 17 22 0 1 3 \"SLD \" 2 \"NP  \" 0.25 0 1.0 2.0 "
                       "1.0 2.0 1 1 \"A\" 1 24 2\n"
                       "ELEMENT 3 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 0.0 0.0 1.0 1.0\n");
  // A view of scale 0 with a symbol, a note, a clip frame, a conic and a
  // dimension exploded into lines with end marks.
  Model("SCALEZERO",
        std::string(kScaleZero) +
            "ELEMENT 2 1060 1 1 : 7 15 0 21 0 0 0 1 5 \"SLD \" 2 \"NP  \" 0.25 0 5.0 5.0 0 1.0 0 0 3 17\n"
            "ELEMENT 3 1500 1 1 : 7 15 0 0 21 26 0 1 1 \"SLD \" 2 \"NP  \" 0.25 0 6.0 1.0 7.0 2.0 9.0 2.0 "
            "10.0 2.0 1 4 \"NOTE\" 3.0 2.5 3.0 4.0 0 0 0 0 0 0 0 0 0 0\n"
            "ELEMENT 4 1210 1 0 : 3 11 0 1 0 \"SLD \" 2 \"NP  \" 0.25 0 10.0 10.0 20.0 20.0 0 0\n"
            "ELEMENT 5 1100 1 0 : 6 0 0 14 16 0 1 0 \"SLD \" 2 \"NP  \" 0.25 0 25 32766 0.0 0.0 1 10 "
            "\"CLIP FRAME\" 0 0 1 4\n"
            "ELEMENT 6 550 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 0 1.0 0.0 0.0 0 1.0 1.0 0 1.0 0 0 "
            "-1.0 20.0 0.0\n"
            "ELEMENT 7 1540 1 1 : 7 15 0 19 0 0 0 1 3 \"SLD \" 2 \"NP  \" 0.25 0 0.0 9.0 10.0 9.0 0 0 1 14\n"
            "ELEMENT 8 1302 1 1 : 10 20 0 32 44 50 0 0 0 0 1 3 \"SLD \" 2 \"NP  \" 0.25 0 0 0 1 0 1 0.0 "
            "0.0 0.0 10.0 0.0 0 0 0 0 0 0 1 51 0 0 0 0 0 0 0 0 5.0 12.0 1 2 \"10\" 0 2 7\n" +
            kSymbolMembers + "MEMBERS 2 : 40\nATTRIBUTE 4 32766 5\n");
  // Words that are not numbers: NaN and infinity as their bit patterns.
  Model("NOTANUMBER", std::string(kHead) +
                          "ELEMENT 2 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 2143289344 0.0 "
                          "2139095040 1.0\n"
                          "ELEMENT 3 300 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 -4194304 0.0 1.0 0 "
                          "1.0 1.0 0.0 0.0 1.0\n");
  Models({"CYCLE", "SELFREF", "SCALEZERO", "NOTANUMBER"});
  Outcome r = Run({"golden.par"}, Store());
  EXPECT_EQ(r.code, 1);   // CYCLE did not open
  EXPECT_TRUE(Has(r.merla, "CYCLE.kvm")) << r.merla;
  const char *expected[] = {
      "ERROR (020050):\n         Unable to open model: CYCLE !\n",
      "Itype=1511 nested deeper than 16 levels,\n         its members are not written\n",
      "ERROR (040110):\n         Unable to explode symbol\n",
      "ERROR (010001):\n         Fatal internal error: 600010\n",
      "ERROR (010001):\n         Fatal internal error:  50930\n",
      "WARNING (040510):\n         Value that is not a number in element 2 (Itype=200), 0.0 written\n",
      "WARNING (040510):\n         Value that is not a number in element 3 (Itype=300), 0.0 written\n",
  };
  for (const char *m : expected) EXPECT_TRUE(Has(r.merla, m)) << m << "\n---\n" << r.merla;
  std::string ndf = ReadFile(Path("golden.ndf"));
  ExpectSound(ndf);
  ndfcheck::Summary s;
  ndfcheck::Check(ndf, &s);
  EXPECT_EQ(s.models, 3);
  // The line after the composite is written; the symbol in the view of
  // scale 0 keeps its attribute line (mark 0) and the scale 1 / 0 is
  // finite.
  EXPECT_TRUE(Has(ndf, "LINE                0.000000E+00           0.000000E+00           1.000000E+00"));
  EXPECT_TRUE(Has(ndf, "                    1.000000E+37     0    0\n              5    0    1    0    0    0\n"))
      << ndf;
  EXPECT_TRUE(Has(ndf, "LINE                0.000000E+00           0.000000E+00           0.000000E+00"
                       "           1.000000E+00\n"));
  EXPECT_TRUE(Leftovers().empty());
}

// A symbol instance in 101 sets, its layer's set the last of them (the
// store answers an element's sets 100 at a time): the instance and the
// copies of its members carry the layer in their attribute lines.
TEST_F(ZvndfWriter, AnElementInMoreThan100SetsGivesItsLayerToItsMembers) {
  CopyGolden();
  std::string sets, relations;
  for (int i = 0; i < 101; i++) {
    char line[200];
    const long ptr = 4 + i;
    if (i < 100)
      snprintf(line, sizeof line, "ELEMENT %ld 1000 0 1 : 0 5 0 0 0 12 \"USER\" \"    \" 0 4 \"S%03d\" 0\n", ptr, i);
    else
      snprintf(line, sizeof line,
               "ELEMENT %ld 1000 0 1 : 0 5 0 0 0 19 \"USER\" \"    \" 0 9 \"LAYER_007\" 0 0 0 0 0 0\n", ptr);
    sets += line;
    relations += "SET " + std::to_string(ptr) + " : 2\n";
  }
  Model("SETS", std::string(kHead) +
                    "ELEMENT 2 1060 1 1 : 7 15 0 21 0 0 0 1 5 \"SLD \" 2 \"NP  \" 0.25 0 5.0 5.0 0 1.0 0 0 3 17\n"
                    "ELEMENT 3 200 0 1 : 3 11 0 1 6 \"SLD \" 2 \"NP  \" 0.25 0 -5.0 0.0 5.0 0.0\n" +
                    sets + "MEMBERS 2 : 3\n" + relations);
  Models({"SETS"});
  Outcome r = Run({"golden.par"}, Store());
  ASSERT_EQ(r.code, 0) << r.merla;
  std::string ndf = ReadFile(Path("golden.ndf"));
  ExpectSound(ndf);
  // The instance's attribute line (mark 2), then its member's LINE.
  EXPECT_TRUE(Has(ndf, "              5    7    1    0    0    2\nLINE     ")) << ndf;
  EXPECT_TRUE(Has(ndf, "           5.000000E+00\n              6    7    1    1    1    0\nENDEXP")) << ndf;
}

// A parent model's drawing is its overlay members': the format has no
// overlays, so their details come first, numbered on from member to member
// (a ditto names its own member's detail), then their views.  The parent
// holding nothing but the overlay elements wrote the header and END only,
// with exit 0.  A member that does not open is named and fails the run; a
// model of which nothing reaches the file fails it too.
TEST_F(ZvndfWriter, ParentModelWritesItsOverlayMembers) {
  CopyGolden();
  // The overlay lines, then the overlay elements.
  auto overlays = [](const std::vector<std::string> &names) {
    std::string lines, elements;
    char line[200];
    for (size_t k = 1; k <= names.size(); k++) {
      const char *name = names[k - 1].c_str();
      snprintf(line, sizeof line, "OVERLAY %zu \"%s\" 1 0 3\n", k, name);
      lines += line;
      snprintf(line, sizeof line, "ELEMENT %zu 1080 0 1 : 0 10 0 0 0 0 0 0 0 %zu 1 1 1 0 1 \"%-20s\"\n", k + 1,
               k, name);
      elements += line;
    }
    return lines + elements;
  };
  const std::string detail_line = "ELEMENT 2 200 -1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 0.0 0.0 1.0 0.0\n";
  Model("M1", "DETAIL 1 \"ONE\"\n" + std::string(kHead) + detail_line +
                  "ELEMENT 3 300 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 5.0 5.0 1.0 0 6.28318548 6.0 5.0 6.0 5.0\n");
  Model("M2", "DETAIL 1 \"TWO\"\n" + std::string(kHead) + detail_line +
                  "ELEMENT 3 1050 1 1 : 6 11 0 9 0 0 1 0 -1 0 160.0 20.0 0 1.0 0 0\n");
  Model("PARENT", overlays({"M1", "M2"}));
  Model("LOST", overlays({"M1", "GONE"}));
  Model("NOTHING", overlays({"GONE"}));
  Models({"PARENT"});
  Outcome r = Run({"golden.par"}, Store());
  EXPECT_EQ(r.code, 0) << r.merla;
  std::string ndf = ReadFile(Path("golden.ndf"));
  ExpectSound(ndf);
  size_t d1 = ndf.find("DETAIL        1    1\nLINE"), d2 = ndf.find("DETAIL        2    1\nLINE");
  size_t v0 = ndf.find("VIEW          0 A "), v1 = ndf.find("VIEW          1 A ");
  ASSERT_NE(d1, std::string::npos) << ndf;
  ASSERT_NE(d2, std::string::npos) << ndf;
  ASSERT_NE(v1, std::string::npos) << ndf;
  EXPECT_TRUE(d1 < d2 && d2 < v0 && v0 < v1) << ndf;
  EXPECT_TRUE(Has(ndf, "              1 ONE             \n")) << ndf;
  EXPECT_TRUE(Has(ndf, "              2 TWO             \n")) << ndf;
  EXPECT_TRUE(Has(ndf.substr(v0, v1 - v0), "\nCIRCLE ")) << ndf;
  EXPECT_TRUE(Has(ndf.substr(v1), "              2           1.000000E+00     0\n")) << ndf;   // the ditto
  // A member that cannot be opened.
  Models({"LOST", "NOTHING"});
  r = Run({"golden.par"}, Store());
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "ERROR (040003):\n         Overlay member GONE of model LOST left out of the NDF "
                           "file:\n         it cannot be opened\n")) << r.merla;
  EXPECT_TRUE(Has(r.merla, "ERROR (040004):\n         Model NOTHING holds 1 elements, none of them written "
                           "to the NDF file\n")) << r.merla;
  EXPECT_FALSE(Has(r.merla, "Model LOST holds")) << r.merla;
  ndf = ReadFile(Path("golden.ndf"));
  ExpectSound(ndf);
  EXPECT_TRUE(Has(ndf, "ZVFILENAMELOST                \nUNIT                1.000000E+00\nDETAIL        1    1\n"))
      << ndf;
  // The model of which nothing was written is taken out of the file again:
  // read back, the file files nothing over the stored model.
  EXPECT_FALSE(Has(ndf, "ZVFILENAMENOTHING")) << ndf;
  EXPECT_FALSE(Has(ndf, "FILENAME  NOTHING")) << ndf;
  const std::string stored = ReadFile(Path("store/A/PROJ/DEMO/NOTHING.kvm"));
  std::string par = ReadFile(Path("golden.par"));
  par.replace(par.find("\"output\""), 8, "\"input\"");
  WriteFile(Path("golden.par"), par);
  r = Run({"golden.par"}, Store());
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "Model NOTHING of the translation list is not in NDF file golden.ndf")) << r.merla;
  EXPECT_EQ(ReadFile(Path("store/A/PROJ/DEMO/NOTHING.kvm")), stored);
}

}  // namespace

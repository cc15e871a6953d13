// The NDF reader in process: records of a small NDF file read into a model
// of a scratch store, each element's words as ZV_buget gives them after
// filing (a table of records and their words), and the decimals a
// dimension's value text asks for.  The zvndf tests run the reader end to
// end through the program.
#include "ndf_writer_fixture.h"

#include "ndf/reader/ndf_read_int.h"

#include <cstring>

namespace {

TEST(NdfReader, CountDecimalsOfDimensionTexts) {
  struct Case {
    const char *text;
    long kind;
    int decimals;
  } cases[] = {
      {"100.00", 1, 2},      // two digits after the point
      {"12,5", 1, 1},        // a comma when there is no point
      {"1,5.25", 1, 2},      // a point, whatever commas come before it
      {"100", 1, 0},         // no separator
      {"100.", 1, 0},
      {"R10.5", 5, 1},
      {"45.50!", 7, 2},      // an angle mark lowers the count: "50!" is 3 - 1
      {"45.5'\"", 7, 1},     // minutes and seconds marks: 3 - 2
      {"45!", 7, 0},         // never below 0
  };
  for (const Case &c : cases)
    EXPECT_EQ(ndf_CountDecimals(c.text, (long)strlen(c.text), c.kind), c.decimals) << c.text;
}

/* A scratch store and the run's input settings; Read() reads an NDF text
** into model M and opens the filed model for reading. */
class NdfReaderTest : public NdfTest {
 protected:
  void SetUp() override {
    NdfTest::SetUp();
    ASSERT_EQ(system(("mkdir -p '" + dir + "/store/A/PROJ/DEMO'").c_str()), 0);
    setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
    zvacc_InjectFault(nullptr, 0);
    ASSERT_EQ(IUE_batch_init(), 0);
    const int32_t req[3] = {31, 0, 1};
    int32_t reply[2] = {0, 0};
    ASSERT_EQ(ZV_bubegn(0, req, reply, 1), 0);
    ndf_InitTranslationSettings(1);
    const char *rows[][4] = {{"col", "3", "1", "3"}, {"col", "4", "1", "4"}, {"lnt", "2", "1", "1"}};
    for (auto &r : rows) {
      std::string v[4] = {r[0], r[1], r[2], r[3]};
      ASSERT_EQ(ndf_LoadConversionTables(v, 1), 0);
    }
    ndf_FillUnsetTables(1);
    ndf_Settings.attribute_transfer = 1;
    ndf_Settings.overwrite = 1;
    ndf_Run.list = tmpfile();
    ASSERT_NE(ndf_Run.list, nullptr);
    fputs("A PROJ DEMO   M                   \n", ndf_Run.list);
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    std::string console = testing::internal::GetCapturedStdout();
    if (HasFailure()) fputs(console.c_str(), stderr);
    ZV_buend(1, 1);
    unsetenv("KAVRO_STORE");
    NdfTest::TearDown();
  }
  /* The elements of the filed model, in order: item type and words. */
  std::vector<std::pair<int32_t, std::vector<int32_t>>> Read(const std::string &records) {
    WriteAll(Path("in.ndf"), "ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  M\nFILENAME  M\nZVFILENAMEM\n" + records +
                             "END\n");
    EXPECT_EQ(ndf_OpenNeutralFile(1, "in.ndf", 0), 0);
    ndf_Ndf.line = 0;
    ndf_ReadNeutralFile();
    ndf_CloseNeutralFile();
    std::vector<std::pair<int32_t, std::vector<int32_t>>> out;
    EXPECT_EQ(ZV_buopen(2, 2, "PROJ", "DEMO", "M", 1), 0);
    int32_t whole = 0, o = 0, cur = 1, next = 0, itype = 0;
    ZV_bucds(1, 2, 1, &whole, &o, 1);
    std::vector<int32_t> w(ZV_MAX_ELEMENT_WORDS);
    while (ZV_bunext(1, 2, cur, &next, 1) == 0 && next) {
      cur = next;
      EXPECT_EQ(ZV_buget(2, 2, cur, &itype, w.data(), 1), 0);
      size_t n = w.size();
      while (n > 0 && w[n - 1] == 0) n--;
      out.push_back({itype, std::vector<int32_t>(w.begin(), w.begin() + (long)n)});
    }
    return out;
  }
};

std::vector<int32_t> Trim(const Words &w) {
  size_t n = w.w.size();
  while (n > 0 && w.w[n - 1] == 0) n--;
  return std::vector<int32_t>(w.w.begin(), w.w.begin() + (long)n);
}

TEST_F(NdfReaderTest, RecordsIntoElementWords) {
  struct Case {
    const char *name;
    std::string records;
    int32_t itype;
    Words words;
  };
  const std::string attr3 = "              3    0    1    2    1    0\n";   // colour 3, line type 2
  std::vector<Case> cases = {
      {"LINE: the creator's words, colour and line type from the attribute line",
       Rec("LINE", {0, 0, 4, 5}) + attr3, 200,
       Words().Head7(15, 3).I(7, 1).R(13, 0).Rs(15, {0, 0, 4, 5})},
      {"MARROW: its own buffer, the arrows after the count",
       "MARROW        2\n" + Rec("", {0, 0, 1, 1}) + Rec("", {2, 2, 3, 3}) + attr3, 1502,
       Words().I(1, 5).I(2, 13).I(6, 1).I(7, 3).T(8, "SLD ").T(10, "NP  ").I(13, 2).Rs(15, {0, 0, 1, 1, 2, 2, 3, 3})},
      {"AREAFILL: pattern block at 13, polygons after their index words",
       "AREAFILL  ANSI31      1    7\n" + Rec("", {2, 1, 90, 0.5, 0.25}) + "              3\n" +
           Rec("", {0, 0}) + Rec("", {1, 0}) + Rec("", {1, 1}) + attr3,
       1600,
       Words().I(1, 5).I(2, 23).I(4, 13).I(6, 1).I(7, 3).T(13, "ANSI31  ").Rs(18, {2, 1, M_PI / 2, 0.5, 0.25})
           .I(23, 7).I(24, 1).I(25, 26).I(26, 7).I(27, 3).Rs(28, {0, 0, 1, 0, 1, 1})},
      {"AXSD: origin, x-axis angle and scale; no attribute line",
       "AXSD      F           0.000000E+00           1.000000E+00          -1.000000E+00           0.000000E+00\n" +
           Rec("", {7, 8}),
       950,
       Words().I(1, 12).I(2, 7).I(4, 11).Rs(7, {7, 8, M_PI / 2, 1}).I(11, 1).I(13, 1).T(15, "SLD ").I(16, 2)
           .T(17, "NP  ")},
  };
  for (const Case &c : cases) {
    auto got = Read(c.records);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].first, c.itype) << c.name;
    EXPECT_EQ(got[0].second, Trim(c.words)) << c.name;
    ZV_buend(1, 1);
    const int32_t req[3] = {31, 0, 1};
    int32_t reply[2] = {0, 0};
    ASSERT_EQ(ZV_bubegn(0, req, reply, 1), 0);
  }
}

TEST_F(NdfReaderTest, AttributeOfTheElementBefore) {
  auto got = Read(Rec("POINT", {1, 2}) + "              3    0    1    1    1    0\n" +
                  "ATTRIBUTE     5    6\n          FLANGE\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, 100);
  EXPECT_EQ(got[1].first, 1100);
  // Number 5, one byte a character, "FLANGE", owner list at 37 + 6 / 4.
  Words w;
  w.I(1, 10).I(4, 15).I(5, 25).I(11, 1).I(15, 38).I(16, 5).I(27, 1).I(28, 6).T(29, "FLANGE").I(38, 1).I(39, 2);
  EXPECT_EQ(got[1].second, Trim(w));
}

}  // namespace

// The message catalogue and its reporter: rows found by id, placeholders
// filled from the arguments across continuation lines, header lines, the
// mended rows, the three outputs and the pause without a log file.
#include "ndf_fixture.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <set>

namespace {

std::string Row(const char *id) { return ndf_FormatMessage(id); }

TEST_F(NdfTest, CatalogueHoldsEveryRowInOrder) {
  // The 148 lines of the catalogue proper come first, then the added rows
  // (17 lines of the driver's, 14 of the NDF writer's, 19 of the reader's).
  ASSERT_EQ(ndf_CatalogueSize(), 148 + 17 + 14 + 19);
  EXPECT_STREQ(ndf_CatalogueLine(0), "010001 3 Fatal internal error: %6d%");
  EXPECT_STREQ(ndf_CatalogueLine(147), "&        return code: %ld% !");
  EXPECT_STREQ(ndf_CatalogueLine(148), "020013   %s%: %s%");
  EXPECT_EQ(ndf_CatalogueLine(ndf_CatalogueSize()), nullptr);
  // Heads are six digits, a blank, a level, a blank; continuations "&" and
  // eight blanks; ids are unique.
  std::set<std::string> ids;
  for (int i = 0; i < ndf_CatalogueSize(); i++) {
    std::string l = ndf_CatalogueLine(i);
    ASSERT_GE(l.size(), 9u) << i;
    if (l[0] == '&') {
      EXPECT_EQ(l.substr(0, 9), "&        ") << l;
      continue;
    }
    for (int k = 0; k < 6; k++) EXPECT_TRUE(isdigit((unsigned char)l[k])) << l;
    EXPECT_EQ(l[6], ' ') << l;
    EXPECT_TRUE(l[7] == ' ' || l[7] == '1' || l[7] == '3') << l;
    EXPECT_EQ(l[8], ' ') << l;
    EXPECT_TRUE(ids.insert(l.substr(0, 6)).second) << l;
  }
}

struct MsgCase {
  const char *id;
  std::vector<std::string> texts;
  std::vector<int32_t> ints;
  std::vector<double> reals;
  const char *expect;
};

TEST_F(NdfTest, RowsPrintWithTheirArguments) {
  const MsgCase cases[] = {
      {"020011", {"out.ndf"}, {}, {},
       "ERROR (020011):\n"
       "         Cannot create Neutral data file !\n"
       "         The file out.ndf already exists\n"
       "         No overwrite option specified.\n"},
      {"220001", {"PLAN"}, {}, {}, "         Filing model      PLAN\n"},
      {"505041", {}, {}, {}, "         Exploded data used instead\n"},
      {"220003", {"CHAMFER DIMENSION"}, {}, {},
       "WARNING (220003):\n         CHAMFER DIMENSION exploded to base geometry\n"},
      {"010001", {}, {101100}, {}, "ERROR (010001):\n         Fatal internal error: 101100\n"},
      // Mended rows: every placeholder is closed, so each line takes its own
      // argument.
      {"020055", {"Q", "SAMPLE"}, {}, {},
       "ERROR (020055):\n         ERROR: Cannot access drive Q !\n         Model SAMPLE skipped !\n"},
      {"020056", {"S"}, {}, {},
       "WARNING (020056):\n         Cannot access symbol drive S !\n         Default drive used !\n"},
      {"503010", {}, {60, 50}, {},
       "ERROR (503010):\n         Too many polygons (60) in AREAFILL element,\n"
       "         Only first 50 polygons accepted\n"},
      // Integers and reals in order across the continuation lines.
      {"504010", {}, {16}, {254.0},
       "ERROR (504010):\n         Unable to set model units to: 254.000000\n         Return code: 16\n"},
      {"505030", {}, {}, {-1.0, 1.0},
       "ERROR (505030):\n         Illegal SYMBOL scale=-1.000000, 1.000000 used!\n"},
      {"500040", {"LINE"}, {200, 6}, {},
       "ERROR (500040):\n         Unable to create element LINE, itype=200\n         Return code=6 \n"},
      {"511045", {"Radius DIMENSION          "}, {13}, {},
       "WARNING (511045):\n         Radius DIMENSION          \n"
       "         Query for dimension default values failed,\n         return code: 13 ! \n"},
      // Texts of any length, expanded lines past 99 characters.
      {"020005", {std::string(150, 'x')}, {}, {},
       nullptr},
      // Not in the catalogue: nothing.
      {"999999", {}, {}, {}, ""},
      {"", {}, {}, {}, ""},
  };
  for (const MsgCase &c : cases) {
    for (size_t i = 0; i < c.texts.size(); i++) ndf_MessageArgs.texts[i] = c.texts[i];
    for (size_t i = 0; i < c.ints.size(); i++) ndf_MessageArgs.ints[i] = c.ints[i];
    for (size_t i = 0; i < c.reals.size(); i++) ndf_MessageArgs.reals[i] = c.reals[i];
    std::string got = Row(c.id);
    if (c.expect)
      EXPECT_EQ(got, c.expect) << c.id;
    else
      EXPECT_EQ(got, "ERROR (020005):\n         File: " + std::string(150, 'x') +
                         " cannot be opened for reading\n");
  }
}

TEST_F(NdfTest, OptionsSummaryHasItsBannerAndSevenValues) {
  const char *v[7] = {"Output", "sample.ndf", "Yes", "No", "Yes", "By Color", "No"};
  for (int i = 0; i < 7; i++) ndf_MessageArgs.texts[i] = v[i];
  std::string s = Row("221010");
  EXPECT_EQ(s.substr(0, 11), "          \n");              // the head: blanks only
  EXPECT_TRUE(Has(s, "\n                      Kavro Data Exchange\n")) << s;
  EXPECT_TRUE(Has(s, "\n         Transfer Direction______________: Output\n")) << s;
  EXPECT_TRUE(Has(s, "\n         Ndf File Name___________________: sample.ndf\n")) << s;
  EXPECT_TRUE(Has(s, "\n         Thickness Transfer Method_______: By Color\n")) << s;
  EXPECT_TRUE(Has(s, "\n         Overwrite Existing Models/Files_: No\n")) << s;
  EXPECT_FALSE(Has(s, "ERROR")) << s;
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 19);   // head and 18 lines
}

TEST_F(NdfTest, HeaderStyleOffPrintsNoHeaderLine) {
  ndf_SetHeaderStyle(0);
  EXPECT_EQ(Row("020007"), "         Cannot write to NDF file\n");
  ndf_SetHeaderStyle(1);
  EXPECT_EQ(Row("020007"), "ERROR (020007):\n         Cannot write to NDF file\n");
}

TEST_F(NdfTest, ReportGoesToConsoleLogAndMessageFile) {
  ASSERT_EQ(ndf_OpenLog("run.log"), 0);
  ndf_MessageArgs.texts[0] = "x.par";
  testing::internal::CaptureStdout();
  ndf_ReportMessage("020005");
  ndf_ReportMessage("220001");
  std::string out = testing::internal::GetCapturedStdout();
  const char *expect =
      "ERROR (020005):\n         File: x.par cannot be opened for reading\n"
      "         Filing model      x.par\n";
  EXPECT_EQ(out, expect);
  EXPECT_EQ(ReadAll(Path("run.log")), expect);
  EXPECT_EQ(Messages(), expect);
}

TEST_F(NdfTest, NoLogFileMeansAPausePerReport) {
  ndf_NoLogPauseMs = 60;
  auto t0 = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  ndf_ReportMessage("999999");               // not found: still a pause
  ndf_ReportMessage("020007");
  testing::internal::GetCapturedStdout();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(ms, 120);
  ASSERT_EQ(ndf_OpenLog("run.log"), 0);
  t0 = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  ndf_ReportMessage("020007");
  testing::internal::GetCapturedStdout();
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(
           std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 60);
}

TEST_F(NdfTest, TraceFormatsTextsOfAnyLength) {
  std::string big(20000, 'y');
  testing::internal::CaptureStdout();
  EXPECT_EQ(ndf_Trace("<%s>", big.c_str()), 0);
  ndf_DebugLevel = 10;
  ndf_DebugTrace("hidden");
  ndf_DebugLevel = 11;
  ndf_DebugTrace("shown %d", 11);
  ndf_DebugLevel = 0;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "<" + big + ">shown 11");
}

}  // namespace

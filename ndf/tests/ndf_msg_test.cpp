// The message catalogue and its reporter: every row sound and found by
// its id, every id the sources post a row, placeholders filled from the
// arguments across continuation lines, header lines, the mended rows, the
// three outputs and the pause without a log file.
#include "ndf_fixture.h"
#include "toolkit/msg/tests/msg_catalogue.h"

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <algorithm>
#include <cstring>
#include <set>

namespace {

std::string Row(const char *id) { return ndf_FormatMessage(id); }

// The catalogue's rows: id, level and lines, in catalogue order.
struct CatalogueRow {
  std::string id;
  char level;
  std::vector<std::string> lines;     // texts, from column 10
};

std::vector<CatalogueRow> CatalogueRows() {
  std::vector<CatalogueRow> rows;
  for (int i = 0; ndf_CatalogueLine(i); i++) {
    std::string l = ndf_CatalogueLine(i);
    if (l[0] == '&' && !rows.empty())
      rows.back().lines.push_back(l.size() > 9 ? l.substr(9) : "");
    else
      rows.push_back({l.substr(0, 6), l.size() > 7 ? l[7] : ' ', {l.size() > 9 ? l.substr(9) : ""}});
  }
  return rows;
}

// Every row has an id of its own, a level the reporter knows, and
// placeholders it can fill: each "%" closed by another on its line around
// a conversion of a text, a whole number or a real; no row reads more
// arguments of a kind than the message record holds; no two rows of one
// level share their words.
TEST_F(NdfTest, EveryRowHasItsOwnIdAndPlaceholdersThatCanBeFilled) {
  ASSERT_NE(ndf_CatalogueLine(0), nullptr);
  EXPECT_NE(ndf_CatalogueLine(0)[0], '&') << "the catalogue begins with a row's head";
  // Heads are six digits, a blank, a level, a blank; continuations "&" and
  // eight blanks.
  for (int i = 0; ndf_CatalogueLine(i); i++) {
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
  }
  std::set<std::string> ids, texts;
  for (const CatalogueRow &r : CatalogueRows()) {
    EXPECT_TRUE(ids.insert(r.id).second) << r.id << " heads two rows";
    std::string words;
    int reads[3] = {0, 0, 0};   // texts, whole numbers, reals
    for (const std::string &line : r.lines) {
      words += line + "\n";
      for (size_t at = line.find('%'); at != std::string::npos; at = line.find('%', at + 1)) {
        const size_t end = line.find('%', at + 1);
        ASSERT_NE(end, std::string::npos) << r.id << ": a '%' not closed on its line: " << line;
        const std::string conv = line.substr(at + 1, end - at - 1);
        ASSERT_FALSE(conv.empty()) << r.id << ": an empty placeholder in " << line;
        EXPECT_EQ(conv.find_first_not_of("-+ #0123456789.lh", 0), conv.size() - 1) << r.id << ": %" << conv << "%";
        const char last = conv.back();
        const int kind = last == 's' ? 0 : last == 'd' || last == 'i' ? 1
                       : last == 'f' || last == 'e' || last == 'E' ? 2 : -1;
        ASSERT_GE(kind, 0) << r.id << ": %" << conv << "% reads no argument the reporter has";
        reads[kind]++;
        at = end;
      }
    }
    for (int k = 0; k < 3; k++) EXPECT_LE(reads[k], NDF_MSG_ARGS) << r.id;
    EXPECT_TRUE(texts.insert(r.level + words).second) << r.id << " says what another row of its level says:\n"
                                                      << words;
  }
  EXPECT_EQ(ndf_CatalogueLine(-1), nullptr);
}

// Every row prints whole under its id: its header line by its level, then
// each of its lines.
TEST_F(NdfTest, EveryRowPrintsWholeUnderItsId) {
  for (const CatalogueRow &r : CatalogueRows()) {
    const std::string got = Row(r.id.c_str());
    const std::string header = r.level == '3' ? "ERROR (" + r.id + "):\n"
                             : r.level == '1' ? "WARNING (" + r.id + "):\n" : "";
    EXPECT_EQ(got.substr(0, header.size()), header) << got;
    EXPECT_EQ((size_t)std::count(got.begin(), got.end(), '\n'), r.lines.size() + !header.empty())
        << r.id << "\n" << got;
  }
}

// Every id zvndf's sources post -- a six-digit text, or an NDF_MSG_ name
// of one -- is a row of the catalogue.
TEST_F(NdfTest, EveryIdTheSourcesPostIsARow) {
  std::set<std::string> ids;
  for (const CatalogueRow &r : CatalogueRows()) ids.insert(r.id);
  const msgt_Sources src = msgt_ReadSources(ZV_SOURCE_DIR);
  int posted = 0;
  for (const auto &[path, text] : src.files) {
    if ((path.rfind("ndf/", 0) != 0 && path.rfind("programs/zvndf/", 0) != 0) ||
        path == "ndf/driver/ndf_catalogue.cpp")
      continue;
    for (size_t at = 0; at < text.size(); at++) {
      if (text[at] == '\'') {
        at += text[at + 1] == '\\' ? 3 : 2;   // a character: '"' is no text
        continue;
      }
      if (text[at] != '"') continue;
      std::string lit;
      for (at++; at < text.size() && text[at] != '"'; at++) lit += text[at] == '\\' ? text[++at] : text[at];
      if (lit.size() == 6 && lit.find_first_not_of("0123456789") == std::string::npos) {
        posted++;
        EXPECT_TRUE(ids.count(lit)) << path << ": \"" << lit << "\" is no row of the catalogue";
      }
    }
  }
  EXPECT_GT(posted, 100) << "the scan found the sources' ids at all";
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
  std::string why;
  ASSERT_EQ(ndf_OpenLog("run.log", &why), 0) << why;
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
  std::string why;
  ASSERT_EQ(ndf_OpenLog("run.log", &why), 0) << why;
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

// A log whose writes fail (here a file-size limit, as a full disk fails
// them) ends where the first write failed: 020018 names it with the
// system's reason on the console, in "merla.err" and on standard error,
// once; the run goes on without it, and without the pause, and fails.
TEST_F(NdfTest, AFailedLogWriteIsToldAndFailsTheRun) {
  std::string why;
  ASSERT_EQ(ndf_OpenLog("run.log", &why), 0) << why;
  // A log longer than "merla.err" and what the test captures: the limit
  // below must stop the log's writes, not those of the other files.
  fputs(std::string(8000, '.').c_str(), ndf_LogFile);
  ndf_CheckLog();
  const size_t whole = ReadAll("run.log").size();
  ndf_NoLogPauseMs = 2000;
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {(rlim_t)whole + 10, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto t0 = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ndf_MessageArgs.texts[0] = "a-parameter-file-of-a-longer-name.par";
  ndf_ReportMessage("020005");
  ndf_ReportMessage("020007");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - t0).count();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, was);
  ndf_NoLogPauseMs = 0;
  const std::string says = "ERROR (020018):\n         The log file run.log cannot be written (" +
                           std::string(strerror(EFBIG)) +
                           "):\n         it ends before this message, and the run goes on "
                           "without it\n";
  EXPECT_EQ(err, says);
  EXPECT_TRUE(Has(out, says)) << out;
  EXPECT_TRUE(Has(Messages(), says)) << Messages();
  EXPECT_EQ(ndf_LogWriteError(), EFBIG);
  EXPECT_EQ(ndf_ExitCode(), 1);
  EXPECT_EQ(ndf_LogFile, nullptr);
  EXPECT_LT(ms, 2000);
  EXPECT_FALSE(Has(ReadAll("run.log"), "020018"));
  ndf_CloseLog();
  EXPECT_EQ(ndf_LogWriteError(), EFBIG);
}

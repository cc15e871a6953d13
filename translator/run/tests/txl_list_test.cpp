// The drawing list: general options, entry checks, and the walks that
// build one entry per drawing (input) or one chain per output file.
#include <string>
#include <vector>

#include "toolkit/cfg/cfg.h"
#include "txl_run_fixture.h"

namespace {

// Runs the drawing list's walks and checks on small configuration texts parsed from memory.
// ReadList parses the entries and keeps the list in translations; the tests step through it with
// txl_NextInputEntry or, by way of Chains, with txl_NextOutputChain. Both walks deliver through
// the global txl_CurrentEntry, where null marks the end, and the caller frees each result before
// asking for the next. The entry and option checks need no walk.
class DrawingList : public TxlRun {
 protected:
  int model = 0;
  MDA_PTR translations = MDA_NULL_PTR;

  void SetUp() override {
    TxlRun::SetUp();
    // Four bytes, so that the terminator is copied too.
    memcpy(txl_Options.file_type, "DXF", 4);
  }

  // A failed ASSERT here returns from this helper only; the calling test goes on.
  void Read(const std::string &text) {
    const DDF *ddf = nullptr;
    ASSERT_EQ(txl_TransDefinition(&ddf), 0);
    ASSERT_EQ(cfg_ReadFile(CFG_SOURCE_TEXT, ddf, text.c_str(), nullptr, &model), 0);
  }
  void ReadList(const std::string &entries) {
    Read("translations:\n trans_list = " + entries + ";\n");
    ASSERT_EQ(cfg_GetEntity(model, TXL_TRANS_LIST, &translations), 0);
  }

  // Models of each output chain, in order, as "A,B|C".
  std::string Chains() {
    // The walk's position and the flags live in the caller and are handed to every call, so one
    // pass needs the same two variables throughout.
    int32_t *flags = nullptr, index = 0;
    MSG_ID st = -1;
    txl_NewProcessedFlags(translations, &flags, &st);
    EXPECT_EQ(st, 0);
    std::string out;
    for (;;) {
      txl_NextOutputChain(translations, nullptr, &index, flags, &st);
      EXPECT_EQ(st, 0);
      if (st || !txl_CurrentEntry) break;
      if (!out.empty()) out += "|";
      // Cuts each model name at its first blank to drop the padding; a name without a blank is
      // kept whole, as find then gives npos.
      for (TransEntry *e = txl_CurrentEntry; e; e = e->next)
        out += std::string(e->model).substr(0, std::string(e->model).find(' ')) + (e->next ? "," : "");
      txl_FreeEntryChain(txl_CurrentEntry);
      // Cleared after the free because the fixture's TearDown frees txl_CurrentEntry again.
      txl_CurrentEntry = nullptr;
    }
    free(flags);
    return out;
  }
};

std::string Entry(const std::string &model, const std::string &file,
                  const std::string &group = "PROJ") {
  // Entry("M1", "a.dxf") gives {"A", "PROJ", "DEMO", "M1", "a.dxf"}. Nothing is escaped, so the
  // arguments must not contain quotes.
  return "{\"A\", \"" + group + "\", \"DEMO\", \"" + model + "\", \"" + file + "\"}";
}

TEST_F(DrawingList, ChainsKeepListOrder) {
  ReadList(Entry("M1", "a.dxf") + "," + Entry("M2", "b.dxf") + "," + Entry("M3", "a.dxf"));
  // M3 names the same file as M1, so it joins the first chain ahead of M2, although M2 comes
  // earlier in the list.
  EXPECT_EQ(Chains(), "M1,M3|M2");
}

TEST_F(DrawingList, ThreeEntriesOneFileOneChain) {
  ReadList(Entry("M1", "x.dxf") + "," + Entry("M2", "x.dxf") + "," + Entry("M3", "x.dxf"));
  EXPECT_EQ(Chains(), "M1,M2,M3");
}

TEST_F(DrawingList, FileNamesMatchCaseSensitively) {
  ReadList(Entry("M1", "x.dxf") + "," + Entry("M2", "X.dxf"));
  EXPECT_EQ(Chains(), "M1|M2");
}

TEST_F(DrawingList, InvalidChainMemberWarnedOnceAndSkipped) {
  // The empty group makes the second entry invalid; the valid ones around it share its file, so
  // the chain has to close over the gap.
  ReadList(Entry("M1", "x.dxf") + "," + Entry("M2", "x.dxf", "") + "," + Entry("M3", "x.dxf"));
  testing::internal::CaptureStderr();
  std::string chains = Chains();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(chains, "M1,M3");
  EXPECT_NE(err.find("Translation number 2 is invalid."), std::string::npos) << err;
  // The second search starts past the beginning of the first message, so it can match only a
  // repeated warning.
  EXPECT_EQ(err.find("Translation number 2 is invalid.", err.find("number 2") + 1), std::string::npos);
}

// Short names are filled with blanks to 4 characters for the group, 6 for the user and 20 for the
// model, while an empty drive stays empty. The 20-character model fills its field and gets no
// blanks.
TEST_F(DrawingList, InputWalkPadsTheNames) {
  ReadList("{\"\", \"AB\", \"U\", \"" + std::string(20, 'M') + "\", \"in.dxf\"}," + Entry("N", "n.dxf"));
  int32_t index = 0;
  MSG_ID st = -1;
  txl_NextInputEntry(translations, nullptr, &index, &st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(txl_CurrentEntry, nullptr);
  EXPECT_STREQ(txl_CurrentEntry->drive, "");
  EXPECT_STREQ(txl_CurrentEntry->group, "AB  ");
  EXPECT_STREQ(txl_CurrentEntry->user, "U     ");
  EXPECT_EQ(std::string(txl_CurrentEntry->model), std::string(20, 'M'));
  EXPECT_STREQ(txl_CurrentEntry->file, "in.dxf");
  EXPECT_EQ(txl_CurrentEntry->next, nullptr);
  EXPECT_EQ(index, 1);
  txl_FreeEntryChain(txl_CurrentEntry);
  txl_NextInputEntry(translations, nullptr, &index, &st);
  ASSERT_NE(txl_CurrentEntry, nullptr);
  EXPECT_STREQ(txl_CurrentEntry->model, "N                   ");
  txl_FreeEntryChain(txl_CurrentEntry);
  txl_NextInputEntry(translations, nullptr, &index, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(txl_CurrentEntry, nullptr);
}

// An empty list is a failure for both entry points, unlike reaching the end of a filled one, which
// gives status 0. Each of them reports it, hence the two messages expected.
TEST_F(DrawingList, EmptyListEndsTheWalk) {
  Read("translations:\n");
  ASSERT_EQ(cfg_GetEntity(model, TXL_TRANS_LIST, &translations), 0);
  int32_t index = 0, *flags = nullptr;
  MSG_ID st = -1;
  testing::internal::CaptureStderr();
  txl_NextInputEntry(translations, nullptr, &index, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(txl_CurrentEntry, nullptr);
  txl_NewProcessedFlags(translations, &flags, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(flags, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  size_t first = err.find("No drawing to process:");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find("No drawing to process:", first + 1), std::string::npos) << err;
}

// The longest accepted lengths are 1 for the drive, 4 for the group, 6 for the user, 20 for the
// model and 127 for the file. Only the drive may be missing.
TEST_F(DrawingList, EntryChecks) {
  struct Case {
    txl_TransItem item;
    MSG_ID want;
  } cases[] = {
    {{(char *)"A", (char *)"G", (char *)"U", (char *)"M", (char *)"f"}, 0},
    {{nullptr, (char *)"G", (char *)"U", (char *)"M", (char *)"f"}, 0},
    {{(char *)"AB", (char *)"G", (char *)"U", (char *)"M", (char *)"f"}, TXLC_BAD_DRIVE},
    {{(char *)"A", nullptr, (char *)"U", (char *)"M", (char *)"f"}, TXLC_NO_GROUP},
    {{(char *)"A", (char *)"GGGGG", (char *)"U", (char *)"M", (char *)"f"}, TXLC_LONG_GROUP},
    {{(char *)"A", (char *)"G", (char *)"", (char *)"M", (char *)"f"}, TXLC_NO_USER},
    {{(char *)"A", (char *)"G", (char *)"UUUUUUU", (char *)"M", (char *)"f"}, TXLC_LONG_USER},
    {{(char *)"A", (char *)"G", (char *)"U", nullptr, (char *)"f"}, TXLC_NO_MODEL},
    {{(char *)"A", (char *)"G", (char *)"U", (char *)"MMMMMMMMMMMMMMMMMMMMM", (char *)"f"}, TXLC_BAD_MODEL},
    {{(char *)"A", (char *)"G", (char *)"U", (char *)"M", nullptr}, TXLC_NO_FILE},
  };
  for (const Case &c : cases) {
    MSG_ID st = -1;
    msg_DiscardPending();
    txl_CheckListEntry(&c.item, &st);
    EXPECT_EQ(st, c.want ? 1 : 0) << std::hex << c.want;
    if (c.want) {
      EXPECT_EQ(msg_LastStatus.id, c.want);
      EXPECT_EQ(msg_LastStatus.level, MSG_FATAL);
    }
  }
  std::string long_file(128, 'f');
  txl_TransItem item = {(char *)"A", (char *)"G", (char *)"U", (char *)"M", long_file.data()};
  MSG_ID st = -1;
  txl_CheckListEntry(&item, &st);
  EXPECT_EQ(msg_LastStatus.id, TXLC_BAD_FILE);
  // Drops from 128 characters to 127, the longest accepted. pop_back does not move the string's
  // buffer, so the pointer held in item stays valid.
  long_file.pop_back();
  txl_CheckListEntry(&item, &st);
  EXPECT_EQ(st, 0);
  msg_DiscardPending();
}

// The direction and the overwrite word are accepted in either case and stored in capitals, while
// the log file name keeps its case. A file type of "DWGX" is stored as "DWG", but lower-case "dwg"
// is refused.
TEST_F(DrawingList, GeneralOptions) {
  struct Case {
    std::string body;
    MSG_ID fails;   // the message issued at level fatal, or 0
    const char *dir, *logfile, *overwrite, *file_type;
  } cases[] = {
    {"dir = \"output\";", 0, "OUTPUT", "zvdwg.log", "NO", "DXF"},
    {"dir = \"Input\"; logfile = \"Run.Log\"; overwrite = \"yes\"; file_type = \"DWGX\";", 0,
     "INPUT", "Run.Log", "YES", "DWG"},
    {"logfile = \"a\";", TXLC_NO_DIR, nullptr, nullptr, nullptr, nullptr},
    {"dir = \"both\";", TXLC_BAD_DIR, nullptr, nullptr, nullptr, nullptr},
    {"dir = \"INPUT\"; overwrite = \"maybe\";", TXLC_BAD_OVERWRITE, nullptr, nullptr, nullptr, nullptr},
    {"dir = \"INPUT\"; file_type = \"dwg\";", TXL_BAD_FILE_TYPE, nullptr, nullptr, nullptr, nullptr},
    {"dir = \"INPUT\"; logfile = \"" + std::string(255, 'l') + "\";", 0, "INPUT",
     nullptr, "NO", "DXF"},
    {"dir = \"INPUT\"; logfile = \"" + std::string(256, 'l') + "\";", TXLC_LONG_LOGFILE, nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    const DDF *ddf = nullptr;
    ASSERT_EQ(txl_TransDefinition(&ddf), 0);
    int m = 0;
    std::string text = "direction_trans:\n" + c.body + "\n";
    ASSERT_EQ(cfg_ReadFile(CFG_SOURCE_TEXT, ddf, text.c_str(), nullptr, &m), 0);
    MDA_PTR p = MDA_NULL_PTR;
    ASSERT_EQ(cfg_GetEntity(m, TXL_TRANS_DIR, &p), 0);
    // Drops the previous case's options, so that a default seen below comes from this parse.
    txl_FreeOptions();
    MSG_ID st = -1;
    msg_DiscardPending();
    txl_ParseGeneralOptions(p, &st);
    // Read before the discard, so that clearing the pending messages cannot affect the id compared
    // below.
    MSG_ID last = msg_LastStatus.id;
    msg_DiscardPending();
    EXPECT_EQ(st, c.fails ? 1 : 0) << c.body;
    if (c.fails) {
      EXPECT_EQ(last, c.fails) << c.body;
      continue;
    }
    EXPECT_STREQ(txl_Options.dir, c.dir);
    // A null logfile in a passing case stands for the 255-character name, which is checked by
    // length; 256 characters are refused.
    if (c.logfile) EXPECT_STREQ(txl_Options.logfile, c.logfile);
    else EXPECT_EQ(strlen(txl_Options.logfile), 255u);
    EXPECT_STREQ(txl_Options.overwrite, c.overwrite);
    EXPECT_STREQ(txl_Options.file_type, c.file_type);
  }
}

}  // namespace

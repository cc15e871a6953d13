// The catalogue checks of msg_catalogue.h catch what they are for: a set
// with texts that cannot be filled, a name or a text twice; an id beyond
// its set; a call with too many or too few arguments, or a quoted text for
// a number, found through the #defines of a small source tree.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "msg_catalogue.h"
#include "msg_test_util.h"

namespace {

struct MsgCatalogue : MsgTest {
  void SetUp() override {
    MsgTest::SetUp();
    RegisterTestSet();
    char tmpl[] = "/tmp/msg_catalogue_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    MsgTest::TearDown();
  }
  void Write(const std::string &name, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
    std::ofstream(dir + "/" + name) << text;
  }
  std::string dir;
};

TEST_F(MsgCatalogue, TemplatesReadTheirArgumentsInOrder) {
  const struct {
    const char *tmpl;
    std::vector<char> kinds;
    bool sound;
  } cases[] = {
      {" Plain.\n", {}, true},
      {" %d %s %f %c\n", {'i', 's', 'f', 'i'}, true},
      {" %ld %lu %lld %zu %Lf %p\n", {'l', 'l', 'L', 'z', 'F', 'p'}, true},
      {" %-*.*s|%08.3lf\n", {'i', 'i', 's', 'f'}, true},
      {" 100%% sure of %%d\n", {}, true},
      {"+%<PTR> of %d\n", {'i', 'i'}, true},   // a record pointer is a 32-bit word
      {"+%<DATE>: %<DTF> %s\n", {'p', 's'}, true},   // the date reads nothing
      {"+%2$s then %1$d\n", {'i', 's'}, true},
      {"+%1$s %3$s\n", {}, false},           // a gap
      {"+%1$s %1$d\n", {}, false},           // one argument, two conversions
      {"+%<NOPE>\n", {}, false},             // no formatter of that name
      {" %<PTR>\n", {}, false},              // a placeholder in a printf template
      {" 100% sure\n", {}, false},           // a '%' meant as a sign: "% s" reads a text
      {" 100 %\n", {}, false},               // a bare '%'
      {" %+d % d %#x %05.1f %-5s\n", {'i', 'i', 'i', 'f', 's'}, true},
      {" %n\n", {}, false},
      {"Plain\n", {}, false},                // no marker
  };
  for (const auto &c : cases) {
    msgt_Reads r = msgt_TemplateReads(c.tmpl);
    EXPECT_EQ(r.fault.empty(), c.sound) << c.tmpl << ": " << r.fault;
    if (c.sound) {
      EXPECT_EQ(r.kinds, c.kinds) << c.tmpl;
    }
  }
}

TEST_F(MsgCatalogue, ASetWithFaultsIsToldEachOfThem) {
  // The test set: message 7 leaves a gap, 8 reads one argument two ways, 9
  // names no formatter; the others are sound.
  std::vector<std::string> faults = msgt_SetFaults(TST_SET);
  ASSERT_EQ(faults.size(), 3u) << msgt_Lines(faults);
  EXPECT_NE(faults[0].find("message 7 (TST-GAP)"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("message 8 (TST-TWOTYPES)"), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("message 9 (TST-NOPE)"), std::string::npos) << faults[2];
  // A name and a text twice; an empty slot.
  static const char *const texts[] = {" One.\n", " Two.\n", " One.\n", " ", " "};
  static const MSG_NAME names[] = {{"A", EXC_NONE, 0}, {"B", EXC_NONE, 1}, {"A", EXC_NONE, 2},
                                   {"P", EXC_NONE, 3}, {"Q", EXC_NONE, 4}};
  static const MSG_SET twice = {249, 5, "TWO", texts, names};
  ASSERT_EQ(msg_RegisterSet(&twice), 0);
  faults = msgt_SetFaults(249);
  ASSERT_EQ(faults.size(), 2u) << msgt_Lines(faults);      // blank texts may repeat
  EXPECT_NE(faults[0].find("its name is also message 1's"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("its text is also message 1's"), std::string::npos) << faults[1];
  EXPECT_EQ(msgt_SetFaults(199).size(), 1u);
}

TEST_F(MsgCatalogue, SourcesAreScannedForIdsAndCalls) {
  Write("mod/tst.h",
        "#define MSGSET_TST 250\n"
        "#define TST_ID(n) MSGSET_ID(MSGSET_TST, n)\n"
        "#define TST_PLAIN   TST_ID(1)   /* (text, number) */\n"
        "#define TST_NOREAD  (TST_ID(3))\n"
        "#define TST_ALIAS   TST_NOREAD\n"
        "#define TST_BEYOND  MSGSET_ID(MSGSET_TST, 11)\n"
        "#define TST_STATUS  TST_ID(0xFFFF)\n");
  Write("mod/tst.cpp",
        "#include \"mod/tst.h\"\n"
        "void f(const char *path, int n) {\n"
        "  msg_Issue(0, TST_PLAIN, MSG_ERROR, path, n);        // sound\n"
        "  msg_Issue(0, TST_PLAIN, MSG_ERROR, path);           // one short\n"
        "  msg_IssuePrint(MSG_F_NOFLUSH, TST_ALIAS, MSG_WARNING, path, n);  // one over\n"
        "  msg_Print(MSG_F_OPTIONS, TST_PLAIN, MSG_OPT_STREAM, stderr, MSG_OPT_END, 7, n);\n"
        "  msg_Print(MSG_F_OPTIONS, TST_PLAIN, MSG_OPT_VALIST, &ap);   // not the scan's to tell\n"
        "  msg_Issue(flags, TST_PLAIN, MSG_ERROR);             // nor this\n"
        "  msg_Issue(0, n ? TST_ID(6) : TST_NOREAD, MSG_ERROR); // the second one short\n"
        "  cfg_Error(0, TST_ID(12), 1);\n"
        "  /* msg_Issue(0, TST_ID(13), MSG_ERROR); in a comment */\n"
        "  msg_Issue(0, TST_ID(3), MSG_ERROR, \"it\");\n"
        "  msg_Issue(0, TST_ID(1), MSG_ERROR, path, 2.5);\n"
        "}\n");
  Write("mod/tests/tst_test.cpp", "  msg_Issue(0, TST_ID(14), MSG_ERROR);\n");
  msgt_Sources src = msgt_ReadSources(dir);
  EXPECT_EQ(src.files.size(), 2u) << "tests/ is no program source";
  std::vector<std::string> ids = msgt_IdFaults(src, {TST_SET}, {"TST_STATUS"});
  ASSERT_EQ(ids.size(), 2u) << msgt_Lines(ids);
  EXPECT_NE(ids[0].find("mod/tst.h:6: TST_BEYOND is message 11 of set 250, which holds 10"),
            std::string::npos) << ids[0];
  EXPECT_NE(ids[1].find("mod/tst.cpp:10: TST_ID(12)"), std::string::npos) << ids[1];
  int checked = 0;
  std::vector<std::string> calls = msgt_CallFaults(src, {TST_SET}, &checked);
  EXPECT_EQ(checked, 8);
  const char *const expected[] = {
      "mod/tst.cpp:4: msg_Issue of TST_PLAIN: its template reads 2 arguments, the call gives 1",
      "mod/tst.cpp:9: msg_Issue of TST_NOREAD: its template reads 1 arguments, the call gives 0",
      "mod/tst.cpp:13: msg_Issue of TST_ID(1): argument 2 (2.5) is not what its directive reads ('i')",
      "mod/tst.cpp:5: msg_IssuePrint of TST_ALIAS: its template reads 1 arguments, the call gives 2",
      "mod/tst.cpp:6: msg_Print of TST_PLAIN: argument 1 (7) is not what its directive reads ('s')",
      "mod/tst.cpp:10: cfg_Error of TST_ID(12): no message of its set",
  };
  ASSERT_EQ(calls.size(), std::size(expected)) << msgt_Lines(calls);
  for (size_t i = 0; i < calls.size(); i++) {
    EXPECT_EQ(calls[i], expected[i]);
  }
}

}  // namespace

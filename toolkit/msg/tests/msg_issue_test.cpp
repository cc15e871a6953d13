// Issuing: the pending queue, flushing, counts and limits, exception
// handlers, option lists, and what happens outside start-up and shutdown.
#include <cstring>
#include <vector>

#include "msg_test_util.h"
#include "toolkit/lst/lst_int.h"

namespace {

// Follows a message from its issue to its end: it waits in the pending queue or prints at once, is
// counted under its level, becomes the last status and may call a handler for its class or level.
// The tests issue messages, capture stderr or a memory stream, and compare the output with blocks
// built in advance. Queue, counts, handlers and heading belong to the module, not to a test, so a
// test that repeats its steps has to reset them or start the module again. Setting lst__FailIn
// makes list memory run out; it goes back to 0 before normal work resumes.
struct MsgIssue : MsgTest {
  void SetUp() override {
    MsgTest::SetUp();
    RegisterTestSet();
  }
};

// Builds one message as it is printed: header line, text and an empty line. The text must bring
// its own line end, since the newline added here makes the empty line.
std::string Block(const char *level, const char *name, const std::string &text) {
  return std::string("*** ") + level + " (" + name + ") ***\n" + text + "\n";
}

// Each message has its own level and arguments, so the output shows which were printed and in what
// order. kOne, kTwo and kThree repeat these values and must change with them.
void IssueThree() {
  msg_Issue(0, TST(1), MSG_INFO, "one", 1);
  msg_Issue(0, TST(1), MSG_WARNING, "two", 2);
  msg_Issue(0, TST(1), MSG_ERROR, "three", 3);
}

const std::string kOne = Block("Information", "TST-PLAIN", "Plain one and 1.\n");
const std::string kTwo = Block("Warning", "TST-PLAIN", "Plain two and 2.\n");
const std::string kThree = Block("Error", "TST-PLAIN", "Plain three and 3.\n");

TEST_F(MsgIssue, FlushPrintsByFlagsNewestFirst) {
  struct Case {
    int32_t flags;
    std::string want;
  };
  // With both end flags the middle message is lost, and the newest still comes first. With no flag
  // nothing is printed, yet the queue is emptied all the same.
  const Case cases[] = {
      {MSG_F_NEWEST, kThree},
      {MSG_F_OLDEST, kOne},
      {MSG_F_ALL, kThree + kTwo + kOne},
      {MSG_F_OLDEST | MSG_F_NEWEST, kThree + kOne},
      {0, ""},
  };
  for (const Case &c : cases) {
    IssueThree();
    EXPECT_EQ(msg_PendingCount(), 3);
    EXPECT_EQ(msg_LastStatus.id, TST(1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(msg_Flush(c.flags), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want) << c.flags;
    EXPECT_EQ(msg_PendingCount(), 0);
    EXPECT_EQ(msg_LastStatus.id, 0);
    EXPECT_EQ(msg_LastStatus.level, 0);
  }
  // Five rows, each issuing one error, make five.
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 5);  // flushing keeps the counts
}

TEST_F(MsgIssue, IssuePrintThenDealsWithThePendingQueue) {
  struct Case {
    const char *what;
    int32_t flags;
    std::string stderr_out;
    int32_t pending_after;
    int32_t errors_after;
  };
  const std::string now = Block("Fatal", "TST-PLAIN", "Plain now and 9.\n");
  // The row with MSG_F_NOFLUSH must stay last: it leaves three messages queued, which a row after
  // it would find and print or count as its own.
  const Case cases[] = {
      {"no flags: earlier ones freed unprinted", 0, now, 0, 1},
      {"flag 4: earlier ones printed after it", MSG_F_ALL,
       now + kThree + kTwo + kOne, 0, 1},
      {"flag 0x40: earlier ones discarded from the counts", MSG_F_DISCARD,
       now, 0, 0},
      {"flag 0x20000000: queue left alone", MSG_F_NOFLUSH, now, 3, 1},
  };
  for (const Case &c : cases) {
    // Counts outlive the flush, so without this reset the errors of one row would add to those of
    // the next.
    msg_ResetCounts();
    IssueThree();
    testing::internal::CaptureStderr();
    EXPECT_EQ(msg_IssuePrint(c.flags, TST(1), MSG_FATAL, "now", 9), TST(1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_out) << c.what;
    EXPECT_EQ(msg_PendingCount(), c.pending_after) << c.what;
    // Discarding takes the queued error out of the counts, from 1 to 0, while the fatal message
    // just printed stays counted.
    EXPECT_EQ(msg_LevelCount(MSG_ERROR), c.errors_after) << c.what;
    EXPECT_EQ(msg_LevelCount(MSG_FATAL), 1) << c.what;
  }
}

TEST_F(MsgIssue, IssueNowPrintsAtOnceAndKeepsTheQueue) {
  IssueThree();
  testing::internal::CaptureStderr();
  EXPECT_EQ(msg_Issue(MSG_F_NOW, TST(1), MSG_WARNING, "now", 0), TST(1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            Block("Warning", "TST-PLAIN", "Plain now and 0.\n"));
  EXPECT_EQ(msg_PendingCount(), 3);
}

// The heading goes out once, before the first message printed on stderr
// after it is set, whether printed at once or flushed from the queue; a
// plain print to stdout leaves it for the next message; cleared, it is
// never printed.
TEST_F(MsgIssue, AHeadingPrecedesTheFirstMessageOnce) {
  const std::string head = "--- Drawing file a.dxf ---\n";
  msg_SetHeading(head.c_str());
  testing::internal::CaptureStdout();
  msg_Print(0, TST(1), "progress", 0);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStderr();
  msg_IssuePrint(MSG_F_NOFLUSH, TST(1), MSG_WARNING, "two", 2);
  msg_IssuePrint(MSG_F_NOFLUSH, TST(1), MSG_ERROR, "three", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), head + kTwo + kThree);
  // The heading is used up by now and has to be set again; this time the message reaches stderr
  // through the queue.
  msg_SetHeading(head.c_str());
  msg_Issue(0, TST(1), MSG_INFO, "one", 1);
  testing::internal::CaptureStderr();
  msg_Flush(MSG_F_ALL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), head + kOne);
  msg_SetHeading(head.c_str());
  msg_SetHeading(nullptr);
  testing::internal::CaptureStderr();
  msg_IssuePrint(MSG_F_NOFLUSH, TST(1), MSG_WARNING, "two", 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kTwo);
}

TEST_F(MsgIssue, NoCountFlagLeavesCountsAlone) {
  msg_Issue(MSG_F_NOCOUNT, TST(1), MSG_ERROR, "x", 1);
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 0);
  EXPECT_EQ(msg_PendingCount(), 1);
  msg_DiscardPending();  // takes back only what was counted
  // A discard that ignored the flag would leave -1 here.
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 0);
}

// Pairs of the raised exception or level and the message behind it, in the order of the calls. A
// handler is a plain function with no data of its own, so the record has to be global, and each
// test clears it first.
std::vector<std::pair<MSG_ID, MSG_ID>> g_calls;
void Record(MSG_ID id, MSG_ID msg) { g_calls.push_back({id, msg}); }

TEST_F(MsgIssue, LevelLimitDropsAndRaisesMaxError) {
  g_calls.clear();
  msg_SetHandler(EXC_MAXERROR, Record);
  msg_SetLevelLimit(MSG_ERROR, 2);
  msg_Issue(0, TST(1), MSG_ERROR, "a", 1);
  msg_Issue(0, TST(1), MSG_ERROR, "b", 2);
  EXPECT_TRUE(g_calls.empty());
  // The options stand between the level and the message's own arguments, so "c" and 3 follow
  // MSG_OPT_END.
  msg_Issue(MSG_F_OPTIONS, TST(1), MSG_ERROR, MSG_OPT_TEXT, strdup("dropped"),
            MSG_OPT_END, "c", 3);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], std::make_pair((MSG_ID)EXC_MAXERROR, (MSG_ID)TST(1)));
  EXPECT_EQ(msg_PendingCount(), 2);
  EXPECT_EQ(msg_LastStatus.id, TST(1));  // still the last status
  // A dropped message is counted though it is not queued: three counted, two pending. The discard
  // below takes back those two and leaves 1.
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 3);
  msg_DiscardPending();
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 1);  // the dropped one stays counted
  msg_ResetCounts();
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 0);
  // After the reset both messages fit under the limit of 2 again. Had one been dropped, it would
  // stay counted and the last count would not be 0.
  msg_Issue(0, TST(1), MSG_ERROR, "d", 4);
  msg_Issue(0, TST(1), MSG_ERROR, "e", 5);
  msg_DiscardPending();
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 0);
  EXPECT_EQ(msg_SetLevelLimit(0x10009, 1), MSG_INVALID);
}

TEST_F(MsgIssue, HandlersOfClassesAndLevelsAreCalled) {
  struct Case {
    MSG_ID id;
    MSG_LEVEL level;
    std::vector<std::pair<MSG_ID, MSG_ID>> calls;
  };
  // The handler of the class is called before that of the level. The second row has one call only,
  // because no handler is attached to MSG_ERROR. The last id lies in no registered set, so no
  // class can be found, but its level still counts.
  const Case cases[] = {
      {TST(2), MSG_FATAL, {{EXC_MEMORY, TST(2)}, {MSG_FATAL, TST(2)}}},
      {TST(3), MSG_ERROR, {{EXC_FILEIO, TST(3)}}},
      {TST(1), MSG_WARNING, {}},
      {0x7FFF0001, MSG_FATAL, {{MSG_FATAL, 0x7FFF0001}}},  // invalid: no class
  };
  msg_SetHandler(EXC_MEMORY, Record);
  msg_SetHandler(EXC_FILEIO, Record);
  msg_SetHandler(MSG_FATAL, Record);
  for (const Case &c : cases) {
    // Each row runs twice, queued and printed at once, as both ways must raise the same calls.
    for (int print = 0; print < 2; print++) {
      g_calls.clear();
      testing::internal::CaptureStderr();
      if (print)
        msg_IssuePrint(0, c.id, c.level, "f");
      else
        msg_Issue(0, c.id, c.level, "f");
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(g_calls, c.calls) << std::hex << c.id << " print " << print;
    }
  }
  EXPECT_EQ(msg_RaiseException(0, 77, 1), 0);  // nothing attached: quiet
}

TEST_F(MsgIssue, FullQueueWritesTheMessageOutInsteadOfLosingIt) {
  for (int i = 0; i < 10; i++)  // the queue's first block holds ten
    msg_Issue(0, TST(1), MSG_INFO, "q", i);
  testing::internal::CaptureStderr();
  // Set only after the first block is full, so that the failure meets the growth needed for the
  // eleventh message.
  lst__FailIn = 1;
  msg_Issue(0, TST(1), MSG_ERROR, "lost?", 10);
  lst__FailIn = 0;
  std::string err = testing::internal::GetCapturedStderr();
  // The list's own complaint, issued from inside the queue, is not queued
  // again (no recursion) but written out; so is the message itself.
  EXPECT_NE(err.find("OLM-NOMEM"), std::string::npos) << err;
  EXPECT_NE(err.find("Plain lost? and 10."), std::string::npos) << err;
  EXPECT_EQ(msg_PendingCount(), 10);
  // The failure must not leave the queue unusable: once there is memory again it grows, and it
  // holds 11 because the message written out was never added.
  msg_Issue(0, TST(1), MSG_ERROR, "next", 11);
  EXPECT_EQ(msg_PendingCount(), 11);
}

std::vector<std::pair<MSG_ID, MSG_ID>> g_mem;
void MemRaised(MSG_ID id, MSG_ID msg) { g_mem.push_back({id, msg}); }

// With no memory for the trees and lists at all, issuing must neither
// recurse nor lose the text, and the memory handler still hears of it.
TEST_F(MsgIssue, NoMemoryAnywhereStillReportsWithoutRecursion) {
  // -1 stands for no memory at all; the other values put the failure at a later request each time,
  // so that it strikes at different points on the message's way.
  for (int fail_in : {-1, 1, 2, 3, 4, 5, 6}) {
    msg_Init();  // an empty name cache and count tree
    // Starting up clears the set table, so the test set has to be registered in each round.
    RegisterTestSet();
    msg_SetHandler(EXC_MEMORY, MemRaised);
    g_mem.clear();
    testing::internal::CaptureStderr();
    lst__FailIn = fail_in;
    msg_Issue(0, TST(1), MSG_ERROR, "s", 1);
    lst__FailIn = 0;
    std::string err = testing::internal::GetCapturedStderr();
    // The handler is required only here: with the other values the message may be through before
    // the failing request is reached.
    if (fail_in == -1) {
      EXPECT_FALSE(g_mem.empty());
    }
    // The text comes out during the issue if it could not be queued, and here if it could. The two
    // outputs are joined, since either place will do.
    testing::internal::CaptureStderr();
    msg_Flush(MSG_F_ALL);
    err += testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Plain s and 1."), std::string::npos) << fail_in << err;
  }
}

TEST_F(MsgIssue, StartUpWithoutMemoryLeavesAWorkingStderrPath) {
  testing::internal::CaptureStderr();
  lst__FailIn = -1;
  msg_Init();
  // Memory is back before the first message, so only the start-up itself ran without it.
  lst__FailIn = 0;
  RegisterTestSet();
  msg_Issue(0, TST(1), MSG_ERROR, "bare", 2);
  msg_IssuePrint(0, TST(1), MSG_ERROR, "bare", 3);
  msg_Flush(MSG_F_ALL);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Plain bare and 2."), std::string::npos) << err;
  EXPECT_NE(err.find("Plain bare and 3."), std::string::npos) << err;
  // Nothing may be left waiting after the flush, whichever way the two messages took.
  EXPECT_EQ(msg_PendingCount(), 0);
  // Stops and starts the module with memory available, so that it is whole again for the
  // tear-down.
  msg_Shutdown();
  msg_Init();
}

TEST_F(MsgIssue, OptionsGiveExtraTextStreamAndArgumentList) {
  MemStream m;
  // Extra texts are printed in the order given, ahead of the message's own. A null text adds
  // nothing, 99 is passed over without a value being read, and MSG_OPT_WHERE takes two values that
  // do not show in the output.
  msg_IssuePrint(MSG_F_OPTIONS, TST(1), MSG_ERROR, MSG_OPT_TEXT,
                 strdup("Extra one. "), MSG_OPT_TEXT, (char *)nullptr, 99,
                 MSG_OPT_WHERE, "file.cpp", 12, MSG_OPT_TEXT,
                 strdup("Extra two.\n"), MSG_OPT_STREAM, m.f, MSG_OPT_END,
                 "x", 5);
  EXPECT_EQ(m.Take(), Block("Error", "TST-PLAIN",
                            "Extra one. Extra two.\nPlain x and 5.\n"));
}

// A path with blanks in it is never broken at its blanks: the line breaks
// before or after it, and every blank of it prints as a blank; blanks of
// texts that name no path still break; a queued message is the same.
TEST_F(MsgIssue, APathIsNotBrokenAtItsBlanks) {
  // The path is 74 characters long. With its quotes and the full stop it fits on one line, but not
  // behind "Cannot read", so the break has to fall before the opening quote.
  const std::string path = "/home/me/my drawings/" + std::string(40, 'd') + "/plan one.dxf";
  // In the second row the blanks do break: the first line is filled to 80 characters, 13 up to the
  // quote and 67 for 34 letters with the blanks between them.
  struct Case {
    MSG_ID id;
    std::string arg;
    std::string want;
  } cases[] = {
      {TST(3), path, "Cannot read\n'" + path + "'.\n\n"},
      {TST(3), "a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l m n",
       "Cannot read 'a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h\n"
       "i j k l m n'.\n\n"},
  };
  for (const Case &c : cases) {
    MemStream m;
    msg_IssuePrint(MSG_F_OPTIONS | MSG_F_NOHEADER, c.id, MSG_ERROR, MSG_OPT_STREAM, m.f,
                   MSG_OPT_END, c.arg.c_str());
    EXPECT_EQ(m.Take(), c.want);
  }
}

// A module's own variadic reporter forwarding its arguments.
void Report(FILE *f, MSG_ID id, ...) {
  va_list ap;
  va_start(ap, id);
  // MSG_OPT_VALIST closes the option list, so no MSG_OPT_END follows. It takes the address of ap,
  // which must stay open until the call returns.
  msg_IssuePrint(MSG_F_OPTIONS | MSG_F_NOHEADER, id, MSG_ERROR,
                 MSG_OPT_STREAM, f, MSG_OPT_VALIST, &ap);
  va_end(ap);
}

TEST_F(MsgIssue, ArgumentsFromAnotherList) {
  MemStream m;
  Report(m.f, TST(1), "fwd", 42);
  EXPECT_EQ(m.Take(), "Plain fwd and 42.\n\n");
}

TEST_F(MsgIssue, AfterShutdownIssuingOnlyWritesToStderr) {
  msg_Issue(0, TST(1), MSG_ERROR, "q", 1);
  msg_Shutdown();
  struct Case {
    const char *what;
    int kind;
    std::string want;
  };
  // The finished text as it stands: no wrapping, no empty line after it.
  const std::string late = "*** Error (TST-PLAIN) ***\nPlain late and 7.\n";
  // After shutdown a plain print goes to stderr as well, where it otherwise goes to stdout, and it
  // still has no header.
  const Case cases[] = {
      {"issue", 0, late},
      {"issue and print", 1, late},
      {"print", 2, "Plain late and 7.\n"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    if (c.kind == 0)
      msg_Issue(0, TST(1), MSG_ERROR, "late", 7);
    else if (c.kind == 1)
      msg_IssuePrint(0, TST(1), MSG_ERROR, "late", 7);
    else
      msg_Print(0, TST(1), "late", 7);
    // With the module down these two calls must add nothing: the captured text may hold the late
    // message once, and not the one queued before the shutdown.
    msg_Flush(MSG_F_ALL);
    msg_DiscardPending();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want) << c.what;
  }
  EXPECT_EQ(msg_PendingCount(), 0);
  // A handler can be attached only while the module runs, but names still resolve, because the
  // shutdown keeps the set table.
  EXPECT_EQ(msg_SetHandler(EXC_MEMORY, Record), MSG_INVALID);
  EXPECT_STREQ(msg_GetName(TST(1)), "TST-PLAIN");
  msg_Init();
}

TEST_F(MsgIssue, InitTwiceAndShutdownTwiceAreSafe) {
  msg_Issue(0, TST(1), MSG_ERROR, "q", 1);
  msg_Init();
  // A second start drops the queued message instead of carrying it over.
  EXPECT_EQ(msg_PendingCount(), 0);
  // Code that registers its own sets has to do so again after each msg_Init.
  EXPECT_EQ(msg_CheckId(0, TST(1), nullptr, nullptr), MSG_INVALID);  // table cleared
  msg_Shutdown();
  msg_Shutdown();
  msg_Init();
}

}  // namespace

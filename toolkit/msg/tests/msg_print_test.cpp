// The word-wrapping printer, level headers, the line writer and the log.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "msg_test_util.h"
#include "toolkit/msg/msg_log.h"

namespace {

using MsgPrint = MsgTest;

std::string Wrap(int32_t flags, const std::string &text) {
  MemStream m;
  msg_WrapPrint(flags, m.f, strdup(text.c_str()));
  return m.Take();
}

std::string Rep(char c, size_t n) { return std::string(n, c); }

TEST_F(MsgPrint, WrapsAtEightyColumns) {
  struct Case {
    const char *what;
    std::string text;
    int32_t flags;
    std::string want;
  };
  const std::string w79 = Rep('a', 79), w80 = Rep('b', 80);
  const Case cases[] = {
      {"80 characters and a line feed fit one line", w80 + "\n", 0,
       w80 + "\n\n"},
      {"80 characters without line feed", w80, 0, w80 + "\n"},
      {"the 81st character starts a new line at the last space",
       w79 + " cd", 0, w79 + "\ncd\n"},
      {"a space at column 81 is dropped", w80 + " x", 0, w80 + "\nx\n"},
      // A word longer than the line, a path as a rule, is never cut.
      {"a 100-character word stays whole", Rep('w', 100), 0, Rep('w', 100) + "\n"},
      {"a long word after a short one", "ab " + Rep('w', 100) + " cd", 0,
       "ab\n" + Rep('w', 100) + "\ncd\n"},
      {"a long path in a sentence", "The file '/home/me/" + Rep('d', 90) + "/plan.dxf' is kept.", 0,
       "The file\n'/home/me/" + Rep('d', 90) + "/plan.dxf'\nis kept.\n"},
      {"line feeds inside the text", "one\ntwo\n", 0, "one\ntwo\n\n"},
      {"no line feed after the last line", "one\ntwo", MSG_F_NOLF,
       "one\ntwo"},
      {"no empty line after a final line feed", "one\n", MSG_F_NOLF,
       "one\n"},
      {"empty text", "", 0, "\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Wrap(c.flags, c.text), c.want) << c.what;
}

TEST_F(MsgPrint, AlignsAndIndents) {
  struct Case {
    char alignment;
    int left, indent, width;
    std::string want;
  };
  const std::string t30 = Rep('x', 30);
  const Case cases[] = {
      {MSG_ALIGN_LEFT, 0, 0, 80, t30 + "\n"},
      {MSG_ALIGN_RIGHT, 0, 0, 80, Rep(' ', 50) + t30 + "\n"},
      {MSG_ALIGN_CENTRE, 0, 0, 80, Rep(' ', 25) + t30 + "\n"},
      {MSG_ALIGN_LEFT, 4, 0, 80, Rep(' ', 4) + t30 + "\n"},
      {MSG_ALIGN_RIGHT, 4, 6, 80, Rep(' ', 4 + 40) + t30 + "\n"},
      {MSG_ALIGN_CENTRE, 0, 0, 81, Rep(' ', 25) + t30 + "\n"},
      {MSG_ALIGN_LEFT, 0, 0, 20, t30 + "\n"},   // a word wider than the line stays whole
  };
  for (const Case &c : cases) {
    msg_Layout = {c.alignment, c.left, c.indent, c.width};
    EXPECT_EQ(Wrap(0, t30), c.want) << (int)c.alignment << " " << c.width;
  }
}

TEST_F(MsgPrint, LineLongerThanTheBufferGoesOutWhole) {
  msg_Layout.width = 20000;
  std::string big = Rep('z', 9000) + " tail";
  EXPECT_EQ(Wrap(0, big), big + "\n");
}

TEST_F(MsgPrint, EveryLevelHasItsHeader) {
  struct Case {
    MSG_LEVEL level;
    const char *header;
  };
  const Case cases[] = {
      {MSG_INFO, "*** Information (KTV-BAD_FILENAME) ***\n"},
      {MSG_STATUS, "*** Status (KTV-BAD_FILENAME) ***\n"},
      {MSG_WARNING, "*** Warning (KTV-BAD_FILENAME) ***\n"},
      {MSG_ERROR, "*** Error (KTV-BAD_FILENAME) ***\n"},
      {MSG_FATAL, "*** Fatal (KTV-BAD_FILENAME) ***\n"},
  };
  for (const Case &c : cases) {
    MemStream m;
    msg_IssuePrint(MSG_F_OPTIONS, KTV_BAD_FILENAME, c.level, MSG_OPT_STREAM,
                   m.f, MSG_OPT_END);
    EXPECT_EQ(m.Take(), std::string(c.header) +
                            "Invalid or null filename specified.\n\n");
  }
  MemStream m;
  msg_IssuePrint(MSG_F_OPTIONS | MSG_F_NOHEADER, KTV_BAD_FILENAME, MSG_ERROR,
                 MSG_OPT_STREAM, m.f, MSG_OPT_END);
  EXPECT_EQ(m.Take(), "Invalid or null filename specified.\n\n");
}

TEST_F(MsgPrint, PrintGoesToStdoutWithoutHeaderOrCounting) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(msg_Print(0, KTV_NOT_FOUND, "x.dat"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "File 'x.dat' does not exist.\n\n");
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 0);
  EXPECT_EQ(msg_LastStatus.id, 0);
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(MsgPrint, LogGetsEveryPrintedLineButNotPrintf) {
  std::string path = testing::TempDir() + "msg_log_test_" + std::to_string(getpid()) + ".log";
  ASSERT_EQ(msg_OpenLog(0, path.c_str()), 0);
  MemStream m;
  msg_IssuePrint(MSG_F_OPTIONS, KTV_NOT_FOUND, MSG_WARNING, MSG_OPT_STREAM,
                 m.f, MSG_OPT_END, "a.b");
  testing::internal::CaptureStdout();
  msg_Printf("free %s\n", "text");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "free text\n");
  msg_WriteLine(MSG_F_LOGONLY, "log only\n", m.f);
  msg_WriteLine(MSG_F_STREAMONLY, "stream only\n", m.f);
  const std::string printed =
      "*** Warning (KTV-NOT_FOUND) ***\nFile 'a.b' does not exist.\n\n";
  EXPECT_EQ(m.Take(), printed + "stream only\n");
  msg_Shutdown();  // closes the log
  EXPECT_EQ(ReadFile(path), printed + "log only\n");
  msg_Init();
  remove(path.c_str());
}

TEST_F(MsgPrint, LogOpenFailureIsReportedAndPrintingGoesOn) {
  // A short path, so the printed line does not wrap whatever TMPDIR is.
  std::string bad = "/nonexistent-zv/no/such/dir/x.log";
  EXPECT_EQ(msg_OpenLog(0, bad.c_str()), MPM_OPENERROR);
  EXPECT_EQ(msg_LastStatus.level, MSG_ERROR);
  testing::internal::CaptureStderr();
  msg_Flush(MSG_F_ALL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** Error (MPM-OPENERROR) ***\nError opening file " + bad +
                " for write.\n\n");
  EXPECT_EQ(msg_CloseLog(), 0);
}

}  // namespace

// The log is written only as a regular file: a symbolic link at its name
// is not followed (its target stays as it was), a FIFO is refused at once
// instead of waiting for a reader, and an existing file is truncated.
TEST_F(MsgPrint, LogIsOnlyARegularFileNeverThroughALink) {
  char tmpl[] = "/tmp/msg_log_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::ofstream(dir + "/target") << "precious";
  ASSERT_EQ(symlink("target", (dir + "/link.log").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.log").c_str(), 0600), 0);
  std::ofstream(dir + "/old.log") << "old contents";
  struct Case {
    const char *name;
    MSG_ID want;
  } cases[] = {{"link.log", MPM_OPENERROR}, {"fifo.log", MPM_OPENERROR}, {"old.log", 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(msg_OpenLog(0, (dir + "/" + c.name).c_str()), c.want) << c.name;
    msg_DiscardPending();
  }
  msg_Printf("x");  // printf output never reaches the log
  EXPECT_EQ(msg_CloseLog(), 0);
  EXPECT_EQ(ReadFile(dir + "/target"), "precious");
  EXPECT_EQ(ReadFile(dir + "/old.log"), "");
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

// A log whose writes fail (here a file-size limit, as a full disk fails
// them) ends where the first write failed: standard error names the log
// and the system's reason once, printing goes on to the terminal, and
// msg_LogWriteError tells the caller so after the close too.  A log
// written whole leaves it 0.
TEST_F(MsgPrint, AFailedLogWriteIsToldOnceAndKept) {
  char tmpl[] = "/tmp/msg_full_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, log = dir + "/run.log";
  ASSERT_EQ(msg_OpenLog(0, log.c_str()), 0);
  // A log longer than what the test captures of standard output and
  // error: the limit below must stop the log's writes, not those files'.
  for (int i = 0; i < 200; i++) msg_Print(MSG_F_LOGONLY, KTV_NOT_FOUND, "first.dat");
  EXPECT_EQ(msg_LogWriteError(), 0);
  const size_t whole = ReadFile(log).size();
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {(rlim_t)whole + 10, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  msg_Print(0, KTV_NOT_FOUND, "second-file-name-longer-than-ten.dat");
  msg_Print(0, KTV_NOT_FOUND, "third.dat");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, was);
  EXPECT_EQ(msg_LogWriteError(), EFBIG);
  std::string flat = err;
  for (char &c : flat) c = c == '\n' ? ' ' : c;
  EXPECT_EQ(flat.find("*** Error (MPM-WRITEERROR) ***"), 0u) << err;
  EXPECT_EQ(flat.rfind("MPM-WRITEERROR"), flat.find("MPM-WRITEERROR")) << "told twice: " << err;
  EXPECT_NE(flat.find("The log file " + log + " cannot be written (" + strerror(EFBIG) +
                      "): it ends before this message, and the run goes on without it."),
            std::string::npos)
      << err;
  EXPECT_NE(out.find("third.dat"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(log).find("third.dat"), std::string::npos);
  EXPECT_EQ(msg_CloseLog(), 0);
  EXPECT_EQ(msg_LogWriteError(), EFBIG);
  ASSERT_EQ(msg_OpenLog(0, log.c_str()), 0);
  EXPECT_EQ(msg_LogWriteError(), 0);
  msg_Print(MSG_F_LOGONLY, KTV_NOT_FOUND, "again.dat");
  EXPECT_EQ(msg_CloseLog(), 0);
  EXPECT_EQ(msg_LogWriteError(), 0);
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

/*
** tk_test.cpp -- named settings from the environment and the list of
** temporary files removed at exit.
*/
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "toolkit/tk/tk.h"

// Checks that settings missing from the table are answered from the environment, with an empty
// value treated as unset, and that recorded temporary files are deleted on request or at process
// exit. The temporary-file tests share one process-wide list of names, so each empties what it
// recorded. Forked children show what a normal exit does to that list.
TEST(TkEnv, SettingsFallBackToTheEnvironment) {
  struct Case {
    const char *value;  /* null: unset */
    const char *expect;
  } cases[] = {{"/scratch/x", "/scratch/x"}, {"", nullptr}, {nullptr, nullptr}};
  for (const Case &c : cases) {
    if (c.value) setenv("ZV_TK_TEST_SETTING", c.value, 1);
    else unsetenv("ZV_TK_TEST_SETTING");
    // Starts non-null so that a null result must have been written by the call.
    const char *v = reinterpret_cast<const char *>(1);
    EXPECT_EQ(tk_GetEnv(0, "ZV_TK_TEST_SETTING", &v), 0);
    EXPECT_STREQ(v, c.expect);
    EXPECT_STREQ(tk_GetEnvValue("ZV_TK_TEST_SETTING"), c.expect);
  }
  const char *v;
  EXPECT_EQ(tk_GetEnv(0, "", &v), 0);
  EXPECT_EQ(v, nullptr);
  unsetenv("ZV_TK_TEST_SETTING");
}

static bool Exists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

TEST(TkTemp, RecordedFilesAreRemovedForgottenOnesKept) {
  char tmpl[] = "/tmp/tk_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, a = dir + "/a", b = dir + "/b";
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  ASSERT_EQ(tk_AddTempName(a.c_str()), 0);
  ASSERT_EQ(tk_AddTempName(b.c_str()), 0);
  // Forgetting only drops the name: b stays on disk, and a second call finds nothing and returns
  // 0.
  EXPECT_EQ(tk_ForgetTempName(b.c_str()), 1);
  EXPECT_EQ(tk_ForgetTempName(b.c_str()), 0);
  EXPECT_EQ(tk_RemoveTempFiles(), 1);
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(b));
  EXPECT_EQ(tk_RemoveTempFiles(), 0);
  unlink(b.c_str());
  rmdir(dir.c_str());
}

TEST(TkTemp, RecordedFilesGoAtExit) {
  char tmpl[] = "/tmp/tk_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, a = dir + "/a";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::ofstream(a) << "a";
    if (tk_AddTempName(a.c_str()) != 0) _exit(3);
    // exit runs the registered exit handlers, which do the removal; _exit above would skip them.
    exit(0);
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(Exists(a));
  rmdir(dir.c_str());
}

TEST(TkTemp, AForkedChildLeavesItsParentsFiles) {
  char tmpl[] = "/tmp/tk_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, a = dir + "/parent";
  std::ofstream(a) << "p";
  ASSERT_EQ(tk_AddTempName(a.c_str()), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child inherits the list through fork and runs the same exit cleanup, so removal must be
  // limited to files its own process recorded.
  if (pid == 0) exit(0);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(Exists(a));
  EXPECT_EQ(tk_RemoveTempFiles(), 1);
  EXPECT_FALSE(Exists(a));
  rmdir(dir.c_str());
}

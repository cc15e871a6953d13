/*
** tk_file_test.cpp -- files read whole (regular, bounded, never a blocking
** open) and temporaries that a later run can tell from a live run's.
*/
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "toolkit/tk/tk.h"

namespace fs = std::filesystem;

namespace {

struct TkFile : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/tk_file_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string P(const std::string &name) const { return dir + "/" + name; }
};

std::string Host() {
  char h[256] = "";
  gethostname(h, sizeof h - 1);
  for (char *p = h; *p; p++)
    if (!isalnum((unsigned char)*p) && *p != '-' && *p != '_') *p = '_';
  return h;
}

TEST_F(TkFile, OnlyBoundedRegularFilesAreRead) {
  std::ofstream(P("small")) << "abc";
  std::ofstream(P("empty"));
  std::ofstream(P("limit")) << std::string(100, 'x');
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
  fs::create_directory(P("folder"));
  // A sparse file far past the limit: refused by its size, never read.
  { std::ofstream(P("sparse")); }
  fs::resize_file(P("sparse"), (uintmax_t)1 << 32);
  struct Case {
    const char *name;
    MSG_ID want;
    size_t len;
  } cases[] = {
      {"small", 0, 3},
      {"empty", 0, 0},
      {"limit", 0, 100},
      {"missing", TKS_OPEN_FAILED, 0},
      {"fifo", TKS_NOT_REGULAR, 0},
      {"folder", TKS_NOT_REGULAR, 0},
      {"sparse", TKS_TOO_LARGE, 0},
  };
  for (const Case &c : cases) {
    char *text = (char *)1;
    size_t len = 99;
    EXPECT_EQ(tk_ReadWholeFile(P(c.name).c_str(), 100, &text, &len), c.want) << c.name;
    EXPECT_EQ(len, c.len) << c.name;
    if (c.want == 0) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text[len], '\0');
    } else {
      EXPECT_EQ(text, nullptr) << c.name;
    }
    free(text);
  }
  // One byte over the limit is too many.
  char *text = nullptr;
  size_t len = 0;
  EXPECT_EQ(tk_ReadWholeFile(P("limit").c_str(), 99, &text, &len), TKS_TOO_LARGE);
}

TEST_F(TkFile, TemporaryBesideItsTargetNamesItsProcess) {
  std::string target = P("out.dxf");
  mode_t old = umask(022);
  char *name = nullptr;
  int fd = tk_CreateTempBeside(target.c_str(), &name);
  umask(old);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string n = name;
  std::string prefix = target + ".zvtmp." + std::to_string(getpid()) + "." + Host() + ".";
  EXPECT_EQ(n.compare(0, prefix.size(), prefix), 0) << n;
  EXPECT_EQ(n.size(), prefix.size() + 6);
  EXPECT_EQ(tk_HasTempName(name), 1);
  struct stat st;
  ASSERT_EQ(stat(name, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Made by this process and recorded: not stale.
  EXPECT_EQ(tk_RemoveStaleTemps(dir.c_str()), 0);
  EXPECT_TRUE(fs::exists(n));
  unlink(name);
  tk_ForgetTempName(name);
  free(name);
}

TEST_F(TkFile, LeftoversOfGoneProcessesAreRemovedOthersKept) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);   // gone now
  const std::string me = std::to_string(getpid()), host = Host();
  auto mark = [&](const std::string &pid, const std::string &h) {
    return "a.dxf.zvtmp." + pid + "." + h + ".Ab12Cd";
  };
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {mark(std::to_string(child), host), true},     // its process is gone
      {mark(me, host), true},                        // this pid, not this run's file
      {mark(std::to_string(getppid()), host), false},  // a live process
      {mark(std::to_string(child), "otherhost"), false},  // made on another host
      {"a.dxf", false},                              // no mark
      {"b.dxf.zvtmp.x.y.Ab12Cd", false},             // no pid
  };
  for (const Case &c : cases) std::ofstream(P(c.name)) << "x";
  const std::string folder = "c.dxf.zvtmp." + std::to_string(child) + "." + host + ".Zz99Yy";
  fs::create_directory(P(folder));   // only plain files are removed
  EXPECT_EQ(tk_RemoveStaleTemps(dir.c_str()), 2);
  for (const Case &c : cases) EXPECT_EQ(fs::exists(P(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(P(folder)));
}

}  // namespace

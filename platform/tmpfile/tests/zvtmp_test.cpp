// Temporaries beside their target: the name tells process and host, the
// names this process made are its own until forgotten, and a sweep removes
// exactly the files of gone processes of this host.  The scratch folder
// goes with its process, and the next one removes those of killed ones.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/tmpfile/zvtmp.h"

namespace fs = std::filesystem;

namespace {

class Zvtmp : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "zvtmp_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir = t;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const std::string &n) const { return dir + "/" + n; }
  static std::string Host() {
    char h[64];
    zvtmp_HostTag(h);
    return h;
  }
};

TEST_F(Zvtmp, OwnTemporaryIsKeptUntilForgottenThenSwept) {
  char *name = nullptr;
  int fd = zvtmp_CreateBeside(P("m.kvm").c_str(), &name);
  ASSERT_GE(fd, 0);
  close(fd);
  long pid = 0;
  char host[64];
  ASSERT_EQ(zvtmp_ParseName(name, &pid, host), 1);
  EXPECT_EQ(pid, (long)getpid());
  EXPECT_EQ(std::string(host), Host());
  EXPECT_EQ(zvtmp_IsOwn(name), 1);
  EXPECT_EQ(zvtmp_RemoveStale(dir.c_str(), nullptr), 0);
  EXPECT_TRUE(fs::exists(name));
  // Forgotten (as after a rename that failed half-way), it is a leftover
  // of this pid that no live run owns.
  zvtmp_Forget(name);
  EXPECT_EQ(zvtmp_IsOwn(name), 0);
  EXPECT_EQ(zvtmp_RemoveStale(dir.c_str(), nullptr), 1);
  EXPECT_FALSE(fs::exists(name));
  free(name);
}

TEST_F(Zvtmp, SweepRemovesOnlyFilesOfGoneProcessesOfThisHost) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string gone = std::to_string(child), live = std::to_string(getppid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"a.kvm.zvtmp." + gone + "." + Host() + ".Ab12Cd", true},
      {"a.kvm.zvtmp." + live + "." + Host() + ".Ab12Cd", false},
      {"a.kvm.zvtmp." + gone + ".elsewhere.Ab12Cd", false},
      {"a.kvm.zvtmp." + gone + "." + Host() + ".short", false},
      {"a.kvm.tmp." + gone, false},
  };
  for (const Case &c : cases) std::ofstream(P(c.name)) << "x";
  fs::create_directory(P("d.kvm.zvtmp." + gone + "." + Host() + ".Zz99Yy"));
  EXPECT_EQ(zvtmp_RemoveStale(dir.c_str(), nullptr), 1);
  for (const Case &c : cases) EXPECT_EQ(fs::exists(P(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(P("d.kvm.zvtmp." + gone + "." + Host() + ".Zz99Yy")));
}

// The pid of a process that has ended.
long GonePid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return (long)child;
}

TEST_F(Zvtmp, ScratchFolderGoesWithItsFilesAndLinksButNotWhatTheyName) {
  std::ofstream(P("outside")) << "x";
  const char *made = zvtmp_ScratchDir(dir.c_str(), "zvtest");
  ASSERT_NE(made, nullptr);
  const std::string scratch = made;
  EXPECT_EQ(fs::path(scratch).parent_path(), fs::path(dir));
  EXPECT_EQ(fs::status(scratch).permissions() & fs::perms::all, fs::perms::owner_all);
  long pid = 0;
  char host[64];
  ASSERT_EQ(zvtmp_ParseName(scratch.c_str(), &pid, host), 1);
  EXPECT_EQ(pid, (long)getpid());
  // Later calls answer the same folder, wherever they ask.
  EXPECT_EQ(std::string(zvtmp_ScratchDir("/nowhere", "other")), scratch);
  std::ofstream(scratch + "/dump.mdl") << "x";
  fs::create_symlink(P("outside"), scratch + "/link");
  EXPECT_EQ(zvtmp_RemoveScratchDir(), 0);
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(fs::exists(P("outside")));
  // A folder in it keeps it: nothing is removed below the scratch folder.
  const std::string second = zvtmp_ScratchDir(dir.c_str(), "zvtest");
  EXPECT_NE(second, scratch);
  fs::create_directory(second + "/sub");
  EXPECT_EQ(zvtmp_RemoveScratchDir(), -1);
  EXPECT_TRUE(fs::exists(second + "/sub"));
}

// A name is in the scratch folder only as an entry directly in it, spelt
// as the folder was answered: the writers ask no more of such a name than
// what stands there, so a name that leaves the folder, or reaches into
// one below it, or is the folder itself, must not pass for one.
TEST_F(Zvtmp, ANameInTheScratchFolderIsAnEntryDirectlyInIt) {
  const char *made = zvtmp_ScratchDir(dir.c_str(), "zvtest");
  ASSERT_NE(made, nullptr);
  const std::string s = made;
  const struct {
    std::string name;
    int in;
  } cases[] = {
      {s + "/zvdwg-spline-1.mdl", 1},
      {s + "/../outside.kvm", 0},
      {s + "/sub/dump.mdl", 0},
      {s + "/..", 0},
      {s + "/.", 0},
      {s + "/", 0},
      {s, 0},
      {s + "-x", 0},              // a sibling whose name begins with the folder's
      {dir + "/elsewhere/dump.mdl", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(zvtmp_InScratchDir(c.name.c_str()), c.in) << c.name;
  EXPECT_EQ(zvtmp_RemoveScratchDir(), 0);
  EXPECT_EQ(zvtmp_InScratchDir((s + "/zvdwg-spline-1.mdl").c_str()), 0) << "a folder removed";
}

TEST_F(Zvtmp, ScratchFolderOfAProcessGoesAtItsExitNotAtItsChildren) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char *made = zvtmp_ScratchDir(dir.c_str(), "zvtest");
    if (!made) _exit(1);
    std::ofstream(std::string(made) + "/dump.mdl") << "x";
    // A child of the child exits first: the folder is not its own.
    pid_t grandchild = fork();
    if (grandchild == 0) exit(0);
    waitpid(grandchild, nullptr, 0);
    exit(fs::exists(std::string(made) + "/dump.mdl") ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Zvtmp, ScratchFoldersOfGoneProcessesOfThisHostAreRemoved) {
  const std::string gone = std::to_string(GonePid()), live = std::to_string(getppid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"zvtest.zvtmp." + gone + "." + Host() + ".Ab12Cd", true},
      {"zvtest.zvtmp." + live + "." + Host() + ".Ab12Cd", false},
      {"zvtest.zvtmp." + gone + ".elsewhere.Ab12Cd", false},
      {"other.zvtmp." + gone + "." + Host() + ".Ab12Cd", false},
  };
  for (const Case &c : cases) {
    fs::create_directory(P(c.name));
    std::ofstream(P(c.name + "/zvdwg-spline-1.mdl")) << "x";
  }
  // A file under the name is no folder of a run: left alone.
  const std::string file = "zvtest.zvtmp." + gone + "." + Host() + ".Ef34Gh";
  std::ofstream(P(file)) << "x";
  // Making a scratch folder sweeps the folder it is made in first.
  ASSERT_NE(zvtmp_ScratchDir(dir.c_str(), "zvtest"), nullptr);
  for (const Case &c : cases) EXPECT_EQ(fs::exists(P(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(P(file)));
  EXPECT_EQ(zvtmp_RemoveScratchDir(), 0);
}

}  // namespace

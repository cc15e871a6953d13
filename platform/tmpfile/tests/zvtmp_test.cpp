// Temporaries beside their target: the name tells process and host, the
// names this process made are its own until forgotten, and a sweep removes
// exactly the files of gone processes of this host.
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

}  // namespace

/*
** test_runfiles.cpp -- one file under two names, and names inside the
** store: the questions the translators ask before they write a log or an
** output file.
*/
#include "platform/zvacc1/zvacc1_runfiles.h"
#include "store_fixture.h"

namespace {

class RunFilesTest : public StoreTest {
 protected:
  fs::path outside;
  void SetUp() override {
    StoreTest::SetUp();
    outside = root.string() + "-outside";
    fs::create_directories(outside / "sub");
    std::ofstream(outside / "a.txt") << "a";
    std::ofstream(ModelPath("M")) << "model";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(outside, ec);
    StoreTest::TearDown();
  }
};

TEST_F(RunFilesTest, OneFileUnderTwoNames) {
  const std::string a = (outside / "a.txt").string();
  fs::create_symlink(a, outside / "link.txt");
  fs::create_hard_link(a, outside / "hard.txt");
  fs::create_symlink(outside / "new.txt", outside / "dangling.txt");
  const struct {
    std::string x, y;
    int same;
  } cases[] = {
      {a, a, 1},
      {a, (outside / "sub" / ".." / "a.txt").string(), 1},
      {a, (outside / "link.txt").string(), 1},
      {a, (outside / "hard.txt").string(), 1},
      {a, (outside / "b.txt").string(), 0},
      // Not made yet: the same name once resolved, through a link too.
      {(outside / "new.txt").string(), (outside / "sub" / ".." / "new.txt").string(), 1},
      {(outside / "new.txt").string(), (outside / "dangling.txt").string(), 1},
      {(outside / "new.txt").string(), (outside / "other.txt").string(), 0},
      {a, "", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(zvacc_SameFile(c.x.c_str(), c.y.c_str()), c.same) << c.x << " and " << c.y;
}

TEST_F(RunFilesTest, TheStoresOwnFilesAndFolders) {
  fs::create_symlink(ModelPath("M"), outside / "to-model.txt");
  fs::create_symlink(root / "A" / "GRP" / "NOTYET.kvm", outside / "dangling.txt");
  fs::create_hard_link(ModelPath("M"), outside / "hard.kvm");
  fs::create_hard_link(outside / "a.txt", outside / "hard.txt");
  std::ofstream(root / "A" / "GRP" / ".logins") << "";
  // A drive and a user folder kept elsewhere, reached through links.
  fs::create_directories(outside / "drive" / "G" / "U");
  fs::create_symlink(outside / "drive", root / "D");
  fs::create_directories(outside / "users");
  fs::create_symlink(outside / "users", root / "A" / "GRP" / "LNK");
  // The working folder's own files beside the drive folders.
  fs::create_directories(root / "zelvar" / "dxf");
  // The drive kept elsewhere also holds folders of the user's, whose names
  // are too long for a group or a user.
  fs::create_directories(outside / "drive" / "drawings");
  fs::create_directories(outside / "drive" / "G" / "longuser");
  std::ofstream(outside / "drive" / "G" / "U" / "N.kvm") << "model";
  // Another name of a group's logins, which a log would write in place.
  fs::create_hard_link(root / "A" / "GRP" / ".logins", outside / "logins.txt");
  const struct {
    std::string name;
    int store;
    std::string which;   // what it names, when not the root
  } cases[] = {
      {ModelPath("M").string(), 1, ModelPath("M").string()},
      {(root / "A" / "new.log").string(), 1, ""},
      {(root / "A" / "no" / "such" / "folder.log").string(), 1, ""},
      {(root / "A" / "GRP" / "USER" / "M.kvm.lock").string(), 1, ""},
      {(root / "A" / "GRP" / ".logins").string(), 1, (root / "A" / "GRP" / ".logins").string()},
      {(root / "A").string(), 1, (root / "A").string()},
      {(root / "A" / "GRP" / "USER").string(), 1, (root / "A" / "GRP" / "USER").string()},
      {root.string(), 1, ""},
      {(outside / "to-model.txt").string(), 1, ModelPath("M").string()},
      {(outside / "dangling.txt").string(), 1, ""},
      {(outside / "hard.kvm").string(), 1, ModelPath("M").string()},
      {(outside / "drive" / "G" / "U" / "X.kvm").string(), 1, ""},
      {(outside / "users" / "Y.kvm").string(), 1, ""},
      {(root / "sample.log").string(), 0, ""},
      {(root / "zelvar" / "dxf" / "plan.dxf").string(), 0, ""},
      {(root / "B" / "x.log").string(), 0, ""},   // no drive folder B
      {(outside / "a.txt").string(), 0, ""},
      {(outside / "hard.txt").string(), 0, ""},
      {(root / ".." / (root.filename().string() + "-outside") / "a.txt").string(), 0, ""},
      {root.string() + "x/a.txt", 0, ""},   // a folder whose name only begins like the store's
      {"", 0, ""},
      {(outside / "logins.txt").string(), 1, (root / "A" / "GRP" / ".logins").string()},
      {(outside / "drive" / "run.log").string(), 1, ""},
      {(outside / "drive" / "drawings" / "plan.dxf").string(), 0, ""},
      {(root / "D" / "drawings" / "plan.dxf").string(), 0, ""},
      {(outside / "drive" / "G" / "longuser" / "x.log").string(), 0, ""},
      {(outside / "drive" / "G" / "U" / "N.kvm").string(), 1,
       (outside / "drive" / "G" / "U" / "N.kvm").string()},
  };
  for (const auto &c : cases) {
    const char *which = zvacc_StoreFileOf(c.name.c_str());
    EXPECT_EQ(which != nullptr, c.store != 0) << c.name;
    if (which && c.store) {
      EXPECT_EQ(std::string(which), c.which.empty() ? root.string() : c.which) << c.name;
    }
  }
}

// A name the run chose itself in a folder it was given ("merla.err" in
// the working folder) is the store's only when it is, or leads to, one of
// the store's folders or the files the store makes; a new name beside them
// is not.
TEST_F(RunFilesTest, WhatIsOrLeadsToTheStoresOwn) {
  const fs::path user = root / "A" / "GRP" / "USER";
  std::ofstream(user / "merla.err") << "";
  fs::create_symlink(ModelPath("M"), outside / "merla.err");
  fs::create_symlink(user / "NOTYET.kvm", outside / "dangling.err");
  fs::create_hard_link(ModelPath("M"), outside / "hard.err");
  std::ofstream(root / "A" / "GRP" / ".logins") << "";
  const struct {
    std::string name;
    int store;
  } cases[] = {
      {(user / "merla.err").string(), 0},
      {(user / "new.log").string(), 0},
      {(root / "A" / "GRP" / "zvdwgs").string(), 0},
      {(root / "A" / "new.log").string(), 0},
      {ModelPath("M").string(), 1},
      {(user / "M.kvm.lock").string(), 1},
      {(user / "M.kvm.zvtmp.1.host.abcdef").string(), 1},
      {(root / "A" / "GRP" / ".logins").string(), 1},
      {(root / "A" / "GRP" / ".locked").string(), 1},
      {user.string(), 1},
      {root.string(), 1},
      {(outside / "merla.err").string(), 1},
      {(outside / "dangling.err").string(), 1},
      {(outside / "hard.err").string(), 1},
      {(outside / "a.txt").string(), 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(zvacc_StoreItemOf(c.name.c_str()) != nullptr, c.store != 0) << c.name;
}

}  // namespace

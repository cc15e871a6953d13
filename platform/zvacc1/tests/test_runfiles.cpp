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

TEST_F(RunFilesTest, NamesInsideTheStore) {
  fs::create_symlink(ModelPath("M"), outside / "to-model.txt");
  fs::create_symlink(root / "A" / "GRP" / "NOTYET.kvm", outside / "dangling.txt");
  const struct {
    std::string name;
    int inside;
  } cases[] = {
      {ModelPath("M").string(), 1},
      {(root / "A" / "new.log").string(), 1},
      {(root / "A" / "no" / "such" / "folder.log").string(), 1},
      {root.string(), 1},
      {(outside / "to-model.txt").string(), 1},
      {(outside / "dangling.txt").string(), 1},
      {(outside / "a.txt").string(), 0},
      {(root / ".." / (root.filename().string() + "-outside") / "a.txt").string(), 0},
      {root.string() + "x/a.txt", 0},   // a folder whose name only begins like the store's
      {"", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(zvacc_InsideStore(c.name.c_str()), c.inside) << c.name;
}

}  // namespace

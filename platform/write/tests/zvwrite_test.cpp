// The rule every file a run writes is opened by: what stands at the name
// (nothing, a regular file, a link, a FIFO, a folder, a file with other
// names), the run's own files of another kind, and the store's files, each
// for an open in place, one that keeps what the file holds, and a
// replacement.  Whatever is refused is left byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/write/zvwrite.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Write(const std::string &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }

// The store of the tests: every name under its folder, near or not, and
// another name of its model; a name in its "shelf" only when not near (a
// new name beside the store's).
std::string g_store;
const char *TestStore(const char *path, int near) {
  static std::string which;
  struct stat a, b;
  if (stat(path, &a) == 0 && stat((g_store + "/model.kvm").c_str(), &b) == 0 &&
      a.st_ino == b.st_ino && a.st_dev == b.st_dev)
    return (which = g_store + "/model.kvm").c_str();
  std::string at = zvwrite_ResolvedName(path);
  if (at.compare(0, g_store.size() + 1, g_store + "/") != 0) return nullptr;
  if (near && at.find("/shelf/") != std::string::npos) return nullptr;
  which = at;
  return which.c_str();
}

class Zvwrite : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "zvwrite_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir = zvwrite_ResolvedName(t.c_str());
    g_store = P("store");
    fs::create_directories(P("store/shelf"));
    Write(P("store/model.kvm"), "MODEL");
    Write(P("list.lst"), "LIST");
    Write(P("other.ndf"), "OTHER");
    Write(P("old.log"), "OLD");
    fs::create_symlink(P("list.lst"), P("link.log"));
    fs::create_hard_link(P("other.ndf"), P("hard.log"));
    fs::create_hard_link(P("store/model.kvm"), P("model-hard.log"));
    ASSERT_EQ(mkfifo(P("fifo.log").c_str(), 0600), 0);
    fs::create_directories(P("folder.log"));
    zvwrite_ForgetRunFiles();
    zvwrite_AddRunFile(ZVWRITE_READ, "the drawing list", P("list.lst").c_str());
    zvwrite_AddRunFile(ZVWRITE_LOG, "the log file", P("run.log").c_str());
    zvwrite_SetStoreTest(TestStore);
  }
  void TearDown() override {
    zvwrite_ForgetRunFiles();
    zvwrite_SetStoreTest(nullptr);
    fs::remove_all(dir);
  }
  std::string P(const std::string &n) const { return dir + "/" + n; }
};

struct Case {
  const char *what;
  const char *name;
  int self, flags;
  zvwrite_Why why;          // ZVWRITE_OK: opened
  const char *phrase;       // what the refusal says ("": not checked)
  const char *kept;         // a file left byte for byte, with its text
  const char *text;
};

TEST_F(Zvwrite, OpenInPlace) {
  const Case cases[] = {
      {"a new name", "new.log", ZVWRITE_LOG, 0, ZVWRITE_OK, "", nullptr, nullptr},
      {"a regular file", "old.log", ZVWRITE_LOG, 0, ZVWRITE_OK, "", nullptr, nullptr},
      {"a symbolic link", "link.log", ZVWRITE_LOG, 0, ZVWRITE_LINK, "a symbolic link", "list.lst",
       "LIST"},
      {"a FIFO", "fifo.log", ZVWRITE_LOG, 0, ZVWRITE_NOT_REGULAR, "a FIFO", nullptr, nullptr},
      {"a folder", "folder.log", ZVWRITE_LOG, 0, ZVWRITE_NOT_REGULAR, "a directory", nullptr, nullptr},
      {"a file the run reads", "list.lst", ZVWRITE_LOG, 0, ZVWRITE_RUN_FILE, "the drawing list",
       "list.lst", "LIST"},
      {"the log as another writer", "run.log", ZVWRITE_NONE, 0, ZVWRITE_RUN_FILE, "the log file",
       nullptr, nullptr},
      {"the log as the log", "run.log", ZVWRITE_LOG, 0, ZVWRITE_OK, "", nullptr, nullptr},
      {"a stored model", "store/model.kvm", ZVWRITE_LOG, 0, ZVWRITE_STORE_FILE,
       "a file inside the model store", "store/model.kvm", "MODEL"},
      {"a new name in the store", "store/shelf/new.log", ZVWRITE_LOG, 0, ZVWRITE_STORE_FILE, "",
       nullptr, nullptr},
      {"a new name beside the store's, near", "store/shelf/near.log", ZVWRITE_LOG, ZVWRITE_NEAR,
       ZVWRITE_OK, "", nullptr, nullptr},
      {"the store's own", "store/own.lock", ZVWRITE_NONE, ZVWRITE_STORE, ZVWRITE_OK, "", nullptr,
       nullptr},
      {"a file with other names, kept", "hard.log", ZVWRITE_JOURNAL, ZVWRITE_KEEP, ZVWRITE_LINKED,
       "a file with other names (hard links)", "other.ndf", "OTHER"},
  };
  for (const Case &c : cases) {
    zvwrite_Refusal r;
    int fd = zvwrite_Open(P(c.name).c_str(), c.self, c.flags, &r);
    if (c.why == ZVWRITE_OK) {
      EXPECT_GE(fd, 0) << c.what << ": " << zvwrite_Phrase(&r);
      if (fd >= 0) {
        EXPECT_EQ(write(fd, "NEW", 3), 3) << c.what;
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.what;
        close(fd);
        EXPECT_EQ(Read(P(c.name)), "NEW") << c.what;
      }
    } else {
      EXPECT_EQ(fd, -1) << c.what;
      EXPECT_EQ(r.why, c.why) << c.what;
      EXPECT_EQ(zvwrite_Last()->why, c.why) << c.what;
      if (*c.phrase) {
        EXPECT_STREQ(zvwrite_Phrase(&r), c.phrase) << c.what;
      }
    }
    if (c.kept) {
      EXPECT_EQ(Read(P(c.kept)), c.text) << c.what;
    }
  }
  // Nothing is made at a name refused.
  EXPECT_FALSE(fs::exists(P("store/shelf/new.log")));
}

// A file with other names written in place: the name gets a file of its
// own, with the old file's mode, and the other names keep what they hold.
TEST_F(Zvwrite, AFileWithOtherNamesIsGivenOneOfItsOwn) {
  ASSERT_EQ(chmod(P("other.ndf").c_str(), 0640), 0);
  int fd = zvwrite_Open(P("hard.log").c_str(), ZVWRITE_LOG, 0, nullptr);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "LOG", 3), 3);
  close(fd);
  EXPECT_EQ(Read(P("hard.log")), "LOG");
  EXPECT_EQ(Read(P("other.ndf")), "OTHER");
  struct stat a, b;
  ASSERT_EQ(stat(P("hard.log").c_str(), &a), 0);
  ASSERT_EQ(stat(P("other.ndf").c_str(), &b), 0);
  EXPECT_NE(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_nlink, 1u);
  EXPECT_EQ(a.st_mode & 0777, 0640u);
  // Not cut at the open either: still a file of its own.
  fd = zvwrite_Open(P("model-hard.log").c_str(), ZVWRITE_NONE, ZVWRITE_NO_CUT, nullptr);
  EXPECT_EQ(fd, -1) << "a hard link to a stored model is the store's";
  EXPECT_EQ(Read(P("store/model.kvm")), "MODEL");
  for (const auto &e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".zvtmp."), std::string::npos) << e.path();
}

// A file another run holds (its log, its message file) is refused whole,
// by any name and whatever else the writer asks: nothing written, nothing
// cut, no other name given a file of its own.  One nobody holds is held
// by the writer for as long as it is open, and let go with it.
TEST_F(Zvwrite, AFileAnotherRunHoldsIsRefusedUntouched) {
  // The other run: the log it writes, held as every writer of the rule
  // holds one, and another name of it.
  Write(P("theirs.log"), "THEIRS");
  fs::create_hard_link(P("theirs.log"), P("theirs-too.log"));
  const int theirs = open(P("theirs.log").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(theirs, 0);
  ASSERT_EQ(flock(theirs, LOCK_EX | LOCK_NB), 0);
  const struct {
    const char *what, *name;
    int flags;
  } cases[] = {
      {"the log, cut at the open", "theirs.log", ZVWRITE_HOLD},
      {"kept (a translation list)", "theirs.log", ZVWRITE_HOLD | ZVWRITE_KEEP | ZVWRITE_RDWR},
      {"another name of it", "theirs-too.log", ZVWRITE_HOLD},
  };
  struct stat before;
  ASSERT_EQ(stat(P("theirs.log").c_str(), &before), 0);
  for (const auto &c : cases) {
    zvwrite_Refusal r;
    EXPECT_EQ(zvwrite_Open(P(c.name).c_str(), ZVWRITE_LOG, c.flags, &r), -1) << c.what;
    EXPECT_EQ(r.why, ZVWRITE_BUSY) << c.what;
    EXPECT_STREQ(zvwrite_Phrase(&r), "in use by another run") << c.what;
    struct stat now;
    ASSERT_EQ(stat(P(c.name).c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino) << c.what << ": given a file of its own";
    EXPECT_EQ(Read(P(c.name)), "THEIRS") << c.what;
  }
  close(theirs);
  // Let go: the writer holds it now, against the next.
  const int mine = zvwrite_Open(P("theirs.log").c_str(), ZVWRITE_LOG, ZVWRITE_HOLD, nullptr);
  ASSERT_GE(mine, 0);
  EXPECT_EQ(Read(P("theirs.log")), "");
  EXPECT_EQ(Read(P("theirs-too.log")), "THEIRS");
  zvwrite_Refusal r;
  EXPECT_EQ(zvwrite_Open(P("theirs.log").c_str(), ZVWRITE_LOG, ZVWRITE_HOLD, &r), -1);
  EXPECT_EQ(r.why, ZVWRITE_BUSY);
  close(mine);
}

// A file of the run is known by its device and inode only while it still
// stands at the run's name: a file replaced there leaves its number to
// whatever the system makes next (here the old file itself, moved away,
// which a new file reusing its number is to the rule).  What now stands
// at the run's name is the run's file; the old one is not.
TEST_F(Zvwrite, ARunFileReplacedIsKnownByWhatStandsAtItsName) {
  Write(P("drawing.dxf"), "DRAWING");
  zvwrite_AddRunFile(ZVWRITE_READ, "the drawing of translation 1", P("drawing.dxf").c_str());
  fs::rename(P("drawing.dxf"), P("moved.log"));
  Write(P("drawing.dxf"), "NEW DRAWING");
  const struct {
    const char *what, *name;
    zvwrite_Why why;
  } cases[] = {
      {"the file that stood there, moved away", "moved.log", ZVWRITE_OK},
      {"the file at the run's name", "drawing.dxf", ZVWRITE_RUN_FILE},
  };
  for (const auto &c : cases) {
    zvwrite_Refusal r;
    EXPECT_EQ(zvwrite_Clash(P(c.name).c_str(), ZVWRITE_LOG, 0, &r), c.why != ZVWRITE_OK) << c.what;
    EXPECT_EQ(r.why, c.why) << c.what;
  }
}

TEST_F(Zvwrite, Replace) {
  const struct {
    const char *what, *name;
    int flags;
    zvwrite_Why why;
  } cases[] = {
      {"a new name", "new.dxf", 0, ZVWRITE_OK},
      {"a regular file", "old.log", 0, ZVWRITE_OK},
      {"a file with other names", "hard.log", 0, ZVWRITE_OK},
      {"a symbolic link", "link.log", 0, ZVWRITE_LINK},
      {"a link at the store's own name", "link.log", ZVWRITE_STORE, ZVWRITE_RUN_FILE},
      {"a FIFO", "fifo.log", 0, ZVWRITE_NOT_REGULAR},
      {"a folder", "folder.log", 0, ZVWRITE_NOT_REGULAR},
      {"the log", "run.log", 0, ZVWRITE_RUN_FILE},
      {"a stored model by another name", "model-hard.log", 0, ZVWRITE_STORE_FILE},
      {"an empty name", "", 0, ZVWRITE_SYSTEM},
  };
  for (const auto &c : cases) {
    zvwrite_Refusal r;
    const std::string name = *c.name ? P(c.name) : "";
    EXPECT_EQ(zvwrite_MayReplace(name.c_str(), ZVWRITE_OUTPUT, c.flags, &r), c.why == ZVWRITE_OK)
        << c.what;
    if (c.why != ZVWRITE_OK) {
      EXPECT_EQ(r.why, c.why) << c.what;
    }
  }
}

}  // namespace

/*
** dof_temp_test.cpp -- temporary block files: where they go, exclusive
** creation, removal at close and at process exit, and the removal of
** those that killed processes left.
*/
#include <fcntl.h>
#include <sys/wait.h>

#include <csignal>

#include "dof_fixture.h"
#include "toolkit/tk/tk.h"

namespace {

/* Points TMPDIR at a directory for the life of the object. */
struct TmpDir {
  std::string old;
  bool had;
  explicit TmpDir(const std::string &dir) {
    const char *o = getenv("TMPDIR");
    had = o != nullptr;
    if (had) old = o;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDir() {
    if (had) setenv("TMPDIR", old.c_str(), 1);
    else unsetenv("TMPDIR");
  }
};

}  // namespace

TEST_F(DofTest, TemporaryFileLivesInTheDirectoryAndIsGoneAfterClose) {
  for (std::string d : {dir, dir + "/"}) {
    TmpDir t(d);
    DOF_FILE *f;
    ASSERT_EQ(dof_Open(DOF_FREESPACE | DOF_TEMP, "ignored", 0, 0, &f), 0);
    std::string name = f->name;
    EXPECT_EQ(name.rfind(dir + "/zvdof_", 0), 0u) << name;
    EXPECT_EQ(name.find("//"), std::string::npos) << name;
    EXPECT_TRUE(FileExists(name));
    EXPECT_FALSE(FileExists(Path("ignored")));
    uint32_t off;
    ASSERT_EQ(dof_Alloc(f, 5000, &off), 0);
    std::vector<unsigned char> data(5000, 7);
    ASSERT_EQ(dof_Transfer(DOF_WRITE, f, data.size(), off, data.data()), 0);
    /* A second link keeps the contents visible after the removal: the
    ** two blocks were added in the cache and, the file being removed,
    ** never written. */
    std::string keep = Path("keep");
    ASSERT_EQ(link(name.c_str(), keep.c_str()), 0);
    EXPECT_EQ(f->block_writes, 0);
    ASSERT_EQ(dof_Close(0, f), 0);
    EXPECT_FALSE(FileExists(name));
    EXPECT_EQ(tk_ForgetTempName(name.c_str()), 0);  /* no longer listed */
    EXPECT_EQ(FileBytes(keep), std::vector<unsigned char>());
    unlink(keep.c_str());
  }
}

TEST_F(DofTest, TemporaryNamesAreUniqueAndNeverReuseAFile) {
  TmpDir t(dir);
  /* Learn the counter from one name, then plant files under the next
  ** three: creation must step over them and leave them alone. */
  std::string first = dof_TempName();
  long pid;
  unsigned hi, lo;
  ASSERT_EQ(sscanf(first.c_str() + dir.size(), "/zvdof_%ld_%x_%x.tmp", &pid,
                   &hi, &lo),
            3)
      << first;
  EXPECT_EQ(pid, (long)getpid());
  unsigned c = hi << 8 | lo;
  auto NameOf = [&](unsigned k) {
    char b[64];
    snprintf(b, sizeof b, "/zvdof_%ld_%x_%02x.tmp", pid, k >> 8, k & 0xFF);
    return dir + b;
  };
  for (unsigned k = c + 1; k <= c + 3; k++) std::ofstream(NameOf(k)) << "mine";
  DOF_FILE *a, *b;
  ASSERT_EQ(dof_Open(DOF_TEMP, nullptr, 1, 64, &a), 0);
  ASSERT_EQ(dof_Open(DOF_TEMP, nullptr, 1, 64, &b), 0);
  EXPECT_EQ(std::string(a->name), NameOf(c + 4));
  EXPECT_EQ(std::string(b->name), NameOf(c + 5));
  ASSERT_EQ(dof_Close(0, a), 0);
  ASSERT_EQ(dof_Close(0, b), 0);
  for (unsigned k = c + 1; k <= c + 3; k++)
    EXPECT_EQ(FileBytes(NameOf(k)), std::vector<unsigned char>({'m', 'i', 'n', 'e'}));
  EXPECT_FALSE(FileExists(NameOf(c + 4)));
}

/* A child that opens a temporary block file and tells its name, then
** exits without closing it (stay 0) or waits to be killed (stay 1). */
static pid_t ChildWithTempFile(int stay, std::string *name) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    DOF_FILE *f;
    if (dof_Open(DOF_TEMP | DOF_FREESPACE, nullptr, 0, 0, &f) != 0) _exit(3);
    size_t n = strlen(f->name);
    if (write(pipefd[1], f->name, n) != (ssize_t)n) _exit(4);
    close(pipefd[1]);
    if (stay) pause();
    exit(0);  /* never closed */
  }
  close(pipefd[1]);
  char buf[4096];
  ssize_t n = pid > 0 ? read(pipefd[0], buf, sizeof buf) : 0;
  close(pipefd[0]);
  name->assign(buf, n > 0 ? (size_t)n : 0);
  return pid;
}

TEST_F(DofTest, TemporaryFilesAreRemovedAtProcessExit) {
  TmpDir t(dir);
  std::string name;
  pid_t pid = ChildWithTempFile(0, &name);
  ASSERT_GT(pid, 0);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.rfind(dir + "/", 0), 0u);
  EXPECT_FALSE(FileExists(name));
}

/* A child killed while its temporary block file is open leaves the file;
** the next start-up removes it, and nothing of a live process or this
** process's own open file. */
TEST_F(DofTest, FilesOfKilledProcessesAreRemovedAtStart) {
  TmpDir t(dir);
  std::string name;
  pid_t pid = ChildWithTempFile(1, &name);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(name.empty());
  /* While the child lives its file stays. */
  EXPECT_EQ(dof_RemoveStaleTemps(), 0);
  kill(pid, SIGKILL);
  ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
  EXPECT_TRUE(FileExists(name));
  DOF_FILE *mine;
  ASSERT_EQ(dof_Open(DOF_TEMP, nullptr, 1, 64, &mine), 0);
  std::string live = dir + "/zvdof_" + std::to_string(getppid()) + "_0_00.tmp";
  std::ofstream(live) << "live";
  std::ofstream(dir + "/other.tmp") << "not ours";
  EXPECT_EQ(dof_RemoveStaleTemps(), 1);
  EXPECT_FALSE(FileExists(name));
  EXPECT_TRUE(FileExists(mine->name));
  EXPECT_TRUE(FileExists(live));
  EXPECT_TRUE(FileExists(dir + "/other.tmp"));
  ASSERT_EQ(dof_Close(0, mine), 0);
}

TEST_F(DofTest, TemporaryFileInAMissingDirectoryIsAnOpenError) {
  TmpDir t(dir + "/missing");
  DOF_FILE *f = nullptr;
  EXPECT_EQ(dof_Open(DOF_TEMP, nullptr, 0, 0, &f), DOF_OPEN_ERR);
  EXPECT_EQ(f, nullptr);
}

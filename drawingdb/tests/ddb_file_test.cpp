// The tests made of a name before it is written: txl_FileExists never
// opens (a FIFO would block the open), txl_OutputProblem lets only a new
// name or a regular file through.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawingdb/ddb.h"

namespace {

TEST(TxlOutputFiles, ExistenceAndWhatMayBeReplaced) {
  char tmpl[] = "/tmp/txl_exists_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, file = dir + "/f.txt";
  FILE *f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("f.txt", (dir + "/link").c_str()), 0);
  ASSERT_EQ(symlink("none", (dir + "/dangling").c_str()), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::string sock_path = dir + "/sock";
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  strcpy(addr.sun_path, sock_path.c_str());
  ASSERT_EQ(bind(sock, (sockaddr *)&addr, sizeof addr), 0);
  struct Case {
    const char *what;
    std::string path;
    int exists;
    const char *problem;   // null: may be written
  } cases[] = {
    {"empty", "", 0, "an empty name"},
    {"missing", dir + "/none.txt", 0, nullptr},
    {"missing folder", dir + "/no/none.txt", 0, nullptr},
    {"file", file, 1, nullptr},
    {"folder", dir, 1, "a directory"},
    {"FIFO", dir + "/fifo", 1, "a FIFO"},
    {"socket", sock_path, 1, "a socket"},
    {"link to a file", dir + "/link", 1, "a symbolic link"},
    {"dangling link", dir + "/dangling", 1, "a symbolic link"},
    {"below a file", file + "/x", 1, "a name that cannot be examined (Not a directory)"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(txl_FileExists(0, c.path.c_str()), c.exists) << c.what;
    const char *p = txl_OutputProblem(c.path.c_str());
    if (c.problem) EXPECT_STREQ(p, c.problem) << c.what;
    else EXPECT_EQ(p, nullptr) << c.what;
  }
  EXPECT_EQ(txl_FileExists(0, nullptr), 0);
  // A stale errno from an earlier call does not make a file vanish.
  errno = ENOENT;
  EXPECT_EQ(txl_FileExists(0, file.c_str()), 1);
  close(sock);
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace

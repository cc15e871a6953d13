// txl_FileExists by the open's own result, and the version text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "translator/run/txl_run.h"

TEST(TxlFileExists, DecidedByTheOpen) {
  char tmpl[] = "/tmp/txl_exists_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, file = dir + "/f.txt";
  FILE *f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  struct Case {
    const char *what;
    std::string path;
    int want;
  } cases[] = {
    {"empty", "", 0},
    {"missing", dir + "/none.txt", 0},
    {"missing folder", dir + "/no/none.txt", 0},
    {"file", file, 1},
    {"folder", dir, 1},
    {"below a file", file + "/x", 1},   // exists or not, it cannot be made
  };
  for (const Case &c : cases) EXPECT_EQ(txl_FileExists(0, c.path.c_str()), c.want) << c.what;
  EXPECT_EQ(txl_FileExists(0, nullptr), 0);
  // A stale errno from an earlier call does not make a file vanish.
  errno = ENOENT;
  EXPECT_EQ(txl_FileExists(0, file.c_str()), 1);
  unlink(file.c_str());
  rmdir(dir.c_str());
}

TEST(TxlFormatVersion, WithAndWithoutPrefix) {
  char buf[TXL_VERSION_MAX];
  EXPECT_STREQ(txl_FormatVersion(nullptr, nullptr), "Release 2.1.Apr 29 1997");
  EXPECT_EQ(txl_FormatVersion("zvdwg", buf), buf);
  EXPECT_STREQ(buf, "zvdwg Release 2.1.Apr 29 1997");
}

/*
** dof_fixture.h -- shared test setup: a scratch directory per test and
** small helpers to look at files on disk.
*/
#ifndef ZV_TOOLKIT_DOF_TESTS_DOF_FIXTURE_H
#define ZV_TOOLKIT_DOF_TESTS_DOF_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/dof/dof_int.h"

/* Gives each test a running message system, an initialised DOF layer and its own scratch
   directory, which is deleted with its contents afterwards. */
class DofTest : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    msg_Init();
    ASSERT_EQ(dof_Init(), 0);
    /* mkdtemp replaces the six X's in place, so the template must be a writable array. */
    char tmpl[] = "/tmp/dof_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    msg_Shutdown();
  }
  std::string Path(const char *name) const { return dir + "/" + name; }
};

/* A file that cannot be opened gives an empty vector, just like an empty file. */
inline std::vector<unsigned char> FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline bool FileExists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

/* Returns -1 when stat fails, which tells a missing file from an empty one. */
inline int64_t FileSize(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : -1;
}

#endif

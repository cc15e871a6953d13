/*
** store_fixture.h -- a fresh model store per test (drive A, group GRP,
** user USER) and element buffers built word by word, numbered from 1.
*/
#ifndef ZV_ZVACC1_TESTS_STORE_FIXTURE_H
#define ZV_ZVACC1_TESTS_STORE_FIXTURE_H

#include "platform/zvacc1/zvacc1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

inline constexpr double kPi = std::numbers::pi;

/* Element data, 1-based, as the callers lay it out. */
struct Buf {
  std::vector<int32_t> w = std::vector<int32_t>(ZV_MAX_ELEMENT_WORDS, 0);
  long used = 0;
  void I(long i, int32_t v) {
    w.at((size_t)i - 1) = v;
    used = std::max(used, i);
  }
  void R(long i, float f) {
    int32_t v;
    memcpy(&v, &f, 4);
    I(i, v);
  }
  /* Characters from word i on, NUL-filled to whole words. */
  void T(long i, const char *s) {
    size_t n = strlen(s);
    for (size_t k = 0; k < n; k += 4) {
      char c[4] = {0, 0, 0, 0};
      memcpy(c, s + k, std::min<size_t>(4, n - k));
      int32_t v;
      memcpy(&v, c, 4);
      I(i + (long)(k / 4), v);
    }
  }
  /* The attribute block every input caller appends. */
  void Attr(long a, int32_t colour) {
    I(1, (int32_t)a);
    I(a, 0);
    I(a + 1, 1);
    I(a + 2, colour);
    T(a + 3, "SLD ");
    I(a + 4, 2);
    T(a + 5, "NP  ");
    R(a + 6, 0.25f);
    R(a + 7, 0.0f);
  }
  const int32_t *data() const { return w.data(); }
};

/* Holds a model's lock file as a live run of another process does: open
** under an exclusive record lock.  The descriptor (close it to let go),
** or -1. */
inline int HoldLock(const fs::path &lock) {
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class StoreTest : public ::testing::Test {
protected:
  fs::path root;

  void SetUp() override {
    char tmpl[] = "/tmp/zvacc1-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    fs::create_directories(root / "A" / "GRP" / "USER");
    setenv("KAVRO_STORE", root.c_str(), 1);
    zvacc_InjectFault(nullptr, 0);
    Connect();
  }
  void TearDown() override {
    ZV_buend(1, 1);
    zvacc_InjectFault(nullptr, 0);
    zvacc_TraceEnable(0);
    zvacc_TraceClear();
    zvacc_SetElementLimit(1, ZV_DEFAULT_ELEMENT_LIMIT);
    zvacc_SetElementLimit(2, ZV_DEFAULT_ELEMENT_LIMIT);
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  /* A new connection, as a later run of a program makes. */
  void Connect() {
    ASSERT_EQ(IUE_batch_init(), 0);
    int32_t req[3] = {31, 1, 1}, reply[2] = {0, 0};
    ASSERT_EQ(ZV_bubegn(10, req, reply, 567), 0);
    ASSERT_EQ(reply[1], 1);
    ASSERT_EQ(ZV_budriv(1, 1, "A", 1), 0);
  }
  void Reconnect() {
    ZV_buend(1, 1);
    Connect();
  }
  int16_t Create(const char *name, int32_t space = 1) {
    return ZV_buopen(1, space, "GRP ", "USER  ", name, 1);
  }
  int16_t OpenRead(const char *name, int32_t space = 1) {
    return ZV_buopen(2, space, "GRP ", "USER  ", name, 1);
  }
  int16_t File(const char *name, int32_t space = 1) {
    return ZV_bufile(4, space, "GRP ", "USER  ", name, 1);
  }
  fs::path ModelPath(const char *name) {
    return root / "A" / "GRP" / "USER" / (std::string(name) + ".kvm");
  }
  void WriteModel(const char *name, const std::string &text) {
    std::ofstream(ModelPath(name), std::ios::binary) << text;
  }
  std::string ReadFile(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  int32_t Add(int32_t itype, const Buf &b, int32_t space = 1) {
    int32_t p = 0;
    EXPECT_EQ(ZV_buadd(1, space, itype, b.data(), &p, 1029), 0) << itype;
    return p;
  }
  std::vector<int32_t> Walk(int32_t space = 1) {
    std::vector<int32_t> out;
    int32_t cur = 1, next = 0;
    while (ZV_bunext(1, space, cur, &next, 1) == 0) {
      out.push_back(next);
      cur = next;
    }
    return out;
  }
};

#endif

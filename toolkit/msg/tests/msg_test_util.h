// Helpers of the message-system tests: a started toolkit per test, and a
// memory stream to print into.
#ifndef ZV_TOOLKIT_MSG_TESTS_UTIL_H
#define ZV_TOOLKIT_MSG_TESTS_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/msg/msg.h"

struct MemStream {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  ~MemStream() {
    fclose(f);
    free(buf);
  }
  std::string Take() {
    fflush(f);
    std::string s(buf, len);
    rewind(f);
    fflush(f);
    len = 0;
    if (buf)
      buf[0] = 0;
    return s;
  }
};

struct MsgTest : ::testing::Test {
  void SetUp() override {
    msg_Init();
    msg_Layout = {MSG_ALIGN_LEFT, 0, 0, 80};
  }
  void TearDown() override {
    msg_Shutdown();
    msg_Layout = {MSG_ALIGN_LEFT, 0, 0, 80};
  }
};

// A set of this test program's own, at a number nobody else uses here.
#define TST_SET 250
#define TST(n) MSGSET_ID(TST_SET, n)

inline void RegisterTestSet() {
  static const char *const texts[] = {
      " Plain %s and %d.\n",          // 1
      " Out of memory.\n",            // 2 class 2
      " Cannot read '%s'.\n",         // 3 class 3
      "+Pointer %<PTR> whole %<PTR2>.\n",  // 4
      "+%2$s then %1$s\n",            // 5
      " 100%% sure\n",                // 6
      "+%1$s %3$s\n",                 // 7 gap
      "+%1$s %1$d\n",                 // 8 two types
      "+%<NOPE> then %s\n",           // 9 unregistered placeholder
      " no line feed",                // 10
  };
  static const MSG_NAME names[] = {
      {"PLAIN", EXC_NONE, 0},   {"NOMEM", EXC_MEMORY, 1},
      {"NOREAD", EXC_FILEIO, 2}, {"PTRS", EXC_NONE, 3},
      {"SWAP", EXC_NONE, 4},    {"PERCENT", EXC_NONE, 5},
      {"GAP", EXC_NONE, 6},     {"TWOTYPES", EXC_NONE, 7},
      {"NOPE", EXC_NONE, 8},    {"NOLF", EXC_NONE, 9},
  };
  static const MSG_SET set = {TST_SET, 10, "TST", texts, names};
  ASSERT_EQ(msg_RegisterSet(&set), 0);
}

// Renders message id with the given arguments through msg_Format.
template <typename... A>
std::string Fmt(int32_t flags, MSG_ID id, A... args) {
  char *t = nullptr;
  msg_Format(flags, id, &t, args...);
  std::string s = t ? t : "";
  free(t);
  return s;
}

#endif

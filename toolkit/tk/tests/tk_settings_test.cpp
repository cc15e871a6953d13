/*
** tk_settings_test.cpp -- the table of named settings in front of the
** environment, with aliases, and its life across start-ups.
*/
#include <gtest/gtest.h>

#include <cstdlib>

#include "toolkit/tk/tk_int.h"

TEST(TkNamed, TableAnswersBeforeTheEnvironment) {
  msg_Init();
  setenv("ZV_TK_NAMED_A", "from-env", 1);
  setenv("ZV_TK_NAMED_B", "env-b", 1);
  EXPECT_EQ(tk__PutSetting("ZV_TK_NAMED_A", nullptr, "from-table"), 0);
  EXPECT_EQ(tk__PutSetting("ZV_TK_NAMED_C", "ZV_TK_NAMED_A", "own"), 0);
  EXPECT_EQ(tk__PutSetting("ZV_TK_NAMED_D", "ZV_TK_NAMED_X", "own-d"), 0);
  EXPECT_EQ(tk__PutSetting("ZV_TK_NAMED_B", nullptr, nullptr), 0);
  struct {
    const char *name, *expect;
  } cases[] = {
      {"ZV_TK_NAMED_A", "from-table"},  // the table first
      {"ZV_TK_NAMED_B", "env-b"},       // in the table without a value
      {"ZV_TK_NAMED_C", "from-table"},  // the alias's value wins
      {"ZV_TK_NAMED_D", "own-d"},       // an alias without value: its own
      {"ZV_TK_NAMED_E", nullptr},       // nowhere
  };
  for (const auto &c : cases)
    EXPECT_STREQ(tk_GetEnvValue(c.name), c.expect) << c.name;
  // A second start-up empties the table.
  msg_Shutdown();
  msg_Init();
  EXPECT_STREQ(tk_GetEnvValue("ZV_TK_NAMED_A"), "from-env");
  msg_Shutdown();
  unsetenv("ZV_TK_NAMED_A");
  unsetenv("ZV_TK_NAMED_B");
}

TEST(TkNamed, OverlongNamesAreRefused) {
  msg_Init();
  std::string longname(TK_NAME_MAX, 'n');
  EXPECT_EQ(tk__PutSetting(longname.c_str(), nullptr, "x"), TKS_BADNAME);
  EXPECT_EQ(tk_GetEnvValue(longname.c_str()), nullptr);
  msg_Shutdown();
}

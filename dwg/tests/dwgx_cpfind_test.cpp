/*
** dwgx_cpfind_test.cpp -- a character's code in a code page, from the
** exchange's own tables: single bytes, a double-byte pair, and the pages
** and characters that have none.
*/
#include <gtest/gtest.h>

#include "dwg/dwgx.h"

TEST(DwgxCodePage, CharactersHaveTheCodesOfTheirPage)
{
  const struct {
    const char *page;
    uint32_t unicode;
    int found;
    uint16_t code;
  } rows[] = {
      {"ANSI_1252", 0x00E9, 1, 0xE9},  {"ansi_1252", 0x20AC, 1, 0x80},
      {"ANSI_1252", 'A', 1, 'A'},      {"ANSI_1252", 0x0414, 0, 0},
      {"ANSI_1251", 0x0414, 1, 0xC4},  {"ANSI_1251", 0x0430, 1, 0xE0},
      {"GB2312", 0x4E2D, 1, 0xD6D0},   {"DOS437", 0x00B0, 1, 0xF8},
      {"ASCII", 'A', 0, 0},            {"NO_SUCH_PAGE", 'A', 0, 0},
      {"ANSI_1252", 0, 0, 0},          {"ANSI_1252", 0x1F600, 0, 0},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.page) + " " + std::to_string(r.unicode));
    uint16_t code = 0x7777;
    EXPECT_EQ(dwgx_CodePageCode(r.page, r.unicode, &code), r.found);
    EXPECT_EQ(code, r.found ? r.code : 0x7777);
  }
  uint16_t code = 0;
  EXPECT_EQ(dwgx_CodePageCode(nullptr, 'A', &code), 0);
}

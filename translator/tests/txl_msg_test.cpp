/* The translator's three message sets: counts, numbering against names,
** texts of every option message, registration and the printer layout. */
#include <cstdlib>
#include <cstring>
#include <string>

#include "txl_test_env.h"

static std::string Template(MSG_ID id) {
  char *t = msg_GetTemplate(0, MSG_SET_OF(id), MSG_NUM_OF(id));
  std::string s = t ? t : "<none>";
  free(t);
  return s;
}

TEST_F(Txl, SetsHaveTheirNumbersCountsAndNames) {
  struct {
    const MSG_SET *set;
    int number, count;
    const char *name;
  } sets[] = {{&txl_TXLCSet, 105, 145, "TXLC"}, {&txl_TXLISet, 106, 68, "TXLI"},
              {&txl_TXLOSet, 107, 57, "TXLO"}};
  for (auto &s : sets) {
    EXPECT_EQ(s.set->set, s.number);
    EXPECT_EQ(s.set->count, s.count);
    EXPECT_STREQ(s.set->name, s.name);
    for (int n = 1; n <= s.count; n++) {
      const MSG_NAME &e = s.set->names[n - 1];
      EXPECT_EQ(e.exc_class, EXC_NONE);
      EXPECT_EQ(e.text_index, n - 1);
      const char *t = s.set->texts[n - 1];
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t[0], ' ') << s.name << " " << n;   /* printf templates */
    }
  }
  /* Names skip numbers; one is not MSGIDn at all. */
  EXPECT_STREQ(msg_GetName(TXLC_ID(13)), "TXLC-MSGID14");
  EXPECT_STREQ(msg_GetName(TXLC_ID(97)), "TXLC-PARSING_DLF");
  EXPECT_STREQ(msg_GetName(TXLC_ID(144)), "TXLC-MSGID221");
  EXPECT_STREQ(msg_GetName(TXLI_ID(52)), "TXLI-MSGID68");
  EXPECT_STREQ(msg_GetName(TXLO_ID(55)), "TXLO-MSGID57");
  EXPECT_EQ(msg_CheckId(0, TXLC_ID(0), nullptr, nullptr), MSG_INVALID);
  EXPECT_STREQ(msg_GetName(TXLC_ID(145)), "TXLC-BAD_TEXTSCALE");
  EXPECT_EQ(msg_CheckId(0, TXLC_ID(146), nullptr, nullptr), MSG_INVALID);
  EXPECT_EQ(msg_CheckId(0, TXLC_ID(145), nullptr, nullptr), 0);
}

TEST_F(Txl, OptionMessageTexts) {
  struct {
    MSG_ID id;
    const char *text;
  } cases[] = {
      {0x69004f, " Blockname parameter is invalid. \nBlockname parameter must be specified as 1, 2 or 3\n"},
      {0x690051, " Layer parameter is invalid. \nLayer parameter must be specified as BYVIEW, BYLINETYPE, BYCOLOR or BYOVERLAY\n"},
      {0x690057, " Textstyle parameter to long.  \nTextstyle name length can not be greater than 255\n"},
      {0x690059, " Bylayer parameter is invalid. \nBylayer parameter must be specified as YES, NO, NONE, TOMODEL or TOOVERLAY.\n"},
      {0x69007b, " Maximum number of layer mappings : %d, have been exceeded.\n"},
      {0x690026, " Invalid KAVRO  linetype name on output linetype map.\n"},
      {0x690090, " Translate Unused Blocks parameter is invalid. \nTranslate Unused Blocks must be specified as YES or NO.\n"},
      {0x6b0036, " WARNING:  A non-unique DXF BLOCK name may have been created.\nParameter option BLOCKNAME=\"2\" may not create unique DXF BLOCK names when\ntranslating overlays.  Use BLOCKNAME=\"3\" to create unique DXF BLOCK names.\n"},
      {0x6a0034, " There were %d arc or circle entities from the source file that were not\ntranslated.  These entities either had radius of 0.0, or the length\nof the radius was smaller than the tolerance value.\n"},
  };
  for (auto &c : cases) EXPECT_EQ(Template(c.id), c.text) << std::hex << c.id;
  /* The notice is one line. */
  std::string notice = Template(TXLC_NOTICE);
  EXPECT_EQ(notice.find('\n'), notice.size() - 1);
}

TEST_F(Txl, RegisteringTwiceLeavesOneRegistration) {
  msg_Layout = {MSG_ALIGN_RIGHT, 5, 3, 40};
  msg_SetLevelLimit(MSG_ERROR, 2);
  MSG_ID st = 5;
  txl_RegisterMessageSets(&st);
  txl_RegisterMessageSets(&st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(msg_Layout.alignment, MSG_ALIGN_LEFT);
  EXPECT_EQ(msg_Layout.left_margin, 0);
  EXPECT_EQ(msg_Layout.indent, 0);
  EXPECT_EQ(msg_Layout.width, 80);
  EXPECT_STREQ(msg_GetName(TXLO_ID(1)), "TXLO-MSGID1");
  /* No limit: many errors are all counted and queued. */
  for (int i = 0; i < 5; i++) msg_Issue(0, TXLC_BAD_FILL, MSG_ERROR);
  EXPECT_EQ(msg_LevelCount(MSG_ERROR), 5);
  EXPECT_EQ(msg_PendingCount(), 5);
}
